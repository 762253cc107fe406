// The immediate-mode vertex cache: between glBegin and glEnd the vertex
// entries only store object coordinates and the current attributes into the
// next of 36 entries of the array vertex buffer; a full cache or glEnd draws
// the batch through the array vertex routine (a generated vertex program in
// GL_RENDER mode) and the array assembly. A split primitive keeps the
// entries it continues from.

#include <stdlib.h>
#include <string.h>
#include "arrays.h"
#include "vcache.h"
#include "attrconv.h"
#include "geometry.h"
#include "core/pickers.h"
#include "core/stateutil.h"

// ---- Gathering: the current attributes the state needs, into an entry,
// chosen at validation as bits of GL_GATHER_*.

// Index bits 1 normal, 2 colour (or index), 4 texture coordinates.
static const uint8_t gatherRgba[8] = {
    GL_GATHER_COLOR, GL_GATHER_NORMAL, GL_GATHER_COLOR, GL_GATHER_NORMAL | GL_GATHER_COLOR, GL_GATHER_TEX,
    GL_GATHER_NORMAL | GL_GATHER_TEX, GL_GATHER_COLOR | GL_GATHER_TEX, GL_GATHER_NORMAL | GL_GATHER_COLOR | GL_GATHER_TEX,
};
static const uint8_t gatherIndex[8] = {
    GL_GATHER_INDEX, GL_GATHER_NORMAL, GL_GATHER_INDEX, GL_GATHER_NORMAL | GL_GATHER_INDEX, GL_GATHER_TEX,
    GL_GATHER_NORMAL | GL_GATHER_TEX, GL_GATHER_INDEX | GL_GATHER_TEX, GL_GATHER_NORMAL | GL_GATHER_INDEX | GL_GATHER_TEX,
};

// ---- Dispatch slots.

static inline void setSlot(GlDispatchTable* t, int slot, GlEntryProc p) { t->entry[slot - GL_FIRST_SLOT] = p; }
static void setVertexSlots(GlDispatchTable* t, const GlEntryProc* entries) {
    memcpy(&t->entry[GL_SLOT_Vertex2d - GL_FIRST_SLOT], entries, GL_VCACHE_FORMS * sizeof(GlEntryProc));
}

extern "C" {
void GLIMM __glImmBegin(GLenum mode);
void GLIMM __glImmEnd(void);
void GLIMM __glVcacheBegin(GLenum mode);
void GLIMM __glVcacheEnd(void);
}

// ---- Flush.

// The entries the state needs done before a lighting change inside
// glBegin/glEnd are completed now, with the state of their time; the flush
// then takes the generic transform, which keeps what is done. They are not
// transformed yet: texture coordinates, divided by the clip w and only for
// unclipped vertices, wait for the flush (nothing they read can change
// inside glBegin/glEnd).
extern "C" void GLPROC __glVcacheCompletePending(GlContext* gc) {
    GlVertexCache* vc = &gc->vcache;
    const GLuint needs = gc->pendingNeeds & ~(GLuint)(GL_VX_TEXGEN | GL_VX_TEX_DIVIDED);
    const GLint count = (GLint)(vc->next - vc->entries);
    for (GLint i = vc->completedCount; i < count; i++) __glCompleteVertex(gc, vc->entries + i, needs);
    vc->completedCount = count;
    vc->state |= GL_VCACHE_COMPLETED;
    vc->preparedSize = 0;  // the lights' products (and the program's zero terms) may change
}

// Kept entries for the next flush of a split primitive: the last two, or the
// first and the last.
static void keepEntries(GlVertexCache* vc, GLint n, GLint fromFirst) {
    GlVertex* e = vc->entries;
    if (fromFirst) {
        e[1] = e[n - 1];
    } else {
        e[0] = e[n - 2];
        e[1] = e[n - 1];
        e[0].color = e[0].frontColor;
    }
    e[1].color = e[1].frontColor;
}

