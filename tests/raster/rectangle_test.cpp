// The rectangle road (GlContext.fillRectangle) against the two triangles it
// replaces: axis-aligned quads drawn with the road and without it
// (__GL_DISABLE_RECTANGLE) must cover the same pixels with the same depth,
// their colours within one unit of each field (two when textured: the
// road's bilinear filter is its own); quads the road must decline draw
// exactly the triangles' picture; depth passes over the same quads agree
// whichever road each pass takes; textured pixels follow the bilinear filter
// at their centres; and the fill touches nothing outside a row's live pixels.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include "bufferfixtures.h"
#include "gldib.h"
#include "trianglepath.h"
#include "core/glcontext.h"

namespace {

const int W = 64, H = 40;

// The rectangle road on or off for the contexts made in the scope.
struct RectangleRoad {
    GlFastPathSwitches saved = __glFastPathSwitches;
    explicit RectangleRoad(bool on) {
        __glFastPathSwitches = GlFastPathSwitches{};
        __glFastPathSwitches.read = 1;
        __glFastPathSwitches.disableRectangle = !on;
    }
    ~RectangleRoad() { __glFastPathSwitches = saved; }
};

struct Quad {
    float x[4], y[4], z;
    float c[4][3];
    bool textured = false;  // s, t (and q) sent before each vertex
    float s[4], t[4];
    float q[4] = {1, 1, 1, 1};  // texture q: glTexCoord4f(s q, t q, 0, q) where not 1
    float w[4] = {1, 1, 1, 1};  // clip w: glVertex4f(x w, y w, z w, w) where not 1
};

// Corners xl, yl .. xr, yh counter-clockwise from corner `start`, or
// clockwise; colour channel k is base[k] + gx[k] (x - xl) / (xr - xl) +
// gy[k] (y - yl) / (yh - yl) at the corners: an affine colour, exact in float
// for steps of 1/16.
Quad rectangle(float xl, float yl, float xr, float yh, float z, int start, bool clockwise, const float base[3],
               const float gx[3], const float gy[3]) {
    const float cx[4] = {xl, xr, xr, xl}, cy[4] = {yl, yl, yh, yh};
    const int ux[4] = {0, 1, 1, 0}, uy[4] = {0, 0, 1, 1};
    Quad q;
    q.z = z;
    for (int i = 0; i < 4; ++i) {
        const int k = (start + (clockwise ? 4 - i : i)) & 3;
        q.x[i] = cx[k], q.y[i] = cy[k];
        for (int ch = 0; ch < 3; ++ch) q.c[i][ch] = base[ch] + gx[ch] * ux[k] + gy[ch] * uy[k];
    }
    return q;
}

// The table of rectangles: whole and fractional corners, tiny ones, one
// pixel, rows of 1 .. 17 pixels (short rows, whole steps of eight and a last
// step), tall ones (more than sixteen rows, an odd number of them), rectangles
// past each side of the window, over every starting corner and both windings;
// overlapping at different depths.
std::vector<Quad> rectangles(unsigned seed) {
    struct Box {
        float xl, yl, xr, yh;
    };
    std::vector<Box> boxes = {{2, 2, 12, 12},          {14.5f, 3.5f, 24.5f, 9.5f}, {30.25f, 1.75f, 31.75f, 2.25f},
                              {33, 2, 34, 3},          {35.3f, 4.2f, 35.6f, 4.4f}, {36.5f, 1.5f, 37.5f, 2.5f},
                              {-5, 30, 7, 45},         {58.2f, -3, 70, 6.7f},      {20, 35.5f, 30.9f, 44},
                              {0, 0, 64, 1},           {0.5f, 38.5f, 63.5f, 39.5f}, {10.01f, 20.99f, 27.99f, 30.01f},
                              {44.5f, 2.5f, 55.5f, 38.5f}, {1, 3, 15, 37},         {16.25f, 0.5f, 26.25f, 39.5f}};
    for (int n = 1; n <= 17; ++n) boxes.push_back({40.0f + (n & 1) * 0.5f, 12.0f + n, 40.0f + (n & 1) * 0.5f + n, 13.0f + n});
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pz(-0.9f, 0.9f);
    std::uniform_int_distribution<int> sixteenths(0, 6);
    std::vector<Quad> quads;
    int k = 0;
    for (const Box& b : boxes) {
        for (int start = 0; start < 4; ++start) {
            for (int cw = 0; cw < 2; ++cw, ++k) {
                if ((k + seed) % 3 != 0 && !(b.xl == 2 && b.yl == 2)) continue;  // a third of the others
                float base[3], gx[3], gy[3];
                for (int ch = 0; ch < 3; ++ch) {
                    base[ch] = 0.375f + sixteenths(rng) / 16.0f;
                    gx[ch] = (sixteenths(rng) - 3) / 16.0f;
                    gy[ch] = (sixteenths(rng) - 3) / 16.0f;
                }
                quads.push_back(rectangle(b.xl, b.yl, b.xr, b.yh, pz(rng), start, cw != 0, base, gx, gy));
            }
        }
    }
    return quads;
}

struct Image {
    std::vector<uint32_t> color;
    std::vector<GLuint> depth;
    bool guards = false;
    bool rectangleFill = false;  // the state had the rectangle fill
};

void drawQuads(const std::vector<Quad>& quads) {
    glBegin(GL_QUADS);
    for (const Quad& q : quads)
        for (int i = 0; i < 4; ++i) {
            glColor3fv(q.c[i]);
            if (q.textured && q.q[i] == 1.0f) glTexCoord2f(q.s[i], q.t[i]);
            if (q.textured && q.q[i] != 1.0f) glTexCoord4f(q.s[i] * q.q[i], q.t[i] * q.q[i], 0.0f, q.q[i]);
            const float w = q.w[i];
            if (w == 1.0f) glVertex3f(q.x[i], q.y[i], q.z);
            else glVertex4f(q.x[i] * w, q.y[i] * w, q.z * w, w);
        }
    glEnd();
}

// The picture drawn so far (the scissor test left off).
Image capture(const GltestDibContext& ctx) {
    Image im;
    glFinish();
    im.rectangleFill = __glCurrentContext()->fillRectangle != nullptr;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) im.color.push_back(ctx.pixel(x, y));
    im.depth.resize(W * H);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, im.depth.data());
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
    im.guards = ctx.guardsIntact();
    return im;
}

