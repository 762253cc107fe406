// Instruction scheduler: the nodes of a block are placed into pairs of slots (the
// two pipes of a dual-issue processor), each as early as its dependences allow,
// then encoded in slot order.
//
// Dependences are tracked as register masks with pseudo-registers for the flags,
// memory, the x87 stack and control flow, so that no reordering changes what the
// block computes: a load never passes a store, a flag writer never lands between a
// compare and its jump, no x87 instruction passes an MMX one, and nothing crosses
// a jump, call or prefix.

#include <stdio.h>
#include <string.h>
#include <iterator>
#include <map>
#include "codegen/codegen.h"

namespace {

constexpr GLuint MASK_FLAGS = 1u << 16;
constexpr GLuint MASK_CONTROL = 1u << 17;  // written by jumps; read by every node
constexpr GLuint MASK_MEMORY = 1u << 18;
constexpr GLuint MASK_FPU = 1u << 19;
constexpr GLuint MASK_ALL = 0xFFFFFFFFu;
constexpr GLuint MASK_MMX_ALL = 0xFFu << 8;
constexpr GLuint BLOCK_LIMIT = 990;

struct Masks {
    GLuint reads, writes;
};

// What an op's class implies whatever its operands, and how it pairs.
enum Pairing : uint8_t { PAIR_NEVER, PAIR_ALWAYS, PAIR_TWO_OPERANDS, PAIR_MMX };
struct OpClass {
    GLuint reads, writes;  // fixed registers and pseudo-registers
    uint16_t sched;
    uint8_t pairing;
};

bool isMmxOp(GLuint op) { return op >= GL_OG_Movd && op <= GL_OG_Pxor; }
bool isShiftOrUnpack(GLuint op) { return op >= GL_OG_Pslld && op <= GL_OG_Punpcklwd; }
bool isJcc(GLuint op) { return op >= GL_OG_Ja && op <= GL_OG_Jns; }

OpClass classOf(GLuint op) {
    const GLuint t = __glOgOpTable[op].sched;
    OpClass c = {MASK_CONTROL, 0, (uint16_t)t, PAIR_TWO_OPERANDS};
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
    if (isJcc(op)) c.pairing = PAIR_ALWAYS;
    else if (op == GL_OG_Cmp || op == GL_OG_Shl || op == GL_OG_Shr || op == GL_OG_Sar || op == GL_OG_Test ||
             op == GL_OG_Movd)
        c.pairing = PAIR_NEVER;
    else if (isMmxOp(op)) c.pairing = PAIR_MMX;
    return c;
}

// Made once, on first use.
const OpClass* opClasses() {
    static const struct Table {
        OpClass c[GL_OG_OP_COUNT];
        Table() {
            for (GLuint op = 0; op < GL_OG_OP_COUNT; op++) c[op] = classOf(op);
        }
    } table;
    return table.c;
}

// Register bits: 32-bit register c -> bit c, 8-bit register c -> bit (c & 3),
// MMX register c -> bit 8 + c (apart from the integer registers).
GLuint registerMask(const GlOgNode* n) {
    if (!n) return 0;
    switch (n->kind) {
    case GL_OG_REG32: return 1u << n->reg.code;
    case GL_OG_REG8: return 1u << (n->reg.code & 3);
    case GL_OG_MMX: return 1u << (8 + n->reg.code);
    default: return 0;
    }
}

// An operand's own register (or memory) and the registers its address reads.
struct Operand {
    GLuint own, address;
    bool memory, mmx;
};
Operand operandOf(const GlOgNode* n) {
    Operand o = {0, 0, false, false};
    if (!n) return o;
    if (n->kind == GL_OG_MEM) {
        o.own = MASK_MEMORY;
        o.address = registerMask(n->mem.base) | registerMask(n->mem.index);
        o.memory = true;
    } else {
        o.own = registerMask(n);
        o.mmx = n->kind == GL_OG_MMX;
    }
    return o;
}

Masks masksOf(const OpClass& c, const GlOgNode* dst, const GlOgNode* src, bool afterPrefix) {
    if ((c.sched & GL_OG_S_BAR) || afterPrefix) return {MASK_ALL, MASK_ALL};
    if (c.sched & GL_OG_S_JCC) return {MASK_ALL, MASK_CONTROL};
    const Operand d = operandOf(dst), s = operandOf(src);
    Masks m = {c.reads | d.address | s.address, c.writes};
    if (c.sched & GL_OG_S_DR) m.reads |= d.own;
    if (c.sched & GL_OG_S_DW) m.writes |= d.own;
    m.reads |= s.memory && (c.sched & GL_OG_S_ADDR) ? 0u : s.own;
    // MMX registers alias the x87 stack (an MMX instruction marks it full):
    // x87 instructions stay on their side of every MMX one.
    if (d.mmx || s.mmx) m.reads |= MASK_FPU;
    return m;
}

bool isMem(const GlOgNode* n) { return n && n->kind == GL_OG_MEM; }

bool pairable(const OpClass& c, const GlOgNode* first, const GlOgNode* second) {
    switch (c.pairing) {
    case PAIR_ALWAYS: return true;
    case PAIR_TWO_OPERANDS: return first && second;
    case PAIR_MMX: return !(first && first->kind == GL_OG_MMX && isMem(second));
    default: return false;
    }
}
// movd or movq out of an MMX register: waits for the pair before it.
bool isMmxStore(const GlOgNode* n) {
    const GLuint op = n->insn.op;
    if (op != GL_OG_Movd && op != GL_OG_Movq) return false;
    return n->insn.first && (n->insn.first->kind == GL_OG_REG32 || isMem(n->insn.first));
}

// A placed node with what the placement asks of it.
struct Slot {
    GlOgNode* node;
    Masks m;
    bool pairable, jcc, shiftOrUnpack, mmx, mmxStore;
};

constexpr GLuint DATA = ~(MASK_FLAGS | MASK_CONTROL);

// Null slots are empty: nothing depends on them.
bool depends(const Slot* a, const Slot* b) { return b && (b->m.writes & a->m.reads); }
// As depends, but the flags and control do not count: the pair's second pipe may
// take a jump on the flags its partner sets.
bool dependsOnData(const Slot* a, const Slot* b) { return b && !a->jcc && (b->m.writes & a->m.reads & DATA); }
bool independent(const Slot* a, const Slot* b) {
    return !b || !((b->m.writes & (a->m.reads | a->m.writes)) | (a->m.writes & b->m.reads));
}
bool mayPair(const Slot* a, const Slot* b) {
    if (!b) return true;
    if (a->shiftOrUnpack && b->shiftOrUnpack) return false;
    return !((a->m.writes & b->m.writes) | (a->m.writes & b->m.reads & DATA));
}

// Sized to its block: a node lands at most four slots past the last used one,
// and placement looks up to six past it (the slot array has one more, always
// empty, so that no look needs a bound).
struct Schedule {
    Slot** slots;
    Slot* cells;
    int size;
    int count;
};

constexpr int slotsFor(GLuint length) { return 4 * (int)length + 8; }
constexpr GLuint LOCAL_BLOCK = 256;

int placePairable(Schedule* s, const Slot* n) {
    Slot** const slots = s->slots;
    int pos = -1;
    for (int i = (s->count + 1) | 1; i >= 0; i--) {
        if (!independent(n, slots[i + 1])) break;
        if (!slots[i] && mayPair(n, slots[i ^ 1]) && ((i & 1) == 0 || !dependsOnData(n, slots[i - 1]))) pos = i;
    }
    if (n->mmx && (pos & 1) == 0 && !slots[pos + 1]) pos++;
    return pos;
}

int placeOther(Schedule* s, const Slot* n) {
    Slot** const slots = s->slots;
    int pos = -1;
    for (int i = (s->count + 4) & ~1; i >= 0; i -= 2) {
        if (!independent(n, slots[i + 1]) || !independent(n, slots[i + 2])) break;
        if (n->mmxStore && i >= 2 && (depends(n, slots[i - 1]) || depends(n, slots[i - 2]))) continue;
        if (!slots[i] && mayPair(n, slots[i + 1])) pos = i;
    }
    return pos;
}

// Whether b, right after a, issues beside it: both pairable, a not a jump, not
// two shifts or unpacks, no register both write, and b reads nothing a writes
// (a jump may take the flags a sets), nor a anything b writes.
bool issueTogether(bool aPairable, bool aJcc, bool aShift, Masks a, bool bPairable, bool bJcc, bool bShift, Masks b) {
    if (!aPairable || !bPairable || aJcc || (aShift && bShift)) return false;
    if ((a.writes & b.writes) | (b.writes & a.reads & DATA)) return false;
    return bJcc || !(a.writes & b.reads & DATA);
}
bool issueTogether(const Slot* a, const Slot* b) {
    return issueTogether(a->pairable, a->jcc, a->shiftOrUnpack, a->m, b->pairable, b->jcc, b->shiftOrUnpack, b->m);
}

// __glOgCountPairs over n slots, given as pointers or in place.
GLuint countPairs(Slot* const* order, const Slot* cells, int n) {
    GLuint pairs = 0;
    for (int i = 0; i + 1 < n;) {
        if (order ? issueTogether(order[i], order[i + 1]) : issueTogether(&cells[i], &cells[i + 1])) pairs++, i += 2;
        else i++;
    }
    return pairs;
}

// Every queued node is an instruction: one that encodes to nothing had a form
// the encoder does not take, which the generator learns at the block's close.
uint8_t* encodeNode(GlContext* gc, uint8_t* out, GlOgNode* n) {
    uint8_t* const end = __glOgEncode(gc, out, n);
    if (end == out) gc->og.gen.refused = 1;
    return end;
}

uint8_t* encodeInOrder(GlContext* gc, uint8_t* out, GlOgNode* head) {
    for (GlOgNode* n = head; n; n = n->insn.next) out = encodeNode(gc, out, n);
    return out;
}

}  // namespace

