// The span loops: a triangle row by row, each row's inside pixels found by
// stepping its edges, the attributes stepped pixel by pixel (fixed point for
// colours and depth), the fragment work chosen from the board's state when it
// changes. They draw what the reference loop draws (raster.cpp), and decline a
// triangle whose numbers could leave 32 bits.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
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
    if (a == static_cast<int32_t>(a) && b == static_cast<int32_t>(b)) {
        const int32_t a32 = static_cast<int32_t>(a), b32 = static_cast<int32_t>(b), q = a32 / b32;
        return (a32 % b32 != 0 && a32 < 0) ? q - 1 : q;
    }
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

constexpr int64_t kLimit = int64_t(1) << 30;

// One edge's bound on the columns x of a row y, a x + K(y) >= 0 with
// a = 16 ex: f = floor(K / d) and r = K - f d in [0, d), d = |a|, stepped
// exactly from row to row. a > 0 bounds the span on the left (x >= -f), a < 0
// on the right (x <= f).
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
        if (a > 0) {
            const int64_t first = -floorDiv(constant[i], a);
            rows.y0 = static_cast<int32_t>(std::max<int64_t>(rows.y0, std::min<int64_t>(rows.y1 + 1, first)));
        } else {
            const int64_t last = floorDiv(constant[i], -a);
            rows.y1 = static_cast<int32_t>(std::min<int64_t>(rows.y1, std::max<int64_t>(rows.y0 - 1, last)));
        }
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

// True when a plane stays within 2^30 over the bounding box (its extremes are
// at the corners), taken in double precision with room for its rounding.
bool fits(const FixedPlane &p, const Triangle &tri)
{
    const double base = static_cast<double>(p.base), dx = static_cast<double>(p.dx), dy = static_cast<double>(p.dy);
    const double x0 = dx * (tri.minX - tri.ax), x1 = dx * (tri.maxX - tri.ax);
    const double y0 = base + dy * (tri.minY - tri.ay), y1 = base + dy * (tri.maxY - tri.ay);
    const double limit = 1073741824.0 - 65536.0;
    return std::fabs(x0 + y0) < limit && std::fabs(x0 + y1) < limit && std::fabs(x1 + y0) < limit &&
           std::fabs(x1 + y1) < limit;
}

// A plane's value at (i, j) from the anchor, modulo 2^32: exact where it fits.
inline uint32_t planeAt(const FixedPlane &p, int32_t i, int32_t j)
{
    return static_cast<uint32_t>(p.base) + static_cast<uint32_t>(p.dx) * static_cast<uint32_t>(i) +
           static_cast<uint32_t>(p.dy) * static_cast<uint32_t>(j);
}

// ---- The fragment work of a triangle ----
//
// A fragment's colours are four 16-bit lanes, blue, green, red and alpha (the
// order of a texel's bytes), worked on by the same integer formulas as the
// reference loop's.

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

// A blend factor as lane masks: ((alpha & takeAlpha) | (other & takeOther)) ^
// invert, where other is the opposite operand and invert 255 gives 255 - x.
struct Factor {
    __m128i takeAlpha, takeOther, invert;
};

__m128i laneMask(bool b, bool g, bool r, bool a)
{
    return _mm_set_epi16(0, 0, 0, 0, a ? -1 : 0, r ? -1 : 0, g ? -1 : 0, b ? -1 : 0);
}

Factor factorOf(int32_t code)
{
    const bool alpha = code == RV_BLEND_SRC_ALPHA || code == RV_BLEND_ONE_MINUS_SRC_ALPHA;
    const bool other = code == RV_BLEND_OTHER_COLOR || code == RV_BLEND_ONE_MINUS_OTHER_COLOR;
    const bool invert = code == RV_BLEND_ONE || code == RV_BLEND_DST_ALPHA || code == RV_BLEND_ONE_MINUS_SRC_ALPHA ||
                        code == RV_BLEND_ONE_MINUS_OTHER_COLOR;
    return {laneMask(alpha, alpha, alpha, alpha), laneMask(other, other, other, other),
            _mm_and_si128(laneMask(invert, invert, invert, invert), _mm_set1_epi16(255))};
}

