// The fast pixel paths against the generic ones: the same calls on the same
// buffer with "__GL_DISABLE_FASTPATH" set and unset must leave identical
// buffers and client images, for every setting the fast paths distinguish.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <functional>
#include <vector>
#include "bufferfixtures.h"
#include "gldib.h"
#include "core/gldispatch.h"
#include "raster/fragment.h"

namespace {

enum { W = 24, H = 20 };

struct Buffer {
    // Bits per pixel of the colour buffer; with 16 bits it also decides whether the 5-6-5 masks
    // are passed.
    int bits;
    bool index, topDown;
    const char* name;
    bool x555 = false;  // 16 bits: x1r5g5b5 in place of 5-6-5
};
// Red, green and blue masks of a 5-6-5 pixel. They are passed only for 16-bit buffers whose x555
// is false; every other buffer gets null.
const DWORD kMasks565[3] = {0xF800, 0x07E0, 0x001F};
// The buffer kinds the equivalence tests loop over. Only "index 8" is a colour-index buffer, so
// each test filters its cases on the format against this flag.
const Buffer kBuffers[] = {
    {32, false, true, "32"},  {32, false, false, "32 bottom-up"}, {24, false, true, "24"},
    {16, false, true, "565"}, {16, false, false, "565 bottom-up"}, {8, false, true, "332"},
    {8, true, true, "index 8"},
};

// What one run leaves: the DIB bytes, the bytes the draw callback put in its client vector, and
// whether the context's guard check still held.
struct Result {
    std::vector<uint8_t> pixels, client;
    bool guards;
};

// Runs `draw` on a fresh context of the buffer kind whose DIB starts as noise,
// with the fast paths on or off; returns the DIB and what draw wrote to client.
Result run(const Buffer& b, bool fast, const std::function<void(std::vector<uint8_t>&)>& draw,
           const std::string& what) {
    // Set before the context is built for the generic run. It is cleared after the context is
    // gone, so it never reaches the next run.
    if (!fast) setenv("__GL_DISABLE_FASTPATH", "1", 1);
    Result r;
    {
        // The inner block destroys the context before the variable is cleared and r is returned.
        GltestDibContext c(W, H, b.bits, b.index, 16, b.topDown, b.bits == 16 && !b.x555 ? kMasks565 : nullptr);
        // The seed is fixed, so the generic and fast runs start from the same noise, and any
        // difference in the result comes from the draw.
        const std::vector<uint8_t> start = gltestNoise((size_t)c.dib.stride * H, 7);
        memcpy(c.dib.bits, start.data(), start.size());
        draw(r.client);
        // glFinish makes the drawing reach the DIB before its bytes are copied out.
        glFinish();
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << b.name << ": " << what;
        r.pixels.assign(c.dib.bits, c.dib.bits + (size_t)c.dib.stride * H);
        // Read while c still lives, since the guard check is made on the context.
        r.guards = c.guardsIntact();
    }
    unsetenv("__GL_DISABLE_FASTPATH");
    return r;
}

void expectSame(const Buffer& b, const std::function<void(std::vector<uint8_t>&)>& draw, const std::string& what) {
    // The generic run goes first. Both runs get the same callback, so each builds its images from
    // fixed seeds and sets its own state on a fresh context.
    const Result generic = run(b, false, draw, what), fast = run(b, true, draw, what);
    // Only the fast run's guards are checked; the generic run serves as the reference for pixels
    // and client bytes.
    EXPECT_TRUE(fast.guards) << what;
    EXPECT_TRUE(generic.pixels == fast.pixels) << b.name << ": " << what;
    EXPECT_TRUE(generic.client == fast.client) << b.name << ": " << what;
}

// Sets all six unpack modes together, zeros included, so a case states all its values in one
// place. swap and lsb arrive as 0 or 1.
void unpackModes(int alignment, int rowLength, int skipPixels, int skipRows, bool swap, bool lsb) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, swap);
    glPixelStorei(GL_UNPACK_LSB_FIRST, lsb);
}

// Sets the raster position at (0, 0) and moves it with a zero-sized glBitmap. That move may be
// fractional and may leave the window while the position stays valid; glRasterPos of a point
// outside the view would not stay valid.
void rasterAt(float x, float y) {
    glRasterPos2f(0.0f, 0.0f);
    glBitmap(0, 0, 0, 0, x, y, nullptr);
}

// ---- glDrawPixels.

struct DrawCase {
    // zoomX and zoomY go to glPixelZoom; alignment through lsb go to the unpack modes. dither
    // false disables dithering, scale sets a red scale and blue bias, and map loads a red map with
    // colour mapping on.
    GLenum format, type;
    int width, height;
    float x, y, zoomX, zoomY;
    int alignment, rowLength, skipPixels, skipRows;
    bool swap, lsb, dither, scale, map;
    GLenum drawBuffer;
};

// Each case runs only on buffers whose kind matches its format: GL_COLOR_INDEX cases on "index 8",
// the rest on RGBA buffers. Negative zooms mirror the rectangle from the raster position.
const DrawCase kDraws[] = {
    // format, type, w, h, x, y, zoom, align, row length, skips, swap, lsb, dither, scale, map, buffer
    {GL_RGBA, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 1, 1, 4, 0, 0, 0, false, false, true, false, false, GL_FRONT},
    {GL_RGBA, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 1, 1, 4, 0, 0, 0, false, false, false, false, false, GL_FRONT},
    {GL_RGB, GL_UNSIGNED_BYTE, 7, 5, 4.7f, 3.2f, 1, 1, 8, 11, 2, 3, false, false, true, false, false, GL_FRONT},
    {GL_BGRA_EXT, GL_UNSIGNED_BYTE, 10, 6, 1, 1, -1, 1, 1, 0, 0, 0, false, false, true, false, false, GL_FRONT},
    {GL_BGR_EXT, GL_UNSIGNED_BYTE, 10, 6, 12, 9, 1, -1, 2, 13, 1, 0, true, true, true, false, false, GL_FRONT},
    {GL_ABGR_EXT, GL_UNSIGNED_BYTE, 10, 6, 12, 9, -1, -1, 4, 0, 0, 2, false, false, false, false, false, GL_FRONT},
    // Clipped on every side, and wholly outside.
    {GL_RGBA, GL_UNSIGNED_BYTE, 40, 30, -5, -4, 1, 1, 4, 0, 0, 0, false, false, true, false, false, GL_FRONT},
    {GL_RGB, GL_UNSIGNED_BYTE, 40, 30, 30, 25, -1, -1, 1, 0, 0, 0, false, false, true, false, false, GL_FRONT},
    {GL_RGBA, GL_UNSIGNED_BYTE, 8, 8, -20, 5, 1, 1, 4, 0, 0, 0, false, false, true, false, false, GL_FRONT},
    // Zooms and transfer the fast paths leave to the generic path.
    {GL_RGBA, GL_UNSIGNED_BYTE, 5, 4, 2, 2, 2, 2, 4, 0, 0, 0, false, false, true, false, false, GL_FRONT},
    {GL_RGBA, GL_UNSIGNED_BYTE, 9, 8, 2, 2, 0.5f, -1.5f, 4, 0, 0, 0, false, false, true, false, false, GL_FRONT},
    {GL_RGBA, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 1, 1, 4, 0, 0, 0, false, false, true, true, false, GL_FRONT},
    {GL_RGB, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 1, 1, 4, 0, 0, 0, false, false, true, false, true, GL_FRONT},
    {GL_LUMINANCE, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 1, 1, 4, 0, 0, 0, false, false, true, false, false, GL_FRONT},
    {GL_RGBA, GL_UNSIGNED_SHORT, 9, 7, 3, 2, 1, 1, 4, 0, 0, 0, true, false, true, false, false, GL_FRONT},
    {GL_RGBA, GL_FLOAT, 6, 5, 3, 2, 1, 1, 4, 0, 0, 0, false, false, true, false, false, GL_FRONT},
    {GL_COLOR_INDEX, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 1, 1, 1, 0, 0, 0, false, false, true, false, false, GL_FRONT},
    {GL_COLOR_INDEX, GL_UNSIGNED_BYTE, 9, 7, 13, 12, -1, -1, 1, 0, 3, 1, false, false, false, false, false, GL_FRONT},
    {GL_COLOR_INDEX, GL_BITMAP, 12, 7, 3, 2, 1, 1, 1, 0, 3, 1, false, true, true, false, false, GL_FRONT},
    {GL_COLOR_INDEX, GL_UNSIGNED_SHORT, 9, 7, 3, 2, 1, 1, 2, 0, 0, 0, true, false, true, false, false, GL_FRONT},
    // Buffer selections: nothing, or both (one buffer on a DIB).
    {GL_RGBA, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 1, 1, 4, 0, 0, 0, false, false, true, false, false, GL_NONE},
    {GL_RGBA, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 1, 1, 4, 0, 0, 0, false, false, true, false, false, GL_FRONT_AND_BACK},
};

