#pragma once
// KeyboardRule: which keyboard the pages are for, as one object the window
// asks (KeyboardScope.h says what the rule keeps; WindowPage.h what a page
// does when the keyboard changes). It holds:
//   - the change: the window moves to another keyboard, or the one picked
//     goes or comes back; every page of its list forgets the choices it held,
//     on the window's thread;
//   - the gate: the owner's input on a control, and the window's private
//     messages, act only while the pages are current, and only on a page the
//     picked keyboard's model has; a store made meanwhile goes only into that
//     keyboard's file;
//   - the table: the page of every control id, built from the first and last
//     id each ids header names. It fails closed: an id of no page's range,
//     and a private message the window does not name as its own, are gated as
//     a page's. The window's own controls, which act for no keyboard, are
//     named here one by one; its messages, with what each acts for, in the
//     one list of WindowMessages.h;
//   - the list of pages, which every "for each page" loop goes through;
//   - the pages each model shows (ModelPages), by its connection mode and
//     what its capability read said.
#include <windows.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mainwnd/KeyboardScope.h"
#include "mainwnd/ModelPages.h"
#include "services/db/DeviceDataDB.h"

class WindowPage;
struct Connection;

class KeyboardRule
{
public:
    // What an input is for, besides a main-tab position: no keyboard (the
    // window's own controls and messages), or the keyboard on any page.
    static constexpr int kNoKeyboard = -2;
    static constexpr int kAnyPage = -1;

    // What the rule asks of the window.
    class Window
    {
    public:
        // The window's handle, null before it is made.
        virtual HWND Handle() const = 0;
        // The keys picked on the keyboard picture cleared (window's thread).
        virtual void ClearPickedKeys() = 0;
        // The model's name of a device type (its database file's), empty for none.
        virtual std::wstring ModelName(int deviceType) const = 0;
        // Whether the window has the LCD page.
        virtual bool HasLcdPage() const = 0;

    protected:
        ~Window() = default;
    };

    KeyboardRule(KeyboardScope& scope, const Connection& connection, Window& window);
    KeyboardRule(const KeyboardRule&) = delete;
    KeyboardRule& operator=(const KeyboardRule&) = delete;

    // ---- the table ----
    // The page of a control id: a main-tab position, kAnyPage or kNoKeyboard.
    // An id of no range is kAnyPage.
    static int PageOfControl(UINT id);
    // The page a message of the window acts for (the same values), as the
    // window's list names it (WindowMessages.h); a message outside the
    // private range (WM_USER to 0xBFFF) is kNoKeyboard (the system's and the
    // registered ones: input reaches the controls by their ids), a private
    // one the list does not name is kAnyPage. `hookPurpose`: the page the
    // keyboard hook captures for (PageHost::HookPurpose).
    static int PageOfMessage(UINT msg, int hookPurpose);

    // ---- the list of pages ----
    // The pages, once their controls are built (the window's thread). Until
    // then a change forgets nothing on them.
    void SetPages(std::vector<WindowPage*> pages) { m_pages = std::move(pages); }
    const std::vector<WindowPage*>& Pages() const { return m_pages; }

    // ---- the change ----
    // Any thread: the window moved to the keyboard of the model, or the one
    // picked went or came back. On the window's thread the pages forget at
    // once; elsewhere the window is sent `changedMessage` (wParam: the load)
    // and forgets when it takes it (Changed). Elsewhere too, a thread that
    // acts for a load (KeyboardScope::Acting) changes the keyboard only when
    // the owner picked none since that load began (a change on the window's
    // thread is the owner's pick): else nothing changes, and the result is
    // false. `keep` (the setting that names the pick written) runs with the
    // change, under the rule's lock, when the change is made.
    bool Change(int model, UINT changedMessage, const KeyboardScope::Keep& keep = {});
    // Window's thread, the change's message: false when a later change has
    // been handled, or will be. Else the pages forgot.
    bool Changed(unsigned load);
    // Window's thread: the picture's picked keys and every page's choices
    // cleared (WindowPage::KeyboardChanged), for the load.
    void Forget(unsigned load);

    // ---- the gate ----
    // Whether the owner's input for the page (PageOfControl, PageOfMessage)
    // may act now: on the window's thread while the pages are the picked
    // keyboard's and the page is one its model has; always on another
    // thread, where only the program's own changes of controls are reported.
    bool MayAct(int page) const;
    // While one lives, what the calling thread does is for the load: the
    // tasks it queues carry it, and what it stores goes only into that load's
    // keyboard's file, and only while the load is still the one shown (the
    // owner's input, and a page asked for by a keyboard that came or went) or
    // still the current one (the worker's own work for it:
    // DeviceDataDB::ForModel). For load 0 nothing is stored.
    class Act
    {
    public:
        enum class Kind {
            Owner,    // the owner's input: its stores while the load is shown
            Request,  // a page a keyboard's coming or going asked for: the same,
                      // but no question of the owner's is asked for it
            Worker,   // the worker's own work: its stores while the load is current
        };
        Act(const KeyboardScope& scope, const std::wstring& modelName, unsigned load,
            Kind kind = Kind::Owner);
        ~Act() { t_act = m_outer; }
        Act(const Act&) = delete;
        Act& operator=(const Act&) = delete;
        // Whether the calling thread acts for the owner: an Owner act is the
        // innermost, or none lives (the window's own controls).
        static bool ForOwner();

    private:
        KeyboardScope::Acting m_acting;
        DeviceDataDB::ForModel m_files;
        Kind m_kind;
        const Act* m_outer;
        static inline thread_local const Act* t_act = nullptr;
    };
    // An act for the load, of its keyboard's model (the window's callers).
    Act ActFor(unsigned load, Act::Kind kind) const
    {
        return Act(m_scope, m_window.ModelName(m_scope.ModelOf(load)), load, kind);
    }
    // The input for the page, run only when it may act, for the load shown
    // (Act); 0 when dropped.
    LONG ForPickedKeyboard(int page, const std::function<LONG()>& act) const;
    // The same for input handled in place: false when it may not act; else
    // `acting` holds the input to the load shown until it goes.
    bool Admit(int page, std::optional<Act>& acting) const;

    // ---- the pages each model shows ----
    // The pages of a device type, by the connection known now and its
    // capability read.
    ModelPages PagesOf(int deviceType) const;
    // The worker read the keyboard's capabilities: whether it has the matrix
    // screen.
    void CapabilityRead(int deviceType, bool matrixScreen);

private:
    bool OnWindowThread() const;

    KeyboardScope& m_scope;
    const Connection& m_connection;
    Window& m_window;
    std::vector<WindowPage*> m_pages;
    // The last capability read: its device type times 2, plus 1 when the
    // keyboard has the matrix screen (0: none read).
    std::atomic<int> m_capability{0};
};
