// LcdPage: the page's handlers: screen slots, layers (new, delete, choose),
// editing and preview, the canvas and its menu, frames (select, delay, copy,
// delete), text, colours, saving, sending and the Apply command.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <memory>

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
#include "services/DeleteFolder.h"
#include "mainwnd/PageHost.h"
#include "pages/LcdNames.h"
#include "pages/LcdPage.h"
#include "dialogs/LCDDelayEditDlg.h"
#include "dialogs/LEDWaitDlg2.h"
#include "services/AppEnvironment.h"
#include "services/LanguageText.h"
#include "services/db/DeviceDataDB.h"
#include "pages/ids/LcdIds.h"
#include "services/TextIds.h"
#include "pages/PageControls.h"

using namespace WEXA;

namespace {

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

LONG LcdPage::OnSlotSelect(UINT code)
{
    if (code != 2) return 0;
    auto* slots = Ctl<LCDViewCtrl>(ids::lcd::kSlotList);
    const int slot = slots ? slots->GetCurSel() : -1;
    // Only the slot's limit is taken: a send carries the slot it goes to.
    if (slot >= 0 && slot < 5) m_currentLimit = m_slotLimits[slot];
    ToolsFollowLayers();
    return 0;
}

LONG LcdPage::OnLayerSelect(UINT code)
{
    if (code != 2) return 1;
    auto* layers = Ctl<LCDViewList>(ids::lcd::kLayerList);
    if (!layers) return 0;
    const int row = layers->GetCurSel();
    if (row < 0) return 0;
    const int ledId = layers->GetItemLEDId(row);
    if (ledId == m_currentLedId && m_dirty) return 1;  // the edits stay in the strip
    if (ledId != m_currentLedId && !PromptSave()) {
        // Cancelled: the previous layer, whose edits the strip holds, stays chosen.
        for (int i = 0; i < layers->GetItemCount(); ++i)
            if (layers->GetItemLEDId(i) == m_currentLedId) layers->SetCurSel(i);
        layers->UpdateControl(1, 0);
        return 1;
    }
    m_dirty = 0;
    m_currentLedId = ledId;
    if (layers->GetItemFrameSize(row) > 0) {
        LoadLayerFrames(ledId);
        return 1;
    }
    // A layer without frames starts with pictures.
    ClearFrames();
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas);
    ImportPictures();
    // Only pictures added are a change: with the chooser cancelled the
    // animation is as stored, and nothing is asked about it.
    if (strip && strip->GetItemCount() > 0) {
        if (canvas) canvas->SetImage(strip->GetItemImageFile(0));
        strip->SetCurSel(0);
        m_dirty = 1;
    }
    return 1;
}

LONG LcdPage::OnLayerAdd()
{
    if (!PromptSave()) return 0;
    const std::wstring modelFolder = ModelFolder();
    if (modelFolder.empty()) return 0;
    const std::wstring stamp = FreeLcdStamp(modelFolder, L"");
    const int ledId = Db().AddLedLayer(1, stamp.c_str());
    if (ledId <= 0) {
        // A full disk named as such, as the other stores tell it.
        const bool full = Db().LastFailure() == StoreFailure::DiskFull;
        m_host.AskUser(
            Text(full ? StoreFailureTextId(StoreFailure::DiskFull) : texts::kLCDNewLayerNotCreated),
            Text(texts::kLCDNewLayer), MessageBoxKind::Notice);
        return 0;
    }
    // Without its folder the animation could keep no frame: it is not made.
    if (!CreateDirectoryTree(modelFolder + stamp + L"\\")) {
        const DWORD error = GetLastError();
        Db().DeleteLedLayer(ledId);
        const bool full = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
        m_host.AskUser(
            Text(full ? StoreFailureTextId(StoreFailure::DiskFull) : texts::kLCDNewLayerNotCreated),
            Text(texts::kLCDNewLayer), MessageBoxKind::Notice);
        return 0;
    }
    // The new animation, last in the list, is the one marked: the canvas edits
    // it, and the list's commands (delete, export) act on it.
    if (auto* layers = Ctl<LCDViewList>(ids::lcd::kLayerList))
        layers->SetCurSel(layers->AddString(stamp.c_str(), L"", 0, ledId));
    ShowLastLayer();
    m_currentLedId = ledId;
    LoadLayerFrames(ledId);
    ToolsFollowLayers();
    return 1;
}

