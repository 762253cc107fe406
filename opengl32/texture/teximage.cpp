// Texture images and levels: argument checks, level storage in the stored
// layouts, client images into levels and back, completeness and the texel
// extract procedures.

#include <string.h>
#include <array>
#include "core/beginstate.h"
#include "core/stateutil.h"
#include "pixel/pixel.h"
#include "texture.h"

namespace {

// ---- stored layouts

enum Layout { L_LUM, L_LUMALPHA, L_RGB, L_RGBA, L_ALPHA, L_INTENSITY, L_INDEX8, L_INDEX16, L_COUNT };

// The stored form of one layout: its base and stored format, bytes per texel, the bit sizes that
// level queries report, and the pixel format and type that setLevelLayout uses to describe a
// level's memory to the pixel pipeline.
struct StoredFormat {
    // Layouts are looked up by `stored` in storedOf, so each entry's stored value must differ from
    // every other entry's; the two index layouts share a base format and differ only here.
    GLenum base, stored;
    GLint bytes;
    // component sizes: red, green, blue, alpha, luminance, intensity
    uint8_t r, g, b, a, l, i;
    // One-byte luminance and intensity levels are described as GL_RED, so pixel transfer writes
    // them from the red component. Luminance-alpha levels use their own two-byte image format.
    GLenum descFormat, descType;
};

// Indexed by Layout: storedFormats[f->layout] and extractProcs depend on this order matching the
// enum, from L_LUM through L_INDEX16.
const StoredFormat storedFormats[L_COUNT] = {
    {GL_LUMINANCE, GL_LUMINANCE, 1, 0, 0, 0, 0, 8, 0, GL_RED, GL_UNSIGNED_BYTE},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, 2, 0, 0, 0, 8, 8, 0, GL_IMAGE_FORMAT_LUMINANCE_ALPHA8, GL_UNSIGNED_BYTE},
    {GL_RGB, GL_RGB, 3, 8, 8, 8, 0, 0, 0, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGBA, GL_RGBA, 4, 8, 8, 8, 8, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_ALPHA, GL_ALPHA, 1, 0, 0, 0, 8, 0, 0, GL_ALPHA, GL_UNSIGNED_BYTE},
    {GL_INTENSITY, GL_INTENSITY, 1, 0, 0, 0, 0, 0, 8, GL_RED, GL_UNSIGNED_BYTE},
    {GL_COLOR_INDEX, GL_COLOR_INDEX8_EXT, 1, 0, 0, 0, 0, 0, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE},
    {GL_COLOR_INDEX, GL_COLOR_INDEX16_EXT, 2, 0, 0, 0, 0, 0, 0, GL_COLOR_INDEX, GL_UNSIGNED_SHORT},
};

// Maps an accepted internalFormat value, including the component counts 1 to 4, to the layout it
// is stored in. Every sized request falls into an 8-bit layout, or a 16-bit one for the larger
// index sizes. For example, GL_RGBA16 is stored in 4 bytes per texel and reports 8 bits per
// component.
struct InternalFormat {
    GLenum name;
    Layout layout;
};
// Searched linearly by findInternalFormat. A value missing from this table is GL_INVALID_ENUM in
// __glCheckTexImageArgs and a size of -1 in __glSetTextureLevelFormat.
const InternalFormat internalFormats[] = {
    {1, L_LUM}, {GL_LUMINANCE, L_LUM}, {GL_LUMINANCE4, L_LUM}, {GL_LUMINANCE8, L_LUM}, {GL_LUMINANCE12, L_LUM},
    {GL_LUMINANCE16, L_LUM},
    {2, L_LUMALPHA}, {GL_LUMINANCE_ALPHA, L_LUMALPHA}, {GL_LUMINANCE4_ALPHA4, L_LUMALPHA},
    {GL_LUMINANCE6_ALPHA2, L_LUMALPHA}, {GL_LUMINANCE8_ALPHA8, L_LUMALPHA}, {GL_LUMINANCE12_ALPHA4, L_LUMALPHA},
    {GL_LUMINANCE12_ALPHA12, L_LUMALPHA}, {GL_LUMINANCE16_ALPHA16, L_LUMALPHA},
    {3, L_RGB}, {GL_RGB, L_RGB}, {GL_R3_G3_B2, L_RGB}, {GL_RGB4, L_RGB}, {GL_RGB5, L_RGB}, {GL_RGB8, L_RGB},
    {GL_RGB10, L_RGB}, {GL_RGB12, L_RGB}, {GL_RGB16, L_RGB},
    {4, L_RGBA}, {GL_RGBA, L_RGBA}, {GL_RGBA2, L_RGBA}, {GL_RGBA4, L_RGBA}, {GL_RGB5_A1, L_RGBA}, {GL_RGBA8, L_RGBA},
    {GL_RGB10_A2, L_RGBA}, {GL_RGBA12, L_RGBA}, {GL_RGBA16, L_RGBA},
    {GL_ALPHA, L_ALPHA}, {GL_ALPHA4, L_ALPHA}, {GL_ALPHA8, L_ALPHA}, {GL_ALPHA12, L_ALPHA}, {GL_ALPHA16, L_ALPHA},
    {GL_INTENSITY, L_INTENSITY}, {GL_INTENSITY4, L_INTENSITY}, {GL_INTENSITY8, L_INTENSITY},
    {GL_INTENSITY12, L_INTENSITY}, {GL_INTENSITY16, L_INTENSITY},
    {GL_COLOR_INDEX1_EXT, L_INDEX8}, {GL_COLOR_INDEX2_EXT, L_INDEX8}, {GL_COLOR_INDEX4_EXT, L_INDEX8},
    {GL_COLOR_INDEX8_EXT, L_INDEX8}, {GL_COLOR_INDEX12_EXT, L_INDEX16}, {GL_COLOR_INDEX16_EXT, L_INDEX16},
};

// Null for any internal format the table does not list.
const InternalFormat* findInternalFormat(GLint internalFormat) {
    for (const InternalFormat& f : internalFormats)
        if ((GLint)f.name == internalFormat) return &f;
    return nullptr;
}
// Null for a stored format outside the table; __glImmGetTexImage relies on this to read such
// levels through their extract procedure instead.
const StoredFormat* storedOf(GLenum stored) {
    for (const StoredFormat& s : storedFormats)
        if (s.stored == stored) return &s;
    return nullptr;
}

// Floor of log2, and 0 for any v up to 1. For example, 64 gives 6 and 5 gives 2. For the
// power-of-two inner sizes sizeOk admits, the result is exact.
GLint log2Of(GLint v) {
    GLint n = 0;
    while (v > 1) v >>= 1, n++;
    return n;
}

// ---- texel extraction

