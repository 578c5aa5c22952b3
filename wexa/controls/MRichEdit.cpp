// MRichEdit: construction, layout, drawing, focus, input and the window
// messages it forwards to the text services. The thin message wrappers live
// in MRichEditOps.cpp, the variants in MRichEditVariants.cpp.
#include "MRichEdit.h"
#include "GlyphFaces.h"

#include <algorithm>
#include <vector>

#include "CTxtWinHost.h"
#include "ControlRegistry.h"
#include "MRender.h"
#include "MScroll.h"
#include "PaintManager.h"

namespace WEXA {

namespace {

// Puts a rich text field into a control that has no window of its own: the text lives in
// windowless text services behind the host m_pTwh, and the control draws a face and lets the
// services draw the text over it. InitControl creates the host, and until then setters work on
// fields only. Text calls go through TxSendMessage, which tolerates a missing host.
// OnWindowMessage filters window messages by visibility, focus, position and capture before
// passing them on. m_nVisualState, shared by the mouse, focus and enable code, picks one of four
// cached faces: 0 plain, 1 hovered, 2 focused or pressed, 3 disabled.
const DWORD kDefaultStyle = WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE;  // 0x00200044
// ENM_CHANGE is what makes the services report EN_CHANGE, the one code OnTxNotify acts on.
const DWORD kEventMask = ENM_CHANGE | ENM_DROPFILES | ENM_LINK;          // 0x04100001

// Context menu commands.
enum : UINT {
    // These numbers tie ShowContextMenu to the WM_COMMAND branch of OnWindowMessage, so a new
    // entry needs a case there as well.
    kCmdUndo = 101,
    kCmdCut = 102,
    kCmdCopy = 103,
    kCmdPaste = 104,
    kCmdClear = 105,
    kCmdSelectAll = 106,
    kCmdRedo = 107,
};

bool IsMouseMessage(UINT msg)
{
    // WM_MOUSEHWHEEL is 0x020E; taking one off leaves the horizontal wheel out, so it is not
    // handled as mouse input here.
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSEHWHEEL - 1;  // 0x0200..0x020D
}

}  // namespace

// The title from the registry arrives as the placeholder hint, not as the field's text.
WEXA_REGISTER_CONTROL(MRichEdit,
                      new MRichEdit(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));

// Builds the fields only; the host needs InitControl. The string given is kept as the hint in
// m_strTipInfo while the text itself starts empty, and a field created disabled starts on face 3.
MRichEdit::MRichEdit(MObject* owner, UINT id, CRect rect, const wchar_t* placeholder, int visible,
                     int enabled)
    : MPanel(owner, id, rect, visible),
      m_nVisualState(enabled ? 0 : 3),
      m_pTwh(nullptr),
      m_bWantTab(1),
      m_bWantReturn(1),
      m_bWantCtrlReturn(1),
      m_bRich(1),
      m_bReadOnly(0),
      m_bPassword(0),
      m_bWordWrap(0),
      m_crTextColor(RGB(0x14, 0x14, 0x14)),
      m_nLimitText(256),
      m_dwWinStyle(kDefaultStyle),
      m_bInited(0),
      m_bAccumulateDBCMode(0),
      m_strTipInfo(placeholder ? placeholder : L""),
      m_rcTextPadding{5, 5, 5, 5},
      m_chPasswordChar(0xA1F1),
      m_pIconImage(nullptr),
      m_nIconWidth(0),
      m_nIconHeight(0),
      m_nIconFrames(1),
      m_pDropTarget(nullptr)
{
    m_bEnabled = enabled;
    m_strTitle = L"";
    m_bTabStop = 1;
}

MRichEdit::~MRichEdit()
{
    ReleaseServices();
}

// Can run twice without harm, since both pointers are null after the first run. The drop target
// came from the services, so its reference is given up before the host goes.
void MRichEdit::ReleaseServices()
{
    if (m_pDropTarget) {
        m_pDropTarget->Release();
        m_pDropTarget = nullptr;
    }
    if (CTxtWinHost* host = m_pTwh) {
        // Cleared before Shutdown, so that a call coming back into the control meanwhile finds no
        // host and does nothing with the one being torn down.
        m_pTwh = nullptr;
        host->Shutdown();
        host->Release();
    }
}

const wchar_t* MRichEdit::GetClassNameW() const
{
    return L"MRichEdit";
}

// Replaces a colour value of 0, pure black, with RGB(1, 0, 0), which looks the same but is not
// zero. Other colours pass unchanged. SetTextColor and SetControlEnabled both send their colour
// through here before it reaches the host.
COLORREF MRichEdit::ServiceColor(COLORREF color)
{
    return color == 0 ? RGB(1, 0, 0) : color;
}

// ---- set-up ----

void MRichEdit::InitControl(PaintManager* manager)
{
    if (m_bInited) return;
    // Set before the host is made, so a failed creation is not tried again by a later call.
    m_bInited = 1;
    MPanel::InitControl(manager);
    CREATESTRUCTW create = {};
    create.style = static_cast<LONG>(m_dwWinStyle);
    // This local copy keeps the characters behind lpszName alive for the whole of Create.
    const CString title = m_strTitle;
    create.lpszName = title;
    m_pTwh = CTxtWinHost::Create(this, &create);
    // Without a host the control still draws its face and keeps its title in m_strTitle.
    if (!m_pTwh) return;
    m_pTwh->SetTransparent();
    LRESULT ignored = 0;
    // Zero clears the language options, among them the automatic change of font by character,
    // which would otherwise override the chosen face.
    TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &ignored);
    TxSendMessage(EM_SETEVENTMASK, 0, kEventMask, &ignored);
    m_pTwh->DoInPlaceActivate();
    // An earlier SetControlRect could only store the rectangle as there was no host; repeating it
    // now gives the services their text area.
    SetControlRect(m_rcControl);
}

