// The triangle set-up generator: the routine that stands in
// procs.renderTriangle on the fast path. It does what __glGenericTriangle
// and __glSetupTriangleEmit do (sort, area, face and cull, face colours and
// vertex completion, guard band, rows, gradients, edges and start values of
// both parts of the triangle) and hands the triangle to the walker in
// procs.spanRoutine, which leaves through ogReturnAddress.
//
// Entry stub: (context, a, b, c) on the stack; it sorts the vertices and
// returns at once for a triangle that covers no pixel centre (within one
// pixel row or column, no row in the clip box, or one row whose span is
// empty), before anything else is set up. Otherwise it keeps its stack
// pointer in ogSavedStack, reserves the walker's frame (a GlSpan, 8-aligned)
// and goes on into the register entry with the sorted vertices in ESI, EDI
// and EBX. Every path leaves through ogReturnAddress (the routine's start,
// set when the routine is picked: only the picked set-up runs, and only a
// set-up enters the walker), EAX = 0 for a triangle rejected before its face
// colours were set (nothing to restore), else 1. Completion and the other
// C++ procedures run under the caller's x87 control word, the arithmetic
// under the set-up's own words; every road back to the stub (the walker's
// too) is under the caller's word again.

#include <functional>
#include <initializer_list>
#include <vector>
#include "codegen/rasterwalk.h"
#include "geometry/geometry.h"
#include "geometry/light.h"
#include "raster/chain.h"
#include "raster/fragment.h"
#include "texture/texsample.h"

const GlOgRasterConstants __glOgRasterConst = {
    1.0, 2147483648.0, 1073741824.0, -1073741824.0, 103079215104.0, 4294967295.0, -2147483648.0,
    2147483647.0, 0.0, 4294967296.0, -4294967296.0, 0.0f, 1.0f, GL_GUARD_BAND, 1e30f, 32.0f,
    {0x007F, 0x027F, 0x0E7F, 0x0C7F}};

// Flat shading with per-vertex fog: each vertex's colour becomes the
// provoking colour fogged by the vertex's own fog value (as
// __glSetupTriangleFlat does), in the set-up's scratch colours.
extern "C" void GLPROC __glSetupFlatColorVertex(GlContext* gc, GlVertex* A, GlVertex* B, GlVertex* C) {
    GlOgRasterScratch* S = __glOgScratch(gc);
    GlVertex* v[3] = {A, B, C};
    const GlVertex* p = gc->provokingVertex ? gc->provokingVertex : C;
    for (int i = 0; i < 3; i++) __glFogBlend(gc, S->fogged[i], p->color, v[i]->fog);
    for (int i = 0; i < 3; i++) v[i]->color = S->fogged[i];
}

namespace {

const GlOgRasterConstants& K = __glOgRasterConst;

enum : GLint {
    VX_FLAGS = offsetof(GlVertex, flags),
    VX_COLOR = offsetof(GlVertex, color),
    VX_X = offsetof(GlVertex, window),
    VX_Y = offsetof(GlVertex, window) + 4,
    VX_Z = offsetof(GlVertex, window) + 8,
    VX_EYE_Z = offsetof(GlVertex, eye) + 8,
    VX_TEX = offsetof(GlVertex, texCoord),
    VX_TEX_LOD = offsetof(GlVertex, texLod),
    VX_FOG = offsetof(GlVertex, fog),
    VX_FRONT = offsetof(GlVertex, frontColor),
    VX_BACK = offsetof(GlVertex, backColor),
};
// The vertex's texture values interpolated as s, t and q.
constexpr GLint kTexIndex[3] = {0, 1, 3};

// Where __glSetSpanStartValues writes: the live state of the upper part, or
// the lower part's record.
struct StartTarget {
    GLfloat *spanColor, *colorLittleStep, *colorBigStep;
    GLfloat *spanTexture, *textureLittleStep, *textureBigStep;
    GLfloat *spanFog, *fogLittleStep, *fogBigStep;
    GLuint *spanZ, *zLittleStep, *zBigStep;
    GLint *depthLittleStep, *depthBigStep, *stencilLittleStep, *stencilBigStep;
};

struct Gen : GlOgRasterEmit {
    GlOgNode* vx(GlOgNode* reg, GLint field) { return A.m(reg, __glOgVertexField(gc, field)); }

    // ---- Vertex completion: __glCompleteVertex(gc, v, mask) with the mask in
    // EBP (kept) and the vertex pointer re-read from `at`, or in a register
    // the call keeps (EAX, ECX, EDX changed).
    void complete(GlVertex* const* at) {
        A.Mov(EDX, a(at));
        complete(EDX);
    }
    void complete(GlOgNode* v) {
        GlOgNode* done = A.label(true);
        A.Mov(EAX, A.m(v, VX_FLAGS));
        A.Not(EAX);
        A.Test(EAX, EBP);
        A.Je(done);
        A.Mov(EAX, A.m(v, VX_FLAGS));
        A.And(EAX, A.i(GL_VX_SIZE_MASK));
        A.Shr(EAX, A.i(10));
        callerCw();
        A.Push(EBP);
        A.Push(v);
        A.Push(A.i((GLint)(uintptr_t)gc));
        A.Call(A.ax(&gc->procs.completeVertex0, EAX, 4));
        A.Add(ESP, A.i(12));
        cw(GL_OG_CW_SINGLE);  // the register entry's word again
        A.place(done);
    }
    // The colour pointer of the vertex at `at`: its front colour, or its back
    // colour when ECX (the colour face) is 1.
    void faceColor(GlVertex* const* at) {
        A.Mov(EDX, a(at));
        A.Mov(EAX, ECX);
        A.Shl(EAX, A.i(4));
        A.Lea(EAX, A.mx(EDX, EAX, 1, VX_FRONT));
        A.Mov(A.m(EDX, VX_COLOR), EAX);
    }

    // fillTriangle's sort: s0 ESI, s1 EDI, s2 EBX by window y, equal values
    // keeping their order. The y are compared as integers: their order is
    // the floats' inside the guard band (positive), and a triangle with a
    // vertex outside it draws nothing in whatever order.
    void sortByY(GlOgNode* p, GlOgNode* q) {
        GlOgNode* keep = A.label(true);
        A.Mov(EAX, vx(p, VX_Y));
        A.Cmp(EAX, vx(q, VX_Y));
        A.Jle(keep);
        A.Xchg(p, q);
        A.place(keep);
    }

    // __glSetupTriangleEmit's tests before any set-up, on the sorted
    // vertices: no row in the clip box, or a single row whose edges cross it
    // in the same pixel column (their x as the edge set-up takes them), go
    // to `empty`. S->iy[] stay; the arithmetic is the set-up's, so a vertex
    // outside the guard band gives a triangle that draws nothing either way.
    void coverage(GlOgNode* empty) {
        GlOgNode* vs[3] = {ESI, EDI, EBX};
        cw(GL_OG_CW_DOUBLE_CHOP);
        for (int i = 0; i < 3; i++) {
            A.FldS(vx(vs[i], VX_Y));
            A.Fistp32(a(&S->iy[i]));
        }
        // upper0 = max(iyA, cy0); rows = min(iyC, cy1) - upper0.
        GlOgNode* more = A.label(), *lower = A.label(true), *have = A.label(true);
        A.Mov(EAX, a(&S->iy[0]));
        max(EAX, &st->clipBox[1]);
        A.Mov(ECX, a(&S->iy[2]));
        min(ECX, &st->clipBox[3]);
        A.Mov(a(&S->upper0), EAX);
        A.Mov(a(&S->lower1), ECX);
        A.Sub(ECX, EAX);
        A.Jle(empty);
        A.Mov(a(&S->rows), ECX);
        A.Cmp(ECX, A.i(1));
        A.Jne(more);
        // One row, upper0 (EAX). The long edge: xA + (float)((xA - xC) /
        // (yA - yC)) x (upper0 + 1 - yA);
        // the short one from A to B in the upper part, from B to C (from its
        // row offset) in the lower part. Both slopes first, then both x.
        cw(GL_OG_CW_SINGLE);
        slopeTo(ESI, EBX, &S->slope);
        A.Cmp(EAX, a(&S->iy[1]));
        A.Jge(lower);
        slopeTo(ESI, EDI, &S->slopeShort);
        cw(GL_OG_CW_DOUBLE);
        rowOffset(ESI, &S->upper0, &S->dyFirst);
        A.FldS(ST(0));
        A.FmulS(a(&S->slopeShort));
        A.FaddS(vx(ESI, VX_X));
        A.Jmp(have);
        A.place(lower);
        slopeTo(EDI, EBX, &S->slopeShort);
        cw(GL_OG_CW_DOUBLE);
        rowOffset(ESI, &S->upper0, &S->dyFirst);
        rowOffset(EDI, &S->upper0, &S->dyB);
        A.FmulS(a(&S->slopeShort));
        A.FaddS(vx(EDI, VX_X));
        A.place(have);
        A.Fxch(ST(1));
        A.FmulS(a(&S->slope));
        A.FaddS(vx(ESI, VX_X));
        cw(GL_OG_CW_DOUBLE_CHOP);
        A.Fistp32(a(&S->rowX[0]));
        A.Fistp32(a(&S->rowX[1]));
        A.Mov(EAX, a(&S->rowX[1]));
        A.Cmp(EAX, a(&S->rowX[0]));
        A.Je(empty);
        A.place(more);
    }
    // *to = (xP - xQ) / (yP - yQ) in single precision, under its word.
    void slopeTo(GlOgNode* p, GlOgNode* q, GLfloat* to) {
        A.FldS(vx(p, VX_X));
        A.FsubS(vx(q, VX_X));
        A.FldS(vx(p, VX_Y));
        A.FsubS(vx(q, VX_Y));
        A.Fdivp(ST(1));
        A.FstpS(a(to));
    }
    // st(0) = row + 1 - yV (kept in `to` too, if given), under double precision.
    void rowOffset(GlOgNode* v, const GLint* row, double* to) {
        A.Fild32(a(row));
        A.FaddD(a(&K.one));
        A.FsubS(vx(v, VX_Y));
        if (to) A.FstD(a(to));
    }

