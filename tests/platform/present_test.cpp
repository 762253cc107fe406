// What a software context shows in its window, read back through GDI: the frame a swap copies (the
// whole drawable, or the rectangles the program hinted) and the front buffer at glFlush and
// glFinish, GL's window origin at the client area's bottom-left corner wherever the window is and
// whatever its size; and the front buffer as GL reads it after a swap.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform.h"

namespace {

const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

// A window with a context of a 16-bit format current on it.
struct Scene {
    plat::Window win;
    HGLRC rc = nullptr;
    int width, height;  // the client area
    Scene(int w, int h, DWORD flags) : win(w, h), width(w), height(h) {
        if (win.dc && plat::setFormat(win.dc, PFD_DRAW_TO_WINDOW | flags, 16)) rc = plat::currentContext(win.dc);
    }
    ~Scene() { plat::endContext(rc); }
    // A new client size (the window keeps its place), or a new place (its size).
    void resize(int w, int h) {
        RECT r = {0, 0, w, h};
        AdjustWindowRect(&r, (DWORD)GetWindowLongA(win.hwnd, GWL_STYLE), FALSE);
        SetWindowPos(win.hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        GetClientRect(win.hwnd, &client);
        width = client.right, height = client.bottom;
    }
    void move(int x, int y) { SetWindowPos(win.hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }
};

void clearTo(uint32_t c) {
    glClearColor((c >> 16 & 255) / 255.0f, (c >> 8 & 255) / 255.0f, (c & 255) / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A frame over the whole client area: `bottom`, and `top` over GL's upper half.
void drawFrame(const Scene& s, uint32_t bottom, uint32_t top) {
    glViewport(0, 0, s.width, s.height);
    glDisable(GL_SCISSOR_TEST);
    clearTo(bottom);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, s.height / 2, s.width, s.height - s.height / 2);
    clearTo(top);
    glDisable(GL_SCISSOR_TEST);
}

// What GL window pixel (x, y) of the scene shows.
typedef std::function<uint32_t(const Scene& s, int x, int y)> Shown;

Shown halves(uint32_t bottom, uint32_t top) {
    return [=](const Scene& s, int, int y) { return y >= s.height / 2 ? top : bottom; };
}

// The client area's pixels through GetPixel and the front buffer through glReadPixels, at the
// columns and rows where the frames' halves and the hinted rectangles meet.
void expectShown(const Scene& s, const Shown& want) {
    const int w = s.width, h = s.height;
    const int xs[] = {0, 1, w / 4 - 1, w / 4, w / 2 - 1, w / 2, 3 * w / 4 - 1, 3 * w / 4, w - 2, w - 1};
    const int ys[] = {0, 1, h / 4 - 1, h / 4, h / 2 - 1, h / 2, 3 * h / 4 - 1, 3 * h / 4, h - 2, h - 1};
    glReadBuffer(GL_FRONT);
    int wrong = 0;
    for (int y : ys)
        for (int x : xs) {
            const uint32_t expected = want(s, x, y);
            const COLORREF c = GetPixel(s.win.dc, x, h - 1 - y);
            const uint32_t window = (uint32_t)GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
            const uint32_t read = plat::readPixel(x, y);
            if ((c == CLR_INVALID || !plat::sameColour(window, expected) || !plat::sameColour(read, expected)) &&
                wrong++ < 8)
                ADD_FAILURE() << "GL " << x << "," << y << std::hex << ": the window shows "
                              << (c == CLR_INVALID ? (uint32_t)-1 : window) << ", the front buffer " << read
                              << ", not " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

struct Case {
    const char* name;
    DWORD flags;
    std::function<void(Scene& s)> show;  // draws and shows the frames
    Shown want;
};

TEST(WindowImage, ShowsWhatTheContextDrew) {
    if (plat::onBoard()) GTEST_SKIP() << "board contexts show the board's image";
    const DWORD twice = PFD_DOUBLEBUFFER;
    auto swap = [](Scene& s) { EXPECT_TRUE(SwapBuffers(s.win.dc)); };
    auto firstFrame = [=](Scene& s) {
        drawFrame(s, kRed, kGreen);
        swap(s);
    };
    // Within the rectangles hinted for the second frame the second, elsewhere the first.
    auto hinted = [](const Scene& s, int x, int y) {
        const int w = s.width, h = s.height;
        const bool inside = (x >= w / 4 && x < 3 * w / 4 && y >= h / 4 && y < 3 * h / 4) || (x < 2 && y < 2);
        return inside ? (y >= h / 2 ? kYellow : kBlue) : (y >= h / 2 ? kGreen : kRed);
    };
    const Case cases[] = {
        {"a swap", twice, firstFrame, halves(kRed, kGreen)},
        {"a second frame", twice,
         [=](Scene& s) {
             firstFrame(s);
             drawFrame(s, kBlue, kYellow);
             swap(s);
         },
         halves(kBlue, kYellow)},
        {"glFlush of a single-buffered window", 0,
         [](Scene& s) {
             drawFrame(s, kRed, kGreen);
             glFlush();
         },
         halves(kRed, kGreen)},
        {"glFinish of the front buffer of a double-buffered window", twice,
         [=](Scene& s) {
             firstFrame(s);
             glDrawBuffer(GL_FRONT);
             drawFrame(s, kBlue, kYellow);
             glFinish();
             glDrawBuffer(GL_BACK);
         },
         halves(kBlue, kYellow)},
        {"a moved window", twice,
         [=](Scene& s) {
             firstFrame(s);
             s.move(120, 90);
             drawFrame(s, kBlue, kYellow);
             swap(s);
         },
         halves(kBlue, kYellow)},
        {"a grown window", twice,
         [=](Scene& s) {
             firstFrame(s);
             s.resize(400, 300);
             drawFrame(s, kBlue, kYellow);
             swap(s);
         },
         halves(kBlue, kYellow)},
        {"a shrunk window", twice,
         [=](Scene& s) {
             firstFrame(s);
             s.resize(200, 150);
             drawFrame(s, kBlue, kYellow);
             swap(s);
         },
         halves(kBlue, kYellow)},
        {"hinted rectangles", twice,
         [=](Scene& s) {
             firstFrame(s);
             drawFrame(s, kBlue, kYellow);
             typedef void(APIENTRY * AddSwapHintRect)(GLint, GLint, GLsizei, GLsizei);
             AddSwapHintRect add = (AddSwapHintRect)(void*)wglGetProcAddress("glAddSwapHintRectWIN");
             ASSERT_TRUE(add);
             add(s.width / 4, s.height / 4, s.width / 2, s.height / 2);
             add(0, 0, 2, 2);
             swap(s);
         },
         hinted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(320, 240, c.flags);
        ASSERT_TRUE(s.rc);
        c.show(s);
        expectShown(s, c.want);
    }
}

}  // namespace
