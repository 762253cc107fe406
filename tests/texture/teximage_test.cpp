// Texture images: storage in every internal format and read-back, level
// parameters, sub-images and their range checks, proxies, mip-map
// completeness and list playback.
#include <vector>
#include "textest.h"
#include "borderedimages.h"

namespace {

using TexImages = TextureContext;

// Starts at -1 so a query that raises an error and leaves v unwritten shows up as -1 rather than
// as a plausible size.
GLint levelParam(GLenum target, GLint level, GLenum pname) {
    GLint v = -1;
    glGetTexLevelParameteriv(target, level, pname, &v);
    return v;
}

// Pairs an internal format with the base format whose components decide what reading the level
// back as RGBA must give.
struct StoreCase {
    GLint internalFormat;
    GLenum baseRow;  // which GL 1.1 rule applies
};

// Each internal format stores a 4x4 RGBA ubyte image; read back as RGBA the
// level must equal the independent rule: L and I take red, A alpha.
TEST_F(TexImages, EveryInternalFormatStoresTheComponentsOfItsBase) {
    // Mixes the bare component counts 1 to 4 with sized formats. Each sized case must still report
    // 8 bits per stored component in the checks below, so a sized format such as GL_RGB5 or
    // GL_ALPHA4 keeps 8-bit components.
    const StoreCase cases[] = {
        {1, GL_LUMINANCE}, {GL_LUMINANCE8, GL_LUMINANCE}, {2, GL_LUMINANCE_ALPHA},
        {GL_LUMINANCE12_ALPHA4, GL_LUMINANCE_ALPHA}, {3, GL_RGB}, {GL_RGB5, GL_RGB}, {GL_R3_G3_B2, GL_RGB},
        {4, GL_RGBA}, {GL_RGB5_A1, GL_RGBA}, {GL_ALPHA4, GL_ALPHA}, {GL_INTENSITY16, GL_INTENSITY},
    };
    uint8_t image[4 * 4 * 4];
    // The byte fill gives each position its own value so a swapped component shows. For example, i
    // = 1 gives 48 and i = 7 gives 270, which truncates to 14.
    for (int i = 0; i < 64; i++) image[i] = (uint8_t)(i * 37 + 11);
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.internalFormat);
        glTexImage2D(GL_TEXTURE_2D, 0, c.internalFormat, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, image);
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        // Eight spare bytes set to 0xEE sit past the 64-byte image so a read-back that writes too
        // far is caught at the check below.
        uint8_t back[4 * 4 * 4 + 8];
        memset(back, 0xEE, sizeof back);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
        for (int t = 0; t < 16; t++) {
            const uint8_t* s = image + 4 * t;
            // Components the base format lacks read back as 0 for colour and 255 for alpha. For
            // GL_ALPHA, texel 0 has source bytes {11, 48, 85, 122}, so it must read back as {0, 0,
            // 0, 122}.
            uint8_t want[4] = {0, 0, 0, 255};
            switch (c.baseRow) {
            case GL_LUMINANCE: case GL_INTENSITY: want[0] = s[0]; break;
            case GL_LUMINANCE_ALPHA: want[0] = s[0], want[3] = s[3]; break;
            case GL_ALPHA: want[3] = s[3]; break;
            // GL_RGBA takes its alpha here, then falls through to take red, green and blue with
            // GL_RGB.
            case GL_RGBA: want[3] = s[3]; [[fallthrough]];
            case GL_RGB: want[0] = s[0], want[1] = s[1], want[2] = s[2]; break;
            }
            for (int k = 0; k < 4; k++) ASSERT_EQ(back[4 * t + k], want[k]) << "texel " << t << " comp " << k;
        }
        for (int k = 64; k < 72; k++) EXPECT_EQ(back[k], 0xEE) << "written past the image";
        // Only RGB-based levels report a red size. Luminance and intensity levels report their own
        // size instead, and GL_ALPHA4 reports 0 for all three queried sizes.
        const bool rgb = c.baseRow == GL_RGB || c.baseRow == GL_RGBA;
        EXPECT_EQ(levelParam(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE), rgb ? 8 : 0);
        EXPECT_EQ(levelParam(GL_TEXTURE_2D, 0, GL_TEXTURE_LUMINANCE_SIZE),
                  c.baseRow == GL_LUMINANCE || c.baseRow == GL_LUMINANCE_ALPHA ? 8 : 0);
        EXPECT_EQ(levelParam(GL_TEXTURE_2D, 0, GL_TEXTURE_INTENSITY_SIZE), c.baseRow == GL_INTENSITY ? 8 : 0);
        // The internal format is reported as given, so the count cases read back as 1, 2, 3 or 4
        // rather than as a named format.
        EXPECT_EQ(levelParam(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
    }
}

// Client formats and types unpack to the same stored level.
TEST_F(TexImages, ClientFormatsAndTypesUnpackAlike) {
    struct Client {
        GLenum format, type;
        // The vector holds the bytes of one texel and is doubled below into a 2x1 image, so both
        // texels are equal.
        std::vector<uint8_t> bytes;  // one texel (2x1 image: both texels equal)
    };
    // Every entry encodes red 255, green 0, blue 255 and alpha 0. GL_BGRA_EXT has the same bytes
    // because red and blue are equal. GL_ABGR_EXT reverses the order, and the shorts are 0xFFFF or
    // 0 in either byte order.
    const Client clients[] = {
        {GL_RGBA, GL_UNSIGNED_BYTE, {255, 0, 255, 0}},
        {GL_BGRA_EXT, GL_UNSIGNED_BYTE, {255, 0, 255, 0}},
        {GL_ABGR_EXT, GL_UNSIGNED_BYTE, {0, 255, 0, 255}},
        {GL_RGBA, GL_UNSIGNED_SHORT, {255, 255, 0, 0, 255, 255, 0, 0}},
        {GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_EXT, {0x00, 0xFF, 0x00, 0xFF}},
    };
    for (const Client& c : clients) {
        SCOPED_TRACE(c.format);
        std::vector<uint8_t> img(c.bytes);
        img.insert(img.end(), c.bytes.begin(), c.bytes.end());
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 2, 0, c.format, c.type, img.data());
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        uint8_t back[8];
        glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
        // Only the first texel is compared; both texels come from identical bytes.
        EXPECT_EQ(back[0], 255); EXPECT_EQ(back[1], 0); EXPECT_EQ(back[2], 255); EXPECT_EQ(back[3], 0);
    }
}