    // The face of (a, b, c) into ECX (__glTriangleFace), the sorted area's
    // test done before.
    void face() {
        const GLint x = VX_X, y = VX_Y;
        // a, b and c as the stub was called with them.
        A.Mov(EDX, a(&gc->og.gen.ogSavedStack));
        A.Mov(EAX, A.m(EDX, 24));
        A.Mov(ECX, A.m(EDX, 28));
        A.Mov(EDX, A.m(EDX, 32));
        cw(GL_OG_CW_SINGLE);
        A.FldS(vx(EAX, x));
        A.FsubS(vx(EDX, x));
        A.FldS(vx(ECX, y));
        A.FsubS(vx(EDX, y));
        A.Fmulp(ST(1));
        A.FldS(vx(ECX, x));
        A.FsubS(vx(EDX, x));
        A.FldS(vx(EAX, y));
        A.FsubS(vx(EDX, y));
        A.Fmulp(ST(1));
        A.Fsubp(ST(1));
        A.FstpS(a(&S->areaFace));
        // ccw: area >= 0 (y-inverted: area < 0); not a number: neither.
        A.FldS(a(&S->areaFace));
        A.FcompS(a(&K.zeroF));
        A.Fnstsw();
        A.And(AH, A.i(0x05));  // 0: >=, 1: <, 5: unordered
        GlOgNode* inverted = A.label(true), *ccw = A.label(true), *done = A.label(true);
        A.Cmp(a(&gc->yInverted), A.i(0));
        A.Jne(inverted);
        A.Cmp(AH, A.i(0));
        A.Je(ccw);
        A.Movzx8(ECX, a(&gc->cwFront));
        A.Jmp(done);
        A.place(inverted);
        A.Cmp(AH, A.i(1));
        A.Je(ccw);
        A.Movzx8(ECX, a(&gc->cwFront));
        A.Jmp(done);
        A.place(ccw);
        A.Movzx8(ECX, a(&gc->ccwFront));
        A.place(done);
    }

    // A smooth one-sided triangle shows its vertices' front colours.
    bool frontColorsOnly() const { return (F() & GL_RF_SMOOTH) && !(F() & GL_RF_TWO_SIDED); }
    // faceColors(gc, {a, b, c}, face in ECX, false).
    void faceColors() {
        if (frontColorsOnly()) {
            // Smooth, the front colours, which the set-up reads in place
            // (the colour pointers, at the front colours outside a set-up,
            // stay); completion for triangleNeeds | faceNeeds[0] (the
            // key's needs), the three flag words' common bits tested
            // first. Nothing to complete: no test.
            if (!k->setup.needs) return;
            GlOgNode* allDone = A.label();
            A.Mov(EAX, vx(ESI, VX_FLAGS));
            A.And(EAX, vx(EDI, VX_FLAGS));
            A.And(EAX, vx(EBX, VX_FLAGS));
            A.Not(EAX);
            A.Test(EAX, A.i((GLint)k->setup.needs));
            A.Je(allDone);
            A.Mov(EBP, A.i((GLint)k->setup.needs));
            for (GlOgNode* v : {ESI, EDI, EBX}) complete(v);
            A.place(allDone);
            return;
        }
        GlOgNode* smooth = A.label(), *done = A.label();
        // colorFace = twoSided ? face : 0; needs = faceNeeds[colorFace].
        GlOgNode* twoSided = A.label(true);
        A.Movzx8(EAX, a(&gc->twoSided));
        A.Test(EAX, EAX);
        A.Jne(twoSided);
        A.Xor(ECX, ECX);
        A.place(twoSided);
        A.Mov(A.a(&S->face), ECX);
        A.Movzx8(EAX, a(&gc->smoothShading));
        A.Test(EAX, EAX);
        A.Jne(smooth);
        // Flat: the provoking vertex's colour of the face, completed with
        // needs & 0x1B; then each vertex with triangleNeeds.
        A.Mov(EDX, a(&gc->provokingVertex));
        A.Mov(EAX, ECX);
        A.Shl(EAX, A.i(4));
        A.Lea(EAX, A.mx(EDX, EAX, 1, VX_FRONT));
        A.Mov(A.m(EDX, VX_COLOR), EAX);
        A.Mov(EBP, A.ax(&gc->faceNeeds[0], ECX, 4));
        A.And(EBP, A.i(0x1B));
        complete(&gc->provokingVertex);
        A.Mov(EBP, a(&gc->triangleNeeds));
        complete(&S->a);
        complete(&S->b);
        complete(&S->c);
        A.Jmp(done);
        A.place(smooth);
        A.Mov(EBP, A.ax(&gc->faceNeeds[0], ECX, 4));
        A.Or(EBP, a(&gc->triangleNeeds));
        GlVertex* const* vs[3] = {&S->a, &S->b, &S->c};
        for (GlVertex* const* v : vs) {
            A.Mov(ECX, a(&S->face));
            faceColor(v);
            complete(v);
        }
        A.place(done);
    }

    // insideGuard of the vertex in `v`: to `reject` when outside. The bounds
    // are positive (the clip box carries the window bias, larger than the
    // band), so the floats compare as their patterns: a negative value or
    // not-a-number falls outside one bound or the other.
    void guard(GlOgNode* (Gen::*vertex)(), GlOgNode* reject) {
        const auto at = [&](GLint field) { return vx((this->*vertex)(), field); };
        for (int axis = 0; axis < 2; axis++) {
            A.Mov(EAX, at(axis ? VX_Y : VX_X));
            A.Cmp(EAX, a(&S->guard[axis]));
            A.Jl(reject);
            A.Cmp(EAX, a(&S->guard[2 + axis]));
            A.Jg(reject);
        }
        A.Mov(EAX, at(VX_Z));
        A.And(EAX, A.i(0x7FFFFFFF));
        A.Cmp(EAX, a(&K.big30F));
        A.Jae(reject);
    }
    GlOgNode* regA() { return ESI; }
    GlOgNode* regB() { return EDI; }
    GlOgNode* regC() { return EBX; }

