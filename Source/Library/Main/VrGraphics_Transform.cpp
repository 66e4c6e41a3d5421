// The 3D transforms of the front end: world, view, projection and viewport
// matrices with their float copies, their products and the view frustum,
// the projection settings, the camera and its angles, and what of it the
// device has been sent.
#include <cmath>

#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The transform part of the shared draw state; its matrices, products and sent flags have to
// change together, which the setters below see to.
GRAPHICS_TRANSFORM_STATE& T() { return g_DrawState.Transform; }
// Only a device back end keeps matrices.
bool Hardware() { return Graphics_Dispatch_DrawsWithTextures() != 0; }

MATRIX_D IdentityD() {
  MATRIX_D m;
  CreateIdentityMatrixD(&m);
  return m;
}

// With row vectors, a is applied first and b second.
MATRIX_D Product(const MATRIX_D& a, const MATRIX_D& b) {
  MATRIX_D out;
  MultiplyMatrixD(&out, &a, &b);
  return out;
}

MATRIX_D ViewportInverseD() {
  MATRIX_D m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = g_DrawState.ViewportInverse[r][c];
  return m;
}

// The row vector (x, y, z, 1) times m, divided by the resulting w.
VECTOR_D TransformPoint(const MATRIX_D& m, double x, double y, double z) {
  const double w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
  return VECTOR_D{(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0]) / w,
                  (x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1]) / w,
                  (x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]) / w};
}

// With all planes zero no corner tests as outside, so IsBoxOutsideFrustum answers 0 and nothing is
// culled while there is no usable frustum.
void ClearFrustum() {
  for (VECTOR_D& corner : T().FrustumCorners) corner = VECTOR_D{};
  for (PLANE_D& plane : T().FrustumPlanes) plane = PLANE_D{};
}

// The plane through corner a and b, c, facing the inside point.
PLANE_D FacePlane(const VECTOR_D& a, const VECTOR_D& b, const VECTOR_D& c, const VECTOR_D& inside) {
  VECTOR_D ab, ac, normal;
  SubtractVectorD(&ab, &b, &a);
  SubtractVectorD(&ac, &c, &a);
  CrossProductD(&normal, &ab, &ac);
  PLANE_D plane;
  MakeNormalizedPlaneD(&plane, &a, &normal);
  // The normal's direction depends on the order of the corners and on mirroring in the matrices,
  // so the sign is settled by the inside point. A plane (0, 0, -1, 0) with the inside point at z 5
  // gives -5 and is turned into (0, 0, 1, 0); inside is then 0 or more.
  if (plane.a * inside.x + plane.b * inside.y + plane.c * inside.z + plane.d < 0)
    plane = PLANE_D{-plane.a, -plane.b, -plane.c, -plane.d};
  return plane;
}

// The draw area's corners at depth 0 and 1 mapped back into world space,
// and the six planes through them (near, far, left, right, top, bottom).
void BuildFrustum() {
  // The matrix inverted here starts with World, so corners and planes are in the coordinates a
  // vertex has before the world matrix, and a box tested against them must be given in those too.
  MATRIX_D inverse;
  if (g_DrawState.DrawAreaEmpty || InverseMatrixD(&inverse, &T().WorldViewProjectionViewport) != 0) {
    ClearFrustum();
    return;
  }
  const RECT& area = g_DrawState.DrawArea;
  const double xs[2] = {double(area.left), double(area.right)}, ys[2] = {double(area.top), double(area.bottom)};
  // Corner index: bit 0 right, bit 1 bottom, bit 2 far.
  VECTOR_D* corner = T().FrustumCorners;
  // Index 5 is binary 101: right, top, far, so xs[1], ys[0] and depth 1.
  for (int i = 0; i < 8; ++i) corner[i] = TransformPoint(inverse, xs[i & 1], ys[(i >> 1) & 1], double(i >> 2));
  VECTOR_D centre{};
  for (int i = 0; i < 8; ++i) {
    centre.x += corner[i].x / 8;
    centre.y += corner[i].y / 8;
    centre.z += corner[i].z / 8;
  }
  PLANE_D* plane = T().FrustumPlanes;
  // Three corners that share an index bit span each face: 0, 2 and 4 all have bit 0 clear, which
  // makes the left plane. The centre is the mean of all eight corners and so lies inside.
  plane[0] = FacePlane(corner[0], corner[1], corner[2], centre);
  plane[1] = FacePlane(corner[4], corner[5], corner[6], centre);
  plane[2] = FacePlane(corner[0], corner[2], corner[4], centre);
  plane[3] = FacePlane(corner[1], corner[3], corner[5], centre);
  plane[4] = FacePlane(corner[0], corner[1], corner[4], centre);
  plane[5] = FacePlane(corner[2], corner[3], corner[6], centre);
}

