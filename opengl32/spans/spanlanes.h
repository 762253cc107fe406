// Lanes the SSE2 paths of the colour, direct and store stages share: the
// span's channels for four pixels, byte products by the square table's rule
// in 16-bit lanes, eight texels or colours as channel planes, and the
// logic-op stores' run of eight pixels a step (which the generic store's
// plain case takes too).
#pragma once

#include <emmintrin.h>
#include <stddef.h>
#include <string.h>
#include "raster/glbuffer.h"
#include "spans/spans.h"

// Red, green, blue and alpha of pixels 0 .. 3 (lane j: pixel j) from the
// span's 16.16 values and steps, and the steps of four pixels.
static inline void channelLanes4(const GlSpan* s, bool smooth, __m128i lanes[4], __m128i steps4[4]) {
    static_assert(offsetof(GlSpan, alpha) == offsetof(GlSpan, red) + 12, "GlSpan: red .. alpha in a row");
    static_assert(offsetof(GlSpan, alphaStep) == offsetof(GlSpan, redStep) + 12, "GlSpan: steps in a row");
    const __m128i x0 = _mm_loadu_si128((const __m128i*)&s->red);
    const __m128i dx = smooth ? _mm_loadu_si128((const __m128i*)&s->redStep) : _mm_setzero_si128();
    const __m128i x1 = _mm_add_epi32(x0, dx), x2 = _mm_add_epi32(x1, dx), x3 = _mm_add_epi32(x2, dx);
    const __m128i rg01 = _mm_unpacklo_epi32(x0, x1), rg23 = _mm_unpacklo_epi32(x2, x3);
    const __m128i ba01 = _mm_unpackhi_epi32(x0, x1), ba23 = _mm_unpackhi_epi32(x2, x3);
    lanes[0] = _mm_unpacklo_epi64(rg01, rg23);
    lanes[1] = _mm_unpackhi_epi64(rg01, rg23);
    lanes[2] = _mm_unpacklo_epi64(ba01, ba23);
    lanes[3] = _mm_unpackhi_epi64(ba01, ba23);
    const __m128i dx4 = _mm_slli_epi32(dx, 2);
    steps4[0] = _mm_shuffle_epi32(dx4, 0x00);
    steps4[1] = _mm_shuffle_epi32(dx4, 0x55);
    steps4[2] = _mm_shuffle_epi32(dx4, 0xAA);
    steps4[3] = _mm_shuffle_epi32(dx4, 0xFF);
}

// floor(x x / 255) in 16-bit lanes, x in -255 .. 255: (x x 0x8081) >> 23
// is exact for every 16-bit x x.
static inline __m128i squares255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(x, x), _mm_set1_epi16((short)0x8081)), 7);
}

// The square-table product of bytes a and b before its halving:
// sq(a) + sq(b) - sq(a - b) as the table gives it (0 .. 510).
static inline __m128i mulBytes8Twice(__m128i a, __m128i b) {
    return _mm_sub_epi16(_mm_add_epi16(squares255(a), squares255(b)), squares255(_mm_sub_epi16(a, b)));
}

// The square-table product itself (__glSpanMul) in 16-bit lanes.
static inline __m128i mulBytes8(__m128i a, __m128i b) { return _mm_srli_epi16(mulBytes8Twice(a, b), 1); }

