// KeyboardDlg: window messages, the tray icon, the skin menu and the exits.
#include <windows.h>
// (windows.h first: the device-change header needs its types)
#include <dbt.h>

#include <memory>
#include <string>

#include "MPicture.h"
#include "MRender.h"
#include "PictureCheck.h"
#include "mainwnd/BatteryBadge.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/PageHost.h"
#include "dialogs/CUIMessageBox.h"
#include "dialogs/UpdateProcessDlg.h"
#include "pages/LcdPage.h"
#include "services/AppEnvironment.h"
#include "services/PictureRefusal.h"
#include "services/StartTimes.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "services/TextIds.h"
#include "mainwnd/ids/PageIds.h"

// The settings file's page tells the window it cannot read the file with the
// window's own message.
static_assert(ids::keys::kFileUnreadableMessage == KBM_DATABASE_UNREADABLE,
              "the settings file's page and the window name one message");
// The messages the window's list takes from the library and the services.
static_assert(KBM_LIBRARY_CLOSE == WEXA::WM_USER_CLOSE_WINDOW &&
                  KBM_DOWNLOAD_PROGRESS == WM_KESTROVA_DOWNLOAD_PROGRESS &&
                  KBM_DEVICE_NOTIFY == HidDeviceManager::kDeviceNotifyMessage,
              "the window's list names the library's and the services' messages as they do");

using namespace WEXA;

namespace {

bool FileExists(const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The window's private messages but the library's close request.
bool IsPageReachingMessage(UINT msg)
{
    return IsPrivateMessage(msg) && msg != KBM_LIBRARY_CLOSE;
}

bool ReachesPages(UINT msg)
{
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_CHAR:
        case WM_INPUT:
        case WM_DEVICECHANGE:
        case WM_COMMAND: return true;
        default: return IsPageReachingMessage(msg);
    }
}

// The owner's presses and keys, and the window's private messages (the pages'
// menus, hooks and the worker's requests): what the window does for them, a
// page does for the keyboard in front.
bool ActsForPage(UINT msg)
{
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_CHAR: return true;
        default: return IsPageReachingMessage(msg);
    }
}

}  // namespace

bool IsReadablePicture(const wchar_t* path)
{
    if (!path || !FileExists(path)) return false;
    return WEXA::InspectPictureFile(path, WEXA::PictureLimits()).fault == WEXA::PictureFault::None;
}

bool KeyboardDlg::ChooseBackgroundFile(bool home, std::wstring& path)
{
    return m_hooks.ChooseBackground(GetSafeHwnd(), home, path);
}

