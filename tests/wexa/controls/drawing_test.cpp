// What areas and buttons draw, read back from a memory canvas, and the frame
// counts of image strips.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CArea.h"
#include "CCheckButton.h"
#include "CIconButton.h"
#include "CSwitchButton.h"
#include "CTextButton.h"
#include "ControlsTestSupport.h"
#include "ImportPatch.h"
#include "MButton.h"
#include "MEdit.h"
#include "WindowTestHelpers.h"

using namespace WEXA;
using ctltest::RecordingOwner;
using testutil::MemoryCanvas;

namespace {

const uint32_t kBlue = 0xFF2040C0;

void Draw(MControl& c, MemoryCanvas& canvas)
{
    HDC dc = canvas.dc();
    c.DrawControl(dc, CRect(0, 0, canvas.width(), canvas.height()));
    GdiFlush();
}

}  // namespace

TEST(CArea, CornersBySizeAndFrame)
{
    RecordingOwner owner;
    MemoryCanvas canvas(120, 80);
    canvas.Fill(kBlue);
    CArea low(&owner, 1, CRect(10, 10, 60, 19), 1, 1);   // 9 high: square
    CArea high(&owner, 2, CRect(10, 30, 60, 40), 1, 1);  // 10 high: rounded
    low.SetTransparent(0, 0, 0xE6E6E6);
    high.SetTransparent(0, 0, 0xE6E6E6);
    Draw(low, canvas);
    Draw(high, canvas);
    auto px = canvas.Read();
    EXPECT_EQ(px.ColorAt(10, 10), RGB(0xE6, 0xE6, 0xE6));
    EXPECT_EQ(px.ColorAt(35, 14), RGB(0xE6, 0xE6, 0xE6));
    EXPECT_EQ(px.ColorAt(10, 30), RGB(0x20, 0x40, 0xC0));  // corner keeps the background
    EXPECT_EQ(px.ColorAt(35, 35), RGB(0xE6, 0xE6, 0xE6));

    // A separator line (narrower than its corners) stays whole along its
    // length, as a narrow round area does.
    CArea line(&owner, 4, CRect(112, 5, 113, 75), 1, 1);
    line.SetTransparent(1, 1, 0xE6E6E6);
    Draw(line, canvas);
    px = canvas.Read();
    for (int y = 5; y < 75; ++y)
        ASSERT_EQ(px.ColorAt(112, y), RGB(0xE6, 0xE6, 0xE6)) << "line broken at y " << y;

    // Frame on: square at any height; the inside opaque under a translucent frame.
    CArea framed(&owner, 3, CRect(70, 10, 110, 60), 1, 1);
    framed.SetTransparent(0, 0, 0xFFFFFF);
    framed.SetFrame(1, Gdiplus::Color(0x80FF0000), 0);
    Draw(framed, canvas);
    px = canvas.Read();
    EXPECT_EQ(px.ColorAt(90, 35), RGB(255, 255, 255));
    const COLORREF corner = px.ColorAt(70, 10);
    EXPECT_GT(GetRValue(corner), 0x80);  // red blended over the blue
    EXPECT_GT(GetBValue(corner), 0x30);
    EXPECT_LT(GetBValue(corner), 0xC0);
    // Every setter asks for a repaint, changed or not.
    EXPECT_EQ(owner.updates.size(), 5u);
}

