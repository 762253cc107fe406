// Pixel store, zoom, transfer, maps and read buffer; the lookup tables of the
// unsigned-byte pixel paths; the argument checks of the rectangle entries.

#include <limits.h>
#include <math.h>
#include <string.h>
#include "core/stateutil.h"
#include "geometry/geometry.h"
#include "raster/fragment.h"
#include "pixel.h"

namespace {

enum { MAP_I_TO_I = 0, MAP_S_TO_S = 1, MAP_I_TO_A = 5, TABLE_ENTRIES = 256 };

// Whole number of a double, saturated to the GLint range; NaN gives 0.
GLint saturate(double d) {
    // NaN is the only value unequal to itself, so it is caught here; the range tests below would
    // both be false for it and the cast would be undefined.
    if (d != d) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    // The cast truncates toward zero (-2.7 gives -2), which is why roundHalf adds or subtracts 0.5
    // first: 2.5 with up becomes 3.0 and gives 3, while -2.5 without up becomes -3.0 and gives -3.
    return (GLint)d;
}
// Nearest integer, halves away from zero; `up` picks the direction of the half.
GLint roundHalf(GLfloat f, bool up) { return saturate(up ? (double)f + 0.5 : (double)f - 0.5); }

// Callers return at once on null, so no state is stored and no pixel dirty mark is set.
GlContext* setter(GlThreadState* ts) { return __glSetterAllowed(ts) ? ts->context : nullptr; }
// Every setter calls this only after its change is stored, so an early error return leaves the
// pickers unmarked.
void stored(GlThreadState* ts, GlContext* gc) { __glMarkPickers(ts, gc, GL_DIRTY_PIXEL); }

// The I_TO_I and S_TO_S maps hold integers; every other map holds the bit patterns of floats in
// [0,1].
bool integerMap(GLuint m) { return m == MAP_I_TO_I || m == MAP_S_TO_S; }

// One float per unsigned-byte value; the allocation may fail, and the builders skip null tables.
GLfloat* newTable(GlContext* gc) { return (GLfloat*)gc->imports.alloc(gc, TABLE_ENTRIES * sizeof(GLfloat)); }

// Frees the group when its first table exists (the group is built whole).
void freeGroup(GlContext* gc, GLfloat** tables, int n) {
    // Each pointer is reset after its free, so a second call finds tables[0] null and returns.
    if (!tables[0]) return;
    for (int i = 0; i < n; i++) gc->imports.free(gc, tables[i]), tables[i] = nullptr;
}

// ---- Rectangle checks.

enum FormatKind { FORMAT_BAD, FORMAT_COLOR_INDEX, FORMAT_STENCIL, FORMAT_DEPTH, FORMAT_COLOR };

FormatKind formatKind(GLenum format) {
    switch (format) {
    case GL_COLOR_INDEX: return FORMAT_COLOR_INDEX;
    case GL_STENCIL_INDEX: return FORMAT_STENCIL;
    case GL_DEPTH_COMPONENT: return FORMAT_DEPTH;
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_RGB:
    case GL_RGBA:
    case GL_LUMINANCE:
    case GL_LUMINANCE_ALPHA:
    case GL_ABGR_EXT:
    case GL_BGR_EXT:
    case GL_BGRA_EXT: return FORMAT_COLOR;
    }
    return FORMAT_BAD;
}

// The type step of both checks; bitmapError is the code of GL_BITMAP with a
// colour format.
GLenum typeError(GLenum format, GLenum type, GLenum bitmapError) {
    // The packed types must match their component count: 3_3_2 needs a three-component order, and
    // the 4_4_4_4 through 10_10_10_2 types need a four-component one; a mismatch is
    // GL_INVALID_OPERATION.
    switch (type) {
    case GL_BITMAP: return format == GL_COLOR_INDEX || format == GL_STENCIL_INDEX ? 0 : bitmapError;
    case GL_UNSIGNED_BYTE_3_3_2_EXT: return format == GL_RGB || format == GL_BGR_EXT ? 0 : GL_INVALID_OPERATION;
    case GL_UNSIGNED_SHORT_4_4_4_4_EXT:
    case GL_UNSIGNED_SHORT_5_5_5_1_EXT:
    case GL_UNSIGNED_INT_8_8_8_8_EXT:
    case GL_UNSIGNED_INT_10_10_10_2_EXT:
        return format == GL_RGBA || format == GL_ABGR_EXT || format == GL_BGRA_EXT ? 0 : GL_INVALID_OPERATION;
    }
    // GLenum is unsigned, so a type below GL_BYTE wraps to a huge difference, and this single
    // comparison accepts only GL_BYTE through GL_FLOAT.
    return type - GL_BYTE <= GL_FLOAT - GL_BYTE ? 0 : GL_INVALID_ENUM;
}

// Zero means no error and yields GL_TRUE; any other code is recorded and yields GL_FALSE, letting
// the checks end with a single return.
GLboolean report(GLenum error) {
    if (!error) return GL_TRUE;
    __glSetError(error);
    return GL_FALSE;
}

// Runs the rectangle entries' begin-state step: true to act now.
enum Prologue { ACT, REENTER, REFUSED };
// ACT runs the entry in place; VALIDATED makes the caller call the public entry again with the
// same arguments; any other result drops the call.
Prologue rectanglePrologue(GlThreadState* ts) {
    switch (__glDrawPrologue(ts)) {
    case GL_DRAW_ACT: return ACT;
    case GL_DRAW_VALIDATED: return REENTER;
    default: return REFUSED;
    }
}

// Installed by __glInitPixelState when the context has no procedure, so the rectangle entries can
// always call through gc->procs.
void GLPROC noDrawPixels(GlContext*, GLsizei, GLsizei, GLenum, GLenum, const GLvoid*, GLboolean) {}
void GLPROC noReadPixels(GlContext*, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*) {}
void GLPROC noCopyPixels(GlContext*, GLint, GLint, GLsizei, GLsizei, GLenum) {}

}  // namespace

