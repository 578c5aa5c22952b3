// The macros page: the macro list, the event list of the selected macro, the
// delay setting, the record editor and the event menus. The recording is in
// MacroRecorder.cpp.
#include "pages/MacrosPage.h"
#include "pages/Refusal.h"

#include <algorithm>

#include "CArea.h"
#include "CCheckButton.h"
#include "CRecordList.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MControlFont.h"
#include "MEdit.h"
#include "MPanel.h"
#include "MPicture.h"
#include "MText.h"
#include "MacroList.h"
#include "MenuWnd.h"
#include "device/MacroUpload.h"
#include "dialogs/CUIMessageBox.h"
#include "mainwnd/PageHost.h"
#include "pages/ids/MacroIds.h"
#include "services/TextIds.h"
#include "services/db/DeviceDataDB.h"
#include "pages/PageControls.h"

using namespace WEXA;

namespace {

const int kMaxMacros = 10;
// The record editor: hidden until a record is clicked.
const UINT kRecordEditor[] = {ids::macro::kRecordEditorBackgroundPicture,
                              ids::macro::kEventTypeLabel,
                              ids::macro::kEventTypeCombo,
                              ids::macro::kValueLabel,
                              ids::macro::kEventValueField,
                              ids::macro::kMouseButtonCombo,
                              ids::macro::kMoveUpButton,
                              ids::macro::kMoveDownButton};
// The "PNG" resource of the event menu's background.
const int kRecordMenuBackground = 120;

using pages::As;

// The rows of the page's texts: control id -> text id.
struct TextRow
{
    UINT control;
    int text;
};
// The event list's column titles, left to right.
constexpr TextRow kEventColumnTitles[] = {
    {ids::macro::kEventColumnNumberTitle, texts::kEventColumnNumber},
    {ids::macro::kEventColumnEventTitle, texts::kEventColumnEvent},
    {ids::macro::kEventColumnValueTitle, texts::kEventColumnValue},
    {ids::macro::kEventColumnDelayTitle, texts::kEventColumnDelay}};
constexpr TextRow kTitles[] = {{ids::macro::kPageTitleLabel, texts::kMacroPageTitle},
                               {ids::macro::kMacroListTitleLabel, texts::kMacroListTitle},
                               {ids::macro::kNewButton, texts::kNewMacroButton},
                               {ids::macro::kDeleteButton, texts::kMacroPageDeleteMacro},
                               {ids::macro::kEventListTitleLabel, texts::kEventListTitle},
                               kEventColumnTitles[0],
                               kEventColumnTitles[1],
                               kEventColumnTitles[2],
                               kEventColumnTitles[3],
                               {ids::macro::kInsertButton, texts::kInsertButton},
                               {ids::macro::kEventDeleteButton, texts::kDeleteEventButton},
                               {ids::macro::kEventClearButton, texts::kClearEventsButton},
                               {ids::macro::kRecordButton, texts::kRecordButton},
                               {ids::macro::kDelaySettingLabel, texts::kDelaySettingLabel},
                               {ids::macro::kDelayModeRadioFirst, texts::kDelayNone},
                               {ids::macro::kDelayModeRadio2, texts::kDelayAsRecorded},
                               {ids::macro::kDelayModeRadioLast, texts::kDelayFixed},
                               {ids::macro::kEventTypeLabel, texts::kEventTypeLabel},
                               {ids::macro::kValueLabel, texts::kEventValueLabel}};

// The name a stored macro name is shown with: a leading "Custom" / "自定义"
// becomes the "New Macro" text, a trailing "Copy" / "复制" the language's
// "Copy" (the part in front of the word keeps its own space).
CString ShownMacroName(const CString& stored, const CString& newMacro, const CString& copy)
{
    CString name = stored;
    if (name.Left(6) == L"Custom")
        name = newMacro + name.Mid(6);
    else if (name.Left(3) == L"自定义")
        name = newMacro + name.Mid(3);
    for (const wchar_t* word : {L"Copy", L"复制"}) {
        const int length = int(wcslen(word));
        if (name.GetLength() >= length && name.Right(length) == word) {
            CString shown;
            shown.Format(L"%s %s", (const wchar_t*)name.Left(name.Find(word)),
                         (const wchar_t*)copy);
            return shown;
        }
    }
    return name;
}

// The first "<base> <n>" (n from 1) that no row of the list shows.
CString UniqueMacroName(MacroList* list, const CString& base)
{
    CString candidate;
    for (int n = 1; n <= 1000; ++n) {
        candidate.Format(L"%s %d", (const wchar_t*)base, n);
        bool taken = false;
        for (int i = 0; list && i < list->GetItemCount() && !taken; ++i)
            taken = list->GetItemText(i) == candidate;
        if (!taken) break;
    }
    return candidate;
}

int ParseNumber(const CString& text)
{
    return _wtoi((const wchar_t*)text);
}

// The items of the record editor's mouse button combo: item data, the button's
// bit and the name recording gives it.
struct MouseButtonItem
{
    long data;
    int value;
    const wchar_t* name;
};
// The combo item data each mouse button is kept under.
enum MouseButtonData : long {
    kMouseLeftData = 90,
    kMouseRightData = 91,
    kMouseMiddleData = 92,
    kMouseBackData = 94,
    kMouseForwardData = 95,
};
const MouseButtonItem kMouseButtonItems[] = {
    {kMouseLeftData, 1, L"MouseL"},      {kMouseRightData, 2, L"MouseR"},
    {kMouseMiddleData, 4, L"MouseM"},    {kMouseBackData, 8, L"Backward"},
    {kMouseForwardData, 16, L"Forward"},
};

// The event that pairs with the one at `index` (types 2/3 keys, 4/5 mouse
// buttons): the next release of the same key or button after a press, the last
// press of it before a release; -1 when there is none.
int PairedRecord(CRecordList* records, int index)
{
    CString text;
    int type = 0, value = 0, pause = 0;
    records->GetRecordInfo(index, text, type, value, pause);
    const bool press = type == 2 || type == 4;
    const int pressType = type == 2 || type == 3 ? 2 : 4;
    const int releaseType = pressType + 1;
    if (type < 2 || type > 5) return -1;
    const int step = press ? 1 : -1;
    for (int i = index + step; i >= 0 && i < records->GetItemCount(); i += step) {
        CString t;
        int ty = 0, v = 0, p = 0;
        records->GetRecordInfo(i, t, ty, v, p);
        if (v != value) continue;
        if (ty == (press ? releaseType : pressType)) return i;
        if (ty == (press ? pressType : releaseType)) return -1;
    }
    return -1;
}

// Gives the event at `index` and its pair the key or button `value` named `name`.
void RenamePair(CRecordList* records, int index, int value, const CString& name)
{
    for (int at : {index, PairedRecord(records, index)}) {
        if (at < 0) continue;
        CString t;
        int type = 0, v = 0, p = 0;
        records->GetRecordInfo(at, t, type, v, p);
        const CString arrow = type == 2 || type == 4 ? L"\x2193  " : L"\x2191  ";
        records->SetRecordInfo(at, arrow + name, type, value, p);
    }
}

// The insert menu's entries.
enum InsertEntry {
    kInsertMouseClick = 101,
    kInsertPause = 103,
    kInsertKeyDown = 105,
    kInsertKeyUp = 106,
    kInsertKeyStroke = 107,
};
// An event menu's entries.
enum RecordEntry { kRecordEdit = 100, kRecordInsertAbove, kRecordInsertBelow, kRecordDelete };

// A new event's pause, and the pause a new pause event stands for.
const int kNewPause = 10;
// New key events name the A key until the user presses another one.
const int kNewKey = 0x41;

struct NewEvent
{
    int type;
    int value;
    CString text;
};

}  // namespace

