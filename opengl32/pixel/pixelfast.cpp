// Fast pixel paths of software contexts: glDrawPixels and glReadPixels of
// unsigned-byte images without pixel transfer or fragment operations (but the
// alpha test) move whole rows between client memory and the colour buffer;
// draws at other zooms than (+-1, +-1) run the generic row loops with writers
// that store packed pixels.
//
// The packing tables are built by the generic path's own steps (the byte to
// float table, the colour scales and the fragment store's packing; the read
// side's transfer and pack procedures), so both paths give the same bytes.

#include <emmintrin.h>
#include <math.h>
#include <string.h>
#include "core/stateutil.h"
#include "raster/fragment.h"
#include "pixel.h"

namespace {

// Byte positions of red, green, blue and alpha (-1: none) in a client pixel.
struct Order {
    GLenum format;
    int8_t component[4];
    int8_t size;
};
constexpr Order kOrders[] = {
    {GL_RGBA, {0, 1, 2, 3}, 4},      {GL_RGB, {0, 1, 2, -1}, 3},      {GL_BGRA_EXT, {2, 1, 0, 3}, 4},
    {GL_BGR_EXT, {2, 1, 0, -1}, 3},  {GL_ABGR_EXT, {3, 2, 1, 0}, 4},
};
constexpr int kOrderCount = sizeof kOrders / sizeof kOrders[0];
enum { ORDER_RGBA, ORDER_RGB, ORDER_BGRA, ORDER_BGR, ORDER_ABGR };

int orderOf(GLenum format) {
    for (int i = 0; i < kOrderCount; i++)
        if (kOrders[i].format == format) return i;
    return -1;
}

template <int N>
inline void storeBytes(uint8_t* p, GLuint v) {
    if (N == 1) *p = (uint8_t)v;
    if (N == 2) {
        const uint16_t h = (uint16_t)v;
        memcpy(p, &h, 2);
    }
    if (N == 3) {
        const uint16_t h = (uint16_t)v;
        memcpy(p, &h, 2);
        p[2] = (uint8_t)(v >> 16);
    }
    if (N == 4) memcpy(p, &v, 4);
}
template <int N>
inline GLuint loadBytes(const uint8_t* p) {
    if (N == 2) {
        uint16_t h;
        memcpy(&h, p, 2);
        return h;
    }
    if (N == 3) {
        uint16_t h;
        memcpy(&h, p, 2);
        return (GLuint)h | (GLuint)p[2] << 16;
    }
    GLuint w;
    memcpy(&w, p, 4);
    return w;
}

// What the tables of a colour buffer depend on.
struct BufferKey {
    GLuint mask[4], shift[4], maximum[4], scale[4], extra;
    bool operator==(const BufferKey& o) const { return memcmp(this, &o, sizeof *this) == 0; }
};

BufferKey keyOf(const GlColorBuffer* cb, const GLfloat* scales, GLuint extra) {
    BufferKey k;
    for (int i = 0; i < 4; i++) {
        k.mask[i] = cb->mask[i], k.shift[i] = cb->shift[i], k.maximum[i] = cb->maximum[i];
        k.scale[i] = __glFloatBits(scales[i]);
    }
    k.extra = extra;
    return k;
}

// ---- Draw.

// Client bytes to the fields of a 16-bit buffer without alpha bits, eight
// pixels a step in 16-bit lanes: byte i as i x 257 (the byte in both halves
// of a lane), X = (i x 257 x mul >> 16) + add holding the field's value in its
// top bits (add: the pixel's dither offset, scaled), moved into the field by
// a right shift and the field's mask. Taken only when it gives every value
// the tables hold.
struct DrawLanes {
    uint16_t mul[3], right[3], mask[3];
    uint16_t add[3][4][12];  // channel, y & 3, (x & 3) + k for k < 12
    bool is565;              // red 11..15, green 5..10, blue 0..4
};

// Packed fields of each component byte per dither cell ((y & 3) * 4 + (x & 3);
// cell 0 alone without dither), and the packed alpha of 1.0 for formats
// without alpha; the lanes where they can replace the tables. Both are made
// on first use.
struct DrawTables {
    BufferKey key;
    bool entriesBuilt;
    uint8_t lanesState;  // 0: not tried, 1: usable, 2: not usable
    DrawLanes lanes;
    GLuint alphaOne[16];
    GLuint entry[16][4][256];
};

DrawTables* drawRecord(GlContext* gc, const GlColorBuffer* cb, bool dither) {
    GlPixelTransferTables* pt = &gc->pixel.tables;
    const BufferKey key = keyOf(cb, __glColorScales(gc), dither);
    DrawTables* t = (DrawTables*)pt->fastDraw;
    if (t && t->key == key) return t;
    if (!t) t = (DrawTables*)gc->imports.alloc(gc, sizeof(DrawTables));
    if (!t) return nullptr;
    pt->fastDraw = t;
    t->key = key;
    t->entriesBuilt = false;
    t->lanesState = 0;
    return t;
}

const DrawTables* drawTables(GlContext* gc, const GlColorBuffer* cb, bool dither) {
    DrawTables* t = drawRecord(gc, cb, dither);
    if (!t || t->entriesBuilt) return t;
    const GLfloat* scales = __glColorScales(gc);
    const GLfloat* toFloat = gc->constants.ubyteToFloat;
    for (int cell = 0; cell < (dither ? 16 : 1); cell++) {
        const GLfloat offset = dither ? __glDitherOffset(cell & 3, cell >> 2) : 0.5f;
        // One component at a time, as __glDibPackColor packs it (the others 0).
        for (int k = 0; k < 4; k++) {
            GLuint others = 0;
            for (int j = 0; j < 4; j++)
                if (j != k && cb->mask[j]) others |= __glPackField(0.0f, offset, cb->maximum[j]) << cb->shift[j];
            for (int i = 0; i < 256; i++)
                t->entry[cell][k][i] =
                    others | (cb->mask[k] ? __glPackField(toFloat[i] * scales[k], offset, cb->maximum[k]) << cb->shift[k]
                                          : 0u);
        }
        const GLfloat one[4] = {0.0f, 0.0f, 0.0f, 1.0f * scales[3]};
        t->alphaOne[cell] = __glDibPackColor(cb, one, offset);
    }
    t->entriesBuilt = true;
    return t;
}

// The lanes of a buffer, when they give the tables' values: each field's
// value checked for every byte and dither cell.
bool buildDrawLanes(GlContext* gc, const GlColorBuffer* cb, bool dither, DrawLanes* z) {
    if (cb->buf.elementSize != 2 || cb->mask[3]) return false;
    const GLfloat* scales = __glColorScales(gc);
    const GLfloat* toFloat = gc->constants.ubyteToFloat;
    for (int k = 0; k < 3; k++) {
        const GLuint m = cb->maximum[k], s = cb->shift[k];
        if (m == 0 || m > 255 || (m & (m + 1)) || cb->mask[k] != m << s) return false;
        const GLuint w = (GLuint)__builtin_popcount(m), top = 16 - w;
        if (s + w > 16) return false;
        const uint64_t mul = (((uint64_t)m << (16 + top)) + 65534) / 65535;
        if (mul > 65535) return false;
        z->mul[k] = (uint16_t)mul, z->right[k] = (uint16_t)(top - s), z->mask[k] = (uint16_t)cb->mask[k];
        // A channel of an earlier one's maximum and scale takes its verdict.
        bool checked = false;
        for (int j = 0; j < k && !checked; j++)
            checked = cb->maximum[j] == m && __glFloatBits(scales[j]) == __glFloatBits(scales[k]);
        for (int cell = 0; cell < 16; cell++) {
            const GLint cx = cell & 3, cy = cell >> 2;
            const GLfloat offset = dither ? __glDitherOffset(cx, cy) : 0.5f;
            const GLfloat scaled = offset * (GLfloat)(1u << top);
            if (!(scaled >= 0.0f && scaled < (GLfloat)(1u << top)) || scaled != (GLfloat)(GLint)scaled) return false;
            const GLuint add = (GLuint)scaled;
            z->add[k][cy][cx] = z->add[k][cy][cx + 4] = z->add[k][cy][cx + 8] = (uint16_t)add;
            if (checked || (!dither && cell > 0)) continue;
            for (GLuint i = 0; i < 256; i++) {
                const GLuint x = (GLuint)((i * 257u * (GLuint)mul) >> 16) + add;
                if (x > 65535 || x >> top != __glPackField(toFloat[i] * scales[k], offset, m)) return false;
            }
        }
    }
    z->is565 = cb->mask[0] == 0xF800u && cb->mask[1] == 0x07E0u && cb->mask[2] == 0x001Fu;
    return true;
}

const DrawLanes* drawLanes(GlContext* gc, const GlColorBuffer* cb, bool dither) {
    DrawTables* t = drawRecord(gc, cb, dither);
    if (!t) return nullptr;
    if (!t->lanesState) t->lanesState = buildDrawLanes(gc, cb, dither, &t->lanes) ? 1 : 2;
    return t->lanesState == 1 ? &t->lanes : nullptr;
}

// One drawn rectangle: client rows in, buffer rows out; pass: non-zero for
// each alpha byte whose fragment passes the alpha test.
struct DrawRun {
    const uint8_t* src;
    ptrdiff_t srcStride;
    uint8_t* dst;
    ptrdiff_t dstStride;
    GLint x, y;    // biased buffer position of the first pixel
    GLint dx, dy;  // +-1 per pixel and per row
    GLint width, rows;
    const DrawTables* tables;
    const DrawLanes* lanes;
    const uint8_t* pass;
};
typedef void (*DrawRows)(const DrawRun* r);

// The packed pixel of client pixel s through the tables of one dither cell.
template <int O, bool Alpha>
inline GLuint packPixel(const GLuint* t, GLuint one, const uint8_t* s) {
    constexpr Order o = kOrders[O];
    constexpr int R = o.component[0], G = o.component[1], B = o.component[2], A = o.component[3];
    GLuint v = t[s[R]] | t[256 + s[G]] | t[512 + s[B]];
    if (Alpha) v |= A >= 0 ? t[768 + s[A >= 0 ? A : 0]] : one;
    return v;
}

// Whether client pixel s passes the alpha test (Test: the order has alpha).
template <int O, bool Test>
inline bool passes(const uint8_t* pass, const uint8_t* s) {
    constexpr int A = kOrders[O].component[3];
    return !Test || pass[s[A >= 0 ? A : 0]];
}

template <int N, int O, bool Alpha, bool Test>
inline void drawPixel(const GLuint* t, GLuint one, const uint8_t* pass, const uint8_t* s, uint8_t* d) {
    if (passes<O, Test>(pass, s)) storeBytes<N>(d, packPixel<O, Alpha>(t, one, s));
}

// Pixels i .. i + 3 of a dithered row from dither column c on, in the
// direction Dx: the cells are constants.
template <int N, int O, bool Alpha, bool Test, int Dx>
inline void drawFour(const GLuint* cells, const GLuint* ones, const uint8_t* pass, const uint8_t* s, uint8_t* d) {
    constexpr int S = kOrders[O].size, c0 = Dx > 0 ? 0 : 3, c1 = c0 + Dx, c2 = c1 + Dx, c3 = c2 + Dx;
    drawPixel<N, O, Alpha, Test>(cells + (c0 << 10), ones[c0], pass, s, d);
    drawPixel<N, O, Alpha, Test>(cells + (c1 << 10), ones[c1], pass, s + S, d + Dx * N);
    drawPixel<N, O, Alpha, Test>(cells + (c2 << 10), ones[c2], pass, s + 2 * S, d + 2 * Dx * N);
    drawPixel<N, O, Alpha, Test>(cells + (c3 << 10), ones[c3], pass, s + 3 * S, d + 3 * Dx * N);
}

template <int N, int O, bool Alpha, bool Test, int Dx>
void drawDitheredRow(const GLuint* cells, const GLuint* ones, const uint8_t* pass, const uint8_t* s, uint8_t* d,
                     GLint x, GLint n) {
    constexpr int S = kOrders[O].size;
    // Up to the first pixel of a whole group of four cells.
    for (; n > 0 && (x & 3) != (Dx > 0 ? 0 : 3); n--, x += Dx, s += S, d += Dx * N)
        drawPixel<N, O, Alpha, Test>(cells + ((x & 3) << 10), ones[x & 3], pass, s, d);
    for (; n >= 4; n -= 4, s += 4 * S, d += 4 * Dx * N) drawFour<N, O, Alpha, Test, Dx>(cells, ones, pass, s, d);
    for (x = Dx > 0 ? 0 : 3; n > 0; n--, x += Dx, s += S, d += Dx * N)
        drawPixel<N, O, Alpha, Test>(cells + (x << 10), ones[x], pass, s, d);
}

template <int N, int O, bool Dither, bool Alpha, bool Test>
void drawRows(const DrawRun* r) {
    constexpr int S = kOrders[O].size;
    const uint8_t* src = r->src;
    uint8_t* dst = r->dst;
    const ptrdiff_t step = (ptrdiff_t)r->dx * N;
    GLint y = r->y;
    for (GLint row = 0; row < r->rows; row++, src += r->srcStride, dst += r->dstStride, y += r->dy) {
        const GLuint* cells = &r->tables->entry[Dither ? (y & 3) * 4 : 0][0][0];
        const GLuint* ones = &r->tables->alphaOne[Dither ? (y & 3) * 4 : 0];
        if (Dither) {
            if (r->dx > 0) drawDitheredRow<N, O, Alpha, Test, 1>(cells, ones, r->pass, src, dst, r->x, r->width);
            else drawDitheredRow<N, O, Alpha, Test, -1>(cells, ones, r->pass, src, dst, r->x, r->width);
            continue;
        }
        const uint8_t* s = src;
        uint8_t* d = dst;
        for (GLint i = 0; i < r->width; i++, s += S, d += step) drawPixel<N, O, Alpha, Test>(cells, ones[0], r->pass, s, d);
    }
}

// The 16-bit rows of RGB bytes, packed and dithered, and of four-byte orders
// under the alpha test (the orders of GL_RGBA, GL_BGRA_EXT, GL_ABGR_EXT).
constexpr DrawRows __glDrawPixelsRowsPack16 = drawRows<2, ORDER_RGB, false, false, false>;
constexpr DrawRows __glDrawPixelsRowsPack16Scaled = drawRows<2, ORDER_RGB, true, false, false>;
template <int O>
constexpr DrawRows __glDrawPixelsRowsWide = drawRows<2, O, false, false, true>;

// 8-bit red, green, blue at bits 16, 8, 0 from RGBA or BGRA bytes, without
// alpha bits: a byte swap instead of the tables; four-byte pixels four a step.
inline __m128i swapRedBlue(__m128i v) {
    const __m128i rb = _mm_and_si128(v, _mm_set1_epi32(0x00FF00FF));
    const __m128i br = _mm_shufflehi_epi16(_mm_shufflelo_epi16(rb, 0xB1), 0xB1);
    return _mm_or_si128(br, _mm_and_si128(v, _mm_set1_epi32(0x0000FF00)));
}

template <int O>
inline __m128i swapped(__m128i v) {
    return O == ORDER_RGBA ? swapRedBlue(v) : _mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF));
}