// Each bad call must raise its own error and leave the existing level 0, a 2x2 GL_ALPHA level,
// unchanged. Sizes must be a power of two after removing twice the border, so 64 with border 1 (62
// inside) and 3 fail. A negative size, border 2 and level -1 are also rejected.
TEST_F(TexImages, ArgumentErrorsChangeNothing) {
    struct Case { GLenum target; GLint level, ifmt; GLsizei w, h; GLint border; GLenum format, type, error; };
    const Case cases[] = {
        {GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 1, GL_RGB, GL_UNSIGNED_BYTE, GL_INVALID_VALUE},
        {GL_TEXTURE_2D, 0, GL_RGB, 3, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, GL_INVALID_VALUE},
        {GL_TEXTURE_2D, 0, GL_RGB, -4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, GL_INVALID_VALUE},
        {GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 2, GL_RGB, GL_UNSIGNED_BYTE, GL_INVALID_VALUE},
        {GL_TEXTURE_2D, -1, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, GL_INVALID_VALUE},
        {GL_TEXTURE_2D, 0, 5, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, GL_INVALID_ENUM},
        {GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, GL_INVALID_ENUM},
        {GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_BITMAP, GL_INVALID_ENUM},
        {GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_SHORT_4_4_4_4_EXT, GL_INVALID_OPERATION},
        {GL_TEXTURE_1D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, GL_INVALID_ENUM},  // 2D call on 1D target
        {GL_TEXTURE_2D, 9, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, GL_INVALID_VALUE},  // 4 << 9 > 1024
        {GL_TEXTURE_2D, 0, GL_COLOR_INDEX8_EXT, 4, 4, 0, GL_COLOR_INDEX, GL_FLOAT, GL_INVALID_VALUE},
        {GL_TEXTURE_2D, 0, GL_COLOR_INDEX8_EXT, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, GL_INVALID_VALUE},
    };
    // The buffer is sized for the largest case, 64x64 RGBA, so no call reads past it.
    uint8_t img[64 * 64 * 4] = {};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 2, 2, 0, GL_ALPHA, GL_UNSIGNED_BYTE, img);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " border " << c.border << " level " << c.level);
        glTexImage2D(c.target, c.level, c.ifmt, c.w, c.h, c.border, c.format, c.type, img);
        EXPECT_EQ(glGetError(), c.error);
        EXPECT_EQ(levelParam(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_ALPHA);
        EXPECT_EQ(levelParam(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 2);
    }
    // Level 9 is accepted at 2x2 because 2 << 9 = 1024 is still in range, unlike the 4x4 case
    // above.
    glTexImage2D(GL_TEXTURE_2D, 9, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, img);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // Width 66 with border 1 leaves 64 inside, a power of two, so it is accepted. The reported
    // width includes the border.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 66, 66, 1, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, 0, GL_TEXTURE_BORDER), 1);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 66);
}

