// Every control of the LCD page does what it says, clicked as an owner clicks
// it: Send to the chosen screen slot (or the first) with that slot's limit,
// the slot then showing what the keyboard has; Import of a GIF made here as a
// new layer, and the GIFs it refuses; Export read back with GDI+; Apply; the
// canvas menu's seven items, and Escape closing it; a stroke on the black
// around a small picture kept with its frame; Save, Don't save and Cancel in
// the save question each doing what it says wherever it is asked; the animation's card
// after Save and the colour fields after a swatch; the colour fields typed into,
// and the hue slider and the colour square following them; New on a full disk
// saying so; a send cut short by the keyboard's sleep (by its receiver) told
// with how far it came.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>

#include <sqlite3.h>

#include "CColorButton.h"
#include "GifWriter.h"
#include "ImageView.h"
#include "ImageViewList.h"
#include "LCDPalette.h"
#include "LCDViewCtrl.h"
#include "LCDViewList.h"
#include "LcdFixture.h"
#include "MButton.h"
#include "MEdit.h"
#include "MTabCtrl.h"
#include "MenuWnd.h"
#include "PictureCheck.h"
#include "RealInput.h"
#include "ScreenshotCompare.h"
#include "dialogs/CUIMessageBox.h"
#include "dialogs/LCDDelayEditDlg.h"
#include "device/LcdTransfer.h"
#include "services/LanguageText.h"
#include "services/DeleteFolder.h"
#include "services/PictureRefusal.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/ids/LcdIds.h"
#include "services/TextIds.h"

namespace lcdtest {
namespace {

const COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// A pixel of an RGB565 frame as COLORREF (each channel widened to 8 bits).
COLORREF Rgb565At(const sim::Bytes& pixels, int width, int x, int y)
{
    const size_t at = (size_t(y) * width + x) * 2;
    const unsigned v = pixels[at] | (pixels[at + 1] << 8);
    return RGB(((v >> 11) & 0x1F) << 3, ((v >> 5) & 0x3F) << 2, (v & 0x1F) << 3);
}

// The colour a pixel mostly is: pure red, green or blue, or black (lines are
// drawn smoothed).
COLORREF Plain(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (r >= 0x80 && g < 0x80 && b < 0x80) return kRed;
    if (g >= 0x80 && r < 0x80 && b < 0x80) return kGreen;
    if (b >= 0x80 && r < 0x80 && g < 0x80) return kBlue;
    if (r < 0x20 && g < 0x20 && b < 0x20) return 0;
    return c;
}

// A GIF read back with GDI+: each frame's middle colour and delay (1/100 s).
struct GifReadBack
{
    int width = 0, height = 0;
    std::vector<COLORREF> colours;
    std::vector<unsigned> delays;
};

GifReadBack ReadGif(const std::wstring& path)
{
    GifReadBack out;
    Gdiplus::Image gif(path.c_str());
    if (gif.GetLastStatus() != Gdiplus::Ok) return out;
    out.width = int(gif.GetWidth());
    out.height = int(gif.GetHeight());
    GUID time = Gdiplus::FrameDimensionTime;
    const UINT frames = gif.GetFrameCount(&time);
    const UINT size = gif.GetPropertyItemSize(PropertyTagFrameDelay);
    std::vector<BYTE> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (size && gif.GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok)
        for (UINT i = 0; i < frames && (i + 1) * 4 <= item->length; ++i)
            out.delays.push_back(static_cast<const UINT32*>(item->value)[i]);
    for (UINT i = 0; i < frames; ++i) {
        gif.SelectActiveFrame(&time, i);
        Gdiplus::Bitmap frame(out.width, out.height, PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&frame);
            g.DrawImage(&gif, 0, 0, out.width, out.height);
        }
        Gdiplus::Color c;
        frame.GetPixel(out.width / 2, out.height / 2, &c);
        out.colours.push_back(Plain(RGB(c.GetR(), c.GetG(), c.GetB())));
    }
    return out;
}

class LcdControls : public LcdPageTest
{
protected:
    WEXA::LCDViewList* LayerList() { return Dlg().CtlAs<WEXA::LCDViewList>(ids::lcd::kLayerList); }
    WEXA::ImageViewList* Strip() { return Dlg().CtlAs<WEXA::ImageViewList>(ids::lcd::kFrameList); }
    WEXA::ImageView* Canvas() { return Dlg().CtlAs<WEXA::ImageView>(ids::lcd::kCanvas); }
    WEXA::LCDViewCtrl* Slots() { return Dlg().CtlAs<WEXA::LCDViewCtrl>(ids::lcd::kSlotList); }

    static POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // The mouse's messages of a click at a point of the window's client area.
    void ClickAt(POINT at, bool right = false)
    {
        EXPECT_TRUE(h.SendClickAt(at, right))
            << "nothing takes the pointer at " << at.x << "," << at.y;
        EXPECT_TRUE(h.HandlePosted());
    }
    void Click(UINT id)
    {
        h.Pump(30);
        ASSERT_TRUE(h.Click(id)) << "control " << id << " cannot be clicked";
        ASSERT_TRUE(h.HandlePosted());
    }
    void Drag(POINT from, POINT to)
    {
        EXPECT_TRUE(h.SendDragAt(from, to, 10))
            << "nothing takes the pointer at " << from.x << "," << from.y;
        EXPECT_TRUE(h.HandlePosted());
    }

