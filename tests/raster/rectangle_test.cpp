// The rectangle road (GlContext.fillRectangle) against the two triangles it
// replaces: axis-aligned quads drawn with the road and without it
// (__GL_DISABLE_RECTANGLE) must cover the same pixels with the same depth,
// their colours within one unit of each field; quads the road must decline
// draw exactly the triangles' picture; depth passes over the same quads agree
// whichever road each pass takes; and the fill touches nothing outside a
// row's live pixels.

#include <string.h>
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
// step), rectangles past each side of the window, over every starting corner
// and both windings; overlapping at different depths.
std::vector<Quad> rectangles(unsigned seed) {
    struct Box {
        float xl, yl, xr, yh;
    };
    std::vector<Box> boxes = {{2, 2, 12, 12},          {14.5f, 3.5f, 24.5f, 9.5f}, {30.25f, 1.75f, 31.75f, 2.25f},
                              {33, 2, 34, 3},          {35.3f, 4.2f, 35.6f, 4.4f}, {36.5f, 1.5f, 37.5f, 2.5f},
                              {-5, 30, 7, 45},         {58.2f, -3, 70, 6.7f},      {20, 35.5f, 30.9f, 44},
                              {0, 0, 64, 1},           {0.5f, 38.5f, 63.5f, 39.5f}, {10.01f, 20.99f, 27.99f, 30.01f}};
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
            glVertex3f(q.x[i], q.y[i], q.z);
        }
    glEnd();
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

// Coverage (background or not) and depth equal, each field within `lsb`.
void compareImages(const GltestDibFormat& f, const Image& a, const Image& b, int lsb) {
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
// faults on either side, for short rows, whole steps and a last step.
TEST(RectangleRoad, TouchesOnlyTheLivePixelsOfARow) {
    for (const char* fname : {"r5g6b5", "x8r8g8b8"}) {
        const GltestDibFormat& f = format(fname);
        for (int depthBits : {16, 24, 32}) {
            GltestDibContext ctx(W, H, f.bits, false, depthBits, false, f.masks);
            ASSERT_NE(ctx.rc, nullptr);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            drawQuads({});
            GlContext* gc = __glCurrentContext();
            ASSERT_NE(gc->fillRectangle, nullptr);
            GlBufferObject* cb = &gc->drawBuffer->buf;
            GlBufferObject* db = &gc->fb.depth.buf;
            const GlBufferObject savedColor = *cb, savedDepth = *db;
            for (int n : {1, 3, 7, 8, 9, 13, 16, 17}) {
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
                    drawQuads({rectangle(x0, 0, x0 + n, 1, 0.0f, 0, false, base, g, g)});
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

}  // namespace
