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
#include "raster/chaintexlanes.h"
#include "raster/rectangle.h"
#include "raster/depthstencil.h"
#include "raster/fragment.h"
#include "geometry/geometry.h"
#include "spans/spanformat.h"
#include "spans/spanlanes.h"
#include "texture/texsample.h"
#include "texture/texture.h"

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
    GLint dx[4], dy[4];  // r, g, b and a
    bool dithered;
    // Dither addends of four columns by buffer row & 3: of columns 0 .. 3
    // and of columns n - 8 .. n - 5.
    const __m128i* dither;
    const __m128i* ditherTail;
    const __m128i (*ditherPhases)[4];  // the addends by column phase (x + o) & 3, then row
    GLint column;                      // buffer column of pixel 0
    __m128i zWord;  // the stored depth word in every lane (16- or 32-bit)
};

// Textured rectangles: GL_LINEAR texels of level 0 whose t is the same
// along each row. Rows at most kMaxTexRow pixels, each reading at most
// kMaxTexColumns columns of the level.
enum { kMaxTexRow = 1024, kMaxTexColumns = 1024 };
// Two rows' texels at once: rows of at most kPairPixels, the second row's
// columns kPairLanes lanes on and its texels kPairBytes on.
enum { kPairPixels = 12, kPairLanes = 256, kPairBytes = 64 };

struct RectTexels;
struct TexelPattern {
    GLint c0, c1;
    GLint offsets[kMaxTexRow + 4];
    __m128i weights[kMaxTexRow / 2 + 2];
};
// The pattern of rows from s (texelPattern).
typedef void (*RectTexelPattern)(const RectTexels& x, GLint s, GLint n, TexelPattern* pt);
// The texels of a row at t by its pattern, pixel i at 16.16 texel s + i x
// sx: four bytes each (R, G, B and A or a spare byte) at out, an even number
// of them from n; columns is scratch for the row's column blends.
typedef void (*RectTexelRow)(const RectTexels& x, const TexelPattern& pt, GLint t, GLint n, uint8_t* out,
                             int16_t* columns);

struct RectTexels {
    const uint8_t* data;  // level 0, bottom row first
    const uint8_t* borderRow;  // border texels for GL_CLAMP rows
    GLint stride, width, height;
    GLint s, t;       // 16.16 texels at pixel 0 of the first row
    GLint sx, sy, ty; // the change of s a pixel and a row, and of t a row
    GLint texelBytes; // of the level: 3 or 4
    GLint borderBytes;  // of borderRow the rows read (0: no border rows)
    uint8_t border[4];
    RectTexelPattern pattern;
    RectTexelRow row, rows2;  // one row, two rows of at most kPairPixels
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

// Whether 16-bit depth words zb pass Func (GL_LESS, GL_LEQUAL, GL_GREATER or
// GL_GEQUAL) against every stored word, m holding their least (GL_LESS,
// GL_LEQUAL) or greatest, all biased to signed order: GL_LESS every word above
// z; GL_LEQUAL none below; GL_GREATER every word below; GL_GEQUAL none above.
template <int Func>
inline bool allPass16(__m128i m, __m128i zb) {
    switch (Func) {
    case 1: return _mm_movemask_epi8(_mm_cmpgt_epi16(m, zb)) == 0xFFFF;
    case 3: return _mm_movemask_epi8(_mm_cmpgt_epi16(zb, m)) == 0;
    case 4: return _mm_movemask_epi8(_mm_cmpgt_epi16(zb, m)) == 0xFFFF;
    default: return _mm_movemask_epi8(_mm_cmpgt_epi16(m, zb)) == 0;
    }
}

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


// ---- Rows of at least eight 2-byte pixels in 16-bit lanes
//
// Channel k of a pixel is a 16-bit lane: its 16.16 field value >> bits[k]
// (the field in the lane's top bits, the rest its fraction), its dither
// addend likewise. Bands of kBandRows rows: a band's first row has its lanes
// formed exactly from the 32-bit values, and strips of eight columns (the
// last one backed up to end at the row's end) go down the band, stepping
// the lanes by the row step rounded to a lane unit: a drift below
// kBandRows / 2 + 1 lane units (under 1/100 of a field unit). A column that
// two strips share gets the same lanes in both, so its second pass stores
// what the first stored and passes or fails its depth test as it did.
enum { kBandRows = 16, kMaxRow = 2048 };

// The dither addends of eight columns as lanes of each channel, by dither
// (0 none, 1 on), phase x & 3 of the first column, and row y & 3 twice over
// (rows 4 .. 7 repeat 0 .. 3).
// pairs: four columns of two rows, row y & 3 and the next.
template <class F>
struct WordDither {
    alignas(16) static __m128i lanes[2][4][8][3];
    alignas(16) static __m128i pairs[2][4][8][3];
    static void fill() {
        for (int phase = 0; phase < 4; ++phase)
            for (int row = 0; row < 8; ++row)
                for (int k = 0; k < 3; ++k) {
                    alignas(16) int16_t words[8], two[8];
                    for (int i = 0; i < 8; ++i) {
                        words[i] = (int16_t)(__glSpanDitherTables[0][row & 3][phase + i] >> F::bits[k]);
                        two[i] = (int16_t)(__glSpanDitherTables[0][(row + i / 4) & 3][phase + (i & 3)] >> F::bits[k]);
                    }
                    lanes[0][phase][row][k] = pairs[0][phase][row][k] = _mm_setzero_si128();
                    lanes[1][phase][row][k] = _mm_load_si128((const __m128i*)words);
                    pairs[1][phase][row][k] = _mm_load_si128((const __m128i*)two);
                }
    }
};
template <class F>
alignas(16) __m128i WordDither<F>::lanes[2][4][8][3];
template <class F>
alignas(16) __m128i WordDither<F>::pairs[2][4][8][3];

// Eight pixels' words from the lanes (dither added).
template <class F>
__attribute__((always_inline)) inline __m128i wordsOf(__m128i t0, __m128i t1, __m128i t2) {
    const __m128i t[3] = {t0, t1, t2};
    __m128i w = _mm_setzero_si128();
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        constexpr int bits[3] = {F::bits[0], F::bits[1], F::bits[2]}, pos[3] = {F::pos[0], F::pos[1], F::pos[2]};
        const int sh = 16 - bits[k] - pos[k];
        __m128i f = t[k];
        if (sh) f = _mm_srli_epi16(f, sh);
        if (pos[k]) f = _mm_and_si128(f, _mm_set1_epi16((short)(((1 << bits[k]) - 1) << pos[k])));
        w = k ? _mm_or_si128(w, f) : f;
    }
    return w;
}

// A strip of eight columns at c and d down `rows` rows from lanes l, its
// dither lanes from the first row's on. Passed: every pixel passes its depth
// test (colours and depth words stored without one).
template <class F, int DepthBytes, int Func, bool Write, bool Passed>
__attribute__((always_inline)) inline void wordStrip(uint8_t* c, uint8_t* d, ptrdiff_t cs, ptrdiff_t ds, GLint rows,
                                                     __m128i l0, __m128i l1, __m128i l2, const __m128i* step,
                                                     const __m128i (*dither)[3], const __m128i& z) {
    constexpr int P = F::bytes, D = DepthBytes ? DepthBytes : 1;
    const __m128i none = _mm_setzero_si128();
    const auto row = [&](int i) __attribute__((always_inline)) {
        __m128i w[2];
        w[0] = w[1] = wordsOf<F>(_mm_add_epi16(l0, dither[i][0]), _mm_add_epi16(l1, dither[i][1]),
                                 _mm_add_epi16(l2, dither[i][2]));
        if (Passed) {
            _mm_storeu_si128((__m128i*)c, w[0]);
            if (DepthBytes && Write) {
                _mm_storeu_si128((__m128i*)d, z);
                if (DepthBytes == 4) _mm_storeu_si128((__m128i*)(d + 16), z);
            }
        } else {
            storeEight<F, DepthBytes, Func, Write, false, false>(c, c + 4 * P, d, d + 4 * D, w, none, z);
        }
        l0 = _mm_add_epi16(l0, step[0]), l1 = _mm_add_epi16(l1, step[1]), l2 = _mm_add_epi16(l2, step[2]);
        c += cs, d += ds;
    };
    for (; rows >= 4; rows -= 4) row(0), row(1), row(2), row(3);
    if (rows > 0) row(0);
    if (rows > 1) row(1);
    if (rows > 2) row(2);
}

