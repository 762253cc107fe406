// Evaluators: positions against a double Bernstein reference, attribute maps,
// automatic normals, grids and meshes, current values, map queries, errors.
#include <math.h>
#include <algorithm>
#include <array>
#include <set>
#include "geomtest.h"

namespace {

// ---- Double reference.

double binom(int n, int r) {
    // Builds C(n, r) multiplicatively so it stays exact for small values: for n = 4, r = 2 the
    // steps are 1·3/1 = 3, then 3·4/2 = 6.
    double c = 1;
    for (int i = 1; i <= r; i++) c = c * (n - r + i) / i;
    return c;
}
// B(m-1, r)(t) and its derivative in t.
double bern(int m, int r, double t) { return binom(m - 1, r) * pow(t, r) * pow(1 - t, m - 1 - r); }
// Derivative of a degree m−1 Bernstein basis in t: (m−1)·(B(m−2, r−1) − B(m−2, r)), where an
// out-of-range term counts as 0; order 1 is constant, so its derivative is 0.
double bernD(int m, int r, double t) {
    if (m == 1) return 0;
    const double a = r > 0 ? bern(m - 1, r - 1, t) : 0, b = r < m - 1 ? bern(m - 1, r, t) : 0;
    return (m - 1) * (a - b);
}

// Deterministic control values in [-0.4, 0.4].
float ctl(int n) { return (float)(((n * 7919 + 13) % 801) - 400) / 1000.0f; }

// Calls the thread's live table sees, with the current normal at each vertex.
struct Event {
    // The kind field is 0 for begin, 1 for vertex and 2 for end; mode is set only for begin.
    int kind;  // 0 begin, 1 vertex, 2 end
    GLenum mode;
    std::array<float, 4> v;
    // The normal is copied from the current state when the vertex call arrives, so it shows the
    // normal the evaluator set for that vertex.
    std::array<float, 3> normal;
};
// The hooks append to this vector; each Recorder points it at its own event list.
std::vector<Event>* events;
// Entries displaced by the hooks, in the order of hooked[], so each hook can forward to the real
// implementation.
GlEntryProc original[4];
const int hooked[4] = {GL_SLOT_Begin, GL_SLOT_End, GL_SLOT_Vertex3fv, GL_SLOT_Vertex4fv};
// Returns a reference into the calling thread's dispatch table, so assigning through it replaces
// the entry.
GlEntryProc& slotOf(int slot) { return __glThreadState()->dispatch.entry[slot - GL_FIRST_SLOT]; }
// A three-component vertex is recorded with w = 1.
void vertexEvent(const GLfloat* v, int n) {
    const GLfloat* nm = __glCurrentContext()->current.normal;
    events->push_back({1, 0, {v[0], v[1], v[2], n == 4 ? v[3] : 1.0f}, {nm[0], nm[1], nm[2]}});
}
// Each hook records and then forwards, so drawing and feedback are unchanged while a Recorder is
// active.
void GLIMM hookBegin(GLenum m) {
    events->push_back({0, m, {}, {}});
    ((decltype(&glBegin))original[0])(m);
}
void GLIMM hookEnd() {
    events->push_back({2, 0, {}, {}});
    ((decltype(&glEnd))original[1])();
}
void GLIMM hookVertex3(const GLfloat* v) {
    vertexEvent(v, 3);
    ((decltype(&glVertex3fv))original[2])(v);
}
void GLIMM hookVertex4(const GLfloat* v) {
    vertexEvent(v, 4);
    ((decltype(&glVertex4fv))original[3])(v);
}
// Installs the hooks on construction and restores the saved entries on destruction. Recorders must
// not overlap in time, because each one stores into the same globals.
struct Recorder {
    std::vector<Event> got;
    Recorder() {
        events = &got;
        const GlEntryProc hooks[4] = {(GlEntryProc)hookBegin, (GlEntryProc)hookEnd, (GlEntryProc)hookVertex3,
                                      (GlEntryProc)hookVertex4};
        // Each slot is saved before it is overwritten.
        for (int i = 0; i < 4; i++) original[i] = slotOf(hooked[i]), slotOf(hooked[i]) = hooks[i];
    }
    ~Recorder() {
        for (int i = 0; i < 4; i++) slotOf(hooked[i]) = original[i];
    }
};

// Grid parameter as the grid rule forms it.
float gridParam(int i, int n, float a, float b) { return i == n ? b : a + (float)i * ((b - a) / (float)n); }

class EvalTest : public GeomTest {
protected:
    void SetUp() override {
        GeomTest::SetUp();
        glViewport(0, 0, 1024, 1024);  // window x = (x / w + 1) * 512, y likewise, z = (z / w + 1) / 2
    }
    // Window position (x, y, z) and clip w of each feedback point record.
    static std::vector<std::array<double, 4>> points(const std::vector<GLfloat>& fb) {
        std::vector<std::array<double, 4>> out;
        // Walks GL_4D_COLOR_TEXTURE point records of 13 words (token, 4 position, 4 colour, 4
        // texture) and stops at the first word that is not a point token.
        for (size_t i = 0; i + 12 < fb.size() + 0 && fb[i] == (GLfloat)GL_POINT_TOKEN; i += 13)
            out.push_back({fb[i + 1], fb[i + 2], fb[i + 3], fb[i + 4]});
        return out;
    }
    static std::array<double, 4> window(const double p[4]) {
        // Mirrors the 1024 × 1024 viewport mapping: clip (0.5, 0, 0, 1) gives x 768, y 512, z 0.5,
        // and w is passed through.
        return {(p[0] / p[3] + 1) * 512, (p[1] / p[3] + 1) * 512, (p[2] / p[3] + 1) / 2, p[3]};
    }
};

TEST_F(EvalTest, Map1PositionsAreBernsteinForOrders1To30) {
    // Three- and four-component maps, each with and without padding floats between points, so the
    // stride is tested apart from the component count.
    const struct {
        GLenum target;
        int k, pad;
    } maps[] = {{GL_MAP1_VERTEX_3, 3, 0}, {GL_MAP1_VERTEX_3, 3, 2}, {GL_MAP1_VERTEX_4, 4, 0}, {GL_MAP1_VERTEX_4, 4, 3}};
    // The samples include both ends of the domain and points inside it.
    const float u1 = -1.5f, u2 = 2.5f;
    const float us[] = {-1.5f, -0.7f, 0.5f, 1.9f, 2.5f};
    for (const auto& m : maps) {
        glDisable(GL_MAP1_VERTEX_3), glDisable(GL_MAP1_VERTEX_4);
        glEnable(m.target);
        const int stride = m.k + m.pad;
        for (int order = 1; order <= 30; order++) {
            // Padding slots hold 99, so any read of a pad word would show up as a large error.
            std::vector<float> pts((size_t)stride * order, 99.0f);
            // The w components lie in [0.6, 1.4], keeping the division safe; the other values lie
            // in [-0.4, 0.4].
            for (int r = 0; r < order; r++)
                for (int c = 0; c < m.k; c++) pts[r * stride + c] = c == 3 ? 1.0f + ctl(r * 5 + order) : ctl(r * 4 + c + order);
            glMap1f(m.target, u1, u2, stride, order, pts.data());
            ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            auto got = points(feedback(GL_4D_COLOR_TEXTURE, [&] {
                glBegin(GL_POINTS);
                for (float u : us) glEvalCoord1f(u);
                glEnd();
            }));
            ASSERT_EQ(got.size(), 5u) << order;
            for (int s = 0; s < 5; s++) {
                // Normalised parameter: for u = 0.5 on [-1.5, 2.5], t = 2 / 4 = 0.5.
                const double t = ((double)us[s] - u1) / ((double)u2 - u1);
                // A three-component map has an implied w of 1; a four-component map accumulates
                // its own w.
                double p[4] = {0, 0, 0, m.k == 4 ? 0.0 : 1.0};
                for (int r = 0; r < order; r++)
                    for (int c = 0; c < m.k; c++) p[c] += bern(order, r, t) * pts[r * stride + c];
                const auto want = window(p);
                // Window x and y are scaled by 512, so they get 0.01; depth and w get 2e-5.
                for (int c = 0; c < 4; c++)
                    EXPECT_NEAR(got[s][c], want[c], c < 2 ? 0.01 : 2e-5) << m.target << " order " << order << " u " << us[s] << " c " << c;
            }
        }
    }
}

TEST_F(EvalTest, Map2PositionsAreBernsteinWithStrides) {
    // Points laid out v-major (ustride = k, vstride = k * uorder + pad), doubles and floats.
    const struct {
        GLenum target;
        int k, uorder, vorder, pad;
        bool doubles;
    } cases[] = {
        {GL_MAP2_VERTEX_3, 3, 1, 1, 0, false}, {GL_MAP2_VERTEX_3, 3, 2, 3, 1, false},
        {GL_MAP2_VERTEX_4, 4, 4, 1, 0, true},  {GL_MAP2_VERTEX_3, 3, 30, 2, 2, false},
        {GL_MAP2_VERTEX_4, 4, 3, 30, 0, false}, {GL_MAP2_VERTEX_3, 3, 12, 12, 5, true},
    };
    const float uv[][2] = {{0.25f, -1}, {0.25f, 3}, {0.6f, 0.1f}, {0.9f, 2.2f}, {1.0f, 3.0f}};
    for (const auto& c : cases) {
        glDisable(GL_MAP2_VERTEX_3), glDisable(GL_MAP2_VERTEX_4);
        glEnable(c.target);
        // With padding, vstride exceeds ustride · uorder, so points of one v row are not
        // contiguous.
        const int ustride = c.k, vstride = c.k * c.uorder + c.pad;
        // Pad slots hold 99, as in the 1-D test.
        std::vector<double> pts((size_t)vstride * c.vorder, 99.0);
        for (int i = 0; i < c.uorder; i++)
            for (int j = 0; j < c.vorder; j++)
                for (int e = 0; e < c.k; e++)
                    pts[i * ustride + j * vstride + e] = e == 3 ? 1.0 + ctl(i * 31 + j) : ctl(i * 17 + j * 5 + e);
        // The float copy feeds glMap2f; the double array feeds glMap2d.
        std::vector<float> fpts(pts.begin(), pts.end());
        if (c.doubles) glMap2d(c.target, 0.25, 1.0, ustride, c.uorder, -1.0, 3.0, vstride, c.vorder, pts.data());
        else glMap2f(c.target, 0.25f, 1.0f, ustride, c.uorder, -1.0f, 3.0f, vstride, c.vorder, fpts.data());
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        auto got = points(feedback(GL_4D_COLOR_TEXTURE, [&] {
            glBegin(GL_POINTS);
            for (const auto& p : uv) glEvalCoord2f(p[0], p[1]);
            glEnd();
        }));
        ASSERT_EQ(got.size(), 5u);
        for (int s = 0; s < 5; s++) {
            // Normalised parameters for u on [0.25, 1] and v on [-1, 3]: (0.6, 0.1) gives tu ≈
            // 0.467, tv = 0.275.
            const double tu = (uv[s][0] - 0.25) / 0.75, tv = (uv[s][1] + 1.0) / 4.0;
            double p[4] = {0, 0, 0, c.k == 4 ? 0.0 : 1.0};
            for (int i = 0; i < c.uorder; i++)
                for (int j = 0; j < c.vorder; j++)
                    for (int e = 0; e < c.k; e++)
                        p[e] += bern(c.uorder, i, tu) * bern(c.vorder, j, tv) * (float)pts[i * ustride + j * vstride + e];
            const auto want = window(p);
            for (int e = 0; e < 4; e++)
                EXPECT_NEAR(got[s][e], want[e], e < 2 ? 0.01 : 2e-5) << c.uorder << "x" << c.vorder << " point " << s << " c " << e;
        }
    }
}

TEST_F(EvalTest, ColorAndTextureMaps) {
    // Order 3 maps on [0, 2], evaluated at u = 0.5 (t = 0.25); the vertex map is the default point.
    const float pts[12] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.35f, 0.45f, 0.55f};
    // Order 3 Bernstein weights at t = 0.25: 0.75² = 0.5625, 2·0.25·0.75 = 0.375, 0.25² = 0.0625;
    // k is the stride between the three points.
    auto at = [&](int k, int c) { return 0.5625 * pts[c] + 0.375 * pts[k + c] + 0.0625 * pts[2 * k + c]; };
    const struct {
        std::vector<GLenum> enable;
        int colorK;          // 0: colour unchanged
        int texK;            // 0: texture unchanged
    } cases[] = {
        {{GL_MAP1_COLOR_4}, 4, 0},
        {{GL_MAP1_TEXTURE_COORD_1}, 0, 1},
        {{GL_MAP1_TEXTURE_COORD_2}, 0, 2},
        {{GL_MAP1_TEXTURE_COORD_3}, 0, 3},
        {{GL_MAP1_TEXTURE_COORD_4}, 0, 4},
        {{GL_MAP1_TEXTURE_COORD_2, GL_MAP1_TEXTURE_COORD_4, GL_MAP1_COLOR_4}, 4, 4},
        {{GL_MAP1_TEXTURE_COORD_1, GL_MAP1_TEXTURE_COORD_3}, 0, 3},
    };
    const GLenum texMaps[4] = {GL_MAP1_TEXTURE_COORD_1, GL_MAP1_TEXTURE_COORD_2, GL_MAP1_TEXTURE_COORD_3,
                               GL_MAP1_TEXTURE_COORD_4};
    // The texture map with k components uses stride k over the same pts, so each map reads its own
    // prefix of the array.
    for (int k = 1; k <= 4; k++) glMap1f(texMaps[k - 1], 0, 2, k, 3, pts);
    glMap1f(GL_MAP1_COLOR_4, 0, 2, 4, 3, pts);
    glEnable(GL_MAP1_VERTEX_3);
    // These current values are the expected output for any attribute whose map is off.
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    glTexCoord4f(5, 6, 7, 8);
    for (const auto& c : cases) {
        for (GLenum t : texMaps) glDisable(t);
        glDisable(GL_MAP1_COLOR_4);
        for (GLenum e : c.enable) glEnable(e);
        auto fb = feedback(GL_4D_COLOR_TEXTURE, [] {
            glBegin(GL_POINTS);
            glEvalCoord1f(0.5f);
            glEnd();
        });
        ASSERT_EQ(fb.size(), 13u);
        double color[4] = {0.25, 0.5, 0.75, 1}, tex[4] = {5, 6, 7, 8};
        for (int i = 0; c.colorK && i < 4; i++) color[i] = at(4, i);
        // When several texture maps are on, the case names the largest as the expected one; its
        // unused components default to 0, with q set to 1.
        if (c.texK)
            for (int i = 0; i < 4; i++) tex[i] = i < c.texK ? at(c.texK, i) : i == 3 ? 1 : 0;
        for (int i = 0; i < 4; i++) {
            // Words 5..8 of the record are the colour and 9..12 the texture, after the token and
            // four position words.
            EXPECT_NEAR(fb[5 + i], color[i], 1e-6) << c.enable.size() << " colour " << i;
            EXPECT_NEAR(fb[9 + i], tex[i], 1e-6) << c.texK << " texture " << i;
        }
    }
}

