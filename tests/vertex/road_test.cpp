// Every road of a vertex draws the same: immediate mode with and without the
// vertex cache, glArrayElement, glDrawArrays and glDrawElements with 8-, 16-
// and 32-bit indices, generated vertex programs on and off, give identical
// pixels and identical feedback buffers, for every mode and vertex counts
// around the batch boundaries, over a table of array formats and states.
#include <algorithm>
#include "roadtest.h"

using namespace road;

namespace {

const ArraySpec OFF = OFF_SPEC;

// Sets one light's position from (x, y, z, w) with fixed ambient, diffuse and specular colours,
// then enables it; a w of 0 makes it a directional light and a w of 1 a positional one.
void light(GLenum which, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    const GLfloat p[4] = {x, y, z, w}, d[4] = {0.9f, 0.6f, 0.3f, 1.0f}, s[4] = {0.5f, 0.4f, 0.6f, 1.0f},
                  a[4] = {0.15f, 0.1f, 0.05f, 1.0f};
    glLightfv(which, GL_POSITION, p);
    glLightfv(which, GL_AMBIENT, a);
    glLightfv(which, GL_DIFFUSE, d);
    glLightfv(which, GL_SPECULAR, s);
    glEnable(which);
}
// Turns lighting on with light 0 as a directional light and gives both faces a specular, ambient
// and shininess material. Scenes that add lights or change the material call this first and
// override afterwards.
void lit() {
    glEnable(GL_LIGHTING);
    light(GL_LIGHT0, 0.3f, 0.5f, 1.0f, 0.0f);
    const GLfloat spec[4] = {0.7f, 0.7f, 0.7f, 1.0f}, amb[4] = {0.3f, 0.2f, 0.1f, 0.8f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spec);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12.0f);
}

// One row of the comparison: the array format, how far positions spread, the GL state to set
// before drawing, and the vertex counts to draw in every mode.
struct Scene {
    const char* name;
    Format format;
    double spread;  // above 1: some vertices outside the view
    // Runs after setState has pushed attributes and both matrices, so everything it changes is
    // undone by resetState.
    std::function<void()> state;
    // Each count is drawn from element 0, and 37 also from element 1; all counts stay within the
    // 82 vertices built for each scene.
    std::vector<int> counts;
};

// Zero to five cover empty and too-short primitives for every mode; the clusters around 36 and 72
// step one vertex at a time through those ranges.
const std::vector<int> manyCounts = {0, 1, 2, 3, 4, 5, 7, 12, 34, 35, 36, 37, 38, 39, 40, 71, 72, 73, 74, 80};
const std::vector<int> someCounts = {3, 4, 17, 36, 38, 41, 73};
const std::vector<int> fewCounts = {3, 4, 36, 37, 38};

// The interleaved formats the scenes above leave out, each at its own offsets.
Scene interleavedScene(const char* name, GLenum format, bool textured, bool lighting) {
    // All four separate specs are off and only the interleaved format is set; Arrays then builds
    // one interleaved buffer and derives the per-attribute specs itself.
    return {name, {OFF_SPEC, OFF_SPEC, OFF_SPEC, OFF_SPEC, false, format}, 1.3,
            [=] {
                perspective();
                if (textured) bindCheckerTexture();
                if (lighting) lit();
            },
            fewCounts};
}

