// Texture level geometry, texture memory, downloads and texel sampling.
#ifndef RAVIX2X_TEXLAYOUT_H
#define RAVIX2X_TEXLAYOUT_H

#include <cstdint>
#include <cstring>

#include "board.h"
#include "ravix2x.h"

// Hot procedures of the pixel loops, inlined whatever their size.
#define RV_INLINE inline __attribute__((always_inline))

namespace rvx {

// Bytes per texel of a format code; 0 for codes outside 0-15.
uint32_t texelBytes(int32_t format);

// True for the formats the board samples.
bool sampledFormat(int32_t format);

// Width and height of level lod of a texture with this aspect; false when
// lod or aspect is out of range.
bool lodSize(int32_t lod, int32_t aspect, uint32_t &width, uint32_t &height);

// Bytes of the levels of info that levels (RV_TEXLEVELS_*) selects, rounded
// up to RV_TEXMEM_ALIGN; 0 for an invalid description.
uint32_t textureMemRequired(uint32_t levels, const RvTexInfo &info);

// The calls' board work; each counts bad arguments.
void texSource(int32_t tmu, uint32_t start, uint32_t levels, const RvTexInfo *info);
void texDownload(int32_t tmu, uint32_t start, int32_t thisLod, int32_t largeLod, int32_t aspect,
                 int32_t format, uint32_t levels, const void *data, int32_t firstRow, int32_t lastRow,
                 bool partial);
void texDownloadTable(int32_t tmu, int32_t type, const void *data);

// ---- Sampling ----
//
// Texture coordinates s and t run 0-256 along the longer side at every level:
// level lod has s / 2^lod texels, taken in 1/256 texel, floored. Point
// sampling takes the texel the coordinate lies in; bilinear sampling weighs
// the four texels around the coordinate less half a texel by its 8-bit
// fractions, each row first: row = a * (256 - fx) + b * fx, then
// (bottom * (256 - fy) + top * fy + 32768) >> 16.
//
// The level of detail comes as a measure: the square of the largest level's
// texels per pixel. Up to 1 (or not finite) magnifies; above, the level step
// is round(log2 of texels per pixel), the halves up, from the square's
// exponent alone.

// A level a texture source samples.
struct TexLevel {
    uint32_t offset;        // of its first texel in texture memory
    int32_t width, height;  // texels (powers of two)
    int32_t lod;            // texel coordinates are s / 2^lod
};

// The current source as the sampler reads it.
struct TexSource {
    int32_t format;
    float measureScale;  // (largest level's texels per unit of s)^2
    TexLevel step[9];    // level at each step: largest + step, at most the smallest, in the level set
};

// s.texSourceValid must be set.
void describeSource(const RvSimState &s, TexSource &out);

// Level-of-detail step 0-8 of a measure, or -1 when it magnifies.
inline int32_t lodStep(float measure)
{
    uint32_t bits;
    std::memcpy(&bits, &measure, sizeof bits);
    if (bits <= 0x3F800000u || bits >= 0x7F800000u)
        return -1;
    const int32_t step = (static_cast<int32_t>(bits >> 23) - 126) >> 1;
    return step < 8 ? step : 8;
}

// Texture coordinate in 1/256 texel of a level lod (floored); kept within
// 2^22 units of s, not-a-number at the upper end.
inline int32_t texelFixed(float c, int32_t lod)
{
    const float limit = 4194304.0f;
    const float below = c < limit ? c : limit;
    const float v = (below > -limit ? below : -limit) * 256.0f;
    int32_t i = static_cast<int32_t>(v);
    if (static_cast<float>(i) > v)
        --i;
    return i >> lod;
}

inline int32_t wrapOrClamp(int32_t i, int32_t size, bool clamp)
{
    if (clamp)
        return i < 0 ? 0 : (i >= size ? size - 1 : i);
    return i & (size - 1);
}

// ARGB 8888 of a texel: each field's bits repeated across 8 bits; opaque
// where the format has no alpha, white where it has alpha alone.
template <int32_t Format>
inline uint32_t decodeAs(const uint8_t *p)
{
    if constexpr (Format == RV_TEXFMT_RGB_332) {
        const uint32_t t = *p, r = t >> 5, g = (t >> 2) & 7;
        return 0xFF000000u | ((r << 5 | r << 2 | r >> 1) << 16) | ((g << 5 | g << 2 | g >> 1) << 8) | (t & 3) * 0x55u;
    } else if constexpr (Format == RV_TEXFMT_ALPHA_8) {
        return 0x00FFFFFFu | static_cast<uint32_t>(*p) << 24;
    } else if constexpr (Format == RV_TEXFMT_LUMINANCE_8) {
        return 0xFF000000u | *p * 0x010101u;
    } else if constexpr (Format == RV_TEXFMT_PALETTE_8) {
        return 0xFF000000u | (g_board.palette[*p] & 0xFFFFFFu);
    } else if constexpr (Format == RV_TEXFMT_RGB_565) {
        const uint32_t t = p[0] | p[1] << 8, r = t >> 11, g = (t >> 5) & 63, b = t & 31;
        return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    } else if constexpr (Format == RV_TEXFMT_ARGB_4444) {
        const uint32_t t = p[0] | p[1] << 8;
        return ((t & 0xF000) << 12 | (t & 0xF00) << 8 | (t & 0xF0) << 4 | (t & 0xF)) * 0x11u;
    } else {
        static_assert(Format == RV_TEXFMT_ALPHA_LUM_88, "a sampled format");
        return static_cast<uint32_t>(p[1]) << 24 | p[0] * 0x010101u;
    }
}

// Four texels weighed by 8-bit fractions, channel by channel.
inline uint32_t bilinear(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, int32_t fx, int32_t fy)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t a = (c00 >> shift) & 255, b = (c10 >> shift) & 255, c = (c01 >> shift) & 255,
                      d = (c11 >> shift) & 255;
        const int32_t bottom = a * (256 - fx) + b * fx, top = c * (256 - fx) + d * fx;
        out |= static_cast<uint32_t>((bottom * (256 - fy) + top * fy + 32768) >> 16) << shift;
    }
    return out;
}

