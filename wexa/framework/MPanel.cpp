// MPanel: container with its own control factory and two scroll bars.
#include "MPanel.h"

#include <algorithm>
#include <typeinfo>
#include <cstdint>

#include "MScroll.h"
#include "PaintManager.h"
#include "framework/ControlFactory.h"
#include "framework/WindowUtil.h"

namespace WEXA {

namespace {

// The class names the panel's factory creates.
const FactoryEntry kPanelFactory[] = {
    // (title, visible, enabled)
    {L"MButton", FactoryArgs::TitleVisibleEnabled},
    {L"CImageButton", FactoryArgs::TitleVisibleEnabled},
    {L"CTextButton", FactoryArgs::TitleVisibleEnabled},
    {L"CCheckButton", FactoryArgs::TitleVisibleEnabled},
    {L"CRadioButton", FactoryArgs::TitleVisibleEnabled},
    {L"CSelectButton", FactoryArgs::TitleVisibleEnabled},
    {L"CIconButton", FactoryArgs::TitleVisibleEnabled},
    {L"CTimerButton", FactoryArgs::TitleVisibleEnabled},
    {L"CHelpButton", FactoryArgs::TitleVisibleEnabled},
    {L"MEdit", FactoryArgs::TitleVisibleEnabled},
    {L"MRichEdit", FactoryArgs::TitleVisibleEnabled},
    {L"MEditEx", FactoryArgs::TitleVisibleEnabled},
    // (title, visible, 1)
    {L"MenuItem", FactoryArgs::TitleVisibleOne},
    {L"UpgradeButton", FactoryArgs::TitleVisibleOne},
    {L"DownloadButton", FactoryArgs::TitleVisibleOne},
    {L"KeyLayerButton", FactoryArgs::TitleVisibleOne},
    {L"MButton3", FactoryArgs::TitleVisibleOne},
    // (title, visible)
    {L"MText", FactoryArgs::TitleVisible},
    // (visible, enabled)
    {L"MPicture", FactoryArgs::VisibleEnabled},
    {L"CPhotoFrame", FactoryArgs::VisibleEnabled},
    {L"CSliderPicture", FactoryArgs::VisibleEnabled},
    {L"CGifPicture", FactoryArgs::VisibleEnabled},
    {L"MProgress", FactoryArgs::VisibleEnabled},
    {L"MSlider", FactoryArgs::VisibleEnabled},
    {L"MLevelCtrl", FactoryArgs::VisibleEnabled},
    {L"CColorButton", FactoryArgs::VisibleEnabled},
    {L"MSpinButton", FactoryArgs::VisibleEnabled},
    {L"CSpinButton", FactoryArgs::VisibleEnabled},
    {L"CSwitchButton", FactoryArgs::VisibleEnabled},
    {L"MComboBox", FactoryArgs::VisibleEnabled},
    {L"MTabCtrl", FactoryArgs::VisibleEnabled},
    // (visible, 1)
    {L"CArea", FactoryArgs::VisibleOne},
    {L"CRoundArea", FactoryArgs::VisibleOne},
    {L"CirclePalette", FactoryArgs::VisibleOne},
    {L"CDeviceCtrl", FactoryArgs::VisibleOne},
    {L"CDeviceList", FactoryArgs::VisibleOne},
    {L"BatteryCtrl", FactoryArgs::VisibleOne},
    {L"ImageView", FactoryArgs::VisibleOne},
    {L"ColorView", FactoryArgs::VisibleOne},
    {L"KeyFuncValue", FactoryArgs::VisibleOne},
    {L"ProfileList", FactoryArgs::VisibleOne},
    {L"MListBoxEx", FactoryArgs::VisibleOne},
    {L"CKeyTestCtrl", FactoryArgs::VisibleOne},
    {L"KeyFuncType", FactoryArgs::VisibleOne},
    {L"KeyMenuFuncType", FactoryArgs::VisibleOne},
    {L"TabCtrlEx", FactoryArgs::VisibleOne},
    {L"KeyLayerCtrl", FactoryArgs::VisibleOne},
    // (visible)
    {L"MTabLayout", FactoryArgs::Visible},
    {L"MListBox", FactoryArgs::Visible},
    {L"MacroList", FactoryArgs::Visible},
    {L"MPalette", FactoryArgs::Visible},
    {L"CColorPalette", FactoryArgs::Visible},
    {L"CColorSelect", FactoryArgs::Visible},
    {L"KeyboardCtrl", FactoryArgs::Visible},
    {L"KeyFuncControl", FactoryArgs::Visible},
    {L"CRecordList", FactoryArgs::Visible},
    {L"NimbrelEffect", FactoryArgs::Visible},
    {L"LCDViewList", FactoryArgs::Visible},
    {L"LCDViewCtrl", FactoryArgs::Visible},
    {L"ImageViewList", FactoryArgs::Visible},
    {L"LCDPalette", FactoryArgs::Visible},
    {L"LCDPalette2", FactoryArgs::Visible},
    {L"LCDPalette3", FactoryArgs::Visible},
    {L"KeyFuncCtrl", FactoryArgs::Visible},
    {L"MatrixScreen", FactoryArgs::Visible},
};
// Adding or removing a table entry means changing this number too, or the build stops.
static_assert(sizeof(kPanelFactory) / sizeof(kPanelFactory[0]) == 65,
              "the panel factory knows 65 class names");

// Bars are told apart by id alone, and SetControlRect casts what matches to MScroll, so no other
// child may use these two ids.
bool IsScrollBar(const MControl* child)
{
    return child->m_nID == MScroll::VERTICAL_BAR_ID || child->m_nID == MScroll::HORIZONTAL_BAR_ID;
}

// Rectangles that only share an edge do not overlap, and an empty one overlaps nothing.
bool Overlaps(const RECT& a, const RECT& b)
{
    CRect tmp;
    return tmp.IntersectRect(&a, &b);
}

// (hidden content) x position / range maximum, 0 without a range.
int Offset(int hidden, const MScroll* bar)
{
    if (!bar) return 0;
    const int range = bar->GetScrollMaxRange();
    if (range <= 0) return 0;
    // The product is formed in 64 bits so that large contents do not overflow. With 300 hidden
    // pixels and a range of 500, position 250 gives 300 * 250 / 500 = 150, and position 500 gives
    // the full 300.
    return static_cast<int>(static_cast<int64_t>(hidden) * bar->GetScrollCurrentPos() / range);
}

}  // namespace

// Creates both bars as ordinary children, so the base class frees them. They must be in m_controls
// before SetControlRect runs, because it places the bars it meets in that list and then fits their
// ranges.
MPanel::MPanel(MObject* owner, UINT id, CRect rect, int visible)
    : MControlFont(owner, id, rect, L"", visible, 1, 1),
      m_bAttached(0),
      m_nVirtualHeight(0),
      m_nVirtualWidth(0),
      m_pScrollVertical(nullptr),
      m_pScrollHorizontal(nullptr),
      m_nScrollThickness(5),
      m_bEnableScroll(1)
{
    m_bDblClk = 1;
    m_pScrollVertical = new CScrollVertical(this, MScroll::VERTICAL_BAR_ID, CRect(), 1);
    m_pScrollHorizontal = new CScrollHorizontal(this, MScroll::HORIZONTAL_BAR_ID, CRect(), 1);
    {
        CAutoLock lock(m_childLock);
        m_controls.push_back(m_pScrollVertical);
        m_controls.push_back(m_pScrollHorizontal);
    }
    MPanel::SetControlRect(rect);
}

MPanel::~MPanel()
{
    // The bars go with the rest of the children (MControl's destructor).
    m_pScrollVertical = nullptr;
    m_pScrollHorizontal = nullptr;
}

// ---- notifications and repaints ----

LONG MPanel::OnBaseMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    return OnMessage(id, code, wparam, lparam);
}

