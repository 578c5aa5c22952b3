// The engine's image cache (skin files, program and library resources) and
// its private fonts, and how MControlFont uses them.
#include <atomic>
#include <string>
#include <thread>

#include "EngineFixture.h"
#include "ImportPatch.h"
#include "MControlFont.h"
#include "Manager.h"
#include "PrivateFonts.h"
#include "TipWindow.h"

using enginetest::EngineTest;

namespace {

const wchar_t kTheme[] = L"wexa2-engine-test\\";

std::wstring SourceFile(const char* name)
{
    std::string path = std::string("Z:") + TEST_SOURCE_DIR + "/" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return std::wstring(path.begin(), path.end());
}

// A skin folder of our own below the executable's "skins" folder, holding the
// test images; the theme is restored afterwards.
class SkinFolder
{
public:
    SkinFolder()
    {
        saved_ = WEXA::Manager::GetThemeSkins();
        WEXA::Manager::SetThemeSkins(kTheme);
        const CString skins = WEXA::GetAppPath() + L"skins\\";
        CreateDirectoryW(skins, nullptr);
        CreateDirectoryW(WEXA::GetSkinsPath(), nullptr);
        Copy("strip.png");
        Copy("tile.png");
    }
    ~SkinFolder() { WEXA::Manager::SetThemeSkins(saved_); }

private:
    static void Copy(const char* name)
    {
        const std::wstring target = std::wstring(WEXA::GetSkinsPath().GetString()) +
                                    std::wstring(name, name + strlen(name));
        CopyFileW(SourceFile(name).c_str(), target.c_str(), FALSE);
    }
    CString saved_;
};

class Label : public WEXA::MControlFont
{
public:
    Label(WEXA::MObject* owner) : MControlFont(owner, 5, CRect(0, 0, 80, 20), L"", 1, 1, 1) {}
    void DrawControl(HDC&, CRect) override {}
};

std::wstring FamilyName(Gdiplus::FontFamily* family)
{
    WCHAR name[LF_FACESIZE] = {};
    if (!family || family->GetFamilyName(name) != Gdiplus::Ok) return L"";
    return name;
}

// The fonts Wexa.dll hands to GDI+, counted while a patch is in place.
std::atomic<int> g_fontsAdded{0};
void* g_addMemoryFont = nullptr;

Gdiplus::GpStatus WINGDIPAPI CountingAddMemoryFont(Gdiplus::GpFontCollection* collection,
                                                   const void* data, INT size)
{
    ++g_fontsAdded;
    return reinterpret_cast<decltype(&Gdiplus::DllExports::GdipPrivateAddMemoryFont)>(
        g_addMemoryFont)(collection, data, size);
}

// The GDI+ objects Wexa.dll lets go, watched for one while a patch is in place.
std::atomic<void*> g_watched{nullptr};
std::atomic<bool> g_watchedFreed{false};
void* g_free = nullptr;

void WINGDIPAPI WatchingFree(void* block)
{
    if (block && block == g_watched.load()) g_watchedFreed = true;
    reinterpret_cast<decltype(&Gdiplus::DllExports::GdipFree)>(g_free)(block);
}

}  // namespace

TEST_F(EngineTest, SkinImagesLoadOncePerPathAndFrameCount)
{
    SkinFolder skins;
    WEXA::ImgResInfo* four = engine->AddImgResInfo(L"strip.png", 4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->nWidth, 25);
    EXPECT_EQ(four->nHeight, 10);
    EXPECT_EQ(four->nCount, 4);
    EXPECT_STREQ(four->strName, L"strip.png");
    EXPECT_EQ(four->nResID, 0u);
    EXPECT_EQ(engine->AddImgResInfo(L"strip.png", 4), four);

    // Another frame count gets a record of its own; the first stays valid.
    WEXA::ImgResInfo* three = engine->AddImgResInfo(L"strip.png", 3);
    ASSERT_NE(three, nullptr);
    EXPECT_NE(three, four);
    EXPECT_EQ(three->nWidth, 33);
    EXPECT_EQ(four->nWidth, 25);

    // Frame counts below 1 count as 1.
    WEXA::ImgResInfo* whole = engine->AddImgResInfo(L"strip.png", 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->nWidth, 100);
    EXPECT_EQ(engine->AddImgResInfo(L"strip.png", -5), whole);

    EXPECT_EQ(engine->AddImgResInfo(L"missing.png", 1), nullptr);
    EXPECT_EQ(engine->AddImgResInfo(L"missing.png", 1), nullptr);
    EXPECT_EQ(engine->AddImgResInfo(static_cast<const wchar_t*>(nullptr), 1), nullptr);
    EXPECT_EQ(engine->m_imgByPath.size(), 3u);
    engine->ClearImgResInfo();
    EXPECT_TRUE(engine->m_imgByPath.empty());
}

