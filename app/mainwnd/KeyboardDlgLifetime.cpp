// KeyboardDlg: construction (the pages and their host, KeyboardDlgPagesHost.h, made),
// destruction, and the list of the pages the rule goes through.
#include "mainwnd/KeyboardDlg.h"

#include "mainwnd/KeyboardDlgPagesHost.h"
#include "mainwnd/ids/MainWindowIds.h"
#include "pages/CustomKeysPage.h"
#include "pages/DevicePage.h"
#include "pages/EffectsPage.h"
#include "pages/LcdPage.h"
#include "pages/LightingPage.h"
#include "pages/MacrosPage.h"
#include "pages/MatrixPage.h"
#include "pages/MusicPage.h"
#include "pages/PerformancePage.h"
#include "pages/ProfilesPage.h"
#include "pages/SettingsPage.h"
#include "mainwnd/ids/PageIds.h"
#include "services/db/DeviceDataDB.h"

// Makes the host and then the pages in the order they need one another, takes the window's running
// parts down, and lists the pages for code that goes through them. The update flow and every page
// are made from the host, so it comes first. The pages are members and outlast the destructor's
// body, which is why the teardown can still call them once the worker has ended.
static_assert(ids::profiles::kList == ids::main::kProfileList,
              "the profiles page's list is the frame's");
static_assert(ids::profiles::kMenuMessage == KBM_PROFILE_MENU,
              "a profile row's menu reports to the window's message");

static_assert(ids::device::kPagePanel == ids::main::kDevicePanel,
              "the device page is built on the frame's device panel");

const PageHost& KeyboardDlg::Host() const
{
    return *m_pages.host;
}

KeyboardDlg::KeyboardDlg()
{
    // The lambda captures nothing and gets the window back through self. The queue is a member of
    // the window, so it does not outlive that pointer.
    m_taskQueue.SetWake([](void* self) { static_cast<KeyboardDlg*>(self)->Wake(); }, this);
    m_pages.host = std::make_unique<PagesHost>(*this);
    // The flow gets the running flag's address, so it can see later changes. KBM_VERSION_RESULT is
    // the message OnWindowMessage sorts by wParam: 1 and 3 are check results, 2 a failed install.
    m_update = std::make_unique<UpdateFlow>(*m_pages.host, m_config, &(CThreadBasic::m_running),
                                            KBM_VERSION_RESULT);
    m_pages.performance = std::make_unique<PerformancePage>(*m_pages.host);
    m_pages.settings = std::make_unique<SettingsPage>(*m_pages.host);
    m_pages.profiles = std::make_unique<ProfilesPage>(*m_pages.host);
    m_pages.device = std::make_unique<DevicePage>(*m_pages.host);
    m_pages.customKeys = std::make_unique<CustomKeysPage>(*m_pages.host);
    m_pages.music = std::make_unique<MusicPage>(*m_pages.host);
    // Made after the music page, whose visualiser and fore mode it takes; before that,
    // m_pages.music is still null.
    m_pages.effects = std::make_unique<EffectsPage>(*m_pages.host, m_pages.music->Visualiser(),
                                                    m_pages.music->ForeMode());
    m_pages.lcd = std::make_unique<LcdPage>(*m_pages.host);
    m_pages.macros = std::make_unique<MacrosPage>(*m_pages.host);
    m_pages.lighting = std::make_unique<LightingPage>(*m_pages.host);
    m_pages.matrix = std::make_unique<MatrixPage>(*m_pages.host);
}

KeyboardDlg::~KeyboardDlg()
{
    // The worker calls into this object: it ends before any member goes.
    StopWorker();
    m_pages.macros->DropHooks();  // a recording still running
    if (DeviceDataDB* db = DeviceDataDB::Instance()) {
        // Held over both the test and the close, so no other holder of the lock can change the
        // device's state between them.
        CAutoLock hold(m_board.lock);
        if (db->IsOpened()) db->CloseDevice();
    }
    SQLiteDB::SetThreadWaitsForLocks(true);
    m_trayIcon.Destroy();
    StopCapture();
    m_pages.music->Visualiser().Stop();
    StopKeyTestInput();
    SetUpdateDialog(nullptr);
}

std::vector<WindowPage*> KeyboardDlg::Pages::All() const
{
    // Every page the window holds is in the list: a page added to the
    // members and not here fails to build.
    static_assert(sizeof(Pages) == 12 * sizeof(std::unique_ptr<PagesHost>),
                  "a page of the window is missing from the list of pages");
    // Eleven pages; with the host, which is no page, they make the 12 pointers counted above. The
    // pointers are borrowed: the window keeps ownership.
    return {performance.get(), settings.get(), profiles.get(), device.get(),
            customKeys.get(),  music.get(),    effects.get(),  lcd.get(),
            macros.get(),      lighting.get(), matrix.get()};
}