// Passes a child's notification unchanged to the parent. With nested panels this repeats at each
// level until an object that is not a panel answers it; without a parent the answer is 0.
LONG MPanel::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    if (!m_pParent) return 0;
    return m_pParent->OnBaseMessage(id, code, wparam, lparam);
}

LONG MPanel::OnControlUpdate(CRect rect, int erase, MControl* control)
{
    if (!control) return 0;
    PaintManager* manager = m_pManager;
    if (manager && !manager->IsUIThread()) {
        // A ticked child (the multimedia-timer thread) or a setter called by
        // a worker: the children must not be walked here, the UI thread may
        // be removing or adding one. The UI thread marks the requester and
        // the children over it and invalidates them when it picks the
        // request up (CompleteControlUpdate).
        if (manager->QueueRepaint(this, rect, erase, control)) manager->RequestRepaintPickup();
        return 0;
    }
    // A bar's rectangle is in window coordinates and the other children's are in content
    // coordinates. The grown rectangle may mix the two, so a bar is repainted by its own rectangle
    // only.
    const bool bar = IsScrollBar(control);
    const CRect dirty = MarkRequest(rect, erase, control);
    InvalidateRequest(bar ? rect : dirty, erase, bar);
    return 0;
}

// The UI thread's half of an update that OnControlUpdate queued. A non-null `atOnce` collects the
// areas of controls that paint at once, for the caller to paint; what does not qualify is
// invalidated as usual.
void MPanel::CompleteControlUpdate(CRect rect, int erase, MControl* control, CRect* atOnce)
{
    // The requester may have been removed since it asked (its requests then
    // went with it), or may not be one of the panel's: it is used only while
    // it is found in the lists.
    bool ours = false;
    {
        CAutoLock lock(m_childLock);
        ours = std::find(m_controls.begin(), m_controls.end(), control) != m_controls.end();
    }
    if (!ours) {
        CAutoLock lock(m_areaLock);
        ours = std::find(m_areas.begin(), m_areas.end(), control) != m_areas.end();
    }
    if (!ours) return;
    const bool bar = IsScrollBar(control);
    const CRect dirty = MarkRequest(rect, erase, control);
    PaintManager* manager = m_pManager;
    // Bars and layered windows stay with invalidation even when the control would paint at once.
    if (atOnce && !bar && control->PaintsAtOnce() && manager && !manager->IsLayered()) {
        // Off the screen the area is empty and nothing is added to `atOnce`.
        const CRect area = OnScreen() ? RequestArea(dirty, false) : CRect();
        if (!area.IsRectEmpty()) atOnce->UnionRect(atOnce, &area);
        return;
    }
    InvalidateRequest(bar ? rect : dirty, erase, bar);
}

