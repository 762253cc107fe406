// The span loops against the reference loop: the same triangles over the same
// buffers, under a table of states, leave the same colour and depth words.
#include "board_fixture.h"

#include <functional>
#include <vector>

namespace {

using namespace rvtest;

// A small generator of our own: the same numbers on every platform.
struct Random {
    // A xorshift generator with shifts 13, 17 and 5. The state must start nonzero, since a zero
    // state stays zero. Each new Random restarts the same sequence, which draw, triangles and
    // loadTexture all rely on.
    uint32_t state = 0x9E3779B9u;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // The low 24 bits over 2^24 give a fraction in [0, 1) that a float holds exactly, so the
    // result lies in [lo, hi).
    float in(float lo, float hi) { return lo + (hi - lo) * float(next() & 0xFFFFFF) / float(0x1000000); }
};

// Both vectors hold RV_SCREEN_WIDTH x RV_SCREEN_HEIGHT words row by row, so word i is pixel (i %
// width, i / width).
struct Buffers {
    std::vector<uint16_t> colour, depth;
};

// Every buffer word through a lock of the buffer; fill writes a pattern first.
Buffers access(Random *fill)
{
    Buffers b;
    // The back buffer is visited before the depth buffer, so with fill the pattern runs on from
    // the colour words into the depth words.
    for (int32_t buffer : {RV_BUFFER_BACK, RV_BUFFER_DEPTH}) {
        RvLfbInfo info{};
        info.size = sizeof info;
        const int32_t type = fill ? RV_LFB_WRITE_ONLY : RV_LFB_READ_ONLY;
        EXPECT_NE(rvLfbLock(type, buffer, RV_LFB_WRITEMODE_ANY, RV_ORIGIN_ANY, RV_LFB_NO_PIPELINE, &info), 0);
        std::vector<uint16_t> &words = buffer == RV_BUFFER_DEPTH ? b.depth : b.colour;
        for (int y = 0; y < RV_SCREEN_HEIGHT; ++y) {
            // Rows are stepped by strideInBytes rather than by the pixel width, since the lock
            // reports the pitch.
            uint16_t *row = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(info.lfbPtr) + y * info.strideInBytes);
            for (int x = 0; x < RV_SCREEN_WIDTH; ++x) {
                if (fill)
                    row[x] = uint16_t(fill->next());
                // Each word is recorded as it stands after any write, so a filled copy and a later
                // read-only pass line up word for word.
                words.push_back(row[x]);
            }
        }
        rvLfbUnlock(type, buffer);
    }
    return b;
}

