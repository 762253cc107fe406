// Arrays at odd strides and addresses: OpenGL asks no alignment of array
// pointers, strides or index lists, so the same values laid out that way
// draw exactly as they do packed and aligned, on every road (immediate
// mode, glArrayElement with the vertex cache, glDrawArrays, glDrawElements
// with each index type and with index lists at odd addresses, locked
// arrays, display lists compiled from array calls), with generated vertex
// programs on and off, in pixels and in feedback.
#include <algorithm>
#include "roadtest.h"

using namespace road;

namespace {

// A short local name for the rig's switched-off array spec, so the layout table below stays
// readable.
const ArraySpec OFF = OFF_SPEC;

// A directional light (w is 0 in the position) with diffuse and specular colours and a shininess,
// so the lit layouts' pixels depend on every normal read from the odd arrays and a misread normal
// changes the shading.
void lit() {
    const GLfloat p[4] = {0.3f, 0.5f, 1.0f, 0.0f}, d[4] = {0.9f, 0.6f, 0.3f, 1.0f}, s[4] = {0.5f, 0.4f, 0.6f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, p);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, d);
    glLightfv(GL_LIGHT0, GL_SPECULAR, s);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12.0f);
}
// Scales object coordinates down by 64 for the layouts whose positions are short or int, applied
// after the view's matrices so it acts on the modelview.
void shortPositions() { glScalef(1.0f / 64, 1.0f / 64, 1.0f / 64); }

// One case of the test: the odd format drawn, the GL state set once before all its draws, and
// whether it runs on the colour-index targets instead of the RGBA ones.
struct Layout {
    const char* name;
    Format odd;  // the layout drawn; its twin is the same without pads and offsets
    std::function<void()> state;
    bool colorIndex;
};

// Each spec reads {size, type, pad, offset}: the first entry's {3, GL_FLOAT, 1, 1} gives a stride
// of 3 x 4 + 1 = 13 bytes starting one byte past an aligned address, and its colours {4, GL_FLOAT,
// 2, 2} give 16 + 2 = 18 bytes from +2, as its name says. The last three layouts turn on the index
// array and run on the colour-index targets.
const Layout layouts[] = {
    {"float positions at stride 13, float colours at stride 18 from +2",
     {{3, GL_FLOAT, 1, 1}, OFF, {4, GL_FLOAT, 2, 2}, OFF, false, 0}, [] { perspective(); }, false},
    {"lit, float positions and normals at one odd stride",
     {{3, GL_FLOAT, 3, 1}, {3, GL_FLOAT, 3, 3}, OFF, OFF, false, 0}, [] { perspective(); lit(); }, false},
    {"lit, float positions and normals at different odd strides",
     {{3, GL_FLOAT, 1, 2}, {3, GL_FLOAT, 5, 1}, OFF, OFF, false, 0}, [] { perspective(); lit(); }, false},
    {"lit, short positions and normals at odd addresses",
     {{3, GL_SHORT, 1, 1}, {3, GL_SHORT, 3, 1}, OFF, OFF, false, 0},
     [] { perspective(); shortPositions(); lit(); glEnable(GL_NORMALIZE); }, false},
    {"doubles 4-byte aligned, textured",
     {{3, GL_DOUBLE, 4, 4}, OFF, {3, GL_DOUBLE, 4, 12}, {2, GL_DOUBLE, 4, 4}, false, 0},
     [] { perspective(); bindCheckerTexture(); }, false},
    {"float positions and texture coordinates at one odd stride, textured",
     {{3, GL_FLOAT, 5, 1}, OFF, OFF, {2, GL_FLOAT, 9, 1}, false, 0}, [] { perspective(); bindCheckerTexture(); },
     false},
    {"four int components, unsigned short colours",
     {{4, GL_INT, 1, 1}, OFF, {4, GL_UNSIGNED_SHORT, 1, 3}, {4, GL_FLOAT, 3, 3}, false, 0},
     [] { perspective(); bindCheckerTexture(); }, false},
    {"polygon modes, edge flags, two components",
     {{2, GL_FLOAT, 3, 3}, OFF, {4, GL_INT, 1, 1}, {1, GL_SHORT, 1, 1}, true, 0},
     [] {
         // Front faces drawn as outlines and back faces as points, so the edge-flag array decides
         // which polygon edges and vertices appear.
         ortho();
         glPolygonMode(GL_FRONT, GL_LINE);
         glPolygonMode(GL_BACK, GL_POINT);
     },
     false},
    {"colour material (expanded draws)",
     {{3, GL_FLOAT, 1, 1}, {3, GL_INT, 2, 2}, {4, GL_BYTE, 0, 1}, {3, GL_DOUBLE, 4, 4}, false, 0},
     [] {
         perspective();
         lit();
         // With colour material on, the byte colours from the odd array set ambient and diffuse
         // per vertex, so a misread colour changes the lit result, not just a flat colour.
         glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
         glEnable(GL_COLOR_MATERIAL);
     },
     false},
    {"cull-vertex test, float positions and normals at odd strides",
     {{3, GL_FLOAT, 1, 1}, {3, GL_FLOAT, 1, 1}, {3, GL_FLOAT, 7, 3}, OFF, false, 0},
     [] {
         perspective();
         GLfloat eye[4] = {0.2f, 0.4f, 1.0f, 0.0f};
         // Gives the cull-vertex test its eye position before the test is enabled; with back-face
         // culling set, which primitives survive depends on the odd position and normal arrays.
         glCullParameterfvQTA(GL_CULL_VERTEX_EYE_POSITION_QTA, eye);
         glCullFace(GL_BACK);
         glEnable(GL_CULL_VERTEX_QTA);
     },
     false},
    {"float indexes at odd addresses", {{3, GL_FLOAT, 3, 2}, OFF, OFF, OFF, false, 0, {1, GL_FLOAT, 1, 1}},
     [] { perspective(); }, true},
    {"short indexes, double positions", {{2, GL_DOUBLE, 4, 4}, OFF, OFF, OFF, false, 0, {1, GL_SHORT, 1, 3}},
     [] { ortho(); }, true},
    {"double indexes, int positions", {{3, GL_INT, 1, 3}, OFF, OFF, OFF, false, 0, {1, GL_DOUBLE, 4, 4}},
     [] { perspective(); shortPositions(); }, true},
};

