// Generated immediate-mode entries: per context, with the addresses of its
// current attributes and vertex cache in the instructions, so that an entry
// reads no thread record. glColor3f and glColor4f (while the colour
// procedure is the plain clamp), glTexCoord2f and glNormal3fv, and the
// vertex cache's glVertex2f, 2fv, 2i, 3f and 3fv entries of the state's
// gather bits. Each reads its own argument words and no other (the 32-bit
// calling convention puts them side by side above the return address: two
// words at once, a third alone) and stores what its C++ twin stores: clamp3f
// and clamp4f in vertex.cpp, __glImmTexCoord2f, __glImmNormal3fv, and the
// CacheForms entries of vcacheentry.cpp, to which a full cache (or a vertex
// outside glBegin/glEnd) jumps with its arguments as they came. Written
// through the code generator's encoder.
//
// The entries lie at fixed places of one code page of the context, made
// when its primitives first fill the cache: the vertex entries are written
// again in place when the gather bits change, so that a table holding them
// never points at stale code.

#include <stdlib.h>
#include <string.h>
#include "vcache.h"
#include "attrconv.h"
#include "geometry.h"
#include "core/stateutil.h"
#include "codegen/codegen.h"

GLint __glGeneratedEntriesOff = -1;  // -1: from __GL_CXX_ENTRIES at the first context

