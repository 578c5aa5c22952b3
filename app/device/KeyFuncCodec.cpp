// Encoding and decoding the keyboard's 3-byte key-function records (tables of
// mouse functions and shortcuts included).
#include "device/KeyFuncCodec.h"

#include <mutex>

#include "services/db/DeviceDataDB.h"
#include "services/keys/KeyCodeTable.h"
#include "services/TextIds.h"

namespace {

// Translates between a key's database row and the three bytes the keyboard stores for it, using
// constant tables that are searched linearly. Encode picks a record layout from macro_type and
// fills in the bytes; Decode switches on byte 0 and rebuilds the type, values and description.
// Macro records carry a table position instead of an id, so both directions load the macro list
// from the database for them. IsEncodableKeyFunction checks a row against the same tables without
// touching the database. The free functions at the end share one codec, whose text source sits
// behind a mutex and may be set after the codec exists.
struct ConsumerCode
{
    // The macro_value of a type 6 row; Decode puts it in macro_value3 as well.
    int code;
    // Needs both record bytes, low byte first: 0x0183 is written as 30 83 01.
    int usage;
    int textId;  // description when read
};

// One table for both directions (111 and 112 included: they have a usage, so
// they are written with it, and read back).
const ConsumerCode kConsumer[] = {
    {100, 0x00CD, texts::kMediaPlayPause},
    {101, 0x00B7, texts::kMediaStop},
    {102, 0x00B6, texts::kMediaPrevious},
    {103, 0x00B5, texts::kMediaNext},
    {104, 0x00E9, texts::kMediaVolumeUp},
    {105, 0x00EA, texts::kMediaVolumeDown},
    {106, 0x00E2, texts::kMediaMute},
    {110, 0x0183, texts::kMediaMediaPlayer},
    {111, 0x006F, texts::kDisplayBrightnessUp},
    {112, 0x0070, texts::kDisplayBrightnessDown},
    {113, 0x0194, texts::kReadFromKeyboardThisPC},
    {114, 0x0192, texts::kReadFromKeyboardCalculator},
    {115, 0x018A, texts::kReadFromKeyboardEmail},
    {116, 0x0223, texts::kBrowserHome},
    {117, 0x0227, texts::kBrowserRefresh},
    {118, 0x0226, texts::kBrowserStop},
    {119, 0x0224, texts::kBrowserBack},
    {120, 0x0225, texts::kBrowserForward},
    {121, 0x022A, texts::kBrowserFavourites},
    {122, 0x0221, texts::kBrowserSearch},
};

// Searched when encoding and validating, not when decoding: the record starts with 0x10 like any
// key, so code 150 comes back as type 2 with macro_value 0x07 and macro_value2 0x08.
struct Shortcut
{
    int code;
    uint8_t modifiers;
    uint8_t usage;
};

// Codes 161 and 162 are absent because Encode writes them with a different first byte before it
// looks here.
const Shortcut kShortcuts[] = {
    {150, 0x08, 0x07}, {151, 0x08, 0x08}, {152, 0x08, 0x0F}, {153, 0x01, 0x1A},
    {154, 0x04, 0x2B}, {155, 0x01, 0x06}, {156, 0x01, 0x19}, {157, 0x01, 0x1B},
    {158, 0x01, 0x16}, {159, 0x01, 0x12}, {160, 0x01, 0x11},
};

// Mouse functions as written (byte 1, byte 2) and their description texts.
struct MouseCode
{
    int code;
    uint8_t b1, b2;
    int textId;
};

// Each byte pair must stay unique, since Decode finds the code by comparing both bytes. Code 93
// has no entry: it only arises from reading a record, and encoding it gives 40 00 00.
const MouseCode kMouseWritten[] = {
    {90, 0x00, 0x01, texts::kMouseLeftButton},    {91, 0x00, 0x04, texts::kMouseRightButton},
    {92, 0x00, 0x02, texts::kMouseMiddleButton},  {94, 0x00, 0x08, texts::kMouseBackButton},
    {95, 0x00, 0x10, texts::kMouseForwardButton}, {96, 0x05, 0x01, texts::kMouseWheelUp},
    {97, 0x06, 0x01, texts::kMouseWheelDown},
};

int MouseText(int code)
{
    if (code == 93) return texts::kMouseDoubleClick;
    for (const MouseCode& m : kMouseWritten)
        if (m.code == code) return m.textId;
    return 0;
}

// These eight usages sit in the same order as the modifier bits, so subtracting 0xE0 gives the bit
// number.
bool IsModifierUsage(int usage)
{
    return usage >= 0xE0 && usage <= 0xE7;
}

// Gives -1 for 0 and for several bits: 0x04 gives 2, 0x05 gives -1.
int SingleBitIndex(int bits)
{
    for (int n = 0; n < 8; ++n)
        if (bits == (1 << n)) return n;
    return -1;
}

// The modifier text the custom-key page's combination editor makes: names in
// bit order, joined with "+ ".
CString ModifierText(int bits)
{
    // Indexed by bit number, so the order has to follow the kMod... values in the header.
    static const wchar_t* const kNames[8] = {L"LCtrl", L"LShift", L"LAlt", L"LWin",
                                             L"RCtrl", L"RShift", L"Alt",  L"RWin"};
    CString text;
    for (int n = 0; n < 8; ++n) {
        if (!(bits & (1 << n))) continue;
        // The separator goes in front of every name but the first: 0x05 gives "LCtrl+ LAlt".
        if (!text.IsEmpty()) text += L"+ ";
        text += kNames[n];
    }
    return text;
}

// Short name of a key: empty for a usage the key-code table has no name for.
CString KeyName(int usage)
{
    return KeyCodeTable::HidUsageToKeyName(static_cast<unsigned int>(usage));
}

// Guards g_defaultText, which one thread may replace while another asks for a text.
std::mutex g_defaultLock;
KeyFuncTextFn g_defaultText;

}  // namespace

