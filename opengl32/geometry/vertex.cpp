// glBegin, glEnd, the vertex and current-attribute entries, clip tests,
// attribute gatherers and on-demand vertex completion.

#include <math.h>
#include <string.h>
#include "core/stateutil.h"
#include "geometry.h"
#include "attrconv.h"
#include "arrays.h"
#include "vcache.h"

// ---- glBegin / glEnd.

extern "C" void GLPROC __glEndPrimitive(GlContext* gc) {
    // Ending any primitive comes back here: vertices that arrive outside glBegin/glEnd still run
    // the vertex entries, but their gathered vertex goes to a no-op. The end procedure is pointed
    // back at this reset, so every mode leaves the context in the same state.
    gc->procs.primitiveVertex = (GlVertexProc)__glNop;
    gc->procs.endPrimitive = __glEndPrimitive;
}

// Each point is drawn as its vertex arrives, so ending a run of points needs only the common
// reset.
static void GLPROC endPoints(GlContext* gc) { __glEndPrimitive(gc); }

// Begin procedure for GL_POINTS. Each vertex is written at the start of vertexBuffer and handed at
// once to renderPoint. There is no primitive to clip afterwards, so the clip procedure is a no-op.
extern "C" void GLPROC __glBeginPoints(GlContext* gc) {
    gc->vertexPointer = gc->vertexBuffer;
    gc->procs.primitiveVertex = gc->procs.renderPoint;
    gc->procs.endPrimitive = endPoints;
    gc->procs.clipPrimitiveVertices = (GlContextProc)__glNop;
}

// Returns the context only when the caller should go on into the mode's begin procedure. A refused
// prologue gives nullptr. A validated one also gives nullptr after reissuing glBegin through the
// dispatch that validation may have replaced, so the state is picked again before the mode is
// looked at. Only the GL_DRAW_ACT case checks the mode and marks the thread as inside Begin.
GlContext* __glStartPrimitive(GlThreadState* ts, GLenum mode) {
    switch (__glDrawPrologue(ts)) {
    case GL_DRAW_REFUSED:
        return nullptr;
    case GL_DRAW_VALIDATED:
        glBegin(mode);
        return nullptr;
    case GL_DRAW_ACT:
        break;
    }
    // GLenum is unsigned, so this single test rejects every value past GL_POLYGON and leaves
    // beginState unchanged; GL_POINTS through GL_POLYGON pass.
    if (mode > GL_POLYGON) return __glSetError(GL_INVALID_ENUM), nullptr;
    ts->beginState = GL_BEGIN_INSIDE;
    return ts->context;
}

extern "C" void GLIMM __glImmBegin(GLenum mode) {
    // The begin procedures are indexed as an array starting at beginPoints, so the ten of them
    // must lie one after another in the order of the mode values; for example GL_LINES (1) calls
    // the field right after beginPoints.
    if (GlContext* gc = __glStartPrimitive(__glThreadState(), mode)) (&gc->procs.beginPoints)[mode](gc);
}

extern "C" void GLIMM __glImmEnd(void) {
    GlThreadState* ts = __glThreadState();
    // glEnd outside Begin only records GL_INVALID_OPERATION. Inside, the mode's end procedure runs
    // first, while the thread is still marked inside, and the state flips afterwards.
    if (ts->beginState != GL_BEGIN_INSIDE) return __glSetError(GL_INVALID_OPERATION);
    GlContext* gc = ts->context;
    gc->procs.endPrimitive(gc);
    ts->beginState = GL_BEGIN_OUTSIDE;
}

// The edge flag is stored whether or not the thread is inside Begin; the two forms differ only in
// reading through the pointer.
extern "C" void GLIMM __glImmEdgeFlag(GLboolean flag) { __glCurrentContext()->current.edgeFlag = flag; }
extern "C" void GLIMM __glImmEdgeFlagv(const GLboolean* flag) { __glCurrentContext()->current.edgeFlag = *flag; }

// ---- Vertex entries.

template <int N>
static inline void vertexDirect(const GLfloat* v) {
    // Writes the vertex into the slot at vertexPointer, transforms it to clip space with the
    // model-view composite, clip-tests it, optionally adds a cull code, then passes it to the
    // gatherer. The gatherer hands it on to the primitive.
    GlContext* gc = __glCurrentContext();
    GlVertex* vx = gc->vertexPointer;
    // The component count is kept in the flags above the low bits: N=2 gives 1<<10 = 0x400, N=3
    // gives 0x800, N=4 gives 0xC00.
    const GLuint size = (GLuint)(N - 1) << 10;
    vx->obj[0] = v[0];
    vx->obj[1] = v[1];
    vx->obj[2] = N >= 3 ? v[2] : 0.0f;
    vx->obj[3] = N == 4 ? v[3] : 1.0f;
    // Overwriting the flags drops every done bit left from the slot's previous vertex, so the clip
    // test and any completion it triggers start from nothing.
    vx->flags = size;
    const GlMatrixRecord* c = &gc->matrices.modelViewTop->composite;
    GLuint codes;
    if (N == 2) {
        c->xform2(vx->clip, vx->obj, c);
        codes = gc->procs.clipTest2(gc, vx);
    } else if (N == 3) {
        c->xform3(vx->clip, vx->obj, c);
        codes = gc->procs.clipTest3(gc, vx);
    } else {
        c->xform4(vx->clip, vx->obj, c);
        codes = gc->procs.clipTest4(gc, vx);
    }
    // Done bits the clip test computed (eye coordinates for user planes) stay.
    if (gc->arrays.flags & GL_ARRAY_CULL_VERTEX) {
        GlMatrixEntry* mv = gc->matrices.modelViewTop;
        // The cull code uses the object-space cull vector derived from the inverse, so a stale
        // inverse is rebuilt first.
        if (mv->inverseStale) gc->procs.matrixChanged(gc, mv);  // the object-space cull vector
        codes |= __glCullVertexCode(gc, vx, gc->current.normal);
    }
    // Only the low seven bits survive from what the clip test left in the flags. Everything else
    // is replaced by the clip and cull codes and the size.
    vx->flags = codes | size | (vx->flags & 0x7F);
    // Attributes are gathered last, after the clip codes are final, and the gatherer passes the
    // vertex on to primitiveVertex.
    gc->procs.gatherAttributes(gc, vx);
}