// Each DrawCase goes through expectSame on each matching buffer. n seeds the image, so cases
// differ while both runs of one case see the same bytes.
TEST(PixelFast, DrawPixelsMatchesTheGenericPath) {
    for (const Buffer& b : kBuffers)
        for (size_t n = 0; n < sizeof kDraws / sizeof kDraws[0]; n++) {
            const DrawCase& d = kDraws[n];
            if (b.index != (d.format == GL_COLOR_INDEX)) continue;
            expectSame(b, [&](std::vector<uint8_t>&) {
                // 65536 bytes covers the largest case, a 40 x 30 RGBA rectangle of 4800 bytes, and
                // the padded rows and skips of the others. For example, 7 x 5 RGB at row length
                // 11, alignment 8 and 3 skipped rows reads 8 rows of 40 bytes.
                const std::vector<uint8_t> image = gltestNoise(64 * 64 * 16, (uint32_t)n + 1);
                if (!d.dither) glDisable(GL_DITHER);
                glDrawBuffer(d.drawBuffer);
                glPixelZoom(d.zoomX, d.zoomY);
                unpackModes(d.alignment, d.rowLength, d.skipPixels, d.skipRows, d.swap, d.lsb);
                // The comma operator puts both transfer settings under the one if.
                if (d.scale) glPixelTransferf(GL_RED_SCALE, 0.5f), glPixelTransferf(GL_BLUE_BIAS, 0.25f);
                if (d.map) {
                    const GLfloat ramp[4] = {0.0f, 0.75f, 0.5f, 1.0f};
                    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 4, ramp);
                    glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
                }
                rasterAt(d.x, d.y);
                glDrawPixels(d.width, d.height, d.format, d.type, image.data());
            }, "draw case " + std::to_string(n));
        }
}

// ---- Zoomed glDrawPixels: the fast typed writers and the generic chain, with
// the zoom tables and gathering steps of both, on every buffer.

struct ZoomDraw {
    GLenum format, type;
    int width, height;
    float x, y;
    int alignment, rowLength, skipPixels, skipRows, offset;  // offset: bytes before the image
    bool swap, lsb, transfer, tests;  // tests: a depth test that passes (fragments go through the tests)
    GLenum alphaFunc;                 // GL_NEVER: no alpha test; else against 0.5
};
// Each case is drawn at every zoom of kZooms. The depth and stencil cases write those buffers,
// which the callback reads back after the draw.
const ZoomDraw kZoomDraws[] = {
    // format, type, w, h, x, y, align, row length, skips, offset, swap, lsb, transfer, tests, alpha test
    {GL_RGBA, GL_UNSIGNED_BYTE, 9, 7, 3.3f, 2.6f, 4, 0, 0, 0, 0, false, false, false, false, GL_NEVER},
    {GL_RGBA, GL_UNSIGNED_BYTE, 9, 7, 3.3f, 2.6f, 4, 0, 0, 0, 0, false, false, false, true, GL_NEVER},
    {GL_RGBA, GL_UNSIGNED_BYTE, 9, 7, 12.5f, 9.5f, 4, 0, 0, 0, 0, false, false, true, false, GL_NEVER},
    {GL_RGB, GL_UNSIGNED_BYTE, 7, 5, 4.7f, 3.2f, 8, 11, 2, 3, 0, false, false, false, false, GL_NEVER},
    {GL_RGB, GL_UNSIGNED_BYTE, 7, 5, 4.7f, 3.2f, 1, 0, 0, 0, 1, false, false, true, true, GL_NEVER},
    {GL_BGRA_EXT, GL_UNSIGNED_BYTE, 10, 6, 11, 9, 1, 0, 0, 0, 0, false, false, false, false, GL_NEVER},
    {GL_LUMINANCE, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 4, 0, 0, 0, 0, false, false, false, false, GL_NEVER},
    {GL_RGBA, GL_UNSIGNED_SHORT, 9, 7, 3, 2, 2, 0, 1, 0, 0, true, false, false, false, GL_NEVER},
    {GL_RGBA, GL_UNSIGNED_SHORT, 9, 7, 3, 2, 1, 0, 0, 0, 1, false, false, false, false, GL_NEVER},
    {GL_RGB, GL_FLOAT, 6, 5, 3, 2, 4, 0, 0, 1, 0, false, false, false, false, GL_NEVER},
    {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_EXT, 9, 7, 3, 2, 2, 0, 0, 0, 0, true, false, false, false, GL_NEVER},
    {GL_COLOR_INDEX, GL_UNSIGNED_BYTE, 9, 7, 3.5f, 2.5f, 1, 0, 3, 1, 0, false, false, false, false, GL_NEVER},
    {GL_COLOR_INDEX, GL_UNSIGNED_BYTE, 9, 7, 13, 12, 1, 0, 0, 0, 0, false, false, true, false, GL_NEVER},
    {GL_COLOR_INDEX, GL_BITMAP, 21, 7, 3, 2, 1, 0, 5, 1, 0, false, true, false, false, GL_NEVER},
    {GL_COLOR_INDEX, GL_UNSIGNED_SHORT, 9, 7, 3, 2, 2, 0, 0, 0, 0, true, false, false, false, GL_NEVER},
    {GL_COLOR_INDEX, GL_UNSIGNED_INT, 9, 7, 3, 2, 1, 0, 0, 0, 2, false, false, false, false, GL_NEVER},
    {GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 1, 0, 0, 0, 0, false, false, false, false, GL_NEVER},
    {GL_STENCIL_INDEX, GL_UNSIGNED_SHORT, 9, 7, 3, 2, 2, 0, 0, 0, 0, true, false, false, false, GL_NEVER},
    {GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, 9, 7, 3, 2, 1, 0, 0, 0, 0, false, false, true, false, GL_NEVER},
    {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 9, 7, 3, 2, 4, 0, 0, 0, 0, false, false, false, true, GL_NEVER},
    {GL_DEPTH_COMPONENT, GL_FLOAT, 9, 7, 3, 2, 4, 0, 0, 0, 0, false, false, false, true, GL_NEVER},
    // The alpha test: on each alpha byte, or on the 1.0 of formats without alpha.
    {GL_RGBA, GL_UNSIGNED_BYTE, 9, 7, 3.3f, 2.6f, 4, 0, 0, 0, 0, false, false, false, false, GL_GREATER},
    {GL_BGRA_EXT, GL_UNSIGNED_BYTE, 10, 6, 11, 9, 1, 0, 0, 0, 0, false, false, false, false, GL_LEQUAL},
    {GL_ABGR_EXT, GL_UNSIGNED_BYTE, 10, 6, 11, 9, 1, 0, 0, 0, 0, false, false, false, false, GL_GREATER},
    {GL_RGB, GL_UNSIGNED_BYTE, 7, 5, 4.7f, 3.2f, 1, 0, 0, 0, 0, false, false, false, false, GL_GREATER},
    {GL_RGB, GL_UNSIGNED_BYTE, 7, 5, 4.7f, 3.2f, 1, 0, 0, 0, 0, false, false, false, false, GL_LESS},
};
// Unit, doubled, mirrored on each axis, halved, and mixed fractional zooms, so each case meets
// enlarging, shrinking and mirroring on both axes.
const float kZooms[][2] = {{1, 1},     {2, 2},         {-1, 1},   {1, -1},        {0.5f, 0.5f},
                           {-0.5f, 2}, {1.5f, -0.75f}, {0.3f, 3}, {-2.5f, -0.4f}};