void MacrosPage::Build()
{
    auto* panel = static_cast<MPanel*>(m_host.Control(ids::macro::kPagePanel));
    if (!panel) return;
    constexpr int kMacroCardRightMargin = 14;
    const Gdiplus::Color theme(m_host.ThemeTextColour());
    auto area = [&](const wchar_t* className, UINT id, const wchar_t* title = L"") {
        return m_host.KeepControl(panel->CreateArea(className, id, CRect(), title, 1, 1));
    };
    auto control = [&](const wchar_t* className, UINT id, const wchar_t* title = L"") {
        return m_host.MakeControl(panel, className, id, title);
    };
    // The panel art is 96 pixels square: a corner of more than a third of it
    // leaves too little edge and middle to stretch cleanly (over half of it,
    // nothing but the corners would be drawn).
    auto background = [&](UINT id, int corner) {
        if (auto* picture = static_cast<MPicture*>(area(L"MPicture", id))) {
            picture->SetImage(L"img_area.png", 1);
            const CSize art = picture->GetImageSize();
            const int most = std::min(art.cx, art.cy) / 3;
            picture->SetShowMode(SHOW_MODE_FRAME, most > 0 && corner > most ? most : corner);
        }
    };
    auto text = [&](UINT id, const CString& title, bool themed, int size,
                    const wchar_t* face = L"Roboto-Regular") {
        if (auto* label = static_cast<MText*>(area(L"MText", id, title))) {
            if (themed) label->SetTextColor(theme);
            label->SetFont(face, size, Gdiplus::FontStyleRegular);
        }
    };
    // The cards' titles are headed as the other pages' sections are: the
    // medium face, regular, 16 pixels; the page title as the performance
    // page's, 18 pixels.
    auto heading = [&](UINT id, const CString& title) {
        text(id, title, false, 16, L"Roboto-Medium");
    };
    auto button = [&](UINT id, int textId, const wchar_t* image = L"img_button.png") {
        if (auto* b = static_cast<MButton*>(control(L"MButton", id, m_host.Text(textId))))
            b->SetImage(image, 4);
    };

    background(ids::macro::kPageBackgroundPicture, 50);
    background(ids::macro::kMacroListAreaPicture, 50);
    if (auto* title = static_cast<MText*>(
            area(L"MText", ids::macro::kPageTitleLabel, m_host.Text(texts::kMacroPageTitle)))) {
        title->SetTextColor(theme);
        title->SetFont(L"Roboto-Medium", 18, Gdiplus::FontStyleRegular);
    }
    background(ids::macro::kMacroListBackgroundPicture, 50);
    heading(ids::macro::kMacroListTitleLabel, m_host.Text(texts::kMacroListTitle));
    background(ids::macro::kEventListAreaPicture, 50);
    if (auto* list = static_cast<MacroList*>(control(L"MacroList", ids::macro::kMacroList))) {
        list->SetTextColor(theme);
        list->SetImage(L"img_list_bkg.png", 4);
        list->SetEditImage(L"btn_more.png", 4);
        list->EnableShowEdit(1);
    }
    button(ids::macro::kNewButton, texts::kNewMacroButton);
    button(ids::macro::kDeleteButton, texts::kMacroPageDeleteMacro);
    background(ids::macro::kEventListBackgroundPicture, 50);
    heading(ids::macro::kEventListTitleLabel, m_host.Text(texts::kEventListTitle));
    background(ids::macro::kRecordAreaPicture, 36);
    background(ids::macro::kEditorAreaPicture, 36);
    for (const TextRow& column : kEventColumnTitles)
        text(column.control, m_host.Text(column.text), true, 16);
    if (auto* records =
            static_cast<CRecordList*>(control(L"CRecordList", ids::macro::kEventList))) {
        records->SetImage(L"icon\\icon_list.png", 8);
        records->SetItemImage(L"img_list_bkg.png", 4);
        records->SetMoreImage(L"btn_more.png", 4);
    }
    button(ids::macro::kInsertButton, texts::kInsertButton);
    button(ids::macro::kEventDeleteButton, texts::kDeleteEventButton);
    button(ids::macro::kEventClearButton, texts::kClearEventsButton);
    background(ids::macro::kRecordingAreaBackgroundPicture, 50);
    // The last column's card keeps a margin to the page's right edge.
    if (auto* picture =
            static_cast<MPicture*>(m_host.Control(ids::macro::kRecordingAreaBackgroundPicture))) {
        picture->SetShowModeMID(0, 0, kMacroCardRightMargin, 0);
        picture->SetShowMode(SHOW_MODE_FRAME, picture->m_nShowParam);
    }
    if (auto* record = static_cast<MButton*>(
            control(L"MButton", ids::macro::kRecordButton, m_host.Text(texts::kRecordButton)))) {
        record->SetImage(L"img_button.png", 4);
        record->SetIconImage(L"icon\\icon_rec.png", 1);
    }
    heading(ids::macro::kDelaySettingLabel, m_host.Text(texts::kDelaySettingLabel));
    for (UINT id = ids::macro::kDelayModeRadioFirst; id <= ids::macro::kDelayModeRadioLast; ++id) {
        auto* radio = static_cast<CRadioButton*>(
            control(L"CRadioButton", id,
                    m_host.Text(texts::kDelayNone + int(id - ids::macro::kDelayModeRadioFirst))));
        if (!radio) continue;
        radio->SetImage(L"btn_radiobox.png", 8);
        radio->SetGroupName(L"IDC_MACRO_STC_DELAYSET");
        if (id == ids::macro::kDelayModeRadio2) radio->SetControlCheck(1);
    }
    // The fixed pause and its unit share one framed box, lined in the edit
    // fields' colour: a white box alone does not show on the light card.
    if (auto* frame = static_cast<CArea*>(area(L"CArea", ids::macro::kDelayFieldFrame))) {
        frame->SetTransparent(1, 1, 0xFFFFFF);
        frame->SetFrame(1, Gdiplus::Color(0xFFD5DBE5), 0);
    }
    if (auto* field = static_cast<MEdit*>(control(L"MEdit", ids::macro::kDelayField, L"10"))) {
        field->SetTextColor(theme);
        field->SetNumberOnly(1);
        field->SetLimitText(5);
        field->SetEditBKColor(0xFFFFFF);
        field->SetAlignment(1);
        field->SetEnabled(0);
    }
    text(ids::macro::kDelayUnitLabel, L"ms", true, 12);
    // The unit sits clear of the box's right edge.
    if (auto* unit = static_cast<MText*>(m_host.Control(ids::macro::kDelayUnitLabel)))
        unit->SetAlignment(1);
    background(ids::macro::kRecordEditorBackgroundPicture, 36);
    text(ids::macro::kEventTypeLabel, m_host.Text(texts::kEventTypeLabel), true, 14);
    if (auto* type = static_cast<MComboBox*>(control(L"MComboBox", ids::macro::kEventTypeCombo))) {
        type->SetBackImage(L"img_combobox.png");
        type->SetTextColor(theme);
        type->SetAlignment(1);
    }
    text(ids::macro::kValueLabel, m_host.Text(texts::kEventValueLabel), true, 14);
    if (auto* buttons =
            static_cast<MComboBox*>(control(L"MComboBox", ids::macro::kMouseButtonCombo))) {
        buttons->SetBackImage(L"img_combobox.png");
        // The theme's text colour: white would vanish on the light combo art.
        buttons->SetTextColor(theme);
        buttons->SetAlignment(1);
        const struct
        {
            MouseButtonData data;
            int text;
        } items[] = {{kMouseLeftData, texts::kMouseLeftButton},
                     {kMouseMiddleData, texts::kMouseMiddleButton},
                     {kMouseRightData, texts::kMouseRightButton},
                     {kMouseBackData, texts::kMouseBackButton},
                     {kMouseForwardData, texts::kMouseForwardButton}};
        for (const auto& item : items) buttons->AddItem(m_host.Text(item.text), item.data);
        buttons->SetCurSel(0);
    }
    if (auto* value = static_cast<MEdit*>(control(L"MEdit", ids::macro::kEventValueField))) {
        value->SetImage(L"img_edit.png", 4);
        // Dark text on white, as the fixed pause field: the light field art
        // would hide white text on a dark edit background.
        value->SetTextColor(theme);
        value->SetNumberOnly(1);
        value->SetLimitText(5);
        value->SetEditBKColor(0xFFFFFF);
        value->SetAlignment(1);
    }
    button(ids::macro::kMoveUpButton, 0, L"img_recorditem_up.png");
    button(ids::macro::kMoveDownButton, 0, L"img_recorditem_down.png");
    if (auto* up = static_cast<MButton*>(m_host.Control(ids::macro::kMoveUpButton)))
        up->SetTitle(L"");
    if (auto* down = static_cast<MButton*>(m_host.Control(ids::macro::kMoveDownButton)))
        down->SetTitle(L"");
    ShowRecordEditor(FALSE);
}

