/*
 * Renders a scene under one fast-path configuration and compares the resulting images.
 * rasterRender sets the global path and MMX switches and creates a DIB or a double-buffered window
 * context. It clears, snapshots the colour, draws, records which generated routines handled the
 * triangles, reads back every buffer, and then resets the switches. rasterDifference requires
 * exact equality, and rasterNearby allows a per-channel tolerance. rasterExpectGenerated picks
 * between them depending on whether the MMX fill ran.
 */
#include "rasterequiv.h"
#include <optional>
#include <random>
#include "codegen/rasterwalk.h"
#include "core/glcontext.h"
#include "raster/chain.h"

// Passed only with r5g6b5; a non-null mask pointer is what makes rasterFields choose the 5-6-5
// layout over 5-5-5.
static const DWORD kMasks565[3] = {0xF800, 0x07E0, 0x001F};
const RasterFormat kRasterFormats[6] = {
    {"x8r8g8b8", 32, false, nullptr}, {"r8g8b8", 24, false, nullptr}, {"r5g6b5", 16, false, kMasks565},
    {"x1r5g5b5", 16, false, nullptr}, {"r3g3b2", 8, false, nullptr},  {"index8", 8, true, nullptr},
};

// Positions reach 10 pixels past each edge, so some triangles are clipped.
std::vector<RasterVertex> rasterRandomTriangles(unsigned seed, int count, int width, int height) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> px(-10.0f, width + 10.0f), py(-10.0f, height + 10.0f), pz(-0.9f, 0.9f),
        pc(0.3f, 1.0f), pa(0.0f, 1.0f), pt(-2.0f, 3.0f), pq(0.5f, 2.0f);
    std::vector<RasterVertex> v;
    for (int t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            // s and t are scaled by q, so after the projective divide s/q and t/q stay in [-2, 3].
            // For example, q = 2 and a draw of 1.5 give s = 3 and s/q = 1.5.
            const float q = pq(rng);
            v.push_back({px(rng), py(rng), pz(rng), {pc(rng), pc(rng), pc(rng), pa(rng)}, pt(rng) * q, pt(rng) * q, q});
        }
    return v;
}