// The byte texel at (row, column) or null for the border colour.
template <bool Border>
const uint8_t* texelAt(const GlMipmapLevel* level, GLint row, GLint column, GLint bytes) {
    // A bordered level's inner texel (row, column) is at (row + 1, column + 1), so row or column
    // -1 reaches the border. There is no range check on this path.
    if (Border) return level->data + ((size_t)(row + 1) * (size_t)level->width + (size_t)(column + 1)) * bytes;
    // Outside a borderless level's inner rectangle the caller gets null and uses the border
    // colour.
    if (row < 0 || row >= level->innerHeight || column < 0 || column >= level->innerWidth) return nullptr;
    // Rows are found by shifting, which is valid because a borderless level's width is its inner
    // width and a power of two. For example, at width 64, row 2 and column 3 is texel (2 << 6) + 3
    // = 131.
    return level->data + (((size_t)row << level->widthLog2) + (size_t)column) * bytes;
}

// Writes only the GlTexel fields of the palette's base format and leaves the rest as the caller
// set them. Without palette data, or with a width of 0 or less, nothing is written. The index
// wraps by the palette width: with width 256, index 300 reads entry 44.
void paletteEntry(const GlTextureParams* params, GLuint index, GlTexel* out, const GLfloat* toFloat) {
    const GlColorTable* t = &params->palette;
    if (!t->data || t->width <= 0) return;
    const uint8_t* e = t->data + (size_t)(index % (GLuint)t->width) * (size_t)t->components;
    switch (t->baseFormat) {
    case GL_ALPHA: out->alpha = toFloat[e[0]]; break;
    case GL_LUMINANCE: out->luminance = toFloat[e[0]]; break;
    case GL_LUMINANCE_ALPHA: out->luminance = toFloat[e[0]], out->alpha = toFloat[e[1]]; break;
    case GL_INTENSITY: out->intensity = toFloat[e[0]]; break;
    case GL_RGB: out->red = toFloat[e[0]], out->green = toFloat[e[1]], out->blue = toFloat[e[2]]; break;
    case GL_RGBA:
        out->red = toFloat[e[0]], out->green = toFloat[e[1]], out->blue = toFloat[e[2]], out->alpha = toFloat[e[3]];
        break;
    }
}

// i / 255, as every context's constants hold it.
constexpr std::array<GLfloat, 256> kUbyteToFloat = [] {
    // Built at compile time, because the extract procedures take no context to read its constants
    // from.
    std::array<GLfloat, 256> t{};
    // For example, 255 maps to 1.0 and 128 to about 0.502.
    for (int i = 0; i < 256; i++) t[i] = (GLfloat)i * (1.0f / 255.0f);
    return t;
}();

// The body of every extract procedure, for one layout with or without a border. It writes only the
// texel fields its layout has, from the stored bytes or, where texelAt gives null, from the border
// colour. The index argument is unused.
template <Layout F, bool Border>
void extract(GlMipmapLevel* level, GlTextureParams* params, GLint, GLint row, GLint column, GlTexel* out) {
    const GLfloat* toFloat = kUbyteToFloat.data();
    // A null p means the borderless level was sampled outside its inner rectangle.
    const uint8_t* p = texelAt<Border>(level, row, column, storedFormats[F].bytes);
    // An RGBA quadruple: red at [0] and alpha at [3] are the parts read below.
    const GLfloat* bc = params->state.borderColor;
    // Index layouts resolve to an index first, then either pass it on as a number or look it up in
    // the palette.
    if (F == L_INDEX8 || F == L_INDEX16) {
        GLuint index;
        // The border's index is its red over the stored index range, rounded
        // (red is clamped to [0, 1]; whole red would reach indexes 0 and 1 only).
        if (p) index = F == L_INDEX8 ? p[0] : (GLuint)(p[0] | p[1] << 8);
        else index = (GLuint)(GLint)(bc[0] * (F == L_INDEX8 ? 255.0f : 65535.0f) + 0.5f);
        // For a colour-index texture the raw index is handed on as the red value. Otherwise the
        // palette turns it into colours, and out keeps whatever the palette does not set.
        if (params->baseFormat == GL_COLOR_INDEX) out->red = (GLfloat)index;
        else paletteEntry(params, index, out, toFloat);
        return;
    }
    // Filled only when a texel exists. Each case below reads c only when p is non-null.
    GLfloat c[4];
    // One float per stored byte: luminance-alpha fills c[0..1], RGB fills c[0..2], and so on.
    if (p)
        for (int k = 0; k < storedFormats[F].bytes; k++) c[k] = toFloat[p[k]];
    switch (F) {
    // A missing luminance or intensity texel takes the border colour's red, and a missing alpha
    // takes its alpha.
    case L_LUM: out->luminance = p ? c[0] : bc[0]; break;
    case L_LUMALPHA: out->luminance = p ? c[0] : bc[0], out->alpha = p ? c[1] : bc[3]; break;
    case L_ALPHA: out->alpha = p ? c[0] : bc[3]; break;
    case L_INTENSITY: out->intensity = p ? c[0] : bc[0]; break;
    // RGBA sets alpha and then falls through to set the three colours like RGB.
    case L_RGBA: out->alpha = p ? c[3] : bc[3]; [[fallthrough]];
    case L_RGB:
        out->red = p ? c[0] : bc[0], out->green = p ? c[1] : bc[1], out->blue = p ? c[2] : bc[2];
        break;
    // The index layouts have already returned above.
    default: break;
    }
}

}  // namespace

// The extract procedures by name: (layout, borderless name, border name).
#define GL_TEXEL_EXTRACTORS(X)                                                                         \
    X(L_LUM, __glExtractTexelLuminance, __glExtractTexelLuminanceBorder)                               \
    X(L_LUMALPHA, __glExtractTexelLuminanceAlpha, __glExtractTexelLuminanceAlphaBorder)                \
    X(L_RGB, __glExtractTexelRGB, __glExtractTexelRGBBorder)                                           \
    X(L_RGBA, __glExtractTexelRGBA, __glExtractTexelRGBABorder)                                        \
    X(L_ALPHA, __glExtractTexelAlpha, __glExtractTexelAlphaBorder)                                     \
    X(L_INTENSITY, __glExtractTexelIntensity, __glExtractTexelIntensityBorder)                         \
    X(L_INDEX8, __glExtractTexelIndex8, __glExtractTexelIndex8Border)                                  \
    X(L_INDEX16, __glExtractTexelIndex16, __glExtractTexelIndex16Border)
// Expands to a pair of C entry points for each layout, the borderless and the bordered extract,
// with the argument list of GlTexelExtractProc.
#define GL_EXTRACT_PAIR(layout, plain, border)                                                           \
    extern "C" void GLPROC plain(GlMipmapLevel* l, GlTextureParams* p, GLint i, GLint r, GLint c, GlTexel* o) { \
        extract<layout, false>(l, p, i, r, c, o);                                                        \
    }                                                                                                    \
    extern "C" void GLPROC border(GlMipmapLevel* l, GlTextureParams* p, GLint i, GLint r, GLint c, GlTexel* o) { \
        extract<layout, true>(l, p, i, r, c, o);                                                         \
    }
// Defines all sixteen extract procedures named in GL_TEXEL_EXTRACTORS.
GL_TEXEL_EXTRACTORS(GL_EXTRACT_PAIR)
#undef GL_EXTRACT_PAIR

