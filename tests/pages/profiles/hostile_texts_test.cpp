// Language files the program did not write, through the profile list: a
// translator's placeholders in the import message, and the profile-limit
// message in the chosen language, whole or from a damaged or missing file.
#include <fstream>

#include "CDeviceList.h"
#include "ProfileFixture.h"
#include "ProfileList.h"
#include "services/AppEnvironment.h"
#include "services/LanguageText.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace proftest {
namespace {

// The path comes back with a trailing backslash, so callers append a file name directly. A failed
// CreateDirectoryW is ignored, which lets a folder left from an earlier run be used again.
std::wstring TempFolder(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name + L"\\";
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

// Binary mode keeps BOM bytes and line ends exactly as given, and trunc drops the earlier content,
// so one path can be rewritten for row after row.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A language file as a translator would leave it: UTF-16 LE with a BOM.
std::string Utf16(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    // A Windows wchar_t is one 16-bit unit, written low byte first: L'新' (0x65B0) becomes B0 65. A
    // surrogate pair passes through as two units.
    for (wchar_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char((c >> 8) & 0xFF);
    }
    return bytes;
}

void WriteLanguageFile(const std::wstring& path, const std::wstring& text)
{
    WriteBytes(path, Utf16(text));
}

// Reads from the program's own folder whatever SetLanguageFolder says. The bytes are not decoded,
// so they can be written elsewhere as an exact copy; a file that does not open gives an empty
// string.
std::string ShippedLanguageFile(int language)
{
    std::ifstream in((GetExeFolder() + L"language\\" + std::to_wstring(language) + L".lan").c_str(),
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HostileTexts : public ProfileTest
{
protected:
    // The language folder and id are global to the process. GoogleTest runs TearDown even after an
    // ASSERT has ended the test body, so the next test starts in English with the default folder.
    void TearDown() override
    {
        SetLanguageFolder(nullptr);
        CurrentLanguageId = 1033;
        ProfileTest::TearDown();
    }
    WEXA::ProfileList* List() { return Dlg().CtlAs<WEXA::ProfileList>(ids::main::kProfileList); }
    // The keyboard's card on the home page, clicked: the device pages with
    // their profile list.
    void OpenDevicePages()
    {
        auto* cards = Dlg().CtlAs<WEXA::CDeviceList>(ids::main::kDeviceList);
        ASSERT_NE(cards, nullptr);
        InvalidateRect(h.Window(), nullptr, FALSE);
        UpdateWindow(h.Window());
        h.Pump(100);
        // Counted before the clicks, so the wait below is for a new selection and not for one that
        // ran earlier.
        const size_t before = TaskCount(TASK_DEVICE_SELECTED);
        for (int i = 0; i < cards->GetItemCount(); ++i) {
            WEXA::DEVICEITEM_INFO card;
            if (!cards->GetDevice(i, card) || card.nOnline <= 0) continue;
            RECT area = card.rcItem;
            // rcItem is relative to the list, while mouse messages carry window coordinates. An
            // item from 10 to 110 in a list whose left edge is 200 becomes 210 to 310, and is
            // clicked at 260.
            OffsetRect(&area, cards->GetRect().left, cards->GetRect().top);
            const LPARAM where =
                MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
            SendMessageW(h.Window(), WM_MOUSEMOVE, 0, where);
            SendMessageW(h.Window(), WM_LBUTTONDOWN, MK_LBUTTON, where);
            SendMessageW(h.Window(), WM_LBUTTONUP, 0, where);
        }
        ASSERT_TRUE(WaitForTaskCount(TASK_DEVICE_SELECTED, before + 1));
        ASSERT_TRUE(h.Settle());
        ASSERT_TRUE(Dlg().Ctl(ids::main::kProfileAddButton)->IsShown());
    }
    // Puts eleven more profiles in the database, past the limit of ten, as a
    // damaged or foreign database may hold, and loads them.
    void OverTheLimit()
    {
        OpenDevicePages();
        // Plain SQL goes past the add button and its limit. The recursion starts at 1 and adds a
        // number while i < 11, giving 'Extra 1' to 'Extra 11'.
        ASSERT_EQ(
            Db().m_db.Exec(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 11) "
                "INSERT INTO t_profile_data(name, status, app, icon_image, bkg_image, type) "
                "SELECT 'Extra ' || i, 0, '', '', '', 0 FROM n;"),
            0);
        LoadProfiles();
        // The eleven new rows and the three profiles that were there before.
        ASSERT_EQ(List()->GetItemCount(), 14);
    }
    // The add button, pressed as the user does at the limit: the one box it
    // shows (text, title), answered.
    std::pair<std::wstring, std::wstring> PressAdd()
    {
        // Has to exist before the click, because the box appears while the click is being handled
        // and needs an answer there.
        MessageBoxAnswer answer(true);
        const size_t before = ProfileIds().size();
        EXPECT_TRUE(h.Click(ids::main::kProfileAddButton));
        h.Pump(50);
        EXPECT_EQ(ProfileIds().size(), before);  // nothing added
        EXPECT_EQ(answer.messages.size(), 1u);
        // This helper returns a value, so it cannot use ASSERT. The pair of empty strings makes
        // the caller's comparisons fail without reading from an empty vector.
        if (answer.messages.empty()) return {};
        return {answer.messages[0], answer.titles[0]};
    }
};

TEST_F(HostileTexts, TheProfileLimitIsToldInTheChosenLanguage)
{
    OverTheLimit();
    struct Row
    {
        int language;
        const wchar_t* message;
        const wchar_t* title;
    };
    const Row rows[] = {
        {1033, L"You can keep up to 10 profiles.", L"New profile"},
        {2052, L"最多可保存 10 个配置。", L"新建配置"},
        {1028, L"最多可儲存 10 個設定檔。", L"新增設定檔"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        // Nothing is reloaded between rows: the box must take its text from the id as it stands
        // when the button is pressed.
        CurrentLanguageId = row.language;
        const auto box = PressAdd();
        EXPECT_EQ(box.first, row.message);
        EXPECT_EQ(box.second, row.title);
    }
}

TEST_F(HostileTexts, AMissingOrDamagedLanguageFileFallsBackToEnglishNeverToAnEmptyBox)
{
    OverTheLimit();
    const std::wstring folder = TempFolder(L"kestrova_hostile_language");
    const std::wstring english = folder + L"1033.lan", chinese = folder + L"2052.lan";
    std::string random(4096, '\0');
    // A fixed formula, so a failure repeats with the same bytes on each run. It starts 00 BB (1 *
    // 2654435761 >> 13 is 324027, low byte 187), which is no UTF-16 BOM.
    for (size_t i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
    struct Row
    {
        const char* what;
        int language;
        std::string englishFile;  // "-": none
        std::string chineseFile;  // "-": none
        const wchar_t* message;
        const wchar_t* title;
    };
    const std::string shippedEnglish = ShippedLanguageFile(1033);
    // An empty string and "-" differ: the first writes a file of zero bytes, the second leaves no
    // file. The row with a whole 1033.lan can take its English from that file; the others have no
    // usable text on disk, so it must come from the program itself.
    const Row rows[] = {
        {"1033.lan missing", 1033, "-", "-", L"You can keep up to 10 profiles.", L"New profile"},
        {"1033.lan empty", 1033, "", "-", L"You can keep up to 10 profiles.", L"New profile"},
        {"1033.lan random bytes", 1033, random, "-", L"You can keep up to 10 profiles.",
         L"New profile"},
        {"1033.lan without [KB.DIALOG]", 1033, Utf16(L"[OEM]\r\n1=Hub\r\n"), "-",
         L"You can keep up to 10 profiles.", L"New profile"},
        {"2052.lan random bytes, 1033.lan whole", 2052, shippedEnglish, random,
         L"You can keep up to 10 profiles.", L"New profile"},
        {"2052.lan missing, no 1033.lan either", 2052, "-", "-", L"You can keep up to 10 profiles.",
         L"New profile"},
    };
    SetLanguageFolder(folder.c_str());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both files go first, so that one from the previous row or an earlier run cannot supply
        // the text. Deleting a file that is not there merely fails.
        DeleteFileW(english.c_str());
        DeleteFileW(chinese.c_str());
        if (row.englishFile != "-") WriteBytes(english, row.englishFile);
        if (row.chineseFile != "-") WriteBytes(chinese, row.chineseFile);
        CurrentLanguageId = row.language;
        const auto box = PressAdd();
        EXPECT_EQ(box.first, row.message);
        EXPECT_EQ(box.second, row.title);
    }

    // A file that lacks one text: that text in English, the others its own.
    WriteLanguageFile(chinese, L"[KB.DIALOG]\r\n66=新建配置\r\n");
    // The last row left no 1033.lan in the folder, so the English message here comes from the
    // program, while the title is text 66 of the Chinese file. The fallback works text by text,
    // not file by file.
    CurrentLanguageId = 2052;
    const auto box = PressAdd();
    EXPECT_EQ(box.first, L"You can keep up to 10 profiles.");
    EXPECT_EQ(box.second, L"新建配置");
    // Back to the default folder before the files go. RemoveDirectoryW removes only an empty
    // folder, hence the deletions ahead of it.
    SetLanguageFolder(nullptr);
    DeleteFileW(english.c_str());
    DeleteFileW(chinese.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(HostileTexts, ATranslatorsPlaceholdersInTheImportMessageAreNeverAFormat)
{
    // A file with six entries this keyboard cannot hold, imported as the user
    // does; text 77 comes from a language file of the test's own.
    struct Chooser
    {
        std::wstring path;
        // A static function can serve as a plain callback; self is the pointer handed to
        // SetFileChooser with it. The parameter hides the member of the same name, so the member
        // is reached through the cast.
        static bool Choose(void* self, HWND, bool, std::wstring& path)
        {
            path = static_cast<Chooser*>(self)->path;
            return true;
        }
    } chooser;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    chooser.path = std::wstring(temp) + L"kestrova_placeholders.xml";
    // Some values lie just past an edge: layer 4 follows layers 0 to 3, 65536 is one more than 16
    // bits hold, and 2147483648 is one more than a signed 32-bit number holds. All six entries
    // count as left out, which is the 6 in the expected messages.
    WriteBytes(chooser.path,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><profileinfo name=\"Odd\"/>"
               "<key_macro>"
               "<item fn_layer=\"0\" key_code=\"5\" macro_type=\"12\" macro_value=\"300\"/>"
               "<item fn_layer=\"4\" key_code=\"4\" macro_type=\"2\" macro_value=\"4\"/>"
               "<item fn_layer=\"0\" key_code=\"65536\" macro_type=\"2\" macro_value=\"4\"/>"
               "<item fn_layer=\"1\" key_code=\"4\" macro_type=\"3\" macro_value=\"1\" "
               "macro_value3=\"1000\"/>"
               "<item fn_layer=\"2\" key_code=\"4\" macro_type=\"99\" macro_value=\"1\"/>"
               "<item fn_layer=\"3\" key_code=\"4\" macro_type=\"2\" macro_value=\"2147483648\"/>"
               "</key_macro></profile>");
    Dlg().Hooks().SetFileChooser(&Chooser::Choose, &chooser);
    OpenDevicePages();
    LoadProfiles();
    const std::wstring folder = TempFolder(L"kestrova_placeholder_language");
    SetLanguageFolder(folder.c_str());
    // The file for 9977 will hold text 77 alone; a whole English file beside it serves the other
    // texts.
    WriteBytes(folder + L"1033.lan", ShippedLanguageFile(1033));
    CurrentLanguageId = 9977;
    struct Row
    {
        const wchar_t* text;
        const wchar_t* shown;
    };
    // Only the first %s, %d or %ls is replaced by the number. Later ones, and forms such as %n,
    // %p, %% or a %d with a width, stay as typed: "%d of %d" becomes "6 of %d". With no such
    // place, the text is shown unchanged.
    const Row rows[] = {
        {L"%s%s%s%s entries", L"6%s%s%s entries"},
        {L"%n%n%n%d entries", L"%n%n%n6 entries"},
        {L"%d of %d entries, %s and %x", L"6 of %d entries, %s and %x"},
        {L"%99999999d entries %ls%p%%", L"%99999999d entries 6%p%%"},
        {L"no place for the number", L"no place for the number"},
    };
    h.RecordMessageBoxes(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.text)));
        // The id stays 9977 while the file changes, so a row passes only if the text is read from
        // disk again.
        WriteLanguageFile(folder + L"9977.lan", std::wstring(L"[KB.DIALOG]\r\n77=") + row.text);
        // An import can add a profile. At ten the last row is removed first, so the limit message
        // cannot take the place of the import message.
        if (List()->GetItemCount() >= 10) {
            List()->SetSelectItem(List()->GetItemCount() - 1);
            Dlg().DeleteSelectedProfile();
        }
        // Drops whatever the deletion may have recorded, so that the count of one below is for the
        // import alone.
        h.ClearMessageBoxes();
        ASSERT_TRUE(h.Click(ids::main::kProfileImportButton));
        h.Pump(50);
        ASSERT_EQ(h.MessageBoxes().size(), 1u);
        EXPECT_EQ(h.MessageBoxes()[0], row.shown);
    }
    // The hook holds the address of the local chooser, so it is taken out while that object still
    // exists.
    Dlg().Hooks().SetFileChooser(nullptr, nullptr);
    DeleteFileW(chooser.path.c_str());
    DeleteFileW((folder + L"9977.lan").c_str());
    DeleteFileW((folder + L"1033.lan").c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace proftest