// prepass: the quads drawn first (channels turned) before the state is set.
Image render(const GltestDibFormat& f, int depthBits, const std::vector<Quad>& quads, const std::function<void()>& set,
             bool road, bool prepass = false) {
    RectangleRoad scope(road);
    GltestDibContext ctx(W, H, f.bits, false, depthBits, false, f.masks);
    Image im;
    if (!ctx.rc) return im;
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    if (prepass) {
        std::vector<Quad> turned = quads;
        for (Quad& q : turned)
            for (auto& c : q.c) std::swap(c[0], c[1]);
        drawQuads(turned);
    }
    set();
    drawQuads(quads);
    return capture(ctx);
}

// Coverage (background or not) and depth equal, each field within `lsb`;
// with RASTER_WORST set, the largest difference is printed for `what`.
void compareImages(const GltestDibFormat& f, const Image& a, const Image& b, int lsb, const std::string& what = "") {
    ASSERT_EQ(a.color.size(), (size_t)(W * H));
    ASSERT_EQ(b.color.size(), a.color.size());
    EXPECT_TRUE(a.guards && b.guards);
    int worst = 0, coverage = 0, drawn = 0, depth = 0;
    for (size_t i = 0; i < a.color.size(); ++i) {
        drawn += b.color[i] != 0;
        coverage += (a.color[i] == 0) != (b.color[i] == 0);
        depth += a.depth[i] != b.depth[i];
        for (int k = 0; k < 3; ++k) {
            const uint32_t m = (1u << f.fieldBits[k]) - 1;
            const int d = abs((int)((a.color[i] >> f.fieldPos[k]) & m) - (int)((b.color[i] >> f.fieldPos[k]) & m));
            worst = d > worst ? d : worst;
        }
    }
    EXPECT_EQ(coverage, 0) << "pixels drawn by one road only";
    EXPECT_EQ(depth, 0) << "depth values that differ";
    EXPECT_LE(worst, lsb) << "largest channel difference";
    EXPECT_GT(drawn, 0) << "the scene draws something";
    if (getenv("RASTER_WORST") && !what.empty()) printf("worst %d: %s, %s\n", worst, f.name, what.c_str());
}

const GltestDibFormat& format(const char* name) {
    for (const GltestDibFormat& f : gltestDibFormats)
        if (strcmp(f.name, name) == 0) return f;
    return gltestDibFormats[0];
}

struct State {
    const char* name;
    std::function<void()> set;
    bool prepass = false;  // the quads drawn once before the state is set
};

const std::vector<State>& states() {
    static const std::vector<State> list = {
        {"smooth, depth LESS", [] {}},
        {"flat", [] { glShadeModel(GL_FLAT); }},
        {"no dither", [] { glDisable(GL_DITHER); }},
        {"flat, no dither", [] { glShadeModel(GL_FLAT), glDisable(GL_DITHER); }},
        {"depth LEQUAL", [] { glDepthFunc(GL_LEQUAL); }},
        {"depth GREATER", [] { glClearDepth(0.0), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(GL_GREATER); }},
        {"depth GEQUAL", [] { glClearDepth(0.25), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(GL_GEQUAL); }},
        {"depth NOTEQUAL", [] { glDepthFunc(GL_NOTEQUAL); }},
        {"depth EQUAL over a first pass", [] { glDepthFunc(GL_EQUAL); }, true},
        {"depth LESS over a first pass", [] {}, true},
        {"depth LEQUAL over a first pass", [] { glDepthFunc(GL_LEQUAL); }, true},
        {"depth ALWAYS", [] { glDepthFunc(GL_ALWAYS); }},
        {"depth NEVER", [] { glDepthFunc(GL_NEVER); }},
        {"no depth writes", [] { glDepthMask(GL_FALSE); }},
        {"depth ALWAYS, no depth writes", [] { glDepthFunc(GL_ALWAYS), glDepthMask(GL_FALSE); }},
        {"depth test off", [] { glDisable(GL_DEPTH_TEST); }},
        {"scissor", [] { glEnable(GL_SCISSOR_TEST), glScissor(7, 5, 41, 30); }},
        {"viewport inside the window", [] { gltestPixelViewport(3, 2, 50, 33); }},
        {"back faces culled", [] { glEnable(GL_CULL_FACE); }},
        // Colours from lighting: the vertices are completed before they are read.
        {"lit, colour material",
         [] { glEnable(GL_LIGHTING), glEnable(GL_LIGHT0), glEnable(GL_COLOR_MATERIAL), glNormal3f(0, 0, 1); }},
        {"front faces culled, clockwise front",
         [] { glEnable(GL_CULL_FACE), glCullFace(GL_FRONT), glFrontFace(GL_CW); }},
    };
    return list;
}

TEST(RectangleRoad, MatchesTheTrianglesOverStatesFormatsAndDepths) {
    const std::vector<Quad> quads = rectangles(1);
    for (const char* fname : {"r5g6b5", "x8r8g8b8"}) {
        const GltestDibFormat& f = format(fname);
        for (int depthBits : {16, 24, 32}) {
            for (const State& s : states()) {
                SCOPED_TRACE(std::string(fname) + ", depth " + std::to_string(depthBits) + ", " + s.name);
                const Image road = render(f, depthBits, quads, s.set, true, s.prepass);
                const Image triangles = render(f, depthBits, quads, s.set, false, s.prepass);
                EXPECT_TRUE(road.rectangleFill) << "the state has the rectangle fill";
                EXPECT_FALSE(triangles.rectangleFill);
                if (strcmp(s.name, "depth NEVER") == 0) {
                    EXPECT_TRUE(road.color == triangles.color);
                    continue;
                }
                compareImages(f, road, triangles, 1);
            }
        }
    }
}

TEST(RectangleRoad, MatchesTheTrianglesOverSeeds) {
    const GltestDibFormat& f = format("r5g6b5");
    for (unsigned seed = 2; seed < 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<Quad> quads = rectangles(seed);
        compareImages(f, render(f, 16, quads, [] { glDepthFunc(GL_LEQUAL); }, true),
                      render(f, 16, quads, [] { glDepthFunc(GL_LEQUAL); }, false), 1);
    }
}

