// Lit draws among refused not-a-number shininess and spot exponents: the
// power tables the draws use are those of the values in force, whatever
// many exponents came and went; each picture is that of the values alone.
#include <limits>
#include <vector>
#include "gldib.h"

namespace {

enum { W = 32, H = 32 };

const float kNaN = std::numeric_limits<float>::quiet_NaN();

void litScene(float shininess, float exponent, bool withNaN) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat white[4] = {1, 1, 1, 1}, position[4] = {16, 16, 8, 1}, down[3] = {0, 0, -1};
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, down);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 60);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, exponent);
    if (withNaN) {
        // Refused: the values above stay in force.
        glMaterialf(GL_FRONT, GL_SHININESS, kNaN);
        glMaterialf(GL_FRONT, GL_SHININESS, -kNaN);
        glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, kNaN);
    }
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    for (int y = 0; y < H; y += 4)
        for (int x = 0; x < W; x += 4)
            glVertex2i(x, y), glVertex2i(x + 4, y), glVertex2i(x + 4, y + 4), glVertex2i(x, y + 4);
    glEnd();
    glFinish();
}

std::vector<uint32_t> picture(const GltestDibContext& c) {
    std::vector<uint32_t> p;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) p.push_back(c.pixel(x, y) & 0xFFFFFF);
    return p;
}

}  // namespace

TEST(NotANumberLighting, RefusedShininessAndSpotExponentKeepThePicture) {
    std::vector<std::vector<uint32_t>> alone;
    for (int k = 0; k < 40; k++) {
        GltestDibContext c(W, H, 32);
        ASSERT_NE(c.rc, nullptr);
        litScene((float)(k * 3 % 128), (float)(k * 5 % 128), false);
        alone.push_back(picture(c));
    }
    // One context through all of them: more exponents than the table cache holds.
    GltestDibContext c(W, H, 32);
    ASSERT_NE(c.rc, nullptr);
    for (int round = 0; round < 2; round++)
        for (int k = 0; k < 40; k++) {
            litScene((float)(k * 3 % 128), (float)(k * 5 % 128), true);
            while (glGetError() != GL_NO_ERROR) {
            }
            ASSERT_EQ(picture(c), alone[k]) << "shininess " << k * 3 % 128 << ", exponent " << k * 5 % 128;
        }
    EXPECT_TRUE(c.guardsIntact());
}