TEST(CRoundArea, TranslucentFillAndRoundSwitch)
{
    RecordingOwner owner;
    MemoryCanvas canvas(120, 80);
    canvas.Fill(kBlue);
    CRoundArea area(&owner, 1, CRect(10, 10, 110, 70), 1, 1);
    Draw(area, canvas);
    auto px = canvas.Read();
    const COLORREF centre = px.ColorAt(60, 40);
    // 0xC82B2B2B over the blue: mostly grey, some blue through.
    EXPECT_NE(centre, RGB(0x2B, 0x2B, 0x2B));
    EXPECT_GT(GetBValue(centre), 0x2B + 20);
    EXPECT_EQ(px.ColorAt(10, 10), RGB(0x20, 0x40, 0xC0));
    // SetRound(0) requests nothing; the next repaint draws square corners.
    owner.Clear();
    area.SetRound(0);
    EXPECT_TRUE(owner.updates.empty());
    area.m_bUpdate = 0;
    canvas.Fill(kBlue);
    Draw(area, canvas);
    EXPECT_EQ(canvas.Read().ColorAt(10, 10), centre);
    // Any non-zero value switches the rounding back on with the same radius:
    // the corners match the default ones whatever the value.
    auto corner = [&](int round) {
        area.SetRound(round);
        area.m_bUpdate = 0;
        canvas.Fill(kBlue);
        Draw(area, canvas);
        auto read = canvas.Read();
        std::vector<COLORREF> band;
        for (int y = 10; y < 32; ++y)
            for (int x = 10; x < 32; ++x) band.push_back(read.ColorAt(x, y));
        return band;
    };
    const std::vector<COLORREF> byDefault = corner(1);
    EXPECT_EQ(byDefault[0], RGB(0x20, 0x40, 0xC0));
    EXPECT_EQ(corner(3), byDefault);
    EXPECT_EQ(corner(40), byDefault);
    EXPECT_EQ(corner(-7), byDefault);
    EXPECT_NE(corner(0), byDefault);
    EXPECT_TRUE(owner.updates.empty());
    // Round on but narrower than 10: square.
    CRoundArea narrow(&owner, 2, CRect(0, 0, 8, 40), 1, 1);
    narrow.SetColor(Gdiplus::Color(0xFFFF0000));
    canvas.Fill(kBlue);
    Draw(narrow, canvas);
    EXPECT_EQ(canvas.Read().ColorAt(0, 0), RGB(255, 0, 0));
}

namespace {

void* g_fillRectangleI = nullptr;
int g_gdiplusFills = 0;

Gdiplus::GpStatus WINGDIPAPI CountingFillRectangleI(Gdiplus::GpGraphics* graphics,
                                                    Gdiplus::GpBrush* brush, INT x, INT y, INT w,
                                                    INT h)
{
    ++g_gdiplusFills;
    return reinterpret_cast<decltype(&CountingFillRectangleI)>(g_fillRectangleI)(graphics, brush, x,
                                                                                 y, w, h);
}

}  // namespace

// The dimming mask over a window is a plain translucent area, and what lies
// beneath it changes while it is shown (an animation, a page drawn anew). Each
// paint shows the dimmed picture of what is beneath now, exactly as a GDI+
// fill of the colour would, and fills nothing through GDI+ (a whole-window
// GDI+ fill takes a large part of a second under Wine), only where painted.
TEST(CRoundArea, APlainTranslucentAreaDimsWhatLiesBeneathNow)
{
    testutil::ImportPatch patch(GetModuleHandleW(L"Wexa.dll"), "gdiplus.dll", "GdipFillRectangleI",
                                reinterpret_cast<void*>(&CountingFillRectangleI));
    ASSERT_TRUE(patch.Patched());
    g_fillRectangleI = patch.Original();
    g_gdiplusFills = 0;
    RecordingOwner owner;
    MemoryCanvas canvas(120, 80), expected(120, 80);
    CRoundArea mask(&owner, 1, CRect(10, 10, 110, 70), 1, 1);
    mask.SetRound(0);
    const uint32_t colours[] = {0x7D050505, 0xC82B2B2B, 0x40FFE0A0};
    const uint32_t backdrops[] = {kBlue, 0xFFE0A010, 0x80FF0000, 0xFF000000};
    for (uint32_t colour : colours) {
        mask.SetColor(Gdiplus::Color(colour));
        for (uint32_t backdrop : backdrops) {
            SCOPED_TRACE(testing::Message() << std::hex << colour << " over " << backdrop);
            canvas.Fill(backdrop);
            // A stripe beneath, so that no two rows are alike.
            {
                Gdiplus::Graphics g(canvas.dc());
                Gdiplus::SolidBrush stripe(Gdiplus::Color(0xFF30C060 ^ backdrop));
                g.FillRectangle(&stripe, 0, 30, 120, 7);
            }
            BitBlt(expected.dc(), 0, 0, 120, 80, canvas.dc(), 0, 0, SRCCOPY);
            {
                Gdiplus::Graphics g(expected.dc());
                Gdiplus::SolidBrush fill{Gdiplus::Color(colour)};
                g.FillRectangle(&fill, 10, 10, 100, 60);
            }
            Draw(mask, canvas);
            const auto drawn = canvas.Read(), wanted = expected.Read();
            int differing = 0;
            for (size_t i = 0; i < drawn.pixels.size(); ++i)
                differing += drawn.pixels[i] != wanted.pixels[i];
            EXPECT_EQ(differing, 0);
        }
    }
    // Only the part being painted is dimmed.
    canvas.Fill(kBlue);
    HDC dc = canvas.dc();
    mask.DrawControl(dc, CRect(0, 0, 60, 80));
    GdiFlush();
    const auto part = canvas.Read();
    EXPECT_NE(part.ColorAt(40, 40), RGB(0x20, 0x40, 0xC0));
    EXPECT_EQ(part.ColorAt(80, 40), RGB(0x20, 0x40, 0xC0));
    EXPECT_EQ(g_gdiplusFills, 0);
}

