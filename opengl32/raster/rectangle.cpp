// The rectangle road: an unclipped quad whose window positions form an
// axis-aligned rectangle (equal window z, affine colours) filled whole, with
// one set-up and a row loop that tests depth, shades and stores eight pixels
// a step. It draws exactly the pixels of the quad's two triangles (see
// triangle.cpp: pixel (x, j) is sampled at window (x + 1, j + 1), so the
// rectangle covers columns (int)xl .. (int)xr - 1 and rows (int)yl ..
// (int)yh - 1, cut to the clip box) with their depth, and colours as the
// chain's direct stages form them from 16.16 values within a unit of the
// triangles' plane. Whether a quad is taken depends on its positions (and
// on attributes the state reads), never on the fill state alone, so depth
// passes over the same quads agree in any state.

#include <emmintrin.h>
#include <math.h>
#include <xmmintrin.h>
#include <string.h>
#include "raster/chain.h"
#include "raster/rectangle.h"
#include "raster/depthstencil.h"
#include "raster/fragment.h"
#include "geometry/geometry.h"
#include "spans/spanformat.h"

namespace {

// What the fill reads: the first row's addresses and channel lanes, and
// what every row shares.
struct RectRows {
    uint8_t* color;
    uint8_t* depth;
    ptrdiff_t colorStride, depthStride;
    GLint n, rows;
    GLint ditherRow;  // buffer row of the first row, & 3
    // Channel k of pixels 0 .. 3 of the first row in 16.16 field units with
    // the rounding bias (no dither), its change per row and per four pixels,
    // and per pixel.
    __m128i value[3], rowStep[3], step4[3];
    GLint dx[4];  // r, g, b and a
    // Dither addends of four columns by buffer row & 3: of columns 0 .. 3
    // and of columns n - 8 .. n - 5.
    const __m128i* dither;
    const __m128i* ditherTail;
    const __m128i (*ditherPhases)[4];  // the addends by column phase (x + o) & 3, then row
    GLint column;                      // buffer column of pixel 0
    __m128i zWord;  // the stored depth word in every lane (16- or 32-bit)
};

// Dither addends of four columns from each phase x & 3 (the first index)
// for each buffer row & 3, the entries of __glSpanDitherTables[0]; a second
// set of zeros for the state without dither.
alignas(16) __m128i gDitherLanes[2][4][4];

// Eight 16-bit lanes loaded from entry 8 - k: lanes k .. 7 set (kHighLanes),
// lanes 0 .. k - 1 set (kLowLanes).
alignas(16) const int16_t kHighLanes[16] = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
alignas(16) const int16_t kLowLanes[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

inline __m128i lanesAt(const int16_t* table, int k) { return _mm_loadu_si128((const __m128i*)(table + 8 - k)); }

// The depth comparison Func (0 .. 7: GL_NEVER ..) of value v against
// stored w, both biased to signed order, as one comparison: the lanes that
// pass (keeps false) or the lanes that fail and keep their pixel (keeps true).
template <int Func>
struct Compare {
    static constexpr bool keeps = Func == 0 || Func == 3 || Func == 5 || Func == 6;
    template <class Eq, class Gt>
    static __m128i lanes(__m128i v, __m128i w, Eq eq, Gt gt) {
        switch (Func) {
        case 0: return _mm_set1_epi32(-1);  // GL_NEVER: every lane keeps
        case 1: return gt(w, v);            // GL_LESS passes
        case 2: return eq(v, w);            // GL_EQUAL passes
        case 3: return gt(v, w);            // GL_LEQUAL fails
        case 4: return gt(v, w);            // GL_GREATER passes
        case 5: return eq(v, w);            // GL_NOTEQUAL fails
        case 6: return gt(w, v);            // GL_GEQUAL fails
        default: return _mm_set1_epi32(-1); // GL_ALWAYS passes
        }
    }
};

// a where the lanes of m are set, else b.
inline __m128i select(__m128i m, __m128i a, __m128i b) { return _mm_xor_si128(b, _mm_and_si128(_mm_xor_si128(a, b), m)); }

// 16-bit lanes 0 .. 3 from a, 4 .. 7 from b (Split), or eight from a.
// (The high halves through the builtins of movhps, which take any address.)
template <bool Split>
inline __m128i loadHalves(const uint8_t* a, const uint8_t* b) {
    if (!Split) return _mm_loadu_si128((const __m128i*)a);
    return _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)a)), (const __m64*)b));
}
template <bool Split>
inline void storeHalves(uint8_t* a, uint8_t* b, __m128i v) {
    if (!Split) return _mm_storeu_si128((__m128i*)a, v);
    _mm_storel_epi64((__m128i*)a, v);
    _mm_storeh_pi((__m64*)b, _mm_castsi128_ps(v));
}

