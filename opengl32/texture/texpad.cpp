// Padded copies of texture levels for the MMX fill's bilinear texels: a
// level with its first column repeated after its last and its first row
// after its last, so that the four texels of any square under GL_REPEAT lie
// at fixed offsets from the first, wherever the square falls. Grey levels
// are copied as the RGB or RGBA texels they stand for under GL_REPLACE and
// GL_MODULATE: luminance l as (l, l, l), luminance-alpha (l, a) as
// (l, l, l, a), intensity i as (i, i, i, i).

#include <string.h>
#include "texture.h"

namespace {

// Bytes a texel of a level's stored texels.
GLint storedBytes(GLenum format) {
    switch (format) {
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    case GL_LUMINANCE_ALPHA: return 2;
    default: return 1;
    }
}

// Bytes a texel of a level's padded copy (borderless RGB, RGBA, luminance,
// luminance-alpha and intensity bytes), else 0.
GLint paddedBytes(const GlMipmapLevel* l) {
    if (!l->data || l->border || l->innerWidth <= 0 || l->innerHeight <= 0) return 0;
    switch (l->storedFormat) {
    case GL_RGB: case GL_LUMINANCE: return 3;
    case GL_RGBA: case GL_LUMINANCE_ALPHA: case GL_INTENSITY: return 4;
    default: return 0;
    }
}

// w stored texels at `from` as copied texels of `bytes` at `to`.
void copyTexels(GLenum format, const uint8_t* from, uint8_t* to, GLint w, GLint bytes) {
    switch (format) {
    case GL_LUMINANCE:
        for (GLint i = 0; i < w; i++, to += 3) to[0] = to[1] = to[2] = from[i];
        return;
    case GL_LUMINANCE_ALPHA:
        for (GLint i = 0; i < w; i++, to += 4, from += 2) to[0] = to[1] = to[2] = from[0], to[3] = from[1];
        return;
    case GL_INTENSITY:
        for (GLint i = 0; i < w; i++, to += 4) to[0] = to[1] = to[2] = to[3] = from[i];
        return;
    default: memcpy(to, from, (size_t)w * (size_t)bytes);
    }
}

// Columns x .. x + w - 1 of rows y .. y + h - 1 into the copy, with the wrap
// copies of column 0 and row 0 where the rectangle holds them.
void copyRect(const GlMipmapLevel* l, uint8_t* padded, GLint bytes, GLint x, GLint y, GLint w, GLint h) {
    const size_t width = (size_t)l->innerWidth, row = __glPaddedRowBytes(l);
    const GLenum format = l->storedFormat;
    const size_t stored = (size_t)storedBytes(format);
    for (GLint j = y; j < y + h; j++) {
        const uint8_t* from = l->data + (size_t)j * width * stored;
        uint8_t* to = padded + (size_t)j * row;
        copyTexels(format, from + (size_t)x * stored, to + (size_t)x * (size_t)bytes, w, bytes);
        if (x == 0) memcpy(to + width * (size_t)bytes, to, (size_t)bytes);
    }
    if (y == 0) memcpy(padded + (size_t)l->innerHeight * row, padded, row);
}

}  // namespace

extern "C" size_t GLPROC __glPaddedRowBytes(const GlMipmapLevel* l) {
    return ((size_t)l->innerWidth + 1) * (size_t)paddedBytes(l);
}

// Made under the texture's guard, each filled before it is seen.
extern "C" GLboolean GLPROC __glPadTextureLevels(GlContext* gc, GlTextureParams* p, GLint last) {
    if (!p->levels || last >= p->levelCount) return GL_FALSE;
    const GlTextureGuardScope guarded(gc, __glTextureObjectOf(p));
    for (GLint d = 0; d <= last; d++) {
        GlMipmapLevel* l = &p->levels[d];
        const GLint bytes = paddedBytes(l);
        if (!bytes) return GL_FALSE;
        if (l->padded) continue;
        const uint64_t size = ((uint64_t)l->innerHeight + 1) * __glPaddedRowBytes(l) + GL_TEX_PADDED_SLACK;
        uint8_t* padded = size <= SIZE_MAX ? (uint8_t*)gc->imports.alloc(gc, (size_t)size) : nullptr;
        if (!padded) return GL_FALSE;
        memset(padded + size - GL_TEX_PADDED_SLACK, 0, GL_TEX_PADDED_SLACK);
        copyRect(l, padded, bytes, 0, 0, l->innerWidth, l->innerHeight);
        __atomic_store_n(&l->padded, padded, __ATOMIC_SEQ_CST);
    }
    return GL_TRUE;
}

// Under the texture's guard; a copy another context may read stays.
extern "C" void GLPROC __glUpdatePaddedLevel(GlContext* gc, GlMipmapLevel* l, GLint x, GLint y, GLsizei width,
                                            GLsizei height, GLboolean readElsewhere) {
    if (!l->padded) return;
    const GLint bytes = paddedBytes(l);
    if (!bytes) {  // not a level a copy serves any more: made again on demand
        if (readElsewhere) return;
        gc->imports.free(gc, l->padded);
        l->padded = nullptr;
        return;
    }
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > l->innerWidth || y + height > l->innerHeight)
        return;
    copyRect(l, l->padded, bytes, x, y, width, height);
}
