// The MMX whole-triangle fill of r3g3b2, x1r5g5b5, r5g6b5 and x8r8g8b8 colour
// buffers (processors with the MMX extensions): the walker's work once per
// triangle and its span, four pixels a group in 16-bit lanes (the arithmetic
// of mmxfill.h; its C++ twin is __glMmxFillSpan).
//
// A span: the group holding its first pixel (the head, when the span does
// not start on a group or is shorter than one) and the group after its last
// whole one (the tail) go through the partial-group subroutine under their
// lane masks, depth pixel by pixel; the whole groups between run in a loop
// that counts EBX from minus their number up to 0. With the depth test the
// loop is eight copies of the group, one per group of a block of 32 pixels:
// the first of each block starts the 32-bit depth values of the chain's next
// group of 32 (mmxfill.h), so no group carries a count of its own. Depth
// lanes walk 32-bit values (four a group, in the scratch record); 16-bit
// words are their high halves. A whole block (from a block's start, or from
// copy 1 after the head) first takes the words of its groups and tests its
// 32 depths at once without writing; when every lane passes it stores its
// depths and runs the unchecked block, eight copies that store colours
// without a test or a count, else the checked copies take it group by
// group. Under GL_LESS and GL_LEQUAL (GL_ALWAYS: no test) the span's run of
// whole blocks over 16-bit words is first tested at once from bounds, its
// largest word against the bytewise least of its stored words (runInLine,
// or the subroutine spanRun under perspective sub-spans and where the
// routine has no room): passing, its words are written in one pass and its
// blocks go straight to their copies. Values that shift (the 24-bit kind) have no unchecked
// block. 32-bit depth values (four a group, 16 bytes) are compared
// unsigned, both sides biased for the signed compares; in the checked
// copies the two halves' masks are packed to the 16-bit lanes of the rest.
//
// Registers in the loop: EDI the colour and ESI the depth words past the
// last whole group (the depth words lie beside the group's pixels, wherever
// the depth buffer's rows fall), EBP the texels (not for 3-byte texels read
// by index: their loads hold level 0's address, GlOgTexelSites), EAX, ECX and
// EDX scratch, ESP the frame. MM4 the 16-bit depth words (32-bit values in the scratch
// record, MM4 then work of the depth test); untextured MM5 to MM7 red, green and
// blue (or MM7 a group that does not change; red at its field's top bit when
// smooth), MM0 to MM3 work; textured MM5 red, MM3 green and MM6, MM7 s and t
// (interleaved for a square level), blue in the scratch record (in MM4
// through a modulated unchecked block, its depths stored ahead), MM0 to MM2
// work. Blending (no unchecked block) keeps the alpha lanes and the group's
// source (textured) and destination channels in the scratch record and works
// in MM0 to MM2.

#include <array>
#include <algorithm>
#include <cstring>
#include <vector>
#include <functional>
#include "codegen/mmxfill.h"
#include "raster/chain.h"
#include "texture/texture.h"

namespace {

struct Mmx : GlOgRasterEmit {
    GlMmxFill f;
    GlOgMmxFillScratch* X;
    std::vector<std::function<void()>> cold;  // out of the loop's way, after it

    GlOgTexelSites* sites = nullptr;  // 3-byte texels by displacement, else null
    Mmx(GlContext* context, const GlOgRasterKey* key, GlOgAsm& as, const GlOgMmxSubroutines& subs)
        : GlOgRasterEmit{context, key, as, __glOgScratch(context), &context->span}, X(&S->fill) {
        __glMmxFillOf(key, &f);
        if (texelIndexed(f) && (f.texelBytes == 3 || f.filtered()))
            sites = subs.sites, sites2 = subs.sites2, sitesMag = subs.sitesMag, sitesOdd = subs.sitesOdd;
        filter = subs.filter;
        filterMag = subs.filterMag;
        filterRows = subs.filterRows;
        levels = subs.levels;
        filterProcs = subs.filterProcs;
    }
    GlOgTexelSites* sites2 = nullptr;  // of the second level (MIPMAP_LINEAR)
    GlOgTexelSites* sitesMag = nullptr;  // of level 0 magnified (magApart)
    GlOgTexelSites* sitesOdd = nullptr;  // of the odd levels' copy (levelPairs)
    bool levelPairs() const { return f.levelPairs() && sitesOdd && filterProcs; }
    const GlOgMmxLevel* levels = nullptr;  // the mipmap's levels
    // The loads being emitted: their site set (0 and 1 the span's levels, 2
    // level 0 magnified), and whether they read a padded copy by byte offset.
    int siteSet = 0;
    bool paddedLoads = false;
    // The loads being emitted read the rows of one t: at ESI, the top or
    // bottom row of the squares (rowsTexels), by column offset.
    bool rowLoads = false;
    GlOgTexelSites* siteSetOf(int set) const { return set == 2 ? sitesMag : set ? sites2 : sites; }
    // Texels by their index in level 0 (column + row x width: 16 bits), the
    // load's scale the texel's bytes, or for 3-byte texels index + index x 2
    // and the level's address as displacement; else by byte offsets.
    static bool texelIndexed(const GlMmxFill& f) {
        return f.tex && !f.paletteBytes && f.widthLog2 + f.heightLog2 <= 16;
    }
    bool indexed() const { return texelIndexed(f) && (f.texelBytes != 3 || sites); }
    GlOgNode* fr(GLint field) { return A.m(ESP, field); }  // the frame (never inside the subroutines)
    GLint groupBytes() const { return 4 * f.bytes; }
    // EBX's step a group: 2 over 4-byte pixels (a group's 16 bytes at EBX x 8).
    GLint unit() const { return f.bytes == 4 ? 2 : 1; }
    // EBX advanced by n groups.
    void stepGroups(GLint n) {
        if (n * unit() == 1) A.Inc(EBX);
        else if (n * unit() == -1) A.Dec(EBX);
        else A.Add(EBX, A.i(n * unit()));
    }
    // Four-byte pixels: the packed group's pixels 2 and 3 (0 and 1 in the
    // register the pixel group answers).
    GlOgNode* high = nullptr;
    GLint disp = 0;  // groups past EBX's of the copy being emitted (the unchecked block's)
    // Emitting the unchecked block of a modulated fill: the blue lanes in
    // MM4, the block's depths stored ahead (blockDepthWrite).
    bool blueInMm4 = false;
    // Emitting the unchecked block: its depths stored ahead (32-bit values:
    // X->z32 already the lanes after it, blockDepthWrite32), the copies
    // write colour alone.
    bool depthAhead = false;
    // The copy of the loop being emitted: over 16-bit words its group's are
    // X->blockWords[copy] (blockWordsPass).
    int copy = 0;
    // The block's depth test left its first words in X->zFirst (MM4 changed).
    bool zFirstKept = false;
    bool blueInBlock() const { return f.tex == GL_MMX_TEX_MODULATE && f.depth && !f.blend; }
    GlOgNode* pixels(GLint extra = 0) {
        return A.mx(EDI, EBX, (GLuint)(groupBytes() / unit()), disp * groupBytes() + extra);
    }
    GlOgNode* depths() { return A.mx(ESI, EBX, (GLuint)(8 / unit()), disp * 8); }
    // 32-bit depth: the stored values in X->z32 (MM4 free), 16 bytes a
    // group; half h of a group's stored words, EAX = EBX x 8.
    bool depth32() const { return f.depth && f.depthBytes == 4; }
    // Passing depths are written (GL_EQUAL's already hold their value).
    bool storesDepth() const { return f.depthWrite && f.depth - 1 != 2; }
    GLint depthGroupBytes() const { return 4 * f.depthBytes; }
    GlOgNode* depths32(int h) {
        return unit() == 2 ? A.mx(ESI, EBX, 8, disp * 16 + 8 * h) : A.mx(ESI, EAX, 2, disp * 16 + 8 * h);
    }
    // The group's pixels as the blend reads them: at EDI in the partial-group
    // subroutine, else the loop's.
    bool atEdi = false;
    // An untextured, unblended group packs green in MM3, not MM1 (the partial
    // group's mask there).
    bool greenMm3 = false;
    // The group is the span's last: the pixel group packs the colour lanes
    // in their own registers (untextured, unblended).
    bool lanesFree = false;
    // The filtered texels in line, not by a call of their subroutine (the
    // partial-group subroutine's, filterInPartial; they address the fourth
    // lane by EBX, free there, and keep EDX).
    bool filterInLine = false;
    // Bilinear texels of one level in the partial-group subroutine (short
    // spans are mostly partial groups), where the routine has room: two-byte
    // pixels over 16-bit words, unblended.
    bool filterInPartial() const { return f.linear && !f.mip && f.bytes == 2 && f.depth && !depth32() && !f.blend; }
    // The register of the fourth lane's texel offsets.
    GlOgNode* fourthLane() const { return filterInLine ? EBX : EDX; }
    GlOgNode* destination(GLint extra = 0) { return atEdi ? A.m(EDI, extra) : pixels(extra); }
    // Whether a partial group's 8 bytes are merged (merged()), not stored
    // under their mask by maskmovq, whose non-temporal store puts the bytes
    // out of the caches: depth words (`words`: their storage has slack) and
    // blockStores pixels.
    bool merged(bool words) const { return words || f.blockStores; }
    // The 8 bytes of a partial group at `at` take value's where the byte
    // mask `mask` (a register; merged, also a memory operand) is set: merged
    // in `work` (a free register, value itself when it is free; null: in
    // value, when it is a work register MM0 to MM3, else through X->kept),
    // else by maskmovq (`at` EDI, `mask` a register).
    void storeUnderMask(GlOgNode* value, GlOgNode* mask, bool words, GlOgNode* at = EDI,
                        GlOgNode* work = nullptr) {
        if (!merged(words)) return (void)A.Maskmovq(value, mask);
        // A memory mask held (operands live until the next instruction).
        GlOgNode held, heldDisp;
        if (mask->kind == GL_OG_MEM) {
            held = *mask;
            if (held.mem.disp) heldDisp = *held.mem.disp, held.mem.disp = &heldDisp;
            mask = &held;
        }
        const bool keep = !work && value != MM(0) && value != MM(1) && value != MM(2) && value != MM(3);
        if (keep) A.Movq(A.a(X->kept), value);
        if (work && work != value) A.Movq(work, value);
        if (work) value = work;
        A.Pxor(value, A.m(at, 0));
        A.Pand(value, mask);
        A.Pxor(value, A.m(at, 0));
        A.Movq(A.m(at, 0), value);
        if (keep) A.Movq(value, A.a(X->kept));
    }
    // Blending: the source channel c (top bit 14; untextured its lanes, else
    // kept in the scratch), its destination channel, the source alpha.
    GlOgNode* source(int c) { return f.tex ? A.a(X->src[c]) : MM(5 + c); }
    GlOgNode* dest(int c) { return A.a(X->dst[c]); }
    GlOgNode* sourceAlpha() { return A.a(f.texAlpha ? X->texAlpha : X->alpha); }

    bool constantGroup() const { return !f.tex && !f.smooth && !f.blend; }
    // The whole groups' colour a subroutine (subs.group): the blended states
    // whose group work is long; the states with an unchecked block and
    // nearest texels read in the group but in its copies (their checked and
    // partial groups are few).
    bool groupCalled() const {
        if (f.blend) return (f.bytes == 4 || f.paletteBytes || f.filtered()) && !disp;
        return uncheckedBlocks() && f.tex && (!f.filtered() || nearestInGroup() || f.twoLevels) && !inUnchecked;
    }
    // A mipmap's nearest texels of one level read in the group (no subroutine).
    bool nearestInGroup() const { return nearestInGroupOf(f); }
    static bool nearestInGroupOf(const GlMmxFill& f) { return f.mip && !f.linear && !f.twoLevels && !f.magApart(); }
    bool inUnchecked = false;  // emitting the unchecked block's copies
    // A run's unchecked block at a whole block's end: its next block's copy
    // 0 when the span's run passed, else the block's depth test
    // (X->blockNext, set by callRun and spanRun).
    GlOgNode* blockPassed = nullptr;
    GlOgNode* blockTested = nullptr;
    // Under perspective the last copy's sub-span test is the block end's:
    // where a sub-span ends after it, these first take the next sub-span.
    GlOgNode* blockPassedReload = nullptr;
    GlOgNode* blockTestedReload = nullptr;
    // Under perspective, the unchecked block's copies without the sub-span
    // tests: a span without sub-spans runs its run's blocks there.
    GlOgNode* blockPassedWhole = nullptr;
    // X->blockNext = `plain`, or `reload` when the span's sub-span ends after
    // the block's last copy (reload set). EAX changed.
    // `whole`: the place for a span without sub-spans at all (the copies
    // without their tests), else `plain`.
    void setBlockNext(GlOgNode* plain, GlOgNode* reload, GlOgNode* whole = nullptr) {
        const auto address = [&](GlOgNode* l) { return A.i((GLint)(uintptr_t)A.addressOf(l)); };
        if (!reload && !whole) {
            A.Mov(A.a(&X->blockNext), address(plain));
            return;
        }
        GlOgNode* none = A.label(true);
        if (whole) {
            GlOgNode* some = A.label(true);
            A.Mov(EAX, A.a(&X->subAt[0]));
            A.Or(EAX, A.a(&X->subAt[4]));
            A.Jne(some);
            A.Mov(EAX, address(whole));
            A.Jmp(none);
            A.place(some);
        }
        A.Mov(EAX, address(plain));
        if (reload) {
            A.Test(A.a(&X->subAt[7]), A.i(0xFF));
            A.Je(none);
            A.Mov(EAX, address(reload));
        }
        A.place(none);
        A.Mov(A.a(&X->blockNext), EAX);
    }
    // A square level: s and t interleaved, MM6 the lanes (s0 t0 s1 t1) and
    // MM7 (s2 t2 s3 t3), both stepping by X->step[GL_MMX_S] = (s4 t4 s4 t4).
    bool interleaved() const { return f.tex && !f.filtered() && f.widthLog2 == f.heightLog2; }
    // Bilinear texels of level 0 alone: the s and t lanes (MM6, MM7) carry
    // u = s and t less half a texel from the span's start (texLanesBiased).
    bool biasedTexLanes() const { return f.tex && f.linear && !f.mip; }
    GlOgNode* filter = nullptr;     // the filtered texels' subroutine
    GlOgNode* filterMag = nullptr;  // a magnified span's (magApart)
    GlOgNode* filterRows = nullptr;  // a span's of rows of one t (GlMmxFill::rows)
    // Spans choose their texel subroutine (X->filterProc, of filterProcs).
    bool filterChosen() const { return f.magApart() || rowsFilter(); }
    bool rowsFilter() const { return f.rows() && filterProcs && sites; }
    void** filterProcs = nullptr;   // their addresses
    GLint up(int c) const { return f.up(c); }
    // Whole blocks of 32 pixels run unchecked after a test of all their
    // depths at once (not over 32-bit values that shift: their groups store
    // shifted copies of the walked lanes).
    bool uncheckedBlocks() const {
        return f.depth && !f.paletteBytes && (!f.blend || copiesCall()) && !(depth32() && f.depthShift) && !f.compact;
    }
    // Blended, the unchecked block's copies call the group's colour
    // (four-byte pixels, filtered texels), each copy at EBX (no
    // displacement), which it steps itself.
    bool copiesCall() const { return f.blend && (f.bytes == 4 || f.filtered()); }
    // 16-bit words whose span's run of whole blocks takes one verdict from
    // bounds (GL_LESS, GL_LEQUAL) or none (GL_ALWAYS), its words written at
    // once (spanRun).
    bool runs() const {
        const GLuint func = f.depth - 1;
        return uncheckedBlocks() && !depth32() && (func == 1 || func == 3 || func == 7);
    }
    // The run's test in line at both entries (runInLine; not where the
    // routine's size leaves no room: mipmaps, filtered texels).
    bool runsInLine() const { return runs() && !f.mip && !f.filtered(); }
};

void __glOgMmxBiasNeg32(Mmx& m, GlOgNode* r, GlOgNode* work, GLint s);
void __glGenMmxTexelPair(Mmx& m, GlOgNode* r);
void __glGenMmxGroupCount(Mmx& m, bool afterHead, GlOgNode* none);
void stepLanes(Mmx& m, GlOgNode* src, GLint shift, GLushort* step, GLushort (*offsets)[4], bool laneZero = false,
               GLushort bias = 0);
void laneOffsets(Mmx& m, GLushort (*offsets)[4], GLushort bias = 0);
void texStartLanes(Mmx& m);
GLushort texBias(const Mmx& m, int i);
void startLanes(Mmx& m, GlOgNode* r, GlOgNode* src, GLint shift, bool toZero, GlOgNode* work);
void toField(Mmx& m, GlOgNode* r, int c, GLint from);
GlOgNode* pack(Mmx& m, GlOgNode* red, GlOgNode* green, GlOgNode* blue, GLint top);
GlOgNode* packTops(Mmx& m, GlOgNode* red, GlOgNode* green, GlOgNode* blue, const GLint top[3]);
void interleaveTexLanes(Mmx& m, bool steps);
void texLanesBiased(Mmx& m);
void __glGenMmxTriangleCode(Mmx& m);
void texSteps(Mmx& m);
void patchSites(Mmx& m, GlOgTexelSites* t, int corners, GlOgNode* level, GlOgNode* count, GlOgNode* field,
                const GLint* offsets);
void spanLevels(Mmx& m);
GlOgNode* __glGenMmxPixelGroup(Mmx& m);
GlOgNode* __glGenMmxBlendPack(Mmx& m);
bool blendUniform(const Mmx& m);
GlOgNode* blendUniformPack(Mmx& m, GlOgNode* dstFactor = nullptr);
bool __glGenMmxBlendFactor(Mmx& m, GlOgNode* r, GLint factor, int c, GlOgNode* source = nullptr);
bool greyProduct(const GlMmxFill& f);
GlOgNode* greyProductPack(Mmx& m);
void texels(Mmx& m);
void filterTexels(Mmx& m, bool magnified = false, bool ret = true);
void rowsTexels(Mmx& m);
void rowsSpan(Mmx& m);
void nearestTexels(Mmx& m);
GlOgNode* indexedTexels(Mmx& m);
void indexedTexel(Mmx& m, GlOgNode* r, GlOgNode* at, bool unpack, int corner = 0);
void offsetTexels(Mmx& m, GLint bytes);
void texelChannels(Mmx& m, GlOgNode* first);
void texel(Mmx& m, GlOgNode* r, GlOgNode* at);
void __glGenMmxStepGroup(Mmx& m, bool newDepthGroup);
void __glOgMmxSplat(Mmx& m, GlOgNode* r, GlOgNode* from);
void depthWordsOf(Mmx& m, GlOgNode* r, GlOgNode* high, GlOgNode* low = nullptr);
void newDepthGroup(Mmx& m);
void wholeGroup(Mmx& m, const GlOgMmxSubroutines& subs, bool passed = false);
void blockDepthTest(Mmx& m, int from, int groups, GlOgNode* failed);
void blockDepthTest32(Mmx& m, int from, int groups, GlOgNode* failed);
void blockDepthWrite32(Mmx& m, int from, int groups);
void __glGenMmxDepthTest(Mmx& m, const GlOgMmxSubroutines& subs, GlOgNode* next);
void storedDepth(Mmx& m);
void depthLanes32(Mmx& m);
int depthKind32(GLuint func);
bool depthEquality32(GLuint func);
bool depthStoredGreater32(GLuint func);
void blockDepth(Mmx& m, int from, int groups, GlOgNode* failed);
void spanRun(Mmx& m, GlOgNode* label);
void callRun(Mmx& m, GlOgNode* run, bool afterHead, GlOgNode* written);
void runInLine(Mmx& m, bool afterHead, GlOgNode* run, GlOgNode* written, GlOgNode* tested,
               GlOgNode* const copies[8]);
void subSpansTest(Mmx& m);
int depthTest32(Mmx& m);
void __glGenMmxSpan(Mmx& m, const GlOgMmxSubroutines& subs);
void __glGenMmxSubroutineCode(Mmx& m, const GlOgMmxSubroutines& subs);

// 2^(32 - s) - 1 added to the negative 32-bit lanes of r ahead of a signed
// shift by s: the shift then rounds toward zero. `work` changed.
void __glOgMmxBiasNeg32(Mmx& m, GlOgNode* r, GlOgNode* work, GLint s) {
    GlOgAsm& A = m.A;
    A.Movq(work, r);
    A.Psrad(work, A.i(31));
    A.Psrld(work, A.i(s));
    A.Paddd(r, work);
}

// The step lanes of a 16.16 step shifted left by `shift`: four steps in
// `step`, the lane offsets (l - j) x one step less `bias` in offsets[j] (every j),
// or when offsets is null for one j only in MM1: the span's (ECX), or 0.
// MM0, MM1.
void stepLanes(Mmx& m, GlOgNode* src, GLint shift, GLushort* step, GLushort (*offsets)[4], bool laneZero,
               GLushort bias) {
    GlOgAsm& A = m.A;
    A.Movd(MM(0), src);
    if (shift) A.Pslld(MM(0), A.i(shift));
    A.Movq(MM(1), MM(0));
    A.Pslld(MM(1), A.i(2));
    A.Punpckldq(MM(0), MM(1));
    __glOgMmxBiasNeg32(m, MM(0), MM(1), 16);
    A.Pshufw3(MM(1), MM(0));
    A.Movq(A.a(step), MM(1));
    A.Pshufw1(MM(0), MM(0));
    if (!offsets) {
        A.Movq(MM(1), MM(0));
        if (laneZero) A.Pmullw(MM(1), A.a(__glMmxLaneIndex[0]));
        else A.Pmullw(MM(1), A.ax(__glMmxLaneIndex[0], ECX, 8));
        return;
    }
    laneOffsets(m, offsets, bias);
}

// offsets[j] = (l - j) x the step in `step` less `bias` (16-bit lanes,
// wrapping as the products do): lane l x step, then one step less for each
// j. `work`.
void laneOffsets(Mmx& m, GLushort (*offsets)[4], GlOgNode* step, GlOgNode* work, GLushort bias = 0) {
    GlOgAsm& A = m.A;
    A.Movq(work, step);
    A.Pmullw(work, A.a(__glMmxLaneIndex[0]));
    if (bias) A.Psubw(work, A.q4(bias));
    A.Movq(A.a(offsets[0]), work);
    for (int j = 1; j < 4; j++) {
        A.Psubw(work, step);
        A.Movq(A.a(offsets[j]), work);
    }
}
void laneOffsets(Mmx& m, GLushort (*offsets)[4], GLushort bias) { laneOffsets(m, offsets, MM(0), MM(1), bias); }

// stepLanes of two steps at once (each with every j), the two in the halves
// of one register until their words are taken; `up` shifts a group step
// further left (the lanes' field). MM0 to MM2.
struct LaneStep {
    GLint field;  // of the frame
    GLint shift;
    GLushort* step;
    GLushort (*offsets)[4];
    GLint up;
    GLushort bias = 0;  // taken from the offsets
};
void stepLanePair(Mmx& m, const LaneStep& a, const LaneStep& b) {
    GlOgAsm& A = m.A;
    A.Movd(MM(0), m.fr(a.field));
    if (a.shift) A.Pslld(MM(0), A.i(a.shift));
    A.Movd(MM(1), m.fr(b.field));
    if (b.shift) A.Pslld(MM(1), A.i(b.shift));
    A.Punpckldq(MM(0), MM(1));
    A.Movq(MM(1), MM(0));
    A.Pslld(MM(1), A.i(2));
    __glOgMmxBiasNeg32(m, MM(0), MM(2), 16);  // a, b
    __glOgMmxBiasNeg32(m, MM(1), MM(2), 16);  // 4a, 4b
    const LaneStep* const s[2] = {&a, &b};
    for (int i = 0; i < 2; i++) {
        if (i) A.Pshufw3(MM(2), MM(1));
        else A.Pshufw1(MM(2), MM(1));
        if (s[i]->up) A.Psllw(MM(2), A.i(s[i]->up));
        A.Movq(A.a(s[i]->step), MM(2));
    }
    A.Pshufw1(MM(2), MM(0));
    laneOffsets(m, a.offsets, MM(2), MM(1), a.bias);
    A.Pshufw3(MM(0), MM(0));
    laneOffsets(m, b.offsets, MM(0), MM(1), b.bias);
}

// A 16.16 value shifted left into r as four equal lanes: its integer
// part toward zero, or its high half. `work` changed. (Toward zero: the
// high word of the value biased by __glOgMmxBiasNeg32, which a signed
// shift by 16 and a saturating pack would give alike: the shifted value
// always lies within 16 bits.)
void startLanes(Mmx& m, GlOgNode* r, GlOgNode* src, GLint shift, bool toZero, GlOgNode* work) {
    GlOgAsm& A = m.A;
    A.Movd(r, src);
    if (shift) A.Pslld(r, A.i(shift));
    if (toZero) __glOgMmxBiasNeg32(m, r, work, 16);
    A.Pshufw1(r, r);
}

// r's lanes moved from top bit `from` to channel c's field, masked.
void toField(Mmx& m, GlOgNode* r, int c, GLint from) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    const GLint to = f.top(c);
    if (to > from) A.Psllw(r, A.i(to - from));
    if (to < from) A.Psrlw(r, A.i(from - to));
    if (f.pos[c]) A.Pand(r, A.q4((GLushort)(((1u << f.bits[c]) - 1) << f.pos[c])));
}