// Eight pixels' words: w[0] for 2-byte pixels, w[0] and w[1] (lanes 0 .. 3
// and 4 .. 7) for 4-byte ones. Depth test, depth write and colour store:
// lanes 0 .. 3 at c0 (colour) and d0 (depth), lanes 4 .. 7 at c1 and d1 (the
// next four pixels, or with Split those of another row). Masked: the lanes
// of dead (16-bit lanes) are left alone. DepthBytes 0: no depth test.
template <class F, int DepthBytes, int Func, bool Write, bool Masked, bool Split>
__attribute__((always_inline)) inline void storeEight(uint8_t* c0, uint8_t* c1, uint8_t* d0, uint8_t* d1,
                                                      const __m128i words[2], const __m128i& dead, const __m128i& z) {
    typedef Compare<Func> C;
    const __m128i p = words[0], pa = words[0], pb = words[1];
    // m: the lanes that keep their pixel (keeps) or that take the new one.
    __m128i m = dead;
    bool keeps = true;
    if (DepthBytes == 2) {
        const __m128i bias = _mm_set1_epi16((short)0x8000);
        const __m128i w = loadHalves<Split>(d0, d1);
        const __m128i zb = _mm_xor_si128(z, bias), wb = _mm_xor_si128(w, bias);
        m = C::lanes(zb, wb, _mm_cmpeq_epi16, _mm_cmpgt_epi16);
        keeps = C::keeps;
        if (Masked) m = keeps ? _mm_or_si128(m, dead) : _mm_andnot_si128(dead, m);
        // GL_LESS and GL_LEQUAL store the smaller word, GL_GREATER and GL_GEQUAL the larger.
        constexpr bool least = Func == 1 || Func == 3, most = Func == 4 || Func == 6;
        if (Write && !Masked && (least || most))
            storeHalves<Split>(d0, d1, _mm_xor_si128(least ? _mm_min_epi16(zb, wb) : _mm_max_epi16(zb, wb), bias));
        else if (Write)
            storeHalves<Split>(d0, d1, keeps ? select(m, w, z) : select(m, z, w));
    } else if (DepthBytes == 4) {
        const __m128i bias = _mm_set1_epi32((int)0x80000000u);
        const __m128i w0 = _mm_loadu_si128((const __m128i*)d0), w1 = _mm_loadu_si128((const __m128i*)d1);
        const __m128i zb = _mm_xor_si128(z, bias);
        const __m128i m0 = C::lanes(zb, _mm_xor_si128(w0, bias), _mm_cmpeq_epi32, _mm_cmpgt_epi32);
        const __m128i m1 = C::lanes(zb, _mm_xor_si128(w1, bias), _mm_cmpeq_epi32, _mm_cmpgt_epi32);
        m = _mm_packs_epi32(m0, m1);
        keeps = C::keeps;
        if (Masked) m = keeps ? _mm_or_si128(m, dead) : _mm_andnot_si128(dead, m);
        if (Write) {
            const __m128i a = _mm_unpacklo_epi16(m, m), b = _mm_unpackhi_epi16(m, m);
            _mm_storeu_si128((__m128i*)d0, keeps ? select(a, w0, z) : select(a, z, w0));
            _mm_storeu_si128((__m128i*)d1, keeps ? select(b, w1, z) : select(b, z, w1));
        }
    }
    const bool all = DepthBytes == 0 && !Masked;
    if (F::bytes == 2) {
        if (all) {
            storeHalves<Split>(c0, c1, p);
        } else {
            const __m128i old = loadHalves<Split>(c0, c1);
            storeHalves<Split>(c0, c1, keeps ? select(m, old, p) : select(m, p, old));
        }
    } else {
        __m128i* q0 = (__m128i*)c0;
        __m128i* q1 = (__m128i*)c1;
        if (all) {
            _mm_storeu_si128(q0, pa);
            _mm_storeu_si128(q1, pb);
        } else {
            const __m128i ma = _mm_unpacklo_epi16(m, m), mb = _mm_unpackhi_epi16(m, m);
            _mm_storeu_si128(q0, keeps ? select(ma, _mm_loadu_si128(q0), pa) : select(ma, pa, _mm_loadu_si128(q0)));
            _mm_storeu_si128(q1, keeps ? select(mb, _mm_loadu_si128(q1), pb) : select(mb, pb, _mm_loadu_si128(q1)));
        }
    }
}

