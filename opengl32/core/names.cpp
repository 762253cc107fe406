// Named-object tables: the 2-3 tree of name ranges behind display-list and
// texture names.
//
// Heights count from the leaves (a leaf has height 0); a subtree's highest name
// is found by descending its rightmost children, so keys can always be rebuilt
// from the structure after surgery.

#include <string.h>
#include "names.h"
#include "dlist.h"

static inline bool isEmptyObject(const GlNameObject* o);

// The table's reference to an object goes (deletion, replacement, the table freed).
static GLPROC void listKindRelease(GlContext* gc, GlNameObject* object);
static GLPROC void textureKindRelease(GlContext* gc, GlNameObject* object);

// Each kind gives the object that stands for an unused slot, a release hook, and two byte offsets
// into an object, for its shared flag and its named flag. A zero offset means the kind has no such
// flag, so list objects are never counted atomically.
extern "C" const GlNameKind __glNameKinds[2] = {
    {GL_NAME_KIND_LISTS, (GlNameObject*)&__glEmptyList, 20, listKindRelease, 0, 0},
    {GL_NAME_KIND_TEXTURES, nullptr, 452, textureKindRelease, GL_NAME_TEXTURE_SHARED_FLAG,
     GL_NAME_TEXTURE_NAMED_FLAG},
};

static inline bool isEmptyObject(const GlNameObject* o) {
    // The texture kind's empty object is null, so for textures only a null pointer counts as
    // empty; for lists both null and the static empty list do.
    return o == nullptr || o == __glNameKinds[0].emptyObject || o == __glNameKinds[1].emptyObject;
}

// ---- references and sharing
//
// A table of one context is used by one thread at a time (the thread where
// that context is current) and takes no lock. A shared table is reached from
// several threads: every operation holds its lock, and objects that contexts
// hold outside the table (texture bindings) are counted atomically.

static inline bool countedAtomically(const GlNameKind* k, const GlNameObject* o) {
    // An object is counted atomically only when its kind has a shared flag and that byte in the
    // object is nonzero; markObjectsShared and storeInArray set the byte.
    return k->sharedFlag && ((const uint8_t*)o)[k->sharedFlag] != 0;
}

extern "C" int32_t GLPROC __glNameAddReference(const GlNameKind* k, GlNameObject* o) {
    // Both reference functions return the new count, so callers can test for zero without reading
    // the field again.
    if (countedAtomically(k, o)) return __atomic_add_fetch(&o->refCount, 1, __ATOMIC_SEQ_CST);
    return ++o->refCount;
}

extern "C" int32_t GLPROC __glNameDropReference(const GlNameKind* k, GlNameObject* o) {
    if (countedAtomically(k, o)) return __atomic_sub_fetch(&o->refCount, 1, __ATOMIC_SEQ_CST);
    return --o->refCount;
}

// Lists have no shared flag, so the plain decrement in __glNameRelease is enough.
static GLPROC void listKindRelease(GlContext* gc, GlNameObject* object) { __glNameRelease(gc, object); }

// The flag goes before the count: whoever reads the count, then the flag,
// never takes the table's reference for another holder's.
static GLPROC void textureKindRelease(GlContext* gc, GlNameObject* object) {
    __atomic_store_n((uint8_t*)object + GL_NAME_TEXTURE_NAMED_FLAG, 0, __ATOMIC_SEQ_CST);
    // Only the holder that brings the count to zero runs the object's own release hook.
    if (__glNameDropReference(&__glNameKinds[GL_NAME_KIND_TEXTURES], object) == 0) object->release(gc, object);
}

