// A window object that ends while its window is alive: afterwards nothing of the
// ended object runs, whatever the window is sent. The object lives in a buffer
// of the test's; once it has ended the buffer is filled with 0xCC and a
// stand-in object of its own is built there that counts every call made through
// it, so a call through the ended object's memory is caught, not lucky.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "ControlRegistry.h"
#include "MControl.h"
#include "MDialog.h"
#include "MPopupWnd.h"
#include "MShadow.h"
#include "MenuWindow.h"
#include "PaintManager.h"
#include "MWindow.h"
#include "Manager.h"
#include "WindowTestHelpers.h"

namespace lifetime {

// Built where an ended object was: counts every call of its virtual functions.
class Tombstone : public WEXA::MWindow
{
public:
    explicit Tombstone(HWND window) : window_(window) {}
    static std::atomic<int> calls;

    const wchar_t* GetWindowClassName() const override { return Note(L"WexaTombstone"); }
    const wchar_t* GetSuperClassName() const override { return Note(nullptr); }
    int ShowWindow(int) override { return Note(0); }
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override
    {
        Note(0);
        return static_cast<LONG>(::DefWindowProcW(window_, msg, wparam, lparam));
    }
    int PreTranslateMessage(MSG*) override { return Note(0); }
    int OnInitDialog() override { return Note(1); }
    void OnDestroyMessage(HWND) override { Note(0); }

private:
    template <class T>
    static T Note(T value)
    {
        ++calls;
        return value;
    }
    HWND window_;
};
std::atomic<int> Tombstone::calls{0};

// Room for one window object, later for the stand-in.
template <class T>
struct Grave
{
    static constexpr size_t kSize = sizeof(T) > sizeof(Tombstone) ? sizeof(T) : sizeof(Tombstone);
    alignas(T) alignas(Tombstone) unsigned char bytes[kSize];

    T* Make() { return new (bytes) T(); }
    // Over the ended object: the pattern, then the stand-in.
    Tombstone* Bury(HWND window)
    {
        std::memset(bytes, 0xCC, kSize);
        return new (bytes) Tombstone(window);
    }
};

// A window of the library's own class; a hook may end it in its WM_DESTROY.
class PlainWindow : public WEXA::MWindow
{
public:
    std::function<void()> onDestroy;
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override
    {
        if (msg == WM_DESTROY && onDestroy) {
            std::function<void()> hook = onDestroy;
            hook();  // ends this object: nothing of it is touched after
            return 0;
        }
        return MWindow::OnWindowMessage(msg, wparam, lparam);
    }
};

// A superclass of the system edit.
class PlainEdit : public WEXA::MWindow
{
public:
    const wchar_t* GetWindowClassName() const override { return L"WexaLifetimeEdit"; }
    const wchar_t* GetSuperClassName() const override { return L"Edit"; }
};

// A dialog with its engine and a drop shadow, which subclasses the window.
class ShadowedDialog : public WEXA::MDialog
{};

HWND OtherWindow()
{
    return ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 300, 300, 80, 40,
                             nullptr, nullptr, nullptr, nullptr);
}

// What an activation moving from the window to another one sends it, and the
// activation itself.
void SendActivation(HWND window, HWND other)
{
    ::SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
    ::SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
    ::SendMessageW(window, WM_ACTIVATEAPP, TRUE, 0);
    ::SendMessageW(window, WM_SETFOCUS, 0, 0);
    ::SendMessageW(window, WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0);
    ::SendMessageW(window, WM_NCACTIVATE, FALSE, 0);
    ::SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(other));
    ::SendMessageW(window, WM_ACTIVATEAPP, FALSE, 0);
    ::SetForegroundWindow(other);
    ::SetActiveWindow(other);
    ::SetFocus(other);
    testutil::PumpPending();
}

// Makes the object's window the active one, ends the object, activates another
// window; true when the ended object's window is gone afterwards.
template <class T>
bool EndWhileActiveThenActivateOther(const std::function<HWND(T&)>& create)
{
    auto grave = std::make_unique<Grave<T>>();
    T* object = grave->Make();
    HWND window = create(*object);
    EXPECT_TRUE(::IsWindow(window));
    HWND top = ::GetAncestor(window, GA_ROOT);
    ::SetForegroundWindow(top);
    ::SetActiveWindow(top);
    ::SetFocus(window);
    testutil::PumpPending();

    Tombstone::calls = 0;
    object->~T();
    Tombstone* tomb = grave->Bury(window);
    HWND other = OtherWindow();
    SendActivation(window, other);
    EXPECT_EQ(Tombstone::calls.load(), 0) << "a call went through the ended object";

    const bool gone = !::IsWindow(window);
    if (!gone) ::DestroyWindow(top);
    ::DestroyWindow(other);
    tomb->~Tombstone();
    return gone;
}

}  // namespace lifetime

