#pragma once
// The page benchmark's home background cases: a picture the owner picks as
// the home background (the skin button's background menu) and one the
// program starts with, each measured in a process of its own.
#include <windows.h>

#include <string>
#include <vector>

namespace benchpages {

// The cases' names, in order.
std::vector<std::string> BackgroundCases();

// Runs case `index` in this process and appends its line to `out`: "case
// <TAB>window ms<TAB>bare ms<TAB>first shown ms<TAB>frames drawn". 0 when it
// ran as asked.
int RunBackground(int index, const std::wstring& out, DWORD probeMs);

}  // namespace benchpages