// Whether every pixel of the rectangle passes GL_LESS, GL_LEQUAL,
// GL_GREATER or GL_GEQUAL (Func 1, 3, 4, 6) against its stored depth: the
// least (or largest) stored value of the strips' columns against z.
template <int DepthBytes, int Func>
bool allPass(const RectRows& r) {
    constexpr bool least = Func == 1 || Func == 3;
    const GLint n = r.n;
    const uint8_t* d = r.depth;
    if (DepthBytes == 2) {
        const __m128i bias = _mm_set1_epi16((short)0x8000);
        __m128i m = _mm_set1_epi16(least ? 0x7FFF : (short)0x8000);
        const auto take = [&](const uint8_t* p) __attribute__((always_inline)) {
            const __m128i w = _mm_xor_si128(_mm_loadu_si128((const __m128i*)p), bias);
            m = least ? _mm_min_epi16(w, m) : _mm_max_epi16(w, m);
        };
        for (GLint row = r.rows; row > 0; --row, d += r.depthStride) {
            const uint8_t* last = d + 2 * (n - 8);
            take(d);
            for (const uint8_t* p = d + 16; p < last; p += 16) take(p);
            take(last);
        }
        const __m128i zb = _mm_xor_si128(r.zWord, bias);
        return allPass16<Func>(m, zb);
    }
    typedef Compare<Func> C;
    const __m128i bias = _mm_set1_epi32((int)0x80000000u), zb = _mm_xor_si128(r.zWord, bias);
    __m128i m = C::keeps ? _mm_setzero_si128() : _mm_set1_epi32(-1);
    const auto take = [&](const uint8_t* p) __attribute__((always_inline)) {
        const __m128i w = _mm_xor_si128(_mm_loadu_si128((const __m128i*)p), bias);
        const __m128i t = C::lanes(zb, w, _mm_cmpeq_epi32, _mm_cmpgt_epi32);
        m = C::keeps ? _mm_or_si128(m, t) : _mm_and_si128(m, t);
    };
    for (GLint row = r.rows; row > 0; --row, d += r.depthStride) {
        const uint8_t* last = d + 4 * (n - 4);
        for (const uint8_t* p = d; p < last; p += 16) take(p);
        take(last);
    }
    return _mm_movemask_epi8(m) == (C::keeps ? 0 : 0xFFFF);
}

// Rows of at least eight 2-byte pixels: strips down bands.
template <class F, int DepthBytes, int Func, bool Write, bool Passed>
void wordStrips(const RectRows& r) {
    constexpr int P = F::bytes, D = DepthBytes ? DepthBytes : 1;
    const GLint n = r.n;
    __m128i step[3], start[3], step8[3];
    const __m128i flip = _mm_set1_epi16((short)0x8000);
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        step[k] = _mm_set1_epi16((short)((r.dy[k] + (1 << (F::bits[k] - 1))) >> F::bits[k]));
        start[k] = _mm_sub_epi32(r.value[k], _mm_set1_epi32(32768 << F::bits[k]));  // (v >> bits) - 32768 after the shift
        step8[k] = _mm_add_epi32(r.step4[k], r.step4[k]);
    }
    alignas(16) int16_t lanes[3][kMaxRow + 8];
    const __m128i(*dither)[8][3] = WordDither<F>::lanes[r.dithered];
    for (GLint j = 0; j < r.rows; j += kBandRows) {
        // The band's first row, exactly.
        const GLint groups = (n + 7) >> 3;
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            __m128i a = _mm_add_epi32(start[k], _mm_set1_epi32((GLint)((GLuint)r.dy[k] * (GLuint)j)));
            for (GLint g = 0; g < groups; ++g, a = _mm_add_epi32(a, step8[k])) {
                const __m128i b = _mm_add_epi32(a, r.step4[k]);
                _mm_store_si128((__m128i*)(lanes[k] + 8 * g),
                                _mm_xor_si128(_mm_packs_epi32(_mm_srai_epi32(a, F::bits[k]), _mm_srai_epi32(b, F::bits[k])), flip));
            }
        }
        const GLint rows = std::min((GLint)kBandRows, r.rows - j);
        uint8_t* const c = r.color + j * r.colorStride;
        uint8_t* const d = r.depth + j * r.depthStride;
        const GLint dr = (r.ditherRow + j) & 3;
        const auto strip = [&](GLint o) __attribute__((always_inline)) {
            wordStrip<F, DepthBytes, Func, Write, Passed>(
                c + o * P, d + o * D, r.colorStride, r.depthStride, rows, _mm_loadu_si128((const __m128i*)(lanes[0] + o)),
                _mm_loadu_si128((const __m128i*)(lanes[1] + o)), _mm_loadu_si128((const __m128i*)(lanes[2] + o)), step,
                &dither[(r.column + o) & 3][dr], r.zWord);
        };
        for (GLint o = 0; o < n - 8; o += 8) strip(o);
        strip(n - 8);
    }
}

// Whether every pixel of rows d0 and d1 (depth) passes GL_LESS, GL_LEQUAL,
// GL_GREATER or GL_GEQUAL (Func 1, 3, 4, 6) against z: their least (or
// largest) stored value against it; the rows' first eight pixels and their
// last four.
template <int DepthBytes, int Func>
__attribute__((always_inline)) inline bool pairPasses(const uint8_t* d0, const uint8_t* d1, GLint n, const __m128i& z) {
    constexpr bool least = Func == 1 || Func == 3;
    if (DepthBytes == 2) {
        const __m128i bias = _mm_set1_epi16((short)0x8000);
        const __m128i a = _mm_xor_si128(_mm_loadu_si128((const __m128i*)d0), bias);
        const __m128i b = _mm_xor_si128(_mm_loadu_si128((const __m128i*)d1), bias);
        const __m128i e = _mm_xor_si128(loadHalves<true>(d0 + 2 * (n - 4), d1 + 2 * (n - 4)), bias);
        const __m128i m = least ? _mm_min_epi16(_mm_min_epi16(a, b), e) : _mm_max_epi16(_mm_max_epi16(a, b), e);
        const __m128i zb = _mm_xor_si128(z, bias);
        return allPass16<Func>(m, zb);
    }
    typedef Compare<Func> C;
    const __m128i bias = _mm_set1_epi32((int)0x80000000u), zb = _mm_xor_si128(z, bias);
    __m128i m = C::keeps ? _mm_setzero_si128() : _mm_set1_epi32(-1);
    for (const uint8_t* p : {d0, d0 + 16, d0 + 4 * (n - 4), d1, d1 + 16, d1 + 4 * (n - 4)}) {
        const __m128i t = C::lanes(zb, _mm_xor_si128(_mm_loadu_si128((const __m128i*)p), bias), _mm_cmpeq_epi32,
                                   _mm_cmpgt_epi32);
        m = C::keeps ? _mm_or_si128(m, t) : _mm_and_si128(m, t);
    }
    return _mm_movemask_epi8(m) == (C::keeps ? 0 : 0xFFFF);
}

// The depth words z of a pair of rows of nine to twelve pixels at d0 and d1.
template <int DepthBytes>
__attribute__((always_inline)) inline void storeDepthPair(uint8_t* d0, uint8_t* d1, GLint n, const __m128i& z) {
    uint8_t* const t0 = d0 + (n - 4) * DepthBytes;
    uint8_t* const t1 = d1 + (n - 4) * DepthBytes;
    _mm_storeu_si128((__m128i*)d0, z);
    _mm_storeu_si128((__m128i*)d1, z);
    if (DepthBytes == 2) {
        _mm_storel_epi64((__m128i*)t0, z);
        _mm_storel_epi64((__m128i*)t1, z);
    } else {
        _mm_storeu_si128((__m128i*)(d0 + 16), z);
        _mm_storeu_si128((__m128i*)(d1 + 16), z);
        _mm_storeu_si128((__m128i*)t0, z);
        _mm_storeu_si128((__m128i*)t1, z);
    }
}

// Rows of nine to twelve 2-byte pixels two at a time: pixels 0 .. 7 of
// each row, then the last four of both rows in one step (lanes 0 .. 3 the
// lower row, 4 .. 7 the upper), their lanes those of pixels 0 .. 3 moved by
// (n - 4) pixel steps rounded to a lane unit. A pair of rows whose stored
// depths all pass (GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_ALWAYS)
// is stored without a test.

// What a pair of rows reads: the dither lanes of the lower row's first
// eight pixels (dither[0]) and the upper's (dither[1]), and the last four
// pixels' addends (their dither and move; the upper row's step in lanes
// 4 .. 7).
struct PairLanes {
    const __m128i (*dither)[3];
    __m128i tail[3];
};