    // The keyboard's card chosen and the page opened from its tab.
    void OpenPage()
    {
        HWND window = h.Window();
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        RECT placed;
        GetWindowRect(window, &placed);
        SetCursorPos(placed.right + 50, placed.bottom + 50);
        h.SendControlEvent(ids::main::kDeviceList, 2);
        ASSERT_TRUE(h.WaitForTasks({TASK_DEVICE_SELECTED}, 20000));
        ASSERT_TRUE(h.Settle());
        WEXA::MTabCtrl* tab = Dlg().MainTab();
        ASSERT_TRUE(tab->GetItemVisible(KeyboardDlg::kLcdTabPosition));
        h.PaintNow();  // the tabs are placed when they are drawn
        ClickAt(Middle(tab->GetItemInfo(KeyboardDlg::kLcdTabPosition)->rect));
        ASSERT_TRUE(Dlg().Ctl(ids::main::kLcdPanel)->IsShown());
        // The page's controls are in their places once its slide is over and
        // it is drawn.
        ASSERT_TRUE(h.PumpUntil([&] { return !tab->IsSliding(); }));
        h.PaintNow();
    }
    // A row's card in the list as it is painted now (rows 150 pixels apart).
    POINT LayerRow(int row)
    {
        EXPECT_TRUE(h.HandlePosted());
        h.PaintNow();  // the rows are placed when the list is drawn
        const RECT list = LayerList()->GetRect();
        const int first = std::max(0, LayerList()->GetFirstVisible());
        return {list.left + 100,
                list.top + 150 * (row - first) + 60 - LayerList()->GetCanvasOffset()};
    }
    // New (369), then its row: the pictures of the colours fill it; saved (411).
    int NewLayerByClicks(std::initializer_list<COLORREF> colours)
    {
        const int rows = LayerList()->GetItemCount();
        Click(ids::lcd::kLayerAddButton);
        EXPECT_EQ(LayerList()->GetItemCount(), rows + 1);
        const int ledId = LayerList()->GetItemLEDId(rows);
        chosenPictures.clear();
        int n = 0;
        for (COLORREF colour : colours)
            chosenPictures.push_back(
                SourcePicture(L"p" + std::to_wstring(ledId) + L"_" + std::to_wstring(n++) + L".png",
                              colour, kLcdScreenWidth, kLcdScreenHeight));
        ClickAt(LayerRow(rows));
        EXPECT_EQ(LayerList()->GetCurSel(), rows);
        EXPECT_EQ(LcdPageTestAccess::CurrentLedId(Page()), ledId);
        EXPECT_EQ(Strip()->GetItemCount(), int(colours.size()));
        Click(ids::lcd::kSaveButton);
        EXPECT_EQ(LcdPageTestAccess::Dirty(Page()), 0);
        return ledId;
    }
    // The middle of a frame's card in the strip as it is painted now: the
    // cards are placed when the strip is drawn, and a frame copied or deleted
    // leaves them unplaced until then.
    POINT StripCard(int index)
    {
        EXPECT_TRUE(h.HandlePosted());
        h.PaintNow();
        return Middle(Strip()->GetCardRect(index));
    }
    std::vector<COLORREF> StripColours()
    {
        std::vector<COLORREF> out;
        for (const WEXA::IMGITEM_INFO* row : Strip()->GetImageViewItems())
            out.push_back(Plain(MiddleColour(static_cast<const wchar_t*>(row->strEditImagePath))));
        return out;
    }
    // The canvas's menu opened with a right click, and the item clicked.
    void ChooseCanvasItem(UINT item)
    {
        bool chosen = false;
        EveryTick choose([&] {
            HWND window = FindWindowW(L"PavexWindow", L"Menu Window");
            auto* menu = dynamic_cast<WEXA::MenuWnd*>(
                reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
            if (!menu || !IsWindowVisible(window) || !menu->GetControl(item)) return false;
            const CRect rect = menu->GetControl(item)->GetRect();
            const LPARAM at =
                MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            SendMessageW(window, WM_MOUSEMOVE, 0, at);
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(window, WM_LBUTTONUP, 0, at);
            chosen = true;
            return true;
        });
        ClickAt(Middle(Canvas()->GetRect()), true);
        ASSERT_TRUE(h.PumpUntil([&] { return chosen; })) << "the canvas menu did not open";
        ASSERT_TRUE(h.HandlePosted());  // the menu's choice
    }
    // What the screen shows at a point of the window's client area, repainted.
    COLORREF ScreenAt(POINT client)
    {
        InvalidateRect(h.Window(), nullptr, FALSE);
        UpdateWindow(h.Window());
        h.Pump(100);
        POINT at = client;
        ClientToScreen(h.Window(), &at);
        const RECT area = {at.x, at.y, at.x + 1, at.y + 1};
        const testutil::PixelBuffer shot = testutil::CaptureScreen(area);
        const uint32_t v = shot.At(0, 0);
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    std::wstring Text(int id) { return static_cast<const wchar_t*>(Dlg().LangText(id)); }
};

TEST_P(LcdControls, SendUsesTheChosenSlotOrTheFirstAndTheSlotShowsWhatTheKeyboardHas)
{
    // Two screen slots; the second holds a single frame.
    LcdPageTestAccess::SlotCount(Page()) = 2;
    LcdPageTestAccess::SlotLimits(Page())[1] = 1;
    OpenPage();
    ASSERT_EQ(Slots()->GetItemCount(), 2);
    const int ledId = NewLayerByClicks({kRed, kGreen});
    ASSERT_GT(ledId, 0);

    // No slot clicked yet: the first, with its 256 frames; no question, and
    // the owner hears that the keyboard has it.
    boxes.clear();
    Click(ids::lcd::kSendButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, Text(texts::kLCDSendDone));
    EXPECT_EQ(boxes[0].title, Text(texts::kLCDSendTitle));
    sim::SimKeyboard::LcdAnimation sent = keyboard->LcdSlot(0);
    ASSERT_TRUE(sent.Complete());
    ASSERT_EQ(sent.frameCount, 2);
    EXPECT_EQ(Rgb565At(sent.frames[0].pixels, kLcdScreenWidth, 120, 60), COLORREF(0x0000F8));
    EXPECT_EQ(Rgb565At(sent.frames[1].pixels, kLcdScreenWidth, 120, 60), COLORREF(0x00FC00));
    // The slot shows the animation's first frame and its count, now and
    // after the page loads again.
    std::vector<TftScreenData*> screens;
    ASSERT_GE(Db().GetTftScreens(1, screens), 1);
    EXPECT_EQ(screens[0]->frame_size, 2);
    EXPECT_EQ(MiddleColour(static_cast<const wchar_t*>(screens[0]->file_name)), kRed);
    FreeRecordList(screens);

    // The second slot, clicked: its limit, and no task for the worker (the
    // send carries the slot); declining the question sends nothing.
    ASSERT_TRUE(h.Settle());
    const size_t tasks = h.Tasks().size();
    const CRect cell = WEXA::LCDViewCtrl::CellRect(1);
    const RECT grid = Slots()->GetRect();
    ClickAt({grid.left + cell.CenterPoint().x, grid.top + cell.CenterPoint().y});
    EXPECT_EQ(Slots()->GetCurSel(), 1);
    EXPECT_EQ(LcdPageTestAccess::CurrentLimit(Page()), 1);
    EXPECT_TRUE(KeyboardDlgTestAccess::Queue(Dlg()).IsEmpty());
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(h.Tasks().size(), tasks);
    boxes.clear();
    answers = {2};
    Click(ids::lcd::kSendButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, Text(texts::kLCDTooManyFramesBeforeCount) + L"2" +
                                    Text(texts::kLCDTooManyFramesAfterCount));
    EXPECT_EQ(keyboard->LcdSlot(1).frameCount, 0);
    // Accepted: slot 1 has it, slot 0 keeps its own.
    boxes.clear();
    answers = {1};
    Click(ids::lcd::kSendButton);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].message, Text(texts::kLCDSendDone));
    sent = keyboard->LcdSlot(1);
    ASSERT_TRUE(sent.Complete());
    EXPECT_EQ(sent.frameCount, 2);
    EXPECT_EQ(keyboard->LcdSlot(0).frameCount, 2);
    ASSERT_EQ(Db().GetTftScreens(1, screens), 2);
    EXPECT_EQ(screens[1]->frame_size, 2);
    FreeRecordList(screens);
    EXPECT_TRUE(keyboard->Verify().empty());
}

TEST_P(LcdControls, ApplyStoresTheEditsAndPutsThemOnTheScreen)
{
    OpenPage();
    const int ledId = NewLayerByClicks({kRed});
    // A green line across the frame, not saved.
    Click(ids::lcd::kDefaultColour3);
    Click(ids::lcd::kPenButton);
    const RECT canvas = Canvas()->GetRect();
    const int y = (canvas.top + canvas.bottom) / 2;
    Drag({canvas.left + 20, y}, {canvas.right - 20, y});
    ASSERT_EQ(LcdPageTestAccess::Dirty(Page()), 1);
    boxes.clear();
    // Apply is the worker's command task, which has the window store and send.
    const size_t commands = TaskCount(TASK_LCD_COMMAND);
    Click(ids::lcd::kCommandButton);
    ASSERT_TRUE(WaitForTaskCount(TASK_LCD_COMMAND, commands + 1));
    ASSERT_TRUE(h.PumpUntil([&] { return !boxes.empty(); }, 20000));
    EXPECT_EQ(LcdPageTestAccess::Dirty(Page()), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, Text(texts::kLCDSendDone));
    LedLayerData layer;
    ASSERT_TRUE(Db().GetLedLayer(ledId, layer));
    const std::vector<LedFrameData> frames = Frames(ledId);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Plain(MiddleColour(ModelFolder() + (const wchar_t*)layer.file_dir + L"\\" +
                                 (const wchar_t*)frames[0].file_name)),
              kGreen);
    const sim::SimKeyboard::LcdAnimation sent = keyboard->LcdSlot(0);
    ASSERT_TRUE(sent.Complete());
    EXPECT_EQ(Plain(Rgb565At(sent.frames[0].pixels, kLcdScreenWidth, kLcdScreenWidth / 2,
                             kLcdScreenHeight / 2)),
              kGreen);
    EXPECT_EQ(Rgb565At(sent.frames[0].pixels, kLcdScreenWidth, 5, 5), COLORREF(0x0000F8));
}

