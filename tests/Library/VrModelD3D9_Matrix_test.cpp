// The product of two 3x4 double transforms against a plain 4x4 product of
// the same transforms as row-vector matrices.
#include <gtest/gtest.h>

#include "Source/Library/Main/Windows/VrModelD3D9.h"

using namespace ViRer;

namespace {

// Row i of the 3x4 form is column i of the 4x4 row-vector matrix.
void To4x4(const double m[12], double out[4][4]) {
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 3; ++i) out[c][i] = m[4 * i + c];
  out[0][3] = out[1][3] = out[2][3] = 0.0;
  out[3][3] = 1.0;
}

void Plain4x4(const double a[4][4], const double b[4][4], double out[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a[r][k] * b[k][c];
      out[r][c] = sum;
    }
}

struct Transform {
  const char* name;
  double m[12];
};

const Transform kTransforms[] = {
    {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
    {"translation", {1, 0, 0, 3.5, 0, 1, 0, -2, 0, 0, 1, 0.25}},
    {"scale", {2, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, -3, 0}},
    // A quarter turn about z: x goes to y.
    {"turn about z", {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}},
    {"general", {0.3, -1.7, 2.25, 10, 0.125, 0.9, -0.4, -7.5, 1.1, 0.05, 0.6, 1e-3}},
};

TEST(ModelMatrix3x4D, MatchesThePlain4x4ProductWithTheFirstAppliedFirst) {
  for (const Transform& first : kTransforms)
    for (const Transform& second : kTransforms) {
      SCOPED_TRACE(std::string(first.name) + " then " + second.name);
      double out[12];
      ASSERT_EQ(out, MultiplyMatrix3x4D(out, first.m, second.m));
      double a[4][4], b[4][4], product[4][4];
      To4x4(first.m, a);
      To4x4(second.m, b);
      Plain4x4(a, b, product);
      for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c) EXPECT_DOUBLE_EQ(product[c][i], out[4 * i + c]) << i << "," << c;
    }
}

TEST(ModelMatrix3x4D, ATranslationAfterATurnMovesTheTurnedPoint) {
  const double turn[12] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  const double move[12] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
  double out[12];
  MultiplyMatrix3x4D(out, turn, move);
  // (1, 0, 0) turns to (0, 1, 0), then moves to (5, 1, 0).
  const double p[3] = {1, 0, 0};
  double q[3];
  for (int r = 0; r < 3; ++r) q[r] = out[4 * r] * p[0] + out[4 * r + 1] * p[1] + out[4 * r + 2] * p[2] + out[4 * r + 3];
  EXPECT_EQ(5.0, q[0]);
  EXPECT_EQ(1.0, q[1]);
  EXPECT_EQ(0.0, q[2]);
}

}  // namespace
