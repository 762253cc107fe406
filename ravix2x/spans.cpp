// The span loops: a triangle row by row, each row's inside pixels found by
// stepping its edges, then eight pixels at a time, each attribute of the eight
// in lanes (fixed point for colours and depth, single precision for texture
// coordinates), texels fetched, filtered, combined, tested, blended and stored
// by lane; the fragment work chosen from the board's state when it changes.
// They draw what the reference loop draws (raster.cpp) by the same integer and
// single-precision formulas, and decline a triangle whose numbers could leave
// 32 bits.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "board.h"
#include "fragment.h"
#include "raster.h"
#include "texlayout.h"

namespace rvx {

namespace {

// ---- Coverage ----

// floor(a / b) for b > 0: the quotient less one where the remainder is
// negative.
template <class T>
RV_INLINE T floorQuotient(T a, T b)
{
    return a / b - static_cast<T>(a % b < 0);
}

int64_t floorDiv(int64_t a, int64_t b)
{
    if (a == static_cast<int32_t>(a) && b == static_cast<int32_t>(b))
        return floorQuotient<int32_t>(static_cast<int32_t>(a), static_cast<int32_t>(b));
    return floorQuotient(a, b);
}

constexpr int64_t kLimit = int64_t(1) << 30;

// One edge's bound on the columns x of a row y, a x + K(y) >= 0 with
// a = 16 ex: f = floor(K / d) and r = K - f d in [0, d), d = |a|, stepped
// exactly from row to row. a > 0 bounds the span on the left (x >= -f), a < 0
// on the right (x <= f).
struct EdgeStep {
    int32_t f, r, d, df, dr;
};

// An edge that bounds no span on either side.
constexpr EdgeStep kNoEdge = {1 << 30, 0, 1, 0, 0};

struct Rows {
    int32_t y0, y1;
    // Those that bound the spans on the left (0, 1) and on the right (2, 3), or
    // kNoEdge: the three ex sum to 0, so at most two lie on a side.
    EdgeStep edge[4];
};

// floor(a / b) for b > 0 in T's bits.
template <class T>
RV_INLINE T floorDivAs(T a, T b)
{
    if constexpr (sizeof(T) == 4) {
        return floorQuotient(a, b);
    } else {
        return floorDiv(a, b);
    }
}

// floor(a / b) and floor(c / b) for |a|, |c| < 2^30 and 0 < b < 2^20, in
// double precision: a quotient's rounding (below 2^-23) cannot carry it
// across an integer, from which a quotient that is not one lies 1 / b at least.
RV_INLINE void floorDivPair(int32_t a, int32_t c, int32_t b, int32_t &qa, int32_t &qc)
{
    const __m128d q = _mm_div_pd(_mm_cvtepi32_pd(_mm_setr_epi32(a, c, 0, 0)), _mm_set1_pd(b));
    const __m128i t = _mm_cvttpd_epi32(q);
    const __m128i floored = _mm_add_epi32(t, _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(t), q)),
                                                              _MM_SHUFFLE(3, 3, 2, 0)));
    qa = _mm_cvtsi128_si32(floored);
    qc = _mm_cvtsi128_si32(_mm_srli_si128(floored, 4));
}

// Row range and edge steppers from its first row, in T's bits; false when a
// column bound leaves 2^30 (never with 32 bits: see stepRows).
template <class T>
bool stepRowsAs(const Triangle &tri, Rows &rows)
{
    // E - bias at the centre of pixel (x, y) = 16 ex x + K(y),
    // K(y) = 8 ex + ey (16 y + 8) + e0 - bias.
    T constant[3];
    rows.y0 = tri.minY;
    rows.y1 = tri.maxY;
    for (int i = 0; i < 3; ++i) {
        const T ex = static_cast<T>(tri.ex[i]), ey = static_cast<T>(tri.ey[i]);
        constant[i] = 8 * ex + 8 * ey + static_cast<T>(tri.e0[i]) - tri.bias[i];
        if (ex != 0)
            continue;
        // A horizontal edge bounds the rows: 16 ey y + K >= 0.
        const T a = 16 * ey;
        if (a > 0) {
            const T first = -floorDivAs<T>(constant[i], a);
            rows.y0 = static_cast<int32_t>(std::max<T>(rows.y0, std::min<T>(rows.y1 + 1, first)));
        } else {
            const T last = floorDivAs<T>(constant[i], -a);
            rows.y1 = static_cast<int32_t>(std::min<T>(rows.y1, std::max<T>(rows.y0 - 1, last)));
        }
    }
    for (EdgeStep &e : rows.edge)
        e = kNoEdge;
    if (rows.y0 > rows.y1)
        return true;
    int32_t lefts = 0, rights = 2;
    for (int i = 0; i < 3; ++i) {
        const T ex = static_cast<T>(tri.ex[i]);
        if (ex == 0)
            continue;
        const bool left = ex > 0;
        EdgeStep &e = rows.edge[left ? lefts : rights];
        lefts += left;
        rights += !left;
        const T d = 16 * (ex > 0 ? ex : -ex);
        const T step = 16 * static_cast<T>(tri.ey[i]), first = constant[i] + step * rows.y0;
        T f0, df;
        if constexpr (sizeof(T) == 4)
            floorDivPair(first, step, d, f0, df);
        else
            f0 = floorDivAs<T>(first, d);
        if constexpr (sizeof(T) == 8) {
            // The bounds at the first and the last row within 2^30 (the
            // last's in double precision, with room).
            const double last = static_cast<double>(first) + static_cast<double>(step) * (rows.y1 - rows.y0);
            if (f0 < -kLimit || f0 > kLimit ||
                std::fabs(last) >= static_cast<double>(kLimit - 2) * static_cast<double>(d))
                return false;
        }
        if constexpr (sizeof(T) == 8)
            df = floorDivAs<T>(step, d);
        e.f = static_cast<int32_t>(f0);
        e.r = static_cast<int32_t>(first - f0 * d);
        e.d = static_cast<int32_t>(d);
        e.df = static_cast<int32_t>(df);
        e.dr = static_cast<int32_t>(step - df * d);
    }
    return true;
}

// With |ex|, |ey| < 2^15 and |e0| < 2^28, and rows within 0-511, every number
// of stepRowsAs stays below 2^30, and a column bound below 2^26.
bool stepRows(const Triangle &tri, Rows &rows)
{
    static_assert(kHeight <= 512, "rows within 0-511");
    // -bound < v < bound, without branches.
    auto within = [](int64_t v, int64_t bound) {
        return static_cast<uint64_t>(v + (bound - 1)) < static_cast<uint64_t>(2 * bound - 1);
    };
    bool small = true;
    for (int i = 0; i < 3; ++i)
        small = small & within(tri.ex[i], 32768) & within(tri.ey[i], 32768) & within(tri.e0[i], 268435456);
    return small ? stepRowsAs<int32_t>(tri, rows) : stepRowsAs<int64_t>(tri, rows);
}

// The four edges' steppers in lanes, df + 1 in place of df.
struct EdgeLanes {
    __m128i f, r, d, df1, dr;
};

RV_INLINE EdgeLanes edgeLanes(const Rows &rows)
{
    const EdgeStep *e = rows.edge;
    auto lanes = [&](int32_t EdgeStep::*m) { return _mm_setr_epi32(e[0].*m, e[1].*m, e[2].*m, e[3].*m); };
    return {lanes(&EdgeStep::f), lanes(&EdgeStep::r), lanes(&EdgeStep::d),
            _mm_add_epi32(lanes(&EdgeStep::df), _mm_set1_epi32(1)), lanes(&EdgeStep::dr)};
}

// The span of the current row; then the steppers move to the next row: r +=
// dr, and where r reaches d, f one more and r less d.
RV_INLINE void rowSpan(EdgeLanes &e, int32_t minX, int32_t maxX, int32_t &xs, int32_t &xe)
{
    alignas(16) int32_t f[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(f), e.f);
    xs = std::max(minX, std::max(-f[0], -f[1]));
    xe = std::min(maxX, std::min(f[2], f[3]));
    e.r = _mm_add_epi32(e.r, e.dr);
    const __m128i under = _mm_cmpgt_epi32(e.d, e.r);
    e.f = _mm_add_epi32(_mm_add_epi32(e.f, e.df1), under);
    e.r = _mm_sub_epi32(e.r, _mm_andnot_si128(under, e.d));
}

