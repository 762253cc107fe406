// Lit draws among refused not-a-number shininess and spot exponents: the
// power tables the draws use are those of the values in force, whatever
// many exponents came and went; each picture is that of the values alone.
#include <limits>
#include <vector>
#include "gldib.h"
#include "nanscene.h"

namespace {

enum { W = 32, H = 32 };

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
        nanscene::litQuads(W, H, (float)(k * 3 % 128), (float)(k * 5 % 128), false);
        alone.push_back(picture(c));
    }
    // One context through all of them: more exponents than the table cache holds.
    GltestDibContext c(W, H, 32);
    ASSERT_NE(c.rc, nullptr);
    for (int round = 0; round < 2; round++)
        for (int k = 0; k < 40; k++) {
            nanscene::litQuads(W, H, (float)(k * 3 % 128), (float)(k * 5 % 128), true);
            while (glGetError() != GL_NO_ERROR) {
            }
            ASSERT_EQ(picture(c), alone[k]) << "shininess " << k * 3 % 128 << ", exponent " << k * 5 % 128;
        }
    EXPECT_TRUE(c.guardsIntact());
}
