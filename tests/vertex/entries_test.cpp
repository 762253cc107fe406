// The generated immediate-mode entries (glColor3f, glColor4f, glTexCoord2f,
// glNormal3fv and the vertex cache's glVertex2f, 2fv, 2i, 3f and 3fv) against
// their C++ twins: the same calls on a context with them and on one without
// (__glGeneratedEntriesOff) give the same pixels, feedback words and current
// state, under each set of gathered attributes, across full caches and with
// vertices outside glBegin/glEnd.
#include "core/gldispatch.h"
#include "geometry/vcache.h"
#include "roadtest.h"

using namespace road;

namespace {

const int SIZE = 32;

// 45 vertices (the cache holds 36) through the five generated vertex forms
// in turn, each after a colour, texture coordinates, a normal and an edge
// flag; one vertex of each form outside glBegin/glEnd before and after.
void script(GLenum mode) {
    const auto vertex = [](int i) {
        const GLfloat x = (GLfloat)(i * 7 % SIZE), y = (GLfloat)(i * 11 % SIZE), z = (GLfloat)(i % 5) * 0.2f - 0.4f;
        const GLfloat v[3] = {x + 0.25f, y + 0.5f, z};
        switch (i % 5) {
        case 0: glVertex2f(x + 0.25f, y + 0.5f); break;
        case 1: glVertex2fv(v); break;
        case 2: glVertex2i((GLint)x, (GLint)y); break;
        case 3: glVertex3f(x, y, z); break;
        default: glVertex3fv(v); break;
        }
    };
    for (int i = 0; i < 5; i++) vertex(i);
    glBegin(mode);
    for (int i = 0; i < 45; i++) {
        const GLfloat c = (GLfloat)i / 30.0f - 0.25f;  // some outside [0, 1]
        if (i % 2) glColor3f(c, 1.0f - c, 0.5f);
        else glColor4f(1.0f - c, 0.25f, c, c);
        glTexCoord2f(c * 3.0f, -c);
        const GLfloat n[3] = {c, 1.0f, 0.5f - c};
        glNormal3fv(n);
        glEdgeFlag(i % 3 != 1);
        vertex(i);
    }
    glEnd();
    for (int i = 0; i < 5; i++) vertex(i);
}

std::vector<GLfloat> currentState() {
    std::vector<GLfloat> s(16);
    glGetFloatv(GL_CURRENT_COLOR, &s[0]);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, &s[4]);
    glGetFloatv(GL_CURRENT_NORMAL, &s[8]);
    glGetFloatv(GL_CURRENT_INDEX, &s[11]);
    return s;
}

struct Outcome {
    std::vector<uint32_t> pixels;
    std::vector<GLfloat> words, state;
};

// The script under a state on a fresh context with or without the entries.
Outcome run(bool generated, bool colorIndex, const std::function<void()>& state, GLenum mode) {
    __glGeneratedEntriesOff = generated ? 0 : 1;
    Target t(true, SIZE, colorIndex);  // window coordinates
    state();
    Outcome o;
    o.pixels = t.draw([mode] { script(mode); });
    // The entries in the live table are the generated ones, or none is.
    const GlThreadState* ts = __glThreadState();
    const uint8_t* code = ts->context->vcache.code;
    const auto generatedSlot = [&](int slot) {
        const uint8_t* p = (const uint8_t*)ts->dispatch.entry[slot - GL_FIRST_SLOT];
        return code && p >= code && p < code + 4096;
    };
    for (int slot : {GL_SLOT_Vertex2f, GL_SLOT_Vertex2fv, GL_SLOT_Vertex2i, GL_SLOT_Vertex3f, GL_SLOT_Vertex3fv,
                     GL_SLOT_TexCoord2f, GL_SLOT_Normal3fv})
        EXPECT_EQ(generatedSlot(slot), generated) << slot;
    EXPECT_EQ(generatedSlot(GL_SLOT_Color3f), generated && !colorIndex && !glIsEnabled(GL_COLOR_MATERIAL));
    o.state = currentState();
    o.words = feedback([mode] { script(mode); });
    o.state.insert(o.state.end(), o.words.size() > 8 ? o.words.end() - 8 : o.words.end(), o.words.end());
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    __glGeneratedEntriesOff = 0;
    return o;
}

TEST(GeneratedEntries, EqualTheirTwins) {
    const struct {
        const char* what;
        bool colorIndex;
        GLenum mode;
        std::function<void()> state;
    } cases[] = {
        {"colour", false, GL_TRIANGLES, [] {}},
        {"smooth strip, depth", false, GL_TRIANGLE_STRIP, [] { glEnable(GL_DEPTH_TEST); }},
        {"lit", false, GL_TRIANGLES, [] { glEnable(GL_LIGHTING), glEnable(GL_LIGHT0); }},
        {"lit, colour material", false, GL_TRIANGLES,
         [] { glEnable(GL_LIGHTING), glEnable(GL_LIGHT0), glEnable(GL_COLOR_MATERIAL); }},
        {"textured", false, GL_QUADS, [] { bindCheckerTexture(); }},
        {"lit and textured", false, GL_TRIANGLES,
         [] { glEnable(GL_LIGHTING), glEnable(GL_LIGHT0), bindCheckerTexture(); }},
        {"outlined (edge flags)", false, GL_TRIANGLES, [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
        {"points", false, GL_POINTS, [] {}},
        {"colour index", true, GL_TRIANGLES, [] {}},
        {"colour index, lit", true, GL_TRIANGLES, [] { glEnable(GL_LIGHTING), glEnable(GL_LIGHT0); }},
    };
    for (const auto& c : cases) {
        const Outcome twin = run(false, c.colorIndex, c.state, c.mode);
        const Outcome got = run(true, c.colorIndex, c.state, c.mode);
        EXPECT_GT(twin.words.size(), 100u) << c.what;
        EXPECT_EQ(got.pixels, twin.pixels) << c.what;
        EXPECT_EQ(got.words, twin.words) << c.what;
        EXPECT_EQ(got.state, twin.state) << c.what;
    }
}

// glVertex3f loads the word above its arguments with them: whatever lies
// there, the vertex's w is 1 (as glColor3f's alpha: current_test.cpp), as a
// four-component vertex after it in the cache shows (the flush transforms
// every entry as four components).
TEST(GeneratedEntries, Vertex3fIgnoresTheWordAboveItsArguments) {
    Target t(true, SIZE);  // window coordinates
    for (GLfloat above : {NAN, 0.0f, -7.0f, 1e30f}) {
        const auto words = feedback([above] {
            glBegin(GL_POINTS);
            const GLfloat args[4] = {3.0f, 5.0f, 0.5f, above};
            __asm__ volatile("pushl 12(%1)\n\tpushl 8(%1)\n\tpushl 4(%1)\n\tpushl (%1)\n\tcall *%0\n\taddl $4, %%esp"
                             :
                             : "r"((void(GLIMM*)())glVertex3f), "r"(args)
                             : "eax", "ecx", "edx", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5",
                               "xmm6", "xmm7");
            glVertex4f(6.0f, 7.0f, 0.0f, 1.0f);
            glEnd();
        });
        ASSERT_EQ(words.size(), 26u) << above;
        // GL_POINT_TOKEN, x, y, z, w: window x and y of (3, 5) and z 0.5 over w 1.
        EXPECT_EQ(words[1], 3.0f) << above;
        EXPECT_EQ(words[2], 5.0f) << above;
        EXPECT_EQ(words[4], 1.0f) << above;
    }
}

}  // namespace
