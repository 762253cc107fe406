// glClear into the colour buffer of a DIB section: packed values per format,
// both orientations, dither, scissor, masks, colour index, clip lists, errors.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>
#include "gltest.h"
#include "wgl/drawable.h"

namespace {

using Dib = GltestDib;

// Builds an RGBA pixel format from three channel masks. Each component's bit count is the popcount
// of its mask, so 0xF800, 0x07E0 and 0x001F give 5, 6 and 5. colorBits is taken as given, not
// summed from the masks.
GlPixelFormatInfo rgbaFormat(uint32_t colorBits, uint32_t r, uint32_t g, uint32_t b, bool doubleBuffer = false) {
    GlPixelFormatInfo f = {};
    f.rgba = 1;
    f.doubleBuffer = doubleBuffer;
    f.redMask = r, f.greenMask = g, f.blueMask = b;
    auto count = [](uint32_t m) {
        int n = 0;
        // Each pass clears the lowest set bit, so the loop runs once per set bit: 0x1C becomes
        // 0x18, then 0x10, then 0, giving 3.
        for (; m; m &= m - 1) n++;
        return (uint32_t)n;
    };
    f.redBits = count(r), f.greenBits = count(g), f.blueBits = count(b);
    f.colorBits = colorBits;
    return f;
}

// A colour-index format carries only its depth; its masks and component counts stay zero.
GlPixelFormatInfo indexFormat(uint32_t colorBits) {
    GlPixelFormatInfo f = {};
    f.colorIndex = 1;
    f.colorBits = colorBits;
    return f;
}

// The one drawable that both import hooks report. Bound sets it before creating its context, so
// only one Bound may be live at a time.
WglDrawable* boundDrawable;
// Ignores the context and returns whichever drawable Bound stored last.
WglDrawable* GLPROC drawableOf(GlContext*) { return boundDrawable; }
void GLPROC sizeOf(GlContext*, GLint* w, GLint* h) {
    *w = boundDrawable->width;
    *h = boundDrawable->height;
}
// Installed as the context's validate procedure. After the generic validation it re-picks the
// colour buffer procedures, so a state change such as glDisable(GL_DITHER) also takes up the
// drawable's current clip list.
void GLPROC validateAndPick(GlContext* gc) {
    __glGenericValidate(gc);
    __glPickColorBuffers(gc);
}

// A software context current on a DIB's drawable, buffers bound.
struct Bound {
    // Stays null when the drawable cannot be made, which tells the destructor to skip the context
    // teardown.
    GlContext* gc = nullptr;
    WglDrawable* drawable = nullptr;
    GlCoreImports imports;
    Bound(const Dib& dib, const GlPixelFormatInfo& f) {
        // Starts at -1 so the expectation shows whether the call wrote a result.
        int failure = -1;
        drawable = __wglFindOrCreateDrawable(dib.dc, nullptr, &f, 0, &failure);
        EXPECT_EQ(failure, WGL_DRAWABLE_OK);
        if (!drawable) return;
        boundDrawable = drawable;
        // The test imports are copied into this member and only the drawable lookup and size hooks
        // are replaced, so the context sees this DIB.
        imports = *gltestImports();
        imports.getDrawableBuffer = drawableOf;
        imports.getDrawableSize = sizeOf;
        gc = __glCreateContext(&imports, &f);
        __wglGetCurrentContext();
        // The context is made current before its buffers are initialised and the drawable
        // attached.
        gc->procs.makeCurrent(gc);
        EXPECT_TRUE(__glInitBuffers(gc));
        __glAttachDrawable(gc);
        gc->procs.validate = validateAndPick;
        // Drops any error left by the setup, so each test's first glGetError sees only its own
        // calls.
        glGetError();
    }
    // Tears down in reverse order: buffers are detached and the context released before it is
    // destroyed, and the drawable goes last.
    ~Bound() {
        if (gc) {
            __glDetachBuffers(gc);
            __wglReleaseCurrent();
            gc->procs.destroyContext(gc);
        }
        if (drawable) __wglDestroyDrawable(drawable);
    }
};

// Bitfield masks for a 5-6-5 DIB: 5 red, 6 green and 5 blue bits.
const DWORD masks565[3] = {0xF800, 0x07E0, 0x001F};

struct FormatCase {
    const char* what;
    int bitCount;
    const DWORD* dibMasks;
    GlPixelFormatInfo format;
    // The format code the front buffer must report for this DIB.
    uint32_t code;
    uint32_t expected;  // (1.0, 0.5, 0.25) with dither off
};

// Worked example for 5-6-5: red 1.0 * 31 = 31 at bit 11 is 0xF800; green 0.5 * 63 = 31.5 rounds to
// 32, giving 0x400; blue 0.25 * 31 = 7.75 rounds to 8. Together they make 0xFC08. The 3-3-2 case
// gives 7, then 4 from 3.5, then 1 from 0.75, packed as 0xF1.
const FormatCase formatCases[] = {
    {"R3G3B2", 8, nullptr, rgbaFormat(8, 0xE0, 0x1C, 0x03), GL_FORMAT_332, 0xF1},
    {"x1R5G5B5", 16, nullptr, rgbaFormat(16, 0xF800, 0x07E0, 0x001F), GL_FORMAT_555, 0x7E08},
    {"R5G6B5", 16, masks565, rgbaFormat(16, 0xF800, 0x07E0, 0x001F), GL_FORMAT_565, 0xFC08},
    {"R8G8B8", 24, nullptr, rgbaFormat(24, 0xFF0000, 0xFF00, 0xFF), GL_FORMAT_888, 0xFF8040},
    {"x8R8G8B8", 32, nullptr, rgbaFormat(32, 0xFF0000, 0xFF00, 0xFF), GL_FORMAT_X888, 0x00FF8040},
};

TEST(Clear, EveryFormatAndOrientationGetsThePackedClearColour) {
    for (const auto& c : formatCases) {
        for (bool topDown : {true, false}) {
            // Five pixels wide, so some formats leave padding at the row end; at 24 bits a row
            // holds 15 pixel bytes.
            Dib dib(5, 3, c.bitCount, topDown, c.dibMasks);
            // Fills every byte, padding included, with 0x5A so any byte the clear did not write
            // can be recognised.
            memset(dib.bits, 0x5A, (size_t)dib.stride * dib.height);
            Bound b(dib, c.format);
            ASSERT_TRUE(b.gc) << c.what;
            EXPECT_EQ(b.gc->fb.front.formatCode, c.code) << c.what;
            EXPECT_EQ(b.drawable->topDown, topDown ? 1 : 0) << c.what;
            // Dither is on by default in GL; turning it off makes the expected values plain
            // rounding.
            glDisable(GL_DITHER);
            glClearColor(1.0f, 0.5f, 0.25f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            // dib.at reads this many bytes for the pixel at column x of memory row y.
            const int bytes = c.bitCount / 8;
            for (int y = 0; y < dib.height; y++)
                for (int x = 0; x < dib.width; x++)
                    ASSERT_EQ(dib.at(x, y, bytes), c.expected) << c.what << " topDown " << topDown << " at " << x
                                                               << "," << y;
            // Row padding past the last pixel is not written.
            if (dib.stride > dib.width * bytes) {
                // Checks only the first padding byte of the first row.
                EXPECT_EQ(dib.bits[dib.width * bytes], 0x5A) << c.what;
            }
        }
    }
}

// Full red with zero green and blue lands exactly on the levels 31, 0 and 0. Dithering, left on
// here, has no fraction to round, so every pixel is 0xF800.
TEST(Clear, RedOnTopDown565WithDitherOnIsExact) {
    Dib dib(4, 4, 16, true, masks565);
    Bound b(dib, rgbaFormat(16, 0xF800, 0x07E0, 0x001F));
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(dib.at(x, y, 2), 0xF800u);
}

TEST(Clear, DitherOnWritesTheFourByFourPattern) {
    // Green 0.5 of 63 is 31.5: pixels whose matrix entry is 8 or more round up.
    const int matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Bottom-up, so memory row y is GL row y and the matrix is indexed by window coordinates,
    // repeating every four pixels in each direction.
    Dib dib(6, 5, 16, false, masks565);
    Bound b(dib, rgbaFormat(16, 0xF800, 0x07E0, 0x001F));
    glEnable(GL_DITHER);
    glClearColor(0.0f, 0.5f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int y = 0; y < dib.height; y++)
        for (int x = 0; x < dib.width; x++) {
            // An entry of 8 or more rounds 31.5 up. At (1,0) the entry is 8 and green is 32; at
            // (0,0) the entry is 0 and green stays 31.
            const uint32_t green = matrix[y & 3][x & 3] >= 8 ? 32 : 31;
            ASSERT_EQ(dib.at(x, y, 2), green << 5) << x << "," << y;
        }
    glDisable(GL_DITHER);
    // With dither off, 31.5 rounds to 32 at every pixel, which is 0x400.
    glClear(GL_COLOR_BUFFER_BIT);
    for (int y = 0; y < dib.height; y++)
        for (int x = 0; x < dib.width; x++) ASSERT_EQ(dib.at(x, y, 2), 32u << 5);
}

TEST(Clear, ScissorBoxFollowsTheOrientation) {
    // GL row 0 is the bottom: the last memory row of a top-down DIB, the first of a bottom-up one.
    for (bool topDown : {true, false}) {
        Dib dib(4, 3, 32, topDown);
        Bound b(dib, rgbaFormat(32, 0xFF0000, 0xFF00, 0xFF));
        glEnable(GL_SCISSOR_TEST);
        // Covers columns 1 and 2 of GL row 0 only.
        glScissor(1, 0, 2, 1);
        glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // In a three-row drawable, GL row 0 is memory row 2 when top-down and memory row 0 when
        // bottom-up.
        const int row = topDown ? 2 : 0;
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++) {
                const bool inside = y == row && x >= 1 && x < 3;
                EXPECT_EQ(dib.at(x, y, 4), inside ? 0xFFu : 0u) << topDown << " " << x << "," << y;
            }
        // A box wholly outside the drawable clears nothing.
        glScissor(10, 10, 2, 2);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Pixel (0,0) also lay outside the first box, so it must still hold its initial 0.
        EXPECT_EQ(dib.at(0, 0, 4), 0u);
    }
}

// A box whose far edge lies past the integer range reaches the drawable's edge.
TEST(Clear, ScissorBoxBeyondTheIntegerRange) {
    // The largest and smallest GLint; adding a width to x can overflow them.
    const GLint most = 0x7FFFFFFF, least = -most - 1;
    const struct {
        GLint x, y, width, height;
        int x0, y0, x1, y1;  // the cleared pixels in GL rows, 5 x 4 drawable
    } cases[] = {
        {1, 2, most, most, 1, 2, 5, 4},
        {-5, 0, most, 2, 0, 0, 5, 2},
        {2, 1, 2, most, 2, 1, 4, 4},
        {most, 0, most, most, 0, 0, 0, 0},
        {least, least, most, most, 0, 0, 0, 0},
        {least, 0, most, 1, 0, 0, 0, 0},
    };
    // Worked cases on the 5 x 4 drawable. (1, 2, most, most) ends far past the edge and is cut to
    // columns 1-4 and rows 2-3. (-5, 0, most, 2) starts left of the edge and is cut to columns
    // 0-4. (least, least, most, most) ends at least + most = -1, so it is empty, as is (most, 0,
    // ...), which starts past the right edge.
    for (const auto& c : cases)
        for (bool topDown : {false, true}) {
            Dib dib(5, 4, 32, topDown);
            Bound b(dib, rgbaFormat(32, 0xFF0000, 0xFF00, 0xFF));
            glEnable(GL_SCISSOR_TEST);
            glScissor(c.x, c.y, c.width, c.height);
            glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 5; x++) {
                    const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                    // A top-down DIB stores GL row y in memory row 3 - y.
                    EXPECT_EQ(dib.at(x, topDown ? 3 - y : y, 4), inside ? 0xFFu : 0u)
                        << c.x << ", " << c.y << ", " << c.width << ", " << c.height << (topDown ? " top-down" : "")
                        << " at " << x << "," << y;
                }
        }
}