TEST(Buttons, LookFollowsStateAndCheck)
{
    ctltest::RecordingDialog dialog;
    ASSERT_NE(dialog.Create(nullptr, L"looks", WS_POPUP, 0, CRect(0, 0, 200, 100)), nullptr);
    // face4.png: four 40 x 20 frames of distinct colours (frame i red 40 + 50 i).
    auto* button3 = static_cast<MButton3*>(dialog.GetPaintManager()->CreateControl(
        2, &dialog, L"MButton3", 1, CRect(0, 0, 40, 20), L"", 1, 1));
    ASSERT_EQ(button3, nullptr);  // the dialog's factory does not know MButton3
    MButton3 b3(&dialog, 1, CRect(0, 0, 40, 20), L"", 1, 1);
    b3.SetManager(dialog.GetPaintManager());
    ASSERT_EQ(b3.SetImage(L"face4.png", 4), 1);
    MemoryCanvas canvas(40, 20);
    auto redAt = [&](MControl& c) {
        canvas.Fill(0xFF000000);
        Draw(c, canvas);
        return GetRValue(canvas.Read().ColorAt(20, 10));
    };
    EXPECT_EQ(redAt(b3), 40);
    b3.SetCheck(1);
    EXPECT_EQ(redAt(b3), 140);  // checked: the pressed frame whatever the state
    b3.OnControlMouseMove(0, CPoint(5, 5));
    EXPECT_EQ(b3.m_nState, 1);
    EXPECT_EQ(redAt(b3), 140);

    CIconButton icon(&dialog, 2, CRect(0, 0, 40, 20), L"", 1, 1);
    icon.SetManager(dialog.GetPaintManager());
    ASSERT_EQ(icon.SetImage(L"face4.png", 4), 1);
    icon.SetControlCheck(1);  // down only: frame 1
    EXPECT_EQ(redAt(icon), 90);
    icon.SetCheck(1);  // checked: frame 3 in every state
    EXPECT_EQ(redAt(icon), 190);
    dialog.DestroyWindow();
}

