// KeyboardDlg: the LCD page's GIF import and export. The page asks for the
// file, hands the request to the worker (m_lcdGifJob) and waits in its wait
// window; the worker checks, decodes or writes the GIF and closes the window;
// the page then shows the result or tells the owner why there is none.
//
// An imported GIF becomes a layer made as the default layers are: one PNG per
// frame (0.png, 1.png, ...) in a new layer folder, one frame row per frame
// with the frame's delay, last in the layer list. An export writes the current
// layer's stored frames, in frame_index order with their delays, through the
// library's GIF writer.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ImageViewList.h"
#include "PictureCheck.h"
#include "LCDViewList.h"
#include "WexaGdiplus.h"
#include "dialogs/LEDWaitDlg.h"
#include "mainwnd/DeleteFolder.h"
#include "mainwnd/KeyboardDlg.h"
#include "device/LcdTransfer.h"
#include "pages/LcdNames.h"
#include "services/AppEnvironment.h"
#include "services/PictureRefusal.h"
#include "services/db/DeviceDataDB.h"
#include "pages/ids/LcdIds.h"
#include "services/TextIds.h"

using namespace WEXA;

namespace {

// The file of a layer's frame: 0.png, 1.png, ...
std::wstring FrameFile(int index)
{
    return std::to_wstring(index) + L".png";
}

// A frame shows for this long when its GIF gives no delay, or one of 10 ms
// or less: browsers show such frames for 100 ms too.
const int kUnsetGifDelayMs = 100;
// The keyboard takes a frame's delay in 16 bits of milliseconds.
const int kLongestDelayMs = 65535;

int ImportedDelay(const std::vector<unsigned long>& delays, size_t frame)
{
    if (frame >= delays.size() || delays[frame] <= 10) return kUnsetGifDelayMs;
    return int(std::min<unsigned long>(delays[frame], kLongestDelayMs));
}

}  // namespace

void KeyboardDlg::ImportLcdGif()
{
    LcdGifJob job;
    {
        std::lock_guard<std::mutex> hold(m_lcdGifLock);
        job.path = m_lcdGifJob.path;
    }
    auto finish = [&](int status) {
        job.status = status;
        std::lock_guard<std::mutex> hold(m_lcdGifLock);
        m_lcdGifJob = job;
    };
    // Checked before anything is decoded or made.
    job.facts = InspectPictureFile(job.path.c_str(), PictureLimits());
    if (job.facts.fault != PictureFault::None) return finish(kLcdGifRefused);
    if (job.facts.format != PictureFormat::Gif) return finish(kLcdGifNotGif);
    const std::wstring modelFolder = LcdModelFolder();
    if (modelFolder.empty()) return finish(kLcdGifWriteFailed);
    const std::wstring stamp = FreeLcdStamp(modelFolder, L"");
    const std::wstring folder = modelFolder + stamp + L"\\";
    if (!CreateDirectoryTree(folder)) return finish(kLcdGifWriteFailed);
    LCDViewList splitter(nullptr, 0, CRect(), 0);
    const int frames = splitter.LoadGIFImageFile(job.path.c_str(), (modelFolder + stamp).c_str());
    if (frames <= 0) {
        // A first frame written means the folder took no more; none, that
        // the picture did not decode.
        const bool written =
            GetFileAttributesW((folder + FrameFile(0)).c_str()) != INVALID_FILE_ATTRIBUTES;
        DeleteDataFolder(folder);
        job.facts.fault = PictureFault::DoesNotDecode;
        return finish(written ? kLcdGifWriteFailed : kLcdGifRefused);
    }
    const std::vector<unsigned long> delays = splitter.GetDelayTimes();
    DeviceDataDB& db = *DeviceDataDB::Instance();
    const int ledId = db.AddLedLayer(1, stamp.c_str());
    std::vector<LedFrameData> records;
    for (int i = 0; i < frames; ++i) {
        LedFrameData record;
        record.led_id = ledId;
        record.name.Format(L"%d.png", i);
        record.file_name = record.name;
        record.delay_time = ImportedDelay(delays, size_t(i));
        record.frame_index = i;
        records.push_back(record);
    }
    // The layer is stored whole or not at all.
    if (ledId <= 0 || !db.ReplaceLedFrames(ledId, records) ||
        !db.SetLedLayerFirstFile(ledId, records.front().file_name) ||
        !db.SetLedLayerFrameSize(ledId, frames)) {
        if (ledId > 0) db.DeleteLedLayer(ledId);
        DeleteDataFolder(folder);
        return finish(kLcdGifWriteFailed);
    }
    job.frames = frames;
    job.newLedId = ledId;
    job.layerFolder = folder;
    finish(kLcdGifDone);
}