// Red, green and blue lanes (top bit `top`) packed into `red`'s register
// (answered); one-byte pixels then packed to bytes. Four-byte pixels: each
// channel's top 8 bits as a byte (saturated; at top bit 15 the lane's high
// byte), pixels 0 and 1 in `blue`'s register (answered), 2 and 3 in
// `green`'s (m.high).
GlOgNode* pack(Mmx& m, GlOgNode* red, GlOgNode* green, GlOgNode* blue, GLint top) {
    const GLint tops[3] = {top, top, top};
    return packTops(m, red, green, blue, tops);
}
GlOgNode* packTops(Mmx& m, GlOgNode* red, GlOgNode* green, GlOgNode* blue, const GLint top[3]) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    if (f.bytes == 4 && top[0] == 15 && top[1] == 15 && top[2] == 15) {
        // The lanes' high bytes: green's beside blue's, then red's beside them.
        A.Psrlw(blue, A.i(8));
        A.Pand(green, A.q4(0xFF00));
        A.Por(blue, green);
        A.Psrlw(red, A.i(8));
        A.Movq(green, blue);
        A.Punpcklwd(blue, red);
        A.Punpckhwd(green, red);
        m.high = green;
        return blue;
    }
    if (f.bytes == 4) {
        GlOgNode* const r[3] = {red, green, blue};
        for (int c = 0; c < 3; c++)
            if (top[c] > 7) A.Psrlw(r[c], A.i(top[c] - 7));
        A.Packuswb(blue, red);      // blue bytes, red bytes
        A.Packuswb(green, green);
        A.Movq(red, blue);
        A.Punpcklbw(blue, green);   // blue and green of each pixel
        A.Punpckhbw(red, A.q4(0));  // red and 0
        A.Movq(green, blue);
        A.Punpcklwd(blue, red);
        A.Punpckhwd(green, red);
        m.high = green;
        return blue;
    }
    toField(m, red, 0, top[0]);
    toField(m, green, 1, top[1]);
    A.Por(red, green);
    toField(m, blue, 2, top[2]);
    A.Por(red, blue);
    if (f.bytes == 1) A.Packuswb(red, red);
    return red;
}

// The format of the perspective fill's s and t step lanes (X->step and
// X->offsets from the span's steps): never 0.
GLint texStepTag(const Mmx& m) {
    return 1 | m.f.widthLog2 << 8 | m.f.heightLog2 << 16 | (m.interleaved() ? 1 << 24 : 0) |
           (m.biasedTexLanes() ? 1 << 25 : 0);
}

// MM6 (s lanes) and MM7 (t lanes) of a square level interleaved; with
// `steps` also X->step[GL_MMX_S] and X->step[GL_MMX_T] into the former.
void interleaveTexLanes(Mmx& m, bool steps) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    if (!m.interleaved()) return;
    A.Movq(MM(0), MM(6));
    A.Punpcklwd(MM(6), MM(7));
    A.Punpckhwd(MM(0), MM(7));
    A.Movq(MM(7), MM(0));
    if (steps) {
        A.Movq(MM(0), A.a(X->step[GL_MMX_S]));
        A.Punpcklwd(MM(0), A.a(X->step[GL_MMX_T]));
        A.Movq(A.a(X->step[GL_MMX_S]), MM(0));
    }
}

// Half a texel of level 0 on side i (s 0, t 1) where the lanes carry it
// (biasedTexLanes; the lanes wrap as they step, so the bias holds along the
// span), else 0. The span's lane offsets X->offsets of s and t hold it.
GLushort texBias(const Mmx& m, int i) {
    return m.biasedTexLanes() ? (GLushort)(0x8000 >> (i ? m.f.heightLog2 : m.f.widthLog2)) : 0;
}

// MM6 and MM7, s and t lanes just made from lane offsets without the bias,
// less half a texel of level 0 (texBias).
void texLanesBiased(Mmx& m) {
    GlOgAsm& A = m.A;
    if (!m.biasedTexLanes()) return;
    A.Psubw(MM(6), A.q4(texBias(m, 0)));
    A.Psubw(MM(7), A.q4(texBias(m, 1)));
}

// The span's s and t lanes (MM6, MM7) from the frame at lane j (ECX): the
// high halves of s and t shifted left by 16 - log2 side (s and t side by
// side: one load and one shift for a square level), plus X->offsets (the
// bias in them).
void texStartLanes(Mmx& m) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    const GLint ws = 16 - f.widthLog2, hs = 16 - f.heightLog2;
    if (ws == hs && GL_OG_SPAN_T == GL_OG_SPAN_S + 4) {
        A.Movq(MM(6), m.fr(GL_OG_SPAN_S));
        if (ws) A.Pslld(MM(6), A.i(ws));
        A.Pshufw3(MM(7), MM(6));
        A.Pshufw1(MM(6), MM(6));
    } else {
        startLanes(m, MM(6), m.fr(GL_OG_SPAN_S), ws, false, MM(1));
        startLanes(m, MM(7), m.fr(GL_OG_SPAN_T), hs, false, MM(1));
    }
    for (int i = 0; i < 2; i++) A.Paddw(MM(6 + i), A.ax(m.X->offsets[GL_MMX_S + i][0], ECX, 8));
}

// MM6 and MM7, s and t lanes from 16.16 values and steps (value(i),
// step(i): i 0 s, 1 t), from lane j (ECX) or lane 0 (`laneZero`); their
// group steps. No step lanes kept for later spans (X->texStepValid 0). MM0, MM1.
void texSpanLanes(Mmx& m, const std::function<GlOgNode*(int)>& value, const std::function<GlOgNode*(int)>& step,
                  bool laneZero) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    const GLint shift[2] = {16 - f.widthLog2, 16 - f.heightLog2};
    // The two steps side by side (s low, t high) as stepLanes makes each:
    // MM0 the steps, MM1 four of them, toward zero; MM6 the work.
    A.Movd(MM(0), step(0));
    A.Movd(MM(1), step(1));
    if (shift[0] == shift[1]) {
        A.Punpckldq(MM(0), MM(1));
        if (shift[0]) A.Pslld(MM(0), A.i(shift[0]));
    } else {
        if (shift[0]) A.Pslld(MM(0), A.i(shift[0]));
        if (shift[1]) A.Pslld(MM(1), A.i(shift[1]));
        A.Punpckldq(MM(0), MM(1));
    }
    A.Movq(MM(1), MM(0));
    A.Pslld(MM(1), A.i(2));
    __glOgMmxBiasNeg32(m, MM(0), MM(6), 16);
    __glOgMmxBiasNeg32(m, MM(1), MM(6), 16);
    A.Pshufw1(MM(6), MM(1));
    A.Movq(A.a(m.X->step[GL_MMX_S]), MM(6));
    A.Pshufw3(MM(6), MM(1));
    A.Movq(A.a(m.X->step[GL_MMX_T]), MM(6));
    A.Pshufw3(MM(1), MM(0));
    A.Pshufw1(MM(0), MM(0));
    for (int i = 0; i < 2; i++) {
        GlOgNode* lanes = i ? MM(1) : MM(0);
        A.Pmullw(lanes, laneZero ? A.a(__glMmxLaneIndex[0]) : A.ax(__glMmxLaneIndex[0], ECX, 8));
        startLanes(m, MM(6 + i), value(i), shift[i], false, nullptr);
        A.Paddw(MM(6 + i), lanes);
    }
    texLanesBiased(m);
    interleaveTexLanes(m, true);
    A.Mov(A.a(&m.X->texStepValid), A.i(0));
}

// ---- Once per triangle.
void __glGenMmxTriangleCode(Mmx& m) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    GlContext* gc = m.gc;
    // Red with green, blue with alpha (or alone).
    const GLint steps[4] = {GL_OG_SPAN_RED_STEP, GL_OG_SPAN_GREEN_STEP, GL_OG_SPAN_BLUE_STEP, GL_OG_SPAN_ALPHA_STEP};
    const auto lane = [&](int c) {
        return LaneStep{steps[c == GL_MMX_A ? 3 : c], c == GL_MMX_A ? 6 : f.shift(c), X->step[c], X->offsets[c],
                        c == GL_MMX_A ? 0 : m.up(c)};
    };
    const auto single = [&](const LaneStep& l) {
        stepLanes(m, m.fr(l.field), l.shift, l.step, l.offsets);
        if (l.up) {
            A.Movq(MM(0), A.a(l.step));
            A.Psllw(MM(0), A.i(l.up));
            A.Movq(A.a(l.step), MM(0));
        }
    };
    if (f.colorSteps()) {
        stepLanePair(m, lane(0), lane(1));
        if (f.alphaSteps()) stepLanePair(m, lane(2), lane(GL_MMX_A));
        else single(lane(2));
    } else if (f.alphaSteps()) {
        single(lane(GL_MMX_A));
    }
    if (f.tex && !f.perspective) texSteps(m);
    if (f.tex && f.perspective) {
        // Step lanes of another format are none; of this one they hold for
        // their keys' steps, now to be compared with the spans'.
        GlOgNode* same = A.label(true);
        A.Cmp(A.a(&X->texStepTag), A.i(texStepTag(m)));
        A.Je(same);
        A.Mov(A.a(&X->texStepValid), A.i(0));
        A.Mov(A.a(&X->texStepTag), A.i(texStepTag(m)));
        A.place(same);
        A.And(A.a(&X->texStepValid), A.i(1));
        A.Mov(A.a(&X->texStepsFixed), A.i(0));
    }
    if (f.depth) {
        // The walked values (__glDepthWalkValue) read at run time: zXor =
        // -mirror, zAdd = depthMax + 2^shift when mirrored, else 0, the
        // generation in both lanes of zGeneration; ECX the step (negated
        // when mirrored), zLane32 (l - j) of it. The 16-bit words are the
        // high halves of the walked values; they and 32-bit values have no
        // clear generations (never mirrored).
        const GlDepthBuffer* db = &gc->fb.depth;
        if (f.depthShift != 16 && f.depthShift != 0) {
            A.Mov(ECX, A.a(&db->generation));
            A.Mov(A.a(&X->zGeneration[0]), ECX);
            A.Mov(A.a(&X->zGeneration[1]), ECX);
            A.Movzx8(EAX, A.a(&db->mirror));
            A.Neg(EAX);
            A.Mov(A.a(&X->zXor), EAX);
            A.Mov(ECX, A.a(&db->depthMax));
            A.Add(ECX, A.i((GLint)(1u << f.depthShift)));
            A.And(ECX, EAX);
            A.Mov(A.a(&X->zAdd), ECX);
            A.Mov(ECX, m.fr(GL_OG_SPAN_Z_STEP));
            A.Xor(ECX, EAX);
            A.Sub(ECX, EAX);
        } else {
            A.Mov(ECX, m.fr(GL_OG_SPAN_Z_STEP));
        }
        // Lanes 0 and 1 (MM1) and 2 and 3 (MM2) less j steps, for j 0 to 3
        // (wrapping as the sums do); four steps.
        A.Mov(A.a(&X->zStep32), ECX);
        A.Movd(MM(0), ECX);
        A.Punpckldq(MM(0), MM(0));
        A.Movq(MM(1), MM(0));
        A.Pslld(MM(1), A.i(2));
        A.Movq(A.a(X->zStep32x4), MM(1));
        A.Movq(MM(1), MM(0));
        A.Psllq(MM(1), A.i(32));
        A.Movq(MM(2), MM(0));
        A.Pslld(MM(2), A.i(1));
        A.Paddd(MM(2), MM(1));
        for (int j = 0; j < 4; j++) {
            if (j) A.Psubd(MM(1), MM(0)), A.Psubd(MM(2), MM(0));
            A.Movq(A.a(X->zLane32[0][j]), MM(1));
            A.Movq(A.a(X->zLane32[1][j]), MM(2));
        }
    }
    if (f.tex) {
        // Level 0 and the palette of the bound texture.
        A.Mov(EAX, A.a(&gc->currentTexture));
        A.Mov(ECX, A.m(EAX, offsetof(GlTextureParams, levels)));
        A.Mov(ECX, A.m(ECX, offsetof(GlMipmapLevel, data)));
        A.Mov(A.a(&X->texels), ECX);
        if (f.paletteBytes) {
            A.Mov(ECX, A.m(EAX, offsetof(GlTextureParams, palette.data)));
            A.Mov(A.a(&X->palette), ECX);
            A.Mov(ECX, A.m(EAX, offsetof(GlTextureParams, palette.width)));
            A.Dec(ECX);
            A.Mov(A.a(&X->paletteMask), ECX);
        }
        // Level 0 into the loads of a texture without mipmaps (bilinear: its
        // padded copy), and into those of a mipmap's magnified spans
        // (magApart; bilinear: its padded copy).
        const auto level0 = [&](bool padded) {
            A.Mov(ECX, A.a(&gc->currentTexture));
            A.Mov(ECX, A.m(ECX, offsetof(GlTextureParams, levels)));
            A.Mov(ECX, A.m(ECX, padded ? offsetof(GlMipmapLevel, padded) : offsetof(GlMipmapLevel, data)));
        };
        if (m.sites && !f.mip) {
            if (f.linear) level0(true);
            patchSites(m, m.sites, f.linear ? 4 : 1, ECX, EAX, EDX, nullptr);
        }
        if (m.sitesMag) {
            level0(f.magLinear);
            patchSites(m, m.sitesMag, f.magLinear ? 4 : 1, ECX, EAX, EDX, nullptr);
        }
        // A mipmap's records of another routine's levels: read again at the first span.
        if (f.mip) A.Mov(A.a(&X->levelOf[0]), A.i(-1)), A.Mov(A.a(&X->levelOf[1]), A.i(-1));
    }
    A.Emms();
}

// Another level than the loads of `t` hold (its address in `level`): its
// address into each load of the first `corners` corners, plus the corner's
// offset (of `offsets`, the level's, when given). `level`, `count` and
// `field` changed.
void patchSites(Mmx& m, GlOgTexelSites* t, int corners, GlOgNode* level, GlOgNode* count, GlOgNode* field,
                const GLint* offsets = nullptr) {
    GlOgAsm& A = m.A;
    GlOgNode* same = A.label();
    // The loads hold the address and the level's corner offsets already (its
    // rows' bytes, offsets[2], tell a level of the key's sizes): no store in
    // code that runs (each costs the processor a restart).
    if (offsets && corners > 2) {
        GlOgNode* patch = A.label(true);
        A.Cmp(level, A.a(&t->base));
        A.Jne(patch);
        A.Mov(count, A.a(&offsets[2]));
        A.Cmp(count, A.a(&t->offset[2]));
        A.Je(same);
        A.place(patch);
    } else {
        A.Cmp(level, A.a(&t->base));
        A.Je(same);
    }
    A.Mov(A.a(&t->base), level);
    for (int corner = 0; corner < corners; corner++) {
        GlOgNode* none = A.label(true), *next = A.label(true);
        if (corner) {
            A.Mov(level, A.a(&t->base));
            if (offsets) {
                A.Mov(count, A.a(&offsets[corner]));
                A.Mov(A.a(&t->offset[corner]), count);
                A.Add(level, count);
            } else {
                A.Add(level, A.a(&t->offset[corner]));
            }
        }
        A.Mov(count, A.a(&t->count[corner]));
        A.Test(count, count);
        A.Je(none);
        A.place(next);
        A.Mov(field, A.ax((const uint8_t*)t->fields(corner) - 4, count, 4));
        A.Mov(A.m(field), level);
        A.Dec(count);
        A.Jne(next);
        A.place(none);
    }
    A.place(same);
}

// A mipmapped span's levels (__glMmxLevelsOf from X->lodBits): their
// shares' lanes; for each level read its record in X->level and its address
// (bilinear: its padded copy's) in its loads, where they changed; magnified
// with texel code of its own (magApart), that code's address in
// X->filterProc alone. EAX, EBX, ECX, EDX, EDI and MM0, MM1 changed.
void spanLevels(Mmx& m) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    GlContext* gc = m.gc;
    GlOgNode* done = A.label(), *kept = A.label(true);
    A.Mov(EAX, A.a(&X->lodBits));
    A.Mov(EDX, A.a(&gc->currentTexture));
    A.Mov(EDX, A.m(EDX, offsetof(GlTextureParams, maxLevel)));
    A.Xor(EBX, EBX);
    A.Xor(ECX, ECX);
    A.Xor(EDI, EDI);
    // Magnified (L not above the crossover, not a number): level 0.
    const GLuint c = f.crossoverBits();
    GlOgNode* magnified = f.magApart() ? A.label() : done;
    A.Lea(ESI, A.m(EAX, -(GLint)(c + 1)));
    A.Cmp(ESI, A.i((GLint)(0x7F800000u - c - 1)));
    A.Ja(magnified);
    if (f.magApart()) A.Mov(ESI, A.a(&m.filterProcs[0])), A.Mov(A.a(&X->filterProc), ESI);
    A.Shr(EAX, A.i(8));
    A.Sub(EAX, A.i(0x3F8000));
    A.Mov(ESI, EDX);
    A.Shl(ESI, A.i(16));
    A.Cmp(EAX, ESI);
    A.Jle(kept);
    A.Mov(EAX, ESI);
    A.place(kept);
    if (!f.twoLevels) {
        A.Lea(EBX, A.m(EAX, 0x7FFF));
        A.Sar(EBX, A.i(16));
        A.Mov(ECX, EBX);
    } else {
        GlOgNode* two = A.label(true);
        A.Lea(EBX, A.m(EAX, 0x10000));
        A.Sar(EBX, A.i(16));
        A.Cmp(EBX, EDX);
        A.Jle(two);
        A.Mov(EBX, EDX);
        A.Mov(ECX, EDX);
        A.Jmp(done);
        A.place(two);
        A.Lea(ECX, A.m(EBX, -1));
        A.Mov(EDI, EAX);
        A.Shr(EDI, A.i(8));
        A.And(EDI, A.i(0xFF));
    }
    // Magnified through texel code of its own: nothing of the levels read.
    GlOgNode* end = A.label();
    if (f.magApart()) {
        A.Jmp(done);
        A.place(magnified);
        A.Mov(ESI, A.a(&m.filterProcs[1]));
        A.Mov(A.a(&X->filterProc), ESI);
        A.Jmp(end);
    }
    A.place(done);
    if (f.twoLevels) {
        // Bilinear: the levels' shares of the weights (__glMmxLevelShares);
        // nearest: F << 8 and 65535 - (F << 8).
        const GLushort whole = !f.linear ? 0xFFFF : f.tex == GL_MMX_TEX_REPLACE ? 256 : 257;
        if (!f.linear) {
            A.Shl(EDI, A.i(8));
        } else if (whole == 257) {
            A.Imul(EDI, A.i(257));
            A.Add(EDI, A.i(128));
            A.Shr(EDI, A.i(8));
        }
        A.Movd(MM(0), EDI);
        A.Punpcklwd(MM(0), MM(0));
        A.Punpckldq(MM(0), MM(0));
        A.Movq(A.a(X->mipF), MM(0));
        A.Movq(MM(1), A.q4(whole));
        A.Psubw(MM(1), MM(0));
        A.Movq(A.a(X->mipG), MM(1));
    }
    for (int n = 0; n < (f.twoLevels ? 2 : 1); n++) {
        GlOgNode* level = n ? ECX : EBX;
        GlOgNode* same = A.label();
        A.Cmp(level, A.a(&X->levelOf[n]));
        A.Je(same);
        A.Mov(A.a(&X->levelOf[n]), level);
        A.Lea(EAX, A.mx(level, level, 4));
        A.Shl(EAX, A.i(4));  // x 80
        for (int i = 0; i < (int)sizeof(GlOgMmxLevel) / 8; i++) {
            A.Movq(MM(0), A.mx(EAX, nullptr, 1, (GLint)(uintptr_t)m.levels + 8 * i));
            A.Movq(A.a((const uint8_t*)&X->level[n] + 8 * i), MM(0));
        }
        // The level's texels: its address in the loads (the same level of
        // the same triangle has the same address: the triangle forgets the levels).
        A.Mov(EAX, A.a(&gc->currentTexture));
        A.Mov(EAX, A.m(EAX, offsetof(GlTextureParams, levels)));
        A.Mov(EDX, level);
        A.Imul(EDX, A.i((GLint)sizeof(GlMipmapLevel)));
        A.Mov(EAX, A.mx(EAX, EDX, 1, (GLint)(f.linear ? offsetof(GlMipmapLevel, padded) : offsetof(GlMipmapLevel, data))));
        if (m.levelPairs()) {
            // The copy of the level's parity, its loads rewritten only where that copy last read another.
            GlOgNode* odd = A.label(), *chosen = A.label();
            A.Mov(A.a(&X->levelAddress), EAX);
            A.Test(level, A.i(1));
            A.Jne(odd);
            patchSites(m, m.sites, 4, EAX, EDX, EDI, X->level[n].cornerOffset);
            A.Mov(EDX, A.a(&m.filterProcs[0]));
            A.Jmp(chosen);
            A.place(odd);
            patchSites(m, m.sitesOdd, 4, EAX, EDX, EDI, X->level[n].cornerOffset);
            A.Mov(EDX, A.a(&m.filterProcs[3]));
            A.place(chosen);
            A.Mov(A.a(&X->filterLevel), EDX);
        } else {
            patchSites(m, n ? m.sites2 : m.sites, f.linear ? 4 : 1, EAX, EDX, EDI, X->level[n].cornerOffset);
        }
        A.place(same);
    }
    A.place(end);
}

void texSteps(Mmx& m) {
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    m.A.Mov(m.A.a(&X->texStepTag), m.A.i(0));  // the perspective fill's step lanes lost
    stepLanePair(m, LaneStep{GL_OG_SPAN_S_STEP, 16 - f.widthLog2, X->step[GL_MMX_S], X->offsets[GL_MMX_S], 0, texBias(m, 0)},
                 LaneStep{GL_OG_SPAN_T_STEP, 16 - f.heightLog2, X->step[GL_MMX_T], X->offsets[GL_MMX_T], 0, texBias(m, 1)});
    if (m.interleaved()) {
        GlOgAsm& A = m.A;
        A.Movq(MM(0), A.a(X->step[GL_MMX_S]));
        A.Punpcklwd(MM(0), A.a(X->step[GL_MMX_T]));
        A.Movq(A.a(X->step[GL_MMX_S]), MM(0));
    }
}

// ---- A group's colour: the packed group in the register returned.
GlOgNode* __glGenMmxPixelGroup(Mmx& m) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    if (m.constantGroup()) {
        m.high = MM(6);  // four-byte pixels: pixels 2 and 3
        return MM(7);
    }
    if (!f.tex && f.blend) return __glGenMmxBlendPack(m);
    if (!f.tex && m.lanesFree) {
        const GLint tops[3] = {14 + m.up(0), 14 + m.up(1), 14 + m.up(2)};
        return packTops(m, MM(5), MM(6), MM(7), tops);
    }
    if (!f.tex) {
        GlOgNode* green = m.greenMm3 ? MM(3) : MM(1);
        A.Movq(MM(0), MM(5));
        A.Movq(green, MM(6));
        A.Movq(MM(2), MM(7));
        const GLint tops[3] = {14 + m.up(0), 14 + m.up(1), 14 + m.up(2)};
        return packTops(m, MM(0), green, MM(2), tops);
    }
    texels(m);
    // Red in MM0, green in MM2, blue in MM1, at top bit 14 (modulated: the
    // high half of the unsigned product of b x 257 and the colour lane).
    if (f.tex == GL_MMX_TEX_MODULATE) {
        A.Pmulhuw(MM(0), MM(5));
        A.Pmulhuw(MM(2), MM(3));
        if (m.blueInMm4) A.Pmulhuw(MM(1), MM(4));
        else A.Pmulhuw(MM(1), A.a(X->lanes[2]));
    }
    // The texels' alpha bytes b (the high four, one-byte grey texels the
    // low four) as b x 64 + (b + 1) / 4 (255 is 1.0): the high half of
    // (b x 256 + 1) x 16448; modulated by the alpha lanes. In r alone.
    const auto texAlpha = [&](GlOgNode* r) {
        if (f.linear) {  // the weighted sum's high byte
            A.Movq(r, A.a(X->texSum[3]));
            A.Pand(r, A.q4(0xFF00));
        } else {
            A.Pxor(r, r);
            if (f.grey && f.texAlphaByte == 0) A.Punpcklbw(r, A.a(X->texAlpha));
            else A.Punpckhbw(r, A.a(X->texAlpha));
        }
        A.Por(r, A.q4(1));
        A.Pmulhuw(r, A.q4(16448));
        if (f.tex == GL_MMX_TEX_MODULATE) A.Pmulhw(r, A.a(X->alpha)), A.Psllw(r, A.i(2));
        A.Movq(A.a(X->texAlpha), r);
    };
    if (f.blend && blendUniform(m)) {
        if (f.texAlpha) texAlpha(MM(4));
        return blendUniformPack(m);
    }
    if (f.blend && greyProduct(f)) return greyProductPack(m);
    if (f.blend) {
        GlOgNode* const lanes[3] = {MM(0), MM(2), MM(1)};
        for (int c = 0; c < 3; c++) A.Movq(A.a(X->src[c]), lanes[c]);
        if (f.texAlpha) texAlpha(MM(0));
        return __glGenMmxBlendPack(m);
    }
    if (f.dither) {
        GlOgNode* r[3] = {MM(0), MM(2), MM(1)};
        for (int c = 0; c < 3; c++) A.op(m.up(c) ? GL_OG_Paddusw : GL_OG_Paddsw, r[c], A.a(X->dither[c]));
    }
    const GLint tops[3] = {14 + m.up(0), 14 + m.up(1), 14 + m.up(2)};
    return packTops(m, MM(0), MM(2), MM(1), tops);
}

