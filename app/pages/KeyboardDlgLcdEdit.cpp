// KeyboardDlg: the LCD page's handlers: screen slots, layers (new, delete,
// choose), editing and preview, the canvas, frames (select, delay, copy,
// delete), text, colours, saving, and the requests that go to the worker
// (GIF export and import, send, command).
//
// Edits live in the frame strip (each row's edit picture) and in the canvas's
// edit copies until the layer is saved; the database and the layer folder
// hold the saved state. m_lcdCurrentLedId names the layer the strip holds:
// saving writes that layer, whichever list row is selected.
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "CTextButton.h"
#include "ImageView.h"
#include "ImageViewList.h"
#include "LCDPalette.h"
#include "LCDViewCtrl.h"
#include "LCDViewList.h"
#include "MEdit.h"
#include "MScroll.h"
#include "Manager.h"
#include "MenuWnd.h"
#include "mainwnd/DeleteFolder.h"
#include "mainwnd/KeyboardDlg.h"
#include "pages/LcdFrames.h"
#include "pages/LcdNames.h"
#include "pages/NumberField.h"
#include "dialogs/LCDDelayEditDlg.h"
#include "dialogs/LEDWaitDlg2.h"
#include "services/AppEnvironment.h"
#include "services/db/DeviceDataDB.h"
#include "pages/ids/LcdIds.h"
#include "services/TextIds.h"

using namespace WEXA;