// The same from channel lanes: lo and hi hold channel k of lanes 0 .. 3 and
// 4 .. 7 with their dither addends; each field is (v + dither) >> 16 as
// untexturedPixel forms it.
template <class F, int DepthBytes, int Func, bool Write, bool Masked, bool Split>
__attribute__((always_inline)) inline void eightAt(uint8_t* c0, uint8_t* c1, uint8_t* d0, uint8_t* d1,
                                                   const __m128i lo[3], const __m128i hi[3], const __m128i& dead,
                                                   const __m128i& z) {
    // 2-byte pixels: the fields packed into 16-bit lanes (exact: the values fit).
    __m128i w[2];
    if (F::bytes == 2) {
        __m128i p = _mm_slli_epi16(_mm_packs_epi32(_mm_srai_epi32(lo[0], 16), _mm_srai_epi32(hi[0], 16)), F::pos[0]);
        p = _mm_or_si128(p, _mm_slli_epi16(_mm_packs_epi32(_mm_srai_epi32(lo[1], 16), _mm_srai_epi32(hi[1], 16)), F::pos[1]));
        p = _mm_or_si128(p, _mm_slli_epi16(_mm_packs_epi32(_mm_srai_epi32(lo[2], 16), _mm_srai_epi32(hi[2], 16)), F::pos[2]));
        w[0] = w[1] = p;
    } else {
        const auto field = [](__m128i v, int pos) { return _mm_slli_epi32(_mm_srai_epi32(v, 16), pos); };
        w[0] = _mm_or_si128(_mm_or_si128(field(lo[0], F::pos[0]), field(lo[1], F::pos[1])), field(lo[2], F::pos[2]));
        w[1] = _mm_or_si128(_mm_or_si128(field(hi[0], F::pos[0]), field(hi[1], F::pos[1])), field(hi[2], F::pos[2]));
    }
    storeEight<F, DepthBytes, Func, Write, Masked, Split>(c0, c1, d0, d1, w, dead, z);
}

// Eight pixels of a row from c and d: v0 .. v2 hold channel k of pixels
// 0 .. 3 with their dither addends (those of pixels 4 .. 7 are the same),
// step4 the change over four pixels.
template <class F, int DepthBytes, int Func, bool Write, bool Masked>
__attribute__((always_inline)) inline void eight(uint8_t* c, uint8_t* d, __m128i v0, __m128i v1, __m128i v2,
                                                 const __m128i* step4, const __m128i& dead, const __m128i& z) {
    const __m128i lo[3] = {v0, v1, v2};
    const __m128i hi[3] = {_mm_add_epi32(v0, step4[0]), _mm_add_epi32(v1, step4[1]), _mm_add_epi32(v2, step4[2])};
    constexpr int D = DepthBytes ? DepthBytes : 1;
    eightAt<F, DepthBytes, Func, Write, Masked, false>(c, c + 4 * F::bytes, d, d + 4 * D, lo, hi, dead, z);
}

// Channel lanes o pixels to the right.
inline void shifted(const RectRows& r, GLint o, __m128i v[3]) {
    for (int k = 0; k < 3; ++k) v[k] = _mm_add_epi32(r.value[k], _mm_set1_epi32((GLint)((GLuint)r.dx[k] * (GLuint)o)));
}

// A strip of eight columns down every row from c and d: v holds the strip's
// channel lanes at the first row without dither, ditherLanes the addends of
// its columns by buffer row & 3, dead the lanes it leaves alone (Masked).
template <class F, int DepthBytes, int Func, bool Write, bool Masked>
void fillStrip(const RectRows& r, uint8_t* c, uint8_t* d, const __m128i v[3], const __m128i* ditherLanes,
               const __m128i& dead) {
    const __m128i z = r.zWord;
    __m128i v0 = v[0], v1 = v[1], v2 = v[2];
    const ptrdiff_t cs = r.colorStride, ds = r.depthStride;
    GLint dr = r.ditherRow;
    for (GLint row = r.rows;;) {
        const __m128i dd = ditherLanes[dr];
        eight<F, DepthBytes, Func, Write, Masked>(c, d, _mm_add_epi32(v0, dd), _mm_add_epi32(v1, dd),
                                                  _mm_add_epi32(v2, dd), r.step4, dead, z);
        if (--row == 0) break;
        v0 = _mm_add_epi32(v0, r.rowStep[0]), v1 = _mm_add_epi32(v1, r.rowStep[1]), v2 = _mm_add_epi32(v2, r.rowStep[2]);
        c += cs, d += ds, dr = (dr + 1) & 3;
    }
}

