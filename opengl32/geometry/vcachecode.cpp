// Generated immediate-mode entries: per context, with the addresses of its
// current attributes and vertex cache in the instructions, so that an entry
// reads no thread record. glColor3f and glColor4f (while the colour
// procedure is the plain clamp), glTexCoord2f and glNormal3fv, and the
// vertex cache's glVertex2f, 2fv, 2i, 3f and 3fv entries of the state's
// gather bits. Each reads its argument words at once (the 32-bit calling
// convention puts them side by side above the return address; glColor3f
// and glVertex3f load the word above theirs and mask it off) and stores
// what its C++ twin stores: clamp3f and clamp4f in vertex.cpp,
// __glImmTexCoord2f, __glImmNormal3fv, and the CacheForms entries of
// vcacheentry.cpp, to which a full cache (or a vertex outside
// glBegin/glEnd) jumps with its arguments as they came.
//
// The entries lie at fixed places of one code page made with the context:
// the vertex entries are written again in place when the gather bits
// change, so that a table holding them never points at stale code.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <initializer_list>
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
static_assert(AT_VERTEX + VERTEX_FORMS == 9, "the code map's names");

// Constants on the page, 16-byte aligned.
struct Constants {
    GLuint mask3[4];     // ~0, ~0, ~0, 0
    GLfloat w1[4];       // 0, 0, 0, 1
    GLfloat ones[4];
    GLfloat zeros[4];
};

// ---- Encoding: SSE and integer instructions on absolute addresses, the
// stack and EAX/ECX-based operands.
struct Emit {
    uint8_t* p;
    void b(std::initializer_list<int> bytes) {
        for (int x : bytes) *p++ = (uint8_t)x;
    }
    void d(const void* a) { u32((uint32_t)(uintptr_t)a); }
    void u32(uint32_t v) { memcpy(p, &v, 4), p += 4; }
    // prefix 0F op, register xmm with an absolute address
    void sseAbs(int prefix, int op, int xmm, const void* a) {
        if (prefix) b({prefix});
        b({0x0F, op, (xmm << 3) | 5});
        d(a);
    }
    // prefix 0F op, xmm with [esp + disp8]
    void sseStack(int prefix, int op, int xmm, int disp) {
        if (prefix) b({prefix});
        b({0x0F, op, 0x44 | (xmm << 3), 0x24, disp});
    }
    // prefix 0F op, xmm with [base + disp8] (base 0 EAX, 1 ECX)
    void sseBase(int prefix, int op, int xmm, int base, int disp) {
        if (prefix) b({prefix});
        if (disp) b({0x0F, op, 0x40 | (xmm << 3) | base, disp});
        else b({0x0F, op, (xmm << 3) | base});
    }
    void sseRegs(int op, int dst, int src) { b({0x0F, op, 0xC0 | (dst << 3) | src}); }
    void ret(int bytes) { b({0xC2, bytes & 0xFF, bytes >> 8}); }
};
enum {
    MOVUPS_LOAD = 0x10, MOVUPS_STORE = 0x11, MOVHPS_LOAD = 0x16, MOVAPS_LOAD = 0x28, ANDPS = 0x54, ORPS = 0x56,
    XORPS = 0x57, ADDPS = 0x58, MULPS = 0x59, CVTDQ2PS = 0x5B, MINPS = 0x5D, MAXPS = 0x5F, UNPCKLPS = 0x14,
    MOVLHPS = 0x16, MOVQ_LOAD = 0x7E,
    F2 = 0xF2, F3 = 0xF3,
};

const Constants* constantsOf(uint8_t* code) { return (const Constants*)(code + CONSTANTS); }