// The float vector forms write the vertex themselves; the other forms reach them through the
// dispatch table.
extern "C" void GLIMM __glImmVertex2fv(const GLfloat* v) { vertexDirect<2>(v); }
extern "C" void GLIMM __glImmVertex3fv(const GLfloat* v) { vertexDirect<3>(v); }
extern "C" void GLIMM __glImmVertex4fv(const GLfloat* v) { vertexDirect<4>(v); }

// The converting forms go through the thread's live fv slots (the vertex
// cache's hooks when it sits there).
typedef void(GLIMM* VertexFv)(const GLfloat*);
template <int N>
static inline void vertexLive(const GLfloat* v) {
    // Maps N to its fv slot: N=3 calls whatever the thread's table holds at GL_SLOT_Vertex3fv,
    // offset by GL_FIRST_SLOT into entry[].
    static const int slots[3] = {GL_SLOT_Vertex2fv, GL_SLOT_Vertex3fv, GL_SLOT_Vertex4fv};
    ((VertexFv)__glThreadState()->dispatch.entry[slots[N - 2] - GL_FIRST_SLOT])(v);
}
// Only the N components the fv entry of size N reads are stored.
template <int N, class T>
static inline void vertexConv(T x, T y, T z, T w) {
    // Sized to N because the fv entry reached below reads exactly N components.
    GLfloat v[N];
    v[0] = (GLfloat)x, v[1] = (GLfloat)y;
    if constexpr (N >= 3) v[2] = (GLfloat)z;
    if constexpr (N == 4) v[3] = (GLfloat)w;
    vertexLive<N>(v);
}
template <int N, class T>
static inline void vertexConvV(const T* p) {
    // A four-float buffer for every N; only the first N are filled and read.
    GLfloat v[4];
    for (int i = 0; i < N; i++) v[i] = (GLfloat)p[i];
    vertexLive<N>(v);
}

// The 2- and 3-component scalar forms pass filler z and w values that vertexConv ignores for those
// sizes.
#define GL_VERTEX_FORMS(T, s)                                                                           \
    extern "C" void GLIMM __glImmVertex2##s(T x, T y) { vertexConv<2, T>(x, y, 0, 1); }                 \
    extern "C" void GLIMM __glImmVertex3##s(T x, T y, T z) { vertexConv<3, T>(x, y, z, 1); }            \
    extern "C" void GLIMM __glImmVertex4##s(T x, T y, T z, T w) { vertexConv<4, T>(x, y, z, w); }       \
    extern "C" void GLIMM __glImmVertex2##s##v(const T* v) { vertexConvV<2, T>(v); }                     \
    extern "C" void GLIMM __glImmVertex3##s##v(const T* v) { vertexConvV<3, T>(v); }                     \
    extern "C" void GLIMM __glImmVertex4##s##v(const T* v) { vertexConvV<4, T>(v); }
GL_VERTEX_FORMS(GLdouble, d)
GL_VERTEX_FORMS(GLint, i)
GL_VERTEX_FORMS(GLshort, s)
#undef GL_VERTEX_FORMS
extern "C" void GLIMM __glImmVertex2f(GLfloat x, GLfloat y) { vertexConv<2, GLfloat>(x, y, 0, 1); }
// Even the float scalar forms convert to an array and go through the live fv slot, so whatever
// sits in that slot sees every vertex form.
extern "C" void GLIMM __glImmVertex3f(GLfloat x, GLfloat y, GLfloat z) { vertexConv<3, GLfloat>(x, y, z, 1); }
extern "C" void GLIMM __glImmVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    vertexConv<4, GLfloat>(x, y, z, w);
}

// ---- Current attributes.

