// KeyboardDlg: the entry points of the effect and music pages (objects of
// their own, pages/EffectsPage.h and pages/MusicPage.h). Each calls into its
// page, which talks to the window through PageHost.
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/EffectsPage.h"
#include "pages/MusicPage.h"
#include "mainwnd/ids/PageIds.h"

// Passes building, layout and control events on to the effect and music page objects and keeps no
// state of its own. BuildPages has each page built once, UISize lays them out from then on, and
// OnMessage reaches the handlers through its route table.
static_assert(ids::effect::kPagePanel == ids::main::kEffectPanel,
              "the effect and music pages are built on the frame's effect panel");
// OnMainTabChanged shows and hides the preview by the frame's id; if the two ids differed, the
// frame would switch one control while the page used another.
static_assert(ids::effect::kPreview == ids::main::kEffectPreview,
              "the effect stream sends the keys of the frame's effect preview");

void KeyboardDlg::InitEffectPage()
{
    m_pages.effects->Build();
}

void KeyboardDlg::LayoutEffectPage(CRect client)
{
    m_pages.effects->Layout(client);
}

LONG KeyboardDlg::OnEffectModeChanged()
{
    return m_pages.effects->OnModeChanged();
}

void KeyboardDlg::AddCaptureWindowItem(HWND window)
{
    m_pages.effects->AddCaptureWindowItem(window);
}

LONG KeyboardDlg::OnCaptureWindowSelect()
{
    return m_pages.effects->OnCaptureWindowSelect();
}

LONG KeyboardDlg::OnEffectFileButton()
{
    return m_pages.effects->OnFileButton();
}

LONG KeyboardDlg::OnEffectPresetSelect()
{
    return m_pages.effects->OnPresetSelect();
}

// The grid size is read from m_board at each call, so the stream keeps no assumption here about
// which keyboard is loaded.
void KeyboardDlg::ComputeSpectrumSamples()
{
    m_pages.effects->Stream().ComputeSamples(m_board.keyGridRows, m_board.keyGridColumns);
}

// BuildPages calls this right after InitEffectPage, as both pages share the effect panel.
void KeyboardDlg::InitMusicPage()
{
    m_pages.music->Build();
}

void KeyboardDlg::LayoutMusicPage(CRect client)
{
    m_pages.music->Layout(client);
}

void KeyboardDlg::LoadMusicLayer(int layerId)
{
    m_pages.music->LoadLayer(layerId);
}

// One route covers the whole range of layer checks, so the id is what tells the page which one was
// clicked.
LONG KeyboardDlg::OnMusicLayerCheck(UINT id)
{
    return m_pages.music->OnLayerCheck(id);
}

LONG KeyboardDlg::OnMusicColorfulCheck()
{
    return m_pages.music->OnColourfulCheck();
}

// The event code can be dropped: the route lets only kPaletteColourCode through.
LONG KeyboardDlg::OnMusicPaletteColor(UINT, UINT_PTR, LONG_PTR)
{
    return m_pages.music->OnPaletteColour();
}

LONG KeyboardDlg::OnMusicDefaultColor(UINT id)
{
    return m_pages.music->OnDefaultColour(id);
}

void KeyboardDlg::ApplyMusicEditColor()
{
    m_pages.music->ApplyFieldsColour();
}

// The route takes every event code, not just clicks, so the code goes on to the page; the field id
// picks the channel in the handler shared by red, green and blue.
LONG KeyboardDlg::OnMusicRedEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.music->OnChannelEdit(ids::music::kRedField, code);
}

LONG KeyboardDlg::OnMusicGreenEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.music->OnChannelEdit(ids::music::kGreenField, code);
}

LONG KeyboardDlg::OnMusicBlueEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.music->OnChannelEdit(ids::music::kBlueField, code);
}

LONG KeyboardDlg::OnMusicForeModeSelect()
{
    return m_pages.music->OnForeModeSelect();
}

LONG KeyboardDlg::OnMusicForeAmplitudeSlider()
{
    return m_pages.music->OnForeAmplitudeSlider();
}

LONG KeyboardDlg::OnMusicBackModeSelect()
{
    return m_pages.music->OnBackModeSelect();
}

LONG KeyboardDlg::OnMusicBackBrightnessSlider()
{
    return m_pages.music->OnBackBrightnessSlider();
}

LONG KeyboardDlg::OnMusicLightBrightnessSlider()
{
    return m_pages.music->OnLightBrightnessSlider();
}
