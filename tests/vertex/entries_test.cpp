// The generated immediate-mode entries (glColor3f, glColor4f, glTexCoord2f,
// glNormal3fv and the vertex cache's glVertex2f, 2fv, 2i, 3f and 3fv) against
// their C++ twins: the same calls on a context with them and on one without
// (__glGeneratedEntriesOff) give the same pixels, feedback words and current
// state, under each set of gathered attributes, across full caches and with
// vertices outside glBegin/glEnd; and no entry reads past its arguments.
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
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
    const uint8_t* code = ts->context->immediateCode;
    const auto generatedSlot = [&](int slot) {
        const uint8_t* p = (const uint8_t*)ts->dispatch.entry[slot - GL_FIRST_SLOT];
        return code && p >= code && p < code + 4096;
    };
    for (int slot : {GL_SLOT_Vertex2f, GL_SLOT_Vertex2fv, GL_SLOT_Vertex2i, GL_SLOT_Vertex3f, GL_SLOT_Vertex3fv,
                     GL_SLOT_TexCoord2f, GL_SLOT_Normal3fv})
        EXPECT_EQ(generatedSlot(slot), generated) << slot;
    EXPECT_EQ(generatedSlot(GL_SLOT_Color3f), generated && !colorIndex && !glIsEnabled(GL_COLOR_MATERIAL));
    o.state = gltestCurrentAttributes();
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

// Memory whose words below a page boundary are readable and above it not:
// a stack of `stackBytes` under a guard page, then a page of data under
// another.
struct Guarded {
    static const size_t PAGE = 4096;
    size_t stackBytes, bytes;
    uint8_t* base;
    explicit Guarded(size_t stack) : stackBytes(stack), bytes(stack + 3 * PAGE) {
        base = (uint8_t*)mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(base, (uint8_t*)MAP_FAILED);
        mprotect(base + stackBytes, PAGE, PROT_NONE);
        mprotect(base + stackBytes + 2 * PAGE, PAGE, PROT_NONE);
    }
    ~Guarded() { munmap(base, bytes); }
    uint8_t* stackTop() const { return base + stackBytes; }
    // n floats that end at the second guard page.
    GLfloat* vector(std::initializer_list<GLfloat> v) const {
        GLfloat* p = (GLfloat*)(base + stackBytes + 2 * PAGE) - v.size();
        memcpy(p, v.begin(), v.size() * sizeof(GLfloat));
        return p;
    }
    // Calls a stdcall entry with its argument words the last words of the
    // stack (its return address below them), on that stack; false when it
    // faulted.
    bool call(GlEntryProc entry, std::initializer_list<GLuint> words) const {
        GLuint* args = (GLuint*)stackTop() - words.size();
        memcpy(args, words.begin(), words.size() * sizeof(GLuint));
        struct sigaction fault = {}, before;
        fault.sa_handler = [](int) { siglongjmp(faulted, 1); };
        sigaction(SIGSEGV, &fault, &before);
        if (sigsetjmp(faulted, 1)) {
            sigaction(SIGSEGV, &before, nullptr);
            return false;
        }
        __asm__ volatile("movl %%esp, %%esi\n\t"
                         "movl %0, %%esp\n\t"
                         "call *%1\n\t"
                         "movl %%esi, %%esp"
                         :
                         : "r"(args), "r"(entry)
                         : "eax", "ecx", "edx", "esi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4",
                           "xmm5", "xmm6", "xmm7");
        sigaction(SIGSEGV, &before, nullptr);
        return true;
    }
    static sigjmp_buf faulted;
};
sigjmp_buf Guarded::faulted;

GLuint word(GLfloat f) {
    GLuint w;
    memcpy(&w, &f, 4);
    return w;
}

