// The profile exchange file through the main window: export of the selected
// profile, import as a new profile written to the keyboard, and the files the
// import refuses with a message, storing nothing.
#include <fstream>

#include "CDeviceList.h"
#include "dialogs/CUIMessageBox.h"

#include "ProfileFixture.h"
#include "ProfileList.h"
#include "pages/ProfileFile.h"
#include "mainwnd/ids/MainWindowIds.h"

namespace proftest {
namespace {

struct Chooser
{
    std::wstring path;
    int calls = 0;
    static bool Choose(void* self, HWND, bool, std::wstring& path)
    {
        auto* chooser = static_cast<Chooser*>(self);
        ++chooser->calls;
        if (chooser->path.empty()) return false;
        path = chooser->path;
        return true;
    }
};

std::wstring TempFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

class ExchangeTest : public ProfileTest
{
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        Dlg().Hooks().SetFileChooser(&Chooser::Choose, &chooser);
        LoadProfiles();
    }
    void TearDown() override
    {
        if (!chooser.path.empty()) DeleteFileW(chooser.path.c_str());
        ProfileTest::TearDown();
    }
    WEXA::ProfileList* List() { return Dlg().CtlAs<WEXA::ProfileList>(ids::main::kProfileList); }
    std::vector<KeyMacroData> Rows(int profile)
    {
        std::vector<KeyMacroData*> rows;
        Db().GetProfileKeyMacros(profile, rows);
        std::vector<KeyMacroData> copies;
        for (const KeyMacroData* row : rows) copies.push_back(*row);
        FreeRecordList(rows);
        return copies;
    }
    Chooser chooser;
};

TEST_F(ExchangeTest, ExportWritesTheSelectedProfile)
{
    chooser.path = TempFile(L"kestrova_export_window.xml");
    const int id = List()->GetItemData(1);
    KeyMacroData row;
    ASSERT_TRUE(Db().GetKeyMacro(id, 0, 4, row));
    row.macro_desc = L"<A & \"B\">";
    Db().UpdateKeyMacro(row);
    List()->SetSelectItem(1);
    EXPECT_EQ(Dlg().OnProfileMenuCommand(602), 1);
    std::vector<KeyMacroData*> rows;
    Db().GetProfileKeyMacros(id, rows);
    const std::wstring document = BuildProfileDocument(L"Profile 2", rows);
    FreeRecordList(rows);
    int size = WideCharToMultiByte(CP_UTF8, 0, document.c_str(), int(document.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string utf8(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, document.c_str(), int(document.size()), &utf8[0], size, nullptr,
                        nullptr);
    const std::string written = ReadAll(chooser.path);
    EXPECT_EQ(written, utf8);
    EXPECT_EQ(written.compare(0, 40, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"), 0);
    EXPECT_NE(written.find("macro_desc=\"&lt;A &amp; &quot;B&quot;&gt;\""), std::string::npos);

    // Cancelled dialog: nothing written.
    DeleteFileW(chooser.path.c_str());
    const std::wstring kept = chooser.path;
    chooser.path.clear();
    Dlg().OnProfileMenuCommand(602);
    EXPECT_EQ(GetFileAttributesW(kept.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ExchangeTest, ExportThenImportRoundTripsAndAppliesTheProfile)
{
    chooser.path = TempFile(L"kestrova_roundtrip_window.xml");
    const int source = List()->GetItemData(0);
    KeyMacroData row;
    ASSERT_TRUE(Db().GetKeyMacro(source, 2, 4, row));
    row.macro_value = 5;
    row.macro_desc = L"B";
    Db().UpdateKeyMacro(row);
    List()->SetSelectItem(0);
    Dlg().OnProfileMenuCommand(602);

    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileImportButton, 2), 1);
    const std::vector<int> ids = ProfileIds();
    ASSERT_EQ(ids.size(), 4u);
    const int imported = ids.back();
    CString name;
    Db().GetProfileName(imported, name);
    EXPECT_STREQ(name, L"Profile 1");
    EXPECT_EQ(Dlg().Host().CurrentProfile(), imported);
    EXPECT_EQ(Db().GetActiveProfile(), imported);
    EXPECT_EQ(List()->GetCurData(), imported);
    // Every row came back, those whose values are 0 too.
    const std::vector<KeyMacroData> a = Rows(source), b = Rows(imported);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].fn_layer, b[i].fn_layer);
        EXPECT_EQ(a[i].key_code, b[i].key_code);
        EXPECT_EQ(a[i].macro_type, b[i].macro_type);
        EXPECT_EQ(a[i].macro_value, b[i].macro_value);
        EXPECT_STREQ(a[i].macro_desc, b[i].macro_desc);
    }
    ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, before + 1));
}

