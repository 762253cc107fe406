// Logic-op stores walked rightward (eight pixels a step) write what the same
// group walked leftward writes pixel by pixel, for every format, with and
// without dither, at each dither phase, over full groups, holes, single
// pixels and every run of live pixels; they change no dead pixel and touch
// no byte before the first live pixel or after the last (the colour buffer
// there is an inaccessible page).
#include "spanrig.h"


#include <random>

namespace {

uint32_t destWord(int i, uint32_t salt) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= (uint32_t)spanTestByte(salt * 131u + (uint32_t)i * 4u + (uint32_t)k) << (8 * k);
    return v;
}

struct StoreRunCase {
    const SpanFormat* f;
    int index;  // store index: logic op + 16 with dither
    GLuint mask;
    int x, y;   // dither phase and row
    uint32_t salt;
};

int firstLive(GLuint mask) { return __builtin_clz(mask); }
int lastLive(GLuint mask) { return 31 - __builtin_ctz(mask); }

// Runs the case rightward with the live range against the start or the end
// of the guarded page and leftward over an ordinary mirrored buffer; compares
// the pixels and the dither advance.
void checkRun(GuardedPage& g, const StoreRunCase& c, bool atEnd) {
    const SpanFormat& f = *c.f;
    const GlSpanProc stage = __glStoreProcTables[f.code][c.index];
    ASSERT_NE(stage, nullptr);
    const int first = firstLive(c.mask), last = lastLive(c.mask);
    const int b = f.bytes;
    uint8_t* base = atEnd ? g.end() - (last + 1) * b : g.begin() - first * b;
    std::vector<uint8_t> mirror((size_t)(32 * b));
    auto vecAt = [&](int i) { return base + i * b; };
    auto refAt = [&](int i) { return mirror.data() + (31 - i) * b; };
    auto read = [&](const uint8_t* p) {
        uint32_t v = 0;
        memcpy(&v, p, (size_t)b);
        return v;
    };
    for (int i = first; i <= last; ++i) {
        const uint32_t w = destWord(i, c.salt) & f.pixelMask();
        memcpy(vecAt(i), &w, (size_t)b);
        memcpy(refAt(i), &w, (size_t)b);
    }

    const GLint* dither = &__glSpanDitherTables[0][c.y & 3][c.x & 3];
    GlSpan s;
    memset(&s, 0, sizeof s);
    for (int i = 0; i < 32; ++i)
        for (int k = 0; k < 4; ++k) s.colors[i][k] = spanTestByte(c.salt * 7u + (uint32_t)i * 4u + (uint32_t)k);
    memset(s.texels, 0xEE, sizeof s.texels);
    GlSpan r = s;

    s.pixelStep = 1;
    s.dest = base;
    s.dither = dither;
    stage(c.mask, &s);
    r.pixelStep = -1;
    r.dest = refAt(0);
    r.dither = dither;
    stage(c.mask, &r);

    EXPECT_EQ(r.dither - dither, s.dither - dither);
    for (int i = first; i <= last; ++i) {
        const bool live = (c.mask << i) & 0x80000000u;
        const uint32_t before = destWord(i, c.salt) & f.pixelMask();
        ASSERT_EQ(read(refAt(i)), read(vecAt(i))) << "pixel " << i << (live ? " live" : " dead");
        if (!live) {
            ASSERT_EQ(before, read(vecAt(i))) << "dead pixel " << i;
        }
    }
}

void checkCases(const std::vector<StoreRunCase>& cases) {
    GuardedPage g;
    ASSERT_NE(g.block, MAP_FAILED);
    for (const StoreRunCase& c : cases) {
        for (bool atEnd : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.f->name << " index " << c.index << " mask 0x" << std::hex << c.mask
                                            << std::dec << " x " << c.x << " y " << c.y
                                            << (atEnd ? " at the page's end" : " at the page's start"));
            checkRun(g, c, atEnd);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

// Full, alternating and sparse groups, each single pixel, every run of live
// pixels (every start, every length), and random masks.
std::vector<GLuint> masks(bool everyRun) {
    std::vector<GLuint> m = {0xFFFFFFFFu, 0xAAAAAAAAu, 0x55555555u, 0x80000001u, 0xF0F0F00Fu, 0x7FFFFFFEu,
                             0x00FF00FFu, 0xFF00FF00u, 0xC0000003u, 0x81818181u};
    for (int i = 0; i < 32; ++i) m.push_back(0x80000000u >> i);
    for (int a = 0; a < 32; ++a)
        for (int n = 1; a + n <= 32; ++n)
            if (everyRun || a == 0 || a + n == 32 || n <= 9)
                m.push_back((GLuint)((0xFFFFFFFFull << (32 - n)) & 0xFFFFFFFFu) >> a);
    std::mt19937 random(47);
    for (int i = 0; i < (everyRun ? 200 : 40); ++i) {
        GLuint v = (GLuint)random() & (GLuint)random();  // about one in four live
        if (i & 1) v = ~v;                                // about three in four
        if (v) m.push_back(v);
    }
    return m;
}

TEST(SpanStoreRun, CopyMatchesThePixelWalk) {
    std::vector<StoreRunCase> cases;
    uint32_t salt = 0;
    for (const SpanFormat& f : kSpanFormats)
        for (int dither = 0; dither < 2; ++dither)
            for (GLuint m : masks(true))
                for (int x = 0; x < 4; ++x) cases.push_back({&f, 3 + 16 * dither, m, x, (int)(salt % 4), ++salt});
    checkCases(cases);
}

TEST(SpanStoreRun, LogicOpsMatchThePixelWalk) {
    std::vector<StoreRunCase> cases;
    uint32_t salt = 0;
    for (const SpanFormat& f : kSpanFormats)
        for (int op = 0; op < 16; ++op)
            for (int dither = 0; dither < 2; ++dither)
                for (GLuint m : masks(false)) cases.push_back({&f, op + 16 * dither, m, (int)(salt % 4), (int)(salt / 4 % 4), ++salt});
    checkCases(cases);
}

}  // namespace
