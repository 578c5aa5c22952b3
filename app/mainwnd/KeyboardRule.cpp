#include "mainwnd/KeyboardRule.h"

#include "mainwnd/BoardState.h"
#include "mainwnd/PageHost.h"
#include "mainwnd/WindowMessages.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/WindowPage.h"
#include "mainwnd/ids/PageIds.h"

namespace {

struct IdRange
{
    UINT first, last;
    int page;
};

// Every control id's page, by the ranges the ids headers name. The frame's
// controls act for the keyboard on any page (but for the window's own,
// named in PageOfControl); the settings page acts for no keyboard.
constexpr IdRange kRanges[] = {
    {ids::main::kFirstId, ids::main::kLastId, KeyboardRule::kAnyPage},
    {ids::keys::kFirstId, ids::keys::kLastId, ids::main::kCustomKeysTabPosition},
    {ids::light::kFirstId, ids::light::kLastId, ids::main::kLightingTabPosition},
    // The music controls are the effect page's.
    {ids::music::kFirstId, ids::music::kLastId, ids::main::kEffectsTabPosition},
    {ids::macro::kFirstId, ids::macro::kLastId, ids::main::kMacrosTabPosition},
    {ids::effect::kFirstId, ids::effect::kLastId, ids::main::kEffectsTabPosition},
    {ids::effect::kScreenSyncNote, ids::effect::kScreenSyncNote, ids::main::kEffectsTabPosition},
    {ids::matrix::kFirstId, ids::matrix::kLastId, ids::main::kMatrixTabPosition},
    {ids::device::kFirstId, ids::device::kLastId, ids::main::kDeviceTabPosition},
    {ids::perf::kFirstId, ids::perf::kLastId, ids::main::kPerformanceTabPosition},
    {ids::lcd::kFirstId, ids::lcd::kLastId, ModelPages::kLcdPosition},
    {ids::settings::kFirstId, ids::settings::kLastId, KeyboardRule::kNoKeyboard},
};

constexpr bool RangesApart()
{
    for (const IdRange& a : kRanges) {
        if (a.first > a.last) return false;
        for (const IdRange& b : kRanges)
            if (&a != &b && a.first <= b.last && b.first <= a.last) return false;
    }
    return true;
}
static_assert(RangesApart(), "two pages' id ranges overlap (or one is empty)");
static_assert(ids::effect::kScreenSyncNote > ids::settings::kLastId,
              "the screen-sync line's id lies above every page's range");

}  // namespace

KeyboardRule::KeyboardRule(KeyboardScope& scope, const Connection& connection, Window& window)
    : m_scope(scope),
      m_connection(connection),
      m_window(window)
{}

int KeyboardRule::PageOfControl(UINT id)
{
    namespace win = ids::main;
    // The window's own controls: its buttons, the page switch, the device list.
    switch (id) {
        case win::kCloseButton:
        case win::kMinimizeButton:
        case win::kIgnoredButton:
        case win::kSettingsButton:
        case win::kWebsiteButton:
        case win::kStoreButton:
        case win::kSkinButton:
        case win::kPictureButton:
        case win::kMainTab:
        case win::kDeviceList: return kNoKeyboard;
        default: break;
    }
    for (const IdRange& range : kRanges)
        if (id >= range.first && id <= range.last) return range.page;
    return kAnyPage;  // an id of no page: gated as a page's
}

int KeyboardRule::PageOfMessage(UINT msg, int hookPurpose)
{
    // The library's and the system's messages reach the controls by their ids.
    if (!IsPrivateMessage(msg)) return kNoKeyboard;
    for (const WindowMessage& own : kWindowMessages) {
        if (own.message != msg) continue;
        switch (own.owner) {
            case WindowMessageOwner::Window: return kNoKeyboard;
            case WindowMessageOwner::Macros: return ids::main::kMacrosTabPosition;
            case WindowMessageOwner::Lcd: return ModelPages::kLcdPosition;
            case WindowMessageOwner::Hook:
                return hookPurpose == PageHost::kHookKeyCombination
                           ? ids::main::kCustomKeysTabPosition
                           : ids::main::kMacrosTabPosition;
            case WindowMessageOwner::AnyPage: return kAnyPage;
        }
    }
    return kAnyPage;  // a private message the window does not name: gated as a page's
}

bool KeyboardRule::Change(int model, UINT changedMessage, const KeyboardScope::Keep& keep)
{
    HWND window = m_window.Handle();
    if (window && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        // The worker changes from the load it acts for, never over a pick
        // the owner made since.
        unsigned acting = 0;
        const unsigned load = KeyboardScope::Acting::Current(acting)
                                  ? m_scope.ChangeFrom(acting, model, keep)
                                  : m_scope.Change(model, keep);
        if (!load) return false;
        // The worker's work from here on is for the new load.
        KeyboardScope::Acting::MoveTo(load);
        ::PostMessageW(window, changedMessage, WPARAM(load), 0);
    } else
        Forget(m_scope.ChangeByOwner(model, keep));
    return true;
}

bool KeyboardRule::Changed(unsigned load)
{
    if (load != m_scope.Load()) return false;
    Forget(load);
    return true;
}

void KeyboardRule::Forget(unsigned load)
{
    if (!m_pages.empty()) {
        m_window.ClearPickedKeys();
        for (WindowPage* page : m_pages) page->KeyboardChanged();
    }
    m_scope.Forgotten(load);
}

bool KeyboardRule::OnWindowThread() const
{
    HWND window = m_window.Handle();
    return window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

bool KeyboardRule::MayAct(int page) const
{
    if (page == kNoKeyboard || !OnWindowThread()) return true;
    if (!m_scope.PagesCurrent()) return false;
    return page == kAnyPage || PagesOf(m_scope.Picked()).Has(page);
}

KeyboardRule::Act::Act(const KeyboardScope& scope, const std::wstring& modelName, unsigned load,
                       Kind kind)
    : m_acting(load),
      m_files(modelName.c_str(),
              [&scope, load, kind] {
                  return kind == Kind::Worker ? scope.IsCurrent(load) : scope.IsShown(load);
              }),
      m_kind(kind),
      m_outer(t_act)
{
    t_act = this;
}

bool KeyboardRule::Act::ForOwner()
{
    return !t_act || t_act->m_kind == Kind::Owner;
}

LONG KeyboardRule::ForPickedKeyboard(int page, const std::function<LONG()>& act) const
{
    std::optional<Act> acting;
    return Admit(page, acting) ? act() : 0;
}

bool KeyboardRule::Admit(int page, std::optional<Act>& acting) const
{
    if (!MayAct(page)) return false;
    if (page != kNoKeyboard && OnWindowThread()) {
        const unsigned load = m_scope.Shown();
        acting.emplace(m_scope, m_window.ModelName(m_scope.ModelOf(load)), load);
    }
    return true;
}

ModelPages KeyboardRule::PagesOf(int deviceType) const
{
    // The connection mode is the picked keyboard's once it is connected; a
    // model just picked is not connected yet (its mode is not known).
    const int mode = deviceType == m_connection.type.load() ? m_connection.mode.load() : -1;
    const int read = m_capability.load();
    ModelPages::MatrixScreen matrix = ModelPages::MatrixScreen::NotRead;
    if (read && read / 2 == deviceType)
        matrix = read % 2 ? ModelPages::MatrixScreen::Present : ModelPages::MatrixScreen::Absent;
    return ModelPages(deviceType, mode, m_window.HasLcdPage(), matrix);
}

void KeyboardRule::CapabilityRead(int deviceType, bool matrixScreen)
{
    m_capability = deviceType * 2 + (matrixScreen ? 1 : 0);
}