RasterImage rasterRender(const RasterFormat& f, const RasterScene& sc, RasterPath path, bool mmx) {
    GltestTrianglePath choice(false);
    // Both PATH_NO_FILL and PATH_CPP set disableOg; PATH_CPP also turns off the generated
    // rasterizer below.
    __glFastPathSwitches.disableOg = path != PATH_GENERATED && path != PATH_TWIN;
    __glOgMmxTwin = path == PATH_TWIN;
    // The MMX flag is overridden for this render only and restored after the contexts are gone.
    const GLint savedMmx = __glOgHasMmx;
    __glOgHasMmx = mmx;
    __glOgRasterDisabled = path == PATH_CPP;
    RasterImage im;
    {
        std::optional<GltestDibContext> dib;
        std::optional<GltestWindowContext> window;
        if (sc.bothBuffers) window.emplace("rasterequiv", sc.width, sc.height, f.bits, sc.depthBits);
        else dib.emplace(sc.width, sc.height, f.bits, f.index, sc.depthBits, false, f.masks);
        // If context creation fails, the image keeps its defaults: empty buffers and every flag
        // false.
        if (window ? window->rc != nullptr : dib->rc != nullptr) {
            glClearColor(0.2f, 0.3f, 0.4f, 0.0f);
            glClearIndex(3);
            glClearDepth(1.0);
            glClearStencil(0);
            // Clearing and drawing reach both buffers, so the front and back read-backs should
            // match.
            if (sc.bothBuffers) glDrawBuffer(GL_FRONT_AND_BACK);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            // With an alignment of 1, read-back rows have no padding, which matches the buffer
            // sizes computed below.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // A DIB's bytes, including any row padding, are copied directly. A window gives two
            // RGBA images, front first, each 4 * width * height bytes.
            const auto colour = [&] {
                if (dib) return std::vector<uint8_t>(dib->dib.bits, dib->dib.bits + dib->dib.stride * sc.height);
                std::vector<uint8_t> v(2 * 4 * sc.width * sc.height);
                for (int b = 0; b < 2; b++) {
                    glReadBuffer(b ? GL_BACK : GL_FRONT);
                    glReadPixels(0, 0, sc.width, sc.height, GL_RGBA, GL_UNSIGNED_BYTE, &v[b * 4 * sc.width * sc.height]);
                }
                return v;
            };
            // This snapshot feeds both drawn and cleared.
            const std::vector<uint8_t> before = colour();
            glEnable(GL_DEPTH_TEST);
            if (sc.state) sc.state();
            // On the second pass, red and green swap (c[pass], c[1 - pass]), and index formats
            // take green instead of red.
            for (int pass = 0; pass < (sc.between ? 2 : 1); ++pass) {
                if (pass) sc.between();
                glBegin(sc.mode);
                for (const RasterVertex& q : sc.vertices) {
                    // Maps a channel in [0.3, 1] onto indices [8, 188]: 0.3 gives 8 and 1.0 gives
                    // 188.
                    if (f.index) glIndexf(8.0f + 180.0f * (q.c[pass] - 0.3f) / 0.7f);
                    else glColor4f(q.c[pass], q.c[1 - pass], q.c[2], q.c[3]);
                    if (sc.texCoords) glTexCoord4f(q.s, q.t, 0.0f, q.q);
                    glVertex3f(q.x, q.y, q.z);
                }
                glEnd();
            }
            // Drawing must be complete before the selected procs are inspected.
            glFinish();
            const GlContext* gc = __glCurrentContext();
            const GlOgCache* setups = &gc->og.gen.caches[GL_OG_CACHE_SETUP];
            const uint8_t* proc = (const uint8_t*)gc->procs.renderTriangle;
            // The set-up counts as generated when renderTriangle points inside the set-up cache's
            // code, which is entryCount * codeBytes bytes long.
            im.generatedSetup = proc >= setups->code && proc < setups->code + setups->entryCount * setups->codeBytes;
            const GlOgRasterKey* walker =
                (const GlOgRasterKey*)__glOgRecordOf(gc, GL_OG_CACHE_SPAN, (const void*)gc->procs.spanRoutine);
            // A null record means the span routine was not generated, so neither fill flag is set.
            im.wholeFill = walker && walker->mode == 0;
            im.mmxFill = im.wholeFill && __glOgMmxBodyTakes(walker);
            if (im.mmxFill) {
                // The fill key's twin flag must agree with whether PATH_TWIN was requested.
                EXPECT_EQ(walker->fill[FILL_TWIN], (GLuint)(path == PATH_TWIN));
                im.blockStores = walker->fill[FILL_BLOCK_STORES] != 0;
            }
            im.generatedTexture = __glOgRecordOf(gc, GL_OG_CACHE_TEXSPAN, (const void*)gc->procs.spanTextured) != nullptr;
            im.color = colour();
            im.drawn = im.color != before;
            im.cleared = before;
            im.depth.resize(sc.width * sc.height);
            im.stencil.resize(sc.width * sc.height);
            glDisable(GL_SCISSOR_TEST);
            glReadPixels(0, 0, sc.width, sc.height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, im.depth.data());
            const GlBufferObject* db = &gc->fb.depth.buf;
            // Raw words are gathered only when the depth buffer has memory; each is read as 16 or
            // 32 bits according to elementSize.
            for (int y = 0; db->base && y < sc.height; y++)
                for (int x = 0; x < sc.width; x++) {
                    const uint8_t* p = db->base + y * db->stride + x * (GLint)db->elementSize;
                    im.stored.push_back(db->elementSize == 2 ? *(const uint16_t*)p : *(const uint32_t*)p);
                }
            glReadPixels(0, 0, sc.width, sc.height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, im.stencil.data());
            EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
            // Guard checking applies only to DIBs; a window always reports intact guards.
            im.guards = !dib || dib->guardsIntact();
        }
    }
    // These reset after the block, once the contexts have been destroyed.
    __glOgRasterDisabled = 0;
    __glOgMmxTwin = 0;
    __glOgHasMmx = savedMmx;
    return im;
}

