// Coordinates are snapped to 1/16 pixel (28.4 fixed point) so that edge tests
// are exact; colour, alpha and depth are linear in screen space, s/w, t/w and
// 1/w too, and s and t are their quotients.
//
// Triangles: the set-up here, then the span loops (spans.cpp) where they
// apply, else the reference loop below: every pixel of the bounding box
// tested and shaded by the plain procedures. The two draw the same pixels.
#include "raster.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "board.h"
#include "fragment.h"
#include "ravix2x_sim.h"
#include "texlayout.h"

namespace rvx {

namespace {

// In the order of the vertex's words.
enum Attr { kR, kG, kB, kZ, kA, kW, kS, kT, kAttrCount };
constexpr int kColourAttrs = kW;   // r, g, b, ooz, a
constexpr int kColourOf[4] = {kR, kG, kB, kA};
constexpr float kMaxCoordinate = 8192.0f; // pixels; farther vertices drop the primitive

bool g_referenceOnly;     // rvSimReferenceRaster
uint32_t g_spanTriangles; // rvSimSpanTriangles

struct Vtx {
    int32_t X, Y;             // 28.4 fixed point
    double x, y;              // the same in pixels
    double attr[kAttrCount];
};

// floor of v, |v| < 2^31.
int32_t floorOf(double v)
{
    const int32_t i = static_cast<int32_t>(v);
    return i - static_cast<int32_t>(static_cast<double>(i) > v);
}

// The position in 1/16 pixel; false when out of reach.
RV_INLINE bool readPosition(const RvVertex *v, Vtx &out)
{
    const float x = v->x - RV_VERTEX_BIAS, y = v->y - RV_VERTEX_BIAS;
    if (!(std::fabs(x) <= kMaxCoordinate && std::fabs(y) <= kMaxCoordinate)) // not-a-number fails
        return false;
    out.X = floorOf(x * 16.0f + 0.5f);
    out.Y = floorOf(y * 16.0f + 0.5f);
    out.x = out.X / 16.0;
    out.y = out.Y / 16.0;
    return true;
}

// The colours, depth and, textured, 1/w, s/w, t/w: the words the caller
// writes, each 0 where not finite.
RV_INLINE void readAttributes(const RvVertex *v, bool textured, Vtx &out)
{
    static_assert(offsetof(RvVertex, tow) - offsetof(RvVertex, r) == 7 * sizeof(float), "the words in Attr order");
    const float *words = &v->r;
    const __m128 zero = _mm_setzero_ps();
    __m128 lo = _mm_loadu_ps(words), hi = _mm_loadu_ps(words + 4);
    lo = _mm_and_ps(lo, _mm_cmpeq_ps(_mm_sub_ps(lo, lo), zero));
    hi = _mm_and_ps(hi, _mm_cmpeq_ps(_mm_sub_ps(hi, hi), zero));
    if (!textured)
        hi = _mm_move_ss(zero, hi);
    _mm_storeu_pd(out.attr + kR, _mm_cvtps_pd(lo));
    _mm_storeu_pd(out.attr + kB, _mm_cvtps_pd(_mm_movehl_ps(lo, lo)));
    _mm_storeu_pd(out.attr + kA, _mm_cvtps_pd(hi));
    _mm_storeu_pd(out.attr + kS, _mm_cvtps_pd(_mm_movehl_ps(hi, hi)));
}

// Reads the words the caller writes: position, colours, depth, and the
// texture words only when the combine units use the texture.
bool readVertex(const RvVertex *v, bool textured, Vtx &out)
{
    if (!readPosition(v, out))
        return false;
    readAttributes(v, textured, out);
    return true;
}

int32_t clampByte(double v)
{
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : static_cast<int32_t>(v);
}

uint32_t clampDepth(double v)
{
    if (!(v > 0.0))
        return 0;
    return v >= 65535.0 ? 65535u : static_cast<uint32_t>(v);
}

// Fixed point of v rounded, within 2^40 either way (not-a-number: 0).
RV_INLINE int64_t toFixed(double v, int fraction)
{
    const double limit = 1099511627776.0;
    const double f = v * static_cast<double>(int64_t(1) << fraction);
    if (f > -1073741824.0 && f < 1073741824.0)
        return floorOf(f + 0.5);
    if (f != f)
        return 0;
    const double g = std::min(limit, std::max(-limit, f)) + 0.5;
    if (g > -2147483648.0 && g < 2147483647.0)
        return floorOf(g);
    return static_cast<int64_t>(std::floor(g));
}

// toFixed of the two lanes of v.
RV_INLINE void toFixedPair(__m128d v, int fraction, int64_t &first, int64_t &second)
{
    const __m128d f = _mm_mul_pd(v, _mm_set1_pd(static_cast<double>(int64_t(1) << fraction)));
    const __m128d limit = _mm_set1_pd(1073741824.0);
    if (_mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(f, limit), _mm_cmpgt_pd(f, _mm_sub_pd(_mm_setzero_pd(), limit)))) != 3) {
        first = toFixed(_mm_cvtsd_f64(v), fraction);
        second = toFixed(_mm_cvtsd_f64(_mm_unpackhi_pd(v, v)), fraction);
        return;
    }
    // floorOf(f + 0.5) by lane.
    const __m128d g = _mm_add_pd(f, _mm_set1_pd(0.5));
    const __m128i i = _mm_cvttpd_epi32(g);
    const __m128i above = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(i), g)), _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i floored = _mm_add_epi32(i, above);
    first = _mm_cvtsi128_si32(floored);
    second = _mm_cvtsi128_si32(_mm_srli_si128(floored, 4));
}