// Each generated entry reads its own argument words (and the words of its
// vector) and nothing above them: called with them the last readable words
// below a guard page, each stores what it was given (a read past them
// faults). In feedback, whose gather bits take every attribute, and past a
// full cache (the C++ entry's flush then runs on that stack).
TEST(GeneratedEntries, ReadNothingPastTheirArguments) {
    __glGeneratedEntriesOff = 0;
    Target t(true, SIZE);  // window coordinates
    t.draw([] { script(GL_POINTS); });  // fills the cache: the entries are made
    const GlThreadState* ts = __glThreadState();
    const uint8_t* code = ts->context->immediateCode;
    ASSERT_NE(code, nullptr);
    const auto slot = [&](int s) {
        const GlEntryProc p = ts->dispatch.entry[s - GL_FIRST_SLOT];
        EXPECT_TRUE((const uint8_t*)p >= code && (const uint8_t*)p < code + 4096) << s;
        return p;
    };
    const Guarded g(1 << 20);  // room for the C++ entries' flushes
    int faulted = 0;  // the first slot whose entry faulted
    const auto call = [&](int s, std::initializer_list<GLuint> args) {
        if (!faulted && !g.call(slot(s), args)) faulted = s;
    };
    const auto words = feedback([&] {
        glBegin(GL_POINTS);
        for (int i = 0; i < 40; i++) {  // past a full cache
            call(GL_SLOT_Color4f, {word(0.25f), word(0.5f), word(0.75f), word(0.125f)});
            call(GL_SLOT_TexCoord2f, {word(3.0f), word(-2.0f)});
            call(GL_SLOT_Normal3fv, {(GLuint)(uintptr_t)g.vector({0.5f, -1.0f, 2.0f})});
            call(GL_SLOT_Vertex2f, {word(1.0f), word(2.0f)});
            call(GL_SLOT_Color3f, {word(1.0f), word(0.5f), word(0.0f)});
            call(GL_SLOT_Vertex2fv, {(GLuint)(uintptr_t)g.vector({3.0f, 4.0f})});
            call(GL_SLOT_Vertex2i, {5u, 6u});
            call(GL_SLOT_Vertex3f, {word(7.0f), word(8.0f), word(0.5f)});
            call(GL_SLOT_Vertex3fv, {(GLuint)(uintptr_t)g.vector({9.0f, 10.0f, 0.25f})});
        }
        glEnd();
    });
    ASSERT_EQ(faulted, 0) << "the entry of this slot read past its arguments";
    // GL_POINT_TOKEN, window x, y, z, w, colour, texture coordinates: 13 words a point.
    ASSERT_EQ(words.size(), 40u * 5 * 13);
    const struct {
        GLfloat x, y, z;
        GLfloat color[4];
    } want[5] = {
        {1, 2, 0.0f, {0.25f, 0.5f, 0.75f, 0.125f}},
        {3, 4, 0.0f, {1, 0.5f, 0, 1}},
        {5, 6, 0.0f, {1, 0.5f, 0, 1}},
        {7, 8, 0.5f, {1, 0.5f, 0, 1}},
        {9, 10, 0.25f, {1, 0.5f, 0, 1}},
    };
    for (size_t p = 0; p < words.size() / 13; p++) {
        const GLfloat* w = &words[p * 13];
        const auto& v = want[p % 5];
        EXPECT_EQ(w[1], v.x) << p;
        EXPECT_EQ(w[2], v.y) << p;
        EXPECT_NEAR(w[3], 0.5f - 0.5f * v.z, 1e-6) << p;  // glOrtho(..., -1, 1), the default depth range
        EXPECT_EQ(w[4], 1.0f) << p;
        for (int c = 0; c < 4; c++) EXPECT_NEAR(w[5 + c], v.color[c], 1e-6) << p;
        EXPECT_EQ(w[9], 3.0f) << p;
        EXPECT_EQ(w[10], -2.0f) << p;
        EXPECT_EQ(w[11], 0.0f) << p;
        EXPECT_EQ(w[12], 1.0f) << p;
    }
    GLfloat normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(std::vector<GLfloat>(normal, normal + 3), (std::vector<GLfloat>{0.5f, -1.0f, 2.0f}));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