TEST_F(ExchangeTest, ImportKeepsEveryKeyWithARow)
{
    // A file naming one key: the others get the rows a new profile has, so
    // that later edits of them are stored.
    chooser.path = TempFile(L"kestrova_partial.xml");
    WriteAll(chooser.path,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><profileinfo name=\"One\"/>"
             "<key_macro><item fn_layer=\"1\" key_code=\"4\" layout_value=\"4\" macro_type=\"2\" "
             "macro_value=\"0\" macro_value2=\"0\" macro_desc=\"\"/>"
             "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"2\" macro_value=\"6\" "
             "macro_desc=\"C\"/></key_macro></profile>");
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileImportButton, 2), 1);
    const int id = ProfileIds().back();
    EXPECT_EQ(Db().CountKeyMacros(id), 4 * KeyCount());
    KeyMacroData row;
    ASSERT_TRUE(Db().GetKeyMacro(id, 0, 4, row));
    EXPECT_EQ(row.macro_value, 6);
    ASSERT_TRUE(Db().GetKeyMacro(id, 1, 4, row));  // kept although both values are 0
    EXPECT_EQ(row.macro_value, 0);
}

TEST_F(ExchangeTest, ImportLeavesOutRowsThisKeyboardCannotHoldAndSaysHowMany)
{
    // Key 4 gets a function of the file; key 5 an out-of-range special function
    // (300 would reach the keyboard as function 44); the rest names no layer,
    // no key, no function or no number this program could have written.
    chooser.path = TempFile(L"kestrova_out_of_range.xml");
    WriteAll(chooser.path,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><profileinfo name=\"Odd\"/>"
             "<key_macro>"
             "<item fn_layer=\"0\" key_code=\"4\" layout_value=\"4\" macro_type=\"2\" "
             "macro_value=\"6\" macro_desc=\"C\"/>"
             "<item fn_layer=\"0\" key_code=\"5\" macro_type=\"12\" macro_value=\"300\"/>"
             "<item fn_layer=\"4\" key_code=\"4\" macro_type=\"2\" macro_value=\"4\"/>"
             "<item fn_layer=\"0\" key_code=\"65536\" macro_type=\"2\" macro_value=\"4\"/>"
             "<item fn_layer=\"1\" key_code=\"4\" macro_type=\"3\" macro_value=\"1\" "
             "macro_value3=\"1000\"/>"
             "<item fn_layer=\"2\" key_code=\"4\" macro_type=\"99\" macro_value=\"1\"/>"
             "<item fn_layer=\"3\" key_code=\"4\" macro_type=\"2\" macro_value=\"2147483648\"/>"
             "</key_macro></profile>");
    h.RecordMessageBoxes(1);
    const size_t before = TaskCount(TASK_APPLY_PROFILE);
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileImportButton, 2), 1);
    const int id = ProfileIds().back();
    ASSERT_EQ(ProfileIds().size(), 4u);
    EXPECT_EQ(Dlg().Host().CurrentProfile(), id);
    EXPECT_EQ(Db().CountKeyMacros(id), 4 * KeyCount());
    for (const KeyMacroData& row : Rows(id)) {
        EXPECT_TRUE(row.fn_layer >= 0 && row.fn_layer <= 3);
        EXPECT_NE(row.macro_type, 12);
        EXPECT_NE(row.key_code, 65536);
    }
    KeyMacroData row;
    ASSERT_TRUE(Db().GetKeyMacro(id, 0, 4, row));
    EXPECT_EQ(row.macro_value, 6);
    ASSERT_TRUE(Db().GetKeyMacro(id, 0, 5, row));  // the default: the key itself
    EXPECT_EQ(row.macro_type, 2);
    EXPECT_EQ(row.macro_value, 5);
    ASSERT_EQ(h.MessageBoxes().size(), 1u);
    EXPECT_EQ(h.MessageBoxes()[0],
              L"6 entries of the file do not fit this keyboard and were left out; the rest was "
              L"imported.");
    // What reaches the keyboard: key 5 keeps its own usage on layer 0.
    ASSERT_TRUE(WaitForTaskCount(TASK_APPLY_PROFILE, before + 1));
    h.Pump(200);
    int index = -1;
    for (size_t i = 0; i < model->keyCount; ++i)
        if (model->keys[i].usage == 5) index = model->keys[i].keyIndex;
    ASSERT_GE(index, 0);
    const std::vector<uint8_t>& table = keyboard->Block(0x1A);
    EXPECT_EQ(table[size_t(3 * index)], 0x10);
    EXPECT_EQ(table[size_t(3 * index + 1)], 0x00);
    EXPECT_EQ(table[size_t(3 * index + 2)], 0x05);
}