// A pair of rows with the depth test: lanes l of the lower row (c, d), the
// upper at cu, du.
template <class F, int DepthBytes, int Func, bool Write>
__attribute__((noinline)) void testedPair(uint8_t* c, uint8_t* d, uint8_t* cu, uint8_t* du, GLint n, const __m128i* l,
                                          const __m128i* step, const PairLanes& p, const __m128i& z) {
    constexpr int P = F::bytes, D = DepthBytes ? DepthBytes : 1;
    const __m128i none = _mm_setzero_si128();
    const __m128i half = _mm_loadl_epi64((const __m128i*)(kLowLanes + n - 4));
    const __m128i dead = _mm_unpacklo_epi64(half, half);
    __m128i w[2];
    w[0] = w[1] = wordsOf<F>(_mm_add_epi16(l[0], p.dither[0][0]), _mm_add_epi16(l[1], p.dither[0][1]),
                             _mm_add_epi16(l[2], p.dither[0][2]));
    storeEight<F, DepthBytes, Func, Write, false, false>(c, c + 4 * P, d, d + 4 * D, w, none, z);
    w[0] = w[1] = wordsOf<F>(_mm_add_epi16(_mm_shuffle_epi32(l[0], 0x44), p.tail[0]),
                             _mm_add_epi16(_mm_shuffle_epi32(l[1], 0x44), p.tail[1]),
                             _mm_add_epi16(_mm_shuffle_epi32(l[2], 0x44), p.tail[2]));
    storeEight<F, DepthBytes, Func, Write, true, true>(c + (n - 4) * P, cu + (n - 4) * P, d + (n - 4) * D,
                                                       du + (n - 4) * D, w, dead, z);
    w[0] = w[1] = wordsOf<F>(_mm_add_epi16(_mm_add_epi16(l[0], step[0]), p.dither[1][0]),
                             _mm_add_epi16(_mm_add_epi16(l[1], step[1]), p.dither[1][1]),
                             _mm_add_epi16(_mm_add_epi16(l[2], step[2]), p.dither[1][2]));
    storeEight<F, DepthBytes, Func, Write, false, false>(cu, cu + 4 * P, du, du + 4 * D, w, none, z);
}

template <class F, int DepthBytes, int Func, bool Write>
void wordPairs(const RectRows& r) {
    constexpr int P = F::bytes;
    constexpr bool always = !DepthBytes || Func == 7, bounded = Func == 1 || Func == 3 || Func == 4 || Func == 6;
    const GLint n = r.n;
    const __m128i flip = _mm_set1_epi16((short)0x8000), z = r.zWord;
    __m128i step[3], shift[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        constexpr int bits[3] = {F::bits[0], F::bits[1], F::bits[2]};
        step[k] = _mm_set1_epi16((short)((r.dy[k] + (1 << (bits[k] - 1))) >> bits[k]));
        const GLint moved = (GLint)((GLuint)r.dx[k] * (GLuint)(n - 4));
        shift[k] = _mm_add_epi16(_mm_set1_epi16((short)((moved + (1 << (bits[k] - 1))) >> bits[k])),
                                 _mm_unpacklo_epi64(_mm_setzero_si128(), step[k]));
    }
    const __m128i(*dither)[3] = WordDither<F>::lanes[r.dithered][r.column & 3];
    const __m128i(*tailDither)[3] = WordDither<F>::pairs[r.dithered][(r.column + n) & 3];
    const ptrdiff_t cs = r.colorStride, ds = r.depthStride, tc = (n - 4) * P;
    uint8_t* c = r.color;
    uint8_t* d = r.depth;
    for (GLint j = 0; j < r.rows; j += kBandRows) {
        // The band's first row exactly.
        __m128i l0, l1, l2;
        {
            __m128i l[3];
#pragma GCC unroll 3
            for (int k = 0; k < 3; ++k) {
                constexpr int bits[3] = {F::bits[0], F::bits[1], F::bits[2]};
                const __m128i a = _mm_add_epi32(r.value[k], _mm_set1_epi32((GLint)((GLuint)r.dy[k] * (GLuint)j -
                                                                                     (32768u << bits[k]))));
                const __m128i b = _mm_add_epi32(a, r.step4[k]);
                l[k] = _mm_xor_si128(_mm_packs_epi32(_mm_srai_epi32(a, bits[k]), _mm_srai_epi32(b, bits[k])), flip);
            }
            l0 = l[0], l1 = l[1], l2 = l[2];
        }
        const GLint dr = (r.ditherRow + j) & 3;
        PairLanes pairs[2];
        for (int h = 0; h < 2; ++h) {
            pairs[h].dither = dither + dr + 2 * h;
#pragma GCC unroll 3
            for (int k = 0; k < 3; ++k) pairs[h].tail[k] = _mm_add_epi16(shift[k], tailDither[dr + 2 * h][k]);
        }
        // Rows c and c + cs by p.
        const auto two = [&](const PairLanes& p) __attribute__((always_inline)) {
            if (!always && !(bounded && pairPasses<DepthBytes, Func>(d, d + ds, n, z))) {
                const __m128i l[3] = {l0, l1, l2};
                testedPair<F, DepthBytes, Func, Write>(c, d, c + cs, d + ds, n, l, step, p, z);
            } else {
                _mm_storeu_si128((__m128i*)c, wordsOf<F>(_mm_add_epi16(l0, p.dither[0][0]),
                                                         _mm_add_epi16(l1, p.dither[0][1]),
                                                         _mm_add_epi16(l2, p.dither[0][2])));
                const __m128i wt = wordsOf<F>(_mm_add_epi16(_mm_shuffle_epi32(l0, 0x44), p.tail[0]),
                                              _mm_add_epi16(_mm_shuffle_epi32(l1, 0x44), p.tail[1]),
                                              _mm_add_epi16(_mm_shuffle_epi32(l2, 0x44), p.tail[2]));
                _mm_storel_epi64((__m128i*)(c + tc), wt);
                _mm_storeh_pi((__m64*)(c + cs + tc), _mm_castsi128_ps(wt));
                _mm_storeu_si128((__m128i*)(c + cs), wordsOf<F>(_mm_add_epi16(_mm_add_epi16(l0, step[0]), p.dither[1][0]),
                                                                _mm_add_epi16(_mm_add_epi16(l1, step[1]), p.dither[1][1]),
                                                                _mm_add_epi16(_mm_add_epi16(l2, step[2]), p.dither[1][2])));
                if (DepthBytes && Write) storeDepthPair<DepthBytes>(d, d + ds, n, z);
            }
            l0 = _mm_add_epi16(l0, _mm_add_epi16(step[0], step[0]));
            l1 = _mm_add_epi16(l1, _mm_add_epi16(step[1], step[1]));
            l2 = _mm_add_epi16(l2, _mm_add_epi16(step[2], step[2]));
            c += 2 * cs, d += 2 * ds;
        };
        GLint rows = std::min((GLint)kBandRows, r.rows - j);
        for (GLint h = 0; rows >= 2; rows -= 2, h ^= 1) two(pairs[h]);
        if (rows) {
            // An odd last row: the upper row's reads and stores go to a
            // spare block of zeros.
            alignas(16) uint8_t spare[(kPairPixels - 4) * 4 + 16] = {};
            const __m128i l[3] = {l0, l1, l2};
            testedPair<F, DepthBytes, Func, Write>(c, d, spare, spare, n, l, step, pairs[(r.rows - j) & 2 ? 1 : 0], z);
            c += cs, d += ds;
        }
    }
}

template <class F, int DepthBytes, int Func, bool Write>
void fillWordStrips(const RectRows& r) {
    constexpr bool bounded = Func == 1 || Func == 3 || Func == 4 || Func == 6;
    if (r.n >= 9 && r.n <= 12) return wordPairs<F, DepthBytes, Func, Write>(r);
    const bool passed = !DepthBytes || Func == 7 || (bounded && allPass<DepthBytes, Func>(r));
    if (passed) {
        wordStrips<F, DepthBytes, Func, Write, true>(r);
    } else {
        wordStrips<F, DepthBytes, Func, Write, false>(r);
    }
}

// ---- Textured rows
//
// The filter: u = s - 1/2 texel, texels floor(u) and the next, weighted by
// the top 8 bits of u's fraction rounded; the same for t. On a GL_CLAMP axis
// the coordinate is held to [0, size] first and texels outside the level
// are the border colour. A row blends its two texel rows first, column by
// column (each byte x 64, 16-bit lanes), then each pixel its two columns.

