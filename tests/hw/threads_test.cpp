// Board contexts current at once in two threads, each on its own window: the board has one state
// and one buffer, and each context draws with its own state (texture, blending, scissor box) into
// its own columns, shown in its own window; the board's texture memory holds one texture, so each
// context's texture goes back to the board when it draws; one thread's lose-current leaves the
// board open for the other.

#include <condition_variable>
#include <mutex>
#include <string>
#include "hw_env.h"

namespace {

// Both threads wait here until both have come.
struct Meeting {
    std::mutex lock;
    std::condition_variable met;
    int waiting = 0;
    unsigned round = 0;
    void meet() {
        std::unique_lock<std::mutex> hold(lock);
        const unsigned mine = round;
        if (++waiting == 2) {
            waiting = 0;
            round++;
            met.notify_all();
            return;
        }
        met.wait(hold, [&] { return round != mine; });
    }
};

struct Drawer {
    int left;       // its 32 columns of the board
    uint32_t texel; // 0xRRGGBB of a texture that replaces the quad's colour
    bool blend;     // GL_ONE, GL_ONE over the clear colour
    uint32_t want;  // what its columns show
    bool letsGo;    // makes no context current before the other's last frame
    Meeting* meeting;
    std::string failure, boardFailure, windowFailure;  // the first ones
};

const int kFrames = 40;
const int kSize = 64;

// 0xRRGGBB of the window's client pixel at GL window (x, y).
uint32_t windowPixel(HDC dc, int x, int y) {
    const COLORREF c = GetPixel(dc, x, kSize - 1 - y);
    return (uint32_t)GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

bool closeTo(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (abs((int)(a >> shift & 255) - (int)(b >> shift & 255)) > 8) return false;
    return true;
}

// One frame: the own columns cleared to half red, the own blending, then (both threads having set
// their state when `together`) a textured rectangle over them; the board and the window read back.
void frame(Drawer* d, HDC dc, int n, bool together) {
    glClearColor(0.5f, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (d->blend) {
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    if (together) d->meeting->meet();
    glTexCoord2f(0.5f, 0.5f);
    glRectf((float)d->left, 0, (float)d->left + 32, kSize);
    glFinish();
    const uint32_t want = d->want;
    GLubyte p[3] = {0, 0, 0};
    glReadPixels(d->left + 16, 32, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    const uint32_t board = (uint32_t)p[0] << 16 | p[1] << 8 | p[2], shown = windowPixel(dc, d->left + 16, 32);
    char text[64];
    snprintf(text, sizeof text, "frame %d: %06x for %06x", n, board, want);
    if (!closeTo(board, want) && d->boardFailure.empty()) d->boardFailure = text;
    snprintf(text, sizeof text, "frame %d: %06x for %06x", n, shown, want);
    if (!closeTo(shown, want) && d->windowFailure.empty()) d->windowFailure = text;
}

DWORD WINAPI drawFrames(LPVOID arg) {
    Drawer* d = (Drawer*)arg;
    HWND window = CreateWindowExA(0, "hw-threads", "", WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize, nullptr, nullptr,
                                  nullptr, nullptr);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR p;
    HGLRC rc = nullptr;
    if (SetPixelFormat(dc, hwtestWindowFormat(dc, false), &p)) rc = wglCreateContext(dc);
    if (!rc || !wglMakeCurrent(dc, rc)) d->failure = "no current context";
    d->meeting->meet();
    gltestPixelViewport(0, 0, kSize, kSize);
    glEnable(GL_SCISSOR_TEST);
    glScissor(d->left, 0, 32, kSize);
    GLuint texels[2 * 2];
    for (GLuint& t : texels) t = (d->texel >> 16 & 255) | (d->texel & 0xFF00) | (d->texel & 255) << 16;
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    for (int n = 0; n < kFrames; n++) {
        frame(d, dc, n, true);
        d->meeting->meet();
    }
    if (d->letsGo) {
        wglMakeCurrent(nullptr, nullptr);
        d->meeting->meet();
    } else {
        d->meeting->meet();
        frame(d, dc, kFrames, false);
    }
    wglMakeCurrent(nullptr, nullptr);
    if (rc) wglDeleteContext(rc);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return 0;
}

TEST(HwThreads, TwoContextsDrawWithTheirOwnStateIntoTheirOwnWindows) {
    rvSimReset();
    rvSimSetTextureMemory(8, 0);  // one 2x2 texture of 16-bit texels
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "hw-threads";
    RegisterClassA(&wc);
    Meeting meeting;
    Drawer drawers[2] = {{0, 0x00FF00, false, 0x00FF00, true, &meeting, "", "", ""},
                         {32, 0x0000FF, true, 0x8000FF, false, &meeting, "", "", ""}};
    HANDLE threads[2];
    for (int i = 0; i < 2; i++) threads[i] = CreateThread(nullptr, 0, drawFrames, &drawers[i], 0, nullptr);
    for (HANDLE t : threads) {
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
    }
    for (const Drawer& d : drawers) {
        SCOPED_TRACE(d.blend ? "blending" : "not blending");
        EXPECT_EQ(d.failure, "");
        EXPECT_EQ(d.boardFailure, "");
        EXPECT_EQ(d.windowFailure, "");
    }
    EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
    EXPECT_EQ(hwtestBoard().windowOpen, 0u);
}

}  // namespace
