// Filtered textured span stages of the chain for the commonest textures: 2-D,
// without border, level 0 stored as 8-bit RGB, RGBA, luminance, luminance
// and alpha or intensity, or as 8-bit indexes of an RGB or RGBA palette;
// GL_LINEAR, and the four mipmap filters beside the magnification filter of
// their own kind (GL_LINEAR beside the linear ones, GL_NEAREST beside the
// nearest ones) and the nearest ones beside GL_LINEAR. One loop does four pixels a step in SSE2 lanes: the wrap,
// the texel addresses by the log2 width, the texel reads, the level of
// detail and both blends, with no procedure call or format switch per texel.
//
// Arithmetic (what any twin of these stages computes):
// - Coordinates are 16.16 texels of level 0. A run of up to 16 pixels
//   divides by q at its first pixel and at its last live pixel (the four
//   divisions of a group's two runs in one instruction) and steps linearly
//   between; the start and the steps are rounded to 16.16 by bias addition
//   in double precision, modulo 2^32 under GL_REPEAT (the mask keeps the
//   texel), held to +-32767 texels under GL_CLAMP.
// - Level d takes the coordinate shifted right arithmetically by level 0's
//   log2 size less level d's; GL_CLAMP holds it to [0, size x 65536].
// - Bilinear: u = s - 0x8000, texel u >> 16 and the next (masked under
//   GL_REPEAT; under GL_CLAMP -1 and the size take the border colour), the
//   16-bit fraction f = u & 0xFFFF. In 16-bit lanes of 8.8 fixed point each
//   blend of a and b is mulhi(a, 0xFFFF - f) + mulhi(b, f) (mulhi: the high
//   half of the unsigned product), texels entering as byte x 256: across
//   first, then down, then between the two levels. The result is
//   (v + 0x80) >> 8. A blend is within 0.52 of its byte value.
// - Level of detail: the scale L (level-0 texels squared a pixel) steps
//   linearly over the run; not above the texture's switch value (or not a
//   number) it is magnified: lambda 0, or level 0 through the magnification
//   filter where that is of the other kind; else lambda =
//   ((bits of L >> 8) & 0x7FFFFF) - 0x3F8000 (16.16, half the piecewise
//   linear log2 of L), held to the last level. The nearest level is
//   (lambda + 0x7FFF) >> 16; two levels are lambda >> 16 and the next (the
//   last level twice at the top), blended by lambda & 0xFFFF.
// - Nearest: texel s >> 16 of the level, masked or held to the level.

#include <string.h>
#include <emmintrin.h>
#include "raster/chaintex.h"
#include "raster/chaintexlanes.h"
#include "texture/texsample.h"

#define GL_TEX_INLINE inline __attribute__((always_inline))

namespace {

enum Source { SRC_RGB, SRC_RGBA, SRC_LUM, SRC_LUMALPHA, SRC_INTENSITY, SRC_INDEX8_RGB, SRC_INDEX8_RGBA };
enum Filter { FILTER_LINEAR, FILTER_NEAREST_MIPMAP_NEAREST, FILTER_LINEAR_MIPMAP_NEAREST,
              FILTER_NEAREST_MIPMAP_LINEAR, FILTER_LINEAR_MIPMAP_LINEAR };

constexpr int sourceBytes(int src) {
    return src == SRC_RGB ? 3 : src == SRC_RGBA ? 4 : src == SRC_LUMALPHA ? 2 : 1;
}
constexpr bool bilinearFilter(int f) {
    return f == FILTER_LINEAR || f == FILTER_LINEAR_MIPMAP_NEAREST || f == FILTER_LINEAR_MIPMAP_LINEAR;
}
constexpr bool twoLevelFilter(int f) { return f == FILTER_NEAREST_MIPMAP_LINEAR || f == FILTER_LINEAR_MIPMAP_LINEAR; }

// What a stage reads of the texture once a group.
struct FilterTexture {
    const GlTextureParams* p;
    const uint8_t* palette;  // entries of 3 or 4 bytes
    GLuint paletteMask;      // entries - 1
    bool repeatS, repeatT;
    __m128i border;          // the border colour as a texel word, in every lane
};

// Level d as the lanes read it.
struct LevelLanes {
    const uint8_t* data;
    __m128i shiftS, shiftT, log2w;  // shift counts
    __m128i wMask, hMask;           // size - 1
    __m128i wTop, hTop;             // size x 65536
};

// A level's lanes for coordinates in its own texels.
LevelLanes levelLanesAt(const GlMipmapLevel* l) {
    const __m128i none = _mm_setzero_si128();
    return {l->data,
            none,
            none,
            _mm_cvtsi32_si128(l->widthLog2),
            _mm_set1_epi32(l->innerWidth - 1),
            _mm_set1_epi32(l->innerHeight - 1),
            _mm_set1_epi32(l->innerWidth << 16),
            _mm_set1_epi32(l->innerHeight << 16)};
}

LevelLanes levelLanes(const GlTextureParams* p, GLint d) {
    const GlMipmapLevel* l0 = &p->levels[0];
    const GlMipmapLevel* l = &p->levels[d];
    return {l->data,
            _mm_cvtsi32_si128(l0->widthLog2 - l->widthLog2),
            _mm_cvtsi32_si128(l0->heightLog2 - l->heightLog2),
            _mm_cvtsi32_si128(l->widthLog2),
            _mm_set1_epi32(l->innerWidth - 1),
            _mm_set1_epi32(l->innerHeight - 1),
            _mm_set1_epi32(l->innerWidth << 16),
            _mm_set1_epi32(l->innerHeight << 16)};
}

GL_TEX_INLINE __m128i select(__m128i m, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }


// The stored texel at byte offset o as a word: source bytes in order, an
// index's palette entry.
template <int Src>
GL_TEX_INLINE GLuint storedWord(const FilterTexture& x, const uint8_t* data, GLuint o) {
    GLuint w = 0;
    switch (Src) {
    case SRC_RGB:
    case SRC_RGBA: memcpy(&w, data + o, 4); break;
    case SRC_LUMALPHA: {
        uint16_t h;
        memcpy(&h, data + o, 2);
        w = h;
        break;
    }
    case SRC_INDEX8_RGB: {
        const uint8_t* e = x.palette + (size_t)(data[o] & x.paletteMask) * 3;
        uint16_t h;
        memcpy(&h, e, 2);
        w = h | (GLuint)e[2] << 16;
        break;
    }
    case SRC_INDEX8_RGBA: memcpy(&w, x.palette + (size_t)(data[o] & x.paletteMask) * 4, 4); break;
    default: w = data[o]; break;
    }
    return w;
}

// Words of four stored texels as texel words R, G, B, A (the bytes past a
// format's components are left as they come).
template <int Src>
GL_TEX_INLINE __m128i texelWords(__m128i w) {
    if (Src == SRC_LUM || Src == SRC_INTENSITY || Src == SRC_LUMALPHA) {
        __m128i l = Src == SRC_LUMALPHA ? _mm_and_si128(w, _mm_set1_epi32(0xFF)) : w;
        l = _mm_or_si128(l, _mm_slli_epi32(l, 8));
        l = _mm_or_si128(l, _mm_slli_epi32(l, 16));
        if (Src == SRC_LUMALPHA)
            l = _mm_or_si128(_mm_and_si128(l, _mm_set1_epi32(0xFFFFFF)),
                             _mm_slli_epi32(_mm_and_si128(w, _mm_set1_epi32(0xFF00)), 16));
        return l;
    }
    return w;
}

// A texel index as a byte offset.
template <int Src>
GL_TEX_INLINE __m128i texelOffsets(__m128i index) {
    constexpr int b = sourceBytes(Src);
    if (b == 3) return _mm_add_epi32(index, _mm_slli_epi32(index, 1));
    if (b == 2) return _mm_slli_epi32(index, 1);
    if (b == 4) return _mm_slli_epi32(index, 2);
    return index;
}

// Four texels by their byte offsets: read one by one, as texel words.
template <int Src>
GL_TEX_INLINE __m128i gather4(const FilterTexture& x, const uint8_t* data, __m128i offsets) {
    // The offsets through memory: one load each, where extracting a lane
    // takes two instructions.
    alignas(16) GLuint o[4];
    _mm_store_si128((__m128i*)o, offsets);
    __asm__("" : "+m"(o));
    const __m128i w01 = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)storedWord<Src>(x, data, o[0])),
                                           _mm_cvtsi32_si128((int)storedWord<Src>(x, data, o[1])));
    const __m128i w23 = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)storedWord<Src>(x, data, o[2])),
                                           _mm_cvtsi32_si128((int)storedWord<Src>(x, data, o[3])));
    return texelWords<Src>(_mm_unpacklo_epi64(w01, w23));
}

// 16-bit fractions of four lanes spread over the channels of pixels 0, 1
// (lo) or 2, 3 (hi).
GL_TEX_INLINE __m128i spreadLo(__m128i f) {
    const __m128i x = _mm_unpacklo_epi32(f, f);
    return _mm_or_si128(x, _mm_slli_epi32(x, 16));
}
GL_TEX_INLINE __m128i spreadHi(__m128i f) {
    const __m128i x = _mm_unpackhi_epi32(f, f);
    return _mm_or_si128(x, _mm_slli_epi32(x, 16));
}

// mulhi(a, 0xFFFF - f) + mulhi(b, f).
GL_TEX_INLINE __m128i blend16(__m128i a, __m128i b, __m128i f) {
    return _mm_add_epi16(_mm_mulhi_epu16(a, _mm_xor_si128(f, _mm_set1_epi16(-1))), _mm_mulhi_epu16(b, f));
}

// Texel words as 8.8 channels: pixels 0, 1 and pixels 2, 3.
struct Lanes88 {
    __m128i lo, hi;
};
GL_TEX_INLINE Lanes88 widen(__m128i w) {
    const __m128i z = _mm_setzero_si128();
    return {_mm_unpacklo_epi8(z, w), _mm_unpacklo_epi8(z, _mm_srli_si128(w, 8))};
}
GL_TEX_INLINE __m128i narrow(Lanes88 v) {
    const __m128i half = _mm_set1_epi16(0x80);
    return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(v.lo, half), 8), _mm_srli_epi16(_mm_add_epi16(v.hi, half), 8));
}
GL_TEX_INLINE Lanes88 blendLanes(Lanes88 a, Lanes88 b, __m128i f) {
    return {blend16(a.lo, b.lo, spreadLo(f)), blend16(a.hi, b.hi, spreadHi(f))};
}

// The nearest texel of four pixels in a level.
template <int Src, bool Repeat>
GL_TEX_INLINE __m128i nearest4(const FilterTexture& x, const LevelLanes& l, __m128i S, __m128i T) {
    __m128i i = _mm_srai_epi32(_mm_sra_epi32(S, l.shiftS), 16);
    __m128i j = _mm_srai_epi32(_mm_sra_epi32(T, l.shiftT), 16);
    if (Repeat || x.repeatS) i = _mm_and_si128(i, l.wMask);
    else i = __glTexClampLanes(i, l.wMask);
    if (Repeat || x.repeatT) j = _mm_and_si128(j, l.hMask);
    else j = __glTexClampLanes(j, l.hMask);
    return gather4<Src>(x, l.data, texelOffsets<Src>(_mm_add_epi32(_mm_sll_epi32(j, l.log2w), i)));
}