// Marks what has to be drawn again and returns the area to repaint, in the coordinates of `rect`.
// The requester itself is marked only when `erase` is set. Before InitControl has run, the
// rectangle comes back as it was.
CRect MPanel::MarkRequest(const CRect& rect, int erase, MControl* control)
{
    if (erase) control->SetUpdate(0, 0);
    CRect dirty = rect;
    if (!m_bAttached) return dirty;
    // Everything drawn after the requester (the areas before the controls)
    // and over the rectangle is drawn on top of it: its look is made again,
    // whole, over what lies under all of it, so all of it is repainted.
    bool after = false;
    // `after` carries over from one scan to the next. If the requester is an area, the later areas
    // and all the controls are candidates; if it is a control, no area is. Scanning the controls
    // first would break this. A request for x 0 to 10 under a child at 5 to 20 grows to 0 to 20.
    auto scan = [&](const std::vector<MControl*>& list) {
        for (MControl* child : list) {
            if (!child) continue;
            if (child == control) {
                after = true;
                continue;
            }
            if (!after || !child->m_bVisible || !Overlaps(child->m_rcControl, rect)) continue;
            child->SetUpdate(0, 0);
            dirty.UnionRect(&dirty, &child->m_rcControl);
        }
    };
    // The UI thread alone changes the lists, so it reads them without their
    // locks: the requester may hold an item lock of its own, which comes
    // after them.
    scan(m_areas);
    scan(m_controls);
    return dirty;
}