// Normal at a vertex, through the live table.
std::array<float, 3> normalAt(const std::function<void()>& draw) {
    // The Recorder is active only during draw(); the result is the first vertex's normal, or NaN
    // when no vertex was issued.
    Recorder r;
    draw();
    for (const auto& e : r.got)
        if (e.kind == 1) return e.normal;
    return {NAN, NAN, NAN};
}

// Normal recovered through lighting: white diffuse material, lights 0..2
// directional along +x, +y, +z (red, green, blue), then along -x, -y, -z.
std::array<double, 3> litNormal(const std::function<std::vector<GLfloat>(GLenum, std::function<void()>)>& fb,
                                const std::function<void()>& draw) {
    // Only diffuse light from the three lights contributes, so each colour channel is max(n·axis,
    // 0) for white material.
    const GLfloat zero[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    std::array<double, 3> n = {NAN, NAN, NAN};
    std::array<double, 3> sum = {};
    // Subtracting the −axis pass from the +axis pass recovers the signed component: a normal of
    // (0, 0, −1) gives blue 0, then 1, so a sum of −1.
    for (int sign = 1; sign >= -1; sign -= 2) {
        for (int i = 0; i < 3; i++) {
            // A w of 0 makes each light directional along its axis.
            GLfloat color[4] = {0, 0, 0, 1}, pos[4] = {0, 0, 0, 0};
            color[i] = 1, pos[i] = (GLfloat)sign;
            glEnable(GL_LIGHT0 + i);
            glLightfv(GL_LIGHT0 + i, GL_AMBIENT, zero);
            glLightfv(GL_LIGHT0 + i, GL_SPECULAR, zero);
            glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, color);
            glLightfv(GL_LIGHT0 + i, GL_POSITION, pos);
        }
        // A GL_3D_COLOR point record is 8 words: token, three position words and four colour
        // words, with RGB at 4..6.
        auto words = fb(GL_3D_COLOR, draw);
        // Any other size returns NaN, so every comparison by the caller fails.
        if (words.size() != 8) return n;
        for (int i = 0; i < 3; i++) sum[i] += sign * words[4 + i];
    }
    glDisable(GL_LIGHTING);
    return sum;
}