// The upgrade button's red badge in its top-right corner while an upgrade is
// waiting; the download button's progress: the pressed face over the share
// done, the plain face over the rest. Setting the same value again repaints
// nothing.
TEST(UpgradeAndDownload, BadgeAndProgressAreDrawn)
{
    ctltest::RecordingDialog dialog;
    ASSERT_NE(dialog.Create(nullptr, L"upgrade", WS_POPUP, 0, CRect(0, 0, 200, 100)), nullptr);
    RecordingOwner owner;
    MemoryCanvas canvas(40, 20);
    auto draw = [&](MControl& c) {
        c.m_bUpdate = 0;
        canvas.Fill(0xFF000000);
        Draw(c, canvas);
        return canvas.Read();
    };
    // face4.png: frame i has red 40 + 50 i.
    UpgradeButton upgrade(&owner, 1, CRect(0, 0, 40, 20), L"", 1, 1);
    upgrade.SetManager(dialog.GetPaintManager());
    ASSERT_EQ(upgrade.SetImage(L"face4.png", 4), 1);
    EXPECT_EQ(GetRValue(draw(upgrade).ColorAt(37, 8)), 40);
    owner.Clear();
    upgrade.SetUpgradeStatus(1);
    upgrade.SetUpgradeStatus(1);
    EXPECT_EQ(owner.updates.size(), 1u);
    EXPECT_EQ(upgrade.GetUpgradeStatus(), 1);
    const testutil::PixelBuffer badge = draw(upgrade);
    EXPECT_EQ(badge.ColorAt(37, 8), RGB(255, 0, 0));  // inside the dot, beside its "1"
    EXPECT_EQ(GetRValue(badge.ColorAt(10, 10)), 40);
    EXPECT_EQ(GetRValue(badge.ColorAt(20, 18)), 40);  // below the dot

    DownloadButton download(&owner, 2, CRect(0, 0, 40, 20), L"", 1, 1);
    download.SetManager(dialog.GetPaintManager());
    ASSERT_EQ(download.SetImage(L"face4.png", 4), 1);
    owner.Clear();
    download.SetDownloadProcess(25);
    download.SetDownloadProcess(25);
    EXPECT_EQ(owner.updates.size(), 1u);
    EXPECT_EQ(owner.updates[0].erase, 1);
    const testutil::PixelBuffer quarter = draw(download);
    EXPECT_EQ(GetRValue(quarter.ColorAt(4, 10)), 90);   // done: 0 to 10
    EXPECT_EQ(GetRValue(quarter.ColorAt(35, 10)), 40);  // still to come
    download.SetDownloadProcess(100);
    EXPECT_EQ(GetRValue(draw(download).ColorAt(35, 10)), 90);
    dialog.DestroyWindow();
}

TEST(Buttons, TranslucentFacesAreBlendedOnceWhereTheirPartsMeet)
{
    ctltest::RecordingDialog dialog;
    ASSERT_NE(dialog.Create(nullptr, L"glass", WS_POPUP, 0, CRect(0, 0, 200, 100)), nullptr);
    // A 40 x 20 frame stretched to 100 x 30 in nine parts: every pixel of the
    // face is the same half grey over white, at the joins too.
    MButton button(&dialog, 1, CRect(0, 0, 100, 30), L"", 1, 1);
    button.SetManager(dialog.GetPaintManager());
    ASSERT_EQ(button.SetImage(L"glass4.png", 4), 1);
    MemoryCanvas canvas(100, 30);
    canvas.Fill(0xFFFFFFFF);
    Draw(button, canvas);
    auto px = canvas.Read();
    const COLORREF centre = px.ColorAt(50, 15);
    EXPECT_NEAR(GetRValue(centre), 127, 2);
    int uneven = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) uneven += px.ColorAt(x, y) != centre;
    EXPECT_EQ(uneven, 0);
    dialog.DestroyWindow();
}

