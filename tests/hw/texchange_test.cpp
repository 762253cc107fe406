// A texture changed on the board shows its new texels at the next draw: a
// fresh texture in place of a deleted one, sub-images, copies from the
// framebuffer, parameters and levels given again, each after the texture was
// drawn (and so is the board's source).

#include <functional>
#include <random>
#include <vector>
#include "hw_env.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Colours exact in 5-6-5, distinct from one another and from black.
const Rgb kColors[] = {{248, 0, 0},   {0, 252, 0},    {0, 0, 248},     {248, 252, 0},  {0, 252, 248},
                       {248, 0, 248}, {128, 64, 200}, {200, 128, 64}, {64, 200, 128}, {248, 252, 248}};
const Rgb kCyan = {0, 255, 255};  // exact in 4-4-4-4 too

// RGB rows padded as the unpack alignment reads them.
std::vector<uint8_t> image(int w, int h, Rgb c) {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    const size_t stride = ((size_t)w * 3 + alignment - 1) / alignment * alignment;
    std::vector<uint8_t> v(stride * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = &v[y * stride + x * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    return v;
}

void giveLevel(int level, int w, int h, Rgb c, GLint internalFormat = GL_RGB) {
    const std::vector<uint8_t> v = image(w, h, c);
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, v.data());
}

// Every level of a 64x64 texture, level i in kColors[first + i].
void giveMipmaps(int first) {
    for (int level = 0, size = 64; size >= 1; level++, size /= 2) giveLevel(level, size, size, kColors[first + level % 3]);
}

// The window cleared to a colour, for the copies.
void clearTo(Rgb c) {
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A quad of side `side` at (0, 0) with the whole texture, drawn textured,
// and the pixel at its middle read back.
Rgb drawAndRead(int side = 32) {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    hwtestTexturedQuad(0, 0, (float)side, (float)side);
    glDisable(GL_TEXTURE_2D);
    glFinish();
    uint8_t p[4] = {};
    glReadPixels(side / 2, side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

bool sameColor(Rgb a, Rgb b) { return abs(a.r - b.r) <= 8 && abs(a.g - b.g) <= 8 && abs(a.b - b.b) <= 8; }

struct Change {
    const char* name;
    std::function<void()> before;  // the texture, drawn once after this
    std::function<void()> change;
    int side;                      // of the quad drawn after the change
    Rgb want;
};

// One texture, with its name bound, given 64x64 texels of a colour.
void plainTexture(Rgb c) {
    glBindTexture(GL_TEXTURE_2D, 1);
    giveLevel(0, 64, 64, c);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

TEST(HwTextureChanges, TheNextDrawShowsTheNewTexels) {
    const Change changes[] = {
        {"a new texture under the deleted one's name", [] { plainTexture(kColors[0]); },
         [] {
             const GLuint one = 1;
             glDeleteTextures(1, &one);
             plainTexture(kColors[1]);
         },
         32, kColors[1]},
        {"a new texture, its filter set before the image", [] { plainTexture(kColors[0]); },
         [] {
             const GLuint one = 1;
             glDeleteTextures(1, &one);
             glBindTexture(GL_TEXTURE_2D, 1);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
             giveLevel(0, 64, 64, kColors[2]);
         },
         32, kColors[2]},
        {"the whole level's sub-image", [] { plainTexture(kColors[0]); },
         [] {
             const std::vector<uint8_t> v = image(64, 64, kColors[3]);
             glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 64, GL_RGB, GL_UNSIGNED_BYTE, v.data());
         },
         32, kColors[3]},
        {"a sub-image of the middle rows", [] { plainTexture(kColors[0]); },
         [] {
             const std::vector<uint8_t> v = image(64, 16, kColors[4]);
             glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 24, 64, 16, GL_RGB, GL_UNSIGNED_BYTE, v.data());
         },
         32, kColors[4]},
        {"level 0 given again, the same shape", [] { plainTexture(kColors[0]); },
         [] { giveLevel(0, 64, 64, kColors[5]); }, 32, kColors[5]},
        {"level 0 given again, another size", [] { plainTexture(kColors[0]); },
         [] { giveLevel(0, 32, 32, kColors[6]); }, 32, kColors[6]},
        {"level 0 given again, another layout", [] { plainTexture(kColors[0]); },
         [] { giveLevel(0, 64, 64, kCyan, GL_RGBA4); }, 32, kCyan},
        {"the image copied from the framebuffer", [] { plainTexture(kColors[0]); },
         [] {
             clearTo(kColors[8]);
             glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 64, 64, 0);
         },
         32, kColors[8]},
        {"a sub-image copied from the framebuffer", [] { plainTexture(kColors[0]); },
         [] {
             clearTo(kColors[9]);
             glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 64, 64);
         },
         32, kColors[9]},
        // On 16 pixels a 64x64 texture draws level 0 without mip-maps, level 2 with them.
        {"the minifying filter mip-mapped",
         [] {
             glBindTexture(GL_TEXTURE_2D, 1);
             giveMipmaps(0);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
         },
         [] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST); }, 16, kColors[2]},
        {"the minifying filter back to one level",
         [] {
             glBindTexture(GL_TEXTURE_2D, 1);
             giveMipmaps(0);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
         },
         [] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST); }, 16, kColors[0]},
        {"a mip-map level given again",
         [] {
             glBindTexture(GL_TEXTURE_2D, 1);
             giveMipmaps(0);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
         },
         [] { giveLevel(2, 16, 16, kColors[6]); }, 16, kColors[6]},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        HwContext hw(false, 64);
        glDisable(GL_DITHER);
        c.before();
        drawAndRead(c.side);
        c.change();
        const Rgb seen = drawAndRead(c.side);
        EXPECT_TRUE(sameColor(seen, c.want)) << "drawn " << (int)seen.r << " " << (int)seen.g << " " << (int)seen.b
                                        << ", given " << (int)c.want.r << " " << (int)c.want.g << " " << (int)c.want.b;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
    }
}