void LcdPage::ShowLastLayer()
{
    auto* layers = Ctl<LCDViewList>(ids::lcd::kLayerList);
    if (!layers) return;
    // Only a list longer than its place scrolls.
    auto* bar = dynamic_cast<MScroll*>(layers->GetScrollVertical());
    if (bar && bar->IsVisible()) {
        bar->SetScrollCurrentPos(bar->GetScrollMaxRange());
        bar->SetRange();
    }
    layers->UpdateControl(1, 0);
}

LONG LcdPage::OnLayerDelete()
{
    if (!PromptSave()) return 0;
    if (m_host.AskUser(Text(texts::kLCDDeleteLayerQuestion), Text(texts::kLCDDeleteLayerTitle),
                       MessageBoxKind::Question) != kMessageBoxOk)
        return 0;
    auto* layers = Ctl<LCDViewList>(ids::lcd::kLayerList);
    if (!layers) return 0;
    const int row = layers->GetCurSel();
    if (row < 0) return 0;
    const int ledId = layers->GetItemLEDId(row);
    LedLayerData layer;
    if (ledId <= 0 || !Db().GetLedLayer(ledId, layer)) return 0;
    // Only the layer's own folder goes: never the model's folder, a folder
    // elsewhere, or a folder another layer row names as well.
    const std::wstring folder = LayerFolder(layer.file_dir);
    bool shared = false;
    std::vector<LedLayerData*> all;
    Db().GetLedLayers(1, all);
    for (const LedLayerData* other : all)
        shared |= other->led_id != ledId && other->file_dir.CompareNoCase(layer.file_dir) == 0;
    FreeRecordList(all);
    if (!folder.empty() && !shared) DeleteDataFolder(folder);
    Db().DeleteLedLayer(ledId);
    layers->DeleteItem(row);
    const int previous = row - 1;
    layers->SetCurSel(previous);
    m_currentLedId = previous >= 0 ? layers->GetItemLEDId(previous) : 0;
    LoadLayerFrames(m_currentLedId);
    m_dirty = 0;
    ToolsFollowLayers();
    return 1;
}

// The mode tab not chosen, light on the editor's dark band.
constexpr Gdiplus::ARGB kLcdIdleTabColor = 0xFFC9D1DB;

LONG LcdPage::ShowEditMode()
{
    const Gdiplus::Color down(Manager::m_down_color);
    const Gdiplus::Color white(0xFFFFFFFF), grey(0xFF808080), idle(kLcdIdleTabColor);
    if (auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas)) {
        canvas->SetImagePreviewMode(false);
        canvas->InvalidateRect(nullptr, 0);
    }
    if (auto* edit = Ctl<CTextButton>(ids::lcd::kEditModeButton))
        edit->SetTextButtonColor(down, white, white, grey);
    if (auto* preview = Ctl<CTextButton>(ids::lcd::kPreviewModeButton))
        preview->SetTextButtonColor(idle, white, white, grey);
    EnablePageControls(true);
    return 1;
}

LONG LcdPage::ShowPreviewMode()
{
    auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas);
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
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
    if (auto* edit = Ctl<CTextButton>(ids::lcd::kEditModeButton))
        edit->SetTextButtonColor(idle, white, white, grey);
    if (auto* preview = Ctl<CTextButton>(ids::lcd::kPreviewModeButton))
        preview->SetTextButtonColor(down, white, white, grey);
    EnablePageControls(false);
    return 1;
}

