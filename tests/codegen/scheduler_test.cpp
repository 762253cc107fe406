// Scheduled blocks: the order in which the instructions come out. Each case lists the
// block and the expected order (indexes into the block). Independent instructions fill
// the free half of a pair; nothing moves across a dependence through a register, the
// flags, memory, the x87 stack or a jump.
#include <string.h>
#include <algorithm>
#include "ogtest.h"
#include "codegen/rasterasm.h"

// The generators' blocks placed whatever the processor.
struct OgScheduler : OgTest {
    GLint saved = 0;
    void SetUp() override {
        OgTest::SetUp();
        saved = __glOgScheduleBlocks;
        __glOgScheduleBlocks = 1;
    }
    void TearDown() override {
        __glOgScheduleBlocks = saved;
        OgTest::TearDown();
    }
};

namespace {
struct Block {
    const char* what;
    std::vector<GlOgNode*> insns;
    std::vector<int> order;
};
}  // namespace

TEST_F(OgScheduler, BlocksKeepDependencesAndFillPairs) {
    GlOgNode* away = __glOgNewLabel(gc);  // bound after the blocks
    const Block blocks[] = {
        {"two independent moves pair in order",
         {__glOgMov(gc, OG_EAX, OG_EBX), __glOgMov(gc, OG_ECX, OG_EDX)}, {0, 1}},
        {"a use stays after its definition",
         {__glOgAdd(gc, OG_EAX, imm(1)), __glOgMov(gc, OG_EBX, OG_EAX)}, {0, 1}},
        {"an independent move fills the pair of the definition",
         {__glOgAdd(gc, OG_EAX, imm(1)), __glOgMov(gc, OG_EBX, OG_EAX), __glOgMov(gc, OG_ECX, OG_EDX)},
         {0, 2, 1}},
        {"two MMX shifts never share a pair; the add pairs with the first",
         {__glOgPsllw(gc, OG_MM(0), imm(1)), __glOgPsrlw(gc, OG_MM(1), imm(1)), __glOgPaddw(gc, OG_MM(2), OG_MM(3))},
         {2, 0, 1}},
        {"a load stays after a store",
         {__glOgSar(gc, OG_EDX, imm(1)), __glOgMov(gc, at(OG_EDX), OG_EBX), __glOgMov(gc, OG_ECX, at(OG_ESI))},
         {0, 1, 2}},
        {"a store stays after a load",
         {__glOgSar(gc, OG_EDX, imm(1)), __glOgMov(gc, OG_ECX, at(OG_EDX)), __glOgMov(gc, at(OG_ESI), OG_EBX)},
         {0, 1, 2}},
        {"a flag writer stays out of an add-with-carry chain",
         {__glOgAdd(gc, OG_EAX, OG_EBX), __glOgAdc(gc, OG_EDX, OG_EAX), __glOgSub(gc, OG_ESI, imm(1))},
         {0, 1, 2}},
        {"a later write of a register stays after the earlier one",
         {__glOgSar(gc, OG_EDX, imm(1)), __glOgMov(gc, OG_EAX, OG_EDX), __glOgMov(gc, OG_EAX, imm(5))},
         {0, 1, 2}},
        {"nothing moves above a conditional jump",
         {__glOgSar(gc, OG_EDX, imm(1)), __glOgCmp(gc, OG_ECX, imm(1)), __glOgJne(gc, away),
          __glOgMov(gc, OG_EBX, OG_EAX)},
         {0, 1, 2, 3}},
        {"nothing moves below a conditional jump",
         {__glOgSar(gc, OG_EDX, imm(1)), __glOgMov(gc, OG_EAX, OG_EDX), __glOgJne(gc, away)}, {0, 1, 2}},
        {"a compare and its jump pair",
         {__glOgCmp(gc, OG_ECX, imm(1)), __glOgJne(gc, away), __glOgMov(gc, OG_EAX, OG_EBX)},
         {0, 1, 2}},
        {"a prefix stays glued to its instruction",
         {__glOgMov(gc, OG_ECX, imm(4)), __glOgRep(gc), __glOgMovsd(gc), __glOgMov(gc, OG_EAX, OG_EBX)},
         {0, 1, 2, 3}},
        {"x87 instructions keep their order around integer work",
         {__glOgFldS(gc, at(OG_ESI)), __glOgFmulS(gc, at(OG_EDI)), __glOgMov(gc, OG_EAX, OG_EBX),
          __glOgFstpS(gc, at(OG_EDX))},
         {0, 2, 1, 3}},
    };
    for (const Block& b : blocks) {
        // Expected: each instruction encoded alone, concatenated in the expected order.
        Bytes expected;
        for (int i : b.order) {
            Bytes one = encode(code, {b.insns[i]});
            expected.insert(expected.end(), one.begin(), one.end());
        }
        uint8_t* out = __glOgEncode(gc, code, __glOgBeginBlock(gc));
        ASSERT_EQ(out, code);
        for (GlOgNode* n : b.insns) ASSERT_EQ(__glOgEncode(gc, out, n), out) << "queued, not written";
        out = __glOgEncode(gc, out, __glOgEndBlock(gc));
        EXPECT_EQ(hexBytes(Bytes(code, out)), hexBytes(expected)) << b.what;
    }
    __glOgPlaceLabel(gc, code + 64, away);
}

