// Padded copies of levels (the MMX fill's bilinear texels): each texel of
// the copy, the column and row after the last included, is the level's texel
// at its position modulo the level's sides (a grey texel as the RGB or RGBA
// texel it stands for), after the level is made and after sub-images and
// framebuffer copies change it anywhere (edges and corners included); a
// level made again drops its copy, and a texture's copies are freed with it.
#include <vector>
#include "textest.h"

namespace {

using PaddedLevels = TextureContext;

GlTextureParams* params2d(GlTextureObject* o) { return &o->params; }

// The formats of the copies: internal format, the format given, its bytes a
// texel, and the copy's.
struct PaddedFormat {
    GLenum internal, format;
    int comps, bytes;
    const char* name;
};
const PaddedFormat kPaddedFormats[] = {
    {GL_RGB, GL_RGB, 3, 3, "RGB"},
    {GL_RGBA, GL_RGBA, 4, 4, "RGBA"},
    {GL_LUMINANCE, GL_LUMINANCE, 1, 3, "luminance"},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, 2, 4, "luminance-alpha"},
    {GL_INTENSITY, GL_LUMINANCE, 1, 4, "intensity"},
};

// The copy's texel of stored texel t: RGB and RGBA as they are, luminance
// l (l, l, l), luminance-alpha (l, a) (l, l, l, a), intensity i (i, i, i, i).
std::vector<uint8_t> copiedTexel(GLenum stored, const uint8_t* t) {
    switch (stored) {
    case GL_RGB: return {t[0], t[1], t[2]};
    case GL_RGBA: return {t[0], t[1], t[2], t[3]};
    case GL_LUMINANCE: return {t[0], t[0], t[0]};
    case GL_LUMINANCE_ALPHA: return {t[0], t[0], t[0], t[1]};
    default: return {t[0], t[0], t[0], t[0]};
    }
}

// Every texel of level d's copy against the level's texels, wrapped.
::testing::AssertionResult paddedMatches(const GlMipmapLevel* l) {
    if (!l->padded) return ::testing::AssertionFailure() << "no padded copy";
    const GLenum stored = l->storedFormat;
    const int w = l->innerWidth, h = l->innerHeight;
    const int storedBytes = stored == GL_RGBA ? 4 : stored == GL_RGB ? 3 : stored == GL_LUMINANCE_ALPHA ? 2 : 1;
    const int bytes = stored == GL_RGB || stored == GL_LUMINANCE ? 3 : 4;
    const size_t row = __glPaddedRowBytes(l);
    if (row != (size_t)(w + 1) * bytes) return ::testing::AssertionFailure() << "row of " << row << " bytes";
    for (int r = 0; r <= h; r++)
        for (int c = 0; c <= w; c++) {
            const uint8_t* got = l->padded + r * row + c * bytes;
            const std::vector<uint8_t> want = copiedTexel(stored, l->data + ((r % h) * w + c % w) * storedBytes);
            if (memcmp(got, want.data(), (size_t)bytes))
                return ::testing::AssertionFailure() << "texel (" << c << ", " << r << ") of " << w << " x " << h;
        }
    return ::testing::AssertionSuccess();
}

std::vector<GLubyte> noise(size_t n, unsigned seed) {
    std::vector<GLubyte> v(n);
    for (size_t i = 0; i < n; i++) v[i] = (GLubyte)((i * 2654435761u + seed * 40503u) >> 11);
    return v;
}

// Levels of every format, square, of unequal sides and one texel wide or
// tall: every texel of the copies of a whole mipmap.
TEST_F(PaddedLevels, HoldTheLevelAndItsWrappedColumnAndRow) {
    const int sides[][2] = {{8, 4}, {4, 8}, {1, 16}, {16, 1}, {1, 1}, {32, 32}};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const PaddedFormat& f : kPaddedFormats)
        for (const auto& side : sides) {
            SCOPED_TRACE(std::to_string(side[0]) + " x " + std::to_string(side[1]) + " " + f.name);
            const GLenum format = f.format;
            const GLint internal = (GLint)f.internal;
            const int comps = f.comps;
            int levels = 0;
            for (int w = side[0], h = side[1];; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
                const std::vector<GLubyte> img = noise((size_t)w * h * comps, (unsigned)levels + 3);
                glTexImage2D(GL_TEXTURE_2D, levels++, internal, w, h, 0, format, GL_UNSIGNED_BYTE, img.data());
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
            glTexImage2D(GL_TEXTURE_2D, 0, internal, side[0], side[1], 0, format, GL_UNSIGNED_BYTE,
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
    for (const PaddedFormat& f : kPaddedFormats) {
        const GLenum format = f.format;
        const int comps = f.comps;
        glTexImage2D(GL_TEXTURE_2D, 0, (GLint)f.internal, 8, 4, 0, format, GL_UNSIGNED_BYTE,
                     noise(8 * 4 * comps, 1u).data());
        GlTextureParams* p = params2d(bound(GL_TEX_2D));
        ASSERT_TRUE(__glPadTextureLevels(gc, p, 0));
        unsigned seed = 20;
        for (const Sub& s : subs) {
            SCOPED_TRACE("sub-image at (" + std::to_string(s.x) + ", " + std::to_string(s.y) + "), " +
                         std::to_string(s.w) + " x " + std::to_string(s.h) + ", " + f.name);
            glTexSubImage2D(GL_TEXTURE_2D, 0, s.x, s.y, s.w, s.h, format, GL_UNSIGNED_BYTE,
                            noise((size_t)s.w * s.h * comps, seed++).data());
            EXPECT_TRUE(paddedMatches(&p->levels[0]));
        }
    }
}

// Levels the copies do not serve: a bordered level, alpha texels, an empty
// level in the range asked for.
TEST_F(PaddedLevels, TakeNoLevelOutsideTheirFormats) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GlTextureParams* p = params2d(bound(GL_TEX_2D));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 6, 6, 1, GL_RGB, GL_UNSIGNED_BYTE, noise(6 * 6 * 3, 2u).data());
    EXPECT_FALSE(__glPadTextureLevels(gc, p, 0)) << "bordered";
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 4, 4, 0, GL_ALPHA, GL_UNSIGNED_BYTE, noise(16, 2u).data());
    EXPECT_FALSE(__glPadTextureLevels(gc, p, 0)) << "alpha";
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