void MacrosPage::Layout(CRect client)
{
    const int W = client.right, H = client.bottom;
    struct Place
    {
        UINT id;
        CRect rect;
        int size;  // font size, 0: none
    };
    const Place places[] = {
        {ids::macro::kPageBackgroundPicture, CRect(280, 80, W - 1, H - 1), 0},
        {ids::macro::kPageTitleLabel, CRect(320, 120, 520, 150), 0},
        {ids::macro::kMacroListBackgroundPicture, CRect(320, 160, 650, H - 20), 0},
        {ids::macro::kMacroListTitleLabel, CRect(350, 160, 500, 190), 0},
        {ids::macro::kMacroList, CRect(352, 212, 608, 680), 14},
        {ids::macro::kEventListBackgroundPicture, CRect(650, 160, 1080, H - 20), 0},
        {ids::macro::kEventListTitleLabel, CRect(660, 160, 800, 196), 16},
        {ids::macro::kEditorAreaPicture, CRect(680, 210, 1040, 240), 0},
        {ids::macro::kEventColumnNumberTitle, CRect(690, 210, 760, 240), 14},
        {ids::macro::kEventColumnEventTitle, CRect(750, 210, 810, 240), 14},
        {ids::macro::kEventColumnValueTitle, CRect(810, 210, 900, 240), 14},
        {ids::macro::kEventColumnDelayTitle, CRect(900, 210, 1000, 240), 14},
        {ids::macro::kEventList, CRect(682, 241, 1038, 680), 14},
        {ids::macro::kEventDeleteButton, CRect(960, 700, 1040, 728), 14},
        {ids::macro::kEventClearButton, CRect(870, 700, 950, 728), 14},
        {ids::macro::kRecordingAreaBackgroundPicture, CRect(1080, 160, 1398, H - 20), 0},
        {ids::macro::kRecordButton, CRect(1130, 210, 1290, 238), 14},
        {ids::macro::kDelaySettingLabel, CRect(1130, 260, 1230, 290), 16},
        {ids::macro::kDelayModeRadio2, CRect(1130, 290, 1290, 320), 14},
        {ids::macro::kDelayModeRadioLast, CRect(1130, 320, 1255, 350), 14},
        {ids::macro::kDelayFieldFrame, CRect(1255, 322, 1360, 348), 0},
        {ids::macro::kDelayField, CRect(1265, 322, 1335, 348), 14},
        {ids::macro::kDelayUnitLabel, CRect(1335, 322, 1360, 348), 14},
        // The frames of the two lists, the macro list's buttons and the insert
        // button beside the event list's.
        {ids::macro::kEventListAreaPicture, CRect(340, 200, 620, 690), 0},
        {ids::macro::kRecordAreaPicture, CRect(670, 200, 1050, 690), 0},
        {ids::macro::kNewButton, CRect(438, 700, 518, 728), 14},
        {ids::macro::kDeleteButton, CRect(528, 700, 608, 728), 14},
        {ids::macro::kInsertButton, CRect(780, 700, 860, 728), 14},
        // The third delay setting below the other two.
        {ids::macro::kDelayModeRadioFirst, CRect(1130, 350, 1290, 380), 14},
        // The record editor below the delay setting: type, value (a key, a
        // pause or the mouse button combo in its place) and the order buttons.
        {ids::macro::kRecordEditorBackgroundPicture, CRect(1100, 400, 1378, 560), 0},
        {ids::macro::kEventTypeLabel, CRect(1120, 416, 1190, 446), 14},
        {ids::macro::kEventTypeCombo, CRect(1195, 416, 1358, 446), 14},
        {ids::macro::kValueLabel, CRect(1120, 462, 1190, 492), 14},
        {ids::macro::kEventValueField, CRect(1195, 462, 1358, 492), 14},
        {ids::macro::kMouseButtonCombo, CRect(1195, 462, 1358, 492), 14},
        {ids::macro::kMoveUpButton, CRect(1195, 508, 1227, 540), 0},
        {ids::macro::kMoveDownButton, CRect(1237, 508, 1269, 540), 0},
    };
    for (const Place& place : places) {
        MControl* control = m_host.Control(place.id);
        if (!control) continue;
        control->SetRect(place.rect);
        if (place.size <= 0) continue;
        if (auto* font = dynamic_cast<MControlFont*>(control))
            font->SetFont(font->GetTextFont().IsEmpty() ? L"Roboto-Regular"
                                                        : (const wchar_t*)font->GetTextFont(),
                          place.size, font->GetFontStyle());
    }
    AlignCardTitles();
}