TEST_F(ExchangeTest, HostileFilesAreRefusedWithAMessageAndNothingStored)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    std::string huge = head + "<profile><profileinfo name=\"big\"/><key_macro>";
    while (huge.size() <= kMaxProfileFileBytes)
        huge += "<item fn_layer=\"0\" key_code=\"4\" macro_value=\"4\"/>";
    huge += "</key_macro></profile>";
    std::string deep = head;
    for (int i = 0; i < 5000; ++i) deep += "<profile>";
    for (int i = 0; i < 5000; ++i) deep += "</profile>";
    std::string many = head + "<profile><profileinfo name=\"outer\"/>";
    for (int i = 0; i < 1000; ++i) many += "<profile><profileinfo name=\"p\"/></profile>";
    many += "</profile>";
    const std::string files[] = {
        huge,
        deep,
        many,
        head + "<profiles><profile><profileinfo name=\"x\"/></profile></profiles>",
        head + "<profile><profileinfo name=\"\xFF\xFE\"/></profile>",
        "<config><profile/></config>",
    };
    chooser.path = TempFile(L"kestrova_hostile_window.xml");
    const std::vector<int> ids = ProfileIds();
    const int current = Dlg().Host().CurrentProfile();
    MessageBoxAnswer answer(true);
    for (const std::string& bytes : files) {
        WriteAll(chooser.path, bytes);
        h.SendControlEvent(ids::main::kProfileImportButton, 2);
        EXPECT_EQ(ProfileIds(), ids);
    }
    ASSERT_EQ(answer.messages.size(), 6u);
    for (const std::wstring& message : answer.messages)
        EXPECT_EQ(message,
                  L"This file cannot be imported: it is not a profile exported by this program.");
    EXPECT_EQ(Dlg().Host().CurrentProfile(), current);
    EXPECT_EQ(List()->GetItemCount(), 3);
}

TEST_F(ExchangeTest, ARefusalOverTheDimmedAnimatedHomeIsAnsweredAtOnce)
{
    // The home page's full-window animation goes on under the dimming mask
    // while the refusal is shown. Its frames, asked for on the multimedia
    // tick, once kept the window invalid for ever: the box was drawn, but no
    // timer of its loop (the answer below is one) came for tens of seconds
    // to minutes. Now the box is answered on its loop's first ticks.
    WEXA::MControl* home = Dlg().Ctl(ids::main::kBackgroundGif);
    ASSERT_TRUE(home && home->IsVisible());
    chooser.path = TempFile(L"kestrova_refused_fast.xml");
    WriteAll(chooser.path, "<config><profile/></config>");
    MessageBoxAnswer answer(true);
    for (int i = 0; i < 3; ++i) {
        const DWORD start = GetTickCount();
        h.SendControlEvent(ids::main::kProfileImportButton, 2);
        const DWORD spent = GetTickCount() - start;
        // A bound for the regression (tens of seconds), not a benchmark: the
        // box is drawn first, and answered after at most the one paint of the
        // window under it already begun (a few hundred milliseconds on a calm
        // machine, over two seconds on one loaded with other test programs).
        EXPECT_LT(spent, 10000u) << "refusal " << i;
        printf("refusal %d answered after %lu ms\n", i, static_cast<unsigned long>(spent));
    }
    EXPECT_EQ(answer.messages.size(), 3u);
    EXPECT_FALSE(Dlg().Ctl(ids::main::kDimmingOverlay)->IsVisible());
}

