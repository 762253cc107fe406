// Float parameters with a range meet not-a-number and the infinities: a value
// outside the range (a NaN of either sign is outside every range) records
// GL_INVALID_VALUE and changes nothing, immediately and from a display list;
// a value the command clamps reads back within the range.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <functional>
#include <limits>
#include <string>
#include <vector>
#include "glfixture.h"

namespace {

// Drives float-taking GL commands through tables of setter and getter pairs, then compares what
// each getter reads back. The first test seeds each parameter in rangeCases() with 2.0. It then
// sends every kOutside value directly, or from a display list compiled with GL_COMPILE or
// GL_COMPILE_AND_EXECUTE, and compares the readback bit for bit through bits(). bounded() uses the
// case label to decide whether +inf counts as outside. The second test reads clamped state through
// per-command getters, and the third feeds odd floats to integer-valued state, drains the setters'
// errors and requires that the later reads record none.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A NaN whose sign bit is set.
float negativeNaN() { return -kNaN; }

// set writes one float and get returns only the first component read back; what labels failures
// and is also the text bounded() searches.
struct RangeCase {
    const char* what;
    std::function<void(GLfloat)> set;
    std::function<GLfloat()> get;
};

// Every light case in the table uses GL_LIGHT1, so this reads that light and returns component 0
// of a zeroed four-slot buffer.
GLfloat lightf(GLenum pname) {
    GLfloat v[4] = {};
    glGetLightfv(GL_LIGHT1, pname, v);
    return v[0];
}

// The function-local static is built once on first call, so every test shares the same vector and
// its lambdas through the returned reference.
const std::vector<RangeCase>& rangeCases() {
    static const std::vector<RangeCase> c = {
        {"Materialf shininess", [](GLfloat v) { glMaterialf(GL_FRONT, GL_SHININESS, v); },
         [] {
             GLfloat v[4] = {};
             // GL_FRONT is read here and GL_BACK below, matching the face each shininess setter
             // writes, so the two cases check different state.
             glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
             return v[0];
         }},
        {"Materialfv shininess", [](GLfloat v) { glMaterialfv(GL_BACK, GL_SHININESS, &v); },
         [] {
             GLfloat v[4] = {};
             glGetMaterialfv(GL_BACK, GL_SHININESS, v);
             return v[0];
         }},
        {"Lightf spot exponent", [](GLfloat v) { glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, v); },
         [] { return lightf(GL_SPOT_EXPONENT); }},
        {"Lightfv spot exponent", [](GLfloat v) { glLightfv(GL_LIGHT1, GL_SPOT_EXPONENT, &v); },
         [] { return lightf(GL_SPOT_EXPONENT); }},
        {"Lightf spot cutoff", [](GLfloat v) { glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, v); },
         [] { return lightf(GL_SPOT_CUTOFF); }},
        {"Lightf constant attenuation", [](GLfloat v) { glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, v); },
         [] { return lightf(GL_CONSTANT_ATTENUATION); }},
        {"Lightf linear attenuation", [](GLfloat v) { glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, v); },
         [] { return lightf(GL_LINEAR_ATTENUATION); }},
        {"Lightfv quadratic attenuation", [](GLfloat v) { glLightfv(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, &v); },
         [] { return lightf(GL_QUADRATIC_ATTENUATION); }},
        {"Fogf density", [](GLfloat v) { glFogf(GL_FOG_DENSITY, v); },
         [] {
             // Zero-initialised so that a getter that writes nothing reads back as 0, which then
             // fails the bit comparison with 2.0.
             GLfloat v = 0;
             glGetFloatv(GL_FOG_DENSITY, &v);
             return v;
         }},
        {"Fogfv density", [](GLfloat v) { glFogfv(GL_FOG_DENSITY, &v); },
         [] {
             GLfloat v = 0;
             glGetFloatv(GL_FOG_DENSITY, &v);
             return v;
         }},
        {"LineWidth", [](GLfloat v) { glLineWidth(v); },
         [] {
             GLfloat v = 0;
             glGetFloatv(GL_LINE_WIDTH, &v);
             return v;
         }},
        {"PointSize", [](GLfloat v) { glPointSize(v); },
         [] {
             GLfloat v = 0;
             glGetFloatv(GL_POINT_SIZE, &v);
             return v;
         }},
    };
    return c;
}

