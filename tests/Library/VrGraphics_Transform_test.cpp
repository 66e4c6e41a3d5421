// The front end's 3D transforms against a reference written here from the
// formulas: look-at views and the camera angles, the projections for target
// sizes, world to screen and back, the frustum planes and the box test; on
// both devices a lit triangle against the reference's pixels and colour,
// before and after the device is made again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/d3d9/D3D9.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/Vertex3DRecord.h"

using namespace ViRer;

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- reference (double precision, row vectors: v x M)
struct Vec {
  double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Scale(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(Vec a) { return Scale(a, 1.0 / std::sqrt(Dot(a, a))); }

using Mat = std::vector<std::vector<double>>;
Mat Zero() { return Mat(4, std::vector<double>(4, 0.0)); }

// Left-handed look-at: the columns hold the camera's right, up and forward.
Mat RefLookAt(Vec eye, Vec at, Vec up) {
  const Vec z = Unit(Sub(at, eye)), x = Unit(Cross(up, z)), y = Cross(z, x);
  Mat m = Zero();
  const Vec axes[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    m[0][c] = axes[c].x, m[1][c] = axes[c].y, m[2][c] = axes[c].z;
    m[3][c] = -Dot(axes[c], eye);
  }
  m[3][3] = 1;
  return m;
}

Mat RefPerspective(double fov, double n, double f, double aspect) {
  Mat m = Zero();
  const double yScale = 1.0 / std::tan(fov / 2);
  m[0][0] = yScale * aspect, m[1][1] = yScale, m[2][2] = f / (f - n), m[2][3] = 1, m[3][2] = -n * f / (f - n);
  return m;
}

Mat RefOrtho(double size, double n, double f, double aspect) {
  Mat m = Zero();
  m[0][0] = 2 / size * aspect, m[1][1] = 2 / size, m[2][2] = 1 / (f - n), m[3][2] = -n / (f - n), m[3][3] = 1;
  return m;
}

// v x M with the w divide.
Vec Apply(const Mat& m, Vec v) {
  const double w = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + m[3][3];
  return {(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0]) / w,
          (v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1]) / w,
          (v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2]) / w};
}

// World to pixels: view, projection, then the draw area's viewport.
Vec RefScreen(const Mat& view, const Mat& projection, const RECT& area, Vec world) {
  const Vec ndc = Apply(projection, Apply(view, world));
  const double w = area.right - area.left, h = area.bottom - area.top;
  const double cx = double((area.right - area.left) / 2 + area.left), cy = double((area.bottom - area.top) / 2 + area.top);
  return {cx + ndc.x * w / 2, cy - ndc.y * h / 2, ndc.z};
}

// A camera turned by the horizontal angle about y, then tilted down by the
// vertical angle, then twisted about its forward axis.
struct Orientation {
  Vec forward, up;
};
Orientation RefOrientation(double vertical, double horizontal, double twist) {
  const Vec forward{std::sin(horizontal) * std::cos(vertical), -std::sin(vertical),
                    std::cos(horizontal) * std::cos(vertical)};
  const Vec right0{std::cos(horizontal), 0, -std::sin(horizontal)};
  const Vec up0 = Cross(forward, right0);
  return {forward, Add(Scale(right0, -std::sin(twist)), Scale(up0, std::cos(twist)))};
}

void ExpectNear(Vec expected, Vec actual, double tolerance, const char* what) {
  EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
  EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
  EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

void ExpectMatrix(const Mat& expected, const MATRIX_D& actual, double tolerance, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(expected[r][c], actual.m[r][c], tolerance) << what << " m" << r << c;
}

Vec V(const VECTOR_D& v) { return {v.x, v.y, v.z}; }
VECTOR_D D(Vec v) { return {v.x, v.y, v.z}; }

class VrGraphicsTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Graphics_ResetSettings();
    g_DrawState = GRAPHICS_DRAW_STATE{};
    g_DrawState.Targets[0].Target = DRAW_TARGET_BACK;
    SetTarget(640, 480);
  }
  void TearDown() override { Graphics_ResetSettings(); }

  static void SetTarget(int width, int height) {
    SetScreenSizeValues(width, height);
    g_DrawState.TargetWidth = width;
    g_DrawState.TargetHeight = height;
    ResetTransformDefaults();
    ASSERT_EQ(0, ApplyDrawArea(0, 0, width, height));
  }
  static void LookAt(Vec eye, Vec at, Vec up) {
    const VECTOR_D e = D(eye), a = D(at), u = D(up);
    ASSERT_EQ(0, SetCameraLookAtD(&e, &a, &u));
  }
  static Mat View() {
    Mat m = Zero();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] = g_DrawState.Transform.View.m[r][c];
    return m;
  }
  static Mat Projection() {
    Mat m = Zero();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] = g_DrawState.Transform.Projection.m[r][c];
    return m;
  }
};