TEST_F(OgScheduler, EmptyBlockWritesNothing) {
    const int live = gltestLiveBlocks();
    uint8_t* out = __glOgEncode(gc, code + 5, __glOgBeginBlock(gc));
    out = __glOgEncode(gc, out, __glOgInsn(gc, 87, nullptr, nullptr));
    EXPECT_EQ(__glOgEncode(gc, out, __glOgEndBlock(gc)), code + 5);
    EXPECT_EQ(gltestLiveBlocks(), live);
    // The block is closed again: the next instruction is written at once.
    EXPECT_EQ(encode({__glOgNop(gc)}), Bytes{0x90});
}

// A generation starts with no block open, whatever the one before it left
// (its queued nodes lie in the arena that starts over): its instructions are
// written at once, and a block of its own holds only its own.
TEST_F(OgScheduler, ArenaResetLeavesNoBlockOpen) {
    E(__glOgBeginBlock(gc));
    E(__glOgMov(gc, OG_EAX, OG_EBX));
    __glOgResetArena(gc);
    out = code;
    E(__glOgNop(gc));
    EXPECT_EQ(out, code + 1) << "written at once";
    E(__glOgBeginBlock(gc));
    E(__glOgMov(gc, OG_ECX, OG_EDX));
    E(__glOgEndBlock(gc));
    EXPECT_EQ(hexBytes(Bytes(code, out)), "90 8B CA ");
}

// A block longer than the slot array keeps its order instead of overrunning it.
TEST_F(OgScheduler, OverlongBlockIsEncodedInOrder) {
    const int count = 1200;
    E(__glOgBeginBlock(gc));
    for (int i = 0; i < count; i++) E(__glOgMov(gc, OG_ECX, imm(i)));
    E(__glOgEndBlock(gc));
    ASSERT_EQ(out - code, 5 * count);
    for (int i = 0; i < count; i++) {
        int32_t v;
        memcpy(&v, code + 5 * i + 1, 4);
        ASSERT_EQ(code[5 * i], 0xB9);
        ASSERT_EQ(v, i);
    }
}

// A dependent chain takes a pair of slots for each instruction: a long one still
// fits and computes its sum.
TEST_F(OgScheduler, LongDependentChainComputesTheSame) {
    const int count = 900;
    E(__glOgMov(gc, OG_EAX, imm(0)));
    E(__glOgBeginBlock(gc));
    for (int i = 0; i < count; i++) E(__glOgAdd(gc, OG_EAX, imm(i)));
    E(__glOgEndBlock(gc));
    E(__glOgRet(gc));
    EXPECT_EQ(((int (*)(void))code)(), count * (count - 1) / 2);
}