// One axis of the bilinear rule: the two texels, the fraction, and under
// clamping the lanes whose texel is outside (all ones). Level 0 is not
// shifted.
struct Axis4 {
    __m128i i0, i1, f, out0, out1;
};
GL_TEX_INLINE Axis4 linearAxis4(__m128i s, __m128i shift, __m128i mask, __m128i top, bool repeat,
                                bool shifted = true) {
    if (shifted) s = _mm_sra_epi32(s, shift);
    if (!repeat) s = __glTexClampLanes(s, top);
    const __m128i u = _mm_sub_epi32(s, _mm_set1_epi32(0x8000));
    Axis4 a;
    a.i0 = _mm_srai_epi32(u, 16);
    a.f = _mm_and_si128(u, _mm_set1_epi32(0xFFFF));
    a.i1 = _mm_add_epi32(a.i0, _mm_set1_epi32(1));
    if (repeat) {
        a.i0 = _mm_and_si128(a.i0, mask), a.i1 = _mm_and_si128(a.i1, mask);
        a.out0 = a.out1 = _mm_setzero_si128();
    } else {
        a.out0 = _mm_srai_epi32(a.i0, 31), a.out1 = _mm_cmpgt_epi32(a.i1, mask);
        a.i0 = _mm_andnot_si128(a.out0, a.i0), a.i1 = _mm_andnot_si128(a.out1, a.i1);
    }
    return a;
}

// One row of the bilinear rule: two texels of four pixels blended across.
template <int Src, bool Repeat>
GL_TEX_INLINE Lanes88 bilinearRow(const FilterTexture& x, const uint8_t* row, const Axis4& u, __m128i c0, __m128i c1,
                                  __m128i outRow, __m128i wLo, __m128i wHi) {
    __m128i a = gather4<Src>(x, row, c0), b = gather4<Src>(x, row, c1);
    if (!Repeat) {
        a = select(_mm_or_si128(u.out0, outRow), x.border, a);
        b = select(_mm_or_si128(u.out1, outRow), x.border, b);
    }
    const Lanes88 wa = widen(a), wb = widen(b);
    return {blend16(wa.lo, wb.lo, wLo), blend16(wa.hi, wb.hi, wHi)};
}

// The same for 8-bit RGB and RGBA levels under GL_REPEAT when no second
// column wraps: both texels of a pixel in one 8-byte read at the first.
template <int Src>
GL_TEX_INLINE Lanes88 bilinearRowAdjacent(const uint8_t* row, __m128i c0, __m128i wLo, __m128i wHi) {
    alignas(16) GLuint o[4];
    _mm_store_si128((__m128i*)o, c0);
    __asm__("" : "+m"(o));
    const __m128i z = _mm_setzero_si128();
    const auto pair = [&](int k) { return _mm_unpacklo_epi8(z, _mm_loadl_epi64((const __m128i*)(row + o[k]))); };
    const __m128i p0 = pair(0), p1 = pair(1), p2 = pair(2), p3 = pair(3);
    const Lanes88 a = {_mm_unpacklo_epi64(p0, p1), _mm_unpacklo_epi64(p2, p3)};
    const Lanes88 b = Src == SRC_RGB ? Lanes88{_mm_unpacklo_epi64(_mm_srli_si128(p0, 6), _mm_srli_si128(p1, 6)),
                                               _mm_unpacklo_epi64(_mm_srli_si128(p2, 6), _mm_srli_si128(p3, 6))}
                                     : Lanes88{_mm_unpackhi_epi64(p0, p1), _mm_unpackhi_epi64(p2, p3)};
    return {blend16(a.lo, b.lo, wLo), blend16(a.hi, b.hi, wHi)};
}

// Luminance and intensity: every byte of a texel word is the one stored
// byte, so each blend is the same in every channel. The bytes are blended
// once a pixel, in the low 16 bits of its lane, and the result spread over
// the channels (what widening and blending the words gives, bit for bit).
constexpr bool oneChannel(int src) { return src == SRC_LUM || src == SRC_INTENSITY; }

// The stored bytes of four texels by their offsets, one a lane.
GL_TEX_INLINE __m128i gatherBytes4(const uint8_t* data, __m128i offsets) {
    alignas(16) GLuint o[4];
    _mm_store_si128((__m128i*)o, offsets);
    __asm__("" : "+m"(o));
    const __m128i w01 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(data[o[0]]), _mm_cvtsi32_si128(data[o[1]]));
    const __m128i w23 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(data[o[2]]), _mm_cvtsi32_si128(data[o[3]]));
    return _mm_unpacklo_epi64(w01, w23);
}

// mulhi(a, 0xFFFF - f) + mulhi(b, f) in the low 16 bits of 32-bit lanes
// (high halves zero).
GL_TEX_INLINE __m128i blendLow16(__m128i a, __m128i b, __m128i f) {
    return _mm_add_epi16(_mm_mulhi_epu16(a, _mm_xor_si128(f, _mm_set1_epi32(0xFFFF))), _mm_mulhi_epu16(b, f));
}

// A row of a one-channel level: the bytes at c0 and c1 (the border byte in
// the lanes of out0 and out1 under clamping) blended across, 8.8.
template <bool Clamped>
GL_TEX_INLINE __m128i oneChannelRow(const FilterTexture& x, const uint8_t* data, __m128i c0, __m128i c1, __m128i out0,
                                    __m128i out1, __m128i f) {
    __m128i a = gatherBytes4(data, c0), b = gatherBytes4(data, c1);
    if (Clamped) {
        const __m128i border = _mm_and_si128(x.border, _mm_set1_epi32(0xFF));
        a = select(out0, border, a), b = select(out1, border, b);
    }
    return blendLow16(_mm_slli_epi32(a, 8), _mm_slli_epi32(b, 8), f);
}

// The bilinear texel of four pixels in a level, 8.8.
template <int Src, bool Repeat>
GL_TEX_INLINE Lanes88 bilinear4(const FilterTexture& x, const LevelLanes& l, __m128i S, __m128i T) {
    const Axis4 u = linearAxis4(S, l.shiftS, l.wMask, l.wTop, Repeat || x.repeatS);
    const Axis4 v = linearAxis4(T, l.shiftT, l.hMask, l.hTop, Repeat || x.repeatT);
    if (oneChannel(Src)) {
        const __m128i c0 = u.i0, c1 = u.i1;
        const __m128i r0 = _mm_sll_epi32(v.i0, l.log2w), r1 = _mm_sll_epi32(v.i1, l.log2w);
        const bool clamped = !Repeat && (!x.repeatS || !x.repeatT);
        const __m128i top = clamped ? oneChannelRow<true>(x, l.data, _mm_add_epi32(r0, c0), _mm_add_epi32(r0, c1),
                                                          _mm_or_si128(u.out0, v.out0), _mm_or_si128(u.out1, v.out0), u.f)
                                    : oneChannelRow<false>(x, l.data, _mm_add_epi32(r0, c0), _mm_add_epi32(r0, c1),
                                                           u.out0, u.out1, u.f);
        const __m128i bottom = clamped ? oneChannelRow<true>(x, l.data, _mm_add_epi32(r1, c0), _mm_add_epi32(r1, c1),
                                                             _mm_or_si128(u.out0, v.out1), _mm_or_si128(u.out1, v.out1),
                                                             u.f)
                                       : oneChannelRow<false>(x, l.data, _mm_add_epi32(r1, c0), _mm_add_epi32(r1, c1),
                                                              u.out0, u.out1, u.f);
        const __m128i w = blendLow16(top, bottom, v.f);
        return {spreadLo(w), spreadHi(w)};
    }
    const __m128i c0 = texelOffsets<Src>(u.i0), c1 = texelOffsets<Src>(u.i1);
    const __m128i wLo = spreadLo(u.f), wHi = spreadHi(u.f);
    // Rows as byte offsets from the level's data.
    const __m128i r0 = texelOffsets<Src>(_mm_sll_epi32(v.i0, l.log2w)), r1 = texelOffsets<Src>(_mm_sll_epi32(v.i1, l.log2w));
    const bool clamped = !Repeat && (!x.repeatS || !x.repeatT);
    if ((Src == SRC_RGB || Src == SRC_RGBA) && !clamped &&
        !_mm_movemask_epi8(_mm_cmpeq_epi32(u.i0, l.wMask))) {
        const Lanes88 top = bilinearRowAdjacent<Src>(l.data, _mm_add_epi32(r0, c0), wLo, wHi);
        const Lanes88 bottom = bilinearRowAdjacent<Src>(l.data, _mm_add_epi32(r1, c0), wLo, wHi);
        return blendLanes(top, bottom, v.f);
    }
    const Lanes88 top = clamped ? bilinearRow<Src, false>(x, l.data, u, _mm_add_epi32(r0, c0), _mm_add_epi32(r0, c1),
                                                          v.out0, wLo, wHi)
                                : bilinearRow<Src, true>(x, l.data, u, _mm_add_epi32(r0, c0), _mm_add_epi32(r0, c1),
                                                         v.out0, wLo, wHi);
    const Lanes88 bottom = clamped ? bilinearRow<Src, false>(x, l.data, u, _mm_add_epi32(r1, c0),
                                                             _mm_add_epi32(r1, c1), v.out1, wLo, wHi)
                                   : bilinearRow<Src, true>(x, l.data, u, _mm_add_epi32(r1, c0),
                                                            _mm_add_epi32(r1, c1), v.out1, wLo, wHi);
    return blendLanes(top, bottom, v.f);
}

template <int Src, int Flt, bool Repeat>
GL_TEX_INLINE Lanes88 sampleLevel88(const FilterTexture& x, const LevelLanes& l, __m128i S, __m128i T) {
    if (bilinearFilter(Flt)) return bilinear4<Src, Repeat>(x, l, S, T);
    return widen(nearest4<Src, Repeat>(x, l, S, T));
}

// Level lanes of the levels last asked for.
struct LevelCache {
    const GlTextureParams* p;
    GLint d[2];
    LevelLanes l[2];
    explicit LevelCache(const GlTextureParams* t) : p(t), d{-1, -1} {}
    const LevelLanes& get(int k, GLint level) {
        if (d[k] != level) d[k] = level, l[k] = levelLanes(p, level);
        return l[k];
    }
};

// Lambda of four pixels' scales L, held to [0, the last level]; the
// magnified lanes (all ones in *minified where not) take 0.
GL_TEX_INLINE __m128i lambda4(const GlTextureParams* p, __m128 L, __m128i* minifiedLanes) {
    const __m128i bits = _mm_castps_si128(L);
    __m128i lambda = _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(bits, 8), _mm_set1_epi32(0x7FFFFF)),
                                   _mm_set1_epi32(0x3F8000));
    const __m128i minified = _mm_castps_si128(_mm_cmpgt_ps(L, _mm_set1_ps(p->switchValue)));
    *minifiedLanes = minified;
    lambda = _mm_and_si128(lambda, minified);
    const __m128i top = _mm_set1_epi32(p->maxLevel << 16);
    return select(_mm_cmpgt_epi32(lambda, top), top, lambda);
}

