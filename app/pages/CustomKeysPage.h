#pragma once
// CustomKeysPage: the custom-keys page (page panel 70): the function
// categories and their tiles, the macro play mode, the key-combination editor
// and its capture of the next key pressed, the Fn layer switch and the layer
// reset, and the key test strip the page shows while it is open. A change
// stores the selected key's row and queues the key write (task 8) with the
// keys it is for and the row it replaced; the worker sends only what the task
// carries. The window keeps the key maps, the function list, the Fn layer and
// the selected key (the worker reads them) and reaches the page through its
// entry points.
#include <windows.h>
// (after windows.h)
#include <imm.h>

#include <memory>
#include <set>

#include "pages/WindowPage.h"
#include "CRect.h"
#include "CString.h"
#include "services/db/DeviceDataRecords.h"

class PageHost;
class InputHookManager;
struct RawInputEvent;

class CustomKeysPage final : public WindowPage
{
public:
    explicit CustomKeysPage(PageHost& host);
    ~CustomKeysPage();
    CustomKeysPage(const CustomKeysPage&) = delete;
    CustomKeysPage& operator=(const CustomKeysPage&) = delete;

    // Builds the controls on the page panel (once, with the frame).
    void Build();
    // No key stays picked (the window clears the picture's pick), so no tile
    // is marked and the combination editor shows no key's combination; a
    // capture of the combination field ends.
    void KeyboardChanged() override;
    // Places the controls in the window's client rectangle.
    void Layout(CRect client);

    // ---- handlers the window's entry points call ----
    // A category tab chosen (or the page shown): the grid shows its tiles.
    LONG OnCategoryTab();
    // A tile picked: the selected key gets its function.
    LONG OnTilePicked();
    // The keyboard picture's key pressed (event 2): the key's function shows.
    LONG OnKeySelected(UINT code);
    // The selected key changed outside the picture (another profile made
    // current): the tiles and the combination editor show its function, or
    // nothing without a key.
    void ShowSelectedKey();
    // A play-mode radio, and the play mode stored (radios and count field).
    LONG OnPlayModeRadio(UINT id);
    LONG StorePlayMode();
    // The combination field's events (30 opened, 29 editing ended), a key its
    // capture's hook saw, and Save.
    LONG OnComboFieldEvent(UINT code);
    LONG OnComboHookKey(UINT_PTR wparam, LONG_PTR lparam);
    LONG OnComboSave();
    // The Fn layer selector and the layer reset.
    LONG OnLayerChanged();
    LONG OnRestoreLayer();

    // ---- the key test strip ----
    // The page shows (raw input on) and leaves (off); the strip is emptied.
    void BeginKeyTest();
    void EndKeyTest();
    // The raw input registration ends, when there is one (the window closes,
    // or another capture of the keyboard starts).
    void StopKeyTestInput();
    void OnKeyTestInput(HRAWINPUT input);
    // One translated raw-input event for the key test.
    void HandleKeyTestEvent(const RawInputEvent& event);
    // After a change of language: the strip's entries named in the language
    // (mouse buttons) show their names in the new one.
    void RelabelKeyTest();
    const std::set<int>& KeyTestPressed() const { return m_keyTestPressed; }
    bool KeyTestActive() const { return m_keyTestInput; }

    // Ends the key-combination capture: hooks removed, input method context
    // given back, the key test's raw input on again. Harmless when none runs.
    void EndComboCapture();
    bool ComboCaptureActive() const;
    // The input method context is taken from the field while it captures.
    bool ComboImeTaken() const { return m_keyComboImeTaken; }

private:
    template <class T>
    T* Ctl(UINT id) const;
    void ShowMacroModeControls(bool show);
    void ShowKeyComboControls(bool show);
    // Tells the user to pick a key first (over the dimmed window); returns 0.
    LONG AskForKey();
    // The selected key's row of the current profile and Fn layer; false without
    // a selected key. A key without a row gets one (function fields empty), so
    // what the picture shows is what the database keeps. A row that could not
    // be read gets the key id kUnreadKeyRow; storing it is refused with the
    // cause told.
    bool ReadSelectedKeyRow(KeyMacroData& row);
    static const int kUnreadKeyRow = -1;
    // Stores the row, shows its function on the key and queues the key write
    // (with the row it replaced); true when stored. A row that cannot be
    // stored is neither shown nor written; the user is told.
    bool StoreSelectedKeyRow(const KeyMacroData& row);
    // A change refused as the key's row could not be read: the owner is told
    // why and the grid shows the key's function again; false.
    bool RefuseUnreadRow();
    // The selected key's stored row, to show it; false without a key or row.
    // While another program holds the file the row cannot be read: the owner
    // is told so once, until the file is read again.
    bool ReadShownKeyRow(KeyMacroData& row);
    // The grid's tile that is the selected key's stored function (type and
    // value) is highlighted, and none when the shown category has none; on
    // the macros' tiles the play-mode radios show the key's play setting.
    void HighlightSelectedKeyFunction();
    // The play-mode radios and the count field show a play setting (play
    // mode and count of a key's macro record or of a macro).
    void ShowMacroPlaySetting(int mode, int count);
    // The combination editor (modifier toggles, Key field and the captured
    // key) shows the selected key's stored key on the current Fn layer.
    void ShowSelectedKeyCombination();
    void ClearKeyTest();
    void AddKeyTestKey(const wchar_t* name, int key);
    void RemoveKeyTestKey(int key);

    PageHost& m_host;
    // The category shown (the tab's data: 2 keys, 3 macros, 5 mouse, 6
    // media, 12 special, 13 combination) and the grid's two places.
    int m_keyFuncCategory = 0;
    CRect m_keyGridRect, m_keyGridMacroRect;
    // The key the combination field captured (virtual key, 0: none) and its name.
    int m_capturedVirtualKey = 0;
    CString m_capturedKeyName;
    // The combination field's keyboard hook while it captures.
    std::unique_ptr<InputHookManager> m_hookManager;
    // The field's input method context, taken while it captures.
    HWND m_keyComboImeWindow = nullptr;
    HIMC m_keyComboImeContext = nullptr;
    bool m_keyComboImeTaken = false;
    // The key test: raw input registered, and the keys held down now.
    bool m_keyTestInput = false;
    // The owner was told that another program holds the settings file (told
    // once until a read succeeds again).
    bool m_fileHeldTold = false;
    std::set<int> m_keyTestPressed;
    // The names the strip's mouse-button entries were logged under (left,
    // right, middle; empty: none logged), to find them in another language.
    CString m_keyTestButtonNames[3];
};