// Sixteen textures on a 512 KiB board, one of them deleted, made again and
// drawn each round: every draw shows the texture just made.
TEST(HwTextureChanges, RemadeAmongOthersShowsItsOwnTexels) {
    HwContext hw(false, 64, 512 * 1024);
    glDisable(GL_DITHER);
    GLuint names[16];
    glGenTextures(16, names);
    for (int round = 0; round < 400; round++) {
        const int k = round * 7 % 16;
        if (round >= 16) {
            glDeleteTextures(1, &names[k]);
            glGenTextures(1, &names[k]);
        }
        const Rgb want = kColors[round % 10];
        glBindTexture(GL_TEXTURE_2D, names[k]);
        giveLevel(0, 64, 64, want);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        const Rgb seen = drawAndRead(8);
        ASSERT_TRUE(sameColor(seen, want)) << "round " << round << ": drawn " << (int)seen.r << " " << (int)seen.g
                                           << " " << (int)seen.b;
    }
    EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
}

// Made, drawn and deleted round after round, each texture of its own colour:
// every draw shows the texture just made.
TEST(HwTextureChanges, EachFreshTextureShowsItsOwnTexels) {
    for (const bool filterFirst : {false, true}) {
        SCOPED_TRACE(filterFirst ? "filter set before the image" : "filter set after the image");
        HwContext hw(false, 64);
        glDisable(GL_DITHER);
        for (int round = 0; round < 24; round++) {
            const Rgb want = kColors[round % 10];
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            if (filterFirst) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            for (int level = 0, size = 64; size >= 1; level++, size /= 2) giveLevel(level, size, size, want);
            if (!filterFirst) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            const Rgb seen = drawAndRead(round % 3 == 0 ? 8 : 32);
            EXPECT_TRUE(sameColor(seen, want)) << "round " << round << ": drawn " << (int)seen.r << " " << (int)seen.g
                                          << " " << (int)seen.b;
            glDeleteTextures(1, &name);
        }
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
    }
}

}  // namespace

