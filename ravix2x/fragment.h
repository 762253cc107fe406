// The per-fragment rules, shared by the reference loop and the span loops:
// compares, combine units, blending and the 5-6-5 colour words.
#ifndef RAVIX2X_FRAGMENT_H
#define RAVIX2X_FRAGMENT_H

#include <cstdint>

#include "ravix2x.h"

namespace rvx {

inline int32_t div255(int32_t v) { return (v + 127) / 255; }

// Compare codes: bit 0 passes a smaller value, bit 1 an equal one, bit 2 a greater one.
inline bool passes(int32_t function, uint32_t value, uint32_t reference)
{
    const int32_t which = static_cast<int32_t>(value >= reference) + static_cast<int32_t>(value > reference);
    return ((function & 7) >> which) & 1;
}

// Blend factor 0-255 of one component: self is the component the factor
// scales, other the opposite operand's, srcAlpha the source alpha; the
// destination alpha reads 255.
inline int32_t blendFactor(int32_t code, int32_t self, int32_t other, int32_t srcAlpha)
{
    switch (code) {
    case RV_BLEND_SRC_ALPHA: return srcAlpha;
    case RV_BLEND_OTHER_COLOR: return other;
    case RV_BLEND_DST_ALPHA:
    case RV_BLEND_ONE: return 255;
    case RV_BLEND_ONE_MINUS_SRC_ALPHA: return 255 - srcAlpha;
    case RV_BLEND_ONE_MINUS_OTHER_COLOR: return 255 - other;
    default: return 0; // zero, 1 - destination alpha, alpha saturate
    }
}

// One component blended: source s over destination d, 0-255.
inline int32_t blendComponent(int32_t srcCode, int32_t dstCode, int32_t s, int32_t d, int32_t srcAlpha)
{
    const int32_t v = div255(s * blendFactor(srcCode, s, d, srcAlpha) + d * blendFactor(dstCode, d, s, srcAlpha));
    return v > 255 ? 255 : v;
}

// One combine unit (function, factor, local, other, invert) on one
// component; operands 0-255.
inline int32_t combine(const int32_t *unit, int32_t local, int32_t other, int32_t localFactor, int32_t texAlpha)
{
    int32_t f = 0;
    switch (unit[1]) {
    case RV_COMBINE_FACTOR_LOCAL: f = localFactor; break;
    case RV_COMBINE_FACTOR_TEXTURE_ALPHA: f = texAlpha; break;
    case RV_COMBINE_FACTOR_ONE: f = 255; break;
    default: f = 0; break;
    }
    int32_t out = local;
    if (unit[0] == RV_COMBINE_FUNCTION_SCALE_OTHER)
        out = div255(other * f);
    else if (unit[0] == RV_COMBINE_FUNCTION_BLEND_OTHER_LOCAL)
        out = div255(local * (255 - f) + other * f);
    return unit[4] ? 255 - out : out;
}

// The texture unit's output of one texel component.
inline int32_t textureUnit(int32_t function, int32_t invert, int32_t texel)
{
    const int32_t out = function == RV_TEXCOMBINE_FUNCTION_LOCAL ? texel : 0;
    return invert ? 255 - out : out;
}

// Colour words: red in the top five bits; packing truncates, unpacking
// repeats each field's top bits below it.
inline uint16_t pack565(int32_t r, int32_t g, int32_t b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g & 0xFC) << 3) | (b >> 3));
}

constexpr void unpack565(uint32_t d, int32_t *rgb)
{
    rgb[0] = static_cast<int32_t>(((d >> 8) & 0xF8) | (d >> 13));
    rgb[1] = static_cast<int32_t>(((d >> 3) & 0xFC) | ((d >> 9) & 3));
    rgb[2] = static_cast<int32_t>(((d << 3) & 0xF8) | ((d >> 2) & 7));
}

} // namespace rvx

#endif
