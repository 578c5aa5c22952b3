// Prints the cost of the lighting previews' steps against the 16 ms tick and
// of the music visualiser's schemes against its 15 ms frame. An argument
// ("matrix", "visualizer" or "effect") runs only that part; "steps" runs only
// the effect panel's mode 2 steps with light layers, each timed over more steps.
#include <cstring>

#include "WexaGdiplus.h"

void BenchMatrixScreen();
void BenchNimbrelEffect(bool stepsOnly);
void BenchVisualizer();

int main(int argc, char** argv)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    const char* only = argc > 1 ? argv[1] : "";
    if (!*only || !strcmp(only, "matrix")) BenchMatrixScreen();
    if (!*only || !strcmp(only, "visualizer")) BenchVisualizer();
    if (!*only || !strcmp(only, "effect")) BenchNimbrelEffect(false);
    if (!strcmp(only, "steps")) BenchNimbrelEffect(true);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