// A border of 1 needs a width and height of at least 3: with 2 nothing lies
// inside the border, and the samplers would wrap over an empty level.
TEST(TexBorders, BorderedImagesNeedATexelInsideTheBorder) {
    // Runs without the fixture, on its own 16x16 context at 32 bits per pixel.
    GltestDibContext c(16, 16, 32);
    ASSERT_NE(c.rc, nullptr);
    EXPECT_EQ(checkBorderedImageCalls(), "");
    EXPECT_TRUE(c.guardsIntact());
}

// A null image defines the level with zeros, not with old or uninitialised memory.
TEST_F(TexImages, NullPixelsGiveZeroTexels) {
    // Level 0 is first filled with 0xFF, so if the null call reused the old storage the check
    // would see 255s instead of zeros.
    uint8_t ones[16 * 16 * 4];
    memset(ones, 0xFF, sizeof ones);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, ones);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    uint8_t back[16 * 16 * 4];
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    for (uint8_t b : back) ASSERT_EQ(b, 0);
}

// An 8x8 luminance level takes 2x2 sub-images. The four corners succeed. An offset or size that
// puts any texel outside fails; for example, x = 7 with width 2 covers columns 7 and 8, and column
// 8 is past the last column, 7.
TEST_F(TexImages, SubImagesAtEveryEdgeAndOutside) {
    uint8_t zero[8 * 8] = {};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 8, 8, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, zero);
    struct Case { GLint x, y; GLsizei w, h; GLenum error; };
    const Case cases[] = {
        {0, 0, 2, 2, GL_NO_ERROR}, {6, 0, 2, 2, GL_NO_ERROR}, {0, 6, 2, 2, GL_NO_ERROR}, {6, 6, 2, 2, GL_NO_ERROR},
        {-1, 0, 2, 2, GL_INVALID_VALUE}, {7, 0, 2, 2, GL_INVALID_VALUE}, {0, 7, 2, 2, GL_INVALID_VALUE},
        {0, 0, -1, 2, GL_INVALID_VALUE}, {0, -1, 2, 2, GL_INVALID_VALUE},
    };
    const uint8_t four[4] = {10, 20, 30, 40};
    // With the default alignment of 4, the second 2-byte row would be read from byte 4 of a 4-byte
    // array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of two bytes
    uint8_t expect[8 * 8] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        glTexSubImage2D(GL_TEXTURE_2D, 0, c.x, c.y, c.w, c.h, GL_LUMINANCE, GL_UNSIGNED_BYTE, four);
        EXPECT_EQ(glGetError(), c.error);
        if (c.error == GL_NO_ERROR)
            for (int i = 0; i < 4; i++) expect[(c.y + i / 2) * 8 + c.x + i % 2] = four[i];
    }
    uint8_t back[8 * 8];
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(0, memcmp(back, expect, sizeof back));
    // Level 1 was never defined, so a sub-image there is an invalid operation rather than a range
    // error.
    glTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, 1, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, four);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION);
    // Proxy targets are not accepted by sub-image calls.
    glTexSubImage2D(GL_PROXY_TEXTURE_2D, 0, 0, 0, 1, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, four);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_ENUM);
}

