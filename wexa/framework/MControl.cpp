// MControl: state, tree, drawing, repaint requests and small services.
// The input routing lives in MControlRouting.cpp.
#include "MControl.h"

#include <algorithm>
#include <cwchar>

#include "DirectPixels.h"
#include "PaintManager.h"
#include "framework/ControlTree.h"
#include "framework/WindowUtil.h"

namespace WEXA {

namespace {

// Rectangles that only share an edge do not overlap, and an empty one overlaps nothing.
bool Overlaps(const RECT& a, const RECT& b)
{
    CRect tmp;
    return tmp.IntersectRect(&a, &b);
}

// The engine a control may still call into; null when it is gone.
PaintManager* LiveManager(PaintManager* manager)
{
    return (manager && PaintManager::IsLiveManager(manager)) ? manager : nullptr;
}

// Does nothing when the control has no engine or its engine is gone, so it can be called during
// teardown.
void DetachFromTicks(MControl* control)
{
    if (PaintManager* manager = LiveManager(control->m_pManager))
        manager->DetachControlTree(control);
}

}  // namespace

// The engine pointer stays null until SetManager, which is why the methods that use it test it
// first.
MControl::MControl(MObject* owner, UINT id, CRect rect, int visible, int enabled, int mouseResponse)
    : m_pParent(owner),
      m_pManager(nullptr),
      m_nID(id),
      m_rcControl(rect),
      m_bVisible(visible),
      m_bEnabled(enabled),
      m_bDragDrop(0),
      m_bResponse(mouseResponse),
      m_bTabStop(0),
      m_bDblClk(0),
      m_bPressed(0),
      m_bFocused(0),
      m_bUpdate(0),
      m_bAnimate(0),
      m_bRunTimer(0),
      m_bRunning(0),
      m_pCurControl(nullptr),
      m_nMemWidth(0),
      m_nMemHeight(0),
      m_hOldMemBitmap(nullptr),
      m_nAnimateWidth(0),
      m_nAnimateHeight(0),
      m_hOldAnimateBitmap(nullptr),
      m_hCursor(nullptr),
      m_nAccelKey(0),
      m_nAccelModifiers(0),
      m_nTickRefs(0)
{}

// The children go first, while this object's locks and lists still exist. The engine is told last,
// and only if it still lives, since a control may outlast it.
MControl::~MControl()
{
    RemoveAllControl();
    FreeImages();
    if (PaintManager* manager = LiveManager(m_pManager)) manager->ForgetControl(this);
}

// The original bitmap is selected back first, because GDI does not delete a bitmap while a DC
// holds it. m_bUpdate drops to 0 since the cached picture is gone.
void MControl::ReleaseMemDC()
{
    if (m_hMemDC && m_hOldMemBitmap) SelectObject(m_hMemDC, m_hOldMemBitmap);
    m_hMemDC.reset();
    m_hMemBitmap.reset();
    m_hOldMemBitmap = nullptr;
    m_nMemWidth = m_nMemHeight = 0;
    m_bUpdate = 0;
}

void MControl::FreeImages()
{
    ReleaseMemDC();
    if (m_hAnimateDC && m_hOldAnimateBitmap) SelectObject(m_hAnimateDC, m_hOldAnimateBitmap);
    m_hAnimateDC.reset();
    m_hAnimateBitmap.reset();
    m_hOldAnimateBitmap = nullptr;
}

const wchar_t* MControl::GetClassNameW() const
{
    return L"MControl";
}

// ---- default virtual operations ----

void MControl::InitControl(PaintManager*) {}
int MControl::IsDragDrop()
{
    return m_bDragDrop;
}

// A hidden control is never hit. The right and bottom edges lie outside: a control from 0 to 10
// contains x 9 but not x 10.
int MControl::PtInRect(CPoint point)
{
    if (!m_bVisible) return 0;
    return m_rcControl.PtInRect(point) ? 1 : 0;
}

// Children draw in list order, so later ones lie on top. The lock is held throughout, which keeps
// RemoveControl on another thread from deleting a child while it draws.
int MControl::DrawSubControls(HDC& dc, CRect clip)
{
    CAutoLock lock(m_childLock);
    for (size_t i = 0; i < m_controls.size(); ++i) {
        MControl* child = m_controls[i];
        if (child && child->m_bVisible) child->Draw(dc, clip);
    }
    return 1;
}

int MControl::IsDraw(CPoint)
{
    return 0;
}

void MControl::SetUpdate(int update, DWORD value)
{
    // Set before the thread check, so the control's own mark takes effect at once on whichever
    // thread calls. Only the walk below is left to the UI thread.
    m_bUpdate = update;
    PaintManager* manager = m_pManager;
    if (manager && !manager->IsUIThread()) {
        // A control marking itself from its tick or from a worker: the UI
        // thread may be changing the children, so it marks them itself
        // before its next paint (a request without a rectangle).
        if (update == 0) manager->QueueRepaint(nullptr, CRect(), 1, this);
        return;
    }
    // What it holds is drawn over it: see-through looks were made over it.
    for (size_t i = 0; i < m_areas.size(); ++i) {
        MControl* area = m_areas[i];
        if (area && Overlaps(area->m_rcControl, m_rcControl)) area->SetUpdate(update, value);
    }
    for (size_t i = 0; i < m_controls.size(); ++i) {
        MControl* child = m_controls[i];
        if (child && Overlaps(child->m_rcControl, m_rcControl)) child->SetUpdate(update, value);
    }
}

// Walks its own lists at once on the calling thread, unlike SetUpdate. The areas and children it
// reaches go through SetUpdate, which makes its own thread check.
void MControl::SetUpdateEx(int update)
{
    m_bUpdate = update;
    for (size_t i = 0; i < m_areas.size(); ++i) {
        MControl* area = m_areas[i];
        if (area && Overlaps(area->m_rcControl, m_rcControl)) area->SetUpdate(update, 0);
    }
    for (size_t i = 0; i < m_controls.size(); ++i) {
        MControl* child = m_controls[i];
        if (child && Overlaps(child->m_rcControl, m_rcControl)) child->SetUpdate(update, 0);
    }
}

// Only the loss of focus is passed down to the children. Gaining it does nothing here, and the
// result is 0 either way.
int MControl::SetControlFocus(int focus)
{
    if (focus == 0) {
        CAutoLock lock(m_childLock);
        for (size_t i = 0; i < m_controls.size(); ++i)
            if (m_controls[i]) m_controls[i]->SetControlFocus(0);
    }
    return 0;
}

void MControl::InitUI(CRect) {}
int MControl::OnMousePointChange(CPoint&)
{
    return 0;
}
int MControl::OnCheckMouseResponse(UINT, CPoint)
{
    return 1;
}
LONG MControl::OnWindowMessage(UINT, UINT_PTR, LONG_PTR)
{
    return 0;
}
LONG MControl::OnMessage(UINT, UINT, UINT_PTR, LONG_PTR)
{
    return 0;
}
void MControl::SetControlRect(CRect rect)
{
    m_rcControl = rect;
}
void MControl::SetControlVisible(int visible)
{
    m_bVisible = visible;
}
void MControl::SetControlWndVisible(int) {}
void MControl::SetControlEnabled(int enabled)
{
    m_bEnabled = enabled;
}
int MControl::OnControlTimer()
{
    return 0;
}
HBITMAP MControl::GetControlDropBitmap()
{
    return nullptr;
}
int MControl::OnControlMouseMove(UINT, CPoint)
{
    return 0;
}

// Returns 1 only when a cursor was chosen through SetCursorEx and the point is inside. 0 tells the
// caller that the cursor was left alone.
int MControl::OnControlSetCursor(UINT, CPoint point)
{
    if (m_hCursor && m_rcControl.PtInRect(point)) {
        ::SetCursor(m_hCursor);
        return 1;
    }
    return 0;
}

int MControl::OnControlLButtonDown(UINT, CPoint)
{
    return 0;
}
int MControl::OnControlLButtonUp(UINT, CPoint)
{
    return 0;
}
int MControl::OnControlLButtonDblClk(UINT, CPoint)
{
    return 0;
}
int MControl::OnControlScroll(int, UINT, CPoint)
{
    return 0;
}
int MControl::OnControlRButtonDown(UINT, CPoint)
{
    return 0;
}
int MControl::OnControlRButtonUp(UINT, CPoint)
{
    return 0;
}
int MControl::OnControlRButtonDblClk(UINT, CPoint)
{
    return 0;
}

// The modifiers must match exactly: an accelerator stored with 2 does not answer to flags 3. A key
// of 0 means that no accelerator is set.
int MControl::OnControlKeyDown(UINT key, UINT, UINT flags)
{
    return (m_nAccelKey != 0 && m_nAccelKey == key && m_nAccelModifiers == flags) ? 1 : 0;
}

// The answer comes from the visible children, asked in depth. A hidden child is skipped together
// with everything below it.
bool MControl::KeepsKey(UINT key)
{
    CAutoLock lock(m_childLock);
    for (MControl* child : m_controls)
        if (child && child->m_bVisible && child->KeepsKey(key)) return true;
    return false;
}

void MControl::OnPositionChange() {}

// The rectangle passed in is not used: the whole control is invalidated, or the whole window when
// it is layered.
void MControl::InvalidateRect(const RECT*, int erase)
{
    PaintManager* manager = m_pManager;
    if (!manager) return;
    HWND wnd = manager->GetPaintWnd();
    if (!IsLiveWindow(wnd)) return;
    if (manager->IsLayered())
        ::InvalidateRect(wnd, nullptr, TRUE);
    else
        ::InvalidateRect(wnd, &m_rcControl, erase ? TRUE : FALSE);
}

// ---- notifications and repaint requests ----

LONG MControl::SendMessageW(UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    if (!m_pParent) return 0;
    // A direct call to the owner and not a posted message, so the owner has already handled it on
    // return, and its result comes back.
    return m_pParent->OnBaseMessage(m_nID, code, wparam, lparam);
}

// A hidden control asks for nothing unless force is set.
void MControl::UpdateControl(int erase, int force)
{
    if ((m_bVisible || force) && m_pParent) m_pParent->OnControlUpdate(m_rcControl, erase, this);
}

// The two flags come in the opposite order from the overload above: force first, then erase.
void MControl::UpdateControl(CRect rect, int force, int erase)
{
    if ((m_bVisible || force) && m_pParent) m_pParent->OnControlUpdate(rect, erase, this);
}

void MControl::UpdateAControl(int flag, int force)
{
    // The flag is inverted: passing 0 marks the control as animating, and a nonzero value clears
    // the mark.
    m_bAnimate = !flag;
    if ((m_bVisible || force) && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 0, this);
}

// ---- drawing ----

void MControl::Draw(HDC& dc, CRect clip)
{
    // Areas and children are drawn from here, so a control that is hidden or outside the clip
    // keeps them off the screen too, even a child that reaches beyond its parent.
    if (!m_bVisible || !Overlaps(m_rcControl, clip)) return;
    if (PaintManager* manager = m_pManager) {
        // A paint of parts apart draws only what meets one of them.
        if (!manager->PaintReaches(m_rcControl)) return;
        if (MControl* from = manager->GetPaintStart()) {
            if (from == this) {
                // Once the start control is reached the code falls through and this control draws
                // in full, with its areas and children.
                manager->PaintStartReached();
            } else {
                // Drawn before the control that covers the paint: hidden by
                // it. A container of that control draws only its children
                // (the engine starts from a control only in containers that
                // draw nothing of their own).
                for (MObject* up = from->m_pParent; up;) {
                    // Climbs from the start control to see whether this one contains it. If so,
                    // the children are visited so that the walk can reach the start. If not, the
                    // whole branch is skipped.
                    if (up == this) {
                        DrawSubControls(dc, clip);
                        break;
                    }
                    MControl* outer = dynamic_cast<MControl*>(up);
                    up = outer ? outer->m_pParent : nullptr;
                }
                return;
            }
        }
    }
    {
        // Areas come before the control's own drawing and so lie beneath it. Their lock is
        // released before DrawControl runs.
        CAutoLock lock(m_areaLock);
        for (size_t i = 0; i < m_areas.size(); ++i) {
            MControl* area = m_areas[i];
            if (area && Overlaps(area->m_rcControl, m_rcControl)) area->Draw(dc, clip);
        }
    }
    DrawControl(dc, clip);
    DrawSubControls(dc, clip);
}

// Tests against the client area of the paint window, or against the control's own rectangle when
// there is no such window.
bool MControl::HoldsUnder(HDC dc) const
{
    RECT client = m_rcControl;
    if (m_pManager && m_pManager->GetPaintWnd())
        ::GetClientRect(m_pManager->GetPaintWnd(), &client);
    return paint::PictureHolds(dc, m_rcControl, client);
}

// Makes the cached DC ready for a picture of the given size. A matching size keeps the DC and the
// bitmap with its old pixels. Either way m_bUpdate becomes 1, so the caller is expected to draw
// the picture now.
void MControl::UpdateMemDC(HDC& dc, int cx, int cy)
{
    if (m_hMemDC && cx == m_nMemWidth && cy == m_nMemHeight) {
        m_bUpdate = 1;
        return;
    }
    ReleaseMemDC();
    // Must follow ReleaseMemDC, which clears this flag and both sizes.
    m_bUpdate = 1;
    m_nMemWidth = cx;
    m_nMemHeight = cy;
    m_hMemDC.reset(CreateCompatibleDC(dc));
    // Made from the target DC and not the new memory DC, which starts with a monochrome bitmap and
    // would yield a monochrome one.
    m_hMemBitmap.reset(CreateCompatibleBitmap(dc, cx, cy));
    // Stays null if either creation failed, and ReleaseMemDC then has nothing to select back.
    m_hOldMemBitmap =
        (m_hMemDC && m_hMemBitmap) ? (HBITMAP)SelectObject(m_hMemDC, m_hMemBitmap) : nullptr;
}

// Unlike UpdateMemDC this builds a new DC and bitmap on every call, even for an unchanged size, so
// earlier animation pixels are lost.
void MControl::UpdateAnimateDC(HDC& dc, int cx, int cy)
{
    m_bAnimate = 1;
    m_nAnimateWidth = cx;
    m_nAnimateHeight = cy;
    if (m_hAnimateDC && m_hOldAnimateBitmap) SelectObject(m_hAnimateDC, m_hOldAnimateBitmap);
    m_hAnimateDC.reset();
    m_hAnimateBitmap.reset();
    m_hAnimateDC.reset(CreateCompatibleDC(dc));
    m_hAnimateBitmap.reset(CreateCompatibleBitmap(dc, cx, cy));
    m_hOldAnimateBitmap = (m_hAnimateDC && m_hAnimateBitmap)
                              ? (HBITMAP)SelectObject(m_hAnimateDC, m_hAnimateBitmap)
                              : nullptr;
}

// ---- tree ----

MControl* MControl::GetControl(UINT id)
{
    return FindInTree(m_controls, m_areas, id);
}

// Deletes the child, so the caller's pointer is dead afterwards. The result is 0 whether or not
// the child was found.
int MControl::RemoveControl(MControl* child)
{
    if (!child) return 0;
    // Focus is taken away before the child is deleted, or the engine would keep pointing at a dead
    // control.
    if (m_pManager && m_pManager->GetFocusControl() == child) {
        child->SetControlFocus(0);
        m_pManager->m_pFocusControl = nullptr;
    }
    {
        // Membership is checked before detaching, so a control that is not a child here does not
        // lose its ticks.
        CAutoLock lock(m_childLock);
        if (std::find(m_controls.begin(), m_controls.end(), child) == m_controls.end()) return 0;
    }
    // Off the tick list first, without holding the child lock (a tick may be
    // waiting for it while it holds the tick lock).
    DetachFromTicks(child);
    CAutoLock lock(m_childLock);
    // Searched again because the lock was free during the detaching and another thread may have
    // removed the child meanwhile.
    auto it = std::find(m_controls.begin(), m_controls.end(), child);
    if (it == m_controls.end()) return 0;
    m_controls.erase(it);
    if (m_pCurControl == child) m_pCurControl = nullptr;
    delete child;
    return 0;
}

// Destroys the areas as well as the children, as this control owns both. Copies of the lists are
// taken first so that detaching from the ticks runs without either lock held, for the same reason
// as in RemoveControl.
void MControl::RemoveAllControl()
{
    std::vector<MControl*> areas;
    std::vector<MControl*> children;
    {
        CAutoLock lock(m_areaLock);
        areas = m_areas;
    }
    {
        CAutoLock lock(m_childLock);
        children = m_controls;
    }
    for (MControl* area : areas)
        if (area) DetachFromTicks(area);
    for (MControl* child : children)
        if (child) DetachFromTicks(child);

    {
        CAutoLock lock(m_areaLock);
        std::vector<MControl*> doomed;
        // The member list is emptied before the first delete, so code reached from a destructor
        // finds no pointers to dying controls in it.
        doomed.swap(m_areas);
        for (MControl* area : doomed) delete area;
    }
    {
        CAutoLock lock(m_childLock);
        std::vector<MControl*> doomed;
        doomed.swap(m_controls);
        m_pCurControl = nullptr;
        for (MControl* child : doomed) delete child;
    }
}

// Looks at the owners only: the control's own visibility plays no part. A dialog owner, known by
// its class name, ends the climb with 1, and having no owner gives 0.
int MControl::IsParentVisible()
{
    if (!m_pParent) return 0;
    const wchar_t* ownerClass = m_pParent->GetClassNameW();
    if (ownerClass && wcscmp(ownerClass, L"MDialog") == 0) return 1;
    // An owner that is not a control is a window of its own (a popup, a menu):
    // the chain of controls ends there.
    MControl* ownerControl = dynamic_cast<MControl*>(m_pParent);
    if (!ownerControl) return 1;
    return (ownerControl->m_bVisible && ownerControl->IsParentVisible()) ? 1 : 0;
}

// Includes the control itself, unlike IsParentVisible. The cast yields null for a missing owner or
// one that is not a control, and either ends the walk with true.
bool MControl::IsShown() const
{
    for (const MControl* c = this; c; c = dynamic_cast<const MControl*>(c->m_pParent))
        if (!c->m_bVisible) return false;
    return true;
}

// ---- state ----

void MControl::SetRect(CRect rect)
{
    CRect both;
    // The union is taken before the move, so the repaint covers the place left as well as the new
    // one: going from (0, 0, 10, 10) to (20, 0, 30, 10) repaints (0, 0, 30, 10).
    both.UnionRect(&m_rcControl, &rect);
    SetControlRect(rect);
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(both, 1, this);
}

void MControl::SetRect(int x, int y, int width, int height)
{
    SetRect(CRect(x, y, x + width, y + height));
}

void MControl::SetVisible(int visible)
{
    SetVisible(visible, 1);
}

void MControl::SetVisible(int visible, int repaint)
{
    if (visible == m_bVisible) return;
    SetControlVisible(visible);
    // Sent straight to the owner, because UpdateControl would drop the request once the control is
    // hidden, and the space it leaves must be redrawn.
    if (repaint && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
    // A shown or hidden control may be, or hold, one that animates.
    TicksMayChange();
}

// An unchanged state costs nothing, and a hidden control changes state without a repaint.
void MControl::SetEnabled(int enabled)
{
    if (enabled == m_bEnabled) return;
    SetControlEnabled(enabled);
    if (m_bVisible && m_pParent) m_pParent->OnControlUpdate(m_rcControl, 1, this);
}

void MControl::SetManager(PaintManager* manager)
{
    // Stored before InitControl runs, so that an override can already use m_pManager.
    m_pManager = manager;
    InitControl(manager);
}

void MControl::SetAcceleratorKey(UINT key, UINT modifiers)
{
    m_nAccelKey = key;
    m_nAccelModifiers = modifiers;
}

// ---- focus ----

int MControl::IsFocusControl()
{
    return (m_pManager && m_pManager->GetFocusControl() == this) ? 1 : 0;
}
MControl* MControl::GetFocusControl(MControl*)
{
    return nullptr;
}
MControl* MControl::GetNextFocusableControl(MControl*)
{
    return nullptr;
}
MControl* MControl::GetPrevFocusableControl(MControl*)
{
    return nullptr;
}

// ---- tooltip and cursor ----

void MControl::SetTooltip(const wchar_t* text)
{
    // Only stores the text, null becoming an empty one. The overload below hands its text to the
    // engine at once and leaves this member alone.
    m_strTooltip = text ? text : L"";
}

void MControl::SetTooltip(CString text, CRect rect)
{
    if (!m_pManager) return;
    m_pManager->SetTooltip(text, rect);
    m_pManager->SetTooltipCtrlID(static_cast<int>(m_nID));
    m_pManager->SetTooltipOwner(this);
}

void MControl::ClearTooltip()
{
    if (!m_pManager) return;
    m_pManager->ClearTooltip();
}

// Names are compared with case. An unknown or null name keeps the cursor chosen before, and the
// result is 0 in all cases. These are shared system cursors, so nothing destroys them.
LONG MControl::SetCursorEx(const wchar_t* name)
{
    static const struct
    {
        const wchar_t* name;
        LPCWSTR id;
    } kCursors[] = {
        {L"arrow", IDC_ARROW},   {L"wait", IDC_WAIT},     {L"cross", IDC_CROSS},
        {L"sizewe", IDC_SIZEWE}, {L"sizens", IDC_SIZENS}, {L"hand", IDC_HAND},
        {L"help", IDC_HELP},
    };
    if (!name) return 0;
    for (const auto& entry : kCursors) {
        if (wcscmp(entry.name, name) == 0) {
            m_hCursor = ::LoadCursorW(nullptr, entry.id);
            break;
        }
    }
    return 0;
}

bool MControl::WantsTicks() const
{
    return true;
}

// Leaves the last rectangle untouched, so a caller may read it only after a true result.
bool MControl::PromiseCover(const CRect&, const CRect&, CRect&)
{
    return false;
}

bool MControl::KeptCover()
{
    return false;
}

bool MControl::CoversClip(const CRect&) const
{
    return false;
}

bool MControl::DrawsOnlyChildren() const
{
    return false;
}

bool MControl::PaintsAtOnce() const
{
    return false;
}

UINT MControl::TickPeriod() const
{
    return 0;
}

void MControl::SetRunTimer(int run)
{
    // Stored before the review is requested, so the review sees the new value.
    m_bRunTimer = run;
    TicksMayChange();
}

void MControl::TicksMayChange()
{
    if (m_pManager) m_pManager->RequestTickReview();
}

void MControl::AddMTimer()
{
    if (m_pManager) m_pManager->AddMTimer(this);
}

// A current child answers alone: if it has no bitmap the result is null, and this control's own is
// not tried.
HBITMAP MControl::GetDropBitmap()
{
    if (m_pCurControl) return m_pCurControl->GetControlDropBitmap();
    return GetControlDropBitmap();
}

// Places an item between low and high. With low 100, high 500 and value 30, type 0 gives 130, or
// 470 from the end, and type 1 gives 330, or 270 from the end. Neither is held within the range.
int MControl::PositionItem2Value(const FS_POSITION_ITEM& item, int low, int high)
{
    // Drops the fraction for the two pixel types, so 2.9 counts as 2. The percentage below uses
    // the full value.
    const int d = static_cast<int>(item.value);
    switch (item.type) {
        case 0: return item.fromEnd ? high - d : low + d;
        case 1: return low + (high - low) / 2 + (item.fromEnd ? -d : d);
        case 2: {
            // A percentage of the span: 25 between 100 and 500 gives 200, while 150 gives 700 and
            // is cut to 500. fromEnd has no effect here, and only the upper end is limited.
            const int value = low + static_cast<int>((high - low) * item.value / 100.0f);
            return value > high ? high : value;
        }
        // An unknown type gives a plain 0, not low.
        default: return 0;
    }
}

}  // namespace WEXA