// The level a filter reads first at lambda: the nearest one, or the lower
// of two; with a magnification filter of the other kind -1 where magnified.
template <int Flt, bool MagOther>
GL_TEX_INLINE __m128i firstLevel4(__m128i lambda, __m128i minified) {
    const __m128i d = twoLevelFilter(Flt) ? _mm_srai_epi32(lambda, 16)
                                          : _mm_srai_epi32(_mm_add_epi32(lambda, _mm_set1_epi32(0x7FFF)), 16);
    return MagOther ? _mm_or_si128(d, _mm_xor_si128(minified, _mm_set1_epi32(-1))) : d;
}

// Texel words of four magnified pixels under a magnification filter of the
// other kind than the minification's: level 0.
template <int Src, int Flt, bool Repeat>
GL_TEX_INLINE __m128i magnifiedTexels4(const FilterTexture& x, const LevelLanes& l0, __m128i S, __m128i T) {
    if (bilinearFilter(Flt)) return nearest4<Src, Repeat>(x, l0, S, T);
    return narrow(bilinear4<Src, Repeat>(x, l0, S, T));
}

// Texel words of four pixels whose first level is d (lanes a and b: level
// d and the one above, or the last level twice).
template <int Src, int Flt, bool Repeat>
GL_TEX_INLINE __m128i levelTexels4(const FilterTexture& x, const LevelLanes& a, const LevelLanes& b, __m128i S,
                                   __m128i T, __m128i lambda) {
    if (!twoLevelFilter(Flt))
        return Flt == FILTER_NEAREST_MIPMAP_NEAREST ? nearest4<Src, Repeat>(x, a, S, T)
                                                    : narrow(bilinear4<Src, Repeat>(x, a, S, T));
    const Lanes88 lo = sampleLevel88<Src, Flt, Repeat>(x, a, S, T);
    const Lanes88 hi = sampleLevel88<Src, Flt, Repeat>(x, b, S, T);
    return narrow(blendLanes(lo, hi, _mm_and_si128(lambda, _mm_set1_epi32(0xFFFF))));
}

// Texel words of four pixels at S, T with the scale L (lanes), their levels
// lane by lane.
template <int Src, int Flt, bool MagOther, bool Repeat>
GL_TEX_INLINE __m128i texels4(const FilterTexture& x, LevelCache& levels, __m128i S, __m128i T, __m128 L) {
    if (Flt == FILTER_LINEAR) return narrow(bilinear4<Src, Repeat>(x, levels.get(0, 0), S, T));
    const GlTextureParams* p = x.p;
    __m128i minified;
    const __m128i lambda = lambda4(p, L, &minified);
    const __m128i level = firstLevel4<Flt, MagOther>(lambda, minified);
    alignas(16) GLint levelOf[4];
    _mm_store_si128((__m128i*)levelOf, level);
    __m128i result = _mm_setzero_si128();
    int left = 0xFFFF;  // byte lanes not yet done
    do {
        const GLint d = levelOf[__builtin_ctz((unsigned)left) >> 2];
        const __m128i same = _mm_cmpeq_epi32(level, _mm_set1_epi32(d));
        const __m128i w = MagOther && d < 0
                              ? magnifiedTexels4<Src, Flt, Repeat>(x, levels.get(0, 0), S, T)
                              : levelTexels4<Src, Flt, Repeat>(x, levels.get(0, d),
                                                               levels.get(1, d < p->maxLevel ? d + 1 : d), S, T, lambda);
        const int lanes = _mm_movemask_epi8(same);
        if (lanes == 0xFFFF) return w;
        result = select(same, w, result);
        left &= ~lanes;
    } while (left);
    return result;
}

// Texel words of lanes stored at pixel positions: 3 or 4 bytes apart.
template <int Bytes>
GL_TEX_INLINE void storeTexels(uint8_t* out, __m128i w) {
    if (Bytes == 4) {
        _mm_storeu_si128((__m128i*)out, w);
        return;
    }
    GLint v[4] = {_mm_cvtsi128_si32(w), _mm_cvtsi128_si32(_mm_srli_si128(w, 4)), _mm_cvtsi128_si32(_mm_srli_si128(w, 8)),
                  _mm_cvtsi128_si32(_mm_srli_si128(w, 12))};
    for (int k = 0; k < 4; ++k) memcpy(out + 3 * k, &v[k], 4);
}

// A run: 16.16 s, t and their steps, the level of detail and its step, the
// first pixel and the number of pixels up to its last live one.
struct FilterRun {
    GLint s, t, ds, dt;
    GLfloat L, dL;
    int first, count;
};

// Floats s, t, ds, dt in texels as 16.16: held to +-32767 where clamped
// (lo, hi), then rounded by bias addition, the low word taken.
inline void fixedRun(FilterRun* r, __m128 v, __m128 lo, __m128 hi) {
    v = _mm_min_ps(_mm_max_ps(v, lo), hi);
    const __m128d bias = _mm_set1_pd(103079215104.0);  // 1.5 x 2^36: the last mantissa bit is 2^-16
    const __m128i a = _mm_castpd_si128(_mm_add_pd(_mm_cvtps_pd(v), bias));
    const __m128i b = _mm_castpd_si128(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), bias));
    _mm_storeu_si128((__m128i*)&r->s, _mm_unpacklo_epi64(_mm_shuffle_epi32(a, 0x08), _mm_shuffle_epi32(b, 0x08)));
}

// The group's runs; answers how many. Affine: one run of the set-up's 16.16
// values. q constant: one run. Otherwise each half of the group with live
// pixels, divided at its first pixel and at its last live one.
int filterRuns(GLuint mask, const GlSpan* sp, bool affine, GLfloat sx, GLfloat sy, const FilterTexture& x,
               FilterRun runs[2]) {
    static_assert(offsetof(FilterRun, dt) == offsetof(FilterRun, s) + 12, "FilterRun: s, t, ds, dt in a row");
    const int last = 31 - __builtin_ctz(mask);
    if (affine) {
        runs[0] = {sp->s, sp->t, sp->sStep, sp->tStep, 0.0f, 0.0f, 0, last + 1};
        return 1;
    }
    const GLfloat inf = __builtin_inff();
    const __m128 lo = _mm_setr_ps(x.repeatS ? -inf : -32767.0f, x.repeatT ? -inf : -32767.0f,
                                  x.repeatS ? -inf : -32767.0f, x.repeatT ? -inf : -32767.0f);
    const __m128 hi = _mm_sub_ps(_mm_setzero_ps(), lo);
    const __m128 scale = _mm_setr_ps(sx, sy, sx, sy);
    const GLfloat sq = sp->texS, tq = sp->texT, q = sp->texQ, r = sp->texLod;
    if (sp->texQStep == 0.0f) {
        const GLfloat w = 1.0f / __glTexPositiveQ(q);
        runs[0].L = r * w, runs[0].dL = sp->texLodStep * w;
        runs[0].first = 0, runs[0].count = last + 1;
        fixedRun(&runs[0],
                 _mm_mul_ps(_mm_setr_ps(sq, tq, sp->texSStep, sp->texTStep), _mm_mul_ps(scale, _mm_set1_ps(w))), lo,
                 hi);
        return 1;
    }
    // Pixel distances of the four division points: each half's first pixel
    // and its last live pixel (0 .. 15 within it).
    const GLuint m0 = mask & 0xFFFF0000u, m1 = mask << 16;
    const int last0 = m0 ? 31 - __builtin_ctz(m0) : 0, last1 = m1 ? 31 - __builtin_ctz(m1) : 0;
    const __m128 k = _mm_setr_ps(0.0f, (GLfloat)last0, 16.0f, (GLfloat)(16 + last1));
    const __m128 qk = _mm_max_ps(_mm_add_ps(_mm_set1_ps(q), _mm_mul_ps(k, _mm_set1_ps(sp->texQStep))),
                                 _mm_set1_ps(FLT_MIN));
    const __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), qk);
    alignas(16) GLfloat S[4], T[4], L[4];
    _mm_store_ps(S, _mm_mul_ps(_mm_add_ps(_mm_set1_ps(sq), _mm_mul_ps(k, _mm_set1_ps(sp->texSStep))), w));
    _mm_store_ps(T, _mm_mul_ps(_mm_add_ps(_mm_set1_ps(tq), _mm_mul_ps(k, _mm_set1_ps(sp->texTStep))), w));
    _mm_store_ps(L, _mm_mul_ps(_mm_add_ps(_mm_set1_ps(r), _mm_mul_ps(k, _mm_set1_ps(sp->texLodStep))), w));
    int count = 0;
    const int lasts[2] = {last0, last1};
    for (int h = 0; h < 2; ++h) {
        if (!(h ? m1 : m0)) continue;
        FilterRun& x0 = runs[count++];
        const GLfloat per = __glTexRunReciprocal[lasts[h]];
        const int a = 2 * h, b = a + 1;
        x0.first = 16 * h, x0.count = lasts[h] + 1;
        x0.L = L[a], x0.dL = (L[b] - L[a]) * per;
        fixedRun(&x0, _mm_mul_ps(_mm_setr_ps(S[a], T[a], (S[b] - S[a]) * per, (T[b] - T[a]) * per), scale), lo, hi);
    }
    return count;
}

// The border colour as a texel word of the source (red for luminance and
// intensity, red and alpha for luminance and alpha, the index red x 255 for
// a palette).
template <int Src>
GLuint borderWord(const FilterTexture& x) {
    // Bytes (GLint)(c x 255 + 0.5) of colours in [0, 1].
    const __m128 c = _mm_loadu_ps(x.p->state.borderColor);
    const __m128i i = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i h = _mm_packs_epi32(i, i);
    const GLuint rgba = (GLuint)_mm_cvtsi128_si32(_mm_packus_epi16(h, h));
    GLuint w;
    switch (Src) {
    case SRC_LUM:
    case SRC_INTENSITY: w = rgba & 0xFF; break;
    case SRC_LUMALPHA: w = (rgba & 0xFF) | (rgba >> 16 & 0xFF00); break;
    case SRC_INDEX8_RGB:
    case SRC_INDEX8_RGBA: {
        const uint8_t b[4] = {(uint8_t)rgba, (uint8_t)(rgba >> 8), (uint8_t)(rgba >> 16), (uint8_t)(rgba >> 24)};
        return storedWord<Src>(x, b, 0);
    }
    default: w = rgba; break;
    }
    return (GLuint)_mm_cvtsi128_si32(texelWords<Src>(_mm_cvtsi32_si128((int)w)));
}

// A run's s and t of pixels 0 .. 3 and their steps over four pixels.
struct RunLanes {
    __m128i S, T, dS, dT;
};
GL_TEX_INLINE RunLanes runLanes(const FilterRun& run) {
    const __m128i st = _mm_loadu_si128((const __m128i*)&run.s);
    return {__glTexRamp4(st, _mm_srli_si128(st, 8)), __glTexRamp4(_mm_srli_si128(st, 4), _mm_srli_si128(st, 12)),
            _mm_slli_epi32(_mm_shuffle_epi32(st, 0xAA), 2), _mm_slli_epi32(_mm_shuffle_epi32(st, 0xFF), 2)};
}

