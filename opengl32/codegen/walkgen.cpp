// The scan-line walker (procs.spanRoutine) that the generated set-up jumps
// to: it walks the rows of both parts of the triangle as
// __glWalkTriangleEmit does, makes each row's span as __glEmitSpanChunks
// does (cut to the clip box, start values converted to 16.16 in double
// precision) and then, in mode 1, runs the span chain group by group, or, in
// mode 0, the span body generated for the state (spanbody.cpp). It is
// entered with the x87 in double precision and leaves through
// ogReturnAddress with EAX = 1 and the caller's control word.
//
// Registers: EBP the GlSpan frame the set-up reserved; ESI the pixels of the
// span left; EDI and EBX free. The chain keeps EBX, ESI, EDI and EBP.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>
#include "codegen/mmxfill.h"
#include "raster/chain.h"
#include "texture/texture.h"

// The half of a walker that its size test sends triangles to, made at the
// first such triangle: words as laterHalf keeps them.
enum { GL_OG_HALF_SMALL = 1, GL_OG_HALF_LARGE = 2 };
extern "C" void GLPROC __glOgGenWalkerHalf(GlContext* gc, GLuint* words);

namespace {

const GlOgRasterConstants& K = __glOgRasterConst;

// Rounding biases of the span start values.
const double kBias[4] = {0.5, 1.0 / 32.0, 1.0 / 256.0, 255.0};
const double kTwo16 = 65536.0;
// The MMX fill's alpha 0 .. 256 (256 a factor of 1.0) and its bias: less than
// a lane's unit, so 0 and 1.0 stay exact.
const double kMmxAlpha[2] = {256.0 / 255.0, 1.0 / 128.0};
// 16.48 values of an affine triangle's s/q and t/q: the scale, and half a
// unit of the 16.16 value (the rows' bias: their high words round).
const double kAffine[2] = {281474976710656.0, 2147483648.0};

struct Walk : GlOgRasterEmit {
    GlOgNode* sp(GLint field) { return A.m(EBP, field); }
    GLuint CF() const { return k->chainFlags; }  // the span start values
    // The rows of the MMX fill's routine (no C++ called between them) that
    // convert floats keep the x87 in double precision from the first row to
    // the walker's end: within them neither control word is loaded again.
    bool rowsInDouble() const {
        return mmxFill() && !k->fill[FILL_TWIN] && ((F() | CF()) & (GL_RF_TEXTURE | GL_RF_FOG_FRAGMENT));
    }
    void cw(int which) {
        if (!inRows) GlOgRasterEmit::cw(which);
    }
    void callerCw() {
        if (!inRows) GlOgRasterEmit::callerCw();
    }
    // The MMX fill draws the spans (its routine, or its twin), except in the
    // x86 half that small triangles take.
    bool mmxFill() const { return mode() == 0 && !integer && __glOgMmxBodyTakes(k); }
    // The mode of the code being emitted: the whole fill's chain half walks as mode 1.
    GLuint mode() const { return chainHalf ? 1 : k->mode; }
    // The whole fill's body modulates texels by the colour and writes it.
    bool modulates() const { return k->rgba && k->fill[FILL_TEXCODE] == 3 && !k->fill[FILL_NOTHING_WRITTEN]; }
    // ... with perspective texture coordinates: a span whose q is constant
    // gets s/q and t/q in 16.16 with their steps; others go to the chain.
    bool mmxPerspective() const { return mmxFill() && k->fill[FILL_TEXCODE] && k->fill[FILL_PERSPECTIVE]; }
    // ... whose triangle may have q constant (S->affine at run time): s/q
    // and t/q stepped per row without dividing (not for mipmaps, whose level
    // of detail the span's start divides; nor blended: that fill's routine
    // leaves no room in its entry).
    bool mmxAffine() const { return mmxPerspective() && !mmxMip() && !((F() | CF()) & GL_RF_BLEND); }
    // ... of a mipmap: s/q and t/q in level-0 texels (the vertices carry
    // whole-texture units), and the span's level of detail for the fill.
    bool mmxMip() const {
        GlMmxFill f;
        __glMmxFillOf(k, &f);
        return mmxFill() && f.tex && f.mip;
    }
    // The MMX fill's coordinate i (s, t) in level-0 texels: ST(0) times
    // 2^texelsLog2(i).
    GLint texelsLog2(int i) const { return mmxMip() ? k->fill[FILL_TEX_LOG2] >> 8 * i & 0xFF : 0; }
    // The MMX fill's texture floats at a span: s, t and q, and the level of detail of a mipmap.
    int mmxTexFloats() const { return mmxMip() ? 4 : 3; }
    // ... cut where the level of detail changes octave (__glGenMmxLevelPieces).
    bool mmxPieces() const { return mmxMip() && mmxPerspective(); }
    // The MMX fill reads the fragment's colour channels (not under GL_REPLACE).
    bool mmxColors() const {
        GlMmxFill f;
        __glMmxFillOf(k, &f);
        return f.fragmentColor();
    }
    // The MMX fill's colour channels: red, green, blue, and alpha when a blend factor reads it.
    int mmxChannels() const {
        GlMmxFill f;
        __glMmxFillOf(k, &f);
        return f.alpha ? 4 : 3;
    }

    // ---- Once per triangle: the span fields that do not change (`keepCw`:
    // the x87 left in double precision for more conversions).
    void triangleConstants(bool keepCw = false) {
        // The MMX fill (routine and twin) reads none of the chain's fields;
        // the x86 fill without texture the pixel step alone (its depth test).
        const bool chainFields = !mmxFill() && (mode() == 1 || k->textured);
        if (!mmxFill() && !chainFields) A.Mov(sp(GL_OG_SPAN_PIXEL_STEP), A.i(1));
        if (chainFields) {
            A.Mov(sp(GL_OG_SPAN_CONTEXT), A.i((GLint)(uintptr_t)gc));
            A.Mov(sp(GL_OG_SPAN_PIXEL_STEP), A.i(1));
            A.Mov(sp(GL_OG_SPAN_DEST_STEP32), A.i(32 * (GLint)k->colorBytes));
            A.Mov(sp(GL_OG_SPAN_DEST2), A.i(0));
            A.Mov(sp(GL_OG_SPAN_DEST2_STEP32), A.i(32 * (GLint)k->colorBytes));
            A.Mov(sp(GL_OG_SPAN_DITHER_TABLE), A.i((GLint)(uintptr_t)&__glSpanDitherTables[0][0][0]));
            A.Mov(sp(GL_OG_SPAN_Z_OFFSET), A.i(0));
            A.Mov(sp(GL_OG_SPAN_STENCIL_STEP32), A.i(32));
            A.Mov(sp(GL_OG_SPAN_DEPTH_STEP32), A.i((CF() & GL_RF_DEPTH) ? 32 * (GLint)k->depthBytes : 0));
        }
        // (No float here when the colour steps come late and neither fog nor texture is on.)
        const bool x87 = !lateSteps() || (CF() & (GL_RF_FOG_FRAGMENT | GL_RF_TEXTURE));
        // (Entered in double precision: without float here the caller's word again.)
        if (!x87 && !keepCw) callerCw();
        if (lateSteps()) A.Mov(a(&S->colorStepsSet), A.i(0));
        else colorSteps();
        // Depth (its steps with the late colour steps: a pixel alone reads none).
        if (CF() & GL_RF_DEPTH_TEST) {
            if (!lateSteps()) depthSteps();
        } else {
            A.Mov(sp(GL_OG_SPAN_Z), A.i(0));
            A.Mov(sp(GL_OG_SPAN_Z_STEP), A.i(0));
            A.Mov(sp(GL_OG_SPAN_Z_STEP32), A.i(0));
        }
        if (!(CF() & GL_RF_DEPTH)) A.Mov(sp(GL_OG_SPAN_DEPTH_ADDRESS), A.i(0));
        if (!(CF() & GL_RF_STENCIL) && chainFields) A.Mov(sp(GL_OG_SPAN_STENCIL_ADDRESS), A.i(0));
        // Fog: the factor x 255, or the eye distance under GL_NICEST.
        if (CF() & GL_RF_FOG_FRAGMENT) {
            A.FldS(a(&st->fogDx));
            if (!k->fogNicest) A.FmulD(a(&kBias[3]));
            __glOgFixed16(A, S);
            A.Mov(sp(GL_OG_SPAN_FOG_STEP), EAX);
            A.Shl(EAX, A.i(5));
            A.Mov(sp(GL_OG_SPAN_FOG_STEP32), EAX);
        } else if (chainFields) {
            A.Mov(sp(GL_OG_SPAN_FOG), A.i(0));
            A.Mov(sp(GL_OG_SPAN_FOG_STEP), A.i(0));
            A.Mov(sp(GL_OG_SPAN_FOG_STEP32), A.i(0));
        }
        if (mmxPerspective()) A.Mov(a(&S->stepQValid), A.i(0));
        // Texture: the float steps, and s and t steps in 16.16.
        if (CF() & GL_RF_TEXTURE) {
            const GLint fsteps[4] = {GL_OG_SPAN_TEX_S_STEP, GL_OG_SPAN_TEX_T_STEP, GL_OG_SPAN_TEX_Q_STEP,
                                     GL_OG_SPAN_TEX_LOD_STEP};
            const GLint fsteps32[4] = {GL_OG_SPAN_TEX_S_STEP32, GL_OG_SPAN_TEX_T_STEP32, GL_OG_SPAN_TEX_Q_STEP32,
                                       GL_OG_SPAN_TEX_LOD_STEP32};
            // (The MMX fill reads no steps of 32.)
            for (int i = 0; i < 4; i++) {
                A.Mov(EAX, a(&st->textureDx[i]));
                A.Mov(sp(fsteps[i]), EAX);
                if (mmxFill()) continue;
                A.FldS(a(&K.thirtyTwoF));
                A.FmulS(a(&st->textureDx[i]));
                A.FstpS(sp(fsteps32[i]));
            }
            const GLint fixedSteps[2] = {GL_OG_SPAN_S_STEP, GL_OG_SPAN_T_STEP};
            const GLint fixedSteps32[2] = {GL_OG_SPAN_S_STEP32, GL_OG_SPAN_T_STEP32};
            // (Under perspective each span, or the affine rows, take their own.)
            if (mmxFill() && !mmxPerspective())
                fixed16Run(
                    2,
                    [&](int i) {
                        A.FldS(a(&st->textureDx[i]));
                        A.FmulS(a(&gc->chain.texScale[i]));
                    },
                    [&](int i) { return sp(fixedSteps[i]); });
            for (int i = 0; i < 2 && !mmxFill(); i++) {
                A.FldS(a(&st->textureDx[i]));
                A.FmulS(a(&gc->chain.texScale[i]));
                __glOgFixed16(A, S);
                A.Mov(sp(fixedSteps[i]), EAX);
                A.Shl(EAX, A.i(5));
                A.Mov(sp(fixedSteps32[i]), EAX);
            }
        }
        if (x87 && !keepCw) callerCw();
    }

