// Colour tables of paletted textures (GL_EXT_paletted_texture): each texture's
// palette is defined, replaced in part, copied from the framebuffer, read
// back and queried. Entries are unsigned bytes in the base format's order.

#include <string.h>
#include "core/beginstate.h"
#include "core/stateutil.h"
#include "pixel/pixel.h"
#include "texture.h"

namespace {

// One row per base format: components is the bytes per entry (every entry is unsigned bytes), the
// six sizes are what the parameter queries report, and descFormat is the image format that
// setTableLayout gives the pixel operations for the table's own bytes.
struct TableBase {
    GLenum base;
    GLint components;
    uint8_t r, g, b, a, l, i;  // 8 for each component the base format has
    GLenum descFormat;         // the entries as an image format
};
// Luminance and intensity each take one byte described as GL_RED; only luminance-alpha needs its
// own two-byte image format.
constexpr TableBase tableBases[] = {
    {GL_ALPHA, 1, 0, 0, 0, 8, 0, 0, GL_ALPHA},
    {GL_LUMINANCE, 1, 0, 0, 0, 0, 8, 0, GL_RED},
    {GL_LUMINANCE_ALPHA, 2, 0, 0, 0, 8, 8, 0, GL_IMAGE_FORMAT_LUMINANCE_ALPHA8},
    {GL_INTENSITY, 1, 0, 0, 0, 0, 0, 8, GL_RED},
    {GL_RGB, 3, 8, 8, 8, 0, 0, 0, GL_RGB},
    {GL_RGBA, 4, 8, 8, 8, 8, 0, 0, GL_RGBA},
};

// Maps each accepted internal format to its base; a format missing here makes
// __glCheckColorTableArgs answer GL_INVALID_ENUM. Sized formats such as GL_RGBA16 still store one
// byte per component, since components come from the base.
struct TableFormat {
    GLenum internalFormat, base;
};
constexpr TableFormat tableFormats[] = {
    {GL_ALPHA, GL_ALPHA}, {GL_ALPHA4, GL_ALPHA}, {GL_ALPHA8, GL_ALPHA}, {GL_ALPHA12, GL_ALPHA},
    {GL_ALPHA16, GL_ALPHA},
    {GL_LUMINANCE, GL_LUMINANCE}, {GL_LUMINANCE4, GL_LUMINANCE}, {GL_LUMINANCE8, GL_LUMINANCE},
    {GL_LUMINANCE12, GL_LUMINANCE}, {GL_LUMINANCE16, GL_LUMINANCE},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA}, {GL_LUMINANCE4_ALPHA4, GL_LUMINANCE_ALPHA},
    {GL_LUMINANCE6_ALPHA2, GL_LUMINANCE_ALPHA}, {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA},
    {GL_LUMINANCE12_ALPHA4, GL_LUMINANCE_ALPHA}, {GL_LUMINANCE12_ALPHA12, GL_LUMINANCE_ALPHA},
    {GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA},
    {GL_INTENSITY, GL_INTENSITY}, {GL_INTENSITY4, GL_INTENSITY}, {GL_INTENSITY8, GL_INTENSITY},
    {GL_INTENSITY12, GL_INTENSITY}, {GL_INTENSITY16, GL_INTENSITY},
    {GL_RGB, GL_RGB}, {GL_R3_G3_B2, GL_RGB}, {GL_RGB4, GL_RGB}, {GL_RGB5, GL_RGB}, {GL_RGB8, GL_RGB},
    {GL_RGB10, GL_RGB}, {GL_RGB12, GL_RGB}, {GL_RGB16, GL_RGB},
    {GL_RGBA, GL_RGBA}, {GL_RGBA2, GL_RGBA}, {GL_RGBA4, GL_RGBA}, {GL_RGB5_A1, GL_RGBA}, {GL_RGBA8, GL_RGBA},
    {GL_RGB10_A2, GL_RGBA}, {GL_RGBA12, GL_RGBA}, {GL_RGBA16, GL_RGBA},
};

// Linear search; null when the base has no row.
const TableBase* baseOf(GLenum base) {
    for (const TableBase& b : tableBases)
        if (b.base == base) return &b;
    return nullptr;
}
// Null for an internal format not listed; growTable dereferences the result, so its callers must
// have validated internalFormat first.
const TableBase* baseOfInternal(GLenum internalFormat) {
    for (const TableFormat& f : tableFormats)
        if (f.internalFormat == internalFormat) return baseOf(f.base);
    return nullptr;
}