// The one user marks the operation in progress, then looks whether the table
// became shared meanwhile; sharing sets the flag, then waits until no
// operation is in progress (the barrier below orders the two threads' store
// and load). So an operation is wholly unlocked, or wholly under the lock.
extern "C" GLboolean GLPROC __glNameTableEnter(GlNameTable* t) {
    // A plain load and store are used rather than an atomic add, because only the single user ever
    // raises busy while the table is unshared.
    __atomic_store_n(&t->busy, __atomic_load_n(&t->busy, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
    // This fence only stops the compiler from reordering. Ordering between processors comes from
    // flushWriteBuffers in __glNameTableAddHolder.
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    // GL_FALSE means "unlocked", and busy stays raised until __glNameTableLeave.
    if (!__atomic_load_n(&t->shared, __ATOMIC_RELAXED)) return GL_FALSE;
    // Busy is dropped before waiting for the lock, so a thread that is sharing the table and
    // waiting for busy to reach zero can finish and release the lock.
    __atomic_store_n(&t->busy, __atomic_load_n(&t->busy, __ATOMIC_RELAXED) - 1, __ATOMIC_RELEASE);
    EnterCriticalSection(&t->lock);
    return GL_TRUE;
}

extern "C" void GLPROC __glNameTableLeave(GlNameTable* t, GLboolean locked) {
    // The locked result from __glNameTableEnter must be passed back unchanged, or the lock or the
    // busy count is left unbalanced.
    if (locked) return LeaveCriticalSection(&t->lock);
    // The release store makes every write of the unlocked operation visible before a sharing
    // thread sees busy reach zero.
    __atomic_store_n(&t->busy, __atomic_load_n(&t->busy, __ATOMIC_RELAXED) - 1, __ATOMIC_RELEASE);
}

// Every processor's write queue emptied: a store made before it is seen by
// every thread after it, and one made by another thread before it is seen here.
static void flushWriteBuffers(void) {
#ifdef _WIN32
    typedef VOID(WINAPI * FlushProc)(void);
    // The function is looked up once, at the first call, and kept in a static.
    static FlushProc flush =
        (FlushProc)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "FlushProcessWriteBuffers");
    if (flush) return flush();
    // When FlushProcessWriteBuffers is missing, a local full barrier is used in its place.
    MemoryBarrier();  // older systems: one processor in practice
#else
    FlushProcessWriteBuffers();
#endif
}

static void markObjectsShared(GlNameTable* t) {
    const GLuint flag = t->kind->sharedFlag;
    // Kinds without a shared flag (lists) keep plain counts even in a shared table.
    if (!flag) return;
    for (GlNameLeaf* leaf = __glNameFirstLeaf(t); leaf; leaf = __glNameNextLeaf(t, leaf)) {
        if (!leaf->objects) continue;
        // The 64-bit index keeps the loop finite for a leaf that ends at 0xFFFFFFFF.
        for (uint64_t i = 0; i <= (uint64_t)leaf->last - leaf->first; i++)
            if (!isEmptyObject(leaf->objects[i])) ((uint8_t*)leaf->objects[i])[flag] = 1;
    }
}

extern "C" void GLPROC __glNameTableAddHolder(GlNameTable* t) {
    // Only the call that finds the table still unshared switches it over; later holders just add
    // to the count.
    const bool first = !__atomic_load_n(&t->shared, __ATOMIC_RELAXED);
    if (first) {
        __atomic_store_n(&t->shared, 1, __ATOMIC_SEQ_CST);
        // After the flush, the owner either sees shared and takes the lock, or its busy raise is
        // visible here. The wait then lasts until its unlocked operation ends.
        flushWriteBuffers();
        while (__atomic_load_n(&t->busy, __ATOMIC_ACQUIRE)) Sleep(0);
    }
    EnterCriticalSection(&t->lock);
    // Objects stored before the table was shared have their flag byte set here, under the lock.
    // From then on their counts change atomically.
    if (first) markObjectsShared(t);
    // The table starts with refCount 1 for its creator; each extra holder adds one.
    t->refCount++;
    LeaveCriticalSection(&t->lock);
}

extern "C" GLboolean GLPROC __glNameTableDropHolder(GlNameTable* t) {
    EnterCriticalSection(&t->lock);
    const int32_t left = --t->refCount;
    LeaveCriticalSection(&t->lock);
    // True only for the holder that removed the last count; the table is not freed here.
    return left == 0;
}

extern "C" void GLPROC __glNameReleaseIn(GlContext* gc, GlNameTable* t, GlNameObject* object) {
    if (isEmptyObject(object)) return;
    const GLboolean locked = __glNameTableEnter(t);
    // Only the count change is guarded. The release hook runs after the guard is left.
    const int32_t left = __glNameDropReference(t->kind, object);
    __glNameTableLeave(t, locked);
    if (left == 0) object->release(gc, object);
}

extern "C" void GLPROC __glNameReleaseArrayIn(GlContext* gc, GlNameTable* t, GLint count, GlNameObject** objects) {
    const GLboolean locked = __glNameTableEnter(t);
    // Here the release hooks run while the guard is still held.
    for (GLint i = 0; i < count; i++)
        if (!isEmptyObject(objects[i]) && __glNameDropReference(t->kind, objects[i]) == 0)
            objects[i]->release(gc, objects[i]);
    __glNameTableLeave(t, locked);
}

static void outOfMemory(void) { __glSetError(GL_OUT_OF_MEMORY); }

// ---- nodes and spares

static inline GlNameBranch*& parentOf(void* node) { return *(GlNameBranch**)node; }

static GlNameBranch* newBranch(GlContext* gc, GlNameTable* t) {
    GlNameBranch* b = (GlNameBranch*)gc->imports.alloc(gc, sizeof(GlNameBranch));
    if (!b) {
        // A branch comes from the spares only when allocation fails, and null is returned only
        // when the spares are also empty.
        if (t->spareBranchCount == 0) return nullptr;
        b = t->spareBranches[--t->spareBranchCount];
    }
    memset(b, 0, sizeof *b);
    // The branch is zeroed, so it starts with no parent, no children and zero keys.
    return b;
}

static GlNameLeaf* newLeaf(GlContext* gc, GlNameTable* t, GLuint first, GLuint last) {
    GlNameLeaf* l = (GlNameLeaf*)gc->imports.alloc(gc, sizeof(GlNameLeaf));
    if (!l) {
        if (t->spareLeafCount == 0) return nullptr;
        l = t->spareLeaves[--t->spareLeafCount];
    }
    l->parent = nullptr;
    l->first = first;
    l->last = last;
    // A leaf with no object array stands for a range of names in use with nothing stored. That is
    // the form generated names take.
    l->objects = nullptr;
    l->kind = t->kind;
    return l;
}

// Freed nodes refill the spares first, so a removal never needs a fresh node.
static void freeBranch(GlContext* gc, GlNameTable* t, GlNameBranch* b) {
    // A spare that is refilled this way keeps the branch memory that removeLeaf later takes back
    // when it splits a sibling.
    if (t->spareBranchCount < GL_NAME_SPARE_BRANCHES) t->spareBranches[t->spareBranchCount++] = b;
    else gc->imports.free(gc, b);
}
static void freeLeaf(GlContext* gc, GlNameTable* t, GlNameLeaf* l) {
    if (t->spareLeafCount < GL_NAME_SPARE_LEAVES) t->spareLeaves[t->spareLeafCount++] = l;
    else gc->imports.free(gc, l);
}

static bool refillReserve(GlContext* gc, GlNameTable* t) {
    // This tops up both spare pools. Callers run it before changing the tree, so the splits in
    // addBeside can draw from the spares.
    while (t->spareBranchCount < GL_NAME_SPARE_BRANCHES) {
        void* p = gc->imports.alloc(gc, sizeof(GlNameBranch));
        // On the first failed allocation it stops and keeps whatever spares were already added.
        if (!p) return false;
        t->spareBranches[t->spareBranchCount++] = (GlNameBranch*)p;
    }
    while (t->spareLeafCount < GL_NAME_SPARE_LEAVES) {
        void* p = gc->imports.alloc(gc, sizeof(GlNameLeaf));
        if (!p) return false;
        t->spareLeaves[t->spareLeafCount++] = (GlNameLeaf*)p;
    }
    return true;
}

static GlNameObject** newObjectArray(GlContext* gc, GlNameTable* t, uint64_t count) {
    const uint64_t bytes = count * sizeof(GlNameObject*);
    // Requests over 0x7FFFFFFF bytes are refused as if allocation had failed.
    if (bytes > 0x7FFFFFFFu) return nullptr;
    GlNameObject** a = (GlNameObject**)gc->imports.alloc(gc, (size_t)bytes);
    if (a)
        for (uint64_t i = 0; i < count; i++) a[i] = t->kind->emptyObject;
    return a;
}

// ---- structure

static GLuint subtreeMax(void* node, int height) {
    for (; height > 0; height--) {
        GlNameBranch* b = (GlNameBranch*)node;
        // The children are packed from child[0], so the last non-null child holds the subtree's
        // highest name.
        node = b->child[2] ? b->child[2] : b->child[1] ? b->child[1] : b->child[0];
    }
    return ((GlNameLeaf*)node)->last;
}

// A branch in the tree always has child[0]; children are kept packed to the left.
static int childCount(const GlNameBranch* b) { return b->child[2] ? 3 : b->child[1] ? 2 : 1; }

static int childIndex(const GlNameBranch* b, const void* child) {
    // A pointer that is not among the children also yields 2.
    return b->child[0] == child ? 0 : b->child[1] == child ? 1 : 2;
}

static void recomputeKeys(GlNameBranch* b, int height) {
    b->key0 = subtreeMax(b->child[0], height - 1);
    // With a single child, key1 equals key0. A name above key0 then picks child[2], which is null,
    // and findLeaf reports it unused.
    b->key1 = b->child[1] ? subtreeMax(b->child[1], height - 1) : b->key0;
}

// Brings the keys of every ancestor of node up to date.
static void fixKeysUp(void* node, int height) {
    // The node is at the given height and each parent is one level higher, so height is raised
    // before each recompute.
    for (GlNameBranch* p = parentOf(node); p; p = p->parent) recomputeKeys(p, ++height);
}

// Orders nodes of the given height by their highest names.
static void sortNodes(void** nodes, int n, int height) {
    // This is an insertion sort on at most four nodes. It recomputes subtreeMax for each compare,
    // which stays cheap at that size.
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && subtreeMax(nodes[j], height) < subtreeMax(nodes[j - 1], height); j--) {
            void* x = nodes[j];
            nodes[j] = nodes[j - 1];
            nodes[j - 1] = x;
        }
}

