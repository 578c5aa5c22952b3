// KeyboardDlg: the LCD page's entry points. Each calls into the page
// (pages/LcdPage.h), which talks to the window through PageHost.
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/LcdPage.h"

// Passes the window's LCD calls and control notifications to the object in m_pages.lcd and returns
// what it answers. The window's constructor makes that object, so it is there before a control can
// report. PromptSaveLcdFrames also opens an act of the rule around the page's question, and
// ChooseLcdFiles goes through the window's hooks. The canvas menu's command, the Apply task and an
// unreadable picture do not pass here: OnWindowMessage calls the page for them itself.
static_assert(ids::lcd::kPagePanel == ids::main::kLcdPanel,
              "the LCD page is built on the frame's LCD panel");
// OnWindowMessage looks for the menu's command under KBM_CANVAS_MENU; under another number it
// would not reach OnCanvasMenuCommand.
static_assert(ids::lcd::kCanvasMenuMessage == KBM_CANVAS_MENU,
              "the canvas menu reports to the window's message");
static_assert(ids::lcd::kPictureUnreadableMessage == KBM_LCD_PICTURE_UNREADABLE,
              "a send stopped at a picture is told through the window's message");

void KeyboardDlg::InitLcdPage()
{
    m_pages.lcd->Build();
}

void KeyboardDlg::LayoutLcdPage(CRect client)
{
    m_pages.lcd->Layout(client);
}

void KeyboardDlg::LoadLcdPage()
{
    m_pages.lcd->Load();
}

// False tells the caller to stay: the close button then leaves the window open, and the tray's
// exit leaves the program running.
bool KeyboardDlg::PromptSaveLcdFrames()
{
    // Asked from the window's own controls too (its close button, the tray's
    // exit), which act for no page: Save stores for the load shown.
    const KeyboardRule::Act act = m_rule.ActFor(m_scope.Shown(), KeyboardRule::Act::Kind::Owner);
    // act has to be alive during this call, so that a save made from the question runs under it;
    // it ends on return.
    return m_pages.lcd->PromptSave();
}

void KeyboardDlg::EnableLcdTools(bool enabled)
{
    m_pages.lcd->EnableTools(enabled);
}

void KeyboardDlg::EnableLcdPageControls(bool enabled)
{
    m_pages.lcd->EnablePageControls(enabled);
}

void KeyboardDlg::ApplyLcdRgbFields()
{
    m_pages.lcd->ApplyRgbFields();
}

void KeyboardDlg::ApplyLcdDrawColor(COLORREF color)
{
    m_pages.lcd->ApplyDrawColour(color);
}

LONG KeyboardDlg::ShowLcdEditMode()
{
    return m_pages.lcd->ShowEditMode();
}

LONG KeyboardDlg::ShowLcdPreviewMode()
{
    return m_pages.lcd->ShowPreviewMode();
}

LONG KeyboardDlg::OnLcdSlotSelect(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lcd->OnSlotSelect(code);
}

LONG KeyboardDlg::OnLcdLayerSelect(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lcd->OnLayerSelect(code);
}

LONG KeyboardDlg::OnLcdCanvasEvent(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lcd->OnCanvasEvent(code);
}

LONG KeyboardDlg::OnLcdFrameListEvent(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lcd->OnFrameListEvent(code);
}

LONG KeyboardDlg::OnLcdFontSizeEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lcd->OnFontSizeEdit(code);
}

LONG KeyboardDlg::OnLcdPaletteColor(UINT, UINT_PTR, LONG_PTR)
{
    return m_pages.lcd->OnPaletteColour();
}

LONG KeyboardDlg::OnLcdPaletteBar()
{
    return m_pages.lcd->OnPaletteBar();
}

// The three colour fields share one page method and differ only in the field id: an edit of green
// arrives there as OnChannelEdit(kGreenField, code).
LONG KeyboardDlg::OnLcdRedEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lcd->OnChannelEdit(ids::lcd::kRedField, code);
}

LONG KeyboardDlg::OnLcdGreenEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lcd->OnChannelEdit(ids::lcd::kGreenField, code);
}

LONG KeyboardDlg::OnLcdBlueEdit(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.lcd->OnChannelEdit(ids::lcd::kBlueField, code);
}

LONG KeyboardDlg::OnLcdLayerAdd()
{
    return m_pages.lcd->OnLayerAdd();
}

LONG KeyboardDlg::OnLcdImportGif()
{
    return m_pages.lcd->OnImportGif();
}

LONG KeyboardDlg::OnLcdLayerDelete()
{
    return m_pages.lcd->OnLayerDelete();
}

LONG KeyboardDlg::OnLcdAddText()
{
    return m_pages.lcd->OnAddText();
}

LONG KeyboardDlg::ImportLcdPictures()
{
    return m_pages.lcd->ImportPictures();
}

LONG KeyboardDlg::OnLcdFrameCopy()
{
    return m_pages.lcd->OnFrameCopy();
}

LONG KeyboardDlg::OnLcdFrameDelete()
{
    return m_pages.lcd->OnFrameDelete();
}

LONG KeyboardDlg::OnLcdDefaultColor(UINT id)
{
    return m_pages.lcd->OnDefaultColour(id);
}

LONG KeyboardDlg::OnLcdCommandButton()
{
    return m_pages.lcd->OnCommandButton();
}

LONG KeyboardDlg::SaveLcdFrames()
{
    return m_pages.lcd->Save();
}

LONG KeyboardDlg::OnLcdExportGif()
{
    return m_pages.lcd->OnExportGif();
}

LONG KeyboardDlg::SendLcdLayer()
{
    return m_pages.lcd->Send();
}

bool KeyboardDlg::ChooseLcdFiles(int kind, std::vector<std::wstring>& paths)
{
    // Emptied before the hook runs, so paths of an earlier choice do not stay behind when the hook
    // adds none.
    paths.clear();
    // The hook is handed LcdPage::RunFileDialog as a function it can call, and its answer is
    // returned as it is.
    return m_hooks.ChooseLcdFiles(GetSafeHwnd(), kind, paths, &LcdPage::RunFileDialog);
}
