// Display lists: the shared namespace, glNewList and glEndList, running lists,
// and the list-name entries.

#include "beginstate.h"
#include "dlist.h"
#include "names.h"
#include "services.h"

// Keeps each context's display-list state: a name table and namespace that contexts can share by
// reference counts, the compile state between glNewList and glEndList, and the running of lists.
// glNewList swaps the thread's dispatch table for the compile table so later calls become records.
// glEndList optimizes those records, builds a block, stores it under the list name and restores
// the table. Running a list looks its block up, holds a reference while its executeProc runs, and
// counts nesting so that lists calling lists stop after 64 levels. The name entries forward to the
// shared name table.
enum { GL_LIST_MAX_NESTING = 64, GL_LIST_NESTING_CUT = 128, GL_CALL_LISTS_BATCH = 256 };

// ---- namespace

static GlListNamespace* createListNamespace(GlContext* gc) {
    // Memory comes from lists.allocProc, so __glInitDisplayListState sets that before creating the
    // namespace; the creating context holds the single reference.
    GlListNamespace* ns = (GlListNamespace*)gc->lists.allocProc(gc, sizeof(GlListNamespace));
    if (!ns) {
        __glSetError(GL_OUT_OF_MEMORY);
        return nullptr;
    }
    ns->refCount = 1;
    return ns;
}

// Drops the context's hold on the shared namespace and list table.
static void dropListNamespace(GlContext* gc) {
    GlListQueryState* l = &gc->lists;
    // The table is freed only when this context was its last holder, and the namespace only when
    // the interlocked count reaches 0, since other contexts may share both.
    if (l->table && __glNameTableDropHolder(l->table)) __glFreeNameTable(gc, l->table);
    if (l->nameSpace && InterlockedDecrement((LONG*)&l->nameSpace->refCount) == 0) l->freeProc(gc, l->nameSpace);
    l->table = nullptr;
    l->nameSpace = nullptr;
}

extern "C" GLboolean GLPROC __glInitDisplayListState(GlContext* gc) {
    GlListQueryState* l = &gc->lists;
    l->nesting = 0;
    l->index = 0;
    l->procs.optimize = __glListOptimize;
    l->procs.buildBlock = __glBuildListBlock;
    l->procs.hook1 = (void(GLPROC*)(GlContext*, GlListRecord*))__glNop;
    l->procs.hook2 = (void(GLPROC*)(GlContext*))__glNop;
    l->playbackTable = __glListOpTable;
    l->extendedTable = __glListExtOpTable;
    l->highTable = nullptr;
    l->allocProc = gc->imports.alloc;
    l->reallocProc = gc->imports.realloc;
    l->freeProc = gc->imports.free;
    // Only missing parts are created; a namespace or table already present is kept.
    if (!l->nameSpace && !(l->nameSpace = createListNamespace(gc))) return GL_FALSE;
    if (!l->table && !(l->table = __glNewNameTable(gc, GL_NAME_KIND_LISTS))) return GL_FALSE;
    return GL_TRUE;
}

// At destruction: the shared lists lose a holder; the record arena is the context's own.
extern "C" void GLPROC __glFreeDisplayListState(GlContext* gc) {
    dropListNamespace(gc);
    // The arena holds this context's records while compiling and is not shared.
    if (gc->lists.arena) gc->procs.freeArena(gc, gc->lists.arena);
    gc->lists.arena = nullptr;
}

extern "C" void GLPROC __glShareDisplayLists(GlContext* gc, GlContext* other) {
    if (gc->lists.table == other->lists.table) return;  // already shared: keep the table alive
    // Without the check above, sharing a context with itself would drop its last hold and free the
    // table before taking it again.
    dropListNamespace(gc);
    gc->lists.nameSpace = other->lists.nameSpace;
    gc->lists.table = other->lists.table;
    // New holds are taken only after the old ones are dropped; the namespace count changes through
    // interlocked operations.
    InterlockedIncrement((LONG*)&gc->lists.nameSpace->refCount);
    __glNameTableAddHolder(gc->lists.table);
}