// Quads the road must leave to the triangles: the picture is then exactly
// the triangles' one.
TEST(RectangleRoad, DeclinedQuadsDrawTheirTriangles) {
    const float base[3] = {0.5f, 0.5f, 0.5f}, gx[3] = {0.25f, 0, 0}, gy[3] = {0, 0.25f, 0};
    std::vector<Quad> quads;
    Quad red = rectangle(2, 2, 22, 18, 0.0f, 0, false, base, gx, gy);
    red.c[2][0] = 1.0f, red.c[2][1] = 0.0f, red.c[2][2] = 0.0f;  // one red corner: not affine
    quads.push_back(red);
    Quad rotated = rectangle(30, 4, 44, 16, 0.0f, 1, false, base, gx, gy);
    rotated.x[0] -= 3.0f, rotated.y[1] += 3.0f, rotated.x[2] += 3.0f, rotated.y[3] -= 3.0f;  // a diamond
    quads.push_back(rotated);
    const Quad sloped = rectangle(44, 20, 62, 38, 0.0f, 3, false, base, gx, gy);
    const GltestDibFormat& f = format("r5g6b5");
    for (int depthBits : {16, 32}) {
        Image im[2];
        for (int road = 0; road < 2; ++road) {
            RectangleRoad scope(road != 0);
            GltestDibContext ctx(W, H, f.bits, false, depthBits, false, f.masks);
            ASSERT_NE(ctx.rc, nullptr);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            drawQuads(quads);
            // Differing z at the corners: a depth plane, not a constant.
            glBegin(GL_QUADS);
            for (int i = 0; i < 4; ++i) {
                glColor3fv(sloped.c[i]);
                glVertex3f(sloped.x[i], sloped.y[i], i == 2 ? 0.5f : i == 0 ? -0.5f : 0.0f);
            }
            glEnd();
            glFinish();
            EXPECT_EQ(__glCurrentContext()->fillRectangle != nullptr, road != 0);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) im[road].color.push_back(ctx.pixel(x, y));
            im[road].depth.resize(W * H);
            glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, im[road].depth.data());
        }
        EXPECT_TRUE(im[0].color == im[1].color) << "depth " << depthBits;
        EXPECT_TRUE(im[0].depth == im[1].depth) << "depth " << depthBits;
    }
}

// A second pass over the same quads under GL_EQUAL passes at every pixel the
// first pass drew, whichever road each pass takes (blending, which the road
// does not take, moves a pass to the triangles).
TEST(RectangleRoad, EqualDepthPassesAgreeAcrossRoads) {
    const std::vector<Quad> quads = rectangles(7);
    const GltestDibFormat& f = format("r5g6b5");
    const auto onTriangles = [] { glEnable(GL_BLEND), glBlendFunc(GL_ONE, GL_ZERO); };
    const auto onRoad = [] { glDisable(GL_BLEND); };
    for (int depthBits : {16, 24, 32}) {
        for (int order = 0; order < 2; ++order) {
            SCOPED_TRACE("depth " + std::to_string(depthBits) + (order ? ", road first" : ", triangles first"));
            GltestDibContext ctx(W, H, f.bits, false, depthBits, false, f.masks);
            ASSERT_NE(ctx.rc, nullptr);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glShadeModel(GL_FLAT);
            (order ? onRoad : onTriangles)();
            std::vector<Quad> first = quads, second = quads;
            for (Quad& q : first)
                for (auto& c : q.c) c[0] = 0, c[1] = 1, c[2] = 0;
            for (Quad& q : second)
                for (auto& c : q.c) c[0] = 0, c[1] = 0, c[2] = 1;
            drawQuads(first);
            EXPECT_EQ(__glCurrentContext()->fillRectangle != nullptr, order == 1);
            glDepthFunc(GL_EQUAL);
            (order ? onTriangles : onRoad)();
            drawQuads(second);
            glFinish();
            EXPECT_EQ(__glCurrentContext()->fillRectangle != nullptr, order == 0);
            int drawn = 0, missed = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const uint32_t p = ctx.pixel(x, y);
                    drawn += p != 0;
                    missed += p != 0 && p != 0x001F;
                }
            EXPECT_GT(drawn, W * H / 4);
            EXPECT_EQ(missed, 0) << "pixels of the first pass the second did not pass";
        }
    }
}

// The fill's reads and writes stay inside each row's live pixels: the
// colour and depth rows of one-row rectangles placed against a page that
// faults on either side, for short rows, whole steps and a last step. set:
// the state (after depth LEQUAL), fill: whether it has the rectangle fill,
// texture: the quads' texture coordinates.
void touchesOnlyTheLivePixelsOfARow(const std::function<void()>& set, bool fill,
                                    const std::function<void(Quad&)>& texture) {
    for (const char* fname : {"r5g6b5", "x8r8g8b8"}) {
        const GltestDibFormat& f = format(fname);
        for (int depthBits : {16, 24, 32}) {
            GltestDibContext ctx(W, H, f.bits, false, depthBits, false, f.masks);
            ASSERT_NE(ctx.rc, nullptr);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            set();
            drawQuads({});
            GlContext* gc = __glCurrentContext();
            if (fill) {
                EXPECT_NE(gc->fillRectangle, nullptr);  // else the triangles draw the rows
            }
            GlBufferObject* cb = &gc->drawBuffer->buf;
            GlBufferObject* db = &gc->fb.depth.buf;
            const GlBufferObject savedColor = *cb, savedDepth = *db;
            for (int n : {1, 3, 7, 8, 9, 12, 13, 16, 17}) {
                for (int atEnd = 0; atEnd < 2; ++atEnd) {
                    SCOPED_TRACE(std::string(fname) + ", depth " + std::to_string(depthBits) + ", " +
                                 std::to_string(n) + " pixels" + (atEnd ? " at the page's end" : " at its start"));
                    GuardedPage color, depth;
                    memset(color.begin(), 0, color.page);
                    memset(depth.begin(), 0xFF, depth.page);
                    // Row 0 of the window (x = 4 .. 4 + n - 1) at the page's start or end.
                    const GLint x0 = 4;
                    const size_t ce = cb->elementSize, de = db->elementSize;
                    cb->base = (atEnd ? color.end() - n * ce : color.begin()) - x0 * ce;
                    db->base = (atEnd ? depth.end() - n * de : depth.begin()) - x0 * de;
                    const float base[3] = {0.5f, 1.0f, 0.25f}, g[3] = {0, 0, 0};
                    Quad q = rectangle(x0, 0, x0 + n, 1, 0.0f, 0, false, base, g, g);
                    texture(q);
                    drawQuads({q});
                    glFinish();
                    const uint8_t* first = atEnd ? color.end() - n * ce : color.begin();
                    int written = 0;
                    for (int i = 0; i < n; ++i) written += first[i * ce + 1] != 0;
                    EXPECT_EQ(written, n) << "the row's pixels";
                }
            }
            *cb = savedColor;
            *db = savedDepth;
        }
    }
}

