// Attribute conversions shared by the immediate entries and the array fetch
// procedures, so that an element fetched from an array equals the same value
// given to the immediate entry.
#pragma once

#include <string.h>
#include <xmmintrin.h>
#include "core/glcontext.h"

// Colour and normal components to float: unsigned c / (2^b - 1), signed
// (2c + 1) / (2^b - 1); floats as they are.
static inline GLfloat __glUnitOf(const GlContext* gc, GLubyte c) { return gc->constants.ubyteToFloat[c]; }
static inline GLfloat __glUnitOf(const GlContext*, GLbyte c) { return (GLfloat)(2 * (GLint)c + 1) * (1.0f / 255.0f); }
static inline GLfloat __glUnitOf(const GlContext*, GLushort c) { return (GLfloat)c * (1.0f / 65535.0f); }
static inline GLfloat __glUnitOf(const GlContext*, GLshort c) {
    return (GLfloat)(2 * (GLint)c + 1) * (1.0f / 65535.0f);
}
static inline GLfloat __glUnitOf(const GlContext*, GLuint c) {
    return (GLfloat)((GLdouble)c * (GLdouble)(1.0f / 4294967295.0f));
}
static inline GLfloat __glUnitOf(const GlContext*, GLint c) {
    return (GLfloat)((2.0 * (GLdouble)c + 1.0) * (GLdouble)(1.0f / 4294967295.0f));
}
static inline GLfloat __glUnitOf(const GlContext*, GLfloat c) { return c; }
static inline GLfloat __glUnitOf(const GlContext*, GLdouble c) { return (GLfloat)c; }

// A colour component in [0, 1] units clamped and scaled to the colour buffer.
static inline GLfloat __glClampScaleComponent(GLfloat c, GLfloat scale) {
    return c <= 0.0f ? 0.0f : c >= 1.0f ? scale : c * scale;
}

// Four components at once, each as __glClampScaleComponent gives it: c x
// scale (not a number stays one), +0 at or below 0, the scale at or above 1.
// min(1, c) and max(0, .) keep a NaN (their source operand); the added +0
// (from memory, aligned) turns the -0 that max keeps into +0. In registers the compiler does not
// see, as __glCopy16 below: the colour entries jump to their other road.
static inline void __glClampScaleColor4(GLfloat* out, const GLfloat* c, const GLfloat* scale) {
    alignas(16) static const GLfloat ones[4] = {1.0f, 1.0f, 1.0f, 1.0f}, zeros[4] = {};
    __asm__("movups %1, %%xmm0\n\t"
            "movaps %3, %%xmm1\n\t"
            "minps %%xmm0, %%xmm1\n\t"
            "xorps %%xmm2, %%xmm2\n\t"
            "maxps %%xmm1, %%xmm2\n\t"
            "movups %2, %%xmm0\n\t"
            "mulps %%xmm0, %%xmm2\n\t"
            "addps %4, %%xmm2\n\t"
            "movups %%xmm2, %0"
            : "=m"(*(GLfloat(*)[4])out)
            : "m"(*(const GLfloat(*)[4])c), "m"(*(const GLfloat(*)[4])scale), "m"(ones), "m"(zeros)
            : "xmm0", "xmm1", "xmm2");
}

// The current colour, stored as given and clamped and scaled as
// __glClampScaleColor4 gives it: from four words in memory, or from four
// separate words (the arguments of glColor3f and glColor4f). In registers
// the compiler does not see, as __glCopy16 below.
#define GL_STORE_COLOR_XMM0                \
    "movups %%xmm0, %0\n\t"                \
    "movaps %3, %%xmm1\n\t"                \
    "minps %%xmm0, %%xmm1\n\t"             \
    "xorps %%xmm2, %%xmm2\n\t"             \
    "maxps %%xmm1, %%xmm2\n\t"             \
    "movups %2, %%xmm1\n\t"                \
    "mulps %%xmm1, %%xmm2\n\t"             \
    "addps %[zeros], %%xmm2\n\t"           \
    "movups %%xmm2, %1"