// Transfer state for cases with transfer set. With index shift 1 and offset 3, index 5 becomes 5 *
// 2 + 3 = 13. Stencil gets an offset of 1, depth a scale of 0.5, and colour formats a red scale of
// 0.5 and a blue bias of 0.25.
void zoomTransfer(GLenum format) {
    switch (format) {
    case GL_COLOR_INDEX:
        glPixelTransferi(GL_INDEX_SHIFT, 1);
        glPixelTransferi(GL_INDEX_OFFSET, 3);
        break;
    case GL_STENCIL_INDEX: glPixelTransferi(GL_INDEX_OFFSET, 1); break;
    case GL_DEPTH_COMPONENT: glPixelTransferf(GL_DEPTH_SCALE, 0.5f); break;
    default: glPixelTransferf(GL_RED_SCALE, 0.5f), glPixelTransferf(GL_BLUE_BIAS, 0.25f);
    }
}

// Loops over buffer kind, case and zoom. The index buffer takes only the index, stencil and depth
// formats; RGBA buffers take every case, the index ones included.
TEST(PixelFast, ZoomedDrawPixelsMatchTheGenericPath) {
    for (const Buffer& b : kBuffers)
        for (size_t n = 0; n < sizeof kZoomDraws / sizeof kZoomDraws[0]; n++)
            for (const auto& z : kZooms) {
                const ZoomDraw& d = kZoomDraws[n];
                if (b.index && d.format != GL_COLOR_INDEX && d.format != GL_STENCIL_INDEX &&
                    d.format != GL_DEPTH_COMPONENT)
                    continue;
                expectSame(b, [&](std::vector<uint8_t>& client) {
                    const std::vector<uint8_t> image = gltestNoise(64 * 64 * 16, (uint32_t)n + 31);
                    glPixelZoom(z[0], z[1]);
                    unpackModes(d.alignment, d.rowLength, d.skipPixels, d.skipRows, d.swap, d.lsb);
                    if (d.transfer) zoomTransfer(d.format);
                    if (d.tests) {
                        glEnable(GL_DEPTH_TEST);
                        // GL_ALWAYS passes every fragment. The depth test only sends fragments
                        // through the test stage, and each passing fragment writes its depth.
                        glDepthFunc(GL_ALWAYS);
                    }
                    if (d.alphaFunc != GL_NEVER) {
                        glEnable(GL_ALPHA_TEST);
                        // Reference 0.5. Formats without alpha carry 1.0, so under GL_GREATER all
                        // their fragments pass and under GL_LESS none do.
                        glAlphaFunc(d.alphaFunc, 0.5f);
                    }
                    // A known depth of 0.25 and stencil of 0x5A before the draw, so the read-back
                    // shows only what the draw changed.
                    glClearDepth(0.25);
                    glClearStencil(0x5A);
                    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                    rasterAt(d.x, d.y);
                    // offset moves the client pointer by one or two bytes in some cases, so source
                    // rows start at an odd address.
                    glDrawPixels(d.width, d.height, d.format, d.type, image.data() + d.offset);
                    // Depth and stencil as they were left.
                    glPixelZoom(1, 1);
                    // Zoom, index shift and offset, and depth scale go back to identity, so the
                    // reads return stored values rather than values transformed again on the way
                    // out.
                    glPixelTransferi(GL_INDEX_SHIFT, 0), glPixelTransferi(GL_INDEX_OFFSET, 0);
                    glPixelTransferf(GL_DEPTH_SCALE, 1.0f);
                    // W * H * 5 bytes: four a pixel for the GL_UNSIGNED_INT depth values, then one
                    // a pixel for the stencil bytes, which start at offset W * H * 4.
                    client.assign((size_t)W * H * 5, 0);
                    glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, client.data());
                    glReadPixels(0, 0, W, H, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, client.data() + (size_t)W * H * 4);
                }, "zoomed draw case " + std::to_string(n) + " at " + std::to_string(z[0]) + ", " +
                       std::to_string(z[1]));
            }
}

// ---- Every format and type of OpenGL 1.1 (and the extension formats), drawn
// at unit, doubled, mirrored and fractional zoom, each read back as it was
// drawn.

const GLenum kFormats[] = {GL_COLOR_INDEX, GL_STENCIL_INDEX, GL_DEPTH_COMPONENT, GL_RED, GL_GREEN, GL_BLUE,
                           GL_ALPHA, GL_RGB, GL_RGBA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_BGR_EXT, GL_BGRA_EXT,
                           GL_ABGR_EXT};
const GLenum kTypes[] = {GL_UNSIGNED_BYTE, GL_BYTE, GL_BITMAP, GL_UNSIGNED_SHORT, GL_SHORT, GL_UNSIGNED_INT, GL_INT,
                         GL_FLOAT, GL_UNSIGNED_BYTE_3_3_2_EXT, GL_UNSIGNED_SHORT_4_4_4_4_EXT,
                         GL_UNSIGNED_SHORT_5_5_5_1_EXT, GL_UNSIGNED_INT_8_8_8_8_EXT, GL_UNSIGNED_INT_10_10_10_2_EXT};

// Decides whether a format and type pair is drawn in the sweep. Index buffers take only index,
// stencil and depth formats. GL_BITMAP goes with colour index and stencil, 3_3_2 with RGB and BGR,
// and the other packed types with the four-component orders. Every other pair passes, e.g.
// GL_DEPTH_COMPONENT with GL_BYTE.
bool validPair(GLenum format, GLenum type, bool index) {
    const bool colour = format != GL_COLOR_INDEX && format != GL_STENCIL_INDEX && format != GL_DEPTH_COMPONENT;
    if (index && colour) return false;
    switch (type) {
    case GL_BITMAP: return format == GL_COLOR_INDEX || format == GL_STENCIL_INDEX;
    case GL_UNSIGNED_BYTE_3_3_2_EXT: return format == GL_RGB || format == GL_BGR_EXT;
    case GL_UNSIGNED_SHORT_4_4_4_4_EXT:
    case GL_UNSIGNED_SHORT_5_5_5_1_EXT:
    case GL_UNSIGNED_INT_8_8_8_8_EXT:
    case GL_UNSIGNED_INT_10_10_10_2_EXT: return format == GL_RGBA || format == GL_BGRA_EXT || format == GL_ABGR_EXT;
    }
    return true;
}

// One expectSame per buffer kind runs the whole sweep in one context. Each draw lands on what the
// earlier ones left, and each read-back is appended to client.
TEST(PixelFast, EveryFormatAndTypeMatchesTheGenericPath) {
    const float zooms[][2] = {{1, 1}, {2, 2}, {-1, 1}, {0.6f, -0.7f}};
    for (const Buffer& b : kBuffers)
        expectSame(b, [&](std::vector<uint8_t>& client) {
            const std::vector<uint8_t> image = gltestNoise(8 * 8 * 16, 41);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            int n = 0;
            for (const auto& z : zooms)
                for (GLenum format : kFormats)
                    for (GLenum type : kTypes) {
                        if (!validPair(format, type, b.index)) continue;
                        glPixelZoom(z[0], z[1]);
                        // n places draws on a 5 x 4 grid of 3-pixel steps at half-pixel offsets.
                        // For n = 7 the raster goes to (2.5 + 2 * 3, 3.5 + 1 * 3) = (8.5, 6.5).
                        // The grid repeats every 20 draws.
                        rasterAt(2.5f + (float)(n % 5) * 3.0f, 3.5f + (float)(n / 5 % 4) * 3.0f);
                        n++;
                        glDrawPixels(5, 4, format, type, image.data());
                        if (format == GL_COLOR_INDEX && !b.index) continue;  // indices are not read from RGBA
                        // A fresh 1024-byte vector of 0xEE for each read, so bytes the read leaves
                        // unwritten compare equal only if neither run wrote them.
                        std::vector<uint8_t> back(8 * 8 * 16, 0xEE);
                        // The read rectangle moves with n. Its corner stays at most (16, 12), so
                        // the 7 x 6 block always lies inside the 24 x 20 buffer.
                        glReadPixels(n % 17, n % 13, 7, 6, format, type, back.data());
                        client.insert(client.end(), back.begin(), back.end());
                    }
        }, "every format and type");
}

// ---- glReadPixels.

