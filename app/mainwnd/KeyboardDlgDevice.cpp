// KeyboardDlg: the keyboard's routines, as forwards to the routines of device/
// over the process-wide device manager and database, with what the window
// shows of them on its widgets; most run on the worker. Beside them, the UI
// thread's side of a key write: queueing it, telling the owner that a write
// was not confirmed, restoring the default keys.
#include "BatteryCtrl.h"
#include "CDeviceList.h"
#include "KeyboardCtrl.h"
#include "MatrixScreen.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/KeyLegend.h"
#include "services/LanguageText.h"
#include "device/ColourTransfer.h"
#include "device/DeviceCommands.h"
#include "device/KeyFuncCodec.h"
#include "device/MacroUpload.h"
#include "device/SettingsBlock.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"

#include <set>
#include <tuple>
#include "mainwnd/ids/MainWindowIds.h"
#include "mainwnd/ids/PageIds.h"
#include "services/TextIds.h"

using WEXA::KeyboardCtrl;
using WEXA::MATRIXITEM_INFO;
using WEXA::MatrixScreen;

namespace {

HidDeviceManager& Hid()
{
    return HidDeviceManager::Instance();
}

DeviceDataDB& Db()
{
    return *DeviceDataDB::Instance();
}

CString DialogText(int id)
{
    return GetLanguageText(id);
}

}  // namespace

ColourTransfer KeyboardDlg::Colours()
{
    return ColourTransfer(Hid(), Db(), m_board.keyMaps, &m_connection.reopenSession,
                          &m_connection.effectStreamStarted);
}

KeyTableRoutines KeyboardDlg::KeyTables()
{
    return KeyTableRoutines(Hid(), Db(), KeyFuncCodec::Default(), m_board.keyMaps);
}

void KeyboardDlg::BuildKeyFunctionList()
{
    KeyFuncCodec::SetDefaultTextSource(DialogText);
    ::BuildKeyFunctionList(m_board.keyFunctions, DialogText);
}

bool KeyboardDlg::ReadDeviceInfo(bool newFile, bool* lightValuesRead)
{
    const std::string file = Db().GetPath();
    const bool readBack = m_sync.Record().Of(file).held != WriteConfirmation::Held::ApplyUnfinished;
    const DeviceInfoReadResult result =
        ::ReadDeviceInfo(Hid(), Db(), m_currentProfile, m_board.deviceInfo, readBack, newFile);
    if (lightValuesRead) *lightValuesRead = readBack && newFile && result.settingsStored;
    // What it holds is in its file now, every value of it stored.
    if (readBack && result.settingsStored)
        m_sync.Record().Change(file, [](WriteConfirmation::Memory& keyboard) {
            keyboard.held = WriteConfirmation::Held::InStep;
        });
    if (result.capabilityRead) {
        // The keyboard's own answer feeds the model's pages, once: from here
        // on every question of its screen goes to them.
        m_rule.CapabilityRead(m_connection.type, m_board.deviceInfo.matrixPresent);
        ShowModelTabs(m_connection.type);
        // The matrix screen's music animations hear the capture only on a
        // keyboard that has the screen.
        MatrixScreen* screen = PagesOf(m_connection.type).HasMatrixScreen()
                                   ? CtlAs<MatrixScreen>(ids::matrix::kScreen)
                                   : nullptr;
        m_matrixAudio.Attach(screen);
        SetMatrixScreen(screen ? &m_matrixAudio : nullptr);
        UpdateAudioListening();
    }
    // A keyboard that answers with level 0 has no battery: the badge is hidden
    // and the card shows none. A failed read leaves them as they are.
    if (result.batteryAnswered) {
        if (auto* battery = dynamic_cast<WEXA::BatteryCtrl*>(Ctl(ids::main::kBatteryStatus)))
            battery->SetBatteryInfo(result.batteryLevel, result.batteryCharging);
        ::PostMessageW(GetSafeHwnd(), KBM_BATTERY_SHOWN, 0, 0);
        if (WEXA::CDeviceList* list = DeviceList())
            list->SetDeviceBattery(m_connection.type, 0, result.batteryLevel,
                                   result.batteryCharging);
    }
    return result.Ok();
}

