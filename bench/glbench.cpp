// Benchmark scenes for the instruction counter: an ordinary Win32 OpenGL
// program that draws one named scene a given number of frames into a DIB
// section (the game-565 scene: into a double-buffered window, swapped each
// frame).  scripts/bench.sh runs it under qemu with the counting plugin for
// F frames and for 0 frames; the difference divided by the work per frame is
// the cost per pixel (or per vertex).
//
//   glbench <scene> <frames> [cpp]
//   glbench --list         prints "<scene> <units per frame> <unit>" lines
//   glbench --counts <game scene>
//                          what one frame of the scene sends
//   glbench --time <scene> <frames> <runs>
//                          real time: "<scene> <library ms> <reference ms>",
//                          milliseconds a frame, the median of <runs> runs of
//                          <frames> frames each of the library and of the plain
//                          reference loop (reference.h) drawing the same
//                          triangles ("-" for a scene without one)
//   glbench --shots <scene> <library.ppm> <reference.ppm>
//                          one frame of the library and one of the reference
//                          loop as binary PPMs
//   glbench --present <frames> <runs>
//                          "present-565 <ms>": milliseconds a SwapBuffers of
//                          a double-buffered 16-bit window of 640 x 480 (the
//                          copy of its image to the window), the median of
//                          <runs> runs of <frames> swaps
//
// GLBENCH_SHOT=<file> writes the last frame there as a binary PPM.
//
// "cpp" (host only): no generated rasterization code, the C++ span chain
// throughout, for the comparison with the generated path.
#include <windows.h>
#include <GL/gl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <memory>
#include <vector>
#ifndef _WIN32
#include <time.h>
#endif
#include "gamescene.h"
#include "reference.h"

#ifndef _WIN32
extern "C" int __glOgRasterDisabled;
extern "C" int __glOgScheduleBlocks;
extern "C" void __glOgWriteCodeMap(const char* path);
extern "C" void __glVertexProgramsWriteCodeMap(const char* path);
extern "C" void __glOgRecordPairs(void);
extern "C" void __glOgWritePairMap(const char* path);
#endif

namespace {

struct Target {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HWND window = nullptr;  // a double-buffered window's scenes swap each frame
    HGLRC rc = nullptr;
};

// The pixel format of t.dc that has `flags`, RGBA, and a current context on it.
bool makeContext(Target& t, DWORD flags, int colorBits, int depthBits) {
    PIXELFORMATDESCRIPTOR pfd;
    memset(&pfd, 0, sizeof pfd);
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = flags | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = (BYTE)colorBits;
    pfd.cDepthBits = (BYTE)depthBits;
    const int format = ChoosePixelFormat(t.dc, &pfd);
    if (!format || !SetPixelFormat(t.dc, format, &pfd)) return false;
    t.rc = wglCreateContext(t.dc);
    return t.rc && wglMakeCurrent(t.dc, t.rc);
}

// A bottom-up DIB section of the given depth (16 bits: 5-6-5 bit fields) with
// a current context of `depthBits` depth bits.
bool makeTarget(Target& t, int width, int height, int colorBits, int depthBits) {
    t.dc = CreateCompatibleDC(NULL);
    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } info;
    memset(&info, 0, sizeof info);
    info.h.biSize = sizeof info.h;
    info.h.biWidth = width;
    info.h.biHeight = height;
    info.h.biPlanes = 1;
    info.h.biBitCount = (WORD)colorBits;
    info.h.biCompression = BI_RGB;
    if (colorBits == 16) {
        info.h.biCompression = BI_BITFIELDS;
        info.masks[0] = 0xF800;
        info.masks[1] = 0x07E0;
        info.masks[2] = 0x001F;
    }
    void* bits = NULL;
    t.bitmap = CreateDIBSection(t.dc, (BITMAPINFO*)&info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!t.bitmap) return false;
    SelectObject(t.dc, t.bitmap);
    return makeContext(t, PFD_DRAW_TO_BITMAP, colorBits, depthBits);
}

// A visible popup window whose client area is the given size, double
// buffered, with a current context: what a game draws into.
bool makeWindowTarget(Target& t, int width, int height, int colorBits, int depthBits) {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "glbench";
    RegisterClassA(&wc);
    t.window = CreateWindowExA(0, "glbench", "glbench", WS_POPUP | WS_VISIBLE, 0, 0, width, height, NULL, NULL,
                               wc.hInstance, NULL);
    if (!t.window) return false;
    t.dc = GetDC(t.window);
    return makeContext(t, PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, colorBits, depthBits);
}

void releaseTarget(Target& t) {
    wglMakeCurrent(NULL, NULL);
    wglDeleteContext(t.rc);
    if (t.window) {
        ReleaseDC(t.window, t.dc);
        DestroyWindow(t.window);
        return;
    }
    DeleteObject(t.bitmap);
    DeleteDC(t.dc);
}

const int kWidth = 640, kHeight = 480;
const long kPixels = (long)kWidth * kHeight;

// Two smooth-shaded, depth-tested triangles covering the window.
void drawCover() {
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0); glTexCoord2f(0, 0); glVertex3f(-1, -1, 0.2f);
    glColor3f(0, 1, 0); glTexCoord2f(1, 0); glVertex3f(1, -1, 0.4f);
    glColor3f(0, 0, 1); glTexCoord2f(1, 1); glVertex3f(1, 1, 0.6f);
    glColor3f(1, 0, 0); glTexCoord2f(0, 0); glVertex3f(-1, -1, 0.2f);
    glColor3f(0, 0, 1); glTexCoord2f(1, 1); glVertex3f(1, 1, 0.6f);
    glColor3f(1, 1, 1); glTexCoord2f(0, 1); glVertex3f(-1, 1, 0.4f);
    glEnd();
}