struct ReadCase {
    GLenum format, type;
    int x, y, width, height;
    int alignment, rowLength, skipPixels, skipRows;
    bool scale;
};
// Cases: the whole buffer; padded rows with skips; partly below-left at (-4, -3); partly
// above-right; wholly outside at x 40; a green scale; and index reads, which run only on the index
// buffer.
const ReadCase kReads[] = {
    {GL_RGBA, GL_UNSIGNED_BYTE, 0, 0, W, H, 4, 0, 0, 0, false},
    {GL_RGBA, GL_UNSIGNED_BYTE, 3, 2, 9, 7, 8, 13, 2, 1, false},
    {GL_RGB, GL_UNSIGNED_BYTE, 3, 2, 9, 7, 4, 0, 1, 2, false},
    {GL_BGRA_EXT, GL_UNSIGNED_BYTE, -4, -3, 12, 9, 1, 0, 0, 0, false},
    {GL_BGR_EXT, GL_UNSIGNED_BYTE, 18, 15, 12, 9, 2, 0, 0, 0, false},
    {GL_ABGR_EXT, GL_UNSIGNED_BYTE, 1, 1, 5, 5, 4, 0, 0, 0, false},
    {GL_RGBA, GL_UNSIGNED_BYTE, 40, 2, 5, 5, 4, 0, 0, 0, false},
    {GL_RGBA, GL_UNSIGNED_BYTE, 3, 2, 9, 7, 4, 0, 0, 0, true},
    {GL_LUMINANCE, GL_UNSIGNED_BYTE, 3, 2, 9, 7, 4, 0, 0, 0, false},
    {GL_RGBA, GL_UNSIGNED_SHORT, 3, 2, 9, 7, 4, 0, 0, 0, false},
    {GL_COLOR_INDEX, GL_UNSIGNED_BYTE, 3, 2, 9, 7, 4, 0, 0, 0, false},
    {GL_COLOR_INDEX, GL_BITMAP, 3, 2, 9, 7, 1, 0, 3, 0, false},
};

TEST(PixelFast, ReadPixelsMatchesTheGenericPath) {
    for (const Buffer& b : kBuffers)
        for (size_t n = 0; n < sizeof kReads / sizeof kReads[0]; n++) {
            const ReadCase& r = kReads[n];
            if (b.index != (r.format == GL_COLOR_INDEX)) continue;
            expectSame(b, [&](std::vector<uint8_t>& client) {
                // The client starts as the same noise in both runs, so the bytes glReadPixels
                // leaves around the packed image are compared too.
                client = gltestNoise(64 * 64 * 16, 99);
                glPixelStorei(GL_PACK_ALIGNMENT, r.alignment);
                glPixelStorei(GL_PACK_ROW_LENGTH, r.rowLength);
                glPixelStorei(GL_PACK_SKIP_PIXELS, r.skipPixels);
                glPixelStorei(GL_PACK_SKIP_ROWS, r.skipRows);
                if (r.scale) glPixelTransferf(GL_GREEN_SCALE, 0.5f);
                glReadPixels(r.x, r.y, r.width, r.height, r.format, r.type, client.data());
            }, "read case " + std::to_string(n));
        }
}

// ---- glBitmap.

struct BitmapCase {
    int width, height;
    float x, y, xorig, yorig;
    bool dither, fog;
    GLenum drawBuffer;
};
const BitmapCase kBitmaps[] = {
    {8, 13, 2, 3, 0, 0, true, false, GL_FRONT},
    {9, 5, 2.6f, 3.4f, 1, 2, false, false, GL_FRONT},
    {5, 7, 6, 17, 0, 0, true, false, GL_FRONT},      // the bits right of the width stay unused
    {21, 11, -13, 4, 0, 0, true, false, GL_FRONT},   // 13 columns clipped on the left
    {21, 11, 15, -6, 3, 0, true, false, GL_FRONT},   // right and bottom
    {17, 9, 10, 16, 0, 0, true, false, GL_FRONT},    // top
    {16, 16, 30, 2, 0, 0, true, false, GL_FRONT},    // wholly outside
    {8, 13, 2, 3, 0, 0, true, true, GL_FRONT},       // fogged
    {8, 13, 2, 3, 0, 0, true, false, GL_NONE},
    {8, 13, 2, 3, 0, 0, true, false, GL_FRONT_AND_BACK},
};

TEST(PixelFast, BitmapMatchesTheGenericPath) {
    for (const Buffer& b : kBuffers)
        for (size_t n = 0; n < sizeof kBitmaps / sizeof kBitmaps[0]; n++) {
            const BitmapCase& c = kBitmaps[n];
            expectSame(b, [&](std::vector<uint8_t>& client) {
                // 256 bytes of noise. The first bitmap reads from byte 0, the second from byte 64.
                // At alignment 1 the widest case, 21 x 11, takes 3 bytes a row, 33 in all.
                const std::vector<uint8_t> bits = gltestNoise(64 * 4, (uint32_t)n + 5);
                if (!c.dither) glDisable(GL_DITHER);
                glDrawBuffer(c.drawBuffer);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                if (c.fog) {
                    glEnable(GL_FOG);
                    glFogi(GL_FOG_MODE, GL_LINEAR);
                    glFogf(GL_FOG_START, -1.0f);
                    glFogf(GL_FOG_END, 1.0f);
                    const GLfloat colour[4] = {0.2f, 0.9f, 0.4f, 1.0f};
                    glFogfv(GL_FOG_COLOR, colour);
                    // The fog index applies on the index buffer, the fog colour on RGBA ones.
                    glFogf(GL_FOG_INDEX, 3.0f);
                }
                // The current colour and the current index are both set, so the same code serves
                // RGBA and index buffers; rasterAt's glRasterPos takes them as the raster colour
                // and index.
                glColor4f(0.7f, 0.33f, 0.9f, 0.6f);
                glIndexi(77);
                rasterAt(c.x, c.y);
                // This bitmap moves the raster by (1.5, -2), so the second one starts from a
                // fractional position the move produced. The second moves by nothing.
                glBitmap(c.width, c.height, c.xorig, c.yorig, 1.5f, -2.0f, bits.data());
                glBitmap(c.width, c.height, c.xorig, c.yorig, 0.0f, 0.0f, bits.data() + 64);
                GLfloat pos[4];
                // The raster position after both bitmaps is copied into client as bytes, so the
                // two paths must agree on the moves as well as on the pixels.
                glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
                client.assign((const uint8_t*)pos, (const uint8_t*)(pos + 4));
            }, "bitmap case " + std::to_string(n));
        }
}

// ---- Rows several pixels a step: the lanes of 16-bit buffers (eight pixels)
// and the swaps of 32-bit ones (four), against the generic path, over widths
// that leave every remainder, every dither phase, clipped rectangles, mirrored
// rows and both row orders.

const Buffer kStepBuffers[] = {
    {16, false, true, "565"}, {16, false, false, "565 bottom-up"}, {16, false, true, "555", true},
    {32, false, true, "32"},  {32, false, false, "32 bottom-up"},
};
// The byte orders of 8-bit components used in the step tests: GL_RGB has three bytes a pixel, the
// others four.
const GLenum kStepOrders[] = {GL_RGBA, GL_BGRA_EXT, GL_ABGR_EXT, GL_RGB};