// ---- Lifecycle and tables.

// The map's one default entry, in the table it has (the context's creation
// gave each one) or in a new one.
extern "C" void GLPROC __glPixelMapFor(GlContext* gc, GLenum map) {
    // The unsigned subtraction wraps enums below GL_PIXEL_MAP_I_TO_I, so this one test rejects
    // values on both sides of the range.
    const GLuint m = map - GL_PIXEL_MAP_I_TO_I;
    if (m >= GL_STATE_PIXEL_MAPS) return __glSetError(GL_INVALID_ENUM);
    GlPixelMap* pm = &gc->pixel.maps[m];
    // An existing table is reused whatever its size; a new one is allocated only when none exists.
    if (!pm->values) pm->values = gc->imports.alloc(gc, sizeof(uint32_t));
    // On a failed allocation the size becomes 0, so readers see an empty map and not a size
    // without storage.
    pm->size = pm->values ? 1 : 0;
    if (pm->values) memset(pm->values, 0, sizeof(uint32_t));  // integer 0 and 0.0 alike
}

// Resets each map in turn to one zero entry and stops with GL_FALSE at the first map left without
// storage; the maps before it keep their tables.
extern "C" GLboolean GLPROC __glAllocPixelMaps(GlContext* gc) {
    for (GLuint m = 0; m < GL_STATE_PIXEL_MAPS; m++) {
        __glPixelMapFor(gc, GL_PIXEL_MAP_I_TO_I + m);
        if (!gc->pixel.maps[m].values) return GL_FALSE;
    }
    return GL_TRUE;
}