// The normal of each evaluated vertex, read at the vertex through the live
// table and recovered from lit feedback colours.
TEST_F(EvalTest, AutomaticNormals) {
    // Wraps the fixture's feedback so litNormal, a free function, can call it.
    auto fb = [&](GLenum type, std::function<void()> draw) { return feedback(type, draw); };
    auto lit = [&](float u, float v) {
        return litNormal(fb, [=] { glBegin(GL_POINTS); glEvalCoord2f(u, v); glEnd(); });
    };
    // Bilinear patches; expected unit normals of p_u x p_v with p = (x, y, z[, w]).
    const struct {
        const char* name;
        GLenum target;
        float u1, u2, v1, v2;
        // Points (0, 0, 0), (0, 1, 0), (1, 0, 0), (1, 1, 0) in "xy plane" give p_u = (1, 0, 0) and
        // p_v = (0, 1, 0), so (0, 0, 1). Reversing the u domain flips p_u and the normal; the
        // homogeneous case divides to the same plane.
        std::vector<float> pts;  // 2 x 2 points, u-major
        std::array<double, 3> normal;
    } cases[] = {
        {"xy plane", GL_MAP2_VERTEX_3, 0, 1, 0, 1, {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 1}},
        {"u reversed", GL_MAP2_VERTEX_3, 1, 0, 0, 1, {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}, {0, 0, -1}},
        {"both reversed", GL_MAP2_VERTEX_3, 1, 0, 1, 0, {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 1}},
        {"u along y", GL_MAP2_VERTEX_3, 0, 1, 0, 1, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 0, -1}},
        {"x = z plane", GL_MAP2_VERTEX_3, 0, 1, 0, 1, {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1},
         {-M_SQRT1_2, 0, M_SQRT1_2}},
        {"homogeneous", GL_MAP2_VERTEX_4, 0, 1, 0, 1, {0, 0, 0, 1, 0, 2, 0, 2, 3, 0, 0, 3, 4, 4, 0, 4}, {0, 0, 1}},
    };
    glEnable(GL_AUTO_NORMAL);
    // An order 1 normal map holding (1, 0, 0), enabled so the test shows it is ignored while
    // automatic normals are on.
    glMap2f(GL_MAP2_NORMAL, 0, 1, 3, 1, 0, 1, 3, 1, std::vector<float>{1, 0, 0}.data());
    glEnable(GL_MAP2_NORMAL);  // not used while GL_AUTO_NORMAL is on
    for (const auto& c : cases) {
        glDisable(GL_MAP2_VERTEX_3), glDisable(GL_MAP2_VERTEX_4);
        glEnable(c.target);
        const int k = c.target == GL_MAP2_VERTEX_4 ? 4 : 3;
        // The layout is u-major: ustride 2k steps between u rows and vstride k steps within one.
        glMap2f(c.target, c.u1, c.u2, 2 * k, 2, c.v1, c.v2, k, 2, c.pts.data());
        // Evaluated outside glBegin/glEnd; only the normal at the emitted vertex is read.
        auto n = normalAt([] { glEvalCoord2f(0.3f, 0.6f); });
        for (int i = 0; i < 3; i++) EXPECT_NEAR(n[i], c.normal[i], 2e-3) << c.name << " " << i;
        const auto l = lit(0.3f, 0.6f);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(l[i], c.normal[i], 1e-2) << c.name << " lit " << i;
    }
    // Curved: a cubic x quadratic patch against the double derivative cross product.
    glDisable(GL_MAP2_VERTEX_4), glEnable(GL_MAP2_VERTEX_3);
    std::vector<float> pts(4 * 3 * 3);
    // x grows with the u index (i / 9) and y with the v index (i / 3 % 3), plus small noise, all
    // divided by 4, so the patch faces roughly +z.
    for (size_t i = 0; i < pts.size(); i++)
        pts[i] = (ctl((int)i * 3 + 1) + (i % 3 == 0 ? (float)(i / 9) : i % 3 == 1 ? (float)(i / 3 % 3) : 0.0f)) / 4;
    glMap2f(GL_MAP2_VERTEX_3, 0, 1, 9, 4, 0, 1, 3, 3, pts.data());
    for (const auto& uv : {std::array<float, 2>{0.2f, 0.7f}, {0.5f, 0.5f}, {0.9f, 0.1f}}) {
        double du[3] = {}, dv[3] = {};
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 3; j++)
                for (int e = 0; e < 3; e++) {
                    // Both domains are [0, 1], so derivatives in t equal derivatives in u and v.
                    du[e] += bernD(4, i, uv[0]) * bern(3, j, uv[1]) * pts[(i * 3 + j) * 3 + e];
                    dv[e] += bern(4, i, uv[0]) * bernD(3, j, uv[1]) * pts[(i * 3 + j) * 3 + e];
                }
        // The normal is du × dv, normalised below before comparison.
        double n[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2], du[0] * dv[1] - du[1] * dv[0]};
        const double len = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        auto got = normalAt([&] { glEvalCoord2f(uv[0], uv[1]); });
        for (int i = 0; i < 3; i++) EXPECT_NEAR(got[i], n[i] / len, 2e-3) << uv[0] << "," << uv[1] << " " << i;
        const auto l = lit(uv[0], uv[1]);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(l[i], n[i] / len, 1e-2) << uv[0] << "," << uv[1] << " lit " << i;
    }
    // Without GL_AUTO_NORMAL the normal map gives the normal.
    glDisable(GL_AUTO_NORMAL);
    auto n = normalAt([] { glEvalCoord2f(0.3f, 0.6f); });
    // With automatic normals off, the order 1 map gives exactly (1, 0, 0).
    EXPECT_EQ(n, (std::array<float, 3>{1, 0, 0}));
    const auto l = lit(0.3f, 0.6f);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(l[i], i == 0 ? 1.0 : 0.0, 1e-2) << "normal map lit " << i;
}