    void depthSteps() {
        A.Mov(EAX, a(&st->zDx));
        A.Mov(sp(GL_OG_SPAN_Z_STEP), EAX);
        A.Mov(EAX, a(&st->zDx32));
        A.Mov(sp(GL_OG_SPAN_Z_STEP32), EAX);
    }
    // Colour steps: fixed16(d x scale), 0 for a flat colour or a missing channel.
    void colorSteps() {
        const GLint steps[4] = {GL_OG_SPAN_RED_STEP, GL_OG_SPAN_GREEN_STEP, GL_OG_SPAN_BLUE_STEP,
                                GL_OG_SPAN_ALPHA_STEP};
        const GLint steps32[4] = {GL_OG_SPAN_RED_STEP32, GL_OG_SPAN_GREEN_STEP32, GL_OG_SPAN_BLUE_STEP32,
                                  GL_OG_SPAN_ALPHA_STEP32};
        const int nc = k->rgba ? 4 : 1;
        const bool smooth = (CF() & GL_RF_SMOOTH_COLOR) != 0;
        if (mmxFill()) {
            // The MMX fill (routine and twin) reads no steps of 32, alpha only blending.
            int run[4], n = 0;
            for (int c = 0; c < mmxChannels(); c++) {
                if (c >= nc || !smooth) A.Mov(sp(steps[c]), A.i(0));
                else run[n++] = c;
            }
            fixed16Run(
                n,
                [&](int i) {
                    A.FldS(a(&st->colorDx[run[i]]));
                    if (run[i] == 3) scaleAlpha(true);
                },
                [&](int i) { return sp(steps[run[i]]); });
            return;
        }
        for (int c = 0; c < (mmxFill() ? mmxChannels() : alphaRead() ? 4 : 3); c++) {
            if (c >= nc || !smooth) {
                A.Mov(sp(steps[c]), A.i(0));
                if (!mmxFill()) A.Mov(sp(steps32[c]), A.i(0));
                continue;
            }
            A.FldS(a(&st->colorDx[c]));
            if (c == 3) scaleAlpha(mmxFill());
            __glOgFixed16(A, S);
            A.Mov(sp(steps[c]), EAX);
            if (mmxFill()) continue;
            A.Shl(EAX, A.i(5));
            A.Mov(sp(steps32[c]), EAX);
        }
        if (chainHalf && !alphaRead()) {  // the set-up made no alpha
            A.Mov(sp(steps[3]), A.i(0));
            A.Mov(sp(steps32[3]), A.i(0));
        }
    }
    // Its slow road calls fixed16Sub, placed after the walker's exit.
    void fixed16Run(int n, const std::function<void(int)>& load, const std::function<GlOgNode*(int)>& to,
                    GLuint pairs = 0, const GLint* log2 = nullptr) {
        if (n && !fixed16Sub) fixed16Sub = A.label();
        __glOgFixed16Run(A, S, n, load, to, fixed16Sub, pairs, log2);
    }
    // ... of s and t (each load's ST(0) as a coordinate), in level-0 texels.
    void texelsFixed16Run(const std::function<void(int)>& load, const std::function<GlOgNode*(int)>& to) {
        const GLint log2[2] = {texelsLog2(0), texelsLog2(1)};
        fixed16Run(2, load, to, 0, log2);
    }
    // ST(0), an alpha of the fragment, to the chain's 0 .. 255 or (mmx) the
    // MMX fill's 0 .. 256.
    void scaleAlpha(bool mmx) {
        A.FmulS(a(&gc->chain.alphaScale));
        if (mmx) A.FmulD(a(&kMmxAlpha[0]));
    }
    // The x86 whole fill with smooth colours: the colour and depth steps
    // matter only to a span of more than one pixel, and the first such span
    // of the triangle takes them (tiny triangles have none).
    bool lateSteps() const { return mode() == 0 && !mmxFill() && (CF() & GL_RF_SMOOTH_COLOR); }

    // The colour buffers the spans write: the front and back buffers, or the draw buffer.
    int colorBuffers() const { return !k->colorBytes ? 0 : k->bothBuffers ? 2 : 1; }
    GlColorBuffer* const* colorBuffer(int i) const {
        return !k->bothBuffers ? &gc->drawBuffer : i ? &gc->fb.backBuffer : &gc->fb.frontBuffer;
    }
    // S->colorRow[i] and colorStride[i] for row S->y: base + (y - biasY) x
    // stride and the stride, 0 and 0 without the buffer.
    void colorRows() {
        for (int i = 0; i < colorBuffers(); i++) {
            GlOgNode* none = A.label(true);
            A.Xor(EAX, EAX);
            A.Xor(ECX, ECX);
            A.Mov(EDX, a(colorBuffer(i)));
            A.Test(EDX, EDX);
            A.Je(none);
            A.Mov(EAX, a(&S->y));
            A.Sub(EAX, A.i(gc->limits.windowBiasY));
            A.Mov(ECX, A.m(EDX, offsetof(GlColorBuffer, buf.stride)));
            A.Imul(EAX, ECX);
            A.Add(EAX, A.m(EDX, offsetof(GlColorBuffer, buf.base)));
            A.place(none);
            A.Mov(a(&S->colorStride[i]), ECX);
            A.Mov(a(&S->colorRow[i]), EAX);
        }
    }
    // The span's address in colour buffer i (x in EAX) into the field, 0
    // without the buffer. ECX and EDX changed.
    void colorAddress(int i, GLint field) {
        GlOgNode* none = A.label(true);
        A.Mov(EDX, a(&S->colorRow[i]));
        A.Test(EDX, EDX);
        A.Je(none);
        if (k->colorBytes == 1 || k->colorBytes == 2 || k->colorBytes == 4) {
            A.Lea(EDX, A.mx(EDX, EAX, (GLint)k->colorBytes, 0));
        } else {
            A.Mov(ECX, EAX);
            A.Imul(ECX, A.i((GLint)k->colorBytes));
            A.Add(EDX, ECX);
        }
        A.place(none);
        A.Mov(sp(field), EDX);
    }

    // ---- Per span: __glEmitSpanChunks(gc, x = left edge, y, n) up to the
    // groups; to `none` when nothing of it lies in the clip box. ESI = the
    // pixels left, the frame's fields set.
    // `texAt` (the textured MMX fill): where the texture values of a span
    // at skip 0 start, which the rows that the clip box does not cut take
    // too (in double precision); `ready` (an affine triangle's): where its
    // unclipped rows enter the span, in the caller's word.
    void spanStart(GlOgNode* none, GlOgNode* texAt, GlOgNode* ready) {
        // x0 = max(x, box x0), x1 = min(x + n, box x1).
        GlOgNode* keep0 = A.label(true), *keep1 = A.label(true);
        A.Mov(EAX, a(&st->leftEdge.x));
        A.Mov(ECX, a(&st->rightEdge.x));
        A.Cmp(EAX, a(&st->clipBox[0]));
        A.Jge(keep0);
        A.Mov(EAX, a(&st->clipBox[0]));
        A.place(keep0);
        if (mmxPieces()) {  // the rest of a span cut at its level of detail's octave
            GlOgNode* whole = A.label(true);
            A.Cmp(EAX, a(&S->pieceX));
            A.Jge(whole);
            A.Mov(EAX, a(&S->pieceX));
            A.place(whole);
        }
        A.Cmp(ECX, a(&st->clipBox[2]));
        A.Jle(keep1);
        A.Mov(ECX, a(&st->clipBox[2]));
        A.place(keep1);
        A.Mov(ESI, ECX);
        A.Sub(ESI, EAX);
        A.Jle(none);
        A.Mov(EDX, EAX);
        A.Sub(EDX, a(&st->leftEdge.x));
        A.Mov(a(&S->skip), EDX);
        // x and y without the bias; the colour address and the dither entry.
        A.Sub(EAX, A.i(gc->limits.windowBiasX));
        A.Mov(sp(GL_OG_SPAN_X), EAX);
        A.Mov(ECX, a(&S->y));
        A.Sub(ECX, A.i(gc->limits.windowBiasY));
        A.Mov(sp(GL_OG_SPAN_Y), ECX);
        // The front buffer's address (or the draw buffer's) in dest, the back buffer's in dest2.
        for (int i = 0; i < colorBuffers(); i++) colorAddress(i, i ? GL_OG_SPAN_DEST2 : GL_OG_SPAN_DEST);
        if (!colorBuffers()) A.Mov(sp(GL_OG_SPAN_DEST), A.i(0));
        // dither = table + (y & 3) x 35 + (x & 3) (the MMX fill takes its
        // dither lanes from x and y).
        if (!mmxFill()) {
            A.Mov(ECX, sp(GL_OG_SPAN_Y));
            A.And(ECX, A.i(3));
            A.Imul(ECX, A.i(GL_SPAN_DITHER_ROW * 4));
            A.And(EAX, A.i(3));
            A.Lea(ECX, A.mx(ECX, EAX, 4, (GLint)(uintptr_t)&__glSpanDitherTables[0][0][0]));
            A.Mov(sp(GL_OG_SPAN_DITHER), ECX);
            A.Mov(a(&S->ditherStart), ECX);
        }

        // The MMX fill without texture converts no float here (with it, from its fog on).
        const bool x87 = !mmxFill() || (CF() & GL_RF_TEXTURE);
        if (x87 && !mmxFill()) cw(GL_OG_CW_DOUBLE);
        if (lateSteps()) {
            GlOgNode* have = A.label();
            A.Cmp(ESI, A.i(1));
            A.Jle(have);
            A.Cmp(a(&S->colorStepsSet), A.i(0));
            A.Jne(have);
            colorSteps();
            if (CF() & GL_RF_DEPTH_TEST) depthSteps();
            A.Mov(a(&S->colorStepsSet), A.i(1));
            A.place(have);
        }
        // Colours: fixed16((spanColor + skip x d) x scale + bias).
        const GLint values[4] = {GL_OG_SPAN_RED, GL_OG_SPAN_GREEN, GL_OG_SPAN_BLUE, GL_OG_SPAN_ALPHA};
        const int nc = k->rgba ? 4 : 1;
        const bool smooth = (CF() & GL_RF_SMOOTH_COLOR) != 0;
        // The flat pixel: each field's integer part held to its range (the
        // whole fill reads it for a flat colour without dither only).
        const bool flatPixel = mode() == 1 || (k->rgba && !k->textured && !smooth && !k->dither);
        // The MMX fill's colours: the row's 16.16 value plus the pixels cut
        // off times the step; the x87 colours of the other fills.
        const auto colorStarts = [&](bool clipped) {
            for (int c = 0; c < 4; c++) {
                if (c >= nc) {
                    A.Mov(sp(values[c]), A.i(0));
                    continue;
                }
                if (c == 3 && mode() == 0 && !(mmxFill() && mmxChannels() == 4)) continue;  // the whole fill's formats keep no alpha
                if (c == 3 && !alphaRead()) {  // the chain half: the set-up made no alpha
                    A.Mov(sp(values[c]), A.i(0));
                    continue;
                }
                if (mmxFill()) {
                    if (c < 3 && !mmxColors()) continue;  // (GL_REPLACE: the texels alone)
                    if (clipped) {
                        A.Mov(EAX, a(&S->skip));
                        A.Imul(EAX, sp(GL_OG_SPAN_RED_STEP + 4 * c));
                        A.Add(EAX, a(&S->mmxRow[c]));
                    } else {
                        A.Mov(EAX, a(&S->mmxRow[c]));
                    }
                    A.Mov(sp(values[c]), EAX);
                    if (!smooth && !k->textured && !k->dither) A.Mov(a(&S->value[c]), EAX);  // the flat pixel's
                    continue;
                }
                A.FldS(a(&st->spanColor[c]));
                if (smooth) {
                    A.Fild32(a(&S->skip));
                    A.FmulS(a(&st->colorDx[c]));
                    A.Faddp(ST(1));
                } else {
                    A.FaddD(a(&K.zero));
                }
                if (c == 3) scaleAlpha(false);
                const double* bias = c < 3 ? &kBias[k->dither ? 1 : 0] : &kBias[(CF() & GL_RF_ALPHA_TEST) ? 2 : 0];
                A.FaddD(a(bias));
                __glOgFixed16(A, S);
                A.Mov(sp(values[c]), EAX);
                if (c < 3 && flatPixel) A.Mov(a(&S->value[c]), EAX);
            }
        };
        // Depth value and addresses at the span's first pixel.
        const auto depthStarts = [&](bool clipped) {
            if (clipped) A.Mov(EDX, a(&S->skip));
            const auto start = [&](GLint scale, const void* row) {
                if (!clipped) return A.Mov(EAX, a(row));
                A.Mov(EAX, EDX);
                if (scale != 1) A.Imul(EAX, scale ? A.i(scale) : a(&st->zDx));
                A.Add(EAX, a(row));
            };
            if (CF() & GL_RF_DEPTH_TEST) {
                start(0, &st->spanZ);
                A.Mov(sp(GL_OG_SPAN_Z), EAX);
            }
            if (CF() & GL_RF_DEPTH) {
                start((GLint)k->depthBytes, &st->depthAddress);
                A.Mov(sp(GL_OG_SPAN_DEPTH_ADDRESS), EAX);
            }
            if (CF() & GL_RF_STENCIL) {
                start(1, &st->stencilAddress);
                A.Mov(sp(GL_OG_SPAN_STENCIL_ADDRESS), EAX);
                A.Mov(sp(GL_OG_SPAN_STENCIL_PASS_MASK), A.i(0));
            }
        };
        if (mmxFill()) {
            // A span the clip box did not cut (most): the row's values as they are.
            GlOgNode* clipped = A.label(), *started = A.label();
            A.Cmp(a(&S->skip), A.i(0));
            A.Jne(clipped);
            colorStarts(false);
            depthStarts(false);
            // Textured with nothing between: on to the texture values at
            // skip 0 (textureStarts' own test of skip passed over).
            if ((CF() & GL_RF_TEXTURE) && !flatPixel && !(CF() & GL_RF_FOG_FRAGMENT) && !mmxAffine()) {
                if (x87) cw(GL_OG_CW_DOUBLE);
                A.Jmp(texAt);
            } else {
                A.Jmp(started);
            }
            A.place(clipped);
            colorStarts(true);
            depthStarts(true);
            A.place(started);
            // (The MMX fill and its twin read it in no other case.)
            if (flatPixel) flatPixelField(flatPixel);
        } else {
            colorStarts(true);
            flatPixelField(flatPixel);
            depthStarts(true);
        }
        if (x87 && mmxFill()) cw(GL_OG_CW_DOUBLE);
        if (CF() & GL_RF_FOG_FRAGMENT) {
            A.FldS(a(&st->spanFog));
            A.Fild32(a(&S->skip));
            A.FmulS(a(&st->fogDx));
            A.Faddp(ST(1));
            if (!k->fogNicest) {
                A.FmulD(a(&kBias[3]));
                A.FaddD(a(&kBias[0]));
            }
            __glOgFixed16(A, S);
            A.Mov(sp(GL_OG_SPAN_FOG), EAX);
        }
        if (CF() & GL_RF_TEXTURE) textureStarts(texAt);
        if (x87) callerCw();
        if (ready) A.place(ready);
    }

