// Colour stores of the fast chain: the generic store of each colour-buffer
// format (blend with any factors, dither, logic op, write mask) and the
// colour-index shade, store and direct stages.

#include "raster/chain.h"
#include "raster/glbuffer.h"
#include "spans/spanformat.h"
#include "spans/spanlanes.h"

namespace {

typedef GlSpanLayout<3, 8, 8, 8, 16, 8, 0> GlSpanBgr888;  // code 7: bytes B, G, R

template <int N>
inline GLuint loadPixel(const uint8_t* p) {
    if (N == 3) return (GLuint)p[0] | (GLuint)p[1] << 8 | (GLuint)p[2] << 16;
    return glSpanLoadPixel<N>(p);
}
template <int N>
inline void storePixel(uint8_t* p, GLuint v) {
    if (N == 3) {
        p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8), p[2] = (uint8_t)(v >> 16);
        return;
    }
    glSpanStorePixel<N>(p, v);
}

// An n-bit field as a byte 0 .. 255 by bit replication: full scale stays full
// scale, so that products of two colours keep white white.
inline GLint expandField(GLuint f, int n) {
    GLuint b = f << (8 - n);
    for (int sh = n; sh < 8; sh += n) b |= (f << (8 - n)) >> sh;
    return (GLint)(b & 0xFF);
}

inline GLint sourceTerm(GLenum factor, GLint s, GLint d, GLint as) {
    switch (factor) {
    case GL_ONE:
    case GL_DST_ALPHA: return s;
    case GL_SRC_ALPHA: return (GLint)__glSpanMul(s, as);
    case GL_ONE_MINUS_SRC_ALPHA: return (GLint)__glSpanMul(s, 255 - as);
    case GL_DST_COLOR: return (GLint)__glSpanMul(s, d);
    case GL_ONE_MINUS_DST_COLOR: return (GLint)__glSpanMul(s, 255 - d);
    default: return 0;  // GL_ZERO, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE (no destination alpha)
    }
}

inline GLint destTerm(GLenum factor, GLint s, GLint d, GLint as) {
    switch (factor) {
    case GL_ZERO:
    case GL_ONE_MINUS_DST_ALPHA: return 0;
    case GL_SRC_COLOR: return (GLint)__glSpanMul(d, s);
    case GL_ONE_MINUS_SRC_COLOR: return (GLint)__glSpanMul(d, 255 - s);
    case GL_SRC_ALPHA: return (GLint)__glSpanMul(d, as);
    case GL_ONE_MINUS_SRC_ALPHA: return (GLint)__glSpanMul(d, 255 - as);
    default: return d;  // GL_ONE, GL_DST_ALPHA
    }
}

// Eight 0x00RRGGBB words (two registers of four) as 24 bytes of B, G, R:
// w[0] the first 16, the low 8 of w[1] the rest. The top byte of each word
// is dropped, whatever it holds.
inline void tripleWords8(const __m128i x[2], __m128i w[2]) {
    const __m128i low3 = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i next3 = _mm_set_epi32(0xFFFF, (int)0xFF000000u, 0xFFFF, (int)0xFF000000u);
    const __m128i mid6 = _mm_set_epi32(0, (int)0xFFFFFFFFu, (int)0xFFFF0000u, 0);
    __m128i r[2];
    for (int h = 0; h < 2; ++h) {
        // Each half: six bytes in its low end; then the high half's after the low's.
        const __m128i q = _mm_or_si128(_mm_and_si128(x[h], low3), _mm_and_si128(_mm_srli_epi64(x[h], 8), next3));
        r[h] = _mm_or_si128(_mm_move_epi64(q), _mm_and_si128(_mm_srli_si128(q, 2), mid6));
    }
    w[0] = _mm_or_si128(r[0], _mm_slli_si128(r[1], 12));
    w[1] = _mm_srli_si128(r[1], 4);
}

