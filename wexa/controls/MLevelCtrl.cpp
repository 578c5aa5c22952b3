// MLevelCtrl (the level segments, their label and the click that picks a level)
// and MProgress (the progress bar).
#include "MLevelCtrl.h"

#include <algorithm>

#include "ControlRegistry.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Draws two controls, a row of clickable level segments and a horizontal progress bar, and makes
// both creatable through the control registry. Each one keeps an integer position within a range;
// the setters change it and ask for a repaint only when the stored value really changes. Drawing
// goes into a memory frame that DrawControl rebuilds when it is out of date, and ShowFrame then
// puts the frame on the target DC. The level control also changes through a mouse click, which it
// reports by message, while the running progress bar is moved on by timer calls.
WEXA_REGISTER_CONTROL(MLevelCtrl, new MLevelCtrl(a.owner, a.id, a.rect, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(MProgress, new MProgress(a.owner, a.id, a.rect, a.visible, a.enabled));

// ---- MLevelCtrl ----

MLevelCtrl::MLevelCtrl(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nLevel(0),
      m_nMin(0),
      m_nMax(15),
      m_nSegmentHeight(12),
      m_bShowLabel(1)
{}

MLevelCtrl::~MLevelCtrl() {}

// Clamps to the range: with 0 to 15, a value of 20 is stored as 15. No message is sent from here;
// only a click notifies.
void MLevelCtrl::SetLevelValue(int value)
{
    // A range with the maximum below the minimum holds no level but the minimum.
    const int v = std::max(std::min(value, m_nMax), m_nMin);
    if (v == m_nLevel) return;
    m_nLevel = v;
    paint::Repaint(this, 1);
}

// Stores the bounds without touching the current level, which is clamped only by the next
// SetLevelValue. Set the range first, then the level.
void MLevelCtrl::SetRangeValue(int minimum, int maximum)
{
    m_nMin = minimum;
    m_nMax = maximum;
}

// Both ends count, so 0 to 15 gives 16 segments.
int MLevelCtrl::GetSegmentCount() const
{
    return m_nMax >= m_nMin ? m_nMax - m_nMin + 1 : 0;
}

// The result is relative to the control's own corner, as both the memory frame and the click test
// need. Each segment is followed by a gap of 5: width 320 with 16 segments gives s = (320 - 80) /
// 16 = 15, so segment 2 spans 40 to 55. The remainder of the division stays unused at the right.
// When the gaps use up the width, s is not positive and the rectangle is empty.
CRect MLevelCtrl::GetSegmentRect(int k) const
{
    const int n = GetSegmentCount();
    if (n <= 0 || k < 0 || k >= n) return CRect(0, 0, 0, 0);
    const int s = (m_rcControl.Width() - 5 * n) / n;
    return CRect(k * (s + 5), 0, k * (s + 5) + s, m_nSegmentHeight);
}

void MLevelCtrl::DrawControl(HDC& dc, CRect)
{
    // A frame that is still current skips all the drawing and goes straight to ShowFrame.
    if (!m_bUpdate || !m_hMemDC) {
        if (!paint::BeginFrames(this, dc, 1)) return;
        Gdiplus::Graphics g(m_hMemDC);
        const int n = GetSegmentCount();
        Gdiplus::SolidBrush track(Gdiplus::Color(0xFEA0A0A0));
        Gdiplus::SolidBrush fill(Gdiplus::Color(0xFEFFE100));
        for (int k = 0; k < n; ++k) {
            CRect r = GetSegmentRect(k);
            if (r.IsRectEmpty()) continue;
            g.FillRectangle(&track, r.left, r.top, r.Width(), r.Height());
            // The segment of the level itself is filled too: minimum 0 and level 3 light four
            // segments, and the minimum still lights one. The inset of 1 leaves the track visible
            // as a border.
            if (m_nMin + k <= m_nLevel)
                g.FillRectangle(&fill, r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2);
        }
        if (m_bShowLabel) {
            // The label shows the level itself.
            CString label;
            // The percent sign is passed as an argument, so Format does not read it as a
            // specifier.
            label.Format(L"%s%d%s", m_strTitle.GetString(), m_nLevel, m_nMax == 100 ? L"%" : L"");
            paint::ControlFont font(this);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            const int h = m_rcControl.Height();
            paint::DrawText(g, font.get(), label,
                            Gdiplus::RectF(0.0f, static_cast<float>(m_nSegmentHeight),
                                           static_cast<float>(m_rcControl.Width()),
                                           static_cast<float>(h - m_nSegmentHeight)),
                            m_clrText.GetValue(), Gdiplus::StringAlignmentCenter,
                            Gdiplus::StringAlignmentCenter);
        }
    }
    paint::ShowFrame(this, dc, 0);
}

// Returns 0 only when disabled; a release outside the control or in a gap still returns 1 but
// leaves the level alone.
int MLevelCtrl::OnControlLButtonUp(UINT, CPoint point)
{
    if (!m_bEnabled) return 0;
    if (!m_rcControl.PtInRect(point)) return 1;
    const CPoint local(point.x - m_rcControl.left, point.y - m_rcControl.top);
    const int n = GetSegmentCount();
    for (int k = 0; k < n; ++k) {
        if (!GetSegmentRect(k).PtInRect(local)) continue;
        const int level = m_nMin + k;
        if (level != m_nLevel) {
            // Stored before the message goes out, so a handler that reads the level sees the new
            // one.
            m_nLevel = level;
            SendMessageW(2, static_cast<UINT_PTR>(level), 0);
            paint::Repaint(this, 1);
        }
        break;
    }
    return 1;
}

// ---- MProgress ----

MProgress::MProgress(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nPos(0),
      m_nMax(100),
      m_nTick(0),
      m_nTicksPerStep(3),
      m_nImageMargin(12),
      m_bShowText(0),
      m_nBarHeight(14),
      m_clrLine(0x64050505),
      m_clrFill(0xFFFF3A32),
      m_pBackImage(nullptr),
      m_pForeImage(nullptr),
      m_nBackWidth(0),
      m_nBackHeight(0),
      m_nForeWidth(0),
      m_nForeHeight(0)
{
    SetTextColor(Gdiplus::Color(0xFF808080));
    m_uAlignment = DT_CENTER;
    m_uVAlignment = DT_VCENTER;
    // DrawControl takes the track from the first frame of m_pImage and the fill from the second,
    // which starts at m_nFrameWidth.
    m_nFrameCount = 2;
}

MProgress::~MProgress() {}

void MProgress::Repaint()
{
    paint::Repaint(this, 1);
}

// Too large a value is cut to the maximum, but a negative one is ignored: with maximum 100, 130
// becomes 100 and -1 changes nothing. The return value is the position now in force.
int MProgress::SetProgress(int value)
{
    if (!m_bEnabled) return m_nPos;
    if (value > m_nMax) value = m_nMax;
    if (value < 0) return m_nPos;
    if (value != m_nPos) {
        m_nPos = value;
        Repaint();
    }
    return m_nPos;
}

// A position outside 0 to m_nMax, such as -1, switches the running state alone. Both changes share
// one repaint.
int MProgress::SetRun(int run, int pos)
{
    if (!m_bEnabled) return m_bRunning;
    bool changed = (m_bRunning != run);
    m_bRunning = run;
    if (pos >= 0 && pos <= m_nMax && pos != m_nPos) {
        m_nPos = pos;
        changed = true;
    }
    if (changed) Repaint();
    return m_bRunning;
}

// The image pointer is borrowed: info->pImage keeps ownership, so the control must not delete it.
// On failure the outputs stay untouched and the previous picture remains in use.
static bool TakeImage(ImgResInfo* info, Gdiplus::Image*& image, int& w, int& h)
{
    if (!info || !info->pImage) return false;
    image = info->pImage.get();
    w = info->nWidth;
    h = info->nHeight;
    return true;
}

bool MProgress::SetBackGroundImage(CString file)
{
    if (!m_pManager) return false;
    if (!TakeImage(m_pManager->AddImgResInfo(file, 1), m_pBackImage, m_nBackWidth, m_nBackHeight))
        return false;
    Repaint();
    return true;
}

bool MProgress::SetForeGroundImage(CString file)
{
    if (!m_pManager) return false;
    if (!TakeImage(m_pManager->AddImgResInfo(file, 1), m_pForeImage, m_nForeWidth, m_nForeHeight))
        return false;
    Repaint();
    return true;
}

bool MProgress::SetBackGroundImage(UINT id)
{
    if (!m_pManager) return false;
    if (!TakeImage(m_pManager->AddImgResInfo(id, L"PNG", 1, 1), m_pBackImage, m_nBackWidth,
                   m_nBackHeight))
        return false;
    Repaint();
    return true;
}

bool MProgress::SetForeGroundImage(UINT id)
{
    if (!m_pManager) return false;
    if (!TakeImage(m_pManager->AddImgResInfo(id, L"PNG", 1, 1), m_pForeImage, m_nForeWidth,
                   m_nForeHeight))
        return false;
    Repaint();
    return true;
}

// The product is formed in 64 bits so that a large position cannot overflow it. Width 200 at 50 of
// 100 gives 100; fractions are dropped.
int MProgress::FillWidth(int width) const
{
    // A maximum that is not positive has no scale: nothing is filled.
    if (m_nMax <= 0) return 0;
    return static_cast<int>(static_cast<long long>(width) * m_nPos / m_nMax);
}

void MProgress::DrawControl(HDC& dc, CRect)
{
    if (!m_bUpdate || !m_hMemDC) {
        if (!paint::BeginFrames(this, dc, 1)) return;
        const int W = m_rcControl.Width(), H = m_rcControl.Height();
        const int f = FillWidth(W);
        // A small position can round down to no pixels: width 50 at 1 of 100 gives f = 0.
        const bool fill = m_nPos > 0 && f > 0;
        Gdiplus::Graphics g(m_hMemDC);
        // The foreground picture decides the style; a background picture alone does not select
        // this branch. Next comes the two-frame m_pImage, and last a plain line.
        if (m_pForeImage) {
            // The pictures at their own height, centred in a taller bar: a
            // bar looks the same whatever the height of its rectangle.
            const int bh = m_nBackHeight > 0 ? std::min(H, m_nBackHeight) : H;
            const int fh = m_nForeHeight > 0 ? std::min(H, m_nForeHeight) : H;
            // A picture of height 14 in a bar of height 30 starts at 8.
            const int by = (H - bh) / 2, fy = (H - fh) / 2;
            if (m_pBackImage)
                MRender::DrawImageFrameMID(g, m_pBackImage, CRect(0, by, W, by + bh), 0, 0,
                                           m_nBackWidth, m_nBackHeight, m_nImageMargin, 0,
                                           m_nImageMargin, 0);
            if (fill) {
                // A fill narrower than the margin has no room for the fixed left end, so only the
                // first f columns of the picture are copied, unstretched in width.
                if (f < m_nImageMargin)
                    g.DrawImage(m_pForeImage, Gdiplus::Rect(0, fy, f, fh), 0, 0, f, m_nForeHeight,
                                Gdiplus::UnitPixel);
                else
                    MRender::DrawImageFrameMID(g, m_pForeImage, CRect(0, fy, f, fy + fh), 0, 0,
                                               m_nForeWidth, m_nForeHeight, m_nImageMargin, 0,
                                               m_nImageMargin, 0);
            }
        } else if (m_pImage) {
            MRender::DrawImageFrame(g, m_pImage, CRect(0, 0, W, m_nBarHeight), 0, 0, m_nFrameWidth,
                                    m_nImageHeight, 2);
            if (fill)
                MRender::DrawImageFrame(g, m_pImage, CRect(0, 0, f, m_nBarHeight), m_nFrameWidth, 0,
                                        m_nFrameWidth, m_nImageHeight, 2);
        } else {
            Gdiplus::Pen line{Gdiplus::Color(m_clrLine)};
            g.DrawLine(&line, 1, H - 2, W, H - 2);
            if (fill) {
                Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrFill)};
                // Three rows, H - 3 to H - 1, with the line's row in the middle.
                g.FillRectangle(&brush, 0, H - 3, f, 3);
            }
        }
        if (m_bShowText) {
            CString label;
            label.Format(L"%s%d%s", m_strTitle.GetString(), m_nPos, m_nMax == 100 ? L"%" : L"");
            paint::ControlFont font(this);
            g.SetTextRenderingHint(m_textRenderingHint);
            paint::DrawText(g, font.get(), label,
                            Gdiplus::RectF(static_cast<float>((W - 60) / 2), 0.0f, 60.0f, 20.0f),
                            m_clrText.GetValue(), Gdiplus::StringAlignmentCenter,
                            Gdiplus::StringAlignmentCenter);
        }
    }
    paint::ShowFrame(this, dc, 0);
}

// Returns 1 only when the position moved. With m_nTicksPerStep at 3, that is every third call
// while running and visible.
int MProgress::OnControlTimer()
{
    if (!m_bRunning || !m_bVisible) return 0;
    if (++m_nTick < m_nTicksPerStep) return 0;
    m_nTick = 0;
    ++m_nPos;
    // Wraps on reaching the maximum, so with 100 the step after 99 shows 0 and a running bar never
    // steps onto 100.
    if (m_nPos >= m_nMax) m_nPos = 0;
    Repaint();
    return 1;
}

}  // namespace WEXA