struct StepDraw {
    float x, y, zoomX, zoomY;
    int width, height;
};
// Rectangles of every width up to 19 at every column phase, and ones cut by
// each side of the 24 x 20 buffer.
std::vector<StepDraw> stepDraws() {
    std::vector<StepDraw> v;
    const float zooms[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    // For width w the zoom cycles through the four sign pairs. A mirrored x starts w further right
    // and a mirrored y starts 4 higher, so the rows run back into the buffer. For w = 2, zoom (-1,
    // 1) at (4, 2) covers columns 2 and 3, rows 2 to 4.
    for (int w = 1; w <= 19; w++) {
        const float* z = zooms[w % 4];
        v.push_back({(float)(w % 5) + (z[0] < 0 ? (float)w : 0.0f), (float)(w % 3) + (z[1] < 0 ? 4.0f : 0.0f), z[0],
                     z[1], w, 1 + w % 4});
    }
    v.push_back({-5, 2, 1, 1, 17, 3});   // left
    v.push_back({11, 6, 1, 1, 17, 3});   // right
    v.push_back({3, -2, 1, 1, 9, 5});    // bottom
    v.push_back({2, 17, 1, 1, 21, 6});   // top
    v.push_back({-3, -3, 1, 1, 30, 26});  // all four
    v.push_back({30, 4, 1, 1, 8, 2});    // outside
    return v;
}

// Every buffer, byte order, dither setting and rectangle gets its own expectSame, that is, two
// fresh contexts each.
TEST(PixelFast, RowsSeveralPixelsAStepDrawAsTheGenericPath) {
    const std::vector<StepDraw> draws = stepDraws();
    for (const Buffer& b : kStepBuffers)
        for (GLenum format : kStepOrders)
            for (bool dither : {true, false})
                for (size_t i = 0; i < draws.size(); i++)
                    expectSame(b, [&](std::vector<uint8_t>&) {
                        const StepDraw& d = draws[i];
                        // The seed mixes the format enum and the rectangle index, so each
                        // combination has its own image and both runs of it share that image.
                        const std::vector<uint8_t> image = gltestNoise(32 * 32 * 4, format + (uint32_t)i);
                        if (!dither) glDisable(GL_DITHER);
                        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                        // Row length 32 with up to 2 skipped pixels. The widest read, 30 pixels
                        // after 2 skipped, ends at pixel 32 of a row, and the 26 rows fit in the
                        // 32 rows of the image.
                        glPixelStorei(GL_UNPACK_ROW_LENGTH, 32);
                        glPixelStorei(GL_UNPACK_SKIP_PIXELS, (int)i % 3);  // client rows from any byte
                        glPixelZoom(d.zoomX, d.zoomY);
                        rasterAt(d.x, d.y);
                        glDrawPixels(d.width, d.height, format, GL_UNSIGNED_BYTE, image.data());
                    }, "step draw " + std::to_string(i) + " of " + std::to_string(format) + (dither ? " dithered" : ""));
}

// Reads into a client image that ends where a page ends, with the page's
// other bytes a known pattern: the generic path's bytes, and nothing past the
// image (a stray write past the page faults).
struct StepRead {
    int x, y, width, height, alignment;
};
// Widths from one pixel to wider than the buffer, alignments from 1 to 8. The last four rectangles
// reach outside the buffer, and the last lies wholly outside it.
const StepRead kStepReads[] = {
    {0, 0, 24, 20, 4}, {1, 2, 1, 3, 1},  {2, 1, 7, 2, 4},  {3, 0, 8, 4, 1},   {0, 5, 9, 3, 2},
    {5, 7, 15, 2, 8},  {6, 3, 16, 1, 1}, {7, 9, 17, 5, 4}, {-3, 2, 12, 4, 1}, {18, -2, 11, 6, 4},
    {-8, 15, 40, 9, 1}, {30, 3, 5, 5, 4},
};

// Builds one context and fills its DIB with noise of seed 13. Each StepRead then reads into a
// fresh guarded page, and out collects every whole page, the pattern bytes included, in kStepReads
// order.
std::vector<uint8_t> guardedReads(const Buffer& b, GLenum format, bool fast) {
    if (!fast) setenv("__GL_DISABLE_FASTPATH", "1", 1);
    std::vector<uint8_t> out;
    {
        GltestDibContext c(W, H, b.bits, b.index, 16, b.topDown, b.bits == 16 && !b.x555 ? kMasks565 : nullptr);
        // Cleared as soon as the context exists, so the reads below run with the variable unset in
        // both runs.
        unsetenv("__GL_DISABLE_FASTPATH");
        const std::vector<uint8_t> start = gltestNoise((size_t)c.dib.stride * H, 13);
        memcpy(c.dib.bits, start.data(), start.size());
        // Bytes per pixel in GL_UNSIGNED_BYTE: 3 for GL_RGB, 4 for the other orders.
        const int size = format == GL_RGB ? 3 : 4;
        for (const StepRead& r : kStepReads) {
            GuardedPage page;
            EXPECT_NE(page.block, MAP_FAILED);
            // Without a page there is nowhere to read into, so the remaining reads are dropped;
            // the EXPECT above records the failure.
            if (page.block == MAP_FAILED) break;
            // 0xA5 marks every byte of the page, so any byte before the image that a read touches
            // shows in the comparison.
            memset(page.begin(), 0xA5, page.page);
            // The row stride rounded up to the pack alignment: a width of 7 in GL_RGB is 21 bytes,
            // which becomes 24 at alignment 4.
            const int stride = (r.width * size + r.alignment - 1) / r.alignment * r.alignment;
            // The last row takes no padding, so the image ends exactly at the page end. For 7 x 2
            // in GL_RGB at alignment 4 that is 24 + 21 = 45 bytes, starting 45 bytes before
            // page.end().
            const size_t bytes = (size_t)(r.height - 1) * stride + (size_t)r.width * size;
            glPixelStorei(GL_PACK_ALIGNMENT, r.alignment);
            glReadPixels(r.x, r.y, r.width, r.height, format, GL_UNSIGNED_BYTE, page.end() - bytes);
            out.insert(out.end(), page.begin(), page.end());
        }
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    return out;
}

TEST(PixelFast, RowsSeveralPixelsAStepReadAsTheGenericPathWithinTheImage) {
    for (const Buffer& b : kStepBuffers)
        for (GLenum format : kStepOrders) {
            SCOPED_TRACE(testing::Message() << b.name << ", format " << format);
            // generic and fast each come from their own context; equal sizes also need both runs
            // to have had every page.
            const std::vector<uint8_t> generic = guardedReads(b, format, false), fast = guardedReads(b, format, true);
            ASSERT_EQ(generic.size(), fast.size());
            // An empty result would mean no page was had, and a byte loop over nothing would pass.
            ASSERT_FALSE(generic.empty());
            // Compared byte by byte, so a failure names the read and the offset within its page.
            for (size_t i = 0; i < generic.size(); i++)
                ASSERT_EQ(generic[i], fast[i]) << "read " << i / (size_t)sysconf(_SC_PAGESIZE) << ", byte "
                                               << i % (size_t)sysconf(_SC_PAGESIZE);
        }
}

// ---- Glyphs (bitmaps of one byte a row) of every width and of heights that
// leave every remainder of four rows: wholly inside the clip box, at its
// edges, just across them, under a scissor box, on both row orders.

TEST(PixelFast, GlyphsAsTheGenericPath) {
    // Heights 1 to 8 cover every remainder of four rows; 13 leaves 1 after three groups.
    const int heights[] = {1, 2, 3, 4, 5, 6, 7, 8, 13};
    struct Place {
        float x, y;
    };
    for (const Buffer& b : kBuffers)
        for (int w = 1; w <= 8; w++)
            for (bool scissor : {false, true})
                expectSame(b, [&](std::vector<uint8_t>& client) {
                    // 16 bytes of glyph rows. Each glyph starts h % 3 bytes in, so even height 13
                    // ends by byte 15.
                    const std::vector<uint8_t> bits = gltestNoise(16, (uint32_t)w * 7 + 1);
                    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                    // The colour and the index are both set, so the same glyphs draw on RGBA and
                    // index buffers.
                    glColor4f(0.3f, 0.8f, 0.45f, 0.5f);
                    glIndexi(0x5C);
                    if (scissor) {
                        glEnable(GL_SCISSOR_TEST);
                        glScissor(3, 2, 15, 14);
                    }
                    for (int h : heights) {
                        // The scissor box at (3, 2), 15 x 14, gives clip edges of left 3, right 18
                        // and top 16. Without it the edges are the buffer's 0, 24 and 20.
                        const int top = scissor ? 16 : H, right = scissor ? 18 : W, left = scissor ? 3 : 0;
                        const Place places[] = {
                            {(float)left, (float)(scissor ? 2 : 0)},
                            {(float)(right - 8), 3.5f},          // the eight columns end at the edge
                            {(float)(right - 7), 4.0f},          // one past it
                            {(float)(left + 2) + 0.7f, (float)(top - h)},  // the last row at the top
                            {(float)(left + 1), (float)(top - h + 1)},     // one row past it
                            {(float)(left - 1), 6.0f},           // across the left edge
                            {5.0f, -1.0f},                       // across the bottom
                        };
                        for (const Place& p : places) {
                            rasterAt(p.x, p.y);
                            // The glyph is drawn with no move, so the raster stays where rasterAt
                            // put it.
                            glBitmap(w, h, 0.0f, 0.0f, 0.0f, 0.0f, bits.data() + h % 3);
                        }
                        // Moved by the origin.
                        rasterAt(9.0f, 8.0f);
                        // Origin (2, -1.5) places the glyph 2 pixels left of and 1.5 above (9, 8),
                        // at the fractional (7, 9.5).
                        glBitmap(w, h, 2.0f, -1.5f, 0.0f, 0.0f, bits.data());
                    }
                    GLfloat pos[4];
                    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
                    // The final raster position goes to client, as in the bitmap test.
                    client.assign((const uint8_t*)pos, (const uint8_t*)(pos + 4));
                }, "glyphs of width " + std::to_string(w) + (scissor ? " under a scissor box" : ""));
}

// ---- Clears: the fills keep the generic values (dither pattern included).

TEST(PixelFast, ClearsFillTheScissorBoxOnly) {
    // This test runs on whatever path the environment selects. It checks the clear against points
    // of the clear colour, not against a generic run.
    for (const Buffer& b : kBuffers) {
        // Passes the 5-6-5 masks for every 16-bit buffer; kBuffers has no x555 entry.
        GltestDibContext c(W, H, b.bits, b.index, 16, b.topDown, b.bits == 16 ? kMasks565 : nullptr);
        // A known value in every pixel, so the pixels the clear must leave can be checked against
        // it.
        c.clear(0xA5A5A5A5u);
        glClearColor(0.3f, 0.6f, 0.2f, 1.0f);
        glClearIndex(9.0f);
        glEnable(GL_SCISSOR_TEST);
        // The box starts at (3, 2) and is 13 x 9: columns 3 to 15, rows 2 to 10, as the inside
        // test below states.
        glScissor(3, 2, 13, 9);
        glClear(GL_COLOR_BUFFER_BIT);
        // Every pixel of the box holds one value of the 4x4 dither pattern,
        // the same value as a point of the clear colour drawn there.
        glDisable(GL_SCISSOR_TEST);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const bool inside = x >= 3 && x < 16 && y >= 2 && y < 11;
                const uint32_t v = c.pixel(x, y);
                if (!inside) {
                    // The fill masked to the pixel size: 0xA5A5 for 16 bits, 0xA5A5A5 for 24, 0xA5
                    // for 8. At 32 bits it is taken whole, since 1u << 32 is undefined.
                    ASSERT_EQ(v, 0xA5A5A5A5u & (b.bits == 32 ? 0xFFFFFFFFu : (1u << b.bits) - 1))
                        << b.name << " " << x << "," << y;
                    continue;
                }
                // The point goes to the same pixel with dithering still on, so it meets the dither
                // cell the clear used. Drawing it changes nothing when the two agree, so later
                // pixels still see only the clear.
                glColor4f(0.3f, 0.6f, 0.2f, 1.0f);
                glIndexf(9.0f);
                glBegin(GL_POINTS);
                glVertex2f(x + 0.5f, y + 0.5f);
                glEnd();
                ASSERT_EQ(c.pixel(x, y), v) << b.name << " " << x << "," << y;
            }
        // The guards are checked once per buffer, after all the point draws.
        EXPECT_TRUE(c.guardsIntact()) << b.name;
    }
}

}  // namespace