    // setupEdge(e, xs, *slope) into the edge at EDX, xs in st(0) (popped),
    // under the truncating word, which it keeps (a subroutine of the
    // routine for each slope, S->slope and S->slopeShort). A slope within
    // 2^30 (its truncation) is d itself; a larger one or not a number takes
    // the limits' subroutine. It returns the edge's little step in EAX and
    // the carry set when the big step is the one to the right (EBP changed):
    // what the start values of a left edge begin with (startAtEdge).
    void edgeAt(GlEdge* edge, GLfloat* slope) {
        A.Mov(EDX, A.i((GLint)(uintptr_t)edge));
        A.Call(slope == &S->slope ? edgeSub : edgeShortSub);
    }
    void setupEdge(GLfloat* slope) {
        const auto e = [&](GLint field) { return A.m(EDX, field); };
        // i = trunc(xs); f = trunc((xs - i) 2^31); x = i + f's carry. xs
        // lies between two vertices' x, positive inside the guard band, so
        // f is below 2^31: no carry, and f fits a 32-bit store. Differences
        // and products by 2^31 are exact: only the truncations see the word.
        A.Fist32(e(EDGE_X));
        A.Fild32(e(EDGE_X));
        A.Fsubp(ST(1));
        A.FmulD(a(&K.fractionOne));
        A.Fistp32(e(EDGE_FRACTION));
        // littleStep = trunc(slope); bigStep one more in the slope's direction
        // (+0 and -0 count as positive); fractionStep = trunc((slope -
        // littleStep) 2^31), the same as the negated truncation of
        // (littleStep - slope) 2^31 of a negative slope (exact differences).
        // The slope lies within 2^30 when its truncation does (the floats
        // next to 2^30 are 128 apart); one beyond 2^31 or not a number
        // truncates to 0x80000000, outside too.
        GlOgNode *limits = A.label(true), *bigSet = A.label(true);
        A.FldS(a(slope));
        A.Fist32(e(EDGE_LITTLE));  // the slope stays for its fraction
        A.Mov(EAX, e(EDGE_LITTLE));
        A.Lea(ECX, A.m(EAX, 0x40000000));
        A.Cmp(ECX, A.i((GLint)0x80000000u));
        A.Ja(limits);
        A.Cmp(a(slope), A.i((GLint)0x80000001u));  // the carry: +0 up to +infinity
        A.Lea(EBP, A.m(EAX, 1));
        A.Jb(bigSet);
        A.Lea(EBP, A.m(EAX, -1));
        A.place(bigSet);
        A.Mov(e(EDGE_BIG), EBP);
        A.Fild32(e(EDGE_LITTLE));  // the x87 leaves the flags
        A.Fsubp(ST(1));
        A.FmulD(a(&K.fractionOne));
        A.Fistp32(e(EDGE_FRACTION_STEP));
        A.Ret();
        A.place(limits);
        A.FstpS(ST(0));
        A.Mov(ECX, A.i((GLint)(uintptr_t)slope));
        A.Jmp(limitsSub);
    }
    static constexpr GLint EDGE_X = offsetof(GlEdge, x), EDGE_FRACTION = offsetof(GlEdge, fraction);
    static constexpr GLint EDGE_LITTLE = offsetof(GlEdge, littleStep), EDGE_BIG = offsetof(GlEdge, bigStep);
    static constexpr GLint EDGE_FRACTION_STEP = offsetof(GlEdge, fractionStep);
    // The steps of the edge at EDX whose slope (at ECX) lies beyond 2^30 or
    // is not a number: d = slope held to [-2^30, 2^30] (not a number as it
    // is); the truncating word kept.
    void edgeLimits() {
        const auto e = [&](GLint field) { return A.m(EDX, field); };
        GlOgNode* held = A.label(true);
        A.FldS(A.m(ECX));
        A.FstpD(a(&S->d));
        {
            GlOgNode *low = A.label(true), *high = A.label(true);
            A.FldD(a(&S->d));
            fcmp(a(&K.limit30), true);
            A.Ja(high);
            A.FldD(a(&S->d));
            fcmp(a(&K.minus30), true);
            A.Jb(low);
            A.Jmp(held);
            A.place(high);
            A.FldD(a(&K.limit30));
            A.FstpD(a(&S->d));
            A.Jmp(held);
            A.place(low);
            A.Jp(held);  // not a number: no limit applies
            A.FldD(a(&K.minus30));
            A.FstpD(a(&S->d));
        }
        A.place(held);
        A.FldD(a(&S->d));
        A.Fistp32(e(EDGE_LITTLE));
        A.Mov(EAX, e(EDGE_LITTLE));
        // !(slope < 0) (its pattern above -0 and at most -infinity): big =
        // whole + 1, fraction step trunc((d - whole) 2^31); else big = whole
        // - 1, fraction step -trunc((whole - d) 2^31).
        GlOgNode* negative = A.label(true), *done = A.label(true);
        A.Mov(ECX, A.m(ECX));
        A.Sub(ECX, A.i((GLint)0x80000001u));
        A.Cmp(ECX, A.i(0x7F7FFFFF));
        A.Jbe(negative);
        A.Lea(ECX, A.m(EAX, 1));
        A.Mov(e(EDGE_BIG), ECX);
        A.FldD(a(&S->d));
        A.Fild32(e(EDGE_LITTLE));
        A.Fsubp(ST(1));
        A.FmulD(a(&K.fractionOne));
        A.Fistp32(e(EDGE_FRACTION_STEP));
        A.Jmp(done);
        A.place(negative);
        A.Lea(ECX, A.m(EAX, -1));
        A.Mov(e(EDGE_BIG), ECX);
        A.Fild32(e(EDGE_LITTLE));
        A.FsubD(a(&S->d));
        A.FmulD(a(&K.fractionOne));
        A.Fistp32(a(&S->whole));
        A.Mov(EAX, a(&S->whole));
        A.Neg(EAX);
        A.Mov(e(EDGE_FRACTION_STEP), EAX);
        A.place(done);
        bigFlag();
        A.Ret();
    }
    // EAX the little step of the edge at EDX, the carry set when its big
    // step is the one to the right (big - little 1, not -1); EBP changed.
    void bigFlag() {
        A.Mov(EAX, A.m(EDX, EDGE_LITTLE));
        A.Mov(EBP, A.m(EDX, EDGE_BIG));
        A.Sub(EBP, EAX);
        A.Cmp(EBP, A.i((GLint)0x80000000u));
    }

    // The left edge (at EDX) of the start values.
    GlOgNode* left(GLint field) { return A.m(EDX, field); }

    // setupLeftEdgeSteps from the left edge's steps, its little step in EAX:
    // the little ones here (the depth one kept in EAX), the big ones (one
    // element more in the slope's direction) by bigEdgeSteps.
    void leftEdgeSteps(const StartTarget& t) {
        if (F() & GL_RF_STENCIL) {
            const GlBufferObject* b = &gc->fb.stencil.buf;
            A.Mov(EBP, EAX);
            A.Add(EBP, a(&b->stride));
            A.Mov(a(t.stencilLittleStep), EBP);
        }
        if (F() & GL_RF_DEPTH) {
            const GlBufferObject* b = &gc->fb.depth.buf;
            A.Imul(EAX, A.i((GLint)k->depthBytes));
            A.Add(EAX, a(&b->stride));
            A.Mov(a(t.depthLittleStep), EAX);
        }
    }
    // bigStep = littleStep + 1 (bigRight) or - 1: the addresses' steps
    // differ by one element. EAX holds the depth little step.
    void bigEdgeSteps(const StartTarget& t, bool bigRight) {
        if (F() & GL_RF_DEPTH) {
            A.Add(EAX, A.i(bigRight ? (GLint)k->depthBytes : -(GLint)k->depthBytes));
            A.Mov(a(t.depthBigStep), EAX);
        }
        if (F() & GL_RF_STENCIL) {
            A.Mov(EAX, a(t.stencilLittleStep));
            A.Add(EAX, A.i(bigRight ? 1 : -1));
            A.Mov(a(t.stencilBigStep), EAX);
        }
    }

    // One float value's start and steps: start = v + dx Dx + dy Dy, little =
    // Dy + little Dx, big = little +- Dx (+ with bigRight); v at `value`.
    void startValue(GlOgNode* (Gen::*value)(), const GLfloat* Dx, const GLfloat* Dy, GLfloat* start, GLfloat* little,
                    GLfloat* big, bool bigRight, bool steps) {
        A.FldS(a(&S->startDx));
        A.FmulS(a(Dx));
        A.FaddS((this->*value)());
        A.FldS(a(&S->startDy));
        A.FmulS(a(Dy));
        A.Faddp(ST(1));
        A.FstpS(a(start));
        if (!steps) return;
        A.FldS(a(&S->little));
        A.FmulS(a(Dx));
        A.FaddS(a(Dy));
        A.FstS(a(little));
        if (bigRight) A.FaddS(a(Dx));
        else A.FsubS(a(Dx));
        A.FstpS(a(big));
    }
    GLint valueField;  // the field startValue reads through valueAt / colorAt
    GlOgNode* valueAt() { return vx(ECX, valueField); }
    // A smooth one-sided triangle's colours are its vertices' front colours:
    // read in place; else through the colour pointer in EDX.
    GlOgNode* colorAt() {
        return frontColorsOnly() ? A.m(ECX, __glOgVertexField(gc, VX_FRONT) + valueField) : A.m(EDX, valueField);
    }
    GlOgNode* fogAt() { return vx(ECX, k->fogNicest ? VX_EYE_Z : VX_FOG); }

