// Fonts of the platform's GDI as display lists: bitmaps and outlines. The platform's fonts
// differ from one system to another, so these check what holds for any font: lists are made,
// glyphs put pixels down and move the raster position by the font's own advance.
#include <gtest/gtest.h>

#include "platform.h"

namespace {

struct FontSurface {
    plat::Dib dib{64, 64, 32, true};
    HGLRC rc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    FontSurface() {
        if (!plat::setFormat(dib.dc, PFD_DRAW_TO_BITMAP, 32)) return;
        font = CreateFontA(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
        oldFont = SelectObject(dib.dc, font);
        rc = plat::currentContext(dib.dc);
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 0, 64, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }
    ~FontSurface() {
        plat::endContext(rc);
        SelectObject(dib.dc, oldFont);
        DeleteObject(font);
    }
    int litPixels() {
        glFinish();
        GLubyte pixels[64 * 64 * 4];
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        int lit = 0;
        for (int i = 0; i < 64 * 64; i++) lit += pixels[4 * i] > 128;
        return lit;
    }
};

TEST(Fonts, BitmapGlyphsDrawAndAdvanceByTheFontsWidth) {
    FontSurface s;
    ASSERT_TRUE(s.rc);
    const GLuint base = glGenLists(256);
    ASSERT_TRUE(wglUseFontBitmapsA(s.dib.dc, 0, 256, base));
    EXPECT_TRUE(glIsList(base + 'W'));
    GLYPHMETRICS gm;
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    ASSERT_NE(GetGlyphOutlineA(s.dib.dc, 'W', GGO_METRICS, &gm, 0, nullptr, &identity), GDI_ERROR);
    ASSERT_GT(gm.gmCellIncX, 0);
    glRasterPos2i(4, 20);
    glListBase(base);
    glCallLists(2, GL_UNSIGNED_BYTE, "WW");
    GLint position[4];
    glGetIntegerv(GL_CURRENT_RASTER_POSITION, position);
    EXPECT_EQ(position[0], 4 + 2 * gm.gmCellIncX);
    EXPECT_EQ(position[1], 20);
    EXPECT_GT(s.litPixels(), 20);
    // A space moves the position and draws nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    glCallLists(1, GL_UNSIGNED_BYTE, " ");
    EXPECT_EQ(s.litPixels(), 0);
    glDeleteLists(base, 256);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(Fonts, OutlineGlyphsFillAndAdvanceByTheirMetrics) {
    FontSurface s;
    ASSERT_TRUE(s.rc);
    const GLuint base = glGenLists(2);
    GLYPHMETRICSFLOAT metrics[2];
    ASSERT_TRUE(wglUseFontOutlinesA(s.dib.dc, 'H', 2, base, 0.0f, 0.0f, WGL_FONT_POLYGONS, metrics));
    EXPECT_GT(metrics[0].gmfCellIncX, 0.2f);
    EXPECT_LT(metrics[0].gmfCellIncX, 2.0f);
    EXPECT_GT(metrics[0].gmfBlackBoxX, 0.1f);
    EXPECT_GT(metrics[0].gmfBlackBoxY, 0.3f);
    // 'H' scaled to about 40 pixels fills part of its black box and leaves the rest.
    glTranslatef(8, 8, 0);
    glScalef(40, 40, 1);
    glCallList(base);
    const int lit = s.litPixels();
    const float box = metrics[0].gmfBlackBoxX * metrics[0].gmfBlackBoxY * 1600;
    EXPECT_GT(lit, box / 4);
    EXPECT_LT(lit, box);
    // Each list moves by its glyph's advance.
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    glCallList(base + 1);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_NEAR(after[12] - before[12], metrics[1].gmfCellIncX * 40, 0.01f);
    glDeleteLists(base, 2);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