namespace {

// Each layout becomes one {borderless, bordered} row.
#define GL_EXTRACT_ROW(layout, plain, border) {plain, border},
// Indexed by [layout][border ? 1 : 0], as __glSetTextureLevelFormat does. The positional
// initialisation requires GL_TEXEL_EXTRACTORS to list the layouts in enum order.
const GlTexelExtractProc extractProcs[L_COUNT][2] = {GL_TEXEL_EXTRACTORS(GL_EXTRACT_ROW)};
#undef GL_EXTRACT_ROW

// ---- checks

bool packedType(GLenum type) { return type - GL_UNSIGNED_BYTE_3_3_2_EXT <= 4u; }

// Type and format rules shared by the image and sub-image checks.
bool checkFormatType(GLenum format, GLenum type) {
    // GL_BITMAP data is only accepted as colour indexes.
    if (type == GL_BITMAP) {
        if (format != GL_COLOR_INDEX) return __glSetError(GL_INVALID_ENUM), false;
    } else if (type == GL_UNSIGNED_BYTE_3_3_2_EXT) {
        // The 3_3_2 packed type needs a three-component format; a mismatch is
        // GL_INVALID_OPERATION, not GL_INVALID_ENUM.
        if (format != GL_RGB && format != GL_BGR_EXT) return __glSetError(GL_INVALID_OPERATION), false;
    } else if (packedType(type)) {
        // The other types packedType accepts need a four-component format.
        if (format != GL_RGBA && format != GL_ABGR_EXT && format != GL_BGRA_EXT)
            return __glSetError(GL_INVALID_OPERATION), false;
    } else if (type - GL_BYTE > GL_FLOAT - GL_BYTE) {
        // Any other type must lie in the enum range GL_BYTE..GL_FLOAT. A value below GL_BYTE wraps
        // to a huge unsigned difference and fails too.
        return __glSetError(GL_INVALID_ENUM), false;
    }
    // After the type passes, the format itself must be one of these names; packed types have
    // already restricted it further.
    switch (format) {
    case GL_COLOR_INDEX: case GL_RED: case GL_GREEN: case GL_BLUE: case GL_ALPHA: case GL_RGB: case GL_RGBA:
    case GL_LUMINANCE: case GL_LUMINANCE_ALPHA: case GL_ABGR_EXT: case GL_BGR_EXT: case GL_BGRA_EXT: return true;
    }
    __glSetError(GL_INVALID_ENUM);
    return false;
}

// Levels run from 0 to textureLevels - 1. For example, with 11 levels, level 11 is
// GL_INVALID_VALUE.
bool checkLevel(GlContext* gc, GLint level) {
    if (level >= 0 && level < gc->limits.textureLevels) return true;
    __glSetError(GL_INVALID_VALUE);
    return false;
}

// Twice the border and a power of two, or 0 (no image) without a border: a
// border round no texel would leave the samplers an empty level to wrap over.
GLboolean sizeOk(GLint size, GLint border) {
    // Computed in 64 bits so that extreme sizes or borders cannot overflow.
    const int64_t inner = (int64_t)size - 2 * (int64_t)border;
    // An inner size of 0 passes only as the empty image, size 0 with border 0. A size of 2 with
    // border 1 fails.
    if (inner == 0) return size == 0;
    // A positive power of two passes the bit test. For example, 66 with border 1 leaves 64 and
    // passes; 65 with border 0 fails, and a negative inner size fails.
    return inner > 0 && (inner & (inner - 1)) == 0;
}

// Fixed store modes. They replace the client's unpack modes when defaultLayout is set, and they
// are the base that setLevelLayout adjusts to describe level memory.
const GlPixelStoreModes packedModes = {0, 0, {0, 0}, 0, 0, 0, 1};

// Clamps to a byte with rounding. NaN and anything up to 0 give 0, because !(v > 0) is true for
// NaN. For example, 0.5 gives 127.5 + 0.5, which is 128.
uint8_t toByte(GLfloat v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return (uint8_t)(v * 255.0f + 0.5f);
}

}  // namespace

// ---- checks

extern "C" GlTextureParams* GLPROC __glCheckTexImageArgs(GlContext* gc, GLenum target, GLint level,
                                                        GLint internalFormat, GLint border, GLenum format,
                                                        GLenum type, GLint dimensions) {
    // Null means the target has no texture parameters in this context.
    GlTextureParams* p = __glLookupTexParams(gc, target);
    // A target of the wrong dimension, such as a 2D target given to a 1D call, is also
    // GL_INVALID_ENUM.
    if (!p || p->dimensions != dimensions) return __glSetError(GL_INVALID_ENUM), nullptr;
    // The checks run in this order, and the first failure decides the one error recorded.
    if (!checkFormatType(format, type)) return nullptr;
    if (!checkLevel(gc, level)) return nullptr;
    const InternalFormat* f = findInternalFormat(internalFormat);
    if (!f) return __glSetError(GL_INVALID_ENUM), nullptr;
    // Index internal formats take only colour-index client data of an integer type, GL_BYTE
    // through GL_UNSIGNED_INT, tested by the same unsigned range trick. Anything else is
    // GL_INVALID_VALUE.
    if ((f->layout == L_INDEX8 || f->layout == L_INDEX16) &&
        (format != GL_COLOR_INDEX || type - GL_BYTE > GL_UNSIGNED_INT - GL_BYTE))
        return __glSetError(GL_INVALID_VALUE), nullptr;
    // Only borders 0 and 1 are accepted; the level arithmetic elsewhere assumes one texel at most.
    if (border != 0 && border != 1) return __glSetError(GL_INVALID_VALUE), nullptr;
    return p;
}

// Reports GL_INVALID_VALUE for any size sizeOk rejects; the context argument is unused.
extern "C" GLboolean GLPROC __glCheckTexSize(GlContext*, GLint size, GLint border) {
    if (sizeOk(size, border)) return GL_TRUE;
    __glSetError(GL_INVALID_VALUE);
    return GL_FALSE;
}

extern "C" GlTextureParams* GLPROC __glCheckTexImage1DArgs(GlContext* gc, GLenum target, GLint level,
                                                          GLint internalFormat, GLsizei width, GLint border,
                                                          GLenum format, GLenum type) {
    GlTextureParams* p = __glCheckTexImageArgs(gc, target, level, internalFormat, border, format, type, 1);
    // The size is checked only after the common checks pass, so their error takes precedence.
    return p && __glCheckTexSize(gc, width, border) ? p : nullptr;
}

extern "C" GlTextureParams* GLPROC __glCheckTexImage2DArgs(GlContext* gc, GLenum target, GLint level,
                                                          GLint internalFormat, GLsizei width, GLsizei height,
                                                          GLint border, GLenum format, GLenum type) {
    GlTextureParams* p = __glCheckTexImageArgs(gc, target, level, internalFormat, border, format, type, 2);
    return p && __glCheckTexSize(gc, width, border) && __glCheckTexSize(gc, height, border) ? p : nullptr;
}