// XMM0 = the colour as given: stored, clamped and scaled as
// __glStoreColorWords does.
void emitColorTail(Emit& e, GlContext* gc, const Constants* k, int argBytes) {
    e.sseAbs(0, MOVUPS_STORE, 0, gc->current.color);
    e.sseAbs(0, MOVAPS_LOAD, 1, k->ones);
    e.sseRegs(MINPS, 1, 0);
    e.sseRegs(XORPS, 2, 2);
    e.sseRegs(MAXPS, 2, 1);
    e.sseAbs(0, MOVUPS_LOAD, 1, __glColorScales(gc));
    e.sseRegs(MULPS, 2, 1);
    e.sseAbs(0, ADDPS, 2, k->zeros);
    e.sseAbs(0, MOVUPS_STORE, 2, gc->current.scaledColor);
    e.ret(argBytes);
}

void emitColor3f(Emit& e, GlContext* gc, const Constants* k) {
    e.sseStack(0, MOVUPS_LOAD, 0, 4);  // r, g, b and the word above
    e.sseAbs(0, ANDPS, 0, k->mask3);
    e.sseAbs(0, ORPS, 0, k->w1);
    emitColorTail(e, gc, k, 12);
}

void emitColor4f(Emit& e, GlContext* gc, const Constants* k) {
    e.sseStack(0, MOVUPS_LOAD, 0, 4);
    emitColorTail(e, gc, k, 16);
}

void emitTexCoord2f(Emit& e, GlContext* gc, const Constants* k) {
    e.sseStack(F2, 0x10, 0, 4);  // movsd: s, t; the upper half cleared
    e.sseAbs(0, MOVHPS_LOAD, 0, k->w1 + 2);
    e.sseAbs(0, MOVUPS_STORE, 0, gc->current.texCoord);
    e.ret(8);
}

void emitNormal3fv(Emit& e, GlContext* gc) {
    e.b({0x8B, 0x4C, 0x24, 0x04});  // mov ecx, [esp + 4]
    e.sseBase(F2, 0x10, 6, 1, 0);   // movsd xmm6, [ecx]
    e.sseBase(F3, 0x10, 7, 1, 8);   // movss xmm7, [ecx + 8]
    e.sseAbs(F2, 0x11, 6, gc->current.normal);
    e.sseAbs(F3, 0x11, 7, gc->current.normal + 2);
    e.ret(4);
}