// Triangles of every kind: large and small, slivers, partly off the screen,
// edges on pixel centres, vertical and horizontal edges; perspective texture
// coordinates from far below 0 to several repeats.
std::vector<RvVertex> triangles()
{
    // The generator restarts from its fixed seed on each call, so every call returns the same 573
    // vertices, 191 triangles.
    Random r;
    std::vector<RvVertex> v;
    auto add = [&](float x, float y) {
        // Each vertex gets a random colour, alpha in [0, 255) and depth in [0, 65535). sow and tow
        // are s and t in [-300, 900) multiplied by 1/w in [0.05, 4).
        RvVertex p = vertex(x, y, {int(r.next() & 255), int(r.next() & 255), int(r.next() & 255)}, r.in(0, 255),
                            r.in(0, 65535));
        p.oow = r.in(0.05f, 4.0f);
        p.sow = r.in(-300, 900) * p.oow;
        p.tow = r.in(-300, 900) * p.oow;
        v.push_back(p);
    };
    for (int i = 0; i < 120; ++i) {
        // Sizes cycle 300, 30, 3 as the half-width of the box the three vertices fall in. The
        // box's centre may lie up to 60 pixels beyond any screen edge.
        const float size = i % 3 == 0 ? 300.0f : (i % 3 == 1 ? 30.0f : 3.0f);
        const float x = r.in(-60, 700), y = r.in(-60, 540);
        for (int k = 0; k < 3; ++k)
            add(x + r.in(-size, size), y + r.in(-size, size));
    }
    for (int i = 0; i < 20; ++i) { // slivers
        const float x = r.in(0, 640), y = r.in(0, 480);
        add(x, y);
        // The two other vertices stay within 2 rows of the first, so these triangles are at most 4
        // pixels tall but up to 800 wide.
        add(x + r.in(-400, 400), y + r.in(-2, 2));
        add(x + r.in(-400, 400), y + r.in(-2, 2));
    }
    for (int i = 0; i < 20; ++i) { // on pixel centres, axis-aligned edges
        // Whole numbers plus 0.5 put the first vertex on a pixel centre, and whole w and h keep
        // the others there. One edge is horizontal and one vertical, and i % 2 puts the right
        // angle at the first or the second vertex.
        const float x = float(int(r.in(0, 600))) + 0.5f, y = float(int(r.in(0, 440))) + 0.5f;
        const float w = float(int(r.in(1, 60))), h = float(int(r.in(1, 60)));
        add(x, y);
        add(x + w, y);
        add(i % 2 ? x + w : x, y + h);
    }
    for (int i = 0; i < 10; ++i) { // texture coordinates far out, 1/w near and at zero
        const float x = r.in(0, 600), y = r.in(0, 440);
        for (int k = 0; k < 3; ++k) {
            add(x + r.in(-40, 40), y + r.in(-40, 40));
            // The first vertex has 1/w of exactly 0 and the others below 1e-6. sow and tow are not
            // scaled by it, so s and t reach 1e9 and beyond.
            v.back().oow = k == 0 ? 0.0f : r.in(0.0f, 1e-6f);
            v.back().sow = r.in(-1e3f, 1e3f);
            v.back().tow = r.in(-1e3f, 1e3f);
        }
    }
    for (int i = 0; i < 20; ++i) { // one colour at every vertex; the same but for alpha
        const float x = r.in(0, 600), y = r.in(0, 440), size = i % 2 ? 200.0f : 20.0f;
        for (int k = 0; k < 3; ++k)
            add(x + r.in(-size, size), y + r.in(-size, size));
        // Copies the colour of the first of the last three vertices to all three, and for i % 4
        // below 2 its alpha too; the first copy is onto itself. Half these triangles thus have one
        // colour and one alpha, and half one colour with varying alpha.
        for (int k = 2; k >= 0; --k) {
            RvVertex &p = v[v.size() - 1 - k];
            p.r = v[v.size() - 3].r;
            p.g = v[v.size() - 3].g;
            p.b = v[v.size() - 3].b;
            if (i % 4 < 2)
                p.a = v[v.size() - 3].a;
        }
    }
    // Vertices far off the screen.
    add(-8000, -100);
    add(8000, 200);
    add(320, 7000);
    return v;
}

// Levels lod..8 of a texture of this format with random texels, from address 0.
void loadTexture(int32_t format, int32_t largeLod, int32_t aspect, uint32_t levels)
{
    Random r;
    // 256 * 256 * 2 bytes holds the largest level at two bytes a texel, and every level is
    // downloaded from the start of this same array.
    std::vector<uint8_t> texels(256 * 256 * 2);
    for (uint8_t &t : texels)
        t = uint8_t(r.next());
    // 256 random 24-bit colours, downloaded as the palette whatever the format.
    static uint32_t palette[256];
    for (uint32_t &p : palette)
        p = r.next() & 0xFFFFFF;
    rvTexDownloadTable(RV_TMU0, RV_TEXTABLE_PALETTE, palette);
    // lod runs from largeLod up to RV_LOD_1, and a level is downloaded only when bit (lod & 1) of
    // levels is set.
    for (int32_t lod = largeLod; lod <= RV_LOD_1; ++lod)
        if (levels & (1u << (lod & 1)))
            rvTexDownloadMipMapLevel(RV_TMU0, 0, lod, largeLod, aspect, format, levels, texels.data());
    // The source names RV_LOD_1 as the smallest level and passes the same levels mask as the
    // downloads.
    const RvTexInfo info = {RV_LOD_1, largeLod, aspect, format, texels.data()};
    rvTexSource(RV_TMU0, 0, levels, &info);
}

void replaceByTexture()
{
    // Colour and alpha both take the texture with a factor of one, so the texel stands in for the
    // iterated values.
    rvColorCombine(RV_COMBINE_FUNCTION_SCALE_OTHER, RV_COMBINE_FACTOR_ONE, RV_COMBINE_LOCAL_CONSTANT,
                   RV_COMBINE_OTHER_TEXTURE, 0);
    rvAlphaCombine(RV_COMBINE_FUNCTION_SCALE_OTHER, RV_COMBINE_FACTOR_ONE, RV_COMBINE_LOCAL_CONSTANT,
                   RV_COMBINE_OTHER_TEXTURE, 0);
}