// Zeroes pad and offset on all five specs, off ones and the index array included, while types and
// sizes stay; the twin therefore holds the same values packed from an aligned start, which is why
// the test expects identical pixels and feedback words.
Format alignedTwin(Format f) {
    for (ArraySpec* s : {&f.vertex, &f.normal, &f.color, &f.texCoord, &f.index}) s->pad = 0, s->offset = 0;
    return f;
}

// The roads beyond the rig's: locked arrays, index lists at odd addresses,
// display lists compiled from array calls.
enum {
    // The extra ways are numbered on from ROAD_COUNT, so one loop from IMMEDIATE to WAY_COUNT
    // covers the rig's roads and these; wayName and drawWay split on ROAD_COUNT.
    LOCKED_DRAW_ARRAYS = ROAD_COUNT,
    LOCKED_DRAW_ELEMENTS,
    ODD_INDICES_16,
    ODD_INDICES_32,
    ODD_INDICES_32_AT_2,
    LIST_ARRAY_ELEMENT,
    LIST_DRAW_ELEMENTS,
    WAY_COUNT,
};
// The names follow the enum order from LOCKED_DRAW_ARRAYS; adding a way means adding its name at
// the matching place.
const char* wayName(int way) {
    static const char* const names[] = {"locked glDrawArrays", "locked glDrawElements", "16-bit indices at +1",
                                        "32-bit indices at +1", "32-bit indices at +2", "list of glArrayElement",
                                        "list of glDrawElements"};
    return way < ROAD_COUNT ? roadName(way) : names[way - ROAD_COUNT];
}

// Rig roads go straight to drawRoad; the others enable and disable the arrays themselves, or
// compile a rig road into a display list.
void drawWay(int way, GLenum mode, const Arrays& a, int first, int count) {
    if (way < ROAD_COUNT) return drawRoad(way, mode, a, first, count);
    switch (way) {
    case LOCKED_DRAW_ARRAYS:
    case LOCKED_DRAW_ELEMENTS: {
        std::vector<GLuint> list;
        // Indices first to first + count - 1 as 32-bit values, used only by the locked
        // glDrawElements.
        for (int i = first; i < first + count; i++) list.push_back((GLuint)i);
        a.enable();
        // Locks elements 0 to n - 1, the whole array, which covers every draw the test makes (at
        // most 1 + 73 of 80 elements).
        glLockArraysQTA(0, a.g->n);
        if (way == LOCKED_DRAW_ARRAYS) glDrawArrays(mode, first, count);
        else glDrawElements(mode, count, GL_UNSIGNED_INT, list.data());
        glUnlockArraysQTA();
        a.disable();
        return;
    }
    case ODD_INDICES_16:
    case ODD_INDICES_32:
    case ODD_INDICES_32_AT_2: {
        const bool wide = way != ODD_INDICES_16;
        // `at` is the index list's byte distance from an aligned start: 1 for the 16-bit way and
        // the first 32-bit way, 2 for the last; `bytes` is the size of one index.
        const size_t at = way == ODD_INDICES_32_AT_2 ? 2 : 1, bytes = wide ? 4 : 2;
        // uint64_t storage gives an 8-byte aligned base to offset from; for 73 wide indices at +1
        // it is (292 + 1) / 8 + 1 = 37 words, 296 bytes, enough for the 293 used.
        std::vector<uint64_t> store(((size_t)count * bytes + at) / 8 + 1);
        uint8_t* p = (uint8_t*)store.data() + at;
        for (int k = 0; k < count; k++) {
            const GLuint i = (GLuint)(first + k);
            // The 16-bit copy of the index; indices stay below the geometry's 80 vertices, so the
            // narrowing keeps their values.
            const GLushort s = (GLushort)i;
            // memcpy because p + k * bytes is not aligned for the index type.
            memcpy(p + k * bytes, wide ? (const void*)&i : (const void*)&s, bytes);
        }
        a.enable();
        glDrawElements(mode, count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, p);
        a.disable();
        return;
    }
    default: {
        // The array call runs while the list compiles in GL_COMPILE mode, so nothing draws until
        // glCallList replays it; the list is deleted right after, so each draw compiles afresh.
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        drawRoad(way == LIST_ARRAY_ELEMENT ? ARRAY_ELEMENT : DRAW_ELEMENTS_32, mode, a, first, count);
        glEndList();
        glCallList(list);
        glDeleteLists(list, 1);
        return;
    }
    }
}