LONG KeyboardDlg::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    // Anything that may reach a page finds the pages built, even when it comes
    // before the posted build: a click or a key, or a private message.
    if (!m_pagesBuilt && ReachesPages(msg)) {
        // The first frame is painted by now; a wait, however short, puts it on
        // the screen before the building starts (Wine copies a window's
        // pixels to the display when its thread waits, not while it works).
        if (msg == KBM_BUILD_PAGES) {
            MarkStartPhase("window shown, its loop runs");
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
        }
        BuildPages();
    }
    // A window a page opens meanwhile (a dialog, a question, a menu, a file
    // chooser) acts for the keyboard in front, and goes with it.
    const KeyboardWindows::Acting acting(m_windows, ActsForPage(msg) ? LoadInFront() : 0);
    // The home page's animated background holds still while nobody looks at
    // the window: behind another window, or left untouched for a while.
    switch (msg) {
        case WM_MOUSEMOVE: {
            // Only a pointer that moved: the system also sends this message
            // when windows change under a pointer at rest.
            static LONG_PTR lastPointer = -1;
            if (lparam == lastPointer) break;
            lastPointer = lparam;
            if (auto* gif = CtlAs<CGifPicture>(ids::main::kBackgroundGif)) gif->Touch();
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (auto* gif = CtlAs<CGifPicture>(ids::main::kBackgroundGif)) gif->Touch();
            break;
        case WM_ACTIVATE:
            if (auto* gif = CtlAs<CGifPicture>(ids::main::kBackgroundGif)) {
                const bool active = LOWORD(wparam) != WA_INACTIVE;
                gif->SetHeld(!active);
                if (active) gif->Touch();
            }
            break;
        default: break;
    }
    // The window's private messages go by the rule, in this one place: a
    // page's (its hooks, menus and tasks' requests) acts as the owner's input
    // on the page does, only for the keyboard picked, and one the window does
    // not name as its own is taken for a page's (KeyboardRule::PageOfMessage).
    std::optional<KeyboardRule::Act> stores;
    if (!m_rule.Admit(KeyboardRule::PageOfMessage(msg, m_hookPurpose), stores)) return 0;
    switch (msg) {
        case WM_DEVICECHANGE: {
            auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lparam);
            if ((wparam == DBT_DEVICEARRIVAL || wparam == DBT_DEVICEREMOVECOMPLETE) && header &&
                header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
                UpdateUSBDevice(reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lparam),
                                wparam);
            return 0;
        }
        case WM_POWERBROADCAST: return OnPowerBroadcast(wparam);
        case WM_INPUT:
            OnKeyTestInput(reinterpret_cast<HRAWINPUT>(lparam));
            return MDialog::OnWindowMessage(msg, wparam, lparam);
        case WM_COMMAND:
            // Only the tray menu's item: a menu command (high word 0) from no control.
            if (wparam == 100 && lparam == 0) {
                // Unsaved LCD edits are saved first, or the program stays.
                if (m_hasLcdPage && !PromptSaveLcdFrames()) return 0;
                CloseSecondaryWindows();
                RemoveTrayIcon();
                EndProcess();
                return 0;
            }
            break;
        case WM_DESTROY:
            // The window's controls go with WM_NCDESTROY, which follows. The
            // worker and the audio capture call into them (a keyboard being
            // connected shows its model's controls; the capture feeds the
            // effect panel): both end first, whoever closes the window.
            StopWorker();
            StopCapture();
            m_windows.Detach();
            break;
        case WM_ENDSESSION:
            // The session ends and the process with it: the worker stops
            // talking to the keyboard and the tray icon goes first.
            if (wparam) {
                StopWorker();
                RemoveTrayIcon();
            }
            break;
        case KBM_DOWNLOAD_PROGRESS: ForwardDownloadProgress(int(lparam)); return 1;
        case KBM_TRAY: return OnTrayNotify(UINT(lparam));
        case KBM_EXIT_REQUEST: return OnExitRequest(lparam);
        case KBM_HOOK_KEY: return OnMacroHookKey(wparam, lparam);
        case KBM_HOOK_MOUSE: return OnMacroHookMouse(wparam, lparam);
        case KBM_VERSION_RESULT:
            // wParam 1: the result of a check nobody asked for (start-up), 3: of
            // the check the owner asked for; 2: an update that could not be
            // installed, lParam the text that says why (0: none known).
            if (wparam == 1 || wparam == 3) return OnUpdateCheckResult(lparam, wparam == 3);
            if (wparam == 2) return OnUpdateFailed(lparam);
            return 1;
        case KBM_SKIN_MENU: return OnSkinMenuCommand(lparam);
        case KBM_MACRO_INSERT_MENU: return OnMacroInsertCommand(lparam);
        case KBM_MACRO_RECORD_MENU: return OnMacroRecordMenuCommand(lparam);
        case KBM_DEVICE_NOTIFY: return OnDeviceNotify(lparam);
        case KBM_SELECT_MAIN_TAB: return OnMainTabRequest(lparam);
        case KBM_BUILD_PAGES: return 1;  // built on the way in
        case KBM_CLOSE_SETTINGS: return OnCloseSettingsRequest(lparam);
        case KBM_PROFILE_MENU: return OnProfileMenuCommand(lparam);
        case KBM_CANVAS_MENU: return m_pages.lcd->OnCanvasMenuCommand(lparam);
        // The Apply task's layer and slot.
        case KBM_LCD_APPLY: return m_pages.lcd->Apply(int(wparam), int(lparam));
        case KBM_KEYBOARD_CHANGED:
            // The windows opened for the keyboard before go with it.
            CloseSecondaryWindows(true);
            return OnKeyboardChanged(wparam);
        case KBM_BATTERY_SHOWN: {
            const WEXA::MControl* column = Ctl(ids::main::kLeftAreaPicture);
            ShowBatteryBadge(Ctl(ids::main::kBatteryStatus), column && column->IsVisible());
            return 1;
        }
        case KBM_LANGUAGE_CHANGED: ApplyLanguage(); break;
        case KBM_DRAG_OVER: return OnDragOverNotify(lparam);
        case KBM_DROP: return 1;
        case KBM_WRITE_NOT_CONFIRMED: return OnUnconfirmedWrite();
        case KBM_DATABASE_UNREADABLE:
            AskUser(LangText(wparam == 1 ? texts::kSettingsFileLockedAnotherProgramLoad
                                         : texts::kDatabaseCannotRead),
                    LangText(texts::kSettingsFileNoticeTitle), MessageBoxKind::Notice);
            return 1;
        case KBM_STORE_FAILED: return OnStoreFailed(int(wparam));
        case KBM_KEYBOARD_AWAY: return OnKeyboardAway();
        case KBM_LCD_PICTURE_UNREADABLE: return m_pages.lcd->OnPictureUnreadable(lparam);
        default: break;
    }
    return MDialog::OnWindowMessage(msg, wparam, lparam);
}