    // __glSetSpanStartValues(gc, V (ECX, kept), dx, dy) into t, the left edge
    // at EDX: dx = (float)(left.x + 1 - xV), dy in S->startDy.
    void startDx() {
        A.Fild32(left(offsetof(GlEdge, x)));
        A.FaddD(a(&K.one));
        A.FsubS(vx(ECX, VX_X));
        A.FstpS(a(&S->startDx));
    }
    // The same with the edge's steps, EAX its little step, under double
    // precision (set here); bigRight: its big step is the one to the right.
    void startValues(const StartTarget& t, bool bigRight) {
        cw(GL_OG_CW_DOUBLE);
        leftEdgeSteps(t);
        startDx();
        A.Fild32(left(offsetof(GlEdge, littleStep)));
        A.FstpS(a(&S->little));
        bigEdgeSteps(t, bigRight);
        startValuesFor(t, bigRight, true);
    }
    // The start values into t, and with `steps` their little and big steps.
    void startValuesFor(const StartTarget& t, bool bigRight, bool steps) {
        // Depth first, under the double precision the caller set (the
        // truncations under chop), then the single-precision values, whose
        // word stays: what follows sets its own or rounds to nearest.
        if (F() & GL_RF_DEPTH_TEST) {
            // littleSum = little zDxF + zDyF and bigSum = littleSum +- zDxF
            // (the steps by depthStep), z + dx zDxF + dy zDyF (spanZ by
            // depthValue): all three truncated to 64 bits under one chop.
            if (steps) {
                A.FldS(a(&S->little));
                A.FmulS(a(&st->zDxF));
                A.FaddS(a(&st->zDyF));
                A.FldS(ST(0));
                if (bigRight) A.FaddS(a(&st->zDxF));
                else A.FsubS(a(&st->zDxF));
            }
            spanDepth();
            GLuint* words[3] = {(GLuint*)&S->temp, (GLuint*)&S->d, (GLuint*)&S->zLittleSum};
            cw(GL_OG_CW_DOUBLE_CHOP);
            for (int i = 0; i < (steps ? 3 : 1); i++) A.Fistp64(a(words[i]));
            zDxInt();
            // depthStep: a value within (-2^32 - 1, 2^32) truncates to a high
            // word of -1 or 0 and keeps its low word; one beyond (held to
            // +-2^32, low word 0), or not a number, truncates to another.
            for (int i = steps ? 1 : 3; i < 3; i++) {
                A.Mov(EAX, a(words[i] + 1));
                A.Inc(EAX);
                A.Cmp(EAX, A.i(2));
                A.Sbb(EAX, EAX);
                A.And(EAX, a(words[i]));
                A.Mov(a(i == 1 ? t.zBigStep : t.zLittleStep), EAX);
            }
            // depthValue: a high word of 0 is the value in [0, 2^32); else
            // 0 below it, 2^32 - 1 above, and from the value itself when it
            // truncated to the integer indefinite (beyond 2^63, not a number).
            GlOgNode* zDone = A.label(), *zLimits = A.label();
            A.Cmp(a(words[0] + 1), A.i(0));
            A.Jne(zLimits);
            A.Mov(EAX, a(words[0]));
            A.Mov(a(t.spanZ), EAX);
            A.place(zDone);
            GLuint* spanZ = t.spanZ;
            cold.push_back([=] {
                GlOgNode* indefinite = A.label(true), *store = A.label(true);
                A.place(zLimits);
                A.Mov(EAX, a(words[0] + 1));
                A.Cmp(EAX, A.i((GLint)0x80000000u));
                A.Je(indefinite);
                A.Sar(EAX, A.i(31));
                A.Not(EAX);
                A.Jmp(store);
                A.place(indefinite);
                cw(GL_OG_CW_DOUBLE);
                spanDepth();
                fcmp(a(&K.zero), true);
                A.Mov(EAX, A.i(0));
                A.Jbe(store);
                A.Mov(EAX, A.i(-1));
                A.place(store);
                A.Mov(a(spanZ), EAX);
                A.Jmp(zDone);
            });
        }
        const bool singles = colorCount() || (F() & (GL_RF_TEXTURE | GL_RF_FOG_FRAGMENT));
        if (singles) cw(GL_OG_CW_SINGLE);
        else if (F() & GL_RF_DEPTH_TEST) cw(GL_OG_CW_DOUBLE);
        const int nc = colorCount();
        if (nc && !frontColorsOnly()) A.Mov(EDX, vx(ECX, VX_COLOR));  // the edge no longer read
        for (int i = 0; i < nc; i++) {
            valueField = 4 * i;
            startValue(&Gen::colorAt, &st->colorDx[i], &st->colorDy[i], &t.spanColor[i], &t.colorLittleStep[i],
                       &t.colorBigStep[i], bigRight, steps);
        }
        if (F() & GL_RF_TEXTURE)
            for (int i = 0; i < 4; i++) {
                valueField = i < 3 ? VX_TEX + 4 * kTexIndex[i] : VX_TEX_LOD;
                if (i == 3 && !k->texLod) {  // 0 at every vertex, 0 gradients
                    for (int j = 0; j < (steps ? 3 : 1); j++)
                        A.Mov(a(j == 0 ? &t.spanTexture[3] : j == 1 ? &t.textureLittleStep[3] : &t.textureBigStep[3]),
                              A.i(0));
                    continue;
                }
                startValue(&Gen::valueAt, &st->textureDx[i], &st->textureDy[i], &t.spanTexture[i],
                           &t.textureLittleStep[i], &t.textureBigStep[i], bigRight, steps);
            }
        if (F() & GL_RF_FOG_FRAGMENT)
            startValue(&Gen::fogAt, &st->fogDx, &st->fogDy, t.spanFog, t.fogLittleStep, t.fogBigStep, bigRight, steps);
    }

    // st(0) = z + dx zDxF + dy zDyF of the vertex at ECX, double precision.
    void spanDepth() {
        A.FldS(a(&S->startDx));
        A.FmulS(a(&st->zDxF));
        A.FaddS(vx(ECX, VX_Z));  // z + dx zDxF: one sum either way round
        A.FldS(a(&S->startDy));
        A.FmulS(a(&st->zDyF));
        A.Faddp(ST(1));
    }