// Rows shorter than eight, each through a copy of its pixels.
template <class F, int DepthBytes, int Func, bool Write>
void fillShortRows(const RectRows& r) {
    constexpr int P = F::bytes, D = DepthBytes ? DepthBytes : 1;
    const size_t n = (size_t)r.n;
    const __m128i dead = lanesAt(kHighLanes, r.n), z = r.zWord;
    __m128i v0 = r.value[0], v1 = r.value[1], v2 = r.value[2];
    uint8_t* c = r.color;
    uint8_t* d = r.depth;
    for (GLint row = r.rows, dr = r.ditherRow; row > 0; --row, dr = (dr + 1) & 3) {
        alignas(16) uint8_t cb[8 * P], db[8 * D];
        memcpy(cb, c, n * P);
        if (DepthBytes) memcpy(db, d, n * D);
        const __m128i dd = r.dither[dr];
        eight<F, DepthBytes, Func, Write, true>(cb, db, _mm_add_epi32(v0, dd), _mm_add_epi32(v1, dd),
                                                _mm_add_epi32(v2, dd), r.step4, dead, z);
        memcpy(c, cb, n * P);
        if (DepthBytes && Write) memcpy(d, db, n * D);
        v0 = _mm_add_epi32(v0, r.rowStep[0]), v1 = _mm_add_epi32(v1, r.rowStep[1]), v2 = _mm_add_epi32(v2, r.rowStep[2]);
        c += r.colorStride, d += r.depthStride;
    }
}

// Rows of nine to twelve pixels two at a time: the first eight pixels of
// each row, then its last four with the pixels of the first eight masked off
// in one step for both rows (lanes 0 .. 3 the lower row, 4 .. 7 the upper);
// an odd last row with a last step backed up to eight.
template <class F, int DepthBytes, int Func, bool Write>
void fillRowPairs(const RectRows& r) {
    constexpr int P = F::bytes, D = DepthBytes ? DepthBytes : 1;
    const GLint n = r.n;
    const __m128i half = _mm_loadl_epi64((const __m128i*)(kLowLanes + n - 4));
    const __m128i dead = _mm_unpacklo_epi64(half, half), none = _mm_setzero_si128(), z = r.zWord;
    const __m128i* lanes = r.dither;
    const __m128i* tailLanes = r.ditherPhases[(r.column + n) & 3];
    // Channel lanes of pixels 0 .. 3 of the lower row without dither, and
    // what takes them to pixels n - 4 .. n - 1.
    __m128i v0 = r.value[0], v1 = r.value[1], v2 = r.value[2];
    __m128i shift[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) shift[k] = _mm_set1_epi32((GLint)((GLuint)r.dx[k] * (GLuint)(n - 4)));
    const ptrdiff_t cs = r.colorStride, ds = r.depthStride;
    uint8_t* c = r.color;
    uint8_t* d = r.depth;
    GLint dr = r.ditherRow;
    for (GLint row = r.rows; row > 0; row -= 2) {
        __m128i lo[3], hi[3];
        __m128i dd = lanes[dr];
        eight<F, DepthBytes, Func, Write, false>(c, d, _mm_add_epi32(v0, dd), _mm_add_epi32(v1, dd),
                                                 _mm_add_epi32(v2, dd), r.step4, none, z);
        if (row == 1) {
            dd = r.ditherTail[dr];
            hi[0] = _mm_add_epi32(_mm_add_epi32(v0, shift[0]), dd);
            hi[1] = _mm_add_epi32(_mm_add_epi32(v1, shift[1]), dd);
            hi[2] = _mm_add_epi32(_mm_add_epi32(v2, shift[2]), dd);
#pragma GCC unroll 3
            for (int k = 0; k < 3; ++k) lo[k] = _mm_sub_epi32(hi[k], r.step4[k]);
            eightAt<F, DepthBytes, Func, Write, true, false>(c + (n - 8) * P, c + (n - 4) * P, d + (n - 8) * D,
                                                             d + (n - 4) * D, lo, hi, lanesAt(kLowLanes, 16 - n), z);
            return;
        }
        dd = tailLanes[dr];
        lo[0] = _mm_add_epi32(_mm_add_epi32(v0, shift[0]), dd);
        lo[1] = _mm_add_epi32(_mm_add_epi32(v1, shift[1]), dd);
        lo[2] = _mm_add_epi32(_mm_add_epi32(v2, shift[2]), dd);
        v0 = _mm_add_epi32(v0, r.rowStep[0]), v1 = _mm_add_epi32(v1, r.rowStep[1]), v2 = _mm_add_epi32(v2, r.rowStep[2]);
        dd = tailLanes[(dr + 1) & 3];
        hi[0] = _mm_add_epi32(_mm_add_epi32(v0, shift[0]), dd);
        hi[1] = _mm_add_epi32(_mm_add_epi32(v1, shift[1]), dd);
        hi[2] = _mm_add_epi32(_mm_add_epi32(v2, shift[2]), dd);
        eightAt<F, DepthBytes, Func, Write, true, true>(c + (n - 4) * P, c + cs + (n - 4) * P, d + (n - 4) * D,
                                                        d + ds + (n - 4) * D, lo, hi, dead, z);
        dd = lanes[(dr + 1) & 3];
        eight<F, DepthBytes, Func, Write, false>(c + cs, d + ds, _mm_add_epi32(v0, dd), _mm_add_epi32(v1, dd),
                                                 _mm_add_epi32(v2, dd), r.step4, none, z);
        v0 = _mm_add_epi32(v0, r.rowStep[0]), v1 = _mm_add_epi32(v1, r.rowStep[1]), v2 = _mm_add_epi32(v2, r.rowStep[2]);
        c += 2 * cs, d += 2 * ds, dr = (dr + 2) & 3;
    }
}