// Eight colour entries at c as the pixel words of F, packed as the walk packs
// them without blend or dither (spare bits 0): w[0] the first 16 bytes, w[1]
// the rest.
template <class F>
__attribute__((always_inline)) inline void plainWords8(const uint8_t* c, __m128i w[2]) {
    if constexpr (F::bytes >= 3) {
        static_assert(F::pos[0] == 16 && F::pos[1] == 8 && F::pos[2] == 0 && F::bits[1] == 8, "8-bit fields");
        __m128i x[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i v = _mm_loadu_si128((const __m128i*)(c + 16 * h));
            const __m128i rb = _mm_and_si128(v, _mm_set1_epi32(0x00FF00FF));
            x[h] = _mm_or_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(rb, 0xB1), 0xB1),
                                _mm_and_si128(v, _mm_set1_epi32(0x0000FF00)));
        }
        if (F::bytes == 4) w[0] = x[0], w[1] = x[1];
        else tripleWords8(x, w);
    } else {
        __m128i cs[4], f[3];
        texelPlanes8<4>(c, cs);
        for (int k = 0; k < 3; ++k) f[k] = _mm_srli_epi16(cs[k], 8 - F::bits[k]);
        packFields8<F>(f, w);
    }
}

// Eight pixels of B bytes at p loaded or stored (1-byte pixels: the low 8
// bytes of w[0]; 3-byte ones: 16 bytes and the low 8 of w[1]).
template <int B>
__attribute__((always_inline)) inline void loadPixels8(const uint8_t* p, __m128i w[2]) {
    if (B == 1) w[0] = _mm_loadl_epi64((const __m128i*)p);
    else w[0] = _mm_loadu_si128((const __m128i*)p);
    if (B == 3) w[1] = _mm_loadl_epi64((const __m128i*)(p + 16));
    if (B == 4) w[1] = _mm_loadu_si128((const __m128i*)(p + 16));
}
template <int B>
__attribute__((always_inline)) inline void storePixels8(uint8_t* p, const __m128i w[2]) {
    if (B == 1) _mm_storel_epi64((__m128i*)p, w[0]);
    else _mm_storeu_si128((__m128i*)p, w[0]);
    if (B == 3) _mm_storel_epi64((__m128i*)(p + 16), w[1]);
    if (B == 4) _mm_storeu_si128((__m128i*)(p + 16), w[1]);
}

// All ones over the bytes of the live pixels among eight (bits: bit 7 the
// first pixel), laid out as loadPixels8.
template <int B>
__attribute__((always_inline)) inline void liveBytes8(GLuint bits, __m128i m[2]) {
    const __m128i lane = _mm_set_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    const __m128i m16 = _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16((short)bits), lane), lane);
    if (B == 1) {
        m[0] = _mm_packs_epi16(m16, m16);
    } else if (B == 2) {
        m[0] = m16;
    } else {
        const __m128i x[2] = {_mm_unpacklo_epi16(m16, m16), _mm_unpackhi_epi16(m16, m16)};
        if (B == 4) m[0] = x[0], m[1] = x[1];
        else tripleWords8(x, m);
    }
}

// Eight pixels at p, colour entries at c: the packed colours written where
// bits has a live pixel, the loaded pixels elsewhere.
template <class F>
__attribute__((always_inline)) inline void plainWindow8(uint8_t* p, const uint8_t* c, GLuint bits) {
    constexpr int B = F::bytes, regs = B >= 3 ? 2 : 1;
    __m128i out[2] = {}, dst[2] = {}, m[2] = {};
    plainWords8<F>(c, out);
    const bool merge = bits != 0xFF;
    if (merge) {
        loadPixels8<B>(p, dst);
        liveBytes8<B>(bits, m);
        for (int h = 0; h < regs; ++h) out[h] = _mm_or_si128(_mm_and_si128(m[h], out[h]), _mm_andnot_si128(m[h], dst[h]));
    }
    storePixels8<B>(p, out);
}

// Fewer than 32 bytes copied by the binary digits of n.
inline void copyShort(uint8_t* to, const uint8_t* from, int n) {
    if (n & 16) memcpy(to, from, 16), to += 16, from += 16;
    if (n & 8) memcpy(to, from, 8), to += 8, from += 8;
    if (n & 4) memcpy(to, from, 4), to += 4, from += 4;
    if (n & 2) memcpy(to, from, 2), to += 2, from += 2;
    if (n & 1) *to = *from;
}

