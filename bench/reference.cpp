// The benchmark's plain reference loop (see reference.h).
#include "reference.h"

#include <string.h>
#include <type_traits>

namespace {

// Ordered-dither thresholds for 16-bit output, indexed by row and column modulo 4; each of 0 to 15
// appears once, and the 16-bit store scales them to offsets 8 to 248.
const uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The attributes a span steps: depth, 1/w, s/w, t/w, red, green, blue.
enum { Z, Q, SQ, TQ, R, G, B, ATTRIBUTES };

// Ceiling by truncation: truncation already rounds negatives up, so only a positive fraction adds
// 1, e.g. 2.3 gives 3, -1.5 gives -1 and 4.0 stays 4.
inline int ceilInt(float v) {
    const int i = (int)v;
    return (float)i < v ? i + 1 : i;
}

// Channel c (0 red, 1 green, 2 blue) of texel v.
inline int channel(uint32_t v, int c) { return (int)(v >> (16 - 8 * c)) & 255; }

// Texture coordinates as 16.16 fixed point texels of a level of n texels.
inline int texelFixed(float s, int n) { return (int)(s * (float)n * 65536.0f); }

// Level 0 only; the mask wraps coordinates so the texture repeats, which needs a power-of-two
// size, e.g. s = 1.25 at n = 8 gives texel 10, wrapped to 2.
inline uint32_t nearest(const RefTexture* tex, float s, float t) {
    const int n = tex->size[0], mask = n - 1;
    const int i = (texelFixed(s, n) >> 16) & mask, j = (texelFixed(t, n) >> 16) & mask;
    return tex->texels[0][j * n + i];
}

// The four texels around (s, t) (texel centres at half coordinates), weighted
// by 8-bit fractions.
inline uint32_t bilinear(const RefTexture* tex, int level, float s, float t) {
    const int n = tex->size[level], mask = n - 1;
    // Subtracting half a texel puts texel centres on integer coordinates: s*n = 2.75 gives u =
    // 2.25, so i0 = 2, i1 = 3 and fu = 64; the mask wraps i1 to 0 at the edge and a negative u to
    // n - 1.
    const int u = texelFixed(s, n) - 0x8000, v = texelFixed(t, n) - 0x8000;
    const int fu = (u >> 8) & 255, fv = (v >> 8) & 255;
    const int i0 = (u >> 16) & mask, i1 = ((u >> 16) + 1) & mask, j0 = (v >> 16) & mask, j1 = ((v >> 16) + 1) & mask;
    const uint32_t* texels = tex->texels[level].data();
    const uint32_t a = texels[j0 * n + i0], b = texels[j0 * n + i1], c = texels[j1 * n + i0], d = texels[j1 * n + i1];
    uint32_t out = 0;
#pragma GCC unroll 3
    for (int k = 0; k < 3; k++) {
        const int top = channel(a, k) * (256 - fu) + channel(b, k) * fu;
        const int bottom = channel(c, k) * (256 - fu) + channel(d, k) * fu;
        // top and bottom reach 255 x 256, and weighting by fv multiplies by another 256, so
        // shifting by 16 brings each channel back to 0..255.
        out |= (uint32_t)((top * (256 - fv) + bottom * fv) >> 16) << (16 - 8 * k);
    }
    return out;
}

// Half the piecewise-linear log2 of a positive float.
inline float halfLog2(float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    // The exponent gives the integer part and the mantissa a linear fraction, so 4 gives 1.0 and 6
    // gives 1.25; halving the log of a squared length gives the log of the length.
    return 0.5f * ((float)((int)(bits >> 23) - 127) + (float)(bits & 0x7FFFFF) * (1.0f / 8388608.0f));
}

// Trilinear: the level of detail from the derivatives of s and t (level-0
// texels) along x and y at this pixel; magnified pixels read level 0 bilinear.
inline uint32_t trilinear(const RefTexture* tex, float s, float t, float iq, const float* dx, const float* dy) {
    const float n = (float)tex->size[0];
    // Derivative of s = sq/q by the quotient rule, (dsq - s dq)/q, scaled by n into level-0
    // texels; likewise for t and along y.
    const float sx = (dx[SQ] - s * dx[Q]) * iq * n, tx = (dx[TQ] - t * dx[Q]) * iq * n;
    const float sy = (dy[SQ] - s * dy[Q]) * iq * n, ty = (dy[TQ] - t * dy[Q]) * iq * n;
    const float ex = sx * sx + tx * tx, ey = sy * sy + ty * ty;
    const float rho2 = ex > ey ? ex : ey;
    // The negated test also sends a NaN footprint to level 0.
    if (!(rho2 > 1.0f)) return bilinear(tex, 0, s, t);
    const float lambda = halfLog2(rho2);
    const int last = tex->levels - 1;
    const int d = (int)lambda;
    if (d >= last) return bilinear(tex, last, s, t);
    // 8-bit blend weight between levels d and d+1: lambda = 1.25 gives d = 1 and f = 64, three
    // quarters level 1 and one quarter level 2.
    const int f = (int)((lambda - (float)d) * 256.0f);
    const uint32_t lo = bilinear(tex, d, s, t), hi = bilinear(tex, d + 1, s, t);
    uint32_t out = 0;
#pragma GCC unroll 3
    for (int k = 0; k < 3; k++)
        out |= (uint32_t)((channel(lo, k) * (256 - f) + channel(hi, k) * f) >> 8) << (16 - 8 * k);
    return out;
}

// Pixels [x0, x1) of row y; a: the attributes at the first pixel's centre.
// Depth and colour step as 16.16 fixed point, the texture's s/w, t/w and 1/w
// in float.
template <int Bits, RefFilter F>
void span(RefTarget* target, int x0, int x1, int y, const float* a, const float* dx, const float* dy,
          const RefTexture* tex) {
    typedef typename std::conditional<Bits == 16, uint16_t, uint32_t>::type Pixel;
    uint16_t* depth = &target->depth[(size_t)y * target->width];
    Pixel* row = (Pixel*)&target->color[(size_t)y * target->width * sizeof(Pixel)];
    const bool lessEqual = target->lessEqual;
    const uint8_t* dither = kDither[y & 3];
    const float one = 65536.0f;
    // Depth 0..65535 in 16.16 fits only in unsigned 32 bits; adding the signed step through
    // uint32_t wraps to the same result as a signed add.
    uint32_t z = (uint32_t)(a[Z] * 65535.0f * one);
    const int32_t zStep = (int32_t)(dx[Z] * 65535.0f * one);
    int32_t r = (int32_t)(a[R] * 255.0f * one), g = (int32_t)(a[G] * 255.0f * one), b = (int32_t)(a[B] * 255.0f * one);
    const int32_t rStep = (int32_t)(dx[R] * 255.0f * one), gStep = (int32_t)(dx[G] * 255.0f * one),
                  bStep = (int32_t)(dx[B] * 255.0f * one);
    float q = a[Q], sq = a[SQ], tq = a[TQ];
    const float qStep = dx[Q], sqStep = dx[SQ], tqStep = dx[TQ];
    for (int x = x0; x < x1; x++) {
        const unsigned zi = z >> 16;
        // Pixels that fail the test still advance every attribute, since the steps at the loop's
        // end run either way.
        if (lessEqual ? zi <= depth[x] : zi < depth[x]) {
            depth[x] = (uint16_t)zi;
            int cr = r >> 16, cg = g >> 16, cb = b >> 16;
            if (F != REF_UNTEXTURED) {
                const float iq = 1.0f / q, s = sq * iq, t = tq * iq;
                const uint32_t texel = F == REF_NEAREST ? nearest(tex, s, t)
                                     : F == REF_LINEAR  ? bilinear(tex, 0, s, t)
                                                        : trilinear(tex, s, t, iq, dx, dy);
                // Modulating by texel + 1 makes a 255 texel leave the colour unchanged (cr x 256
                // >> 8) and a 0 texel give 0.
                cr = cr * (channel(texel, 0) + 1) >> 8;
                cg = cg * (channel(texel, 1) + 1) >> 8;
                cb = cb * (channel(texel, 2) + 1) >> 8;
            }
            if (Bits == 16) {
                // Scaling 0..255 to 5 bits with a per-pixel rounding offset: cr = 255 gives (7905
                // + d) >> 8, that is 30 or 31, never above 31.
                const int d = dither[x & 3] * 16 + 8;
                row[x] = (Pixel)((cr * 31 + d) >> 8 << 11 | (cg * 63 + d) >> 8 << 5 | (cb * 31 + d) >> 8);
            } else {
                row[x] = (Pixel)(cr << 16 | cg << 8 | cb);
            }
        }
        z += (uint32_t)zStep, r += rStep, g += gStep, b += bStep;
        q += qStep, sq += sqStep, tq += tqStep;
    }
}

typedef void (*SpanProc)(RefTarget*, int, int, int, const float*, const float*, const float*, const RefTexture*);

// Picks the instantiation once per triangle, so filter and pixel format are fixed at compile time
// inside the pixel loop; any filter but the first three takes trilinear.
template <int Bits>
SpanProc spanOf(RefFilter f) {
    switch (f) {
    case REF_UNTEXTURED: return span<Bits, REF_UNTEXTURED>;
    case REF_NEAREST: return span<Bits, REF_NEAREST>;
    case REF_LINEAR: return span<Bits, REF_LINEAR>;
    default: return span<Bits, REF_TRILINEAR>;
    }
}

}  // namespace

