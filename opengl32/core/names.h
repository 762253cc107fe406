// Named-object tables: a reference-counted 2-3 tree whose leaves are ranges of
// consecutive names, each with an optional array of objects.
#pragma once

#include <windows.h>
#include "glcontext.h"

// Every object kept in a table starts with these two words.
struct GlNameObject {
    int32_t refCount;
    void (GLPROC* release)(GlContext* gc, void* object);  // frees the object and what it owns
};

struct GlNameKind {
    GLuint kind;
    GlNameObject* emptyObject;  // fills unset entries of an array; never counted
    GLuint objectSize;
    void (GLPROC* release)(GlContext* gc, GlNameObject* object);
    // Byte offset of the objects' flag "counted atomically", set while their
    // table is shared (0: none; such objects are counted under the table's
    // lock only). Objects that a context holds outside the table (texture
    // bindings) need it: the context drops them without the table.
    GLuint sharedFlag;
    // Byte offset of the objects' flag "held by a table" (0: none): set when
    // stored, cleared when the table's reference goes, so that the count
    // tells how many holders are not the table.
    GLuint namedFlag;
};

struct GlNameBranch;
struct GlNameLeaf {
    GlNameBranch* parent;
    GLuint first, last;
    GlNameObject** objects;  // last - first + 1 entries, or null: names only reserved
    const GlNameKind* kind;
};
struct GlNameBranch {
    GlNameBranch* parent;
    GLuint key0, key1;  // highest names of the subtrees of children 0 and 1
    void* child[3];     // child[2] null with two children
};

enum { GL_NAME_SPARE_BRANCHES = 16, GL_NAME_SPARE_LEAVES = 3 };
enum { GL_NAME_KIND_LISTS = 0, GL_NAME_KIND_TEXTURES = 1 };
enum { GL_NAME_TEXTURE_SHARED_FLAG = 13, GL_NAME_TEXTURE_NAMED_FLAG = 14 };  // GlTextureObject's bytes after `resident`

struct GlNameTable {
    void* root;     // a leaf when depth is 0
    int32_t depth;  // branch levels above the leaves
    int32_t refCount;
    const GlNameKind* kind;
    int32_t spareBranchCount;
    int32_t spareLeafCount;
    GlNameBranch* spareBranches[GL_NAME_SPARE_BRANCHES];
    GlNameLeaf* spareLeaves[GL_NAME_SPARE_LEAVES];
    // Set for good when a second context takes the table: from then on every
    // operation holds the lock. Until then the one context using it counts its
    // operations in progress in busy, which the change waits out.
    int32_t shared;
    int32_t busy;
    CRITICAL_SECTION lock;
};

static_assert(sizeof(GlNameLeaf) == 20, "leaf: parent, first, last, objects, kind");
static_assert(sizeof(GlNameBranch) == 24, "branch: parent, two keys, three children");
static_assert(offsetof(GlNameTable, spareBranches) == 24 && offsetof(GlNameTable, shared) == 100, "table layout");
static_assert(sizeof(GlNameObject) == 8, "count and release procedure");

extern "C" {
extern const GlNameKind __glNameKinds[2];

GlNameTable* GLPROC __glNewNameTable(GlContext* gc, GLuint kind);
void GLPROC __glFreeNameTable(GlContext* gc, GlNameTable* t);
GlNameObject* GLPROC __glNameLookup(GlContext* gc, GlNameTable* t, GLuint name);
void GLPROC __glNameRelease(GlContext* gc, GlNameObject* object);
void GLPROC __glNameReleaseArray(GlContext* gc, GLint count, GlNameObject** objects);
GLboolean GLPROC __glNameStore(GlContext* gc, GlNameTable* t, GLuint name, GlNameObject* object);
GLuint GLPROC __glNameGen(GlContext* gc, GlNameTable* t, GLint count);
GLuint GLPROC __glNameGenArray(GlContext* gc, GlNameTable* t, GLint count, GLuint* names);
void GLPROC __glNameDelete(GlContext* gc, GlNameTable* t, GLuint first, GLuint count);
void GLPROC __glNameDeleteArray(GlContext* gc, GlNameTable* t, GLint count, const GLuint* names);
GLboolean GLPROC __glNameIsUsed(GlContext* gc, GlNameTable* t, GLuint name);

// Sharing. A context that takes the table of another (wglShareLists) adds a
// holder; a context that gives it up drops one, and frees the table when it
// was the last (the result is true). Operations on a shared table hold its
// lock; on a table of one context they take none.
void GLPROC __glNameTableAddHolder(GlNameTable* t);
GLboolean GLPROC __glNameTableDropHolder(GlNameTable* t);
// Around a sequence of operations that must see the table unchanged (a
// lookup and the store of a new object); nests. The result goes to leave.
GLboolean GLPROC __glNameTableEnter(GlNameTable* t);
void GLPROC __glNameTableLeave(GlNameTable* t, GLboolean locked);
// Drop references taken by lookups in the table (which frees an object at 0).
void GLPROC __glNameReleaseIn(GlContext* gc, GlNameTable* t, GlNameObject* object);
void GLPROC __glNameReleaseArrayIn(GlContext* gc, GlNameTable* t, GLint count, GlNameObject** objects);
// One reference more or less on an object kept by a table of the kind;
// returns the new count. Atomic when the object's flag says so.
int32_t GLPROC __glNameAddReference(const GlNameKind* kind, GlNameObject* object);
int32_t GLPROC __glNameDropReference(const GlNameKind* kind, GlNameObject* object);
// Looks up count (at most 256) glCallLists names; every entry gets an object
// (the table's empty object for names without one).
void GLPROC __glCallListsNames(GlContext* gc, GlNameTable* t, GLint count, GLenum type, GLuint base,
                               const void* data, GlNameObject** out);

// Tree walking, for the tests' invariant checks.
GlNameLeaf* GLPROC __glNameFirstLeaf(GlNameTable* t);
GlNameLeaf* GLPROC __glNameNextLeaf(GlNameTable* t, GlNameLeaf* leaf);
}
