// The in-place row editor of the keyboard widgets' lists and the arithmetic of
// their scrolled rows.
#include "keyboard/ListEditor.h"

#include <algorithm>
#include <string>

#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "GdiOwners.h"
#include "framework/WindowUtil.h"

namespace WEXA {
namespace listedit {

namespace {

// A non-null pointer is not proof of a window: an editor object can outlast or precede its window,
// so the handle is checked too before anything is sent to it.
bool IsLive(const CEditWindow* editor)
{
    return editor && IsLiveWindow(editor->GetSafeHwnd());
}

}  // namespace

void Open(MControlFont* list, CEditWindow*& slot, CRect box, COLORREF background, COLORREF text,
          int limit, const CString& content)
{
    if (!list->m_pManager) return;
    // A slot may hold an editor object whose window is gone; that object is used again instead of
    // making a second one.
    if (!IsLive(slot)) {
        CEditWindow* editor = slot ? slot : new CEditWindow();
        slot = editor;
        editor->SetEditColors(background, text);
        editor->m_nLimit = limit;
        editor->ShowEditWindow(list, box);
        // Without a window nothing would ever make the editor delete itself, so it is deleted
        // here. The slot is emptied first and the list keeps no dangling pointer.
        if (!IsLive(editor)) {
            slot = nullptr;
            delete editor;
            return;
        }
        // From here on the window's end clears the slot through this address, so the slot must
        // live at least as long as the window.
        editor->m_ppOwnerSlot = &slot;
    } else {
        SetColours(slot, background, text);
        HWND host = list->m_pManager->GetPaintWnd();
        if (list->m_pManager->IsLayered()) {
            POINT origin = {0, 0};
            ::ClientToScreen(host, &origin);
            // MoveWindow takes screen coordinates for such a window, while box comes in client
            // coordinates: with the client origin at (200, 100), a box at (10, 40) goes to (210,
            // 140).
            box.OffsetRect(origin.x, origin.y);
        }
        ::MoveWindow(slot->GetSafeHwnd(), box.left, box.top, box.Width(), box.Height(), TRUE);
    }
    HWND wnd = slot->GetSafeHwnd();
    // Filling the box is not an edit: no change reaches the list meanwhile.
    slot->m_bShown = 0;
    ::SetWindowTextW(wnd, content);
    ::SendMessageW(wnd, EM_SETMODIFY, 0, 0);
    slot->SetStartText(content);
    slot->m_bShown = 1;
    ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
    ::SendMessageW(wnd, EM_SETSEL, static_cast<WPARAM>(content.GetLength()), -1);
    ::SetFocus(wnd);
    list->m_bFocused = 1;
}

void SetColours(CEditWindow* editor, COLORREF background, COLORREF text)
{
    if (!editor) return;
    // The old colour is compared before the new one is handed over. The brush is dropped only for
    // a different background, so setting the same colours again costs nothing.
    if (editor->m_crBackground != background) editor->m_hBkBrush.reset();
    editor->SetEditColors(background, text);
}

CString Text(CEditWindow* editor)
{
    if (!IsLive(editor)) return CString();
    HWND wnd = editor->GetSafeHwnd();
    const int length = ::GetWindowTextLengthW(wnd);
    if (length <= 0) return CString();
    // One character more than the length, for the terminating null that GetWindowTextW writes. The
    // string is then built from the count really copied, which may be smaller than the length
    // announced.
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    const int read = ::GetWindowTextW(wnd, &buffer[0], length + 1);
    return CString(buffer.c_str(), std::max(read, 0));
}

void Hide(CEditWindow* editor)
{
    if (!IsLive(editor)) return;
    // Cleared before the window is hidden, so whatever the hiding sets off already finds the
    // editor marked as not shown.
    editor->m_bShown = 0;
    // From another thread (the program's worker, which may hold its locks)
    // the box is hidden without waiting for the window's thread.
    HWND wnd = editor->GetSafeHwnd();
    if (::GetWindowThreadProcessId(wnd, nullptr) != ::GetCurrentThreadId())
        ::ShowWindowAsync(wnd, SW_HIDE);
    else
        ::ShowWindow(wnd, SW_HIDE);
}

void Destroy(CEditWindow*& slot)
{
    // Whether the window lives decides who frees the object: the window's destruction, or the
    // delete below. Both in turn would free it twice.
    CEditWindow* editor = slot;
    if (!editor) return;
    if (IsLive(editor)) {
        // The editor deletes itself with its window and clears the slot.
        ::DestroyWindow(editor->GetSafeHwnd());
    } else {
        delete editor;
    }
    // Needed after the plain delete, which leaves the slot pointing at freed memory.
    slot = nullptr;
}

// IsWindowVisible also looks at the parents, so an editor inside a hidden parent window counts as
// not shown.
bool IsShown(CEditWindow* editor)
{
    return IsLive(editor) && ::IsWindowVisible(editor->GetSafeHwnd());
}

RowWindow Rows(int rows, int rowHeight, int viewHeight, const MScroll* bar)
{
    RowWindow w;
    const int content = rows * rowHeight;
    const int max = bar ? bar->GetScrollMaxRange() : 0;
    const int pos = bar ? bar->GetScrollCurrentPos() : 0;
    // The product is formed in 64 bits because pixels times position can exceed an int. Example:
    // 20 rows of 36 make 720 pixels; in a view of 300 at position 50 of 100 the offset is 420 * 50
    // / 100 = 210.
    if (max > 0)
        w.offset = static_cast<int>(static_cast<long long>(content - viewHeight) * pos / max);
    // first and last stay -1 here, which stands for no rows, but the image still gets the view's
    // height for the background.
    if (rows <= 0 || rowHeight <= 0) {
        w.imageHeight = std::max(viewHeight, 0);
        return w;
    }
    // With offset 210 and rows of 36, first is 5, last is 510 / 36 = 14, the image is 10 * 36 =
    // 360 high and rowOffset is 210 - 180 = 30.
    w.first = std::max(w.offset / rowHeight, 0);
    w.last = std::max(std::min((viewHeight + w.offset) / rowHeight, rows - 1), 0);
    // Happens for a view of height 0 scrolled to the end: the offset is then the whole content and
    // first would be one past the last row.
    if (w.first > w.last) w.first = w.last;
    w.imageHeight = std::max(viewHeight, (w.last - w.first + 1) * rowHeight);
    w.rowOffset = std::max(w.offset - w.first * rowHeight, 0);
    return w;
}

bool BeginRows(MControl* list, HDC& dc, int width, const RowWindow& rows, int& first, int& last,
               int& rowOffset)
{
    // rowOffset alone cannot tell two positions apart, since it repeats with every row: offsets 30
    // and 66 both give 30 with rows of 36. Hence first is compared as well.
    if (list->m_bUpdate && list->m_hMemDC && rowOffset == rows.rowOffset && first == rows.first)
        return false;
    first = rows.first;
    last = rows.last;
    rowOffset = rows.rowOffset;
    list->UpdateMemDC(dc, width, rows.imageHeight);
    if (!list->m_hMemDC) return false;
    // The background goes into the image at rowOffset, the same place ShowRows copies from, so it
    // lines up with what surrounds the list. The parts of the image above and below that band stay
    // white.
    const CRect& place = list->m_rcControl;
    RECT all = {0, 0, width, rows.imageHeight};
    ::FillRect(list->m_hMemDC, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::BitBlt(list->m_hMemDC, 0, rowOffset, width, place.Height(), dc, place.left, place.top,
             SRCCOPY);
    return true;
}

void ShowRows(MControl* list, HDC dc, int width, int rowOffset)
{
    if (!list->m_hMemDC) return;
    const CRect& place = list->m_rcControl;
    ::BitBlt(dc, place.left, place.top, width, place.Height(), list->m_hMemDC, 0, rowOffset,
             SRCCOPY);
}

int LoadStrip(const wchar_t* skinFileName, int frames, std::unique_ptr<Gdiplus::Image>& image,
              int& frameWidth, int& frameHeight)
{
    if (!skinFileName || !*skinFileName) return 0;
    gdi::Owned<Gdiplus::Image> loaded(MRender::LoadStillPicture(GetSkinsPath() + skinFileName));
    if (!loaded) return 0;
    if (loaded->GetLastStatus() != Gdiplus::Ok || loaded->GetWidth() == 0) return 0;
    if (frames < 1) frames = 1;
    // The division drops a remainder: a picture 100 wide with 3 frames gives frames of 33. More
    // frames than pixels give a width of 0.
    frameWidth = static_cast<int>(loaded->GetWidth() / static_cast<UINT>(frames));
    frameHeight = static_cast<int>(loaded->GetHeight());
    // The outputs are written only after all checks have passed, so a failed load leaves the
    // former strip and its sizes usable. The move frees the former picture.
    image = std::move(loaded);
    return 1;
}

void Repaint(MControl* list)
{
    if (list->m_bVisible && list->m_pParent)
        list->m_pParent->OnControlUpdate(list->m_rcControl, 1, list);
}

int Wheel(MControl* list, MScroll* bar, UINT down, int content, int view)
{
    if (!bar || content <= view) return 0;
    // The result 1 says that there is something to scroll, not that it moved: at the end of the
    // range it is still 1, without a repaint.
    if (bar->ScrollRow(down == 1 ? 10 : -10)) Repaint(list);
    return 1;
}

}  // namespace listedit
}  // namespace WEXA
