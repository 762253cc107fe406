// The MMX whole fill against its C++ twin and against the chain: the same
// triangles drawn by the generated routine and by the walker calling the
// twin give identical colour, depth and stencil buffers, for the states the
// fill takes over its formats (r5g6b5, x1r5g5b5, r3g3b2); against the C++
// chain the depth and stencil buffers and the pixels drawn are identical
// and the colours near.
//
// The bounds against the chain: the fill truncates each channel's start and
// steps to lanes of 15 bits (1/1024 of a 5-bit field's step) where the chain
// steps 16.16 values, so a channel near a rounding edge of its field lands
// on the other side: 1 step of the field. Modulated, it multiplies texel x
// 257 (t / 255 of 65535) by the lane and keeps the high half of the unsigned
// product, the chain's c x t / 255 truncated: 1 step.
// Blended once over a first pass: the first pass's step, and the chain's
// source byte c x 255 against the fill's c x max in steps of the field: 2
// steps; twice the product of two colours, 3.

#include <algorithm>
#include <cmath>
#include <vector>
#include "rasterequiv.h"
#include "codegen/mmxfill.h"
#include "codegen/rasterwalk.h"

namespace {

const RasterFormat* const kMmxFormats[] = {&kRasterFormats[2], &kRasterFormats[3], &kRasterFormats[4],
                                           &kRasterFormats[0]};

struct FillCase {
    const char* name;
    std::function<void()> set;
    std::function<void()> between;
    int bound = 1;  // colour steps from the chain's
};

// Stored depth words by group of four: 0 (every lane fails GL_LESS), near
// 2^32 (every lane passes), at or above 2^31 (passing GL_LESS only when
// compared unsigned) and below it.
GLuint straddlingDepth(int x, int y) {
    const GLuint h = (GLuint)x * 73856093u ^ (GLuint)y * 19349663u;
    switch ((x / 4 + y) % 4) {
    case 0: return 0;
    case 1: return 0xFFFFFFFFu - (h & 0xFF);
    case 2: return 0x80000000u | h;
    default: return h >> 1;
    }
}

// 256 clears of the depth buffer: the 24-bit kind's clear generations turn
// round (stored 1 - z, the function turned round, words of the old count
// below 2^31 and of the new above it).
void turnGenerations() {
    for (int i = 0; i < 256; i++) glClear(GL_DEPTH_BUFFER_BIT);
}

// A second pass blended once over each pixel of the first (depth GL_EQUAL).
std::function<void()> blendPass(GLenum src, GLenum dst) {
    return [src, dst] { glDepthFunc(GL_EQUAL), glEnable(GL_BLEND), glBlendFunc(src, dst); };
}

const std::vector<FillCase>& fillCases() {
    static const std::vector<FillCase> list = {
        {"smooth", [] {}, nullptr},
        {"flat", [] { glShadeModel(GL_FLAT); }, nullptr},
        {"no dither", [] { glDisable(GL_DITHER); }, nullptr},
        {"flat, no dither", [] { glShadeModel(GL_FLAT), glDisable(GL_DITHER); }, nullptr},
        {"depth LEQUAL", [] { glDepthFunc(GL_LEQUAL); }, nullptr},
        {"depth GREATER", [] { glClearDepth(0.0), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(GL_GREATER); }, nullptr},
        {"depth GEQUAL", [] { glClearDepth(0.0), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(GL_GEQUAL); }, nullptr},
        {"depth LESS over 0x8000", [] { glClearDepth(0.5), glClear(GL_DEPTH_BUFFER_BIT); }, nullptr},
        {"depth GREATER over 0x8000",
         [] { glClearDepth(0.5), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(GL_GREATER); }, nullptr},
        {"depth EQUAL on a second pass", [] {}, [] { glDepthFunc(GL_EQUAL); }},
        {"depth NOTEQUAL on a second pass", [] {}, [] { glDepthFunc(GL_NOTEQUAL); }},
        {"depth ALWAYS", [] { glDepthFunc(GL_ALWAYS); }, nullptr},
        {"depth ALWAYS, no writes", [] { glDepthFunc(GL_ALWAYS), glDepthMask(GL_FALSE); }, nullptr},
        {"no depth writes", [] { glDepthMask(GL_FALSE); }, nullptr},
        {"depth test off", [] { glDisable(GL_DEPTH_TEST); }, nullptr},
        {"blend SRC_ALPHA, ONE_MINUS_SRC_ALPHA", nullptr, blendPass(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), 2},
        {"blend SRC_ALPHA, ONE", nullptr, blendPass(GL_SRC_ALPHA, GL_ONE), 2},
        {"blend ONE, ONE", nullptr, blendPass(GL_ONE, GL_ONE), 2},
        {"blend ONE, ZERO", nullptr, blendPass(GL_ONE, GL_ZERO), 2},
        {"blend ZERO, SRC_COLOR", nullptr, blendPass(GL_ZERO, GL_SRC_COLOR), 2},
        {"blend DST_COLOR, SRC_COLOR", nullptr, blendPass(GL_DST_COLOR, GL_SRC_COLOR), 3},
        {"blend ONE_MINUS_DST_COLOR, ONE_MINUS_SRC_COLOR", nullptr,
         blendPass(GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR), 2},
        {"blend ONE_MINUS_SRC_ALPHA, SRC_ALPHA", nullptr, blendPass(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA), 2},
        {"blend SRC_ALPHA_SATURATE, ONE_MINUS_SRC_COLOR", nullptr,
         blendPass(GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_COLOR), 2},
        {"blend DST_ALPHA, ONE_MINUS_DST_ALPHA", nullptr, blendPass(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA), 2},
        {"blend ZERO, ONE_MINUS_SRC_ALPHA", nullptr, blendPass(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA), 2},
        {"blend DST_COLOR, ZERO", nullptr, blendPass(GL_DST_COLOR, GL_ZERO), 2},
        {"blend SRC_ALPHA, ONE_MINUS_SRC_ALPHA, flat, no dither", [] { glShadeModel(GL_FLAT), glDisable(GL_DITHER); },
         blendPass(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), 2},
        {"blend ONE, ONE, flat", [] { glShadeModel(GL_FLAT); }, blendPass(GL_ONE, GL_ONE), 2},
        // A flat colour's source terms and destination factors made once a span.
        {"blend SRC_ALPHA, ONE_MINUS_SRC_ALPHA, flat", [] { glShadeModel(GL_FLAT); },
         blendPass(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), 2},
        {"blend ZERO, ONE_MINUS_SRC_COLOR, flat", [] { glShadeModel(GL_FLAT); },
         blendPass(GL_ZERO, GL_ONE_MINUS_SRC_COLOR), 2},
        {"blend SRC_ALPHA, SRC_COLOR, flat", [] { glShadeModel(GL_FLAT); }, blendPass(GL_SRC_ALPHA, GL_SRC_COLOR), 3},
        {"blend ONE_MINUS_SRC_ALPHA, ZERO, flat, no dither", [] { glShadeModel(GL_FLAT), glDisable(GL_DITHER); },
         blendPass(GL_ONE_MINUS_SRC_ALPHA, GL_ZERO), 2},
        {"blend SRC_ALPHA_SATURATE, ONE, flat", [] { glShadeModel(GL_FLAT); },
         blendPass(GL_SRC_ALPHA_SATURATE, GL_ONE), 2},
        {"blend ONE_MINUS_DST_COLOR, SRC_ALPHA, flat", [] { glShadeModel(GL_FLAT); },
         blendPass(GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA), 2},
        {"blend ONE_MINUS_DST_COLOR, SRC_ALPHA, no dither", [] { glDisable(GL_DITHER); },
         blendPass(GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA), 2},
        {"depth LESS over words on both sides of 2^31", [] { rasterStoreDepthWords(straddlingDepth); }, nullptr},
        {"depth GREATER over words on both sides of 2^31",
         [] { rasterStoreDepthWords(straddlingDepth), glDepthFunc(GL_GREATER); }, nullptr},
        {"depth LEQUAL, no writes, over words on both sides of 2^31",
         [] { rasterStoreDepthWords(straddlingDepth), glDepthFunc(GL_LEQUAL), glDepthMask(GL_FALSE); }, nullptr},
        {"depth GEQUAL over words on both sides of 2^31",
         [] { rasterStoreDepthWords(straddlingDepth), glDepthFunc(GL_GEQUAL); }, nullptr},
        {"depth LESS, clear generations turned round", turnGenerations, nullptr},
        {"depth LEQUAL, clear generations turned round", [] { turnGenerations(), glDepthFunc(GL_LEQUAL); }, nullptr},
        {"depth EQUAL on a second pass, generations turned round", turnGenerations, [] { glDepthFunc(GL_EQUAL); }},
        {"depth NOTEQUAL on a second pass, no writes", [] {}, [] { glDepthFunc(GL_NOTEQUAL), glDepthMask(GL_FALSE); }},
    };
    return list;
}

// Routine and twin identical; routine and chain near (bound < 0: colours
// not compared).
// A nearest-filtered RGB level of w x h texels under env, enabled, with the
// perspective hint.
void nearestRgbTexture(int w, int h, const std::vector<GLubyte>& img, GLenum env, GLenum hint) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, img.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLint)env);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, hint);
    glEnable(GL_TEXTURE_2D);
}

// The bound is in steps of the 2- to 6-bit fields (rasterFieldBound), or
// bound32 for the 8-bit fields when given.
void compareAll(const RasterFormat& f, const RasterScene& sc, const std::string& what, int bound, int bound32 = -2) {
    bound = f.bits == 32 && bound32 >= 0 ? bound32 : rasterFieldBound(f, bound);
    SCOPED_TRACE(std::string(f.name) + ", " + what + ", depth " + std::to_string(sc.depthBits));
    const RasterImage gen = rasterRender(f, sc, PATH_GENERATED, true);
    const RasterImage twin = rasterRender(f, sc, PATH_TWIN, true);
    const RasterImage cpp = rasterRender(f, sc, PATH_CPP, true);
    ASSERT_TRUE(gen.mmxFill && twin.mmxFill) << "the MMX fill drew";
    EXPECT_TRUE(gen.drawn);
    EXPECT_TRUE(gen.guards && twin.guards);
    EXPECT_EQ(rasterDifference(gen, twin, sc.width, f.bits / 8), "") << "routine vs twin";
    int worst = 0;
    EXPECT_EQ(rasterNearby(gen, cpp, f, sc.width, bound, &worst), "") << "routine vs chain";
    if (getenv("RASTER_WORST")) printf("worst %d: %s, %s\n", worst, f.name, what.c_str());
}

// Over the three depth kinds: 16-bit words, 32-bit values, and 24-bit values
// under a clear generation and mirror read at run time.
const int kDepthKinds[] = {16, 24, 32};
const std::pair<int, unsigned> kKindsAndSeeds[] = {{16, 11u}, {16, 12u}, {24, 11u}, {32, 11u}};

TEST(MmxFill, UntexturedStates) {
    for (const RasterFormat* f : kMmxFormats)
        for (const FillCase& c : fillCases())
            for (const auto& [depthBits, seed] : kKindsAndSeeds) {
                RasterScene sc;
                sc.depthBits = depthBits;
                sc.state = c.set;
                sc.between = c.between;
                sc.vertices = rasterRandomTriangles(seed, 16, sc.width, sc.height);
                compareAll(*f, sc, c.name, c.bound);
            }
}

// Blending's edge cases, routine and twin: GL_ONE, GL_ONE saturates each
// field at its maximum; GL_SRC_ALPHA_SATURATE is a source factor of 0 and
// GL_DST_ALPHA is 1 (the buffers hold no alpha); white texels are a source
// colour of 1.0; an opaque source under
// GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA replaces the destination and a
// transparent one leaves it; a quad that fails the depth test everywhere
// writes neither colour nor depth.
TEST(MmxFill, BlendEdgeCases) {
    for (const RasterFormat* f : kMmxFormats)
        for (RasterPath path : {PATH_GENERATED, PATH_TWIN}) {
            SCOPED_TRACE(std::string(f->name) + (path == PATH_TWIN ? ", twin" : ", routine"));
            const auto render = [&](GLenum src, GLenum dst, std::function<void()> more, float alpha = 0.6f) {
                RasterScene sc;
                sc.state = [=] {
                    glEnable(GL_BLEND), glBlendFunc(src, dst);
                    if (more) more();
                };
                const float w = (float)sc.width + 1, h = (float)sc.height + 1;
                const RasterVertex a = {-1, -1, 0.2f, {0.9f, 0.8f, 0.7f, alpha}, 0, 0, 1};
                RasterVertex b = a, c = a, d = a;
                b.x = c.x = w, c.y = d.y = h;
                sc.vertices = {a, b, c, a, c, d};
                RasterImage im = rasterRender(*f, sc, path, true);
                EXPECT_TRUE(im.mmxFill);
                return im;
            };
            const RasterFields fields = rasterFields(*f);
            GLuint full = 0;
            for (int c = 0; c < 3; c++) full |= ((1u << fields.bits[c]) - 1) << fields.pos[c];
            const auto expectFull = [&](const RasterImage& im, const char* what) {
                for (int y = 0; y < 45; y++)
                    for (int x = 0; x < 70; x++)
                        if (rasterPixel(im, *f, 70, x, y) != full) {
                            ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") holds "
                                          << rasterPixel(im, *f, 70, x, y);
                            return;
                        }
            };
            expectFull(render(GL_ONE, GL_ONE, nullptr), "GL_ONE, GL_ONE");
            const RasterImage saturate = render(GL_SRC_ALPHA_SATURATE, GL_ZERO, nullptr);
            EXPECT_EQ(saturate.color, std::vector<uint8_t>(saturate.color.size(), 0)) << "GL_SRC_ALPHA_SATURATE";
            // White texels replaced are a source colour of 1.0: GL_SRC_COLOR keeps the destination,
            // GL_ONE_MINUS_SRC_COLOR clears it.
            const auto white = [] {
                nearestRgbTexture(2, 2, std::vector<GLubyte>(12, 255), GL_REPLACE, GL_DONT_CARE);
                glDisable(GL_DITHER);
            };
            const RasterImage kept = render(GL_ZERO, GL_SRC_COLOR, white);
            EXPECT_EQ(kept.color, kept.cleared) << "white texels, GL_SRC_COLOR";
            const RasterImage none = render(GL_ZERO, GL_ONE_MINUS_SRC_COLOR, white);
            EXPECT_EQ(none.color, std::vector<uint8_t>(none.color.size(), 0)) << "white texels, GL_ONE_MINUS_SRC_COLOR";
            const RasterImage one = render(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, nullptr);
            EXPECT_EQ(one.color, render(GL_ONE, GL_ZERO, nullptr).color) << "GL_DST_ALPHA as GL_ONE";
            EXPECT_NE(one.color, one.cleared);
            const RasterImage zero = render(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, nullptr);
            EXPECT_EQ(zero.color, zero.cleared) << "GL_ONE_MINUS_DST_ALPHA as GL_ZERO";
            for (bool dither : {true, false}) {
                const auto ditherOff = [dither] { if (!dither) glDisable(GL_DITHER); };
                EXPECT_EQ(render(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, ditherOff, 1.0f).color,
                          render(GL_ONE, GL_ZERO, ditherOff).color) << "opaque, dither " << dither;
                const RasterImage clear = render(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, ditherOff, 0.0f);
                EXPECT_EQ(clear.color, clear.cleared) << "transparent, dither " << dither;
            }
            const RasterImage failed =
                render(GL_ONE, GL_ONE, [] { glClearDepth(0.25), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(GL_LESS); });
            EXPECT_EQ(failed.color, failed.cleared) << "failing the depth test";
            EXPECT_EQ(failed.depth, std::vector<GLuint>(failed.depth.size(), failed.depth[0]));
            EXPECT_LT(failed.depth[0], 0x50000000u);
        }
}

