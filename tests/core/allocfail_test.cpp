// Commands that allocate, with each of their first allocations failing in
// turn: either the command takes effect whole and records nothing, or it
// records GL_OUT_OF_MEMORY and the state it sets reads back as before.
#include <gtest/gtest.h>
#include <string.h>
#include <functional>
#include <vector>
#include "glfixture.h"

namespace {

// One command under test: setup runs on each fresh context before state is first read, call is the
// command whose allocations are made to fail, and state reads back what call changes as one flat
// float vector so runs can be compared directly.
struct AllocCase {
    const char* what;
    std::function<void()> setup, call;
    std::function<std::vector<GLfloat>()> state;  // what the call sets, read back
};

// Reads each pname into its own 16-float slot, the most one glGetFloatv query writes, so every
// pname adds exactly 16 entries; the zero fill keeps unwritten tail slots equal between runs.
std::vector<GLfloat> floats(std::initializer_list<GLenum> pnames) {
    std::vector<GLfloat> out;
    for (GLenum p : pnames) {
        GLfloat v[16] = {};
        glGetFloatv(p, v);
        out.insert(out.end(), v, v + 16);
    }
    return out;
}

// Returns the map's entries followed by its size, so a 16-entry map gives 17 floats with 16 last.
// Entries are queried only when the size is positive; otherwise the vector holds just the size.
std::vector<GLfloat> pixelMap(GLenum map, GLenum sizeName) {
    GLint n = 0;
    glGetIntegerv(sizeName, &n);
    std::vector<GLfloat> v((size_t)(n > 0 ? n : 0) + 1, -1.0f);
    if (n > 0) glGetPixelMapfv(map, v.data());
    v.back() = (GLfloat)n;
    return v;
}

// Returns the coefficients, then the two order values, then the four domain values. The caller
// passes the coefficient count: Map1f below sets 5 points of 3 coordinates (15), and Map2f sets 3
// by 2 points of one index value each (6).
std::vector<GLfloat> evalMap(GLenum target, int coefficients) {
    GLint order[2] = {};
    glGetMapiv(target, GL_ORDER, order);
    // Filled with -1 so coefficients the query leaves unwritten stay distinct from stored ones.
    std::vector<GLfloat> v((size_t)coefficients, -1.0f);
    glGetMapfv(target, GL_COEFF, v.data());
    v.push_back((GLfloat)order[0]), v.push_back((GLfloat)order[1]);
    GLfloat domain[4] = {};
    glGetMapfv(target, GL_DOMAIN, domain);
    v.insert(v.end(), domain, domain + 4);
    return v;
}

// Width, height and component count of one texture level; each starts at -1 so a query that writes
// nothing still yields a comparable value.
std::vector<GLfloat> level(GLenum target, GLint lvl) {
    std::vector<GLfloat> v;
    for (GLenum p : {GL_TEXTURE_WIDTH, GL_TEXTURE_HEIGHT, GL_TEXTURE_COMPONENTS}) {
        GLint x = -1;
        glGetTexLevelParameteriv(target, lvl, p, &x);
        v.push_back((GLfloat)x);
    }
    return v;
}

// Only the first 22 values are set; aggregate initialisation leaves the rest zero.
const GLfloat kPoints[64] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
const GLubyte kTexels[4 * 64 * 64] = {1, 2, 3, 4};

const std::vector<AllocCase>& cases() {
    static const std::vector<AllocCase> c = {
        {"PixelMapfv", [] {}, [] { glPixelMapfv(GL_PIXEL_MAP_I_TO_R, 16, kPoints); },
         [] { return pixelMap(GL_PIXEL_MAP_I_TO_R, GL_PIXEL_MAP_I_TO_R_SIZE); }},
        {"PixelMapuiv", [] {}, [] { static const GLuint v[8] = {5, 6, 7}; glPixelMapuiv(GL_PIXEL_MAP_S_TO_S, 8, v); },
         [] { return pixelMap(GL_PIXEL_MAP_S_TO_S, GL_PIXEL_MAP_S_TO_S_SIZE); }},
        {"Map1f", [] {}, [] { glMap1f(GL_MAP1_VERTEX_3, 0, 2, 3, 5, kPoints); },
         [] { return evalMap(GL_MAP1_VERTEX_3, 15); }},
        {"Map2f", [] {}, [] { glMap2f(GL_MAP2_INDEX, 1, 2, 1, 3, 3, 4, 3, 2, kPoints); },
         [] { return evalMap(GL_MAP2_INDEX, 6); }},
        {"TexImage2D", [] {},
         [] { glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA, 32, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels); },
         [] { return level(GL_TEXTURE_2D, 1); }},
        {"TexImage1D", [] {},
         [] { glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels); },
         [] { return level(GL_TEXTURE_1D, 0); }},
        {"BindTexture of a new name", [] {}, [] { glBindTexture(GL_TEXTURE_2D, 77); },
         [] { return floats({GL_TEXTURE_BINDING_2D}); }},
        {"ColorTableEXT", [] {},
         [] { glColorTableEXT(GL_TEXTURE_2D, GL_RGBA, 64, GL_RGBA, GL_UNSIGNED_BYTE, kTexels); },
         [] {
             GLint width = -1;
             glGetColorTableParameterivEXT(GL_TEXTURE_2D, GL_COLOR_TABLE_WIDTH_EXT, &width);
             return std::vector<GLfloat>{(GLfloat)width};
         }},
        {"Bitmap of unpacked rows",
         [] {
             glPixelStorei(GL_UNPACK_LSB_FIRST, 1);
             glRasterPos2f(0.25f, 0.5f);
         },
         [] { glBitmap(16, 8, 0, 0, 3, 4, kTexels); },
         [] { return floats({GL_CURRENT_RASTER_POSITION}); }},
        {"PushAttrib", [] {}, [] { glPushAttrib(GL_ALL_ATTRIB_BITS); }, [] { return floats({GL_ATTRIB_STACK_DEPTH}); }},
        {"PushClientAttrib", [] {}, [] { glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS); },
         [] { return floats({GL_CLIENT_ATTRIB_STACK_DEPTH}); }},
        {"NewList and EndList", [] {},
         [] {
             glNewList(5, GL_COMPILE);
             glLineWidth(3);
             glEndList();
         },
         [] { return std::vector<GLfloat>{(GLfloat)glIsList(5)}; }},
        {"GenLists", [] {}, [] { glGenLists(4); }, [] { return std::vector<GLfloat>{(GLfloat)glIsList(1)}; }},
    };
    return c;
}