namespace {

DeviceDataDB& LcdDb()
{
    return *DeviceDataDB::Instance();
}

// A delay typed into the delay dialog: its number limited to 30 .. 500 ms;
// text without digits gives 30.
int DelayFromText(const CString& text)
{
    const long value = wcstol(text, nullptr, 10);
    return int(std::min(500L, std::max(30L, value)));
}

// Replaces the file at target by a copy of source: written beside it first
// and moved over it only when the copy is complete.
bool ReplaceFileWithCopy(const wchar_t* source, const wchar_t* target)
{
    const std::wstring temporary = std::wstring(target) + L".tmp~";
    if (!CopyFileW(source, temporary.c_str(), FALSE)) return false;
    if (MoveFileExW(temporary.c_str(), target, MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileW(temporary.c_str());
    return false;
}

}  // namespace

LONG KeyboardDlg::OnLcdSlotSelect(UINT code, UINT_PTR, LONG_PTR)
{
    if (code != 2) return 0;
    auto* slots = CtlAs<LCDViewCtrl>(ids::lcd::kSlotList);
    const int slot = slots ? slots->GetCurSel() : -1;
    // Only the slot's limit is taken: a send carries the slot it goes to.
    if (slot >= 0 && slot < 5) m_lcdCurrentLimit = m_lcdSlotLimits[slot];
    LcdToolsFollowLayers();
    return 0;
}

LONG KeyboardDlg::OnLcdLayerSelect(UINT code, UINT_PTR, LONG_PTR)
{
    if (code != 2) return 1;
    auto* layers = CtlAs<LCDViewList>(ids::lcd::kLayerList);
    if (!layers) return 0;
    const int row = layers->GetCurSel();
    if (row < 0) return 0;
    const int ledId = layers->GetItemLEDId(row);
    if (ledId == m_lcdCurrentLedId && m_lcdDirty) return 1;  // the edits stay in the strip
    if (ledId != m_lcdCurrentLedId && !PromptSaveLcdFrames()) {
        // Cancelled: the previous layer, whose edits the strip holds, stays chosen.
        for (int i = 0; i < layers->GetItemCount(); ++i)
            if (layers->GetItemLEDId(i) == m_lcdCurrentLedId) layers->SetCurSel(i);
        layers->UpdateControl(1, 0);
        return 1;
    }
    m_lcdDirty = 0;
    m_lcdCurrentLedId = ledId;
    if (layers->GetItemFrameSize(row) > 0) {
        LoadLayerFrames(ledId);
        return 1;
    }
    // A layer without frames starts with pictures.
    ClearLcdFrames();
    auto* strip = CtlAs<ImageViewList>(ids::lcd::kFrameList);
    auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas);
    ImportLcdPictures();
    if (strip && strip->GetItemCount() > 0) {
        if (canvas) canvas->SetImage(strip->GetItemImageFile(0));
        strip->SetCurSel(0);
    }
    m_lcdDirty = 1;
    return 1;
}

LONG KeyboardDlg::OnLcdLayerAdd()
{
    if (!PromptSaveLcdFrames()) return 0;
    const std::wstring modelFolder = LcdModelFolder();
    if (modelFolder.empty()) return 0;
    const std::wstring stamp = FreeLcdStamp(modelFolder, L"");
    const int ledId = LcdDb().AddLedLayer(1, stamp.c_str());
    if (ledId <= 0) {
        AskUser(LangText(texts::kLCDNewLayerNotCreated), LangText(texts::kLCDNewLayer), 0);
        return 0;
    }
    CreateDirectoryTree(modelFolder + stamp + L"\\");
    if (auto* layers = CtlAs<LCDViewList>(ids::lcd::kLayerList))
        layers->AddString(stamp.c_str(), L"", 0, ledId);
    ShowLastLcdLayer();
    m_lcdCurrentLedId = ledId;
    LoadLayerFrames(ledId);
    LcdToolsFollowLayers();
    return 1;
}

void KeyboardDlg::ShowLastLcdLayer()
{
    auto* layers = CtlAs<LCDViewList>(ids::lcd::kLayerList);
    if (!layers) return;
    // Only a list longer than its place scrolls.
    auto* bar = dynamic_cast<MScroll*>(layers->GetScrollVertical());
    if (bar && bar->IsVisible()) {
        bar->SetScrollCurrentPos(bar->GetScrollMaxRange());
        bar->SetRange();
    }
    layers->UpdateControl(1, 0);
}

LONG KeyboardDlg::OnLcdLayerDelete()
{
    if (!PromptSaveLcdFrames()) return 0;
    if (AskUser(LangText(texts::kLCDDeleteLayerQuestion), LangText(texts::kLCDDeleteLayerTitle),
                4) != 1)
        return 0;
    auto* layers = CtlAs<LCDViewList>(ids::lcd::kLayerList);
    if (!layers) return 0;
    const int row = layers->GetCurSel();
    if (row < 0) return 0;
    const int ledId = layers->GetItemLEDId(row);
    LedLayerData layer;
    if (ledId <= 0 || !LcdDb().GetLedLayer(ledId, layer)) return 0;
    // Only the layer's own folder goes: never the model's folder, a folder
    // elsewhere, or a folder another layer row names as well.
    const std::wstring folder = LcdLayerFolder(layer.file_dir);
    bool shared = false;
    std::vector<LedLayerData*> all;
    LcdDb().GetLedLayers(1, all);
    for (const LedLayerData* other : all)
        shared |= other->led_id != ledId && other->file_dir.CompareNoCase(layer.file_dir) == 0;
    FreeRecordList(all);
    if (!folder.empty() && !shared) DeleteDataFolder(folder);
    LcdDb().DeleteLedLayer(ledId);
    layers->DeleteItem(row);
    const int previous = row - 1;
    layers->SetCurSel(previous);
    m_lcdCurrentLedId = previous >= 0 ? layers->GetItemLEDId(previous) : 0;
    LoadLayerFrames(m_lcdCurrentLedId);
    m_lcdDirty = 0;
    LcdToolsFollowLayers();
    return 1;
}

// The mode tab not chosen, light on the editor's dark band.
constexpr Gdiplus::ARGB kLcdIdleTabColor = 0xFFC9D1DB;

LONG KeyboardDlg::ShowLcdEditMode()
{
    const Gdiplus::Color down(Manager::m_down_color);
    const Gdiplus::Color white(0xFFFFFFFF), grey(0xFF808080), idle(kLcdIdleTabColor);
    if (auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas)) {
        canvas->SetImagePreviewMode(false);
        canvas->InvalidateRect(nullptr, 0);
    }
    if (auto* edit = CtlAs<CTextButton>(ids::lcd::kEditModeButton))
        edit->SetTextButtonColor(down, white, white, grey);
    if (auto* preview = CtlAs<CTextButton>(ids::lcd::kPreviewModeButton))
        preview->SetTextButtonColor(idle, white, white, grey);
    EnableLcdPageControls(true);
    return 1;
}