// The two flags are served differently: RecomputeProducts renews the products at once, while the
// screen-to-world inverse waits until UnprojectScreenPosition asks for it.
void MarkProductsStale() {
  T().ProductsCurrent = 0;
  T().ScreenToWorldCurrent = 0;
}

// The projection as the device takes it: the 2D projection or the 3D one,
// times the viewport matrix, times the draw area's pixel-to-clip matrix.
MATRIX DeviceProjection() {
  MATRIX_D projection;
  if (T().Projection2DActive)
    MatrixFloatToDouble(&projection, &T().Projection2D);
  else
    projection = T().Projection;
  // When both matrices come from the same draw area they cancel and the projection goes out
  // unchanged. A viewport centred elsewhere survives as a shift: with a 640 wide area at 0, centre
  // x 400 sends clip x 0 to 400 * 2 / 640 - 1 = 0.25.
  const MATRIX_D composed = Product(Product(projection, CurrentViewportMatrixD()), ViewportInverseD());
  MATRIX out;
  MatrixDoubleToFloat(&out, &composed);
  return out;
}

void SendProjection() {
  // Projection2DActive decides which projection is composed, so callers set that flag before
  // calling this.
  const MATRIX projection = DeviceProjection();
  Graphics_Dispatch_SetProjectionMatrix(&projection);
}

void StoreWorld(const MATRIX_D& world) {
  T().World = world;
  MatrixDoubleToFloat(&T().WorldF, &world);
}

void StoreView(const MATRIX_D& view) {
  T().View = view;
  MatrixDoubleToFloat(&T().ViewF, &view);
}

// ViewportInverse is left alone: it goes on describing the draw area, and DeviceProjection relies
// on that difference.
void StoreViewport(const MATRIX_D& viewport) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      g_DrawState.Viewport[r][c] = viewport.m[r][c];
      g_DrawState.ViewportF[r][c] = float(viewport.m[r][c]);
    }
}

void SendWorld() {
  Graphics_Dispatch_SetWorldMatrixDirect(&T().WorldF);
  T().WorldSent = 1;
}

void SendView() {
  Graphics_Dispatch_SetViewMatrixDirect(&T().ViewF);
  T().ViewSent = 1;
}

void SendTextureTransform() {
  MATRIX matrix;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix.m[r][c] = g_DrawState.TextureTransform[r][c];
  Graphics_Dispatch_SetTextureTransform(g_DrawState.TextureTransformUse, &matrix, -1);
  g_DrawState.TextureTransformApplied = 1;
}

// The products the matrix setters keep current, once the matrix is stored.
void RecomputeProducts() {
  // Without this step UpdateCombinedMatrices would return early and keep the old products.
  MarkProductsStale();
  UpdateCombinedMatrices();
}

// A matrix setter: flush, store, the products, and the matrix to the device.
int StoreAndSend(const MATRIX_D& matrix, void (*store)(const MATRIX_D&), void (*send)()) {
  // Batched draws were made under the old matrix and must leave first. The store precedes the send
  // because the senders read the stored float copy.
  FlushPendingDrawBatches();
  store(matrix);
  RecomputeProducts();
  if (Hardware()) send();
  return 0;
}