// ---- camera

TEST_F(VrGraphicsTransformTest, LookAtViewsAndTheirAngles) {
  struct Case {
    double vertical, horizontal, twist;
    bool sameAngles;  // the camera's angles are the ones it was built from
  };
  const Case cases[] = {
      {0, 0, 0, true},
      {0.3, 0.7, 0, true},
      {-0.6, -2.5, 0.4, true},
      {1.2, 3.0, -1.1, true},
      {kPi / 2, 0, 0.5, false},   // straight down
      {-kPi / 2, 0, -0.8, false}, // straight up
      {0.4, 1.0, 2.6, false},     // upside down: m11 < 0
      {-0.5, -0.9, -2.8, false},  // upside down, looking up
  };
  const Vec eye{12, -7, 30};
  for (const Case& c : cases) {
    const Orientation o = RefOrientation(c.vertical, c.horizontal, c.twist);
    // An up vector leaning along the view is corrected to the perpendicular.
    LookAt(eye, Add(eye, Scale(o.forward, 5)), Add(o.up, Scale(o.forward, 0.3)));
    ExpectMatrix(RefLookAt(eye, Add(eye, o.forward), o.up), g_DrawState.Transform.View, 1e-12, "view");
    const GRAPHICS_CAMERA& camera = g_DrawState.Camera;
    EXPECT_EQ(1, camera.Set);
    if (std::fabs(std::cos(c.vertical)) > 1e-6)
      EXPECT_EQ((g_DrawState.Transform.View.m[1][1] < 0), (std::cos(c.twist) < 0)) << c.twist;
    if (c.sameAngles) {
      EXPECT_NEAR(c.vertical, camera.VerticalAngle, 1e-9) << c.vertical << " " << c.horizontal;
      EXPECT_NEAR(c.horizontal, camera.HorizontalAngle, 1e-9) << c.vertical << " " << c.horizontal;
      EXPECT_NEAR(c.twist, camera.Twist, 1e-9) << c.vertical << " " << c.horizontal;
    }
    // Whatever the angles are, they describe the same camera.
    const Orientation back = RefOrientation(camera.VerticalAngle, camera.HorizontalAngle, camera.Twist);
    ExpectNear(o.forward, back.forward, 1e-9, "forward");
    ExpectNear(o.up, back.up, 1e-9, "up");
  }
}

TEST_F(VrGraphicsTransformTest, StraightDownAndUpKeepNoHorizontalAngle) {
  LookAt({0, 100, 0}, {0, 0, 0}, {0, 0, 1});
  EXPECT_DOUBLE_EQ(kPi / 2, g_DrawState.Camera.VerticalAngle);
  EXPECT_DOUBLE_EQ(0.0, g_DrawState.Camera.HorizontalAngle);
  LookAt({0, -100, 0}, {0, 0, 0}, {1, 0, 0});
  EXPECT_DOUBLE_EQ(-kPi / 2, g_DrawState.Camera.VerticalAngle);
  EXPECT_DOUBLE_EQ(0.0, g_DrawState.Camera.HorizontalAngle);
}

// ---- projection

TEST_F(VrGraphicsTransformTest, ProjectionsForTargetSizes) {
  struct Case {
    int kind, width, height;
    double aspectScale;
  };
  const Case cases[] = {{0, 640, 480, 1.0}, {0, 1280, 720, 1.0}, {0, 300, 400, 2.0},
                        {1, 640, 480, 1.0}, {1, 1024, 256, 0.5}, {1, 96, 96, 1.0}};
  for (const Case& c : cases) {
    SetTarget(c.width, c.height);
    GRAPHICS_PROJECTION_SETTINGS& p = g_DrawState.Projection;
    p.Kind = c.kind;
    p.AspectScale = c.aspectScale;
    p.OrthoSize = 250;
    p.Near = 5;
    p.Far = 900;
    p.FieldOfView = 0.9;
    ASSERT_EQ(0, RebuildProjection());
    const double aspect = double(c.height) / c.width * c.aspectScale;
    const Mat expected = c.kind == 0 ? RefPerspective(0.9, 5, 900, aspect) : RefOrtho(250, 5, 900, aspect);
    ExpectMatrix(expected, g_DrawState.Transform.Projection, 1e-12, c.kind == 0 ? "perspective" : "orthographic");
  }
  // A user matrix is taken whole, whatever the target's aspect.
  MATRIX_D user{};
  for (int i = 0; i < 4; ++i) user.m[i][i] = i + 2;
  ASSERT_EQ(0, SetUserProjectionMatrixD(&user));
  EXPECT_EQ(2, g_DrawState.Projection.Kind);
  EXPECT_EQ(4.0, g_DrawState.Transform.Projection.m[2][2]);
}