// Outside every range above; the infinities outside the bounded ones.
struct Outside {
    const char* name;
    float value;
    bool boundedOnly;  // above an upper bound: not outside [0, infinity)
};
// The three entries flagged false are tried on every case; +inf only on cases bounded() accepts.
// For example "Lightf spot cutoff" gets all four values and "Fogf density" gets three.
const Outside kOutside[] = {
    {"NaN", kNaN, false}, {"negative NaN", negativeNaN(), false}, {"-inf", -kInf, false}, {"+inf", kInf, true}};

// The match is on substrings of the label, so renaming a case can silently move it between the
// bounded and unbounded groups.
bool bounded(const RangeCase& c) {
    const std::string w = c.what;
    return w.find("shininess") != std::string::npos || w.find("spot") != std::string::npos;
}

// Copying the raw bits lets NaN be compared by pattern, since NaN never equals itself under ==.
// For example, 2.0f gives "0x40000000", which fits the 16-byte buffer with room to spare.
std::string bits(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    char s[16];
    snprintf(s, sizeof s, "0x%08X", u);
    return s;
}

// The empty subclass gives these tests their own gtest suite name while reusing
// GltestContextTest's setup.
struct FloatParameters : GltestContextTest {};

}  // namespace

TEST_F(FloatParameters, ValuesOutsideAFloatRangeAreInvalidValue) {
    for (const RangeCase& c : rangeCases()) {
        for (const Outside& o : kOutside) {
            if (o.boundedOnly && !bounded(c)) continue;
            // Mode 0 means immediate execution; the nonzero modes go straight to glNewList, and
            // the later if (mode) tests rely on 0 meaning no list.
            for (GLenum mode : {0u, (GLenum)GL_COMPILE, (GLenum)GL_COMPILE_AND_EXECUTE}) {
                const std::string what = std::string(c.what) + " " + o.name + (mode ? ", from a list" : "");
                // 2.0 lies inside every range here, so any change to the state is visible. ASSERT
                // stops the test if even the seed fails, since the later checks would then mean
                // nothing.
                c.set(2.0f);
                ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
                // List name 1 is reused on each pass; glNewList replaces its previous contents.
                if (mode) glNewList(1, mode);
                c.set(o.value);
                if (mode) {
                    glEndList();
                    if (mode == GL_COMPILE_AND_EXECUTE) {
                        EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_VALUE) << what << " at once";
                    }
                    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
                    glCallList(1);
                }
                EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_VALUE) << what;
                EXPECT_EQ(bits(c.get()), bits(2.0f)) << what << ": the value stays";
            }
        }
    }
}

