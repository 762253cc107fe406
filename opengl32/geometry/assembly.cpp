// Primitive assembly by mode (lines, triangles, strips, fans, quads, polygons),
// the polygon and line clippers and the clip-edge interpolators.

#include <math.h>
#include <string.h>
#include <utility>
#include "geometry.h"
#include "codegen/codegen.h"
#include "raster/triangle.h"
#include "arrays.h"

// ---- Clip-edge interpolators: new = b + t (a - b), only what the state needs.

enum { IP_INDEX = 1, IP_RGBA = 2, IP_INDEX2 = 3, IP_RGBA2 = 4 };

// Builds a cut vertex between a and b at parameter t, writing only what the chosen state needs.
// ColorPart 0 writes no colour, IP_INDEX and IP_INDEX2 one component, IP_RGBA and IP_RGBA2 four,
// and the two ...2 parts also the back colour. Fog adds the fog value or eye z, and Tex adds the
// four texture coordinates; the other eye components are left to splitEdge.
template <int ColorPart, bool Fog, bool Tex>
static void GLPROC interpolate(GlVertex* out, const GlVertex* a, const GlVertex* b, GLfloat t) {
    // w comes first because invW is taken from it: a w of 2, b w of 4 and t 0.25 give 4 + 0.25 *
    // (2 - 4) = 3.5, and invW 1/3.5.
    out->clip[3] = b->clip[3] + t * (a->clip[3] - b->clip[3]);
    out->invW = 1.0f / out->clip[3];
    for (int i = 0; i < 3; i++) out->clip[i] = b->clip[i] + t * (a->clip[i] - b->clip[i]);
    // The flags are overwritten, not merged: the vertex starts with the clip-plane bits only, the
    // fog bit may be added below, and newVertexFlags later keeps just these two groups from it.
    out->flags = GL_VX_CLIP_PLANES;
    // The fog value only when both ends hold theirs; else the eye z, from
    // which completion computes it.
    const int colors = ColorPart == IP_RGBA || ColorPart == IP_RGBA2 ? 4 : ColorPart ? 1 : 0;
    for (int i = 0; i < colors; i++) out->frontColor[i] = b->frontColor[i] + t * (a->frontColor[i] - b->frontColor[i]);
    if (ColorPart == IP_INDEX2 || ColorPart == IP_RGBA2)
        for (int i = 0; i < colors; i++) out->backColor[i] = b->backColor[i] + t * (a->backColor[i] - b->backColor[i]);
    if (Fog) {
        if (a->flags & b->flags & GL_VX_FOG) {
            out->fog = b->fog + t * (a->fog - b->fog);
            out->flags |= GL_VX_FOG;
        } else {
            out->eye[2] = b->eye[2] + t * (a->eye[2] - b->eye[2]);
        }
    }
    if (Tex) {
        GLfloat ta[4], tb[4];
        memcpy(ta, a->texCoord, 16);
        memcpy(tb, b->texCoord, 16);
        // An end marked divided whose flags hold no clip-plane bit has s, t and q multiplied back
        // by its w, so both ends blend undivided values; component 2 stays as stored. A vertex
        // made here always carries the clip-plane bits set above, so as the end of a later cut its
        // values are used as they are.
        if ((a->flags & GL_VX_TEX_DIVIDED) && !(a->flags & GL_VX_CLIP_PLANES))
            ta[0] *= a->clip[3], ta[1] *= a->clip[3], ta[3] *= a->clip[3];
        if ((b->flags & GL_VX_TEX_DIVIDED) && !(b->flags & GL_VX_CLIP_PLANES))
            tb[0] *= b->clip[3], tb[1] *= b->clip[3], tb[3] *= b->clip[3];
        for (int i = 0; i < 4; i++) out->texCoord[i] = tb[i] + t * (ta[i] - tb[i]);
    }
}

// Five entries per row, ColorPart 0 to 4, and rows in the order none, fog, texture, both; an
// entry's index is colour part + 5 for fog + 10 for texture, e.g. 4 + 5 = 9 for two-sided RGBA
// with fog.
#define GL_IP_ROW(F, T) \
    interpolate<0, F, T>, interpolate<1, F, T>, interpolate<2, F, T>, interpolate<3, F, T>, interpolate<4, F, T>
extern const GlInterpolateProc __glClipInterpolators[20] = {
    GL_IP_ROW(false, false), GL_IP_ROW(true, false), GL_IP_ROW(false, true), GL_IP_ROW(true, true),
};
#undef GL_IP_ROW

// Picks the polygon and line interpolators by that index rule; lines never blend a back colour, so
// they get only the one-sided colour parts.
extern "C" void GLPROC __glPickClipInterpolator(GlContext* gc) {
    const bool rgba = gc->pixelFormat.rgba != 0;
    const bool twoSided = gc->twoSided != 0;
    int polygon = 0, line = 0;
    // Under flat shading both colour parts stay 0, so cut vertices get no blended colour.
    if (gc->lighting.shadeModel != GL_FLAT) {
        polygon = rgba ? (twoSided ? IP_RGBA2 : IP_RGBA) : (twoSided ? IP_INDEX2 : IP_INDEX);
        line = rgba ? IP_RGBA : IP_INDEX;
    }
    // Flat shading reads each vertex's fog value (smooth shading fogs the colours).
    const GLuint F = gc->rasterFlags;
    // Adding 5 moves to the fog rows and adding 10 below to the texture rows; with both the index
    // lies from 15 to 19.
    if ((F & GL_RF_FOG_FRAGMENT) || ((F & GL_RF_FOG_VERTEX) && !(F & GL_RF_SMOOTH))) polygon += 5, line += 5;
    // Feedback reports texture coordinates whatever the state.
    if ((gc->enables.texture & 0x3) || gc->renderMode == GL_FEEDBACK) polygon += 10, line += 10;
    gc->procs.clipInterpolatePolygon = __glClipInterpolators[polygon];
    gc->procs.clipInterpolateLine = __glClipInterpolators[line];
}

// ---- Clipping.

