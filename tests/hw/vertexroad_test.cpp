// The vertex road of a hardware context: immediate mode with and without the
// vertex cache and the array draws, generated vertex programs on and off,
// hand the board the same vertex records.

#include <math.h>
#include <string.h>
#include <functional>
#include "hw_env.h"
#include "hw/hwcontext.h"

namespace {

// Position, colour and depth of the vertices of every logged drawing call, in
// order (texture coordinates are not in use).
std::vector<float> boardVertices() {
    std::vector<float> out;
    for (uint32_t i = 0; i < rvLogCount(); i++) {
        const RvLogEntry* e = rvLogEntry(i);
        if (strncmp(e->name, "rvDraw", 6) && strncmp(e->name, "rvAADraw", 8)) continue;
        for (uint32_t k = 0; k < e->vertexCount; k++) {
            const RvVertex& v = e->vertices[k];
            out.insert(out.end(), {v.x, v.y, v.r, v.g, v.b, v.a, v.ooz});
        }
    }
    return out;
}

TEST(HwVertexRoad, EveryRoadSubmitsTheSameVertices) {
    // The test uses fifty vertices so that every mode gets several whole primitives: 16 triangles,
    // 12 quads with 2 left over, and a strip and a loop through all 50.
    const int n = 50;
    GLfloat v[n][3], normals[n][3], colors[n][4];
    for (int i = 0; i < n; i++) {
        // Angles step by a thirteenth of a turn, so the points wind around the centre almost four
        // times. The radius cycles through five values from 0.3 to 1.2; for example, i = 7 gives r
        // = 0.3 + 0.9 * 2 / 4 = 0.75.
        const float a = 6.2831853f * (float)i / 13.0f, r = 0.3f + 0.9f * (float)(i % 5) / 4.0f;
        v[i][0] = r * cosf(a), v[i][1] = r * sinf(a), v[i][2] = 0.5f * sinf(3.0f * a);
        normals[i][0] = 0.3f * cosf(a), normals[i][1] = 0.2f, normals[i][2] = 0.9f;
        colors[i][0] = (float)(i % 3) / 2, colors[i][1] = (float)(i % 4) / 3, colors[i][2] = 0.5f, colors[i][3] = 1;
    }
    // The variable is set only while the context is built and is removed right after. The next
    // context, and any later test, therefore starts without it. The check after the loops ties the
    // result to whether programs were generated.
    for (bool generated : {true, false}) {
        if (!generated) setenv("__GL_CXX_VERTEX_ROUTINES", "1", 1);
        HwContext hw;
        unsetenv("__GL_CXX_VERTEX_ROUTINES");
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 5);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -2.5f);
        glRotatef(25, 1, 0.2f, 0);
        glEnable(GL_DEPTH_TEST);
        glVertexPointer(3, GL_FLOAT, 0, v);
        glNormalPointer(GL_FLOAT, 0, normals);
        glColorPointer(4, GL_FLOAT, 0, colors);
        // Lighting is switched on at the start of the lit pass and never switched off. The unlit
        // pass must therefore come first.
        for (bool lit : {false, true}) {
            if (lit) glEnable(GL_LIGHTING), glEnable(GL_LIGHT0);
            for (GLenum mode : {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_POLYGON, GL_LINE_LOOP}) {
                const std::string what = std::string(generated ? "generated" : "not generated") + (lit ? ", lit" : "") +
                                         ", mode " + std::to_string(mode);
                // Roads 0 and 1 both run the immediate loop at index 0. Roads 2 and 3 map to index
                // 1 (arrays) and index 2 (elements) through road - 1.
                const std::function<void()> roads[] = {
                    [&] {
                        for (int i = 0; i < n; i++) glNormal3fv(normals[i]), glColor4fv(colors[i]), glVertex3fv(v[i]);
                    },
                    [&] { glDrawArrays(mode, 0, n); },
                    [&] {
                        std::vector<GLuint> listed;
                        // The indices are the identity, so glDrawElements walks the vertices in
                        // the same order as glDrawArrays and the records can be compared one to
                        // one.
                        for (int i = 0; i < n; i++) listed.push_back((GLuint)i);
                        glDrawElements(mode, n, GL_UNSIGNED_INT, listed.data());
                    },
                };
                std::vector<float> want;
                // Road 0 supplies the reference records. Roads 1 to 3 must hand the board exactly
                // the same floats.
                for (int road = 0; road < 4; road++) {
                    const bool immediate = road < 2;
                    // Only the first element is given; the rest are zero. Road 1 passes 0 and
                    // every other road passes 1, which makes road 1 the immediate road without the
                    // vertex cache.
                    GLfloat cache[4] = {road == 1 ? 0.0f : 1.0f};
                    glCullParameterfvQTA(0x81AD, cache);
                    // The log is cleared before each road so that boardVertices reads only this
                    // road's drawing calls.
                    rvLogClear();
                    if (immediate) {
                        glBegin(mode);
                        roads[0]();
                        glEnd();
                    } else {
                        // The client arrays are on only for the array roads and are switched off
                        // again afterwards. Their state therefore never carries into the next
                        // immediate road.
                        glEnableClientState(GL_VERTEX_ARRAY), glEnableClientState(GL_NORMAL_ARRAY);
                        glEnableClientState(GL_COLOR_ARRAY);
                        roads[road - 1]();
                        glDisableClientState(GL_VERTEX_ARRAY), glDisableClientState(GL_NORMAL_ARRAY);
                        glDisableClientState(GL_COLOR_ARRAY);
                    }
                    const std::vector<float> got = boardVertices();
                    if (road == 0) {
                        want = got;
                        // A non-empty reference keeps the later equality checks from passing on
                        // two empty vectors.
                        EXPECT_GT(want.size(), 0u) << what;
                    } else {
                        EXPECT_EQ(got, want) << what << ", road " << road;
                    }
                }
            }
        }
        // The context's program cache holds entries exactly when generated programs were not
        // turned off.
        EXPECT_EQ(__glCurrentContext()->vertexPrograms.count > 0, generated);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
    }
}

