// Pixel formats through GDI's calls, contexts on windows, shared display lists, extension entries
// and what a board context reports of its buffers.
#include <gtest/gtest.h>
#include <string.h>

#include "platform.h"

namespace {

PIXELFORMATDESCRIPTOR request(DWORD flags, int colorBits) {
    PIXELFORMATDESCRIPTOR r = {};
    r.nSize = sizeof r;
    r.nVersion = 1;
    r.dwFlags = flags;
    r.iPixelType = PFD_TYPE_RGBA;
    r.cColorBits = (BYTE)colorBits;
    r.cDepthBits = 16;
    return r;
}

// Every format DescribePixelFormat lists describes itself with the count; the formats that
// ChoosePixelFormat picks have what was asked for.
TEST(PixelFormat, ChooseFindsListedFormatsWithWhatWasAsked) {
    plat::Window win(64, 48);
    ASSERT_TRUE(win.dc);
    PIXELFORMATDESCRIPTOR p;
    const int count = DescribePixelFormat(win.dc, 1, sizeof p, &p);
    ASSERT_GT(count, 0);
    for (int i = 1; i <= count; i++) {
        memset(&p, 0, sizeof p);
        ASSERT_EQ(DescribePixelFormat(win.dc, i, sizeof p, &p), count) << i;
        EXPECT_EQ(p.nSize, sizeof p);
        EXPECT_TRUE(p.dwFlags & PFD_SUPPORT_OPENGL) << i;
    }
    EXPECT_EQ(DescribePixelFormat(win.dc, count + 1, sizeof p, &p), 0);
    const DWORD wants[] = {PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL,
                           PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL};
    for (DWORD want : wants) {
        const PIXELFORMATDESCRIPTOR r = request(want, 16);
        const int chosen = ChoosePixelFormat(win.dc, &r);
        ASSERT_GT(chosen, 0) << std::hex << want;
        ASSERT_EQ(DescribePixelFormat(win.dc, chosen, sizeof p, &p), count);
        EXPECT_EQ(p.dwFlags & want, want) << std::hex << want;
        EXPECT_EQ(p.dwFlags & PFD_DOUBLEBUFFER, want & PFD_DOUBLEBUFFER);
        EXPECT_EQ(p.iPixelType, PFD_TYPE_RGBA);
        EXPECT_GT(p.cDepthBits, 0);
    }
}

// A window's pixel format is set once: GetPixelFormat answers it, another SetPixelFormat fails.
TEST(PixelFormat, SetOnceOnAWindow) {
    plat::Window win(64, 48);
    ASSERT_TRUE(win.dc);
    const PIXELFORMATDESCRIPTOR r = request(PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL, 16);
    const int format = ChoosePixelFormat(win.dc, &r);
    ASSERT_GT(format, 0);
    EXPECT_EQ(GetPixelFormat(win.dc), 0);
    ASSERT_TRUE(SetPixelFormat(win.dc, format, &r));
    EXPECT_EQ(GetPixelFormat(win.dc), format);
    const PIXELFORMATDESCRIPTOR single = request(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, 16);
    const int other = ChoosePixelFormat(win.dc, &single);
    ASSERT_GT(other, 0);
    ASSERT_NE(other, format);
    EXPECT_FALSE(SetPixelFormat(win.dc, other, &single));
    EXPECT_EQ(GetPixelFormat(win.dc), format);
}

// A double-buffered context on a window: clears, reads its back buffer, swaps; the current
// context and DC are the ones made current.
TEST(WindowContext, DrawsReadsBackAndSwaps) {
    plat::Window win(64, 48);
    ASSERT_TRUE(win.dc);
    ASSERT_TRUE(plat::setFormat(win.dc, PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, 16));
    HGLRC rc = plat::currentContext(win.dc);
    ASSERT_TRUE(rc);
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), win.dc);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_TRUE(plat::sameColour(plat::readPixel(5, 5), 0x0000FF));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_TRUE(SwapBuffers(win.dc));
    plat::endContext(rc);
    EXPECT_EQ(wglGetCurrentContext(), (HGLRC) nullptr);
    // Without a current context the window's swap has no context to show.
    EXPECT_FALSE(SwapBuffers(win.dc));
}

// Display lists made in one context are drawn by another that shares them.
TEST(WindowContext, SharedListsDrawInTheOtherContext) {
    plat::Window win(32, 32);
    ASSERT_TRUE(plat::setFormat(win.dc, PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, 16));
    HGLRC first = wglCreateContext(win.dc), second = wglCreateContext(win.dc);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(wglShareLists(first, second));
    ASSERT_TRUE(wglMakeCurrent(win.dc, first));
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEndList();
    ASSERT_TRUE(wglMakeCurrent(win.dc, second));
    EXPECT_TRUE(glIsList(list));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(list);
    glFinish();
    EXPECT_TRUE(plat::sameColour(plat::readPixel(4, 4), 0xFF00FF));
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(second);
    wglDeleteContext(first);
}

