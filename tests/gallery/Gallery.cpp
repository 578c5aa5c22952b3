/*
 * Turns screen captures into a picture gallery with a verdict on each. A capture is saved as a PNG
 * in the gallery folder, compared with a stored reference, and recorded in one list held for the
 * whole process. Writing the index saves that list to a text file per shard, reads back the lists
 * of the shards, and builds an HTML table from them. The test programs therefore share nothing but
 * files, which are replaced whole. The remaining helpers find a window, measure it on the screen,
 * and wait until its picture has settled.
 */
#include "Gallery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "MDialog.h"
#include "MenuWnd.h"
#include "ScreenshotCompare.h"

namespace gallery {

namespace {

// Widens char by char with no decoding, so it suits ASCII text such as the file names built here,
// not a UTF-8 caption.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// "<build folder>\gallery\" (the working folder of a test program is the
// build folder), created on first use.
std::wstring Folder()
{
    // Worked out once, at the first call: a later change of the working folder does not move the
    // gallery. The result of CreateDirectoryW is not looked at, because the folder is usually
    // there from an earlier run.
    static const std::wstring folder = [] {
        wchar_t current[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, current);
        std::wstring path = std::wstring(current) + L"\\gallery\\";
        CreateDirectoryW(path.c_str(), nullptr);
        return path;
    }();
    return folder;
}

// Works on one source character at a time, so the "&" of an entity just written is not escaped
// again. The quote is covered because captions also go into a double-quoted alt attribute; a
// single-quoted attribute would need more.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

const char* LanguageName(int language)
{
    switch (language) {
        case 2052: return "Simplified Chinese (2052)";
        case 1033: return "English (1033)";
        case 1028: return "Traditional Chinese (1028)";
        default: return "?";
    }
}

}  // namespace

// The list has no lock. A caller that takes pictures on a helper thread must see that picture
// finished before another thread uses the list, as the gallery test does by waiting for its
// "taken" flag.
std::vector<Shot>& Shots()
{
    static std::vector<Shot> shots;
    return shots;
}

std::string ShortName(const std::string& model)
{
    // Drops the text up to the first dash. Without a dash, find gives npos, and npos + 1 wraps to
    // 0, so the whole name is kept.
    std::string name = model.substr(model.find('-') + 1);
    for (char& c : name) {
        if (c == '-') c = '_';
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return name;
}

namespace {

int EnvironmentNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    // Unset and empty both give the fallback; text that is not a number gives 0 from atoi.
    return value && *value ? std::atoi(value) : fallback;
}

// A line of the shot list: model, language, state, caption, file, matched,
// separated by tabs (a caption holds none).
std::string ShotLine(const Shot& shot)
{
    // A tab or line break left in the caption would add a field or a line, and ReadShotLine would
    // then refuse the entry.
    std::string caption = shot.caption;
    for (char& c : caption)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return shot.model + "\t" + std::to_string(shot.language) + "\t" + shot.state + "\t" + caption +
           "\t" + shot.file + "\t" + (shot.matched ? "1" : "0") + "\n";
}

bool ReadShotLine(const std::string& line, Shot& shot)
{
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    // The last field has no tab behind it, so it is added after the loop: five tabs make six
    // fields, empty ones included. With any other count the caller's shot stays untouched.
    fields.push_back(line.substr(from));
    if (fields.size() != 6) return false;
    shot = {fields[0],       std::atoi(fields[1].c_str()), fields[2], fields[3], fields[4],
            fields[5] == "1"};
    return true;
}

// A file another program of the same run may read is written beside it and
// then put in place whole, or not at all.
std::wstring Beside(const std::wstring& path)
{
    return path + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
}

// Takes over the open file and closes it in every case. The close comes first, since it flushes
// the last bytes and may fail, and since Windows does not normally move a file that is still open.
// The move runs only if both the close and the caller's writes went well; otherwise the temporary
// file is deleted and the old file stays.
bool PutInPlace(FILE* written, bool ok, const std::wstring& path)
{
    const std::wstring temporary = Beside(path);
    if (std::fclose(written) != 0 || !ok ||
        !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteWhole(const std::wstring& path, const std::string& text)
{
    FILE* out = _wfopen(Beside(path).c_str(), L"wb");
    if (!out) return false;
    return PutInPlace(out, std::fwrite(text.data(), 1, text.size(), out) == text.size(), path);
}

// Where the walks are shared out between several programs (GoogleTest's
// shards, run side by side), each writes the list of its own shots, and the
// index shows the lists of every shard of the same count written so far,
// shard by shard: the last to end shows them all.
int Shards()
{
    return std::max(1, EnvironmentNumber("GTEST_TOTAL_SHARDS", 1));
}

// The count is part of the name, so runs split differently do not mix their lists: shard 2 of 4
// uses "shots-2of4.txt", an unsharded run "shots-0of1.txt".
std::wstring ShotListPath(int shard)
{
    return Folder() + L"shots-" + std::to_wstring(shard) + L"of" + std::to_wstring(Shards()) +
           L".txt";
}

void WriteOwnShots()
{
    // The whole list is written again each time, as Shots() keeps growing while the program runs
    // from test to test.
    std::string own;
    for (const Shot& shot : Shots()) own += ShotLine(shot);
    WriteWhole(ShotListPath(EnvironmentNumber("GTEST_SHARD_INDEX", 0)), own);
}

std::vector<Shot> ShotsOfTheRun()
{
    const int shards = Shards();
    std::vector<Shot> shots;
    for (int i = 0; i < shards; ++i) {
        FILE* in = _wfopen(ShotListPath(i).c_str(), L"rb");
        // A shard that has not written its list yet is passed over, not treated as an error.
        if (!in) continue;
        char buffer[2048];
        while (std::fgets(buffer, sizeof buffer, in)) {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            Shot shot;
            if (ReadShotLine(line, shot)) shots.push_back(shot);
        }
        std::fclose(in);
    }
    return shots;
}

}  // namespace

void WriteIndex()
{
    // Must come before the lists are read, or the index would lack the pictures this program has
    // just taken.
    WriteOwnShots();
    const std::vector<Shot> shots = ShotsOfTheRun();
    // Models in the order they were taken; in each, states by first appearance.
    std::vector<std::string> models;
    std::map<std::string, std::vector<std::string>> states;
    std::map<std::string, std::string> captions;
    // Points into shots, which must stay unchanged until the page is written.
    std::map<std::string, const Shot*> byKey;
    std::set<int> languageSet;
    for (const Shot& shot : shots) {
        // Asked before states[shot.model] below, which creates the entry; the other way round no
        // model would ever be listed.
        if (states.find(shot.model) == states.end()) models.push_back(shot.model);
        std::vector<std::string>& list = states[shot.model];
        bool known = false;
        for (const std::string& s : list) known = known || s == shot.state;
        if (!known) list.push_back(shot.state);
        captions[shot.model + "/" + shot.state] = shot.caption;
        // A later picture of the same key replaces the earlier one. The live switch test visits
        // 1033 twice, so "device_switched" shows its second picture, while the total on the page
        // counts both.
        byKey[shot.model + "/" + shot.state + "/" + std::to_string(shot.language)] = &shot;
        languageSet.insert(shot.language);
    }
    // Sets the order of the columns. A language not listed here gets no column.
    const int order[] = {2052, 1033, 1028};
    std::vector<int> languages;
    for (int language : order)
        if (languageSet.count(language)) languages.push_back(language);

    // Put in place whole: the shards end at any time.
    const std::wstring index = Folder() + L"index.html";
    FILE* out = _wfopen(Beside(index).c_str(), L"wb");
    if (!out) return;
    std::fprintf(out,
                 "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                 "<title>Kestrova page gallery</title>\n<style>\n"
                 "body{font-family:sans-serif;background:#f3f4f6;margin:16px}\n"
                 "table{border-collapse:collapse;margin-bottom:32px}\n"
                 "th,td{border:1px solid #ccc;padding:6px;vertical-align:top;background:#fff}\n"
                 "th{background:#e5e7eb}\n"
                 "img{max-width:460px;display:block}\n"
                 "figure{margin:0}figcaption{font-size:12px;color:#333;margin-top:4px}\n"
                 ".differs figcaption{color:#b91c1c;font-weight:bold}\n"
                 "</style></head><body>\n<h1>Kestrova page gallery</h1>\n");
    std::fprintf(out,
                 "<p>%zu pictures. A caption in red: the picture differs from its "
                 "reference.</p>\n<ul>\n",
                 shots.size());
    for (const std::string& model : models)
        std::fprintf(out, "<li><a href=\"#%s\">%s</a></li>\n", ShortName(model).c_str(),
                     Escaped(model).c_str());
    std::fprintf(out, "</ul>\n");
    for (const std::string& model : models) {
        std::fprintf(out, "<h2 id=\"%s\">%s</h2>\n<table>\n<tr>", ShortName(model).c_str(),
                     Escaped(model).c_str());
        for (int language : languages) std::fprintf(out, "<th>%s</th>", LanguageName(language));
        std::fprintf(out, "</tr>\n");
        for (const std::string& state : states[model]) {
            std::fprintf(out, "<tr>");
            for (int language : languages) {
                auto found = byKey.find(model + "/" + state + "/" + std::to_string(language));
                if (found == byKey.end()) {
                    // The empty cell keeps the following pictures under their own language.
                    std::fprintf(out, "<td></td>");
                    continue;
                }
                const Shot& shot = *found->second;
                // The links are bare file names, which work because index.html lies in the same
                // folder as the pictures.
                std::fprintf(out,
                             "<td%s><figure><a href=\"%s\"><img src=\"%s\" alt=\"%s\"></a>"
                             "<figcaption>%s &middot; %s &middot; %s</figcaption></figure></td>",
                             shot.matched ? "" : " class=\"differs\"", shot.file.c_str(),
                             shot.file.c_str(), Escaped(shot.caption).c_str(),
                             Escaped(shot.caption).c_str(), Escaped(model).c_str(),
                             LanguageName(language));
            }
            std::fprintf(out, "</tr>\n");
        }
        std::fprintf(out, "</table>\n");
    }
    std::fprintf(out, "</body></html>\n");
    PutInPlace(out, true, index);
}

void Take(const std::string& model, int language, const std::string& state,
          const std::string& caption, const RECT& area, WEXA::PaintManager* engine, HWND window)
{
    testutil::PixelBuffer actual = testutil::CaptureScreen(area);
    const std::string file =
        ShortName(model) + "_" + state + "_" + std::to_string(language) + ".png";
    // Saved before the comparison, so the gallery has the picture even when the reference is
    // missing or differs.
    testutil::SavePng(actual, Folder() + Wide(file));
    testutil::ScreenshotCompare compare;
    // A word changed in a list or a caption fails (its region's budget alone
    // let a whole word pass).
    compare.clusterBudget = testutil::kGalleryClusterBudget;
    if (engine) compare.AddControls(engine, window, area);
    const std::string reference = "references/" + file;
    const ::testing::AssertionResult result = compare.MatchesReference(
        actual, testutil::TestSourceFile(TEST_SOURCE_DIR, reference.c_str()));
    // EXPECT and not ASSERT: after a mismatch the shot is still recorded, with its red caption,
    // and the walk goes on.
    EXPECT_TRUE(result) << model << ", " << language << ": " << caption;
    Shots().push_back({model, language, state, caption, file, bool(result)});
}

void TakePartAs(const std::string& model, int language, const std::string& state,
                const std::string& referenceState, const std::string& caption, const RECT& area,
                const RECT& part)
{
    const testutil::PixelBuffer actual = testutil::CaptureScreen(part);
    const std::string file =
        ShortName(model) + "_" + state + "_" + std::to_string(language) + ".png";
    testutil::SavePng(actual, Folder() + Wide(file));
    // The reference is a picture of the whole area under another state's name: "device_switched"
    // of Kestrova-K87 in 1028 is held against "k87_device_1028.png".
    const std::string reference = "references/" + ShortName(model) + "_" + referenceState + "_" +
                                  std::to_string(language) + ".png";
    testutil::PixelBuffer whole, expected;
    // The offsets below hold only if the reference has exactly the size of area; part must lie
    // inside area.
    bool matched =
        testutil::LoadPng(testutil::TestSourceFile(TEST_SOURCE_DIR, reference.c_str()), whole) &&
        whole.width == area.right - area.left && whole.height == area.bottom - area.top;
    EXPECT_TRUE(matched) << "no reference of the window's size: " << reference;
    if (matched) {
        // The same part of the reference.
        expected.width = actual.width;
        // Both rectangles are in screen pixels, so their difference is the place in the reference:
        // with area.left 100 and part.left 340, column 0 of the capture is compared with column
        // 240.
        expected.height = actual.height;
        for (int y = 0; y < actual.height; ++y)
            for (int x = 0; x < actual.width; ++x)
                expected.pixels.push_back(
                    whole.At(part.left - area.left + x, part.top - area.top + y));
        // Pixel for pixel, within a few per mille for anti-aliasing: the
        // labels are filled from their outlines, which 32-bit and 64-bit
        // Wine place alike, and a face drawn thinner or bolder moves too
        // few pixels by one to pass a comparison with a neighbourhood.
        testutil::ScreenshotCompare compare;
        compare.shiftReach = 0;
        compare.globalPermille = 2;
        const ::testing::AssertionResult result = compare.Compare(expected, actual);
        EXPECT_TRUE(result) << model << ", " << language << ": " << caption << " (as " << reference
                            << ")";
        matched = bool(result);
    }
    // Reached without a usable reference too; matched is then false and the index marks the
    // picture.
    Shots().push_back({model, language, state, caption, file, matched});
}

void WaitUntilStill(const RECT& area, DWORD boundMs)
{
    testutil::PixelBuffer last = testutil::CaptureScreen(area);
    const DWORD start = GetTickCount();
    for (int same = 0; same < 2 && GetTickCount() - start < boundMs;) {
        Sleep(40);
        testutil::PixelBuffer now = testutil::CaptureScreen(area);
        // Counts equal neighbours in a row, and a change starts again at 0: captures A, A, B, B, B
        // give 1, 0, 1, 2 and end the wait. The caller is not told whether the picture settled or
        // the time ran out.
        same = now.pixels == last.pixels ? same + 1 : 0;
        last = std::move(now);
    }
}

RECT ClientArea(HWND window)
{
    RECT area;
    GetClientRect(window, &area);
    // Converts the rectangle's two corners, as two points, from client to screen coordinates.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

RECT WindowArea(HWND window)
{
    RECT area;
    GetWindowRect(window, &area);
    return area;
}

namespace {

struct WindowSearch
{
    const wchar_t* name;
    HWND found;
};

// TRUE lets the enumeration go on, FALSE ends it at the first match. The title is cut at 63
// characters, so a longer name would never match.
BOOL CALLBACK MatchVisible(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<WindowSearch*>(context);
    wchar_t className[32] = {}, title[64] = {};
    GetClassNameW(window, className, 32);
    // Read without asking the window's thread (GetWindowText would send it
    // WM_GETTEXT, a call the locked-send watch cannot tell from the worker's).
    InternalGetWindowText(window, title, 64);
    if (!IsWindowVisible(window) || std::wstring(className) != L"PavexWindow" ||
        std::wstring(title) != search->name)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindShownWindow(const wchar_t* name, DWORD thread)
{
    WindowSearch search = {name, nullptr};
    // The return value is no use here, being FALSE also when the callback stops at a match;
    // search.found tells the result. The search may live on the stack because the call returns
    // only after the enumeration.
    EnumThreadWindows(thread, &MatchVisible, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

WEXA::PaintManager* EngineOf(HWND window)
{
    // Nonzero user data is taken to be a pointer stored as exactly MWindow*. The dynamic casts
    // then pick the kind of window, since each class has its own GetPaintManager call here.
    auto* object = reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!object) return nullptr;
    if (auto* dialog = dynamic_cast<WEXA::MDialog*>(object)) return dialog->GetPaintManager();
    if (auto* menu = dynamic_cast<WEXA::MenuWnd*>(object)) return menu->GetPaintManager();
    return nullptr;
}

}  // namespace gallery