// The database is kept by reference and has to outlive the codec.
KeyFuncCodec::KeyFuncCodec(DeviceDataDB& db, KeyFuncTextFn text) : m_db(db), m_text(std::move(text))
{}

// The codec is built on the first call, which dereferences DeviceDataDB::Instance(); the database
// must exist by then.
const KeyFuncCodec& KeyFuncCodec::Default()
{
    // The text source is read through a forwarding function, so that setting it
    // later reaches the one codec.
    static const KeyFuncCodec codec(*DeviceDataDB::Instance(), [](int id) {
        KeyFuncTextFn text;
        {
            // The lock covers only the copy. The text function runs after it is released, so it
            // may be slow or set a new source without deadlocking.
            std::lock_guard<std::mutex> guard(g_defaultLock);
            text = g_defaultText;
        }
        return text ? text(id) : CString();
    });
    return codec;
}

// Takes effect from the next text lookup; an empty function makes the default codec's texts empty
// again.
void KeyFuncCodec::SetDefaultTextSource(KeyFuncTextFn text)
{
    std::lock_guard<std::mutex> guard(g_defaultLock);
    g_defaultText = std::move(text);
}

int KeyFuncCodec::MacroPosition(int macroId) const
{
    std::vector<MacroData*> macros;
    m_db.GetMacros(macros);
    int position = -1;
    for (size_t i = 0; i < macros.size(); ++i) {
        if (macros[i]->macro_id == macroId) {
            position = static_cast<int>(i);
            break;
        }
    }
    // The search leaves its loop with break instead of returning, so the list is released whether
    // or not the id was found.
    FreeRecordList(macros);
    return position;
}

CString KeyFuncCodec::ShownMacroName(const CString& name) const
{
    static const wchar_t* const kPrefixes[] = {L"New Macro", L"\u65B0\u5EFA\u5DE8\u96C6",
                                               L"\u65B0\u5EFA\u5B8F"};
    for (const wchar_t* prefix : kPrefixes) {
        const int length = static_cast<int>(wcslen(prefix));
        // Matches only at the start and is case-sensitive. What follows the prefix is kept, so
        // "New Macro 3" becomes the translated text followed by " 3".
        if (name.GetLength() >= length && wcsncmp(name, prefix, size_t(length)) == 0) {
            CString shown;
            // Format is variadic and %s needs a plain character pointer, hence GetString; the
            // temporary string lives until the call ends.
            shown.Format(L"%s%s", Text(texts::kNewMacroName).GetString(),
                         name.GetString() + length);
            return shown;
        }
    }
    return name;
}