// A factor class whose term is there (__glGenMmxBlendFactor: not 0).
bool blendTerm(GLint k) { return k != 0 && k != 7 && k != 10; }
// Blended untextured flat colours: the source terms and the destination
// factors stay the same along the span (not where a factor reads the
// destination colour, nor GL_ONE, GL_ONE).
bool flatBlend(const GlMmxFill& f) {
    const auto constant = [](GLint k) { return k != 8 && k != 9; };
    return !f.tex && f.blend && !f.smooth && constant(f.blendSrc) && constant(f.blendDst) &&
           !(f.blendSrc == 1 && f.blendDst == 1);
}
// A blend factor the same for the three channels: none (GL_ZERO, and the
// factors of a destination alpha of 1 that are 0), 1.0 or of the source
// alpha; false for a colour factor.
bool uniformFactor(GLint k) { return k != 2 && k != 3 && k != 8 && k != 9; }
// The factor lanes of a uniform factor class k (16384 = 1.0) made where they
// must be: in `work` for one minus the source alpha; false for a factor of 0.
// uniformFactorOperand gives them for each use (operands live one instruction).
bool uniformFactorLanes(Mmx& m, GLint k, GlOgNode* work) {
    GlOgAsm& A = m.A;
    if (k == 5) {
        A.Movq(work, A.q4(16384));
        A.Psubw(work, m.sourceAlpha());
    }
    return k == 1 || k == 4 || k == 5 || k == 6;
}
GlOgNode* uniformFactorOperand(Mmx& m, GLint k, GlOgNode* work) {
    return k == 4 ? m.sourceAlpha() : k == 5 ? work : m.A.q4(16384);
}
// The blended channel r (top bit 12) doubled twice with saturation; by a
// shift where the factors sum to at most 1.0 (the source alpha and one
// minus it), whose sum of terms stays below 8192.
void quadruple(Mmx& m, GlOgNode* r) {
    const GLint s = m.f.blendSrc, d = m.f.blendDst;
    if ((s == 4 && d == 5) || (s == 5 && d == 4)) {
        m.A.Psllw(r, m.A.i(2));
        return;
    }
    m.A.Paddsw(r, r);
    m.A.Paddsw(r, r);
}
// Texels blended by factors the same for each channel, with a destination
// term (blendUniformPack; the texels' alpha, when it is the source alpha,
// made first); not GL_ONE, GL_ONE.
bool blendUniform(const Mmx& m) {
    const GlMmxFill& f = m.f;
    return f.tex && uniformFactor(f.blendSrc) && uniformFactor(f.blendDst) &&
           !(f.blendSrc == 1 && f.blendDst == 1) && f.blendDst != 0 && f.blendDst != 7 && f.blendDst != 10;
}
// The textured group (red in MM0, green in MM2, blue in MM1 at top bit 14)
// blended with its destination as __glGenMmxBlendPack blends it, each factor
// made once for the three channels: the source channels times theirs, the
// destination (MM4; four-byte pixels regrouped) channel by channel times its
// own, added; dithered and packed into MM0 (four-byte pixels as
// __glGenMmxBlendPack leaves them). MM0 to MM2 and MM4 changed.
// The four four-byte destination pixels' bytes regrouped by channel: blue
// and green bytes in MM0, red and padding bytes in MM1 (MM2 used).
void destinationBytesByChannel(Mmx& m) {
    GlOgAsm& A = m.A;
    A.Movq(MM(0), m.destination());
    A.Movq(MM(1), m.destination(8));
    A.Movq(MM(2), MM(0));
    A.Punpcklbw(MM(0), MM(1));  // pixels 0 and 2
    A.Punpckhbw(MM(2), MM(1));  // pixels 1 and 3
    A.Movq(MM(1), MM(0));
    A.Punpcklbw(MM(0), MM(2));  // blue bytes, green bytes
    A.Punpckhbw(MM(1), MM(2));  // red bytes, padding bytes
}

GlOgNode* blendUniformPack(Mmx& m, GlOgNode* dstFactor) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    GlOgNode* const source[3] = {MM(0), MM(2), MM(1)};
    const bool srcTerm = uniformFactorLanes(m, f.blendSrc, MM(4));
    for (int c = 0; c < 3 && srcTerm; c++) A.Pmulhw(source[c], uniformFactorOperand(m, f.blendSrc, MM(4)));
    if (srcTerm) A.Movq(A.a(X->src[1]), MM(2)), A.Movq(A.a(X->src[2]), MM(1));
    if (f.bytes == 4) {
        // The four pixels' bytes regrouped by channel (blue and green bytes
        // in MM0, red in MM1), each channel's bytes at top bit 14 in its
        // register: red MM2, green MM1, blue MM0 (packed into MM0 and MM1).
        if (srcTerm) A.Movq(A.a(X->src[0]), MM(0));
        uniformFactorLanes(m, f.blendDst, MM(4));
        destinationBytesByChannel(m);
        GlOgNode* const lanes[3] = {MM(2), MM(1), MM(0)};
        GLint tops[3];
        for (int c = 0; c < 3; c++) {
            GlOgNode* r = lanes[c];
            if (c < 2) A.Movq(r, c ? MM(0) : MM(1));
            if (c == 1) A.Punpckhbw(r, A.q4(0));
            else A.Punpcklbw(r, A.q4(0));
            A.Psllw(r, A.i(7));
            A.Pmulhw(r, dstFactor ? dstFactor : uniformFactorOperand(m, f.blendDst, MM(4)));
            if (srcTerm) A.Paddsw(r, A.a(X->src[c]));
            tops[c] = 12;
            if (f.blendSrc) quadruple(m, r), tops[c] = 14;
            if (f.dither) {
                if (tops[c] < 14) A.Psllw(r, A.i(14 - tops[c]));
                A.Paddsw(r, A.a(X->dither[c]));
                tops[c] = 14;
            }
        }
        return packTops(m, MM(2), MM(1), MM(0), tops);
    }
    uniformFactorLanes(m, f.blendDst, MM(1));
    if (f.bytes == 1) {
        A.Movd(MM(4), m.destination());
        A.Punpcklbw(MM(4), A.q4(0));
    } else {
        A.Movq(MM(4), m.destination());
    }
    for (int c = 0; c < 3; c++) {
        // The destination channel at top bit 14 times its factor, plus the source term.
        GlOgNode* r = c == 2 ? MM(4) : MM(2);
        if (c < 2) A.Movq(r, MM(4));
        if (f.top(c) > 14) A.Psrlw(r, A.i(f.top(c) - 14));
        if (f.top(c) < 14) A.Psllw(r, A.i(14 - f.top(c)));
        A.Pand(r, A.q4((GLushort)(((1u << f.bits[c]) - 1) << (15 - f.bits[c]))));
        A.Pmulhw(r, uniformFactorOperand(m, f.blendDst, MM(1)));
        if (!c && srcTerm) A.Paddsw(MM(0), r);
        if (!c && !srcTerm) A.Movq(MM(0), r);
        if (c && srcTerm) A.Paddsw(r, A.a(X->src[c]));
        GlOgNode* acc = c ? r : MM(0);
        GLint top = 12;
        if (f.blendSrc) quadruple(m, acc), top = 14;
        if (f.dither) {
            if (top < 14) A.Psllw(acc, A.i(14 - top));
            A.Paddsw(acc, A.a(X->dither[c]));
            top = 14;
        }
        toField(m, acc, c, top);
        if (c) A.Por(MM(0), acc);
    }
    if (f.bytes == 1) A.Packuswb(MM(0), MM(0));
    return MM(0);
}

// Channel c of the pixels in `from` (a register or the pixels) into r, its
// field's top bit at bit 14.
void destinationChannel(Mmx& m, GlOgNode* r, int c, GlOgNode* from) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    A.Movq(r, from);
    if (f.top(c) > 14) A.Psrlw(r, A.i(f.top(c) - 14));
    if (f.top(c) < 14) A.Psllw(r, A.i(14 - f.top(c)));
    A.Pand(r, A.q4((GLushort)(((1u << f.bits[c]) - 1) << (15 - f.bits[c]))));
}

// Grey texels replacing the colour (one source for every channel, in MM0)
// blended by GL_ZERO and a destination factor not of the destination
// colour, over two- or four-byte pixels: the factor of each field size made
// once in a register, each destination channel taken from the pixels and
// multiplied in place (four-byte pixels: regrouped as blendUniformPack
// takes them), as __glGenMmxBlendPack blends it. MM0 to MM2 and MM4 changed.
bool greyProduct(const GlMmxFill& f) {
    return f.grey && f.linear && f.tex == GL_MMX_TEX_REPLACE && !f.texAlpha && (f.bytes == 2 || f.bytes == 4) &&
           f.blendSrc == 0 && blendTerm(f.blendDst) && f.blendDst != 8 && f.blendDst != 9;
}
GlOgNode* greyProductPack(Mmx& m) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    if (f.bytes == 4) {  // (fields of one size)
        __glGenMmxBlendFactor(m, MM(4), f.blendDst, 0, MM(0));
        return blendUniformPack(m, MM(4));
    }
    // A colour factor's scale is its field size's: two sizes at most over two-byte pixels.
    const bool bySize = f.blendDst == 2 || f.blendDst == 3;
    GlOgNode* factors[3];
    __glGenMmxBlendFactor(m, MM(4), f.blendDst, 0, MM(0));
    for (int c = 0; c < 3; c++) {
        factors[c] = MM(4);
        if (!bySize || f.bits[c] == f.bits[0]) continue;
        for (int e = 1; e < c; e++)
            if (f.bits[e] == f.bits[c]) factors[c] = factors[e];
        if (factors[c] == MM(4)) __glGenMmxBlendFactor(m, MM(2), f.blendDst, c, MM(0)), factors[c] = MM(2);
    }
    for (int c = 0; c < 3; c++) {
        GlOgNode* r = c ? MM(1) : MM(0);
        destinationChannel(m, r, c, m.destination());
        A.Pmulhw(r, factors[c]);
        GLint top = 12;
        if (f.dither) {
            A.Psllw(r, A.i(2));
            A.Paddsw(r, A.a(X->dither[c]));
            top = 14;
        }
        toField(m, r, c, top);
        if (c) A.Por(MM(0), MM(1));
    }
    return MM(0);
}

// The group blended with its destination, dithered and packed into MM0
// (the source channels and alpha at m.source and m.sourceAlpha). MM0 to MM2
// changed.
GlOgNode* __glGenMmxBlendPack(Mmx& m) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    // The destination's channels, each field's top bit at bit 14 (a flat
    // colour's blend over two-byte pixels takes each from the pixels as it goes).
    const bool inPlace = flatBlend(f) && f.bytes == 2 && blendTerm(f.blendDst);
    if (f.bytes == 4) {
        // The four pixels' bytes regrouped by channel: blue, green, red lanes.
        destinationBytesByChannel(m);
        A.Movq(MM(2), MM(0));
        A.Punpcklbw(MM(2), A.q4(0));
        A.Psllw(MM(2), A.i(7));
        A.Movq(m.dest(2), MM(2));
        A.Punpckhbw(MM(0), A.q4(0));
        A.Psllw(MM(0), A.i(7));
        A.Movq(m.dest(1), MM(0));
        A.Punpcklbw(MM(1), A.q4(0));
        A.Psllw(MM(1), A.i(7));
        A.Movq(m.dest(0), MM(1));
    } else if (f.bytes == 1) {
        A.Movd(MM(0), m.destination());
        A.Punpcklbw(MM(0), A.q4(0));
    } else if (!inPlace) {
        A.Movq(MM(0), m.destination());
    }
    for (int c = 0; c < 3 && f.bytes < 4 && !inPlace; c++) {
        destinationChannel(m, MM(1), c, MM(0));
        A.Movq(m.dest(c), MM(1));
    }
    // Channel by channel into MM0 (red) or MM1 (MM2 the second term), then
    // dithered, moved to its field and merged (four-byte pixels: kept in
    // the channel's destination lanes, then packed).
    GLint tops[3];
    // Grey texels replacing the colour give every channel one source: a
    // factor of the source colour made for a channel of as many bits serves
    // the later ones (X->factor, source's and destination's).
    const bool oneSource = f.grey && f.linear && f.tex == GL_MMX_TEX_REPLACE;
    const auto factor = [&](GlOgNode* r, GLint kind, int c, int which) {
        if (!oneSource || (kind != 2 && kind != 3)) return __glGenMmxBlendFactor(m, r, kind, c);
        for (int e = 0; e < c; e++)
            if (f.bits[e] == f.bits[c]) {
                A.Movq(r, A.a(X->factor[which]));
                return true;
            }
        __glGenMmxBlendFactor(m, r, kind, c);
        for (int e = c + 1; e < 3; e++)
            if (f.bits[e] == f.bits[c]) {
                A.Movq(A.a(X->factor[which]), r);
                break;
            }
        return true;
    };
    for (int c = 0; c < 3; c++) {
        GlOgNode* r = c ? MM(1) : MM(0);
        GLint top = 14;
        if (f.blendSrc == 1 && f.blendDst == 1) {
            A.Movq(r, m.source(c));
            A.Paddsw(r, m.dest(c));
        } else if (flatBlend(f)) {
            // r = the destination times its factor plus the source term (saturated alike either way round).
            const bool srcTerm = blendTerm(f.blendSrc);
            if (inPlace) destinationChannel(m, r, c, m.destination());
            if (blendTerm(f.blendDst)) {
                if (!inPlace) A.Movq(r, m.dest(c));
                A.Pmulhw(r, A.a(X->flatFactor[c]));
                if (srcTerm) A.Paddsw(r, A.a(X->flatTerm[c]));
            } else if (srcTerm) {
                A.Movq(r, A.a(X->flatTerm[c]));
            } else {
                A.Pxor(r, r);
            }
            top = 12;
            if (f.blendSrc) quadruple(m, r), top = 14;
        } else {
            const bool srcTerm = factor(r, f.blendSrc, c, 0);
            if (srcTerm) A.Pmulhw(r, m.source(c));
            GlOgNode* t = srcTerm ? MM(2) : r;
            if (factor(t, f.blendDst, c, 1)) {
                A.Pmulhw(t, m.dest(c));
                if (srcTerm) A.Paddsw(r, t);
            } else if (!srcTerm) {
                A.Pxor(r, r);
            }
            top = 12;
            // (Smooth untextured lanes by a shift only where they stay within the channel's range.)
            if (f.blendSrc && f.tex) quadruple(m, r);
            else if (f.blendSrc) A.Paddsw(r, r), A.Paddsw(r, r);
            if (f.blendSrc) top = 14;
        }
        if (f.dither) {
            if (top < 14) A.Psllw(r, A.i(14 - top));
            A.Paddsw(r, A.a(X->dither[c]));
            top = 14;
        }
        if (f.bytes == 4) {
            A.Movq(m.dest(c), r);
            tops[c] = top;
            continue;
        }
        toField(m, r, c, top);
        if (c) A.Por(MM(0), MM(1));
    }
    if (f.bytes == 4) {
        A.Movq(MM(0), m.dest(0));
        A.Movq(MM(2), m.dest(1));
        A.Movq(MM(1), m.dest(2));
        return packTops(m, MM(0), MM(2), MM(1), tops);
    }
    if (f.bytes == 1) A.Packuswb(MM(0), MM(0));
    return MM(0);
}

// The factor lanes of class `factor` for channel c into r (16384 = 1.0);
// false, r untouched, for a factor of 0 (its term is left out). The
// buffers hold no alpha: destination alpha is 1. A colour as a factor is
// scaled so that the channel's maximum is 1.0; a source colour (a texel, or
// a lane past the channel's maximum) held to 1.0.
bool __glGenMmxBlendFactor(Mmx& m, GlOgNode* r, GLint factor, int c, GlOgNode* source) {
    GlOgAsm& A = m.A;
    const GLushort scale = __glMmxColorFactor[m.f.bits[c]];
    switch (factor) {
    case 1: case 6: A.Movq(r, A.q4(16384)); return true;
    case 4: A.Movq(r, m.sourceAlpha()); return true;
    case 5: A.Movq(r, A.q4(16384)), A.Psubw(r, m.sourceAlpha()); return true;
    case 2: case 3: case 8: case 9:
        A.Movq(r, factor < 8 ? (source ? source : m.source(c)) : m.dest(c));
        A.Pmulhw(r, A.q4(scale));
        if (factor < 8) A.Pminsw(r, A.q4(8192));
        // 1 - x: 2 (8192 - x / 2) = 2 (~(x / 2) + 8193).
        if (factor == 3 || factor == 9) A.Pxor(r, A.q4(0xFFFF)), A.Paddw(r, A.q4(8193));
        A.Psllw(r, A.i(1));
        return true;
    default: return false;
    }
}

// The texels of the group's four lanes: red in MM0, green in MM2, blue in
// MM1, each byte b as b x 128, or as b x 257 (unsigned) to be modulated.
// EAX, ECX and EDX changed.
void texels(Mmx& m) {
    const GlMmxFill& f = m.f;
    if (f.filtered()) {
        // A level's nearest texels in place; the other filters' subroutine.
        if (m.nearestInGroup()) {
            nearestTexels(m);
            return;
        }
        // The unchecked block's blue lanes in MM4 across bilinear texels.
        const bool keep = m.blueInMm4 && (f.linear || (f.magApart() && f.magLinear));
        if (keep) m.A.Movq(m.A.a(m.X->texSave[2]), MM(4));
        if (m.filterChosen() && !m.filterInLine) {
            m.A.Call(m.A.a(&m.X->filterProc));
        } else if (m.filterInLine) {
            // (In a span of rows, whose texel subroutine leaves MM7 its blue
            // sums, the span's t lanes again.)
            if (m.rowsFilter()) {
                GlOgNode* lanes = m.A.label();
                m.A.Mov(EAX, m.A.a(&m.X->filterProc));
                m.A.Cmp(EAX, m.A.a(&m.filterProcs[2]));
                m.A.Jne(lanes);
                m.A.Movq(MM(7), m.A.a(m.X->rowT));
                m.A.place(lanes);
            }
            filterTexels(m, false, false);
        } else {
            m.A.Call(m.filter);
        }
        if (keep) m.A.Movq(MM(4), m.A.a(m.X->texSave[2]));
        return;
    }
    if (!m.indexed()) {
        offsetTexels(m, f.paletteBytes ? 1 : f.texelBytes);
        texelChannels(m, MM(0));
        return;
    }
    texelChannels(m, indexedTexels(m));
}

// The texels of the four lanes by index: pair 0 in the register returned
// (MM0 or MM1) and pair 1 in MM2, bytes interleaved as __glGenMmxTexelPair
// leaves them.
GlOgNode* indexedTexels(Mmx& m) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    const GLint ws = 16 - f.widthLog2, hs = 16 - f.heightLog2;
    if (m.interleaved() && f.widthLog2 == 8) {
        // Column and row bytes side by side are the index: (s0 t0 s1 t1 s2 t2 s3 t3).
        A.Movq(MM(0), MM(6));
        A.Psrlw(MM(0), A.i(8));
        A.Movq(MM(2), MM(7));
        A.Psrlw(MM(2), A.i(8));
        A.Packuswb(MM(0), MM(2));
    } else if (m.interleaved()) {
        // (s t) pairs: column + row x width in the doublewords, words 0 and 2.
        A.Movq(MM(0), MM(6));
        A.Movq(MM(2), MM(7));
        if (ws) A.Psrlw(MM(0), A.i(ws)), A.Psrlw(MM(2), A.i(ws));
        const GLushort width = (GLushort)(1 << f.widthLog2);
        A.Pmaddwd(MM(0), A.q(1, width, 1, width));
        A.Pmaddwd(MM(2), A.q(1, width, 1, width));
        for (int pair = 0; pair < 2; pair++) {
            GlOgNode* r = pair ? MM(2) : MM(0);
            A.Pextrw0(EAX, r);
            A.Pextrw2(ECX, r);
            indexedTexel(m, r, EAX, false);
            indexedTexel(m, r, ECX, true);
        }
        return MM(0);
    } else {
        // column + (row << log2 width) in the lanes.
        A.Movq(MM(0), MM(6));
        if (ws) A.Psrlw(MM(0), A.i(ws));
        A.Movq(MM(2), MM(7));
        if (hs) A.Psrlw(MM(2), A.i(hs));
        if (f.widthLog2) A.Psllw(MM(2), A.i(f.widthLog2));
        A.Por(MM(0), MM(2));
    }
    // The four indices in MM0's lanes: the pairs into MM1 and MM2.
    A.Pextrw0(EAX, MM(0));
    A.Pextrw1(ECX, MM(0));
    indexedTexel(m, MM(1), EAX, false);
    indexedTexel(m, MM(1), ECX, true);
    A.Pextrw2(EAX, MM(0));
    A.Pextrw3(ECX, MM(0));
    indexedTexel(m, MM(2), EAX, false);
    indexedTexel(m, MM(2), ECX, true);
    return MM(1);
}

// The texel of index `at` (of byte offset `at` in a padded copy) into r (its
// four bytes), or its bytes interleaved with r's (unpack); a displacement
// holding the level's address is noted.
void indexedTexel(Mmx& m, GlOgNode* r, GlOgNode* at, bool unpack, int corner) {
    GlOgAsm& A = m.A;
    const GLint bytes = m.f.texelBytes;
    if (m.rowLoads) {
        // (Level 0 alone: the bottom row at the padded row's bytes from the top one.)
        const GLint row = m.f.mip || corner < 2 ? 0 : ((1 << m.f.widthLog2) + 1) * bytes;
        GlOgNode* texel = A.mx(ESI, at, 1, (corner & 1 ? bytes : 0) + row);
        if (unpack) A.Punpcklbw(r, texel);
        else A.Movd(r, texel);
        return;
    }
    GlOgTexelSites* t = m.siteSetOf(m.siteSet);
    const GLint disp = t ? (GLint)(t->base + (GLuint)t->offset[corner]) : 0;
    GlOgNode* texel = !t               ? A.mx(EBP, at, (GLuint)bytes)
                      : m.paddedLoads ? A.m(at, disp)
                      : bytes == 3    ? A.mx(at, at, 2, disp)
                                      : A.mx(nullptr, at, (GLuint)bytes, disp);
    // A noted load out of any scheduled block: its displacement is the last
    // four bytes written.
    if (t) A.alone(unpack ? GL_OG_Punpcklbw : GL_OG_Movd, r, texel);
    else if (unpack) A.Punpcklbw(r, texel);
    else A.Movd(r, texel);
    if (!t || A.failed) return;
    if (t->count[corner] == t->capacity[corner]) {
        A.failed = true;
        return;
    }
    t->fields(corner)[t->count[corner]++] = (GLuint)(uintptr_t)(A.out - 4);
}