// The triangles of drawCover and drawPair as data, for the reference loop
// (the counted frames keep their calls); colour, texture coordinates,
// position.
struct SceneVertex {
    float r, g, b, a, s, t, x, y, z;
};
const SceneVertex kCover[6] = {
    {1, 0, 0, 1, 0, 0, -1, -1, 0.2f}, {0, 1, 0, 1, 1, 0, 1, -1, 0.4f}, {0, 0, 1, 1, 1, 1, 1, 1, 0.6f},
    {1, 0, 0, 1, 0, 0, -1, -1, 0.2f}, {0, 0, 1, 1, 1, 1, 1, 1, 0.6f}, {1, 1, 1, 1, 0, 1, -1, 1, 0.4f},
};

void setupTriangles() {
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
}

void setupTexturedTriangles() {
    setupTriangles();
    static unsigned char texels[256 * 256 * 3];
    for (int t = 0; t < 256; t++)
        for (int s = 0; s < 256; s++) {
            unsigned char* p = texels + (t * 256 + s) * 3;
            p[0] = (unsigned char)s;
            p[1] = (unsigned char)t;
            p[2] = (unsigned char)((s ^ t) & 0xFF);
        }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
}

void frameTriangles() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawCover();
}

// ---- Filtered textures, blending, overdraw and small triangles.
//
// Under glFrustum(-1, 1, -0.75, 0.75, 1, 100), GL_LEQUAL, colour and depth
// cleared each frame, a 256x256 RGB texture with every level down to 1x1
// (each level the box filter of the one above) modulated by smooth colour.

void setupPerspective() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -0.75, 0.75, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
}

void loadMipmappedTexture(GLenum minFilter, GLenum magFilter) {
    std::vector<unsigned char> level(256 * 256 * 3), next;
    for (int t = 0; t < 256; t++)
        for (int s = 0; s < 256; s++) {
            unsigned char* p = &level[(t * 256 + s) * 3];
            p[0] = (unsigned char)s;
            p[1] = (unsigned char)t;
            p[2] = (unsigned char)((s ^ t) & 0xFF);
        }
    for (int n = 256, k = 0;; n /= 2, k++) {
        glTexImage2D(GL_TEXTURE_2D, k, GL_RGB, n, n, 0, GL_RGB, GL_UNSIGNED_BYTE, level.data());
        if (n == 1) break;
        const int h = n / 2;
        next.assign((size_t)h * h * 3, 0);
        for (int t = 0; t < h; t++)
            for (int s = 0; s < h; s++)
                for (int c = 0; c < 3; c++) {
                    const unsigned char* a = &level[((2 * t) * n + 2 * s) * 3 + c];
                    next[(t * h + s) * 3 + c] = (unsigned char)((a[0] + a[3] + a[n * 3] + a[n * 3 + 3] + 2) / 4);
                }
        level.swap(next);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
}

// The filter of the running scene (its minification filter; magnification
// GL_LINEAR for the linear and mipmapped ones, else GL_NEAREST).
GLenum sceneFilter = GL_NEAREST;

void setupFiltered() {
    setupPerspective();
    loadMipmappedTexture(sceneFilter, sceneFilter == GL_NEAREST || sceneFilter == GL_NEAREST_MIPMAP_NEAREST
                                          ? GL_NEAREST : GL_LINEAR);
}

// The pair of triangles that just covers the window at depth z, texture
// coordinates 0 to 4 (the 256-texel texture minified about 1.6 times).
float pairAlpha = 1.0f;
void drawPair(float z) {
    const float x = -z, y = -0.75f * z, a = pairAlpha;
    glBegin(GL_TRIANGLES);
    glColor4f(1, 0.5f, 0.5f, a); glTexCoord2f(0, 0); glVertex3f(-x, -y, z);
    glColor4f(0.5f, 1, 0.5f, a); glTexCoord2f(4, 0); glVertex3f(x, -y, z);
    glColor4f(0.5f, 0.5f, 1, a); glTexCoord2f(4, 4); glVertex3f(x, y, z);
    glColor4f(1, 0.5f, 0.5f, a); glTexCoord2f(0, 0); glVertex3f(-x, -y, z);
    glColor4f(0.5f, 0.5f, 1, a); glTexCoord2f(4, 4); glVertex3f(x, y, z);
    glColor4f(1, 1, 1, a); glTexCoord2f(0, 4); glVertex3f(-x, y, z);
    glEnd();
}

void pairVertices(float z, SceneVertex v[6]) {
    const float x = -z, y = -0.75f * z, a = pairAlpha;
    const SceneVertex pair[6] = {
        {1, 0.5f, 0.5f, a, 0, 0, -x, -y, z}, {0.5f, 1, 0.5f, a, 4, 0, x, -y, z}, {0.5f, 0.5f, 1, a, 4, 4, x, y, z},
        {1, 0.5f, 0.5f, a, 0, 0, -x, -y, z}, {0.5f, 0.5f, 1, a, 4, 4, x, y, z}, {1, 1, 1, a, 0, 4, -x, y, z},
    };
    memcpy(v, pair, sizeof pair);
}

void framePair() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawPair(-1.99f);
}

