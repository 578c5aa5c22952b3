#include "mainwnd/ModelPages.h"

ModelPages::ModelPages(int deviceType, int mode, bool lcdPageBuilt, MatrixScreen matrixScreen)
{
    for (bool& has : m_has) has = true;
    // The models from 150 on have no lighting of their own to set.
    const bool lit = deviceType < 150;
    m_has[ids::main::kLightingTabPosition] = lit;
    // The matrix screen's page as the keyboard reports its screen, once read.
    const bool matrix = matrixScreen == MatrixScreen::NotRead
                            ? deviceType == 102
                            : matrixScreen == MatrixScreen::Present;
    m_has[ids::main::kMatrixTabPosition] = lit && matrix;
    // The K87's effect stream needs its cable.
    const bool wireless = mode == 1 || mode == 2;
    m_has[ids::main::kEffectsTabPosition] = lit && !(deviceType == 101 && wireless);
    // Only the keyboard with the LCD screen has its page.
    m_has[kLcdPosition] = deviceType == 104 && lcdPageBuilt;
}

bool ModelPages::Has(int position) const
{
    return position >= 0 && position < kPositions && m_has[position];
}

int ModelPages::PageFor(int wanted) const
{
    if (Has(wanted)) return wanted;
    if (Has(ids::main::kLightingTabPosition)) return ids::main::kLightingTabPosition;
    return ids::main::kCustomKeysTabPosition;
}