LONG KeyboardDlg::ShowLcdPreviewMode()
{
    auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas);
    auto* strip = CtlAs<ImageViewList>(ids::lcd::kFrameList);
    const Gdiplus::Color down(Manager::m_down_color);
    const Gdiplus::Color white(0xFFFFFFFF), grey(0xFF808080), idle(kLcdIdleTabColor);
    if (canvas) {
        canvas->DeleteAllItems();
        if (strip)
            for (const IMGITEM_INFO* row : strip->GetImageViewItems())
                canvas->AddString(row->strEditImagePath, row->nDelay, row->nFrameId);
        canvas->SetImagePreviewMode(true);
        canvas->InvalidateRect(nullptr, 0);
    }
    if (auto* edit = CtlAs<CTextButton>(ids::lcd::kEditModeButton))
        edit->SetTextButtonColor(idle, white, white, grey);
    if (auto* preview = CtlAs<CTextButton>(ids::lcd::kPreviewModeButton))
        preview->SetTextButtonColor(down, white, white, grey);
    EnableLcdPageControls(false);
    return 1;
}

LONG KeyboardDlg::OnLcdCanvasEvent(UINT code, UINT_PTR, LONG_PTR)
{
    auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas);
    auto* strip = CtlAs<ImageViewList>(ids::lcd::kFrameList);
    if (code == 32) {
        if (!canvas || !strip || strip->GetCurSel() < 0) return 0;
        // The edit belongs to the frame the canvas shows, which need not be
        // the selected row (a copy selects the copy).
        int row = m_lcdCurrentFrame;
        if (row < 0 || row >= strip->GetItemCount()) row = strip->GetCurSel();
        strip->UpdateItemImageFile(row, canvas->GetEditImageFile());
        m_lcdDirty = 1;
        return 1;
    }
    if (code == 5) {
        POINT cursor;
        GetCursorPos(&cursor);
        // The menu deletes itself once its window is gone; the chosen item
        // comes back as KBM_CANVAS_MENU (OnLcdCanvasMenuCommand).
        auto* menu = new MenuWnd(this);
        // The menus' one look: the card the macro page's menus draw (its
        // corners are small: a larger frame corner would cross them).
        if (!menu->Create(GetSafeHwnd(), CPoint(cursor.x, cursor.y), KBM_CANVAS_MENU,
                          L"img_menu.png", 4, 150, BACK_MODE_FRAME)) {
            delete menu;
            return 1;
        }
        const int items[][2] = {{880, 105}, {881, 106}, {882, 107}, {884, 110},
                                {885, 112}, {886, 113}, {887, 114}};
        for (const auto& item : items) menu->AddMenu(LangText(item[0]), item[1], L"", 0, 0);
        // What cannot be done to this frame now is shown disabled.
        const int frames = strip ? strip->GetItemCount() : 0;
        const bool onFrame = canvas && canvas->HasPicture() && frames > 0;
        const struct
        {
            const wchar_t* id;
            bool enabled;
        } states[] = {
            {L"105", onFrame && m_lcdCurrentFrame > 0},
            {L"106", onFrame && m_lcdCurrentFrame < frames - 1},
            {L"107", onFrame},
            {L"110", onFrame},
            {L"112", onFrame && canvas->GetLayerCount() > 0},
            {L"113", onFrame && canvas->GetRedoCount() > 0},
            {L"114", onFrame},
        };
        for (const auto& state : states) menu->SetItemEnable(state.id, state.enabled ? 1 : 0);
        menu->ShowWindow(SW_SHOW);
        return 1;
    }
    return 0;
}