TEST_P(LcdControls, ApplySendsTheAnimationChosenWhenItWasPressed)
{
    OpenPage();
    const int first = NewLayerByClicks({kRed});
    const int rows = LayerList()->GetItemCount();
    const int second = NewLayerByClicks({kBlue});
    ClickAt(LayerRow(rows - 1));
    ASSERT_EQ(LcdPageTestAccess::CurrentLedId(Page()), first);
    // Apply pressed while the worker is busy, and another animation chosen
    // before its task runs: the animation chosen when it was pressed goes.
    boxes.clear();
    const size_t commands = TaskCount(TASK_LCD_COMMAND);
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 1;
    Click(ids::lcd::kCommandButton);
    ClickAt(LayerRow(rows));
    ASSERT_EQ(LcdPageTestAccess::CurrentLedId(Page()), second);
    KeyboardDlgTestAccess::WorkerPaused(Dlg()) = 0;
    ASSERT_TRUE(WaitForTaskCount(TASK_LCD_COMMAND, commands + 1));
    ASSERT_TRUE(h.PumpUntil([&] { return !boxes.empty(); }, 20000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, Text(texts::kLCDSendDone));
    const sim::SimKeyboard::LcdAnimation sent = keyboard->LcdSlot(0);
    ASSERT_TRUE(sent.Complete());
    ASSERT_EQ(sent.frames.size(), 1u);
    EXPECT_EQ(Plain(Rgb565At(sent.frames[0].pixels, kLcdScreenWidth, kLcdScreenWidth / 2,
                             kLcdScreenHeight / 2)),
              kRed);
    // The owner's choice stays as it is.
    EXPECT_EQ(LcdPageTestAccess::CurrentLedId(Page()), second);
    EXPECT_EQ(LayerList()->GetCurSel(), rows);
    EXPECT_TRUE(keyboard->Verify().empty());
}

TEST_P(LcdControls, AnImportedGifBecomesTheLastLayerWithItsFramesAndDelays)
{
    OpenPage();
    // Four frames: red, green, blue, red; delays 0, 5, 12 hundredths and none.
    const std::wstring gif = sources + L"four \u52a8\u753b.gif";
    ASSERT_TRUE(testutil::WriteGif(gif, 8, 6, {{1, 0}, {2, 5}, {3, 12}, {1, -1}}));
    const size_t layersBefore = Layers().size();
    const int rowsBefore = LayerList()->GetItemCount();
    chosenGif = gif;
    boxes.clear();
    Click(ids::lcd::kImportGifButton);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? L"" : boxes[0].message).c_str();
    ASSERT_EQ(Layers().size(), layersBefore + 1);
    const LedLayerData layer = Layers().back();
    ASSERT_EQ(LayerList()->GetItemCount(), rowsBefore + 1);
    const int row = rowsBefore;
    EXPECT_EQ(LayerList()->GetItemLEDId(row), layer.led_id);
    EXPECT_EQ(LayerList()->GetItemFrameSize(row), 4);
    EXPECT_EQ(LayerList()->GetCurSel(), row);
    EXPECT_EQ(LcdPageTestAccess::CurrentLedId(Page()), layer.led_id);
    EXPECT_EQ(layer.frame_size, 4);
    EXPECT_EQ(layer.first_file, CString(L"0.png"));
    const std::vector<LedFrameData> frames = Frames(layer.led_id);
    ASSERT_EQ(frames.size(), 4u);
    const int delays[] = {100, 50, 120, 100};
    const COLORREF colours[] = {kRed, kGreen, kBlue, kRed};
    const std::wstring folder = ModelFolder() + (const wchar_t*)layer.file_dir + L"\\";
    EXPECT_EQ(FilesBelow(folder).size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].frame_index, i);
        EXPECT_EQ(std::wstring(frames[i].file_name), std::to_wstring(i) + L".png");
        EXPECT_EQ(frames[i].delay_time, delays[i]);
        EXPECT_EQ(MiddleColour(folder + (const wchar_t*)frames[i].file_name), colours[i]);
    }
    EXPECT_EQ(StripColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kRed}));

    // More frames than the slot holds: made, and the owner is told the file's count.
    LcdPageTestAccess::SlotLimits(Page())[0] = 3;
    boxes.clear();
    Click(ids::lcd::kImportGifButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, Text(texts::kLCDGIFTooLongBeforeLimit) + L"3" +
                                    Text(texts::kLCDGIFTooLongBetweenNumbers) + L"4" +
                                    Text(texts::kLCDTooManyFramesAfterCount));
    EXPECT_EQ(boxes[0].title, Text(texts::kLCDGIFImportTitle));
    EXPECT_EQ(Layers().size(), layersBefore + 2);
    EXPECT_EQ(LayerList()->GetItemFrameSize(LayerList()->GetItemCount() - 1), 4);
}

TEST_P(LcdControls, AnImportedGifKeepsEveryFramesOwnDelay)
{
    // Each frame's delay followed by a comment block, as some editors write
    // them: GDI+ under Wine 8 then reports 200, 0, 0, 0 ms (imported as 200,
    // 100, 100, 100).
    OpenPage();
    const std::wstring gif = sources + L"slowing.gif";
    std::vector<testutil::GifFrame> written;
    for (int hundredths : {20, 30, 40, 50})
        written.push_back({1 + hundredths % 3, hundredths, {}, -1, "edited"});
    ASSERT_TRUE(testutil::WriteGif(gif, 8, 6, written));
    chosenGif = gif;
    boxes.clear();
    Click(ids::lcd::kImportGifButton);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? L"" : boxes[0].message).c_str();
    auto storedDelays = [&] {
        std::vector<int> delays;
        for (const LedFrameData& frame : Frames(LcdPageTestAccess::CurrentLedId(Page())))
            delays.push_back(frame.delay_time);
        return delays;
    };
    EXPECT_EQ(storedDelays(), (std::vector<int>{200, 300, 400, 500}));

    // The second frame's delay block cut to two bytes: the file gives no
    // delays of its own, and GDI+'s are taken (its 0 for that frame: 100 ms).
    const std::wstring damaged = sources + L"damaged.gif";
    ASSERT_TRUE(testutil::WriteGif(damaged, 8, 6, {{1, 20}, {2, 30}, {3, 40}, {1, 50}}));
    std::vector<unsigned char> bytes;
    {
        HANDLE file =
            CreateFileW(damaged.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        bytes.resize(GetFileSize(file, nullptr));
        DWORD read = 0;
        ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
        CloseHandle(file);
    }
    const unsigned char block[] = {0x21, 0xF9, 0x04, 0x00, 30};
    const auto at = std::search(bytes.begin(), bytes.end(), block, block + sizeof block);
    ASSERT_NE(at, bytes.end());
    at[2] = 0x02;
    at[5] = 0x00;  // the sub-block's end
    bytes.erase(at + 6, at + 8);
    {
        HANDLE file =
            CreateFileW(damaged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    chosenGif = damaged;
    boxes.clear();
    Click(ids::lcd::kImportGifButton);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? L"" : boxes[0].message).c_str();
    EXPECT_EQ(storedDelays(), (std::vector<int>{200, 100, 400, 500}));
}

TEST_P(LcdControls, AGifThatIsNoneOrOverTheCapsIsRefusedAndNothingIsMade)
{
    OpenPage();
    auto write = [&](const std::wstring& name, const std::vector<unsigned char>& bytes) {
        const std::wstring path = sources + name;
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        if (!bytes.empty()) WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
        return path;
    };
    const std::wstring good = sources + L"good.gif";
    ASSERT_TRUE(testutil::WriteGif(good, 8, 6, {{1, 5}, {2, 5}}));
    std::vector<unsigned char> goodBytes;
    {
        HANDLE file =
            CreateFileW(good.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        goodBytes.resize(GetFileSize(file, nullptr));
        DWORD read = 0;
        ReadFile(file, goodBytes.data(), DWORD(goodBytes.size()), &read, nullptr);
        CloseHandle(file);
    }
    std::vector<unsigned char> huge = goodBytes;  // a 5000 x 5000 screen
    huge[6] = huge[8] = 0x88;
    huge[7] = huge[9] = 0x13;
    const std::wstring many = sources + L"many.gif";
    ASSERT_TRUE(testutil::WriteGif(many, 1, 1, std::vector<testutil::GifFrame>(1100, {1, 2})));
    const std::wstring png = SourcePicture(L"still.png", kRed);
    // Each refused with the check's own reason (a PNG: that it is no GIF).
    const std::wstring cases[] = {
        write(L"text.gif", {'h', 'e', 'l', 'l', 'o'}),
        write(L"empty.gif", {}),
        write(L"cut.gif", std::vector<unsigned char>(goodBytes.begin(),
                                                     goodBytes.begin() + goodBytes.size() / 2)),
        write(L"huge.gif", huge),
        many,
        png,
    };
    const size_t layers = Layers().size();
    const int rows = LayerList()->GetItemCount();
    const auto files = FilesBelow(ModelFolder());
    const WEXA::PictureLimits limits;
    for (const std::wstring& path : cases) {
        SCOPED_TRACE(path);
        const WEXA::PictureFacts facts = WEXA::InspectPictureFile(path.c_str(), limits);
        const std::wstring reason =
            path == png
                ? Text(texts::kLCDGIFImportFileNoGIF)
                : std::wstring(static_cast<const wchar_t*>(PictureRefusalText(facts, limits)));
        EXPECT_FALSE(reason.empty());
        chosenGif = path;
        boxes.clear();
        Click(ids::lcd::kImportGifButton);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].message,
                  Text(texts::kLCDGIFImportRefusedBeforeFile) + L"\n" + path + L"\n" + reason);
        EXPECT_EQ(boxes[0].title, Text(texts::kLCDGIFImportTitle));
        EXPECT_EQ(Layers().size(), layers);
        EXPECT_EQ(LayerList()->GetItemCount(), rows);
        EXPECT_EQ(FilesBelow(ModelFolder()), files);
    }
}