TEST_F(FloatParameters, ClampedParametersHoldEveryValueInTheirRange) {
    // pname and count serve glGetDoublev, and lo and hi are inclusive bounds. Entries with pname 0
    // are read instead by the label-chosen getters below.
    struct Clamped {
        const char* what;
        std::function<void(GLfloat)> set;
        GLenum pname;
        int count;
        double lo, hi;
    };
    const Clamped cases[] = {
        {"ClearColor", [](GLfloat v) { glClearColor(v, v, v, v); }, GL_COLOR_CLEAR_VALUE, 4, 0, 1},
        {"ClearDepth", [](GLfloat v) { glClearDepth(v); }, GL_DEPTH_CLEAR_VALUE, 1, 0, 1},
        {"ClearAccum", [](GLfloat v) { glClearAccum(v, v, v, v); }, GL_ACCUM_CLEAR_VALUE, 4, -1, 1},
        {"DepthRange", [](GLfloat v) { glDepthRange(v, v); }, GL_DEPTH_RANGE, 2, 0, 1},
        {"DepthRange far", [](GLfloat v) { glDepthRange(0.5, v); }, GL_DEPTH_RANGE, 2, 0, 1},
        {"AlphaFunc", [](GLfloat v) { glAlphaFunc(GL_LESS, v); }, GL_ALPHA_TEST_REF, 1, 0, 1},
        {"Fogfv colour",
         [](GLfloat v) {
             const GLfloat c[4] = {v, v, v, v};
             glFogfv(GL_FOG_COLOR, c);
         },
         GL_FOG_COLOR, 4, 0, 1},
        {"TexEnvfv colour",
         [](GLfloat v) {
             const GLfloat c[4] = {v, v, v, v};
             glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
         },
         0, 4, 0, 1},
        {"TexParameterf priority", [](GLfloat v) { glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, v); }, 0, 1,
         0, 1},
        {"TexParameterfv border colour",
         [](GLfloat v) {
             const GLfloat c[4] = {v, v, v, v};
             glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, c);
         },
         0, 4, 0, 1},
        {"PixelMapfv colour map", [](GLfloat v) { glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 1, &v); }, 0, 1, 0, 1},
    };
    for (const Clamped& c : cases) {
        // Besides NaN and the infinities, ±3.4e38f lies near the float limits; each value must
        // land inside [lo, hi] with no error recorded.
        for (float v : {kNaN, negativeNaN(), kInf, -kInf, 3.4e38f, -3.4e38f}) {
            const std::string what = std::string(c.what) + " " + bits(v);
            c.set(v);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
            GLdouble got[4] = {};
            const std::string w = c.what;
            // find(...) == 0 means the label starts with that text, which selects the getter for
            // commands whose state glGetDoublev is not asked for.
            if (w.find("TexEnv") == 0) {
                GLfloat f[4];
                glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, f);
                for (int i = 0; i < 4; i++) got[i] = f[i];
            } else if (w.find("TexParameterf priority") == 0) {
                GLfloat f[4];
                glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, f);
                got[0] = f[0];
            } else if (w.find("TexParameterfv") == 0) {
                GLfloat f[4];
                glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, f);
                for (int i = 0; i < 4; i++) got[i] = f[i];
            } else if (w.find("PixelMapfv") == 0) {
                GLfloat f[1];
                glGetPixelMapfv(GL_PIXEL_MAP_R_TO_R, f);
                got[0] = f[0];
            } else {
                glGetDoublev(c.pname, got);
            }
            // A NaN component fails both comparisons, so a NaN read back fails the expectation.
            for (int i = 0; i < c.count; i++)
                EXPECT_TRUE(got[i] >= c.lo && got[i] <= c.hi) << what << ": component " << i << " " << got[i];
        }
}
}

// Floats that stand for integers (enums, indices, settings) and float state
// read as integers: any float, NaN and the infinities included, converts to
// a defined integer.
TEST_F(FloatParameters, FloatsReadAsIntegersConvertWhateverTheirValue) {
    for (float v : {kNaN, negativeNaN(), kInf, -kInf, 3.4e38f, -3.4e38f, 1.6e31f, -3.4359738e10f}) {
        glFogf(GL_FOG_MODE, v);
        // None of these values names a fog mode, so the command is rejected as an enum error.
        EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_ENUM) << bits(v);
        glFogf(GL_FOG_INDEX, v);
        glClearIndex(v);
        glCullParameterfvQTA(0x6403, &v);  // the array batch setting
        glIndexFuncQTA(GL_LESS, v);
        glFogf(GL_FOG_START, v);
        glPolygonOffset(v, v);
        glPixelZoom(v, v);
        glPixelTransferf(GL_RED_BIAS, v);
        glRasterPos4f(v, v, v, v);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, v);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, v);
        glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, v);
        while (glGetError() != GL_NO_ERROR) {
        }
        for (GLenum pname : {GL_FOG_START, GL_FOG_INDEX, GL_INDEX_CLEAR_VALUE, GL_POLYGON_OFFSET_FACTOR,
                             GL_POLYGON_OFFSET_UNITS, GL_ZOOM_X, GL_RED_BIAS, GL_CURRENT_RASTER_POSITION,
                             GL_INDEX_TEST_REF_QTA, GL_CURRENT_RASTER_DISTANCE}) {
            GLint i[4] = {};
            GLboolean b[4] = {};
            glGetIntegerv(pname, i);
            glGetBooleanv(pname, b);
        }
        GLint color[4];
        // The colour components are read back as integers, which puts NaN and the infinities
        // through the same conversion.
        glColor4f(v, v, v, v);
        glGetIntegerv(GL_CURRENT_COLOR, color);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << bits(v);
    }
}