TEST_F(EvalTest, GridEndPointsAreExact) {
    // A domain and count whose stepped end misses the end value in float.
    const float u1 = 0.3f, u2 = 1.1f;
    // The search finds a count whose stepped end u1 + n·((u2 − u1)/n) differs from u2 in float;
    // the assert below fails if none below 64 exists.
    int n = 3;
    while (n < 64 && u1 + (float)n * ((u2 - u1) / (float)n) == u2) n++;
    ASSERT_LT(n, 64);
    // The line runs from (0, 0, 0) to (1, 0.5, 0), so the value at u2 is (1, 0.5, 0).
    const float line[6] = {0, 0, 0, 1, 0.5f, 0};
    glMap1f(GL_MAP1_VERTEX_3, u1, u2, 3, 2, line);
    // The patch corner at (u2, u2) is (1, 1, 0.5).
    glMap2f(GL_MAP2_VERTEX_3, u1, u2, 6, 2, u1, u2, 3, 2,
            std::vector<float>{0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0.5f}.data());
    glEnable(GL_MAP1_VERTEX_3), glEnable(GL_MAP2_VERTEX_3);
    glMapGrid1f(n, u1, u2);
    glMapGrid2f(n, u1, u2, n, u1, u2);
    // Reference positions from explicit vertices at the exact end points.
    auto endPoint = feedback(GL_3D, [] {
        glBegin(GL_POINTS);
        glVertex3f(1, 0.5f, 0);
        glVertex3f(1, 1, 0.5f);
        glEnd();
    });
    // Two GL_3D point records of 4 words each.
    ASSERT_EQ(endPoint.size(), 8u);
    const std::vector<float> end1(endPoint.begin(), endPoint.begin() + 4), end2(endPoint.begin() + 4, endPoint.end());
    // The last three words are the position of the last point fed back.
    auto tail = [](const std::vector<GLfloat>& fb) { return std::vector<float>(fb.end() - 3, fb.end()); };
    const std::vector<float> e1(end1.begin() + 1, end1.end()), e2(end2.begin() + 1, end2.end());
    // Grid index n must evaluate at exactly u2, not at the stepped value.
    EXPECT_EQ(tail(feedback(GL_3D, [&] { glBegin(GL_POINTS); glEvalPoint1(n); glEnd(); })), e1);
    EXPECT_EQ(tail(feedback(GL_3D, [&] { glEvalMesh1(GL_POINT, 0, n); })), e1);
    EXPECT_EQ(tail(feedback(GL_3D, [&] { glBegin(GL_POINTS); glEvalPoint2(n, n); glEnd(); })), e2);
    // The mesh is limited to the last cell, so its last point is expected at (n, n).
    EXPECT_EQ(tail(feedback(GL_3D, [&] { glEvalMesh2(GL_POINT, n - 1, n, n - 1, n); })), e2);
}

// Vertex positions (x, y) of one recorded primitive per begin.
using Prims = std::vector<std::pair<GLenum, std::vector<std::array<float, 2>>>>;
// Vertices seen before any begin have no primitive and are dropped.
Prims primitives(const std::vector<Event>& ev) {
    Prims out;
    for (const auto& e : ev) {
        if (e.kind == 0) out.push_back({e.mode, {}});
        else if (e.kind == 1 && !out.empty()) out.back().second.push_back({e.v[0], e.v[1]});
    }
    return out;
}