// The fixed-point planes of attributes j and k.
RV_INLINE void fixedPlanes(const double *base, const double *ddx, const double *ddy, int j, int k, int fraction,
                           FixedPlane &pj, FixedPlane &pk)
{
    toFixedPair(_mm_set_pd(base[k], base[j]), fraction, pj.base, pk.base);
    toFixedPair(_mm_set_pd(ddx[k], ddx[j]), fraction, pj.dx, pk.dx);
    toFixedPair(_mm_set_pd(ddy[k], ddy[j]), fraction, pj.dy, pk.dy);
}

// Single precision of the two lanes of v, each within the finite range
// (not-a-number: 0).
RV_INLINE void toFloatPair(__m128d v, float &first, float &second)
{
    const __m128d limit = _mm_set1_pd(3.0e38);
    const __m128d clamped = _mm_min_pd(_mm_max_pd(v, _mm_sub_pd(_mm_setzero_pd(), limit)), limit);
    const __m128 f = _mm_cvtpd_ps(_mm_and_pd(clamped, _mm_cmpord_pd(v, v)));
    first = _mm_cvtss_f32(f);
    second = _mm_cvtss_f32(_mm_shuffle_ps(f, f, _MM_SHUFFLE(1, 1, 1, 1)));
}

struct Fragment {
    int32_t x, y;
    int32_t colour[4]; // iterated r, g, b, a: 0-255
    uint32_t depth;    // 0-65535
    float s, t;        // texture coordinates
    float measure;     // level of detail (texlayout.h)
    float coverage;    // 0-1, antialiasing
};

// State gathered once per primitive.
struct Pipeline {
    uint16_t *color;
    uint16_t *depth;
    bool textured;
};

bool usesTexture(const int32_t *combine)
{
    return combine[3] == RV_COMBINE_OTHER_TEXTURE || combine[1] == RV_COMBINE_FACTOR_TEXTURE_ALPHA;
}

bool setUp(Pipeline &p)
{
    const RvSimState &s = g_board.s;
    p.color = windowBuffer(s.renderBuffer);
    if (!p.color) {
        badCall("drawing without an open window");
        return false;
    }
    g_board.drawn = true;
    p.depth = bufferMemory(RV_BUFFER_DEPTH);
    p.textured = usesTexture(s.colorCombine) || usesTexture(s.alphaCombine);
    return true;
}