// Straight up or down: the horizontal angle is 0 and the twist takes it.
void StraightAngles(const MATRIX_D& view, GRAPHICS_CAMERA* camera) {
  // The third column is the direction in which view depth grows, so m[1][2] is its height:
  // negative means looking down, which gives a vertical angle of +pi / 2.
  const auto& m = view.m;
  camera->HorizontalAngle = 0;
  if (m[1][2] < 0) {
    camera->VerticalAngle = kPi / 2;
    camera->Twist = std::atan2(-m[0][1], m[2][1]);
  } else {
    camera->VerticalAngle = -kPi / 2;
    camera->Twist = std::atan2(-m[0][1], -m[2][1]);
  }
}

void ComputeCameraAnglesFromView(const MATRIX_D& view, GRAPHICS_CAMERA* camera) {
  const auto& m = view.m;
  // Here the view direction has almost no horizontal part, and atan2 would turn rounding noise
  // into a horizontal angle.
  if (std::fabs(m[0][2]) < 1e-8 && std::fabs(m[2][2]) < 1e-8) {
    StraightAngles(view, camera);
    return;
  }
  // A camera whose up axis points below the horizon. Its horizontal angle is taken from the
  // reversed direction, and the vertical angle makes up for it by going past a quarter turn.
  const bool upsideDown = m[1][1] < 0;
  const double horizontal = upsideDown ? std::atan2(-m[0][2], -m[2][2]) : std::atan2(m[0][2], m[2][2]);
  // Turns the view and side axes back by the horizontal angle. What is left in z is the horizontal
  // length of the view direction, negative when upside down.
  const double s = std::sin(-horizontal), c = std::cos(-horizontal);
  const double m00 = c * m[2][0] - s * m[0][0];
  const double m20 = c * m[0][0] + s * m[2][0];
  const double z = c * m[2][2] - s * m[0][2];
  // A direction with height -0.5 and horizontal length 0.866 gives 30 degrees upright. Upside
  // down, z is -0.866 and the last branch gives 60 + 90 = 150 degrees; with height 0.5 it is -150.
  double vertical;
  if (!upsideDown)
    vertical = std::atan2(-m[1][2], z);
  else if (m[1][2] > 0)
    vertical = -std::atan2(-z, m[1][2]) - kPi / 2;
  else
    vertical = std::atan2(-z, -m[1][2]) + kPi / 2;
  // With the vertical angle undone as well, the only turn left in the side axis is the twist.
  const double s2 = std::sin(-vertical), c2 = std::cos(-vertical);
  camera->HorizontalAngle = horizontal;
  camera->VerticalAngle = vertical;
  camera->Twist = std::atan2(c2 * m[1][0] - m00 * s2, m20);
}

}  // namespace

MATRIX_D CurrentViewportMatrixD() {
  MATRIX_D m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = g_DrawState.Viewport[r][c];
  return m;
}

// Writes the state alone and sends nothing to the device. The projection matrix stays identity
// until RebuildProjection makes one from the settings filled in here.
void ResetTransformDefaults() {
  GRAPHICS_TRANSFORM_STATE& t = T();
  t = GRAPHICS_TRANSFORM_STATE{};
  StoreWorld(IdentityD());
  StoreView(IdentityD());
  t.Projection = IdentityD();
  MatrixDoubleToFloat(&t.ProjectionF, &t.Projection);
  CreateIdentityMatrix(&t.Projection2D);
  StoreViewport(IdentityD());
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) g_DrawState.TextureTransform[r][c] = r == c ? 1.0f : 0.0f;
  GRAPHICS_PROJECTION_SETTINGS& p = g_DrawState.Projection;
  p = GRAPHICS_PROJECTION_SETTINGS{};
  p.FieldOfView = 1.0471975803375244;
  p.Near = 10.0;
  p.Far = 10000.0;
  p.AspectScale = 1.0;
  p.OrthoSize = 1.0;
  p.User = IdentityD();
  g_DrawState.Camera = GRAPHICS_CAMERA{};
  // Diffuse, ambient, specular, emissive (RGBA), power.
  const float material[17] = {0.8f, 0.8f, 0.8f, 1.0f, 0, 0, 0, 0, 0.8f, 0.8f, 0.8f, 0.0f, 0, 0, 0, 0, 20.0f};
  for (int i = 0; i < 17; ++i) g_DrawState.Material[i] = material[i];
  g_DrawState.MaterialChanged = 1;
  // Last, because the products and the frustum are made from all the matrices stored above.
  RecomputeProducts();
}