// The caller provides three writable bytes. Values are cut to their low byte without an error, so
// IsEncodableKeyFunction is the place to find out whether a row fits.
void KeyFuncCodec::Encode(const KeyMacroData& row, uint8_t* record) const
{
    if (row.macro_type == 0) return;
    // Clearing first gives every failed lookup a defined result: an unknown type ends as 00 00 00,
    // an unknown mouse code as 40 00 00.
    record[0] = record[1] = record[2] = 0;
    const int value = row.macro_value;
    switch (row.macro_type) {
        case 1:
            record[0] = 0x05;
            record[1] = 0x03;
            break;
        case 2:
            record[0] = 0x10;
            // For example, value 0xE1 with macro_value2 0x01 gives 0x01 | (1 << 1) = 0x03, so the
            // record is 10 03 00.
            if (IsModifierUsage(value)) {
                // A modifier key, alone or with further modifiers: all of them are
                // bits of byte 1, and there is no key usage.
                record[1] = uint8_t((row.macro_value2 | (1 << (value - 0xE0))) & 0xFF);
            } else {
                record[1] = uint8_t(row.macro_value2 & 0xFF);
                record[2] = uint8_t(value & 0xFF);
            }
            break;
        case 3: {
            const int position = MacroPosition(value);
            // The record stays 00 00 00 when the macro is gone; writing -1 would have named
            // position 255.
            if (position < 0) break;
            record[1] = uint8_t(position & 0xFF);
            // Byte 2 holds either a play mode or a repeat count, never both. A nonzero play mode
            // wins, and a count of 0 or 1 uses the 0x60 form: mode 0 with count 5 gives 61 xx 05,
            // with count 1 it gives 60 xx 00.
            if (row.macro_value2 == 0 && row.macro_value3 > 1) {
                record[0] = 0x61;
                record[2] = uint8_t(row.macro_value3 & 0xFF);
            } else {
                record[0] = 0x60;
                record[2] = uint8_t(row.macro_value2 & 0xFF);
            }
            break;
        }
        case 5:
            record[0] = 0x40;
            for (const MouseCode& m : kMouseWritten) {
                if (m.code == value) {
                    record[1] = m.b1;
                    record[2] = m.b2;
                }
            }
            break;
        case 6:
            record[0] = 0x30;
            for (const ConsumerCode& c : kConsumer) {
                if (c.code == value) {
                    record[1] = uint8_t(c.usage & 0xFF);
                    record[2] = uint8_t(c.usage >> 8);
                }
            }
            break;
        case 7:
            // Tested before the shortcut table because system control has its own first byte,
            // whereas a shortcut is written as an ordinary key record: 158 gives 10 01 16.
            if (value == 161 || value == 162) {
                record[0] = 0x02;
                record[1] = value == 161 ? 0x02 : 0x01;
                break;
            }
            record[0] = 0x10;
            for (const Shortcut& s : kShortcuts) {
                if (s.code == value) {
                    record[1] = s.modifiers;
                    record[2] = s.usage;
                }
            }
            break;
        // These types share one layout, so the record does not tell them apart. Decode has no case
        // for 0x05 and leaves type 0 for it.
        case 8:
        case 9:
        case 10:
        case 11:
            record[0] = 0x05;
            record[1] = 0x02;
            record[2] = uint8_t(value & 0xFF);
            break;
        case 12:
            record[0] = 0x50;
            record[1] = uint8_t(value & 0xFF);
            break;
        default: break;
    }
}