// The current colour as given, and its clamped and scaled copy: inline
// while the state's procedure is the plain clamp (no colour material),
// else through the procedure. Each form has three roads: the procedure's
// (BY_PROC), the inline one behind a test of the procedure (CHECKED: an
// entry finding another procedure returns false having stored nothing),
// and the inline one alone (CLAMP), which __glPickColorEntries puts in the
// dispatch slots while the procedure is the plain clamp.
enum { BY_PROC, CHECKED, CLAMP };
// Alpha=false gives the three-component forms an alpha of 1. Each component goes through
// __glUnitOf into current.color. The CHECKED and CLAMP roads then clamp and scale inline into
// scaledColor, while BY_PROC leaves that to applyCurrentColor.
template <int Road, class T, bool Alpha = true>
static inline bool colorEntry(T r, T g, T b, T a = 0) {
    GlContext* gc = __glCurrentContext();
    // The test comes before any store, so a false return leaves the current colour untouched for
    // the BY_PROC road to write.
    if (Road == CHECKED && gc->procs.applyCurrentColor != __glClampCurrentColor) return false;
    GLfloat* c = gc->current.color;
    c[0] = __glUnitOf(gc, r), c[1] = __glUnitOf(gc, g), c[2] = __glUnitOf(gc, b);
    c[3] = Alpha ? __glUnitOf(gc, a) : 1.0f;
    if (Road != BY_PROC) __glClampScaleColor4(gc->current.scaledColor, c, __glColorScales(gc));
    else gc->procs.applyCurrentColor(gc);
    return true;
}
// Each form's other road takes the same arguments, so that the entry's
// jump to it is a tail call.
#define GL_COLOR_FORMS(T, s)                                                                              \
    __attribute__((noinline)) static void GLIMM color3##s(T r, T g, T b) {                                \
        colorEntry<BY_PROC, T, false>(r, g, b);                                                              \
    }                                                                                                     \
    __attribute__((noinline)) static void GLIMM color3##s##v(const T* v) {                                \
        colorEntry<BY_PROC, T, false>(v[0], v[1], v[2]);                                                     \
    }                                                                                                     \
    __attribute__((noinline)) static void GLIMM color4##s(T r, T g, T b, T a) {                           \
        colorEntry<BY_PROC, T>(r, g, b, a);                                                                  \
    }                                                                                                     \
    __attribute__((noinline)) static void GLIMM color4##s##v(const T* v) {                                \
        colorEntry<BY_PROC, T>(v[0], v[1], v[2], v[3]);                                                      \
    }                                                                                                     \
    extern "C" void GLIMM __glImmColor3##s(T r, T g, T b) {                                               \
        if (!colorEntry<CHECKED, T, false>(r, g, b)) return color3##s(r, g, b);                           \
    }                                                                                                     \
    extern "C" void GLIMM __glImmColor3##s##v(const T* v) {                                               \
        if (!colorEntry<CHECKED, T, false>(v[0], v[1], v[2])) return color3##s##v(v);                     \
    }                                                                                                     \
    extern "C" void GLIMM __glImmColor4##s(T r, T g, T b, T a) {                                          \
        if (!colorEntry<CHECKED, T>(r, g, b, a)) return color4##s(r, g, b, a);                            \
    }                                                                                                     \
    extern "C" void GLIMM __glImmColor4##s##v(const T* v) {                                               \
        if (!colorEntry<CHECKED, T>(v[0], v[1], v[2], v[3])) return color4##s##v(v);                      \
    }                                                                                                     \
    static void GLIMM clamp3##s(T r, T g, T b) { colorEntry<CLAMP, T, false>(r, g, b); }                  \
    static void GLIMM clamp3##s##v(const T* v) { colorEntry<CLAMP, T, false>(v[0], v[1], v[2]); }         \
    static void GLIMM clamp4##s(T r, T g, T b, T a) { colorEntry<CLAMP, T>(r, g, b, a); }                 \
    static void GLIMM clamp4##s##v(const T* v) { colorEntry<CLAMP, T>(v[0], v[1], v[2], v[3]); }
// One set of twelve functions for each non-float type. The float forms are written out below
// because three of them use the word and component store helpers.
GL_COLOR_FORMS(GLbyte, b)
GL_COLOR_FORMS(GLdouble, d)
GL_COLOR_FORMS(GLint, i)
GL_COLOR_FORMS(GLshort, s)
GL_COLOR_FORMS(GLubyte, ub)
GL_COLOR_FORMS(GLuint, ui)
GL_COLOR_FORMS(GLushort, us)
#undef GL_COLOR_FORMS

// The float forms store and clamp all four components at once.
template <int Road>
static inline bool colorWords(const GLfloat* c) {
    // Stores the four floats of c and their clamped, scaled copy in one helper call; only the
    // CHECKED road can return false.
    GlContext* gc = __glCurrentContext();
    if (Road == CHECKED && gc->procs.applyCurrentColor != __glClampCurrentColor) return false;
    __glStoreColorWords(gc->current.color, gc->current.scaledColor, c, __glColorScales(gc));
    return true;
}
template <int Road>
static inline bool colorComponents(const GLfloat& r, const GLfloat& g, const GLfloat& b, const GLfloat& a) {
    GlContext* gc = __glCurrentContext();
    if (Road == CHECKED && gc->procs.applyCurrentColor != __glClampCurrentColor) return false;
    __glStoreColorComponents(gc->current.color, gc->current.scaledColor, r, g, b, a, __glColorScales(gc));
    return true;
}
template <int Road>
static inline bool colorComponents3(const GLfloat& r, const GLfloat& g, const GLfloat& b) {
    // The three-scalar float form's store; it differs from colorComponents only in having no alpha
    // argument.
    GlContext* gc = __glCurrentContext();
    if (Road == CHECKED && gc->procs.applyCurrentColor != __glClampCurrentColor) return false;
    __glStoreColor3Components(gc->current.color, gc->current.scaledColor, r, g, b, __glColorScales(gc));
    return true;
}
// The BY_PROC float forms are kept out of line so the CHECKED entries below can jump to them.
__attribute__((noinline)) static void GLIMM color3f(GLfloat r, GLfloat g, GLfloat b) {
    colorEntry<BY_PROC, GLfloat, false>(r, g, b);
}
__attribute__((noinline)) static void GLIMM color3fv(const GLfloat* v) {
    colorEntry<BY_PROC, GLfloat, false>(v[0], v[1], v[2]);
}
__attribute__((noinline)) static void GLIMM color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    colorEntry<BY_PROC, GLfloat>(r, g, b, a);
}
__attribute__((noinline)) static void GLIMM color4fv(const GLfloat* v) { colorEntry<BY_PROC, GLfloat>(v[0], v[1], v[2], v[3]); }
extern "C" void GLIMM __glImmColor3f(GLfloat r, GLfloat g, GLfloat b) {
    // glColor3f and glColor4f store through the component helpers, while glColor3fv uses the
    // generic entry with alpha 1.
    if (!colorComponents3<CHECKED>(r, g, b)) return color3f(r, g, b);
}
extern "C" void GLIMM __glImmColor3fv(const GLfloat* v) {
    if (!colorEntry<CHECKED, GLfloat, false>(v[0], v[1], v[2])) return color3fv(v);
}
extern "C" void GLIMM __glImmColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    if (!colorComponents<CHECKED>(r, g, b, a)) return color4f(r, g, b, a);
}
extern "C" void GLIMM __glImmColor4fv(const GLfloat* v) {
    // glColor4fv hands its pointer straight to the word store, with no per-component conversion.
    if (!colorWords<CHECKED>(v)) return color4fv(v);
}
static void GLIMM clamp3f(GLfloat r, GLfloat g, GLfloat b) { colorComponents3<CLAMP>(r, g, b); }
// Like glColor3fv, the CLAMP form of the three-float vector uses the generic entry, so alpha
// becomes 1.
static void GLIMM clamp3fv(const GLfloat* v) { colorEntry<CLAMP, GLfloat, false>(v[0], v[1], v[2]); }
static void GLIMM clamp4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { colorComponents<CLAMP>(r, g, b, a); }
static void GLIMM clamp4fv(const GLfloat* v) { colorWords<CLAMP>(v); }

