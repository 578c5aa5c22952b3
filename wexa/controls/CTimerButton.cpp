// CTimerButton: the countdown after the title and the click it makes when the
// time is up.
#include "CTimerButton.h"

#include "ControlRegistry.h"
#include "PaintManager.h"
#include "controls/ButtonPaint.h"
#include "framework/WindowUtil.h"

namespace WEXA {

// Counts ten seconds down behind the title and sends the click message by itself when they are
// over. SetRun starts or stops the count, OnControlTimer repaints the label and notices the end,
// and DeliverExpiry sends the message on the window's thread. The timer call may come on another
// thread: m_nExpired then holds the expiry until a call on the right thread picks it up. A click
// by the user ends the count first.
WEXA_REGISTER_CONTROL(CTimerButton,
                      new CTimerButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));

using buttonpaint::Repaint;

namespace {

// DrawControl counts down from a 10 of its own, which has to change together with this value.
const DWORD kCountdownMs = 10000;
// Shorter than a second, so the label keeps up with the seconds.
const DWORD kRepaintMs = 800;
// The button's own window timer while the countdown runs: it ends the
// countdown on the window's thread.
const UINT kWindowTimerKey = 1;
const UINT kWindowTimerMs = 100;

}  // namespace

CTimerButton::CTimerButton(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                           int enabled)
    : PushControl(owner, id, rect, title, visible, enabled),
      m_nFrameSize(4),
      m_dwStartTick(0),
      m_dwLastRepaint(0),
      m_nRunning(0),
      m_pClock(nullptr),
      m_nExpired(0)
{
    m_uAlignment = 1;
    m_bRunTimer = 1;
}

CTimerButton::~CTimerButton() = default;

void CTimerButton::InitControl(PaintManager*)
{
    AddMTimer();
}

// With no live window there is no thread to wait for, so the answer is true and an expiry can
// still be delivered.
bool CTimerButton::OnWindowThread() const
{
    HWND wnd = m_pManager ? m_pManager->GetPaintWnd() : nullptr;
    if (!IsLiveWindow(wnd)) return true;
    return ::GetWindowThreadProcessId(wnd, nullptr) == ::GetCurrentThreadId();
}

void CTimerButton::DeliverExpiry()
{
    if (!m_nExpired.load() || !OnWindowThread()) return;
    // The exchange lets a single caller through, so one expiry sends one message even if two calls
    // meet here.
    if (!m_nExpired.exchange(0)) return;
    if (m_pManager) m_pManager->KillTimer(this, kWindowTimerKey);
    SendMessageW(2, 0, 0);
}

// Starting again restarts the full time and drops an expiry not yet delivered. A disabled button
// changes nothing and returns the running value it has.
int CTimerButton::SetRun(int run)
{
    if (!m_bEnabled) return m_nRunning.load();
    m_nRunning = run;
    m_dwLastRepaint = 0;
    m_dwStartTick = Now();
    m_nExpired = 0;
    Repaint(this, 1);
    if (m_pManager) {
        if (run)
            m_pManager->SetTimer(this, kWindowTimerKey, kWindowTimerMs);
        else
            m_pManager->KillTimer(this, kWindowTimerKey);
    }
    return run;
}

int CTimerButton::OnControlTimer()
{
    // Comes first because the expiry may have been noted on another thread, when m_nRunning was
    // already 0.
    DeliverExpiry();
    if (!m_nRunning.load() || !m_bVisible) return 0;
    const DWORD now = Now();
    // The unsigned difference stays right when the tick count wraps. The end is tested after this
    // return, so it can be noticed up to about a repaint interval late.
    if (now - m_dwLastRepaint.load() <= kRepaintMs) return 1;
    m_dwLastRepaint = now;
    Repaint(this, 1);
    if (now - m_dwStartTick.load() > kCountdownMs) {
        m_nRunning = 0;
        m_nExpired = 1;
        DeliverExpiry();
    }
    return 1;
}

int CTimerButton::SetControlFocus(int focus)
{
    if (!m_bEnabled) return 0;
    if (focus == m_bFocused) return 1;
    m_bFocused = focus;
    Repaint(this, 1);
    return 1;
}

int CTimerButton::OnControlLButtonUp(UINT, CPoint point)
{
    return PushRelease(point, Click::AfterRepaint, [this] {
        // The count and any waiting expiry are cleared before the message, so this click is not
        // followed by a second one from the timer.
        m_nRunning = 0;
        m_nExpired = 0;
        if (m_pManager) m_pManager->KillTimer(this, kWindowTimerKey);
        SendMessageW(2, 0, 0);
    });
}

int CTimerButton::OnControlKeyDown(UINT, UINT, UINT)
{
    return 0;
}

void CTimerButton::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (buttonpaint::NeedsRender(this, 4)) {
        if (!buttonpaint::BeginStrip(this, dc, 4)) return;
        Gdiplus::Graphics g(m_hMemDC);
        CString text = m_strTitle;
        if (m_nRunning.load() && !m_strTitle.IsEmpty()) {
            // Started seconds count in full: 3400 ms elapsed gives 10 - 3, shown as (7s) after the
            // title. An empty title shows no countdown.
            const DWORD elapsed = Now() - m_dwStartTick.load();
            text.Format(L"%s(%ds)", static_cast<const wchar_t*>(m_strTitle),
                        10 - static_cast<int>(elapsed / 1000));
        }
        for (int i = 0; i < 4; ++i) {
            buttonpaint::DrawFaceFrame(g, this, i < m_nFrameCount ? i : 0,
                                       CRect(i * w, 0, i * w + w, h), m_nFrameSize);
            // The focus frame is part of the strip, which is why SetControlFocus asks for a new
            // one.
            if (m_bFocused) {
                Gdiplus::Pen dots(Gdiplus::Color(0xFE4CFF29), 1.0f);
                dots.SetDashStyle(Gdiplus::DashStyleDot);
                g.DrawRectangle(&dots, i * w + 6, 2, w - 12, h - 4);
            }
            const float d = i == 2 ? 1.0f : 0.0f;
            buttonpaint::DrawButtonText(
                g, this, text,
                Gdiplus::RectF(i * w + d, d, static_cast<float>(w), static_cast<float>(h)),
                i == 3 ? Gdiplus::Color(0xFF808080) : m_clrText, buttonpaint::TextAlign::Centre,
                false);
        }
    }
    buttonpaint::CopyFrame(this, dc, m_nState);
}

}  // namespace WEXA