// Signed distance of a vertex from plane bit i (0-5 frustum, 6-11 user).
static inline GLfloat planeDistance(const GlContext* gc, const GlVertex* v, int i) {
    // Nonnegative means inside. Frustum planes are w plus or minus one clip coordinate: with x 3
    // and w 2, plane 1 gives 2 - 3 = -1, outside, and plane 0 gives 5, inside. User planes (index
    // minus 6 into eyeClipPlanes) are dotted with eye coordinates, which callers complete through
    // GL_VX_EYE when any of bits 6 to 11 is set.
    const GLfloat* c = v->clip;
    switch (i) {
    case 0: return c[3] + c[0];
    case 1: return c[3] - c[0];
    case 2: return c[3] + c[1];
    case 3: return c[3] - c[1];
    case 4: return c[3] + c[2];
    case 5: return c[3] - c[2];
    default: {
        const GLfloat* p = gc->transform.eyeClipPlanes[i - 6];
        const GLfloat* e = v->eye;
        return p[0] * e[0] + p[1] * e[1] + p[2] * e[2] + p[3] * e[3];
    }
    }
}

// Callers drop the whole primitive when any clip coordinate is infinite or NaN, before any cut is
// made.
static inline bool finiteClip(const GlVertex* v) {
    return __builtin_isfinite(v->clip[0]) && __builtin_isfinite(v->clip[1]) && __builtin_isfinite(v->clip[2]) &&
           __builtin_isfinite(v->clip[3]);
}

// Hands out the next record of a fixed pool, or null once GL_CLIP_POOL_SIZE records are in use.
// The pool is rewound at the start of each polygon or line clip, so a record lives only until the
// next clip.
static GlVertex* newClipVertex(GlContext* gc) {
    if (gc->clipVertexNext == gc->clipVertexPool + GL_CLIP_POOL_SIZE) return nullptr;
    return gc->clipVertexNext++;
}

// new = b + t (a - b), with the eye coordinates; the colour pointer at its own front colour.
static GlVertex* splitEdge(GlContext* gc, GlInterpolateProc ip, const GlVertex* a, const GlVertex* b, GLfloat t) {
    GlVertex* n = newClipVertex(gc);
    // A full pool yields null, which every caller turns into dropping the primitive.
    if (!n) return nullptr;
    ip(n, a, b, t);
    // The interpolators do not write eye x, y and w, so all four are blended here for user planes
    // on later cuts; eye z gets the same value any fog branch gave it.
    for (int i = 0; i < 4; i++) n->eye[i] = b->eye[i] + t * (a->eye[i] - b->eye[i]);
    // The colour pointer must refer to this record's own storage, not to an end's.
    n->color = n->frontColor;
    return n;
}

// Flags of a new clip vertex: its clip codes and the done bits of the vertex
// it continues, but the fog bit only when the interpolator made its value.
static inline GLuint newVertexFlags(const GlVertex* made, const GlVertex* from) {
    // Clip-plane and fog bits come from the new vertex, every other bit from from; so fog counts
    // as done only when both cut ends had it.
    const GLuint own = GL_VX_CLIP_PLANES | GL_VX_FOG;
    return (made->flags & own) | (from->flags & ~own);
}

// A window coordinate held to the image of [-1, 1] under centre and scale.
static inline GLfloat onViewport(GLfloat v, GLfloat centre, GLfloat scale) {
    // fabsf because a scale may be negative. With centre 320 and scale 320 the range is 0 to 640,
    // so 700 becomes 640 and -5 becomes 0.
    const GLfloat reach = fabsf(scale);
    return v < centre - reach ? centre - reach : v > centre + reach ? centre + reach : v;
}

// Window coordinates of a clipper output vertex; false when they would not be
// finite. A cut vertex lies on the view volume, its window coordinates on the
// viewport and in the depth range; with extreme clip coordinates the cut's
// rounding can put them far beyond, so they are held there.
static bool clippedWindow(GlContext* gc, GlVertex* v) {
    // A vertex marked GL_VX_KEEP_WINDOW keeps its window coordinates and is accepted as it is.
    if (v->flags & GL_VX_KEEP_WINDOW) return true;
    const GLfloat w = v->clip[3];
    // Written as a negation so that a NaN w fails too; zero or negative w has no projection and
    // drops the primitive.
    if (!(w > 0.0f)) return false;
    const auto* x = &gc->viewportXform;
    const GLfloat invW = gc->constants.one / w;
    const GLfloat wx = v->clip[0] * invW * x->xScale + x->xCentre;
    const GLfloat wy = v->clip[1] * invW * x->yScale + x->yCentre;
    const GLfloat wz = v->clip[2] * invW * x->zScale + x->zCentre;
    if (!__builtin_isfinite(wx) || !__builtin_isfinite(wy) || !__builtin_isfinite(wz)) return false;
    v->window[0] = onViewport(wx, x->xCentre, x->xScale);
    v->window[1] = onViewport(wy, x->yCentre, x->yScale);
    v->window[2] = onViewport(wz, x->zCentre, x->zScale);
    v->invW = invW;
    // For a vertex with clip codes and the divided mark, s, t and q are scaled by the new 1/w
    // here, after being blended undivided.
    if ((v->flags & GL_VX_CLIPPED) && (v->flags & GL_VX_TEX_DIVIDED))
        v->texCoord[0] *= invW, v->texCoord[1] *= invW, v->texCoord[3] *= invW;
    return true;
}