    // The span's texture values from the row's, S->skip pixels on (double precision).
    // `texAt` (the MMX fill): the values of a span at skip 0 (double
    // precision; not an affine triangle's: its unclipped rows enter the span after).
    void textureStarts(GlOgNode* texAt) {
        {
            // Floats: t + (float)skip x d, each product rounded to a float
            // (the MMX fill at skip 0: t itself).
            const GLint fields[4] = {GL_OG_SPAN_TEX_S, GL_OG_SPAN_TEX_T, GL_OG_SPAN_TEX_Q, GL_OG_SPAN_TEX_LOD};
            const int floats = mmxFill() ? mmxTexFloats() : 4;  // level of detail: mipmaps alone
            GlOgNode* cut = A.label(), *started = A.label();
            GlOgNode* affineCut = A.label(), *affineDone = A.label();
            if (mmxAffine()) {
                A.Cmp(a(&S->affine), A.i(0));
                A.Jne(affineCut);
            }
            if (mmxFill()) {
                A.Cmp(a(&S->skip), A.i(0));
                A.Jne(cut);
                A.place(texAt);
                for (int i = 0; i < floats; i++) {
                    A.Mov(EAX, a(&st->spanTexture[i]));
                    A.Mov(sp(fields[i]), EAX);
                }
                A.Jmp(started);
            }
            A.place(cut);
            for (int i = 0; i < floats; i++) {
                A.Fild32(a(&S->skip));
                A.FmulS(a(&st->textureDx[i]));
                A.FstpS(a(&S->rounded));
                A.FldS(a(&S->rounded));
                A.FaddS(a(&st->spanTexture[i]));
                A.FstpS(sp(fields[i]));
            }
            A.place(started);
            const GLint fixedFields[2] = {GL_OG_SPAN_S, GL_OG_SPAN_T};
            for (int i = 0; i < 2 && !mmxPerspective(); i++) {
                A.FldS(sp(fields[i]));
                A.FmulS(a(&gc->chain.texScale[i]));
                __glOgFixed16(A, S);
                A.Mov(sp(fixedFields[i]), EAX);
            }
            if (mmxPerspective()) {
                // 1/q of the span's start, s/q and t/q there; with q
                // constant along the span their steps, else the sub-spans'.
                const GLint from[4] = {GL_OG_SPAN_TEX_S, GL_OG_SPAN_TEX_T, GL_OG_SPAN_TEX_S_STEP, GL_OG_SPAN_TEX_T_STEP};
                const GLint to[4] = {GL_OG_SPAN_S, GL_OG_SPAN_T, GL_OG_SPAN_S_STEP, GL_OG_SPAN_T_STEP};
                A.Fld1();
                A.FdivS(sp(GL_OG_SPAN_TEX_Q));
                if (mmxMip()) {  // L = the level of detail x 1/q, as a float
                    GlOgNode* uncut = A.label();
                    A.FldS(sp(GL_OG_SPAN_TEX_LOD));
                    A.FmulS(ST(1));
                    A.FstpS(a(&S->fill.lodBits));
                    A.Cmp(a(&S->pieceFree), A.i(0));
                    A.Jne(uncut);
                    __glGenMmxLevelPieces(gc, k, A);
                    A.place(uncut);
                }
                const auto product = [&](int i) {
                    A.FldS(sp(from[i]));
                    A.FmulS(ST(1));
                };
                texelsFixed16Run(product, [&](int i) { return sp(to[i]); });
                GlOgNode* varying = A.label(), *kept = A.label(), *done = A.label();
                A.Mov(EAX, sp(GL_OG_SPAN_TEX_Q_STEP));
                A.Add(EAX, EAX);  // +0 and -0 alike
                A.Jne(varying);
                A.Mov(a(&S->fill.subAt[0]), EAX);  // (EAX 0) no sub-spans
                A.Mov(a(&S->fill.subAt[4]), EAX);
                // The steps of the span before when its q was the same.
                GlOgNode* compute = A.label(true);
                A.Mov(EAX, sp(GL_OG_SPAN_TEX_Q));
                A.Cmp(EAX, a(&S->stepQ));
                A.Jne(compute);
                A.Cmp(a(&S->stepQValid), A.i(0));
                A.Jne(kept);
                A.place(compute);
                A.Mov(a(&S->stepQ), EAX);
                A.Mov(a(&S->stepQValid), A.i(1));
                texelsFixed16Run([&](int i) { product(2 + i); }, [&](int i) { return sp(to[2 + i]); });
                A.place(kept);
                A.FstpS(ST(0));
                A.Jmp(done);
                A.place(varying);
                A.FstpS(ST(0));
                subSpans();
                A.place(done);
            }
            if (mmxAffine()) affineStarts(affineCut, affineDone);
        }
    }

    // The affine triangle's span start (not the unclipped rows', whose frame
    // holds it): the row's s/q and t/q plus the pixels cut off times the steps.
    void affineStarts(GlOgNode* cut, GlOgNode* done) {
        const GLint fields[2] = {GL_OG_SPAN_S, GL_OG_SPAN_T}, steps[2] = {GL_OG_SPAN_S_STEP, GL_OG_SPAN_T_STEP};
        A.Jmp(done);
        A.place(cut);
        for (int i = 0; i < 2; i++) {
            A.Mov(EAX, a(&S->skip));
            A.Imul(EAX, sp(steps[i]));
            A.Add(EAX, a(&S->affineRow[i][1]));
            A.Mov(sp(fields[i]), EAX);
        }
        A.place(done);
    }

    // Per triangle (and for the lower part's left edge): S->affine when q
    // is constant over the triangle, its x gradient and its steps along the
    // left edge zero (a triangle of one row: its x gradient alone; its edge
    // steps are not set up). Then the rows' 16.48 s/q and t/q and their
    // steps, the spans' 16.16 steps, and no sub-spans.
    void affineRows() {
        GlOgNode* checked = A.label(true), *none = A.label(), *oneRow = A.label(true);
        A.Mov(a(&S->affine), A.i(0));
        A.Mov(ECX, a(&S->lower1));
        A.Sub(ECX, a(&S->upper0));
        A.Mov(EAX, a(&st->textureDx[2]));
        A.Cmp(ECX, A.i(1));
        A.Je(checked);
        A.Or(EAX, a(&st->textureLittleStep[2]));
        A.Or(EAX, a(&st->textureBigStep[2]));
        A.place(checked);
        A.Add(EAX, EAX);  // +0 and -0 alike
        A.Jne(none);
        A.Mov(a(&S->affine), A.i(1));
        A.Mov(a(&S->fill.subAt[0]), EAX);  // (EAX 0)
        A.Mov(a(&S->fill.subAt[4]), EAX);
        cw(GL_OG_CW_DOUBLE);
        A.Fld1();
        A.FdivS(a(&st->spanTexture[2]));
        const GLint steps[2] = {GL_OG_SPAN_S_STEP, GL_OG_SPAN_T_STEP};
        for (int i = 0; i < 2; i++) {
            A.FldS(a(&st->spanTexture[i]));
            A.FmulS(ST(1));
            A.FmulD(a(&kAffine[0]));
            A.FaddD(a(&kAffine[1]));
            A.Fistp64(a(S->affineRow[i]));
            A.FldS(a(&st->textureDx[i]));
            A.FmulS(ST(1));
            __glOgFixed16(A, S);
            A.Mov(sp(steps[i]), EAX);
        }
        A.Cmp(ECX, A.i(1));
        A.Je(oneRow);
        for (int i = 0; i < 2; i++)
            for (int big = 0; big < 2; big++) {
                A.FldS(a(big ? &st->textureBigStep[i] : &st->textureLittleStep[i]));
                A.FmulS(ST(1));
                A.FmulD(a(&kAffine[0]));
                A.Fistp64(a(S->affineStep[i][big]));
            }
        A.place(oneRow);
        A.FstpS(ST(0));
        callerCw();
        // The fill's step lanes (X->texStepValid): fixed through the part,
        // and those of its steps when made for steps equal to these.
        GlOgNode* other = A.label(), *done = A.label();
        GlOgMmxFillScratch* X = &S->fill;
        A.Mov(a(&X->texStepsFixed), A.i(1));
        for (int i = 0; i < 2; i++) {
            A.Mov(EAX, sp(steps[i]));
            A.Cmp(EAX, a(&X->texStepKey[i]));
            A.Jne(other);
        }
        A.Cmp(a(&X->texStepValid), A.i(0));
        A.Je(done);
        A.Mov(a(&X->texStepValid), A.i(-1));
        A.Jmp(done);
        A.place(none);
        A.Mov(a(&X->texStepsFixed), A.i(0));
        A.place(other);
        A.And(a(&X->texStepValid), A.i(1));
        A.place(done);
    }

