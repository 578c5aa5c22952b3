#pragma once
// Number fields of the pages: what a field holds as a number and writing one
// back, the colour-channel rule shared by the R, G and B fields, and a page's
// three channel fields shown or read as one colour.
#include <windows.h>

#include <cwchar>

#include "MEdit.h"
#include "pages/PageControls.h"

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