// ---- Textured and fogged pixel fragments: the same colour drawn as a point at
// the raster position's texture coordinates and distance.

namespace {

struct TexFogCase {
    bool texture, fog;
    const char* name;
};
// Texture alone, fog alone, and both, each run on the fast and the generic path.
const TexFogCase kTexFog[] = {{true, false, "textured"}, {false, true, "fogged"}, {true, true, "textured and fogged"}};

void setTexFog(const TexFogCase& c) {
    if (c.texture) {
        // A 2 x 2 texture. With nearest filtering, coordinate (0.75, 0.25) picks column 1 of row
        // 0, the texel {30, 220, 60, 128}.
        const GLubyte texels[2 * 2 * 4] = {200, 40, 90, 255, 30, 220, 60, 128, 250, 250, 10, 64, 0, 100, 200, 32};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Modulate multiplies the fragment colour by that texel.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
    }
    if (c.fog) {
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, -1.0f);
        // Linear fog from -1 to 1. At distance 0.4 the fog factor is (1 - 0.4) / (1 - (-1)) = 0.3.
        glFogf(GL_FOG_END, 1.0f);
        const GLfloat colour[4] = {0.1f, 0.8f, 0.3f, 1.0f};
        glFogfv(GL_FOG_COLOR, colour);
        glHint(GL_FOG_HINT, GL_NICEST);
    }
    // The current texture coordinate, which glRasterPos and each point vertex take as their own.
    glTexCoord2f(0.75f, 0.25f);
}

const GLubyte kRasterColour[4] = {180, 90, 255, 200};

// The state of a case: no dither, rows of bytes, the raster colour.
void texFogState(const TexFogCase& c) {
    glDisable(GL_DITHER);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    setTexFog(c);
    // Set last, so a later glRasterPos takes this colour as the raster colour.
    glColor4ubv(kRasterColour);
}

// Eye coordinates with the eye origin at window (x, y): the raster position
// there has distance |z|, as far as points of eye z are for their fog.
void eyeOriginAt(int x, int y) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The ortho box is shifted by (x, y), so eye (0, 0) maps to the box's corner offset by (x, y)
    // and one eye unit is one box unit. With (2, 3), eye (1.5, 1.5) corresponds to (3.5, 4.5).
    glOrtho(-x, W - x, -y, H - y, -1, 1);
    glMatrixMode(GL_MODELVIEW);
}

// The eye z of both the raster positions and the comparison points, so both get the same fog
// distance.
const GLfloat kEyeZ = -0.4f;

// The pixel a point of colour c draws at eye (x, y, kEyeZ), window pixel
// (wx, wy).
uint32_t pointPixel(GltestDibContext& ctx, int x, int y, int wx, int wy, const GLubyte* c) {
    // The colour and texture coordinate are set as for the raster position, so the point's
    // fragment takes the same texel and fog as a pixel fragment of this colour.
    glColor4ubv(c);
    glTexCoord2f(0.75f, 0.25f);
    glBegin(GL_POINTS);
    // The vertex lies at a pixel centre. With eyeOriginAt's shift, eye (x + 0.5, y + 0.5) is the
    // centre of the pixel the caller names as (wx, wy).
    glVertex3f(x + 0.5f, y + 0.5f, kEyeZ);
    glEnd();
    return ctx.pixel(wx, wy);
}

// Both paths run for each case, each on a fresh 32-bit context. Bitmap and rectangle pixels are
// compared with points drawn in the same context, not fast against generic.
TEST(PixelFragments, BitmapsAndRectanglesTakeTheTexelAndFogOfTheRasterPosition) {
    for (const TexFogCase& c : kTexFog)
        for (bool fast : {true, false}) {
            if (!fast) setenv("__GL_DISABLE_FASTPATH", "1", 1);
            GltestDibContext ctx(W, H, 32);
            unsetenv("__GL_DISABLE_FASTPATH");
            texFogState(c);
            const GLubyte* colour = kRasterColour;
            eyeOriginAt(2, 3);
            glRasterPos3f(0.0f, 0.0f, kEyeZ);
            // 0xE0 sets the first three bits of each row, so the glyph is 3 x 2 from the raster at
            // (2, 3): columns 2 to 4, rows 3 and 4. Pixel (3, 4) is its column 1, row 1.
            const GLubyte bits[2] = {0xE0, 0xE0};
            glBitmap(3, 2, 0, 0, 0, 0, bits);
            const uint32_t bitmapPixel = ctx.pixel(3, 4);
            // Eye (1, 1) under origin (2, 3) is pixel (3, 4), the pixel sampled from the bitmap.
            EXPECT_EQ(pointPixel(ctx, 1, 1, 3, 4, colour), bitmapPixel) << c.name << (fast ? " fast" : " generic");
            const GLubyte image[2 * 2 * 4] = {10, 20, 30, 40, 255, 255, 255, 255, 128, 0, 64, 255, 77, 177, 7, 0};
            // The rectangle lands at pixels (10..11, 6..7). Pixel i sits at column i & 1, row i >>
            // 1, and pointPixel redraws it with the image's colour i.
            eyeOriginAt(10, 6);
            glRasterPos3f(0.0f, 0.0f, kEyeZ);
            glDrawPixels(2, 2, GL_RGBA, GL_UNSIGNED_BYTE, image);
            // The drawn pixels are stored before the points overwrite them.
            const uint32_t drawn[4] = {ctx.pixel(10, 6), ctx.pixel(11, 6), ctx.pixel(10, 7), ctx.pixel(11, 7)};
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(pointPixel(ctx, i & 1, i >> 1, 10 + (i & 1), 6 + (i >> 1), image + 4 * i), drawn[i])
                    << c.name << (fast ? " fast" : " generic") << " pixel " << i;
        }
}

}  // namespace