// Arrays at odd strides and addresses (float positions and normals read in
// place, colours through their fetch) hand the board the same vertices as the
// same values packed and aligned, on every array road.
TEST(HwVertexRoad, OddLayoutsSubmitWhatAlignedOnesDo) {
    const int n = 40;
    struct Layout {
        // A stride of 0 means tightly packed. The offset is the number of bytes from the start of
        // the attribute's region to its first element.
        int stride[3], offset[3];  // position, normal, colour (0: packed)
    };
    const Layout aligned = {{0, 0, 0}, {0, 0, 0}};
    // Strides such as 13, 15 and 17 and offsets of 1 to 3 leave most floats off any four-byte
    // boundary.
    const Layout odd[] = {{{13, 15, 18}, {1, 3, 2}}, {{15, 15, 17}, {3, 3, 1}}, {{12, 12, 16}, {2, 1, 3}}};
    auto store = [&](const Layout& l, std::vector<uint8_t>* bytes, const GLvoid** pointers) {
        // Packed sizes are three floats for positions and normals and four floats for colours.
        // This is also how many bytes each element copies.
        const int packed[3] = {12, 12, 16};
        // Each attribute has its own region of 64 * n + 8 bytes, 2568 for n = 40. The largest
        // reach here is 3 + 39 * 18 + 16 = 721 bytes. The 0xA5 filler leaves non-zero bytes in the
        // gaps between elements.
        bytes->assign(3 * (64 * n + 8), 0xA5);
        for (int a = 0; a < 3; a++) {
            uint8_t* base = bytes->data() + a * (64 * n + 8) + l.offset[a];
            pointers[a] = base;
            for (int i = 0; i < n; i++) {
                const float t = 6.2831853f * (float)i / 11.0f, r = 0.3f + 0.2f * (float)(i % 4);
                // The fourth value of a position or normal is never copied, because only packed[a]
                // bytes, 12 for those two, are written.
                const GLfloat values[3][4] = {{r * cosf(t), r * sinf(t), 0.4f * sinf(2 * t), 0},
                                              {0.3f * cosf(t), 0.2f, 0.9f, 0},
                                              {(float)(i % 3) / 2, (float)(i % 4) / 3, 0.5f, 1}};
                // Element i starts at i times the stride, or at i times the packed size when the
                // stride is 0. For example, stride 13 puts element 2 at byte 26.
                memcpy(base + i * (l.stride[a] ? l.stride[a] : packed[a]), values[a], (size_t)packed[a]);
            }
        }
    };
    for (bool generated : {true, false}) {
        if (!generated) setenv("__GL_CXX_VERTEX_ROUTINES", "1", 1);
        HwContext hw;
        unsetenv("__GL_CXX_VERTEX_ROUTINES");
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 5);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(0, 0, -2.5f);
        glEnable(GL_DEPTH_TEST);
        glEnableClientState(GL_VERTEX_ARRAY), glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        // The buffer is local to this lambda. The draw and the log read both finish before it is
        // released, so the pointers handed to GL are never used afterwards.
        auto submitted = [&](const Layout& l, bool lit, GLenum mode, int road) {
            std::vector<uint8_t> bytes;
            const GLvoid* p[3];
            store(l, &bytes, p);
            glVertexPointer(3, GL_FLOAT, l.stride[0], p[0]);
            glNormalPointer(GL_FLOAT, l.stride[1], p[1]);
            glColorPointer(4, GL_FLOAT, l.stride[2], p[2]);
            // The lambda runs for lit and unlit cases in any order, so lighting has to be switched
            // off explicitly. LIGHT0 may stay enabled, since lighting is off.
            if (lit) glEnable(GL_LIGHTING), glEnable(GL_LIGHT0);
            else glDisable(GL_LIGHTING);
            // The indices start one byte into the buffer, so the pointer given to glDrawElements
            // is misaligned. memcpy fills it without unaligned stores.
            uint8_t indices[4 * n + 1];
            for (int i = 0; i < n; i++) {
                const GLuint k = (GLuint)i;
                memcpy(indices + 1 + 4 * i, &k, 4);
            }
            rvLogClear();
            // Road 0 draws arrays, road 1 draws elements, and road 2 feeds glArrayElement between
            // glBegin and glEnd.
            if (road == 0) glDrawArrays(mode, 0, n);
            else if (road == 1) glDrawElements(mode, n, GL_UNSIGNED_INT, indices + 1);
            else {
                glBegin(mode);
                for (int i = 0; i < n; i++) glArrayElement(i);
                glEnd();
            }
            return boardVertices();
        };
        for (bool lit : {false, true})
            for (GLenum mode : {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_LINE_LOOP})
                for (int road = 0; road < 3; road++) {
                    // The packed, aligned layout on the same road, mode and lighting gives the
                    // records that every odd layout must match.
                    const std::vector<float> want = submitted(aligned, lit, mode, road);
                    EXPECT_GT(want.size(), 0u);
                    for (const Layout& l : odd)
                        EXPECT_EQ(submitted(l, lit, mode, road), want)
                            << (generated ? "generated" : "not generated") << (lit ? ", lit" : "") << ", mode "
                            << mode << ", road " << road << ", strides " << l.stride[0] << " " << l.stride[1] << " "
                            << l.stride[2];
                }
        EXPECT_EQ(__glCurrentContext()->vertexPrograms.count > 0, generated);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
    }
}

}  // namespace