    // Per triangle of a mipmapped perspective fill: its level of detail L
    // at each pixel, lod / q, lies between L's least and greatest at its
    // vertices (a ratio of two linear values, q positive: monotonic along any
    // line), which bound the spans' L as they compute it within a margin of
    // 2^-8 (q within a factor of 16 across the triangle). When the margined
    // bounds lie in one octave of the pieces' range, no span is cut
    // (S->pieceFree); when also in one level (the nearest-level filters with
    // texel code of one kind), the spans after the first keep its levels
    // (X->levelsKept).
    void levelRange() {
        GlMmxFill f;
        __glMmxFillOf(k, &f);
        GlOgNode* none = A.label(), *done = A.label();
        A.Mov(a(&S->pieceFree), A.i(0));
        A.Mov(a(&S->pieceCut), A.i(0));
        A.Mov(a(&S->fill.levelsKept), A.i(0));
        cw(GL_OG_CW_DOUBLE);
        // A positive finite float's bits in `r`, else to `none`. EDX changed.
        const auto positive = [&](GlOgNode* r) {
            A.Lea(EDX, A.m(r, -1));
            A.Cmp(EDX, A.i(0x7F7FFFFE));
            A.Ja(none);
        };
        // EBX, EDI the least and greatest q's bits, ESI and lodRange[1] L's.
        A.Mov(EBX, A.i(0x7F7FFFFF));
        A.Xor(EDI, EDI);
        A.Mov(ESI, A.i(0x7F7FFFFF));
        A.Mov(a(&S->lodRange[1]), A.i(0));
        for (GlVertex* const* v : {&S->v[0], &S->v[1], &S->v[2]}) {
            GlOgNode* notLess = A.label(true), *notMore = A.label(true), *lNotLess = A.label(true),
                      *lNotMore = A.label(true);
            A.Mov(EAX, a(v));
            A.Mov(ECX, A.m(EAX, offsetof(GlVertex, texCoord) + 12));
            positive(ECX);
            A.Cmp(ECX, EBX);
            A.Jae(notLess);
            A.Mov(EBX, ECX);
            A.place(notLess);
            A.Cmp(ECX, EDI);
            A.Jbe(notMore);
            A.Mov(EDI, ECX);
            A.place(notMore);
            A.FldS(A.m(EAX, offsetof(GlVertex, texLod)));
            A.FdivS(A.m(EAX, offsetof(GlVertex, texCoord) + 12));
            A.FstpS(a(&S->lodRange[0]));
            A.Mov(ECX, a(&S->lodRange[0]));
            positive(ECX);
            A.Cmp(ECX, ESI);
            A.Jae(lNotLess);
            A.Mov(ESI, ECX);
            A.place(lNotLess);
            A.Cmp(ECX, a(&S->lodRange[1]));
            A.Jbe(lNotMore);
            A.Mov(a(&S->lodRange[1]), ECX);
            A.place(lNotMore);
        }
        A.Sub(EDI, EBX);
        A.Cmp(EDI, A.i(4 << 23));
        A.Jae(none);
        // The bounds with their margins.
        A.Mov(a(&S->lodRange[0]), ESI);
        for (int i = 0; i < 2; i++) {
            A.FldS(a(&S->lodRange[i]));
            A.FmulS(A.f(i ? 1.0f + 1.0f / 256 : 1.0f - 1.0f / 256));
            A.FstpS(a(&S->lodRange[i]));
        }
        // Their octaves held to the pieces' range: [the crossover's, 126 + 2 x the last level].
        A.Mov(EDI, a(&gc->currentTexture));
        A.Mov(EDI, A.m(EDI, offsetof(GlTextureParams, maxLevel)));
        A.Lea(EBX, A.mx(nullptr, EDI, 2, 126));
        const GLint lo = (GLint)((f.crossoverBits() - 1) >> 23);
        for (int i = 0; i < 2; i++) __glGenMmxOctave(A, i ? ECX : EAX, a(&S->lodRange[i]), EBX, lo, none);
        A.Cmp(EAX, ECX);
        A.Jne(none);
        A.Mov(a(&S->pieceFree), A.i(1));
        // One level (as __glMmxLevelsOf): magnified (L not above the
        // crossover), else (min(L's log2 x 2^15, last level x 2^16) + 0x7FFF) >> 16.
        if (!f.twoLevels && !f.magApart() && !k->fill[FILL_TWIN]) {
            const GLuint c = f.crossoverBits();
            A.Shl(EDI, A.i(16));
            for (int i = 0; i < 2; i++) {
                GlOgNode* r = i ? ECX : EAX;
                GlOgNode* kept = A.label(true), *level = A.label(true);
                A.Mov(r, a(&S->lodRange[i]));
                A.Lea(EDX, A.m(r, -(GLint)(c + 1)));
                A.Cmp(EDX, A.i((GLint)(0x7F800000u - c - 1)));
                A.Mov(r, A.i(-1));
                A.Ja(level);
                A.Mov(r, a(&S->lodRange[i]));
                A.Shr(r, A.i(8));
                A.Sub(r, A.i(0x3F8000));
                A.Cmp(r, EDI);
                A.Jle(kept);
                A.Mov(r, EDI);
                A.place(kept);
                A.Add(r, A.i(0x7FFF));
                A.Sar(r, A.i(16));
                A.place(level);
            }
            A.Cmp(EAX, ECX);
            A.Jne(done);
            A.Mov(a(&S->fill.levelsKept), A.i(3));
        }
        A.Jmp(done);
        A.place(none);
        A.place(done);
        callerCw();
    }

    // The frame's flat pixel from S->value (0 unless flatPixel).
    void flatPixelField(bool flatPixel) {
        A.Xor(EDI, EDI);
        for (int c = 0; c < 3 && k->rgba && k->colorBytes && flatPixel; c++) {
            GlOgNode* low = A.label(true), *done = A.label(true);
            A.Mov(EAX, a(&S->value[c]));
            A.Sar(EAX, A.i(16));
            A.Test(EAX, EAX);
            A.Js(low);
            A.Cmp(EAX, A.i((GLint)k->maximum[c]));
            A.Jbe(done);
            A.Mov(EAX, A.i((GLint)k->maximum[c]));
            A.Jmp(done);
            A.place(low);
            A.Xor(EAX, EAX);
            A.place(done);
            if (k->shift[c]) A.Shl(EAX, A.i((GLint)k->shift[c]));
            A.Or(EDI, EAX);
        }
        A.Mov(sp(GL_OG_SPAN_FLAT_PIXEL), EDI);
    }

    // With q varying along the span, the MMX fill's sub-spans: s/q and t/q
    // at the first pixel of each and at the pixel after it (the span's last
    // for the last one), the steps between by integer division; the frame's
    // s, t and steps are those of the first. A span within its first
    // sub-span takes its steps into the frame and has no sub-spans. EAX,
    // EBX, ECX, EDX, EDI changed; double precision, the x87 stack empty.
    void subSpans() {
        GlOgMmxFillScratch* X = &S->fill;
        GlOgNode* next = A.label(), *last = A.label(), *end = A.label(), *made = A.label(), *done = A.label(),
                  *several = A.label();
        const GLint from[2] = {GL_OG_SPAN_TEX_S, GL_OG_SPAN_TEX_T}, steps[2] = {GL_OG_SPAN_TEX_S_STEP, GL_OG_SPAN_TEX_T_STEP};
        // 1/q at pixel X->subEnd in ST(0), then s/q and t/q there in X->subE.
        const auto endValues = [&] {
            A.Fild32(a(&X->subEnd));
            A.FmulS(sp(GL_OG_SPAN_TEX_Q_STEP));
            A.FaddS(sp(GL_OG_SPAN_TEX_Q));
            A.Fld1();
            A.Fdivrp(ST(1));
            texelsFixed16Run(
                [&](int i) {
                    A.Fild32(a(&X->subEnd));
                    A.FmulS(sp(steps[i]));
                    A.FaddS(sp(from[i]));
                    A.FmulS(ST(1));
                },
                [&](int i) { return a(&X->subE[i]); });
            A.FstpS(ST(0));
        };
        // The steps of s and t, each (X->subE[i] - its start) / X->subD;
        // `each(i, divide)` moves the values (start in EBX, end in EAX) and
        // calls divide() for EAX = the step. One test of X->subD for both:
        // a sub-span of one pixel (subD 0) steps by 0.
        const auto stepsOf = [&](const std::function<void(int, const std::function<void()>&)>& each) {
            GlOgNode* flat = A.label(), *stored = A.label();
            A.Cmp(a(&X->subD), A.i(0));
            A.Je(flat);
            for (int i = 0; i < 2; i++)
                each(i, [&] {
                    A.Sub(EAX, EBX);
                    A.Cdq();
                    A.Idiv(a(&X->subD));
                });
            A.Jmp(stored);
            A.place(flat);
            for (int i = 0; i < 2; i++) each(i, [&] { A.Xor(EAX, EAX); });
            A.place(stored);
        };
        A.Mov(a(&S->stepQValid), A.i(0));  // the frame's steps become the first sub-span's
        // j, the first sub-span's length, and the copies that end one.
        A.Mov(EAX, sp(GL_OG_SPAN_DEST));
        if (k->colorBytes == 2) A.Shr(EAX, A.i(1));
        if (k->colorBytes == 4) A.Shr(EAX, A.i(2));
        A.And(EAX, A.i(3));
        A.Mov(ECX, A.ax(__glMmxSubSpanLengths, EAX, 4));
        A.Cmp(ESI, ECX);
        A.Jg(several);
        // Within the first sub-span: its steps over the span's n - 1 pixels.
        A.Mov(a(&X->subAt[0]), A.i(0));
        A.Mov(a(&X->subAt[4]), A.i(0));
        A.Lea(ECX, A.m(ESI, -1));
        A.Mov(a(&X->subEnd), ECX);
        A.Mov(a(&X->subD), ECX);
        endValues();
        stepsOf([&](int i, const std::function<void()>& divide) {
            const GLint fields[2] = {GL_OG_SPAN_S, GL_OG_SPAN_T}, stepFields[2] = {GL_OG_SPAN_S_STEP, GL_OG_SPAN_T_STEP};
            A.Mov(EBX, sp(fields[i]));
            A.Mov(EAX, a(&X->subE[i]));
            divide();
            A.Mov(sp(stepFields[i]), EAX);
        });
        A.Jmp(done);
        A.place(several);
        A.Mov(a(&X->subL), ECX);
        A.Cmp(EAX, A.i(1));
        A.Sbb(EAX, EAX);  // -1 when j is 0
        A.And(EAX, A.i(0x01000000 - 1));
        A.Inc(EAX);       // byte 3 when j is 0, else byte 0
        A.Mov(a(&X->subAt[0]), EAX);
        A.Mov(a(&X->subAt[4]), EAX);
        A.Mov(EAX, sp(GL_OG_SPAN_S));
        A.Mov(a(&X->subU[0]), EAX);
        A.Mov(EAX, sp(GL_OG_SPAN_T));
        A.Mov(a(&X->subU[1]), EAX);
        A.Mov(a(&X->subP), A.i(0));
        A.Mov(a(&X->subNext), A.i((GLint)(uintptr_t)X->sub[0]));
        A.place(next);
        // The sub-span's end: p + L, or the span's last pixel.
        A.Mov(ECX, ESI);
        A.Sub(ECX, a(&X->subP));
        A.Cmp(ECX, a(&X->subL));
        A.Jle(last);
        A.Mov(ECX, a(&X->subL));
        A.Mov(a(&X->subD), ECX);
        A.Add(ECX, a(&X->subP));
        A.Jmp(end);
        A.place(last);  // subL 0: the last one
        A.Dec(ECX);
        A.Mov(a(&X->subD), ECX);
        A.Mov(a(&X->subL), A.i(0));
        A.Lea(ECX, A.m(ESI, -1));
        A.place(end);
        A.Mov(a(&X->subEnd), ECX);
        endValues();
        // The entry: start and step of s and t; the end is the next start.
        A.Mov(EDI, a(&X->subNext));
        stepsOf([&](int i, const std::function<void()>& divide) {
            A.Mov(EBX, a(&X->subU[i]));
            A.Mov(A.m(EDI, 8 * i), EBX);
            A.Mov(EAX, a(&X->subE[i]));
            A.Mov(a(&X->subU[i]), EAX);
            divide();
            A.Mov(A.m(EDI, 8 * i + 4), EAX);
        });
        A.Add(a(&X->subNext), A.i(16));
        A.Cmp(a(&X->subL), A.i(0));
        A.Je(made);
        A.Mov(a(&X->subL), A.i(16));
        A.Mov(EAX, a(&X->subEnd));
        A.Mov(a(&X->subP), EAX);
        A.Jmp(next);
        A.place(made);
        // The span starts with the first entry; the loop reloads from the second.
        for (int i = 0; i < 4; i++) {
            const GLint to[4] = {GL_OG_SPAN_S, GL_OG_SPAN_S_STEP, GL_OG_SPAN_T, GL_OG_SPAN_T_STEP};
            A.Mov(EAX, a(&X->sub[0][i]));
            A.Mov(sp(to[i]), EAX);
        }
        A.Mov(a(&X->subNext), A.i((GLint)(uintptr_t)X->sub[1]));
        A.place(done);
    }