void frameTwoLayers() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawPair(-1.99f);
    drawPair(-1.9f);
}

template <GLenum Filter>
void setupFilter() {
    sceneFilter = Filter;
    setupFiltered();
}

void setupBlended() {
    setupFilter<GL_LINEAR>();
    pairAlpha = 0.5f;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

// The game scene's blends on the pair: its lightmaps' (a 128 x 128
// GL_LUMINANCE texture under GL_REPLACE, GL_ZERO, GL_ONE_MINUS_SRC_COLOR,
// depth writes off) and its particles' (an RGBA texture whose alpha varies,
// modulated, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), GL_LINEAR, over a grey
// cleared colour, depth GL_LEQUAL.
void setupBlendLuminance() {
    setupPerspective();
    std::vector<unsigned char> luxels(128 * 128);
    for (int i = 0; i < 128 * 128; i++) luxels[i] = (unsigned char)(((i & 127) * 2 + (i >> 7)) & 0xFF);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 128, 128, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, luxels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);  // the frames' clears keep it (writes off)
    glDepthMask(GL_FALSE);
}

void setupBlendRgba() {
    setupPerspective();
    std::vector<unsigned char> texels(128 * 128 * 4);
    for (int i = 0; i < 128 * 128; i++) {
        unsigned char* p = &texels[i * 4];
        p[0] = (unsigned char)(i & 127), p[1] = (unsigned char)(i >> 7), p[2] = 200, p[3] = (unsigned char)(i * 7);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

// States of the GL_LINEAR pair that the whole-triangle fill leaves to the
// span chain: linear fog (1 to 10 in eye z: the pair at 1.99 about a tenth
// fogged), alpha test against an RGBA texture whose alpha fails over about
// half of it, and GL_CLAMP in both directions.
void setupFog() {
    setupFilter<GL_LINEAR>();
    const GLfloat color[4] = {0.5f, 0.5f, 0.75f, 1.0f};
    glFogfv(GL_FOG_COLOR, color);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 1.0f);
    glFogf(GL_FOG_END, 10.0f);
    glEnable(GL_FOG);
}

void setupAlphaTest() {
    setupFilter<GL_LINEAR>();
    std::vector<unsigned char> texels(256 * 256 * 4);
    for (int t = 0; t < 256; t++)
        for (int s = 0; s < 256; s++) {
            unsigned char* p = &texels[(t * 256 + s) * 4];
            p[0] = (unsigned char)s, p[1] = (unsigned char)t, p[2] = (unsigned char)(s ^ t);
            p[3] = (unsigned char)((s + t) & 0xFF);
        }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnable(GL_ALPHA_TEST);
}

void setupClamp() {
    setupFilter<GL_LINEAR>();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

// A floor of 32 x 32 quads (x from -20 to 20 at y = -1, z from -1 to -60,
// texture coordinates 0.5 a quad) in quad strips, and a wall behind it at
// z = -60 that fills the rest of the view.
const int kFloorQuads = 32;

void frameFloor() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int j = 0; j < kFloorQuads; j++) {
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= kFloorQuads; i++) {
            const float x = -20.0f + 40.0f * i / kFloorQuads;
            for (int k = j; k <= j + 1; k++) {
                const float z = -1.0f - 59.0f * k / kFloorQuads;
                glColor3f(0.5f + 0.5f * i / kFloorQuads, 1.0f - 0.5f * k / kFloorQuads, 0.75f);
                glTexCoord2f(0.5f * i, 0.5f * k);
                glVertex3f(x, -1.0f, z);
            }
        }
        glEnd();
    }
    glBegin(GL_QUADS);
    glColor3f(0.75f, 0.75f, 1); glTexCoord2f(0, 0); glVertex3f(-60, -45, -60);
    glColor3f(0.75f, 1, 0.75f); glTexCoord2f(16, 0); glVertex3f(60, -45, -60);
    glColor3f(1, 0.75f, 0.75f); glTexCoord2f(16, 12); glVertex3f(60, 45, -60);
    glColor3f(1, 1, 1); glTexCoord2f(0, 12); glVertex3f(-60, 45, -60);
    glEnd();
}

// 64 x 48 quads of 10 x 10 pixels under glOrtho(0, 640, 0, 480, -1, 1),
// texture coordinates 0 to 1 over the grid.
const int kQuadColumns = 64, kQuadRows = 48;

void setupQuads() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
}

void setupTexturedQuads() {
    setupQuads();
    loadMipmappedTexture(GL_LINEAR, GL_LINEAR);
}

void frameQuads() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_QUADS);
    for (int j = 0; j < kQuadRows; j++)
        for (int i = 0; i < kQuadColumns; i++) {
            const int x = i * 10, y = j * 10;
            const float s0 = (float)i / kQuadColumns, s1 = (float)(i + 1) / kQuadColumns;
            const float t0 = (float)j / kQuadRows, t1 = (float)(j + 1) / kQuadRows;
            glColor3f(s0, t0, 0.5f); glTexCoord2f(s0, t0); glVertex2i(x, y);
            glColor3f(s1, t0, 0.5f); glTexCoord2f(s1, t0); glVertex2i(x + 10, y);
            glColor3f(s1, t1, 0.5f); glTexCoord2f(s1, t1); glVertex2i(x + 10, y + 10);
            glColor3f(s0, t1, 0.5f); glTexCoord2f(s0, t1); glVertex2i(x, y + 10);
        }
    glEnd();
}

