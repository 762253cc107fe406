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
#include <string.h>
#include "raster/chain.h"
#include "raster/rectangle.h"
#include "raster/depthstencil.h"
#include "raster/fragment.h"
#include "geometry/geometry.h"
#include "spans/spanformat.h"

namespace {

// What the row loop reads: the first row's addresses and start lanes, and
// what every row shares (its pixel count, steps and dither lanes).
struct RectRows {
    uint8_t* color;
    uint8_t* depth;
    ptrdiff_t colorStride, depthStride;
    GLint n, rows;
    GLint ditherRow;  // buffer row of the first row, & 3
    // Channel k of pixels 0 .. 3 of the first row, 16.16 field units with
    // the rounding bias; the change per row, per 4 and per 8 pixels, and
    // from pixel 0 to pixel n - 8 (the last step's start).
    __m128i value[3], rowStep[3], step4[3], step8[3], tailShift[3];
    // Dither addends of pixels 0 .. 3 and of pixels n - 8 .. n - 5 by buffer row & 3.
    __m128i dither[4], ditherTail[4];
    __m128i tailLive;  // 16-bit lanes of the last step's pixels not done by the steps before
    __m128i shortLive;  // lanes 0 .. n - 1 of a row shorter than eight
    __m128i zWord;      // the stored depth word in every lane (16- or 32-bit)
};

inline __m128i lanes4(GLint v, GLint step) { return _mm_setr_epi32(v, v + step, v + 2 * step, v + 3 * step); }

// Lanes that pass the depth comparison Func (0 .. 7: GL_NEVER ..) of value v
// against stored w, both biased to signed order.
template <int Func, class Eq, class Gt>
inline __m128i passes(__m128i v, __m128i w, Eq eq, Gt gt) {
    const __m128i ones = _mm_set1_epi32(-1);
    switch (Func) {
    case 0: return _mm_setzero_si128();
    case 1: return gt(w, v);
    case 2: return eq(v, w);
    case 3: return _mm_xor_si128(gt(v, w), ones);
    case 4: return gt(v, w);
    case 5: return _mm_xor_si128(eq(v, w), ones);
    case 6: return _mm_xor_si128(gt(w, v), ones);
    default: return ones;
    }
}

inline __m128i blend(__m128i pass, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(pass, a), _mm_andnot_si128(pass, b));
}