// ---- Rows wider than any span buffer.

namespace {

// Rows of 2100 pixels on a 2100 x 3 context: drawn plainly, drawn through an alpha scale, and
// copied, on both paths. Each row read back must equal the image's RGB.
TEST(PixelRows, WiderThanTheSpanBuffersDrawReadAndCopyWhole) {
    const int w = 2100, h = 3;
    for (bool fast : {true, false}) {
        if (!fast) setenv("__GL_DISABLE_FASTPATH", "1", 1);
        GltestDibContext c(w, h, 32);
        unsetenv("__GL_DISABLE_FASTPATH");
        gltestPixelViewport(0, 0, w, h);
        glLoadIdentity();
        const std::vector<uint8_t> image = gltestNoise((size_t)w * 4, 21);
        glRasterPos2i(0, 0);
        glDrawPixels(w, 1, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        // Through the transfer (alpha is not kept by the buffer).
        glPixelTransferf(GL_ALPHA_SCALE, 0.5f);
        glRasterPos2i(0, 1);
        glDrawPixels(w, 1, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
        glRasterPos2i(0, 2);
        glCopyPixels(0, 0, w, 1, GL_COLOR);
        // Three rows of w * 4 bytes plus 16 spare bytes of 0xEE; the check after the loop requires
        // the first spare byte to stay 0xEE.
        std::vector<uint8_t> back((size_t)w * 4 * 3 + 16, 0xEE);
        glReadPixels(0, 0, w, 3, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
        // Only the three colour bytes of each pixel are compared, so row 1's alpha scale plays no
        // part.
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < w; x++)
                for (int k = 0; k < 3; k++)
                    ASSERT_EQ(back[((size_t)y * w + x) * 4 + k], image[(size_t)x * 4 + k])
                        << (fast ? "fast " : "generic ") << x << "," << y;
        EXPECT_EQ(back[(size_t)w * 12], 0xEE);
        EXPECT_TRUE(c.guardsIntact());
    }
}

// Shrunk rows: more source columns than any span holds, each destination
// column from the source pixel whose cell holds its centre (2x + 1 at 0.5).
TEST(PixelRows, ShrunkRowsWiderThanTheSpanBuffersPickEveryColumn) {
    // source = 4206 columns at zoom 0.5 give 2103 destination columns, three past the 2100-column
    // buffer.
    const int w = 2100, source = 2 * w + 6;
    for (bool fast : {true, false}) {
        if (!fast) setenv("__GL_DISABLE_FASTPATH", "1", 1);
        GltestDibContext c(w, 2, 32);
        unsetenv("__GL_DISABLE_FASTPATH");
        gltestPixelViewport(0, 0, w, 2);
        glLoadIdentity();
        // Dither off, so each stored byte must equal its source byte exactly.
        glDisable(GL_DITHER);
        const std::vector<uint8_t> image = gltestNoise((size_t)source * 4, 23);
        glPixelZoom(0.5f, 1.0f);
        glRasterPos2i(0, 0);
        glDrawPixels(source, 1, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        glPixelTransferf(GL_GREEN_SCALE, 0.5f);  // through the chain
        glRasterPos2i(0, 1);
        glDrawPixels(source, 1, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        for (int x = 0; x < w; x++) {
            // The centre x + 0.5 of column x maps back to source (x + 0.5) / 0.5 = 2x + 1, so
            // column 3 takes source pixel 7.
            const uint8_t* p = &image[(size_t)(2 * x + 1) * 4];
            // The expected 32-bit value is red << 16 | green << 8 | blue, with a zero top byte.
            ASSERT_EQ(c.pixel(x, 0), (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]) << (fast ? "fast " : "generic ") << x;
            // Row 1 went through a green scale, so only red and blue are compared there.
            ASSERT_EQ(c.red(x, 1), p[0]) << (fast ? "fast " : "generic ") << x;
            ASSERT_EQ(c.blue(x, 1), p[2]) << (fast ? "fast " : "generic ") << x;
        }
        EXPECT_TRUE(c.guardsIntact());
    }
}

}  // namespace

// ---- Derived tables follow the maps at once.

namespace {

// One context with dither off. Each glPixelMapfv is followed by a draw with no other state change,
// and pixel (1, 1) must show the new map.
TEST(PixelTables, NewMapReachesTheNextDrawWithoutOtherStateChange) {
    GltestDibContext c(W, H, 32);
    glDisable(GL_DITHER);
    glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
    const GLfloat up[2] = {0.0f, 1.0f}, down[2] = {1.0f, 0.0f};
    // A two-entry red map from 0 to 1: full red 255 maps to entry 1 and stays 255; the reversed
    // map turns it to 0.
    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 2, up);
    const GLubyte rgb[3] = {255, 0, 0};
    glRasterPos2i(1, 1);
    glDrawPixels(1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    EXPECT_EQ(c.red(1, 1), 255);
    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 2, down);
    // glDrawPixels leaves the raster position, so this draw lands on pixel (1, 1) again.
    glDrawPixels(1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    EXPECT_EQ(c.red(1, 1), 0);
    // Index maps likewise, through the index-to-RGBA tables.
    const GLfloat g0[2] = {0.0f, 0.0f}, g1[2] = {1.0f, 1.0f};
    const GLubyte index = 1;
    glPixelMapfv(GL_PIXEL_MAP_I_TO_G, 2, g0);
    // Index 1 picks entry 1 of the two-entry I_TO_G map: g0 gives green 0, then g1 gives 255.
    glDrawPixels(1, 1, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, &index);
    EXPECT_EQ(c.green(1, 1), 0);
    glPixelMapfv(GL_PIXEL_MAP_I_TO_G, 2, g1);
    glDrawPixels(1, 1, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, &index);
    EXPECT_EQ(c.green(1, 1), 255);
}

}  // namespace

// ---- Empty maps and tables that cannot be had: the draws and reads give the
// generic path's result and read through no missing entry.

namespace {

// An allocator that fails every request; RefusedAllocations installs it in the context's import
// table.
void* GLPROC refuseAllocation(GlContext*, size_t) { return nullptr; }

// Every allocation of the current context fails while one lives.
struct RefusedAllocations {
    // gc is declared before saved, so it is already set when saved's initialiser reads
    // gc->imports.alloc.
    GlContext* gc = __glCurrentContext();
    void* (GLPROC* saved)(GlContext*, size_t) = gc->imports.alloc;
    RefusedAllocations() { gc->imports.alloc = refuseAllocation; }
    // The destructor puts the saved allocator back, so only calls made within the object's scope
    // see refused allocations.
    ~RefusedAllocations() { gc->imports.alloc = saved; }
};

struct MapCase {
    const char* name;
    GLenum format, type;
    // emptyMaps loads every map while allocation is refused. refuseTables refuses allocation
    // around the first glDrawPixels only.
    bool emptyMaps, refuseTables;
};
const MapCase kMapCases[] = {
    {"RGB bytes through empty colour maps", GL_RGB, GL_UNSIGNED_BYTE, true, false},
    {"RGBA floats through empty colour maps", GL_RGBA, GL_FLOAT, true, false},
    {"index bytes through empty index maps", GL_COLOR_INDEX, GL_UNSIGNED_BYTE, true, false},
    {"index shorts through empty index maps", GL_COLOR_INDEX, GL_UNSIGNED_SHORT, true, false},
    {"stencil bytes through an empty stencil map", GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, true, false},
    {"RGB bytes without colour tables", GL_RGB, GL_UNSIGNED_BYTE, false, true},
    {"index bytes without index tables", GL_COLOR_INDEX, GL_UNSIGNED_BYTE, false, true},
};

// Index buffers take only the index and stencil cases. Each case loads its maps, makes two draws
// and reads back, on both paths.
TEST(PixelTables, EmptyMapsAndMissingTablesKeepTheGenericResult) {
    for (const Buffer& b : kBuffers)
        for (const MapCase& m : kMapCases) {
            if (b.index && m.format != GL_COLOR_INDEX && m.format != GL_STENCIL_INDEX) continue;
            expectSame(b, [&](std::vector<uint8_t>& client) {
                const std::vector<uint8_t> image = gltestNoise(16 * 16 * 16, 77);
                const GLfloat ramp[4] = {0.25f, 0.5f, 0.75f, 1.0f};
                // The ten pixel maps have consecutive enums from I_TO_I to A_TO_A, so the loop
                // loads each one with the same 4-entry ramp.
                for (GLenum map = GL_PIXEL_MAP_I_TO_I; map <= GL_PIXEL_MAP_A_TO_A; map++) {
                    if (!m.emptyMaps) {
                        glPixelMapfv(map, 4, ramp);
                        continue;
                    }
                    // A map whose storage cannot be had is left without entries.
                    const RefusedAllocations refused;
                    glPixelMapfv(map, 4, ramp);
                }
                glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
                glPixelTransferi(GL_MAP_STENCIL, GL_TRUE);
                // Colour and stencil mapping on, with an index offset and a red scale, so the
                // draws pass through the maps and transfer that the empty maps and refused tables
                // affect.
                glPixelTransferi(GL_INDEX_OFFSET, 1);
                glPixelTransferf(GL_RED_SCALE, 0.5f);
                rasterAt(2, 3);
                if (m.refuseTables) {
                    const RefusedAllocations refused;
                    // Only this first draw runs without allocation; the zoomed draw after the
                    // block has the allocator back.
                    glDrawPixels(9, 7, m.format, m.type, image.data());
                } else {
                    glDrawPixels(9, 7, m.format, m.type, image.data());
                }
                glPixelZoom(2.0f, 1.5f);
                glDrawPixels(5, 4, m.format, m.type, image.data());
                // W * H * 16 bytes: four floats a pixel for an RGBA read, more than the one float
                // a pixel of an index or stencil read.
                client.assign((size_t)W * H * 16, 0);
                glReadPixels(0, 0, W, H, m.format == GL_STENCIL_INDEX ? GL_STENCIL_INDEX : b.index ? GL_COLOR_INDEX : GL_RGBA,
                             GL_FLOAT, client.data());
            }, m.name);
        }
}

// A context without a texture procedure draws its pixel fragments untextured.
TEST(PixelFragments, NoTextureProcedureLeavesTheColour) {
    // On each path: a first bitmap with texturing on, then the texture procedure pointer cleared,
    // then a bitmap, a rectangle and a doubled rectangle that must keep their own colours.
    for (bool fast : {true, false}) {
        if (!fast) setenv("__GL_DISABLE_FASTPATH", "1", 1);
        GltestDibContext ctx(W, H, 32);
        unsetenv("__GL_DISABLE_FASTPATH");
        texFogState(kTexFog[0]);
        const GLubyte bits[1] = {0x80};
        glRasterPos2i(1, 1);
        glBitmap(1, 1, 0, 0, 0, 0, bits);  // validated with the texture on
        __glCurrentContext()->procs.textureFragment = nullptr;
        glRasterPos2i(3, 4);
        glBitmap(1, 1, 0, 0, 0, 0, bits);
        const GLubyte image[4] = {10, 20, 30, 40};
        glRasterPos2i(5, 6);
        glDrawPixels(1, 1, GL_RGBA, GL_UNSIGNED_BYTE, image);
        glPixelZoom(2.0f, 2.0f);
        glRasterPos2i(8, 6);
        glDrawPixels(1, 1, GL_RGBA, GL_UNSIGNED_BYTE, image);
        // 0xB45AFF is kRasterColour's red 180, green 90, blue 255: the bitmap keeps the raster
        // colour, unmodulated.
        EXPECT_EQ(ctx.pixel(3, 4), 0xB45AFFu) << (fast ? "fast" : "generic");
        // 0x0A141E is the image's 10, 20, 30; its alpha of 40 is not part of the compared value.
        EXPECT_EQ(ctx.pixel(5, 6), 0x0A141Eu) << (fast ? "fast" : "generic");
        // At zoom 2 the pixel from (8, 6) covers (8..9, 6..7), and (9, 7) is its far corner.
        EXPECT_EQ(ctx.pixel(9, 7), 0x0A141Eu) << (fast ? "fast" : "generic");
    }
}

}  // namespace

// ---- Both buffers of a double-buffered window: GL_FRONT_AND_BACK stores into
// each, GL_NONE into neither, on the fast paths as on the generic ones.

namespace {

struct BothCase {
    const char* name;
    GLenum drawBuffer;
    float zoomX, zoomY;
    bool bitmap;
};
const BothCase kBothCases[] = {
    {"rectangle into both", GL_FRONT_AND_BACK, 1, 1, false},
    {"mirrored rectangle into both", GL_FRONT_AND_BACK, -1, 1, false},
    {"zoomed rectangle into both", GL_FRONT_AND_BACK, 2, 1.5f, false},
    {"shrunk rectangle into both", GL_FRONT_AND_BACK, 0.5f, 0.5f, false},
    {"bitmap into both", GL_FRONT_AND_BACK, 1, 1, true},
    {"rectangle into neither", GL_NONE, 1, 1, false},
    {"zoomed rectangle into neither", GL_NONE, 2, 2, false},
    {"bitmap into neither", GL_NONE, 1, 1, true},
};

// Front then back buffer as RGBA bytes after the case's draw.
std::vector<uint8_t> bothBuffers(const BothCase& c, int colorBits, bool fast) {
    if (!fast) setenv("__GL_DISABLE_FASTPATH", "1", 1);
    std::vector<uint8_t> out;
    {
        // A double-buffered window context of W x H with the given colour depth and a 16 passed
        // after it; the string names the window.
        GltestWindowContext window("pixelfast-both", W, H, colorBits, 16);
        unsetenv("__GL_DISABLE_FASTPATH");
        GlContext* gc = __glCurrentContext();
        // Checks that the window has a back buffer and that __glDirectColorBuffer accepts both
        // colour buffers.
        EXPECT_TRUE(gc->fb.backBuffer && __glDirectColorBuffer(gc->fb.frontBuffer, GL_TRUE) &&
                    __glDirectColorBuffer(gc->fb.backBuffer, GL_TRUE))
            << "the fast paths can store into the window's buffers";
        // Dither off and two different clear colours give front and back each one uniform, known
        // value before the draw.
        glDisable(GL_DITHER);
        glDrawBuffer(GL_FRONT);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawBuffer(GL_BACK);
        glClearColor(0.8f, 0.1f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawBuffer(c.drawBuffer);
        glPixelZoom(c.zoomX, c.zoomY);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glColor3f(0.9f, 0.7f, 0.1f);
        // From (5.5, 4.5), neither the 11 x 9 rectangle (mirrored, zoomed or shrunk) nor the
        // bitmap reaches pixel (0, 0), which the test takes as each buffer's clear colour.
        rasterAt(5.5f, 4.5f);
        const std::vector<uint8_t> image = gltestNoise(16 * 16 * 4, 17);
        // The bitmap takes 13 x 9 bits at alignment 1, two bytes a row; the rectangle takes the
        // same noise as 11 x 9 RGBA.
        if (c.bitmap) glBitmap(13, 9, 0, 0, 0, 0, image.data());
        else glDrawPixels(11, 9, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        glPixelZoom(1, 1);
        // Reads the front buffer and then the back buffer whole, so out holds W * H * 4 bytes of
        // each, front first.
        for (GLenum b : {GL_FRONT, GL_BACK}) {
            std::vector<uint8_t> pixels((size_t)W * H * 4);
            glReadBuffer(b);
            glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            out.insert(out.end(), pixels.begin(), pixels.end());
        }
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    return out;
}

TEST(PixelFast, BothBuffersOrNeitherAsTheGenericPath) {
    for (int bits : {16, 32})
        for (const BothCase& c : kBothCases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << bits << " bits");
            const std::vector<uint8_t> generic = bothBuffers(c, bits, false), fast = bothBuffers(c, bits, true);
            // W * H * 8 bytes: two buffers of four bytes a pixel.
            ASSERT_EQ(generic.size(), (size_t)W * H * 8);
            EXPECT_TRUE(generic == fast);
            // Each buffer holds drawn pixels besides its clear colour (pixel 0, 0), or none.
            for (size_t first : {(size_t)0, (size_t)W * H * 4}) {
                size_t drawn = 0;
                for (size_t i = first; i < first + (size_t)W * H * 4; i += 4)
                    drawn += memcmp(&fast[i], &fast[first], 3) != 0;
                // GL_FRONT_AND_BACK must change both buffers, and GL_NONE neither.
                EXPECT_EQ(drawn > 0, c.drawBuffer != GL_NONE) << (first ? "back" : "front");
            }
        }
}

}  // namespace
