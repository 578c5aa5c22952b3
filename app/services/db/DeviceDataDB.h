#pragma once

// DeviceDataDB: the profile database of the keyboard model that is selected.
//
// Every keyboard model keeps its settings in its own SQLite file,
// "<data folder>db\<model>_data_2.db". The one process-wide object
// (Instance) holds the connection to the current model's file. The UI thread
// and the main window's worker thread call its table operations; each of them
// holds the object's recursive lock from start to end, so operations never
// interleave and one operation may call another. Opening, closing, creating
// and deleting the file and writing the default configuration take the same
// lock.
//
// Conventions of the table operations:
// - texts are stored as UTF-8 and come back as wide strings; a NULL column
//   reads as an empty text or 0;
// - a statement that changes rows counts as done when its step gives
//   SQLITE_OK, SQLITE_ROW or SQLITE_DONE;
// - inserts return the new row id, or 0 when nothing was inserted;
// - single-row reads return true only when a row came back and leave the
//   caller's record unchanged otherwise;
// - list reads delete the records the caller's list still holds, fill it with
//   new records (owned by the caller) and return their number;
// - without an open database every operation fails quietly: 0, false, an
//   empty list.
//
// Changes that span several rows or tables are all-or-nothing: each such
// operation runs in a savepoint of its own, and a caller that combines several
// operations into one change holds a Batch around them.
//
// The lock (m_lock) and the connection (m_db) are public: the main window
// runs a few statements of its own on the connection while holding the lock.

#include <functional>
#include <string>
#include <vector>

#include "CLock.h"
#include "CString.h"
#include "services/db/DeviceDataRecords.h"
#include "services/db/SQLiteDB.h"

// Why a change could not be stored, as far as the program can know it.
enum class StoreFailure {
    None,
    NotOpen,        // no file is open (none could be opened)
    DiskFull,       // the disk holding the file has no room left
    Locked,         // another program holds the file (after the busy time-out)
    Damaged,        // the file is not a database or is damaged
    MissingSchema,  // the file lacks a table or column the statement names
    ReadOnly,       // the file or its folder takes no writes
    Refused,        // anything else the database refused (a trigger, a constraint)
    OtherKeyboard,  // meant for another model's file than the one open (ForModel)
};

// The language text (section KB.DIALOG) that tells the user the cause.
int StoreFailureTextId(StoreFailure failure);

class DeviceDataDB
{
public:
    // The process-wide object, created on first use.
    static DeviceDataDB* Instance();

    // Several operations as one change: holds the database lock and a
    // savepoint from construction on; unless Commit succeeds, the destructor
    // rolls every change of the batch back. Batches nest.
    class Batch
    {
    public:
        explicit Batch(DeviceDataDB& db);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // True when everything of the batch is stored.
        bool Commit();

    private:
        DeviceDataDB& m_db;
        bool m_active;
    };

    // The store limit. While one lives on a thread, the table operations that
    // thread runs change only the file of the model it names, and only while
    // `still` (when given) says so: a change while another model's file is
    // open (the window moved to another keyboard meanwhile), or once `still`
    // says no, is refused before anything is written, and LastFailure says
    // OtherKeyboard. Reads are not limited. The innermost one counts. A thread
    // with none may change nothing: a store it makes is refused the same way
    // (only the schema a file is opened with is made without one). The
    // program's own work that is for no keyboard's page (start-up, the
    // worker's own tasks) names the file open when it stores (OpenFile).
    // `still` is asked under the database's lock: it may take only a leaf lock.
    class ForModel
    {
    public:
        struct OpenFile
        {};
        explicit ForModel(const wchar_t* modelName, std::function<bool()> still = {});
        explicit ForModel(OpenFile, std::function<bool()> still = {});
        ~ForModel();
        ForModel(const ForModel&) = delete;
        ForModel& operator=(const ForModel&) = delete;

    private:
        friend class DeviceDataDB;
        std::wstring m_name;
        bool m_anyModel = false;
        std::function<bool()> m_still;
        const ForModel* m_outer;
    };

    // The cause of a failure code as the wrappers note it.
    static StoreFailure Classify(const SQLiteDB::Failure& failure);
    // Why the last failed operation failed: the open's failure when no file
    // is open.
    StoreFailure LastFailure();
    // Why the last OpenDevice failed (None after a successful one).
    StoreFailure OpenFailure();

