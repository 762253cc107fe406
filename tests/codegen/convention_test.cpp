// What generated rasterization leaves to the code around it: the caller's
// x87 control word, an empty x87 register stack after the MMX fill (a span
// ends with emms, or the walker's part of untextured spans does), and the
// registers C++ callers keep.

#include <stdint.h>
#include "rasterequiv.h"
#include "raster/chain.h"
#include "codegen/rastergen.h"

namespace {

uint16_t controlWord() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
void setControlWord(uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }
// The x87 tag word: 0xFFFF when every register is empty (no MMX state left).
uint16_t tagWord() {
    uint32_t env[7];
    __asm__ volatile("fnstenv %0" : "=m"(env));
    __asm__ volatile("fldenv %0" : : "m"(env));
    return (uint16_t)env[2];
}

TEST(RasterConvention, ControlWordAndMmxStateAsTheCallerHadThem) {
    const struct {
        const char* name;
        bool texture, perspective, mmx;
        void (*state)();
        float q = 2;  // the second vertex's (1: q equal at the corners, the MMX fill's affine rows)
    } cases[] = {
        {"MMX fill", false, false, true, nullptr},
        {"x86 fill", false, false, false, nullptr},
        {"chain with a perspective textured stage", true, true, true, nullptr},
        {"chain with an affine textured stage", true, false, false, nullptr},
        {"MMX fill, perspective texture", true, true, true, nullptr},
        {"MMX fill, perspective texture of equal q", true, true, true, nullptr, 1},
        {"MMX fill, perspective bilinear texture of equal q", true, true, true,
         [] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR),
              glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR); }, 1},
        {"flat shading and fog", false, false, true, [] { glShadeModel(GL_FLAT), glEnable(GL_FOG); }},
        {"stencil and blending", false, false, false,
         [] {
             glEnable(GL_STENCIL_TEST), glStencilOp(GL_KEEP, GL_INCR, GL_INCR);
             glEnable(GL_BLEND), glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         }},
        {"back faces culled", false, false, true, [] { glEnable(GL_CULL_FACE), glCullFace(GL_BACK); }},
        // A viewport left of the window: vertices beyond the guard band.
        {"viewport beyond the guard band", false, false, true, [] { glViewport(-6000, 0, 2048, 32); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GltestTrianglePath choice(false);
        const GLint savedMmx = __glOgHasMmx;
        __glOgHasMmx = c.mmx;
        {
            GltestDibContext ctx(40, 32, 16, false, 16, false, kRasterFormats[2].masks);
            ASSERT_TRUE(ctx.rc);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            if (c.texture) {
                std::vector<GLubyte> img = gltestNoise(16 * 16 * 3, 4u);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, img.data());
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glHint(GL_PERSPECTIVE_CORRECTION_HINT, c.perspective ? GL_NICEST : GL_FASTEST);
                glEnable(GL_TEXTURE_2D);
            }
            if (c.state) c.state();
            const uint16_t saved = controlWord();
            // Extended precision, rounding toward zero: neither the word the
            // generated code works under nor the platform default.
            const uint16_t odd = 0x0F7F;
            // A triangle of many rows, a back face, one of one row, one of
            // no area, one far off: each road out of the set-up.
            const float triangles[][6] = {{1, 1, 39, 3, 12, 31},           {1, 1, 12, 31, 39, 3},
                                          {2, 10.2f, 30, 10.9f, 9, 10.4f}, {1, 1, 20, 16, 39, 31},
                                          {1, 1, 5000, 2, 3, 6000}};
            for (const auto& t : triangles) {
                setControlWord(odd);
                glBegin(GL_TRIANGLES);
                glColor4f(1, 0.5f, 0.25f, 0.5f), glTexCoord4f(0, 0, 0, 1), glVertex2f(t[0], t[1]);
                glColor4f(0.2f, 1, 0.5f, 0.5f), glTexCoord4f(c.q, 0, 0, c.q), glVertex2f(t[2], t[3]);
                glColor4f(0.5f, 0.3f, 1, 0.5f), glTexCoord4f(0, 1, 0, 1), glVertex2f(t[4], t[5]);
                glEnd();
                EXPECT_EQ(controlWord(), odd) << "triangle from (" << t[0] << ", " << t[1] << ")";
                EXPECT_EQ(tagWord(), 0xFFFF) << "the x87 registers are empty";
            }
            setControlWord(saved);
            const GlContext* gc = __glCurrentContext();
            EXPECT_TRUE(gltestFastTriangles(gc));
            EXPECT_TRUE(__glOgRecordOf(gc, GL_OG_CACHE_SETUP, (const void*)gc->procs.renderTriangle));
            if (!c.state) {
                EXPECT_NE(ctx.pixel(12, 12), 0u);
            }
        }
        __glOgHasMmx = savedMmx;
    }
}

}  // namespace
