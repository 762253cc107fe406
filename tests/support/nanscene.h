// Every float a command takes, set to a value (not-a-number, an infinity),
// and a scene of every primitive kind, evaluator mesh and pixel rectangle in
// a window of at least 32 x 24 pixels: the cases of the extreme-float draw
// tests of software and board contexts.
#pragma once

#include <functional>
#include <limits>
#include <vector>
#include <GL/gl.h>

namespace nanscene {

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
inline const float kInf = std::numeric_limits<float>::infinity();

// A label and a function that feeds one float into one or more commands.
struct Setter {
    const char* what;
    std::function<void(float)> set;
};

// Built once, on first use. Each setter leaves the state it changed in place, and later setters
// and the scene run on top of it.
inline const std::vector<Setter>& setters() {
    static const std::vector<Setter> s = {
        {"PolygonOffset", [](float v) { glPolygonOffset(v, v); }},
        {"PolygonOffset units", [](float v) { glPolygonOffset(1, v); }},
        {"Fog start and end", [](float v) { glFogf(GL_FOG_START, v), glFogf(GL_FOG_END, v); }},
        {"Fog end", [](float v) { glFogf(GL_FOG_END, v); }},
        {"Fog index", [](float v) { glFogf(GL_FOG_INDEX, v); }},
        {"Fog colour",
         [](float v) {
             const GLfloat c[4] = {v, v, v, v};
             glFogfv(GL_FOG_COLOR, c);
         }},
        {"PixelZoom", [](float v) { glPixelZoom(v, v); }},
        {"PixelZoom x", [](float v) { glPixelZoom(v, 1); }},
        {"PixelTransfer scales",
         [](float v) { glPixelTransferf(GL_RED_SCALE, v), glPixelTransferf(GL_ALPHA_BIAS, v); }},
        {"PixelTransfer depth",
         [](float v) { glPixelTransferf(GL_DEPTH_SCALE, v), glPixelTransferf(GL_DEPTH_BIAS, v); }},
        {"PixelTransfer index",
         [](float v) { glPixelTransferf(GL_INDEX_SHIFT, v), glPixelTransferf(GL_INDEX_OFFSET, v); }},
        {"PixelStore",
         [](float v) { glPixelStoref(GL_UNPACK_ROW_LENGTH, v), glPixelStoref(GL_UNPACK_SKIP_ROWS, v); }},
        {"Light position",
         [](float v) {
             const GLfloat p[4] = {v, 1, v, 1};
             glLightfv(GL_LIGHT0, GL_POSITION, p);
         }},
        {"Light colours",
         [](float v) {
             const GLfloat c[4] = {v, v, v, v};
             glLightfv(GL_LIGHT0, GL_SPECULAR, c), glLightfv(GL_LIGHT0, GL_DIFFUSE, c);
         }},
        {"Spot direction",
         [](float v) {
             const GLfloat d[3] = {v, v, -1};
             // The cutoff is set to 45 first, because the default of 180 disables the spot and its
             // direction would then have no effect.
             glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 45);
             glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, d);
         }},
        {"Material colours",
         [](float v) {
             const GLfloat c[4] = {v, v, v, v};
             glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c), glMaterialfv(GL_FRONT, GL_EMISSION, c);
         }},
        {"Shininess, spot exponent and cutoff",
         [](float v) {
             glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, v);
             // One value goes into the spot exponent, the cutoff and the linear attenuation
             // together, besides the shininess.
             glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, v), glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, v);
             glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, v);
         }},
        {"Material indexes",
         [](float v) {
             const GLfloat c[3] = {v, v, v};
             glMaterialfv(GL_FRONT, GL_COLOR_INDEXES, c);
         }},
        {"LightModel ambient",
         [](float v) {
             const GLfloat c[4] = {v, v, v, v};
             glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
         }},
        {"TexGen plane",
         [](float v) {
             const GLfloat p[4] = {v, 1, 0, v};
             glTexGenfv(GL_S, GL_OBJECT_PLANE, p), glTexGenfv(GL_T, GL_EYE_PLANE, p);
         }},
        {"TexEnv colour",
         [](float v) {
             const GLfloat c[4] = {v, v, v, v};
             // GL_BLEND is the texture environment mode that uses the environment colour, so the
             // value can reach the fragments.
             glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
             glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
         }},
        {"ClipPlane",
         [](float v) {
             // glClipPlane takes doubles, so v is widened, and a NaN or an infinity stays one.
             const GLdouble p[4] = {v, 1, 0, v};
             glClipPlane(GL_CLIP_PLANE0, p);
         }},
        {"LineWidth", [](float v) { glLineWidth(v); }},
        {"PointSize", [](float v) { glPointSize(v); }},
        {"DepthRange", [](float v) { glDepthRange(v, 1); }},
        {"ClearDepth and clear", [](float v) { glClearDepth(v), glClear(GL_DEPTH_BUFFER_BIT); }},
        {"ClearIndex and clear", [](float v) { glClearIndex(v), glClear(GL_COLOR_BUFFER_BIT); }},
        {"ClearAccum and accumulate",
         [](float v) {
             glClearAccum(v, v, v, v), glClear(GL_ACCUM_BUFFER_BIT);
             // All four accumulation operations take the same value, after the accumulation buffer
             // has been cleared to it.
             glAccum(GL_ACCUM, v), glAccum(GL_RETURN, v), glAccum(GL_MULT, v), glAccum(GL_ADD, v);
         }},
        {"AlphaFunc", [](float v) { glAlphaFunc(GL_LESS, v); }},
        {"IndexFunc", [](float v) { glIndexFuncQTA(GL_LESS, v); }},
        {"Modelview", [](float v) { glRotatef(v, 0, 0, 1), glScalef(1, v, 1); }},
        {"Projection",
         [](float v) { glMatrixMode(GL_PROJECTION), glTranslatef(v, 0, 0), glMatrixMode(GL_MODELVIEW); }},
        {"Texture matrix",
         [](float v) { glMatrixMode(GL_TEXTURE), glScalef(v, v, v), glMatrixMode(GL_MODELVIEW); }},
        {"Current colour, normal, index and texture",
         [](float v) { glColor4f(v, v, 1, v), glNormal3f(v, 0, v), glIndexf(v), glTexCoord4f(v, v, 0, v); }},
        {"RasterPos", [](float v) { glRasterPos4f(v, v, 0, 1); }},
        {"RasterPos w", [](float v) { glRasterPos4f(1, 1, 0, v); }},
        {"Map grid", [](float v) { glMapGrid1f(4, v, 1), glMapGrid2f(3, v, 1, 3, 0, v); }},
        {"Map domain",
         [](float v) {
             // Four control points of three coordinates each, 12 floats.
             static const GLfloat points[12] = {0, 0, 0, 16, 16, 0, 30, 2, 0, 4, 20, 0};
             // A curve of order 4 with stride 3 over all four points, with v as the start of its
             // domain.
             glMap1f(GL_MAP1_VERTEX_3, v, 1, 3, 4, points);
             // A 2 x 2 patch, u stride 3 and v stride 6, over the same 12 floats, with v as the
             // end of both domains.
             glMap2f(GL_MAP2_VERTEX_3, 0, v, 3, 2, 1, v, 6, 2, points);
         }},
    };
    return s;
}

