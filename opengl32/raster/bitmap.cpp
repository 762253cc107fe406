// glBitmap: the immediate entry, the generic bitmap rasterizer and its picker.
//
// The raster position keeps GL window coordinates plus bias plus 0.5 with y
// upward; fragments address the buffer's rows, which run top-down on an
// inverted drawable.

#include <emmintrin.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <type_traits>
#include "core/beginstate.h"
#include "core/dlist.h"
#include "core/stateutil.h"
#include "core/pickers.h"
#include "geometry/geometry.h"
#include "fragment.h"
#include "pixel/pixel.h"

namespace {

// The fragment every set bit stores: the raster colour, textured at the
// raster position's texture coordinates and fogged by its distance.
void bitmapFragment(GlContext* gc, const GlRasterPos* rp, GlFragment* f) {
    f->z = __glFragmentDepth((GLfloat)((GLdouble)rp->window[2] * (GLdouble)gc->depthFullScale));
    if (gc->pixelFormat.rgba) {
        for (int i = 0; i < 4; i++) f->color[i] = rp->color[i];
    } else {
        f->color[0] = rp->index;
        f->color[1] = f->color[2] = f->color[3] = 0.0f;
    }
    __glPixelFragmentTexFog(gc, f->color);
}

void drawBitmap(GlContext* gc, const GlRasterPos* rp, GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig,
                const GLubyte* image) {
    const GLfloat fx = rp->window[0] - xorig - 0.5f, fy = rp->window[1] - yorig - 0.5f;
    // Origins that put the bitmap beyond any window (or are not numbers).
    if (!(fabsf(fx) < 1e9f && fabsf(fy) < 1e9f)) return;
    GlFragment f;
    bitmapFragment(gc, rp, &f);
    const GLint x0 = (GLint)fx, yUp = (GLint)fy;
    GLint y = __glBufferRow(gc, yUp);
    const GLint step = gc->yInverted ? -1 : 1;
    const GLint* box = gc->span.clipBox;
    const GLsizei rowBytes = (width + 7) / 8;
    for (GLsizei row = 0; row < height; row++, y += step, image += rowBytes) {
        if (y < box[1] || y >= box[3]) continue;
        f.y = y;
        for (GLsizei col = 0; col < width; col++) {
            if (!(image[col >> 3] & (0x80 >> (col & 7)))) continue;
            f.x = x0 + col;
            gc->procs.storeFragmentTested(gc->drawBuffer, &f);
        }
    }
}

}  // namespace

extern "C" void GLPROC __glRasterizeBitmap(GlContext* gc, GLsizei width, GLsizei height, GLfloat xorig,
                                          GLfloat yorig, GLfloat xmove, GLfloat ymove, const GLubyte* image) {
    GlRasterPos* rp = &gc->current.raster;
    if (!rp->valid) return;
    if (gc->renderMode == GL_FEEDBACK) {
        GlVertex v;
        __glRasterPosVertex(gc, &v);
        __glFeedbackBitmap(gc, &v);
    } else if (gc->renderMode == GL_RENDER && image && width > 0 && height > 0 && gc->drawBuffer) {
        drawBitmap(gc, rp, width, height, xorig, yorig, image);
    }
    rp->window[0] += xmove;
    rp->window[1] += ymove;
}

