#pragma once
// Number fields of the pages: what a field holds as a number and writing one
// back, the colour-channel rule shared by the R, G and B fields, and a page's
// three channel fields shown or read as one colour.
#include <windows.h>

#include <cwchar>

#include "MEdit.h"

// The field's text read as a decimal number; 0 without a field.
inline int FieldNumber(WEXA::MEdit* field)
{
    return field ? int(wcstol(field->GetEditText(), nullptr, 10)) : 0;
}

// The field holds and shows the number (drawn anew, and in its open edit box
// too): a field that only held it went on showing its old number.
inline void ShowNumber(WEXA::MEdit* field, int value)
{
    if (!field) return;
    wchar_t text[16];
    swprintf(text, 16, L"%d", value);
    field->SetControlTitle(text);
}

// A colour channel holds 0..255 (a field with other limits, the LCD page's
// font size, passes its own): a typed value outside is shown clamped, in the
// open edit box too, with the caret after it so that typing goes on there.
// A value inside, an empty field among them (read as 0), stays as typed.
// Returns the value (`low` without a field).
inline int ClampChannelField(WEXA::MEdit* field, int low = 0, int high = 255)
{
    if (!field) return low;
    const int typed = FieldNumber(field);
    const int value = typed < low ? low : (typed > high ? high : typed);
    if (value == typed) return value;
    wchar_t text[16];
    const int length = swprintf(text, 16, L"%d", value);
    field->SetControlTitle(text);
    if (HWND edit = field->GetEditHwnd())
        ::SendMessageW(edit, EM_SETSEL, WPARAM(length), LPARAM(length));
    return value;
}

// A page's red, green and blue fields (control ids). The functions below take
// the window, or a page's view of it: anything whose `CtlAs<T>(id)` gives the
// control kept under the id.
struct ColourFields
{
    UINT red, green, blue;
};

template <class Window>
void ShowColour(const Window& dlg, const ColourFields& fields, COLORREF colour)
{
    ShowNumber(dlg.template CtlAs<WEXA::MEdit>(fields.red), GetRValue(colour));
    ShowNumber(dlg.template CtlAs<WEXA::MEdit>(fields.green), GetGValue(colour));
    ShowNumber(dlg.template CtlAs<WEXA::MEdit>(fields.blue), GetBValue(colour));
}

// The colour the fields hold (each channel's low byte).
template <class Window>
COLORREF FieldsColour(const Window& dlg, const ColourFields& fields)
{
    return RGB(FieldNumber(dlg.template CtlAs<WEXA::MEdit>(fields.red)) & 0xFF,
               FieldNumber(dlg.template CtlAs<WEXA::MEdit>(fields.green)) & 0xFF,
               FieldNumber(dlg.template CtlAs<WEXA::MEdit>(fields.blue)) & 0xFF);
}

// A channel field's change (event 26): the field is clamped, then the page
// applies the fields' colour and ends its rainbow (apply()). Always 1.
template <class Window, class Apply>
LONG ChannelEdited(const Window& dlg, UINT field, UINT code, Apply apply)
{
    if (code != 26) return 1;
    ClampChannelField(dlg.template CtlAs<WEXA::MEdit>(field));
    apply();
    return 1;
}