GLint __glOgScheduleBlocks = 1;  // C linkage by its declaration

void __glOgPairInfo(GLuint op, const GlOgNode* first, const GlOgNode* second, GlOgPairInfo* info) {
    const OpClass& c = opClasses()[op];
    const Masks m = masksOf(c, first, second, false);
    info->reads = m.reads;
    info->writes = m.writes;
    info->op = (uint16_t)op;
    info->pairable = pairable(c, first, second);
}

// As the scheduler places b in the odd slot beside a: both pairable, a not a
// jump, may-pair and no data dependence of b on a (a jump may take the flags
// a sets).
GLboolean __glOgIssueTogether(const GlOgPairInfo* a, const GlOgPairInfo* b) {
    return issueTogether(a->pairable, isJcc(a->op), isShiftOrUnpack(a->op), {a->reads, a->writes}, b->pairable,
                         isJcc(b->op), isShiftOrUnpack(b->op), {b->reads, b->writes});
}

GLuint __glOgCountPairs(const GlOgPairInfo* run, GLuint n) {
    GLuint pairs = 0;
    for (GLuint i = 0; i + 1 < n;) {
        if (__glOgIssueTogether(&run[i], &run[i + 1])) pairs++, i += 2;
        else i++;
    }
    return pairs;
}

void __glOgQueueNode(GlContext* gc, GlOgNode* node) {
    GlOgGen* g = &gc->og.gen;
    node->insn.next = nullptr;
    if (g->queueTail) g->queueTail->insn.next = node;
    else g->queueHead = node;
    g->queueTail = node;
    g->queueLength++;
}