// Each row drives the full comparison in EveryRoadDrawsTheSame. Names must be unique, because
// sceneNamed looks rows up by name, and at least four characters long, because the geometry seed
// reads name[3].
const Scene scenes[] = {
    {"colour array, float", {{3, GL_FLOAT, 0}, OFF, {4, GL_FLOAT, 0}, OFF, false, 0}, 0.9, [] { perspective(); },
     manyCounts},
    {"clipped, flat", {{3, GL_FLOAT, 0}, OFF, {3, GL_UNSIGNED_BYTE, 1}, OFF, false, 0}, 2.2,
     [] { perspective(); glShadeModel(GL_FLAT); }, manyCounts},
    {"lit, one light", {{3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, OFF, OFF, false, 0}, 1.4, [] { perspective(); lit(); },
     manyCounts},
    // A lone light without specular term, some sums past the scale, and
    // positions alone in the current colour: the SSE bodies of programs.
    {"lit, a lone light without specular term", {{3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, OFF, OFF, false, 0}, 1.4,
     [] {
         perspective();
         lit();
         const GLfloat zero[4] = {0, 0, 0, 1}, bright[4] = {1.6f, 0.7f, 0.9f, 1};
         // A zero specular material removes the specular term even though light 0 keeps its
         // specular colour, and a diffuse above 1 pushes lit sums past 1.
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
         glLightfv(GL_LIGHT0, GL_DIFFUSE, bright);
     },
     manyCounts},
    {"positions alone, current colour", {{3, GL_FLOAT, 0}, OFF, OFF, OFF, false, 0}, 1.5,
     [] { perspective(); glColor4f(0.3f, 0.9f, 0.6f, 0.5f); }, someCounts},
    {"lit, three lights, two-sided", {{3, GL_FLOAT, 4}, {3, GL_BYTE, 0}, OFF, OFF, false, 0}, 1.4,
     [] {
         perspective();
         lit();
         light(GL_LIGHT1, -0.5f, 0.2f, 0.4f, 0.0f);
         // A w of 1 makes light 2 positional, so directional and positional lights meet in one
         // lighting setup, together with two-sided lighting.
         light(GL_LIGHT2, 0.4f, -0.6f, 0.5f, 1.0f);
         glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
     },
     manyCounts},
    {"interleaved T2F_C4UB_V3F, textured, fog", {OFF, OFF, OFF, OFF, false, GL_T2F_C4UB_V3F}, 1.3,
     [] {
         perspective();
         bindCheckerTexture();
         glEnable(GL_FOG);
         // Linear fog ramps from eye distance 1.5 to 4, and the geometry sits around distance 2.6,
         // so vertices fall at different points of the ramp.
         glFogi(GL_FOG_MODE, GL_LINEAR);
         glFogf(GL_FOG_START, 1.5f);
         glFogf(GL_FOG_END, 4.0f);
     },
     manyCounts},
    {"interleaved N3F_V3F, lit, fog per fragment", {OFF, OFF, OFF, OFF, false, GL_N3F_V3F}, 1.3,
     [] {
         perspective();
         lit();
         glEnable(GL_FOG);
         // The GL_NICEST fog hint asks for fog computed per fragment instead of per vertex.
         glHint(GL_FOG_HINT, GL_NICEST);
     },
     manyCounts},
    {"interleaved T4F_C4F_N3F_V4F, flat fog", {OFF, OFF, OFF, OFF, false, GL_T4F_C4F_N3F_V4F}, 1.6,
     [] {
         perspective();
         glShadeModel(GL_FLAT);
         glEnable(GL_FOG);
         // No fog mode is set, so the default GL_EXP mode applies and the density sets how fast
         // the fog closes in.
         glFogf(GL_FOG_DENSITY, 0.4f);
     },
     manyCounts},
    {"sphere map", {{3, GL_DOUBLE, 0}, {3, GL_FLOAT, 0}, {4, GL_FLOAT, 0}, {2, GL_SHORT, 0}, false, 0}, 1.3,
     [] {
         perspective();
         glScalef(1.0f, 1.0f, 1.0f);
         bindCheckerTexture();
         // Sphere mapping generates s and t from the eye-space position and normal, so the short
         // texture coordinate array is overridden for s and t.
         glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
         glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
         glEnable(GL_TEXTURE_GEN_S), glEnable(GL_TEXTURE_GEN_T);
     },
     manyCounts},
    {"user clip planes, short positions", {{3, GL_SHORT, 0}, OFF, {4, GL_BYTE, 0}, OFF, false, 0}, 1.1,
     [] {
         perspective();
         // put stores short positions at 64 times the master value, so 1/64 brings them back to
         // scale; for example, a master 0.5 is stored as 32 and drawn at 0.5 again.
         glScalef(1.0f / 64, 1.0f / 64, 1.0f / 64);
         const GLdouble a[4] = {1.0, 0.2, 0.0, 0.3}, b[4] = {-0.3, 1.0, 0.1, 0.4};
         // Each plane keeps the points whose eye-space dot product with its equation is at least
         // 0; two planes together cut the geometry on two sides.
         glClipPlane(GL_CLIP_PLANE0, a);
         glClipPlane(GL_CLIP_PLANE3, b);
         glEnable(GL_CLIP_PLANE0), glEnable(GL_CLIP_PLANE3);
     },
     manyCounts},
    {"face culling", {{3, GL_FLOAT, 0}, OFF, {4, GL_UNSIGNED_SHORT, 0}, OFF, false, 0}, 1.2,
     [] { perspective(); glEnable(GL_CULL_FACE); glCullFace(GL_BACK); }, manyCounts},
    {"cull-vertex test", {{3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, OFF, false, 0}, 1.6,
     [] {
         perspective();
         GLfloat eye[4] = {0.2f, 0.4f, 1.0f, 0.0f};
         // The cull-vertex parameter here is a direction (w = 0); the next scene gives an
         // object-space point (w = 1) instead.
         glCullParameterfvQTA(GL_CULL_VERTEX_EYE_POSITION_QTA, eye);
         glCullFace(GL_BACK);
         glEnable(GL_CULL_VERTEX_QTA);
     },
     manyCounts},
    {"cull-vertex point, lit", {{3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, OFF, OFF, false, 0}, 1.6,
     [] {
         perspective();
         lit();
         GLfloat eye[4] = {0.0f, 0.0f, 3.0f, 1.0f};
         glCullParameterfvQTA(GL_CULL_VERTEX_OBJECT_POSITION_QTA, eye);
         glCullFace(GL_BACK);
         glEnable(GL_CULL_VERTEX_QTA);
     },
     manyCounts},
    {"polygon modes, edge flags", {{3, GL_FLOAT, 0}, OFF, {4, GL_FLOAT, 0}, OFF, true, 0}, 1.3,
     [] {
         perspective();
         // Front faces are drawn as outlines and back faces as points. With the edge-flag array
         // on, about 30% of the vertices, those with a false flag, hide the edge that starts at
         // them.
         glPolygonMode(GL_FRONT, GL_LINE);
         glPolygonMode(GL_BACK, GL_POINT);
     },
     manyCounts},
    // Colour material: array draws expand into glBegin, element calls, glEnd.
    {"colour material", {{3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, {4, GL_UNSIGNED_BYTE, 0}, OFF, false, 0}, 1.2,
     [] {
         perspective();
         lit();
         // The current colour, here each vertex's colour array entry, becomes the ambient and
         // diffuse material of both faces.
         glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
         glEnable(GL_COLOR_MATERIAL);
     },
     someCounts},
    // Each glColor inside glBegin completes the vertices gathered so far:
    // their texture coordinates are divided by w only once they are transformed.
    {"colour material, textured", {{3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, {4, GL_UNSIGNED_BYTE, 0}, {2, GL_FLOAT, 0},
                                   false, 0},
     1.2,
     [] {
         perspective();
         lit();
         bindCheckerTexture();
         glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
         glEnable(GL_COLOR_MATERIAL);
     },
     someCounts},
    {"colour material, four components, textured",
     {{4, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, {4, GL_FLOAT, 0}, {4, GL_FLOAT, 0}, false, 0}, 1.2,
     [] {
         perspective();
         lit();
         bindCheckerTexture();
         // Only the front diffuse tracks the colour; the back diffuse stays at its default, and
         // the ambient and specular stay as lit() set them.
         glColorMaterial(GL_FRONT, GL_DIFFUSE);
         glEnable(GL_COLOR_MATERIAL);
     },
     someCounts},
    // Sphere mapping reads the normal: it is gathered with lighting on too.
    {"sphere map, lit", {{3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, OFF, {2, GL_FLOAT, 0}, false, 0}, 1.3,
     [] {
         perspective();
         lit();
         bindCheckerTexture();
         glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
         glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
         glEnable(GL_TEXTURE_GEN_S), glEnable(GL_TEXTURE_GEN_T);
     },
     someCounts},
    {"two components, ortho", {{2, GL_FLOAT, 0}, OFF, {4, GL_FLOAT, 0}, OFF, false, 0}, 1.4,
     [] { ortho(); }, manyCounts},
    // Texture coordinates as given are scaled to texels and divided by w once
    // a vertex (by the program where it can), also with q not 1, clipped and
    // flat; a texture matrix, mipmaps, an affine hint or a 1-D texture change
    // that work.
    {"textured, q not 1, clipped, flat", {{3, GL_FLOAT, 0}, OFF, {4, GL_FLOAT, 0}, {4, GL_FLOAT, 0}, false, 0}, 2.2,
     [] {
         perspective();
         bindCheckerTexture();
         // A spread of 2.2 with q of 0.75, 1 and 1.25 makes clipping create new vertices whose
         // texture coordinates must be divided by their own interpolated q, all under flat
         // shading.
         glShadeModel(GL_FLAT);
     },
     fewCounts},
    {"textured, texture matrix", {{3, GL_FLOAT, 0}, OFF, {4, GL_FLOAT, 0}, {2, GL_FLOAT, 0}, false, 0}, 1.6,
     [] {
         perspective();
         bindCheckerTexture();
         // The rotation goes on the texture matrix; switching back to modelview keeps later matrix
         // calls on the modelview stack.
         glMatrixMode(GL_TEXTURE);
         glRotatef(20.0f, 0.0f, 0.0f, 1.0f);
         glMatrixMode(GL_MODELVIEW);
     },
     fewCounts},
    {"textured, mipmapped, three coordinates", {{3, GL_FLOAT, 0}, OFF, OFF, {3, GL_FLOAT, 0}, false, 0}, 1.6,
     [] {
         perspective();
         bindCheckerTexture();
         const GLubyte two[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 90, 90, 90, 255};
         const GLubyte one[4] = {120, 60, 30, 255};
         // Levels 1 and 2 complete the mipmap chain below the 4x4 level 0 from bindCheckerTexture.
         // Without them, a mipmap minification filter leaves the texture incomplete.
         glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, two);
         glTexImage2D(GL_TEXTURE_2D, 2, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, one);
         // A mipmap filter picks a level from the texture-coordinate derivatives, so coordinates
         // divided differently on some path would select a different level.
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
     },
     fewCounts},
    {"textured, affine", {{3, GL_FLOAT, 0}, OFF, {4, GL_FLOAT, 0}, {4, GL_FLOAT, 0}, false, 0}, 1.6,
     [] {
         perspective();
         bindCheckerTexture();
         // GL_FASTEST lets the rasterizer interpolate texture coordinates linearly in screen space
         // instead of with perspective correction.
         glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
     },
     fewCounts},
    {"1-D texture, two components, ortho", {{2, GL_FLOAT, 0}, OFF, OFF, {1, GL_FLOAT, 0}, false, 0}, 1.4,
     [] {
         ortho();
         const GLubyte texels[8 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255,
                                        0, 255, 255, 255, 255, 0, 255, 255, 128, 128, 128, 255, 30, 60, 90, 255};
         // An eight-texel 1-D texture with linear filtering, enabled on its own; the scene's
         // one-component texture coordinates index it.
         glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
         glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
         glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
         glEnable(GL_TEXTURE_1D);
     },
     fewCounts},
    // (64x, 64y, 64z, 64w): the same point.
    {"four components, int", {{4, GL_INT, 0}, OFF, {4, GL_UNSIGNED_BYTE, 0}, OFF, false, 0}, 1.4,
     [] { perspective(); }, manyCounts},
    interleavedScene("interleaved V2F", GL_V2F, false, false),
    interleavedScene("interleaved V3F", GL_V3F, false, false),
    interleavedScene("interleaved C4UB_V2F", GL_C4UB_V2F, false, false),
    interleavedScene("interleaved C4UB_V3F", GL_C4UB_V3F, false, false),
    interleavedScene("interleaved C3F_V3F", GL_C3F_V3F, false, false),
    interleavedScene("interleaved C4F_N3F_V3F, lit", GL_C4F_N3F_V3F, false, true),
    interleavedScene("interleaved T2F_V3F", GL_T2F_V3F, true, false),
    interleavedScene("interleaved T4F_V4F", GL_T4F_V4F, true, false),
    interleavedScene("interleaved T2F_C3F_V3F", GL_T2F_C3F_V3F, true, false),
    interleavedScene("interleaved T2F_N3F_V3F, lit", GL_T2F_N3F_V3F, true, true),
    interleavedScene("interleaved T2F_C4F_N3F_V3F, lit", GL_T2F_C4F_N3F_V3F, true, true),
};

// Builds the label for failure messages; the mode is printed as its numeric enum value.
std::string describe(const Scene& s, GLenum mode, int first, int count) {
    return std::string(s.name) + ", mode " + std::to_string(mode) + ", elements " + std::to_string(first) + "+" +
           std::to_string(count);
}

// Returns an empty string when both vectors are equal. A size mismatch is reported first;
// otherwise elements are compared by bytes with memcmp, so feedback floats must match bit for bit:
// 0.0 and -0.0 differ.
template <class T>
std::string firstDifference(const std::vector<T>& got, const std::vector<T>& want) {
    if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); i++)
        if (memcmp(&got[i], &want[i], sizeof(T)))
            return "at " + std::to_string(i) + ": " + std::to_string(got[i]) + " and " + std::to_string(want[i]);
    return "";
}

// Holds two contexts shared by every test of the fixture and created once per suite: off, whose
// Target constructor sets __GL_CXX_VERTEX_ROUTINES, and on, which runs generated vertex programs.
class Roads : public ::testing::Test {
protected:
    static Target* off;
    static Target* on;
    static void SetUpTestSuite() {
        off = new Target(false);
        on = new Target(true);
    }
    static void TearDownTestSuite() {
        delete on;
        delete off;
        on = off = nullptr;
    }
    // The scene's state in the current context, from the defaults.
    static void setState(const Scene& s) {
        // Pushing all attributes and both matrix stacks lets resetState return the context to its
        // defaults for the next scene. The pops in resetState mirror these pushes in reverse
        // order.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        // The clear colour is set after the push, so it is restored along with the scene's state.
        glClearColor(0.1f, 0.2f, 0.3f, 0.0f);
        s.state();
    }
    // Must follow each setState in the same context; setState and resetState calls alternate
    // strictly.
    static void resetState() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    // Clears, draws one road, and waits with glFinish so the pixels read back hold the complete
    // image.
    static std::vector<uint32_t> render(const Target* t, int road, GLenum mode, const Arrays& a, int first, int count) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawRoad(road, mode, a, first, count);
        glFinish();
        return t->pixels();
    }
};
Target* Roads::off = nullptr;
Target* Roads::on = nullptr;

TEST_F(Roads, EveryRoadDrawsTheSame) {
    int litPrograms = 0, programs = 0;
    for (const Scene& s : scenes) {
        // The seed mixes the first and fourth characters of the name, e.g. "colour array, float":
        // 7 + 99·31 + 111 = 3187. All 82 vertices fit 8-bit indices.
        const Geometry g(82, s.spread, 7u + (unsigned)(s.name[0] * 31 + s.name[3]));
        const Arrays a(g, s.format);
        // Reference: immediate mode without the cache and without generated programs.
        std::vector<std::vector<uint32_t>> wantPixels;
        std::vector<std::vector<GLfloat>> wantFeedback;
        struct Draw { GLenum mode; int first, count; };
        std::vector<Draw> draws;
        // Every mode from GL_POINTS (0) to GL_POLYGON (9) is drawn with each count from element 0;
        // count 37 is also drawn from element 1 to cover a nonzero first.
        for (GLenum mode = GL_POINTS; mode <= GL_POLYGON; mode++)
            for (int count : s.counts)
                for (int first : {0, 1})
                    if (first == 0 || count == 37) draws.push_back({mode, first, count});
        // The reference images and feedback come from the off context, which has neither generated
        // programs nor the vertex cache on this road.
        off->makeCurrent();
        setState(s);
        int drawn = 0, fed = 0;
        for (const Draw& d : draws) {
            wantPixels.push_back(render(off, IMMEDIATE, d.mode, a, d.first, d.count));
            wantFeedback.push_back(feedback([&] { drawRoad(IMMEDIATE, d.mode, a, d.first, d.count); }));
            const auto& p = wantPixels.back();
            // A draw counts as drawn when not every pixel equals pixel 0, that is, when the image
            // is not a single flat colour.
            drawn += std::count(p.begin(), p.end(), p[0]) != (long)p.size();
            fed += !wantFeedback.back().empty();
        }
        // The scenes draw something for most vertex counts.
        EXPECT_GT(drawn, (int)draws.size() * 2 / 3) << s.name;
        EXPECT_GT(fed, (int)draws.size() * 2 / 3) << s.name;
        // The off context already holds the scene's state. Before the on context is used, the off
        // state is popped, then the on context is made current and set up.
        for (const Target* t : {off, on}) {
            if (t != off) resetState(), t->makeCurrent(), setState(s);
            for (size_t k = 0; k < draws.size(); k++) {
                const Draw& d = draws[k];
                // In the off context, plain IMMEDIATE is the reference itself and is skipped; in
                // the on context, every road, plain immediate included, is compared against the
                // off reference.
                for (int road = t == off ? IMMEDIATE_CACHED : IMMEDIATE; road < ROAD_COUNT; road++) {
                    const std::string what = describe(s, d.mode, d.first, d.count) + ", " + roadName(road) +
                                             (t->generated ? ", generated" : "");
                    const std::string p = firstDifference(render(t, road, d.mode, a, d.first, d.count), wantPixels[k]);
                    EXPECT_EQ(p, "") << what << ": pixels";
                    // Feedback is compared only in the off context; the on context is checked by
                    // pixels alone.
                    if (t == off) {
                        const auto fb = feedback([&] { drawRoad(road, d.mode, a, d.first, d.count); });
                        EXPECT_EQ(firstDifference(fb, wantFeedback[k]), "") << what << ": feedback";
                    }
                    // The first pixel mismatch ends the whole test, so later draws, later scenes
                    // and the totals after the loop are skipped.
                    if (!p.empty()) return;
                }
            }
        }
        // The roads of the second context ran generated programs.
        const GlVertexProgramCache* c = &__glCurrentContext()->vertexPrograms;
        for (int i = 0; i < c->count; i++) programs++, litPrograms += c->entries[i].key.lit;
        // Pops the on context's state; the next scene starts again in the off context, whose state
        // was already popped at the context switch.
        resetState();
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << s.name;
    }
    EXPECT_GT(programs, 0);
    EXPECT_GT(litPrograms, 0);
    // The off context, created with __GL_CXX_VERTEX_ROUTINES set, must have cached no program at
    // all.
    off->makeCurrent();
    EXPECT_EQ(__glCurrentContext()->vertexPrograms.count, 0) << "no programs with \"__GL_CXX_VERTEX_ROUTINES\"";
}

}  // namespace

namespace {

// Materials changed between the vertices of a primitive light the vertices
// before the change with the old material: also through the vertex cache
// (which completes what it holds first) and from display lists (whose runs
// of glMaterial play as one block).
const Scene& sceneNamed(const char* name) {
    // A linear search by exact name. An unknown name records a failure and falls back to the first
    // scene, so the test keeps running.
    for (const Scene& s : scenes)
        if (!strcmp(s.name, name)) return s;
    ADD_FAILURE() << "no scene " << name;
    return scenes[0];
}

TEST_F(Roads, MaterialChangesInsidePrimitives) {
    const Geometry g(44, 1.2, 99u);
    // Textured with perspective correction, the vertices completed early are
    // divided by their own w.
    const struct {
        const char* scene;
        Format format;
    } cases[] = {
        {"lit, three lights, two-sided", {{3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, OFF, OFF, false, 0}},
        {"colour material, textured", {{3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, OFF, {2, GL_FLOAT, 0}, false, 0}},
        {"colour material, four components, textured",
         {{4, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, OFF, {4, GL_FLOAT, 0}, false, 0}},
    };
    for (const auto& c : cases) {
        const Arrays a(g, c.format);
        // Resets the material before glBegin, so every draw, including each list replay, starts
        // from the same material. Inside, vertices 3, 8, …, 43 (nine in all) change the front
        // diffuse and the back shininess and ambient, so vertices on either side of a change must
        // be lit differently.
        auto primitive = [&](GLenum mode) {
            const GLfloat start[4] = {0.8f, 0.8f, 0.8f, 1.0f};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, start);
            glMaterialfv(GL_BACK, GL_AMBIENT, start);
            glMaterialf(GL_BACK, GL_SHININESS, 3.0f);
            glBegin(mode);
            for (int i = 0; i < 44; i++) {
                if (i % 5 == 3) {
                    // The diffuse varies with i: at i = 3 it is (0.26, 0.84, 0.5, 1), at i = 43 it
                    // is (1.06, 0.04, 0.5, 1).
                    const GLfloat d[4] = {0.2f + 0.02f * (float)i, 0.9f - 0.02f * (float)i, 0.5f, 1.0f};
                    glMaterialfv(GL_FRONT, GL_DIFFUSE, d);
                    // The shininess goes up to 43, inside GL's 0 to 128 range.
                    glMaterialf(GL_BACK, GL_SHININESS, (GLfloat)i);
                    glMaterialfv(GL_BACK, GL_AMBIENT, d);
                }
                a.immediate(i);
            }
            glEnd();
        };
        for (GLenum mode : {GL_TRIANGLE_STRIP, GL_QUADS, GL_POLYGON}) {
            std::vector<uint32_t> want;
            for (const Target* t : {off, on}) {
                t->makeCurrent();
                setState(sceneNamed(c.scene));
                glDisable(GL_COLOR_MATERIAL);  // the materials are the test's
                // The list is compiled once per context; GL_COMPILE records the calls without
                // drawing them.
                const GLuint list = glGenLists(1);
                glNewList(list, GL_COMPILE);
                primitive(mode);
                glEndList();
                // Bit 0 turns the vertex cache on and bit 1 plays the display list: 0 is plain
                // immediate, 1 cached, 2 the list uncached, 3 the list cached.
                for (int road = 0; road < 4; road++) {
                    const bool cached = road & 1, listed = road >= 2;
                    // Road 0 in the off context is the reference itself, drawn lazily below.
                    if (t == off && road == 0) continue;
                    setVertexCache(cached);
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    if (listed) glCallList(list);
                    else primitive(mode);
                    glFinish();
                    const auto got = t->pixels();
                    // Turns the cache back on, the state every other draw expects.
                    setVertexCache(true);
                    const std::string what = std::string(c.scene) + ", mode " + std::to_string(mode) +
                                             (cached ? ", cached" : "") + (listed ? ", list" : "") +
                                             (t->generated ? ", generated" : "");
                    // want lives outside the context loop, so it is filled once per mode, in the
                    // off context at road 1, and the on context's draws are compared against that
                    // same image.
                    if (want.empty()) {
                        // The reference: immediate mode without the cache.
                        setVertexCache(false);
                        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                        primitive(mode);
                        glFinish();
                        want = t->pixels();
                        setVertexCache(true);
                    }
                    EXPECT_EQ(firstDifference(got, want), "") << what;
                }
                glDeleteLists(list, 1);
                // Pops the scene's state before the next context or mode runs setState again.
                resetState();
            }
        }
    }
}

}  // namespace

namespace {

// Colour-index mode: index arrays of every type, lit by index lighting.
TEST(ColorIndexRoads, EveryRoadDrawsTheSame) {
    // Eighty vertices, so the largest count, 80, draws every one of them.
    const Geometry g(80, 1.4, 31u);
    const struct {
        const char* name;
        Format format;
        bool lit;
    } cases[] = {
        {"float indexes", {{3, GL_FLOAT, 0}, OFF_SPEC, OFF_SPEC, OFF_SPEC, false, 0, {1, GL_FLOAT, 0}}, false},
        {"byte indexes, flat", {{3, GL_FLOAT, 4}, OFF_SPEC, OFF_SPEC, OFF_SPEC, false, 0, {1, GL_UNSIGNED_BYTE, 3}}, false},
        {"short indexes, current", {{2, GL_DOUBLE, 0}, OFF_SPEC, OFF_SPEC, OFF_SPEC, false, 0, OFF_SPEC}, false},
        {"lit", {{3, GL_FLOAT, 0}, {3, GL_SHORT, 0}, OFF_SPEC, OFF_SPEC, false, 0, {1, GL_SHORT, 0}}, true},
    };
    // Local contexts in colour-index mode, 24 pixels square; Target gives them 8 bits per pixel.
    Target off(false, 24, true), on(true, 24, true);
    for (const auto& c : cases) {
        const Arrays a(g, c.format);
        // Indexed by mode (0 to 9) and by the slot in counts.
        std::vector<uint32_t> want[10][3];
        std::vector<GLfloat> wantFeedback[10][3];
        const int counts[3] = {3, 37, 80};
        for (const Target* t : {&off, &on}) {
            t->makeCurrent();
            perspective();
            glDisable(GL_DITHER);
            // Vertices of a format without an index array, such as "short indexes, current", take
            // this current index.
            glIndexf(17.0f);
            // Only the byte case, whose name starts with 'b', draws with flat shading.
            if (c.name[0] == 'b') glShadeModel(GL_FLAT);
            if (c.lit) {
                glEnable(GL_LIGHTING), glEnable(GL_LIGHT0);
                const GLfloat idx[3] = {10, 90, 200};
                // In index-mode lighting, the three values are the ambient, diffuse and specular
                // indexes.
                glMaterialfv(GL_FRONT_AND_BACK, GL_COLOR_INDEXES, idx);
            }
            for (GLenum mode = GL_POINTS; mode <= GL_POLYGON; mode++)
                for (int k = 0; k < 3; k++)
                    for (int road = IMMEDIATE; road < ROAD_COUNT; road++) {
                        const std::string what = std::string(c.name) + ", mode " + std::to_string(mode) + ", count " +
                                                 std::to_string(counts[k]) + ", " + roadName(road) +
                                                 (t->generated ? ", generated" : "");
                        const auto p = t->draw([&] { drawRoad(road, mode, a, 0, counts[k]); });
                        // The off context's IMMEDIATE road runs first for each mode and count and
                        // becomes the reference for every later road in both contexts.
                        if (t == &off && road == IMMEDIATE) {
                            if (counts[k] > 4) {
                                EXPECT_NE(std::count(p.begin(), p.end(), p[0]), (long)p.size()) << what << ": drawn";
                            }
                            want[mode][k] = p;
                            wantFeedback[mode][k] = feedback([&] { drawRoad(road, mode, a, 0, counts[k]); });
                            continue;
                        }
                        EXPECT_EQ(firstDifference(p, want[mode][k]), "") << what;
                        if (t == &off) {
                            EXPECT_EQ(firstDifference(feedback([&] { drawRoad(road, mode, a, 0, counts[k]); }),
                                                      wantFeedback[mode][k]),
                                      "")
                                << what << ": feedback";
                        }
                    }
            // This test pushes no state, so the per-case lighting and shading are undone by hand;
            // perspective() reloads the matrices for the next case.
            glDisable(GL_LIGHTING);
            glShadeModel(GL_SMOOTH);
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Selection reports the same hits whatever the road.
TEST(SelectionRoads, HitsAreTheSameOnEveryRoad) {
    // One context with generated programs; selection is compared across roads, not across
    // contexts.
    Target t(true, 24);
    const Geometry g(60, 1.8, 77u);
    const Arrays a(g, {{3, GL_FLOAT, 0}, {3, GL_FLOAT, 0}, OFF_SPEC, OFF_SPEC, false, 0});
    perspective();
    glEnable(GL_LIGHTING), glEnable(GL_LIGHT0);
    for (GLenum mode = GL_POINTS; mode <= GL_POLYGON; mode++) {
        std::vector<GLuint> want;
        for (int road = IMMEDIATE; road < ROAD_COUNT; road++) {
            // The sentinel fill makes the unwritten tail part of the comparison, so a road that
            // writes extra words differs.
            std::vector<GLuint> buf(4096, 0xDEADBEEF);
            glSelectBuffer((GLsizei)buf.size(), buf.data());
            glRenderMode(GL_SELECT);
            glInitNames();
            glPushName(0);
            // Three parts of 20 vertices, elements 0–19, 20–39 and 40–59, loaded under names 1, 2
            // and 3.
            for (int part = 0; part < 3; part++) {
                glLoadName((GLuint)part + 1);
                drawRoad(road, mode, a, part * 20, 20);
            }
            // Returns the number of hit records, or a negative value when the buffer overflowed.
            const GLint hits = glRenderMode(GL_RENDER);
            // With no hits, or an overflow, the buffer is emptied; otherwise all 4096 words,
            // sentinel tail included, are compared.
            buf.resize(hits > 0 ? buf.size() : 0);
            if (road == IMMEDIATE) {
                want = buf;
                // Each of the three named parts must produce a hit record.
                EXPECT_EQ(hits, 3) << "mode " << mode;
            } else {
                EXPECT_EQ(buf, want) << "mode " << mode << ", " << roadName(road);
            }
        }
    }
}

}  // namespace

// "__GL_DISABLE_DYNAMIC_VERTEX" chooses a vertex layout, never the C++ array
// routines: with either value generated programs draw, over the fixed vertex.
TEST(VertexLayoutSetting, LeavesGeneratedProgramsOn) {
    for (const char* value : {"1", "0"}) {
        // The variable stays set while the context is created and through the first draw, and is
        // removed before the checks.
        setenv("__GL_DISABLE_DYNAMIC_VERTEX", value, 1);
        Target t(true);
        t.makeCurrent();
        // One triangle inside the unit square; no matrices are loaded, so it is drawn with the
        // default identity transforms.
        const GLfloat v[] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
        t.draw([&] {
            glVertexPointer(3, GL_FLOAT, 0, v);
            glEnableClientState(GL_VERTEX_ARRAY);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glDisableClientState(GL_VERTEX_ARRAY);
        });
        unsetenv("__GL_DISABLE_DYNAMIC_VERTEX");
        GlContext* gc = __glCurrentContext();
        // Cached programs show that generated programs drew with either value; the locked layout
        // flag must read 1 both times.
        EXPECT_GT(gc->vertexPrograms.count, 0) << value;
        EXPECT_EQ(gc->og.gen.vertexLayout.locked, 1) << value;
    }
}
