#pragma once
// ModelPages: which of the main tab's pages a keyboard model has, and the
// page a card of that model opens on. Every path that shows a page goes by
// this one rule (the main tab's items shown for the model, the pick of a
// card, a keyboard that connects, the settings page's Back, a page asked for
// by the worker, and the main tab's change itself), so a model never shows a
// page of a feature it lacks. The window's tab items are shown by it alone
// (KeyboardRule).
#include "mainwnd/ids/MainWindowIds.h"

class ModelPages
{
public:
    // The main tab's positions: ids::main::k*TabPosition, and the LCD page's.
    static const int kLcdPosition = 8;
    static const int kPositions = 9;

    // What the keyboard's capability read said of its matrix screen.
    enum class MatrixScreen { NotRead, Absent, Present };

    // `mode`: the connection mode (1 and 2 by a receiver; -1 when not known
    // yet); `lcdPageBuilt`: the window has the LCD page; `matrixScreen`: the
    // model's capability read (until it is read, the model that has the
    // screen shows its page).
    ModelPages(int deviceType, int mode, bool lcdPageBuilt, MatrixScreen matrixScreen);

    // Whether the model shows the page at the position (the home page always).
    bool Has(int position) const;
    // What the model has, as the pages ask it: the matrix screen (its page),
    // the LCD screen (its page). The loaders, the profile apply and the
    // factory reset ask these, never the device type or the capability read.
    bool HasMatrixScreen() const { return Has(ids::main::kMatrixTabPosition); }
    bool HasLcd() const { return Has(kLcdPosition); }
    // The position to show for the one wished: the wish when the model has
    // it, else the lighting page, else the custom-keys page (which every
    // model has).
    int PageFor(int wanted) const;

private:
    bool m_has[kPositions];
};