// Bytes of texel rows a and b blended by f7 (the fraction x 128 in every
// lane) into lanes at v: a x 64 + (b - a) f / 4. Eight bytes a step: reads
// up to 7 bytes and writes up to 7 lanes past `bytes`.
static_assert(GL_TEX_LEVEL_SLACK >= 7, "a row blend reads 7 bytes past the level's last texel");
inline void blendRows(const uint8_t* a, const uint8_t* b, GLint bytes, __m128i f7, int16_t* v) {
    const __m128i zero = _mm_setzero_si128();
    for (GLint i = 0; i < bytes; i += 8) {
        const __m128i x = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(a + i)), zero);
        const __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(b + i)), zero);
        const __m128i d = _mm_slli_epi16(_mm_sub_epi16(y, x), 7);
        _mm_storeu_si128((__m128i*)(v + i), _mm_add_epi16(_mm_slli_epi16(x, 6), _mm_mulhi_epi16(d, f7)));
    }
}

// v held to [0, size << 16] on a GL_CLAMP axis.
template <bool Repeat>
inline GLint held(GLint v, GLint size) {
    if (Repeat) return v;
    const GLint top = size << 16;
    return v < 0 ? 0 : v > top ? top : v;
}

// Columns c0 .. c1 (before GL_REPEAT's wrap) of rows whose pixels sample
// from s at sx a pixel, and where each pixel reads them: its left column's
// byte offset in the blended columns, its fraction x 128 (in the four lanes
// of a pixel, two pixels an entry). A multiple of four pixels from n.
template <int TB, bool RepeatS>
void texelPattern(const RectTexels& x, GLint s, GLint n, TexelPattern* pt) {
    const GLint last = (GLint)((GLuint)s + (GLuint)(n - 1) * (GLuint)x.sx);
    const GLint sLow = held<RepeatS>(x.sx < 0 ? last : s, x.width), sHigh = held<RepeatS>(x.sx < 0 ? s : last, x.width);
    const GLint c0 = (sLow - 0x8000 + 0x80) >> 16;
    pt->c0 = c0, pt->c1 = ((sHigh - 0x8000 + 0x80) >> 16) + 1;
    const __m128i top = _mm_set1_epi32(x.width << 16);
    const __m128i origin = _mm_set1_epi32((GLint)(0x80u - 0x8000u - ((GLuint)c0 << 16)));
    __m128i S = __glTexRamp4(_mm_cvtsi32_si128(s), _mm_cvtsi32_si128(x.sx));
    const __m128i sx4 = _mm_set1_epi32(4 * x.sx);
    for (GLint i = 0; i < n; i += 4, S = _mm_add_epi32(S, sx4)) {
        __m128i u = _mm_add_epi32(RepeatS ? S : __glTexClampLanes(S, top), origin);
        u = _mm_andnot_si128(_mm_srai_epi32(u, 31), u);  // pixels past n going left
        const __m128i c = _mm_srli_epi32(u, 16);
        const __m128i offset = TB == 4 ? _mm_slli_epi32(c, 3) : _mm_add_epi32(_mm_slli_epi32(c, 2), _mm_slli_epi32(c, 1));
        _mm_storeu_si128((__m128i*)(pt->offsets + i), offset);
        const __m128i f = _mm_and_si128(_mm_srli_epi32(u, 1), _mm_set1_epi32(0x7F80));
        pt->weights[i / 2] = _mm_shuffle_epi32(_mm_unpacklo_epi16(f, f), _MM_SHUFFLE(2, 2, 0, 0));
        pt->weights[i / 2 + 1] = _mm_shuffle_epi32(_mm_unpackhi_epi16(f, f), _MM_SHUFFLE(2, 2, 0, 0));
    }
}

// A row's two texel rows at t and t's fraction (x 128 in every lane); rows
// outside the level (GL_CLAMP) the border's, read with a step of 0.
struct TexelRows {
    const uint8_t* a;
    const uint8_t* b;
    GLint stepA, stepB;
    __m128i f7;
};
template <int TB, bool RepeatT>
inline TexelRows texelRowsAt(const RectTexels& x, GLint t) {
    const GLint v = held<RepeatT>(t, x.height) - 0x8000 + 0x80;
    GLint r0 = v >> 16, r1 = r0 + 1;
    if (RepeatT) r0 &= x.height - 1, r1 &= x.height - 1;
    const bool border0 = !RepeatT && r0 < 0, border1 = !RepeatT && r1 >= x.height;
    TexelRows rows;
    rows.a = border0 ? x.borderRow : x.data + r0 * x.stride;
    rows.b = border1 ? x.borderRow : x.data + r1 * x.stride;
    rows.stepA = border0 ? 0 : TB, rows.stepB = border1 ? 0 : TB;
    rows.f7 = _mm_set1_epi16((short)(((GLuint)v >> 1) & 0x7F80));
    return rows;
}

// Rows' texel rows blended column by column (pt.c0 .. pt.c1), each into
// its columns; what they read of x and pt taken before any store (the
// stores may alias them).
template <int TB, bool RepeatS>
struct ColumnBlend {
    GLint width, c0, c1;
    uint8_t border[4];
    ColumnBlend(const RectTexels& x, const TexelPattern& pt) : width(x.width), c0(pt.c0), c1(pt.c1) {
        memcpy(border, x.border, 4);
    }
    __attribute__((always_inline)) void operator()(const TexelRows& r, int16_t* columns) const {
        const uint8_t* const a = r.a;
        const uint8_t* const b = r.b;
        if (RepeatS) {
            const GLint at0 = c0 & (width - 1);
            if (at0 + (c1 - c0) < width) {  // no wrap: one run
                blendRows(a + at0 * r.stepA, b + at0 * r.stepB, (c1 - c0 + 1) * TB, r.f7, columns);
                return;
            }
            for (GLint c = c0; c <= c1;) {
                const GLint at = c & (width - 1), len = std::min(c1 - c + 1, width - at);
                blendRows(a + at * r.stepA, b + at * r.stepB, len * TB, r.f7, columns + (c - c0) * TB);
                c += len;
            }
        } else {
            const GLint first = std::max(c0, 0), end = std::min(c1, width - 1);
            if (first <= end)
                blendRows(a + first * r.stepA, b + first * r.stepB, (end - first + 1) * TB, r.f7,
                          columns + (first - c0) * TB);
            // Columns -1 and width: the border.
            for (GLint c : {c0, c1})
                if (c < 0 || c >= width)
                    for (int k = 0; k < TB; ++k) columns[(c - c0) * TB + k] = (int16_t)(border[k] << 6);
        }
    }
};

// The texels of Rows rows (1, or 2 of at most kPairPixels) at t and t + ty
// by the pattern: each row's texel rows blended, then each pixel its two
// columns, four pixels a step (the last step may take a pixel past n). The
// second row's columns are at columns + kPairLanes, its texels at out + kPairBytes.
template <int TB, bool RepeatS, bool RepeatT, int Rows>
void texelRow(const RectTexels& x, const TexelPattern& pt, GLint t, GLint n, uint8_t* out, int16_t* columns) {
    const ColumnBlend<TB, RepeatS> blend(x, pt);
    const TexelRows lower = texelRowsAt<TB, RepeatT>(x, t);
    const TexelRows upperRows = texelRowsAt<TB, RepeatT>(x, (GLint)((GLuint)t + (GLuint)x.ty));
    blend(lower, columns);
    if (Rows == 2) blend(upperRows, columns + kPairLanes);
    // Two pixels' left and right columns through the halves of two registers.
    const __m128i round = _mm_set1_epi16(32);
    const auto pair = [round](const uint8_t* base, const GLint* o, __m128i w) {
        const __m128i left = loadHalves<true>(base + o[0], base + o[1]);
        const __m128i right = loadHalves<true>(base + o[0] + 2 * TB, base + o[1] + 2 * TB);
        const __m128i d = _mm_slli_epi16(_mm_sub_epi16(right, left), 1);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(left, _mm_mulhi_epi16(d, w)), round), 6);
    };
    const uint8_t* base = (const uint8_t*)columns;
    const uint8_t* upper = (const uint8_t*)(columns + kPairLanes);
    // (Both rows' texels taken before either is stored: the stores may alias the pattern.)
    const auto four = [&](const GLint* o, const __m128i* w, uint8_t* at) {
        const __m128i lo = _mm_packus_epi16(pair(base, o, w[0]), pair(base, o + 2, w[1]));
        if (Rows == 2) {
            const __m128i up = _mm_packus_epi16(pair(upper, o, w[0]), pair(upper, o + 2, w[1]));
            _mm_storeu_si128((__m128i*)(at + kPairBytes), up);
        }
        _mm_storeu_si128((__m128i*)at, lo);
    };
    const GLint* o = pt.offsets;
    const __m128i* w = pt.weights;
    GLint i = 0;
    for (; i + 4 <= n; i += 4, o += 4, w += 2, out += 16) four(o, w, out);
    if (i + 2 < n) {
        four(o, w, out);
    } else if (i < n) {
        const __m128i h = pair(base, o, w[0]);
        _mm_storel_epi64((__m128i*)out, _mm_packus_epi16(h, h));
        if (Rows == 2) {
            const __m128i g = pair(upper, o, w[0]);
            _mm_storel_epi64((__m128i*)(out + kPairBytes), _mm_packus_epi16(g, g));
        }
    }
}