    DeviceDataDB();
    ~DeviceDataDB();

    DeviceDataDB(const DeviceDataDB&) = delete;
    DeviceDataDB& operator=(const DeviceDataDB&) = delete;

    // Full path of a model's file: folder (with trailing backslash) followed by
    // "db\<name>_data_2.db".
    static CString MakeFilePath(const wchar_t* folder, const wchar_t* name);

    // ---- file ------------------------------------------------------------
    // Opens the model's file below the data folder, creating it with the full
    // schema (and no rows) when it does not exist. A connection to another file
    // is closed first. An existing file that is not a readable profile database
    // (not SQLite, damaged, or without the profile table) is left untouched and
    // the result is false; a zero-length file holds nothing and is given the
    // schema. The result is also kept in the opened flag. A name that is no
    // plain file name (IsPlainFileName) opens nothing and gives false (the
    // connection open before is closed). The file open already stays open
    // when it can still be read; one another program has taken meanwhile is
    // closed, and the result is false as for a file held when it is opened
    // (OpenFailure says why).
    bool OpenDevice(const wchar_t* folder, const wchar_t* name);
    // Closes the connection, whatever the opened flag says, and clears the flag.
    void CloseDevice();
    // The open file, found held by another program (a change refused as
    // Locked), is let go of: closed, and counted as held at its last open,
    // so that the next OpenDevice of it takes it up again (without waiting)
    // and reads what the other program left. Nothing without an open file.
    void LetGoHeldFile();
    // The file found held by another program at its last open (or let go of
    // as held) opened again, as OpenDevice does; true when it is open now.
    // False, and nothing tried, when no file was found held.
    bool TakeUpHeldFile();
    // Deletes the model's file (closing the connection first when it is open on
    // that very file). True when no file is left. A name that is no plain
    // file name deletes nothing and gives false.
    bool DeleteDeviceFile(const wchar_t* folder, const wchar_t* name);
    // Runs `change` on a connection of its own to the model's file, one that
    // exists and is not the file open here (another keyboard's, while this
    // one's is open): under this object's lock, so that the two connections
    // never meet, limited to that model (ForModel), stored whole or not at
    // all, and closed again. No file is made. False when the file is
    // missing, is the one open here or could not be opened, or `change` was
    // not stored whole.
    bool ChangeFileAside(const wchar_t* folder, const wchar_t* name,
                         const std::function<bool(DeviceDataDB&)>& change);
    // Creates the file at the current path with the 18 tables and their
    // indexes. True when every schema statement succeeded; on failure nothing
    // stays open. With a connection already open: true, nothing changes.
    bool CreateTables();
    bool IsOpened();
    std::string GetPath();
    // The model whose file is open (or was asked for last).
    std::wstring ModelName();

    // ---- configuration rows (t_config_data) ---------------------------------
    // Writes the 32 default rows of a profile (again, when called twice), all
    // or none; true when all are stored.
    bool InsertDefaultConfig(int profile);
    // Updates an existing row; a missing key is not added. True when the
    // statement ran.
    bool SetConfigValue(int profile, const wchar_t* key, const wchar_t* value);
    // As SetConfigValue, adding the row when the profile has none for the key
    // (values that databases of earlier versions never got). True when stored.
    bool StoreConfigValue(int profile, const wchar_t* key, const wchar_t* value);
    // True and the value when the row exists; false and an empty value
    // otherwise. With `unread`: set when the row could not be read (no file
    // open, or the file held by another program), cleared when it was read or
    // is not there.
    bool GetConfigValue(int profile, const wchar_t* key, CString& value, bool* unread = nullptr);