namespace {

template <int N>
inline void storeValue(uint8_t* p, GLuint v) {
    if (N == 1) *p = (uint8_t)v;
    if (N == 2 || N == 3) {
        const uint16_t h = (uint16_t)v;
        memcpy(p, &h, 2);
    }
    if (N == 3) p[2] = (uint8_t)(v >> 16);
    if (N == 4) memcpy(p, &v, 4);
}

// The packed value of the fragment colour at each dither cell, [y & 3][x & 3]
// repeated three times (as 16-bit words for 2-byte buffers), as the fragment
// store packs it; kept for the next bitmap of the same colour.
inline __m128i patternKey(const GlColorBuffer* cb) {
    return _mm_setr_epi32((int)cb->mask[0], (int)cb->mask[1], (int)cb->mask[2],
                          (int)(cb->flags | cb->buf.elementSize << 24));
}

__attribute__((noinline)) void buildPattern(GlPixelTransferTables* t, const GlColorBuffer* cb, bool rgba,
                                            const GLfloat* color) {
    t->bitmapBuffer = cb;
    _mm_storeu_si128((__m128i*)t->bitmapKey, patternKey(cb));
    memcpy(t->bitmapColor, color, sizeof t->bitmapColor);
    const bool dither = (cb->flags & GL_CB_DITHER) != 0, words = cb->buf.elementSize == 2;
    for (GLint y = 0; y < 4; y++)
        for (GLint x = 0; x < 4; x++) {
            const GLfloat offset = dither ? __glDitherOffset(x, y) : 0.5f;
            GLuint v;
            if (rgba) {
                v = __glDibPackColor(cb, color, offset);
            } else {
                const GLfloat f = color[0] + offset;
                v = (f > 0.0f ? (GLuint)f : 0u) & cb->writeMask;
            }
            for (GLint k = x; k < 12; k += 4) {
                if (words) t->bitmapWords[y][k] = (uint16_t)v;
                else t->bitmapPattern[y][k] = v;
            }
        }
}

__attribute__((always_inline)) inline const GlPixelTransferTables* packPattern(GlContext* gc,
                                                                               const GlColorBuffer* cb, bool rgba,
                                                                               const GLfloat* color) {
    GlPixelTransferTables* t = &gc->pixel.tables;
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128((const __m128i*)t->bitmapKey), patternKey(cb)),
                                       _mm_cmpeq_epi32(_mm_loadu_si128((const __m128i*)t->bitmapColor),
                                                       _mm_loadu_si128((const __m128i*)color)));
    if (t->bitmapBuffer != cb || _mm_movemask_epi8(same) != 0xFFFF) buildPattern(t, cb, rgba, color);
    return t;
}

// The pattern's values of N-byte buffers: 16-bit words for 2 bytes.
template <int N>
using PatternValue = typename std::conditional<N == 2, uint16_t, GLuint>::type;

template <int N>
inline const PatternValue<N>* patternRow(const GlPixelTransferTables* t, GLint y) {
    return (const PatternValue<N>*)(N == 2 ? (const void*)t->bitmapWords[y & 3] : (const void*)t->bitmapPattern[y & 3]);
}

// Set bits of columns [c0, c1) of one bitmap row, column c at row + c x N
// (c0 < 8: the row starts at the first byte that holds a column to draw);
// value[j] is the value of the columns c with c & 7 = j (8 spans two dither periods).
template <int N>
void bitmapRow(uint8_t* row, const GLubyte* bits, GLint c0, GLint c1, const PatternValue<N>* value) {
    for (GLint c = 0; c < c1; c += 8) {
        GLuint b = bits[c >> 3];
        if (c < c0) b &= 0xFFu >> (c0 - c);
        if (c + 8 > c1) b &= 0xFFu << (c + 8 - c1);
        uint8_t* d = row + (ptrdiff_t)c * N;
        if (b & 0x80) storeValue<N>(d, value[0]);
        if (b & 0x40) storeValue<N>(d + N, value[1]);
        if (b & 0x20) storeValue<N>(d + 2 * N, value[2]);
        if (b & 0x10) storeValue<N>(d + 3 * N, value[3]);
        if (b & 0x08) storeValue<N>(d + 4 * N, value[4]);
        if (b & 0x04) storeValue<N>(d + 5 * N, value[5]);
        if (b & 0x02) storeValue<N>(d + 6 * N, value[6]);
        if (b & 0x01) storeValue<N>(d + 7 * N, value[7]);
    }
}