// Texels of a group's pixels (`bytes` apart) moved to those of its live
// pixels only, packed.
inline void packLiveTexels(GLuint mask, uint8_t* out, GLint bytes) {
    const GLuint dead = ~mask;
    if (!(dead & (dead + 1))) return;
    uint8_t* to = out;
    const uint8_t* from = out;
    for (GLuint m = mask; m; m <<= 1, from += bytes) {
        if (!(m & 0x80000000u)) continue;
        if (to != from) memcpy(to, from, 4);
        to += bytes;
    }
}

// GL_LINEAR over a run of level 0, each axis in one of three modes for the
// whole run. Live: masked as under GL_REPEAT (also a clamped axis whose
// every pixel's texel pair lies inside the level: there clamping and the
// border change nothing, and the mask keeps every index). Clamped: held and
// the border taken lane by lane. Edge: a clamped axis whose every pixel lies
// at or past one edge (s <= 0, or s >= the size): the coordinate is held to
// that edge, so every pixel has the pair (-1, 0) or (size - 1, size), one of
// them the border, at fraction 0x8000.
enum AxisMode { AXIS_LIVE, AXIS_CLAMPED, AXIS_EDGE };

// An edge axis as the lanes use it: the texel inside as a byte offset (a
// column) or a row's byte offset, and the 16-bit weights of that texel and
// of the border (0x7FFF and 0x8000 at the high edge, the other way at the
// low one).
struct EdgeAxis {
    __m128i offset, wInside, wBorder;
};

// A clamped axis's mode over lanes v, v + d, ..., v + (n - 1) d of a side
// whose size x 65536 is top; *high whether an edge is the high one. Live
// needs every lane in [0x8000, top - 0x8000): texels u >> 16 and the next
// both in [0, size). The lanes step modulo 2^32: a run whose last lane
// leaves the 32-bit range is clamped lane by lane, as it wraps.
GL_TEX_INLINE int clampedAxisMode(GLint v, GLint d, int n, GLint top, bool* high) {
    GLint step, last;
    if (__builtin_mul_overflow(d, n - 1, &step) || __builtin_add_overflow(v, step, &last)) return AXIS_CLAMPED;
    const GLint lo = d < 0 ? last : v, hi = d < 0 ? v : last;
    if (lo >= 0x8000 && hi < top - 0x8000) return AXIS_LIVE;
    *high = lo >= top;
    return *high || hi <= 0 ? AXIS_EDGE : AXIS_CLAMPED;
}

// An edge axis of a side of `size` texels (rows of 2^rowShift texels).
template <int Src>
EdgeAxis edgeAxis(bool high, GLint size, GLint rowShift) {
    const GLint inside = high ? size - 1 : 0;
    return {texelOffsets<Src>(_mm_set1_epi32(inside << rowShift)), _mm_set1_epi16(high ? (short)0x7FFF : (short)0x8000),
            _mm_set1_epi16(high ? (short)0x8000 : (short)0x7FFF)};
}

// The bilinear texel of four pixels in level 0 by axis modes (what bilinear4
// gives them, bit for bit), 8.8.
template <int Src, int ModeS, int ModeT>
GL_TEX_INLINE Lanes88 bilinearModes(const FilterTexture& x, const LevelLanes& l, const EdgeAxis& es,
                                    const EdgeAxis& et, __m128i S, __m128i T) {
    static_assert(ModeS != AXIS_EDGE || ModeT != AXIS_EDGE, "a run at two edges is one texel");
    const __m128i none = _mm_setzero_si128();
    Axis4 u = {}, v = {};
    __m128i c0 = none, c1 = none, wLo = none, wHi = none, r0 = none, r1 = none;
    if (ModeS != AXIS_EDGE) {
        u = linearAxis4(S, none, l.wMask, l.wTop, ModeS == AXIS_LIVE, false);
        c0 = texelOffsets<Src>(u.i0), c1 = texelOffsets<Src>(u.i1);
        wLo = spreadLo(u.f), wHi = spreadHi(u.f);
    }
    if (ModeT != AXIS_EDGE) {
        v = linearAxis4(T, none, l.hMask, l.hTop, ModeT == AXIS_LIVE, false);
        r0 = texelOffsets<Src>(_mm_sll_epi32(v.i0, l.log2w)), r1 = texelOffsets<Src>(_mm_sll_epi32(v.i1, l.log2w));
    }
    if (oneChannel(Src)) {
        const __m128i border1 = _mm_and_si128(x.border, _mm_set1_epi32(0xFF)), b88 = _mm_slli_epi32(border1, 8);
        const auto row1 = [&](__m128i r, __m128i outRow) -> __m128i {
            if (ModeS == AXIS_EDGE) {
                __m128i a = gatherBytes4(l.data, _mm_add_epi32(r, es.offset));
                if (ModeT == AXIS_CLAMPED) a = select(outRow, border1, a);
                return _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi32(a, 8), es.wInside), _mm_mulhi_epu16(b88, es.wBorder));
            }
            __m128i a = gatherBytes4(l.data, _mm_add_epi32(r, c0)), b = gatherBytes4(l.data, _mm_add_epi32(r, c1));
            if (ModeS == AXIS_CLAMPED && ModeT == AXIS_CLAMPED) {
                a = select(_mm_or_si128(u.out0, outRow), border1, a);
                b = select(_mm_or_si128(u.out1, outRow), border1, b);
            } else if (ModeS == AXIS_CLAMPED) {
                a = select(u.out0, border1, a), b = select(u.out1, border1, b);
            } else if (ModeT == AXIS_CLAMPED) {
                a = select(outRow, border1, a), b = select(outRow, border1, b);
            }
            return blendLow16(_mm_slli_epi32(a, 8), _mm_slli_epi32(b, 8), u.f);
        };
        __m128i w;
        if (ModeT == AXIS_EDGE)
            w = _mm_add_epi16(_mm_mulhi_epu16(row1(et.offset, none), et.wInside),
                              _mm_mulhi_epu16(blendLow16(b88, b88, u.f), et.wBorder));
        else
            w = blendLow16(row1(r0, v.out0), row1(r1, v.out1), v.f);
        return {spreadLo(w), spreadHi(w)};
    }
    const __m128i border = x.border;
    // A row of texels at row offsets r (lanes outside in `outRow` under a
    // clamped t) blended across.
    const auto row = [&](__m128i r, __m128i outRow) -> Lanes88 {
        if (ModeS == AXIS_EDGE) {
            __m128i a = gather4<Src>(x, l.data, _mm_add_epi32(r, es.offset));
            if (ModeT == AXIS_CLAMPED) a = select(outRow, border, a);
            const Lanes88 wa = widen(a);
            const __m128i b = _mm_mulhi_epu16(widen(border).lo, es.wBorder);
            return {_mm_add_epi16(_mm_mulhi_epu16(wa.lo, es.wInside), b),
                    _mm_add_epi16(_mm_mulhi_epu16(wa.hi, es.wInside), b)};
        }
        __m128i a = gather4<Src>(x, l.data, _mm_add_epi32(r, c0)), b = gather4<Src>(x, l.data, _mm_add_epi32(r, c1));
        if (ModeS == AXIS_CLAMPED && ModeT == AXIS_CLAMPED) {
            a = select(_mm_or_si128(u.out0, outRow), border, a), b = select(_mm_or_si128(u.out1, outRow), border, b);
        } else if (ModeS == AXIS_CLAMPED) {
            a = select(u.out0, border, a), b = select(u.out1, border, b);
        } else if (ModeT == AXIS_CLAMPED) {
            a = select(outRow, border, a), b = select(outRow, border, b);
        }
        const Lanes88 wa = widen(a), wb = widen(b);
        return {blend16(wa.lo, wb.lo, wLo), blend16(wa.hi, wb.hi, wHi)};
    };
    // Both texels of each pixel in one read where nothing is outside and no
    // second column wraps.
    const bool adjacent = (Src == SRC_RGB || Src == SRC_RGBA) && ModeS == AXIS_LIVE && ModeT != AXIS_CLAMPED &&
                          !_mm_movemask_epi8(_mm_cmpeq_epi32(u.i0, l.wMask));
    if (ModeT == AXIS_EDGE) {
        const Lanes88 in = adjacent ? bilinearRowAdjacent<Src>(l.data, _mm_add_epi32(et.offset, c0), wLo, wHi)
                                    : row(et.offset, none);
        const __m128i wb = widen(border).lo;
        const Lanes88 out = {blend16(wb, wb, wLo), blend16(wb, wb, wHi)};
        return {_mm_add_epi16(_mm_mulhi_epu16(in.lo, et.wInside), _mm_mulhi_epu16(out.lo, et.wBorder)),
                _mm_add_epi16(_mm_mulhi_epu16(in.hi, et.wInside), _mm_mulhi_epu16(out.hi, et.wBorder))};
    }
    if (adjacent) {
        const Lanes88 top = bilinearRowAdjacent<Src>(l.data, _mm_add_epi32(r0, c0), wLo, wHi);
        const Lanes88 bottom = bilinearRowAdjacent<Src>(l.data, _mm_add_epi32(r1, c0), wLo, wHi);
        return blendLanes(top, bottom, v.f);
    }
    return blendLanes(row(r0, v.out0), row(r1, v.out1), v.f);
}

// A run's pixels (from o) under GL_LINEAR by axis modes.
template <int Src, int ModeS, int ModeT>
__attribute__((noinline)) void linearModesRun(const FilterTexture& x, const LevelLanes& l, const EdgeAxis& es,
                                              const EdgeAxis& et, const FilterRun& run, uint8_t* o, GLint bytes) {
    RunLanes r = runLanes(run);
    for (int i = 0; i < run.count; i += 4, o += 4 * bytes) {
        const __m128i w = narrow(bilinearModes<Src, ModeS, ModeT>(x, l, es, et, r.S, r.T));
        if (bytes == 4) storeTexels<4>(o, w);
        else storeTexels<3>(o, w);
        r.S = _mm_add_epi32(r.S, r.dS), r.T = _mm_add_epi32(r.T, r.dT);
    }
}

