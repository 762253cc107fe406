// Interpolation steps of extreme gradients: antialiased wide lines whose depth
// changes by the whole range within a pixel, and per-fragment fog of
// triangles whose eye distances reach far past the fixed-point range, on the
// generic and the fast roads (the sanitizer build checks the arithmetic).
#include <stdlib.h>
#include <functional>
#include <vector>
#include "gldib.h"
#include "raster/chain.h"

namespace {

enum { W = 64, H = 48 };

struct Road {
    const char* name;
    const char* variable;  // set to 1 for the context's whole life, or null
};
const Road kRoads[] = {
    {"fast", nullptr}, {"generic spans", "__GL_DISABLE_FASTPATH"}, {"C++ set-up", "__GL_GENERIC_SETUP"}};

// The switches read again from the environment while one lives.
struct RoadScope {
    GlFastPathSwitches saved = __glFastPathSwitches;
    const char* variable;
    explicit RoadScope(const char* v) : variable(v) {
        __glFastPathSwitches = GlFastPathSwitches{};
        if (variable) setenv(variable, "1", 1);
    }
    ~RoadScope() {
        if (variable) unsetenv(variable);
        __glFastPathSwitches = saved;
    }
};

// Runs draw on a fresh 32-bit context of the road; the picture's lit pixels.
int litPixels(const Road& road, const std::function<void()>& draw) {
    const RoadScope scope(road.variable);
    GltestDibContext c(W, H, 32);
    EXPECT_NE(c.rc, nullptr);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glFinish();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << road.name;
    EXPECT_TRUE(c.guardsIntact()) << road.name;
    int lit = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) lit += (c.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

}  // namespace

TEST(ExtremeSteps, SmoothWideLinesWithTheWholeDepthRangeInAPixel) {
    for (const Road& road : kRoads) {
        const int lit = litPixels(road, [] {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_ALWAYS);
            glEnable(GL_LINE_SMOOTH);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor3f(1, 1, 1);
            for (float width : {3.0f, 7.5f, 10.0f}) {
                glLineWidth(width);
                glBegin(GL_LINES);
                // Depth from the far plane to the near one and back over a pixel or two.
                glVertex3f(4, 4, -1), glVertex3f(5.5f, 44, 1);
                glVertex3f(10, 40, 1), glVertex3f(60, 41, -1);
                glVertex3f(30, 2, -1), glVertex3f(31, 3, 1);
                glVertex3f(2, 24, 1), glVertex3f(62, 20, -1);
                glEnd();
            }
        });
        EXPECT_GT(lit, 200) << road.name;
    }
}

TEST(ExtremeSteps, NicestFogOfTrianglesWithEnormousEyeDistances) {
    for (const Road& road : kRoads) {
        for (GLenum mode : {GL_LINEAR, GL_EXP, GL_EXP2}) {
            const int lit = litPixels(road, [mode] {
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                glOrtho(0, W, 0, H, -1e12, 1e12);
                glMatrixMode(GL_MODELVIEW);
                glEnable(GL_FOG);
                glHint(GL_FOG_HINT, GL_NICEST);
                glFogi(GL_FOG_MODE, mode);
                glFogf(GL_FOG_START, 0);
                glFogf(GL_FOG_END, 1e9f);
                glFogf(GL_FOG_DENSITY, 1e-9f);
                const GLfloat red[4] = {1, 0, 0, 1};
                glFogfv(GL_FOG_COLOR, red);
                glShadeModel(GL_SMOOTH);
                glBegin(GL_TRIANGLES);
                // Eye z across the window from far below to far above the 16.16 range.
                glColor3f(0, 1, 0), glVertex3f(0, 0, -9e11f);
                glColor3f(0, 0, 1), glVertex3f(W, 0, 9e11f);
                glColor3f(1, 1, 1), glVertex3f(0, H, 3e11f);
                glColor3f(0, 1, 0), glVertex3f(W, 0, 9e11f);
                glColor3f(0, 0, 1), glVertex3f(W, H, -9e11f);
                glColor3f(1, 1, 1), glVertex3f(0, H, -3e11f);
                glEnd();
            });
            EXPECT_EQ(lit, W * H) << road.name << ", fog mode 0x" << std::hex << mode;
        }
    }
}