// Texels blended by every pair of factors that are the same for the three
// channels (none, 1.0, the source alpha and one minus it, the destination
// alpha's, saturate) and a colour factor beside them, nearest and bilinear,
// modulated and replaced, smooth alpha from 0 to 1, over a first pass:
// routine and twin identical, depth and the pixels drawn as the chain's.
TEST(MmxFill, TexelsBlendedByFactorsOfEveryChannel) {
    const GLenum uniform[] = {GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                              GL_ONE_MINUS_DST_ALPHA};
    std::vector<GLenum> sources(std::begin(uniform), std::end(uniform)), destinations = sources;
    sources.push_back(GL_SRC_ALPHA_SATURATE), sources.push_back(GL_DST_COLOR);
    destinations.push_back(GL_SRC_COLOR);
    for (const RasterFormat* f : kMmxFormats)
        for (GLenum src : sources)
            for (GLenum dst : destinations)
                for (int variant = 0; variant < 2; variant++) {
                    const GLenum filter = variant ? GL_LINEAR : GL_NEAREST, env = variant ? GL_MODULATE : GL_REPLACE;
                    RasterScene sc;
                    sc.width = 67;
                    sc.texCoords = true;
                    sc.state = [filter, env] {
                        std::vector<GLubyte> img = gltestNoise(16 * 16 * 3, 23u);
                        nearestRgbTexture(16, 16, img, env, GL_FASTEST);
                        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)filter);
                        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)filter);
                    };
                    sc.between = [src, dst] { glDepthFunc(GL_EQUAL), glEnable(GL_BLEND), glBlendFunc(src, dst); };
                    sc.vertices = rasterRandomTriangles(47, 10, sc.width, sc.height);
                    for (size_t i = 0; i < sc.vertices.size(); i++) {
                        RasterVertex& v = sc.vertices[i];
                        v.c[3] = (float)(i % 3) / 2.0f;
                        v.s /= v.q, v.t /= v.q, v.q = 1.0f;
                    }
                    // (Off the texel grid the lanes' texels and weights are not the chain's.)
                    compareAll(*f, sc, std::string(variant ? "bilinear, modulated" : "nearest, replaced") +
                                           ", factors " + std::to_string(src) + ", " + std::to_string(dst),
                               -1);
                }
}

// Spans of every length from 1 to 70 pixels starting at every lane of a
// group, over every depth kind (a group of 32 starting at any lane of a
// group) and depth functions whose masks mean the passing lanes, the
// failing ones or every lane, with and without writes, wound both ways, whole and cut by the window's edges (blended: only
// the span's pixels of its first and last groups). Tall: the third corner
// lower, so that every triangle's (doubled) area exceeds 50 and the MMX fill,
// not the x86 fill of small triangles, draws it.
std::vector<RasterVertex> spanTriangles(float texScale, bool tall = false) {
    std::vector<RasterVertex> v;
    for (int n = 1; n <= 70; n++) {
        const float x = (float)(n % 11) - 5.25f + (n > 40 ? 22.0f : 0.0f), y = (float)(n % 43) + 0.3f;
        const float h = tall ? std::max(1.6f, 56.0f / ((float)n + 0.25f)) : 1.6f;
        const float s = texScale / 16.0f;
        const RasterVertex a = {x, y, 0.1f, {0.9f, 0.4f, 0.6f, 1}, x * s, y * s, 1};
        const RasterVertex b = {x + (float)n + 0.25f, y + 0.1f, -0.3f, {0.4f, 0.9f, 0.5f, 1}, (x + n) * s, y * s, 1};
        const RasterVertex c = {x + 0.5f * (float)n, y + h, 0.5f, {0.5f, 0.6f, 1.0f, 1}, (x + n / 2) * s,
                                (y + h) * s, 1};
        if (n & 1) v.insert(v.end(), {a, b, c});
        else v.insert(v.end(), {a, c, b});
    }
    return v;
}

TEST(MmxFill, SpansOfEveryLengthAndLane) {
    for (const RasterFormat* f : kMmxFormats)
        for (int c : {0, 1, 2, 5, 9, 11, 13, 15, 17, 30, 34})
            for (int depthBits : kDepthKinds)
                for (bool tall : {false, true}) {
                    RasterScene sc;
                    sc.depthBits = depthBits;
                    sc.width = 75;
                    sc.height = tall ? 50 : 45;
                    sc.state = fillCases()[c].set;
                    sc.between = fillCases()[c].between;
                    sc.vertices = spanTriangles(1.0f, tall);
                    compareAll(*f, sc, std::string(fillCases()[c].name) + (tall ? ", tall" : ""),
                               fillCases()[c].bound);
                }
}

// Twelve right triangles with legs 8 and h, the corners 1/64 above the 1/16
// grid the set-up snaps them to, so that the (doubled) area 8 h is exact;
// the corner above or below, so that spans of one pixel come first or last.
std::vector<RasterVertex> rightTriangles(float h) {
    std::vector<RasterVertex> v;
    for (int i = 0; i < 12; i++) {
        const float x = 2.0f + 11.0f * (float)(i % 6) + 1.0f / 64, y = 10.0f + 20.0f * (float)(i / 6) + 1.0f / 64;
        const float side = i & 2 ? -h : h, k = 0.0371f * (float)i;
        const RasterVertex a = {x, y, 0.1f, {k, 1.0f - k, 0.45f + k / 3, 1}, 0, 0, 1};
        const RasterVertex b = {x + 8.0f, y, 0.2f, {1.0f - k / 2, k, 0.95f - k, 1}, 0, 0, 1};
        const RasterVertex d = {x, y + side, 0.3f, {0.6f - k, 0.1f + k / 2, k, 1}, 0, 0, 1};
        if (i & 1) v.insert(v.end(), {a, b, d});
        else v.insert(v.end(), {a, d, b});
    }
    return v;
}

// Without texture a triangle of (doubled) area at most 50 takes the x86
// fill after the MMX routine: area 50 gives the chain's pixels exactly,
// routine and twin alike; area 50.5 the MMX fill's, which differ from the
// chain's. (The x86 fill takes the colour steps at the first span of more
// than one pixel.)
TEST(MmxFill, SmallTrianglesTakeTheX86Fill) {
    const struct {
        float h;
        bool mmx;
    } cases[] = {{6.25f, false}, {6.3125f, true}};
    for (const RasterFormat* f : kMmxFormats)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f->name) + (c.mmx ? ", area 50.5" : ", area 50"));
            RasterScene sc;
            sc.vertices = rightTriangles(c.h);
            const RasterImage gen = rasterRender(*f, sc, PATH_GENERATED, true);
            const RasterImage twin = rasterRender(*f, sc, PATH_TWIN, true);
            const RasterImage cpp = rasterRender(*f, sc, PATH_CPP, true);
            ASSERT_TRUE(gen.mmxFill && twin.mmxFill && gen.drawn);
            EXPECT_EQ(rasterDifference(gen, twin, sc.width, f->bits / 8), "");
            if (c.mmx) EXPECT_NE(rasterDifference(gen, cpp, sc.width, f->bits / 8), "");
            else EXPECT_EQ(rasterDifference(gen, cpp, sc.width, f->bits / 8), "");
        }
}

// The x86 half is made at the first small triangle, into the rest of the
// walker's entry. Without room left there, the triangles it would take go to
// the MMX fill: the entry holds no more than before, and they are drawn near
// the chain's pixels.
GLuint walkerBytes() {
    GlContext* gc = __glCurrentContext();
    GLuint bytes = 0;
    return __glOgCodeOf(gc, GL_OG_CACHE_SPAN, (const void*)gc->procs.spanRoutine, &bytes) ? bytes : 0;
}

TEST(MmxFill, SmallTrianglesWithoutRoomForTheX86Fill) {
    static GLuint filled, after;
    for (const RasterFormat* f : kMmxFormats) {
        SCOPED_TRACE(f->name);
        RasterScene sc;
        sc.state = [] {
            // A large triangle behind the rest makes the walker; then its entry is filled.
            glBegin(GL_TRIANGLES);
            glColor3f(0.2f, 0.4f, 0.6f);
            glVertex3f(-1, -1, 0.9f), glVertex3f(100, -1, 0.9f), glVertex3f(-1, 100, 0.9f);
            glEnd();
            GlContext* gc = __glCurrentContext();
            const void* walker = (const void*)gc->procs.spanRoutine;
            if (!__glOgRecordOf(gc, GL_OG_CACHE_SPAN, walker)) return;
            GlOgClaim c;
            __glOgReopen(gc, GL_OG_CACHE_SPAN, walker, &c);
            GlOgAsm A;
            A.begin(gc, c.code, c.end);
            while (c.end - A.out > 64) A.Nop();
            __glOgGrown(&c, &A);
            filled = walkerBytes();
        };
        sc.between = [] { after = walkerBytes(); };  // the second pass fails the depth test
        sc.vertices = rightTriangles(6.25f);  // doubled area 50
        filled = after = 0;
        const RasterImage gen = rasterRender(*f, sc, PATH_GENERATED, true);
        EXPECT_NE(filled, 0u);
        EXPECT_EQ(after, filled) << "nothing added to the entry";
        const RasterImage cpp = rasterRender(*f, sc, PATH_CPP, true);
        ASSERT_TRUE(gen.mmxFill && gen.drawn);
        int worst = 0;
        EXPECT_EQ(rasterNearby(gen, cpp, *f, sc.width, 1, &worst), "");
    }
}

// A 16x16 RGB texture of scattered bytes under `filter`, modulated.
static void modulatedTexture16(GLenum filter) {
    std::vector<GLubyte> img(16 * 16 * 3);
    for (size_t i = 0; i < img.size(); i++) img[i] = (GLubyte)(i * 37 % 251);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, img.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
}

// Small triangles at the clip box's edges: the walker takes the rows of a
// part that the box does not cut without clipping, and clips the others.
// Quads of 12 x 12 pixels (two triangles, both windings: one part of rows
// each) inside, touching and crossing each side of the window; triangles with both parts and edges of slope -1, -2 and 1/3
// (a negative slope whose fraction step is 0); and slivers 2 pixels wide
// whose spans narrow to one pixel and to none. Textured too (the MMX fill
// then takes every size); the pixels drawn and the depths are the chain's.
std::vector<RasterVertex> clipEdgeTriangles(int width, int height) {
    std::vector<RasterVertex> v;
    int n = 0;
    const auto tri = [&](float x0, float y0, float x1, float y1, float x2, float y2) {
        const float k = 0.013f * (float)(n++ % 50);
        const RasterVertex a = {x0, y0, -0.5f + k, {0.3f + k, 0.9f - k, 0.5f, 1}, 0.1f, 0.2f, 1};
        const RasterVertex b = {x1, y1, 0.2f - k, {0.9f - k, 0.4f, 0.3f + k, 1}, 1.9f, 0.3f, 1};
        const RasterVertex c = {x2, y2, 0.4f, {0.5f, 0.3f + k, 0.9f - k, 1}, 0.7f, 1.8f, 1};
        if (n & 1) v.insert(v.end(), {a, b, c});
        else v.insert(v.end(), {a, c, b});
    };
    const float w = (float)width, h = (float)height;
    const float xs[] = {-5, 0, 20, w - 12, w - 7, 5, w - 17};
    const float ys[] = {-5, 0, 16, h - 12, h - 7, 5, h - 17};
    for (float x : xs)
        for (float y : ys) {
            tri(x, y, x + 12, y, x + 12, y + 12);
            tri(x, y, x + 12, y + 12, x, y + 12);
        }
    for (float x : {-3.0f, 4.0f, w - 30}) {
        tri(x + 20, 3.25f, x + 4, 19.25f, x + 14, 40.5f);   // left edges of slope -1 and 1/3
        tri(x + 26, 2.5f, x + 6, 12.5f, x + 30, 30.75f);    // slope -2 on the left
    }
    for (float x : {-1.0f, 6.0f, w - 2})
        tri(x, 2.0f, x + 2.25f, 2.0f, x + 3.0f, h - 3);      // spans of 2, 1 and 0 pixels
    return v;
}

TEST(MmxFill, SmallTrianglesAtTheClipBoxEdges) {
    const std::function<void()> states[] = {
        [] {},
        [] { glShadeModel(GL_FLAT), glDisable(GL_DITHER); },
    };
    for (const RasterFormat* f : kMmxFormats)
        for (int i = 0; i < 2; i++)
            for (const int depthBits : {16, 32}) {
                RasterScene sc;
                sc.depthBits = depthBits;
                sc.state = states[i];
                sc.vertices = clipEdgeTriangles(sc.width, sc.height);
                compareAll(*f, sc, "state " + std::to_string(i), 1);
            }
    // GL_NEAREST: the fill carries s and t in 1/65536 of the texture's side
    // (1/4096 texel here), truncated, and the chain in 1/65536 texel, so at a
    // pixel centre on a texel's edge either texel is right, and the
    // triangles' own coordinates put many centres there. One map over the
    // window instead, 16 s = 1.5 x + 0.5 y + 0.25 and 16 t = 1.25 y - 0.5 x - 0.25:
    // every centre lies 1/4 texel (s) and 1/8 texel (t) or more from an edge.
    RasterScene sc;
    sc.texCoords = true;
    for (const GLenum filter : {GL_LINEAR, GL_NEAREST}) {
        sc.vertices = clipEdgeTriangles(sc.width, sc.height);
        if (filter == GL_NEAREST)
            for (RasterVertex& p : sc.vertices) {
                p.s = (1.5f * p.x + 0.5f * p.y + 0.25f) / 16;
                p.t = (1.25f * p.y - 0.5f * p.x - 0.25f) / 16;
            }
        sc.state = [filter] { modulatedTexture16(filter); };
        compareAll(*kMmxFormats[0], sc, filter == GL_LINEAR ? "linear texture" : "nearest texture", 2);
    }
}

// The rows of a part inside the clip box go unclipped: the same pixels and
// depths as the walker that clips every row, for the clip-edge triangles
// in windows of even and odd width, smooth and flat, untextured and textured.
TEST(MmxFill, UnclippedRowsAreTheClippedRows) {
    const struct {
        const char* name;
        std::function<void()> set;
        bool tex;
    } states[] = {
        {"smooth", [] {}, false},
        {"flat", [] { glShadeModel(GL_FLAT), glDisable(GL_DITHER); }, false},
        {"linear", [] { modulatedTexture16(GL_LINEAR); }, true},
        {"nearest, perspective", [] { modulatedTexture16(GL_NEAREST), glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST); }, true},
    };
    for (const RasterFormat* f : kMmxFormats)
        for (const auto& st : states)
            for (const int width : {70, 67})
                for (const int depthBits : {16, 32}) {
                    SCOPED_TRACE(std::string(f->name) + ", " + st.name + ", width " + std::to_string(width) +
                                 ", depth " + std::to_string(depthBits));
                    RasterScene sc;
                    sc.width = width;
                    sc.height = 41;
                    sc.depthBits = depthBits;
                    sc.texCoords = st.tex;
                    sc.state = st.set;
                    sc.vertices = clipEdgeTriangles(sc.width, sc.height);
                    const RasterImage fast = rasterRender(*f, sc, PATH_GENERATED, true);
                    __glOgMmxRowsClipped = 1;
                    const RasterImage clipped = rasterRender(*f, sc, PATH_GENERATED, true);
                    __glOgMmxRowsClipped = 0;
                    ASSERT_TRUE(fast.mmxFill && clipped.mmxFill && fast.drawn);
                    EXPECT_EQ(rasterDifference(fast, clipped, sc.width, f->bits / 8), "");
                }
}