// Writes every element over the buffer's own width and height. With 2-byte elements the value is
// truncated to its low 16 bits.
void rasterStoreDepthWords(const std::function<GLuint(int x, int y)>& value) {
    GlContext* gc = __glCurrentContext();
    const GlBufferObject* db = &gc->fb.depth.buf;
    for (int y = 0; y < db->height; y++)
        for (int x = 0; x < db->width; x++) {
            uint8_t* p = db->base + y * db->stride + x * (GLint)db->elementSize;
            if (db->elementSize == 2) *(uint16_t*)p = (uint16_t)value(x, y);
            else *(uint32_t*)p = value(x, y);
        }
}

// The first difference of the depth buffers, read back and as stored.
static std::string depthDifference(const RasterImage& a, const RasterImage& b, int width) {
    char text[160];
    // Read-back depth is compared before the raw words; raw words are compared only when both
    // lists have the same length.
    for (size_t i = 0; i < a.depth.size(); i++)
        if (a.depth[i] != b.depth[i]) {
            snprintf(text, sizeof text, "depth at (%d, %d): %08x vs %08x", (int)(i % width), (int)(i / width),
                     a.depth[i], b.depth[i]);
            return text;
        }
    if (a.stored.size() != b.stored.size()) return "depth buffers of different sizes";
    for (size_t i = 0; i < a.stored.size(); i++)
        if (a.stored[i] != b.stored[i]) {
            snprintf(text, sizeof text, "stored depth word %d of row %d: %08x vs %08x", (int)(i % width),
                     (int)(i / width), a.stored[i], b.stored[i]);
            return text;
        }
    return "";
}

// Checks in order colour, depth, stencil, and reports only the first difference found.
std::string rasterDifference(const RasterImage& a, const RasterImage& b, int width, int bytesPerPixel) {
    char text[160];
    if (a.color.size() != b.color.size()) return "colour buffers of different sizes";
    for (size_t i = 0; i < a.color.size(); i++)
        if (a.color[i] != b.color[i]) {
            // The row stride is derived as colour bytes over rows, where rows = depth count /
            // width. For 9540 bytes over 45 rows the stride is 212, so with 3 bytes a pixel byte
            // 500 is row 2, pixel 25.
            const int stride = (int)(a.color.size() / (a.depth.size() / width));
            snprintf(text, sizeof text, "colour byte %zu (row %d, pixel %d): %02x vs %02x", i, (int)(i / stride),
                     (int)(i % stride) / bytesPerPixel, a.color[i], b.color[i]);
            return text;
        }
    const std::string depth = depthDifference(a, b, width);
    if (!depth.empty()) return depth;
    for (size_t i = 0; i < a.stencil.size(); i++)
        if (a.stencil[i] != b.stencil[i]) {
            snprintf(text, sizeof text, "stencil at (%d, %d): %d vs %d", (int)(i % width), (int)(i / width),
                     a.stencil[i], b.stencil[i]);
            return text;
        }
    return "";
}

// Gives the width and low bit of red, green and blue in a pixel, plus bytes per pixel. 32- and
// 24-bit formats share 8-8-8 and differ only in bytes.
RasterFields rasterFields(const RasterFormat& f) {
    switch (f.bits) {
    case 8: return {{3, 3, 2}, {5, 2, 0}, 1};
    case 16: return f.masks ? RasterFields{{5, 6, 5}, {11, 5, 0}, 2} : RasterFields{{5, 5, 5}, {10, 5, 0}, 2};
    default: return {{8, 8, 8}, {16, 8, 0}, f.bits / 8};
    }
}