// A colour word's lanes: those of its low byte or those of its high byte (its
// fields' bits do not mix).
struct WordLanes {
    uint64_t low[256], high[256];
};

constexpr WordLanes makeWordLanes()
{
    WordLanes lanes{};
    for (uint32_t byte = 0; byte < 256; ++byte)
        for (int half = 0; half < 2; ++half) {
            int32_t rgb[3] = {};
            unpack565(byte << (8 * half), rgb);
            (half ? lanes.high : lanes.low)[byte] =
                uint64_t(rgb[2]) | uint64_t(rgb[1]) << 16 | uint64_t(rgb[0]) << 32;
        }
    return lanes;
}

// Made by the compiler: no initialisation at run time.
constexpr WordLanes kWordLanes = makeWordLanes();

struct Plan {
    // Combine units by lane: iterated, texel, or their product.
    __m128i unitIterated, unitTexture, unitModulate;
    // The texture unit's output: (texel & texAnd) ^ texXor, by lane.
    __m128i texAnd, texXor;
    Factor srcFactor, dstFactor;
    uint16_t *color, *depth;
    const WordLanes *wordLanes;
    TexSource src;
    bool clampS, clampT, minBilinear, magBilinear, mipmap;
    bool generalUnits;  // a unit of no common form: the plain combine
    bool modulates;     // a unit takes the product
    const int32_t *colourCombine, *alphaCombine;
    int32_t constant[4];
    int32_t alphaFunction;
    uint32_t alphaReference;
    int32_t depthFunction;
    bool depthWrite, colourWrite;
    bool earlyDepth;  // the alpha test passes every fragment: depth first
};

RV_INLINE __m128i lanes(uint32_t argb)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(argb)), _mm_setzero_si128());
}

// (v + 127) / 255 of 16-bit lanes up to 65025.
RV_INLINE __m128i div255Words(__m128i v)
{
    const __m128i t = _mm_add_epi16(v, _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}

// (v + 127) / 255 of 32-bit lanes up to 65025; at least 255 above.
RV_INLINE __m128i div255Dwords(__m128i v)
{
    const __m128i t = _mm_add_epi32(v, _mm_set1_epi32(127));
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(t, _mm_set1_epi32(1)), _mm_srli_epi32(t, 8)), 8);
}

// Four texels weighed by 8-bit fractions (texlayout.h's bilinear, by lane).
RV_INLINE __m128i bilinearWords(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, int32_t fx, int32_t fy)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i texels = _mm_set_epi32(static_cast<int>(c11), static_cast<int>(c01), static_cast<int>(c10),
                                         static_cast<int>(c00));
    const __m128i f = _mm_set1_epi16(static_cast<int16_t>(fx));
    const __m128i wx = _mm_unpacklo_epi64(_mm_sub_epi16(_mm_set1_epi16(256), f), f);
    const __m128i b = _mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), wx);
    const __m128i t = _mm_mullo_epi16(_mm_unpackhi_epi8(texels, zero), wx);
    const __m128i bottom = _mm_add_epi16(b, _mm_srli_si128(b, 8)), top = _mm_add_epi16(t, _mm_srli_si128(t, 8));
    // Rows up to 65280 taken as signed words less 32768: the weights sum to 256.
    const __m128i rows = _mm_xor_si128(_mm_unpacklo_epi16(bottom, top), _mm_set1_epi16(-32768));
    const __m128i sum = _mm_madd_epi16(rows, _mm_set1_epi32((fy << 16) | (256 - fy)));
    const __m128i out = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(32768 * 256 + 32768)), 16);
    return _mm_packs_epi32(out, out);
}

