// DialogCloseLatch: a close request kept until the dialog's window exists,
// posted once it does.
#include "DialogCloseLatch.h"

#include "MDialog.h"

// Three states under one mutex decide what a close request does: Request stores, posts or drops
// it, Attach moves NotShown to Shown, and Detach ends in Gone. Nothing leads back from Gone, so
// one latch serves one window.
void DialogCloseLatch::Request(UINT result)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_requested = true;
    switch (m_state) {
        case State::NotShown:
            m_pending = true;
            // A later early request replaces the earlier one: Request(1) and then Request(2)
            // before Attach lead to a single close message with 2.
            m_result = result;
            break;
        case State::Shown: ::PostMessageW(m_window, WEXA::WM_USER_CLOSE_WINDOW, result, 0); break;
        case State::Gone: break;
    }
}

void DialogCloseLatch::Attach(HWND window)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_state != State::NotShown || !window) return;
    m_state = State::Shown;
    m_window = window;
    if (m_pending) {
        m_pending = false;
        ::PostMessageW(m_window, WEXA::WM_USER_CLOSE_WINDOW, m_result, 0);
    }
}

void DialogCloseLatch::Detach()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state = State::Gone;
    m_window = nullptr;
    m_pending = false;
}

bool DialogCloseLatch::Requested() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requested;
}

bool DialogCloseLatch::Attached() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state == State::Shown;
}
