#pragma once
// LcdPage: the LCD page (page panel 77): the screen slots, the layer list
// (the user's animations), the canvas with its frame strip and tools, the
// colours, and the page's commands: save, export and import a GIF, send to
// the screen and apply (save and send).
//
// On disk (DATA the per-user data folder, EXE the executable's folder):
//   EXE\gif\MODEL\n.gif              stock animation of screen slot n
//   DATA\led\MODEL\FOLDER\           one layer: its frames as PNG files
//   DATA\default_led\MODEL\n.png     default screen picture of slot n
// FOLDER and the names of imported or copied frames are 17-digit local-time
// stamps; a stamp whose file or folder exists already is counted up until it
// is free, so nothing existing is ever written over.
//
// Edits live in the frame strip (each row's edit picture) and in the canvas's
// edit copies until the layer is saved; the database and the layer folder
// hold the saved state. The current layer names the layer the strip holds:
// saving writes that layer, whichever list row is selected.
//
// Threads. The UI thread runs the handlers; the page's load also runs on the
// worker (a profile load, the factory reset), as the window's other pages'
// loads do. The worker runs the page's tasks from their data alone: a send
// (task 25) packs the layer named in its task, a GIF job (tasks 23 and 26)
// works on the job in its task. What the worker touches of the page is
// guarded: the wait windows' slots (each its own lock) and the send's result
// (an atomic).
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "pages/WindowPage.h"
#include "CRect.h"
#include "CString.h"
#include "dialogs/LEDWaitDlg.h"
#include "dialogs/LEDWaitDlg2.h"
#include "dialogs/WaitDialogSlot.h"
#include "mainwnd/TaskQueue.h"
#include "pages/ids/LcdIds.h"

namespace WEXA {
class MControl;
}  // namespace WEXA
class DeviceDataDB;
class PageHost;

class LcdPage final : public WindowPage
{
public:
    explicit LcdPage(PageHost& host) : m_host(host) {}
    LcdPage(const LcdPage&) = delete;
    LcdPage& operator=(const LcdPage&) = delete;

    // The animation and frame stay shown where they were chosen, and a load
    // of the page puts its own model's back (Load): nothing is chosen unseen.
    void KeyboardChanged() override {}
    // ---- the page ----
    // Builds the controls on the page panel (once, with the frame); the page
    // starts in editing mode.
    void Build();
    // Places the controls in the window's client rectangle.
    void Layout(CRect client) const;
    // The page's titles again in the window's language.
    void Relabel() const;
    // Fills the page from the database: the slots, the user's layers (the
    // default layers made on first use), the first layer's frames and the
    // six swatches of the current profile. Edits not saved stay with the page
    // for the model and the animation they belong to: a load of that model
    // shows that animation with them again, still to be saved; a load of
    // another model keeps them aside until then.
    void Load();
    // Offers to save the current layer's unsaved edits (Save, Don't save,
    // Cancel). True when the caller may go on: nothing to save, saved, the
    // edits dropped (the layer shown as stored), or edits of another model
    // than the chosen one (kept for it, see Load); false when the owner
    // cancelled or the save failed: nothing changes and the edits stay. A
    // keyboard that came or went while the question was open closed it as
    // Cancel; an answer given once the model had changed acts on nothing.
    bool PromptSave();
    void EnableTools(bool enabled);
    void EnablePageControls(bool enabled);
    LONG ShowEditMode();
    LONG ShowPreviewMode();

    // ---- colours ----
    void ApplyRgbFields();
    // The chosen swatch takes the colour, stored in the profile, and the
    // canvas draws with it.
    void ApplyDrawColour(COLORREF colour);

    // ---- the owner's events (results as the window's handlers return) ----
    LONG OnSlotSelect(UINT code);
    LONG OnLayerSelect(UINT code);
    LONG OnLayerAdd();
    LONG OnLayerDelete();
    LONG OnCanvasEvent(UINT code);
    // The canvas menu's items (its message's lparam).
    LONG OnCanvasMenuCommand(LONG_PTR item);
    LONG OnFrameListEvent(UINT code);
    LONG OnFontSizeEdit(UINT code);
    LONG OnPaletteColour();
    LONG OnPaletteBar();
    // A red, green or blue field changed (event 26).
    LONG OnChannelEdit(UINT field, UINT code);
    LONG OnDefaultColour(UINT id);
    LONG OnAddText();
    // The pictures the owner chooses added as frames after the selected one.
    LONG ImportPictures();
    // The add-pictures button: the pictures added, the layer changed (when
    // any was).
    LONG OnImportPicturesButton();
    LONG OnFrameCopy();
    LONG OnFrameDelete();
    LONG OnGridLineCheck();
    LONG OnDrawModeButton(UINT id);
    LONG OnUndoButton();
    // Saves the current layer's frames (the strip's edits) whole or not at all.
    LONG Save();
    // Sends the current layer to the chosen slot (saved first when asked).
    LONG Send();
    // The command button: the Apply task for the current layer and slot.
    LONG OnCommandButton();
    // The Apply task's request on the UI thread: the layer stored as it
    // stands and sent to the slot (both as they were when the owner pressed).
    LONG Apply(int ledId, int slot);
    LONG OnImportGif();
    LONG OnExportGif();
    // A send stopped at a picture that cannot be read (lparam: a new
    // std::wstring with its path, deleted here).
    LONG OnPictureUnreadable(LONG_PTR path);