namespace {

// States of a board context, each from a fresh context; every one changes
// the board's vertex key (but the first).
struct BoardState {
    const char* what;
    std::function<void()> set;
    // The field defaults to false, so only the three perspective-correct texture states set it.
    bool divides = false;  // the programs divide the texture coordinates by w
};

// The checker image is kept at namespace scope and is refilled on every call before it is
// uploaded.
GLubyte checker[8][8][3];

void bindTexture(GLenum filter) {
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            for (int c = 0; c < 3; c++) checker[y][x][c] = (GLubyte)(((x ^ y) & 1) ? 200 + 20 * c : 40 * c);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 8, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, checker);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glEnable(GL_TEXTURE_2D);
}

void light() {
    // A w of 0 makes the position a direction, so light 0 is directional.
    const GLfloat direction[4] = {0.3f, 0.4f, 1, 0}, diffuse[4] = {0.9f, 0.7f, 0.5f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glEnable(GL_LIGHTING), glEnable(GL_LIGHT0);
}

// The first entry changes nothing. BoardKeyChangesGiveTheirOwnPrograms skips it, because it has no
// new key to show, and uses it only as the base of the comparison.
const BoardState boardStates[] = {
    {"the plain state", [] {}},
    {"blending", [] { glEnable(GL_BLEND), glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }},
    {"the alpha test", [] { glEnable(GL_ALPHA_TEST), glAlphaFunc(GL_GREATER, 0.2f); }},
    {"the depth test", [] { glEnable(GL_DEPTH_TEST); }},
    {"flat shading", [] { glShadeModel(GL_FLAT); }},
    {"fog", [] { glEnable(GL_FOG), glFogf(GL_FOG_END, 4.0f); }},
    {"lighting", [] { light(); }},
    {"two-sided lighting", [] { light(), glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1); }},
    {"a perspective-correct texture", [] { bindTexture(GL_LINEAR); }, true},
    {"a perspective-correct texture, lit", [] { bindTexture(GL_LINEAR), light(); }, true},
    {"a perspective-correct texture, blended",
     [] { bindTexture(GL_NEAREST), glEnable(GL_BLEND), glBlendFunc(GL_ONE, GL_ONE); }, true},
    {"a texture at the fastest hint", [] { bindTexture(GL_NEAREST), glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST); }},
    {"a texture under a texture matrix",
     [] { bindTexture(GL_LINEAR), glMatrixMode(GL_TEXTURE), glScalef(2, 3, 1), glMatrixMode(GL_MODELVIEW); }},
    {"a texture with generated s",
     [] { bindTexture(GL_LINEAR), glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR), glEnable(GL_TEXTURE_GEN_S); }},
    {"a user clip plane", [] {
         const GLdouble plane[4] = {1, 0.2, 0, 0.3};
         glClipPlane(GL_CLIP_PLANE0, plane);
         glEnable(GL_CLIP_PLANE0);
     }},
};

