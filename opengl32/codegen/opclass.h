// The scheduler's view of an instruction: the registers and pseudo-registers
// (the flags, memory, the x87 stack, control flow) it reads and writes as
// masks, and how it may pair. Shared by the encoder, which describes each
// instruction of a scheduled block as it queues it, and the scheduler.
#pragma once

#include "codegen/codegen.h"

namespace glog {

constexpr GLuint MASK_FLAGS = 1u << 16;
constexpr GLuint MASK_CONTROL = 1u << 17;  // written by jumps; read by every node
constexpr GLuint MASK_MEMORY = 1u << 18;
constexpr GLuint MASK_FPU = 1u << 19;
constexpr GLuint MASK_ALL = 0xFFFFFFFFu;
constexpr GLuint MASK_MMX_ALL = 0xFFu << 8;

// What an op's class implies whatever its operands, and how it pairs.
enum Pairing : uint8_t { PAIR_NEVER, PAIR_ALWAYS, PAIR_TWO_OPERANDS, PAIR_MMX };
// Flags of a queued instruction (GlOgQueued::flags); an op's class carries those
// its op code decides.
// C_IN_PLACE: its bytes stand at the block's code address plus `at` (the
// written order); C_BUFFERED: in the queue's buffer, or written at the close.
enum : GLuint { C_PAIRABLE = 1, C_JCC = 2, C_SHIFT = 4, C_MMX = 8, C_MMX_STORE = 16, C_IN_PLACE = 32, C_BUFFERED = 64 };
struct OpClass {
    GLuint reads, writes;            // fixed registers and pseudo-registers
    GLuint firstRead, firstWritten;  // all ones where the op reads, writes its first operand
    GLuint secondRead;               // of the second operand's own bits, those it reads (not memory for lea)
    uint16_t storeKinds;  // movd, movq: the first operand's kinds that make a store out of an MMX register
    uint8_t pairing, flags;
    uint8_t fixed;   // the masks are the class's whatever the operands (jumps, barriers)
    uint8_t prefix;  // glued to the instruction after it, which then moves nowhere
    // By the first operand's kind: the flags (with C_MMX_STORE), and whether
    // it may pair as bit (second operand's kind); filled by withKinds.
    uint8_t kindFlags[16];
    uint16_t pairKinds[16];
};

constexpr bool isMmxOp(GLuint op) { return op >= GL_OG_Movd && op <= GL_OG_Pxor; }
constexpr bool isShiftOrUnpack(GLuint op) { return op >= GL_OG_Pslld && op <= GL_OG_Punpcklwd; }
constexpr bool isJcc(GLuint op) { return op >= GL_OG_Ja && op <= GL_OG_Jns; }
constexpr bool isSseOp(GLuint op) { return op >= GL_OG_Movups && op <= GL_OG_MovdXmm; }

constexpr OpClass classOf(GLuint op, GLuint t) {
    OpClass c = {MASK_CONTROL, 0, 0, 0, MASK_ALL, 0, PAIR_TWO_OPERANDS, 0, 0, 0, {}, {}};
    if (t & GL_OG_S_FR) c.reads |= MASK_FLAGS;
    if (t & GL_OG_S_FW) c.writes |= MASK_FLAGS;
    const GLuint esp = 1u << GL_OG_ESP, ad = 1u << GL_OG_EAX | 1u << GL_OG_EDX,
                 sd = 1u << GL_OG_ESI | 1u << GL_OG_EDI;
    if (t & GL_OG_S_STACK) c.reads |= esp | MASK_MEMORY, c.writes |= esp | MASK_MEMORY;
    if (t & GL_OG_S_DIVIDE) c.reads |= ad, c.writes |= ad;
    if (t & GL_OG_S_STRING) c.reads |= sd | MASK_MEMORY, c.writes |= sd | MASK_MEMORY;
    if (t & GL_OG_S_FPU) c.reads |= MASK_FPU, c.writes |= MASK_FPU;
    if (t & GL_OG_S_TIMESTAMP) c.writes |= ad;
    if (t & GL_OG_S_CL) c.reads |= 1u << GL_OG_ECX;
    if (t & GL_OG_S_MMXSTATE) c.reads |= MASK_MMX_ALL | MASK_FPU, c.writes |= MASK_MMX_ALL | MASK_FPU;
    if (t & GL_OG_S_DR) c.firstRead = MASK_ALL;
    if (t & GL_OG_S_DW) c.firstWritten = MASK_ALL;
    if (t & GL_OG_S_ADDR) c.secondRead = ~MASK_MEMORY;
    if (t & GL_OG_S_BAR) c.reads = c.writes = MASK_ALL, c.fixed = 1;
    else if (t & GL_OG_S_JCC) c.reads = MASK_ALL, c.writes = MASK_CONTROL, c.fixed = 1;
    c.prefix = (t & GL_OG_S_PREFIX) != 0;
    if (op == GL_OG_Movd || op == GL_OG_Movq) c.storeKinds = 1u << GL_OG_REG32 | 1u << GL_OG_MEM;
    if (isJcc(op)) c.pairing = PAIR_ALWAYS;
    else if (op == GL_OG_Cmp || op == GL_OG_Shl || op == GL_OG_Shr || op == GL_OG_Sar || op == GL_OG_Test ||
             op == GL_OG_Movd || isSseOp(op))
        c.pairing = PAIR_NEVER;
    else if (isMmxOp(op)) c.pairing = PAIR_MMX;
    c.flags = (uint8_t)((isJcc(op) ? (GLuint)C_JCC : 0u) | (isShiftOrUnpack(op) ? (GLuint)C_SHIFT : 0u) |
                        (isMmxOp(op) ? (GLuint)C_MMX : 0u));
    return c;
}

// Scheduling-class names used in the op list.
constexpr GLuint DR = GL_OG_S_DR, DW = GL_OG_S_DW, FR = GL_OG_S_FR, FW = GL_OG_S_FW, JCC = GL_OG_S_JCC,
                 BAR = GL_OG_S_BAR, PREFIX = GL_OG_S_PREFIX, ADDR = GL_OG_S_ADDR, STACK = GL_OG_S_STACK,
                 DIVIDE = GL_OG_S_DIVIDE, STRING = GL_OG_S_STRING, FPU = GL_OG_S_FPU, TIMESTAMP = GL_OG_S_TIMESTAMP,
                 MMXSTATE = GL_OG_S_MMXSTATE, CL = GL_OG_S_CL;

// Register bits by operand kind and code: 32-bit register c -> bit c, 8-bit
// register c -> bit (c & 3), MMX register c -> bit 8 + c (apart from the
// integer registers), XMM register c -> bit 20 + c, memory -> its
// pseudo-register; other kinds none. Kind
// 15 stands for no operand.
constexpr GLuint KIND_NONE = 15;
struct RegisterBits {
    GLuint bits[16][8];
    constexpr RegisterBits() : bits() {
        for (GLuint c = 0; c < 8; c++) {
            bits[GL_OG_REG32][c] = 1u << c;
            bits[GL_OG_REG8][c] = 1u << (c & 3);
            bits[GL_OG_MMX][c] = 1u << (8 + c);
            bits[GL_OG_XMM][c] = 1u << (20 + c);
            bits[GL_OG_MEM][c] = MASK_MEMORY;
        }
    }
};
inline constexpr RegisterBits kRegisterBits;
inline constexpr GlOgNode kNoOperand = {KIND_NONE, {{0}}};

// Whether an op of each pairing may pair, by the kinds of its first and
// second operands: bit (second kind) of [pairing][first kind].
struct PairableKinds {
    uint16_t kinds[4][16];
    constexpr PairableKinds() : kinds() {
        for (GLuint k = 0; k < 16; k++) {
            kinds[PAIR_ALWAYS][k] = 0xFFFF;
            kinds[PAIR_TWO_OPERANDS][k] = k == KIND_NONE ? 0 : (uint16_t)~(1u << KIND_NONE);
            kinds[PAIR_MMX][k] = k == GL_OG_MMX ? (uint16_t)~(1u << GL_OG_MEM) : 0xFFFF;  // not MMX from memory
        }
    }
};
inline constexpr PairableKinds kPairableKinds;

constexpr OpClass withKinds(OpClass c) {
    for (GLuint k = 0; k < 16; k++) {
        c.kindFlags[k] = (uint8_t)(c.flags | ((c.storeKinds >> k & 1) ? (GLuint)C_MMX_STORE : 0u));
        c.pairKinds[k] = kPairableKinds.kinds[c.pairing][k];
    }
    return c;
}
#define GL_OG_OP_CLASS(name, form, a, b, c, d, sched) withKinds(classOf(GL_OG_##name, (sched))),
inline constexpr OpClass kClasses[GL_OG_OP_COUNT] = {GL_OG_OPS(GL_OG_OP_CLASS)};
#undef GL_OG_OP_CLASS

inline GLuint registerMask(const GlOgNode* n) { return kRegisterBits.bits[n->kind & 15][n->reg.code & 7]; }
inline GLuint addressMask(const GlOgNode* m) {
    return (m->mem.base ? registerMask(m->mem.base) : 0) | (m->mem.index ? registerMask(m->mem.index) : 0);
}

// Reads and writes as register masks: the class's fixed ones, the operands'
// registers (or memory) as the class reads and writes them, and the registers
// of their addresses.
// (more: flags of the cell's own, or'ed in.)
inline __attribute__((always_inline)) void describe(GlOgQueued* cell, const OpClass& c, const GlOgNode* dst,
                                                    const GlOgNode* src, bool afterPrefix, GLuint more = 0) {
    const GlOgNode* d = dst ? dst : &kNoOperand;
    const GlOgNode* s = src ? src : &kNoOperand;
    const GLuint dk = d->kind & 15, sk = s->kind & 15;
    cell->flags = (uint8_t)(c.kindFlags[dk] | (c.pairKinds[dk] >> sk & 1) | more);
    if (c.fixed | afterPrefix) {
        cell->reads = afterPrefix ? MASK_ALL : c.reads;
        cell->writes = afterPrefix ? MASK_ALL : c.writes;
        return;
    }
    const GLuint own = kRegisterBits.bits[dk][d->reg.code & 7];
    const GLuint other = kRegisterBits.bits[sk][s->reg.code & 7] & c.secondRead;
    GLuint reads = c.reads | (own & c.firstRead) | other;
    if (dk == GL_OG_MEM) reads |= addressMask(d);
    if (sk == GL_OG_MEM) reads |= addressMask(s);
    // MMX registers alias the x87 stack (an MMX instruction marks it full):
    // x87 instructions stay on their side of every MMX one.
    if ((own | other) & MASK_MMX_ALL) reads |= MASK_FPU;
    cell->reads = reads;
    cell->writes = c.writes | (own & c.firstWritten);
}

constexpr GLuint DATA = ~(MASK_FLAGS | MASK_CONTROL);

// Whether b, right after a, issues beside it: both pairable, a not a jump, not
// two shifts or unpacks, no register both write, and b reads nothing a writes
// (a jump may take the flags a sets), nor a anything b writes.
inline bool issueTogether(const GlOgQueued* a, const GlOgQueued* b) {
    if ((a->flags & (C_PAIRABLE | C_JCC)) != C_PAIRABLE || !(b->flags & C_PAIRABLE) || (a->flags & b->flags & C_SHIFT))
        return false;
    if ((a->writes & b->writes) | (b->writes & a->reads & DATA)) return false;
    return (b->flags & C_JCC) || !(a->writes & b->reads & DATA);
}

// Whether neither of two instructions depends on the other: no register
// written by one and read or written by the other.
inline bool independent(const GlOgQueued* a, const GlOgQueued* b) {
    return !((b->writes & (a->reads | a->writes)) | (a->writes & b->reads));
}

}  // namespace glog
