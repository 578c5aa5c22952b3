// MWindow: the window class registration, creation, subclassing and the message
// procedure of a native window.
#include "MWindow.h"

#include <cwctype>
#include <map>
#include <mutex>
#include <string>

#include "Manager.h"
#include "framework/WindowUtil.h"

namespace WEXA {

namespace {

// Wraps a native window in an object: registers its class, creates it, routes its messages to the
// object and can run a modal loop on it. Create passes the object along as the creation parameter;
// Dispatch takes it out at WM_NCCREATE, stores it in the window and finds it there for later
// messages, which go to OnWindowMessage. m_hWnd ties the two together: it is set during creation
// and cleared at WM_NCDESTROY or when the object lets go. A superclassed control keeps the
// procedure of its system class in m_OldWndProc, which OnWindowMessage calls by default.
const wchar_t kDefaultClassName[] = L"PavexWindow";
const wchar_t kControlProp[] = L"Control";

// Looks only at the handle's value: null and -1 count as no window. Whether the window still
// exists is not asked, so a stale handle passes.
bool HandlePresent(HWND hwnd)
{
    return hwnd != nullptr && hwnd != reinterpret_cast<HWND>(-1);
}
bool HandleValid(HWND hwnd)
{
    return IsLiveWindow(hwnd);
}

// The procedure of the system class each of our superclasses was made from,
// by the superclass's name: a superclassed window with no object behind it
// (before WM_NCCREATE, or untied from an object that ended) goes on behaving
// as that class, down to its WM_NCDESTROY, which frees the class's own data.
struct SuperClassBases
{
    std::mutex lock;
    std::map<std::wstring, WNDPROC> procs;  // guarded by lock
};

SuperClassBases& Bases()
{
    // Made on the first call; C++ runs this initialisation once even when several threads arrive
    // together.
    static SuperClassBases bases;
    return bases;
}

// The system compares class names without regard to case, so the key is lowercased: PavexWindow
// and PAVEXWINDOW both become pavexwindow. A null name gives an empty key.
std::wstring ClassKey(const wchar_t* name)
{
    std::wstring key(name ? name : L"");
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(c));
    return key;
}

void NoteSuperClassBase(const wchar_t* className, WNDPROC base)
{
    SuperClassBases& bases = Bases();
    std::lock_guard<std::mutex> hold(bases.lock);
    // emplace leaves an existing entry alone, so the first base noted for a name stays when later
    // objects register the same superclass again.
    bases.procs.emplace(ClassKey(className), base);
}

// Looks up the base by the window's class name. A class that was not noted falls back to
// DefWindowProcW, so the caller gets a procedure to call either way.
WNDPROC SuperClassBaseOf(HWND hwnd)
{
    wchar_t name[256] = L"";
    if (::GetClassNameW(hwnd, name, 256) > 0) {
        SuperClassBases& bases = Bases();
        std::lock_guard<std::mutex> hold(bases.lock);
        auto found = bases.procs.find(ClassKey(name));
        if (found != bases.procs.end()) return found->second;
    }
    return ::DefWindowProcW;
}

}  // namespace

// Starting with DefWindowProcW lets OnWindowMessage call through m_OldWndProc in a plain window
// too; RegisterSuperClass replaces it with the control's own procedure.
MWindow::MWindow() : m_hParent(nullptr), m_hWnd(nullptr), m_OldWndProc(::DefWindowProcW) {}

MWindow::~MWindow()
{
    LetGoOfWindow();
}

