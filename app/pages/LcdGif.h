#pragma once
// The LCD page's GIF import and export as a job of the worker (tasks 26 and
// 23). The page makes the job (the file, the layer exported, the model's LCD
// folder as they are when the owner chose the file), hands it to the worker
// as the task's data and waits in its wait window; the worker checks,
// decodes or writes the GIF, reports into the job and closes the window.
//
// An imported GIF becomes a layer made as the default layers are: one PNG per
// frame (0.png, 1.png, ...) in a new layer folder, one frame row per frame
// with the frame's delay. An export writes the layer's stored frames, in
// frame_index order with their delays, through the library's GIF writer.
#include <mutex>
#include <string>

#include "PictureCheck.h"

class DeviceDataDB;

enum LcdGifStatus {
    kLcdGifNotRun = 0,   // the task was dropped before it ran
    kLcdGifDone,         // imported (newLedId, frames) or exported
    kLcdGifRefused,      // the picture check refused the file (facts)
    kLcdGifNotGif,       // a picture, but no GIF
    kLcdGifWriteFailed,  // the data folder or the target took no file
    kLcdGifNoFrames,     // export: the layer has no stored frames
};

struct LcdGifJob
{
    // What the page asks: set before the task is queued, only read after.
    std::wstring path;         // the GIF to read or to write
    int ledId = 0;             // export: the layer
    std::wstring modelFolder;  // the model's LCD folder (LcdModelFolder)

    // What the worker did.
    struct Outcome
    {
        int status = kLcdGifNotRun;
        WEXA::PictureFacts facts;  // import: what the check found
        int frames = 0;            // import: the file's frame count
        int newLedId = 0;          // import: the layer made
        std::wstring layerFolder;  // import: its folder
    };
    // Any thread: the outcome as the worker reported it (none: not run).
    Outcome Result() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_outcome;
    }
    void Report(const Outcome& outcome)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_outcome = outcome;
    }

private:
    mutable std::mutex m_lock;  // a leaf
    Outcome m_outcome;
};

// Worker: the runners of the import and the export; each reports into the job.
void ImportLcdGif(DeviceDataDB& db, LcdGifJob& job);
void ExportLcdGif(DeviceDataDB& db, LcdGifJob& job);
