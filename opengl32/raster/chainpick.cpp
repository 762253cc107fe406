// The triangle-procedure picker of the fast path: the switches, the choice
// of stages and the chain linked in the context's slots.

#include <stdlib.h>
#include "raster/chain.h"
#include "raster/chaintex.h"
#include "codegen/codegen.h"
#include "geometry/geometry.h"
#include "raster/triangle.h"
#include "raster/rectangle.h"

// Fast-path switches shared by every context; they are filled from the environment on the first
// pick and then kept.
GlFastPathSwitches __glFastPathSwitches;

namespace {

// A switch is on only when its variable parses as a nonzero decimal: "1" is on, while "0", "yes"
// or an unset variable are off.
bool switchOn(const char* name) {
    const char* v = getenv(name);
    return v && strtol(v, nullptr, 10) != 0;
}

void readSwitches() {
    GlFastPathSwitches* w = &__glFastPathSwitches;
    // The read flag makes the environment be consulted once, so later changes to the variables
    // have no effect.
    if (w->read) return;
    w->disableFastPath = switchOn("__GL_DISABLE_FASTPATH");
    w->nullTriangleRender = switchOn("__GL_NULL_TRIANGLE_RENDER");
    w->nullTriangleFill = switchOn("__GL_NULL_TRIANGLE_FILL");
    w->disableOg = switchOn("__GL_DISABLE_OG");
    w->genericStore = switchOn("__GL_GENERIC_STORE");
    w->genericSetup = switchOn("__GL_GENERIC_SETUP");
    w->disableRectangle = switchOn("__GL_DISABLE_RECTANGLE");
    w->read = 1;
}

// Blend code of a factor pair: 4 x source class + destination class, -1
// when the pair has no store stage.
GLint blendCode(GLenum src, GLenum dst) {
    GLint sc, dc;
    switch (src) {
    case GL_SRC_ALPHA: sc = 0; break;
    case GL_ONE_MINUS_SRC_ALPHA: sc = 1; break;
    case GL_SRC_ALPHA_SATURATE: sc = 2; break;
    default: return -1;
    }
    switch (dst) {
    case GL_ZERO: dc = 0; break;
    case GL_ONE: dc = 1; break;
    case GL_SRC_ALPHA: dc = 2; break;
    case GL_ONE_MINUS_SRC_ALPHA: dc = 3; break;
    default: return -1;
    }
    // Example: GL_SRC_ALPHA with GL_ONE_MINUS_SRC_ALPHA gives 4 x 0 + 3 = 3, which is kept.
    // GL_SRC_ALPHA with GL_SRC_ALPHA gives 2, which returns -1 and sends the pick to the generic
    // store.
    const GLint code = 4 * sc + dc;
    return code == 0 || code == 1 || code == 3 || code == 6 || code == 9 ? code : -1;
}

// The GL_BLEND environment colour as channel bytes (fields in the top bits).
void texEnvColorBytes(GlContext* gc, const GlColorBuffer* cb, bool dither) {
    const GLfloat* env = gc->texture.env.color;  // scaled by the colour maxima
    for (int k = 0; k < 4; ++k) {
        GLuint b;
        if (k == 3) {
            // Alpha uses the alphaScale already stored in gc->chain, so the caller must write
            // gc->chain before calling this.
            b = (GLuint)(GLint)(env[3] * gc->chain.alphaScale + 0.5f);
        } else {
            // n is the bit width of the channel maximum, with 8 for a zero maximum. A maximum of
            // 31 gives n = 5, so the value is multiplied by 2^3 = 8.
            const GLuint n = cb->maximum[k] ? 32 - (GLuint)__builtin_clz(cb->maximum[k]) : 8;
            b = (GLuint)(GLint)(env[k] * (GLfloat)(1u << (8 - n)) + 0.5f);
            // Under dither the byte is reduced by its top bits shifted down by n, before the clamp
            // to 255.
            if (dither) b -= b >> n;
        }
        gc->texEnvColorBytes[k] = (uint8_t)(b > 255 ? 255 : b);
    }
}

// Fog colour as channel bytes, and the fog index for the square table.
void fogValues(const GlContext* gc, const GlColorBuffer* cb, GlChainPick* pick) {
    // Fog colour bytes are filled only in RGBA; the fog index below is set in both modes.
    for (int k = 0; k < 3 && pick->rgba; ++k) {
        const GLuint n = 32 - (GLuint)__builtin_clz(cb->maximum[k]);
        const GLfloat v = gc->fog.color[k] * (GLfloat)(1u << (8 - n)) + 0.5f;
        // NaN or non-positive values become 0 and values above 255 become 255. For example, v =
        // 300.5 stores 255.
        pick->fogColorBytes[k] = (uint8_t)(!(v > 0.0f) ? 0 : v > 255.0f ? 255 : (GLint)v);
    }
    const GLfloat i = gc->fog.index;
    pick->fogIndex = !(i > 0.0f) ? 0 : i > 255.0f ? 255 : (GLint)i;
}

// The clip box must lie where the set-up's fixed-point coordinates reach.
bool clipBoxDecodable(const GlContext* gc) {
    const GLint* b = gc->span.clipBox;
    // Both corners must fall within 4096 .. 8192 on each axis, or the chain declines the state.
    return b[0] >= 4096 && b[1] >= 4096 && b[2] <= 8192 && b[3] <= 8192;
}

}  // namespace