TEST(RectangleRoad, TouchesOnlyTheLivePixelsOfARow) {
    touchesOnlyTheLivePixelsOfARow([] {}, true, [](Quad&) {});
}

// ---- Textured rectangles: GL_LINEAR both ways, 8-bit RGB and RGBA
// textures, GL_REPEAT or GL_CLAMP on each axis, GL_MODULATE or GL_REPLACE,
// texture coordinates affine over the rectangle with t along window y only.

// Whether the road takes the textured states (the checks of
// Image.rectangleFill in them).
constexpr bool kTexturedRoad = true;

// v on a grid of 1/4096: sums of a few such values are exact in float.
float onGrid(double v) { return (float)(nearbyint(v * 4096.0) / 4096.0); }

// Texture coordinates at the corners from their unit positions u (0 on the
// left side, 1 on the right) and v (0 at the bottom, 1 at the top):
// s = s0 + su u + sv v, t = t0 + tu u + tv v.
void mapTexture(Quad& q, float s0, float su, float sv, float t0, float tu, float tv) {
    const float xl = std::min({q.x[0], q.x[1], q.x[2], q.x[3]}), yl = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
    q.textured = true;
    for (int i = 0; i < 4; ++i) {
        const float u = q.x[i] == xl ? 0.0f : 1.0f, v = q.y[i] == yl ? 0.0f : 1.0f;
        q.s[i] = s0 + su * u + sv * v;
        q.t[i] = t0 + tu * u + tv * v;
    }
}

// How texture coordinates run over a rectangle: su, sv and tv in texels a
// window pixel (perPixel) or in texture units over its sides.
struct Mapping {
    const char* name;
    bool perPixel;
    float s0, su, sv, t0, tv;
};

const Mapping kMappings[] = {
    {"magnified", true, 0.1015625f, 0.4f, 0.0f, 0.203125f, 0.4f},  // 16 texels over 40 pixels
    {"minified", true, -0.046875f, 6.4f, 0.0f, 0.59375f, 6.4f},    // 64 texels over 10 pixels
    {"across the wrap", false, -1.3125f, 4.0f, 0.0f, -0.75f, -0.5f},  // s -1.3 .. 2.7 along a row, t negative
    {"sheared", true, 0.5f, 0.75f, 0.5f, -0.25f, 1.25f},               // s along y too
    {"whole texture", false, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
    {"mirrored", true, 0.75f, -0.6f, 0.0f, 0.375f, -0.9f},
    {"far from the origin", false, 37.3125f, 3.0f, 0.25f, -23.25f, 2.5f},  // s and t wrapped many times
    {"minified 40 times", true, 0.25f, 40.0f, 3.0f, 0.125f, 24.0f},
};
enum { kMagnified, kMinified, kAcrossTheWrap, kSheared, kWholeTexture, kMirrored, kFar, kMinified40 };

void mapTexture(Quad& q, const Mapping& m, int tw, int th) {
    const double width = *std::max_element(q.x, q.x + 4) - *std::min_element(q.x, q.x + 4);
    const double height = *std::max_element(q.y, q.y + 4) - *std::min_element(q.y, q.y + 4);
    if (m.perPixel)
        mapTexture(q, m.s0, onGrid(m.su * width / tw), onGrid(m.sv * height / tw), m.t0, 0.0f,
                   onGrid(m.tv * height / th));
    else
        mapTexture(q, m.s0, m.su, m.sv, m.t0, 0.0f, m.tv);
}

struct Texture {
    int w, h;
    GLenum internalFormat;  // GL_RGB, GL_RGB8, GL_RGBA, GL_RGBA8, GL_LUMINANCE ..
    GLenum wrapS = GL_REPEAT, wrapT = GL_REPEAT;
    GLenum env = GL_MODULATE;
    GLenum minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    int border = 0;
};

GLenum dataFormat(GLenum internalFormat) {
    switch (internalFormat) {
    case GL_RGB:
    case GL_RGB8: return GL_RGB;
    case GL_LUMINANCE: return GL_LUMINANCE;
    case GL_LUMINANCE_ALPHA: return GL_LUMINANCE_ALPHA;
    default: return GL_RGBA;
    }
}

int components(GLenum format) {
    return format == GL_RGB ? 3 : format == GL_LUMINANCE ? 1 : format == GL_LUMINANCE_ALPHA ? 2 : 4;
}

// Level `level` of t (sizes halved down to 1), noise of `seed`; green at
// least 0x40 in colour texels, so that no drawn pixel is near black (the
// background of compareImages).
void loadLevel(const Texture& t, int level, uint32_t seed) {
    const int w = std::max(t.w >> level, 1) + 2 * t.border, h = std::max(t.h >> level, 1) + 2 * t.border;
    const GLenum format = dataFormat(t.internalFormat);
    const int n = components(format);
    std::vector<uint8_t> texels = gltestNoise((size_t)w * h * n, seed + 7919u * level);
    if (n >= 3)
        for (size_t i = 1; i < texels.size(); i += n) texels[i] |= 0x40;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, t.internalFormat, w, h, t.border, format, GL_UNSIGNED_BYTE, texels.data());
}

// t bound to a texture name of its own (another name holds another
// texture), with its parameters and environment; GL_TEXTURE_2D enabled. An
// odd seed sets a border colour of its noise (GL_CLAMP filters it in at the
// texture's edges), an even one keeps the default.
void setTexture(const Texture& t, uint32_t seed) {
    GLuint names[2];
    glGenTextures(2, names);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    loadLevel({4, 4, GL_RGB}, 0, seed ^ 0x5A5Au);
    glBindTexture(GL_TEXTURE_2D, names[1]);
    loadLevel(t, 0, seed);
    if (t.minFilter != GL_LINEAR && t.minFilter != GL_NEAREST)
        for (int level = 1; (t.w | t.h) >> level; ++level) loadLevel(t, level, seed);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLint)t.wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLint)t.wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)t.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)t.magFilter);
    if (seed & 1) {
        const std::vector<uint8_t> noise = gltestNoise(4, seed);
        const GLfloat borderColor[4] = {noise[0] / 255.0f, (noise[1] | 0x40) / 255.0f, noise[2] / 255.0f,
                                        noise[3] / 255.0f};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, borderColor);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLint)t.env);
    const GLfloat envColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColor);
    glEnable(GL_TEXTURE_2D);
}