TEST(Clear, ColourMaskKeepsTheMaskedComponents) {
    Dib dib(3, 2, 24, true);
    // Every byte starts as 0x11, so a masked component still reads 0x11.
    memset(dib.bits, 0x11, (size_t)dib.stride * dib.height);
    Bound b(dib, rgbaFormat(24, 0xFF0000, 0xFF00, 0xFF));
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Green is masked, so red and blue become 0xFF while the green byte keeps 0x11, giving
    // 0xFF11FF.
    glClear(GL_COLOR_BUFFER_BIT);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) EXPECT_EQ(dib.at(x, y, 3), 0xFF11FFu);
    // All components masked: nothing changes.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(dib.at(2, 1, 3), 0xFF11FFu);
}

TEST(Clear, ColourIndexValuesMasksAndDither) {
    // The masked case writes only the low four bits, so index 5 over 0xA0 gives 0xA5. Dithering
    // 5.5 alternates 5 and 6 in a checkerboard. With mask 0x0F over 0xF0, the same pattern appears
    // as 0xF5 and 0xF6.
    const struct {
        const char* what;
        GLfloat index;
        GLuint writeMask;
        bool dither;
        uint8_t before;
        uint8_t expected[2][4];  // rows 0 and 1, x = 0..3
    } cases[] = {
        {"plain", 5.0f, 0xFF, false, 0x00, {{5, 5, 5, 5}, {5, 5, 5, 5}}},
        {"masked", 5.0f, 0x0F, false, 0xA0, {{0xA5, 0xA5, 0xA5, 0xA5}, {0xA5, 0xA5, 0xA5, 0xA5}}},
        {"dithered 5.5", 5.5f, 0xFF, true, 0x00, {{5, 6, 5, 6}, {6, 5, 6, 5}}},
        {"masked dither", 5.5f, 0x0F, true, 0xF0, {{0xF5, 0xF6, 0xF5, 0xF6}, {0xF6, 0xF5, 0xF6, 0xF5}}},
    };
    for (const auto& c : cases) {
        Dib dib(4, 2, 8, true);
        memset(dib.bits, c.before, (size_t)dib.stride * dib.height);
        Bound b(dib, indexFormat(8));
        ASSERT_TRUE(b.gc);
        EXPECT_EQ(b.gc->fb.front.formatCode, (GLuint)GL_FORMAT_INDEX8);
        // Set both ways on each pass, because every case builds a fresh context in which dither
        // starts enabled.
        if (c.dither) glEnable(GL_DITHER);
        else glDisable(GL_DITHER);
        glIndexMask(c.writeMask);
        glClearIndex(c.index);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 4; x++) EXPECT_EQ(dib.at(x, y, 1), c.expected[y][x]) << c.what << " " << x << "," << y;
    }
}

