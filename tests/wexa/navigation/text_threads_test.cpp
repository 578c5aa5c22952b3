// A label's title and font set on another thread while the UI thread reads
// and draws the label: the program's worker names the chosen model in the
// main window's caption (the font fitted to the name, then the title) while
// the window paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MText.h"
#include "NavHost.h"
#include "WindowTestHelpers.h"

namespace {

using WEXA::MText;

class TextThreadsTest : public nav::HostTest
{};

struct FontCase
{
    const wchar_t* face;
    int size;
    Gdiplus::FontStyle style;
};

bool IsFont(const std::vector<FontCase>& fonts, const CString& face, int size,
            Gdiplus::FontStyle style)
{
    return std::any_of(fonts.begin(), fonts.end(), [&](const FontCase& f) {
        return face == f.face && size == f.size && style == f.style;
    });
}

TEST_F(TextThreadsTest, ATitleAndFontSetOnAnotherThreadAreReadAndDrawnWhole)
{
    MText* label = Make<MText>(L"MText", 40, CRect(10, 10, 270, 46), L"Nimbrel 80");
    ASSERT_NE(label, nullptr);
    label->SetAlignment(1, 4);
    // Titles of very different lengths (a long one reallocates), and fonts
    // whose face, size and style belong together.
    const std::vector<std::wstring> titles = {
        L"", L"K", L"Nimbrel 80", L"Kestrova K80 Matrix Wireless", std::wstring(400, L'W') + L"!"};
    const std::vector<FontCase> fonts = {{L"Roboto-Bold", 22, Gdiplus::FontStyleBold},
                                         {L"Roboto-Medium", 13, Gdiplus::FontStyleRegular},
                                         {L"Roboto-Regular", 31, Gdiplus::FontStyleItalic}};

    label->SetFont(fonts[0].face, fonts[0].size, fonts[0].style);
    std::atomic<bool> stop{false};
    std::atomic<int> sets{0};
    std::atomic<int> rounds{0};
    // Left free, the setter takes the label's lock again the moment it lets
    // go and starves the reader (a few dozen rounds a minute): it keeps a
    // bounded lead over the reader's rounds instead.
    const int kSetsPerRound = 30, kLead = 1000;
    std::thread worker([&] {
        for (size_t i = 0; !stop.load(); ++i) {
            while (!stop.load() && sets.load() > kSetsPerRound * rounds.load() + kLead)
                SwitchToThread();
            const FontCase& f = fonts[i % fonts.size()];
            label->SetFont(f.face, f.size, f.style);
            label->SetTitle(titles[(i * 7 + i / 3) % titles.size()].c_str());
            ++sets;
        }
    });

    // The UI thread reads many times and draws once a round, until both sides
    // have done enough (the bound on the time only ends a run that could
    // never get there).
    testutil::MemoryCanvas canvas(300, 60);
    int badTitles = 0, badFonts = 0;
    std::wstring firstBad;
    const DWORD start = GetTickCount();
    while ((rounds.load() < 3000 || sets.load() < 90000) && GetTickCount() - start < 60000) {
        for (int read = 0; read < 20; ++read) {
            const CString title = label->GetTitle();
            if (std::find(titles.begin(), titles.end(), std::wstring(title.GetString())) ==
                titles.end()) {
                if (!badTitles++) firstBad = title.GetString();
            }
            const WEXA::MControlFont::FontLook look = label->GetFontLook();
            if (!IsFont(fonts, look.face, look.size, look.style)) ++badFonts;
            CString both;
            WEXA::MControlFont::FontLook bothFont;
            label->GetTitleAndFont(both, bothFont);
            if (!IsFont(fonts, bothFont.face, bothFont.size, bothFont.style)) ++badFonts;
        }
        HDC dc = canvas.dc();
        label->SetUpdate(0, 0);
        label->Draw(dc, CRect(0, 0, canvas.width(), canvas.height()));
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        ++rounds;
    }
    stop = true;
    worker.join();
    std::printf("%d rounds of reads and a draw beside %d title and font changes\n", rounds.load(),
                sets.load());
    EXPECT_GE(rounds.load(), 3000) << "the reader was starved";
    EXPECT_GE(sets.load(), 90000) << "the setter was starved";
    EXPECT_EQ(badTitles, 0) << "a title read was none of those set, first: "
                            << std::string(firstBad.begin(), firstBad.end()).substr(0, 60);
    EXPECT_EQ(badFonts, 0) << "a font read mixed the face, size and style of different settings";
    EXPECT_GT(label->GetTextRenders(), 0);
}

}  // namespace