TEST_F(VrGraphicsTransformTest, StartValues) {
  const GRAPHICS_PROJECTION_SETTINGS& p = g_DrawState.Projection;
  EXPECT_EQ(0, p.Kind);
  EXPECT_EQ(1.0471975803375244, p.FieldOfView);
  EXPECT_EQ(10.0, p.Near);
  EXPECT_EQ(10000.0, p.Far);
  EXPECT_EQ(1.0, p.AspectScale);
  EXPECT_EQ(1.0, p.OrthoSize);
  ExpectMatrix(Mat{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, g_DrawState.Transform.World, 0, "world");
  const float material[17] = {0.8f, 0.8f, 0.8f, 1, 0, 0, 0, 0, 0.8f, 0.8f, 0.8f, 0, 0, 0, 0, 0, 20};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(material[i], g_DrawState.Material[i]) << i;
}

// ---- world to screen and back

TEST_F(VrGraphicsTransformTest, ProjectThenUnprojectReturnsThePoint) {
  struct Case {
    RECT area;
    int kind;
  };
  const Case cases[] = {{{0, 0, 640, 480}, 0}, {{100, 50, 401, 250}, 0}, {{0, 0, 640, 480}, 1}};
  const Vec points[] = {{0, 0, 0}, {40, -25, 60}, {-150, 90, -300}, {3, 2, 800}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, ApplyDrawArea(c.area.left, c.area.top, c.area.right, c.area.bottom));
    g_DrawState.Projection.Kind = c.kind;
    g_DrawState.Projection.OrthoSize = 600;
    RebuildProjection();
    LookAt({20, 40, -500}, {0, 0, 0}, {0, 1, 0});
    MATRIX_D world{};
    CreateIdentityMatrixD(&world);
    world.m[3][0] = 5;  // moved along x: a world position does not move with it
    SetWorldMatrixD(&world);
    for (const Vec& p : points) {
      const Vec screen = V(ProjectWorldPosition(D(p)));
      ExpectNear(RefScreen(View(), Projection(), c.area, p), screen, 1e-9, "screen");
      ExpectNear(p, V(UnprojectScreenPosition(D(screen))), 1e-7, "back");
    }
  }
}

TEST_F(VrGraphicsTransformTest, UnprojectWithoutInverseGivesMinusOnes) {
  const MATRIX_D zero{};
  SetUserProjectionMatrixD(&zero);
  ExpectNear({-1, -1, -1}, V(UnprojectScreenPosition({320, 240, 0.5})), 0, "singular");
  // The kept inverse follows the matrices once they change.
  g_DrawState.Projection.Kind = 0;
  RebuildProjection();
  const Vec screen = V(ProjectWorldPosition({10, 20, 30}));
  ExpectNear({10, 20, 30}, V(UnprojectScreenPosition(D(screen))), 1e-7, "invertible again");
}

// ---- frustum

// The corners of a box given in screen space (pixels and depth 0..1),
// placed in the world through the current matrices.
std::vector<VECTOR> ScreenBox(double x1, double y1, double z1, double x2, double y2, double z2) {
  std::vector<VECTOR> corners;
  for (int i = 0; i < 8; ++i) {
    const VECTOR_D w = UnprojectScreenPosition({i & 1 ? x2 : x1, i & 2 ? y2 : y1, i & 4 ? z2 : z1});
    corners.push_back(VECTOR{float(w.x), float(w.y), float(w.z)});
  }
  return corners;
}

TEST_F(VrGraphicsTransformTest, FrustumPlanesPassThroughTheAreaCorners) {
  LookAt({0, 0, -400}, {0, 0, 0}, {0, 1, 0});
  ASSERT_EQ(0, ApplyDrawArea(40, 30, 600, 450));
  const GRAPHICS_TRANSFORM_STATE& t = g_DrawState.Transform;
  const double xs[2] = {40, 600}, ys[2] = {30, 450};
  for (int i = 0; i < 8; ++i) {
    // Each corner of the area at depth 0 or 1 lies on three planes and
    // inside the other three.
    const Vec corner = V(UnprojectScreenPosition({xs[i & 1], ys[(i >> 1) & 1], double(i >> 2)}));
    int on = 0;
    for (const PLANE_D& plane : t.FrustumPlanes) {
      EXPECT_NEAR(1.0, plane.a * plane.a + plane.b * plane.b + plane.c * plane.c, 1e-12);
      const double distance = plane.a * corner.x + plane.b * corner.y + plane.c * corner.z + plane.d;
      EXPECT_GT(distance, -1e-6 * (1 + std::fabs(corner.z)));
      if (std::fabs(distance) < 1e-6 * (1 + std::fabs(corner.z))) ++on;
    }
    EXPECT_EQ(3, on) << i;
  }
}