// A scheduled routine computes what its instructions compute in order:
// int f(int* p) { p[1] = p[0] + 1; t = p[1] * 3; p[2] = t; return t + p[0]; } with
// independent register work interleaved.
TEST_F(OgScheduler, ScheduledRoutineComputesTheSame) {
    E(__glOgPush(gc, OG_EBX));
    E(__glOgPush(gc, OG_ESI));
    E(__glOgMov(gc, OG_ESI, at(OG_ESP, 12)));
    E(__glOgBeginBlock(gc));
    E(__glOgMov(gc, OG_EAX, at(OG_ESI)));
    E(__glOgMov(gc, OG_ECX, imm(7)));
    E(__glOgAdd(gc, OG_EAX, imm(1)));
    E(__glOgMov(gc, at(OG_ESI, 4), OG_EAX));
    E(__glOgMov(gc, OG_EDX, at(OG_ESI, 4)));
    E(__glOgImul(gc, OG_EDX, imm(3)));
    E(__glOgAdd(gc, OG_ECX, OG_ECX));
    E(__glOgMov(gc, at(OG_ESI, 8), OG_EDX));
    E(__glOgMov(gc, OG_EBX, at(OG_ESI)));
    E(__glOgMov(gc, OG_EAX, OG_EDX));
    E(__glOgAdd(gc, OG_EAX, OG_EBX));
    E(__glOgSub(gc, OG_EAX, OG_ECX));
    E(__glOgAdd(gc, OG_EAX, imm(14)));
    E(__glOgEndBlock(gc));
    E(__glOgPop(gc, OG_ESI));
    E(__glOgPop(gc, OG_EBX));
    E(__glOgRet(gc));
    auto run = (int (*)(int*))code;
    const int firsts[] = {0, 5, -9, 1000};
    for (int v : firsts) {
        int p[3] = {v, 0, 0};
        EXPECT_EQ(run(p), (v + 1) * 3 + v) << v;
        EXPECT_EQ(p[1], v + 1);
        EXPECT_EQ(p[2], (v + 1) * 3);
    }
}

namespace {
// Each written instruction's pairing view, in the order written.
std::vector<GlOgPairInfo>* pairRun;
void notePair(GlContext*, const uint8_t*, const uint8_t*, GLuint op, const GlOgNode* first, const GlOgNode* second) {
    GlOgPairInfo info;
    __glOgPairInfo(op, first, second, &info);
    pairRun->push_back(info);
}
}  // namespace