// x, y, colour, depth and texture coordinates of every logged vertex.
std::vector<float> boardRecords() {
    std::vector<float> out;
    for (uint32_t i = 0; i < rvLogCount(); i++) {
        const RvLogEntry* e = rvLogEntry(i);
        if (strncmp(e->name, "rvDraw", 6) && strncmp(e->name, "rvAADraw", 8)) continue;
        for (uint32_t k = 0; k < e->vertexCount; k++) {
            const RvVertex& v = e->vertices[k];
            // Ten floats are recorded per vertex: the seven of boardVertices plus the three
            // texture terms.
            out.insert(out.end(), {v.x, v.y, v.r, v.g, v.b, v.a, v.ooz, v.sow, v.tow, v.oow});
        }
    }
    return out;
}

// A fan of vertices around the view, some beyond its sides and its far plane.
struct Fan {
    static const int n = 36;
    GLfloat v[n][3], normals[n][3], colors[n][4], tex[n][4];
    Fan() {
        for (int i = 0; i < n; i++) {
            // The radius cycles through seven values from 0.2 to 1.3, so the outer points lie
            // beyond the frustum's sides. The vertices with i % 9 == 4 (4, 13, 22, 31) are pushed
            // back to z = -4.
            const float a = 6.2831853f * (float)i / 11.0f, r = 0.2f + 1.1f * (float)(i % 7) / 6.0f;
            v[i][0] = r * cosf(a), v[i][1] = r * sinf(a), v[i][2] = (i % 9 == 4) ? -4.0f : 0.6f * sinf(2.0f * a);
            normals[i][0] = 0.4f * cosf(a), normals[i][1] = -0.3f, normals[i][2] = 0.85f;
            colors[i][0] = (float)(i % 3) / 2, colors[i][1] = (float)(i % 4) / 3, colors[i][2] = 0.5f;
            colors[i][3] = (float)(i % 5) / 4;
            tex[i][0] = 0.1f * (float)i, tex[i][1] = 1.0f - 0.05f * (float)i, tex[i][2] = 0;
            // q cycles through 1, 1.25 and 1.5. A q other than 1 makes any division of the texture
            // coordinates by w show in the records.
            tex[i][3] = 1.0f + 0.25f * (float)(i % 3);
        }
    }
};

void viewFan() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -2.2f);
    glRotatef(35, 1, 0.3f, 0);
}

// Arrays of the fan enabled, drawn by glDrawArrays.
void drawFanArrays(const Fan& f, GLenum mode) {
    glVertexPointer(3, GL_FLOAT, 0, f.v);
    glNormalPointer(GL_FLOAT, 0, f.normals);
    glColorPointer(4, GL_FLOAT, 0, f.colors);
    glTexCoordPointer(4, GL_FLOAT, 0, f.tex);
    // All four arrays are switched on only for this draw and off again after it, so the next road
    // starts with them off.
    for (GLenum a : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY}) glEnableClientState(a);
    glDrawArrays(mode, 0, Fan::n);
    for (GLenum a : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY}) glDisableClientState(a);
}