// One of each primitive kind, pixel rectangle and evaluator mesh.
inline void scene(bool rgba) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Offset is enabled for fill, line and point modes, so the polygon offset setters reach each
    // one.
    glEnable(GL_POLYGON_OFFSET_FILL), glEnable(GL_POLYGON_OFFSET_LINE), glEnable(GL_POLYGON_OFFSET_POINT);
    glEnable(GL_FOG);
    glEnable(GL_LIGHTING), glEnable(GL_LIGHT0);
    glEnable(GL_CLIP_PLANE0);
    if (rgba) {
        static GLubyte texels[4 * 16];
        // Every fourth byte is alpha 255; the others fall by 3, for example i = 1 gives 252 and i
        // = 62 gives 69.
        for (size_t i = 0; i < sizeof texels; i++) texels[i] = (GLubyte)(i % 4 == 3 ? 255 : 255 - i * 3);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glEnable(GL_TEXTURE_2D);
        // Texture generation is on, so the TexGen planes supply the texture coordinates.
        glEnable(GL_TEXTURE_GEN_S), glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_BLEND), glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Two hints times two fog modes draw the whole set four times.
    for (GLenum hint : {GL_FASTEST, GL_NICEST}) {
        glHint(GL_FOG_HINT, hint);
        for (GLenum mode : {GL_LINEAR, GL_EXP2}) {
            glFogi(GL_FOG_MODE, mode);
            glBegin(GL_TRIANGLES);
            glVertex3f(1, 1, 0.5f), glVertex3f(30, 2, -0.5f), glVertex3f(4, 22, 0);
            glEnd();
            glBegin(GL_QUADS);
            glVertex2f(2, 2), glVertex2f(12, 2), glVertex2f(12, 12), glVertex2f(2, 12);
            glEnd();
            // The same triangle is drawn again as lines and then as points, so every polygon mode
            // meets the extreme values.
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glBegin(GL_TRIANGLES);
            glVertex3f(1, 1, 0.5f), glVertex3f(30, 2, -0.5f), glVertex3f(4, 22, 0);
            glEnd();
            glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
            glBegin(GL_TRIANGLES);
            glVertex3f(1, 1, 0.5f), glVertex3f(30, 2, -0.5f), glVertex3f(4, 22, 0);
            glEnd();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            // Lines, points and a triangle are drawn once without smoothing and once with it.
            for (bool smooth : {false, true}) {
                if (smooth) glEnable(GL_LINE_SMOOTH), glEnable(GL_POINT_SMOOTH), glEnable(GL_POLYGON_SMOOTH);
                glBegin(GL_LINES);
                // The lines run corner to corner of a 32 x 24 window.
                glVertex2f(0, 0), glVertex2f(31, 23), glVertex2f(3, 20), glVertex2f(28, 1);
                glEnd();
                glBegin(GL_POINTS);
                glVertex2f(5, 5), glVertex2f(16, 12), glVertex2f(31, 23);
                glEnd();
                glBegin(GL_TRIANGLES);
                glVertex3f(1, 1, 0.5f), glVertex3f(30, 2, -0.5f), glVertex3f(4, 22, 0);
                glEnd();
                glDisable(GL_LINE_SMOOTH), glDisable(GL_POINT_SMOOTH), glDisable(GL_POLYGON_SMOOTH);
            }
        }
    }
    glEnable(GL_MAP1_VERTEX_3), glEnable(GL_MAP2_VERTEX_3);
    // The mesh ranges 0 to 4 and 0 to 3 match the grid counts set by the Map grid setter.
    glEvalMesh1(GL_LINE, 0, 4);
    glEvalMesh2(GL_FILL, 0, 3, 0, 3);
    static GLubyte image[4 * 8 * 8];
    // i * 37 wraps to one byte, and since 37 is odd the 256 bytes take every value once.
    for (size_t i = 0; i < sizeof image; i++) image[i] = (GLubyte)(i * 37);
    glRasterPos2f(3, 4);
    glDrawPixels(8, 8, rgba ? GL_RGBA : GL_COLOR_INDEX, GL_UNSIGNED_BYTE, image);
    glDrawPixels(8, 8, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, image);
    glDrawPixels(8, 8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, image);
    // The bitmap takes 16 x 8 bits, the first 16 bytes of image.
    glBitmap(16, 8, 2, 1, 5, 3, image);
    glCopyPixels(0, 0, 10, 10, GL_COLOR);
    glCopyPixels(0, 0, 10, 10, GL_DEPTH);
    // The read-back overwrites image, which the loop above fills again on the next call.
    glReadPixels(0, 0, 8, 8, rgba ? GL_RGBA : GL_COLOR_INDEX, GL_UNSIGNED_BYTE, image);
    glRectf(4, 4, 9, 9);
    glFinish();
}