// One plane step of the polygon clipper; returns the output count (0: abandoned).
static int clipPolygonPlane(GlContext* gc, GlVertex** in, int n, GlVertex** out, int plane) {
    // Cuts a polygon against one plane, walking each edge from the previous vertex to the current
    // one. A convex polygon crosses a plane at most twice, so a third crossing gives up; two
    // crossings drop at least one vertex, so the output has at most one vertex more than the
    // input. A full pool also returns 0.
    const GlInterpolateProc ip = gc->procs.clipInterpolatePolygon;
    int count = 0, made = 0;
    // Taking the last vertex as previous handles the closing edge first, so the output keeps the
    // input's cyclic order.
    GlVertex* prev = in[n - 1];
    GLfloat dPrev = planeDistance(gc, prev, plane);
    for (int i = 0; i < n; i++) {
        GlVertex* cur = in[i];
        const GLfloat dCur = planeDistance(gc, cur, plane);
        // A distance of exactly 0 counts as inside, so a vertex on the plane is kept without a
        // cut.
        const bool prevIn = dPrev >= 0.0f, curIn = dCur >= 0.0f;
        if (prevIn != curIn) {
            if (++made > 2) return 0;
            GlVertex* nv;
            if (curIn) {
                // Entering: new = cur + t (prev - cur) with t = dCur / (dCur - dPrev). With dPrev
                // -1 and dCur 3, t = 0.75 and the new distance is 3 + 0.75 * (-1 - 3) = 0.
                nv = splitEdge(gc, ip, prev, cur, dCur / (dCur - dPrev));
                if (!nv) return 0;
                // The cut vertex begins the rest of the edge from prev to cur, so it takes that
                // edge's flag from prev.
                nv->edgeFlag = prev->edgeFlag;
            } else {
                nv = splitEdge(gc, ip, cur, prev, dPrev / (dPrev - dCur));
                if (!nv) return 0;
                // Leaving: the new vertex starts the edge along the plane, a boundary of the
                // clipped polygon, so it is always flagged.
                nv->edgeFlag = 1;
            }
            // Done bits come from prev, the vertex whose outgoing edge is cut.
            nv->flags = newVertexFlags(nv, prev);
            out[count++] = nv;
        }
        // An inside vertex follows any cut made on its incoming edge, keeping the order.
        if (curIn) out[count++] = cur;
        prev = cur, dPrev = dCur;
    }
    return count;
}

// Clips a convex polygon against each plane named in codes, then draws it as a fan of triangles
// around its first vertex; without clip codes the vertices go straight to the fan.
extern "C" void GLPROC __glRenderPolygon(GlContext* gc, GlVertex** vertices, GLint count, GLuint codes) {
    // Two lists take turns as output of each cut.
    GlVertex* lists[2][GL_CLIP_LIST_SIZE];
    GlVertex** v = vertices;
    // Each polygon starts with an empty pool, so no cut vertex outlives this call.
    gc->clipVertexNext = gc->clipVertexPool;
    // Clip codes sit from bit 16; shifted, bits 0 to 5 are the frustum and bits 6 to 11 (0xFC0)
    // the user planes, as in planeDistance.
    const GLuint planes = (codes & GL_VX_CLIP_PLANES) >> 16;
    if (planes) {
        // Texture coordinates are generated (and divided) before the cut, so
        // that new vertices interpolate them and inherit the done bits.
        const GLuint needs =
            gc->triangleNeeds | gc->faceNeeds[0] | gc->faceNeeds[1] | (planes & 0xFC0 ? GL_VX_EYE : 0);
        for (int i = 0; i < count; i++) {
            // One non-finite vertex drops the polygon. Completion runs before any cut, so every
            // cut blends completed values.
            if (!finiteClip(v[i])) return;
            __glCompleteVertex(gc, v[i], needs);
        }
        int which = 0;
        // User planes first, then the frustum planes.
        for (int pass = 0; pass < 2; pass++) {
            // Pass 0 runs i from 6 to 11, pass 1 from 0 to 5.
            for (int i = pass ? 0 : 6; i < (pass ? 6 : 12); i++) {
                if (!(planes & (1u << i))) continue;
                // The first cut reads the caller's array, later ones the list the previous cut
                // wrote; which then switches to the other list.
                count = clipPolygonPlane(gc, v, count, lists[which], i);
                // Fewer than three vertices, including the 0 of an abandoned cut, leave nothing to
                // draw.
                if (count < 3) return;
                v = lists[which];
                which ^= 1;
            }
        }
        // Window coordinates come only after every cut; one vertex that cannot be projected drops
        // the polygon.
        for (int i = 0; i < count; i++)
            if (!clippedWindow(gc, v[i])) return;
    }
    if (count == 3) {
        gc->procs.renderTriangle(gc, v[0], v[1], v[2]);
        return;
    }
    // For count 5, i from 0 to 2 gives (0,1,2), (0,2,3), (0,3,4). A vertex's edge flag covers the
    // edge from it to the next vertex of the triangle.
    for (int i = 0; i <= count - 3; i++) {
        GlVertex* a = v[0];
        GlVertex* b = v[i + 1];
        GlVertex* c = v[i + 2];
        const uint8_t fa = a->edgeFlag, fc = c->edgeFlag;
        // Hides the diagonal c to first in all but the last triangle, and the diagonal first to b
        // in all but the first, so only polygon edges are outlined.
        if (i < count - 3) c->edgeFlag = 0;
        if (i > 0) a->edgeFlag = 0;
        gc->procs.renderTriangle(gc, a, b, c);
        // Flags are written back because these vertices are shared by the next triangle and by the
        // caller's records.
        a->edgeFlag = fa, c->edgeFlag = fc;
    }
}

extern "C" void GLPROC __glClipTriangleAsPolygon(GlContext* gc, GlVertex* a, GlVertex* b, GlVertex* c, GLuint codes) {
    GlVertex* v[3] = {a, b, c};
    __glRenderPolygon(gc, v, 3, codes);
}

// A triangle of array vertices that crosses the clip volume: vertices fetched
// lazily (a rejected one has no attributes and no clip coordinates) are
// fetched again in full first.
extern "C" void GLPROC __glDoClipTriangle(GlContext* gc, GlVertex* a, GlVertex* b, GlVertex* c) {
    __glRefetchLazyVertex(gc, a);
    __glRefetchLazyVertex(gc, b);
    __glRefetchLazyVertex(gc, c);
    // After refetching the codes are checked again: a shared clip bit means all three lie outside
    // one plane, and nothing is drawn.
    if (a->flags & b->flags & c->flags & GL_VX_CLIPPED) return;
    gc->procs.clipTriangle(gc, a, b, c, (a->flags | b->flags | c->flags) & GL_VX_CLIPPED);
}