TEST_F(VrGraphicsTransformTest, EmptyDrawAreaZeroesThePlanesAndCullsNothing) {
  LookAt({0, 0, -400}, {0, 0, 0}, {0, 1, 0});
  const std::vector<VECTOR> behind = ScreenBox(10, 10, -0.5, 20, 20, -0.2);
  ASSERT_EQ(1, IsBoxOutsideFrustum(behind.data()));
  ASSERT_EQ(0, ApplyDrawArea(5, 5, 5, 100));
  ASSERT_EQ(1, g_DrawState.DrawAreaEmpty);
  for (const PLANE_D& plane : g_DrawState.Transform.FrustumPlanes) {
    EXPECT_EQ(0.0, plane.a);
    EXPECT_EQ(0.0, plane.d);
  }
  for (const VECTOR_D& corner : g_DrawState.Transform.FrustumCorners) EXPECT_EQ(0.0, corner.z);
  EXPECT_EQ(0, IsBoxOutsideFrustum(behind.data()));
}

TEST_F(VrGraphicsTransformTest, BoxesInsideStraddlingAndOutsideEachPlane) {
  LookAt({30, -20, -400}, {0, 10, 0}, {0.2, 1, 0});
  ASSERT_EQ(0, ApplyDrawArea(0, 0, 640, 480));
  struct Case {
    const char* name;
    double x1, y1, z1, x2, y2, z2;
    int outside;
  };
  const Case cases[] = {
      {"inside", 100, 100, 0.2, 300, 200, 0.6, 0},
      {"straddling left", -50, 100, 0.2, 50, 200, 0.6, 0},
      {"straddling right", 600, 100, 0.2, 700, 200, 0.6, 0},
      {"straddling top", 100, -50, 0.2, 300, 50, 0.6, 0},
      {"straddling bottom", 100, 400, 0.2, 300, 500, 0.6, 0},
      {"straddling near", 100, 100, -0.1, 300, 200, 0.1, 0},
      {"straddling far", 100, 100, 0.9, 300, 200, 1.1, 0},
      {"outside left", -300, 100, 0.2, -10, 200, 0.6, 1},
      {"outside right", 650, 100, 0.2, 900, 200, 0.6, 1},
      {"outside top", 100, -300, 0.2, 300, -5, 0.6, 1},
      {"outside bottom", 100, 490, 0.2, 300, 700, 0.6, 1},
      {"outside near", 100, 100, -0.9, 300, 200, -0.01, 1},
      {"outside far", 100, 100, 1.01, 300, 200, 1.5, 1},
      // Every corner outside some plane, but no one plane has them all.
      {"around the view", -100, -100, 0.2, 740, 580, 0.6, 0},
      {"one corner inside", 630, 470, 0.95, 900, 900, 1.5, 0},
  };
  for (const Case& c : cases) {
    const std::vector<VECTOR> box = ScreenBox(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2);
    EXPECT_EQ(c.outside, IsBoxOutsideFrustum(box.data())) << c.name;
  }
}

TEST_F(VrGraphicsTransformTest, SameViewTwiceRecomputesTheProducts) {
  LookAt({0, 0, -400}, {0, 0, 0}, {0, 1, 0});
  const MATRIX_D view = g_DrawState.Transform.View;
  g_DrawState.Transform.WorldView = MATRIX_D{};
  SetViewMatrixD(&view);
  EXPECT_EQ(1.0, g_DrawState.Transform.WorldView.m[3][3]);
  EXPECT_EQ(400.0, g_DrawState.Transform.WorldView.m[3][2]);
  EXPECT_EQ(1.0, g_DrawState.Transform.ViewRotationInverse.m[0][0]);
}

}  // namespace

// ---- through the devices

namespace {

constexpr int kWidth = 640, kHeight = 480;

const Vec* Triangle() {
  static const Vec corners[3] = {{-60, -40, 50}, {70, -20, 20}, {-10, 60, 0}};
  return corners;
}

// The vertex colour, the material's diffuse colour under lighting.
constexpr DWORD kVertexColour = 0xFFC0A080;

// The camera, projection and world of the scene.
void SetScene() {
  const VECTOR_D eye{0, 0, -220}, at{0, 0, 0}, up{0, 1, 0};
  SetCameraLookAtD(&eye, &at, &up);
  g_DrawState.Projection.Kind = 0;
  g_DrawState.Projection.FieldOfView = 1.0;
  g_DrawState.Projection.Near = 10;
  g_DrawState.Projection.Far = 1000;
  RebuildProjection();
  MATRIX_D world{};
  CreateIdentityMatrixD(&world);
  world.m[3][1] = 5;  // moved up
  SetWorldMatrixD(&world);
}

std::vector<int> ReadFrame() {
  std::vector<int> rgb;
  const RECT whole{0, 0, kWidth, kHeight};
  BASEIMAGE locked{};
  if (LockDrawTargetToBaseImage(&whole, &locked, -1, 0, 0, 0, 0) != 0) return rgb;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int r = 0, g = 0, b = 0, a = 0;
      GetBaseImagePixel(&locked, x, y, &r, &g, &b, &a);
      rgb.push_back(r << 16 | g << 8 | b);
    }
  UnlockDrawTargetBaseImage();
  return rgb;
}