// Single way to the services for messages. With none present it returns 1, which is S_FALSE and
// passes SUCCEEDED, and leaves *result untouched. Callers therefore set their result to 0 first
// and read that 0 as the answer. A null result pointer is allowed.
HRESULT MRichEdit::TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    if (!m_pTwh || !m_pTwh->GetTextServices()) return 1;
    LRESULT local = 0;
    return m_pTwh->GetTextServices()->TxSendMessage(msg, wparam, lparam, result ? result : &local);
}

BOOL MRichEdit::OnTxViewChanged(BOOL)
{
    return 1;
}

void MRichEdit::OnTxNotify(DWORD code, void*)
{
    if (code != EN_CHANGE) return;
    const CString live = GetControlTitle();
    if (m_strTipInfo.IsEmpty()) return;
    // A repaint is needed only where the live text and m_strTitle disagree about being empty, as
    // this decides whether the hint applies. With no hint the check is skipped above.
    if (live.IsEmpty() != m_strTitle.IsEmpty()) Repaint(1);
}

void MRichEdit::Repaint(int erase)
{
    if (m_bVisible) UpdateControl(erase, 0);
}

// ---- layout ----

void MRichEdit::ApplyTextArea(CRect area)
{
    if (m_pTwh) m_pTwh->SetClientRect(area);
}

// Lays out the bars and the text inside the padding. For a control of 0,0 to 200,100 with padding
// 5 the area is 5,5 to 195,95. A visible vertical bar 8 thick takes 187 to 195, and the text then
// ends at 195 - 18 = 177, which leaves a gap of 10 between them.
void MRichEdit::SetControlRect(CRect rect)
{
    m_rcControl = rect;
    // The rectangle is kept for InitControl, which calls this method again once the host exists.
    if (!m_pTwh) return;
    CRect area(rect.left + m_rcTextPadding.left, rect.top + m_rcTextPadding.top,
               rect.right - m_rcTextPadding.right, rect.bottom - m_rcTextPadding.bottom);
    const int thickness = m_nScrollThickness;
    if (IsMultiLine() && m_pScrollVertical && m_pScrollVertical->m_bVisible) {
        m_pScrollVertical->SetControlRect(
            CRect(area.right - thickness, area.top, area.right, area.bottom));
        area.right -= thickness + 10;
    }
    // Runs after the right edge was shortened, so the horizontal bar ends before the vertical one
    // begins.
    if ((m_dwWinStyle & (WS_HSCROLL | ES_AUTOHSCROLL)) && m_pScrollHorizontal)
        m_pScrollHorizontal->SetControlRect(
            CRect(area.left, area.bottom - thickness, area.right, area.bottom));
    ApplyTextArea(area);
}

// ---- drawing ----