TEST(Buttons, FrameCountsBelowOneCountAsOne)
{
    RecordingOwner owner;
    MButton button(&owner, 1, CRect(0, 0, 80, 30), L"", 1, 1);
    ASSERT_EQ(button.SetIconImage(L"icon3.png", 0), 1);
    EXPECT_EQ(button.m_nIconWidth, 72);
    EXPECT_EQ(button.m_nIconFrames, 1);
    ASSERT_EQ(button.SetIconImage(L"icon3.png", -4), 1);
    EXPECT_EQ(button.m_nIconWidth, 72);

    CIconButton icon(&owner, 2, CRect(0, 0, 80, 30), L"", 1, 1);
    ASSERT_EQ(icon.SetIconImage(L"icon3.png", 0), 1);
    EXPECT_EQ(icon.m_nIconWidth, 72);
    DownloadButton download(&owner, 3, CRect(0, 0, 80, 30), L"", 1, 1);
    ASSERT_EQ(download.SetIconImage(L"icon3.png", -1), 1);
    EXPECT_EQ(download.m_nIconWidth, 72);
    MEdit edit(&owner, 4, CRect(0, 0, 80, 30), L"", 1, 1);
    ASSERT_EQ(edit.SetIconImage(L"icon3.png", 0), 1);
    EXPECT_EQ(edit.m_nIconWidth, 72);

    CSwitchButton sw(&owner, 5, CRect(0, 0, 80, 30), 1, 1);
    EXPECT_EQ(sw.SetImage(L"icon3.png", L"icon3.png", 0), 1);
    EXPECT_EQ(sw.m_nOnWidth, 72);
    EXPECT_EQ(sw.m_nOffWidth, 72);
    EXPECT_EQ(sw.m_nFrameCount, 1);
    // A missing image still answers 1; that position draws nothing.
    EXPECT_EQ(sw.SetImage(L"missing.png", L"icon3.png", 3), 1);
    EXPECT_EQ(sw.m_pOnImage, nullptr);
    EXPECT_EQ(sw.m_nOffWidth, 24);
    EXPECT_EQ(button.SetIconImage(L"missing.png", 2), 0);
    EXPECT_EQ(button.m_pIconImage, nullptr);

    // The grouped buttons' faces (loaded through the window's engine).
    ctltest::RecordingDialog dialog;
    ASSERT_NE(dialog.Create(nullptr, L"frames", WS_POPUP, 0, CRect(0, 0, 200, 100)), nullptr);
    struct
    {
        const char* name;
        std::unique_ptr<MControlFont> button;
        std::function<int(MControlFont*, int)> setImage;
    } grouped[] = {
        {"CCheckButton", std::make_unique<CCheckButton>(&dialog, 6, CRect(0, 0, 80, 30), L"", 1, 1),
         [](MControlFont* b, int n) {
             return static_cast<CCheckButton*>(b)->SetImage(L"icon3.png", n);
         }},
        {"CRadioButton", std::make_unique<CRadioButton>(&dialog, 7, CRect(0, 0, 80, 30), L"", 1, 1),
         [](MControlFont* b, int n) {
             return static_cast<CRadioButton*>(b)->SetImage(L"icon3.png", n);
         }},
        {"KeyLayerButton",
         std::make_unique<KeyLayerButton>(&dialog, 8, CRect(0, 0, 80, 30), L"", 1, 1),
         [](MControlFont* b, int n) {
             return static_cast<KeyLayerButton*>(b)->SetImage(L"icon3.png", n);
         }},
        {"CSelectButton",
         std::make_unique<CSelectButton>(&dialog, 9, CRect(0, 0, 80, 30), L"", 1, 1),
         [](MControlFont* b, int n) {
             return static_cast<CSelectButton*>(b)->SetImage(L"icon3.png", n);
         }},
    };
    for (auto& g : grouped) {
        g.button->SetManager(dialog.GetPaintManager());
        for (int frames : {0, -3}) {
            SCOPED_TRACE(std::string(g.name) + " " + std::to_string(frames));
            ASSERT_EQ(g.setImage(g.button.get(), frames), 1);
            EXPECT_EQ(g.button->m_nFrameCount, 1);
            EXPECT_EQ(g.button->m_nFrameWidth, 72);
            EXPECT_EQ(g.button->m_nImageHeight, 24);
        }
    }
    for (auto& g : grouped) g.button.reset();
    dialog.DestroyWindow();
}