// Channels of eight texels of B bytes (3 or 4) in 16-bit lanes: each texel
// read as a word (the byte after a three-byte texel is dropped), then the
// bytes of texels j and j + 4, j + 2, j + 1 interleaved until each channel's
// bytes stand in pixel order; out[3] the fourth bytes (alpha of 4-byte ones).
template <int B>
static inline void texelPlanes8(const uint8_t* t, __m128i out[4]) {
    const auto word = [t](int i) {
        GLint v;
        memcpy(&v, t + i * B, 4);
        return _mm_cvtsi32_si128(v);
    };
    const __m128i p04 = _mm_unpacklo_epi8(word(0), word(4)), p15 = _mm_unpacklo_epi8(word(1), word(5));
    const __m128i p26 = _mm_unpacklo_epi8(word(2), word(6)), p37 = _mm_unpacklo_epi8(word(3), word(7));
    const __m128i even = _mm_unpacklo_epi8(p04, p26), odd = _mm_unpacklo_epi8(p15, p37);
    const __m128i rg = _mm_unpacklo_epi8(even, odd), ba = _mm_unpackhi_epi8(even, odd), zero = _mm_setzero_si128();
    out[0] = _mm_unpacklo_epi8(rg, zero);
    out[1] = _mm_unpackhi_epi8(rg, zero);
    out[2] = _mm_unpacklo_epi8(ba, zero);
    out[3] = _mm_unpackhi_epi8(ba, zero);
}

// The four bytes of eight 4-byte words, four at p and four at q, as 16-bit
// lanes (the same planes as texelPlanes8<4>): each word's low and high
// halves packed exactly as sign-extended words, then split into bytes.
static inline void bytePlanes8(const uint8_t* p, const uint8_t* q, __m128i out[4]) {
    const __m128i lo = _mm_loadu_si128((const __m128i*)p), hi = _mm_loadu_si128((const __m128i*)q);
    const __m128i low = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16), _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
    const __m128i high = _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
    const __m128i byte = _mm_set1_epi16(0xFF);
    out[0] = _mm_and_si128(low, byte);
    out[1] = _mm_srli_epi16(low, 8);
    out[2] = _mm_and_si128(high, byte);
    out[3] = _mm_srli_epi16(high, 8);
}
// The same of eight words at p.
static inline void bytePlanes8(const uint8_t* p, __m128i out[4]) { bytePlanes8(p, p + 16, out); }

// Channels of eight texels of B bytes in 16-bit lanes, whichever way is
// cheaper for the size.
template <int B>
static inline void channelPlanes8(const uint8_t* t, __m128i out[4]) {
    if (B == 4) bytePlanes8(t, out);
    else texelPlanes8<B>(t, out);
}

// Bytes of eight pixels' channels from 16-bit lanes (values 0 .. 255) as
// R, G, B, A words, stored at p (32 bytes); without Alpha the fourth bytes
// there are kept.
template <bool Alpha>
static inline void storeColorWords8(uint8_t* p, const __m128i c[4]) {
    const __m128i rg = _mm_or_si128(c[0], _mm_slli_epi16(c[1], 8));
    const __m128i ba = _mm_or_si128(c[2], Alpha ? _mm_slli_epi16(c[3], 8) : _mm_setzero_si128());
    __m128i lo = _mm_unpacklo_epi16(rg, ba), hi = _mm_unpackhi_epi16(rg, ba);
    if (!Alpha) {
        const __m128i a = _mm_set1_epi32((int)0xFF000000u);
        lo = _mm_or_si128(lo, _mm_and_si128(_mm_loadu_si128((const __m128i*)p), a));
        hi = _mm_or_si128(hi, _mm_and_si128(_mm_loadu_si128((const __m128i*)(p + 16)), a));
    }
    _mm_storeu_si128((__m128i*)p, lo);
    _mm_storeu_si128((__m128i*)(p + 16), hi);
}

// Eight pixels' fields in 16-bit lanes packed into pixel words: w[0] the
// first 16 bytes (1-byte pixels: its low 8), w[1] the next 16 (4-byte pixels).
template <class F>
static inline void packFields8(const __m128i f[3], __m128i w[2]) {
    __m128i out = _mm_setzero_si128(), high = _mm_setzero_si128();
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        if (F::pos[k] >= 16) high = _mm_or_si128(high, _mm_slli_epi16(f[k], F::pos[k] & 15));
        else out = _mm_or_si128(out, _mm_slli_epi16(f[k], F::pos[k]));
    }
    if (F::bytes == 4) {
        w[0] = _mm_unpacklo_epi16(out, high);
        w[1] = _mm_unpackhi_epi16(out, high);
    } else if (F::bytes == 2) {
        w[0] = out;
    } else {
        w[0] = _mm_packus_epi16(out, out);
    }
}

