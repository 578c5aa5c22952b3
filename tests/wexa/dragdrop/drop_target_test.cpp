// The window engine as OLE drop target and drag source, run headless in one
// process: the drop source is scripted (it moves the cursor and decides when
// to drop), the target is a real window registered by its engine.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <shlobj.h>
#include <string>
#include <vector>

#include "ControlRegistry.h"
#include "DibBuilders.h"
#include "DragDrop.h"
#include "MDialog.h"
#include "MControl.h"
#include "PaintManager.h"
#include "WindowTestHelpers.h"

using namespace WEXA;
using namespace dibtest;

namespace {

// ---- effect choice ----

// A bare drop target: the two engine hooks do nothing.
class BareTarget : public CIDropTarget
{
public:
    // There is no window behind this target; the tests call its methods directly.
    BareTarget() : CIDropTarget(nullptr) {}
    // Returning true leaves the medium to the caller, the same meaning the engine's OnDrop has in
    // the tests further down.
    bool OnDrop(FORMATETC*, STGMEDIUM&, DWORD*, POINTL) override
    {
        ++drops;
        return true;
    }
    void OnDragOver(POINTL) override { ++overs; }
    int drops = 0;
    int overs = 0;
};

// Data offering one bitmap.
CIDataObject* BitmapData()
{
    auto* data = new CIDataObject(nullptr);
    // A new data object starts with no references, so this one belongs to the caller, who ends the
    // object's life with Release.
    data->AddRef();
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 6, 4);
    ReleaseDC(nullptr, screen);
    FORMATETC f = {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    STGMEDIUM m = {};
    m.tymed = TYMED_GDI;
    m.hBitmap = bmp;
    // TRUE hands the medium over: from here on the data object frees the bitmap, not this
    // function.
    data->SetData(&f, &m, TRUE);
    return data;
}

// One row of the table: whether the target takes bitmaps, the keys held, the effects the source
// allows, and the effect that must come out.
struct EffectCase
{
    bool accepted;
    DWORD keys;
    DWORD allowed;
    DWORD effect;
};

class QueryDropTable : public ::testing::TestWithParam<EffectCase>
{};

// Sends one case through DragEnter, QueryDrop, DragOver and Drop. Each of them must come to the
// same choice, and Drop must call the hook only if there is an effect.
TEST_P(QueryDropTable, ChoosesTheEffect)
{
    const EffectCase& c = GetParam();
    BareTarget target;
    // The target lives on the stack, so the test keeps a reference of its own and the count stays
    // above zero while data passes through.
    target.AddRef();
    if (c.accepted) {
        FORMATETC f = {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
        target.AddSuportedFormat(f);
    }
    CIDataObject* data = BitmapData();
    // The effect goes in as what the source allows and comes out as the choice, so it is filled
    // again before every call.
    DWORD effect = c.allowed;
    ASSERT_EQ(target.DragEnter(data, c.keys, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, c.effect);
    effect = c.allowed;
    EXPECT_EQ(target.QueryDrop(c.keys, &effect), c.effect != DROPEFFECT_NONE);
    EXPECT_EQ(effect, c.effect);
    effect = c.allowed;
    target.DragOver(c.keys, POINTL{1, 1}, &effect);
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(target.overs, 1);  // reported even when refused
    // A drop never tells the source what happened.
    effect = c.allowed;
    EXPECT_EQ(target.Drop(data, c.keys, POINTL{1, 1}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(target.drops, c.effect != DROPEFFECT_NONE ? 1 : 0);
    data->Release();
}

const DWORD kCopyMove = DROPEFFECT_COPY | DROPEFFECT_MOVE;
const DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// Without keys the choice is copy, then move, then link. Ctrl asks for copy, Shift for move, and
// both together for link; if the source does not allow that one effect, the answer is none and not
// the next best. The mouse button changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, QueryDropTable,
    ::testing::Values(EffectCase{false, 0, kAll, DROPEFFECT_NONE},
                      EffectCase{true, 0, kCopyMove, DROPEFFECT_COPY},  // copy preferred
                      EffectCase{true, 0, DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_MOVE},
                      EffectCase{true, 0, DROPEFFECT_LINK, DROPEFFECT_LINK},
                      EffectCase{true, 0, DROPEFFECT_NONE, DROPEFFECT_NONE},
                      EffectCase{true, MK_CONTROL, kCopyMove, DROPEFFECT_COPY},
                      EffectCase{true, MK_CONTROL, DROPEFFECT_MOVE,
                                 DROPEFFECT_NONE},  // Ctrl, move only
                      EffectCase{true, MK_SHIFT, kCopyMove, DROPEFFECT_MOVE},
                      EffectCase{true, MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_NONE},
                      EffectCase{true, MK_CONTROL | MK_SHIFT, kAll, DROPEFFECT_LINK},
                      EffectCase{true, MK_CONTROL | MK_SHIFT, kCopyMove, DROPEFFECT_NONE},
                      EffectCase{true, MK_LBUTTON, kCopyMove, DROPEFFECT_COPY}));

TEST(DropTarget, FormatsAreTriedInOrderAndNullDataIsRefused)
{
    BareTarget target;
    target.AddRef();
    FORMATETC text = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC bitmap = {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    // The data offers a bitmap only. With text added first, an accepted DragEnter proves that the
    // search goes on after a format that fails.
    target.AddSuportedFormat(text);
    target.AddSuportedFormat(bitmap);
    DWORD effect = kCopyMove;
    EXPECT_EQ(target.DragEnter(nullptr, 0, POINTL{0, 0}, &effect), E_INVALIDARG);
    EXPECT_EQ(target.Drop(nullptr, 0, POINTL{0, 0}, &effect), E_INVALIDARG);
    CIDataObject* data = BitmapData();
    EXPECT_EQ(target.DragEnter(data, 0, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target.DragLeave(), S_OK);
    effect = kCopyMove;
    EXPECT_FALSE(target.QueryDrop(0, &effect));  // left: nothing allowed
    data->Release();
    void* p = nullptr;
    EXPECT_EQ(target.QueryInterface(IID_IDropTarget, &p), S_OK);
    // QueryInterface added a reference to the test's own, so one release leaves one.
    EXPECT_EQ(target.Release(), 1u);
    EXPECT_EQ(target.QueryInterface(IID_IDataObject, &p), E_NOINTERFACE);
}

// ---- the engine's window ----

struct WindowLog
{
    // What the window procedure saw, in order of arrival. The vectors keep the raw message values,
    // so a test can check both their number and their content.
    std::vector<LPARAM> overs;  // WM_DRAG_OVER_NOTIFY lParams
    int drops = 0;              // WM_DROP_NOTIFY
    std::vector<LPARAM> buttonUps;
    std::vector<HBITMAP> images;  // STM_SETIMAGE
    // The image the window holds now; it is handed back as the previous one when the next arrives.
    HBITMAP current = nullptr;
    // Whether the window keeps the images it is given (as a static control
    // does) or leaves STM_SETIMAGE to DefWindowProc, as the library's windows do.
    bool takesImages = true;
};

// Connects the window procedure with the log of the running test. While it is null, messages go
// straight to DefWindowProc.
WindowLog* g_log = nullptr;

LRESULT CALLBACK TargetProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (g_log) {
        switch (msg) {
            case WM_DRAG_OVER_NOTIFY:
                EXPECT_EQ(wp, 0u);
                g_log->overs.push_back(lp);
                return 0;
            case WM_DROP_NOTIFY:
                EXPECT_EQ(wp, 0u);
                EXPECT_EQ(lp, 0);
                ++g_log->drops;
                return 0;
            case WM_LBUTTONUP: g_log->buttonUps.push_back(lp); return 0;
            case STM_SETIMAGE: {
                EXPECT_EQ(wp, static_cast<WPARAM>(IMAGE_BITMAP));
                if (!g_log->takesImages) {
                    // The handle is recorded before the message goes on to DefWindowProc, so a
                    // test can find out afterwards what became of a picture nobody took.
                    g_log->images.push_back(reinterpret_cast<HBITMAP>(lp));
                    break;
                }
                HBITMAP previous = g_log->current;
                g_log->current = reinterpret_cast<HBITMAP>(lp);
                g_log->images.push_back(g_log->current);
                // A static control also answers with the image it held before, which passes to the
                // sender.
                return reinterpret_cast<LRESULT>(previous);
            }
            case STM_GETIMAGE:
                if (!g_log->takesImages) break;
                return reinterpret_cast<LRESULT>(g_log->current);
            default: break;
        }
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

// The engine with its IDropTarget calls counted.
class CountingEngine : public PaintManager
{
public:
    // Notes the point and then lets the engine do its work, so the counts can be compared with the
    // messages the window received without changing the behaviour under test.
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override
    {
        overPoints.push_back(point);
        return PaintManager::DragOver(keys, point, effect);
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                   DWORD* effect) override
    {
        ++dropCalls;
        return PaintManager::Drop(data, keys, point, effect);
    }
    std::vector<POINTL> overPoints;
    int dropCalls = 0;
};

// A drop source that walks the cursor along a path, then drops.
class ScriptedSource : public CIDropSource
{
public:
    // OLE asks the source again and again whether to go on. Each question moves the cursor to the
    // next point of the path, and the first one after the last point drops. A path of five points
    // therefore takes six questions.
    explicit ScriptedSource(std::vector<POINT> path) : path_(std::move(path)) {}
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override
    {
        ++queries;
        // Escape ends the drag whatever is left of the path.
        if (escape) return DRAGDROP_S_CANCEL;
        if (step_ < path_.size()) {
            SetCursorPos(path_[step_].x, path_[step_].y);
            ++step_;
            return S_OK;
        }
        m_bDropped = 1;
        return DRAGDROP_S_DROP;
    }
    int queries = 0;

private:
    std::vector<POINT> path_;
    size_t step_ = 0;
};

// Gives each test a visible window, an engine bound to it and a fresh log. The window has no
// border and its corner is at (200, 150) on the screen, so client points are screen points minus
// that corner.
class EngineTarget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the window exists, so that messages sent during its creation already find the
        // log.
        g_log = &log_;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = TargetProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DropTargetTestWindow";
        // From the second test on the class is already there and this call fails; the window is
        // then created from the earlier registration.
        RegisterClassW(&wc);
        // Topmost, because OLE looks for the target under the cursor and another window above this
        // one would get the drag.
        wnd_ =
            CreateWindowExW(WS_EX_TOPMOST, L"DropTargetTestWindow", L"", WS_POPUP | WS_VISIBLE, 200,
                            150, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(wnd_, nullptr);
        testutil::PumpPending();
        // Binding the engine also registers the window as an OLE drop target.
        engine_.Init(wnd_, nullptr);
    }
    void TearDown() override
    {
        // Comes before DestroyWindow, because the registration is revoked by window handle and
        // needs the window to be there still.
        engine_.DestroyData();
        if (wnd_) DestroyWindow(wnd_);
        testutil::PumpPending();
        // The window kept the pictures it was given, so the test deletes them.
        for (HBITMAP b : log_.images)
            if (b) DeleteObject(b);
        // Cleared last, since messages may still arrive while the window goes; the log itself ends
        // with the fixture.
        g_log = nullptr;
    }

    // Runs a drag of `data` along `path` (screen points inside the window);
    // returns DoDragDrop's answer.
    HRESULT Drag(IDataObject* data, std::vector<POINT> path, DWORD* effect)
    {
        // The drag starts with the cursor already over the window.
        SetCursorPos(path.front().x, path.front().y);
        auto* source = new ScriptedSource(path);
        source->AddRef();
        *effect = 0xFFFF;
        HRESULT hr = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
        // Read before Release, which may end the source's life.
        queries_ = source->queries;
        source->Release();
        // Notifications that were posted and not sent reach the log only when the queue is
        // emptied.
        testutil::PumpPending();
        return hr;
    }

    WindowLog log_;
    HWND wnd_ = nullptr;
    CountingEngine engine_;
    int queries_ = 0;
};

// A screen point inside the test window.
const POINTL kInWindow = {260, 200};

// All points lie inside the window, which covers x from 200 to 500 and y from 150 to 350. The last
// one is client point (120, 90).
std::vector<POINT> PathInWindow()
{
    return {{260, 200}, {270, 210}, {280, 215}, {300, 230}, {320, 240}};
}

TEST_F(EngineTarget, RegistersAndRevokesWithItsWindowData)
{
    // OLE holds references to the engine while the window is registered.
    const ULONG registered = engine_.AddRef();
    // AddRef is used only to read the count; this takes the reference back at once.
    engine_.Release();
    EXPECT_GE(registered, 2u);
    // OLE refuses a second registration of the same window, which proves that the first one
    // exists.
    EXPECT_EQ(RegisterDragDrop(wnd_, &engine_), DRAGDROP_E_ALREADYREGISTERED);

    engine_.DestroyData();
    // The revocation fails because DestroyData has already done it.
    EXPECT_EQ(RevokeDragDrop(wnd_), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(engine_.AddRef(), 1u);  // every OLE reference given back
    // Dropping the last reference leaves the engine alone: it belongs to its window object.
    EXPECT_EQ(engine_.Release(), 0u);
    // At zero the count stays at zero and does not wrap round to a huge number.
    EXPECT_EQ(engine_.Release(), 0u);
    EXPECT_TRUE(PaintManager::IsLiveManager(&engine_));

    // The window can be bound again, with the same four formats.
    engine_.Init(wnd_, nullptr);
    EXPECT_EQ(RegisterDragDrop(wnd_, &engine_), DRAGDROP_E_ALREADYREGISTERED);
}

// Follows one drag from start to end: the references, the points reported on the way, the single
// drop, the button release and the picture the window receives.
TEST_F(EngineTarget, DroppedDibIsShownAndEveryStepIsReported)
{
    HGLOBAL dib = ToGlobal(InfoDib(7, 5, 24));
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    FORMATETC f = {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m = {};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = dib;
    // The data object owns the memory block from here, so the test does not free it.
    data->SetData(&f, &m, TRUE);

    // The count while registered but not dragging is what the engine must return to after the
    // drag.
    const ULONG targetRefs = engine_.AddRef();
    engine_.Release();
    DWORD effect = 0;
    EXPECT_EQ(Drag(data, PathInWindow(), &effect), DRAGDROP_S_DROP);
    // Every reference taken during the drag was given back.
    EXPECT_EQ(engine_.AddRef(), targetRefs);
    engine_.Release();
    // Two means the test's reference and the one just added: neither OLE nor the engine still
    // holds the data.
    EXPECT_EQ(data->AddRef(), 2u);
    data->Release();
    EXPECT_EQ(data->Release(), 0u);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));  // the source never learns more

    // One WM_DRAG_OVER_NOTIFY per DragOver, carrying its screen point.
    ASSERT_FALSE(engine_.overPoints.empty());
    ASSERT_EQ(log_.overs.size(), engine_.overPoints.size());
    for (size_t i = 0; i < log_.overs.size(); ++i) {
        // The coordinates are packed as 16-bit halves; the cast to short keeps the sign a point
        // left of or above the main screen would have.
        EXPECT_EQ(static_cast<short>(LOWORD(log_.overs[i])), engine_.overPoints[i].x);
        EXPECT_EQ(static_cast<short>(HIWORD(log_.overs[i])), engine_.overPoints[i].y);
    }
    // The last point of the path never shows up here: the question after it already drops, so
    // (320, 240) arrives with Drop and the last DragOver has (300, 230).
    EXPECT_EQ(engine_.overPoints.back().x, 300);  // the points walked by the script
    EXPECT_EQ(engine_.overPoints.back().y, 230);

    EXPECT_EQ(engine_.dropCalls, 1);
    EXPECT_EQ(log_.drops, 1);
    ASSERT_EQ(log_.buttonUps.size(), 1u);  // the release the OLE drag swallowed
    // The release is reported in client coordinates: 320 - 200 = 120 across and 240 - 150 = 90
    // down.
    EXPECT_EQ(static_cast<short>(LOWORD(log_.buttonUps[0])), 320 - 200);
    EXPECT_EQ(static_cast<short>(HIWORD(log_.buttonUps[0])), 240 - 150);
    ASSERT_EQ(log_.images.size(), 1u);
    BITMAP b = {};
    ASSERT_TRUE(GetObjectW(log_.images[0], sizeof(b), &b));
    EXPECT_EQ(b.bmWidth, 7);
    EXPECT_EQ(b.bmHeight, 5);
}

// The release the drag swallowed goes where the drop is, whatever the cursor
// position reads by then (under Wine it can answer from the display's pointer,
// still where the drag began).
TEST_F(EngineTarget, TheSwallowedReleaseGoesToTheDropsPointNotWhereTheCursorReads)
{
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    FORMATETC f = {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m = {};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = ToGlobal(InfoDib(3, 2, 24));
    data->SetData(&f, &m, TRUE);

    // The cursor stays here at client point (60, 50) while Drop is told (320, 240), so the two
    // possible sources of the point give different answers.
    SetCursorPos(kInWindow.x, kInWindow.y);
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(engine_.DragEnter(data, MK_LBUTTON, kInWindow, &effect), S_OK);
    effect = DROPEFFECT_COPY;
    const POINTL drop = {320, 240};
    // The button is no longer among the keys at the drop. The engine is called directly here,
    // without a drag loop that would move the cursor.
    ASSERT_EQ(engine_.Drop(data, 0, drop, &effect), S_OK);
    testutil::PumpPending();
    EXPECT_EQ(data->Release(), 0u);

    EXPECT_EQ(log_.drops, 1);
    ASSERT_EQ(log_.buttonUps.size(), 1u);
    EXPECT_EQ(static_cast<short>(LOWORD(log_.buttonUps[0])), drop.x - 200);
    EXPECT_EQ(static_cast<short>(HIWORD(log_.buttonUps[0])), drop.y - 150);
}

// The format is accepted while dragging, because only its name is looked at then; the bytes are
// judged at the drop.
TEST_F(EngineTarget, MalformedDibsAreRefusedAtTheDrop)
{
    std::vector<std::vector<BYTE>> hostile;
    auto truncated = InfoDib(64, 64, 24);
    // Half of 12328 bytes: the header is complete and promises twice the data that follows.
    truncated.resize(truncated.size() / 2);
    hostile.push_back(truncated);
    auto huge = InfoDib(4, 4, 24);
    // Width and height together are far beyond what a 32-bit size can hold.
    Patch(huge, 4, 0x7FFFFFFF);
    Patch(huge, 8, 0x7FFFFFFF);
    hostile.push_back(huge);
    auto negative = InfoDib(4, 4, 8);
    Patch(negative, 32, -1);  // colour count
    hostile.push_back(negative);
    auto header = InfoDib(4, 4, 24);
    // The header claims 65536 bytes in a block of 88.
    Patch(header, 0, 0x10000);  // header larger than the block
    hostile.push_back(header);
    // Two bytes do not even hold the header's 4-byte size field.
    hostile.push_back(std::vector<BYTE>(2, 0));

    int run = 0;
    for (const auto& bytes : hostile) {
        auto* data = new CIDataObject(nullptr);
        data->AddRef();
        FORMATETC f = {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m = {};
        m.tymed = TYMED_HGLOBAL;
        m.hGlobal = ToGlobal(bytes);
        data->SetData(&f, &m, TRUE);
        DWORD effect = 0;
        // A refused picture does not turn the drag into a failure: OLE still reports a completed
        // drop.
        EXPECT_EQ(Drag(data, {{260, 200}, {270, 210}}, &effect), DRAGDROP_S_DROP) << run;
        data->Release();
        ++run;
        EXPECT_EQ(log_.drops, run);        // the drop is reported ...
        EXPECT_TRUE(log_.images.empty());  // ... but shows nothing
    }
}

TEST_F(EngineTarget, UnacceptedDataIsReportedWhileOverButNeverDropped)
{
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    // The four bytes are never filled, since no format the window accepts would lead to them.
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
    FORMATETC f = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m = {};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = text;
    data->SetData(&f, &m, TRUE);
    DWORD effect = 0;
    HRESULT hr = Drag(data, PathInWindow(), &effect);
    data->Release();
    // Both results are accepted for a drop on a target that shows no effect; what counts is that
    // the engine never gets to the drop.
    EXPECT_TRUE(hr == DRAGDROP_S_DROP || hr == DRAGDROP_S_CANCEL) << std::hex << hr;
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_FALSE(engine_.overPoints.empty());
    EXPECT_EQ(log_.overs.size(), engine_.overPoints.size());
    EXPECT_EQ(log_.drops, 0);
    // The button release is sent on only after a drop, so a refused one leaves no trace of it.
    EXPECT_TRUE(log_.buttonUps.empty());
}

TEST_F(EngineTarget, DroppedBitmapStaysWithTheWindow)
{
    CIDataObject* data = BitmapData();
    DWORD effect = 0;
    EXPECT_EQ(Drag(data, {{260, 200}}, &effect), DRAGDROP_S_DROP);
    // With the data object gone, the picture in the log has to exist on its own.
    data->Release();
    ASSERT_EQ(log_.images.size(), 1u);
    BITMAP b = {};
    ASSERT_TRUE(GetObjectW(log_.images[0], sizeof(b), &b));  // not released by the drop
    EXPECT_EQ(b.bmWidth, 6);
}

// A window that does not take the picture (it leaves STM_SETIMAGE to
// DefWindowProc) still gets the message; the picture is deleted, whichever
// format brought it.
TEST_F(EngineTarget, PictureTheWindowDoesNotTakeIsDeleted)
{
    // The window now leaves STM_SETIMAGE and STM_GETIMAGE to DefWindowProc, so nothing takes
    // charge of the picture.
    log_.takesImages = false;
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + L"wexa_untaken_drop.bmp";
    testutil::PixelBuffer pixels;
    pixels.width = pixels.height = 2;
    // Four entries for the 2 x 2 pixels. The file has to be real, because the file case loads it
    // by name.
    pixels.pixels.assign(4, 0xFF0000FF);
    ASSERT_TRUE(testutil::SaveBmp(pixels, path.c_str()));

    // One way for a picture to arrive: make fills in the format and returns a medium that holds
    // new data.
    struct Case
    {
        const char* name;
        std::function<STGMEDIUM(FORMATETC&)> make;
    };
    const Case cases[] = {
        {"bitmap",
         [](FORMATETC& f) {
             f = {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
             STGMEDIUM m = {};
             m.tymed = TYMED_GDI;
             HDC screen = GetDC(nullptr);
             m.hBitmap = CreateCompatibleBitmap(screen, 5, 3);
             ReleaseDC(nullptr, screen);
             return m;
         }},
        {"packed DIB",
         [](FORMATETC& f) {
             f = {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
             STGMEDIUM m = {};
             m.tymed = TYMED_HGLOBAL;
             m.hGlobal = ToGlobal(InfoDib(7, 5, 24));
             return m;
         }},
        {"metafile",
         [](FORMATETC& f) {
             f = {CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
             HDC rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
             Rectangle(rec, 0, 0, 30, 12);
             STGMEDIUM m = {};
             m.tymed = TYMED_ENHMF;
             m.hEnhMetaFile = CloseEnhMetaFile(rec);
             return m;
         }},
        {"bitmap file",
         [&path](FORMATETC& f) {
             f = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
             std::vector<BYTE> bytes(sizeof(DROPFILES));
             DROPFILES df = {};
             df.pFiles = sizeof(DROPFILES);
             df.fWide = TRUE;
             memcpy(bytes.data(), &df, sizeof(df));
             // One null ends the name here, and the string's own terminator, copied below, closes
             // the list.
             std::wstring list = path + L'\0';
             const BYTE* raw = reinterpret_cast<const BYTE*>(list.c_str());
             bytes.insert(bytes.end(), raw, raw + (list.size() + 1) * sizeof(wchar_t));
             STGMEDIUM m = {};
             m.tymed = TYMED_HGLOBAL;
             m.hGlobal = ToGlobal(bytes);
             return m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handles in the log are dead after each round, so they are dropped and not kept for
        // the clean-up.
        log_.images.clear();
        FORMATETC f;
        STGMEDIUM m = c.make(f);
        DWORD effect = DROPEFFECT_COPY;
        // The answer of OnDrop says who frees the medium: true leaves it to the caller, false
        // means the engine has dealt with it and a second release would be wrong.
        if (engine_.OnDrop(&f, m, &effect, kInWindow)) ReleaseStgMedium(&m);
        ASSERT_EQ(log_.images.size(), 1u);  // the message was sent
        // GetObjectType answers 0 for a handle that no longer stands for an object.
        EXPECT_EQ(GetObjectType(log_.images[0]), 0u) << "the picture nobody took still exists";
    }
    DeleteFileW(path.c_str());
}

// Counts the references a medium's release object is given.
class ReleaseObject : public IUnknown
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (IsEqualIID(riid, IID_IUnknown)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Only counts and never deletes, because the object lives on the test's stack.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // Starts with the reference of the test itself; the medium's own is added on top, which makes
    // two.
    ULONG refs = 1;
};

TEST_F(EngineTarget, BitmapKeptByItsSourceIsCopiedAndItsMediumReleased)
{
    HDC screen = GetDC(nullptr);
    HBITMAP kept = CreateCompatibleBitmap(screen, 5, 3);
    ReleaseDC(nullptr, screen);
    ReleaseObject owner;
    FORMATETC f = {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    STGMEDIUM m = {};
    m.tymed = TYMED_GDI;
    m.hBitmap = kept;
    // A release object means that the bitmap still belongs to its source: ReleaseStgMedium then
    // calls Release on this object and does not delete the bitmap. The engine must therefore not
    // give this handle to the window.
    m.pUnkForRelease = &owner;
    owner.AddRef();  // the medium's reference
    DWORD effect = DROPEFFECT_COPY;
    // The engine copied the bitmap, so the medium is still whole and has to be released here to
    // give the source its reference back.
    if (!engine_.OnDrop(&f, m, &effect, kInWindow))
        ADD_FAILURE() << "the medium must be released";
    else
        ReleaseStgMedium(&m);
    EXPECT_EQ(owner.refs, 1u);  // the medium's reference given back
    EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_BITMAP));  // still the source's
    ASSERT_EQ(log_.images.size(), 1u);
    EXPECT_NE(log_.images[0], kept);  // the window has its own copy
    BITMAP b = {};
    ASSERT_TRUE(GetObjectW(log_.images[0], sizeof(b), &b));
    EXPECT_EQ(b.bmWidth, 5);
    EXPECT_EQ(b.bmHeight, 3);
    // The source never gave its bitmap away, so the test, acting as the source, deletes it.
    DeleteObject(kept);
}

TEST_F(EngineTarget, DroppedFilesAndMetafilesAreShown)
{
    // A bitmap file named first in a file list.
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + L"wexa_drop_test.bmp";
    testutil::PixelBuffer pixels;
    pixels.width = 9;
    pixels.height = 3;
    pixels.pixels.assign(27, 0xFF00FF00);
    ASSERT_TRUE(testutil::SaveBmp(pixels, path.c_str()));

    std::vector<BYTE> bytes(sizeof(DROPFILES));
    DROPFILES df = {};
    df.pFiles = sizeof(DROPFILES);
    df.fWide = TRUE;
    memcpy(bytes.data(), &df, sizeof(df));
    // Two names, of which only the first exists as a file; the 9 x 3 picture proves that the first
    // was loaded.
    std::wstring list = path + L'\0' + L"C:\\other.bmp" + L'\0';
    const BYTE* raw = reinterpret_cast<const BYTE*>(list.c_str());
    bytes.insert(bytes.end(), raw, raw + (list.size() + 1) * sizeof(wchar_t));

    FORMATETC files = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m = {};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = ToGlobal(bytes);
    DWORD effect = DROPEFFECT_COPY;
    // True, because the picture was loaded from the file and the list in the medium is still the
    // caller's to free.
    EXPECT_TRUE(engine_.OnDrop(&files, m, &effect, kInWindow));
    ReleaseStgMedium(&m);
    ASSERT_EQ(log_.images.size(), 1u);
    BITMAP b = {};
    ASSERT_TRUE(GetObjectW(log_.images[0], sizeof(b), &b));
    EXPECT_EQ(b.bmWidth, 9);
    EXPECT_EQ(b.bmHeight, 3);
    DeleteFileW(path.c_str());

    // A list that runs off its block is not read.
    bytes.resize(bytes.size() - 4);
    // The earlier block went with its medium, so the shortened list gets a new one.
    m.hGlobal = ToGlobal(bytes);
    m.tymed = TYMED_HGLOBAL;
    EXPECT_TRUE(engine_.OnDrop(&files, m, &effect, kInWindow));
    ReleaseStgMedium(&m);
    // Still the one picture from the first list.
    EXPECT_EQ(log_.images.size(), 1u);

    // A metafile becomes a bitmap as large as its bounds' right and bottom.
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Rectangle(rec, 0, 0, 30, 12);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ENHMETAHEADER header = {};
    GetEnhMetaFileHeader(emf, sizeof(header), &header);
    FORMATETC meta = {CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM mm = {};
    mm.tymed = TYMED_ENHMF;
    mm.hEnhMetaFile = emf;
    EXPECT_TRUE(engine_.OnDrop(&meta, mm, &effect, kInWindow));
    ReleaseStgMedium(&mm);
    ASSERT_EQ(log_.images.size(), 2u);
    ASSERT_TRUE(GetObjectW(log_.images[1], sizeof(b), &b));
    // The size is taken from the recorded bounds, since GDI decides how the rectangle's edges
    // count.
    EXPECT_EQ(b.bmWidth, header.rclBounds.right);
    EXPECT_EQ(b.bmHeight, header.rclBounds.bottom);
    testutil::PumpPending();
    // The malformed list was reported as a drop too, so there are three reports but only two
    // pictures.
    EXPECT_EQ(log_.drops, 3);
}

// Data that offers nothing and records which formats it was asked for.
class AskedData : public IDataObject
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // The drag phase has to manage with QueryGetData alone; a target that fetched data early would
    // get an error here.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        // Copies the whole format, so medium, aspect and index can be checked as well as the
        // clipboard number.
        asked.push_back(*format);
        return format->cfFormat == answers ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    ULONG refs = 1;
    // The one format this data claims to have; 0 matches none of the formats the engine asks for.
    CLIPFORMAT answers = 0;
    std::vector<FORMATETC> asked;
};

TEST_F(EngineTarget, AcceptsFourPictureFormatsInTheirOrder)
{
    // Offering none of them: each of the four is asked for once, in order.
    AskedData none;
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(engine_.DragEnter(&none, 0, POINTL{250, 200}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    struct Expected
    {
        CLIPFORMAT format;
        DWORD tymed;
    };
    const Expected order[] = {{CF_BITMAP, TYMED_GDI},
                              {CF_DIB, TYMED_HGLOBAL},
                              {CF_HDROP, TYMED_HGLOBAL},
                              {CF_ENHMETAFILE, TYMED_ENHMF}};
    // Exactly four questions, so no format is asked for twice and there is no hidden fifth.
    ASSERT_EQ(none.asked.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(none.asked[i].cfFormat, order[i].format) << i;
        EXPECT_EQ(none.asked[i].tymed, order[i].tymed) << i;
        EXPECT_EQ(none.asked[i].dwAspect, static_cast<DWORD>(DVASPECT_CONTENT)) << i;
        EXPECT_EQ(none.asked[i].lindex, -1) << i;
        EXPECT_EQ(none.asked[i].ptd, nullptr) << i;
    }
    engine_.DragLeave();

    // The first format offered ends the search.
    AskedData dib;
    dib.answers = CF_DIB;
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(engine_.DragEnter(&dib, 0, POINTL{250, 200}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    // The bitmap is asked for first and refused, then the DIB is accepted; the file list and the
    // metafile are no longer asked for.
    ASSERT_EQ(dib.asked.size(), 2u);
    EXPECT_EQ(dib.asked[1].cfFormat, CF_DIB);
    engine_.DragLeave();

    // Another format (text) is refused.
    AskedData text;
    text.answers = CF_UNICODETEXT;
    effect = DROPEFFECT_COPY;
    engine_.DragEnter(&text, 0, POINTL{250, 200}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    engine_.DragLeave();
    // The data objects live on the stack, so a reference kept by the engine after DragLeave would
    // point at a dead object once the test ends.
    EXPECT_EQ(none.refs, 1u);
    EXPECT_EQ(dib.refs, 1u);
}

// ---- the engine as drag source ----

class DragTile : public MControl
{
public:
    DragTile(MObject* owner, UINT id, CRect rect) : MControl(owner, id, rect, 1, 1, 1)
    {
        // Marks the control as one that can be dragged out, so that pressing it prepares a drag.
        SetDragDrop(1);
    }
    void DrawControl(HDC&, CRect) override {}
    // Returns a new bitmap on each call. Its 24 x 16 size is what the test recognises when the
    // picture arrives at the window.
    HBITMAP GetControlDropBitmap() override
    {
        HDC screen = GetDC(nullptr);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 24, 16);
        ReleaseDC(nullptr, screen);
        return bmp;
    }
    int OnControlLButtonDown(UINT, CPoint) override { return 1; }
};

MControl* MakeTile(const ControlArgs& a)
{
    return new DragTile(a.owner, a.id, a.rect);
}

// The engine plays both parts here: a press and two moves start an OLE drag from a control, and
// the drop lands in the same window.
TEST_F(EngineTarget, PressedDraggableControlIsDraggedOutAsAPicture)
{
    // Puts the test's control behind an existing class name; the former creator is kept, so that
    // the last line can put it back for later tests.
    ControlCreator previous = RegisterControlClass(L"CArea", MakeTile);
    MControl* tile =
        engine_.CreateControl(nullptr, L"CArea", 40, CRect(20, 20, 120, 80), L"", 1, 1);
    ASSERT_NE(tile, nullptr);

    // Pointer onto the tile, press, then move. The real buttons are up, so
    // once the drag runs the drop source drops at once, here.
    SetCursorPos(200 + 50, 150 + 50);
    engine_.OnMouseMove(0, CPoint(50, 50));
    // The press goes to the control under the pointer, so the move before it must already have
    // found the tile.
    ASSERT_EQ(engine_.GetHoverControl(), tile);
    engine_.OnLButtonDown(MK_LBUTTON, CPoint(50, 50));
    // The press only prepares the drag and fetches the picture; nothing is dragged until the
    // pointer moves.
    EXPECT_EQ(engine_.m_bDragPending, 1);
    ASSERT_NE(engine_.m_hDragBitmap, nullptr);
    // The last drag point is where the previous move was, not the press: a
    // long move only brings it up to date ...
    engine_.OnMouseMove(MK_LBUTTON, CPoint(51, 51));
    EXPECT_EQ(engine_.m_bDragPending, 1);
    EXPECT_EQ(engine_.dropCalls, 0);
    // ... and a short one from there starts the drag.
    EXPECT_EQ(engine_.OnMouseMove(MK_LBUTTON, CPoint(52, 52)), 1);
    testutil::PumpPending();

    EXPECT_EQ(engine_.m_bDragPending, 0);
    // The test never sends a button-up to the engine, so the pressed state has to be cleared by
    // the end of the drag.
    EXPECT_EQ(engine_.m_bPressed, 0);
    EXPECT_EQ(engine_.dropCalls, 1);
    EXPECT_EQ(log_.drops, 1);
    // The first format the window takes is the bitmap, a copy of the tile's picture.
    ASSERT_EQ(log_.images.size(), 1u);
    BITMAP b = {};
    ASSERT_TRUE(GetObjectW(log_.images[0], sizeof(b), &b));
    EXPECT_EQ(b.bmWidth, 24);
    EXPECT_EQ(b.bmHeight, 16);
    // The pointer is free again.
    RECT clip = {};
    GetClipCursor(&clip);
    // A clipping rectangle left over from the drag would be narrower than the screen.
    EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXSCREEN));
    RegisterControlClass(L"CArea", previous);
}

// ---- a dialog's window ----

TEST(DialogTarget, WindowIsRegisteredWhileItLivesAndRevokedWhenDestroyed)
{
    {
        MDialog dlg;
        // The window is never shown: registration goes with its creation, not with its visibility.
        HWND wnd = dlg.Create(nullptr, L"drop", WS_POPUP, 0, CRect(0, 0, 100, 80));
        ASSERT_NE(wnd, nullptr);
        PaintManager* engine = dlg.GetPaintManager();
        EXPECT_EQ(RegisterDragDrop(wnd, engine), DRAGDROP_E_ALREADYREGISTERED);
        const ULONG registered = engine->AddRef();
        engine->Release();
        EXPECT_GE(registered, 2u);

        // Destroys the window while the dialog object lives on, to tell the end of the one from
        // the end of the other.
        DestroyWindow(wnd);
        testutil::PumpPending();
        // OLE gave its references back; the engine goes with the dialog object.
        EXPECT_EQ(engine->AddRef(), 1u);
        EXPECT_EQ(engine->Release(), 0u);
        // The engine must outlive the window, because it is the dialog object that owns it, and
        // that one ends with this scope.
        EXPECT_TRUE(PaintManager::IsLiveManager(engine));
    }
}

}  // namespace