// Proxy and shared-palette targets fail this test, so they never reach a texture object.
bool realTarget(GLenum target) { return target == GL_TEXTURE_1D || target == GL_TEXTURE_2D; }
bool proxyTarget(GLenum target) { return target == GL_PROXY_TEXTURE_1D || target == GL_PROXY_TEXTURE_2D; }

// Returns 0 when the pair is acceptable, otherwise GL_INVALID_ENUM.
GLenum checkFormatType(GLenum format, GLenum type) {
    switch (format) {
    case GL_RED: case GL_GREEN: case GL_BLUE: case GL_ALPHA: case GL_RGB: case GL_RGBA: case GL_LUMINANCE:
    case GL_LUMINANCE_ALPHA: case GL_ABGR_EXT: case GL_BGR_EXT: case GL_BGRA_EXT: break;
    default: return GL_INVALID_ENUM;
    }
    // GLenum is unsigned, so a type below GL_BYTE wraps to a huge difference and fails the same
    // single comparison that rejects types above GL_FLOAT.
    return type - GL_BYTE <= GL_FLOAT - GL_BYTE ? 0 : GL_INVALID_ENUM;
}

// The table of the texture bound to a target, or null.
GlColorTable* tableOf(GlContext* gc, GLenum target) {
    // Null when the target has no texture parameters, as for the shared palette.
    GlTextureParams* p = __glLookupTexParams(gc, target);
    return p ? &p->palette : nullptr;
}

// A negative width counts as zero; the 64-bit product cannot overflow, e.g. width 256 of RGBA
// gives 1024 bytes.
uint64_t tableBytes(const GlColorTable* t) { return (uint64_t)(t->width > 0 ? t->width : 0) * (uint64_t)t->components; }

// Room for width entries of the internal format's base; false (the table
// unchanged) when memory ran out. Entries gained are zero.
bool growTable(GlContext* gc, GlColorTable* t, GLenum internalFormat, GLsizei width) {
    // Storage only grows: a request no larger than the current size keeps the buffer, e.g. 768
    // bytes of 256 RGB entries stay when 128 RGBA entries (512 bytes) are defined.
    const uint64_t old = t->data ? tableBytes(t) : 0;
    const uint64_t bytes = (uint64_t)width * (uint64_t)baseOfInternal(internalFormat)->components;
    if (bytes <= old) return true;
    // A size beyond size_t is reported as running out of memory rather than truncated.
    uint8_t* data = bytes <= SIZE_MAX ? (uint8_t*)gc->imports.realloc(gc, t->data, (size_t)bytes) : nullptr;
    if (!data) {
        __glSetError(GL_OUT_OF_MEMORY);
        return false;
    }
    // Only the bytes past the old size are cleared; existing entries keep their values.
    memset(data + old, 0, (size_t)(bytes - old));
    t->data = data;
    return true;
}

// The entries from `first` on as the destination of a pixel operation.
void setTableLayout(const GlColorTable* t, GlImageLayout* l, GLint first) {
    // Pixel modes over the table's own bytes: one row of width entries whose layout starts at
    // entry first.
    const GlPixelStoreModes modes = {0, 1, {0, 0}, t->width, 0, first, 1};
    __glSetImageModes(l, baseOf(t->baseFormat)->descFormat, GL_UNSIGNED_BYTE, t->data, t->width, &modes);
}

// count client entries into the table from entry `first`.
void storeEntries(GlContext* gc, GlColorTable* t, GLint first, GLsizei count, GLenum format, GLenum type,
                  const GLvoid* data, GLboolean packed) {
    // Nothing happens for an empty count or a table without storage, such as a proxy or one whose
    // growth failed.
    if (count <= 0 || !t->data) return;
    GlPixelOpRecord op;
    memset(&op, 0, sizeof op);
    __glInitUnpackImageRecord(gc, &op, count, 1, 1, format, type, data, packed);
    // This lays the destination out from entry 0, so the skip to first must be set after it.
    __glSetColorTableDest(t, &op);
    op.destination.skipPixels = first;
    if (!__glLayoutImage(&op.destination, count, 1)) return;
    // With no client data, or a source that cannot be laid out, the entries are zeroed instead:
    // start 4 and count 2 in an RGB table clear the 6 bytes of entries 4 and 5.
    if (!data || !__glLayoutImage(&op.source, count, 1)) {
        memset((uint8_t*)op.destination.firstPixel, 0, (size_t)count * (size_t)t->components);
        return;
    }
    __glRunImageConvert(gc, &op, GL_FALSE);
}