TEST_F(EvalTest, MeshPointLineAndFillSets) {
    // x = u, y = v exactly: order-2 maps from 0 to 1 on [0, 1].
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 2, std::vector<float>{0, 0, 0, 1, 0, 0}.data());
    // Order 2 maps from 0 to 1 on [0, 1] make x = u and y = v.
    glMap2f(GL_MAP2_VERTEX_3, 0, 1, 6, 2, 0, 1, 3, 2, std::vector<float>{0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}.data());
    glEnable(GL_MAP1_VERTEX_3), glEnable(GL_MAP2_VERTEX_3);
    const int nu = 5, nv = 3;
    glMapGrid1f(nu, 0.2f, 0.9f);
    glMapGrid2f(nu, 0.2f, 0.9f, nv, 0.1f, 0.8f);
    using P = std::array<float, 2>;
    // Positions of the grid points as glEvalCoord gives them.
    std::vector<P> pos1;
    // pos2[i][j] is the position at grid point (i, j).
    std::vector<std::vector<P>> pos2(nu + 1);
    {
        // Calls outside glBegin record only vertex events: per i, one 1-D vertex followed by nv +
        // 1 2-D vertices, in that order.
        Recorder r;
        for (int i = 0; i <= nu; i++) {
            glEvalCoord1f(gridParam(i, nu, 0.2f, 0.9f));
            for (int j = 0; j <= nv; j++) glEvalCoord2f(gridParam(i, nu, 0.2f, 0.9f), gridParam(j, nv, 0.1f, 0.8f));
        }
        // e steps through those events in the same order they were issued.
        size_t e = 0;
        for (int i = 0; i <= nu; i++) {
            pos1.push_back({r.got[e].v[0], r.got[e].v[1]}), e++;
            for (int j = 0; j <= nv; j++, e++) pos2[i].push_back({r.got[e].v[0], r.got[e].v[1]});
        }
    }
    using Seg = std::pair<P, P>;
    // Orders the endpoints so a segment compares equal whichever way it was drawn.
    auto seg = [](P a, P b) { return a < b ? Seg{a, b} : Seg{b, a}; };
    // The cases include a reversed range (3..2), which must draw nothing, single rows and columns,
    // and full grids.
    const struct {
        int dims;
        GLenum mode;
        int i1, i2, j1, j2;
    } cases[] = {
        {1, GL_POINT, 0, nu, 0, 0}, {1, GL_LINE, 1, 4, 0, 0}, {1, GL_LINE, 3, 2, 0, 0},
        {2, GL_POINT, 0, nu, 0, nv}, {2, GL_POINT, 1, 2, 2, 3},
        {2, GL_LINE, 0, nu, 0, nv}, {2, GL_LINE, 2, 4, 1, 1}, {2, GL_LINE, 3, 3, 0, 2},
        {2, GL_FILL, 0, nu, 0, nv}, {2, GL_FILL, 1, 3, 2, 3}, {2, GL_FILL, 2, 2, 0, 3},
    };
    for (const auto& c : cases) {
        Prims got;
        {
            Recorder r;
            if (c.dims == 1) glEvalMesh1(c.mode, c.i1, c.i2);
            else glEvalMesh2(c.mode, c.i1, c.i2, c.j1, c.j2);
            got = primitives(r.got);
        }
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        const std::string what = std::to_string(c.dims) + " " + std::to_string(c.mode) + " " + std::to_string(c.i1) +
                                 ".." + std::to_string(c.i2) + " " + std::to_string(c.j1) + ".." + std::to_string(c.j2);
        // 1-D cases use column 0 only.
        const int j1 = c.dims == 1 ? 0 : c.j1, j2 = c.dims == 1 ? 0 : c.j2;
        auto gp = [&](int i, int j) { return c.dims == 1 ? pos1[i] : pos2[i][j]; };
        // Points are compared as multisets, so their order is not checked but duplicates are.
        if (c.mode == GL_POINT) {
            std::multiset<P> want, have;
            for (int i = c.i1; i <= c.i2; i++)
                for (int j = j1; j <= j2; j++) want.insert(gp(i, j));
            for (const auto& p : got) {
                EXPECT_EQ(p.first, (GLenum)GL_POINTS) << what;
                have.insert(p.second.begin(), p.second.end());
            }
            EXPECT_EQ(have, want) << what;
        } else if (c.mode == GL_LINE) {
            std::multiset<Seg> want, have;
            for (int i = c.i1; i <= c.i2; i++)
                for (int j = j1; j <= j2; j++) {
                    // Expected segments join each grid point to its neighbour in i and in j.
                    if (i < c.i2) want.insert(seg(gp(i, j), gp(i + 1, j)));
                    if (j < j2) want.insert(seg(gp(i, j), gp(i, j + 1)));
                }
            for (const auto& p : got) {
                EXPECT_EQ(p.first, (GLenum)GL_LINE_STRIP) << what;
                for (size_t k = 1; k < p.second.size(); k++) have.insert(seg(p.second[k - 1], p.second[k]));
            }
            EXPECT_EQ(have, want) << what;
            // Each grid line is one strip (a stipple runs on along it).
            if (c.dims == 2 && c.i1 < c.i2 && j1 < j2) {
                // For the full 5 × 3 grid this is (5 + 1) + (3 + 1) = 10 strips.
                EXPECT_EQ(got.size(), (size_t)(c.i2 - c.i1 + 1 + j2 - j1 + 1)) << what;
            }
        } else {
            // One quad strip per u step: (i, j), (i + 1, j) for j from j2 down.
            Prims want;
            // A single column (i1 == i2) yields no strips.
            for (int i = c.i1; i < c.i2; i++) {
                want.push_back({GL_QUAD_STRIP, {}});
                for (int j = j2; j >= j1; j--) want.back().second.push_back(gp(i, j)), want.back().second.push_back(gp(i + 1, j));
            }
            EXPECT_EQ(got, want) << what;
        }
    }
    // The smallest fill, in grid indices (0, 1), (1, 1), (0, 0), (1, 0).
    Recorder r;
    // The Recorder declared above stays active until the end of the test.
    glEvalMesh2(GL_FILL, 0, 1, 0, 1);
    // Expected order: (0, 1), (1, 1), (0, 0), (1, 0), with j running downward.
    const Prims want = {{GL_QUAD_STRIP, {pos2[0][1], pos2[1][1], pos2[0][0], pos2[1][0]}}};
    EXPECT_EQ(primitives(r.got), want);
}

