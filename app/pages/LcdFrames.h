#pragma once
// The LCD page's frame strip (381) and canvas (377) emptied before a layer's
// frames are loaded or its first pictures imported: no frames, no picture on
// the canvas, the first frame current.
#include "ImageView.h"
#include "ImageViewList.h"
#include "mainwnd/KeyboardDlg.h"
#include "pages/ids/LcdIds.h"

inline void KeyboardDlg::ClearLcdFrames()
{
    if (auto* strip = CtlAs<WEXA::ImageViewList>(ids::lcd::kFrameList)) strip->DeleteAllItems();
    if (auto* canvas = CtlAs<WEXA::ImageView>(ids::lcd::kCanvas)) {
        canvas->SetImage(L"");
        canvas->DeleteAllItems();
    }
    m_lcdCurrentFrame = 0;
}