// Rows of more than sixteen pixels: each row in steps of eight, then a last
// step backed up to end at the row's end with the lanes done masked off.
template <class F, int DepthBytes, int Func, bool Write>
void fillLongRows(const RectRows& r) {
    constexpr int P = F::bytes, D = DepthBytes ? DepthBytes : 1;
    const GLint n = r.n, whole = n & ~7;
    const __m128i step8_0 = _mm_add_epi32(r.step4[0], r.step4[0]), step8_1 = _mm_add_epi32(r.step4[1], r.step4[1]);
    const __m128i step8_2 = _mm_add_epi32(r.step4[2], r.step4[2]);
    const __m128i z = r.zWord, none = _mm_setzero_si128(), tailDead = lanesAt(kLowLanes, 8 - (n - whole));
    __m128i tail[3];
    shifted(r, n - 8, tail);
    __m128i value0 = r.value[0], value1 = r.value[1], value2 = r.value[2];
    uint8_t* c = r.color;
    uint8_t* d = r.depth;
    for (GLint row = r.rows, dr = r.ditherRow; row > 0; --row, dr = (dr + 1) & 3) {
        const __m128i dd = r.dither[dr];
        __m128i v0 = _mm_add_epi32(value0, dd), v1 = _mm_add_epi32(value1, dd), v2 = _mm_add_epi32(value2, dd);
        uint8_t* cp = c;
        uint8_t* dp = d;
        for (uint8_t* end = c + whole * P;;) {
            eight<F, DepthBytes, Func, Write, false>(cp, dp, v0, v1, v2, r.step4, none, z);
            cp += 8 * P, dp += 8 * D;
            if (cp == end) break;
            v0 = _mm_add_epi32(v0, step8_0), v1 = _mm_add_epi32(v1, step8_1), v2 = _mm_add_epi32(v2, step8_2);
        }
        if (whole != n) {
            const __m128i dt = r.ditherTail[dr];
            eight<F, DepthBytes, Func, Write, true>(c + (n - 8) * P, d + (n - 8) * D, _mm_add_epi32(tail[0], dt),
                                                    _mm_add_epi32(tail[1], dt), _mm_add_epi32(tail[2], dt), r.step4,
                                                    tailDead, z);
        }
        value0 = _mm_add_epi32(value0, r.rowStep[0]);
        value1 = _mm_add_epi32(value1, r.rowStep[1]);
        value2 = _mm_add_epi32(value2, r.rowStep[2]);
        for (int k = 0; k < 3; ++k) tail[k] = _mm_add_epi32(tail[k], r.rowStep[k]);
        c += r.colorStride;
        d += r.depthStride;
    }
}

// Rows of eight to sixteen pixels: a strip of the first eight columns down
// every row, then a strip of the last eight with the columns done masked off.
template <class F, int DepthBytes, int Func, bool Write>
void fillRows(const RectRows& r) {
    constexpr int P = F::bytes, D = DepthBytes ? DepthBytes : 1;
    const GLint n = r.n;
    if (n < 8) return fillShortRows<F, DepthBytes, Func, Write>(r);
    if (n > 16) return fillLongRows<F, DepthBytes, Func, Write>(r);
    if (n >= 9 && n <= 12) return fillRowPairs<F, DepthBytes, Func, Write>(r);
    fillStrip<F, DepthBytes, Func, Write, false>(r, r.color, r.depth, r.value, r.dither, _mm_setzero_si128());
    if (n == 8) return;
    __m128i v[3];
    shifted(r, n - 8, v);
    if (n == 16) {
        fillStrip<F, DepthBytes, Func, Write, false>(r, r.color + 8 * P, r.depth + 8 * D, v, r.dither,
                                                      _mm_setzero_si128());
    } else {
        fillStrip<F, DepthBytes, Func, Write, true>(r, r.color + (n - 8) * P, r.depth + (n - 8) * D, v, r.ditherTail,
                                                     lanesAt(kLowLanes, 16 - n));
    }
}

// Lanes r, g, b, a of v as 16.16, clamped first so that no value wraps
// (NaN gives the low end), rounded to nearest as __glSpanFixed16 rounds.
inline __m128i fixed16x4(__m128 v) {
    const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_min_ps(_mm_max_ps(v, lo), hi), _mm_set1_ps(65536.0f)));
}