// The two 64-bit lanes of v, within 2^53, in double precision: the high
// halves times 2^32 and the low halves unsigned, each exact.
RV_INLINE __m128d toDoublePair(__m128i v)
{
    const __m128d high =
        _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 3, 1))), _mm_set1_pd(4294967296.0));
    const __m128i low = _mm_xor_si128(_mm_shuffle_epi32(v, _MM_SHUFFLE(2, 0, 2, 0)), _mm_set1_epi32(INT32_MIN));
    return _mm_add_pd(high, _mm_add_pd(_mm_cvtepi32_pd(low), _mm_set1_pd(2147483648.0)));
}

// True when the colour and depth planes stay within 2^30 over the bounding
// box (their extremes are at the corners), taken in double precision with
// room for their rounding.
bool planesFit(const Triangle &tri)
{
    const __m128d i = _mm_set_pd(tri.maxX - tri.ax, tri.minX - tri.ax), j = _mm_set_pd(tri.maxY - tri.ay, tri.minY - tri.ay);
    const __m128d limit = _mm_set1_pd(1073741824.0 - 65536.0), magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
    __m128d fit = _mm_cmpeq_pd(limit, limit);
    for (int k = 0; k < 5; ++k) {
        const FixedPlane &p = k < 4 ? tri.colour[k] : tri.depth;
        // base and dx, dy (the fixed planes lie within 2^40).
        const __m128d baseDx = toDoublePair(_mm_loadu_si128(reinterpret_cast<const __m128i *>(&p.base)));
        const __m128d dy = toDoublePair(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&p.dy)));
        // x0, x1 and y0, y1: the plane along the box's columns and rows.
        const __m128d x = _mm_mul_pd(_mm_unpackhi_pd(baseDx, baseDx), i);
        const __m128d y = _mm_add_pd(_mm_unpacklo_pd(baseDx, baseDx), _mm_mul_pd(_mm_unpacklo_pd(dy, dy), j));
        const __m128d atY0 = _mm_add_pd(x, _mm_unpacklo_pd(y, y)), atY1 = _mm_add_pd(x, _mm_unpackhi_pd(y, y));
        fit = _mm_and_pd(fit, _mm_and_pd(_mm_cmplt_pd(_mm_and_pd(atY0, magnitude), limit),
                                         _mm_cmplt_pd(_mm_and_pd(atY1, magnitude), limit)));
    }
    return _mm_movemask_pd(fit) == 3;
}

// A plane's value at (i, j) from the anchor, modulo 2^32: exact where it fits.
inline uint32_t planeAt(const FixedPlane &p, int32_t i, int32_t j)
{
    return static_cast<uint32_t>(p.base) + static_cast<uint32_t>(p.dx) * static_cast<uint32_t>(i) +
           static_cast<uint32_t>(p.dy) * static_cast<uint32_t>(j);
}

// ---- Lanes ----
//
// A group is eight pixels of a row from a first one. A value of each pixel
// lies in a 16-bit lane (colour components 0-255, depth words less 32768,
// masks of all ones), or in two vectors of four 32-bit lanes, pixels 0-3 then
// 4-7 (fixed-point colours and depth, single-precision texture coordinates).

constexpr int32_t kGroup = 8;

struct Lanes32 {
    __m128i lo, hi;
};

struct LanesF {
    __m128 lo, hi;
};

RV_INLINE __m128i splat(int32_t v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }

RV_INLINE __m128i select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

RV_INLINE __m128i loadWords(const uint16_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
RV_INLINE void storeWords(uint16_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// A fixed-point plane's values at a group whose first pixel has v (modulo
// 2^32); steps holds 0, dx, 2 dx, 3 dx and four 4 dx.
RV_INLINE Lanes32 fixedLanes(uint32_t v, __m128i steps, __m128i four)
{
    const __m128i lo = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(v)), steps);
    return {lo, _mm_add_epi32(lo, four)};
}

// colourByte by lane.
RV_INLINE __m128i colourLanes(Lanes32 f)
{
    const __m128i w =
        _mm_packs_epi32(_mm_srai_epi32(f.lo, kColourFraction), _mm_srai_epi32(f.hi, kColourFraction));
    return _mm_min_epi16(_mm_max_epi16(w, _mm_setzero_si128()), splat(255));
}

// depthWord by lane, less 32768 (the 32-bit values saturate to 16 bits).
RV_INLINE __m128i depthLanes(Lanes32 f)
{
    const __m128i bias = _mm_set1_epi32(32768);
    return _mm_packs_epi32(_mm_sub_epi32(_mm_srai_epi32(f.lo, kDepthFraction), bias),
                           _mm_sub_epi32(_mm_srai_epi32(f.hi, kDepthFraction), bias));
}

// (v + 127) / 255 of 16-bit lanes up to 65025.
RV_INLINE __m128i div255Words(__m128i v)
{
    const __m128i t = _mm_add_epi16(v, splat(127));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, splat(1)), _mm_srli_epi16(t, 8)), 8);
}

// (v + 127) / 255 of 32-bit lanes up to 65025; at least 255 above.
RV_INLINE __m128i div255Dwords(__m128i v)
{
    const __m128i t = _mm_add_epi32(v, _mm_set1_epi32(127));
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(t, _mm_set1_epi32(1)), _mm_srli_epi32(t, 8)), 8);
}

// Colour words: pack565 and unpack565 by lane.
RV_INLINE __m128i pack565Lanes(__m128i r, __m128i g, __m128i b)
{
    const __m128i red = _mm_slli_epi16(_mm_srli_epi16(r, 3), 11);
    const __m128i green = _mm_slli_epi16(_mm_and_si128(g, splat(0xFC)), 3);
    return _mm_or_si128(_mm_or_si128(red, green), _mm_srli_epi16(b, 3));
}

RV_INLINE void unpack565Lanes(__m128i d, __m128i *rgb)
{
    rgb[0] = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(d, 8), splat(0xF8)), _mm_srli_epi16(d, 13));
    rgb[1] = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(d, 3), splat(0xFC)), _mm_and_si128(_mm_srli_epi16(d, 9), splat(3)));
    rgb[2] = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(d, 3), splat(0xF8)), _mm_and_si128(_mm_srli_epi16(d, 2), splat(7)));
}

// ---- Texels ----

// Texture coordinates in 1/256 texel of a level, four lanes (texelFixed by
// lane).
RV_INLINE __m128i texelFixedLanes(__m128 c, __m128i lod)
{
    const __m128 limit = _mm_set1_ps(4194304.0f);
    const __m128 v = _mm_mul_ps(_mm_max_ps(_mm_min_ps(c, limit), _mm_set1_ps(-4194304.0f)), _mm_set1_ps(256.0f));
    const __m128i i = _mm_cvttps_epi32(v);
    const __m128i floored = _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), v)));
    return _mm_sra_epi32(floored, lod);
}

// One axis of a level at a group: the texels taken (wrapOrClamp) and, where
// filtered, the next ones and the fractions, from coordinates in 1/256 texel.
struct AxisLanes {
    __m128i first, next, fraction;
};

RV_INLINE AxisLanes axisLanes(Lanes32 c, int32_t size, bool clamp, bool filtered)
{
    AxisLanes a;
    if (filtered) {
        const __m128i half = _mm_set1_epi32(128), below = _mm_set1_epi32(255);
        c.lo = _mm_sub_epi32(c.lo, half);
        c.hi = _mm_sub_epi32(c.hi, half);
        a.fraction = _mm_packs_epi32(_mm_and_si128(c.lo, below), _mm_and_si128(c.hi, below));
    }
    const __m128i lo = _mm_srai_epi32(c.lo, 8), hi = _mm_srai_epi32(c.hi, 8);
    if (!clamp) {
        const __m128i wrap = _mm_set1_epi32(size - 1);
        a.first = _mm_packs_epi32(_mm_and_si128(lo, wrap), _mm_and_si128(hi, wrap));
        a.next = _mm_and_si128(_mm_add_epi16(a.first, splat(1)), splat(size - 1));
    } else {
        // Saturated to 16 bits, the texel numbers clamp alike.
        const __m128i n = _mm_packs_epi32(lo, hi), top = splat(size - 1), zero = _mm_setzero_si128();
        a.first = _mm_min_epi16(_mm_max_epi16(n, zero), top);
        a.next = _mm_min_epi16(_mm_max_epi16(_mm_adds_epi16(n, splat(1)), zero), top);
    }
    return a;
}