// A scheduled block takes the pairs the pairing rules allow: written in
// order its instructions pair where neighbours happen to be independent;
// scheduled, independent work fills the other half of each pair, while a
// chain of dependences, two MMX shifts or x87 instructions stay unpaired.
TEST_F(OgScheduler, ScheduledBlocksTakeThePairsTheRulesAllow) {
    struct Case {
        const char* what;
        std::vector<GlOgNode*> insns;
        GLuint inOrder, scheduled;  // pairs
    };
    const Case cases[] = {
        {"two MMX chains written one after the other interleave",
         {__glOgPaddw(gc, OG_MM(0), OG_MM(1)), __glOgPsubw(gc, OG_MM(0), OG_MM(2)), __glOgPand(gc, OG_MM(0), OG_MM(3)),
          __glOgPor(gc, OG_MM(0), OG_MM(1)), __glOgPaddw(gc, OG_MM(4), OG_MM(5)), __glOgPsubw(gc, OG_MM(4), OG_MM(6)),
          __glOgPand(gc, OG_MM(4), OG_MM(7)), __glOgPor(gc, OG_MM(4), OG_MM(5))},
         1, 4},
        {"a chain and independent moves",
         {__glOgPaddw(gc, OG_MM(0), OG_MM(1)), __glOgPmullw(gc, OG_MM(0), OG_MM(2)), __glOgPsubw(gc, OG_MM(0), OG_MM(3)),
          __glOgMov(gc, OG_EAX, at(OG_ESI, 4)), __glOgMov(gc, OG_EBX, at(OG_ESI, 8)), __glOgMov(gc, OG_ECX, OG_EDX)},
         2, 3},
        {"independent moves in order pair as they are",
         {__glOgMov(gc, OG_EAX, OG_EBX), __glOgMov(gc, OG_ECX, OG_EDX), __glOgMov(gc, OG_ESI, at(OG_EDI, 4)),
          __glOgMov(gc, OG_EBP, at(OG_EDI, 8))},
         2, 2},
        {"one chain: no pair", {__glOgPaddw(gc, OG_MM(0), OG_MM(1)), __glOgPsubw(gc, OG_MM(0), OG_MM(2)),
                                __glOgPand(gc, OG_MM(0), OG_MM(3))}, 0, 0},
        {"shifts pair with adds, never with each other",
         {__glOgPsllw(gc, OG_MM(0), imm(1)), __glOgPsrlw(gc, OG_MM(1), imm(2)), __glOgPaddw(gc, OG_MM(2), OG_MM(3)),
          __glOgPaddw(gc, OG_MM(4), OG_MM(5))},
         1, 2},
        {"a load after a store stays unpaired with it",
         {__glOgMov(gc, at(OG_ESI), OG_EAX), __glOgMov(gc, OG_EBX, at(OG_EDI))}, 0, 0},
        {"x87 instructions do not pair",
         {__glOgFldS(gc, at(OG_ESI)), __glOgFmulS(gc, at(OG_EDI)), __glOgFstpS(gc, at(OG_EDX))}, 0, 0},
    };
    std::vector<GlOgPairInfo> run;
    pairRun = &run;
    for (const Case& c : cases)
        for (bool scheduled : {false, true}) {
            run.clear();
            __glOgEncodeHook = notePair;
            uint8_t* o = code;
            if (scheduled) o = __glOgEncode(gc, o, __glOgBeginBlock(gc));
            for (GlOgNode* n : c.insns) o = __glOgEncode(gc, o, n);
            if (scheduled) o = __glOgEncode(gc, o, __glOgEndBlock(gc));
            __glOgEncodeHook = nullptr;
            ASSERT_EQ(run.size(), c.insns.size()) << c.what;
            EXPECT_EQ(__glOgCountPairs(run.data(), (GLuint)run.size()), scheduled ? c.scheduled : c.inOrder)
                << c.what << (scheduled ? ", scheduled" : ", in order");
        }
    pairRun = nullptr;
}

namespace {
std::vector<GlOgPairInfo>* noted;
void noteWritten(GlContext*, const uint8_t*, const uint8_t*, GLuint op, const GlOgNode* first,
                 const GlOgNode* second) {
    GlOgPairInfo info;
    __glOgPairInfo(op, first, second, &info);
    noted->push_back(info);
}
}  // namespace

// The processor pairs greedily in code order: a scheduled block never issues fewer
// pairs than the same block written in order (random MMX colour-packing work, loads,
// stores, shifts and integer steps).
TEST_F(OgScheduler, ScheduledBlockIssuesAtLeastThePairsOfItsWrittenOrder) {
    std::vector<GlOgPairInfo> out;
    noted = &out;
    unsigned seed = 7;
    auto next = [&](unsigned n) { return ((seed = seed * 1103515245u + 12345u) >> 16 & 0x7FFF) % n; };
    int improved = 0;
    for (int round = 0; round < 300; round++) {
        __glOgResetArena(gc);
        std::vector<GlOgNode*> block;
        for (int i = 0; i < 14; i++) {
            GlOgNode* a = OG_MM(next(8));
            GlOgNode* b = OG_MM(next(8));
            GlOgNode* m = at(OG_ESI, 8 * (GLint)next(4));
            switch (next(8)) {
            case 0: block.push_back(__glOgMovq(gc, a, b)); break;
            case 1: block.push_back(__glOgPand(gc, a, m)); break;
            case 2: block.push_back(__glOgPsrlw(gc, a, imm(1 + (GLint)next(10)))); break;
            case 3: block.push_back(__glOgPor(gc, a, b)); break;
            case 4: block.push_back(__glOgMovq(gc, at(OG_EDI, 8 * (GLint)next(4)), a)); break;
            case 5: block.push_back(__glOgPaddw(gc, a, m)); break;
            case 6: block.push_back(__glOgAdd(gc, OG_EBX, imm(1))); break;
            default: block.push_back(__glOgMov(gc, OG_EAX, OG_ECX)); break;
            }
        }
        std::vector<GlOgPairInfo> in;
        for (GlOgNode* n : block) {
            GlOgPairInfo info;
            __glOgPairInfo(n->insn.op, n->insn.first, n->insn.second, &info);
            in.push_back(info);
        }
        out.clear();
        __glOgEncodeHook = noteWritten;
        uint8_t* p = __glOgEncode(gc, code, __glOgBeginBlock(gc));
        for (GlOgNode* n : block) p = __glOgEncode(gc, p, n);
        __glOgEncode(gc, p, __glOgEndBlock(gc));
        __glOgEncodeHook = nullptr;
        ASSERT_EQ(out.size(), in.size());
        const GLuint written = __glOgCountPairs(in.data(), (GLuint)in.size());
        const GLuint scheduled = __glOgCountPairs(out.data(), (GLuint)out.size());
        EXPECT_GE(scheduled, written) << "round " << round;
        improved += scheduled > written;
    }
    noted = nullptr;
    EXPECT_GT(improved, 0) << "the scheduler pairs more in some blocks";
}