// Sets a branch's children to nodes[0..n-1] (n <= 3) ordered by their highest names.
static void setChildren(GlNameBranch* b, void** nodes, int n, int height) {
    sortNodes(nodes, n, height - 1);
    for (int i = 0; i < 3; i++) {
        b->child[i] = i < n ? nodes[i] : nullptr;
        // Moving a child into b also rewrites its parent link, which is how nodes change branches
        // during splits.
        if (i < n) parentOf(nodes[i]) = b;
    }
    recomputeKeys(b, height);
}

static void removeChild(GlNameBranch* b, void* child) {
    int i = childIndex(b, child);
    // The remaining children shift left so the packing rule that childCount relies on still holds.
    for (; i < 2; i++) b->child[i] = b->child[i + 1];
    b->child[2] = nullptr;
}

static GlNameLeaf* findLeaf(const GlNameTable* t, GLuint name, bool exact) {
    void* n = t->root;
    if (!n) return nullptr;
    for (int l = 0; l < t->depth; l++) {
        const GlNameBranch* b = (const GlNameBranch*)n;
        // The index is the number of keys below name, which picks the first child whose highest
        // name is at least name. For keys 10 and 20, name 15 picks child[1] and name 25 picks
        // child[2].
        n = b->child[(b->key0 < name) + (b->key1 < name)];
        if (!n) return nullptr;
    }
    GlNameLeaf* leaf = (GlNameLeaf*)n;
    // Names above every leaf, or above a one-child branch's key, end here as unused.
    if (name > leaf->last) return nullptr;
    // With exact false, the leaf returned is the first one whose last is at least name, even when
    // name lies in the gap before it; deleteRange relies on this.
    if (exact && name < leaf->first) return nullptr;
    return leaf;
}

extern "C" GlNameLeaf* GLPROC __glNameFirstLeaf(GlNameTable* t) {
    void* n = t->root;
    if (!n) return nullptr;
    for (int l = 0; l < t->depth; l++) n = ((GlNameBranch*)n)->child[0];
    return (GlNameLeaf*)n;
}

