// KeyboardDlg: the worker step (Run), the task table, the idle work and the
// runners of tasks 2 to 5 and of the LCD page's command (28); the keyboard's
// routines that read what a page shows (a zone's mode shown on the picture,
// the live key colours, the effect stream's and the matrix screen's frames).
#include <windows.h>

#include <map>

#include "KeyboardCtrl.h"
#include "MTabCtrl.h"
#include "MatrixScreen.h"
#include "device/DeviceCommands.h"
#include "mainwnd/KeyboardDlg.h"
#include "pages/EffectsPage.h"
#include "pages/LcdPage.h"
#include "pages/LightingPage.h"
#include "pages/MatrixPage.h"
#include "device/SettingsBlock.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "mainwnd/ids/PageIds.h"
#include "TabCtrlEx.h"

namespace {

// A task's writes go out only while the load it acts for is the current one:
// once the owner picked another keyboard (or the one picked went), the task
// in hand writes nothing more to the keyboard it was for. Its reads go on.
bool ForCurrentLoad(void* scope, unsigned char command)
{
    if (!WritesKeyboard(command)) return true;
    unsigned load = 0;
    return !KeyboardScope::Acting::Current(load) ||
           static_cast<const KeyboardScope*>(scope)->IsCurrent(load);
}

// Whether the load the calling thread acts for is over (another came after it).
bool ActingLoadOver(const KeyboardScope& scope)
{
    unsigned load = 0;
    return KeyboardScope::Acting::Current(load) && !scope.IsCurrent(load);
}

}  // namespace

using WEXA::KeyboardCtrl;

void KeyboardDlg::Pause(DWORD milliseconds)
{
    m_hooks.Pause(milliseconds);
}

void KeyboardDlg::NotifyTask(int code, bool performed)
{
    m_hooks.TaskTaken(code, performed);
}

KeyboardDlg::TaskAfter KeyboardDlg::AfterStepOf(int code)
{
    TaskAfter after;
    switch (code) {
        case TASK_APPLY_PROFILE:
        case TASK_LOAD_KEY_LAYER:
        case TASK_WRITE_KEY_FUNCTIONS:
        case TASK_UPLOAD_MACROS:
        case TASK_WRITE_USER_KEY_COLORS: after.closeWait = true; break;
        case TASK_FACTORY_RESET:
            after.closeWait = true;
            after.enableWindow = true;
            break;
        // The windows the LCD page waits in are closed once the task is
        // done or dropped, never left open.
        case TASK_LCD_EXPORT_GIF:
        case TASK_LCD_IMPORT_GIF: after.closeLcdWait = true; break;
        case TASK_LCD_SEND: after.closeLcdSend = true; break;
        // Run, the download task closes its dialog itself; dropped, it has
        // this step only.
        case TASK_DOWNLOAD_UPDATE: after.updateDropped = true; break;
        default: break;
    }
    return after;
}

void KeyboardDlg::RunAfterSteps(const TaskAfter& after)
{
    // Never under the device-state lock: enabling the window sends to the UI thread.
    if (after.enableWindow) EnableWindow(1);
    if (after.closeWait) CloseWaitDialog();
    if (after.closeLcdWait) m_pages.lcd->CloseGifWait();
    if (after.closeLcdSend) m_pages.lcd->CloseSendProgress();
    if (after.updateDropped) {
        CloseUpdateDialog();
        ::PostMessageW(GetSafeHwnd(), KBM_VERSION_RESULT, 2, 0);
    }
}

KeyboardDlg::TaskAfter KeyboardDlg::TakeAllTasks()
{
    TaskAfter all;
    const std::vector<Task> dropped = m_taskQueue.TakeAll();
    // What the dropped writes stored goes back, or their keyboards are
    // marked for their next load (KeyboardSync::Settle).
    m_sync.Drop(dropped);
    for (const Task& task : dropped) {
        if (auto* pick = std::get_if<DevicePickData>(&task.data))
            all.droppedPick = pick->deviceType;
        if (auto* reset = std::get_if<FactoryResetData>(&task.data))
            all.droppedReset = reset->deviceType;
        const int code = task.code;
        TaskAfter after = AfterStepOf(code);
        all.closeWait |= after.closeWait;
        all.enableWindow |= after.enableWindow;
        all.closeLcdWait |= after.closeLcdWait;
        all.closeLcdSend |= after.closeLcdSend;
        all.updateDropped |= after.updateDropped;
        NotifyTask(code, false);
    }
    return all;
}

