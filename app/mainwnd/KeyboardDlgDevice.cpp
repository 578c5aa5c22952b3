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
#include "pages/EffectsPage.h"
#include "pages/LightingPage.h"
#include "pages/MatrixPage.h"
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
#include "pages/ids/MatrixIds.h"
#include "services/TextIds.h"
#include "mainwnd/PagePanel.h"

using WEXA::KeyboardCtrl;
using WEXA::MATRIXITEM_INFO;
using WEXA::MatrixScreen;

namespace {

HidDeviceManager& Hid()
{
    return HidDeviceManager::Instance();
}

using pages::Db;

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

void KeyboardDlg::QueueKeyWrite(const KeyTarget& target, const KeyMacroData* before)
{
    KeyWriteData write;
    write.target = target;
    if (before) {
        write.hasBefore = true;
        write.before = *before;
    }
    AppendTask(Task{TASK_WRITE_KEY_FUNCTIONS, write});
}

bool KeyboardDlg::SetKeyMacroData(const KeyWriteData& write)
{
    // Not confirmed, the change and those queued behind it are put back
    // (KeyboardSync::Settle): their tasks then write the rows put back.
    return KeyTables().WriteKeyFunctions(m_currentProfile, write.target);
}

void KeyboardDlg::SyncWindow::ShowKeyRows(const std::vector<KeyMacroData>& rows)
{
    KeyboardCtrl* picture = m_dlg.CtlAs<KeyboardCtrl>(ids::main::kKeyboardPicture);
    if (!picture) return;
    for (const KeyMacroData& row : rows)
        if (row.profile == m_dlg.m_currentProfile && row.fn_layer == m_dlg.m_currentFnLayer)
            ShowKeyFunctionOn(picture, row);
    picture->UpdateControl(1, 0);
}

bool KeyboardDlg::SyncWindow::PostNotKept()
{
    return ::PostMessageW(m_dlg.GetSafeHwnd(), KBM_WRITE_NOT_CONFIRMED, 0, 0) != 0;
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

LONG KeyboardDlg::RestoreDefaultKeys()
{
    // From the default tables as the worker last read them: a task holds the
    // device state for as long as the keyboard takes to answer, and the press
    // does not wait for it.
    KeyMaps defaults = *m_board.KeyDefaults();
    const int key = m_selectedKey;
    const int layer = m_currentFnLayer;
    const RestoreResult result = KeyTableRoutines(Hid(), Db(), KeyFuncCodec::Default(), defaults)
                                     .RestoreDefaultKeys(m_currentProfile, layer, key);
    if (result.restored) {
        if (key <= 0) {
            LoadKeyAssignments(m_currentProfile);
            QueueKeyWrite(KeyTarget::Layer(layer));
        } else {
            if (auto* picture = CtlAs<KeyboardCtrl>(ids::main::kKeyboardPicture)) {
                const KeyMacroData& row = result.rows.front();
                picture->SetKeyItemInfo(key, KeyFunctionLabel(picture, row), 2,
                                        KeyFunctionName(row));
                picture->UpdateControl(1, 0);
            }
            QueueKeyWrite(KeyTarget::Key(layer, key));
        }
        return 1;
    }
    // Not stored (told why): the keys keep what they have, here and on the
    // keyboard.
    if (result.refused) ReportStoreFailure();
    return 0;
}

void KeyboardDlg::LoadKeyAssignments(int profile)
{
    KeyboardCtrl* picture = CtlAs<KeyboardCtrl>(ids::main::kKeyboardPicture);
    if (!picture) return;
    picture->ResetAllItemCheck(0);
    picture->ResetTipKey();
    std::vector<KeyMacroData*> rows;
    Db().GetLayerKeyMacros(profile, m_currentFnLayer, rows);
    for (const KeyMacroData* row : rows) ShowKeyFunctionOn(picture, *row);
    FreeRecordList(rows);
    // The key picked on the custom-keys page stays picked where the owner
    // sees it (another layer's functions shown on the same keys); off that
    // page no key stays picked unseen.
    const int picked = m_selectedKey;
    if (picked > 0 && m_currentPage == ids::main::kCustomKeysTabItem)
        picture->SetPressedKey(picked);
    else if (picked > 0)
        m_selectedKey = -2;
}

void KeyboardDlg::RenameKeyAssignments()
{
    KeyboardCtrl* picture = CtlAs<KeyboardCtrl>(ids::main::kKeyboardPicture);
    if (!picture || !m_config.Has(ProgramConfig::kKeyAssignments)) return;
    std::vector<KeyMacroData*> rows;
    Db().GetLayerKeyMacros(m_currentProfile, m_currentFnLayer, rows);
    for (const KeyMacroData* row : rows) ShowKeyFunctionOn(picture, *row);
    FreeRecordList(rows);
    picture->UpdateControl(1, 0);
}

bool KeyboardDlg::UploadMacros()
{
    return ::UploadMacros(Hid(), Db(), m_board.deviceInfo.macroStorage);
}

bool KeyboardDlg::SendLightMode(const LightModeData& write)
{
    int mode = 0;
    if (!SettingsBlockWriter(Hid(), Db(), m_board.deviceInfo)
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

void KeyboardDlg::StartEffectStream()
{
    // The main tab's handler only queues the task; the routine sets the flag, and
    // a keyboard change clears it.
    Colours().StartEffectStream();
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

void KeyboardDlg::SendEffectFrame(int deviceType, const std::vector<KeyColour>& items)
{
    Colours().SendEffectFrame(deviceType, items);
}

void KeyboardDlg::SendMatrixFrame()
{
    Colours().SendMatrixFrame(m_connection.type, m_pages.matrix->Picture().cells);
}
