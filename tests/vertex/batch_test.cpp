// Batches, the vertex cache's switch and hooks, and the program cache: the
// batch size of private setting 0x6403, arrays without a pointer, index
// copies too large for memory, "__GL_VCACHE", vertices outside primitives,
// mixed vertex sizes, and the round-robin replacement of programs.
#include <math.h>
#include <string.h>
#include "geometry/attrconv.h"
#include "roadtest.h"

using namespace road;

namespace {

struct Batches : ::testing::Test {
    Target* t = nullptr;
    GlContext* gc = nullptr;
    void SetUp() override {
        t = new Target(true, 32);
        gc = __glCurrentContext();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.2, 1.2, -1.2, 1.2, -2, 2);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { delete t; }
    std::vector<uint32_t> draw(const std::function<void()>& d) { return t->draw(d); }
};

// The batch size is a multiple of 12 of at least 36; any size draws the same.
TEST_F(Batches, PrivateBatchSizeDrawsTheSame) {
    const Geometry g(200, 1.3, 5u);
    const Arrays a(g, {{3, GL_FLOAT, 0}, OFF_SPEC, {4, GL_FLOAT, 0}, OFF_SPEC, false, 0});
    const struct {
        GLfloat hint;
        GLint size;
    } sizes[] = {{36, 36}, {2.75f, 36}, {-5, 36}, {50, 48}, {120, 120}, {1e9f, 65532}};
    for (GLenum mode : {GL_LINE_LOOP, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUAD_STRIP, GL_POLYGON}) {
        GLfloat v[4] = {36};
        glCullParameterfvQTA(0x6403, v);
        const auto want = draw([&] { drawRoad(IMMEDIATE, mode, a, 0, 200); });
        const auto fb = feedback([&] { drawRoad(IMMEDIATE, mode, a, 0, 200); });
        for (const auto& s : sizes) {
            GLfloat h[4] = {s.hint};
            glCullParameterfvQTA(0x6403, h);
            EXPECT_EQ(gc->arrays.batchSize, s.size);
            for (int road : {DRAW_ARRAYS, DRAW_ELEMENTS_32}) {
                EXPECT_EQ(draw([&] { drawRoad(road, mode, a, 0, 200); }), want) << mode << " " << s.hint;
                EXPECT_EQ(feedback([&] { drawRoad(road, mode, a, 0, 200); }), fb) << mode << " " << s.hint;
            }
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// An enabled array whose pointer was never given is left out: the current
// value serves, as for a disabled array.
TEST_F(Batches, EnabledArrayWithoutAPointerIsOff) {
    GLfloat v[6][3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-1, 1, 0}, {1, 1, 0}, {0, -1, 0}};
    glColor3f(0.25f, 0.5f, 1.0f);
    glVertexPointer(3, GL_FLOAT, 0, v);
    glEnableClientState(GL_VERTEX_ARRAY);
    const auto want = draw([] { glDrawArrays(GL_TRIANGLES, 0, 6); });
    glEnableClientState(GL_COLOR_ARRAY), glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY), glEnableClientState(GL_EDGE_FLAG_ARRAY);
    EXPECT_EQ(draw([] { glDrawArrays(GL_TRIANGLES, 0, 6); }), want);
    const GLubyte listed[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(draw([&] { glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, listed); }), want);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);  // every attribute fetched, edge flags too
    const auto lines = draw([] { glDrawArrays(GL_TRIANGLES, 0, 6); });
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    EXPECT_EQ(draw([] { glDrawArrays(GL_TRIANGLES, 0, 6); }), lines);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The widened copy of 8- and 16-bit indices takes count x 4 bytes, counted in
// 64 bits: a count past the address space is GL_OUT_OF_MEMORY, nothing drawn.
TEST_F(Batches, IndexCopyTooLargeIsOutOfMemory) {
    GLfloat v[3][3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    glVertexPointer(3, GL_FLOAT, 0, v);
    glEnableClientState(GL_VERTEX_ARRAY);
    const GLubyte listed[3] = {0, 1, 2};
    glColor3f(1, 1, 1);
    const auto none = draw([] {});
    for (GLenum type : {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT}) {
        EXPECT_EQ(draw([&] { glDrawElements(GL_TRIANGLES, 0x40000000, type, listed); }), none);
        EXPECT_EQ(glGetError(), (GLenum)GL_OUT_OF_MEMORY) << type;
    }
    EXPECT_NE(draw([&] { glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, listed); }), none);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The cache's hooks sit in the vertex slots while it is on; glVertex outside
// a primitive changes nothing there; a primitive mixing vertex sizes draws
// with the four-component transform, as the same vertices one by one.
TEST_F(Batches, CacheHooksAndMixedVertexSizes) {
    // The glVertex3fv entry: its address and first bytes (a generated entry
    // is written again in place for other gather bits).
    const auto entry3 = [] {
        const uint8_t* p = (const uint8_t*)__glThreadState()->dispatch.entry[GL_SLOT_Vertex3fv - GL_FIRST_SLOT];
        std::vector<uint8_t> e(p, p + 64);
        e.insert(e.begin(), (const uint8_t*)&p, (const uint8_t*)&p + sizeof p);
        return e;
    };
    auto mixed = [] {
        glBegin(GL_TRIANGLE_FAN);
        glVertex2f(0, 0);
        for (int i = 0; i < 50; i++) {
            const float a = 0.12f * (float)i;
            if (i % 3 == 0) glVertex4f(cosf(a), sinf(a), 0.5f, 1.0f);
            else if (i % 3 == 1) glVertex2f(0.9f * cosf(a), 0.9f * sinf(a));
            else glVertex3f(0.8f * cosf(a), 0.8f * sinf(a), -0.25f);
        }
        glEnd();
    };
    glColor3f(1, 0.5f, 0);
    setVertexCache(false);
    const auto want = draw(mixed);
    const auto fb = feedback(mixed);
    setVertexCache(true);
    EXPECT_EQ(draw(mixed), want);
    const auto slot3 = entry3();  // after a primitive filled the cache: the generated entries come then
    EXPECT_EQ(feedback(mixed), fb);
    // The entry follows the attributes the state gathers (feedback takes all).
    EXPECT_NE(entry3(), slot3);
    EXPECT_EQ(draw(mixed), want);
    EXPECT_EQ(entry3(), slot3);
    // Outside glBegin/glEnd a vertex draws nothing and leaves the next primitive alone.
    EXPECT_EQ(draw([&] {
                  glVertex3f(0.5f, 0.5f, 0);
                  glVertex2f(-0.5f, 0.5f);
                  mixed();
                  glVertex3f(0, 0, 0);
              }),
              want);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Every glVertex form through the cache stores its coordinates converted to
// float (integers beyond 2^24 and doubles rounded, missing z 0 and w 1),
// each in its place.
TEST_F(Batches, EveryVertexFormStoresItsConvertedCoordinates) {
    const GLint i[4] = {16777217, -33554435, 7, -123456789};
    const GLshort s[4] = {-32768, 32767, -3, 9};
    const GLdouble d[4] = {0.1, -1e-30, 16777217.0, 3.0000001192092896};
    const GLfloat f[4] = {0.3f, -2.5f, 1e-39f, -0.0f};
    const struct {
        const char* what;
        std::function<void()> call;
        int n;
        GLfloat want[4];
    } forms[] = {
        {"2i", [&] { glVertex2i(i[0], i[1]); }, 2, {(GLfloat)i[0], (GLfloat)i[1]}},
        {"3i", [&] { glVertex3i(i[0], i[1], i[2]); }, 3, {(GLfloat)i[0], (GLfloat)i[1], (GLfloat)i[2]}},
        {"4i", [&] { glVertex4i(i[0], i[1], i[2], i[3]); }, 4, {(GLfloat)i[0], (GLfloat)i[1], (GLfloat)i[2], (GLfloat)i[3]}},
        {"2iv", [&] { glVertex2iv(i); }, 2, {(GLfloat)i[0], (GLfloat)i[1]}},
        {"3iv", [&] { glVertex3iv(i); }, 3, {(GLfloat)i[0], (GLfloat)i[1], (GLfloat)i[2]}},
        {"4iv", [&] { glVertex4iv(i); }, 4, {(GLfloat)i[0], (GLfloat)i[1], (GLfloat)i[2], (GLfloat)i[3]}},
        {"2s", [&] { glVertex2s(s[0], s[1]); }, 2, {(GLfloat)s[0], (GLfloat)s[1]}},
        {"3sv", [&] { glVertex3sv(s); }, 3, {(GLfloat)s[0], (GLfloat)s[1], (GLfloat)s[2]}},
        {"4s", [&] { glVertex4s(s[0], s[1], s[2], s[3]); }, 4, {(GLfloat)s[0], (GLfloat)s[1], (GLfloat)s[2], (GLfloat)s[3]}},
        {"2d", [&] { glVertex2d(d[0], d[1]); }, 2, {(GLfloat)d[0], (GLfloat)d[1]}},
        {"3d", [&] { glVertex3d(d[0], d[1], d[2]); }, 3, {(GLfloat)d[0], (GLfloat)d[1], (GLfloat)d[2]}},
        {"4dv", [&] { glVertex4dv(d); }, 4, {(GLfloat)d[0], (GLfloat)d[1], (GLfloat)d[2], (GLfloat)d[3]}},
        {"2fv", [&] { glVertex2fv(f); }, 2, {f[0], f[1]}},
        {"3f", [&] { glVertex3f(f[0], f[1], f[2]); }, 3, {f[0], f[1], f[2]}},
        {"2f", [&] { glVertex2f(f[0], f[1]); }, 2, {f[0], f[1]}},
        {"3fv", [&] { glVertex3fv(f); }, 3, {f[0], f[1], f[2]}},
        {"4fv", [&] { glVertex4fv(f); }, 4, {f[0], f[1], f[2], f[3]}},
    };
    setVertexCache(true);
    glColor3f(1, 0.5f, 0);
    for (const auto& c : forms) {
        glBegin(GL_POINTS);
        GlVertex* e = gc->vcache.next;
        c.call();
        ASSERT_EQ(gc->vcache.next, e + 1) << c.what << ": stored in the cache";
        GLfloat want[4] = {c.want[0], c.want[1], c.n >= 3 ? c.want[2] : 0.0f, c.n == 4 ? c.want[3] : 1.0f};
        EXPECT_EQ(memcmp(e->obj, want, 16), 0) << c.what << ": " << e->obj[0] << " " << e->obj[1] << " " << e->obj[2]
                                               << " " << e->obj[3];
        EXPECT_EQ(e->flags & GL_VX_SIZE_MASK, (GLuint)(c.n - 1) << 10) << c.what;
        glEnd();
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Quads, a quad strip and a polygon of 2 x GL_VCACHE_ENTRIES + 8 vertices,
// each with its own glColor3f and glTexCoord2f: across the cache's flushes
// they draw the pixels they draw without it, flat (the provoking vertex's
// colour) and smooth.
TEST_F(Batches, PrimitivesAcrossFlushesDrawAsWithoutTheCache) {
    const int n = 2 * GL_VCACHE_ENTRIES + 8;
    const auto vertex = [](GLenum mode, int i, int n) {
        glColor3f((GLfloat)(i * 37 % 11) / 10.0f, (GLfloat)(i * 13 % 7) / 6.0f, (GLfloat)(i % 3) / 2.0f);
        glTexCoord2f((GLfloat)i * 0.125f, 1.0f - (GLfloat)i * 0.0625f);
        if (mode == GL_QUADS) {
            const int q = i / 4, c = i % 4;  // quads in rows of eight, corners counterclockwise
            const GLfloat x = -1.0f + 0.25f * (GLfloat)(q % 8), y = -1.0f + 0.25f * (GLfloat)(q / 8);
            glVertex2f(x + (c == 1 || c == 2 ? 0.2f : 0.0f), y + (c >= 2 ? 0.2f : 0.0f));
        } else if (mode == GL_QUAD_STRIP) {
            glVertex2f(-1.0f + 2.0f * (GLfloat)(i / 2) / (GLfloat)(n / 2), (i & 1) ? 0.9f : -0.9f + 0.02f * (GLfloat)(i % 5));
        } else {
            const float a = 6.2831853f * (float)i / (float)n;
            glVertex2f(cosf(a), sinf(a));
        }
    };
    for (GLenum shade : {GL_FLAT, GL_SMOOTH})
        for (GLenum mode : {GL_QUADS, GL_QUAD_STRIP, GL_POLYGON}) {
            glShadeModel(shade);
            const auto prim = [&] {
                glBegin(mode);
                for (int i = 0; i < n; i++) vertex(mode, i, n);
                glEnd();
            };
            setVertexCache(false);
            const auto want = draw(prim);
            setVertexCache(true);
            EXPECT_EQ(draw(prim), want) << "mode " << mode << ", shade model " << shade;
        }
    glShadeModel(GL_SMOOTH);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Edge flags, some off, in quads, triangles and a polygon across a flush:
// outlines and points after filled primitives (whose entries leave the
// flag, so the slots keep an older pattern) and feedback draw as without
// the cache.
TEST_F(Batches, EdgeFlagsAfterFilledPrimitives) {
    const int n = GL_VCACHE_ENTRIES + 12;
    const auto prim = [n](GLenum mode, int pattern) {
        return [=] {
            glBegin(mode);
            for (int i = 0; i < n; i++) {
                glEdgeFlag((i + pattern) % 3 != 0);
                const float a = 6.2831853f * (float)i / (float)n, r = mode == GL_POLYGON ? 1.0f : 0.3f + 0.6f * (float)(i % 4) / 3.0f;
                glVertex2f(r * cosf(a), r * sinf(a));
            }
            glEnd();
        };
    };
    const struct {
        GLenum polygonMode;
        bool noEdge;
    } steps[] = {{GL_LINE, false}, {GL_FILL, true}, {GL_LINE, false}, {GL_POINT, false}, {GL_FILL, true}, {GL_LINE, false}};
    int pattern = 0;
    for (const auto& step : steps)
        for (GLenum mode : {GL_QUADS, GL_TRIANGLES, GL_POLYGON}) {
            glPolygonMode(GL_FRONT_AND_BACK, step.polygonMode);
            const auto draw1 = prim(mode, pattern++);
            setVertexCache(false);
            const auto want = draw(draw1);
            const auto fb = feedback(draw1);
            setVertexCache(true);
            EXPECT_EQ(draw(draw1), want) << "polygon mode " << step.polygonMode << ", mode " << mode;
            EXPECT_EQ((gc->vcache.gather & GL_GATHER_NO_EDGE) != 0, step.noEdge) << "polygon mode " << step.polygonMode;
            EXPECT_EQ(feedback(draw1), fb) << "polygon mode " << step.polygonMode << ", mode " << mode;
        }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Under lighting an entry takes the current normal as glNormal3f and
// glNormal3fv left it (glGet shows the same words), whatever the vertex form.
TEST_F(Batches, EntriesTakeTheCurrentNormal) {
    const GLfloat n[3] = {-0.0f, 1e-39f, 0.6f}, m[3] = {0.25f, -2.0f, 3e30f};
    const GLfloat p[4] = {0.5f, -0.25f, 0.125f, 1.0f};
    setVertexCache(true);
    glEnable(GL_LIGHTING);
    const struct {
        const char* what;
        std::function<void()> normal, vertex;
        const GLfloat* want;
    } cases[] = {
        {"glNormal3f, glVertex3fv", [&] { glNormal3f(n[0], n[1], n[2]); }, [&] { glVertex3fv(p); }, n},
        {"glNormal3fv, glVertex2fv", [&] { glNormal3fv(m); }, [&] { glVertex2fv(p); }, m},
        {"glNormal3fv, glVertex4fv", [&] { glNormal3fv(n); }, [&] { glVertex4fv(p); }, n},
        {"glNormal3f, glVertex3f", [&] { glNormal3f(m[0], m[1], m[2]); }, [&] { glVertex3f(p[0], p[1], p[2]); }, m},
    };
    for (const auto& c : cases) {
        glNormal3f(7, 7, 7);
        glBegin(GL_POINTS);
        GlVertex* e = gc->vcache.next;
        c.normal();
        c.vertex();
        ASSERT_EQ(gc->vcache.next, e + 1) << c.what;
        EXPECT_EQ(memcmp(e->normal, c.want, 12), 0) << c.what;
        glEnd();
        GLfloat got[3];
        glGetFloatv(GL_CURRENT_NORMAL, got);
        EXPECT_EQ(memcmp(got, c.want, 12), 0) << c.what;
    }
    glDisable(GL_LIGHTING);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A flush of a primitive after the first takes the preparation of the one
// before unless a lighting change came between: a material whose specular
// or diffuse term changes after several flushes lights the vertices after
// it by the new products (and the program of its zero terms), as without
// the cache.
TEST(VertexCacheFlushes, MaterialChangesAfterSeveralFlushes) {
    auto strip = [] {
        const GLfloat black[4] = {0, 0, 0, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1}, green[4] = {0.1f, 0.6f, 0.2f, 1};
        glMaterialfv(GL_FRONT, GL_SPECULAR, black);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
        // Four flushes and a part; the changes after the second and the third.
        const int e = GL_VCACHE_ENTRIES, n = 4 * e + 16;
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < n; i++) {
            if (i == 5 * e / 2) glMaterialfv(GL_FRONT, GL_SPECULAR, grey), glMaterialf(GL_FRONT, GL_SHININESS, 8);
            if (i == 7 * e / 2 + 4) glMaterialfv(GL_FRONT, GL_DIFFUSE, green);
            // Over the window's pixels.
            const float x = 64.0f / (float)n * (float)(i / 2), y = (i & 1) ? 28.0f : 4.0f;
            glNormal3f(0.02f * x - 0.3f, 0.01f * y - 0.15f, 1.0f);
            glVertex3f(x, y, 0);
        }
        glEnd();
    };
    for (bool programs : {false, true}) {
        Target t(programs, 32);
        glEnable(GL_LIGHTING), glEnable(GL_LIGHT0);
        const GLfloat light[4] = {0.2f, 0.3f, 1, 0}, dim[4] = {0.6f, 0.6f, 0.6f, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, dim);
        setVertexCache(false);
        const auto want = t.draw(strip);
        setVertexCache(true);
        EXPECT_EQ(t.draw(strip), want) << "programs " << programs;
    }
}

// "__GL_VCACHE" is read at the first make-current: 0 and 256 turn the cache off.
TEST(VertexCacheSwitch, EnvironmentVariable) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"256", false}, {"3", true}};
    for (const auto& c : cases) {
        if (c.value) setenv("__GL_VCACHE", c.value, 1);
        else unsetenv("__GL_VCACHE");
        Target t(true, 8);
        unsetenv("__GL_VCACHE");
        glBegin(GL_POINTS);
        glEnd();
        const GlEntryProc begin = __glThreadState()->dispatch.entry[GL_SLOT_Begin - GL_FIRST_SLOT];
        EXPECT_EQ(__glCurrentContext()->vcache.enabled != 0, c.on) << (c.value ? c.value : "unset");
        EXPECT_EQ(begin != __glImmediateDispatch.entry[GL_SLOT_Begin - GL_FIRST_SLOT], c.on)
            << (c.value ? c.value : "unset");
    }
}

// Fifty programs are kept; the fifty-first state replaces the entry after
// the cursor, and a state seen before is found again.
TEST_F(Batches, ProgramCacheReplacesRoundRobin) {
    static GLfloat v[64][4];
    glEnableClientState(GL_VERTEX_ARRAY);
    GlVertexProgramCache* c = &gc->vertexPrograms;
    // Distinct states by the vertex array's stride.
    auto state = [&](int i) {
        glVertexPointer(3, GL_FLOAT, 16 + 4 * i, v);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };
    for (int i = 0; i < GL_VP_ENTRIES; i++) state(i);
    EXPECT_EQ(c->count, GL_VP_ENTRIES);
    const GlVertexProgram* first = &c->entries[0];
    const GlVertexProgram* second = &c->entries[1];
    state(7);  // seen before: found, nothing replaced
    EXPECT_EQ(c->current, &c->entries[7]);
    EXPECT_EQ(c->entries[0].key.stride[0], 16);
    state(GL_VP_ENTRIES);  // new: entry (cursor + 1) mod 50
    EXPECT_EQ(c->current, second);
    EXPECT_EQ(second->key.stride[0], 16 + 4 * GL_VP_ENTRIES);
    EXPECT_EQ(first->key.stride[0], 16);
    state(GL_VP_ENTRIES + 1);
    EXPECT_EQ(c->current, &c->entries[2]);
}

}  // namespace