template <int N, int O>
void drawRowsSwapped(const DrawRun* r) {
    const uint8_t* src = r->src;
    uint8_t* dst = r->dst;
    const ptrdiff_t step = (ptrdiff_t)r->dx * N;
    for (GLint row = 0; row < r->rows; row++, src += r->srcStride, dst += r->dstStride) {
        const uint8_t* s = src;
        uint8_t* d = dst;
        GLint i = 0;
        if (N == 4) {
            // Four pixels a step; leftward rows store them in reverse from the fourth.
            const GLint groups = r->width >> 2;
            const __m128i* in = (const __m128i*)s;
            if (r->dx > 0) {
                __m128i* out = (__m128i*)d;
#pragma GCC unroll 2
                for (GLint g = 0; g < groups; g++) _mm_storeu_si128(out + g, swapped<O>(_mm_loadu_si128(in + g)));
            } else {
                __m128i* out = (__m128i*)(d - 12);
                for (GLint g = 0; g < groups; g++)
                    _mm_storeu_si128(out - g, _mm_shuffle_epi32(swapped<O>(_mm_loadu_si128(in + g)), 0x1B));
            }
            i = groups * 4, s += 16 * groups, d += 4 * step * groups;
        }
        for (; i < r->width; i++, s += 4, d += step) {
            GLuint w;
            memcpy(&w, s, 4);
            storeBytes<N>(d, O == ORDER_RGBA ? __builtin_bswap32(w) >> 8 : w & 0xFFFFFFu);
        }
    }
}