// Texel words of a group: a texel's bytes (palette formats: the low word of
// its entry, and in high the entry's red).
struct TexelWords {
    __m128i w, high;
};

template <int32_t Format>
RV_INLINE int texelWord(const uint8_t *level, int index)
{
    if constexpr (Format < 8) {
        return level[index];
    } else {
        uint16_t w;
        std::memcpy(&w, level + 2 * index, sizeof w);
        return w;
    }
}

// The texels of a level at texel numbers (y * width + x, 16-bit lanes).
template <int32_t Format, int... K>
RV_INLINE TexelWords gatherTexels(const uint8_t *level, __m128i index, std::integer_sequence<int, 0, K...>)
{
    TexelWords t;
    if constexpr (Format == RV_TEXFMT_PALETTE_8) {
        const uint32_t *palette = g_board.palette;
        uint32_t e = palette[level[_mm_extract_epi16(index, 0)]];
        t.w = _mm_cvtsi32_si128(static_cast<int>(e & 0xFFFF));
        t.high = _mm_cvtsi32_si128(static_cast<int>((e >> 16) & 0xFF));
        ((e = palette[level[_mm_extract_epi16(index, K)]], t.w = _mm_insert_epi16(t.w, static_cast<int>(e & 0xFFFF), K),
          t.high = _mm_insert_epi16(t.high, static_cast<int>((e >> 16) & 0xFF), K)),
         ...);
    } else {
        t.w = _mm_cvtsi32_si128(texelWord<Format>(level, _mm_extract_epi16(index, 0)));
        ((t.w = _mm_insert_epi16(t.w, texelWord<Format>(level, _mm_extract_epi16(index, K)), K)), ...);
        t.high = t.w;
    }
    return t;
}

// The lanes a group takes: 0-7 with Upper, else 0-3 (lanes 4-7 left as they come).
template <bool Upper>
using GroupLanes = std::conditional_t<Upper, std::integer_sequence<int, 0, 1, 2, 3, 4, 5, 6, 7>,
                                      std::integer_sequence<int, 0, 1, 2, 3>>;

template <int32_t Format, bool Upper>
RV_INLINE TexelWords texelsAt(const uint8_t *level, __m128i index)
{
    return gatherTexels<Format>(level, index, GroupLanes<Upper>{});
}

// Texel pairs of a group: a texel and the one after it in its row, as the
// low and high words of a double word, lanes 0-3 (lo) and 4-7 (hi).
struct PairLanes {
    __m128i lo, hi;
};

// The pairs of a level at texel numbers whose next texels follow them in
// their rows: the two of a lane read as one word (one-byte formats) or one
// double word. Without K = 4-7, hi repeats lo.
template <int32_t Format, int... K>
RV_INLINE PairLanes gatherPairs(const uint8_t *level, __m128i index, std::integer_sequence<int, 0, K...>)
{
    static_assert(Format != RV_TEXFMT_PALETTE_8, "texels of their own");
    if constexpr (Format < 8) {
        uint16_t w;
        std::memcpy(&w, level + _mm_extract_epi16(index, 0), sizeof w);
        __m128i pairs = _mm_cvtsi32_si128(w);
        ((std::memcpy(&w, level + _mm_extract_epi16(index, K), sizeof w), pairs = _mm_insert_epi16(pairs, w, K)), ...);
        const __m128i lo = _mm_unpacklo_epi8(pairs, _mm_setzero_si128());
        return {lo, sizeof...(K) == 7 ? _mm_unpackhi_epi8(pairs, _mm_setzero_si128()) : lo};
    } else {
        alignas(16) uint16_t at[kGroup];
        _mm_store_si128(reinterpret_cast<__m128i *>(at), index);
        auto pair = [&](int lane) {
            int32_t d;
            std::memcpy(&d, level + 2 * at[lane], sizeof d);
            return _mm_cvtsi32_si128(d);
        };
        auto four = [&](int l) {
            return _mm_unpacklo_epi64(_mm_unpacklo_epi32(pair(l), pair(l + 1)), _mm_unpacklo_epi32(pair(l + 2), pair(l + 3)));
        };
        const __m128i lo = four(0);
        return {lo, sizeof...(K) == 7 ? four(4) : lo};
    }
}

template <int32_t Format, bool Upper>
RV_INLINE PairLanes pairsAt(const uint8_t *level, __m128i index)
{
    return gatherPairs<Format>(level, index, GroupLanes<Upper>{});
}

// The pairs at texel numbers first and next of any texels, a word at a time.
template <int32_t Format, int L>
RV_INLINE void insertPair(const uint8_t *level, __m128i first, __m128i next, PairLanes &pairs)
{
    __m128i &v = L < 4 ? pairs.lo : pairs.hi;
    v = _mm_insert_epi16(v, texelWord<Format>(level, _mm_extract_epi16(first, L)), 2 * (L % 4));
    v = _mm_insert_epi16(v, texelWord<Format>(level, _mm_extract_epi16(next, L)), 2 * (L % 4) + 1);
}

template <int32_t Format, int... L>
RV_INLINE PairLanes gatherEachPair(const uint8_t *level, __m128i first, __m128i next, std::integer_sequence<int, L...>)
{
    PairLanes pairs = {_mm_setzero_si128(), _mm_setzero_si128()};
    (insertPair<Format, L>(level, first, next, pairs), ...);
    if constexpr (sizeof...(L) == 4)
        pairs.hi = pairs.lo;
    return pairs;
}

template <int32_t Format, bool Upper>
RV_INLINE PairLanes eachPairAt(const uint8_t *level, __m128i first, __m128i next)
{
    if constexpr (Upper)
        return gatherEachPair<Format>(level, first, next, std::integer_sequence<int, 0, 1, 2, 3, 4, 5, 6, 7>{});
    else
        return gatherEachPair<Format>(level, first, next, std::integer_sequence<int, 0, 1, 2, 3>{});
}

// Which components of a format's texels vary: grey (green and blue are red),
// white (red, green and blue are 255), opaque (alpha is 255).
template <int32_t Format>
struct Components {
    static constexpr bool white = Format == RV_TEXFMT_ALPHA_8;
    static constexpr bool grey =
        white || Format == RV_TEXFMT_LUMINANCE_8 || Format == RV_TEXFMT_ALPHA_LUM_88;
    static constexpr bool opaque =
        Format != RV_TEXFMT_ALPHA_8 && Format != RV_TEXFMT_ARGB_4444 && Format != RV_TEXFMT_ALPHA_LUM_88;
};

// Component K (red, green, blue, alpha) of texels (decodeAs by lane).
template <int32_t Format, int K>
RV_INLINE __m128i componentOf(const TexelWords &t)
{
    const __m128i w = t.w, full = splat(255);
    if constexpr (Format == RV_TEXFMT_RGB_332) {
        if constexpr (K == 2)
            return _mm_mullo_epi16(_mm_and_si128(w, splat(3)), splat(0x55));
        const __m128i v = K == 0 ? _mm_srli_epi16(w, 5) : _mm_and_si128(_mm_srli_epi16(w, 2), splat(7));
        return K == 3 ? full : _mm_or_si128(_mm_or_si128(_mm_slli_epi16(v, 5), _mm_slli_epi16(v, 2)), _mm_srli_epi16(v, 1));
    } else if constexpr (Format == RV_TEXFMT_ALPHA_8) {
        return K == 3 ? w : full;
    } else if constexpr (Format == RV_TEXFMT_LUMINANCE_8) {
        return K == 3 ? full : w;
    } else if constexpr (Format == RV_TEXFMT_PALETTE_8) {
        return K == 0 ? t.high : (K == 1 ? _mm_srli_epi16(w, 8) : (K == 2 ? _mm_and_si128(w, full) : full));
    } else if constexpr (Format == RV_TEXFMT_RGB_565) {
        constexpr int shift = K == 0 ? 11 : (K == 1 ? 5 : 0), bits = K == 1 ? 6 : 5;
        const __m128i v = _mm_and_si128(_mm_srli_epi16(w, shift), splat((1 << bits) - 1));
        return K == 3 ? full : _mm_or_si128(_mm_slli_epi16(v, 8 - bits), _mm_srli_epi16(v, 2 * bits - 8));
    } else if constexpr (Format == RV_TEXFMT_ARGB_4444) {
        constexpr int shift = K == 3 ? 12 : 8 - 4 * K;
        return _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(w, shift), splat(15)), splat(0x11));
    } else {
        static_assert(Format == RV_TEXFMT_ALPHA_LUM_88, "a sampled format");
        return K == 3 ? _mm_srli_epi16(w, 8) : _mm_and_si128(w, full);
    }
}