void shade(const Pipeline &p, const Fragment &f)
{
    const RvSimState &s = g_board.s;
    const uint32_t constant = s.constantColor;
    const int32_t *it = f.colour;
    const int32_t con[4] = {static_cast<int32_t>((constant >> 16) & 0xFF), static_cast<int32_t>((constant >> 8) & 0xFF),
                            static_cast<int32_t>(constant & 0xFF), static_cast<int32_t>(constant >> 24)};
    int32_t tex[4] = {0, 0, 0, 0};
    if (p.textured) {
        const uint32_t t = sampleTexture(f.s, f.t, f.measure);
        tex[0] = textureUnit(s.texCombine[0], s.texCombine[4], (t >> 16) & 0xFF);
        tex[1] = textureUnit(s.texCombine[0], s.texCombine[4], (t >> 8) & 0xFF);
        tex[2] = textureUnit(s.texCombine[0], s.texCombine[4], t & 0xFF);
        tex[3] = textureUnit(s.texCombine[2], s.texCombine[5], t >> 24);
    }
    int32_t c[4];
    const int32_t *cu = s.colorCombine, *au = s.alphaCombine;
    for (int i = 0; i < 3; ++i) {
        const int32_t local = cu[2] == RV_COMBINE_LOCAL_CONSTANT ? con[i] : it[i];
        const int32_t other = cu[3] == RV_COMBINE_OTHER_TEXTURE ? tex[i] : con[i];
        c[i] = combine(cu, local, other, local, tex[3]);
    }
    const int32_t localA = au[2] == RV_COMBINE_LOCAL_CONSTANT ? con[3] : it[3];
    const int32_t otherA = au[3] == RV_COMBINE_OTHER_TEXTURE ? tex[3] : con[3];
    c[3] = combine(au, localA, otherA, localA, tex[3]);
    if (f.coverage < 1.0f)
        c[3] = static_cast<int32_t>(c[3] * f.coverage + 0.5f);

    if (!passes(s.alphaTestFunction, static_cast<uint32_t>(c[3]), s.alphaReference))
        return;
    const uint32_t at = static_cast<uint32_t>(f.y) * kStrideWords + static_cast<uint32_t>(f.x);
    if (s.depthMode == RV_DEPTHBUFFER_ZBUFFER) {
        if (!passes(s.depthFunction, f.depth, p.depth[at]))
            return;
        if (s.depthMask)
            p.depth[at] = static_cast<uint16_t>(f.depth);
    }
    if (!s.colorMaskRgb)
        return;
    if (s.blendRgbSrc != RV_BLEND_ONE || s.blendRgbDst != RV_BLEND_ZERO) {
        int32_t dst[3];
        unpack565(p.color[at], dst);
        for (int i = 0; i < 3; ++i)
            c[i] = blendComponent(s.blendRgbSrc, s.blendRgbDst, c[i], dst[i], c[3]);
    }
    p.color[at] = pack565(c[0], c[1], c[2]);
}

bool insideClip(int32_t x, int32_t y)
{
    const RvSimState &s = g_board.s;
    return x >= s.clipLeft && x < s.clipRight && y >= s.clipBottom && y < s.clipTop;
}

int32_t floorDiv16(int32_t v) { return v >= 0 ? v / 16 : -((15 - v) / 16); }