extern "C" GlTextureParams* GLPROC __glCheckTexSubImageTarget(GlContext* gc, GLenum target, GLint level,
                                                             GLenum format, GLenum type, GLint dimensions) {
    // Sub-images need a real target: proxies are refused along with unknown or wrong-dimension
    // targets.
    GlTextureParams* p = __glLookupTexParams(gc, target);
    if (!p || target == GL_PROXY_TEXTURE_1D || target == GL_PROXY_TEXTURE_2D || p->dimensions != dimensions)
        return __glSetError(GL_INVALID_ENUM), nullptr;
    if (!checkFormatType(format, type) || !checkLevel(gc, level)) return nullptr;
    // The level must already hold an image; replacing part of an empty level is
    // GL_INVALID_OPERATION.
    if (!p->levels[level].data) return __glSetError(GL_INVALID_OPERATION), nullptr;
    return p;
}

extern "C" GLboolean GLPROC __glCheckTexSubRange(GlContext*, const GlMipmapLevel* l, GLint offset, GLsizei size,
                                                GLint levelSize) {
    // In 64 bits, so that offset + size cannot overflow.
    const int64_t o = offset, s = size, b = l->border;
    // The range may start in the border and must end by its far edge. For example, at width 66
    // with border 1, offset -1 with size 66 reaches 65 and passes, while offset 0 with size 66
    // reaches 66 and fails. Size 0 passes, and a negative size fails.
    if (s >= 0 && o >= -b && o + s <= (int64_t)levelSize - b) return GL_TRUE;
    __glSetError(GL_INVALID_VALUE);
    return GL_FALSE;
}

// ---- levels

extern "C" GLint GLPROC __glSetTextureLevelFormat(GlContext*, GlTextureParams*, GlMipmapLevel* l, GLint,
                                                 GLint internalFormat, GLint width, GLint height, GLint, GLint border,
                                                 GLint) {
    // Cleared first, so that an unknown format leaves the record reporting no component bits.
    l->redBits = l->greenBits = l->blueBits = l->alphaBits = l->luminanceBits = l->intensityBits = 0;
    l->internalFormat = internalFormat;
    const InternalFormat* f = findInternalFormat(internalFormat);
    // -1 tells the allocators the format is unknown: an error for a real level, a cleared level
    // for a proxy.
    if (!f) return -1;
    const StoredFormat* s = &storedFormats[f->layout];
    l->baseFormat = s->base;
    l->storedFormat = s->stored;
    l->redBits = s->r, l->greenBits = s->g, l->blueBits = s->b, l->alphaBits = s->a;
    l->luminanceBits = s->l, l->intensityBits = s->i;
    // The extract procedure is fixed per level by its layout and by whether it has a border.
    l->extract = extractProcs[f->layout][border ? 1 : 0];
    // Width times height times texel bytes, in 64 bits; depth is not part of it. For example,
    // 32768 x 32768 x 4 is 2^32, above INT32_MAX, and gives -1.
    const int64_t size = (int64_t)width * height * s->bytes;
    return size > INT32_MAX ? -1 : (GLint)size;
}

namespace {

// The level's inner size scaled back to level 0 must not exceed 2^(textureLevels - 1). For
// example, with 11 levels the cap is 1024, so an inner width of 512 at level 2 (512 << 2 = 2048)
// is too large.
bool tooLarge(GlContext* gc, GLint level, GLint width, GLint height, GLint border) {
    const int64_t max = (int64_t)1 << (gc->limits.textureLevels - 1);
    return (((int64_t)width - 2 * border) << level) > max || (((int64_t)height - 2 * border) << level) > max;
}

// Resets the level to no image while keeping its three buffer pointers, which the callers free or
// keep themselves. It leaves internal format 1 and the empty extract procedure.
void clearLevel(GlMipmapLevel* l) {
    uint8_t* data = l->data;
    uint8_t* converted = l->converted;
    uint8_t* padded = l->padded;
    memset(l, 0, sizeof *l);
    l->data = data, l->converted = converted, l->padded = padded;
    l->internalFormat = 1;
    l->extract = __glExtractTexelEmpty;
}

// Sizes and formats of a level from the format record `f`.
void setLevelSizes(GlMipmapLevel* l, const GlMipmapLevel* f, GLint width, GLint height, GLint depth, GLint border) {
    l->width = width, l->height = height, l->depth = depth;
    // The count excludes depth and is what the zero fills and conversions multiply by texel bytes.
    l->texelCount = width * height;
    l->innerWidth = width - 2 * border, l->innerHeight = height - 2 * border, l->innerDepth = depth - 2 * border;
    l->innerWidthF = (GLfloat)l->innerWidth, l->innerHeightF = (GLfloat)l->innerHeight;
    l->innerDepthF = (GLfloat)l->innerDepth;
    // Exact, because the inner sizes are powers of two; texelAt's shift depends on widthLog2.
    l->widthLog2 = log2Of(l->innerWidth), l->heightLog2 = log2Of(l->innerHeight), l->depthLog2 = log2Of(l->innerDepth);
    l->border = border;
    // The format fields come from the record the format procedure filled, not from the level's
    // earlier image.
    l->internalFormat = f->internalFormat, l->baseFormat = f->baseFormat, l->storedFormat = f->storedFormat;
    l->redBits = f->redBits, l->greenBits = f->greenBits, l->blueBits = f->blueBits, l->alphaBits = f->alphaBits;
    l->luminanceBits = f->luminanceBits, l->intensityBits = f->intensityBits;
    l->extract = f->extract;
}

// Only level 0 sets maxLevel, as the largest log2 of its inner sizes. For example, 64 x 16 gives
// 6. A cleared level 0 gives 0.
void setMaxLevel(GlTextureParams* p, GLint level) {
    if (level != 0) return;
    const GlMipmapLevel* l = &p->levels[0];
    GLint m = l->heightLog2 > l->widthLog2 ? l->heightLog2 : l->widthLog2;
    p->maxLevel = l->depthLog2 > m ? l->depthLog2 : m;
}

}  // namespace

