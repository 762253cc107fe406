// What a board context's window shows: the board's picture, read back from the window's device
// context, at each swap, where a single-buffered context ends drawing, with row 0 at the client
// area's bottom wherever the window is and whatever its size; nothing once it is no longer current.
#include <gtest/gtest.h>
#include <stdio.h>

#include "platform.h"

namespace {

// The client pixel at GL window (x, y) of a window whose client area is `height` rows.
uint32_t shown(HDC dc, int height, int x, int y) {
    const COLORREF c = GetPixel(dc, x, height - 1 - y);
    return (uint32_t)GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

SIZE clientSize(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return {r.right, r.bottom};
}

// The client area's lower half in `lower`, its upper half in `upper`, through scissored clears.
void drawHalves(SIZE client, uint32_t lower, uint32_t upper) {
    glViewport(0, 0, client.cx, client.cy);
    glEnable(GL_SCISSOR_TEST);
    const uint32_t colours[2] = {lower, upper};
    for (int half = 0; half < 2; half++) {
        const uint32_t c = colours[half];
        glScissor(0, half * client.cy / 2, client.cx, client.cy / 2);
        glClearColor((c >> 16) / 255.0f, (c >> 8 & 255) / 255.0f, (c & 255) / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

// The halves as the window shows them: its bottom and top rows, in two columns.
::testing::AssertionResult showsHalves(const plat::Window& win, uint32_t lower, uint32_t upper) {
    const SIZE client = clientSize(win.hwnd);
    for (int x : {1, (int)client.cx - 2}) {
        const uint32_t bottom = shown(win.dc, client.cy, x, 0), top = shown(win.dc, client.cy, x, client.cy - 1);
        if (!plat::sameColour(bottom, lower) || !plat::sameColour(top, upper)) {
            char text[96];
            snprintf(text, sizeof text, "column %d: bottom %06x, top %06x; drawn %06x, %06x", x, bottom, top, lower,
                     upper);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

class BoardWindowImage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!plat::onBoard()) GTEST_SKIP() << "a software context's window shows nothing";
    }
};

// A double-buffered context: each swap shows the frame drawn; the window moved or resized shows
// the next frame with row 0 at its client area's bottom.
TEST_F(BoardWindowImage, EachSwapShowsTheFrameWhereverTheWindowIsAndWhateverItsSize) {
    plat::Window win(96, 64);
    ASSERT_TRUE(plat::setFormat(win.dc, PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, 16));
    HGLRC rc = plat::currentContext(win.dc);
    ASSERT_TRUE(rc);
    drawHalves(clientSize(win.hwnd), 0xFF0000, 0x0000FF);
    EXPECT_TRUE(SwapBuffers(win.dc));
    EXPECT_TRUE(showsHalves(win, 0xFF0000, 0x0000FF));
    drawHalves(clientSize(win.hwnd), 0x00FF00, 0xFFFFFF);
    EXPECT_TRUE(showsHalves(win, 0xFF0000, 0x0000FF)) << "not swapped yet";
    EXPECT_TRUE(SwapBuffers(win.dc));
    EXPECT_TRUE(showsHalves(win, 0x00FF00, 0xFFFFFF));

    SetWindowPos(win.hwnd, nullptr, 120, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    drawHalves(clientSize(win.hwnd), 0xFFFF00, 0x00FFFF);
    EXPECT_TRUE(SwapBuffers(win.dc));
    EXPECT_TRUE(showsHalves(win, 0xFFFF00, 0x00FFFF)) << "moved";

    RECT frame;
    GetWindowRect(win.hwnd, &frame);
    SetWindowPos(win.hwnd, nullptr, 0, 0, frame.right - frame.left + 64, frame.bottom - frame.top + 56,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const SIZE larger = clientSize(win.hwnd);
    ASSERT_EQ(larger.cy, 64 + 56);
    drawHalves(larger, 0xFF00FF, 0x00FF00);
    EXPECT_TRUE(SwapBuffers(win.dc));
    EXPECT_TRUE(showsHalves(win, 0xFF00FF, 0x00FF00)) << "resized";
    plat::endContext(rc);
}

// A single-buffered context shows what it drew at glFlush and at glFinish.
TEST_F(BoardWindowImage, SingleBufferedShowsAtFlushAndFinish) {
    plat::Window win(80, 48);
    ASSERT_TRUE(plat::setFormat(win.dc, PFD_DRAW_TO_WINDOW, 16));
    HGLRC rc = plat::currentContext(win.dc);
    ASSERT_TRUE(rc);
    const SIZE client = clientSize(win.hwnd);
    drawHalves(client, 0xFF0000, 0x0000FF);
    glFlush();
    EXPECT_TRUE(showsHalves(win, 0xFF0000, 0x0000FF)) << "glFlush";
    drawHalves(client, 0xFFFFFF, 0x00FF00);
    glFinish();
    EXPECT_TRUE(showsHalves(win, 0xFFFFFF, 0x00FF00)) << "glFinish";
    plat::endContext(rc);
}

// A thread drawing frames in its own window and its own columns of the board, with or without
// blending (one over the clear colour), while another thread does the same.
struct Drawer {
    int left;          // its 32 columns
    bool blend;
    uint32_t want;     // what its columns show
    volatile LONG* ready;
    char failure[96];  // the first
};

DWORD WINAPI drawFrames(LPVOID arg) {
    Drawer* d = (Drawer*)arg;
    plat::Window win(64, 48);
    SetWindowPos(win.hwnd, nullptr, 300 * (d->left / 32), 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HGLRC rc = plat::setFormat(win.dc, PFD_DRAW_TO_WINDOW, 16) ? plat::currentContext(win.dc) : nullptr;
    if (!rc) snprintf(d->failure, sizeof d->failure, "no context");
    InterlockedIncrement(d->ready);
    while (*d->ready < 2) Sleep(0);  // both current
    const SIZE client = clientSize(win.hwnd);
    glViewport(0, 0, client.cx, client.cy);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, client.cx, 0, client.cy, -1, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(d->left, 0, 32, client.cy);
    for (int frame = 0; frame < 30 && !d->failure[0]; frame++) {
        glClearColor(0.5f, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (d->blend) glBlendFunc(GL_ONE, GL_ONE), glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        glColor3f(0, 0, 1);
        glRectf((float)d->left, 0, (float)d->left + 32, (float)client.cy);
        glFinish();
        const uint32_t read = plat::readPixel(d->left + 16, client.cy / 2);
        const uint32_t seen = shown(win.dc, client.cy, d->left + 16, client.cy / 2);
        if (!plat::sameColour(read, d->want) || !plat::sameColour(seen, d->want))
            snprintf(d->failure, sizeof d->failure, "frame %d: read %06x, shown %06x; drawn %06x", frame, read, seen,
                     d->want);
    }
    plat::endContext(rc);
    return 0;
}

// Contexts current at once in two threads: each draws with its own state on the one board, and
// each window shows its own context's frames.
TEST_F(BoardWindowImage, TwoThreadsShowTheirOwnFramesInTheirOwnWindows) {
    volatile LONG ready = 0;
    Drawer drawers[2] = {{0, false, 0x0000FF, &ready, ""}, {32, true, 0x8000FF, &ready, ""}};
    HANDLE threads[2];
    for (int i = 0; i < 2; i++) threads[i] = CreateThread(nullptr, 0, drawFrames, &drawers[i], 0, nullptr);
    for (int i = 0; i < 2; i++) {
        WaitForSingleObject(threads[i], INFINITE);
        CloseHandle(threads[i]);
        EXPECT_STREQ(drawers[i].failure, "") << (drawers[i].blend ? "blending" : "not blending");
    }
}

// Once its context is no longer current the board shows nothing more in a window: another
// context's frames go to its own window.
TEST_F(BoardWindowImage, AWindowWhoseContextIsNoLongerCurrentKeepsItsLastFrame) {
    plat::Window first(64, 48), second(64, 48);
    SetWindowPos(second.hwnd, nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HDC dc : {first.dc, second.dc}) ASSERT_TRUE(plat::setFormat(dc, PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, 16));
    HGLRC rc = plat::currentContext(first.dc);
    ASSERT_TRUE(rc);
    drawHalves(clientSize(first.hwnd), 0xFF0000, 0x0000FF);
    EXPECT_TRUE(SwapBuffers(first.dc));
    plat::endContext(rc);
    rc = plat::currentContext(second.dc);
    ASSERT_TRUE(rc);
    drawHalves(clientSize(second.hwnd), 0x00FF00, 0xFFFFFF);
    EXPECT_TRUE(SwapBuffers(second.dc));
    EXPECT_TRUE(showsHalves(second, 0x00FF00, 0xFFFFFF));
    EXPECT_TRUE(showsHalves(first, 0xFF0000, 0x0000FF));
    plat::endContext(rc);
}

}  // namespace