LONG LcdPage::OnCanvasEvent(UINT code)
{
    auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas);
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    if (code == 32) {
        if (!canvas || !strip || strip->GetCurSel() < 0) return 0;
        // The edit belongs to the frame the canvas shows, which need not be
        // the selected row (a copy selects the copy).
        int row = m_currentFrame;
        if (row < 0 || row >= strip->GetItemCount()) row = strip->GetCurSel();
        strip->UpdateItemImageFile(row, canvas->GetEditImageFile());
        m_dirty = 1;
        return 1;
    }
    if (code == 5) {
        POINT cursor;
        GetCursorPos(&cursor);
        // The menu deletes itself once its window is gone; the chosen item
        // comes back as the canvas menu message (OnCanvasMenuCommand).
        auto* menu = new MenuWnd(m_host.MenuOwner());
        // The menus' one look: the card the macro page's menus draw (its
        // corners are small: a larger frame corner would cross them).
        if (!menu->Create(m_host.Window(), CPoint(cursor.x, cursor.y), ids::lcd::kCanvasMenuMessage,
                          L"img_menu.png", 4, 150, BACK_MODE_FRAME)) {
            delete menu;
            return 1;
        }
        // Each entry, and whether it can be done to this frame now (what
        // cannot is shown disabled).
        const int frames = strip ? strip->GetItemCount() : 0;
        const bool onFrame = canvas && canvas->HasPicture() && frames > 0;
        const struct
        {
            UINT item;
            int text;
            bool enabled;
        } entries[] = {
            {ids::lcd::kCanvasMenuFrameEarlier, texts::kCanvasMenuFrameEarlier,
             onFrame && m_currentFrame > 0},
            {ids::lcd::kCanvasMenuFrameLater, texts::kCanvasMenuFrameLater,
             onFrame && m_currentFrame < frames - 1},
            {ids::lcd::kCanvasMenuDelete, texts::kCanvasMenuDelete, onFrame},
            {ids::lcd::kCanvasMenuCopy, texts::kCanvasMenuCopy, onFrame},
            {ids::lcd::kCanvasMenuUndo, texts::kCanvasMenuUndo,
             onFrame && canvas->GetLayerCount() > 0},
            {ids::lcd::kCanvasMenuRedo, texts::kCanvasMenuRedo,
             onFrame && canvas->GetRedoCount() > 0},
            {ids::lcd::kCanvasMenuClear, texts::kCanvasMenuClear, onFrame},
        };
        for (const auto& entry : entries) menu->AddMenu(Text(entry.text), entry.item, L"", 0, 0);
        // The menu names an entry by its item in decimal.
        for (const auto& entry : entries) {
            CString key;
            key.Format(L"%u", entry.item);
            menu->SetItemEnable(key, entry.enabled ? 1 : 0);
        }
        menu->ShowWindow(SW_SHOW);
        return 1;
    }
    return 0;
}

LONG LcdPage::OnFrameListEvent(UINT code)
{
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas);
    if (!strip) return 0;
    const int selected = strip->GetCurSel();
    if (code == 2) {
        if (selected < 0) return 0;
        if (selected != m_currentFrame) {
            // The previous frame keeps its edit.
            const CString edit = strip->GetItemEditImageFile(m_currentFrame);
            if (!edit.IsEmpty()) strip->UpdateItemImageFile(m_currentFrame, edit);
            m_currentFrame = selected;
            strip->SetCurSel(selected);
        }
        if (canvas) canvas->SetImage(strip->GetItemEditImageFile(selected));
        return 1;
    }
    if (code == 9) {
        if (selected < 0) return 0;
        LCDDelayEditDlg dialog;
        dialog.m_title = Text(texts::kLCDFrameDelayTitle);
        dialog.m_thisFrameValue.Format(L"%d", strip->GetItemDelayTime(selected));
        if (dialog.Run(m_host.Window()) != 1) return 1;
        m_dirty = 1;
        if (dialog.m_allFrames)
            strip->SetDelayTime(DelayFromText(dialog.m_allFramesValue));
        else
            strip->SetItemDelayTime(selected, DelayFromText(dialog.m_thisFrameValue));
        return 1;
    }
    return 0;
}

