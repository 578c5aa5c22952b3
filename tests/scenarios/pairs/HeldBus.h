#pragma once
#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "SimKeyboard.h"

namespace pairs {

// The bus held by another thread: what the worker sends meanwhile waits in
// the bus until Release, which may change a device first, under the same
// hold. `settleMs`: how long the constructor lets the worker run into the
// hold (its idle step polls the keyboard all the time).
class HeldBus
{
public:
    explicit HeldBus(sim::SimHidBus& bus, DWORD settleMs = 0)
    {
        m_thread = std::thread([this, &bus] {
            bus.Change([this] {
                std::unique_lock<std::mutex> lock(m_lock);
                m_held = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
                if (m_then) m_then();
            });
        });
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_held; });
        lock.unlock();
        if (settleMs) ::Sleep(settleMs);
    }
    ~HeldBus() { Release(); }
    void Release(std::function<void()> then = {})
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_released) return;
            m_then = std::move(then);
            m_released = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false, m_released = false;
    std::function<void()> m_then;
    std::thread m_thread;
};

}  // namespace pairs