// The 16-bit lanes of one row: each channel's multiplier, dither addend (of
// the row's cells from its first column on), shift and mask.
struct LaneRow {
    __m128i mul[3], add[3], right[3], mask[3];
};

// Byte plane P of eight four-byte pixels (t4: planes 0 and 1, t5: planes 2
// and 3), each byte as byte x 257.
template <int P>
inline __m128i plane(__m128i t4, __m128i t5) {
    return P == 0 ? _mm_unpacklo_epi8(t4, t4)
         : P == 1 ? _mm_unpackhi_epi8(t4, t4)
         : P == 2 ? _mm_unpacklo_epi8(t5, t5)
                  : _mm_unpackhi_epi8(t5, t5);
}

template <bool Is565, int K>
inline __m128i laneField(const LaneRow& z, __m128i bytes) {
    const __m128i x = _mm_add_epi16(_mm_mulhi_epu16(bytes, z.mul[K]), z.add[K]);
    if (!Is565) return _mm_and_si128(_mm_srl_epi16(x, z.right[K]), z.mask[K]);
    if (K == 0) return _mm_and_si128(x, _mm_set1_epi16((short)0xF800));
    if (K == 1) return _mm_and_si128(_mm_srli_epi16(x, 5), _mm_set1_epi16(0x07E0));
    return _mm_srli_epi16(x, 11);
}

// Eight client pixels of order O (four bytes each) as 16-bit buffer pixels.
template <int O, bool Is565>
inline __m128i packLanes(const LaneRow& z, const uint8_t* s) {
    constexpr Order o = kOrders[O];
    const __m128i a = _mm_loadu_si128((const __m128i*)s), b = _mm_loadu_si128((const __m128i*)(s + 16));
    const __m128i t0 = _mm_unpacklo_epi8(a, b), t1 = _mm_unpackhi_epi8(a, b);
    const __m128i t2 = _mm_unpacklo_epi8(t0, t1), t3 = _mm_unpackhi_epi8(t0, t1);
    const __m128i t4 = _mm_unpacklo_epi8(t2, t3), t5 = _mm_unpackhi_epi8(t2, t3);
    const __m128i red = laneField<Is565, 0>(z, plane<o.component[0]>(t4, t5));
    const __m128i green = laneField<Is565, 1>(z, plane<o.component[1]>(t4, t5));
    const __m128i blue = laneField<Is565, 2>(z, plane<o.component[2]>(t4, t5));
    return _mm_or_si128(_mm_or_si128(red, green), blue);
}

// Rows of four-byte orders into a 16-bit buffer without alpha bits through
// the lanes, rightward; a row's last pixels (fewer than eight) go through a copy.
template <int O, bool Is565>
void drawLaneRows(const DrawRun* r) {
    const DrawLanes* l = r->lanes;
    LaneRow z;
    for (int k = 0; k < 3; k++) {
        z.mul[k] = _mm_set1_epi16((short)l->mul[k]);
        z.right[k] = _mm_cvtsi32_si128(l->right[k]);
        z.mask[k] = _mm_set1_epi16((short)l->mask[k]);
    }
    const uint8_t* src = r->src;
    uint8_t* dst = r->dst;
    GLint y = r->y;
    for (GLint row = 0; row < r->rows; row++, src += r->srcStride, dst += r->dstStride, y += r->dy) {
        for (int k = 0; k < 3; k++) z.add[k] = _mm_loadu_si128((const __m128i*)&l->add[k][y & 3][r->x & 3]);
        const uint8_t* s = src;
        uint8_t* d = dst;
        GLint n = r->width;
        for (; n >= 8; n -= 8, s += 32, d += 16) _mm_storeu_si128((__m128i*)d, packLanes<O, Is565>(z, s));
        if (n > 0) {
            uint8_t in[32] = {};
            uint16_t out[8];
            memcpy(in, s, (size_t)n * 4);
            _mm_storeu_si128((__m128i*)out, packLanes<O, Is565>(z, in));
            memcpy(d, out, (size_t)n * 2);
        }
    }
}