void UpdateCombinedMatrices() {
  GRAPHICS_TRANSFORM_STATE& t = T();
  if (t.ProductsCurrent) return;
  const MATRIX_D viewport = CurrentViewportMatrixD();
  t.WorldView = Product(t.World, t.View);
  t.ViewProjectionViewport = Product(Product(t.View, t.Projection), viewport);
  // World goes on the left so that it is applied first; the product without it serves positions
  // already in world space.
  t.WorldViewProjectionViewport = Product(t.World, t.ViewProjectionViewport);
  MatrixDoubleToFloat(&t.WorldViewProjectionViewportF, &t.WorldViewProjectionViewport);
  // The transpose of a pure rotation is its inverse, so no inversion is needed; the view's
  // translation is left out.
  t.ViewRotationInverse = IdentityD();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t.ViewRotationInverse.m[r][c] = t.View.m[c][r];
  MatrixDoubleToFloat(&t.ViewRotationInverseF, &t.ViewRotationInverse);
  t.ProductsCurrent = 1;
  // Needs the full product computed above, so it closes the update.
  BuildFrustum();
}

void ResendTransforms() {
  const GRAPHICS_TRANSFORM_STATE& t = T();
  // Copies, because the setters write to the very state these are read from. The projection goes
  // before the viewport: on a device it ends the 2D projection, so the viewport step then sends
  // the 3D one.
  const MATRIX_D world = t.World, view = t.View, projection = t.Projection, viewport = CurrentViewportMatrixD();
  SetWorldMatrixD(&world);
  SetViewMatrixD(&view);
  ApplyProjectionMatrixD(&projection);
  SetViewportMatrixD(&viewport);
}

// The products are renewed at once, but the device gets nothing yet. Its projection contains the
// draw area's inverse viewport, so both flags are cleared and the next 2D or 3D draw setup sends
// it again; world and view do not depend on the area.
void MarkDrawAreaTransformsStale() {
  RecomputeProducts();
  T().Projection2DActive = 0;
  T().ProjectionSent = 0;
}

int SetWorldMatrixD(const MATRIX_D* matrix) { return StoreAndSend(*matrix, StoreWorld, SendWorld); }
int SetViewMatrixD(const MATRIX_D* matrix) { return StoreAndSend(*matrix, StoreView, SendView); }

int SetWorldMatrix(const MATRIX* matrix) {
  MATRIX_D world;
  MatrixFloatToDouble(&world, matrix);
  return SetWorldMatrixD(&world);
}

int SetViewMatrix(const MATRIX* matrix) {
  MATRIX_D view;
  MatrixFloatToDouble(&view, matrix);
  return SetViewMatrixD(&view);
}

int SetViewportMatrixD(const MATRIX_D* matrix) {
  FlushPendingDrawBatches();
  StoreViewport(*matrix);
  RecomputeProducts();
  if (Hardware()) {
    // The device receives the viewport only as a factor of the projection.
    SendProjection();
    // What went is the 3D projection only while no 2D projection is active.
    if (!T().Projection2DActive) T().ProjectionSent = 1;
  }
  return 0;
}