// The begin-state step of the define, replace and read-back entries.
GlContext* tableCall(GlThreadState* ts) {
    // Null when the draw prologue refuses the call; every entry then returns without setting an
    // error.
    return __glDrawPrologue(ts) == GL_DRAW_REFUSED ? nullptr : ts->context;
}

// Runs change on the table of the texture bound to target under the
// texture's guard; refused while another context binds the texture, whose
// draws read the table through procedures picked for its layout (and whose
// board holds a copy of it). False when refused.
template <class Change> bool changeTable(GlContext* gc, GLenum target, const Change& change) {
    // Only real targets have an object; for others the guard holds nothing and the bound-elsewhere
    // test is skipped.
    const GlTextureObject* o = realTarget(target) ? __glLookupTextureObject(gc, target) : nullptr;
    const GlTextureGuardScope guarded(gc, o);
    if (o && __glTextureBoundElsewhere(gc, o)) {
        __glSetError(GL_INVALID_OPERATION);
        return false;
    }
    // Errors raised inside change do not affect the result, so callers still mark pickers after a
    // failed allocation.
    change();
    return true;
}

}  // namespace

extern "C" GLenum GLPROC __glCheckColorTableArgs(GlContext*, GLenum target, GLenum internalFormat, GLsizei width,
                                                GLenum format, GLenum type) {
    // Accepts proxies too; the sub-table check takes real targets only.
    if (!realTarget(target) && !proxyTarget(target)) return GL_INVALID_ENUM;
    const TableBase* b = baseOfInternal(internalFormat);
    if (!b) return GL_INVALID_ENUM;
    // Width must be zero or a power of two: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails.
    if (width < 0 || (width & (width - 1)) != 0) return GL_INVALID_VALUE;
    const GLint size = __glTypeSize(type);
    // Client data is limited to 32768 bytes, counted with the components of the internal format's
    // base: RGBA as floats is 16 bytes an entry, so a width of 4096 is too large and 2048 fits. An
    // unknown type has size 0, skips this test and is rejected by checkFormatType.
    if (size && 32768 / (__glFormatComponents(b->base, type) * size) < width) return GL_TABLE_TOO_LARGE_EXT;
    return checkFormatType(format, type);
}

extern "C" GLenum GLPROC __glCheckColorSubTableArgs(GlContext*, GLenum target, GLsizei start, GLsizei count,
                                                   GLenum format, GLenum type) {
    if (!realTarget(target)) return GL_INVALID_ENUM;
    // The end of the range is checked against the table's width only when the entries are stored.
    if (start < 0 || count < 0) return GL_INVALID_VALUE;
    return checkFormatType(format, type);
}

// Target, internal format and width are recorded even for an unknown format; the sizes, base and
// components then keep their old values.
extern "C" void GLPROC __glSetColorTableFormat(GlColorTable* t, GLenum target, GLenum internalFormat, GLsizei width) {
    t->target = target;
    t->internalFormat = internalFormat;
    t->width = width;
    const TableBase* b = baseOfInternal(internalFormat);
    if (!b) return;
    t->redSize = b->r, t->greenSize = b->g, t->blueSize = b->b, t->alphaSize = b->a;
    t->luminanceSize = b->l, t->intensitySize = b->i;
    t->baseFormat = b->base;
    t->components = b->components;
    // The entries are always kept as unsigned bytes, whatever the internal format names.
    t->type = GL_UNSIGNED_BYTE;
}

extern "C" void GLPROC __glSetColorTableDest(const GlColorTable* t, GlPixelOpRecord* op) {
    setTableLayout(t, &op->destination, 0);
}

extern "C" void GLPROC __glDefineColorTable(GlContext* gc, GLenum target, GLenum internalFormat, GLsizei width,
                                           GLenum format, GLenum type, const GLvoid* data, GLboolean packed) {
    GlColorTable* t = tableOf(gc, target);
    if (!t) return;  // the shared palette: no table of its own here
    __glDefineColorTableOf(gc, t, target, internalFormat, width, format, type, data, packed);
}