extern "C" void GLPROC __glBuildPixelTransferTables(GlContext* gc) {
    GlPixelTransferTables* t = &gc->pixel.tables;
    // Only scale[0] decides whether the group is allocated, and this happens on the first call;
    // later calls only refill the tables.
    if (!t->scale[0]) {
        for (GLfloat*& s : t->scale) s = newTable(gc);
        t->index = newTable(gc);
    }
    const GLfloat* maxima = __glColorScales(gc);
    const GLuint mask = __glIndexMask(gc);
    for (int c = 0; c < 4; c++) {
        // A table whose allocation failed is skipped, and so is its fill.
        if (!t->scale[c]) continue;
        // Entry i becomes i x maxima[c] / 255: if maxima[c] is 31, entry 255 is 31.0 and entry 128
        // is about 15.56.
        const GLfloat f = maxima[c] * (1.0f / 255.0f);
        for (int i = 0; i < TABLE_ENTRIES; i++) t->scale[c][i] = f * (GLfloat)i;
    }
    // Each byte is reduced by the index mask: with mask 0x0F, entry 200 (0xC8) holds 8.0.
    if (t->index)
        for (int i = 0; i < TABLE_ENTRIES; i++) t->index[i] = (GLfloat)((GLuint)i & mask);
    // The scales have just changed, so the colour-mapped tables are marked as not built.
    t->colorMapsBuilt = 0;
}

extern "C" void GLPROC __glInitPixelState(GlContext* gc) {
    GlPixelState* p = &gc->pixel;
    GlPixelTransferState* t = &p->transfer;
    // The memset leaves every bias, shift, offset and map flag at zero; only the scales and the
    // zoom are set to 1 after it.
    memset(t, 0, sizeof *t);
    t->redScale = t->greenScale = t->blueScale = t->alphaScale = t->depthScale = 1.0f;
    t->zoomX = t->zoomY = 1.0f;
    for (GLuint m = 0; m < GL_STATE_PIXEL_MAPS; m++) __glPixelMapFor(gc, GL_PIXEL_MAP_I_TO_I + m);
    memset(&p->pack, 0, sizeof p->pack);
    memset(&p->unpack, 0, sizeof p->unpack);
    // After the memsets, alignment 4 is the only nonzero store mode, both for packing and
    // unpacking.
    p->pack.alignment = p->unpack.alignment = 4;
    // Both fields start on the back buffer of a double-buffered format and on the front buffer
    // otherwise.
    p->readBuffer = p->readBufferRequested = gc->pixelFormat.doubleBuffer ? GL_BACK : GL_FRONT;
    if (!gc->procs.drawPixels) gc->procs.drawPixels = noDrawPixels;
    if (!gc->procs.readPixels) gc->procs.readPixels = noReadPixels;
    if (!gc->procs.copyPixels) gc->procs.copyPixels = noCopyPixels;
    // Built last, once the rest of the pixel state has its defaults.
    __glBuildPixelTransferTables(gc);
}

// Frees every map and each transfer table, then nulls the pointers; a later
// __glBuildPixelTransferTables would find scale[0] null and allocate again.
extern "C" void GLPROC __glFreePixelState(GlContext* gc) {
    for (GlPixelMap& m : gc->pixel.maps) {
        gc->imports.free(gc, m.values);
        m.values = nullptr;
        m.size = 0;
    }
    GlPixelTransferTables* t = &gc->pixel.tables;
    for (GLfloat*& s : t->scale) gc->imports.free(gc, s), s = nullptr;
    gc->imports.free(gc, t->index);
    t->index = nullptr;
    freeGroup(gc, t->colorMapped, 4);
    freeGroup(gc, t->indexToRGBA, 4);
    freeGroup(gc, &t->mappedIndex, 1);
    gc->imports.free(gc, t->fastDraw);
    gc->imports.free(gc, t->fastRead);
    t->fastDraw = t->fastRead = nullptr;
    // currentIndex and currentColor are only nulled here, never freed.
    t->currentIndex = nullptr;
    for (GLfloat*& c : t->currentColor) c = nullptr;
    t->colorMapsBuilt = t->indexMapBuilt = t->indexToRGBABuilt = 0;
}

