/*
 * Builds and combines 4 x 4 matrices and three-component vectors for row vectors, so in a product
 * the left matrix acts first. Float and double versions share templates, while the camera and
 * projection builders work in double and are narrowed by a separate conversion. The only state is
 * the screen size behind the default perspective aspect. Products, transposes and inverses are
 * built in local copies, which lets the output be one of the inputs.
 */
#include "Source/Library/Main/VrMath.h"

#include <climits>
#include <cmath>
#include <type_traits>
#include <utility>

namespace ViRer {

namespace {

// Until a size is set, the default aspect is 480 / 640 = 0.75.
struct ScreenSize {
  int Width = 640;
  int Height = 480;
};
ScreenSize g_ProjectionScreen;

template <typename Matrix>
void Identity(Matrix* out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out->m[r][c] = r == c ? 1 : 0;
}

template <typename Matrix>
void Multiply(Matrix* out, const Matrix* a, const Matrix* b) {
  Matrix product;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      product.m[r][c] =
          a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] + a->m[r][3] * b->m[3][c];
    }
  }
  *out = product;
}

// The decltype picks the element type of the target, so one body serves both widening and
// narrowing.
template <typename To, typename From>
void Convert(To* out, const From* in) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out->m[r][c] = static_cast<std::remove_reference_t<decltype(out->m[0][0])>>(in->m[r][c]);
}

template <typename Vector>
void Normalize(Vector* out, const Vector* in) {
  const auto length = std::sqrt(in->x * in->x + in->y * in->y + in->z * in->z);
  // Avoids a division by zero. Vectors so small that their squares underflow to zero also come
  // back unchanged.
  if (length == 0) {
    *out = *in;
    return;
  }
  *out = Vector{in->x / length, in->y / length, in->z / length};
}

double Dot(const VECTOR_D& a, const VECTOR_D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void ZeroMatrix(MATRIX_D* out) {
  for (auto& row : out->m)
    for (double& v : row) v = 0.0;
}

}  // namespace

void MatrixDoubleToFloat(MATRIX* out, const MATRIX_D* in) { Convert(out, in); }
void MatrixFloatToDouble(MATRIX_D* out, const MATRIX* in) { Convert(out, in); }

// The source's fourth column is dropped, so the matrix should be affine, with 0, 0, 0, 1 there.
// The translation x in m[3][0] lands in m[0][3].
void MatrixDToMatrix4x4cD(MATRIX_4X4C_D* out, const MATRIX_D* in) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out->m[r][c] = in->m[c][r];
}

void CreateIdentityMatrix(MATRIX* out) { Identity(out); }
void CreateIdentityMatrixD(MATRIX_D* out) { Identity(out); }
void MultiplyMatrix(MATRIX* out, const MATRIX* a, const MATRIX* b) { Multiply(out, a, b); }
void MultiplyMatrixD(MATRIX_D* out, const MATRIX_D* a, const MATRIX_D* b) { Multiply(out, a, b); }

void TransposeMatrix(MATRIX* out, const MATRIX* in) {
  MATRIX t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[r][c] = in->m[c][r];
  *out = t;
}

// Gauss-Jordan elimination with partial pivoting.  A pivot that is only
// rounding noise against the matrix's largest element counts as zero.
int InverseMatrixD(MATRIX_D* out, const MATRIX_D* in) {
  MATRIX_D a = *in;
  MATRIX_D inv;
  double largest = 0.0;
  for (const auto& row : a.m)
    for (double v : row) largest = std::fmax(largest, std::fabs(v));
  // Relative to the matrix's own scale: with a largest element of 1000, a pivot of 1e-11 or less
  // counts as zero.
  const double noise = largest * 1e-14;
  CreateIdentityMatrixD(&inv);
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    // Taking the largest element left in the column as pivot keeps rounding errors from being
    // magnified by the division.
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a.m[r][col]) > std::fabs(a.m[pivot][col])) pivot = r;
    // The negated comparison also rejects NaN, and an all-zero matrix fails because 0 is not
    // greater than 0. The output has not been written yet at this point.
    if (!(std::fabs(a.m[pivot][col]) > noise) || !std::isfinite(a.m[pivot][col])) return -1;
    for (int c = 0; c < 4; ++c) {
      std::swap(a.m[col][c], a.m[pivot][c]);
      std::swap(inv.m[col][c], inv.m[pivot][c]);
    }
    // Read before the loop, which overwrites the pivot itself when c reaches col. The factor below
    // is saved for the same reason.
    const double scale = 1.0 / a.m[col][col];
    for (int c = 0; c < 4; ++c) {
      a.m[col][c] *= scale;
      inv.m[col][c] *= scale;
    }
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double factor = a.m[r][col];
      for (int c = 0; c < 4; ++c) {
        a.m[r][c] -= factor * a.m[col][c];
        inv.m[r][c] -= factor * inv.m[col][c];
      }
    }
  }
  *out = inv;
  return 0;
}

int InvertMatrix4(MATRIX* out, const MATRIX* in) {
  MATRIX_D d;
  MatrixFloatToDouble(&d, in);
  if (InverseMatrixD(&d, &d) < 0) return -1;
  MatrixDoubleToFloat(out, &d);
  return 0;
}

// The negative y scale turns y up into y down. For 640 x 480 around (320, 240), the point (1, 1)
// lands on (640, 0), the top right corner.
void MakeViewportMatrixD(MATRIX_D* out, double centreX, double centreY, double width, double height) {
  ZeroMatrix(out);
  out->m[0][0] = width / 2.0;
  out->m[1][1] = -height / 2.0;
  out->m[2][2] = 1.0;
  out->m[3][0] = centreX;
  out->m[3][1] = centreY;
  out->m[3][3] = 1.0;
}