extern "C" void GLPROC __glPolygonProc(GlContext* gc, GlVertex* first, GLint count) {
    // Sized for the vertex buffer, so count must not exceed GL_VERTEX_BUFFER_SIZE.
    GlVertex* v[GL_VERTEX_BUFFER_SIZE];
    GLuint orCodes = 0, andCodes = ~0u;
    // The first vertex provokes a polygon's flat colour.
    gc->provokingVertex = first;
    for (int i = 0; i < count; i++) {
        v[i] = first + i;
        orCodes |= v[i]->flags;
        andCodes &= v[i]->flags;
    }
    // A plane bit set in every vertex means the polygon lies wholly outside that plane.
    if (andCodes & GL_VX_CLIP_PLANES) return;
    __glRenderPolygon(gc, v, count, orCodes & GL_VX_CLIPPED);
}

// A line that crosses the clip volume: cut at each plane it crosses.
extern "C" void GLPROC __glClipLine(GlContext* gc, GlVertex* a, GlVertex* b, GLuint codes) {
    // Non-finite ends drop the line before the pool is touched. Each plane named in codes, in
    // index order 0 to 11, moves the outside end onto the plane.
    if (!finiteClip(a) || !finiteClip(b)) return;
    gc->clipVertexNext = gc->clipVertexPool;
    const GLuint planes = (codes & GL_VX_CLIP_PLANES) >> 16;
    const GLuint needs = gc->frontNeeds | (planes & 0xFC0 ? GL_VX_EYE : 0);
    __glCompleteVertex(gc, a, needs);
    __glCompleteVertex(gc, b, needs);
    const GlInterpolateProc ip = gc->procs.clipInterpolateLine;
    // b is kept aside before q can be replaced, since flat shading shows its colour.
    GlVertex* const provoking = b;
    GlVertex* p = a;
    GlVertex* q = b;
    for (int i = 0; i < 12; i++) {
        if (!(planes & (1u << i))) continue;
        const GLfloat dp = planeDistance(gc, p, i), dq = planeDistance(gc, q, i);
        const bool pIn = dp >= 0.0f, qIn = dq >= 0.0f;
        if (pIn && qIn) continue;
        // Both ends outside one plane leave nothing of the line.
        if (!pIn && !qIn) return;
        GlVertex* kept = pIn ? p : q;
        // new = q + t (p - q) with t = dq / (dq - dp): with dp -2 and dq 6, t = 0.75 and the
        // distance at the cut is 6 + 0.75 * (-2 - 6) = 0.
        if (!pIn) p = splitEdge(gc, ip, p, q, dq / (dq - dp));
        else q = splitEdge(gc, ip, q, p, dp / (dp - dq));
        // An end is null only when the pool ran out.
        if (!p || !q) return;
        // As the polygon clipper: the new end takes the kept end's done bits,
        // so its texture coordinates are divided with the kept end's.
        GlVertex* made = pIn ? q : p;
        made->flags = newVertexFlags(made, kept);
    }
    if (!clippedWindow(gc, p) || !clippedWindow(gc, q)) return;
    // Under flat shading a cut second end takes the provoking vertex's front and back colours,
    // four components each, so the line keeps b's colour.
    if (q != provoking && !gc->smoothShading) {
        memcpy(q->frontColor, provoking->frontColor, 16);
        memcpy(q->backColor, provoking->backColor, 16);
    }
    gc->procs.renderLine(gc, p, q);
}

// ---- Lines.

static inline void emitLine(GlContext* gc, GlVertex* a, GlVertex* b) {
    // The second vertex provokes a line's flat colour. An unclipped line is drawn directly, one
    // with both ends outside a common plane is dropped, and any other goes to __glClipLine.
    gc->provokingVertex = b;
    const GLuint orCodes = (a->flags | b->flags) & GL_VX_CLIPPED;
    if (!orCodes) return gc->procs.renderLine(gc, a, b);
    if (a->flags & b->flags & GL_VX_CLIPPED) return;
    __glClipLine(gc, a, b, orCodes);
}

static void GLPROC linesVertex1(GlContext* gc, GlVertex* v);
static void GLPROC linesVertex0(GlContext* gc, GlVertex* v) {
    // Independent lines use records 0 and 1: the first vertex moves the pointer on and the second
    // rewinds it, drawing from the record just before it.
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = linesVertex1;
}
// Every independent segment restarts the stipple.
static void GLPROC linesVertex1(GlContext* gc, GlVertex* v) {
    gc->vertexPointer = gc->vertexBuffer;
    gc->procs.primitiveVertex = linesVertex0;
    gc->lineResetPending = 0;
    emitLine(gc, v - 1, v);
}
static void GLPROC completePrimitiveVerticesProc(GlContext* gc);
static void GLPROC completeFanVertices(GlContext* gc);
extern "C" void GLPROC __glBeginLines(GlContext* gc) {
    gc->vertexPointer = gc->vertexBuffer;
    gc->procs.primitiveVertex = linesVertex0;
    gc->procs.clipPrimitiveVertices = completePrimitiveVerticesProc;
}

// Strips alternate between records 1 and 2; a loop keeps its first vertex in record 0.
static void GLPROC stripLineNext(GlContext* gc, GlVertex* v) {
    GlVertex* prev = gc->savedVertex0;
    gc->savedVertex0 = v;
    // After record 0, vertices alternate between records 1 and 2, so the previous vertex is never
    // overwritten before its segment and record 0 keeps the first vertex for a loop.
    gc->vertexPointer = v == gc->vertexBuffer + 1 ? gc->vertexBuffer + 2 : gc->vertexBuffer + 1;
    emitLine(gc, prev, v);
}
static void GLPROC stripLineFirst(GlContext* gc, GlVertex* v) {
    gc->savedVertex0 = v;
    gc->vertexPointer = gc->vertexBuffer + 1;
    gc->procs.primitiveVertex = stripLineNext;
    // Pending: the vertex that starts the next segment and a loop's first one.
    gc->procs.clipPrimitiveVertices = completeFanVertices;
}
extern "C" void GLPROC __glBeginLineStrip(GlContext* gc) {
    gc->vertexPointer = gc->vertexBuffer;
    gc->lineResetPending = 0;
    gc->procs.primitiveVertex = stripLineFirst;
    // Nothing is pending before the first vertex arrives.
    gc->procs.clipPrimitiveVertices = (GlContextProc)__glNop;
}
static void GLPROC endLineLoop(GlContext* gc) {
    // Closes the loop to record 0 only once at least two vertices have come and the last is not
    // record 0 itself.
    if (gc->procs.primitiveVertex == stripLineNext && gc->savedVertex0 != gc->vertexBuffer)
        emitLine(gc, gc->savedVertex0, gc->vertexBuffer);
    __glEndPrimitive(gc);
}
extern "C" void GLPROC __glBeginLineLoop(GlContext* gc) {
    __glBeginLineStrip(gc);
    gc->procs.endPrimitive = endLineLoop;
}

