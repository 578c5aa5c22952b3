#pragma once
// PushControl: the base of the library's push buttons, with the one set of
// hover and press rules they share. Its look (m_nState) is 0 normal, 1 hover,
// 2 pressed, 3 disabled; a press inside an enabled button reports code 1, a
// release inside after a press is the click.
//
// IconStrip: the icon strip a button-like control owns (frames side by side,
// each m_nIconWidth wide), loaded from the skin folder.
//
// UI thread only, like the rest of the control base.
#include <windows.h>

#include <memory>

#include "CRect.h"
#include "MControlFont.h"
#include "WexaExport.h"
#include "WexaGdiplus.h"

namespace WEXA {

class WEXA_API PushControl : public MControlFont
{
public:
    // The look starts normal when enabled, disabled otherwise.
    PushControl(MObject* owner, UINT id, CRect rect, const wchar_t* title, int visible,
                int enabled);
    ~PushControl() override;

    // The plain rules: no cursor changes, the click reported as code 2 after
    // the repaint request.
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;

    int m_nState;

protected:
    // Whether the rules set the arrow or hand cursor as the pointer goes.
    enum class Cursor { Keep, Hand };

    // A repaint request (erase 0) to the owner when the control is visible.
    void RepaintLook();

    // Enabled: the normal look, else the disabled one; repainted when it changed.
    void PushEnable(int enabled);

    // The pointer moves over an enabled button that is not held down: the hover
    // look inside, the normal look outside (and the hand cursor inside with
    // Cursor::Hand). True when the look changed; nothing is repainted.
    bool TrackHover(CPoint point, Cursor cursor);
    // The same, repainted and 1 when the look changed.
    int PushMove(CPoint point, Cursor cursor);

    // The left button goes down inside an enabled button: the pressed look,
    // then onPress() and the press reported (1). Repainted and 1 when the look
    // changed.
    template <class OnPress>
    int PushPress(CPoint point, Cursor cursor, OnPress onPress)
    {
        const int old = m_nState;
        if (m_bEnabled && m_rcControl.PtInRect(point)) {
            if (cursor == Cursor::Hand) SetHandCursor(true);
            m_nState = 2;
            onPress();
            SendMessageW(1, 0, 0);
        }
        if (m_nState == old) return 0;
        RepaintLook();
        return 1;
    }
    int PushPress(CPoint point, Cursor cursor)
    {
        return PushPress(point, cursor, [] {});
    }

    // When the click runs against the repaint request of a release.
    enum class Click { BeforeRepaint, AfterRepaint };

    // The left button comes up: the hover look inside an enabled button, the
    // normal look outside. A release inside after a press runs click() (before
    // or after the repaint request). 1 when the look changed; nothing runs
    // when it did not.
    template <class OnClick>
    int PushRelease(CPoint point, Click when, OnClick click)
    {
        const int old = m_nState;
        bool clicked = false;
        if (m_bEnabled) {
            if (m_rcControl.PtInRect(point)) {
                m_nState = 1;
                clicked = old == 2;
            } else {
                m_nState = 0;
            }
        }
        if (m_nState == old) return 0;
        if (clicked && when == Click::BeforeRepaint) click();
        RepaintLook();
        if (clicked && when == Click::AfterRepaint) click();
        return 1;
    }
    // The same with the click reported as code 2 after the repaint request.
    int PushRelease(CPoint point)
    {
        return PushRelease(point, Click::AfterRepaint, [this] { SendMessageW(2, 0, 0); });
    }

    static void SetHandCursor(bool hand);
};

class WEXA_API IconStrip
{
public:
    explicit IconStrip(int frames) : m_nIconFrames(frames) {}
    ~IconStrip();
    IconStrip(const IconStrip&) = delete;
    IconStrip& operator=(const IconStrip&) = delete;

    // Skin folder + file as the icon strip (frames below 1 count as 1); 1, or 0
    // when it does not load (there is then no icon and the frame count stays).
    int LoadIconStrip(const wchar_t* file, int frames);

    std::unique_ptr<Gdiplus::Image> m_pIconImage;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
    int m_nIconFrames;
};

}  // namespace WEXA