// When a message box has appeared: the first message its modal loop takes,
// which comes after the box was shown and drawn.
class BoxAppearance
{
public:
    BoxAppearance()
    {
        appeared_.QuadPart = 0;
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, OnMessage, nullptr, GetCurrentThreadId());
    }
    ~BoxAppearance() { UnhookWindowsHookEx(hook_); }
    void Reset() { appeared_.QuadPart = 0; }
    // Milliseconds from `start` to the box's appearance; -1 when none appeared.
    double MsAfter(LARGE_INTEGER start) const
    {
        if (!appeared_.QuadPart) return -1;
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return double(appeared_.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
    }

private:
    static LRESULT CALLBACK OnMessage(int code, WPARAM wparam, LPARAM lparam)
    {
        if (code == HC_ACTION && !appeared_.QuadPart) {
            HWND box = FindWindowW(L"PavexWindow", kMessageBoxWindowName);
            if (box && IsWindowVisible(box)) QueryPerformanceCounter(&appeared_);
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
    static LARGE_INTEGER appeared_;
    HHOOK hook_;
};
LARGE_INTEGER BoxAppearance::appeared_;

TEST_F(ExchangeTest, ARefusalOverTheDimmingMaskAppearsAtOnce)
{
    // The refusal is shown over the dimming mask, on the home page's
    // animation and on the pages of the keyboard. The box is on the screen,
    // drawn, well within 200 ms on a calm machine; the bound allows for a
    // machine loaded with other test programs.
    chooser.path = TempFile(L"kestrova_refused_appears.xml");
    WriteAll(chooser.path, "<config><profile/></config>");
    MessageBoxAnswer answer(true);
    BoxAppearance appearance;
    auto refuse = [&](const char* where, int i) {
        appearance.Reset();
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        // The import button is pressed where it shows; on the home page the
        // event is raised as the button raises it.
        if (Dlg().Ctl(ids::main::kProfileImportButton)->IsVisible() &&
            Dlg().Ctl(ids::main::kProfileImportButton)->IsParentVisible())
            EXPECT_TRUE(h.Click(ids::main::kProfileImportButton));
        else
            h.SendControlEvent(ids::main::kProfileImportButton, 2);
        const double ms = appearance.MsAfter(start);
        printf("refusal %s %d: box drawn after %.1f ms\n", where, i, ms);
        EXPECT_GE(ms, 0.0) << where << " " << i;
        EXPECT_LT(ms, 2000.0) << where << " " << i;
    };
    ASSERT_TRUE(Dlg().Ctl(ids::main::kBackgroundGif) &&
                Dlg().Ctl(ids::main::kBackgroundGif)->IsVisible());
    for (int i = 0; i < 3; ++i) refuse("over the home page", i);
    // The keyboard's card opens its pages, with the profile list and its
    // import button.
    WEXA::CDeviceList* cards = Dlg().DeviceList();
    ASSERT_NE(cards, nullptr);
    WEXA::DEVICEITEM_INFO card;
    for (int i = 0; i < cards->GetItemCount(); ++i)
        if (cards->GetDevice(i, card) && card.nDeviceId == model->deviceType) break;
    ASSERT_EQ(card.nDeviceId, model->deviceType);
    const POINT at = {cards->GetRect().left + (card.rcItem.left + card.rcItem.right) / 2,
                      cards->GetRect().top + (card.rcItem.top + card.rcItem.bottom) / 2};
    const size_t picks = TaskCount(TASK_DEVICE_SELECTED);
    h.ClickAt(at);
    ASSERT_TRUE(WaitForTaskCount(TASK_DEVICE_SELECTED, picks + 1, 10000));
    ASSERT_TRUE(h.Settle());
    ASSERT_TRUE(Dlg().Ctl(ids::main::kProfileImportButton)->IsVisible() &&
                Dlg().Ctl(ids::main::kProfileImportButton)->IsParentVisible())
        << "no import button on the keyboard's pages";
    for (int i = 0; i < 3; ++i) refuse("over the keyboard's pages", i);
    EXPECT_EQ(answer.messages.size(), 6u);
    EXPECT_FALSE(Dlg().Ctl(ids::main::kDimmingOverlay)->IsVisible());
}

TEST_F(ExchangeTest, ImportStopsAtTenProfiles)
{
    chooser.path = TempFile(L"kestrova_tenth.xml");
    WriteAll(chooser.path, "<profile><profileinfo name=\"Tenth\"/></profile>");
    while (List()->GetItemCount() < 9) h.SendControlEvent(ids::main::kProfileAddButton, 2);
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileImportButton, 2), 1);
    EXPECT_EQ(ProfileIds().size(), 10u);
    MessageBoxAnswer answer(true);
    chooser.calls = 0;
    EXPECT_EQ(h.SendControlEvent(ids::main::kProfileImportButton, 2), 0);
    EXPECT_EQ(chooser.calls, 0);  // refused before the dialog
    EXPECT_EQ(answer.titles.size(), 1u);
    EXPECT_EQ(ProfileIds().size(), 10u);
}

}  // namespace
}  // namespace proftest