// ---- Triangles.

static inline void emitTriangle(GlContext* gc, GlVertex* a, GlVertex* b, GlVertex* c) {
    const GLuint orCodes = (a->flags | b->flags | c->flags) & GL_VX_CLIPPED;
    // As emitLine: drawn directly, dropped when all three share a clip bit, or passed to
    // clipTriangle with the union of the codes.
    if (!orCodes) return gc->procs.renderTriangle(gc, a, b, c);
    if (a->flags & b->flags & c->flags & GL_VX_CLIPPED) return;
    gc->procs.clipTriangle(gc, a, b, c, orCodes);
}
static inline void newTriangle(GlContext* gc, GlVertex* provoking) {
    // Each triangle restarts the stipple and is provoked by its last vertex.
    gc->lineResetPending = 0;
    gc->provokingVertex = provoking;
}

static void GLPROC trianglesVertex0(GlContext* gc, GlVertex* v);
static void GLPROC trianglesVertex2(GlContext* gc, GlVertex* v) {
    // Independent triangles take each vertex's edge flag from the current state.
    v->edgeFlag = (uint8_t)gc->current.edgeFlag;
    gc->vertexPointer = gc->vertexBuffer;
    gc->procs.primitiveVertex = trianglesVertex0;
    newTriangle(gc, v);
    // (v, v-2, v-1) is a cyclic rotation of the arrival order, so the winding is unchanged and v
    // comes first.
    emitTriangle(gc, v, v - 2, v - 1);
}
static void GLPROC trianglesVertex1(GlContext* gc, GlVertex* v) {
    v->edgeFlag = (uint8_t)gc->current.edgeFlag;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = trianglesVertex2;
}
static void GLPROC trianglesVertex0(GlContext* gc, GlVertex* v) {
    v->edgeFlag = (uint8_t)gc->current.edgeFlag;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = trianglesVertex1;
}

static void completePrimitiveVertices(GlContext* gc) {
    // Completes every record from the start of the buffer up to vertexPointer, the vertices of a
    // primitive not yet drawn.
    for (GlVertex* v = gc->vertexBuffer; v < gc->vertexPointer; v++) __glCompleteVertex(gc, v, gc->pendingNeeds);
}
static void GLPROC completePrimitiveVerticesProc(GlContext* gc) { completePrimitiveVertices(gc); }
static void GLPROC completeFanVertices(GlContext* gc) {
    // Record 0 and savedVertex0: a fan's hub and last vertex, or a strip line's start and last
    // vertex.
    __glCompleteVertex(gc, gc->vertexBuffer, gc->pendingNeeds);
    __glCompleteVertex(gc, gc->savedVertex0, gc->pendingNeeds);
}
static void GLPROC completeSaved01(GlContext* gc) {
    __glCompleteVertex(gc, gc->savedVertex0, gc->pendingNeeds);
    __glCompleteVertex(gc, gc->savedVertex1, gc->pendingNeeds);
}
static void GLPROC completeSaved012(GlContext* gc) {
    completeSaved01(gc);
    __glCompleteVertex(gc, gc->savedVertex2, gc->pendingNeeds);
}
static void GLPROC completeSaved12(GlContext* gc) {
    __glCompleteVertex(gc, gc->savedVertex1, gc->pendingNeeds);
    __glCompleteVertex(gc, gc->savedVertex2, gc->pendingNeeds);
}

static void beginFilled(GlContext* gc, GlVertexProc first) {
    // Every filled mode starts at record 0 and completes pending records by range; strips, fans,
    // quad strips and polygons later install a narrower completion.
    gc->vertexPointer = gc->vertexBuffer;
    gc->procs.primitiveVertex = first;
    gc->procs.clipPrimitiveVertices = completePrimitiveVerticesProc;
}
extern "C" void GLPROC __glBeginTriangles(GlContext* gc) { beginFilled(gc, trianglesVertex0); }

static void GLPROC stripVertexOdd(GlContext* gc, GlVertex* v);
static void GLPROC stripVertexEven(GlContext* gc, GlVertex* v) {
    // savedVertex0 is the newer and savedVertex1 the older of the two previous vertices; the
    // pointer moves to the older one's record, which this triangle uses last, so three records
    // cycle.
    GlVertex* a = gc->savedVertex0;
    GlVertex* b = gc->savedVertex1;
    // Strip vertices always get edge flag 1; the current edge flag is not read.
    v->edgeFlag = 1;
    gc->vertexPointer = b;
    gc->savedVertex0 = v, gc->savedVertex1 = a;
    gc->procs.primitiveVertex = stripVertexOdd;
    newTriangle(gc, v);
    // (v, b, a) is a rotation of (older, newer, v): vertices 0, 1, 2 give (2, 0, 1).
    emitTriangle(gc, v, b, a);
}
static void GLPROC stripVertexOdd(GlContext* gc, GlVertex* v) {
    GlVertex* a = gc->savedVertex0;
    GlVertex* b = gc->savedVertex1;
    v->edgeFlag = 1;
    gc->vertexPointer = b;
    gc->savedVertex0 = v, gc->savedVertex1 = a;
    gc->procs.primitiveVertex = stripVertexEven;
    newTriangle(gc, v);
    // Odd triangles swap the two: vertices 1, 2, 3 give (3, 2, 1), a rotation of (2, 1, 3), so
    // every strip triangle keeps the first one's winding.
    emitTriangle(gc, v, a, b);
}
static void GLPROC stripVertex1(GlContext* gc, GlVertex* v) {
    v->edgeFlag = 1;
    gc->savedVertex0 = v;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = stripVertexEven;
    // From two vertices on, only the two saved vertices are pending.
    gc->procs.clipPrimitiveVertices = completeSaved01;
}
static void GLPROC stripVertex0(GlContext* gc, GlVertex* v) {
    v->edgeFlag = 1;
    gc->savedVertex1 = v;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = stripVertex1;
}
extern "C" void GLPROC __glBeginTriangleStrip(GlContext* gc) { beginFilled(gc, stripVertex0); }