// One sample of a level as lanes.
template <int32_t Format>
RV_INLINE __m128i sampleWords(const TexLevel &l, bool bilinearFilter, bool clampS, bool clampT, int32_t u, int32_t v)
{
    return sampleAs<Format>(
        l, bilinearFilter, clampS, clampT, u, v, [](uint32_t texel) { return lanes(texel); },
        [](uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, int32_t fx, int32_t fy) {
            return bilinearWords(c00, c10, c01, c11, fx, fy);
        });
}

// Texture coordinates in 1/256 texel of a level, lanes s and t
// (texlayout.h's texelFixed by lane).
RV_INLINE __m128i texelFixedLanes(__m128 c, int32_t lod)
{
    const __m128 limit = _mm_set1_ps(4194304.0f);
    const __m128 v = _mm_mul_ps(_mm_max_ps(_mm_min_ps(c, limit), _mm_set1_ps(-4194304.0f)), _mm_set1_ps(256.0f));
    const __m128i i = _mm_cvttps_epi32(v);
    const __m128i floored = _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), v)));
    return _mm_sra_epi32(floored, _mm_cvtsi32_si128(lod));
}

// The texture unit's output at a pixel: stw holds s/w, t/w, 1/w.
template <int Texturing, int32_t Format>
RV_INLINE __m128i texelAt(const Plan &p, __m128 stw, float rx2, float ry2)
{
    // reciprocal(w), with no division by zero.
    const __m128 w = _mm_shuffle_ps(stw, stw, _MM_SHUFFLE(2, 2, 2, 2)), one = _mm_set1_ps(1.0f);
    const __m128 nonZero = _mm_cmpneq_ps(w, _mm_setzero_ps());
    const __m128 divisor = _mm_or_ps(_mm_and_ps(nonZero, w), _mm_andnot_ps(nonZero, one));
    const __m128 q = _mm_and_ps(_mm_div_ps(one, divisor), nonZero);
    bool bilinearFilter = p.magBilinear;
    const TexLevel *level = &p.src.step[0];
    if (Texturing == 2) {
        const int32_t step = lodStep(lodMeasure(rx2, ry2, _mm_cvtss_f32(q), p.src.measureScale));
        if (step >= 0) {
            bilinearFilter = p.minBilinear;
            if (p.mipmap)
                level = &p.src.step[step];
        }
    }
    const __m128i uv = texelFixedLanes(_mm_mul_ps(stw, q), level->lod);
    const __m128i texel = sampleWords<Format>(*level, bilinearFilter, p.clampS, p.clampT, _mm_cvtsi128_si32(uv),
                                              _mm_cvtsi128_si32(_mm_shuffle_epi32(uv, 1)));
    return _mm_xor_si128(_mm_and_si128(texel, p.texAnd), p.texXor);
}

// The combine units of no common form, by the plain procedure.
__m128i generalUnits(const Plan &p, __m128i iterated, __m128i texel)
{
    alignas(16) int16_t it[8], tex[8], c[8] = {};
    _mm_store_si128(reinterpret_cast<__m128i *>(it), iterated);
    _mm_store_si128(reinterpret_cast<__m128i *>(tex), texel);
    for (int k = 0; k < 4; ++k) {
        const int32_t *unit = k == 3 ? p.alphaCombine : p.colourCombine;
        const int32_t constant = p.constant[k == 3 ? 3 : 2 - k];
        const int32_t local = unit[2] == RV_COMBINE_LOCAL_CONSTANT ? constant : it[k];
        const int32_t other = unit[3] == RV_COMBINE_OTHER_TEXTURE ? tex[k] : constant;
        c[k] = static_cast<int16_t>(combine(unit, local, other, local, tex[3]));
    }
    return _mm_load_si128(reinterpret_cast<const __m128i *>(c));
}

RV_INLINE __m128i factor(const Factor &f, __m128i alpha, __m128i other)
{
    return _mm_xor_si128(_mm_or_si128(_mm_and_si128(alpha, f.takeAlpha), _mm_and_si128(other, f.takeOther)), f.invert);
}