void KeyboardDlg::FlushTasks()
{
    RunAfterSteps(TakeAllTasks());
}

void KeyboardDlg::CloseWaitDialog()
{
    m_waitDlg.Close(IDOK);
}

void KeyboardDlg::Run()
{
    if (m_workerPaused.load()) return;
    // The worker's own work (its idle step, the window's tasks: start-up, a
    // card picked, a keyboard that comes or goes) stores into the file open;
    // a page's task stores only for its load (KeyboardRule::Act, within this one).
    const DeviceDataDB::ForModel ownWork{DeviceDataDB::ForModel::OpenFile{}};
    Task task;
    if (m_taskQueue.TakeFront(task)) {
        RunTask(task);
        m_taskQueue.Done();
        return;
    }
    IdleStep();
}

DWORD KeyboardDlg::IdleWaitMs()
{
    if (m_workerPaused.load() || !m_taskQueue.IsEmpty()) return 0;
    return m_connection.present.load() ? 0 : 1000;
}

void KeyboardDlg::RunTask(const Task& task)
{
    const int code = task.code;
    // What the task queues is for its load; a device change moves it on.
    const KeyboardScope::Acting acting(task.load);
    // What it writes reaches its keyboard only while that load is current.
    const HidDeviceManager::Gate gate(&ForCurrentLoad, &m_scope);
    if (code == TASK_DEVICE_ARRIVED || code == TASK_DEVICE_REMOVED) {
        // These pause and take the device-state lock themselves.
        Trd_DeviceChanged(code == TASK_DEVICE_ARRIVED ? "Trd_DeviceInstall \n"
                                                      : "Trd_DeviceUnInstall \n");
        if (m_connection.present && m_connection.connected) m_connection.reopenSession = 1;
        NotifyTask(code, true);
        return;
    }
    if (code == TASK_CHECK_VERSION || code == TASK_DOWNLOAD_UPDATE) {
        // Network and file work: it uses no device state and may take long,
        // so it runs without the device-state lock.
        if (code == TASK_CHECK_VERSION) {
            CheckSoftwareVersion();
        } else {
            // The version the owner was asked about comes with the task.
            const auto* update = std::get_if<UpdateVersionData>(&task.data);
            DownloadSoftwareUpdate(update ? update->version : std::wstring());
            Pause(100);
            CloseUpdateDialog();
            Pause(100);
        }
        if (m_connection.present && m_connection.connected) m_connection.reopenSession = 1;
        NotifyTask(code, true);
        return;
    }
    // A write of a load that is not the current one any more (or whose
    // keyboard the device state is not for yet) is dropped.
    const auto forPickedNow = [this, &task] {
        return m_scope.IsCurrent(task.load) && task.keyboard == m_connection.type.load();
    };
    bool forPicked = forPickedNow();
    if (code == TASK_LCD_COMMAND) {
        // The page's Apply: storing the animation and sending it are the
        // page's (its strip, its questions), asked for from here with the
        // layer and the slot the task carries.
        if (!forPicked) {
            NotifyTask(code, false);
            return;
        }
        if (auto* command = std::get_if<LcdCommandData>(&task.data))
            ::PostMessageW(GetSafeHwnd(), KBM_LCD_APPLY, WPARAM(command->ledId),
                           LPARAM(command->slot));
        NotifyTask(code, true);
        return;
    }
    if (code == TASK_LCD_IMPORT_GIF || code == TASK_LCD_EXPORT_GIF) {
        // Files on the computer alone: no keyboard and no device state, but
        // the layers of the keyboard's file and folder: one for a keyboard no
        // longer picked is dropped. The page waits until its wait window is
        // closed (a dropped job tells it never ran).
        if (forPicked)
            if (auto* gif = std::get_if<LcdGifData>(&task.data))
                m_pages.lcd->RunGifTask(code, *gif);
        RunAfterSteps(AfterStepOf(code));
        NotifyTask(code, forPicked);
        return;
    }
    TaskAfter after = AfterStepOf(code);
    bool performed = false;
    {
        CAutoLock hold(m_board.lock);
        // Looked at again once the device state is the worker's: a pick the
        // owner made while it waited for it drops the task too.
        forPicked = forPicked && forPickedNow();
        // The rows the pages stored for this write so far: dropped once the
        // keyboard confirms it, put back when it does not.
        KeyboardSync::InHand inHand = m_sync.Take(task);
        bool confirmed = true;
        // The owner confirmed the reset: the model's database is renewed
        // whether or not the keyboard is there to be reset.
        if (auto* reset = std::get_if<FactoryResetData>(&task.data))
            RenewDatabase(reset->deviceType);
        if (IsWindowTask(code)) {
            performed = true;
            switch (code) {
                case TASK_INIT: InitRuntime(); break;
                case TASK_DEVICE_SELECTED:
                    if (auto* pick = std::get_if<DevicePickData>(&task.data))
                        TakeUpPick(pick->deviceType);
                    ReloadDevice();
                    break;
                default: break;
            }
        } else if (m_connection.present && m_connection.connected && forPicked) {
            performed = true;
            // What it stores goes into its load's file while the load is current.
            const KeyboardRule::Act act = m_rule.ActFor(task.load, KeyboardRule::Act::Kind::Worker);
            switch (code) {
                case TASK_RELOAD_PROFILES: ReloadProfiles(); break;
                case TASK_APPLY_PROFILE: confirmed = ApplyProfileToDevice(); break;
                case TASK_LOAD_KEY_LAYER: LoadKeyAssignments(m_currentProfile); break;
                case TASK_WRITE_KEY_FUNCTIONS:
                    if (auto* write = std::get_if<KeyWriteData>(&task.data))
                        confirmed = SetKeyMacroData(*write);
                    break;
                case TASK_UPLOAD_MACROS: confirmed = UploadMacros(); break;
                // The lighting and matrix tasks send what the file stores
                // now for the zone or the screen they name; one that names
                // none has nothing to send.
                case TASK_WRITE_USER_LIGHT_MODE:
                case TASK_WRITE_LIGHT_MODE:
                case TASK_RESEND_LIGHT_MODE:
                    if (auto* write = std::get_if<LightModeData>(&task.data))
                        confirmed = SendLightMode(*write);
                    break;
                case TASK_WRITE_MATRIX_MODE:
                    if (auto* write = std::get_if<MatrixModeData>(&task.data))
                        confirmed = SendMatrixMode(*write);
                    break;
                case TASK_READ_MATRIX_COLORS: ReadMatrixColors(); break;
                case TASK_WRITE_PERFORMANCE: confirmed = SendPerformanceSettings(); break;
                case TASK_WRITE_MATRIX_COLORS:
                    if (auto* picture = std::get_if<MatrixColoursData>(&task.data))
                        confirmed = WriteMatrixColors(*picture);
                    break;
                case TASK_READ_USER_KEY_COLORS:
                    if (auto* read = std::get_if<UserKeyColoursData>(&task.data))
                        ReadUserKeyColors(*read);
                    break;
                case TASK_WRITE_USER_KEY_COLORS:
                    if (auto* write = std::get_if<UserKeyColoursData>(&task.data))
                        confirmed = WriteUserKeyColors(*write);
                    break;
                case TASK_FACTORY_RESET: FactoryReset(); break;
                case TASK_START_EFFECT_STREAM: StartEffectStream(); break;
                case TASK_DOWNLOAD_FIRMWARE_TOOL: DownloadFirmwareTool(); break;
                case TASK_LCD_SEND:
                    if (auto* send = std::get_if<LcdSendData>(&task.data))
                        confirmed = m_pages.lcd->SendToKeyboard(*send);
                    break;
                default: break;  // a code without a runner is taken and ignored
            }
        }
        // Landed, not confirmed or dropped (its load or its keyboard went
        // first): one way for each. A write the owner's pick cut short puts
        // back what it had not sent, and its keyboard's next load writes its
        // file (part of it may be there).
        const bool cut = performed && !confirmed && ActingLoadOver(m_scope);
        m_sync.Settle(task,
                      !performed  ? KeyboardSync::Outcome::Dropped
                      : cut       ? KeyboardSync::Outcome::Cut
                      : confirmed ? KeyboardSync::Outcome::Landed
                                  : KeyboardSync::Outcome::NotConfirmed,
                      std::move(inHand));
        if (m_connection.present && m_connection.connected) m_connection.reopenSession = 1;
    }
    // A dropped task closes its wait and gives the window back too, or the
    // dialog would wait for ever.
    RunAfterSteps(after);
    if (performed && after.closeWait) Pause(100);
    NotifyTask(code, performed);
}