extern "C" void GLPROC __glPickPixelTransferFlags(GlContext* gc) {
    const GlPixelTransferState* s = &gc->pixel.transfer;
    GlPixelTransferTables* t = &gc->pixel.tables;
    const GLfloat scale[4] = {s->redScale, s->greenScale, s->blueScale, s->alphaScale};
    const GLfloat bias[4] = {s->redBias, s->greenBias, s->blueBias, s->alphaBias};
    bool color = s->mapColor != 0;
    // Colour transfer is needed when MAP_COLOR is on or when any component's scale differs from 1
    // or its bias from 0.
    for (int c = 0; c < 4; c++) color = color || scale[c] != 1.0f || bias[c] != 0.0f;
    const bool shifted = s->indexShift != 0 || s->indexOffset != 0;
    t->colorTransfer = color;
    // In an RGBA context index transfer is always on, and a shift or offset turns on both the
    // index and the stencil transfers.
    t->indexTransfer = s->mapColor || gc->pixelFormat.rgba || shifted;
    t->stencilTransfer = s->mapStencil || shifted;
    t->depthTransfer = s->depthScale != 1.0f || s->depthBias != 0.0f;
    // Only the tables of a transfer that is now on are marked stale.
    if (t->colorTransfer) t->colorMapsBuilt = 0;
    if (t->indexTransfer) t->indexMapBuilt = t->indexToRGBABuilt = 0;

    const GLfloat* maxima = __glColorScales(gc);
    for (int c = 0; c < 4; c++) {
        // The default colour is (0,0,0,1) passed through scale and bias; for example a red scale
        // of 2 with bias 0.25 gives 0.25, which is then looked up in the map or clamped, and is
        // finally multiplied by the component maximum.
        GLfloat v = c == 3 ? 1.0f : 0.0f;
        if (color) {
            v = v * scale[c] + bias[c];
            const GlPixelMap* pm = &gc->pixel.maps[6 + c];  // R_TO_R .. A_TO_A
            if (s->mapColor && pm->size > 0) {
                // The map index is the nearest entry to v over the map's span: with size 4 and v
                // 0.5, (3 x 0.5) + 0.5 = 2.0 picks entry 2, and out-of-range results are clamped
                // to the ends on the next line.
                GLint i = saturate((double)(pm->size - 1) * v + 0.5);
                i = i < 0 ? 0 : i >= pm->size ? pm->size - 1 : i;
                v = ((const GLfloat*)pm->values)[i];
            } else {
                v = __glClampUnit(v);
            }
        }
        t->defaultColor[c] = v * maxima[c];
    }
}

// Fills a vertex from the raster position for feedback: Y goes through __glUpwardY, Z is scaled to
// the depth range in double precision, and W goes to clip[3].
extern "C" void GLPROC __glRasterPosVertex(GlContext* gc, GlVertex* v) {
    const GlRasterPos* rp = &gc->current.raster;
    v->window[0] = rp->window[0];
    v->window[1] = __glUpwardY(gc, rp->window[1]);
    v->window[2] = (GLfloat)((GLdouble)rp->window[2] * (GLdouble)gc->depthFullScale);
    v->clip[3] = rp->window[3];
    // The colour index goes into frontColor[0]; an RGBA context overwrites it with the four colour
    // components.
    v->frontColor[0] = rp->index;
    if (gc->pixelFormat.rgba)
        for (int i = 0; i < 4; i++) v->frontColor[i] = rp->color[i];
    v->color = v->frontColor;
    for (int i = 0; i < 4; i++) v->texCoord[i] = rp->texCoord[i];
}

// ---- Store modes and zoom.