alignas(16) static const GLfloat __glOnes4[4] = {1.0f, 1.0f, 1.0f, 1.0f};
alignas(16) static const GLfloat __glZeros4[4] = {0.0f, 0.0f, 0.0f, 0.0f};
static inline void __glStoreColorWords(GLfloat* color, GLfloat* scaled, const GLfloat* c, const GLfloat* scale) {
    __asm__("movups %4, %%xmm0\n\t" GL_STORE_COLOR_XMM0
            : "=m"(*(GLfloat(*)[4])color), "=m"(*(GLfloat(*)[4])scaled)
            : "m"(*(const GLfloat(*)[4])scale), "m"(__glOnes4), "m"(*(const GLfloat(*)[4])c),
              [zeros] "m"(__glZeros4)
            : "xmm0", "xmm1", "xmm2");
}
static inline void __glStoreColorComponents(GLfloat* color, GLfloat* scaled, const GLfloat& r, const GLfloat& g,
                                            const GLfloat& b, const GLfloat& a, const GLfloat* scale) {
    __asm__("movss %4, %%xmm0\n\t"
            "movss %5, %%xmm1\n\t"
            "unpcklps %%xmm1, %%xmm0\n\t"
            "movss %6, %%xmm1\n\t"
            "movss %7, %%xmm2\n\t"
            "unpcklps %%xmm2, %%xmm1\n\t"
            "movlhps %%xmm1, %%xmm0\n\t" GL_STORE_COLOR_XMM0
            : "=m"(*(GLfloat(*)[4])color), "=m"(*(GLfloat(*)[4])scaled)
            : "m"(*(const GLfloat(*)[4])scale), "m"(__glOnes4), "m"(r), "m"(g), "m"(b), "m"(a),
              [zeros] "m"(__glZeros4)
            : "xmm0", "xmm1", "xmm2");
}
// glColor3f's three components with alpha 1: b and the ones' first word
// interleaved from their aligned constant, no load of 1.0 of its own.
static inline void __glStoreColor3Components(GLfloat* color, GLfloat* scaled, const GLfloat& r, const GLfloat& g,
                                             const GLfloat& b, const GLfloat* scale) {
    __asm__("movss %4, %%xmm0\n\t"
            "movss %5, %%xmm1\n\t"
            "unpcklps %%xmm1, %%xmm0\n\t"
            "movss %6, %%xmm1\n\t"
            "unpcklps %3, %%xmm1\n\t"
            "movlhps %%xmm1, %%xmm0\n\t" GL_STORE_COLOR_XMM0
            : "=m"(*(GLfloat(*)[4])color), "=m"(*(GLfloat(*)[4])scaled)
            : "m"(*(const GLfloat(*)[4])scale), "m"(__glOnes4), "m"(r), "m"(g), "m"(b),
              [zeros] "m"(__glZeros4)
            : "xmm0", "xmm1", "xmm2");
}
#undef GL_STORE_COLOR_XMM0

// 16 bytes through xmm7, a mode the compiler does not see: a vector move in
// a procedure with a tail call makes it keep an argument pointer for a
// realignment it never does.
static inline void __glCopy16(void* to, const void* from) {
    __asm__("movups %1, %%xmm7\n\tmovups %%xmm7, %0" : "=m"(*(char(*)[16])to) : "m"(*(const char(*)[16])from) : "xmm7");
}

// 8 and 12 bytes through xmm6 (eight at once, as __glCopy16).
static inline void __glCopy8(void* to, const void* from) {
    __asm__("movsd %1, %%xmm6\n\tmovsd %%xmm6, %0" : "=m"(*(char(*)[8])to) : "m"(*(const char(*)[8])from) : "xmm6");
}
static inline void __glCopy12(void* to, const void* from) {
    __asm__("movsd %2, %%xmm6\n\t"
            "movsd %%xmm6, %0\n\t"
            "movss %3, %%xmm6\n\t"
            "movss %%xmm6, %1"
            : "=m"(*(char(*)[8])to), "=m"(*(char(*)[4])((char*)to + 8))
            : "m"(*(const char(*)[8])from), "m"(*(const char(*)[4])((const char*)from + 8))
            : "xmm6");
}

// The current attributes into a vertex, by a mask of GL_GATHER_* bits.
// GL_GATHER_NO_EDGE (the vertex cache's entries only): the entry leaves
// the vertex's edge flag alone, as nothing reads it (filled polygons).
enum { GL_GATHER_NORMAL = 1, GL_GATHER_COLOR = 2, GL_GATHER_INDEX = 4, GL_GATHER_TEX = 8, GL_GATHER_NO_EDGE = 16 };
// The normal goes as four words: its three and the current word after them
// (the texture s) into normalPlane, which completion writes before it reads.
static_assert(offsetof(GlVertex, normalPlane) == offsetof(GlVertex, normal) + 12, "the word after the normal");
static_assert(offsetof(GlCurrentState, texCoord) == offsetof(GlCurrentState, normal) + 12, "the current normal's neighbour");
template <int What>
static inline void __glGatherCurrent(const GlContext* gc, GlVertex* v) {
    if (What & GL_GATHER_NORMAL) __glCopy16(v->normal, gc->current.normal);
    if (What & GL_GATHER_COLOR) __glCopy16(v->frontColor, gc->current.scaledColor);
    if (What & GL_GATHER_INDEX) v->frontColor[0] = gc->current.index;
    if (What & GL_GATHER_TEX) __glCopy16(v->texCoord, gc->current.texCoord);
}