template <int TB, int Rows>
constexpr RectTexelRow kTexelRows[2][2] = {{texelRow<TB, false, false, Rows>, texelRow<TB, false, true, Rows>},
                                           {texelRow<TB, true, false, Rows>, texelRow<TB, true, true, Rows>}};
template <int TB>
constexpr RectTexelPattern kTexelPatterns[2] = {texelPattern<TB, false>, texelPattern<TB, true>};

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

// The four vertices completed for the done bits in all (seldom: the vertex
// path leaves them done).
__attribute__((noinline)) void completeFour(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3,
                                            GLuint all) {
    __glCompleteVertex(gc, v0, all);
    __glCompleteVertex(gc, v1, all);
    __glCompleteVertex(gc, v2, all);
    __glCompleteVertex(gc, v3, all);
}

// Flat shading: the vertices completed as the triangles complete them, and
// the provoking vertex's colour.
__attribute__((noinline)) __m128 flatColor(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3) {
    const GLuint needs = gc->faceNeeds[0], triangleNeeds = gc->triangleNeeds;
    GlVertex* pv = gc->provokingVertex ? gc->provokingVertex : v3;
    pv->color = pv->frontColor;
    __glCompleteVertex(gc, pv, needs & 0x1B);
    __glCompleteVertex(gc, v0, triangleNeeds);
    __glCompleteVertex(gc, v1, triangleNeeds);
    __glCompleteVertex(gc, v2, triangleNeeds);
    __glCompleteVertex(gc, v3, triangleNeeds);
    return _mm_loadu_ps(pv->frontColor);
}

// The address of buffer column xb, row yb (window position less the bias).
inline uint8_t* bufferAt(const GlBufferObject* b, GLint xb, GLint yb) {
    return b->base + yb * b->stride + xb * (GLint)b->elementSize;
}

// The texture planes of a rectangle (setupRectangle): s and t in 16.16
// level-0 texels at the first pixel, s a pixel and a row, t a row. False
// when the texture coordinates are not affine in window space (q differs
// between corners), t changes along a row, or a coordinate or a row's
// columns pass the fill's limits.
template <class Plane>
bool setupTexels(const GlContext* gc, const GlVertex* v0, const GlVertex* v1, const GlVertex* v2, const GlVertex* v3,
                 bool across, const Plane& plane, GLint n, RectTexels* x) {
    const GlTextureParams* p = (const GlTextureParams*)gc->currentTexture;
    const GlMipmapLevel* l = &p->levels[0];
    const GLint tb = l->storedFormat == GL_RGB ? 3 : l->storedFormat == GL_RGBA ? 4 : 0;
    if (!tb || !l->data || l->border || n > kMaxTexRow) return false;
    const __m128 c0 = _mm_loadu_ps(v0->texCoord), c1 = _mm_loadu_ps(v1->texCoord);
    const __m128 c2 = _mm_loadu_ps(v2->texCoord), c3 = _mm_loadu_ps(v3->texCoord);
    // s, t affine; q one value (its bits), not 0; t the same along the rows.
    const __m128i q = _mm_castps_si128(_mm_shuffle_ps(_mm_unpackhi_ps(c0, c1), _mm_unpackhi_ps(c2, c3), 0xEE));
    const GLfloat t0 = _mm_cvtss_f32(_mm_shuffle_ps(c0, c0, 1)), t1 = _mm_cvtss_f32(_mm_shuffle_ps(c1, c1, 1));
    const GLfloat t2 = _mm_cvtss_f32(_mm_shuffle_ps(c2, c2, 1));
    const GLfloat q0 = v0->texCoord[3];
    if ((_mm_movemask_ps(_mm_cmpneq_ps(_mm_add_ps(c0, c2), _mm_add_ps(c1, c3))) & 3) ||
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(q, _mm_shuffle_epi32(q, 0)))) != 15 ||
        (across ? t1 != t0 : t2 != t1) || !(fabsf(q0) >= 1e-20f && fabsf(q0) <= 1e20f))
        return false;
    const bool scaled = gc->texCoordsPreScaled != 0;
    const __m128 scale = _mm_div_ps(scaled ? _mm_set1_ps(1.0f) : _mm_setr_ps(l->innerWidthF, l->innerHeightF, 1.0f, 1.0f),
                                    _mm_set1_ps(q0));
    // Every corner within 16384 texels (a pixel's s and t and a row's
    // columns then stay in range), at most 3 texels a pixel (beyond, the rows'
    // column blends cost more than the triangles' texels) and the fill's
    // columns a row.
    const __m128 size = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 most = _mm_max_ps(_mm_max_ps(_mm_and_ps(c0, size), _mm_and_ps(c1, size)),
                                   _mm_max_ps(_mm_and_ps(c2, size), _mm_and_ps(c3, size)));
    if ((_mm_movemask_ps(_mm_cmplt_ps(_mm_mul_ps(most, _mm_and_ps(scale, size)), _mm_set1_ps(16384.0f))) & 3) != 3)
        return false;
    __m128 at, gx, gy;
    plane(c0, c1, c2, &at, &gx, &gy);
    const GLfloat sx = _mm_cvtss_f32(gx) * _mm_cvtss_f32(scale);
    if (!(fabsf(sx) <= 3.0f && fabsf(sx) * (GLfloat)(n - 1) <= (GLfloat)(kMaxTexColumns - 4))) return false;
    const __m128i start = fixed16x4(_mm_mul_ps(at, scale)), rowStep = fixed16x4(_mm_mul_ps(gy, scale));
    x->s = _mm_cvtsi128_si32(start), x->t = _mm_cvtsi128_si32(_mm_shuffle_epi32(start, 1));
    x->sx = _mm_cvtsi128_si32(fixed16x4(_mm_set_ss(sx)));
    x->sy = _mm_cvtsi128_si32(rowStep), x->ty = _mm_cvtsi128_si32(_mm_shuffle_epi32(rowStep, 1));
    x->data = l->data;
    x->stride = l->width * tb;
    x->width = l->innerWidth, x->height = l->innerHeight;
    const bool repeatS = p->state.wrapS == GL_REPEAT, repeatT = p->state.wrapT == GL_REPEAT;
    x->pattern = tb == 3 ? kTexelPatterns<3>[repeatS] : kTexelPatterns<4>[repeatS];
    x->row = tb == 3 ? kTexelRows<3, 1>[repeatS][repeatT] : kTexelRows<4, 1>[repeatS][repeatT];
    x->rows2 = tb == 3 ? kTexelRows<3, 2>[repeatS][repeatT] : kTexelRows<4, 2>[repeatS][repeatT];
    x->texelBytes = tb;
    x->borderBytes = 0;
    if (!(repeatS && repeatT)) {
        for (int k = 0; k < 4; k++) {
            const GLint v = (GLint)(p->state.borderColor[k] * 255.0f + 0.5f);
            x->border[k] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        // Border rows as wide as a row's columns.
        if (!repeatT) x->borderBytes = (((GLint)(fabsf(sx) * (GLfloat)(n - 1))) + 4) * tb + 8;
    }
    return true;
}