// Bitmaps of one byte a row with no column clipped: rows [0, rows) of
// `bits`, the columns of `mask`; value[r & 3] the values of row r.
template <int N>
void bitmapByteRows(uint8_t* row, ptrdiff_t stride, const GLubyte* bits, GLint rows, GLuint mask,
                    const PatternValue<N>* const value[4]) {
    for (GLint r = 0; r < rows; r++, row += stride) {
        const GLuint b = bits[r] & mask;
        if (!b) continue;
        const PatternValue<N>* v = value[r & 3];
        if (b & 0x80) storeValue<N>(row, v[0]);
        if (b & 0x40) storeValue<N>(row + N, v[1]);
        if (b & 0x20) storeValue<N>(row + 2 * N, v[2]);
        if (b & 0x10) storeValue<N>(row + 3 * N, v[3]);
        if (b & 0x08) storeValue<N>(row + 4 * N, v[4]);
        if (b & 0x04) storeValue<N>(row + 5 * N, v[5]);
        if (b & 0x02) storeValue<N>(row + 6 * N, v[6]);
        if (b & 0x01) storeValue<N>(row + 7 * N, v[7]);
    }
}

// Lane masks of the set bits of a bitmap byte: 16-bit lane c all ones for
// bit 0x80 >> c.
struct ColumnMasks {
    alignas(16) uint16_t lanes[256][8];
};
constexpr ColumnMasks columnMasks() {
    ColumnMasks t{};
    for (int b = 0; b < 256; b++)
        for (int c = 0; c < 8; c++) t.lanes[b][c] = b & (0x80 >> c) ? 0xFFFF : 0;
    return t;
}
constexpr ColumnMasks kColumnMasks = columnMasks();

// Glyphs: bitmaps of one byte a row whose eight columns and every row lie
// inside the clip box, each row's eight pixels at once, the set bits' pixels
// taking the row's values, the others keeping theirs. value + 8 k holds the
// eight values of rows r with r & 3 = k (as 16-bit words or 32-bit values).
inline __m128i blendLanes(__m128i old, __m128i v, __m128i m) {
    return _mm_xor_si128(old, _mm_and_si128(_mm_xor_si128(old, v), m));
}

void glyphRows16(uint8_t* row, ptrdiff_t stride, const GLubyte* bits, GLint rows, GLuint mask,
                 const uint16_t* const value[4]) {
    const __m128i v0 = _mm_loadu_si128((const __m128i*)value[0]), v1 = _mm_loadu_si128((const __m128i*)value[1]);
    const __m128i v2 = _mm_loadu_si128((const __m128i*)value[2]), v3 = _mm_loadu_si128((const __m128i*)value[3]);
    const GLubyte* end = bits + rows;
    auto one = [&](GLuint b, __m128i v) {
        if ((b &= mask) != 0) {
            __m128i* p = (__m128i*)row;
            _mm_storeu_si128(p, blendLanes(_mm_loadu_si128(p), v, _mm_load_si128((const __m128i*)kColumnMasks.lanes[b])));
        }
        row += stride;
    };
    for (; end - bits >= 4; bits += 4) one(bits[0], v0), one(bits[1], v1), one(bits[2], v2), one(bits[3], v3);
    if (bits < end) one(*bits++, v0);
    if (bits < end) one(*bits++, v1);
    if (bits < end) one(*bits, v2);
}

void glyphRows32(uint8_t* row, ptrdiff_t stride, const GLubyte* bits, GLint rows, GLuint mask,
                 const GLuint* const value[4]) {
    for (GLint r = 0; r < rows; r++, row += stride) {
        const GLuint b = bits[r] & mask;
        if (!b) continue;
        const __m128i m = _mm_load_si128((const __m128i*)kColumnMasks.lanes[b]);
        const __m128i* v = (const __m128i*)value[r & 3];
        __m128i* p = (__m128i*)row;
        _mm_storeu_si128(p, blendLanes(_mm_loadu_si128(p), _mm_loadu_si128(v), _mm_unpacklo_epi16(m, m)));
        _mm_storeu_si128(p + 1, blendLanes(_mm_loadu_si128(p + 1), _mm_loadu_si128(v + 1), _mm_unpackhi_epi16(m, m)));
    }
}