// A lit grid of quads over w x h pixels under a spot light with specular
// terms, at the shininess and spot exponent given; with withNaN each then set
// to not-a-number of both signs (refused: the values given stay in force).
inline void litQuads(int w, int h, float shininess, float exponent, bool withNaN) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // The light sits above the grid at (16, 16, 8) and points straight down, with a cutoff of 60
    // set below.
    const GLfloat white[4] = {1, 1, 1, 1}, position[4] = {16, 16, 8, 1}, down[3] = {0, 0, -1};
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, down);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 60);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, exponent);
    // NaN of both signs comes after the valid values, so the draw shows whether a refused value
    // kept the earlier one.
    if (withNaN) {
        glMaterialf(GL_FRONT, GL_SHININESS, kNaN);
        glMaterialf(GL_FRONT, GL_SHININESS, -kNaN);
        glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, kNaN);
        glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, -kNaN);
    }
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    // 4 x 4 quads cover w x h; for example, 32 x 24 gives 8 x 6 = 48 quads.
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4)
            glVertex2i(x, y), glVertex2i(x + 4, y), glVertex2i(x + 4, y + 4), glVertex2i(x, y + 4);
    glEnd();
    // glFinish makes sure all the drawing is done before the caller reads pixels.
    glFinish();
}

}  // namespace nanscene