// procs.shareLists of software contexts (wglShareLists): the context takes the
// other context's display lists.
extern "C" GLboolean GLPROC __glShareListsProc(GlContext* gc, GlContext* other) {
    __glShareDisplayLists(gc, other);
    __glShareTextureNames(gc, other);
    return GL_TRUE;
}

// ---- compiling

extern "C" void GLIMM __glImmNewList(GLuint list, GLenum mode) {
    GlThreadState* ts = __glThreadState();
    if (!__glSetterAllowed(ts)) return;
    GlContext* gc = ts->context;
    // Errors in order: a bad mode, a list already compiling (index nonzero), then list 0.
    if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return __glSetError(GL_INVALID_ENUM);
    if (gc->lists.index) return __glSetError(GL_INVALID_OPERATION);
    if (list == 0) return __glSetError(GL_INVALID_VALUE);
    // The record arena is made at the first glNewList and kept for later lists.
    if (!gc->lists.arena) {
        gc->lists.arena = (GlArena*)gc->procs.newArena(gc);
        if (!gc->lists.arena) return __glSetError(GL_OUT_OF_MEMORY);
    }
    // The immediate table is saved and the compile table installed, so later calls on this thread
    // are recorded; liveDispatch follows the saved copy.
    gc->savedDispatch = ts->dispatch;
    ts->dispatch = gc->compileDispatch;
    gc->liveDispatch = &gc->savedDispatch;
    // Nonzero while compiling; __glSaveDispatch and __glSavedDispatch test it.
    gc->listCompiling = (GLuint)(uintptr_t)&gc->savedDispatch;
    gc->lists.index = list;
    gc->lists.mode = mode;
    gc->lists.build.flags = 0;
    gc->lists.build.head = gc->lists.build.tail = nullptr;
    gc->lists.procs.hook2(gc);
}

extern "C" void GLIMM __glImmEndList(void) {
    GlThreadState* ts = __glThreadState();
    if (!__glSetterAllowed(ts)) return;
    GlContext* gc = ts->context;
    GlListQueryState* l = &gc->lists;
    if (!l->index) return __glSetError(GL_INVALID_OPERATION);
    const GLuint name = l->index;
    // Optimization may rewrite the chain, as the material merge does, before the block is built
    // from it.
    l->procs.optimize(gc, &l->build);
    GlCompiledList* block = l->procs.buildBlock(gc, &l->build);
    // The arena is reset once the block exists, so the block must not keep pointers into the
    // records; head and tail are cleared to match.
    gc->procs.resetArena(gc, l->arena);
    l->build.head = l->build.tail = nullptr;
    // If storing fails the block is released; a null block leaves the name as it was.
    if (block && !__glNameStore(gc, l->table, name, (GlNameObject*)block)) block->releaseProc(gc, block);
    ts->dispatch = gc->savedDispatch;
    gc->liveDispatch = &ts->dispatch;
    gc->listCompiling = 0;
    l->index = 0;
    l->mode = 0;
}

// ---- running

extern "C" void GLPROC __glDoCallList(GlContext* gc, GLuint name) {
    GlListQueryState* l = &gc->lists;
    // Past 64 levels, nesting jumps to 128. Unwinding subtracts at most one per active level, so
    // it stays at 64 or more and every further call under the same top-level call is skipped until
    // __glImmCallList resets it.
    if (l->nesting >= GL_LIST_MAX_NESTING) {
        l->nesting = GL_LIST_NESTING_CUT;
        return;
    }
    // The lookup's reference keeps the list alive while it runs, whatever
    // another context sharing the table does meanwhile.
    GlNameTable* table = l->table;
    GlCompiledList* block = (GlCompiledList*)__glNameLookup(gc, table, name);
    // An unknown name runs nothing.
    if (!block) return;
    l->nesting++;
    block->executeProc(gc, block);
    l->nesting--;
    __glNameReleaseIn(gc, table, (GlNameObject*)block);
}