// GL_MODULATE and GL_REPLACE fields of eight pixels in 16-bit lanes from
// texel channels tex (0 .. 255), as the direct stages form them. A dither
// row repeats every four pixels: lo holds the addends of pixels 0 .. 3 and
// hi those of pixels 4 .. 7.
// Twice each channel's dither addend (below 1.0) >> (8 + bits), for the modulated fields.
template <class F>
static inline void modulateDither8(__m128i lo, __m128i hi, __m128i D2[3]) {
    constexpr int least = F::bits[0] < F::bits[1] ? (F::bits[0] < F::bits[2] ? F::bits[0] : F::bits[2])
                                                  : (F::bits[1] < F::bits[2] ? F::bits[1] : F::bits[2]);
    const __m128i D = _mm_packs_epi32(_mm_srai_epi32(lo, 8 + least), _mm_srai_epi32(hi, 8 + least));
    for (int k = 0; k < 3; ++k) D2[k] = _mm_slli_epi16(_mm_srai_epi16(D, F::bits[k] - least), 1);
}
// The dither addends >> 8, for the replaced fields.
static inline __m128i replaceDither8(__m128i lo, __m128i hi) {
    return _mm_packs_epi32(_mm_srai_epi32(lo, 8), _mm_srai_epi32(hi, 8));
}
// Field k: the texel byte's top bits; with dither ((t << (8 + n)) + D) >>
// 16 taken in two shifts, ((t << n) + (D >> 8)) >> 8, which stays in 16 bits
// for addends below 1.0.
template <class F, bool Dither>
static inline __m128i replaceField8(__m128i tex, __m128i D8, int k) {
    const int bits = F::bits[k];
    if (!Dither) return _mm_srli_epi16(tex, 8 - bits);
    const __m128i w = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(tex, bits), D8), 8);
    return _mm_sub_epi16(w, _mm_srli_epi16(w, bits));  // 2^n, the one overflow, becomes 2^n - 1
}

// Eight pixels' words (packFields8) stored at p: 1-byte pixels the low 8
// bytes of w[0]; 3-byte ones w[0] and the low 8 bytes of w[1].
template <int Bytes>
static inline void storeWords8(uint8_t* p, const __m128i w[2]) {
    if (Bytes == 1) {
        _mm_storel_epi64((__m128i*)p, w[0]);
    } else {
        _mm_storeu_si128((__m128i*)p, w[0]);
        if (Bytes == 3) _mm_storel_epi64((__m128i*)(p + 16), w[1]);
        if (Bytes == 4) _mm_storeu_si128((__m128i*)(p + 16), w[1]);
    }
}

// Eight pixels' fields in 16-bit lanes packed and stored at p (n of them).
template <class F>
static inline void storeFields8(uint8_t* p, int n, const __m128i f[3]) {
    __m128i w[2];
    packFields8<F>(f, w);
    alignas(16) uint8_t b[32];
    storeWords8<F::bytes>(n < 8 ? b : p, w);
    if (n < 8) memcpy(p, b, (size_t)n * F::bytes);
}

// Eight 0x00RRGGBB words (two registers of four) as 24 bytes of B, G, R:
// w[0] the first 16, the low 8 of w[1] the rest. The top byte of each word
// is dropped, whatever it holds.
static inline void tripleWords8(const __m128i x[2], __m128i w[2]) {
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

// D >> (8 + n) of each channel for eight pixels from the addends at d.
template <class F>
static __attribute__((always_inline)) inline void ditherLanes8(const GLint* d, __m128i D[3]) {
    const __m128i d0 = _mm_loadu_si128((const __m128i*)d), d1 = _mm_loadu_si128((const __m128i*)(d + 4));
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        const __m128i c = _mm_cvtsi32_si128(8 + F::bits[k]);
        D[k] = _mm_packs_epi32(_mm_sra_epi32(d0, c), _mm_sra_epi32(d1, c));
    }
}