// False without a manager, so InvalidateRequest may use the manager without a test of its own once
// this has returned true.
bool MPanel::OnScreen() const
{
    // Nothing of a hidden panel is on the screen.
    PaintManager* manager = m_pManager;
    return manager && IsShown() && IsLiveWindow(manager->GetPaintWnd());
}

CRect MPanel::RequestArea(const CRect& rect, bool fromScrollBar) const
{
    // The bars live in window coordinates; everything else in content
    // coordinates, which the scroll offsets move.
    CRect area;
    // A bar does not move with its own panel's content, so that offset is left out and the
    // rectangle is only clipped to the panel. An outer panel's scrolling does move it and is
    // applied next.
    if (fromScrollBar) {
        if (!area.IntersectRect(&rect, &m_rcControl)) area = CRect();
        if (const MPanel* outer = dynamic_cast<const MPanel*>(m_pParent))
            area = outer->ContentToWindow(area);
    } else {
        area = ContentToWindow(rect);
    }
    return area;
}

// An empty area, such as a child scrolled out of view, is not worth a repaint, except in a layered
// window.
void MPanel::InvalidateRequest(const CRect& rect, int erase, bool fromScrollBar)
{
    if (!OnScreen()) return;
    PaintManager* manager = m_pManager;
    const CRect area = RequestArea(rect, fromScrollBar);
    // A layered window is always repainted whole.
    if (!area.IsRectEmpty() || manager->IsLayered()) manager->InvalidateRect(area, erase);
}

// ---- attachment, look ----

void MPanel::InitControl(PaintManager* manager)
{
    // From here on MarkRequest looks for children lying over a requester.
    m_bAttached = 1;
    // The constructor makes the bars itself, so they do not get their manager from CreateControl
    // as other children do.
    if (m_pScrollVertical) m_pScrollVertical->SetManager(manager);
    if (m_pScrollHorizontal) m_pScrollHorizontal->SetManager(manager);
}

// Answers for the current child, and 0 when there is none.
int MPanel::IsDragDrop()
{
    MControl* current = m_pCurControl;
    return current ? current->IsDragDrop() : 0;
}

void MPanel::DrawControl(HDC&, CRect) {}

// With overflowing content the children's rectangles are no longer window positions, so they are
// not drawn through the base class; 1 is returned with nothing drawn.
int MPanel::DrawSubControls(HDC& dc, CRect clip)
{
    if (IsContentScrolled()) return 1;
    return MControl::DrawSubControls(dc, clip);
}

// The exact type is compared because a derived panel may draw something of its own. Overflowing
// content also gives false, as DrawSubControls then draws no child.
bool MPanel::DrawsOnlyChildren() const
{
    return typeid(*this) == typeid(MPanel) && !IsContentScrolled();
}

int MPanel::OnCheckMouseResponse(UINT, CPoint)
{
    return 1;
}

// Offers the message to the children in list order and stops at the first that answers nonzero.
// Each child is called with m_childLock held. The size is read anew on each pass, so a list that
// shrinks during a call does not lead the index past its end.
LONG MPanel::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    CAutoLock lock(m_childLock);
    for (size_t i = 0; i < m_controls.size(); ++i) {
        MControl* child = m_controls[i];
        if (child && child->OnWindowMessage(msg, wparam, lparam)) return 1;
    }
    return 0;
}

// Sets the flag but asks for no repaint; that is left to the caller.
void MPanel::SetControlVisible(int visible)
{
    m_bVisible = visible;
    SetControlWndVisible(visible);
}

void MPanel::SetControlWndVisible(int) {}

// Passes the state on to the controls, not to the areas. A child already in that state is skipped
// along with its repaint. Earlier states are not remembered: a child disabled on its own is
// enabled when the panel is.
void MPanel::SetControlEnabled(int enabled)
{
    m_bEnabled = enabled;
    CAutoLock lock(m_childLock);
    for (size_t i = 0; i < m_controls.size(); ++i) {
        MControl* child = m_controls[i];
        if (!child || child->m_bEnabled == enabled) continue;
        child->SetControlEnabled(enabled);
        if (child->m_bVisible && child->m_pParent)
            child->m_pParent->OnControlUpdate(child->m_rcControl, 1, child);
    }
}