// The fragment colour of a bitmap: the raster colour (or index), textured
// and fogged.
inline void fragmentColor(GlContext* gc, const GlRasterPos* rp, bool rgba, GLfloat color[4]) {
    if (rgba) {
        memcpy(color, rp->color, 4 * sizeof(GLfloat));
    } else {
        color[0] = rp->index;
        color[1] = color[2] = color[3] = 0.0f;
    }
    if (((gc->rasterFlags & GL_RF_TEXTURE) || gc->procs.fogBlend) && __glPixelFragmentsTexFog(gc))
        __glPixelFragmentTexFog(gc, color);
}

// A glyph into the one draw buffer of 2 or 4 bytes, straight; false when the
// call is not one (the caller then takes the general road).
template <int N>
inline bool glyphBitmap(GlContext* gc, GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig,
                        const GLubyte* image) {
    const GlRasterPos* rp = &gc->current.raster;
    GlColorBuffer* cb = gc->drawBuffer;
    if ((GLuint)(width - 1) >= 8 || (GLuint)(height - 1) >= 65536 || !image || !rp->valid ||
        gc->renderMode != GL_RENDER || !gc->pixelFormat.rgba || !cb ||
        gc->procs.storeFragment == __glStoreFragmentNone || gc->procs.storeFragment == __glStoreFragmentBothBuffers)
        return false;
    if (cb->storeFragment != __glDibFragmentStores[N] || cb->buf.elementSize != N || !cb->buf.base ||
        (cb->flags & ~(GLuint)GL_CB_DITHER) || cb->writeMask != cb->fullMask)
        return false;
    const GLfloat fx = rp->window[0] - xorig - 0.5f, fy = rp->window[1] - yorig - 0.5f;
    if (!(fabsf(fx) < 1e9f && fabsf(fy) < 1e9f)) return false;
    const GLint x0 = (GLint)fx, y0 = __glBufferRow(gc, (GLint)fy), step = gc->yInverted ? -1 : 1;
    const GLint yEnd = y0 + step * (height - 1);
    const GLint* box = gc->span.clipBox;
    if (x0 < box[0] || x0 > box[2] - 8 || y0 < box[1] || y0 >= box[3] || yEnd < box[1] || yEnd >= box[3])
        return false;
    GLfloat color[4];
    fragmentColor(gc, rp, true, color);
    const GlPixelTransferTables* t = packPattern(gc, cb, true, color);
    const GlLimits* l = &gc->limits;
    const GLint phase = x0 & 3;
    const GLuint mask = (0xFF00u >> width) & 0xFFu;
    uint8_t* row = cb->buf.base + (ptrdiff_t)(y0 - l->windowBiasY) * cb->buf.stride +
                   (ptrdiff_t)(x0 - l->windowBiasX) * N;
    const ptrdiff_t stride = (ptrdiff_t)step * cb->buf.stride;
    const PatternValue<N>* const value[4] = {patternRow<N>(t, y0) + phase, patternRow<N>(t, y0 + step) + phase,
                                             patternRow<N>(t, y0 + 2 * step) + phase,
                                             patternRow<N>(t, y0 + 3 * step) + phase};
    if (N == 2) glyphRows16(row, stride, image, height, mask, (const uint16_t* const*)value);
    else glyphRows32(row, stride, image, height, mask, (const GLuint* const*)value);
    return true;
}