// bilinear() of one component by lane: x0 = 256 - fx, x1 = fx; y holds
// pairs 256 - fy, fy of lanes 0-3 (lo) and 4-7 (hi).
struct Weights {
    __m128i x0, x1, yLo, yHi;
};

RV_INLINE __m128i bilinearLanes(__m128i c00, __m128i c10, __m128i c01, __m128i c11, const Weights &w)
{
    const __m128i bottom = _mm_add_epi16(_mm_mullo_epi16(c00, w.x0), _mm_mullo_epi16(c10, w.x1));
    const __m128i top = _mm_add_epi16(_mm_mullo_epi16(c01, w.x0), _mm_mullo_epi16(c11, w.x1));
    // Rows up to 65280 taken as signed words less 32768: the weights sum to 256.
    const __m128i bias = splat(-32768);
    const __m128i b = _mm_xor_si128(bottom, bias), t = _mm_xor_si128(top, bias);
    const __m128i round = _mm_set1_epi32(32768 * 256 + 32768);
    const __m128i lo = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(b, t), w.yLo), round), 16);
    const __m128i hi = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(b, t), w.yHi), round), 16);
    return _mm_packs_epi32(lo, hi);
}

// ---- The fragment work of a triangle ----

// A combine unit as the span loops take it, and the forms they specialise.
struct UnitPlan {
    int32_t function, factor;
    bool localConstant, otherTexture, invert;
};

enum class Form { Iterated, Texture, Modulate, General };

// A compare function as one compare of the value with the reference,
// inverted or not.
struct Compare {
    enum { Greater, Less, Equal, None } test;
    __m128i invert;
};

// A blend factor as lane masks: ((alpha & takeAlpha) | (other & takeOther)) ^
// invert, where other is the opposite operand and invert 255 gives 255 - x.
struct Factor {
    __m128i takeAlpha, takeOther, invert;
};

// A row's texture planes: s/w, t/w, 1/w at column i = 0 and their steps, and
// for the level of detail the square along x and the lines along y.
struct TexRow {
    __m128 s, t, w, sdx, tdx, wdx;
    __m128 rx2, syBase, syStep, tyBase, tyStep, scale;
};

struct Plan;
// Four pixels' texture coordinates s, t and, where the level of detail
// chooses, whether they are minified and at which level step.
struct Coordinates {
    __m128 s, t;
    __m128i valid, step;
};

// The coordinates at columns f of a row.
template <int Texturing>
RV_INLINE Coordinates coordinatesAt(const TexRow &r, __m128 f)
{
    Coordinates c;
    // reciprocal(w), with no division by zero.
    const __m128 w = _mm_add_ps(r.w, _mm_mul_ps(r.wdx, f)), one = _mm_set1_ps(1.0f);
    const __m128 nonZero = _mm_cmpneq_ps(w, _mm_setzero_ps());
    const __m128 q =
        _mm_and_ps(_mm_div_ps(one, _mm_or_ps(_mm_and_ps(nonZero, w), _mm_andnot_ps(nonZero, one))), nonZero);
    c.s = _mm_mul_ps(_mm_add_ps(r.s, _mm_mul_ps(r.sdx, f)), q);
    c.t = _mm_mul_ps(_mm_add_ps(r.t, _mm_mul_ps(r.tdx, f)), q);
    if (Texturing == 2) {
        // lodMeasure, then lodStep from the measure's bits.
        const __m128 a = _mm_add_ps(r.syBase, _mm_mul_ps(r.syStep, f));
        const __m128 b = _mm_add_ps(r.tyBase, _mm_mul_ps(r.tyStep, f));
        const __m128 ry2 = _mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(b, b)), q2 = _mm_mul_ps(q, q);
        const __m128i bits =
            _mm_castps_si128(_mm_mul_ps(_mm_mul_ps(_mm_max_ps(r.rx2, ry2), r.scale), _mm_mul_ps(q2, q2)));
        c.valid = _mm_and_si128(_mm_cmpgt_epi32(bits, _mm_set1_epi32(0x3F800000)),
                                _mm_cmplt_epi32(bits, _mm_set1_epi32(0x7F800000)));
        c.step = _mm_srai_epi32(_mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(126)), 1);
    }
    return c;
}

// The texture unit's output at a group whose first column is fi; live: the
// lanes drawn.
using Texels = void (*)(const Plan &, const TexRow &, float fi, const __m128i &live, __m128i *tex);

struct Plan {
    uint16_t *color, *depth;
    Texels texels;  // null: no texel taken
    TexSource src;
    bool clampS, clampT, minBilinear, magBilinear, mipmap;
    bool lod;                      // the level of detail chooses the level or the filter
    bool texture[4];               // texel components (red, green, blue, alpha) the units take
    __m128i texAnd[4], texXor[4];  // the texture unit's output: (texel & texAnd) ^ texXor
    bool texelsAsTaken;            // and ^ xor changes no texel taken
    UnitPlan colourUnit, alphaUnit;
    __m128i constant[4];
    bool iterated[4];  // components whose iterated values the units take
    bool alpha;        // the fragment's alpha is taken: alpha test, blend factors
    Compare alphaTest, depthTest;
    __m128i alphaReference;
    bool depthWrite, colourWrite;
    bool earlyDepth;  // the alpha test passes every fragment: depth first
    Factor srcFactor, dstFactor;
};

RV_INLINE __m128i passLanes(const Compare &c, __m128i value, __m128i reference)
{
    __m128i m = _mm_setzero_si128();
    if (c.test == Compare::Greater)
        m = _mm_cmpgt_epi16(value, reference);
    else if (c.test == Compare::Less)
        m = _mm_cmplt_epi16(value, reference);
    else if (c.test == Compare::Equal)
        m = _mm_cmpeq_epi16(value, reference);
    return _mm_xor_si128(m, c.invert);
}

// The texels of a group taken (point).
template <int32_t Format>
struct PointTexels {
    TexelWords t;
    template <int K>
    RV_INLINE __m128i component() const
    {
        return componentOf<Format, K>(t);
    }
};

// Palette texels filtered: the four around each lane, each decoded.
template <int32_t Format>
struct FilteredTexels {
    TexelWords t00, t10, t01, t11;
    Weights w;
    template <int K>
    RV_INLINE __m128i component() const
    {
        return bilinearLanes(componentOf<Format, K>(t00), componentOf<Format, K>(t10), componentOf<Format, K>(t01),
                             componentOf<Format, K>(t11), w);
    }
};

// Filtered from texel pairs: a row's two texels weighed by one multiply-add.
// The fields of ARGB 4444 are their 4 bits times 17: the bits are weighed
// along the rows, and the 17 is in the weights across them (y). Lanes 4-7
// repeat lanes 0-3 unless Upper.
template <int32_t Format, bool Upper>
struct PairedTexels {
    static constexpr bool kNibbles = Format == RV_TEXFMT_ARGB_4444;
    PairLanes row0, row1;
    __m128i xLo, xHi, yLo, yHi;  // pairs 256 - fx, fx and 256 - fy, fy by lane

    template <int K>
    RV_INLINE static __m128i field(__m128i pairs)
    {
        if constexpr (!kNibbles)
            return componentOf<Format, K>({pairs, pairs});
        else if constexpr (K == 3)
            return _mm_srli_epi16(pairs, 12);
        else
            return _mm_and_si128(_mm_srli_epi16(pairs, 8 - 4 * K), splat(15));
    }

