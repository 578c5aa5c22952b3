#pragma once
// ProfilesPage: the profile list beside the pages with its add and import
// buttons and each row's menu (delete, export, rename), and the profile
// manager. A profile chosen, added or imported is made current and applied to
// the keyboard by the worker (task 6); every change to the database is
// stored whole or not at all, and the owner is told when it is not.
#include <windows.h>

#include <string>

#include "CString.h"
#include "pages/ProfileRows.h"
#include "pages/WindowPage.h"

namespace WEXA {
class ProfileList;
}  // namespace WEXA
class PageHost;

class ProfilesPage final : public WindowPage, private ProfileListOwner
{
public:
    explicit ProfilesPage(PageHost& host) : m_host(host), m_rows(*this) {}

    // The menu a row opened acts on no row any more (its entries do nothing).
    void KeyboardChanged() override
    {
        if (m_menuProfile > 0) m_menuProfile = -1;
    }

    // The frame's profile list (null before the frame is made).
    WEXA::ProfileList* List() const override;
    // Rebuilds the list from the database and selects the current profile's row.
    void Fill() const;
    // After a change of language: each row shows its stored name as Fill
    // shows it in the new language (a name the program made in its words,
    // an owner's name as it stands); the rows, their order and the selection
    // stay, and a row being renamed keeps the owner's text. The stored names
    // are the ones the page keeps with its rows: the database is not read
    // (another program may hold it).
    void Relabel() const;
    // The add button: a new profile with the default rows, made current.
    LONG OnAdd();
    // The import button: a profile file read as a new profile, made current.
    LONG OnImport();
    // The list's events (a row clicked, its button clicked for its menu, its
    // name edited), each naming its row.
    LONG OnListEvent(UINT code, LONG_PTR row);
    // An entry of a row's menu: it acts on the row whose menu it is (a
    // command that comes from no row's menu, on the selected row).
    LONG OnMenuCommand(LONG_PTR command);
    // Deletes the selected profile (never the last one); the row before it
    // becomes current.
    void DeleteSelected();
    // Writes the selected profile's key assignments to a file the owner chooses.
    void ExportSelected();
    // Tells the owner that no more profiles fit.
    void ShowLimit(HWND parent) const;
    // Runs the profile manager; afterwards the current profile is checked
    // against the database (a deleted one is replaced by the active profile)
    // and the list is rebuilt.
    void RunManager();

private:
    // The list's owner: the main window's texts, database and current profile.
    DeviceDataDB& Database() const override;
    CString ProfileText() const override;
    CString OwnText() const override;
    void ReportRefused() override;
    int ChosenProfile() const override;
    // A click on a row chooses the profile (the menu's entry renames), so
    // the rename box the click opened goes.
    void BeforeChoosing() override;
    // The chosen profile becomes current and is applied, behind a wait.
    void Chosen(int profile) override;
    // The row's menu: delete, export, rename.
    LONG RowButtonClicked(int row) override;

    // After the manager for the keyboard of that file and model closed
    // without a switch: the current profile is that file's active one again.
    void KeepCurrentProfileActive(const std::string& file, const std::wstring& model);
    void CheckCurrentProfile();
    // The row of the profile whose menu was opened last, else the selected row.
    int MenuRow() const;
    void DeleteRow(int row);
    void ExportRow(int row);

    PageHost& m_host;
    // The list's rows, their stored names and its events.
    ProfileListRows m_rows;
    // The profile whose row's menu is open or was opened last (0: none; -1:
    // opened before the keyboard changed); the list keeps marking the
    // current profile meanwhile.
    int m_menuProfile = 0;
};