extern "C" void GLIMM __glImmPixelStorei(GLenum pname, GLint param) {
    GlThreadState* ts = __glThreadState();
    GlContext* gc = setter(ts);
    if (!gc) return;
    GlPixelStoreModes* m;
    // Six consecutive enums start at each SWAP_BYTES, and unsigned wrap rejects values below
    // either group; any other pname is GL_INVALID_ENUM.
    if (pname - GL_UNPACK_SWAP_BYTES <= 5u) m = &gc->pixel.unpack;
    else if (pname - GL_PACK_SWAP_BYTES <= 5u) m = &gc->pixel.pack;
    else return __glSetError(GL_INVALID_ENUM);
    // The low nibble picks the same field in both groups: 0 swap, 1 LSB-first, 2 to 4 the counts,
    // 5 alignment; GL_PACK_SKIP_ROWS has nibble 3 and so stores skipRows.
    switch (pname & 0xF) {
    case 0: m->swapBytes = param != 0; break;
    case 1: m->lsbFirst = param != 0; break;
    case 5:
        // An alignment other than 1, 2, 4 or 8 is refused, and the old value stays.
        if (param != 1 && param != 2 && param != 4 && param != 8) return __glSetError(GL_INVALID_VALUE);
        m->alignment = param;
        break;
    default: {
        // Negative counts are refused; the array below maps nibbles 2, 3 and 4 to row length, skip
        // rows and skip pixels.
        if (param < 0) return __glSetError(GL_INVALID_VALUE);
        GLint* field[] = {&m->rowLength, &m->skipRows, &m->skipPixels};
        *field[(pname & 0xF) - 2] = param;
    }
    }
    stored(ts, gc);
}

extern "C" void GLIMM __glImmPixelStoref(GLenum pname, GLfloat param) {
    // Converts the float and leaves every check and the store to the integer entry: the flag modes
    // take any nonzero value as 1, the other known modes round half away from zero (2.5 gives 3,
    // 3.7 gives 4), and an unknown pname is only saturated so that the integer entry reports it.
    const GLuint mode = pname & 0xF;
    const bool known = pname - GL_UNPACK_SWAP_BYTES <= 5u || pname - GL_PACK_SWAP_BYTES <= 5u;
    GLint i;
    // signbit sends -0.0 down: -0.0 - 0.5 is -0.5, which truncates to 0.
    if (known && mode <= 1) i = param != 0.0f;
    else if (known) i = roundHalf(param, !signbit(param));
    else i = saturate((double)param);
    __glImmPixelStorei(pname, i);
}

// A zoom factor as a whole number of window-coordinate steps.
static GLfloat quantiseZoom(const GlContext* gc, GLfloat f) {
    // Rounds f to the nearest multiple of the window step, halves away from zero: with a step of
    // 0.125, 0.3 gives a quotient of 2.4, then 2.9, trunc 2, and a result of 0.25.
    const GLfloat s = gc->constants.windowStep;
    const GLfloat q = f / s;
    // From 2^23 steps on every float is whole (and the quotient may overflow).
    if (!(fabsf(q) < 8388608.0f)) return f;
    // A positive float has a positive bit pattern when read as a signed integer, so the sign test
    // uses the bits; +0.0 gives -0.5, which truncates to 0.
    return truncf((GLint)__glFloatBits(f) > 0 ? q + 0.5f : q - 0.5f) * s;
}

extern "C" void GLIMM __glImmPixelZoom(GLfloat xfactor, GLfloat yfactor) {
    GlThreadState* ts = __glThreadState();
    GlContext* gc = setter(ts);
    if (!gc) return;
    gc->pixel.transfer.zoomX = quantiseZoom(gc, xfactor);
    gc->pixel.transfer.zoomY = quantiseZoom(gc, yfactor);
    stored(ts, gc);
}

// ---- Transfer.

