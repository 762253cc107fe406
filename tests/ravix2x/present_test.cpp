// The board shows its front buffer in the window it was opened on: at each swap, and with one
// colour buffer where drawing ends; the board's row 0 at the client area's bottom, the image
// clipped to the client area; nothing once closed, and nothing breaks where it cannot draw.
#include <windows.h>

#include "board_fixture.h"
#include "standin/control.h"

namespace {

using namespace rvtest;

// A borderless shown window whose client area is width x height.
struct Window {
    HWND hwnd;
    HDC dc;
    Window(int width, int height)
    {
        static bool registered;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "ravix-present";
            registered = RegisterClassA(&wc) != 0;
        }
        hwnd = CreateWindowExA(0, "ravix-present", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                               nullptr, nullptr);
        dc = GetDC(hwnd);
    }
    ~Window()
    {
        ReleaseDC(hwnd, dc);
        DestroyWindow(hwnd);
    }
    // The client pixel at column x, row y counted down from the top, as 0xRRGGBB.
    uint32_t pixel(int x, int y) const
    {
        const COLORREF c = GetPixel(dc, x, y);
        return uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
    }
};

bool open(void *window, int buffers)
{
    return rvQrbWinOpen(window, RV_RESOLUTION_640x480, 0, 0, RV_ORIGIN_LOWER_LEFT, buffers, 1) != 0;
}

void fresh()
{
    rvSimReset();
    rvLogClear();
}

TEST(RavixPresent, EachSwapShowsTheFrontBufferWithRowZeroAtTheClientBottom)
{
    const struct {
        int width, height;
    } sizes[] = {{100, 60}, {700, 600}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        fresh();
        Window w(size.width, size.height);
        const int bottom = size.height - 1, top = size.height - 60;
        const uint32_t above = w.pixel(0, 0), beside = w.pixel(size.width - 1, bottom);
        ASSERT_TRUE(open(w.hwnd, 2));
        quad(0, 0, 640, 1, {255, 0, 0});    // row 0
        quad(0, 59, 640, 60, {0, 0, 255});  // row 59
        quad(0, 1, 640, 59, {0, 255, 0});
        EXPECT_EQ(w.pixel(5, bottom), above) << "the back buffer is not shown";
        rvBufferSwap(1);
        EXPECT_EQ(w.pixel(5, bottom), 0xFF0000u);
        EXPECT_EQ(w.pixel(99, bottom), 0xFF0000u);
        EXPECT_EQ(w.pixel(5, top), 0x0000FFu);
        EXPECT_EQ(w.pixel(5, top + 1), 0x00FF00u);
        if (size.height > 480) {
            EXPECT_EQ(w.pixel(0, 0), above) << "above the board's top row";
        }
        if (size.width > 640) {
            EXPECT_EQ(w.pixel(size.width - 1, bottom), beside) << "right of its last column";
        }

        // The next frame: shown at its swap.
        quad(0, 0, 640, 480, {255, 255, 255});
        EXPECT_EQ(w.pixel(5, bottom), 0xFF0000u);
        rvBufferSwap(1);
        EXPECT_EQ(w.pixel(5, bottom), 0xFFFFFFu);

        // Closed, the board shows nothing more there: not at another window's swaps.
        rvQrbWinClose();
        ASSERT_TRUE(open(nullptr, 2));
        quad(0, 0, 640, 480, {255, 0, 255});
        rvBufferSwap(1);
        EXPECT_EQ(w.pixel(5, bottom), 0xFFFFFFu);
        rvQrbWinClose();
        EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
    }
}

