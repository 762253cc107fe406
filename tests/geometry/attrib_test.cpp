// Current attribute entries (all 84 forms), the begin/end protocol and the
// vertex entries' object coordinates.
#include <limits.h>
#include <math.h>
#include "geomtest.h"

namespace {

// GL 1.1 conversions of colour and normal components.
double unit(GLubyte c) { return c / 255.0; }
// Signed bytes map onto [-1, 1] with both ends reached: 127 gives (254 + 1) / 255 = 1 and -128
// gives (-256 + 1) / 255 = -1, while 0 gives 1/255 rather than 0.
double unit(GLbyte c) { return (2.0 * c + 1) / 255.0; }
// Unsigned shorts divide by their maximum, so 65535 gives exactly 1 and 300 gives 300 / 65535.
double unit(GLushort c) { return c / 65535.0; }
double unit(GLshort c) { return (2.0 * c + 1) / 65535.0; }
// The divisor is 2^32 - 1, so UINT_MAX gives 1; the signed form below maps INT_MIN to -1 and
// INT_MAX to 1 by the same rule as bytes.
double unit(GLuint c) { return c / 4294967295.0; }
double unit(GLint c) { return (2.0 * c + 1) / 4294967295.0; }
// Float components are expected unchanged, with no clamping, so the sample 2.0f stays 2.0.
double unit(GLfloat c) { return c; }
// Doubles are expected after rounding to float, because the current state holds GLfloat; 0.1 is
// therefore compared as the float nearest 0.1, not as the double.
double unit(GLdouble c) { return (float)c; }

// Selects which array of the context's current state the loop reads back after the call.
enum Field { COLOR, INDEX, NORMAL, TEXCOORD };
// One entry point under test: its name for failure messages, a call that issues it with the sample
// values, and the components expected in the current state.
struct AttribCase {
    std::string name;
    Field field;
    std::function<void()> call;
    // Four values for colour, normal and texture coordinate cases and one for index cases; the
    // check below compares only three for a normal.
    std::vector<double> want;
};

// Four sample components per GL type, indexed by the entry point's argument position; the vector
// forms pass this array itself, so its order is the argument order.
template <class T>
struct Values {
    static const T v[4];
};
template <> const GLbyte Values<GLbyte>::v[4] = {127, -128, 0, 5};
template <> const GLubyte Values<GLubyte>::v[4] = {255, 0, 128, 7};
template <> const GLshort Values<GLshort>::v[4] = {32767, -32768, 0, 100};
template <> const GLushort Values<GLushort>::v[4] = {65535, 0, 1, 300};
// The extremes exercise both ends of the signed conversion: unit(INT_MIN) is exactly -1, and -1
// itself gives (-2 + 1) / (2^32 - 1), a tiny negative value.
template <> const GLint Values<GLint>::v[4] = {INT_MAX, INT_MIN, 0, -1};
template <> const GLuint Values<GLuint>::v[4] = {UINT_MAX, 0, 1, 12345};
template <> const GLfloat Values<GLfloat>::v[4] = {2.0f, -1.0f, 0.5f, 0.25f};
template <> const GLdouble Values<GLdouble>::v[4] = {0.1, -3.5, 1e10, 0.3};

// Converts the first n samples with unit() and pads to four with fill; colours pad with 1 so a
// Color3 call leaves alpha at 1, and normals pad with 0, which is never compared.
template <class T>
std::vector<double> units(int n, double fill) {
    std::vector<double> r;
    for (int i = 0; i < n; i++) r.push_back(unit(Values<T>::v[i]));
    for (int i = n; i < 4; i++) r.push_back(fill);
    return r;
}
// Texture coordinates are not normalised: each sample is only rounded to float, and missing
// components take the defaults 0 for r and 1 for q. For example, byValue<GLint>(2) gives
// {2147483648, -2147483648, 0, 1} after float rounding.
template <class T>
std::vector<double> byValue(int n) {
    std::vector<double> r;
    for (int i = 0; i < n; i++) r.push_back((float)Values<T>::v[i]);
    for (int i = n; i < 4; i++) r.push_back(i == 3 ? 1.0 : 0.0);
    return r;
}

// Shorthand for the i-th sample of type T, used only inside the macros and undefined after the
// first test.
#define V(T, i) Values<T>::v[i]
// Expands to four entries per type: three and four components, each in scalar and vector form.
#define COLOR_FORMS(T, s)                                                                                         \
    {"Color3" #s, COLOR, [] { glColor3##s(V(T, 0), V(T, 1), V(T, 2)); }, units<T>(3, 1.0)},                      \
    {"Color3" #s "v", COLOR, [] { glColor3##s##v(Values<T>::v); }, units<T>(3, 1.0)},                             \
    {"Color4" #s, COLOR, [] { glColor4##s(V(T, 0), V(T, 1), V(T, 2), V(T, 3)); }, units<T>(4, 1.0)},             \
    {"Color4" #s "v", COLOR, [] { glColor4##s##v(Values<T>::v); }, units<T>(4, 1.0)},
// Expands to two entries per type, scalar and vector, each comparing three components.
#define NORMAL_FORMS(T, s)                                                                   \
    {"Normal3" #s, NORMAL, [] { glNormal3##s(V(T, 0), V(T, 1), V(T, 2)); }, units<T>(3, 0)}, \
    {"Normal3" #s "v", NORMAL, [] { glNormal3##s##v(Values<T>::v); }, units<T>(3, 0)},
// Index entries use sample 1 (-1.0f, -3.5, INT_MIN, -32768 or 0) and expect it as a plain float
// with no normalising; the vector form passes the address of that sample.
#define INDEX_FORMS(T, s)                                                                                      \
    {"Index" #s, INDEX, [] { glIndex##s(V(T, 1)); }, {(double)(float)V(T, 1)}},                               \
    {"Index" #s "v", INDEX, [] { glIndex##s##v(&Values<T>::v[1]); }, {(double)(float)V(T, 1)}},
// Expands to eight entries per type: one to four components, each in scalar and vector form.
#define TEX_FORMS(T, s)                                                                                             \
    {"TexCoord1" #s, TEXCOORD, [] { glTexCoord1##s(V(T, 0)); }, byValue<T>(1)},                                      \
    {"TexCoord2" #s, TEXCOORD, [] { glTexCoord2##s(V(T, 0), V(T, 1)); }, byValue<T>(2)},                             \
    {"TexCoord3" #s, TEXCOORD, [] { glTexCoord3##s(V(T, 0), V(T, 1), V(T, 2)); }, byValue<T>(3)},                    \
    {"TexCoord4" #s, TEXCOORD, [] { glTexCoord4##s(V(T, 0), V(T, 1), V(T, 2), V(T, 3)); }, byValue<T>(4)},           \
    {"TexCoord1" #s "v", TEXCOORD, [] { glTexCoord1##s##v(Values<T>::v); }, byValue<T>(1)},                          \
    {"TexCoord2" #s "v", TEXCOORD, [] { glTexCoord2##s##v(Values<T>::v); }, byValue<T>(2)},                          \
    {"TexCoord3" #s "v", TEXCOORD, [] { glTexCoord3##s##v(Values<T>::v); }, byValue<T>(3)},                          \
    {"TexCoord4" #s "v", TEXCOORD, [] { glTexCoord4##s##v(Values<T>::v); }, byValue<T>(4)},

TEST_F(GeomTest, AllAttributeFormsConvert) {
    // The count is 8 colour types × 4 + 5 normal types × 2 + 5 index types × 2 + 4 texture types ×
    // 8 = 32 + 10 + 10 + 32 = 84.
    const AttribCase cases[] = {
        COLOR_FORMS(GLbyte, b) COLOR_FORMS(GLdouble, d) COLOR_FORMS(GLfloat, f) COLOR_FORMS(GLint, i)
        COLOR_FORMS(GLshort, s) COLOR_FORMS(GLubyte, ub) COLOR_FORMS(GLuint, ui) COLOR_FORMS(GLushort, us)
        NORMAL_FORMS(GLbyte, b) NORMAL_FORMS(GLdouble, d) NORMAL_FORMS(GLfloat, f) NORMAL_FORMS(GLint, i)
        NORMAL_FORMS(GLshort, s)
        INDEX_FORMS(GLdouble, d) INDEX_FORMS(GLfloat, f) INDEX_FORMS(GLint, i) INDEX_FORMS(GLshort, s)
        INDEX_FORMS(GLubyte, ub)
        TEX_FORMS(GLdouble, d) TEX_FORMS(GLfloat, f) TEX_FORMS(GLint, i) TEX_FORMS(GLshort, s)
    };
    // Catches a form dropped from or added to the macro lists above.
    EXPECT_EQ(sizeof cases / sizeof cases[0], 84u);
    for (const AttribCase& c : cases) {
        // Legal between glBegin and glEnd, and no error.
        glBegin(GL_POINTS);
        c.call();
        glEnd();
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << c.name;
        // The index is a single float, so its address serves as a one-element array; the other
        // fields are arrays in the current state.
        const GLfloat* got = c.field == COLOR    ? gc->current.color
                             : c.field == INDEX  ? &gc->current.index
                             : c.field == NORMAL ? gc->current.normal
                                                 : gc->current.texCoord;
        // A normal case's want has a padding fourth value, so only three components are compared;
        // every other case compares all of want (one for an index, four otherwise).
        const size_t n = c.field == NORMAL ? 3 : c.want.size();
        for (size_t i = 0; i < n; i++)
            EXPECT_NEAR(got[i], c.want[i], fabs(c.want[i]) * 2e-7 + 1e-9) << c.name << " component " << i;
    }
}
#undef V

// The scaled colour: clamped to [0, 1], times the colour buffer's maxima.
TEST_F(GeomTest, ScaledColorClampsAndScales) {
    // The stored colour keeps out-of-range components; only the scaled copy is clamped.
    glColor4f(2.0f, -1.0f, 0.5f, 1.0f);
    EXPECT_EQ(gc->current.color[0], 2.0f);
    EXPECT_EQ(gc->current.color[1], -1.0f);
    // Traced through the rule, 2.0 clamps to the full scale, -1.0 to 0, 0.5 to half the scale, and
    // 1.0 to exactly the scale.
    const GLfloat* scale = gc->constants.previousColorMax;
    EXPECT_EQ(gc->current.scaledColor[0], scale[0]);
    EXPECT_EQ(gc->current.scaledColor[1], 0.0f);
    EXPECT_EQ(gc->current.scaledColor[2], 0.5f * scale[2]);
    EXPECT_EQ(gc->current.scaledColor[3], scale[3]);
}

// Every component by the same rule, bit for bit: -0 and what lies below 0
// give +0, 1 and above the full scale, not a number stays one.
TEST_F(GeomTest, ScaledColorOfBoundsAndSpecialValues) {
    // Each row mixes boundaries: 0.99999994f is the largest float below 1, 1.0000001f the smallest
    // above it, ±1e-45f round to the smallest denormals, and a NaN sits beside the infinities.
    const GLfloat values[][4] = {
        {-0.0f, 0.0f, 1.0f, 0.99999994f},  {1.0000001f, -1e-45f, 1e-45f, 0.5f},
        {INFINITY, -INFINITY, NAN, 0.25f}, {-2.0f, 3.0f, 0.1f, -0.0f},
    };
    const GLfloat* scale = gc->constants.previousColorMax;
    for (const auto& c : values) {
        glColor4fv(c);
        for (int i = 0; i < 4; i++) {
            // The same rule is evaluated in float: -0.0f satisfies <= 0 and gives +0.0f, and a NaN
            // fails both comparisons, so want becomes NaN times the scale, which is again NaN.
            const GLfloat want = c[i] <= 0.0f ? 0.0f : c[i] >= 1.0f ? scale[i] : c[i] * scale[i];
            const GLfloat got = gc->current.scaledColor[i];
            if (isnan(want)) {
                EXPECT_TRUE(isnan(got)) << "component " << i << " of " << c[0];
            } else {
                // memcmp compares the bits, so a stored -0 would fail here where EXPECT_EQ would
                // accept it.
                EXPECT_EQ(memcmp(&got, &want, 4), 0) << "component " << i << " of " << c[0] << ": " << got;
            }
        }
    }
}

// Each case gives the expected object coordinates, with missing z and w filled as 0 and 1, and the
// value the vertex flags must hold under the 0xC00 mask.
TEST_F(GeomTest, VertexFormsStoreObjectCoordinates) {
    const struct {
        const char* name;
        std::function<void()> call;
        float obj[4];
        // In these cases the masked value is 0x400 for two components, 0x800 for three and 0xC00
        // for four.
        GLuint size;
    } cases[] = {
        {"2i", [] { glVertex2i(3, 4); }, {3, 4, 0, 1}, 0x400},
        {"3d rounds", [] { glVertex3d(0.1, 0.2, 0.3); }, {0.1f, 0.2f, 0.3f, 1}, 0x800},
        {"4s", [] { glVertex4s(-1, 2, -3, 4); }, {-1, 2, -3, 4}, 0xC00},
        {"3fv", [] { const GLfloat v[3] = {5, 6, 7}; glVertex3fv(v); }, {5, 6, 7, 1}, 0x800},
    };
    // The vertex cache's first entry, or without the cache the first record.
    for (int cache = 1; cache >= 0; cache--) {
        // The first pass runs with cache set and passes 0, the second passes 1; the pass also
        // decides which record is read at the check below.
        GLfloat off = cache ? 0.0f : 1.0f;
        glCullParameterfvQTA(0x81AD, &off);
        for (const auto& c : cases) {
            glBegin(GL_LINE_STRIP);  // the first vertex stays in its record
            c.call();
            // The record is read while the primitive is still open, before glEnd.
            GlVertex* v = cache ? gc->vcache.entries : gc->vertexBuffer;
            for (int i = 0; i < 4; i++) EXPECT_EQ(v->obj[i], c.obj[i]) << c.name << " cache " << cache;
            // The "3d rounds" case uses EXPECT_EQ against 0.1f, so the double arguments must be
            // stored rounded to float.
            EXPECT_EQ(v->flags & 0xC00, c.size) << c.name << " cache " << cache;
            glEnd();
        }
    }
}

// Calls illegal between glBegin and glEnd record GL_INVALID_OPERATION and
// change nothing; glBegin inside glBegin keeps the open primitive.
TEST_F(GeomTest, BeginEndProtocol) {
    // No primitive is open, so glEnd alone is refused.
    glEnd();
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION);
    glMatrixMode(GL_PROJECTION);  // state 2: glEnd still refuses
    glEnd();
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION);
    glMatrixMode(GL_MODELVIEW);
    // GL_POLYGON + 1 is one past the last mode passed here; it fails with GL_INVALID_ENUM and
    // opens no primitive, so the glEnd that follows is refused again.
    glBegin(GL_POLYGON + 1);
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_ENUM);
    glEnd();
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION);

    const struct {
        const char* name;
        std::function<void()> call;
    } illegal[] = {
        {"begin", [] { glBegin(GL_POINTS); }},
        {"matrix mode", [] { glMatrixMode(GL_PROJECTION); }},
        {"load identity", [] { glLoadIdentity(); }},
        {"translate", [] { glTranslatef(1, 2, 3); }},
        {"push matrix", [] { glPushMatrix(); }},
        {"viewport", [] { glViewport(1, 1, 2, 2); }},
        {"depth range", [] { glDepthRange(0.5, 0.6); }},
        {"scissor", [] { glScissor(1, 1, 2, 2); }},
        {"clip plane", [] { GLdouble e[4] = {1, 2, 3, 4}; glClipPlane(GL_CLIP_PLANE0, e); }},
        {"render mode", [] { glRenderMode(GL_SELECT); }},
    };
    // Each refused call is made between the first and second vertex of an open triangle, inside a
    // feedback run.
    for (const auto& c : illegal) {
        auto got = feedback(GL_2D, [&] {
            glBegin(GL_TRIANGLES);
            glVertex2f(0, 0);
            c.call();
            glVertex2f(0.5f, 0);
            glVertex2f(0, 0.5f);
            glEnd();
        });
        EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION) << c.name;
        // The whole triangle still reaches feedback, so the refused call neither closed nor
        // restarted the primitive.
        EXPECT_EQ(got.size(), 8u) << c.name << ": the open primitive continues";
        // Each query checks the state one of the refused calls would have changed: matrix mode,
        // viewport width, stack depth, translation, clip plane and depth range.
        GLint mode, vp[4], depth;
        GLfloat m[16];
        GLdouble e[4], r[2];
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_VIEWPORT, vp);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glGetClipPlane(GL_CLIP_PLANE0, e);
        glGetDoublev(GL_DEPTH_RANGE, r);
        EXPECT_EQ(mode, GL_MODELVIEW) << c.name;
        // 64 is the fixture's viewport width, which the raster test below also relies on (centre x
        // 32).
        EXPECT_EQ(vp[2], 64) << c.name;
        EXPECT_EQ(depth, 1) << c.name;
        EXPECT_EQ(m[12], 0.0f) << c.name;
        EXPECT_EQ(e[0], 0.0) << c.name;
        EXPECT_EQ(r[0], 0.0) << c.name;
    }
}

}  // namespace

namespace {

// Reads the current raster position and compares all four components within 1e-5.
void expectRaster(const char* what, const float want[4]) {
    GLfloat p[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, p);
    for (int i = 0; i < 4; i++) EXPECT_NEAR(p[i], want[i], 1e-5) << what << " " << i;
}

TEST_F(GeomTest, RasterPositionState) {
    for (int inverted = 0; inverted < 2; inverted++) {
        // The same expectations must hold with the inverted setting off and then on.
        setInverted(inverted != 0);
        glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
        glTexCoord2f(3, 4);
        glRasterPos2i(0, 0);
        // Object (0, 0) maps to the centre of the 64 × 48 viewport, and z 0 maps to depth 0.5.
        const float centre[4] = {32, 24, 0.5f, 1};
        expectRaster("centre", centre);
        GLint valid = 0;
        glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        EXPECT_EQ(valid, 1);
        GLfloat c[4], t[4], d;
        glGetFloatv(GL_CURRENT_RASTER_COLOR, c);
        glGetFloatv(GL_CURRENT_RASTER_TEXTURE_COORDS, t);
        EXPECT_NEAR(c[1], 0.5f, 1e-6);
        EXPECT_EQ(t[0], 3.0f);
        EXPECT_EQ(t[1], 4.0f);
        // Corners land on the viewport edges; distance is measured in eye space.
        glRasterPos3f(-1, 1, 0.5f);
        // (-1, 1, 0.5) maps to window x 0, y 48 and depth (0.5 + 1) / 2 = 0.75.
        const float corner[4] = {0, 48, 0.75f, 1};
        expectRaster("corner", corner);
        glGetFloatv(GL_CURRENT_RASTER_DISTANCE, &d);
        // The eye distance of (-1, 1, 0.5) is sqrt(1 + 1 + 0.25) = 1.5.
        EXPECT_NEAR(d, sqrtf(2.25f), 1e-6);
        // Outside: invalid, and the position is kept.
        glColor3f(1, 0, 0);
        // x = 2 lies outside the clip volume, so the position is invalid and the last valid
        // position and colour are kept.
        glRasterPos4f(2, 0, 0, 1);
        glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        EXPECT_EQ(valid, 0);
        expectRaster("kept", corner);
        glGetFloatv(GL_CURRENT_RASTER_COLOR, c);
        // The raster colour stays at the earlier green of 0.5 even though the current colour is
        // now red.
        EXPECT_NEAR(c[1], 0.5f, 1e-6);
        // Inside glBegin/glEnd it is refused.
        glBegin(GL_POINTS);
        // Refused inside glBegin/glEnd, so the position stays invalid from the previous step.
        glRasterPos2f(0, 0);
        glEnd();
        EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION);
        glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        EXPECT_EQ(valid, 0);
    }
}

TEST_F(GeomTest, RasterPositionHitsInSelection) {
    GLuint buf[16];
    glSelectBuffer(16, buf);
    glRenderMode(GL_SELECT);
    // Name 3 is on the stack for both raster positions; only the valid one records a hit.
    glPushName(3);
    glRasterPos2f(2, 0);  // invalid: no hit
    glRasterPos2f(0, 0);
    // One hit record: buf[0] is its name count and buf[3], after the two depth words, is the name.
    EXPECT_EQ(glRenderMode(GL_RENDER), 1);
    EXPECT_EQ(buf[0], 1u);
    EXPECT_EQ(buf[3], 3u);
}

TEST_F(GeomTest, RectDrawsThroughQuads) {
    // With edge flags on and line mode, feedback holds each boundary edge as a line.
    glEdgeFlag(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // (-1, -1)–(0, 1) maps to window x 0..32 and y 0..48 in the 64 × 48 viewport.
    auto got = feedback(GL_2D, [] { glRecti(-1, -1, 0, 1); });
    // The outline of (-1,-1) (0,-1) (0,1) (-1,1) in window coordinates, the
    // diagonal hidden.
    const std::vector<float> want = {1799, 0, 48, 0, 0, 1794, 0, 0, 32, 0, 1794, 32, 0, 32, 48, 1794, 32, 48, 0, 48};
    EXPECT_EQ(got, want);
    const struct {
        const char* name;
        std::function<void()> call;
    } forms[] = {
        {"d", [] { glRectd(-1, -1, 0, 1); }},
        {"f", [] { glRectf(-1, -1, 0, 1); }},
        {"s", [] { glRects(-1, -1, 0, 1); }},
        {"dv", [] { GLdouble a[2] = {-1, -1}, b[2] = {0, 1}; glRectdv(a, b); }},
        {"fv", [] { GLfloat a[2] = {-1, -1}, b[2] = {0, 1}; glRectfv(a, b); }},
        {"iv", [] { GLint a[2] = {-1, -1}, b[2] = {0, 1}; glRectiv(a, b); }},
        {"sv", [] { GLshort a[2] = {-1, -1}, b[2] = {0, 1}; glRectsv(a, b); }},
    };
    // Every other form, scalar or vector, must produce identical feedback.
    for (const auto& f : forms) EXPECT_EQ(feedback(GL_2D, f.call), want) << f.name;
    // Swapping one axis winds clockwise (culled as a back face); swapping
    // both keeps it counter-clockwise.
    glEnable(GL_CULL_FACE);
    // Swapping x alone reverses the winding, so the rectangle is culled and feedback is empty.
    EXPECT_TRUE(feedback(GL_2D, [] { glRectf(0, -1, -1, 1); }).empty());
    // Only the size is compared, since the rectangle's edges may start from another corner.
    EXPECT_EQ(feedback(GL_2D, [] { glRectf(0, 1, -1, -1); }).size(), want.size());
    glDisable(GL_CULL_FACE);
    glBegin(GL_POINTS);
    // glRect is refused inside glBegin/glEnd.
    glRectf(0, 0, 1, 1);
    glEnd();
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION);
}

}  // namespace