    // bilinear() of lanes 0-3 or 4-7.
    template <int K>
    RV_INLINE static __m128i filter(__m128i bottom, __m128i top, __m128i x, __m128i y)
    {
        const __m128i b = _mm_madd_epi16(field<K>(bottom), x), t = _mm_madd_epi16(field<K>(top), x);
        if constexpr (kNibbles) {
            // Rows up to 3840: signed words.
            const __m128i rows = _mm_or_si128(b, _mm_slli_epi32(t, 16));
            return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(rows, y), _mm_set1_epi32(32768)), 16);
        } else {
            // Rows up to 65280 taken as signed words less 32768: the weights sum to 256.
            const __m128i rows = _mm_xor_si128(_mm_or_si128(b, _mm_slli_epi32(t, 16)), _mm_set1_epi32(0x80008000));
            return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(rows, y), _mm_set1_epi32(32768 * 256 + 32768)), 16);
        }
    }

    template <int K>
    RV_INLINE __m128i component() const
    {
        const __m128i lo = filter<K>(row0.lo, row1.lo, xLo, yLo);
        return _mm_packs_epi32(lo, Upper ? filter<K>(row0.hi, row1.hi, xHi, yHi) : lo);
    }
};

// The components of texels that the plan takes.
template <int32_t Format, class Texels>
RV_INLINE void takeComponents(const Plan &p, const Texels &t, __m128i *out)
{
    using C = Components<Format>;
    const __m128i full = splat(255);
    if constexpr (C::grey) {
        if (p.texture[0] || p.texture[1] || p.texture[2])
            out[0] = out[1] = out[2] = C::white ? full : t.template component<0>();
    } else {
        if (p.texture[0])
            out[0] = t.template component<0>();
        if (p.texture[1])
            out[1] = t.template component<1>();
        if (p.texture[2])
            out[2] = t.template component<2>();
    }
    if (p.texture[3])
        out[3] = C::opaque ? full : t.template component<3>();
}

// The texel components the plan takes at a group, from one level.
template <int32_t Format, bool Upper>
RV_INLINE void sampleLanes(const Plan &p, const TexLevel &l, bool filtered, const LanesF &s, const LanesF &t,
                           __m128i *out)
{
    const uint8_t *level = g_board.texMemory + l.offset;
    const __m128i lod = _mm_cvtsi32_si128(l.lod);
    const AxisLanes u = axisLanes({texelFixedLanes(s.lo, lod), texelFixedLanes(s.hi, lod)}, l.width, p.clampS, filtered);
    const AxisLanes v = axisLanes({texelFixedLanes(t.lo, lod), texelFixedLanes(t.hi, lod)}, l.height, p.clampT, filtered);
    const __m128i width = splat(l.width);
    const __m128i row0 = _mm_mullo_epi16(v.first, width);
    if (!filtered) {
        takeComponents<Format>(p, PointTexels<Format>{texelsAt<Format, Upper>(level, _mm_add_epi16(row0, u.first))},
                               out);
        return;
    }
    const __m128i row1 = _mm_mullo_epi16(v.next, width);
    const __m128i x1 = u.fraction, x0 = _mm_sub_epi16(splat(256), x1);
    const __m128i y1 = v.fraction, y0 = _mm_sub_epi16(splat(256), y1);
    if constexpr (Format != RV_TEXFMT_PALETTE_8) {
        const __m128i scale = splat(PairedTexels<Format, Upper>::kNibbles ? 17 : 1);
        const __m128i y0s = _mm_mullo_epi16(y0, scale), y1s = _mm_mullo_epi16(y1, scale);
        PairedTexels<Format, Upper> pairs = {{},
                                             {},
                                             _mm_unpacklo_epi16(x0, x1),
                                             _mm_unpackhi_epi16(x0, x1),
                                             _mm_unpacklo_epi16(y0s, y1s),
                                             _mm_unpackhi_epi16(y0s, y1s)};
        const __m128i first0 = _mm_add_epi16(row0, u.first), first1 = _mm_add_epi16(row1, u.first);
        // Unless a lane wraps or clamps along s, each texel's right one follows it.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(u.next, _mm_add_epi16(u.first, splat(1)))) == 0xFFFF) {
            pairs.row0 = pairsAt<Format, Upper>(level, first0);
            pairs.row1 = pairsAt<Format, Upper>(level, first1);
        } else {
            pairs.row0 = eachPairAt<Format, Upper>(level, first0, _mm_add_epi16(row0, u.next));
            pairs.row1 = eachPairAt<Format, Upper>(level, first1, _mm_add_epi16(row1, u.next));
        }
        takeComponents<Format>(p, pairs, out);
        return;
    }
    const FilteredTexels<Format> texels = {
        texelsAt<Format, Upper>(level, _mm_add_epi16(row0, u.first)),
        texelsAt<Format, Upper>(level, _mm_add_epi16(row0, u.next)),
        texelsAt<Format, Upper>(level, _mm_add_epi16(row1, u.first)),
        texelsAt<Format, Upper>(level, _mm_add_epi16(row1, u.next)),
        {x0, x1, _mm_unpacklo_epi16(y0, y1), _mm_unpackhi_epi16(y0, y1)}};
    takeComponents<Format>(p, texels, out);
}

// The texture unit's output at a group whose first column is fi; live: the
// lanes drawn, within lanes 0-3 unless Upper. Texturing: 1 one level and
// filter, 2 the level of detail chooses; the texture's format.
template <int Texturing, int32_t Format, bool Upper>
RV_INLINE void groupTexels(const Plan &p, const TexRow &r, float fi, const __m128i &live, __m128i *tex)
{
    const __m128 f0 = _mm_add_ps(_mm_set1_ps(fi), _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f));
    const Coordinates lo = coordinatesAt<Texturing>(r, f0);
    const Coordinates hi = Upper ? coordinatesAt<Texturing>(r, _mm_add_ps(f0, _mm_set1_ps(4.0f))) : lo;
    const LanesF sl = {lo.s, hi.s}, tl = {lo.t, hi.t};
    if (Texturing == 1) {
        sampleLanes<Format, Upper>(p, p.src.step[0], p.magBilinear, sl, tl, tex);
    } else {
        // Class 0 magnifies; class c > 0 minifies at step c - 1 (or at the
        // largest level without mipmaps). Each class met is one pass.
        const __m128i minified = _mm_packs_epi32(lo.valid, hi.valid);
        const __m128i classes =
            p.mipmap ? _mm_and_si128(_mm_add_epi16(_mm_min_epi16(_mm_packs_epi32(lo.step, hi.step), splat(8)), splat(1)),
                                     minified)
                     : _mm_and_si128(minified, splat(1));
        alignas(16) int16_t cls[kGroup];
        _mm_store_si128(reinterpret_cast<__m128i *>(cls), classes);
        uint32_t pending = static_cast<uint32_t>(_mm_movemask_epi8(live));
        bool first = true;
        while (pending) {
            const int32_t c = cls[__builtin_ctz(pending) >> 1];
            const __m128i same = _mm_cmpeq_epi16(classes, splat(c));
            const TexLevel &level = p.src.step[c > 0 && p.mipmap ? c - 1 : 0];
            const bool filtered = c > 0 ? p.minBilinear : p.magBilinear;
            if (first) {
                sampleLanes<Format, Upper>(p, level, filtered, sl, tl, tex);
            } else {
                __m128i more[4];
                sampleLanes<Format, Upper>(p, level, filtered, sl, tl, more);
#pragma GCC unroll 4
                for (int k = 0; k < 4; ++k)
                    if (p.texture[k])
                        tex[k] = select(same, more[k], tex[k]);
            }
            first = false;
            pending &= ~static_cast<uint32_t>(_mm_movemask_epi8(same));
        }
    }
    if (!p.texelsAsTaken) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            if (p.texture[k])
                tex[k] = _mm_xor_si128(_mm_and_si128(tex[k], p.texAnd[k]), p.texXor[k]);
    }
}

template <int Texturing, int32_t Format>
RV_INLINE void liveTexels(const Plan &p, const TexRow &r, float fi, const __m128i &live, __m128i *tex)
{
    if (_mm_movemask_epi8(live) & 0xFF00)
        groupTexels<Texturing, Format, true>(p, r, fi, live, tex);
    else
        groupTexels<Texturing, Format, false>(p, r, fi, live, tex);
}

