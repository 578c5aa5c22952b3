#pragma once
// The label the keyboard picture shows for a key's assigned function, and the
// function's name its tip shows.
#include "KeyboardCtrl.h"
#include "device/KeyFuncCatalogue.h"
#include "services/LanguageText.h"
#include "services/db/DeviceDataRecords.h"

// The function's name in the language the window shows now: a function the
// custom-key page offers (a mouse, media, application or shortcut function) by
// its tile's name, whatever language the text stored with the key is in; a
// key, a key combination, a special function, a macro and a function only a
// keyboard reports by the text stored with it.
inline CString KeyFunctionName(const KeyMacroData& row)
{
    if (row.macro_type != 5 && row.macro_type != 6 && row.macro_type != 7) return row.macro_desc;
    const CString tile = ::KeyFunctionName(row.macro_type, row.macro_value,
                                           [](int id) { return GetLanguageText(id); });
    return tile.IsEmpty() ? row.macro_desc : tile;
}

// A key of this keyboard pressed alone is shown by that key's own legend (the
// one the picture shows on every page: "~", "Caps", "Num 7" as "7"), so a key
// keeps the label printed on it; any other function is shown by its name.
inline CString KeyFunctionLabel(WEXA::KeyboardCtrl* picture, const KeyMacroData& row)
{
    if (picture && row.macro_type == 2 && row.macro_value2 == 0 && row.macro_value > 0) {
        const CString legend = picture->GetKeyLegend(row.macro_value);
        if (!legend.IsEmpty()) return legend;
    }
    return KeyFunctionName(row);
}

// Shows the row's function on its key of the picture (label, type and tip).
inline void ShowKeyFunctionOn(WEXA::KeyboardCtrl* picture, const KeyMacroData& row)
{
    picture->SetKeyItemInfo(row.key_code, KeyFunctionLabel(picture, row), row.macro_type,
                            KeyFunctionName(row));
}