LONG KeyboardDlg::OnLcdFrameListEvent(UINT code, UINT_PTR, LONG_PTR)
{
    auto* strip = CtlAs<ImageViewList>(ids::lcd::kFrameList);
    auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas);
    if (!strip) return 0;
    const int selected = strip->GetCurSel();
    if (code == 2) {
        if (selected < 0) return 0;
        if (selected != m_lcdCurrentFrame) {
            // The previous frame keeps its edit.
            const CString edit = strip->GetItemEditImageFile(m_lcdCurrentFrame);
            if (!edit.IsEmpty()) strip->UpdateItemImageFile(m_lcdCurrentFrame, edit);
            m_lcdCurrentFrame = selected;
            strip->SetCurSel(selected);
        }
        if (canvas) canvas->SetImage(strip->GetItemEditImageFile(selected));
        return 1;
    }
    if (code == 9) {
        if (selected < 0) return 0;
        LCDDelayEditDlg dialog;
        dialog.m_title = LangText(texts::kLCDFrameDelayTitle);
        dialog.m_thisFrameValue.Format(L"%d", strip->GetItemDelayTime(selected));
        if (dialog.Run(GetSafeHwnd()) != 1) return 1;
        m_lcdDirty = 1;
        if (dialog.m_allFrames)
            strip->SetDelayTime(DelayFromText(dialog.m_allFramesValue));
        else
            strip->SetItemDelayTime(selected, DelayFromText(dialog.m_thisFrameValue));
        return 1;
    }
    return 0;
}

LONG KeyboardDlg::OnLcdAddText()
{
    auto* field = CtlAs<MEdit>(ids::lcd::kTextField);
    const CString text = field ? field->GetEditText() : CString();
    if (text.IsEmpty()) {
        AskUser(LangText(texts::kLCDAddTextWithoutText), LangText(texts::kLCDAddTextTitle), 0);
        return 0;
    }
    if (auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas)) {
        canvas->SetDrawMode(ImageView::MODE_MOVE_TEXT);
        canvas->AddText(text);
    }
    m_lcdDirty = 1;
    return 1;
}

LONG KeyboardDlg::OnLcdFontSizeEdit(UINT code, UINT_PTR, LONG_PTR)
{
    if (code != 26) return 0;
    const int size = ClampChannelField(CtlAs<MEdit>(ids::lcd::kFontSizeField), 1, 99);
    if (auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas)) canvas->SetFontSize(size);
    return 1;
}

LONG KeyboardDlg::OnLcdFrameCopy()
{
    auto* strip = CtlAs<ImageViewList>(ids::lcd::kFrameList);
    if (!strip || strip->GetItemCount() == 0) {
        AskUser(LangText(texts::kLCDCopyWithoutFrames), LangText(texts::kLCDCopyTitle), 0);
        return 0;
    }
    const int selected = strip->GetCurSel();
    if (selected < 0) {
        AskUser(LangText(texts::kLCDCopyWithoutSelection), LangText(texts::kLCDCopyTitle), 0);
        return 0;
    }
    LedLayerData layer;
    if (!LcdDb().GetLedLayer(m_lcdCurrentLedId, layer)) return 0;
    const std::wstring folder = LcdLayerFolder(layer.file_dir);
    if (folder.empty()) return 0;
    const int delay = strip->GetItemDelayTime(selected);
    const CString edit = strip->GetItemEditImageFile(selected);
    const std::wstring name = FreeLcdStamp(folder, L".png") + L".png";
    const std::wstring copy = folder + name;
    if (!CopyFileW(edit, copy.c_str(), TRUE)) return 0;
    strip->AddString(selected, copy.c_str(), delay, 0, name.c_str());
    strip->SetCurSel(selected + 1);
    m_lcdDirty = 1;
    return 1;
}

