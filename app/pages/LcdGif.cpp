// The LCD page's GIF import and export: the worker's runners of the job
// (LcdGif.h), and the page's side: the file asked for, the job handed to the
// worker as the task's data, the wait, and the result shown or the owner told
// why there is none.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "GifDelays.h"
#include "ImageViewList.h"
#include "PictureCheck.h"
#include "LCDViewList.h"
#include "WexaGdiplus.h"
#include "dialogs/LEDWaitDlg.h"
#include "services/DeleteFolder.h"
#include "mainwnd/PageHost.h"
#include "device/LcdTransfer.h"
#include "pages/LcdGif.h"
#include "pages/LcdNames.h"
#include "pages/LcdPage.h"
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

// The keyboard takes a frame's delay in 16 bits of milliseconds.
const int kLongestDelayMs = 65535;

// The frame's delay by the library's rule for GIFs (GifDelays.h); a GIF of
// one frame gives none, and its frame shows for what a GIF's frame without a
// delay shows.
int ImportedDelay(const std::vector<unsigned long>& delays, size_t frame)
{
    if (frame >= delays.size()) return int(WEXA::kGifDefaultDelayMs);
    return int(std::min<unsigned long>(delays[frame], kLongestDelayMs));
}

}  // namespace

void ImportLcdGif(DeviceDataDB& db, LcdGifJob& job)
{
    LcdGifJob::Outcome done;
    auto finish = [&](int status) {
        done.status = status;
        job.Report(done);
    };
    // Checked before anything is decoded or made.
    done.facts = InspectPictureFile(job.path.c_str(), PictureLimits());
    if (done.facts.fault != PictureFault::None) return finish(kLcdGifRefused);
    if (done.facts.format != PictureFormat::Gif) return finish(kLcdGifNotGif);
    const std::wstring& modelFolder = job.modelFolder;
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
        done.facts.fault = PictureFault::DoesNotDecode;
        return finish(written ? kLcdGifWriteFailed : kLcdGifRefused);
    }
    const std::vector<unsigned long> delays = splitter.GetDelayTimes();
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
    done.frames = frames;
    done.newLedId = ledId;
    done.layerFolder = folder;
    finish(kLcdGifDone);
}

void ExportLcdGif(DeviceDataDB& db, LcdGifJob& job)
{
    LcdGifJob::Outcome done;
    auto finish = [&](int status) {
        done.status = status;
        job.Report(done);
    };
    LedLayerData layer;
    if (job.ledId <= 0 || !db.GetLedLayer(job.ledId, layer)) return finish(kLcdGifNoFrames);
    const std::wstring folder = LcdLayerFolder(job.modelFolder, layer.file_dir);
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

void LcdPage::ReportGifFailure(const LcdGifJob& job, int title)
{
    const bool import = title == texts::kLCDGIFImportTitle;
    const LcdGifJob::Outcome outcome = job.Result();
    std::wstring message;
    switch (outcome.status) {
        case kLcdGifRefused:
            message =
                std::wstring(Text(texts::kLCDGIFImportRefusedBeforeFile)) + L"\n" + job.path +
                L"\n" +
                static_cast<const wchar_t*>(PictureRefusalText(outcome.facts, PictureLimits()));
            break;
        case kLcdGifNotGif:
            message = std::wstring(Text(texts::kLCDGIFImportRefusedBeforeFile)) + L"\n" + job.path +
                      L"\n" + static_cast<const wchar_t*>(Text(texts::kLCDGIFImportFileNoGIF));
            break;
        case kLcdGifWriteFailed:
            // An import writes into the data folder; an export to the file chosen.
            message = import
                          ? std::wstring(Text(texts::kChangeNotSavedDataFolderNot))
                          : std::wstring(Text(texts::kLCDGIFExportNotWritten)) + L"\n" + job.path;
            break;
        case kLcdGifNoFrames:
            message = static_cast<const wchar_t*>(Text(texts::kLCDSendWithoutFrames));
            break;
        case kLcdGifNotRun:
            message = static_cast<const wchar_t*>(Text(texts::kLCDGIFRequestCancelledBeforeRan));
            break;
        default: return;
    }
    m_host.AskUser(message.c_str(), Text(title), MessageBoxKind::Notice);
}

void LcdPage::RunGifTask(int code, const LcdGifData& gif)
{
    if (!gif.job) return;
    if (code == TASK_LCD_IMPORT_GIF)
        ImportLcdGif(Db(), *gif.job);
    else
        ExportLcdGif(Db(), *gif.job);
}

LONG LcdPage::OnImportGif()
{
    if (!PromptSave()) return 0;
    std::vector<std::wstring> paths;
    if (!m_host.ChooseLcdFiles(1, paths) || paths.empty()) return 0;
    m_filePath = paths.front();
    if (GetFileAttributesW(m_filePath.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    if (m_host.TasksQueued()) return 1;
    auto job = std::make_shared<LcdGifJob>();
    job->path = m_filePath;
    job->modelFolder = ModelFolder();
    // The wait is in place before the task can be taken, so its close is
    // never missed.
    LEDWaitDlg* wait = m_gifWait.Reset(new LEDWaitDlg);
    m_host.QueueTask(Task{TASK_LCD_IMPORT_GIF, LcdGifData{job}});
    wait->DoModal(m_host.Window());
    const LcdGifJob::Outcome done = job->Result();
    auto* layers = Ctl<LCDViewList>(ids::lcd::kLayerList);
    if (done.status != kLcdGifDone || !layers) {
        ReportGifFailure(*job, texts::kLCDGIFImportTitle);
        ToolsFollowLayers();
        return 1;
    }
    // The new layer, last in the list, chosen and open.
    const int row =
        layers->AddString(done.layerFolder.c_str(), (done.layerFolder + FrameFile(0)).c_str(),
                          done.frames, done.newLedId);
    layers->SetCurSel(row);
    ShowLastLayer();
    m_currentLedId = done.newLedId;
    LoadLayerFrames(done.newLedId);
    m_dirty = 0;
    const int limit = SlotLimit(TargetSlot());
    if (done.frames > limit) {
        CString notice;
        notice.Format(
            L"%s%d%s%d%s", static_cast<const wchar_t*>(Text(texts::kLCDGIFTooLongBeforeLimit)),
            limit, static_cast<const wchar_t*>(Text(texts::kLCDGIFTooLongBetweenNumbers)),
            done.frames, static_cast<const wchar_t*>(Text(texts::kLCDTooManyFramesAfterCount)));
        m_host.AskUser(notice, Text(texts::kLCDGIFImportTitle), MessageBoxKind::Notice);
    }
    ToolsFollowLayers();
    return 1;
}

LONG LcdPage::OnExportGif()
{
    if (!PromptSave()) return 0;
    if (m_currentLedId <= 0) return 0;
    std::vector<std::wstring> paths;
    if (!m_host.ChooseLcdFiles(2, paths) || paths.empty()) return 0;
    m_filePath = paths.front();
    if (m_host.TasksQueued()) return 1;
    auto job = std::make_shared<LcdGifJob>();
    job->path = m_filePath;
    job->ledId = m_currentLedId;
    job->modelFolder = ModelFolder();
    LEDWaitDlg* wait = m_gifWait.Reset(new LEDWaitDlg);
    m_host.QueueTask(Task{TASK_LCD_EXPORT_GIF, LcdGifData{job}});
    wait->DoModal(m_host.Window());
    if (job->Result().status != kLcdGifDone) ReportGifFailure(*job, texts::kLCDExportGIF);
    return 1;
}