namespace {
// An instruction of a random block, made as nodes of the arena or as
// operands of an emitter (the raster generators' road).
struct Operand {
    int kind;  // 0 none, 1 32-bit register, 2 MMX register, 3 [base + disp], 4 immediate, 5 label, 6 st(i)
    int reg, disp;
};
struct Insn {
    GLuint op;
    Operand first, second;
};

GlOgNode* nodeOf(GlContext* gc, const Operand& o, GlOgNode* label) {
    switch (o.kind) {
    case 1: return &__glOgReg32[o.reg];
    case 2: return OG_MM(o.reg);
    case 3: return __glOgMemAt(gc, &__glOgReg32[o.reg], o.disp);
    case 4: return __glOgImm(gc, o.disp);
    case 5: return label;
    case 6: return OG_ST(o.reg);
    default: return nullptr;
    }
}
GlOgNode* operandOf(GlOgAsm& A, const Operand& o, GlOgNode* label) {
    switch (o.kind) {
    case 1: return &__glOgReg32[o.reg];
    case 2: return OG_MM(o.reg);
    case 3: return A.m(&__glOgReg32[o.reg], o.disp);
    case 4: return A.i(o.disp);
    case 5: return label;
    case 6: return OG_ST(o.reg);
    default: return nullptr;
    }
}

// A block of integer, MMX and x87 work with loads, stores, compares, jumps,
// calls and a prefixed string move, over few registers so that much of it
// depends on the rest.
std::vector<Insn> randomBlock(unsigned& seed, int length) {
    auto next = [&](unsigned n) { return (int)(((seed = seed * 1103515245u + 12345u) >> 16 & 0x7FFF) % n); };
    // esi and edi stay addresses; ebx, ecx, edx (and eax for calls) the data.
    auto r = [&] { return Operand{1, 1 + next(3), 0}; };
    auto mm = [&] { return Operand{2, next(4), 0}; };
    auto mem = [&] { return Operand{3, next(2) ? GL_OG_ESI : GL_OG_EDI, 4 + 4 * next(40)}; };
    auto im = [&] { return Operand{4, 0, next(300) - 100}; };
    const Operand none = {0, 0, 0};
    std::vector<Insn> b;
    while ((int)b.size() < length) {
        switch (next(24)) {
        case 0: b.push_back({GL_OG_Mov, r(), r()}); break;
        case 1: b.push_back({GL_OG_Mov, r(), mem()}); break;
        case 2: b.push_back({GL_OG_Mov, mem(), r()}); break;
        case 3: b.push_back({GL_OG_Add, r(), next(2) ? r() : im()}); break;
        case 4: b.push_back({GL_OG_Adc, r(), r()}); break;
        case 5: b.push_back({GL_OG_Cmp, r(), im()}); break;
        case 6: b.push_back({GL_OG_Shl, r(), Operand{4, 0, 1 + next(8)}}); break;
        case 7: b.push_back({GL_OG_Inc, r(), none}); break;
        case 8: b.push_back({GL_OG_Lea, r(), mem()}); break;
        case 9: b.push_back({GL_OG_Jne, Operand{5, 0, 0}, none}); break;
        case 10: b.push_back({GL_OG_Movq, mm(), next(2) ? mm() : mem()}); break;
        case 11: b.push_back({GL_OG_Movq, mem(), mm()}); break;
        case 12: b.push_back({GL_OG_Movd, next(2) ? r() : mem(), mm()}); break;
        case 13: b.push_back({GL_OG_Movd, mm(), r()}); break;
        case 14: b.push_back({GL_OG_Paddw, mm(), next(2) ? mm() : mem()}); break;
        case 15: b.push_back({GL_OG_Psrlw, mm(), Operand{4, 0, 1 + next(8)}}); break;
        case 16: b.push_back({GL_OG_Punpcklbw, mm(), mm()}); break;
        case 17: b.push_back({GL_OG_Pmullw, mm(), mm()}); break;
        case 18: b.push_back({GL_OG_FldS, mem(), none}); break;
        case 19: b.push_back({GL_OG_FmulS, mem(), none}); break;
        case 20: b.push_back({GL_OG_FstpS, mem(), none}); break;
        case 21: b.push_back({GL_OG_Push, r(), none}); break;
        case 22:
            b.push_back({GL_OG_Rep, none, none});
            b.push_back({GL_OG_Movsd, none, none});
            break;
        default: b.push_back({GL_OG_Call, Operand{1, GL_OG_EAX, 0}, none}); break;
        }
    }
    return b;
}

// The placement by its rules, slot by slot: each node scans down from above
// the last used slot to the first node it may not pass, taking the lowest
// slot that may take it; the placed order is kept when it issues as many
// pairs as the written one.
std::vector<int> plainSchedule(GlContext* gc, const std::vector<Insn>& b, GlOgNode* label) {
    const int n = (int)b.size();
    struct Info {
        GlOgPairInfo p;
        bool jcc, shift, mmx, mmxStore;
    };
    std::vector<Info> in(n);
    for (int i = 0; i < n; i++) {
        const Insn& x = b[i];
        GlOgNode* first = nodeOf(gc, x.first, label);
        __glOgPairInfo(x.op, first, nodeOf(gc, x.second, label), &in[i].p);
        if (i && __glOgOpTable[b[i - 1].op].sched & GL_OG_S_PREFIX) in[i].p.reads = in[i].p.writes = 0xFFFFFFFFu;
        in[i].jcc = x.op >= GL_OG_Ja && x.op <= GL_OG_Jns;
        in[i].shift = x.op >= GL_OG_Pslld && x.op <= GL_OG_Punpcklwd;
        in[i].mmx = x.op >= GL_OG_Movd && x.op <= GL_OG_Pxor;
        in[i].mmxStore = (x.op == GL_OG_Movd || x.op == GL_OG_Movq) && (x.first.kind == 1 || x.first.kind == 3);
    }
    const GLuint data = ~(1u << 16 | 1u << 17);
    auto independent = [&](int a, int s) {
        return s < 0 || !((in[s].p.writes & (in[a].p.reads | in[a].p.writes)) | (in[a].p.writes & in[s].p.reads));
    };
    auto mayPair = [&](int a, int s) {
        if (s < 0) return true;
        if (in[a].shift && in[s].shift) return false;
        return !((in[a].p.writes & in[s].p.writes) | (in[a].p.writes & in[s].p.reads & data));
    };
    auto depends = [&](int a, int s) { return s >= 0 && (in[s].p.writes & in[a].p.reads); };
    auto dependsOnData = [&](int a, int s) { return s >= 0 && !in[a].jcc && (in[s].p.writes & in[a].p.reads & data); };
    std::vector<int> slot(4 * n + 16, -1);
    int count = 0;
    for (int k = 0; k < n; k++) {
        int pos = -1;
        if (in[k].p.pairable) {
            for (int i = (count + 1) | 1; i >= 0; i--) {
                if (!independent(k, slot[i + 1])) break;
                if (slot[i] < 0 && mayPair(k, slot[i ^ 1]) && ((i & 1) == 0 || !dependsOnData(k, slot[i - 1]))) pos = i;
            }
            if (in[k].mmx && (pos & 1) == 0 && slot[pos + 1] < 0) pos++;
        } else {
            for (int i = (count + 4) & ~1; i >= 0; i -= 2) {
                if (!independent(k, slot[i + 1]) || !independent(k, slot[i + 2])) break;
                if (in[k].mmxStore && i >= 2 && (depends(k, slot[i - 1]) || depends(k, slot[i - 2]))) continue;
                if (slot[i] < 0 && mayPair(k, slot[i + 1])) pos = i;
            }
        }
        slot[pos] = k;
        count = std::max(count, pos + 1);
    }
    std::vector<int> placed, written;
    std::vector<GlOgPairInfo> placedInfo, writtenInfo;
    for (int i = 0; i < count; i++)
        if (slot[i] >= 0) placed.push_back(slot[i]), placedInfo.push_back(in[slot[i]].p);
    for (int i = 0; i < n; i++) written.push_back(i), writtenInfo.push_back(in[i].p);
    return __glOgCountPairs(placedInfo.data(), n) >= __glOgCountPairs(writtenInfo.data(), n) ? placed : written;
}

void noteNothing(GlContext*, const uint8_t*, const uint8_t*, GLuint, const GlOgNode*, const GlOgNode*) {}
}  // namespace

