// KeyboardDlg: the entry points of the lighting and matrix-screen pages, each
// a call into its page object (LightingPage, MatrixPage), and the window's
// side of the tasks they queue.
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/LightingPage.h"
#include "pages/MatrixPage.h"
#include "mainwnd/ids/PageIds.h"

// Passes the calls and control notifications of two pages on, the lighting page's first and the
// matrix-screen page's after them. The methods keep no state and decide nothing: they choose the
// page object and the page method, and add a field id where three colour fields share one method.
// Both objects are made in the window's constructor, and their Build is a separate call made
// later.
static_assert(ids::light::kPagePanel == ids::main::kLightPanel,
              "the lighting page is built on the frame's lighting panel");
static_assert(ids::matrix::kPagePanel == ids::main::kMatrixPanel,
              "the matrix-screen page is built on the frame's matrix panel");

void KeyboardDlg::InitLightPage()
{
    m_pages.lighting->Build();
}

void KeyboardDlg::LayoutLightPage(CRect client)
{
    m_pages.lighting->Layout(client);
}

void KeyboardDlg::SeedDefaultLightModes()
{
    m_pages.lighting->SeedDefaultModes();
}

void KeyboardDlg::LoadLightModes()
{
    m_pages.lighting->LoadModes();
}

void KeyboardDlg::ShowLightingOnPicture()
{
    m_pages.lighting->ShowLightingOnPicture();
}

LONG KeyboardDlg::OnLightModeSelect(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lighting->OnModeSelect(code);
}

// All three arguments are dropped, the notification code too, so the page is called for whatever
// the palette reports and gets no colour from here.
LONG KeyboardDlg::OnLightPaletteColor(UINT, UINT_PTR, LONG_PTR)
{
    return m_pages.lighting->OnPaletteColour();
}

// Red, green and blue end in one page method, told apart by the field id: an edit of blue becomes
// OnChannelEdited(kBlueField, code). The code goes along so the page can tell one kind of edit
// notification from another.
LONG KeyboardDlg::OnLightRedEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lighting->OnChannelEdited(ids::light::kRedField, code);
}

LONG KeyboardDlg::OnLightGreenEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lighting->OnChannelEdited(ids::light::kGreenField, code);
}

LONG KeyboardDlg::OnLightBlueEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lighting->OnChannelEdited(ids::light::kBlueField, code);
}

LONG KeyboardDlg::OnLightZoneTab()
{
    return m_pages.lighting->OnZoneTab();
}

// The page knows this switch as the one for live colours; look for OnLiveColoursSwitch when
// following it.
LONG KeyboardDlg::OnCustomLightSwitch()
{
    return m_pages.lighting->OnLiveColoursSwitch();
}

LONG KeyboardDlg::OnLightEnableSwitch()
{
    return m_pages.lighting->OnEnableSwitch();
}

LONG KeyboardDlg::OnLightColorfulCheck()
{
    return m_pages.lighting->OnColourfulCheck();
}

LONG KeyboardDlg::OnLightDefaultColor(UINT id)
{
    return m_pages.lighting->OnDefaultColour(id);
}

// No position comes with the call, so the page has to get the slider's value by itself; the speed
// slider works the same way.
LONG KeyboardDlg::OnLightBrightnessSlider()
{
    return m_pages.lighting->OnBrightnessSlider();
}

LONG KeyboardDlg::OnLightSpeedSlider()
{
    return m_pages.lighting->OnSpeedSlider();
}

// The id is what tells the directions apart here, so it has to reach the page unchanged.
LONG KeyboardDlg::OnLightDirectionRadio(UINT id)
{
    return m_pages.lighting->OnDirectionRadio(id);
}

LONG KeyboardDlg::OnUserLightModeSelect()
{
    return m_pages.lighting->OnUserModeSelect();
}

LONG KeyboardDlg::OnLightApplyButton()
{
    return m_pages.lighting->OnApplyButton();
}

LONG KeyboardDlg::OnLightKeyClick(UINT code)
{
    return m_pages.lighting->OnKeyClick(code);
}

// From here on the calls go to m_pages.matrix. Many names match the lighting page's, so a method
// copied from above needs both the page object and the id namespace changed.
void KeyboardDlg::InitMatrixScreenPage()
{
    m_pages.matrix->Build();
}

void KeyboardDlg::LayoutMatrixScreenPage(CRect client)
{
    m_pages.matrix->Layout(client);
}

void KeyboardDlg::LoadMatrixModes()
{
    m_pages.matrix->LoadModes();
}

void KeyboardDlg::ShowMatrixModeControls()
{
    m_pages.matrix->ShowModeControls();
}

LONG KeyboardDlg::OnMatrixScreenEdit()
{
    return m_pages.matrix->OnScreenEdit();
}

LONG KeyboardDlg::OnMatrixPresetSelect()
{
    return m_pages.matrix->OnPresetSelect();
}

LONG KeyboardDlg::OnMatrixEnableSwitch()
{
    return m_pages.matrix->OnEnableSwitch();
}

LONG KeyboardDlg::OnMatrixModeSelect(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.matrix->OnModeSelect(code);
}

LONG KeyboardDlg::OnMatrixColorfulCheck()
{
    return m_pages.matrix->OnColourfulCheck();
}

LONG KeyboardDlg::OnMatrixPaletteColor(UINT, UINT_PTR, LONG_PTR)
{
    return m_pages.matrix->OnPaletteColour();
}

LONG KeyboardDlg::OnMatrixDefaultColor(UINT id)
{
    return m_pages.matrix->OnDefaultColour(id);
}

// The id comes from ids::matrix, not ids::light: the two pages have colour fields of their own,
// and the page method is told only by this id which one was edited.
LONG KeyboardDlg::OnMatrixRedEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.matrix->OnChannelEdited(ids::matrix::kRedField, code);
}

LONG KeyboardDlg::OnMatrixGreenEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.matrix->OnChannelEdited(ids::matrix::kGreenField, code);
}

LONG KeyboardDlg::OnMatrixBlueEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.matrix->OnChannelEdited(ids::matrix::kBlueField, code);
}

LONG KeyboardDlg::OnMatrixBrightnessSlider()
{
    return m_pages.matrix->OnBrightnessSlider();
}

LONG KeyboardDlg::OnMatrixSpeedSlider()
{
    return m_pages.matrix->OnSpeedSlider();
}

LONG KeyboardDlg::OnMatrixDirectionRadio(UINT id)
{
    return m_pages.matrix->OnDirectionRadio(id);
}

// The lighting methods above have no counterpart to this slider.
LONG KeyboardDlg::OnMatrixAmplitudeSlider()
{
    return m_pages.matrix->OnAmplitudeSlider();
}