void modulate()
{
    // The local input is the iterated value and the factor is local, so the texture is scaled by
    // the iterated colour and alpha.
    rvColorCombine(RV_COMBINE_FUNCTION_SCALE_OTHER, RV_COMBINE_FACTOR_LOCAL, RV_COMBINE_LOCAL_ITERATED,
                   RV_COMBINE_OTHER_TEXTURE, 0);
    rvAlphaCombine(RV_COMBINE_FUNCTION_SCALE_OTHER, RV_COMBINE_FACTOR_LOCAL, RV_COMBINE_LOCAL_ITERATED,
                   RV_COMBINE_OTHER_TEXTURE, 0);
}

void blend(int32_t source, int32_t destination)
{
    // Alpha is always blended ONE, ZERO, so only the colour factors differ between states.
    rvAlphaBlendFunction(source, destination, RV_BLEND_ONE, RV_BLEND_ZERO);
}

// A combine unit of the iterated (or constant) value alone, inverted or not.
void localAlone(int32_t local, int32_t invert, void(RVAPI *unit)(int32_t, int32_t, int32_t, int32_t, int32_t))
{
    // Function LOCAL with a zero factor passes on the chosen local source, iterated or constant.
    // unit is rvColorCombine or rvAlphaCombine.
    unit(RV_COMBINE_FUNCTION_LOCAL, RV_COMBINE_FACTOR_ZERO, local, RV_COMBINE_OTHER_CONSTANT, invert);
}

void depth(int32_t function, int32_t write)
{
    // Z-buffer mode is set first, since the function and mask only matter with it on.
    rvDepthBufferMode(RV_DEPTHBUFFER_ZBUFFER);
    rvDepthBufferFunction(function);
    rvDepthMask(write);
}

void texture(int32_t format, int32_t minFilter, int32_t magFilter, int32_t mipmap)
{
    // Every state that calls this uses the RV_LOD_32, 2x1 texture with all levels; the states that
    // vary size or aspect call loadTexture themselves.
    loadTexture(format, RV_LOD_32, RV_ASPECT_2x1, RV_TEXLEVELS_ALL);
    replaceByTexture();
    rvTexFilterMode(RV_TMU0, minFilter, magFilter);
    rvTexMipMapMode(RV_TMU0, mipmap, 0);
}

struct State {
    const char *name;
    // set runs once before the triangles are built. It stays in force for both the reference and
    // the span passes, since draw does not reset it.
    std::function<void()> set;
};
// Lets googletest print a failing parameter by its name instead of its bytes.
void PrintTo(const State &s, std::ostream *os) { *os << s.name; }