namespace {

enum {
    SLOT_BYTES = 160,
    CODE_BYTES = 4096,
    // Places of the entries on the page; after them the constants.
    AT_COLOR3F = 0,
    AT_COLOR4F,
    AT_TEXCOORD2F,
    AT_NORMAL3FV,
    AT_VERTEX,  // the vertex entries, in the order of kVertexForms
    CONSTANTS = 16 * SLOT_BYTES,
};

// The generated vertex forms: index into the 24 vertex slots, size,
// argument kind.
enum ArgKind { FLOATS, FLOAT_VECTOR, INTS };
struct VertexForm {
    int form, size;
    ArgKind kind;
};
const VertexForm kVertexForms[] = {
    {2, 2, FLOATS}, {3, 2, FLOAT_VECTOR}, {4, 2, INTS}, {10, 3, FLOATS}, {11, 3, FLOAT_VECTOR},
};
constexpr int VERTEX_FORMS = sizeof(kVertexForms) / sizeof(kVertexForms[0]);
static_assert(AT_VERTEX + VERTEX_FORMS <= CONSTANTS / SLOT_BYTES, "entry places");

// Constants on the page, 16-byte aligned.
struct Constants {
    GLfloat w1[4];  // 0, 0, 0, 1
    GLfloat ones[4];
    GLfloat zeros[4];
};

// An entry written instruction by instruction through the encoder, with
// operands from the context's node arena; a form the encoder refuses marks
// it failed.
struct Emit {
    GlContext* gc;
    uint8_t* p;
    bool failed;
    void op(GLuint code, GlOgNode* x = nullptr, GlOgNode* y = nullptr) {
        uint8_t* const end = __glOgWrite(gc, p, code, x, y);
        failed |= end == p;
        p = end;
    }
    GlOgNode* abs(const void* address) { return __glOgMemAbs(gc, address); }
    GlOgNode* at(GlOgNode* base, GLint disp) { return __glOgMemAt(gc, base, disp); }
    GlOgNode* arg(int word) { return at(OG_ESP, 4 + 4 * word); }  // argument word `word` at the entry
    GlOgNode* imm(GLint value) { return __glOgImm(gc, value); }
    // A bound label at a code address (a jump's target outside the page).
    GlOgNode* to(const void* address) {
        GlOgNode* l = __glOgNewLabel(gc);
        l->label.address = (uint8_t*)address;
        return l;
    }
};

const Constants* constantsOf(uint8_t* code) { return (const Constants*)(code + CONSTANTS); }

// XMM0 = x, y, z, 1 from two words at `xy` and one at `z` (read alone).
void emitThreeAndOne(Emit& e, const Constants* k, GlOgNode* xy, GlOgNode* z) {
    e.op(GL_OG_MovqXmm, OG_XMM(0), xy);
    e.op(GL_OG_Movss, OG_XMM(1), z);
    e.op(GL_OG_Unpcklps, OG_XMM(1), e.abs(k->ones));  // z, 1
    e.op(GL_OG_Movhps, OG_XMM(0), OG_XMM(1));          // movlhps
}

// XMM0 = the colour as given: stored, clamped and scaled as
// __glStoreColorWords does.
void emitColorTail(Emit& e, const Constants* k, int argBytes) {
    GlContext* gc = e.gc;
    e.op(GL_OG_Movups, e.abs(gc->current.color), OG_XMM(0));
    e.op(GL_OG_Movaps, OG_XMM(1), e.abs(k->ones));
    e.op(GL_OG_Minps, OG_XMM(1), OG_XMM(0));
    e.op(GL_OG_Xorps, OG_XMM(2), OG_XMM(2));
    e.op(GL_OG_Maxps, OG_XMM(2), OG_XMM(1));
    e.op(GL_OG_Movups, OG_XMM(1), e.abs(__glColorScales(gc)));
    e.op(GL_OG_Mulps, OG_XMM(2), OG_XMM(1));
    e.op(GL_OG_Addps, OG_XMM(2), e.abs(k->zeros));
    e.op(GL_OG_Movups, e.abs(gc->current.scaledColor), OG_XMM(2));
    e.op(GL_OG_RetN, e.imm(argBytes));
}

void emitColor3f(Emit& e, const Constants* k) {
    emitThreeAndOne(e, k, e.arg(0), e.arg(2));  // r, g, b, 1
    emitColorTail(e, k, 12);
}

void emitColor4f(Emit& e, const Constants* k) {
    e.op(GL_OG_Movups, OG_XMM(0), e.arg(0));
    emitColorTail(e, k, 16);
}

void emitTexCoord2f(Emit& e, const Constants* k) {
    e.op(GL_OG_MovqXmm, OG_XMM(0), e.arg(0));  // s, t, 0, 0
    e.op(GL_OG_Movhps, OG_XMM(0), e.abs(k->w1 + 2));
    e.op(GL_OG_Movups, e.abs(e.gc->current.texCoord), OG_XMM(0));
    e.op(GL_OG_RetN, e.imm(8));
}

void emitNormal3fv(Emit& e) {
    GLfloat* n = e.gc->current.normal;
    e.op(GL_OG_Mov, OG_ECX, e.arg(0));
    e.op(GL_OG_MovqXmm, OG_XMM(6), e.at(OG_ECX, 0));
    e.op(GL_OG_Movss, OG_XMM(7), e.at(OG_ECX, 8));
    e.op(GL_OG_MovqXmm, e.abs(n), OG_XMM(6));
    e.op(GL_OG_Movss, e.abs(n + 2), OG_XMM(7));
    e.op(GL_OG_RetN, e.imm(4));
}

// A vertex entry: EAX = the next entry; a full cache jumps to the C++ entry
// `cxx` of the form, which flushes (or stores nothing outside glBegin/glEnd).
void emitVertex(Emit& e, const Constants* k, const VertexForm& f, GLuint gather, GlEntryProc cxx) {
    GlContext* gc = e.gc;
    GlVertexCache* vc = &gc->vcache;
    if (f.kind == FLOAT_VECTOR) e.op(GL_OG_Mov, OG_ECX, e.arg(0));
    e.op(GL_OG_Mov, OG_EAX, e.abs(&vc->next));
    e.op(GL_OG_Cmp, OG_EAX, e.abs(&vc->full));
    e.op(GL_OG_Je, e.to((const void*)cxx));
    // XMM0 = x, y, z, w.
    switch (f.kind) {
    case INTS:
        e.op(GL_OG_MovqXmm, OG_XMM(0), e.arg(0));
        e.op(GL_OG_Cvtdq2ps, OG_XMM(0), OG_XMM(0));
        e.op(GL_OG_Movhps, OG_XMM(0), e.abs(k->w1 + 2));
        break;
    case FLOATS:
        if (f.size == 2) {
            e.op(GL_OG_MovqXmm, OG_XMM(0), e.arg(0));
            e.op(GL_OG_Movhps, OG_XMM(0), e.abs(k->w1 + 2));
        } else {
            emitThreeAndOne(e, k, e.arg(0), e.arg(2));
        }
        break;
    case FLOAT_VECTOR:
        if (f.size == 2) {
            e.op(GL_OG_MovqXmm, OG_XMM(0), e.at(OG_ECX, 0));
            e.op(GL_OG_Movhps, OG_XMM(0), e.abs(k->w1 + 2));
        } else {
            emitThreeAndOne(e, k, e.at(OG_ECX, 0), e.at(OG_ECX, 8));
        }
        break;
    }
    e.op(GL_OG_Movups, e.at(OG_EAX, (GLint)offsetof(GlVertex, obj)), OG_XMM(0));
    e.op(GL_OG_Add, e.abs(&vc->next), e.imm((GLint)sizeof(GlVertex)));
    e.op(GL_OG_Mov, e.at(OG_EAX, (GLint)offsetof(GlVertex, flags)), e.imm((GLint)((GLuint)(f.size - 1) << 10)));
    if (f.size > 2) e.op(GL_OG_Or, e.abs(&vc->sizesSeen), e.imm(1 << (f.size - 2)));
    if (gather & GL_GATHER_NORMAL) {  // and the word after it (__glGatherCurrent)
        e.op(GL_OG_Movups, OG_XMM(6), e.abs(gc->current.normal));
        e.op(GL_OG_Movups, e.at(OG_EAX, (GLint)offsetof(GlVertex, normal)), OG_XMM(6));
    }
    if (gather & GL_GATHER_COLOR) {
        e.op(GL_OG_Movups, OG_XMM(7), e.abs(gc->current.scaledColor));
        e.op(GL_OG_Movups, e.at(OG_EAX, (GLint)offsetof(GlVertex, frontColor)), OG_XMM(7));
    }
    if (gather & GL_GATHER_INDEX) {
        e.op(GL_OG_Mov, OG_ECX, e.abs(&gc->current.index));
        e.op(GL_OG_Mov, e.at(OG_EAX, (GLint)offsetof(GlVertex, frontColor)), OG_ECX);
    }
    if (gather & GL_GATHER_TEX) {
        e.op(GL_OG_Movups, OG_XMM(7), e.abs(gc->current.texCoord));
        e.op(GL_OG_Movups, e.at(OG_EAX, (GLint)offsetof(GlVertex, texCoord)), OG_XMM(7));
    }
    if (!(gather & GL_GATHER_NO_EDGE)) {  // the flag's low byte
        e.op(GL_OG_Mov, OG_R8(1), e.abs(&gc->current.edgeFlag));
        e.op(GL_OG_Mov, e.at(OG_EAX, (GLint)offsetof(GlVertex, edgeFlag)), OG_R8(1));
    }
    e.op(GL_OG_RetN, e.imm(f.kind == FLOAT_VECTOR ? 4 : 4 * f.size));
}

uint8_t* placeOf(uint8_t* code, int at) { return code + at * SLOT_BYTES; }

// Writes an entry at its place; false when the encoder refused a form.
template <class Make>
bool place(GlContext* gc, uint8_t* code, int at, Make make) {
    Emit e{gc, placeOf(code, at), false};
    make(e);
    if (e.p > placeOf(code, at + 1)) abort();  // SLOT_BYTES holds the longest
    return !e.failed;
}

}  // namespace

