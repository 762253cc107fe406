// Drawing: triangles, lines and points through the pixel pipeline.
#ifndef RAVIX2X_RASTER_H
#define RAVIX2X_RASTER_H

#include <cstdint>

#include "ravix2x.h"

namespace rvx {

// aa[i] antialiases the edge from vertex i to vertex i + 1 (mod 3); null: none.
void drawTriangle(const RvVertex *a, const RvVertex *b, const RvVertex *c, const int32_t *aa);
void drawLine(const RvVertex *a, const RvVertex *b, bool antialiased);
void drawPoint(const RvVertex *a, bool antialiased);

// ---- A triangle's set-up, shared by the reference loop and the span loops ----
//
// Coverage: a pixel is inside when the edge function of each edge,
// E(X, Y) = ex * X + ey * Y + e0 at its centre (X, Y in 1/16 pixel), less the
// edge's bias (the top-left rule) is not negative; across an antialiased edge
// the pixel is covered by the part of it within half a pixel.
//
// Attributes are planes anchored at the centre of pixel (ax, ay); pixel
// (ax + i, ay + j) takes
//  - colours (kColourFraction fraction bits) and depth (kDepthFraction):
//    base + dx * i + dy * j exactly, floored and clamped to 0-255, 0-65535;
//  - s/w, t/w and 1/w in single precision: (base + dy * j) + dx * i;
//  - the level of detail from the derivatives of s and t, whose numerators
//    over (1/w)^2 are lines in j (along x) and in i (along y):
//    max(sx(j)^2 + tx(j)^2, sy(i)^2 + ty(i)^2) * scale * (w^2)^2.
constexpr int kColourFraction = 16;
constexpr int kDepthFraction = 12;

struct FixedPlane {
    int64_t base, dx, dy;
};
struct FloatPlane {
    float base, dx, dy;
};
struct FloatLine {
    float base, step;
};

struct Triangle {
    int64_t ex[3], ey[3], e0[3];
    int32_t bias[3];
    bool aa[3];
    double invLength[3];
    bool antialiased;
    int32_t minX, maxX, minY, maxY;  // the clipped bounding box (may be empty)
    int32_t ax, ay;
    FixedPlane colour[4];  // r, g, b, a
    FixedPlane depth;
    bool textured;
    FloatPlane s, t, w;
    FloatLine sx, tx, sy, ty;
};

template <class T>
inline int32_t colourByte(T fixed)
{
    const T v = fixed >> kColourFraction;
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int32_t>(v));
}

template <class T>
inline uint32_t depthWord(T fixed)
{
    const T v = fixed >> kDepthFraction;
    return v < 0 ? 0u : (v > 65535 ? 65535u : static_cast<uint32_t>(v));
}

inline float reciprocal(float w) { return w != 0.0f ? 1.0f / w : 0.0f; }

inline float lineAt(const FloatLine &l, float k) { return l.base + l.step * k; }

inline float sumOfSquares(float a, float b) { return a * a + b * b; }

// rx2, ry2: the squares along x and y; q = 1/w; scale: the source's measureScale.
inline float lodMeasure(float rx2, float ry2, float q, float scale)
{
    const float m = rx2 > ry2 ? rx2 : ry2;
    const float q2 = q * q;
    return m * scale * (q2 * q2);
}

// The span loops: draw tri (not antialiased, not culled, on an open window)
// under the board's state into its colour buffer color and the depth buffer
// when they can do so exactly as the reference loop; false leaves it to the
// reference loop.
bool spanTriangle(const Triangle &tri, uint16_t *color, uint16_t *depth);

} // namespace rvx

#endif
