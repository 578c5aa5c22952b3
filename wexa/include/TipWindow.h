#pragma once
// What the library's tip windows share (the key tip, the LCD frame tip, the
// three-text tip and the loading window): the helpers every one of them needs
// (embedded font, skin and resource images, rounded region), and MTipWindow,
// the base of the key and frame tips.
#include <windows.h>

#include <memory>

#include "CRect.h"
#include "CString.h"
#include "MHandlerWindow.h"
#include "WexaTypes.h"
#include "WexaExport.h"
#include "WexaGdiplus.h"

namespace WEXA {

namespace tipwindow {

// Replaces family by the family of the library's embedded font ("ttf"
// resource 106), added to the process once (PrivateFonts); null without it.
WEXA_API void LoadEmbeddedFont(Gdiplus::FontFamily*& family);
// Replaces image by the skin file (or the resource of the program's module);
// 1 when it loaded, else 0 and no image.
WEXA_API int LoadSkinImage(CString file, Gdiplus::Image*& image, int& width, int& height);
WEXA_API int LoadResImage(UINT resId, CString type, Gdiplus::Image*& image, int& width,
                          int& height);
// The same for an owned family or image.
WEXA_API void LoadEmbeddedFont(std::unique_ptr<Gdiplus::FontFamily>& family);
WEXA_API int LoadSkinImage(CString file, std::unique_ptr<Gdiplus::Image>& image, int& width,
                           int& height);
WEXA_API int LoadResImage(UINT resId, CString type, std::unique_ptr<Gdiplus::Image>& image,
                          int& width, int& height);
// Clips the window to a rounded rectangle of its own size.
WEXA_API void SetupRoundRegion(HWND hwnd, int corner);
// Style (style AND 0xFF3BFFFF) OR 0x06000008, extended style WS_EX_TOOLWINDOW.
WEXA_API void ApplyToolWindowStyles(HWND hwnd);
// The style a control creates its tip window with: a popup that stays hidden
// until the control shows it.
const DWORD kTipWindowStyle = 0x96020080 & ~WS_VISIBLE;
// Shows a tip window without taking the activation from the window the user
// works in (nothing when it is shown already).
WEXA_API void ShowWithoutActivation(HWND hwnd);
// A GDI font of the library face with the default GUI font's other attributes.
WEXA_API HFONT CreateLibraryGdiFont(int height);
// Copies a 32-bit bitmap opaquely onto the window's client area.
WEXA_API void CopyToWindow(HWND hwnd, HDC source, int width, int height);

}  // namespace tipwindow

// The tips and the balloon (CKeyboardTips, LEDFrameTips, MAirBladder): a
// borderless tool window with the library's embedded font (loaded at
// creation), a
// background image and mode, and a rounded region on sizing. It hides itself
// when the focus it had is lost (not in mode 5; only a focus it really had:
// some systems tell windows that never had it when the program loses the
// focus) or when HIDE_TIMER_ID fires. A tip starts with no anchor, type 1,
// mode 3 and the frame background with parameter 18. A click-through tip
// never takes the activation or a click: the pointer goes through it to the
// window below, so a click on a key under a key tip reaches that key.
class WEXA_API MTipWindow : public MHandlerWindow
{
public:
    enum { HIDE_TIMER_ID = 10 };

    explicit MTipWindow(bool clickThrough);
    ~MTipWindow() override;

    LONG OnWindowMessage(UINT msg, UINT_PTR wparam, LONG_PTR lparam) override;
    int PreTranslateMessage(MSG* msg) override;
    int OnInitDialog() override;

    int OnCreate(CREATESTRUCTW* create) override;
    int OnSize(UINT type, int cx, int cy) override;
    int OnSetFocus(HWND previous) override;
    int OnKillFocus(HWND next) override;
    void OnTimer(UINT id) override;

    int LoadBKImage(CString file);
    int LoadBKImage(UINT resId, CString type);
    void SetBackMode(enumBackMode mode, int parameter);

protected:
    void SetupRegion(int corner);
    void LoadTempFont();

    POINT m_ptAnchor;
    int m_nType;
    int m_nMode;
    std::unique_ptr<Gdiplus::FontFamily> m_pFontFamily;
    std::unique_ptr<Gdiplus::StringFormat> m_pStringFormat;
    std::unique_ptr<Gdiplus::Image> m_pBkImage;
    int m_nBkWidth;
    int m_nBkHeight;
    enumBackMode m_backMode;
    int m_nBackParam;
    int m_bHasFocus;

private:
    bool m_bClickThrough;
};

}  // namespace WEXA