LONG LcdPage::OnAddText()
{
    auto* field = Ctl<MEdit>(ids::lcd::kTextField);
    const CString text = field ? field->GetEditText() : CString();
    if (text.IsEmpty()) {
        m_host.AskUser(Text(texts::kLCDAddTextWithoutText), Text(texts::kLCDAddTextTitle),
                       MessageBoxKind::Notice);
        return 0;
    }
    if (auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas)) {
        canvas->SetDrawMode(ImageView::MODE_MOVE_TEXT);
        canvas->AddText(text);
    }
    m_dirty = 1;
    return 1;
}

LONG LcdPage::OnFontSizeEdit(UINT code)
{
    if (code != 26) return 0;
    const int size = ClampChannelField(Ctl<MEdit>(ids::lcd::kFontSizeField), 1, 99);
    if (auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas)) canvas->SetFontSize(size);
    return 1;
}

LONG LcdPage::OnFrameCopy()
{
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    if (!strip || strip->GetItemCount() == 0) {
        m_host.AskUser(Text(texts::kLCDCopyWithoutFrames), Text(texts::kLCDCopyTitle),
                       MessageBoxKind::Notice);
        return 0;
    }
    const int selected = strip->GetCurSel();
    if (selected < 0) {
        m_host.AskUser(Text(texts::kLCDCopyWithoutSelection), Text(texts::kLCDCopyTitle),
                       MessageBoxKind::Notice);
        return 0;
    }
    LedLayerData layer;
    if (!Db().GetLedLayer(m_currentLedId, layer)) return 0;
    const std::wstring folder = LayerFolder(layer.file_dir);
    if (folder.empty()) return 0;
    const int delay = strip->GetItemDelayTime(selected);
    const CString edit = strip->GetItemEditImageFile(selected);
    const std::wstring name = FreeLcdStamp(folder, L".png") + L".png";
    const std::wstring copy = folder + name;
    if (!CopyFileW(edit, copy.c_str(), TRUE)) return 0;
    strip->AddString(selected, copy.c_str(), delay, 0, name.c_str());
    strip->SetCurSel(selected + 1);
    m_dirty = 1;
    return 1;
}

LONG LcdPage::OnFrameDelete()
{
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas);
    if (!strip || strip->GetItemCount() == 0) {
        m_host.AskUser(Text(texts::kLCDDeleteWithoutFrames), Text(texts::kLCDDeleteFrameTitle),
                       MessageBoxKind::Notice);
        return 0;
    }
    const int selected = strip->GetCurSel();
    if (selected < 0) {
        m_host.AskUser(Text(texts::kLCDDeleteWithoutSelection), Text(texts::kLCDDeleteFrameTitle),
                       MessageBoxKind::Notice);
        return 0;
    }
    if (m_host.AskUser(Text(texts::kLCDDeleteFrameQuestion), Text(texts::kLCDDeleteFrameTitle),
                       MessageBoxKind::Question) != kMessageBoxOk)
        return 0;
    m_dirty = 1;
    strip->DeleteItem(selected);
    const int next = selected < strip->GetItemCount() ? selected : 0;
    if (strip->GetItemCount() > 0) {
        strip->SetCurSel(next);
        m_currentFrame = next;
        if (canvas) canvas->SetImage(strip->GetItemEditImageFile(next));
    } else {
        m_currentFrame = 0;
        if (canvas) canvas->SetImage(L"");
    }
    return 1;
}

// The red, green and blue fields show the drawing colour.
void LcdPage::ShowColourFields(COLORREF colour)
{
    const COLORREF channels[] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (UINT id = ids::lcd::kRedField; id <= ids::lcd::kBlueField; ++id) {
        if (auto* field = Ctl<MEdit>(id)) {
            wchar_t text[8];
            swprintf(text, 8, L"%lu",
                     static_cast<unsigned long>(channels[id - ids::lcd::kRedField]));
            field->SetEditText(text);
            // Drawn anew, not from the field's cached look.
            field->UpdateControl(1, 0);
        }
    }
}

