// The current colour and the glVertex forms: a colour outside [0, 1] stays
// as given for glGet, display lists and glPopAttrib while every vertex takes
// it clamped; each glVertex and glColor form stores through the vertex
// cache what it stores without it.
#include <math.h>
#include "core/stateutil.h"
#include "geometry/attrconv.h"
#include "roadtest.h"

using namespace road;

namespace {

const int SIZE = 16;

void quad() {
    glBegin(GL_QUADS);
    glVertex2i(0, 0), glVertex2i(SIZE, 0), glVertex2i(SIZE, SIZE), glVertex2i(0, SIZE);
    glEnd();
}

std::vector<GLfloat> currentColor() {
    std::vector<GLfloat> c(4);
    glGetFloatv(GL_CURRENT_COLOR, c.data());
    return c;
}

// The colour of a point's feedback words (GL_4D_COLOR_TEXTURE: token, x, y,
// z, w, r, g, b, a, ...).
std::vector<GLfloat> pointColor() {
    const auto f = feedback([] {
        glBegin(GL_POINTS);
        glVertex2i(SIZE / 2, SIZE / 2);
        glEnd();
    });
    if (f.size() < 9) return {};
    return std::vector<GLfloat>(f.begin() + 5, f.begin() + 9);
}

// Feedback colours come back through the buffer's scales: within a step of
// the last bit.
::testing::AssertionResult sameColor(const std::vector<GLfloat>& got, const std::vector<GLfloat>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " words";
    for (size_t i = 0; i < got.size(); i++)
        if (!(fabsf(got[i] - want[i]) <= 1e-6f))
            return ::testing::AssertionFailure() << "component " << i << ": " << got[i] << " for " << want[i];
    return ::testing::AssertionSuccess();
}

// The SSE clamp of four components equals the scalar one lane by lane,
// for the values at and around the bounds, infinities, NaN and -0.
TEST(CurrentColor, FourLaneClampIsTheScalarOne) {
    const GLfloat values[] = {-0.0f, 0.0f, 1e-40f, -1e-40f, 0.5f, 0.999999940f, 1.0f, 1.00000012f, -1.0f, 2.0f,
                              1e30f, -1e30f, INFINITY, -INFINITY, NAN};
    const GLfloat scales[4] = {255.0f, 31.0f, 63.0f, 1.0f};
    for (GLfloat v : values) {
        const GLfloat in[4] = {v, v, v, v};
        GLfloat out[4];
        __glClampScaleColor4(out, in, scales);
        for (int i = 0; i < 4; i++) {
            const GLfloat want = __glClampScaleComponent(v, scales[i]);
            if (isnan(want)) {
                EXPECT_TRUE(isnan(out[i])) << v;
            } else {
                EXPECT_EQ(__glFloatBits(out[i]), __glFloatBits(want)) << v << " lane " << i;
            }
        }
    }
}

// The current colour from four words, four components or three (alpha 1):
// stored as given and clamped and scaled as the four-lane clamp does.
TEST(CurrentColor, ColourWordsAreTheFourLaneClamp) {
    const GLfloat values[] = {-0.0f, 0.0f, 1e-40f, 0.5f, 1.0f, 1.00000012f, -1.0f, 1e30f, INFINITY, -INFINITY, NAN};
    const GLfloat scales[4] = {255.0f, 31.0f, 63.0f, 15.0f};
    for (GLfloat v : values)
        for (GLfloat a : {NAN, -3.0f, 0.25f}) {
            const GLfloat in[4] = {v, 0.75f, v, a};
            GLfloat color[4], scaled[4], want[4];
            __glStoreColorWords(color, scaled, in, scales);
            __glClampScaleColor4(want, in, scales);
            EXPECT_EQ(memcmp(color, in, 16), 0) << v << " " << a;
            EXPECT_EQ(memcmp(scaled, want, 16), 0) << v << " " << a;
            memset(color, 0, 16), memset(scaled, 0, 16);
            __glStoreColorComponents(color, scaled, in[0], in[1], in[2], in[3], scales);
            EXPECT_EQ(memcmp(color, in, 16), 0) << v << " " << a << ", components";
            EXPECT_EQ(memcmp(scaled, want, 16), 0) << v << " " << a << ", components";
            const GLfloat in3[4] = {in[0], in[1], in[2], 1.0f};
            __glClampScaleColor4(want, in3, scales);
            memset(color, 0, 16), memset(scaled, 0, 16);
            __glStoreColor3Components(color, scaled, in[0], in[1], in[2], scales);
            EXPECT_EQ(memcmp(color, in3, 16), 0) << v << ", three components";
            EXPECT_EQ(memcmp(scaled, want, 16), 0) << v << ", three components";
        }
}

// Calls an entry of N float arguments with one more word pushed above them,
// as a caller's own stack word lies there.
template <int N>
void callWithWordAbove(void(GLIMM* entry)(), const GLfloat (&words)[N + 1]) {
    static_assert(N == 2 || N == 3, "two or three arguments");
    if (N == 3)
        __asm__ volatile("pushl 12(%1)\n\tpushl 8(%1)\n\tpushl 4(%1)\n\tpushl (%1)\n\tcall *%0\n\taddl $4, %%esp"
                         :
                         : "r"(entry), "r"(words)
                         : "eax", "ecx", "edx", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
    else
        __asm__ volatile("pushl 8(%1)\n\tpushl 4(%1)\n\tpushl (%1)\n\tcall *%0\n\taddl $4, %%esp"
                         :
                         : "r"(entry), "r"(words)
                         : "eax", "ecx", "edx", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
}

// glColor3f and glTexCoord2f read their argument words together: the word
// above them is not alpha or r, inside glBegin/glEnd and out, with the
// cache on and off; glGet and a point's feedback show alpha 1, and r 0 and
// q 1 after a glTexCoord4f.
TEST(CurrentColor, ShortFormsIgnoreTheWordAboveTheirArguments) {
    const GLfloat wordsAbove[] = {NAN, 0.25f, -7.0f};
    for (bool cached : {true, false}) {
        Target t(true, SIZE);
        setVertexCache(cached);
        for (GLfloat above : wordsAbove) {
            for (bool inside : {false, true}) {
                const std::string what = std::string(cached ? "cached" : "uncached") + (inside ? ", inside" : "") +
                                         ", above " + std::to_string(above);
                glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
                glTexCoord4f(9, 8, 7, 6);
                if (inside) glBegin(GL_POINTS);
                callWithWordAbove<3>((void(GLIMM*)())glColor3f, {0.5f, 2.0f, -1.0f, above});
                callWithWordAbove<2>((void(GLIMM*)())glTexCoord2f, {0.75f, -3.0f, above});
                if (inside) glVertex2i(SIZE / 2, SIZE / 2), glEnd();
                EXPECT_EQ(currentColor(), (std::vector<GLfloat>{0.5f, 2.0f, -1.0f, 1.0f})) << what;
                std::vector<GLfloat> tex(4);
                glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex.data());
                EXPECT_EQ(tex, (std::vector<GLfloat>{0.75f, -3.0f, 0.0f, 1.0f})) << what;
                EXPECT_TRUE(sameColor(pointColor(), {0.5f, 1.0f, 0.0f, 1.0f})) << what;
            }
            glTexCoord4f(9, 8, 7, 6);
            const GLfloat st[2] = {-0.5f, 4.0f};
            glTexCoord2fv(st);
            std::vector<GLfloat> tex(4);
            glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex.data());
            EXPECT_EQ(tex, (std::vector<GLfloat>{-0.5f, 4.0f, 0.0f, 1.0f})) << "glTexCoord2fv";
        }
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        setVertexCache(true);
    }
}

// glGet gives the colour as given; points and quads show it clamped, with
// the vertex cache on and off and through colour material's procedure.
TEST(CurrentColor, OutsideTheUnitRange) {
    const struct {
        const char* what;
        std::function<void()> set;
        std::vector<GLfloat> given, clamped;
    } cases[] = {
        {"glColor3f", [] { glColor3f(2.0f, -1.0f, 0.5f); }, {2, -1, 0.5f, 1}, {1, 0, 0.5f, 1}},
        {"glColor4f", [] { glColor4f(-0.0f, 1e30f, 0.25f, 3.0f); }, {-0.0f, 1e30f, 0.25f, 3}, {0, 1, 0.25f, 1}},
        {"glColor4d", [] { glColor4d(1.5, 0.75, -2.0, -1.0); }, {1.5f, 0.75f, -2, -1}, {1, 0.75f, 0, 0}},
        {"glColor4fv", [] {
             const GLfloat v[4] = {INFINITY, -INFINITY, 0.75f, 0.5f};
             glColor4fv(v);
         },
         {INFINITY, -INFINITY, 0.75f, 0.5f}, {1, 0, 0.75f, 0.5f}},
        {"glColor3dv", [] {
             const GLdouble v[3] = {-3.0, 0.25, 7.0};
             glColor3dv(v);
         },
         {-3, 0.25f, 7, 1}, {0, 0.25f, 1, 1}},
    };
    for (bool generated : {false, true})
        for (bool cached : {true, false})
            for (bool material : {false, true}) {
                Target t(generated, SIZE);
                setVertexCache(cached);
                if (material) glEnable(GL_COLOR_MATERIAL);
                for (const auto& c : cases) {
                    const std::string what = std::string(c.what) + (generated ? ", generated" : "") +
                                             (cached ? ", cached" : "") + (material ? ", colour material" : "");
                    glColor4f(c.clamped[0], c.clamped[1], c.clamped[2], c.clamped[3]);
                    const auto want = t.draw(quad);
                    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
                    c.set();
                    EXPECT_EQ(currentColor(), c.given) << what;
                    EXPECT_EQ(t.draw(quad), want) << what;
                    EXPECT_TRUE(sameColor(pointColor(), c.clamped)) << what;
                    EXPECT_EQ(currentColor(), c.given) << what;
                }
                EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
                setVertexCache(true);
            }
}

// A colour outside [0, 1] compiled before glBegin in a list: the list's
// primitive shows it clamped, and it stays current as given.
TEST(CurrentColor, ColourBeforeBeginInADisplayList) {
    for (GLenum listMode : {GL_COMPILE, GL_COMPILE_AND_EXECUTE})
        for (bool cached : {true, false}) {
            Target t(true, SIZE);
            setVertexCache(cached);
            const std::string what = std::string(listMode == GL_COMPILE ? "compile" : "compile and execute") +
                                     (cached ? ", cached" : "");
            glColor3f(1.0f, 0.0f, 0.5f);
            const auto want = t.draw(quad);
            const GLuint list = glGenLists(1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glNewList(list, listMode);
            glColor3f(2.0f, -1.0f, 0.5f);
            quad();
            glEndList();
            glFinish();
            if (listMode == GL_COMPILE_AND_EXECUTE) {
                EXPECT_EQ(t.pixels(), want) << what;
            }
            glColor3f(0.0f, 1.0f, 0.0f);
            EXPECT_EQ(t.draw([list] { glCallList(list); }), want) << what;
            EXPECT_EQ(currentColor(), (std::vector<GLfloat>{2, -1, 0.5f, 1})) << what;
            EXPECT_TRUE(sameColor(pointColor(), {1, 0, 0.5f, 1})) << what;
            glDeleteLists(list, 1);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
            setVertexCache(true);
        }
}

// glPopAttrib of GL_CURRENT_BIT restores the colour as given and the
// clamped one that vertices take, whichever side of [0, 1] each lies.
TEST(CurrentColor, PopAttribRestoresIt) {
    const struct {
        std::vector<GLfloat> pushed, between, clamped;
    } cases[] = {
        {{3, -1, 0.5f, 2}, {0.25f, 0.25f, 0.25f, 1}, {1, 0, 0.5f, 1}},
        {{0.25f, 0.75f, 0.5f, 1}, {4, -4, 9, -2}, {0.25f, 0.75f, 0.5f, 1}},
    };
    for (bool material : {false, true})
        for (const auto& c : cases) {
            Target t(true, SIZE);
            if (material) glEnable(GL_COLOR_MATERIAL);
            glColor4fv(c.clamped.data());
            const auto want = t.draw(quad);
            glColor4fv(c.pushed.data());
            glPushAttrib(GL_CURRENT_BIT);
            glColor4fv(c.between.data());
            glPopAttrib();
            EXPECT_EQ(currentColor(), c.pushed) << c.pushed[0] << (material ? ", colour material" : "");
            EXPECT_TRUE(sameColor(pointColor(), c.clamped)) << c.pushed[0];
            EXPECT_EQ(t.draw(quad), want) << c.pushed[0];
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        }
}

// glColor form `form` (0 .. 31: 3 or 4 components, scalar or vector, then
// the type) with values of step i.
void colorForm(int form, int i) {
    const bool four = form & 1, vector = form & 2;
    const int type = form / 4, k = i * 37 % 256;
    const auto put = [=](auto r, auto g, auto b, auto a, auto f3, auto f4, auto f3v, auto f4v) {
        const decltype(r) v[4] = {r, g, b, a};
        if (vector) four ? f4v(v) : f3v(v);
        else four ? f4(r, g, b, a) : f3(r, g, b);
    };
    switch (type) {
    case 0: put((GLbyte)(k - 128), (GLbyte)(k / 2), (GLbyte)-100, (GLbyte)(k % 127), glColor3b, glColor4b, glColor3bv, glColor4bv); break;
    case 1: put((GLubyte)k, (GLubyte)(255 - k), (GLubyte)77, (GLubyte)(k / 2), glColor3ub, glColor4ub, glColor3ubv, glColor4ubv); break;
    case 2: put((GLshort)(k * 200 - 25600), (GLshort)(k * 100), (GLshort)-3, (GLshort)32767, glColor3s, glColor4s, glColor3sv, glColor4sv); break;
    case 3: put((GLushort)(k * 257), (GLushort)(65535 - k), (GLushort)1000, (GLushort)(k * 3), glColor3us, glColor4us, glColor3usv, glColor4usv); break;
    case 4: put((GLint)((GLuint)k * 16777216u - 2000000000u), (GLint)(k * 1000), (GLint)2147483647, (GLint)-5, glColor3i, glColor4i, glColor3iv, glColor4iv); break;
    case 5: put((GLuint)(k * 16777216u), (GLuint)4294967295u, (GLuint)12345, (GLuint)(k * 99991u), glColor3ui, glColor4ui, glColor3uiv, glColor4uiv); break;
    case 6: put(k / 200.0f, 1.0f - k / 100.0f, 0.5f, k / 255.0f, glColor3f, glColor4f, glColor3fv, glColor4fv); break;
    default: put(k / 128.0 - 0.5, 0.3, 1.0 - k / 64.0, k / 255.0, glColor3d, glColor4d, glColor3dv, glColor4dv); break;
    }
}

// Every glColor form updates the material through colour material and
// leaves it alone without: right after glEnable and glDisable (no draw
// between), after draws validated either way, through a list compiled and
// executed, after glPopAttrib of GL_ENABLE_BIT and after the context was
// made current again.
TEST(CurrentColor, EveryFormFollowsColourMaterial) {
    Target t(true, SIZE);
    const auto material = [] {
        std::vector<GLfloat> m(4);
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, m.data());
        return m;
    };
    // The colour form at step i with colour material on or off: the
    // material follows the current colour, or keeps what it had.
    const auto check = [&](int form, int i, bool on, const std::string& what) {
        const auto before = material();
        colorForm(form, i);
        EXPECT_EQ(material(), on ? currentColor() : before) << what << ", form " << form;
    };
    for (int form = 0; form < 32; form++) {
        glDisable(GL_COLOR_MATERIAL);
        t.draw(quad);
        glEnable(GL_COLOR_MATERIAL);
        check(form, 1, true, "enabled after a draw without");
        t.draw(quad);
        check(form, 2, true, "a draw with");
        glDisable(GL_COLOR_MATERIAL);
        check(form, 3, false, "disabled after a draw with");
        t.draw(quad);
        check(form, 4, false, "a draw without");

        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE_AND_EXECUTE);
        glEnable(GL_COLOR_MATERIAL);
        check(form, 5, true, "list compiled and executed");
        glDisable(GL_COLOR_MATERIAL);
        glEndList();
        check(form, 6, false, "after the list");
        glEnable(GL_COLOR_MATERIAL);
        glCallList(list);
        check(form, 7, false, "after the list's glDisable");
        glDeleteLists(list, 1);

        glEnable(GL_COLOR_MATERIAL);
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_COLOR_MATERIAL);
        t.draw(quad);
        glPopAttrib();
        check(form, 8, true, "popped on");
        glDisable(GL_COLOR_MATERIAL);
        t.makeCurrent();
        t.draw(quad);
        check(form, 9, false, "made current again");
        glEnable(GL_COLOR_MATERIAL);
        check(form, 10, true, "made current again, enabled");
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Each of the 24 glVertex forms in a strip of four vertices more than the
// cache holds (it is flushed at the first of them) and outside glBegin/glEnd before and after it, with
// each of the 32 glColor forms in turn: the
// feedback words through the cache equal those without it, and those with
// colour material on (the colour through the state's procedure).
TEST(VertexForms, EveryFormStoresThroughTheCache) {
    const double x0 = 1.25, y0 = 2.5;
    const int n = GL_VCACHE_ENTRIES + 4;
    const double dx = 0.375 * 40 / n;
    const auto at = [=](int i, int c) { return c == 0 ? x0 + (i / 2) * dx : c == 1 ? y0 + (i & 1) * 9.0 : c == 2 ? 0.125 * (i % 3) : 1.0 + (i % 2); };
    const auto vertex = [&](int form, int i) {
        const int n = form / 8 + 2, type = form % 8 / 2;
        const bool vector = form & 1;
        const double x = at(i, 0), y = at(i, 1), z = at(i, 2), w = at(i, 3);
        switch (type) {
        case 0: {
            const GLdouble v[4] = {x, y, z, w};
            if (!vector) n == 2 ? glVertex2d(x, y) : n == 3 ? glVertex3d(x, y, z) : glVertex4d(x, y, z, w);
            else n == 2 ? glVertex2dv(v) : n == 3 ? glVertex3dv(v) : glVertex4dv(v);
            break;
        }
        case 1: {
            const GLfloat v[4] = {(GLfloat)x, (GLfloat)y, (GLfloat)z, (GLfloat)w};
            if (!vector) n == 2 ? glVertex2f(v[0], v[1]) : n == 3 ? glVertex3f(v[0], v[1], v[2]) : glVertex4f(v[0], v[1], v[2], v[3]);
            else n == 2 ? glVertex2fv(v) : n == 3 ? glVertex3fv(v) : glVertex4fv(v);
            break;
        }
        case 2: {
            const GLint v[4] = {1 + i / 2 % 7 * 2, (GLint)y, (GLint)(z * 8), (GLint)w};
            if (!vector) n == 2 ? glVertex2i(v[0], v[1]) : n == 3 ? glVertex3i(v[0], v[1], v[2]) : glVertex4i(v[0], v[1], v[2], v[3]);
            else n == 2 ? glVertex2iv(v) : n == 3 ? glVertex3iv(v) : glVertex4iv(v);
            break;
        }
        default: {
            const GLshort v[4] = {(GLshort)(1 + i / 2 % 7 * 2), (GLshort)y, (GLshort)(z * 8), (GLshort)w};
            if (!vector) n == 2 ? glVertex2s(v[0], v[1]) : n == 3 ? glVertex3s(v[0], v[1], v[2]) : glVertex4s(v[0], v[1], v[2], v[3]);
            else n == 2 ? glVertex2sv(v) : n == 3 ? glVertex3sv(v) : glVertex4sv(v);
            break;
        }
        }
    };
    const auto color = colorForm;
    Target t(true, SIZE);
    const auto strip = [&](int form) {
        return feedback([&] {
            vertex(form, 3);  // outside glBegin/glEnd: nothing
            glBegin(GL_TRIANGLE_STRIP);
            for (int i = 0; i < n; i++) color((form + i) % 32, i), vertex(form, i);
            glEnd();
            vertex(form, 5);
        });
    };
    for (int form = 0; form < 24; form++) {
        setVertexCache(false);
        const auto want = strip(form);
        setVertexCache(true);
        EXPECT_GT(want.size(), (size_t)(n - 2) * 30) << form;
        EXPECT_EQ(strip(form), want) << "glVertex form " << form;
        glEnable(GL_COLOR_MATERIAL);
        EXPECT_EQ(strip(form), want) << "glVertex form " << form << ", colour material";
        glDisable(GL_COLOR_MATERIAL);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Vertices outside glBegin/glEnd write nothing into the array vertex buffer
// (whose first slots the cache's entries share with locked vertices): on a
// new context, after a primitive, and after the buffer grew for a large
// locked range between primitives.
TEST(VertexForms, OutsidePrimitivesWriteNoSlot) {
    std::vector<GLfloat> positions(2 * 3000);
    for (size_t i = 0; i < positions.size(); i++) positions[i] = (GLfloat)(i % 13) + 1.5f;
    Target t(true, SIZE);
    GlContext* gc = __glCurrentContext();
    const auto outsideWritesNothing = [gc](const char* when) {
        std::vector<uint8_t> before((const uint8_t*)gc->arrays.bufferMemory,
                                    (const uint8_t*)(gc->arrays.bufferMemory + 2));
        glVertex2f(3, 3), glVertex2i(12, 3), glVertex3f(3, 12, 0);
        EXPECT_EQ(memcmp(before.data(), gc->arrays.bufferMemory, before.size()), 0) << when;
    };
    outsideWritesNothing("a new context");
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 40; i++) glVertex2i(1 + i / 2, 2 + i % 2 * 9);
    glEnd();
    outsideWritesNothing("after a primitive");
    glVertexPointer(2, GL_FLOAT, 0, positions.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glLockArraysQTA(0, 3000);
    glDrawArrays(GL_TRIANGLES, 0, 3000);
    outsideWritesNothing("over locked vertices");
    glUnlockArraysQTA();
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
