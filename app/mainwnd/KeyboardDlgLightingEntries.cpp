// KeyboardDlg: the entry points of the lighting and matrix-screen pages, each
// a call into its page object (LightingPage, MatrixPage), and the window's
// side of the tasks they queue.
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/LightingPage.h"
#include "pages/MatrixPage.h"
#include "pages/ids/LightingIds.h"
#include "pages/ids/MatrixIds.h"

static_assert(ids::light::kPagePanel == ids::main::kLightPanel,
              "the lighting page is built on the frame's lighting panel");
static_assert(ids::matrix::kPagePanel == ids::main::kMatrixPanel,
              "the matrix-screen page is built on the frame's matrix panel");

void KeyboardDlg::InitLightPage()
{
    m_lightingPage->Build();
}

void KeyboardDlg::LayoutLightPage(CRect client)
{
    m_lightingPage->Layout(client);
}

void KeyboardDlg::SeedDefaultLightModes()
{
    m_lightingPage->SeedDefaultModes();
}

void KeyboardDlg::LoadLightModes()
{
    m_lightingPage->LoadModes();
}

void KeyboardDlg::ShowLightingOnPicture()
{
    m_lightingPage->ShowLightingOnPicture();
}

LONG KeyboardDlg::OnLightModeSelect(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lightingPage->OnModeSelect(code);
}

LONG KeyboardDlg::OnLightPaletteColor(UINT, UINT_PTR, LONG_PTR)
{
    return m_lightingPage->OnPaletteColour();
}

LONG KeyboardDlg::OnLightRedEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lightingPage->OnChannelEdited(ids::light::kRedField, code);
}

LONG KeyboardDlg::OnLightGreenEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lightingPage->OnChannelEdited(ids::light::kGreenField, code);
}

LONG KeyboardDlg::OnLightBlueEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lightingPage->OnChannelEdited(ids::light::kBlueField, code);
}

LONG KeyboardDlg::OnLightZoneTab()
{
    return m_lightingPage->OnZoneTab();
}

LONG KeyboardDlg::OnCustomLightSwitch()
{
    return m_lightingPage->OnLiveColoursSwitch();
}

LONG KeyboardDlg::OnLightEnableSwitch()
{
    return m_lightingPage->OnEnableSwitch();
}

LONG KeyboardDlg::OnLightColorfulCheck()
{
    return m_lightingPage->OnColourfulCheck();
}

LONG KeyboardDlg::OnLightDefaultColor(UINT id)
{
    return m_lightingPage->OnDefaultColour(id);
}

LONG KeyboardDlg::OnLightBrightnessSlider()
{
    return m_lightingPage->OnBrightnessSlider();
}

LONG KeyboardDlg::OnLightSpeedSlider()
{
    return m_lightingPage->OnSpeedSlider();
}

LONG KeyboardDlg::OnLightDirectionRadio(UINT id)
{
    return m_lightingPage->OnDirectionRadio(id);
}

LONG KeyboardDlg::OnUserLightModeSelect()
{
    return m_lightingPage->OnUserModeSelect();
}

LONG KeyboardDlg::OnLightApplyButton()
{
    return m_lightingPage->OnApplyButton();
}

LONG KeyboardDlg::OnLightKeyClick(UINT code)
{
    return m_lightingPage->OnKeyClick(code);
}

void KeyboardDlg::InitMatrixScreenPage()
{
    m_matrixPage->Build();
}

void KeyboardDlg::LayoutMatrixScreenPage(CRect client)
{
    m_matrixPage->Layout(client);
}

void KeyboardDlg::LoadMatrixModes()
{
    m_matrixPage->LoadModes();
}

void KeyboardDlg::ShowMatrixModeControls()
{
    m_matrixPage->ShowModeControls();
}

LONG KeyboardDlg::OnMatrixScreenEdit()
{
    return m_matrixPage->OnScreenEdit();
}

LONG KeyboardDlg::OnMatrixPresetSelect()
{
    return m_matrixPage->OnPresetSelect();
}

LONG KeyboardDlg::OnMatrixEnableSwitch()
{
    return m_matrixPage->OnEnableSwitch();
}

LONG KeyboardDlg::OnMatrixModeSelect(UINT code, UINT_PTR, LONG_PTR)
{
    return m_matrixPage->OnModeSelect(code);
}

LONG KeyboardDlg::OnMatrixColorfulCheck()
{
    return m_matrixPage->OnColourfulCheck();
}

LONG KeyboardDlg::OnMatrixPaletteColor(UINT, UINT_PTR, LONG_PTR)
{
    return m_matrixPage->OnPaletteColour();
}

LONG KeyboardDlg::OnMatrixDefaultColor(UINT id)
{
    return m_matrixPage->OnDefaultColour(id);
}

LONG KeyboardDlg::OnMatrixRedEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_matrixPage->OnChannelEdited(ids::matrix::kRedField, code);
}

LONG KeyboardDlg::OnMatrixGreenEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_matrixPage->OnChannelEdited(ids::matrix::kGreenField, code);
}

LONG KeyboardDlg::OnMatrixBlueEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_matrixPage->OnChannelEdited(ids::matrix::kBlueField, code);
}

LONG KeyboardDlg::OnMatrixBrightnessSlider()
{
    return m_matrixPage->OnBrightnessSlider();
}

LONG KeyboardDlg::OnMatrixSpeedSlider()
{
    return m_matrixPage->OnSpeedSlider();
}

LONG KeyboardDlg::OnMatrixDirectionRadio(UINT id)
{
    return m_matrixPage->OnDirectionRadio(id);
}

LONG KeyboardDlg::OnMatrixAmplitudeSlider()
{
    return m_matrixPage->OnAmplitudeSlider();
}
