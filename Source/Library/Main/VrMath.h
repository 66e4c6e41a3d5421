// Matrix, vector and float helpers of the library.  Vectors are rows: a point
// is transformed as v x M, the translation sits in the fourth row.
#pragma once

namespace ViRer {

struct VECTOR {
  float x, y, z;
};
struct VECTOR_D {
  double x, y, z;
};
struct MATRIX {
  float m[4][4];
};
struct MATRIX_D {
  double m[4][4];
};
// Three rows of four: row i holds column i of a 4 x 4 matrix, so the
// translation is each row's fourth element.
struct MATRIX_4X4C_D {
  double m[3][4];
};
// A plane a*x + b*y + c*z + d = 0 with (a, b, c) of unit length.
struct PLANE_D {
  double a, b, c, d;
};

inline constexpr int SIN_TABLE_SIZE = 65536;
// sin(i x 2 pi / 65536), filled by BuildSinTable at library start.
extern float SinTable[SIN_TABLE_SIZE];
void BuildSinTable();
// Sine and cosine of the angle from the table (nearest of 65536 steps per
// turn); angles outside -10..10 radians are computed exactly.
void LookupSinCos(float angle, float* sine, float* cosine);

void MatrixDoubleToFloat(MATRIX* out, const MATRIX_D* in);
void MatrixFloatToDouble(MATRIX_D* out, const MATRIX* in);
void MatrixDToMatrix4x4cD(MATRIX_4X4C_D* out, const MATRIX_D* in);
void CreateIdentityMatrix(MATRIX* out);
void CreateIdentityMatrixD(MATRIX_D* out);
// out = a x b; out may be a or b.
void MultiplyMatrix(MATRIX* out, const MATRIX* a, const MATRIX* b);
void MultiplyMatrixD(MATRIX_D* out, const MATRIX_D* a, const MATRIX_D* b);
void TransposeMatrix(MATRIX* out, const MATRIX* in);
// Inverse of in; 0, or -1 for a singular matrix (out is then left as it was).
// out may be in.
int InverseMatrixD(MATRIX_D* out, const MATRIX_D* in);
int InvertMatrix4(MATRIX* out, const MATRIX* in);

// Maps the unit cube's x and y (-1..1, y up) onto a screen area of the given
// size around the given centre (y down).
void MakeViewportMatrixD(MATRIX_D* out, double centreX, double centreY, double width, double height);
// Left-handed view matrix looking from position towards target.
void MakeLookAtMatrixD(MATRIX_D* out, const VECTOR_D* position, const VECTOR_D* target, const VECTOR_D* up);
// Left-handed perspective; aspect is height / width, a negative aspect takes
// the screen size given to SetProjectionAspectScreenSize.  Depth 0 at near,
// 1 at far.
void MakePerspectiveFovMatrixD(MATRIX_D* out, double fieldOfView, double nearZ, double farZ, double aspect);
// Orthographic projection showing `size` units from bottom to top.
void MakeOrthoMatrixD(MATRIX_D* out, double size, double nearZ, double farZ, double aspect);
void SetProjectionAspectScreenSize(int width, int height);
// The plane through point with the given normal, normal made unit length.
void MakeNormalizedPlaneD(PLANE_D* out, const VECTOR_D* point, const VECTOR_D* normal);

// The unit vector; the zero vector comes back unchanged.
void NormalizeVector(VECTOR* out, const VECTOR* in);
void NormalizeVectorD(VECTOR_D* out, const VECTOR_D* in);
float VectorLength(const VECTOR* in);
void CrossProductD(VECTOR_D* out, const VECTOR_D* a, const VECTOR_D* b);
void SubtractVectorD(VECTOR_D* out, const VECTOR_D* a, const VECTOR_D* b);
// in x matrix with the translation; the second form uses the 3 x 3 part only.
void TransformVector(VECTOR* out, const VECTOR* in, const MATRIX* matrix);
void TransformVectorSR(VECTOR* out, const VECTOR* in, const MATRIX* matrix);

// Sine and cosine computed in double from the float angle, rounded to float.
void SinCosF(float angle, float* sine, float* cosine);
float ExpF(float x);
float PowF(float x, float y);
float SqrtF(float x);
// Truncates toward zero; NaN and values outside the int range give INT_MIN.
int TruncateDoubleToInt(double value);

}  // namespace ViRer
