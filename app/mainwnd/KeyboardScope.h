#pragma once
// KeyboardScope: which keyboard the pages are for, the one rule of "which
// keyboard is this for".
//
// The window's pages are loaded for one keyboard (a model: the window keeps
// one database, one layout and one device state at a time). What the owner
// chooses on them (a key and a tile, an animation and a frame, a mode, a
// macro, a profile row) belongs to that keyboard and to the load it was made
// in. Three things keep it so:
//   - a change: the window moves to another keyboard (a card picked, a scan
//     that chose another model), or the keyboard picked goes or comes back
//     (unplugged, plugged, asleep, awake). Each change is a new load; the
//     window then has every page forget the choices it held (WindowPage.h), on the
//     window's thread, and says so here (Forgotten);
//   - the gate: the owner's input reaches a page, or a page's menu or hook
//     message acts, only while PagesCurrent: the pages show the data of the
//     keyboard picked and have forgotten every choice made before its last
//     change. Until then the input is dropped (the page still shows what it
//     was loaded with, or the window is about to leave it);
//   - the stamp: every task a page queues names the keyboard it is for, and
//     the worker drops it, unperformed, when that keyboard is no longer the
//     one picked; and a change a page stores while its input is handled goes
//     only into that keyboard's file (DeviceDataDB::ForModel).
// Any thread reads and changes it: every member is an atomic.
#include <atomic>

class KeyboardScope
{
public:
    // Any thread: the window moved to the keyboard of the model (or the one
    // picked went or came back). Returns the new load's serial.
    unsigned Change(int model)
    {
        m_picked = model;
        return ++m_load;
    }
    // The worker: the pages show the data of this model now (a profile load
    // for it has ended).
    void Loaded(int model) { m_loadedModel = model; }
    // The window's thread: every page forgot its choices up to this load.
    void Forgotten(unsigned load)
    {
        unsigned before = m_forgotten.load();
        while (int(load - before) > 0 && !m_forgotten.compare_exchange_weak(before, load)) {}
    }

    int Picked() const { return m_picked; }
    int LoadedModel() const { return m_loadedModel; }
    unsigned Load() const { return m_load; }
    // Whether the owner's input on the pages may act now.
    bool PagesCurrent() const
    {
        return m_loadedModel.load() == m_picked.load() && m_forgotten.load() == m_load.load();
    }
    // Whether a write made for the model may still be performed.
    bool StillPicked(int model) const { return model == m_picked.load(); }

private:
    std::atomic<int> m_picked{0};
    std::atomic<int> m_loadedModel{0};
    std::atomic<unsigned> m_load{0};
    std::atomic<unsigned> m_forgotten{0};
};