// A run at both edges: one texel throughout, of the texel at the corner
// inside and the border (what bilinearModes gives at two edges). Three-byte
// texels are stored by the 48 bytes of 16 of them.
template <int Src>
__attribute__((noinline)) void linearCornerRun(const FilterTexture& x, const uint8_t* data, const EdgeAxis& es,
                                               const EdgeAxis& et, int count, uint8_t* o, GLint bytes) {
    const GLuint at = (GLuint)_mm_cvtsi128_si32(_mm_add_epi32(es.offset, et.offset));
    const __m128i in = widen(texelWords<Src>(_mm_cvtsi32_si128((int)storedWord<Src>(x, data, at)))).lo;
    const __m128i b = widen(x.border).lo;
    const __m128i rowIn = _mm_add_epi16(_mm_mulhi_epu16(in, es.wInside), _mm_mulhi_epu16(b, es.wBorder));
    const __m128i rowOut = blend16(b, b, _mm_set1_epi16((short)0x8000));
    const __m128i v = _mm_add_epi16(_mm_mulhi_epu16(rowIn, et.wInside), _mm_mulhi_epu16(rowOut, et.wBorder));
    const __m128i w = _mm_shuffle_epi32(narrow({v, v}), 0);
    if (bytes == 4) {
        for (int i = 0; i < count; i += 4, o += 16) _mm_storeu_si128((__m128i*)o, w);
        return;
    }
    const GLuint t = (GLuint)_mm_cvtsi128_si32(w) & 0xFFFFFF;
    const GLint w0 = (GLint)(t | t << 24), w1 = (GLint)(t >> 8 | t << 16), w2 = (GLint)(t >> 16 | t << 8);
    const __m128i period[3] = {_mm_setr_epi32(w0, w1, w2, w0), _mm_setr_epi32(w1, w2, w0, w1),
                               _mm_setr_epi32(w2, w0, w1, w2)};
    for (int k = 0; 16 * k < 3 * count; ++k) _mm_storeu_si128((__m128i*)(o + 16 * k), period[k % 3]);
}

// A GL_LINEAR run of level l0 by the modes of its axes (AXIS_LIVE for a
// repeated one; high: at the high edge).
template <int Src>
GL_TEX_INLINE void linearModesOf(const FilterTexture& x, const GlMipmapLevel* l0, LevelLanes& l, bool& haveLanes, int ms,
                   bool highS, int mt, bool highT, const FilterRun& run, uint8_t* o, GLint bytes) {
    EdgeAxis es, et;  // read only by the loops of edge axes
    if (ms == AXIS_EDGE) es = edgeAxis<Src>(highS, l0->innerWidth, 0);
    if (mt == AXIS_EDGE) et = edgeAxis<Src>(highT, l0->innerHeight, l0->widthLog2);
    if (ms == AXIS_EDGE && mt == AXIS_EDGE) return linearCornerRun<Src>(x, l0->data, es, et, run.count, o, bytes);
    typedef void (*Loop)(const FilterTexture&, const LevelLanes&, const EdgeAxis&, const EdgeAxis&, const FilterRun&,
                         uint8_t*, GLint);
    static constexpr Loop loops[3][3] = {
        {linearModesRun<Src, AXIS_LIVE, AXIS_LIVE>, linearModesRun<Src, AXIS_LIVE, AXIS_CLAMPED>,
         linearModesRun<Src, AXIS_LIVE, AXIS_EDGE>},
        {linearModesRun<Src, AXIS_CLAMPED, AXIS_LIVE>, linearModesRun<Src, AXIS_CLAMPED, AXIS_CLAMPED>,
         linearModesRun<Src, AXIS_CLAMPED, AXIS_EDGE>},
        {linearModesRun<Src, AXIS_EDGE, AXIS_LIVE>, linearModesRun<Src, AXIS_EDGE, AXIS_CLAMPED>, nullptr}};
    if (!haveLanes) l = levelLanesAt(l0), haveLanes = true;
    loops[ms][mt](x, l, es, et, run, o, bytes);
}

// A GL_LINEAR run of level l0 (coordinates in its texels) with an axis or
// two under GL_CLAMP: the modes of its axes, then their loop.
template <int Src>
void linearClampedRun(const FilterTexture& x, const GlMipmapLevel* l0, LevelLanes& l, bool& haveLanes,
                      const FilterRun& run, uint8_t* o, GLint bytes) {
    const int n = (run.count + 3) & ~3;  // lanes computed
    bool highS = false, highT = false;
    const int ms = x.repeatS ? AXIS_LIVE : clampedAxisMode(run.s, run.ds, n, l0->innerWidth << 16, &highS);
    const int mt = x.repeatT ? AXIS_LIVE : clampedAxisMode(run.t, run.dt, n, l0->innerHeight << 16, &highT);
    linearModesOf<Src>(x, l0, l, haveLanes, ms, highS, mt, highT, run, o, bytes);
}

// A run's pixels (count, from o) whose first levels are those of a and b.
// Plain: every pixel minified and below the last level, so that lambda is
// its bits' value as it is.
template <int Src, int Flt, bool Repeat, bool Plain>
__attribute__((noinline)) void fixedLevelRun(const FilterTexture& x, const LevelLanes& a, const LevelLanes& b,
                                             __m128i S, __m128i T, __m128 L, __m128i dS, __m128i dT, __m128 dL,
                                             int count, uint8_t* o, GLint bytes) {
    for (int i = 0; i < count; i += 4, o += 4 * bytes) {
        __m128i minified, lambda;
        if (Plain)
            lambda = _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(_mm_castps_si128(L), 8), _mm_set1_epi32(0x7FFFFF)),
                                   _mm_set1_epi32(0x3F8000));
        else
            lambda = lambda4(x.p, L, &minified);
        const __m128i w = levelTexels4<Src, Flt, Repeat>(x, a, b, S, T, lambda);
        if (bytes == 4) storeTexels<4>(o, w);
        else storeTexels<3>(o, w);
        S = _mm_add_epi32(S, dS), T = _mm_add_epi32(T, dT), L = _mm_add_ps(L, dL);
    }
}

// Whether lanes u, u + d, ..., u + (n - 1) d (modulo 2^32) of an axis of
// `size` texels (a power of two up to 65536) all keep off its last texel
// (u >> 16 masked): no lane's second texel wraps to the first. Lanes that
// sweep 2048 texels or more a step are taken as not.
inline bool offLastTexel(GLint u, GLint d, int n, GLint size) {
    const GLuint ad = d < 0 ? 0u - (GLuint)d : (GLuint)d;
    if (ad >= 0x08000000u) return false;
    const GLuint span = ad * (GLuint)(n - 1), period = (GLuint)size << 16;  // period 0: 2^32
    const GLuint lo = ((GLuint)u - (d < 0 ? span : 0u)) & (period - 1), limit = period - 1 - 0xFFFF;
    return span < limit && lo < limit - span;
}

// GL_LINEAR of level 0 under GL_REPEAT over a run of RGB or RGBA texels
// (u = s - 0x8000, v = t - 0x8000 from o) that may wrap: each pixel's two
// texels of a row in one 8-byte read (what bilinear4 gives, bit for bit),
// the second row found lane by lane; a step with a lane in the last column
// goes by bilinear4. (Runs that keep off the wrap take linearSquaresRun.)
template <int Src, int Bytes>
__attribute__((noinline)) void linearRepeatRun(const FilterTexture& x, const LevelLanes& l, const GlMipmapLevel* l0,
                                               __m128i U, __m128i V, __m128i dU, __m128i dV, int count, uint8_t* o) {
    constexpr int b = sourceBytes(Src);
    const uint8_t* data = l0->data;
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i wMask = l.wMask, hMask = l.hMask, log2w = l.log2w;
    // 16-bit fractions (the low halves of lanes) over the channels of
    // pixels 0, 1 and 2, 3.
    const auto lo = [](__m128i f) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(f, 0x50), 0), 0);
    };
    const auto hi = [](__m128i f) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(f, 0xFA), 0), 0);
    };
    for (int i = 0; i < count; i += 4, o += 4 * Bytes) {
        alignas(16) GLuint at[8];
        const __m128i c = _mm_and_si128(_mm_srai_epi32(U, 16), wMask), r = _mm_and_si128(_mm_srai_epi32(V, 16), hMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(c, wMask))) {
            const __m128i half = _mm_set1_epi32(0x8000);
            storeTexels<Bytes>(o, narrow(bilinear4<Src, true>(x, l, _mm_add_epi32(U, half), _mm_add_epi32(V, half))));
            U = _mm_add_epi32(U, dU), V = _mm_add_epi32(V, dV);
            continue;
        }
        const __m128i r1 = _mm_and_si128(_mm_add_epi32(r, _mm_set1_epi32(1)), hMask);
        _mm_store_si128((__m128i*)at, texelOffsets<Src>(_mm_add_epi32(_mm_sll_epi32(r, log2w), c)));
        _mm_store_si128((__m128i*)(at + 4), texelOffsets<Src>(_mm_add_epi32(_mm_sll_epi32(r1, log2w), c)));
        __asm__("" : "+m"(at));
        const __m128i wLo = lo(U), wHi = hi(U);
        const __m128i z = _mm_setzero_si128();
        // A row blended across: the first and second texels of four pixels
        // (offsets k .. k + 3) as texel words, widened and blended.
        const auto across = [&](const uint8_t* row, int k) -> Lanes88 {
            const __m128 x01 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(row + at[k]))),
                                            (const __m64*)(row + at[k + 1]));
            const __m128 x23 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(row + at[k + 2]))),
                                            (const __m64*)(row + at[k + 3]));
            const __m128i a = _mm_castps_si128(_mm_shuffle_ps(x01, x23, 0x88));
            const __m128i s =
                b == 3 ? _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_srli_epi64(_mm_castps_si128(x01), 24)),
                                                         _mm_castsi128_ps(_mm_srli_epi64(_mm_castps_si128(x23), 24)), 0x88))
                       : _mm_castps_si128(_mm_shuffle_ps(x01, x23, 0xDD));
            return {_mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(z, a), _mm_xor_si128(wLo, ones)),
                                  _mm_mulhi_epu16(_mm_unpacklo_epi8(z, s), wLo)),
                    _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(z, a), _mm_xor_si128(wHi, ones)),
                                  _mm_mulhi_epu16(_mm_unpackhi_epi8(z, s), wHi))};
        };
        const Lanes88 top = across(data, 0), bottom = across(data, 4);
        const __m128i vLo = lo(V), vHi = hi(V);
        const __m128i w = narrow({_mm_add_epi16(_mm_mulhi_epu16(top.lo, _mm_xor_si128(vLo, ones)),
                                                _mm_mulhi_epu16(bottom.lo, vLo)),
                                  _mm_add_epi16(_mm_mulhi_epu16(top.hi, _mm_xor_si128(vHi, ones)),
                                                _mm_mulhi_epu16(bottom.hi, vHi))});
        if (Bytes == 4) {
            _mm_storeu_si128((__m128i*)o, w);
        } else {
            // In order: each texel's fourth byte is the next one's first.
            const GLint t[4] = {_mm_cvtsi128_si32(w), _mm_cvtsi128_si32(_mm_shuffle_epi32(w, 1)),
                                _mm_cvtsi128_si32(_mm_shuffle_epi32(w, 2)), _mm_cvtsi128_si32(_mm_shuffle_epi32(w, 3))};
            for (int k = 0; k < 4; ++k) memcpy(o + 3 * k, &t[k], 4);
        }
        U = _mm_add_epi32(U, dU), V = _mm_add_epi32(V, dV);
    }
}