void KeyFuncCodec::Decode(const uint8_t* record, KeyMacroData& row) const
{
    // Callers pass a row already loaded from the database, so its old function must go first. An
    // unrecognised byte 0 then leaves type 0, which the table readers in KeyTables.cpp skip.
    row.macro_type = row.macro_value = row.macro_value2 = row.macro_value3 = 0;
    const int b0 = record[0], b1 = record[1], b2 = record[2];
    switch (b0) {
        case 0x10: {
            row.macro_type = 2;
            if (b1 == 0) {
                row.macro_value = b2;
            } else if (b2 != 0) {
                row.macro_value = b2;
                row.macro_value2 = b1;
            } else {
                // 10 04 00 has one bit, number 2, and becomes usage 0xE2. 10 03 00 has two, so
                // macro_value stays 0 and the bits go to macro_value2; Encode turns either form
                // back into the same bytes.
                const int bit = SingleBitIndex(b1);
                if (bit >= 0) {
                    row.macro_value = 0xE0 + bit;  // a modifier key alone
                } else {
                    row.macro_value2 = b1;  // modifiers pressed together, no key
                    row.macro_desc = ModifierText(b1);
                    // Leaves the switch here so that the key-name lookup below does not replace
                    // the modifier text.
                    break;
                }
            }
            row.macro_desc = KeyName(row.macro_value);
            break;
        }
        case 0x30: {
            row.macro_type = 6;
            row.macro_value2 = b2;
            // Bytes 83 01 give 0x83 + 256 * 1 = 0x0183, which is code 110.
            const int usage = b1 + 256 * b2;
            for (const ConsumerCode& c : kConsumer) {
                if (c.usage == usage) {
                    row.macro_value = row.macro_value3 = c.code;
                    row.macro_desc = Text(c.textId);
                    return;
                }
            }
            // For a usage outside the table the raw bytes are kept, low in macro_value and high in
            // macro_value2, and the description is not touched.
            row.macro_value = b1;
            break;
        }
        case 0x50: {
            row.macro_type = 12;
            row.macro_value = b1;
            const wchar_t* name = SpecialFunctionName(b1);
            // A nonzero byte 2 still yields type 12 with its number, but no description.
            if (b2 == 0 && name) row.macro_desc = name;
            break;
        }
        case 0x60:
        case 0x61: {
            row.macro_type = 3;
            std::vector<MacroData*> macros;
            m_db.GetMacros(macros);
            // The position comes from the keyboard and may lie past the end of the list. The
            // substitute b1 + 1 is at least 1, as IsEncodableKeyFunction requires of a macro id.
            if (size_t(b1) < macros.size()) {
                row.macro_value = macros[size_t(b1)]->macro_id;
                row.macro_desc = ShownMacroName(macros[size_t(b1)]->name);
            } else {
                row.macro_value = b1 + 1;
            }
            // Only after the id and name have been taken from the list.
            FreeRecordList(macros);
            if (b0 == 0x60)
                row.macro_value2 = b2;
            else
                row.macro_value3 = b2;
            break;
        }
        case 0x40: {
            row.macro_type = 5;
            int code = 0;
            // The layout the program writes ...
            for (const MouseCode& m : kMouseWritten)
                if (m.b1 == b1 && m.b2 == b2) code = m.code;
            // ... and the one keyboards report by byte 1.
            if (code == 0) {
                // No clash with the written layout, whose byte 1 is 00, 05 or 06. Byte 2 matters
                // only for 01: 40 01 01 is 93, 40 01 00 is 90.
                switch (b1) {
                    case 0x01: code = b2 == 1 ? 93 : 90; break;
                    case 0x02: code = 92; break;
                    case 0x04: code = 91; break;
                    case 0x10: code = 94; break;
                    case 0x08: code = 95; break;
                    default: break;
                }
            }
            row.macro_value = code;
            if (code) row.macro_desc = Text(MouseText(code));
            break;
        }
        case 0x20: {
            row.macro_type = 7;
            const int code = b2 == 0x82 ? 161 : b2 == 0x81 ? 162 : b2 == 0x83 ? 163 : 0;
            row.macro_value = code;
            // Relies on three consecutive text ids starting at kSystemSleep, in the order of codes
            // 161 to 163.
            if (code) row.macro_desc = Text(code - 161 + texts::kSystemSleep);
            break;
        }
        case 0x02:
            // System control as the program writes it.
            if (b2 == 0 && (b1 == 0x02 || b1 == 0x01)) {
                row.macro_type = 7;
                row.macro_value = b1 == 0x02 ? 161 : 162;
                row.macro_desc = Text(row.macro_value - 161 + texts::kSystemSleep);
            }
            break;
        default: break;
    }
}

bool IsEncodableKeyFunction(const KeyMacroData& row)
{
    const int value = row.macro_value, value2 = row.macro_value2, value3 = row.macro_value3;
    // Encode masks with 0xFF, so 0x105 would go out as 05; such values are rejected here.
    auto byte = [](int v) { return v >= 0 && v <= 0xFF; };
    // Values the codec does not read for a type may hold what an earlier
    // function of the key left there (a repeat count, a consumer code, a
    // record byte): bytes, never more.
    if (!byte(value2) || !byte(value3)) return false;
    switch (row.macro_type) {
        case 0:
        case 1:
        case 2:
        case 8:
        case 9:
        case 10:
        case 11: return byte(value);
        // The id itself may exceed a byte, because the record holds the macro's position instead.
        case 3:
            // Macro id and play mode 0-3 (the repeat count is a byte).
            return value >= 1 && value2 <= 3;
        case 5: {
            // 0 and 93 are what reads of mouse records leave.
            bool known = value == 0 || value == 93;
            for (const MouseCode& m : kMouseWritten) known = known || m.code == value;
            return known;
        }
        case 6: {
            bool known = value == 0;
            for (const ConsumerCode& c : kConsumer) known = known || c.code == value;
            return known;
        }
        case 7: {
            // 0 is accepted because Decode leaves it for a 0x20 record with an unknown byte 2.
            bool known = value == 0 || (value >= 161 && value <= 163);
            for (const Shortcut& s : kShortcuts) known = known || s.code == value;
            return known;
        }
        case 12: return SpecialFunctionName(value) != nullptr;
        default: return false;
    }
}

void EncodeKeyFunction(const KeyMacroData& row, uint8_t* record)
{
    KeyFuncCodec::Default().Encode(row, record);
}

void DecodeKeyFunction(const uint8_t* record, KeyMacroData& row)
{
    KeyFuncCodec::Default().Decode(record, row);
}