// Edges that end on a side of the clip box (the window), just inside it or
// cut by it: the unclipped rows take a part whose last row's x is the box's
// side, though the bound from its steps leaves the box; the same pixels and
// depths as the walker that clips every row. Long edges of fractional
// slopes both ways on one side (a pixel past the right side would be the
// next row's first, past the left the row before's last), and the two
// triangles that cover the window.
std::vector<RasterVertex> edgesEndingOnTheBox(int width, int height, bool right) {
    std::vector<RasterVertex> v;
    int n = 0;
    const auto tri = [&](float x0, float y0, float x1, float y1, float x2, float y2) {
        const float k = 0.017f * (float)(n++ % 40);
        const RasterVertex a = {x0, y0, 0.1f + k, {0.2f + k, 0.8f - k, 0.4f, 1}, 0.1f, 0.2f, 1};
        const RasterVertex b = {x1, y1, 0.3f, {0.9f - k, 0.3f, 0.2f + k, 1}, 1.7f, 0.4f, 1};
        const RasterVertex c = {x2, y2, 0.6f - k, {0.4f, 0.2f + k, 0.9f - k, 1}, 0.6f, 1.9f, 1};
        v.insert(v.end(), {a, b, c});
    };
    const float l = 0, r = (float)width, h = (float)height;
    tri(l, 0, r, 0, r, h);
    tri(l, 0, r, h, l, h);
    for (const float d : {-0.5f, -0.01f, 0.0f, 0.2f, 0.5f, 0.99f, 1.0f, 1.3f})
        for (const float top : {3.0f, 0.0f, 0.5f})
            for (const float run : {5.0f, 19.0f, -9.0f}) {
                const float bottom = h - top;
                // Right edges ending at r + d, left ones at l - d (down and up).
                if (right) {
                    tri(r - 8 - run, top, r + d, bottom, r - 26 - run, bottom);
                    tri(r + d, top, r - 26 - run, bottom, r - 18 - run, top);
                } else {
                    tri(l + 8 + run, top, l + 26 + run, bottom, l - d, bottom);
                    tri(l - d, top, l + 18 + run, top, l + 26 + run, bottom);
                }
            }
    return v;
}

TEST(MmxFill, EdgesEndingOnTheClipBox) {
    const struct {
        const char* name;
        std::function<void()> set;
        bool tex;
    } states[] = {
        {"smooth", [] {}, false},
        {"flat", [] { glShadeModel(GL_FLAT), glDisable(GL_DITHER); }, false},
        {"nearest", [] { modulatedTexture16(GL_NEAREST); }, true},
    };
    for (const RasterFormat* f : {kMmxFormats[0], kMmxFormats[3]})
        for (const auto& st : states)
            for (const int width : {70, 67})
                for (const int depthBits : {16, 32})
                    for (const bool right : {false, true}) {
                        SCOPED_TRACE(std::string(f->name) + ", " + st.name + ", width " + std::to_string(width) +
                                     ", depth " + std::to_string(depthBits) + (right ? ", right" : ", left"));
                        RasterScene sc;
                        sc.width = width;
                        sc.height = 41;
                        sc.depthBits = depthBits;
                        sc.texCoords = st.tex;
                        sc.state = st.set;
                        sc.vertices = edgesEndingOnTheBox(sc.width, sc.height, right);
                        const RasterImage fast = rasterRender(*f, sc, PATH_GENERATED, true);
                        const RasterImage twin = rasterRender(*f, sc, PATH_TWIN, true);
                        __glOgMmxRowsClipped = 1;
                        const RasterImage clipped = rasterRender(*f, sc, PATH_GENERATED, true);
                        __glOgMmxRowsClipped = 0;
                        ASSERT_TRUE(fast.mmxFill && clipped.mmxFill && fast.drawn);
                        EXPECT_TRUE(fast.guards && twin.guards && clipped.guards);
                        EXPECT_EQ(rasterDifference(fast, clipped, sc.width, f->bits / 8), "") << "unclipped vs clipped";
                        EXPECT_EQ(rasterDifference(fast, twin, sc.width, f->bits / 8), "") << "routine vs twin";
                    }
}

// Slivers 1 to 3 pixels wide over the upper rows, then a cover over the
// whole window: rows of whole blocks of 32 pixels where every lane passes
// the depth test (below the slivers) and where lanes at every place of a
// block fail or pass alone (across them). The slivers lie off the cover's
// plane by less than the depth of one group's step, nearer and farther.
std::vector<RasterVertex> sliverScene(int width, int height) {
    std::vector<RasterVertex> v;
    const auto quad = [&v](float x0, float y0, float x1, float y1, float z0, float z1, float r) {
        const RasterVertex a = {x0, y0, z0, {r, 0.3f, 0.7f, 1}, x0 / 16, y0 / 16, 1};
        const RasterVertex b = {x1, y0, z1, {0.2f, r, 0.5f, 1}, x1 / 16, y0 / 16, 1};
        const RasterVertex c = {x1, y1, z1, {0.6f, 0.4f, r, 1}, x1 / 16, y1 / 16, 1};
        const RasterVertex d = {x0, y1, z0, {r, r, 0.2f, 1}, x0 / 16, y1 / 16, 1};
        v.insert(v.end(), {a, b, c, a, c, d});
    };
    const float left = -1.5f, right = (float)width + 1.5f;
    const auto plane = [&](float x) { return 0.1f + 0.2f * (x - left) / (right - left); };
    for (int k = 0; k < 48; k++) {
        const float x = (float)((k * 37) % (width - 4)), w = (float)(1 + k % 3), off = k & 1 ? 0.002f : -0.002f;
        quad(x, (float)(k % 5), x + w, (float)(height / 2 + k % 7), plane(x) + off, plane(x + w) + off, 0.9f);
    }
    quad(left, -1.5f, right, (float)height + 1.5f, plane(left), plane(right), 0.5f);
    return v;
}

// The block of eight groups that tests its 32 depths at once (16-bit
// words, and 32-bit values biased both ways): against the twin and the chain
// under every depth function, untextured, modulated and (16-bit words, whose
// textured test works in the blue lanes' register) replaced; blended, the
// groups some of whose lanes fail.
TEST(MmxFill, BlocksOfThirtyTwoPixelsWithFailingLanes) {
    for (const RasterFormat* f : kMmxFormats)
        for (int c : {0, 4, 5, 6, 9, 10, 11, 12, 13, 15, 21, 31, 32, 36})
            for (int depthBits : kDepthKinds)
                for (GLenum env : {GL_NONE, GL_MODULATE, GL_REPLACE}) {
                    if (env == GL_REPLACE && depthBits != 16) continue;
                    RasterScene sc;
                    sc.depthBits = depthBits;
                    sc.width = 161;
                    sc.height = 20;
                    sc.texCoords = env != GL_NONE;
                    const auto set = fillCases()[c].set;
                    sc.state = [set, env] {
                        if (env != GL_NONE) {
                            std::vector<GLubyte> img(16 * 16 * 3);
                            for (size_t i = 0; i < img.size(); i++) img[i] = (GLubyte)(i * 37 + i / 48);
                            nearestRgbTexture(16, 16, img, env, GL_DONT_CARE);
                        }
                        if (set) set();
                    };
                    sc.between = fillCases()[c].between;
                    sc.vertices = sliverScene(sc.width, sc.height);
                    const char* name = env == GL_MODULATE ? ", modulated" : env == GL_REPLACE ? ", replaced" : "";
                    compareAll(*f, sc, std::string(fillCases()[c].name) + name,
                               env != GL_NONE ? std::max(2, fillCases()[c].bound) : fillCases()[c].bound);
                }
}

// The stored 16-bit words of the current context changed by `change`
// (x, y, word) -> word.
void changeStoredWords(const std::function<GLuint(int, int, GLuint)>& change) {
    const GlBufferObject* db = &__glCurrentContext()->fb.depth.buf;
    for (int y = 0; y < db->height; y++)
        for (int x = 0; x < db->width; x++) {
            uint16_t* p = (uint16_t*)(db->base + y * db->stride + x * 2);
            *p = (uint16_t)change(x, y, *p);
        }
}

// A cover of the window from depth z0 at its left to z1 at its right.
std::vector<RasterVertex> cover(int width, int height, float z0, float z1) {
    const float w = (float)width + 1.5f, h = (float)height + 1.5f;
    const RasterVertex a = {-1.5f, -1.5f, z0, {0.9f, 0.2f, 0.6f, 1}, 0, 0, 1};
    const RasterVertex b = {w, -1.5f, z1, {0.3f, 0.8f, 0.1f, 1}, 0, 0, 1};
    const RasterVertex c = {w, h, z1, {0.5f, 0.4f, 0.9f, 1}, 0, 0, 1};
    const RasterVertex d = {-1.5f, h, z0, {0.7f, 0.6f, 0.3f, 1}, 0, 0, 1};
    return {a, b, c, a, c, d};
}

// A span's run of whole blocks over 16-bit words tested at once from
// bounds (its largest word against the bytewise least of its stored
// words): a cover drawn again over its own words (flat: GL_LESS fails every
// pixel, GL_LEQUAL passes every one), over its words one above but for one
// pixel a row (at every place of a run) left at its word or one below, and
// covers reaching the ends of the depth range over words at their far ends.
TEST(MmxFill, RunsOfWholeBlocksTestedAtOnce) {
    const auto raise = [](GLuint by, GLint odd) {
        return [by, odd] {
            changeStoredWords([by, odd](int x, int y, GLuint w) {
                return x == (y * 37 + 3) % 160 ? w + (GLuint)odd : w + by;
            });
        };
    };
    const struct {
        const char* name;
        float z0, z1;
        GLenum func;
        std::function<void()> between;
        GLclampd clear;
    } cases[] = {
        {"flat, GL_LESS over its own words", 0.3f, 0.3f, GL_LESS, [] {}, 1.0},
        {"flat, GL_LEQUAL over its own words", 0.3f, 0.3f, GL_LEQUAL, [] {}, 1.0},
        {"flat, GL_LESS over words one above, one a row equal", -0.2f, -0.2f, GL_LESS, raise(1, 0), 1.0},
        {"flat, GL_LEQUAL over words one above, one a row one below", -0.2f, -0.2f, GL_LEQUAL, raise(1, -1), 1.0},
        {"flat, GL_LESS over words 257 above, one a row equal", 0.6f, 0.6f, GL_LESS, raise(257, 0), 1.0},
        {"sloped, GL_LESS over words one above", -0.9f, 0.8f, GL_LESS, raise(1, 1), 1.0},
        {"gently rising, GL_LESS over words one above, one a row equal", 0.2965f, 0.2955f, GL_LESS, raise(1, 0),
         1.0},
        {"gently falling, GL_LESS over words one above, one a row equal", 0.2955f, 0.2965f, GL_LESS, raise(1, 0),
         1.0},
        {"sloped, GL_LEQUAL over its own words", 0.7f, -0.4f, GL_LEQUAL, [] {}, 1.0},
        {"to the near end, GL_LESS", 1.0f, 0.7f, GL_LESS, nullptr, 1.0},
        {"from the far end, GL_LEQUAL", -0.8f, -1.0f, GL_LEQUAL, nullptr, 1.0},
        {"at the far end, GL_LEQUAL over the far end", -1.0f, -1.0f, GL_LEQUAL, nullptr, 1.0},
        {"at the near end, GL_LEQUAL over the near end", 1.0f, 1.0f, GL_LEQUAL, nullptr, 0.0},
        {"through the near end, rising", 1.5f, 0.5f, GL_LESS, nullptr, 1.0},
        {"through the near end, falling", 0.5f, 1.5f, GL_LESS, nullptr, 1.0},
        {"through the far end, rising", -0.5f, -1.5f, GL_LEQUAL, nullptr, 1.0},
        {"through the far end, falling", -1.5f, -0.5f, GL_LEQUAL, nullptr, 1.0},
        {"from end to end, GL_LESS over words one above", -1.0f, 1.0f, GL_LESS, raise(1, 0), 1.0},
        {"from end to end, GL_LEQUAL over its own words", 1.0f, -1.0f, GL_LEQUAL, [] {}, 1.0},
    };
    for (const RasterFormat* f : kMmxFormats)
        for (const auto& c : cases) {
            RasterScene sc;
            sc.width = 160;
            sc.height = 12;
            const GLenum func = c.func;
            const GLclampd clear = c.clear;
            sc.state = [func, clear] {
                glClearDepth(clear), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(func);
            };
            sc.between = c.between;
            sc.vertices = cover(sc.width, sc.height, c.z0, c.z1);
            compareAll(*f, sc, c.name, 1);
        }
}

// Runs of whole blocks under a modulated texture (the blue lanes held in
// MM4 from block to block): covers over their own words (GL_LESS fails
// every pixel, GL_LEQUAL passes every one) and over words one above but for
// one pixel a row, with q constant (no perspective sub-spans) and varying
// (the run's whole blocks between sub-span ends), on spans of several blocks.
TEST(MmxFill, RunsOfWholeBlocksModulated) {
    const struct {
        const char* name;
        float z0, z1;
        GLenum func;
        bool raised;
    } cases[] = {
        {"GL_LESS over its own words", 0.3f, 0.3f, GL_LESS, false},
        {"GL_LEQUAL over its own words", 0.7f, -0.4f, GL_LEQUAL, false},
        {"GL_LESS over words one above, one a row equal", -0.9f, 0.8f, GL_LESS, true},
    };
    for (const RasterFormat* f : kMmxFormats)
        for (const auto& c : cases)
            for (float q1 : {1.0f, 2.5f})
                for (GLenum hint : {GL_FASTEST, GL_NICEST}) {
                    RasterScene sc;
                    sc.width = 200;
                    sc.height = 10;
                    sc.texCoords = true;
                    const GLenum func = c.func;
                    sc.state = [func, hint] {
                        std::vector<GLubyte> img(32 * 32 * 3);
                        for (size_t i = 0; i < img.size(); i++) img[i] = (GLubyte)(i * 53 + i / 96);
                        nearestRgbTexture(32, 32, img, GL_MODULATE, hint);
                        glClearDepth(1.0), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(func);
                    };
                    if (c.raised)
                        sc.between = [] {
                            changeStoredWords([](int x, int y, GLuint w) { return x == (y * 37 + 3) % 200 ? w : w + 1; });
                        };
                    else
                        sc.between = [] {};
                    sc.vertices = cover(sc.width, sc.height, c.z0, c.z1);
                    // Texture coordinates across the cover, q rising to the right.
                    for (RasterVertex& v : sc.vertices) {
                        const bool right = v.x > 0, top = v.y > 0;
                        v.q = right ? q1 : 1.0f;
                        v.s = (right ? 3.0f : 0.0f) * v.q;
                        v.t = (top ? 2.0f : 0.0f) * v.q;
                    }
                    // Perspective sub-spans step linearly between exact ends: the chain's colours not compared.
                    compareAll(*f, sc,
                               std::string(c.name) + (q1 != 1.0f ? ", q varying" : "") +
                                   (hint == GL_NICEST ? ", nicest" : ", fastest"),
                               q1 != 1.0f && hint == GL_NICEST ? -1 : 2);
                }
}