// A state change that changes the board's vertex key makes the array draw
// take a program of its own.
TEST(HwVertexRoad, BoardKeyChangesGiveTheirOwnPrograms) {
    const Fan fan;
    // The loop starts at 1, because the plain state is the base every other state is compared
    // with.
    for (size_t s = 1; s < sizeof boardStates / sizeof *boardStates; s++) {
        const BoardState& state = boardStates[s];
        // Each state gets a fresh context, so its change is the only one since the first draw.
        HwContext hw;
        GlContext* gc = __glCurrentContext();
        viewFan();
        // The first draw settles a program and key for the plain state. Both are read before the
        // state is applied.
        drawFanArrays(fan, GL_TRIANGLES);
        const GlVertexProgram* before = gc->vertexPrograms.current;
        const GLuint keyBefore = __glHw(gc)->hwVertexKey;
        state.set();
        drawFanArrays(fan, GL_TRIANGLES);
        const GlVertexProgram* after = gc->vertexPrograms.current;
        ASSERT_NE(before, nullptr) << state.what;
        ASSERT_NE(after, nullptr) << state.what;
        EXPECT_NE(__glHw(gc)->hwVertexKey, keyBefore) << state.what;
        EXPECT_NE(after, before) << state.what;
        // Keyed by the word of the draw (the vertex array on).
        EXPECT_EQ(after->key.keying, __glHw(gc)->hwVertexKey | GL_HW_KEY_VERTEX_ARRAY) << state.what;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << state.what;
    }
}

// In every state the board gets the same vertices from generated programs as
// from the C++ routines, on every road (immediate mode with and without the
// vertex cache, glDrawArrays, glDrawElements) and through the clipper.
TEST(HwVertexRoad, BoardVerticesOfEveryStateMatchTheCxxRoad) {
    const Fan fan;
    std::vector<GLuint> listed;
    // Because 7 and 36 share no factor, (i * 7) % 36 visits every vertex exactly once in a
    // scrambled order. For example, i = 5 gives 35.
    for (int i = 0; i < Fan::n; i++) listed.push_back((GLuint)((i * 7) % Fan::n));
    std::vector<std::vector<float>> cxx;
    // The C++ pass runs first and fills cxx. The generated pass then walks the same states, modes
    // and roads in the same order, so record indexes the matching entry.
    for (bool generated : {false, true}) {
        size_t record = 0;
        for (const BoardState& state : boardStates) {
            if (!generated) setenv("__GL_CXX_VERTEX_ROUTINES", "1", 1);
            HwContext hw;
            unsetenv("__GL_CXX_VERTEX_ROUTINES");
            viewFan();
            state.set();
            for (GLenum mode : {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_LINES}) {
                for (int road = 0; road < 4; road++) {
                    const std::string what = std::string(state.what) + ", mode " + std::to_string(mode) + ", road " +
                                             std::to_string(road);
                    // As in the first test, only road 1 passes 0 here.
                    GLfloat cache[4] = {road == 1 ? 0.0f : 1.0f};
                    glCullParameterfvQTA(0x81AD, cache);
                    rvLogClear();
                    if (road < 2) {
                        glBegin(mode);
                        for (int i = 0; i < Fan::n; i++)
                            glNormal3fv(fan.normals[i]), glColor4fv(fan.colors[i]), glTexCoord4fv(fan.tex[i]),
                                glVertex3fv(fan.v[i]);
                        glEnd();
                    } else if (road == 2) {
                        drawFanArrays(fan, mode);
                    } else {
                        // Road 3 repeats the array setup of drawFanArrays but draws through the
                        // scrambled index list.
                        glVertexPointer(3, GL_FLOAT, 0, fan.v);
                        glNormalPointer(GL_FLOAT, 0, fan.normals);
                        glColorPointer(4, GL_FLOAT, 0, fan.colors);
                        glTexCoordPointer(4, GL_FLOAT, 0, fan.tex);
                        for (GLenum a : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
                            glEnableClientState(a);
                        glDrawElements(mode, Fan::n, GL_UNSIGNED_INT, listed.data());
                        for (GLenum a : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
                            glDisableClientState(a);
                    }
                    const std::vector<float> got = boardRecords();
                    if (!generated) {
                        EXPECT_GT(got.size(), 0u) << what;
                        cxx.push_back(got);
                    } else {
                        // An assertion stops the test before cxx is indexed past its end if the
                        // two passes ever differ in count.
                        ASSERT_LT(record, cxx.size());
                        EXPECT_EQ(got, cxx[record]) << what;
                    }
                    record++;
                }
            }
            const GlVertexProgramCache* programs = &__glCurrentContext()->vertexPrograms;
            EXPECT_EQ(programs->count > 0, generated) << state.what;
            bool divided = false;
            // The test looks for any cached program whose key divides the texture coordinates, not
            // just the current one.
            for (int i = 0; i < programs->count; i++) divided |= programs->entries[i].key.texDivide != 0;
            // Division is expected only with generated programs and only in the states marked as
            // dividing.
            EXPECT_EQ(divided, generated && state.divides) << state.what;
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << state.what;
            EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
        }
    }
}

}  // namespace
