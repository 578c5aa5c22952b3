#pragma once
// What tests reach of the main window's private state, in one place: the
// window's members are private, and this class, its friend, names each one a
// test may reach where nothing public tells it. Everything else a test asks
// through what the program already answers: the window's host interface
// (`dlg.Host()`: the profile, page, Fn layer and key shown, the hook purpose,
// the version check's answer), the simulated keyboards (what a keyboard
// holds), the files (what a file stores), the controls on screen (found by id)
// and each page's own public interface (`Page<::LightingPage>(dlg)`).
//
//     KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 1;   // the worker rests
//     EXPECT_EQ(h.Dlg().Host().CurrentProfile(), 2);
//
// Each function returns the member itself: an atomic reads and writes as the
// window's threads do; anything else is the UI thread's or the device state's,
// read where the test knows the worker rests or has settled.
#include <atomic>
#include <type_traits>

#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/PageHost.h"
#include "mainwnd/UpdateFlow.h"
#include "pages/CustomKeysPage.h"
#include "pages/LcdPage.h"
#include "pages/MacrosPage.h"
#include "pages/LightingPage.h"
#include "pages/MatrixPage.h"
#include "pages/ProfilesPage.h"
#include "pages/SettingsPage.h"
#include "pages/EffectsPage.h"
#include "pages/MusicPage.h"

class KeyboardDlgTestAccess
{
public:
    using Dlg = KeyboardDlg;

    // ---- the worker: tests order it against their own steps ----
    // The host tells only whether tasks wait; tests read which, in what order,
    // and take or hold them (the queue), and keep the worker from taking one
    // while they set up a race (the pause). Neither is anything a page may do.
    static TaskQueue& Queue(Dlg& d) { return d.m_taskQueue; }
    // Non-zero: the worker takes no task (set it before reading the queue).
    static std::atomic<int>& WorkerPaused(Dlg& d) { return d.m_workerPaused; }
    // The slot of the wait dialog the worker closes after a task: tests put a
    // dialog of their own there to see the worker close it.
    static WaitDialogSlot<WaitDlg>& WaitDialog(Dlg& d) { return d.m_waitDlg; }

    // ---- the loads and what each keyboard holds against its file ----
    // What each keyboard holds against its file, as the window knows it now
    // (the file keeps a copy, read back at a load only), which tests read
    // after a cut write and set to a state only a cut write leaves; and the
    // load counter, which nothing on screen shows.
    static WriteConfirmation& Confirmation(Dlg& d) { return d.m_sync.Record(); }
    static KeyboardScope& Scope(Dlg& d) { return d.m_scope; }

    // ---- the keyboard and its model ----
    // Link: the keyboard's connection (atomics). Board: the device state
    // (its maps, info, model name and key grid; hold the device-state lock
    // while the worker runs). The host answers for the model picked only;
    // tests read the connection's flags and the key maps the worker works
    // from, and put a model's name or maps in the state a test needs.
    static Connection& Link(Dlg& d) { return d.m_connection; }
    static BoardState& Board(Dlg& d) { return d.m_board; }

    // ---- the configuration (config.xml) ----
    // Tests point its links and models at what a test serves (an update
    // server on this host, a model renamed); the host reads links only.
    static ProgramConfig& Config(Dlg& d) { return d.m_config; }

    // ---- software update ----
    // The host reads the check's answer (VersionCheckResult, NewerVersion);
    // tests put a check back to "none yet" or name a newer version without a
    // server to find it.
    static UpdateFlow& Update(Dlg& d) { return *d.m_update; }

    // ---- what the pages show, set without the owner's input ----
    // Read them through the host (`dlg.Host()`). Set here only where the
    // owner's way there does more than the test may let happen: the page
    // tests swap the window's database for their own and run its tasks by
    // hand, so a profile chosen on the list (which applies it to the
    // keyboard) would act on neither; a press on the picture of the receiver
    // models keeps the window painting for minutes under Wine's GDI+; the
    // key-combination field's end cannot be held back once its box lost the
    // keyboard.
    static std::atomic<int>& CurrentProfile(Dlg& d) { return d.m_currentProfile; }
    static std::atomic<int>& SelectedKey(Dlg& d) { return d.m_selectedKey; }
    static int& HookPurpose(Dlg& d) { return d.m_hookPurpose; }

    // ---- the pages (each reached through its own public interface) ----
    template <class P>
    static P& Page(Dlg& d)
    {
        if constexpr (std::is_same_v<P, SettingsPage>)
            return *d.m_pages.settings;
        else if constexpr (std::is_same_v<P, ProfilesPage>)
            return *d.m_pages.profiles;
        else if constexpr (std::is_same_v<P, CustomKeysPage>)
            return *d.m_pages.customKeys;
        else if constexpr (std::is_same_v<P, EffectsPage>)
            return *d.m_pages.effects;
        else if constexpr (std::is_same_v<P, MusicPage>)
            return *d.m_pages.music;
        else if constexpr (std::is_same_v<P, LcdPage>)
            return *d.m_pages.lcd;
        else if constexpr (std::is_same_v<P, MacrosPage>)
            return *d.m_pages.macros;
        else if constexpr (std::is_same_v<P, LightingPage>)
            return *d.m_pages.lighting;
        else {
            static_assert(std::is_same_v<P, MatrixPage>, "a page of the window");
            return *d.m_pages.matrix;
        }
    }
};
