#pragma once
// What tests read and set of the main window's state, in one place: the
// window's members are private, and this class, its friend, names each one a
// test may reach. Reach it through the harness's window:
//
//     KeyboardDlgTestAccess::WorkerPaused(h.Dlg()) = 1;   // the worker rests
//     EXPECT_EQ(KeyboardDlgTestAccess::CurrentProfile(h.Dlg()), 2);
//
// Each function returns the member itself: an atomic reads and writes as the
// window's threads do; anything else is the UI thread's or the device state's,
// read where the test knows the worker rests or has settled.
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "mainwnd/KeyboardDlg.h"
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

    // ---- the worker ----
    static TaskQueue& Queue(Dlg& d) { return d.m_taskQueue; }
    // Non-zero: the worker takes no task (set it before reading the queue).
    static std::atomic<int>& WorkerPaused(Dlg& d) { return d.m_workerPaused; }
    static std::atomic<bool>& RuntimeStarted(Dlg& d) { return d.m_runtimeStarted; }
    static WaitDialogSlot<WaitDlg>& WaitDialog(Dlg& d) { return d.m_waitDlg; }
    // What each keyboard holds against its file, by the file's path.
    static WriteConfirmation& Confirmation(Dlg& d) { return d.m_sync.Record(); }
    // The loads: the current one, the one shown.
    static KeyboardScope& Scope(Dlg& d) { return d.m_scope; }

    // ---- the keyboard and its model ----
    // Link: the keyboard's connection (atomics). Board: the device state
    // (its maps, info, model name and key grid; hold the device-state lock
    // while the worker runs).
    static Connection& Link(Dlg& d) { return d.m_connection; }
    static BoardState& Board(Dlg& d) { return d.m_board; }
    static int& SelectedCardIndex(Dlg& d) { return d.m_selectedCardIndex; }
    static bool& HasLcdPage(Dlg& d) { return d.m_hasLcdPage; }

    // ---- the configuration (config.xml) ----
    static ProgramConfig& Config(Dlg& d) { return d.m_config; }

    // ---- software update ----
    // The newest version a check found newer (a copy, taken under its lock).
    static std::wstring ServerVersion(Dlg& d) { return d.m_update->ServerVersion(); }
    static void SetServerVersion(Dlg& d, const std::wstring& v) { d.m_update->SetServerVersion(v); }
    static std::atomic<int>& UpdateCheckResult(Dlg& d) { return d.m_update->CheckResultValue(); }

    // ---- pages, profile and key ----
    static std::atomic<int>& CurrentPage(Dlg& d) { return d.m_currentPage; }
    static std::atomic<int>& CurrentTab(Dlg& d) { return d.m_currentTab; }
    static std::atomic<int>& CurrentProfile(Dlg& d) { return d.m_currentProfile; }
    static std::atomic<int>& CurrentFnLayer(Dlg& d) { return d.m_currentFnLayer; }
    static std::atomic<int>& SelectedKey(Dlg& d) { return d.m_selectedKey; }
    static COLORREF& KeyColor(Dlg& d) { return d.m_keyColor; }
    // 1 macro recording, 2 the key-combination field, 3 the record editor's key capture
    static int& HookPurpose(Dlg& d) { return d.m_hookPurpose; }

    // ---- lighting and matrix screen ----
    static std::atomic<int>& LiveKeyColors(Dlg& d) { return d.m_liveKeyColors; }

    // ---- the pages that are objects of their own (reached through their interface) ----
    static SettingsPage& Settings(Dlg& d) { return *d.m_pages.settings; }
    static ProfilesPage& Profiles(Dlg& d) { return *d.m_pages.profiles; }
    static CustomKeysPage& CustomKeys(Dlg& d) { return *d.m_pages.customKeys; }
    // The effect page (its mode, its stream) and the music page (its
    // visualiser, its foreground scheme).
    static EffectsPage& Effects(Dlg& d) { return *d.m_pages.effects; }
    static MusicPage& Music(Dlg& d) { return *d.m_pages.music; }
    // The LCD page's state: LcdPageTestAccess (tests/support/LcdPageTestAccess.h).
    static LcdPage& Lcd(Dlg& d) { return *d.m_pages.lcd; }
    static MacrosPage& Macros(Dlg& d) { return *d.m_pages.macros; }
    static LightingPage& Lighting(Dlg& d) { return *d.m_pages.lighting; }
    static MatrixPage& Matrix(Dlg& d) { return *d.m_pages.matrix; }
};