// Which side of the edge a -> b the point lies on, in pixels.
double EdgeDistance(Vec a, Vec b, double x, double y) {
  const double ex = b.x - a.x, ey = b.y - a.y;
  return ((x - a.x) * ey - (y - a.y) * ex) / std::sqrt(ex * ex + ey * ey);
}

// The lit colour of the triangle's face under the lights and material the
// front end starts with: the default directional light along (1, -1, 1),
// diffuse 1, over a face turned to the camera; the material's diffuse
// colour is the vertex colour, its ambient colour black.
int ReferenceLitColour() {
  const double facing = Dot(Vec{0, 0, -1}, Unit(Vec{-1, 1, -1}));
  auto channel = [&](int shift) { return int(std::lround(((kVertexColour >> shift) & 0xFF) * facing)); };
  return channel(16) << 16 | channel(8) << 8 | channel(0);
}

bool NearColour(int a, int b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// The main window and the graphics module on the device of the parameter,
// drawing into the back screen.
class VrGraphicsTransformBackEndTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    Graphics_ResetSettings();
    g_WindowServiceHooks = WindowServiceHooks{};
    ChangeWindowMode(1);
    SetWindowScaleRate(1.0, 1.0);
    if (D3D9()) ASSERT_EQ(0, SelectDirect3DVersion(1));
    ASSERT_EQ(0, Window_CreateMainWindow());
    ASSERT_EQ(0, InitializeGraphicsSystem());
    ASSERT_EQ(GetParam(), g_GraphicsSystem.DeviceKind);
    ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  }
  void TearDown() override {
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
    D3D9_ResetTestHooks();
    Graphics_ResetSettings();
  }
  static bool D3D9() { return GetParam() == GRAPHICS_DEVICE_D3D9; }

  // A grey background, then the lit triangle (lights and material as they
  // start), drawn as each back end draws lit VERTEX3D lists.
  static void DrawFrame() {
    g_GraphicsScreen.BackgroundColor[0] = g_GraphicsScreen.BackgroundColor[1] = 20;
    g_GraphicsScreen.BackgroundColor[2] = 40;
    ClearDrawTarget(nullptr);
    Vertex3D vertices[3] = {};
    for (int i = 0; i < 3; ++i) {
      const Vec& c = Triangle()[i];
      vertices[i].position[0] = float(c.x), vertices[i].position[1] = float(c.y), vertices[i].position[2] = float(c.z);
      vertices[i].normal[2] = -1.0f;  // towards the camera
      vertices[i].diffuse = kVertexColour;
    }
    ApplyPending3DMatrices(0);
    if (D3D9()) {
      Graphics_D3D9_BeginScene();
      Graphics_D3D9_SetDrawTexture(nullptr);
      Graphics_D3D9_PrepareDraw(D3D9_PREPARE_LIT_3D | D3D9_PREPARE_GOURAUD | D3D9_PREPARE_VERTEX_COLOR);
      Graphics_D3D9_State_SetFVF(0x2D2);
      ASSERT_EQ(0, D3D9Dev_DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(Vertex3D)));
    } else {
      // The standard 3D draw reads its image texture: a white one stands
      // for none.
      const int white = CreateBlankImageGraph(8, 8, 0);
      ASSERT_EQ(0, FillGraph(white, 255, 255, 255, 255));
      const auto* texture = static_cast<D3D11_IMAGE_TEXTURE*>(GetGraphRecord(white, 0)->Source->Textures[0].BackEnd);
      Graphics_D3D11_SetDrawTexture(texture->Texture, texture->View);
      Graphics_D3D11_PrepareDrawIfNeeded(D3D11_PREP_LIGHTING);
      ASSERT_EQ(0, Graphics_D3D11_DrawPrimitiveViaCommonBuffer(5, 4, vertices, 3, 1));
      Graphics_Dispatch_FlushVertices(0);
      Graphics_D3D11_SetDrawTexture(nullptr, nullptr);
      ReleaseGraphHandle(white);
    }
    Graphics_Dispatch_FlushVertices(0);
  }

  // The device made again as after a lost device (Direct3D 9) or a change
  // to the same screen mode (Direct3D 11); the front end's transforms reach
  // the new device without being set again.
  static void Restore() {
    if (D3D9()) {
      D3D9_LoseDeviceOnce();
      ASSERT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
    } else {
      ASSERT_EQ(0, ChangeGraphicsScreenMode(-1, -1, -1, 1, -1, 0));
    }
  }
};