void MRichEdit::DrawPlaceholder(HDC memDC, CRect box, bool centreLine)
{
    // Padding wider or taller than the control leaves no room, and then nothing is drawn.
    if (box.IsRectEmpty()) return;
    Gdiplus::Graphics g(memDC);
    g.SetTextRenderingHint(m_textRenderingHint);
    Gdiplus::FontFamily* family = GetFontFamily(m_strFontFace);
    // Stands in when the control's face has no family, because a Font needs a valid one.
    Gdiplus::FontFamily fallback(L"Arial");
    Gdiplus::Font font(family ? family : &fallback, static_cast<Gdiplus::REAL>(m_nFontWidth),
                       m_fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    if (centreLine) {
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        box.OffsetRect(0, 2);
    }
    Gdiplus::SolidBrush grey(Gdiplus::Color(0xFF808080));
    Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(box.left), static_cast<Gdiplus::REAL>(box.top),
                          static_cast<Gdiplus::REAL>(box.Width()),
                          static_cast<Gdiplus::REAL>(box.Height()));
    GlyphFaces::DrawString(g, m_strTipInfo, -1, &font, layout, &format, &grey);
}

// Keeps the four faces side by side in a memory DC and copies one to the screen. With frameWidth
// 100 the strip is 400 wide, and state 2 is copied from x = 200. The strip is rebuilt only while
// m_bUpdate is 0 or there is no memory DC, so a change to what is drawn into it shows only after a
// rebuild.
void MRichEdit::DrawFace(HDC& dc, int frameWidth, bool placeholder, bool centreLine)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (!m_pImage || frameWidth <= 0 || h <= 0) return;
    if (!m_bUpdate || !m_hMemDC) {
        UpdateMemDC(dc, 4 * frameWidth, h);
        // UpdateMemDC may have failed to make the DC, so it is tested again before drawing.
        if (!m_hMemDC) return;
        Gdiplus::Graphics g(m_hMemDC);
        // Each face starts from a copy of what dc already shows behind the control, so that
        // see-through parts of the image blend with it.
        for (int i = 0; i < 4; ++i) {
            ::BitBlt(m_hMemDC, i * frameWidth, 0, frameWidth, h, dc, m_rcControl.left,
                     m_rcControl.top, SRCCOPY);
            // An image with fewer than four frames repeats its last one: with 2 frames the states
            // use 0, 1, 1, 1. A count of 0 is treated as 1.
            const int frame = std::min(i, std::max(m_nFrameCount, 1) - 1);
            MRender::DrawImageFrame(g, m_pImage, CRect(i * frameWidth, 0, (i + 1) * frameWidth, h),
                                    frame * m_nFrameWidth, 0, m_nFrameWidth, m_nImageHeight, 4);
        }
        if (placeholder && m_strTitle.IsEmpty() && !m_strTipInfo.IsEmpty()) {
            // The hint goes into all four faces, because any of them may be copied out before the
            // next rebuild.
            for (int i = 0; i < 4; ++i) {
                CRect box(i * frameWidth + m_rcTextPadding.left, m_rcTextPadding.top,
                          i * frameWidth + w - m_rcTextPadding.right, h - m_rcTextPadding.bottom);
                DrawPlaceholder(m_hMemDC, box, centreLine);
            }
        }
    }
    // Clamped so that a state outside 0 to 3 cannot read beyond the strip.
    const int state = std::min(std::max(m_nVisualState, 0), 3);
    ::BitBlt(dc, m_rcControl.left, m_rcControl.top, std::min(frameWidth, w), h, m_hMemDC,
             state * frameWidth, 0, SRCCOPY);
}

void MRichEdit::DrawServices(HDC& dc, CRect clip)
{
    if (!m_pTwh || !m_pTwh->GetTextServices()) return;
    RECT client = m_pTwh->GetClientRect();
    // A single-line field's area is one 16-px line: a taller line of its
    // font is drawn whole, within the control. Lines of a multi-line field
    // stay inside the text area.
    RECT visible = client;
    if (!IsMultiLine()) {
        visible.top = std::min<LONG>(visible.top, m_rcControl.top + 1);
        visible.bottom = std::max<LONG>(visible.bottom, m_rcControl.bottom - 1);
    }
    RECT update;
    if (!::IntersectRect(&update, &visible, &clip)) return;
    // The clip set below must not stay on the caller's dc, so its state is saved and put back
    // after TxDraw.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, update.left, update.top, update.right, update.bottom);
    // The services lay out in the true client area; only the update rectangle may be the taller
    // one of a single-line field.
    RECTL bounds = {client.left, client.top, client.right, client.bottom};
    m_pTwh->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds,
                                      nullptr, &update, nullptr, 0, TXTVIEW_ACTIVE);
    ::RestoreDC(dc, saved);
}

void MRichEdit::DrawControl(HDC& dc, CRect clip)
{
    // The face comes first, since it covers the whole control and would paint over the text.
    DrawFace(dc, m_rcControl.Width(), true, false);
    DrawServices(dc, clip);
}