// Unsigned bytes of a level's own components (luminance or red bytes into a
// one-byte level) are stored as given, through the unpack modes of a
// sub-image; a colour transfer that changes them still applies.
TEST_F(TexImages, BytesOfTheLevelsComponentsStoredAsGiven) {
    // comps is the number of bytes per texel, both in the client image and in the read-back.
    const struct {
        GLint internal;
        GLenum format;
        int comps;
    } cases[] = {
        {GL_LUMINANCE, GL_LUMINANCE, 1}, {GL_LUMINANCE, GL_RED, 1},   {GL_INTENSITY, GL_LUMINANCE, 1},
        {GL_ALPHA, GL_ALPHA, 1},         {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, 2},
        {GL_RGB, GL_RGB, 3},             {GL_RGBA, GL_RGBA, 4},
    };
    // A row length of 20 is wider than skipPixels + w = 12, so each client row has unused bytes.
    // Reading those bytes would show up as wrong texels.
    const int rowLength = 20, skipPixels = 3, skipRows = 2, w = 9, h = 7;
    for (const auto& c : cases)
        for (bool halved : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.internal << " from " << c.format << (halved ? ", scaled" : ""));
            // The client buffer holds rowLength * (skipRows + h) * comps bytes. For one component
            // that is 20 * 9 = 180 bytes, enough for the skipped rows and the image.
            std::vector<uint8_t> zero(16 * 16 * 4, 0), client((size_t)rowLength * (skipRows + h) * c.comps);
            for (size_t i = 0; i < client.size(); i++) client[i] = (uint8_t)(i * 7 + 3);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // The level is first defined as 16x16 zeros in the same format, so texels outside the
            // sub-image must stay 0.
            glTexImage2D(GL_TEXTURE_2D, 0, c.internal, 16, 16, 0, c.format, GL_UNSIGNED_BYTE, zero.data());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
            // In the halved pass all four colour scales are 0.5, so the transfer applies even
            // though the bytes already match the level's components.
            if (halved) {
                for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
                    glPixelTransferf(scale, 0.5f);
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, 2, 3, w, h, c.format, GL_UNSIGNED_BYTE, client.data());
            // Transfer and unpack state are restored before the read and the checks, so an
            // assertion that stops the loop does not leave the next pass scaled or skipping.
            for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
                glPixelTransferf(scale, 1.0f);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
            ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            std::vector<uint8_t> back(16 * 16 * c.comps);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // A level filled from GL_RED bytes is a one-byte luminance level and is read back as
            // luminance, keeping one byte per texel like the client.
            glGetTexImage(GL_TEXTURE_2D, 0, c.format == GL_RED ? GL_LUMINANCE : c.format, GL_UNSIGNED_BYTE, back.data());
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++)
                    for (int k = 0; k < c.comps; k++) {
                        const bool inside = x >= 2 && x < 2 + w && y >= 3 && y < 3 + h;
                        // The client byte for an inside texel is found by undoing the offset (2,
                        // 3) and applying the skips. Texel (2, 3) with one component maps to
                        // client[2 * 20 + 3] = client[43], which holds 43 * 7 + 3 = 304, truncated
                        // to 48.
                        const int given = inside ? client[((size_t)(y - 3 + skipRows) * rowLength + x - 2 + skipPixels) *
                                                              c.comps + k]
                                                 : 0;
                        const int got = back[((size_t)y * 16 + x) * c.comps + k];
                        // Halving may round either way, so one step of error is allowed: a given
                        // 48 must read back as 23 to 25.
                        if (halved) ASSERT_LE(abs(got - given / 2), 1) << "texel " << x << ", " << y;
                        else ASSERT_EQ(got, given) << "texel " << x << ", " << y;
                    }
        }
}