// A vertex entry: EAX = the next entry; a full cache jumps to the C++ entry
// `cxx` of the form, which flushes (or stores nothing outside glBegin/glEnd).
void emitVertex(Emit& e, GlContext* gc, const Constants* k, const VertexForm& f, GLuint gather, GlEntryProc cxx) {
    GlVertexCache* vc = &gc->vcache;
    if (f.kind == FLOAT_VECTOR) e.b({0x8B, 0x4C, 0x24, 0x04});  // mov ecx, [esp + 4]
    e.b({0xA1}), e.d(&vc->next);                                  // mov eax, next
    e.b({0x3B, 0x05}), e.d(&vc->full);                            // cmp eax, full
    e.b({0x0F, 0x84});                                            // je cxx
    e.u32((uint32_t)((uintptr_t)cxx - ((uintptr_t)e.p + 4)));
    // XMM0 = x, y, z, w.
    switch (f.kind) {
    case INTS:
        e.sseStack(F3, MOVQ_LOAD, 0, 4);
        e.sseRegs(CVTDQ2PS, 0, 0);
        e.sseAbs(0, MOVHPS_LOAD, 0, k->w1 + 2);
        break;
    case FLOATS:
        if (f.size == 2) {
            e.sseStack(F2, 0x10, 0, 4);
            e.sseAbs(0, MOVHPS_LOAD, 0, k->w1 + 2);
        } else {
            e.sseStack(0, MOVUPS_LOAD, 0, 4);
            e.sseAbs(0, ANDPS, 0, k->mask3);
            e.sseAbs(0, ORPS, 0, k->w1);
        }
        break;
    case FLOAT_VECTOR:
        e.sseBase(F2, 0x10, 0, 1, 0);  // movsd xmm0, [ecx]
        if (f.size == 2) {
            e.sseAbs(0, MOVHPS_LOAD, 0, k->w1 + 2);
        } else {
            e.sseBase(F3, 0x10, 1, 1, 8);  // movss xmm1, [ecx + 8]
            e.sseAbs(0, UNPCKLPS, 1, k->ones);
            e.sseRegs(MOVLHPS, 0, 1);
        }
        break;
    }
    e.sseBase(0, MOVUPS_STORE, 0, 0, 0);                          // obj
    e.b({0x8D, 0x88}), e.u32(sizeof(GlVertex));                  // lea ecx, [eax + 148]
    e.b({0x89, 0x0D}), e.d(&vc->next);                            // mov next, ecx
    e.b({0xC7, 0x40, (int)offsetof(GlVertex, flags)}), e.u32((GLuint)(f.size - 1) << 10);
    if (f.size > 2) e.b({0x83, 0x0D}), e.d(&vc->sizesSeen), e.b({1 << (f.size - 2)});  // or sizesSeen, imm8
    if (gather & GL_GATHER_NORMAL) {
        e.sseAbs(F2, 0x10, 6, gc->current.normal);
        e.sseBase(F2, 0x11, 6, 0, (int)offsetof(GlVertex, normal));
        e.sseAbs(F3, 0x10, 6, gc->current.normal + 2);
        e.sseBase(F3, 0x11, 6, 0, (int)offsetof(GlVertex, normal) + 8);
    }
    if (gather & GL_GATHER_COLOR) {
        e.sseAbs(0, MOVUPS_LOAD, 7, gc->current.scaledColor);
        e.sseBase(0, MOVUPS_STORE, 7, 0, (int)offsetof(GlVertex, frontColor));
    }
    if (gather & GL_GATHER_INDEX) {
        e.b({0x8B, 0x0D}), e.d(&gc->current.index);                            // mov ecx, index
        e.b({0x89, 0x48, (int)offsetof(GlVertex, frontColor)});                // mov [eax + frontColor], ecx
    }
    if (gather & GL_GATHER_TEX) {
        e.sseAbs(0, MOVUPS_LOAD, 7, gc->current.texCoord);
        e.sseBase(0, MOVUPS_STORE, 7, 0, (int)offsetof(GlVertex, texCoord));
    }
    if (!(gather & GL_GATHER_NO_EDGE)) {
        e.b({0x8A, 0x0D}), e.d(&gc->current.edgeFlag);             // mov cl, edge flag (low byte)
        e.b({0x88, 0x48, (int)offsetof(GlVertex, edgeFlag)});      // mov [eax + edgeFlag], cl
    }
    e.ret(f.kind == FLOAT_VECTOR ? 4 : 4 * f.size);
}
static_assert(offsetof(GlVertex, frontColor) < 128 && offsetof(GlVertex, edgeFlag) < 128, "disp8 fields");

uint8_t* placeOf(uint8_t* code, int at) { return code + at * SLOT_BYTES; }

// Writes an entry at its place.
template <class Make>
void place(uint8_t* code, int at, Make make) {
    Emit e{placeOf(code, at)};
    make(e);
    if (e.p > placeOf(code, at + 1)) abort();  // SLOT_BYTES holds the longest
}

}  // namespace

// The page and its fixed entries; the vertex entries wait for the gather bits.
extern "C" void GLPROC __glVcacheMakeCode(GlContext* gc) {
    GlVertexCache* vc = &gc->vcache;
    if (__glGeneratedEntriesOff < 0) {
        const char* s = getenv("__GL_CXX_ENTRIES");
        __glGeneratedEntriesOff = s && strtol(s, nullptr, 10) != 0;
    }
    if (__glGeneratedEntriesOff || vc->code) return;
    uint8_t* code = __glOgAllocCode(CODE_BYTES);
    if (!code) return;
    memset(code, 0xCC, CONSTANTS);
    Constants* k = (Constants*)(code + CONSTANTS);
    *k = Constants{{~0u, ~0u, ~0u, 0u}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}};
    place(code, AT_COLOR3F, [&](Emit& e) { emitColor3f(e, gc, k); });
    place(code, AT_COLOR4F, [&](Emit& e) { emitColor4f(e, gc, k); });
    place(code, AT_TEXCOORD2F, [&](Emit& e) { emitTexCoord2f(e, gc, k); });
    place(code, AT_NORMAL3FV, [&](Emit& e) { emitNormal3fv(e, gc); });
    vc->code = code;
    vc->codeGather = ~0u;
}