// Runs n lists in batches of 256; a batch is looked up before any of it runs.
extern "C" void GLPROC __glDoCallLists(GlContext* gc, GLsizei n, GLenum type, const GLvoid* lists) {
    GlListQueryState* l = &gc->lists;
    if (l->nesting >= GL_LIST_MAX_NESTING) {
        l->nesting = GL_LIST_NESTING_CUT;
        return;
    }
    // The whole array counts as one level; calls made by its lists go one level deeper.
    l->nesting++;
    const uint8_t* data = (const uint8_t*)lists;
    const GLuint step = __glCallListsTypeSize(type);
    GlNameObject* batch[GL_CALL_LISTS_BATCH];
    GlNameTable* table = l->table;
    while (n > 0) {
        // Example: n = 600 runs batches of 256, 256 and 88.
        const GLint k = n < GL_CALL_LISTS_BATCH ? n : GL_CALL_LISTS_BATCH;
        // Names are offset by the list base current at the time of the call.
        __glCallListsNames(gc, table, k, type, l->base, data, batch);
        for (GLint i = 0; i < k; i++) {
            GlCompiledList* block = (GlCompiledList*)batch[i];
            block->executeProc(gc, block);
        }
        __glNameReleaseArrayIn(gc, table, k, batch);
        // Steps past the k names just run, each one the size of the type.
        data += (size_t)k * step;
        n -= k;
    }
    l->nesting--;
}

extern "C" void GLIMM __glImmCallList(GLuint list) {
    GlContext* gc = __glCurrentContext();
    if (list == 0) return __glSetError(GL_INVALID_VALUE);
    __glDoCallList(gc, list);
    // Resetting after the top-level call clears any nesting cut-off.
    gc->lists.nesting = 0;
}

extern "C" void GLIMM __glImmCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    GlContext* gc = __glCurrentContext();
    if (n < 0) return __glSetError(GL_INVALID_VALUE);
    // Unsigned subtraction: any type outside GL_BYTE to GL_4_BYTES, including one below GL_BYTE
    // that wraps, is GL_INVALID_ENUM.
    if (type - GL_BYTE > GL_4_BYTES - GL_BYTE) return __glSetError(GL_INVALID_ENUM);
    __glDoCallLists(gc, n, type, lists);
    gc->lists.nesting = 0;
}

// ---- names

extern "C" GLuint GLIMM __glImmGenLists(GLsizei range) {
    GlThreadState* ts = __glThreadState();
    if (!__glSetterAllowed(ts)) return 0;
    if (range < 0) {
        __glSetError(GL_INVALID_VALUE);
        return 0;
    }
    // A range of 0 returns 0 without an error.
    if (range == 0) return 0;
    GlContext* gc = ts->context;
    return __glNameGen(gc, gc->lists.table, range);
}

extern "C" void GLIMM __glImmDeleteLists(GLuint list, GLsizei range) {
    GlThreadState* ts = __glThreadState();
    if (!__glSetterAllowed(ts)) return;
    if (range < 0) return __glSetError(GL_INVALID_VALUE);
    GlContext* gc = ts->context;
    // The range is cast to unsigned only after the negative check.
    __glNameDelete(gc, gc->lists.table, list, (GLuint)range);
}

extern "C" GLboolean GLIMM __glImmIsList(GLuint list) {
    GlThreadState* ts = __glThreadState();
    if (!__glSetterAllowed(ts)) return GL_FALSE;
    GlContext* gc = ts->context;
    return __glNameIsUsed(gc, gc->lists.table, list) ? GL_TRUE : GL_FALSE;
}

extern "C" void GLIMM __glImmListBase(GLuint base) {
    GlThreadState* ts = __glThreadState();
    if (!__glSetterAllowed(ts)) return;
    // Read when glCallLists runs, not when lists compile.
    ts->context->lists.base = base;
}
