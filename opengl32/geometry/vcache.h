// The immediate-mode vertex cache's flush and vertex entries.
#pragma once

#include <stdio.h>
#include "core/glcontext.h"

#include "core/gldispatch.h"

// The glVertex slots, GL_SLOT_Vertex2d .. GL_SLOT_Vertex4sv.
enum { GL_VCACHE_FORMS = 24 };

extern "C" void GLPROC __glVcacheFlush(GlContext* gc, GLint kind);
// The entries of the 24 glVertex slots in slot order that store the
// attributes of gather bits (GL_GATHER_*).
const GlEntryProc* __glVcacheEntries(GLuint gather);

// Generated entries (vcachecode.cpp): the context's code page, made once
// (unless __GL_CXX_ENTRIES=1) and freed with the context.
extern "C" GLint __glGeneratedEntriesOff;
extern "C" void GLPROC __glVcacheMakeCode(GlContext* gc);
extern "C" void GLPROC __glVcacheFreeCode(GlContext* gc);
// The generated entry of colour form `form` (0 .. 31 from glColor3b), or null.
extern "C" GlEntryProc GLPROC __glVcacheColorCode(GlContext* gc, int form);
// glTexCoord2f, glNormal3fv and (with `vertices`) the vertex entries of the
// gather bits into the tables whose slots hold the C++ entries they replace.
extern "C" void GLPROC __glVcacheInstallCode(GlContext* gc, GlDispatchTable* const* tables, int count, bool vertices);
// The entries in the benchmark's code map.
extern "C" void GLPROC __glVcacheWriteCodeMap(GlContext* gc, FILE* map, const char* path);