// wglGetProcAddress answers the library's extension entries with a current context only, by
// their exact names.
TEST(ProcAddress, ExtensionEntriesWithACurrentContext) {
    plat::Dib dib(4, 4, 16, true);
    ASSERT_TRUE(plat::setFormat(dib.dc, PFD_DRAW_TO_BITMAP, 16));
    EXPECT_EQ(wglGetProcAddress("glLockArraysQTA"), (PROC) nullptr);
    HGLRC rc = plat::currentContext(dib.dc);
    ASSERT_TRUE(rc);
    const char* names[] = {"glArrayElementEXT", "glLockArraysQTA", "glAddSwapHintRectWIN", "glColorTableEXT"};
    for (const char* n : names) EXPECT_NE(wglGetProcAddress(n), (PROC) nullptr) << n;
    EXPECT_EQ(wglGetProcAddress("gllockarraysqta"), (PROC) nullptr);
    EXPECT_EQ(wglGetProcAddress("glNoSuchEntryEXT"), (PROC) nullptr);
    // An entry called through its address works as the exported one does.
    typedef void(APIENTRY * LockArrays)(GLint, GLsizei);
    typedef void(APIENTRY * UnlockArrays)(void);
    LockArrays lock = (LockArrays)(void*)wglGetProcAddress("glLockArraysQTA");
    UnlockArrays unlock = (UnlockArrays)(void*)wglGetProcAddress("glUnlockArraysQTA");
    ASSERT_TRUE(lock && unlock);
    GLfloat v[6] = {0, 0, 1, 0, 0, 1};
    glVertexPointer(2, GL_FLOAT, 0, v);
    glEnableClientState(GL_VERTEX_ARRAY);
    lock(0, 3);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    unlock();
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    plat::endContext(rc);
}

// A context reports only buffers it has: on the board there is no stencil buffer (its
// primitives never test one), so the stencil test passes everything; a software context has
// one, and the test rejects.
TEST(Buffers, StencilBitsSayWhetherTheStencilTestRejects) {
    plat::Window win(64, 64);
    ASSERT_TRUE(plat::setFormat(win.dc, PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, 16, 16, 8));
    HGLRC rc = plat::currentContext(win.dc);
    ASSERT_TRUE(rc);
    GLint stencil = -1;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(stencil, plat::onBoard() ? 0 : 8);
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glColor3f(1, 1, 1);
    glRectf(-1, -1, 1, 1);
    glDisable(GL_STENCIL_TEST);
    glFinish();
    const uint32_t drawn = plat::readPixel(32, 32);
    EXPECT_EQ(drawn != 0, stencil == 0) << std::hex << drawn;
    plat::endContext(rc);
}

// The colour bits a context reports are its colour buffer's: a ramp over 256 columns reads back
// with more than half of the levels that many bits hold, and no more than all of them. A board
// context draws into the board's 5-6-5 buffer whatever its format, a software one into the DIB.
TEST(Buffers, ColourBitsAreTheColourBuffersOwn) {
    for (int depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        plat::Dib dib(256, 4, depth, false);
        ASSERT_TRUE(plat::setFormat(dib.dc, PFD_DRAW_TO_BITMAP, depth, 16));
        HGLRC rc = plat::currentContext(dib.dc);
        ASSERT_TRUE(rc);
        GLint bits[4] = {-1, -1, -1, -1};
        const GLenum names[4] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS};
        for (int i = 0; i < 4; i++) glGetIntegerv(names[i], &bits[i]);
        glViewport(0, 0, 256, 4);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 256, 0, 4, -1, 1);
        glDisable(GL_DITHER);
        glBegin(GL_QUADS);
        glColor3f(0, 0, 0);
        glVertex2f(0, 0);
        glColor3f(1, 1, 1);
        glVertex2f(256, 0);
        glVertex2f(256, 4);
        glColor3f(0, 0, 0);
        glVertex2f(0, 4);
        glEnd();
        GLubyte row[256 * 3];
        glReadPixels(0, 1, 256, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        for (int c = 0; c < 3; c++) {
            bool seen[256] = {};
            int levels = 0;
            for (int x = 0; x < 256; x++) levels += !seen[row[3 * x + c]], seen[row[3 * x + c]] = true;
            EXPECT_GT(levels, (1 << bits[c]) / 2) << "channel " << c << " of " << bits[c] << " bits";
            EXPECT_LE(levels, 1 << bits[c]) << "channel " << c << " of " << bits[c] << " bits";
        }
        EXPECT_EQ(bits[3], 0) << "no destination alpha";
        plat::endContext(rc);
    }
}

// The accumulation buffer a context reports is one it has: loading the colour buffer into it and
// returning it gives the colour back after a clear.
TEST(Buffers, AccumulationBitsSayWhetherAccumulationWorks) {
    plat::Window win(64, 64);
    PIXELFORMATDESCRIPTOR r = {};
    r.nSize = sizeof r;
    r.nVersion = 1;
    r.dwFlags = PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL;
    r.iPixelType = PFD_TYPE_RGBA;
    r.cColorBits = 16;
    r.cDepthBits = 16;
    r.cAccumBits = 64;
    const int format = ChoosePixelFormat(win.dc, &r);
    ASSERT_TRUE(format && SetPixelFormat(win.dc, format, &r));
    HGLRC rc = plat::currentContext(win.dc);
    ASSERT_TRUE(rc);
    GLint bits[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits[0]);
    glGetIntegerv(GL_ACCUM_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_ACCUM_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ACCUM_ALPHA_BITS, &bits[3]);
    glViewport(0, 0, 64, 64);
    glClearColor(1, 0, 0, 1);
    glClearAccum(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_ACCUM_BUFFER_BIT);
    glAccum(GL_LOAD, 1.0f);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glAccum(GL_RETURN, 1.0f);
    glFinish();
    EXPECT_EQ(glGetError(), (GLenum)(bits[0] ? GL_NO_ERROR : GL_INVALID_OPERATION));
    const uint32_t back = plat::readPixel(32, 32);
    if (bits[0]) {
        EXPECT_TRUE(bits[1] > 0 && bits[2] > 0);
        EXPECT_TRUE(plat::sameColour(back, 0xFF0000)) << std::hex << back;
    } else {
        EXPECT_TRUE(plat::sameColour(back, 0x0000FF)) << std::hex << back;
    }
    plat::endContext(rc);
}

}  // namespace
