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
    nanscene::litQuads(N, N, shininess, exponent, withNaN);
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