LONG KeyboardDlg::OnTrayNotify(UINT mouseMessage)
{
    HWND window = GetSafeHwnd();
    // The window the owner was answering: a box the window waits on (it holds
    // the window disabled) stays the active one and keeps Enter and Escape.
    auto front = [window] {
        HWND popup = ::GetLastActivePopup(window);
        return popup && popup != window && ::IsWindowVisible(popup) && ::IsWindowEnabled(popup)
                   ? popup
                   : window;
    };
    if (mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_LBUTTONDBLCLK) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow(window);
        ::SetForegroundWindow(front());
        ::BringWindowToTop(front());
    } else if (mouseMessage == WM_RBUTTONUP) {
        HMENU menu = CreatePopupMenu();
        if (!menu) return 0;
        CString text = LangText(texts::kTrayMenuItem);
        AppendMenuW(menu, MF_STRING, 100, text);
        POINT at = {};
        GetCursorPos(&at);
        // The menu's command still goes to the window; the box it opened over
        // is active while the menu is up, and again once it is closed.
        HWND active = front();
        ::SetForegroundWindow(active);
        TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
        DestroyMenu(menu);
        if (active != window && ::IsWindow(active)) ::SetForegroundWindow(active);
    }
    return 0;
}

LONG KeyboardDlg::OnCloseButton()
{
    if (RegInt(L"exit_mode") == 1) {
        ShowWindow(SW_HIDE);
        return 1;
    }
    // Unsaved LCD edits are saved first, or the window stays.
    if (m_hasLcdPage && !PromptSaveLcdFrames()) return 1;
    RemoveTrayIcon();
    EndProcess();
    return 1;
}

LONG KeyboardDlg::OnExitRequest(LONG_PTR code)
{
    if (code != 610) return 0;
    RemoveTrayIcon();
    EndProcess();
    return 1;
}

LONG KeyboardDlg::OnPowerBroadcast(UINT_PTR event)
{
    if (event == PBT_APMSUSPEND)
        m_workerPaused = 1;
    else if (event == PBT_APMRESUMESUSPEND || event == PBT_APMRESUMEAUTOMATIC)
        m_workerPaused = 0;
    return 1;
}

LONG KeyboardDlg::OnDeviceNotify(LONG_PTR online)
{
    AppendTask(online == 1 ? TASK_DEVICE_ARRIVED : TASK_DEVICE_REMOVED);
    return 1;
}

LONG KeyboardDlg::OnSkinMenuCommand(LONG_PTR command)
{
    std::wstring skins = GetExeFolder() + L"skins\\theme1\\";
    if (command == 100) {
        bool home = m_currentPage == ids::main::kHomeTabItem;
        std::wstring chosen;
        if (!ChooseBackgroundFile(home, chosen) || chosen.empty() || !FileExists(chosen.c_str()))
            return 0;
        const wchar_t* file = chosen.c_str();
        // A picture that does not load (a damaged file, no picture at all, or
        // one past the caps) would leave a plain white window, or hold the
        // window up: the background stays as it was and the user is told
        // which file could not be read, and why. The decode runs on a thread
        // of its own while the window keeps painting.
        const WEXA::PictureLimits limits;
        Gdiplus::Image* decoded = nullptr;
        const WEXA::PictureFacts facts =
            WEXA::CheckPictureFileServing(GetSafeHwnd(), file, limits, &decoded);
        if (facts.fault != WEXA::PictureFault::None) {
            AskUser(LangText(texts::kBackgroundPictureCannotRead) + L"\n" + file + L"\n" +
                        PictureRefusalText(facts, limits),
                    LangText(texts::kBackgroundButtonTooltip), MessageBoxKind::Notice);
            return 0;
        }
        // The control takes the picture the check decoded.
        MRender::KeepDecodedImage(file, decoded);
        if (home) {
            RegWriteString(L"theme_bkg_gif", file);
            if (auto* gif = static_cast<CGifPicture*>(Ctl(ids::main::kBackgroundGif)))
                gif->SetImageFile(file);
        } else {
            RegWriteString(L"theme_bkg", file);
            m_pageBackgroundRead = true;
            if (auto* picture = static_cast<MPicture*>(Ctl(ids::main::kBackgroundPicture)))
                picture->SetImageFile(file);
        }
    } else if (command == 101) {
        RegWriteString(L"theme_bkg", L"");
        RegWriteString(L"theme_bkg_gif", L"");
        m_pageBackgroundRead = true;
        if (auto* picture = static_cast<MPicture*>(Ctl(ids::main::kBackgroundPicture)))
            picture->SetImageFile((skins + L"main_bkg.png").c_str());
        if (auto* gif = static_cast<CGifPicture*>(Ctl(ids::main::kBackgroundGif)))
            gif->SetImageFile((skins + L"home_bg.gif").c_str());
    } else {
        return 1;
    }
    m_pm.RefreshControls();
    InvalidateRect(GetClientRectCache(), 0);
    m_pm.RefreshControls();
    return 1;
}

void KeyboardDlg::CloseSecondaryWindows(bool keepNotices)
{
    // A notice stays (it asks nothing, and would be lost unread).
    if (keepNotices)
        m_windows.CloseStale(m_scope.Load(), true);
    else
        m_windows.CloseAll(false);
}

unsigned KeyboardDlg::LoadInFront() const
{
    const bool keyboardPage = m_currentPage.load() != ids::main::kHomeTabItem && !m_settingsShown;
    return keyboardPage ? m_scope.Load() : 0;
}

BOOL KeyboardDlg::RemoveTrayIcon()
{
    return m_trayIcon.Remove();
}
