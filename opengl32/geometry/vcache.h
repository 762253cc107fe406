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