// Blocks of random work come out in the order the placement rules give,
// slot by slot, whether their instructions are queued as nodes or by the
// raster generators' emitter, with the encoder's hook set or not, or set
// halfway through the block (its first instructions written in place, the
// rest queued with their nodes).
TEST_F(OgScheduler, RandomBlocksComeOutAsThePlainRulesPlaceThem) {
    unsigned seed = 11;
    int reordered = 0;
    for (int round = 0; round < 400; round++) {
        const std::vector<Insn> b = randomBlock(seed, 2 + round % 37);
        GlOgNode* label = __glOgNewLabel(gc);
        uint8_t* const start = code + 256;
        // Expected: each instruction written alone, in the plain order.
        Bytes expected;
        const std::vector<int> order = plainSchedule(gc, b, label);
        for (int i : order) {
            uint8_t* end = __glOgEncodeOp(gc, code, b[i].op, nodeOf(gc, b[i].first, label), nodeOf(gc, b[i].second, label));
            expected.insert(expected.end(), code, end);
        }
        for (size_t i = 0; i < order.size(); i++) reordered += order[i] != (int)i;
        for (int road = 0; road < 5; road++) {
            SCOPED_TRACE("round " + std::to_string(round) + ", road " + std::to_string(road));
            if (road & 1) __glOgEncodeHook = noteNothing;
            uint8_t* end;
            if (road < 2) {
                __glOgResetArena(gc);
                label = __glOgNewLabel(gc);
                uint8_t* o = __glOgEncode(gc, start, __glOgBeginBlock(gc));
                for (const Insn& x : b) o = __glOgEncode(gc, o, __glOgInsn(gc, x.op, nodeOf(gc, x.first, label), nodeOf(gc, x.second, label)));
                end = __glOgEncode(gc, o, __glOgEndBlock(gc));
            } else {
                GlOgAsm A;
                A.begin(gc, start, code + 16384);
                label = A.label();
                A.schedule();
                for (size_t i = 0; i < b.size(); i++) {
                    if (road == 4 && i == b.size() / 2) __glOgEncodeHook = noteNothing;
                    A.op(b[i].op, operandOf(A, b[i].first, label), operandOf(A, b[i].second, label));
                }
                A.unschedule();
                ASSERT_FALSE(A.failed);
                end = A.out;
            }
            __glOgEncodeHook = nullptr;
            ASSERT_EQ(hexBytes(Bytes(start, end)), hexBytes(expected));
        }
        __glOgResetArena(gc);
    }
    EXPECT_GT(reordered, 400) << "the blocks give the placement work";
}
