// Triangles the clipper cuts from vertices of extreme clip coordinates: the
// cut vertices' window coordinates stay on the viewport, so that every road
// (the generated whole-triangle fill with and without MMX, the C++ set-up,
// the generic spans) draws inside the window.
#include <stdlib.h>
#include <string>
#include <vector>
#include "gldib.h"
#include "raster/chain.h"

namespace {

// Each case of extreme clip coordinates is drawn as separate triangles and as one polygon, on a
// 64x48 DIB context at 16 and 32 bits, once per road. A road is chosen by clearing the fast-path
// switches and setting environment variables before the context is made. The context is closed
// before the variables are unset and the saved switches come back, so no road's settings reach the
// next. After each draw the context's guards must be intact, and each run must end with no GL
// error.
enum { W = 64, H = 48 };

struct Vertex4 {
    float x, y, z, w;
};
struct ClippedCase {
    const char* what;
    std::vector<Vertex4> vertices;
};

// Each case mixes a vertex inside the clip volume with ones of huge coordinates, a tiny or
// negative w, or huge depth, so that the clipper has to cut.
const ClippedCase kCases[] = {
    {"far below, huge w and inside", {{-72.5f, -1e30f, 0, 1}, {5.125f, 1.125f, 3.75f, 865309568.0f}, {32, 1024, 0, 1}}},
    {"far left and right", {{-3.4e38f, 0.5f, 0, 1}, {3.4e38f, 0.25f, 0, 1}, {0, -0.5f, 0, 1}}},
    {"tiny w", {{1, 1, 0, 1e-30f}, {-1e30f, 1, 0, 1}, {0.5f, -0.5f, 0, 1}}},
    {"behind and huge", {{1e20f, 1e20f, 1e20f, -1}, {-0.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}}},
    {"huge depth", {{-1e25f, 0, 1e30f, 1}, {1e25f, 0.5f, -1e30f, 1}, {0, -1, 0, 1}}},
};

struct Road {
    const char* name;
    const char* variable;  // set to 1, or null
    const char* mmx;       // __GL_FORCE_MMX, or null
};
// The generated roads set only __GL_FORCE_MMX, to "1" or "0"; the other two set their own variable
// to "1".
const Road kRoads[] = {
    {"generated with MMX", nullptr, "1"},
    {"generated without MMX", nullptr, "0"},
    {"C++ set-up", "__GL_GENERIC_SETUP", nullptr},
    {"generic spans", "__GL_DISABLE_FASTPATH", nullptr},
};

}  // namespace

TEST(ClippedTriangles, CutVerticesOfExtremeClipCoordinatesStayOnTheViewport) {
    for (const Road& road : kRoads)
        for (int bits : {16, 32}) {
            const GlFastPathSwitches saved = __glFastPathSwitches;
            __glFastPathSwitches = GlFastPathSwitches{};
            if (road.variable) setenv(road.variable, "1", 1);
            if (road.mmx) setenv("__GL_FORCE_MMX", road.mmx, 1);
            {
                // Made after setenv, inside a block, so the context is created with the road's
                // variables and destroyed before they are unset.
                GltestDibContext c(W, H, bits, false, 16);
                ASSERT_NE(c.rc, nullptr);
                // With identity matrices the vertices given are the clip coordinates themselves.
                glViewport(0, 0, W, H);
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                for (const ClippedCase& k : kCases)
                    for (GLenum mode : {GL_TRIANGLES, GL_POLYGON}) {
                        glClear(GL_COLOR_BUFFER_BIT);
                        glColor3f(1, 1, 1);
                        glBegin(mode);
                        for (const Vertex4& v : k.vertices) glVertex4f(v.x, v.y, v.z, v.w);
                        glEnd();
                        glFinish();
                        ASSERT_TRUE(c.guardsIntact()) << k.what << ", " << road.name << ", " << bits << " bits";
                    }
                EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            }
            if (road.variable) unsetenv(road.variable);
            if (road.mmx) unsetenv("__GL_FORCE_MMX");
            __glFastPathSwitches = saved;
        }
}