extern "C" GlNameLeaf* GLPROC __glNameNextLeaf(GlNameTable*, GlNameLeaf* leaf) {
    void* node = leaf;
    int height = 0;
    for (GlNameBranch* p = leaf->parent; p; node = p, p = p->parent, height++) {
        int i = childIndex(p, node);
        if (i < 2 && p->child[i + 1]) {
            node = p->child[i + 1];
            // height is the number of levels climbed, so descending that many leftmost children
            // comes back to leaf level.
            for (; height > 0; height--) node = ((GlNameBranch*)node)->child[0];
            return (GlNameLeaf*)node;
        }
    }
    return nullptr;
}

static GlNameLeaf* prevLeaf(GlNameLeaf* leaf) {
    void* node = leaf;
    int height = 0;
    for (GlNameBranch* p = leaf->parent; p; node = p, p = p->parent, height++) {
        int i = childIndex(p, node);
        if (i > 0) {
            node = p->child[i - 1];
            for (; height > 0; height--) {
                GlNameBranch* b = (GlNameBranch*)node;
                // This mirrors __glNameNextLeaf, but descends through the rightmost child at each
                // level.
                node = b->child[childCount(b) - 1];
            }
            return (GlNameLeaf*)node;
        }
    }
    return nullptr;
}

// Puts added (a new node of the given height) beside node, splitting full
// branches upward. Nodes come from the spares when allocation fails.
static void addBeside(GlContext* gc, GlNameTable* t, void* node, void* added, int height) {
    for (;;) {
        GlNameBranch* p = parentOf(node);
        if (!p) {
            GlNameBranch* b = newBranch(gc, t);
            void* nodes[2] = {node, added};
            // Splitting the root adds one level, so depth grows here.
            setChildren(b, nodes, 2, height + 1);
            b->parent = nullptr;
            t->root = b;
            t->depth++;
            return;
        }
        // p's children plus the new node give up to four nodes. setChildren sorts them by highest
        // name, which puts added in its place.
        void* nodes[4] = {p->child[0], p->child[1], p->child[2], nullptr};
        const int n = childCount(p);
        nodes[n] = added;
        if (n < 3) {
            setChildren(p, nodes, n + 1, height + 1);
            fixKeysUp(p, height + 1);
            return;
        }
        // A full branch splits: the two lower nodes stay in p, the two higher ones go into b, and
        // b is then added beside p one level up. Four leaves with highest names 5, 9, 14 and 20
        // become branches {5, 9} and {14, 20}.
        GlNameBranch* b = newBranch(gc, t);
        sortNodes(nodes, 4, height);
        void* upper[2] = {nodes[2], nodes[3]};
        setChildren(p, nodes, 2, height + 1);
        setChildren(b, upper, 2, height + 1);
        node = p;
        added = b;
        height++;
    }
}

static void insertLeaf(GlContext* gc, GlNameTable* t, GlNameLeaf* leaf) {
    if (!t->root) {
        leaf->parent = nullptr;
        t->root = leaf;
        t->depth = 0;
        return;
    }
    void* n = t->root;
    const GLuint last = leaf->last;
    for (int l = 0; l < t->depth; l++) {
        GlNameBranch* b = (GlNameBranch*)n;
        // The descent goes to the first child whose highest name reaches the new leaf's last. Past
        // key1 it goes to the rightmost child.
        int i = b->key0 >= last ? 0 : b->key1 < last ? (b->child[2] ? 2 : 1) : 1;
        // If the chosen slot is empty, the last child is used.
        if (!b->child[i]) i = childCount(b) - 1;
        n = b->child[i];
    }
    // The new leaf becomes a sibling of the leaf found; setChildren orders it among the siblings.
    addBeside(gc, t, n, leaf, 0);
}

static void removeLeaf(GlContext* gc, GlNameTable* t, GlNameLeaf* leaf) {
    GlNameBranch* node = leaf->parent;
    // A leaf with no parent is the whole tree, so removing it empties the table.
    if (!node) {
        t->root = nullptr;
        t->depth = 0;
        return;
    }
    removeChild(node, leaf);
    leaf->parent = nullptr;
    for (int height = 1;; height++) {
        // A branch left with two or more children is valid, and only the keys need refreshing.
        if (childCount(node) >= 2) {
            recomputeKeys(node, height);
            fixKeysUp(node, height);
            return;
        }
        void* only = node->child[0];
        GlNameBranch* g = node->parent;
        // A root left with one child is dropped, and that child becomes the root, one level
        // shallower.
        if (!g) {
            parentOf(only) = nullptr;
            t->root = only;
            t->depth--;
            freeBranch(gc, t, node);
            return;
        }
        const int pos = childIndex(g, node);
        removeChild(g, node);
        freeBranch(gc, t, node);
        // The lone child is handed to the neighbouring sibling: the left one, or the new first
        // child when node was first.
        GlNameBranch* s = (GlNameBranch*)g->child[pos > 0 ? pos - 1 : 0];
        void* nodes[4] = {s->child[0], s->child[1], s->child[2], only};
        if (childCount(s) == 3) {
            GlNameBranch* b = newBranch(gc, t);  // one was just freed into the spares
            sortNodes(nodes, 4, height - 1);
            void* upper[2] = {nodes[2], nodes[3]};
            setChildren(s, nodes, 2, height);
            setChildren(b, upper, 2, height);
            // g has just lost node, so it holds at most two children and has room for b.
            void* gs[3] = {g->child[0], g->child[1], nullptr};
            const int gn = childCount(g);
            gs[gn] = b;
            setChildren(g, gs, gn + 1, height + 1);
            fixKeysUp(g, height + 1);
            return;
        }
        // A sibling with two children takes the lone child. g may then be down to one child, so
        // the loop repeats one level up.
        nodes[2] = only;
        setChildren(s, nodes, 3, height);
        node = g;
    }
}