// Spans of one to nine whole blocks, from a group's start and after a head,
// over stored values at the far end but for one word a row that fails: none,
// the first or last pixel of the run's first block, of its last block, the
// span's last; depth rising and falling, gently and over the whole range in
// a block or beyond its ends (steps whose run bound leaves 32 bits).
// Routine, twin and chain equal under GL_LESS and GL_LEQUAL.
TEST(MmxFill, RunsOfOneToNineBlocks) {
    const struct {
        float z0, z1;
        GLenum func;
    } slopes[] = {
        {0.1f, 0.3f, GL_LESS}, {0.3f, 0.1f, GL_LEQUAL}, {-1.0f, 1.0f, GL_LEQUAL},
        {1.0f, -1.0f, GL_LESS}, {-1.5f, 1.5f, GL_LESS}, {1.5f, -1.5f, GL_LEQUAL},
    };
    for (const RasterFormat* f : {kMmxFormats[0], kMmxFormats[3]})
        for (int depthBits : {16, 32})
            for (int blocks = 1; blocks <= 9; blocks++)
                for (int x0 : {0, 3})
                    for (const auto& sl : slopes) {
                        RasterScene sc;
                        sc.depthBits = depthBits;
                        const int x1 = x0 + 32 * blocks + 2;
                        sc.width = x1 + 3;
                        sc.height = 6;
                        // Row r's failing pixel (none in row 0).
                        const int head = x0 & 3 ? 4 - (x0 & 3) : 0, last = x0 + head + 32 * blocks;
                        const int failing[6] = {-1, x0 + head, x0 + head + 31, last - 32, last - 1, x1 - 1};
                        const GLuint farWord = depthBits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
                        const GLenum func = sl.func;
                        sc.state = [func, failing, farWord] {
                            glDepthFunc(func);
                            rasterStoreDepthWords([&](int x, int y) { return y < 6 && x == failing[y] ? 0u : farWord; });
                        };
                        // One triangle takes each row from x0 to x1 (its left edge steep).
                        const float h = 4000.0f;
                        const RasterVertex a = {(float)x0, 0.0f, sl.z0, {0.9f, 0.2f, 0.6f, 1}, 0, 0, 1};
                        const RasterVertex b = {(float)x1, 0.0f, sl.z1, {0.3f, 0.8f, 0.1f, 1}, 0, 0, 1};
                        const RasterVertex c = {(float)x1, h, sl.z1, {0.5f, 0.4f, 0.9f, 1}, 0, 0, 1};
                        sc.vertices = {a, b, c};
                        compareAll(*f, sc,
                                   std::to_string(blocks) + " blocks from " + std::to_string(x0) + ", z " +
                                       std::to_string(sl.z0) + " to " + std::to_string(sl.z1),
                                   1);
                    }
}

// Colours reaching the ends of their channels: covers shaded from black to
// white (each channel at 0 and at 1.0 in a corner, lanes of every value
// between), untextured and modulating white and mid-grey texels, with and
// without dither: routine and twin equal, near the chain.
TEST(MmxFill, ChannelsAtTheirEnds) {
    const RasterVertex black = {-1.5f, -1.5f, 0.2f, {0, 0, 0, 1}, 0, 0, 1};
    RasterVertex white = black, red = black, cyan = black;
    white.x = red.x = 97.5f, white.y = cyan.y = 31.5f;
    white.c[0] = white.c[1] = white.c[2] = red.c[0] = cyan.c[1] = cyan.c[2] = 1.0f;
    for (const RasterFormat* f : kMmxFormats)
        for (GLubyte texel : {0, 255, 128})
            for (bool dither : {true, false}) {
                RasterScene sc;
                sc.width = 96;
                sc.height = 30;
                sc.texCoords = texel != 0;
                sc.state = [texel, dither] {
                    if (texel) nearestRgbTexture(2, 2, std::vector<GLubyte>(12, texel), GL_MODULATE, GL_FASTEST);
                    if (!dither) glDisable(GL_DITHER);
                };
                sc.vertices = {black, red, white, black, white, cyan};
                compareAll(*f, sc,
                           std::string(texel ? "texels " + std::to_string(texel) : "untextured") +
                               (dither ? "" : ", no dither"),
                           1);
            }
}

// The walker's per-triangle colour values: steps of every sign and size,
// zero steps, and slivers whose colour steps lie beyond 16384 a pixel (the
// walker's conversions then take their exact road), smooth and flat,
// blended (alpha stepped too) and not, every start lane.
std::vector<RasterVertex> colourStepTriangles(int width, int height) {
    std::vector<RasterVertex> v;
    const auto tri = [&v](float x0, float y0, float x1, float y1, float x2, float y2, const float (&c)[3][4]) {
        v.push_back({x0, y0, 0.3f, {c[0][0], c[0][1], c[0][2], c[0][3]}, 0, 0, 1});
        v.push_back({x1, y1, 0.4f, {c[1][0], c[1][1], c[1][2], c[1][3]}, 0, 0, 1});
        v.push_back({x2, y2, 0.5f, {c[2][0], c[2][1], c[2][2], c[2][3]}, 0, 0, 1});
    };
    const float rising[3][4] = {{0, 0.1f, 0.2f, 0}, {1, 0.9f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}};
    const float falling[3][4] = {{1, 0.9f, 0.8f, 1}, {0, 0.1f, 0.2f, 0}, {0.3f, 0.6f, 0.9f, 0.4f}};
    const float same[3][4] = {{0.4f, 0.7f, 0.1f, 0.6f}, {0.4f, 0.7f, 0.1f, 0.6f}, {0.4f, 0.7f, 0.1f, 0.6f}};
    for (int k = 0; k < 8; k++) {
        const float x = (float)(k * 11 % (width - 12)) + 0.25f * (float)k, y = (float)(k % 4);
        tri(x, y, x + 9.0f, y + 1.5f, x + 2.0f, y + 9.0f, k & 1 ? falling : rising);
        tri(x + 1.0f, y + 10.0f, x + 7.0f, y + 12.0f, x + 3.0f, y + 17.0f, same);
        // Slivers: a colour change over a thousandth of a pixel across, both ways.
        const float w = k & 2 ? 0.0015f : -0.0015f;
        tri(x + 0.5f, y + 0.5f, x + 0.5f + w, y + 0.5f, x + 4.5f, (float)height - 1.0f, k & 1 ? falling : rising);
    }
    return v;
}

TEST(MmxFill, ColourStepsOfEverySignAndSize) {
    for (const RasterFormat* f : kMmxFormats)
        for (int mode = 0; mode < 4; mode++) {
            RasterScene sc;
            sc.width = 96;
            sc.height = 30;
            sc.state = [mode] {
                if (mode == 1) glShadeModel(GL_FLAT);
                if (mode == 2) glDisable(GL_DITHER);
                if (mode == 3) {
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                }
            };
            sc.vertices = colourStepTriangles(sc.width, sc.height);
            const char* names[4] = {"smooth", "flat", "smooth, no dither", "smooth, blended"};
            compareAll(*f, sc, names[mode], mode == 3 ? 2 : 1);
        }
}

// The components of a texel given in `format`.
int componentsOf(GLenum format) {
    return format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_LUMINANCE_ALPHA ? 2 : 1;
}

// Textures the fill reads: the level's stored format (a palette's for an
// index texture) and the environments it takes.
struct TexCase {
    const char* name;
    GLenum internalFormat, format;   // GL_COLOR_INDEX: 8-bit indexes into a palette of paletteFormat
    GLenum paletteFormat;
    GLenum env;
    GLenum blendSrc = 0, blendDst = 0;  // blending on when set
};

const TexCase kTexCases[] = {
    {"RGB modulate", GL_RGB, GL_RGB, 0, GL_MODULATE},
    {"RGB replace", GL_RGB, GL_RGB, 0, GL_REPLACE},
    {"RGB decal", GL_RGB, GL_RGB, 0, GL_DECAL},
    {"RGBA modulate", GL_RGBA, GL_RGBA, 0, GL_MODULATE},
    {"RGBA replace", GL_RGBA, GL_RGBA, 0, GL_REPLACE},
    {"luminance modulate", GL_LUMINANCE, GL_LUMINANCE, 0, GL_MODULATE},
    {"luminance alpha replace", GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, 0, GL_REPLACE},
    {"intensity modulate", GL_INTENSITY, GL_LUMINANCE, 0, GL_MODULATE},
    {"RGBA palette modulate", GL_COLOR_INDEX8_EXT, GL_COLOR_INDEX, GL_RGBA, GL_MODULATE},
    {"RGB palette replace", GL_COLOR_INDEX8_EXT, GL_COLOR_INDEX, GL_RGB, GL_REPLACE},
    {"luminance palette modulate", GL_COLOR_INDEX8_EXT, GL_COLOR_INDEX, GL_LUMINANCE, GL_MODULATE},
    {"RGBA modulate, blend", GL_RGBA, GL_RGBA, 0, GL_MODULATE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"RGBA replace, blend", GL_RGBA, GL_RGBA, 0, GL_REPLACE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"RGB replace, blend", GL_RGB, GL_RGB, 0, GL_REPLACE, GL_SRC_ALPHA, GL_ONE},
    {"RGB modulate, blend", GL_RGB, GL_RGB, 0, GL_MODULATE, GL_DST_COLOR, GL_ZERO},
    {"luminance alpha modulate, blend", GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, 0, GL_MODULATE,
     GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
    {"intensity replace, blend", GL_INTENSITY, GL_LUMINANCE, 0, GL_REPLACE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"RGBA palette modulate, blend", GL_COLOR_INDEX8_EXT, GL_COLOR_INDEX, GL_RGBA, GL_MODULATE, GL_SRC_ALPHA, GL_ONE},
    {"luminance alpha palette replace, blend", GL_COLOR_INDEX8_EXT, GL_COLOR_INDEX, GL_LUMINANCE_ALPHA, GL_REPLACE,
     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"luminance replace, blend ZERO, ONE_MINUS_SRC_COLOR (a lightmap)", GL_LUMINANCE, GL_LUMINANCE, 0, GL_REPLACE,
     GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
    {"intensity replace, blend ZERO, SRC_COLOR", GL_INTENSITY, GL_LUMINANCE, 0, GL_REPLACE, GL_ZERO, GL_SRC_COLOR},
};

void loadTexture(const TexCase& k, int side, bool perspective, GLenum filter = GL_NEAREST) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int comps = componentsOf(k.format);
    const std::vector<GLubyte> img = gltestNoise((size_t)side * side * comps, 31u);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)k.internalFormat, side, side, 0, k.format, GL_UNSIGNED_BYTE, img.data());
    if (k.paletteFormat) {
        const int pc = componentsOf(k.paletteFormat);
        const std::vector<GLubyte> palette = gltestNoise(256 * (size_t)pc, 5u);
        glColorTableEXT(GL_TEXTURE_2D, k.paletteFormat, 256, k.paletteFormat, GL_UNSIGNED_BYTE, palette.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLint)k.env);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, perspective ? GL_NICEST : GL_FASTEST);
    glEnable(GL_TEXTURE_2D);
    if (k.blendSrc) glEnable(GL_BLEND), glBlendFunc(k.blendSrc, k.blendDst);
}

// Quads of width w (1 to 9 pixels and a quarter) starting at each lane of a
// group, tall enough that their triangles' (doubled) area exceeds 50: rows
// of one to ten pixels at every alignment, drawn twice, the second layer two
// pixels to the right with its depth sloping across the first's, so that
// rows of both layers pass and fail in part.
std::vector<RasterVertex> shortRowQuads() {
    std::vector<RasterVertex> v;
    for (int layer = 0; layer < 2; layer++)
        for (int w = 1; w <= 9; w++)
            for (int lane = 0; lane < 4; lane++) {
                const float x = 1.0f + 16.0f * (float)lane + (float)lane / 4 + 2.0f * (float)layer + 0.3f;
                const float y = 1.0f + 6.5f * (float)(w - 1) + 0.2f, h = 6.0f;
                const float wide = (float)w + 0.25f, z0 = layer ? -0.6f : 0.1f, z1 = layer ? 0.7f : 0.2f;
                const float k = 0.09f * (float)w + 0.2f * (float)lane;
                const RasterVertex a = {x, y, z0, {k, 0.9f - k / 2, 0.3f, 1}, x / 32, y / 32, 1};
                const RasterVertex b = {x + wide, y, z1, {0.8f, k / 3, 0.95f - k / 2, 1}, (x + wide) / 32, y / 32, 1};
                const RasterVertex c = {x + wide, y + h, z1, {0.2f, 0.6f, k / 2, 1}, (x + wide) / 32, (y + h) / 32, 1};
                const RasterVertex d = {x, y + h, z0, {0.5f, k / 4, 0.7f, 1}, x / 32, (y + h) / 32, 1};
                v.insert(v.end(), {a, b, c, a, c, d});
            }
    return v;
}

// A 72 x 62 window of the short-row quads, moved right by shift.
RasterScene shortRowScene(int depthBits = 16, float shift = 0.0f) {
    RasterScene sc;
    sc.depthBits = depthBits;
    sc.width = 72;
    sc.height = 62;
    sc.vertices = shortRowQuads();
    for (RasterVertex& v : sc.vertices) v.x += shift;
    return sc;
}

// Rows of one to ten pixels at every lane of a group, as the small quads of
// the benchmark draw them: smooth colours and bilinear modulated texels
// (with and without perspective correction) under GL_LEQUAL over 16- and
// 32-bit depth, unclipped and with the left quads cut by the window's edge
// (texels against the twin alone: bilinear colours are the MMX fill's own).
TEST(MmxFill, ShortRowsAtEveryLane) {
    const TexCase& rgb = kTexCases[0];
    for (const RasterFormat* f : {&kRasterFormats[2], &kRasterFormats[0]})
        for (int state = 0; state < 3; state++)
            for (int depthBits : {16, 32})
                for (float shift : {0.0f, -1.6f}) {
                    RasterScene sc = shortRowScene(depthBits, shift);
                    sc.texCoords = state > 0;
                    sc.state = [state, &rgb] {
                        glDepthFunc(GL_LEQUAL);
                        if (state) loadTexture(rgb, 256, state == 2, GL_LINEAR);
                    };
                    const char* names[3] = {"smooth", "bilinear", "bilinear, perspective"};
                    compareAll(*f, sc, std::string(names[state]) + (shift ? ", cut" : ""), state ? -1 : 1);
                }
}

// The short rows of the untextured fill under each depth state (the
// groups of a short span keep the depth words and the pixels in EDI and ESI
// by turns, its last group packs the colour lanes in place, and the MMX
// state lasts from span to span): x8r8g8b8 and r5g6b5 over 16- and 32-bit
// depth, unclipped and cut by the window's edge.
TEST(MmxFill, ShortRowsUnderEachDepthState) {
    for (const RasterFormat* f : {&kRasterFormats[2], &kRasterFormats[0]})
        for (const FillCase& c : fillCases()) {
            if (std::string(c.name).compare(0, 5, "blend") == 0) continue;
            for (int depthBits : {16, 32})
                for (float shift : {0.0f, -1.6f}) {
                    RasterScene sc = shortRowScene(depthBits, shift);
                    sc.state = c.set;
                    sc.between = c.between;
                    compareAll(*f, sc, std::string(c.name) + (shift ? ", cut" : ""), c.bound);
                }
        }
}

// The step lanes of s and t that the perspective fill keeps from triangle
// to triangle while their steps stay equal are not those the fill without
// perspective leaves: triangles of other steps drawn under GL_FASTEST between
// two passes of the same quads (all of one texture gradient) under GL_NICEST.
TEST(MmxFill, StepLanesAfterAFillWithoutPerspective) {
    for (const RasterFormat* f : {&kRasterFormats[2], &kRasterFormats[0]}) {
        RasterScene sc = shortRowScene();
        sc.texCoords = true;
        sc.state = [] {
            glDepthFunc(GL_LEQUAL);
            loadTexture(kTexCases[0], 64, true, GL_LINEAR);
        };
        sc.between = [] {
            glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
            glBegin(GL_TRIANGLES);
            for (int i = 0; i < 3; i++) {
                const float x = 4.0f + 22.0f * (float)i, corners[3][2] = {{x, 3}, {x + 20, 6}, {x + 9, 45}};
                for (const auto& c : corners) {
                    glColor4f(0.8f, 0.5f, 0.3f, 1);
                    glTexCoord4f(c[0] * 0.37f, c[1] * 0.21f, 0.0f, 1.0f);
                    glVertex3f(c[0], c[1], 0.9f);
                }
            }
            glEnd();
            glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        };
        compareAll(*f, sc, "bilinear, GL_FASTEST between", -1);
    }
}