template <int Texturing, int32_t Format>
void texelsOf(const Plan &p, const TexRow &r, float fi, const __m128i &live, __m128i *tex)
{
    liveTexels<Texturing, Format>(p, r, fi, live, tex);
}

template <int Texturing>
Texels texelsFor(int32_t format)
{
    switch (format) {
    case RV_TEXFMT_RGB_332: return texelsOf<Texturing, RV_TEXFMT_RGB_332>;
    case RV_TEXFMT_ALPHA_8: return texelsOf<Texturing, RV_TEXFMT_ALPHA_8>;
    case RV_TEXFMT_LUMINANCE_8: return texelsOf<Texturing, RV_TEXFMT_LUMINANCE_8>;
    case RV_TEXFMT_PALETTE_8: return texelsOf<Texturing, RV_TEXFMT_PALETTE_8>;
    case RV_TEXFMT_RGB_565: return texelsOf<Texturing, RV_TEXFMT_RGB_565>;
    case RV_TEXFMT_ARGB_4444: return texelsOf<Texturing, RV_TEXFMT_ARGB_4444>;
    default: return texelsOf<Texturing, RV_TEXFMT_ALPHA_LUM_88>;
    }
}

// combine() by lane.
RV_INLINE __m128i combineLanes(const UnitPlan &u, __m128i local, __m128i other, __m128i texAlpha)
{
    const __m128i full = splat(255);
    __m128i out = local;
    if (u.function != RV_COMBINE_FUNCTION_LOCAL) {
        __m128i f = _mm_setzero_si128();
        if (u.factor == RV_COMBINE_FACTOR_LOCAL)
            f = local;
        else if (u.factor == RV_COMBINE_FACTOR_TEXTURE_ALPHA)
            f = texAlpha;
        else if (u.factor == RV_COMBINE_FACTOR_ONE)
            f = full;
        if (u.function == RV_COMBINE_FUNCTION_SCALE_OTHER)
            out = u.factor == RV_COMBINE_FACTOR_ONE ? other : div255Words(_mm_mullo_epi16(other, f));
        else
            out = div255Words(_mm_add_epi16(_mm_mullo_epi16(local, _mm_xor_si128(f, full)), _mm_mullo_epi16(other, f)));
    }
    return u.invert ? _mm_xor_si128(out, full) : out;
}

// A unit of a form on component k: iterated values it, texels tex.
template <Form F>
RV_INLINE __m128i unitLanes(const Plan &p, const UnitPlan &u, int k, const __m128i *it, const __m128i *tex)
{
    if constexpr (F == Form::Iterated)
        return it[k];
    else if constexpr (F == Form::Texture)
        return tex[k];
    else if constexpr (F == Form::Modulate)
        return div255Words(_mm_mullo_epi16(tex[k], it[k]));
    else
        return combineLanes(u, u.localConstant ? p.constant[k] : it[k], u.otherTexture ? tex[k] : p.constant[k], tex[3]);
}

RV_INLINE __m128i factorLanes(const Factor &f, __m128i alpha, __m128i other)
{
    return _mm_xor_si128(_mm_or_si128(_mm_and_si128(alpha, f.takeAlpha), _mm_and_si128(other, f.takeOther)), f.invert);
}

// How the fills blend: not at all; by the factors of the plan, the products
// summing to at most 65535 (narrow) or not (wide); the destination scaled by
// one less the source colour (zero, one less the other colour); source alpha
// and one less source alpha.
enum class Blend { None, Narrow, Wide, Multiply, Alpha };

// blendComponent() by lane on the colour components c over the colour words
// old.
template <Blend B>
RV_INLINE void blendLanes(const Plan &p, __m128i *c, __m128i old)
{
    __m128i d[3];
    unpack565Lanes(old, d);
    const __m128i full = splat(255);
    if constexpr (B == Blend::Multiply) {
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k)
            c[k] = div255Words(_mm_mullo_epi16(d[k], _mm_xor_si128(c[k], full)));
    } else if constexpr (B == Blend::Alpha) {
        const __m128i rest = _mm_xor_si128(c[3], full);
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k)
            c[k] = div255Words(_mm_add_epi16(_mm_mullo_epi16(c[k], c[3]), _mm_mullo_epi16(d[k], rest)));
    } else {
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k) {
            const __m128i sf = factorLanes(p.srcFactor, c[3], d[k]), df = factorLanes(p.dstFactor, c[3], c[k]);
            if constexpr (B == Blend::Narrow) {
                c[k] = div255Words(_mm_add_epi16(_mm_mullo_epi16(c[k], sf), _mm_mullo_epi16(d[k], df)));
            } else {
                const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(c[k], d[k]), _mm_unpacklo_epi16(sf, df));
                const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(c[k], d[k]), _mm_unpackhi_epi16(sf, df));
                c[k] = _mm_min_epi16(_mm_packs_epi32(div255Dwords(lo), div255Dwords(hi)), full);
            }
        }
    }
}

// The combine units' forms; Texturing and Format, where not 0, the plan's
// texels taken here rather than through p.texels.
template <bool Depth, Blend B, Form Colour, Form Alpha, int Texturing = 0, int32_t Format = 0>
void fill(const Triangle &tri, const Rows &rows, const Plan &p)
{
    EdgeLanes edges = edgeLanes(rows);
    uint32_t dx[5];
    __m128i steps[5], four[5];
    for (int k = 0; k < 5; ++k) {
        dx[k] = static_cast<uint32_t>(k < 4 ? tri.colour[k].dx : tri.depth.dx);
        steps[k] = _mm_set_epi32(static_cast<int>(3 * dx[k]), static_cast<int>(2 * dx[k]), static_cast<int>(dx[k]), 0);
        four[k] = _mm_set1_epi32(static_cast<int>(4 * dx[k]));
    }
    // The iterated components taken, and whether they are the same along each row.
    constexpr bool kIteratedColour = Colour == Form::Iterated || Colour == Form::Modulate;
    const bool iterated[4] = {kIteratedColour || (Colour == Form::General && p.iterated[0]),
                              kIteratedColour || (Colour == Form::General && p.iterated[1]),
                              kIteratedColour || (Colour == Form::General && p.iterated[2]), p.iterated[3]};
    const bool flat = (dx[0] | dx[1] | dx[2] | dx[3]) == 0;
    const bool anyIterated = iterated[0] || iterated[1] || iterated[2] || iterated[3];
    const bool textured = p.texels != nullptr;
    TexRow row;
    // Texel components the plan does not take stay 0.
    __m128i tex[4];
    if (Colour == Form::General || Alpha == Form::General || textured)
        tex[0] = tex[1] = tex[2] = tex[3] = _mm_setzero_si128();
    if (textured) {
        row.s = row.t = row.w = row.rx2 = _mm_setzero_ps();
        row.sdx = _mm_set1_ps(tri.s.dx);
        row.tdx = _mm_set1_ps(tri.t.dx);
        row.wdx = _mm_set1_ps(tri.w.dx);
        row.syBase = _mm_set1_ps(tri.sy.base);
        row.syStep = _mm_set1_ps(tri.sy.step);
        row.tyBase = _mm_set1_ps(tri.ty.base);
        row.tyStep = _mm_set1_ps(tri.ty.step);
        row.scale = _mm_set1_ps(p.src.measureScale);
    }
    const __m128i lane = _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0), bias = splat(-32768);
    for (int32_t y = rows.y0; y <= rows.y1; ++y) {
        int32_t xs, xe;
        rowSpan(edges, tri.minX, tri.maxX, xs, xe);
        if (xs > xe)
            continue;
        const int32_t i0 = xs - tri.ax, j = y - tri.ay;
        uint32_t first[5];
        __m128i it[4];
        for (int k = 0; k < 4 && anyIterated; ++k)
            if (iterated[k]) {
                first[k] = planeAt(tri.colour[k], i0, j);
                if (flat)
                    it[k] = splat(colourByte(static_cast<int32_t>(first[k])));
            }
        first[4] = Depth ? planeAt(tri.depth, i0, j) : 0;
        if (textured) {
            const float fj = static_cast<float>(j);
            row.s = _mm_set1_ps(tri.s.base + tri.s.dy * fj);
            row.t = _mm_set1_ps(tri.t.base + tri.t.dy * fj);
            row.w = _mm_set1_ps(tri.w.base + tri.w.dy * fj);
            if (p.lod)
                row.rx2 = _mm_set1_ps(sumOfSquares(lineAt(tri.sx, fj), lineAt(tri.tx, fj)));
        }
        uint16_t *colourRow = p.color + static_cast<uint32_t>(y) * kStrideWords;
        uint16_t *depthRow = p.depth + static_cast<uint32_t>(y) * kStrideWords;
        for (int32_t x = xs; x <= xe; x += kGroup) {
            const uint32_t n = static_cast<uint32_t>(x - xs); // pixels from the span's first
            __m128i live = _mm_cmpgt_epi16(splat(std::min(xe - x + 1, kGroup)), lane);
            if (p.colourWrite)
                _mm_prefetch(reinterpret_cast<const char *>(colourRow + x), _MM_HINT_T0);
            __m128i z = _mm_setzero_si128(), oldDepth = _mm_setzero_si128();
            if (Depth) {
                z = depthLanes(fixedLanes(first[4] + dx[4] * n, steps[4], four[4]));
                oldDepth = loadWords(depthRow + x);
                if (p.earlyDepth) {
                    live = _mm_and_si128(live, passLanes(p.depthTest, z, _mm_xor_si128(oldDepth, bias)));
                    if (!_mm_movemask_epi8(live))
                        continue;
                }
            }
            __m128i c[4];
            if (textured) {
                const float fi = static_cast<float>(i0 + static_cast<int32_t>(n));
                if constexpr (Texturing != 0)
                    liveTexels<Texturing, Format>(p, row, fi, live, tex);
                else
                    p.texels(p, row, fi, live, tex);
            }
            if (anyIterated && !flat) {
#pragma GCC unroll 4
                for (int k = 0; k < 4; ++k)
                    if (iterated[k])
                        it[k] = colourLanes(fixedLanes(first[k] + dx[k] * n, steps[k], four[k]));
            }
#pragma GCC unroll 4
            for (int k = 0; k < 3; ++k)
                c[k] = unitLanes<Colour>(p, p.colourUnit, k, it, tex);
            c[3] = _mm_setzero_si128();
            if (p.alpha) {
                c[3] = unitLanes<Alpha>(p, p.alphaUnit, 3, it, tex);
                if (!p.earlyDepth)
                    live = _mm_and_si128(live, passLanes(p.alphaTest, c[3], p.alphaReference));
            }
            if (Depth) {
                if (!p.earlyDepth)
                    live = _mm_and_si128(live, passLanes(p.depthTest, z, _mm_xor_si128(oldDepth, bias)));
                if (p.depthWrite)
                    storeWords(depthRow + x, select(live, _mm_xor_si128(z, bias), oldDepth));
            }
            if (!p.colourWrite)
                continue;
            const __m128i old = loadWords(colourRow + x);
            if (B != Blend::None)
                blendLanes<B>(p, c, old);
            storeWords(colourRow + x, select(live, pack565Lanes(c[0], c[1], c[2]), old));
        }
    }
}

