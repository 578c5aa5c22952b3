// KeyboardDlg: the load a thread acts for (KeyboardScope.h): the stamp of the
// tasks it queues and the limit of what it stores; what the rule asks of the
// window (RuleWindow): its handle, the keys picked cleared, a model's name.
#include "KeyboardCtrl.h"
#include "mainwnd/KeyboardDlg.h"
#include "mainwnd/PickedKeyboardSetting.h"
#include "mainwnd/ids/MainWindowIds.h"

unsigned KeyboardDlg::ActingLoad() const
{
    unsigned load = 0;
    if (KeyboardScope::Acting::Current(load)) return load;
    // The worker outside a task (its idle step) acts for the current load;
    // the window's thread for the one its pages show.
    return IsWorkerThread() ? m_scope.Load() : m_scope.Shown();
}

bool KeyboardDlg::OwnerPickedMeanwhile() const
{
    unsigned load = 0;
    return KeyboardScope::Acting::Current(load) && m_scope.OwnerPickedSince(load);
}

void KeyboardDlg::KeepPickSetting(int deviceType)
{
    const auto write = [deviceType] { WriteDeviceTypeSetting(deviceType); };
    unsigned load = 0;
    if (KeyboardScope::Acting::Current(load))
        m_scope.KeepUnlessOwnerPickedSince(load, write);
    else
        write();
}

Task KeyboardDlg::Stamped(Task task) const
{
    // The window's own tasks are for the current load; a reload of the
    // profiles (a load of the keyboard's own file, built from nothing a page
    // shows) for the load the thread acts for, or with none the current one:
    // one a task of an earlier load asks for is never the current load's;
    // the others for the load the thread acts for.
    unsigned acting = 0;
    if (!task.load)
        task.load =
            IsWindowTask(task.code) ? m_scope.Load()
            : task.code == TASK_RELOAD_PROFILES
                ? (KeyboardScope::Acting::Current(acting) && acting ? acting : m_scope.Load())
                : ActingLoad();
    if (!task.keyboard) task.keyboard = m_scope.ModelOf(task.load);
    // A key's row stored for the write is put back, when it must be, into
    // the file of the load's keyboard only (the one its store was limited to).
    if (auto* write = std::get_if<KeyWriteData>(&task.data); write && write->model.empty())
        write->model = ModelNameOf(task.keyboard);
    return task;
}

std::wstring KeyboardDlg::ModelNameOf(int deviceType) const
{
    const DeviceEntry* model = m_config.Keyboard(deviceType);
    return model ? model->name : std::wstring();
}

void KeyboardDlg::ClearPickedKeys()
{
    m_selectedKey = -2;
    if (auto* picture = CtlAs<WEXA::KeyboardCtrl>(ids::main::kKeyboardPicture))
        picture->ResetAllItemCheck(0);
}

HWND KeyboardDlg::RuleWindow::Handle() const
{
    return m_dlg.GetSafeHwnd();
}

void KeyboardDlg::RuleWindow::ClearPickedKeys()
{
    m_dlg.ClearPickedKeys();
}

std::wstring KeyboardDlg::RuleWindow::ModelName(int deviceType) const
{
    return m_dlg.ModelNameOf(deviceType);
}

bool KeyboardDlg::RuleWindow::HasLcdPage() const
{
    return m_dlg.m_hasLcdPage;
}
