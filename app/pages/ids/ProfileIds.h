#pragma once
// Ids of the profile list beside the pages (Profiles): the list the frame
// makes, the entries of a row's menu and the message that menu sends.
#include <windows.h>

namespace ids::profiles {

inline constexpr UINT kList = 53;
inline constexpr UINT kMenuDelete = 601;
inline constexpr UINT kMenuExport = 602;
inline constexpr UINT kMenuRename = 605;
inline constexpr UINT kMenuMessage = 1825;

}  // namespace ids::profiles