void KeyboardDlg::ExportLcdGif()
{
    LcdGifJob job;
    {
        std::lock_guard<std::mutex> hold(m_lcdGifLock);
        job.path = m_lcdGifJob.path;
        job.ledId = m_lcdGifJob.ledId;
    }
    auto finish = [&](int status) {
        job.status = status;
        std::lock_guard<std::mutex> hold(m_lcdGifLock);
        m_lcdGifJob = job;
    };
    DeviceDataDB& db = *DeviceDataDB::Instance();
    LedLayerData layer;
    if (job.ledId <= 0 || !db.GetLedLayer(job.ledId, layer)) return finish(kLcdGifNoFrames);
    const std::wstring folder = LcdLayerFolder(layer.file_dir);
    std::vector<LedFrameData*> rows;
    db.GetLedFrames(job.ledId, rows);
    if (folder.empty() || rows.empty()) {
        FreeRecordList(rows);
        return finish(kLcdGifNoFrames);
    }
    // The GIF has the size of the first frame: frames of the page's own
    // making all have it, and keep every pixel.
    int width = kLcdScreenWidth, height = kLcdScreenHeight;
    {
        const std::wstring first = folder + (const wchar_t*)rows.front()->file_name;
        Gdiplus::Image picture(first.c_str());
        if (picture.GetLastStatus() == Gdiplus::Ok && picture.GetWidth() > 0 &&
            picture.GetWidth() <= 4096 && picture.GetHeight() > 0 && picture.GetHeight() <= 4096) {
            width = int(picture.GetWidth());
            height = int(picture.GetHeight());
        }
    }
    ImageViewList frames(nullptr, 0, CRect(), 0);
    for (const LedFrameData* row : rows)
        frames.AddString((folder + (const wchar_t*)row->file_name).c_str(), row->delay_time,
                         row->frame_id, row->file_name);
    FreeRecordList(rows);
    finish(frames.SaveGIFImageFile(job.path.c_str(), width, height) ? kLcdGifDone
                                                                    : kLcdGifWriteFailed);
}

void KeyboardDlg::ReportLcdGifFailure(const LcdGifJob& job, int title)
{
    const bool import = title == 834;
    std::wstring message;
    switch (job.status) {
        case kLcdGifRefused:
            message = std::wstring(LangText(texts::kLCDGIFImportRefusedBeforeFile)) + L"\n" +
                      job.path + L"\n" +
                      static_cast<const wchar_t*>(PictureRefusalText(job.facts, PictureLimits()));
            break;
        case kLcdGifNotGif:
            message = std::wstring(LangText(texts::kLCDGIFImportRefusedBeforeFile)) + L"\n" +
                      job.path + L"\n" +
                      static_cast<const wchar_t*>(LangText(texts::kLCDGIFImportFileNoGIF));
            break;
        case kLcdGifWriteFailed:
            // An import writes into the data folder; an export to the file chosen.
            message =
                import ? std::wstring(LangText(texts::kChangeNotSavedDataFolderNot))
                       : std::wstring(LangText(texts::kLCDGIFExportNotWritten)) + L"\n" + job.path;
            break;
        case kLcdGifNoFrames:
            message = static_cast<const wchar_t*>(LangText(texts::kLCDSendWithoutFrames));
            break;
        case kLcdGifNotRun:
            message =
                static_cast<const wchar_t*>(LangText(texts::kLCDGIFRequestCancelledBeforeRan));
            break;
        default: return;
    }
    AskUser(message.c_str(), LangText(title), 0);
}

