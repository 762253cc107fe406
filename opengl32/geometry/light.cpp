// Lighting: power tables and their cache, the enabled-light list, per-vertex
// RGBA and colour-index lighting, colour material and the per-vertex fog blend.

#include <math.h>
#include <stddef.h>
#include "core/stateutil.h"
#include "core/pickers.h"
#include "geometry.h"
#include "attrconv.h"

// ---- Power tables.

extern "C" void GLPROC __glAllocPowTableCache(GlContext* gc) {
    GlPowTableCache* c = &gc->lightingDerived.powCache;
    // Zeroing makes count 0 and every pool slot's refCount 0, which __glBuildPowTable reads as a
    // free slot; capacity is the only field set afterwards.
    memset(c, 0, sizeof *c);
    c->capacity = GL_POW_CACHE_SIZE;
}

// The pool lives inside the context, so freeing only resets the cache to the empty state the
// allocator leaves.
extern "C" void GLPROC __glFreePowTableCache(GlContext* gc) { __glAllocPowTableCache(gc); }

// Fills values[i] = (start + i*step)^n for i 0..255, where start is the point whose n-th power is
// 0.0007 and step spreads 255 intervals up to 1; scale is the inverse step, turning x - start into
// an index for __glPowLookup.
static void fillPowTable(GlPowTable* t, GLfloat n) {
    // For n = 2, x0 = sqrt(0.0007) ≈ 0.0265, so x0^2 = 0.0007; for n = 0 the table starts at 0 and
    // pow(x, 0) makes every entry 1.
    const double x0 = n != 0.0f ? pow(0.0007, 1.0 / (double)n) : 0.0;
    const double step = (1.0 - x0) / 255.0;
    t->start = (GLfloat)x0;
    t->scale = (GLfloat)(255.0 / (1.0 - x0));
    t->exponent = n;
    double x = x0;
    // x grows by repeated addition, so the last entries carry accumulated rounding and may differ
    // slightly from 1.
    for (int i = 0; i < GL_POW_TABLE_SIZE; i++, x += step) t->values[i] = (GLfloat)pow(x, (double)n);
}

// Index of exponent n in the sorted cache, or -(insertion index) - 1.
static int findPow(const GlPowTableCache* c, GLfloat n) {
    // Binary search over exponents[0, count), which stay in ascending order.
    int lo = 0, hi = c->count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // Exponents are matched by exact float equality, so values differing in any bit get
        // separate tables.
        if (c->exponents[mid] == n) return mid;
        if (c->exponents[mid] < n) lo = mid + 1;
        else hi = mid;
    }
    // With exponents {1, 8} and n = 4 the search ends at lo = 1 and returns -2, which the caller
    // turns back into insertion index 1 with -at - 1.
    return -lo - 1;
}

// A hit adds a reference to the cached table; a miss fills a free pool slot, inserts it at its
// sorted place and returns it with one reference owned by the caller, to be given back with
// __glReleasePowTable.
extern "C" GlPowTable* GLPROC __glBuildPowTable(GlContext* gc, GLfloat n) {
    GlPowTableCache* c = &gc->lightingDerived.powCache;
    int at = findPow(c, n);
    if (at >= 0) {
        // Only the caller's reference is added; the cache's own stays counted, so a released table
        // remains cached at refCount 1 for the next request of the same exponent.
        c->tables[at]->refCount++;
        return c->tables[at];
    }
    if (c->count >= GL_POW_CACHE_SIZE) {
        // Drop the first table only the cache holds.
        int drop = -1;
        for (int i = 0; i < c->count && drop < 0; i++)
            if (c->tables[i]->refCount == 1) drop = i;
        if (drop < 0) return nullptr;  // every table in use: at most 10 users, never reached
        // refCount 0 returns the evicted table's slot to the pool for the search below.
        c->tables[drop]->refCount = 0;
        for (int i = drop; i + 1 < c->count; i++) c->exponents[i] = c->exponents[i + 1], c->tables[i] = c->tables[i + 1];
        c->count--;
        // Removing an entry before the insertion point moves that point down one, so the position
        // is searched again.
        at = findPow(c, n);
    }
    // at is negative here (a miss), and -at - 1 is the index the new exponent belongs at.
    at = -at - 1;
    GlPowTable* t = nullptr;
    for (int i = 0; i < GL_POW_CACHE_SIZE && !t; i++)
        if (c->pool[i].refCount <= 0) t = &c->pool[i];
    fillPowTable(t, n);
    // Two references: one kept by the cache, one for the caller.
    t->refCount = 2;
    // Entries from at upwards shift up one place to keep exponents ascending.
    for (int i = c->count; i > at; i--) c->exponents[i] = c->exponents[i - 1], c->tables[i] = c->tables[i - 1];
    c->exponents[at] = n;
    c->tables[at] = t;
    c->count++;
    return t;
}

extern "C" void GLPROC __glReleasePowTable(GlContext*, GlPowTable* t) {
    if (t) t->refCount--;
}