    // ---- the worker ----
    // The send's layer to its slot; false when its frames could not be read
    // from the page's store (nothing was sent, nothing told). A frame whose
    // picture cannot be read stops the send before anything goes out and is
    // told of by name (the page's unreadable-picture message); a send the
    // keyboard took, or cut short, is told by the send's own run once its
    // progress window is closed: true for all three.
    bool SendToKeyboard(const LcdSendData& send);
    // Runs the GIF job of task 23 or 26.
    void RunGifTask(int code, const LcdGifData& gif);
    // Any thread: the wait windows the page's tasks close once done or dropped.
    void CloseGifWait() { m_gifWait.Close(IDOK); }
    void CloseSendProgress() { m_sendProgress.Close(IDOK); }

    // The platform's file dialogs of the page (LcdPage's kinds, see
    // PageHost::ChooseLcdFiles).
    static bool RunFileDialog(HWND owner, int kind, std::vector<std::wstring>& paths);

private:
    // What tests read and set of the page's state (tests/support).
    friend class LcdPageTestAccess;

    template <class T>
    T* Ctl(UINT id) const
    {
        return static_cast<T*>(Control(id));
    }
    WEXA::MControl* Control(UINT id) const;
    DeviceDataDB& Db() const;
    CString Text(int textId) const;
    std::wstring ModelFolder() const;
    std::wstring LayerFolder(const CString& fileDir) const;

    void ToolsFollowLayers();
    // The page shows the chosen keyboard's animations: the load it was
    // loaded for is of the keyboard picked now, no other picked since.
    bool ShowsChosenKeyboard() const;
    // The strip's unsaved edits put aside for the page's model (KeepEdits),
    // and put back as the current animation's frames (RestoreEdits).
    void KeepEdits();
    void RestoreEdits();
    // The frame strip and the canvas emptied before a layer's frames are
    // loaded or its first pictures imported; the first frame current.
    void ClearFrames();
    void LoadLayerFrames(int ledId);
    // First use: one marked layer per stock animation, with its frames.
    void CreateDefaultLayers(DeviceDataDB& db, const std::wstring& modelFolder);
    // A user layer holding copies of the frames in sourceFolder (the rows give
    // their files and delays).
    void CopyLayer(DeviceDataDB& db, const std::wstring& modelFolder,
                   const std::wstring& sourceFolder, int frames, std::vector<LedFrameData> records);
    void ShowColourFields(COLORREF colour);
    void ShowColourPickers(COLORREF colour);
    // The layer list scrolled to its end, where a new layer is added.
    void ShowLastLayer();
    // The current frame one place toward the start (-1) or the end (+1).
    LONG MoveFrame(int step);
    // The screen slot a send or an import is for: the one chosen in the slot
    // grid, or the first when none is; and the frames that slot holds.
    int TargetSlot();
    int SlotLimit(int slot) const;
    // Sends the layer to the slot once the owner agreed to its frame count.
    LONG SendLayer(int ledId, int slot);
    // After a send: what it came to, told to the owner.
    void TellSendOutcome(int slot, int ledId, int frameCount);
    // After a send the keyboard took: the slot shows the animation's first
    // frame and its frame count, and keeps showing it after a reload.
    void ShowSentOnSlot(int slot, int ledId);
    // The message that tells the owner why a GIF was not imported or exported.
    void ReportGifFailure(const LcdGifJob& job, int title);

    PageHost& m_host;
    // ---- the UI thread's (and the page's load's) ----
    int m_dirty = 0;  // the current layer has edits not saved
    // The load the page was loaded for (0: none yet), which decides whether
    // its edits still belong to the keyboard shown; and that load's device
    // type, which only names the model whose edits are kept aside (KeepEdits:
    // they wait for that model's next load, whatever keyboard comes between).
    // The window's thread reads both.
    std::atomic<unsigned> m_pageLoad{0};
    std::atomic<int> m_pageType{0};
    // Edits not saved of a model whose animations the page does not show
    // now (ledId 0: none): the strip's rows as they were.
    struct KeptRow
    {
        CString picture, edit, name;
        int delay = 0, frameId = 0;
    };
    struct KeptEdits
    {
        int deviceType = 0;
        int ledId = 0;
        int currentFrame = 0;
        std::vector<KeptRow> rows;
    };
    KeptEdits m_kept;
    int m_slotLimits[5] = {256, 256, 256, 256, 256};
    int m_slotCount = 1;
    int m_currentLimit = 0;
    int m_currentLedId = 0;
    int m_currentFrame = 0;
    int m_colourButton = int(ids::lcd::kDefaultColourFirst);  // the swatch the canvas draws with
    std::wstring m_filePath;  // the GIF chosen last for an import or export
    // ---- shared with the worker ----
    // How the last send ended, set by the worker (NotSent before it runs:
    // a send dropped with the keyboard's going away stays so), and the
    // frames the keyboard took of it.
    enum class SendOutcome { NotSent, Sent, CutShort, ToldElsewhere };
    std::atomic<SendOutcome> m_sendOutcome{SendOutcome::NotSent};
    std::atomic<int> m_sentFrames{0};
    // The GIF import and export wait, and the send's progress (each slot its
    // own lock, a leaf).
    WaitDialogSlot<LEDWaitDlg> m_gifWait;
    WaitDialogSlot<LEDWaitDlg2> m_sendProgress;
};