TEST_F(EvalTest, FillBeyondTheCacheMatchesEvaluation) {
    // Strips longer than the cache: every point equals its own evaluation.
    std::vector<float> pts(3 * 3 * 3);
    // Control values come from ctl, so every point of the 3 × 3 patch differs.
    for (size_t i = 0; i < pts.size(); i++) pts[i] = ctl((int)i);
    glMap2f(GL_MAP2_VERTEX_3, 0, 1, 9, 3, 0, 1, 3, 3, pts.data());
    glEnable(GL_MAP2_VERTEX_3);
    const int nv = 1100;
    glMapGrid2f(3, 0, 1, nv, 0, 1);
    std::vector<Event> got, want;
    {
        // The mesh output is captured here; the direct evaluation below uses the same strip order.
        Recorder mesh;
        glEvalMesh2(GL_FILL, 0, 3, 0, nv);
        got = mesh.got;
    }
    {
        // Explicit strips at gridParam values give the reference each mesh point must equal.
        Recorder direct;
        for (int i = 0; i < 3; i++) {
            glBegin(GL_QUAD_STRIP);
            for (int j = nv; j >= 0; j--) {
                glEvalCoord2f(gridParam(i, 3, 0, 1), gridParam(j, nv, 0, 1));
                glEvalCoord2f(gridParam(i + 1, 3, 0, 1), gridParam(j, nv, 0, 1));
            }
            glEnd();
        }
        want = direct.got;
    }
    ASSERT_EQ(got.size(), want.size());
    // Positions must match bit for bit, not within a tolerance.
    for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(got[i].v, want[i].v) << i;
}

TEST_F(EvalTest, EvaluationLeavesCurrentValuesUnchanged) {
    // Each map is order 2 and reads four floats per point from the same array.
    std::vector<float> pts(4 * 4, 0.3f);
    const GLenum m1[] = {GL_MAP1_COLOR_4, GL_MAP1_NORMAL, GL_MAP1_TEXTURE_COORD_4, GL_MAP1_VERTEX_3, GL_MAP1_INDEX};
    const GLenum m2[] = {GL_MAP2_COLOR_4, GL_MAP2_NORMAL, GL_MAP2_TEXTURE_COORD_4, GL_MAP2_VERTEX_3, GL_MAP2_INDEX};
    // All five 1-D and five 2-D maps are enabled, so every evaluated attribute would overwrite the
    // current state if not restored.
    for (GLenum t : m1) glMap1f(t, 0, 1, 4, 2, pts.data()), glEnable(t);
    for (GLenum t : m2) glMap2f(t, 0, 1, 8, 2, 0, 1, 4, 2, pts.data()), glEnable(t);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glNormal3f(0.5f, 0.6f, 0.7f);
    glTexCoord4f(1, 2, 3, 4);
    glIndexf(7);
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"coord1", [] { glEvalCoord1f(0.5f); }},
        {"coord1 in begin", [] { glBegin(GL_POINTS); glEvalCoord1d(0.5); glEnd(); }},
        {"coord2", [] { glEvalCoord2f(0.5f, 0.5f); }},
        {"auto normal", [] { glEnable(GL_AUTO_NORMAL); glEvalCoord2f(0.5f, 0.5f); glDisable(GL_AUTO_NORMAL); }},
        {"point1", [] { glEvalPoint1(1); }},
        {"point2", [] { glEvalPoint2(1, 0); }},
        {"mesh1", [] { glEvalMesh1(GL_LINE, 0, 1); }},
        {"mesh2 point", [] { glEvalMesh2(GL_POINT, 0, 1, 0, 1); }},
        {"mesh2 line", [] { glEvalMesh2(GL_LINE, 0, 1, 0, 1); }},
        {"mesh2 fill", [] { glEvalMesh2(GL_FILL, 0, 1, 0, 1); }},
        {"no map", [&] { for (GLenum t : m1) glDisable(t); glEvalCoord1f(0.5f); for (GLenum t : m1) glEnable(t); }},
    };
    // The snapshot is taken after the current values are set; each case runs both in immediate
    // mode and under feedback.
    const auto before = gltestCurrentAttributes();
    for (const auto& c : cases) {
        c.call();
        feedback(GL_3D_COLOR, c.call);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << c.name;
        EXPECT_EQ(gltestCurrentAttributes(), before) << c.name;
    }
}