TEST_P(VrGraphicsTransformBackEndTest, LitTriangleLandsOnTheReferencePixelsAndARestoreDrawsItAgain) {
  SetScene();
  const Mat view = RefLookAt({0, 0, -220}, {0, 0, 0}, {0, 1, 0});
  const Mat projection = RefPerspective(1.0, 10, 1000, double(kHeight) / kWidth);
  const RECT area{0, 0, kWidth, kHeight};
  Vec screen[3];
  for (int i = 0; i < 3; ++i) screen[i] = RefScreen(view, projection, area, Add(Triangle()[i], {0, 5, 0}));
  // Direct3D 9 puts a pixel's centre on its whole coordinates, Direct3D 11
  // half a pixel further.
  const double centre = D3D9() ? 0.0 : 0.5;
  const int lit = ReferenceLitColour();
  DrawFrame();
  const std::vector<int> first = ReadFrame();
  ASSERT_EQ(size_t(kWidth * kHeight), first.size());
  const int background = 20 << 16 | 20 << 8 | 40;
  int inside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      double nearest = 1e9;
      bool in = true;
      const double sign = EdgeDistance(screen[0], screen[1], screen[2].x, screen[2].y) > 0 ? 1 : -1;
      for (int e = 0; e < 3; ++e) {
        const double d = sign * EdgeDistance(screen[e], screen[(e + 1) % 3], x + centre, y + centre);
        nearest = std::min(nearest, std::fabs(d));
        in = in && d > 0;
      }
      if (nearest < 1.0) continue;  // on an edge: either
      const int pixel = first[y * kWidth + x];
      if (in) {
        ++inside;
        EXPECT_PRED3(NearColour, lit, pixel, 2) << x << "," << y << std::hex << " " << pixel;
      } else {
        EXPECT_EQ(background, pixel) << x << "," << y;
      }
      if (HasFailure()) return;
    }
  EXPECT_GT(inside, 5000);
  // The restore sets the draw target again itself and then puts the
  // transforms back (a change of target made here would reset the camera
  // to the target's).
  Restore();
  ASSERT_EQ(DRAW_TARGET_BACK, g_DrawState.Targets[0].Target);
  ExpectMatrix(view, g_DrawState.Transform.View, 1e-12, "view kept");
  EXPECT_EQ(5.0, g_DrawState.Transform.World.m[3][1]);
  DrawFrame();
  EXPECT_EQ(first, ReadFrame());
}

INSTANTIATE_TEST_SUITE_P(Devices, VrGraphicsTransformBackEndTest,
                         ::testing::Values(int(GRAPHICS_DEVICE_D3D11), int(GRAPHICS_DEVICE_D3D9)),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == GRAPHICS_DEVICE_D3D9 ? std::string("D3D9") : std::string("D3D11");
                         });

class VrGraphicsTransformDeviceTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_EQ(GRAPHICS_DEVICE_D3D11, g_GraphicsSystem.DeviceKind);
    ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  }
};

// The device's projection constant is the projection itself: the viewport
// and its inverse cancel; the 2D projection is the identity.
TEST_F(VrGraphicsTransformDeviceTest, TwoDimensionalAndThreeDimensionalProjectionsTakeTurns) {
  SetScene();
  auto constant = [](int word) { return D3D11_ReadConstantWord<float>(CB_VERTEX_BASE, 16 + word); };
  ApplyPending3DMatrices(0);
  EXPECT_EQ(1, g_DrawState.Transform.Transforms3DCurrent);
  const MATRIX_D& p = g_DrawState.Transform.Projection;
  EXPECT_NEAR(p.m[0][0], constant(0), 1e-5);  // stored transposed: word c * 4 + r holds m[r][c]
  EXPECT_NEAR(p.m[3][2], constant(2 * 4 + 3), 1e-3);
  DrawRectangle(0, 0, 4, 4, 0xFFFFFF, 1);
  EXPECT_EQ(1, g_DrawState.Transform.Projection2DActive);
  EXPECT_EQ(0, g_DrawState.Transform.ProjectionSent);
  EXPECT_NEAR(1.0, constant(0), 1e-6);
  EXPECT_NEAR(0.0, constant(2 * 4 + 3), 1e-6);
  ApplyPending3DMatrices(0);
  EXPECT_EQ(0, g_DrawState.Transform.Projection2DActive);
  EXPECT_NEAR(p.m[3][2], constant(2 * 4 + 3), 1e-3);
}