// glBitmap straight into a 1-, 2-, 3- or 4-byte buffer: one packed value per
// dither cell, stored at each set bit inside the clip box.
template <int N>
__attribute__((noinline)) void bitmapClipped(GlContext* gc, GLsizei width, GLsizei height, GLfloat xorig,
                                             GLfloat yorig, const GLubyte* image, GlColorBuffer* const* targets,
                                             GLint count) {
    GlRasterPos* rp = &gc->current.raster;
    const bool rgba = gc->pixelFormat.rgba != 0;
    const GLfloat fx = rp->window[0] - xorig - 0.5f, fy = rp->window[1] - yorig - 0.5f;
    if (!(fabsf(fx) < 1e9f && fabsf(fy) < 1e9f) || count <= 0) return;
    GLfloat color[4];
    fragmentColor(gc, rp, rgba, color);
    const GLint x0 = (GLint)fx, step = gc->yInverted ? -1 : 1;
    const GLint* box = gc->span.clipBox;
    const int64_t lo = (int64_t)box[0] - x0, hi = (int64_t)box[2] - x0;
    const GLint c0 = lo > 0 ? (GLint)(lo < width ? lo : width) : 0;
    const GLint c1 = hi < width ? (hi > 0 ? (GLint)hi : 0) : width;
    const GLsizei rowBytes = (width + 7) / 8;
    const GlLimits* l = &gc->limits;
    for (GLint b = 0; b < count && c0 < c1; b++) {
        GlColorBuffer* cb = targets[b];
        const GlPixelTransferTables* t = packPattern(gc, cb, rgba, color);
        const GLint phase = x0 & 3;
        // Bitmap rows [r0, r1) lie inside the clip box's rows.
        const GLint y0 = __glBufferRow(gc, (GLint)fy);
        const GLint cs = c0 & ~7;
        const int64_t a = step > 0 ? (int64_t)box[1] - y0 : (int64_t)y0 - (box[3] - 1);
        const int64_t e = step > 0 ? (int64_t)box[3] - y0 : (int64_t)y0 - box[1] + 1;
        const GLint r0 = a > 0 ? (GLint)(a < height ? a : height) : 0;
        const GLint r1 = e < height ? (e > 0 ? (GLint)e : 0) : height;
        GLint y = y0 + step * r0;
        const GLubyte* bits = image + (size_t)r0 * (size_t)rowBytes + (cs >> 3);
        uint8_t* row = cb->buf.base + (ptrdiff_t)(y - l->windowBiasY) * cb->buf.stride +
                       (ptrdiff_t)(x0 + cs - l->windowBiasX) * N;
        const ptrdiff_t stride = (ptrdiff_t)step * cb->buf.stride;
        if (width <= 8 && c0 == 0 && c1 == width) {
            const PatternValue<N>* value[4];
            for (GLint k = 0; k < 4; k++) value[k] = patternRow<N>(t, y + step * k) + phase;
            bitmapByteRows<N>(row, stride, bits, r1 - r0, (0xFF00u >> width) & 0xFFu, value);
            continue;
        }
        for (GLint r = r0; r < r1; r++, y += step, bits += rowBytes, row += stride)
            bitmapRow<N>(row, bits, c0 - cs, c1 - cs, patternRow<N>(t, y) + phase);
    }
}

template <int N>
void GLPROC fastBitmap(GlContext* gc, GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
                       GLfloat ymove, const GLubyte* image) {
    GlRasterPos* rp = &gc->current.raster;
    if (!((N == 2 || N == 4) && glyphBitmap<N>(gc, width, height, xorig, yorig, image))) {
        const bool rgba = gc->pixelFormat.rgba != 0;
        GlColorBuffer* targets[2];
        const GLint count = __glFragmentStoreTargets(gc, targets);
        bool plain = count >= 0;
        for (GLint i = 0; i < count && plain; i++)
            plain = targets[i]->buf.elementSize == N && __glDirectColorBuffer(targets[i], rgba);
        if (!plain || !rp->valid || gc->renderMode != GL_RENDER || !image || width <= 0 || height <= 0)
            return __glRasterizeBitmap(gc, width, height, xorig, yorig, xmove, ymove, image);
        bitmapClipped<N>(gc, width, height, xorig, yorig, image, targets, count);
    }
    rp->window[0] += xmove;
    rp->window[1] += ymove;
}

// Fragment operations the fast bitmaps do not perform.
constexpr GLuint kBitmapFragmentFlags = GL_RF_DEPTH_TEST | GL_RF_STENCIL | GL_RF_LOGIC_OP | GL_RF_BLEND |
                                        GL_RF_ALPHA_TEST | GL_RF_WRITE_MASK | GL_RF_INDEX_TEST | GL_RF_CLIP_LIST;

}  // namespace