DrawRows pickDrawLaneRows(int order, bool is565) {
    switch (order) {
    case ORDER_RGBA: return is565 ? drawLaneRows<ORDER_RGBA, true> : drawLaneRows<ORDER_RGBA, false>;
    case ORDER_BGRA: return is565 ? drawLaneRows<ORDER_BGRA, true> : drawLaneRows<ORDER_BGRA, false>;
    case ORDER_ABGR: return is565 ? drawLaneRows<ORDER_ABGR, true> : drawLaneRows<ORDER_ABGR, false>;
    }
    return nullptr;
}

// Colour-index bytes into an 8-bit index buffer: rows copied.
void GLPROC __glDrawPixelsRows8(const DrawRun* r) {
    const uint8_t* src = r->src;
    uint8_t* dst = r->dst;
    for (GLint row = 0; row < r->rows; row++, src += r->srcStride, dst += r->dstStride) {
        if (r->dx > 0) {
            memcpy(dst, src, (size_t)r->width);
            continue;
        }
        for (GLint i = 0; i < r->width; i++) dst[-i] = src[i];
    }
}

// Tables of a template P<bytes, order, dither, alpha bits, alpha test> by
// [bytes - 1][dither][alpha bits][alpha test][order]; the three-byte orders
// have no alpha to test.
#define ORDER_TABLE(P, N, D, A, T)                                                                    \
    {P<N, ORDER_RGBA, D, A, T>, P<N, ORDER_RGB, D, A, false>, P<N, ORDER_BGRA, D, A, T>,              \
     P<N, ORDER_BGR, D, A, false>, P<N, ORDER_ABGR, D, A, T>}
#define TEST_TABLE(P, N, D, A) {ORDER_TABLE(P, N, D, A, false), ORDER_TABLE(P, N, D, A, true)}
#define SIZE_TABLE(P, N) {{TEST_TABLE(P, N, false, false), TEST_TABLE(P, N, false, true)}, \
                          {TEST_TABLE(P, N, true, false), TEST_TABLE(P, N, true, true)}}
#define BUFFER_TABLE(P) {SIZE_TABLE(P, 1), SIZE_TABLE(P, 2), SIZE_TABLE(P, 3), SIZE_TABLE(P, 4)}
constexpr DrawRows kDrawRows[4][2][2][2][kOrderCount] = BUFFER_TABLE(drawRows);
static_assert(kDrawRows[1][0][0][0][ORDER_RGB] == __glDrawPixelsRowsPack16 &&
                  kDrawRows[1][1][0][0][ORDER_RGB] == __glDrawPixelsRowsPack16Scaled &&
                  kDrawRows[1][0][0][1][ORDER_RGBA] == __glDrawPixelsRowsWide<ORDER_RGBA> &&
                  kDrawRows[1][0][0][1][ORDER_BGRA] == __glDrawPixelsRowsWide<ORDER_BGRA> &&
                  kDrawRows[1][0][0][1][ORDER_ABGR] == __glDrawPixelsRowsWide<ORDER_ABGR>,
              "the 16-bit row procedures are the table's");

bool swappable(const GlColorBuffer* cb, int order) {
    return (order == ORDER_RGBA || order == ORDER_BGRA) && !cb->mask[3] && cb->mask[0] == 0xFF0000u &&
           cb->mask[1] == 0xFF00u && cb->mask[2] == 0xFFu;
}

// The table procedure, or the byte swap when the tables turn out to be the identity.
DrawRows pickDrawRows(const GlColorBuffer* cb, const DrawTables* t, int order, bool dither, bool test) {
    const GLuint n = cb->buf.elementSize;
    if (!dither && !test && n >= 3 && swappable(cb, order)) {
        bool identity = true;
        for (GLuint i = 0; i < 256 && identity; i++)
            identity = t->entry[0][0][i] == i << 16 && t->entry[0][1][i] == i << 8 && t->entry[0][2][i] == i;
        if (identity) {
            if (n == 4) return order == ORDER_RGBA ? drawRowsSwapped<4, ORDER_RGBA> : drawRowsSwapped<4, ORDER_BGRA>;
            return order == ORDER_RGBA ? drawRowsSwapped<3, ORDER_RGBA> : drawRowsSwapped<3, ORDER_BGRA>;
        }
    }
    return kDrawRows[n - 1][dither][cb->mask[3] != 0][test][order];
}

// ---- Zoomed draws: the row loops of the generic path with writers that store
// packed pixels straight into one colour buffer.

struct ZoomedDraw {
    GlPixelOpRecord op;  // first: the loops hand the writers this record
    GlColorBuffer* cb;
    const DrawTables* tables;
    const uint8_t* pass;
};

// The repeat counts of the band's source columns at |zoom x| > 1, else null
// (one column each).
inline const int16_t* repeats(const GlPixelOpRecord* op) {
    return op->zoomX > 1.0f || op->zoomX < -1.0f ? op->zoomTable : nullptr;
}

// Element i of the span on its columns (zoomTable[i] of them, or one) of each
// destination row; Test: the alpha test on the order's alpha.
template <int N, int O, bool Dither, bool Alpha, bool Test>
void GLPROC drawZoomed(GlContext* gc, GlPixelOpRecord* op, const GLvoid* in) {
    constexpr int S = kOrders[O].size;
    const ZoomedDraw* z = (const ZoomedDraw*)op;
    const GlColorBuffer* cb = z->cb;
    const GlLimits* lim = &gc->limits;
    const int16_t* table = repeats(op);
    const GLint n = table ? op->width : op->columns, dx = op->stepX;
    for (GLint y = op->firstY; y < op->firstY + op->rowsLeft; y++) {
        const GLint row = __glBufferRow(gc, y);
        const GLuint* cells = &z->tables->entry[Dither ? (row & 3) * 4 : 0][0][0];
        const GLuint* ones = &z->tables->alphaOne[Dither ? (row & 3) * 4 : 0];
        uint8_t* d = cb->buf.base + (ptrdiff_t)(row - lim->windowBiasY) * cb->buf.stride +
                     (ptrdiff_t)(op->firstX - lim->windowBiasX) * N;
        const uint8_t* s = (const uint8_t*)in;
        for (GLint i = 0, x = op->firstX; i < n; i++, s += S) {
            const GLint count = table ? table[i] : 1;
            if (!passes<O, Test>(z->pass, s)) {
                x += dx * count, d += dx * count * N;
                continue;
            }
            if (!Dither) {
                const GLuint v = packPixel<O, Alpha>(cells, ones[0], s);
                for (GLint k = 0; k < count; k++, d += dx * N) storeBytes<N>(d, v);
                continue;
            }
            for (GLint k = 0; k < count; k++, x += dx, d += dx * N)
                storeBytes<N>(d, packPixel<O, Alpha>(cells + ((x & 3) << 10), ones[x & 3], s));
        }
    }
}