// The page and its fixed entries, once a context (the vertex entries wait
// for the gather bits); true when it was made now.
extern "C" bool GLPROC __glVcacheMakeCode(GlContext* gc) {
    if (gc->immediateCodeGather) return false;  // made, or tried
    gc->immediateCodeGather = ~0u;
    if (__glGeneratedEntriesOff < 0) {
        const char* s = getenv("__GL_CXX_ENTRIES");
        __glGeneratedEntriesOff = s && strtol(s, nullptr, 10) != 0;
    }
    if (__glGeneratedEntriesOff) return false;
    uint8_t* code = __glOgAllocCode(CODE_BYTES);
    if (!code) return false;
    memset(code, 0xCC, CONSTANTS);
    Constants* k = (Constants*)(code + CONSTANTS);
    *k = Constants{{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}};
    __glOgResetArena(gc);
    const bool made = place(gc, code, AT_COLOR3F, [&](Emit& e) { emitColor3f(e, k); }) &&
                      place(gc, code, AT_COLOR4F, [&](Emit& e) { emitColor4f(e, k); }) &&
                      place(gc, code, AT_TEXCOORD2F, [&](Emit& e) { emitTexCoord2f(e, k); }) &&
                      place(gc, code, AT_NORMAL3FV, [&](Emit& e) { emitNormal3fv(e); });
    if (!made) {
        __glOgFreeCode(code);
        return false;
    }
    gc->immediateCode = code;
    return true;
}

