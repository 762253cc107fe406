// The span loops: a triangle row by row, each row's inside pixels found by
// stepping its edges, the attributes stepped pixel by pixel (fixed point for
// colours and depth), the fragment work chosen once per triangle from the
// board's state. They draw what the reference loop draws (raster.cpp), and
// decline a triangle whose numbers could leave 32 bits.
#include <algorithm>
#include <cstring>

#include "board.h"
#include "fragment.h"
#include "raster.h"
#include "texlayout.h"

namespace rvx {

namespace {

// ---- Coverage ----

// floor(a / b) for b > 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

constexpr int64_t kLimit = int64_t(1) << 30;

// A condition a * n + b(n') >= 0 on the pixel column n, stepped row by row:
// f = floor(b / d), r = b - f * d in [0, d), d = |a|. a > 0 bounds the span
// on the left (n >= -f), a < 0 on the right (n <= f).
struct EdgeStep {
    int32_t f, r, d, df, dr;
    bool left;
};

struct Rows {
    int32_t y0, y1;
    int32_t count;  // edges that bound the spans
    EdgeStep edge[3];
};

// Row range and edge steppers from its first row; false when a column bound
// leaves 2^30.
bool stepRows(const Triangle &tri, Rows &rows)
{
    // E - bias at the centre of pixel (x, y) = 16 ex x + K(y),
    // K(y) = 8 ex + ey (16 y + 8) + e0 - bias.
    int64_t constant[3];
    rows.y0 = tri.minY;
    rows.y1 = tri.maxY;
    for (int i = 0; i < 3; ++i) {
        constant[i] = 8 * tri.ex[i] + 8 * tri.ey[i] + tri.e0[i] - tri.bias[i];
        if (tri.ex[i] != 0)
            continue;
        // A horizontal edge bounds the rows: 16 ey y + K >= 0.
        const int64_t a = 16 * tri.ey[i];
        if (a > 0)
            rows.y0 = static_cast<int32_t>(std::max<int64_t>(rows.y0, std::min<int64_t>(rows.y1 + 1, -floorDiv(constant[i], a))));
        else
            rows.y1 = static_cast<int32_t>(std::min<int64_t>(rows.y1, std::max<int64_t>(rows.y0 - 1, floorDiv(constant[i], -a))));
    }
    rows.count = 0;
    if (rows.y0 > rows.y1)
        return true;
    for (int i = 0; i < 3; ++i) {
        if (tri.ex[i] == 0)
            continue;
        EdgeStep &e = rows.edge[rows.count++];
        const int64_t d = 16 * (tri.ex[i] > 0 ? tri.ex[i] : -tri.ex[i]);
        const int64_t step = 16 * tri.ey[i], first = constant[i] + step * rows.y0;
        const int64_t f0 = floorDiv(first, d), f1 = floorDiv(first + step * (rows.y1 - rows.y0), d);
        if (f0 < -kLimit || f0 > kLimit || f1 < -kLimit || f1 > kLimit)
            return false;
        const int64_t df = floorDiv(step, d);
        e.f = static_cast<int32_t>(f0);
        e.r = static_cast<int32_t>(first - f0 * d);
        e.d = static_cast<int32_t>(d);
        e.df = static_cast<int32_t>(df);
        e.dr = static_cast<int32_t>(step - df * d);
        e.left = tri.ex[i] > 0;
    }
    return true;
}

// The span of the current row; then the steppers move to the next row.
inline void rowSpan(Rows &rows, int32_t minX, int32_t maxX, int32_t &xs, int32_t &xe)
{
    xs = minX;
    xe = maxX;
    for (int32_t k = 0; k < rows.count; ++k) {
        EdgeStep &e = rows.edge[k];
        if (e.left)
            xs = -e.f > xs ? -e.f : xs;
        else
            xe = e.f < xe ? e.f : xe;
        e.r += e.dr;
        e.f += e.df;
        if (e.r >= e.d) {
            e.r -= e.d;
            ++e.f;
        }
    }
}

// True when a plane stays within 2^30 over the bounding box (its extremes are at the corners).
bool fits(const FixedPlane &p, const Triangle &tri)
{
    for (int32_t x : {tri.minX, tri.maxX})
        for (int32_t y : {tri.minY, tri.maxY}) {
            const int64_t v = p.base + p.dx * (x - tri.ax) + p.dy * (y - tri.ay);
            if (v < -kLimit || v > kLimit)
                return false;
        }
    return true;
}

// A plane's value at (i, j) from the anchor, modulo 2^32: exact where it fits.
inline uint32_t planeAt(const FixedPlane &p, int32_t i, int32_t j)
{
    return static_cast<uint32_t>(p.base) + static_cast<uint32_t>(p.dx) * static_cast<uint32_t>(i) +
           static_cast<uint32_t>(p.dy) * static_cast<uint32_t>(j);
}

// ---- The fragment work of a triangle ----

// What a combine unit does, where it is one of the common forms.
enum class Unit { Iterated, Texture, Modulate, General };

Unit unitOf(const int32_t *u)
{
    if (u[4])
        return Unit::General;
    if (u[0] == RV_COMBINE_FUNCTION_LOCAL && u[2] == RV_COMBINE_LOCAL_ITERATED)
        return Unit::Iterated;
    if (u[0] == RV_COMBINE_FUNCTION_SCALE_OTHER && u[3] == RV_COMBINE_OTHER_TEXTURE) {
        if (u[1] == RV_COMBINE_FACTOR_ONE)
            return Unit::Texture;
        if (u[1] == RV_COMBINE_FACTOR_LOCAL && u[2] == RV_COMBINE_LOCAL_ITERATED)
            return Unit::Modulate;
    }
    return Unit::General;
}

struct Plan {
    uint16_t *color, *depth;
    // Texturing: the texture unit's output is (texel & texAnd) ^ texXor.
    TexSource src;
    uint32_t texAnd, texXor;
    bool clampS, clampT, minBilinear, magBilinear, mipmap;
    // Combine units.
    Unit colourUnit, alphaUnit;
    const int32_t *colourCombine, *alphaCombine;
    int32_t constant[4];
    // Tests and writes.
    int32_t alphaFunction;
    uint32_t alphaReference;
    int32_t depthFunction;
    bool depthWrite, colourWrite;
    int32_t blendSrc, blendDst;
    bool earlyDepth;  // the alpha test passes every fragment: depth first
};

// The source description of the current source, kept while the source stays.
const TexSource &currentSource(const RvSimState &s)
{
    static int32_t key[6] = {-1};
    static TexSource source;
    const int32_t now[6] = {static_cast<int32_t>(s.texStart), static_cast<int32_t>(s.texLevels), s.texSmallLod,
                            s.texLargeLod, s.texAspect, s.texFormat};
    if (std::memcmp(key, now, sizeof now) != 0) {
        describeSource(s, source);
        std::memcpy(key, now, sizeof now);
    }
    return source;
}

// Integer colour words of a pixel's iterated colours and depth.
struct Iterators {
    uint32_t colour[4], depth;
};

// The texel of a pixel, by the texture's state; sw, tw the coordinates over w.
template <int Texturing>
inline uint32_t texelAt(const Plan &p, float sw, float tw, float q, float rx2, float ry2)
{
    const float s = sw * q, t = tw * q;
    bool bilinearFilter = p.magBilinear;
    const TexLevel *level = &p.src.step[0];
    if (Texturing == 2) {
        const int32_t step = lodStep(lodMeasure(rx2, ry2, q, p.src.measureScale));
        if (step >= 0) {
            bilinearFilter = p.minBilinear;
            if (p.mipmap)
                level = &p.src.step[step];
        }
    }
    return sampleLevel(p.src, *level, bilinearFilter, p.clampS, p.clampT, texelFixed(s, level->lod),
                       texelFixed(t, level->lod));
}

inline int32_t unitOutput(Unit kind, const int32_t *unit, int32_t iterated, int32_t constant, int32_t texel,
                          int32_t texAlpha)
{
    switch (kind) {
    case Unit::Iterated: return iterated;
    case Unit::Texture: return texel;
    case Unit::Modulate: return div255(texel * iterated);
    default: {
        const int32_t local = unit[2] == RV_COMBINE_LOCAL_CONSTANT ? constant : iterated;
        const int32_t other = unit[3] == RV_COMBINE_OTHER_TEXTURE ? texel : constant;
        return combine(unit, local, other, local, texAlpha);
    }
    }
}

// One pixel: it holds its iterated values, texel its unit's output.
template <bool Depth, bool Blend>
inline void writePixel(const Plan &p, const Iterators &it, uint32_t texel, uint16_t *colour, uint16_t *depth)
{
    int32_t c[4];
    const int32_t texAlpha = static_cast<int32_t>(texel >> 24);
    c[3] = unitOutput(p.alphaUnit, p.alphaCombine, colourByte(static_cast<int32_t>(it.colour[3])), p.constant[3],
                      texAlpha, texAlpha);
    if (!p.earlyDepth && !passes(p.alphaFunction, static_cast<uint32_t>(c[3]), p.alphaReference))
        return;
    if (Depth) {
        const uint32_t z = depthWord(static_cast<int32_t>(it.depth));
        if (!p.earlyDepth && !passes(p.depthFunction, z, *depth))
            return;
        if (p.depthWrite)
            *depth = static_cast<uint16_t>(z);
    }
    if (!p.colourWrite)
        return;
    for (int k = 0; k < 3; ++k)
        c[k] = unitOutput(p.colourUnit, p.colourCombine, colourByte(static_cast<int32_t>(it.colour[k])),
                          p.constant[k], static_cast<int32_t>((texel >> (16 - 8 * k)) & 0xFF), texAlpha);
    if (Blend) {
        int32_t dst[3];
        unpack565(*colour, dst);
        for (int k = 0; k < 3; ++k)
            c[k] = blendComponent(p.blendSrc, p.blendDst, c[k], dst[k], c[3]);
    }
    *colour = pack565(c[0], c[1], c[2]);
}

// Texturing: 0 none, 1 one level and filter, 2 the level of detail chooses.
template <int Texturing, bool Depth, bool Blend>
void fill(const Triangle &tri, Rows rows, const Plan &p)
{
    for (int32_t y = rows.y0; y <= rows.y1; ++y) {
        int32_t xs, xe;
        rowSpan(rows, tri.minX, tri.maxX, xs, xe);
        if (xs > xe)
            continue;
        const int32_t i0 = xs - tri.ax, j = y - tri.ay;
        Iterators it;
        for (int k = 0; k < 4; ++k)
            it.colour[k] = planeAt(tri.colour[k], i0, j);
        it.depth = planeAt(tri.depth, i0, j);
        uint32_t step[5];
        for (int k = 0; k < 4; ++k)
            step[k] = static_cast<uint32_t>(tri.colour[k].dx);
        step[4] = static_cast<uint32_t>(tri.depth.dx);
        const float fj = static_cast<float>(j);
        const float sRow = tri.s.base + tri.s.dy * fj, tRow = tri.t.base + tri.t.dy * fj,
                    wRow = tri.w.base + tri.w.dy * fj;
        const float rx2 = Texturing == 2 ? sumOfSquares(lineAt(tri.sx, fj), lineAt(tri.tx, fj)) : 0.0f;
        float fi = static_cast<float>(i0);
        const uint32_t at = static_cast<uint32_t>(y) * kStrideWords + static_cast<uint32_t>(xs);
        uint16_t *colour = p.color + at, *depth = p.depth + at;
        for (int32_t x = xs; x <= xe; ++x, ++colour, ++depth, fi += 1.0f) {
            bool drawn = true;
            if (Depth && p.earlyDepth)
                drawn = passes(p.depthFunction, depthWord(static_cast<int32_t>(it.depth)), *depth);
            if (drawn) {
                uint32_t texel = 0;
                if (Texturing) {
                    const float q = reciprocal(wRow + tri.w.dx * fi);
                    const float ry2 = Texturing == 2 ? sumOfSquares(lineAt(tri.sy, fi), lineAt(tri.ty, fi)) : 0.0f;
                    texel = (texelAt<Texturing>(p, sRow + tri.s.dx * fi, tRow + tri.t.dx * fi, q, rx2, ry2) &
                             p.texAnd) ^ p.texXor;
                }
                writePixel<Depth, Blend>(p, it, texel, colour, depth);
            }
            for (int k = 0; k < 4; ++k)
                it.colour[k] += step[k];
            it.depth += step[4];
        }
    }
}

using Fill = void (*)(const Triangle &, Rows, const Plan &);

template <int Texturing>
Fill fillOf(bool depth, bool blend)
{
    static const Fill kFills[4] = {fill<Texturing, false, false>, fill<Texturing, false, true>,
                                   fill<Texturing, true, false>, fill<Texturing, true, true>};
    return kFills[(depth ? 2 : 0) + (blend ? 1 : 0)];
}

} // namespace

bool spanTriangle(const Triangle &tri)
{
    const RvSimState &s = g_board.s;
    const bool depth = s.depthMode == RV_DEPTHBUFFER_ZBUFFER;
    Plan p;
    p.colourWrite = s.colorMaskRgb != 0;
    p.depthWrite = depth && s.depthMask;
    if ((!p.colourWrite && !p.depthWrite) || (s.alphaTestFunction & 7) == RV_CMP_NEVER)
        return true; // nothing changes
    if (tri.textured && !s.texSourceValid)
        return false;
    for (const FixedPlane &plane : tri.colour)
        if (!fits(plane, tri))
            return false;
    if (!fits(tri.depth, tri))
        return false;
    Rows rows;
    if (!stepRows(tri, rows))
        return false;

    p.color = windowBuffer(s.renderBuffer);
    p.depth = bufferMemory(RV_BUFFER_DEPTH);
    p.colourUnit = unitOf(s.colorCombine);
    p.alphaUnit = unitOf(s.alphaCombine);
    p.colourCombine = s.colorCombine;
    p.alphaCombine = s.alphaCombine;
    const uint32_t constant = s.constantColor;
    p.constant[0] = static_cast<int32_t>((constant >> 16) & 0xFF);
    p.constant[1] = static_cast<int32_t>((constant >> 8) & 0xFF);
    p.constant[2] = static_cast<int32_t>(constant & 0xFF);
    p.constant[3] = static_cast<int32_t>(constant >> 24);
    p.alphaFunction = s.alphaTestFunction;
    p.alphaReference = s.alphaReference;
    p.depthFunction = s.depthFunction;
    p.blendSrc = s.blendRgbSrc;
    p.blendDst = s.blendRgbDst;
    p.earlyDepth = (s.alphaTestFunction & 7) == RV_CMP_ALWAYS;
    const bool blend = s.blendRgbSrc != RV_BLEND_ONE || s.blendRgbDst != RV_BLEND_ZERO;
    int texturing = 0;
    p.texAnd = p.texXor = 0;
    if (tri.textured) {
        p.src = currentSource(s);
        p.clampS = s.clampS != 0;
        p.clampT = s.clampT != 0;
        p.minBilinear = s.minFilter == RV_TEXFILTER_BILINEAR;
        p.magBilinear = s.magFilter == RV_TEXFILTER_BILINEAR;
        p.mipmap = s.mipMapMode == RV_MIPMAP_NEAREST;
        p.texAnd = (s.texCombine[0] == RV_TEXCOMBINE_FUNCTION_LOCAL ? 0x00FFFFFFu : 0) |
                   (s.texCombine[2] == RV_TEXCOMBINE_FUNCTION_LOCAL ? 0xFF000000u : 0);
        p.texXor = (s.texCombine[4] ? 0x00FFFFFFu : 0) | (s.texCombine[5] ? 0xFF000000u : 0);
        texturing = p.mipmap || p.minBilinear != p.magBilinear ? 2 : 1;
    }
    using Chooser = Fill (*)(bool, bool);
    static const Chooser kByTexturing[3] = {fillOf<0>, fillOf<1>, fillOf<2>};
    kByTexturing[texturing](depth, blend)(tri, rows, p);
    return true;
}

} // namespace rvx