TEST_F(EvalTest, EvaluatedColourTakesTheGlColorPath) {
    // The lit or unlit, colour-material or not, colour of an evaluated vertex
    // equals that of glColor with the same value.
    const float colors[][4] = {{0.2f, 0.4f, 0.6f, 0.8f}, {-0.5f, 1.5f, 0.5f, 2.0f}};
    // Every combination of lighting and colour material, for an in-range colour and an
    // out-of-range one.
    const struct {
        bool lighting, colorMaterial;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    glEnable(GL_MAP1_COLOR_4), glEnable(GL_MAP1_VERTEX_3);
    glEnable(GL_LIGHT0);
    for (const auto& c : cases)
        for (const auto& col : colors) {
            c.lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
            c.colorMaterial ? glEnable(GL_COLOR_MATERIAL) : glDisable(GL_COLOR_MATERIAL);
            // An order 1 map makes the evaluated colour exactly col.
            glMap1f(GL_MAP1_COLOR_4, 0, 1, 4, 1, col);
            // The current colour differs from col, so a match shows the evaluated value was used
            // and not the current colour.
            glColor4f(0.9f, 0.9f, 0.9f, 0.9f);
            auto evaluated = feedback(GL_3D_COLOR, [] { glBegin(GL_POINTS); glEvalCoord1f(0.5f); glEnd(); });
            if (c.colorMaterial) {
                // The material follows the unchanged current colour again.
                GLfloat diffuse[4];
                // With colour material on, the diffuse material must follow the current colour
                // again once evaluation ends.
                glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
                EXPECT_EQ(std::vector<float>(diffuse, diffuse + 4), std::vector<float>(4, 0.9f)) << c.lighting;
            }
            glColor4fv(col);
            auto direct = feedback(GL_3D_COLOR, [] { glBegin(GL_POINTS); glVertex3f(0, 0, 0); glEnd(); });
            EXPECT_EQ(evaluated, direct) << c.lighting << c.colorMaterial << " " << col[0];
        }
}

TEST_F(EvalTest, GetMapReturnsTheMaps) {
    // Defaults of all eighteen maps.
    const float defaults[9][4] = {{1, 1, 1, 1}, {1}, {0, 0, 1}, {0}, {0, 0}, {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0}, {0, 0, 0, 1}};
    const int ks[9] = {4, 1, 3, 1, 2, 3, 4, 3, 4};
    for (int d = 0; d < 2; d++)
        for (int i = 0; i < 9; i++) {
            // Relies on each group of nine targets being consecutive from its COLOR_4 target.
            const GLenum t = (d ? GL_MAP2_COLOR_4 : GL_MAP1_COLOR_4) + i;
            GLint order[2] = {-1, -1};
            GLfloat domain[4] = {-1, -1, -1, -1}, coeff[4] = {-1, -1, -1, -1};
            glGetMapiv(t, GL_ORDER, order);
            glGetMapfv(t, GL_DOMAIN, domain);
            glGetMapfv(t, GL_COEFF, coeff);
            EXPECT_EQ(order[0], 1) << t;
            // A 1-D map writes one order, so order[1] keeps its -1.
            EXPECT_EQ(order[1], d ? 1 : -1) << t;
            EXPECT_EQ(domain[0], 0) << t;
            EXPECT_EQ(domain[1], 1) << t;
            for (int c = 0; c < ks[i]; c++) EXPECT_EQ(coeff[c], defaults[i][c]) << t << " " << c;
        }
    // A strided 1-D map and a strided 2-D map from doubles come back packed.
    const float p1[] = {1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9};
    // Stride 4 skips the filler 9 after each point, and the reversed domain (0.5, -2) is accepted
    // and returned as given.
    glMap1f(GL_MAP1_NORMAL, 0.5f, -2, 4, 3, p1);
    GLint order = 0;
    GLdouble domain[2];
    GLfloat coeff[9];
    glGetMapiv(GL_MAP1_NORMAL, GL_ORDER, &order);
    glGetMapdv(GL_MAP1_NORMAL, GL_DOMAIN, domain);
    glGetMapfv(GL_MAP1_NORMAL, GL_COEFF, coeff);
    EXPECT_EQ(order, 3);
    EXPECT_EQ(domain[0], 0.5);
    EXPECT_EQ(domain[1], -2.0);
    EXPECT_EQ(std::vector<float>(coeff, coeff + 9), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // uorder 2, vorder 3, k 2; ustride 2, vstride 5.
    std::vector<double> p2(15, 99);
    // The value 10i + 2j + e names its point, so packed u-major output reads 0..5 for i = 0 and
    // 10..15 for i = 1.
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++)
            for (int e = 0; e < 2; e++) p2[i * 2 + j * 5 + e] = 10 * i + 2 * j + e;
    // Arguments: u from 0 to 1 with ustride 2 and uorder 2, then v from 3 to 4 with vstride 5 and
    // vorder 3.
    glMap2d(GL_MAP2_TEXTURE_COORD_2, 0, 1, 2, 2, 3, 4, 5, 3, p2.data());
    GLint orders[2];
    GLfloat dom2[4], c2[12];
    glGetMapiv(GL_MAP2_TEXTURE_COORD_2, GL_ORDER, orders);
    glGetMapfv(GL_MAP2_TEXTURE_COORD_2, GL_DOMAIN, dom2);
    glGetMapfv(GL_MAP2_TEXTURE_COORD_2, GL_COEFF, c2);
    EXPECT_EQ(orders[0], 2);
    EXPECT_EQ(orders[1], 3);
    EXPECT_EQ(std::vector<float>(dom2, dom2 + 4), (std::vector<float>{0, 1, 3, 4}));
    EXPECT_EQ(std::vector<float>(c2, c2 + 12), (std::vector<float>{0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}));
    // Grids.
    glMapGrid2d(7, 0.25, 0.5, 9, -1, 1);
    GLint segs[2];
    GLfloat gdom[4];
    glGetIntegerv(GL_MAP2_GRID_SEGMENTS, segs);
    glGetFloatv(GL_MAP2_GRID_DOMAIN, gdom);
    EXPECT_EQ(segs[0], 7);
    EXPECT_EQ(segs[1], 9);
    EXPECT_EQ(std::vector<float>(gdom, gdom + 4), (std::vector<float>{0.25f, 0.5f, -1, 1}));
}

TEST_F(EvalTest, Errors) {
    // Enough floats for the largest case, 4 components × 31 × 31 points.
    std::vector<float> pts(4 * 31 * 31, 0.5f);
    const float* p = pts.data();
    // Each case states the error expected from the call; only failing cases then check that the
    // state is unchanged.
    const struct {
        const char* name;
        std::function<void()> call;
        GLenum error;
    } cases[] = {
        {"map1 order 30", [&] { glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 30, p); }, GL_NO_ERROR},
        {"map1 order 31", [&] { glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 31, p); }, GL_INVALID_VALUE},
        {"map1 order 0", [&] { glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 0, p); }, GL_INVALID_VALUE},
        {"map1 stride", [&] { glMap1f(GL_MAP1_VERTEX_3, 0, 1, 2, 4, p); }, GL_INVALID_VALUE},
        {"map1 u1 = u2", [&] { glMap1f(GL_MAP1_VERTEX_3, 1, 1, 3, 4, p); }, GL_INVALID_VALUE},
        {"map1 doubles equal as floats", [&] {
             const double d[3] = {0, 0, 0};
             glMap1d(GL_MAP1_VERTEX_3, 1.0, 1.0 + 1e-12, 3, 1, d);
         }, GL_INVALID_VALUE},
        {"map1 2-D target", [&] { glMap1f(GL_MAP2_VERTEX_3, 0, 1, 3, 4, p); }, GL_INVALID_ENUM},
        {"map1 target", [&] { glMap1f(GL_MAP1_VERTEX_4 + 1, 0, 1, 4, 4, p); }, GL_INVALID_ENUM},
        {"map1 in begin", [&] { glBegin(GL_POINTS); glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 4, p); glEnd(); }, GL_INVALID_OPERATION},
        {"map2 orders 30", [&] { glMap2f(GL_MAP2_VERTEX_3, 0, 1, 3, 30, 0, 1, 90, 30, p); }, GL_NO_ERROR},
        {"map2 uorder 31", [&] { glMap2f(GL_MAP2_VERTEX_3, 0, 1, 3, 31, 0, 1, 93, 2, p); }, GL_INVALID_VALUE},
        {"map2 vorder 0", [&] { glMap2f(GL_MAP2_VERTEX_3, 0, 1, 3, 2, 0, 1, 6, 0, p); }, GL_INVALID_VALUE},
        {"map2 ustride", [&] { glMap2f(GL_MAP2_VERTEX_3, 0, 1, 2, 2, 0, 1, 6, 2, p); }, GL_INVALID_VALUE},
        {"map2 vstride", [&] { glMap2f(GL_MAP2_VERTEX_3, 0, 1, 6, 2, 0, 1, 2, 2, p); }, GL_INVALID_VALUE},
        {"map2 v1 = v2", [&] { glMap2f(GL_MAP2_VERTEX_3, 0, 1, 6, 2, 2, 2, 3, 2, p); }, GL_INVALID_VALUE},
        {"map2 1-D target", [&] { glMap2f(GL_MAP1_VERTEX_3, 0, 1, 6, 2, 0, 1, 3, 2, p); }, GL_INVALID_ENUM},
        {"map2 in begin", [&] { glBegin(GL_POINTS); glMap2f(GL_MAP2_VERTEX_3, 0, 1, 6, 2, 0, 1, 3, 2, p); glEnd(); }, GL_INVALID_OPERATION},
        {"grid1 n 0", [] { glMapGrid1f(0, 0, 1); }, GL_INVALID_VALUE},
        {"grid1 n -1", [] { glMapGrid1d(-1, 0, 1); }, GL_INVALID_VALUE},
        {"grid2 nu 0", [] { glMapGrid2f(0, 0, 1, 3, 0, 1); }, GL_INVALID_VALUE},
        {"grid2 nv -2", [] { glMapGrid2d(3, 0, 1, -2, 0, 1); }, GL_INVALID_VALUE},
        {"grid1 in begin", [] { glBegin(GL_POINTS); glMapGrid1f(4, 0, 1); glEnd(); }, GL_INVALID_OPERATION},
        {"grid2 in begin", [] { glBegin(GL_POINTS); glMapGrid2f(4, 0, 1, 4, 0, 1); glEnd(); }, GL_INVALID_OPERATION},
        {"mesh1 fill", [] { glEvalMesh1(GL_FILL, 0, 1); }, GL_INVALID_ENUM},
        {"mesh2 mode", [] { glEvalMesh2(GL_POINTS, 0, 1, 0, 1); }, GL_INVALID_ENUM},
        {"mesh1 in begin", [] { glBegin(GL_POINTS); glEvalMesh1(GL_POINT, 0, 1); glEnd(); }, GL_INVALID_OPERATION},
        {"mesh2 in begin", [] { glBegin(GL_POINTS); glEvalMesh2(GL_FILL, 0, 1, 0, 1); glEnd(); }, GL_INVALID_OPERATION},
        {"coord and point in begin", [] {
             glBegin(GL_POINTS);
             glEvalCoord1f(0), glEvalCoord2d(0, 0), glEvalPoint1(0), glEvalPoint2(0, 0);
             glEnd();
         }, GL_NO_ERROR},
    };
    const float keep[3] = {0.25f, 0.5f, 0.75f};
    for (const auto& c : cases) {
        // The known state is re-established before every case: order 1 maps from keep and grids of
        // 5 and 5 × 6.
        glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 1, keep);
        glMap2f(GL_MAP2_VERTEX_3, 0, 1, 3, 1, 0, 1, 3, 1, keep);
        glMapGrid1f(5, 0, 1);
        glMapGrid2f(5, 0, 1, 6, 0, 1);
        c.call();
        EXPECT_EQ(glGetError(), c.error) << c.name;
        if (c.error == GL_NO_ERROR) continue;
        // A failing call changes nothing.
        GLint o1 = 0, o2[2] = {0, 0}, g1 = 0, g2[2] = {0, 0};
        GLfloat c1[3];
        glGetMapiv(GL_MAP1_VERTEX_3, GL_ORDER, &o1);
        glGetMapiv(GL_MAP2_VERTEX_3, GL_ORDER, o2);
        glGetMapfv(GL_MAP1_VERTEX_3, GL_COEFF, c1);
        glGetIntegerv(GL_MAP1_GRID_SEGMENTS, &g1);
        glGetIntegerv(GL_MAP2_GRID_SEGMENTS, g2);
        EXPECT_EQ(o1, 1) << c.name;
        // Packs the two orders into one number, so (1, 1) reads 11.
        EXPECT_EQ(o2[0] * 10 + o2[1], 11) << c.name;
        EXPECT_EQ(std::vector<float>(c1, c1 + 3), std::vector<float>(keep, keep + 3)) << c.name;
        EXPECT_EQ(g1, 5) << c.name;
        // Grid segments (5, 6) read 56.
        EXPECT_EQ(g2[0] * 10 + g2[1], 56) << c.name;
    }
}