    // ---- setupGradients(gc, A, B, C): single precision.
    // One value's gradients, dx = dA p0 - dB p1 and dy = dB p2 - dA p3 (dA =
    // vA - vC, dB = vB - vC): a vertex field, or with byColor a colour
    // component, through the colour pointers in EAX, ECX and EDX or of the
    // front colours in place.
    struct Gradient {
        GLint field;
        bool byColor;
        GLfloat *dx, *dy;
    };
    // The factors p0 .. p3 in S->plane, or (`stacked`) on the x87 stack as
    // p1, p0, p3, p2 from st(0) down, which the `last` value consumes (the
    // factors are floats and their products the same in either place: all
    // lie far inside the float range for vertices in the guard band).
    void gradientOf(const Gradient& g, bool stacked, bool last) {
        const bool front = g.byColor && frontColorsOnly();
        const GLint at = front ? __glOgVertexField(gc, VX_FRONT) + g.field : g.field;
        const auto vA = [&] { return front ? A.m(ESI, at) : g.byColor ? A.m(EAX, at) : vx(ESI, at); };
        const auto vB = [&] { return front ? A.m(EDI, at) : g.byColor ? A.m(ECX, at) : vx(EDI, at); };
        const auto vC = [&] { return front ? A.m(EBX, at) : g.byColor ? A.m(EDX, at) : vx(EBX, at); };
        // dA and dB once for both: dB, dA on top of the factors.
        A.FldS(vA());
        A.FsubS(vC());
        A.FldS(vB());
        A.FsubS(vC());
        if (last && stacked) {
            // Each factor times its difference in place: p1, p0, p3, p2 to
            // dB p1, dA p0, dA p3, dB p2; then the two differences.
            A.FmulTo(ST(2));
            A.Fmulp(ST(5));
            A.FmulTo(ST(2));
            A.Fmulp(ST(3));
            A.Fsubp(ST(1));
            A.FstpS(a(g.dx));
            A.Fsubp(ST(1));
            A.FstpS(a(g.dy));
            return;
        }
        const GLfloat* p = S->plane;
        // A factor below the two differences and what the step put on them.
        const auto factor = [&](int i, int above) {
            static const int kStacked[4] = {1, 0, 3, 2};  // st(2 + n) holds p[kStacked[n]]
            int n = 0;
            while (kStacked[n] != i) n++;
            return stacked ? ST(2 + n + above) : a(&p[i]);
        };
        A.FldS(ST(1));
        A.FmulS(factor(0, 1));
        A.FldS(ST(1));
        A.FmulS(factor(1, 2));
        A.Fsubp(ST(1));
        A.FstpS(a(g.dx));
        A.FmulS(factor(2, 0));
        A.Fxch(ST(1));
        A.FmulS(factor(3, 0));
        A.Fsubp(ST(1));
        A.FstpS(a(g.dy));
    }
    // Single precision on entry: the register entry's word, set again after
    // every call out.
    void gradients() {
        std::vector<Gradient> values;
        const int nc = colorCount();
        for (int i = 0; i < nc; i++) values.push_back({4 * i, true, &st->colorDx[i], &st->colorDy[i]});
        if (F() & GL_RF_TEXTURE)
            for (int i = 0; i < 3; i++)
                values.push_back({VX_TEX + 4 * kTexIndex[i], false, &st->textureDx[i], &st->textureDy[i]});
        const size_t beforeLod = values.size();
        if ((F() & GL_RF_TEXTURE) && k->texLod) values.push_back({VX_TEX_LOD, false, &st->textureDx[3], &st->textureDy[3]});
        if (F() & GL_RF_DEPTH_TEST) values.push_back({VX_Z, false, &st->zDxF, &st->zDyF});  // zDx by the start values (zDxInt)
        if (F() & GL_RF_FOG_FRAGMENT)
            values.push_back({k->fogNicest ? VX_EYE_Z : VX_FOG, false, &st->fogDx, &st->fogDy});
        // The factors stay on the x87 stack unless a procedure is called
        // between the values (the level of detail's).
        const bool stacked = !k->texLod || !(F() & GL_RF_TEXTURE);
        // k = 1 / area times dyBC, dyAC, dxAC and dxBC.
        if (!values.empty()) {
            A.FldS(a(&K.oneF));
            A.FdivS(a(&st->area));
        }
        if (values.empty()) {
        } else if (stacked) {
            A.FldS(ST(0));
            A.FmulS(a(&st->dxBC));  // p3
            A.FldS(ST(1));
            A.FmulS(a(&st->dyBC));  // p0
            A.FldS(ST(2));
            A.FmulS(a(&st->dxAC));  // p2
            A.Fxch(ST(3));
            A.FmulS(a(&st->dyAC));  // p1
        } else {
            const GLfloat* factors[4] = {&st->dyBC, &st->dyAC, &st->dxAC, &st->dxBC};
            for (int i = 0; i < 4; i++) {
                if (i < 3) A.FldS(ST(0));
                A.FmulS(a(factors[i]));
                A.FstpS(a(&S->plane[i]));
            }
        }
        if (nc) {
            if (!frontColorsOnly()) {
                A.Mov(EAX, vx(ESI, VX_COLOR));
                A.Mov(ECX, vx(EDI, VX_COLOR));
                A.Mov(EDX, vx(EBX, VX_COLOR));
            }
        } else {
            // The provoking vertex's colour, or C's.
            GlOgNode* have = A.label(true);
            A.Mov(EAX, a(&gc->provokingVertex));
            A.Test(EAX, EAX);
            A.Jne(have);
            A.Mov(EAX, EBX);
            A.place(have);
            if (frontColorsOnly()) A.Lea(EAX, vx(EAX, VX_FRONT));
            else A.Mov(EAX, vx(EAX, VX_COLOR));
            for (int i = 0; i < ((F() & GL_RF_RGBA) ? 4 : 1); i++) {
                A.Mov(ECX, A.m(EAX, 4 * i));
                A.Mov(a(&st->spanColor[i]), ECX);
            }
        }
        for (size_t i = 0; i < values.size(); i++) {
            if (i == beforeLod && (F() & GL_RF_TEXTURE) && k->texLod) {
                // v->texLod = texLodPolygon(gc, state, s, t, q) x q, for A,
                // B, C, from the texture gradients; the vertices for the
                // walker (its level of detail's range).
                A.Mov(a(&S->v[0]), ESI);
                A.Mov(a(&S->v[1]), EDI);
                A.Mov(a(&S->v[2]), EBX);
                // The three calls under the caller's word, then the products
                // (its float results kept as they are).
                GlOgNode* const vs[3] = {ESI, EDI, EBX};
                callerCw();
                for (int j = 0; j < 3; j++) {
                    A.Push(vx(vs[j], VX_TEX + 12));
                    A.Push(vx(vs[j], VX_TEX + 4));
                    A.Push(vx(vs[j], VX_TEX));
                    A.Push(A.i((GLint)(uintptr_t)st));
                    A.Push(A.i((GLint)(uintptr_t)gc));
                    A.Call(a(&gc->procs.texLodPolygon));
                    A.Add(ESP, A.i(20));
                    A.FstpS(a(&S->lodOf[j]));
                }
                cw(GL_OG_CW_SINGLE);
                for (int j = 0; j < 3; j++) {
                    A.FldS(a(&S->lodOf[j]));
                    A.FmulS(vx(vs[j], VX_TEX + 12));
                    A.FstpS(vx(vs[j], VX_TEX_LOD));
                }
            }
            gradientOf(values[i], stacked, i + 1 == values.size());
        }
        // 0 level-of-detail gradients without a call when the procedure is
        // the one of no level of detail (one filter, no mipmaps: nothing
        // reads it). The vertices' values are then left as they are: the
        // start values take 0 for them, and every other set-up writes its
        // own before reading them.
        if ((F() & GL_RF_TEXTURE) && !k->texLod) {
            A.Mov(a(&st->textureDx[3]), A.i(0));
            A.Mov(a(&st->textureDy[3]), A.i(0));
        }
    }

    // zDx = clampToInt(zDxF), zDx32 = zDx << 5, under the truncating word: a
    // float below 2^31 in magnitude truncates as it is; else INT_MAX for a
    // positive one, INT_MIN for a negative one or not a number. Those
    // truncate to 0x80000000 (-2^31 too, which the limits keep).
    void zDxInt() {
        GlOgNode* converted = A.label(), *limits = A.label();
        A.FldS(a(&st->zDxF));
        A.Fistp32(a(&st->zDx));
        A.Mov(EAX, a(&st->zDx));
        A.Cmp(EAX, A.i((GLint)0x80000000u));
        A.Je(limits);
        A.place(converted);
        cold.push_back([=] {
            GlOgNode* store = A.label(true);
            A.place(limits);  // EAX alone: ECX holds the vertex
            A.Cmp(a(&st->zDxF), A.i(0x7F800000));
            A.Mov(EAX, A.i(0x7FFFFFFF));
            A.Jbe(store);
            A.Mov(EAX, A.i((GLint)0x80000000u));
            A.place(store);
            A.Mov(a(&st->zDx), EAX);
            A.Jmp(converted);
        });
        A.Shl(EAX, A.i(5));
        A.Mov(a(&st->zDx32), EAX);
    }

    // xs = (double)xV + (double)*slope x dy, dy = row + 1 - yV (the part's
    // first row), left in st(0) for edgeAt; with `startDy`, S->startDy = dy.
    // Under double precision.
    void edgeStart(GlOgNode* v, const GLfloat* slope, const GLint* row, bool startDy) {
        A.Fild32(a(row));
        A.FaddD(a(&K.one));
        A.FsubS(vx(v, VX_Y));
        if (startDy) A.FstS(a(&S->startDy));
        A.FmulS(a(slope));
        A.FaddS(vx(v, VX_X));
    }
    // *to = dx / dy. One division of floats stored as a float: the same
    // under either precision (a quotient rounded to 53 bits, then to 24, is
    // the one rounded to 24), rounding to nearest.
    void slopeOf(const GLfloat* dx, const GLfloat* dy, GLfloat* to) {
        A.FldS(a(dx));
        A.FdivS(a(dy));
        A.FstpS(a(to));
    }

    StartTarget live() {
        return {st->spanColor,        st->colorLittleStep,   st->colorBigStep,   st->spanTexture,
                st->textureLittleStep, st->textureBigStep,   &st->spanFog,       &st->fogLittleStep,
                &st->fogBigStep,       &st->spanZ,           &st->zLittleStep,   &st->zBigStep,
                &st->depthLittleStep,  &st->depthBigStep,    &st->stencilLittleStep, &st->stencilBigStep};
    }
    StartTarget lower() {
        GlOgLowerPart* l = &S->lower;
        return {l->spanColor,        l->colorLittleStep,   l->colorBigStep,   l->spanTexture,
                l->textureLittleStep, l->textureBigStep,   &l->spanFog,       &l->fogLittleStep,
                &l->fogBigStep,       &l->spanZ,           &l->zLittleStep,   &l->zBigStep,
                &l->depthLittleStep,  &l->depthBigStep,    &l->stencilLittleStep, &l->stencilBigStep};
    }