// By byte offsets: pair 0 in MM0, pair 1 in MM2.
void offsetTexels(Mmx& m, GLint bytes) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    // Column and row of each lane, interleaved (a square level keeps them so).
    if (m.interleaved()) {
        A.Movq(MM(0), MM(6));
        A.Movq(MM(2), MM(7));
        if (16 - f.widthLog2) A.Psrlw(MM(0), A.i(16 - f.widthLog2)), A.Psrlw(MM(2), A.i(16 - f.widthLog2));
    } else {
        A.Movq(MM(0), MM(6));
        if (16 - f.widthLog2) A.Psrlw(MM(0), A.i(16 - f.widthLog2));
        A.Movq(MM(1), MM(7));
        if (16 - f.heightLog2) A.Psrlw(MM(1), A.i(16 - f.heightLog2));
        A.Movq(MM(2), MM(0));
        A.Punpcklwd(MM(0), MM(1));
        A.Punpckhwd(MM(2), MM(1));
    }
    // column x bytes + row x (bytes << log2 width): the byte offsets.
    const GLushort row = (GLushort)(bytes << f.widthLog2);
    A.Pmaddwd(MM(0), A.q((GLushort)bytes, row, (GLushort)bytes, row));
    A.Pmaddwd(MM(2), A.q((GLushort)bytes, row, (GLushort)bytes, row));
    // Two texels of each pair of lanes, bytes interleaved.
    for (int pair = 0; pair < 2; pair++) {
        GlOgNode* r = pair ? MM(2) : MM(0);
        A.Movd(EAX, r);
        A.Psrlq(r, A.i(32));
        A.Movd(ECX, r);
        __glGenMmxTexelPair(m, r);
    }
}

// The pairs in `first` (MM0 or MM1) and MM2 to channel lanes: red in MM0,
// green in MM2, blue in MM1 (as texels() says).
void texelChannels(Mmx& m, GlOgNode* first) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    const bool modulated = f.tex == GL_MMX_TEX_MODULATE;
    if (f.grey) {
        if (first != MM(0)) A.Movq(MM(0), first);
        A.Punpcklwd(MM(0), MM(2));
        if (f.texAlpha) A.Movq(A.a(m.X->texAlpha), MM(0));
        if (modulated) {
            A.Punpcklbw(MM(0), MM(0));
        } else {
            A.Punpcklbw(MM(0), A.q4(0));
            A.Psllw(MM(0), A.i(7));
        }
        A.Movq(MM(1), MM(0));
        A.Movq(MM(2), MM(0));
        return;
    }
    // (MM0 and MM1 the pair first in either order.)
    if (first == MM(0)) A.Movq(MM(1), MM(0));
    else A.Movq(MM(0), MM(1));
    A.Punpcklwd(MM(0), MM(2));
    A.Punpckhwd(MM(1), MM(2));
    if (f.texAlpha) A.Movq(A.a(m.X->texAlpha), MM(1));
    A.Movq(MM(2), MM(0));
    if (modulated) {
        A.Punpcklbw(MM(0), MM(0));
        A.Punpckhbw(MM(2), MM(2));
        A.Punpcklbw(MM(1), MM(1));
        return;
    }
    A.Punpcklbw(MM(0), A.q4(0));
    A.Psllw(MM(0), A.i(7));
    A.Punpckhbw(MM(2), A.q4(0));
    A.Psllw(MM(2), A.i(7));
    A.Punpcklbw(MM(1), A.q4(0));
    A.Psllw(MM(1), A.i(7));
}

// The texels at byte offsets EAX and ECX into r, their bytes interleaved
// (the first texel's in the even bytes); the second read by the unpack
// itself unless it comes through the palette. MM1 changed.
void __glGenMmxTexelPair(Mmx& m, GlOgNode* r) {
    GlOgAsm& A = m.A;
    texel(m, r, EAX);
    if (!m.f.paletteBytes) {
        A.Punpcklbw(r, A.mx(EBP, ECX, 1));
        return;
    }
    texel(m, MM(1), ECX);
    A.Punpcklbw(r, MM(1));
}

// The four bytes of the texel at byte offset `at` (a register, changed)
// into r; through the palette, the entry's bytes.
void texel(Mmx& m, GlOgNode* r, GlOgNode* at) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    if (!f.paletteBytes) {
        A.Movd(r, A.mx(EBP, at, 1));
        return;
    }
    A.Movzx8(at, A.mx(EBP, at, 1));
    A.And(at, A.a(&X->paletteMask));
    if (f.paletteBytes > 1) A.Imul(at, A.i(f.paletteBytes));
    A.Add(at, A.a(&X->palette));
    switch (f.paletteBytes) {
    case 4: A.Movd(r, A.m(at)); break;
    case 3:
        A.Movzx16(EDX, A.m(at));
        A.Movzx8(at, A.m(at, 2));
        A.Shl(at, A.i(16));
        A.Or(at, EDX);
        A.Movd(r, at);
        break;
    case 2:  // the grey byte and alpha
        A.Movzx16(at, A.m(at));
        A.Movd(r, at);
        break;
    default:  // the grey byte
        A.Movzx8(at, A.m(at));
        A.Movd(r, at);
        break;
    }
}

// The operands of a level's sizes: level 0's of the key as constants, or
// a mipmap level's record X->level[n] (n >= 0).
struct LevelOps {
    Mmx& m;
    int n;
    GLint log2Of(int i) const { return i ? m.f.heightLog2 : m.f.widthLog2; }
    const GlOgMmxLevel& rec() const { return m.X->level[n]; }
    // Half a texel of side i in the lanes; 16 - log2 side; log2 side.
    GlOgNode* half(int i) { return n < 0 ? m.A.q4((GLushort)(0x8000 >> log2Of(i))) : m.A.a(rec().half[i]); }
    GlOgNode* toSide(int i) { return n < 0 ? m.A.i(16 - log2Of(i)) : m.A.a(i ? rec().toRow : rec().toColumn); }
    GlOgNode* log2(int i) { return n < 0 ? m.A.i(log2Of(i)) : m.A.a(i ? rec().heightLog2 : rec().widthLog2); }
    // (texel bytes, padded row bytes) twice (GlOgMmxLevel::madd).
    GlOgNode* madd() {
        if (n >= 0) return m.A.a(rec().madd);
        const GLushort bytes = (GLushort)m.f.texelBytes, row = (GLushort)(((1 << m.f.widthLog2) + 1) * bytes);
        return m.A.q(bytes, row, bytes, row);
    }
    // The log2 of side i when known at generation, else -1.
    GLint known(int i) const { return n < 0 ? log2Of(i) : -1; }
};

// r = the 8-bit fraction of the lanes of u below a texel of side i: (u <<
// log2 side) >> 8 in 16 bits.
void texelFraction(Mmx& m, LevelOps& L, GlOgNode* r, GlOgNode* u, int i) {
    GlOgAsm& A = m.A;
    A.Movq(r, u);
    if (L.known(i) == 8) {
        A.Pand(r, A.q4(0xFF));
        return;
    }
    if (L.known(i)) A.Psllw(r, L.log2(i));
    A.Psrlw(r, A.i(8));
}

// The bilinear weights of a level at the group's s and t lanes (MM6, MM7)
// by __glMmxBilinearOf into X->texWeight[w .. w + 3], summing to the lanes
// at `share` (a MIPMAP_LINEAR level's), else to 257 to modulate and 256 to
// replace; the byte offsets of the squares' first texels in the level's
// padded copy (column x bytes + row x row bytes), lanes 0 and 1 in MM0, 2
// and 3 in MM1. MM0 to MM5 changed. Lanes biased already (level 0 alone):
// biasedSquares and biasedWeights.
void bilinearWeights(Mmx& m, LevelOps L, const GLushort* share, int w) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    // u = s and t less half a texel (MM0, MM2); the fractions fs (MM1) and
    // ft (MM3), each of a share taken as fs' and ft' = f x share >> 8 (MM5,
    // MM3; fs' is fs and ft' ft for 256 and 257).
    A.Movq(MM(0), MM(6));
    A.Psubw(MM(0), L.half(0));
    A.Movq(MM(2), MM(7));
    A.Psubw(MM(2), L.half(1));
    if (share) {
        // Of a share: the fractions x 256 (fs << 8 in MM1, ft << 8 in MM3),
        // whose high halves times the share are fs' and ft'; w11 the high
        // half of (fs << 8) ft'.
        const auto fraction256 = [&](GlOgNode* r, GlOgNode* u, int i) {
            A.Movq(r, u);
            if (L.known(i) != 8) {
                A.Psllw(r, L.log2(i));
                A.Pand(r, A.q4(0xFF00));
            } else {
                A.Psllw(r, A.i(8));
            }
        };
        fraction256(MM(1), MM(0), 0);
        A.Movq(MM(5), MM(1));
        A.Pmulhuw(MM(5), A.a(share));
        fraction256(MM(3), MM(2), 1);
        A.Pmulhuw(MM(3), A.a(share));
        A.Pmulhuw(MM(1), MM(3));
    } else {
        texelFraction(m, L, MM(1), MM(0), 0);
        texelFraction(m, L, MM(3), MM(2), 1);
        A.Movq(MM(5), MM(1));
        A.Pmullw(MM(1), MM(3));
        A.Psrlw(MM(1), A.i(8));
    }
    // w11 = fs ft' >> 8, w10 = ft' - w11, w01 = fs' - w11, w00 = the share - fs' - w10.
    A.Movq(A.a(X->texWeight[w + 3]), MM(1));
    A.Psubw(MM(3), MM(1));
    A.Movq(A.a(X->texWeight[w + 2]), MM(3));
    A.Movq(MM(4), share ? A.a(share) : A.q4(f.tex == GL_MMX_TEX_REPLACE ? 256 : 257));
    A.Psubw(MM(4), MM(5));
    A.Psubw(MM(4), MM(3));
    A.Movq(A.a(X->texWeight[w]), MM(4));
    A.Psubw(MM(5), MM(1));
    A.Movq(A.a(X->texWeight[w + 1]), MM(5));
    // Columns and rows, interleaved, times (bytes, row bytes).
    A.Psrlw(MM(0), L.toSide(0));
    A.Psrlw(MM(2), L.toSide(1));
    A.Movq(MM(1), MM(0));
    A.Punpcklwd(MM(0), MM(2));
    A.Punpckhwd(MM(1), MM(2));
    A.Pmaddwd(MM(0), L.madd());
    A.Pmaddwd(MM(1), L.madd());
}

// Level 0's squares from lanes biased already (u is MM6 and MM7): their
// byte offsets as bilinearWeights leaves them, u interleaved, then each word
// to its side (one shift for a square level, else the high half of u x
// 2^(log2 side)). MM0 and MM1 changed.
void biasedSquares(Mmx& m) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    LevelOps L{m, -1};
    A.Movq(MM(0), MM(6));
    A.Punpcklwd(MM(0), MM(7));
    A.Movq(MM(1), MM(6));
    A.Punpckhwd(MM(1), MM(7));
    if (f.widthLog2 == f.heightLog2) {
        A.Psrlw(MM(0), L.toSide(0));
        A.Psrlw(MM(1), L.toSide(0));
    } else {
        const GLushort w = (GLushort)(1 << f.widthLog2), h = (GLushort)(1 << f.heightLog2);
        A.Pmulhuw(MM(0), A.q(w, h, w, h));
        A.Pmulhuw(MM(1), A.q(w, h, w, h));
    }
    A.Pmaddwd(MM(0), L.madd());
    A.Pmaddwd(MM(1), L.madd());
}

// Level 0's weights from lanes biased already, as bilinearWeights makes
// them (sum 257 or 256), w01, w10 and w11 into X->texWeight[1 .. 3], w00
// left in MM0 (the squares' offsets taken already). MM0, MM1, MM3 to MM5
// changed.
void biasedWeights(Mmx& m) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    LevelOps L{m, -1};
    texelFraction(m, L, MM(1), MM(6), 0);
    texelFraction(m, L, MM(3), MM(7), 1);
    A.Movq(MM(5), MM(1));
    A.Pmullw(MM(1), MM(3));
    A.Psrlw(MM(1), A.i(8));
    A.Movq(A.a(X->texWeight[3]), MM(1));
    A.Psubw(MM(3), MM(1));
    A.Movq(A.a(X->texWeight[2]), MM(3));
    A.Movq(MM(0), A.q4(m.f.tex == GL_MMX_TEX_REPLACE ? 256 : 257));
    A.Psubw(MM(0), MM(5));
    A.Psubw(MM(0), MM(3));
    A.Psubw(MM(5), MM(1));
    A.Movq(A.a(X->texWeight[1]), MM(5));
}

// The four lanes' offsets of MM0 and MM1 into EAX, ECX, EDX (m.fourthLane)
// and EBP.
void squareOffsets(Mmx& m) {
    GlOgAsm& A = m.A;
    A.Movd(EAX, MM(0));
    A.Psrlq(MM(0), A.i(32));
    A.Movd(ECX, MM(0));
    A.Movd(m.fourthLane(), MM(1));
    A.Psrlq(MM(1), A.i(32));
    A.Movd(EBP, MM(1));
}

// bilinearCorners of grey texels (a grey level's padded copy: red, green and
// blue the same byte): the red sum alone, in MM3, copied to every channel
// at the end; alpha (texAlpha) as bilinearCorners sums it. MM1, MM2 and MM4
// the work.
void greyCorners(Mmx& m, int set, int w, bool begin, bool end, GlOgNode* w00) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    for (int k = 0; k < 4; k++) {
        if (m.rowLoads && (k == 0 || (k == 2 && f.mip))) A.Mov(ESI, A.a(&X->rowTexels[set][k >> 1]));
        const auto weight = [&] { return w00 && !k ? w00 : A.a(X->texWeight[w + k]); };
        const bool first = begin && !k, last = end && k == 3;
        // Corner k's texels of the four lanes: (red, green, blue, alpha) bytes
        // of lanes 0 and 1 interleaved in MM1, of lanes 2 and 3 in MM2.
        indexedTexel(m, MM(1), EAX, false, k);
        indexedTexel(m, MM(1), ECX, true, k);
        indexedTexel(m, MM(2), m.fourthLane(), false, k);
        indexedTexel(m, MM(2), EBP, true, k);
        if (f.texAlpha) {
            A.Movq(MM(4), MM(1));
            A.Punpckhwd(MM(4), MM(2));
            A.Punpckhbw(MM(4), A.q4(0));
            A.Pmullw(MM(4), weight());
            if (!first) A.Paddw(MM(4), A.a(X->texSum[3]));
            A.Movq(A.a(X->texSum[3]), MM(4));
        }
        A.Punpcklwd(MM(1), MM(2));
        A.Punpcklbw(MM(1), A.q4(0));
        A.Pmullw(MM(1), weight());
        if (last) {
            if (!first) A.Paddw(MM(1), MM(3));
            A.Movq(MM(0), MM(1));
            if (!greyProduct(f)) A.Movq(MM(2), MM(1));  // (greyProductPack reads MM0 alone)
        } else if (first) {
            A.Movq(MM(3), MM(1));
        } else {
            A.Paddw(MM(3), MM(1));
        }
    }
}

// The texels of the lanes' squares at EAX, ECX, EDX and EBP in a padded
// copy, through the loads of site set `set`, times the weights
// X->texWeight[w .. w + 3]: the sums of red, green and blue begun (`begin`)
// or added to in MM3, MM4 and `blue` (MM5 or MM7), the last corner's added
// in red in MM0, green in MM2 and blue in MM1 (`end`, as texels() leaves
// the texels); alpha's in X->texSum[3]; `w00`: the first weight in that
// register (not MM1 to MM5, nor `blue`). MM0 to MM2 changed.
void bilinearCorners(Mmx& m, int set, int w, bool begin, bool end, GlOgNode* w00 = nullptr, GlOgNode* blue = MM(5)) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    m.siteSet = set;
    m.paddedLoads = true;
    if (f.grey) {
        greyCorners(m, set, w, begin, end, w00);
        m.siteSet = 0;
        m.paddedLoads = false;
        return;
    }
    for (int k = 0; k < 4; k++) {
        if (m.rowLoads && (k == 0 || (k == 2 && f.mip))) A.Mov(ESI, A.a(&X->rowTexels[set][k >> 1]));
        // (Operands live one instruction.)
        const auto weight = [&] { return w00 && !k ? w00 : A.a(X->texWeight[w + k]); };
        const bool first = begin && !k, last = end && k == 3;
        // Corner k's texels of the four lanes: red and green bytes in MM(rg),
        // blue and alpha in MM(ba) (MM2 the scratch).
        const auto corner = [&](GlOgNode* rg, GlOgNode* ba) {
            indexedTexel(m, ba, EAX, false, k);
            indexedTexel(m, ba, ECX, true, k);
            indexedTexel(m, MM(2), m.fourthLane(), false, k);
            indexedTexel(m, MM(2), EBP, true, k);
            A.Movq(rg, ba);
            A.Punpcklwd(rg, MM(2));
            A.Punpckhwd(ba, MM(2));
        };
        if (first) {
            // Straight into the sums: red and green bytes in MM4, blue and alpha in the blue sum's.
            corner(MM(4), blue);
            if (f.texAlpha) {
                A.Movq(MM(2), blue);
                A.Punpckhbw(MM(2), A.q4(0));
                A.Pmullw(MM(2), weight());
                A.Movq(A.a(X->texSum[3]), MM(2));
            }
            A.Movq(MM(3), MM(4));
            A.Punpcklbw(MM(3), A.q4(0));
            A.Pmullw(MM(3), weight());
            A.Punpckhbw(MM(4), A.q4(0));
            A.Pmullw(MM(4), weight());
            A.Punpcklbw(blue, A.q4(0));
            A.Pmullw(blue, weight());
            continue;
        }
        // Red and green bytes of the four lanes in MM0, blue and alpha in MM1.
        corner(MM(0), MM(1));
        if (f.texAlpha) {
            A.Movq(MM(2), MM(1));
            A.Punpckhbw(MM(2), A.q4(0));
            A.Pmullw(MM(2), weight());
            A.Paddw(MM(2), A.a(X->texSum[3]));
            A.Movq(A.a(X->texSum[3]), MM(2));
        }
        if (last) {
            A.Movq(MM(2), MM(0));
            A.Punpckhbw(MM(2), A.q4(0));
            A.Pmullw(MM(2), weight());
            A.Paddw(MM(2), MM(4));
            A.Punpcklbw(MM(0), A.q4(0));
            A.Pmullw(MM(0), weight());
            A.Paddw(MM(0), MM(3));
            A.Punpcklbw(MM(1), A.q4(0));
            A.Pmullw(MM(1), weight());
            A.Paddw(MM(1), blue);
            continue;
        }
        A.Movq(MM(2), MM(0));
        A.Punpcklbw(MM(2), A.q4(0));
        A.Pmullw(MM(2), weight());
        A.Paddw(MM(3), MM(2));
        A.Punpckhbw(MM(0), A.q4(0));
        A.Pmullw(MM(0), weight());
        A.Paddw(MM(4), MM(0));
        A.Punpcklbw(MM(1), A.q4(0));
        A.Pmullw(MM(1), weight());
        A.Paddw(blue, MM(1));
    }
    m.siteSet = 0;
    m.paddedLoads = false;
}

// The nearest texels of a level (a mipmap's record L) at the group's s and
// t lanes, the loads of site set `set`: red in MM0, green in MM2, blue in
// MM1 as texels() leaves them. EAX and ECX changed.
void nearestLevel(Mmx& m, LevelOps L, int set) {
    GlOgAsm& A = m.A;
    A.Movq(MM(0), MM(6));
    A.Psrlw(MM(0), L.toSide(0));
    A.Movq(MM(1), MM(7));
    A.Psrlw(MM(1), L.toSide(1));
    A.Psllw(MM(1), L.log2(0));
    A.Por(MM(0), MM(1));
    m.siteSet = set;
    for (int pair = 0; pair < 2; pair++) {
        if (pair) A.Pextrw2(EAX, MM(0)), A.Pextrw3(ECX, MM(0));
        else A.Pextrw0(EAX, MM(0)), A.Pextrw1(ECX, MM(0));
        indexedTexel(m, MM(1 + pair), EAX, false);
        indexedTexel(m, MM(1 + pair), ECX, true);
    }
    m.siteSet = 0;
    texelChannels(m, MM(1));
}

// The nearest texels of the span's one level (its record X->level[0]).
void nearestTexels(Mmx& m) { nearestLevel(m, LevelOps{m, 0}, 0); }

// The filtered texels of the group (texels() leaves them so): level 0's
// bilinear ones, or a mipmap's levels (bilinear: both levels' weights
// first, then their corners into the same sums; nearest: the second
// blended in by the span's factor lanes); `magnified`: level 0's of the
// magnification filter through site set 2. The lanes of the group's colour
// kept (MM3 and MM5, MM4 where the unchecked block holds blue in it). Ends
// with a return.
void filterTexels(Mmx& m, bool magnified, bool ret) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    const bool linear = magnified ? f.magLinear : f.linear, twoLevels = !magnified && f.twoLevels;
    // The lanes changed: MM3 to MM5 bilinear, MM3 blending nearest levels
    // (blue in MM4 the unchecked block's copies keep: texels).
    GlOgNode* kept[3] = {};
    int saved = 0;
    if (f.fragmentColor() && (linear || twoLevels)) kept[saved++] = MM(3);
    if (f.fragmentColor() && linear) kept[saved++] = MM(5);
    for (int c = 0; c < saved; c++) A.Movq(A.a(X->texSave[c]), kept[c]);
    GlOgNode* const lanes[3] = {MM(0), MM(2), MM(1)};
    const auto level = [&](int n) { return LevelOps{m, f.mip && !magnified ? n : -1}; };
    const int set = magnified ? 2 : 0;
    if (linear && twoLevels) {
        // The second level's offsets wait in X->texOffsets while the first's corners are read.
        bilinearWeights(m, level(0), X->mipF, 0);
        squareOffsets(m);
        bilinearWeights(m, level(1), X->mipG, 4);
        A.Movq(A.a(&X->texOffsets[0]), MM(0));
        A.Movq(A.a(&X->texOffsets[2]), MM(1));
        bilinearCorners(m, 0, 0, true, false);
        A.Mov(EAX, A.a(&X->texOffsets[0]));
        A.Mov(ECX, A.a(&X->texOffsets[1]));
        A.Mov(EDX, A.a(&X->texOffsets[2]));
        A.Mov(EBP, A.a(&X->texOffsets[3]));
        bilinearCorners(m, 1, 4, false, true);
    } else if (linear && m.biasedTexLanes() && level(0).n < 0) {
        biasedSquares(m);
        squareOffsets(m);
        biasedWeights(m);
        bilinearCorners(m, set, 0, true, true, MM(0));
    } else if (linear) {
        bilinearWeights(m, level(0), nullptr, 0);
        squareOffsets(m);
        bilinearCorners(m, set, 0, true, true);
    } else {
        for (int n = 0; n < (twoLevels ? 2 : 1); n++) {
            nearestLevel(m, level(n), magnified ? 2 : n);
            if (twoLevels && !n)
                for (int c = 0; c < 3; c++) A.Movq(A.a(X->texSumFirst[c]), lanes[c]);
        }
    }
    if (linear && f.tex == GL_MMX_TEX_REPLACE)
        for (int c = 0; c < (greyProduct(f) ? 1 : 3); c++) A.Psrlw(lanes[c], A.i(1));
    if (!linear && twoLevels) {
        // first x (F << 8) + second x (65535 - (F << 8)), high halves.
        for (int c = 0; c < 3; c++) {
            A.Pmulhuw(lanes[c], A.a(X->mipG));
            A.Movq(MM(3), A.a(X->texSumFirst[c]));
            A.Pmulhuw(MM(3), A.a(X->mipF));
            A.Paddw(lanes[c], MM(3));
        }
    }
    for (int c = 0; c < saved; c++) A.Movq(kept[c], A.a(X->texSave[c]));
    if (ret) A.Ret();
}

