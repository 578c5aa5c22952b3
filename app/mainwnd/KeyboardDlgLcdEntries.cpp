// KeyboardDlg: the LCD page's entry points. Each calls into the page
// (pages/LcdPage.h), which talks to the window through PageHost.
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/LcdPage.h"
#include "pages/ids/LcdIds.h"

static_assert(ids::lcd::kPagePanel == ids::main::kLcdPanel,
              "the LCD page is built on the frame's LCD panel");
static_assert(ids::lcd::kCanvasMenuMessage == KBM_CANVAS_MENU,
              "the canvas menu reports to the window's message");
static_assert(ids::lcd::kPictureUnreadableMessage == KBM_LCD_PICTURE_UNREADABLE,
              "a send stopped at a picture is told through the window's message");

void KeyboardDlg::InitLcdPage()
{
    m_lcdPage->Build();
}

void KeyboardDlg::LayoutLcdPage(CRect client)
{
    m_lcdPage->Layout(client);
}

void KeyboardDlg::LoadLcdPage()
{
    m_lcdPage->Load();
}

bool KeyboardDlg::PromptSaveLcdFrames()
{
    return m_lcdPage->PromptSave();
}

void KeyboardDlg::EnableLcdTools(bool enabled)
{
    m_lcdPage->EnableTools(enabled);
}

void KeyboardDlg::EnableLcdPageControls(bool enabled)
{
    m_lcdPage->EnablePageControls(enabled);
}

void KeyboardDlg::ApplyLcdRgbFields()
{
    m_lcdPage->ApplyRgbFields();
}

void KeyboardDlg::ApplyLcdDrawColor(COLORREF color)
{
    m_lcdPage->ApplyDrawColour(color);
}

LONG KeyboardDlg::ShowLcdEditMode()
{
    return m_lcdPage->ShowEditMode();
}

LONG KeyboardDlg::ShowLcdPreviewMode()
{
    return m_lcdPage->ShowPreviewMode();
}

LONG KeyboardDlg::OnLcdSlotSelect(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lcdPage->OnSlotSelect(code);
}

LONG KeyboardDlg::OnLcdLayerSelect(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lcdPage->OnLayerSelect(code);
}

LONG KeyboardDlg::OnLcdCanvasEvent(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lcdPage->OnCanvasEvent(code);
}

LONG KeyboardDlg::OnLcdFrameListEvent(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lcdPage->OnFrameListEvent(code);
}

LONG KeyboardDlg::OnLcdFontSizeEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lcdPage->OnFontSizeEdit(code);
}

LONG KeyboardDlg::OnLcdPaletteColor(UINT, UINT_PTR, LONG_PTR)
{
    return m_lcdPage->OnPaletteColour();
}

LONG KeyboardDlg::OnLcdPaletteBar()
{
    return m_lcdPage->OnPaletteBar();
}

LONG KeyboardDlg::OnLcdRedEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lcdPage->OnChannelEdit(ids::lcd::kRedField, code);
}

LONG KeyboardDlg::OnLcdGreenEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lcdPage->OnChannelEdit(ids::lcd::kGreenField, code);
}

LONG KeyboardDlg::OnLcdBlueEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_lcdPage->OnChannelEdit(ids::lcd::kBlueField, code);
}

LONG KeyboardDlg::OnLcdLayerAdd()
{
    return m_lcdPage->OnLayerAdd();
}

LONG KeyboardDlg::OnLcdImportGif()
{
    return m_lcdPage->OnImportGif();
}

LONG KeyboardDlg::OnLcdLayerDelete()
{
    return m_lcdPage->OnLayerDelete();
}

LONG KeyboardDlg::OnLcdAddText()
{
    return m_lcdPage->OnAddText();
}

LONG KeyboardDlg::ImportLcdPictures()
{
    return m_lcdPage->ImportPictures();
}

LONG KeyboardDlg::OnLcdFrameCopy()
{
    return m_lcdPage->OnFrameCopy();
}

LONG KeyboardDlg::OnLcdFrameDelete()
{
    return m_lcdPage->OnFrameDelete();
}

LONG KeyboardDlg::OnLcdDefaultColor(UINT id)
{
    return m_lcdPage->OnDefaultColour(id);
}

LONG KeyboardDlg::OnLcdCommandButton()
{
    return m_lcdPage->OnCommandButton();
}

LONG KeyboardDlg::SaveLcdFrames()
{
    return m_lcdPage->Save();
}

LONG KeyboardDlg::OnLcdExportGif()
{
    return m_lcdPage->OnExportGif();
}

LONG KeyboardDlg::SendLcdLayer()
{
    return m_lcdPage->Send();
}

bool KeyboardDlg::ChooseLcdFiles(int kind, std::vector<std::wstring>& paths)
{
    paths.clear();
    return m_hooks.ChooseLcdFiles(GetSafeHwnd(), kind, paths, &LcdPage::RunFileDialog);
}