// The bilinear fill's lane offsets of s and t carry half a texel, the
// nearest fill's none: quads of equal steps on the affine road drawn with
// one filter, then again with the other (each fill keeps the lanes it made
// while the steps stay equal), both orders, on levels of unequal sides (a
// square level's nearest lanes are interleaved: of another kind anyway).
TEST(MmxFill, StepLanesOfTheOtherFilter) {
    for (GLenum first : {GL_LINEAR, GL_NEAREST})
        for (int side : {64, 256}) {
            const GLenum second = first == GL_LINEAR ? GL_NEAREST : GL_LINEAR;
            RasterScene sc = shortRowScene();
            sc.texCoords = true;
            sc.state = [first, side] {
                glDepthFunc(GL_LEQUAL);
                loadTexture(kTexCases[0], side, true, first);
                const std::vector<GLubyte> img = gltestNoise((size_t)side * side / 2 * 3, 17u);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, side, side / 2, 0, GL_RGB, GL_UNSIGNED_BYTE, img.data());
            };
            sc.between = [second] {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)second);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)second);
            };
            for (const RasterFormat* f : {&kRasterFormats[2], &kRasterFormats[0]})
                compareAll(*f, sc, std::string(first == GL_LINEAR ? "linear, then nearest " : "nearest, then linear ") +
                                       std::to_string(side), -1);
        }
}

// Every texture case over the formats, with and without perspective and
// dither; off the texel grid also flat, and with q varying (with and
// without the depth test: the group loop in eight copies or four; over
// 32- and 24-bit depth values).
void textureCases(bool onGrid) {
    for (const RasterFormat* f : kMmxFormats)
        for (const TexCase& t : kTexCases)
            for (int variant = 0; variant < (onGrid ? 4 : 9); variant++) {
                const bool perspective = (variant & 1) || variant >= 6, dither = variant < 2 || variant >= 5;
                const bool flat = variant == 3, varyingQ = variant >= 4, noDepth = variant == 6;
                RasterScene sc;
                sc.depthBits = variant == 7 ? 32 : variant == 8 ? 24 : 16;
                sc.texCoords = true;
                sc.state = [&t, onGrid, perspective, dither, flat, noDepth] {
                    loadTexture(t, onGrid ? 16 : 32, perspective);
                    if (!dither) glDisable(GL_DITHER);
                    if (flat) glShadeModel(GL_FLAT);
                    if (noDepth) glDisable(GL_DEPTH_TEST);
                };
                if (onGrid) {
                    sc.width = 75;
                    sc.vertices = spanTriangles(1.0f);
                } else {
                    sc.vertices = rasterRandomTriangles(23, 12, sc.width, sc.height);
                    if (!varyingQ)
                        for (RasterVertex& v : sc.vertices) v.s /= v.q, v.t /= v.q, v.q = 1.0f;
                }
                const int bound = !onGrid ? -1 : t.blendSrc ? 2 : 1;
                compareAll(*f, sc, std::string(t.name) + (perspective ? ", perspective" : "") +
                                       (dither ? "" : ", no dither") + (flat ? ", flat" : "") +
                                       (varyingQ ? ", q varying" : "") + (noDepth ? ", no depth test" : ""), bound);
            }
}

// Random triangles with random texture coordinates: colours against the twin
// only (off the texel grid the fill's 16-bit s and t lanes choose the
// chain's texels only near), depth and the pixels drawn against the chain.
TEST(MmxFill, TexturesOffTheTexelGrid) { textureCases(false); }

// On the texel grid (a texel a pixel, pixel centres on texel centres) the
// fill reads the chain's texels: colours near the chain's.
TEST(MmxFill, TexturesOnTheTexelGrid) { textureCases(true); }

// Levels wider than tall and taller than wide: s and t lanes of their own
// (a square level keeps them interleaved), against the twin, and the depth
// and the pixels drawn against the chain.
TEST(MmxFill, LevelsOfUnequalSides) {
    const int sides[][2] = {{32, 8}, {8, 64}};
    for (const RasterFormat* f : kMmxFormats)
        for (const auto& side : sides)
            for (GLenum env : {GL_MODULATE, GL_REPLACE})
                for (bool perspective : {false, true}) {
                    RasterScene sc;
                    sc.texCoords = true;
                    const int w = side[0], h = side[1];
                    sc.state = [w, h, env, perspective] {
                        const std::vector<GLubyte> img = gltestNoise((size_t)w * h * 3, 17u);
                        nearestRgbTexture(w, h, img, env, perspective ? GL_NICEST : GL_FASTEST);
                    };
                    sc.vertices = rasterRandomTriangles(29, 12, sc.width, sc.height);
                    if (!perspective)
                        for (RasterVertex& v : sc.vertices) v.s /= v.q, v.t /= v.q, v.q = 1.0f;
                    compareAll(*f, sc, std::to_string(w) + "x" + std::to_string(h) + (env == GL_MODULATE ? " modulate" : " replace") +
                                           (perspective ? ", perspective" : ""), -1);
                }
}

// The triangles drawn again over another texture of the same size and
// format (the same routine): its texels, not the first one's. RGB texels
// and filtered ones are addressed through the routine's own displacements,
// which the next triangle after the change rewrites (a mipmap's at the
// first span of each level); the mipmaps in perspective, over their levels.
TEST(MmxFill, AnotherTextureOfTheSameState) {
    for (const RasterFormat* f : kMmxFormats)
        for (GLenum filter : {GL_NEAREST, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST_MIPMAP_NEAREST})
            for (GLenum format : {GL_RGB, GL_RGBA})
                for (int side : {32, 256}) {
                    const bool mip = filter != GL_NEAREST && filter != GL_LINEAR;
                    RasterScene sc;
                    sc.texCoords = true;
                    const int comps = format == GL_RGB ? 3 : 4;
                    sc.state = [format, side, comps, filter, mip] {
                        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                        for (GLuint name : {2u, 1u}) {
                            glBindTexture(GL_TEXTURE_2D, name);
                            for (int d = 0, w = side; w >= 1 && (d == 0 || mip); d++, w /= 2) {
                                const std::vector<GLubyte> img = gltestNoise((size_t)w * w * comps, 50u + name + 7 * d);
                                glTexImage2D(GL_TEXTURE_2D, d, (GLint)format, w, w, 0, format, GL_UNSIGNED_BYTE, img.data());
                            }
                            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)filter);
                            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                                            filter == GL_NEAREST || filter == GL_NEAREST_MIPMAP_NEAREST ? GL_NEAREST : GL_LINEAR);
                        }
                        glEnable(GL_TEXTURE_2D);
                        glDepthFunc(GL_LEQUAL);
                        if (mip) glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
                    };
                    sc.between = [] { glBindTexture(GL_TEXTURE_2D, 2); };
                    sc.vertices = rasterRandomTriangles(37, 6, sc.width, sc.height);
                    for (size_t i = 0; i < sc.vertices.size(); i++) {
                        RasterVertex& v = sc.vertices[i];
                        if (!mip) {
                            v.s /= v.q, v.t /= v.q, v.q = 1.0f;
                            continue;
                        }
                        const float k = 0.5f * (float)(1 << (i / 3 % 6)) / (float)side;  // a texel a pixel and less
                        v.s = v.x * k * v.q, v.t = v.y * k * v.q;
                    }
                    compareAll(*f, sc, std::string(format == GL_RGB ? "RGB " : "RGBA ") + std::to_string(side) +
                                           ", filter " + std::to_string(filter), -1);
                }
}

// q varying along x only, s along x and t/q constant: every row of a
// triangle starts its span at the window's edge with the same steps, which
// the fill then takes from its scratch (after the previous row's sub-spans
// changed the lanes' steps).
TEST(MmxFill, PerspectiveRowsOfEqualSteps) {
    for (const RasterFormat* f : kMmxFormats) {
        RasterScene sc;
        sc.texCoords = true;
        sc.state = [] {
            const std::vector<GLubyte> img = gltestNoise(32 * 32 * 3, 41u);
            nearestRgbTexture(32, 32, img, GL_MODULATE, GL_NICEST);
        };
        const float left = -1.0f, right = (float)sc.width + 1.0f, bottom = -1.0f, top = (float)sc.height + 1.0f;
        const auto at = [](float x, float y, float q, float s) {
            return RasterVertex{x, y, 0.2f, {0.9f, 0.7f, 0.8f, 1}, s * q, 0.5f * q, q};
        };
        const RasterVertex a = at(left, bottom, 1.0f, 0.0f), b = at(right, bottom, 4.0f, 3.0f);
        const RasterVertex c = at(right, top, 4.0f, 3.0f), d = at(left, top, 1.0f, 0.0f);
        sc.vertices = {a, b, c, a, c, d};
        compareAll(*f, sc, "rows of equal steps", -1);
    }
}

// A 16 x 16 gradient (red along s, green along t in steps of 16), replacing,
// with perspective.
void gradientTexture() {
    std::vector<GLubyte> img(16 * 16 * 3);
    for (int t = 0; t < 16; t++)
        for (int s = 0; s < 16; s++) {
            GLubyte* p = &img[(t * 16 + s) * 3];
            p[0] = (GLubyte)(s * 16), p[1] = (GLubyte)(t * 16), p[2] = 128;
        }
    nearestRgbTexture(16, 16, img, GL_REPLACE, GL_NICEST);
}

// q varying along y only: each row's span has a q of its own, constant along
// it, and its own s and t steps (the walker keeps a span's steps for the next
// only when its q is the same). Near the chain as on the gradient below.
TEST(MmxFill, PerspectiveRowsOfTheirOwnQ) {
    for (const RasterFormat* f : kMmxFormats) {
        RasterScene sc;
        sc.texCoords = true;
        sc.state = gradientTexture;
        const float w = (float)sc.width, h = (float)sc.height;
        const auto at = [w, h](float x, float y, float q) {
            return RasterVertex{x, y, 0.2f, {0.9f, 0.7f, 0.8f, 1}, x / w * 0.9f * q, y / h * 0.9f * q, q};
        };
        const RasterVertex a = at(-1.0f, -1.0f, 1.0f), b = at(w + 1.0f, -1.0f, 1.0f);
        const RasterVertex c = at(w + 1.0f, h + 1.0f, 4.0f), d = at(-1.0f, h + 1.0f, 4.0f);
        sc.vertices = {a, b, c, a, c, d};
        compareAll(*f, sc, "rows of their own q", f->bits == 8 ? 1 : f->masks ? 5 : 3, 17);
    }
}

// Perspective with q varying: the fill divides at its own sub-spans and the
// chain at its runs of 16, each stepping linearly between, so a pixel's
// texel is the chain's or its neighbour. On a gradient of 16 levels a texel
// (red along s, green along t) that is one step of 2^(n - 4) in an n-bit
// field, one more for the rounding.
TEST(MmxFill, PerspectiveSubSpansNearTheChain) {
    for (const RasterFormat* f : kMmxFormats) {
        RasterScene sc;
        sc.texCoords = true;
        sc.state = gradientTexture;
        sc.vertices = rasterRandomTriangles(23, 12, sc.width, sc.height);
        for (RasterVertex& v : sc.vertices) v.s = v.x / sc.width * 0.9f * v.q, v.t = v.y / sc.height * 0.9f * v.q;
        compareAll(*f, sc, "perspective gradient", f->bits == 8 ? 1 : f->masks ? 5 : 3, 17);
    }
}

// ---- Bilinear texels.

// The texture cases the bilinear fill takes: RGB, RGBA and grey levels
// (luminance, luminance-alpha, intensity).
bool bilinearCase(const TexCase& t) { return !t.paletteFormat; }

// Every bilinear texture case over the formats: off the texel grid (random
// triangles, perspective, q varying, over each depth kind) against the twin,
// depth and pixels drawn against the chain; on the grid (a texel a pixel,
// pixel centres on texel centres: the weights are 0 and the four texels the
// chain's) colours near the chain's.
void bilinearCases(bool onGrid) {
    for (const RasterFormat* f : kMmxFormats)
        for (const TexCase& t : kTexCases)
            for (int variant = 0; variant < (onGrid ? 4 : 8) && bilinearCase(t); variant++) {
                const bool perspective = (variant & 1) || variant >= 5, dither = variant < 2 || variant >= 5;
                const bool flat = variant == 3, varyingQ = variant >= 4;
                RasterScene sc;
                sc.depthBits = variant == 6 ? 32 : variant == 7 ? 24 : 16;
                sc.texCoords = true;
                sc.state = [&t, onGrid, perspective, dither, flat] {
                    loadTexture(t, onGrid ? 16 : 32, perspective, GL_LINEAR);
                    if (!dither) glDisable(GL_DITHER);
                    if (flat) glShadeModel(GL_FLAT);
                };
                if (onGrid) {
                    sc.width = 75;
                    sc.vertices = spanTriangles(1.0f);
                } else {
                    sc.vertices = rasterRandomTriangles(41, 12, sc.width, sc.height);
                    if (!varyingQ)
                        for (RasterVertex& v : sc.vertices) v.s /= v.q, v.t /= v.q, v.q = 1.0f;
                }
                const int bound = !onGrid ? -1 : t.blendSrc ? 2 : 1;
                compareAll(*f, sc, std::string(t.name) + ", bilinear" + (perspective ? ", perspective" : "") +
                                       (dither ? "" : ", no dither") + (flat ? ", flat" : "") +
                                       (varyingQ ? ", q varying" : ""), bound);
            }
}

TEST(MmxFill, BilinearTexturesOffTheTexelGrid) { bilinearCases(false); }
TEST(MmxFill, BilinearTexturesOnTheTexelGrid) { bilinearCases(true); }

// Partial groups of two-byte pixels are merged into their 8 bytes where the
// colour buffer's storage is 8-aligned and a multiple of 8 bytes long (rows
// of 70 pixels, 44 of them), else stored under their mask by maskmovq (45
// rows): the twin's pixels either way, flat and smooth, untextured, nearest
// and bilinear, blended, with depth writes and without.
TEST(MmxFill, PartialGroupsMergedOrMasked) {
    const int states[] = {0, 1, 13, 15};  // smooth, flat, no depth writes, blended
    for (const RasterFormat* f : kMmxFormats)
        for (int height : {44, 45})
            for (int c : states)
                for (GLenum filter : {GLenum(0), GLenum(GL_NEAREST), GLenum(GL_LINEAR)}) {
                    if (f->bits != 16) continue;
                    RasterScene sc;
                    sc.width = 70;
                    sc.height = height;
                    sc.texCoords = filter != 0;
                    const FillCase& k = fillCases()[c];
                    sc.state = [&k, filter] {
                        if (k.set) k.set();
                        if (filter) loadTexture(kTexCases[0], 16, false, filter);
                    };
                    sc.between = k.between;
                    sc.vertices = spanTriangles(1.0f);
                    const RasterImage gen = rasterRender(*f, sc, PATH_GENERATED, true);
                    const RasterImage twin = rasterRender(*f, sc, PATH_TWIN, true);
                    SCOPED_TRACE(std::string(f->name) + ", " + k.name + ", " + std::to_string(height) + " rows" +
                                 (filter == GL_NEAREST ? ", nearest" : filter ? ", bilinear" : ""));
                    ASSERT_TRUE(gen.mmxFill && gen.drawn);
                    EXPECT_EQ(gen.blockStores, height == 44);
                    EXPECT_TRUE(gen.guards);
                    EXPECT_EQ(rasterDifference(gen, twin, sc.width, 2), "");
                }
}

