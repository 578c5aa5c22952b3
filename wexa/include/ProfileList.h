#pragma once
// ProfileList: a vertically scrolling list of named rows (PROFILEITEM_INFO),
// each with the owner's data value and a small row button on its right.
//
// Rows are 50 pixels high; the hovered row gets frame 1 and the selected row
// frame 2 of the row background (SetItemBkg, four frames); the row button is
// the control's own two-frame image (frame 1 while the pointer is on it).
// The pointer never changes the selection: the owner marks the row it makes
// current (SetCurData, SetSelectItem). A click is a press and a release on the
// same part of one row: on its name, it opens the rename box over the name
// (the native CEditWindow) and reports the row; on its button, it reports the
// button. The rename ends when the list loses the focus or a press hits no row
// or another row.
//
// Events to the owner: ProfileList::Event, each with (wparam, lparam) as told
// there. Scroll-bar notifications (child 1 or 2, kScrolled) are passed on after
// a repaint.
//
// Threads: the program's worker reloads the rows (ClearList, AddItem,
// SetScrollPos, SetCurData) while the UI thread paints. The row lock guards
// the row list and the rows' fields; notifications, repaints, scroll-bar
// updates and the rename window are called without it. The row lock is an
// item lock of the engine's lock order (PaintManager.h): a leaf.
#include <windows.h>

#include <vector>

#include "CEditWindow.h"
#include "CLock.h"
#include "KeyboardRecords.h"
#include "MPanel.h"
#include "WexaExport.h"
#include "WexaGdiplus.h"

namespace WEXA {

class WEXA_API ProfileList : public MPanel
{
public:
    // The codes of the events the list sends its owner (OnBaseMessage).
    enum Event : UINT {
        kRowClicked = 2,          // a click on a row, beside its button   (0, row)
        kScrolled = 8,            // from a scroll bar (its id 1 or 2, as it sent it)
        kRowButtonClicked = 9,    // a click on a row's button             (0, row)
        kRenameTextChanged = 26,  // the rename box's text changed         (0, 0), from the box
        kRenamed = 29,            // a rename ended with a different text  (0, renamed row)
    };

    ProfileList(MObject* owner, UINT id, CRect rect, int visible, int enabled);
    ~ProfileList() override;

    void DrawControl(HDC& dc, CRect clip) override;
    int SetControlFocus(int focus) override;
    LONG OnMessage(UINT id, UINT code, UINT_PTR wparam, LONG_PTR lparam) override;
    void SetControlRect(CRect rect) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlScroll(int step, UINT down, CPoint point) override;

    // Skin folder + name as the four-frame row background, when the file exists.
    void SetItemBkg(const wchar_t* skinFileName);
    // Appends a row, scrolls to the end; the new index.
    int AddItem(const wchar_t* name, int data, const wchar_t* iconFile);
    void ClearList();
    // Removes the row (nothing outside the list); clears hover and selection.
    void DeleteItem(int index);
    int GetItemCount();
    int GetItemData(int index);                       // 0 outside the list
    CString GetItemText(int index);                   // empty outside the list
    int SetItemText(int index, const wchar_t* text);  // 0 outside the list
    int GetCurData();                                 // 0 without a valid selection
    void GetCurValue(int& data, CString& text);
    // Selects the first row with the data (the selection stays when none has it).
    void SetCurData(int data);
    // Stores the index as the selection (no range test) when it changed.
    void SetSelectItem(int index);
    int GetSelectItem() const { return m_nSelect; }
    int GetHoverItem() const { return m_nHover; }
    // Scrolls to the top whatever the argument.
    void SetScrollPos(int position);
    // What the list says, centred and wrapped in its place, while it has no
    // row: why it is empty (empty text: nothing). Any thread.
    void SetEmptyText(const wchar_t* text);
    CString GetEmptyText();

    // The rename box over the selected row, or over the given row (the
    // selection stays).
    void ShowEdit();
    void ShowEdit(int row);
    void HideEdit(int force);
    void GetTextRect(CRect& rect);
    int GetEditItem() const { return m_nEditItem; }
    CEditWindow* GetEditWindow() const { return m_pEdit; }

    // Rows the last drawing showed, and the pixels of the first one above the top.
    int GetFirstDrawn() const { return m_nFirst; }
    int GetLastDrawn() const { return m_nLast; }
    int GetRowOffset() const { return m_nRowOffset; }
    int GetItemHeight() const { return m_nItemHeight; }

    std::vector<std::unique_ptr<PROFILEITEM_INFO>> m_items;
    CCriticalLock m_itemLock;
    int m_nHover;
    int m_nSelect;
    int m_nButtonHover;  // 0 while the pointer is on the hovered row's button, else -1
    std::unique_ptr<Gdiplus::Image> m_pItemBkg;
    int m_nBkgWidth;
    int m_nBkgHeight;
    int m_nItemHeight;
    int m_nFirst;
    int m_nLast;
    int m_nRowOffset;
    CRect m_rcButton;  // relative to a row's top-left corner
    CEditWindow* m_pEdit;
    int m_nEditItem;
    CString m_strEmpty;  // said while there is no row (under the row lock)
    // The row the left button went down on (-1: none, or not in this list),
    // and whether on its button.
    int m_nPressed;
    bool m_bPressedButton;

private:
    void OpenEdit(int row, bool selected);
    int DrawWidth() const { return m_rcControl.Width() - 5; }
    CRect RowWindowRect(const PROFILEITEM_INFO* item) const;
    // Whether the point lies on the hovered row's button.
    bool OnRowButton(CPoint point);
    void UpdateScroll(bool toEnd);
};

}  // namespace WEXA