uint8_t* __glOgFlushSchedule(GlContext* gc, uint8_t* out) {
    GlOgGen* g = &gc->og.gen;
    GlOgNode* head = g->queueHead;
    const GLuint length = g->queueLength;
    g->queueHead = g->queueTail = nullptr;
    g->queueLength = 0;
    if (!head) return out;
    // A block beyond the slot array keeps its order.
    if (length > BLOCK_LIMIT) return encodeInOrder(gc, out, head);
    const int size = slotsFor(length);
    const size_t slotBytes = (size + 1) * sizeof(Slot*);
    const size_t bytes = slotBytes + length * sizeof(Slot);
    // Blocks of the usual length schedule on the stack; only the slots need clearing.
    alignas(8) uint8_t local[(slotsFor(LOCAL_BLOCK) + 1) * sizeof(Slot*) + LOCAL_BLOCK * sizeof(Slot)];
    uint8_t* memory = length <= LOCAL_BLOCK ? local : (uint8_t*)gc->imports.alloc(gc, bytes);
    if (!memory) return encodeInOrder(gc, out, head);
    memset(memory, 0, slotBytes);
    Schedule schedule = {(Slot**)memory, (Slot*)(memory + slotBytes), size, 0};
    Schedule* s = &schedule;
    const OpClass* classes = opClasses();
    int used = 0;
    bool afterPrefix = false;
    for (GlOgNode* n = head; n; n = n->insn.next) {
        Slot* cell = &s->cells[used++];
        const GLuint op = n->insn.op;
        const OpClass& c = classes[op];
        cell->node = n;
        cell->m = masksOf(c, n->insn.first, n->insn.second, afterPrefix);
        afterPrefix = c.sched & GL_OG_S_PREFIX;
        cell->pairable = pairable(c, n->insn.first, n->insn.second);
        cell->jcc = isJcc(op);
        cell->shiftOrUnpack = isShiftOrUnpack(op);
        cell->mmx = isMmxOp(op);
        cell->mmxStore = isMmxStore(n);
        const int pos = cell->pairable ? placePairable(s, cell) : placeOther(s, cell);
        if (pos < 0 || pos >= size - 6) {  // cannot happen by the bound above; keep the order if it does
            if (memory != local) gc->imports.free(gc, memory);
            return encodeInOrder(gc, out, head);
        }
        s->slots[pos] = cell;
        if (pos + 1 > s->count) s->count = pos + 1;
    }
    // The processor pairs greedily in code order, which empty slots can put out of
    // step with the placement: the block keeps its written order unless the placed
    // one issues as many pairs or more.
    int k = 0;
    for (int i = 0; i < s->count; i++)
        if (s->slots[i]) s->slots[k++] = s->slots[i];
    if (countPairs(s->slots, nullptr, used) >= countPairs(nullptr, s->cells, used)) {
        for (int i = 0; i < used; i++) out = encodeNode(gc, out, s->slots[i]->node);
    } else {
        out = encodeInOrder(gc, out, head);
    }
    if (memory != local) gc->imports.free(gc, memory);
    return out;
}