// Shrinks a leaf to [first, last] inside its range, keeping the entries of the kept names.
static void shrinkLeaf(GlContext* gc, GlNameLeaf* leaf, GLuint first, GLuint last) {
    if (leaf->objects) {
        const uint64_t count = (uint64_t)last - first + 1;
        // Kept entries move to the front before the realloc. Shrinking [10,30] to [15,30] moves 16
        // entries from index 5.
        if (first != leaf->first) memmove(leaf->objects, leaf->objects + (first - leaf->first), count * 4);
        void* a = gc->imports.realloc(gc, leaf->objects, (size_t)count * 4);
        // If the realloc fails, the larger array is kept, and it still holds the kept entries at
        // the front.
        if (a) leaf->objects = (GlNameObject**)a;
    }
    const bool newMax = last != leaf->last;
    leaf->first = first;
    leaf->last = last;
    // Keys are subtree maxima, so only a change of last requires the ancestors to be updated.
    if (newMax) fixKeysUp(leaf, 0);
}

// Merges leaf with its neighbours when their ranges touch; returns the surviving leaf.
static GlNameLeaf* coalesce(GlContext* gc, GlNameTable* t, GlNameLeaf* leaf) {
    for (int side = 0; side < 2; side++) {
        // Pass 0 tries to merge with the next leaf, and pass 1 with the previous one. After pass
        // 0, leaf may already be the merged leaf.
        GlNameLeaf* lo = side == 0 ? leaf : prevLeaf(leaf);
        GlNameLeaf* hi = side == 0 ? __glNameNextLeaf(t, leaf) : leaf;
        // The 64-bit sum keeps a leaf that ends at 0xFFFFFFFF from appearing adjacent to name 0.
        if (!lo || !hi || (uint64_t)lo->last + 1 != hi->first) continue;
        // Leaves are merged only when both have arrays or neither does.
        if ((lo->objects != nullptr) != (hi->objects != nullptr)) continue;
        if (lo->objects) {
            // Merged arrays are limited to 1024 entries.
            if (hi->last - lo->first >= 1024) continue;
            const uint64_t loCount = (uint64_t)lo->last - lo->first + 1;
            const uint64_t total = (uint64_t)hi->last - lo->first + 1;
            GlNameObject** a = (GlNameObject**)gc->imports.realloc(gc, lo->objects, (size_t)total * 4);
            // If the realloc fails, the two leaves stay separate and both are kept.
            if (!a) return leaf;
            memcpy(a + loCount, hi->objects, (size_t)(total - loCount) * 4);
            gc->imports.free(gc, hi->objects);
            hi->objects = nullptr;
            lo->objects = a;
        }
        // last is read before hi goes back to the spares.
        const GLuint last = hi->last;
        removeLeaf(gc, t, hi);
        freeLeaf(gc, t, hi);
        lo->last = last;
        fixKeysUp(lo, 0);
        leaf = lo;
    }
    return leaf;
}

// ---- table operations

extern "C" GlNameTable* GLPROC __glNewNameTable(GlContext* gc, GLuint kind) {
    GlNameTable* t = (GlNameTable*)gc->imports.alloc(gc, sizeof(GlNameTable));
    if (!t) {
        outOfMemory();
        return nullptr;
    }
    memset(t, 0, sizeof *t);
    // The creator is the first holder; __glNameTableAddHolder adds more.
    t->refCount = 1;
    t->kind = &__glNameKinds[kind];
    InitializeCriticalSection(&t->lock);
    // The result is ignored here. store and generate refill the spares again before they change
    // the tree.
    refillReserve(gc, t);
    return t;
}

static void freeTree(GlContext* gc, GlNameTable* t, void* node, int height) {
    if (height > 0) {
        GlNameBranch* b = (GlNameBranch*)node;
        // The tree is freed depth-first, directly, without going through the spares.
        for (int i = 2; i >= 0; i--)
            if (b->child[i]) freeTree(gc, t, b->child[i], height - 1);
        gc->imports.free(gc, b);
        return;
    }
    GlNameLeaf* leaf = (GlNameLeaf*)node;
    if (leaf->objects) {
        for (uint64_t i = 0; i <= (uint64_t)leaf->last - leaf->first; i++)
            if (!isEmptyObject(leaf->objects[i])) t->kind->release(gc, leaf->objects[i]);
        gc->imports.free(gc, leaf->objects);
    }
    gc->imports.free(gc, leaf);
}

extern "C" void GLPROC __glFreeNameTable(GlContext* gc, GlNameTable* t) {
    if (!t) return;
    // The spares are freed before the tree, since they are not linked into it.
    for (int i = 0; i < t->spareBranchCount; i++) gc->imports.free(gc, t->spareBranches[i]);
    for (int i = 0; i < t->spareLeafCount; i++) gc->imports.free(gc, t->spareLeaves[i]);
    if (t->root) freeTree(gc, t, t->root, t->depth);
    DeleteCriticalSection(&t->lock);
    gc->imports.free(gc, t);
}

