// Contexts on memory DCs: DIB sections of 16, 24 and 32 bits both ways up, and the bitmaps GL
// cannot draw into (device-dependent and monochrome ones).
#include <gtest/gtest.h>

#include "platform.h"

namespace {

const uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

struct Orientation {
    int bits;
    bool topDown;
};
const Orientation kSections[] = {{16, true}, {16, false}, {24, true}, {24, false}, {32, true}, {32, false}};

std::string name(const Orientation& o) {
    return std::to_string(o.bits) + (o.topDown ? "-bit top-down" : "-bit bottom-up");
}

// GL's window origin is the bitmap's lower left whichever way its rows lie in memory: what GL
// draws over its bottom rows is the image's bottom, and what GDI draws over the image's top
// rows GL reads as its top rows.
TEST(DibSection, GlRowZeroIsTheImagesBottomRow) {
    if (plat::onBoard()) GTEST_SKIP() << "board contexts draw on the board";
    const int w = 8, h = 6;
    for (const Orientation& o : kSections) {
        SCOPED_TRACE(name(o));
        plat::Dib dib(w, h, o.bits, o.topDown);
        ASSERT_TRUE(dib.bits);
        ASSERT_TRUE(plat::setFormat(dib.dc, PFD_DRAW_TO_BITMAP, o.bits));
        HGLRC rc = plat::currentContext(dib.dc);
        ASSERT_TRUE(rc);
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w, 0, h, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(0, 0, 1);
        glRectf(0, 0, (GLfloat)w, 2);
        glFinish();
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x += w - 1)
                EXPECT_TRUE(plat::sameColour(dib.imagePixel(x, y), y >= h - 2 ? kBlue : kRed))
                    << "image row " << y << " column " << x << ": " << std::hex << dib.imagePixel(x, y);

        RECT top = {0, 0, w, 2};
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(dib.dc, &top, green);
        DeleteObject(green);
        GdiFlush();
        EXPECT_TRUE(plat::sameColour(dib.imagePixel(3, 0), kGreen));
        for (int y = 0; y < h; y++) {
            const uint32_t want = y < 2 ? kBlue : y >= h - 2 ? kGreen : kRed;
            EXPECT_TRUE(plat::sameColour(plat::readPixel(3, y), want))
                << "GL row " << y << ": " << std::hex << plat::readPixel(3, y);
        }
        plat::endContext(rc);
    }
}

// SetPixelFormat takes a bitmap format only for what GL can draw into: a DIB section of the
// format's depth. Where it was taken, a context becomes current and draws into the bits.
TEST(MemoryDc, BitmapFormatIsSetOnlyOnADibSectionOfItsDepth) {
    struct Case {
        const char* what;
        int kind;  // 0: DIB section, 1: compatible bitmap of the screen, 2: a fresh memory DC's own
        int bitmapBits, formatBits;
        bool taken;
    };
    const Case cases[] = {
        {"16-bit DIB section", 0, 16, 16, true},
        {"24-bit DIB section", 0, 24, 24, true},
        {"32-bit DIB section", 0, 32, 32, true},
        {"24-bit DIB section, 32-bit format", 0, 24, 32, false},
        {"32-bit DIB section, 16-bit format", 0, 32, 16, false},
        {"compatible bitmap", 1, 0, 32, false},
        {"compatible bitmap, 16-bit format", 1, 0, 16, false},
        {"monochrome bitmap of a new memory DC", 2, 0, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = nullptr;
        plat::Dib* dib = nullptr;
        HGDIOBJ old = nullptr;
        if (c.kind == 0) {
            DeleteDC(dc);
            dib = new plat::Dib(4, 4, c.bitmapBits, true);
            dc = dib->dc;
        } else if (c.kind == 1) {
            bitmap = CreateCompatibleBitmap(screen, 4, 4);
            old = SelectObject(dc, bitmap);
        }
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(plat::setFormat(dc, PFD_DRAW_TO_BITMAP, c.formatBits) != 0, c.taken);
        if (c.taken) {
            HGLRC rc = plat::currentContext(dc);
            EXPECT_TRUE(rc);
            if (rc && !plat::onBoard()) {
                glClearColor(0, 1, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                glFinish();
                EXPECT_TRUE(plat::sameColour(dib->imagePixel(1, 1), kGreen));
            }
            plat::endContext(rc);
        } else {
            EXPECT_EQ(GetPixelFormat(dc), 0);
        }
        if (dib) {
            delete dib;
        } else {
            if (old) SelectObject(dc, old);
            DeleteDC(dc);
            if (bitmap) DeleteObject(bitmap);
        }
    }
}

}  // namespace
