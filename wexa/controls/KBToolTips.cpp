// KBToolTips: the three-text tip's window, background and argument checks.
#include "KBToolTips.h"

#include "TipWindow.h"

namespace WEXA {

// Passes window messages to this tip's handlers, holds a background picture, mode and parameter
// for it, and checks the texts given for a message. The setters only record what they are given
// and ask for no repaint.
KBToolTips::KBToolTips()
    : m_nBkWidth(0),
      m_nBkHeight(0),
      m_backMode(BACK_MODE_FRAME),
      m_nBackParam(18)
{}

KBToolTips::~KBToolTips() = default;

LONG KBToolTips::OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam)
{
    // The flag, not the value, tells whether a handler took the message, since 0 is also a real
    // answer (OnSize returns it).
    bool answered = false;
    const LONG answer = DispatchHandlers(msg, wparam, lparam, answered);
    if (answered) return answer;
    return MWindow::OnWindowMessage(msg, wparam, lparam);
}

int KBToolTips::OnInitDialog()
{
    return 1;
}

int KBToolTips::OnCreate(CREATESTRUCTW*)
{
    ApplyToolWindowStyles();
    return 0;
}

int KBToolTips::OnSize(UINT, int, int)
{
    if (IsValid()) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

int KBToolTips::OnPaint()
{
    return 1;
}

int KBToolTips::LoadBKImage(CString file)
{
    return tipwindow::LoadSkinImage(file, m_pBkImage, m_nBkWidth, m_nBkHeight);
}

void KBToolTips::SetBackMode(enumBackMode mode, int parameter)
{
    m_backMode = mode;
    m_nBackParam = parameter;
}

int KBToolTips::SetAirBladderMsg(const wchar_t* text1, const wchar_t* text2, const wchar_t*, POINT)
{
    if (!text1) return 0;
    // With no second text, a first text equal to the one held gives 0.
    if (!text2 && m_strText1 == text1) return 0;
    return 1;
}

}  // namespace WEXA
