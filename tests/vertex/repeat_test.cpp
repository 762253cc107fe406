// Two identical array draws with one input changed between them: the second
// draws as the same draw does in a fresh context that had the change from
// the start. Whatever the draws keep from one to the next must follow
// matrices, lights, materials and arrays that change without validation.
#include "roadtest.h"

using namespace road;

namespace {

const int SIZE = 32;
const int SIDE = 9;  // vertices along a side of the mesh
const int N = SIDE * SIDE;

// A lit mesh over the window in triangle strips, with a second set of
// positions and normals and a doubled-stride view of the first positions.
struct Mesh {
    // pos is a 9x9 grid on a low sine surface; moved is the same grid scaled and shifted; normal
    // holds the unit surface normals of pos; bent holds those normals turned a quarter turn about
    // z.
    GLfloat pos[N][3], moved[N][3], normal[N][3], bent[N][3];
    // Odd elements hold moved, so a stride of 12 over wide reads pos and moved alternately.
    GLfloat wide[2 * N][3];  // pos at even elements: stride 24 reads every other one
    // Each row j pairs the upper row with the lower one, e.g. j = 0 gives 9, 0, 10, 1, ..., 17, 8,
    // which is 2 * SIDE = 18 indices per strip.
    GLuint strips[SIDE - 1][2 * SIDE];
    Mesh() {
        for (int j = 0; j < SIDE; j++)
            for (int i = 0; i < SIDE; i++) {
                const int k = j * SIDE + i;
                // x and y run from -1.2 to 1.2 in steps of 2.4 / 8 = 0.3, e.g. i = 0 gives -1.2
                // and i = 8 gives 1.2.
                const float x = -1.2f + 2.4f * i / (SIDE - 1), y = -1.2f + 2.4f * j / (SIDE - 1);
                const float z = 0.3f * sinf(2.0f * x) * cosf(1.5f * y);
                const GLfloat p[3] = {x, y, z}, q[3] = {0.8f * x + 0.1f, 0.9f * y - 0.05f, z * 1.5f};
                // (-dz/dx, -dz/dy, 1) for z = 0.3 sin(2x) cos(1.5y), normalised on the next lines.
                GLfloat n[3] = {-0.6f * cosf(2.0f * x) * cosf(1.5f * y), 0.45f * sinf(2.0f * x) * sinf(1.5f * y), 1};
                const float l = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (int c = 0; c < 3; c++) {
                    pos[k][c] = p[c];
                    moved[k][c] = q[c];
                    normal[k][c] = n[c] / l;
                    wide[2 * k][c] = p[c];
                    wide[2 * k + 1][c] = q[c];
                }
                // A quarter turn about z keeps bent at unit length.
                bent[k][0] = normal[k][1], bent[k][1] = -normal[k][0], bent[k][2] = normal[k][2];
            }
        for (int j = 0; j + 1 < SIDE; j++)
            for (int i = 0; i < SIDE; i++) {
                strips[j][2 * i] = (j + 1) * SIDE + i;
                strips[j][2 * i + 1] = j * SIDE + i;
            }
    }
};
// The mesh is built on first use and lives in static storage, so the client array pointers given
// to GL stay valid through every case.
const Mesh& mesh() {
    static const Mesh m;
    return m;
}

void drawStrips() {
    // One glDrawElements per row pair: 8 strips of 18 client-side indices each.
    for (int j = 0; j + 1 < SIDE; j++) glDrawElements(GL_TRIANGLE_STRIP, 2 * SIDE, GL_UNSIGNED_INT, mesh().strips[j]);
}
// This draws the first 18 vertices in array order (rows 0 and 1 as stored), not in the row-pairing
// order that strips uses.
void drawArrays() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * SIDE); }