// Lane k of v in every lane.
template <int K>
inline __m128i broadcast(__m128i v) {
    return _mm_shuffle_epi32(v, K * 0x55);
}

// What the set-up found: a quad for the two triangles, one that draws
// nothing (covers no pixel, or culled), rows to fill.
enum { kDeclined, kEmpty, kFill };

// Rectangle test and set-up.
int setupRectangle(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3, RectRows* r) {
    const GLfloat x0 = v0->window[0], y0 = v0->window[1], x2 = v2->window[0], y2 = v2->window[1];
    const GLfloat x1 = v1->window[0], y1 = v1->window[1], x3 = v3->window[0], y3 = v3->window[1];
    // Sides 0-1 and 2-3 horizontal (across) or vertical (upright), the
    // others the other way; equal patterns (window x and y inside the guard
    // band are not negative: equal values have equal patterns, a NaN fails
    // the guard band below).
    uint32_t X0, Y0, X1, Y1, X2, Y2, X3, Y3;
    memcpy(&X0, &v0->window[0], 4), memcpy(&Y0, &v0->window[1], 4), memcpy(&X1, &v1->window[0], 4);
    memcpy(&Y1, &v1->window[1], 4), memcpy(&X2, &v2->window[0], 4), memcpy(&Y2, &v2->window[1], 4);
    memcpy(&X3, &v3->window[0], 4), memcpy(&Y3, &v3->window[1], 4);
    const bool across = ((Y0 ^ Y1) | (X1 ^ X2) | (Y2 ^ Y3) | (X3 ^ X0)) == 0;
    const bool upright = ((X0 ^ X1) | (Y1 ^ Y2) | (X2 ^ X3) | (Y3 ^ Y0)) == 0;
    if (!(across || upright) || X0 == X2 || Y0 == Y2) return kDeclined;
    uint32_t Z, Z1, Z2, Z3;
    memcpy(&Z, &v0->window[2], 4), memcpy(&Z1, &v1->window[2], 4), memcpy(&Z2, &v2->window[2], 4);
    memcpy(&Z3, &v3->window[2], 4);
    if ((Z ^ Z1) | (Z ^ Z2) | (Z ^ Z3)) return kDeclined;
    const GLfloat z = v0->window[2];
    if (!(fabsf(z) < 1e30f)) return kDeclined;
    // The guard band of __glInsideGuardBand, for both corners at once.
    const GlSpanState* st = &gc->span;
    const __m128 box = _mm_cvtepi32_ps(_mm_loadu_si128((const __m128i*)st->clipBox));
    const __m128 guard = _mm_set1_ps(GL_GUARD_BAND), corners = _mm_setr_ps(x0, y0, x2, y2);
    const __m128 low = _mm_sub_ps(_mm_shuffle_ps(box, box, _MM_SHUFFLE(1, 0, 1, 0)), guard);
    const __m128 high = _mm_add_ps(_mm_shuffle_ps(box, box, _MM_SHUFFLE(3, 2, 3, 2)), guard);
    if (_mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(corners, low), _mm_cmple_ps(corners, high))) != 15) return kDeclined;

    // Face as __glTriangleFace decides it for the first triangle (v3, v0, v1).
    const GLfloat area = (x3 - x1) * (y0 - y1) - (x0 - x1) * (y3 - y1);
    const bool ccw = gc->yInverted ? area < 0.0f : area >= 0.0f;
    if ((ccw ? gc->ccwFront : gc->cwFront) == gc->cullFaceCode) {
        return kEmpty;
    }
    const GLfloat xl = x0 < x2 ? x0 : x2, xr = x0 < x2 ? x2 : x0;
    const GLfloat yl = y0 < y2 ? y0 : y2, yh = y0 < y2 ? y2 : y0;
    GLint cx0 = (GLint)xl, cx1 = (GLint)xr, cy0 = (GLint)yl, cy1 = (GLint)yh;
    if (cx0 < st->clipBox[0]) cx0 = st->clipBox[0];
    if (cx1 > st->clipBox[2]) cx1 = st->clipBox[2];
    if (cy0 < st->clipBox[1]) cy0 = st->clipBox[1];
    if (cy1 > st->clipBox[3]) cy1 = st->clipBox[3];

    // Colours: completed as the triangles complete them; smooth ones must be
    // affine over the rectangle.
    const GLuint needs = gc->faceNeeds[0], triangleNeeds = gc->triangleNeeds;
    const __m128 bias = _mm_set1_ps(gc->chain.dither ? 1.0f / 32.0f : 0.5f);
    __m128i value, dx, dy;
    if (gc->smoothShading) {
        v0->color = v0->frontColor, v1->color = v1->frontColor, v2->color = v2->frontColor, v3->color = v3->frontColor;
        const GLuint all = triangleNeeds | needs;
        if (all & ~(v0->flags & v1->flags & v2->flags & v3->flags)) {
            __glCompleteVertex(gc, v0, all);
            __glCompleteVertex(gc, v1, all);
            __glCompleteVertex(gc, v2, all);
            __glCompleteVertex(gc, v3, all);
        }
        const __m128 c0 = _mm_loadu_ps(v0->frontColor), c1 = _mm_loadu_ps(v1->frontColor);
        const __m128 c2 = _mm_loadu_ps(v2->frontColor), c3 = _mm_loadu_ps(v3->frontColor);
        if (_mm_movemask_ps(_mm_cmpneq_ps(_mm_add_ps(c0, c2), _mm_add_ps(c1, c3))) & 7) return kDeclined;
        if (cx0 >= cx1 || cy0 >= cy1) {
            return kEmpty;
        }
        // The plane from the rectangle's sides: the value at sample (X, Y) is
        // c0 + (X - x0) gx + (Y - y0) gy.
        const __m128 e1 = _mm_sub_ps(c1, c0), e2 = _mm_sub_ps(c2, c1);
        const __m128 gx = _mm_mul_ps(across ? e1 : e2, _mm_set1_ps(1.0f / (across ? x1 - x0 : x2 - x1)));
        const __m128 gy = _mm_mul_ps(across ? e2 : e1, _mm_set1_ps(1.0f / (across ? y2 - y1 : y1 - y0)));
        const __m128 sx = _mm_set1_ps((GLfloat)(cx0 + 1) - x0), sy = _mm_set1_ps((GLfloat)(cy0 + 1) - y0);
        value = fixed16x4(_mm_add_ps(_mm_add_ps(c0, bias), _mm_add_ps(_mm_mul_ps(sx, gx), _mm_mul_ps(sy, gy))));
        dx = fixed16x4(gx);
        dy = fixed16x4(gy);
    } else {
        GlVertex* pv = gc->provokingVertex ? gc->provokingVertex : v3;
        pv->color = pv->frontColor;
        __glCompleteVertex(gc, pv, needs & 0x1B);
        __glCompleteVertex(gc, v0, triangleNeeds);
        __glCompleteVertex(gc, v1, triangleNeeds);
        __glCompleteVertex(gc, v2, triangleNeeds);
        __glCompleteVertex(gc, v3, triangleNeeds);
        if (cx0 >= cx1 || cy0 >= cy1) {
            return kEmpty;
        }
        value = fixed16x4(_mm_add_ps(_mm_loadu_ps(pv->frontColor), bias));
        dx = dy = _mm_setzero_si128();
    }

    const GLint bx = gc->limits.windowBiasX, by = gc->limits.windowBiasY;
    const GlColorBuffer* cb = gc->drawBuffer;
    r->n = cx1 - cx0;
    r->rows = cy1 - cy0;
    r->color = __glBufferAddress(&cb->buf, gc, cx0, cy0);
    r->colorStride = cb->buf.stride;
    r->depth = r->color;  // never read without a depth buffer
    r->depthStride = 0;
    r->zWord = _mm_setzero_si128();
    if (gc->rasterFlags & GL_RF_DEPTH) {
        const GlDepthBuffer* db = &gc->fb.depth;
        r->depth = __glBufferAddress(&db->buf, gc, cx0, cy0);
        r->depthStride = db->buf.stride;
        // z in buffer units as __glDepthValueOf takes it (truncated), without the x87 below 2^31.
        const GLuint zu = z > 0.0f && z < 2147483648.0f ? (GLuint)(GLint)z : __glDepthValueOf((double)z);
        const GLuint w = __glDepthStored(db, zu);
        r->zWord = db->buf.elementSize == 2 ? _mm_set1_epi16((short)w) : _mm_set1_epi32((int)w);
    }
    // Channel lanes: the values of pixels 0 .. 3 (lanes r, g, b, a each)
    // turned into a set of lanes per channel.
    const __m128i dx2 = _mm_add_epi32(dx, dx);
    const __m128i p0 = value, p1 = _mm_add_epi32(value, dx), p2 = _mm_add_epi32(value, dx2);
    const __m128i p3 = _mm_add_epi32(p1, dx2);
    const __m128i rg01 = _mm_unpacklo_epi32(p0, p1), rg23 = _mm_unpacklo_epi32(p2, p3);
    const __m128i ba01 = _mm_unpackhi_epi32(p0, p1), ba23 = _mm_unpackhi_epi32(p2, p3);
    r->value[0] = _mm_unpacklo_epi64(rg01, rg23);
    r->value[1] = _mm_unpackhi_epi64(rg01, rg23);
    r->value[2] = _mm_unpacklo_epi64(ba01, ba23);
    const __m128i dx4 = _mm_slli_epi32(dx, 2);
    r->step4[0] = broadcast<0>(dx4), r->step4[1] = broadcast<1>(dx4), r->step4[2] = broadcast<2>(dx4);
    r->rowStep[0] = broadcast<0>(dy), r->rowStep[1] = broadcast<1>(dy), r->rowStep[2] = broadcast<2>(dy);
    _mm_storeu_si128((__m128i*)r->dx, dx);
    // Dither addends: row y & 3, entry x & 3 of the buffer position.
    const GLint xb = cx0 - bx;
    r->ditherRow = (cy0 - by) & 3;
    const __m128i(*lanes)[4] = gDitherLanes[gc->chain.dither ? 0 : 1];
    r->ditherPhases = lanes;
    r->column = xb;
    r->dither = lanes[xb & 3];
    r->ditherTail = lanes[(xb + r->n) & 3];  // columns n - 8 .. : the same phase as n
    return kFill;
}

