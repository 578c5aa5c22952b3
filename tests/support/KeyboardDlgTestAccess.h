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
#include "pages/LightingPage.h"
#include "pages/MatrixPage.h"
#include "pages/ProfilesPage.h"
#include "pages/SettingsPage.h"

class KeyboardDlgTestAccess
{
public:
    using Dlg = KeyboardDlg;

    // ---- the worker ----
    static TaskQueue& Queue(Dlg& d) { return d.m_taskQueue; }
    // Non-zero: the worker takes no task (set it before reading the queue).
    static std::atomic<int>& WorkerPaused(Dlg& d) { return d.m_workerPaused; }
    static std::atomic<bool>& RuntimeStarted(Dlg& d) { return d.m_runtimeStarted; }
    static std::atomic<int>& ReopenSession(Dlg& d) { return d.m_reopenSession; }
    static WaitDialogSlot<WaitDlg>& WaitDialog(Dlg& d) { return d.m_waitDlg; }

    // ---- the keyboard and its model ----
    static std::atomic<bool>& DevicePresent(Dlg& d) { return d.m_devicePresent; }
    static std::atomic<bool>& DeviceConnected(Dlg& d) { return d.m_deviceConnected; }
    static std::atomic<int>& DeviceType(Dlg& d) { return d.m_deviceType; }
    static std::atomic<int>& ChangedDeviceType(Dlg& d) { return d.m_changedDeviceType; }
    static std::atomic<int>& ConnectionMode(Dlg& d) { return d.m_connectionMode; }
    static std::wstring& ModelName(Dlg& d) { return d.m_modelName; }
    static KeyMaps& KeyMap(Dlg& d) { return d.m_keyMaps; }
    static DeviceInfo& Device(Dlg& d) { return d.m_deviceInfo; }
    static int& KeyGridRows(Dlg& d) { return d.m_keyGridRows; }
    static int& KeyGridColumns(Dlg& d) { return d.m_keyGridColumns; }
    static int& SelectedCardIndex(Dlg& d) { return d.m_selectedCardIndex; }
    static bool& HasLcdPage(Dlg& d) { return d.m_hasLcdPage; }

    // ---- the configuration (config.xml) ----
    static std::vector<DeviceEntry>& Keyboards(Dlg& d) { return d.m_keyboards; }
    static std::vector<DeviceEntry>& DeviceModes(Dlg& d) { return d.m_deviceModes; }
    static std::wstring& WebsiteUrl(Dlg& d) { return d.m_websiteUrl; }
    static std::wstring& FeedbackUrl(Dlg& d) { return d.m_feedbackUrl; }
    static std::wstring& FaqsUrl(Dlg& d) { return d.m_faqsUrl; }
    static std::wstring& StoreUrl(Dlg& d) { return d.m_storeUrl; }
    static std::wstring& UpgradeUrl(Dlg& d) { return d.m_upgradeUrl; }
    static std::wstring& SoftwareVersion(Dlg& d) { return d.m_softwareVersion; }

    // ---- software update ----
    // The newest version a check found newer (a copy, taken under its lock).
    static std::wstring ServerVersion(Dlg& d) { return d.ServerVersion(); }
    static void SetServerVersion(Dlg& d, const std::wstring& v) { d.SetServerVersion(v); }
    static std::atomic<int>& UpdateCheckResult(Dlg& d) { return d.m_updateCheckResult; }

    // ---- pages, profile and key ----
    static std::atomic<int>& CurrentPage(Dlg& d) { return d.m_currentPage; }
    static std::atomic<int>& CurrentTab(Dlg& d) { return d.m_currentTab; }
    static std::atomic<int>& CurrentProfile(Dlg& d) { return d.m_currentProfile; }
    static std::atomic<int>& CurrentFnLayer(Dlg& d) { return d.m_currentFnLayer; }
    static std::atomic<int>& SelectedKey(Dlg& d) { return d.m_selectedKey; }
    static COLORREF& KeyColor(Dlg& d) { return d.m_keyColor; }
    // 1 macro recording, 2 the key-combination field, 3 the record editor's key capture
    static int& HookPurpose(Dlg& d) { return d.m_hookPurpose; }
    static bool& KeyComboImeTaken(Dlg& d) { return d.m_keyComboImeTaken; }

    // ---- lighting, matrix screen, effects and music ----
    static std::atomic<int>& LiveKeyColors(Dlg& d) { return d.m_liveKeyColors; }
    static std::atomic<int>& EffectMode(Dlg& d) { return d.m_effectMode; }
    static std::atomic<int>& EffectStreaming(Dlg& d) { return d.m_effectStreaming; }
    static EffectColourMaker& EffectMaker(Dlg& d) { return d.m_effectMaker; }
    static std::atomic<int>& MusicForeMode(Dlg& d) { return d.m_musicForeMode; }
    static Visualizer& MusicVisualizer(Dlg& d) { return d.m_visualizer; }
    static int (&SpectrumRowY(Dlg& d))[8] { return d.m_spectrumRowY; }
    static int (&SpectrumColumnX(Dlg& d))[32] { return d.m_spectrumColumnX; }

    // ---- the LCD page ----
    static int& LcdDirty(Dlg& d) { return d.m_lcdDirty; }
    static int (&LcdSlotLimits(Dlg& d))[5] { return d.m_lcdSlotLimits; }
    static int& LcdSlotCount(Dlg& d) { return d.m_lcdSlotCount; }
    static int& LcdCurrentLimit(Dlg& d) { return d.m_lcdCurrentLimit; }
    static int& LcdCurrentLedId(Dlg& d) { return d.m_lcdCurrentLedId; }
    static int& LcdCurrentFrame(Dlg& d) { return d.m_lcdCurrentFrame; }
    static int& LcdColorButton(Dlg& d) { return d.m_lcdColorButton; }
    static std::wstring& LcdFilePath(Dlg& d) { return d.m_lcdFilePath; }

    // ---- the pages that are objects of their own (reached through their interface) ----
    static SettingsPage& Settings(Dlg& d) { return *d.m_settingsPage; }
    static ProfilesPage& Profiles(Dlg& d) { return *d.m_profilesPage; }
    static LightingPage& Lighting(Dlg& d) { return *d.m_lightingPage; }
    static MatrixPage& Matrix(Dlg& d) { return *d.m_matrixPage; }
};