extern "C" void GLIMM __glImmPixelTransferf(GLenum pname, GLfloat param) {
    GlThreadState* ts = __glThreadState();
    GlContext* gc = setter(ts);
    if (!gc) return;
    GlPixelTransferState* t = &gc->pixel.transfer;
    switch (pname) {
    case GL_MAP_COLOR: t->mapColor = param != 0.0f; break;
    case GL_MAP_STENCIL: t->mapStencil = param != 0.0f; break;
    // The shift and the offset round half away from zero: 1.5 gives 2 and -1.5 gives -2.
    case GL_INDEX_SHIFT: t->indexShift = roundHalf(param, param > 0.0f); break;
    case GL_INDEX_OFFSET: t->indexOffset = roundHalf(param, param > 0.0f); break;
    case GL_RED_SCALE: t->redScale = param; break;
    case GL_RED_BIAS: t->redBias = param; break;
    case GL_GREEN_SCALE: t->greenScale = param; break;
    case GL_GREEN_BIAS: t->greenBias = param; break;
    case GL_BLUE_SCALE: t->blueScale = param; break;
    case GL_BLUE_BIAS: t->blueBias = param; break;
    case GL_ALPHA_SCALE: t->alphaScale = param; break;
    case GL_ALPHA_BIAS: t->alphaBias = param; break;
    case GL_DEPTH_SCALE: t->depthScale = param; break;
    case GL_DEPTH_BIAS: t->depthBias = param; break;
    // An unknown pname sets GL_INVALID_ENUM and leaves the pickers unmarked.
    default: return __glSetError(GL_INVALID_ENUM);
    }
    stored(ts, gc);
}

// Integers are turned into floats, so values above 2^24 can lose their low bits before they are
// stored.
extern "C" void GLIMM __glImmPixelTransferi(GLenum pname, GLint param) { __glImmPixelTransferf(pname, (GLfloat)param); }

// ---- Maps.

// Entry n of a map from a client value of type T.
template <class T> uint32_t mapEntry(bool integer, T v);
// Integer maps round the float half away from zero; colour maps clamp it to [0,1] and store its
// bits.
template <> uint32_t mapEntry<GLfloat>(bool integer, GLfloat v) {
    if (integer) return (uint32_t)roundHalf(v, !signbit(v));
    return __glFloatBits(__glClampUnit(v));
}
template <> uint32_t mapEntry<GLuint>(bool integer, GLuint v) {
    // Integer maps store the value as it is; colour maps scale the full unsigned range to [0,1] in
    // double precision, so 4294967295 becomes 1.0.
    return integer ? v : __glFloatBits((GLfloat)((double)v * (1.0 / 4294967295.0)));
}
template <> uint32_t mapEntry<GLushort>(bool integer, GLushort v) {
    // 65535 becomes 1.0 and 32768 becomes about 0.5.
    return integer ? v : __glFloatBits((GLfloat)v * (1.0f / 65535.0f));
}

template <class T>
static void pixelMap(GLenum map, GLsizei mapsize, const T* values) {
    GlThreadState* ts = __glThreadState();
    GlContext* gc = setter(ts);
    if (!gc) return;
    const GLuint m = map - GL_PIXEL_MAP_I_TO_I;
    if (m >= GL_STATE_PIXEL_MAPS) return __glSetError(GL_INVALID_ENUM);
    const bool indexed = m <= MAP_I_TO_A;  // sizes of index-addressed maps are powers of two
    if (mapsize < 1 || mapsize > gc->limits.maxPixelMapTable) return __glSetError(GL_INVALID_VALUE);
    // For n at least 1, n & (n - 1) is zero only for powers of two: 8 & 7 = 0 is accepted, while 6
    // & 5 = 4 is refused.
    if (indexed && (mapsize & (mapsize - 1)) != 0) return __glSetError(GL_INVALID_VALUE);
    GlPixelMap* pm = &gc->pixel.maps[m];
    // Without memory for the new table the old map stays.
    uint32_t* table = (uint32_t*)gc->imports.alloc(gc, (size_t)mapsize * sizeof(uint32_t));
    if (!table) return __glSetError(GL_OUT_OF_MEMORY);
    const bool integer = integerMap(m);
    for (GLsizei i = mapsize - 1; i >= 0; i--) table[i] = mapEntry<T>(integer, values[i]);
    // The old table is freed only after the new one is filled, so the map never points at freed or
    // partly written storage.
    gc->imports.free(gc, pm->values);
    pm->values = table;
    pm->size = mapsize;
    // The tables derived from the maps are stale.
    GlPixelTransferTables* t = &gc->pixel.tables;
    t->colorMapsBuilt = t->indexMapBuilt = t->indexToRGBABuilt = 0;
}