// Runs while the derived parts of the object are already gone, so no virtual
// function is called here, and the window is untied before it is destroyed:
// its WM_DESTROY and WM_NCDESTROY then go to the class's default procedure,
// never to a handler of the ended object.
void MWindow::LetGoOfWindow()
{
    HWND hwnd = m_hWnd;
    // Cleared first, so that IsPresent and IsValid already answer no while the window is taken
    // down below.
    m_hWnd = nullptr;
    if (!HandleValid(hwnd)) return;
    // Both slots are tried, and each is cleared only if it holds this object: in a superclassed
    // control the user data may be the control's own.
    if (::GetPropW(hwnd, kControlProp) == static_cast<HANDLE>(this))
        ::RemovePropW(hwnd, kControlProp);
    if (::GetWindowLongPtrW(hwnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    // Only the window's own thread may destroy it; one already being
    // destroyed (the object ended inside its own WM_DESTROY) ends by itself.
    const bool ownThread = ::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId();
    if (ownThread && !m_bDestroying) ::DestroyWindow(hwnd);
}

bool MWindow::IsPresent() const
{
    return HandlePresent(m_hWnd);
}
bool MWindow::IsValid() const
{
    return HandleValid(m_hWnd);
}

const wchar_t* MWindow::GetWindowClassName() const
{
    return kDefaultClassName;
}
// Null means a plain window class, registered with WndProc. An override that names an existing
// class switches Create to RegisterSuperClass, and so to ControlProc.
const wchar_t* MWindow::GetSuperClassName() const
{
    return nullptr;
}

int MWindow::ShowWindow(int cmdShow)
{
    if (!IsPresent()) return 0;
    return ::ShowWindow(m_hWnd, cmdShow);
}

// The default end of a message. An override passes on here what it does not handle, or the window
// loses the behaviour of its base class.
LONG MWindow::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    return static_cast<LONG>(::CallWindowProcW(m_OldWndProc, m_hWnd, msg, wparam, lparam));
}

// Zero lets RunModal translate and dispatch the message; a nonzero answer from an override makes
// RunModal drop it as dealt with.
int MWindow::PreTranslateMessage(MSG*)
{
    return 0;
}
int MWindow::OnInitDialog()
{
    return 1;
}
void MWindow::OnDestroyMessage(HWND) {}

HWND MWindow::Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, CRect rect,
                     HMENU menu)
{
    // An object holds one window at a time: while it is live, a second Create returns it and
    // ignores the new arguments. A stale handle does not stop a new creation.
    if (IsPresent() && IsValid()) return m_hWnd;
    m_hParent = parent;
    int registered = GetSuperClassName() != nullptr ? RegisterSuperClass() : RegisterWindowClass();
    if (!registered) return nullptr;
    // The rectangle holds edges, turned here into place and size: (100, 50, 900, 650) gives 800 by
    // 600 at (100, 50). The last argument is the object itself, without which Dispatch could not
    // tie the window to it.
    HWND hwnd = ::CreateWindowExW(exStyle, GetWindowClassName(), title, style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent, menu,
                                  Manager::GetInstance(), this);
    if (!hwnd) {
        // A failed creation may have reached WM_NCCREATE; forget the dead handle.
        m_hWnd = nullptr;
        return nullptr;
    }
    m_hWnd = hwnd;
    // Runs once CreateWindowExW has returned, so after WM_CREATE, with m_hWnd set. The result is
    // not used: an override cannot cancel the creation through it.
    OnInitDialog();
    return hwnd;
}

HWND MWindow::Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, CRect rect)
{
    return Create(parent, title, style, exStyle, rect, nullptr);
}

HWND MWindow::Create(HWND parent, CRect rect)
{
    return Create(parent, kDefaultClassName, 0x80B, 0, rect, nullptr);
}

// Goes through the rectangle overload to the full one; the default makes a window 800 wide and 600
// high.
HWND MWindow::Create(HWND parent)
{
    return Create(parent, CRect(0, 0, 800, 600));
}

int MWindow::RegisterWindowClass()
{
    WNDCLASSW wc = {};
    // Without CS_DBLCLKS the window would receive no double-click messages; the other two repaint
    // the whole client area when its size changes.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = &MWindow::WndProc;
    wc.hInstance = Manager::GetInstance();
    wc.lpszClassName = GetWindowClassName();
    if (::RegisterClassW(&wc)) return 1;
    // The name is taken once a first window of this class has been made, so that error counts as
    // success for the ones after it.
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? 1 : 0;
}

// Copies the description of the base class, keeps its procedure and registers the copy under our
// name with ControlProc in front. The class and window extra bytes come along in the copy, so the
// base procedure finds the room it expects.
int MWindow::RegisterSuperClass()
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    const wchar_t* base = GetSuperClassName();
    // A null instance finds the system's own classes; the second call finds those registered for
    // our module. If neither knows the name, Create returns null.
    if (!::GetClassInfoExW(nullptr, base, &wc) &&
        !::GetClassInfoExW(Manager::GetInstance(), base, &wc))
        return 0;
    // Set in each object, also when the superclass turns out to be registered already, because
    // OnWindowMessage reads it from the object.
    m_OldWndProc = wc.lpfnWndProc;
    wc.cbSize = sizeof(wc);
    wc.hInstance = Manager::GetInstance();
    wc.lpfnWndProc = &MWindow::ControlProc;
    wc.lpszClassName = GetWindowClassName();
    wc.lpszMenuName = nullptr;
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
    NoteSuperClassBase(GetWindowClassName(), m_OldWndProc);
    return 1;
}