// Colour-index bytes into an 8-bit index buffer.
void GLPROC drawZoomedIndex8(GlContext* gc, GlPixelOpRecord* op, const GLvoid* in) {
    const ZoomedDraw* z = (const ZoomedDraw*)op;
    const GlLimits* lim = &gc->limits;
    const int16_t* table = repeats(op);
    const GLint n = table ? op->width : op->columns, dx = op->stepX;
    for (GLint y = op->firstY; y < op->firstY + op->rowsLeft; y++) {
        uint8_t* d = z->cb->buf.base + (ptrdiff_t)(__glBufferRow(gc, y) - lim->windowBiasY) * z->cb->buf.stride +
                     (op->firstX - lim->windowBiasX);
        const uint8_t* s = (const uint8_t*)in;
        for (GLint i = 0; i < n; i++, s++)
            for (GLint k = 0, count = table ? table[i] : 1; k < count; k++, d += dx) *d = *s;
    }
}

constexpr GlPixelWriter kZoomedWriters[4][2][2][2][kOrderCount] = BUFFER_TABLE(drawZoomed);
#undef BUFFER_TABLE
#undef SIZE_TABLE
#undef TEST_TABLE
#undef ORDER_TABLE

// What the fast draws of this call store: the alpha test's verdict on each
// alpha byte (null without the test), or false when no fragment can pass.
bool alphaVerdicts(GlContext* gc, int order, uint8_t pass[256], const uint8_t** out) {
    *out = nullptr;
    if (!(gc->rasterFlags & GL_RF_ALPHA_TEST) || !gc->pixelFormat.rgba) return true;
    const GLfloat* toFloat = gc->constants.ubyteToFloat;
    const GLfloat scale = __glColorScales(gc)[3];
    // Orders without alpha draw 1.0, which passes or not for all.
    if (kOrders[order].component[3] < 0) return __glAlphaTestPasses(gc, 1.0f * scale);
    for (int i = 0; i < 256; i++) pass[i] = __glAlphaTestPasses(gc, toFloat[i] * scale);
    *out = pass;
    return true;
}

// Draws at any zoom other than (+-1, +-1) through the row loops; false when
// a table cannot be had.
bool drawZoomedRects(GlContext* gc, GlColorBuffer* const* targets, GLint count, GLsizei width, GLsizei height,
                     GLenum format, const GLvoid* pixels, int order, const uint8_t* pass) {
    const bool rgba = gc->pixelFormat.rgba != 0;
    for (GLint b = 0; b < count; b++) {
        ZoomedDraw z;
        if (!__glInitDrawPixelsRecord(gc, &z.op, width, height, format, GL_UNSIGNED_BYTE, pixels) ||
            !__glClipDrawPixels(gc, &z.op))
            return true;
        // Columns picked by the zoom table first, as packed client pixels.
        const GLint size = rgba ? kOrders[order].size : 1;
        z.op.passCount = fabsf(z.op.zoomX) < 1.0f ? 1 : 0;
        z.op.modifiers[0] = size == 4 ? __glSkipBytes4 : size == 3 ? __glSkipBytes3 : __glSkipBytes1;
        z.cb = targets[b];
        z.pass = pass;
        if (rgba) {
            const bool dither = (z.cb->flags & GL_CB_DITHER) != 0;
            z.tables = drawTables(gc, z.cb, dither);
            if (!z.tables) return false;
            z.op.writer = kZoomedWriters[z.cb->buf.elementSize - 1][dither][z.cb->mask[3] != 0][pass != nullptr][order];
        } else {
            z.op.writer = drawZoomedIndex8;
        }
        __glRunDrawPixels(gc, &z.op);
    }
    return true;
}

// Draws into the given buffers when no fragment operation but the alpha test
// applies; false when this state needs the generic procedure.
bool fastDraw(GlContext* gc, GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    const GlPixelTransferState* tr = &gc->pixel.transfer;
    if (type != GL_UNSIGNED_BYTE || (gc->rasterFlags & GL_PIXEL_FRAGMENT_FLAGS & ~(GLuint)GL_RF_ALPHA_TEST))
        return false;
    if (__glPixelFragmentsTexFog(gc)) return false;
    const bool rgba = gc->pixelFormat.rgba != 0;
    const int order = orderOf(format);
    if (rgba ? order < 0 || !__glColorTransferPlain(tr)
             : format != GL_COLOR_INDEX || tr->mapColor || tr->indexShift || tr->indexOffset ||
                   (__glIndexMask(gc) & 0xFFu) != 0xFFu)
        return false;
    GlColorBuffer* targets[2];
    const GLint count = __glFragmentStoreTargets(gc, targets);
    if (count < 0) return false;
    for (GLint i = 0; i < count; i++)
        if (!__glDirectColorBuffer(targets[i], rgba)) return false;
    uint8_t verdicts[256];
    const uint8_t* pass;
    if (width <= 0 || height <= 0 || !pixels || count == 0 || !alphaVerdicts(gc, order, verdicts, &pass)) return true;
    const bool unit = (tr->zoomX == 1.0f || tr->zoomX == -1.0f) && (tr->zoomY == 1.0f || tr->zoomY == -1.0f);
    if (!unit) return drawZoomedRects(gc, targets, count, width, height, format, pixels, order, pass);

    GlImageLayout l;
    __glSetImageModes(&l, format, type, pixels, width, &gc->pixel.unpack);
    if (!__glLayoutImage(&l, width, height)) return true;
    GlUnitRect u;
    if (!__glUnitZoomRect(gc, width, height, gc->span.clipBox, &u)) return true;
    const GlLimits* lim = &gc->limits;
    for (GLint b = 0; b < count; b++) {
        GlColorBuffer* cb = targets[b];
        const GLint n = (GLint)cb->buf.elementSize;
        DrawRun run;
        run.src = l.firstPixel + (size_t)u.j0 * (size_t)l.rowStride + (size_t)u.i0 * (size_t)l.groupSize;
        run.srcStride = l.rowStride;
        run.dst = cb->buf.base + (ptrdiff_t)(u.y - lim->windowBiasY) * cb->buf.stride +
                  (ptrdiff_t)(u.x - lim->windowBiasX) * n;
        run.dstStride = (ptrdiff_t)u.dy * cb->buf.stride;
        run.x = u.x, run.y = u.y, run.dx = u.dx, run.dy = u.dy;
        run.width = (GLint)(u.i1 - u.i0), run.rows = (GLint)(u.j1 - u.j0);
        run.pass = pass;
        if (!rgba) {
            __glDrawPixelsRows8(&run);
            continue;
        }
        const bool dither = (cb->flags & GL_CB_DITHER) != 0;
        run.lanes = nullptr;
        if (n == 2 && u.dx > 0 && !pass && kOrders[order].size == 4 && (run.lanes = drawLanes(gc, cb, dither))) {
            pickDrawLaneRows(order, run.lanes->is565)(&run);
            continue;
        }
        run.tables = drawTables(gc, cb, dither);
        if (!run.tables) return false;
        pickDrawRows(cb, run.tables, order, dither, pass != nullptr)(&run);
    }
    return true;
}

