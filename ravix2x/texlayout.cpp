/*
 * Manages texture layout for unit 0: the byte size of each mip level, where the selected levels
 * sit in texture memory, and sampling from them. texSource checks a description and records it in
 * the shared board state (texSourceValid, texStart, texLevels and the rest). texDownload and
 * texDownloadTable copy caller data into g_board.texMemory and g_board.palette. levelAt,
 * describeSource and sampleTexture read the recorded source back to pick a level and decode texels
 * through the header's sampling templates.
 */
#include "texlayout.h"

#include <cstring>

#include "board.h"

namespace rvx {

uint32_t texelBytes(int32_t format)
{
    // Codes 0-7 are one byte per texel and 8-15 are two; anything else yields 0, which callers
    // treat as invalid.
    if (format < 0 || format > 15)
        return 0;
    return format < 8 ? 1 : 2;
}

bool lodSize(int32_t lod, int32_t aspect, uint32_t &width, uint32_t &height)
{
    if (lod < RV_LOD_256 || lod > RV_LOD_1 || aspect < RV_ASPECT_8x1 || aspect > RV_ASPECT_1x8)
        return false;
    // The longer side halves at each lod, and the aspect's distance from 1x1 shifts the shorter
    // side. For example, one step on the wide side of 1x1 with major 64 gives minor 32, so width
    // is 64 and height is 32.
    const uint32_t major = 256u >> lod;
    uint32_t minor = major >> (aspect <= RV_ASPECT_1x1 ? RV_ASPECT_1x1 - aspect : aspect - RV_ASPECT_1x1);
    // Very thin levels would shift to 0, so the short side never drops below one texel.
    if (minor == 0)
        minor = 1;
    width = aspect <= RV_ASPECT_1x1 ? major : minor;
    height = aspect <= RV_ASPECT_1x1 ? minor : major;
    return true;
}

// Only the low bit of lod matters: bit 0 of levels selects even levels and bit 1 selects odd ones.
static bool inLevelSet(uint32_t levels, int32_t lod) { return (levels & (1u << (lod & 1))) != 0; }

// Offset of level lod from the texture's start: the selected levels above it.
static uint32_t levelOffset(uint32_t levels, int32_t largeLod, int32_t lod, int32_t aspect, uint32_t bpt)
{
    uint32_t offset = 0;
    for (int32_t l = largeLod; l < lod; ++l) {
        uint32_t w = 0, h = 0;
        lodSize(l, aspect, w, h);
        if (inLevelSet(levels, l))
            offset += w * h * bpt;
    }
    return offset;
}

uint32_t textureMemRequired(uint32_t levels, const RvTexInfo &info)
{
    const uint32_t bpt = texelBytes(info.format);
    // A format code outside 0-15 or an inverted lod range gives 0, which texSource reports as an
    // invalid description.
    if (bpt == 0 || info.largeLod > info.smallLod)
        return 0;
    uint32_t total = 0;
    for (int32_t lod = info.largeLod; lod <= info.smallLod; ++lod) {
        uint32_t w = 0, h = 0;
        if (!lodSize(lod, info.aspect, w, h))
            return 0;
        if (inLevelSet(levels, lod))
            total += w * h * bpt;
    }
    // The mask round-up only works when RV_TEXMEM_ALIGN is a power of two; with 8, a total of 1001
    // becomes 1008.
    return (total + RV_TEXMEM_ALIGN - 1) & ~uint32_t(RV_TEXMEM_ALIGN - 1);
}

// True when [start, start + bytes) lies in the usable texture memory.
static bool inTextureMemory(uint32_t start, uint32_t bytes)
{
    const RvSimState &s = g_board.s;
    // Checking start against textureBytes first keeps textureBytes - start from wrapping below
    // zero.
    return start >= s.texMinAddress && start <= s.textureBytes && bytes <= s.textureBytes - start;
}

void texSource(int32_t tmu, uint32_t start, uint32_t levels, const RvTexInfo *info)
{
    RvSimState &s = g_board.s;
    // Cleared first so that any rejected call leaves no source for sampleTexture to read.
    s.texSourceValid = 0;
    if (tmu != RV_TMU0 || !info) {
        badCall("rvTexSource: no such unit or no description");
        return;
    }
    const uint32_t bytes = textureMemRequired(levels, *info);
    if (bytes == 0 || !sampledFormat(info->format)) {
        badCall("rvTexSource: invalid description");
        return;
    }
    if (!inTextureMemory(start, bytes)) {
        badCall("rvTexSource: texture outside texture memory");
        return;
    }
    s.texSourceValid = 1;
    s.texStart = start;
    s.texLevels = levels;
    s.texSmallLod = info->smallLod;
    s.texLargeLod = info->largeLod;
    s.texAspect = info->aspect;
    s.texFormat = info->format;
}

void texDownload(int32_t tmu, uint32_t start, int32_t thisLod, int32_t largeLod, int32_t aspect,
                 int32_t format, uint32_t levels, const void *data, int32_t firstRow, int32_t lastRow,
                 bool partial)
{
    uint32_t w = 0, h = 0;
    const uint32_t bpt = texelBytes(format);
    // Calling lodSize on both lods only validates them; the largeLod call overwrites w and h.
    if (tmu != RV_TMU0 || !data || bpt == 0 || !lodSize(thisLod, aspect, w, h) ||
        !lodSize(largeLod, aspect, w, h) || largeLod > thisLod || !inLevelSet(levels, thisLod)) {
        badCall("rvTexDownloadMipMapLevel: invalid arguments");
        return;
    }
    // Recomputes w and h for the level actually being written, since the check above left
    // largeLod's size in them.
    lodSize(thisLod, aspect, w, h);
    if (!partial) {
        firstRow = 0;
        lastRow = static_cast<int32_t>(h) - 1;
    } else if (firstRow < 0 || firstRow > lastRow || lastRow >= static_cast<int32_t>(h)) {
        badCall("rvTexDownloadMipMapLevelPartial: rows outside the level");
        return;
    }
    const uint32_t rowBytes = w * bpt;
    const uint32_t offset = levelOffset(levels, largeLod, thisLod, aspect, bpt) + firstRow * rowBytes;
    const uint32_t bytes = (lastRow - firstRow + 1) * rowBytes;
    // Rejects a start + offset that would wrap past 32 bits before the range check runs.
    if (start > 0xFFFFFFFFu - offset || !inTextureMemory(start + offset, bytes)) {
        badCall("rvTexDownloadMipMapLevel: level outside texture memory");
        return;
    }
    std::memcpy(g_board.texMemory + start + offset, data, bytes);
}

void texDownloadTable(int32_t tmu, int32_t type, const void *data)
{
    if (tmu != RV_TMU0 || type != RV_TEXTABLE_PALETTE || !data) {
        badCall("rvTexDownloadTable: no such unit or table, or no data");
        return;
    }
    // Always copies the whole palette, so data must hold at least that many bytes.
    std::memcpy(g_board.palette, data, sizeof g_board.palette);
}

bool sampledFormat(int32_t format)
{
    switch (format) {
    case RV_TEXFMT_RGB_332:
    case RV_TEXFMT_ALPHA_8:
    case RV_TEXFMT_LUMINANCE_8:
    case RV_TEXFMT_PALETTE_8:
    case RV_TEXFMT_RGB_565:
    case RV_TEXFMT_ARGB_4444:
    case RV_TEXFMT_ALPHA_LUM_88:
        return true;
    default:
        return false;
    }
}

// The level a source samples at a level-of-detail step: largest + step, at
// most the smallest, down to the nearest in the level set.
static TexLevel levelAt(const RvSimState &s, int32_t step)
{
    int32_t lod = s.texLargeLod + step;
    if (lod > s.texSmallLod)
        lod = s.texSmallLod;
    // Stops at largeLod even when it is outside the set. For example, with large 0, small 3, step
    // 5 and only even levels selected, lod clamps to 3, then drops to 2.
    while (lod > s.texLargeLod && !inLevelSet(s.texLevels, lod))
        --lod;
    uint32_t w = 0, h = 0;
    lodSize(lod, s.texAspect, w, h);
    return {s.texStart + levelOffset(s.texLevels, s.texLargeLod, lod, s.texAspect, texelBytes(s.texFormat)),
            static_cast<int32_t>(w), static_cast<int32_t>(h), lod};
}

void describeSource(const RvSimState &s, TexSource &out)
{
    out.format = s.texFormat;
    // Four to the power -largeLod, which rescales a measure given against 256-texel coordinates to
    // the largest level's texels.
    out.measureScale = 1.0f / static_cast<float>(1 << (2 * s.texLargeLod));
    // The nine entries cover every step 0-8 that lodStep can return.
    for (int32_t step = 0; step < 9; ++step)
        out.step[step] = levelAt(s, step);
}

template <int32_t Format>
static uint32_t sampleArgb(const TexLevel &l, bool bilinearFilter, bool clampS, bool clampT, int32_t u, int32_t v)
{
    // The identity point and plain bilinear weigh give ARGB directly; the template arguments let
    // decodeAs be specialised per format.
    return sampleAs<Format>(
        l, bilinearFilter, clampS, clampT, u, v, [](uint32_t t) { return t; },
        [](uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, int32_t fx, int32_t fy) {
            return bilinear(c00, c10, c01, c11, fx, fy);
        });
}

static uint32_t sampleLevel(int32_t format, const TexLevel &l, bool bilinearFilter, bool clampS, bool clampT, int32_t u,
                            int32_t v)
{
    switch (format) {
    case RV_TEXFMT_RGB_332: return sampleArgb<RV_TEXFMT_RGB_332>(l, bilinearFilter, clampS, clampT, u, v);
    case RV_TEXFMT_ALPHA_8: return sampleArgb<RV_TEXFMT_ALPHA_8>(l, bilinearFilter, clampS, clampT, u, v);
    case RV_TEXFMT_LUMINANCE_8: return sampleArgb<RV_TEXFMT_LUMINANCE_8>(l, bilinearFilter, clampS, clampT, u, v);
    case RV_TEXFMT_PALETTE_8: return sampleArgb<RV_TEXFMT_PALETTE_8>(l, bilinearFilter, clampS, clampT, u, v);
    case RV_TEXFMT_RGB_565: return sampleArgb<RV_TEXFMT_RGB_565>(l, bilinearFilter, clampS, clampT, u, v);
    case RV_TEXFMT_ARGB_4444: return sampleArgb<RV_TEXFMT_ARGB_4444>(l, bilinearFilter, clampS, clampT, u, v);
    case RV_TEXFMT_ALPHA_LUM_88: return sampleArgb<RV_TEXFMT_ALPHA_LUM_88>(l, bilinearFilter, clampS, clampT, u, v);
    // Formats that sampledFormat rejects never reach this point through texSource, but any that
    // did would sample as zero.
    default: return 0;
    }
}

uint32_t sampleTexture(float s, float t, float measure)
{
    const RvSimState &st = g_board.s;
    if (!st.texSourceValid)
        return 0;
    const int32_t step = lodStep(measure);
    const bool minify = step >= 0;
    // Only nearest-mipmap minification moves off the largest level; magnification and other modes
    // use step 0.
    const TexLevel l = levelAt(st, st.mipMapMode == RV_MIPMAP_NEAREST && minify ? step : 0);
    const bool bilinearFilter = (minify ? st.minFilter : st.magFilter) == RV_TEXFILTER_BILINEAR;
    // Each coordinate is shifted right by the chosen level's lod, turning 1/256-of-s units into
    // that level's 1/256 texels.
    return sampleLevel(st.texFormat, l, bilinearFilter, st.clampS != 0, st.clampT != 0, texelFixed(s, l.lod),
                       texelFixed(t, l.lod));
}

} // namespace rvx