// The mesh textured by its positions as coordinates (a 4x4 checker).
void texturedMesh() {
    // A stride of 12 over pos reads each position's x and y as s and t, skipping z, so coordinates
    // span -1.2 to 1.2.
    glTexCoordPointer(2, GL_FLOAT, 12, mesh().pos);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    bindCheckerTexture();
    // glTexParameteri acts on the bound texture, so these calls must follow bindCheckerTexture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

// The state both contexts start from: the benchmark's kind of scene.
void baseState() {
    const Mesh& m = mesh();
    // Projection is set before the modelview, and the lights are set after the modelview, because
    // GL transforms light positions by the modelview current at the glLightfv call.
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -3);
    glRotatef(20, 1, 0.3f, 0);
    const GLfloat dir[4] = {0.3f, 0.4f, 1, 0}, red[4] = {1, 0.3f, 0.2f, 1}, blue[4] = {0.2f, 0.3f, 1, 1};
    const GLfloat dir1[4] = {-0.5f, 0.2f, 1, 0}, green[4] = {0.2f, 0.9f, 0.3f, 1};
    // Both positions have w = 0, so both lights are directional. Light 1 is set up but left
    // disabled for the cases that enable it.
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, red);
    glLightfv(GL_LIGHT1, GL_POSITION, dir1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, green);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, blue);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glVertexPointer(3, GL_FLOAT, 0, m.pos);
    glNormalPointer(GL_FLOAT, 0, m.normal);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // The current colour only shows once lighting is off or colour material is on.
    glColor4f(0.9f, 0.5f, 0.1f, 1);
}

void rotateMatrix() { glRotatef(35, 0.2f, 1, 0.1f); }