// The bilinear texels of a span of rows of one t (rowsSpan made its rows'
// values), as filterTexels gives them: for each level its weights from s
// (the row fraction's part ft' and the share less it the span's) and its
// squares' column offsets, then its corners from the rows at ESI. Ends with
// a return.
void rowsTexels(Mmx& m) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    const int levels = f.twoLevels ? 2 : 1;
    // The blue sums in MM7 (the span's constant t lanes, kept in X->rowT for
    // the texels in line of its partial groups), the green lanes in MM3 kept,
    // the red ones in MM5 untouched.
    if (f.fragmentColor()) A.Movq(A.a(X->texSave[0]), MM(3));
    A.Push(ESI);
    // u = s less half a texel (level 0 alone: the lanes carry it); the
    // columns' byte offsets of level n from u (MM0) into EAX, ECX, EDX, EBP.
    const auto columns = [&](int n) {
        LevelOps L{m, f.mip ? n : -1};
        A.Psrlw(MM(0), L.toSide(0));
        if (f.texelBytes == 4) A.Psllw(MM(0), A.i(2));
        else A.Pmullw(MM(0), A.q4((GLushort)f.texelBytes));
        A.Pextrw0(EAX, MM(0)), A.Pextrw1(ECX, MM(0)), A.Pextrw2(EDX, MM(0)), A.Pextrw3(EBP, MM(0));
    };
    // The second level's weights first, so that the first's w00 stays in
    // MM0 for its first corner.
    for (int n = levels - 1; n >= 0; n--) {
        LevelOps L{m, f.mip ? n : -1};
        // fs << 8 (MM1) from u (MM0; the second level's columns are taken
        // from s again after the first's corners).
        GlOgNode* u = n ? MM(1) : MM(0);
        A.Movq(u, MM(6));
        if (f.mip) A.Psubw(u, L.half(0));
        if (!n) A.Movq(MM(1), MM(0));
        if (L.known(0) != 8) {
            A.Psllw(MM(1), L.log2(0));
            A.Pand(MM(1), A.q4(0xFF00));
        } else {
            A.Psllw(MM(1), A.i(8));
        }
        if (!n) columns(0);
        // fs' = the high half of (fs << 8) x the share (fs itself for 256
        // and 257), w11 = that of (fs << 8) x ft', w10 = ft' - w11, w01 =
        // fs' - w11, w00 = (the share - ft') - w01.
        const GLushort* share = f.twoLevels ? (n ? X->mipG : X->mipF) : nullptr;
        const GLushort whole = f.tex == GL_MMX_TEX_REPLACE ? 256 : 257;
        const int w = 4 * n;
        A.Movq(MM(2), MM(1));
        A.Pmulhuw(MM(2), share ? A.a(share) : A.q4(whole));
        A.Pmulhuw(MM(1), A.a(X->rowFt[n]));
        A.Movq(A.a(X->texWeight[w + 3]), MM(1));
        A.Movq(MM(3), A.a(X->rowFt[n]));
        A.Psubw(MM(3), MM(1));
        A.Movq(A.a(X->texWeight[w + 2]), MM(3));
        A.Psubw(MM(2), MM(1));
        A.Movq(A.a(X->texWeight[w + 1]), MM(2));
        // (The first level: w00 in MM0, the columns taken.)
        GlOgNode* w00 = n ? MM(4) : MM(0);
        A.Movq(w00, A.a(X->rowRest[n]));
        A.Psubw(w00, MM(2));
        if (n) A.Movq(A.a(X->texWeight[w]), w00);
    }
    m.rowLoads = true;
    bilinearCorners(m, 0, 0, true, levels == 1, MM(0), MM(7));
    if (levels == 2) {
        A.Movq(MM(0), MM(6));
        if (f.mip) A.Psubw(MM(0), LevelOps{m, 1}.half(0));
        columns(1);
        bilinearCorners(m, 1, 4, false, true, nullptr, MM(7));
    }
    m.rowLoads = false;
    A.Pop(ESI);
    if (f.tex == GL_MMX_TEX_REPLACE)
        for (GlOgNode* r : {MM(0), MM(2), MM(1)})
            if (r == MM(0) || !greyProduct(f)) A.Psrlw(r, A.i(1));
    if (f.fragmentColor()) A.Movq(MM(3), A.a(X->texSave[0]));
    A.Ret();
}

// A span of rows of one t (its t lanes constant: their group step 0, no
// perspective sub-spans) takes rowsTexels, with each level's rows of the
// squares' top and bottom texels in its padded copy, ft' (the row fraction,
// a share's part of it) and the share less it; else the span's texel
// subroutine stays the one chosen (a magnified span's, or filter). MM7 the
// span's t lanes. EAX, EDX, MM0 and MM1 changed.
void rowsSpan(Mmx& m) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    GlOgNode* done = A.label();
    if (f.magApart()) {
        A.Mov(EAX, A.a(&X->filterProc));
        A.Cmp(EAX, A.a(&m.filterProcs[1]));
        A.Je(done);
    } else {
        A.Mov(EAX, m.levelPairs() ? A.a(&X->filterLevel) : A.a(&m.filterProcs[0]));
        A.Mov(A.a(&X->filterProc), EAX);
    }
    A.Mov(EAX, A.a(&X->step[GL_MMX_T][0]));
    A.Or(EAX, A.a(&X->step[GL_MMX_T][2]));
    A.Jne(done);
    if (f.perspective) {
        subSpansTest(m);
        A.Jne(done);
    }
    for (int n = 0; n < (f.twoLevels ? 2 : 1); n++) {
        LevelOps L{m, f.mip ? n : -1};
        // u = t less half a texel (level 0 alone: the lanes carry it); the
        // squares' top row, its texels and the next row's.
        A.Movq(MM(0), MM(7));
        if (f.mip) A.Psubw(MM(0), L.half(1));
        A.Movq(MM(1), MM(0));
        A.Psrlw(MM(1), L.toSide(1));
        A.Pextrw0(EDX, MM(1));
        const GLint row = ((1 << f.widthLog2) + 1) * f.texelBytes;  // level 0's
        if (f.mip) A.Imul(EDX, A.a(&X->level[n].rowBytes));
        else A.Imul(EDX, A.i(row));
        A.Add(EDX, m.levelPairs() ? A.a(&X->levelAddress) : A.a(&m.siteSetOf(n)->base));
        A.Mov(A.a(&X->rowTexels[n][0]), EDX);
        if (f.mip) A.Add(EDX, A.a(&X->level[n].rowBytes));
        else A.Add(EDX, A.i(row));
        A.Mov(A.a(&X->rowTexels[n][1]), EDX);
        // ft' as bilinearWeights takes it, and the share less it.
        const GLushort* share = f.twoLevels ? (n ? X->mipG : X->mipF) : nullptr;
        if (share) {
            if (L.known(1) != 8) {
                A.Psllw(MM(0), L.log2(1));
                A.Pand(MM(0), A.q4(0xFF00));
            } else {
                A.Psllw(MM(0), A.i(8));
            }
            A.Pmulhuw(MM(0), A.a(share));
        } else {
            A.Movq(MM(1), MM(0));
            texelFraction(m, L, MM(0), MM(1), 1);
        }
        A.Movq(A.a(X->rowFt[n]), MM(0));
        A.Movq(MM(1), share ? A.a(share) : A.q4(f.tex == GL_MMX_TEX_REPLACE ? 256 : 257));
        A.Psubw(MM(1), MM(0));
        A.Movq(A.a(X->rowRest[n]), MM(1));
    }
    A.Movq(A.a(X->rowT), MM(7));
    A.Mov(EAX, A.a(&m.filterProcs[2]));
    A.Mov(A.a(&X->filterProc), EAX);
    A.place(done);
}

// ---- The lanes of the next group.
void __glGenMmxStepGroup(Mmx& m, bool newDepthGroup) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    if (m.depth32()) {
        for (int h = 0; h < 2 && !m.depthAhead; h++) {
            A.Movq(MM(0), A.a(newDepthGroup ? &X->zNext32[2 * h] : &X->z32[2 * h]));
            A.Paddd(MM(0), A.a(X->zStep32x4));
            A.Movq(A.a(&X->z32[2 * h]), MM(0));
        }
    } else if (f.depth && !m.depthAhead) {
        A.Movq(MM(4), A.a(X->blockWords[m.copy + 1]));  // taken at the block's start
    }
    if (f.colorSteps()) {
        if (!f.tex) {
            for (int c = 0; c < 3; c++) A.Paddw(MM(5 + c), A.a(X->step[c]));
        } else if (m.blueInMm4) {
            A.Paddw(MM(5), A.a(X->step[0]));
            A.Paddw(MM(3), A.a(X->step[1]));
            A.Paddw(MM(4), A.a(X->step[2]));
        } else {
            A.Paddw(MM(5), A.a(X->step[0]));
            A.Paddw(MM(3), A.a(X->step[1]));
            A.Movq(MM(0), A.a(X->lanes[2]));
            A.Paddw(MM(0), A.a(X->step[2]));
            A.Movq(A.a(X->lanes[2]), MM(0));
        }
    }
    if (f.alphaSteps()) {
        A.Movq(MM(0), A.a(X->alpha));
        A.Paddw(MM(0), A.a(X->step[GL_MMX_A]));
        A.Movq(A.a(X->alpha), MM(0));
    }
    if (f.tex) {
        A.Paddw(MM(6), A.a(X->step[GL_MMX_S]));
        A.Paddw(MM(7), A.a(X->step[m.interleaved() ? GL_MMX_S : GL_MMX_T]));
    }
}

// The low word of `from` (or of r itself) in r's four lanes.
void __glOgMmxSplat(Mmx& m, GlOgNode* r, GlOgNode* from) {
    GlOgAsm& A = m.A;
    if (from) A.Movd(r, from);
    A.Pshufw0(r, r);
}

// The 16-bit words of four walked values, lanes 0 and 1 in r (or in
// `low`) and 2 and 3 in `high` (changed): their high halves, into r.
void depthWordsOf(Mmx& m, GlOgNode* r, GlOgNode* high, GlOgNode* low) {
    GlOgAsm& A = m.A;
    A.Pshufw13(r, low ? low : r);
    A.Pshufw13(high, high);
    A.Punpckldq(r, high);
}

// The values of a new group of 32: walked 32-bit values run on unbroken,
// so only the 32-bit lanes restart, from z advanced by its group step
// (the same values); the 16-bit words need nothing.
void newDepthGroup(Mmx& m) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    if (m.depth32()) {
        A.Mov(EAX, A.a(&X->zGroup));
        A.Add(EAX, m.fr(GL_OG_SPAN_Z_STEP32));
        A.Mov(A.a(&X->zGroup), EAX);
        depthLanes32(m);
        // z32 + ((new - z32) & zHigh32).
        for (int h = 0; h < 2; h++) {
            A.Psubd(MM(h), A.a(&X->z32[2 * h]));
            A.Pand(MM(h), A.a(&X->zHigh32[2 * h]));
            A.Paddd(MM(h), A.a(&X->z32[2 * h]));
            A.Movq(A.a(&X->z32[2 * h]), MM(h));
        }
    }
}

// The walked value of a depth is the depth itself: 16-bit words and 32-bit
// values have no clear generations, never mirrored.
bool storesWalked(const Mmx& m) { return m.f.depthShift == 16 || m.f.depthShift == 0; }

// EAX = the walked value of the depth in EAX (the stored form of a buffer
// whose values do not shift).
void storedDepth(Mmx& m) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    if (storesWalked(m)) return;
    A.Xor(EAX, A.a(&X->zXor));
    A.Add(EAX, A.a(&X->zAdd));
}

// The walked values of the group of 32 whose z is in EAX, lanes 0 and 1 in
// MM0, 2 and 3 in MM1, also kept in X->zNext32.
void depthLanes32(Mmx& m) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    storedDepth(m);
    A.Movd(MM(0), EAX);
    A.Punpckldq(MM(0), MM(0));
    A.Movq(MM(1), MM(0));
    for (int h = 0; h < 2; h++) {
        A.Paddd(MM(h), A.a(&X->zOffset32[2 * h]));
        A.Movq(A.a(&X->zNext32[2 * h]), MM(h));
    }
}

// The whole groups of the span from EDX = j + n lanes (one fewer after a
// head): EBX = minus their number, EDI and ESI moved past them; none goes to
// `none`.
void __glGenMmxGroupCount(Mmx& m, bool afterHead, GlOgNode* none) {
    GlOgAsm& A = m.A;
    A.Mov(EBX, EDX);
    A.Shr(EBX, A.i(2));
    if (afterHead) A.Dec(EBX), A.Je(none);
    if (m.unit() == 2) A.Add(EBX, EBX);
    A.Lea(EDI, A.mx(EDI, EBX, (GLuint)(m.groupBytes() / m.unit())));
    if (m.f.depth) A.Lea(ESI, A.mx(ESI, EBX, (GLuint)(8 / m.unit())));
    if (m.depth32()) A.Lea(ESI, A.mx(ESI, EBX, (GLuint)(8 / m.unit())));
    A.Neg(EBX);
}

// ---- A whole group of the loop.
// `passed`: every lane of the group passed the depth test (blockDepthTest),
// so the stored words take the group's depths.
void wholeGroup(Mmx& m, const GlOgMmxSubroutines& subs, bool passed) {
    GlOgAsm& A = m.A;
    GlOgNode* next = A.label();
    if (m.f.depth && !passed) __glGenMmxDepthTest(m, subs, next);
    GlOgNode* r;
    if (m.groupCalled()) {
        A.Call(subs.group);
        r = MM(0), m.high = MM(1);
    } else {
        r = __glGenMmxPixelGroup(m);
    }
    if (m.f.bytes == 1) A.Movd(m.pixels(), r);
    else A.Movq(m.pixels(), r);
    if (m.f.bytes == 4) A.Movq(m.pixels(8), m.high);
    A.place(next);
}

// The verdict of a block's depth test: to `failed` unless the masks of
// `kind` gathered in MM2 (16-bit lanes, or 32-bit ones) say that every lane
// passed. EDX changed.
void blockVerdict(Mmx& m, int kind, bool dwords, GlOgNode* failed) {
    GlOgAsm& A = m.A;
    if (dwords) A.Packssdw(MM(2), MM(2));
    else A.Packsswb(MM(2), MM(2));
    A.Movd(EDX, MM(2));
    if (kind == GL_OG_D_FAIL_MASK) A.Test(EDX, EDX);
    else A.Cmp(EDX, A.i(-1));
    A.Jne(failed);
}

// The depth test of groups `from` .. `groups` - 1 of a block (MM4 the
// first one's words) without writing: to `failed` unless every lane passes. MM0 to MM2 and EDX changed.
// 16-bit words at the start of a block (MM4 the words of its first group,
// X->z32 that group's walked values): the words of its groups 0 ..
// `groups` (the one after the block too) into X->blockWords, the walked
// values (MM1, MM2) stepped and their high halves taken (MM0, and MM3 or,
// textured, MM4); X->z32 then holds those of the group after the block.
// `spanLanes`: EDX holds the span's lanes from the block's start (j + n),
// and the pass stops after the words of the span's last group (a span that
// ends in its first block needs no more, nor X->z32 after it); with `whole`
// (the pass of a whole block, a subroutine) only `inlined` groups are taken
// here, a longer span the whole pass.
void blockWordsPass(Mmx& m, int groups, bool spanLanes = false, int inlined = 0, GlOgNode* whole = nullptr) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    if (!m.f.depth || m.depth32()) return;
    GlOgNode* high = m.f.tex ? MM(4) : MM(3);
    GlOgNode* stop = A.label();
    A.Movq(A.a(X->blockWords[0]), MM(4));
    A.Movq(MM(1), A.a(&X->z32[0]));
    A.Movq(MM(2), A.a(&X->z32[2]));
    for (int g = 1; g <= groups; g++) {
        A.Paddd(MM(1), A.a(X->zStep32x4));
        A.Paddd(MM(2), A.a(X->zStep32x4));
        A.Pshufw13(MM(0), MM(1));
        A.Pshufw13(high, MM(2));
        A.Punpckldq(MM(0), high);
        A.Movq(A.a(X->blockWords[g]), MM(0));
        if (spanLanes && g < groups) A.Cmp(EDX, A.i(4 * (g + 1))), A.Jle(stop);
        if (spanLanes && g == inlined && whole) {
            A.Movq(MM(4), A.a(X->blockWords[0]));
            A.Call(whole);
            if (!m.f.tex) {
                A.place(stop);
                return;
            }
            GlOgNode* done = A.label(true);
            A.Jmp(done);
            A.place(stop);
            A.Movq(MM(4), A.a(X->blockWords[0]));
            A.place(done);
            return;
        }
    }
    A.Movq(A.a(&X->z32[0]), MM(1));
    A.Movq(A.a(&X->z32[2]), MM(2));
    A.place(stop);
    if (m.f.tex) A.Movq(MM(4), A.a(X->blockWords[0]));
}

void blockDepthTest(Mmx& m, int from, int groups, GlOgNode* failed) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    const GLuint func = m.f.depth - 1;
    // The words of the block's groups, taken at its start.
    const auto words = [&](int g) { return A.a(X->blockWords[g]); };
    if (func == 7) return;  // GL_ALWAYS
    // An ordering function over a whole block: two groups' saturated
    // differences packed to bytes (zero where the word is zero), the pairs
    // gathered by their unsigned minimum (a zero fails) or their OR (a
    // non-zero fails). The second of a pair in MM3, or (textured, MM3 the
    // green lanes) in MM4, the block's first words kept in X->zFirst.
    if (from == 0 && groups % 2 == 0 && (func == 1 || func == 3 || func == 4 || func == 6)) {
        const bool storedFirst = func == 1 || func == 6;  // S - Z, else Z - S
        const bool zeroFails = func == 1 || func == 4;    // else a zero passes
        GlOgNode* second = m.f.tex ? MM(4) : MM(3);
        if (m.f.tex) A.Movq(A.a(X->zFirst), MM(4));
        for (int g = 0; g < groups; g++) {
            GlOgNode* r = g & 1 ? second : g ? MM(1) : MM(2);
            GlOgNode* z = g ? words(g) : MM(4);
            m.disp = g;
            if (storedFirst) A.Movq(r, m.depths()), A.Psubusw(r, z);
            else A.Movq(r, z), A.Psubusw(r, m.depths());
            if (!(g & 1)) continue;
            GlOgNode* pair = g > 1 ? MM(1) : MM(2);
            A.Packsswb(pair, second);
            if (g > 1 && zeroFails) A.Pminub(MM(2), MM(1));
            if (g > 1 && !zeroFails) A.Por(MM(2), MM(1));
        }
        m.disp = 0;
        if (zeroFails) A.Pcmpeqb(MM(2), A.q4(0));
        GlOgNode* lost = failed;
        if (m.f.tex) {
            // The checked copies take the block with its first words in MM4.
            lost = A.label();
            m.cold.push_back([&A, X, lost, failed] {
                A.place(lost);
                A.Movq(MM(4), A.a(X->zFirst));
                A.Jmp(failed);
            });
        }
        blockVerdict(m, GL_OG_D_FAIL_MASK, false, lost);
        if (m.f.tex && !m.blueInBlock()) A.Movq(MM(4), A.a(X->zFirst));
        m.zFirstKept = m.f.tex && m.blueInBlock();
        return;
    }
    int kind = GL_OG_D_NONE;
    for (int g = from; g < groups; g++) {
        m.disp = g;
        kind = __glOgEmitMmxDepth(A, func, false, g > from ? words(g) : MM(4), [&] { return m.depths(); }, MM(1),
                                  g > from ? MM(1) : MM(2));
        if (g > from && kind == GL_OG_D_FAIL_MASK) A.Por(MM(2), MM(1));
        if (g > from && kind == GL_OG_D_PASS_MASK) A.Pand(MM(2), MM(1));
    }
    m.disp = 0;
    blockVerdict(m, kind, false, failed);
}

// Every lane of groups `from` .. `groups` - 1 of the block passed: their
// depths stored (the words of X->blockWords), the words after the block in
// X->zAfter, and (modulated) the blue lanes loaded into MM4. MM0 changed.
void blockDepthWrite(Mmx& m, int from, int groups) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    m.zFirstKept = false;
    for (int g = from; g <= groups; g++) {
        A.Movq(MM(0), A.a(X->blockWords[g]));
        m.disp = g;
        if (m.storesDepth() && g < groups) A.Movq(m.depths(), MM(0));
    }
    m.disp = 0;
    A.Movq(A.a(X->zAfter), MM(0));
    if (m.blueInBlock()) A.Movq(MM(4), A.a(X->lanes[2]));
}

// The values of group g of a block over 32-bit depth in MM0 (lanes 0 and
// 1) and MM1 (2 and 3), stepped from group g - 1's (from: X->z32; after
// copy 0 the new group of 32's lanes take over, as __glGenMmxStepGroup
// steps them), each half xored with `bias`: 2^31 (the same as adding it,
// so the biased lanes step up), 2^31 - 1 (2^31 - 1 - v: they step down) or 0.
void blockLanes32(Mmx& m, int from, int g, GLuint bias) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    for (int h = 0; h < 2; h++) {
        GlOgNode* r = MM(h);
        if (g == from || (g == 1 && from == 0)) {
            A.Movq(r, A.a(g == from ? &X->z32[2 * h] : &X->zNext32[2 * h]));
            if (g != from) A.Paddd(r, A.a(X->zStep32x4));
            if (bias) A.Pxor(r, A.qd(bias, bias));
        } else if (bias == 0x7FFFFFFFu) {
            A.Psubd(r, A.a(X->zStep32x4));
        } else {
            A.Paddd(r, A.a(X->zStep32x4));
        }
    }
}

// The depth test of groups `from` .. `groups` - 1 of a block over 32-bit
// depth, without writing: to `failed` unless every lane passes. Unsigned
// compares: both sides xored with 2^31 when the stored value is the greater
// side of the mask, else with 2^31 - 1 (which turns the signed order
// round), so the stored values are always the compare's destination.
// EAX = EBX x 8; MM0 to MM2, MM4 and EDX changed.
void blockDepthTest32(Mmx& m, int from, int groups, GlOgNode* failed) {
    GlOgAsm& A = m.A;
    const GLuint func = m.f.depth - 1;
    const int kind = depthKind32(func);
    if (m.unit() == 1) A.Lea(EAX, A.mx(nullptr, EBX, 8));
    if (kind == GL_OG_D_NONE) return;  // GL_ALWAYS
    const bool equality = depthEquality32(func), storedGreater = depthStoredGreater32(func);
    const GLuint bias = equality ? 0 : storedGreater ? 0x80000000u : 0x7FFFFFFFu;
    for (int g = from; g < groups; g++) {
        blockLanes32(m, from, g, bias);
        m.disp = g;
        for (int h = 0; h < 2; h++) {
            GlOgNode* mask = g == from && h == 0 ? MM(2) : MM(4);
            A.Movq(mask, m.depths32(h));
            if (bias) A.Pxor(mask, A.qd(bias, bias));
            if (equality) A.Pcmpeqd(mask, MM(h));
            else A.Pcmpgtd(mask, MM(h));
            if (mask == MM(2)) continue;
            if (kind == GL_OG_D_FAIL_MASK) A.Por(MM(2), MM(4));
            else A.Pand(MM(2), MM(4));
        }
    }
    m.disp = 0;
    blockVerdict(m, kind, true, failed);
}

// Every lane of groups `from` .. `groups` - 1 of the block passed (EAX =
// EBX x 8): their 32-bit depths stored, X->z32 the lanes after the block,
// and under a modulated texture the blue lanes loaded into MM4. MM0 and
// MM1 changed.
void blockDepthWrite32(Mmx& m, int from, int groups) {
    GlOgAsm& A = m.A;
    for (int g = from; g <= groups; g++) {
        blockLanes32(m, from, g, 0);
        m.disp = g;
        for (int h = 0; h < 2 && m.storesDepth() && g < groups; h++) A.Movq(m.depths32(h), MM(h));
    }
    m.disp = 0;
    for (int h = 0; h < 2; h++) A.Movq(A.a(&m.X->z32[2 * h]), MM(h));
    if (m.blueInBlock()) A.Movq(MM(4), A.a(m.X->lanes[2]));
}

// To targets[r] (r 0 to 7) through a table of their addresses after the
// jump (the targets placed before it, or filled in by fillJumps when they
// are); null when the table did not fit.
GLuint* jumpTable(Mmx& m, GlOgNode* r, GlOgNode* const targets[8] = nullptr) {
    GlOgAsm& A = m.A;
    // A displacement of 32 bits (no base), then the table's address in it.
    A.alone(GL_OG_JmpIndirect, A.ax((const void*)0x10000, r, 4));
    uint8_t* const field = A.out - 4;
    GLuint* const table = (GLuint*)A.reserve(8 * sizeof(GLuint), 4);
    if (!table) return nullptr;
    const GLuint at = (GLuint)(uintptr_t)table;
    memcpy(field, &at, 4);
    if (targets)
        for (int k = 0; k < 8; k++) table[k] = (GLuint)(uintptr_t)A.addressOf(targets[k]);
    return table;
}
void fillJumps(Mmx& m, GLuint* table, GlOgNode* const targets[8]) {
    if (!table || m.A.failed) return;
    for (int k = 0; k < 8; k++) table[k] = (GLuint)(uintptr_t)m.A.addressOf(targets[k]);
}