// Rectangle test and set-up.
int setupRectangle(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3, RectRows* __restrict r,
                   RectTexels* __restrict x) {
    // Window x, y, z (and 1 / w) of each vertex; p holds x0 y0 x2 y2, q x1 y1 x3 y3.
    const __m128 w0 = _mm_loadu_ps(v0->window), w1 = _mm_loadu_ps(v1->window);
    const __m128 w2 = _mm_loadu_ps(v2->window), w3 = _mm_loadu_ps(v3->window);
    const __m128 p = _mm_movelh_ps(w0, w2), q = _mm_movelh_ps(w1, w3);
    const __m128i pb = _mm_castps_si128(p), qb = _mm_castps_si128(q);
    // Sides 0-1 and 2-3 horizontal (across: y0 y1, x2 x1, y2 y3, x0 x3 equal)
    // or vertical (upright: x0 x1, y0 y3, x2 x3, y2 y1 equal), the others the
    // other way, and x0 y0 apart from x2 y2; equal patterns (window x and y
    // inside the guard band are not negative: equal values have equal
    // patterns, a NaN fails the guard band below).
    const auto lanes = [](__m128i m) { return _mm_movemask_ps(_mm_castsi128_ps(m)); };
    const int acrossLanes = lanes(_mm_cmpeq_epi32(pb, _mm_shuffle_epi32(qb, _MM_SHUFFLE(3, 0, 1, 2))));
    const int uprightLanes = lanes(_mm_cmpeq_epi32(pb, _mm_shuffle_epi32(qb, _MM_SHUFFLE(1, 2, 3, 0))));
    const int meet = lanes(_mm_cmpeq_epi32(pb, _mm_shuffle_epi32(pb, _MM_SHUFFLE(1, 0, 3, 2)))) & 3;
    const bool across = acrossLanes == 15;
    if (!(across || uprightLanes == 15) || meet) return kDeclined;
    // One window z, below 1e30 in size; both corners inside the guard band
    // of __glInsideGuardBand.
    const __m128 zs = _mm_movelh_ps(_mm_unpackhi_ps(w0, w1), _mm_unpackhi_ps(w2, w3));
    const __m128i zb = _mm_castps_si128(zs);
    const __m128 zSize = _mm_and_ps(zs, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const GlSpanState* st = &gc->span;
    const __m128 box = _mm_cvtepi32_ps(_mm_loadu_si128((const __m128i*)st->clipBox));
    const __m128 boxLow = _mm_shuffle_ps(box, box, _MM_SHUFFLE(1, 0, 1, 0));
    const __m128 boxHigh = _mm_shuffle_ps(box, box, _MM_SHUFFLE(3, 2, 3, 2));
    const __m128 guard = _mm_set1_ps(GL_GUARD_BAND);
    __m128 ok = _mm_castsi128_ps(_mm_cmpeq_epi32(zb, _mm_shuffle_epi32(zb, 0)));
    ok = _mm_and_ps(ok, _mm_cmplt_ps(zSize, _mm_set1_ps(1e30f)));
    ok = _mm_and_ps(ok, _mm_cmpge_ps(p, _mm_sub_ps(boxLow, guard)));
    ok = _mm_and_ps(ok, _mm_cmple_ps(p, _mm_add_ps(boxHigh, guard)));
    if (_mm_movemask_ps(ok) != 15) return kDeclined;

    // Face as __glTriangleFace decides it for the first triangle (v3, v0, v1):
    // u = x3 - x1, y3 - y1, x0 - x1, y0 - y1; area = u0 u3 - u2 u1.
    const __m128 u = _mm_sub_ps(_mm_shuffle_ps(q, p, _MM_SHUFFLE(1, 0, 3, 2)), _mm_movelh_ps(q, q));
    const __m128 products = _mm_mul_ps(u, _mm_shuffle_ps(u, u, _MM_SHUFFLE(0, 1, 2, 3)));
    const GLfloat area = _mm_cvtss_f32(_mm_sub_ss(products, _mm_shuffle_ps(products, products, 1)));
    const bool ccw = gc->yInverted ? area < 0.0f : area >= 0.0f;
    if ((ccw ? gc->ccwFront : gc->cwFront) == gc->cullFaceCode) {
        return kEmpty;
    }
    // Columns (int)xl .. (int)xr - 1 and rows (int)yl .. (int)yh - 1 cut to
    // the clip box: cut before truncation, the same for whole box edges.
    const __m128 pOther = _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 0, 3, 2));  // x2 y2 x0 y0
    const __m128 edges = _mm_movelh_ps(_mm_max_ps(_mm_min_ps(p, pOther), boxLow),
                                       _mm_min_ps(_mm_max_ps(p, pOther), boxHigh));
    const __m128i cut = _mm_cvttps_epi32(edges);  // cx0 cy0 cx1 cy1
    const __m128i size = _mm_sub_epi32(_mm_shuffle_epi32(cut, _MM_SHUFFLE(3, 2, 3, 2)), cut);  // n rows
    const bool empty = (lanes(_mm_cmpgt_epi32(size, _mm_setzero_si128())) & 3) != 3;

    // Planes from the rectangle's sides: the value at sample (X, Y) is
    // c0 + (X - x0) gx + (Y - y0) gy. The sides' lengths are x2 - x0 and
    // y2 - y0 (across x1 = x2 and y1 = y0, upright x1 = x0 and y1 = y2); the
    // first pixel's sample is (cx0 + 1, cy0 + 1).
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sub_ps(pOther, p));
    const __m128 s = _mm_sub_ps(_mm_cvtepi32_ps(_mm_add_epi32(cut, _mm_set1_epi32(1))), p);
    const auto plane = [&](__m128 c0, __m128 c1, __m128 c2, __m128* at, __m128* gx, __m128* gy) {
        const __m128 e1 = _mm_sub_ps(c1, c0), e2 = _mm_sub_ps(c2, c1);
        *gx = _mm_mul_ps(across ? e1 : e2, _mm_shuffle_ps(inverse, inverse, 0));
        *gy = _mm_mul_ps(across ? e2 : e1, _mm_shuffle_ps(inverse, inverse, 0x55));
        *at = _mm_add_ps(c0, _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(s, s, 0), *gx), _mm_mul_ps(_mm_shuffle_ps(s, s, 0x55), *gy)));
    };

    // Colours: completed as the triangles complete them; smooth ones must be
    // affine over the rectangle.
    const bool dither = gc->chain.dither;
    const __m128 bias = _mm_set1_ps(dither ? 1.0f / 32.0f : 0.5f);
    __m128i value, dx, dy;
    if (gc->smoothShading) {
        v0->color = v0->frontColor, v1->color = v1->frontColor, v2->color = v2->frontColor, v3->color = v3->frontColor;
        const GLuint all = gc->triangleNeeds | gc->faceNeeds[0];
        if (all & ~(v0->flags & v1->flags & v2->flags & v3->flags)) completeFour(gc, v0, v1, v2, v3, all);
        const __m128 c0 = _mm_loadu_ps(v0->frontColor), c1 = _mm_loadu_ps(v1->frontColor);
        const __m128 c2 = _mm_loadu_ps(v2->frontColor), c3 = _mm_loadu_ps(v3->frontColor);
        if (_mm_movemask_ps(_mm_cmpneq_ps(_mm_add_ps(c0, c2), _mm_add_ps(c1, c3))) & 7) return kDeclined;
        if (empty) {
            return kEmpty;
        }
        __m128 at, gx, gy;
        plane(c0, c1, c2, &at, &gx, &gy);
        value = fixed16x4(_mm_add_ps(at, bias));
        dx = fixed16x4(gx);
        dy = fixed16x4(gy);
    } else {
        const __m128 color = flatColor(gc, v0, v1, v2, v3);
        if (empty) {
            return kEmpty;
        }
        value = fixed16x4(_mm_add_ps(color, bias));
        dx = dy = _mm_setzero_si128();
    }
    if (x && !setupTexels(gc, v0, v1, v2, v3, across, plane, _mm_cvtsi128_si32(size), x)) return kDeclined;

    const GLint cx0 = _mm_cvtsi128_si32(cut), cy0 = _mm_cvtsi128_si32(_mm_shuffle_epi32(cut, 1));
    const GLint xb = cx0 - gc->limits.windowBiasX, yb = cy0 - gc->limits.windowBiasY;
    const GlColorBuffer* cb = gc->drawBuffer;
    _mm_storel_epi64((__m128i*)&r->n, size);  // n, rows
    uint8_t* const color = bufferAt(&cb->buf, xb, yb);
    r->color = color;
    r->colorStride = cb->buf.stride;
    r->depth = color;  // never read without a depth buffer
    r->depthStride = 0;
    r->zWord = _mm_setzero_si128();
    if (gc->rasterFlags & GL_RF_DEPTH) {
        const GlDepthBuffer* db = &gc->fb.depth;
        r->depth = bufferAt(&db->buf, xb, yb);
        r->depthStride = db->buf.stride;
        // z in buffer units as __glDepthValueOf takes it (truncated), without the x87 below 2^31.
        const GLfloat z = _mm_cvtss_f32(zs);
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
    _mm_storeu_si128((__m128i*)r->dy, dy);
    r->dithered = dither;
    // Dither addends: row y & 3, entry x & 3 of the buffer position.
    r->ditherRow = yb & 3;
    const __m128i(*phases)[4] = gDitherLanes[dither ? 0 : 1];
    r->ditherPhases = phases;
    r->column = xb;
    r->dither = phases[xb & 3];
    r->ditherTail = phases[(xb + _mm_cvtsi128_si32(size)) & 3];  // columns n - 8 .. : the same phase as n
    return kFill;
}