// Set-up of a triangle; false when nothing is drawn (a vertex out of reach,
// no area, culled, no pixel to test).
bool setUpTriangle(const RvVertex *a, const RvVertex *b, const RvVertex *c, const int32_t *aa, bool textured,
                   Triangle &tri)
{
    Vtx v[3];
    if (!readPosition(a, v[0]) || !readPosition(b, v[1]) || !readPosition(c, v[2]))
        return false;
    const int64_t area = int64_t(v[1].X - v[0].X) * (v[2].Y - v[0].Y) - int64_t(v[1].Y - v[0].Y) * (v[2].X - v[0].X);
    const RvSimState &s = g_board.s;
    if (area == 0 || (s.cullMode == RV_CULL_NEGATIVE && area < 0) || (s.cullMode == RV_CULL_POSITIVE && area > 0))
        return false;

    // Pixels whose centres lie within the vertices' extent; antialiased, one
    // more each way around those the vertices lie in.
    const int32_t minX = std::min(v[0].X, std::min(v[1].X, v[2].X)), maxX = std::max(v[0].X, std::max(v[1].X, v[2].X));
    const int32_t minY = std::min(v[0].Y, std::min(v[1].Y, v[2].Y)), maxY = std::max(v[0].Y, std::max(v[1].Y, v[2].Y));
    tri.antialiased = aa && (aa[0] || aa[1] || aa[2]);
    if (tri.antialiased) {
        tri.minX = floorDiv16(minX) - 1;
        tri.maxX = floorDiv16(maxX) + 1;
        tri.minY = floorDiv16(minY) - 1;
        tri.maxY = floorDiv16(maxY) + 1;
    } else {
        tri.minX = -floorDiv16(8 - minX);
        tri.maxX = floorDiv16(maxX - 8);
        tri.minY = -floorDiv16(8 - minY);
        tri.maxY = floorDiv16(maxY - 8);
    }
    tri.minX = std::max(tri.minX, s.clipLeft);
    tri.maxX = std::min(tri.maxX, s.clipRight - 1);
    tri.minY = std::max(tri.minY, s.clipBottom);
    tri.maxY = std::min(tri.maxY, s.clipTop - 1);
    if (tri.minX > tri.maxX || tri.minY > tri.maxY)
        return false;

    readAttributes(a, textured, v[0]);
    readAttributes(b, textured, v[1]);
    readAttributes(c, textured, v[2]);

    // Edges i: from vertex order[i] to order[i + 1], counter-clockwise, inside positive.
    int order[3] = {0, 1, 2};
    bool edgeAA[3] = {aa && aa[0], aa && aa[1], aa && aa[2]};
    if (area < 0) {
        order[1] = 2;
        order[2] = 1;
        // Edges become 0->2 (was c-a), 2->1 (b-c), 1->0 (a-b).
        const bool ab = edgeAA[0], bc = edgeAA[1], ca = edgeAA[2];
        edgeAA[0] = ca;
        edgeAA[1] = bc;
        edgeAA[2] = ab;
    }
    for (int i = 0; i < 3; ++i) {
        const Vtx &p0 = v[order[i]], &p1 = v[order[(i + 1) % 3]];
        const int64_t dx = p1.X - p0.X, dy = p1.Y - p0.Y;
        tri.ex[i] = -dy;
        tri.ey[i] = dx;
        tri.e0[i] = dy * p0.X - dx * p0.Y;
        // Top-left rule (y up): left edges run downwards, top edges leftwards.
        tri.bias[i] = 1 - ((dy < 0) | ((dy == 0) & (dx < 0)));
        tri.aa[i] = edgeAA[i];
        tri.invLength[i] = edgeAA[i] ? 1.0 / (16.0 * std::sqrt(double(dx) * dx + double(dy) * dy)) : 0.0;
    }

    // Attribute planes: A(x, y) = A0 + dx * (x - x0) + dy * (y - y0), taken
    // at the centre of the anchor pixel.
    const double ux = v[1].x - v[0].x, uy = v[1].y - v[0].y, wx = v[2].x - v[0].x, wy = v[2].y - v[0].y;
    const double invDet = 1.0 / (ux * wy - wx * uy);
    tri.ax = floorDiv16(v[0].X);
    tri.ay = floorDiv16(v[0].Y);
    const double cx = tri.ax + 0.5 - v[0].x, cy = tri.ay + 0.5 - v[0].y;
    // Two attributes at a time, each lane as the plain formulas.
    alignas(16) double base[kAttrCount], ddx[kAttrCount], ddy[kAttrCount];
    const int attrs = textured ? kAttrCount : kColourAttrs;
    const __m128d lux = _mm_set1_pd(ux), luy = _mm_set1_pd(uy), lwx = _mm_set1_pd(wx), lwy = _mm_set1_pd(wy);
    const __m128d lcx = _mm_set1_pd(cx), lcy = _mm_set1_pd(cy), inv = _mm_set1_pd(invDet);
    for (int k = 0; k < attrs; k += 2) {
        const __m128d a0 = _mm_loadu_pd(v[0].attr + k);
        const __m128d d1 = _mm_sub_pd(_mm_loadu_pd(v[1].attr + k), a0), d2 = _mm_sub_pd(_mm_loadu_pd(v[2].attr + k), a0);
        const __m128d x = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d1, lwy), _mm_mul_pd(d2, luy)), inv);
        const __m128d y = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d2, lux), _mm_mul_pd(d1, lwx)), inv);
        _mm_store_pd(ddx + k, x);
        _mm_store_pd(ddy + k, y);
        _mm_store_pd(base + k, _mm_add_pd(_mm_add_pd(a0, _mm_mul_pd(x, lcx)), _mm_mul_pd(y, lcy)));
    }
    fixedPlanes(base, ddx, ddy, kR, kG, kColourFraction, tri.colour[0], tri.colour[1]);
    fixedPlanes(base, ddx, ddy, kB, kA, kColourFraction, tri.colour[2], tri.colour[3]);
    toFixedPair(_mm_set_pd(ddx[kZ], base[kZ]), kDepthFraction, tri.depth.base, tri.depth.dx);
    tri.depth.dy = toFixed(ddy[kZ], kDepthFraction);
    tri.textured = textured;
    if (textured) {
        // s and t in the lanes of each pair.
        static_assert(kT == kS + 1, "s and t side by side");
        const __m128d b = _mm_load_pd(base + kS), x = _mm_load_pd(ddx + kS), y = _mm_load_pd(ddy + kS);
        toFloatPair(b, tri.s.base, tri.t.base);
        toFloatPair(x, tri.s.dx, tri.t.dx);
        toFloatPair(y, tri.s.dy, tri.t.dy);
        toFloatPair(_mm_set_pd(ddx[kW], base[kW]), tri.w.base, tri.w.dx);
        float unused;
        toFloatPair(_mm_set_pd(0.0, ddy[kW]), tri.w.dy, unused);
        // d(S/W)/dx = (dS/dx * W - S * dW/dx) / W^2: the numerator does not
        // change along x, and that of d/dy not along y.
        const __m128d w = _mm_set1_pd(base[kW]), wx = _mm_set1_pd(ddx[kW]), wy = _mm_set1_pd(ddy[kW]);
        toFloatPair(_mm_sub_pd(_mm_mul_pd(x, w), _mm_mul_pd(wx, b)), tri.sx.base, tri.tx.base);
        toFloatPair(_mm_sub_pd(_mm_mul_pd(x, wy), _mm_mul_pd(wx, y)), tri.sx.step, tri.tx.step);
        toFloatPair(_mm_sub_pd(_mm_mul_pd(y, w), _mm_mul_pd(wy, b)), tri.sy.base, tri.ty.base);
        toFloatPair(_mm_sub_pd(_mm_mul_pd(y, wx), _mm_mul_pd(wy, x)), tri.sy.step, tri.ty.step);
    }
    return true;
}

