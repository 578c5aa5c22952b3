// KeyboardSync: the pending store, the keyboards' out-of-step record and the
// one way back for a write that does not land (see KeyboardSync.h).
#include "mainwnd/KeyboardSync.h"

#include <set>
#include <tuple>
#include <utility>

#include "services/AppEnvironment.h"
#include "services/SafePaths.h"
#include "services/TextConvert.h"
#include "services/db/DeviceDataDB.h"

namespace {

const int kMatrixLightType = 16;

DeviceDataDB& Db()
{
    return *DeviceDataDB::Instance();
}

PendingWriter LightWriterOf(int type)
{
    return type == kMatrixLightType ? PendingWriter::Matrix : PendingWriter::Light;
}

// The file of a model by its name, as the database names an open one.
std::string FileOfModel(const std::wstring& name)
{
    if (!IsPlainFileName(name)) return std::string();
    return Utf16ToUtf8(DeviceDataDB::MakeFilePath(GetDataFolder().c_str(), name.c_str()));
}

// One row as it was, into the file it was stored in (open in `db`) or
// nowhere; false when it did not go back.
bool PutBackRow(DeviceDataDB& db, const StoredBefore& row)
{
    const DeviceDataDB::ForModel only(row.model.c_str());
    switch (row.kind) {
        case StoredBefore::LightRow:
            return !row.existed || db.UpdateLight(row.profile, row.type, row.mode, row.light);
        case StoredBefore::ActiveMode:
            return db.SetActiveLightMode(row.profile, row.type, row.activeMode);
        case StoredBefore::Config:
            // A value that was missing counted as 0 for every reader.
            return db.SetConfigValue(row.profile, row.key.c_str(),
                                     row.existed ? row.text.c_str() : L"0");
        case StoredBefore::UserColours:
            return db.ReplaceUserLightRgb(row.profile, row.type, row.colours);
        case StoredBefore::MacroEvents: return db.ReplaceMacroRecords(row.type, row.events);
        case StoredBefore::MacroAdded: return db.DeleteMacro(row.type);
        case StoredBefore::MacroDeleted: return db.RestoreMacro(row.macro, row.events);
    }
    return false;
}

// Rows (newest first) and key rows of one model that could not go back
// through the open file (another keyboard's is open) go back into their own
// file at once, through a connection of its own, all or none: the promise
// that the file holds what its keyboard holds does not wait for its next
// load, which may come only after the program ended. False when they did not.
bool PutBackAside(const std::wstring& model, const std::vector<const StoredBefore*>& rows,
                  const std::vector<KeyMacroData>& keys)
{
    return Db().ChangeFileAside(GetDataFolder().c_str(), model.c_str(), [&](DeviceDataDB& file) {
        for (const StoredBefore* row : rows)
            if (!PutBackRow(file, *row)) return false;
        for (const KeyMacroData& key : keys)
            if (!file.UpdateKeyMacro(key)) return false;
        return true;
    });
}

}  // namespace

// ---- the pages' stores -----------------------------------------------------

bool KeyboardSync::Keep(PendingWriter writer, StoredBefore& before,
                        const std::function<bool()>& store)
{
    return m_pending.Store(writer, before, [&] {
        // The file's lock held from the stamp to the store: no other model's
        // file is opened between them.
        CAutoLock hold(Db().m_lock);
        before.model = Db().ModelName();
        return store();
    });
}

bool KeyboardSync::StoreLight(int profile, int type, int mode, const LightData& row)
{
    StoredBefore before;
    before.kind = StoredBefore::LightRow;
    before.profile = profile;
    before.type = type;
    before.mode = mode;
    return Keep(LightWriterOf(type), before, [&] {
        before.existed = Db().GetLight(profile, type, mode, before.light);
        return Db().UpdateLight(profile, type, mode, row);
    });
}