extern "C" void GLPROC __glFastBitmap(GlContext* gc, GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig,
                                     GLfloat xmove, GLfloat ymove, const GLubyte* image) {
    fastBitmap<1>(gc, width, height, xorig, yorig, xmove, ymove, image);
}
extern "C" void GLPROC __glFastBitmap16(GlContext* gc, GLsizei width, GLsizei height, GLfloat xorig,
                                       GLfloat yorig, GLfloat xmove, GLfloat ymove, const GLubyte* image) {
    fastBitmap<2>(gc, width, height, xorig, yorig, xmove, ymove, image);
}
extern "C" void GLPROC __glFastBitmap24(GlContext* gc, GLsizei width, GLsizei height, GLfloat xorig,
                                       GLfloat yorig, GLfloat xmove, GLfloat ymove, const GLubyte* image) {
    fastBitmap<3>(gc, width, height, xorig, yorig, xmove, ymove, image);
}
extern "C" void GLPROC __glFastBitmap32(GlContext* gc, GLsizei width, GLsizei height, GLfloat xorig,
                                       GLfloat yorig, GLfloat xmove, GLfloat ymove, const GLubyte* image) {
    fastBitmap<4>(gc, width, height, xorig, yorig, xmove, ymove, image);
}

// The fast procedures check their buffers on each call and hand anything
// else to the generic one, which the hardware picker chooses.
extern "C" void GLPROC __glPickBitmapProc(GlContext* gc) {
    GlContextProcs* p = &gc->procs;
    __glHwPickBitmapProc(gc);
    const GlColorBuffer* cb = gc->drawBuffer;
    if ((gc->rasterFlags & kBitmapFragmentFlags) || !cb || __glPixelFastPathsDisabled()) return;
    if (!gc->pixelFormat.rgba) {
        if (cb->buf.elementSize == 1) p->rasterizeBitmap = __glFastBitmap;
        return;
    }
    static const GlBitmapProc bySize[4] = {nullptr, __glFastBitmap16, __glFastBitmap24, __glFastBitmap32};
    if (cb->buf.elementSize >= 2 && cb->buf.elementSize <= 4) p->rasterizeBitmap = bySize[cb->buf.elementSize - 1];
}

extern "C" void GLIMM __glImmBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
                                   GLfloat ymove, const GLubyte* bitmap) {
    GlThreadState* ts = __glThreadState();
    switch (__glDrawPrologue(ts)) {
    case GL_DRAW_REFUSED: return;
    case GL_DRAW_VALIDATED: return glBitmap(width, height, xorig, yorig, xmove, ymove, bitmap);
    case GL_DRAW_ACT: break;
    }
    if (width < 0 || height < 0) return __glSetError(GL_INVALID_VALUE);
    GlContext* gc = ts->context;
    if (width == 0 || height == 0 || !bitmap || gc->renderMode != GL_RENDER)
        return gc->procs.rasterizeBitmap(gc, width, height, xorig, yorig, xmove, ymove, nullptr);
    // Rows already packed (whole bytes, most significant bit first, no skips):
    // the caller's bitmap as it is.
    const GlPixelStoreModes* u = &gc->pixel.unpack;
    const GLint rowBytes = (width + 7) / 8, align = u->alignment > 0 ? u->alignment : 1;
    if (!u->lsbFirst && u->skipPixels <= 0 && u->skipRows <= 0 && (u->rowLength <= 0 || u->rowLength == width) &&
        (rowBytes % align == 0 || height == 1))
        return gc->procs.rasterizeBitmap(gc, width, height, xorig, yorig, xmove, ymove, bitmap);
    const uint64_t bytes = ((uint64_t)width + 7) / 8 * (uint64_t)height;
    GLubyte* image = bytes <= SIZE_MAX ? (GLubyte*)gc->imports.alloc(gc, (size_t)bytes) : nullptr;
    if (!image) return __glSetError(GL_OUT_OF_MEMORY);
    __glCopyImageToList(gc, width, height, GL_COLOR_INDEX, GL_BITMAP, bitmap, image);
    gc->procs.rasterizeBitmap(gc, width, height, xorig, yorig, xmove, ymove, image);
    gc->imports.free(gc, image);
}