struct TexturedCase {
    const char* name;
    Texture texture;
    int mapping;
    std::function<void()> set;  // the rest of the state
    bool prepass = false;
    float w = 1.0f, q = 1.0f;  // clip w and texture q at every corner
    bool taken = true;         // the road takes the state (not under GL_GREATER, GL_EQUAL, GL_NOTEQUAL)
};

const std::vector<TexturedCase>& texturedCases() {
    const auto none = [] {};
    const auto textureMatrix = [] {
        glMatrixMode(GL_TEXTURE);
        glTranslatef(0.25f, -0.125f, 0.0f);
        glScalef(2.0f, 0.5f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
    };
    static const std::vector<TexturedCase> list = {
        {"RGB 16x16, REPEAT REPEAT, MODULATE, smooth", {16, 16, GL_RGB}, kMagnified, none},
        {"RGBA 16x16, CLAMP CLAMP, REPLACE, no dither", {16, 16, GL_RGBA, GL_CLAMP, GL_CLAMP, GL_REPLACE}, kMagnified,
         [] { glDisable(GL_DITHER); }},
        {"RGB 8x4, REPEAT CLAMP, MODULATE, flat", {8, 4, GL_RGB, GL_REPEAT, GL_CLAMP}, kMinified,
         [] { glShadeModel(GL_FLAT); }},
        {"RGBA8 8x4, CLAMP REPEAT, REPLACE, flat, no dither", {8, 4, GL_RGBA8, GL_CLAMP, GL_REPEAT, GL_REPLACE},
         kAcrossTheWrap, [] { glShadeModel(GL_FLAT), glDisable(GL_DITHER); }},
        {"RGB8 1x1, REPEAT REPEAT, MODULATE", {1, 1, GL_RGB8}, kSheared, none},
        {"RGBA 1x1, CLAMP CLAMP, REPLACE", {1, 1, GL_RGBA, GL_CLAMP, GL_CLAMP, GL_REPLACE}, kAcrossTheWrap, none},
        {"RGB 2x256, REPEAT CLAMP, MODULATE, depth LEQUAL", {2, 256, GL_RGB, GL_REPEAT, GL_CLAMP}, kAcrossTheWrap,
         [] { glDepthFunc(GL_LEQUAL); }},
        {"RGBA 2x256, CLAMP REPEAT, MODULATE, depth GREATER", {2, 256, GL_RGBA, GL_CLAMP, GL_REPEAT}, kMinified,
         [] { glClearDepth(0.0), glClear(GL_DEPTH_BUFFER_BIT), glDepthFunc(GL_GREATER); }, false, 1.0f, 1.0f, false},
        {"RGB 256x256, REPEAT REPEAT, MODULATE", {256, 256, GL_RGB}, kMinified, none},
        {"RGB 256x256, CLAMP CLAMP, REPLACE, depth EQUAL over a first pass",
         {256, 256, GL_RGB, GL_CLAMP, GL_CLAMP, GL_REPLACE}, kWholeTexture, [] { glDepthFunc(GL_EQUAL); }, true, 1.0f,
         1.0f, false},
        {"RGBA 256x256, REPEAT CLAMP, MODULATE, scissor", {256, 256, GL_RGBA, GL_REPEAT, GL_CLAMP}, kSheared,
         [] { glEnable(GL_SCISSOR_TEST), glScissor(7, 5, 41, 30); }},
        {"RGB 16x16, CLAMP REPEAT, REPLACE, viewport inside the window",
         {16, 16, GL_RGB, GL_CLAMP, GL_REPEAT, GL_REPLACE}, kMirrored, [] { gltestPixelViewport(3, 2, 50, 33); }},
        {"RGBA 16x16, REPEAT REPEAT, MODULATE, depth LESS over a first pass", {16, 16, GL_RGBA}, kSheared, none, true},
        {"RGB 1024x2, CLAMP CLAMP, MODULATE, depth test off", {1024, 2, GL_RGB, GL_CLAMP, GL_CLAMP}, kWholeTexture,
         [] { glDisable(GL_DEPTH_TEST); }},
        {"RGBA 4x1024, REPEAT REPEAT, REPLACE, depth NOTEQUAL", {4, 1024, GL_RGBA, GL_REPEAT, GL_REPEAT, GL_REPLACE},
         kMagnified, [] { glDepthFunc(GL_NOTEQUAL); }, false, 1.0f, 1.0f, false},
        {"RGB8 8x4, REPEAT REPEAT, MODULATE, back faces culled", {8, 4, GL_RGB8}, kMirrored,
         [] { glEnable(GL_CULL_FACE); }},
        {"RGBA8 16x16, CLAMP CLAMP, MODULATE, lit, colour material", {16, 16, GL_RGBA8, GL_CLAMP, GL_CLAMP}, kSheared,
         [] { glEnable(GL_LIGHTING), glEnable(GL_LIGHT0), glEnable(GL_COLOR_MATERIAL), glNormal3f(0, 0, 1); }},
        {"RGB 16x16, REPEAT REPEAT, MODULATE, flat, depth ALWAYS, no depth writes", {16, 16, GL_RGB}, kAcrossTheWrap,
         [] { glShadeModel(GL_FLAT), glDepthFunc(GL_ALWAYS), glDepthMask(GL_FALSE); }},
        {"RGBA 16x16, REPEAT CLAMP, REPLACE, no depth writes", {16, 16, GL_RGBA, GL_REPEAT, GL_CLAMP, GL_REPLACE},
         kMinified, [] { glDepthMask(GL_FALSE); }},
        {"RGB 16x16, REPEAT REPEAT, MODULATE, clip w 2 at every corner", {16, 16, GL_RGB}, kAcrossTheWrap, none,
         false, 2.0f},
        {"RGBA 8x4, CLAMP REPEAT, MODULATE, q 2 at every corner", {8, 4, GL_RGBA, GL_CLAMP, GL_REPEAT}, kSheared,
         none, false, 1.0f, 2.0f},
        {"RGB 16x16, CLAMP REPEAT, MODULATE, texture matrix", {16, 16, GL_RGB, GL_CLAMP, GL_REPEAT}, kMagnified,
         textureMatrix},
        {"RGB 256x256, REPEAT REPEAT, REPLACE", {256, 256, GL_RGB, GL_REPEAT, GL_REPEAT, GL_REPLACE}, kFar, none},
        {"RGBA 1024x1024, REPEAT REPEAT, MODULATE", {1024, 1024, GL_RGBA}, kFar, none},
        {"RGB 64x1024, CLAMP CLAMP, MODULATE, flat", {64, 1024, GL_RGB, GL_CLAMP, GL_CLAMP}, kMinified,
         [] { glShadeModel(GL_FLAT); }},
        {"RGB 8x4, REPEAT REPEAT, MODULATE", {8, 4, GL_RGB}, kMinified40, none},
        {"RGBA 256x256, CLAMP REPEAT, REPLACE, depth LEQUAL", {256, 256, GL_RGBA, GL_CLAMP, GL_REPEAT, GL_REPLACE},
         kMinified40, [] { glDepthFunc(GL_LEQUAL); }},
    };
    return list;
}

// The table's rectangles of `seed` with the case's texture coordinates,
// clip w and q; green at least 1/4 (affine still: steps of 1/64).
std::vector<Quad> texturedRectangles(const TexturedCase& c, unsigned seed) {
    std::vector<Quad> quads = rectangles(seed);
    for (Quad& q : quads) {
        for (auto& color : q.c) color[1] = 0.25f + 0.75f * color[1];
        mapTexture(q, kMappings[c.mapping], c.texture.w, c.texture.h);
        std::fill(q.w, q.w + 4, c.w);
        std::fill(q.q, q.q + 4, c.q);
    }
    return quads;
}

TEST(RectangleRoad, TexturedMatchesTheTriangles) {
    const std::vector<TexturedCase>& cases = texturedCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const TexturedCase& c = cases[i];
        const std::vector<Quad> quads = texturedRectangles(c, 1 + (unsigned)i);
        const auto set = [&c, i] { setTexture(c.texture, 100 + (uint32_t)i), c.set(); };
        for (const char* fname : {"r5g6b5", "x8r8g8b8"}) {
            const GltestDibFormat& f = format(fname);
            for (int depthBits : {16, 32}) {
                const std::string what = std::string(c.name) + ", " + kMappings[c.mapping].name + ", depth " +
                                         std::to_string(depthBits);
                SCOPED_TRACE(std::string(fname) + ", " + what);
                const Image road = render(f, depthBits, quads, set, true, c.prepass);
                const Image triangles = render(f, depthBits, quads, set, false, c.prepass);
                if (kTexturedRoad) {
                    EXPECT_EQ(road.rectangleFill, c.taken) << "the state has the rectangle fill";
                }
                EXPECT_FALSE(triangles.rectangleFill);
                compareImages(f, road, triangles, 2, what);
            }
        }
    }
}

