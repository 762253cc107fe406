// Depth-test procedures (per pixel and per span) stamped from one template per
// comparison, word size and write mask; the index-test table.

#include <cmath>
#include "depthstencil.h"

namespace {

// Each value is the function minus GL_NEVER, matching the cases of __glComparePasses.
enum { F_NEVER, F_LESS, F_EQUAL, F_LEQUAL, F_GREATER, F_NOTEQUAL, F_GEQUAL, F_ALWAYS };

// Only forwards to __glDepthTestWord, so the tables get a GLPROC address for each instance.
template <int F, int Write, typename W>
GLuint GLPROC testSpan(GLuint value, void* word) {
    return __glDepthTestWord<F, Write, W>(value, word);
}

template <int F, int Write, typename W>
GLuint GLPROC testPixel(GlDepthBuffer* db, GLint x, GLint y, GLuint z) {
    if (F == F_NEVER) return 0;
    if (F == F_ALWAYS && !Write) return 1;
    // z is turned into the stored form (generation, shift, mirror) before it is compared with the
    // word at (x, y).
    const GLuint v = __glDepthStored(db, z);
    return testSpan<F, Write, W>(v, __glBufferAddress(&db->buf, db->buf.context, x, y));
}

// Eight instances in GL_NEVER..GL_ALWAYS order, so func - GL_NEVER picks one within a row.
#define DEPTH_ROW(P, W, T) P<F_NEVER, W, T>, P<F_LESS, W, T>, P<F_EQUAL, W, T>, P<F_LEQUAL, W, T>, \
        P<F_GREATER, W, T>, P<F_NOTEQUAL, W, T>, P<F_GEQUAL, W, T>, P<F_ALWAYS, W, T>

}  // namespace

// The rows hold 16-bit words with writes, 16-bit without, 32-bit with, and 32-bit without, as
// __glDepthTestIndex counts them. For example, GL_LEQUAL, a zero mask and 24 bits give 3 + 8 + 16
// = 27.
extern "C" const GlDepthPixelProc __glDepthTestProcs[32] = {
    DEPTH_ROW(testPixel, 1, uint16_t), DEPTH_ROW(testPixel, 0, uint16_t),
    DEPTH_ROW(testPixel, 1, uint32_t), DEPTH_ROW(testPixel, 0, uint32_t),
};
extern "C" const GlDepthSpanProc __glDepthTestTable[32] = {
    DEPTH_ROW(testSpan, 1, uint16_t), DEPTH_ROW(testSpan, 0, uint16_t),
    DEPTH_ROW(testSpan, 1, uint32_t), DEPTH_ROW(testSpan, 0, uint32_t),
};

extern "C" GLint GLPROC __glDepthTestIndex(GLenum func, GLuint writeMask, GLuint bits) {
    // The & 7 keeps the index inside a row, even for a function outside GL_NEVER..GL_ALWAYS.
    GLint index = (GLint)((func - GL_NEVER) & 7);
    if (!writeMask) index += 8;
    if (bits > 16) index += 16;
    return index;
}

// ---- Index test.

// Tables beyond this many entries would be of no use (a 32-bit index would
// ask for 2^32); larger indexes are compared directly.
enum { INDEX_TABLE_MAX = 1 << 16 };

static GLuint indexPasses(GLenum func, double i, double r) {
    switch (func) {
    case GL_NEVER: return 0;
    case GL_LESS: return i < r;
    case GL_EQUAL: return i == r;
    case GL_LEQUAL: return i <= r;
    case GL_GREATER: return i > r;
    case GL_NOTEQUAL: return i != r;
    case GL_GEQUAL: return i >= r;
    }
    // An unknown function passes, as GL_ALWAYS does.
    return 1;
}

static double truncated(GLfloat v) { return std::trunc((double)v); }

extern "C" void GLPROC __glBuildIndexTestTable(GlContext* gc) {
    if (gc->pixelFormat.rgba) return;
    const GLuint bits = gc->pixelFormat.colorBits;
    // 8 bits give 256 entries; 16 or more bits are capped at 65536.
    const GLuint entries = bits >= 16 ? (GLuint)INDEX_TABLE_MAX : 1u << bits;
    // The table is allocated once, at the size of the first build; later builds only refill it. On
    // failure it stays null, and __glIndexTestPass compares directly.
    if (!gc->indexTestTable) {
        gc->indexTestTable = (uint8_t*)gc->imports.alloc(gc, entries);
        if (!gc->indexTestTable) return __glSetError(GL_OUT_OF_MEMORY);
        gc->indexTestEntries = entries;
    }
    const GLenum func = gc->colorBuffer.indexTestFunc;
    // The reference is truncated toward zero, as indexes are: a reference of 3.7 under GL_LESS
    // passes indexes up to 2.
    const double r = truncated(gc->colorBuffer.indexTestRef);
    for (GLuint i = 0; i < gc->indexTestEntries; i++) gc->indexTestTable[i] = (uint8_t)indexPasses(func, i, r);
}

extern "C" void GLPROC __glFreeIndexTestTable(GlContext* gc) {
    if (gc->indexTestTable) gc->imports.free(gc, gc->indexTestTable);
    gc->indexTestTable = nullptr;
    // The count is reset so that the next build allocates again.
    gc->indexTestEntries = 0;
}

GLuint __glIndexTestPass(const GlContext* gc, GLfloat index) {
    const double i = truncated(index);
    // A negative index, one past the table, or a missing table falls back to the same rule,
    // computed directly.
    if (gc->indexTestTable && i >= 0.0 && i < (double)gc->indexTestEntries) return gc->indexTestTable[(GLuint)i];
    return indexPasses(gc->colorBuffer.indexTestFunc, i, truncated(gc->colorBuffer.indexTestRef));
}
