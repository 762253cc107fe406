// Instruction nodes: the context's node arena, operand constructors, the static
// register records and the small emit fragments that generators share.

#include "codegen/codegen.h"

#define GL_OG_REGS(kind)                                                                  \
    {                                                                                      \
        {kind, {{0}}}, {kind, {{1}}}, {kind, {{2}}}, {kind, {{3}}}, {kind, {{4}}}, {kind, {{5}}}, \
            {kind, {{6}}}, {kind, {{7}}}                                                   \
    }
GlOgNode __glOgReg32[8] = GL_OG_REGS(GL_OG_REG32);
GlOgNode __glOgReg8[8] = GL_OG_REGS(GL_OG_REG8);
GlOgNode __glOgStReg[8] = GL_OG_REGS(GL_OG_ST);
GlOgNode __glOgMmReg[8] = GL_OG_REGS(GL_OG_MMX);
GlOgNode __glOgXmmReg[8] = GL_OG_REGS(GL_OG_XMM);
#undef GL_OG_REGS

// The arena's bound is a limit that generators keep; a generator that passes it
// is a fault of the library: reported as fatal, never written beyond the context.
GlOgNode* __glOgArenaNode(GlContext* gc) {
    GlOgGen* g = &gc->og.gen;
    if (!g->arenaNext) g->arenaNext = g->arena;
    GlOgNode* n = g->arenaNext;
    if (n < g->arena + GL_OG_ARENA_NODES - 1)
        g->arenaNext = n + 1;
    else if (gc->imports.fatal)
        gc->imports.fatal(gc, "code generator: node arena exhausted");
    return n;
}

// A generation starts with no scheduled block open: one left open by an
// earlier generation (its nodes lie in the arena) is dropped.
void __glOgResetArena(GlContext* gc) {
    GlOgGen* g = &gc->og.gen;
    g->arenaNext = g->arena;
    g->generations++;
    g->scheduling = 0;
    g->queueLength = g->queueByteCount = g->queueFlags = 0;
    g->overflowHead = g->overflowTail = nullptr;
    g->afterPrefix = 0;
}

static GlOgNode* newLabel(GlContext* gc, GLuint width) {
    GlOgNode* n = __glOgNewNode(gc, GL_OG_LABEL);
    n->label.width = width;
    n->label.fixups = nullptr;
    n->label.address = nullptr;
    return n;
}
GlOgNode* __glOgNewLabel(GlContext* gc) { return newLabel(gc, 1); }
GlOgNode* __glOgNewShortLabel(GlContext* gc) { return newLabel(gc, 0); }

uint8_t* __glGenFragmentAdjust(GlContext* gc, uint8_t* out, GlOgNode* reg, GLint from, GLint to) {
    if (from < to) return __glOgEncode(gc, out, __glOgShl(gc, reg, __glOgImm(gc, to - from)));
    return __glOgEncode(gc, out, __glOgShr(gc, reg, __glOgImm(gc, from - to)));
}

uint8_t* __glOgEmitAdjust(GlContext* gc, uint8_t* out, GlOgNode* mm, GLint from, GLint to) {
    if (from < to) return __glOgEncode(gc, out, __glOgPsllw(gc, mm, __glOgImm(gc, to - from)));
    if (from > to) return __glOgEncode(gc, out, __glOgPsrlw(gc, mm, __glOgImm(gc, from - to)));
    return out;
}