template <class F, int DepthBytes, int Func, bool Write>
GLboolean GLPROC fillRectangle(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3) {
    RectRows r;
    const int taken = setupRectangle(gc, v0, v1, v2, v3, &r, nullptr);
    if (taken == kFill) {
        if (F::bytes == 2 && r.n >= 8 && r.n <= kMaxRow) fillWordStrips<F, DepthBytes, Func, Write>(r);
        else fillRows<F, DepthBytes, Func, Write>(r);
    } else if (taken == kDeclined) {
        return GL_FALSE;
    }
    return GL_TRUE;
}

// round(t c / 255) of bytes t and c in 16-bit lanes.
inline __m128i productBytes(__m128i t, __m128i c) {
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(t, c), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Eight textured pixels from eight texels of four bytes (four at t0, four
// at t1): modulated by channel lanes lo and hi (pixels 0 .. 3 and 4 .. 7,
// the channel byte on top), or replacing them; D the environment's dither
// terms (modulated: each channel's addend >> (8 + bits)). Stored as
// storeEight stores them.
template <class F, int DepthBytes, int Func, bool Write, bool Masked, bool Split, bool Modulate>
__attribute__((always_inline)) inline void texturedEight(uint8_t* c0, uint8_t* c1, uint8_t* d0, uint8_t* d1,
                                                         const uint8_t* t0, const uint8_t* t1, const __m128i lo[3],
                                                         const __m128i hi[3], const __m128i D[3], const __m128i& dead,
                                                         const __m128i& z) {
    __m128i tex[4], f[3], w[2];
    bytePlanes8(t0, t1, tex);
    if (Modulate) {
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            const __m128i bytes = _mm_packs_epi32(_mm_srli_epi32(lo[k], 24), _mm_srli_epi32(hi[k], 24));
            f[k] = _mm_srli_epi16(_mm_add_epi16(productBytes(tex[k], bytes), D[k]), 8 - F::bits[k]);
        }
    } else {
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) f[k] = replaceField8<F, true>(tex[k], D[0], k);  // without dither D is 0
    }
    packFields8<F>(f, w);
    storeEight<F, DepthBytes, Func, Write, Masked, Split>(c0, c1, d0, d1, w, dead, z);
}

// The environment's dither terms of eight pixels from the addends of
// pixels 0 .. 3 and 4 .. 7.
template <class F, bool Modulate>
inline void ditherTerms(__m128i lo, __m128i hi, __m128i D[3]) {
    if (Modulate) {
        modulateDither8<F>(lo, hi, D);
        for (int k = 0; k < 3; ++k) D[k] = _mm_srli_epi16(D[k], 1);
    } else {
        D[0] = replaceDither8(lo, hi);
        D[1] = D[2] = _mm_setzero_si128();
    }
}

// The environment's dither terms of every row start, taken once: by the
// lane set of gDitherLanes (0: dithered), the column phase and the buffer
// row & 3, of four columns repeated (first) or of a row's four and the next
// row's four (pairs).
template <class F, bool Modulate>
struct TexDither {
    alignas(16) static __m128i first[2][4][4][3];
    alignas(16) static __m128i pairs[2][4][4][3];
    static void fill() {
        for (int set = 0; set < 2; ++set)
            for (int phase = 0; phase < 4; ++phase)
                for (int row = 0; row < 4; ++row) {
                    const __m128i* lanes = gDitherLanes[set][phase];
                    ditherTerms<F, Modulate>(lanes[row], lanes[row], first[set][phase][row]);
                    ditherTerms<F, Modulate>(lanes[row], lanes[(row + 1) & 3], pairs[set][phase][row]);
                }
    }
};
template <class F, bool Modulate>
alignas(16) __m128i TexDither<F, Modulate>::first[2][4][4][3];
template <class F, bool Modulate>
alignas(16) __m128i TexDither<F, Modulate>::pairs[2][4][4][3];

// Textured rows: each row's texels, then eight pixels a step as the
// untextured rows go: rows of nine to twelve pixels two at a time (the last
// four pixels of both rows in one step), longer ones with a last step backed
// up to end at the row's end, shorter ones through a copy.
template <class F, int DepthBytes, int Func, bool Write, bool Modulate>
void texturedRows(const RectRows& r, RectTexels& x) {
    constexpr int P = F::bytes, DB = DepthBytes ? DepthBytes : 1;
    const GLint n = r.n, whole = n & ~7;
    const bool pairs = n >= 9 && n <= kPairPixels;
    alignas(16) int16_t columns[(kMaxTexColumns + 20) * 4];
    alignas(16) uint8_t texels[(kMaxTexRow + 8) * 4 + 64];
    alignas(16) uint8_t borderRow[(kMaxTexColumns + 4) * 4 + 8];
    if (x.borderBytes) {
        for (GLint i = 0; i < x.borderBytes; i += x.texelBytes) memcpy(borderRow + i, x.border, 4);
        x.borderRow = borderRow;
    }
    // Channel lanes with the channel byte on top: pixels 0 .. 3 of the row;
    // those of pixels n - 8 .. n - 5 and n - 4 .. n - 1 are v + toTail and
    // v + toLast (in every row: the lanes wrap as one sum).
    __m128i v[3], toTail[3], toLast[3], rowStep[3], step4[3], step8[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        const int up = 24 - F::shift(k);
        v[k] = _mm_slli_epi32(r.value[k], up);
        toTail[k] = _mm_set1_epi32((GLint)((GLuint)r.dx[k] * (GLuint)(n - 8) << up));
        toLast[k] = _mm_set1_epi32((GLint)((GLuint)r.dx[k] * (GLuint)(n - 4) << up));
        rowStep[k] = _mm_slli_epi32(r.rowStep[k], up), step4[k] = _mm_slli_epi32(r.step4[k], up);
        step8[k] = _mm_add_epi32(step4[k], step4[k]);
    }
    const __m128i z = r.zWord, none = _mm_setzero_si128();
    const __m128i tailDead = lanesAt(kLowLanes, 8 - (n - whole)), shortDead = lanesAt(kHighLanes, std::min(n, 8));
    const __m128i half = _mm_loadl_epi64((const __m128i*)(kLowLanes + (pairs ? n - 4 : 0)));
    const __m128i pairDead = _mm_unpacklo_epi64(half, half);
    // Dither terms by buffer row & 3: of pixels 0 .. 7, of n - 8 .. n - 1, and
    // of the last four pixels of a row and the next.
    typedef TexDither<F, Modulate> TD;
    const int set = r.dithered ? 0 : 1;
    const __m128i(*const headTerms)[3] = TD::first[set][r.column & 3];
    const __m128i(*const tailTerms)[3] = TD::first[set][(r.column + n) & 3];
    const __m128i(*const pairTerms)[3] = TD::pairs[set][(r.column + n) & 3];
    // One pattern for every row where s does not change down the rows.
    TexelPattern pt;
    if (!x.sy) x.pattern(x, x.s, n, &pt);
    GLint s = x.s, t = x.t;
    const auto rowTexels = [&](uint8_t* out) {
        if (x.sy) x.pattern(x, s, n, &pt);
        x.row(x, pt, t, n, out, columns);
        s = (GLint)((GLuint)s + (GLuint)x.sy), t = (GLint)((GLuint)t + (GLuint)x.ty);
    };
    const auto nextRow = [&]() {
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) v[k] = _mm_add_epi32(v[k], rowStep[k]);
    };
    // Pixels 0 .. 7 of a row.
    const auto first = [&](uint8_t* c, uint8_t* d, const uint8_t* tx, const __m128i D[3]) {
        __m128i hi[3];
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) hi[k] = _mm_add_epi32(v[k], step4[k]);
        texturedEight<F, DepthBytes, Func, Write, false, false, Modulate>(c, c + 4 * P, d, d + 4 * DB, tx, tx + 16, v, hi,
                                                                           D, none, z);
    };
    const ptrdiff_t cs = r.colorStride, ds = r.depthStride;
    uint8_t* c = r.color;
    uint8_t* d = r.depth;
    GLint dr = r.ditherRow;
    for (GLint row = r.rows; row > 0;) {
        if (pairs && row >= 2) {
            // Pixels 0 .. 7 of both rows, and their last four in one step.
            uint8_t* const upper = texels + kPairBytes;
            if (x.sy) {
                rowTexels(texels);
                rowTexels(upper);
            } else {
                x.rows2(x, pt, t, n, texels, columns);
                t = (GLint)((GLuint)t + 2u * (GLuint)x.ty);
            }
            first(c, d, texels, headTerms[dr]);
            __m128i last[3], lastUp[3];
#pragma GCC unroll 3
            for (int k = 0; k < 3; ++k)
                last[k] = _mm_add_epi32(v[k], toLast[k]), lastUp[k] = _mm_add_epi32(last[k], rowStep[k]);
            texturedEight<F, DepthBytes, Func, Write, true, true, Modulate>(
                c + (n - 4) * P, c + cs + (n - 4) * P, d + (n - 4) * DB, d + ds + (n - 4) * DB, texels + 4 * (n - 4),
                upper + 4 * (n - 4), last, lastUp, pairTerms[dr], pairDead, z);
            nextRow();
            dr = (dr + 1) & 3;
            first(c + cs, d + ds, upper, headTerms[dr]);
            nextRow();
            dr = (dr + 1) & 3;
            c += 2 * cs, d += 2 * ds, row -= 2;
            continue;
        }
        rowTexels(texels);
        const __m128i* D = headTerms[dr];
        if (n < 8) {
            alignas(16) uint8_t cb[8 * P], db[8 * DB];
            memcpy(cb, c, (size_t)n * P);
            if (DepthBytes) memcpy(db, d, (size_t)n * DB);
            __m128i hi[3];
#pragma GCC unroll 3
            for (int k = 0; k < 3; ++k) hi[k] = _mm_add_epi32(v[k], step4[k]);
            texturedEight<F, DepthBytes, Func, Write, true, false, Modulate>(cb, cb + 4 * P, db, db + 4 * DB, texels,
                                                                              texels + 16, v, hi, D, shortDead, z);
            memcpy(c, cb, (size_t)n * P);
            if (DepthBytes && Write) memcpy(d, db, (size_t)n * DB);
        } else {
            __m128i lo[3] = {v[0], v[1], v[2]}, hi[3];
            for (GLint i = 0;;) {
#pragma GCC unroll 3
                for (int k = 0; k < 3; ++k) hi[k] = _mm_add_epi32(lo[k], step4[k]);
                texturedEight<F, DepthBytes, Func, Write, false, false, Modulate>(
                    c + i * P, c + (i + 4) * P, d + i * DB, d + (i + 4) * DB, texels + 4 * i, texels + 4 * i + 16, lo, hi,
                    D, none, z);
                if ((i += 8) == whole) break;
#pragma GCC unroll 3
                for (int k = 0; k < 3; ++k) lo[k] = _mm_add_epi32(lo[k], step8[k]);
            }
            if (whole != n) {
                __m128i tail[3];
#pragma GCC unroll 3
                for (int k = 0; k < 3; ++k)
                    tail[k] = _mm_add_epi32(v[k], toTail[k]), hi[k] = _mm_add_epi32(tail[k], step4[k]);
                texturedEight<F, DepthBytes, Func, Write, true, false, Modulate>(
                    c + (n - 8) * P, c + (n - 4) * P, d + (n - 8) * DB, d + (n - 4) * DB, texels + 4 * (n - 8),
                    texels + 4 * (n - 4), tail, hi, tailTerms[dr], tailDead, z);
            }
        }
        nextRow();
        dr = (dr + 1) & 3;
        c += cs, d += ds, --row;
    }
}