// The format procedure fills a local record and returns the byte size. On success the level then
// takes new memory and sizes, or, for size 0, is freed and cleared. The result is the level's
// memory, or null for size 0 or an error.
extern "C" uint8_t* GLPROC __glAllocTexLevelAs(GlTexLevelFormatProc format, GlContext* gc, GlTextureParams* p,
                                               GLint level, GLint internalFormat, GLint width, GLint height,
                                               GLint depth, GLint border, GLint dimensions) {
    GlMipmapLevel f = {};
    GLint size = format(gc, p, &f, level, internalFormat, width, height, depth, border, dimensions);
    // Any failure leaves the level as it was, with GL_INVALID_VALUE recorded.
    if (size < 0 || tooLarge(gc, level, width, height, border)) return __glSetError(GL_INVALID_VALUE), nullptr;
    GlMipmapLevel* l = &p->levels[level];
    if (size > 0) {
        // GL_TEX_LEVEL_SLACK extra bytes are allocated past the texels. On failure the old pointer
        // is kept, so the level still owns its earlier memory.
        uint8_t* data = (uint8_t*)gc->imports.realloc(gc, l->data, (size_t)size + GL_TEX_LEVEL_SLACK);
        if (!data) return __glSetError(GL_OUT_OF_MEMORY), nullptr;
        l->data = data;
        // The converted and padded copies describe the previous image, so they are dropped and
        // left for their owners to rebuild on demand.
        gc->imports.free(gc, l->converted);
        gc->imports.free(gc, l->padded);
        l->converted = l->padded = nullptr;
        setLevelSizes(l, &f, width, height, depth, border);
    } else {
        // A size of 0 frees everything and leaves an empty level. No error is set, and the caller
        // gets null.
        gc->imports.free(gc, l->data);
        gc->imports.free(gc, l->converted);
        gc->imports.free(gc, l->padded);
        l->data = l->converted = l->padded = nullptr;
        clearLevel(l);
    }
    setMaxLevel(p, level);
    return l->data;
}

// Proxy levels get no memory, only sizes and format, so level queries can report whether the image
// would fit. An image that does not fit clears the level instead of setting an error. The result
// is always null.
extern "C" uint8_t* GLPROC __glAllocProxyTexLevelAs(GlTexLevelFormatProc format, GlContext* gc, GlTextureParams* p,
                                                    GLint level, GLint internalFormat, GLint width, GLint height,
                                                    GLint depth, GLint border, GLint dimensions) {
    GlMipmapLevel f = {};
    GLint size = format(gc, p, &f, level, internalFormat, width, height, depth, border, dimensions);
    GlMipmapLevel* l = &p->levels[level];
    if (size <= 0 || tooLarge(gc, level, width, height, border)) clearLevel(l);
    else setLevelSizes(l, &f, width, height, depth, border);
    setMaxLevel(p, level);
    return nullptr;
}

extern "C" uint8_t* GLPROC __glAllocTexLevel(GlContext* gc, GlTextureParams* p, GLint level, GLint internalFormat,
                                             GLint width, GLint height, GLint depth, GLint border, GLint dimensions) {
    // The default allocators, using this file's stored layouts.
    return __glAllocTexLevelAs(__glSetTextureLevelFormat, gc, p, level, internalFormat, width, height, depth, border,
                               dimensions);
}
extern "C" uint8_t* GLPROC __glAllocProxyTexLevel(GlContext* gc, GlTextureParams* p, GLint level,
                                                  GLint internalFormat, GLint width, GLint height, GLint depth,
                                                  GLint border, GLint dimensions) {
    return __glAllocProxyTexLevelAs(__glSetTextureLevelFormat, gc, p, level, internalFormat, width, height, depth,
                                    border, dimensions);
}

// ---- pixel-operation records

extern "C" void GLPROC __glSetTexImageUnpack(GlContext* gc, GlPixelOpRecord* op, GLsizei width, GLsizei height,
                                            GLsizei depth, GLenum format, GLenum type, const GLvoid* pixels,
                                            GLint defaultLayout) {
    // Describes client pixels to unpack. defaultLayout chooses packedModes over the context's
    // unpack modes: the __glDo entries pass 1 and the __glImm entries pass 0.
    op->startX = 0.0f;
    op->zoomX = 1.0f;
    op->width = width, op->height = height, op->depth = depth;
    __glSetImageModes(&op->source, format, type, pixels, width, defaultLayout ? &packedModes : &gc->pixel.unpack);
}

// Packing always follows the context's pack modes.
extern "C" void GLPROC __glSetTexImagePack(GlContext* gc, GlPixelOpRecord* op, GLsizei width, GLsizei height,
                                          GLsizei depth, GLenum format, GLenum type, GLvoid* pixels) {
    op->startX = 0.0f;
    op->zoomX = 1.0f;
    op->width = width, op->height = height, op->depth = depth;
    __glSetImageModes(&op->destination, format, type, pixels, width, &gc->pixel.pack);
}

namespace {
// Describes level memory as an image of the layout's own format and type. Rows are l->width
// texels, with no padding except alignment 2 for 16-bit indexes. Skips place (x, y), given in
// inner coordinates, so x = -border reaches the border column.
void setLevelLayout(GlImageLayout* d, const GlMipmapLevel* l, GLint x, GLint y) {
    const StoredFormat* s = storedOf(l->storedFormat);
    GlPixelStoreModes m = packedModes;
    m.alignment = s->descType == GL_UNSIGNED_SHORT ? 2 : 1;
    m.lsbFirst = 1;
    m.skipPixels = x + l->border;
    m.skipRows = y + l->border;
    m.rowLength = l->width;
    __glSetImageModes(d, s->descFormat, s->descType, l->data, l->width, &m);
}
}  // namespace

// The whole level from its border corner. For 1D, y = 0 gives skipRows = border, the middle row of
// the 1 + 2 * border rows a 1D level holds.
extern "C" void GLPROC __glSetTexLevelDest(GlContext*, GlPixelOpRecord* op, GlTextureParams* p, GLint level) {
    const GlMipmapLevel* l = &p->levels[level];
    setLevelLayout(&op->destination, l, -l->border, p->dimensions == 1 ? 0 : -l->border);
}
extern "C" void GLPROC __glSetTexLevelSource(GlContext*, GlPixelOpRecord* op, GlTextureParams* p, GLint level) {
    const GlMipmapLevel* l = &p->levels[level];
    setLevelLayout(&op->source, l, -l->border, p->dimensions == 1 ? 0 : -l->border);
}
// Offsets the destination to the sub-image's inner (x, y).
extern "C" void GLPROC __glSetTexSubImageDest(GlContext*, GlPixelOpRecord* op, GlTextureParams* p, GLint level,
                                             GLint x, GLint y) {
    setLevelLayout(&op->destination, &p->levels[level], x, y);
}

namespace {

// Client bytes that are the level's stored bytes: unsigned bytes of the
// level's own components (a one-byte level's red byte: luminance or red
// given), under a transfer that changes no colour (the float road gives
// back each byte as it was).
bool copiesBytes(const GlContext* gc, const GlPixelOpRecord* op) {
    // Decides whether the store hook may copy rows with memcpy instead of going through floats.
    const GlImageLayout* s = &op->source;
    const GlImageLayout* d = &op->destination;
    // Both sides must be unsigned bytes with equal group sizes, so that a row is the same number
    // of bytes on each side.
    if (s->type != GL_UNSIGNED_BYTE || d->type != GL_UNSIGNED_BYTE || s->groupSize != d->groupSize) return false;
    bool same;
    switch (d->format) {
    // A red-described level, luminance or intensity, takes luminance or red client bytes
    // unchanged.
    case GL_RED: same = s->format == GL_LUMINANCE || s->format == GL_RED; break;
    case GL_IMAGE_FORMAT_LUMINANCE_ALPHA8: same = s->format == GL_LUMINANCE_ALPHA; break;
    case GL_RGB: case GL_RGBA: case GL_ALPHA: same = s->format == d->format; break;
    default: same = false;
    }
    // Pixel transfer must leave colours alone: no colour map, every scale 1 and every bias 0.
    const GlPixelTransferState* t = &gc->pixel.transfer;
    return same && !t->mapColor && t->redScale == 1.0f && t->greenScale == 1.0f && t->blueScale == 1.0f &&
           t->alphaScale == 1.0f && t->redBias == 0.0f && t->greenBias == 0.0f && t->blueBias == 0.0f &&
           t->alphaBias == 0.0f;
}

}  // namespace

