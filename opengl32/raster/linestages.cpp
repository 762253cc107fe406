// Line stages: the runners (once, wide, both buffers), the clip, stipple,
// coverage, stencil and depth stages and the pixel writers. Every stage walks
// the line from its first pixel with the 1.31 fraction; list-A forms write
// fresh coverage words, list-B forms honour them.

#include <string.h>
#include <emmintrin.h>
#include "core/stateutil.h"
#include "raster/fragment.h"
#include "raster/lines.h"
#include "raster/depthstencil.h"

// Row-major by y then x: ditherAt reads entry (y & 3) * 4 + (x & 3), and ditherRows copies the
// same entries into its lane-broadcast layout.
constexpr GLfloat __glDitherTable4x4[16] = {
    -0.46875f, 0.03125f,  -0.34375f, 0.15625f,  0.28125f, -0.21875f, 0.40625f, -0.09375f,
    -0.28125f, 0.21875f,  -0.40625f, 0.09375f,  0.46875f, -0.03125f, 0.34375f, -0.15625f,
};

namespace {

// The walk over the pixels of the current line.
struct Walk {
    GLint x, y;
    GLuint fraction;
    // Each step moves by (axialDx, axialDy), or by (diagDx, diagDy) on a carry. slope is the
    // signed amount added to the 1.31 fraction per pixel, and fraction stays in [0, 2^31) between
    // steps.
    GLint slope, axialDx, axialDy, diagDx, diagDy;
    explicit Walk(const GlSpanState* s)
        : x(s->lineX), y(s->lineY), fraction(s->lineFraction), slope(s->lineSlope), axialDx(s->lineAxialDx),
          axialDy(s->lineAxialDy), diagDx(s->lineDiagDx), diagDy(s->lineDiagDy) {}
    // True for a diagonal step.
    bool step() {
        // With slope 2^30 and fraction 0, the first step gives 2^30 (axial) and the second 2^31
        // (sign set: diagonal, fraction back to 0), so every second step is diagonal. A negative
        // slope sets the sign bit by borrowing, whenever fraction was below |slope|.
        fraction += (GLuint)slope;
        if ((GLint)fraction < 0) {
            // Clearing the carry keeps fraction below 2^31, so the next step's sign test is again
            // a clean carry check.
            fraction &= 0x7FFFFFFFu;
            x += diagDx, y += diagDy;
            return true;
        }
        x += axialDx, y += axialDy;
        return false;
    }
};

// A buffer address stepped with the walk.
struct Cursor {
    uint8_t* p;
    GLint axial, diag;
    Cursor() : p(nullptr), axial(0), diag(0) {}
    Cursor(const GlBufferObject* b, const GlContext* gc) {
        const GlSpanState* s = &gc->span;
        const GLint es = (GLint)b->elementSize;
        // The element at the line's first pixel. axial and diag are the byte offsets of the two
        // step kinds, built as rows times stride plus columns times element size; a step (-1, +1)
        // in a 2-byte buffer adds stride - 2.
        p = __glBufferAddress(b, gc, s->lineX, s->lineY);
        axial = s->lineAxialDy * b->stride + s->lineAxialDx * es;
        diag = s->lineDiagDy * b->stride + s->lineDiagDx * es;
    }
    void step(bool d) { p += d ? diag : axial; }
};

inline GLuint wordCount(GLint n) { return (GLuint)(n + 31) >> 5; }

inline bool allWordsDead(const GlSpanState* s) {
    const GLuint* w = s->lineCoverage;
    for (GLuint i = 0, n = wordCount(s->linePixelCount); i < n; i++)
        if (w[i]) return false;
    return true;
}

// Runs a per-pixel test over the line. P provides test(i, x, y) (true: the
// pixel lives) and step(diagonal). List A writes every coverage word and
// returns whether it killed a pixel; list B tests live pixels only and
// returns whether none is left. Groups of 32 pixels: the bits shift in from
// the right.
template <bool Masked, typename P>
GLuint testPixels(GlContext* gc, P& pixel) {
    // Covers linePixelCount pixels from the line's first pixel, so the coverage words need room
    // for wordCount of them, a number GL_LINE_SECTION_PIXELS bounds.
    GlSpanState* s = &gc->span;
    const GLint n = s->linePixelCount;
    GLuint* words = s->lineCoverage;
    Walk w(s);
    GLuint alive = 0, killed = 0;
    for (GLint base = 0; base < n; base += 32) {
        // The last group may be short: for n = 70 the groups hold 32, 32 and 6 pixels, and the
        // last tail is 26.
        const GLint m = n - base < 32 ? n - base : 32;
        const GLuint tail = 32u - (GLuint)m;
        GLuint bits = 0;
        if (Masked) {
            const GLuint in = words[base >> 5];
            for (GLint j = 0; j < m; j++) {
                // Pixel j of the group is bit 31 - j of its word, the same place the writers test
                // with 0x80000000 >> (i & 31).
                const GLuint live = in >> (31 - j) & 1u;
                // A dead pixel is not tested, so stages with side effects (stencil updates,
                // coverage scaling of the colour) touch only live pixels. The walk and the stage's
                // own cursors still step past it.
                bits = bits << 1 | (live && pixel.test(base + j, w.x, w.y));
                pixel.step(w.step());
            }
        } else {
            for (GLint j = 0; j < m; j++) {
                bits = bits << 1 | (GLuint)pixel.test(base + j, w.x, w.y);
                pixel.step(w.step());
            }
            // The low m bits, all set, XOR the result are nonzero exactly when some pixel of the
            // group failed: m = 3 and bits 101 give 010.
            killed |= bits ^ (0xFFFFFFFFu >> tail);
        }
        // Left-aligns the group so its first pixel lands in bit 31 and the unused tail bits are
        // zero.
        bits = tail < 32 ? bits << tail : 0;
        words[base >> 5] = bits;
        alive |= bits;
    }
    // List B reports 1 only when no live pixel is left. A partial kill therefore leaves the runner
    // on list B with the words updated.
    if (Masked) {
        if (alive) return 0;
        s->lineAllDead = 1;
        return 1;
    }
    // List A marks the line dead when every pixel failed. The runners check this through lineDead
    // and stop before later stages.
    if (!alive) s->lineAllDead = 1;
    return killed != 0;
}

// testPixels pixel by pixel, each coverage bit set or cleared on its own:
// the stages' twins walk the line with it.
template <bool Masked, typename P>
GLuint testEachPixel(GlContext* gc, P& pixel) {
    GlSpanState* s = &gc->span;
    const GLint n = s->linePixelCount;
    GLuint* words = s->lineCoverage;
    Walk w(s);
    GLint killed = 0;
    GLuint bits = 0;
    for (GLint i = 0; i < n; i++) {
        const GLuint bit = 0x80000000u >> (i & 31);
        if (Masked) {
            // Clears a bit only for a live pixel that fails. Dead pixels are neither tested nor
            // changed, as in testPixels.
            if ((words[i >> 5] & bit) && !pixel.test(i, w.x, w.y)) words[i >> 5] &= ~bit;
        } else {
            if (pixel.test(i, w.x, w.y)) bits |= bit;
            else killed++;
            // The word is stored at its 32nd pixel or at the line's last pixel, so a short last
            // word gets zeros in its unused bits.
            if ((i & 31) == 31 || i == n - 1) words[i >> 5] = bits, bits = 0;
        }
        pixel.step(w.step());
    }
    if (Masked) {
        // The per-bit clears keep no running total, so the words are rescanned to see whether any
        // pixel still lives.
        if (!allWordsDead(s)) return 0;
        s->lineAllDead = 1;
        return 1;
    }
    if (killed == n) s->lineAllDead = 1;
    return killed != 0;
}

// ---- Window clip box.

struct ClipPixel {
    GLint x0, y0, x1, y1;
    // clipBox holds x0, y0, x1, y1. The box is half-open, so columns x1 and rows y1 count as
    // outside.
    explicit ClipPixel(const GlSpanState* s) : x0(s->clipBox[0]), y0(s->clipBox[1]), x1(s->clipBox[2]), y1(s->clipBox[3]) {}
    bool inside(GLint x, GLint y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    bool test(GLint, GLint x, GLint y) const { return inside(x, y); }
    void step(bool) {}
};

// The last pixel in closed form: the number of carries over n - 1 steps.
void lastPixel(const GlSpanState* s, GLint* x, GLint* y) {
    // 64-bit arithmetic, because steps * slope can reach about 2047 * 2^31 for a full section,
    // beyond 32 bits.
    const int64_t steps = s->linePixelCount - 1;
    // A negative slope borrows where a positive one carries, so the fraction is mirrored about
    // 2^31 - 1 and the slope's magnitude is used. The condition fraction < |slope| then becomes f
    // + |slope| >= 2^31.
    const int64_t f = s->lineSlope >= 0 ? (int64_t)s->lineFraction : 0x7FFFFFFFLL - (int64_t)s->lineFraction;
    const int64_t slope = s->lineSlope >= 0 ? s->lineSlope : -(int64_t)s->lineSlope;
    // Five pixels with slope 2^30 and fraction 0 give (0 + 4 * 2^30) >> 31 = 2 diagonal and 2
    // axial steps, the same as Walk takes.
    const GLint carries = (GLint)((f + steps * slope) >> 31);
    const GLint axial = (GLint)steps - carries;
    *x = s->lineX + axial * s->lineAxialDx + carries * s->lineDiagDx;
    *y = s->lineY + axial * s->lineAxialDy + carries * s->lineDiagDy;
}

// ---- Stencil and depth.

enum { ST_TEST = 1, ST_DEPTH = 2, ST_ZOPS = 4 };

// The depth test through the table entry (the stored value as
// __glDepthStored makes it), or inlined: DepthWord<F, Write, W>, walking the
// stored value's source as __glDepthWalkValue and __glDepthWalkStep define it.
struct DepthCall {
    // The entry in procs.depthTestSpan, called once per pixel with the stored-form value and the
    // depth word's address. A nonzero result means the pixel passes.
    GlDepthSpanProc test;
    const GlDepthBuffer* db;
    GLuint z, zStep;
    DepthCall(const GlContext* gc, const GlDepthBuffer* d)
        : test(gc->procs.depthTestSpan), db(d), z(gc->span.spanZ), zStep((GLuint)gc->span.zDx) {}
    bool pass(void* word) const { return test(__glDepthStored(db, z), word) != 0; }
    void step() { z += zStep; }
};

// Shift: the buffer's depthShift when known (-1: read from the buffer).
template <int F, int Write, typename W, int Shift = -1>
struct DepthWord {
    // a is the walked source value, advanced by aStep per pixel. The value compared is generation
    // plus a shifted right by shift.
    GLuint a, aStep, generation, shift;
    DepthWord(const GlContext* gc, const GlDepthBuffer* db)
        : a(__glDepthWalkValue(db, gc->span.spanZ)), aStep(__glDepthWalkStep(db, gc->span.zDx)),
          generation(db->generation), shift(db->depthShift) {}
    bool pass(void* word) const {
        // With Shift fixed at compile time the buffer's depthShift is not read; -1 uses the value
        // copied from the buffer.
        const GLuint v = generation + (a >> (Shift < 0 ? shift : (GLuint)Shift));
        return __glDepthTestWord<F, Write, W>(v, word) != 0;
    }
    void step() { a += aStep; }
};

template <int Kind, typename Depth>
struct DepthStencilPixel {
    Cursor stencil, depth;
    const uint8_t *testTable, *failTable, *zfailTable, *zpassTable;
    GLuint entryMask;
    Depth depthTest;
    explicit DepthStencilPixel(GlContext* gc) : depthTest(gc, &gc->fb.depth) {
        GlStencilBuffer* sb = &gc->fb.stencil;
        if (Kind & (ST_TEST | ST_ZOPS)) stencil = Cursor(&sb->buf, gc);
        if (Kind & ST_DEPTH) depth = Cursor(&gc->fb.depth.buf, gc);
        testTable = sb->testTable, failTable = sb->failOpTable;
        zfailTable = sb->depthFailOpTable, zpassTable = sb->depthPassOpTable;
        // The stencil value is masked with entries - 1 before the test-table lookup.
        entryMask = sb->entries ? sb->entries - 1 : 0;
    }
    bool test(GLint, GLint, GLint) {
        uint8_t* sp = stencil.p;
        if (Kind & ST_TEST) {
            // A stencil failure applies the fail operation and kills the pixel before any depth
            // compare, so its depth word is left alone.
            if (!testTable[*sp & entryMask]) {
                *sp = failTable[*sp];
                return false;
            }
        }
        bool pass = true;
        if (Kind & ST_DEPTH) pass = depthTest.pass(depth.p);
        // Only forms with ST_ZOPS update the stencil from the depth result. With ST_ZOPS alone,
        // pass stays true, so every pixel that reaches here takes the depth-pass operation.
        if (Kind & ST_ZOPS) *sp = pass ? zpassTable[*sp] : zfailTable[*sp];
        return pass;
    }
    void step(bool d) {
        if (Kind & (ST_TEST | ST_ZOPS)) stencil.step(d);
        if (Kind & ST_DEPTH) depth.step(d);
        depthTest.step();
    }
};

// List A of the depth test alone: testPixels with the depth address and the
// walk's fraction the only state stepped.
template <typename Depth>
GLuint depthOnly(GlContext* gc) {
    GlSpanState* s = &gc->span;
    Depth depth(gc, &gc->fb.depth);
    const Cursor c(&gc->fb.depth.buf, gc);
    uint8_t* p = c.p;
    // A diagonal step is taken as an axial step plus the extra diag - axial. Each pixel adds
    // axial, and only carries add the difference.
    const GLint axial = c.axial, diag = c.diag - c.axial;
    GLuint fraction = s->lineFraction;
    const GLuint slope = (GLuint)s->lineSlope;
    const GLint n = s->linePixelCount;
    GLuint* words = s->lineCoverage;
    GLuint alive = 0, killed = 0;
    for (GLint base = 0; base < n; base += 32) {
        const GLint m = n - base < 32 ? n - base : 32;
        const GLuint tail = 32u - (GLuint)m;
        GLuint bits = 0;
        for (GLint j = m; j; j--) {
            bits = bits << 1 | (GLuint)depth.pass(p);
            depth.step();
            p += axial;
            fraction += slope;
            if ((GLint)fraction < 0) {
                fraction &= 0x7FFFFFFFu;
                p += diag;
            }
        }
        killed |= bits ^ (0xFFFFFFFFu >> tail);
        bits = tail < 32 ? bits << tail : 0;
        words[base >> 5] = bits;
        alive |= bits;
    }
    if (!alive) s->lineAllDead = 1;
    return killed != 0;
}

template <int Kind, bool Masked, typename Depth>
GLuint runDepthStencil(GlContext* gc) {
    // Only the unmasked depth-only stage gets the hand-written loop. Stencil kinds and list B go
    // through DepthStencilPixel and testPixels.
    if (Kind == ST_DEPTH && !Masked) return depthOnly<Depth>(gc);
    DepthStencilPixel<Kind, Depth> pixel(gc);
    return testPixels<Masked>(gc, pixel);
}

// The twin of the depth stages: procs.depthTestSpan called pixel by pixel.
template <int Kind, bool Masked>
GLuint GLPROC depthStencilCalled(GlContext* gc) {
    DepthStencilPixel<Kind, DepthCall> pixel(gc);
    return testEachPixel<Masked>(gc, pixel);
}

template <int Kind, bool Masked, typename W, int Write, int Shift>
GLuint depthByFunction(GlContext* gc, GLint f) {
    // f is the entry's position within its group of eight. Functions 1 to 7 get the comparison
    // inlined; any other f, 0 included, calls the table entry through DepthCall.
    switch (f) {
    case 1: return runDepthStencil<Kind, Masked, DepthWord<1, Write, W, Shift>>(gc);
    case 2: return runDepthStencil<Kind, Masked, DepthWord<2, Write, W, Shift>>(gc);
    case 3: return runDepthStencil<Kind, Masked, DepthWord<3, Write, W, Shift>>(gc);
    case 4: return runDepthStencil<Kind, Masked, DepthWord<4, Write, W, Shift>>(gc);
    case 5: return runDepthStencil<Kind, Masked, DepthWord<5, Write, W, Shift>>(gc);
    case 6: return runDepthStencil<Kind, Masked, DepthWord<6, Write, W, Shift>>(gc);
    case 7: return runDepthStencil<Kind, Masked, DepthWord<7, Write, W, Shift>>(gc);
    }
    return runDepthStencil<Kind, Masked, DepthCall>(gc);
}

// The depth test alone on list A (the common stage) with the shift of the
// buffer's kind (16 in 16-bit words, 0 or 7 in 32-bit words) as a constant.
template <int Kind, bool Masked, typename W, int Write>
GLuint depthByShift(GlContext* gc, GLint f) {
    // A constant shift is used only for the depth-only list A form: 16 for 16-bit words, 0 or 7
    // for 32-bit words. Every other case reads depthShift at each pixel.
    if (Kind == ST_DEPTH && !Masked) {
        const GLuint shift = gc->fb.depth.depthShift;
        if (sizeof(W) == 2 && shift == 16) return depthByFunction<Kind, Masked, W, Write, 16>(gc, f);
        if (sizeof(W) == 4 && shift == 0) return depthByFunction<Kind, Masked, W, Write, 0>(gc, f);
        if (sizeof(W) == 4 && shift == 7) return depthByFunction<Kind, Masked, W, Write, 7>(gc, f);
    }
    return depthByFunction<Kind, Masked, W, Write, -1>(gc, f);
}

// The entry's index in __glDepthTestTable (the one its picker would choose
// first), -1 for another procedure.
GLint depthTestIndex(const GlContext* gc) {
    const GlDepthSpanProc t = gc->procs.depthTestSpan;
    const GlDepthBuffer* db = &gc->fb.depth;
    // The likely index for the buffer's compare function, write mask and depth bits. It is tried
    // first so the common case needs a single compare; failing that, the first of 32 entries that
    // matches wins.
    const GLint guess = __glDepthTestIndex(db->compareFunc, gc->depth.writeMask, db->buf.bits);
    if (__glDepthTestTable[guess] == t) return guess;
    for (GLint i = 0; i < 32; i++)
        if (__glDepthTestTable[i] == t) return i;
    return -1;
}

// Depth stages: the table's tests inlined, any other entry called.
template <int Kind, bool Masked>
GLuint GLPROC depthStencilStage(GlContext* gc) {
    // Stencil-only kinds never compare depth, so the called form costs them nothing extra.
    if (!(Kind & ST_DEPTH)) return runDepthStencil<Kind, Masked, DepthCall>(gc);
    const GLint index = depthTestIndex(gc);
    if (index < 0) return runDepthStencil<Kind, Masked, DepthCall>(gc);
    // The index splits as group * 8 + function: index 10 gives group 1 and function 2.
    const GLint f = index & 7;
    // Groups 0 and 1 use 16-bit words with Write 1 and 0. Group 2 uses 32-bit words with Write 1,
    // and group 3 (or anything above) uses 32-bit words with Write 0.
    switch (index >> 3) {
    case 0: return depthByShift<Kind, Masked, uint16_t, 1>(gc, f);
    case 1: return depthByShift<Kind, Masked, uint16_t, 0>(gc, f);
    case 2: return depthByShift<Kind, Masked, uint32_t, 1>(gc, f);
    default: return depthByShift<Kind, Masked, uint32_t, 0>(gc, f);
    }
}

// ---- Antialias coverage.

struct CoveragePixel {
    GlContext* gc;
    GLfloat along, across, half, lengthEnd;
    GLfloat alongAxial, alongDiag, acrossAxial, acrossDiag;
    GLfloat stippleOffset, stippleScale;
    GLuint pattern;
    bool stipple, rgba;
    // along is the distance along the line and across the signed distance from its centre. Both
    // are stepped per pixel, dead or alive, by the set-up's axial and diagonal increments.
    explicit CoveragePixel(GlContext* c) : gc(c) {
        const GlSpanState* s = &gc->span;
        along = s->lineAlong, across = s->lineAcross;
        const GLfloat width = gc->line.widthQuantized > 0.0f ? gc->line.widthQuantized : 1.0f;
        // Pixels within half of the centre get full coverage, which then falls linearly to 0 over
        // one more pixel. Width 3 gives half 1, and across 1.25 gives 1 + 1 - 1.25 = 0.75; a
        // quantized width of 0 or less counts as 1.
        half = (width - 1.0f) * 0.5f;
        // Past lengthEnd the coverage is scaled by lengthEnd + 1 - along, which falls to 0 one
        // pixel further on.
        lengthEnd = s->lineLength - 0.5f;
        alongAxial = s->lineAlongAxial, alongDiag = s->lineAlongDiag;
        acrossAxial = s->lineAcrossAxial, acrossDiag = s->lineAcrossDiag;
        stipple = (gc->rasterFlags & GL_RF_LINE_STIPPLE) != 0;
        stippleOffset = s->lineStippleOffset, stippleScale = s->lineStippleScale;
        pattern = gc->line.stipplePattern;
        rgba = (gc->rasterFlags & GL_RF_RGBA) != 0;
    }
    GLfloat patternBit(GLfloat k) const { return (GLfloat)((pattern >> ((GLint)(k * stippleScale) & 15)) & 1); }
    bool test(GLint i, GLint, GLint) {
        GLfloat cov = 1.0f;
        if (across > half) cov = half + 1.0f - across;
        else if (-half > across) cov = half + across + 1.0f;
        if (cov < 0.0f) return false;
        // Near the start the coverage is scaled by 0.5 + along: along 0 gets half, and along -0.5
        // gets none.
        if (along < 0.5f) cov *= 0.5f + along;
        else if (lengthEnd < along) cov *= lengthEnd + 1.0f - along;
        if (cov < 0.0f) return false;
        if (stipple) {
            const GLfloat st = (along > 0.5f ? along : 0.5f) + stippleOffset;
            // k is the floor of st, since truncation is corrected by one for negative
            // non-integers: st = -1.25 gives k = -2 and frac 0.75.
            const GLfloat k = (GLfloat)(GLint)st - (st < 0.0f && (GLfloat)(GLint)st != st ? 1.0f : 0.0f);
            const GLfloat frac = st - k;
            // Blends the two neighbouring pattern bits by the fraction: st = 2.25 gives 0.75 * bit
            // 2 + 0.25 * bit 3, so a stipple edge fades over one pattern position.
            cov *= (1.0f - frac) * patternBit(k) + frac * patternBit(k + 1.0f);
        }
        if (cov == 0.0f) return false;
        // Coverage is applied to the pixel's colour in place (alpha for RGBA, the index through
        // __glIndexCoverage otherwise), so later stages and writers see the changed colour.
        GLfloat* c = gc->span.lineColors[i];
        if (rgba) c[3] *= cov;
        else c[0] = __glIndexCoverage(c[0], cov);
        return true;
    }
    void step(bool d) {
        along += d ? alongDiag : alongAxial;
        across += d ? acrossDiag : acrossAxial;
    }
};

// ---- Writers.

// Nearest integer by the 1.5 * 2^23 bias (ties to even).
inline GLint roundBias(GLfloat v) { return (GLint)(__glFloatBits(v + 12582912.0f) & 0x7FFFFF) - 0x400000; }

inline GLfloat ditherAt(GLint x, GLint y) { return __glDitherTable4x4[(y & 3) * 4 + (x & 3)]; }

// Writes value(i, x, y) at each (live) pixel of the draw buffer.
template <bool Masked, typename T, typename V>
GLuint writePixels(GlContext* gc, V value) {
    GlSpanState* s = &gc->span;
    Cursor c(&s->spanColorBuffer->buf, gc);
    const GLuint* words = s->lineCoverage;
    Walk w(s);
    for (GLint i = 0, n = s->linePixelCount; i < n; i++) {
        // value is called only for pixels that are written, so per-pixel work for dead pixels is
        // skipped, while the cursor still steps for every pixel. Writers never kill, so they
        // return 0.
        if (!Masked || (words[i >> 5] & (0x80000000u >> (i & 31)))) *(T*)c.p = value(i, w.x, w.y);
        c.step(w.step());
    }
    return 0;
}

enum { W_FLAT, W_PER_PIXEL, W_FLAT_DITHER, W_PER_PIXEL_DITHER };

template <int Mode, bool Masked>
GLuint GLPROC storeIndex8(GlContext* gc) {
    GLfloat(*colors)[4] = gc->span.lineColors;
    // Rounded once; W_FLAT stores this byte at every pixel, and only the other modes clamp to
    // 0..255.
    const uint8_t flat = (uint8_t)roundBias(colors[0][0]);
    return writePixels<Masked, uint8_t>(gc, [&](GLint i, GLint x, GLint y) -> uint8_t {
        GLfloat v = (Mode == W_PER_PIXEL || Mode == W_PER_PIXEL_DITHER) ? colors[i][0] : colors[0][0];
        if (Mode == W_FLAT) return flat;
        if (Mode == W_FLAT_DITHER || Mode == W_PER_PIXEL_DITHER) v += ditherAt(x, y);
        const GLint r = roundBias(v);
        // v = 255.7 rounds to 256 and is stored as 255; v = -0.6 rounds to -1 and is stored as 0.
        return (uint8_t)(r < 0 ? 0 : r > 255 ? 255 : r);
    });
}

// Red, green and blue rounded, kept in their fields.
inline uint16_t pack16(const GlColorBuffer* cb, const GLfloat* c, GLfloat offset) {
    GLuint v = 0;
    for (int k = 0; k < 3; k++) {
        // Components are rounded as they are, so they are already in each field's units. With
        // maxima 31, 63, 31 and shifts 11, 5, 0, the colour (31.2, 10.6, -2) packs to 31 << 11 |
        // 11 << 5 | 0.
        GLint r = roundBias(c[k] + offset);
        const GLint top = (GLint)cb->maximum[k];
        r = r < 0 ? 0 : r > top ? top : r;
        v |= (GLuint)r << cb->shift[k];
    }
    return (uint16_t)v;
}

// Pixel by pixel through pack16: the writer of any layout and the twin of storeRgb16.
template <int Mode, bool Masked>
GLuint GLPROC storeRgb16PerPixel(GlContext* gc) {
    const GlColorBuffer* cb = gc->span.spanColorBuffer;
    GLfloat(*colors)[4] = gc->span.lineColors;
    const uint16_t flat = pack16(cb, colors[0], 0.0f);
    return writePixels<Masked, uint16_t>(gc, [&](GLint i, GLint x, GLint y) -> uint16_t {
        if (Mode == W_FLAT) return flat;
        return pack16(cb, colors[i], Mode == W_PER_PIXEL_DITHER ? ditherAt(x, y) : 0.0f);
    });
}

// The dither values broadcast to four lanes, at (x & 3) * 16 + (y & 3) * 128
// bytes: a walk steps that offset by adding and masking with DITHER_BITS (the
// gap at bit 6 takes the carry of x).
struct DitherRows {
    // Indexed [y][x][lane] with only x 0 to 3 filled. The zero entries 4 to 7 pad each row to 128
    // bytes, so y sits at bit 7 of the byte offset and x's carry at bit 6; all four lanes of an
    // entry hold the same value.
    alignas(16) GLfloat v[4][8][4];
};
constexpr DitherRows ditherRows() {
    DitherRows r = {};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            for (int k = 0; k < 4; k++) r.v[y][x][k] = __glDitherTable4x4[y * 4 + x];
    return r;
}
constexpr DitherRows kDitherRows = ditherRows();
// Keeps bits 4-5 (x) and 7-8 (y). x = 3 (offset 48) stepped by +1 (16) gives 64, which is bit 6
// and masks to x = 0 with y untouched. ditherOffset(-1, 0) = 48 likewise takes x = 1 (16) to 64,
// then 0.
enum { DITHER_BITS = 0x1B0 };
inline GLuint ditherOffset(GLint x, GLint y) { return (GLuint)(x & 3) << 4 | (GLuint)(y & 3) << 7; }

// pack16 of four lanes (red, green, blue; alpha multiplied by 0): the bias
// rounding per lane, the clamp on words (saturation keeps the sign), the
// fields shifted and summed by a multiply-add (the sum of disjoint fields is
// their OR; 2^15 taken as -2^15 gives the same low 16 bits). For buffers
// whose fields start in the low 16 bits, do not overlap and have maxima below 2^15.
struct Pack16 {
    __m128i top, scale;
    bool fits;
    explicit Pack16(const GlColorBuffer* cb) {
        const GLuint* m = cb->mask;
        fits = !(m[0] & m[1]) && !(m[0] & m[2]) && !(m[1] & m[2]);
        // Shifts past 15 would fall outside the 16-bit scale lanes, and maxima at or above 2^15
        // would turn negative in the signed 16-bit clamp. The multiply-add sums fields, which
        // matches an OR only for disjoint masks.
        for (int k = 0; k < 3; k++) fits = fits && cb->shift[k] < 16 && cb->maximum[k] < 0x8000;
        top = _mm_setr_epi16((short)cb->maximum[0], (short)cb->maximum[1], (short)cb->maximum[2], 0, 0, 0, 0, 0);
        scale = _mm_setr_epi16((short)(1u << (cb->shift[0] & 15)), (short)(1u << (cb->shift[1] & 15)),
                               (short)(1u << (cb->shift[2] & 15)), 0, 0, 0, 0, 0);
    }
    uint16_t pack(__m128 v) const {
        // The same bias rounding as roundBias, done per lane: after adding 1.5 * 2^23, the rounded
        // integer sits in the low mantissa bits, offset by 2^22.
        __m128i i = _mm_castps_si128(_mm_add_ps(v, _mm_set1_ps(12582912.0f)));
        i = _mm_sub_epi32(_mm_and_si128(i, _mm_set1_epi32(0x7FFFFF)), _mm_set1_epi32(0x400000));
        i = _mm_packs_epi32(i, i);
        // Clamps each field to [0, maximum] after signed saturation to 16 bits. Lanes 3 to 7 have
        // a top of 0, so alpha and the duplicate lanes become 0.
        i = _mm_min_epi16(_mm_max_epi16(i, _mm_setzero_si128()), top);
        // Adjacent lanes are multiplied by 1 << shift and added. Dword 0 holds r * 2^s0 + g *
        // 2^s1, dword 1 holds b * 2^s2 (alpha's scale is 0), and the rest hold 0.
        i = _mm_madd_epi16(i, scale);
        // Swaps dwords 0 and 1 and adds them, so dword 0 holds all three fields; its low 16 bits
        // are the pixel.
        i = _mm_add_epi32(i, _mm_shuffle_epi32(i, _MM_SHUFFLE(3, 2, 0, 1)));
        return (uint16_t)_mm_cvtsi128_si32(i);
    }
};

// Per-pixel colours: the address and the dither offset step with the walk.
template <int Mode, bool Masked>
GLuint GLPROC storeRgb16(GlContext* gc) {
    // A flat colour gains nothing from the vector path, so it uses the per-pixel writer's single
    // packed value.
    if (Mode == W_FLAT) return storeRgb16PerPixel<Mode, Masked>(gc);
    GlSpanState* s = &gc->span;
    const GlColorBuffer* cb = s->spanColorBuffer;
    const Pack16 packer(cb);
    // Layouts that Pack16 cannot represent fall back to pack16, pixel by pixel.
    if (!packer.fits) return storeRgb16PerPixel<Mode, Masked>(gc);
    const Cursor c(&cb->buf, gc);
    uint8_t* p = c.p;
    const GLint axial = c.axial, diag = c.diag - c.axial;
    const uint8_t* dither = (const uint8_t*)kDitherRows.v;
    GLuint d = ditherOffset(s->lineX, s->lineY);
    const GLuint dAxial = ditherOffset(s->lineAxialDx, s->lineAxialDy);
    // The subtraction may wrap, but after both additions d has grown by ditherOffset of the
    // diagonal step modulo 2^32, so the mask on the low bits gives the same result.
    const GLuint dDiag = ditherOffset(s->lineDiagDx, s->lineDiagDy) - dAxial;
    GLuint fraction = s->lineFraction;
    const GLint slope = s->lineSlope;
    const GLuint* words = s->lineCoverage;
    const GLfloat* colors = s->lineColors[0];
    const GLfloat* const end = colors + 4 * s->linePixelCount;
    for (GLuint i = 0; colors < end; i++, colors += 4) {
        if (!Masked || (words[i >> 5] & (0x80000000u >> (i & 31)))) {
            __m128 v = _mm_loadu_ps(colors);
            // d stays a multiple of 16 (its bits start at bit 4) and kDitherRows is 16-byte
            // aligned, as the aligned load requires.
            if (Mode == W_PER_PIXEL_DITHER) v = _mm_add_ps(v, _mm_load_ps((const GLfloat*)(dither + d)));
            *(uint16_t*)p = packer.pack(v);
        }
        p += axial;
        d += dAxial;
        fraction += (GLuint)slope;
        if ((GLint)fraction < 0) {
            fraction &= 0x7FFFFFFFu;
            p += diag;
            d += dDiag;
        }
        d &= DITHER_BITS;
    }
    return 0;
}

// The fragment walks with the line: its x and y step in place.
template <bool Masked>
GLuint GLPROC storeGeneric(GlContext* gc) {
    GlSpanState* s = &gc->span;
    GlColorBuffer* cb = s->spanColorBuffer;
    const auto store = cb->storeFragment;
    const GLuint* words = s->lineCoverage;
    GlFragment f = {s->lineX, s->lineY, s->spanZ, {0, 0, 0, 0}};
    GLuint fraction = s->lineFraction;
    const GLint slope = s->lineSlope;
    const GLint axialDx = s->lineAxialDx, axialDy = s->lineAxialDy;
    const GLint diagX = s->lineDiagDx - axialDx, diagY = s->lineDiagDy - axialDy;
    const GLfloat* c = s->lineColors[0];
    for (GLint i = 0, n = s->linePixelCount; i < n; i++, c += 4) {
        if (!Masked || (words[i >> 5] & (0x80000000u >> (i & 31)))) {
            _mm_storeu_ps(f.color, _mm_loadu_ps(c));
            store(cb, &f);
        }
        f.x += axialDx, f.y += axialDy;
        fraction += (GLuint)slope;
        if ((GLint)fraction < 0) {
            fraction &= 0x7FFFFFFFu;
            f.x += diagX, f.y += diagY;
        }
    }
    return 0;
}

// ---- Runners.

inline bool lineDead(const GlSpanState* s) { return s->lineAllDead || s->spanAllDead; }

// Runs stages [i, end): list A until a stage kills, then list B. Returns -1
// when the line died, 1 when some pixel was killed, 0 otherwise.
int runRange(GlContext* gc, GLint i, GLint end, bool masked) {
    GlSpanState* s = &gc->span;
    if (!masked) {
        for (; i < end; i++) {
            // List A stages run in order while none kills, and the first one that kills ends list
            // A. If that kill left no pixel alive, the run ends with -1.
            if (gc->lineStagesA[i](gc)) {
                if (lineDead(s)) return -1;
                masked = true;
                // Moves past the stage that killed, so list B starts at the next one. With stages
                // clip, depth and store, if clip kills some pixels, depth and store run from list
                // B.
                i++;
                break;
            }
        }
        if (!masked) return 0;
    }
    for (; i < end; i++) {
        GlSpanStageProc b = gc->lineStagesB[i];
        if (b && b(gc)) return -1;
    }
    return 1;
}

void startLine(GlContext* gc) {
    GlSpanState* s = &gc->span;
    s->spanColorBuffer = gc->drawBuffer;
    // Line and span pointers alias one work array and one set of coverage words, so span-side
    // stages and line stages see the same data.
    s->lineColors = s->spanColors = (GLfloat(*)[4])gc->spanWork[0];
    s->lineCoverage = s->spanCoverage = gc->coverageWords;
    s->lineAllDead = 0;
    s->spanAllDead = 0;
}

// Saved per-row values: the gradients' starts, which colour stages may advance.
struct RowStart {
    GLuint z;
    GLfloat fog, color[4];
    // Stages may advance z, fog and colour while walking a row. They are restored before each row
    // so every row starts from the same gradients.
    void save(const GlSpanState* s) { z = s->spanZ, fog = s->spanFog, memcpy(color, s->spanColor, sizeof color); }
    void restore(GlSpanState* s) const { s->spanZ = z, s->spanFog = fog, memcpy(s->spanColor, color, sizeof color); }
};

template <bool Masked>
void wideRows(GlContext* gc) {
    GlSpanState* s = &gc->span;
    const GLuint words = wordCount(s->linePixelCount);
    GLuint saved[GL_COVERAGE_WORDS];
    // Only the masked form arrives with coverage words, so they are saved to give each row the
    // same mask. In the unmasked form, list A writes fresh words for each row.
    if (Masked) memcpy(saved, s->lineCoverage, words * 4);
    RowStart start;
    start.save(s);
    const GLint x = s->lineX, y = s->lineY;
    // A y-major line three rows wide is run three times, at lineX, lineX + 1 and lineX + 2; an
    // x-major line widens in y instead.
    for (GLint row = 0; row < s->lineWidthRows; row++) {
        if (Masked && row) memcpy(s->lineCoverage, saved, words * 4);
        start.restore(s);
        s->lineAllDead = s->spanAllDead = 0;
        // Each row has its own stage run, so a row that dies does not stop the rows after it.
        const int r = runRange(gc, gc->lineClipIndex, gc->lineSplitIndex, Masked);
        // A dead row (-1) skips the after procedure. A row that lost pixels, or arrived masked,
        // gets the masked after procedure, which honours the coverage words.
        if (r >= 0) (r || Masked ? gc->procs.lineRowAfterMasked : gc->procs.lineRowAfter)(gc);
        if (s->lineYMajor) s->lineX++;
        else s->lineY++;
    }
    s->lineX = x, s->lineY = y;
    start.restore(s);
}

template <bool Masked>
void bothBuffers(GlContext* gc) {
    GlSpanState* s = &gc->span;
    const GLint n = s->linePixelCount;
    const GLuint words = wordCount(n);
    GLuint saved[GL_COVERAGE_WORDS];
    if (Masked) memcpy(saved, s->lineCoverage, words * 4);
    // The second work array keeps the colours because stages may change lineColors in place, as
    // the coverage stage does when it scales alpha.
    GLfloat(*copy)[4] = (GLfloat(*)[4])gc->spanWork[1];
    memcpy(copy, s->lineColors, (size_t)n * 16);
    GlColorBuffer* buffers[2] = {gc->fb.frontBuffer, gc->fb.backBuffer};
    for (int k = 0; k < 2; k++) {
        if (k) {
            // Before the back buffer, the colours (and, in the masked form, the coverage words)
            // are restored to what the front buffer's pass started with.
            memcpy(s->lineColors, copy, (size_t)n * 16);
            if (Masked) memcpy(s->lineCoverage, saved, words * 4);
        }
        s->spanColorBuffer = buffers[k];
        s->lineAllDead = s->spanAllDead = 0;
        // The result is ignored, so a pass that dies for the front buffer does not stop the back
        // buffer's pass.
        runRange(gc, gc->lineSplitIndex, gc->lineStageCount, Masked);
    }
    s->spanColorBuffer = gc->drawBuffer;
}

}  // namespace

extern "C" {

GLuint GLPROC __glLineStippleStage(GlContext* gc) {
    GlSpanState* s = &gc->span;
    const GLint n = s->linePixelCount;
    const GLuint pattern = gc->line.stipplePattern;
    const GLint repeat = gc->line.stippleRepeat > 0 ? gc->line.stippleRepeat : 1;
    GLuint* words = s->lineCoverage;
    // bit and count continue from lineStippleBit and lineStippleRepeat and are stored back at the
    // end, so the pattern runs on across segments and sections.
    GLint bit = s->lineStippleBit, count = s->lineStippleRepeat, killed = 0;
    GLuint bits = 0;
    for (GLint i = 0; i < n; i++) {
        // With repeat 2 and pattern bits 0 and 1 set to 1 and 0, pixels 0 and 1 live and pixels 2
        // and 3 are killed; a repeat of 0 or less counts as 1.
        if ((pattern >> bit) & 1) bits |= 0x80000000u >> (i & 31);
        else killed++;
        if (++count == repeat) count = 0, bit = (bit + 1) & 15;
        if ((i & 31) == 31 || i == n - 1) words[i >> 5] = bits, bits = 0;
    }
    s->lineStippleBit = bit, s->lineStippleRepeat = count;
    if (killed == n) s->lineAllDead = 1;
    return killed != 0;
}

GLuint GLPROC __glLineClipStage(GlContext* gc) {
    GlSpanState* s = &gc->span;
    ClipPixel pixel(s);
    GLint xl, yl;
    lastPixel(s, &xl, &yl);
    // A line whose first and last pixels are both inside the box passes whole without writing
    // coverage words. Returning 0 keeps the runner on list A, which does not read them.
    if (pixel.inside(s->lineX, s->lineY) && pixel.inside(xl, yl)) return 0;
    return testPixels<false>(gc, pixel);
}
GLuint GLPROC __glLineClipStageMasked(GlContext* gc) {
    ClipPixel pixel(&gc->span);
    return testPixels<true>(gc, pixel);
}

GLuint GLPROC __glLineStencilStage(GlContext* gc) { return depthStencilStage<ST_TEST, false>(gc); }
GLuint GLPROC __glLineStencilStageMasked(GlContext* gc) { return depthStencilStage<ST_TEST, true>(gc); }
GLuint GLPROC __glLineDepthStage(GlContext* gc) { return depthStencilStage<ST_DEPTH, false>(gc); }
GLuint GLPROC __glLineDepthStageMasked(GlContext* gc) { return depthStencilStage<ST_DEPTH, true>(gc); }
// The depth test plus the depth-pass and depth-fail stencil operations, with no stencil test.
GLuint GLPROC __glLineDepthStencilStage(GlContext* gc) { return depthStencilStage<ST_DEPTH | ST_ZOPS, false>(gc); }
GLuint GLPROC __glLineDepthStencilStageMasked(GlContext* gc) { return depthStencilStage<ST_DEPTH | ST_ZOPS, true>(gc); }
// No depth test runs, so every pixel takes the depth-pass stencil operation and none is killed.
GLuint GLPROC __glLineStencilOnlyStage(GlContext* gc) { return depthStencilStage<ST_ZOPS, false>(gc); }
GLuint GLPROC __glLineStencilOnlyStageMasked(GlContext* gc) { return depthStencilStage<ST_ZOPS, true>(gc); }

GLuint GLPROC __glLineCoverageStage(GlContext* gc) {
    CoveragePixel pixel(gc);
    return testPixels<false>(gc, pixel);
}
GLuint GLPROC __glLineCoverageStageMasked(GlContext* gc) {
    CoveragePixel pixel(gc);
    return testPixels<true>(gc, pixel);
}

GLuint GLPROC __glLineStoreGeneric(GlContext* gc) { return storeGeneric<false>(gc); }
GLuint GLPROC __glLineStoreGenericMasked(GlContext* gc) { return storeGeneric<true>(gc); }
GLuint GLPROC __glLineStoreIndex8Flat(GlContext* gc) { return storeIndex8<W_FLAT, false>(gc); }
GLuint GLPROC __glLineStoreIndex8FlatMasked(GlContext* gc) { return storeIndex8<W_FLAT, true>(gc); }
GLuint GLPROC __glLineStoreIndex8PerPixel(GlContext* gc) { return storeIndex8<W_PER_PIXEL, false>(gc); }
GLuint GLPROC __glLineStoreIndex8PerPixelMasked(GlContext* gc) { return storeIndex8<W_PER_PIXEL, true>(gc); }
GLuint GLPROC __glLineStoreIndex8FlatDither(GlContext* gc) { return storeIndex8<W_FLAT_DITHER, false>(gc); }
GLuint GLPROC __glLineStoreIndex8FlatDitherMasked(GlContext* gc) { return storeIndex8<W_FLAT_DITHER, true>(gc); }
GLuint GLPROC __glLineStoreIndex8PerPixelDither(GlContext* gc) { return storeIndex8<W_PER_PIXEL_DITHER, false>(gc); }
GLuint GLPROC __glLineStoreIndex8PerPixelDitherMasked(GlContext* gc) {
    return storeIndex8<W_PER_PIXEL_DITHER, true>(gc);
}
GLuint GLPROC __glLineStoreRgb16Flat(GlContext* gc) { return storeRgb16<W_FLAT, false>(gc); }
GLuint GLPROC __glLineStoreRgb16FlatMasked(GlContext* gc) { return storeRgb16<W_FLAT, true>(gc); }
GLuint GLPROC __glLineStoreRgb16PerPixel(GlContext* gc) { return storeRgb16<W_PER_PIXEL, false>(gc); }
GLuint GLPROC __glLineStoreRgb16PerPixelMasked(GlContext* gc) { return storeRgb16<W_PER_PIXEL, true>(gc); }
GLuint GLPROC __glLineStoreRgb16Dither(GlContext* gc) { return storeRgb16<W_PER_PIXEL_DITHER, false>(gc); }
GLuint GLPROC __glLineStoreRgb16DitherMasked(GlContext* gc) { return storeRgb16<W_PER_PIXEL_DITHER, true>(gc); }

GlSpanStageProc GLPROC __glLineStageTwin(GlSpanStageProc stage) {
    static const GlSpanStageProc twins[][2] = {
        {__glLineStoreRgb16PerPixel, storeRgb16PerPixel<W_PER_PIXEL, false>},
        {__glLineStoreRgb16PerPixelMasked, storeRgb16PerPixel<W_PER_PIXEL, true>},
        {__glLineStoreRgb16Dither, storeRgb16PerPixel<W_PER_PIXEL_DITHER, false>},
        {__glLineStoreRgb16DitherMasked, storeRgb16PerPixel<W_PER_PIXEL_DITHER, true>},
        {__glLineDepthStage, depthStencilCalled<ST_DEPTH, false>},
        {__glLineDepthStageMasked, depthStencilCalled<ST_DEPTH, true>},
        {__glLineDepthStencilStage, depthStencilCalled<ST_DEPTH | ST_ZOPS, false>},
        {__glLineDepthStencilStageMasked, depthStencilCalled<ST_DEPTH | ST_ZOPS, true>},
    };
    for (const auto& t : twins)
        if (t[0] == stage) return t[1];
    // Any stage not in the table, the flat 16-bit writers included, is its own twin.
    return stage;
}

void GLPROC __glRunLineStages(GlContext* gc) {
    startLine(gc);
    // Runs the stages below lineClipIndex; a line that dies there never reaches the after
    // procedure.
    const int r = runRange(gc, 0, gc->lineClipIndex, false);
    if (r < 0) return;
    (r ? gc->procs.lineStagesAfterMasked : gc->procs.lineStagesAfter)(gc);
}

// Exactly three stages, one buffer, one row.
void GLPROC __glRunLineStagesShort(GlContext* gc) {
    startLine(gc);
    GlSpanState* s = &gc->span;
    GlSpanStageProc* A = gc->lineStagesA;
    GlSpanStageProc* B = gc->lineStagesB;
    // runRange unrolled for three stages: list A until a stage kills, then list B for the rest. A
    // kill in the third stage leaves nothing more to run.
    if (!A[0](gc)) {
        if (!A[1](gc)) {
            A[2](gc);
            return;
        }
        if (lineDead(s)) return;
        B[2](gc);
        return;
    }
    // A kill in the first stage switches the second and third stages to list B; a null B[1] is
    // skipped, as in runRange.
    if (lineDead(s) || (B[1] && B[1](gc))) return;
    B[2](gc);
}

void GLPROC __glRunWideLineStages(GlContext* gc) { wideRows<false>(gc); }
void GLPROC __glRunWideLineStagesMasked(GlContext* gc) { wideRows<true>(gc); }
void GLPROC __glRunLineStagesBothBuffers(GlContext* gc) { bothBuffers<false>(gc); }
void GLPROC __glRunLineStagesBothBuffersMasked(GlContext* gc) { bothBuffers<true>(gc); }

}  // extern "C"