// Source words of eight pixels: the colour entries at c as packSource packs
// them, D from ditherLanes8.
template <class F, bool Dither>
static __attribute__((always_inline)) inline void sourceWords8(const uint8_t* c, const __m128i D[3], __m128i w[2]) {
    if constexpr (F::bytes >= 3) {
        // 8-bit fields: the entries' bytes with red and blue swapped and alpha
        // cleared (3-byte pixels: then packed to B, G, R); D is 0 (every
        // addend is below 1.0) and left out.
        static_assert(F::pos[0] == 16 && F::pos[1] == 8 && F::pos[2] == 0 && F::bits[1] == 8, "8-bit fields");
        __m128i x[2];
        __m128i* to = F::bytes == 4 ? w : x;
        for (int h = 0; h < 2; ++h) {
            const __m128i v = _mm_loadu_si128((const __m128i*)(c + 16 * h));
            const __m128i rb = _mm_and_si128(v, _mm_set1_epi32(0x00FF00FF));
            to[h] = _mm_or_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(rb, 0xB1), 0xB1),
                                 _mm_and_si128(v, _mm_set1_epi32(0x0000FF00)));
        }
        if (F::bytes == 3) tripleWords8(x, w);
    } else {
        __m128i cs[4], f[3];
        texelPlanes8<4>(c, cs);
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            const int n = F::bits[k];
            __m128i v = cs[k];
            if (Dither) v = _mm_add_epi16(_mm_sub_epi16(v, _mm_srli_epi16(v, n)), D[k]);
            f[k] = _mm_srli_epi16(v, 8 - n);
        }
        packFields8<F>(f, w);
    }
}

// Eight pixels' words at p, laid out as storeWords8 stores them.
template <int Bytes>
static __attribute__((always_inline)) inline void loadWords8(const uint8_t* p, __m128i w[2]) {
    if (Bytes == 1) {
        w[0] = _mm_loadl_epi64((const __m128i*)p);
    } else {
        w[0] = _mm_loadu_si128((const __m128i*)p);
        if (Bytes == 3) w[1] = _mm_loadl_epi64((const __m128i*)(p + 16));
        if (Bytes == 4) w[1] = _mm_loadu_si128((const __m128i*)(p + 16));
    }
}

// Lanes of the live pixels among eight (bits: bit 7 the first pixel) as all
// ones, laid out as the pixel words.
template <int Bytes>
static __attribute__((always_inline)) inline void laneMasks8(GLuint bits, __m128i m[2]) {
    const __m128i lane = _mm_set_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    const __m128i m16 = _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16((short)bits), lane), lane);
    if (Bytes == 1) {
        m[0] = _mm_packs_epi16(m16, m16);
    } else if (Bytes == 2) {
        m[0] = m16;
    } else {
        const __m128i x[2] = {_mm_unpacklo_epi16(m16, m16), _mm_unpackhi_epi16(m16, m16)};
        if (Bytes == 4) m[0] = x[0], m[1] = x[1];
        else tripleWords8(x, m);
    }
}

// __glLogicOp on words, lane by lane.
template <GLenum op>
static __attribute__((always_inline)) inline __m128i logicWords(__m128i src, __m128i dst) {
    return __glLogicOpOf(op, src, dst);
}

template <GLenum op>
static constexpr bool logicReadsSource = op != GL_CLEAR && op != GL_NOOP && op != GL_INVERT && op != GL_SET;
template <GLenum op>
static constexpr bool logicReadsDest = op != GL_CLEAR && op != GL_COPY && op != GL_COPY_INVERTED && op != GL_SET;

