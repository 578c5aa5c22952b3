#pragma once
// KeyboardScope: which keyboard the pages are for, the one rule of "which
// keyboard is this for". Its currency is the load.
//
// The window's pages are loaded for one keyboard (a model: the window keeps
// one database, one layout and one device state at a time). A load begins
// when the window moves to a keyboard (a card picked, a scan that chose
// another model) or the keyboard picked goes or comes back (unplugged,
// plugged, asleep, awake); each has its serial. A load is shown once the
// pages hold its model's data (the worker's profile read for it has ended,
// or they held that model's data already) and every page has forgotten the
// choices made before it (WindowPage.h, on the window's thread: Forgotten).
// What the owner chooses on the pages (a key and a tile, an animation and a
// frame, a mode, a macro, a profile row) belongs to the load shown when they
// acted, and so does everything it makes:
//   - the gate: the owner's input reaches a page only while a load is shown;
//   - the act: a thread acts for one load at a time (Acting): the window's
//     thread for the load shown when the input or message came, the worker
//     for the load of the task in hand;
//   - the stamp: every task names its load and that load's keyboard; the
//     worker drops it, unperformed, unless its load is still the current one;
//   - the store limit: what a thread stores while it acts for a load goes
//     only into that load's keyboard's file, and only while the load is
//     still shown (KeyboardRule::Act, DeviceDataDB::ForModel).
// A page shown before its keyboard's load ends acts for no load: it stores
// and sends nothing (the load applies what it must).
// Any thread reads and changes it. Its lock is a leaf: nothing else is locked
// while it is held (the database asks it under its own lock). What a caller
// runs under it (Keep: the setting that names the pick written) locks nothing
// of the program's.
#include <functional>
#include <mutex>

class KeyboardScope
{
public:
    // Any thread: the window moved to the keyboard of the model (or the one
    // picked went or came back). Returns the new load's serial.
    unsigned Change(int model, const std::function<void()>& keep = {})
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const unsigned load = ChangeLocked(model);
        if (keep) keep();
        return load;
    }
    // What names the pick outside the window (the setting a scan and the
    // next start read), kept together with a change: no other change and no
    // other keep comes between the two.
    using Keep = std::function<void()>;
    // The window's thread: the owner picked a keyboard (as Change), and
    // `keep` names it.
    unsigned ChangeByOwner(int model, const Keep& keep = {})
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ownerLoad = ChangeLocked(model);
        if (keep) keep();
        return m_load;
    }
    // The worker's own change (a scan chose another model, the keyboard
    // picked went or came back, a pick taken up), acting for the load
    // `acting`: after a pick the owner made since that load began nothing
    // changes and the result is 0: the pick is the owner's.
    unsigned ChangeFrom(unsigned acting, int model, const Keep& keep = {})
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (int(m_ownerLoad - acting) > 0) return 0;
        const unsigned load = ChangeLocked(model);
        if (keep) keep();
        return load;
    }
    // The worker, acting for the load `acting`: `keep` runs unless the owner
    // picked a keyboard since that load began (what names the pick is then
    // the owner's, never a model the worker read before the pick). Whether
    // it ran.
    bool KeepUnlessOwnerPickedSince(unsigned acting, const Keep& keep)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (int(m_ownerLoad - acting) > 0) return false;
        keep();
        return true;
    }
    // Whether the owner picked a keyboard after the load began.
    bool OwnerPickedSince(unsigned load) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return int(m_ownerLoad - load) > 0;
    }
    // The current load and its keyboard, read together.
    unsigned Current(int& picked) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        picked = m_picked;
        return m_load;
    }
    // The worker: the device state (database, layout, key maps) is replaced
    // by the model's. When the pages hold another model's data, no load is
    // shown until the load ends (Loaded).
    void Loading(int model)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_pagesModel != model) m_pagesModel = 0;
    }
    // The worker: the load ended; its model's data is on the pages. A load
    // that is not the current one any more changes nothing.
    void Loaded(unsigned load)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (load == m_load) m_pagesModel = m_picked;
    }
    // The window's thread: every page forgot its choices up to this load.
    void Forgotten(unsigned load)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (int(load - m_forgotten) > 0) m_forgotten = load;
    }

    int Picked() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_picked;
    }
    // The current load (the newest change).
    unsigned Load() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_load;
    }
    // The load the pages show; 0 while none is (a load not yet ended, or
    // choices not yet forgotten).
    unsigned Shown() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return ShownLocked();
    }
    bool IsShown(unsigned load) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return load && ShownLocked() == load;
    }
    // Whether the load is still the current one (no change came after it).
    bool IsCurrent(unsigned load) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return load && load == m_load;
    }
    // The keyboard (device type) of the load while it is the current one; 0
    // for an older load or none.
    int ModelOf(unsigned load) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return load && load == m_load ? m_picked : 0;
    }
    // The current load while the model's keyboard is the one picked; 0 once
    // another is (what is read of the model's keyboard then holds for no
    // load).
    unsigned LoadOf(int model) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return model == m_picked ? m_load : 0;
    }
    // Whether the load's keyboard is the one picked now, no other picked
    // since it (the same keyboard gone and back, or asleep and awake, is
    // still its keyboard): what was learnt of the keyboard in that load holds
    // for the current one. False for load 0.
    bool SameKeyboardSince(unsigned load) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return load && int(load - m_keyboardFrom) >= 0 && int(m_load - load) >= 0;
    }
    // The model whose data the pages hold (0: none, or being replaced).
    int LoadedModel() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_pagesModel;
    }
    // Whether the owner's input on the pages may act now.
    bool PagesCurrent() const { return Shown() != 0; }

    // The load the calling thread acts for while one lives on it (the
    // innermost counts): what it queues is stamped with it. ActingLoad says
    // whether one lives and which.
    class Acting
    {
    public:
        explicit Acting(unsigned load) : m_load(load), m_outer(t_acting) { t_acting = this; }
        ~Acting() { t_acting = m_outer; }
        Acting(const Acting&) = delete;
        Acting& operator=(const Acting&) = delete;
        // The innermost one acts for a new load from now on (the worker's
        // device change makes the load it goes on with).
        static void MoveTo(unsigned load)
        {
            if (t_acting) t_acting->m_load = load;
        }
        static bool Current(unsigned& load)
        {
            if (!t_acting) return false;
            load = t_acting->m_load;
            return true;
        }

    private:
        unsigned m_load;
        Acting* m_outer;
        static inline thread_local Acting* t_acting = nullptr;
    };

private:
    unsigned ChangeLocked(int model)
    {
        if (model != m_picked) m_keyboardFrom = m_load + 1;
        m_picked = model;
        return ++m_load;
    }
    unsigned ShownLocked() const
    {
        return m_pagesModel && m_pagesModel == m_picked && m_forgotten == m_load ? m_load : 0;
    }

    mutable std::mutex m_lock;
    int m_picked = 0;
    int m_pagesModel = 0;  // the model whose data the pages hold (0: none, or being replaced)
    unsigned m_load = 0;
    unsigned m_ownerLoad = 0;  // the load the owner's last pick made
    unsigned m_forgotten = 0;
    unsigned m_keyboardFrom = 1;  // the first load of the keyboard picked now
};
