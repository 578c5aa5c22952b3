#pragma once
// What tests read and set of the LCD page's state, in one place: the page's
// members are private, and this class, its friend, names each one a test may
// reach. Reach the page through the window:
//
//     LcdPage& page = KeyboardDlgTestAccess::Page<::LcdPage>(h.Dlg());
//     EXPECT_EQ(LcdPageTestAccess::Dirty(page), 0);
//
// Each function returns the member itself, the UI thread's: read or set it
// where the test knows the worker rests or has settled.
#include <string>

#include "pages/LcdPage.h"

class LcdPageTestAccess
{
public:
    // The current layer has edits not saved (1) or none (0).
    static int& Dirty(LcdPage& p) { return p.m_dirty; }
    // The model's screen slots and the frames each holds.
    static int (&SlotLimits(LcdPage& p))[5] { return p.m_slotLimits; }
    static int& SlotCount(LcdPage& p) { return p.m_slotCount; }
    // The frame limit of the slot chosen last (0: none chosen yet).
    static int& CurrentLimit(LcdPage& p) { return p.m_currentLimit; }
    // The layer the frame strip holds (0: none) and the frame the canvas shows.
    static int& CurrentLedId(LcdPage& p) { return p.m_currentLedId; }
    static int& CurrentFrame(LcdPage& p) { return p.m_currentFrame; }
    // The swatch the canvas draws with (its control id).
    static int& ColourButton(LcdPage& p) { return p.m_colourButton; }
    // The GIF chosen last for an import or export.
    static std::wstring& FilePath(LcdPage& p) { return p.m_filePath; }
};