static void GLPROC fanVertexN(GlContext* gc, GlVertex* v) {
    // p is the previous vertex. The pointer goes to p's record after its last use, so record 0
    // keeps the hub while two other records alternate.
    GlVertex* p = gc->savedVertex0;
    v->edgeFlag = 1;
    gc->savedVertex0 = v;
    gc->vertexPointer = p;
    newTriangle(gc, v);
    // (v, hub, p) is a rotation of (hub, previous, new).
    emitTriangle(gc, v, gc->vertexBuffer, p);
}
static void GLPROC fanVertex1(GlContext* gc, GlVertex* v) {
    v->edgeFlag = 1;
    gc->savedVertex0 = v;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = fanVertexN;
    gc->procs.clipPrimitiveVertices = completeFanVertices;
}
static void GLPROC fanVertex0(GlContext* gc, GlVertex* v) {
    v->edgeFlag = 1;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = fanVertex1;
}
extern "C" void GLPROC __glBeginTriangleFan(GlContext* gc) { beginFilled(gc, fanVertex0); }

// A quad in polygon order; inside it is two triangles with the diagonal hidden.
static void emitQuad(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3) {
    // Any clip code sends the four vertices as a polygon, unless all four lie outside a common
    // plane; none sends them to __glQuadTriangles.
    const GLuint orCodes = (v0->flags | v1->flags | v2->flags | v3->flags) & GL_VX_CLIPPED;
    if (orCodes) {
        if (v0->flags & v1->flags & v2->flags & v3->flags & GL_VX_CLIPPED) return;
        GlVertex* v[4] = {v0, v1, v2, v3};
        __glRenderPolygon(gc, v, 4, orCodes);
        return;
    }
    __glQuadTriangles(gc, v0, v1, v2, v3);
}

static void GLPROC quadsVertex0(GlContext* gc, GlVertex* v);
static void GLPROC quadsVertex3(GlContext* gc, GlVertex* v) {
    v->edgeFlag = (uint8_t)gc->current.edgeFlag;
    gc->vertexPointer = gc->vertexBuffer;
    gc->procs.primitiveVertex = quadsVertex0;
    newTriangle(gc, v);
    // v lies in record 3, so v-3 to v are the quad in arrival order.
    emitQuad(gc, v - 3, v - 2, v - 1, v);
}
static void GLPROC quadsVertexMid(GlContext* gc, GlVertex* v) {
    v->edgeFlag = (uint8_t)gc->current.edgeFlag;
    gc->vertexPointer = v + 1;
    // Records 1 and 2 pass through here; the vertex in record 2 hands the next one to
    // quadsVertex3.
    if (v == gc->vertexBuffer + 2) gc->procs.primitiveVertex = quadsVertex3;
}
static void GLPROC quadsVertex0(GlContext* gc, GlVertex* v) {
    v->edgeFlag = (uint8_t)gc->current.edgeFlag;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = quadsVertexMid;
}
extern "C" void GLPROC __glBeginQuads(GlContext* gc) {
    gc->quadTriangle = __glOgSetupTestedEntry(gc, gc->procs.renderTriangle);
    beginFilled(gc, quadsVertex0);
}

static void GLPROC quadStripVertex2(GlContext* gc, GlVertex* v);
static void GLPROC quadStripVertex3(GlContext* gc, GlVertex* v) {
    // saved2 and saved1 hold the previous pair and saved0 the vertex before v; vertices 0 to 3
    // give the polygon order 0, 1, 3, 2.
    GlVertex* v0 = gc->savedVertex2;
    GlVertex* v1 = gc->savedVertex1;
    GlVertex* v2 = gc->savedVertex0;
    v->edgeFlag = 1;
    // The pointer returns to the first vertex's record; the next pair fills it and the record
    // after, which hold this quad's first two vertices, no longer needed, while v and v2 stay as
    // the next quad's first pair.
    gc->vertexPointer = v0;
    gc->savedVertex1 = v, gc->savedVertex2 = v2;
    gc->procs.primitiveVertex = quadStripVertex2;
    gc->procs.clipPrimitiveVertices = completeSaved12;
    newTriangle(gc, v);
    const GLuint orCodes = (v0->flags | v1->flags | v2->flags | v->flags) & GL_VX_CLIPPED;
    if (orCodes) {
        if (v0->flags & v1->flags & v2->flags & v->flags & GL_VX_CLIPPED) return;
        GlVertex* q[4] = {v0, v1, v, v2};
        __glRenderPolygon(gc, q, 4, orCodes);
        return;
    }
    __glQuadStripTriangles(gc, v0, v1, v2, v);
}

void __glQuadStripTriangles(GlContext* gc, GlVertex* v0, GlVertex* v1, GlVertex* v2, GlVertex* v3) {
    // Two triangles share the diagonal v1 to v2: (v2, v0, v1) and (v2, v1, v3); one procedure
    // renders both.
    const GlTriangleProc render = __glQuadTriangleProc(gc, v1, v2);
    // In the first triangle v1's flag is the edge v1 to v2, the diagonal, so it is hidden.
    v1->edgeFlag = 0;
    render(gc, v2, v0, v1);
    // In the second, v2 to v1 is the diagonal and hidden, while v1 to v3 is a strip edge.
    v2->edgeFlag = 0, v1->edgeFlag = 1;
    render(gc, v2, v1, v3);
    // Both flags end at 1, the value every quad-strip vertex is given.
    v2->edgeFlag = 1;
}
static void GLPROC quadStripVertex2(GlContext* gc, GlVertex* v) {
    v->edgeFlag = 1;
    gc->savedVertex0 = v;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = quadStripVertex3;
    gc->procs.clipPrimitiveVertices = completeSaved012;
}
static void GLPROC quadStripVertex1(GlContext* gc, GlVertex* v) {
    v->edgeFlag = 1;
    gc->savedVertex1 = v;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = quadStripVertex2;
}
static void GLPROC quadStripVertex0(GlContext* gc, GlVertex* v) {
    v->edgeFlag = 1;
    gc->savedVertex2 = v;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = quadStripVertex1;
}
extern "C" void GLPROC __glBeginQuadStrip(GlContext* gc) {
    gc->quadTriangle = __glOgSetupTestedEntry(gc, gc->procs.renderTriangle);
    beginFilled(gc, quadStripVertex0);
}