// ---- The pair map of the benchmark's profile: every instruction written
// since recording began, by address (a rewritten area replaces what lay
// there), and for each whether the next one issues beside it.
namespace {
struct Recorded {
    GLuint bytes;
    GlOgPairInfo info;
};
std::map<uintptr_t, Recorded>* recorded;

void record(GlContext*, const uint8_t* at, const uint8_t* end, GLuint op, const GlOgNode* first,
            const GlOgNode* second) {
    const uintptr_t a = (uintptr_t)at, e = (uintptr_t)end;
    auto i = recorded->lower_bound(a);
    if (i != recorded->begin() && std::prev(i)->first + std::prev(i)->second.bytes > a) i--;
    while (i != recorded->end() && i->first < e) i = recorded->erase(i);
    Recorded& r = (*recorded)[a];
    r.bytes = (GLuint)(e - a);
    __glOgPairInfo(op, first, second, &r.info);
}
}  // namespace

extern "C" void GLPROC __glOgRecordPairs(void) {
    if (!recorded) recorded = new std::map<uintptr_t, Recorded>;
    __glOgEncodeHook = record;
}

// "address bytes paired" a line; paired 1 for the first of two adjacent
// instructions that issue together (in order, each taken once).
extern "C" void GLPROC __glOgWritePairMap(const char* path) {
    FILE* f = recorded && path ? fopen(path, "w") : nullptr;
    if (!f) return;
    const Recorded* previous = nullptr;
    uintptr_t previousEnd = 0;
    bool taken = false;  // the previous instruction is the second of a pair
    for (auto i = recorded->begin(); i != recorded->end(); ++i) {
        const bool adjacent = previous && previousEnd == i->first;
        const auto next = std::next(i);
        const bool paired = !(adjacent && taken) && next != recorded->end() &&
                            next->first == i->first + i->second.bytes &&
                            __glOgIssueTogether(&i->second.info, &next->second.info);
        fprintf(f, "%lx %u %d\n", (unsigned long)i->first, i->second.bytes, paired ? 1 : 0);
        taken = paired;
        previous = &i->second;
        previousEnd = i->first + i->second.bytes;
    }
    fclose(f);
}