// Eight pixels at p, colour entries at c: the logic op's words written where
// bits has a live pixel, the loaded words elsewhere.
template <class F, GLenum op, bool Dither>
static __attribute__((always_inline)) inline void logicWindow8(uint8_t* p, const uint8_t* c, const __m128i D[3], GLuint bits) {
    __m128i src[2] = {}, dst[2] = {}, m[2] = {}, out[2] = {};
    if (logicReadsSource<op>) sourceWords8<F, Dither>(c, D, src);
    const bool merge = bits != 0xFF;
    if (logicReadsDest<op> || merge) loadWords8<F::bytes>(p, dst);
    if (merge) laneMasks8<F::bytes>(bits, m);
    for (int h = 0; h < (F::bytes >= 3 ? 2 : 1); ++h) {
        out[h] = logicWords<op>(src[h], dst[h]);
        if (merge) out[h] = _mm_or_si128(_mm_and_si128(m[h], out[h]), _mm_andnot_si128(m[h], dst[h]));
    }
    storeWords8<F::bytes>(p, out);
}

// Fewer than 32 bytes copied by the binary digits of n.
static inline void copyShort(uint8_t* to, const uint8_t* from, int n) {
    if (n & 16) memcpy(to, from, 16), to += 16, from += 16;
    if (n & 8) memcpy(to, from, 8), to += 8, from += 8;
    if (n & 4) memcpy(to, from, 4), to += 4, from += 4;
    if (n & 2) memcpy(to, from, 2), to += 2, from += 2;
    if (n & 1) *to = *from;
}

// storeLogicOp over a group walked rightward: eight pixels a step from the
// first live one. Only pixels from the first live one to the last are read
// or written: a step that would pass the last is taken over the last eight
// instead, the lanes done before masked off, and a group whose live pixels
// lie within fewer than eight goes through a copy of them. A dither row
// repeats every four pixels: one set of addends serves every step of the
// same phase. The colour entries of a step may run on into GlSpan.texels.
template <class F, int Op, bool Dither>
static bool logicOpRun(GLuint mask, GlSpan* s) {
    constexpr GLenum op = GL_CLEAR + Op;
    constexpr bool dither = Dither && logicReadsSource<op>;
    static_assert(offsetof(GlSpan, texels) == offsetof(GlSpan, colors) + sizeof(s->colors), "GlSpan: texels follow colors");
    if (s->pixelStep < 0 || !mask) return false;
    const int first = __builtin_clz(mask), n = 32 - __builtin_ctz(mask);
    const GLint* const d = s->dither;
    __m128i D[3] = {};
    if (dither) ditherLanes8<F>(d + (first & 3), D);
    uint8_t* const start = s->dest + first * F::bytes;
    const uint8_t* c = (const uint8_t*)s + offsetof(GlSpan, colors) + 4 * first;
    alignas(16) uint8_t b[32] = {};
    const int shortBytes = n - first < 8 ? (n - first) * F::bytes : 0;
    if (shortBytes) copyShort(b, start, shortBytes);
    uint8_t* q = shortBytes ? b : start;
    GLuint m = mask << first;  // bit 31: the step's first pixel
    GLuint bits = m >> 24;
    for (int left = n - first;;) {
        if (bits) logicWindow8<F, op, dither>(q, c, D, bits);
        if (left <= 8) break;
        left -= 8;
        m <<= 8;
        q += 8 * F::bytes;
        c += 32;
        bits = m >> 24;
        if (left < 8) {
            // The last eight pixels instead, the lanes done before masked off.
            q -= (8 - left) * F::bytes;
            c -= 4 * (8 - left);
            bits = m >> (32 - left);
            if (dither && (left & 3)) ditherLanes8<F>(d + ((n - 8) & 3), D);
        }
    }
    if (shortBytes) copyShort(start, b, shortBytes);
    if (dither) s->dither = d + n;
    return true;
}