extern "C" void GLPROC __glVcacheFreeCode(GlContext* gc) {
    __glOgFreeCode(gc->vcache.code);
    gc->vcache.code = nullptr;
}

// The generated entry of colour form `form` (0 .. 31, glColor3b first) while
// the colour procedure is the plain clamp, or null.
extern "C" GlEntryProc GLPROC __glVcacheColorCode(GlContext* gc, int form) {
    uint8_t* code = gc->vcache.code;
    if (!code) return nullptr;
    if (form == GL_SLOT_Color3f - GL_SLOT_Color3b) return (GlEntryProc)placeOf(code, AT_COLOR3F);
    if (form == GL_SLOT_Color4f - GL_SLOT_Color3b) return (GlEntryProc)placeOf(code, AT_COLOR4F);
    return nullptr;
}

// glTexCoord2f and glNormal3fv in the tables whose slots hold the immediate
// entries; with `vertices` (the cache on) the vertex entries of the state's
// gather bits over the C++ ones the tables' vertex slots hold.
extern "C" void GLPROC __glVcacheInstallCode(GlContext* gc, GlDispatchTable* const* tables, int count,
                                             bool vertices) {
    GlVertexCache* vc = &gc->vcache;
    uint8_t* code = vc->code;
    if (!code) return;
    // Installed already (tables change as wholes, or here): nothing to do.
    const auto installed = [&](const GlDispatchTable* t) {
        return t->entry[GL_SLOT_TexCoord2f - GL_FIRST_SLOT] == (GlEntryProc)placeOf(code, AT_TEXCOORD2F) &&
               (!vertices ||
                t->entry[GL_SLOT_Vertex2d - GL_FIRST_SLOT + kVertexForms[0].form] == (GlEntryProc)placeOf(code, AT_VERTEX));
    };
    bool done = !vertices || vc->codeGather == vc->gather;
    for (int t = 0; t < count; t++) done = done && installed(tables[t]);
    if (done) return;
    const Constants* k = constantsOf(code);
    const GlEntryProc* cxx = __glVcacheEntries(vc->gather);
    if (vertices && vc->codeGather != vc->gather) {
        for (int i = 0; i < VERTEX_FORMS; i++)
            place(code, AT_VERTEX + i, [&](Emit& e) {
                emitVertex(e, gc, k, kVertexForms[i], vc->gather, cxx[kVertexForms[i].form]);
            });
        vc->codeGather = vc->gather;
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

// The entries in the benchmark's code map (as __glVertexProgramsWriteCodeMap):
// "immediate-entry.NAME", each with a file of its bytes.
extern "C" void GLPROC __glVcacheWriteCodeMap(GlContext* gc, FILE* map, const char* path) {
    uint8_t* code = gc->vcache.code;
    if (!code) return;
    static const char* const names[AT_VERTEX + VERTEX_FORMS] = {"color3f",  "color4f",  "texcoord2f",
                                                                "normal3fv", "vertex2f", "vertex2fv",
                                                                "vertex2i", "vertex3f", "vertex3fv"};
    for (int at = 0; at < AT_VERTEX + VERTEX_FORMS; at++) {
        const uint8_t* start = placeOf(code, at);
        char bin[4096];
        snprintf(bin, sizeof bin, "%s.entry.%d.bin", path, at);
        if (FILE* f = fopen(bin, "wb")) {
            fwrite(start, 1, SLOT_BYTES, f);
            fclose(f);
        }
        fprintf(map, "%lx %lx immediate-entry.%s %s %lx\n", (unsigned long)(uintptr_t)start,
                (unsigned long)(uintptr_t)(start + SLOT_BYTES), names[at], bin, (unsigned long)(uintptr_t)start);
    }
}