// The hue slider's marker over the colour's hue, the square's over the colour.
void LcdPage::ShowColourPickers(COLORREF colour)
{
    if (auto* hue = Ctl<LCDPalette2>(ids::lcd::kPaletteBar)) hue->SetHueOf(colour);
    if (auto* square = Ctl<LCDPalette3>(ids::lcd::kPalette)) square->SetSelectColor(colour);
}

LONG LcdPage::OnPaletteColour()
{
    auto* gradient = Ctl<LCDPalette3>(ids::lcd::kPalette);
    if (!gradient) return 0;
    const COLORREF colour = gradient->GetSelectColor();
    ShowColourFields(colour);
    ApplyDrawColour(colour);
    return 1;
}

LONG LcdPage::OnPaletteBar()
{
    auto* hue = Ctl<LCDPalette2>(ids::lcd::kPaletteBar);
    auto* gradient = Ctl<LCDPalette3>(ids::lcd::kPalette);
    if (!hue || !gradient) return 0;
    gradient->SetHue(hue->GetHue());
    return OnPaletteColour();
}

LONG LcdPage::OnChannelEdit(UINT field, UINT code)
{
    if (code != 26) return 1;
    ClampChannelField(Ctl<MEdit>(field));
    ApplyRgbFields();
    return 1;
}

LONG LcdPage::OnDefaultColour(UINT id)
{
    auto* button = Ctl<CColorButton>(id);
    if (!button) return 0;
    m_colourButton = int(id);
    const COLORREF colour = button->GetColor();
    ShowColourFields(colour);
    ShowColourPickers(colour);
    ApplyDrawColour(colour);
    return 1;
}

LONG LcdPage::OnCommandButton()
{
    // The command task's runner asks for Apply with the layer and the slot
    // chosen now, whatever the owner chooses while the task waits.
    m_host.QueueTask(Task{TASK_LCD_COMMAND, LcdCommandData{m_currentLedId, TargetSlot()}});
    return 1;
}

LONG LcdPage::Apply(int ledId, int slot)
{
    // Apply: the animation as it stands is stored and put on the screen slot.
    // The layer's edits are in the strip only while it is the current one;
    // one left meanwhile was saved (or its edits dropped) when it was left.
    if (ledId <= 0) return 0;
    if (ledId == m_currentLedId && m_dirty && !Save()) return 0;
    return SendLayer(ledId, slot);
}

LONG LcdPage::Save()
{
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas);
    const int ledId = m_currentLedId;
    LedLayerData layer;
    // Only into the store of the keyboard the page shows.
    if (!strip || ledId <= 0 || !ShowsChosenKeyboard() || !Db().GetLedLayer(ledId, layer)) return 0;
    const std::wstring folder = LayerFolder(layer.file_dir);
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
            m_host.AskUser(Text(texts::kChangeNotSavedDataFolderNot),
                           Text(texts::kChangeNotSavedTitle), MessageBoxKind::Notice);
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
    if (!Db().ReplaceLedFrames(ledId, records)) return 0;
    const CString first = rows.empty() ? layer.first_file : rows.front()->strName;
    LoadLayerFrames(ledId);
    m_dirty = 0;

    const int count = Db().CountLedFrames(ledId);
    Db().SetLedLayerFirstFile(ledId, first);
    Db().SetLedLayerFrameSize(ledId, count);
    if (auto* layers = Ctl<LCDViewList>(ids::lcd::kLayerList)) {
        for (int i = 0; i < layers->GetItemCount(); ++i) {
            if (layers->GetItemLEDId(i) != ledId) continue;
            layers->SetFrameData(i, (folder + (const wchar_t*)first).c_str(), count);
            // The card drawn anew: its count and picture, not the cached look.
            layers->UpdateControl(1, 0);
        }
    }
    return 1;
}