// The store without blend, dither or logic op over a group walked rightward:
// eight pixels a step from the first live one. Only pixels from the first
// live one to the last are read or written: a step that would pass the last
// is taken over the last eight instead, the lanes done before masked off, and
// a group whose live pixels lie within fewer than eight goes through a copy
// of them. The colour entries of a step may run on into GlSpan.texels.
template <class F>
bool plainRun(GLuint mask, GlSpan* s) {
    static_assert(offsetof(GlSpan, texels) == offsetof(GlSpan, colors) + sizeof(s->colors), "GlSpan: texels follow colors");
    if (s->pixelStep < 0 || !mask) return false;
    constexpr int B = F::bytes;
    const int first = __builtin_clz(mask), n = 32 - __builtin_ctz(mask);
    uint8_t* const start = s->dest + first * B;
    const uint8_t* c = (const uint8_t*)s + offsetof(GlSpan, colors) + 4 * first;
    alignas(16) uint8_t b[32] = {};
    const int shortBytes = n - first < 8 ? (n - first) * B : 0;
    if (shortBytes) copyShort(b, start, shortBytes);
    uint8_t* q = shortBytes ? b : start;
    GLuint m = mask << first;  // bit 31: the step's first pixel
    GLuint bits = m >> 24;
    for (int left = n - first;;) {
        if (bits) plainWindow8<F>(q, c, bits);
        if (left <= 8) break;
        left -= 8;
        m <<= 8;
        q += 8 * B;
        c += 32;
        bits = m >> 24;
        if (left < 8) {
            // The last eight pixels instead, the lanes done before masked off.
            q -= (8 - left) * B;
            c -= 4 * (8 - left);
            bits = m >> (32 - left);
        }
    }
    if (shortBytes) copyShort(start, b, shortBytes);
    return true;
}

// The generic RGBA store of format F: per live pixel blend (raster flag
// 0x100), dither (0x40), pack, logic op (0x80) and write mask (0x800); the
// flags are looked at once a group and each combination walks on its own.
template <class F, bool Blend, bool Dither, bool LogicOp, bool Masked>
void genericStoreWalk(GLuint mask, GlSpan* s) {
    if constexpr (!Blend && !Dither && !LogicOp && !Masked)
        if (plainRun<F>(mask, s)) return;
    GlContext* gc = s->context;
    const GlColorBuffer* cb = gc->drawBuffer;
    const GLenum src = gc->colorBuffer.blendSrc, dst = gc->colorBuffer.blendDst, op = gc->colorBuffer.logicOp;
    const GLint step = s->pixelStep * F::bytes;
    uint8_t* p = s->dest;
    const GLint* a = s->dither;
    glSpanWalk(
        mask,
        [&](int i) {
            const uint8_t* c = s->colors[i];
            const GLuint old = (Blend || LogicOp || Masked) ? loadPixel<F::bytes>(p) : 0;
            GLuint v = 0;
            for (int k = 0; k < 3; ++k) {
                const int n = F::bits[k];
                GLint x = c[k];
                if (Blend) {
                    const GLint d = expandField((old >> F::pos[k]) & F::maxField(k), n);
                    x = sourceTerm(src, x, d, c[3]) + destTerm(dst, x, d, c[3]);
                    if (x > 255) x = 255;
                }
                if (Dither) x = x - (x >> n) + (*a >> (8 + n));
                v |= (GLuint)(x >> (8 - n)) << F::pos[k];
            }
            if (LogicOp) v = __glLogicOp(op, v, old);
            if (Masked) v = (v & cb->writeMask) | (old & cb->keepMask);
            storePixel<F::bytes>(p, v);
        },
        [&] {
            p += step;
            if (Dither) ++a;
        });
    if (Dither) s->dither = a;
}

template <class F, int Flags>
constexpr void (*genericStoreOf)(GLuint, GlSpan*) =
    genericStoreWalk<F, (Flags & 1) != 0, (Flags & 2) != 0, (Flags & 4) != 0, (Flags & 8) != 0>;