// A gradient of 16 x 16 texels (red along s, green along t) inside one
// repeat, so that no mix wraps: the fill's 16-bit lanes and 8-bit weights
// against the chain's 16.16 coordinates, a few steps of the field apart
// wherever the triangles lie, affine, in perspective and with q varying.
TEST(MmxFill, BilinearGradientNearTheChain) {
    for (const RasterFormat* f : kMmxFormats)
        for (int variant = 0; variant < 3; variant++) {
            RasterScene sc;
            sc.texCoords = true;
            sc.state = [variant] {
                gradientTexture();
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glHint(GL_PERSPECTIVE_CORRECTION_HINT, variant ? GL_NICEST : GL_FASTEST);
            };
            sc.vertices = rasterRandomTriangles(53, 12, sc.width, sc.height);
            for (RasterVertex& v : sc.vertices) {
                if (variant < 2) v.q = 1.0f;
                v.s = (0.05f + v.x / sc.width * 0.9f) * v.q, v.t = (0.05f + v.y / sc.height * 0.9f) * v.q;
            }
            compareAll(*f, sc, variant == 0 ? "bilinear gradient" : variant == 1 ? "bilinear gradient, perspective"
                                                                                   : "bilinear gradient, q varying",
                       f->bits == 8 ? 1 : 2);
        }
}

// Levels of unequal sides and of one texel's width or height: the columns
// and rows wrap at their own sizes.
TEST(MmxFill, BilinearLevelsOfUnequalSides) {
    const int sides[][2] = {{32, 8}, {8, 64}, {1, 16}, {16, 1}, {256, 4}};
    for (const RasterFormat* f : kMmxFormats)
        for (const auto& side : sides)
            for (GLenum env : {GL_MODULATE, GL_REPLACE}) {
                RasterScene sc;
                sc.texCoords = true;
                const int w = side[0], h = side[1];
                sc.state = [w, h, env] {
                    const std::vector<GLubyte> img = gltestNoise((size_t)w * h * 3, 19u);
                    nearestRgbTexture(w, h, img, env, GL_FASTEST);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                };
                sc.vertices = rasterRandomTriangles(43, 12, sc.width, sc.height);
                for (RasterVertex& v : sc.vertices) v.s /= v.q, v.t /= v.q, v.q = 1.0f;
                compareAll(*f, sc, std::to_string(w) + "x" + std::to_string(h) + " bilinear" +
                                       (env == GL_MODULATE ? " modulate" : " replace"), -1);
            }
}

// The weights of one lane's square (__glMmxBilinearOf) for every pair of
// fractions, summing to the sums of one level (256, 257) and to the shares
// of two MIPMAP_LINEAR levels (__glMmxLevelShares, every blend factor):
// none below 0 (a weight wrapping to 65535 would add a whole texel
// 255 times), together exactly the share, each within 2 of the share times
// the product of its fractions.
TEST(MmxFill, BilinearWeightsOfEveryFractionAndShare) {
    std::vector<GLint> sums = {256, 257};
    for (GLint f = 0; f < 256; f++)
        for (bool replace : {false, true}) {
            GLint shares[2];
            __glMmxLevelShares(f, replace, shares);
            EXPECT_EQ(shares[0] + shares[1], replace ? 256 : 257) << "f " << f;
            EXPECT_NEAR(shares[0], f * (replace ? 256.0 : 257.0) / 256.0, 0.5) << "f " << f;
            if (f % 17 == 0) sums.push_back(shares[0]), sums.push_back(shares[1]);
        }
    int bad = 0;
    for (GLint sum : sums)
        for (GLuint fs = 0; fs < 256; fs++)
            for (GLuint ft = 0; ft < 256; ft++) {
                // A level of 256 x 256: the fractions are the low bytes of u = s less half a texel.
                GLushort index[4], w[4];
                __glMmxBilinearOf((GLushort)(fs + 0x80 + 0x1200), (GLushort)(ft + 0x80 + 0x3400), 8, 8, sum, index, w);
                const double a = fs / 256.0, b = ft / 256.0;
                const double ideal[4] = {(1 - a) * (1 - b) * sum, a * (1 - b) * sum, (1 - a) * b * sum, a * b * sum};
                GLint total = 0;
                for (int k = 0; k < 4; k++) {
                    total += w[k];
                    if ((w[k] > sum || fabs(w[k] - ideal[k]) > 2) && bad++ < 5)
                        ADD_FAILURE() << "sum " << sum << ", fs " << fs << ", ft " << ft << ": weight " << k << " "
                                      << w[k] << " for " << ideal[k];
                }
                if (total != sum && bad++ < 5)
                    ADD_FAILURE() << "sum " << sum << ", fs " << fs << ", ft " << ft << ": weights sum to " << total;
                if (index[0] != (GLushort)(0x12 + 0x34 * 256) && bad++ < 5) ADD_FAILURE() << "index " << index[0];
            }
    EXPECT_EQ(bad, 0);
}

// A 2 x 2 level magnified 16 times over the window, replaced, without
// dither: each pixel is GL's bilinear mix of the four texels (repeated) at
// its centre, within a step of the field, 2.5 of a byte (the 8-bit weights
// and the field's truncation), so that a weight taken from the wrong
// fraction, the wrong corner or a wrong wrap shows.
TEST(MmxFill, BilinearWeightsOfAMagnifiedLevel) {
    const GLubyte texels[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};
    for (const RasterFormat* f : kMmxFormats) {
        RasterScene sc;
        sc.width = 64, sc.height = 48;
        sc.texCoords = true;
        sc.state = [&texels] {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
            glEnable(GL_TEXTURE_2D);
            glDisable(GL_DITHER);
        };
        // s = x / 32 and t = y / 32 texture widths: 16 pixels a texel.
        const float w = (float)sc.width, h = (float)sc.height;
        const auto at = [](float x, float y) { return RasterVertex{x, y, 0.5f, {1, 1, 1, 1}, x / 32, y / 32, 1}; };
        const RasterVertex a = at(0, 0), b = at(w, 0), c = at(w, h), d = at(0, h);
        sc.vertices = {a, b, c, a, c, d};
        for (RasterPath path : {PATH_GENERATED, PATH_TWIN}) {
            SCOPED_TRACE(std::string(f->name) + (path == PATH_TWIN ? ", twin" : ", routine"));
            const RasterImage im = rasterRender(*f, sc, path, true);
            ASSERT_TRUE(im.mmxFill);
            const RasterFields fields = rasterFields(*f);
            const int* bits = fields.bits, *pos = fields.pos;
            int bad = 0;
            double worst = 0;
            for (int y = 0; y < sc.height; y++)
                for (int x = 0; x < sc.width; x++) {
                    // GL: u = s x 2 - 1/2 texels, the mix of columns floor(u) and floor(u) + 1 (mod 2).
                    const double u = (x + 0.5) / 16.0 - 0.5, v = (y + 0.5) / 16.0 - 0.5;
                    const int i0 = (int)floor(u), j0 = (int)floor(v);
                    const double a = u - i0, b = v - j0;
                    const GLuint pixel = rasterPixel(im, *f, sc.width, x, y);
                    for (int ch = 0; ch < 3; ch++) {
                        const auto tx = [&](int i, int j) { return texels[j & 1][i & 1][ch] / 255.0; };
                        const double g = (1 - a) * (1 - b) * tx(i0, j0) + a * (1 - b) * tx(i0 + 1, j0) +
                                         (1 - a) * b * tx(i0, j0 + 1) + a * b * tx(i0 + 1, j0 + 1);
                        const int m = (1 << bits[ch]) - 1, got = (int)(pixel >> pos[ch]) & m;
                        worst = std::max(worst, fabs(got - g * m));
                        if (fabs(got - g * m) > (m == 255 ? 2.5 : 1.0) && bad++ < 3)
                            ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << ch << ": " << got
                                          << " for " << g * m;
                    }
                }
            EXPECT_EQ(bad, 0);
            if (getenv("RASTER_WORST")) printf("worst %.2f %s\n", worst, f->name);
        }
    }
}

// Without the MMX extensions (pmulhuw, pshufw and the rest) the fill takes
// no bilinear texture: the chain draws it.
TEST(MmxFill, BilinearTexelsNeedTheMmxExtensions) {
    const GLint saved = __glOgHasMmxExt;
    for (GLint ext : {1, 0}) {
        SCOPED_TRACE(ext ? "extensions" : "no extensions");
        __glOgHasMmxExt = ext;
        RasterScene sc;
        sc.texCoords = true;
        sc.state = [] { loadTexture(kTexCases[0], 16, false, GL_LINEAR); };
        sc.vertices = rasterRandomTriangles(47, 4, sc.width, sc.height);
        const RasterImage im = rasterRender(*kMmxFormats[0], sc, PATH_GENERATED, true);
        EXPECT_TRUE(im.drawn);
        EXPECT_EQ(im.mmxFill, ext != 0);
    }
    __glOgHasMmxExt = saved;
}

// ---- Mipmaps.

const GLenum kMipFilters[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR,
                              GL_LINEAR_MIPMAP_LINEAR};
const char* mipName(GLenum min) {
    switch (min) {
    case GL_NEAREST_MIPMAP_NEAREST: return "NEAREST_MIPMAP_NEAREST";
    case GL_LINEAR_MIPMAP_NEAREST: return "LINEAR_MIPMAP_NEAREST";
    case GL_NEAREST_MIPMAP_LINEAR: return "NEAREST_MIPMAP_LINEAR";
    case GL_LINEAR: return "LINEAR";
    default: return "LINEAR_MIPMAP_LINEAR";
    }
}

// Every level of a width x height texture of internal format `internal` (RGB,
// RGBA, luminance, luminance-alpha or intensity) from level(d, x, y,
// channel), under min and mag, perspective-correct.
void mipmappedTexture(int width, int height, GLenum internal, GLenum min, GLenum mag, GLenum env,
                      const std::function<GLubyte(int, int, int, int)>& level) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = internal == GL_INTENSITY ? GL_LUMINANCE : internal;
    const int comps = componentsOf(format);
    for (int d = 0, w = width, h = height;; d++, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        std::vector<GLubyte> img((size_t)w * h * comps);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                for (int c = 0; c < comps; c++) img[((size_t)y * w + x) * comps + c] = level(d, x, y, c);
        glTexImage2D(GL_TEXTURE_2D, d, (GLint)internal, w, h, 0, format, GL_UNSIGNED_BYTE, img.data());
        if (w == 1 && h == 1) break;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)mag);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLint)env);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
}

// Noise of its own on each level.
GLubyte noiseTexel(int d, int x, int y, int c) {
    return (GLubyte)(((GLuint)x * 73856093u ^ (GLuint)y * 19349663u ^ (GLuint)(d * 4 + c) * 83492791u) >> 13);
}

// Every mipmap filter beside either magnification filter, RGB and RGBA,
// modulated and replaced, square and of unequal sides, over random
// triangles whose scales pass from magnified to the last level, with q
// constant and varying: the routine and its twin identical, depth and the
// pixels drawn as the chain's.
const char* formatName(GLenum internal) {
    switch (internal) {
    case GL_RGB: return "RGB";
    case GL_RGBA: return "RGBA";
    case GL_LUMINANCE: return "luminance";
    case GL_LUMINANCE_ALPHA: return "luminance-alpha";
    default: return "intensity";
    }
}

// A mipmap of `internal` under min and mag over random triangles whose scales
// pass from magnified to the last level, with q constant and varying.
void mipmapScenes(const RasterFormat& f, GLenum min, GLenum mag, GLenum internal, GLenum env, int width, int height) {
    for (bool varyingQ : {false, true}) {
        RasterScene sc;
        sc.texCoords = true;
        sc.state = [=] { mipmappedTexture(width, height, internal, min, mag, env, noiseTexel); };
        sc.vertices = rasterRandomTriangles(59, 12, sc.width, sc.height);
        for (size_t i = 0; i < sc.vertices.size(); i++) {
            RasterVertex& v = sc.vertices[i];
            // Scales from about a texel a pixel to a whole texture a pixel.
            const float k = 0.02f * (float)(1 << (i / 3 % 6));
            if (!varyingQ) v.q = 1.0f;
            v.s = v.x * k * v.q, v.t = v.y * k * v.q;
        }
        compareAll(f, sc, std::string(mipName(min)) + (mag == GL_LINEAR ? ", mag LINEAR, " : ", ") +
                              formatName(internal) + (env == GL_REPLACE ? ", replace" : ", modulate") +
                              (height != width ? ", 32 x 8" : "") + (varyingQ ? ", q varying" : ""),
                   -1);
    }
}

TEST(MmxFill, MipmapFilters) {
    for (const RasterFormat* f : kMmxFormats)
        for (GLenum min : kMipFilters)
            for (GLenum mag : {GL_NEAREST, GL_LINEAR})
                for (int variant = 0; variant < 6; variant++) {
                    const GLenum format = variant & 1 ? GL_RGBA : GL_RGB, env = variant & 2 ? GL_REPLACE : GL_MODULATE;
                    mipmapScenes(*f, min, mag, format, env, 32, variant >= 4 ? 8 : 32);
                }
}

// Grey mipmaps under the filters that read every texel bilinear (the
// linear-mipmap filters beside GL_LINEAR): the fill reads their padded
// copies' RGB and RGBA texels.
TEST(MmxFill, GreyMipmapsOfBilinearTexels) {
    for (const RasterFormat* f : kMmxFormats)
        for (GLenum min : {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR})
            for (GLenum internal : {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_INTENSITY})
                for (GLenum env : {GL_MODULATE, GL_REPLACE}) mipmapScenes(*f, min, GL_LINEAR, internal, env, 32, 8);
}

// Runs of whole blocks under the filters whose texels the run's copies call
// (bilinear, a mipmap's two bilinear levels), unblended and blended (the
// copies call the group's colour; grey texels blended as a lightmap is):
// covers parallel to the window (one depth
// word a span) and sloped, over their own words and over words one above but
// for one pixel a row, q constant and varying: routine and twin identical,
// depth and the pixels drawn as the chain's.
TEST(MmxFill, RunsOfWholeBlocksFiltered) {
    const struct {
        const char* name;
        float z0, z1;
        GLenum func;
        bool raised;
    } cases[] = {
        {"parallel, GL_LESS over its own words", 0.3f, 0.3f, GL_LESS, false},
        {"parallel, GL_LEQUAL over its own words", 0.3f, 0.3f, GL_LEQUAL, false},
        {"parallel, GL_LEQUAL over words one above, one a row equal", -0.6f, -0.6f, GL_LEQUAL, true},
        {"sloped, GL_LEQUAL over its own words", 0.7f, -0.4f, GL_LEQUAL, false},
        {"sloped, GL_LESS over words one above, one a row equal", -0.9f, 0.8f, GL_LESS, true},
    };
    for (const RasterFormat* f : {kMmxFormats[0], kMmxFormats[3]})
        for (const auto& c : cases)
            for (GLenum min : {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR})
                for (int blend = 0; blend < 3; blend++)
                    for (float q1 : {1.0f, 2.5f}) {
                        RasterScene sc;
                        sc.width = 200;
                        sc.height = 10;
                        sc.texCoords = true;
                        const GLenum func = c.func;
                        sc.state = [func, min, blend] {
                            // (Blended twice: a lightmap's state, grey texels.)
                            const GLenum format = blend == 2 ? GL_LUMINANCE : GL_RGB;
                            mipmappedTexture(32, 32, format, min, GL_LINEAR, blend == 2 ? GL_REPLACE : GL_MODULATE,
                                             noiseTexel);
                            glClearDepth(1.0), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(func);
                            if (blend == 1) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), glEnable(GL_BLEND);
                            if (blend == 2) glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR), glEnable(GL_BLEND);
                        };
                        if (c.raised)
                            sc.between = [] {
                                changeStoredWords(
                                    [](int x, int y, GLuint w) { return x == (y * 37 + 3) % 200 ? w : w + 1; });
                            };
                        else
                            sc.between = [] {};
                        sc.vertices = cover(sc.width, sc.height, c.z0, c.z1);
                        for (RasterVertex& v : sc.vertices) {
                            const bool right = v.x > 0, top = v.y > 0;
                            v.q = right ? q1 : 1.0f;
                            v.s = (right ? 7.0f : 0.0f) * v.q;
                            v.t = (top ? 0.5f : 0.0f) * v.q;
                            v.c[3] = right ? 0.2f : 0.9f;
                        }
                        compareAll(*f, sc,
                                   std::string(c.name) + (min == GL_LINEAR ? ", LINEAR" : ", LINEAR_MIPMAP_LINEAR") +
                                       (blend == 1 ? ", blended" : blend ? ", luminance blended as a lightmap" : "") +
                                       (q1 != 1.0f ? ", q varying" : ""),
                                   -1);
                    }
}