extern "C" void GLPROC __glDefineColorTableOf(GlContext* gc, GlColorTable* t, GLenum target, GLenum internalFormat,
                                             GLsizei width, GLenum format, GLenum type, const GLvoid* data,
                                             GLboolean packed) {
    // Clears what the parameter queries report while leaving any storage in place, so a proxy that
    // is too large reads back with zero width and zero sizes.
    if (internalFormat == 0) {  // a proxy too large reads back empty
        t->internalFormat = t->type = 0;
        t->width = 0;
        t->redSize = t->greenSize = t->blueSize = t->alphaSize = t->luminanceSize = t->intensitySize = 0;
        return;
    }
    // A proxy records only its format, with no storage and no entries.
    if (proxyTarget(target)) return __glSetColorTableFormat(t, target, internalFormat, width);
    // Growing comes first so that an allocation failure leaves both the format and the entries
    // unchanged.
    if (!growTable(gc, t, internalFormat, width)) return;
    __glSetColorTableFormat(t, target, internalFormat, width);
    storeEntries(gc, t, 0, width, format, type, data, packed);
}

extern "C" void GLPROC __glStoreColorSubTable(GlContext* gc, GLenum target, GLsizei start, GLsizei count,
                                             GLenum format, GLenum type, const GLvoid* data, GLboolean packed) {
    GlColorTable* t = realTarget(target) ? tableOf(gc, target) : nullptr;
    if (!t) return;
    // The sum is taken in 64 bits so it cannot wrap: start 250 and count 8 against width 256 give
    // 258 and fail.
    if ((int64_t)start + (int64_t)count > (int64_t)t->width) return __glSetError(GL_INVALID_VALUE);
    storeEntries(gc, t, start, count, format, type, data, packed);
}

// ---- Entries.

extern "C" void GLIMM __glImmColorTableEXT(GLenum target, GLenum internalFormat, GLsizei width, GLenum format,
                                          GLenum type, const GLvoid* table) {
    GlThreadState* ts = __glThreadState();
    GlContext* gc = tableCall(ts);
    if (!gc) return;
    const GLenum error = __glCheckColorTableArgs(gc, target, internalFormat, width, format, type);
    if (error) {
        // A too-large proxy goes on with internalFormat 0 so it reads back empty; for the
        // shared-palette target the error is ignored and the define still runs.
        if (proxyTarget(target) && error == GL_TABLE_TOO_LARGE_EXT) internalFormat = 0;
        else if (target != GL_SHARED_TEXTURE_PALETTE_EXT) return __glSetError(error);
    }
    // The procedure is reached through gc->procs, and pickers are marked only when changeTable did
    // not refuse.
    if (changeTable(gc, target, [&] {
            gc->procs.defineColorTable(gc, target, internalFormat, width, format, type, table, GL_FALSE);
        }))
        __glMarkPickers(ts, gc, GL_DIRTY_TEXTURE);
}

extern "C" void GLIMM __glImmColorSubTableEXT(GLenum target, GLsizei start, GLsizei count, GLenum format,
                                             GLenum type, const GLvoid* data) {
    GlThreadState* ts = __glThreadState();
    GlContext* gc = tableCall(ts);
    if (!gc) return;
    const GLenum error = __glCheckColorSubTableArgs(gc, target, start, count, format, type);
    if (error) return __glSetError(error);
    if (changeTable(gc, target, [&] { __glStoreColorSubTable(gc, target, start, count, format, type, data, GL_FALSE); }))
        __glMarkPickers(ts, gc, GL_DIRTY_TEXTURE);
}