// One sample of a level of a texture of this format at fixed-point texel
// coordinates u, v (1/256 texel): point(texel) of the texel taken, or
// weigh(c00, c10, c01, c11, fx, fy) of the four around and the fractions.
template <int32_t Format, class Point, class Weigh>
RV_INLINE auto sampleAs(const TexLevel &l, bool bilinearFilter, bool clampS, bool clampT, int32_t u, int32_t v,
                     Point point, Weigh weigh)
{
    constexpr uint32_t bytes = Format < 8 ? 1 : 2;
    const uint8_t *level = g_board.texMemory + l.offset;
    auto texel = [&](int32_t x, int32_t y) {
        return decodeAs<Format>(level + static_cast<uint32_t>(y * l.width + x) * bytes);
    };
    if (!bilinearFilter)
        return point(texel(wrapOrClamp(u >> 8, l.width, clampS), wrapOrClamp(v >> 8, l.height, clampT)));
    u -= 128;
    v -= 128;
    const int32_t x0 = wrapOrClamp(u >> 8, l.width, clampS), x1 = wrapOrClamp((u >> 8) + 1, l.width, clampS);
    const int32_t y0 = wrapOrClamp(v >> 8, l.height, clampT), y1 = wrapOrClamp((v >> 8) + 1, l.height, clampT);
    return weigh(texel(x0, y0), texel(x1, y0), texel(x0, y1), texel(x1, y1), u & 255, v & 255);
}

// ARGB 8888 of the current source at s, t with a level-of-detail measure;
// zero without a valid source.
uint32_t sampleTexture(float s, float t, float measure);

} // namespace rvx

#endif
