// Every float a command takes as not-a-number or infinite, then a scene of
// every primitive kind and pixel rectangle: nothing is written outside the
// window, nothing crashes or hangs (the sanitizer build checks the
// arithmetic and the addresses), on RGBA and colour-index DIBs.
#include "gldib.h"
#include "nanscene.h"

TEST(NotANumberDraws, EveryFloatParameterMeetsEveryPrimitive) {
    using namespace nanscene;
    struct Surface {
        int bits;
        bool index;
    };
    for (const Surface s : {Surface{32, false}, Surface{16, false}, Surface{8, true}})
        for (const Setter& setter : setters())
            for (float v : {kNaN, -kNaN, kInf, -kInf}) {
                GltestDibContext c(32, 24, s.bits, s.index, 32);
                ASSERT_NE(c.rc, nullptr);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                setter.set(v);
                scene(!s.index);
                while (glGetError() != GL_NO_ERROR) {
                }
                ASSERT_TRUE(c.guardsIntact()) << setter.what << " " << v << ", " << s.bits << " bits";
            }
}
