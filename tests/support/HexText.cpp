/*
 * Formats bytes as two-digit upper-case hex with single spaces between; no bytes give an empty
 * string.
 */
#include "HexText.h"

#include <cstdio>

namespace testutil {

std::string Hex(const uint8_t* bytes, size_t count)
{
    std::string text;
    char part[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(part, sizeof part, i ? " %02X" : "%02X", bytes[i]);
        text += part;
    }
    return text;
}

}  // namespace testutil