// Spans of rows of one t (t constant along each row: a quad parallel to the
// window with the texture's rows along the window's) read their two rows of
// each level through texel code of their own: quads whose t runs over the
// wrap and backwards, beside triangles whose t changes along the rows a
// little (t lanes still constant) and more, over bilinear and two-level
// filters, RGB, RGBA and grey, levels square and not, modulated and replaced, q
// constant and varying: routine and twin identical, depth and the pixels
// drawn as the chain's.
TEST(MmxFill, RowsOfOneT) {
    const struct {
        int width, height;
        GLenum format, min, env;
    } textures[] = {
        {16, 16, GL_RGB, GL_LINEAR, GL_MODULATE},
        {32, 8, GL_RGBA, GL_LINEAR, GL_REPLACE},
        {8, 64, GL_RGB, GL_LINEAR, GL_REPLACE},
        {32, 32, GL_RGB, GL_LINEAR_MIPMAP_LINEAR, GL_MODULATE},
        {64, 16, GL_RGBA, GL_LINEAR_MIPMAP_LINEAR, GL_REPLACE},
        {16, 32, GL_RGB, GL_LINEAR_MIPMAP_NEAREST, GL_MODULATE},
        {16, 16, GL_LUMINANCE, GL_LINEAR, GL_REPLACE},
        {32, 8, GL_LUMINANCE_ALPHA, GL_LINEAR, GL_MODULATE},
        {32, 32, GL_INTENSITY, GL_LINEAR_MIPMAP_LINEAR, GL_MODULATE},
    };
    for (const RasterFormat* f : kMmxFormats)
        for (const auto& tx : textures)
            for (bool varyingQ : {false, true}) {
                RasterScene sc;
                sc.width = 90;
                sc.height = 40;
                sc.texCoords = true;
                sc.state = [tx] {
                    mipmappedTexture(tx.width, tx.height, tx.format, tx.min, GL_LINEAR, tx.env, noiseTexel);
                    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
                };
                const auto quad = [&](float x0, float y0, float x1, float y1, float s0, float s1, float t0, float t1,
                                      float dt) {
                    const auto at = [&](float x, float y, float s, float t) {
                        return RasterVertex{x, y, 0.3f, {0.9f, 0.6f, 0.4f, 1}, s, t, 1};
                    };
                    const RasterVertex a = at(x0, y0, s0, t0), b = at(x1, y0, s1, t0 + dt);
                    const RasterVertex c = at(x1, y1, s1, t1 + dt), d = at(x0, y1, s0, t1);
                    sc.vertices.insert(sc.vertices.end(), {a, b, c, a, c, d});
                };
                quad(-0.5f, -0.5f, 45.3f, 19.7f, -1.3f, 2.1f, -0.7f, 0.9f, 0.0f);  // over the wrap
                quad(45.6f, 0.2f, 90.5f, 20.1f, 3.2f, -0.4f, 1.6f, 0.1f, 0.0f);    // both backwards
                quad(0.3f, 20.4f, 44.7f, 40.5f, 0.1f, 0.8f, 0.2f, 0.7f, 0.0004f);  // t changing a little
                quad(45.2f, 20.6f, 90.5f, 40.5f, 0.1f, 1.4f, 0.2f, 0.9f, 0.3f);    // t changing
                if (varyingQ)
                    for (size_t i = 0; i < sc.vertices.size(); i++) {
                        RasterVertex& v = sc.vertices[i];
                        const float q = v.x > 40 ? 1.7f : 1.0f;
                        v.s *= q, v.t *= q, v.q = q;
                    }
                compareAll(*f, sc,
                           std::to_string(tx.width) + "x" + std::to_string(tx.height) + " " +
                               (tx.format == GL_RGBA ? "RGBA, " : "RGB, ") + mipName(tx.min) +
                               (tx.env == GL_REPLACE ? ", replace" : ", modulate") + (varyingQ ? ", q varying" : ""),
                           -1);
            }
}

// A routine too large for its entry is made again without its unchecked
// blocks (after the rows clipped): that form draws what the routine with them
// draws, and what the twin draws, over spans of whole blocks whose lanes all
// pass and blocks with failing lanes, untextured, nearest, bilinear, two
// bilinear levels, blended.
TEST(MmxFill, CompactRoutineIsTheRoutine) {
    const struct {
        const char* name;
        std::function<void()> set;
        bool tex;
    } states[] = {
        {"smooth", [] {}, false},
        {"nearest", [] { modulatedTexture16(GL_NEAREST); }, true},
        {"linear", [] { modulatedTexture16(GL_LINEAR); }, true},
        {"linear, blended",
         [] { modulatedTexture16(GL_LINEAR), glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), glEnable(GL_BLEND); },
         true},
        {"two linear levels",
         [] {
             mipmappedTexture(32, 32, GL_RGB, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_MODULATE, noiseTexel);
         },
         true},
    };
    for (const RasterFormat* f : {kMmxFormats[0], kMmxFormats[3]})
        for (const auto& st : states)
            for (bool raised : {false, true}) {
                SCOPED_TRACE(std::string(f->name) + ", " + st.name + (raised ? ", words raised" : ""));
                RasterScene sc;
                sc.width = 200;
                sc.height = 12;
                sc.texCoords = st.tex;
                sc.state = [&st] { st.set(), glDepthFunc(GL_LEQUAL); };
                sc.between = [raised] {
                    if (raised)
                        changeStoredWords([](int x, int y, GLuint w) { return x == (y * 37 + 3) % 200 ? w : w + 1; });
                };
                sc.vertices = cover(sc.width, sc.height, 0.7f, -0.4f);
                for (RasterVertex& v : sc.vertices) {
                    v.s = (v.x > 0 ? 5.0f : 0.0f), v.t = (v.y > 0 ? 3.0f : 0.0f);
                    v.c[3] = v.x > 0 ? 0.3f : 0.8f;
                }
                const RasterImage full = rasterRender(*f, sc, PATH_GENERATED, true);
                __glOgMmxCompact = 1;
                const RasterImage compact = rasterRender(*f, sc, PATH_GENERATED, true);
                __glOgMmxCompact = 0;
                const RasterImage twin = rasterRender(*f, sc, PATH_TWIN, true);
                ASSERT_TRUE(full.mmxFill && compact.mmxFill && full.drawn);
                EXPECT_EQ(rasterDifference(full, compact, sc.width, f->bits / 8), "");
                EXPECT_EQ(rasterDifference(compact, twin, sc.width, f->bits / 8), "");
            }
}

// Texels of a level changed between two passes by sub-images over its first
// and last columns and rows and its corners: the fill reads the new texels
// at once, its squares across the level's edges too (bilinear texels come
// from the level's padded copy, which the sub-images reach), as the twin
// reads the level itself; without mipmaps, and on two levels of a mipmap.
TEST(MmxFill, BilinearTexelsAfterSubImagesAtTheEdges) {
    for (const RasterFormat* f : {kMmxFormats[0], kMmxFormats[3]})
        for (GLenum min : {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR})
            for (GLenum internal : {GL_RGB, GL_RGBA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_INTENSITY}) {
                RasterScene sc;
                sc.texCoords = true;
                sc.state = [min, internal] {
                    mipmappedTexture(16, 8, internal, min, GL_LINEAR, GL_REPLACE, noiseTexel);
                    glDepthFunc(GL_LEQUAL);
                    glDisable(GL_DITHER);
                };
                const GLenum format = internal == GL_INTENSITY ? GL_LUMINANCE : internal;
                sc.between = [format] {
                    const int comps = componentsOf(format);
                    struct Sub {
                        int level, x, y, w, h;
                    };
                    const Sub subs[] = {{0, 0, 0, 1, 1}, {0, 15, 7, 1, 1}, {0, 0, 3, 1, 4},  {0, 15, 0, 1, 3},
                                        {0, 4, 0, 8, 1}, {0, 2, 7, 13, 1}, {1, 0, 0, 8, 1}, {1, 7, 1, 1, 3}};
                    unsigned seed = 7;
                    for (const Sub& s : subs) {
                        std::vector<GLubyte> img((size_t)s.w * s.h * comps);
                        for (GLubyte& b : img) b = (GLubyte)((seed = seed * 1103515245u + 12345u) >> 23 | 0x80);
                        glTexSubImage2D(GL_TEXTURE_2D, s.level, s.x, s.y, s.w, s.h, format, GL_UNSIGNED_BYTE,
                                        img.data());
                    }
                };
                sc.vertices = rasterRandomTriangles(61, 12, sc.width, sc.height);
                for (size_t i = 0; i < sc.vertices.size(); i++) {
                    RasterVertex& v = sc.vertices[i];
                    // About a texel a pixel to four: levels 0 to 2, many squares across the edges.
                    const float k = (i / 3 % 2 ? 0.07f : 0.2f) / 16;
                    v.s = (v.x * k - 0.3f) * v.q, v.t = (v.y * k * 2 + 0.45f) * v.q;
                }
                compareAll(*f, sc, std::string(min == GL_LINEAR ? "LINEAR, " : "LINEAR_MIPMAP_LINEAR, ") +
                                       formatName(internal), -1);
            }
}

// Levels of one colour each (a wrong level or blend weight shows) on a quad
// over the window at known scales: texels a pixel rho, the level of detail
// lambda half the log2 of rho^2 with the mantissa as a linear fraction. The
// nearest-level filters take level floor(lambda + 1/2) rounded down at a
// half (0 when magnified), the linear ones blend floor(lambda) and the next
// by its fraction (the last level past it); replaced, without dither, each
// pixel within a step of the field of that colour (2.5 of a byte).
TEST(MmxFill, MipmapLevelsAtKnownScales) {
    const GLubyte tint[7][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0},
                                {0, 255, 255}, {255, 0, 255}, {128, 128, 128}};
    const float scales[] = {0.5f, 1.0f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 6.0f, 20.0f, 100.0f};
    const int side = 64;
    for (const RasterFormat* f : kMmxFormats)
        for (GLenum min : kMipFilters)
            for (float rho : scales) {
                RasterScene sc;
                sc.width = 40, sc.height = 24;
                sc.texCoords = true;
                sc.state = [&tint, min] {
                    mipmappedTexture(side, side, GL_RGB, min, GL_NEAREST, GL_REPLACE,
                                     [&tint](int d, int, int, int c) { return tint[d][c]; });
                    glDisable(GL_DITHER);
                };
                const float w = (float)sc.width + 2, h = (float)sc.height + 2, k = rho / side;
                const auto at = [k](float x, float y) { return RasterVertex{x, y, 0.5f, {1, 1, 1, 1}, x * k, y * k, 1}; };
                const RasterVertex a = at(-1, -1), b = at(w, -1), c = at(w, h), d = at(-1, h);
                sc.vertices = {a, b, c, a, c, d};
                // lambda from the float's bits of rho^2: (exponent + mantissa) / 2.
                const float L = rho * rho;
                GLuint bits;
                memcpy(&bits, &L, 4);
                const double lambda = ((double)(bits >> 23) - 127.0 + (double)(bits & 0x7FFFFF) / 8388608.0) / 2.0;
                double mix[7] = {};
                const bool linear = min == GL_NEAREST_MIPMAP_LINEAR || min == GL_LINEAR_MIPMAP_LINEAR;
                if (!(L > 1.0f)) mix[0] = 1;
                else if (!linear) mix[std::min(6, (int)ceil(lambda + 0.5) - 1)] = 1;
                else if (lambda >= 6) mix[6] = 1;
                else {
                    const int lo = (int)floor(lambda);
                    mix[lo + 1] = lambda - lo, mix[lo] = 1 - (lambda - lo);
                }
                for (RasterPath path : {PATH_GENERATED, PATH_TWIN}) {
                    SCOPED_TRACE(std::string(f->name) + ", " + mipName(min) + ", rho " + std::to_string(rho) +
                                 (path == PATH_TWIN ? ", twin" : ", routine"));
                    const RasterImage im = rasterRender(*f, sc, path, true);
                    ASSERT_TRUE(im.mmxFill);
                    const RasterFields fields = rasterFields(*f);
                    const int* bits = fields.bits, *pos = fields.pos;
                    int bad = 0;
                    double worst = 0;
                    for (int y = 0; y < sc.height; y++)
                        for (int x = 0; x < sc.width; x++) {
                            const GLuint pixel = rasterPixel(im, *f, sc.width, x, y);
                            for (int ch = 0; ch < 3; ch++) {
                                double g = 0;
                                for (int d = 0; d < 7; d++) g += mix[d] * tint[d][ch] / 255.0;
                                const int m = (1 << bits[ch]) - 1, got = (int)(pixel >> pos[ch]) & m;
                                // The 8-bit fraction of lambda and the field's truncation: a step and a little.
                                worst = std::max(worst, fabs(got - g * m));
                                if (fabs(got - g * m) > (m == 255 ? 2.5 : 1.1) && bad++ < 3)
                                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << ch << ": " << got
                                                  << " for " << g * m;
                            }
                        }
                    EXPECT_EQ(bad, 0);
                    if (getenv("RASTER_WORST")) printf("worst %.2f %s\n", worst, f->name);
                }
            }
}

// ---- A processor with MMX alone.

// The op codes the generators write (the encoder's hook), in order.
std::vector<GLuint>* writtenOps;
void noteOp(GlContext*, const uint8_t*, const uint8_t*, GLuint op, const GlOgNode*, const GlOgNode*) {
    writtenOps->push_back(op);
}
bool usesMmxExtensions(const std::vector<GLuint>& ops) {
    for (GLuint op : ops)
        if (op == GL_OG_Pshufw0 || op == GL_OG_Pshufw1 || op == GL_OG_Pshufw10 || op == GL_OG_Pshufw3 || op == GL_OG_Pshufw13 || (op >= GL_OG_Pextrw0 && op <= GL_OG_Pextrw3) ||
            op == GL_OG_Pmulhuw || op == GL_OG_Pminub || op == GL_OG_Pminsw || op == GL_OG_Maskmovq)
            return true;
    return false;
}