// The words of a span's run, written by `passes` (body(k) for each group,
// at [base + ECX x 8 + 8 k]) from its walked values (MM1, MM2, stepping by a
// group: MM4); X->z32 and X->zAfter (and MM4) left at the group after it.
// MM0 to MM2 changed.
void runWords(Mmx& m, GlOgNode* base, const std::function<void(const std::function<void(int)>&)>& passes) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    GlOgNode* sloped = A.label(), *done = A.label();
    if (m.storesDepth()) {
        // A depth that does not change along the span (a triangle parallel
        // to the window): one word throughout, its walked values the same
        // after the run.
        A.Cmp(A.a(&X->zStep32), A.i(0));
        A.Jne(sloped);
        A.Pshufw13(MM(0), MM(1));
        passes([&](int k) { A.Movq(A.mx(base, ECX, 8, 8 * k), MM(0)); });
        A.Jmp(done);
    }
    A.place(sloped);
    passes([&](int k) {
        for (int h = 0; h < 2 && m.storesDepth(); h++) {
            A.Pshufw13(MM(0), MM(1 + h));
            A.Movd(A.mx(base, ECX, 8, 8 * k + 4 * h), MM(0));
        }
        A.Paddd(MM(1), MM(4));
        A.Paddd(MM(2), MM(4));
    });
    A.place(done);
    A.Movq(A.a(&X->z32[0]), MM(1));
    A.Movq(A.a(&X->z32[2]), MM(2));
    A.Pshufw13(MM(4), MM(1));
    A.Pshufw13(MM(0), MM(2));
    A.Punpckldq(MM(4), MM(0));
    A.Movq(A.a(X->zAfter), MM(4));
}

// A span's run of whole groups over 16-bit words (EBX their number, at
// least 1; ESI the words of the first; X->z32 the walked values of the
// group EDX = 0 or 1 groups before it), tested at once: under GL_LESS
// (GL_LEQUAL) every lane passes when the run's largest word is below (at
// most) a lower bound of its stored words, their bytewise least (the word
// of the least high byte and the least low byte is at most each). Its
// walked values from its first pixel's v to v + (4 EBX - 1) dz must not
// turn round 2^32, so that the largest word is an end's; else, or a value
// beyond 2^31 between them, no verdict. Passing, its words are written,
// X->z32, X->zAfter and MM4 left at the group after it, X->runPassed set
// and X->blockNext the next block's copy 0 (else the block's depth test).
// EAX, ECX, EDX, MM0 to MM2 changed. Ends with a return.
void spanRun(Mmx& m, GlOgNode* label) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    const GLuint func = m.f.depth - 1;
    GlOgNode* failed = A.label();
    // body(at(k)) for each group of the run, eight a pass, the first pass
    // from element (-EBX) & 7: EAX the run's end, ECX minus the groups
    // from that element to it (up by eight a pass). EAX, ECX and EDX changed.
    const auto at = [&](int k) { return A.mx(EAX, ECX, 8, 8 * k); };
    const auto passes = [&](const std::function<void(int)>& body) {
        GlOgNode* loop = A.label(), *element[8];
        for (GlOgNode*& e : element) e = A.label();
        A.Mov(EDX, EBX);
        A.Neg(EDX);
        A.And(EDX, A.i(7));
        A.Lea(ECX, A.mx(EBX, EDX, 1));
        A.Neg(ECX);
        A.Lea(EAX, A.mx(ESI, EBX, 8));
        GLuint* table = jumpTable(m, EDX);
        A.place(loop);
        for (int k = 0; k < 8; k++) {
            A.place(element[k]);
            body(k);
        }
        A.Add(ECX, A.i(8));
        A.Jne(loop);
        fillJumps(m, table, element);
    };
    A.place(label);
    A.Mov(A.a(&X->runPassed), A.i(0));
    m.setBlockNext(m.blockTested, m.blockTestedReload);
    A.Push(EDX);
    if (func != 7) {
        // The largest word of the run.
        GlOgNode* first = A.label(true), *down = A.label(true), *top = A.label(true);
        A.Mov(EAX, A.a(&X->z32[0]));
        A.Test(EDX, EDX);
        A.Je(first);
        A.Add(EAX, A.a(&X->zStep32x4[0]));
        A.place(first);
        A.Mov(A.a(&X->runTop), EAX);
        // The step's size times the run's pixels less one; EDX its sign.
        A.Mov(EAX, A.a(&X->zStep32));
        A.Cdq();
        A.Xor(EAX, EDX);
        A.Sub(EAX, EDX);
        A.Lea(ECX, A.mx(nullptr, EBX, 4, -1));
        A.Imul(ECX, EAX);
        A.Jo(failed);
        A.Mov(EAX, A.a(&X->runTop));
        A.Test(EDX, EDX);
        A.Jne(down);
        A.Add(EAX, ECX);
        A.Jb(failed);
        A.Jmp(top);
        A.place(down);
        A.Cmp(EAX, ECX);
        A.Jb(failed);
        A.place(top);
        A.Shr(EAX, A.i(16));
        A.Mov(A.a(&X->runTop), EAX);
        // The stored words' bytewise least, over the lanes too.
        A.Pcmpeqb(MM(0), MM(0));
        passes([&](int k) { A.Pminub(MM(0), at(k)); });
        for (int shift : {32, 16}) {
            A.Movq(MM(1), MM(0));
            A.Psrlq(MM(1), A.i(shift));
            A.Pminub(MM(0), MM(1));
        }
        A.Movd(ECX, MM(0));
        A.And(ECX, A.i(0xFFFF));
        A.Cmp(A.a(&X->runTop), ECX);
        if (func == 1) A.Jae(failed);
        else A.Ja(failed);
    }
    // The run's words (each pair's from its walked values, which step by a
    // group: MM4).
    GlOgNode* from = A.label(true);
    A.Movq(MM(1), A.a(&X->z32[0]));
    A.Movq(MM(2), A.a(&X->z32[2]));
    A.Movq(MM(4), A.a(X->zStep32x4));
    A.Pop(EDX);
    A.Test(EDX, EDX);
    A.Je(from);
    A.Paddd(MM(1), MM(4));
    A.Paddd(MM(2), MM(4));
    A.place(from);
    runWords(m, EAX, passes);
    A.Mov(A.a(&X->runPassed), A.i(1));
    m.setBlockNext(m.blockPassed, m.blockPassedReload, m.blockPassedWhole);
    A.Ret();
    A.place(failed);
    A.Pop(EDX);
    A.Ret();
}

// Flags: zero when the span has no perspective sub-spans (X->subAt). EAX
// changed.
void subSpansTest(Mmx& m) {
    GlOgAsm& A = m.A;
    A.Mov(EAX, A.a(&m.X->subAt[0]));
    A.Or(EAX, A.a(&m.X->subAt[4]));
}

// The run of a span (X->count = EDX its lanes from its group 0; EBX and
// ESI as the group count left them): its whole groups after the head or
// from group 0, at least a block of them (a shorter run costs more than its
// groups gain); with perspective sub-spans, whose copies keep their places
// in the blocks, its whole blocks (after the head 7 + 8 k groups from copy
// 1, else 8 k from copy 0). To `written` when spanRun passed it. EAX
// changed; EBX, EDX and ESI kept.
void callRun(Mmx& m, GlOgNode* run, bool afterHead, GlOgNode* written) {
    GlOgAsm& A = m.A;
    GlOgNode* none = A.label(), *whole = A.label();
    A.Cmp(EDX, A.i(afterHead ? 36 : 32));
    A.Jl(none);
    A.Push(EBX);
    A.Push(ESI);
    A.Lea(ESI, A.mx(ESI, EBX, (GLuint)(8 / m.unit())));
    A.Mov(EBX, EDX);
    A.Shr(EBX, A.i(2));
    if (afterHead) A.Dec(EBX);
    if (m.f.perspective) {
        subSpansTest(m);
        A.Je(whole);
        if (afterHead) {
            A.Sub(EBX, A.i(7));
            A.And(EBX, A.i(-8));
            A.Add(EBX, A.i(7));
        } else {
            A.And(EBX, A.i(-8));
        }
    }
    A.place(whole);
    A.Mov(EDX, A.i(afterHead ? 1 : 0));
    A.Call(run);
    A.Mov(EDX, A.a(&m.X->count));
    A.Pop(ESI);
    A.Pop(EBX);
    A.Cmp(A.a(&m.X->runPassed), A.i(0));
    A.Jne(written);
    A.place(none);
}

// X->blockNext = the address of `label`, placed later (filled in by the
// cold code).
void blockNextOf(Mmx& m, GlOgNode* label) {
    GlOgAsm& A = m.A;
    A.alone(GL_OG_Mov, A.a(&m.X->blockNext), A.i(0x10000));
    if (A.failed) return;
    uint8_t* const field = A.out - 4;
    m.cold.push_back([&m, field, label] {
        if (m.A.failed) return;
        const GLuint at = (GLuint)(uintptr_t)m.A.addressOf(label);
        memcpy(field, &at, 4);
    });
}

// The run of a span in line (X->count = EDX its lanes from its group 0; EBX
// and ESI as the group count left them, EBX = -n unit()): its whole groups
// after the head or from group 0, at least a block of them, tested at once
// as spanRun tests them. Passing, the words are written and the run enters
// copy (-n) & 7 of the unchecked block (`copies`, EBX back to that block's
// copy 0), X->blockNext the next block's copy 0 (copies[0]); else
// X->blockNext the block's depth test (`tested`), EDX = X->count and on
// after the code. Under perspective sub-spans (X->subAt) callRun and
// spanRun take the span, to `written` when it passed. EAX, ECX, EDX, MM0
// to MM2 changed (MM4 passing).
void runInLine(Mmx& m, bool afterHead, GlOgNode* run, GlOgNode* written, GlOgNode* tested,
               GlOgNode* const copies[8]) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    const GLuint func = m.f.depth - 1;
    const int u = m.unit();
    if (!m.runsInLine()) {
        callRun(m, run, afterHead, written);
        return;
    }
    GlOgNode* failed = A.label(), *after = A.label();
    if (m.f.perspective) {
        GlOgNode* subSpans = A.label();
        subSpansTest(m);
        A.Jne(subSpans);
        m.cold.push_back([&m, &A, run, afterHead, written, subSpans, after] {
            A.place(subSpans);
            callRun(m, run, afterHead, written);
            A.Jmp(after);
        });
    }
    if (afterHead) {
        A.Cmp(EBX, A.i(-8 * u));
        A.Jg(after);
    }
    // ECX = -n - EDX (EDX = (-n) & 7, the first pass's element), then
    // body(k) for each group of the run, eight a pass, the group at
    // [ESI + ECX x 8 + 8 k]. ECX changed.
    const auto at = [&](int k) { return A.mx(ESI, ECX, 8, 8 * k); };
    const auto passes = [&](const std::function<void(int)>& body) {
        GlOgNode* loop = A.label(), *element[8];
        for (GlOgNode*& e : element) e = A.label();
        A.Mov(ECX, EBX);
        if (u == 2) A.Sar(ECX, A.i(1));
        A.Sub(ECX, EDX);
        GLuint* table = jumpTable(m, EDX);
        A.place(loop);
        for (int k = 0; k < 8; k++) {
            A.place(element[k]);
            body(k);
        }
        A.Add(ECX, A.i(8));
        A.Jne(loop);
        fillJumps(m, table, element);
    };
    if (func != 7) {
        // The largest word of the run: its first pixel's value v and v +
        // (4 n - 1) dz, which must lie in [0, 2^32).
        GlOgNode* down = A.label(), *top = A.label();
        A.Lea(ECX, A.mx(nullptr, EBX, (GLuint)(4 / u)));
        A.Not(ECX);
        A.Imul(ECX, A.a(&X->zStep32));
        A.Jo(failed);
        A.Mov(EAX, A.a(&X->z32[0]));
        if (afterHead) A.Add(EAX, A.a(&X->zStep32x4[0]));
        A.Test(ECX, ECX);
        A.Js(down);
        A.Add(EAX, ECX);
        A.Jb(failed);
        A.place(top);
        A.Shr(EAX, A.i(16));
        m.cold.push_back([&A, down, top, failed] {
            A.place(down);
            A.Add(EAX, ECX);
            A.Jae(failed);
            A.Sub(EAX, ECX);
            A.Jmp(top);
        });
    }
    A.Mov(EDX, EBX);
    if (u == 2) A.Sar(EDX, A.i(1));
    A.And(EDX, A.i(7));
    if (func != 7) {
        // The stored words' bytewise least, over the lanes too.
        A.Pcmpeqb(MM(0), MM(0));
        passes([&](int k) { A.Pminub(MM(0), at(k)); });
        A.Movq(MM(1), MM(0));
        A.Psrlq(MM(1), A.i(32));
        A.Pminub(MM(0), MM(1));
        A.Pshufw1(MM(1), MM(0));
        A.Pminub(MM(0), MM(1));
        A.Pextrw0(ECX, MM(0));
        A.Cmp(EAX, ECX);
        if (func == 1) A.Jae(failed);
        else A.Ja(failed);
    }
    // The run's words (each pair's from its walked values, which step by a
    // group: MM4).
    A.Movq(MM(1), A.a(&X->z32[0]));
    A.Movq(MM(2), A.a(&X->z32[2]));
    A.Movq(MM(4), A.a(X->zStep32x4));
    if (afterHead) {
        A.Paddd(MM(1), MM(4));
        A.Paddd(MM(2), MM(4));
    }
    runWords(m, ESI, passes);
    blockNextOf(m, copies[0]);
    if (afterHead) {
        m.copy = 0;
        __glGenMmxStepGroup(m, false);
    }
    for (int i = 0; i < u && !m.copiesCall(); i++) A.Sub(EBX, EDX);
    if (m.blueInBlock()) A.Movq(MM(4), A.a(X->lanes[2]));
    GLuint* table = jumpTable(m, EDX);
    std::array<GlOgNode*, 8> to;
    std::copy(copies, copies + 8, to.begin());
    m.cold.push_back([&m, table, to] { fillJumps(m, table, to.data()); });
    A.place(failed);
    blockNextOf(m, tested);
    A.Mov(EDX, A.a(&X->count));
    A.place(after);
}

// The depth of an unchecked block from copy `from`: tested (to `failed`
// unless every lane passes), then stored ahead where the copies do not
// store it themselves.
void blockDepth(Mmx& m, int from, int groups, GlOgNode* failed) {
    if (m.depth32()) {
        blockDepthTest32(m, from, groups, failed);
        blockDepthWrite32(m, from, groups);
    } else {
        blockDepthTest(m, from, groups, failed);
        blockDepthWrite(m, from, groups);
    }
}

// The depth test of a whole group: stored words updated; every lane passing
// goes on, none to `next`, some through the masked-store subroutine (out of
// the loop's way) to `next`. EDX, MM0 and MM1 changed.
void __glGenMmxDepthTest(Mmx& m, const GlOgMmxSubroutines& subs, GlOgNode* next) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    int kind;
    if (m.depth32()) {
        A.Call(subs.depth);
        kind = depthKind32(f.depth - 1);
        if (kind == GL_OG_D_NONE) return;
    } else {
        kind = __glOgEmitMmxDepth(A, f.depth - 1, f.depthWrite, MM(4), [&] { return m.depths(); }, MM(0), MM(1));
        if (kind == GL_OG_D_NONE) return;
        A.Packsswb(MM(1), MM(1));
        A.Movd(EDX, MM(1));
    }
    GlOgNode* some = A.label();
    if (kind == GL_OG_D_FAIL_MASK) A.Test(EDX, EDX);
    else A.Cmp(EDX, A.i(-1));
    A.Jne(some);
    const GLint disp = m.disp * m.unit();
    m.cold.push_back([&A, some, next, kind, &subs, disp] {
        A.place(some);
        // None passed: nothing more; else the passing lanes' mask.
        if (kind == GL_OG_D_FAIL_MASK) A.Cmp(EDX, A.i(-1)), A.Je(next), A.Not(EDX);
        else A.Test(EDX, EDX), A.Je(next);
        if (disp) A.Add(EBX, A.i(disp));
        A.Call(subs.masked);
        if (disp) A.Sub(EBX, A.i(disp));
        A.Jmp(next);
    });
}

// What the 32-bit depth test's mask holds for function func (- GL_NEVER):
// GL_LESS passes where stored > new, GL_GREATER where new > stored, GL_EQUAL
// where they are equal; GL_LEQUAL fails where new > stored, GL_GEQUAL where
// stored > new, GL_NOTEQUAL where they are equal.
int depthKind32(GLuint func) {
    return func == 7 ? GL_OG_D_NONE : func == 1 || func == 2 || func == 4 ? GL_OG_D_PASS_MASK : GL_OG_D_FAIL_MASK;
}
// The mask compares equality (GL_EQUAL, GL_NOTEQUAL); else stored > new
// (GL_LESS, GL_GEQUAL) or new > stored.
bool depthEquality32(GLuint func) { return func == 2 || func == 5; }
bool depthStoredGreater32(GLuint func) { return func == 1 || func == 6; }

// The 32-bit depth test of a whole group (X->z32 against the stored words,
// unsigned: both biased by 2^31 for the signed compares), the stored words
// updated; the mask of the lanes as four 16-bit lanes in MM1 (what
// __glOgEmitMmxDepth leaves), its meaning (depthKind32) returned. EAX, MM0
// to MM2 and MM4 changed.
// The stored values of two walked 32-bit lanes r: (v >> shift) + the
// generation.
void storedLanes(Mmx& m, GlOgNode* r) {
    if (!m.f.depthShift) return;
    m.A.Psrld(r, m.A.i(m.f.depthShift));
    m.A.Paddd(r, m.A.a(m.X->zGeneration));
}

int depthTest32(Mmx& m) {
    GlOgAsm& A = m.A;
    GlOgMmxFillScratch* X = m.X;
    const GLuint func = m.f.depth - 1;
    const bool write = m.f.depthWrite;
    const int kind = depthKind32(func);
    if (m.unit() == 1) A.Lea(EAX, A.mx(nullptr, EBX, 8));
    if (kind == GL_OG_D_NONE) {  // GL_ALWAYS
        for (int h = 0; write && h < 2; h++) {
            A.Movq(MM(0), A.a(&X->z32[2 * h]));
            storedLanes(m, MM(0));
            A.Movq(m.depths32(h), MM(0));
        }
        return kind;
    }
    const bool equality = depthEquality32(func), storedGreater = depthStoredGreater32(func);
    for (int h = 0; h < 2; h++) {
        GlOgNode* mask = h ? MM(4) : MM(1);
        A.Movq(MM(0), A.a(&X->z32[2 * h]));
        storedLanes(m, MM(0));
        A.Movq(MM(2), m.depths32(h));
        if (!equality) {
            A.Pxor(MM(0), A.qd(0x80000000u, 0x80000000u));
            A.Pxor(MM(2), A.qd(0x80000000u, 0x80000000u));
        }
        A.Movq(mask, equality || !storedGreater ? MM(0) : MM(2));
        if (equality) A.Pcmpeqd(mask, MM(2));
        else A.Pcmpgtd(mask, storedGreater ? MM(0) : MM(2));
        if (!write || func == 2) continue;  // GL_EQUAL: a passing lane holds its value
        if (func == 5) {  // GL_NOTEQUAL: the failing lanes hold the new value already
            A.Movq(m.depths32(h), MM(0));
            continue;
        }
        // Passing: stored ^ ((stored ^ new) & mask); failing: new ^ ((new ^ stored) & mask).
        GlOgNode* kept = kind == GL_OG_D_PASS_MASK ? MM(2) : MM(0);
        GlOgNode* other = kind == GL_OG_D_PASS_MASK ? MM(0) : MM(2);
        A.Pxor(other, kept);
        A.Pand(other, mask);
        A.Pxor(kept, other);
        A.Pxor(kept, A.qd(0x80000000u, 0x80000000u));
        A.Movq(m.depths32(h), kept);
    }
    A.Packssdw(MM(1), MM(4));
    return kind;
}

// ---- The span (ESI its pixels, at least 1).
// Partial groups in line: untextured, unblended two-byte pixels over
// 16-bit words (their colour work leaves MM3 and the general registers).
bool partialInLine(const Mmx& m) {
    const GlMmxFill& f = m.f;
    return f.depth && !m.depth32() && f.bytes == 2 && !f.tex && !f.blend && !m.groupCalled();
}

// That partial group: EDI its pixels, ESI its depth words, `mask` (a
// register or memory operand) the byte mask of its live lanes, or with
// `wordMask` their word mask (a quadword in memory, or MM2; null: every
// lane). MM0 to MM3 changed; the general registers and the lanes kept. `in` and `out`: EDI
// holds the depth words (1, ESI the pixels) as the group starts and as it
// ends, so that a run of groups swaps the two once a group. `last`: the
// span's last group, its colour lanes packed where they are and its words'
// register (MM4) changed.
void partialWords(Mmx& m, GlOgNode* mask, bool wordMask = false, int in = 0, int out = 0, bool last = false) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    if (!wordMask) {
        A.Movd(MM(2), mask);
        A.Punpcklbw(MM(2), MM(2));
        mask = MM(2);
    }
    // A memory mask held past the depth test (operands live until the next
    // instruction).
    GlOgNode held, heldDisp;
    if (mask && mask->kind == GL_OG_MEM) {
        held = *mask;
        if (held.mem.disp) heldDisp = *held.mem.disp, held.mem.disp = &heldDisp;
        mask = &held;
    }
    GlOgNode* const words = in ? EDI : ESI;
    const int kind = __glOgEmitMmxDepth(A, f.depth - 1, false, MM(4), [&] { return A.m(words, 0); }, MM(0), MM(1));
    // (The word mask straight from memory; every lane's takes no pand.)
    if (!mask && kind != GL_OG_D_PASS_MASK) mask = A.a(__glMmxLanesFrom[0]);
    if (kind == GL_OG_D_NONE) A.Movq(MM(1), mask);
    else if (kind == GL_OG_D_FAIL_MASK) A.Pandn(MM(1), mask);
    else if (mask) A.Pand(MM(1), mask);
    // The words stored under the mask before the colour, unless that costs
    // a swap more (MM1 and MM4 outlast the pixel group).
    const bool write = f.depthWrite && f.depth - 1 != 2;  // (GL_EQUAL: a passing lane holds its word)
    const bool wordsFirst = write && (in || !out);
    int at = in;
    const auto swap = [&] {
        A.Xchg(EDI, ESI);
        at ^= 1;
    };
    // (The words merged where they are: EDI when swapped. The span's last
    // group leaves its words and its packed lanes free.)
    if (wordsFirst) m.storeUnderMask(MM(4), MM(1), true, at ? EDI : ESI, last ? MM(4) : MM(0));
    m.atEdi = true;
    m.greenMm3 = true;  // the mask kept in MM1
    m.lanesFree = last;
    GlOgNode* r = __glGenMmxPixelGroup(m);
    m.lanesFree = false;
    m.greenMm3 = false;
    m.atEdi = false;
    if (at && !m.merged(false)) swap();
    m.storeUnderMask(r, MM(1), false, at ? ESI : EDI, last ? r : nullptr);
    if (write && !wordsFirst) m.storeUnderMask(MM(4), MM(1), true, at ? EDI : ESI, last ? MM(4) : MM(0));
    if (at != out) swap();
}

// The partial-group subroutine of 16-bit words and two-byte pixels takes
// the word mask of its live lanes in MM2 (the others the byte mask in EDX).
bool partialWordMask(const Mmx& m) {
    const GlMmxFill& f = m.f;
    return f.depth && !m.depth32() && f.bytes == 2 && !partialInLine(m);
}

// The partial-group subroutine keeps EDX, the count of the span's lanes
// (its word mask in MM2, its bilinear texels in line: filterInLine).
bool partialKeepsCount(const Mmx& m) { return partialWordMask(m) && m.filterInPartial(); }