// Eight pixels at c (colour) and d (depth): depth test, depth write, colour
// store. v holds channel k of pixels 0 .. 3 with their dither addends (the
// addends of pixels 4 .. 7 are the same), step4 the change over four pixels.
// Masked: only the lanes of live (16-bit lanes) are touched. DepthBytes 0:
// no depth test.
template <class F, int DepthBytes, int Func, bool Write, bool Masked>
__attribute__((always_inline)) inline void eight(uint8_t* c, uint8_t* d, __m128i v0, __m128i v1, __m128i v2,
                                                 const __m128i* step4, __m128i live, const __m128i& z) {
    __m128i pass = live;
    if (DepthBytes == 2) {
        const __m128i bias = _mm_set1_epi16((short)0x8000);
        const __m128i w = _mm_loadu_si128((const __m128i*)d);
        pass = passes<Func>(_mm_xor_si128(z, bias), _mm_xor_si128(w, bias), _mm_cmpeq_epi16, _mm_cmpgt_epi16);
        if (Masked) pass = _mm_and_si128(pass, live);
        if (Write) _mm_storeu_si128((__m128i*)d, blend(pass, z, w));
    } else if (DepthBytes == 4) {
        const __m128i bias = _mm_set1_epi32((int)0x80000000u);
        const __m128i w0 = _mm_loadu_si128((const __m128i*)d), w1 = _mm_loadu_si128((const __m128i*)(d + 16));
        const __m128i zb = _mm_xor_si128(z, bias);
        const __m128i p0 = passes<Func>(zb, _mm_xor_si128(w0, bias), _mm_cmpeq_epi32, _mm_cmpgt_epi32);
        const __m128i p1 = passes<Func>(zb, _mm_xor_si128(w1, bias), _mm_cmpeq_epi32, _mm_cmpgt_epi32);
        pass = _mm_packs_epi32(p0, p1);
        if (Masked) pass = _mm_and_si128(pass, live);
        if (Write) {
            _mm_storeu_si128((__m128i*)d, blend(_mm_unpacklo_epi16(pass, pass), z, w0));
            _mm_storeu_si128((__m128i*)(d + 16), blend(_mm_unpackhi_epi16(pass, pass), z, w1));
        }
    }
    const bool all = DepthBytes == 0 && !Masked;
    const __m128i v[3] = {v0, v1, v2};
    if (F::bytes == 2) {
        // (v + dither) >> 16 of pixels 0 .. 3 and 4 .. 7 packed into 16-bit
        // lanes (exact: the values fit), shifted into place.
        __m128i p = _mm_setzero_si128();
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            const __m128i f = _mm_packs_epi32(_mm_srai_epi32(v[k], 16), _mm_srai_epi32(_mm_add_epi32(v[k], step4[k]), 16));
            p = k ? _mm_or_si128(p, _mm_slli_epi16(f, F::pos[k])) : _mm_slli_epi16(f, F::pos[k]);
        }
        __m128i* q = (__m128i*)c;
        _mm_storeu_si128(q, all ? p : blend(pass, p, _mm_loadu_si128(q)));
    } else {
        __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            a = _mm_or_si128(a, _mm_slli_epi32(_mm_srai_epi32(v[k], 16), F::pos[k]));
            b = _mm_or_si128(b, _mm_slli_epi32(_mm_srai_epi32(_mm_add_epi32(v[k], step4[k]), 16), F::pos[k]));
        }
        __m128i* q0 = (__m128i*)c;
        __m128i* q1 = (__m128i*)(c + 16);
        if (all) {
            _mm_storeu_si128(q0, a);
            _mm_storeu_si128(q1, b);
        } else {
            _mm_storeu_si128(q0, blend(_mm_unpacklo_epi16(pass, pass), a, _mm_loadu_si128(q0)));
            _mm_storeu_si128(q1, blend(_mm_unpackhi_epi16(pass, pass), b, _mm_loadu_si128(q1)));
        }
    }
}

// The rows: whole steps of eight from the row's start, then a last step
// backed up to end at the row's end whose lanes already done are masked
// off; a row shorter than eight through a copy of its pixels.
template <class F, int DepthBytes, int Func, bool Write>
void fillRows(const RectRows& r) {
    constexpr int P = F::bytes, D = DepthBytes ? DepthBytes : 1;
    const GLint n = r.n, whole = n & ~7;
    uint8_t* c = r.color;
    uint8_t* d = r.depth;
    __m128i value0 = r.value[0], value1 = r.value[1], value2 = r.value[2];
    const __m128i all = _mm_set1_epi32(-1);
    for (GLint row = r.rows, dr = r.ditherRow; row > 0; --row, dr = (dr + 1) & 3) {
        if (n >= 8) {
            const __m128i dd = r.dither[dr];
            __m128i v0 = _mm_add_epi32(value0, dd), v1 = _mm_add_epi32(value1, dd), v2 = _mm_add_epi32(value2, dd);
            uint8_t *cp = c, *dp = d;
            for (uint8_t* end = c + whole * P; cp != end; cp += 8 * P, dp += 8 * D) {
                eight<F, DepthBytes, Func, Write, false>(cp, dp, v0, v1, v2, r.step4, all, r.zWord);
                v0 = _mm_add_epi32(v0, r.step8[0]), v1 = _mm_add_epi32(v1, r.step8[1]), v2 = _mm_add_epi32(v2, r.step8[2]);
            }
            if (whole != n) {
                const __m128i dt = r.ditherTail[dr];
                v0 = _mm_add_epi32(value0, _mm_add_epi32(r.tailShift[0], dt));
                v1 = _mm_add_epi32(value1, _mm_add_epi32(r.tailShift[1], dt));
                v2 = _mm_add_epi32(value2, _mm_add_epi32(r.tailShift[2], dt));
                eight<F, DepthBytes, Func, Write, true>(c + (n - 8) * P, d + (n - 8) * D, v0, v1, v2, r.step4,
                                                        r.tailLive, r.zWord);
            }
        } else {
            alignas(16) uint8_t cs[8 * P], ds[8 * D];
            memcpy(cs, c, (size_t)n * P);
            if (DepthBytes) memcpy(ds, d, (size_t)n * D);
            const __m128i dd = r.dither[dr];
            eight<F, DepthBytes, Func, Write, true>(cs, ds, _mm_add_epi32(value0, dd), _mm_add_epi32(value1, dd),
                                                    _mm_add_epi32(value2, dd), r.step4, r.shortLive, r.zWord);
            memcpy(c, cs, (size_t)n * P);
            if (DepthBytes && Write) memcpy(d, ds, (size_t)n * D);
        }
        value0 = _mm_add_epi32(value0, r.rowStep[0]);
        value1 = _mm_add_epi32(value1, r.rowStep[1]);
        value2 = _mm_add_epi32(value2, r.rowStep[2]);
        c += r.colorStride;
        d += r.depthStride;
    }
}

