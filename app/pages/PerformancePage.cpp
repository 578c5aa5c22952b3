// The performance page: four switches and two lists on its page panel.
#include "pages/PerformancePage.h"
#include "pages/Refusal.h"

#include <cwchar>

#include "CArea.h"
#include "CSwitchButton.h"
#include "MComboBox.h"
#include "MPanel.h"
#include "MPicture.h"
#include "MText.h"
#include "mainwnd/PageHost.h"
#include "pages/ids/PerformanceIds.h"
#include "services/TextIds.h"
#include "device/SettingsBlock.h"
#include "services/db/DeviceDataDB.h"
#include "pages/PageControls.h"

using namespace WEXA;

namespace {

// One option: its row panel, name, control and name text, the configuration
// key it stores, and whether the control is a list (else a switch).
struct Option
{
    UINT panel, name, control;
    int nameText;
    const wchar_t* key;
    bool list;
};
const Option kOptions[] = {
    {ids::perf::kMacModeCard, ids::perf::kMacModeLabel, ids::perf::kMacModeSwitch, texts::kMacMode,
     L"mac_mode", false},
    {ids::perf::kGameModeCard, ids::perf::kGameModeLabel, ids::perf::kGameModeSwitch,
     texts::kGameMode, L"game_mode", false},
    {ids::perf::kLockWinCard, ids::perf::kLockWinLabel, ids::perf::kLockWinSwitch,
     texts::kWindowsKeyLock, L"lock_win", false},
    {ids::perf::kWasdModeCard, ids::perf::kWasdModeLabel, ids::perf::kWasdModeSwitch,
     texts::kWASDSwap, L"wasd_mode", false},
    {ids::perf::kSleepTimeCard, ids::perf::kSleepTimeLabel, ids::perf::kSleepTimeCombo,
     texts::kSleepTime, L"sleep_time", true},
    {ids::perf::kKeyResponseCard, ids::perf::kKeyResponseLabel, ids::perf::kKeyResponseCombo,
     texts::kKeyResponse, L"key_keyresponse", true},
};

// Sleep times in minutes; their labels carry the unit in the window's language.
const int kSleepMinutes[] = {1, 2, 3, 5, 10, 15, 20, 25, 30, 60};
// Key responses (text, value): each label names the value its entry stores.
struct ListEntry
{
    const wchar_t* text;
    int value;
};
const ListEntry kKeyResponses[] = {{L"1", 1}, {L"2", 2},   {L"4", 4},
                                   {L"8", 8}, {L"16", 16}, {L"20", 20}};
const int kDefaultSleepMinutes = 2;
const int kDefaultKeyResponse = 8;

using pages::As;

}  // namespace

CString PerformancePage::SleepTimeLabel(int minutes) const
{
    CString label;
    label.Format(L"%d %s", minutes,
                 static_cast<const wchar_t*>(m_host.Text(texts::kSleepTimeUnitMinutes)));
    return label;
}

void PerformancePage::Relabel() const
{
    auto* list = dynamic_cast<MComboBox*>(m_host.Control(ids::perf::kSleepTimeCombo));
    if (!list) return;
    for (int index = 0; index < list->GetCount(); ++index)
        list->SetItemText(index, SleepTimeLabel(int(list->GetItemData(index))));
}

void PerformancePage::Build()
{
    MControl* panel = m_host.Control(ids::perf::kPagePanel);
    if (!panel) return;
    auto* page = static_cast<MPanel*>(panel);
    auto area = [&](const wchar_t* cls, UINT id, const wchar_t* title = L"") {
        return m_host.KeepControl(page->CreateArea(cls, id, CRect(), title, 1, 1));
    };
    const Gdiplus::Color dark(0xFF0A0A0A);
    if (auto* bkg = As<MPicture>(area(L"MPicture", ids::perf::kPageBackgroundPicture))) {
        bkg->SetImage(L"img_area2.png", 1);
        bkg->SetShowMode(SHOW_MODE_FRAME, 36);
    }
    if (auto* title = As<MText>(area(L"MText", ids::perf::kPageTitleLabel,
                                     m_host.Text(texts::kPerformancePageTitle)))) {
        title->SetTextColor(dark);
        title->SetFont(L"Roboto-Medium", 18, Gdiplus::FontStyleRegular);
        title->SetAlignment(1);
    }
    for (const Option& option : kOptions) {
        if (auto* round = As<CRoundArea>(area(L"CRoundArea", option.panel)))
            round->SetColor(Gdiplus::Color(0xFFF6F6F6));
        if (auto* name = As<MText>(area(L"MText", option.name, m_host.Text(option.nameText)))) {
            name->SetTextColor(dark);
            name->SetFont(L"Roboto-Medium", 16, Gdiplus::FontStyleRegular);
        }
        if (!option.list) {
            if (auto* button =
                    As<CSwitchButton>(m_host.MakeControl(panel, L"CSwitchButton", option.control)))
                button->SetImage(L"img_switch_on.png", L"img_switch_off.png", 4);
            continue;
        }
        auto* list = As<MComboBox>(m_host.MakeControl(panel, L"MComboBox", option.control));
        if (!list) continue;
        list->SetImage(L"img_combobox.png", 4);
        list->SetTextColor(Gdiplus::Color(m_host.ThemeTextColour()));
        if (option.control == ids::perf::kSleepTimeCombo) {
            for (int minutes : kSleepMinutes) list->AddItem(SleepTimeLabel(minutes), minutes);
            list->SelectData(kDefaultSleepMinutes);
        } else {
            for (const ListEntry& entry : kKeyResponses) list->AddItem(entry.text, entry.value);
            list->SelectData(kDefaultKeyResponse);
        }
    }
}

