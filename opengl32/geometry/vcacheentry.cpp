// The immediate-mode vertex cache's vertex entries, one per glVertex form
// and set of gathered attributes. They run once a vertex: this file is built
// without stack realignment (its calls, to the library's own procedures,
// need none), so that an entry makes no frame and a full cache's flush is a
// jump.

#include <type_traits>
#include "vcache.h"
#include "attrconv.h"
#include "geometry.h"
#include "core/stateutil.h"

// ---- Vertex entries: they sit in the 24 vertex slots while the cache is on
// and store only between glBegin and glEnd. No call on the common path: one
// entry per form and set of gathered attributes (GL_GATHER_* bits, chosen at
// validation) copies just those, a full cache goes to the flush.

template <int N, GLuint What>
static inline void storeEntry(GlContext* gc, GlVertexCache* vc, GlVertex* e, GLfloat x, GLfloat y, GLfloat z,
                              GLfloat w) {
    vc->next = e + 1;
    if (N > 2) vc->sizesSeen |= 1u << (N - 2);
    if (!(What & GL_GATHER_NO_EDGE)) e->edgeFlag = (uint8_t)gc->current.edgeFlag;
    e->flags = (GLuint)(N - 1) << 10;
    e->obj[0] = x;
    e->obj[1] = y;
    e->obj[2] = N >= 3 ? z : 0.0f;
    e->obj[3] = N == 4 ? w : 1.0f;
    __glGatherCurrent<What>(gc, e);
}

// A float vector's words copied as they are: x and y at once.
template <int N, GLuint What>
static inline void storeEntryWords(GlContext* gc, GlVertexCache* vc, GlVertex* e, const GLfloat* v) {
    // The words first: the pointer's register then serves the rest.
    if (N == 2) __glCopy8(e->obj, v);
    else if (N == 3) __glCopy12(e->obj, v);
    else __glCopy16(e->obj, v);
    if (N == 2) e->obj[2] = 0.0f;
    if (N < 4) e->obj[3] = 1.0f;
    e->flags = (GLuint)(N - 1) << 10;
    __glGatherCurrent<What>(gc, e);
    if (!(What & GL_GATHER_NO_EDGE)) e->edgeFlag = (uint8_t)gc->current.edgeFlag;
    if (N > 2) vc->sizesSeen |= 1u << (N - 2);
    vc->next = e + 1;
}

// Stores the vertex; false when the cache is full or outside glBegin/glEnd
// (the end pointer is then the next entry itself) and nothing was stored.
template <int N, GLuint What>
static inline __attribute__((always_inline)) bool cacheStore(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    GlContext* gc = __glCurrentContext();
    GlVertexCache* vc = &gc->vcache;
    GlVertex* const e = vc->next;
    if (e == vc->full) return false;
    storeEntry<N, What>(gc, vc, e, x, y, z, w);
    return true;
}

// A full cache: the batch drawn, then the vertex stored; outside
// glBegin/glEnd nothing.
template <int N, GLuint What>
static inline __attribute__((always_inline)) void flushStore(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    GlThreadState* ts = __glThreadState();
    if (ts->beginState != GL_BEGIN_INSIDE) return;
    GlContext* gc = ts->context;
    __glVcacheFlush(gc, 2);
    storeEntry<N, What>(gc, &gc->vcache, gc->vcache.next, x, y, z, w);
}

// The coordinates converted before the cache's test, from their stack
// slots into SSE registers, which the entry need not save (kept after the
// test they would take saved registers).
template <size_t N>
static inline __attribute__((always_inline)) void early(GLfloat (&c)[N]) {
    for (size_t i = 0; i < N; i++) __asm__("" : "+x"(c[i]));
}

// A coordinate to float. Integers and doubles convert from their stack
// word in one instruction: the compiler's conversion first clears the
// register (a dependency that only some processors have).
template <class T>
static inline __attribute__((always_inline)) GLfloat toFloat(const T& v) {
    return (GLfloat)v;
}
template <>
inline __attribute__((always_inline)) GLfloat toFloat<GLint>(const GLint& v) {
    GLfloat f;
    __asm__("cvtsi2ss %1, %0" : "=x"(f) : "m"(v));
    return f;
}
template <>
inline __attribute__((always_inline)) GLfloat toFloat<GLdouble>(const GLdouble& v) {
    GLfloat f;
    __asm__("cvtsd2ss %1, %0" : "=x"(f) : "m"(v));
    return f;
}