TEST_F(EngineTest, ResourceImagesComeFromTheirModule)
{
    // The library's own resources: the default scroll-bar images.
    WEXA::ImgResInfo* vertical = engine->AddImgResInfo(102, CString(L"PNG"), 3, 0);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->nResID, 102u);
    EXPECT_EQ(vertical->nWidth, static_cast<int>(vertical->pImage->GetWidth()) / 3);
    // Same id again, other frame count: the first record.
    EXPECT_EQ(engine->AddImgResInfo(102, CString(L"PNG"), 1, 0), vertical);
    EXPECT_NE(engine->AddImgResInfo(101, CString(L"PNG"), 4, 0), nullptr);
    // The program has no resource 102: the caches are separate.
    EXPECT_EQ(engine->AddImgResInfo(102, CString(L"PNG"), 3, 1), nullptr);

    WEXA::ImgResInfo* program = engine->AddImgResInfo(500, CString(L"PNG"), 0, 1);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->nWidth, 100);
    EXPECT_EQ(program->nHeight, 10);
    EXPECT_EQ(engine->AddImgResInfo(500, CString(L"PNG"), 2, 0), nullptr);  // not in the library
    EXPECT_EQ(engine->AddImgResInfo(999, CString(L"PNG"), 1, 1), nullptr);
}

TEST_F(EngineTest, ControlImageStripSharedThroughTheCache)
{
    SkinFolder skins;
    probe::RecordingOwner owner;
    Label a(&owner), b(&owner);
    a.SetManager(engine);
    b.SetManager(engine);
    ASSERT_EQ(a.SetImage(L"strip.png", 4), 1);
    ASSERT_EQ(b.SetImage(L"strip.png", 4), 1);
    EXPECT_EQ(a.m_pImage, b.m_pImage);
    EXPECT_EQ(a.GetImageSize(), CSize(25, 10));
    EXPECT_EQ(owner.updates.size(), 2u);

    // A file that does not load keeps the previous strip.
    EXPECT_EQ(a.SetImage(L"missing.png", 2), 0);
    EXPECT_EQ(a.m_nFrameCount, 4);
    EXPECT_EQ(a.GetImageSize(), CSize(25, 10));

    ASSERT_EQ(a.SetImage(501, CString(L"PNG"), 0), 1);  // program resource, one frame
    EXPECT_EQ(a.m_nFrameCount, 1);
    EXPECT_EQ(a.GetImageSize(), CSize(12, 6));
}