TEST(RectangleRoad, TexturedTouchesOnlyTheLivePixelsOfARow) {
    const Texture texture = {16, 16, GL_RGB};
    touchesOnlyTheLivePixelsOfARow([&texture] { setTexture(texture, 41); }, kTexturedRoad,
                                   [](Quad& q) { mapTexture(q, kMappings[kAcrossTheWrap], 16, 16); });
}

// Textured quads and states the road must leave to the triangles: the
// picture is exactly the triangles' one.
TEST(RectangleRoad, DeclinedTexturedQuadsDrawTheirTriangles) {
    struct Case {
        const char* name;
        Texture texture;
        std::function<void(Quad&)> change;  // of the quad with the sheared coordinates
        std::function<void()> set;
    };
    const Texture rgb = {16, 16, GL_RGB}, rgba = {16, 16, GL_RGBA};
    const auto same = [](Quad&) {};
    const auto none = [] {};
    const std::vector<Case> cases = {
        {"t along x, s along y", rgb, [](Quad& q) { mapTexture(q, 0.25f, 0.0f, 1.5f, -0.5f, 1.25f, 0.0f); }, none},
        {"t along x and y", rgb, [](Quad& q) { mapTexture(q, 0.25f, 1.0f, 0.0f, -0.5f, 0.5f, 1.0f); }, none},
        {"s not affine", rgb, [](Quad& q) { q.s[2] += 0.0625f; }, none},
        {"s off affine by 1/65536", rgb, [](Quad& q) { q.s[3] += 1.0f / 65536; }, none},
        {"t not affine", rgba, [](Quad& q) { q.t[1] += 0.0625f; }, none},
        {"unequal clip w", rgb, [](Quad& q) { q.w[0] = 1, q.w[1] = 2, q.w[2] = 0.5f, q.w[3] = 4; }, none},
        {"unequal q", rgba, [](Quad& q) { q.q[0] = 1, q.q[1] = 2, q.q[2] = 1, q.q[3] = 0.5f; }, none},
        {"texture matrix turning a quarter", rgb, same,
         [] {
             const GLfloat quarter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             glMatrixMode(GL_TEXTURE), glLoadMatrixf(quarter), glMatrixMode(GL_MODELVIEW);
         }},
        {"texture matrix taking q from s", rgb, same,
         [] {
             const GLfloat projective[16] = {1, 0, 0, 0.25f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             glMatrixMode(GL_TEXTURE), glLoadMatrixf(projective), glMatrixMode(GL_MODELVIEW);
         }},
        {"a 1D texture", rgb, same,
         [] {
             glDisable(GL_TEXTURE_2D);
             const std::vector<uint8_t> texels = gltestNoise(16 * 3, 43);
             glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
             glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
             glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
             glEnable(GL_TEXTURE_1D);
         }},
        {"NEAREST", {16, 16, GL_RGB, GL_REPEAT, GL_REPEAT, GL_MODULATE, GL_NEAREST, GL_NEAREST}, same, none},
        {"min NEAREST, mag LINEAR", {16, 16, GL_RGB, GL_REPEAT, GL_REPEAT, GL_MODULATE, GL_NEAREST, GL_LINEAR}, same,
         none},
        {"min LINEAR, mag NEAREST", {16, 16, GL_RGBA, GL_CLAMP, GL_REPEAT, GL_REPLACE, GL_LINEAR, GL_NEAREST}, same,
         none},
        {"LINEAR_MIPMAP_LINEAR", {16, 16, GL_RGB, GL_REPEAT, GL_REPEAT, GL_MODULATE, GL_LINEAR_MIPMAP_LINEAR}, same,
         none},
        {"NEAREST_MIPMAP_NEAREST", {8, 4, GL_RGBA, GL_CLAMP, GL_CLAMP, GL_REPLACE, GL_NEAREST_MIPMAP_NEAREST}, same,
         none},
        {"DECAL", {16, 16, GL_RGBA, GL_REPEAT, GL_REPEAT, GL_DECAL}, same, none},
        {"BLEND", {16, 16, GL_RGB, GL_REPEAT, GL_REPEAT, GL_BLEND}, same, none},
        {"LUMINANCE", {16, 16, GL_LUMINANCE}, same, none},
        {"LUMINANCE_ALPHA, REPLACE", {16, 16, GL_LUMINANCE_ALPHA, GL_REPEAT, GL_REPEAT, GL_REPLACE}, same, none},
        {"a border", {16, 16, GL_RGB, GL_CLAMP, GL_CLAMP, GL_MODULATE, GL_LINEAR, GL_LINEAR, 1}, same, none},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::vector<Quad> quads = rectangles(20 + (unsigned)i);
        for (Quad& q : quads) mapTexture(q, kMappings[kSheared], c.texture.w, c.texture.h), c.change(q);
        const auto set = [&c, i] { setTexture(c.texture, 200 + (uint32_t)i), c.set(); };
        for (const char* fname : {"r5g6b5", "x8r8g8b8"}) {
            SCOPED_TRACE(std::string(fname) + ", " + c.name);
            const GltestDibFormat& f = format(fname);
            const Image road = render(f, 16, quads, set, true), triangles = render(f, 16, quads, set, false);
            ASSERT_EQ(road.color.size(), (size_t)(W * H));
            EXPECT_TRUE(road.guards && triangles.guards);
            EXPECT_TRUE(road.color == triangles.color);
            EXPECT_TRUE(road.depth == triangles.depth);
            EXPECT_GT(std::count(triangles.color.begin(), triangles.color.end(), 0u), 0);
            EXPECT_LT(std::count(triangles.color.begin(), triangles.color.end(), 0u), W * H);
        }
    }
}

// Changes to the texture between draws (its texels, size, parameters and
// binding, the environment) reach the road: after each the picture matches
// the triangles'.
TEST(RectangleRoad, TexturedFollowsChangesBetweenDraws) {
    const auto linear = [] {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    };
    const auto nearest = [] {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    // What the road's state is after a step: textured and taken, not
    // checked, untextured (taken today).
    enum Taken { kTaken, kNotChecked, kUntextured };
    struct Step {
        const char* name;
        std::function<void()> change;
        Taken taken = kTaken;
    };
    const std::vector<Step> steps = {
        {"first draw", [] {}},
        {"texels replaced",
         [] {
             const std::vector<uint8_t> texels = gltestNoise(8 * 8 * 3, 31);
             glTexSubImage2D(GL_TEXTURE_2D, 0, 3, 5, 8, 8, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
         }},
        {"image of another size", [] { loadLevel({8, 32, GL_RGBA}, 0, 33); }},
        {"s clamped", [] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP); }},
        {"t clamped, border colour",
         [] {
             const GLfloat border[4] = {0.875f, 0.5f, 0.125f, 1.0f};
             glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
         }},
        {"GL_REPLACE", [] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE); }},
        {"GL_NEAREST", nearest, kNotChecked},
        {"GL_LINEAR again", linear},
        {"the other texture bound", [] { glBindTexture(GL_TEXTURE_2D, 12); }},
        {"a 1D texture enabled too",
         [] {
             const std::vector<uint8_t> texels = gltestNoise(8 * 3, 45);
             glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
             glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
             glEnable(GL_TEXTURE_1D);
         },
         kNotChecked},
        {"the 1D texture off", [] { glDisable(GL_TEXTURE_1D); }},
        {"GL_MODULATE, texture matrix",
         [] {
             glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
             glMatrixMode(GL_TEXTURE), glTranslatef(0.5f, 0.25f, 0), glMatrixMode(GL_MODELVIEW);
         }},
        {"texturing off", [] { glDisable(GL_TEXTURE_2D); }, kUntextured},
        {"texturing on, the first texture bound", [] { glEnable(GL_TEXTURE_2D), glBindTexture(GL_TEXTURE_2D, 11); }},
    };
    std::vector<Quad> quads = rectangles(9);
    for (Quad& q : quads) {
        mapTexture(q, kMappings[kSheared], 16, 16);
        for (auto& color : q.c) color[1] = 0.25f + 0.75f * color[1];
    }
    for (const char* fname : {"r5g6b5", "x8r8g8b8"}) {
        const GltestDibFormat& f = format(fname);
        std::vector<Image> pictures[2];
        for (int road = 0; road < 2; ++road) {
            RectangleRoad scope(road != 0);
            GltestDibContext ctx(W, H, f.bits, false, 16, false, f.masks);
            ASSERT_NE(ctx.rc, nullptr);
            glEnable(GL_DEPTH_TEST);
            glBindTexture(GL_TEXTURE_2D, 12);
            loadLevel({4, 8, GL_RGB8}, 0, 35);
            linear();
            glBindTexture(GL_TEXTURE_2D, 11);
            loadLevel({16, 16, GL_RGB}, 0, 37);
            linear();
            glEnable(GL_TEXTURE_2D);
            for (const Step& step : steps) {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                step.change();
                drawQuads(quads);
                pictures[road].push_back(capture(ctx));
            }
        }
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(std::string(fname) + ", " + steps[i].name);
            compareImages(f, pictures[1][i], pictures[0][i], 2, steps[i].name);
            if (steps[i].taken == kUntextured || (steps[i].taken == kTaken && kTexturedRoad)) {
                EXPECT_TRUE(pictures[1][i].rectangleFill) << "the state has the rectangle fill";
            }
        }
    }
}