    void max(GlOgNode* r, const GLint* other) {  // r = max(r, *other) signed
        GlOgNode* keep = A.label(true);
        A.Cmp(r, a(other));
        A.Jge(keep);
        A.Mov(r, a(other));
        A.place(keep);
    }
    void min(GlOgNode* r, const GLint* other) {
        GlOgNode* keep = A.label(true);
        A.Cmp(r, a(other));
        A.Jle(keep);
        A.Mov(r, a(other));
        A.place(keep);
    }

    // __glSetupTriangleEmit(gc, A, B, C, longEdgeLeft) up to the walk: rows,
    // gradients, the edges and start values of both parts.
    // Guard band bounds: the clip box as floats, widened by the band. A
    // viewport inside the clip box keeps every vertex inside the band
    // (vertices inside the view volume lie in the viewport, their depth
    // within the depth range): no test then.
    void guardBand(GlOgNode* reject) {
        GlOgNode* guarded = A.label();
        // The byte tested in its aligned word.
        const uintptr_t inside = (uintptr_t)&st->windowInside;
        A.Test(A.a((const void*)(inside & ~(uintptr_t)3)), A.i((GLint)(0xFFu << 8 * (inside & 3))));
        A.Jne(guarded);
        cw(GL_OG_CW_SINGLE);
        for (int i = 0; i < 4; i++) {
            A.Fild32(a(&st->clipBox[i]));
            if (i < 2) A.FsubS(a(&K.guardF));
            else A.FaddS(a(&K.guardF));
            A.FstpS(a(&S->guard[i]));
        }
        guard(&Gen::regA, reject);
        guard(&Gen::regB, reject);
        guard(&Gen::regC, reject);
        A.place(guarded);
    }

    // A triangle of one row in the clip box (S->rows), inside the guard
    // band: that row's edges at the x the coverage test took (an edge's
    // fraction there has no carry), the gradients and the start values at
    // the row's left end; the rows as the walker takes one part of one row.
    void oneRowTriangle() {
        // upper0 and lower1 = upper0 + 1 as the coverage test set them.
        A.Mov(EAX, a(&S->lower1));
        A.Mov(a(&S->upper1), EAX);
        A.Mov(a(&S->lower0), EAX);
        A.Call(gradientSub);
        // The long edge (rowX[0]) is the left one when the area is
        // positive. Start values at A from dyFirst, except for a row of the
        // lower part whose left edge is the short one: at B from dyB.
        GlOgNode* longLeft = A.label(true), *atA = A.label(true), *started = A.label(true);
        const auto edgesX = [&](int left) {
            A.Mov(EAX, a(&S->rowX[left]));
            A.Mov(a(&st->leftEdge.x), EAX);
            A.Mov(EAX, a(&S->rowX[1 - left]));
            A.Mov(a(&st->rightEdge.x), EAX);
        };
        A.Cmp(a(&st->area), A.i(0));
        A.Jg(longLeft);
        edgesX(1);
        A.Mov(EAX, a(&S->upper0));
        A.Cmp(EAX, a(&S->iy[1]));
        A.Jl(atA);
        A.FldD(a(&S->dyB));
        A.Mov(ECX, EDI);
        A.Jmp(started);
        A.place(longLeft);
        edgesX(0);
        A.place(atA);
        A.FldD(a(&S->dyFirst));
        A.Mov(ECX, ESI);
        A.place(started);
        A.FstpS(a(&S->startDy));
        A.Mov(EDX, A.i((GLint)(uintptr_t)&st->leftEdge));
        A.Call(rowStartSub);
    }

    void setupTriangle() {
        // Rows: iy = trunc(y), taken before the guard (coverage), which
        // also set upper0 = max(iyA, cy0) and lower1 = min(iyC, cy1), at
        // least two rows apart here (cy0 <= upper0 < lower1 <= cy1): one
        // part or both have rows. upper1 = min(iyB, cy1), lower0 =
        // max(iyB, cy0). The vertices lie in the guard band, where iyA <=
        // iyB <= iyC. So the upper part has rows when upper0 < iyB, and
        // then lower0 = iyB; without them max(iyB, cy0) is upper0 already.
        // (The span state's rasterFlags are the C++ set-up's: only its own
        // procedures read them, after it wrote them.)
        A.Call(gradientSub);
        A.Mov(EDX, a(&S->iy[1]));
        // The control word: single precision after the gradients; the
        // slopes (quotients of floats stored as floats: the same under
        // either precision), then under double precision the row offsets
        // and the edges' x at the first row, left on the x87 stack; under
        // chop the edges, then the start values (startSub sets its words).
        // The left edge is made last where its start values follow at once
        // (startAtEdge).
        // longEdgeLeft = area > 0: a positive pattern (the area of vertices
        // that passed the guard band, or lie in a viewport inside the clip
        // box, is a number).
        GlOgNode* longRight = A.label(), *upperDone = A.label(), *upperRows = A.label();
        A.Cmp(a(&S->upper0), EDX);
        A.Jl(upperRows);
        {   // No upper rows: the lower part's edges and start values go to
            // the live state, and its rows (from the first, lower0 =
            // upper0) are walked as the only part: upper0 .. upper1 =
            // lower0 .. lower1, the lower part empty.
            A.Mov(EAX, a(&S->lower1));
            A.Mov(a(&S->upper1), EAX);
            A.Mov(a(&S->lower0), EAX);
            slopeOf(&st->dxAC, &st->dyAC, &S->slope);
            slopeOf(&st->dxBC, &st->dyBC, &S->slopeShort);
            cw(GL_OG_CW_DOUBLE);
            // The long edge left: start values at A; right: at B. The
            // right edge's x on top, made first.
            const auto lowerOnly = [&](bool longLeft) {
                GlOgNode* const v[2] = {ESI, EDI};  // long, short
                GLfloat* const slope[2] = {&S->slope, &S->slopeShort};
                const int l = longLeft ? 0 : 1;
                edgeStart(v[l], slope[l], &S->upper0, true);
                edgeStart(v[1 - l], slope[1 - l], &S->upper0, false);
                cw(GL_OG_CW_DOUBLE_CHOP);
                edgeAt(&st->rightEdge, slope[1 - l]);
                edgeAt(&st->leftEdge, slope[l]);
                startAtEdge(v[l]);
                A.Jmp(upperDone);
            };
            GlOgNode* lowerLongRight = A.label();
            A.Cmp(a(&st->area), A.i(0));
            A.Jle(lowerLongRight);
            lowerOnly(true);
            A.place(lowerLongRight);
            lowerOnly(false);
        }
        A.place(upperRows);
        A.Mov(a(&S->lower0), EDX);  // iyB, kept in EDX for the lower part's test
        GlOgNode* clipped = A.label(), *upper1Set = A.label();
        A.Cmp(EDX, a(&st->clipBox[3]));
        A.Jg(clipped);
        A.Mov(a(&S->upper1), EDX);
        A.place(upper1Set);
        cold.push_back([=] {
            A.place(clipped);
            A.Mov(EAX, a(&st->clipBox[3]));
            A.Mov(a(&S->upper1), EAX);
            A.Jmp(upper1Set);
        });
        // sAB under single precision, sAC; both edges' x from A at dyFirst.
        slopeTo(ESI, EDI, &S->slopeShort);
        slopeOf(&st->dxAC, &st->dyAC, &S->slope);
        cw(GL_OG_CW_DOUBLE);
        // xs of the right edge on top of the left one's; dyFirst kept for
        // the start values at A after the lower part's (long edge right).
        const auto upperStarts = [&](GLfloat* leftSlope, GLfloat* rightSlope, bool keepDy) {
            rowOffset(ESI, &S->upper0, keepDy ? &S->dyFirst : nullptr);  // st(0) = dyFirst
            A.FstS(a(&S->startDy));
            A.FldS(ST(0));
            A.FmulS(a(leftSlope));
            A.FaddS(vx(ESI, VX_X));
            A.Fxch(ST(1));
            A.FmulS(a(rightSlope));
            A.FaddS(vx(ESI, VX_X));
            cw(GL_OG_CW_DOUBLE_CHOP);
        };
        A.Cmp(a(&st->area), A.i(0));
        A.Jle(longRight);
        {   // The long edge is the left one: start values at A.
            upperStarts(&S->slope, &S->slopeShort, false);
            edgeAt(&st->rightEdge, &S->slopeShort);
            edgeAt(&st->leftEdge, &S->slope);
            startAtEdge(ESI);
            lowerEdge(false, true);
            A.Jmp(upperDone);
        }
        A.place(longRight);
        {   // The long edge is the right one: start values at B for the lower
            // part (made first, then kept in its record), at A for the upper.
            // The lower part's rows tested first: without any, the upper
            // part's left edge is made last. (The walker reads the lower
            // part's record only when it has rows.)
            GlOgNode* noLower = A.label();
            A.Cmp(EDX, a(&S->lower1));
            A.Jge(noLower);
            upperStarts(&S->slopeShort, &S->slope, true);
            edgeAt(&st->rightEdge, &S->slope);
            edgeAt(&st->leftEdge, &S->slopeShort);
            lowerEdge(true, false);
            startAtEdge(EDI);
            keepLowerStart();
            // startDy of A again (the word rounds to nearest after startSub).
            A.FldD(a(&S->dyFirst));
            A.FstpS(a(&S->startDy));
            startAt(ESI, &st->leftEdge);
            A.Jmp(upperDone);
            A.place(noLower);
            upperStarts(&S->slopeShort, &S->slope, false);
            edgeAt(&st->rightEdge, &S->slope);
            edgeAt(&st->leftEdge, &S->slopeShort);
            startAtEdge(ESI);
        }
        A.place(upperDone);
    }

