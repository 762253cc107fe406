// Instruction scheduler: the instructions of a block, queued by the encoder with
// their bytes and masks, are placed into pairs of slots (the two pipes of a
// dual-issue processor), each as early as its dependences allow, then written
// in slot order.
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
#include "codegen/opclass.h"

namespace {

using namespace glog;
typedef GlOgQueued Cell;

// Null slots are empty: nothing depends on them.
inline bool depends(const Cell* a, const Cell* b) { return b && (b->writes & a->reads); }
// As depends, but the flags and control do not count: the pair's second pipe may
// take a jump on the flags its partner sets.
inline bool dependsOnData(const Cell* a, const Cell* b) {
    return b && !(a->flags & C_JCC) && (b->writes & a->reads & DATA);
}
inline bool mayPair(const Cell* a, const Cell* b) {
    if (!b) return true;
    if (a->flags & b->flags & C_SHIFT) return false;
    return !((a->writes & b->writes) | (a->writes & b->reads & DATA));
}

// __glOgCountPairs over n cells.
GLuint countPairs(const Cell* cells, int n) {
    GLuint pairs = 0;
    for (int i = 0; i + 1 < n;) {
        if (glog::issueTogether(&cells[i], &cells[i + 1])) pairs++, i += 2;
        else i++;
    }
    return pairs;
}

// A node written at the close: one that encodes to nothing had a form the
// encoder does not take, which the generator learns at the block's close.
inline uint8_t* writeNode(GlContext* gc, uint8_t* out, const GlOgNode* n) {
    uint8_t* const end = __glOgWrite(gc, out, n->insn.op, n->insn.first, n->insn.second);
    if (end == out) gc->og.gen.refused = 1;
    return end;
}

// A queued instruction at out: its bytes, told to the hook with its node; or
// written from its node.
inline uint8_t* emit(GlContext* gc, const uint8_t* bytes, uint8_t* out, const Cell* q) {
    GLuint k = q->bytes;
    if (!k) return writeNode(gc, out, q->node);
    const uint8_t* p = bytes + q->at;
    uint8_t* const d = out + k;
    // Whole words first, the last four bytes as a word ending at the end.
    if (k >= 4) {
        uint32_t w;
        for (GLuint i = 0; i + 4 < k; i += 4) memcpy(&w, p + i, 4), memcpy(out + i, &w, 4);
        memcpy(&w, p + k - 4, 4), memcpy(d - 4, &w, 4);
    } else {
        out[0] = p[0];
        if (k > 1) out[1] = p[1];
        if (k > 2) out[2] = p[2];
    }
    if (__glOgEncodeHook && q->node)
        __glOgEncodeHook(gc, out, d, q->node->insn.op, q->node->insn.first, q->node->insn.second);
    return d;
}

// Whether some node is independent of the one before it (else the block is
// a chain).
inline bool loose(const Cell* cells, int n) {
    for (int i = 1; i < n; i++)
        if (independent(&cells[i], &cells[i - 1])) return true;
    return false;
}

// The slots: each node lands at most four past the last used one, and the
// placement looks up to six past it, so a block of n nodes stays within
// 4n + 8 slots (and one more, always empty, so that no look needs a bound).
constexpr int slotsFor(GLuint length) { return 4 * (int)length + 8; }
constexpr GLuint LOCAL_BLOCK = 256;

// Placing a node: the slots it may take lie above the highest slot holding a
// node it depends on or that depends on it (the wall); of those, the lowest
// that may take it. A pairable node takes any slot beside a partner it may
// pair with (in the odd one only when it does not need its partner's data);
// another node an even slot, its odd one beside it free or a partner it may
// pair with, and an MMX store not straight after a node it reads from.
// Slots below the first hole are all taken.
inline int wallOf(Cell* const* slots, int count, const Cell* n) {
    const GLuint touched = n->reads | n->writes, written = n->writes;
    for (int j = count - 1; j >= 0; j--) {
        const Cell* b = slots[j];
        if (b && ((b->writes & touched) | (b->reads & written))) return j;
    }
    return -1;
}

inline int placePairable(Cell* const* slots, int wall, int firstHole, const Cell* n) {
    int i = wall > firstHole ? wall : firstHole;
    for (;; i++) {
        if (slots[i]) continue;
        if (i & 1) {
            const Cell* partner = slots[i - 1];
            if (mayPair(n, partner) && !dependsOnData(n, partner)) break;
        } else if (mayPair(n, slots[i + 1])) {
            break;
        }
    }
    if ((n->flags & C_MMX) && !(i & 1) && !slots[i + 1]) i++;
    return i;
}

inline int placeOther(Cell* const* slots, int wall, int firstHole, const Cell* n) {
    const int low = (wall + 2) & ~1, hole = (firstHole + 1) & ~1;
    for (int i = low > hole ? low : hole;; i += 2) {
        if (slots[i] || !mayPair(n, slots[i + 1])) continue;
        if ((n->flags & C_MMX_STORE) && i >= 2 && (depends(n, slots[i - 1]) || depends(n, slots[i - 2]))) continue;
        return i;
    }
}

// The placed order of the n cells into slots[0 .. n - 1] (slotsFor(n) + 1 of
// them) and the pairs it issues (as countPairs): 1, or 0 when it is the
// written order, or -1 if a node lands beyond the slots (which the bound above
// rules out).
int place(Cell* cells, int n, Cell** slots, GLuint* pairs) {
    const int size = slotsFor((GLuint)n);
    memset(slots, 0, (size + 1) * sizeof(Cell*));
    int count = 0, firstHole = 0;
    bool moved = false;  // some node below one written before it
    for (Cell* cell = cells; cell < cells + n; cell++) {
        const int wall = wallOf(slots, count, cell);
        const int pos = (cell->flags & C_PAIRABLE) ? placePairable(slots, wall, firstHole, cell)
                                                   : placeOther(slots, wall, firstHole, cell);
        if (pos >= size - 6) return -1;
        slots[pos] = cell;
        if (pos >= count) count = pos + 1;
        else moved = true;
        while (slots[firstHole]) firstHole++;
    }
    if (!moved) return 0;
    int k = 0;
    GLuint paired = 0;
    const Cell* open = nullptr;  // the last node, while it may take a partner
    for (int i = 0; i < count; i++) {
        if (Cell* c = slots[i]) {
            slots[k++] = c;
            if (open && glog::issueTogether(open, c)) paired++, open = nullptr;
            else open = c;
        }
    }
    *pairs = paired;
    return 1;
}

}  // namespace