// One pixel: fixed holds its iterated colours (fixed point, lanes of 32
// bits), z its depth, texel its texture unit's output.
template <bool Depth, bool Blend>
RV_INLINE void writePixel(const Plan &p, __m128i fixed, uint32_t z, __m128i texel, uint16_t *colour, uint16_t *depth)
{
    const __m128i shifted = _mm_srai_epi32(fixed, kColourFraction);
    const __m128i iterated = _mm_max_epi16(_mm_min_epi16(_mm_packs_epi32(shifted, shifted), _mm_set1_epi16(255)),
                                           _mm_setzero_si128());
    __m128i c;
    if (!p.generalUnits) {
        c = _mm_or_si128(_mm_and_si128(iterated, p.unitIterated), _mm_and_si128(texel, p.unitTexture));
        if (p.modulates)
            c = _mm_or_si128(c, _mm_and_si128(div255Words(_mm_mullo_epi16(texel, iterated)), p.unitModulate));
    } else {
        c = generalUnits(p, iterated, texel);
    }
    const uint32_t alphaOut = static_cast<uint32_t>(_mm_extract_epi16(c, 3));
    if (!p.earlyDepth && !passes(p.alphaFunction, alphaOut, p.alphaReference))
        return;
    if (Depth) {
        if (!p.earlyDepth && !passes(p.depthFunction, z, *depth))
            return;
        if (p.depthWrite)
            *depth = static_cast<uint16_t>(z);
    }
    if (!p.colourWrite)
        return;
    if (Blend) {
        const uint32_t word = *colour;
        const __m128i *low = reinterpret_cast<const __m128i *>(&p.wordLanes->low[word & 255]);
        const __m128i *high = reinterpret_cast<const __m128i *>(&p.wordLanes->high[word >> 8]);
        const __m128i d = _mm_or_si128(_mm_loadl_epi64(low), _mm_loadl_epi64(high));
        const __m128i alpha = _mm_shufflelo_epi16(c, 0xFF);
        const __m128i sf = factor(p.srcFactor, alpha, d), df = factor(p.dstFactor, alpha, c);
        const __m128i sum = div255Dwords(_mm_madd_epi16(_mm_unpacklo_epi16(c, d), _mm_unpacklo_epi16(sf, df)));
        c = _mm_packs_epi32(sum, sum); // above 255 saturates below

    }
    const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
    *colour = static_cast<uint16_t>(((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x001F));
}

// Texturing: 0 none, 1 one level and filter, 2 the level of detail chooses;
// the texture's format.
template <int Texturing, int32_t Format, bool Depth, bool Blend>
void fill(const Triangle &tri, Rows rows, const Plan &p)
{
    const __m128i step = _mm_set_epi32(static_cast<int>(tri.colour[3].dx), static_cast<int>(tri.colour[0].dx),
                                       static_cast<int>(tri.colour[1].dx), static_cast<int>(tri.colour[2].dx));
    const uint32_t depthStep = static_cast<uint32_t>(tri.depth.dx);
    for (int32_t y = rows.y0; y <= rows.y1; ++y) {
        int32_t xs, xe;
        rowSpan(rows, tri.minX, tri.maxX, xs, xe);
        if (xs > xe)
            continue;
        const int32_t i0 = xs - tri.ax, j = y - tri.ay;
        __m128i fixed = _mm_set_epi32(
            static_cast<int>(planeAt(tri.colour[3], i0, j)), static_cast<int>(planeAt(tri.colour[0], i0, j)),
            static_cast<int>(planeAt(tri.colour[1], i0, j)), static_cast<int>(planeAt(tri.colour[2], i0, j)));
        uint32_t z = planeAt(tri.depth, i0, j);
        const float fj = static_cast<float>(j);
        const __m128 stwRow = _mm_set_ps(0.0f, tri.w.base + tri.w.dy * fj, tri.t.base + tri.t.dy * fj,
                                         tri.s.base + tri.s.dy * fj);
        const __m128 stwStep = _mm_set_ps(0.0f, tri.w.dx, tri.t.dx, tri.s.dx);
        const float rx2 = Texturing == 2 ? sumOfSquares(lineAt(tri.sx, fj), lineAt(tri.tx, fj)) : 0.0f;
        float fi = static_cast<float>(i0);
        const uint32_t at = static_cast<uint32_t>(y) * kStrideWords + static_cast<uint32_t>(xs);
        uint16_t *colour = p.color + at, *depth = p.depth + at;
        for (int32_t x = xs; x <= xe; ++x, ++colour, ++depth, fi += 1.0f) {
            const uint32_t depthNow = depthWord(static_cast<int32_t>(z));
            if (!Depth || !p.earlyDepth || passes(p.depthFunction, depthNow, *depth)) {
                __m128i texel = _mm_setzero_si128();
                if (Texturing) {
                    const float ry2 = Texturing == 2 ? sumOfSquares(lineAt(tri.sy, fi), lineAt(tri.ty, fi)) : 0.0f;
                    texel = texelAt<Texturing, Format>(p, _mm_add_ps(stwRow, _mm_mul_ps(stwStep, _mm_set1_ps(fi))),
                                                       rx2, ry2);
                }
                writePixel<Depth, Blend>(p, fixed, depthNow, texel, colour, depth);
            }
            fixed = _mm_add_epi32(fixed, step);
            z += depthStep;
        }
    }
}

using Fill = void (*)(const Triangle &, Rows, const Plan &);

template <int Texturing, int32_t Format>
Fill fillOf(bool depth, bool blend)
{
    static const Fill kFills[4] = {fill<Texturing, Format, false, false>, fill<Texturing, Format, false, true>,
                                   fill<Texturing, Format, true, false>, fill<Texturing, Format, true, true>};
    return kFills[(depth ? 2 : 0) + (blend ? 1 : 0)];
}

template <int32_t Format>
Fill texturedFill(int texturing, bool depth, bool blend)
{
    return texturing == 1 ? fillOf<1, Format>(depth, blend) : fillOf<2, Format>(depth, blend);
}

Fill fillFor(int texturing, int32_t format, bool depth, bool blend)
{
    if (!texturing)
        return fillOf<0, 0>(depth, blend);
    switch (format) {
    case RV_TEXFMT_RGB_332: return texturedFill<RV_TEXFMT_RGB_332>(texturing, depth, blend);
    case RV_TEXFMT_ALPHA_8: return texturedFill<RV_TEXFMT_ALPHA_8>(texturing, depth, blend);
    case RV_TEXFMT_LUMINANCE_8: return texturedFill<RV_TEXFMT_LUMINANCE_8>(texturing, depth, blend);
    case RV_TEXFMT_PALETTE_8: return texturedFill<RV_TEXFMT_PALETTE_8>(texturing, depth, blend);
    case RV_TEXFMT_RGB_565: return texturedFill<RV_TEXFMT_RGB_565>(texturing, depth, blend);
    case RV_TEXFMT_ARGB_4444: return texturedFill<RV_TEXFMT_ARGB_4444>(texturing, depth, blend);
    default: return texturedFill<RV_TEXFMT_ALPHA_LUM_88>(texturing, depth, blend);
    }
}

// The plan of a state, made again when the board's state changes.
struct Planned {
    RvSimState state;
    bool textured;
    bool made;
    bool nothing;   // the triangle changes nothing
    bool declines;  // textured without a source: the reference loop's
    Fill fill;
    Plan plan;
};

void makePlan(const RvSimState &s, bool textured, Planned &out)
{
    Plan &p = out.plan;
    const bool depth = s.depthMode == RV_DEPTHBUFFER_ZBUFFER;
    p.colourWrite = s.colorMaskRgb != 0;
    p.depthWrite = depth && s.depthMask;
    out.nothing = (!p.colourWrite && !p.depthWrite) || (s.alphaTestFunction & 7) == RV_CMP_NEVER;
    out.declines = textured && !s.texSourceValid;
    p.wordLanes = &kWordLanes;
    const Unit colour = unitOf(s.colorCombine), alpha = unitOf(s.alphaCombine);
    p.generalUnits = colour == Unit::General || alpha == Unit::General;
    p.modulates = colour == Unit::Modulate || alpha == Unit::Modulate;
    auto unitLanes = [&](Unit form) {
        return laneMask(colour == form, colour == form, colour == form, alpha == form);
    };
    p.unitIterated = unitLanes(Unit::Iterated);
    p.unitTexture = unitLanes(Unit::Texture);
    p.unitModulate = unitLanes(Unit::Modulate);
    p.colourCombine = out.state.colorCombine;
    p.alphaCombine = out.state.alphaCombine;
    const uint32_t constant = s.constantColor;
    p.constant[0] = static_cast<int32_t>((constant >> 16) & 0xFF);
    p.constant[1] = static_cast<int32_t>((constant >> 8) & 0xFF);
    p.constant[2] = static_cast<int32_t>(constant & 0xFF);
    p.constant[3] = static_cast<int32_t>(constant >> 24);
    p.alphaFunction = s.alphaTestFunction;
    p.alphaReference = s.alphaReference;
    p.depthFunction = s.depthFunction;
    p.earlyDepth = (s.alphaTestFunction & 7) == RV_CMP_ALWAYS;
    const bool blend = s.blendRgbSrc != RV_BLEND_ONE || s.blendRgbDst != RV_BLEND_ZERO;
    p.srcFactor = factorOf(s.blendRgbSrc);
    p.dstFactor = factorOf(s.blendRgbDst);
    int texturing = 0;
    p.texAnd = p.texXor = _mm_setzero_si128();
    if (textured && s.texSourceValid) {
        describeSource(s, p.src);
        p.clampS = s.clampS != 0;
        p.clampT = s.clampT != 0;
        p.minBilinear = s.minFilter == RV_TEXFILTER_BILINEAR;
        p.magBilinear = s.magFilter == RV_TEXFILTER_BILINEAR;
        p.mipmap = s.mipMapMode == RV_MIPMAP_NEAREST;
        const bool rgb = s.texCombine[0] == RV_TEXCOMBINE_FUNCTION_LOCAL,
                   alphaLocal = s.texCombine[2] == RV_TEXCOMBINE_FUNCTION_LOCAL;
        p.texAnd = _mm_and_si128(laneMask(rgb, rgb, rgb, alphaLocal), _mm_set1_epi16(255));
        p.texXor = _mm_and_si128(laneMask(s.texCombine[4], s.texCombine[4], s.texCombine[4], s.texCombine[5]),
                                 _mm_set1_epi16(255));
        texturing = p.mipmap || p.minBilinear != p.magBilinear ? 2 : 1;
    }
    out.fill = fillFor(texturing, s.texFormat, depth, blend);
}

} // namespace

bool spanTriangle(const Triangle &tri)
{
    static Planned planned;
    const RvSimState &s = g_board.s;
    if (!planned.made || planned.textured != tri.textured || std::memcmp(&planned.state, &s, sizeof s) != 0) {
        planned.state = s;
        planned.textured = tri.textured;
        planned.made = true;
        makePlan(s, tri.textured, planned);
    }
    if (planned.nothing)
        return true;
    if (planned.declines)
        return false;
    for (const FixedPlane &plane : tri.colour)
        if (!fits(plane, tri))
            return false;
    if (!fits(tri.depth, tri))
        return false;
    Rows rows;
    if (!stepRows(tri, rows))
        return false;
    planned.plan.color = windowBuffer(s.renderBuffer);
    planned.plan.depth = bufferMemory(RV_BUFFER_DEPTH);
    planned.fill(tri, rows, planned.plan);
    return true;
}

} // namespace rvx
