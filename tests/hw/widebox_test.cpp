// Scissor boxes summed near the integer limits on the board: a box as wide as
// GLint allows passes every pixel right of and above its corner, one whose far
// edge lies below the window passes none, for the board's own primitives and
// clears and for the pixel rectangles and bitmaps the library writes itself.
#include <limits.h>
#include <stdint.h>
#include <functional>
#include <string>
#include <vector>
#include "hw_env.h"
#include "wideboxes.h"

namespace {

enum { W = 64, H = 48 };

struct Draw {
    const char* what;
    std::function<void()> run;  // covers at least W x H from the corner in white
};

const std::vector<Draw>& draws() {
    static const std::vector<Draw> d = {
        {"clear", [] { glClearColor(1, 1, 1, 1), glClear(GL_COLOR_BUFFER_BIT); }},
        {"rectangle", [] { glColor3f(1, 1, 1), glRecti(0, 0, W, H); }},
        {"lines",
         [] {
             glColor3f(1, 1, 1);
             glBegin(GL_LINES);
             for (int y = 0; y < H; y++) glVertex2f(-1, y + 0.5f), glVertex2f(W + 1, y + 0.5f);
             glEnd();
         }},
        {"points",
         [] {
             glColor3f(1, 1, 1);
             glBegin(GL_POINTS);
             for (int y = 0; y < H; y++)
                 for (int x = 0; x < W; x++) glVertex2f(x + 0.5f, y + 0.5f);
             glEnd();
         }},
        {"draw pixels",
         [] {
             static const std::vector<GLuint> white(W * H, 0xFFFFFFFFu);
             glRasterPos2i(0, 0);
             glDrawPixels(W, H, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
         }},
        {"bitmap",
         [] {
             static const std::vector<GLubyte> ones(W / 8 * H, 0xFF);
             glColor3f(1, 1, 1);
             glRasterPos2i(0, 0);
             glBitmap(W, H, 0, 0, 0, 0, ones.data());
         }},
    };
    return d;
}

}  // namespace

TEST(HwWideBoxes, ScissorPassesEveryPixelRightOfAndAboveItsCorner) {
    HwContext hw(true, W);
    gltestPixelViewport(0, 0, 640, 480);
    for (const Draw& d : draws()) {
        for (const ScissorBox& b : kWideBoxes) {
            const std::string what = std::string(d.what) + ", " + boxName(b);
            drawThroughBox(b, d.run);
            ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
            int wrong = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++)
                    if ((rvSimPixel(RV_BUFFER_BACK, x, y) != 0) != insideBox(b, x, y) && wrong++ == 0)
                        firstX = x, firstY = y;
            EXPECT_EQ(wrong, 0) << what << ": first wrong pixel (" << firstX << ", " << firstY << ")";
            if (HasFailure()) return;
        }
    }
    EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
}