// The first k (1 .. 4) texel words of w stored Bytes apart in order, a
// three-byte texel as a word (its fourth byte the next one's first) but the
// last one where exactEnd.
template <int Bytes>
GL_TEX_INLINE void storeTexelsOf(uint8_t* to, __m128i w, int k, bool exactEnd) {
    if (Bytes == 4) {
        if (k == 4) _mm_storeu_si128((__m128i*)to, w);
        else if (k >= 2) _mm_storel_epi64((__m128i*)to, w);
        if (k == 3) *(GLint*)(void*)(to + 8) = _mm_cvtsi128_si32(_mm_shuffle_epi32(w, 2));
        if (k == 1) {
            const GLint t0 = _mm_cvtsi128_si32(w);
            memcpy(to, &t0, 4);
        }
        return;
    }
    GLint t[4];
    t[0] = _mm_cvtsi128_si32(w);
    if (k > 1) t[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(w, 1));
    if (k > 2) t[2] = _mm_cvtsi128_si32(_mm_shuffle_epi32(w, 2));
    if (k > 3) t[3] = _mm_cvtsi128_si32(_mm_shuffle_epi32(w, 3));
    for (int j = 0; j < k - 1; j++) memcpy(to + 3 * j, &t[j], 4);
    uint8_t* last = to + 3 * (k - 1);
    if (exactEnd) {
        memcpy(last, &t[k - 1], 2);
        last[2] = (uint8_t)(t[k - 1] >> 16);
    } else {
        memcpy(last, &t[k - 1], 4);
    }
}

// GL_LINEAR of 8-bit RGB or RGBA texels over an affine run whose squares
// all lie whole in rows rowBytes apart from base (texel (c, r) at c x bytes
// + r x rowBytes, its right and upper neighbours at fixed offsets from it):
// the level where no pixel meets its last column or row, its padded copy
// under GL_REPEAT, or the level where a clamped axis keeps inside. Four
// pixels a step: the texel offsets from the masked column and row by one
// multiply-add (a row of under 32768 bytes), each pixel's two texels of a
// row in one 8-byte read. What bilinear4
// gives, bit for bit. Exact: exactly n texels written, the last step
// backing up over pixels done (a run of fewer than four computes four,
// lanes past its end inside the level too); else whole steps of four are
// written, three-byte texels as words (a span's texel buffer has room).
// Flat: dt is 0, every pixel on the same two rows with the same fraction.
template <int Src, int Bytes, bool Exact, bool Flat>
__attribute__((noinline)) void linearSquaresRun(const uint8_t* base, GLint rowBytes, GLint wMask, GLint hMask,
                                                GLint s, GLint t, GLint ds, GLint dt, int n, uint8_t* o) {
    constexpr int b = sourceBytes(Src);
    const GLuint v0 = (GLuint)t - 0x8000u;
    const uint8_t* row0 = Flat ? base + (size_t)(((GLint)v0 >> 16) & hMask) * (size_t)rowBytes : base;
    const uint8_t* row1 = row0 + rowBytes;
    const __m128i g = _mm_set1_epi16((short)v0);
    const __m128i ones = _mm_set1_epi32(-1);
    // 16-bit fractions (the low halves of lanes) over the channels of
    // pixels 0, 1 and 2, 3.
    const auto lo = [](__m128i f) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(f, 0x50), 0), 0);
    };
    const auto hi = [](__m128i f) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(f, 0xFA), 0), 0);
    };
    const __m128i cr = _mm_set1_epi32((int)((GLuint)wMask | (Flat ? 0u : (GLuint)hMask << 16)));
    const __m128i scale = _mm_set1_epi32(b | (Flat ? 0 : rowBytes << 16));
    const __m128i dU = _mm_set1_epi32((int)((GLuint)ds << 2)), dV = _mm_set1_epi32((int)((GLuint)dt << 2));
    // Lanes u, v (coordinates less half a texel) of pixels 0 .. 3.
    __m128i U = __glTexRamp4(_mm_cvtsi32_si128((int)((GLuint)s - 0x8000u)), _mm_cvtsi32_si128(ds));
    __m128i V = __glTexRamp4(_mm_cvtsi32_si128((int)((GLuint)t - 0x8000u)), _mm_cvtsi32_si128(dt));
    // The texel offsets of the lanes' pixels and their fractions in both
    // halves of a lane (and 0xFFFF less them).
    alignas(16) GLuint at[4];
    __m128i F, Fc;
    const auto offsets = [&]() {
        const __m128i ij =
            Flat ? _mm_srli_epi32(U, 16)
                 : _mm_or_si128(_mm_srli_epi32(U, 16), _mm_and_si128(V, _mm_set1_epi32((int)0xFFFF0000u)));
        _mm_store_si128((__m128i*)at, _mm_madd_epi16(_mm_and_si128(ij, cr), scale));
        __asm__("" : "+m"(at));
        F = _mm_shufflehi_epi16(_mm_shufflelo_epi16(U, 0xA0), 0xA0), Fc = _mm_xor_si128(F, ones);
    };
    // Two pixels' row blended across: both texels of each in one read,
    // separated and widened.
    const auto across = [&](const uint8_t* row, GLuint o0, GLuint o1, __m128i f, __m128i fc) -> __m128i {
        const __m128i x = _mm_castps_si128(
            _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(row + o0))), (const __m64*)(row + o1)));
        const __m128i z = _mm_setzero_si128();
        const __m128i a = _mm_shuffle_epi32(x, 0x88);
        const __m128i c = b == 3 ? _mm_shuffle_epi32(_mm_srli_epi64(x, 24), 0x88) : _mm_shuffle_epi32(x, 0xDD);
        return _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(z, a), fc), _mm_mulhi_epu16(_mm_unpacklo_epi8(z, c), f));
    };
    // Lanes k, k + 1 (spread over their channels by m), 8.8: across both
    // rows, then down.
    const auto pair = [&](int k, int m) -> __m128i {
        const __m128i f = _mm_shuffle_epi32(F, m), fc = _mm_shuffle_epi32(Fc, m);
        const __m128i top = across(row0, at[k], at[k + 1], f, fc), bottom = across(row1, at[k], at[k + 1], f, fc);
        const __m128i v = Flat ? g : (m == 0x50 ? lo(V) : hi(V));
        return _mm_add_epi16(_mm_mulhi_epu16(top, _mm_xor_si128(v, ones)), _mm_mulhi_epu16(bottom, v));
    };
    const auto back = [&](int k) {  // the lanes k pixels back
        U = _mm_sub_epi32(U, _mm_set1_epi32((int)((GLuint)k * (GLuint)ds)));
        if (!Flat) V = _mm_sub_epi32(V, _mm_set1_epi32((int)((GLuint)k * (GLuint)dt)));
    };
    int i = 0;
    for (; n - i >= 4; i += 4) {
        offsets();
        storeTexelsOf<Bytes>(o + i * Bytes, narrow({pair(0, 0x50), pair(2, 0xFA)}), 4, Exact && i + 4 == n);
        U = _mm_add_epi32(U, dU);
        if (!Flat) V = _mm_add_epi32(V, dV);
    }
    const int left = n - i;
    if (left == 3) {  // a step of four ending with the run (not exact: whole)
        if (Exact && n > 3) back(1), i = n - 4;
        offsets();
        const __m128i w = narrow({pair(0, 0x50), pair(2, 0xFA)});
        if (Exact && n == 3) storeTexelsOf<Bytes>(o, w, 3, true);
        else storeTexelsOf<Bytes>(o + i * Bytes, w, 4, Exact);
    } else if (left) {  // a pair ending with the run (a run of one from its pixel)
        if (Exact && left == 1 && n > 1) back(1), i = n - 2;
        offsets();
        const __m128i v = _mm_srli_epi16(_mm_add_epi16(pair(0, 0x50), _mm_set1_epi16(0x80)), 8);
        storeTexelsOf<Bytes>(o + i * Bytes, _mm_packus_epi16(v, v), Exact && n == 1 ? 1 : 2, Exact);
    }
}

// linearSquaresRun, flat where dt is 0.
template <int Src, int Bytes, bool Exact>
GL_TEX_INLINE void squaresRun(const uint8_t* base, GLint rowBytes, GLint wMask, GLint hMask, GLint s, GLint t, GLint ds,
                              GLint dt, int n, uint8_t* o) {
    if (dt) linearSquaresRun<Src, Bytes, Exact, false>(base, rowBytes, wMask, hMask, s, t, ds, dt, n, o);
    else linearSquaresRun<Src, Bytes, Exact, true>(base, rowBytes, wMask, hMask, s, t, ds, dt, n, o);
}

// GL_LINEAR texels of an affine run of level l (s, t, ds, dt in its 16.16
// texels, stepped modulo 2^32) through the lane rules (x.border set under
// GL_CLAMP). Exact: n at o, Bytes apart, 32 at most at a time through a
// copy; else (n at most 32) whole steps of four straight to o.
template <int Src, int Bytes, bool Exact>
__attribute__((noinline)) void linearAffineLanes(const FilterTexture& x, const GlMipmapLevel* l, GLint s, GLint t,
                                                 GLint ds, GLint dt, int n, uint8_t* o) {
    const bool repeatS = x.repeatS, repeatT = x.repeatT;
    LevelLanes lanes = levelLanesAt(l);
    bool haveLanes = true;
    alignas(16) uint8_t copy[Exact ? 32 * 4 + 16 : 1];  // storeTexels writes a fourth byte past three-byte texels
    while (n > 0) {
        const int count = n < 32 ? n : 32;
        const FilterRun run = {s, t, ds, dt, 0.0f, 0.0f, 0, count};
        uint8_t* to = Exact ? copy : o;
        if (!repeatS || !repeatT) {
            linearClampedRun<Src>(x, l, lanes, haveLanes, run, to, Bytes);
        } else {
            RunLanes r = runLanes(run);
            if (Src == SRC_RGB || Src == SRC_RGBA) {
                const __m128i half = _mm_set1_epi32(0x8000);
                linearRepeatRun<Src, Bytes>(x, lanes, l, _mm_sub_epi32(r.S, half), _mm_sub_epi32(r.T, half),
                                                   r.dS, r.dT, count, to);
            } else {
                for (int i = 0; i < count; i += 4) {
                    storeTexels<Bytes>(to + i * Bytes, narrow(bilinear4<Src, true>(x, lanes, r.S, r.T)));
                    r.S = _mm_add_epi32(r.S, r.dS), r.T = _mm_add_epi32(r.T, r.dT);
                }
            }
        }
        if (Exact) memcpy(o, to, (size_t)count * Bytes);
        o += count * Bytes, n -= count;
        s = (GLint)((GLuint)s + (GLuint)count * (GLuint)ds), t = (GLint)((GLuint)t + (GLuint)count * (GLuint)dt);
    }
}