using Fill = void (*)(const Triangle &, const Rows &, const Plan &);

template <bool Depth, Form Colour, Form Alpha>
Fill fillOf(Blend blend)
{
    switch (blend) {
    case Blend::None: return fill<Depth, Blend::None, Colour, Alpha>;
    case Blend::Narrow: return fill<Depth, Blend::Narrow, Colour, Alpha>;
    case Blend::Wide: return fill<Depth, Blend::Wide, Colour, Alpha>;
    case Blend::Multiply: return fill<Depth, Blend::Multiply, Colour, Alpha>;
    default: return fill<Depth, Blend::Alpha, Colour, Alpha>;
    }
}

template <Form Colour, Form Alpha>
Fill fillOf(bool depth, Blend blend)
{
    return depth ? fillOf<true, Colour, Alpha>(blend) : fillOf<false, Colour, Alpha>(blend);
}

// The forms the fills specialise: the colour unit's and the alpha unit's,
// or the colour unit's alone where the alpha is not taken.
Fill fillFor(Form colour, Form alpha, bool alphaTaken, bool depth, Blend blend)
{
    const Form a = alphaTaken ? alpha : Form::Iterated;
    if (colour == Form::Iterated && a == Form::Iterated)
        return fillOf<Form::Iterated, Form::Iterated>(depth, blend);
    if (colour == Form::Texture && a == Form::Texture)
        return fillOf<Form::Texture, Form::Texture>(depth, blend);
    if (colour == Form::Texture && a == Form::Iterated)
        return fillOf<Form::Texture, Form::Iterated>(depth, blend);
    if (colour == Form::Modulate && a == Form::Modulate)
        return fillOf<Form::Modulate, Form::Modulate>(depth, blend);
    if (colour == Form::Modulate && a == Form::Iterated)
        return fillOf<Form::Modulate, Form::Iterated>(depth, blend);
    return fillOf<Form::General, Form::General>(depth, blend);
}

// The fills that take their texels themselves, for the states of most
// textured triangles: depth, the texture replacing or modulating the iterated
// colour, no alpha taken, no blending or the lightmaps' (Multiply), a texture
// of 5-6-5, 4-4-4-4 or luminance texels; null for other texels.
template <Blend B, Form Colour, int Texturing>
Fill ownTexelsOf(Texels texels)
{
    if (texels == texelsOf<Texturing, RV_TEXFMT_RGB_565>)
        return fill<true, B, Colour, Form::Iterated, Texturing, RV_TEXFMT_RGB_565>;
    if (texels == texelsOf<Texturing, RV_TEXFMT_ARGB_4444>)
        return fill<true, B, Colour, Form::Iterated, Texturing, RV_TEXFMT_ARGB_4444>;
    if (texels == texelsOf<Texturing, RV_TEXFMT_LUMINANCE_8>)
        return fill<true, B, Colour, Form::Iterated, Texturing, RV_TEXFMT_LUMINANCE_8>;
    return nullptr;
}

template <Blend B, Form Colour>
Fill ownTexelsOf(Texels texels)
{
    const Fill f = ownTexelsOf<B, Colour, 1>(texels);
    return f ? f : ownTexelsOf<B, Colour, 2>(texels);
}

