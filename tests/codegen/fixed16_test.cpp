// The walker's float to 16.16 conversions (__glOgFixed16, and runs of them
// by __glOgFixed16Run) against the C++ span set-up's: rounded to nearest
// (ties to even) in double precision, held to -32768 .. 32767, not a number
// at the low end.

#include "codegen/rasterwalk.h"
#include "gltest.h"
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The C++ set-up's fixed16.
GLint reference(double v) {
  if (!(v > -32768.0))
    v = -32768.0;
  if (v > 32767.0)
    v = 32767.0;
  const double b = v + 103079215104.0;
  uint64_t bits;
  memcpy(&bits, &b, sizeof bits);
  return (GLint)(uint32_t)bits;
}

const double u = 1.0 / 65536.0, inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
const double kValues[] = {0.0,
                          -0.0,
                          u,
                          -u,
                          0.5 * u,
                          -0.5 * u,
                          1.5 * u,
                          -1.5 * u,
                          2.5 * u,
                          -2.5 * u,
                          0.49999 * u,
                          -0.50001 * u,
                          1.0,
                          -1.0,
                          31.75,
                          -31.75,
                          255.5 + 0.5 * u,
                          -4096.25 - 1.5 * u,
                          32767.0,
                          32767.0 + 0.5 * u,
                          32767.5,
                          32767.99999,
                          32768.0,
                          65535.0,
                          1e10,
                          1e30,
                          -32767.99999,
                          -32768.0,
                          -32768.0 - 0.5 * u,
                          -32768.0 - u,
                          -32769.0,
                          -1e10,
                          -1e30,
                          1.5 * 68719476736.0,
                          -1.5 * 68719476736.0,
                          inf,
                          -inf,
                          nan,
                          -nan,
                          1e-300,
                          -1e-300,
                          16383.99,
                          16384.0,
                          -16384.0,
                          -16384.0 - u,
                          0.75 * u};

TEST(Fixed16, GeneratedConversionIsTheSetUps) {
  GlContext *gc = gltestCreateCurrent();
  ASSERT_NE(gc, nullptr);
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
  for (double x : kValues) {
    v = x;
    EXPECT_EQ(proc(), reference(x)) << x;
  }
  gltestDestroyCurrent(gc);
}

// Runs of 1 to 6 conversions stored by fistp: in range, and with one value
// beyond -16384 .. 16384 or not a number anywhere in the run (every value
// of the run then converted again, in line or by a subroutine); their range
// tested by x86 or MMX code.
TEST(Fixed16, RunsOfConversionsAreTheSetUps) {
  GlContext *gc = gltestCreateCurrent();
  ASSERT_NE(gc, nullptr);
  const int count = (int)(sizeof kValues / sizeof kValues[0]);
  GlOgClaim c;
  const GLuint record = 17;
  __glOgClaim(gc, GL_OG_CACHE_DEPTH, 0, &record, 4, &c);
  static double v[6];
  static GLint out[6];
  static GLushort callerCw;
  // Tested by MMX: the values side by side in pairs (mask bit i: out[i + 1]
  // follows out[i]), or some alone.
  const GLuint pairMasks[] = {0, 0x3F, 0x05, 0x1A};
  for (int n = 1; n <= 6; n++)
    for (GLuint pairs : pairMasks)
    for (bool called : {false, true}) {
      GlOgAsm A;
      A.begin(gc, c.code, c.end);
      GlOgNode *sub = called ? A.label() : nullptr;
      A.Fnstcw(A.a(&callerCw));
      __glOgControlWord(A, GL_OG_CW_DOUBLE);
      __glOgFixed16Run(
          A, __glOgScratch(gc), n, [&](int i) { A.FldD(A.a(&v[i])); },
          [&](int i) { return A.a(&out[i]); }, sub, pairs);
      if (pairs)
        A.Emms();
      A.Fldcw(A.a(&callerCw));
      A.Ret();
      if (sub) {
        A.place(sub);
        __glOgFixed16(A, __glOgScratch(gc));
        A.Ret();
      }
      typedef void (*Proc)();
      const Proc proc = (Proc)__glOgFinish(gc, &c, &A, c.code, nullptr);
      ASSERT_NE(proc, nullptr);
      // Each value in each place of the run, among ordinary colour values.
      for (int k = 0; k < count; k++)
        for (int at = 0; at < n; at++) {
          for (int i = 0; i < n; i++)
            v[i] = i == at ? kValues[k] : 31.0 * (i + 1) / 7.0 - 9.5;
          for (int i = 0; i < n; i++)
            out[i] = 0x5A5A5A5A;
          proc();
          for (int i = 0; i < n; i++)
            EXPECT_EQ(out[i], reference(v[i]))
                << n << " values" << (called ? ", called" : "") << ", pairs "
                << pairs << ", " << i
                << ": " << v[i];
        }
    }
  gltestDestroyCurrent(gc);
}

} // namespace