// GL_LINEAR texels of an affine run of level l (s, t, ds, dt in its 16.16
// texels, stepped modulo 2^32, its count n): exactly n at o, Bytes apart. RGB and RGBA
// runs whose squares all lie whole in the level or its padded copy take
// linearSquaresRun, the others the lane rules. Not Exact: as linearSquaresRun.
// lanes0: l's lanes where haveLanes (else found and kept there).
template <int Src, int Bytes, bool Exact>
GL_TEX_INLINE void linearAffine(const FilterTexture& x, const GlMipmapLevel* l, const FilterRun& run, uint8_t* o,
                                LevelLanes& lanes0, bool& haveLanes) {
    const GLint s = run.s, t = run.t, ds = run.ds, dt = run.dt;
    const int n = run.count;
    if (n <= 0) return;
    constexpr bool squares = Src == SRC_RGB || Src == SRC_RGBA;
    const GLint w = l->innerWidth, h = l->innerHeight;
    const int lanes = Exact ? (n < 4 ? 4 : n) : (n + 3) & ~3;  // pixels computed
    // Whether every square lies whole in the rows (the padded copy's where
    // the level has one, else a repeated axis keeps off its last texel) and
    // their offsets fit linearSquaresRun; then the run over them.
    const auto squaresFit = [&](bool repeatS, bool repeatT) {
        const uint8_t* padded = l->padded;
        const GLint rowBytes = (padded ? w + 1 : w) * sourceBytes(Src);
        if (rowBytes >= 0x8000 || h > 0x8000) return false;
        if (padded) return true;
        return (!repeatS || offLastTexel((GLint)((GLuint)s - 0x8000u), ds, lanes, w)) &&
               (!repeatT || offLastTexel((GLint)((GLuint)t - 0x8000u), dt, lanes, h));
    };
    const auto squaresOf = [&]() {
        const uint8_t* padded = l->padded;
        const GLint rowBytes = (padded ? w + 1 : w) * sourceBytes(Src);
        squaresRun<Src, Bytes, Exact>(padded ? padded : l->data, rowBytes, w - 1, h - 1, s, t, ds, dt, n, o);
    };
    if (!x.repeatS || !x.repeatT) {
        bool highS = false, highT = false;
        const int ms = x.repeatS ? AXIS_LIVE : clampedAxisMode(s, ds, lanes, w << 16, &highS);
        const int mt = x.repeatT ? AXIS_LIVE : clampedAxisMode(t, dt, lanes, h << 16, &highT);
        if (squares && ms == AXIS_LIVE && mt == AXIS_LIVE && squaresFit(x.repeatS, x.repeatT)) return squaresOf();
        if (!Exact) return linearModesOf<Src>(x, l, lanes0, haveLanes, ms, highS, mt, highT, run, o, Bytes);
    } else if (squares && squaresFit(true, true)) {
        return squaresOf();
    }
    linearAffineLanes<Src, Bytes, Exact>(x, l, s, t, ds, dt, n, o);
}

// GL_LINEAR (level 0): each run of the group through linearAffine, from the
// group's first live pixel (whose texel goes first): a group whose live
// pixels are all adjacent needs no packing after.
template <int Src>
__attribute__((noinline)) void spanLinear(GLuint mask, GlSpan* sp, const FilterTexture& x) {
    const GlMipmapLevel* l0 = &x.p->levels[0];
    const GLint bytes = sp->context->chain.texAlpha ? 4 : 3;
    FilterRun runs[2];
    const int n = filterRuns(mask, sp, !sp->context->chain.texFloat, 1.0f, 1.0f, x, runs);
    const int lead = __builtin_clz(mask);  // dead pixels before the first live one
    LevelLanes lanes;
    bool haveLanes = false;
    for (int k = 0; k < n; ++k) {
        FilterRun& run = runs[k];
        if (lead > run.first) {
            const int skip = lead - run.first;
            run.s = (GLint)((GLuint)run.s + (GLuint)skip * (GLuint)run.ds);
            run.t = (GLint)((GLuint)run.t + (GLuint)skip * (GLuint)run.dt);
            run.first = lead, run.count -= skip;
        }
        uint8_t* o = sp->texels + (run.first - lead) * bytes;
        if (bytes == 4) linearAffine<Src, 4, false>(x, l0, run, o, lanes, haveLanes);
        else linearAffine<Src, 3, false>(x, l0, run, o, lanes, haveLanes);
    }
    packLiveTexels(mask << lead, sp->texels, bytes);
}

template <int Src, int Flt, bool MagOther, bool Repeat>
void spanFilteredRuns(GLuint mask, GlSpan* sp, FilterTexture& x) {
    const GlContext* gc = sp->context;
    const GlTextureParams* p = x.p;
    const GlMipmapLevel* l0 = &p->levels[0];
    const GLint bytes = gc->chain.texAlpha ? 4 : 3;
    // Mipmapped textures come in whole-texture units, the others in texels.
    const bool mipmapped = Flt != FILTER_LINEAR;
    const GLfloat sx = mipmapped ? l0->innerWidthF : 1.0f, sy = mipmapped ? l0->innerHeightF : 1.0f;
    LevelCache levels(p);
    uint8_t* out = sp->texels;
    FilterRun runs[2];
    const int n = filterRuns(mask, sp, !gc->chain.texFloat, sx, sy, x, runs);
    for (int r = 0; r < n; ++r) {
        const FilterRun& run = runs[r];
        const __m128i st = _mm_loadu_si128((const __m128i*)&run.s);
        __m128i S = __glTexRamp4(st, _mm_srli_si128(st, 8)), T = __glTexRamp4(_mm_srli_si128(st, 4), _mm_srli_si128(st, 12));
        const __m128i dS = _mm_slli_epi32(_mm_shuffle_epi32(st, 0xAA), 2), dT = _mm_slli_epi32(_mm_shuffle_epi32(st, 0xFF), 2);
        __m128 L = _mm_add_ps(_mm_set1_ps(run.L), _mm_mul_ps(_mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f), _mm_set1_ps(run.dL)));
        const __m128 dL = _mm_set1_ps(4.0f * run.dL);
        uint8_t* o = out + run.first * bytes;
        // A run whose first and last pixels read the same levels (or are
        // both magnified) reads them throughout (lambda follows L, which
        // steps linearly).
        bool fixed = false;
        GLint d = 0;
        if (mipmapped) {
            const __m128 ends = _mm_setr_ps(run.L, run.L + (GLfloat)(run.count - 1) * run.dL, run.L, run.L);
            alignas(16) GLint first[4];
            __m128i minified;
            const __m128i lambda = lambda4(p, ends, &minified);
            _mm_store_si128((__m128i*)first, firstLevel4<Flt, MagOther>(lambda, minified));
            fixed = first[0] == first[1], d = first[0];
        }
        if (fixed && MagOther && d < 0) {
            const LevelLanes& l = levels.get(0, 0);
            for (int i = 0; i < run.count; i += 4, o += 4 * bytes) {
                const __m128i w = magnifiedTexels4<Src, Flt, Repeat>(x, l, S, T);
                if (bytes == 4) storeTexels<4>(o, w);
                else storeTexels<3>(o, w);
                S = _mm_add_epi32(S, dS), T = _mm_add_epi32(T, dT);
            }
            continue;
        }
        if (fixed) {
            const LevelLanes& a = levels.get(0, d);
            const LevelLanes& b = twoLevelFilter(Flt) ? levels.get(1, d < p->maxLevel ? d + 1 : d) : a;
            const GLfloat last = run.L + (GLfloat)(run.count - 1) * run.dL;
            if (run.L > p->switchValue && last > p->switchValue && d < p->maxLevel)
                fixedLevelRun<Src, Flt, Repeat, true>(x, a, b, S, T, L, dS, dT, dL, run.count, o, bytes);
            else
                fixedLevelRun<Src, Flt, Repeat, false>(x, a, b, S, T, L, dS, dT, dL, run.count, o, bytes);
            continue;
        }
        for (int i = 0; i < run.count; i += 4, o += 4 * bytes) {
            const __m128i w = texels4<Src, Flt, MagOther, Repeat>(x, levels, S, T, L);
            if (bytes == 4) storeTexels<4>(o, w);
            else storeTexels<3>(o, w);
            S = _mm_add_epi32(S, dS), T = _mm_add_epi32(T, dT);
            if (mipmapped) L = _mm_add_ps(L, dL);
        }
    }
    packLiveTexels(mask, out, bytes);
}

template <int Src, int Flt, bool MagOther>
void GLSPANCALL spanFiltered(GLuint mask, GlSpan* sp) {
    const GlContext* gc = sp->context;
    const GlTextureParams* p = (const GlTextureParams*)gc->currentTexture;
    FilterTexture x;
    x.p = p;
    x.palette = p->palette.data;
    x.paletteMask = (GLuint)(p->palette.width - 1);
    x.repeatS = p->state.wrapS == GL_REPEAT, x.repeatT = p->state.wrapT == GL_REPEAT;
    x.border = _mm_setzero_si128();
    if (x.repeatS && x.repeatT)
        return Flt == FILTER_LINEAR ? spanLinear<Src>(mask, sp, x) : spanFilteredRuns<Src, Flt, MagOther, true>(mask, sp, x);
    x.border = _mm_set1_epi32((int)borderWord<Src>(x));
    if (Flt == FILTER_LINEAR) return spanLinear<Src>(mask, sp, x);
    spanFilteredRuns<Src, Flt, MagOther, false>(mask, sp, x);
}

// By filter; 5 and 6: the nearest mipmap filters beside GL_LINEAR.
template <int Src>
struct FilteredRow {
    static constexpr GlSpanProc stages[7] = {
        spanFiltered<Src, FILTER_LINEAR, false>, spanFiltered<Src, FILTER_NEAREST_MIPMAP_NEAREST, false>,
        spanFiltered<Src, FILTER_LINEAR_MIPMAP_NEAREST, false>, spanFiltered<Src, FILTER_NEAREST_MIPMAP_LINEAR, false>,
        spanFiltered<Src, FILTER_LINEAR_MIPMAP_LINEAR, false>, spanFiltered<Src, FILTER_NEAREST_MIPMAP_NEAREST, true>,
        spanFiltered<Src, FILTER_NEAREST_MIPMAP_LINEAR, true>};
};

}  // namespace

extern "C" GlSpanProc GLPROC __glPickFilteredTexturedSpan(const GlTextureParams* p, GLint texelBytes) {
    const GlMipmapLevel* l0 = &p->levels[0];
    if (p->dimensions != 2 || l0->border || (texelBytes != 3 && texelBytes != 4)) return nullptr;
    if ((p->state.wrapS != GL_REPEAT && p->state.wrapS != GL_CLAMP) ||
        (p->state.wrapT != GL_REPEAT && p->state.wrapT != GL_CLAMP))
        return nullptr;
    GLenum min, mag;
    __glTexFilterPair(p, &min, &mag);
    int f;
    switch (min) {
    case GL_LINEAR: f = FILTER_LINEAR; break;
    case GL_NEAREST_MIPMAP_NEAREST: f = FILTER_NEAREST_MIPMAP_NEAREST; break;
    case GL_LINEAR_MIPMAP_NEAREST: f = FILTER_LINEAR_MIPMAP_NEAREST; break;
    case GL_NEAREST_MIPMAP_LINEAR: f = FILTER_NEAREST_MIPMAP_LINEAR; break;
    case GL_LINEAR_MIPMAP_LINEAR: f = FILTER_LINEAR_MIPMAP_LINEAR; break;
    default: return nullptr;
    }
    // The magnification filter of the minification's own kind, or GL_LINEAR
    // beside a nearest mipmap filter.
    if (mag != (bilinearFilter(f) ? GL_LINEAR : GL_NEAREST)) {
        if (f == FILTER_NEAREST_MIPMAP_NEAREST) f = 5;
        else if (f == FILTER_NEAREST_MIPMAP_LINEAR) f = 6;
        else return nullptr;
    }
    switch (l0->storedFormat) {
    case GL_RGB: return texelBytes == 3 ? FilteredRow<SRC_RGB>::stages[f] : nullptr;
    case GL_RGBA: return FilteredRow<SRC_RGBA>::stages[f];
    case GL_LUMINANCE: return texelBytes == 3 ? FilteredRow<SRC_LUM>::stages[f] : nullptr;
    case GL_LUMINANCE_ALPHA: return FilteredRow<SRC_LUMALPHA>::stages[f];
    case GL_INTENSITY: return FilteredRow<SRC_INTENSITY>::stages[f];
    case GL_COLOR_INDEX8_EXT: {
        const GlColorTable* t = &p->palette;
        if (!t->data || t->width <= 0 || (t->width & (t->width - 1))) return nullptr;
        if (t->baseFormat == GL_RGB && texelBytes == 3) return FilteredRow<SRC_INDEX8_RGB>::stages[f];
        if (t->baseFormat == GL_RGBA) return FilteredRow<SRC_INDEX8_RGBA>::stages[f];
        return nullptr;
    }
    default: return nullptr;
    }
}