// ---- Read.

// Fields of a 16-bit buffer without alpha bits to client bytes, eight pixels
// a step in 16-bit lanes: field k's value v = (p >> shift) & maximum and its
// byte (v x mul + add) >> 8 (bits 8..15 of the lane). Taken only when it
// gives every field value's byte.
struct ReadLanes {
    uint16_t shift[3], maximum[3], mul[3], add[3];
    bool is565;  // red 11..15, green 5..10, blue 0..4
};

// Client bytes of a pixel: 16-bit pixels index `word` whole (made on first
// use); wider pixels with byte-aligned 8-bit fields OR one entry per pixel
// byte (word[256 b + v]).
struct ReadTables {
    BufferKey key;
    GLuint alphaWord;  // the constant alpha of a buffer without alpha bits
    bool identity;     // the tables are the byte swap (or nothing) of drawRowsSwapped
    bool wordsBuilt;
    uint8_t lanesState;  // 0: not tried, 1: usable, 2: not usable
    ReadLanes lanes;
    uint8_t bytes[4][256];  // client byte of each field value
    GLuint word[65536];
};

struct ReadRun {
    const uint8_t* src;
    ptrdiff_t srcStride;
    uint8_t* dst;
    ptrdiff_t dstStride;
    GLint width, rows;
    const ReadTables* tables;
};
typedef void (*ReadRows)(const ReadRun* r);

// Four pixels of 8-bit fields at 16, 8, 0 as client words: Swap 1 RGBA bytes
// (a byte swap), 2 BGRA bytes (as they are); with the constant alpha.
template <int Swap>
inline __m128i readFour(__m128i v, __m128i alpha) {
    const __m128i w = Swap == 1 ? swapRedBlue(v) : _mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF));
    return _mm_or_si128(w, alpha);
}

// Swap 1: 8-bit fields at 16, 8, 0 to RGBA bytes by a byte swap; 2: to BGRA
// bytes as they are (four-byte pixels four a step); 0: through the tables.
template <int N, int S, int Swap>
void readRows(const ReadRun* r) {
    const uint8_t* src = r->src;
    uint8_t* dst = r->dst;
    const GLuint* word = r->tables->word;
    const GLuint alpha = r->tables->alphaWord;
    const __m128i alphas = _mm_set1_epi32((int)alpha);
    for (GLint row = 0; row < r->rows; row++, src += r->srcStride, dst += r->dstStride) {
        const uint8_t* s = src;
        uint8_t* d = dst;
        GLint i = 0;
        if (N == 4 && S == 4 && Swap) {
            const GLint groups = r->width >> 2;
            const __m128i* in = (const __m128i*)s;
            __m128i* out = (__m128i*)d;
#pragma GCC unroll 2
            for (GLint g = 0; g < groups; g++) _mm_storeu_si128(out + g, readFour<Swap>(_mm_loadu_si128(in + g), alphas));
            i = groups * 4, s += 16 * groups, d += 16 * groups;
        }
        for (; i < r->width; i++, s += N, d += S) {
            GLuint v;
            if (Swap == 1) v = __builtin_bswap32(loadBytes<N>(s) << 8) | alpha;
            else if (Swap == 2) v = (loadBytes<N>(s) & 0xFFFFFFu) | alpha;
            else if (N == 2) v = word[loadBytes<2>(s)];
            else {
                v = word[s[0]] | word[256 + s[1]] | word[512 + s[2]] | alpha;
                if (N == 4) v |= word[768 + s[3]];
            }
            storeBytes<S>(d, v);
        }
    }
}

// The lanes of one read: each field's shift, maximum, multiplier and addend,
// and the constant alpha in the low and high words of a client pixel.
struct ReadLaneRow {
    __m128i shift[3], maximum[3], mul[3], add[3], alphaLow, alphaHigh;
};

template <bool Is565, int K>
inline __m128i fieldValue(const ReadLaneRow& z, __m128i p) {
    if (!Is565) return _mm_and_si128(_mm_srl_epi16(p, z.shift[K]), z.maximum[K]);
    if (K == 0) return _mm_srli_epi16(p, 11);
    if (K == 1) return _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(63));
    return _mm_and_si128(p, _mm_set1_epi16(31));
}

// Field K's client byte at the low (Position even) or high byte of a word.
template <bool Is565, int K, int Position>
inline __m128i laneByte(const ReadLaneRow& z, __m128i p) {
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(fieldValue<Is565, K>(z, p), z.mul[K]), z.add[K]);
    return Position & 1 ? _mm_and_si128(x, _mm_set1_epi16((short)0xFF00)) : _mm_srli_epi16(x, 8);
}