TEST_P(LcdControls, ExportWritesTheStoredFramesWithTheirDelays)
{
    OpenPage();
    const std::wstring gif = sources + L"three.gif";
    ASSERT_TRUE(testutil::WriteGif(gif, 8, 6, {{1, 7}, {2, 25}, {3, 4}}));
    chosenGif = gif;
    Click(ids::lcd::kImportGifButton);
    // The second frame's delay changed and stored: what is stored is written.
    const int ledId = LcdPageTestAccess::CurrentLedId(Page());
    Db().m_db.Exec(("UPDATE t_ledframe_data SET delay_time = 300 WHERE frame_index = 1 AND "
                    "led_id = " +
                    std::to_string(ledId))
                       .c_str());
    const std::wstring target = sources + L"exported \u00e9.gif";
    chosenGif = target;
    boxes.clear();
    Click(ids::lcd::kExportGifButton);
    EXPECT_TRUE(boxes.empty());
    GifReadBack back = ReadGif(target);
    EXPECT_EQ(back.width, 8);
    EXPECT_EQ(back.height, 6);
    EXPECT_EQ(back.colours, (std::vector<COLORREF>{kRed, kGreen, kBlue}));
    EXPECT_EQ(back.delays, (std::vector<unsigned>{7, 30, 4}));

    // A layer the page made, at the screen's size.
    NewLayerByClicks({kBlue, kGreen});
    chosenGif = target;
    Click(ids::lcd::kExportGifButton);
    back = ReadGif(target);
    EXPECT_EQ(back.width, kLcdScreenWidth);
    EXPECT_EQ(back.height, kLcdScreenHeight);
    EXPECT_EQ(back.colours, (std::vector<COLORREF>{kBlue, kGreen}));
    EXPECT_EQ(back.delays, (std::vector<unsigned>{5, 5}));

    // A place that takes no file: the owner is told, naming it.
    const std::wstring nowhere = sources + L"no such folder\\x.gif";
    chosenGif = nowhere;
    boxes.clear();
    Click(ids::lcd::kExportGifButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, Text(texts::kLCDGIFExportNotWritten) + L"\n" + nowhere);
    EXPECT_EQ(boxes[0].title, Text(texts::kLCDExportGIF));
}