// ---- text and colour ----

void MRichEdit::SetControlTitle(const wchar_t* title)
{
    const wchar_t* text = title ? title : L"";
    // Must come before the assignment: it compares the new text with the old title and repaints
    // when one is empty and the other is not.
    if (!m_strTipInfo.IsEmpty() && (*text == 0) != m_strTitle.IsEmpty()) Repaint(1);
    // Stored before the services change, because their EN_CHANGE leads OnTxNotify to compare the
    // live text with this field.
    m_strTitle = text;
    if (m_pTwh) {
        // 0 to -1 selects the whole text, so the replacement below swaps everything. FALSE there
        // keeps the change out of the undo list.
        CHARRANGE all = {0, -1};
        LRESULT ignored = 0;
        TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all), &ignored);
        TxSendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text), &ignored);
    }
}

// Asks the services for the live text, which includes what the user typed; m_strTitle is the
// answer only while there is no host.
CString MRichEdit::GetControlTitle()
{
    if (!m_pTwh) return m_strTitle;
    // Code page 1200 is UTF-16, so the length counts wchar_t units.
    GETTEXTLENGTHEX query = {GTL_DEFAULT, 1200};
    LRESULT length = 0;
    TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0, &length);
    if (length <= 0) return CString(L"");
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, 0);
    GETTEXTEX get = {};
    // This size is in bytes and includes the terminator: 5 characters need 6 units, which gives
    // 12.
    get.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    get.flags = GT_DEFAULT;
    get.codepage = 1200;
    LRESULT copied = 0;
    TxSendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                  reinterpret_cast<LPARAM>(buffer.data()), &copied);
    buffer.back() = 0;
    return CString(buffer.data());
}

void MRichEdit::SetTextColor(Gdiplus::Color color)
{
    MControlFont::SetTextColor(color);
    // Remembered apart from what the host shows, so that SetControlEnabled can bring it back after
    // the grey of a disabled field.
    m_crTextColor = color.ToCOLORREF();
    if (m_pTwh) m_pTwh->SetColor(ServiceColor(m_crTextColor));
}

void MRichEdit::SetControlEnabled(int enabled)
{
    if (m_bEnabled == enabled) return;
    m_bEnabled = enabled;
    // Enabling starts from the plain face, whatever was shown before.
    m_nVisualState = enabled ? 0 : 3;
    if (m_pTwh) {
        COLORREF color = m_crTextColor;
        if (!enabled)
            color = m_pManager ? m_pManager->GetDefaultEnabledColor() : RGB(128, 128, 128);
        m_pTwh->SetColor(ServiceColor(color));
    }
    Repaint(0);
}

void MRichEdit::SetTextFont(CString face)
{
    // The base stores the face first; SetFont then reads it from m_strFontFace.
    MControlFont::SetTextFont(face);
    SetFont();
}

// ---- focus and mouse ----

void MRichEdit::ActivateAndFocus(bool focus)
{
    // The flag is set even with no host, as the mouse and key handlers decide by it.
    m_bFocused = focus ? 1 : 0;
    if (!m_pTwh) return;
    m_pTwh->DoInPlaceActivate();
    LRESULT ignored = 0;
    // The services have no window that could receive focus, so they are told by message, after
    // being activated in place.
    TxSendMessage(focus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, &ignored);
}

// Returns 1 only when the face changed. Focusing a field already in state 2 returns 0, yet the
// services still get WM_SETFOCUS.
int MRichEdit::SetControlFocus(int focus)
{
    const int before = m_nVisualState;
    if (focus)
        m_nVisualState = 2;
    else
        m_nVisualState = m_bEnabled ? 0 : 3;
    ActivateAndFocus(focus != 0);
    const int changed = before != m_nVisualState;
    if (changed) Repaint(1);
    return changed;
}

int MRichEdit::OnControlMouseMove(UINT, CPoint point)
{
    if (m_bReadOnly) return 0;
    // A focused field keeps face 2 wherever the pointer goes; hovering switches only between 0 and
    // 1.
    if (!m_bEnabled || m_bFocused) return 0;
    const int state = m_rcControl.PtInRect(point) ? 1 : 0;
    if (state != m_nVisualState) {
        m_nVisualState = state;
        Repaint(0);
    }
    return 0;
}