// The two cards' titles keep their rectangles, but the event list's sets its
// text as the macro list's is set: as far in from its card's left edge, in a
// box as high from the same top, so that both read on one line at one inset.
void MacrosPage::AlignCardTitles()
{
    auto* model = As<MText>(m_host.Control(ids::macro::kMacroListTitleLabel));
    auto* title = As<MText>(m_host.Control(ids::macro::kEventListTitleLabel));
    MControl* modelCard = m_host.Control(ids::macro::kMacroListBackgroundPicture);
    MControl* card = m_host.Control(ids::macro::kEventListBackgroundPicture);
    if (!model || !title || !modelCard || !card) return;
    const CRect m = model->GetRect(), t = title->GetRect();
    const int inset = static_cast<int>(m.left - modelCard->GetRect().left);
    const int left = std::max(0, static_cast<int>(card->GetRect().left + inset - t.left));
    const int top = std::max(0, static_cast<int>(m.top - t.top));
    const int bottom = std::max(0, static_cast<int>(t.bottom - (t.top + top + m.Height())));
    title->SetTextMargins(left, top, 0, bottom);
}

void MacrosPage::Load()
{
    ReloadList(0);
}

void MacrosPage::ReloadList(int selectMacroId)
{
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!list || !records) return;
    list->DeleteAllItems();
    records->DeleteAllItems();
    std::vector<MacroData*> macros;
    m_host.Database().GetMacros(macros);
    if (macros.empty()) {
        for (int n = 1; n <= kMaxMacros; ++n) {
            CString name;
            name.Format(L"M%d", n);
            m_host.Database().AddMacro(name);
        }
        m_host.Database().GetMacros(macros);
    }
    if (macros.empty()) return;
    const CString newMacro = m_host.Text(texts::kNewMacroName),
                  copy = m_host.Text(texts::kShortcutCtrlC);
    int row = 0;
    for (const MacroData* macro : macros) {
        if (macro->macro_id == selectMacroId) row = list->GetItemCount();
        list->AddString(ShownMacroName(macro->name, newMacro, copy), long(macro->macro_id), -1);
    }
    const int shown = macros[size_t(row)]->macro_id;
    FreeRecordList(macros);
    list->SetCurSel(row);
    ShowMacro(shown);
}