// A field's value reads dark on a light field whatever text colour its page
// chose, and keeps a light colour meant for a dark field.
TEST(Fields, ValuesShareOneDarkLegibleInk)
{
    ctltest::RecordingDialog dialog;
    ASSERT_NE(dialog.Create(nullptr, L"values", WS_POPUP, 0, CRect(0, 0, 200, 100)), nullptr);
    struct Ink
    {
        int darkest;
        int darkPixels;
    };
    auto ink = [&](uint32_t textColour, uint32_t fill) {
        RecordingOwner owner;
        MEdit edit(&owner, 1, CRect(0, 0, 80, 30), L"", 1, 1);
        edit.SetEditText(L"255");
        edit.SetManager(dialog.GetPaintManager());
        edit.SetAlignment(1);
        edit.SetTextColor(Gdiplus::Color(textColour));
        MemoryCanvas canvas(80, 30);
        canvas.Fill(fill);
        Draw(edit, canvas);
        Ink result{255, 0};
        for (int i = 0; i < 80 * 30; ++i) {
            const uint32_t p = canvas.bits()[i];
            const int light =
                (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000;
            result.darkest = std::min(result.darkest, light);
            if (light < 96) ++result.darkPixels;
        }
        return result;
    };
    const uint32_t white = 0xFFFFFFFF;
    const Ink theme = ink(0xFF333333, white);
    const Ink grey = ink(0xFF8A8A8A, white);
    EXPECT_LT(theme.darkest, 64);
    EXPECT_GE(theme.darkPixels, 20);
    EXPECT_EQ(grey.darkest, theme.darkest);
    EXPECT_EQ(grey.darkPixels, theme.darkPixels);
    // White on a dark field stays white.
    MemoryCanvas canvas(80, 30);
    canvas.Fill(0xFF141414);
    RecordingOwner owner;
    MEdit edit(&owner, 1, CRect(0, 0, 80, 30), L"", 1, 1);
    edit.SetEditText(L"255");
    edit.SetManager(dialog.GetPaintManager());
    edit.SetAlignment(1);
    edit.SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    Draw(edit, canvas);
    int bright = 0;
    for (int i = 0; i < 80 * 30; ++i)
        if ((canvas.bits()[i] & 0xFF) > 200) ++bright;
    EXPECT_GE(bright, 20);
    dialog.DestroyWindow();
}

// A field holding a file path too wide for it keeps the path's end, the file
// name, and marks what it leaves out with an ellipsis (as DT_PATH_ELLIPSIS);
// a name too wide by itself keeps its end (the extension). A path that fits,
// and a field without the option, show the text as it is. What a cut path
// draws stays inside the text area.
TEST(Fields, APathTooWideLosesItsMiddleNotItsFileName)
{
    ctltest::RecordingDialog dialog;
    ASSERT_NE(dialog.Create(nullptr, L"paths", WS_POPUP, 0, CRect(0, 0, 200, 100)), nullptr);
    const int w = 160, h = 30;
    const std::wstring folders = L"C:\\Users\\owner\\Pictures\\keyboard effects\\summer by the sea";
    const std::wstring longName = L"the sun going down over the harbour at the end of the day.gif";
    const std::wstring cut = L"\u2026";
    const struct
    {
        const char* name;
        std::wstring text;
        bool pathEllipsis;
        std::wstring start, end;  // of what is drawn; both empty: the text whole
    } cases[] = {
        {"fits", L"C:\\fx\\sun.gif", true, L"", L""},
        {"folders too wide", folders + L"\\sunset.gif", true, L"C:\\", cut + L"\\sunset.gif"},
        {"name too wide", L"C:\\fx\\" + longName, true, cut, L"day.gif"},
        {"no folders", longName, true, cut, L"day.gif"},
        {"option off", folders + L"\\sunset.gif", false, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOwner owner;
        MEdit edit(&owner, 1, CRect(0, 0, w, h), L"", 1, 1);
        edit.SetManager(dialog.GetPaintManager());
        edit.SetAlignment(1);
        edit.SetTextColor(Gdiplus::Color(0xFF000000));
        edit.SetPathEllipsis(c.pathEllipsis ? 1 : 0);
        edit.SetEditText(c.text.c_str());
        MemoryCanvas canvas(w, h);
        canvas.Fill(0xFFFFFFFF);
        Draw(edit, canvas);
        const std::wstring shown(edit.GetShownText());
        if (c.start.empty() && c.end.empty()) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        EXPECT_EQ(shown.compare(0, c.start.size(), c.start), 0) << testing::PrintToString(shown);
        ASSERT_GE(shown.size(), c.end.size());
        EXPECT_EQ(shown.substr(shown.size() - c.end.size()), c.end)
            << testing::PrintToString(shown);
        const size_t mark = shown.find(cut);
        ASSERT_NE(mark, std::wstring::npos);
        EXPECT_EQ(shown.find(cut, mark + 1), std::wstring::npos) << "one ellipsis";
        // Before the ellipsis the path's own start, after it the path's end.
        EXPECT_EQ(c.text.compare(0, mark, shown, 0, mark), 0);
        const std::wstring after = shown.substr(mark + cut.size());
        EXPECT_EQ(c.text.substr(c.text.size() - after.size()), after);
        // The ink lies within the text area (6 pixels in from either side).
        const CRect area = edit.CalcTextRect(1);
        int left = w, right = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((canvas.bits()[y * w + x] & 0xFF) < 160) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_LE(left, right) << "nothing is drawn";
        EXPECT_GE(left, area.left);
        EXPECT_LT(right, area.right);
    }
    dialog.DestroyWindow();
}

// A text button in an underlined face shows its line under the text, as a
// link does, in the same letters as the plain face; one in a plain face shows
// none. The line is the longest run of lit pixels in a row: glyph strokes
// give short runs only.
TEST(Buttons, AnUnderlinedTextButtonDrawsItsLine)
{
    ctltest::RecordingDialog dialog;
    ASSERT_NE(dialog.Create(nullptr, L"links", WS_POPUP, 0, CRect(0, 0, 200, 100)), nullptr);
    struct Drawn
    {
        int left = 160, right = -1, top = 30, bottom = -1;
        int longest = 0, longestRow = -1;
        int Width() const { return right - left + 1; }
    };
    auto draw = [&](const wchar_t* title, Gdiplus::FontStyle style) {
        RecordingOwner owner;
        CTextButton link(&owner, 1, CRect(0, 0, 160, 30), title, 1, 1);
        link.SetManager(dialog.GetPaintManager());
        link.SetAlignment(1);
        link.SetTextColor(Gdiplus::Color(0xFFFFFFFF));
        link.SetFontStyle(style);
        MemoryCanvas canvas(160, 30);
        canvas.Fill(0xFF141414);
        Draw(link, canvas);
        Drawn d;
        for (int y = 0; y < 30; ++y) {
            int run = 0;
            for (int x = 0; x < 160; ++x) {
                const bool lit = (canvas.bits()[y * 160 + x] & 0xFF) > 128;
                run = lit ? run + 1 : 0;
                if (run > d.longest) d.longest = run, d.longestRow = y;
                if (!lit) continue;
                d.left = std::min(d.left, x), d.right = std::max(d.right, x);
                d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
            }
        }
        return d;
    };
    for (const wchar_t* title : {L"Official website", L"FAQ", L"\x8BBE\x7F6E"}) {
        const Drawn plain = draw(title, Gdiplus::FontStyleRegular);
        const Drawn link = draw(title, Gdiplus::FontStyleUnderline);
        const int n = static_cast<int>(wcslen(title));
        ASSERT_GT(plain.right, plain.left) << n << " characters: no text drawn";
        EXPECT_LT(plain.longest * 2, plain.Width()) << n << " characters";
        EXPECT_GE(link.longest * 10, link.Width() * 9)
            << n << " characters: line " << link.longest << " px under text " << link.Width();
        // Under the letters, not through them.
        EXPECT_GE(link.longestRow, plain.bottom) << n << " characters";
        // The same letters, where the plain ones stand; the line may reach
        // a little past the last one, to the end of its advance.
        EXPECT_NEAR(link.left, plain.left, 2) << n << " characters";
        EXPECT_GE(link.right, plain.right) << n << " characters";
        EXPECT_LE(link.right, plain.right + 4) << n << " characters";
        EXPECT_EQ(link.top, plain.top) << n << " characters";
    }
    dialog.DestroyWindow();
}