TEST(Clear, InvalidBitsBackOfSingleBufferAndOtherModesClearNothing) {
    Dib dib(2, 2, 32, true);
    Bound b(dib, rgbaFormat(32, 0xFF0000, 0xFF00, 0xFF));
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Bit 0x1 is not a clear bit, so the call raises GL_INVALID_VALUE and clears nothing, even
    // though the colour bit is also set.
    glClear(GL_COLOR_BUFFER_BIT | 0x1);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_VALUE);
    EXPECT_EQ(dib.at(0, 0, 4), 0u);

    // Written straight into the context, bypassing glDrawBuffer; it is restored afterwards so the
    // later clears reach the front buffer.
    b.gc->colorBuffer.drawBuffer = GL_BACK;  // no back buffer in a single-buffered format
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(dib.at(0, 0, 4), 0u);
    b.gc->colorBuffer.drawBuffer = GL_FRONT;

    // In selection mode a clear writes no pixels.
    b.gc->renderMode = GL_SELECT;
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(dib.at(0, 0, 4), 0u);
    b.gc->renderMode = GL_RENDER;

    glClear(GL_DEPTH_BUFFER_BIT);  // no depth buffer: nothing, no error
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // A final clear with every condition restored shows the context still writes: 0xFFFFFF, with
    // the unused top byte left at 0.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(dib.at(1, 1, 4), 0xFFFFFFu);
}