void __glGenMmxSpan(Mmx& m, const GlOgMmxSubroutines& subs) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    if (f.depth == 1) return;  // GL_NEVER: nothing drawn, nothing written
    if (!f.depth || f.mip) A.Mov(A.a(&X->savedCount), ESI);  // (read for the span's end)
    if (f.mip) {
        // A triangle within one level: its first span's levels hold for the rest.
        GlOgNode* kept = A.label();
        A.Cmp(A.a(&X->levelsKept), A.i(1));
        A.Je(kept);
        spanLevels(m);
        A.And(A.a(&X->levelsKept), A.i(1));
        A.place(kept);
    }
    // EDI the group of the first pixel, ECX its lane j.
    A.Mov(EDI, m.fr(GL_OG_SPAN_DEST));
    A.Mov(ECX, EDI);
    A.And(ECX, A.i(m.groupBytes() - 1));
    if (f.bytes == 2) A.Shr(ECX, A.i(1));
    if (f.bytes == 4) A.Shr(ECX, A.i(2));
    A.And(EDI, A.i(-m.groupBytes()));
    // The row's dither lanes: EDX = (y & 3) x 4 + (x - j) & 3.
    if (f.dither) {
        A.Mov(EDX, m.fr(GL_OG_SPAN_Y));
        A.Mov(EAX, m.fr(GL_OG_SPAN_X));
        A.Sub(EAX, ECX);
        A.And(EAX, A.i(3));
        A.Lea(EDX, A.mx(EAX, EDX, 4));
        A.And(EDX, A.i(15));
    }
    const auto ditherRow = [&](int c) { return A.ax(__glMmxDitherLanes[f.bits[c]][0][0], EDX, 8); };
    // Colour lanes.
    const GLint values[3] = {GL_OG_SPAN_RED, GL_OG_SPAN_GREEN, GL_OG_SPAN_BLUE};
    if (!f.tex && !f.smooth && !f.dither && !f.blend) {
        A.Movd(MM(7), m.fr(GL_OG_SPAN_FLAT_PIXEL));
        if (f.bytes == 4) {
            A.Punpckldq(MM(7), MM(7));
            A.Movq(MM(6), MM(7));
        } else {
            if (f.bytes == 1) A.Punpcklbw(MM(7), MM(7));
            __glOgMmxSplat(m, MM(7), nullptr);
        }
    } else if (f.fragmentColor()) {
        const auto reg = [&](int c) { return !f.tex || !c ? MM(5 + c) : c == 1 ? MM(3) : MM(2); };
        // Two channels of one shift start in one register's halves.
        int pa = 0, pb = 2;
        if (f.shift(0) == f.shift(1)) pb = 1;
        else if (f.shift(1) == f.shift(2)) pa = 1;
        const bool paired = f.shift(pa) == f.shift(pb);
        if (paired) {
            GlOgNode* ra = reg(pa), *rb = reg(pb);
            A.Movd(ra, m.fr(values[pa]));
            A.Punpckldq(ra, m.fr(values[pb]));
            if (f.shift(pa)) A.Pslld(ra, A.i(f.shift(pa)));
            __glOgMmxBiasNeg32(m, ra, MM(1), 16);
            A.Pshufw3(rb, ra);
            A.Pshufw1(ra, ra);
        }
        for (int c = 0; c < 3; c++) {
            GlOgNode* r = reg(c);
            if (!paired || (c != pa && c != pb)) startLanes(m, r, m.fr(values[c]), f.shift(c), true, MM(1));
            if (f.colorSteps()) A.Paddw(r, A.ax(X->offsets[c][0], ECX, 8));
            if (!f.tex && f.dither && !f.blend) A.Paddsw(r, ditherRow(c));
            if (m.up(c)) A.Psllw(r, A.i(m.up(c)));
            if (f.tex && c == 2) A.Movq(A.a(X->lanes[2]), r);
        }
        if (m.constantGroup()) {  // MM7 the group (four-byte pixels: 0 and 1, MM6 2 and 3)
            GlOgNode* r = pack(m, MM(5), MM(6), MM(7), 14);
            if (r != MM(7)) A.Movq(MM(7), r);
        }
    }
    if (f.alpha) {
        startLanes(m, MM(2), m.fr(GL_OG_SPAN_ALPHA), 6, true, MM(1));
        if (f.alphaSteps()) A.Paddw(MM(2), A.ax(X->offsets[GL_MMX_A][0], ECX, 8));
        A.Movq(A.a(X->alpha), MM(2));
    }
    if (flatBlend(f))
        for (int c = 0; c < 3; c++) {
            if (__glGenMmxBlendFactor(m, MM(0), f.blendSrc, c))
                A.Pmulhw(MM(0), m.source(c)), A.Movq(A.a(X->flatTerm[c]), MM(0));
            if (__glGenMmxBlendFactor(m, MM(0), f.blendDst, c)) A.Movq(A.a(X->flatFactor[c]), MM(0));
        }
    if ((f.tex || f.blend) && f.dither) {
        bool redLanes = false;  // MM0 holds red's, which a channel of the same field takes again
        for (int c : {0, 2, 1}) {
            if (redLanes && f.bits[c] == f.bits[0] && m.up(c) == m.up(0)) {
                A.Movq(A.a(X->dither[c]), MM(0));
                continue;
            }
            redLanes = c == 0;
            if (m.up(c) == 1) {
                A.Movq(MM(0), A.ax(__glMmxDitherLanesUp[f.bits[c]][0][0], EDX, 8));
            } else {
                A.Movq(MM(0), ditherRow(c));
                if (m.up(c)) A.Psllw(MM(0), A.i(m.up(c)));
            }
            A.Movq(A.a(X->dither[c]), MM(0));
        }
    }
    if (f.tex) {
        // s and t; under perspective their steps are the span's.
        const GLint steps[2] = {GL_OG_SPAN_S_STEP, GL_OG_SPAN_T_STEP};
        // Under perspective the steps are the span's: their lanes made again
        // (out of line) only when they differ from those the scratch holds;
        // -1, the part's steps fixed, first: the affine rows' spans.
        if (f.perspective) {
            // (Steps of a q varying along the span, which no other span
            // shares: the lanes from its lane j alone, none kept.)
            GlOgNode* made = A.label(), *same = A.label(), *ready = A.label(), *own = A.label();
            A.Cmp(A.a(&X->texStepValid), A.i(0));
            A.Jl(same);
            if (!f.mip && !f.blend) {  // (the affine rows' steps, fixed through the part)
                A.Cmp(A.a(&X->texStepsFixed), A.i(0));
                A.Jne(made);
            }
            A.Cmp(A.a(&m.S->stepQValid), A.i(0));
            A.Je(own);
            A.Cmp(A.a(&X->texStepValid), A.i(0));
            A.Je(made);
            for (int i = 0; i < 2; i++) {
                A.Mov(EAX, m.fr(steps[i]));
                A.Cmp(EAX, A.a(&X->texStepKey[i]));
                A.Jne(made);
            }
            A.place(same);
            texStartLanes(m);
            interleaveTexLanes(m, false);
            A.Jmp(ready);
            A.place(own);
            const GLint values[2] = {GL_OG_SPAN_S, GL_OG_SPAN_T};
            texSpanLanes(m, [&](int i) { return m.fr(values[i]); }, [&](int i) { return m.fr(steps[i]); }, false);
            A.place(ready);
            m.cold.push_back([&m, &A, made, ready, steps] {
                const GlMmxFill& f = m.f;
                GlOgMmxFillScratch* X = m.X;
                A.place(made);
                for (int i = 0; i < 2; i++)
                    stepLanes(m, m.fr(steps[i]), 16 - (i ? f.heightLog2 : f.widthLog2), X->step[GL_MMX_S + i],
                              X->offsets[GL_MMX_S + i], false, texBias(m, i));
                texStartLanes(m);
                interleaveTexLanes(m, true);
                for (int i = 0; i < 2; i++) A.Mov(EAX, m.fr(steps[i])), A.Mov(A.a(&X->texStepKey[i]), EAX);
                // -1 with the part's steps fixed, else 1 (a walker of mipmaps
                // or blending has no affine rows: never fixed).
                if (!f.mip && !f.blend) {
                    A.Mov(EAX, A.a(&X->texStepsFixed));
                    A.Neg(EAX);
                    A.Or(EAX, A.i(1));
                    A.Mov(A.a(&X->texStepValid), EAX);
                } else {
                    A.Mov(A.a(&X->texStepValid), A.i(1));
                }
                A.Jmp(ready);
            });
        } else {
            texStartLanes(m);
            interleaveTexLanes(m, false);
        }
        if (!m.sites) A.Mov(EBP, A.a(&X->texels));
        if (m.rowsFilter()) rowsSpan(m);
    }
    if (f.depth) {
        // The lane offsets of lane j, the walked values of the first group
        // (and of its group of 32), the lanes from j on; ESI the stored
        // value of lane 0 of the first group (16-bit: MM4 its words).
        // 16-bit words: the later groups of 32 need neither the offsets nor
        // the lanes from j (their values run on unbroken).
        if (m.depth32()) {
            for (int h = 0; h < 2; h++) {
                A.Movq(MM(0), A.ax(X->zLane32[h], ECX, 8));
                A.Movq(A.a(&X->zOffset32[2 * h]), MM(0));
            }
            A.Mov(EAX, m.fr(GL_OG_SPAN_Z));
            A.Mov(A.a(&X->zGroup), EAX);
            depthLanes32(m);
        } else {
            if (storesWalked(m)) {
                static_assert(GL_OG_SPAN_Z_STEP == GL_OG_SPAN_Z + 4, "z read as a quadword");
                A.Pshufw10(MM(0), m.fr(GL_OG_SPAN_Z));
            } else {
                A.Mov(EAX, m.fr(GL_OG_SPAN_Z));
                storedDepth(m);
                A.Movd(MM(0), EAX);
                A.Punpckldq(MM(0), MM(0));
            }
            A.Movq(MM(1), MM(0));
            for (int h = 0; h < 2; h++) A.Paddd(MM(h), A.ax(X->zLane32[h], ECX, 8));
        }
        // (In line, partial groups of 16-bit words store them once the span
        // proves longer than its head.)
        if (!partialInLine(m)) {
            A.Movq(A.a(&X->z32[0]), MM(0));
            A.Movq(A.a(&X->z32[2]), MM(1));
        }
        if (m.depth32()) {
            A.Movq(MM(0), A.ax(__glMmxLanesFrom[0], ECX, 8));
            A.Movq(MM(1), MM(0));
            A.Punpcklwd(MM(0), MM(0));
            A.Punpckhwd(MM(1), MM(1));
            A.Movq(A.a(&X->zHigh32[0]), MM(0));
            A.Movq(A.a(&X->zHigh32[2]), MM(1));
        } else if (partialInLine(m)) {
            A.Pshufw13(MM(4), MM(0));
            A.Pshufw13(MM(3), MM(1));
            A.Punpckldq(MM(4), MM(3));
        } else {
            depthWordsOf(m, MM(4), MM(1), MM(0));
        }
        // EDX = lanes to the span's end, j + n (ESI the span's pixels
        // still, but for a mipmap's levels).
        if (!f.mip) A.Lea(EDX, A.mx(ESI, ECX, 1));
        A.Mov(ESI, m.fr(GL_OG_SPAN_DEPTH_ADDRESS));
        A.Lea(EAX, A.mx(nullptr, ECX, m.f.depthBytes));
        A.Sub(ESI, EAX);
    }
    if (!f.depth || f.mip) {
        A.Mov(EDX, A.a(&X->savedCount));
        A.Add(EDX, ECX);
    }
    GlOgNode* noHead = A.label(), *end = A.label(), *tail = A.label(), *loopDone = A.label();
    // Out to the span's end, or on through the walker's word when nothing follows there.
    const auto leave = [&] {
        if (subs.mmxKept && subs.onward && !f.tex) A.JmpIndirect(A.a(subs.onward));
        else A.Jmp(end);
    };
    std::function<void()> shortGroups;  // the groups after the head of a span of three at most
    GlOgNode* body[8];
    const int copies = __glMmxLoopCopies(f);
    const bool blocks = f.depth != 0;  // copy 0 starts a group of 32
    for (GlOgNode*& b : body) b = A.label();
    GlOgNode* boundary = A.label();
    // Whole blocks of 32 pixels run the unchecked block, from a block's
    // start or from copy 1 after the head.
    const bool unchecked = m.uncheckedBlocks();
    GlOgNode* fastBoundary = A.label(), *fastTested = A.label(), *fastBody = A.label();
    GlOgNode* fastAfterHead = A.label(), *fastCopy[8];
    for (GlOgNode*& c : fastCopy) c = A.label();
    // Under perspective, a run's copies for spans without sub-spans (no
    // sub-span tests): the in-line run's and the run's entry from spanRun.
    const bool wholeCopies = m.uncheckedBlocks() && m.runs() && f.perspective;
    GlOgNode* wholeCopy[8];
    for (GlOgNode*& c : wholeCopy) c = wholeCopies ? A.label() : nullptr;
    GlOgNode* const* runCopies = wholeCopies ? wholeCopy : fastCopy;
    // A run of whole blocks whose words are written (spanRun): its copies
    // without a test, from copy 0 or (after the head) from copy 1.
    // Its whole groups from the copy that ends them on a block's end
    // (runEntry), or under perspective sub-spans its whole blocks.
    GlOgNode* run = A.label(), *runAfterHead = A.label(), *runBody = A.label(), *runEntry = A.label();
    GlOgNode* runHead = f.perspective ? A.label() : runEntry, *runFirst = f.perspective ? A.label() : runEntry;
    // The words pass of a block of 16-bit words (blockWordsPass): with a
    // run, whose spans seldom take it, a subroutine (for a whole block; from
    // the span's first group inline where the span may end in the block).
    GlOgNode* blockWords = A.label();
    const auto wordsPass = [&](bool spanLanes) {
        if (!m.runs()) blockWordsPass(m, copies, spanLanes);
        else A.Call(blockWords);
    };
    if (m.runs())
        m.cold.push_back([&m, &A, blockWords, copies] {
            A.place(blockWords);
            blockWordsPass(m, copies);
            A.Ret();
        });
    // Head: lanes j .. min(j + n, 4) of the first group. Over 16-bit words
    // a span of three groups at most (j + n up to 12) takes the head from
    // lane 0 too, and its other groups straight after it.
    {
        const bool words = f.depth && !m.depth32();
        GlOgNode* head = A.label(), *masked = A.label(true);
        // (In line, short spans, the most, first.)
        if (partialInLine(m)) {
            A.Cmp(EDX, A.i(words ? 13 : 4));
            A.Jl(head);
            A.Test(ECX, ECX);
            A.Je(noHead);
        } else {
            A.Test(ECX, ECX);
            A.Jne(head);
            A.Cmp(EDX, A.i(words ? 13 : 4));
            A.Jge(noHead);
        }
        A.place(head);
        if (partialInLine(m)) {
            // A span that ends in the head: the group alone, its lanes
            // packed in place; others on at `masked`, their head after.
            masked = A.label();
            A.Movq(MM(2), A.ax(__glMmxLanesFrom[0], ECX, 8));
            A.Cmp(EDX, A.i(4));
            A.Jg(masked);
            A.Pand(MM(2), A.ax(__glMmxLanesBelow[0], EDX, 8));
            partialWords(m, MM(2), true, 0, 1, true);
            leave();
            A.place(masked);
            A.Movq(A.a(&X->z32[0]), MM(0));
            A.Movq(A.a(&X->z32[2]), MM(1));
        } else if (partialWordMask(m)) {  // the word mask in MM2
            A.Movq(MM(2), A.ax(__glMmxLanesFrom[0], ECX, 8));
            A.Cmp(EDX, A.i(4));
            A.Jge(masked);
            A.Pand(MM(2), A.ax(__glMmxLanesBelow[0], EDX, 8));
        } else {
            A.Mov(EAX, A.ax(__glMmxHeadMasks, ECX, 4));
            A.Cmp(EDX, A.i(4));
            A.Jge(masked);
            A.And(EAX, A.ax(__glMmxTailMasks, EDX, 4));
        }
        if (!partialInLine(m)) A.place(masked);
        // (Spans of two groups, the head in line, need no count.)
        const bool countLater = words && partialInLine(m);
        if (!countLater) A.Mov(A.a(&X->count), EDX);
        // In line, the head leaves EDI at the depth words and ESI at the
        // pixels (the short groups after it take them so; longer spans swap back).
        const bool swapped = partialInLine(m);
        GlOgNode* const pixelsAt = swapped ? ESI : EDI, *wordsAt = swapped ? EDI : ESI;
        if (partialInLine(m)) {
            partialWords(m, MM(2), true, 0, 1);
        } else {
            if (!partialWordMask(m)) A.Mov(EDX, EAX);
            A.Call(subs.partial);
        }
        if (!words) __glGenMmxStepGroup(m, false);
        A.Add(pixelsAt, A.i(m.groupBytes()));
        if (f.depth) A.Add(wordsAt, A.i(m.depthGroupBytes()));
        if (!partialInLine(m)) {
            if (!partialKeepsCount(m)) A.Mov(EDX, A.a(&X->count));
            A.Cmp(EDX, A.i(4));
            A.Jle(end);
        }
        if (words) {
            // Three groups at most (j + n up to 12): each one's words from
            // the walked values of the group before (X->z32), its lanes
            // stepped; a whole middle group under the mask of every lane,
            // the last one's lanes 0 .. j + n - 5 (the masks from
            // __glMmxTailMasks[1] on) once EDX has lost the middle's four.
            GlOgNode* longer = A.label(), *last = A.label();
            const auto nextGroup = [&](bool keep) {
                A.Movq(MM(1), A.a(&X->z32[0]));
                A.Movq(MM(2), A.a(&X->z32[2]));
                A.Paddd(MM(1), A.a(X->zStep32x4));
                A.Paddd(MM(2), A.a(X->zStep32x4));
                if (keep) {
                    A.Movq(A.a(&X->z32[0]), MM(1));
                    A.Movq(A.a(&X->z32[2]), MM(2));
                }
                A.Pshufw13(MM(4), MM(1));
                A.Pshufw13(MM(0), MM(2));
                A.Punpckldq(MM(4), MM(0));
                m.depthAhead = true;  // (the lanes alone)
                __glGenMmxStepGroup(m, false);
                m.depthAhead = false;
            };
            // (In line: EDI at the depth words as they start; the last
            // group leaves them there no more and packs the lanes in place.
            // Called: the last group's count is read no more.)
            const auto partialGroup = [&](GlOgNode* mask, GlOgNode* wordMask, bool lastGroup) {
                if (partialInLine(m)) {
                    partialWords(m, lastGroup ? wordMask : nullptr, true, 1, lastGroup ? 0 : 1, lastGroup);
                } else {
                    if (partialWordMask(m)) A.Movq(MM(2), wordMask);
                    else A.Mov(EDX, mask);
                    A.Call(subs.partial);
                    if (!lastGroup && !partialKeepsCount(m)) A.Mov(EDX, A.a(&X->count));
                }
            };
            // (The middle and last groups at the routine's end, running
            // into it.)
            GlOgNode* middle = A.label();
            A.Cmp(EDX, A.i(8));
            A.Jle(last);
            A.Cmp(EDX, A.i(12));
            A.Jle(middle);
            shortGroups = [&m, &A, nextGroup, partialGroup, middle, last, pixelsAt, wordsAt] {
                A.place(middle);
                nextGroup(true);
                partialGroup(A.a(&__glMmxTailMasks[4]), A.a(__glMmxLanesFrom[0]), false);
                A.Add(pixelsAt, A.i(m.groupBytes()));
                A.Add(wordsAt, A.i(m.depthGroupBytes()));
                A.Sub(EDX, A.i(4));
                A.place(last);
                nextGroup(false);
                partialGroup(A.ax((const void*)((uintptr_t)__glMmxTailMasks - 16), EDX, 4),
                             A.ax((const void*)((uintptr_t)__glMmxLanesBelow - 32), EDX, 8), true);
            };
            A.place(longer);
            if (swapped) A.Xchg(EDI, ESI);
            if (countLater) A.Mov(A.a(&X->count), EDX);
        }
        if (words && m.runs()) {
            // The head is copy 0 of its block. Spans long enough for a run
            // try one first: its words need no pass.
            GlOgNode* none = A.label(), *longer = A.label(), *written = A.label();
            __glGenMmxGroupCount(m, true, none);
            A.Cmp(EBX, A.i((1 - copies) * m.unit()));
            A.Jle(longer);
            blockWordsPass(m, copies, true, 3, blockWords);
            m.copy = 0;
            __glGenMmxStepGroup(m, false);
            A.Jmp(body[1]);
            A.place(longer);
            runInLine(m, true, run, written, fastBoundary, runCopies);
            wordsPass(true);
            __glGenMmxStepGroup(m, false);
            A.Jmp(fastAfterHead);
            m.cold.push_back([&m, &A, written, none, tail, runHead] {
                A.place(written);
                m.copy = 0;
                __glGenMmxStepGroup(m, false);
                A.Jmp(runHead);
                A.place(none);  // no whole group: the tail's words and lanes
                blockWordsPass(m, 1);
                __glGenMmxStepGroup(m, false);
                A.Jmp(tail);
            });
        } else {
            if (words) {
                // The head is copy 0 of its block.
                blockWordsPass(m, copies, true);
                m.copy = 0;
                __glGenMmxStepGroup(m, false);
            }
            // Whole groups after the head: (j + n) / 4 - 1, from copy 1.
            __glGenMmxGroupCount(m, true, tail);
            if (unchecked) {
                A.Cmp(EBX, A.i((1 - copies) * m.unit()));
                A.Jle(fastAfterHead);
            }
            A.Jmp(body[copies > 1 ? 1 : 0]);
        }
    }
    A.place(noHead);
    if (partialInLine(m)) {
        A.Movq(A.a(&X->z32[0]), MM(0));
        A.Movq(A.a(&X->z32[2]), MM(1));
    }
    A.Mov(A.a(&X->count), EDX);
    if (m.runs()) {
        GlOgNode* longer = A.label(), *written = A.label();
        __glGenMmxGroupCount(m, false, nullptr);
        A.Cmp(EBX, A.i(-copies * m.unit()));
        A.Jle(longer);
        blockWordsPass(m, copies, true, 3, blockWords);
        A.Jmp(body[0]);
        A.place(longer);
        runInLine(m, false, run, written, fastBoundary, runCopies);
        wordsPass(true);
        A.Jmp(fastBody);
        m.cold.push_back([&A, written, runFirst] {
            A.place(written);
            A.Jmp(runFirst);
        });
    } else {
        blockWordsPass(m, copies, true);
        __glGenMmxGroupCount(m, false, nullptr);
        if (unchecked) {
            A.Cmp(EBX, A.i(-copies * m.unit()));
            A.Jle(fastBody);
        }
        A.Jmp(body[0]);
    }
    // A group of copy c, then the lanes of the next.
    // A run's unchecked block tests the last copy's sub-span end at its end.
    const bool lastReloadAtEnd = f.perspective && m.runs();
    // A sub-span that ends after copy c loads the next one (the span's flags say).
    const auto subSpanEnd = [&](int c) {
        GlOgNode* reload = A.label(), *back = A.label();
        A.Test(A.a(&X->subAt[c]), A.i(0xFF));
        A.Jne(reload);
        A.place(back);
        m.cold.push_back([&A, reload, back, &subs] {
            A.place(reload);
            A.Call(subs.reload);
            A.Jmp(back);
        });
    };
    const auto group = [&](int c, bool passed, bool reloadTest = true) {
        m.copy = c;
        wholeGroup(m, subs, passed);
        __glGenMmxStepGroup(m, c == 0 && blocks);
        // The copies after which a perspective sub-span may end.
        if (f.perspective && (c & 3) % 3 == 0 && reloadTest) subSpanEnd(c);
    };
    // The unchecked block: eight copies at EBX + c, one count a block, one
    // depth test.
    if (unchecked) {
        // After the head: EBX one group back, copies 1 to 7.
        GlOgNode* headFailed = A.label();
        A.place(fastAfterHead);
        m.stepGroups(-1);
        blockDepth(m, 1, copies, headFailed);
        if (m.copiesCall()) m.stepGroups(1);
        A.Jmp(fastCopy[1]);
        A.place(headFailed);
        m.stepGroups(1);
        A.Jmp(body[1]);
        A.place(fastBoundary);
        // A run's blocks: from a block's end the next block's copy 0 or here
        // (X->blockNext), the blue lanes still in MM4; from the run's entries runBlock.
        GlOgNode* runBlock = m.blueInBlock() ? A.label() : fastCopy[0];
        if (m.runs()) {
            m.blockTested = fastBoundary;
            m.blockPassed = fastCopy[0];
            m.blockPassedWhole = wholeCopies ? wholeCopy[0] : nullptr;
            if (m.blueInBlock()) A.Movq(A.a(X->lanes[2]), MM(4));
        }
        if (!m.depth32()) A.Movq(MM(4), A.a(X->zAfter));
        A.place(fastTested);  // from the checked loop, MM4 its words
        newDepthGroup(m);
        wordsPass(false);
        A.place(fastBody);
        // Every lane of the block passing, the groups store their depths
        // ahead; else the checked loop takes the block.
        blockDepth(m, 0, copies, body[0]);
        m.blueInMm4 = m.blueInBlock();
        m.depthAhead = m.inUnchecked = true;
        for (int c = 0; c < copies; c++) {
            A.place(fastCopy[c]);
            m.disp = m.copiesCall() ? 0 : c;
            group(c, true, !(lastReloadAtEnd && c == copies - 1));
            if (m.copiesCall() && c < copies - 1) m.stepGroups(1);
        }
        m.disp = 0;
        GlOgNode* blockDone = A.label();
        if (m.runs()) {
            // A whole block more: where X->blockNext says.
            GlOgNode* last = A.label(true);
            m.stepGroups(m.copiesCall() ? 1 : copies);
            A.Cmp(EBX, A.i(-copies * m.unit()));
            A.Jg(last);
            A.JmpIndirect(A.a(&X->blockNext));
            A.place(last);
            if (lastReloadAtEnd) subSpanEnd(copies - 1);
            if (m.blueInMm4) A.Movq(A.a(X->lanes[2]), MM(4));
            if (wholeCopies) {
                // The copies of a span without sub-spans: no tests.
                A.Jmp(blockDone);
                for (int c = 0; c < copies; c++) {
                    A.place(wholeCopy[c]);
                    m.disp = m.copiesCall() ? 0 : c;
                    group(c, true, false);
                    if (m.copiesCall() && c < copies - 1) m.stepGroups(1);
                }
                m.disp = 0;
                GlOgNode* lastWhole = A.label(true);
                m.stepGroups(m.copiesCall() ? 1 : copies);
                A.Cmp(EBX, A.i(-copies * m.unit()));
                A.Jg(lastWhole);
                A.JmpIndirect(A.a(&X->blockNext));
                A.place(lastWhole);
                if (m.blueInMm4) A.Movq(A.a(X->lanes[2]), MM(4));
            }
        } else {
            if (m.blueInMm4) A.Movq(A.a(X->lanes[2]), MM(4));
            m.stepGroups(m.copiesCall() ? 1 : copies);
            A.Cmp(EBX, A.i(-copies * m.unit()));
            A.Jle(fastBoundary);
        }
        A.place(blockDone);
        m.blueInMm4 = m.depthAhead = m.inUnchecked = false;
        if (!m.depth32()) A.Movq(MM(4), A.a(X->zAfter));  // the words after the block
        A.Test(EBX, EBX);
        A.Jne(boundary);
        newDepthGroup(m);  // the tail may start a group of 32
        A.Jmp(loopDone);
        if (lastReloadAtEnd) {
            // From a block's end whose last copy ends a sub-span.
            m.blockPassedReload = A.label();
            A.place(m.blockPassedReload);
            A.Call(subs.reload);
            A.Jmp(m.blockPassed);
            m.blockTestedReload = A.label();
            A.place(m.blockTestedReload);
            A.Call(subs.reload);
            A.Jmp(m.blockTested);
        }
        if (m.runs()) {
            // The run's blocks: their words written, the blue lanes in MM4.
            if (m.blueInBlock()) {
                A.place(runBlock);
                A.Movq(MM(4), A.a(X->lanes[2]));
                A.Jmp(fastCopy[0]);
            }
            if (f.perspective) {
                // Sub-spans end at copies of their own (X->subAt): their whole blocks.
                for (int i = 0; i < 2; i++) {
                    A.place(i ? runFirst : runHead);
                    subSpansTest(m);
                    A.Je(runEntry);
                    A.Jmp(i ? runBody : runAfterHead);
                }
                A.place(runAfterHead);
                if (!m.copiesCall()) m.stepGroups(-1);
                if (m.blueInBlock()) A.Movq(MM(4), A.a(X->lanes[2]));
                A.Jmp(fastCopy[1]);
                A.place(runBody);
                A.Jmp(runBlock);
            }
            // EBX back to the block whose copy (-groups) & 7 takes the first.
            A.place(runEntry);
            A.Mov(EAX, EBX);
            if (m.unit() == 2) A.Sar(EAX, A.i(1));
            A.And(EAX, A.i(7));
            for (int u = 0; u < m.unit() && !m.copiesCall(); u++) A.Sub(EBX, EAX);
            if (m.blueInBlock()) A.Movq(MM(4), A.a(X->lanes[2]));
            jumpTable(m, EAX, runCopies);
            if (f.perspective || !m.runsInLine()) m.cold.push_back([&m, run] { spanRun(m, run); });
        }
    }
    // The checked loop.
    for (int c = 0; c < copies; c++) {
        if (c == 0 && blocks) {
            A.place(boundary);
            if (unchecked) {
                A.Cmp(EBX, A.i(-copies * m.unit()));
                A.Jle(fastTested);
            }
            newDepthGroup(m);
            wordsPass(false);
        }
        A.place(body[c]);
        group(c, false);
        m.stepGroups(1);
        if (c < copies - 1) {
            A.Je(loopDone);
        } else {
            A.Jne(blocks ? boundary : body[0]);
            if (blocks) newDepthGroup(m);  // the tail may start a group of 32
        }
    }
    A.place(loopDone);
    // Tail: lanes 0 .. (j + n) & 3 of the group after the whole ones.
    A.place(tail);
    A.Mov(EDX, A.a(&X->count));
    A.And(EDX, A.i(3));
    A.Je(end);
    if (partialInLine(m)) {
        partialWords(m, A.ax(__glMmxLanesBelow[0], EDX, 8), true, 0, 0, true);
    } else {
        if (partialWordMask(m)) A.Movq(MM(2), A.ax(__glMmxLanesBelow[0], EDX, 8));
        else A.Mov(EDX, A.ax(__glMmxTailMasks, EDX, 4));
        A.Call(subs.partial);
    }
    leave();
    for (auto& e : m.cold) e();
    m.cold.clear();
    if (shortGroups) shortGroups();
    A.place(end);
    if (!subs.mmxKept) A.Emms();
    if (f.tex) A.Mov(EBP, ESP);  // (the texels': untextured, EBP is the frame still)
}