TEST_F(EngineTest, PrivateFontsFromTheFontsFolder)
{
    // The build places Regular, Medium and Bold; SemiBold is not there.
    EXPECT_EQ(engine->m_fonts.count(L"Roboto-Medium"), 1u);
    EXPECT_EQ(engine->m_fonts.count(L"Roboto-Regular"), 1u);
    EXPECT_EQ(engine->m_fonts.count(L"Roboto-Bold"), 1u);
    EXPECT_EQ(engine->m_fonts.count(L"Roboto-SemiBold"), 0u);

    // The library font answers every request, whatever face is asked for:
    // private fonts of another name are not handed out by name.
    Gdiplus::FontFamily* medium = engine->m_fonts[L"Roboto-Medium"];
    ASSERT_NE(medium, nullptr);
    EXPECT_NE(FamilyName(medium).find(L"Roboto"), std::wstring::npos);
    for (const wchar_t* face : {L"Roboto-Medium", L"Roboto-Bold", L"Roboto-Regular", L"Arial",
                                L"Roboto-SemiBold", L"", static_cast<const wchar_t*>(nullptr)}) {
        EXPECT_EQ(engine->FindTempFont(face), medium) << (face ? face : L"(null)");
    }

    // A control gets its own copy of the family.
    Label label(nullptr);
    label.SetManager(engine);
    Gdiplus::FontFamily* copy = label.GetFontFamily(L"Roboto-Bold");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, medium);
    EXPECT_EQ(FamilyName(copy), FamilyName(medium));
    Gdiplus::Font font(copy, 14, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    EXPECT_EQ(font.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(label.GetFontFamily(L"Roboto-Medium"), label.m_pFontFamily);
}

DWORD WINAPI CloseHandleLater(void* handle)
{
    Sleep(150);
    CloseHandle(static_cast<HANDLE>(handle));
    return 0;
}

TEST_F(EngineTest, PrivateFontHeldBrieflyByAnotherLoaderStillLoads)
{
    // Another program loading the same font may hold the file for a moment
    // without any sharing (GDI+'s own font-file loader does). An engine adding
    // the font then must wait for the file, not go without the font. The file
    // held is a copy of this test's own: held without sharing, the one beside
    // the program would fail test programs reading it at the same moment.
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const CString path =
        CString(temp) + L"engine-held-" + std::to_wstring(GetCurrentProcessId()).c_str() + L".ttf";
    ASSERT_TRUE(CopyFileW(WEXA::GetAppPath() + L"fonts\\Roboto-Medium.ttf", path, FALSE));
    HANDLE held = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HANDLE closer = CreateThread(nullptr, 0, &CloseHandleLater, held, 0, nullptr);
    ASSERT_NE(closer, nullptr);

    // The fixture's engine read the fonts already: the store is emptied so
    // that this engine reads them afresh, as the first window of a program does.
    WEXA::PrivateFonts::Release();
    WEXA::PaintManager other;
    other.Init(hwnd, &host);
    Gdiplus::FontFamily* added = other.AddTempFont(L"Roboto-Medium", path);
    WaitForSingleObject(closer, INFINITE);
    CloseHandle(closer);
    DeleteFileW(path);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(other.m_fonts.count(L"Roboto-Medium"), 1u);
    Gdiplus::FontFamily* medium = other.FindTempFont(L"Roboto-Medium");
    ASSERT_NE(medium, nullptr);
    EXPECT_EQ(other.m_fonts[L"Roboto-Medium"], added);
    EXPECT_NE(FamilyName(medium).find(L"Roboto"), std::wstring::npos);
    Gdiplus::Font font(medium, 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    EXPECT_EQ(font.GetLastStatus(), Gdiplus::Ok);
    other.ClearTempFont();
}

TEST_F(EngineTest, EachPrivateFontIsAddedToTheProcessOnce)
{
    // Under Wine a font added from memory stays in the process for good, however
    // its collection is let go: windows that added their fonts again each time
    // they opened kept another copy of them (some 300 KB a face) every time.
    testutil::ImportPatch patch(GetModuleHandleW(L"Wexa.dll"), "gdiplus.dll",
                                "GdipPrivateAddMemoryFont",
                                reinterpret_cast<void*>(&CountingAddMemoryFont));
    ASSERT_TRUE(patch.Patched());
    g_addMemoryFont = patch.Original();
    g_fontsAdded = 0;
    // Windows opened one after another: engines with the folder's fonts, and
    // tip windows with the library's embedded one; each draws in its fonts.
    Gdiplus::FontFamily* tipFamily = nullptr;
    int afterFirst = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            WEXA::PaintManager other;
            other.Init(hwnd, &host);
            Gdiplus::FontFamily* medium = other.FindTempFont(L"Roboto-Medium");
            ASSERT_NE(medium, nullptr);
            EXPECT_NE(FamilyName(medium).find(L"Roboto"), std::wstring::npos);
            Gdiplus::Font font(medium, 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
            EXPECT_EQ(font.GetLastStatus(), Gdiplus::Ok);
        }
        WEXA::tipwindow::LoadEmbeddedFont(tipFamily);
        ASSERT_NE(tipFamily, nullptr);
        Gdiplus::Font tipFont(tipFamily, 14, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        EXPECT_EQ(tipFont.GetLastStatus(), Gdiplus::Ok);
        if (round == 0) afterFirst = g_fontsAdded;
    }
    delete tipFamily;
    // The fixture's engine added the folder's fonts; only the embedded font may
    // be new to the process, and nothing is added again afterwards.
    EXPECT_LE(afterFirst, 1);
    EXPECT_EQ(g_fontsAdded.load(), afterFirst);
}

TEST_F(EngineTest, AFamilyAControlHandedOutOutlivesAnotherThreadsRequest)
{
    // The worker fits the model caption to its width (fonts of the caption's
    // family, measured) while the UI thread draws that caption, whose drawing
    // asks the control for its family too. A request must leave the family
    // handed out before usable: let go, the worker's next font was made from
    // freed memory (a fault in GDI+'s font creation).
    testutil::ImportPatch patch(GetModuleHandleW(L"Wexa.dll"), "gdiplus.dll", "GdipFree",
                                reinterpret_cast<void*>(&WatchingFree));
    ASSERT_TRUE(patch.Patched());
    g_free = patch.Original();
    Label label(nullptr);
    label.SetManager(engine);
    Gdiplus::FontFamily* held = label.GetFontFamily(L"Roboto-Bold");
    ASSERT_NE(held, nullptr);
    g_watchedFreed = false;
    g_watched = held;
    std::thread drawing([&label] {
        for (int i = 0; i < 3; ++i) EXPECT_NE(label.GetFontFamily(L"Roboto-Bold"), nullptr);
    });
    drawing.join();
    g_watched = nullptr;
    ASSERT_FALSE(g_watchedFreed.load()) << "the family handed out was let go by another request";
    Gdiplus::Font font(held, 20, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    EXPECT_EQ(font.GetLastStatus(), Gdiplus::Ok);
    EXPECT_NE(FamilyName(held).find(L"Roboto"), std::wstring::npos);

    // Both threads at it together, each making and measuring fonts of what it
    // was handed.
    std::atomic<int> failed{0};
    auto fit = [&label, &failed] {
        Gdiplus::Bitmap surface(8, 8, PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&surface);
        for (int i = 0; i < 400; ++i) {
            Gdiplus::FontFamily* family = label.GetFontFamily(L"Roboto-Bold");
            Gdiplus::Font sized(family, Gdiplus::REAL(16 + i % 12), Gdiplus::FontStyleBold,
                                Gdiplus::UnitPixel);
            Gdiplus::RectF box;
            if (!family || sized.GetLastStatus() != Gdiplus::Ok ||
                graphics.MeasureString(L"Kestrova K80 Matrix", -1, &sized, Gdiplus::PointF(0, 0),
                                       &box) != Gdiplus::Ok ||
                box.Width <= 0)
                ++failed;
        }
    };
    std::thread worker(fit);
    fit();
    worker.join();
    EXPECT_EQ(failed.load(), 0);
}

TEST_F(EngineTest, MissingLibraryFontGivesNoFamily)
{
    // A library face whose file is missing and that the host does not have.
    const CString saved = WEXA::Manager::GetFontName();
    WEXA::Manager::SetFontName(L"Roboto-SemiBold");
    WEXA::PaintManager other;
    other.Init(hwnd, &host);
    EXPECT_EQ(other.FindTempFont(L"Roboto-SemiBold"), nullptr);
    EXPECT_EQ(other.FindTempFont(nullptr), nullptr);
    // A private font of another name does not stand in for it.
    EXPECT_EQ(other.FindTempFont(L"Roboto-Bold"), nullptr);
    WEXA::Manager::SetFontName(saved);
    other.ClearTempFont();
    EXPECT_TRUE(other.m_fonts.empty());
}