namespace {

// The texels of a texture record as the chain stage would (any run).
template <int Src, int Bytes>
__attribute__((noinline)) void linearAffineTexelsOf(const GlTextureParams* p, const GlMipmapLevel* l, bool repeatS,
                                                    bool repeatT, GLint s, GLint t, GLint sStep, GLint tStep, GLint n,
                                                    uint8_t* texels) {
    FilterTexture x;
    x.p = p;
    x.palette = p->palette.data;
    x.paletteMask = (GLuint)(p->palette.width - 1);
    x.repeatS = repeatS, x.repeatT = repeatT;
    x.border = _mm_setzero_si128();
    if (!repeatS || !repeatT) x.border = _mm_set1_epi32((int)borderWord<Src>(x));
    LevelLanes lanes;
    bool haveLanes = false;
    const FilterRun run = {s, t, sStep, tStep, 0.0f, 0.0f, 0, n};
    linearAffine<Src, Bytes, true>(x, l, run, texels, lanes, haveLanes);
}

template <int Src, int Bytes>
void GLPROC linearAffineTexels(const GlTextureParams* p, GLint level, GLint s, GLint t, GLint sStep, GLint tStep,
                               GLint n, uint8_t* texels) {
    const GlMipmapLevel* l = &p->levels[level];
    const bool repeatS = p->state.wrapS == GL_REPEAT, repeatT = p->state.wrapT == GL_REPEAT;
    // Repeated with a padded copy: every square whole, no test of the run.
    if ((Src == SRC_RGB || Src == SRC_RGBA) && repeatS && repeatT && l->padded && n > 0 &&
        (l->innerWidth + 1) * sourceBytes(Src) < 0x8000 && l->innerHeight <= 0x8000)
        return squaresRun<Src, Bytes, true>(l->padded, (l->innerWidth + 1) * sourceBytes(Src), l->innerWidth - 1,
                                                  l->innerHeight - 1, s, t, sStep, tStep, n, texels);
    linearAffineTexelsOf<Src, Bytes>(p, l, repeatS, repeatT, s, t, sStep, tStep, n, texels);
}

// The source kind of a level's texels for the filtered stage, or -1.
int filterSource(const GlTextureParams* p, const GlMipmapLevel* l, GLint texelBytes) {
    switch (l->storedFormat) {
    case GL_RGB: return texelBytes == 3 ? SRC_RGB : -1;
    case GL_RGBA: return SRC_RGBA;
    case GL_LUMINANCE: return texelBytes == 3 ? SRC_LUM : -1;
    case GL_LUMINANCE_ALPHA: return SRC_LUMALPHA;
    case GL_INTENSITY: return SRC_INTENSITY;
    case GL_COLOR_INDEX8_EXT: {
        const GlColorTable* c = &p->palette;
        if (!c->data || c->width <= 0 || (c->width & (c->width - 1))) return -1;
        if (c->baseFormat == GL_RGB && texelBytes == 3) return SRC_INDEX8_RGB;
        if (c->baseFormat == GL_RGBA) return SRC_INDEX8_RGBA;
        return -1;
    }
    default: return -1;
    }
}

}  // namespace

extern "C" GlLinearAffineProc GLPROC __glPickLinearAffineTexels(const GlTextureParams* p, GLint level,
                                                               GLint texelBytes) {
    if (p->dimensions != 2 || level < 0 || level >= p->levelCount || (texelBytes != 3 && texelBytes != 4)) return nullptr;
    const GlMipmapLevel* l = &p->levels[level];
    if (!l->data || l->border || l->innerWidth <= 0 || l->innerHeight <= 0) return nullptr;
    if ((p->state.wrapS != GL_REPEAT && p->state.wrapS != GL_CLAMP) ||
        (p->state.wrapT != GL_REPEAT && p->state.wrapT != GL_CLAMP))
        return nullptr;
    static constexpr GlLinearAffineProc procs[7][2] = {
        {linearAffineTexels<SRC_RGB, 3>, linearAffineTexels<SRC_RGB, 4>},
        {linearAffineTexels<SRC_RGBA, 3>, linearAffineTexels<SRC_RGBA, 4>},
        {linearAffineTexels<SRC_LUM, 3>, linearAffineTexels<SRC_LUM, 4>},
        {linearAffineTexels<SRC_LUMALPHA, 3>, linearAffineTexels<SRC_LUMALPHA, 4>},
        {linearAffineTexels<SRC_INTENSITY, 3>, linearAffineTexels<SRC_INTENSITY, 4>},
        {linearAffineTexels<SRC_INDEX8_RGB, 3>, linearAffineTexels<SRC_INDEX8_RGB, 4>},
        {linearAffineTexels<SRC_INDEX8_RGBA, 3>, linearAffineTexels<SRC_INDEX8_RGBA, 4>}};
    const int src = filterSource(p, l, texelBytes);
    return src < 0 ? nullptr : procs[src][texelBytes == 4];
}

extern "C" void GLPROC __glLinearAffineTexels(const GlTextureParams* p, GLint level, GLint texelBytes, GLint s, GLint t,
                                             GLint sStep, GLint tStep, GLint n, uint8_t* texels) {
    if (const GlLinearAffineProc f = __glPickLinearAffineTexels(p, level, texelBytes))
        f(p, level, s, t, sStep, tStep, n, texels);
}

namespace {

// One axis of the bilinear rule at 16.16 v: texels i0 and i1 (-1 where
// outside under clamping), the 16-bit fraction.
struct TwinAxis {
    GLint i0, i1;
    GLuint f;
};
TwinAxis twinAxis(GLint v, GLint size, bool repeat) {
    if (!repeat) {
        const GLint top = size << 16;
        v = v < 0 ? 0 : v > top ? top : v;
    }
    const GLint u = (GLint)((GLuint)v - 0x8000u);
    TwinAxis a = {u >> 16, (u >> 16) + 1, (GLuint)u & 0xFFFF};
    if (repeat) {
        a.i0 &= size - 1, a.i1 &= size - 1;
    } else {
        if (a.i0 < 0) a.i0 = -1;
        if (a.i1 > size - 1) a.i1 = -1;
    }
    return a;
}

// The stored texel (or, at -1, the border) as bytes R, G, B, A of the
// filtered stage's texel words.
void twinTexel(const GlTextureParams* p, const GlMipmapLevel* l, int src, GLint row, GLint col, uint8_t out[4]) {
    if (row < 0 || col < 0) {
        uint8_t c[4];
        for (int k = 0; k < 4; k++) {
            const GLint v = (GLint)(p->state.borderColor[k] * 255.0f + 0.5f);
            c[k] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        switch (src) {
        case SRC_LUM:
        case SRC_INTENSITY: out[0] = out[1] = out[2] = out[3] = c[0]; return;
        case SRC_LUMALPHA: out[0] = out[1] = out[2] = c[0], out[3] = c[3]; return;
        case SRC_INDEX8_RGB:
        case SRC_INDEX8_RGBA: break;
        default: memcpy(out, c, 4); return;
        }
        const GLuint e = c[0] & (GLuint)(p->palette.width - 1);
        const int size = src == SRC_INDEX8_RGB ? 3 : 4;
        out[3] = 0;
        memcpy(out, p->palette.data + e * size, size);
        return;
    }
    const int bytes = sourceBytes(src);
    const uint8_t* d = l->data + ((size_t)row * (size_t)l->innerWidth + (size_t)col) * (size_t)bytes;
    switch (src) {
    case SRC_RGB: out[0] = d[0], out[1] = d[1], out[2] = d[2], out[3] = 0; return;
    case SRC_RGBA: memcpy(out, d, 4); return;
    case SRC_LUM:
    case SRC_INTENSITY: out[0] = out[1] = out[2] = out[3] = d[0]; return;
    case SRC_LUMALPHA: out[0] = out[1] = out[2] = d[0], out[3] = d[1]; return;
    default: {
        const GLuint e = d[0] & (GLuint)(p->palette.width - 1);
        const int size = src == SRC_INDEX8_RGB ? 3 : 4;
        out[3] = 0;
        memcpy(out, p->palette.data + e * size, size);
    }
    }
}

// mulhi(a, 0xFFFF - f) + mulhi(b, f) in 16 bits.
inline GLuint twinBlend(GLuint a, GLuint b, GLuint f) {
    return ((a * (0xFFFFu - f) >> 16) + (b * f >> 16)) & 0xFFFF;
}

}  // namespace

extern "C" void GLPROC __glLinearAffineTexelsTwin(const GlTextureParams* p, GLint level, GLint texelBytes, GLint s,
                                                 GLint t, GLint sStep, GLint tStep, GLint n, uint8_t* texels) {
    if (!__glPickLinearAffineTexels(p, level, texelBytes)) return;
    const GlMipmapLevel* l = &p->levels[level];
    const int src = filterSource(p, l, texelBytes);
    const bool repeatS = p->state.wrapS == GL_REPEAT, repeatT = p->state.wrapT == GL_REPEAT;
    for (GLint i = 0; i < n; i++) {
        const TwinAxis u = twinAxis((GLint)((GLuint)s + (GLuint)i * (GLuint)sStep), l->innerWidth, repeatS);
        const TwinAxis v = twinAxis((GLint)((GLuint)t + (GLuint)i * (GLuint)tStep), l->innerHeight, repeatT);
        uint8_t a[4], b[4], c[4], d[4], out[4];
        twinTexel(p, l, src, v.i0, u.i0, a);
        twinTexel(p, l, src, v.i0, u.i1, b);
        twinTexel(p, l, src, v.i1, u.i0, c);
        twinTexel(p, l, src, v.i1, u.i1, d);
        for (int k = 0; k < 4; k++) {
            const GLuint top = twinBlend(a[k] << 8, b[k] << 8, u.f), bottom = twinBlend(c[k] << 8, d[k] << 8, u.f);
            out[k] = (uint8_t)((twinBlend(top, bottom, v.f) + 0x80) >> 8);
        }
        memcpy(texels + i * texelBytes, out, (size_t)texelBytes);
    }
}