// v rounded to 16.16 as the chain's set-up rounds its start values.
inline GLint fixed16(double v) { return __glSpanFixed16(v); }

// Rectangle test and set-up: false when the quad is not taken (the two
// triangles then draw it); *drawn false with a true return when it covers
// nothing or is culled.
bool setupRectangle(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3, RectRows* r,
                    bool* empty) {
    const GLfloat x0 = v0->window[0], y0 = v0->window[1], x2 = v2->window[0], y2 = v2->window[1];
    const GLfloat x1 = v1->window[0], y1 = v1->window[1], x3 = v3->window[0], y3 = v3->window[1];
    // Sides 0-1 and 2-3 horizontal (across) or vertical (upright), the others the other way.
    const bool across = y0 == y1 && x1 == x2 && y2 == y3 && x3 == x0;
    const bool upright = x0 == x1 && y1 == y2 && x2 == x3 && y3 == y0;
    if (!(across || upright) || x0 == x2 || y0 == y2) return false;
    const GLfloat z = v0->window[2];
    if (!(z == v1->window[2] && z == v2->window[2] && z == v3->window[2] && fabsf(z) < 1e30f)) return false;
    if (!__glInsideGuardBand(gc, x0, y0, 0.0f) || !__glInsideGuardBand(gc, x2, y2, 0.0f)) return false;

    // Face as the triangle set-up decides it for the first triangle (v3, v0, v1).
    if (__glTriangleFace(gc, v3, v0, v1) == gc->cullFaceCode) {
        *empty = true;
        return true;
    }
    GlVertex* const v[4] = {v0, v1, v2, v3};
    GlVertex* pv = gc->provokingVertex ? gc->provokingVertex : v3;
    const GLuint needs = gc->faceNeeds[0];
    if (gc->smoothShading) {
        for (GlVertex* w : v) w->color = w->frontColor, __glCompleteVertex(gc, w, gc->triangleNeeds | needs);
        for (int k = 0; k < 3; ++k)
            if (v0->color[k] + v2->color[k] != v1->color[k] + v3->color[k]) return false;
    } else {
        pv->color = pv->frontColor;
        __glCompleteVertex(gc, pv, needs & 0x1B);
        for (GlVertex* w : v) __glCompleteVertex(gc, w, gc->triangleNeeds);
    }

    const GlSpanState* st = &gc->span;
    const GLfloat xl = x0 < x2 ? x0 : x2, xr = x0 < x2 ? x2 : x0;
    const GLfloat yl = y0 < y2 ? y0 : y2, yh = y0 < y2 ? y2 : y0;
    GLint cx0 = (GLint)xl, cx1 = (GLint)xr, cy0 = (GLint)yl, cy1 = (GLint)yh;
    if (cx0 < st->clipBox[0]) cx0 = st->clipBox[0];
    if (cx1 > st->clipBox[2]) cx1 = st->clipBox[2];
    if (cy0 < st->clipBox[1]) cy0 = st->clipBox[1];
    if (cy1 > st->clipBox[3]) cy1 = st->clipBox[3];
    if (cx0 >= cx1 || cy0 >= cy1) {
        *empty = true;
        return true;
    }
    const GLint bx = gc->limits.windowBiasX, by = gc->limits.windowBiasY;
    const GlColorBuffer* cb = gc->drawBuffer;
    r->n = cx1 - cx0;
    r->rows = cy1 - cy0;
    r->color = __glBufferAddress(&cb->buf, gc, cx0, cy0);
    r->colorStride = cb->buf.stride;
    r->depth = nullptr;
    r->depthStride = 0;
    r->zWord = _mm_setzero_si128();
    if (gc->rasterFlags & GL_RF_DEPTH) {
        const GlDepthBuffer* db = &gc->fb.depth;
        r->depth = __glBufferAddress(&db->buf, gc, cx0, cy0);
        r->depthStride = db->buf.stride;
        const GLuint w = __glDepthStored(db, __glDepthValueOf((double)z));
        r->zWord = db->buf.elementSize == 2 ? _mm_set1_epi16((short)w) : _mm_set1_epi32((int)w);
    }

    // Colour plane from the rectangle's sides: value at the sample (X, Y) is
    // c0 + (X - x0) dx + (Y - y0) dy.
    const double bias = gc->chain.dither ? 1.0 / 32.0 : 0.5;
    const double sx = (double)(cx0 + 1) - x0, sy = (double)(cy0 + 1) - y0;
    const GLint tail = r->n - 8;
    for (int k = 0; k < 3; ++k) {
        GLint c = 0, dx = 0, dy = 0;
        if (gc->smoothShading) {
            const GLfloat* c0 = v0->color;
            const double gx = across ? ((double)v1->color[k] - c0[k]) / ((double)x1 - x0)
                                     : ((double)v2->color[k] - v1->color[k]) / ((double)x2 - x1);
            const double gy = across ? ((double)v2->color[k] - v1->color[k]) / ((double)y2 - y1)
                                     : ((double)v1->color[k] - c0[k]) / ((double)y1 - y0);
            c = fixed16((double)c0[k] + sx * gx + sy * gy + bias);
            dx = fixed16(gx);
            dy = fixed16(gy);
        } else {
            c = fixed16((double)pv->color[k] + bias);
        }
        r->value[k] = lanes4(c, dx);
        r->rowStep[k] = _mm_set1_epi32(dy);
        r->step4[k] = _mm_set1_epi32((GLint)((GLuint)dx * 4u));
        r->step8[k] = _mm_set1_epi32((GLint)((GLuint)dx * 8u));
        r->tailShift[k] = _mm_set1_epi32((GLint)((GLuint)dx * (GLuint)tail));
    }
    // Dither addends: row (y & 3), entry (x & 3) of the buffer position.
    const GLint xb = cx0 - bx, yb = cy0 - by;
    r->ditherRow = yb & 3;
    for (int row = 0; row < 4; ++row) {
        if (!gc->chain.dither) {
            r->dither[row] = r->ditherTail[row] = _mm_setzero_si128();
            continue;
        }
        const GLint* t = __glSpanDitherTables[0][row];
        r->dither[row] = _mm_loadu_si128((const __m128i*)(t + (xb & 3)));
        r->ditherTail[row] = _mm_loadu_si128((const __m128i*)(t + ((xb + tail) & 3)));
    }
    // The last step's lanes 0 .. 7 - (n % 8) were done by the step before it.
    const GLint done = r->n >= 8 && (r->n & 7) ? 8 - (r->n & 7) : 0;
    alignas(16) int16_t live[8], shortLive[8];
    for (int i = 0; i < 8; ++i) live[i] = i >= done ? -1 : 0, shortLive[i] = i < r->n ? -1 : 0;
    r->tailLive = _mm_load_si128((const __m128i*)live);
    r->shortLive = _mm_load_si128((const __m128i*)shortLive);
    return true;
}

template <class F, int DepthBytes, int Func, bool Write>
GLboolean GLPROC fillRectangle(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3) {
    RectRows r;
    bool empty = false;
    if (!setupRectangle(gc, v0, v1, v2, v3, &r, &empty)) return GL_FALSE;
    if (!empty) fillRows<F, DepthBytes, Func, Write>(r);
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
    if (cb->formatCode == 5) return RectTable<GlSpanRgb565>::rows[kind][func];
    if (cb->formatCode == 10) return RectTable<GlSpanXrgb8888>::rows[kind][func];
    return nullptr;
}