static GlNameObject* lookup(GlNameTable* t, GLuint name) {
    GlNameLeaf* leaf = findLeaf(t, name, true);
    // A name that is unused, or reserved with nothing stored, gives null.
    if (!leaf || !leaf->objects) return nullptr;
    GlNameObject* o = leaf->objects[name - leaf->first];
    // The caller receives its own reference and must release it later. Empty objects are returned
    // without one.
    if (o && !isEmptyObject(o)) __glNameAddReference(t->kind, o);
    return o;
}

extern "C" GlNameObject* GLPROC __glNameLookup(GlContext*, GlNameTable* t, GLuint name) {
    const GLboolean locked = __glNameTableEnter(t);
    GlNameObject* o = lookup(t, name);
    __glNameTableLeave(t, locked);
    return o;
}

// The empty objects are static and never counted.
extern "C" void GLPROC __glNameRelease(GlContext* gc, GlNameObject* object) {
    if (isEmptyObject(object)) return;
    // This is a plain decrement, for objects that are not counted atomically.
    if (--object->refCount == 0) object->release(gc, object);
}

extern "C" void GLPROC __glNameReleaseArray(GlContext* gc, GLint count, GlNameObject** objects) {
    for (GLint i = 0; i < count; i++) __glNameRelease(gc, objects[i]);
}

static void storeInArray(GlContext* gc, GlNameTable* t, GlNameLeaf* leaf, GLuint name, GlNameObject* object) {
    GlNameObject** e = &leaf->objects[name - leaf->first];
    GlNameObject* old = *e;
    *e = t->kind->emptyObject;
    if (!isEmptyObject(old)) t->kind->release(gc, old);
    if (object) {
        // Count 1 is the table's own reference.
        object->refCount = 1;
        // A new object is counted atomically exactly when the table is already shared.
        if (t->kind->sharedFlag) ((uint8_t*)object)[t->kind->sharedFlag] = t->shared != 0;
        if (t->kind->namedFlag) ((uint8_t*)object)[t->kind->namedFlag] = 1;
        *e = object;
    }
}

static GLboolean store(GlContext* gc, GlNameTable* t, GLuint name, GlNameObject* object) {
    GlNameLeaf* leaf = findLeaf(t, name, true);
    if (leaf && leaf->objects) {
        storeInArray(gc, t, leaf, name, object);
        return GL_TRUE;
    }
    // The name is already reserved without an array, and storing nothing changes nothing.
    if (leaf && !object) return GL_TRUE;
    // The spares are refilled before any split, so the tree changes below cannot run short of
    // nodes.
    if (!refillReserve(gc, t)) {
        outOfMemory();
        return GL_FALSE;
    }
    // An unused name gets a one-name leaf. An array is added only when there is an object to hold.
    // Storing null still marks the name used.
    if (!leaf) {
        GlNameLeaf* nl = newLeaf(gc, t, name, name);
        if (object) {
            nl->objects = newObjectArray(gc, t, 1);
            if (!nl->objects) {
                freeLeaf(gc, t, nl);
                outOfMemory();
                return GL_FALSE;
            }
            storeInArray(gc, t, nl, name, object);
        }
        insertLeaf(gc, t, nl);
        // coalesce merges the new leaf with any neighbour that touches its range.
        coalesce(gc, t, nl);
        return GL_TRUE;
    }
    // A window of about 16 names around the name gets an array.
    const uint64_t a = leaf->first, c = leaf->last, n = name;
    // The window starts 8 names below name, clamped to the leaf; the n < 8 test keeps n - 8 from
    // wrapping.
    uint64_t lo = n < 8 || n - 8 < a ? a : n - 8;
    uint64_t hi = lo + 15 > c ? c : lo + 15;
    // Leftovers shorter than 16 names are absorbed into the window. For leaf [1,100] and name 50,
    // the window is [42,57], with leaves [1,41] and [58,100] around it. For leaf [1,20] and name
    // 5, the whole leaf gets an array.
    if (lo - a < 16) lo = a;
    if (c - hi < 16) hi = c;
    if (lo == a && hi == c) {
        leaf->objects = newObjectArray(gc, t, c - a + 1);
        if (!leaf->objects) {
            outOfMemory();
            return GL_FALSE;
        }
        storeInArray(gc, t, leaf, name, object);
        coalesce(gc, t, leaf);
        return GL_TRUE;
    }
    // The leaf has no array here, so shrinkLeaf only changes its bounds. Depending on where the
    // window lies, the names below it, above it, or both get arrayless leaves.
    if (lo > a) {
        if (hi < c) {
            GlNameLeaf* upper = newLeaf(gc, t, (GLuint)hi + 1, (GLuint)c);
            shrinkLeaf(gc, leaf, (GLuint)a, (GLuint)lo - 1);
            insertLeaf(gc, t, upper);
        } else {
            shrinkLeaf(gc, leaf, (GLuint)a, (GLuint)lo - 1);
        }
    } else {
        shrinkLeaf(gc, leaf, (GLuint)hi + 1, (GLuint)c);
    }
    GlNameLeaf* w = newLeaf(gc, t, (GLuint)lo, (GLuint)hi);
    w->objects = newObjectArray(gc, t, hi - lo + 1);
    // If allocating the array fails, the window is still inserted, without an array, so the names
    // stay reserved. coalesce then joins it back to its arrayless neighbours.
    if (!w->objects) {
        insertLeaf(gc, t, w);
        coalesce(gc, t, w);
        outOfMemory();
        return GL_FALSE;
    }
    storeInArray(gc, t, w, name, object);
    insertLeaf(gc, t, w);
    coalesce(gc, t, w);
    return GL_TRUE;
}

