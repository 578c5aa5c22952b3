#pragma once
// The three kinds of the program's message box, by the buttons it shows, and
// what it returns for each. Every call that opens a box names its kind here.

// The value is the box's button mode.
enum class MessageBoxKind : int {
    // One button (OK): the box tells something and asks nothing. A keyboard's
    // connect or departure leaves it open until the owner answers it.
    Notice = 0,
    // Save, Don't save and Cancel: whether to keep changes.
    SaveQuestion = 3,
    // OK and Cancel.
    Question = 4,
};

// What a box returns: its first button (OK, Save), Cancel (or the close
// request with 2 that a device change and the exit sequence post to a box
// that asks), Don't save; -1 when its window could not be created. Only
// kMessageBoxOk counts as consent: test `== kMessageBoxOk`, never "non-zero".
inline constexpr int kMessageBoxOk = 1;
inline constexpr int kMessageBoxSave = 1;
inline constexpr int kMessageBoxCancel = 2;
inline constexpr int kMessageBoxDontSave = 7;  // IDNO

// True only for the result of the first button.
inline bool IsConfirmed(int messageBoxResult)
{
    return messageBoxResult == kMessageBoxOk;
}