    // The groups of 32 pixels of the span: mode 1 runs the chain head with
    // the group's coverage mask, mode 0 the span body; the span's values
    // advance by their group steps between groups.
    void groups(bool chain) {
        GlOgNode* group = A.label(), *done = A.label();
        if (!chain) {  // a span of one pixel alone
            A.Cmp(ESI, A.i(1));
            A.Jne(group);
            __glOgGenSpanPixel(gc, k, A, done);
            A.Jmp(done);
        }
        A.place(group);
        if (chain) {
            GlOgNode* full = A.label(true);
            A.Mov(ECX, A.i(-1));
            A.Cmp(ESI, A.i(32));
            A.Jge(full);
            A.Mov(ECX, A.ax(__glCoverageMasks, ESI, 4));
            A.place(full);
            A.Mov(EDX, EBP);
            A.Call(a(&gc->procs.fillTriangle));
        } else {
            __glOgGenSpanBody(gc, k, A, subroutines);
        }
        A.Sub(ESI, A.i(32));
        A.Jle(done);
        A.Add(sp(GL_OG_SPAN_X), A.i(32));
        A.Add(sp(GL_OG_SPAN_DEST), A.i(32 * (GLint)k->colorBytes));
        if (k->bothBuffers) {
            GlOgNode* none = A.label(true);
            A.Cmp(sp(GL_OG_SPAN_DEST2), A.i(0));
            A.Je(none);
            A.Add(sp(GL_OG_SPAN_DEST2), A.i(32 * (GLint)k->colorBytes));
            A.place(none);
        }
        A.Mov(EAX, a(&S->ditherStart));
        A.Mov(sp(GL_OG_SPAN_DITHER), EAX);
        const GLint values[4] = {GL_OG_SPAN_RED, GL_OG_SPAN_GREEN, GL_OG_SPAN_BLUE, GL_OG_SPAN_ALPHA};
        const GLint steps32[4] = {GL_OG_SPAN_RED_STEP32, GL_OG_SPAN_GREEN_STEP32, GL_OG_SPAN_BLUE_STEP32,
                                  GL_OG_SPAN_ALPHA_STEP32};
        for (int c = 0; c < 4; c++) {
            A.Mov(EAX, sp(steps32[c]));
            A.Add(sp(values[c]), EAX);
        }
        A.Mov(EAX, sp(GL_OG_SPAN_Z_STEP32));
        A.Add(sp(GL_OG_SPAN_Z), EAX);
        if (CF() & GL_RF_DEPTH) A.Add(sp(GL_OG_SPAN_DEPTH_ADDRESS), A.i(32 * (GLint)k->depthBytes));
        if (CF() & GL_RF_STENCIL) A.Add(sp(GL_OG_SPAN_STENCIL_ADDRESS), A.i(32));
        A.Mov(EAX, sp(GL_OG_SPAN_FOG_STEP32));
        A.Add(sp(GL_OG_SPAN_FOG), EAX);
        if (CF() & GL_RF_TEXTURE) {
            cw(GL_OG_CW_DOUBLE);
            const GLint fields[4] = {GL_OG_SPAN_TEX_S, GL_OG_SPAN_TEX_T, GL_OG_SPAN_TEX_Q, GL_OG_SPAN_TEX_LOD};
            const GLint steps[4] = {GL_OG_SPAN_TEX_S_STEP32, GL_OG_SPAN_TEX_T_STEP32, GL_OG_SPAN_TEX_Q_STEP32,
                                    GL_OG_SPAN_TEX_LOD_STEP32};
            for (int i = 0; i < 4; i++) {
                A.FldS(sp(fields[i]));
                A.FaddS(sp(steps[i]));
                A.FstpS(sp(fields[i]));
            }
            callerCw();
            A.Mov(EAX, sp(GL_OG_SPAN_S_STEP32));
            A.Add(sp(GL_OG_SPAN_S), EAX);
            A.Mov(EAX, sp(GL_OG_SPAN_T_STEP32));
            A.Add(sp(GL_OG_SPAN_T), EAX);
        }
        A.Jmp(group);
        A.place(done);
    }

    // ---- The rows of one part, S->y .. S->y1 - 1 (at least one row; __glWalkTriangleEmit);
    // to `finished` after the triangle's last row (lower1 - 1), whose edges
    // and values are not stepped.
    void walkPart(GlOgNode* exit, GlOgNode* finished) {
        // Depth and stencil addresses at the left edge of the first row.
        if (F() & GL_RF_DEPTH) bufferAddress(&gc->fb.depth.buf, k->depthBytes, &st->depthAddress);
        if (F() & GL_RF_STENCIL) bufferAddress(&gc->fb.stencil.buf, 1, &st->stencilAddress);
        // The fast rows share the span's code: after it S->fast.back sends them back.
        GlOgNode* spanAt = A.label(), *texAt = A.label(), *fastNoSpan = A.label();
        GlOgNode* ready = (CF() & GL_RF_TEXTURE) && mmxAffine() ? A.label() : nullptr;
        GlOgNode* row = A.label(), *noSpan = A.label();
        if (fastRows()) {
            GlOgNode* slow = A.label();
            fastPart(slow, exit, finished, (CF() & GL_RF_TEXTURE) ? texAt : spanAt, ready, fastNoSpan);
            A.place(slow);
            backTo(noSpan);
        }
        // The part has a row (y < y1): the test comes after each.
        A.place(row);
        A.Mov(EAX, a(&st->rightEdge.x));
        A.Cmp(EAX, a(&st->leftEdge.x));
        A.Jle(noSpan);
        GlOgNode* piece = A.label();
        if (mmxPieces()) A.Mov(a(&S->pieceX), A.i((GLint)0x80000000u));
        A.place(piece);
        spanStart(noSpan, texAt, ready);
        if (mmxFill()) {
            A.place(spanAt);
            mmxSpan();
            if (mmxPieces()) {
                A.Cmp(a(&S->pieceCut), A.i(0));
                A.Jne(piece);
            }
            if (fastRows()) A.JmpIndirect(a(&S->fast.back));
        } else {
            groups(mode() == 1);
        }
        A.place(noSpan);
        backPatch();
        A.Mov(EAX, a(&S->y));
        A.Inc(EAX);
        A.Cmp(EAX, a(&S->lower1));
        A.Jge(finished);
        stepRow();
        A.Inc(a(&S->y));
        A.Mov(EAX, a(&S->y));
        A.Cmp(EAX, a(&S->y1));
        A.Jl(row);
        A.Jmp(exit);
    }
    // The MMX fill of the span in the frame, ESI pixels.
    void mmxSpan() {
        if (k->fill[FILL_TWIN]) {
            A.Push(ESI);
            A.Push(EBP);
            A.Push(A.i((GLint)(uintptr_t)record));
            A.Push(A.i((GLint)(uintptr_t)gc));
            A.callAbs((const void*)__glMmxFillSpan);
            A.Add(ESP, A.i(16));
        } else {
            mmxSubs.mmxKept = mmxKept();
            mmxSubs.onward = fastRows() ? &S->fast.back : nullptr;  // (what follows the span)
            __glGenMmxSpanProc(gc, k, A, mmxSubs);
        }
    }