bool KeyboardSync::StoreActiveLightMode(int profile, int type, int mode)
{
    StoredBefore before;
    before.kind = StoredBefore::ActiveMode;
    before.profile = profile;
    before.type = type;
    return Keep(LightWriterOf(type), before, [&] {
        before.existed = true;
        before.activeMode = Db().GetActiveLightMode(profile, type);
        before.changed = before.activeMode != mode;
        return Db().SetActiveLightMode(profile, type, mode);
    });
}

bool KeyboardSync::StoreConfigValue(PendingWriter writer, int profile, const wchar_t* key,
                                    const wchar_t* value)
{
    StoredBefore before;
    before.kind = StoredBefore::Config;
    before.profile = profile;
    before.key = key;
    return Keep(writer, before, [&] {
        CString text;
        before.existed = Db().GetConfigValue(profile, key, text);
        before.text = text.GetString();
        before.changed = !before.existed || before.text != value;
        // A value not there yet (a key earlier versions did not keep) is added.
        return Db().StoreConfigValue(profile, key, value);
    });
}

bool KeyboardSync::StoreUserKeyColours(int profile, int userMode,
                                       const std::vector<UserLightRgbData>& colours)
{
    StoredBefore before;
    before.kind = StoredBefore::UserColours;
    before.profile = profile;
    before.type = userMode;
    return Keep(PendingWriter::UserColours, before, [&] {
        std::vector<UserLightRgbData*> rows;
        Db().GetUserLightRgb(profile, userMode, rows);
        for (const UserLightRgbData* row : rows) before.colours.push_back(*row);
        FreeRecordList(rows);
        before.existed = true;
        return Db().ReplaceUserLightRgb(profile, userMode, colours);
    });
}

bool KeyboardSync::StoreMacroEvents(int macroId, const std::vector<MacroRecordData>& events,
                                    const std::string* file, bool* otherFile)
{
    StoredBefore before;
    before.kind = StoredBefore::MacroEvents;
    before.type = macroId;
    bool elsewhere = false;
    const bool stored = Keep(PendingWriter::Macros, before, [&] {
        // The file looked at stays open until the events are in it (Keep
        // holds its lock): a model picked meanwhile closes it after.
        if (file && (!Db().IsOpened() || Db().GetPath() != *file)) {
            elsewhere = true;
            return false;
        }
        std::vector<MacroRecordData*> rows;
        Db().GetMacroRecords(macroId, rows);
        for (const MacroRecordData* row : rows) before.events.push_back(*row);
        FreeRecordList(rows);
        before.existed = true;
        return Db().ReplaceMacroRecords(macroId, events);
    });
    if (otherFile) *otherFile = elsewhere;
    return stored;
}

int KeyboardSync::StoreNewMacro(const wchar_t* name)
{
    StoredBefore before;
    before.kind = StoredBefore::MacroAdded;
    int macroId = 0;
    Keep(PendingWriter::Macros, before, [&] {
        macroId = Db().AddMacro(name);
        // Kept under its new id: the entry is made once the row is stored.
        before.type = macroId;
        return macroId > 0;
    });
    return macroId;
}

bool KeyboardSync::StoreDeletedMacro(int macroId)
{
    StoredBefore before;
    before.kind = StoredBefore::MacroDeleted;
    before.type = macroId;
    return Keep(PendingWriter::Macros, before, [&] {
        if (!Db().GetMacro(macroId, before.macro)) return false;
        std::vector<MacroRecordData*> rows;
        Db().GetMacroRecords(macroId, rows);
        for (const MacroRecordData* row : rows) before.events.push_back(*row);
        FreeRecordList(rows);
        before.existed = true;
        return Db().DeleteMacro(macroId);
    });
}

// ---- the record ------------------------------------------------------------

void KeyboardSync::SetHeld(const std::string& file, WriteConfirmation::Held held)
{
    m_record.Change(file, [held](WriteConfirmation::Memory& keyboard) { keyboard.held = held; });
}

void KeyboardSync::MacrosLeftUnsent(const std::string& file)
{
    m_record.Change(file,
                    [](WriteConfirmation::Memory& keyboard) { keyboard.macrosUnfinished = true; });
}