int ApplyProjectionMatrixD(const MATRIX_D* matrix) {
  FlushPendingDrawBatches();
  T().Projection = *matrix;
  MatrixDoubleToFloat(&T().ProjectionF, matrix);
  RecomputeProducts();
  if (Hardware()) {
    FlushPendingDrawBatches();
    // Cleared before the send, or DeviceProjection would compose the 2D projection.
    T().Projection2DActive = 0;
    T().ProjectionSent = 1;
    SendProjection();
  }
  return 0;
}

// Kind 2 takes the caller's matrix as it is, 1 is orthographic and anything else perspective. The
// aspect is height over width, so 640 by 480 gives 0.75 times AspectScale; the sizes are doubles
// to keep that fraction.
int RebuildProjection() {
  const GRAPHICS_PROJECTION_SETTINGS& p = g_DrawState.Projection;
  MATRIX_D projection;
  if (p.Kind == 2) {
    projection = p.User;
  } else {
    const double width = g_DrawState.TargetWidth, height = g_DrawState.TargetHeight;
    const double aspect = height / width * p.AspectScale;
    if (p.Kind == 1)
      MakeOrthoMatrixD(&projection, p.OrthoSize, p.Near, p.Far, aspect);
    else
      MakePerspectiveFovMatrixD(&projection, p.FieldOfView, p.Near, p.Far, aspect);
  }
  return ApplyProjectionMatrixD(&projection);
}

int SetUserProjectionMatrixD(const MATRIX_D* matrix) {
  // The kind is stored too, so later rebuilds keep this matrix until the kind changes, as it does
  // in ResetTargetCamera.
  g_DrawState.Projection.Kind = 2;
  g_DrawState.Projection.User = *matrix;
  return RebuildProjection();
}

int SetCameraLookAtD(const VECTOR_D* position, const VECTOR_D* target, const VECTOR_D* up) {
  GRAPHICS_CAMERA& camera = g_DrawState.Camera;
  camera.Position = *position;
  camera.Target = *target;
  camera.Up = *up;
  camera.Set = 1;
  VECTOR_D direction, side, correctedUp;
  SubtractVectorD(&direction, target, position);
  // Two cross products make the up vector perpendicular to the view direction: direction (0, 0, 1)
  // with up (0, 1, 1) gives side (-1, 0, 0) and up (0, 1, 0). The given up must not be parallel to
  // the direction, or the side vector is zero. Camera.Up keeps the caller's value.
  CrossProductD(&side, &direction, up);
  CrossProductD(&correctedUp, &side, &direction);
  NormalizeVectorD(&correctedUp, &correctedUp);
  MATRIX_D view;
  MakeLookAtMatrixD(&view, position, target, &correctedUp);
  SetViewMatrixD(&view);
  camera.View = view;
  ComputeCameraAnglesFromView(view, &camera);
  return 0;
}

int SetCameraLookAt(const VECTOR* position, const VECTOR* target, const VECTOR* up) {
  const VECTOR_D p{position->x, position->y, position->z}, t{target->x, target->y, target->z},
      u{up->x, up->y, up->z};
  return SetCameraLookAtD(&p, &t, &u);
}

// The viewport is sized by the whole target, not the draw area. The next ApplyDrawArea with a
// non-empty area builds the viewport anew around that area's centre.
int SetCameraViewportCentreD(double x, double y) {
  g_DrawState.Camera.CentreX = x;
  g_DrawState.Camera.CentreY = y;
  MATRIX_D viewport;
  MakeViewportMatrixD(&viewport, x, y, g_DrawState.TargetWidth, g_DrawState.TargetHeight);
  return SetViewportMatrixD(&viewport);
}

int Ensure2DProjection() {
  // In a run of 2D draws only the first one pays for the switch.
  if (!Hardware() || T().Projection2DActive) return 0;
  FlushPendingDrawBatches();
  T().Projection2DActive = 1;
  T().Transforms3DCurrent = 0;
  // Makes the next ApplyPending3DMatrices send the 3D projection again.
  T().ProjectionSent = 0;
  SendProjection();
  return 0;
}