// 600 smooth, depth-tested lines of 100 pixels (x-major, a slope of 0.3),
// five a row every fourth row, under the same glOrtho; charged per pixel drawn.
const int kLineRows = 120, kLinesPerRow = 5, kLineLength = 100;

void frameLines() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_LINES);
    for (int j = 0; j < kLineRows; j++)
        for (int i = 0; i < kLinesPerRow; i++) {
            const float x = i * 128 + 0.5f, y = j * 4 + 0.5f;
            glColor3f(1, 0.25f, 0); glVertex3f(x, y, -0.5f);
            glColor3f(0, 1, 0.75f); glVertex3f(x + kLineLength, y + 0.3f * kLineLength, 0.5f);
        }
    glEnd();
}

// ---- Pixel section: rectangles, glyphs and clears in window coordinates.

void setupWindowCoordinates() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

unsigned char* screenImage() {
    static unsigned char* image = nullptr;
    if (!image) {
        image = (unsigned char*)malloc((size_t)kWidth * kHeight * 4);
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
                unsigned char* p = image + ((size_t)y * kWidth + x) * 4;
                p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = (unsigned char)(x ^ y), p[3] = 255;
            }
    }
    return image;
}

void setupPixels() {
    setupWindowCoordinates();
    screenImage();
}

void frameDrawPixels() {
    glRasterPos2i(0, 0);
    glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, screenImage());
}

// Zoom 2 of the lower left quarter over the window, then zoom 0.5 of the
// whole image into the lower left quarter: charged per pixel drawn.
void frameDrawPixelsZoomed() {
    glRasterPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, kWidth);
    glPixelZoom(2.0f, 2.0f);
    glDrawPixels(kWidth / 2, kHeight / 2, GL_RGBA, GL_UNSIGNED_BYTE, screenImage());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelZoom(0.5f, 0.5f);
    glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, screenImage());
    glPixelZoom(1.0f, 1.0f);
}

void frameReadPixels() { glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, screenImage()); }

// 8x13 glyphs over the window: 80 columns of 36 lines.
const int kGlyphColumns = kWidth / 8, kGlyphLines = kHeight / 13;
const GLubyte kGlyph[13] = {0x00, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x3C, 0x18, 0x00, 0xFF, 0x81, 0xFF, 0x00};

void setupBitmaps() {
    setupWindowCoordinates();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glColor3f(1.0f, 0.5f, 0.25f);
}

void frameBitmaps() {
    for (int line = 0; line < kGlyphLines; line++) {
        glRasterPos2i(0, line * 13);
        for (int c = 0; c < kGlyphColumns; c++) glBitmap(8, 13, 0, 0, 8, 0, kGlyph);
    }
}

void setupClears() {
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClearDepth(0.5);
}

void frameClears() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

// The lit mesh: 128 x 128 quads of a gentle height field with one directional
// light, depth-tested into a small window. Vertices and normals are float
// arrays; the three scenes send the same triangles as indexed triangles,
// immediate-mode triangles and indexed strips.
const int kMesh = 128, kMeshSide = kMesh + 1;
const int kSmall = 64;
std::vector<GLfloat> meshVertices, meshNormals;
std::vector<GLuint> meshTriangles, meshStrips;

void buildMesh() {
    meshVertices.resize(kMeshSide * kMeshSide * 3);
    meshNormals.resize(kMeshSide * kMeshSide * 3);
    for (int j = 0; j < kMeshSide; j++)
        for (int i = 0; i < kMeshSide; i++) {
            const float x = 2.0f * i / kMesh - 1.0f, y = 2.0f * j / kMesh - 1.0f;
            GLfloat* v = &meshVertices[(j * kMeshSide + i) * 3];
            GLfloat* n = &meshNormals[(j * kMeshSide + i) * 3];
            v[0] = x, v[1] = y, v[2] = 0.1f * x * y;
            // Gradient of z = 0.1 x y.
            const float nx = -0.1f * y, ny = -0.1f * x, len = 1.0f / sqrtf(nx * nx + ny * ny + 1.0f);
            n[0] = nx * len, n[1] = ny * len, n[2] = len;
        }
    for (int j = 0; j < kMesh; j++)
        for (int i = 0; i < kMesh; i++) {
            const GLuint a = j * kMeshSide + i, b = a + 1, c = a + kMeshSide, d = c + 1;
            const GLuint quad[6] = {a, b, d, a, d, c};
            meshTriangles.insert(meshTriangles.end(), quad, quad + 6);
        }
    for (int j = 0; j < kMesh; j++)
        for (int i = 0; i < kMeshSide; i++) {
            meshStrips.push_back((j + 1) * kMeshSide + i);
            meshStrips.push_back(j * kMeshSide + i);
        }
}