// A viewport set while the 2D projection is active leaves the 3D projection
// unsent, so the next 3D draw sends it with the new centre.
TEST_F(VrGraphicsTransformDeviceTest, ViewportSetDuring2DDrawingReachesTheNext3DDraw) {
  SetScene();
  auto constant = [](int word) { return D3D11_ReadConstantWord<float>(CB_VERTEX_BASE, 16 + word); };
  DrawRectangle(0, 0, 4, 4, 0xFFFFFF, 1);
  ASSERT_EQ(1, g_DrawState.Transform.Projection2DActive);
  ASSERT_EQ(0, SetCameraViewportCentreD(400, 240));  // 80 pixels right of the middle
  EXPECT_EQ(0, g_DrawState.Transform.ProjectionSent);
  ApplyPending3DMatrices(0);
  EXPECT_EQ(1, g_DrawState.Transform.ProjectionSent);
  // Clip x moves by 80 / 320 of the w (view z) term: row 2 column 0.
  const MATRIX_D& p = g_DrawState.Transform.Projection;
  EXPECT_NEAR(p.m[2][0] + 0.25 * p.m[2][3], constant(0 * 4 + 2), 1e-5);
}

}  // namespace

namespace {

struct TargetSize {
  int width, height;
};

// The camera distance after a change of target: half the target's height
// (in whole pixels) seen under half of a 60-degree view.
double ResetCameraDistance(int height) { return float(double(height / 2) / std::tan(kPi / 6)); }

// Each target gets the camera of its own size, whatever was set before.
TEST_F(VrGraphicsTransformDeviceTest, TargetChangeResetsTheCameraToTheTargetSize) {
  const TargetSize sizes[] = {{640, 480}, {64, 32}, {300, 201}, {17, 90}};
  for (const TargetSize& size : sizes) {
    SetScene();
    g_DrawState.Projection.Kind = 1;
    g_DrawState.Projection.AspectScale = 3.0;
    RebuildProjection();
    const int target = size.width == kWidth ? DRAW_TARGET_BACK : CreateRenderTargetGraph(size.width, size.height, 0);
    ASSERT_NE(-1, target);
    ASSERT_EQ(0, SetDrawTarget(target));
    const double w = size.width, h = size.height, d = ResetCameraDistance(size.height);
    const Vec eye{w / 2, h / 2, -d};
    const GRAPHICS_CAMERA& camera = g_DrawState.Camera;
    ExpectNear(eye, V(camera.Position), 1e-3, "position");
    ExpectNear(Add(eye, {0, 0, 1}), V(camera.Target), 1e-3, "target");
    ExpectNear({0, 1, 0}, V(camera.Up), 0, "up");
    EXPECT_EQ(w / 2, camera.CentreX);
    EXPECT_EQ(h / 2, camera.CentreY);
    ExpectMatrix(RefLookAt(eye, Add(eye, {0, 0, 1}), {0, 1, 0}), g_DrawState.Transform.View, 1e-3, "view");
    const GRAPHICS_PROJECTION_SETTINGS& p = g_DrawState.Projection;
    EXPECT_EQ(0, p.Kind);
    EXPECT_EQ(1.0, p.AspectScale);
    EXPECT_NEAR(kPi / 3, p.FieldOfView, 1e-7);
    EXPECT_NEAR(d * 0.1, p.Near, 1e-3);
    EXPECT_NEAR(d + 20000, p.Far, 1e-3);
    ExpectMatrix(RefPerspective(kPi / 3, d * 0.1, d + 20000, h / w), g_DrawState.Transform.Projection, 1e-6,
                 "projection");
    ExpectMatrix(Mat{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, g_DrawState.Transform.World, 0,
                 "world");
    EXPECT_EQ(0, g_DrawState.DrawArea.left);
    EXPECT_EQ(size.width, g_DrawState.DrawArea.right);
    EXPECT_EQ(size.height, g_DrawState.DrawArea.bottom);
    if (target != DRAW_TARGET_BACK) ReleaseGraphHandle(target);
  }
}

// With that camera the plane z = 0 is the target in pixels: its points land
// where their x and y say, top and bottom a target's height apart.
TEST_F(VrGraphicsTransformDeviceTest, ResetCameraSpansTheTargetHeightAtTheCentre) {
  const TargetSize sizes[] = {{640, 480}, {128, 64}, {50, 300}};
  for (const TargetSize& size : sizes) {
    const int target = size.width == kWidth ? DRAW_TARGET_BACK : CreateRenderTargetGraph(size.width, size.height, 0);
    ASSERT_EQ(0, SetDrawTarget(target));
    const double w = size.width, h = size.height;
    const Vec top = V(ProjectWorldPosition({w / 2, 0, 0})), bottom = V(ProjectWorldPosition({w / 2, h, 0}));
    EXPECT_NEAR(w / 2, top.x, 1e-3);
    EXPECT_NEAR(w / 2, bottom.x, 1e-3);
    EXPECT_NEAR(h, std::fabs(bottom.y - top.y), 1e-3 * h) << size.width << "x" << size.height;
    EXPECT_NEAR(0.0, std::min(top.y, bottom.y), 1e-3 * h);
    if (target != DRAW_TARGET_BACK) ReleaseGraphHandle(target);
  }
}

// The matrices and the projection settings come back as they were saved,
// after a change of target has reset them all.
TEST_F(VrGraphicsTransformDeviceTest, SavedMatricesAndProjectionComeBack) {
  const int other = CreateRenderTargetGraph(96, 40, 0);
  ASSERT_NE(-1, other);
  for (int kind = 0; kind < 3; ++kind) {
    ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
    SetScene();
    ASSERT_EQ(0, ApplyDrawArea(10, 20, 500, 400));
    GRAPHICS_PROJECTION_SETTINGS& p = g_DrawState.Projection;
    p.Kind = kind;
    p.FieldOfView = 0.8;
    p.OrthoSize = 333;
    p.Near = 7;
    p.Far = 777;
    p.AspectScale = 1.5;
    for (int i = 0; i < 4; ++i) p.User.m[i][i] = i + 1.25;
    RebuildProjection();
    ASSERT_EQ(0, SetCameraViewportCentreD(300, 200));
    const GRAPHICS_TRANSFORM_STATE before = g_DrawState.Transform;
    const GRAPHICS_PROJECTION_SETTINGS settings = p;
    double viewport[4][4];
    std::copy(&g_DrawState.Viewport[0][0], &g_DrawState.Viewport[0][0] + 16, &viewport[0][0]);
    DRAW_SETTINGS_SNAPSHOT saved;
    ASSERT_EQ(0, SaveDrawSettings(&saved));
    ASSERT_EQ(0, SetDrawTarget(other));
    ASSERT_EQ(0, RestoreDrawSettings(&saved));
    const GRAPHICS_TRANSFORM_STATE& after = g_DrawState.Transform;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(before.World.m[r][c], after.World.m[r][c]) << kind;
        EXPECT_EQ(before.View.m[r][c], after.View.m[r][c]) << kind;
        EXPECT_EQ(before.Projection.m[r][c], after.Projection.m[r][c]) << kind;
        EXPECT_EQ(viewport[r][c], g_DrawState.Viewport[r][c]) << kind;
        EXPECT_EQ(settings.User.m[r][c], p.User.m[r][c]) << kind;
      }
    EXPECT_EQ(settings.Kind, p.Kind);
    // The kind brings its own value back; the other kind's stays as it is.
    if (kind == 0) {
      EXPECT_EQ(settings.FieldOfView, p.FieldOfView);
    }
    if (kind == 1) {
      EXPECT_EQ(settings.OrthoSize, p.OrthoSize);
    }
    EXPECT_EQ(settings.Near, p.Near);
    EXPECT_EQ(settings.Far, p.Far);
    EXPECT_EQ(settings.AspectScale, p.AspectScale);
    EXPECT_EQ(10, g_DrawState.DrawArea.left);
    EXPECT_EQ(400, g_DrawState.DrawArea.bottom);
  }
  ReleaseGraphHandle(other);
}

}  // namespace