int MPanel::OnControlTimer()
{
    return 0;
}

int MPanel::OnControlKeyUp(UINT, UINT, UINT)
{
    return 0;
}

// ---- scrolling ----

int MPanel::GetVerticalOffset() const
{
    // The hidden part is the content height less the panel's: 500 of content in a panel of 200
    // leaves 300.
    return Offset(m_nVirtualHeight - m_rcControl.Height(), m_pScrollVertical);
}

int MPanel::GetHorizontalOffset() const
{
    return Offset(m_nVirtualWidth - m_rcControl.Width(), m_pScrollHorizontal);
}

// Tells whether the content is larger than the panel in either direction, not whether it has been
// moved: it is true at offset 0 as well.
bool MPanel::IsContentScrolled() const
{
    if (!m_bEnableScroll) return false;
    return m_rcControl.Height() < m_nVirtualHeight || m_rcControl.Width() < m_nVirtualWidth;
}

// Shifts by the scroll offsets, clips to this panel, then lets each enclosing panel do the same.
// With a vertical offset of 150, a child at y 200 to 220 in a panel at 0 to 200 lands at 50 to 70.
// An empty rectangle means that nothing of it can be seen.
CRect MPanel::ContentToWindow(CRect rect) const
{
    if (IsContentScrolled()) rect.OffsetRect(-GetHorizontalOffset(), -GetVerticalOffset());
    CRect clipped;
    if (!clipped.IntersectRect(&rect, &m_rcControl)) return CRect();
    if (const MPanel* outer = dynamic_cast<const MPanel*>(m_pParent))
        return outer->ContentToWindow(clipped);
    return clipped;
}

// The reverse shift of ContentToWindow for one panel, made in place: at offset 150 a mouse at y 60
// becomes 210, which hits a child at 200 to 220. Returns 1 when the offsets were applied.
int MPanel::OnMousePointChange(CPoint& point)
{
    if (!IsContentScrolled()) return 0;
    point.x += GetHorizontalOffset();
    point.y += GetVerticalOffset();
    return 1;
}

// Returns 0 when scrolling is off or the content is shorter than the panel, so the wheel step is
// not taken here. A `down` of 1 moves one row forward, any other value one row back.
int MPanel::OnControlScroll(int, UINT down, CPoint)
{
    if (!m_bEnableScroll || m_nVirtualHeight < m_rcControl.Height()) return 0;
    CScrollVertical* bar = m_pScrollVertical;
    if (!bar) return 0;
    // A bar that did not move needs no repaint, but the step still counts as taken.
    if (!bar->ScrollRow(down == 1 ? 1 : -1)) return 1;
    // Scrolling shifts all the content, so the parent is asked to repaint the whole panel, whose
    // rectangle is in the parent's coordinates.
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
    if (bar->m_bVisible) OnControlUpdate(bar->m_rcControl, 1, bar);
    return 1;
}

