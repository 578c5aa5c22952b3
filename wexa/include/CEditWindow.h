#pragma once
// CEditWindow: the native edit window ("FSEditWindow", a superclass of the
// system edit) that list controls lay over a row for in-place editing.
//
// The owner creates it with new on its first edit, fills in the colours,
// flags and limit, calls ShowEditWindow and stores the address of its own
// pointer member in m_ppOwnerSlot. Later edits reuse the window (the owner
// moves, fills and shows it); the owner ends an edit by reading the text and
// hiding the window. Every change typed is copied into the control's title at
// once and reported to the control's owner as event 26 (wparam and lparam 0).
// Return ends the edit as a click elsewhere does (the control loses the focus:
// the list commits and hides the box), Esc ends it with the text it began
// with; then either key goes on to the window the list lies on (in a dialog:
// its OK or Cancel). Ctrl+A selects the whole text.
//
// When the window is destroyed (with its parent, or explicitly) the object
// repaints the control, clears the owner's member through the slot and
// deletes itself. An owner that is deleted while the window exists must
// destroy the window first (DestroyWindow), so that no message of the window
// reaches the deleted control. UI thread only.
#include <windows.h>

#include <string>

#include "CRect.h"
#include "GdiOwners.h"
#include "MControlFont.h"
#include "MWindow.h"
#include "WexaExport.h"

namespace WEXA {

class WEXA_API CEditWindow : public MWindow
{
public:
    CEditWindow();
    // Releases the background brush and the font.
    ~CEditWindow() override;

    const wchar_t* GetWindowClassName() const override;  // "FSEditWindow"
    const wchar_t* GetSuperClassName() const override;   // "Edit"
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override;
    void OnDestroyMessage(HWND hwnd) override;

    // Stores the background (0xFFFFFFFF: the system's colours) and text colours; 1.
    int SetEditColors(COLORREF background, COLORREF text);
    // The background of the selected text (0xFFFFFFFF, the start: the
    // system's highlight); the selected text keeps the box's text colour.
    void SetSelectionColour(COLORREF background) { m_crSelection = background; }
    // Creates the window over the control (rect in client coordinates of the
    // control's window; empty: one text line inside the control), fills it with
    // the control's title, selects all and gives it the keyboard. Nothing for
    // a control without a window.
    void ShowEditWindow(MControlFont* control, CRect rect);
    // The text the edit began with, which Esc puts back before it ends the
    // edit (the owner that fills the box itself tells it here).
    void SetStartText(const CString& text) { m_strStart = text; }

    MControlFont* m_pControl;  // not owned
    gdi::Brush m_hBkBrush;
    int m_bShown;
    int m_bBlink;
    int m_bPassword;
    int m_bReadOnly;
    int m_bNumberOnly;
    int m_nLimit;
    wchar_t m_chPassword;
    COLORREF m_crBackground;
    COLORREF m_crText;
    gdi::Font m_hFont;
    CEditWindow** m_ppOwnerSlot;

private:
    // Return and Esc: the control loses the focus (commits and hides the box),
    // then the key goes on to the control's window.
    void FinishEdit(UINT key, LPARAM keyData);
    // Draws the box's text in a face that holds all its characters: the box's
    // own font when it does, else the same font in the first fallback face
    // that does (GDI links no fonts here: a Chinese name in the library's
    // Latin face would show as boxes).
    void FitFaceToText();
    // Paints the box with its selection in the selection colour; false (and
    // nothing painted) without one or without a selection.
    bool PaintOwnSelection();

    COLORREF m_crSelection = 0xFFFFFFFF;
    gdi::Font m_hTextFont;
    std::wstring m_strTextFace;

    CString m_strStart;
};

}  // namespace WEXA