// The 32 glColor slots, GL_SLOT_Color3b .. GL_SLOT_Color4usv, in slot order.
enum { COLOR_FORMS = 32 };
// Guards the assumption that the 32 colour slots are consecutive; clampEntries and the loop below
// index them by offset from GL_SLOT_Color3b.
static_assert(GL_SLOT_Color4usv - GL_SLOT_Color3b + 1 == COLOR_FORMS, "the colour slots");
// Sixteen entries for one component count, in the order b, bv, d, dv, f, fv, i, iv, s, sv, ub,
// ubv, ui, uiv, us, usv. The three-component set comes first and then the four-component set; this
// order has to match the slot order.
#define GL_COLOR_CLAMPS(n)                                                                                       \
    (GlEntryProc) clamp##n##b, (GlEntryProc)clamp##n##bv, (GlEntryProc)clamp##n##d, (GlEntryProc)clamp##n##dv,    \
        (GlEntryProc)clamp##n##f, (GlEntryProc)clamp##n##fv, (GlEntryProc)clamp##n##i, (GlEntryProc)clamp##n##iv, \
        (GlEntryProc)clamp##n##s, (GlEntryProc)clamp##n##sv, (GlEntryProc)clamp##n##ub,                          \
        (GlEntryProc)clamp##n##ubv, (GlEntryProc)clamp##n##ui, (GlEntryProc)clamp##n##uiv,                       \
        (GlEntryProc)clamp##n##us, (GlEntryProc)clamp##n##usv
// Indexed by slot offset from GL_SLOT_Color3b, like the plain entries taken from
// __glImmediateDispatch.
static const GlEntryProc clampEntries[COLOR_FORMS] = {GL_COLOR_CLAMPS(3), GL_COLOR_CLAMPS(4)};
#undef GL_COLOR_CLAMPS

// The glColor slots of the live table and the context's immediate copy: the entries without the test of the colour procedure while it is
// the plain clamp (the generated ones of glColor3f and glColor4f where the
// context has them), the immediate entries otherwise. A slot holding neither
// (a list being compiled, the board's entries) is left alone.
extern "C" void GLPROC __glPickColorEntries(GlContext* gc) {
    // Offsets of the Color3f and Color4f slots within the 32; only these two may take a generated
    // entry from the vertex cache.
    const int at3f = GL_SLOT_Color3f - GL_SLOT_Color3b, at4f = GL_SLOT_Color4f - GL_SLOT_Color3b;
    const bool clamp = gc->procs.applyCurrentColor == __glClampCurrentColor;
    const GlEntryProc* plain = &__glImmediateDispatch.entry[GL_SLOT_Color3b - GL_FIRST_SLOT];
    const GlEntryProc code3f = __glVcacheColorCode(gc, at3f);
    // The entry slot 3f should end with: the plain immediate one when colour goes through a
    // procedure, otherwise the generated one if there is one, else the CLAMP entry.
    const GlEntryProc want3f = !clamp ? plain[at3f] : code3f ? code3f : clampEntries[at3f];
    // The live table only of the calling thread's context: another's may
    // point at a table that now runs some other context.
    GlDispatchTable* tables[2] = {&gc->immediateDispatch, gc->liveDispatch};
    // When the live table is the context's own immediate copy, it appears only once; otherwise it
    // is kept only if the calling thread's current context is gc.
    if (tables[1] != tables[0]) {
        const GlThreadState* ts = __glThreadStateOrNull();
        if (!ts || ts->context != gc) tables[1] = nullptr;
    }
    // The null pointer left for a skipped table gives no slot pointer and is passed over.
    for (GlDispatchTable* t : tables) {
        GlEntryProc* slot = t ? &t->entry[GL_SLOT_Color3b - GL_FIRST_SLOT] : nullptr;
        // The 32 slots change together (here, or as a whole table is
        // copied): one in place says all are.
        if (!slot || slot[at3f] == want3f) continue;
        // The Color4f code is fetched only once some table actually needs rewriting.
        const GlEntryProc code4f = __glVcacheColorCode(gc, at4f);
        for (int i = 0; i < COLOR_FORMS; i++) {
            const GlEntryProc code = i == at3f ? code3f : i == at4f ? code4f : nullptr;
            // A slot is replaced only when it holds a known plain, CLAMP or generated entry of its
            // own form. For each of the 32 forms the replacement follows the same rule as want3f.
            if (slot[i] == plain[i] || slot[i] == clampEntries[i] || (code && slot[i] == code))
                slot[i] = !clamp ? plain[i] : code ? code : clampEntries[i];
        }
    }
}