struct Case {
    const char* what;
    std::function<void()> before;  // more base state, in both contexts
    std::function<void()> change;  // between the draws; from the start in the fresh context
    // This is false for the lock cases, whose pixels are only checked against the fresh context.
    bool differs;                  // the change shows in the pixels
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"glLoadMatrixf", nullptr,
         [] {
             // Column-major: the last column (0.1, 0, -3.2) is the translation. This replaces
             // baseState's modelview, while the lights keep the eye-space directions already
             // stored.
             const GLfloat m[16] = {0.9f, 0.2f, 0, 0, -0.2f, 0.9f, 0.1f, 0, 0, -0.1f, 1, 0, 0.1f, 0, -3.2f, 1};
             glLoadMatrixf(m);
         },
         true},
        {"glMultMatrixf", nullptr,
         [] {
             // This is a rotation about x with cos 0.8 and sin 0.6, followed by a shift of 0.2
             // along x.
             const GLfloat m[16] = {1, 0, 0, 0, 0, 0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0.2f, 0, 0, 1};
             glMultMatrixf(m);
         },
         true},
        {"glRotatef", nullptr, rotateMatrix, true},
        {"glScalef", nullptr, [] { glScalef(0.7f, 1.1f, 1); }, true},
        {"glPopMatrix", [] { glPushMatrix(), rotateMatrix(); }, [] { glPopMatrix(); }, true},
        {"glPushMatrix, glRotatef", nullptr, [] { glPushMatrix(), rotateMatrix(); }, true},
        {"projection glFrustum", nullptr,
         [] {
             glMatrixMode(GL_PROJECTION);
             glLoadIdentity();
             // An asymmetric frustum, so the image shifts and stretches.
             glFrustum(-0.3, 0.6, -0.4, 0.4, 1, 10);
             glMatrixMode(GL_MODELVIEW);
         },
         true},
        {"glViewport", nullptr, [] { glViewport(4, 2, SIZE - 8, SIZE - 6); }, true},
        {"light position", nullptr,
         [] {
             const GLfloat dir[4] = {-0.6f, -0.2f, 1, 0};
             glLightfv(GL_LIGHT0, GL_POSITION, dir);
         },
         true},
        {"light position under another matrix", nullptr,
         [] {
             // This gives the same direction as baseState but under a different matrix, so only
             // the stored eye-space direction changes. The pop leaves the geometry's modelview as
             // it was.
             glPushMatrix();
             glLoadIdentity();
             glRotatef(40, 0, 1, 0);
             const GLfloat dir[4] = {0.3f, 0.4f, 1, 0};
             glLightfv(GL_LIGHT0, GL_POSITION, dir);
             glPopMatrix();
         },
         true},
        {"light diffuse", nullptr,
         [] {
             const GLfloat c[4] = {0.3f, 1, 0.6f, 1};
             glLightfv(GL_LIGHT0, GL_DIFFUSE, c);
         },
         true},
        {"light specular",
         [] {
             // The front material gains a specular colour, so the change to light 0's specular
             // colour has something to show.
             const GLfloat c[4] = {0.8f, 0.8f, 0.8f, 1};
             glMaterialfv(GL_FRONT, GL_SPECULAR, c);
             glMaterialf(GL_FRONT, GL_SHININESS, 4);
         },
         [] {
             const GLfloat c[4] = {0.2f, 0.9f, 0.1f, 1};
             glLightfv(GL_LIGHT0, GL_SPECULAR, c);
         },
         true},
        {"glMaterialfv diffuse", nullptr,
         [] {
             // Only the diffuse part changes; the ambient stays the blue from baseState.
             const GLfloat c[4] = {0.9f, 0.8f, 0.1f, 1};
             glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
         },
         true},
        {"glMaterialfv specular and shininess", nullptr,
         [] {
             const GLfloat c[4] = {0.8f, 0.8f, 0.8f, 1};
             glMaterialfv(GL_FRONT, GL_SPECULAR, c);
             glMaterialf(GL_FRONT, GL_SHININESS, 10);
         },
         true},
        {"glMaterialfv emission", nullptr,
         [] {
             const GLfloat c[4] = {0.3f, 0.1f, 0, 1};
             glMaterialfv(GL_FRONT, GL_EMISSION, c);
         },
         true},
        {"light model ambient", nullptr,
         [] {
             // This is scaled by the material's blue ambient.
             const GLfloat c[4] = {0.5f, 0.2f, 0.2f, 1};
             glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
         },
         true},
        {"glColor under colour material", [] { glEnable(GL_COLOR_MATERIAL); }, [] { glColor3f(0.1f, 0.9f, 0.4f); },
         true},
        {"glEnable colour material", nullptr, [] { glEnable(GL_COLOR_MATERIAL); }, true},
        {"glDisable lighting", nullptr, [] { glDisable(GL_LIGHTING); }, true},
        {"glEnable light 1", nullptr, [] { glEnable(GL_LIGHT1); }, true},
        {"glDisable light 0", [] { glEnable(GL_LIGHT1); }, [] { glDisable(GL_LIGHT0); }, true},
        {"glColor, lighting off", [] { glDisable(GL_LIGHTING); }, [] { glColor3f(0.1f, 0.9f, 0.4f); }, true},
        {"vertex pointer", nullptr, [] { glVertexPointer(3, GL_FLOAT, 0, mesh().moved); }, true},
        {"vertex stride", [] { glVertexPointer(3, GL_FLOAT, 12, mesh().wide); },
         [] { glVertexPointer(3, GL_FLOAT, 24, mesh().wide); }, true},
        {"vertex size 2", nullptr, [] { glVertexPointer(2, GL_FLOAT, 0, mesh().pos); }, true},
        {"normal pointer", nullptr, [] { glNormalPointer(GL_FLOAT, 0, mesh().bent); }, true},
        // A draw leaves the last element's normal current: the case sets it.
        {"normal array off", nullptr,
         [] {
             // Setting the normal explicitly makes the first context, whose current normal came
             // from the last drawn element, agree with the fresh one, which never drew.
             glDisableClientState(GL_NORMAL_ARRAY);
             glNormal3f(0, 0, 1);
         },
         true},
        {"glNormal, normal array off", [] { glDisableClientState(GL_NORMAL_ARRAY); },
         [] { glNormal3f(0.5f, -0.3f, 0.81f); }, true},
        {"glLockArraysQTA", nullptr, [] { glLockArraysQTA(0, N); }, false},
        {"glLockArraysQTA, another range", [] { glLockArraysQTA(0, N); },
         [] {
             // The new range leaves row 0 (vertices 0 to 8) outside the lock, although both draws
             // use those vertices.
             glUnlockArraysQTA();
             glLockArraysQTA(SIDE, N - SIDE);
         },
         false},
        {"glLockArraysQTA, then the vertex pointer", [] { glLockArraysQTA(0, N); },
         [] {
             // The pointer changes while unlocked, so data kept from the earlier lock must not
             // stand in for moved.
             glUnlockArraysQTA();
             glVertexPointer(3, GL_FLOAT, 0, mesh().moved);
             glLockArraysQTA(0, N);
         },
         true},
        {"glUnlockArraysQTA", [] { glLockArraysQTA(0, N); }, [] { glUnlockArraysQTA(); }, false},
        {"polygon mode", nullptr, [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, true},
        {"flat shading", nullptr, [] { glShadeModel(GL_FLAT); }, true},
        {"glPopAttrib of lighting",
         [] {
             // The first draws see the changed material, light colour and direction. The pop must
             // bring back baseState's values, including the stored eye-space position.
             glPushAttrib(GL_LIGHTING_BIT);
             const GLfloat c[4] = {0.9f, 0.8f, 0.1f, 1}, dir[4] = {-0.6f, -0.2f, 1, 0};
             glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
             glLightfv(GL_LIGHT0, GL_DIFFUSE, c);
             glLightfv(GL_LIGHT0, GL_POSITION, dir);
         },
         [] { glPopAttrib(); }, true},
        {"glPopAttrib of enables",
         [] {
             // The pop restores light 0 on and light 1 off.
             glPushAttrib(GL_ENABLE_BIT);
             glEnable(GL_LIGHT1);
             glDisable(GL_LIGHT0);
         },
         [] { glPopAttrib(); }, true},
        {"cull face", [] { glCullFace(GL_FRONT); }, [] { glEnable(GL_CULL_FACE); }, true},
        // Texture coordinates the programs scale to texels and divide by w.
        {"texture matrix", texturedMesh,
         [] {
             // The mode is switched back to the modelview so later matrix calls do not land on the
             // texture matrix.
             glMatrixMode(GL_TEXTURE);
             glScalef(1.5f, 0.5f, 1.0f);
             glMatrixMode(GL_MODELVIEW);
         },
         true},
        {"texture size", texturedMesh,
         [] {
             static GLubyte texels[16 * 8 * 4];
             // The 16x8 RGBA image is filled by a formula rather than a checker, so both its
             // contents and its non-square size differ from the first texture.
             for (int i = 0; i < (int)sizeof texels; i++) texels[i] = (GLubyte)(i * 53 + (i >> 5) * 17);
             glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
         },
         true},
        {"texture generation", texturedMesh,
         [] {
             // Only s is generated; t still comes from the array.
             glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
             glEnable(GL_TEXTURE_GEN_S);
         },
         true},
    };
    return table;
}

