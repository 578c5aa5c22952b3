// KeyboardDlg: the entry points of the effect and music pages (objects of
// their own, pages/EffectsPage.h and pages/MusicPage.h). Each calls into its
// page, which talks to the window through PageHost.
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/EffectsPage.h"
#include "pages/MusicPage.h"
#include "pages/ids/EffectsIds.h"
#include "pages/ids/MusicIds.h"

static_assert(ids::effect::kPagePanel == ids::main::kEffectPanel,
              "the effect and music pages are built on the frame's effect panel");
static_assert(ids::effect::kPreview == ids::main::kEffectPreview,
              "the effect stream sends the keys of the frame's effect preview");

void KeyboardDlg::InitEffectPage()
{
    m_effectsPage->Build();
}

void KeyboardDlg::LayoutEffectPage(CRect client)
{
    m_effectsPage->Layout(client);
}

LONG KeyboardDlg::OnEffectModeChanged()
{
    return m_effectsPage->OnModeChanged();
}

void KeyboardDlg::AddCaptureWindowItem(HWND window)
{
    m_effectsPage->AddCaptureWindowItem(window);
}

LONG KeyboardDlg::OnCaptureWindowSelect()
{
    return m_effectsPage->OnCaptureWindowSelect();
}

LONG KeyboardDlg::OnEffectFileButton()
{
    return m_effectsPage->OnFileButton();
}

LONG KeyboardDlg::OnEffectPresetSelect()
{
    return m_effectsPage->OnPresetSelect();
}

void KeyboardDlg::ComputeSpectrumSamples()
{
    m_effectsPage->Stream().ComputeSamples(m_keyGridRows, m_keyGridColumns);
}

void KeyboardDlg::InitMusicPage()
{
    m_musicPage->Build();
}

void KeyboardDlg::LayoutMusicPage(CRect client)
{
    m_musicPage->Layout(client);
}

void KeyboardDlg::LoadMusicLayer(int layerId)
{
    m_musicPage->LoadLayer(layerId);
}

LONG KeyboardDlg::OnMusicLayerCheck(UINT id)
{
    return m_musicPage->OnLayerCheck(id);
}

LONG KeyboardDlg::OnMusicColorfulCheck()
{
    return m_musicPage->OnColourfulCheck();
}

LONG KeyboardDlg::OnMusicPaletteColor(UINT, UINT_PTR, LONG_PTR)
{
    return m_musicPage->OnPaletteColour();
}

LONG KeyboardDlg::OnMusicDefaultColor(UINT id)
{
    return m_musicPage->OnDefaultColour(id);
}

void KeyboardDlg::ApplyMusicEditColor()
{
    m_musicPage->ApplyFieldsColour();
}

LONG KeyboardDlg::OnMusicRedEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_musicPage->OnChannelEdit(ids::music::kRedField, code);
}

LONG KeyboardDlg::OnMusicGreenEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_musicPage->OnChannelEdit(ids::music::kGreenField, code);
}

LONG KeyboardDlg::OnMusicBlueEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_musicPage->OnChannelEdit(ids::music::kBlueField, code);
}

LONG KeyboardDlg::OnMusicForeModeSelect()
{
    return m_musicPage->OnForeModeSelect();
}

LONG KeyboardDlg::OnMusicForeAmplitudeSlider()
{
    return m_musicPage->OnForeAmplitudeSlider();
}

LONG KeyboardDlg::OnMusicBackModeSelect()
{
    return m_musicPage->OnBackModeSelect();
}

LONG KeyboardDlg::OnMusicBackBrightnessSlider()
{
    return m_musicPage->OnBackBrightnessSlider();
}

LONG KeyboardDlg::OnMusicLightBrightnessSlider()
{
    return m_musicPage->OnLightBrightnessSlider();
}
