// KeyboardDlg: the keyboard models of config.xml, the scan and connect steps,
// hot-plug and the keyboards' notifications.
#include <windows.h>
// (windows.h first: the device-change header needs its types)
#include <dbt.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>

#include "CDeviceList.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/PickedKeyboardSetting.h"
#include "services/AppEnvironment.h"
#include "services/SafePaths.h"
#include "services/TraceLog.h"
#include "services/hid/HidDeviceManager.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/SettingsPage.h"
#include "mainwnd/ids/PageIds.h"

namespace {

// The device-interface class of HID devices.
const GUID kHidInterfaceClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

}  // namespace

void KeyboardDlg::LoadDeviceConfig()
{
    int stored = ReadDeviceTypeSetting();
    if (stored < 100) stored = 101;
    WEXA::CDeviceList* list = DeviceList();
    if (list) list->ClearList();
    const bool versionNamed = m_config.Read();
    if (list)
        for (const DeviceEntry& entry : m_config.keyboards)
            list->AddDevice(entry.name.c_str(), entry.deviceType, entry.imageDisconnected.c_str(),
                            entry.imageConnected.c_str());
    HidDeviceManager& manager = HidDeviceManager::Instance();
    for (const DeviceEntry& mode : m_config.deviceModes)
        manager.AddProduct(mode.vendorId, mode.productId, mode.name.c_str(), mode.deviceType,
                           mode.connectionMode);
    if (versionNamed) m_pages.settings->ShowSoftwareVersion();
    Show(ids::main::kWebsiteButton, !m_config.websiteUrl.empty());
    Show(ids::settings::kWebsiteLink, !m_config.websiteUrl.empty());
    Show(ids::settings::kFeedbackLink, !m_config.feedbackUrl.empty());
    Show(ids::settings::kFaqLink, !m_config.faqsUrl.empty());
    m_connection.listSelectedType = stored;
    if (list) {
        list->SetSelectDevice(stored);
        m_selectedCardIndex = list->GetSelectItem();
    }
    SelectDevice(stored);
    // The pages hold nothing of another keyboard: they are the stored model's.
    m_scope.Loaded(m_scope.Load());
    RegisterHidNotification();
}

