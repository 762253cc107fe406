// The walker's float to 16.16 conversion (__glOgFixed16) against the C++
// span set-up's: rounded to nearest (ties to even) in double precision,
// held to -32768 .. 32767, not a number at the low end.

#include <cmath>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include "gltest.h"
#include "codegen/rasterwalk.h"

namespace {

// The C++ set-up's fixed16.
GLint reference(double v) {
    if (!(v > -32768.0)) v = -32768.0;
    if (v > 32767.0) v = 32767.0;
    const double b = v + 103079215104.0;
    uint64_t bits;
    memcpy(&bits, &b, sizeof bits);
    return (GLint)(uint32_t)bits;
}

TEST(Fixed16, GeneratedConversionIsTheSetUps) {
    GlContext* gc = gltestCreateCurrent();
    ASSERT_NE(gc, nullptr);
    const double u = 1.0 / 65536.0, inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {0.0, -0.0, u, -u, 0.5 * u, -0.5 * u, 1.5 * u, -1.5 * u, 2.5 * u, -2.5 * u,
                             0.49999 * u, -0.50001 * u, 1.0, -1.0, 31.75, -31.75, 255.5 + 0.5 * u,
                             -4096.25 - 1.5 * u, 32767.0, 32767.0 + 0.5 * u, 32767.5, 32767.99999, 32768.0,
                             65535.0, 1e10, 1e30, -32767.99999, -32768.0, -32768.0 - 0.5 * u, -32768.0 - u,
                             -32769.0, -1e10, -1e30, 1.5 * 68719476736.0, -1.5 * 68719476736.0, inf, -inf, nan,
                             -nan, 1e-300, -1e-300};
    GlOgClaim c;
    const GLuint record = 16;
    __glOgClaim(gc, GL_OG_CACHE_DEPTH, 0, &record, 4, &c);
    static double v;
    static GLushort callerCw;
    GlOgAsm A;
    A.begin(gc, c.code, c.end);
    A.Fnstcw(A.a(&callerCw));
    __glOgControlWord(A, GL_OG_CW_DOUBLE);
    A.FldD(A.a(&v));
    __glOgFixed16(A, __glOgScratch(gc));
    A.Fldcw(A.a(&callerCw));
    A.Ret();
    typedef GLint (*Proc)();
    const Proc proc = (Proc)__glOgFinish(gc, &c, &A, c.code, nullptr);
    ASSERT_NE(proc, nullptr);
    for (double x : values) {
        v = x;
        EXPECT_EQ(proc(), reference(x)) << x;
    }
    gltestDestroyCurrent(gc);
}

}  // namespace