Fill ownTexelsFor(Form colour, Form alpha, bool alphaTaken, bool depth, Blend blend, Texels texels)
{
    if (!texels || !depth || (alphaTaken && alpha != Form::Iterated))
        return nullptr;
    if (colour == Form::Texture && blend == Blend::None)
        return ownTexelsOf<Blend::None, Form::Texture>(texels);
    if (colour == Form::Texture && blend == Blend::Multiply)
        return ownTexelsOf<Blend::Multiply, Form::Texture>(texels);
    if (colour == Form::Modulate && blend == Blend::None)
        return ownTexelsOf<Blend::None, Form::Modulate>(texels);
    if (colour == Form::Modulate && blend == Blend::Multiply)
        return ownTexelsOf<Blend::Multiply, Form::Modulate>(texels);
    return nullptr;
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

UnitPlan unitPlanOf(const int32_t *u)
{
    return {u[0], u[1], u[2] == RV_COMBINE_LOCAL_CONSTANT, u[3] == RV_COMBINE_OTHER_TEXTURE, u[4] != 0};
}

Form formOf(const UnitPlan &u)
{
    if (u.invert)
        return Form::General;
    if (u.function == RV_COMBINE_FUNCTION_LOCAL && !u.localConstant)
        return Form::Iterated;
    if (u.function == RV_COMBINE_FUNCTION_SCALE_OTHER && u.otherTexture) {
        if (u.factor == RV_COMBINE_FACTOR_ONE)
            return Form::Texture;
        if (u.factor == RV_COMBINE_FACTOR_LOCAL && !u.localConstant)
            return Form::Modulate;
    }
    return Form::General;
}

bool takesLocal(const UnitPlan &u)
{
    return u.function != RV_COMBINE_FUNCTION_SCALE_OTHER || u.factor == RV_COMBINE_FACTOR_LOCAL;
}

bool takesOther(const UnitPlan &u) { return u.function != RV_COMBINE_FUNCTION_LOCAL; }

bool takesTextureAlpha(const UnitPlan &u) { return takesOther(u) && u.factor == RV_COMBINE_FACTOR_TEXTURE_ALPHA; }

bool takesSourceAlpha(int32_t code) { return code == RV_BLEND_SRC_ALPHA || code == RV_BLEND_ONE_MINUS_SRC_ALPHA; }

// Factors that are 0 whatever the operands.
bool zeroFactor(int32_t code) { return blendFactor(code, 255, 255, 255) == 0; }

__m128i laneMask(bool on) { return on ? _mm_set1_epi32(-1) : _mm_setzero_si128(); }

Compare compareOf(int32_t function)
{
    // Codes with two outcomes passing are the third's inverse.
    switch (function & 7) {
    case RV_CMP_LESS: return {Compare::Less, laneMask(false)};
    case RV_CMP_EQUAL: return {Compare::Equal, laneMask(false)};
    case RV_CMP_LEQUAL: return {Compare::Greater, laneMask(true)};
    case RV_CMP_GREATER: return {Compare::Greater, laneMask(false)};
    case RV_CMP_NOTEQUAL: return {Compare::Equal, laneMask(true)};
    case RV_CMP_GEQUAL: return {Compare::Less, laneMask(true)};
    case RV_CMP_NEVER: return {Compare::None, laneMask(false)};
    default: return {Compare::None, laneMask(true)};
    }
}

Factor factorOf(int32_t code)
{
    const bool alpha = takesSourceAlpha(code);
    const bool other = code == RV_BLEND_OTHER_COLOR || code == RV_BLEND_ONE_MINUS_OTHER_COLOR;
    const bool invert = code == RV_BLEND_ONE || code == RV_BLEND_DST_ALPHA || code == RV_BLEND_ONE_MINUS_SRC_ALPHA ||
                        code == RV_BLEND_ONE_MINUS_OTHER_COLOR;
    return {laneMask(alpha), laneMask(other), splat(invert ? 255 : 0)};
}

void makePlan(const RvSimState &s, bool textured, Planned &out)
{
    Plan &p = out.plan;
    const bool depth = s.depthMode == RV_DEPTHBUFFER_ZBUFFER;
    p.colourWrite = s.colorMaskRgb != 0;
    p.depthWrite = depth && s.depthMask;
    out.nothing = (!p.colourWrite && !p.depthWrite) || (s.alphaTestFunction & 7) == RV_CMP_NEVER;
    out.declines = textured && !s.texSourceValid;
    p.alphaTest = compareOf(s.alphaTestFunction);
    p.alphaReference = splat(static_cast<int32_t>(s.alphaReference));
    p.depthTest = compareOf(s.depthFunction);
    p.earlyDepth = (s.alphaTestFunction & 7) == RV_CMP_ALWAYS;
    const int32_t src = s.blendRgbSrc, dst = s.blendRgbDst;
    p.srcFactor = factorOf(src);
    p.dstFactor = factorOf(dst);
    // Products that sum to at most 255 times one operand.
    const bool pair = (src == RV_BLEND_SRC_ALPHA && dst == RV_BLEND_ONE_MINUS_SRC_ALPHA) ||
                      (src == RV_BLEND_ONE_MINUS_SRC_ALPHA && dst == RV_BLEND_SRC_ALPHA) ||
                      (src == RV_BLEND_OTHER_COLOR && dst == RV_BLEND_ONE_MINUS_OTHER_COLOR) ||
                      (src == RV_BLEND_ONE_MINUS_OTHER_COLOR && dst == RV_BLEND_OTHER_COLOR);
    const bool blend = src != RV_BLEND_ONE || dst != RV_BLEND_ZERO;
    Blend blendKind = !blend ? Blend::None : (pair || zeroFactor(src) || zeroFactor(dst) ? Blend::Narrow : Blend::Wide);
    if (src == RV_BLEND_ZERO && dst == RV_BLEND_ONE_MINUS_OTHER_COLOR)
        blendKind = Blend::Multiply;
    else if (src == RV_BLEND_SRC_ALPHA && dst == RV_BLEND_ONE_MINUS_SRC_ALPHA)
        blendKind = Blend::Alpha;

    const UnitPlan cu = unitPlanOf(s.colorCombine), au = unitPlanOf(s.alphaCombine);
    p.colourUnit = cu;
    p.alphaUnit = au;
    p.alpha = !p.earlyDepth || (blend && (takesSourceAlpha(src) || takesSourceAlpha(dst)));
    const uint32_t constant = s.constantColor;
    const int32_t constants[4] = {static_cast<int32_t>((constant >> 16) & 0xFF),
                                  static_cast<int32_t>((constant >> 8) & 0xFF), static_cast<int32_t>(constant & 0xFF),
                                  static_cast<int32_t>(constant >> 24)};
    for (int k = 0; k < 4; ++k) {
        p.constant[k] = splat(constants[k]);
        const UnitPlan &u = k < 3 ? cu : au;
        const bool taken = k < 3 || p.alpha;
        p.iterated[k] = taken && takesLocal(u) && !u.localConstant;
        p.texture[k] = textured && taken && takesOther(u) && u.otherTexture;
    }
    p.texture[3] = p.texture[3] || (textured && (takesTextureAlpha(cu) || (p.alpha && takesTextureAlpha(au))));

    p.texels = nullptr;
    const bool texels = p.texture[0] || p.texture[1] || p.texture[2] || p.texture[3];
    if (textured && s.texSourceValid && texels) {
        describeSource(s, p.src);
        p.clampS = s.clampS != 0;
        p.clampT = s.clampT != 0;
        p.minBilinear = s.minFilter == RV_TEXFILTER_BILINEAR;
        p.magBilinear = s.magFilter == RV_TEXFILTER_BILINEAR;
        p.mipmap = s.mipMapMode == RV_MIPMAP_NEAREST;
        p.texelsAsTaken = true;
        for (int k = 0; k < 4; ++k) {
            const int32_t function = s.texCombine[k < 3 ? 0 : 2], invert = s.texCombine[k < 3 ? 4 : 5];
            p.texAnd[k] = splat(function == RV_TEXCOMBINE_FUNCTION_LOCAL ? 255 : 0);
            p.texXor[k] = splat(invert ? 255 : 0);
            if (p.texture[k] && (function != RV_TEXCOMBINE_FUNCTION_LOCAL || invert))
                p.texelsAsTaken = false;
        }
        p.lod = p.mipmap || p.minBilinear != p.magBilinear;
        p.texels = p.lod ? texelsFor<2>(s.texFormat) : texelsFor<1>(s.texFormat);
    }
    out.fill = ownTexelsFor(formOf(cu), formOf(au), p.alpha, depth, blendKind, p.texels);
    if (!out.fill)
        out.fill = fillFor(formOf(cu), formOf(au), p.alpha, depth, blendKind);
}

// The states differ in no byte.
bool sameState(const RvSimState &a, const RvSimState &b)
{
    static_assert(sizeof(RvSimState) % 8 == 0, "compared in eights of bytes");
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&a), *q = reinterpret_cast<const uint8_t *>(&b);
    __m128i same = _mm_cmpeq_epi8(_mm_setzero_si128(), _mm_setzero_si128());
    size_t at = 0;
    for (; at + 16 <= sizeof(RvSimState); at += 16)
        same = _mm_and_si128(same, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at)),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + at))));
    for (; at < sizeof(RvSimState); at += 8)
        same = _mm_and_si128(same, _mm_cmpeq_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + at)),
                                                  _mm_loadl_epi64(reinterpret_cast<const __m128i *>(q + at))));
    return _mm_movemask_epi8(same) == 0xFFFF;
}

} // namespace

bool spanTriangle(const Triangle &tri, uint16_t *color, uint16_t *depth)
{
    static Planned planned;
    const RvSimState &s = g_board.s;
    if (!planned.made || planned.textured != tri.textured || !sameState(planned.state, s)) {
        planned.state = s;
        planned.textured = tri.textured;
        planned.made = true;
        makePlan(s, tri.textured, planned);
    }
    if (planned.nothing)
        return true;
    if (planned.declines)
        return false;
    if (!planesFit(tri))
        return false;
    Rows rows;
    if (!stepRows(tri, rows))
        return false;
    planned.plan.color = color;
    planned.plan.depth = depth;
    planned.fill(tri, rows, planned.plan);
    return true;
}

} // namespace rvx
