#pragma once
// The page benchmark's probes, from outside the window's thread: the window's
// silence (a WM_NULL every few milliseconds), a bare window beside it, and
// when a colour first shows at a point of the window on the screen.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "BenchClock.h"
#include "OutsideMeasures.h"

namespace benchpages {

// Sends WM_NULL to a window every `periodMs` from a thread of its own and
// keeps, for each, when it was sent and when it was answered. Made with a
// finder, it asks the finder for the window every millisecond until there
// is one, and probes it from then on (a window still being made).
class SilenceProbe
{
public:
    SilenceProbe(HWND window, DWORD periodMs) : SilenceProbe([window] { return window; }, periodMs)
    {}
    SilenceProbe(std::function<HWND()> find, DWORD periodMs)
        : find_(std::move(find)),
          periodMs_(periodMs)
    {
        thread_ = std::thread([this] { Run(); });
    }
    ~SilenceProbe() { Stop(); }
    SilenceProbe(const SilenceProbe&) = delete;
    SilenceProbe& operator=(const SilenceProbe&) = delete;

    // Ends the probing; the last probe is answered first (the window's thread
    // must run its messages meanwhile: `pump` is called until it is).
    template <class Pump>
    void Stop(Pump pump)
    {
        quit_ = true;
        while (!ended_) pump();
        Stop();
    }
    void Stop()
    {
        quit_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The longest wait of a probe sent within [from, to], in milliseconds.
    double Longest(double from, double to) const
    {
        std::lock_guard<std::mutex> hold(lock_);
        double longest = 0;
        for (const auto& probe : probes_)
            if (probe.first >= from && probe.first <= to)
                longest = std::max(longest, probe.second - probe.first);
        return longest;
    }

private:
    void Run()
    {
        HWND window = nullptr;
        while (!quit_ && !(window = find_())) Sleep(1);
        while (!quit_ && window) {
            const double sent = bench::Milliseconds();
            DWORD_PTR result = 0;
            const bool answered =
                SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result) != 0;
            const double back = bench::Milliseconds();
            {
                std::lock_guard<std::mutex> hold(lock_);
                probes_.emplace_back(sent, back);
            }
            if (!answered) break;
            Sleep(periodMs_);
        }
        ended_ = true;
    }

    std::function<HWND()> find_;
    DWORD periodMs_;
    std::atomic<bool> quit_{false}, ended_{false};
    std::thread thread_;
    mutable std::mutex lock_;
    std::vector<std::pair<double, double>> probes_;  // guarded by lock_
};

// The bare window on a thread of its own, running its message loop. Made and
// ended while the calling thread runs its own window's messages (`pump`):
// the system tells the active window of another thread when a window comes
// or goes, and waits for it to answer.
class BareWindowThread
{
public:
    template <class Pump>
    explicit BareWindowThread(Pump pump)
    {
        thread_ = std::thread([this] {
            HWND window = bench::outside::OpenBareWindow();
            window_ = window;
            made_ = true;
            if (window) bench::outside::RunMessageLoop();
        });
        while (!made_) pump();
    }
    template <class Pump>
    void End(Pump pump)
    {
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        std::atomic<bool> joined{false};
        std::thread joiner([&] {
            thread_.join();
            joined = true;
        });
        while (!joined) pump();
        joiner.join();
    }
    ~BareWindowThread()
    {
        if (thread_.joinable()) thread_.join();
    }
    HWND Window() const { return window_; }

private:
    std::atomic<HWND> window_{nullptr};
    std::atomic<bool> made_{false};
    std::thread thread_;
};

// Looks at a point of a window's client area on the screen every few
// milliseconds from a thread of its own, and keeps when a colour the test
// accepts first showed there (0 until it has). The window comes from a
// finder, as the probe's may.
class ShownWatch
{
public:
    ShownWatch(std::function<HWND()> find, POINT client, std::function<bool(COLORREF)> wanted)
        : find_(std::move(find)),
          client_(client),
          wanted_(std::move(wanted))
    {
        thread_ = std::thread([this] { Run(); });
    }
    ~ShownWatch()
    {
        quit_ = true;
        if (thread_.joinable()) thread_.join();
    }
    ShownWatch(const ShownWatch&) = delete;
    ShownWatch& operator=(const ShownWatch&) = delete;
    double ShownAt() const { return shownAt_; }

private:
    void Run()
    {
        HDC screen = GetDC(nullptr);
        while (!quit_ && shownAt_ == 0) {
            HWND window = find_();
            if (window && IsWindowVisible(window)) {
                POINT at = client_;
                ClientToScreen(window, &at);
                const COLORREF c = GetPixel(screen, at.x, at.y);
                if (c != CLR_INVALID && wanted_(c)) shownAt_ = bench::Milliseconds();
            }
            Sleep(3);
        }
        ReleaseDC(nullptr, screen);
    }

    std::function<HWND()> find_;
    POINT client_;
    std::function<bool(COLORREF)> wanted_;
    std::atomic<bool> quit_{false};
    std::atomic<double> shownAt_{0};
    std::thread thread_;
};

}  // namespace benchpages