// Client rows into the level rectangle of the record's destination; an image
// without pixels (or beyond the address space) stores zeros.
extern "C" void GLPROC __glTexStoreImageHook(GlContext* gc, GlPixelOpRecord* op, GlTextureParams*, GLint) {
    // Writes op->width by op->height texels through the record's destination layout, copying bytes
    // or converting through float spans.
    GlImageLayout* d = &op->destination;
    const GLint width = op->width, height = op->height;
    // Empty sizes or a layout that fails leave the destination untouched.
    if (width <= 0 || height <= 0 || !__glLayoutImage(d, width, height)) return;
    // Without client pixels, or when source setup fails, every row is zero-filled below.
    const bool present = op->source.data && __glSetupImageLayout(gc, op);
    const GLint bytes = d->groupSize;
    // Fast path: whole rows copied byte for byte.
    if (present && copiesBytes(gc, op)) {
        uint8_t* to = (uint8_t*)d->firstPixel;
        for (GLint y = 0; y < height; y++, to += d->rowStride)
            memcpy(to, op->source.firstPixel + (ptrdiff_t)y * op->source.rowStride, (size_t)width * (size_t)bytes);
        op->width = width;
        return;
    }
    // Index levels carry one float per pixel through transfer; every other level carries four.
    const bool index = d->format == GL_COLOR_INDEX;
    const GLint from = __glPixelFormatKind(op->source.format);
    const GLint to = index ? GL_PIXEL_KIND_INDEX : GL_PIXEL_KIND_RGBA;
    GlPixelScratch scratch;
    GLfloat values[GL_PIXEL_CHUNK * 4];
    uint8_t* out = (uint8_t*)d->firstPixel;
    for (GLint y = 0; y < height; y++, out += d->rowStride) {
        if (!present) {
            memset(out, 0, (size_t)width * (size_t)bytes);
            continue;
        }
        const uint8_t* in = op->source.firstPixel + (ptrdiff_t)y * op->source.rowStride;
        // Rows are converted in chunks of GL_PIXEL_CHUNK pixels to fit the values buffer; the last
        // chunk takes what remains.
        for (GLint first = 0; first < width; first += GL_PIXEL_CHUNK) {
            const GLint n = width - first < GL_PIXEL_CHUNK ? width - first : GL_PIXEL_CHUNK;
            // Unpacks the chunk to floats, then applies pixel transfer from the client's format
            // kind to RGBA or index.
            __glUnpackPixelSpan(gc, op, in, first, n, values, &scratch);
            __glTransferPixelSpan(gc, from, to, op->source.type, values, n);
            for (GLint i = 0; i < n; i++) {
                uint8_t* t = out + (size_t)(first + i) * (size_t)bytes;
                const GLfloat* c = index ? &values[i] : &values[4 * i];
                if (index) {
                    // The index is cut to 16 bits. A 2-byte level stores it in native byte order
                    // and a 1-byte level keeps the low byte.
                    const uint16_t v = (uint16_t)__glWholeValue(c);
                    if (bytes == 2) memcpy(t, &v, 2);
                    else t[0] = (uint8_t)v;
                    continue;
                }
                switch (d->format) {
                // Luminance and intensity levels store the transferred red.
                case GL_RED: t[0] = toByte(c[0]); break;
                case GL_ALPHA: t[0] = toByte(c[3]); break;
                case GL_IMAGE_FORMAT_LUMINANCE_ALPHA8: t[0] = toByte(c[0]), t[1] = toByte(c[3]); break;
                default:
                    // RGB and RGBA store the first 3 or 4 components, one byte each.
                    for (GLint k = 0; k < bytes; k++) t[k] = toByte(c[k]);
                }
            }
        }
    }
    op->width = width;
}

// ---- completeness

extern "C" GLboolean GLPROC __glIsTextureComplete(GlContext* gc, const GlTextureParams* p) {
    // Decides whether the bound texture can be used under the current framebuffer, environment
    // mode and minification filter.
    const GlMipmapLevel* l0 = &p->levels[0];
    // Level 0 must have every size, depth included.
    if (!l0->width || !l0->height || !l0->depth) return GL_FALSE;
    // Index framebuffers need index textures. RGBA framebuffers take an index texture only through
    // a palette, whose base format then stands in for the texture's.
    const bool indexMode = gc->pixelFormat.colorIndex != 0;
    GLenum base = l0->baseFormat;
    if (indexMode) {
        if (base != GL_COLOR_INDEX) return GL_FALSE;
    } else if (base == GL_COLOR_INDEX) {
        // Index texels look up a palette: one without entries leaves nothing to draw.
        base = p->palette.baseFormat;
        if (!p->palette.data || p->palette.width <= 0 || base == 0 || base == GL_COLOR_INDEX) return GL_FALSE;
    }
    // GL_ADD works only in index mode; GL_BLEND and GL_MODULATE need RGBA mode; GL_DECAL needs
    // RGBA mode and an RGB or RGBA base. Other modes add no condition.
    switch (gc->texture.env.mode) {
    case GL_ADD:
        if (!indexMode) return GL_FALSE;
        break;
    case GL_BLEND:
    case GL_MODULATE:
        if (indexMode) return GL_FALSE;
        break;
    case GL_DECAL:
        if (indexMode || (base != GL_RGB && base != GL_RGBA)) return GL_FALSE;
        break;
    }
    // Non-mipmap filters need only level 0.
    if (p->state.minFilter == GL_NEAREST || p->state.minFilter == GL_LINEAR) return GL_TRUE;
    GLint w = l0->innerWidth, h = l0->innerHeight, d = l0->innerDepth;
    // Each size halves with a floor of 1, and every level in turn must match. For example, 8 x 2
    // needs 4 x 1, 2 x 1 and 1 x 1. The loop stops once width and height are both 1, or at
    // levelCount; depth does not end it.
    for (GLint i = 1; i < p->levelCount && !(w == 1 && h == 1); i++) {
        if (w > 1) w >>= 1;
        if (h > 1) h >>= 1;
        if (d > 1) d >>= 1;
        const GlMipmapLevel* l = &p->levels[i];
        // Matching also covers border and internal format, and `!l->width` catches a missing
        // level.
        if (l->border != l0->border || l->internalFormat != l0->internalFormat || l->innerWidth != w ||
            l->innerHeight != h || l->innerDepth != d || !l->width)
            return GL_FALSE;
    }
    return GL_TRUE;
}