// Index forms convert to float and store; they take no Begin check and have no procedure to run.
#define GL_INDEX_FORMS(T, s)                                                                           \
    extern "C" void GLIMM __glImmIndex##s(T c) { __glCurrentContext()->current.index = (GLfloat)c; }   \
    extern "C" void GLIMM __glImmIndex##s##v(const T* c) { __glCurrentContext()->current.index = (GLfloat)*c; }
GL_INDEX_FORMS(GLdouble, d)
GL_INDEX_FORMS(GLfloat, f)
GL_INDEX_FORMS(GLint, i)
GL_INDEX_FORMS(GLshort, s)
GL_INDEX_FORMS(GLubyte, ub)
#undef GL_INDEX_FORMS

template <class T>
static inline void normalEntry(T x, T y, T z) {
    // Normals go through the same __glUnitOf conversion as colours, and nothing else is updated
    // when the normal changes.
    GlContext* gc = __glCurrentContext();
    GLfloat* n = gc->current.normal;
    n[0] = __glUnitOf(gc, x), n[1] = __glUnitOf(gc, y), n[2] = __glUnitOf(gc, z);
}
#define GL_NORMAL_FORMS(T, s)                                                           \
    extern "C" void GLIMM __glImmNormal3##s(T x, T y, T z) { normalEntry<T>(x, y, z); } \
    extern "C" void GLIMM __glImmNormal3##s##v(const T* v) { normalEntry<T>(v[0], v[1], v[2]); }
GL_NORMAL_FORMS(GLbyte, b)
GL_NORMAL_FORMS(GLdouble, d)
extern "C" void GLIMM __glImmNormal3f(GLfloat x, GLfloat y, GLfloat z) { normalEntry<GLfloat>(x, y, z); }
// glNormal3fv copies the three floats (12 bytes) straight from the caller's array.
extern "C" void GLIMM __glImmNormal3fv(const GLfloat* v) { __glCopy12(__glCurrentContext()->current.normal, v); }
GL_NORMAL_FORMS(GLint, i)
GL_NORMAL_FORMS(GLshort, s)
#undef GL_NORMAL_FORMS