TEST_F(TexImages, ProxiesReportSizesOrZerosAndNeverAllocate) {
    // An accepted 64x32 proxy reports its sizes and 8-bit alpha, yet level 0 of the proxy object
    // never gets texel storage.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, 64, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(levelParam(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(levelParam(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 32);
    EXPECT_EQ(levelParam(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE), 8);
    EXPECT_EQ(bound(GL_TEX_PROXY_2D)->params.levels[0].data, nullptr);
    // A proxy too large to accept raises no error. Instead, every level parameter reads 0.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, 2048, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    for (GLenum pname : {GL_TEXTURE_WIDTH, GL_TEXTURE_HEIGHT, GL_TEXTURE_BORDER, GL_TEXTURE_ALPHA_SIZE})
        EXPECT_EQ(levelParam(GL_PROXY_TEXTURE_2D, 0, pname), 0);
    glTexImage1D(GL_PROXY_TEXTURE_1D, 0, GL_ALPHA, 16, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(levelParam(GL_PROXY_TEXTURE_1D, 0, GL_TEXTURE_WIDTH), 16);
    // A 1D proxy reports a height of 1.
    EXPECT_EQ(levelParam(GL_PROXY_TEXTURE_1D, 0, GL_TEXTURE_HEIGHT), 1);
    // Level textureLevels is one past the last valid level, so the query must fail with
    // GL_INVALID_VALUE.
    levelParam(GL_TEXTURE_2D, gc->limits.textureLevels, GL_TEXTURE_WIDTH);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_VALUE);
}