// With one colour buffer the calls that end drawing show it: the idle call and the depth function
// (which the library sends at glFlush); with two only the swap does.
TEST(RavixPresent, OneBufferIsShownWhereDrawingEnds)
{
    const struct {
        const char *name;
        void (*call)();
    } ends[] = {
        {"rvQrbIdle", [] { rvQrbIdle(); }},
        {"rvDepthBufferFunction", [] { rvDepthBufferFunction(RV_CMP_LESS); }},
    };
    for (const auto &end : ends)
        for (int buffers = 1; buffers <= 2; buffers++) {
            SCOPED_TRACE(testing::Message() << end.name << ", buffers " << buffers);
            fresh();
            Window w(64, 32);
            const uint32_t before = w.pixel(3, 31);
            ASSERT_TRUE(open(w.hwnd, buffers));
            rvRenderBuffer(RV_BUFFER_FRONT);
            quad(0, 0, 640, 480, {255, 0, 0});
            EXPECT_EQ(w.pixel(3, 31), before) << "drawing alone shows nothing";
            end.call();
            EXPECT_EQ(w.pixel(3, 31), buffers == 1 ? 0xFF0000u : before);
            rvQrbWinClose();
            EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
        }
}

// Opens are counted: a second open takes its window (which shows the buffers at the next end of
// drawing) and buffer count and the default state but keeps the buffers; a close ends one open,
// the last one the window.
TEST(RavixPresent, CountedOpensShowInTheWindowOpenedLast)
{
    fresh();
    Window first(32, 32), second(32, 32);
    ASSERT_TRUE(open(first.hwnd, 2));
    quad(0, 0, 640, 480, {255, 0, 0});
    rvBufferSwap(1);
    rvAlphaBlendFunction(RV_BLEND_ONE, RV_BLEND_ONE, RV_BLEND_ONE, RV_BLEND_ONE);
    ASSERT_TRUE(open(second.hwnd, 1));
    RvSimState s;
    rvSimGetState(&s);
    EXPECT_EQ(s.windowOpen, 2u);
    EXPECT_EQ(s.colorBuffers, 1u);
    EXPECT_EQ(s.renderBuffer, RV_BUFFER_FRONT);
    EXPECT_EQ(s.blendRgbDst, RV_BLEND_ZERO);
    EXPECT_EQ(rvSimPixel(RV_BUFFER_FRONT, 0, 0), 0xF800) << "the buffers are kept";
    rvQrbIdle();
    EXPECT_EQ(second.pixel(1, 31), 0xFF0000u) << "shown in the new window though nothing was drawn since";
    quad(0, 0, 640, 480, {0, 0, 255});
    rvQrbIdle();
    EXPECT_EQ(second.pixel(1, 31), 0x0000FFu);
    EXPECT_EQ(first.pixel(1, 31), 0xFF0000u);
    rvQrbWinClose();
    rvSimGetState(&s);
    EXPECT_EQ(s.windowOpen, 1u);
    quad(0, 0, 640, 480, {0, 255, 0});
    rvBufferSwap(1);
    EXPECT_EQ(second.pixel(1, 31), 0x00FF00u);
    rvQrbWinClose();
    rvSimGetState(&s);
    EXPECT_EQ(s.windowOpen, 0u);
    EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
    rvQrbWinClose();
    EXPECT_EQ(rvSimErrorCount(), 1u) << "a close too many";
}

// No window, a destroyed one, one without a client area: the board draws and swaps as ever, and
// nothing is drawn anywhere.
TEST(RavixPresent, WindowsItCannotDrawOnChangeNothing)
{
    HWND destroyed;
    {
        Window gone(32, 32);
        destroyed = gone.hwnd;
    }
    Window empty(0, 0);
    HWND windows[] = {nullptr, destroyed, empty.hwnd};
    for (HWND window : windows) {
        fresh();
        const int blits = StandinBlitCount();
        for (int buffers = 1; buffers <= 2; buffers++) {
            ASSERT_TRUE(open(window, buffers));
            quad(0, 0, 640, 480, {255, 0, 0});
            rvQrbIdle();
            rvBufferSwap(1);
            rvQrbWinClose();
        }
        EXPECT_EQ(StandinBlitCount(), blits);
        EXPECT_EQ(rvSimPixel(RV_BUFFER_FRONT, 0, 0), 0xF800);
        EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
    }
}

} // namespace