    // S->fast.back = the address of `label`, placed later (backPatch writes
    // it in once the label is placed).
    void backTo(GlOgNode* label) {
        A.alone(GL_OG_Mov, a(&S->fast.back), A.i(0x10000));
        if (!A.failed) backFields.push_back({A.out - 4, label});
    }
    void backPatch() {
        for (auto& [field, label] : backFields) {
            if (A.failed || !A.addressOf(label)) continue;
            const GLuint at = (GLuint)(uintptr_t)A.addressOf(label);
            memcpy(field, &at, 4);
            label = nullptr;
        }
        backFields.erase(std::remove_if(backFields.begin(), backFields.end(), [](auto& b) { return !b.second; }),
                         backFields.end());
    }
    // The MMX fill's spans leave the MMX state (mmxKept) to the walker's end
    // of a part: untextured without fog, no float converted between them.
    bool mmxKept() const {
        return mmxFill() && !k->fill[FILL_TWIN] && !((F() | CF()) & (GL_RF_TEXTURE | GL_RF_FOG_FRAGMENT));
    }
    // ---- The MMX fill's rows of a part whose spans the clip box does not
    // cut (to `slow` otherwise): the frame's fields are the row's values,
    // stepped with the left edge; an edge's fraction carries out of bit 31
    // (doubled), the carry adding the big step. Nothing is clipped, so the
    // spans are the clipping loop's with no pixel cut off. (Not blended:
    // that fill's routine leaves no room in its entry.)
    bool fastRows() const {
        const GLuint same = GL_RF_DEPTH_TEST | GL_RF_DEPTH | GL_RF_TEXTURE;
        return mmxFill() && !mmxPieces() && !k->fill[FILL_ROWS_CLIPPED] && k->rgba && colorBuffers() == 1 &&
               !((F() ^ CF()) & same) && !((F() | CF()) & (GL_RF_STENCIL | GL_RF_FOG_FRAGMENT | GL_RF_BLEND));
    }
    // `spanAt`: the span's code from its texture values on, `ready` an
    // affine triangle's after them; back at `noSpan`.
    void fastPart(GlOgNode* slow, GlOgNode* exit, GlOgNode* finished, GlOgNode* spanAt, GlOgNode* ready,
                  GlOgNode* noSpan) {
        auto* R = &S->fast;
        GlEdge* edges[2] = {&st->leftEdge, &st->rightEdge};
        const GLint bytes = (GLint)k->colorBytes;
        const GLint values[4] = {GL_OG_SPAN_RED, GL_OG_SPAN_GREEN, GL_OG_SPAN_BLUE, GL_OG_SPAN_ALPHA};
        // The edges: doubled fractions; the step without the carry is the
        // little one, or for a negative fraction step (a borrow) the big one.
        for (int side = 0; side < 2; side++) {
            GlEdge* e = edges[side];
            A.Mov(EAX, a(&e->fraction));
            A.Add(EAX, EAX);
            A.Mov(a(&R->fraction[side]), EAX);
            A.Mov(ECX, a(&e->fractionStep));
            A.Lea(EAX, A.mx(ECX, ECX, 1));
            A.Mov(a(&R->fractionStep[side]), EAX);
            A.Sar(ECX, A.i(31));
            A.Mov(EAX, a(&e->bigStep));
            A.Sub(EAX, a(&e->littleStep));
            A.And(EAX, ECX);
            A.Add(EAX, a(&e->littleStep));
            A.Mov(a(&R->base[side]), EAX);
            if (!side) {
                A.Not(ECX);
                A.Mov(a(&R->select), ECX);
            }
        }
        // Every row's span inside the clip box: an edge's x after j < n
        // steps lies between x + j x its smaller and x + j x its larger step;
        // when that bound leaves the box, the x of the last row exactly
        // (its x moves one way): x + j x base + the carries out of the
        // doubled fraction, (f + j x step) >> 32, from 16-bit halves (j < 2^15).
        A.Cmp(a(&S->colorRow[0]), A.i(0));
        A.Je(slow);
        A.Mov(EDX, a(&S->y1));
        A.Sub(EDX, a(&S->y));
        A.Mov(a(&R->rows), EDX);
        A.Dec(EDX);
        for (int side = 0; side < 2; side++) {
            GlEdge* e = edges[side];
            GlOgNode* keep = A.label(true), *first = A.label();
            A.Mov(EAX, a(&e->littleStep));
            A.Cmp(EAX, a(&e->bigStep));
            if (side) A.Jge(keep);
            else A.Jle(keep);
            A.Mov(EAX, a(&e->bigStep));
            A.place(keep);
            A.Test(EAX, EAX);
            if (side) A.Jle(first);
            else A.Jge(first);
            A.Imul(EAX, EDX);
            A.Add(EAX, a(&e->x));
            A.Cmp(EAX, a(&st->clipBox[2 * side]));
            if (side) A.Jle(first);
            else A.Jge(first);
            A.Cmp(EDX, A.i(0x7FFF));
            A.Ja(slow);
            A.Movzx16(EAX, a(&R->fraction[side]));
            A.Movzx16(ECX, a(&R->fractionStep[side]));
            A.Imul(ECX, EDX);
            A.Add(EAX, ECX);
            A.Shr(EAX, A.i(16));
            A.Movzx16(ECX, A.a((const uint8_t*)&R->fractionStep[side] + 2));
            A.Imul(ECX, EDX);
            A.Add(EAX, ECX);
            A.Movzx16(ECX, A.a((const uint8_t*)&R->fraction[side] + 2));
            A.Add(EAX, ECX);
            A.Shr(EAX, A.i(16));
            A.Mov(ECX, a(&R->base[side]));
            A.Imul(ECX, EDX);
            A.Add(EAX, ECX);
            A.Add(EAX, a(&e->x));
            A.Cmp(EAX, a(&st->clipBox[2 * side]));
            if (side) A.Jg(slow);
            else A.Jl(slow);
            A.place(first);
            A.Mov(EAX, a(&e->x));
            A.Cmp(EAX, a(&st->clipBox[2 * side]));
            if (side) A.Jg(slow);
            else A.Jl(slow);
        }
        for (int big = 0; big < 2; big++) {
            A.Mov(EAX, a(big ? &st->leftEdge.bigStep : &st->leftEdge.littleStep));
            A.Imul(EAX, A.i(bytes));
            A.Add(EAX, a(&S->colorStride[0]));
            A.Mov(a(&R->destStep[big]), EAX);
            if (F() & GL_RF_DEPTH) {
                A.Mov(EAX, a(big ? &st->depthBigStep : &st->depthLittleStep));
                A.Mov(a(&R->depthStep[big]), EAX);
            }
        }
        // The first row's fields.
        // The left edge's x is the frame's (without the bias), the right
        // one's R->right likewise.
        A.Mov(EAX, a(&st->rightEdge.x));
        A.Sub(EAX, A.i(gc->limits.windowBiasX));
        A.Mov(a(&R->right), EAX);
        A.Mov(EAX, a(&st->leftEdge.x));
        A.Sub(EAX, A.i(gc->limits.windowBiasX));
        A.Mov(sp(GL_OG_SPAN_X), EAX);
        A.Imul(EAX, A.i(bytes));
        A.Add(EAX, a(&S->colorRow[0]));
        A.Mov(sp(GL_OG_SPAN_DEST), EAX);
        A.Mov(EAX, a(&S->y));
        A.Sub(EAX, A.i(gc->limits.windowBiasY));
        A.Mov(sp(GL_OG_SPAN_Y), EAX);
        const bool flat = !(CF() & GL_RF_SMOOTH_COLOR) && !k->textured && !k->dither;
        for (int c = 0; c < mmxChannels(); c++) {
            if (c < 3 && !mmxColors()) continue;
            A.Mov(EAX, a(&S->mmxRow[c]));
            A.Mov(sp(values[c]), EAX);
            if (flat && c < 3) A.Mov(a(&S->value[c]), EAX);
        }
        if (flat) flatPixelField(true);
        if (F() & GL_RF_DEPTH_TEST) {
            A.Mov(EAX, a(&st->spanZ));
            A.Mov(sp(GL_OG_SPAN_Z), EAX);
        }
        if (F() & GL_RF_DEPTH) {
            A.Mov(EAX, a(&st->depthAddress));
            A.Mov(sp(GL_OG_SPAN_DEPTH_ADDRESS), EAX);
        }
        A.Mov(a(&S->skip), A.i(0));
        backTo(noSpan);
        // An affine triangle's s and t: the frame's, stepped with the rows.
        for (int i = 0; i < 2 && mmxAffine(); i++) {
            const GLint fields[2] = {GL_OG_SPAN_S, GL_OG_SPAN_T};
            A.Mov(EAX, a(&S->affineRow[i][1]));
            A.Mov(sp(fields[i]), EAX);
        }
        // The rows (textured: in double precision up to the span, which
        // ends in the caller's; an affine triangle's in the caller's word
        // throughout, its rows stepped in integers).
        const bool tex = (F() & GL_RF_TEXTURE) != 0;
        GlOgNode* row = A.label(), *last = A.label(), *affineRow = A.label();
        if (ready) {
            A.Cmp(a(&S->affine), A.i(0));
            A.Jne(affineRow);
        }
        if (tex) cw(GL_OG_CW_DOUBLE);
        A.Jmp(row);
        A.place(noSpan);
        backPatch();
        A.Dec(a(&R->rows));
        A.Je(last);
        // (An affine triangle's rows test theirs after its s and t, then
        // enter the span after its texture values.)
        fastStep(false, affineRow, ready, noSpan);
        A.place(row);
        fastRowTest(spanAt, noSpan);
        // The part's last row: the triangle's, or the edges step to the next part.
        A.place(last);
        if (tex) callerCw();
        A.Mov(EAX, a(&S->y1));
        A.Cmp(EAX, a(&S->lower1));
        A.Jge(finished);
        fastStep(true);
        for (int side = 0; side < 2; side++) {
            A.Mov(EAX, a(&R->fraction[side]));
            A.Shr(EAX, A.i(1));
            A.Mov(a(&edges[side]->fraction), EAX);
        }
        A.Mov(EAX, a(&R->right));
        A.Add(EAX, A.i(gc->limits.windowBiasX));
        A.Mov(a(&st->rightEdge.x), EAX);
        A.Mov(EAX, sp(GL_OG_SPAN_X));
        A.Add(EAX, A.i(gc->limits.windowBiasX));
        A.Mov(a(&st->leftEdge.x), EAX);
        for (int c = 0; c < mmxChannels() && colorCount(); c++) {
            A.Mov(EAX, sp(values[c]));
            A.Mov(a(&S->mmxRow[c]), EAX);
        }
        if (F() & GL_RF_DEPTH_TEST) {
            A.Mov(EAX, sp(GL_OG_SPAN_Z));
            A.Mov(a(&st->spanZ), EAX);
        }
        A.Mov(EAX, sp(GL_OG_SPAN_X));
        A.Imul(EAX, A.i(bytes));
        A.Mov(ECX, sp(GL_OG_SPAN_DEST));
        A.Sub(ECX, EAX);
        A.Mov(a(&S->colorRow[0]), ECX);
        for (int i = 0; i < 2 && mmxAffine(); i++) {
            const GLint fields[2] = {GL_OG_SPAN_S, GL_OG_SPAN_T};
            A.Mov(EAX, sp(fields[i]));
            A.Mov(a(&S->affineRow[i][1]), EAX);
        }
        A.Jmp(exit);
    }
    // An affine triangle's rows one on (others to the label returned, for
    // the caller to place; flags changed): step `at` + ECX, little 0 and big
    // 1 (the row walk's ECX 0 or 1 with `at` 0, the unclipped rows' -1 or 0
    // with 1). `frame`: the high words are the frame's s and t (the unclipped rows).
    GlOgNode* affineStep(int at, bool frame = false) {
        GlOgNode* floats = A.label(true);
        const GLint fields[2] = {GL_OG_SPAN_S, GL_OG_SPAN_T};
        A.Cmp(a(&S->affine), A.i(0));
        A.Je(floats);
        for (int i = 0; i < 2; i++) {
            A.Mov(EAX, A.ax(S->affineStep[i][at], ECX, 8));
            A.Add(a(&S->affineRow[i][0]), EAX);
            A.Mov(EAX, A.ax(&S->affineStep[i][at][1], ECX, 8));
            A.Adc(frame ? sp(fields[i]) : a(&S->affineRow[i][1]), EAX);
        }
        return floats;
    }
    // The unclipped row's pixels in ESI: to `spanAt` when it has any, else `noSpan`.
    void fastRowTest(GlOgNode* spanAt, GlOgNode* noSpan) {
        A.Mov(ESI, a(&S->fast.right));
        A.Sub(ESI, sp(GL_OG_SPAN_X));
        A.Jg(spanAt);
        A.Jmp(noSpan);
    }
    // One row on: ECX -1 after the left edge's little step, 0 after its big
    // one. Textured: in double precision, back in the caller's when `caller`;
    // an affine triangle's integer steps last, then on to `affineRow`
    // (placed here, the row's test to `ready`) when given.
    void fastStep(bool caller, GlOgNode* affineRow = nullptr, GlOgNode* ready = nullptr, GlOgNode* noSpan = nullptr) {
        auto* R = &S->fast;
        const GLint values[4] = {GL_OG_SPAN_RED, GL_OG_SPAN_GREEN, GL_OG_SPAN_BLUE, GL_OG_SPAN_ALPHA};
        A.Mov(EAX, a(&R->fractionStep[0]));
        A.Add(a(&R->fraction[0]), EAX);
        A.Sbb(ECX, ECX);
        A.Mov(EAX, a(&R->base[0]));
        A.Adc(sp(GL_OG_SPAN_X), EAX);
        A.Xor(ECX, a(&R->select));
        A.Mov(EAX, A.ax(&R->destStep[1], ECX, 4));
        A.Add(sp(GL_OG_SPAN_DEST), EAX);
        for (int c = 0; c < mmxChannels() && colorCount(); c++) {
            A.Mov(EAX, A.ax(&S->mmxRowStep[c][1], ECX, 4));
            A.Add(sp(values[c]), EAX);
        }
        if (F() & GL_RF_DEPTH_TEST) {
            A.Mov(EAX, A.ax(&st->zBigStep, ECX, 4));
            A.Add(sp(GL_OG_SPAN_Z), EAX);
        }
        if (F() & GL_RF_DEPTH) {
            A.Mov(EAX, A.ax(&R->depthStep[1], ECX, 4));
            A.Add(sp(GL_OG_SPAN_DEPTH_ADDRESS), EAX);
        }
        A.Mov(EAX, a(&R->fractionStep[1]));
        A.Add(a(&R->fraction[1]), EAX);
        A.Mov(EAX, a(&R->base[1]));
        A.Adc(a(&R->right), EAX);
        A.Inc(sp(GL_OG_SPAN_Y));
        if (F() & GL_RF_TEXTURE) {
            GlOgNode* texStepped = A.label();
            if (mmxAffine()) {
                GlOgNode* floats = affineStep(1, true);
                if (affineRow) {
                    A.place(affineRow);
                    fastRowTest(ready, noSpan);
                } else {
                    A.Jmp(texStepped);
                }
                A.place(floats);
            }
            cw(GL_OG_CW_DOUBLE);
            A.Mov(EDX, ECX);
            A.Shl(EDX, A.i(4));
            for (int i = 0; i < mmxTexFloats(); i++) {
                A.FldS(a(&st->spanTexture[i]));
                A.FaddS(A.mem(EDX, nullptr, 1, (GLint)(uintptr_t)&st->textureBigStep[i]));
                A.FstpS(a(&st->spanTexture[i]));
            }
            if (caller) callerCw();
            A.place(texStepped);
        }
    }

    // address = base + (y - biasY) x stride + (left.x - biasX) x bytes.
    void bufferAddress(const GlBufferObject* b, GLuint bytes, uint8_t** out) {
        A.Mov(EAX, a(&S->y));
        A.Sub(EAX, A.i(gc->limits.windowBiasY));
        A.Imul(EAX, a(&b->stride));
        A.Mov(ECX, a(&st->leftEdge.x));
        if (bytes == 1 || bytes == 2 || bytes == 4) {  // the bias in the displacement
            A.Lea(EAX, A.mx(EAX, ECX, bytes, -(GLint)(gc->limits.windowBiasX * bytes)));
        } else {
            A.Sub(ECX, A.i(gc->limits.windowBiasX));
            A.Imul(ECX, A.i((GLint)bytes));
            A.Add(EAX, ECX);
        }
        A.Add(EAX, a(&b->base));
        A.Mov(a(out), EAX);
    }
    // stepEdge(e): ECX = 1 when the big step was taken.
    void stepEdge(GlEdge* e) {
        GlOgNode* little = A.label(true), *done = A.label(true);
        A.Mov(EAX, a(&e->fraction));
        A.Add(EAX, a(&e->fractionStep));
        A.Xor(ECX, ECX);
        A.Test(EAX, EAX);
        A.Jns(little);
        A.And(EAX, A.i(0x7FFFFFFF));
        A.Mov(a(&e->fraction), EAX);
        A.Mov(EAX, a(&e->bigStep));
        A.Add(a(&e->x), EAX);
        A.Inc(ECX);
        A.Jmp(done);
        A.place(little);
        A.Mov(a(&e->fraction), EAX);
        A.Mov(EAX, a(&e->littleStep));
        A.Add(a(&e->x), EAX);
        A.place(done);
    }
    void stepRow() {
        stepEdge(&st->leftEdge);
        const int nc = mmxFill() ? 0 : colorCount();
        for (int c = 0; mmxFill() && c < mmxChannels() && colorCount(); c++) {
            A.Mov(EAX, A.ax(S->mmxRowStep[c], ECX, 4));
            A.Add(a(&S->mmxRow[c]), EAX);
        }
        if (nc || (F() & (GL_RF_TEXTURE | GL_RF_FOG_FRAGMENT))) cw(GL_OG_CW_DOUBLE);
        // Float values: little steps, and the big steps 16 bytes on (fog: 4).
        A.Mov(EDX, ECX);
        A.Shl(EDX, A.i(4));
        for (int i = 0; i < nc; i++) {
            A.FldS(a(&st->spanColor[i]));
            A.FaddS(A.mem(EDX, nullptr, 1, (GLint)(uintptr_t)&st->colorLittleStep[i]));
            A.FstpS(a(&st->spanColor[i]));
        }
        GlOgNode* texStepped = A.label();
        if (mmxAffine()) {
            GlOgNode* floats = affineStep(0);
            A.Jmp(texStepped);
            A.place(floats);
        }
        if (F() & GL_RF_TEXTURE)
            for (int i = 0; i < (mmxFill() ? mmxTexFloats() : 4); i++) {
                A.FldS(a(&st->spanTexture[i]));
                A.FaddS(A.mem(EDX, nullptr, 1, (GLint)(uintptr_t)&st->textureLittleStep[i]));
                A.FstpS(a(&st->spanTexture[i]));
            }
        A.place(texStepped);
        static_assert(offsetof(GlSpanState, colorBigStep) == offsetof(GlSpanState, colorLittleStep) + 16 &&
                          offsetof(GlSpanState, textureBigStep) == offsetof(GlSpanState, textureLittleStep) + 16 &&
                          offsetof(GlSpanState, zBigStep) == offsetof(GlSpanState, zLittleStep) + 4 &&
                          offsetof(GlSpanState, fogBigStep) == offsetof(GlSpanState, fogLittleStep) + 4 &&
                          offsetof(GlSpanState, depthLittleStep) == offsetof(GlSpanState, depthBigStep) + 4 &&
                          offsetof(GlSpanState, stencilLittleStep) == offsetof(GlSpanState, stencilBigStep) + 4,
                      "little and big steps side by side");
        if (F() & GL_RF_FOG_FRAGMENT) {
            A.FldS(a(&st->spanFog));
            A.FaddS(A.ax(&st->fogLittleStep, ECX, 4));
            A.FstpS(a(&st->spanFog));
        }
        if (nc || (F() & (GL_RF_TEXTURE | GL_RF_FOG_FRAGMENT))) callerCw();
        // Integer values: big when ECX is 1 (the big step of depth and
        // stencil addresses first in the record).
        A.Mov(EDX, ECX);
        A.Xor(EDX, A.i(1));
        if (F() & GL_RF_STENCIL) {
            A.Mov(EAX, A.ax(&st->stencilBigStep, EDX, 4));
            A.Add(a(&st->stencilAddress), EAX);
        }
        if (F() & GL_RF_DEPTH_TEST) {
            A.Mov(EAX, A.ax(&st->zLittleStep, ECX, 4));
            A.Add(a(&st->spanZ), EAX);
        }
        if (F() & GL_RF_DEPTH) {
            A.Mov(EAX, A.ax(&st->depthBigStep, EDX, 4));
            A.Add(a(&st->depthAddress), EAX);
        }
        stepEdge(&st->rightEdge);
        for (int i = 0; i < colorBuffers(); i++) {
            A.Mov(EAX, a(&S->colorStride[i]));
            A.Add(a(&S->colorRow[i]), EAX);
        }
    }

