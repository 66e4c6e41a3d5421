/*
 * Checks the matrix, plane, vector, angle and rounding functions of VrMath against values worked
 * out by hand or recomputed from a formula. Points are row vectors multiplied from the left, so
 * translation sits in row 3 of a matrix. The projection, view and viewport builders are judged
 * mainly by sending known points through Project and looking at where they land. The screen size
 * for projection and the sine table live in the library between calls, so the tests that need them
 * set them up first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

#include "Source/Library/Main/VrMath.h"

using namespace ViRer;

namespace {

// Later tests hard-code entries of this matrix (7, -2, 5 in the last row, 0.5 and -0.3 off the
// diagonal), so a change here must be carried over to them.
MATRIX_D SampleMatrixD() {
  // An affine transform with rotation, scale and translation, plus a
  // projective column so that every element takes part in the inverse.
  return MATRIX_D{{{2.0, 0.5, 0.0, 0.1}, {-0.3, 1.5, 0.2, 0.0}, {0.0, 0.4, 3.0, 0.2}, {7.0, -2.0, 5.0, 1.0}}};
}

void ExpectIdentity(const MATRIX_D& m, double tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], r == c ? 1.0 : 0.0, tolerance) << r << "," << c;
}

// Row vector (x, y, z, 1) times m, divided by w.
VECTOR_D Project(const MATRIX_D& m, VECTOR_D v) {
  double out[4];
  for (int c = 0; c < 4; ++c) out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + m.m[3][c];
  // There is no guard against w = 0, so callers must pick points whose w is not zero. In the
  // perspective test a point on the axis has w = z, which is n or f.
  return VECTOR_D{out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

}  // namespace

TEST(VrMath, InverseTimesMatrixIsIdentityBothWays) {
  const MATRIX_D m = SampleMatrixD();
  MATRIX_D inv, product;
  // An ASSERT, because the products below would read an unset inverse if this call failed.
  ASSERT_EQ(InverseMatrixD(&inv, &m), 0);
  MultiplyMatrixD(&product, &inv, &m);
  ExpectIdentity(product, 1e-12);
  MultiplyMatrixD(&product, &m, &inv);
  ExpectIdentity(product, 1e-12);
}

TEST(VrMath, InverseInPlaceAndSingularLeavesOutput) {
  MATRIX_D m = SampleMatrixD(), inv;
  // The reference inverse has to be taken before the next call overwrites m with its own inverse.
  InverseMatrixD(&inv, &m);
  ASSERT_EQ(InverseMatrixD(&m, &m), 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_DOUBLE_EQ(m.m[r][c], inv.m[r][c]);

  MATRIX_D singular = SampleMatrixD();
  // Row 2 becomes exactly twice row 1, (-0.6, 3.0, 0.4, 0.0), so the rows are dependent and the
  // determinant is zero.
  for (int c = 0; c < 4; ++c) singular.m[2][c] = 2.0 * singular.m[1][c];
  // Filled beforehand so that a write by the failing call would show: element [3][0] must still be
  // 7.
  MATRIX_D out = SampleMatrixD();
  EXPECT_EQ(InverseMatrixD(&out, &singular), -1);
  EXPECT_EQ(out.m[3][0], 7.0);
}

TEST(VrMath, InvertMatrix4Float) {
  const MATRIX_D d = SampleMatrixD();
  MATRIX f, inv, product;
  MatrixDoubleToFloat(&f, &d);
  ASSERT_EQ(InvertMatrix4(&inv, &f), 0);
  MultiplyMatrix(&product, &f, &inv);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
}

TEST(VrMath, MultiplyIsRowTimesColumnAndAliasSafe) {
  MATRIX a, b, expected;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a.m[r][c] = static_cast<float>(r * 4 + c + 1);
      // The remainder is 0 to 6, so entries run from -3 to 3: r = 1, c = 2 gives 9 % 7 - 3 = -1.
      // With such small whole numbers the float sums are exact, and EXPECT_EQ can be used below.
      b.m[r][c] = static_cast<float>((r + 2) * (c + 1) % 7) - 3.0f;
    }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      expected.m[r][c] = sum;
    }
  // The output is first the left operand, then the right one. Writing results straight into it
  // would destroy elements still needed for later sums.
  MATRIX alias = a;
  MultiplyMatrix(&alias, &alias, &b);
  MATRIX alias2 = b;
  MultiplyMatrix(&alias2, &a, &alias2);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(alias.m[r][c], expected.m[r][c]);
      EXPECT_EQ(alias2.m[r][c], expected.m[r][c]);
    }
}

TEST(VrMath, TransposeAndThreeRowForm) {
  const MATRIX_D d = SampleMatrixD();
  MATRIX f, t;
  MatrixDoubleToFloat(&f, &d);
  TransposeMatrix(&t, &f);
  // In place, and only after t was taken from the untransposed f.
  TransposeMatrix(&f, &f);
  MATRIX_4X4C_D c;
  MatrixDToMatrix4x4cD(&c, &d);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(t.m[r][k], static_cast<float>(d.m[k][r]));
      EXPECT_EQ(f.m[r][k], t.m[r][k]);
    }
  // Row i holds column i; the fourth element is the translation.
  EXPECT_EQ(c.m[0][3], 7.0);
  EXPECT_EQ(c.m[1][3], -2.0);
  EXPECT_EQ(c.m[2][3], 5.0);
  // An off-diagonal pair tells a transpose from a plain copy: d.m[0][1] = 0.5 must arrive at
  // c.m[1][0].
  EXPECT_EQ(c.m[1][0], 0.5);
  EXPECT_EQ(c.m[0][1], -0.3);
}

TEST(VrMath, PerspectiveFromFormula) {
  // The angle is in radians, about 60 degrees, and aspect is height over width. So ys is about
  // 1.732 and m[0][0] about 1.732 * 0.75 = 1.299.
  const double fov = 1.0471975803375244, n = 10.0, f = 10000.0, aspect = 480.0 / 640.0;
  MATRIX_D m;
  MakePerspectiveFovMatrixD(&m, fov, n, f, aspect);
  const double ys = 1.0 / std::tan(fov / 2.0);
  EXPECT_DOUBLE_EQ(m.m[1][1], ys);
  EXPECT_DOUBLE_EQ(m.m[0][0], ys * aspect);
  EXPECT_DOUBLE_EQ(m.m[2][3], 1.0);
  EXPECT_DOUBLE_EQ(m.m[3][3], 0.0);
  // Depth 0 on the near plane, 1 on the far plane.
  EXPECT_NEAR(Project(m, {0, 0, n}).z, 0.0, 1e-12);
  EXPECT_NEAR(Project(m, {0, 0, f}).z, 1.0, 1e-12);
  // The top of the field of view at distance n maps to y = 1.
  EXPECT_NEAR(Project(m, {0, n * std::tan(fov / 2.0), n}).y, 1.0, 1e-12);
}

TEST(VrMath, PerspectiveNegativeAspectTakesScreenSize) {
  // A negative aspect makes the builder use height over width of this stored size, here 600 / 800
  // = 0.75.
  SetProjectionAspectScreenSize(800, 600);
  MATRIX_D byScreen, given;
  MakePerspectiveFovMatrixD(&byScreen, 1.0, 1.0, 100.0, -1.0);
  MakePerspectiveFovMatrixD(&given, 1.0, 1.0, 100.0, 600.0 / 800.0);
  EXPECT_DOUBLE_EQ(byScreen.m[0][0], given.m[0][0]);
  // The size outlives this test, so it is left at 640 x 480 for whatever runs next.
  SetProjectionAspectScreenSize(640, 480);
}

TEST(VrMath, OrthoMapsSizeAndDepthRange) {
  MATRIX_D m;
  // 200 is the full height of the view, so y = 100 reaches the edge. The half width is 100 / 0.5 =
  // 200, and depth 5 to 105 maps to 0 to 1.
  MakeOrthoMatrixD(&m, 200.0, 5.0, 105.0, 0.5);
  EXPECT_NEAR(Project(m, {0, 100, 5}).y, 1.0, 1e-12);
  EXPECT_NEAR(Project(m, {200, 0, 5}).x, 1.0, 1e-12);
  EXPECT_NEAR(Project(m, {0, 0, 5}).z, 0.0, 1e-12);
  EXPECT_NEAR(Project(m, {0, 0, 105}).z, 1.0, 1e-12);
}

TEST(VrMath, LookAtPutsTargetOnForwardAxis) {
  const VECTOR_D eye{3, 4, -10}, target{1, 2, 5}, up{0, 1, 0};
  MATRIX_D m;
  MakeLookAtMatrixD(&m, &eye, &target, &up);
  const VECTOR_D e = Project(m, eye);
  EXPECT_NEAR(e.x, 0, 1e-12);
  EXPECT_NEAR(e.y, 0, 1e-12);
  EXPECT_NEAR(e.z, 0, 1e-12);
  const VECTOR_D t = Project(m, target);
  // Target minus eye is (-2, -2, 15). A view matrix only rotates and moves, so this length must
  // reappear as the target's z.
  const double distance = std::sqrt(4.0 + 4.0 + 225.0);
  EXPECT_NEAR(t.x, 0, 1e-12);
  EXPECT_NEAR(t.y, 0, 1e-12);
  EXPECT_NEAR(t.z, distance, 1e-12);
  // A point above the eye stays above (y up), one to the right stays right
  // in a left-handed frame looking along +z.
  MATRIX_D straight;
  const VECTOR_D origin{0, 0, 0}, ahead{0, 0, 1};
  MakeLookAtMatrixD(&straight, &origin, &ahead, &up);
  EXPECT_NEAR(Project(straight, {1, 2, 3}).x, 1, 1e-12);
  EXPECT_NEAR(Project(straight, {1, 2, 3}).y, 2, 1e-12);
}

TEST(VrMath, ViewportMapsUnitSquareToScreen) {
  MATRIX_D m;
  // Centre first, then size. The y axis flips: y = 1 gives 240 - 240 = 0, the top row, while depth
  // passes through unchanged.
  MakeViewportMatrixD(&m, 320, 240, 640, 480);
  const VECTOR_D topLeft = Project(m, {-1, 1, 0.5});
  EXPECT_DOUBLE_EQ(topLeft.x, 0);
  EXPECT_DOUBLE_EQ(topLeft.y, 0);
  EXPECT_DOUBLE_EQ(topLeft.z, 0.5);
  const VECTOR_D bottomRight = Project(m, {1, -1, 0});
  EXPECT_DOUBLE_EQ(bottomRight.x, 640);
  EXPECT_DOUBLE_EQ(bottomRight.y, 480);
}

TEST(VrMath, PlaneThroughPointWithUnitNormal) {
  const VECTOR_D point{1, 2, 3}, normal{0, 0, -4};
  PLANE_D p;
  // The normal shrinks to (0, 0, -1), which gives d = 3. The point (5, 7, 3) then yields 0, and z
  // = 4, on the side away from the normal, yields -1.
  MakeNormalizedPlaneD(&p, &point, &normal);
  EXPECT_DOUBLE_EQ(p.c, -1.0);
  EXPECT_DOUBLE_EQ(p.a * 5 + p.b * 7 + p.c * 3 + p.d, 0.0);
  EXPECT_LT(p.c * 4 + p.d, 0.0);
}

TEST(VrMath, Vectors) {
  VECTOR zero{0, 0, 0}, out{9, 9, 9};
  // A zero vector has no direction; the result must be zeros, neither the old 9s nor the NaN of a
  // division by zero length.
  NormalizeVector(&out, &zero);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
  const VECTOR v{3, 0, 4};
  NormalizeVector(&out, &v);
  EXPECT_FLOAT_EQ(out.x, 0.6f);
  EXPECT_FLOAT_EQ(out.z, 0.8f);
  EXPECT_FLOAT_EQ(VectorLength(&v), 5.0f);
  const VECTOR_D x{1, 0, 0}, y{0, 1, 0};
  VECTOR_D z;
  CrossProductD(&z, &x, &y);
  EXPECT_EQ(z.z, 1.0);
  SubtractVectorD(&z, &x, &y);
  EXPECT_EQ(z.x, 1.0);
  EXPECT_EQ(z.y, -1.0);
}

TEST(VrMath, TransformVectorWithAndWithoutTranslation) {
  MATRIX m;
  CreateIdentityMatrix(&m);
  m.m[0][1] = 2.0f;  // x feeds y
  m.m[3][0] = 10.0f;
  m.m[3][2] = -5.0f;
  const VECTOR v{1, 2, 3};
  VECTOR out;
  // x = 1 + 10, y = 1 * 2 + 2 and z = 3 - 5. The SR form below leaves out row 3, so only the 2.0
  // entry still acts.
  TransformVector(&out, &v, &m);
  EXPECT_EQ(out.x, 11.0f);
  EXPECT_EQ(out.y, 4.0f);
  EXPECT_EQ(out.z, -2.0f);
  TransformVectorSR(&out, &v, &m);
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.y, 4.0f);
  EXPECT_EQ(out.z, 3.0f);
}

TEST(VrMath, SinCosRoundsTheDoubleResult) {
  for (float angle : {0.0f, 0.1f, -1.25f, 3.14159274f, 100.5f, -1e6f}) {
    float s, c;
    SinCosF(angle, &s, &c);
    // Exact equality holds only if the sine is computed in double and rounded once; a float sine
    // could differ in the last bit.
    EXPECT_EQ(s, static_cast<float>(std::sin(static_cast<double>(angle)))) << angle;
    EXPECT_EQ(c, static_cast<float>(std::cos(static_cast<double>(angle)))) << angle;
  }
}

TEST(VrMath, SinTableQuarterPoints) {
  BuildSinTable();
  EXPECT_EQ(SinTable[0], 0.0f);
  EXPECT_EQ(SinTable[16384], 1.0f);
  EXPECT_EQ(SinTable[49152], -1.0f);
  // The index covers a full turn in 65536 steps, so this entry is the sine of pi. The double
  // nearest pi gives a tiny non-zero value, hence the tolerance.
  EXPECT_NEAR(SinTable[32768], 0.0f, 1e-7f);
  EXPECT_EQ(SinTable[1000], static_cast<float>(std::sin(1000 * 2.0 * std::numbers::pi / 65536)));
}

TEST(VrMath, TruncateDoubleToIntTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Truncation comes before the range check: 2147483647.9 still fits as INT_MAX and -2147483648.9
  // as INT_MIN. Values beyond the range, infinities and NaN give INT_MIN. Results are written out
  // because a plain C++ cast is undefined for such input.
  const struct {
    double in;
    int out;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {0.0, 0},
      {-0.5, 0},
      {2147483647.0, INT_MAX},
      {2147483647.9, INT_MAX},
      {2147483648.0, INT_MIN},
      {-2147483648.0, INT_MIN},
      {-2147483648.9, INT_MIN},
      {-2147483649.0, INT_MIN},
      {1e300, INT_MIN},
      {-1e300, INT_MIN},
      {nan, INT_MIN},
      {inf, INT_MIN},
      {-inf, INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncateDoubleToInt(c.in), c.out) << c.in;
}