namespace {

// A drawable graph's mip level bound as target 0 is the target the camera
// and the draw area reset to: the level's size, not the graph's.
TEST_P(VrGraphicsTransformBackEndTest, ShaderTargetAtAMipLevelResetsTheCameraToTheLevelSize) {
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  setup.Drawable = 1;
  setup.DrawableMipLevels = 3;
  const int graph = CreateBlankGraph(&setup, 64, 32, 0, 0, 0, 0, nullptr);
  ASSERT_NE(-1, graph);
  SetScene();
  ASSERT_EQ(0, SetShaderRenderTarget(0, graph, 0, 1));
  EXPECT_EQ(32, g_DrawState.TargetWidth);
  EXPECT_EQ(16, g_DrawState.TargetHeight);
  EXPECT_EQ(32, g_DrawState.DrawArea.right);
  EXPECT_EQ(16, g_DrawState.DrawArea.bottom);
  const double d = float(double(16 / 2) / std::tan(kPi / 6));
  const Vec eye{16, 8, -d};
  ExpectNear(eye, V(g_DrawState.Camera.Position), 1e-3, "position");
  EXPECT_EQ(16.0, g_DrawState.Camera.CentreX);
  EXPECT_EQ(8.0, g_DrawState.Camera.CentreY);
  ExpectMatrix(RefLookAt(eye, Add(eye, {0, 0, 1}), {0, 1, 0}), g_DrawState.Transform.View, 1e-3, "view");
  ExpectMatrix(RefPerspective(kPi / 3, d * 0.1, d + 20000, 16.0 / 32.0), g_DrawState.Transform.Projection, 1e-6,
               "projection");
  EXPECT_EQ(0.0, g_DrawState.Transform.World.m[3][1]);
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  EXPECT_EQ(kWidth, g_DrawState.TargetWidth);
  ReleaseGraphHandle(graph);
}

}  // namespace