template <class F, int DepthBytes, int Func, bool Write>
GLboolean GLPROC fillRectangle(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3) {
    RectRows r;
    const int taken = setupRectangle(gc, v0, v1, v2, v3, &r);
    if (taken == kFill) fillRows<F, DepthBytes, Func, Write>(r);
    else if (taken == kDeclined) return GL_FALSE;
    return GL_TRUE;
}

template <class F, int DepthBytes, bool Write, size_t... I>
constexpr std::array<GlRectangleProc, 8> funcRow(std::index_sequence<I...>) {
    return {{&fillRectangle<F, DepthBytes, (int)I, Write>...}};
}

// By depth kind: [0] no depth buffer access, [1 + write] 16-bit, [3 + write] 32-bit.
template <class F>
struct RectTable {
    static constexpr std::array<GlRectangleProc, 8> rows[5] = {
        funcRow<F, 0, false>(std::make_index_sequence<8>()), funcRow<F, 2, false>(std::make_index_sequence<8>()),
        funcRow<F, 2, true>(std::make_index_sequence<8>()), funcRow<F, 4, false>(std::make_index_sequence<8>()),
        funcRow<F, 4, true>(std::make_index_sequence<8>())};
};

void fillDitherLanes() {
    for (int phase = 0; phase < 4; ++phase)
        for (int row = 0; row < 4; ++row) {
            gDitherLanes[0][phase][row] = _mm_loadu_si128((const __m128i*)(__glSpanDitherTables[0][row] + phase));
            gDitherLanes[1][phase][row] = _mm_setzero_si128();
        }
}

}  // namespace