// The object is found through the window's user data (WndProc) or, for
// superclassed system controls whose user data belongs to the control, through
// a window property (ControlProc); the dispatch is the same.
LRESULT MWindow::Dispatch(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, bool byProperty)
{
    MWindow* object = nullptr;
    // Messages can arrive before this one (WM_GETMINMAXINFO is a known case); they find no object
    // yet and take the default path below.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
        object = static_cast<MWindow*>(cs->lpCreateParams);
        if (object) {
            // Set while CreateWindowExW is still running, because OnWindowMessage passes m_hWnd on
            // to the base procedure during the creation messages.
            object->m_hWnd = hwnd;
            if (byProperty)
                ::SetPropW(hwnd, kControlProp, static_cast<HANDLE>(object));
            else
                ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        }
    } else {
        object = byProperty ? static_cast<MWindow*>(::GetPropW(hwnd, kControlProp))
                            : reinterpret_cast<MWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // The window's last message does not reach OnWindowMessage. The base procedure runs first,
        // while the object is still tied to the window; then the tie is cut, and only then is the
        // object told.
        if (msg == WM_NCDESTROY && object) {
            LRESULT result = ::CallWindowProcW(object->m_OldWndProc, hwnd, msg, wparam, lparam);
            if (byProperty)
                ::RemovePropW(hwnd, kControlProp);
            else
                ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            object->m_hWnd = nullptr;
            object->m_bDestroying = false;
            // The last use of the object here: m_hWnd is already null, so the old handle is passed
            // along, and the result is a local. An override may therefore end the object.
            object->OnDestroyMessage(hwnd);
            return result;
        }
    }
    if (!object) {
        if (byProperty) return ::CallWindowProcW(SuperClassBaseOf(hwnd), hwnd, msg, wparam, lparam);
        return ::DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    switch (msg) {
        // From here until WM_EXITSIZEMOVE the system runs a message loop of its own inside the
        // default procedure. The flag lets WM_CLOSE wait until that loop has returned.
        case WM_ENTERSIZEMOVE: object->m_inMoveLoop = true; break;
        case WM_EXITSIZEMOVE: {
            object->m_inMoveLoop = false;
            const LRESULT result = object->OnWindowMessage(msg, wparam, lparam);
            if (object->m_closeAfterMove) {
                // Reset before the close is posted, or the end of the next move would post it a
                // second time.
                object->m_closeAfterMove = false;
                ::PostMessageW(hwnd, WM_CLOSE, object->m_closeWParam, object->m_closeLParam);
            }
            return result;
        }
        case WM_CLOSE:
            // The close is only noted, and Escape is posted to end the move loop. Example:
            // WM_CLOSE with wparam 2 during a drag returns 0 here; WM_EXITSIZEMOVE then posts
            // WM_CLOSE with wparam 2 again, and with the flag now off it goes on to
            // OnWindowMessage.
            if (object->m_inMoveLoop) {
                // Posted again once the loop is over, with its arguments:
                // a modal loop takes its result from them.
                object->m_closeAfterMove = true;
                object->m_closeWParam = wparam;
                object->m_closeLParam = lparam;
                ::PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
                return 0;
            }
            break;
        case WM_DESTROY:
            // Keeps LetGoOfWindow from calling DestroyWindow a second time; reset at WM_NCDESTROY,
            // so the object can create another window.
            object->m_bDestroying = true;
            // Destroyed without a close while the loop runs: the loop is
            // ended all the same (its key then finds no window).
            if (object->m_inMoveLoop) {
                object->m_inMoveLoop = false;
                // A close that was waiting for the end of the loop has no window left to go to.
                object->m_closeAfterMove = false;
                ::PostThreadMessageW(::GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
            }
            break;
    }
    return object->OnWindowMessage(msg, wparam, lparam);
}

LRESULT CALLBACK MWindow::WndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    return Dispatch(hwnd, msg, wparam, lparam, false);
}

LRESULT CALLBACK MWindow::ControlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    return Dispatch(hwnd, msg, wparam, lparam, true);
}

