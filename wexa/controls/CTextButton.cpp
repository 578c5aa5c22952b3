// The text, upgrade and download buttons: their faces and the push rules they
// follow.
#include "CTextButton.h"

#include <algorithm>

#include "ControlRegistry.h"
#include "controls/ButtonPaint.h"

namespace WEXA {

// Draws three kinds of push button, each from a cached strip whose frames 0 to 3 stand for the
// values of m_nState. A setter that changes what the strip shows asks for a repaint, and the next
// DrawControl builds the strip again and copies out the frame for the state. The text button has
// no face, just one colour per state. The upgrade button can add a red badge, and the download
// button swaps its four frames for a single progress picture while its progress is above zero.
WEXA_REGISTER_CONTROL(CTextButton,
                      new CTextButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(UpgradeButton,
                      new UpgradeButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));
WEXA_REGISTER_CONTROL(DownloadButton,
                      new DownloadButton(a.owner, a.id, a.rect, a.title, a.visible, a.enabled));

using buttonpaint::Repaint;

namespace {

const Gdiplus::Color kGreyText(0xFF808080);

// Gives the place of frame i in the strip. d moves the box without shrinking it: i = 2, w = 100, h
// = 30 and d = 1 give left 201, top 1 and still 100 by 30.
Gdiplus::RectF FrameRect(int i, int w, int h, float d)
{
    return Gdiplus::RectF(i * w + d, d, static_cast<float>(w), static_cast<float>(h));
}

}  // namespace

// ---- CTextButton ----

CTextButton::CTextButton(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                         int enabled)
    : PushControl(owner, id, rect, title, visible, enabled),
      m_clrHover(0xFF4977E5),
      m_clrDown(0xFF4977E5),
      m_clrDisabled(0xFF808080)
{}

CTextButton::~CTextButton() = default;

void CTextButton::SetTextButtonColor(Gdiplus::Color normal, Gdiplus::Color hover,
                                     Gdiplus::Color down, Gdiplus::Color disabled)
{
    SetTextColor(normal);
    m_clrHover = hover;
    m_clrDown = down;
    m_clrDisabled = disabled;
    // The colours are drawn into the strip, so it has to be built again and not just copied.
    Repaint(this, 1);
}

int CTextButton::OnControlLButtonUp(UINT, CPoint point)
{
    // Asks for the click ahead of the repaint, where CTimerButton asks for it after.
    return PushRelease(point, Click::BeforeRepaint, [this] { SendMessageW(2, 0, 0); });
}

void CTextButton::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (buttonpaint::NeedsRender(this, 4)) {
        if (!buttonpaint::BeginStrip(this, dc, 4)) return;
        Gdiplus::Graphics g(m_hMemDC);
        // The order is that of the states, since m_nState picks the frame to copy: normal, hover,
        // down, disabled.
        const Gdiplus::Color colors[4] = {m_clrText, m_clrHover, m_clrDown, m_clrDisabled};
        for (int i = 0; i < 4; ++i) {
            // The pressed text moves one pixel down only.
            Gdiplus::RectF layout(static_cast<float>(i * w), i == 2 ? 1.0f : 0.0f,
                                  static_cast<float>(w), static_cast<float>(h));
            buttonpaint::DrawButtonText(
                g, this, m_strTitle, layout, colors[i], buttonpaint::TextAlign::Centre, false,
                Gdiplus::TextRenderingHintClearTypeGridFit, static_cast<float>(m_nFontWidth));
        }
    }
    buttonpaint::CopyFrame(this, dc, m_nState);
}

// ---- UpgradeButton ----

UpgradeButton::UpgradeButton(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                             int enabled)
    : PushControl(owner, id, rect, title, visible, enabled),
      m_nFrameSize(8),
      m_nUpgradeStatus(0)
{
    m_uAlignment = 1;
}

UpgradeButton::~UpgradeButton() = default;

// A status equal to the present one causes no repaint. For drawing, zero means no badge and any
// other value means the badge.
void UpgradeButton::SetUpgradeStatus(int status)
{
    if (status == m_nUpgradeStatus) return;
    m_nUpgradeStatus = status;
    Repaint(this, 1);
}

int UpgradeButton::OnControlKeyDown(UINT, UINT, UINT)
{
    return 0;
}