TEST_P(LcdControls, TheCanvasMenuEditsTheFrameItWasOpenedOn)
{
    OpenPage();
    NewLayerByClicks({kRed, kGreen, kBlue});
    // Draw on the first frame, then undo, redo and clear from the menu.
    Click(ids::lcd::kDefaultColour3);  // green
    Click(ids::lcd::kPenButton);
    const RECT canvas = Canvas()->GetRect();
    const int y = (canvas.top + canvas.bottom) / 2;
    Drag({canvas.left + 20, y}, {canvas.right - 20, y});
    auto middle = [&] {
        return Plain(MiddleColour(static_cast<const wchar_t*>(Strip()->GetItemEditImageFile(0))));
    };
    ASSERT_EQ(middle(), kGreen);
    // Escape from the keyboard closes the menu, and nothing is chosen. Its
    // items say what they do: the frame's place in the animation, the frame
    // deleted or copied, the canvas's edits undone, redone or cleared.
    {
        HWND shown = nullptr;
        std::vector<std::wstring> titles;
        EveryTick escape([&] {
            HWND window = FindWindowW(L"PavexWindow", L"Menu Window");
            if (!window || !IsWindowVisible(window) || GetFocus() != window) return false;
            shown = window;
            auto* menu = dynamic_cast<WEXA::MenuWnd*>(
                reinterpret_cast<WEXA::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
            for (UINT item : {105u, 106u, 107u, 110u, 112u, 113u, 114u}) {
                auto* entry =
                    menu ? dynamic_cast<WEXA::MControlFont*>(menu->GetControl(item)) : nullptr;
                titles.push_back(entry ? static_cast<const wchar_t*>(entry->GetTitle()) : L"?");
            }
            testutil::SendKeyInput(VK_ESCAPE, false);
            testutil::SendKeyInput(VK_ESCAPE, true);
            return true;
        });
        ClickAt(Middle(Canvas()->GetRect()), true);
        ASSERT_TRUE(h.PumpUntil([&] { return shown != nullptr; })) << "the menu did not open";
        EXPECT_TRUE(h.PumpUntil([&] { return !IsWindow(shown); }, 3000)) << "Escape left it open";
        ASSERT_TRUE(h.HandlePosted());
        EXPECT_EQ(titles, (std::vector<std::wstring>{L"Move frame earlier", L"Move frame later",
                                                     L"Delete frame", L"Copy frame", L"Undo",
                                                     L"Redo", L"Clear"}));
        EXPECT_EQ(Canvas()->GetLayerCount(), 1);
        EXPECT_EQ(StripColours(), (std::vector<COLORREF>{kGreen, kGreen, kBlue}));
    }
    ChooseCanvasItem(112);  // Undo
    EXPECT_EQ(Canvas()->GetLayerCount(), 0);
    EXPECT_EQ(middle(), kRed);
    ChooseCanvasItem(113);  // Redo
    EXPECT_EQ(Canvas()->GetLayerCount(), 1);
    EXPECT_EQ(middle(), kGreen);
    ChooseCanvasItem(114);  // Clear: a blank frame
    EXPECT_EQ(middle(), COLORREF(0));
    ChooseCanvasItem(112);
    EXPECT_EQ(middle(), kGreen);
    LcdPageTestAccess::Dirty(Page()) = 1;

    // Copy: the frame follows itself; Delete: the selected frame goes.
    ChooseCanvasItem(110);
    EXPECT_EQ(Strip()->GetItemCount(), 4);
    EXPECT_EQ(StripColours(), (std::vector<COLORREF>{kGreen, kGreen, kGreen, kBlue}));
    answers = {1};
    ChooseCanvasItem(107);
    EXPECT_EQ(StripColours(), (std::vector<COLORREF>{kGreen, kGreen, kBlue}));

    // The last frame: one place toward the start, then back.
    ClickAt(StripCard(2));
    ASSERT_EQ(LcdPageTestAccess::CurrentFrame(Page()), 2);
    ChooseCanvasItem(105);  // Move frame earlier
    EXPECT_EQ(StripColours(), (std::vector<COLORREF>{kGreen, kBlue, kGreen}));
    EXPECT_EQ(Strip()->GetCurSel(), 1);
    EXPECT_EQ(LcdPageTestAccess::CurrentFrame(Page()), 1);
    ChooseCanvasItem(106);  // Move frame later
    EXPECT_EQ(StripColours(), (std::vector<COLORREF>{kGreen, kGreen, kBlue}));
    EXPECT_EQ(Strip()->GetCurSel(), 2);
    // Stored in that order.
    const int ledId = LcdPageTestAccess::CurrentLedId(Page());
    ChooseCanvasItem(105);
    Click(ids::lcd::kSaveButton);
    LedLayerData layer;
    ASSERT_TRUE(Db().GetLedLayer(ledId, layer));
    std::vector<COLORREF> stored;
    for (const LedFrameData& frame : Frames(ledId))
        stored.push_back(Plain(MiddleColour(ModelFolder() + (const wchar_t*)layer.file_dir + L"\\" +
                                            (const wchar_t*)frame.file_name)));
    EXPECT_EQ(stored, (std::vector<COLORREF>{kGreen, kBlue, kGreen}));
}

TEST_P(LcdControls, AStrokeOnTheBlackAroundASmallPictureStaysWithItsFrame)
{
    OpenPage();
    // A 64 x 48 animation: shown in the middle of the black canvas.
    const std::wstring gif = sources + L"small.gif";
    ASSERT_TRUE(testutil::WriteGif(gif, 64, 48, {{1, 10}, {3, 10}}));
    chosenGif = gif;
    Click(ids::lcd::kImportGifButton);
    ASSERT_EQ(Strip()->GetItemCount(), 2);
    const RECT canvas = Canvas()->GetRect();
    const CRect picture = Canvas()->GetPictureRect();
    ASSERT_EQ(picture.Width(), 64);
    // A green line on the black above the picture, then on it.
    Click(ids::lcd::kDefaultColour3);
    Click(ids::lcd::kPenButton);
    const int above = canvas.top + picture.top / 2;
    const POINT onBlack = {canvas.left + 40, above};
    Drag({canvas.left + 10, above}, {canvas.left + 80, above});
    const POINT onPicture = {canvas.left + picture.CenterPoint().x, canvas.top + picture.top + 10};
    Drag({onPicture.x - 20, onPicture.y}, {onPicture.x + 20, onPicture.y});
    ASSERT_EQ(Plain(ScreenAt(onBlack)), kGreen);

    // Another frame, then back: both lines are there, the picture in its place.
    ClickAt(StripCard(1));
    EXPECT_EQ(Plain(ScreenAt(onBlack)), COLORREF(0));
    ClickAt(StripCard(0));
    EXPECT_EQ(Plain(ScreenAt(onBlack)), kGreen) << "the line on the black is gone";
    EXPECT_EQ(Plain(ScreenAt(onPicture)), kGreen);
    EXPECT_EQ(
        Plain(ScreenAt({canvas.left + picture.CenterPoint().x, canvas.top + picture.bottom - 5})),
        kRed);
    EXPECT_EQ(Canvas()->GetPictureRect(),
              CRect(0, 0, canvas.right - canvas.left, canvas.bottom - canvas.top));

    // Saved and sent, the screen shows it as the canvas did.
    Click(ids::lcd::kSaveButton);
    Click(ids::lcd::kSendButton);
    const sim::SimKeyboard::LcdAnimation sent = keyboard->LcdSlot(0);
    ASSERT_TRUE(sent.Complete());
    const int W = kLcdScreenWidth;
    EXPECT_EQ(
        Plain(Rgb565At(sent.frames[0].pixels, W, onBlack.x - canvas.left, onBlack.y - canvas.top)),
        kGreen);
    EXPECT_EQ(
        Plain(Rgb565At(sent.frames[0].pixels, W, picture.CenterPoint().x, picture.bottom - 5)),
        kRed);
    EXPECT_EQ(Plain(Rgb565At(sent.frames[0].pixels, W, 5, kLcdScreenHeight - 5)), COLORREF(0));
}

// The question about unsaved edits, wherever it is asked, has three answers,
// each doing what it says: Cancel keeps the edits and the owner where they
// were; Don't save drops the edits (the animation as stored) and goes on;
// Save stores them and goes on.
TEST_P(LcdControls, EachAnswerToTheSaveQuestionDoesWhatItSaysWhereverItIsAsked)
{
    OpenPage();
    const int first = NewLayerByClicks({kRed});
    const int second = NewLayerByClicks({kBlue, kGreen});
    ASSERT_EQ(Frames(second).size(), 2u);
    // An unsaved edit: frame 0's delay set in its dialog to a value it has not.
    auto editDelay = [&](int value) {
        std::unique_ptr<EveryTick> answer(new EveryTick([value] {
            HWND window = FindWindowW(nullptr, kDelayDialogWindowName);
            auto* dialog = dynamic_cast<LCDDelayEditDlg*>(DialogOf(window));
            if (!dialog || !IsWindowVisible(window) || !dialog->m_okButton) return false;
            dialog->m_thisFrameField->SetEditText(std::to_wstring(value).c_str());
            const CRect ok = dialog->m_okButton->GetRect();
            const LPARAM at = MAKELPARAM(ok.CenterPoint().x, ok.CenterPoint().y);
            SendMessageW(window, WM_MOUSEMOVE, 0, at);
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(window, WM_LBUTTONUP, 0, at);
            return true;
        }));
        StripCard(0);
        const CRect card = Strip()->GetCardRect(0);
        ClickAt({card.right - 20, card.bottom - 29});
        ASSERT_EQ(Strip()->GetItemDelayTime(0), value);
        ASSERT_EQ(LcdPageTestAccess::Dirty(Page()), 1);
    };
    auto rowOf = [&](int ledId) {
        for (int i = 0; i < LayerList()->GetItemCount(); ++i)
            if (LayerList()->GetItemLEDId(i) == ledId) return i;
        return -1;
    };

    WEXA::MTabCtrl* tab = Dlg().MainTab();
    int devicePage = -1;
    for (int i = 0; i < tab->GetItemCount(); ++i)
        if (tab->GetItemID(i) == 8) devicePage = i;
    ASSERT_GE(devicePage, 0);
    auto chooseTab = [&](int position) {
        ClickAt(Middle(tab->GetItemInfo(position)->rect));
        ASSERT_TRUE(h.HandlePosted());
        ASSERT_TRUE(h.PumpUntil([&] { return !tab->IsSliding(); }));
        h.PaintNow();
    };
    const struct
    {
        const char* place;
        std::function<void()> act;
        // That the owner went on (the answer was Save or Don't save).
        std::function<bool(int rows, int exits)> wentOn;
    } places[] = {
        {"another animation", [&] { ClickAt(LayerRow(rowOf(first))); },
         [&](int, int) { return LcdPageTestAccess::CurrentLedId(Page()) == first; }},
        {"GIF import", [&] { Click(ids::lcd::kImportGifButton); },
         [&](int, int) { return dialogKinds == std::vector<int>{1}; }},
        {"the page left", [&] { chooseTab(devicePage); },
         [&](int, int) { return Dlg().Host().CurrentPage() == 8; }},
        {"the window closed", [&] { Click(ids::main::kCloseButton); },
         [&](int, int exits) { return h.Exits() == exits + 1; }},
        {"New", [&] { Click(ids::lcd::kLayerAddButton); },
         [&](int rows, int) { return LayerList()->GetItemCount() == rows + 1; }},
    };
    const struct
    {
        const char* name;
        int answer;
    } answerRows[] = {{"Cancel", 2}, {"Don't save", 7}, {"Save", 1}};
    for (const auto& row : answerRows) {
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(row.name) + " at " + place.place);
            // The second animation chosen, on the page, with an unsaved edit.
            if (Dlg().Host().CurrentPage() != 6) chooseTab(KeyboardDlg::kLcdTabPosition);
            if (LcdPageTestAccess::CurrentLedId(Page()) != second) {
                ClickAt(LayerRow(rowOf(second)));
                ASSERT_EQ(LcdPageTestAccess::CurrentLedId(Page()), second);
            }
            const int stored = Frames(second)[0].delay_time;
            const int edited = stored == 300 ? 310 : 300;
            editDelay(edited);
            const int rows = LayerList()->GetItemCount();
            const int exits = h.Exits();
            boxes.clear();
            dialogKinds.clear();
            answers = {row.answer};
            place.act();
            ASSERT_EQ(boxes.size(), 1u) << "no question";
            EXPECT_EQ(boxes[0].message, Text(texts::kLCDUnsavedChanges));
            EXPECT_EQ(boxes[0].mode, int(MessageBoxKind::SaveQuestion));
            if (row.answer == 2) {
                // Cancelled: nothing happened, and the edits are where they were.
                EXPECT_FALSE(place.wentOn(rows, exits));
                EXPECT_EQ(LayerList()->GetItemCount(), rows);
                EXPECT_EQ(LayerList()->GetCurSel(), rowOf(second));
                EXPECT_EQ(LcdPageTestAccess::CurrentLedId(Page()), second);
                EXPECT_EQ(Strip()->GetItemDelayTime(0), edited);
                EXPECT_EQ(StripColours(), (std::vector<COLORREF>{kBlue, kGreen}));
                EXPECT_EQ(LcdPageTestAccess::Dirty(Page()), 1);
                EXPECT_TRUE(dialogKinds.empty()) << "a file dialog opened";
                EXPECT_EQ(Dlg().Host().CurrentPage(), 6);
                EXPECT_EQ(tab->GetSelectItem(), int(KeyboardDlg::kLcdTabPosition));
                EXPECT_TRUE(Dlg().Ctl(ids::main::kLcdPanel)->IsShown());
                EXPECT_EQ(Frames(second)[0].delay_time, stored);
                // Dropped here, for the next place.
                LcdPageTestAccess::Dirty(Page()) = 0;
                continue;
            }
            const bool wentOn = place.wentOn(rows, exits);
            EXPECT_TRUE(wentOn) << "the owner did not go on";
            if (wentOn && LayerList()->GetItemCount() == rows + 1) {
                // The new animation goes again (the one before it is chosen).
                LayerList()->SetCurSel(rows);
                answers.clear();
                Click(ids::lcd::kLayerDeleteButton);
                ASSERT_EQ(LayerList()->GetItemCount(), rows);
            }
            EXPECT_EQ(LcdPageTestAccess::Dirty(Page()), 0);
            const int kept = row.answer == 1 ? edited : stored;
            EXPECT_EQ(Frames(second)[0].delay_time, kept);
            // Where the animation is still shown, it is shown as stored.
            if (LcdPageTestAccess::CurrentLedId(Page()) == second) {
                EXPECT_EQ(Strip()->GetItemDelayTime(0), kept);
                EXPECT_EQ(StripColours(), (std::vector<COLORREF>{kBlue, kGreen}));
            }
        }
    }
}

