// Boxes summed from a position and a size near the integer limits: a scissor
// box as wide as GLint allows passes every pixel right of and above its corner,
// one whose far edge lies below the window passes none, whatever draws
// through it (clear, triangles, lines, points, pixel rectangles, bitmaps, the
// accumulation buffer), on DIBs of both row orders and depths.
#include <limits.h>
#include <stdint.h>
#include <string.h>
#include <functional>
#include <string>
#include <vector>
#include "gldib.h"
#include "wideboxes.h"

namespace {

enum { W = 64, H = 48 };

// A draw that would cover the whole window in the colour given.
struct Draw {
    const char* what;
    std::function<void()> run;
};

void whole(GLfloat r, GLfloat g, GLfloat b) {
    glColor3f(r, g, b);
    glRecti(0, 0, W, H);
}

const std::vector<Draw>& draws() {
    static const std::vector<Draw> d = {
        {"clear", [] { glClearColor(1, 1, 1, 1), glClear(GL_COLOR_BUFFER_BIT); }},
        {"rectangle", [] { whole(1, 1, 1); }},
        {"triangles",
         [] {
             glColor3f(1, 1, 1);
             glBegin(GL_TRIANGLES);
             glVertex2i(-W, -H), glVertex2i(3 * W, -H), glVertex2i(-W, 3 * H);
             glEnd();
         }},
        {"lines",
         [] {
             // The viewport beyond the window, so that no line ends on its edge.
             gltestPixelViewport(-8, -8, W + 16, H + 16);
             glColor3f(1, 1, 1);
             glBegin(GL_LINES);
             for (int y = 0; y < H; y++) glVertex2f(-1, y + 0.5f), glVertex2f(W + 1, y + 0.5f);
             glEnd();
             gltestPixelViewport(0, 0, W, H);
         }},
        {"wide points",
         [] {
             glColor3f(1, 1, 1);
             glPointSize(4);
             glBegin(GL_POINTS);
             for (int y = 2; y < H + 2; y += 4)
                 for (int x = 2; x < W + 2; x += 4) glVertex2i(x, y);
             glEnd();
             glPointSize(1);
         }},
        {"draw pixels",
         [] {
             static const std::vector<GLuint> white(W * H, 0xFFFFFFFFu);
             glRasterPos2i(0, 0);
             glDrawPixels(W, H, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
         }},
        {"zoomed draw pixels",
         [] {
             static const std::vector<GLuint> white(W * H, 0xFFFFFFFFu);
             glRasterPos2i(0, 0);
             glPixelZoom(2, 2);
             glDrawPixels(W / 2, H / 2, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
             glPixelZoom(1, 1);
         }},
        {"copy pixels",
         [] {
             // White made outside the scissor, copied over the window.
             glDisable(GL_SCISSOR_TEST);
             glColor3f(1, 1, 1);
             glRecti(0, 0, 1, 1);
             glEnable(GL_SCISSOR_TEST);
             glPixelZoom(W, H);
             glRasterPos2i(0, 0);
             glCopyPixels(0, 0, 1, 1, GL_COLOR);
             glPixelZoom(1, 1);
         }},
        {"bitmap",
         [] {
             static const std::vector<GLubyte> ones(W / 8 * H, 0xFF);
             glColor3f(1, 1, 1);
             glRasterPos2i(0, 0);
             glBitmap(W, H, 0, 0, 0, 0, ones.data());
         }},
        {"accumulation",
         [] {
             glDisable(GL_SCISSOR_TEST);
             glClearAccum(1, 1, 1, 1);
             glClear(GL_ACCUM_BUFFER_BIT);
             glEnable(GL_SCISSOR_TEST);
             glAccum(GL_RETURN, 1.0f);
         }},
        {"accumulation cleared in the box",
         [] {
             glDisable(GL_SCISSOR_TEST);
             glClearAccum(0, 0, 0, 0);
             glClear(GL_ACCUM_BUFFER_BIT);
             glEnable(GL_SCISSOR_TEST);
             glClearAccum(1, 1, 1, 1);
             glClear(GL_ACCUM_BUFFER_BIT);
             glDisable(GL_SCISSOR_TEST);
             glAccum(GL_RETURN, 1.0f);
         }},
    };
    return d;
}

struct Surface {
    int bits;
    bool topDown;
};

}  // namespace

TEST(WideBoxes, ScissorPassesEveryPixelRightOfAndAboveItsCorner) {
    for (const Surface s : {Surface{32, true}, Surface{32, false}, Surface{16, true}}) {
        GltestDibContext c(W, H, s.bits, false, 32, s.topDown);
        ASSERT_NE(c.rc, nullptr);
        for (const Draw& d : draws()) {
            for (const ScissorBox& b : kWideBoxes) {
                const std::string what = std::string(d.what) + ", " + std::to_string(s.bits) + " bits" +
                                         (s.topDown ? " top-down" : "") + ", " + boxName(b);
                drawThroughBox(b, d.run);
                ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
                int wrong = 0, firstX = -1, firstY = -1;
                for (int y = 0; y < H; y++)
                    for (int x = 0; x < W; x++) {
                        // The copy's source pixel is white whatever the box.
                        const bool want = insideBox(b, x, y) || (x == 0 && y == 0 && !strcmp(d.what, "copy pixels"));
                        const bool white = (c.pixel(x, y) & 0xFFFFFF) != 0;
                        if (white != want && wrong++ == 0) firstX = x, firstY = y;
                    }
                EXPECT_EQ(wrong, 0) << what << ": first wrong pixel (" << firstX << ", " << firstY << ")";
                if (HasFailure()) return;
            }
        }
        EXPECT_TRUE(c.guardsIntact());
    }
}

namespace {

// A window of distinct pixels: red x * 4, green y * 5, blue 0x40.
void paintRamp(GltestDibContext& c) {
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const int row = c.topDown ? H - 1 - y : y;
            const uint32_t v = (uint32_t)(x * 4) << 16 | (uint32_t)(y * 5) << 8 | 0x40;
            memcpy(c.dib.bits + row * c.dib.stride + x * 4, &v, 4);
        }
}
uint32_t ramp(int x, int y) { return (uint32_t)(x * 4) << 16 | (uint32_t)(y * 5) << 8 | 0x40; }

}  // namespace

// Copies and reads whose rectangles reach the integer limits: the part that
// lies in the window moves, pixel for pixel, and nothing else.
TEST(WideBoxes, PixelRectanglesReachingTheIntegerLimits) {
    GltestDibContext c(W, H, 32);
    ASSERT_NE(c.rc, nullptr);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const struct {
        GLint x, y;
        GLsizei w, h;
    } copies[] = {
        {-16, -8, INT_MAX, INT_MAX},
        {5, 3, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {INT_MIN + 10, 0, INT_MAX, 7},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX - 3, 0, 8, 8},
    };
    for (const auto& k : copies) {
        paintRamp(c);
        glRasterPos2i(0, 0);
        glCopyPixels(k.x, k.y, k.w, k.h, GL_COLOR);
        glFinish();
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        int wrong = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                // Destination (x, y) takes source (k.x + x, k.y + y) when both lie in the rectangle and the window.
                const int64_t sx = (int64_t)k.x + x, sy = (int64_t)k.y + y;
                const bool copied = x < k.w && y < k.h && sx >= 0 && sx < W && sy >= 0 && sy < H;
                wrong += (c.pixel(x, y) & 0xFFFFFF) != (copied ? ramp((int)sx, (int)sy) : ramp(x, y));
            }
        EXPECT_EQ(wrong, 0) << "copy from (" << k.x << ", " << k.y << ") of " << k.w << " x " << k.h;
    }
    // One row of bytes read from inside the window as wide as GLint and the
    // address space after the image's start allow: the window's part.
    paintRamp(c);
    for (const int x0 : {0, 17, W - 1}) {
        std::vector<GLubyte> row(W + 64, 0xEE);
        const uint64_t room = (uint64_t)(UINTPTR_MAX - (uintptr_t)row.data());
        const GLsizei wide = (GLsizei)(room < (uint64_t)INT_MAX ? room : (uint64_t)INT_MAX);
        glReadPixels(x0, 9, wide, 1, GL_RED, GL_UNSIGNED_BYTE, row.data());
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        for (int i = 0; i < W - x0; i++) EXPECT_EQ(row[i], ramp(x0 + i, 9) >> 16) << x0 << " " << i;
        EXPECT_EQ(row[W - x0], 0xEE) << "nothing past the window's part";
    }
    // Reads starting far left or below: only the window's part is written, at its place in the image.
    for (const GLint x0 : {INT_MIN, INT_MIN + 1, -W}) {
        GLubyte pixel[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        glReadPixels(x0, 0, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_EQ(pixel[0], 0xEE) << x0;
        EXPECT_EQ(pixel[4], 0xEE) << x0;
    }
    EXPECT_TRUE(c.guardsIntact());
}
