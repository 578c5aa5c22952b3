#pragma once
// The balloon tip of a window: a small layered tool window titled
// "AirBladder Window" that shows one text (lines separated by "\n") in white
// letters on a stretched background image, sizes and places itself beside an
// anchor point on the screen and hides itself again after 5 seconds.
//
// Each window engine owns at most one; it creates the window, loads the images
// and shows and hides it with ShowWindow. The text is drawn with the font the
// library carries as its "ttf" resource 106. UI thread only.
#include <windows.h>

#include <memory>

#include "CRect.h"
#include "CString.h"
#include "TipWindow.h"
#include "WexaExport.h"
#include "WexaGdiplus.h"
#include "WexaTypes.h"

namespace WEXA {

class WEXA_API MAirBladder : public MTipWindow
{
public:
    // The hide timer's period (its id: HIDE_TIMER_ID).
    enum { HIDE_TIMER_MS = 5000 };

    MAirBladder();
    virtual ~MAirBladder();

    void OnDestroyMessage(HWND hwnd) override;

    int OnSize(UINT type, int cx, int cy) override;
    int OnPaint() override;

    // Background and arrow images from the skin folder (1 when loaded), or
    // from a resource of that type in the program's module.
    // (The skin file's background is kept even when it did not decode: it then
    // draws nothing.)
    int LoadBKImage(CString file);
    using MTipWindow::LoadBKImage;
    int LoadArrowLImage(CString file);
    int LoadArrowLImage(UINT resId, CString type);
    int LoadArrowRImage(CString file);
    int LoadArrowRImage(UINT resId, CString type);
    int LoadArrowTImage(CString file);
    int LoadArrowTImage(UINT resId, CString type);

    // Stores text, anchor (screen pixels), type and mode, fits and paints the
    // window and, unless the type is 4, (re)starts the 5-second hide timer.
    // A repeat of all four changes nothing. Does not show the window.
    // Returns 1; 0 for a null text (nothing changes).
    int SetAirBladderMsg(const wchar_t* text, POINT anchor, AIRBLADDER_TYPE type,
                         AIRBLADDER_MODE mode);

    // Read access.
    const CString& GetText() const { return m_strText; }
    POINT GetAnchor() const { return m_ptAnchor; }
    AIRBLADDER_TYPE GetType() const { return static_cast<AIRBLADDER_TYPE>(m_nType); }
    AIRBLADDER_MODE GetMode() const { return static_cast<AIRBLADDER_MODE>(m_nMode); }
    int GetLineCount() const { return m_nLineCount; }
    int HasFont() const { return m_pFontFamily != nullptr; }
    int HasBKImage() const { return m_pBkImage != nullptr; }
    // How often the hide timer was started (test and diagnostics aid).
    int GetHideTimerArms() const { return m_nTimerArms; }
    // The text's measure (W, H of one line) as the fitting uses it.
    Gdiplus::Size MeasureText() const;

protected:
    void AutoFit();

private:
    void ReleaseGdiplusObjects();
    // The skin file's image even when it did not decode (it then draws nothing).
    static int LoadSkinImage(CString file, std::unique_ptr<Gdiplus::Image>& image, int& width,
                             int& height);

    CString m_strText;
    std::unique_ptr<Gdiplus::Image> m_pArrowL;
    int m_nArrowLWidth;
    int m_nArrowLHeight;
    std::unique_ptr<Gdiplus::Image> m_pArrowR;
    int m_nArrowRWidth;
    int m_nArrowRHeight;
    std::unique_ptr<Gdiplus::Image> m_pArrowT;
    int m_nArrowTWidth;
    int m_nArrowTHeight;
    int m_nLineCount;
    int m_nPaintLines;
    int m_nTimerArms;
};

}  // namespace WEXA