using lifetime::EndWhileActiveThenActivateOther;
using lifetime::Tombstone;

TEST(WindowLifetime, AnEndedObjectsWindowEndsWithItAndNothingOfTheObjectRuns)
{
    {
        SCOPED_TRACE("own class");
        EXPECT_TRUE(
            EndWhileActiveThenActivateOther<lifetime::PlainWindow>([](lifetime::PlainWindow& w) {
                return w.Create(nullptr, L"plain", WS_POPUP | WS_VISIBLE, 0,
                                CRect(20, 20, 220, 120));
            }));
    }
    HWND host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 20, 150, 200, 60,
                                  nullptr, nullptr, nullptr, nullptr);
    {
        SCOPED_TRACE("superclass of the system edit");
        EXPECT_TRUE(
            EndWhileActiveThenActivateOther<lifetime::PlainEdit>([host](lifetime::PlainEdit& e) {
                return e.Create(host, L"text", WS_CHILD | WS_VISIBLE, 0, CRect(4, 4, 180, 28));
            }));
        EXPECT_TRUE(::IsWindow(host)) << "only the object's own window ends";
    }
    ::DestroyWindow(host);
    {
        SCOPED_TRACE("dialog with a drop shadow");
        HWND shadow = nullptr;
        EXPECT_TRUE(EndWhileActiveThenActivateOther<lifetime::ShadowedDialog>(
            [&shadow](lifetime::ShadowedDialog& d) {
                HWND window = d.Create(nullptr, L"shadowed", WS_POPUP | WS_VISIBLE, 0,
                                       CRect(40, 40, 240, 160));
                d.SetSize(6);
                d.CreateShadow(1, false);
                shadow = d.GetPaintManager()->m_shadow.GetHwnd();
                return window;
            }));
        EXPECT_NE(shadow, nullptr);
        EXPECT_FALSE(::IsWindow(shadow));
    }
}

// Ended on another thread, which may not destroy the window: the window stays,
// untied, and behaves as its class's default procedure does until its own
// thread destroys it.
TEST(WindowLifetime, AnObjectEndedOnAnotherThreadLeavesItsWindowUntied)
{
    lifetime::Grave<lifetime::PlainEdit> grave;
    lifetime::PlainEdit* edit = grave.Make();
    HWND window = edit->Create(nullptr, L"text", WS_POPUP | WS_VISIBLE, 0, CRect(20, 20, 220, 44));
    ASSERT_TRUE(::IsWindow(window));
    ::SendMessageW(window, EM_LIMITTEXT, 77, 0);

    Tombstone::calls = 0;
    std::thread([edit] { edit->~PlainEdit(); }).join();
    Tombstone* tomb = grave.Bury(window);
    ASSERT_TRUE(::IsWindow(window));
    HWND other = lifetime::OtherWindow();
    lifetime::SendActivation(window, other);
    // Still a whole edit: its own procedure answers.
    EXPECT_EQ(::SendMessageW(window, EM_GETLIMITTEXT, 0, 0), 77);
    ::DestroyWindow(window);
    ::DestroyWindow(other);
    EXPECT_EQ(Tombstone::calls.load(), 0) << "a call went through the ended object";
    tomb->~Tombstone();
}

// Ended inside its own WM_DESTROY: the destruction already under way finishes
// without the object.
TEST(WindowLifetime, AnObjectEndedWhileItsWindowIsBeingDestroyedIsNotCalledAgain)
{
    lifetime::Grave<lifetime::PlainWindow> grave;
    lifetime::PlainWindow* object = grave.Make();
    HWND window =
        object->Create(nullptr, L"plain", WS_POPUP | WS_VISIBLE, 0, CRect(20, 20, 220, 120));
    ASSERT_TRUE(::IsWindow(window));
    Tombstone* tomb = nullptr;
    object->onDestroy = [&] {
        object->~PlainWindow();
        tomb = grave.Bury(window);
    };
    Tombstone::calls = 0;
    ::DestroyWindow(window);
    EXPECT_FALSE(::IsWindow(window));
    ASSERT_NE(tomb, nullptr);
    EXPECT_EQ(Tombstone::calls.load(), 0) << "a call went through the ended object";
    tomb->~Tombstone();
}