void setupMesh() {
    buildMesh();
    glMatrixMode(GL_PROJECTION);
    glFrustum(-0.6, 0.6, -0.6, 0.6, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.0f, 0.0f, -2.2f);
    glRotatef(-30.0f, 1.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat direction[4] = {0.3f, 0.4f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    const GLfloat diffuse[4] = {0.8f, 0.7f, 0.5f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glVertexPointer(3, GL_FLOAT, 0, meshVertices.data());
    glNormalPointer(GL_FLOAT, 0, meshNormals.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
}

// The same over locked arrays: each frame's draw uses the vertices fetched
// and transformed once.
void setupMeshLocked() {
    setupMesh();
    typedef void(APIENTRY * LockArrays)(GLint, GLsizei);
    if (LockArrays lock = (LockArrays)(void (*)(void))wglGetProcAddress("glLockArraysQTA")) lock(0, kMeshSide * kMeshSide);
}

void frameMeshIndexed() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, (GLsizei)meshTriangles.size(), GL_UNSIGNED_INT, meshTriangles.data());
}

void frameMeshImmediate() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLfloat* v = meshVertices.data();
    const GLfloat* n = meshNormals.data();
    glBegin(GL_TRIANGLES);
    for (GLuint k : meshTriangles) {
        glNormal3fv(n + 3 * k);
        glVertex3fv(v + 3 * k);
    }
    glEnd();
}

void frameMeshStrips() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int j = 0; j < kMesh; j++)
        glDrawElements(GL_TRIANGLE_STRIP, 2 * kMeshSide, GL_UNSIGNED_INT, meshStrips.data() + j * 2 * kMeshSide);
}

struct Scene {
    const char* name;
    int colorBits, depthBits;
    long unitsPerFrame;  // pixels or vertices one frame is charged for
    const char* unit;
    void (*setup)();
    void (*frame)();
    int width = 0, height = 0;  // the window, when not 640 x 480
    bool window = false;        // a double-buffered window (else a DIB section)
};

const Scene kScenes[] = {
    {"triangles-565", 16, 16, (long)kWidth * kHeight, "pixel", setupTriangles, frameTriangles},
    {"textured-565", 16, 16, (long)kWidth * kHeight, "pixel", setupTexturedTriangles, frameTriangles},
    {"triangles-32", 32, 16, (long)kWidth * kHeight, "pixel", setupTriangles, frameTriangles},
    {"textured-32", 32, 16, (long)kWidth * kHeight, "pixel", setupTexturedTriangles, frameTriangles},
    {"triangles-24", 24, 16, (long)kWidth * kHeight, "pixel", setupTriangles, frameTriangles},
    {"filter-nearest-565", 16, 16, kPixels, "pixel", setupFilter<GL_NEAREST>, framePair},
    {"filter-nearest-32", 32, 16, kPixels, "pixel", setupFilter<GL_NEAREST>, framePair},
    {"filter-linear-565", 16, 16, kPixels, "pixel", setupFilter<GL_LINEAR>, framePair},
    {"filter-linear-32", 32, 16, kPixels, "pixel", setupFilter<GL_LINEAR>, framePair},
    {"filter-linear-24", 24, 16, kPixels, "pixel", setupFilter<GL_LINEAR>, framePair},
    {"filter-nearest-mipmap-nearest-565", 16, 16, kPixels, "pixel", setupFilter<GL_NEAREST_MIPMAP_NEAREST>, framePair},
    {"filter-nearest-mipmap-nearest-32", 32, 16, kPixels, "pixel", setupFilter<GL_NEAREST_MIPMAP_NEAREST>, framePair},
    {"filter-linear-mipmap-nearest-565", 16, 16, kPixels, "pixel", setupFilter<GL_LINEAR_MIPMAP_NEAREST>, framePair},
    {"filter-linear-mipmap-nearest-32", 32, 16, kPixels, "pixel", setupFilter<GL_LINEAR_MIPMAP_NEAREST>, framePair},
    {"filter-nearest-mipmap-linear-565", 16, 16, kPixels, "pixel", setupFilter<GL_NEAREST_MIPMAP_LINEAR>, framePair},
    {"filter-nearest-mipmap-linear-32", 32, 16, kPixels, "pixel", setupFilter<GL_NEAREST_MIPMAP_LINEAR>, framePair},
    {"filter-linear-mipmap-linear-565", 16, 16, kPixels, "pixel", setupFilter<GL_LINEAR_MIPMAP_LINEAR>, framePair},
    {"filter-linear-mipmap-linear-32", 32, 16, kPixels, "pixel", setupFilter<GL_LINEAR_MIPMAP_LINEAR>, framePair},
    {"blend-linear-565", 16, 16, kPixels, "pixel", setupBlended, framePair},
    {"blend-linear-32", 32, 16, kPixels, "pixel", setupBlended, framePair},
    {"blend-luminance-565", 16, 16, kPixels, "pixel", setupBlendLuminance, framePair},
    {"blend-luminance-32", 32, 16, kPixels, "pixel", setupBlendLuminance, framePair},
    {"blend-rgba-565", 16, 16, kPixels, "pixel", setupBlendRgba, framePair},
    {"blend-rgba-32", 32, 16, kPixels, "pixel", setupBlendRgba, framePair},
    {"fog-linear-565", 16, 16, kPixels, "pixel", setupFog, framePair},
    {"fog-linear-32", 32, 16, kPixels, "pixel", setupFog, framePair},
    {"alphatest-linear-565", 16, 16, kPixels, "pixel", setupAlphaTest, framePair},
    {"alphatest-linear-32", 32, 16, kPixels, "pixel", setupAlphaTest, framePair},
    {"clamp-linear-565", 16, 16, kPixels, "pixel", setupClamp, framePair},
    {"clamp-linear-32", 32, 16, kPixels, "pixel", setupClamp, framePair},
    {"floor-565", 16, 16, kPixels, "pixel", setupFilter<GL_LINEAR_MIPMAP_LINEAR>, frameFloor},
    {"floor-32", 32, 16, kPixels, "pixel", setupFilter<GL_LINEAR_MIPMAP_LINEAR>, frameFloor},
    {"layers-linear-565", 16, 16, kPixels, "pixel", setupFilter<GL_LINEAR>, frameTwoLayers},
    {"quads-565", 16, 16, kPixels, "pixel", setupQuads, frameQuads},
    {"quads-linear-565", 16, 16, kPixels, "pixel", setupTexturedQuads, frameQuads},
    {"lines-565", 16, 16, (long)kLineRows * kLinesPerRow * kLineLength, "pixel", setupQuads, frameLines},
    {"lines-32", 32, 16, (long)kLineRows * kLinesPerRow * kLineLength, "pixel", setupQuads, frameLines},
    {"drawpixels-32", 32, 16, (long)kWidth * kHeight, "pixel", setupPixels, frameDrawPixels},
    {"drawpixels-565", 16, 16, (long)kWidth * kHeight, "pixel", setupPixels, frameDrawPixels},
    {"drawpixels-zoom-32", 32, 16, (long)kWidth * kHeight * 5 / 4, "pixel", setupPixels, frameDrawPixelsZoomed},
    {"drawpixels-zoom-565", 16, 16, (long)kWidth * kHeight * 5 / 4, "pixel", setupPixels, frameDrawPixelsZoomed},
    {"readpixels-32", 32, 16, (long)kWidth * kHeight, "pixel", setupPixels, frameReadPixels},
    {"readpixels-565", 16, 16, (long)kWidth * kHeight, "pixel", setupPixels, frameReadPixels},
    {"bitmap-32", 32, 16, (long)kGlyphColumns * kGlyphLines * 8 * 13, "glyph pixel", setupBitmaps, frameBitmaps},
    {"bitmap-565", 16, 16, (long)kGlyphColumns * kGlyphLines * 8 * 13, "glyph pixel", setupBitmaps, frameBitmaps},
    {"clear-32", 32, 16, (long)kWidth * kHeight, "pixel", setupClears, frameClears},
    {"clear-565", 16, 16, (long)kWidth * kHeight, "pixel", setupClears, frameClears},
    {"mesh-indexed", 16, 16, 6L * kMesh * kMesh, "vertex", setupMesh, frameMeshIndexed, kSmall, kSmall},
    {"mesh-indexed-locked", 16, 16, 6L * kMesh * kMesh, "vertex", setupMeshLocked, frameMeshIndexed, kSmall, kSmall},
    {"mesh-immediate", 16, 16, 6L * kMesh * kMesh, "vertex", setupMesh, frameMeshImmediate, kSmall, kSmall},
    {"mesh-strips", 16, 16, 2L * kMeshSide * kMesh, "vertex", setupMesh, frameMeshStrips, kSmall, kSmall},
    // Windows take the display's 16 bits alone: the 32-bit game draws into a DIB section.
    {"game-565", 16, 16, kPixels, "pixel", gameSetup, gameFrame, 0, 0, true},
    {"game-32", 32, 16, kPixels, "pixel", gameSetup, gameFrame},
};

