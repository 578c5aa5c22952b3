#pragma once
// The control-tree lookup shared by controls (their children and areas) and
// windows (the engine's controls and areas). Internal to the library.
#include <windows.h>

#include <initializer_list>
#include <vector>

#include "MControl.h"

namespace WEXA {

// Depth first through the controls, then the areas, each compared before its
// own children; null when no control has the id.
inline MControl* FindInTree(const std::vector<MControl*>& controls,
                            const std::vector<MControl*>& areas, UINT id)
{
    for (const std::vector<MControl*>* list : {&controls, &areas}) {
        for (size_t i = 0; i < list->size(); ++i) {
            MControl* child = (*list)[i];
            if (!child) continue;
            if (child->m_nID == id) return child;
            if (MControl* found = child->GetControl(id)) return found;
        }
    }
    return nullptr;
}

}  // namespace WEXA