// kind 1: the primitive ends; kind 2: the cache is full and the primitive goes on.
extern "C" void GLPROC __glVcacheFlush(GlContext* gc, GLint kind) {
    GlVertexCache* vc = &gc->vcache;
    const GLint count = (GLint)(vc->next - vc->entries);
    if (!count) return;
    GlVertexArrayState* a = &gc->arrays;
    const GlArrayVertexProc routine = a->fetchTransform;
    const GlArrayDrawProc strip = a->drawProcs[GL_TRIANGLE_STRIP];
    void(GLPROC* const refetch)(GlContext*, GlVertex*, GLint) = a->refetch;

    // Inside glBegin/glEnd only a lighting change (or a larger vertex) changes
    // what the preparation finds: later flushes of a primitive take it again.
    const GLint size = (vc->sizesSeen & 0x4) ? 4 : (vc->sizesSeen & 0x2) ? 3 : 2;
    if (size != vc->preparedSize) {
        __glPrepareArrayDraw(gc, size, GL_VP_CACHE_MODE);  // before the base: it may pick the array state again
        vc->preparedSize = size;
        vc->preparedRoutine = a->fetchTransform;
        vc->preparedTriangles = a->cachedTriangles;
    }
    a->fetchTransform = vc->preparedRoutine;
    const GLuint flags = a->flags;
    GlVertex* const base = a->bufferBase;
    a->flags = (flags & ~(GLuint)(GL_ARRAY_LOCKED | GL_ARRAY_LOCKED_READY)) | GL_ARRAY_GATHER;
    a->bufferBase = vc->entries;
    if (vc->state & GL_VCACHE_COMPLETED) a->fetchTransform = __glTransformArrayVertices;
    a->refetch = __glTransformClipVertex;
    a->batchMode = (GLint)vc->mode;
    a->batchFirst = a->batchStart = 0;
    a->batchIndices = nullptr;

    const GLint carried = vc->carried;
    if (count > carried) a->fetchTransform(gc, carried, carried, count - carried, nullptr);
    const GLenum mode = vc->mode;
    // A loop of one vertex has no closing segment. Triangles (never carried)
    // through the program's triangle routine when it made one.
    if (mode == GL_TRIANGLES && vc->preparedTriangles)
        vc->preparedTriangles(gc, vc->entries, count / 3, a->fetchTransform != vc->preparedRoutine);
    else if (mode != GL_LINE_LOOP || count >= 2)
        __glAssembleArrayPiece(gc, mode, vc->entries, carried, count, vc->position, vc->position == 0, kind == 1);

    GLint kept = 0;
    if (kind == 2) {
        switch (mode) {
        case GL_LINE_STRIP:
            vc->entries[0] = vc->entries[count - 1];
            vc->entries[0].color = vc->entries[0].frontColor;
            kept = 1;
            break;
        case GL_TRIANGLE_STRIP:
        case GL_QUAD_STRIP:
            keepEntries(vc, count, 0);
            kept = 2;
            break;
        case GL_LINE_LOOP:
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
            keepEntries(vc, count, 1);
            kept = 2;
            break;
        }
    }
    vc->position = kept ? vc->position + count - carried : 0;
    vc->carried = kept;
    vc->next = vc->entries + kept;
    // Kept entries may still lack the colour of a face they have not shown
    // yet: a lighting change completes them too, with the state of their time.
    vc->completedCount = 0;
    vc->state &= ~(GLuint)GL_VCACHE_COMPLETED;

    a->flags = flags;
    a->bufferBase = base;
    a->fetchTransform = routine;
    a->drawProcs[GL_TRIANGLE_STRIP] = strip;
    a->refetch = refetch;
    // The generated entries once the context's primitives fill the cache
    // (a program drawing a few vertices a frame keeps the C++ ones), after
    // the batch's drawing has made its routines.
    if (kind == 2 && !gc->immediateCodeGather && __glVcacheMakeCode(gc)) __glVcacheInstall(gc);
}

// ---- glBegin and glEnd.

extern "C" void GLIMM __glVcacheBegin(GLenum mode) {
    GlContext* gc = __glStartPrimitive(__glThreadState(), mode);
    if (!gc) return;
    GlVertexCache* vc = &gc->vcache;
    vc->mode = mode;
    vc->next = vc->entries;
    vc->full = vc->entries + GL_VCACHE_ENTRIES;
    vc->completedCount = vc->carried = vc->position = 0;
    vc->state = 0;
    vc->sizesSeen = 0;
    vc->preparedSize = 0;
    // The entries overwrite the first locked vertices.
    gc->arrays.flags |= GL_ARRAY_GATHER;
}

