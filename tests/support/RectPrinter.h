#pragma once
// Lets GoogleTest print a CRect as its corners ("(0,0)-(250,150)") instead of
// its bytes, so that a failed comparison says which rectangle it got.
#include <ostream>

#include "CRect.h"

inline void PrintTo(const CRect& rect, std::ostream* out)
{
    *out << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ")";
}