// Where MMX is present without the MMX extensions (an MMX processor without
// SSE faults on pshufw, pextrw, pmulhuw, pminub, pminsw and maskmovq) no generated
// routine uses them: the x86 fill and the MMX depth stage draw, with the same
// pixels as without MMX. With the extensions the MMX fill writes them.
TEST(MmxFill, MmxAloneWritesNoMmxExtensions) {
    const GLint saved = __glOgHasMmxExt;
    std::vector<GLuint> ops;
    writtenOps = &ops;
    struct Case {
        const char* what;
        std::function<void()> state;
        bool textured;
    };
    const Case cases[] = {
        {"smooth", [] {}, false},
        {"depth GREATER, no dither", [] { glClearDepth(0.0), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(GL_GREATER), glDisable(GL_DITHER); }, false},
        {"blend", [] { glEnable(GL_BLEND), glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }, false},
        {"RGB modulate", [] { loadTexture(kTexCases[0], 16, false); }, true},
        {"RGBA modulate, perspective", [] { loadTexture(kTexCases[3], 16, true); }, true},
        {"RGB palette replace", [] { loadTexture(kTexCases[9], 16, false); }, true},
        {"RGBA modulate, blend", [] { loadTexture(kTexCases[11], 16, false); }, true},
        {"RGB bilinear", [] { loadTexture(kTexCases[0], 16, false, GL_LINEAR); }, true},
    };
    for (const RasterFormat* f : kMmxFormats)
        for (const Case& c : cases)
            for (int depthBits : {16, 32}) {
                SCOPED_TRACE(std::string(f->name) + ", " + c.what + ", depth " + std::to_string(depthBits));
                RasterScene sc;
                sc.depthBits = depthBits;
                sc.texCoords = c.textured;
                sc.state = c.state;
                sc.vertices = rasterRandomTriangles(23, 6, sc.width, sc.height);
                for (GLint ext : {1, 0}) {
                    __glOgHasMmxExt = ext;
                    ops.clear();
                    __glOgEncodeHook = noteOp;
                    const RasterImage im = rasterRender(*f, sc, PATH_GENERATED, true);
                    __glOgEncodeHook = nullptr;
                    EXPECT_TRUE(im.drawn);
                    EXPECT_EQ(usesMmxExtensions(ops), ext != 0) << (ext ? "extensions" : "MMX alone");
                    EXPECT_EQ(im.mmxFill, ext != 0);
                    if (!ext) {
                        const RasterImage without = rasterRender(*f, sc, PATH_GENERATED, false);
                        EXPECT_EQ(rasterDifference(im, without, sc.width, f->bits / 8), "") << "against no MMX";
                    }
                }
            }
    writtenOps = nullptr;
    __glOgHasMmxExt = saved;
}


// ---- q constant over a triangle: s/q and t/q affine on screen.

// A 64 x 64 RGB texture (and its levels) periodic in both directions and
// smooth across its wrap: neighbouring texels differ by at most 10 levels,
// so that texels a little off the chain's stay near its colours anywhere,
// and a texture coordinate wrong by a fraction of a repeat does not.
GLubyte periodicTexel(int d, int x, int y, int c) {
    const double k = 2.0 * 3.14159265358979 / 64.0 * (double)(1 << d);
    const double v = c == 0 ? 100.0 * std::cos(k * x) : c == 1 ? 100.0 * std::cos(k * y) : 60.0 * std::sin(k * (x + y));
    return (GLubyte)std::lround(128.0 + v);
}

// Triangles of q constant (1, or 3.7 as under glFrustum parallel to the
// near plane) beside triangles whose q varies by 2^-10 of itself along x,
// along y or both (the fill divides those at their own rows), over
// coordinates near 0, negative, and large (300 repeats), magnified and
// minified, under GL_REPEAT and GL_CLAMP and each filter kind: the routine
// and its twin identical, near the chain. A triangle of varying q stepped
// as affine lands its texels a fraction of a repeat away.
TEST(MmxFill, AffineTrianglesBesidePerspectiveOnes) {
    struct Filter {
        const char* name;
        GLenum min, mag;
        int bound;
    };
    const Filter filters[] = {{"NEAREST", GL_NEAREST, GL_NEAREST, 4}, {"LINEAR", GL_LINEAR, GL_LINEAR, 3},
                              {"LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 4}};
    const float offsets[] = {0.1f, -37.3f, 300.6f};
    const float scales[] = {0.004f, 0.047f};  // a quarter of a texel a pixel, three texels a pixel
    for (const RasterFormat* f : kMmxFormats)
        for (const Filter& filter : filters)
            for (GLenum wrap : {GL_REPEAT, GL_CLAMP})
                for (float q : {1.0f, 3.7f})
                    for (float offset : offsets)
                        for (float k : scales) {
                            RasterScene sc;
                            sc.texCoords = true;
                            sc.state = [filter, wrap] {
                                mipmappedTexture(64, 64, GL_RGB, filter.min, filter.mag, GL_MODULATE, periodicTexel);
                                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLint)wrap);
                                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLint)wrap);
                            };
                            sc.vertices = rasterRandomTriangles(61, 16, sc.width, sc.height);
                            for (size_t i = 0; i < sc.vertices.size(); i++) {
                                RasterVertex& v = sc.vertices[i];
                                const int kind = (int)(i / 3 % 4), corner = (int)(i % 3);
                                // Kinds 1 to 3: q varies with x, with y, or with both (one corner's q off).
                                const float dq = kind == 0 ? 0.0f : kind == 1 ? v.x : kind == 2 ? v.y : corner == 2;
                                v.q = q * (1.0f + dq / 1024.0f / (kind == 3 ? 1.0f : 80.0f));
                                v.s = (offset + v.x * k) * v.q, v.t = (offset * 0.5f + v.y * k) * v.q;
                            }
                            SCOPED_TRACE(std::string(f->name) + ", " + filter.name +
                                         (wrap == GL_CLAMP ? ", clamp" : ", repeat") + ", q " + std::to_string(q) +
                                         ", offset " + std::to_string(offset) + ", scale " + std::to_string(k));
                            const RasterImage gen = rasterRender(*f, sc, PATH_GENERATED, true);
                            const RasterImage cpp = rasterRender(*f, sc, PATH_CPP, true);
                            EXPECT_TRUE(gen.drawn);
                            EXPECT_EQ(gen.mmxFill, wrap == GL_REPEAT) << "the MMX fill takes repeated levels";
                            rasterExpectGenerated(*f, sc, gen, cpp, true, filter.bound);
                        }
}


// Slivers of q constant inside the view (the affine road's unclipped rows):
// under 1.5 pixels wide, leaning either way, of one part and of two, so that
// rows without a pixel come first, between rows with some, and last.
TEST(MmxFill, AffineSliversWithRowsWithoutPixels) {
    for (const RasterFormat* f : kMmxFormats)
        for (GLenum filter : {GL_NEAREST, GL_LINEAR}) {
            RasterScene sc;
            sc.texCoords = true;
            sc.state = [filter] {
                mipmappedTexture(64, 64, GL_RGB, filter, filter, GL_MODULATE, periodicTexel);
            };
            const float leans[] = {-7.3f, -0.2f, 0.0f, 2.6f, 9.1f};
            for (int i = 0; i < 10; i++) {
                const float x = 6.0f + 6.3f * (float)i, d = leans[i % 5], w = i < 5 ? 0.55f : 1.4f;
                const float corners[3][2] = {{x, 2.6f}, {x + d, 41.3f}, {i & 1 ? x + d + w : x + 0.5f * d + w, i & 1 ? 41.3f : 20.2f}};
                for (const auto& c : corners)
                    sc.vertices.push_back({c[0], c[1], 0.3f, {0.9f, 0.6f, 0.8f, 1}, 0.1f + c[0] * 0.03f, c[1] * 0.05f, 1});
            }
            SCOPED_TRACE(filter == GL_LINEAR ? "GL_LINEAR" : "GL_NEAREST");
            compareAll(*f, sc, "affine slivers", 3);
        }
}

// The affine road is chosen by q exactly: one triangle whose three q are
// equal takes it, and one whose q differs by one unit in the last place at
// any corner does not (the scratch's choice for the last triangle, read
// between the two passes).
TEST(MmxFill, AffineRoadOnlyForEqualQ) {
    for (float q : {1.0f, 3.7f})
        for (int off = -1; off < 3; off++) {
            RasterScene sc;
            sc.texCoords = true;
            sc.state = [] { mipmappedTexture(64, 64, GL_RGB, GL_LINEAR, GL_LINEAR, GL_MODULATE, periodicTexel); };
            GLint affine = -1;
            sc.between = [&affine] { affine = __glOgScratch(__glCurrentContext())->affine; };
            for (int i = 0; i < 3; i++) {
                const float x = i == 1 ? 60.0f : 5.0f, y = i == 2 ? 40.0f : 3.0f;
                const float qi = i == off ? std::nextafter(q, 2.0f * q) : q;
                sc.vertices.push_back({x, y, 0.2f, {0.9f, 0.7f, 0.8f, 1}, x / 64.0f * qi, y / 64.0f * qi, qi});
            }
            const RasterImage im = rasterRender(kRasterFormats[2], sc, PATH_GENERATED, true);
            ASSERT_TRUE(im.mmxFill);
            EXPECT_EQ(affine, off < 0 ? 1 : 0) << "q " << q << ", corner " << off << " one unit off";
        }
}

// The states of the bench scenes get the whole walker: the MMX fill with its
// unclipped rows fits the walker's cache entry (a walker that does not fit
// falls back to clipping every row, then to calling its twin, drawing the
// same pixels more slowly). Each state's triangles on a 5-6-5 and an
// x8r8g8b8 DIB with 16-bit depth; the walker drawing them is read back.
void roomTexture(GLenum minFilter, GLenum magFilter) {
    std::vector<GLubyte> level(256 * 256 * 3);
    for (int n = 256, k = 0; n >= 1; n /= 2, k++) {
        for (size_t i = 0; i < (size_t)n * n * 3; i++) level[i] = (GLubyte)(i * 37 % 251 + k);
        glTexImage2D(GL_TEXTURE_2D, k, GL_RGB, n, n, 0, GL_RGB, GL_UNSIGNED_BYTE, level.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)magFilter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
}

void roomVertex(float r, float g, float s, float t, float x, float y, float z) {
    glColor4f(r, g, 0.5f, 0.5f), glTexCoord2f(s, t), glVertex3f(x, y, z);
}

// Two triangles covering the view at z under glFrustum (the filter scenes),
// or under the identity (z 0 to 0.6: the triangle scenes).
void roomPair(float z) {
    const float x = z ? -z : 1, y = z ? -0.75f * z : 1;
    glBegin(GL_TRIANGLES);
    roomVertex(1, 0, 0, 0, -x, -y, z ? z : 0.2f), roomVertex(0, 1, 4, 0, x, -y, z ? z : 0.4f);
    roomVertex(0, 0, 4, 4, x, y, z ? z : 0.6f), roomVertex(1, 0, 0, 0, -x, -y, z ? z : 0.2f);
    roomVertex(0, 0, 4, 4, x, y, z ? z : 0.6f), roomVertex(1, 1, 0, 4, -x, y, z ? z : 0.4f);
    glEnd();
}

void roomFrustum() {
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -0.75, 0.75, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glDepthFunc(GL_LEQUAL);
}

TEST(MmxFill, BenchStatesGetTheWholeWalker) {
    struct RoomCase {
        const char* name;
        GLenum minFilter, magFilter;  // 0: untextured
        std::function<void()> set, draw;
    };
    const auto filtered = [](GLenum f) {
        const GLenum mag = f == GL_NEAREST || f == GL_NEAREST_MIPMAP_NEAREST ? GL_NEAREST : GL_LINEAR;
        return RoomCase{"", f, mag, roomFrustum, [] { roomPair(-1.99f); }};
    };
    const auto quads = [] {
        glMatrixMode(GL_PROJECTION);
        glOrtho(0, 160, 0, 120, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glDepthFunc(GL_LEQUAL);
    };
    const auto drawQuads = [] {
        glBegin(GL_QUADS);
        for (int j = 0; j < 12; j++)
            for (int i = 0; i < 16; i++) {
                const float x = i * 10.0f, y = j * 10.0f, s = i / 64.0f, t = j / 48.0f, d = 1 / 64.0f;
                roomVertex(s, t, s, t, x, y, 0), roomVertex(s + d, t, s + d, t, x + 10, y, 0);
                roomVertex(s + d, t + d, s + d, t + d, x + 10, y + 10, 0), roomVertex(s, t + d, s, t + d, x, y + 10, 0);
            }
        glEnd();
    };
    std::vector<RoomCase> cases = {
        {"triangles", 0, 0, [] {}, [] { roomPair(0); }},
        {"textured", GL_NEAREST, GL_NEAREST, [] {}, [] { roomPair(0); }},
        {"quads", 0, 0, quads, drawQuads},
        {"quads GL_LINEAR", GL_LINEAR, GL_LINEAR, quads, drawQuads},
        {"blended GL_LINEAR", GL_LINEAR, GL_LINEAR,
         [] { roomFrustum(), glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), glEnable(GL_BLEND); },
         [] { roomPair(-1.99f); }},
        {"floor", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, roomFrustum,
         [] {
             glBegin(GL_QUAD_STRIP);
             for (int i = 0; i <= 8; i++)
                 for (int k = 0; k <= 1; k++)
                     roomVertex(0.5f + i / 16.0f, 1 - k / 4.0f, 0.5f * i, 0.5f * k, -20 + 5.0f * i, -1, -1 - 3.0f * k);
             glEnd();
         }},
    };
    const GLenum filters[] = {GL_NEAREST,
                              GL_LINEAR,
                              GL_NEAREST_MIPMAP_NEAREST,
                              GL_LINEAR_MIPMAP_NEAREST,
                              GL_NEAREST_MIPMAP_LINEAR,
                              GL_LINEAR_MIPMAP_LINEAR};
    const char* const filterNames[] = {"GL_NEAREST",
                                       "GL_LINEAR",
                                       "GL_NEAREST_MIPMAP_NEAREST",
                                       "GL_LINEAR_MIPMAP_NEAREST",
                                       "GL_NEAREST_MIPMAP_LINEAR",
                                       "GL_LINEAR_MIPMAP_LINEAR"};
    for (int i = 0; i < 6; i++) {
        cases.push_back(filtered(filters[i]));
        cases.back().name = filterNames[i];
    }
    for (const RasterFormat* f : {&kRasterFormats[2], &kRasterFormats[0]})
        for (const RoomCase& c : cases) {
            SCOPED_TRACE(std::string(f->name) + ", " + c.name);
            GltestTrianglePath choice(false);
            GltestDibContext dib(160, 120, f->bits, false, 16, false, f->masks);
            ASSERT_NE(dib.rc, nullptr);
            glEnable(GL_DEPTH_TEST);
            glShadeModel(GL_SMOOTH);
            if (c.minFilter) roomTexture(c.minFilter, c.magFilter);
            c.set();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            c.draw();
            glFinish();
            const GlContext* gc = __glCurrentContext();
            const GlOgRasterKey* walker =
                (const GlOgRasterKey*)__glOgRecordOf(gc, GL_OG_CACHE_SPAN, (const void*)gc->procs.spanRoutine);
            ASSERT_NE(walker, nullptr) << "a generated walker";
            EXPECT_EQ(walker->mode, 0u);
            EXPECT_TRUE(walker->fill[FILL_MMX] && __glOgMmxBodyTakes(walker)) << "the MMX fill";
            EXPECT_EQ(walker->fill[FILL_ROWS_CLIPPED], 0u) << "the unclipped rows fit";
            EXPECT_EQ(walker->fill[FILL_COMPACT], 0u) << "the unchecked blocks fit";
            EXPECT_EQ(walker->fill[FILL_TWIN], 0u) << "the fill in line";
            EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
        }
}

}  // namespace
