// Padded copies of levels (the MMX fill's bilinear texels): each texel of
// the copy, the column and row after the last included, is the level's texel
// at its position modulo the level's sides, after the level is made and
// after sub-images and framebuffer copies change it anywhere (edges and
// corners included); a level made again drops its copy, and a texture's
// copies are freed with it.
#include <vector>
#include "textest.h"

namespace {

using PaddedLevels = TextureContext;

GlTextureParams* params2d(GlTextureObject* o) { return &o->params; }

// Every texel of level d's copy against the level's texels, wrapped.
::testing::AssertionResult paddedMatches(const GlMipmapLevel* l) {
    if (!l->padded) return ::testing::AssertionFailure() << "no padded copy";
    const int w = l->innerWidth, h = l->innerHeight, bytes = l->storedFormat == GL_RGBA ? 4 : 3;
    const size_t row = __glPaddedRowBytes(l);
    if (row != (size_t)(w + 1) * bytes) return ::testing::AssertionFailure() << "row of " << row << " bytes";
    for (int r = 0; r <= h; r++)
        for (int c = 0; c <= w; c++) {
            const uint8_t* got = l->padded + r * row + c * bytes;
            const uint8_t* want = l->data + ((r % h) * w + c % w) * bytes;
            if (memcmp(got, want, (size_t)bytes))
                return ::testing::AssertionFailure() << "texel (" << c << ", " << r << ") of " << w << " x " << h;
        }
    return ::testing::AssertionSuccess();
}

std::vector<GLubyte> noise(size_t n, unsigned seed) {
    std::vector<GLubyte> v(n);
    for (size_t i = 0; i < n; i++) v[i] = (GLubyte)((i * 2654435761u + seed * 40503u) >> 11);
    return v;
}

// Levels of both formats, square, of unequal sides and one texel wide or
// tall: every texel of the copies of a whole mipmap.
TEST_F(PaddedLevels, HoldTheLevelAndItsWrappedColumnAndRow) {
    const int sides[][2] = {{8, 4}, {4, 8}, {1, 16}, {16, 1}, {1, 1}, {32, 32}};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLenum format : {GL_RGB, GL_RGBA})
        for (const auto& side : sides) {
            SCOPED_TRACE(std::to_string(side[0]) + " x " + std::to_string(side[1]) +
                         (format == GL_RGB ? " RGB" : " RGBA"));
            const int comps = format == GL_RGB ? 3 : 4;
            int levels = 0;
            for (int w = side[0], h = side[1];; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
                const std::vector<GLubyte> img = noise((size_t)w * h * comps, (unsigned)levels + 3);
                glTexImage2D(GL_TEXTURE_2D, levels++, (GLint)format, w, h, 0, format, GL_UNSIGNED_BYTE, img.data());
                if (w == 1 && h == 1) break;
            }
            GlTextureParams* p = params2d(bound(GL_TEX_2D));
            ASSERT_TRUE(__glPadTextureLevels(gc, p, levels - 1));
            for (int d = 0; d < levels; d++) EXPECT_TRUE(paddedMatches(&p->levels[d])) << "level " << d;
            // Made once: asking again keeps the copies.
            const uint8_t* first = p->levels[0].padded;
            ASSERT_TRUE(__glPadTextureLevels(gc, p, levels - 1));
            EXPECT_EQ(p->levels[0].padded, first);
            // A level made again drops its copy; the others keep theirs.
            glTexImage2D(GL_TEXTURE_2D, 0, (GLint)format, side[0], side[1], 0, format, GL_UNSIGNED_BYTE,
                         noise((size_t)side[0] * side[1] * comps, 9u).data());
            EXPECT_EQ(p->levels[0].padded, nullptr);
            if (levels > 1) {
                EXPECT_NE(p->levels[1].padded, nullptr);
            }
            ASSERT_TRUE(__glPadTextureLevels(gc, p, levels - 1));
            EXPECT_TRUE(paddedMatches(&p->levels[0]));
        }
}

// Sub-images over every edge and corner of a padded level: the copy follows
// them, the wrap copies of column 0 and row 0 with it.
TEST_F(PaddedLevels, FollowSubImagesAtEveryEdge) {
    struct Sub {
        int x, y, w, h;
    };
    const Sub subs[] = {{0, 0, 1, 1}, {7, 3, 1, 1}, {0, 3, 1, 1}, {7, 0, 1, 1}, {0, 1, 1, 2},
                        {3, 0, 4, 1}, {2, 1, 3, 2}, {0, 0, 8, 4}, {6, 2, 2, 2}};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLenum format : {GL_RGB, GL_RGBA}) {
        const int comps = format == GL_RGB ? 3 : 4;
        glTexImage2D(GL_TEXTURE_2D, 0, (GLint)format, 8, 4, 0, format, GL_UNSIGNED_BYTE,
                     noise(8 * 4 * comps, 1u).data());
        GlTextureParams* p = params2d(bound(GL_TEX_2D));
        ASSERT_TRUE(__glPadTextureLevels(gc, p, 0));
        unsigned seed = 20;
        for (const Sub& s : subs) {
            SCOPED_TRACE("sub-image at (" + std::to_string(s.x) + ", " + std::to_string(s.y) + "), " +
                         std::to_string(s.w) + " x " + std::to_string(s.h) + (format == GL_RGB ? ", RGB" : ", RGBA"));
            glTexSubImage2D(GL_TEXTURE_2D, 0, s.x, s.y, s.w, s.h, format, GL_UNSIGNED_BYTE,
                            noise((size_t)s.w * s.h * comps, seed++).data());
            EXPECT_TRUE(paddedMatches(&p->levels[0]));
        }
    }
}

// Levels the copies do not serve: a bordered level, one-byte texels, an
// empty level in the range asked for.
TEST_F(PaddedLevels, TakeNoLevelOutsideTheirFormats) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GlTextureParams* p = params2d(bound(GL_TEX_2D));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 6, 6, 1, GL_RGB, GL_UNSIGNED_BYTE, noise(6 * 6 * 3, 2u).data());
    EXPECT_FALSE(__glPadTextureLevels(gc, p, 0)) << "bordered";
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 4, 4, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, noise(16, 2u).data());
    EXPECT_FALSE(__glPadTextureLevels(gc, p, 0)) << "luminance";
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, noise(48, 2u).data());
    EXPECT_TRUE(__glPadTextureLevels(gc, p, 0));
    EXPECT_FALSE(__glPadTextureLevels(gc, p, 1)) << "level 1 empty";
    EXPECT_EQ(p->levels[1].padded, nullptr);
}

// Texels copied from the framebuffer into a padded level (column 0 and the
// top row among them) reach the copy.
TEST(PaddedLevelCopies, FollowFramebufferCopies) {
    GltestDibContext c(10, 8, 32, false, 32, false);
    textestFillDib(c);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 8, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, noise(8 * 4 * 3, 4u).data());
    GlContext* gc = __glCurrentContext();
    GlTextureParams* p = &gc->textureObjects.bound[GL_TEX_2D]->params;
    ASSERT_TRUE(__glPadTextureLevels(gc, p, 0));
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 2, 1, 1, 3, 2);
    EXPECT_TRUE(paddedMatches(&p->levels[0]));
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 5, 0, 4, 3, 3, 1);
    EXPECT_TRUE(paddedMatches(&p->levels[0]));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
