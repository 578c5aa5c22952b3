// The custom-keys page: function categories and their tiles, the macro play
// mode, the key-combination editor, the Fn layer switch and the layer reset,
// and the key test strip.
#include "pages/CustomKeysPage.h"
#include "pages/Refusal.h"

#include <algorithm>
#include <cwchar>

#include "CArea.h"
#include "CCheckButton.h"
#include "CKeyTestCtrl.h"
#include "KeyFuncValue.h"
#include "KeyLayerCtrl.h"
#include "KeyboardCtrl.h"
#include "MButton.h"
#include "MEdit.h"
#include "MPanel.h"
#include "MPicture.h"
#include "MText.h"
#include "TabCtrlEx.h"
#include "device/KeyFuncCatalogue.h"
#include "device/KeyFuncCodec.h"
#include "dialogs/CUIMessageBox.h"
#include "mainwnd/PageHost.h"
#include "pages/ids/CustomKeysIds.h"
#include "services/TextIds.h"
#include "services/db/DeviceDataDB.h"
#include "services/input/InputHookManager.h"
#include "services/input/RawInput.h"
#include "services/keys/KeyCodeTable.h"
#include "pages/PageControls.h"

using namespace WEXA;

namespace {

const Gdiplus::ARGB kDarkText = 0xFF0A0A0A;

// The key test's names of the mouse buttons 1-3 (left, right, middle): the
// only entries of the strip named in the language.
const int kKeyTestButtonTexts[] = {texts::kMouseLeftButton, texts::kMouseRightButton,
                                   texts::kMouseMiddleButton};

using pages::As;

// The function category tabs: text and category.
const struct
{
    int text;
    int category;
} kCategoryTabs[] = {{texts::kFunctionTabKeys, 2},     {texts::kFunctionTabMedia, 6},
                     {texts::kFunctionTabSpecial, 12}, {texts::kFunctionTabCombination, 13},
                     {texts::kFunctionTabMouse, 5},    {texts::kFunctionTabMacros, 3}};

// The modifier toggles: bit and the name the combination text uses.
struct ModifierToggle
{
    UINT id;
    const wchar_t* title;
    int bit;
    const wchar_t* name;
};
const ModifierToggle kModifiers[] = {
    {ids::keys::kLeftCtrlToggle, L"LCtrl", kModLeftCtrl, L"LCtrl"},
    {ids::keys::kLeftShiftToggle, L"LShift", kModLeftShift, L"LShift"},
    {ids::keys::kLeftAltToggle, L"LAlt", kModLeftAlt, L"LAlt"},
    {ids::keys::kLeftWinToggle, L"LWin", kModLeftGui, L"LWin"},
    {ids::keys::kRightCtrlToggle, L"RCtrl", kModRightCtrl, L"RCtrl"},
    {ids::keys::kRightShiftToggle, L"RShift", kModRightShift, L"RShift"},
    {ids::keys::kRightAltToggle, L"RAlt", kModRightAlt, L"Alt"},
    {ids::keys::kRightWinToggle, L"RWin", kModRightGui, L"RWin"},
};

// The name the combination field shows for a virtual key: the program's short
// name of its usage, else the system's name of the key.
CString ComboKeyName(int vk)
{
    CString name = KeyCodeTable::HidUsageToKeyName(KeyCodeTable::VirtualKeyToHidUsage(vk));
    if (!name.IsEmpty()) return name;
    UINT scan = MapVirtualKeyExW(UINT(vk), MAPVK_VK_TO_VSC, GetKeyboardLayout(0));
    if ((vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E) scan |= 0x100;
    wchar_t text[260] = {};
    GetKeyNameTextW(LONG(scan << 16), text, 260);
    return CString(text);
}

// Whether the tile of the category carrying `value` is the function the row
// holds: the same function type and value. A key code alone is no key's
// function in the other categories (a key E is no macro 8 and no "To3"), and
// a key with modifiers is a combination, not the key's own tile.
bool TileIsRowFunction(int category, int value, const KeyMacroData& row)
{
    if (row.macro_type != category || row.macro_value != value) return false;
    switch (category) {
        case 2: return row.macro_value2 == 0;
        case 3:
        case 5:
        case 6:
        case 12: return true;
        default: return false;
    }
}

// The counts the play count field holds: a macro is played 1 to 255 times.
const int kLeastPlayCount = 1, kMostPlayCount = 255;

}  // namespace

CustomKeysPage::CustomKeysPage(PageHost& host) : m_host(host) {}

CustomKeysPage::~CustomKeysPage() = default;

template <class T>
T* CustomKeysPage::Ctl(UINT id) const
{
    return static_cast<T*>(m_host.Control(id));
}

void CustomKeysPage::ShowMacroModeControls(bool show)
{
    for (UINT id = ids::keys::kPlayModeLabel; id <= ids::keys::kPlayModeStore; ++id)
        if (MControl* control = m_host.Control(id)) control->SetVisible(show ? 1 : 0);
}

void CustomKeysPage::ShowKeyComboControls(bool show)
{
    for (UINT id = ids::keys::kComboLeftColumnCard; id <= ids::keys::kComboSaveButton; ++id)
        if (MControl* control = m_host.Control(id)) control->SetVisible(show ? 1 : 0);
}

void CustomKeysPage::Build()
{
    MControl* panel = m_host.Control(ids::keys::kPagePanel);
    if (!panel) return;
    auto* page = static_cast<MPanel*>(panel);
    auto area = [&](const wchar_t* cls, UINT id, const wchar_t* title = L"") {
        return m_host.KeepControl(page->CreateArea(cls, id, CRect(), title, 1, 1));
    };
    auto make = [&](const wchar_t* cls, UINT id, const wchar_t* title = L"") {
        return m_host.MakeControl(panel, cls, id, title);
    };
    const Gdiplus::Color theme(m_host.ThemeTextColour());
    const Gdiplus::Color dark(kDarkText);

    if (auto* bkg = As<MPicture>(area(L"MPicture", ids::keys::kPageBackgroundPicture))) {
        bkg->SetImage(L"img_area.png", 1);
        bkg->SetShowMode(SHOW_MODE_FRAME, 36);
    }
    if (auto* line = As<CArea>(area(L"CArea", ids::keys::kDividerArea)))
        line->SetTransparent(0, 0, 0xE6E6E6);
    for (UINT id : {ids::keys::kControl84, ids::keys::kControl85})
        if (auto* round = As<CRoundArea>(area(L"CRoundArea", id)))
            round->SetColor(Gdiplus::Color(0xFA3D5161));
    if (auto* tabs = As<TabCtrlEx>(make(L"TabCtrlEx", ids::keys::kFunctionTypeTab))) {
        tabs->SetTextColor(dark);
        tabs->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
        for (const auto& tab : kCategoryTabs) tabs->AddItem(m_host.Text(tab.text), tab.category);
        tabs->SetSelectKeyType(0);
    }
    if (auto* grid = As<KeyFuncValue>(make(L"KeyFuncValue", ids::keys::kFunctionValueList))) {
        grid->SetImage(L"img_key_bkg.png", 4);
        grid->SetTextColor(dark);
        grid->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
    }
    if (auto* label = As<MText>(
            area(L"MText", ids::keys::kPlayModeLabel, m_host.Text(texts::kMacroPlayModeLabel)))) {
        label->SetTextColor(dark);
        label->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
    }
    for (UINT id = ids::keys::kPlayModeRadioFirst; id <= ids::keys::kPlayModeRadioLast; ++id) {
        if (auto* radio = As<CRadioButton>(make(
                L"CRadioButton", id,
                m_host.Text(texts::kMacroPlayMode1 + int(id - ids::keys::kPlayModeRadioFirst))))) {
            radio->SetTextColor(theme);
            radio->SetImage(L"btn_radiobox.png", 8);
            radio->SetGroupName(L"IDC_MACRO_RADIO_LOOP1");
            if (id >= ids::keys::kPlayModeRadio3) radio->SetCheck(1);
        }
    }
    if (auto* count = As<MEdit>(make(L"MEdit", ids::keys::kPlayModeStore, L""))) {
        count->SetImage(L"img_edit.png", 4);
        count->SetTextColor(theme);
        count->SetControlTitle(L"1");
        count->SetNumberOnly(1);
        count->SetLimitText(3);
        count->SetEditBKColor(0xFFFFFF);
        count->SetAlignment(1);
    }
    // The three columns are white cards with rounded corners, as every other
    // card of the window: an area with a frame is square, so they go without.
    for (UINT id : {ids::keys::kComboLeftColumnCard, ids::keys::kComboRightColumnCard,
                    ids::keys::kComboKeyColumnCard})
        if (auto* column = As<CArea>(area(L"CArea", id))) column->SetTransparent(0, 0, 0xFFFFFF);
    for (UINT id : {ids::keys::kComboFirstPlusIcon, ids::keys::kComboSecondPlusIcon})
        if (auto* plus = As<MPicture>(area(L"MPicture", id)))
            plus->SetImage(L"icon\\icon_add.png", 1);
    for (UINT id : {ids::keys::kComboLeftColumnLine, ids::keys::kComboRightColumnLine,
                    ids::keys::kComboKeyColumnLine})
        if (auto* line = As<CArea>(area(L"CArea", id))) line->SetTransparent(0, 0, 0xEFE8E4);
    for (UINT id : {ids::keys::kLeftModifierColumnTitle, ids::keys::kRightModifierColumnTitle,
                    ids::keys::kTitleKeyColumn}) {
        // The two modifier columns say which side's modifiers they hold.
        const int text = id == ids::keys::kTitleKeyColumn ? texts::kKeyColumnTitle
                         : id == ids::keys::kLeftModifierColumnTitle
                             ? texts::kCombinationLeftModifierColumnTitle
                             : texts::kCombinationRightModifierColumnTitle;
        if (auto* title = As<MText>(area(L"MText", id, m_host.Text(text)))) {
            title->SetTextColor(dark);
            title->SetAlignment(1);
            title->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
        }
    }
    for (const ModifierToggle& toggle : kModifiers) {
        if (auto* button = As<MButton3>(make(L"MButton3", toggle.id, toggle.title))) {
            button->SetTextColor(dark);
            button->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
            button->SetImage(L"img_button.png", 4);
        }
    }
    if (auto* key = As<MEdit>(make(L"MEdit", ids::keys::kComboField, L""))) {
        key->SetImage(L"img_edit.png", 4);
        key->SetTextColor(theme);
        key->SetLimitText(3);
        key->SetEditBKColor(0xF6F6F6);
        key->SetAlignment(1);
    }
    if (auto* save = As<MButton>(
            make(L"MButton", ids::keys::kComboSaveButton, m_host.Text(texts::kShortcutCtrlS)))) {
        save->SetImage(L"img_button.png", 4);
        save->SetTextColor(theme);
    }
    m_keyFuncCategory = 2;
    ShowMacroModeControls(false);
    ShowKeyComboControls(false);
}

void CustomKeysPage::Layout(CRect client)
{
    const int W = client.right, H = client.bottom;
    m_keyGridRect = CRect(495, H - 300, W - 20, H - 36);
    m_keyGridMacroRect = CRect(495, H - 300, 855, H - 36);
    // The card starts below the key test strip (H - 360 to H - 324), which
    // would otherwise lie across its top edge.
    const pages::Place places[] = {
        {ids::keys::kPageBackgroundPicture, 280, 325, W - 2, 2},
        {ids::keys::kFunctionTypeTab, 306, 306, 466, 48},
        {ids::keys::kDividerArea, 466, 305, 467, 30},
        {ids::keys::kPlayModeLabel, 900, 251, 1160, 215},
        // The count is typed beside the radio that plays the macro that many
        // times: its field stands on that radio's row.
        {ids::keys::kPlayModeRadioFirst, 900, 215, 1160, 179},
        {ids::keys::kPlayModeStore, 1165, 215, 1220, 179},
        {ids::keys::kPlayModeRadio2, 900, 179, 1160, 143},
        {ids::keys::kPlayModeRadio3, 900, 143, 1230, 107},
        {ids::keys::kPlayModeRadioLast, 900, 107, 1230, 71},
        {ids::keys::kComboFirstPlusIcon, 676, 180, 700, 156},
        {ids::keys::kComboSecondPlusIcon, 896, 180, 920, 156},
        {ids::keys::kComboLeftColumnCard, 506, 290, 646, 50},
        {ids::keys::kComboLeftColumnLine, 506, 241, 646, 240},
        {ids::keys::kLeftModifierColumnTitle, 526, 280, 626, 244},
        {ids::keys::kLeftCtrlToggle, 526, 230, 626, 194},
        {ids::keys::kLeftShiftToggle, 526, 187, 626, 151},
        {ids::keys::kLeftAltToggle, 526, 144, 626, 108},
        {ids::keys::kLeftWinToggle, 526, 101, 626, 65},
        {ids::keys::kComboRightColumnCard, 726, 290, 866, 50},
        {ids::keys::kComboRightColumnLine, 726, 241, 866, 240},
        {ids::keys::kRightModifierColumnTitle, 746, 280, 846, 244},
        {ids::keys::kRightCtrlToggle, 746, 230, 846, 194},
        {ids::keys::kRightShiftToggle, 746, 187, 846, 151},
        {ids::keys::kRightAltToggle, 746, 144, 846, 108},
        {ids::keys::kRightWinToggle, 746, 101, 846, 65},
        {ids::keys::kComboKeyColumnCard, 946, 290, 1086, 50},
        {ids::keys::kComboKeyColumnLine, 946, 241, 1086, 240},
        {ids::keys::kTitleKeyColumn, 966, 280, 1066, 250},
        {ids::keys::kComboField, 966, 194, 1066, 164},
        {ids::keys::kComboSaveButton, 1116, 194, 1236, 158},
    };
    pages::PlaceFromBottom(m_host, places, H);
    if (MControl* grid = m_host.Control(ids::keys::kFunctionValueList)) {
        auto* tabs = Ctl<TabCtrlEx>(ids::keys::kFunctionTypeTab);
        grid->SetRect(tabs && tabs->GetCurData() == 3 ? m_keyGridMacroRect : m_keyGridRect);
    }
}

LONG CustomKeysPage::OnCategoryTab()
{
    auto* tabs = Ctl<TabCtrlEx>(ids::keys::kFunctionTypeTab);
    auto* grid = Ctl<KeyFuncValue>(ids::keys::kFunctionValueList);
    if (!grid) return 1;
    const int category = tabs ? tabs->GetCurData() : 0;
    if (m_keyFuncCategory == 13) ShowKeyComboControls(false);
    if (m_keyFuncCategory == 3) ShowMacroModeControls(false);
    grid->SetAllHeight(200);
    grid->SetRect(m_keyGridRect);
    switch (category) {
        case 2:
            grid->SetVisible(1);
            grid->SetAllHeight(720);
            break;
        case 5:
        case 6: grid->SetVisible(1); break;
        case 12:
            grid->SetAllHeight(470);
            grid->SetVisible(1);
            break;
        case 3:
            grid->SetVisible(1);
            grid->SetRect(m_keyGridMacroRect);
            ShowMacroPlaySetting(0, 1);
            ShowMacroModeControls(true);
            break;
        case 13:
            grid->SetVisible(0);
            ShowSelectedKeyCombination();
            ShowKeyComboControls(true);
            break;
        default: break;
    }
    m_keyFuncCategory = category;
    grid->ClearList();
    if (category == 2 || category == 5 || category == 6 || category == 12) {
        for (const KeyFunctionItem& item : m_host.KeyFunctions())
            if (item.category == category) grid->AddItem(item.name, item.code, item.description);
    } else if (category == 3) {
        grid->SetAllHeight(200);
        std::vector<MacroData*> macros;
        const int count = m_host.Database().GetMacros(macros);
        for (const MacroData* macro : macros)
            grid->AddItem(KeyFuncCodec::Default().ShownMacroName(macro->name), macro->macro_id,
                          L"");
        FreeRecordList(macros);
        if (count > 0) grid->SetAllHeight(60 * ((count + 2) / 3));
    }
    // The selected key's function, when this category holds it.
    HighlightSelectedKeyFunction();
    return 1;
}

bool CustomKeysPage::ReadSelectedKeyRow(KeyMacroData& row)
{
    const int key = m_host.SelectedKey();
    if (key <= 0) return false;
    const int profile = m_host.CurrentProfile(), layer = m_host.FnLayer();
    bool unread = false;
    if (m_host.Database().GetKeyMacro(profile, layer, key, row, &unread)) return true;
    // No row yet (a key the keyboard had nothing for): start one.
    row = KeyMacroData();
    row.profile = profile;
    row.fn_layer = layer;
    row.key_code = key;
    // A row that could not be read (the file held by another program) is not
    // taken for a missing one: storing it would drop what the key has.
    if (unread) row.key_id = kUnreadKeyRow;
    return true;
}

bool CustomKeysPage::RefuseUnreadRow()
{
    // The owner hears at once why nothing changed (that says the file is
    // held: not said again on the next key); no further statement meets the
    // file while it is held. The grid shows what the key has, never the
    // refused choice: nothing while the file cannot be read (a file let go
    // of and free again is taken up by the report, and read then).
    if (m_host.Database().LastFailure() == StoreFailure::Locked) m_fileHeldTold = true;
    return pages::Refused(m_host, [this] { HighlightSelectedKeyFunction(); });
}

bool CustomKeysPage::StoreSelectedKeyRow(const KeyMacroData& row)
{
    DeviceDataDB& db = m_host.Database();
    KeyMacroData stored;
    bool saved;
    bool unread = row.key_id == kUnreadKeyRow;
    const bool found =
        !unread && db.GetKeyMacro(row.profile, row.fn_layer, row.key_code, stored, &unread);
    if (unread) return RefuseUnreadRow();
    if (found) {
        saved = db.UpdateKeyMacro(row);
    } else {
        saved = db.ReplaceKeyMacro(row) > 0;
        // Taken back, the key has a row with no function.
        stored = row;
        stored.macro_type = stored.macro_value = stored.macro_value2 = stored.macro_value3 = 0;
        stored.macro_desc.Empty();
    }
    // What cannot be kept is not sent either: the key shows and keeps what it
    // had, and the grid its function.
    if (!pages::Kept(m_host, saved, [this] { HighlightSelectedKeyFunction(); })) return false;
    m_host.ShowKeyFunction(row);
    // The write carries the key it is for and the row it replaced.
    KeyWriteData write;
    write.target = KeyTarget::Key(row.fn_layer, row.key_code);
    write.hasBefore = true;
    write.before = stored;
    m_host.QueueTask(Task{TASK_WRITE_KEY_FUNCTIONS, write});
    return true;
}

void CustomKeysPage::KeyboardChanged()
{
    if (ComboCaptureActive()) EndComboCapture();
    m_host.SetSelectedKey(-2);
    if (m_keyFuncCategory == 13) ShowSelectedKeyCombination();
    HighlightSelectedKeyFunction();
}

LONG CustomKeysPage::OnTilePicked()
{
    auto* grid = Ctl<KeyFuncValue>(ids::keys::kFunctionValueList);
    if (!grid) return 1;
    int value = 0;
    CString text;
    grid->GetCurValue(value, text);
    if (text.IsEmpty()) return 1;
    // No key selected (a release on a blank spot of the picture): nothing to
    // store or send; a write for "no key" would reset the whole layer.
    if (m_host.SelectedKey() <= 0) {
        HighlightSelectedKeyFunction();
        return AskForKey();
    }
    KeyMacroData row;
    if (!ReadSelectedKeyRow(row)) return AskForKey();
    // A file that cannot be read refuses the change before the macro's events
    // are counted (a count it refuses would read as a macro without events).
    if (row.key_id == kUnreadKeyRow) {
        RefuseUnreadRow();
        return 0;
    }
    if (m_keyFuncCategory == 3) {
        if (m_host.Database().CountMacroRecords(value) <= 0) {
            // Nothing changes, and the grid shows the key's function again.
            HighlightSelectedKeyFunction();
            m_host.ShowDimmedMessage(m_host.Text(texts::kMacroWithoutEvents),
                                     m_host.Text(texts::kMacroAssignmentTitle));
            return 0;
        }
        // The macro's own play setting is shown, and stored and sent with
        // it: the key plays the macro as the radios and the count say.
        MacroData macro;
        const bool known = m_host.Database().GetMacro(value, macro) && macro.play_type >= 0 &&
                           macro.play_type <= 3;
        if (known)
            ShowMacroPlaySetting(macro.play_type, macro.play_times);
        else
            ShowMacroPlaySetting(0, 1);
        return StorePlayMode();
    }
    row.macro_type = m_keyFuncCategory;
    row.macro_value = value;
    row.macro_value2 = 0;
    row.macro_value3 = 0;
    row.macro_desc = text;
    StoreSelectedKeyRow(row);
    return 1;
}

LONG CustomKeysPage::AskForKey()
{
    m_host.ShowDimmedMessage(m_host.Text(texts::kSelectKeyFirst),
                             m_host.Text(texts::kNoKeySelectedTitle));
    return 0;
}

LONG CustomKeysPage::OnKeySelected(UINT code)
{
    if (code != 2 || m_host.SelectedKey() == 255) return 1;
    ShowSelectedKeyCombination();
    HighlightSelectedKeyFunction();
    return 1;
}

bool CustomKeysPage::ReadShownKeyRow(KeyMacroData& row)
{
    const int key = m_host.SelectedKey();
    if (key <= 0 || key == 255) return false;
    DeviceDataDB& db = m_host.Database();
    bool unread = false;
    bool found = db.GetKeyMacro(m_host.CurrentProfile(), m_host.FnLayer(), key, row, &unread);
    // A file let go of while it was held is taken up again once it is free.
    if (unread && m_host.TakeUpHeldFile())
        found = db.GetKeyMacro(m_host.CurrentProfile(), m_host.FnLayer(), key, row, &unread);
    if (!unread) {
        // Read again: the file is free; a later hold is told again.
        m_fileHeldTold = false;
        return found;
    }
    // Held by another program: the page says so, once while it lasts (the
    // window's message of a held file; a file that cannot be read at all was
    // told when it was opened).
    if (!m_fileHeldTold && db.LastFailure() == StoreFailure::Locked) {
        m_fileHeldTold = true;
        ::PostMessageW(m_host.Window(), ids::keys::kFileUnreadableMessage, 1, 0);
    }
    return false;
}

void CustomKeysPage::ShowSelectedKey()
{
    if (m_host.SelectedKey() == 255) return;
    if (m_keyFuncCategory == 13) ShowSelectedKeyCombination();
    HighlightSelectedKeyFunction();
}

void CustomKeysPage::HighlightSelectedKeyFunction()
{
    auto* grid = Ctl<KeyFuncValue>(ids::keys::kFunctionValueList);
    if (!grid) return;
    KeyMacroData row;
    const bool haveRow = ReadShownKeyRow(row);
    int found = -1;
    for (int i = 0; haveRow && i < grid->GetItemCount(); ++i) {
        if (TileIsRowFunction(m_keyFuncCategory, grid->GetItemData(i), row)) {
            found = i;
            break;
        }
    }
    // No tile is the key's function: none is shown as if it were.
    grid->SetSelectItem(found);
    if (found >= 0) {
        // The key's function shows whole, not in a row the grid cuts.
        grid->EnsureVisible(found);
        // A macro is played as the key's record says.
        if (m_keyFuncCategory == 3) ShowMacroPlaySetting(row.macro_value2, row.macro_value3);
    }
    grid->UpdateControl(1, 0);
}

void CustomKeysPage::ShowMacroPlaySetting(int mode, int count)
{
    // Play mode 0 is radio 91 with its count; modes 1, 2 and 3 are radios
    // 92, 93 and 94; a mode without a radio checks none.
    const UINT radio = mode >= 0 && mode <= 3 ? ids::keys::kPlayModeRadioFirst + UINT(mode) : 0;
    for (UINT id = ids::keys::kPlayModeRadioFirst; id <= ids::keys::kPlayModeRadioLast; ++id)
        if (auto* button = Ctl<CRadioButton>(id)) button->SetCheck(id == radio ? 1 : 0);
    if (MEdit* field = Ctl<MEdit>(ids::keys::kPlayModeStore)) {
        const bool counted = radio == ids::keys::kPlayModeRadioFirst;
        // A count outside 1-255 (none, from a record of play mode 0) shows
        // as the count that is played.
        const int shown = std::min(kMostPlayCount, std::max(kLeastPlayCount, count));
        field->SetControlTitle(counted ? Decimal(shown) : CString(L"1"));
        field->SetEnabled(counted ? 1 : 0);
    }
}

void CustomKeysPage::ShowSelectedKeyCombination()
{
    // The combination editor shows the selected key's stored key and
    // modifiers (none unless it holds a key or a combination): saving keeps or
    // changes what the key has, never what another key had, and what the Key
    // field shows is the key saved and sent.
    KeyMacroData row;
    const bool combination = ReadShownKeyRow(row) && row.macro_type == 2;
    const int modifiers = combination ? row.macro_value2 : 0;
    for (const ModifierToggle& toggle : kModifiers)
        if (auto* button = Ctl<MButton3>(toggle.id))
            button->SetCheck((modifiers & toggle.bit) ? 1 : 0);
    const int vk = combination ? KeyCodeTable::HidUsageToVirtualKey(row.macro_value) : 0;
    m_capturedVirtualKey = vk;
    m_capturedKeyName = vk ? ComboKeyName(vk) : CString();
    if (auto* field = Ctl<MEdit>(ids::keys::kComboField)) {
        field->SetControlTitle(m_capturedKeyName);
        field->UpdateControl(1, 0);
    }
}

LONG CustomKeysPage::OnPlayModeRadio(UINT id)
{
    // The count starts at 1 and is typed only beside radio 91.
    if (MEdit* count = Ctl<MEdit>(ids::keys::kPlayModeStore)) {
        count->SetControlTitle(L"1");
        count->SetEnabled(id == ids::keys::kPlayModeRadioFirst ? 1 : 0);
    }
    StorePlayMode();
    return 1;
}

// The radios are the key record's play modes: radio 91 plays the macro the
// number of times in the field beside it (play mode 0 with that count, 1 to
// 255), radios 92, 93 and 94 are play modes 1 (while the key is held), 2
// (until the key is pressed again) and 3 (until any key is pressed).
LONG CustomKeysPage::StorePlayMode()
{
    // The play mode shows only on the key page's macros: an event of its
    // controls while another page or category shows (the count's editing
    // ending late, or raised) stores nothing and asks the owner for nothing.
    if (m_host.CurrentPage() != ids::main::kCustomKeysTabItem || m_keyFuncCategory != 3) return 0;
    KeyMacroData row;
    if (!ReadSelectedKeyRow(row)) return AskForKey();
    auto* grid = Ctl<KeyFuncValue>(ids::keys::kFunctionValueList);
    int value = 0;
    CString text;
    if (grid) grid->GetCurValue(value, text);
    if (text.IsEmpty()) return 0;
    // A later radio wins; none checked is play mode 0.
    int mode = 0;
    for (UINT id = ids::keys::kPlayModeRadio2; id <= ids::keys::kPlayModeRadioLast; ++id) {
        auto* button = Ctl<CRadioButton>(id);
        if (button && button->GetCheck()) mode = int(id - ids::keys::kPlayModeRadioFirst);
    }
    row.macro_type = 3;
    row.macro_value = value;
    row.macro_value2 = mode;
    row.macro_desc = text;
    // Play mode 0 carries the count (an empty field counts as 1); the other
    // modes keep the row's.
    if (mode == 0) {
        MEdit* field = Ctl<MEdit>(ids::keys::kPlayModeStore);
        const CString typed = field ? field->GetControlTitle() : CString();
        const int number = typed.IsEmpty() ? 1 : _wtoi(typed);
        const int times = std::min(kMostPlayCount, std::max(kLeastPlayCount, number));
        // The field shows the count that is kept and sent.
        if (field && (typed.IsEmpty() || times != number)) field->SetControlTitle(Decimal(times));
        row.macro_value3 = times;
    }
    // The macro keeps the play setting only when the key got it.
    if (!StoreSelectedKeyRow(row)) return 1;
    MacroData macro;
    if (m_host.Database().GetMacro(value, macro)) {
        macro.play_type = mode;
        macro.play_times = row.macro_value3;
        m_host.Database().UpdateMacro(macro);
    }
    return 1;
}

LONG CustomKeysPage::OnComboFieldEvent(UINT code)
{
    if (code == 30) {
        // An opening heard after the box lost the keyboard again (the focus
        // moved on meanwhile) starts nothing: no kill focus would end it.
        auto* field = Ctl<MEdit>(ids::keys::kComboField);
        HWND edit = field ? field->GetEditHwnd() : nullptr;
        if (!edit || ::GetFocus() != edit) return 1;
        m_capturedVirtualKey = 0;
        m_capturedKeyName.Empty();
        m_host.SetHookPurpose(PageHost::kHookKeyCombination);
        // Emptied where it shows too (the open box already holds the old
        // name), so that what it shows is what was captured.
        field->SetControlTitle(L"");
        edit = field->GetEditHwnd();
        if (edit && !m_keyComboImeTaken) {
            if (HIMC context = ImmGetContext(edit)) {
                ImmSetOpenStatus(context, FALSE);
                ImmReleaseContext(edit, context);
            }
            // Kept to be given back when the capture ends.
            m_keyComboImeContext = ImmAssociateContext(edit, nullptr);
            m_keyComboImeWindow = edit;
            m_keyComboImeTaken = true;
        }
        StopKeyTestInput();
        ClearKeyTest();
        if (m_hookManager) InputHookManager::Destroy(m_hookManager.release());
        m_hookManager.reset(new InputHookManager);
        m_hookManager->AddTarget(m_host.Window(), InputHookManager::KindKeyboard,
                                 ids::keys::kHookKeyMessage);
        m_hookManager->InstallHooks();
    } else if (code == 29) {
        EndComboCapture();
    }
    return 1;
}

bool CustomKeysPage::ComboCaptureActive() const
{
    return m_host.HookPurpose() == PageHost::kHookKeyCombination && m_hookManager != nullptr;
}

void CustomKeysPage::EndComboCapture()
{
    if (m_host.HookPurpose() == PageHost::kHookKeyCombination) m_host.SetHookPurpose(0);
    if (m_hookManager) {
        m_hookManager->RemoveHooks();
        InputHookManager::Destroy(m_hookManager.release());
    }
    if (m_keyComboImeTaken) {
        if (IsWindow(m_keyComboImeWindow))
            ImmAssociateContext(m_keyComboImeWindow, m_keyComboImeContext);
        m_keyComboImeTaken = false;
        m_keyComboImeWindow = nullptr;
        m_keyComboImeContext = nullptr;
    }
    m_keyTestInput = true;
    RegisterRawInput(m_host.Window());
    ClearKeyTest();
}

LONG CustomKeysPage::OnComboHookKey(UINT_PTR wparam, LONG_PTR lparam)
{
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    if (!event) return 0;
    if (wparam != WM_KEYDOWN && wparam != WM_SYSKEYDOWN && wparam != WM_KEYUP &&
        wparam != WM_SYSKEYUP)
        return 1;
    if (m_host.HookPurpose() != PageHost::kHookKeyCombination) return 1;
    // The capture belongs to the focused field: once the field or the window
    // lost the keyboard by any way, it ends here and the key goes on.
    auto* field = Ctl<MEdit>(ids::keys::kComboField);
    HWND edit = field ? field->GetEditHwnd() : nullptr;
    if (!edit || GetFocus() != edit || GetForegroundWindow() != m_host.Window()) {
        EndComboCapture();
        return 0;
    }
    int vk = int(event->vkCode);
    switch (vk) {
        case VK_SHIFT: vk = VK_LSHIFT; break;
        case VK_CONTROL: vk = VK_LCONTROL; break;
        case VK_MENU: vk = VK_LMENU; break;
        default: break;
    }
    if (vk == 0) return 1;
    const CString name = ComboKeyName(vk);
    m_capturedVirtualKey = vk;
    m_capturedKeyName = name;
    field->SetControlTitle(name);
    field->UpdateControl(1, 0);
    return 1;
}

LONG CustomKeysPage::OnComboSave()
{
    if (m_host.SelectedKey() < 1) return AskForKey();
    KeyMacroData row;
    ReadSelectedKeyRow(row);
    auto* field = Ctl<MEdit>(ids::keys::kComboField);
    CString keyName = field ? field->GetControlTitle() : CString();
    // Saving ends the capture, whatever order the focus messages come in.
    if (ComboCaptureActive()) EndComboCapture();
    const int usage =
        m_capturedVirtualKey ? int(KeyCodeTable::VirtualKeyToHidUsage(m_capturedVirtualKey)) : 0;
    int bits = 0;
    CString modifiers;
    for (const ModifierToggle& toggle : kModifiers) {
        auto* button = Ctl<MButton3>(toggle.id);
        if (!button || !button->GetCheck()) continue;
        bits |= toggle.bit;
        if (!modifiers.IsEmpty()) modifiers += L"+ ";
        modifiers += toggle.name;
    }
    // An empty combination would store (2, 0, 0), a record that switches the
    // key off: refused, and the owner told what is missing.
    if (usage == 0 && bits == 0) {
        m_host.ShowDimmedMessage(m_host.Text(texts::kCombinationEmpty),
                                 m_host.Text(texts::kCombinationTitle));
        return 0;
    }
    CString text;
    if (!modifiers.IsEmpty() && !keyName.IsEmpty())
        text.Format(L"%s + %s", static_cast<const wchar_t*>(modifiers),
                    static_cast<const wchar_t*>(keyName));
    else
        text = modifiers.IsEmpty() ? keyName : modifiers;
    row.macro_type = 2;
    row.macro_value = usage;
    row.macro_value2 = bits;
    row.macro_desc = text;
    StoreSelectedKeyRow(row);
    return 1;
}

LONG CustomKeysPage::OnLayerChanged()
{
    int layer = 0;
    if (auto* layers = Ctl<KeyLayerCtrl>(ids::keys::kKeyLayerTab)) layer = layers->GetCurKeyLayer();
    m_host.SetFnLayer(std::min(3, std::max(0, layer)));
    // The selected key's combination on the layer now shown.
    if (m_keyFuncCategory == 13) ShowSelectedKeyCombination();
    HighlightSelectedKeyFunction();
    // The reload shows the layer current when it runs; one waiting already
    // will show this one.
    m_host.QueueTaskUnlessQueued(TASK_LOAD_KEY_LAYER);
    return 1;
}

LONG CustomKeysPage::OnRestoreLayer()
{
    const int answer =
        m_host.AskDimmed(m_host.Text(texts::kRestoreLayerQuestion),
                         m_host.Text(texts::kRestoreLayerTitle), MessageBoxKind::Question);
    if (!IsConfirmed(answer)) return 0;
    m_host.SetSelectedKey(-1);
    m_host.RestoreDefaultKeys();
    // No key is selected: no tile shows a function.
    HighlightSelectedKeyFunction();
    return 1;
}

void CustomKeysPage::ClearKeyTest()
{
    if (auto* keyTest = Ctl<CKeyTestCtrl>(ids::keys::kKeyTestStrip)) keyTest->ClearList();
}

void CustomKeysPage::AddKeyTestKey(const wchar_t* name, int key)
{
    if (auto* keyTest = Ctl<CKeyTestCtrl>(ids::keys::kKeyTestStrip)) keyTest->AddKey(name, key);
}

void CustomKeysPage::RemoveKeyTestKey(int key)
{
    if (auto* keyTest = Ctl<CKeyTestCtrl>(ids::keys::kKeyTestStrip)) keyTest->RemoveKey(key);
}

void CustomKeysPage::BeginKeyTest()
{
    m_keyTestInput = true;
    RegisterRawInput(m_host.Window());
    m_keyTestPressed.clear();
    ClearKeyTest();
}

void CustomKeysPage::EndKeyTest()
{
    StopKeyTestInput();
    m_keyTestPressed.clear();
    ClearKeyTest();
}

void CustomKeysPage::StopKeyTestInput()
{
    // The registration is the process's and outlives the window it names.
    if (m_keyTestInput) UnregisterRawInput();
    m_keyTestInput = false;
}

void CustomKeysPage::OnKeyTestInput(HRAWINPUT input)
{
    if (!m_keyTestInput) return;
    RawInputEvent event;
    TranslateRawInput(input, event);
    HandleKeyTestEvent(event);
}

void CustomKeysPage::RelabelKeyTest()
{
    auto* keyTest = Ctl<CKeyTestCtrl>(ids::keys::kKeyTestStrip);
    for (int code = 1; code <= 3; ++code) {
        CString& logged = m_keyTestButtonNames[code - 1];
        const CString name = m_host.Text(kKeyTestButtonTexts[code - 1]);
        if (logged.IsEmpty() || logged == name) continue;
        if (keyTest) keyTest->RenameKey(code, logged, name);
        logged = name;
    }
}

void CustomKeysPage::HandleKeyTestEvent(const RawInputEvent& event)
{
    int key = 0;
    CString name;
    if (event.kind == RawInputEvent::KindKeyboard) {
        int vk = event.code;
        unsigned usage = KeyCodeTable::VirtualKeyToHidUsage(vk);
        name = KeyCodeTable::HidUsageToKeyName(usage);
        key = int(usage);
        if (name.IsEmpty()) {
            key = event.code;
            name = event.name;
        }
        if (name.IsEmpty()) return;
    } else if (event.kind == RawInputEvent::KindMouse) {
        if (event.name.IsEmpty()) return;
        key = event.code;
        if (event.code >= 1 && event.code <= 3) {
            name = m_host.Text(kKeyTestButtonTexts[event.code - 1]);
            m_keyTestButtonNames[event.code - 1] = name;
        } else {
            name = event.name;
        }
        // A click is shown as an event that fades at once: a button's release
        // can come in one record with another button's press, which reports
        // only one of them, and a click whose release went unseen would stay
        // in the strip for good.
        if (!event.keyUp) {
            AddKeyTestKey(name, key);
            RemoveKeyTestKey(key);
        }
        return;
    } else {
        return;
    }
    if (!event.keyUp) {
        if (m_keyTestPressed.insert(key).second) AddKeyTestKey(name, key);
    } else {
        m_keyTestPressed.erase(key);
        RemoveKeyTestKey(key);
    }
}
