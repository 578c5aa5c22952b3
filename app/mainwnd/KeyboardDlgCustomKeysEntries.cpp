// KeyboardDlg: the custom-keys page's entry points, each a call into the page
// (pages/CustomKeysPage), and the routing of the keyboard picture's clicks
// and drags, which the lighting page shares.
#include "KeyboardCtrl.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/CustomKeysPage.h"
#include "mainwnd/ids/PageIds.h"

static_assert(ids::keys::kKeyLayerTab == ids::main::kKeyLayerTab,
              "the custom-keys page's layer selector is the frame's");
static_assert(ids::keys::kKeyTestStrip == ids::main::kKeyTest,
              "the custom-keys page's key test strip is the frame's");
static_assert(ids::keys::kKeyboardPicture == ids::main::kKeyboardPicture,
              "the custom-keys page's keyboard picture is the frame's");
static_assert(ids::keys::kHookKeyMessage == KBM_HOOK_KEY,
              "the combination field's hook posts the window's hook message");

void KeyboardDlg::InitCustomKeyPage()
{
    m_pages.customKeys->Build();
}

void KeyboardDlg::LayoutCustomKeyPage(CRect client)
{
    m_pages.customKeys->Layout(client);
}

LONG KeyboardDlg::OnKeyFunctionTypeTab()
{
    return m_pages.customKeys->OnCategoryTab();
}

LONG KeyboardDlg::OnKeyFunctionValue()
{
    return m_pages.customKeys->OnTilePicked();
}

LONG KeyboardDlg::ShowSelectedKeyFunction(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.customKeys->OnKeySelected(code);
}

LONG KeyboardDlg::OnMacroPlayModeRadio(UINT id)
{
    return m_pages.customKeys->OnPlayModeRadio(id);
}

LONG KeyboardDlg::StoreMacroPlayMode(UINT, UINT_PTR, LONG_PTR)
{
    return m_pages.customKeys->StorePlayMode();
}

LONG KeyboardDlg::OnKeyComboFieldEvent(UINT code, UINT_PTR, LONG_PTR)
{
    return m_pages.customKeys->OnComboFieldEvent(code);
}

LONG KeyboardDlg::OnKeyComboHookKey(UINT_PTR wparam, LONG_PTR lparam)
{
    return m_pages.customKeys->OnComboHookKey(wparam, lparam);
}

LONG KeyboardDlg::OnKeyComboSave()
{
    return m_pages.customKeys->OnComboSave();
}

LONG KeyboardDlg::OnKeyLayerChanged()
{
    return m_pages.customKeys->OnLayerChanged();
}

LONG KeyboardDlg::OnRestoreLayerButton()
{
    return m_pages.customKeys->OnRestoreLayer();
}

LONG KeyboardDlg::OnKeyFunctionMenuCommand(UINT_PTR)
{
    return 1;
}

void KeyboardDlg::OnKeyTestInput(HRAWINPUT input)
{
    m_pages.customKeys->OnKeyTestInput(input);
}

// The notice carries the point the drag is at (screen coordinates, x in the
// low word, y in the high word), the one the drop will take. The cursor
// position read now may disagree with it: under Wine it falls back to the
// display's own pointer when the drag has not moved for 100 ms, and that can
// still stand where the drag was before, so the key marked under a resting
// tile was the one it had left, or none.
LONG KeyboardDlg::OnDragOverNotify(LONG_PTR packed)
{
    POINT point = {static_cast<short>(LOWORD(static_cast<DWORD>(packed))),
                   static_cast<short>(HIWORD(static_cast<DWORD>(packed)))};
    ::ScreenToClient(GetSafeHwnd(), &point);
    if (auto* picture = CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture))
        picture->DragMove(CPoint(point.x, point.y));
    return 1;
}

LONG KeyboardDlg::OnKeyboardCtrlClick(UINT code, UINT_PTR wparam, LONG_PTR lparam)
{
    if (auto* picture = CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture))
        m_selectedKey = picture->GetCurrentKeyValue();
    if (code != 2 && code != 5) return 1;
    if (m_selectedKey > 0 && m_currentPage == ids::main::kCustomKeysTabItem)
        return ShowSelectedKeyFunction(code, wparam, lparam);
    if (m_currentPage == ids::main::kLightingTabItem) return OnLightKeyClick(code);
    return 1;
}
