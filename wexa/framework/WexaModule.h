#pragma once
// The module handle of Wexa.dll itself, for the library's own resources.
#include <windows.h>

namespace WEXA {
HINSTANCE WexaModuleInstance();
}  // namespace WEXA