    // The lower short edge (B to C) into the lower part's record from row
    // lower0 (`test`: if the lower part has rows), under chop on entry and
    // exit; with `startDy` (the long edge right), S->startDy = dyB. The
    // record's replacesLeft: the short edge is the left one.
    void lowerEdge(bool startDy, bool test) {
        GlOgNode* skip = A.label();
        if (test) {
            A.Mov(EAX, a(&S->lower0));
            A.Cmp(EAX, a(&S->lower1));
            A.Jge(skip);
        }
        A.Mov(a(&S->lower.replacesLeft), A.i(startDy ? 1 : 0));
        cw(GL_OG_CW_DOUBLE);
        slopeOf(&st->dxBC, &st->dyBC, &S->slopeShort);
        edgeStart(EDI, &S->slopeShort, &S->lower0, startDy);
        cw(GL_OG_CW_DOUBLE_CHOP);
        edgeAt(&S->lower.edge, &S->slopeShort);
        A.place(skip);
    }

    GlOgNode* edgeSub;
    GlOgNode* edgeShortSub;
    GlOgNode* limitsSub;
    GlOgNode* startSub;
    GlOgNode* startEdgeSub;
    GlOgNode* gradientSub;
    GlOgNode* rowStartSub;
    std::vector<std::function<void()>> cold;  // emitted at the routine's end
    // The left-edge steps and start values of the live state at vertex v
    // (a subroutine of the routine) from the edge; S->startDy set.
    void startAt(GlOgNode* v, const GlEdge* edge) {
        A.Mov(ECX, v);
        A.Mov(EDX, A.i((GLint)(uintptr_t)edge));
        A.Call(startEdgeSub);
    }
    // ... from the edge the edge subroutine has just made (EDX, EAX and the
    // carry as it leaves them).
    void startAtEdge(GlOgNode* v) {
        A.Mov(ECX, v);
        A.Call(startSub);
    }
    void copy(const void* from, void* to, GLuint bytes) {
        for (GLuint i = 0; i < bytes; i += 4) {
            A.Mov(EAX, a((const uint8_t*)from + i));
            A.Mov(a((uint8_t*)to + i), EAX);
        }
    }
    // What startAt wrote into the live state, kept as the lower part's.
    void keepLowerStart() {
        const StartTarget from = live(), to = lower();
        const GLuint n = 4 * (GLuint)colorCount();
        copy(from.spanColor, to.spanColor, n);
        copy(from.colorLittleStep, to.colorLittleStep, n);
        copy(from.colorBigStep, to.colorBigStep, n);
        if (F() & GL_RF_TEXTURE) {
            copy(from.spanTexture, to.spanTexture, 16);
            copy(from.textureLittleStep, to.textureLittleStep, 16);
            copy(from.textureBigStep, to.textureBigStep, 16);
        }
        if (F() & GL_RF_FOG_FRAGMENT) {
            copy(from.spanFog, to.spanFog, 4);
            copy(from.fogLittleStep, to.fogLittleStep, 4);
            copy(from.fogBigStep, to.fogBigStep, 4);
        }
        if (F() & GL_RF_DEPTH_TEST) {
            copy(from.spanZ, to.spanZ, 4);
            copy(from.zLittleStep, to.zLittleStep, 4);
            copy(from.zBigStep, to.zBigStep, 4);
        }
        if (F() & GL_RF_DEPTH) {
            copy(from.depthLittleStep, to.depthLittleStep, 4);
            copy(from.depthBigStep, to.depthBigStep, 4);
        }
        if (F() & GL_RF_STENCIL) {
            copy(from.stencilLittleStep, to.stencilLittleStep, 4);
            copy(from.stencilBigStep, to.stencilBigStep, 4);
        }
    }
    void subroutines() {
        A.place(gradientSub);
        gradients();
        A.Ret();
        A.place(edgeSub);
        setupEdge(&S->slope);
        A.place(edgeShortSub);
        setupEdge(&S->slopeShort);
        A.place(limitsSub);
        edgeLimits();
        // EDX the edge, ECX the vertex, S->startDy set (a triangle of one
        // row takes rowStartSub from oneRowTriangle): from the edge's words,
        // or (startSub) from the registers and carry the edge subroutine
        // leaves.
        A.place(startEdgeSub);
        bigFlag();
        A.place(startSub);
        GlOgNode* bigLeft = A.label();
        A.Jae(bigLeft);
        startValues(live(), true);
        A.Ret();
        A.place(bigLeft);
        startValues(live(), false);
        A.Ret();
        // The start values alone (S->startDy set, EDX the left edge, ECX the vertex).
        A.place(rowStartSub);
        cw(GL_OG_CW_DOUBLE);
        startDx();
        startValuesFor(live(), true, false);
        A.Ret();
    }

    void popAndReturn() {
        A.Pop(EDI);
        A.Pop(ESI);
        A.Pop(EBX);
        A.Pop(EBP);
        A.Ret();
    }

    // ---- The routine.
    // The stub's start: registers saved, the vertices sorted.
    void sortedVertices() {
        A.Push(EBP);
        A.Push(EBX);
        A.Push(ESI);
        A.Push(EDI);
        A.Mov(ESI, A.m(ESP, 24));
        A.Mov(EDI, A.m(ESP, 28));
        A.Mov(EBX, A.m(ESP, 32));
        sortByY(ESI, EDI);
        sortByY(EDI, EBX);
        sortByY(ESI, EDI);
    }