void KeyboardDlg::RegisterHidNotification()
{
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    RegisterDeviceNotificationW(GetSafeHwnd(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

WEXA::CDeviceList* KeyboardDlg::DeviceList()
{
    return static_cast<WEXA::CDeviceList*>(Ctl(ids::main::kDeviceList));
}

int KeyboardDlg::SelectedCardDeviceType()
{
    if (WEXA::CDeviceList* list = DeviceList()) return list->GetSelectDevice();
    return m_connection.listSelectedType;
}

int KeyboardDlg::SelectedCardIndex()
{
    if (WEXA::CDeviceList* list = DeviceList()) return list->GetSelectItem();
    return m_config.KeyboardIndex(m_connection.listSelectedType);
}

void KeyboardDlg::ScanDevices(int, int)
{
    // The settings page is left before the device list changes under it. The
    // window's pages belong to the UI thread: a rescan on the worker asks for
    // it while the page shows, and the request goes ahead of the page requests
    // the connect posts. (A page opened after the flag was read moved the
    // serial on, which would drop the request anyway.)
    HWND window = GetSafeHwnd();
    if (window && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        if (m_settingsShown.load())
            ::PostMessageW(window, KBM_CLOSE_SETTINGS, 0, LPARAM(m_tabRequestSerial.load()));
    } else {
        OnCloseSettingsRequest(m_tabRequestSerial.load());
    }
    m_connection.connected = false;
    HidDeviceManager& manager = HidDeviceManager::Instance();
    manager.m_currentDevice = nullptr;
    manager.CloseAll();
    manager.EnumerateDevice();
    manager.m_opened = 1;
    manager.m_busy = 0;
    int stored = ReadDeviceTypeSetting();
    manager.m_selectedDeviceType = 0;
    manager.m_currentDevice = nullptr;
    std::vector<ConnectedDevice*> open;
    manager.GetDevices(open);
    // The selection: the online model of the stored type, else the first online one.
    bool storedOnline = false;
    int firstOnline = 0;
    for (const ConnectedDevice* device : open) {
        if (!device->online) continue;
        if (device->deviceType == stored) storedOnline = true;
        if (!firstOnline) firstOnline = device->deviceType;
    }
    if (storedOnline)
        m_connection.listSelectedType = stored;
    else if (firstOnline)
        m_connection.listSelectedType = firstOnline;
    if (WEXA::CDeviceList* list = DeviceList()) {
        list->SetAllDeviceState(0);
        for (const ConnectedDevice* device : open) {
            list->SetDeviceState(device->deviceType, device->connectionMode, device->online);
            list->SetDeviceBattery(device->deviceType, device->connectionMode, device->battery,
                                   device->charge);
        }
        // A card the owner picked since the setting was read stays picked.
        if (!OwnerPickedMeanwhile()) list->SetSelectDevice(stored);
        m_connection.listSelectedType = list->GetSelectDevice();
    }
    for (DeviceEntry& mode : m_config.deviceModes) {
        int state = manager.GetOnlineStateById(mode.vendorId, mode.productId, mode.name.c_str(),
                                               mode.connectionMode);
        mode.connected = state >= 0;
        if (state == 1) m_connection.connected = true;
    }
    // A setting the owner's pick wrote since the scan read it stays.
    if (m_connection.listSelectedType) KeepPickSetting(m_connection.listSelectedType);
    m_connection.present = !open.empty();
}

void KeyboardDlg::ConnectSelectedDevice()
{
    // The dialogs, menus, questions and file choosers opened for the keyboard
    // picked go when it went (a new load): a change of another keyboard
    // leaves them be. What a notice tells (a recording or a send the
    // keyboard's going away cut short among it) stays on the screen until it
    // is answered.
    CloseSecondaryWindows(true);
    if (!m_connection.present) {
        m_connection.mode = -1;
        ShowKeyboardView(false);
        return;
    }
    HidDeviceManager& manager = HidDeviceManager::Instance();
    // The model selected is the card's, unless the owner picked another since
    // it was read: the pick is the owner's (SelectDevice), and so is what the
    // setting keeps.
    SelectDevice(SelectedCardDeviceType());
    const int type = m_connection.type;
    manager.m_selectedDeviceType = type;
    manager.m_currentDevice = nullptr;
    KeepPickSetting(type);
    m_selectedCardIndex = SelectedCardIndex();
    int mode = manager.GetConnectionMode();
    m_connection.mode = mode;
    if (mode == 1 || mode == 2)
        m_connection.connected = manager.GetOnlineState(type, mode) != 0;
    else
        m_connection.connected = mode != -1;
    ShowKeyboardView(m_connection.connected);
    if (!m_connection.connected) return;
    m_connection.connecting = true;
    // The model's pages by its connection now (the K87's effect page needs its
    // cable): the page to come back to is one of them, and a page the model
    // does not show any more gives way to it.
    ShowModelTabs(type);
    const ModelPages pages = PagesOf(type);
    const int position = pages.PageFor(m_currentTab);
    m_currentTab = position;
    WEXA::MTabCtrl* tab = MainTab();
    if (tab) {
        const int shown = tab->GetSelectItem();
        if (shown != ids::main::kHomeTabPosition && !pages.Has(shown)) SelectMainTab(position);
    }
    m_connection.connecting = false;
}

void KeyboardDlg::ShowKeyboardView(bool connected)
{
    UpdateAudioListening();
    if (connected) {
        Show(ids::main::kNoKeyboardLabel, false);
        Show(ids::main::kDeviceList, true);
        return;
    }
    // No keyboard: the home page with its caption and animation alone.
    ShowIds({ids::main::kMainTab, ids::main::kLeftAreaPicture, ids::main::kBatteryStatus,
             ids::main::kDeviceList, ids::main::kConnectionPicture},
            false);
    Show(ids::main::kNoKeyboardLabel, true);
    SelectMainTab(0);
    Show(ids::main::kBackgroundGif, true);
    // A recording ends, and its notice is told, once the window has changed
    // whole: behind it the home page alone (the page switch goes first).
    KeyboardWentAway();
}

void KeyboardDlg::UpdateUSBDevice(const DEV_BROADCAST_DEVICEINTERFACE_W* record, UINT_PTR event)
{
    if (!record) return;
    OutputDebugStringA("UpdateUSBDevice \n");
    std::wstring path = record->dbcc_name;
    std::wstring upper = path;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](wchar_t c) { return wchar_t(towupper(c)); });
    if (event == DBT_DEVICEARRIVAL) {
        for (const DeviceEntry& mode : m_config.deviceModes) {
            if (mode.hidInterface.empty() || upper.find(mode.hidInterface) == std::wstring::npos)
                continue;
            m_connection.changedType = mode.deviceType;
            if (HidDeviceManager::Instance().IsConfigInterface(path.c_str()))
                AppendTask(TASK_DEVICE_ARRIVED);
            break;
        }
    } else if (event == DBT_DEVICEREMOVECOMPLETE) {
        for (DeviceEntry& mode : m_config.deviceModes) {
            if (!mode.connected || mode.hidInterface.empty() ||
                upper.find(mode.hidInterface) == std::wstring::npos)
                continue;
            mode.connected = false;
            m_connection.changedType = mode.deviceType;
            AppendTask(TASK_DEVICE_REMOVED);
            break;
        }
    }
}

void KeyboardDlg::PollDeviceNotify(int)
{
    unsigned char report[65] = {};
    int type = 0;
    HidDeviceManager& manager = HidDeviceManager::Instance();
    if (!manager.GetDeviceNotify(report, &type)) return;
    if (report[0]) {
        char line[80];
        snprintf(line, sizeof line, "device notify data: %02X %02X %02X %02X %02X %02X", report[0],
                 report[1], report[8], report[9], report[10], report[13]);
        OutputDebugStringA(line);
    }
    if (report[0] != 0xAA || report[1] != 0xD0) return;
    bool online = report[13] == 4;
    if (WEXA::CDeviceList* list = DeviceList()) {
        list->SetDeviceState(type, 1, online);
        if (!online) list->SetDeviceState(type, 0, manager.GetOnlineState(type, 0) == 1);
    }
    if (type != m_connection.type) {
        // Another model's keyboard: the window takes it up where no keyboard's
        // pages are shown, on the home page, and on the settings page while no
        // keyboard is connected (one that wakes then is there when the owner
        // comes back, as one plugged in is).
        WEXA::MControl* home = Ctl(ids::main::kHomePanel);
        const bool settingsOfNoKeyboard = m_settingsShown.load() && !m_connection.connected;
        if ((home && home->IsVisible()) || (online && settingsOfNoKeyboard)) {
            m_connection.changedType = type;
            ScanDevices();
            ConnectSelectedDevice();
        }
        return;
    }
    if (online) {
        // A receiver repeats "online" while its keyboard wakes and sleeps: only
        // a keyboard that was not connected brings the home page back; the
        // user's page stays otherwise.
        const bool cameOnline = !m_connection.connected;
        m_connection.connected = true;
        if (cameOnline && m_scope.Picked() == type) {
            // The keyboard came back: a new load, nothing chosen before it slept.
            ChangeKeyboard(type);
            SelectMainTab(0);
        }
        ShowKeyboardView(true);
        int battery = 0, charge = 0;
        if (manager.GetBattery(type, 0, &battery, &charge) && battery > 0)
            if (WEXA::CDeviceList* list = DeviceList())
                list->SetDeviceBattery(type, 0, battery, charge);
        // The pages of the model by its connection (the K87's effect page
        // needs its cable).
        ShowModelTabs(type);
        return;
    }
    m_connection.mode = manager.GetConnectionMode();
    if (m_connection.mode == 1) {
        // Asleep: what was chosen for it is not acted on (the keyboard
        // picked: one the owner left meanwhile has no load to end).
        if (m_connection.connected && m_scope.Picked() == type) ChangeKeyboard(type);
        m_connection.connected = false;
        ShowKeyboardView(false);
    }
    m_connection.changedType = type;
    ScanDevices();
    ConnectSelectedDevice();
}