// Every pixel of the bounding box, each attribute taken from its plane afresh.
void referenceTriangle(const Pipeline &p, const Triangle &tri)
{
    const RvSimState &s = g_board.s;
    const float scale = s.texSourceValid ? 1.0f / static_cast<float>(1 << (2 * s.texLargeLod)) : 0.0f;
    Fragment f;
    f.s = f.t = f.measure = 0.0f;
    for (int32_t y = tri.minY; y <= tri.maxY; ++y) {
        const int64_t Y = int64_t(y) * 16 + 8;
        for (int32_t x = tri.minX; x <= tri.maxX; ++x) {
            const int64_t X = int64_t(x) * 16 + 8;
            float coverage = 1.0f;
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i) {
                const int64_t e = tri.ex[i] * X + tri.ey[i] * Y + tri.e0[i];
                if (!tri.aa[i]) {
                    inside = e - tri.bias[i] >= 0;
                } else {
                    const double cov = 0.5 + double(e) * tri.invLength[i];
                    if (cov <= 0.0)
                        inside = false;
                    else if (cov < 1.0)
                        coverage *= static_cast<float>(cov);
                }
            }
            if (!inside)
                continue;
            const int64_t i = x - tri.ax, j = y - tri.ay;
            for (int k = 0; k < 4; ++k)
                f.colour[k] = colourByte(tri.colour[k].base + tri.colour[k].dx * i + tri.colour[k].dy * j);
            f.depth = depthWord(tri.depth.base + tri.depth.dx * i + tri.depth.dy * j);
            if (tri.textured) {
                const float fi = static_cast<float>(i), fj = static_cast<float>(j);
                const float sw = (tri.s.base + tri.s.dy * fj) + tri.s.dx * fi;
                const float tw = (tri.t.base + tri.t.dy * fj) + tri.t.dx * fi;
                const float q = reciprocal((tri.w.base + tri.w.dy * fj) + tri.w.dx * fi);
                f.s = sw * q;
                f.t = tw * q;
                f.measure = lodMeasure(sumOfSquares(lineAt(tri.sx, fj), lineAt(tri.tx, fj)),
                                       sumOfSquares(lineAt(tri.sy, fi), lineAt(tri.ty, fi)), q, scale);
            }
            f.x = x;
            f.y = y;
            f.coverage = coverage;
            shade(p, f);
        }
    }
}