// Eight 16-bit pixels as client pixels of the four-byte order O.
template <int O, bool Is565>
inline void unpackLanes(const ReadLaneRow& z, const uint8_t* s, uint8_t* d) {
    constexpr Order o = kOrders[O];
    const __m128i p = _mm_loadu_si128((const __m128i*)s);
    const __m128i red = laneByte<Is565, 0, o.component[0]>(z, p);
    const __m128i green = laneByte<Is565, 1, o.component[1]>(z, p);
    const __m128i blue = laneByte<Is565, 2, o.component[2]>(z, p);
    __m128i low = z.alphaLow, high = z.alphaHigh;
    (o.component[0] < 2 ? low : high) = _mm_or_si128(o.component[0] < 2 ? low : high, red);
    (o.component[1] < 2 ? low : high) = _mm_or_si128(o.component[1] < 2 ? low : high, green);
    (o.component[2] < 2 ? low : high) = _mm_or_si128(o.component[2] < 2 ? low : high, blue);
    _mm_storeu_si128((__m128i*)d, _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128((__m128i*)(d + 16), _mm_unpackhi_epi16(low, high));
}

// Rows of a 16-bit buffer without alpha bits into four-byte client pixels
// through the lanes; a row's last pixels (fewer than eight) go through a copy.
template <int O, bool Is565>
void readLaneRows(const ReadRun* r) {
    const ReadLanes* l = &r->tables->lanes;
    ReadLaneRow z;
    for (int k = 0; k < 3; k++) {
        z.shift[k] = _mm_cvtsi32_si128(l->shift[k]);
        z.maximum[k] = _mm_set1_epi16((short)l->maximum[k]);
        z.mul[k] = _mm_set1_epi16((short)l->mul[k]);
        z.add[k] = _mm_set1_epi16((short)l->add[k]);
    }
    z.alphaLow = _mm_set1_epi16((short)(r->tables->alphaWord & 0xFFFF));
    z.alphaHigh = _mm_set1_epi16((short)(r->tables->alphaWord >> 16));
    const uint8_t* src = r->src;
    uint8_t* dst = r->dst;
    for (GLint row = 0; row < r->rows; row++, src += r->srcStride, dst += r->dstStride) {
        const uint8_t* s = src;
        uint8_t* d = dst;
        GLint n = r->width;
        for (; n >= 8; n -= 8, s += 16, d += 32) unpackLanes<O, Is565>(z, s, d);
        if (n > 0) {
            uint8_t in[16] = {}, out[32];
            memcpy(in, s, (size_t)n * 2);
            unpackLanes<O, Is565>(z, in, out);
            memcpy(d, out, (size_t)n * 4);
        }
    }
}

// The client bytes of every value of each field, by the generic read steps:
// field value to float, the transfer, the pack.
bool fieldBytes(GlContext* gc, const GlColorBuffer* cb, int order, uint8_t out[4][256], bool fullAlpha) {
    GLfloat values[256 * 4];
    const GLfloat* inv = gc->constants.invColorScale;
    for (int v = 0; v < 256; v++)
        for (int k = 0; k < 4; k++) {
            const GLuint f = cb->mask[k] && !(fullAlpha && k == 3) ? (GLuint)v : cb->maximum[k];
            values[v * 4 + k] = (GLfloat)(f > cb->maximum[k] ? cb->maximum[k] : f) * inv[k];
        }
    __glTransferPixelSpan(gc, GL_PIXEL_KIND_RGBA, GL_PIXEL_KIND_RGBA, values, 256);
    GlImageLayout l;
    GlPixelStoreModes modes = {};
    modes.alignment = 1;
    uint8_t bytes[256 * 4];
    __glSetImageModes(&l, kOrders[order].format, GL_UNSIGNED_BYTE, bytes, 256, &modes);
    if (!__glLayoutImage(&l, 256, 1)) return false;
    __glPackPixelSpan(&l, GL_PIXEL_KIND_RGBA, values, 256, bytes, 0);
    const Order& o = kOrders[order];
    memset(out, 0, 4 * 256);
    for (int k = 0; k < 4; k++)
        if (o.component[k] >= 0)
            for (int v = 0; v < 256; v++) out[k][v] = bytes[v * o.size + o.component[k]];
    return true;
}

// Byte positions of a buffer's 8-bit fields: -1 when a field is not one whole byte.
int fieldByte(const GlColorBuffer* cb, int k) {
    return cb->mask[k] == 0xFFu << cb->shift[k] && cb->shift[k] % 8 == 0 ? (int)cb->shift[k] / 8 : -1;
}

// The lanes of a 16-bit buffer's read, when they give every field value's
// byte: per field the multiplier of 255 x 256 / maximum (rounded down or up)
// with the least addend that fits every value, if any does.
bool buildReadLanes(const GlColorBuffer* cb, const uint8_t bytes[4][256], ReadLanes* z) {
    if (cb->buf.elementSize != 2 || cb->mask[3]) return false;
    for (int k = 0; k < 3; k++) {
        const GLuint m = cb->maximum[k], s = cb->shift[k];
        if (m == 0 || m > 255 || (m & (m + 1)) || cb->mask[k] != m << s || s + __builtin_popcount(m) > 16)
            return false;
        bool found = false;
        for (GLint mul = (GLint)(65280 / m); mul <= (GLint)((65280 + m - 1) / m) && !found; mul++) {
            GLint lo = 0, hi = 65535;
            for (GLint v = 0; v <= (GLint)m; v++) {
                const GLint e = bytes[k][v] * 256 - v * mul;
                lo = e > lo ? e : lo;
                hi = e + 255 < hi ? e + 255 : hi;
                hi = 65535 - v * mul < hi ? 65535 - v * mul : hi;
            }
            if (lo > hi) continue;
            z->shift[k] = (uint16_t)s, z->maximum[k] = (uint16_t)m, z->mul[k] = (uint16_t)mul, z->add[k] = (uint16_t)lo;
            found = true;
        }
        if (!found) return false;
    }
    z->is565 = cb->mask[0] == 0xF800u && cb->mask[1] == 0x07E0u && cb->mask[2] == 0x001Fu;
    return true;
}

// expand565: the buffer's 16-bit pixels are the board's 5-6-5, read as their
// fields widened to 8 bits (bits repeated), with alpha 255.
ReadTables* readRecord(GlContext* gc, const GlColorBuffer* cb, int order, bool expand565) {
    GlPixelTransferTables* pt = &gc->pixel.tables;
    const BufferKey key = keyOf(cb, gc->constants.invColorScale, (GLuint)order | (GLuint)expand565 << 8);
    ReadTables* t = (ReadTables*)pt->fastRead;
    if (t && t->key == key) return t;
    const GLuint n = expand565 ? 2 : cb->buf.elementSize;
    for (int k = 0; k < 3 && n > 2; k++)
        if (fieldByte(cb, k) < 0) return nullptr;
    if (n > 2 && cb->mask[3] && fieldByte(cb, 3) < 0) return nullptr;
    uint8_t bytes[4][256];
    if (!fieldBytes(gc, cb, order, bytes, expand565)) return nullptr;
    if (!t) t = (ReadTables*)gc->imports.alloc(gc, sizeof(ReadTables));
    if (!t) return nullptr;
    pt->fastRead = t;
    t->key = key;
    memcpy(t->bytes, bytes, sizeof bytes);
    const Order& o = kOrders[order];
    const bool alpha = o.component[3] >= 0;
    t->alphaWord = alpha && (!cb->mask[3] || expand565) ? (GLuint)bytes[3][0] << (8 * o.component[3]) : 0;
    t->identity = false;
    t->wordsBuilt = false;
    t->lanesState = expand565 || n > 2 || o.size != 4 ? 2 : buildReadLanes(cb, t->bytes, &t->lanes) ? 1 : 2;
    return t;
}

// The word tables of a read record.
void buildReadWords(const GlColorBuffer* cb, int order, bool expand565, ReadTables* t) {
    if (t->wordsBuilt) return;
    t->wordsBuilt = true;
    const GLuint n = expand565 ? 2 : cb->buf.elementSize;
    const Order& o = kOrders[order];
    const bool alpha = o.component[3] >= 0;
    const uint8_t(*bytes)[256] = t->bytes;
    if (expand565) {
        for (GLuint p = 0; p < 65536; p++) {
            const GLuint r = ((p >> 8) & 0xF8) | (p >> 13), g = ((p >> 3) & 0xFC) | ((p >> 9) & 3),
                         b = ((p << 3) & 0xF8) | ((p >> 2) & 7);
            t->word[p] = t->alphaWord | (GLuint)bytes[0][r] << (8 * o.component[0]) |
                         (GLuint)bytes[1][g] << (8 * o.component[1]) | (GLuint)bytes[2][b] << (8 * o.component[2]);
        }
        return;
    }
    if (n == 2) {
        // The fields' client bytes in place, by field value; then every pixel.
        GLuint field[4][256];
        for (int k = 0; k < 4; k++)
            for (GLuint v = 0; v < 256; v++)
                field[k][v] = o.component[k] >= 0 && cb->mask[k] ? (GLuint)bytes[k][v] << (8 * o.component[k]) : 0;
        const GLuint m0 = cb->mask[0], m1 = cb->mask[1], m2 = cb->mask[2], m3 = cb->mask[3] & 0xFFFFu;
        const GLuint s0 = cb->shift[0], s1 = cb->shift[1], s2 = cb->shift[2], s3 = cb->shift[3];
        for (GLuint p = 0; p < 65536; p++)
            t->word[p] = t->alphaWord | field[0][(p & m0) >> s0] | field[1][(p & m1) >> s1] |
                         field[2][(p & m2) >> s2] | field[3][(p & m3) >> s3];
        return;
    }
    memset(t->word, 0, 4 * 256 * sizeof(GLuint));
    for (int k = 0; k < 4; k++) {
        if (o.component[k] < 0 || !cb->mask[k]) continue;
        const int at = fieldByte(cb, k);
        for (GLuint v = 0; v < 256; v++) t->word[256 * at + v] = (GLuint)bytes[k][v] << (8 * o.component[k]);
    }
    bool identity = swappable(cb, order) && (!alpha || t->alphaWord == 0xFF000000u);
    for (GLuint v = 0; v < 256 && identity; v++)
        identity = order == ORDER_RGBA ? t->word[512 + v] == v && t->word[256 + v] == v << 8 && t->word[v] == v << 16
                                       : t->word[512 + v] == v << 16 && t->word[256 + v] == v << 8 && t->word[v] == v;
    t->identity = identity;
}

const ReadTables* readTables(GlContext* gc, const GlColorBuffer* cb, int order, bool expand565 = false) {
    ReadTables* t = readRecord(gc, cb, order, expand565);
    if (t && t->lanesState != 1) buildReadWords(cb, order, expand565, t);
    return t;
}

ReadRows pickReadRows(GLuint n, int order, const ReadTables* t) {
    const bool four = kOrders[order].size == 4;
    if (t->lanesState == 1) {
        const bool is565 = t->lanes.is565;
        switch (order) {
        case ORDER_RGBA: return is565 ? readLaneRows<ORDER_RGBA, true> : readLaneRows<ORDER_RGBA, false>;
        case ORDER_BGRA: return is565 ? readLaneRows<ORDER_BGRA, true> : readLaneRows<ORDER_BGRA, false>;
        case ORDER_ABGR: return is565 ? readLaneRows<ORDER_ABGR, true> : readLaneRows<ORDER_ABGR, false>;
        }
    }
    if (t->identity && four) {
        if (n == 4) return order == ORDER_RGBA ? readRows<4, 4, 1> : readRows<4, 4, 2>;
        return order == ORDER_RGBA ? readRows<3, 4, 1> : readRows<3, 4, 2>;
    }
    switch (n) {
    case 2: return four ? readRows<2, 4, 0> : readRows<2, 3, 0>;
    case 3: return four ? readRows<3, 4, 0> : readRows<3, 3, 0>;
    default: return four ? readRows<4, 4, 0> : readRows<4, 3, 0>;
    }
}

bool fastRead(GlContext* gc, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
              GLvoid* pixels) {
    const int order = orderOf(format);
    GlColorBuffer* cb = gc->readBuffer;
    if (type != GL_UNSIGNED_BYTE || order < 0 || !gc->pixelFormat.rgba || !__glColorTransferPlain(&gc->pixel.transfer))
        return false;
    if (!cb || !cb->buf.base || !__glIsDibColorBuffer(cb) || cb->buf.elementSize < 2) return false;
    const ReadTables* t = readTables(gc, cb, order);
    if (!t) return false;
    if (width <= 0 || height <= 0 || !pixels) return true;
    GlImageLayout l;
    __glSetImageModes(&l, format, type, pixels, width, &gc->pixel.pack);
    if (!__glLayoutImage(&l, width, height)) return true;
    // The rectangle's part inside the drawable, in rectangle indices.
    const int64_t i0 = x < 0 ? -(int64_t)x : 0, j0 = y < 0 ? -(int64_t)y : 0;
    const int64_t w = (int64_t)gc->drawableWidth - x, h = (int64_t)gc->drawableHeight - y;
    const int64_t i1 = w < width ? w : width, j1 = h < height ? h : height;
    if (i0 >= i1 || j0 >= j1) return true;
    const GLint n = (GLint)cb->buf.elementSize;
    const GLint row0 = __glBufferRow(gc, (GLint)((int64_t)y + gc->limits.windowBiasY + j0));
    ReadRun run;
    run.src = cb->buf.base + (ptrdiff_t)(row0 - gc->limits.windowBiasY) * cb->buf.stride + (ptrdiff_t)(x + i0) * n;
    run.srcStride = (gc->yInverted ? -1 : 1) * (ptrdiff_t)cb->buf.stride;
    run.dst = (uint8_t*)l.firstPixel + (size_t)j0 * (size_t)l.rowStride + (size_t)i0 * (size_t)l.groupSize;
    run.dstStride = l.rowStride;
    run.width = (GLint)(i1 - i0), run.rows = (GLint)(j1 - j0);
    run.tables = t;
    pickReadRows((GLuint)n, order, t)(&run);
    return true;
}

}  // namespace