// Depth starts at 0xFFFF, the farthest value, so a first fragment passes even the strict less test
// unless its depth is 65535.
void refInitTarget(RefTarget* t, int width, int height, int bits, bool lessEqual) {
    t->width = width, t->height = height, t->bits = bits, t->lessEqual = lessEqual;
    t->color.assign((size_t)width * height * (bits / 8), 0);
    t->depth.assign((size_t)width * height, 0xFFFF);
}

void refClear(RefTarget* t) {
    memset(t->color.data(), 0, t->color.size());
    memset(t->depth.data(), 0xFF, t->depth.size() * sizeof(uint16_t));
}

void refTriangle(RefTarget* t, const RefVertex& a, const RefVertex& b, const RefVertex& c, const RefTexture* tex,
                 RefFilter filter) {
    // Vertices by rising y.
    const RefVertex* v[3] = {&a, &b, &c};
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2 - i; j++)
            if (v[j + 1]->y < v[j]->y) {
                const RefVertex* k = v[j];
                v[j] = v[j + 1], v[j + 1] = k;
            }
    const RefVertex &p0 = *v[0], &p1 = *v[1], &p2 = *v[2];
    // Twice the signed area; zero or NaN leaves nothing to draw. Both windings draw, as the sign
    // cancels in the plane steps below.
    const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (area == 0.0f || !(area == area)) return;
    // The attributes' planes: values at p0, steps along x and y.
    float at[3][ATTRIBUTES];
    for (int i = 0; i < 3; i++) {
        const RefVertex& p = *v[i];
        // s and t are premultiplied by q so that they vary linearly across the screen, which s and
        // t themselves do not.
        const float values[ATTRIBUTES] = {p.z, p.q, p.s * p.q, p.t * p.q, p.r, p.g, p.b};
        memcpy(at[i], values, sizeof values);
    }
    float dx[ATTRIBUTES], dy[ATTRIBUTES];
    for (int k = 0; k < ATTRIBUTES; k++) {
        const float d1 = at[1][k] - at[0][k], d2 = at[2][k] - at[0][k];
        // Cramer's rule on the plane through the three vertices, giving each attribute's step per
        // pixel along x and y.
        dx[k] = (d1 * (p2.y - p0.y) - d2 * (p1.y - p0.y)) / area;
        dy[k] = (d2 * (p1.x - p0.x) - d1 * (p2.x - p0.x)) / area;
    }
    const SpanProc proc = t->bits == 16 ? spanOf<16>(filter) : spanOf<32>(filter);
    const float longSlope = (p2.x - p0.x) / (p2.y - p0.y);
    // A zero slope for a flat top or bottom is never used: the rows there take the other branch or
    // lie outside [y0, y1).
    const float upperSlope = p1.y > p0.y ? (p1.x - p0.x) / (p1.y - p0.y) : 0.0f;
    const float lowerSlope = p2.y > p1.y ? (p2.x - p1.x) / (p2.y - p1.y) : 0.0f;
    // Rows whose centre lies in [p0.y, p2.y): p0.y = 1.5 and p2.y = 4.5 give rows 1 to 3, so
    // triangles sharing an edge never both draw a row.
    int y0 = ceilInt(p0.y - 0.5f), y1 = ceilInt(p2.y - 0.5f);
    if (y0 < 0) y0 = 0;
    if (y1 > t->height) y1 = t->height;
    for (int y = y0; y < y1; y++) {
        const float yc = (float)y + 0.5f;
        const float xl = p0.x + longSlope * (yc - p0.y);
        const float xs = yc < p1.y ? p0.x + upperSlope * (yc - p0.y) : p1.x + lowerSlope * (yc - p1.y);
        // The same half-open rule across: pixels whose centre lies in [left, right).
        int x0 = ceilInt((xl < xs ? xl : xs) - 0.5f), x1 = ceilInt((xl < xs ? xs : xl) - 0.5f);
        if (x0 < 0) x0 = 0;
        if (x1 > t->width) x1 = t->width;
        if (x0 >= x1) continue;
        float start[ATTRIBUTES];
        const float ox = (float)x0 + 0.5f - p0.x, oy = yc - p0.y;
        for (int k = 0; k < ATTRIBUTES; k++) start[k] = at[0][k] + dx[k] * ox + dy[k] * oy;
        proc(t, x0, x1, y, start, dx, dy, tex);
    }
}

void refPixel(const RefTarget* t, int x, int y, uint8_t rgb[3]) {
    const size_t i = (size_t)y * t->width + x;
    if (t->bits == 16) {
        uint16_t v;
        memcpy(&v, &t->color[i * 2], 2);
        const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // 16-bit channels widen by repeating their top bits, so 31 becomes 255 and 0 stays 0.
        rgb[0] = (uint8_t)(r << 3 | r >> 2), rgb[1] = (uint8_t)(g << 2 | g >> 4), rgb[2] = (uint8_t)(b << 3 | b >> 2);
        return;
    }
    uint32_t v;
    memcpy(&v, &t->color[i * 4], 4);
    rgb[0] = (uint8_t)(v >> 16), rgb[1] = (uint8_t)(v >> 8), rgb[2] = (uint8_t)v;
}
