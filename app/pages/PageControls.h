#pragma once
// What the page objects share when they reach their controls through
// PageHost: a kept control by its class, controls shown or hidden together,
// and the number fields (a field's number read or shown, the colour-channel
// rule shared by the R, G and B fields, a page's three channel fields as one
// colour).
#include <windows.h>

#include <cwchar>
#include <cstddef>
#include <initializer_list>

#include "MControl.h"
#include "MEdit.h"
#include "mainwnd/PageHost.h"
#include "services/db/DeviceDataDB.h"

namespace pages {

// A kept control as the class it was made as (null stays null).
template <class T>
T* As(WEXA::MControl* control)
{
    return static_cast<T*>(control);
}

// An item of a tab strip or combo box: its language text and its data.
struct TextItem
{
    int textId;
    int data;
};

// A control's place: left and right as given, top and bottom as the page's
// height minus the value.
struct Place
{
    UINT id;
    int left, top, right, bottom;
};

// Places the controls of the table the host keeps (missing ones are skipped)
// in a page of height H.
template <size_t N>
void PlaceFromBottom(const PageHost& host, const Place (&places)[N], int H)
{
    for (const Place& p : places)
        if (WEXA::MControl* control = host.Control(p.id))
            control->SetRect(CRect(p.left, H - p.top, p.right, H - p.bottom));
}

// The ids of a page's colour card: the colourful check and the stored-colour
// swatch on the row above it, the card, its colour wheel, the first of its
// three channel labels and of its three channel fields (runs in R, G, B
// order) and the first of its seven default-colour swatches.
struct ColourCardIds
{
    UINT colourful, swatch, card, wheel, firstLabel, firstField, firstDefault;
};

// Places a colour card whose top row (the check and the swatch) starts at
// (x, y): the card below it holds the wheel, the three fields and the seven
// swatches, with the wheel's margin at both ends.
inline void PlaceColourCard(const PageHost& host, const ColourCardIds& ids, int x, int y)
{
    auto place = [&](UINT id, int left, int top, int right, int bottom) {
        if (WEXA::MControl* control = host.Control(id))
            control->SetRect(CRect(x + left, y + top, x + right, y + bottom));
    };
    place(ids.colourful, 0, 0, 120, 30);
    place(ids.swatch, 120, 0, 170, 30);
    place(ids.card, 0, 30, 480, 200);
    place(ids.wheel, 20, 50, 128, 158);
    for (UINT c = 0; c < 3; ++c) {
        const int left = 140 + 110 * int(c);
        place(ids.firstLabel + c, left, 60, left + 30, 90);
        place(ids.firstField + c, left + 30, 60, left + 90, 90);
    }
    for (UINT n = 0; n < 7; ++n)
        place(ids.firstDefault + n, 140 + 47 * int(n), 110, 176 + 47 * int(n), 146);
}

// The mode an "enable" switch leaves its zone in: on, the zone's active mode
// in the current profile; off, 0. The switch's state is stored under `key`
// ahead of `write`, the task that sends the mode; false (`mode` left as it
// is; the caller tells it: pages::Kept) when the file refused it: nothing may
// be sent then.
inline bool SwitchedMode(PageHost& host, bool on, TaskCode write, const wchar_t* key, int zone,
                         int& mode)
{
    const int active = on ? host.Database().GetActiveLightMode(host.CurrentProfile(), zone) : 0;
    if (!host.StoreConfig(write, key, on ? L"1" : L"0")) return false;
    mode = active;
    return true;
}

}  // namespace pages

// A number as decimal text.
inline CString Decimal(int value)
{
    wchar_t text[16];
    swprintf(text, 16, L"%d", value);
    return text;
}

// The field's text read as a decimal number; 0 without a field.
inline int FieldNumber(WEXA::MEdit* field)
{
    return field ? int(wcstol(field->GetEditText(), nullptr, 10)) : 0;
}

// The field holds and shows the number (drawn anew, and in its open edit box
// too): a field that only held it went on showing its old number.
inline void ShowNumber(WEXA::MEdit* field, int value)
{
    if (field) field->SetControlTitle(Decimal(value));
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

namespace pages {

// The control the window keeps under the id, as its class (null when none).
template <class T>
T* Kept(const PageHost& host, UINT id)
{
    return static_cast<T*>(host.Control(id));
}

inline void ShowIds(const PageHost& host, std::initializer_list<UINT> ids, bool show)
{
    for (UINT id : ids)
        if (WEXA::MControl* control = host.Control(id)) control->SetVisible(show ? 1 : 0);
}

inline void ShowRange(const PageHost& host, UINT first, UINT last, bool show)
{
    for (UINT id = first; id <= last; ++id)
        if (WEXA::MControl* control = host.Control(id)) control->SetVisible(show ? 1 : 0);
}

// A page's red, green and blue fields (control ids), shown or read as one colour.
struct ChannelIds
{
    UINT red, green, blue;
};

inline void ShowChannels(const PageHost& host, const ChannelIds& fields, COLORREF colour)
{
    ShowNumber(Kept<WEXA::MEdit>(host, fields.red), GetRValue(colour));
    ShowNumber(Kept<WEXA::MEdit>(host, fields.green), GetGValue(colour));
    ShowNumber(Kept<WEXA::MEdit>(host, fields.blue), GetBValue(colour));
}

// The colour the fields hold (each channel's low byte).
inline COLORREF ChannelsColour(const PageHost& host, const ChannelIds& fields)
{
    return RGB(FieldNumber(Kept<WEXA::MEdit>(host, fields.red)) & 0xFF,
               FieldNumber(Kept<WEXA::MEdit>(host, fields.green)) & 0xFF,
               FieldNumber(Kept<WEXA::MEdit>(host, fields.blue)) & 0xFF);
}

}  // namespace pages