// Measures the content anew and fits the bars to it; the other children stay where they are. Areas
// do not count, hidden controls do. CreateControl does not update the extent, so a control added
// later counts from the next call of this.
void MPanel::SetControlRect(CRect rect)
{
    m_nVirtualHeight = 0;
    m_nVirtualWidth = 0;
    m_rcControl = rect;
    {
        CAutoLock lock(m_childLock);
        for (size_t i = 0; i < m_controls.size(); ++i) {
            MControl* child = m_controls[i];
            if (!child) continue;
            // Bars are laid along the right and bottom edges and left out of the content's extent.
            // With a right edge of 300 and a thickness of 5 the vertical bar spans x 295 to 300.
            if (IsScrollBar(child)) {
                PlaceScrollBar(
                    static_cast<MScroll*>(child),
                    child->m_nID == MScroll::VERTICAL_BAR_ID
                        ? CRect(rect.right - m_nScrollThickness, rect.top, rect.right, rect.bottom)
                        : CRect(rect.left, rect.bottom - m_nScrollThickness, rect.right,
                                rect.bottom));
                continue;
            }
            // The reach is measured from the panel's corner: a child's bottom at 600 in a panel
            // whose top is 100 needs a height of 500. A child wholly above or left of the corner
            // does not count, as the extents start at 0.
            const int reachDown = child->m_rcControl.bottom - rect.top;
            const int reachRight = child->m_rcControl.right - rect.left;
            if (reachDown > m_nVirtualHeight) m_nVirtualHeight = reachDown;
            if (reachRight > m_nVirtualWidth) m_nVirtualWidth = reachRight;
        }
    }

    // The ranges can be set only now that every child has been measured.
    FitScrollBar(m_pScrollVertical, m_nVirtualHeight, rect.Height());
    FitScrollBar(m_pScrollHorizontal, m_nVirtualWidth, rect.Width());
}

void MPanel::PlaceScrollBar(MScroll* bar, CRect place)
{
    if (!bar) return;
    CRect both;
    // Must be taken before SetControlRect replaces the old rectangle: the union covers the old
    // place too, so the bar leaves no trace there.
    both.UnionRect(&bar->m_rcControl, &place);
    bar->SetControlRect(place);
    if (bar->m_bVisible) OnControlUpdate(both, 1, bar);
}

// The thickness holds for this placement only; the next SetControlRect goes back to
// m_nScrollThickness.
void MPanel::PlaceScrollBars(CRect rect, int thickness, bool horizontalToo)
{
    CAutoLock lock(m_childLock);
    PlaceScrollBar(m_pScrollVertical,
                   CRect(rect.right - thickness, rect.top, rect.right, rect.bottom));
    if (horizontalToo)
        PlaceScrollBar(m_pScrollHorizontal,
                       CRect(rect.left, rect.bottom - thickness, rect.right, rect.bottom));
}

// Shows the bar only when the content exceeds the view; equal sizes hide it.
void MPanel::FitScrollBar(MScroll* bar, int content, int view)
{
    if (!bar) return;
    const int show = content > view ? 1 : 0;
    if (bar->m_bVisible != show) {
        bar->SetControlVisible(show);
        // Asked for when the bar disappears as well, so that the strip it covered is drawn again.
        OnControlUpdate(bar->m_rcControl, 1, bar);
    }
    // The range is the whole content length, not the hidden part; Offset relies on this when it
    // scales a position to pixels.
    bar->SetScrollMaxRange(content);
}

// ---- the factory ----

MControl* MPanel::CreateControl(UINT kind, MObject* owner, const wchar_t* className, UINT id,
                                CRect rect, const wchar_t* title, int visible, int enabled)
{
    if (!className || !*className) return nullptr;
    MControl* control =
        ConstructFromTable(kPanelFactory, owner, className, id, rect, title, visible, enabled);
    if (!control) return nullptr;
    // Handed over before the control is listed, so that whoever finds it in a list finds it with
    // its manager.
    if (m_pManager) control->SetManager(m_pManager);
    // Kind 0 joins the areas and kind 1 the controls of this panel, whatever `owner` is. With any
    // other kind the control is in neither list and is left to the caller.
    if (kind == 0) {
        CAutoLock lock(m_areaLock);
        m_areas.push_back(control);
    } else if (kind == 1) {
        CAutoLock lock(m_childLock);
        m_controls.push_back(control);
    }
    return control;
}

// Areas come before the controls in drawing order, so a control that overlaps one lies on top of
// it.
MControl* MPanel::CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                             int visible, int enabled)
{
    return CreateControl(0, this, className, id, rect, title, visible, enabled);
}

MControl* MPanel::CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                                int visible, int enabled)
{
    return CreateControl(1, this, className, id, rect, title, visible, enabled);
}

}  // namespace WEXA