// The three typed entries share pixelMap, which differs only in how mapEntry converts each value.
extern "C" void GLIMM __glImmPixelMapfv(GLenum map, GLsizei mapsize, const GLfloat* values) {
    pixelMap(map, mapsize, values);
}
extern "C" void GLIMM __glImmPixelMapuiv(GLenum map, GLsizei mapsize, const GLuint* values) {
    pixelMap(map, mapsize, values);
}
extern "C" void GLIMM __glImmPixelMapusv(GLenum map, GLsizei mapsize, const GLushort* values) {
    pixelMap(map, mapsize, values);
}

// ---- Read buffer.

extern "C" void GLIMM __glImmReadBuffer(GLenum mode) {
    GlThreadState* ts = __glThreadState();
    GlContext* gc = setter(ts);
    if (!gc) return;
    // Unsigned wrap limits mode to GL_FRONT_LEFT through GL_AUX3; GL_FRONT_AND_BACK falls inside
    // that range, so it is excluded by name.
    if (mode - GL_FRONT_LEFT > GL_AUX3 - GL_FRONT_LEFT || mode == GL_FRONT_AND_BACK)
        return __glSetError(GL_INVALID_ENUM);
    GLenum buffer;
    // Each front or left name reads the front buffer; the back names need a double-buffered
    // format.
    switch (mode) {
    case GL_FRONT_LEFT:
    case GL_FRONT:
    case GL_LEFT: buffer = GL_FRONT; break;
    case GL_BACK_LEFT:
    case GL_BACK:
        if (!gc->pixelFormat.doubleBuffer) return __glSetError(GL_INVALID_OPERATION);
        buffer = GL_BACK;
        break;
    default: return __glSetError(GL_INVALID_OPERATION);  // right buffers; no aux buffers
    }
    // readBuffer holds the buffer that is read, while readBufferRequested keeps the caller's enum:
    // GL_LEFT is stored as requested, with GL_FRONT as the buffer.
    gc->pixel.readBuffer = buffer;
    gc->pixel.readBufferRequested = mode;
    stored(ts, gc);
}

// ---- Rectangle entries.

extern "C" GLboolean GLPROC __glCheckDrawPixelsArgs(GlContext* gc, GLsizei width, GLsizei height, GLenum format,
                                                   GLenum type) {
    // Checks run in order (size, format, format against the context, then type), and only the
    // first failure is reported; unlike the read check, colour-index and depth formats pass here
    // in any context.
    if (width < 0 || height < 0) return report(GL_INVALID_VALUE);
    switch (formatKind(format)) {
    case FORMAT_BAD: return report(GL_INVALID_ENUM);
    case FORMAT_STENCIL:
        if (!gc->pixelFormat.stencilPresent) return report(GL_INVALID_OPERATION);
        break;
    case FORMAT_COLOR:
        if (!gc->pixelFormat.rgba) return report(GL_INVALID_OPERATION);
        break;
    default: break;
    }
    // GL_BITMAP with a colour format is GL_INVALID_ENUM for drawing, but GL_INVALID_OPERATION for
    // reading.
    return report(typeError(format, type, GL_INVALID_ENUM));
}