// Several entries chain calls with the comma operator in one expression. Each entry's settings
// apply on top of the state the Board fixture sets up.
const State kStates[] = {
    {"smooth colour", [] {}},
    {"depth less, written", [] { depth(RV_CMP_LESS, 1); }},
    {"depth less or equal, not written", [] { depth(RV_CMP_LEQUAL, 0); }},
    {"depth greater", [] { depth(RV_CMP_GREATER, 1); }},
    {"depth not equal", [] { depth(RV_CMP_NOTEQUAL, 1); }},
    {"depth always", [] { depth(RV_CMP_ALWAYS, 1); }},
    {"depth mask without the depth mode", [] { rvDepthMask(1); }},
    {"colour mask off, depth written", [] { depth(RV_CMP_LESS, 1), rvColorMask(0, 0); }},
    {"blend source alpha", [] { blend(RV_BLEND_SRC_ALPHA, RV_BLEND_ONE_MINUS_SRC_ALPHA); }},
    {"blend by the other colour", [] { blend(RV_BLEND_ZERO, RV_BLEND_ONE_MINUS_OTHER_COLOR); }},
    {"blend other, one", [] { blend(RV_BLEND_OTHER_COLOR, RV_BLEND_ONE); }},
    {"blend one, one", [] { blend(RV_BLEND_ONE, RV_BLEND_ONE); }},
    {"blend saturate, destination alpha", [] { blend(RV_BLEND_ALPHA_SATURATE, RV_BLEND_DST_ALPHA); }},
    {"alpha test of iterated alpha", [] { rvAlphaTestFunction(RV_CMP_GREATER), rvAlphaTestReferenceValue(100); }},
    {"alpha test and depth",
     [] { rvAlphaTestFunction(RV_CMP_LESS), rvAlphaTestReferenceValue(160), depth(RV_CMP_LESS, 1); }},
    {"depth greater or equal, alpha test not equal",
     [] { depth(RV_CMP_GEQUAL, 1), rvAlphaTestFunction(RV_CMP_NOTEQUAL), rvAlphaTestReferenceValue(128); }},
    {"depth equal, alpha test greater or equal",
     [] { depth(RV_CMP_EQUAL, 1), rvAlphaTestFunction(RV_CMP_GEQUAL), rvAlphaTestReferenceValue(64); }},
    {"alpha test equal", [] { rvAlphaTestFunction(RV_CMP_EQUAL), rvAlphaTestReferenceValue(200); }},
    {"culled negative", [] { rvCullMode(RV_CULL_NEGATIVE); }},
    {"culled positive", [] { rvCullMode(RV_CULL_POSITIVE); }},
    {"clip window", [] { rvClipWindow(37, 21, 603, 459); }},
    {"constant colour and inverted", [] {
         localAlone(RV_COMBINE_LOCAL_CONSTANT, 0, rvColorCombine);
         // Colour takes the constant as it is, while alpha takes the iterated alpha with the
         // invert flag set.
         localAlone(RV_COMBINE_LOCAL_ITERATED, 1, rvAlphaCombine);
     }},
    {"RGB 332 point", [] { texture(RV_TEXFMT_RGB_332, RV_TEXFILTER_POINT, RV_TEXFILTER_POINT, RV_MIPMAP_DISABLE); }},
    {"alpha 8 bilinear, blended", [] {
         texture(RV_TEXFMT_ALPHA_8, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_BILINEAR, RV_MIPMAP_DISABLE);
         blend(RV_BLEND_SRC_ALPHA, RV_BLEND_ONE_MINUS_SRC_ALPHA);
     }},
    {"luminance 8 bilinear, lightmap blend", [] {
         texture(RV_TEXFMT_LUMINANCE_8, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_BILINEAR, RV_MIPMAP_DISABLE);
         // Alpha comes from the iterated value alone while colour stays the texel, and depth is
         // tested but not written.
         localAlone(RV_COMBINE_LOCAL_ITERATED, 0, rvAlphaCombine);
         blend(RV_BLEND_ZERO, RV_BLEND_ONE_MINUS_OTHER_COLOR);
         depth(RV_CMP_LEQUAL, 0);
     }},
    {"palette 8 mipmapped point",
     [] { texture(RV_TEXFMT_PALETTE_8, RV_TEXFILTER_POINT, RV_TEXFILTER_POINT, RV_MIPMAP_NEAREST); }},
    {"RGB 565 bilinear, clamped", [] {
         texture(RV_TEXFMT_RGB_565, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_BILINEAR, RV_MIPMAP_DISABLE);
         rvTexClampMode(RV_TMU0, RV_TEXCLAMP_CLAMP, RV_TEXCLAMP_CLAMP);
     }},
    {"ARGB 4444 bilinear modulated, clamped along s", [] {
         texture(RV_TEXFMT_ARGB_4444, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_BILINEAR, RV_MIPMAP_DISABLE);
         modulate();
         rvTexClampMode(RV_TMU0, RV_TEXCLAMP_CLAMP, RV_TEXCLAMP_WRAP);
     }},
    {"luminance 8 bilinear, clamped along s", [] {
         texture(RV_TEXFMT_LUMINANCE_8, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_BILINEAR, RV_MIPMAP_DISABLE);
         rvTexClampMode(RV_TMU0, RV_TEXCLAMP_CLAMP, RV_TEXCLAMP_WRAP);
     }},
    {"ARGB 4444 mipmapped bilinear, depth", [] {
         texture(RV_TEXFMT_ARGB_4444, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_BILINEAR, RV_MIPMAP_NEAREST);
         depth(RV_CMP_LEQUAL, 1);
     }},
    {"RGB 565 mipmapped bilinear modulated, depth", [] {
         texture(RV_TEXFMT_RGB_565, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_BILINEAR, RV_MIPMAP_NEAREST);
         modulate();
         depth(RV_CMP_LESS, 1);
     }},
    {"ARGB 4444 modulated, alpha tested", [] {
         texture(RV_TEXFMT_ARGB_4444, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_POINT, RV_MIPMAP_NEAREST);
         modulate();
         rvAlphaTestFunction(RV_CMP_GREATER);
         rvAlphaTestReferenceValue(90);
     }},
    {"alpha-luminance 88, bilinear minified, point magnified", [] {
         texture(RV_TEXFMT_ALPHA_LUM_88, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_POINT, RV_MIPMAP_DISABLE);
         rvTexClampMode(RV_TMU0, RV_TEXCLAMP_WRAP, RV_TEXCLAMP_CLAMP);
     }},
    {"decal", [] {
         texture(RV_TEXFMT_ARGB_4444, RV_TEXFILTER_POINT, RV_TEXFILTER_BILINEAR, RV_MIPMAP_DISABLE);
         rvColorCombine(RV_COMBINE_FUNCTION_BLEND_OTHER_LOCAL, RV_COMBINE_FACTOR_TEXTURE_ALPHA,
                        RV_COMBINE_LOCAL_ITERATED, RV_COMBINE_OTHER_TEXTURE, 0);
         localAlone(RV_COMBINE_LOCAL_ITERATED, 0, rvAlphaCombine);
     }},
    {"texture unit zero and inverted", [] {
         texture(RV_TEXFMT_RGB_565, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_BILINEAR, RV_MIPMAP_NEAREST);
         rvTexCombine(RV_TMU0, RV_TEXCOMBINE_FUNCTION_ZERO, 0, RV_TEXCOMBINE_FUNCTION_LOCAL, 0, 1, 1);
         modulate();
     }},
    {"RGB 565 256x256 mipmapped point, depth", [] {
         loadTexture(RV_TEXFMT_RGB_565, RV_LOD_256, RV_ASPECT_1x1, RV_TEXLEVELS_ALL);
         replaceByTexture();
         rvTexMipMapMode(RV_TMU0, RV_MIPMAP_NEAREST, 0);
         depth(RV_CMP_LESS, 1);
     }},
    {"ARGB 4444 256x32 mipmapped bilinear, modulated and blended", [] {
         loadTexture(RV_TEXFMT_ARGB_4444, RV_LOD_256, RV_ASPECT_8x1, RV_TEXLEVELS_ALL);
         modulate();
         rvTexFilterMode(RV_TMU0, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_BILINEAR);
         rvTexMipMapMode(RV_TMU0, RV_MIPMAP_NEAREST, 0);
         blend(RV_BLEND_SRC_ALPHA, RV_BLEND_ONE_MINUS_SRC_ALPHA);
     }},
    {"odd levels, 1x4", [] {
         loadTexture(RV_TEXFMT_LUMINANCE_8, RV_LOD_64, RV_ASPECT_1x4, RV_TEXLEVELS_ODD);
         replaceByTexture();
         rvTexFilterMode(RV_TMU0, RV_TEXFILTER_BILINEAR, RV_TEXFILTER_BILINEAR);
         rvTexMipMapMode(RV_TMU0, RV_MIPMAP_NEAREST, 0);
     }},
};