namespace {

// The keyboard goes back to the owner when a modal window ends, unless a
// window of the owner already has it: a box the modal window's last command
// opened in the owner (a rename box) keeps it.
void GiveOwnerTheKeyboard(HWND owner)
{
    // Answers for the calling thread's message queue only. Null means none of its windows has the
    // keyboard, and the owner then takes it.
    HWND focus = ::GetFocus();
    if (focus &&
        (focus == owner || ::IsChild(owner, focus) || ::GetWindow(focus, GW_OWNER) == owner))
        return;
    ::SetFocus(owner);
}

// A modal window stays above the window it holds disabled: Wine lets the
// owner come over its owned window (when the owner's tooltip is hidden, say),
// and the owner would then find a window that takes no input and nothing
// that says why.
void KeepAboveOwner(HWND hwnd, HWND owner)
{
    if (!owner || !::IsWindow(hwnd) || !::IsWindowVisible(hwnd)) return;
    // Walks from the window towards the top of the Z order. Meeting the owner on the way means it
    // lies above, and the window is raised without being activated; reaching the top means the
    // order is already right.
    for (HWND above = ::GetWindow(hwnd, GW_HWNDPREV); above;
         above = ::GetWindow(above, GW_HWNDPREV)) {
        if (above != owner) continue;
        ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
}

}  // namespace

// Runs its own message loop until the window is gone and returns the wparam of the last WM_CLOSE
// posted to it: a posted close with wparam 1 gives 1, and a window destroyed without one gives 0.
// A sent WM_CLOSE goes straight to the window procedure, so its wparam is not seen here. Without a
// live window the answer is 0xFFFFFFFF.
UINT MWindow::RunModal(int cmdShow, bool disableOwner)
{
    if (!IsValid()) return 0xFFFFFFFF;
    // Copied because m_hWnd turns null at WM_NCDESTROY, inside DispatchMessageW, while the loop
    // still has to ask about the window. The owner is read now for the same reason.
    HWND hwnd = m_hWnd;
    HWND owner = ::GetWindow(hwnd, GW_OWNER);
    ShowWindow(cmdShow);
    // Painted at once, before any posted work: the window is not left on the
    // screen unpainted while the loop handles what was queued meanwhile.
    if (::IsWindowVisible(hwnd) && !::IsIconic(hwnd)) ::UpdateWindow(hwnd);
    if (disableOwner && owner) ::EnableWindow(owner, FALSE);

    UINT result = 0;
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (::IsWindow(hwnd)) {
        // With no window as filter this fetches the whole thread's messages, so its other windows
        // go on painting and working under the modal one.
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        // -1 is an error and msg holds nothing to dispatch; the owner is still enabled again
        // below.
        if (got == -1) break;
        if (msg.message == WM_CLOSE && msg.hwnd == hwnd) {
            result = static_cast<UINT>(msg.wParam);
            // Must come before the close is dispatched. The system does not activate a disabled
            // window, so if the owner were still disabled when this one disappears, another
            // program's window could come to the front.
            if (owner) {
                ::EnableWindow(owner, TRUE);
                GiveOwnerTheKeyboard(owner);
            }
        }
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        KeepAboveOwner(hwnd, owner);
    }
    if (owner) {
        // Needed for the ends without a posted close: a direct DestroyWindow, WM_QUIT or an error.
        // After a posted close the owner is enabled already and this changes nothing.
        if (disableOwner) ::EnableWindow(owner, TRUE);
        GiveOwnerTheKeyboard(owner);
    }
    // This loop took WM_QUIT out of the queue. The outer loop has to see it too, with the same
    // exit code, or the program would go on running.
    if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
    return result;
}

UINT MWindow::ShowModal(int cmdShow)
{
    return RunModal(cmdShow, true);
}
// The same loop and result as ShowModal, but the owner is not disabled and goes on taking input
// meanwhile.
UINT MWindow::ShowModal2(int cmdShow)
{
    return RunModal(cmdShow, false);
}

// Centres on the other window if given, else on the parent (child window) or the owner, then
// pushes the result into the allowed area. A child is reckoned in its parent's client coordinates
// and other windows in screen coordinates, as SetWindowPos expects for each.
void MWindow::CenterWindow(MWindow* other)
{
    if (!IsValid()) return;
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    bool child = (style & WS_CHILD) != 0;
    HWND reference = nullptr;
    if (other && other->m_hWnd)
        reference = other->m_hWnd;
    else if (child)
        reference = ::GetParent(m_hWnd);
    else
        reference = ::GetWindow(m_hWnd, GW_OWNER);

    RECT self;
    ::GetWindowRect(m_hWnd, &self);
    int w = self.right - self.left;
    int h = self.bottom - self.top;

    RECT area, ref;
    if (child) {
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &area);
        // The reference is measured in its own client coordinates and mapped into the parent's; if
        // it is the parent itself, the mapping changes nothing.
        if (IsLiveWindow(reference)) {
            ::GetClientRect(reference, &ref);
            ::MapWindowPoints(reference, parent, reinterpret_cast<POINT*>(&ref), 2);
        } else {
            ref = area;
        }
    } else {
        // A hidden or minimised reference has no useful place on the screen, so the window's own
        // monitor serves instead.
        if (reference && (!::IsWindowVisible(reference) || ::IsIconic(reference)))
            reference = nullptr;
        HMONITOR monitor =
            ::MonitorFromWindow(reference ? reference : m_hWnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO mi = {};
        mi.cbSize = sizeof(mi);
        ::GetMonitorInfoW(monitor, &mi);
        // The work area leaves out the taskbar, so the window is not placed beneath it.
        area = mi.rcWork;
        if (reference)
            ::GetWindowRect(reference, &ref);
        else
            ref = area;
    }

    // Example: a reference from 100 to 900 and a width of 300 give 500 - 150 = 350.
    int x = (ref.left + ref.right) / 2 - w / 2;
    int y = (ref.top + ref.bottom) / 2 - h / 2;
    // The right and bottom edges are fitted first and the left and top last, so a window larger
    // than the area keeps its upper left corner in view: width 1000 in an area from 0 to 800 gives
    // x = -200, then 0.
    if (x + w > area.right) x = area.right - w;
    if (x < area.left) x = area.left;
    if (y + h > area.bottom) y = area.bottom - h;
    if (y < area.top) y = area.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MWindow::BringToTop()
{
    if (!IsValid()) return;
    HWND foreground = ::GetForegroundWindow();
    DWORD foreThread = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
    DWORD ownThread = ::GetWindowThreadProcessId(m_hWnd, nullptr);
    // The system may refuse SetForegroundWindow to a thread that is not in the foreground. In the
    // other branch the two input queues are joined for the call and parted right after, since
    // joined threads share focus and key state.
    if (foreThread == ownThread) {
        ::SetForegroundWindow(m_hWnd);
    } else {
        ::AttachThreadInput(ownThread, foreThread, TRUE);
        ::AllowSetForegroundWindow(ASFW_ANY);
        ::SetForegroundWindow(m_hWnd);
        ::AttachThreadInput(ownThread, foreThread, FALSE);
    }
    // SW_SHOW would leave a minimised window minimised, so the style decides between the two.
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    ::ShowWindow(m_hWnd, (style & WS_MINIMIZE) ? SW_RESTORE : SW_SHOW);
}

// Loads the resource once for each of the two system icon sizes, so neither is scaled from the
// other. A load that fails gives null, which WM_SETICON takes as removing that icon.
void MWindow::SetIcon(UINT resourceId)
{
    if (!IsValid()) return;
    HINSTANCE instance = Manager::GetInstance();
    HICON big = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXICON),
                                                ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    HICON small = static_cast<HICON>(::LoadImageW(
        instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

DWORD MWindow::GetStyle()
{
    if (!IsPresent()) return 0;
    return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}

DWORD MWindow::GetExStyle()
{
    if (!IsPresent()) return 0;
    return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
}

namespace {

// Clears the remove bits and then sets the add bits, so a bit named in both ends up set: old 0x6,
// remove 0x2 and add 0x1 give 0x5. Returns 1 only if the value differs, 0 for no handle or no
// change.
int ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags)
{
    if (!HandlePresent(hwnd)) return 0;
    DWORD old = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, index));
    DWORD changed = (old & ~remove) | add;
    if (changed == old) return 0;
    ::SetWindowLongPtrW(hwnd, index, static_cast<LONG_PTR>(changed));
    // The system caches frame data, so a change of border or caption shows only when the caller
    // passes SWP_FRAMECHANGED. The flags added here keep size, place, order and activation as they
    // are.
    if (swpFlags != 0)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

}  // namespace

int MWindow::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

int MWindow::ModifyExStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

LONG MWindow::SendMessageW(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    if (!IsPresent()) return 0;
    return static_cast<LONG>(::SendMessageW(m_hWnd, msg, wparam, lparam));
}

LONG MWindow::PostMessageW(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    if (!IsPresent()) return 0;
    return ::PostMessageW(m_hWnd, msg, wparam, lparam);
}

// Without a live window this returns 0 and leaves the rectangle untouched, so its contents count
// only after a nonzero answer.
BOOL MWindow::GetClientRect(RECT* rect)
{
    return IsValid() ? ::GetClientRect(m_hWnd, rect) : 0;
}
BOOL MWindow::GetWindowRect(RECT* rect)
{
    return IsValid() ? ::GetWindowRect(m_hWnd, rect) : 0;
}

void MWindow::SetWindowTextW(const wchar_t* text)
{
    if (IsValid()) ::SetWindowTextW(m_hWnd, text);
}

// An empty title empties the string, but without a live window the string keeps what it held.
void MWindow::GetWindowTextW(CString& text)
{
    if (!IsValid()) return;
    int length = ::GetWindowTextLengthW(m_hWnd);
    if (length <= 0) {
        text.Empty();
        return;
    }
    wchar_t* buffer = text.GetBuffer(length + 1);
    int got = ::GetWindowTextW(m_hWnd, buffer, length + 1);
    // The title may have changed between the two calls, so the string's length comes from what was
    // copied, not from the first count.
    text.ReleaseBuffer(got > 0 ? got : 0);
}

// -1 tells a missing window from an empty title, whose length is 0.
int MWindow::GetWindowTextLengthW()
{
    return IsValid() ? ::GetWindowTextLengthW(m_hWnd) : -1;
}
BOOL MWindow::EnableWindow(int enable)
{
    return IsValid() ? ::EnableWindow(m_hWnd, enable) : 0;
}
BOOL MWindow::IsWindowEnabled()
{
    return IsValid() ? ::IsWindowEnabled(m_hWnd) : 0;
}
BOOL MWindow::IsWindowVisible()
{
    return IsValid() ? ::IsWindowVisible(m_hWnd) : 0;
}
BOOL MWindow::IsIconic()
{
    return IsValid() ? ::IsIconic(m_hWnd) : 0;
}

void MWindow::InvalidateRect(CRect rect, int erase)
{
    if (IsValid()) ::InvalidateRect(m_hWnd, &rect, erase);
}

HWND MWindow::SetCapture()
{
    return IsValid() ? ::SetCapture(m_hWnd) : nullptr;
}
// The system call takes no handle: it ends the thread's capture, whichever of its windows holds
// it.
BOOL MWindow::ReleaseCapture()
{
    return IsValid() ? ::ReleaseCapture() : 0;
}
HWND MWindow::SetFocus()
{
    return IsValid() ? ::SetFocus(m_hWnd) : nullptr;
}

UINT MWindow::SetTimer(UINT id, UINT elapse, TIMERPROC proc)
{
    return IsValid() ? static_cast<UINT>(::SetTimer(m_hWnd, id, elapse, proc)) : 0;
}

BOOL MWindow::KillTimer(UINT id)
{
    return IsValid() ? ::KillTimer(m_hWnd, id) : 0;
}
BOOL MWindow::ClientToScreen(POINT* point)
{
    return IsValid() ? ::ClientToScreen(m_hWnd, point) : 0;
}
BOOL MWindow::ScreenToClient(POINT* point)
{
    return IsValid() ? ::ScreenToClient(m_hWnd, point) : 0;
}

// Converts the upper left and lower right corners as two points, which works because the
// rectangle's fields lie in memory in that order. If the second call fails, the first corner is
// already converted.
BOOL MWindow::ClientToScreen(RECT* rect)
{
    if (!IsValid() || !rect) return 0;
    if (!::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rect->left))) return 0;
    return ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rect->right));
}

BOOL MWindow::ScreenToClient(RECT* rect)
{
    if (!IsValid() || !rect) return 0;
    if (!::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect->left))) return 0;
    return ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect->right));
}

BOOL MWindow::SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags)
{
    return IsValid() ? ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags) : 0;
}

BOOL MWindow::MoveWindow(int x, int y, int width, int height, int repaint)
{
    return IsValid() ? ::MoveWindow(m_hWnd, x, y, width, height, repaint) : 0;
}

// Takes edges, not a size: (10, 20, 110, 70) moves the window to (10, 20) and makes it 100 by 50.
BOOL MWindow::MoveWindow(const RECT* rect, int repaint)
{
    if (!IsValid() || !rect) return 0;
    return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left,
                        rect->bottom - rect->top, repaint);
}

// m_hWnd is not cleared here: the system sends WM_NCDESTROY before the call returns, and Dispatch
// clears it then. The call works only on the thread that created the window.
BOOL MWindow::DestroyWindow()
{
    return IsValid() ? ::DestroyWindow(m_hWnd) : 0;
}

}  // namespace WEXA