void KeyboardDlg::IdleStep()
{
    EffectStream& effects = m_pages.effects->Stream();
    EffectStepInputs effect;
    if (!m_connection.present) {
        effects.Post(effect);
        return;
    }
    bool matrix = false;
    {
        CAutoLock hold(m_board.lock);
        WEXA::MControl* home = Ctl(ids::main::kHomePanel);
        const bool homeShown = home && home->IsVisible();
        bool stream = true;
        if (m_currentPage == ids::main::kLightingTabItem) {
            if (IsWindowVisible() && m_liveKeyColors) ReadLiveKeyColors();
        } else if (!m_connection.connected) {
            stream = false;
        } else if (effects.Streaming() && !homeShown) {
            effect = effects.TakeInputs(
                m_board.keyGridRows, m_board.keyGridColumns, m_connection.type,
                m_currentPage != ids::main::kEffectsTabItem, m_connection.layoutSerial.load());
        }
        matrix = stream && m_connection.connected && m_pages.matrix->Streaming() && !homeShown;
    }
    // The effect panel's colours are computed on the colour maker's thread,
    // without the device-state lock (with layers its drawing takes long, and a
    // pick or a reset on the window's thread would wait for it step after
    // step): the worker reads the colours the panel holds, and its tick never
    // waits for a computation.
    effects.Post(effect);
    const bool posted = effect.run;
    if (effect.run && !effects.ReadColours(effect)) effect.run = false;
    if (effect.run || matrix) {
        CAutoLock hold(m_board.lock);
        if (effect.run) SendEffectColours(effect);
        if (matrix && m_connection.connected && m_pages.matrix->Streaming()) {
            // The window's tick steps the matrix preview only while its page
            // is shown; off that page the worker steps it, so that the
            // keyboard's screen goes on as it did.
            WEXA::MatrixScreen* screen = CtlAs<WEXA::MatrixScreen>(ids::matrix::kScreen);
            if (screen && !screen->IsShown()) screen->OnTimer();
            SendMatrixFrame();
        }
    }
    // The maker computes the next tick's colours once this tick's frame is out.
    if (posted) effects.Wake();
    // A change the keyboards report is made from the load current now, never
    // over a pick the owner makes meanwhile.
    const KeyboardScope::Acting acting(m_scope.Load());
    PollDeviceNotify();
}