// Sends only what the flags report as missing on the device, so a 3D draw after another one costs
// little.
int ApplyPending3DMatrices(int skipWorld) {
  if (!Hardware()) return 0;
  GRAPHICS_TRANSFORM_STATE& t = T();
  if (!skipWorld && !t.WorldSent) SendWorld();
  if (!t.ViewSent) SendView();
  if (!t.ProjectionSent) {
    FlushPendingDrawBatches();
    t.Projection2DActive = 0;
    t.ProjectionSent = 1;
    SendProjection();
  }
  if (!g_DrawState.TextureTransformApplied) SendTextureTransform();
  // With skipWorld an unsent world matrix leaves this at 0, so the 3D state does not count as
  // complete.
  t.Transforms3DCurrent = t.WorldSent;
  return 0;
}

int ApplyFogEnableToDevice() { return Graphics_Dispatch_SetFogEnable(g_DrawState.FogEnable); }

int SetDeviceWorldMatrixDirect(const MATRIX* matrix) {
  Graphics_Dispatch_SetWorldMatrix(matrix);
  // The stored world matrix and its products are untouched; clearing the flag lets the next
  // ApplyPending3DMatrices put the stored one back on the device.
  T().WorldSent = 0;
  T().Transforms3DCurrent = 0;
  return 0;
}

// Direct3D 9 sets the stage's transform (-1: every stage the front end's
// covers); Direct3D 11 keeps one for all.
int SetDeviceTextureTransform(int stage, const MATRIX* matrix, int flag) {
  Graphics_Dispatch_SetTextureTransform(flag, matrix, stage);
  // The front end's own texture transform is thereby sent again before the next 3D draw.
  g_DrawState.TextureTransformApplied = 0;
  return 0;
}

// Each corner gets a bit per plane it lies behind, and the masks are ANDed. A box is outside only
// if one plane has all eight corners behind it; with some behind the left plane and the rest
// behind the top one, the AND is 0 and the box counts as visible.
int IsBoxOutsideFrustum(const VECTOR corners[8]) {
  const PLANE_D* planes = T().FrustumPlanes;
  unsigned outsideAll = 0x3F;
  for (int i = 0; i < 8; ++i) {
    const double x = corners[i].x, y = corners[i].y, z = corners[i].z;
    unsigned outside = 0;
    for (int k = 0; k < 6; ++k)
      if (planes[k].a * x + planes[k].b * y + planes[k].c * z + planes[k].d < 0) outside |= 1u << k;
    // One corner inside all six planes settles it.
    if (outside == 0) return 0;
    outsideAll &= outside;
  }
  return outsideAll != 0 ? 1 : 0;
}

VECTOR_D ProjectWorldPosition(VECTOR_D world) {
  UpdateCombinedMatrices();
  // The world matrix is left out because the position is already in world space; x and y come back
  // in target pixels.
  return TransformPoint(T().ViewProjectionViewport, world.x, world.y, world.z);
}

VECTOR_D UnprojectScreenPosition(VECTOR_D screen) {
  UpdateCombinedMatrices();
  GRAPHICS_TRANSFORM_STATE& t = T();
  // The inverse is computed once per change of the products. A failed inversion is remembered as
  // well, so a singular matrix is not tried again on every call.
  if (!t.ScreenToWorldCurrent) {
    t.ScreenToWorldInvertible = InverseMatrixD(&t.ScreenToWorld, &t.ViewProjectionViewport) == 0;
    if (t.ScreenToWorldInvertible) MatrixDoubleToFloat(&t.ScreenToWorldF, &t.ScreenToWorld);
    t.ScreenToWorldCurrent = 1;
  }
  if (!t.ScreenToWorldInvertible) return VECTOR_D{-1, -1, -1};
  return TransformPoint(t.ScreenToWorld, screen.x, screen.y, screen.z);
}

}  // namespace ViRer