// Each case writes levels 0 to 3 at sizes 8, 4, 2 and 1, with one level spoiled. "Missing level"
// gives level 2 size 0, "wrong size" gives level 1 size 8 instead of 4, and "other format" makes
// level 3 GL_RGBA. Every level is rewritten per case, so one case's fault does not carry into the
// next.
TEST_F(TexImages, MipmapChainCompleteness) {
    struct Case { const char* name; GLint badLevel; GLsizei badSize; GLint badFormat; bool complete; };
    const Case cases[] = {
        {"consistent", -1, 0, 0, true},
        {"missing level", 2, 0, GL_RGB, false},
        {"wrong size", 1, 8, GL_RGB, false},
        {"other format", 3, 1, GL_RGBA, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (GLint l = 0, s = 8; l < 4; l++, s /= 2) {
            const GLsizei size = l == c.badLevel ? c.badSize : s;
            const GLint fmt = l == c.badLevel ? c.badFormat : GL_RGB;
            glTexImage2D(GL_TEXTURE_2D, l, fmt, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        }
        EXPECT_EQ(__glIsTextureComplete(gc, &bound(GL_TEX_2D)->params), c.complete);
        // With a minification filter that uses no mip-maps, only level 0 counts, so every case is
        // then complete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        EXPECT_TRUE(__glIsTextureComplete(gc, &bound(GL_TEX_2D)->params));
        // This switches back to a mip-map filter so the next case is judged on the whole chain
        // again.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    }
    // A 0x0 base level makes the texture incomplete even with no other fault.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_FALSE(__glIsTextureComplete(gc, &bound(GL_TEX_2D)->params));
}

// Compiled images keep the unpack state of compile time.
TEST_F(TexImages, ListReplaysImageWithCompileTimeUnpack) {
    // The client rows are {1, 2, 3}, {4, 5, 6}, {7, 8, 9} and {10, 11, 12}. A row length of 3 with
    // one skipped pixel takes columns 1 and 2 of each row.
    uint8_t img[4 * 3];  // rows of 3 bytes, skip the first pixel of each row
    for (int i = 0; i < 12; i++) img[i] = (uint8_t)(i + 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 2, 4, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, img);
    glEndList();
    // The unpack state is reset before playback. If the list read the current state it would take
    // bytes 1 to 8 in order, not the expected {2, 3, 5, 6, 8, 9, 11, 12}.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glCallList(list);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    uint8_t back[8];
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, back);
    const uint8_t want[8] = {2, 3, 5, 6, 8, 9, 11, 12};
    EXPECT_EQ(0, memcmp(back, want, 8));
    glDeleteLists(list, 1);
    // Restores the default unpack alignment of 4 for later tests.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// A 1D level with a border: the image lies in the middle of three rows; the
// border texels are addressable by sub-images at offset -1 and read back.
TEST_F(TexImages, OneDimensionalBorderLevel) {
    const uint8_t img[6] = {1, 2, 3, 4, 5, 6};
    // Width 6 with border 1 leaves 4 inner texels, and the reported width of 6 includes the
    // border.
    glTexImage1D(GL_TEXTURE_1D, 0, GL_ALPHA, 6, 1, GL_ALPHA, GL_UNSIGNED_BYTE, img);
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(levelParam(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH), 6);
    EXPECT_EQ(levelParam(GL_TEXTURE_1D, 0, GL_TEXTURE_HEIGHT), 1);
    EXPECT_EQ(levelParam(GL_TEXTURE_1D, 0, GL_TEXTURE_BORDER), 1);
    const uint8_t edge[2] = {90, 91};
    // Offset -1 addresses the left border texel and offset 4, one past the last inner texel, the
    // right one.
    glTexSubImage1D(GL_TEXTURE_1D, 0, -1, 1, GL_ALPHA, GL_UNSIGNED_BYTE, edge);
    glTexSubImage1D(GL_TEXTURE_1D, 0, 4, 1, GL_ALPHA, GL_UNSIGNED_BYTE, edge + 1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // Offset -2, or width 2 at offset 4, reaches past the border and is rejected.
    glTexSubImage1D(GL_TEXTURE_1D, 0, -2, 1, GL_ALPHA, GL_UNSIGNED_BYTE, edge);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_VALUE);
    glTexSubImage1D(GL_TEXTURE_1D, 0, 4, 2, GL_ALPHA, GL_UNSIGNED_BYTE, edge);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_VALUE);
    GLfloat back[6 + 2];
    back[6] = back[7] = -5.0f;
    // The float read-back returns all six texels including the border, each scaled by 1/255. The
    // sentinel in back[6] must survive.
    glGetTexImage(GL_TEXTURE_1D, 0, GL_ALPHA, GL_FLOAT, back);
    const uint8_t want[6] = {90, 2, 3, 4, 5, 91};
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(back[i], want[i] / 255.0f) << i;
    EXPECT_EQ(back[6], -5.0f);
    // The extract procedure reads the border texels at -1 and the inner size.
    GlTextureParams* p = &bound(GL_TEX_1D)->params;
    GlMipmapLevel* l = &p->levels[0];
    GlTexel t = {};
    l->extract(l, p, 0, 0, -1, &t);
    EXPECT_FLOAT_EQ(t.alpha, 90 / 255.0f);
    // Columns -1 and 4 are given in inner coordinates and reach the two border texels written
    // above.
    l->extract(l, p, 0, 0, 4, &t);
    EXPECT_FLOAT_EQ(t.alpha, 91 / 255.0f);
}

// Outside a borderless level the extract procedure answers the border colour.
TEST_F(TexImages, BorderlessLevelsAnswerTheBorderColourOutside) {
    const uint8_t img[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, 2, 2, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, img);
    const GLfloat border[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    GlTextureParams* p = &bound(GL_TEX_2D)->params;
    GlMipmapLevel* l = &p->levels[0];
    // Each coordinate lies one step outside the 2x2 level, on a different side.
    const GLint rc[][2] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}};
    for (const auto& c : rc) {
        GlTexel t = {};
        l->extract(l, p, 0, c[0], c[1], &t);
        // A luminance-alpha level takes its luminance from the border colour's red, 0.25, and its
        // alpha, 1.0.
        EXPECT_EQ(t.luminance, 0.25f);
        EXPECT_EQ(t.alpha, 1.0f);
    }
    GlTexel t = {};
    // A luminance-alpha texel is two bytes, so row 1, column 0 reads bytes 4 and 5: 50 and 60.
    l->extract(l, p, 0, 1, 0, &t);  // row 1, column 0: the third texel
    EXPECT_FLOAT_EQ(t.luminance, 50 / 255.0f);
    EXPECT_FLOAT_EQ(t.alpha, 60 / 255.0f);
}

// glGetTexImage writes the described image and not the pack padding or beyond.
TEST_F(TexImages, GetTexImageHonoursPackModesExactly) {
    uint8_t img[4 * 2 * 3];
    for (int i = 0; i < 24; i++) img[i] = (uint8_t)(i * 9);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, img);
    // Packing uses rows of 6 pixels, skips one row and one pixel, and has no row padding. Only
    // rows 1 and 2, columns 1 to 4, of the 54-byte buffer may be written.
    glPixelStorei(GL_PACK_ROW_LENGTH, 6);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 1);
    glPixelStorei(GL_PACK_SKIP_ROWS, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    uint8_t out[3 * 6 * 3];
    memset(out, 0xAB, sizeof out);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, out);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 6; x++)
            for (int k = 0; k < 3; k++) {
                const uint8_t got = out[(y * 6 + x) * 3 + k];
                const bool inside = y >= 1 && x >= 1 && x < 5;
                // GL_BGR_EXT reverses the components, so component k comes from source component 2
                // - k. For example, out pixel (1, 1), component 0, must equal img[2], which is 18.
                const uint8_t want = inside ? img[((y - 1) * 4 + x - 1) * 3 + 2 - k] : 0xAB;
                ASSERT_EQ(got, want) << x << "," << y << "," << k;
            }
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    // A colour-index read of a texture and a read of a proxy target both raise GL_INVALID_ENUM.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, out);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_ENUM);
    glGetTexImage(GL_PROXY_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, out);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_ENUM);
}

