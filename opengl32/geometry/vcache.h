// The immediate-mode vertex cache's flush and vertex entries.
#pragma once

#include "core/glcontext.h"

#include "core/gldispatch.h"

// The glVertex slots, GL_SLOT_Vertex2d .. GL_SLOT_Vertex4sv.
enum { GL_VCACHE_FORMS = 24 };

extern "C" void GLPROC __glVcacheFlush(GlContext* gc, GLint kind);
// The entries of the 24 glVertex slots in slot order that store the
// attributes of gather bits (GL_GATHER_*).
const GlEntryProc* __glVcacheEntries(GLuint gather);

// Generated entries (vcachecode.cpp): the context's code page, made at its
// first flush of a full cache (unless __GL_CXX_ENTRIES=1; true when made
// then) and freed with the context.
extern "C" GLint __glGeneratedEntriesOff;
extern "C" bool GLPROC __glVcacheMakeCode(GlContext* gc);
extern "C" void GLPROC __glVcacheFreeCode(GlContext* gc);
// The generated entry of colour form `form` (0 .. 31 from glColor3b), or null.
enum { GL_IMMEDIATE_COLOR3F_AT = 0, GL_IMMEDIATE_COLOR4F_AT = 160 };  // on the page
static inline GlEntryProc __glVcacheColorCode(const GlContext* gc, int form) {
    uint8_t* code = gc->immediateCode;
    if (!code) return nullptr;
    if (form == GL_SLOT_Color3f - GL_SLOT_Color3b) return (GlEntryProc)(code + GL_IMMEDIATE_COLOR3F_AT);
    if (form == GL_SLOT_Color4f - GL_SLOT_Color3b) return (GlEntryProc)(code + GL_IMMEDIATE_COLOR4F_AT);
    return nullptr;
}
// glTexCoord2f, glNormal3fv and (with `vertices`) the vertex entries of the
// gather bits into the tables whose slots hold the C++ entries they replace.
extern "C" void GLPROC __glVcacheInstallCode(GlContext* gc, GlDispatchTable* const* tables, int count, bool vertices);