extern "C" void GLIMM __glVcacheEnd(void) {
    GlThreadState* ts = __glThreadState();
    if (ts->beginState != GL_BEGIN_INSIDE) return __glSetError(GL_INVALID_OPERATION);
    GlContext* gc = ts->context;
    __glVcacheFlush(gc, 1);
    GlVertexCache* vc = &gc->vcache;
    vc->full = vc->next;  // the vertex entries store nothing until glBegin
    ts->beginState = GL_BEGIN_OUTSIDE;
}

// ---- Switch, install and life.

// "__GL_VCACHE": the low byte of its decimal value switches the cache.
extern "C" void GLPROC __glVcacheInit(GlContext* gc) {
    GlVertexCache* vc = &gc->vcache;
    vc->enabled = 1;
    if (const char* s = getenv("__GL_VCACHE")) vc->enabled = (uint8_t)strtol(s, nullptr, 10);
    vc->entries = vc->next = vc->full = gc->arrays.bufferMemory;
}

extern "C" void GLPROC __glVcacheFree(GlContext* gc) { __glVcacheFreeCode(gc); }

// Both the thread's table and the context's immediate copy (which later
// make-currents install) carry the hooks, or the plain entries again. A
// table whose glBegin slot holds neither is left alone: someone else hooks it.
extern "C" void GLPROC __glVcacheInstall(GlContext* gc) {
    __glPickColorEntries(gc);  // a make-current installs the immediate entries again
    GlVertexCache* vc = &gc->vcache;
    GlDispatchTable* tables[2] = {gc->liveDispatch, &gc->immediateDispatch};
    const GlEntryProc plain = (GlEntryProc)__glImmBegin, hook = (GlEntryProc)__glVcacheBegin;
    if (!vc->enabled || !vc->entries) {
        for (GlDispatchTable* t : tables) {
            if (t->entry[GL_SLOT_Begin - GL_FIRST_SLOT] != hook) continue;
            setSlot(t, GL_SLOT_Begin, plain);
            setSlot(t, GL_SLOT_End, (GlEntryProc)__glImmEnd);
            setVertexSlots(t, &__glImmediateDispatch.entry[GL_SLOT_Vertex2d - GL_FIRST_SLOT]);
        }
        __glVcacheInstallCode(gc, tables, 2, false);
        return;
    }
    for (GlDispatchTable* t : tables) {
        if (t->entry[GL_SLOT_Begin - GL_FIRST_SLOT] != plain) continue;
        setSlot(t, GL_SLOT_Begin, hook);
        setSlot(t, GL_SLOT_End, (GlEntryProc)__glVcacheEnd);
    }
    gc->procs.clipPrimitiveVertices = __glVcacheCompletePending;
    GLuint index;
    if (gc->renderMode == GL_FEEDBACK) {
        index = 7;
    } else {
        const GLuint general = gc->enables.general;
        index = (general & GL_EN_LIGHTING) ? 1 : 2;
        if (general & GL_EN_CULL_VERTEX) index |= 1;
        if (gc->texturingActive) {
            index |= 4;
            const GLuint tex = gc->enables.texture;
            const GlTexGenState* g = gc->texture.gen;
            if (((tex & 0x4) && g[0].mode == GL_SPHERE_MAP) || ((tex & 0x8) && g[1].mode == GL_SPHERE_MAP)) index |= 1;
        }
    }
    GLuint gather = (gc->pixelFormat.rgba ? gatherRgba : gatherIndex)[index];
    // Edge flags are read by the outlines and points of the polygon modes,
    // feedback and selection only.
    if (gc->renderMode == GL_RENDER && gc->polygonModeFront == 2 && gc->polygonModeBack == 2)
        gather |= GL_GATHER_NO_EDGE;
    vc->gather = gather;
    const GlEntryProc* e = __glVcacheEntries(vc->gather);
    GlDispatchTable* hooked[2];
    int count = 0;
    for (GlDispatchTable* t : tables)
        if (t->entry[GL_SLOT_Begin - GL_FIRST_SLOT] == hook) setVertexSlots(t, e), hooked[count++] = t;
    __glVcacheInstallCode(gc, hooked, count, true);
}