    // ---- profiles (t_profile_data) ------------------------------------------
    // Inserts a profile (status and type stored as 0) and gives it a music layer
    // and a custom-light row named "Profile", all or none. New profile id, or 0.
    int AddProfile(const ProfileData& record);
    bool DeleteProfile(int profile);
    bool RenameProfile(int profile, const wchar_t* name);
    bool GetProfileName(int profile, CString& name);
    // With `unread`: set when the table could not be read through (no file
    // open, or the file held by another program): the list is then not all
    // there is.
    int GetProfiles(std::vector<ProfileData*>& list, bool* unread = nullptr);
    // Marks the profile active and every other one not, as one change; false
    // (and nothing changed) when the profile does not exist or the write fails.
    bool SetActiveProfile(int profile);
    // Id of the first active profile; 0 when none.
    int GetActiveProfile();
    // The active profile, making sure there is exactly one: when none is
    // active, or several are, the first active one (else the first profile in
    // table order) is stored as the only active one. 0 without profiles. When
    // that store fails the chosen id is still returned and stored is false.
    int EnsureActiveProfile(bool* stored = nullptr);

    // ---- music layers (t_musiclayer_data) -----------------------------------
    // New layer_id, or 0.
    int AddMusicLayer(int profile, const wchar_t* name);
    // With `unread` as GetConfigValue's.
    bool GetMusicLayer(int layerId, MusicLayerData& record, bool* unread = nullptr);
    bool UpdateMusicLayer(int layerId, const MusicLayerData& record);

    // ---- key assignments (t_key_macro_data) ---------------------------------
    int CountKeyMacros(int profile);
    // Replaces the row of (profile, fn_layer, key_code): the old row goes; the
    // record is stored unless macro_value and macro_value2 are both 0. Key code
    // 0 changes nothing. New key_id, or 0 when nothing was inserted (a failed
    // insert keeps the old row).
    int ReplaceKeyMacro(const KeyMacroData& record);
    // Inserts every record in one transaction, all or none; true when all
    // are stored.
    bool InsertKeyMacros(std::vector<KeyMacroData> records);
    // Sets the function fields of the row of the record's (profile, fn_layer,
    // key_code); no row is created. False when the change was not stored.
    bool UpdateKeyMacro(const KeyMacroData& record);
    // Every update in one transaction, all or none.
    bool UpdateKeyMacros(std::vector<KeyMacroData> records);
    // With `unread`: set when the row could not be read (the file held by
    // another program), cleared when it was read or is not there.
    bool GetKeyMacro(int profile, int fnLayer, int keyCode, KeyMacroData& record,
                     bool* unread = nullptr);
    int GetLayerKeyMacros(int profile, int fnLayer, std::vector<KeyMacroData*>& list);
    int GetProfileKeyMacros(int profile, std::vector<KeyMacroData*>& list);
    int GetAllKeyMacros(std::vector<KeyMacroData*>& list);

    // ---- lighting (t_light_data, t_userlightrgb_data, t_customlight_data) ---
    int CountLights(int profile);
    // New light_id, or 0.
    int AddLight(const LightData& record);
    // Finds the row by the record's profile and the given type and mode (the
    // first argument is not used); sets brightness .. reserved.
    bool UpdateLight(int profile, int type, int mode, const LightData& record);
    bool SetActiveLightMode(int profile, int type, int mode);
    // Mode of the first active row of (profile, type); 0 when none. With
    // `unread` as GetConfigValue's.
    int GetActiveLightMode(int profile, int type, bool* unread = nullptr);
    // With `unread` as GetConfigValue's.
    bool GetLight(int profile, int type, int mode, LightData& record, bool* unread = nullptr);
    int GetLights(int profile, int type, std::vector<LightData*>& list);
    // Inserts every record in one transaction; returns the number of records given.
    int InsertUserLightRgb(std::vector<UserLightRgbData> records);
    bool DeleteUserLightRgb(int profile, int userlightId);
    // Deletes the colours of (profile, userlight_id) and inserts the records, as
    // one transaction: on any failure the previous colours stay.
    bool ReplaceUserLightRgb(int profile, int userlightId, std::vector<UserLightRgbData> records);
    int GetUserLightRgb(int profile, int userlightId, std::vector<UserLightRgbData*>& list);
    // New customlight_id, or 0.
    int AddCustomLight(int profile, const wchar_t* name);

