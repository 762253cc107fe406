// Scissor boxes summed from a position and a size near the integer limits, and
// the pixels each passes: every one right of and above its corner, up to its
// far edges taken in 64 bits.
#pragma once
#include <limits.h>
#include <stdint.h>
#include <GL/gl.h>

struct ScissorBox {
    GLint x, y;
    GLsizei w, h;
};

inline const ScissorBox kWideBoxes[] = {
    {16, 16, INT_MAX, INT_MAX},            // far edge past INT_MAX
    {16, 16, INT_MAX - 15, INT_MAX - 15},  // far edge exactly INT_MAX + 1
    {0, 8, INT_MAX, 20},
    {-5, -7, INT_MAX, INT_MAX},
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX},  // far edge -1: nothing
    {INT_MIN + 20, 3, INT_MAX, INT_MAX},   // far edge 19
    {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // corner past the window: nothing
    {40, INT_MAX - 1, 5, INT_MAX},
};

inline bool insideBox(const ScissorBox& b, int x, int y) {
    return x >= b.x && (int64_t)x < (int64_t)b.x + b.w && y >= b.y && (int64_t)y < (int64_t)b.y + b.h;
}