int validations;
// Counts validations and checks that each one runs while the thread's begin state still says
// validation is needed, then does the real validation.
void GLPROC countingValidate(GlContext* gc) {
    validations++;
    EXPECT_EQ(__glThreadState()->beginState, GL_BEGIN_NEEDS_VALIDATE);
    validateAndPick(gc);
}

TEST(Clear, ValidatesOnceAfterAStateChangeThenClears) {
    Dib dib(2, 2, 32, true);
    Bound b(dib, rgbaFormat(32, 0xFF0000, 0xFF00, 0xFF));
    b.gc->procs.validate = countingValidate;
    validations = 0;
    // A state change marks the context for validation, and the clear that follows must trigger it
    // exactly once.
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(validations, 1);
    // Validation moves the begin state to outside, so the next call does not validate again.
    EXPECT_EQ(__glThreadState()->beginState, GL_BEGIN_OUTSIDE);
    EXPECT_EQ(dib.at(1, 1, 4), 0x00FF00u);  // cleared with the mask the validation picked
    glClear(GL_COLOR_BUFFER_BIT);
    // No state changed between the two clears, so the count stays at 1.
    EXPECT_EQ(validations, 1);
}

TEST(Clear, ClipListConfinesTheClear) {
    Dib dib(4, 4, 8, true);
    Bound b(dib, indexFormat(8));
    // Rectangles are given in memory rows of the top-down DIB, with right and bottom exclusive.
    // {0,0,1,1} covers pixel (0,0); {2,2,4,3} covers columns 2-3 of row 2.
    RECT rects[2] = {{0, 0, 1, 1}, {2, 2, 4, 3}};
    // The list points at this local array. It is detached at the end of the test, before the array
    // goes out of scope and Bound's destructor destroys the drawable.
    b.drawable->clipRects = rects;
    b.drawable->clipRectCount = 2;
    glDisable(GL_DITHER);  // re-picks with the list in use
    glClearIndex(9.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const uint8_t expected[4][4] = {{9, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 9, 9}, {0, 0, 0, 0}};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(dib.at(x, y, 1), expected[y][x]) << x << "," << y;
    b.drawable->clipRectCount = 0;
    b.drawable->clipRects = nullptr;
}

}  // namespace