template <class F, int DepthBytes, int Func, bool Write, bool Modulate>
GLboolean GLPROC fillTexturedRectangle(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3) {
    RectRows r;
    RectTexels x;
    const int taken = setupRectangle(gc, v0, v1, v2, v3, &r, &x);
    if (taken == kFill) texturedRows<F, DepthBytes, Func, Write, Modulate>(r, x);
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

// Textured fills by environment (GL_MODULATE, GL_REPLACE), depth kind and
// the depth functions GL_LESS, GL_LEQUAL and GL_ALWAYS (without depth
// access only GL_ALWAYS).
template <class F, bool Modulate, int DepthBytes, bool Write>
constexpr std::array<GlRectangleProc, 3> texturedRow() {
    if constexpr (!DepthBytes)
        return {{nullptr, nullptr, &fillTexturedRectangle<F, 0, 7, false, Modulate>}};
    else
        return {{&fillTexturedRectangle<F, DepthBytes, 1, Write, Modulate>,
                 &fillTexturedRectangle<F, DepthBytes, 3, Write, Modulate>,
                 &fillTexturedRectangle<F, DepthBytes, 7, Write, Modulate>}};
}
template <class F, bool Modulate>
constexpr std::array<std::array<GlRectangleProc, 3>, 5> texturedKinds() {
    return {{texturedRow<F, Modulate, 0, false>(), texturedRow<F, Modulate, 2, false>(),
             texturedRow<F, Modulate, 2, true>(), texturedRow<F, Modulate, 4, false>(),
             texturedRow<F, Modulate, 4, true>()}};
}
template <class F>
struct TexturedTable {
    static constexpr std::array<std::array<GlRectangleProc, 3>, 5> rows[2] = {texturedKinds<F, true>(),
                                                                              texturedKinds<F, false>()};
};

void fillDitherLanes() {
    for (int phase = 0; phase < 4; ++phase)
        for (int row = 0; row < 4; ++row) {
            gDitherLanes[0][phase][row] = _mm_loadu_si128((const __m128i*)(__glSpanDitherTables[0][row] + phase));
            gDitherLanes[1][phase][row] = _mm_setzero_si128();
        }
    WordDither<GlSpanRgb565>::fill();
    TexDither<GlSpanRgb565, true>::fill();
    TexDither<GlSpanRgb565, false>::fill();
    TexDither<GlSpanXrgb8888, true>::fill();
    TexDither<GlSpanXrgb8888, false>::fill();
}

}  // namespace

extern "C" GlRectangleProc GLPROC __glPickRectangleFill(GlContext* gc) {
    const GlChainPick* pick = &gc->chain;
    const GLuint F = pick->flags;
    const GlColorBuffer* cb = gc->drawBuffer;
    const GLuint unhandled = GL_RF_POLYGON_STIPPLE | GL_RF_STENCIL | GL_RF_LOGIC_OP | GL_RF_BLEND |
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
    if (F & GL_RF_TEXTURE) {
        // GL_LINEAR both ways on a 2-D texture of 8-bit RGB or RGBA texels,
        // GL_REPEAT or GL_CLAMP each way, modulated or replacing (texture
        // code 3 or 1), under GL_LESS, GL_LEQUAL or GL_ALWAYS.
        const GlTextureParams* p = (const GlTextureParams*)gc->currentTexture;
        if (!p || p->dimensions != 2 || (pick->texCode != 1 && pick->texCode != 3)) return nullptr;
        GLenum min, mag;
        __glTexFilterPair(p, &min, &mag);
        const GlMipmapLevel* l = &p->levels[0];
        const GLenum ws = p->state.wrapS, wt = p->state.wrapT;
        if (min != GL_LINEAR || mag != GL_LINEAR || !l->data || l->border ||
            (l->storedFormat != GL_RGB && l->storedFormat != GL_RGBA) || (ws != GL_REPEAT && ws != GL_CLAMP) ||
            (wt != GL_REPEAT && wt != GL_CLAMP))
            return nullptr;
        const int f = func == 1 ? 0 : func == 3 ? 1 : func == 7 ? 2 : -1;
        if (f < 0) return nullptr;
        const int env = pick->texCode == 3 ? 0 : 1;
        if (cb->formatCode == 5) return TexturedTable<GlSpanRgb565>::rows[env][kind][f];
        if (cb->formatCode == 10) return TexturedTable<GlSpanXrgb8888>::rows[env][kind][f];
        return nullptr;
    }
    if (cb->formatCode == 5) return RectTable<GlSpanRgb565>::rows[kind][func];
    if (cb->formatCode == 10) return RectTable<GlSpanXrgb8888>::rows[kind][func];
    return nullptr;
}