// Level parameters of every level: defined ones as given, the rest empty.
TEST_F(TexImages, LevelParametersOfEveryLevel) {
    // Only level 2 is defined, as a 2x4 GL_RGBA4 level. It reports 8 bits per component, while
    // every undefined level reports zero sizes and components 1.
    glTexImage2D(GL_TEXTURE_2D, 2, GL_RGBA4, 2, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (GLint level = 0; level < gc->limits.textureLevels; level++) {
        SCOPED_TRACE(level);
        const bool defined = level == 2;
        EXPECT_EQ(levelParam(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH), defined ? 2 : 0);
        EXPECT_EQ(levelParam(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT), defined ? 4 : 0);
        EXPECT_EQ(levelParam(GL_TEXTURE_2D, level, GL_TEXTURE_COMPONENTS), defined ? GL_RGBA4 : 1);
        for (GLenum pname : {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE})
            EXPECT_EQ(levelParam(GL_TEXTURE_2D, level, pname), defined ? 8 : 0);
        GLfloat f = -1;
        // The float form of the query returns the same width.
        glGetTexLevelParameterfv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &f);
        EXPECT_EQ(f, defined ? 2.0f : 0.0f);
    }
    // GL_TEXTURE_WRAP_S is an object parameter, not a level parameter, so this query is rejected.
    levelParam(GL_TEXTURE_2D, 0, GL_TEXTURE_WRAP_S);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_ENUM);
    EXPECT_EQ(bound(GL_TEX_2D)->resident, 1);
}

// Pixel transfer applies to texture images: scale and bias, and colour
// indices through the index-to-colour maps into a colour level.
TEST_F(TexImages, PixelTransferAppliesToImages) {
    const uint8_t rgb[3] = {200, 100, 50};
    // A red scale of 0.5 turns the stored red from 200 into 100, while green keeps 100. The scale
    // is reset at once so only this image is affected.
    glPixelTransferf(GL_RED_SCALE, 0.5f);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    uint8_t back[4];
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(back[0], 100);
    EXPECT_EQ(back[1], 100);
    const GLfloat toRed[2] = {0.0f, 1.0f};
    // The index-to-red map has two entries: index 0 gives red 0.0 and index 1 gives red 1.0, so
    // the second texel stores red 255.
    glPixelMapfv(GL_PIXEL_MAP_I_TO_R, 2, toRed);
    const uint8_t indices[2] = {0, 1};
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 2, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, indices);
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    uint8_t two[6];
    // Two RGB texels are 6 bytes. An alignment of 1 keeps the single row at exactly that size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_UNSIGNED_BYTE, two);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[3], 255);
}

// Levels of named objects, real and replaced, go with the context even when
// never deleted (the fixture counts the blocks).
TEST_F(TexImages, LevelMemoryGoesWithTheContext) {
    GLuint names[2];
    glGenTextures(2, names);
    for (GLuint name : names) {
        glBindTexture(GL_TEXTURE_2D, name);
        // Each name gets a full chain at sizes 16, 8, 4, 2 and 1, five levels in all. Level 0 is
        // then replaced by a 32x32 luminance level, so both first-defined and replacing storage
        // are left for the context to free.
        for (GLint l = 0, s = 16; s >= 1; l++, s /= 2)
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA, s, s, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    // names[1] + 1 is a name that glGenTextures did not return. Binding it creates an object, and
    // its bordered 18-texel level (16 inside) must receive storage.
    glBindTexture(GL_TEXTURE_1D, names[1] + 1);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_ALPHA, 18, 1, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_NE(bound(GL_TEX_1D)->params.levels[0].data, nullptr);
}

}  // namespace