template <class T>
static inline void texCoordEntry(T s, T t, T r, T q) {
    // Always writes all four texture coordinates; shorter forms pass 0 for missing r and 1 for
    // missing q.
    GLfloat* c = __glCurrentContext()->current.texCoord;
    c[0] = (GLfloat)s, c[1] = (GLfloat)t, c[2] = (GLfloat)r, c[3] = (GLfloat)q;
}
// s and t with r 0 and q 1: one 16-byte store (in registers the compiler
// does not see, as __glCopy16).
static inline void texCoordWords2(const GLfloat& s, const GLfloat& t) {
    // rq+2 is the pair {0, 1}. movss loads s into xmm0 and t into xmm1 with the rest zeroed,
    // unpcklps makes {s, t, 0, 0}, and movhps replaces the high half, giving {s, t, 0, 1}. movups
    // then writes that as one unaligned 16-byte store.
    alignas(16) static const GLfloat rq[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    __asm__("movss %1, %%xmm0\n\t"
            "movss %2, %%xmm1\n\t"
            "unpcklps %%xmm1, %%xmm0\n\t"
            "movhps %3, %%xmm0\n\t"
            "movups %%xmm0, %0"
            : "=m"(*(GLfloat(*)[4])__glCurrentContext()->current.texCoord)
            : "m"(s), "m"(t), "m"(*(const GLfloat(*)[2])(rq + 2))
            : "xmm0", "xmm1");
}
#define GL_TEXCOORD_FORMS(T, s)                                                                          \
    extern "C" void GLIMM __glImmTexCoord1##s(T a) { texCoordEntry<T>(a, 0, 0, 1); }                      \
    extern "C" void GLIMM __glImmTexCoord2##s(T a, T b) { texCoordEntry<T>(a, b, 0, 1); }                 \
    extern "C" void GLIMM __glImmTexCoord3##s(T a, T b, T c) { texCoordEntry<T>(a, b, c, 1); }            \
    extern "C" void GLIMM __glImmTexCoord4##s(T a, T b, T c, T d) { texCoordEntry<T>(a, b, c, d); }       \
    extern "C" void GLIMM __glImmTexCoord1##s##v(const T* v) { texCoordEntry<T>(v[0], 0, 0, 1); }         \
    extern "C" void GLIMM __glImmTexCoord2##s##v(const T* v) { texCoordEntry<T>(v[0], v[1], 0, 1); }      \
    extern "C" void GLIMM __glImmTexCoord3##s##v(const T* v) { texCoordEntry<T>(v[0], v[1], v[2], 1); }   \
    extern "C" void GLIMM __glImmTexCoord4##s##v(const T* v) { texCoordEntry<T>(v[0], v[1], v[2], v[3]); }
// The double, int and short types get all eight forms from this macro. The float type gets six
// from the variant below plus the two SSE forms.
GL_TEXCOORD_FORMS(GLdouble, d)
#define GL_TEXCOORD_FORMS_BUT_2(T, s)                                                                    \
    extern "C" void GLIMM __glImmTexCoord1##s(T a) { texCoordEntry<T>(a, 0, 0, 1); }                      \
    extern "C" void GLIMM __glImmTexCoord3##s(T a, T b, T c) { texCoordEntry<T>(a, b, c, 1); }            \
    extern "C" void GLIMM __glImmTexCoord4##s(T a, T b, T c, T d) { texCoordEntry<T>(a, b, c, d); }       \
    extern "C" void GLIMM __glImmTexCoord1##s##v(const T* v) { texCoordEntry<T>(v[0], 0, 0, 1); }         \
    extern "C" void GLIMM __glImmTexCoord3##s##v(const T* v) { texCoordEntry<T>(v[0], v[1], v[2], 1); }   \
    extern "C" void GLIMM __glImmTexCoord4##s##v(const T* v) { texCoordEntry<T>(v[0], v[1], v[2], v[3]); }
GL_TEXCOORD_FORMS_BUT_2(GLfloat, f)
#undef GL_TEXCOORD_FORMS_BUT_2
extern "C" void GLIMM __glImmTexCoord2f(GLfloat a, GLfloat b) { texCoordWords2(a, b); }
// Reads only v[0] and v[1]; r and q come from the constant pair.
extern "C" void GLIMM __glImmTexCoord2fv(const GLfloat* v) { texCoordWords2(v[0], v[1]); }
// Int and short texture coordinates are converted with a plain cast, with no normalising.
GL_TEXCOORD_FORMS(GLint, i)
GL_TEXCOORD_FORMS(GLshort, s)
#undef GL_TEXCOORD_FORMS

// The scaled current colour with lighting off: clamped to [0, 1] and scaled.
extern "C" void GLPROC __glApplyCurrentColorUnlit(GlContext* gc) {
    // Same clamp-and-scale as the inline colour roads, but run as a procedure after the colour is
    // stored.
    __glClampScaleColor4(gc->current.scaledColor, gc->current.color, __glColorScales(gc));
}

// __glPickColorMaterial and the colour-material stores: light.cpp.

// ---- Clip tests.

static inline GLuint frustumCodes(const GLfloat* c) {
    // A component equal to ±w is inside because the tests are strict; for example (2, 0, 0, 1)
    // sets only GL_VX_CLIP_RIGHT. A NaN fails every comparison and sets no code here, so
    // windowCoords has to catch it.
    const GLfloat x = c[0], y = c[1], z = c[2], w = c[3], nw = -w;
    GLuint codes = 0;
    if (nw > x) codes |= GL_VX_CLIP_LEFT;
    if (x > w) codes |= GL_VX_CLIP_RIGHT;
    if (nw > y) codes |= GL_VX_CLIP_BOTTOM;
    if (y > w) codes |= GL_VX_CLIP_TOP;
    if (nw > z) codes |= GL_VX_CLIP_NEAR;
    if (z > w) codes |= GL_VX_CLIP_FAR;
    return codes;
}

// Window coordinates of an unclipped vertex. A vertex whose w is not positive
// or whose coordinates are not finite counts as outside every frustum plane.
static inline GLuint windowCoords(GlContext* gc, GlVertex* v, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    // Written as !(w > 0) so that a NaN w fails too, along with zero and negative w.
    if (!(w > 0.0f) || !__builtin_isfinite(w)) return 0x3F0000;
    // Window coordinates are computed into locals and stored only when all three are finite, so a
    // vertex that returns codes never has window coordinates written.
    const GLfloat wx = x * gc->viewportXform.xScale + gc->viewportXform.xCentre;
    const GLfloat wy = y * gc->viewportXform.yScale + gc->viewportXform.yCentre;
    const GLfloat wz = z * gc->viewportXform.zScale + gc->viewportXform.zCentre;
    if (!__builtin_isfinite(wx) || !__builtin_isfinite(wy) || !__builtin_isfinite(wz)) return 0x3F0000;
    v->window[0] = wx, v->window[1] = wy, v->window[2] = wz;
    return 0;
}

// The default clip test. invW is taken as constants.one / w and stored even for a clipped vertex,
// and the window flag is set before the codes are known. Window coordinates are computed only when
// no frustum code is set.
extern "C" GLuint GLPROC __glClipTestVertex(GlContext* gc, GlVertex* v) {
    const GLfloat w = v->clip[3];
    const GLfloat invW = gc->constants.one / w;
    GLuint codes = frustumCodes(v->clip);
    v->invW = invW;
    v->flags |= GL_VX_WINDOW;
    if (!codes) codes = windowCoords(gc, v, v->clip[0] * invW, v->clip[1] * invW, v->clip[2] * invW, w);
    return codes;
}

// The 2-component test when the composite is planar: it does no division and tests no near or far
// plane. x, y and clip z go to the viewport transform as they are, and invW gets w itself.
// __glPickVertexProcs picks it only when the composite's z translation lies in [-1, 1].
extern "C" GLuint GLPROC __glClipTestPlanar2(GlContext* gc, GlVertex* v) {
    const GLfloat x = v->clip[0], y = v->clip[1], w = v->clip[3], nw = -w;
    GLuint codes = 0;
    if (nw > x) codes |= GL_VX_CLIP_LEFT;
    if (x > w) codes |= GL_VX_CLIP_RIGHT;
    if (nw > y) codes |= GL_VX_CLIP_BOTTOM;
    if (y > w) codes |= GL_VX_CLIP_TOP;
    v->invW = w;
    v->flags |= GL_VX_WINDOW;
    if (!codes) codes = windowCoords(gc, v, x, y, v->clip[2], w);
    return codes;
}

// User planes are given in eye space, so the eye position is completed first; that also leaves its
// done bit for vertexDirect to keep. Bit i of clipPlaneMask tests plane i: a mask of 0b101 tests
// planes 0 and 2 and may set GL_VX_CLIP_USER0 and GL_VX_CLIP_USER0 << 2. A point exactly on a
// plane counts as inside.
extern "C" GLuint GLPROC __glClipTestUser(GlContext* gc, GlVertex* v) {
    __glCompleteVertex(gc, v, GL_VX_EYE);
    const GLfloat w = v->clip[3];
    const GLfloat invW = gc->constants.one / w;
    GLuint codes = frustumCodes(v->clip);
    const GLfloat* e = v->eye;
    for (GLuint i = 0, mask = gc->clipPlaneMask; mask; i++, mask >>= 1) {
        if (!(mask & 1)) continue;
        const GLfloat* p = gc->transform.eyeClipPlanes[i];
        if (p[0] * e[0] + p[1] * e[1] + p[2] * e[2] + p[3] * e[3] < 0.0f) codes |= GL_VX_CLIP_USER0 << i;
    }
    v->invW = invW;
    v->flags |= GL_VX_WINDOW;
    if (!codes) codes = windowCoords(gc, v, v->clip[0] * invW, v->clip[1] * invW, v->clip[2] * invW, w);
    return codes;
}
// The eye transform inside __glClipTestUser reads all four object components, so a 2-component
// vertex first gets z=0 and w=1.
extern "C" GLuint GLPROC __glClipTestUser2(GlContext* gc, GlVertex* v) {
    v->obj[2] = 0.0f, v->obj[3] = 1.0f;
    return __glClipTestUser(gc, v);
}
// A 3-component vertex gets w=1 for the same reason.
extern "C" GLuint GLPROC __glClipTestUser3(GlContext* gc, GlVertex* v) {
    v->obj[3] = 1.0f;
    return __glClipTestUser(gc, v);
}

// ---- Gatherers.

enum { GATHER_NORMAL = GL_GATHER_NORMAL, GATHER_COLOR = GL_GATHER_COLOR, GATHER_INDEX = GL_GATHER_INDEX,
       GATHER_TEX = GL_GATHER_TEX };
// Copies the current attributes chosen by What into the vertex, then hands it to the primitive
// procedure installed by glBegin.
template <int What>
static void GLPROC gather(GlContext* gc, GlVertex* v) {
    __glGatherCurrent<What>(gc, v);
    gc->procs.primitiveVertex(gc, v);
}

// Indexed by the bits __glPickVertexProcs builds: 1 normal, 2 colour, 4 texture coordinates. For
// example, lighting with texturing gives index 5, which gathers the normal and texture
// coordinates.
static const GlVertexProc gatherRgba[8] = {
    gather<GATHER_COLOR>, gather<GATHER_NORMAL>, gather<GATHER_COLOR>, gather<GATHER_COLOR>,
    gather<GATHER_TEX>, gather<GATHER_NORMAL | GATHER_TEX>, gather<GATHER_COLOR | GATHER_TEX>,
    gather<GATHER_NORMAL | GATHER_COLOR | GATHER_TEX>,
};
// The colour-index counterpart of gatherRgba: the same layout, with the current index gathered
// where RGBA mode gathers the colour.
static const GlVertexProc gatherIndex[8] = {
    gather<GATHER_INDEX>, gather<GATHER_NORMAL>, gather<GATHER_INDEX>, gather<GATHER_INDEX>,
    gather<GATHER_TEX>, gather<GATHER_NORMAL | GATHER_TEX>, gather<GATHER_INDEX | GATHER_TEX>,
    gather<GATHER_NORMAL | GATHER_INDEX | GATHER_TEX>,
};

// ---- Completion.

extern "C" void GLPROC __glEyeNormal(GlContext* gc, GlVertex* v, GLint N, GLfloat* to) {
    GlMatrixEntry* mv = gc->matrices.modelViewTop;
    // The inverse transpose is rebuilt only when the model-view is marked stale, and it has to be
    // current before the transform.
    if (mv->inverseStale) gc->procs.matrixChanged(gc, mv);
    GlMatrixRecord* inv = &mv->inverseTransposed;
    const GLfloat* n = v->normal;
    const GLfloat* o = v->obj;
    if (inv->type == GL_MATRIX_GENERAL) {
        if (N == 2) v->normalPlane = -(n[0] * o[0] + n[1] * o[1]);
        else if (N == 3) v->normalPlane = -(n[0] * o[0] + n[1] * o[1] + n[2] * o[2]);
        else v->normalPlane = o[3] == 0.0f ? 0.0f : -(n[0] * o[0] + n[1] * o[1] + n[2] * o[2]) / o[3];
    } else if (N == 4) {
        v->normalPlane = 0.0f;
    }
    GLfloat in[4] = {n[0], n[1], n[2], v->normalPlane}, out[4];
    inv->xform3(out, in, inv);
    if (gc->enables.general & GL_EN_NORMALIZE) gc->procs.normalize(to, out);
    else memcpy(to, out, 12);
}

template <int N>
static GLuint completeVertex(GlContext* gc, GlVertex* v, GLuint mask) {
    // Returns the flags as they were, so the caller can tell what was already done. Only bits in
    // the low seven and GL_VX_TEX_DIVIDED that are asked for and not yet set are worked on: asking
    // for fog on a vertex whose fog bit is already set returns at once.
    const GLuint old = v->flags;
    // Done bits and the divided-coordinates mark that texture generation honours.
    GLuint wanted = mask & ~old & (0x7F | GL_VX_TEX_DIVIDED);
    if (!wanted) return old;
    // Lighting reads the eye normal (unless it lights object normals), and
    // the eye position for local lights: they are done first whatever the
    // mask asks (a flat triangle's provoking vertex is completed for its
    // colour alone).
    if (wanted & (GL_VX_FRONT_LIT | GL_VX_BACK_LIT))
        wanted |= gc->vertexNeedsFront & ~old & (gc->lightingDerived.objectSpace ? GL_VX_EYE : GL_VX_EYE_NORMAL | GL_VX_EYE);
    // Steps run in a fixed order: eye position, eye normal, fog, texture generation, then front
    // and back lighting, so that lighting finds the eye data it reads already computed.
    GlMatrixEntry* mv = gc->matrices.modelViewTop;
    if (wanted & GL_VX_EYE) {
        const GlMatrixRecord* m = &mv->matrix;
        if (N == 2) m->xform2(v->eye, v->obj, m);
        else if (N == 3) m->xform3(v->eye, v->obj, m);
        else m->xform4(v->eye, v->obj, m);
    }
    // The eye normal overwrites v->normal in place, so its done bit must stop a second transform
    // of an already transformed normal.
    if (wanted & GL_VX_EYE_NORMAL) {
        __glEyeNormal(gc, v, N, v->normal);
        v->flags |= GL_VX_EYE_NORMAL;  // lighting below reads the eye normal
    }
    if (wanted & GL_VX_FOG) v->fog = gc->procs.fogVertex(gc, v);
    if (wanted & GL_VX_TEXGEN) {
        // Texture generation reads all four object components, so missing z and w are filled in
        // first, as the user clip tests do.
        if (N == 2) v->obj[2] = 0.0f, v->obj[3] = 1.0f;
        if (N == 3) v->obj[3] = 1.0f;
        gc->procs.texGen(gc, v);
    }
    if (wanted & GL_VX_FRONT_LIT) gc->procs.lightVertex(gc, 0, v);
    if (wanted & GL_VX_BACK_LIT) gc->procs.lightVertex(gc, 1, v);
    // The remaining done bits are set in one store at the end, over the flags as they were on
    // entry.
    v->flags = old | wanted;
    return old;
}
// One completion form per component count, so the N tests in completeVertex resolve when each is
// compiled.
extern "C" GLuint GLPROC __glCompleteVertex2(GlContext* gc, GlVertex* v, GLuint m) { return completeVertex<2>(gc, v, m); }
extern "C" GLuint GLPROC __glCompleteVertex3(GlContext* gc, GlVertex* v, GLuint m) { return completeVertex<3>(gc, v, m); }
extern "C" GLuint GLPROC __glCompleteVertex4(GlContext* gc, GlVertex* v, GLuint m) { return completeVertex<4>(gc, v, m); }

// Ungenerated form until texture generation lands.
extern "C" void GLPROC __glTexGenNone(GlContext*, GlVertex*) {}

// ---- Lighting and fog completion forms (the lit and fogged ones: light.cpp, fog.cpp).

// Fog off or per fragment: no factor; the eye z.
extern "C" GLfloat GLPROC __glFogVertexNone(GlContext*, GlVertex* v) { return v->eye[2]; }
// Lighting off without vertex fog: the front colour is the gathered current
// colour (raster positions gather it before completion); a back colour copies it.
extern "C" void GLPROC __glLightVertexUnlit(GlContext*, GLint face, GlVertex* v) {
    // Face 0 leaves the gathered front colour as it is; face 1 copies its four floats (16 bytes)
    // into backColor.
    if (face) memcpy(v->backColor, v->frontColor, 16);
}
// ---- End of lighting and fog completion forms.

extern "C" void GLPROC __glPickVertexProcs(GlContext* gc) {
    // Picks the clip tests, completion forms and gatherer from the current enables; the cull masks
    // are picked first.
    GlContextProcs* p = &gc->procs;
    __glPickCullVertexMasks(gc);
    // With any user plane enabled, every vertex size takes the user test, which completes eye
    // coordinates.
    if (gc->clipPlaneMask) {
        p->clipTest2 = __glClipTestUser2;
        p->clipTest3 = __glClipTestUser3;
        p->clipTest4 = __glClipTestUser;
    } else {
        p->clipTest3 = p->clipTest4 = __glClipTestVertex;
        const GlMatrixRecord* c = &gc->matrices.modelViewTop->composite;
        // m[14] is the composite's z translation.
        const GLfloat zt = c->m[14];
        // Compared as floats: the planar test needs -1 <= z translation <= 1.
        p->clipTest2 = (c->type >= GL_MATRIX_PLANAR && zt >= -1.0f && zt <= 1.0f) ? __glClipTestPlanar2
                                                                                    : __glClipTestVertex;
    }
    // When nothing needs completing, every completion form is a no-op; the form for index 0 is a
    // no-op in both cases.
    if (!gc->frontNeeds) {
        p->completeVertex0 = p->completeVertex2 = p->completeVertex3 = p->completeVertex4 = (GlCompleteProc)__glNop;
    } else {
        p->completeVertex0 = (GlCompleteProc)__glNop;
        p->completeVertex2 = __glCompleteVertex2;
        p->completeVertex3 = __glCompleteVertex3;
        p->completeVertex4 = __glCompleteVertex4;
    }
    const GlVertexProc* table = gc->pixelFormat.rgba ? gatherRgba : gatherIndex;
    // In feedback mode the gatherer for index 7 is installed whatever the enables are.
    if (gc->renderMode == GL_FEEDBACK) {
        p->gatherAttributes = table[7];
        return;
    }
    const GLuint general = gc->enables.general;
    // Index bits 1 normal, 2 colour (or index), 4 texture coordinates.
    GLuint index = (general & GL_EN_LIGHTING) ? 1 : 2;
    // When either of the low two texture enable bits is set, texture coordinates are gathered. The
    // normal is added too if an enabled generation unit among the first two uses GL_SPHERE_MAP.
    if (gc->enables.texture & 0x3) {
        index |= 4;
        const GlTexGenState* g = gc->texture.gen;
        if (((gc->enables.texture & 0x4) && g[0].mode == GL_SPHERE_MAP) ||
            ((gc->enables.texture & 0x8) && g[1].mode == GL_SPHERE_MAP))
            index |= 1;  // sphere mapping reads the normal
    }
    // The chosen gatherer runs at the end of every vertexDirect call until the procedures are
    // picked again.
    p->gatherAttributes = table[index];
}
