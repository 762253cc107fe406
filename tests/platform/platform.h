// Helpers of the platform tests: windows, DIB sections, pixel formats, contexts, threads and the
// process's committed memory, through the Win32 calls an ordinary program makes.
#ifndef PLATFORM_TEST_H
#define PLATFORM_TEST_H

#include <windows.h>
#include <GL/gl.h>
#include <stdint.h>

#include <functional>

namespace plat {

// True when contexts run on the board (QRB_USESW unset).
bool onBoard();

// A top-level window with the given client size, shown; destroyed with the object.
struct Window {
    HWND hwnd = nullptr;
    HDC dc = nullptr;
    Window(int width, int height);
    ~Window();
};

// A DIB section of `bitCount` bits (16: BI_RGB x1r5g5b5) selected into a fresh memory DC.
struct Dib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint8_t* bits = nullptr;
    int width, height, bitCount, stride;
    bool topDown;
    Dib(int width, int height, int bitCount, bool topDown);
    ~Dib();
    // The pixel at column x of memory row `row` as 0xRRGGBB (8 bits a channel).
    uint32_t memoryPixel(int x, int row) const;
    // The pixel at (x, y) of the image, y counted from the image's top row.
    uint32_t imagePixel(int x, int y) const { return memoryPixel(x, topDown ? y : height - 1 - y); }
};

// ChoosePixelFormat for an RGBA format with these flags and colour bits, then SetPixelFormat.
int setFormat(HDC dc, DWORD flags, int colorBits, int depthBits = 16, int stencilBits = 0);

// A context created on dc and made current (null when either step fails).
HGLRC currentContext(HDC dc);
void endContext(HGLRC rc);

// The pixel at GL window (x, y) of the current context's read buffer as 0xRRGGBB.
uint32_t readPixel(int x, int y);

// Runs fn on a new thread and waits for it; its result.
DWORD onThread(const std::function<DWORD()>& fn);

// The process's committed private memory in bytes; -1 where it cannot be measured.
long long committedBytes();

// Channels of 0xRRGGBB within `tolerance` of another's.
bool sameColour(uint32_t a, uint32_t b, int tolerance = 8);

}  // namespace plat

#endif