// A press inside shows face 2, sends code 1 and then takes focus. The release sends code 2 if it
// is inside and the face was still 2.
int MRichEdit::OnControlLButtonDown(UINT, CPoint point)
{
    if (m_bReadOnly) return 0;
    if (!m_bEnabled || !m_rcControl.PtInRect(point)) return 0;
    const int before = m_nVisualState;
    m_nVisualState = 2;
    if (before != 2) Repaint(0);
    SendMessageW(1, 0, 0);
    ActivateAndFocus(true);
    return 0;
}

int MRichEdit::OnControlLButtonUp(UINT, CPoint point)
{
    if (m_bReadOnly) return 0;
    if (!m_bEnabled) return 0;
    // Taken before the face changes, as it tells below whether a press came first.
    const int before = m_nVisualState;
    if (m_rcControl.PtInRect(point)) {
        // A focused field keeps its focused face.
        if (!m_bFocused) m_nVisualState = 1;
        if (before != m_nVisualState) Repaint(0);
        if (before == 2) SendMessageW(2, 0, 0);
    } else {
        if (!m_bFocused) m_nVisualState = 0;
        if (before != m_nVisualState) Repaint(0);
    }
    return 0;
}

// Scrolls one line per call through the services, down when the second argument is 1 and up
// otherwise.
int MRichEdit::OnControlScroll(int, UINT down, CPoint)
{
    LRESULT ignored = 0;
    if (m_pScrollVertical && m_pScrollVertical->m_bVisible) {
        TxSendMessage(WM_VSCROLL, down == 1 ? SB_LINEDOWN : SB_LINEUP, 0, &ignored);
        return 1;
    }
    return (m_pScrollHorizontal && m_pScrollHorizontal->m_bVisible) ? 1 : 0;
}

// Keys reach the services through OnWindowMessage, so there is nothing to do here.
int MRichEdit::OnControlKeyDown(UINT, UINT, UINT)
{
    return 0;
}

// Return is kept for a new line only when the field is focused, enabled, multi-line and set to
// want it. Any other key gives false.
bool MRichEdit::KeepsKey(UINT key)
{
    return key == VK_RETURN && m_bFocused && m_bEnabled && IsMultiLine() && m_bWantReturn;
}

LONG MRichEdit::OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    // Code 8 from the vertical bar moves the text to the bar's position, which travels in the high
    // word of the message. The base handles the message afterwards in either case.
    if (id == MScroll::VERTICAL_BAR_ID && code == 8 && m_pScrollVertical) {
        LRESULT ignored = 0;
        const int pos = m_pScrollVertical->GetScrollCurrentPos();
        TxSendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos & 0xFFFF), 0, &ignored);
    }
    return MPanel::OnMessage(id, code, wparam, lparam);
}

// ---- window messages ----

LONG MRichEdit::ForwardToServices(UINT msg, WPARAM wparam, LPARAM lparam)
{
    LRESULT result = 0;
    TxSendMessage(msg, wparam, lparam, &result);
    return static_cast<LONG>(result);
}

// The menu is tracked without TPM_RETURNCMD, so the choice arrives at the paint window as
// WM_COMMAND and is carried out by OnWindowMessage. The menu itself can therefore be destroyed at
// once.
void MRichEdit::ShowContextMenu(CPoint screen)
{
    HWND wnd = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return;
    // Starts empty because GetSel leaves it alone without services; Cut, Copy and Clear are then
    // grey.
    CHARRANGE sel = {0, 0};
    GetSel(sel);
    const bool selected = sel.cpMax != sel.cpMin;
    const UINT grey = MF_GRAYED;
    ::AppendMenuW(menu, MF_STRING | (CanUndo() ? 0 : grey), kCmdUndo, L"Undo(&U)");
    ::AppendMenuW(menu, MF_STRING | (CanRedo() ? 0 : grey), kCmdRedo, L"Redo(&R)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING | ((m_bReadOnly || !selected) ? grey : 0), kCmdCut, L"Cut(&X)");
    ::AppendMenuW(menu, MF_STRING | (selected ? 0 : grey), kCmdCopy, L"Copy(&C)");
    ::AppendMenuW(menu, MF_STRING | (m_bReadOnly ? grey : 0), kCmdPaste, L"Paste(&V)");
    ::AppendMenuW(menu, MF_STRING | ((m_bReadOnly || !selected) ? grey : 0), kCmdClear,
                  L"Clear(&L)");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kCmdSelectAll, L"SelectAll(&A)");
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, wnd, nullptr);
    ::DestroyMenu(menu);
}