template <class F>
void GLSPANCALL genericStore(GLuint mask, GlSpan* s) {
    typedef void (*Walk)(GLuint, GlSpan*);
    static constexpr Walk walks[16] = {
        genericStoreOf<F, 0>,  genericStoreOf<F, 1>,  genericStoreOf<F, 2>,  genericStoreOf<F, 3>,
        genericStoreOf<F, 4>,  genericStoreOf<F, 5>,  genericStoreOf<F, 6>,  genericStoreOf<F, 7>,
        genericStoreOf<F, 8>,  genericStoreOf<F, 9>,  genericStoreOf<F, 10>, genericStoreOf<F, 11>,
        genericStoreOf<F, 12>, genericStoreOf<F, 13>, genericStoreOf<F, 14>, genericStoreOf<F, 15>};
    const GLuint flags = s->context->rasterFlags;
    // Logic op replaces blending.
    const int k = ((flags & (GL_RF_BLEND | GL_RF_LOGIC_OP)) == GL_RF_BLEND ? 1 : 0) | ((flags & GL_RF_DITHER) ? 2 : 0) |
                  ((flags & GL_RF_LOGIC_OP) ? 4 : 0) | ((flags & GL_RF_WRITE_MASK) ? 8 : 0);
    walks[k](mask, s);
}

// ---- Colour index: one 16.16 index word per colour entry.

inline GLuint& indexWord(GlSpan* s, int i) { return *(GLuint*)s->colors[i]; }

// Index byte v combined with the destination d by the logic op, write mask
// applied; the low byte is stored.
inline GLuint indexCombine(const GlContext* gc, GLuint v, GLuint d) {
    const GLuint flags = gc->rasterFlags;
    if (flags & GL_RF_LOGIC_OP) v = __glLogicOp(gc->colorBuffer.logicOp, v, d);
    if (flags & GL_RF_WRITE_MASK) v = (d & gc->drawBuffer->keepMask) | (v & gc->drawBuffer->writeMask);
    return v;
}

// Index words (plus the dither addends) to bytes combined with the
// destination by combine(v, d).
template <class Combine>
inline void indexStoreWalk(GLuint mask, GlSpan* s, bool dither, Combine combine) {
    uint8_t* p = s->dest;
    const GLint* a = s->dither;
    glSpanWalk(
        mask,
        [&](int i) { *p = (uint8_t)combine((indexWord(s, i) + (dither ? (GLuint)*a : 0u)) >> 16, *p); },
        [&] {
            p += s->pixelStep;
            if (dither) ++a;
        });
    if (dither) s->dither = a;
}

void GLSPANCALL indexGenericStore(GLuint mask, GlSpan* s) {
    const GlContext* gc = s->context;
    indexStoreWalk(mask, s, (gc->rasterFlags & GL_RF_DITHER) != 0,
                   [gc](GLuint v, GLuint d) { return indexCombine(gc, v, d); });
}

// Feature code: bit 0 dither, bit 1 smooth, bits 2-3 texture (1 the texel
// replaces the index, 2 the texel is added to it).
template <int Code>
struct IndexCode {
    static constexpr bool dither = (Code & 1) != 0;
    static constexpr bool smooth = (Code & 2) != 0;
    static constexpr int texture = (Code >> 2) & 3;
};

// The index words of a group: the interpolated or flat index, the texel
// (after the texture stage) replacing it or added to it.
template <int Code>
struct IndexSource {
    typedef IndexCode<Code> X;
    const uint8_t* t;
    GLuint v, dv;
    IndexSource(GLuint mask, GlSpan* s) : t(s->texels), v(s->red), dv(X::smooth ? (GLuint)s->redStep : 0u) {
        if (X::texture) s->context->procs.spanTextured(mask, s);
    }
    // The live pixel's word, plus a dither addend.
    GLuint word(GLuint addend) {
        GLuint w = X::texture == 1 ? 0u : v + addend;
        if (X::texture) w += (GLuint)*t++ << 16;
        return w;
    }
    void step() { v += dv; }
};