void MacrosPage::ShowMacro(int macroId)
{
    ShowRecordEditor(FALSE);
    auto* field = As<MEdit>(m_host.Control(ids::macro::kDelayField));
    if (field) field->SetEnabled(0);
    MacroData macro;
    bool unread = false;
    if (m_host.Database().GetMacro(macroId, macro, &unread)) {
        KeepShownPauses(macroId, macro);
        ShowPauses(macro);
    } else if (unread) {
        // While the file cannot be read, the pauses as last read.
        ShowStoredPauses(macroId);
    }
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!records) return;
    records->DeleteAllItems();
    std::vector<MacroRecordData*> rows;
    m_host.Database().GetMacroRecords(macroId, rows);
    for (const MacroRecordData* row : rows)
        records->AddString(row->desc, row->type, row->value, row->delay_time);
    FreeRecordList(rows);
    records->UpdateControl(1, 0);
}

std::vector<MacroRecordData> MacrosPage::ListedEvents(int macroId)
{
    std::vector<MacroRecordData> rows;
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!records) return rows;
    std::vector<RecordItem*> items = records->GetRecordItems();
    for (size_t i = 0; i < items.size(); ++i) {
        MacroRecordData row;
        row.macro_id = macroId;
        row.type = items[i]->nEventType;
        row.record_index = int(i);
        row.desc = items[i]->strText;
        row.value = items[i]->nKeyCode;
        row.delay_time = items[i]->nTimeStamp;
        rows.push_back(row);
    }
    return rows;
}

LONG MacrosPage::SaveRecords()
{
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!list || !records || list->GetCurSel() < 0) return 0;
    const int macroId = list->GetCurData();
    const std::vector<MacroRecordData> rows = ListedEvents(macroId);
    // Old and new events change places in one transaction: a failure keeps
    // the events the keyboard was last sent, and the list shows them again
    // (the row selected kept selected), as the owner is told: a refused move,
    // rename or pause is not left showing as if it were kept.
    const int selected = records->GetCurSel();
    if (!pages::Kept(m_host, m_host.StoreMacroEvents(macroId, rows),
                     [this, macroId, records, selected] {
                         ShowMacro(macroId);
                         if (selected < records->GetItemCount()) records->SetCurSel(selected);
                     }))
        return 0;
    // A macro without events plays nothing: the keys bound to it get their
    // defaults back, and the keyboard's table loses its events (sent with
    // those keys, or on its own when no key is bound to it).
    if (rows.empty() && m_host.ResetKeysOfMacro(macroId)) return 1;
    m_host.QueueTask(Task{TASK_UPLOAD_MACROS, {}});
    return 1;
}

LONG MacrosPage::SaveDelaySettings()
{
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    if (!list || list->GetCurSel() < 0) return 0;
    MacroData macro;
    const int macroId = list->GetCurData();
    bool unread = false;
    if (!m_host.Database().GetMacro(macroId, macro, &unread)) {
        if (!unread) return 0;
        // Unreadable: as a refused change.
        return pages::Refused(m_host, [this, macroId] { ShowStoredPauses(macroId); });
    }
    auto checked = [this](UINT id) {
        auto* radio = As<CRadioButton>(m_host.Control(id));
        return radio && radio->GetCheck();
    };
    macro.delay_type = checked(ids::macro::kDelayModeRadioFirst)  ? 0
                       : checked(ids::macro::kDelayModeRadio2)    ? 1
                       : checked(ids::macro::kDelayModeRadioLast) ? 2
                                                                  : macro.delay_type;
    macro.delay_time = 0;
    if (macro.delay_type == 2) {
        if (auto* field = As<MEdit>(m_host.Control(ids::macro::kDelayField))) {
            if (field->GetEditText().IsEmpty()) field->SetEditText(L"10");
            macro.delay_time = ParseNumber(field->GetEditText());
        }
    }
    // Refused, the radios and the field show the pauses stored (as last
    // read) before the owner is told why.
    if (!m_host.Database().UpdateMacro(macroId, macro))
        return pages::Refused(m_host, [this, macroId] { ShowStoredPauses(macroId); });
    KeepShownPauses(macroId, macro);
    return 1;
}

void MacrosPage::ShowPauses(const MacroData& macro)
{
    auto* field = As<MEdit>(m_host.Control(ids::macro::kDelayField));
    const int type = macro.delay_type;
    for (UINT id = ids::macro::kDelayModeRadioFirst; id <= ids::macro::kDelayModeRadioLast; ++id)
        if (auto* radio = As<CRadioButton>(m_host.Control(id)))
            radio->SetControlCheck(int(id - ids::macro::kDelayModeRadioFirst) == type);
    if (!field) return;
    if (type == 2) {
        CString text;
        text.Format(L"%d", macro.delay_time);
        field->SetEditText(text);
    }
    field->SetEnabled(type == 2 ? 1 : 0);
}

void MacrosPage::KeepShownPauses(int macroId, const MacroData& macro)
{
    std::lock_guard<std::mutex> hold(m_pausesLock);
    m_pausesMacro = macroId;
    m_pauses = macro;
}

void MacrosPage::ShowStoredPauses(int macroId)
{
    MacroData macro;
    {
        std::lock_guard<std::mutex> hold(m_pausesLock);
        if (m_pausesMacro != macroId) return;
        macro = m_pauses;
    }
    ShowPauses(macro);
}

void MacrosPage::ShowControl(UINT id, bool show) const
{
    if (MControl* control = m_host.Control(id)) control->SetVisible(show ? 1 : 0);
}

void MacrosPage::Relabel() const
{
    for (const TextRow& row : kTitles)
        if (auto* control = dynamic_cast<MControlFont*>(m_host.Control(row.control)))
            control->SetTitle(m_host.Text(row.text));
}

void MacrosPage::ReloadKeepingSelection()
{
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    if (list) ReloadList(list->GetCurSel() >= 0 ? int(list->GetCurData()) : 0);
}

void MacrosPage::ShowRecordEditor(BOOL show)
{
    for (UINT id : kRecordEditor) ShowControl(id, show != FALSE);
}

void MacrosPage::ShowSelectedEventInEditor()
{
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    MControl* editor = m_host.Control(ids::macro::kEventTypeCombo);
    const int selected = records ? records->GetCurSel() : -1;
    if (selected < 0 || selected >= records->GetItemCount()) {
        ShowRecordEditor(FALSE);
        return;
    }
    if (editor && editor->IsVisible()) OnRecordListEvent(2);
}