void KeyboardSync::Mark(const std::string& file, bool macros)
{
    if (macros)
        MacrosLeftUnsent(file);
    else
        SetHeld(file, WriteConfirmation::Held::ApplyUnfinished);
}

// ---- the end of a write ----------------------------------------------------

KeyboardSync::InHand KeyboardSync::Take(const Task& task)
{
    InHand inHand;
    inHand.writes = PendingWriterOfTask(task.code, inHand.writer);
    if (inHand.writes) inHand.stored = m_pending.Take(inHand.writer);
    return inHand;
}

bool KeyboardSync::PutBack(std::vector<StoredBefore> rows, std::vector<std::string>& files)
{
    // For a row changed several times, the oldest entry is what the keyboard
    // holds; newest first, each entry undoes its own store.
    std::vector<const StoredBefore*> kept;
    for (const StoredBefore& row : rows) {
        bool seen = false;
        for (const StoredBefore* earlier : kept) seen = seen || earlier->SameRowAs(row);
        if (!seen) kept.push_back(&row);
    }
    // Those that could not go back through the open file, by model, newest
    // first as here.
    std::map<std::wstring, std::vector<const StoredBefore*>> refused;
    for (auto row = kept.rbegin(); row != kept.rend(); ++row)
        if (!PutBackRow(Db(), **row)) refused[(*row)->model].push_back(*row);
    bool all = true;
    for (const auto& model : refused) {
        if (PutBackAside(model.first, model.second, {})) continue;
        all = false;
        files.push_back(FileOfModel(model.first));
        // Owed to its file, newest first as here.
        std::lock_guard<std::mutex> hold(m_owedLock);
        for (const StoredBefore* row : model.second) m_owed[model.first].rows.push_back(*row);
    }
    return all;
}

bool KeyboardSync::PutBackKeys(const std::vector<KeyWriteData>& writes, bool& any,
                               std::vector<std::string>& files)
{
    // The oldest row of each key is what the keyboard holds.
    std::set<std::tuple<int, int, int>> done;
    std::vector<KeyMacroData> shown;
    std::map<std::wstring, std::vector<KeyMacroData>> refused;
    for (const KeyWriteData& write : writes) {
        if (!write.hasBefore) continue;
        const KeyMacroData& row = write.before;
        if (!done.insert(std::make_tuple(row.profile, row.fn_layer, row.key_code)).second) continue;
        any = true;
        const DeviceDataDB::ForModel only(write.model.c_str());
        if (Db().UpdateKeyMacro(row))
            shown.push_back(row);
        else
            refused[write.model].push_back(row);
    }
    if (!shown.empty()) m_window.ShowKeyRows(shown);
    bool all = true;
    for (const auto& model : refused) {
        if (PutBackAside(model.first, {}, model.second)) continue;
        all = false;
        files.push_back(FileOfModel(model.first));
        std::lock_guard<std::mutex> hold(m_owedLock);
        Owed& owed = m_owed[model.first];
        owed.keys.insert(owed.keys.end(), model.second.begin(), model.second.end());
    }
    return all;
}