extern "C" GlRectangleProc GLPROC __glPickRectangleFill(GlContext* gc) {
    const GlChainPick* pick = &gc->chain;
    const GLuint F = pick->flags;
    const GlColorBuffer* cb = gc->drawBuffer;
    const GLuint unhandled = GL_RF_TEXTURE | GL_RF_POLYGON_STIPPLE | GL_RF_STENCIL | GL_RF_LOGIC_OP | GL_RF_BLEND |
                             GL_RF_ALPHA_TEST | GL_RF_TWO_SIDED | GL_RF_WRITE_MASK | GL_RF_FOG_FRAGMENT |
                             GL_RF_FOG_VERTEX | GL_RF_POLYGON_OFFSET | GL_RF_CLIP_LIST;
    if ((F & unhandled) || !pick->rgba || !cb || pick->nothingWritten || pick->separateStore ||
        pick->genericStore || pick->genericSetup || pick->alphaNeeded || gc->bothBuffers || gc->twoSided ||
        gc->polygonModeFront != 2 || gc->polygonModeBack != 2 || (gc->enables.general & GL_EN_POLYGON_SMOOTH))
        return nullptr;
    GLint kind = 0, func = 7;
    if (F & GL_RF_DEPTH) {
        const GlDepthBuffer* db = &gc->fb.depth;
        const GLuint size = db->buf.elementSize;
        func = (GLint)((db->compareFunc - GL_NEVER) & 7);
        const bool write = gc->depth.writeMask != 0;
        if (!write && func == 7) kind = 0;
        else if (size == 2) kind = 1 + write;
        else if (size == 4) kind = 3 + write;
        else return nullptr;
    }
    static const bool lanesFilled = (fillDitherLanes(), true);  // once, whichever thread validates first
    (void)lanesFilled;
    if (cb->formatCode == 5) return RectTable<GlSpanRgb565>::rows[kind][func];
    if (cb->formatCode == 10) return RectTable<GlSpanXrgb8888>::rows[kind][func];
    return nullptr;
}
