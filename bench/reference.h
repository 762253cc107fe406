// The yardstick of the benchmark's real-time runs: the plain loop of the
// per-pixel work of the triangle scenes, as a programmer writes it without
// tuning. A scan-line rasterizer of smooth-shaded, depth-tested triangles
// (pixel centres, left and bottom edges inside), untextured or modulating a
// repeated texture read nearest, bilinear or trilinear, into a 16-bit 5-6-5
// (4x4 ordered dither) or 32-bit x8r8g8b8 colour buffer over a 16-bit depth
// buffer. Per pixel: the attributes stepped in float, one divide for the
// perspective, texels weighted by 8-bit fractions, the level of detail of
// trilinear reads from the coordinates' derivatives.
#pragma once

#include <stdint.h>
#include <vector>

enum RefFilter { REF_UNTEXTURED, REF_NEAREST, REF_LINEAR, REF_TRILINEAR };

struct RefVertex {
    float x, y, z;  // window position (pixels, y up) and depth (0 .. 1)
    float q;        // 1 / clip w
    float r, g, b;  // colour (0 .. 1)
    float s, t;     // texture coordinates
};

// A square texture of 2^n texels a side with every level down to 1 x 1;
// texels 0x00RRGGBB.
struct RefTexture {
    int levels = 0;
    int size[16] = {};
    std::vector<uint32_t> texels[16];
};

// Colour rows bottom-up (row 0 is window row 0); 16 bits: red 11..15, green
// 5..10, blue 0..4; 32 bits: red 16..23, green 8..15, blue 0..7.
struct RefTarget {
    int width = 0, height = 0, bits = 16;
    bool lessEqual = false;  // the depth test: GL_LEQUAL, else GL_LESS
    std::vector<uint8_t> color;
    std::vector<uint16_t> depth;
};

void refInitTarget(RefTarget* t, int width, int height, int bits, bool lessEqual);
// Colour 0, depth 1.0 (0xFFFF).
void refClear(RefTarget* t);
void refTriangle(RefTarget* t, const RefVertex& a, const RefVertex& b, const RefVertex& c, const RefTexture* tex,
                 RefFilter filter);
// The pixel at (x, y) as 8-bit red, green, blue (fields widened by repeating their bits).
void refPixel(const RefTarget* t, int x, int y, uint8_t rgb[3]);