// A line or point fragment's attributes from interpolated vertex attributes.
void fragmentOf(const double *attr, bool textured, Fragment &f)
{
    for (int k = 0; k < 4; ++k)
        f.colour[k] = clampByte(attr[kColourOf[k]]);
    f.depth = clampDepth(attr[kZ]);
    const double w = attr[kW];
    f.s = textured && w != 0.0 ? static_cast<float>(attr[kS] / w) : 0.0f;
    f.t = textured && w != 0.0 ? static_cast<float>(attr[kT] / w) : 0.0f;
    f.measure = 0.0f;
}

} // namespace

void drawTriangle(const RvVertex *a, const RvVertex *b, const RvVertex *c, const int32_t *aa)
{
    Pipeline p;
    if (!a || !b || !c) {
        badCall("rvDrawTriangle: null vertex");
        return;
    }
    if (!setUp(p))
        return;
    Triangle tri;
    if (!setUpTriangle(a, b, c, aa, p.textured, tri))
        return;
    if (!tri.antialiased && !g_referenceOnly && spanTriangle(tri, p.color, p.depth)) {
        ++g_spanTriangles;
        return;
    }
    referenceTriangle(p, tri);
}

void drawLine(const RvVertex *a, const RvVertex *b, bool antialiased)
{
    Pipeline p;
    if (!a || !b) {
        badCall("rvDrawLine: null vertex");
        return;
    }
    if (!setUp(p))
        return;
    Vtx v[2];
    if (!readVertex(a, p.textured, v[0]) || !readVertex(b, p.textured, v[1]))
        return;
    const double dx = v[1].x - v[0].x, dy = v[1].y - v[0].y;
    if (dx == 0.0 && dy == 0.0)
        return;
    // Walk the major axis: one step per pixel centre in [start, end).
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double major0 = xMajor ? v[0].x : v[0].y, major1 = xMajor ? v[1].x : v[1].y;
    const double minor0 = xMajor ? v[0].y : v[0].x, dMinor = xMajor ? dy : dx, dMajor = major1 - major0;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double halfThickness = 0.5 * length / std::fabs(dMajor); // along the minor axis
    const int attrs = p.textured ? kAttrCount : kColourAttrs;
    const int32_t first = static_cast<int32_t>(std::floor(std::min(major0, major1)));
    const int32_t last = static_cast<int32_t>(std::floor(std::max(major0, major1)));
    Fragment f;
    double attr[kAttrCount] = {};
    for (int32_t m = first; m <= last; ++m) {
        // Centres from the first vertex on, up to but not at the second, so
        // lines that meet at a vertex share no pixel.
        const double centre = m + 0.5;
        if (dMajor > 0 ? (centre < major0 || centre >= major1) : (centre > major0 || centre <= major1))
            continue;
        const double t = (centre - major0) / dMajor;
        const double minor = minor0 + t * dMinor;
        for (int k = 0; k < attrs; ++k)
            attr[k] = v[0].attr[k] + t * (v[1].attr[k] - v[0].attr[k]);
        fragmentOf(attr, p.textured, f);
        int32_t lo = static_cast<int32_t>(std::floor(minor)), hi = lo;
        if (antialiased) {
            lo = static_cast<int32_t>(std::floor(minor - halfThickness));
            hi = static_cast<int32_t>(std::floor(minor + halfThickness));
        }
        for (int32_t n = lo; n <= hi; ++n) {
            f.coverage = 1.0f;
            if (antialiased) {
                const double top = std::min(double(n + 1), minor + halfThickness);
                const double bottom = std::max(double(n), minor - halfThickness);
                if (top <= bottom)
                    continue;
                f.coverage = static_cast<float>(std::min(1.0, top - bottom));
            }
            f.x = xMajor ? m : n;
            f.y = xMajor ? n : m;
            if (insideClip(f.x, f.y))
                shade(p, f);
        }
    }
}