LONG KeyboardDlg::OnLcdFrameDelete()
{
    auto* strip = CtlAs<ImageViewList>(ids::lcd::kFrameList);
    auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas);
    if (!strip || strip->GetItemCount() == 0) {
        AskUser(LangText(texts::kLCDDeleteWithoutFrames), LangText(texts::kLCDDeleteFrameTitle), 0);
        return 0;
    }
    const int selected = strip->GetCurSel();
    if (selected < 0) {
        AskUser(LangText(texts::kLCDDeleteWithoutSelection), LangText(texts::kLCDDeleteFrameTitle),
                0);
        return 0;
    }
    if (AskUser(LangText(texts::kLCDDeleteFrameQuestion), LangText(texts::kLCDDeleteFrameTitle),
                4) != 1)
        return 0;
    m_lcdDirty = 1;
    strip->DeleteItem(selected);
    const int next = selected < strip->GetItemCount() ? selected : 0;
    if (strip->GetItemCount() > 0) {
        strip->SetCurSel(next);
        m_lcdCurrentFrame = next;
        if (canvas) canvas->SetImage(strip->GetItemEditImageFile(next));
    } else {
        m_lcdCurrentFrame = 0;
        if (canvas) canvas->SetImage(L"");
    }
    return 1;
}

// The red, green and blue fields show the drawing colour.
void KeyboardDlg::ShowLcdColorFields(COLORREF colour)
{
    const COLORREF channels[] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (UINT id = ids::lcd::kRedField; id <= ids::lcd::kBlueField; ++id) {
        if (auto* field = CtlAs<MEdit>(id)) {
            wchar_t text[8];
            swprintf(text, 8, L"%lu", static_cast<unsigned long>(channels[id - 401]));
            field->SetEditText(text);
            // Drawn anew, not from the field's cached look.
            field->UpdateControl(1, 0);
        }
    }
}

// The hue slider's marker over the colour's hue, the square's over the colour.
void KeyboardDlg::ShowLcdColourPickers(COLORREF colour)
{
    if (auto* hue = CtlAs<LCDPalette2>(ids::lcd::kPaletteBar)) hue->SetHueOf(colour);
    if (auto* square = CtlAs<LCDPalette3>(ids::lcd::kPalette)) square->SetSelectColor(colour);
}

LONG KeyboardDlg::OnLcdPaletteColor(UINT code, UINT_PTR, LONG_PTR)
{
    auto* gradient = CtlAs<LCDPalette3>(ids::lcd::kPalette);
    if (!gradient) return 0;
    const COLORREF colour = gradient->GetSelectColor();
    ShowLcdColorFields(colour);
    ApplyLcdDrawColor(colour);
    return 1;
}

LONG KeyboardDlg::OnLcdPaletteBar()
{
    auto* hue = CtlAs<LCDPalette2>(ids::lcd::kPaletteBar);
    auto* gradient = CtlAs<LCDPalette3>(ids::lcd::kPalette);
    if (!hue || !gradient) return 0;
    gradient->SetHue(hue->GetHue());
    return OnLcdPaletteColor(2, 0, 0);
}

LONG KeyboardDlg::OnLcdRedEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return ChannelEdited(*this, ids::lcd::kRedField, code, [this] { ApplyLcdRgbFields(); });
}

LONG KeyboardDlg::OnLcdGreenEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return ChannelEdited(*this, ids::lcd::kGreenField, code, [this] { ApplyLcdRgbFields(); });
}

LONG KeyboardDlg::OnLcdBlueEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return ChannelEdited(*this, ids::lcd::kBlueField, code, [this] { ApplyLcdRgbFields(); });
}

LONG KeyboardDlg::OnLcdDefaultColor(UINT id)
{
    auto* button = CtlAs<CColorButton>(id);
    if (!button) return 0;
    m_lcdColorButton = int(id);
    const COLORREF colour = button->GetColor();
    ShowLcdColorFields(colour);
    ShowLcdColourPickers(colour);
    ApplyLcdDrawColor(colour);
    return 1;
}

LONG KeyboardDlg::OnLcdCommandButton()
{
    // The command task's runner asks for ApplyLcdLayer.
    AppendTask(TASK_LCD_COMMAND);
    return 1;
}

LONG KeyboardDlg::ApplyLcdLayer()
{
    // Apply: the animation as it stands is stored and put on the screen slot.
    if (m_lcdCurrentLedId <= 0) return 0;
    if (m_lcdDirty && !SaveLcdFrames()) return 0;
    return SendLcdLayer();
}