void PerformancePage::Layout(CRect client) const
{
    const int CX = (client.right - client.left) / 2;
    const int H = client.bottom;
    if (MControl* bkg = m_host.Control(ids::perf::kPageBackgroundPicture))
        bkg->SetRect(CRect(CX - 280, 100, CX + 520, H - 30));
    if (MControl* title = m_host.Control(ids::perf::kPageTitleLabel))
        title->SetRect(CRect(CX + 60, 140, CX + 180, 190));
    int top = 200;
    for (const Option& option : kOptions) {
        if (MControl* panel = m_host.Control(option.panel))
            panel->SetRect(CRect(CX - 190, top, CX + 430, top + 70));
        const CRect name = option.list ? CRect(CX - 170, top + 20, CX - 10, top + 50)
                                       : CRect(CX - 170, top + 25, CX - 10, top + 45);
        if (MControl* label = m_host.Control(option.name)) label->SetRect(name);
        const CRect control = option.list ? CRect(CX + 190, top + 20, CX + 390, top + 50)
                                          : CRect(CX + 360, top + 25, CX + 400, top + 45);
        if (MControl* c = m_host.Control(option.control)) c->SetRect(control);
        top += 85;
    }
}

void PerformancePage::Load() const
{
    const int profile = m_host.CurrentProfile();
    int index = 0;
    for (const Option& option : kOptions) {
        std::atomic<int>& shown = m_shown[index++];
        CString text;
        bool unread = false;
        m_host.Database().GetConfigValue(profile, option.key, text, &unread);
        // A value not stored reads as 0; one that cannot be read is not 0.
        if (!unread || !m_known) shown = unread ? 0 : _wtoi(text);
        const int value = shown;
        if (!option.list) {
            if (auto* button = As<CSwitchButton>(m_host.Control(option.control)))
                button->SetCheck(value != 0 ? 1 : 0);
        } else if (auto* list = As<MComboBox>(m_host.Control(option.control))) {
            list->SelectData(value);
        }
    }
    m_known = true;
}

LONG PerformancePage::OnChanged(UINT id)
{
    static_assert(sizeof(kOptions) / sizeof(kOptions[0]) == kOptionCount, "one value per option");
    for (const Option& option : kOptions) {
        if (option.control != id) continue;
        int value = 0;
        if (!option.list) {
            auto* button = As<CSwitchButton>(m_host.Control(id));
            value = button && button->GetCheck() ? 1 : 0;
        } else {
            auto* list = As<MComboBox>(m_host.Control(id));
            value = list && list->GetCurSel() >= 0 ? int(list->GetCurData()) : 0;
        }
        wchar_t text[16];
        swprintf(text, 16, L"%d", value);
        // Kept until the keyboard confirms the performance write. A refused
        // change reaches no keyboard, and the controls show what the file
        // holds, as the owner is told.
        if (!pages::Kept(m_host, m_host.StoreConfig(TASK_WRITE_PERFORMANCE, option.key, text),
                         [this] { Load(); }))
            return 1;
        m_shown[&option - kOptions] = value;
        // The write sends the six values as the file stores them when it runs
        // (a change put back meanwhile, after another write the keyboard did
        // not confirm, is not sent). A value that cannot be read back sends
        // nothing: never a 0 in its place; the owner is told now.
        PerformanceValues values;
        if (!StoredPerformanceValues(m_host.Database(), m_host.CurrentProfile(), values)) {
            pages::Refused(m_host, [this] { Load(); });
            return 1;
        }
        m_host.QueueTaskOnce(Task{TASK_WRITE_PERFORMANCE, {}});
        return 1;
    }
    return 0;
}
