#pragma once
// The one look of the progress dialogs (the update download and the LCD
// send): a title, a status line and a bar on the message box's white card.
#include "MLevelCtrl.h"

namespace dialogs {

const unsigned kProgressTitleInk = 0xFF191919;
const int kProgressTitleSize = 16;  // Roboto-Medium, as the cards' titles
const unsigned kProgressStatusInk = 0xFF5B6475;
const int kProgressStatusSize = 14;

// The bar: an 8-pixel pill, the accent on the line colour, whatever the
// height of its rectangle.
inline void DressProgressBar(WEXA::MProgress& bar)
{
    bar.m_clrLine = 0xFFD5DBE5;
    bar.m_clrFill = 0xFF4977E5;
    bar.SetBackGroundImage(L"img_progress_track.png");
    bar.SetForeGroundImage(L"img_progress_fill.png");
}

}  // namespace dialogs