// Edits thrown away are not asked about again: a stroke on an animation,
// Don't save as an empty animation's "+" is pressed, its picture chooser
// cancelled, and the first animation pressed again; nor does a cancelled
// chooser of the add-pictures button make changes to ask about.
TEST_P(LcdControls, NoQuestionIsAskedAboutEditsThrownAwayOrPicturesNotAdded)
{
    OpenPage();
    const int first = NewLayerByClicks({kBlue});
    Click(ids::lcd::kLayerAddButton);
    const int rows = LayerList()->GetItemCount();
    ASSERT_EQ(LayerList()->GetItemLEDId(rows - 2), first);
    const int empty = LayerList()->GetItemLEDId(rows - 1);
    ClickAt(LayerRow(rows - 2));
    ASSERT_EQ(LcdPageTestAccess::CurrentLedId(Page()), first);
    // A green stroke across the first animation's frame.
    Click(ids::lcd::kDefaultColour3);
    Click(ids::lcd::kPenButton);
    const RECT canvas = Canvas()->GetRect();
    const int middle = (canvas.top + canvas.bottom) / 2;
    Drag({canvas.left + 10, middle}, {canvas.right - 10, middle});
    ASSERT_EQ(LcdPageTestAccess::Dirty(Page()), 1);

    // The empty animation's "+": Don't save, and no picture chosen.
    boxes.clear();
    answers = {kMessageBoxDontSave};
    chosenPictures.clear();
    dialogKinds.clear();
    ClickAt(LayerRow(rows - 1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(dialogKinds, std::vector<int>{0});
    EXPECT_EQ(LcdPageTestAccess::CurrentLedId(Page()), empty);
    EXPECT_EQ(Strip()->GetItemCount(), 0);
    EXPECT_EQ(LcdPageTestAccess::Dirty(Page()), 0) << "nothing was changed";

    // The first animation again: shown as stored, nothing asked.
    boxes.clear();
    ClickAt(LayerRow(rows - 2));
    EXPECT_TRUE(boxes.empty()) << "asked about the stroke thrown away";
    EXPECT_EQ(LcdPageTestAccess::CurrentLedId(Page()), first);
    EXPECT_EQ(StripColours(), std::vector<COLORREF>{kBlue});

    // The add-pictures button with its chooser cancelled: nothing to ask about.
    dialogKinds.clear();
    Click(ids::lcd::kImportPicturesButton);
    EXPECT_EQ(dialogKinds, std::vector<int>{0});
    EXPECT_EQ(LcdPageTestAccess::Dirty(Page()), 0);
    ClickAt(LayerRow(rows - 1));
    EXPECT_TRUE(boxes.empty()) << "asked about pictures never added";
}

TEST_P(LcdControls, TheCardAndTheColourFieldsShowTheTruthAfterEachAction)
{
    OpenPage();
    const int ledId = NewLayerByClicks({kBlue, kGreen, kRed});
    const int row = LayerList()->GetItemCount() - 1;
    ASSERT_EQ(LayerList()->GetItemLEDId(row), ledId);
    // The card after Save: the frame count and the first frame's picture.
    EXPECT_EQ(LayerList()->GetItemFrameSize(row), 3);
    POINT at = LayerRow(row);
    at.x += 2;
    at.y += 5;
    const COLORREF card = ScreenAt(at);
    EXPECT_TRUE(GetBValue(card) > 0xC0 && GetRValue(card) < 0x40 && GetGValue(card) < 0x40)
        << std::hex << card;

    // A swatch picked: the fields show its colour.
    auto fields = [&] {
        std::wstring text;
        for (UINT id = 401; id <= 403; ++id)
            text += std::wstring(Dlg().CtlAs<WEXA::MEdit>(id)->GetEditText()) + L" ";
        return text;
    };
    // What the red field shows on the screen.
    auto redOnScreen = [&] {
        InvalidateRect(h.Window(), nullptr, FALSE);
        UpdateWindow(h.Window());
        h.Pump(100);
        RECT area = Dlg().Ctl(ids::lcd::kRedField)->GetRect();
        MapWindowPoints(h.Window(), nullptr, reinterpret_cast<POINT*>(&area), 2);
        return testutil::CaptureScreen(area).pixels;
    };
    const std::vector<uint32_t> before = redOnScreen();
    Click(ids::lcd::kDefaultColour5);  // default colour 5: red
    EXPECT_EQ(fields(), L"255 0 0 ");
    EXPECT_NE(redOnScreen(), before) << "the field still shows its old number";
    Click(ids::lcd::kDefaultColour3);
    EXPECT_EQ(fields(), L"0 255 0 ");
}

// The red, green and blue fields keep to a channel's 0..255 as the other
// pages' colour fields do, typed into with the keyboard: a number above is
// shown held at 255 in the open field and drawn with, an empty field stays
// empty (its channel 0), and letters do not go in.
TEST_P(LcdControls, TheColourFieldsHoldWhatIsTypedToAChannelsRange)
{
    OpenPage();
    ASSERT_GT(NewLayerByClicks({kRed}), 0);
    struct Typed
    {
        const char* what;
        UINT field;
        const wchar_t* keys;   // after the field's text is selected whole
        const wchar_t* shown;  // null: what the field held before
        int channel;           // drawn with; -1: as before
    };
    const Typed rows[] = {
        {"nothing", ids::lcd::kRedField, L"", L"", 0},
        {"zero", ids::lcd::kGreenField, L"0", L"0", 0},
        {"above the range", ids::lcd::kRedField, L"300", L"255", 255},
        {"above in blue", ids::lcd::kBlueField, L"999", L"255", 255},
        {"letters", ids::lcd::kGreenField, L"ab", nullptr, -1},
        {"inside the range", ids::lcd::kBlueField, L"77", L"77", 77},
    };
    Click(ids::lcd::kDefaultColour3);  // the fields' colour is drawn with and kept
    auto channelOf = [&](UINT field) {
        const COLORREF colour = Canvas()->GetColorValue();
        return int(field == ids::lcd::kRedField     ? GetRValue(colour)
                   : field == ids::lcd::kGreenField ? GetGValue(colour)
                                                    : GetBValue(colour));
    };
    for (const Typed& row : rows) {
        SCOPED_TRACE(row.what);
        auto* field = Dlg().CtlAs<WEXA::MEdit>(row.field);
        ASSERT_TRUE(field && field->IsVisible());
        const std::wstring before(field->GetEditText());
        const int channelBefore = channelOf(row.field);
        const POINT at = field->GetRect().CenterPoint();
        h.ClickAt(at);
        h.ClickAt(at, 0);
        ASSERT_NE(field->GetEditHwnd(), nullptr) << "no edit box opened";
        h.TypeKey('A', true);
        if (!*row.keys) h.TypeKey(VK_BACK);
        h.TypeText(row.keys);
        ASSERT_TRUE(h.HandlePosted());  // the characters the keys made
        const std::wstring shown = row.shown ? row.shown : before;
        EXPECT_EQ(std::wstring(field->GetEditText()), shown);
        EXPECT_EQ(channelOf(row.field), row.channel >= 0 ? row.channel : channelBefore);
        // Leaving the field keeps what it shows.
        SetFocus(h.Window());
        ASSERT_TRUE(h.HandlePosted());
        EXPECT_EQ(std::wstring(field->GetEditText()), shown);
    }
}

// The hue slider's marker and the colour square follow the colour the fields
// are typed to: after 85/31/127 and then 255/0/0 the marker stands over red,
// the square shows the typed colour under its marker, and its top right
// corner, clicked, gives the pure hue back to the fields.
TEST_P(LcdControls, TheHueMarkerAndTheSquareFollowTheTypedColour)
{
    OpenPage();
    ASSERT_GT(NewLayerByClicks({kRed}), 0);
    Click(ids::lcd::kDefaultColourFirst);
    auto type = [&](UINT id, const wchar_t* keys) {
        auto* field = Dlg().CtlAs<WEXA::MEdit>(id);
        ASSERT_TRUE(field && field->IsVisible());
        const POINT at = field->GetRect().CenterPoint();
        h.ClickAt(at);
        h.ClickAt(at, 0);
        ASSERT_NE(field->GetEditHwnd(), nullptr) << "no edit box opened";
        h.TypeKey('A', true);
        h.TypeText(keys);
        ASSERT_TRUE(h.HandlePosted());
        SetFocus(h.Window());
        ASSERT_TRUE(h.HandlePosted());
    };
    auto* hue = Dlg().CtlAs<WEXA::LCDPalette2>(ids::lcd::kPaletteBar);
    auto* square = Dlg().CtlAs<WEXA::LCDPalette3>(ids::lcd::kPalette);
    ASSERT_TRUE(hue && square);
    // The bar's colour under the marker's middle, and the square's under its
    // marker, as the screen shows them.
    auto underHueMarker = [&] {
        const CRect bar = hue->GetRect();
        return ScreenAt({bar.left + hue->GetHuePos() + hue->m_nFrameWidth / 2, bar.bottom - 10});
    };
    auto underSquareMarker = [&] {
        const CRect area = square->GetRect();
        const CPoint marker = square->GetMarkerPoint();
        // The middle of the marker's ring, where the square shows through.
        return ScreenAt({area.left + marker.x, area.top + marker.y});
    };
    auto alike = [](COLORREF a, COLORREF b, int by) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= by &&
               std::abs(GetGValue(a) - GetGValue(b)) <= by &&
               std::abs(GetBValue(a) - GetBValue(b)) <= by;
    };
    const struct
    {
        const wchar_t *r, *g, *b;
        COLORREF colour, hueShown;
    } typed[] = {{L"85", L"31", L"127", RGB(85, 31, 127), RGB(0x8C, 0, 0xFF)},
                 {L"255", L"0", L"0", RGB(255, 0, 0), RGB(255, 0, 0)}};
    for (const auto& row : typed) {
        SCOPED_TRACE(std::to_string(row.colour));
        type(ids::lcd::kRedField, row.r);
        type(ids::lcd::kGreenField, row.g);
        type(ids::lcd::kBlueField, row.b);
        ASSERT_EQ(Canvas()->GetColorValue(), row.colour);
        const COLORREF bar = underHueMarker();
        EXPECT_TRUE(alike(bar, row.hueShown, 24))
            << "the hue marker stands over " << std::hex << bar;
        const COLORREF shade = underSquareMarker();
        EXPECT_TRUE(alike(shade, row.colour, 16))
            << "the square shows " << std::hex << shade << " under its marker";
    }
    // The square's top right corner is the pure hue: clicked, the fields read it.
    const CRect area = square->GetRect();
    ClickAt({area.right - 1, area.top});
    std::wstring fields;
    for (UINT id = ids::lcd::kRedField; id <= ids::lcd::kBlueField; ++id)
        fields += std::wstring(Dlg().CtlAs<WEXA::MEdit>(id)->GetEditText()) + L" ";
    EXPECT_EQ(fields, L"255 0 0 ");
}

TEST_P(LcdControls, ANewAnimationOnAFullDiskSaysTheDiskIsFull)
{
    OpenPage();
    const int rows = LayerList()->GetItemCount();
    const size_t stored = Layers().size();
    const auto folders = FilesBelow(ModelFolder());
    auto onWindowsConnection = [&](const std::string& sql) {
        CAutoLock hold(Db().m_lock);
        return Db().m_db.Exec(sql.c_str());
    };
    // No page beyond those the file has now, and the animations' own page
    // filled (with rows of no profile the page shows): what a full disk does.
    ASSERT_EQ(onWindowsConnection("PRAGMA max_page_count = 1"), SQLITE_OK);
    for (int size : {2000, 500, 120, 30, 8}) {
        const std::string fill =
            "INSERT INTO t_ledlayer_data(profile, type, name, frame_size, file_dir, first_file) "
            "VALUES (-7, 0, hex(zeroblob(" +
            std::to_string(size) + ")), 0, '', '')";
        for (int i = 0; i < 1000 && onWindowsConnection(fill) == SQLITE_OK; ++i) {}
    }
    boxes.clear();
    Click(ids::lcd::kLayerAddButton);
    ASSERT_EQ(onWindowsConnection("PRAGMA max_page_count = 1073741823"), SQLITE_OK);
    ASSERT_EQ(onWindowsConnection("DELETE FROM t_ledlayer_data WHERE profile = -7"), SQLITE_OK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, Text(StoreFailureTextId(StoreFailure::DiskFull)));
    EXPECT_EQ(boxes[0].title, Text(texts::kLCDNewLayer));
    EXPECT_EQ(LayerList()->GetItemCount(), rows);
    EXPECT_EQ(Layers().size(), stored);
    EXPECT_EQ(FilesBelow(ModelFolder()), folders);
    // With room again, New makes one.
    boxes.clear();
    Click(ids::lcd::kLayerAddButton);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(LayerList()->GetItemCount(), rows + 1);
    EXPECT_EQ(Layers().size(), stored + 1);
}

// New makes the animation the canvas edits, and the list marks that one, so
// that what the list's commands act on is what the owner sees. The list kept
// its mark on the animation chosen before: Delete right after New deleted that
// one (the screen's stock animation here), not the new one on the canvas.
TEST_P(LcdControls, NewMarksTheNewAnimationTheCanvasEdits)
{
    OpenPage();
    ASSERT_EQ(LayerList()->GetItemCount(), 1);
    ASSERT_EQ(LayerList()->GetCurSel(), 0);
    const int stock = LayerList()->GetItemLEDId(0);
    auto storedIds = [&] {
        std::vector<int> ids;
        for (const LedLayerData& layer : Layers()) ids.push_back(layer.led_id);
        return ids;
    };
    const std::vector<int> before = storedIds();
    Click(ids::lcd::kLayerAddButton);
    ASSERT_EQ(LayerList()->GetItemCount(), 2);
    const int made = LayerList()->GetItemLEDId(1);
    ASSERT_NE(made, stock);
    EXPECT_EQ(LcdPageTestAccess::CurrentLedId(Page()), made);
    EXPECT_EQ(LayerList()->GetCurSel(), 1)
        << "the list marks another animation than the one the canvas edits";

    // Delete, asked and answered: the new animation goes, the stock one stays.
    boxes.clear();
    Click(ids::lcd::kLayerDeleteButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, Text(texts::kLCDDeleteLayerQuestion));
    EXPECT_EQ(storedIds(), before);
    ASSERT_EQ(LayerList()->GetItemCount(), 1);
    EXPECT_EQ(LayerList()->GetItemLEDId(0), stock);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, LcdControls, ::testing::Values(L"Kestrova Test"));

// The K75 LCD by its receiver: the keyboard can go to sleep in the middle of a send.
class LcdByReceiver : public LcdControls
{
protected:
    bool ByReceiver() const override { return true; }
};

TEST_P(LcdByReceiver, ASendTheKeyboardsSleepCutsShortIsToldWithHowFarItCame)
{
    OpenPage();
    const int ledId = NewLayerByClicks({kRed, kGreen, kBlue, kRed});
    ASSERT_GT(ledId, 0);
    ASSERT_TRUE(h.Settle());
    // The keyboard sleeps a quarter of the way: as the second frame begins.
    std::atomic<int> armed{1};
    h.Bus().SetWriteHook([&](const sim::Request& request) {
        if (request.interfaceIndex != receiverPort || request.Command() != 0x3F) return;
        const sim::Bytes data = request.Data();
        if (data.size() < 2 || (data[0] | (data[1] << 8)) != 1) return;
        if (armed.exchange(0) == 1) receiver->SetKeyboardOnline(false, true);
    });
    boxes.clear();
    Click(ids::lcd::kSendButton);
    h.Bus().SetWriteHook(nullptr);
    EXPECT_EQ(armed.load(), 0) << "the send did not reach its second frame";
    ASSERT_TRUE(h.WaitForCardGone(104));
    ASSERT_TRUE(h.Settle());
    ASSERT_TRUE(h.HandlePosted());
    // Told once, after the progress window, with how far it came.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message,
              std::wstring(static_cast<const wchar_t*>(FillLanguageText(
                  Dlg().LangText(texts::kLCDSendCutShortKeyboardAway), {L"1", L"4"}))));
    EXPECT_EQ(boxes[0].title, Text(texts::kLCDSendTitle));
    EXPECT_EQ(boxes[0].mode, 0);
    EXPECT_EQ(FindWindowW(L"PavexWindow", L"LEDWaitDlg"), nullptr);
    EXPECT_FALSE(keyboard->LcdSlot(0).Complete());
    // It wakes: nothing more is said.
    receiver->SetKeyboardOnline(true, true);
    ASSERT_TRUE(h.WaitForCard(104));
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(receiver->Violations().empty());
}