GLint __glOgScheduleBlocks = -1;  // C linkage by its declaration

void __glOgPairInfo(GLuint op, const GlOgNode* first, const GlOgNode* second, GlOgPairInfo* info) {
    Cell cell;
    describe(&cell, kClasses[op], first, second, false);
    info->reads = cell.reads;
    info->writes = cell.writes;
    info->op = (uint16_t)op;
    info->pairable = (cell.flags & C_PAIRABLE) != 0;
}

// As the scheduler places b in the odd slot beside a: both pairable, a not a
// jump, may-pair and no data dependence of b on a (a jump may take the flags
// a sets).
GLboolean __glOgIssueTogether(const GlOgPairInfo* a, const GlOgPairInfo* b) {
    const auto cellOf = [](const GlOgPairInfo* p) {
        Cell c = {};
        c.reads = p->reads;
        c.writes = p->writes;
        c.flags = (uint8_t)((p->pairable ? C_PAIRABLE : 0u) | (isJcc(p->op) ? (GLuint)C_JCC : 0u) |
                            (isShiftOrUnpack(p->op) ? (GLuint)C_SHIFT : 0u));
        return c;
    };
    const Cell x = cellOf(a), y = cellOf(b);
    return glog::issueTogether(&x, &y);
}

GLuint __glOgCountPairs(const GlOgPairInfo* run, GLuint n) {
    GLuint pairs = 0;
    for (GLuint i = 0; i + 1 < n;) {
        if (__glOgIssueTogether(&run[i], &run[i + 1])) pairs++, i += 2;
        else i++;
    }
    return pairs;
}

uint8_t* __glOgFlushSchedule(GlContext* gc, uint8_t* out) {
    GlOgGen* g = &gc->og.gen;
    const int n = (int)g->queueLength;
    Cell* const cells = g->queue;
    GlOgNode* const overflow = g->overflowHead;
    const GLuint flags = g->queueFlags;
    g->queueLength = g->queueFlags = 0;
    g->overflowHead = g->overflowTail = nullptr;
    g->afterPrefix = 0;
    const GLuint byteCount = g->queueByteCount;
    g->queueByteCount = 0;
    uint8_t* const bytes = g->queueBytes;
    // Bytes written in place: where they stand when the written order stays;
    // else in the buffer with the rest (their offsets are apart).
    const bool inPlace = !(flags & C_BUFFERED) && !overflow;
    if (flags & C_IN_PLACE && !inPlace) {
        for (int i = 0; i < n; i++)
            if (cells[i].flags & C_IN_PLACE) memcpy(bytes + cells[i].at, out + cells[i].at, cells[i].bytes);
    }
    // In order: one node; a block beyond the limit; a chain, where each node
    // depends on the one before, which lies above every other, so that it goes
    // above it; and a block without a pairable node or an MMX store, where
    // every node takes the even slot after the last.
    if (n < 2 || overflow || !(flags & (C_PAIRABLE | C_MMX_STORE)) || !loose(cells, n)) {
        if (inPlace) return out + byteCount;
        for (int i = 0; i < n; i++) out = emit(gc, bytes, out, &cells[i]);
        for (GlOgNode* node = overflow; node; node = node->insn.next) out = writeNode(gc, out, node);
        return out;
    }
    // Blocks of the usual length place on the stack.
    Cell* local[slotsFor(LOCAL_BLOCK) + 1];
    Cell** slots = n <= (int)LOCAL_BLOCK ? local : (Cell**)gc->imports.alloc(gc, (slotsFor(n) + 1) * sizeof(Cell*));
    // The processor pairs greedily in code order, which empty slots can put out of
    // step with the placement: the block keeps its written order unless the placed
    // one issues as many pairs or more.
    GLuint pairs = 0;
    if (slots && place(cells, n, slots, &pairs) > 0 && pairs >= countPairs(cells, n)) {
        int i = 0;
        if (inPlace) {
            // The nodes that keep their place keep their bytes.
            while (slots[i] == &cells[i]) i++;
            const GLuint from = cells[i].at;
            memcpy(bytes + from, out + from, byteCount - from);
            out += from;
        }
        for (; i < n; i++) out = emit(gc, bytes, out, slots[i]);
    } else if (inPlace) {
        out += byteCount;
    } else {
        for (int i = 0; i < n; i++) out = emit(gc, bytes, out, &cells[i]);
    }
    if (slots && slots != local) gc->imports.free(gc, slots);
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