// A polygon is a fan around its first vertex: each vertex after the second
// makes the triangle (first, previous, new). It is handed on when the next
// vertex shows that the new one does not close the polygon, so that only
// boundary edges keep their flags: the first vertex's in the first triangle,
// the new vertex's in the closing one. Records 1 to 3 take turns.
static void polygonTriangle(GlContext* gc, GlVertex* prev, GlVertex* n, bool firstTriangle, bool closing) {
    GlVertex* first = gc->vertexBuffer;
    // The first vertex provokes every triangle of a polygon.
    gc->provokingVertex = first;
    const uint8_t ff = first->edgeFlag, fn = n->edgeFlag;
    // first's flag covers first to prev, a boundary only in the first triangle; n's flag covers n
    // to first, a boundary only in the closing one. A pentagon 0 to 4 draws (0,1,2), (0,2,3),
    // (0,3,4) and hides only the diagonals 0-2 and 0-3.
    if (!firstTriangle) first->edgeFlag = 0;
    if (!closing) n->edgeFlag = 0;
    emitTriangle(gc, first, prev, n);
    first->edgeFlag = ff, n->edgeFlag = fn;
}
static void GLPROC completePolygonVertices(GlContext* gc) {
    // Pending: the first vertex, the held-back new vertex and the one before it.
    completeFanVertices(gc);
    __glCompleteVertex(gc, gc->savedVertex1, gc->pendingNeeds);
}
// savedVertex1 and savedVertex0: the pending triangle's previous and new vertex.
static void polygonNext(GlContext* gc, GlVertex* v, bool firstTriangle) {
    v->edgeFlag = (uint8_t)gc->current.edgeFlag;
    // The triangle ending at the held-back vertex is drawn only now that v shows it does not close
    // the polygon.
    polygonTriangle(gc, gc->savedVertex1, gc->savedVertex0, firstTriangle, false);
    // The previous vertex's record is no longer needed and takes the next vertex.
    gc->vertexPointer = gc->savedVertex1;
    gc->savedVertex1 = gc->savedVertex0;
    gc->savedVertex0 = v;
}
static void GLPROC polygonVertexN(GlContext* gc, GlVertex* v) { polygonNext(gc, v, false); }
static void GLPROC polygonVertex3(GlContext* gc, GlVertex* v) {
    polygonNext(gc, v, true);
    gc->procs.primitiveVertex = polygonVertexN;
}
static void GLPROC polygonVertex2(GlContext* gc, GlVertex* v) {
    v->edgeFlag = (uint8_t)gc->current.edgeFlag;
    gc->savedVertex1 = gc->savedVertex0;
    gc->savedVertex0 = v;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = polygonVertex3;
    gc->procs.clipPrimitiveVertices = completePolygonVertices;
}
static void GLPROC polygonVertex1(GlContext* gc, GlVertex* v) {
    v->edgeFlag = (uint8_t)gc->current.edgeFlag;
    gc->savedVertex0 = v;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = polygonVertex2;
}
static void GLPROC polygonVertex0(GlContext* gc, GlVertex* v) {
    v->edgeFlag = (uint8_t)gc->current.edgeFlag;
    gc->vertexPointer = v + 1;
    gc->procs.primitiveVertex = polygonVertex1;
}
static void GLPROC endPolygon(GlContext* gc) {
    const GlVertexProc next = gc->procs.primitiveVertex;
    // With three or more vertices one triangle is still held back; it is drawn as the closing one,
    // and also as the first when there were exactly three. Fewer than three draw nothing.
    if (next == polygonVertex3 || next == polygonVertexN)
        polygonTriangle(gc, gc->savedVertex1, gc->savedVertex0, next == polygonVertex3, true);
    __glEndPrimitive(gc);
}
extern "C" void GLPROC __glBeginPolygon(GlContext* gc) {
    beginFilled(gc, polygonVertex0);
    // The stipple restarts once per polygon, not per triangle.
    gc->lineResetPending = 0;
    gc->procs.endPrimitive = endPolygon;
}

// ---- Render-mode procedures before the rasterizer lands.

extern "C" void GLPROC __glEmptyTriangleProc(GlContext*, GlVertex*, GlVertex*, GlVertex*) {}
extern "C" void GLPROC __glEmptyLineProc(GlContext*, GlVertex*, GlVertex*) {}
extern "C" void GLPROC __glEmptyPointProc(GlContext*, GlVertex*) {}
extern "C" void GLPROC __glRenderPointProc(GlContext* gc, GlVertex* v) {
    // A point with any clip code is dropped whole.
    if (v->flags & GL_VX_CLIPPED) return;
    __glCompleteVertex(gc, v, gc->frontNeeds);
    gc->procs.drawPoint(gc, v);
}

// Face of a triangle in window coordinates: 0 front, 1 back.
extern "C" GLuint GLPROC __glTriangleFace(GlContext* gc, const GlVertex* a, const GlVertex* b, const GlVertex* c) {
    // Twice the signed area from the edges a-c and b-c: a (1,0), b (0,1), c (0,0) give 1*1 - 0*0 =
    // 1, counter-clockwise with y up.
    const GLfloat area = (a->window[0] - c->window[0]) * (b->window[1] - c->window[1]) -
                         (b->window[0] - c->window[0]) * (a->window[1] - c->window[1]);
    // Rows that run top-down mirror the orientation.
    const bool ccw = gc->yInverted ? area < 0.0f : area >= 0.0f;
    // A zero area counts as counter-clockwise, or as clockwise when yInverted; the face code
    // stored for that winding is returned.
    return ccw ? gc->ccwFront : gc->cwFront;
}