LONG MacrosPage::OnListEvent(UINT code)
{
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    if (!list) return 0;
    if (code == 2) {
        if (list->GetCurSel() < 0) return 0;
        ShowMacro(list->GetCurData());
        return 1;
    }
    if (code == 29) {
        const int row = list->GetCurSel();
        if (row < 0) return 0;
        const int macroId = list->GetCurData();
        const CString typed = list->GetItemText(row);
        if (typed.IsEmpty()) {
            MacroData macro;
            if (m_host.Database().GetMacro(macroId, macro))
                list->ModifyItemString(row, macro.name, 0);
            return 0;
        }
        return m_host.Database().RenameMacro(macroId, typed) ? 1 : 0;
    }
    return 1;
}

LONG MacrosPage::OnNew()
{
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    if (!list) return 0;
    if (list->GetItemCount() >= kMaxMacros) {
        ShowMessageBox(m_host.Window(), m_host.Text(texts::kEleventhMacro),
                       m_host.Text(texts::kNewMacroName), MessageBoxKind::Notice);
        return 0;
    }
    const CString name = UniqueMacroName(list, m_host.Text(texts::kNewMacroName));
    const int macroId = m_host.StoreNewMacro(name);
    if (!pages::Kept(m_host, macroId > 0)) return 1;
    // The keyboard gets the table with the new macro at once; a table it does
    // not take removes the macro again.
    m_host.QueueTask(Task{TASK_UPLOAD_MACROS, {}});
    list->AddString(name, long(macroId), -1);
    list->SetCurSel(list->GetItemCount() - 1);
    ShowMacro(macroId);
    return 1;
}

LONG MacrosPage::OnDelete()
{
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!list || !records) return 0;
    const int row = list->GetCurSel();
    if (row < 0) return 0;
    const int macroId = list->GetCurData();
    if (macroId <= 0) return 1;
    // Kept with its events until the keyboard takes the table without it.
    if (!pages::Kept(m_host, m_host.StoreDeletedMacro(macroId))) return 1;
    // Keys name macros by position: every macro behind the deleted one moves
    // up, so the table and all four Fn layers of keys are sent again even when
    // no key used the deleted macro.
    if (!m_host.ResetKeysOfMacro(macroId)) m_host.SendMacrosWithAllKeys();
    list->DeleteItem(row);
    list->SetCurSel(row - 1);
    records->DeleteAllItems();
    ShowRecordEditor(FALSE);
    if (list->GetCurSel() < 0) return 0;
    ShowMacro(list->GetCurData());
    return 1;
}

LONG MacrosPage::OnRecordListEvent(UINT code)
{
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!records) return 0;
    if (code == 9) {
        // The event whose "more" button was clicked (the click selected it).
        m_menuRecord = records->GetCurSel();
        auto* menu = new MenuWnd(m_host.MenuOwner());
        POINT at;
        GetCursorPos(&at);
        // The menu deletes itself once its window is gone. Its background is
        // the program's own picture.
        if (!menu->Create(m_host.Window(), CPoint(at.x - 125, at.y + 2),
                          ids::macro::kRecordMenuMessage, UINT(kRecordMenuBackground), 4, 150,
                          BACK_MODE_FRAME)) {
            delete menu;
            return 1;
        }
        for (int entry = 0; entry < 4; ++entry)
            menu->AddMenu(m_host.Text(texts::kRecordMenuItem1 + entry), 100 + entry, L"", 0, 0);
        menu->ShowWindow(SW_SHOW);
        return 1;
    }
    // A pause edited in the list: stored and sent like every other edit.
    if (code == 29) return SaveRecords();
    if (code != 2) return 1;
    const int selected = records->GetCurSel();
    if (selected < 0) return 0;
    CString text;
    int type = 0, value = 0, pause = 0;
    records->GetRecordInfo(selected, text, type, value, pause);
    ShowRecordEditor(TRUE);
    ShowControl(ids::macro::kMouseButtonCombo, false);
    auto* typeCombo = As<MComboBox>(m_host.Control(ids::macro::kEventTypeCombo));
    auto* field = As<MEdit>(m_host.Control(ids::macro::kEventValueField));
    if (field) {
        field->EnableCharMessage(1);
        field->SetEditText(L"");
    }
    auto single = [typeCombo](long data, const CString& itemText) {
        if (!typeCombo) return;
        typeCombo->DelAllItems();
        typeCombo->AddItem(itemText, data);
        typeCombo->SetCurSel(0);
    };
    switch (type) {
        case 2:
        case 3:
            single(2, m_host.Text(texts::kEventTypeKey));
            if (field) {
                // The key's name without the arrow and the spaces after it.
                CString name = text.Mid(1);
                field->SetEditText(name.Trim(L' '));
                field->EnableCharMessage(0);
                field->SetNumberOnly(0);
                field->SetTipInfo(m_host.Text(texts::kEventValuePlaceholder));
            }
            break;
        case 4:
        case 5:
            single(1, m_host.Text(texts::kEventTypeMouse));
            ShowControl(ids::macro::kEventValueField, false);
            ShowControl(ids::macro::kMouseButtonCombo, true);
            // The combo names the event's own button.
            if (auto* buttons = As<MComboBox>(m_host.Control(ids::macro::kMouseButtonCombo))) {
                for (const MouseButtonItem& item : kMouseButtonItems)
                    if (item.value == value) buttons->SelectData(item.data);
            }
            break;
        case 1: {
            single(3, m_host.Text(texts::kEventTypePause));
            if (field) {
                CString number;
                number.Format(L"%d", value);
                field->SetEditText(number);
                field->SetNumberOnly(1);
            }
            break;
        }
        default: break;
    }
    return 1;
}