LONG MRichEdit::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    if (!m_bVisible || !m_bEnabled) return 0;
    const bool mouse = IsMouseMessage(msg);
    if (mouse && !m_bResponse) return 0;
    // Only a wheel turn with Ctrl held goes further; line scrolling is the work of
    // OnControlScroll.
    if (msg == WM_MOUSEWHEEL && !(GET_KEYSTATE_WPARAM(wparam) & MK_CONTROL)) return 0;

    if (msg == WM_IME_COMPOSITION) {
        HWND wnd = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
        if (HIMC imc = wnd ? ::ImmGetContext(wnd) : nullptr) {
            // The caret position is in client coordinates, as the composition window expects, so
            // the IME opens its window where the text is typed.
            POINT caret = {0, 0};
            ::GetCaretPos(&caret);
            COMPOSITIONFORM form = {};
            form.dwStyle = CFS_POINT;
            form.ptCurrentPos = caret;
            ::ImmSetCompositionWindow(imc, &form);
            ::ImmReleaseContext(wnd, imc);
        }
        return 0;
    }

    if (mouse || msg == WM_SETCURSOR) {
        // While the services hold the capture, as when a selection is dragged, the position tests
        // are skipped; otherwise the drag would stop at the control's edge.
        const bool servicesCapture = m_pTwh && m_pTwh->IsCaptured();
        if (!servicesCapture) {
            // The casts keep the sign: 0xFFFB is -5, left of or above the window, and not 65531.
            CPoint point(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
            HWND wnd = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
            // Unlike the other mouse messages, the wheel carries screen coordinates.
            if (msg == WM_MOUSEWHEEL && wnd) ::ScreenToClient(wnd, &point);
            if (msg == WM_SETCURSOR) {
                // lParam holds a hit-test code here: take the pointer itself.
                POINT cursor = {0, 0};
                ::GetCursorPos(&cursor);
                if (wnd) ::ScreenToClient(wnd, &cursor);
                point = cursor;
            }
            const bool inside = m_rcControl.PtInRect(point) != 0;
            // This range, 0x0201 to 0x0204, covers left press, release and double click, and right
            // press.
            if (msg >= WM_LBUTTONDOWN && msg <= WM_RBUTTONDOWN && !inside) return 0;
            if (msg == WM_RBUTTONUP) {
                if (!inside) return 0;
                // Claimed, so that the window's default handling turns it
                // into WM_CONTEXTMENU; the engine's capture from the press
                // ends here, as its own release handler does not run.
                if (m_pManager) m_pManager->ReleaseCapture();
                return 1;
            }
            if (!m_pTwh) return 0;
            const RECT& client = m_pTwh->GetClientRect();
            // The text area is smaller than the control: a pointer over the padding or a scroll
            // bar does not reach the services.
            if (!::PtInRect(&client, point)) return 0;
            // Something else holds the engine's capture, so its drag must not move the caret or
            // selection here.
            if (m_pManager && m_pManager->IsCaptured()) return 0;
        }
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN)
            SetControlFocus(1);
        return ForwardToServices(msg, wparam, lparam);
    }

    // From WM_KEYDOWN to WM_UNICHAR, including the character and system key messages. Only the
    // focused field may take them, or typing would land in several.
    if (msg >= 0x0100 && msg <= 0x0109) {
        if (!m_bFocused) return 0;
        return ForwardToServices(msg, wparam, lparam);
    }

    if (msg == WM_CONTEXTMENU) {
        CPoint screen(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
        CPoint client = screen;
        HWND wnd = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
        if (wnd) ::ScreenToClient(wnd, &client);
        // The message carries screen coordinates; the test needs client ones, while the menu is
        // opened with the original point.
        if (!m_rcControl.PtInRect(client)) return 0;
        ShowContextMenu(screen);
        return ForwardToServices(msg, wparam, lparam);
    }

    if (msg == WM_COMMAND) {
        // The right press gave focus to the field that opened the menu, so this test sends the
        // command to that field alone.
        if (!m_bFocused) return 0;
        switch (LOWORD(wparam)) {
            case kCmdUndo: Undo(); break;
            case kCmdCut: Cut(); break;
            case kCmdCopy: Copy(); break;
            case kCmdPaste: Paste(); break;
            case kCmdClear: Clear(); break;
            case kCmdSelectAll: SetSelAll(); break;
            case kCmdRedo: Redo(); break;
            default: break;
        }
        return ForwardToServices(msg, wparam, lparam);
    }

    if (msg == WM_HELP) return ForwardToServices(msg, wparam, lparam);
    return 0;
}

}  // namespace WEXA
