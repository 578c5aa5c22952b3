// BatteryCtrl: the battery badge's frame and stepped charge text.
#include "BatteryCtrl.h"
#include "GlyphFaces.h"

#include <cstdio>

#include "ControlRegistry.h"
#include "MRender.h"
#include "keyboard/PickerCommon.h"
#include "controls/ControlPaint.h"

namespace WEXA {

// Draws a small rounded badge with one frame of a battery picture and the charge as a stepped
// percentage. SetImage cuts a horizontal strip into frames; SetBatteryInfo stores a new level and
// charging flag and asks for a repaint. DrawControl renders the badge off-screen when
// paint::BeginLook asks for it and copies the result to the target on each paint. The level may be
// stored by another thread while a paint is running.
WEXA_REGISTER_CONTROL(BatteryCtrl, new BatteryCtrl(a.owner, a.id, a.rect, a.visible, a.enabled));

BatteryCtrl::BatteryCtrl(MObject* owner, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(owner, id, rect, L"", visible, enabled, 1),
      m_nLevel(100),
      m_nCharging(0),
      m_nIconWidth(0),
      m_nIconHeight(0),
      m_nExtraWidth{0, 0},
      m_nExtraHeight{0, 0},
      m_bShowBattery(0)
{
    m_nFontWidth = 14;
}

BatteryCtrl::~BatteryCtrl() = default;

void BatteryCtrl::InitControl(PaintManager*)
{
    AddMTimer();
}

int BatteryCtrl::SetImage(const wchar_t* skinFileName, int frames)
{
    m_pIcon.reset();
    m_nIconWidth = m_nIconHeight = 0;
    int width = 0, height = 0;
    m_pIcon.reset(picker::LoadSkinImage(skinFileName ? skinFileName : L"", false, width, height));
    if (!m_pIcon) return 0;
    // A count below 1 would divide by zero. A strip 120 wide with 4 frames gives frames 30 wide.
    if (frames < 1) frames = 1;
    m_nIconWidth = static_cast<int>(static_cast<unsigned>(width) / static_cast<unsigned>(frames));
    m_nIconHeight = height;
    return 1;
}

void BatteryCtrl::SetBatteryInfo(int level, int charging)
{
    // A report equal to the stored one ends here and causes no repaint.
    if (level == m_nLevel && charging == m_nCharging) return;
    m_nLevel = level;
    m_nCharging = charging;
    picker::Repaint(this);
}

int BatteryCtrl::SetBatteryIcon(const wchar_t* first, const wchar_t* second)
{
    const wchar_t* names[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        m_pExtra[i].reset();
        m_pExtra[i].reset(picker::LoadSkinImage(names[i] ? names[i] : L"", false, m_nExtraWidth[i],
                                                m_nExtraHeight[i]));
    }
    return 1;
}

// Maps 31 to 60 onto 50 and 61 to 80 onto 75, so 47 prints as 50%; above 95 the true level is
// kept. Level 0 would give 25, but DrawControl prints no text for it.
int BatteryCtrl::SteppedLevel(int level)
{
    if (level <= 30) return 25;
    if (level <= 60) return 50;
    if (level <= 80) return 75;
    if (level <= 95) return 90;
    return level;
}

int BatteryCtrl::GetShownFrame() const
{
    // Charging wins over the level and takes the fourth frame. The limits below apply to the raw
    // level, not the stepped one: 70 prints as 75% but takes frame 1.
    const int level = m_nLevel.load();
    if (m_nCharging.load() == 1) return 3;
    if (level < 20) return 0;
    if (level < 75) return 1;
    return 2;
}

void BatteryCtrl::DrawControl(HDC& dc, CRect)
{
    const int W = m_rcControl.Width(), H = m_rcControl.Height();
    if (W <= 0 || H <= 0) return;
    if (paint::BeginLook(this, dc)) {
        // Emptied first, so that level 0 leaves no earlier percentage in the title.
        SetControlTitle(L"");
        // Read once: the worker may store another level meanwhile.
        const int level = m_nLevel.load();
        Gdiplus::Graphics g(m_hMemDC);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        MRender::DrawRoundRectange(g, 1.0f, 1.0f, static_cast<float>(W - 2),
                                   static_cast<float>(H - 2), 12.0f, kBoxColor);
        // The width is 0 after a failed SetImage. Otherwise the source starts at frame times
        // width: frame 3 of width 30 is read from x = 90.
        if (m_pIcon && m_nIconWidth > 0)
            g.DrawImage(m_pIcon.get(), Gdiplus::Rect(15, 5, m_nIconWidth, m_nIconHeight),
                        GetShownFrame() * m_nIconWidth, 0, m_nIconWidth, m_nIconHeight,
                        Gdiplus::UnitPixel);
        if (level != 0) {
            wchar_t text[32];
            std::swprintf(text, 32, L"%d%%", SteppedLevel(level));
            SetControlTitle(text);
            g.SetTextRenderingHint(m_textRenderingHint);
            const FontLook look = GetFontLook();
            Gdiplus::FontFamily* family = GetFontFamily(look.face);
            if (family) {
                Gdiplus::Font font(family, static_cast<Gdiplus::REAL>(look.size), look.style,
                                   Gdiplus::UnitPixel);
                Gdiplus::StringFormat format;
                format.SetAlignment(Gdiplus::StringAlignmentNear);
                format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
                format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
                Gdiplus::SolidBrush brush(m_clrText);
                GlyphFaces::DrawString(
                    g, text, static_cast<int>(wcslen(text)), &font,
                    Gdiplus::RectF(40.0f, 0.0f, 50.0f, static_cast<Gdiplus::REAL>(H)), &format,
                    &brush);
            }
        }
    }
    paint::ShowFrame(this, dc, 0);
}

}  // namespace WEXA