TEST_F(EvalTest, ListsReplayEvaluators) {
    // Maps, grids and meshes compiled into a list draw what the immediate calls draw.
    const float pts[9] = {-0.5f, -0.5f, 0, 0.1f, 0.6f, 0.2f, 0.5f, -0.2f, 0.4f};
    auto draw = [&] {
        glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 3, pts);
        glMapGrid1f(6, 0, 1);
        glEvalMesh1(GL_LINE, 0, 6);
        glBegin(GL_POINTS);
        glEvalCoord1f(0.3f);
        glEvalPoint1(2);
        glEnd();
    };
    glEnable(GL_MAP1_VERTEX_3);
    auto immediate = feedback(GL_3D, draw);
    // Six GL_3D line records of 7 words (token and two 3-word vertices) plus two point records of
    // 4 words.
    EXPECT_EQ(immediate.size(), 6u * 7 + 2 * 4);
    // A different map and grid are set before compiling, so the list's replay must use the maps
    // and grid recorded in it.
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 1, pts);
    glMapGrid1f(1, 0, 1);
    glNewList(1, GL_COMPILE);
    draw();
    glEndList();
    // They are reset again before replay, for the same reason.
    glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, 1, pts);
    glMapGrid1f(1, 0, 1);
    EXPECT_EQ(feedback(GL_3D, [] { glCallList(1); }), immediate);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// gltestLiveBlocks counts allocations, so after the context is destroyed the count must return to
// its starting value.
TEST(EvalContext, MapBlocksAreFreedWithTheContext) {
    const int before = gltestLiveBlocks();
    GlContext* gc = gltestCreateCurrent();
    ASSERT_NE(gc, nullptr);
    const float pts[8] = {};
    glMap1f(GL_MAP1_VERTEX_4, 0, 1, 4, 2, pts);
    glMap2f(GL_MAP2_COLOR_4, 0, 1, 4, 1, 0, 1, 4, 2, pts);
    // The second glMap1f on the same target replaces the first one's block.
    glMap1f(GL_MAP1_VERTEX_4, 0, 1, 4, 1, pts);
    // The 2-D vertex map holds its default, so the mesh evaluates without any map having been set.
    glEnable(GL_MAP2_VERTEX_3);
    glEvalMesh2(GL_FILL, 0, 2, 0, 1);
    EXPECT_GT(gltestLiveBlocks(), before);
    gltestDestroyCurrent(gc);
    EXPECT_EQ(gltestLiveBlocks(), before);
}

}  // namespace