// The rows of a table in a model's database file (0 when there is no file).
int RowsInFile(const std::wstring& file, const char* table)
{
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open16(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

// The save question on the screen while the keyboard goes to sleep: it is on
// the screen once, and the sleep closes it as Cancel (as it closes the other
// questions); nothing is stored, under no model; the edits stay with the page
// for the keyboard, which shows its card again when it wakes and the edits on
// its page, still to be saved.
TEST_P(LcdByReceiver, TheSaveQuestionOpenAsTheKeyboardSleepsIsAskedOnceAndTheEditsWaitForIt)
{
    const std::wstring other = L"Kestrova-K87";
    const std::wstring otherFile =
        static_cast<const wchar_t*>(DeviceDataDB::MakeFilePath(data.c_str(), other.c_str()));
    const std::wstring otherFolder = data + L"led\\" + other + L"\\";
    DeleteFileW(otherFile.c_str());
    DeleteFolder(otherFolder);
    OpenPage();
    const int ledId = NewLayerByClicks({kBlue, kRed});
    ASSERT_TRUE(h.Settle());
    const size_t layers = Layers().size();
    const auto files = FilesBelow(ModelFolder());
    // A green stroke across frame 0, not saved.
    Click(ids::lcd::kDefaultColour3);
    Click(ids::lcd::kPenButton);
    const RECT canvas = Canvas()->GetRect();
    const int middle = (canvas.top + canvas.bottom) / 2;
    Drag({canvas.left + 10, middle}, {canvas.right - 10, middle});
    ASSERT_EQ(LcdPageTestAccess::Dirty(Page()), 1);
    ASSERT_EQ(Plain(MiddleColour(static_cast<const wchar_t*>(Strip()->GetItemEditImageFile(0)))),
              kGreen);

    // New, and the question on the screen as the owner meets it.
    Dlg().Hooks().SetMessageBox(nullptr, nullptr);
    struct Seen
    {
        DWORD asleepAt = 0;  // when the keyboard went to sleep
        size_t most = 0;     // the most questions open at once
        bool answered = false;
        bool done = false;
    } seen;
    EveryTick owner([&] {
        std::vector<HWND> open;
        for (HWND box = nullptr;
             (box = FindWindowExW(nullptr, box, L"PavexWindow", kMessageBoxWindowName));)
            if (IsWindowVisible(box)) open.push_back(box);
        seen.most = std::max(seen.most, open.size());
        if (!seen.asleepAt) {
            if (open.empty()) return false;
            // The keyboard sleeps: its receiver says so.
            receiver->SetKeyboardOnline(false, true);
            seen.asleepAt = GetTickCount();
            return false;
        }
        if (open.empty()) {
            seen.done = true;
            return true;
        }
        // Still asked long after the sleep: the owner answers Don't save.
        if (GetTickCount() - seen.asleepAt < 8000) return false;
        auto* box = dynamic_cast<CUIMessageBox*>(DialogOf(open.front()));
        if (!box || !box->GetControl(34)) return false;
        const CRect button = box->GetControl(34)->GetRect();
        const LPARAM at = MAKELPARAM(button.CenterPoint().x, button.CenterPoint().y);
        SendMessageW(open.front(), WM_MOUSEMOVE, 0, at);
        SendMessageW(open.front(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(open.front(), WM_LBUTTONUP, 0, at);
        seen.answered = true;
        return false;
    });
    Click(ids::lcd::kLayerAddButton);
    ASSERT_TRUE(h.PumpUntil([&] { return seen.done; }, 60000));
    ASSERT_TRUE(h.WaitForCardGone(104));
    ASSERT_TRUE(h.Settle());
    ASSERT_TRUE(h.HandlePosted());
    EXPECT_EQ(seen.most, 1u) << "the question was asked again over itself";
    EXPECT_FALSE(seen.answered) << "the keyboard's sleep left the question open";

    // One whole state: no keyboard, the home page alone.
    EXPECT_TRUE(Dlg().Ctl(ids::main::kNoKeyboardLabel)->IsVisible());
    for (UINT id : {ids::main::kMainTab, ids::main::kModelCaptionLabel, ids::main::kProfileList,
                    ids::main::kProfileManagerButton, ids::main::kLcdPanel})
        EXPECT_FALSE(Dlg().Ctl(id)->IsVisible()) << "control " << id;
    EXPECT_EQ(Dlg().Host().CurrentPage(), ids::main::kHomeTabItem);
    // Nothing stored under any model; the edits wait in the page.
    EXPECT_EQ(RowsInFile(otherFile, "t_ledlayer_data"), 0);
    EXPECT_EQ(RowsInFile(otherFile, "t_ledframe_data"), 0);
    EXPECT_FALSE(Exists(otherFolder));
    EXPECT_EQ(LcdPageTestAccess::Dirty(Page()), 1);
    EXPECT_EQ(LcdPageTestAccess::CurrentLedId(Page()), ledId);

    // It wakes: its card, and on its page the edits, which Save stores.
    receiver->SetKeyboardOnline(true, true);
    ASSERT_TRUE(h.WaitForCard(104));
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(KeyboardDlgTestAccess::Link(Dlg()).type.load(), 104);
    ASSERT_TRUE(h.HandlePosted());
    EXPECT_TRUE(Dlg().Ctl(ids::main::kDeviceList)->IsVisible());
    EXPECT_FALSE(Dlg().Ctl(ids::main::kNoKeyboardLabel)->IsVisible());
    EXPECT_EQ(KeyboardDlgTestAccess::Board(Dlg()).modelName, modelName);
    answers.clear();
    Dlg().Hooks().SetMessageBox(&LcdPageTest::Box, this);
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    EXPECT_EQ(LcdPageTestAccess::CurrentLedId(Page()), ledId);
    ASSERT_EQ(LcdPageTestAccess::Dirty(Page()), 1) << "the edits are gone";
    ASSERT_EQ(Strip()->GetItemCount(), 2);
    EXPECT_EQ(Plain(MiddleColour(static_cast<const wchar_t*>(Strip()->GetItemEditImageFile(0)))),
              kGreen);
    EXPECT_EQ(FilesBelow(ModelFolder()), files) << "stored before Save";
    Click(ids::lcd::kSaveButton);
    EXPECT_EQ(LcdPageTestAccess::Dirty(Page()), 0);
    EXPECT_EQ(Layers().size(), layers);
    const std::vector<LedFrameData> frames = Frames(ledId);
    ASSERT_EQ(frames.size(), 2u);
    LedLayerData layer;
    ASSERT_TRUE(Db().GetLedLayer(ledId, layer));
    EXPECT_EQ(Plain(MiddleColour(ModelFolder() + static_cast<const wchar_t*>(layer.file_dir) +
                                 L"\\" + static_cast<const wchar_t*>(frames[0].file_name))),
              kGreen);
    EXPECT_EQ(RowsInFile(otherFile, "t_ledlayer_data"), 0);
    EXPECT_FALSE(Exists(otherFolder));
    EXPECT_TRUE(receiver->Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(DataFolder, LcdByReceiver, ::testing::Values(L"Kestrova Test"));

}  // namespace
}  // namespace lcdtest