extern "C" void GLPROC __glVcacheFreeCode(GlContext* gc) {
    __glOgFreeCode(gc->immediateCode);
    gc->immediateCode = nullptr;
}

// The generated entry of colour form `form` (0 .. 31, glColor3b first) while
// the colour procedure is the plain clamp, or null.
static_assert(AT_COLOR3F * SLOT_BYTES == GL_IMMEDIATE_COLOR3F_AT && AT_COLOR4F * SLOT_BYTES == GL_IMMEDIATE_COLOR4F_AT,
              "the colour entries' places (vcache.h)");

// glTexCoord2f and glNormal3fv in the tables whose slots hold the immediate
// entries; with `vertices` (the cache on) the vertex entries of the state's
// gather bits over the C++ ones the tables' vertex slots hold.
extern "C" void GLPROC __glVcacheInstallCode(GlContext* gc, GlDispatchTable* const* tables, int count,
                                             bool vertices) {
    GlVertexCache* vc = &gc->vcache;
    uint8_t* code = gc->immediateCode;
    if (!code) return;
    // Installed already (tables change as wholes, or here): nothing to do.
    const auto installed = [&](const GlDispatchTable* t) {
        return t->entry[GL_SLOT_TexCoord2f - GL_FIRST_SLOT] == (GlEntryProc)placeOf(code, AT_TEXCOORD2F) &&
               (!vertices ||
                t->entry[GL_SLOT_Vertex2d - GL_FIRST_SLOT + kVertexForms[0].form] == (GlEntryProc)placeOf(code, AT_VERTEX));
    };
    bool done = !vertices || gc->immediateCodeGather == vc->gather;
    for (int t = 0; t < count; t++) done = done && installed(tables[t]);
    if (done) return;
    const Constants* k = constantsOf(code);
    const GlEntryProc* cxx = __glVcacheEntries(vc->gather);
    if (vertices && gc->immediateCodeGather != vc->gather) {
        __glOgResetArena(gc);
        for (int i = 0; i < VERTEX_FORMS; i++) {
            const GlEntryProc twin = cxx[kVertexForms[i].form];
            // An entry the encoder refused goes to its twin.
            if (!place(gc, code, AT_VERTEX + i, [&](Emit& e) { emitVertex(e, k, kVertexForms[i], vc->gather, twin); }))
                place(gc, code, AT_VERTEX + i, [&](Emit& e) { e.op(GL_OG_Jmp, e.to((const void*)twin)); });
        }
        gc->immediateCodeGather = vc->gather;
    }
    const struct {
        int slot, at;
    } fixed[] = {{GL_SLOT_TexCoord2f, AT_TEXCOORD2F}, {GL_SLOT_Normal3fv, AT_NORMAL3FV}};
    for (int t = 0; t < count; t++) {
        GlEntryProc* entry = tables[t]->entry;
        for (const auto& f : fixed)
            if (entry[f.slot - GL_FIRST_SLOT] == __glImmediateDispatch.entry[f.slot - GL_FIRST_SLOT])
                entry[f.slot - GL_FIRST_SLOT] = (GlEntryProc)placeOf(code, f.at);
        if (!vertices) continue;
        for (int i = 0; i < VERTEX_FORMS; i++) {
            GlEntryProc& slot = entry[GL_SLOT_Vertex2d - GL_FIRST_SLOT + kVertexForms[i].form];
            if (slot == cxx[kVertexForms[i].form]) slot = (GlEntryProc)placeOf(code, AT_VERTEX + i);
        }
    }
}
