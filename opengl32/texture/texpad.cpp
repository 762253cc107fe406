// Padded copies of texture levels for the MMX fill's bilinear texels: a
// level with its first column repeated after its last and its first row
// after its last, so that the four texels of any square under GL_REPEAT lie
// at fixed offsets from the first, wherever the square falls.

#include <string.h>
#include "texture.h"

namespace {

// Bytes a texel of a level that takes a padded copy (borderless RGB and
// RGBA bytes), else 0.
GLint paddedBytes(const GlMipmapLevel* l) {
    if (!l->data || l->border || l->innerWidth <= 0 || l->innerHeight <= 0) return 0;
    switch (l->storedFormat) {
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    default: return 0;
    }
}

// Columns x .. x + w - 1 of rows y .. y + h - 1 into the copy, with the wrap
// copies of column 0 and row 0 where the rectangle holds them.
void copyRect(const GlMipmapLevel* l, uint8_t* padded, GLint bytes, GLint x, GLint y, GLint w, GLint h) {
    const size_t width = (size_t)l->innerWidth, row = __glPaddedRowBytes(l);
    for (GLint j = y; j < y + h; j++) {
        const uint8_t* from = l->data + (size_t)j * width * (size_t)bytes;
        uint8_t* to = padded + (size_t)j * row;
        memcpy(to + (size_t)x * (size_t)bytes, from + (size_t)x * (size_t)bytes, (size_t)w * (size_t)bytes);
        if (x == 0) memcpy(to + width * (size_t)bytes, from, (size_t)bytes);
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
