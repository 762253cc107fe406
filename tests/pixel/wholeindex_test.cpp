// Colour and stencil indices are whole numbers on every pixel road: 32-bit
// client indices keep all their bits through shift, offset, maps and masks;
// reads into 32-bit integers keep the shifted and offset values exactly;
// copies mask the shifted value; reads into floats give the value itself.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <functional>
#include <string>
#include <vector>
#include "gldib.h"

namespace {

struct IndexCase {
    const char* what;
    bool indexBuffer;  // an 8-bit colour-index DIB, else a 32-bit RGBA one with stencil
    std::function<std::vector<uint32_t>()> run;
    std::vector<uint32_t> want;
};

// Leaves the raster position x and y window pixels from where glRasterPos2i(0, 0) lands. The
// zero-sized glBitmap draws nothing and only moves the position, so the projection has no effect
// on the offset.
void at(int x, int y) {
    glRasterPos2i(0, 0);
    glBitmap(0, 0, 0, 0, (GLfloat)x, (GLfloat)y, nullptr);
}

template <class T>
void drawStencil(std::initializer_list<T> v, GLenum type) {
    const std::vector<T> values(v);
    at(0, 0);
    glDrawPixels((GLsizei)values.size(), 1, GL_STENCIL_INDEX, type, values.data());
}
template <class T>
void drawIndex(std::initializer_list<T> v, GLenum type) {
    const std::vector<T> values(v);
    at(0, 0);
    glDrawPixels((GLsizei)values.size(), 1, GL_COLOR_INDEX, type, values.data());
}
// Resets shift, offset and stencil mapping before the read, so the pixel-transfer state a case
// sets applies only to its draw or copy. It then reads bytes and widens each to a word for
// comparison.
std::vector<uint32_t> stencils(int n) {
    std::vector<GLubyte> s((size_t)n);
    glPixelTransferi(GL_INDEX_SHIFT, 0), glPixelTransferi(GL_INDEX_OFFSET, 0), glPixelTransferi(GL_MAP_STENCIL, 0);
    glReadPixels(0, 0, n, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, s.data());
    return std::vector<uint32_t>(s.begin(), s.end());
}
// Does the same as stencils, but for colour indices and the colour map.
std::vector<uint32_t> indices(int n) {
    std::vector<GLubyte> s((size_t)n);
    glPixelTransferi(GL_INDEX_SHIFT, 0), glPixelTransferi(GL_INDEX_OFFSET, 0), glPixelTransferi(GL_MAP_COLOR, 0);
    glReadPixels(0, 0, n, 1, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, s.data());
    return std::vector<uint32_t>(s.begin(), s.end());
}
void clearStencil(GLint s) {
    glClearStencil(s);
    glClear(GL_STENCIL_BUFFER_BIT);
}
void clearIndex(GLfloat i) {
    glClearIndex(i);
    glClear(GL_COLOR_BUFFER_BIT);
}
template <class T>
std::vector<uint32_t> read(GLenum format, GLenum type, int n) {
    std::vector<T> v((size_t)n);
    glReadPixels(0, 0, n, 1, format, type, v.data());
    std::vector<uint32_t> out;
    for (T x : v) {
        uint32_t w;
        memcpy(&w, &x, 4);
        out.push_back(w);
    }
    return out;
}
// Gives the bit pattern of a float literal, so it can be compared with a word from read<GLfloat>.
uint32_t bitsOf(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

const std::vector<IndexCase>& cases() {
    static const std::vector<IndexCase> c = {
        {"stencil from unsigned ints", false,
         [] {
             // The stencil buffer keeps only the low 8 bits of each 32-bit value, so 0x12345678
             // gives 0x78 and 0xFFFFFFFF gives 0xFF.
             drawStencil<GLuint>({0x12345678u, 0x87654321u, 0xFFFFFFFFu}, GL_UNSIGNED_INT);
             return stencils(3);
         },
         {0x78, 0x21, 0xFF}},
        {"stencil from ints", false,
         [] {
             // -2 as GL_INT is 0xFFFFFFFE, and its low byte is 0xFE.
             drawStencil<GLint>({0x12345678, (GLint)0x87654321u, -2}, GL_INT);
             return stencils(3);
         },
         {0x78, 0x21, 0xFE}},
        {"stencil from unsigned ints shifted right", false,
         [] {
             glPixelTransferi(GL_INDEX_SHIFT, -28);
             drawStencil<GLuint>({0x80000000u, 0xF0000000u}, GL_UNSIGNED_INT);
             return stencils(2);
         },
         {0x08, 0x0F}},
        {"stencil from ints shifted right", false,
         [] {
             // A signed right shift copies the sign bit, so 0x80000000 >> 28 gives 0xFFFFFFF8,
             // stored as 0xF8. With the unsigned values in the case above, the same shift gives
             // 0x08.
             glPixelTransferi(GL_INDEX_SHIFT, -28);
             drawStencil<GLint>({(GLint)0x80000000u, 0x70000000}, GL_INT);
             return stencils(2);
         },
         {0xF8, 0x07}},
        {"stencil from unsigned ints shifted, offset and mapped", false,
         [] {
             // A 16-entry map looks up index & 15 after the shift and offset. For example,
             // 0x12345678 >> 8 = 0x123456, plus 3 is 0x123459, which is entry 9 = 0x49; 0xABCDEF09
             // gives entry 2 = 0x42.
             std::vector<GLuint> map(16);
             for (int i = 0; i < 16; i++) map[i] = 0x40 + i;
             glPixelMapuiv(GL_PIXEL_MAP_S_TO_S, 16, map.data());
             glPixelTransferi(GL_MAP_STENCIL, 1);
             glPixelTransferi(GL_INDEX_SHIFT, -8);
             glPixelTransferi(GL_INDEX_OFFSET, 3);
             drawStencil<GLuint>({0x12345678u, 0xABCDEF09u}, GL_UNSIGNED_INT);
             return stencils(2);
         },
         {0x40 + ((0x123456 + 3) & 15), 0x40 + ((0xABCDEF + 3) & 15)}},
        {"stencil read into unsigned ints, shifted and offset", false,
         [] {
             // 0xAB << 24 plus 0x123 is 0xAB000123. This is the full 32-bit word, not cut back to
             // the buffer's 8 stencil bits. Both cleared pixels read the same.
             clearStencil(0xAB);
             glPixelTransferi(GL_INDEX_SHIFT, 24);
             glPixelTransferi(GL_INDEX_OFFSET, 0x123);
             return read<GLuint>(GL_STENCIL_INDEX, GL_UNSIGNED_INT, 2);
         },
         {0xAB000123u, 0xAB000123u}},
        {"stencil read into ints, shifted and offset", false,
         [] {
             // Into GL_INT the expected word has its top bit cleared, so 0xAB000123 comes back as
             // 0x2B000123.
             clearStencil(0xAB);
             glPixelTransferi(GL_INDEX_SHIFT, 24);
             glPixelTransferi(GL_INDEX_OFFSET, 0x123);
             return read<GLint>(GL_STENCIL_INDEX, GL_INT, 1);
         },
         {0x2B000123u}},
        {"stencil read into floats, shifted", false,
         [] {
             // The float keeps the value beyond 32 bits: 0x12 << 30 is 18 × 2^30 = 19327352832,
             // plus 1 gives 19327352833, rounded to float like the literal.
             clearStencil(0x12);
             glPixelTransferi(GL_INDEX_SHIFT, 30);
             glPixelTransferi(GL_INDEX_OFFSET, 1);
             return read<GLfloat>(GL_STENCIL_INDEX, GL_FLOAT, 1);
         },
         {bitsOf(19327352833.0f)}},
        {"stencil read into floats", false,
         [] {
             clearStencil(0xC8);
             return read<GLfloat>(GL_STENCIL_INDEX, GL_FLOAT, 1);
         },
         {bitsOf(200.0f)}},
        {"stencil copied, shifted and offset", false,
         [] {
             // Copies pixel 0 to pixel 1. 0x12 << 28 has a zero low byte, so after the offset,
             // pixel 1 stores 0x34 while pixel 0 keeps 0x12.
             clearStencil(0x12);
             glPixelTransferi(GL_INDEX_SHIFT, 28);
             glPixelTransferi(GL_INDEX_OFFSET, 0x34);
             at(1, 0);
             glCopyPixels(0, 0, 1, 1, GL_STENCIL);
             return stencils(2);
         },
         {0x12, 0x34}},
        {"stencil copied onto itself, shifted and offset", false,
         [] {
             // Source and destination overlap. Any 8-bit stencil shifted by 28 has a zero low
             // byte, so both copied pixels become 0x35 whichever one is written first.
             clearStencil(0x12);
             glPixelTransferi(GL_INDEX_SHIFT, 28);
             glPixelTransferi(GL_INDEX_OFFSET, 0x35);
             at(1, 0);
             glCopyPixels(0, 0, 2, 1, GL_STENCIL);
             return stencils(3);
         },
         {0x12, 0x35, 0x35}},
        {"indices from unsigned ints", true,
         [] {
             drawIndex<GLuint>({0x12345678u, 0x87654321u}, GL_UNSIGNED_INT);
             return indices(2);
         },
         {0x78, 0x21}},
        {"indices from ints, offset", true,
         [] {
             // The offset is added to the whole word before the mask, so 0x12345678 + 3 gives 0x7B
             // and 0x87654321 + 3 gives 0x24.
             glPixelTransferi(GL_INDEX_OFFSET, 3);
             drawIndex<GLint>({0x12345678, (GLint)0x87654321u}, GL_INT);
             return indices(2);
         },
         {0x7B, 0x24}},
        {"indices from unsigned ints shifted right", true,
         [] {
             // 0x87654321 >> 20 is 0x876, and its low byte is 0x76.
             glPixelTransferi(GL_INDEX_SHIFT, -20);
             drawIndex<GLuint>({0x87654321u}, GL_UNSIGNED_INT);
             return indices(1);
         },
         {0x76}},
        {"indices from bytes shifted far and offset", true,
         [] {
             // The shift is not limited to the source width. 0xFF << 20 is 0x0FF00000, so after
             // the offset only the 1 remains in the low byte.
             glPixelTransferi(GL_INDEX_SHIFT, 20);
             glPixelTransferi(GL_INDEX_OFFSET, 1);
             drawIndex<GLubyte>({0xFF, 0x01}, GL_UNSIGNED_BYTE);
             return indices(2);
         },
         {0x01, 0x01}},
        {"indices from shorts shifted far and offset", true,
         [] {
             // 0xFFF << 20 is 0xFFF00000, which still fits in 32 bits. Adding 2 leaves 0x02 in the
             // low byte.
             glPixelTransferi(GL_INDEX_SHIFT, 20);
             glPixelTransferi(GL_INDEX_OFFSET, 2);
             drawIndex<GLushort>({0xFFF, 0x01}, GL_UNSIGNED_SHORT);
             return indices(2);
         },
         {0x02, 0x02}},
        {"indices read into unsigned ints, shifted and offset", true,
         [] {
             // 0x5A << 20 is 0x05A00000, and adding 7 gives 0x05A00007.
             clearIndex(0x5A);
             glPixelTransferi(GL_INDEX_SHIFT, 20);
             glPixelTransferi(GL_INDEX_OFFSET, 7);
             return read<GLuint>(GL_COLOR_INDEX, GL_UNSIGNED_INT, 1);
         },
         {0x05A00007u}},
        {"indices read into ints through I_TO_I", true,
         [] {
             // Index 3 goes through the 4-entry I_TO_I map to 0x7FFFFFF5. The case checks that a
             // map value that wide reaches the GL_INT result whole.
             clearIndex(0x03);
             const GLuint map[4] = {0, 1, 2, 0x7FFFFFF5u};
             glPixelMapuiv(GL_PIXEL_MAP_I_TO_I, 4, map);
             glPixelTransferi(GL_MAP_COLOR, 1);
             return read<GLint>(GL_COLOR_INDEX, GL_INT, 1);
         },
         {0x7FFFFFF5u}},
        {"indices to RGBA through I_TO_R from unsigned ints", false,
         [] {
             // The 4-entry map uses index & 3, so 0x...03 maps red to 1.0 (255) and 0x...02 maps
             // it to 0. The read returns the red byte of each of the two pixels.
             const GLfloat map[4] = {0, 0, 0, 1};
             glPixelMapfv(GL_PIXEL_MAP_I_TO_R, 4, map);
             drawIndex<GLuint>({0x12345603u, 0x12345602u}, GL_UNSIGNED_INT);
             std::vector<GLubyte> rgba(8);
             glReadPixels(0, 0, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
             return std::vector<uint32_t>{rgba[0], rgba[4]};
         },
         {255, 0}},
    };
    return c;
}

}  // namespace

// Each case runs twice: once on the default road and once with the fast path disabled. Each run
// builds a new context, which starts from default pixel-transfer state.
TEST(WholeIndices, IntegerIndicesKeepEveryBitOnEveryRoad) {
    for (bool fast : {true, false})
        for (const IndexCase& c : cases()) {
            // The variable exists only while the context is being constructed, and it is removed
            // right after.
            if (!fast) setenv("__GL_DISABLE_FASTPATH", "1", 1);
            GltestDibContext ctx(8, 2, c.indexBuffer ? 8 : 32, c.indexBuffer, 32);
            unsetenv("__GL_DISABLE_FASTPATH");
            ASSERT_NE(ctx.rc, nullptr);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            const std::vector<uint32_t> got = c.run();
            // A GL error counts as a failure even when the pixels match.
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << c.what;
            EXPECT_EQ(got, c.want) << c.what << (fast ? "" : ", generic road");
        }
}

// The whole texture road: indices of 32 bits through the maps into RGBA texels.
TEST(WholeIndices, TextureImagesFromIntegerIndices) {
    // Indices of any width reach the 4-entry I_TO_R map as index & 3. For example, 0x...03 is 1.0
    // (255), 0xFFFFFFFD and 0x80000001 are 0.2 (about 51, so the check allows ±1), and 0x...00 is
    // 0.
    GltestDibContext ctx(8, 2, 32);
    ASSERT_NE(ctx.rc, nullptr);
    const GLfloat map[4] = {0, 0.2f, 0.6f, 1};
    glPixelMapfv(GL_PIXEL_MAP_I_TO_R, 4, map);
    const GLuint texels[4] = {0x12345603u, 0xFFFFFFFDu, 0x80000001u, 0x12345600u};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_COLOR_INDEX, GL_UNSIGNED_INT, texels);
    GLubyte rgba[16] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // Bytes 0, 4, 8 and 12 are the red channels of the four texels in order.
    EXPECT_EQ(rgba[0], 255);
    EXPECT_NEAR(rgba[4], 51, 1);
    EXPECT_NEAR(rgba[8], 51, 1);
    EXPECT_EQ(rgba[12], 0);
}