LONG KeyboardDlg::SaveLcdFrames()
{
    auto* strip = CtlAs<ImageViewList>(ids::lcd::kFrameList);
    auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas);
    const int ledId = m_lcdCurrentLedId;
    LedLayerData layer;
    if (!strip || ledId <= 0 || !LcdDb().GetLedLayer(ledId, layer)) return 0;
    const std::wstring folder = LcdLayerFolder(layer.file_dir);
    if (folder.empty()) return 0;
    if (canvas) canvas->SaveImageData();

    std::vector<LedFrameData> records;
    const std::vector<IMGITEM_INFO*> rows = strip->GetImageViewItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        const IMGITEM_INFO* row = rows[i];
        // A frame whose picture the folder did not take is not stored: the
        // stored frames stay as they were and the edits stay in the strip.
        if (wcscmp(row->strEditImagePath, row->strImagePath) != 0 &&
            !ReplaceFileWithCopy(row->strEditImagePath, row->strImagePath)) {
            AskUser(LangText(texts::kChangeNotSavedDataFolderNot), LangText(texts::kLCDSave), 0);
            return 0;
        }
        LedFrameData record;
        record.led_id = ledId;
        record.name = row->strName;
        record.file_name = row->strName;
        record.delay_time = row->nDelay;
        record.frame_index = int(i);
        records.push_back(record);
    }
    // All frames at once: a failure leaves the stored frames as they were
    // and the edits in the strip.
    if (!LcdDb().ReplaceLedFrames(ledId, records)) return 0;
    const CString first = rows.empty() ? layer.first_file : rows.front()->strName;
    LoadLayerFrames(ledId);
    m_lcdDirty = 0;

    const int count = LcdDb().CountLedFrames(ledId);
    LcdDb().SetLedLayerFirstFile(ledId, first);
    LcdDb().SetLedLayerFrameSize(ledId, count);
    if (auto* layers = CtlAs<LCDViewList>(ids::lcd::kLayerList)) {
        for (int i = 0; i < layers->GetItemCount(); ++i) {
            if (layers->GetItemLEDId(i) != ledId) continue;
            layers->SetFrameData(i, (folder + (const wchar_t*)first).c_str(), count);
            // The card drawn anew: its count and picture, not the cached look.
            layers->UpdateControl(1, 0);
        }
    }
    return 1;
}

int KeyboardDlg::LcdTargetSlot()
{
    auto* slots = CtlAs<LCDViewCtrl>(ids::lcd::kSlotList);
    if (!slots) return 0;
    const int chosen = slots->GetCurSel();
    return chosen >= 0 && chosen < std::min(slots->GetItemCount(), 5) ? chosen : 0;
}

int KeyboardDlg::LcdSlotLimit(int slot) const
{
    return m_lcdSlotLimits[slot >= 0 && slot < 5 ? slot : 0];
}

LONG KeyboardDlg::SendLcdLayer()
{
    if (!PromptSaveLcdFrames()) return 0;
    if (m_lcdCurrentLedId <= 0) return 0;
    const int count = LcdDb().CountLedFrames(m_lcdCurrentLedId);
    if (count <= 0) {
        AskUser(LangText(texts::kLCDSendWithoutFrames), LangText(texts::kLCDSendTitle), 0);
        return 0;
    }
    // The slot chosen in the grid, or the first, with the frames it holds.
    const int slot = LcdTargetSlot();
    const int limit = LcdSlotLimit(slot);
    if (count > limit) {
        CString question;
        question.Format(
            L"%s%d%s", static_cast<const wchar_t*>(LangText(texts::kLCDTooManyFramesBeforeCount)),
            count, static_cast<const wchar_t*>(LangText(texts::kLCDTooManyFramesAfterCount)));
        if (AskUser(question, LangText(texts::kLCDSendTitle), 4) != 1) return 0;
    }
    const int ledId = m_lcdCurrentLedId;
    m_lcdSent = false;
    LEDWaitDlg2* progress = m_lcdSendDlg.Reset(new LEDWaitDlg2);
    AppendTask(Task{TASK_LCD_SEND, LcdSendData{ledId, slot}});
    progress->DoModal(nullptr);
    if (m_lcdSent.load()) {
        ShowSentOnSlot(slot, ledId);
        AskUser(LangText(texts::kLCDSendDone), LangText(texts::kLCDSendTitle), 0);
    }
    return 1;
}

