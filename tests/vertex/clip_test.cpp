// Clip-edge vertices of fogged primitives: the fog value a new vertex carries
// is the interpolation of its ends' values, never a stale one; clip-edge
// vertices of extreme coordinates stay inside the window's rows and columns.
#include "roadtest.h"

using namespace road;

namespace {

// Flat shading with fog per vertex fogs the provoking colour by each
// vertex's own fog value; unfogged vertices cut by the view's edge must
// leave the triangle unfogged.
TEST(ClipFog, FlatFoggedTrianglesCutByTheViewKeepTheirFog) {
    Target t(true, 24);
    gltestPixelViewport(0, 0, 24, 24);
    glShadeModel(GL_FLAT);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 10.0f);
    glFogf(GL_FOG_END, 20.0f);  // eye distances below 10: factor 1, no fog
    const GLfloat fogColor[4] = {0, 0, 1, 1};
    glFogfv(GL_FOG_COLOR, fogColor);
    for (GLenum mode : {GL_TRIANGLES, GL_QUADS, GL_LINES}) {
        for (bool cached : {false, true}) {
            setVertexCache(cached);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(1, 0, 0);
            glBegin(mode);
            glVertex2f(2, 2), glVertex2f(40, 6);  // beyond the right edge
            if (mode != GL_LINES) glVertex2f(30, 20);
            if (mode == GL_QUADS) glVertex2f(4, 22);
            glEnd();
            int drawn = 0;
            for (uint32_t p : t.pixels()) {
                if (!p) continue;
                drawn++;
                EXPECT_EQ(p, 0xFF0000u) << "mode " << mode << " cache " << cached;
                if (p != 0xFF0000u) break;
            }
            EXPECT_GT(drawn, 10) << "mode " << mode;
        }
    }
}

// Triangles cut from coordinates near the float range, where the clipper's
// arithmetic loses the edge it cuts at: what they draw stays inside the
// window (the set-ups take the window's vertices inside the viewport).
TEST(ClipPrecision, ExtremeCoordinatesDrawInsideTheWindow) {
    const GLfloat cases[][3][4] = {
        {{-0x1p+16f, 0x1.39393ap+29f, -0x1.d6c1a6p+27f, 0x1.919192p+28f},
         {0x1.cp+2f, 0x1p+31f, 0.0f, 1.0f},
         {-0x1.d8p+4f, -0x1.ff933cp+127f, 0x1.4484cp-100f, 0x1.8bp+6f}},
        {{0.5f, 0.25f, 0.0f, 1.0f}, {3e38f, -0.5f, 0.0f, 1.0f}, {-0.5f, 3e38f, 0.5f, 2.0f}},
        {{-3.4e38f, -3.4e38f, 0.0f, 1.0f}, {3.4e38f, -0.25f, 0.0f, 1.0f}, {0.25f, 3.4e38f, 0.0f, 1.0f}},
    };
    for (int bits : {16, 32})
        for (const auto& c : cases) {
            std::string err;
            const int code = gltestInChild(
                [&] {
                    GltestDibContext t(64, 48, bits, false, bits);
                    glMatrixMode(GL_PROJECTION);
                    glLoadIdentity();
                    glMatrixMode(GL_MODELVIEW);
                    glLoadIdentity();
                    glClear(GL_COLOR_BUFFER_BIT);
                    glBegin(GL_TRIANGLES);
                    glColor3f(1, 0, 0), glVertex4fv(c[0]);
                    glColor3f(0, 1, 0), glVertex4fv(c[1]);
                    glColor3f(0, 0, 1), glVertex4fv(c[2]);
                    glEnd();
                    glFinish();
                    return t.guardsIntact() ? 0 : 1;
                },
                &err);
            EXPECT_EQ(code, 0) << bits << " bits, first vertex " << c[0][0] << "\n" << err.substr(0, 800);
        }
}

}  // namespace