LONG MacrosPage::OnRecordDelete()
{
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!records) return 0;
    const int selected = records->GetCurSel();
    if (selected < 0) return 0;
    records->DeleteItem(selected);
    records->SetCurSel(selected - 1);
    if (!SaveRecords()) {
        // Not stored (the list shows what is, and the user was told why): the
        // event deleted is selected again.
        if (selected < records->GetItemCount()) records->SetCurSel(selected);
        return 0;
    }
    // The editor shows the event now selected, never the one deleted.
    ShowSelectedEventInEditor();
    return 1;
}

LONG MacrosPage::OnRecordClear()
{
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!list || !records) return 0;
    records->DeleteAllItems();
    ShowRecordEditor(FALSE);
    if (list->GetCurSel() < 0) return 0;
    // Stored empty, the keys bound to the macro are reset with it; not stored
    // (the user was told why), the list shows the events again.
    return SaveRecords();
}

LONG MacrosPage::OnDelayModeRadio(UINT id)
{
    if (auto* field = As<MEdit>(m_host.Control(ids::macro::kDelayField))) {
        if (id == ids::macro::kDelayModeRadioLast) {
            field->SetEditText(L"10");
            field->SetEnabled(1);
        } else {
            field->SetEnabled(0);
        }
    }
    SaveDelaySettings();
    return 1;
}

LONG MacrosPage::OnDelayTimeEdit(UINT code)
{
    if (code != 29) return 1;
    auto* field = As<MEdit>(m_host.Control(ids::macro::kDelayField));
    if (!field) return 1;
    const int typed = ParseNumber(field->GetEditText());
    const int value = typed < 1 ? 1 : typed > 10000 ? 10000 : typed;
    if (value != typed || field->GetEditText().IsEmpty()) {
        CString text;
        text.Format(L"%d", value);
        field->SetEditText(text);
        field->SetTooltip(text);
    }
    SaveDelaySettings();
    return 1;
}

LONG MacrosPage::OnRecordTypeSelect()
{
    auto* typeCombo = As<MComboBox>(m_host.Control(ids::macro::kEventTypeCombo));
    auto* field = As<MEdit>(m_host.Control(ids::macro::kEventValueField));
    ShowControl(ids::macro::kMouseButtonCombo, false);
    ShowControl(ids::macro::kEventValueField, true);
    if (field) {
        field->EnableCharMessage(1);
        field->SetEditText(L"");
    }
    const long kind = typeCombo ? typeCombo->GetCurData() : 0;
    if (kind == 3 && field) {
        field->SetLimitText(5);
        field->SetEditText(L"10");
        field->SetNumberOnly(1);
    } else if (kind == 2 && field) {
        field->SetLimitText(10);
        field->EnableCharMessage(0);
        field->SetTipInfo(m_host.Text(texts::kEventValuePlaceholder));
        field->SetNumberOnly(0);
    } else if (kind == 1) {
        ShowControl(ids::macro::kEventValueField, false);
        ShowControl(ids::macro::kMouseButtonCombo, true);
    }
    return 1;
}

// Moves the selected event one row up (-1) or down (+1). At the end of the
// list nothing moves; a move down there is stored all the same.
LONG MacrosPage::OnRecordMove(int step)
{
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!records) return 1;
    const int selected = records->GetCurSel();
    const int target = selected + step;
    if (selected >= 0 && target >= 0) {
        if (target < records->GetItemCount()) records->SwapItem(selected, target);
        records->SetCurSel(target);
        records->UpdateControl(1, 0);
        SaveRecords();
    }
    return 1;
}

LONG MacrosPage::OnMouseButtonSelect()
{
    auto* buttons = As<MComboBox>(m_host.Control(ids::macro::kMouseButtonCombo));
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (buttons && records && records->GetCurSel() >= 0) {
        // The chosen button replaces the selected mouse event's and its pair's.
        const int selected = records->GetCurSel();
        CString text;
        int type = 0, value = 0, pause = 0;
        records->GetRecordInfo(selected, text, type, value, pause);
        for (const MouseButtonItem& item : kMouseButtonItems) {
            if (item.data != buttons->GetCurData() || (type != 4 && type != 5)) continue;
            RenamePair(records, selected, item.value, item.name);
            records->UpdateControl(1, 0);
        }
    }
    SaveRecords();
    return 1;
}

LONG MacrosPage::OnRecordValueEdit(UINT code)
{
    auto* typeCombo = As<MComboBox>(m_host.Control(ids::macro::kEventTypeCombo));
    auto* field = As<MEdit>(m_host.Control(ids::macro::kEventValueField));
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!typeCombo || !field || !records) return 1;
    const long kind = typeCombo->GetCurData();
    if (code == 30) {
        if (kind == 2) BeginKeyCapture();
        return 1;
    }
    if (code != 29) return 1;
    if (kind == 2) {
        EndKeyCapture();
        if (m_capturedKey <= 0 || m_capturedName.IsEmpty()) return 1;
        const int selected = records->GetCurSel();
        if (selected < 0) return 0;
        CString text;
        int type = 0, value = 0, pause = 0;
        records->GetRecordInfo(selected, text, type, value, pause);
        if (type != 2 && type != 3) return 1;
        // The selected record and the one it pairs with.
        RenamePair(records, selected, m_capturedKey, m_capturedName);
        records->UpdateControl(1, 0);
        SaveRecords();
        return 1;
    }
    int value = ParseNumber(field->GetEditText());
    if (kind == 3) {
        const int clamped = value < 1 ? 1 : value > 10000 ? 10000 : value;
        if (clamped != value) {
            CString text;
            text.Format(L"%d", clamped);
            field->SetEditText(text);
        }
        value = clamped;
        const int selected = records->GetCurSel();
        if (selected < 0) return 0;
        CString text;
        int type = 0, oldValue = 0, pause = 0;
        records->GetRecordInfo(selected, text, type, oldValue, pause);
        CString shown;
        shown.Format(L"%d ms", value);
        records->SetRecordInfo(selected, shown, type, value, pause);
        SaveRecords();
    }
    return 1;
}