GLuint rasterPixel(const RasterImage& im, const RasterFormat& f, int width, int x, int y) {
    const int bytes = rasterFields(f).bytes, rows = (int)(im.depth.size() / width);
    // Uses the same derived row stride as rasterDifference; pixel bytes are assembled with the
    // lowest byte first.
    const size_t at = (size_t)y * (im.color.size() / rows) + (size_t)x * bytes;
    GLuint v = 0;
    for (int i = 0; i < bytes; i++) v |= (GLuint)im.color[at + i] << 8 * i;
    return v;
}

std::string rasterNearby(const RasterImage& a, const RasterImage& b, const RasterFormat& f, int width, int bound,
                         int* worst) {
    char text[200];
    *worst = 0;
    // The cleared snapshot must match the colour size, because it is compared pixel by pixel.
    if (a.color.size() != b.color.size() || a.cleared.size() != a.color.size()) return "colour buffers of different sizes";
    const std::string depth = depthDifference(a, b, width);
    if (!depth.empty()) return depth;
    if (a.stencil != b.stencil) return "stencil buffers differ";
    const int rows = (int)(a.depth.size() / width);
    const RasterFields fields = rasterFields(f);
    const int* bits = fields.bits, *pos = fields.pos;
    // A copy whose colour is the cleared snapshot, so rasterPixel can read the cleared pixel.
    RasterImage cleared = a;
    cleared.color = a.cleared;
    std::string first;
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < width; x++) {
            const GLuint pa = rasterPixel(a, f, width, x, y), pb = rasterPixel(b, f, width, x, y);
            const GLuint pc = rasterPixel(cleared, f, width, x, y);
            int d = 0;
            for (int c = 0; c < 3; c++) {
                const int m = (1 << bits[c]) - 1;
                // Compares each channel field separately. In r5g6b5, green uses m = 63 at bit 5.
                const int e = abs((int)((pa >> pos[c]) & m) - (int)((pb >> pos[c]) & m));
                d = e > d ? e : d;
            }
            // After the first failure, or when bound < 0, the loop still runs but records nothing.
            // worst therefore covers only pixels up to the first failure.
            if (bound < 0 || !first.empty()) continue;
            *worst = d > *worst ? d : *worst;
            // One-sided means exactly one image differs from the cleared pixel there; this is
            // reported only when the channel gap also exceeds bound.
            if ((pa != pc) != (pb != pc) && d > bound) {
                snprintf(text, sizeof text, "pixel (%d, %d) drawn on one side only: %04x vs %04x", x, y, pa, pb);
                first = text;
            } else if (d > bound) {
                snprintf(text, sizeof text, "pixel (%d, %d): %04x vs %04x", x, y, pa, pb);
                first = text;
            }
        }
    return first;
}

// Only 32-bit formats widen the bound: 1 becomes 3, and 0 becomes 1.
int rasterFieldBound(const RasterFormat& f, int bound) { return f.bits == 32 && bound >= 0 ? 2 * bound + 1 : bound; }

void rasterExpectGenerated(const RasterFormat& f, const RasterScene& sc, const RasterImage& gen, const RasterImage& cpp,
                           bool mmx, int bound) {
    // Rounds up, so 24 bits gives 3 bytes.
    const int bytes = (f.bits + 7) / 8;
    if (!gen.mmxFill) {
        EXPECT_EQ(rasterDifference(gen, cpp, sc.width, bytes), "") << "generated vs C++";
        return;
    }
    // The twin must match the MMX fill exactly; only the comparison against the C++ path is
    // allowed the tolerance.
    const RasterImage twin = rasterRender(f, sc, PATH_TWIN, mmx);
    EXPECT_TRUE(twin.mmxFill);
    EXPECT_EQ(rasterDifference(gen, twin, sc.width, bytes), "") << "MMX fill vs its twin";
    int worst = 0;
    bound = rasterFieldBound(f, bound);
    EXPECT_EQ(rasterNearby(gen, cpp, f, sc.width, bound, &worst), "") << "MMX fill vs C++ within " << bound;
    // Setting RASTER_WORST prints the largest channel gap, which can guide the choice of bound.
    if (getenv("RASTER_WORST")) printf("worst %d\n", worst);
}