static GLuint insertNewRange(GlContext* gc, GlNameTable* t, GLuint first, GLuint count) {
    // Generated ranges become leaves without arrays.
    insertLeaf(gc, t, newLeaf(gc, t, first, first + count - 1));
    return first;
}

static GLuint generate(GlContext* gc, GlNameTable* t, GLint count) {
    // Zero is the failure result. Generated names start at 1, so 0 is never handed out.
    if (count <= 0) return 0;
    if (!refillReserve(gc, t)) {
        outOfMemory();
        return 0;
    }
    const GLuint n = (GLuint)count;
    if (!t->root) return insertNewRange(gc, t, 1, n);
    GlNameLeaf* p = __glNameFirstLeaf(t);
    // There is room below the first leaf. An arrayless leaf grows downward; with first 10 and n 5
    // it becomes [5, …] and returns 5. Its last does not change, so no keys change.
    if (n < p->first) {
        if (p->objects) return insertNewRange(gc, t, 1, n);
        p->first -= n;
        return p->first;
    }
    // The first gap between leaves that fits n names is used.
    for (GlNameLeaf* q; (q = __glNameNextLeaf(t, p)) != nullptr; p = q) {
        const uint64_t gap = (uint64_t)q->first - p->last - 1;
        if (gap < n) continue;
        const GLuint result = p->last + 1;
        if (!p->objects) {
            // An arrayless leaf on the left grows upward. For p=[1,10], q=[20,30] and n=5, p
            // becomes [1,15] and the result is 11.
            p->last += n;
            fixKeysUp(p, 0);
            // When the gap is exactly filled, p and q touch and are merged.
            if (gap == n && !q->objects) coalesce(gc, t, p);
            return result;
        }
        if (!q->objects) {
            // An arrayless leaf on the right grows downward instead, which leaves every key
            // unchanged.
            q->first -= n;
            return q->first;
        }
        return insertNewRange(gc, t, result, n);
    }
    // Names past the last leaf would run beyond 0xFFFFFFFF, so generation fails.
    if ((uint64_t)p->last + n > 0xFFFFFFFFu) return 0;
    const GLuint result = p->last + 1;
    if (p->objects) return insertNewRange(gc, t, result, n);
    p->last += n;
    fixKeysUp(p, 0);
    return result;
}

// After a failed generation the array receives zeros, never names in use.
extern "C" GLuint GLPROC __glNameGenArray(GlContext* gc, GlNameTable* t, GLint count, GLuint* names) {
    if (!names || count <= 0) return 0;
    // This goes through the guarded __glNameGen, so the caller must not already hold the table's
    // guard.
    const GLuint first = __glNameGen(gc, t, count);
    for (GLint i = 0; i < count; i++) names[i] = first ? first + (GLuint)i : 0;
    return first;
}

static void deleteRange(GlContext* gc, GlNameTable* t, GLuint first, GLuint count) {
    if (count == 0) return;
    const uint64_t end64 = (uint64_t)first + count - 1;
    // The end is clamped at the top name. For first 0xFFFFFFF0 and count 0x20, end is 0xFFFFFFFF.
    const GLuint end = end64 > 0xFFFFFFFFu ? 0xFFFFFFFFu : (GLuint)end64;
    // This finds the first leaf whose last reaches first, even if first lies in a gap.
    GlNameLeaf* leaf = findLeaf(t, first, false);
    while (leaf && leaf->first <= end) {
        // The next leaf is found before this leaf may be removed. Removal frees only this leaf and
        // branches, so next stays valid.
        GlNameLeaf* next = __glNameNextLeaf(t, leaf);
        const GLuint s = leaf->first > first ? leaf->first : first;
        const GLuint e = leaf->last < end ? leaf->last : end;
        if (leaf->objects)
            for (uint64_t i = s; i <= e; i++) {
                GlNameObject** slot = &leaf->objects[i - leaf->first];
                GlNameObject* o = *slot;
                *slot = t->kind->emptyObject;
                // Each slot is emptied before its object is released.
                if (!isEmptyObject(o)) t->kind->release(gc, o);
            }
        // Four cases follow: the leaf is covered entirely, its front is cut off, its back is cut
        // off, or a hole is cut in its middle.
        if (s == leaf->first && e == leaf->last) {
            removeLeaf(gc, t, leaf);
            gc->imports.free(gc, leaf->objects);
            leaf->objects = nullptr;
            freeLeaf(gc, t, leaf);
        } else if (s == leaf->first) {
            shrinkLeaf(gc, leaf, e + 1, leaf->last);
        } else if (e == leaf->last) {
            shrinkLeaf(gc, leaf, leaf->first, s - 1);
        } else {
            // Only the hole case needs a new leaf. The earlier cases shrink or remove leaves in
            // place.
            if (!refillReserve(gc, t)) return outOfMemory();
            GlNameLeaf* upper = newLeaf(gc, t, e + 1, leaf->last);
            if (leaf->objects) {
                const uint64_t count2 = (uint64_t)leaf->last - e;
                upper->objects = (GlNameObject**)gc->imports.alloc(gc, (size_t)count2 * 4);
                if (!upper->objects) {
                    freeLeaf(gc, t, upper);
                    return outOfMemory();
                }
                // The upper leaf gets its own copy of the entries above the hole. shrinkLeaf then
                // cuts those entries from the lower leaf.
                memcpy(upper->objects, leaf->objects + (e + 1 - leaf->first), (size_t)count2 * 4);
            }
            shrinkLeaf(gc, leaf, leaf->first, s - 1);
            insertLeaf(gc, t, upper);
            // A hole means the range ends inside this leaf, so no later leaf is affected.
            return;
        }
        leaf = next;
    }
}