// The event menus. The insert button (221) and an event's "more" menu (Insert
// above / below) open the insert menu, whose entries put new events into the
// event list: a key pressed, released or both, a mouse click, or a pause. An
// event's menu also edits or deletes its event. Every change is stored and
// sent like any other edit of the list (task 10).

int MacrosPage::SelectedRoom()
{
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    if (!list || list->GetCurSel() < 0) return 0;
    return ::MacroRecordRoom(m_host.Database(), m_host.MacroStorage(), int(list->GetCurData()));
}

LONG MacrosPage::OnInsertMenu()
{
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!records) return 0;
    // The room is what the keyboard holds for this macro now, recorded or not.
    m_recordRoom = SelectedRoom();
    if (records->GetItemCount() >= m_recordRoom) {
        ShowMessageBox(m_host.Window(), m_host.Text(texts::kRecordRoomUsedUp),
                       m_host.Text(texts::kInsertButton), MessageBoxKind::Notice);
        return 0;
    }
    MControl* button = m_host.Control(ids::macro::kInsertButton);
    RECT rect = button ? button->GetRect() : RECT{0, 0, 0, 0};
    ::MapWindowPoints(m_host.Window(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    // Below the selected event, or at the end.
    const int selected = records->GetCurSel();
    return OpenInsertMenu(POINT{rect.left, rect.top - 140},
                          selected >= 0 ? selected + 1 : records->GetItemCount());
}

LONG MacrosPage::OpenInsertMenu(POINT screen, int at)
{
    m_insertAt = at;
    auto* menu = new MenuWnd(m_host.MenuOwner());
    // The menu art's corners are small: a larger frame corner would cross
    // them over the entries.
    if (!menu->Create(m_host.Window(), CPoint(screen.x, screen.y), ids::macro::kInsertMenuMessage,
                      L"img_menu.png", 4, 150, BACK_MODE_FRAME)) {
        delete menu;
        return 1;
    }
    const struct
    {
        int text;
        InsertEntry entry;
    } entries[] = {{texts::kInsertMenuKeyPress, kInsertKeyDown},
                   {texts::kInsertMenuKeyRelease, kInsertKeyUp},
                   {texts::kInsertMenuKeyStroke, kInsertKeyStroke},
                   {texts::kInsertMenuMouseEvent, kInsertMouseClick},
                   {texts::kInsertMenuDelay, kInsertPause}};
    for (const auto& entry : entries)
        menu->AddMenu(m_host.Text(entry.text), entry.entry, L"", 0, 0);
    menu->ShowWindow(SW_SHOW);
    return 1;
}

void MacrosPage::KeyboardChanged()
{
    if (m_insertAt >= 0) m_insertAt = kStaleInsertMenu;
    m_menuRecord = -1;
}

LONG MacrosPage::OnInsertCommand(LONG_PTR entry)
{
    if (m_insertAt == kStaleInsertMenu) {
        m_insertAt = -1;
        return 0;
    }
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    auto* list = As<MacroList>(m_host.Control(ids::macro::kMacroList));
    if (!records || !list || list->GetCurSel() < 0 || m_recording) return 0;
    int key = kNewKey;
    const CString keyName = KeyName(key);
    const CString down = L"\x2193  ", up = L"\x2191  ";
    std::vector<NewEvent> events;
    switch (entry) {
        case kInsertKeyDown: events = {{2, key, down + keyName}}; break;
        case kInsertKeyUp: events = {{3, key, up + keyName}}; break;
        case kInsertKeyStroke: events = {{2, key, down + keyName}, {3, key, up + keyName}}; break;
        case kInsertMouseClick: events = {{4, 1, down + L"MouseL"}, {5, 1, up + L"MouseL"}}; break;
        case kInsertPause: {
            CString text;
            text.Format(L"%d ms", kNewPause);
            events = {{1, kNewPause, text}};
            break;
        }
        default: return 0;
    }
    // The room may have gone since the menu opened (a click inserts two).
    if (records->GetItemCount() + int(events.size()) > SelectedRoom()) {
        ShowMessageBox(m_host.Window(), m_host.Text(texts::kRecordRoomUsedUp),
                       m_host.Text(texts::kInsertButton), MessageBoxKind::Notice);
        return 0;
    }
    int at = m_insertAt;
    if (at < 0 || at > records->GetItemCount()) at = records->GetItemCount();
    for (size_t i = 0; i < events.size(); ++i)
        records->InsertString(at + int(i), events[i].text, events[i].type, events[i].value,
                              kNewPause);
    m_insertAt = -1;
    if (!SaveRecords()) {
        // Not stored: the list shows what is.
        ShowMacro(int(list->GetCurData()));
        return 0;
    }
    // The first new event is selected in the editor, ready for its key, pause
    // or button.
    records->SetCurSel(at);
    records->UpdateControl(1, 0);
    OnRecordListEvent(2);
    return 1;
}

LONG MacrosPage::OnRecordMenuCommand(LONG_PTR entry)
{
    auto* records = As<CRecordList>(m_host.Control(ids::macro::kEventList));
    if (!records || m_recording) return 0;
    const int record = m_menuRecord;
    m_menuRecord = -1;
    if (record < 0 || record >= records->GetItemCount()) return 0;
    records->SetCurSel(record);
    records->UpdateControl(1, 0);
    switch (entry) {
        case kRecordEdit: return OnRecordListEvent(2);
        case kRecordInsertAbove:
        case kRecordInsertBelow: {
            m_recordRoom = SelectedRoom();
            if (records->GetItemCount() >= m_recordRoom) {
                ShowMessageBox(m_host.Window(), m_host.Text(texts::kRecordRoomUsedUp),
                               m_host.Text(texts::kInsertButton), MessageBoxKind::Notice);
                return 0;
            }
            // Where the event menu was: the insert menu takes its place.
            POINT at;
            GetCursorPos(&at);
            return OpenInsertMenu(POINT{at.x - 125, at.y + 2},
                                  entry == kRecordInsertAbove ? record : record + 1);
        }
        case kRecordDelete: return OnRecordDelete();
        default: return 0;
    }
}