    // ---- macros (t_macro_data, t_macrorecord) -------------------------------
    // New macro_id, or 0.
    int AddMacro(const wchar_t* name);
    bool RenameMacro(int macroId, const wchar_t* name);
    // Deletes the macro, then (when that ran) its events.
    bool DeleteMacro(int macroId);
    // With `unread` as GetConfigValue's.
    bool GetMacro(int macroId, MacroData& record, bool* unread = nullptr);
    // Writes the whole row but its id; the row is chosen by macroId.
    bool UpdateMacro(int macroId, MacroData record);
    // The same, for the row of the record's own macro_id.
    bool UpdateMacro(const MacroData& record);
    int GetMacros(std::vector<MacroData*>& list);
    // Puts a deleted macro back under its own macro_id (so in its old place of
    // the table order) with the events given, as one transaction.
    bool RestoreMacro(const MacroData& macro, std::vector<MacroRecordData> records);
    // Inserts every event in one transaction, all or none.
    bool InsertMacroRecords(std::vector<MacroRecordData> records);
    // Deletes the macro's events and inserts the records (their macro_id is set
    // to macroId), as one transaction: on any failure the previous events stay.
    bool ReplaceMacroRecords(int macroId, std::vector<MacroRecordData> records);
    // Events of the macro in ascending record_index.
    int GetMacroRecords(int macroId, std::vector<MacroRecordData*>& list);
    bool DeleteMacroRecords(int macroId);
    int CountMacroRecords(int macroId);
    int CountAllMacroRecords();

    // ---- LCD (t_ledlayer_data, t_ledframe_data, t_tftscreen_data) -----------
    // Rows of layers and screens always belong to profile 1; the profile
    // arguments are not used.
    int AddTftScreen(int profile, int frameSize, const wchar_t* fileName);
    int GetTftScreens(int profile, std::vector<TftScreenData*>& list);
    // The screen slot row's frame count and picture (after a send).
    bool SetTftScreen(int tftId, int frameSize, const wchar_t* fileName);
    // One row with the text as name, folder and first file; new led_id, or 0.
    int AddLedLayer(int profile, const wchar_t* text);
    bool SetLedLayerFrameSize(int ledId, int frameSize);
    bool SetLedLayerFirstFile(int ledId, const wchar_t* firstFile);
    // The layer's type: 1 marks a default layer made from a stock animation.
    bool SetLedLayerType(int ledId, int type);
    // Deletes the layer row, then its frames; the result is the layer delete's.
    bool DeleteLedLayer(int ledId);
    bool GetLedLayer(int ledId, LedLayerData& record);
    int GetLedLayers(int profile, std::vector<LedLayerData*>& list);
    // Inserts every frame in one transaction; returns the number of records given.
    int InsertLedFrames(std::vector<LedFrameData> records);
    // Deletes the layer's frames and inserts the records (their led_id is set
    // to ledId), as one transaction: on any failure the previous frames stay.
    bool ReplaceLedFrames(int ledId, std::vector<LedFrameData> records);
    bool DeleteLedFrames(int ledId);
    // Frames of the layer in ascending frame_index.
    int GetLedFrames(int ledId, std::vector<LedFrameData*>& list);
    int CountLedFrames(int ledId);
    void DeleteAllLedLayers();

    // ---- shared with the main window ---------------------------------------
    SQLiteDB m_db;         // the connection of the current model's file
    CCriticalLock m_lock;  // recursive; held by every operation
    bool m_opened;         // result of the last OpenDevice; guarded by m_lock

private:
    bool OpenExisting();
    bool CheckReadable();
    // The open file can be read now (another program does not hold it).
    bool StillReadable();
    // Gives a file the tables, indexes and columns of the schema it lacks,
    // keeping every row; false when something could not be added.
    bool CompleteSchema();
    void CloseConnection();
    int Count(const char* sql, int value, bool bindValue);
    int InsertAndGetId(SQLiteStatement& stmt);
    // The connection's authorizer: a change refused on a thread whose
    // ForModel names another model than the file's.
    static int Authorize(void* self, int action, const char*, const char*, const char*,
                         const char*);
    // The connection just opened refuses what ForModel refuses.
    void LimitChanges();

    std::wstring m_modelName;         // the model whose file is open (or was asked for)
    std::wstring m_folder;            // the data folder it was asked for in
    std::string m_path;               // UTF-8 path of the current file
    std::string m_key;                // always empty: files are plain SQLite files
    SQLiteDB::Failure m_openFailure;  // why the last OpenDevice failed
};

// Deletes the records a list holds and empties it.
template <class T>
void FreeRecordList(std::vector<T*>& list)
{
    for (T* p : list) delete p;
    list.clear();
}
