// GDI+ started for the whole test program, and the steps registered to run
// after it starts and before it stops. Also watched for the whole program: a
// test that ends with a mouse button or a modifier key still held (a press
// injected without its release) is named, the input is released, and the
// program fails: the held state lives in the Wine server the display's next
// programs share, and would reach their windows as a press they never made.
// A program on a display of its own starts with the pointer parked.
#include "GdiplusEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Manager.h"
#include "RealInput.h"
#include "WexaGdiplus.h"

namespace testutil {

namespace {

struct Step
{
    std::function<void()> setUp, tearDown;
};

// Filled during static initialisation, from any translation unit.
std::vector<Step>& Steps()
{
    static std::vector<Step> steps;
    return steps;
}

class HeldInputWatch : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const std::string held = ReleaseHeldInput();
        if (held.empty()) return;
        if (!found.empty()) found += "; ";
        found +=
            std::string(test.test_suite_name()) + "." + test.name() + " left " + held + " held";
    }
    std::string found;
};

class GdiplusEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
        WEXA::Manager::SetInstance(GetModuleHandleW(nullptr));
        // On a display of its own the program starts with the pointer in the
        // screen's far corner, off every test's window: left wherever the
        // display's last program put it, it hovered a control of a window
        // shown under it, now and then, and moved that test's picture.
        if (GetEnvironmentVariableW(L"CTEST_RESOURCE_GROUP_0_DISPLAY", nullptr, 0) > 0)
            SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        watch_ = new HeldInputWatch;
        ::testing::UnitTest::GetInstance()->listeners().Append(watch_);
        for (const Step& step : Steps())
            if (step.setUp) step.setUp();
    }
    void TearDown() override
    {
        for (auto it = Steps().rbegin(); it != Steps().rend(); ++it)
            if (it->tearDown) it->tearDown();
        Gdiplus::GdiplusShutdown(token_);
        if (watch_ && !watch_->found.empty()) ADD_FAILURE() << watch_->found;
    }

private:
    ULONG_PTR token_ = 0;
    HeldInputWatch* watch_ = nullptr;  // owned by the listener list
};

::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

}  // namespace

bool AtTestStart(std::function<void()> setUp, std::function<void()> tearDown)
{
    Steps().push_back({std::move(setUp), std::move(tearDown)});
    return true;
}

}  // namespace testutil