// A 4x4 texture of distinct texels magnified over a 40x32 rectangle,
// GL_REPLACE (or GL_MODULATE of a known colour) without dither on x8r8g8b8:
// each pixel against the bilinear filter of its centre's texture
// coordinates, computed in double, on both roads. GL_CLAMP
// clamps s (t) to [0, 1]; the filter's texels past the edge of the texture,
// which has no border, take the border colour.
TEST(RectangleRoad, TexturedPixelsFollowTheBilinearFilter) {
    const int TW = 4, TH = 4, xl = 4, yl = 3, xr = 44, yh = 35;
    uint8_t texels[TH][TW][3];
    for (int j = 0; j < TH; ++j)
        for (int i = 0; i < TW; ++i) {
            texels[j][i][0] = (uint8_t)(17 + 60 * i + 3 * j);
            texels[j][i][1] = (uint8_t)(230 - 60 * j - 5 * i);
            texels[j][i][2] = (uint8_t)(8 + 16 * (4 * i + j));
        }
    const uint8_t border[3] = {200, 40, 120};
    struct Case {
        const char* name;
        GLenum wrapS, wrapT;
        float s0, su, sv, t0, tv;
        GLenum env = GL_REPLACE;  // GL_MODULATE: of the colour `modulated`
    };
    const float modulated[3] = {0.5f, 0.75f, 1.0f};
    const Case cases[] = {
        {"REPEAT REPEAT", GL_REPEAT, GL_REPEAT, -0.625f, 2.5f, 0.0f, -0.25f, 1.5f},
        {"CLAMP CLAMP", GL_CLAMP, GL_CLAMP, -0.625f, 2.5f, 0.0f, -0.25f, 1.5f},
        {"REPEAT CLAMP", GL_REPEAT, GL_CLAMP, -0.625f, 2.5f, 0.0f, -0.25f, 1.5f},
        {"CLAMP REPEAT", GL_CLAMP, GL_REPEAT, -0.625f, 2.5f, 0.0f, -0.25f, 1.5f},
        {"sheared, REPEAT REPEAT", GL_REPEAT, GL_REPEAT, 0.125f, 1.25f, 0.75f, 0.375f, -1.125f},
        {"sheared, CLAMP CLAMP", GL_CLAMP, GL_CLAMP, -0.125f, 1.25f, 0.75f, 1.125f, -1.375f},
        {"far from the origin, REPEAT REPEAT", GL_REPEAT, GL_REPEAT, 37.375f, 2.5f, 0.5f, -23.25f, 1.5f},
        {"REPEAT CLAMP, MODULATE", GL_REPEAT, GL_CLAMP, -0.625f, 2.5f, 0.0f, -0.25f, 1.5f, GL_MODULATE},
        {"sheared, CLAMP REPEAT, MODULATE", GL_CLAMP, GL_REPEAT, -0.125f, 1.25f, 0.75f, 1.125f, -1.375f, GL_MODULATE},
    };
    // Texel index i of n on one axis: wrapped, or -1 past an edge under GL_CLAMP.
    const auto wrap = [](int i, int n, GLenum mode) {
        return mode == GL_REPEAT ? ((i % n) + n) % n : i >= 0 && i < n ? i : -1;
    };
    const auto clamp01 = [](double v, GLenum mode) { return mode == GL_CLAMP ? std::min(std::max(v, 0.0), 1.0) : v; };
    const GltestDibFormat& f = format("x8r8g8b8");
    for (const Case& c : cases) {
        for (int road = 1; road >= 0; --road) {
            SCOPED_TRACE(std::string(c.name) + (road ? ", road" : ", triangles"));
            const float white[3] = {1, 1, 1}, zero[3] = {0, 0, 0};
            const float* color = c.env == GL_MODULATE ? modulated : white;
            Quad q = rectangle(xl, yl, xr, yh, 0.0f, 1, false, color, zero, zero);
            mapTexture(q, c.s0, c.su, c.sv, c.t0, 0.0f, c.tv);
            const auto set = [&c, &texels, &border] {
                glDisable(GL_DITHER);
                glDisable(GL_DEPTH_TEST);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, TW, TH, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLint)c.wrapS);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLint)c.wrapT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                const GLfloat borderColor[4] = {border[0] / 255.0f, border[1] / 255.0f, border[2] / 255.0f, 1.0f};
                glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, borderColor);
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLint)c.env);
                glEnable(GL_TEXTURE_2D);
            };
            const Image im = render(f, 32, {q}, set, road != 0);
            ASSERT_EQ(im.color.size(), (size_t)(W * H));
            EXPECT_TRUE(im.guards);
            if (road && kTexturedRoad) {
                EXPECT_TRUE(im.rectangleFill) << "the state has the rectangle fill";
            }
            double worst = 0;
            int off = 0, outside = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const uint32_t p = im.color[y * W + x];
                    if (x < xl || x >= xr || y < yl || y >= yh) {
                        outside += p != 0;
                        continue;
                    }
                    const double u01 = (x + 0.5 - xl) / (xr - xl), v01 = (y + 0.5 - yl) / (yh - yl);
                    const double s = clamp01(c.s0 + c.su * u01 + c.sv * v01, c.wrapS);
                    const double t = clamp01(c.t0 + c.tv * v01, c.wrapT);
                    const double u = s * TW - 0.5, v = t * TH - 0.5;
                    const int i0 = (int)floor(u), j0 = (int)floor(v);
                    const double a = u - i0, b = v - j0;
                    const int is[2] = {wrap(i0, TW, c.wrapS), wrap(i0 + 1, TW, c.wrapS)};
                    const int js[2] = {wrap(j0, TH, c.wrapT), wrap(j0 + 1, TH, c.wrapT)};
                    const double weights[2][2] = {{(1 - a) * (1 - b), a * (1 - b)}, {(1 - a) * b, a * b}};
                    bool bad = false;
                    for (int k = 0; k < 3; ++k) {
                        double want = 0;  // the texel, times the colour under GL_MODULATE
                        for (int jj = 0; jj < 2; ++jj)
                            for (int ii = 0; ii < 2; ++ii)
                                want += weights[jj][ii] *
                                        (is[ii] < 0 || js[jj] < 0 ? border[k] : texels[js[jj]][is[ii]][k]);
                        if (c.env == GL_MODULATE) want *= color[k];
                        const double d = fabs((double)(p >> f.fieldPos[k] & 0xFF) - want);
                        worst = std::max(worst, d);
                        bad |= d > 2.0;
                    }
                    if (bad && off++ < 4)
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << p << std::dec << " at s "
                                      << s << ", t " << t;
                }
            EXPECT_EQ(off, 0) << "pixels off the filter by more than 2";
            EXPECT_EQ(outside, 0) << "pixels drawn outside the rectangle";
            if (getenv("RASTER_WORST"))
                printf("worst %.2f: bilinear filter, %s, %s\n", worst, c.name, road ? "road" : "triangles");
        }
    }
}

}  // namespace