// A keyboard came or went: the queued tasks are dropped, the device list is
// scanned again and the selected keyboard connected. `trace` names the change
// in the debug output.
void KeyboardDlg::Trd_DeviceChanged(const char* trace)
{
    Pause(200);
    TaskAfter after;
    {
        CAutoLock hold(m_board.lock);
        after = TakeAllTasks();
        // A reset the change dropped renews its database all the same, and a
        // pick it dropped is taken up (the window shows its pages already),
        // and connected below.
        if (after.droppedReset) RenewDatabase(after.droppedReset);
        if (after.droppedPick) TakeUpPick(after.droppedPick);
        if (m_connection.changedType == m_connection.type) {
            // The keyboard picked went or came: a new load, nothing chosen
            // before it is acted on.
            ChangeKeyboard(m_connection.type);
            SelectMainTab(0);
        }
        OutputDebugStringA(trace);
        m_connection.effectStreamStarted =
            false;  // a keyboard that came or went starts its stream anew
        ScanDevices();
        ConnectSelectedDevice();
    }
    RunAfterSteps(after);
}

void KeyboardDlg::TakeUpPick(int deviceType)
{
    CAutoLock hold(m_board.lock);
    // The pick the task carries, unless the owner picked again since its
    // load began: then the owner's newest pick. The worker acts for the
    // current load from here on.
    unsigned load = 0;
    int picked = 0;
    const unsigned current = m_scope.Current(picked);
    if (KeyboardScope::Acting::Current(load) && load != current) {
        if (m_scope.OwnerPickedSince(load) && picked > 0) deviceType = picked;
        KeyboardScope::Acting::MoveTo(current);
    }
    HidDeviceManager& manager = HidDeviceManager::Instance();
    manager.m_selectedDeviceType = deviceType;
    manager.m_currentDevice = nullptr;
    m_connection.type = deviceType;
    SelectDevice(deviceType);
}