namespace {

// A texture's uniform colour and shape as given last.
struct Given {
    Rgb color;
    int w, h;
    bool mip, defined;
};

Rgb randomColor(std::mt19937& rng) {
    return {(uint8_t)(rng() % 32 * 8), (uint8_t)(rng() % 64 * 4), (uint8_t)(rng() % 32 * 8)};
}

// Every level of a w x h texture in one colour (level 0 alone without mip-maps).
void giveUniform(const Given& t) {
    for (int level = 0, w = t.w, h = t.h;; level++, w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) {
        giveLevel(level, w, h, t.color);
        if (!t.mip || (w == 1 && h == 1)) break;
    }
}

// Sixteen names on a 64 KiB board, each given a new colour (and shape) by
// every definition, sub-image or copy, with filters and wraps changed and
// names deleted between draws: each draw shows the colour its texture was
// given last, whatever was on the board before.
TEST(HwTextureChanges, RandomChangesShowTheLastTexels) {
    HwContext hw(false, 64, 64 * 1024);
    glDisable(GL_DITHER);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::mt19937 rng(29);
    Given live[16] = {};
    int wrong = 0, drawn = 0;
    for (int op = 0; op < 1500; op++) {
        const GLuint name = 1 + rng() % 16;
        Given& t = live[name - 1];
        const int what = (int)(rng() % 10);
        glBindTexture(GL_TEXTURE_2D, name);
        if (what < 3 || !t.defined) {  // defined, the filter set before or after the images
            const int a = (int)(rng() % 8);  // at most 128x128 with mip-maps: on the board
            t = {randomColor(rng), 1 << a, 1 << (a > 0 ? a - (int)(rng() % 2) : 0), rng() % 2 == 0, true};
            const GLenum filter = t.mip ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
            const bool filterFirst = rng() % 2;
            if (filterFirst) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            giveUniform(t);
            if (!filterFirst) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        } else if (what < 6) {
            drawn++;
            const Rgb seen = drawAndRead(8);
            if (!sameColor(seen, t.color) && wrong++ < 5)
                ADD_FAILURE() << "op " << op << ", texture " << name << ": drawn " << (int)seen.r << " " << (int)seen.g
                              << " " << (int)seen.b << ", given " << (int)t.color.r << " " << (int)t.color.g << " "
                              << (int)t.color.b;
        } else if (what == 6) {  // filters and wraps: mip-maps given or dropped from the filter
            const int k = (int)(rng() % 4);
            if (k == 0 && !t.mip) {
                t.mip = true;
                giveUniform(t);
            } else if (k == 0) {
                t.mip = false;
            }
            const GLenum min = t.mip ? (k == 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                     : (k == 2 ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, k == 3 ? GL_CLAMP : GL_REPEAT);
        } else if (what == 7) {  // copied from the framebuffer: a new level 0, or its texels
            t.color = randomColor(rng);
            glClearColor(t.color.r / 255.0f, t.color.g / 255.0f, t.color.b / 255.0f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            if (rng() % 2 || t.mip) {
                t.w = t.h = 1 << rng() % 7;
                t.mip = false;
                glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, t.w, t.h, 0);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            } else {
                glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, t.w, t.h);
            }
        } else if (what == 8) {
            glDeleteTextures(1, &name);
            t.defined = false;
        } else {  // every level's texels by sub-images
            t.color = randomColor(rng);
            for (int level = 0, w = t.w, h = t.h;; level++, w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) {
                const std::vector<uint8_t> v = image(w, h, t.color);
                glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, v.data());
                if (!t.mip || (w == 1 && h == 1)) break;
            }
        }
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "op " << op;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, 300);
    EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
}

}  // namespace