bool KeyboardDlg::ReadDefaultKeyTables()
{
    if (!KeyTables().ReadDefaultKeyTables()) return false;
    m_board.PublishKeyDefaults();
    return true;
}

bool KeyboardDlg::ReadLedMap()
{
    return KeyTables().ReadLedMap(m_connection.type, m_board.deviceInfo);
}

bool KeyboardDlg::ReadKeyFunctions()
{
    return KeyTables().ReadKeyFunctions(m_currentProfile);
}

bool KeyboardDlg::SetKeyMacroData(const KeyWriteData& write)
{
    // Not confirmed, the change and those queued behind it are put back
    // (KeyboardSync::Settle): their tasks then write the rows put back.
    return KeyTables().WriteKeyFunctions(m_currentProfile, write.target);
}

void KeyboardDlg::ReportUnconfirmedWrite()
{
    m_sync.Tell();
}

LONG KeyboardDlg::OnUnconfirmedWrite()
{
    // The pages show what the keyboard holds before the user reads why, and
    // again for what was put back while the message was open.
    ShowTakenBackSettings();
    AskUser(LangText(texts::kChangeNotConfirmedKeyboard), LangText(texts::kDevicePageMessageTitle),
            MessageBoxKind::Notice);
    m_sync.Told();
    ShowTakenBackSettings();
    return 1;
}

bool KeyboardDlg::UploadMacros()
{
    return ::UploadMacros(Hid(), Db(), m_board.deviceInfo.macroStorage);
}

bool KeyboardDlg::SendMatrixMode(const MatrixModeData& write)
{
    return SettingsBlockWriter(Hid(), Db(), m_board.deviceInfo).SendMatrix(write.profile);
}

bool KeyboardDlg::SendPerformanceSettings()
{
    return SettingsBlockWriter(Hid(), Db(), m_board.deviceInfo)
        .SendPerformanceSettings(m_currentProfile);
}

void KeyboardDlg::ReadUserKeyColors(const UserKeyColoursData& read)
{
    KeyboardCtrl* picture = CtlAs<KeyboardCtrl>(ids::main::kKeyboardPicture);
    std::map<int, COLORREF> colours;
    // A failed read leaves the stored colours the page shows: zeros in their
    // place would be saved by the next key press.
    if (!Colours().ReadUserKeyColors(read.userMode, colours) || !picture) return;
    picture->ResetAllItemsColor(0);
    for (const auto& key : colours) picture->SetKeyColor(key.first, key.second);
    picture->UpdateControl(1, 0);
}

bool KeyboardDlg::WriteUserKeyColors(const UserKeyColoursData& write)
{
    return Colours().WriteUserKeyColors(write.profile, write.userMode);
}

void KeyboardDlg::ReadMatrixColors()
{
    std::vector<COLORREF> cells;
    MatrixScreen* screen = CtlAs<MatrixScreen>(ids::matrix::kScreen);
    if (!Colours().ReadMatrixColors(cells) || !screen) return;
    for (MATRIXITEM_INFO* cell : screen->GetKeyItems())
        if (cell->id >= 0 && cell->id < int(cells.size())) cell->color = cells[size_t(cell->id)];
    screen->UpdateControl(1, 0);
}

bool KeyboardDlg::WriteMatrixColors(const MatrixColoursData& picture)
{
    if (Colours().WriteMatrixColors(picture.cells)) return true;
    // The picture is not stored: the preview shows the keyboard's own again,
    // where it can still be read.
    ReadMatrixColors();
    return false;
}

void KeyboardDlg::StartEffectStream()
{
    // The main tab's handler only queues the task; the routine sets the flag, and
    // a keyboard change clears it.
    Colours().StartEffectStream();
}

void KeyboardDlg::SendEffectFrame(int deviceType, const std::vector<KeyColour>& items)
{
    Colours().SendEffectFrame(deviceType, items);
}