template <int Code>
void GLSPANCALL indexShade(GLuint mask, GlSpan* s) {
    IndexSource<Code> src(mask, s);
    glSpanWalk(
        mask, [&](int i) { indexWord(s, i) = src.word(0); }, [&] { src.step(); });
    s->context->procs.spanChain[GL_CHAIN_AFTER_COLOR](mask, s);
}

template <int Op, bool Dither>
void GLSPANCALL indexStore(GLuint mask, GlSpan* s) {
    indexStoreWalk(mask, s, Dither, [](GLuint v, GLuint d) { return __glLogicOp(GL_CLEAR + Op, v, d); });
}

template <int Code>
void GLSPANCALL indexDirect(GLuint mask, GlSpan* s) {
    constexpr bool dither = IndexCode<Code>::dither;
    IndexSource<Code> src(mask, s);
    uint8_t* p = s->dest;
    const GLint* a = s->dither;
    glSpanWalk(
        mask, [&](int) { *p = (uint8_t)(src.word(dither ? (GLuint)*a : 0u) >> 16); },
        [&] {
            p += s->pixelStep;
            src.step();
            if (dither) ++a;
        });
    if (dither) s->dither = a;
}

void GLSPANCALL indexNop(GLuint, GlSpan*) {}

struct IndexShadeEntry {
    template <int I>
    static constexpr GlSpanProc at() {
        if constexpr (I < 12) return &indexShade<I & ~1>;
        return nullptr;
    }
};
struct IndexStoreEntry {
    template <int I>
    static constexpr GlSpanProc at() {
        return &indexStore<I & 15, (I & 16) != 0>;
    }
};
// 0-11 draw; 12-15 and every 16 from 24 to 72 (four entries each) are
// empty slots; the other entries above 15 draw nothing.
struct IndexDirectEntry {
    template <int I>
    static constexpr GlSpanProc at() {
        if constexpr (I < 12) return &indexDirect<(I & 4) ? (I & ~3) : I>;
        else if constexpr ((I & 15) >= 8 && (I & 15) < 12 && I >= 24) return nullptr;
        else if constexpr (I < 16) return nullptr;
        else return &indexNop;
    }
};

constexpr auto indexShadeTable =
    glSpanMakeTable<IndexShadeEntry>(std::make_index_sequence<GL_SPAN_INDEX_SHADE_STAGES>());
constexpr auto indexStoreTable =
    glSpanMakeTable<IndexStoreEntry>(std::make_index_sequence<GL_SPAN_INDEX_STORE_STAGES>());
constexpr auto indexDirectTable =
    glSpanMakeTable<IndexDirectEntry>(std::make_index_sequence<GL_SPAN_INDEX_DIRECT_STAGES>());

}  // namespace

extern "C" const GlSpanProc __glGenericStoreProcs[GL_SPAN_FORMAT_CODES] = {
    nullptr, indexGenericStore, genericStore<GlSpanRgb332>, nullptr, genericStore<GlSpanRgb555>,
    genericStore<GlSpanRgb565>, nullptr, genericStore<GlSpanBgr888>, nullptr, nullptr,
    genericStore<GlSpanXrgb8888>, nullptr};

#define T3(t, i) t[i], t[i + 1], t[i + 2]
#define T4(t, i) t[i], t[i + 1], t[i + 2], t[i + 3]
#define T16(t, i) T4(t, i), T4(t, i + 4), T4(t, i + 8), T4(t, i + 12)
extern "C" const GlSpanProc __glIndexShadeProcs[GL_SPAN_INDEX_SHADE_STAGES] = {T16(indexShadeTable, 0)};
extern "C" const GlSpanProc __glIndexStoreProcs[GL_SPAN_INDEX_STORE_STAGES] = {T16(indexStoreTable, 0),
                                                                               T16(indexStoreTable, 16)};
extern "C" const GlSpanProc __glIndexDirectProcs[GL_SPAN_INDEX_DIRECT_STAGES] = {
    T16(indexDirectTable, 0), T16(indexDirectTable, 16), T16(indexDirectTable, 32), T16(indexDirectTable, 48),
    T16(indexDirectTable, 64)};
#undef T16
#undef T4
#undef T3
