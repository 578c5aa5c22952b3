// KeyboardDlg: the factory reset (the device page's button): the question on the UI
// thread, the database renewal, the keyboard's reset and the reload on the
// worker (task 21, whose data names the model).
#include "ImageView.h"
#include "ImageViewList.h"
#include "LCDViewCtrl.h"
#include "LCDViewList.h"
#include "TabCtrlEx.h"
#include "services/DeleteFolder.h"
#include "mainwnd/KeyboardDlg.h"
#include "device/DeviceCommands.h"
#include "dialogs/CUIMessageBox.h"
#include "services/AppEnvironment.h"
#include "services/SafePaths.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "mainwnd/ids/PageIds.h"
#include "services/TextIds.h"

LONG KeyboardDlg::OnResetToDefaults()
{
    // The question names everything the reset deletes: the keyboard's settings,
    // the model's profiles and macros kept here and, for a model with a screen,
    // its animations; and the background goes back to the default. A model
    // has a screen when its LCD page is offered.
    WEXA::MTabCtrl* tab = MainTab();
    const bool screen = m_config.Has(ProgramConfig::kLcd) && m_hasLcdPage && tab &&
                        tab->GetItemVisible(kLcdTabPosition);
    Show(ids::main::kDimmingOverlay, true);
    const int answer = ShowMessageBox(
        GetSafeHwnd(),
        LangText(screen ? texts::kFactoryResetQuestionWithScreen : texts::kFactoryResetQuestion),
        LangText(texts::kFactoryResetTitle), MessageBoxKind::Question);
    Show(ids::main::kDimmingOverlay, false);
    if (!IsConfirmed(answer)) return 0;

    RegWriteString(L"theme_bkg", L"");
    RegWriteString(L"theme_bkg_gif", L"");
    ResetBackgrounds(true, true);
    m_pm.RefreshControls();
    CRect client;
    ::GetClientRect(GetSafeHwnd(), &client);
    InvalidateRect(client, 0);
    m_pm.RefreshControls();

    if (m_config.Has(ProgramConfig::kLcd)) {
        if (auto* slots = CtlAs<WEXA::LCDViewCtrl>(ids::lcd::kSlotList)) slots->DeleteAllItems();
        if (auto* layers = CtlAs<WEXA::LCDViewList>(ids::lcd::kLayerList)) layers->DeleteAllItems();
        if (auto* canvas = CtlAs<WEXA::ImageView>(ids::lcd::kCanvas)) {
            canvas->SetImage(L"");
            canvas->DeleteAllItems();
        }
        if (auto* frames = CtlAs<WEXA::ImageViewList>(ids::lcd::kFrameList))
            frames->DeleteAllItems();
    }
    if (auto* effectTab = CtlAs<WEXA::TabCtrlEx>(ids::effect::kModeTab)) effectTab->SetCurData(2);
    if (!m_connection.present) return 0;

    // The model by its device type, looked up in the window's own list: the
    // database is renewed by the worker, before it resets the keyboard.
    const DeviceEntry* model = ResettableModel(m_connection.type);
    if (!model) return 0;
    EnableWindow(0);
    WaitDlg* wait = m_waitDlg.Reset(new WaitDlg);
    AppendTask(Task{TASK_FACTORY_RESET, FactoryResetData{model->deviceType}});
    wait->DoModal(GetSafeHwnd());
    // The worker gives the window back after the task, also when it dropped it;
    // a wait that could not be shown must not leave it disabled either.
    EnableWindow(1);
    return 1;
}

const DeviceEntry* KeyboardDlg::ResettableModel(int deviceType) const
{
    // Only a model whose name is a plain file name has a file of its own (an
    // empty name would widen every path made from it, others would lead out
    // of the data folder).
    for (const DeviceEntry& entry : m_config.keyboards) {
        if (entry.deviceType != deviceType || !IsPlainFileName(entry.name)) continue;
        const CString file =
            DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), entry.name.c_str());
        return IsInsideDataFolder(static_cast<const wchar_t*>(file)) ? &entry : nullptr;
    }
    return nullptr;
}

void KeyboardDlg::RenewDatabase(int deviceType)
{
    // The database is replaced: the worker holds the device state meanwhile.
    CAutoLock hold(m_board.lock);
    const DeviceEntry* model = ResettableModel(deviceType);
    if (!model) return;
    const std::wstring folder = GetDataFolder();
    DeviceDataDB& db = *DeviceDataDB::Instance();
    db.DeleteDeviceFile(folder.c_str(), model->name.c_str());
    // A new file: what the keyboard holds is read into it anew.
    m_sync.Record().Change(FileOf(model->deviceType),
                           [](WriteConfirmation::Memory& keyboard) { keyboard = {}; });
    m_sync.ForgetOwed(model->name);
    db.OpenDevice(folder.c_str(), model->name.c_str());
    SelectDevice(model->deviceType);
}

void KeyboardDlg::FactoryReset()
{
    HidDeviceManager& hid = HidDeviceManager::Instance();
    SendShortCommand(hid, DeviceCommand::kOpen);
    SendShortCommand(hid, DeviceCommand::kFactoryReset, kCapabilityLength);
    SendShortCommand(hid, DeviceCommand::kClose);
    LoadProfiles();
    if (m_config.Has(ProgramConfig::kLcd) && m_hasLcdPage) {
        // Only this model's LCD folder: never "led\" itself, nor a folder
        // another name would lead to.
        if (IsPlainFileName(m_board.modelName))
            DeleteDataFolder(GetDataFolder() + L"led\\" + m_board.modelName + L"\\");
        DeviceDataDB::Instance()->DeleteAllLedLayers();
        // Only the model with the screen has the page and its stock
        // animations: another gets no animation rows or folders.
        if (PagesOf(m_connection.type).HasLcd()) LoadLcdPage();
    }
    LoadPerformanceSettings();
}
