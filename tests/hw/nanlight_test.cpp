// Lit board draws among refused not-a-number shininess and spot exponents:
// each picture is that of the values in force alone, however many exponents
// came and went.
#include <limits>
#include <vector>
#include "hw_env.h"
#include "nanscene.h"

namespace {

enum { N = 32 };


std::vector<uint16_t> litPicture(float shininess, float exponent, bool withNaN) {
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
        glMaterialf(GL_FRONT, GL_SHININESS, nanscene::kNaN);
        glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, -nanscene::kNaN);
    }
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    for (int y = 0; y < N; y += 4)
        for (int x = 0; x < N; x += 4)
            glVertex2i(x, y), glVertex2i(x + 4, y), glVertex2i(x + 4, y + 4), glVertex2i(x, y + 4);
    glEnd();
    glFinish();
    while (glGetError() != GL_NO_ERROR) {
    }
    std::vector<uint16_t> p;
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) p.push_back(rvSimPixel(RV_BUFFER_BACK, x, y));
    return p;
}

}  // namespace

TEST(HwNotANumberLighting, RefusedShininessAndSpotExponentKeepThePicture) {
    std::vector<std::vector<uint16_t>> alone;
    for (int k = 0; k < 40; k++) {
        HwContext hw(true, N);
        alone.push_back(litPicture((float)(k * 3 % 128), (float)(k * 5 % 128), false));
    }
    HwContext hw(true, N);
    for (int k = 0; k < 40; k++)
        ASSERT_EQ(litPicture((float)(k * 3 % 128), (float)(k * 5 % 128), true), alone[k])
            << "shininess " << k * 3 % 128 << ", exponent " << k * 5 % 128;
    EXPECT_EQ(rvSimErrorCount(), 0u) << rvSimLastError();
}

// Every float a command takes as not-a-number or infinite, then a scene of
// every primitive kind and pixel rectangle on the board: nothing crashes, and
// the board receives no call it refuses.
TEST(HwNotANumberDraws, EveryFloatParameterMeetsEveryPrimitive) {
        for (const nanscene::Setter& setter : nanscene::setters())
        for (float v : {nanscene::kNaN, -nanscene::kNaN, nanscene::kInf, -nanscene::kInf}) {
            HwContext hw(true, N);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            setter.set(v);
            nanscene::scene(true);
            while (glGetError() != GL_NO_ERROR) {
            }
            ASSERT_EQ(rvSimErrorCount(), 0u) << setter.what << " " << v << ": " << rvSimLastError();
        }
}