// Returns an empty string when equal, otherwise the sizes or the first differing index with both
// values, so a failed EXPECT_EQ names the spot; memcmp compares the bits, so floats must match bit
// for bit, not just compare equal.
template <class T>
std::string firstDifference(const std::vector<T>& got, const std::vector<T>& want) {
    if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); i++)
        if (memcmp(&got[i], &want[i], sizeof(T)))
            return "at " + std::to_string(i) + ": " + std::to_string(got[i]) + " and " + std::to_string(want[i]);
    return "";
}

TEST(UnalignedArrays, DrawAsTheSameValuesAligned) {
    // Index 0 of each pair has generated vertex programs off, index 1 on; the loop below visits
    // them in that order, which the cxx list relies on.
    Target rgba[2] = {Target(false), Target(true)};
    // The colour-index targets are 24 pixels square, the RGBA ones take the rig's default size.
    Target index[2] = {Target(false, 24, true), Target(true, 24, true)};
    const GLenum modes[] = {GL_POINTS, GL_LINE_LOOP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,
                            GL_POLYGON};
    struct Draw { int first, count; };
    const Draw draws[] = {{0, 5}, {0, 38}, {1, 73}};
    for (const Layout& l : layouts) {
        // 80 vertices with a spread of 1.3, so some fall outside the view volume and clipping is
        // drawn too; the seed comes from the layout name's first letter.
        const Geometry g(80, 1.3, 5u + (unsigned)l.name[0] * 7u);
        const Arrays odd(g, l.odd), twin(g, alignedTwin(l.odd));
        int drawn = 0, compared = 0;
        // Filled on the pass with generated programs off and read back in the same order, through
        // k, on the pass with them on; the loop nests must stay identical on both passes for the
        // indices to match.
        std::vector<std::vector<uint32_t>> cxx;  // the C++ routines' pixels of the odd layout, draw by draw
        for (const Target& t : l.colorIndex ? index : rgba) {
            size_t k = 0;
            t.makeCurrent();
            // Attributes and both matrix stacks are pushed so a layout's lighting, texture and
            // view do not leak into the next layout.
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            // Dithering off so equal colour values always give equal pixels.
            glDisable(GL_DITHER);
            l.state();
            for (GLenum mode : modes)
                for (const Draw& d : draws)
                    for (int way = IMMEDIATE; way < WAY_COUNT; way++) {
                        const std::string what = std::string(l.name) + ", mode " + std::to_string(mode) + ", " +
                                                 std::to_string(d.first) + "+" + std::to_string(d.count) + ", " +
                                                 wayName(way) + (t.generated ? ", generated" : "");
                        // The aligned twin and then the odd layout on the same target with the
                        // same state; only the layout in memory differs.
                        const auto want = t.draw([&] { drawWay(way, mode, twin, d.first, d.count); });
                        const auto got = t.draw([&] { drawWay(way, mode, odd, d.first, d.count); });
                        // Counts a draw as drawn when not every pixel equals the first one, that
                        // is when something other than the clear colour appears.
                        drawn += std::count(want.begin(), want.end(), want[0]) != (long)want.size();
                        compared++;
                        EXPECT_EQ(firstDifference(got, want), "") << what << ": pixels";
                        // With generated programs only the pixels are compared: against the
                        // aligned twin and against the stored pixels of the same draw with
                        // programs off; feedback is not repeated here.
                        if (t.generated) {
                            EXPECT_EQ(firstDifference(got, cxx[k++]), "") << what << ": against the C++ routines";
                            continue;
                        }
                        cxx.push_back(got);
                        // Feedback words are compared only on the pass without generated programs.
                        const auto fbWant = feedback([&] { drawWay(way, mode, twin, d.first, d.count); });
                        const auto fbGot = feedback([&] { drawWay(way, mode, odd, d.first, d.count); });
                        // An empty feedback buffer would make the equality below pass without
                        // comparing anything.
                        EXPECT_FALSE(fbWant.empty()) << what << ": feedback";
                        EXPECT_EQ(firstDifference(fbGot, fbWant), "") << what << ": feedback";
                    }
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
            glPopAttrib();
            // Checked after the pops, so errors raised anywhere in this layout's draws show up
            // here, once per target.
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << l.name;
        }
        // Most draws leave pixels: the comparisons compare something.
        EXPECT_GT(drawn, compared * 2 / 3) << l.name;
    }
}

}  // namespace
