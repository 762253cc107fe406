// OPENGL32.dll loaded and freed by the program itself (this program does not link it): what a
// load leaves behind after FreeLibrary, and the message hooks of other threads.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

const char kLibrary[] = "OPENGL32.dll";

// The committed private memory of the process: the sum of its committed private regions.
long long committedBytes() {
    long long total = 0;
    MEMORY_BASIC_INFORMATION m;
    for (const char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m; p = (const char*)m.BaseAddress + m.RegionSize) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += (long long)m.RegionSize;
        if ((const char*)m.BaseAddress + m.RegionSize < p) break;
    }
    return total;
}

// The entries a cycle calls, from the loaded library.
struct Gl {
    HMODULE module = nullptr;
    int(WINAPI* choose)(HDC, const PIXELFORMATDESCRIPTOR*);
    BOOL(WINAPI* setFormat)(HDC, int, const PIXELFORMATDESCRIPTOR*);
    HGLRC(WINAPI* create)(HDC);
    BOOL(WINAPI* makeCurrent)(HDC, HGLRC);
    BOOL(WINAPI* remove)(HGLRC);
    HGLRC(WINAPI* current)(void);
    void(APIENTRY* clearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
    void(APIENTRY* clear)(GLbitfield);
    void(APIENTRY* rect)(GLfloat, GLfloat, GLfloat, GLfloat);
    void(APIENTRY* finish)(void);
    void(APIENTRY* readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);

    template <typename T>
    bool get(T* entry, const char* name) {
        *entry = (T)(void*)GetProcAddress(module, name);
        return *entry != nullptr;
    }
    // GDI's pixel-format calls would load the library for themselves and keep it: the library's
    // own wgl entries are called instead.
    bool load() {
        module = LoadLibraryA(kLibrary);
        return module && get(&choose, "wglChoosePixelFormat") && get(&setFormat, "wglSetPixelFormat") &&
               get(&create, "wglCreateContext") && get(&makeCurrent, "wglMakeCurrent") &&
               get(&remove, "wglDeleteContext") && get(&current, "wglGetCurrentContext") &&
               get(&clearColor, "glClearColor") && get(&clear, "glClear") && get(&rect, "glRectf") &&
               get(&finish, "glFinish") && get(&readPixels, "glReadPixels");
    }
};

// One frame on a 32-bit DIB section: load, draw, read a pixel back, delete, free. 0 when every
// step worked.
int frameCycle() {
    Gl gl;
    if (!gl.load()) return 1;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 16;
    int result = 0;
    const int format = gl.choose(dc, &pfd);
    HGLRC rc = nullptr;
    if (!format || !gl.setFormat(dc, format, &pfd)) result = 2;
    else if (!(rc = gl.create(dc)) || !gl.makeCurrent(dc, rc)) result = 3;
    if (!result) {
        gl.clearColor(0, 1, 0, 1);
        gl.clear(GL_COLOR_BUFFER_BIT);
        gl.rect(-0.5f, -0.5f, 0.5f, 0.5f);
        gl.finish();
        GLubyte p[4] = {};
        gl.readPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        if (p[1] < 200) result = 4;
        gl.makeCurrent(nullptr, nullptr);
        if (!gl.remove(rc)) result = 5;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    if (!FreeLibrary(gl.module)) return 6;
    if (GetModuleHandleA(kLibrary)) return 7;  // still loaded: something holds it
    return result;
}

int bareCycle() {
    HMODULE module = LoadLibraryA(kLibrary);
    if (!module) return 1;
    if (!FreeLibrary(module)) return 2;
    return GetModuleHandleA(kLibrary) ? 3 : 0;
}

// Committed memory over `cycles` runs of `cycle` after a few to settle; the growth.
long long growth(int (*cycle)(), int cycles, const char* what) {
    for (int i = 0; i < 5; i++) EXPECT_EQ(cycle(), 0) << "settling cycle " << i;
    const long long before = committedBytes();
    EXPECT_GT(before, 0);
    for (int i = 0; i < cycles; i++) {
        const int r = cycle();
        EXPECT_EQ(r, 0) << "cycle " << i;
        if (r) break;
    }
    const long long after = committedBytes();
    printf("%s: committed memory %lld bytes before %d cycles, %lld after (%+lld)\n", what, before, cycles, after,
           after - before);
    return after - before;
}

// Every load that drew a frame and every bare load is given back at FreeLibrary: what the
// library and the board allocated goes with the library.
TEST(Unload, LoadCyclesKeepTheFootprintFlat) {
    EXPECT_LT(growth(frameCycle, 50, "load, frame, free"), 64 * 1024);
    EXPECT_LT(growth(bareCycle, 50, "load, free"), 64 * 1024);
}

// A thread with a window that called the library; it answers messages until told to end.
struct WindowThread {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND window = nullptr;
    HMODULE module = nullptr;
    volatile LONG messages = 0;
    volatile LONG attachedBack = 0;  // the library was found loaded while a message was handled

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        WindowThread* self = (WindowThread*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        if (self && msg == WM_USER) {
            InterlockedIncrement(&self->messages);
            if (GetModuleHandleA(kLibrary)) InterlockedIncrement(&self->attachedBack);
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    static DWORD WINAPI run(LPVOID arg) {
        WindowThread* self = (WindowThread*)arg;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "load-test";
        RegisterClassA(&wc);
        self->window = CreateWindowExA(0, "load-test", "", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(self->window, GWLP_USERDATA, (LONG_PTR)self);
        // The thread's first call into the library.
        HGLRC(WINAPI * current)(void) = (HGLRC(WINAPI*)(void))(void*)GetProcAddress(self->module, "wglGetCurrentContext");
        if (current) current();
        SetEvent(self->ready);
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
        DestroyWindow(self->window);
        return 0;
    }
};

// Freeing the library removes the message hooks it set on every thread: messages that other
// threads' windows get afterwards do not bring the library back.
TEST(Unload, FreeLibraryLeavesNoHookOnOtherThreads) {
    ASSERT_EQ(GetModuleHandleA(kLibrary), (HMODULE) nullptr);
    WindowThread t;
    t.module = LoadLibraryA(kLibrary);
    ASSERT_TRUE(t.module);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WindowThread::run, &t, 0, &id);
    ASSERT_TRUE(thread);
    WaitForSingleObject(t.ready, INFINITE);
    ASSERT_TRUE(t.window);
    EXPECT_TRUE(FreeLibrary(t.module));
    EXPECT_EQ(GetModuleHandleA(kLibrary), (HMODULE) nullptr);
    for (int i = 0; i < 3; i++) SendMessageA(t.window, WM_USER, 0, 0);
    EXPECT_EQ(t.messages, 3);
    EXPECT_EQ(t.attachedBack, 0);
    EXPECT_EQ(GetModuleHandleA(kLibrary), (HMODULE) nullptr);
    PostThreadMessageA(id, WM_QUIT, 0, 0);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(t.ready);
    // Whatever was loaded back goes now.
    while (HMODULE m = GetModuleHandleA(kLibrary)) FreeLibrary(m);
}

}  // namespace