// The view axes x, y and z become the columns of the rotation part, and the fourth row moves
// position to the origin. Target must differ from position and up must not be parallel to the view
// direction, since otherwise a cross product vanishes and the matrix has no inverse.
void MakeLookAtMatrixD(MATRIX_D* out, const VECTOR_D* position, const VECTOR_D* target, const VECTOR_D* up) {
  VECTOR_D z, x, y;
  SubtractVectorD(&z, target, position);
  NormalizeVectorD(&z, &z);
  CrossProductD(&x, up, &z);
  NormalizeVectorD(&x, &x);
  CrossProductD(&y, &z, &x);
  const VECTOR_D axes[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    out->m[0][i] = axes[i].x;
    out->m[1][i] = axes[i].y;
    out->m[2][i] = axes[i].z;
    out->m[3][i] = -Dot(axes[i], *position);
    out->m[i][3] = 0.0;
  }
  out->m[3][3] = 1.0;
}

void MakePerspectiveFovMatrixD(MATRIX_D* out, double fieldOfView, double nearZ, double farZ, double aspect) {
  if (aspect < 0.0)
    aspect = static_cast<double>(g_ProjectionScreen.Height) / static_cast<double>(g_ProjectionScreen.Width);
  // A field of view of 90 degrees gives 1 / tan(45 degrees) = 1, and an aspect of 0.75 then makes
  // the x scale 0.75.
  const double yScale = 1.0 / std::tan(fieldOfView / 2.0);
  ZeroMatrix(out);
  out->m[0][0] = yScale * aspect;
  out->m[1][1] = yScale;
  out->m[2][2] = farZ / (farZ - nearZ);
  // Copies the view depth into w for the later divide. With near 1 and far 101, depth 1 gives 1.01
  // - 1.01 = 0, and depth 101 gives 101 / 101 = 1.
  out->m[2][3] = 1.0;
  out->m[3][2] = -nearZ * farZ / (farZ - nearZ);
}

// Here w stays 1, so depth is linear and size does not shrink with distance. A size of 480 with
// aspect 0.75 shows 640 units across. The aspect is used as given, with no fallback to the screen
// size.
void MakeOrthoMatrixD(MATRIX_D* out, double size, double nearZ, double farZ, double aspect) {
  ZeroMatrix(out);
  out->m[0][0] = 2.0 / size * aspect;
  out->m[1][1] = 2.0 / size;
  out->m[2][2] = 1.0 / (farZ - nearZ);
  out->m[3][2] = -nearZ / (farZ - nearZ);
  out->m[3][3] = 1.0;
}

void SetProjectionAspectScreenSize(int width, int height) {
  // Ignoring such sizes keeps the last valid one and keeps the aspect division away from zero.
  if (width <= 0 || height <= 0) return;
  g_ProjectionScreen.Width = width;
  g_ProjectionScreen.Height = height;
}

// For the normal (0, 2, 0) through (5, 3, 0) the plane is (0, 1, 0, -3), which gives 0 for every
// point with y = 3.
void MakeNormalizedPlaneD(PLANE_D* out, const VECTOR_D* point, const VECTOR_D* normal) {
  VECTOR_D n;
  NormalizeVectorD(&n, normal);
  *out = PLANE_D{n.x, n.y, n.z, -Dot(n, *point)};
}

void NormalizeVector(VECTOR* out, const VECTOR* in) { Normalize(out, in); }
void NormalizeVectorD(VECTOR_D* out, const VECTOR_D* in) { Normalize(out, in); }

float VectorLength(const VECTOR* in) { return std::sqrt(in->x * in->x + in->y * in->y + in->z * in->z); }

// The result is complete before it is assigned, so out may be a or b. The order matters: swapping
// a and b flips the sign.
void CrossProductD(VECTOR_D* out, const VECTOR_D* a, const VECTOR_D* b) {
  *out = VECTOR_D{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}

void SubtractVectorD(VECTOR_D* out, const VECTOR_D* a, const VECTOR_D* b) {
  *out = VECTOR_D{a->x - b->x, a->y - b->y, a->z - b->z};
}

// The matrix's fourth column is not read and nothing is divided by w, so a perspective matrix
// needs more than this.
void TransformVector(VECTOR* out, const VECTOR* in, const MATRIX* matrix) {
  const auto& m = matrix->m;
  *out = VECTOR{in->x * m[0][0] + in->y * m[1][0] + in->z * m[2][0] + m[3][0],
                in->x * m[0][1] + in->y * m[1][1] + in->z * m[2][1] + m[3][1],
                in->x * m[0][2] + in->y * m[1][2] + in->z * m[2][2] + m[3][2]};
}

// Suits directions, which must turn and scale but not move.
void TransformVectorSR(VECTOR* out, const VECTOR* in, const MATRIX* matrix) {
  const auto& m = matrix->m;
  *out =
      VECTOR{in->x * m[0][0] + in->y * m[1][0] + in->z * m[2][0], in->x * m[0][1] + in->y * m[1][1] + in->z * m[2][1],
             in->x * m[0][2] + in->y * m[1][2] + in->z * m[2][2]};
}

void SinCosF(float angle, float* sine, float* cosine) {
  const double a = angle;
  *sine = static_cast<float>(std::sin(a));
  *cosine = static_cast<float>(std::cos(a));
}

float ExpF(float x) { return std::exp(x); }
float PowF(float x, float y) { return std::pow(x, y); }
float SqrtF(float x) { return std::sqrt(x); }

int TruncateDoubleToInt(double value) {
  // Both bounds are exact in double. -2147483648.5 still truncates to INT_MIN and 2147483647.9 to
  // 2147483647, so they pass. The negated form catches NaN, and the test is needed because casting
  // a value out of range is undefined.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace ViRer