    // The MMX fill's colours at the left edge of the rows in 16.16, stepped
    // per row as the edge steps: fixed16(colour + bias) and the steps (not
    // for a triangle of one row, whose edges are never stepped: the rows
    // upper0 .. lower1 - 1 of both parts are one range). `cwSet`: the x87
    // already in double precision.
    // The steps of a triangle of one row are converted too, unread; all
    // values in one run, its range tested by MMX (MMX state clear after:
    // `mmxNext`, the lanes' MMX code follows and clears it).
    void mmxRows(bool cwSet = false, bool mmxNext = false) {
        if (!cwSet) cw(GL_OG_CW_DOUBLE);
        const int channels = mmxChannels();
        const int steps = colorCount() ? 2 * channels : 0;
        // i < channels the rows' values, then the steps little and big.
        const auto field = [&](int i) -> GLint* {
            return i < channels ? &S->mmxRow[i] : &S->mmxRowStep[(i - channels) >> 1][(i - channels) & 1];
        };
        GLuint pairs = 0;
        for (int i = 0; i + 1 < channels + steps; i++)
            if (field(i + 1) == field(i) + 1) pairs |= 1u << i;
        fixed16Run(
            channels + steps,
            [&](int i) {
                const int c = i < channels ? i : (i - channels) >> 1;
                if (i < channels) A.FldS(a(&st->spanColor[c]));
                else A.FldS(a((i - channels) & 1 ? &st->colorBigStep[c] : &st->colorLittleStep[c]));
                if (c == 3) scaleAlpha(true);
                if (i < channels) A.FaddD(c == 3 ? a(&kMmxAlpha[1]) : a(&kBias[k->dither ? 1 : 0]));
            },
            [&](int i) { return a(field(i)); }, pairs);
        if (!mmxNext && pairs) A.Emms();
        callerCw();
    }

    // The lower part's edge (and start values) in place of the upper part's.
    void takeLowerPart() {
        GlOgLowerPart* l = &S->lower;
        GlOgNode* left = A.label(), *done = A.label();
        A.Cmp(a(&l->replacesLeft), A.i(0));
        A.Jne(left);
        copy(&l->edge, &st->rightEdge, sizeof(GlEdge));
        A.Jmp(done);
        A.place(left);
        copy(&l->edge, &st->leftEdge, sizeof(GlEdge));
        // What __glSetSpanStartValues and setupLeftEdgeSteps wrote for the state.
        const GLuint n = 4 * (GLuint)colorCount();
        copy(l->spanColor, st->spanColor, n);
        copy(l->colorLittleStep, st->colorLittleStep, n);
        copy(l->colorBigStep, st->colorBigStep, n);
        if (mmxFill()) mmxRows();
        if (F() & GL_RF_TEXTURE) {
            copy(l->spanTexture, st->spanTexture, 16);
            copy(l->textureLittleStep, st->textureLittleStep, 16);
            copy(l->textureBigStep, st->textureBigStep, 16);
            if (mmxAffine()) affineRows();
        }
        if (F() & GL_RF_FOG_FRAGMENT) {
            copy(&l->spanFog, &st->spanFog, 4);
            copy(&l->fogLittleStep, &st->fogLittleStep, 4);
            copy(&l->fogBigStep, &st->fogBigStep, 4);
        }
        if (F() & GL_RF_DEPTH_TEST) {
            copy(&l->spanZ, &st->spanZ, 4);
            copy(&l->zLittleStep, &st->zLittleStep, 4);
            copy(&l->zBigStep, &st->zBigStep, 4);
        }
        if (F() & GL_RF_DEPTH) {
            copy(&l->depthLittleStep, &st->depthLittleStep, 4);
            copy(&l->depthBigStep, &st->depthBigStep, 4);
        }
        if (F() & GL_RF_STENCIL) {
            copy(&l->stencilLittleStep, &st->stencilLittleStep, 4);
            copy(&l->stencilBigStep, &st->stencilBigStep, 4);
        }
        A.place(done);
    }
    void copy(const void* from, void* to, GLuint bytes) {
        for (GLuint i = 0; i < bytes; i += 4) {
            A.Mov(EAX, a((const uint8_t*)from + i));
            A.Mov(a((uint8_t*)to + i), EAX);
        }
    }

    // The MMX fill without texture and blending: a triangle of (doubled)
    // area at most 50 takes the x86 walker and body that follow it, whose
    // pixels are the chain's; the MMX fill's work per triangle outweighs its
    // gain on a few pixels.
    // The x86 fill without texture the other way round: a triangle of
    // (doubled) area above 50 takes the chain (eight pixels a step), which
    // then outruns the fill's pixel at a time; the pixels are the same.
    // Likewise the x86 fill under GL_MODULATE above 200 (4-byte pixels: 320),
    // where the chain's direct stage modulates eight pixels a step; below,
    // its set-up per span costs more than the fill's pixels.
    uint8_t* generate() {
        if (mmxFill() && !k->fill[FILL_TWIN] && __glOgMmxTexelSites(k)) {
            // Any address of a level: above 127, every displacement takes 32 bits.
            GlMmxFill f;
            __glMmxFillOf(k, &f);
            // The levels read (bilinear: their padded copies), and level 0
            // magnified by the other kind of filter.
            GlOgTexelSites** const sets[3] = {&mmxSubs.sites, &mmxSubs.sites2, &mmxSubs.sitesMag};
            for (int set = 0; set < 3; set++) {
                if ((set == 1 && !f.twoLevels) || (set == 2 && !f.magApart())) continue;
                GlOgTexelSites* t = (GlOgTexelSites*)A.reserve(__glOgMmxSitesBytes(k, set), 4);
                if (t) __glOgMmxInitSites(k, t, set);
                *sets[set] = t;
            }
            if (mmxMip()) {
                GlOgMmxLevel* levels = (GlOgMmxLevel*)A.reserve(__glOgMmxLevelCount(k) * sizeof(GlOgMmxLevel), 8);
                if (levels) __glOgMmxLevels(k, levels);
                mmxSubs.levels = levels;
            }
            if (f.levelPairs()) {
                GlOgTexelSites* t = (GlOgTexelSites*)A.reserve(__glOgMmxSitesBytes(k, 0), 4);
                if (t) __glOgMmxInitSites(k, t, 0);
                mmxSubs.sitesOdd = t;
            }
            // The addresses of the texel subroutines a span chooses among.
            if (f.magApart() || f.rows()) mmxSubs.filterProcs = (void**)A.reserve(4 * sizeof(void*), 4);
            // The code from a line of its own: the sites' words written as the
            // levels change share no line with instructions.
            A.reserve(0, 64);
        }
        uint8_t* entry = A.out;
        GlOgNode* small = nullptr, *large = nullptr;
        uint8_t* jump = nullptr;  // the size test's 32-bit displacement
        const auto areaTest = [&](GlOgNode* to, bool above, float bound = 50.0f) {
            GLint boundBits;
            memcpy(&boundBits, &bound, 4);
            A.Mov(EAX, a(&st->area));
            A.And(EAX, A.i(0x7FFFFFFF));
            A.Cmp(EAX, A.i(boundBits));
            if (above) A.Ja(to);
            else A.Jbe(to);
            jump = A.out - 4;
        };
        if (mmxFill() && !k->textured && !(F() & GL_RF_BLEND)) areaTest(small = A.label(), false);
        else if (k->mode == 0 && !mmxFill() && !k->textured) areaTest(large = A.label(), true);
        else if (k->mode == 0 && !mmxFill() && modulates())
            areaTest(large = A.label(), true, k->colorBytes == 4 ? 320.0f : 200.0f);
        GlOgNode* whole = A.label();
        A.place(whole);
        A.schedule();  // the walker's runs of instructions placed in pairs
        walker();
        A.unschedule();
        if (small) laterHalf(small, GL_OG_HALF_SMALL, whole, jump);
        if (large) laterHalf(large, GL_OG_HALF_LARGE, whole, jump);
        return entry;
    }
    // The half behind a size test is made at its first triangle
    // (__glOgGenWalkerHalf, into the rest of the entry): the test's jump
    // goes to `to`, a stub that makes the half, and is then turned to the
    // half, or to `whole` when the half did not fit: that walker draws any
    // triangle with the same pixels. The stub's words in the entry: where it
    // goes on, `whole`, which half, the jump's displacement.
    void laterHalf(GlOgNode* to, GLuint half, GlOgNode* whole, uint8_t* jump) {
        GLuint* words = (GLuint*)A.reserve(4 * sizeof(GLuint), 4);
        if (!words) return;
        A.place(to);
        A.Push(EAX);
        A.Push(ECX);
        A.Push(EDX);
        A.Sub(ESP, A.i(4));
        A.Fnstcw(A.m(ESP));
        callerCw();
        A.Push(A.i((GLint)(uintptr_t)words));
        A.Push(A.i((GLint)(uintptr_t)gc));
        A.callAbs((const void*)__glOgGenWalkerHalf);
        A.Add(ESP, A.i(8));
        A.Fldcw(A.m(ESP));
        A.Add(ESP, A.i(4));
        A.Pop(EDX);
        A.Pop(ECX);
        A.Pop(EAX);
        A.JmpIndirect(a(words));
        if (A.failed) return;
        words[0] = 0;
        words[1] = (GLuint)(uintptr_t)A.addressOf(whole);
        words[2] = half;
        words[3] = (GLuint)(uintptr_t)jump;
    }
    void walker() {
        A.Mov(EBP, ESP);
        // The MMX fill's rows converted under the constants' control word, its lanes after.
        triangleConstants(mmxFill());
        if (mmxFill()) mmxRows(true, !k->fill[FILL_TWIN]);
        if (mmxFill() && !k->fill[FILL_TWIN]) __glGenMmxTriangle(gc, k, A, mmxSubs);
        if (mmxAffine()) affineRows();
        if (mmxPieces()) levelRange();
        // One row loop for both parts: S->walkLower says which one ends.
        // The colour rows from the first row on: the lower part's rows follow the upper's.
        GlOgNode* lower = A.label(), *lowerFirst = A.label(), *done = A.label(), *part = A.label(),
                  *partEnd = A.label();
        if (rowsInDouble()) cw(GL_OG_CW_DOUBLE), inRows = true;
        A.Mov(a(&S->walkLower), A.i(0));
        A.Mov(EAX, a(&S->upper0));
        A.Cmp(EAX, a(&S->upper1));
        A.Jge(lowerFirst);
        A.Mov(a(&S->y), EAX);
        A.Mov(EAX, a(&S->upper1));
        A.Mov(a(&S->y1), EAX);
        colorRows();
        A.place(part);
        walkPart(partEnd, done);
        A.place(partEnd);
        if (mmxKept()) A.Emms();
        A.Cmp(a(&S->walkLower), A.i(0));
        A.Jne(done);
        A.Jmp(lower);
        A.place(lowerFirst);
        A.Mov(EAX, a(&S->lower0));
        A.Mov(a(&S->y), EAX);
        colorRows();
        A.place(lower);
        A.Mov(EAX, a(&S->lower0));
        A.Cmp(EAX, a(&S->lower1));
        A.Jge(done);
        A.Mov(a(&S->walkLower), A.i(1));
        takeLowerPart();
        A.Mov(EAX, a(&S->lower0));
        A.Mov(a(&S->y), EAX);
        A.Mov(EAX, a(&S->lower1));
        A.Mov(a(&S->y1), EAX);
        A.Jmp(part);
        A.place(done);
        if (inRows) inRows = false, callerCw();
        if (mmxKept()) A.Emms();
        // Unlock the draw buffers when the set-up locked them.
        GlOgNode* unlocked = A.label(true);
        A.Cmp(a(&gc->procs.lockDrawBuffers), A.i(0));
        A.Je(unlocked);
        A.Dec(a(&S->lockCount));
        A.Jne(unlocked);
        A.Mov(EAX, a(&gc->procs.unlockDrawBuffers));
        A.Test(EAX, EAX);
        A.Je(unlocked);
        A.Push(A.i((GLint)(uintptr_t)gc));
        A.Call(EAX);
        A.Add(ESP, A.i(4));
        A.place(unlocked);
        A.Mov(EAX, A.i(1));
        A.JmpIndirect(a(&gc->og.gen.ogReturnAddress));
        if (fixed16Sub) {
            A.place(fixed16Sub);
            __glOgFixed16(A, S);
            A.Ret();
        }
        if (mmxFill()) {
            if (!k->fill[FILL_TWIN]) __glGenMmxSubroutines(gc, k, A, mmxSubs);
        } else if (mode() == 0) {
            __glOgGenSpanBodySubroutines(gc, k, A, subroutines);
        }
    }
    GlOgNode* subroutines;
    GlOgMmxSubroutines mmxSubs;
    const void* record;  // the key record in the cache entry
    bool integer = false;  // emitting the x86 half of an MMX fill
    bool chainHalf = false;  // emitting the chain half of an x86 fill
    GlOgNode* fixed16Sub = nullptr;  // __glOgFixed16 as a subroutine (fixed16Run)
    bool inRows = false;  // emitting the rows of rowsInDouble
    std::vector<std::pair<uint8_t*, GlOgNode*>> backFields{};  // (backTo)
};

}  // namespace

