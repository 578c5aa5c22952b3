// KeyboardDlg: the keys' functions on the keyboard picture and their writes
// queued: a key write, the rows put back shown, a profile's layer shown, the
// defaults restored (a key, a layer, the keys of a deleted macro). It calls no
// page: the pages' host asks it.
#include "KeyboardCtrl.h"
#include "device/KeyFuncCodec.h"
#include "device/KeyTables.h"
#include "mainwnd/KeyLegend.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"

using WEXA::KeyboardCtrl;

namespace {

HidDeviceManager& Hid()
{
    return HidDeviceManager::Instance();
}

DeviceDataDB& Db()
{
    return *DeviceDataDB::Instance();
}

}  // namespace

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

LONG KeyboardDlg::ResetKeysBoundToMacro(int macroId)
{
    // The defaults as the worker last read them: the press does not wait for
    // a task that holds the device state while the keyboard answers.
    const std::shared_ptr<const KeyMaps> defaults = m_board.KeyDefaults();
    bool matched = false;
    std::vector<KeyMacroData*> rows;
    std::vector<KeyMacroData> reset;
    Db().GetAllKeyMacros(rows);
    for (const KeyMacroData* row : rows) {
        if (row->macro_type != 3 || row->macro_value != macroId) continue;
        matched = true;
        // Each row gets the default of its own Fn layer.
        uint8_t record[3] = {0, 0, 0};
        auto index = defaults->keyCodeToIndex.find(row->key_code);
        if (index == defaults->keyCodeToIndex.end()) continue;
        const int at = index->second * 3;
        if (row->fn_layer >= 0 && row->fn_layer < kFnLayers && at >= 0 &&
            at + 3 <= kDefaultTableSize) {
            for (int b = 0; b < 3; ++b) record[b] = defaults->defaultTables[row->fn_layer][at + b];
        }
        KeyMacroData stored;
        if (!Db().GetKeyMacro(row->profile, row->fn_layer, row->key_code, stored)) continue;
        DecodeKeyFunction(record, stored);
        reset.push_back(stored);
    }
    FreeRecordList(rows);
    // The keys go back together, or (told why) all keep the macro.
    const bool refused = !reset.empty() && !Db().UpdateKeyMacros(reset);
    if (matched) LoadKeyAssignments(m_currentProfile);
    if (refused) ReportStoreFailure();
    if (!matched) return 0;
    ClearPickedKeys();
    AppendTask(TASK_UPLOAD_MACROS);
    QueueKeyWrite(KeyTarget::All());
    return 1;
}