LONG KeyboardDlg::OnLcdImportGif()
{
    if (!PromptSaveLcdFrames()) return 0;
    std::vector<std::wstring> paths;
    if (!ChooseLcdFiles(1, paths) || paths.empty()) return 0;
    m_lcdFilePath = paths.front();
    if (GetFileAttributesW(m_lcdFilePath.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    if (!m_taskQueue.IsEmpty()) return 1;
    {
        std::lock_guard<std::mutex> hold(m_lcdGifLock);
        m_lcdGifJob = LcdGifJob();
        m_lcdGifJob.path = m_lcdFilePath;
    }
    // The wait is in place before the task can be taken, so its close is
    // never missed.
    LEDWaitDlg* wait = m_lcdWaitDlg.Reset(new LEDWaitDlg);
    AppendTask(TASK_LCD_IMPORT_GIF);
    wait->DoModal(GetSafeHwnd());
    LcdGifJob job;
    {
        std::lock_guard<std::mutex> hold(m_lcdGifLock);
        job = m_lcdGifJob;
    }
    auto* layers = CtlAs<LCDViewList>(ids::lcd::kLayerList);
    if (job.status != kLcdGifDone || !layers) {
        ReportLcdGifFailure(job, 834);
        LcdToolsFollowLayers();
        return 1;
    }
    // The new layer, last in the list, chosen and open.
    const int row =
        layers->AddString(job.layerFolder.c_str(), (job.layerFolder + FrameFile(0)).c_str(),
                          job.frames, job.newLedId);
    layers->SetCurSel(row);
    ShowLastLcdLayer();
    m_lcdCurrentLedId = job.newLedId;
    LoadLayerFrames(job.newLedId);
    m_lcdDirty = 0;
    const int limit = LcdSlotLimit(LcdTargetSlot());
    if (job.frames > limit) {
        CString notice;
        notice.Format(
            L"%s%d%s%d%s", static_cast<const wchar_t*>(LangText(texts::kLCDGIFTooLongBeforeLimit)),
            limit, static_cast<const wchar_t*>(LangText(texts::kLCDGIFTooLongBetweenNumbers)),
            job.frames, static_cast<const wchar_t*>(LangText(texts::kLCDTooManyFramesAfterCount)));
        AskUser(notice, LangText(texts::kLCDGIFImportTitle), 0);
    }
    LcdToolsFollowLayers();
    return 1;
}

LONG KeyboardDlg::OnLcdExportGif()
{
    if (!PromptSaveLcdFrames()) return 0;
    if (m_lcdCurrentLedId <= 0) return 0;
    std::vector<std::wstring> paths;
    if (!ChooseLcdFiles(2, paths) || paths.empty()) return 0;
    m_lcdFilePath = paths.front();
    if (!m_taskQueue.IsEmpty()) return 1;
    {
        std::lock_guard<std::mutex> hold(m_lcdGifLock);
        m_lcdGifJob = LcdGifJob();
        m_lcdGifJob.path = m_lcdFilePath;
        m_lcdGifJob.ledId = m_lcdCurrentLedId;
    }
    LEDWaitDlg* wait = m_lcdWaitDlg.Reset(new LEDWaitDlg);
    AppendTask(TASK_LCD_EXPORT_GIF);
    wait->DoModal(GetSafeHwnd());
    LcdGifJob job;
    {
        std::lock_guard<std::mutex> hold(m_lcdGifLock);
        job = m_lcdGifJob;
    }
    if (job.status != kLcdGifDone) ReportLcdGifFailure(job, 820);
    return 1;
}