void KeyboardDlg::ShowSentOnSlot(int slot, int ledId)
{
    LedLayerData layer;
    std::vector<LedFrameData*> rows;
    if (!LcdDb().GetLedLayer(ledId, layer) || LcdDb().GetLedFrames(ledId, rows) <= 0) {
        FreeRecordList(rows);
        return;
    }
    const int count = int(rows.size());
    const std::wstring first =
        LcdLayerFolder(layer.file_dir) + (const wchar_t*)rows.front()->file_name;
    FreeRecordList(rows);
    if (!IsPlainLcdName(m_modelName.c_str())) return;
    // The slot's own picture: a copy, so that later edits of the layer do not
    // change what the slot says the keyboard shows.
    const std::wstring folder = GetDataFolder() + L"default_led\\" + m_modelName + L"\\";
    const std::wstring picture = folder + std::to_wstring(slot) + L".png";
    CreateDirectoryTree(folder);
    const bool copied = ReplaceFileWithCopy(first.c_str(), picture.c_str());
    std::vector<TftScreenData*> screens;
    LcdDb().GetTftScreens(1, screens);
    if (slot < int(screens.size()))
        LcdDb().SetTftScreen(screens[slot]->tft_id, count, picture.c_str());
    else if (slot == int(screens.size()))
        LcdDb().AddTftScreen(1, count, picture.c_str());
    FreeRecordList(screens);
    if (auto* slots = CtlAs<LCDViewCtrl>(ids::lcd::kSlotList)) {
        CString text, tip;
        text.Format(L"%s %d", static_cast<const wchar_t*>(LangText(texts::kLCDSlotName)), count);
        tip.Format(L"%s %d", static_cast<const wchar_t*>(LangText(texts::kLCDSlotTooltip)),
                   LcdSlotLimit(slot));
        slots->SetItemInfo(slot, (copied ? picture : first).c_str(), text, tip);
        slots->UpdateControl(1, 0);
    }
}

LONG KeyboardDlg::OnLcdCanvasMenuCommand(LONG_PTR item)
{
    auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas);
    switch (item) {
        case 105: return MoveLcdFrame(-1);  // Bring forward: shown sooner
        case 106: return MoveLcdFrame(1);   // Send backward: shown later
        case 107: return OnLcdFrameDelete();
        case 110: return OnLcdFrameCopy();
        case 112:
            if (canvas) canvas->RecoverCurEdit();
            return 1;
        case 113:
            if (canvas) canvas->RedoCurEdit();
            return 1;
        case 114:
            // The frame blank (the screen's black); Undo brings it back.
            if (canvas) canvas->FillFrame(RGB(0, 0, 0));
            return 1;
        default: return 0;
    }
}

LONG KeyboardDlg::MoveLcdFrame(int step)
{
    auto* strip = CtlAs<ImageViewList>(ids::lcd::kFrameList);
    const int from = m_lcdCurrentFrame;
    if (!strip || !strip->MoveItem(from, from + step)) return 0;
    m_lcdCurrentFrame = from + step;
    strip->SetCurSel(m_lcdCurrentFrame);
    m_lcdDirty = 1;
    return 1;
}

LONG KeyboardDlg::OnLcdGridLineCheck()
{
    auto* box = CtlAs<CCheckButton>(ids::lcd::kGridLineCheck);
    if (auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas))
        canvas->SetShowGridLine(box && box->GetCheck() ? 1 : 0);
    return 1;
}

LONG KeyboardDlg::OnLcdDrawModeButton(UINT id)
{
    if (auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas))
        canvas->SetDrawMode(id == ids::lcd::kPenButton ? ImageView::MODE_PEN
                                                       : ImageView::MODE_ERASER);
    return 1;
}

LONG KeyboardDlg::OnLcdRecoverEdit()
{
    if (auto* canvas = CtlAs<ImageView>(ids::lcd::kCanvas)) canvas->RecoverCurEdit();
    return 1;
}