void drawPoint(const RvVertex *a, bool antialiased)
{
    Pipeline p;
    if (!a) {
        badCall("rvDrawPoint: null vertex");
        return;
    }
    if (!setUp(p))
        return;
    Vtx v;
    if (!readVertex(a, p.textured, v))
        return;
    Fragment f;
    fragmentOf(v.attr, p.textured, f);
    if (!antialiased) {
        f.x = static_cast<int32_t>(std::floor(v.x));
        f.y = static_cast<int32_t>(std::floor(v.y));
        f.coverage = 1.0f;
        if (insideClip(f.x, f.y))
            shade(p, f);
        return;
    }
    // A unit square centred on the point, shared among the pixels it overlaps.
    const int32_t x0 = static_cast<int32_t>(std::floor(v.x - 0.5)), y0 = static_cast<int32_t>(std::floor(v.y - 0.5));
    for (int32_t y = y0; y <= y0 + 1; ++y)
        for (int32_t x = x0; x <= x0 + 1; ++x) {
            const double ox = std::min(double(x + 1), v.x + 0.5) - std::max(double(x), v.x - 0.5);
            const double oy = std::min(double(y + 1), v.y + 0.5) - std::max(double(y), v.y - 0.5);
            if (ox <= 0.0 || oy <= 0.0 || !insideClip(x, y))
                continue;
            f.x = x;
            f.y = y;
            f.coverage = static_cast<float>(ox * oy);
            shade(p, f);
        }
}

} // namespace rvx

extern "C" void RVAPI rvSimReferenceRaster(int32_t on)
{
    rvx::ensureStarted();
    rvx::g_referenceOnly = on != 0;
}

extern "C" uint32_t RVAPI rvSimSpanTriangles(void) { return rvx::g_spanTriangles; }
