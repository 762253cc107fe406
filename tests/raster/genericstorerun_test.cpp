// The generic store without blend, dither, logic op or write mask, walked
// rightward (eight pixels a step), writes what the same group walked leftward
// writes pixel by pixel, for every layout it takes, over full groups, holes,
// single pixels and every run of live pixels; it changes no dead pixel and
// touches no byte before the first live pixel or after the last (the colour
// buffer there is an inaccessible page).
#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>
#include "core/glcontext.h"
#include "raster/chain.h"
#include "raster/glbuffer.h"
#include "bufferfixtures.h"

namespace {

struct Layout {
    int code, bytes;
    const char* name;
};
const Layout kLayouts[] = {{2, 1, "Rgb332"}, {4, 2, "Rgb555"}, {5, 2, "Rgb565"}, {7, 3, "Bgr888"}, {10, 4, "Xrgb8888"}};

struct Rig {
    GlContext* gc = (GlContext*)calloc(1, sizeof(GlContext));
    GlColorBuffer cb = {};
    Rig() {
        gc->drawBuffer = &cb;
        gc->rasterFlags = GL_RF_RGBA;
    }
    ~Rig() { free(gc); }
};

// Runs the group rightward with its live range against the start or the end
// of the guarded page (`shift` pixels further in) and leftward over an
// ordinary mirrored buffer; compares the pixels.
void checkRun(Rig& rig, GuardedPage& g, const Layout& f, GLuint mask, uint32_t salt, bool atEnd, int shift) {
    const int first = __builtin_clz(mask), last = 31 - __builtin_ctz(mask), b = f.bytes;
    uint8_t* base = atEnd ? g.end() - (last + 1 + shift) * b : g.begin() - (first - shift) * b;
    std::vector<uint8_t> mirror((size_t)(32 * b));
    auto vecAt = [&](int i) { return base + i * b; };
    auto refAt = [&](int i) { return mirror.data() + (31 - i) * b; };
    for (int i = first; i <= last; ++i)
        for (int k = 0; k < b; ++k) vecAt(i)[k] = refAt(i)[k] = spanTestByte(salt * 131u + (uint32_t)(i * 4 + k));

    GlSpan s;
    memset(&s, 0, sizeof s);
    s.context = rig.gc;
    for (int i = 0; i < 32; ++i)
        for (int k = 0; k < 4; ++k) s.colors[i][k] = spanTestByte(salt * 7u + (uint32_t)(i * 4 + k));
    memset(s.texels, 0xEE, sizeof s.texels);
    GlSpan r = s;
    s.pixelStep = 1;
    s.dest = base;
    __glGenericStoreProcs[f.code](mask, &s);
    r.pixelStep = -1;
    r.dest = refAt(0);
    __glGenericStoreProcs[f.code](mask, &r);

    for (int i = first; i <= last; ++i) {
        const bool live = (mask << i) & 0x80000000u;
        for (int k = 0; k < b; ++k) {
            ASSERT_EQ(refAt(i)[k], vecAt(i)[k]) << "pixel " << i << " byte " << k << (live ? " live" : " dead");
            if (!live) {
                ASSERT_EQ(spanTestByte(salt * 131u + (uint32_t)(i * 4 + k)), vecAt(i)[k]) << "dead pixel " << i;
            }
        }
    }
}

// Full, alternating and sparse groups, each single pixel, every run of live
// pixels (every start, every length), and random masks.
std::vector<GLuint> masks() {
    std::vector<GLuint> m = {0xFFFFFFFFu, 0xAAAAAAAAu, 0x55555555u, 0x80000001u, 0xF0F0F00Fu, 0x7FFFFFFEu,
                             0x00FF00FFu, 0xFF00FF00u, 0xC0000003u, 0x81818181u, 0xFFFEFFFFu, 0xFF7FFFFEu};
    for (int i = 0; i < 32; ++i) m.push_back(0x80000000u >> i);
    for (int a = 0; a < 32; ++a)
        for (int n = 1; a + n <= 32; ++n) m.push_back((GLuint)((0xFFFFFFFFull << (32 - n)) & 0xFFFFFFFFu) >> a);
    std::mt19937 random(47);
    for (int i = 0; i < 200; ++i) {
        GLuint v = (GLuint)random() & (GLuint)random();  // about one in four live
        if (i & 1) v = ~v;                                // about three in four
        if (v) m.push_back(v);
    }
    return m;
}

TEST(GenericStoreRun, PlainStoreMatchesThePixelWalk) {
    GuardedPage g;
    ASSERT_NE(g.block, MAP_FAILED);
    Rig rig;
    uint32_t salt = 0;
    for (const Layout& f : kLayouts)
        for (GLuint m : masks())
            for (bool atEnd : {true, false})
                for (int shift : {0, 1, 5}) {
                    SCOPED_TRACE(testing::Message() << f.name << " mask 0x" << std::hex << m << std::dec << " shift "
                                                    << shift << (atEnd ? " at the page's end" : " at the page's start"));
                    checkRun(rig, g, f, m, ++salt, atEnd, shift);
                    if (testing::Test::HasFatalFailure()) return;
                }
}

}  // namespace
