// The affine GL_LINEAR run (__glLinearAffineTexels) against its
// pixel-by-pixel twin: stored formats, wraps, level sizes, padded copies,
// run lengths 1 .. 32 and coordinates at and across the wrap and clamp
// edges, with the level, its padded copy and the texels out each against an
// inaccessible page.
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>
#include "bufferfixtures.h"
#include "core/glcontext.h"
#include "raster/chaintex.h"
#include "texture/texture.h"

namespace {

// `bytes` between two inaccessible pages, at the start of the pages between
// them or ending at their end.
struct GuardedBytes {
    size_t page = (size_t)sysconf(_SC_PAGESIZE), pages = 0;
    uint8_t* block = nullptr;
    uint8_t* at = nullptr;
    GuardedBytes(size_t bytes, bool atEnd) {
        pages = (bytes + page - 1) / page;
        block = (uint8_t*)mmap(nullptr, (pages + 2) * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return;
        mprotect(block, page, PROT_NONE);
        mprotect(block + (pages + 1) * page, page, PROT_NONE);
        at = atEnd ? block + (pages + 1) * page - bytes : block + page;
    }
    ~GuardedBytes() {
        if (block != MAP_FAILED) munmap(block, (pages + 2) * page);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
};

struct Format {
    const char* name;
    GLenum stored;
    int sourceBytes;
    int texelBytes;
    GLenum palette;  // base format of an index texture's palette
};

const Format formats[] = {
    {"RGB", GL_RGB, 3, 3, 0},
    {"RGBA", GL_RGBA, 4, 4, 0},
    {"RGBA as 3", GL_RGBA, 4, 3, 0},
    {"luminance", GL_LUMINANCE, 1, 3, 0},
    {"luminance-alpha", GL_LUMINANCE_ALPHA, 2, 4, 0},
    {"intensity", GL_INTENSITY, 1, 4, 0},
    {"RGB palette", GL_COLOR_INDEX8_EXT, 1, 3, GL_RGB},
    {"RGBA palette", GL_COLOR_INDEX8_EXT, 1, 4, GL_RGBA},
};

int log2Of(int v) {
    int k = 0;
    while ((1 << k) < v) k++;
    return k;
}

// A one-level texture of test bytes in guarded memory (its texels, and a
// padded copy when asked, each at the start or at the end of their pages).
struct Texture {
    GlTextureParams p = {};
    GlMipmapLevel level = {};
    GuardedBytes data, padded;
    std::vector<uint8_t> palette;
    Texture(const Format& f, int w, int h, GLenum wrapS, GLenum wrapT, bool withPadded, bool atEnd)
        : data((size_t)w * h * f.sourceBytes + GL_TEX_LEVEL_SLACK, atEnd),
          padded(withPadded ? (size_t)(w + 1) * (h + 1) * f.sourceBytes + GL_TEX_PADDED_SLACK : 1, atEnd) {
        const size_t row = (size_t)w * f.sourceBytes;
        for (size_t k = 0; k < row * h + GL_TEX_LEVEL_SLACK; k++) data.at[k] = spanTestByte((uint32_t)k + 77u * w + h);
        level.data = data.at;
        if (withPadded) {
            const size_t prow = row + f.sourceBytes;
            for (int j = 0; j <= h; j++) {
                const uint8_t* from = data.at + (size_t)(j % h) * row;
                memcpy(padded.at + j * prow, from, row);
                memcpy(padded.at + j * prow + row, from, f.sourceBytes);
            }
            memset(padded.at + (h + 1) * prow, 0, GL_TEX_PADDED_SLACK);
            level.padded = padded.at;
        }
        level.width = level.innerWidth = w, level.height = level.innerHeight = h;
        level.depth = level.innerDepth = 1;
        level.innerWidthF = (GLfloat)w, level.innerHeightF = (GLfloat)h;
        level.widthLog2 = log2Of(w), level.heightLog2 = log2Of(h);
        level.storedFormat = f.stored;
        p.levels = &level;
        p.levelCount = 1;
        p.dimensions = 2;
        p.state.wrapS = wrapS, p.state.wrapT = wrapT;
        const GLfloat border[4] = {0.2f, 0.9f, 0.55f, 0.7f};
        memcpy(p.state.borderColor, border, sizeof border);
        if (f.palette) {
            const int size = f.palette == GL_RGB ? 3 : 4;
            palette.resize(256 * size);
            for (size_t k = 0; k < palette.size(); k++) palette[k] = spanTestByte((uint32_t)k * 3u + 1u);
            p.palette.data = palette.data();
            p.palette.width = 256;
            p.palette.baseFormat = f.palette;
        }
    }
};

// A run: 16.16 start and step of s and t, in texels or (scaled) in sides of
// the level.
struct AffineRun {
    double s, t, ds, dt;  // in sides of the level where `sides`, else in 16.16 units
    bool sides;
};

const AffineRun runs[] = {
    {0.0, 0.0, 0.0, 0.0, true},                // at the first texels' corner
    {12.3, 7.6, 0.4, 0.0, false},              // magnified 2.5 x, texels
    {0.0, 0.5, 0.04, 0.0, true},               // across the first column
    {0.93, 0.2, 0.011, 0.003, true},           // across the last column and the wrap
    {0.5, 0.97, -0.01, 0.004, true},           // across the last row, t rising
    {1.0, 1.0, 0.0, 0.0, true},                // at the far edges
    {-0.02, 0.5, 0.01, 0.0, true},             // from left of the level into it
    {1.03, 0.3, -0.012, 0.001, true},          // from right of it into it
    {-3.7, -2.2, 0.21, 0.13, true},            // negative, minified
    {0.3, 0.6, 2.5, -1.5, true},               // large steps
    {0.25, 0.75, 0.0, 0.05, true},             // down a column
    {0.5, 0.5, -0.037, -0.029, true},          // leftward and down
    {0.0, 0.0, 1.0 / 65536, 0.0, false},       // a step of 1
    {0.7, 0.2, 0.0, 0.0, false},               // zero step, mid-level
    {0.0, 0.0, 30000.0, -17.0, false},         // wrapping 2^32 within a run
    {-30000.0, 40.0, 4000.0, 0.5, false},      // through the 32-bit range
};

// The 16.16 value of v (in sides of a level of `size` texels or in texels).
GLint fixed(double v, int size, bool sides) {
    const double x = (sides ? v * size : v) * 65536.0;
    return (GLint)(int64_t)x;
}

}  // namespace

// Every case's texels, written exactly and bit for bit those of the twin.
TEST(TexAffine, LinearRunMatchesItsTwin) {
    struct Size { int w, h; } sizes[] = {{1, 1}, {1, 8}, {8, 1}, {2, 2}, {16, 4}, {4, 32}, {256, 256}};
    const GLenum wraps[4][2] = {{GL_REPEAT, GL_REPEAT}, {GL_CLAMP, GL_CLAMP}, {GL_REPEAT, GL_CLAMP}, {GL_CLAMP, GL_REPEAT}};
    GuardedPage out;
    ASSERT_NE(out.block, MAP_FAILED);
    int failures = 0;
    for (const Format& f : formats) {
        const bool paddable = f.stored == GL_RGB || f.stored == GL_RGBA;
        for (const Size& z : sizes)
            for (const auto& wrap : wraps)
                for (int variant = 0; variant < (paddable ? 4 : 2); variant++) {
                    const bool atEnd = variant & 1, withPadded = variant >= 2;
                    Texture x(f, z.w, z.h, wrap[0], wrap[1], withPadded, atEnd);
                    ASSERT_NE(x.data.at, nullptr);
                    const GlLinearAffineProc proc = __glPickLinearAffineTexels(&x.p, 0, f.texelBytes);
                    ASSERT_NE(proc, nullptr) << f.name;
                    for (const AffineRun& r : runs)
                        for (int n = 1; n <= 32 && failures < 10; n++) {
                            const GLint s = fixed(r.s, z.w, r.sides), t = fixed(r.t, z.h, r.sides);
                            const GLint ds = fixed(r.ds, z.w, r.sides), dt = fixed(r.dt, z.h, r.sides);
                            const size_t bytes = (size_t)n * f.texelBytes;
                            uint8_t* texels = out.end() - bytes;
                            memset(out.begin(), 0xA5, out.page);
                            proc(&x.p, 0, s, t, ds, dt, n, texels);
                            uint8_t want[32 * 4];
                            __glLinearAffineTexelsTwin(&x.p, 0, f.texelBytes, s, t, ds, dt, n, want);
                            bool ok = memcmp(texels, want, bytes) == 0;
                            for (uint8_t* b = out.begin(); b < texels; b++) ok = ok && *b == 0xA5;
                            if (ok) continue;
                            failures++;
                            int i = 0;
                            while (i < n && !memcmp(texels + i * f.texelBytes, want + i * f.texelBytes, f.texelBytes)) i++;
                            ADD_FAILURE() << f.name << " " << z.w << "x" << z.h << " wraps " << std::hex << wrap[0] << " "
                                          << wrap[1] << std::dec << (withPadded ? " padded" : "") << " s " << s << " t "
                                          << t << " ds " << ds << " dt " << dt << " n " << n << ": first pixel off "
                                          << i << (i == n ? " (a byte before the run written)" : "");
                        }
                }
    }
}

// Texture records that the run does not serve have no procedure.
TEST(TexAffine, PickRefusesWhatTheRunDoesNotServe) {
    const Format rgb = formats[0];
    struct Case { const char* what; GLenum stored; int texelBytes; GLenum wrapS; int border; int dimensions; } cases[] = {
        {"RGB as 4 bytes", GL_RGB, 4, GL_REPEAT, 0, 2},
        {"luminance as 4 bytes", GL_LUMINANCE, 4, GL_REPEAT, 0, 2},
        {"two-byte texels out", GL_RGB, 2, GL_REPEAT, 0, 2},
        {"bordered", GL_RGB, 3, GL_REPEAT, 1, 2},
        {"1-D", GL_RGB, 3, GL_REPEAT, 0, 1},
        {"clamp to edge", GL_RGB, 3, 0x812F, 0, 2},
    };
    for (const Case& c : cases) {
        Texture x(rgb, 4, 4, c.wrapS, GL_REPEAT, false, false);
        x.level.storedFormat = c.stored;
        x.level.border = c.border;
        x.p.dimensions = c.dimensions;
        EXPECT_EQ(__glPickLinearAffineTexels(&x.p, 0, c.texelBytes), nullptr) << c.what;
    }
    Texture x(rgb, 4, 4, GL_REPEAT, GL_CLAMP, false, false);
    EXPECT_NE(__glPickLinearAffineTexels(&x.p, 0, 3), nullptr);
    EXPECT_EQ(__glPickLinearAffineTexels(&x.p, 1, 3), nullptr) << "a level the texture does not have";
}