// Returns GL_FALSE whenever the chain cannot draw the current state, leaving the procs it has not
// yet reached untouched. It returns GL_TRUE once every slot of the chain and the set-up procs are
// assigned.
extern "C" GLboolean GLPROC __glPickTriangleProcs(GlContext* gc) {
    readSwitches();
    const GlFastPathSwitches* w = &__glFastPathSwitches;
    if (w->disableFastPath) return GL_FALSE;
    GlContextProcs* p = &gc->procs;
    const GLuint F = gc->rasterFlags;
    // What the chain does not draw: antialiased polygons, buffers that want
    // the generic span operations, nothing to draw at all.
    if ((gc->enables.general & GL_EN_POLYGON_SMOOTH) || !p->runSpanStages ||
        (gc->arrays.flags & GL_ARRAY_HINT_6402) || !clipBoxDecodable(gc))
        return GL_FALSE;
    GlColorBuffer* cb = gc->drawBuffer;
    const bool drawsNone = !cb || gc->colorBuffer.drawBuffer == GL_NONE;
    if (cb && cb->needsSpanOps) return GL_FALSE;
    // With no draw buffer the format code is 0, and the drawsNone checks keep that code from
    // indexing the tables.
    const GLuint code = cb ? cb->formatCode : 0;

    GlChainPick pick = {};
    pick.flags = F;
    pick.rgba = (F & GL_RF_RGBA) != 0;
    pick.texScale[0] = pick.texScale[1] = 1.0f;
    pick.dither = (F & GL_RF_DITHER) != 0;
    pick.alphaScale = 255.0f;
    if (pick.rgba) {
        if (!drawsNone && (code >= GL_SPAN_FORMAT_CODES || !__glShadeProcTables[code])) return GL_FALSE;
        // Example: an alpha maximum of 15 gives alphaScale 17, so a field value of 15 maps to 255.
        if (cb && cb->mask[3]) pick.alphaScale = 255.0f / (GLfloat)cb->maximum[3];
        pick.alphaNeeded = (F & (GL_RF_BLEND | GL_RF_ALPHA_TEST)) ||
                           (cb && cb->mask[3] && gc->colorBuffer.colorWriteMask[3]);
    } else if (!drawsNone && code != GL_FORMAT_INDEX8) {
        return GL_FALSE;
    }
    // The index bias is 0x800 under dither and 0x8000 without it.
    pick.indexBias = pick.dither ? 0x800u : 0x8000u;
    // Published early so the texture hook and texEnvColorBytes see rgba, dither and alphaScale. It
    // is stored again after the stages are chosen.
    gc->chain = pick;

    // Stores.
    pick.genericStore = w->genericStore || code == GL_FORMAT_888 || gc->bothBuffers;
    // A polygon mode other than 2 on either face, polygon offset, or nicest fragment fog all need
    // the generic set-up.
    pick.genericSetup = w->genericSetup || (F & GL_RF_POLYGON_OFFSET) ||
                        ((F & GL_RF_FOG_FRAGMENT) && gc->hints.fog == GL_NICEST) ||
                        gc->polygonModeFront != 2 || gc->polygonModeBack != 2;
    pick.nothingWritten = drawsNone;
    if (F & GL_RF_WRITE_MASK) {
        if (pick.rgba) {
            const uint8_t* m = gc->colorBuffer.colorWriteMask;
            const bool any = m[0] || m[1] || m[2] || (cb && cb->mask[3] && m[3]);
            if (any) pick.genericStore = 1;
            else pick.nothingWritten = 1;
        } else if (gc->colorBuffer.indexWriteMask & cb->fullMask) {
            pick.genericStore = 1;
        } else {
            pick.nothingWritten = 1;
        }
    }
    // The default 3 is GL_COPY's logic-op index, because GL_COPY - GL_CLEAR is 3.
    GLint storeIndex = 3;
    if (F & GL_RF_LOGIC_OP) {
        storeIndex = (GLint)(gc->colorBuffer.logicOp - GL_CLEAR) & 15;
    } else if (pick.rgba && (F & GL_RF_BLEND)) {
        const GLint bc = blendCode(gc->colorBuffer.blendSrc, gc->colorBuffer.blendDst);
        if (bc < 0) pick.genericStore = 1;
        // Blend stores start at 32. An unsupported pair keeps index 32 but is routed to the
        // generic store.
        storeIndex = 32 + (bc < 0 ? 0 : bc);
    }
    if (pick.dither) storeIndex += 16;
    // Example: blend code 3 with dither and alpha needed gives 32 + 3 + 16 + 64 = 115. Index mode
    // later keeps only the low five bits.
    if (pick.alphaNeeded) storeIndex += 64;
    const GLuint separateFlags = pick.rgba ? GL_RF_FOG_FRAGMENT | GL_RF_ALPHA_TEST | GL_RF_BLEND | GL_RF_LOGIC_OP
                                           : GL_RF_INDEX_TEST | GL_RF_FOG_FRAGMENT | GL_RF_LOGIC_OP;
    // A separate store means colour is produced by the shade stage and written by a later store
    // stage, rather than by a single direct stage.
    pick.separateStore = pick.genericStore || (F & separateFlags);

    // Texture: the hook decides, or the generic path draws.
    if (F & GL_RF_TEXTURE) {
        if (pick.rgba && cb) texEnvColorBytes(gc, cb, pick.dither && !pick.separateStore);
        if (!__glPickChainTexture(gc, &pick)) return GL_FALSE;
    }
    // This reads pick.flags rather than F, so it follows whatever texture flag the hook left.
    const bool textured = (pick.flags & GL_RF_TEXTURE) != 0;

    // Colour stage index (RGBA) or feature code (colour index).
    const bool smooth = (F & GL_RF_SMOOTH_COLOR) != 0;
    GLint colorIndex;
    GlSpanProc shade, direct, store;
    if (pick.rgba) {
        // Bit 0 means alpha is needed or direct dithering, and bit 1 means smooth colour. Texture
        // adds texCode in bits 2-4 and 32 for texAlpha. For example, smooth, alpha needed, texCode
        // 2 and texAlpha give 1 | 2 | 8 | 32 = 43.
        colorIndex = ((pick.alphaNeeded || (pick.dither && !pick.separateStore)) ? 1 : 0) | (smooth ? 2 : 0);
        if (textured) colorIndex |= (pick.texCode & 7) << 2 | (pick.texAlpha ? 32 : 0);
        shade = drawsNone ? nullptr : __glShadeProcTables[code][colorIndex];
        direct = drawsNone || code == GL_FORMAT_888 ? nullptr : __glDirectProcTables[code][colorIndex];
        store = drawsNone || code == GL_FORMAT_888 ? nullptr : __glStoreProcTables[code][storeIndex];
    } else {
        colorIndex = (pick.dither ? 1 : 0) | (smooth ? 2 : 0) | (textured ? (pick.texCode & 3) << 2 : 0);
        shade = __glIndexShadeProcs[colorIndex];
        direct = __glIndexDirectProcs[colorIndex];
        store = __glIndexStoreProcs[storeIndex & 31];
    }
    // GL_REPLACE copied straight replaces the direct stage.
    if (pick.texStraight && direct)
        direct = __glPickStraightCopySpan((GLint)cb->buf.elementSize, (pick.flags & GL_RF_TEX_PERSPECTIVE) != 0);
    // With no specialised store, colour must go through shade plus the generic store.
    if (!store) pick.genericStore = pick.separateStore = 1;
    const GlSpanProc genericStore = drawsNone ? nullptr : __glGenericStoreProcs[code];
    const bool needShade = pick.separateStore || (F & (GL_RF_ALPHA_TEST | GL_RF_INDEX_TEST));
    // The stage checks apply only when pixels are written or a test runs; a chain that writes
    // nothing needs no store.
    if (!pick.nothingWritten || (F & (GL_RF_ALPHA_TEST | GL_RF_INDEX_TEST))) {
        if (needShade && !shade) return GL_FALSE;
        if (!pick.nothingWritten && !pick.separateStore && !direct) return GL_FALSE;
        if (!pick.nothingWritten && pick.genericStore && !genericStore) return GL_FALSE;
    }
    fogValues(gc, cb, &pick);
    gc->chain = pick;
    // The MMX whole fill runs no stage of the chain: the generated stages
    // wait until a walker of the chain is taken instead.
    const bool mmxFill = !w->disableOg && !w->nullTriangleFill && __glOgMmxFillServes(gc);
    if (!mmxFill) __glGenChainTexturedStage(gc);

    // Link the chain: each stage goes into the slot its predecessor calls.
    GlSpanProc* slot = &p->fillTriangle;
    // Each placed stage fills the current slot, and its successor slot becomes the next target.
    // The first stage lands in fillTriangle, the head that the span emitter calls, and a null next
    // ends the chain.
    auto place = [&slot](GlSpanProc stage, GlSpanProc* next) {
        *slot = stage;
        slot = next;
    };
    GlSpanProc* chain = p->spanChain;
    const bool fog = (F & GL_RF_FOG_FRAGMENT) != 0, nicest = gc->hints.fog == GL_NICEST;
    const GlSpanProc fogStage = pick.rgba ? (nicest ? __glSpanTest6 : __glSpanTest4)
                                          : (nicest ? __glSpanTest5 : __glSpanTest3);
    bool colorPlaced = false, fogPlaced = false;
    if (!gc->span.windowInside || (F & GL_RF_CLIP_LIST)) place(__glSpanWindowClip, &chain[GL_CHAIN_AFTER_CLIP]);
    if (F & GL_RF_POLYGON_STIPPLE) place(__glSpanStipple, &chain[GL_CHAIN_AFTER_STIPPLE]);
    // A test needs colour first, so shade is placed ahead of it. colorPlaced then stops the store
    // branch from placing shade a second time.
    if (pick.rgba && (F & GL_RF_ALPHA_TEST)) {
        place(shade, &chain[GL_CHAIN_AFTER_COLOR]);
        place(__glSpanTest1, &chain[GL_CHAIN_AFTER_ALPHA_TEST]);
        colorPlaced = true;
    } else if (!pick.rgba && (F & GL_RF_INDEX_TEST)) {
        place(shade, &chain[GL_CHAIN_AFTER_COLOR]);
        // In colour-index mode fog runs before the index test, since the test compares the fogged
        // index.
        if (fog) place(fogStage, &chain[GL_CHAIN_AFTER_FOG]), fogPlaced = true;
        place(__glSpanTest2, &chain[GL_CHAIN_AFTER_INDEX_TEST]);
        colorPlaced = true;
    }
    if (F & GL_RF_STENCIL) {
        place(__glSpanStencilTest, &chain[GL_CHAIN_AFTER_STENCIL_TEST]);
        p->stencilOps[0] = __glPickStencilOp(gc->stencil.failOp);
        p->stencilOps[1] = __glPickStencilOp(gc->stencil.depthFailOp);
        p->stencilOps[2] = __glPickStencilOp(gc->stencil.depthPassOp);
        for (GlSpanProc& op : p->stencilOps)
            if (!op) op = __glStencilOpKeep;
    }
    GlSpanProc* depthSlot = nullptr;
    // Depth costs nothing to skip when writes are off and every fragment passes GL_ALWAYS.
    if ((F & GL_RF_DEPTH) && (gc->depth.writeMask || gc->fb.depth.compareFunc != GL_ALWAYS)) {
        const GlSpanProc generated = mmxFill ? nullptr : __glGenDepthSpanCode(gc);
        // The depth stage's slot is remembered so that depth code generated later can replace it
        // in place.
        depthSlot = slot;
        place(generated ? generated : __glPickDepthSpanStage(gc), &chain[GL_CHAIN_AFTER_DEPTH]);
    }
    if (F & GL_RF_STENCIL) place(__glSpanStencil, &p->afterStencilUpdate);
    if (pick.nothingWritten) {
        place(__glNullSpanFill, nullptr);
    } else if (pick.separateStore) {
        if (!colorPlaced) place(shade, &chain[GL_CHAIN_AFTER_COLOR]);
        if (fog && !fogPlaced) place(fogStage, &chain[GL_CHAIN_AFTER_FOG]);
        if (!pick.genericStore) {
            place(store, nullptr);
        } else if (gc->bothBuffers) {
            // With both buffers, the generic store is reached through bufferStore after
            // __glSpanTest7.
            place(__glSpanTest7, &p->bufferStore);
            place(genericStore, nullptr);
        } else {
            place(genericStore, nullptr);
        }
    } else {
        place(direct, nullptr);
    }

    // The whole-triangle fill where the generator takes the state, else the
    // walker that runs the chain (always when the chain head is emptied).
    p->spanRoutine = w->disableOg || w->nullTriangleFill ? nullptr : __glGenSpanProc(gc, 0);
    if (!p->spanRoutine) {
        p->spanRoutine = __glGenSpanProc(gc, 1);
        // The chain is walked after all, so the stages deferred for the MMX fill are generated now
        // and swapped into their slots.
        if (mmxFill) {
            __glGenChainTexturedStage(gc);
            const GlSpanProc generated = depthSlot ? __glGenDepthSpanCode(gc) : nullptr;
            if (generated) *depthSlot = generated;
        }
    }
    GlTriangleProc setup = pick.genericSetup ? nullptr : __glGenSetupProc(gc, 0);
    p->renderTriangle = setup ? setup : __glGenericTriangle;
    // Flat shading with per-vertex fog fogs the provoking colour per vertex.
    if ((F & (GL_RF_FOG_VERTEX | GL_RF_SMOOTH)) == GL_RF_FOG_VERTEX) {
        p->setupTriangleWrapped = __glChainSetupTriangle;
        p->setupTriangle = __glSetupTriangleFlat;
    } else {
        p->setupTriangle = __glChainSetupTriangle;
    }
    // The null-render switches override the chosen procs last, and they also turn off the
    // rectangle fill.
    if (w->nullTriangleRender) p->renderTriangle = __glNullTriangleRender;
    if (w->nullTriangleFill) p->fillTriangle = __glNullSpanFill;
    const bool noRectangle = w->disableRectangle || w->nullTriangleRender || w->nullTriangleFill;
    gc->fillRectangle = noRectangle ? nullptr : __glPickRectangleFill(gc);
    return GL_TRUE;
}