void UpgradeButton::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (buttonpaint::NeedsRender(this, 4)) {
        if (!buttonpaint::BeginStrip(this, dc, 4)) return;
        Gdiplus::Graphics g(m_hMemDC);
        for (int i = 0; i < 4; ++i) {
            const int frame = i < m_nFrameCount ? i : 0;
            // An image frame of exactly the button's size is copied as it is: a button of 120 by
            // 30 takes this way with an image frame 120 wide and 30 high. Other sizes go through
            // DrawFaceFrame with m_nFrameSize.
            if (m_pImage && m_nFrameWidth == w && m_nImageHeight == h)
                g.DrawImage(m_pImage, Gdiplus::Rect(i * w, 0, w, h), frame * w, 0, w, h,
                            Gdiplus::UnitPixel);
            else
                buttonpaint::DrawFaceFrame(g, this, frame, CRect(i * w, 0, i * w + w, h),
                                           m_nFrameSize);
            // The pressed frame 2 moves its text one pixel right and down, and the disabled frame
            // 3 writes it in grey.
            buttonpaint::DrawButtonText(
                g, this, m_strTitle, FrameRect(i, w, h, i == 2 ? 1.0f : 0.0f),
                i == 3 ? kGreyText : m_clrText, buttonpaint::TextAlign::Centre, false);
            if (!m_nUpgradeStatus) continue;
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            Gdiplus::SolidBrush red(Gdiplus::Color(0xFFFF0000));
            // The badge is a circle 16 pixels wide in the top right corner of each frame: with w =
            // 100, frame 1 has it from x = 184 to 200.
            g.FillEllipse(&red, i * w + w - 16, 0, 16, 16);
            // The badge reads 1 whatever the status value is, because the status is not a count.
            // The digit's box starts one pixel inside the circle.
            buttonpaint::DrawButtonText(
                g, this, L"1",
                Gdiplus::RectF(static_cast<float>(i * w + w - 15), 1.0f, 16.0f, 16.0f), m_clrText,
                buttonpaint::TextAlign::Centre, false, m_textRenderingHint, 8.0f);
        }
    }
    buttonpaint::CopyFrame(this, dc, m_nState);
}

// ---- DownloadButton ----

DownloadButton::DownloadButton(MObject* owner, UINT id, CRect rect, const wchar_t* title,
                               int visible, int enabled)
    : PushControl(owner, id, rect, title, visible, enabled),
      IconStrip(4),
      m_nFrameSize(8),
      m_rcText{0, 0, 0, 0},
      m_nProgress(0)
{
    m_uAlignment = 1;
}

DownloadButton::~DownloadButton() = default;

// A new value rebuilds the picture. Zero or less brings back the title and the four state frames.
void DownloadButton::SetDownloadProcess(int percent)
{
    if (percent == m_nProgress) return;
    m_nProgress = percent;
    Repaint(this, 1);
}

int DownloadButton::SetIconImage(const wchar_t* file, int frames)
{
    return LoadIconStrip(file, frames);
}

int DownloadButton::OnControlKeyDown(UINT, UINT, UINT)
{
    return 0;
}

void DownloadButton::DrawControl(HDC& dc, CRect)
{
    const int w = m_rcControl.Width();
    const int h = m_rcControl.Height();
    if (w <= 0 || h <= 0) return;
    if (m_nProgress > 0) {
        // Progress looks the same in every pointer state, so one frame is enough. The count given
        // here has to match the one for BeginStrip, and the copy below takes frame 0.
        if (buttonpaint::NeedsRender(this, 1)) {
            if (!buttonpaint::BeginStrip(this, dc, 1)) return;
            Gdiplus::Graphics g(m_hMemDC);
            buttonpaint::DrawFaceFrame(g, this, 0, CRect(0, 0, w, h), m_nFrameSize);
            // Whole pixels, rounded down: w = 150 at 33 percent gives 4950 / 100 = 49. A narrow
            // button at a low percentage can come to 0, and then no filled part is drawn.
            const int fill = w * m_nProgress / 100;
            // The filled part uses face frame 1 over the frame 0 background, or frame 0 again when
            // the image has no second frame.
            if (fill > 0)
                buttonpaint::DrawFaceFrame(g, this, m_nFrameCount > 1 ? 1 : 0, CRect(0, 0, fill, h),
                                           m_nFrameSize);
            CString percent;
            // The doubled percent sign prints one, as in 45%.
            percent.Format(L"%d%%", m_nProgress);
            buttonpaint::DrawButtonText(g, this, percent, FrameRect(0, w, h, 0.0f), m_clrText,
                                        buttonpaint::TextAlign::Centre, false);
        }
        buttonpaint::CopyFrame(this, dc, 0);
        return;
    }
    if (buttonpaint::NeedsRender(this, 4)) {
        if (!buttonpaint::BeginStrip(this, dc, 4)) return;
        Gdiplus::Graphics g(m_hMemDC);
        for (int i = 0; i < 4; ++i) {
            // Face frames missing from the image are replaced by frame 0, so a one-frame image
            // gives all four states the same face.
            buttonpaint::DrawFaceFrame(g, this, i < m_nFrameCount ? i : 0,
                                       CRect(i * w, 0, i * w + w, h), m_nFrameSize);
            buttonpaint::DrawButtonText(
                g, this, m_strTitle, FrameRect(i, w, h, i == 2 ? 1.0f : 0.0f),
                i == 3 ? kGreyText : m_clrText, buttonpaint::TextAlign::Centre, false);
        }
    }
    buttonpaint::CopyFrame(this, dc, m_nState);
}

}  // namespace WEXA