// Drains every recorded error flag, not just the first, so a run recording GL_OUT_OF_MEMORY plus
// any other error fails the comparison, and the next run starts with no flags set.
std::vector<GLenum> takeErrors() {
    std::vector<GLenum> e;
    for (GLenum x; (x = glGetError()) != GL_NO_ERROR;) e.push_back(x);
    return e;
}

}  // namespace

// For each case, one clean run gives the expected final state; then twelve runs pass n from 0 to
// 11 to gltestFailAllocationAfter, each on a fresh context so no run inherits another's state.
TEST(AllocationFailure, CommandsTakeEffectWholeOrRecordOutOfMemory) {
    for (const AllocCase& c : cases()) {
        // What the call sets when nothing fails.
        GlContext* gc = gltestCreateCurrent(true);
        ASSERT_NE(gc, nullptr);
        c.setup();
        c.call();
        // The reference run must record no error, otherwise done would not be the command's whole
        // effect.
        ASSERT_EQ(takeErrors(), std::vector<GLenum>{}) << c.what;
        const std::vector<GLfloat> done = c.state();
        gltestDestroyCurrent(gc);
        for (int n = 0; n < 12; n++) {
            gc = gltestCreateCurrent(true);
            ASSERT_NE(gc, nullptr);
            c.setup();
            // Read after setup, so before already holds setup's effects, such as the raster
            // position set in the Bitmap case.
            const std::vector<GLfloat> before = c.state();
            gltestFailAllocationAfter(n);
            c.call();
            // Set back to -1 before errors and state are read, so the read-back queries run with
            // allocation failure switched off.
            gltestFailAllocationAfter(-1);
            const std::vector<GLenum> errors = takeErrors();
            const std::vector<GLfloat> after = c.state();
            // No error means the call must have finished completely, matching the reference run.
            if (errors.empty()) {
                EXPECT_EQ(after, done) << c.what << ", allocation " << n << " failing: no error, partly done";
            } else {
                // An error must be exactly one GL_OUT_OF_MEMORY, and the state the call sets must
                // read back unchanged from before.
                EXPECT_EQ(errors, std::vector<GLenum>{GL_OUT_OF_MEMORY}) << c.what << ", allocation " << n;
                EXPECT_EQ(after, before) << c.what << ", allocation " << n << " failing: state changed";
            }
            gltestDestroyCurrent(gc);
            // Ends the whole test at the first failed expectation instead of going on through
            // later counts and cases.
            if (HasFailure()) return;
        }
    }
}
