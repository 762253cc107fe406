// Scissor boxes summed from a position and a size near the integer limits, and
// the pixels each passes: every one right of and above its corner, up to its
// far edges taken in 64 bits.
#pragma once
#include <limits.h>
#include <stdint.h>
#include <functional>
#include <string>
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

inline std::string boxName(const ScissorBox& b) {
    return "scissor (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.w) + ", " +
           std::to_string(b.h) + ")";
}

// Clears the colour buffer to black, then runs draw through the box, and finishes.
inline void drawThroughBox(const ScissorBox& b, const std::function<void()>& draw) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(b.x, b.y, b.w, b.h);
    glEnable(GL_SCISSOR_TEST);
    draw();
    glDisable(GL_SCISSOR_TEST);
    glFinish();
}
