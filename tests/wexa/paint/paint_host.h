#pragma once
// A dialog that hosts an engine for the painting and timer tests, and a
// fixture that reads the engine's off-screen surface after each paint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MDialog.h"
#include "MPicture.h"
#include "PaintObservers.h"
#include "WindowTestHelpers.h"

class PaintHost : public WEXA::MDialog
{
public:
    int OnPaint() override
    {
        ++paints;
        return 0;
    }
    void Invalidate() { m_pm.Invalidate(); }
    int paints = 0;
};

class PaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_shown = testutil::PixelBuffer();
        s_clock = 1000;
        WEXA::SetPaintSurfaceObserver(&PaintTest::Observe);
    }
    void TearDown() override
    {
        WEXA::SetPaintSurfaceObserver(nullptr);
        if (host_) {
            host_->DestroyWindow();
            delete host_;
            host_ = nullptr;
        }
        testutil::PumpPending();
    }

    void Open(int w, int h)
    {
        host_ = new PaintHost();
        ASSERT_NE(host_->Create(nullptr, L"paint test", WS_POPUP | WS_VISIBLE, 0,
                                CRect(100, 100, 100 + w, 100 + h)),
                  nullptr);
        testutil::PumpPending();
    }
    HWND hwnd() const { return host_->GetSafeHwnd(); }
    WEXA::PaintManager& engine() { return *host_->GetPaintManager(); }

    // Paints what is invalid now (the whole window when nothing is) and returns
    // the client area as the window shows it after that paint (composed from
    // what the paints showed, top row first); empty when nothing was painted.
    testutil::PixelBuffer PaintNow()
    {
        RECT r;
        if (!GetUpdateRect(hwnd(), &r, FALSE)) InvalidateRect(hwnd(), nullptr, FALSE);
        s_painted = false;
        UpdateWindow(hwnd());
        return s_painted ? s_shown : testutil::PixelBuffer();
    }
    // The clock of the animations and of the engine in these tests: moved by
    // the test alone.
    static DWORD TestClock() { return s_clock; }
    // Starts `gif` on the picture file at the test clock (from 1000 ms) and
    // paints the whole window.
    void StartAnimation(WEXA::CGifPicture* gif, const std::wstring& path)
    {
        gif->SetTickClock(TestClock);
        s_clock = 1000;
        ASSERT_EQ(gif->SetImageFile(path.c_str()), 1);
        ASSERT_EQ(gif->SetRunState(1, 0), 1);
        host_->Invalidate();
        UpdateWindow(hwnd());
    }
    // `ticks` frames of 100 ms, each painted as it comes.
    void PlayFrames(WEXA::CGifPicture* gif, int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick) {
            s_clock += 100;
            gif->OnControlTimer();
            testutil::PumpPending();
            UpdateWindow(hwnd());
        }
    }
    // The first pixel where two pictures differ, or "" when they are alike.
    static std::string FirstDifference(const testutil::PixelBuffer& a,
                                       const testutil::PixelBuffer& b)
    {
        if (a.width != b.width || a.height != b.height) return "sizes differ";
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.At(x, y) != b.At(x, y))
                    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        return "";
    }

    // The bounding box of the window's pending update region.
    CRect UpdateBox()
    {
        RECT r = {};
        GetUpdateRect(hwnd(), &r, FALSE);
        return CRect(r);
    }

    static void Observe(WEXA::PaintManager*, const WEXA::PaintSurfaceView& view)
    {
        testutil::ComposeShown(s_shown, view);
        s_painted = true;
    }

    PaintHost* host_ = nullptr;
    static testutil::PixelBuffer s_shown;  // the window's picture so far
    static bool s_painted;
    static DWORD s_clock;
};