// ---- entries and their context-taking bodies

namespace {

// Replaces a whole level: check arguments, reallocate under the object's guard, zero it, then
// store the client image through the params' storeImage hook.
void texImage(GlContext* gc, GLint dims, GLenum target, GLint level, GLint internalFormat, GLsizei width,
              GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid* pixels, GLint defaultLayout) {
    GlThreadState* ts = __glThreadState();
    if (__glDrawPrologue(ts) == GL_DRAW_REFUSED) return;
    GlTextureParams* p = dims == 1
                             ? __glCheckTexImage1DArgs(gc, target, level, internalFormat, width, border, format, type)
                             : __glCheckTexImage2DArgs(gc, target, level, internalFormat, width, height, border,
                                                       format, type);
    if (!p) return;
    GlTextureObject* bound = gc->textureObjects.bound[dims == 1 ? GL_TEX_1D : GL_TEX_2D];
    const GlTextureGuardScope guarded(gc, bound);
    // A new image reallocates the level's memory, which is refused while another context binds the
    // object.
    if (__glTextureBoundElsewhere(gc, bound)) return __glSetError(GL_INVALID_OPERATION);
    // A 1D level is stored as 1 + 2 * border rows (3 with a border), depth likewise, so bordered
    // 1D levels sample like 2D ones.
    const GLint rows = dims == 1 ? 1 + 2 * border : height;
    uint8_t* memory = p->allocLevel(gc, p, level, internalFormat, width, rows, 1 + 2 * border, border, dims);
    // Null memory (a proxy, an empty image or an allocation error) skips the store, but the object
    // is still marked resident and the pickers dirtied.
    if (memory) {
        // The whole level is defined: zeros wherever the image gives nothing.
        memset(memory, 0, (size_t)p->levels[level].texelCount * (size_t)storedOf(p->levels[level].storedFormat)->bytes);
        GlPixelOpRecord op = {};
        // The client image of a 1D call is one row, written into the middle row by
        // __glSetTexLevelDest.
        __glSetTexImageUnpack(gc, &op, width, dims == 1 ? 1 : height, 1, format, type, pixels, defaultLayout);
        __glSetTexLevelDest(gc, &op, p, level);
        p->storeImage(gc, &op, p, level);
    }
    bound->resident = 1;
    __glMarkPickers(ts, gc, GL_DIRTY_TEXTURE);
}

// Unlike texImage, this keeps the level's memory, so it proceeds while other contexts bind the
// texture. It only tells the derived copies whether another context may be reading them.
void texSubImage(GlContext* gc, GLint dims, GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                 GLsizei height, GLenum format, GLenum type, const GLvoid* pixels, GLint defaultLayout) {
    if (__glDrawPrologue(__glThreadState()) == GL_DRAW_REFUSED) return;
    GlTextureParams* p = __glCheckTexSubImageTarget(gc, target, level, format, type, dims);
    if (!p) return;
    const GlMipmapLevel* l = &p->levels[level];
    // Both ranges are checked before the guard is taken; 1D checks width only.
    if (!__glCheckTexSubRange(gc, l, x, width, l->width)) return;
    if (dims == 2 && !__glCheckTexSubRange(gc, l, y, height, l->height)) return;
    const GlTextureGuardScope guarded(gc, __glTextureObjectOf(p));
    GlPixelOpRecord op = {};
    __glSetTexImageUnpack(gc, &op, width, dims == 1 ? 1 : height, 1, format, type, pixels, defaultLayout);
    __glSetTexSubImageDest(gc, &op, p, level, x, dims == 1 ? 0 : y);
    p->storeImage(gc, &op, p, level);
    // Only 2D levels have converted or padded copies to keep in step.
    if (dims == 2) {
        const GLboolean elsewhere = __glTextureBoundElsewhere(gc, __glTextureObjectOf(p));
        __glUpdateConvertedTexture(gc, &p->levels[level], x, y, width, height, elsewhere);
        __glUpdatePaddedLevel(gc, &p->levels[level], x, y, width, height, elsewhere);
    }
}

}  // namespace

// Context-taking bodies that pass defaultLayout 1, so client pixels are read with packedModes and
// not the context's unpack modes.
extern "C" void GLPROC __glDoTexImage1D(GlContext* gc, GLenum target, GLint level, GLint internalFormat,
                                       GLsizei width, GLint border, GLenum format, GLenum type,
                                       const GLvoid* pixels) {
    texImage(gc, 1, target, level, internalFormat, width, 1, border, format, type, pixels, 1);
}
extern "C" void GLPROC __glDoTexImage2D(GlContext* gc, GLenum target, GLint level, GLint internalFormat,
                                       GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type,
                                       const GLvoid* pixels) {
    texImage(gc, 2, target, level, internalFormat, width, height, border, format, type, pixels, 1);
}
extern "C" void GLPROC __glDoTexSubImage1D(GlContext* gc, GLenum target, GLint level, GLint x, GLsizei width,
                                          GLenum format, GLenum type, const GLvoid* pixels) {
    texSubImage(gc, 1, target, level, x, 0, width, 1, format, type, pixels, 1);
}
extern "C" void GLPROC __glDoTexSubImage2D(GlContext* gc, GLenum target, GLint level, GLint x, GLint y,
                                          GLsizei width, GLsizei height, GLenum format, GLenum type,
                                          const GLvoid* pixels) {
    texSubImage(gc, 2, target, level, x, y, width, height, format, type, pixels, 1);
}

// Entry points on the current context that pass defaultLayout 0, so the context's unpack modes
// apply.
extern "C" void GLIMM __glImmTexImage1D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                       GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    texImage(__glCurrentContext(), 1, target, level, internalFormat, width, 1, border, format, type, pixels, 0);
}
extern "C" void GLIMM __glImmTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                       GLsizei height, GLint border, GLenum format, GLenum type,
                                       const GLvoid* pixels) {
    texImage(__glCurrentContext(), 2, target, level, internalFormat, width, height, border, format, type, pixels, 0);
}
extern "C" void GLIMM __glImmTexSubImage1D(GLenum target, GLint level, GLint x, GLsizei width, GLenum format,
                                          GLenum type, const GLvoid* pixels) {
    texSubImage(__glCurrentContext(), 1, target, level, x, 0, width, 1, format, type, pixels, 0);
}
extern "C" void GLIMM __glImmTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                          GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    texSubImage(__glCurrentContext(), 2, target, level, x, y, width, height, format, type, pixels, 0);
}

// ---- queries