// Colour pointers of a triangle's vertices for its face; completion for what
// rasterization needs. Flat shading shows the provoking vertex's colour.
static void faceColors(GlContext* gc, GlVertex** v, GLuint face, bool allProvoking) {
    // Without two-sided lighting the front colour serves either face.
    const GLuint colorFace = gc->twoSided ? face : 0;
    const GLuint needs = gc->faceNeeds[colorFace];
    // Flat shading points the provoking vertex at the chosen face's colour and completes it for a
    // masked part of the face needs; the others get only triangleNeeds. With allProvoking every
    // vertex points at that colour, since each point or edge is drawn on its own.
    if (!gc->smoothShading) {
        GlVertex* p = gc->provokingVertex;
        GLfloat* col = colorFace ? p->backColor : p->frontColor;
        p->color = col;
        __glCompleteVertex(gc, p, needs & 0x1B);
        for (int i = 0; i < 3; i++) {
            if (allProvoking) v[i]->color = col;
            __glCompleteVertex(gc, v[i], gc->triangleNeeds);
        }
    } else {
        // Smooth shading points each vertex at its own face colour and completes it for both sets
        // of needs.
        for (int i = 0; i < 3; i++) {
            v[i]->color = colorFace ? v[i]->backColor : v[i]->frontColor;
            __glCompleteVertex(gc, v[i], gc->triangleNeeds | needs);
        }
    }
}
static void restoreColors(GlContext* gc, GlVertex** v) {
    // Pointers go back to the front colour because strips, fans and polygons hand the same records
    // to later triangles that may face the other way.
    for (int i = 0; i < 3; i++) v[i]->color = v[i]->frontColor;
    if (gc->provokingVertex) gc->provokingVertex->color = gc->provokingVertex->frontColor;
}

// Sorts a triangle by window y into s (A, B, C) and stores twice its signed
// area and the edge deltas for the set-up; false for a zero area.
static bool sortTriangle(GlContext* gc, GlVertex* a, GlVertex* b, GlVertex* c, GlVertex** s) {
    s[0] = a, s[1] = b, s[2] = c;
    // Three compare-swaps sort by window y ascending: 5, 1, 3 becomes 1, 5, 3, then 1, 3, 5.
    if (s[0]->window[1] > s[1]->window[1]) std::swap(s[0], s[1]);
    if (s[1]->window[1] > s[2]->window[1]) std::swap(s[1], s[2]);
    if (s[0]->window[1] > s[1]->window[1]) std::swap(s[0], s[1]);
    GlSpanState* sp = &gc->span;
    sp->dxAC = s[0]->window[0] - s[2]->window[0];
    sp->dxBC = s[1]->window[0] - s[2]->window[0];
    sp->dyAC = s[0]->window[1] - s[2]->window[1];
    sp->dyBC = s[1]->window[1] - s[2]->window[1];
    // The cross product of A-C and B-C in sorted order; its sign, passed on as area > 0, tells on
    // which side of AC the middle vertex lies.
    sp->area = sp->dxAC * sp->dyBC - sp->dxBC * sp->dyAC;
    return sp->area != 0.0f;
}

// Filled triangles: sorted by window y, zero area dropped, culled by face,
// then handed to the rasterizer's set-up.
static void fillTriangle(GlContext* gc, GlVertex* a, GlVertex* b, GlVertex* c) {
    GlVertex* s[3];
    // A zero area returns before any face test or completion.
    if (!sortTriangle(gc, a, b, c, s)) return;
    // The face uses the arrival order, whose winding the sorted order may not keep.
    const GLuint face = __glTriangleFace(gc, a, b, c);
    if (face == gc->cullFaceCode) return;
    GlVertex* v[3] = {a, b, c};
    faceColors(gc, v, face, false);
    gc->procs.setupTriangle(gc, s[0], s[1], s[2], gc->span.area > 0.0f);
    restoreColors(gc, v);
}
extern "C" void GLPROC __glFillTriangle(GlContext* gc, GlVertex* a, GlVertex* b, GlVertex* c) { fillTriangle(gc, a, b, c); }
extern "C" void GLPROC __glFillTriangleReuseEdge(GlContext* gc, GlVertex* a, GlVertex* b, GlVertex* c) {
    fillTriangle(gc, a, b, c);
}

// Polygon modes other than fill: points and edges through drawPoint and
// drawLine; a zero-area triangle still draws them.
extern "C" void GLPROC __glPolygonModeTriangle(GlContext* gc, GlVertex* a, GlVertex* b, GlVertex* c) {
    const GLuint face = __glTriangleFace(gc, a, b, c);
    if (face == gc->cullFaceCode) return;
    // Mode 0 draws vertices, 1 edges, and any other value fills through the set-up.
    const GLuint mode = face ? gc->polygonModeBack : gc->polygonModeFront;
    GlVertex* v[3] = {a, b, c};
    faceColors(gc, v, face, true);
    // Outlines and vertices take the polygon's offset under their own switch.
    const GLuint offsetSwitch = mode == 0 ? GL_EN_POLYGON_OFFSET_POINT : GL_EN_POLYGON_OFFSET_LINE;
    // Computed once from the whole triangle so its points or edges share one offset; the fill
    // branch sets none here, and it is cleared afterwards so later primitives do not inherit it.
    if (mode != 2 && (gc->enables.general & offsetSwitch)) gc->span.primitiveOffset = __glPolygonOffsetOf(gc, a, b, c);
    if (mode == 0) {
        // A vertex is drawn as a point only when its edge flag is set.
        for (int i = 0; i < 3; i++)
            if (v[i]->edgeFlag) gc->procs.drawPoint(gc, v[i]);
    } else if (mode == 1) {
        // Edge i runs from v[i] to the next vertex and is drawn only when v[i]'s flag is set.
        for (int i = 0; i < 3; i++)
            if (v[i]->edgeFlag) gc->procs.drawLine(gc, v[i], v[(i + 1) % 3]);
    } else {
        GlVertex* s[3];
        // Filling still drops a zero area, unlike the point and edge modes.
        if (sortTriangle(gc, a, b, c, s)) gc->procs.setupTriangle(gc, s[0], s[1], s[2], gc->span.area > 0.0f);
    }
    gc->span.primitiveOffset = 0.0;
    restoreColors(gc, v);
}
