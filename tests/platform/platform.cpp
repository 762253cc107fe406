/*
 * Helpers the platform tests share: windows and DIB sections with their GDI device contexts,
 * pixel-format setup, context creation, pixel readback and colour comparison, running a function
 * on its own thread, and a committed-memory count. A test sets a format on a Window's or Dib's dc
 * with setFormat, makes a context current with currentContext, draws, checks with readPixel and
 * sameColour, and calls endContext before the Window or Dib goes.
 */
#include "platform.h"

#include <stdlib.h>
#include <string.h>

namespace plat {

// The board is used unless QRB_USESW is set, whatever its value.
bool onBoard() { return !getenv("QRB_USESW"); }

static const char* windowClass() {
    static bool registered;
    if (!registered) {
        WNDCLASSA wc = {};
        // CS_OWNDC gives each window its own DC, so the dc a Window keeps holds the pixel format
        // set on it.
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "platform-test";
        RegisterClassA(&wc);
        registered = true;
    }
    return "platform-test";
}

Window::Window(int width, int height) {
    RECT r = {0, 0, width, height};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // Grows the rectangle so that the client area, not the outer frame, is width by height.
    AdjustWindowRect(&r, style, FALSE);
    hwnd = CreateWindowExA(0, windowClass(), "platform", style, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
    if (hwnd) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
        dc = GetDC(hwnd);
    }
}

Window::~Window() {
    if (dc) ReleaseDC(hwnd, dc);
    if (hwnd) DestroyWindow(hwnd);
}

Dib::Dib(int w, int h, int count, bool down) : width(w), height(h), bitCount(count), topDown(down) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row 0 of bits is the top row.
    info.bmiHeader.biHeight = down ? -h : h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = (WORD)count;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows are padded to whole 4-byte words: w=10 at 24 bits gives (240+31)/32*4 = 32 bytes.
    stride = (w * count + 31) / 32 * 4;
    HDC screen = GetDC(nullptr);
    void* pixels = nullptr;
    bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    bits = (uint8_t*)pixels;
    // old is set only when both exist, and the destructor restores it only then.
    if (bitmap && dc) old = SelectObject(dc, bitmap);
}

Dib::~Dib() {
    if (dc && old) SelectObject(dc, old);
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
}

uint32_t Dib::memoryPixel(int x, int row) const {
    // Makes GDI finish pending drawing so bits holds what was drawn.
    GdiFlush();
    const uint8_t* p = bits + row * stride;
    switch (bitCount) {
    case 16: {
        // 16-bit pixels are read as 5-5-5; each 5-bit level widens to 8 bits by repeating its top
        // bits: 31 gives 248|7 = 255, 16 gives 128|4 = 132.
        const unsigned v = p[2 * x] | p[2 * x + 1] << 8;
        const unsigned r = v >> 10 & 31, g = v >> 5 & 31, b = v & 31;
        return (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
    }
    case 24: return (uint32_t)p[3 * x + 2] << 16 | p[3 * x + 1] << 8 | p[3 * x];
    case 32: return (uint32_t)p[4 * x + 2] << 16 | p[4 * x + 1] << 8 | p[4 * x];
    }
    return 0;
}

int setFormat(HDC dc, DWORD flags, int colorBits, int depthBits, int stencilBits) {
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    // OpenGL support is always requested, whatever flags the caller passes.
    pfd.dwFlags = flags | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = (BYTE)colorBits;
    pfd.cDepthBits = (BYTE)depthBits;
    pfd.cStencilBits = (BYTE)stencilBits;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &pfd);
    if (!format || !SetPixelFormat(dc, format, &pfd)) return 0;
    return format;
}

HGLRC currentContext(HDC dc) {
    HGLRC rc = wglCreateContext(dc);
    // On a failed make-current the context is deleted, so the caller gets null and has nothing to
    // free.
    if (rc && !wglMakeCurrent(dc, rc)) {
        wglDeleteContext(rc);
        return nullptr;
    }
    return rc;
}

void endContext(HGLRC rc) {
    wglMakeCurrent(nullptr, nullptr);
    if (rc) wglDeleteContext(rc);
}

uint32_t readPixel(int x, int y) {
    GLubyte p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // Packed as 0xRRGGBB with alpha dropped, the layout sameColour and the tests' constants use.
    return (uint32_t)p[0] << 16 | p[1] << 8 | p[2];
}

static DWORD WINAPI runFunction(LPVOID arg) { return (*(const std::function<DWORD()>*)arg)(); }

DWORD onThread(const std::function<DWORD()>& fn) {
    // fn stays alive in the caller's frame because the wait below holds until the thread ends.
    HANDLE t = CreateThread(nullptr, 0, runFunction, (LPVOID)&fn, 0, nullptr);
    if (!t) return (DWORD)-1;
    WaitForSingleObject(t, INFINITE);
    DWORD code = (DWORD)-1;
    GetExitCodeThread(t, &code);
    CloseHandle(t);
    return code;
}

long long committedBytes() {
#ifdef _WIN32
    // The sum of the committed private regions.
    long long total = 0;
    MEMORY_BASIC_INFORMATION m;
    for (const char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m; p = (const char*)m.BaseAddress + m.RegionSize) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += (long long)m.RegionSize;
        // Stops when the next address wraps past the top of the address space.
        if ((const char*)m.BaseAddress + m.RegionSize < p) break;
    }
    return total;
#else
    return -1;
#endif
}

bool sameColour(uint32_t a, uint32_t b, int tolerance) {
    // Compares the three low bytes only; the top byte is ignored.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = (int)(a >> shift & 255) - (int)(b >> shift & 255);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

}  // namespace plat