int LcdPage::TargetSlot()
{
    auto* slots = Ctl<LCDViewCtrl>(ids::lcd::kSlotList);
    if (!slots) return 0;
    const int chosen = slots->GetCurSel();
    return chosen >= 0 && chosen < std::min(slots->GetItemCount(), 5) ? chosen : 0;
}

int LcdPage::SlotLimit(int slot) const
{
    return m_slotLimits[slot >= 0 && slot < 5 ? slot : 0];
}

LONG LcdPage::Send()
{
    if (!PromptSave()) return 0;
    // The slot chosen in the grid, or the first, with the frames it holds.
    return SendLayer(m_currentLedId, TargetSlot());
}

LONG LcdPage::SendLayer(int ledId, int slot)
{
    if (ledId <= 0) return 0;
    const int count = Db().CountLedFrames(ledId);
    if (count <= 0) {
        m_host.AskUser(Text(texts::kLCDSendWithoutFrames), Text(texts::kLCDSendTitle),
                       MessageBoxKind::Notice);
        return 0;
    }
    const int limit = SlotLimit(slot);
    if (count > limit) {
        CString question;
        question.Format(
            L"%s%d%s", static_cast<const wchar_t*>(Text(texts::kLCDTooManyFramesBeforeCount)),
            count, static_cast<const wchar_t*>(Text(texts::kLCDTooManyFramesAfterCount)));
        if (m_host.AskUser(question, Text(texts::kLCDSendTitle), MessageBoxKind::Question) !=
            kMessageBoxOk)
            return 0;
    }
    m_sendOutcome = SendOutcome::NotSent;
    m_sentFrames = 0;
    LEDWaitDlg2* progress = m_sendProgress.Reset(new LEDWaitDlg2);
    m_host.QueueTask(Task{TASK_LCD_SEND, LcdSendData{ledId, slot, ModelFolder()}});
    progress->DoModal(nullptr);
    TellSendOutcome(slot, ledId, count);
    return 1;
}

void LcdPage::TellSendOutcome(int slot, int ledId, int frameCount)
{
    switch (m_sendOutcome.load()) {
        case SendOutcome::Sent:
            ShowSentOnSlot(slot, ledId);
            m_host.AskUser(Text(texts::kLCDSendDone), Text(texts::kLCDSendTitle),
                           MessageBoxKind::Notice);
            break;
        // Cut short, or never begun (the keyboard went before the send's
        // turn): the owner learns that the animation did not arrive, and how
        // far it came. The notice outlasts the keyboard's going away.
        case SendOutcome::NotSent:
        case SendOutcome::CutShort: {
            const int sent = std::min(m_sentFrames.load(), frameCount);
            m_host.AskUser(FillLanguageText(Text(texts::kLCDSendCutShortKeyboardAway),
                                            {std::to_wstring(sent).c_str(),
                                             std::to_wstring(frameCount).c_str()}),
                           Text(texts::kLCDSendTitle), MessageBoxKind::Notice);
            break;
        }
        case SendOutcome::ToldElsewhere: break;
    }
}