extern "C" GLboolean GLPROC __glColorTransferPlain(const GlPixelTransferState* t) {
    return !t->mapColor && t->redScale == 1.0f && t->greenScale == 1.0f && t->blueScale == 1.0f &&
           t->alphaScale == 1.0f && t->redBias == 0.0f && t->greenBias == 0.0f && t->blueBias == 0.0f &&
           t->alphaBias == 0.0f;
}

extern "C" const GLuint* GLPROC __glFastReadTable565(GlContext* gc, const GlColorBuffer* cb, GLenum format) {
    const int order = orderOf(format);
    const ReadTables* t = order >= 0 ? readTables(gc, cb, order, true) : nullptr;
    return t ? t->word : nullptr;
}

extern "C" void GLPROC __glFastDrawPixels(GlContext* gc, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                         const GLvoid* pixels, GLboolean packed) {
    if (!fastDraw(gc, width, height, format, type, pixels))
        __glDrawPixelsSoftware(gc, width, height, format, type, pixels, packed);
}

extern "C" void GLPROC __glFastReadPixels(GlContext* gc, GLint x, GLint y, GLsizei width, GLsizei height,
                                         GLenum format, GLenum type, GLvoid* pixels) {
    if (!fastRead(gc, x, y, width, height, format, type, pixels))
        __glReadPixelsSoftware(gc, x, y, width, height, format, type, pixels);
}