// 1.5 x 2^36 + 2^15: v added to it holds round(v x 2^16) + 2^31 in its low
// word, under the same high word, for every 16.16 value of either sign.
static const double kMagic16Biased = 1.5 * 68719476736.0 + 32768.0;
// 2^14 in each word: a dword's high word plus it is that of the dword + 2^30.
alignas(8) static const GLushort kQuarters[4] = {0x4000, 0x4000, 0x4000, 0x4000};

void __glOgFixed16(GlOgAsm& A, GlOgRasterScratch* S) {
    // w = v + kMagic16Biased; while its high word is the bias's, its low
    // word with the top bit flipped is round(v x 2^16). Held to -32768 .. 32767 (the low
    // end 0x80000000, the high end 0x7FFF0000); not a number gives the low
    // end. (A value in range falls through its tests.)
    GlOgNode* beyond = A.label(true), *low = A.label(true), *high = A.label(true), *done = A.label(true);
    const uint8_t* const w = (const uint8_t*)&S->temp;
    A.FaddD(A.a(&kMagic16Biased));
    A.FstpD(A.a(&S->temp));
    A.Mov(EAX, A.a(w));
    A.Xor(EAX, A.i((GLint)0x80000000u));
    A.Cmp(A.a(w + 4), A.i(0x42380000));
    A.Jne(beyond);
    A.Cmp(EAX, A.i(0x7FFF0000));
    A.Jle(done);
    A.Jmp(high);
    A.place(beyond);
    A.Jl(low);  // below the range, a negative sum or a negative not-a-number
    A.Cmp(A.a(w + 4), A.i(0x7FF00000));
    A.Jg(low);  // not a number
    A.Jl(high);
    A.Cmp(EAX, A.i((GLint)0x80000000u));
    A.Je(high);  // infinity (a low word of 0), else not a number
    A.place(low);
    A.Mov(EAX, A.i((GLint)0x80000000u));
    A.Jmp(done);
    A.place(high);
    A.Mov(EAX, A.i(0x7FFF0000));
    A.place(done);
}

void __glOgFixed16Run(GlOgAsm& A, GlOgRasterScratch* S, int n, const std::function<void(int)>& load,
                      const std::function<GlOgNode*(int)>& to, GlOgNode* sub, GLuint pairs, const GLint* log2) {
    if (!n) return;
    GlOgNode* done = A.label();
    for (int i = 0; i < n; i++) {
        load(i);
        // Times 2^log2 and 2^16 in one product (both exact).
        if (log2 && log2[i]) A.FmulS(A.f(std::ldexp(1.0f, 16 + log2[i])));
        else A.FmulD(A.a(&kTwo16));
        A.Fistp32(to(i));
    }
    if (pairs) {
        // By MMX, two side by side at once: the high words + 2^14 ORed (a
        // dword's high word is that of the dword + 2^30), their signs
        // saturated into EAX.
        for (int i = 0, first = 1; i < n; i++, first = 0) {
            GlOgNode* r = first ? MM(0) : MM(1);
            if (i + 1 < n && (pairs >> i & 1)) A.Movq(r, to(i++));
            else A.Movd(r, to(i));
            A.Paddw(r, A.a(kQuarters));
            if (!first) A.Por(MM(0), MM(1));
        }
        A.Packssdw(MM(0), MM(0));
        A.Movd(EAX, MM(0));
        A.Test(EAX, A.i((GLint)0x80008000u));
        A.Je(done);
        A.Emms();
    } else {
        // The values + 2^30 ORed: the sign bit set when one is outside.
        for (int i = 0; i < n; i++) {
            GlOgNode* r = i ? EAX : EDX;
            A.Mov(r, to(i));
            A.Add(r, A.i(1 << 30));
            if (i) A.Or(EDX, EAX);
        }
        A.Jns(done);
    }
    for (int i = 0; i < n; i++) {
        load(i);
        if (log2 && log2[i]) A.FmulS(A.f(std::ldexp(1.0f, log2[i])));
        if (sub) A.Call(sub);
        else __glOgFixed16(A, S);
        A.Mov(to(i), EAX);
    }
    A.place(done);
}

bool __glOgRasterKeyOf(GlContext* gc, GLint mode, GlOgRasterKey* key) {
    memset(key, 0, sizeof *key);
    const GlChainPick* pick = &gc->chain;
    const GlColorBuffer* cb = gc->drawBuffer;
    key->rasterFlags = gc->rasterFlags;
    key->chainFlags = pick->flags;
    key->rgba = pick->rgba;
    key->dither = pick->dither;
    key->textured = (pick->flags & GL_RF_TEXTURE) != 0;
    key->texFloat = pick->texFloat;
    key->colorBytes = cb ? cb->buf.elementSize : 0;
    key->depthBytes = (gc->rasterFlags & GL_RF_DEPTH) ? gc->fb.depth.buf.elementSize : 0;
    key->fogNicest = gc->hints.fog == GL_NICEST;
    key->flatFog = (gc->rasterFlags & (GL_RF_FOG_VERTEX | GL_RF_SMOOTH)) == GL_RF_FOG_VERTEX;
    const GlOgLayout* vl = &gc->og.gen.vertexLayout;
    key->vertexLayout = vl->locked ? 1 : vl->signature | 0x80000000u;
    for (int c = 0; c < 3 && cb && pick->rgba; c++) key->shift[c] = cb->shift[c], key->maximum[c] = cb->maximum[c];
    key->bothBuffers = gc->bothBuffers;
    key->mode = (GLuint)mode;
    // Polygon offset takes the C++ set-up (the picker forces it); both
    // buffers take the chain's store.
    if ((gc->rasterFlags & GL_RF_POLYGON_OFFSET) || !vl->locked) return false;
    return mode == 1 || (!gc->bothBuffers && __glOgSpanBodyKey(gc, key));
}

namespace {

// The walker of a key: the cached one, or generated (null when it did not fit).
GlSpanProc walkerOf(GlContext* gc, const GlOgRasterKey& k) {
    GlOgClaim c;
    __glOgClaim(gc, GL_OG_CACHE_SPAN, (GLint)(k.rasterFlags & 0x7FFFFFFF), &k, sizeof k, &c);
    if (c.hit) return (GlSpanProc)__glOgHitEntry(&c);
    GlOgAsm A;
    A.begin(gc, c.code, c.end);
    Walk w{{gc, &k, A, __glOgScratch(gc), &gc->span}, A.label(), {A.label(), A.label(), A.label(), A.label(), A.label(), A.label(), A.label(), A.label(), A.label(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, c.record};
    uint8_t* entry = w.generate();
    return (GlSpanProc)__glOgFinish(gc, &c, &A, entry, nullptr);
}

}  // namespace

extern "C" void GLPROC __glOgGenWalkerHalf(GlContext* gc, GLuint* words) {
    GlOgClaim c;
    __glOgReopen(gc, GL_OG_CACHE_SPAN, words, &c);
    const GlOgRasterKey* k = (const GlOgRasterKey*)c.record;
    GlOgAsm A;
    A.begin(gc, c.code, c.end);
    Walk w{{gc, k, A, __glOgScratch(gc), &gc->span}, A.label(), {A.label(), A.label(), A.label(), A.label(), A.label(), A.label(), A.label(), A.label(), A.label(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, c.record};
    w.integer = words[2] == GL_OG_HALF_SMALL;
    w.chainHalf = words[2] == GL_OG_HALF_LARGE;
    uint8_t* entry = A.out;
    A.schedule();
    w.walker();
    A.unschedule();
    __glOgGrown(&c, &A);
    words[0] = !A.complete() ? words[1] : (GLuint)(uintptr_t)entry;
    uint8_t* jump = (uint8_t*)(uintptr_t)words[3];
    const GLint displacement = (GLint)(words[0] - (GLuint)(uintptr_t)(jump + 4));
    memcpy(jump, &displacement, 4);
}

extern "C" GlSpanProc GLPROC __glGenSpanProc(GlContext* gc, GLint mode) {
    if (__glOgRasterDisabled) return nullptr;
    GlOgRasterKey k;
    if (!__glOgRasterKeyOf(gc, mode, &k)) return nullptr;
    GlSpanProc p = walkerOf(gc, k);
    // An MMX fill too large for its entry: without the unclipped rows, then
    // without its unchecked blocks too, else the walker calling its twin.
    if (!p && mode == 0 && __glOgMmxBodyTakes(&k) && !k.fill[FILL_TWIN]) {
        k.fill[FILL_ROWS_CLIPPED] = 1;
        p = walkerOf(gc, k);
        if (!p) {
            k.fill[FILL_COMPACT] = 1;
            p = walkerOf(gc, k);
        }
        if (!p) {
            k.fill[FILL_ROWS_CLIPPED] = k.fill[FILL_COMPACT] = 0;
            k.fill[FILL_TWIN] = 1;
            p = walkerOf(gc, k);
        }
    }
    return p;
}