extern "C" void GLIMM __glImmCopyColorTableEXT(GLenum target, GLenum internalFormat, GLint x, GLint y,
                                              GLsizei width) {
    GlThreadState* ts = __glThreadState();
    GlContext* gc = tableCall(ts);
    if (!gc) return;
    // Validated as RGBA floats, so the size limit is four-byte components of the internal base,
    // e.g. at most 2048 RGBA entries.
    const GLenum error = __glCheckColorTableArgs(gc, target, internalFormat, width, GL_RGBA, GL_FLOAT);
    if (error) return __glSetError(error);
    // Proxies pass the argument check but cannot be copied into.
    if (proxyTarget(target)) return __glSetError(GL_INVALID_ENUM);
    changeTable(gc, target, [&] {
        GlColorTable* t = tableOf(gc, target);
        if (!growTable(gc, t, internalFormat, width)) return;
        __glSetColorTableFormat(t, target, internalFormat, width);
        // Pickers are marked once the format changes, even if the framebuffer read below is
        // clipped away.
        __glMarkPickers(ts, gc, GL_DIRTY_TEXTURE);
        GlPixelOpRecord op;
        __glInitCopyTexRecord(gc, &op, x, y, width, 1);
        __glSetColorTableDest(t, &op);
        // An empty clip or a destination that cannot be laid out leaves the new entries zero, as
        // growTable cleared them.
        if (!__glClipReadPixels(gc, &op) || !__glLayoutImage(&op.destination, op.width, 1)) return;
        __glRunReadToImage(gc, &op);
    });
}

// The entries as the client asks for them, under the pack modes; no transfer.
extern "C" void GLIMM __glImmGetColorTableEXT(GLenum target, GLenum format, GLenum type, GLvoid* data) {
    GlContext* gc = tableCall(__glThreadState());
    if (!gc) return;
    // GL_RGB with width 0 passes the internal-format and width tests, so only target, format and
    // type are checked here; proxies are then rejected.
    GLenum error = __glCheckColorTableArgs(gc, target, GL_RGB, 0, format, type);
    if (!error && !realTarget(target)) error = GL_INVALID_ENUM;
    if (error) return __glSetError(error);
    const GlColorTable* t = tableOf(gc, target);
    // Nothing is written when the table has no storage or entries, or the client pointer is null.
    if (!t->data || t->width <= 0 || !data) return;
    GlPixelOpRecord op;
    memset(&op, 0, sizeof op);
    op.zoomX = 1.0f;
    op.width = t->width, op.height = op.depth = 1;
    // The table is read from entry 0 as the source; the client buffer is laid out under the pack
    // modes.
    setTableLayout(t, &op.source, 0);
    __glSetImageModes(&op.destination, format, type, data, t->width, &gc->pixel.pack);
    if (!__glLayoutImage(&op.source, t->width, 1) || !__glLayoutImage(&op.destination, t->width, 1)) return;
    __glRunImageConvert(gc, &op, GL_FALSE);
}

namespace {

template <class T> void getParameter(GLenum target, GLenum pname, T* out) {
    GlThreadState* ts = __glThreadState();
    // When setters are not allowed the call returns without an error or a write.
    if (!__glSetterAllowed(ts)) return;
    const GlColorTable* t = tableOf(ts->context, target);
    if (!t) return __glSetError(GL_INVALID_ENUM);
    GLint v;
    switch (pname) {
    case GL_COLOR_TABLE_FORMAT_EXT: v = (GLint)t->internalFormat; break;
    case GL_COLOR_TABLE_WIDTH_EXT: v = t->width; break;
    case GL_COLOR_TABLE_RED_SIZE_EXT: v = t->redSize; break;
    case GL_COLOR_TABLE_GREEN_SIZE_EXT: v = t->greenSize; break;
    case GL_COLOR_TABLE_BLUE_SIZE_EXT: v = t->blueSize; break;
    case GL_COLOR_TABLE_ALPHA_SIZE_EXT: v = t->alphaSize; break;
    case GL_COLOR_TABLE_LUMINANCE_SIZE_EXT: v = t->luminanceSize; break;
    case GL_COLOR_TABLE_INTENSITY_SIZE_EXT: v = t->intensitySize; break;
    default: return __glSetError(GL_INVALID_ENUM);
    }
    *out = (T)v;
}

}  // namespace

// Integer query; getParameter handles target lookup, errors and the write.
extern "C" void GLIMM __glImmGetColorTableParameterivEXT(GLenum target, GLenum pname, GLint* params) {
    getParameter(target, pname, params);
}
// Float query through the same getParameter, converting each value to GLfloat.
extern "C" void GLIMM __glImmGetColorTableParameterfvEXT(GLenum target, GLenum pname, GLfloat* params) {
    getParameter(target, pname, params);
}