namespace {

// A level texel as RGBA: luminance and intensity in red, missing colour 0, missing alpha 1.
void texelRgba(const GlMipmapLevel* l, const uint8_t* t, const GLfloat* toFloat, GLfloat* c) {
    // Reads a stored byte texel directly. Index stored formats are not handled and leave c as
    // given.
    switch (l->storedFormat) {
    case GL_RGBA: c[3] = toFloat[t[3]]; [[fallthrough]];
    case GL_RGB: c[0] = toFloat[t[0]], c[1] = toFloat[t[1]], c[2] = toFloat[t[2]]; break;
    case GL_LUMINANCE_ALPHA: c[3] = toFloat[t[1]]; [[fallthrough]];
    case GL_LUMINANCE:
    case GL_INTENSITY: c[0] = toFloat[t[0]]; break;
    case GL_ALPHA: c[3] = toFloat[t[0]]; break;
    }
}

// The same through the level's extract procedure, by its base format.
void extractRgba(GlMipmapLevel* l, GlTextureParams* p, GLint row, GLint column, GLfloat* c) {
    // Zeroed so that fields the extract procedure does not write read as 0; index argument 0.
    GlTexel t = {};
    l->extract(l, p, 0, row, column, &t);
    switch (l->baseFormat) {
    case GL_RGBA: c[3] = t.alpha; [[fallthrough]];
    case GL_RGB: c[0] = t.red, c[1] = t.green, c[2] = t.blue; break;
    case GL_LUMINANCE_ALPHA: c[3] = t.alpha; [[fallthrough]];
    case GL_LUMINANCE: c[0] = t.luminance; break;
    case GL_INTENSITY: c[0] = t.intensity; break;
    case GL_ALPHA: c[3] = t.alpha; break;
    }
}

}  // namespace

// Packs a whole level, border included, into client memory as RGBA, chunk by chunk.
extern "C" void GLIMM __glImmGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels) {
    GlContext* gc = __glCurrentContext();
    if (!__glSetterAllowed(__glThreadState())) return;
    // Only the two non-proxy targets can be read back.
    GlTextureParams* p = target == GL_TEXTURE_1D || target == GL_TEXTURE_2D ? __glLookupTexParams(gc, target) : nullptr;
    if (!p) return __glSetError(GL_INVALID_ENUM);
    if (!checkLevel(gc, level)) return;
    // Readback produces RGBA values only, so index formats and bitmaps are refused before the
    // shared format checks.
    if (format == GL_COLOR_INDEX || type == GL_BITMAP) return __glSetError(GL_INVALID_ENUM);
    if (!checkFormatType(format, type)) return;
    GlMipmapLevel* l = &p->levels[level];
    const GlTextureGuardScope guarded(gc, __glTextureObjectOf(p));
    // An empty level writes nothing and sets no error.
    if (!l->data) return;
    GlPixelOpRecord op = {};
    // A 1D level reports one row; the source layout places it on the middle stored row.
    const GLint rows = p->dimensions == 1 ? 1 : l->height;
    // Layouts of other owners (the board's) are read through their extract procedure.
    const bool stored = storedOf(l->storedFormat) != nullptr;
    __glSetTexImagePack(gc, &op, l->width, rows, 1, format, type, pixels);
    if (stored) __glSetTexLevelSource(gc, &op, p, level);
    // A layout failure ends the query with nothing written.
    if (!__glLayoutImage(&op.destination, l->width, rows) || (stored && !__glLayoutImage(&op.source, l->width, rows)))
        return;
    const GLfloat* toFloat = gc->constants.ubyteToFloat;
    // Index levels pack as (0, 0, 0, 1) for every texel.
    const bool index = l->baseFormat == GL_COLOR_INDEX;
    // First row in inner coordinates: -border for 2D, so the border row is read first. For 1D it
    // is 0, the only row.
    const GLint row0 = p->dimensions == 1 ? 0 : -l->border;
    GLfloat values[GL_PIXEL_CHUNK * 4];
    for (GLint y = 0; y < rows; y++) {
        const uint8_t* in = op.source.firstPixel + (ptrdiff_t)y * op.source.rowStride;
        uint8_t* out = (uint8_t*)op.destination.firstPixel + (ptrdiff_t)y * op.destination.rowStride;
        for (GLint first = 0; first < l->width; first += GL_PIXEL_CHUNK) {
            const GLint n = l->width - first < GL_PIXEL_CHUNK ? l->width - first : GL_PIXEL_CHUNK;
            for (GLint i = 0; i < n; i++) {
                GLfloat* c = &values[4 * i];
                // Defaults for components the level lacks: colour 0 and alpha 1.
                c[0] = c[1] = c[2] = 0.0f, c[3] = 1.0f;
                if (index) continue;
                if (stored) texelRgba(l, in + (size_t)(first + i) * (size_t)op.source.groupSize, toFloat, c);
                else extractRgba(l, p, row0 + y, first + i - l->border, c);
            }
            // Packs the chunk at pixel offset `first` of the row.
            __glPackPixelSpan(&op.destination, GL_PIXEL_KIND_RGBA, values, n, out, first);
        }
    }
}

namespace {
// Shared body for the integer and float level queries; the value is computed as an integer and
// converted to T.
template <class T> void getLevelParameter(GLenum target, GLint level, GLenum pname, T* out) {
    GlContext* gc = __glCurrentContext();
    if (!__glSetterAllowed(__glThreadState())) return;
    // Proxy targets are allowed here, so a proxy level's recorded sizes can be read back.
    GlTextureParams* p = __glLookupTexParams(gc, target);
    if (!p) return __glSetError(GL_INVALID_ENUM);
    if (!checkLevel(gc, level)) return;
    const GlMipmapLevel* l = &p->levels[level];
    GLint v;
    switch (pname) {
    case GL_TEXTURE_WIDTH: v = l->width; break;
    // A 1D level reports height 1 when it holds an image and 0 when it does not, whatever rows it
    // stores.
    case GL_TEXTURE_HEIGHT: v = p->dimensions == 1 ? (l->width ? 1 : 0) : l->height; break;
    case GL_TEXTURE_INTERNAL_FORMAT: v = l->internalFormat; break;
    case GL_TEXTURE_BORDER: v = l->border; break;
    case GL_TEXTURE_RED_SIZE: v = l->redBits; break;
    case GL_TEXTURE_GREEN_SIZE: v = l->greenBits; break;
    case GL_TEXTURE_BLUE_SIZE: v = l->blueBits; break;
    case GL_TEXTURE_ALPHA_SIZE: v = l->alphaBits; break;
    case GL_TEXTURE_LUMINANCE_SIZE: v = l->luminanceBits; break;
    case GL_TEXTURE_INTENSITY_SIZE: v = l->intensityBits; break;
    case GL_TEXTURE_INDEX_SIZE_EXT:  // stored indexes: 16 bits, or 8 (the board's too)
        v = l->baseFormat != GL_COLOR_INDEX ? 0 : l->storedFormat == GL_COLOR_INDEX16_EXT ? 16 : 8;
        break;
    // Unknown names set GL_INVALID_ENUM and leave *out unwritten.
    default: return __glSetError(GL_INVALID_ENUM);
    }
    *out = (T)v;
}
}  // namespace

extern "C" void GLIMM __glImmGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params) {
    getLevelParameter(target, level, pname, params);
}
extern "C" void GLIMM __glImmGetTexLevelParameterfv(GLenum target, GLint level, GLenum pname, GLfloat* params) {
    getLevelParameter(target, level, pname, params);
}