void KeyboardDlg::ReloadDevice()
{
    CAutoLock hold(m_board.lock);
    m_connection.effectStreamStarted = false;
    ScanDevices();
    ConnectSelectedDevice();
    // The pick checked again before the load: the owner's pick made since
    // loads by its own task, and nothing of the model read before is loaded
    // (nor written to its keyboard) after it.
    unsigned load = 0;
    if (!KeyboardScope::Acting::Current(load)) load = m_scope.Load();
    if (!m_scope.IsCurrent(load)) return;
    // What the load stores goes into its keyboard's file, while it is current.
    const KeyboardRule::Act act = m_rule.ActFor(load, KeyboardRule::Act::Kind::Worker);
    ReloadProfiles();
}

void KeyboardDlg::ReloadProfiles()
{
    CAutoLock hold(m_board.lock);
    LoadProfiles();
    if (m_currentPage == ids::main::kLightingTabItem && m_pages.lighting->Mode() >= 128)
        m_pages.lighting->PageShown();
    // The effect page opened while the load ran started nothing: it shows
    // the profile's effect now, and the stream starts.
    if (m_currentPage == ids::main::kEffectsTabItem && !m_connection.effectStreamStarted) {
        m_pages.effects->PageShown();
        AppendTask(TASK_START_EFFECT_STREAM);
    }
}

bool KeyboardDlg::SendLightMode(const LightModeData& write)
{
    int mode = 0;
    if (!SettingsBlockWriter(HidDeviceManager::Instance(), *DeviceDataDB::Instance(),
                             m_board.deviceInfo)
             .SendZone(write.profile, write.zone, &mode))
        return false;
    KeyboardCtrl* picture = CtlAs<KeyboardCtrl>(ids::main::kKeyboardPicture);
    if (picture && !m_liveKeyColors && mode < 128) {
        // The lighting page's picture shows the mode just sent.
        if (m_currentPage == ids::main::kLightingTabItem)
            m_pages.lighting->ShowLightingOnPicture();
        else
            picture->ResetAllItemsColor(0xF1F1F1);
    }
    return true;
}

void KeyboardDlg::ReadLiveKeyColors()
{
    std::map<int, COLORREF> seen;
    const bool read =
        Colours().ReadLiveKeyColors(m_pages.lighting->Mode(), m_board.deviceInfo.generation, seen);
    KeyboardCtrl* picture = CtlAs<KeyboardCtrl>(ids::main::kKeyboardPicture);
    if (!read || !picture) return;
    for (const auto& key : seen) picture->SetKeyColor(key.first, key.second);
    picture->UpdateControl(1, 0);
}

void KeyboardDlg::SendEffectColours(const EffectStepInputs& inputs)
{
    // A pick, a layout or a keyboard change since the inputs were read: these
    // colours belong to keys that may be gone, and the stream may be over.
    const EffectStream& stream = m_pages.effects->Stream();
    if (!m_connection.connected || !stream.Streaming() || m_connection.type != inputs.deviceType ||
        m_connection.layoutSerial.load() != inputs.layoutSerial)
        return;
    // The frame carries its keyboard and its colours.
    SendEffectFrame(inputs.deviceType, stream.Items());
}

void KeyboardDlg::SendMatrixFrame()
{
    Colours().SendMatrixFrame(m_connection.type, m_pages.matrix->Picture().cells);
}