// A drop shadow that ends while another procedure was put over its own on the
// parent: its procedure stays in the chain and passes every message on to the
// one it replaced, so the parent's object still gets its messages.
namespace lifetime {

WNDPROC g_underHook = nullptr;
LRESULT CALLBACK OverShadow(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    return ::CallWindowProcW(g_underHook, hwnd, msg, wparam, lparam);
}

class CountingWindow : public WEXA::MWindow
{
public:
    int probes = 0;
    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override
    {
        if (msg == WM_APP + 11) ++probes;
        return MWindow::OnWindowMessage(msg, wparam, lparam);
    }
};

}  // namespace lifetime

TEST(WindowLifetime, AShadowEndedUnderAnotherSubclassPassesMessagesOn)
{
    WEXA::MShadow::Initialize(WEXA::Manager::GetInstance(), false);
    lifetime::CountingWindow parent;
    HWND window =
        parent.Create(nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, CRect(20, 20, 220, 120));
    ASSERT_TRUE(::IsWindow(window));
    {
        WEXA::MShadow shadow;
        shadow.ShowShadow(1);
        shadow.SetSize(4);
        shadow.Create(window);
        lifetime::g_underHook = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&lifetime::OverShadow)));
    }
    ::SendMessageW(window, WM_APP + 11, 0, 0);
    ASSERT_EQ(parent.probes, 1);
    // A new shadow for the same window takes the ended one's place in the chain.
    {
        WEXA::MShadow shadow;
        shadow.ShowShadow(1);
        shadow.SetSize(4);
        shadow.Create(window);
        ::SendMessageW(window, WM_APP + 11, 0, 0);
        EXPECT_EQ(parent.probes, 2);
    }
    ::SendMessageW(window, WM_APP + 11, 0, 0);
    EXPECT_EQ(parent.probes, 3);
    parent.DestroyWindow();
}

namespace lifetime {

// A control in a window's engine that notes, as the engine ends it, whether
// the window it lies on still reaches the window object (whose engine is
// then ending under it).
HWND g_probedWindow = nullptr;
int g_probesEnded = 0;
bool g_reachedWhileEnding = false;
class EndingProbe : public WEXA::MControl
{
public:
    EndingProbe(WEXA::MObject* owner, UINT id, CRect rect) : MControl(owner, id, rect, 1, 1, 1) {}
    ~EndingProbe() override
    {
        ++g_probesEnded;
        HWND window = g_probedWindow;
        if (::IsWindow(window) && (::GetWindowLongPtrW(window, GWLP_USERDATA) != 0 ||
                                   ::GetPropW(window, L"Control") != nullptr))
            g_reachedWhileEnding = true;
    }
    void DrawControl(HDC&, CRect) override {}
};
WEXA::MControl* MakeProbe(const WEXA::ControlArgs& a)
{
    return new EndingProbe(a.owner, a.id, a.rect);
}

class ProbedMenu : public WEXA::MMenuWindow
{
public:
    ProbedMenu() : MMenuWindow(nullptr) {}
};

// Makes the window, puts a probe in its engine, then ends the object.
template <class T>
void EndWithAProbeInTheEngine()
{
    auto* object = new T();
    HWND window =
        object->Create(nullptr, L"engine", WS_POPUP | WS_VISIBLE, 0, CRect(30, 30, 230, 130));
    ASSERT_TRUE(::IsWindow(window));
    g_probedWindow = window;
    g_probesEnded = 0;
    g_reachedWhileEnding = false;
    ASSERT_NE(object->GetPaintManager()->CreateControl(object, L"CArea", 901, CRect(0, 0, 20, 20),
                                                       L"", 1, 1),
              nullptr);
    delete object;
    EXPECT_EQ(g_probesEnded, 1);
    EXPECT_FALSE(g_reachedWhileEnding) << "the window reached the object while its engine ended";
    EXPECT_FALSE(::IsWindow(window));
    if (::IsWindow(window)) ::DestroyWindow(window);
    g_probedWindow = nullptr;
}

}  // namespace lifetime

// A dialog, a popup and a menu end: their window is untied from them before
// their engine ends, so that nothing the engine's end sends the window (a
// child window destroyed, a capture let go) reaches an object half ended.
TEST(WindowLifetime, AnEngineWindowIsUntiedBeforeItsEngineEnds)
{
    const WEXA::ControlCreator before = WEXA::RegisterControlClass(L"CArea", &lifetime::MakeProbe);
    {
        SCOPED_TRACE("dialog");
        lifetime::EndWithAProbeInTheEngine<lifetime::ShadowedDialog>();
    }
    {
        SCOPED_TRACE("popup");
        lifetime::EndWithAProbeInTheEngine<WEXA::MPopupWnd>();
    }
    {
        SCOPED_TRACE("menu");
        lifetime::EndWithAProbeInTheEngine<lifetime::ProbedMenu>();
    }
    WEXA::RegisterControlClass(L"CArea", before);
}