extern "C" GLboolean GLPROC __glCheckReadPixelsArgs(GlContext* gc, GLsizei width, GLsizei height, GLenum format,
                                                   GLenum type) {
    if (width < 0 || height < 0) return report(GL_INVALID_VALUE);
    switch (formatKind(format)) {
    case FORMAT_BAD: return report(GL_INVALID_ENUM);
    case FORMAT_COLOR_INDEX:
        if (gc->pixelFormat.rgba) return report(GL_INVALID_OPERATION);
        break;
    case FORMAT_STENCIL:
        if (!gc->pixelFormat.stencilPresent) return report(GL_INVALID_OPERATION);
        break;
    case FORMAT_DEPTH:
        if (!gc->pixelFormat.depthPresent) return report(GL_INVALID_OPERATION);
        break;
    default: break;
    }
    return report(typeError(format, type, GL_INVALID_OPERATION));
}

// The raster-position step of draw and copy: feedback token, transfer or nothing.
static bool rectangleRenders(GlContext* gc, void (GLPROC* token)(GlContext*, GlVertex*)) {
    // Without a valid raster position nothing happens; in feedback mode only the token is written,
    // and modes other than render draw nothing.
    if (!gc->current.raster.valid) return false;
    if (gc->renderMode == GL_FEEDBACK) {
        GlVertex v;
        __glRasterPosVertex(gc, &v);
        token(gc, &v);
        return false;
    }
    return gc->renderMode == GL_RENDER;
}

extern "C" void GLIMM __glImmDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type,
                                       const GLvoid* pixels) {
    GlThreadState* ts = __glThreadState();
    switch (rectanglePrologue(ts)) {
    case REFUSED: return;
    // The public entry is called again with the same arguments once the prologue has validated the
    // state.
    case REENTER: return glDrawPixels(width, height, format, type, pixels);
    case ACT: break;
    }
    GlContext* gc = ts->context;
    if (!__glCheckDrawPixelsArgs(gc, width, height, format, type)) return;
    if (rectangleRenders(gc, __glFeedbackDrawPixel))
        gc->procs.drawPixels(gc, width, height, format, type, pixels, GL_FALSE);
}

extern "C" void GLIMM __glImmReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                       GLvoid* pixels) {
    GlThreadState* ts = __glThreadState();
    switch (rectanglePrologue(ts)) {
    case REFUSED: return;
    case REENTER: return glReadPixels(x, y, width, height, format, type, pixels);
    case ACT: break;
    }
    GlContext* gc = ts->context;
    if (!__glCheckReadPixelsArgs(gc, width, height, format, type)) return;
    // Reading takes no raster-position or render-mode step; it runs whenever the arguments pass.
    gc->procs.readPixels(gc, x, y, width, height, format, type, pixels);
}

extern "C" void GLIMM __glImmCopyPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum type) {
    GlThreadState* ts = __glThreadState();
    switch (rectanglePrologue(ts)) {
    case REFUSED: return;
    case REENTER: return glCopyPixels(x, y, width, height, type);
    case ACT: break;
    }
    GlContext* gc = ts->context;
    // Copying checks its arguments inline: a negative size first, then the buffer kind against the
    // context.
    if (width < 0 || height < 0) return __glSetError(GL_INVALID_VALUE);
    GLenum format;
    switch (type) {
    // A colour copy uses RGBA in an RGBA context and colour indices otherwise, so it cannot fail
    // on the context kind.
    case GL_COLOR: format = gc->pixelFormat.rgba ? GL_RGBA : GL_COLOR_INDEX; break;
    case GL_DEPTH:
        if (!gc->pixelFormat.depthPresent) return __glSetError(GL_INVALID_OPERATION);
        format = GL_DEPTH_COMPONENT;
        break;
    case GL_STENCIL:
        if (!gc->pixelFormat.stencilPresent) return __glSetError(GL_INVALID_OPERATION);
        format = GL_STENCIL_INDEX;
        break;
    default: return __glSetError(GL_INVALID_ENUM);
    }
    if (rectangleRenders(gc, __glFeedbackCopyPixel)) gc->procs.copyPixels(gc, x, y, width, height, format);
}