// The change made directly or played from a display list (compiled only).
TEST(RepeatedArrayDraws, AChangeBetweenTwoDrawsIsSeen) {
    // Each of the 40 cases runs 8 times, once per combination of generated or C++, direct or from
    // a list, and the two draw kinds.
    for (bool generated : {true, false})
        for (bool list : {false, true})
            for (auto draw : {drawStrips, drawArrays})
                for (const auto& c : cases()) {
                    const std::string what = std::string(c.what) + (generated ? ", generated" : ", C++") +
                                             (list ? ", from a list" : "") +
                                             (draw == drawStrips ? ", glDrawElements" : ", glDrawArrays");
                    std::vector<uint32_t> first, got, want;
                    {
                        // The braces end t's lifetime before fresh is made, so the two contexts
                        // never coexist.
                        Target t(generated, SIZE);
                        baseState();
                        if (c.before) c.before();
                        // The first draw's pixels are kept. The second draw runs with unchanged
                        // state, so the change follows two identical draws.
                        first = t.draw(draw);
                        t.draw(draw);  // the same draw again, for whatever it keeps
                        if (list) {
                            const GLuint l = glGenLists(1);
                            // Client-side array calls run at once rather than being stored, so
                            // those cases take effect while the list compiles.
                            glNewList(l, GL_COMPILE);
                            c.change();
                            glEndList();
                            glCallList(l);
                            glDeleteLists(l, 1);
                        } else {
                            c.change();
                        }
                        got = t.draw(draw);
                        // GL errors are checked only in the context with the repeated draws.
                        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << what;
                    }
                    {
                        Target fresh(generated, SIZE);
                        baseState();
                        if (c.before) c.before();
                        // In the fresh context the change is applied directly, before any draw.
                        c.change();
                        want = fresh.draw(draw);
                    }
                    EXPECT_EQ(got, want) << what;
                    if (c.differs) {
                        EXPECT_NE(got, first) << what;
                    }
                    // This requires that not every pixel equals the first one, so a blank image
                    // cannot let got and want match trivially.
                    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), (long)first.size()) << what;
                }
}

}  // namespace