void KeyboardSync::Settle(const Task& task, Outcome outcome, InHand inHand)
{
    const bool macros = task.code == TASK_UPLOAD_MACROS;
    const std::string file = m_window.FileOf(task.keyboard);
    if (outcome == Outcome::Landed) {
        if (macros)
            m_record.Change(file, [](WriteConfirmation::Memory& keyboard) {
                keyboard.macrosUnfinished = false;
            });
        return;
    }
    const bool notConfirmed = outcome == Outcome::NotConfirmed;
    // A write not confirmed is told even when it carried nothing newly
    // stored; a dropped one only when it puts something back.
    bool tell = notConfirmed;
    // The files a row could not go back into (another keyboard's is open,
    // or another program holds it): their keyboards are marked instead.
    std::vector<std::string> unmended;
    // The rows stored for the write, and those stored behind it while it
    // ran or waited: the keyboard holds none of them. A write queued behind
    // then reads what is put back.
    if (inHand.writes) {
        for (StoredBefore& later : m_pending.Take(inHand.writer))
            inHand.stored.push_back(std::move(later));
        if (!inHand.stored.empty()) {
            tell = true;
            PutBack(std::move(inHand.stored), unmended);
            m_takenBack |= Bit(inHand.writer);
        }
    }
    // A key write's row, and for one not confirmed those of the key writes
    // queued behind it (their tasks then write the rows put back).
    if (const auto* write = std::get_if<KeyWriteData>(&task.data)) {
        std::vector<KeyWriteData> writes{*write};
        if (notConfirmed)
            m_queue.ForEachQueued([&writes](Task& later) {
                auto* queued = std::get_if<KeyWriteData>(&later.data);
                if (!queued || !queued->hasBefore) return;
                writes.push_back(*queued);
                queued->hasBefore = false;  // put back once, here
            });
        bool any = false;
        PutBackKeys(writes, any, unmended);
        tell = tell || any;
    }
    // What a load writes to its keyboard: the settings and keys of its
    // profile (an apply), and the macros. Part of a write not confirmed may
    // be there; an apply or an upload that never ran leaves the keyboard
    // with the profile or macros before while its file has the new ones
    // (stored outside the pending store).
    const bool loadWrites =
        inHand.writes || task.code == TASK_WRITE_KEY_FUNCTIONS || task.code == TASK_APPLY_PROFILE;
    // A key write that carries no row to put back (a layer restored, the
    // keys sent again after a macro went) leaves its file with keys the
    // keyboard may not hold; so does any write cut partway.
    const auto* keys = std::get_if<KeyWriteData>(&task.data);
    const bool keysKeptInFile = keys && !keys->hasBefore;
    if (loadWrites && (notConfirmed || outcome == Outcome::Cut || macros || keysKeptInFile ||
                       task.code == TASK_APPLY_PROFILE))
        Mark(file, macros);
    for (const std::string& other : unmended) Mark(other, macros);
    if (tell) Tell();
}

void KeyboardSync::PutBackOwed()
{
    const std::wstring model = Db().ModelName();
    Owed owed;
    {
        std::lock_guard<std::mutex> hold(m_owedLock);
        const auto found = m_owed.find(model);
        if (found == m_owed.end()) return;
        owed = std::move(found->second);
        m_owed.erase(found);
    }
    Owed still;
    for (const StoredBefore& row : owed.rows)
        if (!PutBackRow(Db(), row)) still.rows.push_back(row);
    std::vector<KeyMacroData> shown;
    for (const KeyMacroData& row : owed.keys) {
        const DeviceDataDB::ForModel only(model.c_str());
        if (Db().UpdateKeyMacro(row))
            shown.push_back(row);
        else
            still.keys.push_back(row);
    }
    if (!shown.empty()) m_window.ShowKeyRows(shown);
    // The pages show the file again (the load reads them anew as well).
    if (still.rows.size() < owed.rows.size())
        m_takenBack |= Bit(PendingWriter::Light) | Bit(PendingWriter::Matrix) |
                       Bit(PendingWriter::Performance) | Bit(PendingWriter::UserColours) |
                       Bit(PendingWriter::Macros);
    if (still.rows.empty() && still.keys.empty()) return;
    std::lock_guard<std::mutex> hold(m_owedLock);
    Owed& later = m_owed[model];
    later.rows.insert(later.rows.end(), still.rows.begin(), still.rows.end());
    later.keys.insert(later.keys.end(), still.keys.begin(), still.keys.end());
}

void KeyboardSync::Drop(const std::vector<Task>& tasks)
{
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task)
        Settle(*task, Outcome::Dropped, Take(*task));
}

void KeyboardSync::Tell()
{
    if (m_told.exchange(true)) return;
    if (!m_window.PostNotKept()) m_told = false;
}