// Every glVertex form of a gather set, converted as the immediate entries
// convert (doubles rounded to float, integers by value). A full cache (or
// a call outside glBegin/glEnd) jumps to the form's flush, which takes the
// same arguments: no call on the common path, so no frame.
template <GLuint What>
struct CacheForms {
    template <class T>
    static void GLIMM v2(T x, T y) {
        GLfloat c[2] = {toFloat(x), toFloat(y)};
        early(c);
        if (!cacheStore<2, What>(c[0], c[1], 0.0f, 1.0f)) return full2(x, y);
    }
    template <class T>
    static void GLIMM v3(T x, T y, T z) {
        GLfloat c[3] = {toFloat(x), toFloat(y), toFloat(z)};
        early(c);
        if (!cacheStore<3, What>(c[0], c[1], c[2], 1.0f)) return full3(x, y, z);
    }
    template <class T>
    static void GLIMM v4(T x, T y, T z, T w) {
        GLfloat c[4] = {toFloat(x), toFloat(y), toFloat(z), toFloat(w)};
        early(c);
        if (!cacheStore<4, What>(c[0], c[1], c[2], c[3])) return full4(x, y, z, w);
    }
    template <int N, class T>
    static void GLIMM vv(const T* v) {
        if constexpr (std::is_same<T, GLfloat>::value) {
            GlContext* gc = __glCurrentContext();
            GlVertexCache* vc = &gc->vcache;
            GlVertex* const e = vc->next;
            if (e == vc->full) return fullv<N>(v);
            return storeEntryWords<N, What>(gc, vc, e, v);
        }
        GLfloat c[N];
        for (int i = 0; i < N; i++) c[i] = toFloat(v[i]);
        early(c);
        if (!cacheStore<N, What>(c[0], c[1], N >= 3 ? c[2 % N] : 0.0f, N == 4 ? c[3 % N] : 1.0f))
            return fullv<N>(v);
    }
    template <class T>
    __attribute__((noinline)) static void GLIMM full2(T x, T y) {
        flushStore<2, What>((GLfloat)x, (GLfloat)y, 0.0f, 1.0f);
    }
    template <class T>
    __attribute__((noinline)) static void GLIMM full3(T x, T y, T z) {
        flushStore<3, What>((GLfloat)x, (GLfloat)y, (GLfloat)z, 1.0f);
    }
    template <class T>
    __attribute__((noinline)) static void GLIMM full4(T x, T y, T z, T w) {
        flushStore<4, What>((GLfloat)x, (GLfloat)y, (GLfloat)z, (GLfloat)w);
    }
    template <int N, class T>
    __attribute__((noinline)) static void GLIMM fullv(const T* v) {
        flushStore<N, What>((GLfloat)v[0], (GLfloat)v[1], N >= 3 ? (GLfloat)v[2] : 0.0f, N == 4 ? (GLfloat)v[3] : 1.0f);
    }
    static const GlEntryProc table[GL_VCACHE_FORMS];
};
template <GLuint What>
const GlEntryProc CacheForms<What>::table[GL_VCACHE_FORMS] = {
    (GlEntryProc)v2<GLdouble>, (GlEntryProc)vv<2, GLdouble>, (GlEntryProc)v2<GLfloat>, (GlEntryProc)vv<2, GLfloat>,
    (GlEntryProc)v2<GLint>,    (GlEntryProc)vv<2, GLint>,    (GlEntryProc)v2<GLshort>, (GlEntryProc)vv<2, GLshort>,
    (GlEntryProc)v3<GLdouble>, (GlEntryProc)vv<3, GLdouble>, (GlEntryProc)v3<GLfloat>, (GlEntryProc)vv<3, GLfloat>,
    (GlEntryProc)v3<GLint>,    (GlEntryProc)vv<3, GLint>,    (GlEntryProc)v3<GLshort>, (GlEntryProc)vv<3, GLshort>,
    (GlEntryProc)v4<GLdouble>, (GlEntryProc)vv<4, GLdouble>, (GlEntryProc)v4<GLfloat>, (GlEntryProc)vv<4, GLfloat>,
    (GlEntryProc)v4<GLint>,    (GlEntryProc)vv<4, GLint>,    (GlEntryProc)v4<GLshort>, (GlEntryProc)vv<4, GLshort>,
};

// By gather bits: the sets validation makes, with the edge flag and, for
// the unlit ones, without it. Sets it never makes (no attribute, colour and
// index together) take the set of all, which is right for any.
template <GLuint W>
static constexpr const GlEntryProc* forms() {
    return CacheForms<W>::table;
}
static const GlEntryProc* const cacheEntries[32] = {
    forms<15>(), forms<1>(),  forms<2>(),      forms<3>(),  forms<4>(),      forms<5>(),  forms<15>(), forms<15>(),
    forms<8>(),  forms<9>(),  forms<10>(),     forms<11>(), forms<12>(),     forms<13>(), forms<15>(), forms<15>(),
    forms<15>(), forms<1>(),  forms<2 | 16>(), forms<3>(),  forms<4 | 16>(), forms<5>(),  forms<15>(), forms<15>(),
    forms<8 | 16>(), forms<9>(), forms<10 | 16>(), forms<11>(), forms<12 | 16>(), forms<13>(), forms<15>(), forms<15>(),
};
static_assert((GL_GATHER_NORMAL | GL_GATHER_COLOR | GL_GATHER_INDEX | GL_GATHER_TEX) == 15 && GL_GATHER_NO_EDGE == 16,
              "gather bits");
static_assert(GL_SLOT_Vertex4sv - GL_SLOT_Vertex2d + 1 == GL_VCACHE_FORMS, "the vertex slots");

const GlEntryProc* __glVcacheEntries(GLuint gather) { return cacheEntries[gather & 31]; }