// ---- The subroutines (no frame: ESP is a return address off).
void __glGenMmxSubroutineCode(Mmx& m, const GlOgMmxSubroutines& subs) {
    GlOgAsm& A = m.A;
    const GlMmxFill& f = m.f;
    GlOgMmxFillScratch* X = m.X;
    if (f.depth == 1) return;
    // 32-bit depth: the test of a whole group (EBX and ESI the loop's).
    if (m.depth32()) {
        A.place(subs.depth);
        if (depthTest32(m) != GL_OG_D_NONE) {
            A.Packsswb(MM(1), MM(1));
            A.Movd(EDX, MM(1));
        }
        A.Ret();
    }
    // Partial group: EDI its pixels, ESI its depth words, EDX the byte
    // mask of its live lanes (partialWordMask: MM2 their word mask). EBX,
    // EBP and the lanes kept.
    A.place(subs.partial);
    if (partialInLine(m)) {
        partialWords(m, EDX);
        A.Ret();
    } else {
        if (f.depth && !m.depth32()) {
            // 16-bit words: the four lanes' test at once; the passing live lanes
            // (MM1) take their words under the mask. The group's eight bytes
            // are readable (the buffer's storage has slack before and a spare row after).
            if (!partialWordMask(m)) {
                A.Movd(MM(2), EDX);
                A.Punpcklbw(MM(2), MM(2));
            }
            const int kind = __glOgEmitMmxDepth(A, f.depth - 1, false, MM(4), [&] { return A.m(ESI, 0); }, MM(0), MM(1));
            if (kind == GL_OG_D_NONE) A.Movq(MM(1), MM(2));
            else if (kind == GL_OG_D_PASS_MASK) A.Pand(MM(1), MM(2));
            else A.Pandn(MM(1), MM(2));
            if (f.depthWrite && f.depth - 1 != 2)  // (GL_EQUAL: a passing lane holds its word)
                m.storeUnderMask(MM(4), MM(1), true, ESI, MM(0));  // (MM0 the depth test's work)
            if (f.bytes == 2) {  // the pixels' mask (none passing: nothing stored)
                A.Movq(A.a(X->passWords), MM(1));
            } else {
                A.Packsswb(MM(1), MM(1));
                A.Movd(EDX, MM(1));
                GlOgNode* some = A.label(true);
                A.Test(EDX, EDX);
                A.Jne(some);
                A.Ret();
                A.place(some);
            }
        } else if (f.depth) {
            const bool wide = m.depth32();
            if (!wide) A.Movq(A.a(X->words), MM(4));
            for (int l = 0; l < 4; l++) {
                GlOgNode* skip = A.label(true), *fail = A.label(true);
                A.Test(EDX, A.i((GLint)(0xFFu << 8 * l)));
                A.Je(skip);
                if (wide) {
                    A.Mov(EAX, A.a(&X->z32[l]));
                    if (f.depthShift) A.Shr(EAX, A.i(f.depthShift)), A.Add(EAX, A.a(&X->zGeneration[0]));
                } else {
                    A.Movzx16(EAX, A.a(&X->words[l]));
                }
                if (f.depth - 1 != 7) {
                    if (wide) A.Cmp(EAX, A.m(ESI, 4 * l));
                    else A.w16(GL_OG_Cmp, EAX, A.m(ESI, 2 * l));
                    switch (f.depth - 1) {
                    case 1: A.Jae(fail); break;
                    case 2: A.Jne(fail); break;
                    case 3: A.Ja(fail); break;
                    case 4: A.Jbe(fail); break;
                    case 5: A.Je(fail); break;
                    default: A.Jb(fail); break;
                    }
                }
                if (f.depthWrite && wide) A.Mov(A.m(ESI, 4 * l), EAX);
                else if (f.depthWrite) A.w16(GL_OG_Mov, A.m(ESI, 2 * l), EAX);
                A.Jmp(skip);
                A.place(fail);
                A.And(EDX, A.i((GLint)~(0xFFu << 8 * l)));
                A.place(skip);
            }
            GlOgNode* some = A.label(true);
            A.Test(EDX, EDX);
            A.Jne(some);
            A.Ret();
            A.place(some);
        }
        const bool passWords = f.depth && !m.depth32() && f.bytes == 2;
        if (!passWords) A.Mov(A.a(&X->laneMask), EDX);
        m.atEdi = true;
        GlOgNode* r = MM(0);
        m.filterInLine = m.filterInPartial();
        if (m.groupCalled() && !f.blend) A.Call(subs.group), m.high = MM(1);  // the colour reads no destination
        else r = __glGenMmxPixelGroup(m);
        m.filterInLine = false;
        m.atEdi = false;
        if (f.bytes == 2) {
            // The live lanes' bytes stored under their mask at EDI (the group is
            // aligned: the masked bytes lie in the page of the live ones).
            GlOgNode* mask = r == MM(1) ? MM(2) : MM(1);
            if (passWords && m.merged(false)) {
                mask = A.a(X->passWords);
            } else if (passWords) {
                A.Movq(mask, A.a(X->passWords));
            } else {
                A.Movd(mask, A.a(&X->laneMask));
                A.Punpcklbw(mask, mask);
            }
            m.storeUnderMask(r, mask, false);
            A.Ret();
        }
        if (f.bytes == 1) A.Movd(A.a(X->pixels), r);
        else if (f.bytes == 4) A.Movq(A.a(&X->pixels32[0]), r), A.Movq(A.a(&X->pixels32[2]), m.high);
        for (int l = 0; l < 4 && f.bytes != 2; l++) {
            GlOgNode* skip = A.label(true);
            A.Test(A.a(&X->laneMask), A.i((GLint)(0xFFu << 8 * l)));
            A.Je(skip);
            if (f.bytes == 1) {
                A.Movzx8(EAX, A.a((const uint8_t*)X->pixels + l));
                A.Mov(A.m(EDI, l), AL);
            } else if (f.bytes == 4) {
                A.Mov(EAX, A.a(&X->pixels32[l]));
                A.Mov(A.m(EDI, 4 * l), EAX);
            } else {
                A.Movzx16(EAX, A.a(&X->pixels[l]));
                A.w16(GL_OG_Mov, A.m(EDI, 2 * l), EAX);
            }
            A.place(skip);
        }
        A.Ret();
    }
    if (m.groupCalled()) {
        // A whole group's colour, at the loop's EDI and EBX.
        A.place(subs.group);
        GlOgNode* r = __glGenMmxPixelGroup(m);
        GlOgNode* high = m.high;
        if (f.bytes == 4 && r == MM(1) && high == MM(0)) {
            A.Movq(MM(2), MM(1)), A.Movq(MM(1), MM(0)), A.Movq(MM(0), MM(2));
        } else if (f.bytes == 4 && r == MM(1)) {
            A.Movq(MM(0), MM(1));
            if (high != MM(1)) A.Movq(MM(1), high);
        } else {
            if (r != MM(0)) A.Movq(MM(0), r);
            if (f.bytes == 4 && high != MM(1)) A.Movq(MM(1), high);
        }
        A.Ret();
    }
    // A whole group some of whose lanes passed the depth test, EDX their
    // byte mask: the mask of their bytes in X->mask (four-byte pixels: of
    // pixels 0 and 1, those of 2 and 3 in X->mask32).
    A.place(subs.masked);
    if (f.depth && f.bytes == 1) {
        A.Mov(A.a(X->mask), EDX);
    } else if (f.depth) {
        A.Movd(MM(1), EDX);
        A.Punpcklbw(MM(1), MM(1));
        if (f.bytes == 4) {  // a doubleword a lane
            A.Movq(MM(2), MM(1));
            A.Punpcklwd(MM(1), MM(1));
            A.Punpckhwd(MM(2), MM(2));
            A.Movq(A.a(X->mask32), MM(2));
        }
        A.Movq(A.a(X->mask), MM(1));
    }
    if (f.depth && f.bytes == 4) {
        // Each half under its mask (MM0 neither half's register).
        GlOgNode* r[2] = {MM(2), MM(1)};
        if (m.groupCalled()) A.Call(subs.group), A.Movq(MM(2), MM(0));
        else r[0] = __glGenMmxPixelGroup(m), r[1] = m.high;
        if (r[0] == MM(7)) {  // the row's group: changed in copies
            A.Movq(MM(1), MM(7)), A.Movq(MM(2), MM(6));
            r[0] = MM(1), r[1] = MM(2);
        }
        for (int h = 0; h < 2; h++) {
            A.Movq(MM(0), m.pixels(8 * h));
            A.Pxor(r[h], MM(0));
            A.Pand(r[h], A.a(h ? X->mask32 : X->mask));
            A.Pxor(r[h], MM(0));
            A.Movq(m.pixels(8 * h), r[h]);
        }
    } else if (f.depth) {
        GlOgNode* r = MM(0);
        if (m.groupCalled()) A.Call(subs.group);
        else r = __glGenMmxPixelGroup(m);
        if (r != MM(0)) A.Movq(MM(0), r);
        if (f.bytes == 1) {
            A.Movd(EAX, MM(0));
            A.Mov(ECX, m.pixels());
            A.Xor(EAX, ECX);
            A.And(EAX, A.a(X->mask));
            A.Xor(EAX, ECX);
            A.Mov(m.pixels(), EAX);
        } else {
            A.Movq(MM(1), m.pixels());
            A.Pxor(MM(0), MM(1));
            A.Pand(MM(0), A.a(X->mask));
            A.Pxor(MM(0), MM(1));
            A.Movq(m.pixels(), MM(0));
        }
    }
    A.Ret();
    if (f.filtered()) {
        A.place(subs.filter);
        filterTexels(m);
        if (m.levelPairs()) {
            A.place(subs.filterOdd);
            GlOgTexelSites* even = m.sites;
            m.sites = m.sitesOdd;
            filterTexels(m);
            m.sites = even;
        }
        if (f.magApart()) {
            // Level 0's texels of the magnification filter, through loads of
            // their own (set 2, written at each triangle).
            A.place(subs.filterMag);
            filterTexels(m, true);
        }
        if (m.rowsFilter()) {
            A.place(subs.filterRows);
            rowsTexels(m);
        }
        if (m.filterChosen() && !A.failed) {
            subs.filterProcs[0] = A.addressOf(subs.filter);
            if (f.magApart()) subs.filterProcs[1] = A.addressOf(subs.filterMag);
            if (m.rowsFilter()) subs.filterProcs[2] = A.addressOf(subs.filterRows);
            if (m.levelPairs()) subs.filterProcs[3] = A.addressOf(subs.filterOdd);
        }
    }
    // The next perspective sub-span (it starts a group): s and t lanes from
    // its entry, their steps.
    if (f.perspective) {
        A.place(subs.reload);
        A.Mov(EAX, A.a(&X->subNext));
        texSpanLanes(m, [&](int i) { return A.m(EAX, 8 * i); }, [&](int i) { return A.m(EAX, 8 * i + 4); }, true);
        A.Add(A.a(&X->subNext), A.i(16));
        A.Ret();
    }
}
}  // namespace

void __glGenMmxTriangle(GlContext* gc, const GlOgRasterKey* k, GlOgAsm& A, const GlOgMmxSubroutines& subs) {
    Mmx m(gc, k, A, subs);
    __glGenMmxTriangleCode(m);
}

void __glGenMmxSpanProc(GlContext* gc, const GlOgRasterKey* k, GlOgAsm& A, const GlOgMmxSubroutines& subs) {
    Mmx m(gc, k, A, subs);
    __glGenMmxSpan(m, subs);
}

void __glGenMmxSubroutines(GlContext* gc, const GlOgRasterKey* k, GlOgAsm& A, const GlOgMmxSubroutines& subs) {
    Mmx m(gc, k, A, subs);
    __glGenMmxSubroutineCode(m, subs);
}

bool __glOgMmxTexelSites(const GlOgRasterKey* k) {
    GlMmxFill f;
    __glMmxFillOf(k, &f);
    return Mmx::texelIndexed(f) && (f.texelBytes == 3 || f.filtered());
}

GLint __glOgMmxLevelCount(const GlOgRasterKey* k) {
    const GLint a0 = (GLint)(k->fill[FILL_TEX_LOG2] & 0xFF), b0 = (GLint)(k->fill[FILL_TEX_LOG2] >> 8 & 0xFF);
    return (a0 > b0 ? a0 : b0) + 1;
}

void __glOgMmxLevels(const GlOgRasterKey* k, GlOgMmxLevel* levels) {
    const GLint a0 = (GLint)(k->fill[FILL_TEX_LOG2] & 0xFF), b0 = (GLint)(k->fill[FILL_TEX_LOG2] >> 8 & 0xFF);
    const GLint bytes = (GLint)(k->fill[FILL_TEX_LAYOUT] & GL_MMX_TEXEL_BYTES);
    for (GLint d = 0; d < __glOgMmxLevelCount(k); d++) {
        GlOgMmxLevel* l = &levels[d];
        memset(l, 0, sizeof *l);
        const GLint a = a0 > d ? a0 - d : 0, b = b0 > d ? b0 - d : 0;
        const GLint row = ((1 << a) + 1) * bytes;  // of the padded copy
        for (int i = 0; i < 4; i++) {
            l->half[0][i] = (GLushort)(0x8000 >> a), l->half[1][i] = (GLushort)(0x8000 >> b);
            l->madd[i] = (GLshort)(i & 1 ? row : bytes);
        }
        l->toColumn[0] = (GLuint)(16 - a), l->toRow[0] = (GLuint)(16 - b);
        l->widthLog2[0] = (GLuint)a, l->heightLog2[0] = (GLuint)b;
        l->cornerOffset[0] = 0, l->cornerOffset[1] = bytes, l->cornerOffset[2] = row, l->cornerOffset[3] = row + bytes;
        l->rowBytes = (GLuint)row;
    }
}

// The loads of a set: texels read in the groups' copies (nearest), at most
// 18 groups of four; filtered texels in their subroutine and at most once
// more in the partial group's line, four loads a corner each.
static void sitesCapacity(const GlOgRasterKey* k, int set, GLuint capacity[4]) {
    GlMmxFill f;
    __glMmxFillOf(k, &f);
    const bool linear = set == 2 ? f.magLinear : f.linear;
    const bool inGroups = !f.filtered() || Mmx::nearestInGroupOf(f);
    for (int corner = 0; corner < 4; corner++)
        capacity[corner] = inGroups ? (corner ? 0u : 80u) : corner && !linear ? 0u : 8u;
}

GLuint __glOgMmxSitesBytes(const GlOgRasterKey* k, int set) {
    GLuint capacity[4];
    sitesCapacity(k, set, capacity);
    return (GLuint)sizeof(GlOgTexelSites) + 4 * (capacity[0] + capacity[1] + capacity[2] + capacity[3]);
}

void __glOgMmxInitSites(const GlOgRasterKey* k, GlOgTexelSites* t, int set) {
    memset(t, 0, sizeof *t);
    sitesCapacity(k, set, t->capacity);
    t->base = 0x10000;  // any address of a level: above 127, every displacement takes 32 bits
    GlMmxFill f;
    __glMmxFillOf(k, &f);
    if (!(set == 2 ? f.magLinear : f.linear)) return;
    GlOgMmxLevel level0[GL_OG_MMX_LEVELS];
    __glOgMmxLevels(k, level0);
    memcpy(t->offset, level0[0].cornerOffset, sizeof t->offset);
}

void __glGenMmxOctave(GlOgAsm& A, GlOgNode* r, GlOgNode* bits, GlOgNode* hi, GLint lo, GlOgNode* other) {
    GlOgNode* below = A.label(true), *above = A.label(true);
    A.Mov(r, bits);
    A.Dec(r);
    A.Cmp(r, A.i(0x7F7FFFFE));
    A.Ja(other);
    A.Shr(r, A.i(23));
    A.Cmp(r, hi);
    A.Jle(below);
    A.Mov(r, hi);
    A.place(below);
    A.Cmp(r, A.i(lo));
    A.Jge(above);
    A.Mov(r, A.i(lo));
    A.place(above);
}

void __glGenMmxLevelPieces(GlContext* gc, const GlOgRasterKey* k, GlOgAsm& A) {
    GlOgRasterScratch* S = __glOgScratch(gc);
    GlMmxFill f;
    __glMmxFillOf(k, &f);
    const auto sp = [&](GLint field) { return A.m(EBP, field); };
    GlOgNode* done = A.label(), *rising = A.label(true), *bound = A.label(true), *least = A.label(true),
              *most = A.label(true);
    A.Mov(A.a(&S->pieceCut), A.i(0));
    A.Lea(EAX, A.m(ESI, -1));
    A.Test(EAX, EAX);
    A.Je(done);
    A.Mov(A.a(&S->pieceLast), EAX);
    // L at the last pixel: (lod + (n - 1) dlod) / (q + (n - 1) dq).
    A.Fild32(A.a(&S->pieceLast));
    A.FmulS(sp(GL_OG_SPAN_TEX_Q_STEP));
    A.FaddS(sp(GL_OG_SPAN_TEX_Q));
    A.Fild32(A.a(&S->pieceLast));
    A.FmulS(sp(GL_OG_SPAN_TEX_LOD_STEP));
    A.FaddS(sp(GL_OG_SPAN_TEX_LOD));
    A.Fdivrp(ST(1));
    A.FstpS(A.a(&S->lodEnd));
    // The ends' octaves, (bits - 1) >> 23 of a positive finite L, held to
    // [that of the crossover, 126 + 2 x the last level] (magnified; the last
    // level's lambda and above).
    const GLint lo = (GLint)((f.crossoverBits() - 1) >> 23);
    A.Mov(EDX, A.a(&gc->currentTexture));
    A.Mov(EDX, A.m(EDX, offsetof(GlTextureParams, maxLevel)));
    A.Lea(EDX, A.mx(nullptr, EDX, 2, 126));
    __glGenMmxOctave(A, EAX, A.a(&S->fill.lodBits), EDX, lo, done);
    __glGenMmxOctave(A, ECX, A.a(&S->lodEnd), EDX, lo, done);
    A.Cmp(EAX, ECX);
    A.Je(done);
    // The bound crossed first: 2^(o + 1) rising, 2^o falling; ECX what
    // rounds x (below) to the pixels before it: floor(x) + 1 rising (L at
    // the bound is of the lower octave), ceil(x) falling.
    A.Jl(rising);
    A.Mov(ECX, A.i(0xFFFF));
    A.Jmp(bound);
    A.place(rising);
    A.Inc(EAX);
    A.Mov(ECX, A.i(0x10000));
    A.place(bound);
    A.Shl(EAX, A.i(23));
    A.Mov(A.a(&S->lodBound), EAX);
    // x = (bound - L0) (n - 1) / (L1 - L0), the pixel where L meets it.
    A.FldS(A.a(&S->lodBound));
    A.FsubS(A.a(&S->fill.lodBits));
    A.Fimul32(A.a(&S->pieceLast));
    A.FldS(A.a(&S->lodEnd));
    A.FsubS(A.a(&S->fill.lodBits));
    A.Fdivp(ST(1));
    __glOgFixed16(A, S);
    A.Add(EAX, ECX);
    A.Sar(EAX, A.i(16));
    // At least one pixel, and one left for the rest.
    A.Cmp(EAX, A.i(1));
    A.Jge(least);
    A.Mov(EAX, A.i(1));
    A.place(least);
    A.Cmp(EAX, A.a(&S->pieceLast));
    A.Jle(most);
    A.Mov(EAX, A.a(&S->pieceLast));
    A.place(most);
    A.Mov(ESI, EAX);
    A.Add(EAX, sp(GL_OG_SPAN_X));
    A.Add(EAX, A.i(gc->limits.windowBiasX));
    A.Mov(A.a(&S->pieceX), EAX);
    A.Mov(A.a(&S->pieceCut), A.i(1));
    A.place(done);
}