extern "C" void GLPROC __glNameDeleteArray(GlContext* gc, GlNameTable* t, GLint count, const GLuint* names) {
    GLint i = 0;
    while (i < count) {
        GLint j = i + 1;
        while (j < count && names[j - 1] != 0xFFFFFFFFu && names[j] == names[j - 1] + 1) j++;
        // Each run enters and leaves the guard on its own.
        __glNameDelete(gc, t, names[i], (GLuint)(j - i));
        i = j;
    }
}

// ---- guarded entries

extern "C" GLboolean GLPROC __glNameStore(GlContext* gc, GlNameTable* t, GLuint name, GlNameObject* object) {
    const GLboolean locked = __glNameTableEnter(t);
    // GL_FALSE only after a failed allocation, and GL_OUT_OF_MEMORY has then been set.
    const GLboolean stored = store(gc, t, name, object);
    __glNameTableLeave(t, locked);
    return stored;
}

extern "C" GLuint GLPROC __glNameGen(GlContext* gc, GlNameTable* t, GLint count) {
    const GLboolean locked = __glNameTableEnter(t);
    const GLuint first = generate(gc, t, count);
    __glNameTableLeave(t, locked);
    return first;
}

extern "C" void GLPROC __glNameDelete(GlContext* gc, GlNameTable* t, GLuint first, GLuint count) {
    const GLboolean locked = __glNameTableEnter(t);
    deleteRange(gc, t, first, count);
    __glNameTableLeave(t, locked);
}

extern "C" GLboolean GLPROC __glNameIsUsed(GlContext*, GlNameTable* t, GLuint name) {
    const GLboolean locked = __glNameTableEnter(t);
    // A name counts as used if any leaf covers it, whether or not an object is stored.
    const bool used = findLeaf(t, name, true) != nullptr;
    __glNameTableLeave(t, locked);
    return used;
}

static GLuint decodeName(GLenum type, const uint8_t* p, GLuint base) {
    switch (type) {
    // Signed types are sign-extended before base is added, and the sum wraps as unsigned.
    case GL_BYTE: return (GLuint)(GLint)(int8_t)p[0] + base;
    case GL_UNSIGNED_BYTE: return (GLuint)p[0] + base;
    case GL_SHORT: {
        int16_t v;
        memcpy(&v, p, 2);
        return (GLuint)(GLint)v + base;
    }
    case GL_UNSIGNED_SHORT: {
        uint16_t v;
        memcpy(&v, p, 2);
        return (GLuint)v + base;
    }
    case GL_INT:
    case GL_UNSIGNED_INT: {
        GLuint v;
        memcpy(&v, p, 4);
        return v + base;
    }
    case GL_FLOAT: {
        GLfloat f;
        memcpy(&f, p, 4);
        const GLfloat v = f + (GLfloat)base;
        // base is added in float. Sums outside about ±9e18 give name 0, and negative sums wrap
        // through int64 into GLuint.
        return v > -9.0e18f && v < 9.0e18f ? (GLuint)(int64_t)v : 0;
    }
    // Byte-sequence types are read with the first byte most significant; bytes 1,2 with base 0
    // give 258.
    case GL_2_BYTES: return ((GLuint)p[0] << 8 | p[1]) + base;
    case GL_3_BYTES: return ((GLuint)p[0] << 16 | (GLuint)p[1] << 8 | p[2]) + base;
    // This default covers GL_4_BYTES and any other type value.
    default: return ((GLuint)p[0] << 24 | (GLuint)p[1] << 16 | (GLuint)p[2] << 8 | p[3]) + base;
    }
}

extern "C" GLuint GLPROC __glCallListsTypeSize(GLenum type) {
    static const uint8_t sizes[10] = {1, 1, 2, 2, 4, 4, 4, 2, 3, 4};
    // The unsigned subtraction makes types below GL_BYTE wrap to large values, so they fall
    // outside the table and give 0.
    return type - GL_BYTE < 10u ? sizes[type - GL_BYTE] : 0;
}

extern "C" void GLPROC __glCallListsNames(GlContext*, GlNameTable* t, GLint count, GLenum type, GLuint base,
                                         const void* data, GlNameObject** out) {
    const GLboolean locked = __glNameTableEnter(t);
    const uint8_t* p = (const uint8_t*)data;
    const GLuint step = __glCallListsTypeSize(type);
    GlNameObject* const empty = t->kind->emptyObject;
    GlNameLeaf* leaf = nullptr;
    for (GLint i = 0; i < count; i++, p += step) {
        const GLuint name = decodeName(type, p, base);
        // The last leaf found is reused while names stay inside its range, which saves a descent
        // for runs of nearby names.
        if (!leaf || name < leaf->first || name > leaf->last) leaf = findLeaf(t, name, true);
        GlNameObject* o = leaf && leaf->objects ? leaf->objects[name - leaf->first] : nullptr;
        if (!o) o = empty;
        // Each non-empty entry in out carries a reference that the caller must drop, for example
        // through __glNameReleaseArrayIn.
        if (!isEmptyObject(o)) __glNameAddReference(t->kind, o);
        out[i] = o;
    }
    __glNameTableLeave(t, locked);
}
