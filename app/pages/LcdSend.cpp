// LcdPage: the send on the worker (task 25): the layer the task names, its
// frames packed for the screen, to the slot the task carries. Nothing of the
// page's own state is read: the layer, the slot and the model's folder come
// with the task.
#include <windows.h>

#include <string>

#include "LCDViewList.h"
#include "PictureCheck.h"
#include "device/LcdTransfer.h"
#include "mainwnd/PageHost.h"
#include "pages/LcdNames.h"
#include "pages/LcdPage.h"
#include "pages/ids/LcdIds.h"
#include "services/db/DeviceDataDB.h"
#include "services/hid/HidDeviceManager.h"

bool LcdPage::SendToKeyboard(const LcdSendData& send)
{
    DeviceDataDB& db = Db();
    const int ledId = send.ledId;
    LedLayerData layer;
    if (ledId <= 0 || !db.GetLedLayer(ledId, layer)) return false;
    const std::wstring folder = LcdLayerFolder(send.modelFolder, layer.file_dir);
    if (folder.empty()) return false;
    std::vector<LedFrameData*> rows;
    db.GetLedFrames(ledId, rows);
    std::vector<LcdSendFrame> frames;
    WEXA::LCDViewList packer(nullptr, 0, CRect(), 0);
    bool packed = !rows.empty();
    std::wstring unreadable;
    for (const LedFrameData* row : rows) {
        LcdSendFrame frame;
        frame.delayMs = row->delay_time;
        frame.pixels.assign(size_t(kLcdScreenWidth) * kLcdScreenHeight * 2, 0);
        const std::wstring file = folder + (const wchar_t*)row->file_name;
        // A frame whose picture is damaged, or past the caps, is not sent as
        // black: nothing is sent, and the user learns which picture is at
        // fault (not the keyboard).
        const bool readable = WEXA::InspectPictureFile(file.c_str(), WEXA::PictureLimits()).fault ==
                                  WEXA::PictureFault::None &&
                              packer.GetImageRGB565Data(CString(file.c_str()), frame.pixels.data(),
                                                        kLcdScreenWidth, kLcdScreenHeight);
        if (!readable) {
            packed = false;
            unreadable = file;
            break;
        }
        frames.push_back(std::move(frame));
    }
    FreeRecordList(rows);
    if (!unreadable.empty()) {
        m_sendOutcome = SendOutcome::ToldElsewhere;
        auto* path = new std::wstring(unreadable);
        if (!::PostMessageW(m_host.Window(), ids::lcd::kPictureUnreadableMessage, 0, LPARAM(path)))
            delete path;
        return true;  // told of above: the keyboard was not asked
    }
    if (!packed) {
        m_sendOutcome = SendOutcome::ToldElsewhere;  // the worker tells it
        return false;
    }
    const int count = int(frames.size());
    m_sentFrames = 0;
    const bool taken = SendLcdAnimation(HidDeviceManager::Instance(), send.slot, kLcdScreenWidth,
                                        kLcdScreenHeight, frames, [this, count](int sent) {
                                            m_sentFrames = sent;
                                            m_sendProgress.With([&](LEDWaitDlg2* dialog) {
                                                dialog->PostProgress(sent * 100 / count);
                                            });
                                        });
    // The page tells the owner, either way, once the progress window is
    // closed: a send cut short (the keyboard went to sleep or was unplugged
    // on the way) with how far it came.
    m_sendOutcome = taken ? SendOutcome::Sent : SendOutcome::CutShort;
    return true;
}