    uint8_t* generate() {
        GlOgGen* g = &gc->og.gen;
        GlOgNode* tested = A.label();
        GlOgNode* nothing = A.label(), *empty = A.label();
        // Where the register entry returns (ogReturnAddress): the stack as
        // the stub had it, the face colours restored once they were set (a
        // smooth one-sided triangle set none).
        // (At the claim's code, where __glGenSetupProc points it.)
        A.Mov(ESP, a(&g->ogSavedStack));  // the caller's word again on every road back
        if (!frontColorsOnly()) {
            A.Test(EAX, EAX);
            A.Je(nothing);
            GlVertex* const* vs[3] = {&S->a, &S->b, &S->c};
            for (GlVertex* const* v : vs) {
                A.Mov(EDX, a(v));
                A.Lea(EAX, vx(EDX, VX_FRONT));
                A.Mov(vx(EDX, VX_COLOR), EAX);
            }
            A.Mov(EDX, a(&gc->provokingVertex));
            A.Test(EDX, EDX);
            A.Je(nothing);
            A.Lea(EAX, vx(EDX, VX_FRONT));
            A.Mov(vx(EDX, VX_COLOR), EAX);
            A.Jmp(nothing);
        } else {
            popAndReturn();
        }
        A.place(empty);
        callerCw();
        A.place(nothing);
        popAndReturn();
        // The entry for triangles known to lie in no single pixel row or
        // column, its address in the word before the routine's entry
        // (__glOgSetupTestedEntry): it sorts and goes on as the stub does
        // after its row and column tests.
        uint8_t* word = A.reserve(4, 4);
        uint8_t* entry = A.out;
        // Stub: the sort and the row and column tests.
        sortedVertices();
        // Top and bottom in one scan line: no row. Between 4096 and 8192 (a
        // float exponent of 12, where the window rows lie) a float's pattern
        // >> 11 is its integer part plus a constant.
        GlOgNode* rows = A.label(true);
        A.Mov(EAX, vx(ESI, VX_Y));
        A.Cmp(EAX, A.i(0x45800000));
        A.Jl(rows);
        A.Mov(ECX, vx(EBX, VX_Y));
        A.Cmp(ECX, A.i(0x46000000));
        A.Jge(rows);
        A.Shr(EAX, A.i(11));
        A.Shr(ECX, A.i(11));
        A.Cmp(EAX, ECX);
        A.Je(nothing);
        A.place(rows);
        // The same for x in one pixel column (__glSameColumn).
        A.Mov(EAX, vx(ESI, VX_X));
        A.Shr(EAX, A.i(11));
        for (GlOgNode* v : {EDI, EBX}) {
            A.Mov(ECX, vx(v, VX_X));
            A.Shr(ECX, A.i(11));
            A.Cmp(EAX, ECX);
            A.Jne(tested);
        }
        A.Sub(EAX, A.i(0x8B000));
        A.Cmp(EAX, A.i(0x1000));
        A.Jb(nothing);
        A.Jmp(tested);

        uint8_t* testedEntry = A.out;
        if (word) memcpy(word, &testedEntry, 4);
        sortedVertices();
        A.place(tested);
        A.Fnstcw(a(&S->callerCW));
        coverage(empty);
        A.Mov(a(&g->ogSavedStack), ESP);
        // The vertices as passed, for the colours of other than a smooth one-sided triangle.
        for (int i = 0; i < 3 && !frontColorsOnly(); i++) {
            A.Mov(EAX, A.m(ESP, 24 + 4 * i));
            A.Mov(a(i == 0 ? &S->a : i == 1 ? &S->b : &S->c), EAX);
        }
        A.Sub(ESP, A.i((GLint)((sizeof(GlSpan) + 7) & ~7u)));
        A.And(ESP, A.i(-8));

        // The register entry, in line: the sorted vertices in ESI, EDI, EBX.
        GlOgNode* early = A.label(), *reject = A.label();
        cw(GL_OG_CW_SINGLE);
        // Deltas and twice the signed area, dxAC dyBC - dxBC dyAC (each
        // delta stored and kept); a zero area draws nothing.
        const auto delta = [&](GLint field, GlOgNode* v, GLfloat* to) {
            A.FldS(vx(v, field));
            A.FsubS(vx(EBX, field));
            A.FstS(a(to));
        };
        delta(VX_X, ESI, &st->dxAC);
        delta(VX_Y, EDI, &st->dyBC);
        A.Fmulp(ST(1));
        delta(VX_X, EDI, &st->dxBC);
        delta(VX_Y, ESI, &st->dyAC);
        A.Fmulp(ST(1));
        A.Fsubp(ST(1));
        A.FstpS(a(&st->area));
        A.Test(a(&st->area), A.i(0x7FFFFFFF));  // +0 or -0
        A.Je(early);
        // The sorted vertices stay in ESI, EDI and EBX: the face and the
        // completion (C++ procedures) keep them.
        // The face decides culling and, two-sided, the colours: without
        // either it is not needed. The culled face is 2 (none) exactly
        // without GL_RF_CULL (both faces culled take no set-up): the
        // flags and the face bytes come from the same enables, and
        // pickCullAndFillProcs, which sets the bytes, picks the set-up.
        const bool cull = (F() & GL_RF_CULL) != 0;
        if (cull || (F() & GL_RF_TWO_SIDED)) face();
        if (cull) {
            A.Cmp(CL, a(&gc->cullFaceCode));
            A.Je(early);
        }
        faceColors();
        if (k->flatFog) {
            callerCw();
            A.Push(EBX);
            A.Push(EDI);
            A.Push(ESI);
            A.Push(A.i((GLint)(uintptr_t)gc));
            A.callAbs((const void*)__glSetupFlatColorVertex);
            A.Add(ESP, A.i(16));
            cw(GL_OG_CW_SINGLE);
        }
        guardBand(reject);
        GlOgNode* oneRow = A.label(), *walk = A.label();
        A.Cmp(a(&S->rows), A.i(1));
        A.Je(oneRow);
        setupTriangle();
        A.place(walk);
        // Lock the draw buffers for the walk when the drawable asks for it
        // (the key's lock).
        if (k->setup.lock) {
            GlOgNode* unlocked = A.label(true);
            A.Mov(EAX, a(&gc->procs.lockDrawBuffers));
            A.Inc(a(&S->lockCount));
            A.Cmp(a(&S->lockCount), A.i(1));
            A.Jne(unlocked);
            callerCw();
            A.Push(A.i((GLint)(uintptr_t)gc));
            A.Call(EAX);
            A.Add(ESP, A.i(4));
            A.place(unlocked);
        }
        // The walker is entered in double precision (its first conversions').
        cw(GL_OG_CW_DOUBLE);
        A.JmpIndirect(a(&gc->procs.spanRoutine));
        A.place(reject);
        callerCw();
        A.Mov(EAX, A.i(1));
        A.JmpIndirect(a(&g->ogReturnAddress));
        A.place(early);
        callerCw();
        A.Xor(EAX, EAX);
        A.JmpIndirect(a(&g->ogReturnAddress));
        A.place(oneRow);
        oneRowTriangle();
        A.Jmp(walk);
        subroutines();
        for (size_t i = 0; i < cold.size(); i++) cold[i]();
        return entry;
    }
};

}  // namespace

GLint __glOgVertexField(GlContext* gc, GLint offset) { return __glOgLayoutSlot(&gc->og.gen.vertexLayout, offset, 4); }

void __glOgControlWord(GlOgAsm& A, int which) { A.Fldcw(A.a(&__glOgRasterConst.cw[which])); }
void __glOgCallerControlWord(GlOgAsm& A, GlOgRasterScratch* scratch) { A.Fldcw(A.a(&scratch->callerCW)); }

void __glOgCompare(GlOgAsm& A, GlOgNode* operand, bool isDouble) {
    if (isDouble) A.FcompD(operand);
    else A.FcompS(operand);
    A.Fnstsw();
    A.Sahf();
}

extern "C" GlTriangleProc GLPROC __glOgSetupTestedEntry(GlContext* gc, GlTriangleProc render) {
    const GlOgCache* c = &gc->og.gen.caches[GL_OG_CACHE_SETUP];
    const uint8_t* at = (const uint8_t*)(const void*)render;
    if (!c->code || at < c->code + 4 || at >= c->code + (size_t)c->entryCount * c->codeBytes) return render;
    GlTriangleProc tested;
    memcpy(&tested, at - 4, sizeof tested);
    return tested;
}

extern "C" GlTriangleProc GLPROC __glGenSetupProc(GlContext* gc, GLuint mode) {
    if (__glOgRasterDisabled || mode || !gc->procs.spanRoutine) return nullptr;
    // The guard band's bounds must be positive (guard()).
    if (gc->limits.windowBiasX <= (GLint)GL_GUARD_BAND || gc->limits.windowBiasY <= (GLint)GL_GUARD_BAND) return nullptr;
    GlOgRasterKey k;
    if (!__glOgRasterKeyOf(gc, 1, &k)) return nullptr;
    // The set-up is the same for every walker but for alpha, which the
    // whole fill does not read without blending (alphaRead).
    const GlOgRasterKey* walker = (const GlOgRasterKey*)__glOgRecordOf(gc, GL_OG_CACHE_SPAN, (const void*)gc->procs.spanRoutine);
    k.mode = walker && walker->mode == 0 ? 0 : 1;
    memset(k.fill, 0, sizeof k.fill);
    k.texLod = (k.rasterFlags & GL_RF_TEXTURE) && gc->procs.texLodPolygon != __glTexLodPolygonNone;
    // The masks and the lock procedure change only where the triangle
    // procedures are picked again (validation sets them before it picks
    // those).
    if ((k.rasterFlags & GL_RF_SMOOTH) && !(k.rasterFlags & GL_RF_TWO_SIDED))
        k.setup.needs = gc->triangleNeeds | gc->faceNeeds[0];
    k.setup.lock = gc->procs.lockDrawBuffers != nullptr;
    GlOgClaim c;
    __glOgClaim(gc, GL_OG_CACHE_SETUP, (GLint)(k.rasterFlags & 0x7FFFFFFF), &k, sizeof k, &c);
    // The routine's road back starts its code (generate()).
    gc->og.gen.ogReturnAddress = c.code;
    if (c.hit) return (GlTriangleProc)__glOgHitEntry(&c);
    GlOgAsm A;
    A.begin(gc, c.code, c.end);
    Gen g{{gc, &k, A, __glOgScratch(gc), &gc->span}, 0, A.label(), A.label(), A.label(), A.label(), A.label(), A.label(), A.label(), {}};
    uint8_t* entry = g.generate();
    return (GlTriangleProc)__glOgFinish(gc, &c, &A, entry, (void*)__glGenericTriangle);
}