void LcdPage::ShowSentOnSlot(int slot, int ledId)
{
    LedLayerData layer;
    std::vector<LedFrameData*> rows;
    if (!Db().GetLedLayer(ledId, layer) || Db().GetLedFrames(ledId, rows) <= 0) {
        FreeRecordList(rows);
        return;
    }
    const int count = int(rows.size());
    const std::wstring first =
        LayerFolder(layer.file_dir) + (const wchar_t*)rows.front()->file_name;
    FreeRecordList(rows);
    const std::wstring model = m_host.ModelName();
    if (!IsPlainLcdName(model.c_str())) return;
    // The slot's own picture: a copy, so that later edits of the layer do not
    // change what the slot says the keyboard shows.
    const std::wstring folder = GetDataFolder() + L"default_led\\" + model + L"\\";
    const std::wstring picture = folder + std::to_wstring(slot) + L".png";
    CreateDirectoryTree(folder);
    const bool copied = ReplaceFileWithCopy(first.c_str(), picture.c_str());
    std::vector<TftScreenData*> screens;
    Db().GetTftScreens(1, screens);
    if (slot < int(screens.size()))
        Db().SetTftScreen(screens[slot]->tft_id, count, picture.c_str());
    else if (slot == int(screens.size()))
        Db().AddTftScreen(1, count, picture.c_str());
    FreeRecordList(screens);
    if (auto* slots = Ctl<LCDViewCtrl>(ids::lcd::kSlotList)) {
        CString text, tip;
        text.Format(L"%s %d", static_cast<const wchar_t*>(Text(texts::kLCDSlotName)), count);
        tip.Format(L"%s %d", static_cast<const wchar_t*>(Text(texts::kLCDSlotTooltip)),
                   SlotLimit(slot));
        slots->SetItemInfo(slot, (copied ? picture : first).c_str(), text, tip);
        slots->UpdateControl(1, 0);
    }
}

LONG LcdPage::OnCanvasMenuCommand(LONG_PTR item)
{
    auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas);
    switch (item) {
        // The frame one place earlier in the animation, or one place later.
        case ids::lcd::kCanvasMenuFrameEarlier: return MoveFrame(-1);
        case ids::lcd::kCanvasMenuFrameLater: return MoveFrame(1);
        case ids::lcd::kCanvasMenuDelete: return OnFrameDelete();
        case ids::lcd::kCanvasMenuCopy: return OnFrameCopy();
        case ids::lcd::kCanvasMenuUndo:
            if (canvas) canvas->RecoverCurEdit();
            return 1;
        case ids::lcd::kCanvasMenuRedo:
            if (canvas) canvas->RedoCurEdit();
            return 1;
        case ids::lcd::kCanvasMenuClear:
            // The frame blank (the screen's black); Undo brings it back.
            if (canvas) canvas->FillFrame(RGB(0, 0, 0));
            return 1;
        default: return 0;
    }
}

LONG LcdPage::MoveFrame(int step)
{
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    const int from = m_currentFrame;
    if (!strip || !strip->MoveItem(from, from + step)) return 0;
    m_currentFrame = from + step;
    strip->SetCurSel(m_currentFrame);
    m_dirty = 1;
    return 1;
}

LONG LcdPage::OnGridLineCheck()
{
    auto* box = Ctl<CCheckButton>(ids::lcd::kGridLineCheck);
    if (auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas))
        canvas->SetShowGridLine(box && box->GetCheck() ? 1 : 0);
    return 1;
}

LONG LcdPage::OnDrawModeButton(UINT id)
{
    if (auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas))
        canvas->SetDrawMode(id == ids::lcd::kPenButton ? ImageView::MODE_PEN
                                                       : ImageView::MODE_ERASER);
    return 1;
}

LONG LcdPage::OnUndoButton()
{
    if (auto* canvas = Ctl<ImageView>(ids::lcd::kCanvas)) canvas->RecoverCurEdit();
    return 1;
}

LONG LcdPage::OnImportPicturesButton()
{
    auto* strip = Ctl<ImageViewList>(ids::lcd::kFrameList);
    const int before = strip ? strip->GetItemCount() : 0;
    ImportPictures();
    // The layer changed only when a picture was added.
    if (strip && strip->GetItemCount() > before) m_dirty = 1;
    return 0;
}

LONG LcdPage::OnPictureUnreadable(LONG_PTR path)
{
    // Nothing was sent: the picture is at fault, not the keyboard.
    std::unique_ptr<std::wstring> file(reinterpret_cast<std::wstring*>(path));
    if (file)
        m_host.AskUser(Text(texts::kLCDSendStoppedPictureThatCannot) + L"\n" + file->c_str(),
                       Text(texts::kLCDSendTitle), MessageBoxKind::Notice);
    return 1;
}