// Colour and depth words after drawing the triangles from the same start.
Buffers draw(const std::vector<RvVertex> &v, bool reference)
{
    // A fresh generator fills both buffers with the same pattern before each pass. The two passes
    // thus start from identical colour and depth words, and blending and depth tests see varied
    // destinations.
    Random pattern;
    access(&pattern);
    // Chooses the reference loop or the span loops for the triangles below, and is switched back
    // off before the buffers are read.
    rvSimReferenceRaster(reference);
    // i + 2 < size draws only whole triples, all 191 here.
    for (size_t i = 0; i + 2 < v.size(); i += 3)
        rvDrawTriangle(&v[i], &v[i + 1], &v[i + 2]);
    rvSimReferenceRaster(0);
    return access(nullptr);
}

class RavixSpans : public Board, public ::testing::WithParamInterface<State> {};

TEST_P(RavixSpans, DrawWhatTheReferenceLoopDraws)
{
    GetParam().set();
    const std::vector<RvVertex> v = triangles();
    const Buffers want = draw(v, true);
    // The counter is read between the two passes, so only the span pass is counted.
    const uint32_t before = rvSimSpanTriangles();
    const Buffers got = draw(v, false);
    // 191 / 8 = 23 by integer division, so more than 23 triangles must go through the span loops;
    // otherwise matching buffers would show nothing about them.
    EXPECT_GT(rvSimSpanTriangles() - before, v.size() / 3 / 8) << "the span loops draw";
    int differ = 0;
    for (size_t i = 0; i < want.colour.size(); ++i)
        if (want.colour[i] != got.colour[i] || want.depth[i] != got.depth[i]) {
            // Only the first five differing pixels are reported, while differ keeps counting past
            // them for the final check.
            if (++differ <= 5)
                ADD_FAILURE() << "pixel " << i % RV_SCREEN_WIDTH << ", " << i / RV_SCREEN_WIDTH << ": colour "
                              << got.colour[i] << " depth " << got.depth[i] << ", want " << want.colour[i] << ", "
                              << want.depth[i];
        }
    EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(States, RavixSpans, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<State> &info) {
                             // The state names hold spaces and commas, which googletest does not
                             // allow in test names, so each instance is named by its index.
                             return "state" + std::to_string(info.index);
                         });

} // namespace
