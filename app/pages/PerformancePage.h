#pragma once
// PerformancePage: the performance page (page panel 78): four switches and two
// lists, each one configuration value of the current profile; every change
// stores its value and queues the settings-block write (task 16), which sends
// all six read again from the profile.
#include <windows.h>

#include <atomic>

#include "pages/WindowPage.h"
#include "CRect.h"
#include "CString.h"

class PageHost;

class PerformancePage final : public WindowPage
{
public:
    explicit PerformancePage(PageHost& host) : m_host(host) {}

    // Its switches are loaded again with the keyboard's settings; what the
    // page showed of the keyboard before is not this one's.
    void KeyboardChanged() override { m_known = false; }
    // Builds the controls on the page panel (once, with the frame).
    void Build();
    // Places the controls in the window's client rectangle.
    void Layout(CRect client) const;
    // Shows the six stored values of the current profile (no event, no task).
    // A value that cannot be read (the file held by another program) shows
    // as the page last read or stored it.
    void Load() const;
    // Names the sleep times again in the window's language.
    void Relabel() const;
    // A switch or list changed by the owner: stores its value and queues the
    // write, which carries the six values the file holds then. A change the
    // file refuses (the owner told) is sent nowhere and the control shows the
    // stored value again. Result 1; 0 for an id that is not one of the page's.
    LONG OnChanged(UINT id);

    // A sleep time's label, with its unit in the window's language.
    CString SleepTimeLabel(int minutes) const;

private:
    static const int kOptionCount = 6;
    PageHost& m_host;
    // The values as last read from or stored in the file, in the order of
    // the page's options (Load runs on the worker too).
    mutable std::atomic<int> m_shown[kOptionCount] = {};
    mutable std::atomic<bool> m_known{false};
};