// One frame of the scene; a window's scene swaps its buffers and takes its
// messages, as a game does.
void runFrame(const Scene* scene, const Target& t) {
    scene->frame();
    if (!t.window) return;
    SwapBuffers(t.dc);
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// ---- Real time beside the plain reference loop (reference.h).

// The scenes the reference loop draws: its filter and the scene's triangles
// (the pair of the filter scenes at z = -1.99, else the cover).
struct Timed {
    const char* scene;
    RefFilter filter;
    bool pair;
};
const Timed kTimed[] = {
    {"triangles-565", REF_UNTEXTURED, false},
    {"triangles-32", REF_UNTEXTURED, false},
    {"filter-nearest-565", REF_NEAREST, true},
    {"filter-nearest-32", REF_NEAREST, true},
    {"filter-linear-565", REF_LINEAR, true},
    {"filter-linear-32", REF_LINEAR, true},
    {"filter-linear-mipmap-linear-565", REF_TRILINEAR, true},
    {"filter-linear-mipmap-linear-32", REF_TRILINEAR, true},
};

struct Reference {
    const Timed* timed = nullptr;
    RefTarget target;
    RefTexture texture;  // the scenes' mipmapped texture
    RefVertex vertices[6];
};

// The reference loop of a scene, set up after the scene's own set-up: its
// triangles' window positions by the library's matrices, viewport and depth
// range, its depth test. False when the scene has none.
bool setupReference(const Scene* scene, int width, int height, Reference* r) {
    for (const Timed& t : kTimed)
        if (strcmp(t.scene, scene->name) == 0) r->timed = &t;
    if (!r->timed) return false;
    GLfloat m[16], p[16], range[2];
    GLint viewport[4], func;
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_DEPTH_RANGE, range);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    refInitTarget(&r->target, width, height, scene->colorBits, func == GL_LEQUAL);
    // The scene's texture, every level as the library holds it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int k = 0; r->timed->filter != REF_UNTEXTURED && k < 16; k++) {
        GLint n = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, k, GL_TEXTURE_WIDTH, &n);
        if (n <= 0) break;
        std::vector<unsigned char> rgb((size_t)n * n * 3);
        glGetTexImage(GL_TEXTURE_2D, k, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        r->texture.levels = k + 1;
        r->texture.size[k] = n;
        for (int i = 0; i < n * n; i++)
            r->texture.texels[k].push_back((uint32_t)rgb[i * 3] << 16 | (uint32_t)rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    SceneVertex v[6];
    if (r->timed->pair) pairVertices(-1.99f, v);
    else memcpy(v, kCover, sizeof v);
    for (int i = 0; i < 6; i++) {
        const float object[4] = {v[i].x, v[i].y, v[i].z, 1.0f};
        float eye[4], clip[4];
        for (int k = 0; k < 4; k++)
            eye[k] = m[k] * object[0] + m[4 + k] * object[1] + m[8 + k] * object[2] + m[12 + k] * object[3];
        for (int k = 0; k < 4; k++)
            clip[k] = p[k] * eye[0] + p[4 + k] * eye[1] + p[8 + k] * eye[2] + p[12 + k] * eye[3];
        const float q = 1.0f / clip[3];
        RefVertex& w = r->vertices[i];
        w.x = (float)viewport[0] + (clip[0] * q + 1.0f) * 0.5f * (float)viewport[2];
        w.y = (float)viewport[1] + (clip[1] * q + 1.0f) * 0.5f * (float)viewport[3];
        w.z = range[0] + (clip[2] * q + 1.0f) * 0.5f * (range[1] - range[0]);
        w.q = q;
        w.r = v[i].r, w.g = v[i].g, w.b = v[i].b, w.s = v[i].s, w.t = v[i].t;
    }
    return true;
}

// One frame of the reference loop: the clears and the scene's triangles.
void referenceFrame(Reference* r) {
    refClear(&r->target);
    const RefTexture* texture = r->timed->filter == REF_UNTEXTURED ? nullptr : &r->texture;
    for (int i = 0; i < 6; i += 3)
        refTriangle(&r->target, r->vertices[i], r->vertices[i + 1], r->vertices[i + 2], texture, r->timed->filter);
}

// Milliseconds of this thread's processor time on the host (other programs
// running beside do not count), of the wall clock on Windows.
double clockMs() {
#ifndef _WIN32
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec * 1e-6;
#else
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return (double)count.QuadPart * 1e3 / (double)frequency.QuadPart;
#endif
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Milliseconds a frame of the library and of the reference loop (negative:
// none), medians of `runs` runs of `frames` frames, the two taking turns.
void timeScene(const Scene* scene, const Target& t, Reference* ref, bool hasReference, int frames, int runs,
               double* library, double* reference) {
    runFrame(scene, t);
    glFinish();
    if (hasReference) referenceFrame(ref);
    std::vector<double> a, b;
    for (int run = 0; run < runs; run++) {
        double t0 = clockMs();
        for (int i = 0; i < frames; i++) runFrame(scene, t);
        glFinish();
        a.push_back((clockMs() - t0) / frames);
        if (!hasReference) continue;
        t0 = clockMs();
        for (int i = 0; i < frames; i++) referenceFrame(ref);
        b.push_back((clockMs() - t0) / frames);
    }
    *library = median(a);
    *reference = hasReference ? median(b) : -1.0;
}

// The reference loop's frame as a binary PPM.
void writeReferenceShot(const char* path, Reference* r) {
    referenceFrame(r);
    FILE* f = fopen(path, "wb");
    if (!f) return;
    const RefTarget& t = r->target;
    fprintf(f, "P6\n%d %d\n255\n", t.width, t.height);
    for (int y = t.height - 1; y >= 0; y--)
        for (int x = 0; x < t.width; x++) {
            uint8_t rgb[3];
            refPixel(&t, x, y, rgb);
            fwrite(rgb, 3, 1, f);
        }
    fclose(f);
}

// The scene of that name, or NULL with a message.
const Scene* findScene(const char* name) {
    for (const Scene& s : kScenes)
        if (strcmp(s.name, name) == 0) return &s;
    fprintf(stderr, "glbench: no scene \"%s\"\n", name);
    return NULL;
}

// A context of the scene's size and buffers current on t, the viewport and
// the scene set up; false with a message when no context is made.
bool startScene(Target& t, const Scene* scene, int* width, int* height) {
    *width = scene->width ? scene->width : kWidth, *height = scene->height ? scene->height : kHeight;
    if (!(scene->window ? makeWindowTarget : makeTarget)(t, *width, *height, scene->colorBits, scene->depthBits)) {
        fprintf(stderr, "glbench: no context for %d colour and %d depth bits\n", scene->colorBits,
                scene->depthBits);
        return false;
    }
    glViewport(0, 0, *width, *height);
    scene->setup();
    return true;
}

// The runs with the reference loop, apart from the counted runs:
//   --time <scene> <frames> <runs>: "<scene> <library ms> <reference ms>";
//   --shots <scene> <library.ppm> <reference.ppm>: one frame of each.
__attribute__((noinline)) int withReference(char** argv) {
    const bool timing = strcmp(argv[1], "--time") == 0;
    const Scene* scene = findScene(argv[2]);
    if (!scene) return 2;
    Target t;
    int width, height;
    if (!startScene(t, scene, &width, &height)) return 1;
    std::unique_ptr<Reference> reference(new Reference);
    const bool has = setupReference(scene, width, height, reference.get());
    if (timing) {
        double library, ref;
        timeScene(scene, t, reference.get(), has, atoi(argv[3]), atoi(argv[4]), &library, &ref);
        if (has) printf("%s %.3f %.3f\n", scene->name, library, ref);
        else printf("%s %.3f -\n", scene->name, library);
    } else {
        runFrame(scene, t);
        glFinish();
        std::vector<unsigned char> rgb((size_t)width * height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        if (FILE* f = fopen(argv[3], "wb")) {
            fprintf(f, "P6\n%d %d\n255\n", width, height);
            for (int y = height - 1; y >= 0; y--) fwrite(&rgb[(size_t)y * width * 3], 3, (size_t)width, f);
            fclose(f);
        }
        if (has) writeReferenceShot(argv[4], reference.get());
    }
    const GLenum error = glGetError();
    releaseTarget(t);
    if (error != GL_NO_ERROR) {
        fprintf(stderr, "glbench: GL error 0x%x\n", error);
        return 1;
    }
    return has || timing ? 0 : 2;
}

// What a frame of a game scene sends.
int printCounts(const char* name) {
    const Scene* scene = findScene(name);
    if (!scene || scene->setup != gameSetup) {
        fprintf(stderr, "glbench: --counts takes a game scene\n");
        return 2;
    }
    Target t;
    int width, height;
    if (!startScene(t, scene, &width, &height)) return 1;
    runFrame(scene, t);
    const GameCounts& c = gameCounts;
    printf("%s: %d world polygons (and their lightmaps), %d sky polygons (twice), %d water polygons, "
           "%d model triangles, %d particles, %d overlay quads; %d textures, %d binds; %d lightmap pages, "
           "%d rows replaced\n",
           name, c.worldPolygons, c.skyPolygons, c.waterPolygons, c.modelTriangles, c.particles, c.overlayQuads,
           c.textures, c.binds, c.lightmapPages, c.subImageRows);
    releaseTarget(t);
    return 0;
}

// The swap of a double-buffered 16-bit window of 640 x 480: each frame is
// cleared to another colour (not timed), then swapped (timed).
int timePresent(int frames, int runs) {
    Target t;
    if (!makeWindowTarget(t, kWidth, kHeight, 16, 16)) {
        fprintf(stderr, "glbench: no context on a window\n");
        return 1;
    }
    glViewport(0, 0, kWidth, kHeight);
    std::vector<double> swaps;
    for (int run = 0; run < runs; run++) {
        double total = 0;
        for (int i = 0; i < frames; i++) {
            glClearColor((float)(i & 1), (float)(run & 1), 0.5f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
            const double t0 = clockMs();
            SwapBuffers(t.dc);
            total += clockMs() - t0;
        }
        swaps.push_back(total / frames);
    }
    printf("present-565 %.3f\n", median(swaps));
    releaseTarget(t);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--present") == 0) return timePresent(atoi(argv[2]), atoi(argv[3]));
    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        for (const Scene& s : kScenes) printf("%s %ld %s\n", s.name, s.unitsPerFrame, s.unit);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "--counts") == 0) return printCounts(argv[2]);
    if (argc == 5 && (strcmp(argv[1], "--time") == 0 || strcmp(argv[1], "--shots") == 0)) return withReference(argv);
    if (argc != 3 && !(argc == 4 && strcmp(argv[3], "cpp") == 0)) {
        fprintf(stderr, "usage: glbench <scene> <frames> [cpp] | --list | --time <scene> <frames> <runs> | "
                        "--shots <scene> <library.ppm> <reference.ppm> | --present <frames> <runs>\n");
        return 2;
    }
    if (argc == 4) {
#ifndef _WIN32
        __glOgRasterDisabled = 1;
#else
        fprintf(stderr, "glbench: cpp runs on the host only\n");
        return 2;
#endif
    }
    const Scene* scene = findScene(argv[1]);
    if (!scene) return 2;
    const int frames = atoi(argv[2]);
#ifndef _WIN32
    const char* pairMap = getenv("GLBENCH_PAIR_MAP");  // scripts/pairs.sh
    if (pairMap) __glOgRecordPairs();
    // GLBENCH_SCHEDULE=1: generated routines with scheduled blocks (their
    // instructions placed in pairs), 0 without (in the order the generators
    // write them); unset, as the processor pairs.
    if (const char* s = getenv("GLBENCH_SCHEDULE")) __glOgScheduleBlocks = atoi(s) != 0;
#endif
    Target t;
    int width, height;
    if (!startScene(t, scene, &width, &height)) return 1;
    // The last frame as a binary PPM, to look at a scene (a window's last
    // frame is read before its swap).
    const char* shot = getenv("GLBENCH_SHOT");
    for (int i = 0; i < frames; i++) {
        if (shot && t.window && i == frames - 1) scene->frame();
        else runFrame(scene, t);
    }
    glFinish();
    if (shot) {
        std::vector<unsigned char> rgb((size_t)width * height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        if (FILE* f = fopen(shot, "wb")) {
            fprintf(f, "P6\n%d %d\n255\n", width, height);
            for (int y = height - 1; y >= 0; y--) fwrite(&rgb[(size_t)y * width * 3], 3, (size_t)width, f);
            fclose(f);
        }
    }
#ifndef _WIN32
    // The generated routines for scripts/profile.sh.
    if (const char* map = getenv("GLBENCH_CODE_MAP")) __glOgWriteCodeMap(map), __glVertexProgramsWriteCodeMap(map);
    if (pairMap) __glOgWritePairMap(pairMap);
#endif
    const GLenum error = glGetError();
    releaseTarget(t);
    if (error != GL_NO_ERROR) {
        fprintf(stderr, "glbench: GL error 0x%x\n", error);
        return 1;
    }
    return 0;
}