extern "C" GLfloat GLPROC __glPowLookup(const GlPowTable* t, GLfloat x) {
    // Negative differences and NaN both fail s >= 0 and give 0, as the table treats values below
    // start.
    const GLfloat s = x - t->start;
    if (!(s >= 0.0f)) return 0.0f;
    // Adding 0.5 before truncation rounds to the nearest entry. For the n = 1 table (start 0.0007,
    // scale ≈ 255.18), x = 0.5 gives fi ≈ 127.9, entry 127, value ≈ 0.498.
    const GLfloat fi = s * t->scale + 0.5f;
    // Indices past the last entry give exactly 1, the value of x^n at x = 1.
    if (fi >= (GLfloat)GL_POW_TABLE_SIZE) return 1.0f;
    return t->values[(int)fi];
}

// ---- Small vector helpers.

static inline GLfloat dot3(const GLfloat* a, const GLfloat* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
static inline void normalize3(GLfloat* v) {
    const GLfloat len2 = dot3(v, v);
    // A zero vector stays zero instead of dividing by zero.
    if (len2 <= 0.0f) {
        v[0] = v[1] = v[2] = 0.0f;
    } else if (len2 != 1.0f) {
        const GLfloat inv = 1.0f / sqrtf(len2);
        v[0] *= inv, v[1] *= inv, v[2] *= inv;
    }
}
// Clamps c to [0, scale]; the colour scales are each channel's upper bound.
static inline GLfloat clampScale(GLfloat c, GLfloat scale) { return c <= 0.0f ? 0.0f : c >= scale ? scale : c; }

// Face 0 is the front material, any nonzero face the back.
static inline GlMaterial* faceMaterial(GlContext* gc, GLint face) {
    return face ? &gc->lighting.back : &gc->lighting.front;
}

// ---- Light list and face values.

static void updateFace(GlContext* gc, GLint face, GLuint flags) {
    // Any of bits 0x1, 0x2, 0x8, 0x10, 0x20 passes, and every pass rechecks the specular table
    // before the bit-specific parts below.
    if (!(flags & 0x3B)) return;
    GlFaceLighting* f = &gc->lightingDerived.face[face];
    const GlMaterial* m = faceMaterial(gc, face);
    // The old table's reference is dropped before a new one is built, so only a changed shininess
    // (or no table yet) costs a rebuild.
    if (!f->specTable || f->shininess != m->shininess) {
        __glReleasePowTable(gc, f->specTable);
        f->specTable = __glBuildPowTable(gc, m->shininess);
        f->shininess = m->shininess;
    }
    if (flags & 0x9) {
        const GLfloat* a = gc->lighting.model.ambient;
        // Per RGB channel: model ambient times material ambient plus material emission.
        for (int i = 0; i < 3; i++) f->sceneColor[i] = a[i] * m->ambient[i] + m->emission[i];
    }
    if (flags & 0x2) {
        const GLfloat s = __glColorScales(gc)[3];
        // The diffuse alpha scaled by the alpha scale and clamped to [0, scale]; it is written
        // unchanged to each lit vertex.
        f->alpha = clampScale(m->diffuse[3] * s, s);
    }
    if (flags & 0x20) {
        // These deltas are what lightIndex weights by the diffuse and specular sums.
        f->diffuseIndexDelta = m->diffuseIndex - m->ambientIndex;
        f->specularIndexDelta = m->specularIndex - m->ambientIndex;
    }
}

extern "C" void GLPROC __glUpdateLighting(GlContext* gc, GLuint frontFlags, GLuint backFlags) {
    updateFace(gc, 0, frontFlags);
    updateFace(gc, 1, backFlags);
}

static GLfloat luminance(const GlContext* gc, const GLfloat* c) {
    const GLfloat* s = __glColorScales(gc);
    GLfloat u[3];
    // Each channel is divided by its colour scale first; a zero scale leaves the channel as is.
    // With scales of 255, a light of (255, 0, 0) gives 0.3.
    for (int i = 0; i < 3; i++) u[i] = s[i] != 0.0f ? c[i] / s[i] : c[i];
    return 0.3f * u[0] + 0.59f * u[1] + 0.11f * u[2];
}

static void buildLightList(GlContext* gc) {
    GlLightingDerived* d = &gc->lightingDerived;
    // Clearing objectFor forces __glObjectLightVectors to recompute, since the directions below
    // are rewritten.
    d->objectFor = nullptr;
    // link points at the slot to fill next, so enabled lights are appended in index order and the
    // last slot is terminated after the loop.
    GlLightSource** link = &d->lights;
    for (int i = 0; i < gc->limits.maxLights && i < GL_LIGHT_SOURCES; i++) {
        if (!((gc->enables.lights >> i) & 1)) continue;
        GlLightSource* s = &d->source[i];
        const GlLight* l = &gc->lighting.light[i];
        *link = s;
        link = &s->next;
        s->state = l;
        // 16 bytes: the whole homogeneous position x, y, z, w.
        memcpy(s->eyePosition, l->position, 16);
        s->isSpot = l->spotCutoff != 180.0f;
        if (s->isSpot) {
            // Degrees to radians before the cosine.
            s->cosCutoff = cosf(l->spotCutoff * 0.017453292f);
            if (!s->spotTable || s->spotExponent != l->spotExponent) {
                __glReleasePowTable(gc, s->spotTable);
                s->spotTable = __glBuildPowTable(gc, l->spotExponent);
                s->spotExponent = l->spotExponent;
            }
        }
        s->constantAttenuation = l->constantAttenuation;
        s->linearAttenuation = l->linearAttenuation;
        s->quadraticAttenuation = l->quadraticAttenuation;
        // Only a nonzero constant term gets a reciprocal; fullTerms tests for zero itself before
        // trusting this field.
        if (l->constantAttenuation != 0.0f) s->invConstantAttenuation = 1.0f / l->constantAttenuation;
        // Luminances are read only by colour-index lighting.
        if (!gc->pixelFormat.rgba) {
            s->specularLuminance = luminance(gc, l->specular);
            s->diffuseLuminance = luminance(gc, l->diffuse);
        }
        // The mask drops the sign bit, so w = +0 and w = -0 both mean directional; any other w, a
        // spot, or a local viewer sends the light through fullTerms.
        s->needsFull = (__glFloatBits(l->position[3]) & 0x7FFFFFFFu) || s->isSpot || gc->lighting.model.localViewer;
        if (!s->needsFull) {
            memcpy(s->direction, l->position, 12);
            normalize3(s->direction);
            // With an infinite viewer the eye direction is +z, so the half vector is direction +
            // (0, 0, 1) normalised; a light along (0, 0, 1) gives h = (0, 0, 1).
            GLfloat h[3] = {s->direction[0], s->direction[1], s->direction[2] + 1.0f};
            normalize3(h);
            memcpy(s->halfVector, h, 12);
        }
    }
    *link = nullptr;
}

// ---- Per-light terms.

struct LightTerms {
    GLfloat factor;  // attenuation times spot; 0 skips the light
    GLfloat nL, nH;  // n . L and n . H
};

// Unit vector to the light, the half vector and the factor for one vertex.
// Distances are taken between dehomogenised points.
static void fullTerms(const GlContext* gc, const GlLightSource* s, const GlVertex* v, const GLfloat* n,
                      LightTerms* t) {
    const GLfloat* p = s->eyePosition;
    const GLfloat* e = v->eye;
    // Both w tests ignore the sign, as in buildLightList.
    const bool directional = !(__glFloatBits(p[3]) & 0x7FFFFFFFu);
    const bool vertexAtInfinity = !(__glFloatBits(e[3]) & 0x7FFFFFFFu);
    GLfloat vp[3];
    if (directional) {
        memcpy(vp, p, 12);
    } else if (vertexAtInfinity) {
        // A vertex at infinity has only a direction, so the vector is its negation.
        for (int i = 0; i < 3; i++) vp[i] = -e[i];
    } else {
        const GLfloat ip = 1.0f / p[3], ie = 1.0f / e[3];
        // Otherwise both points are divided by their w before subtracting, so d2 is the squared
        // eye-space distance.
        for (int i = 0; i < 3; i++) vp[i] = p[i] * ip - e[i] * ie;
    }
    const GLfloat d2 = dot3(vp, vp);
    GLfloat L[3] = {vp[0], vp[1], vp[2]};
    normalize3(L);
    GLfloat H[3];
    // A local viewer uses the direction from the dehomogenised vertex to the eye at the origin;
    // otherwise V is +z.
    if (gc->lighting.model.localViewer) {
        GLfloat V[3];
        const GLfloat ie = vertexAtInfinity ? 1.0f : 1.0f / e[3];
        for (int i = 0; i < 3; i++) V[i] = -e[i] * ie;
        normalize3(V);
        for (int i = 0; i < 3; i++) H[i] = L[i] + V[i];
    } else {
        H[0] = L[0], H[1] = L[1], H[2] = L[2] + 1.0f;
    }
    normalize3(H);
    GLfloat a = 1.0f;
    if (!directional) {
        // With only a constant term the precomputed reciprocal serves; a zero constant gives
        // infinite attenuation.
        if (s->linearAttenuation == 0.0f && s->quadraticAttenuation == 0.0f) {
            a = s->invConstantAttenuation;
            if (s->constantAttenuation == 0.0f) a = 1.0f / 0.0f;
        } else {
            const GLfloat dist = sqrtf(d2);
            // Horner form of kc + kl*d + kq*d^2: with kc = 1, kl = 0.5, kq = 0.25 and d = 2 the
            // denominator is 1 + 2*(0.5 + 0.5) = 3, so a = 1/3.
            a = 1.0f / (s->constantAttenuation + dist * (s->linearAttenuation + s->quadraticAttenuation * dist));
        }
    }
    if (s->isSpot) {
        // The unit spot direction is read from gc->lightDerived, indexed by this source's position
        // in the source array.
        const GLfloat* sd = gc->lightDerived.unitSpotDirection[s - gc->lightingDerived.source];
        // The cosine between the spot direction and the ray from the light to the vertex, hence
        // the negated L.
        const GLfloat c = -dot3(L, sd);
        // Outside the cone, or where the power would fall below the table's start, the factor is 0
        // and the caller skips the light entirely, ambient included.
        if (c < s->spotTable->start || c < s->cosCutoff) a = 0.0f;
        else a *= __glPowLookup(s->spotTable, c);
    }
    t->factor = a;
    t->nL = dot3(n, L);
    t->nH = dot3(n, H);
}

// No attenuation or spot: the eye vectors, or for an object normal the vectors
// __glObjectLightVectors made.
static inline void fastTerms(const GlLightSource* s, const GLfloat* n, bool object, LightTerms* t) {
    t->factor = 1.0f;
    t->nL = dot3(n, object ? s->objectDirection : s->direction);
    t->nH = dot3(n, object ? s->objectHalfVector : s->halfVector);
}

// The normal a face is lit by, negated for the back face: the eye normal once
// completion has made it, else the object normal with the lights' object
// vectors (true), or where those do not serve (a general modelview inverse,
// whose eye normal has a plane term) the eye normal made here.
static bool faceNormal(GlContext* gc, GlVertex* v, GLint face, GLfloat* n) {
    // The vertex flag tells whether completion already produced an eye normal.
    bool object = !(v->flags & GL_VX_EYE_NORMAL);
    if (object && gc->lightingDerived.objectSpace && gc->matrices.modelViewTop->matrix.type != GL_MATRIX_GENERAL) {
        __glObjectLightVectors(gc);
        memcpy(n, v->normal, 12);
    } else if (object) {
        // A zero size field passes 4 to __glEyeNormal, any other field one more than its value.
        const GLint size = (GLint)((v->flags & GL_VX_SIZE_MASK) >> 10);
        __glEyeNormal(gc, v, size ? size + 1 : 4, n);
        object = false;
    } else {
        memcpy(n, v->normal, 12);
    }
    // The back face is lit with the reversed normal.
    if (face) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
    return object;
}

// ---- RGBA lighting.

template <int Fast>
static void lightRgba(GlContext* gc, GLint face, GlVertex* v) {
    GlLightingDerived* d = &gc->lightingDerived;
    GlFaceLighting* f = &d->face[face];
    const GlMaterial* m = faceMaterial(gc, face);
    // Material may change between validations (inside glBegin): refresh here.
    updateFace(gc, face, 0x1B);
    GLfloat n[3];
    const bool object = faceNormal(gc, v, face, n);
    GLfloat c[3] = {f->sceneColor[0], f->sceneColor[1], f->sceneColor[2]};
    for (const GlLightSource* s = d->lights; s; s = s->next) {
        LightTerms t;
        // With Fast every light takes fastTerms; that variant is picked only when no listed light
        // needs full terms.
        if (Fast || !s->needsFull) fastTerms(s, n, object, &t);
        else fullTerms(gc, s, v, n, &t);
        if (t.factor == 0.0f) continue;
        const GlLight* l = s->state;
        GLfloat acc[3];
        // The ambient term applies whether or not the vertex faces the light; diffuse and specular
        // only when n . L is positive.
        for (int i = 0; i < 3; i++) acc[i] = l->ambient[i] * m->ambient[i];
        if (t.nL > 0.0f) {
            // The light x material products first (as __glPrepareObjectLights keeps them).
            const GLfloat sp = __glPowLookup(f->specTable, t.nH);
            for (int i = 0; i < 3; i++)
                acc[i] += sp * (l->specular[i] * m->specular[i]) + t.nL * (l->diffuse[i] * m->diffuse[i]);
        }
        // One channel: scene 0.2, ambient product 0.1, n . L 0.5 with diffuse product 0.8 and no
        // specular gives acc 0.5; with factor 1 the colour is 0.7, then clamped to the channel's
        // scale.
        for (int i = 0; i < 3; i++) c[i] += t.factor * acc[i];
    }
    const GLfloat* scale = __glColorScales(gc);
    GLfloat* out = face ? v->backColor : v->frontColor;
    for (int i = 0; i < 3; i++) out[i] = clampScale(c[i], scale[i]);
    // Alpha is the face's, never lit.
    out[3] = f->alpha;
}

// __glPickLightVertexProcs takes this one whenever some light needs full terms, the fast one
// otherwise.
extern "C" void GLPROC __glLightVertices(GlContext* gc, GLint face, GlVertex* v) { lightRgba<0>(gc, face, v); }
extern "C" void GLPROC __glLightVerticesFast(GlContext* gc, GLint face, GlVertex* v) { lightRgba<1>(gc, face, v); }

// ---- Colour-index lighting. Shift: 0 none, 1 index shift and offset.

static bool indexMaterialFor(const GlContext* gc, GLint face) {
    // Index material applies only when enabled and its face is this face or both.
    if (!(gc->enables.general & GL_EN_INDEX_MATERIAL)) return false;
    const GLenum f = gc->lighting.indexMaterialFace;
    return f == GL_FRONT_AND_BACK || f == (face ? GL_BACK : GL_FRONT);
}

template <int Fast, int Shift>
static void lightIndex(GlContext* gc, GLint face, GlVertex* v) {
    GlLightingDerived* d = &gc->lightingDerived;
    GlFaceLighting* f = &d->face[face];
    const GlMaterial* m = faceMaterial(gc, face);
    // 0x3B adds the index deltas (0x20) to what the RGBA path refreshes.
    updateFace(gc, face, 0x3B);
    GLfloat n[3];
    const bool object = faceNormal(gc, v, face, n);
    GLfloat md = 0.0f, ms = 0.0f;
    for (const GlLightSource* s = d->lights; s; s = s->next) {
        LightTerms t;
        if (Fast || !s->needsFull) fastTerms(s, n, object, &t);
        else fullTerms(gc, s, v, n, &t);
        // Colour-index lighting has no ambient light term: a light facing away or with factor 0
        // adds nothing, and the negated test also drops a NaN n . L.
        if (t.factor == 0.0f || !(t.nL > 0.0f)) continue;
        md += t.factor * t.nL * s->diffuseLuminance;
        ms += t.factor * __glPowLookup(f->specTable, t.nH) * s->specularLuminance;
    }
    const GLfloat am = m->ambientIndex, sm = m->specularIndex;
    GLfloat ci = sm;
    // A specular sum at or above 1 saturates to the specular index.
    if (ms < 1.0f) {
        // Ambient index 0, diffuse 10, specular 20 (deltas 10 and 20), md 0.5, ms 0.25: ci =
        // 0.25*20 + 0.75*0.5*10 = 8.75; anything above the specular index is capped to it.
        ci = am + ms * f->specularIndexDelta + (1.0f - ms) * md * f->diffuseIndexDelta;
        if (ci > sm) ci = sm;
    }
    if (Shift) {
        // Works in fixed point with 8 fraction bits: ci = 8.75 gives 2240, shift 1 gives 4480,
        // offset 3 adds 768, and 5248/256 = 20.5.
        GLint t = (GLint)floorf(ci * 256.0f + 0.5f);
        const GLint sh = (GLint)m->indexShift;
        t = sh > 0 ? t << sh : t >> -sh;
        // The current index when index material covers this face, else the material's offset; the
        // integer cast drops its fraction.
        const GLfloat offset = indexMaterialFor(gc, face) ? gc->current.index : m->indexOffset;
        t += 256 * (GLint)offset;
        ci = (GLfloat)t * (1.0f / 256.0f);
    }
    (face ? v->backColor : v->frontColor)[0] = ci;
}

// Full terms, with shift and offset.
extern "C" void GLPROC __glLightVerticesIndex(GlContext* gc, GLint face, GlVertex* v) { lightIndex<0, 1>(gc, face, v); }
// Fast terms, with shift and offset.
extern "C" void GLPROC __glLightVerticesIndexShift(GlContext* gc, GLint face, GlVertex* v) {
    lightIndex<1, 1>(gc, face, v);
}
// Fast terms; the index is used unshifted.
extern "C" void GLPROC __glLightVerticesIndexFast(GlContext* gc, GLint face, GlVertex* v) {
    lightIndex<1, 0>(gc, face, v);
}

// ---- Per-vertex fog blend. The factor is the vertex's when its fog bit is
// done, else computed here.

static inline GLfloat vertexFog(GlContext* gc, GlVertex* v) {
    // A computed factor is not stored on the vertex, so a call for each face computes it again.
    return (v->flags & GL_VX_FOG) ? v->fog : gc->procs.fogVertex(gc, v);
}

extern "C" void GLPROC __glFogVertexRgba(GlContext* gc, GLint face, GlVertex* v) {
    GLfloat* c = face ? v->backColor : v->frontColor;
    // Without lighting, the back colour starts as a copy of the front RGBA.
    if (face) memcpy(c, v->frontColor, 16);
    __glFogBlend(gc, c, c, vertexFog(gc, v));
}
extern "C" void GLPROC __glFogVertexIndex(GlContext* gc, GLint face, GlVertex* v) {
    GLfloat* c = face ? v->backColor : v->frontColor;
    // Only the index in slot 0 is copied.
    if (face) c[0] = v->frontColor[0];
    __glFogBlend(gc, c, c, vertexFog(gc, v));
}
extern "C" void GLPROC __glLightFogVertexRgba(GlContext* gc, GLint face, GlVertex* v) {
    // The lighting procedure saved by __glPickLightVertexProcs; its result is then blended in
    // place.
    gc->lightingDerived.lightVertexUnfogged(gc, face, v);
    GLfloat* c = face ? v->backColor : v->frontColor;
    __glFogBlend(gc, c, c, vertexFog(gc, v));
}
extern "C" void GLPROC __glLightFogVertexIndex(GlContext* gc, GLint face, GlVertex* v) {
    // The same path serves colour index: the saved procedure and __glFogBlend handle slot 0.
    __glLightFogVertexRgba(gc, face, v);
}

// ---- Validation: the light list and the per-vertex procedures.

extern "C" void GLPROC __glValidateLighting(GlContext* gc) {
    GlLightingDerived* d = &gc->lightingDerived;
    // The cache is set up once per context, on the first validation.
    if (!d->initialised) {
        __glAllocPowTableCache(gc);
        d->initialised = 1;
    }
    // Built before the procedures are picked, since the choice reads each light's needsFull.
    buildLightList(gc);
    __glPickLightVertexProcs(gc);
    // 63 sets every bit updateFace tests, so both faces are fully recomputed.
    __glUpdateLighting(gc, 63, 63);
}

// The per-vertex lighting procedure of the light list and the materials
// (colour-index lighting with a shift or offset takes its own); a material
// change runs this at once, also inside glBegin/glEnd.
extern "C" void GLPROC __glPickLightVertexProcs(GlContext* gc) {
    GlLightingDerived* d = &gc->lightingDerived;
    GlContextProcs* p = &gc->procs;
    const bool rgba = gc->pixelFormat.rgba != 0;
    const GLuint F = gc->rasterFlags;
    // Flat shading fogs at rasterization: the provoking colour with each vertex's factor.
    const bool fogging = (F & GL_RF_FOG_VERTEX) && (F & GL_RF_SMOOTH) && gc->renderMode == GL_RENDER;
    if (gc->enables.general & GL_EN_LIGHTING) {
        bool full = false;
        // One light needing full terms sends the whole list down the full path.
        for (const GlLightSource* s = d->lights; s; s = s->next) full = full || s->needsFull;
        GlLightVertexProc lit;
        if (rgba) {
            lit = full ? __glLightVertices : __glLightVerticesFast;
        } else if (full) {
            lit = __glLightVerticesIndex;
        } else {
            const GlMaterial* f = &gc->lighting.front;
            const GlMaterial* b = &gc->lighting.back;
            // Index material, or a nonzero shift or offset on either face, needs the shift
            // variant; the full-terms index procedure always applies them.
            const bool shift = (gc->enables.general & GL_EN_INDEX_MATERIAL) || f->indexShift != 0.0f ||
                               f->indexOffset != 0.0f || b->indexShift != 0.0f || b->indexOffset != 0.0f;
            lit = shift ? __glLightVerticesIndexShift : __glLightVerticesIndexFast;
        }
        // lightHook keeps the bare lighting procedure even when fog wraps it below.
        d->lightHook = lit;
        if (fogging) {
            d->lightVertexUnfogged = lit;
            lit = rgba ? __glLightFogVertexRgba : __glLightFogVertexIndex;
        }
        p->lightVertex = lit;
    } else {
        // Unlit: the hook does nothing, and fog alone or the unlit procedure serves.
        d->lightHook = (GlLightVertexProc)__glNop;
        if (fogging) p->lightVertex = rgba ? __glFogVertexRgba : __glFogVertexIndex;
        else p->lightVertex = __glLightVertexUnlit;
    }
}

// ---- Colour material.

extern "C" void GLPROC __glClampCurrentColor(GlContext* gc) {
    // Clamps the current colour and scales it by the colour scales into scaledColor.
    __glClampScaleColor4(gc->current.scaledColor, gc->current.color, __glColorScales(gc));
}

static void scene(GlContext* gc, GlMaterial* m) {
    // Face index 1 only for the back material; the formula must stay the same as updateFace's.
    GlFaceLighting* f = &gc->lightingDerived.face[m == &gc->lighting.back];
    const GLfloat* a = gc->lighting.model.ambient;
    for (int i = 0; i < 3; i++) f->sceneColor[i] = a[i] * m->ambient[i] + m->emission[i];
}
static void faceAlpha(GlContext* gc, GlMaterial* m) {
    GlFaceLighting* f = &gc->lightingDerived.face[m == &gc->lighting.back];
    const GLfloat s = __glColorScales(gc)[3];
    // Alpha comes from the current colour just stored as diffuse.
    f->alpha = __glClampUnit(gc->current.color[3]) * s;
}

static void GLPROC storeEmission(GlContext* gc, GlMaterial* m) {
    // Emission goes through __glScaleColor; the other stores copy the current colour as given.
    __glScaleColor(gc, m->emission, gc->current.color);
    scene(gc, m);
}
static void GLPROC storeAmbient(GlContext* gc, GlMaterial* m) {
    memcpy(m->ambient, gc->current.color, 16);
    scene(gc, m);
}
static void GLPROC storeDiffuse(GlContext* gc, GlMaterial* m) {
    memcpy(m->diffuse, gc->current.color, 16);
    faceAlpha(gc, m);
}
// Specular feeds no face value, so nothing is recomputed.
static void GLPROC storeSpecular(GlContext* gc, GlMaterial* m) { memcpy(m->specular, gc->current.color, 16); }
// Taken for every mode not matched in pickColorMaterial's switch.
static void GLPROC storeAmbientDiffuse(GlContext* gc, GlMaterial* m) {
    storeAmbient(gc, m);
    storeDiffuse(gc, m);
}

// Vertices collected so far keep the old material: they are completed first.
static void flushPending(GlContext* gc) {
    if (__glThreadState()->beginState == GL_BEGIN_INSIDE) gc->procs.clipPrimitiveVertices(gc);
}

static void GLPROC applyColorMaterial(GlContext* gc) {
    flushPending(gc);
    // Pending vertices first with the old material, then the store, then the clamped current
    // colour.
    gc->lightingDerived.colorMaterialStore(gc, gc->lightingDerived.colorMaterialTarget);
    __glClampCurrentColor(gc);
}
static void GLPROC applyColorMaterialBoth(GlContext* gc) {
    flushPending(gc);
    gc->lightingDerived.colorMaterialStore(gc, &gc->lighting.front);
    gc->lightingDerived.colorMaterialStore(gc, &gc->lighting.back);
    __glClampCurrentColor(gc);
}

static void pickColorMaterial(GlContext* gc) {
    GlLightingDerived* d = &gc->lightingDerived;
    if (!gc->pixelFormat.rgba) {
        // In colour-index mode the current colour is not applied.
        gc->procs.applyCurrentColor = (GlContextProc)__glNop;
        return;
    }
    if (!(gc->enables.general & GL_EN_COLOR_MATERIAL)) {
        // Colour material off: the current colour is only clamped.
        gc->procs.applyCurrentColor = __glClampCurrentColor;
        return;
    }
    const GLenum face = gc->lighting.colorMaterialFace;
    if (face == GL_FRONT_AND_BACK) {
        d->colorMaterialTarget = nullptr;
        gc->procs.applyCurrentColor = applyColorMaterialBoth;
    } else {
        d->colorMaterialTarget = face == GL_BACK ? &gc->lighting.back : &gc->lighting.front;
        gc->procs.applyCurrentColor = applyColorMaterial;
    }
    switch (gc->lighting.colorMaterialMode) {
    case GL_EMISSION: d->colorMaterialStore = storeEmission; break;
    case GL_AMBIENT: d->colorMaterialStore = storeAmbient; break;
    case GL_DIFFUSE: d->colorMaterialStore = storeDiffuse; break;
    case GL_SPECULAR: d->colorMaterialStore = storeSpecular; break;
    default: d->colorMaterialStore = storeAmbientDiffuse; break;
    }
}

// The colour procedure, and the glColor entries that go with it.
extern "C" void GLPROC __glPickColorMaterial(GlContext* gc) {
    pickColorMaterial(gc);
    // The colour procedure is chosen first, since the entries picked next go with it.
    __glPickColorEntries(gc);
}

// ---- Lights in object space, as generated vertex programs read them.

extern "C" void GLPROC __glObjectLightVectors(GlContext* gc) {
    GlLightingDerived* d = &gc->lightingDerived;
    GlMatrixEntry* mv = gc->matrices.modelViewTop;
    // Cached per modelview entry; a changed matrix in the same entry is seen only after objectFor
    // is reset, as buildLightList does.
    if (d->objectFor == mv) return;
    // The inverse transpose must be current before it is read.
    if (mv->inverseStale) gc->procs.matrixChanged(gc, mv);
    // n_eye . v = n . (M v), M the modelview inverse (the transpose of the
    // inverse transpose) without its translation.
    const GLfloat* m = mv->inverseTransposed.m;
    const auto toObject = [m](const GLfloat* v, GLfloat* out) {
        // Row k of the 3x3 block is elements 4k to 4k+2; elements 3, 7 and 11 are never read.
        for (int k = 0; k < 3; k++) out[k] = m[4 * k] * v[0] + m[4 * k + 1] * v[1] + m[4 * k + 2] * v[2];
    };
    for (GlLightSource* s = d->lights; s; s = s->next) {
        // Lights with full terms are lit in eye space and get no object vectors.
        if (s->needsFull) continue;
        toObject(s->direction, s->objectDirection);
        toObject(s->halfVector, s->objectHalfVector);
    }
    d->objectFor = mv;
}

// Called for a lighting vertex program before a draw's vertices: the object
// vectors, the front face values (the material may have changed since
// validation) and each light's products with the front material. The
// program then lights as __glLightVerticesFast does, term by term.
static void prepareObjectLights(GlContext* gc);

// What prepareObjectLights reads and leaves. Store: written into `in`; else
// whether `in` holds them, compared in place.
#define GL_LIGHT_INPUT(field, value)                  \
    do {                                              \
        if (Store) in->field = (value);               \
        else if (in->field != (value)) return false;  \
    } while (0)
// Copies or compares the whole field, its size taken from `in`, word by word.
#define GL_LIGHT_WORDS(field, from)                                               \
    do {                                                                          \
        if (Store) memcpy(&in->field, from, sizeof in->field);                    \
        else if (!__glSameWords(&in->field, from, sizeof in->field)) return false; \
    } while (0)
// One body for recording and for checking keeps both lists of inputs identical; a new input needs
// only one line here.
template <bool Store>
static bool objectLightInputs(GlContext* gc, GlObjectLightInputs* in) {
    const GlLightingDerived* d = &gc->lightingDerived;
    const GlMaterial* m = &gc->lighting.front;
    const GlFaceLighting* f = &d->face[0];
    // Any validation of the context changes this count and forces a new prepare.
    GL_LIGHT_INPUT(validations, gc->vertexPrograms.validations);
    GL_LIGHT_INPUT(lights, (const void*)d->lights);
    // The 17-word copy from m relies on shininess being word 16, after four four-word colours.
    static_assert(offsetof(GlMaterial, shininess) == 16 * sizeof(GLfloat), "material words");
    GL_LIGHT_WORDS(material, m);
    GL_LIGHT_WORDS(scale, __glColorScales(gc));
    GL_LIGHT_WORDS(sceneColor, f->sceneColor);
    GL_LIGHT_WORDS(alpha, &f->alpha);
    GL_LIGHT_WORDS(shininess, &f->shininess);
    GL_LIGHT_INPUT(specTable, (const void*)f->specTable);
    return true;
}
#undef GL_LIGHT_INPUT
#undef GL_LIGHT_WORDS

extern "C" void GLPROC __glPrepareObjectLights(GlContext* gc) {
    GlLightingDerived* d = &gc->lightingDerived;
    // The object vectors are brought up to date on every call.
    __glObjectLightVectors(gc);
    // Nothing to do when what it read is unchanged and what it wrote is intact.
    if (d->preparedValid && objectLightInputs<false>(gc, &d->prepared)) return;
    // Cleared before preparing and set only once the inputs are recorded.
    d->preparedValid = 0;
    prepareObjectLights(gc);
    // Recorded after prepareObjectLights, so the face values compared next time are those it left
    // through updateFace.
    objectLightInputs<true>(gc, &d->prepared);
    d->preparedValid = 1;
}

static void prepareObjectLights(GlContext* gc) {
    GlLightingDerived* d = &gc->lightingDerived;
    updateFace(gc, 0, 0x1B);
    const GlMaterial* m = &gc->lighting.front;
    for (GlLightSource* s = d->lights; s; s = s->next) {
        const GlLight* l = s->state;
        for (int i = 0; i < 3; i++) {
            // Light times front material, per RGB channel.
            s->ambientProduct[i] = l->ambient[i] * m->ambient[i];
            s->diffuseProduct[i] = l->diffuse[i] * m->diffuse[i];
            s->specularProduct[i] = l->specular[i] * m->specular[i];
        }
    }
    // The bound of unclamped sums of a lone light, when its values changed.
    GlLightSource* s = d->lights;
    // The bound is kept only when exactly one light is enabled.
    if (!s || s->next) return;
    const GLfloat* scale = __glColorScales(gc);
    GLfloat values[12];
    memcpy(values, s->diffuseProduct, 12);
    memcpy(values + 3, s->ambientProduct, 12);
    memcpy(values + 6, d->face[0].sceneColor, 12);
    // Only three scale words are kept; the 12 values are compared with the set the bound was found
    // for.
    memcpy(values + 9, scale, 12);
    GLfloat* now = s->unclampedFor;
    // A zero bound means none was found, so it is recomputed on each call.
    if (s->unclampedBelow && __glSameWords(now, values, sizeof values)) return;
    memcpy(now, values, sizeof values);
    s->unclampedBelow = __glUnclampedBelow(now, now + 3, now + 6, now + 9);
}

// With diffuse, ambient and scene terms of non-negative numbers each channel
// scene + (ambient + d x diffuse) grows with d from +0 up, so the d >= +0
// keeping every channel's pattern below its scale's are those below a
// bound, found by halving over the patterns. The vertex's n.L may have
// been a hair larger than its float (an extended exponent): the bound
// returned is one pattern short. 0: none.
extern "C" GLuint GLPROC __glUnclampedBelow(const GLfloat* diffuse, const GLfloat* ambient, const GLfloat* scene,
                                            const GLfloat* scale) {
    // 0x7F800000 is +infinity, which passes; patterns above it have the sign bit set or are NaN.
    for (int i = 0; i < 3; i++)
        if (__glFloatBits(diffuse[i]) > 0x7F800000u || __glFloatBits(ambient[i]) > 0x7F800000u ||
            __glFloatBits(scene[i]) > 0x7F800000u)
            return 0;  // negative, -0 or not a number
    const auto unclamped = [=](GLuint bits) {
        const GLfloat nL = __glBitsFloat(bits);
        for (int i = 0; i < 3; i++) {
            // volatile rounds each step to float in this order, product, then ambient, then scene,
            // so the test follows single-precision evaluation.
            volatile GLfloat product = nL * diffuse[i];
            volatile GLfloat sum = ambient[i] + product;
            volatile GLfloat c = scene[i] + sum;
            // For non-negative floats the bit patterns order like the values.
            if (__glFloatBits(c) >= __glFloatBits(scale[i])) return false;
        }
        return true;
    };
    // Pattern 1 is the smallest positive denormal; if even it clamps, there is no bound.
    if (!unclamped(1)) return 0;
    GLuint low = 1, high = 0x7F800000u;  // unclamped(low); high past the last finite pattern or clamped
    // Halving keeps low unclamped and high not, until they are adjacent.
    while (high - low > 1) {
        const GLuint mid = low + (high - low) / 2;
        (unclamped(mid) ? low : high) = mid;
    }
    // With diffuse 1, ambient 0, scene 0 and scale 1 in all channels, every n.L below 1.0
    // (0x3F800000) is unclamped, so 0x3F7FFFFF is returned; if no channel ever clamps, high stays
    // 0x7F800000 and the largest finite pattern is returned.
    return high - 1;
}
