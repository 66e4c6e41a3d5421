// The shader, buffer and shadow-map handles registered by the graphics
// module's start: the setters' edge cases, the light view of a shadow map
// against a double-precision reference, and deletion emptying the slots.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMemory.h"
#include "tests/fixtures/BufferHandleFixture.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ScreenPixels.h"

using namespace ViRer;

namespace {

// Checks how shader, buffer and shadow-map handles behave from allocation to deletion. The tests
// allocate handles directly, set record fields where needed, then call the public setters and read
// the results back from the global binding tables or from the handle records. Shadow-map light
// views are compared with axes worked out separately in double precision. The bindings and
// shadow-map slots are globals, so the order of calls within a test decides what its later checks
// see.
class ShaderHandleTest : public GraphicsDeviceTest {
 protected:
  // Sets the record's Kind by hand, with no shader code loaded. The setters below take Kind 0 as a
  // vertex shader and Kind 1 as a pixel shader. When allocation fails, -1 is returned and no
  // record is touched.
  int MakeShader(int kind) {
    const int handle = AllocateHandle(SHADER_HANDLE_TYPE, 0, -1);
    if (handle != -1) reinterpret_cast<SHADER_HANDLE_RECORD*>(GetHandleRecordOfType(handle, SHADER_HANDLE_TYPE))->Kind = kind;
    return handle;
  }
  // Eight 4-byte elements, kept in system memory.
  int MakeBuffer(int type) { return MakeTestBufferHandle(type); }
};

TEST_F(ShaderHandleTest, TheFiveTypesAreRegisteredWithTheirMaximums) {
  // Each pair is a handle type, used as the index into the manager table, and the maximum count
  // expected there.
  const int types[][2] = {{SHADER_HANDLE_TYPE, 4096},
                          {SHADER_CONSTANT_BUFFER_HANDLE_TYPE, 32768},
                          {VERTEX_BUFFER_HANDLE_TYPE, 16384},
                          {INDEX_BUFFER_HANDLE_TYPE, 16384},
                          {SHADOWMAP_HANDLE_TYPE, 8192}};
  for (const auto& t : types) {
    EXPECT_TRUE(HandleTypeManagerTable[t[0]].InitializeFlag) << t[0];
    EXPECT_EQ(t[1], HandleTypeManagerTable[t[0]].MaxNum) << t[0];
  }
}

TEST_F(ShaderHandleTest, SettersRefuseWhatDoesNotFit) {
  const int vertex = MakeShader(0), pixel = MakeShader(1);
  const int graph = MakeSolidGraph(4, 4, 10, 20, 30, 255);
  const int shadowMap = AllocateHandle(SHADOWMAP_HANDLE_TYPE, 0, -1);
  const int vertexBuffer = MakeBuffer(VERTEX_BUFFER_HANDLE_TYPE), indexBuffer = MakeBuffer(INDEX_BUFFER_HANDLE_TYPE);
  // Every handle must be valid before the table runs, since a failed allocation would make the
  // cases that expect -1 pass for the wrong reason.
  ASSERT_TRUE(vertex > 0 && pixel > 0 && graph > 0 && shadowMap > 0 && vertexBuffer > 0 && indexBuffer > 0);
  // Only the first eight bytes are non-zero. The largest accepted write, eight 4-byte indices,
  // reads 32 bytes and so stays within the 64.
  const BYTE data[64] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The lambdas capture nothing, which lets them convert to plain function pointers; the handles
  // reach them through h, in the order of the handles array below. Cases run from top to bottom on
  // the same bindings and buffers, so a later accepted call can replace what an earlier one set.
  struct Case {
    const char* what;
    int result;
    int (*run)(const int* h, const BYTE* data);
  } cases[] = {
      {"pixel shader of a vertex shader", -1, [](const int* h, const BYTE*) { return SetPixelShaderToUse(h[0]); }},
      {"vertex shader of a pixel shader", -1, [](const int* h, const BYTE*) { return SetVertexShaderToUse(h[1]); }},
      {"vertex shader", 0, [](const int* h, const BYTE*) { return SetVertexShaderToUse(h[0]); }},
      {"pixel shader 0", 0, [](const int*, const BYTE*) { return SetPixelShaderToUse(0); }},
      {"pixel shader -5", 0, [](const int*, const BYTE*) { return SetPixelShaderToUse(-5); }},
      {"pixel shader of a graph", -1, [](const int* h, const BYTE*) { return SetPixelShaderToUse(h[2]); }},
      {"texture slot 16", -1, [](const int* h, const BYTE*) { return BindGraphToShaderTexture(16, h[2]); }},
      {"texture slot -1", -1, [](const int* h, const BYTE*) { return BindGraphToShaderTexture(-1, h[2]); }},
      {"texture slot 15", 0, [](const int* h, const BYTE*) { return BindGraphToShaderTexture(15, h[2]); }},
      {"texture of a shadow map", 0, [](const int* h, const BYTE*) { return BindGraphToShaderTexture(4, h[3]); }},
      {"texture of a shader", -1, [](const int* h, const BYTE*) { return BindGraphToShaderTexture(5, h[0]); }},
      {"vertices at the end", 0, [](const int* h, const BYTE* d) { return SetVertexBufferData(6, d, 2, h[4]); }},
      {"vertices past the end", -1, [](const int* h, const BYTE* d) { return SetVertexBufferData(7, d, 2, h[4]); }},
      {"vertices before the start", -1, [](const int* h, const BYTE* d) { return SetVertexBufferData(-1, d, 1, h[4]); }},
      {"negative vertex count", -1, [](const int* h, const BYTE* d) { return SetVertexBufferData(0, d, -1, h[4]); }},
      {"first + count wrapping", -1,
       [](const int* h, const BYTE* d) { return SetVertexBufferData(INT_MAX, d, 2, h[4]); }},
      {"count wrapping", -1, [](const int* h, const BYTE* d) { return SetVertexBufferData(1, d, INT_MAX, h[4]); }},
      {"vertices into an index buffer", -1,
       [](const int* h, const BYTE* d) { return SetVertexBufferData(0, d, 1, h[5]); }},
      {"indices filling the buffer", 0, [](const int* h, const BYTE* d) { return SetIndexBufferData(0, d, 8, h[5]); }},
      {"indices past the end", -1, [](const int* h, const BYTE* d) { return SetIndexBufferData(1, d, 8, h[5]); }},
      {"no indices at the end", 0, [](const int* h, const BYTE* d) { return SetIndexBufferData(8, d, 0, h[5]); }},
      {"light of a graph", -1,
       [](const int* h, const BYTE*) { return SetShadowMapLightDirection(h[2], VECTOR{0, 1, 0}); }},
  };
  // The order is fixed by the indices in the lambdas: 0 vertex shader, 1 pixel shader, 2 graph, 3
  // shadow map, 4 vertex buffer, 5 index buffer.
  const int handles[6] = {vertex, pixel, graph, shadowMap, vertexBuffer, indexBuffer};
  for (const Case& c : cases) EXPECT_EQ(c.result, c.run(handles, data)) << c.what;
  // The bindings must show the accepted calls alone. The vertex shader survives the refused calls,
  // and slot 5 is still 0 because binding a shader as a texture was refused.
  EXPECT_EQ(vertex, g_ShaderBindings.VertexShader);
  EXPECT_EQ(0, g_ShaderBindings.PixelShader);
  EXPECT_EQ(graph, g_ShaderBindings.Textures[15]);
  EXPECT_EQ(shadowMap, g_ShaderBindings.Textures[4]);
  EXPECT_EQ(0, g_ShaderBindings.Textures[5]);
  // A graph handle of -1 is accepted and empties the slot, which then reads 0.
  EXPECT_EQ(0, BindGraphToShaderTexture(15, -1));
  EXPECT_EQ(0, g_ShaderBindings.Textures[15]);
  const auto* vertices =
      reinterpret_cast<const BUFFER_HANDLE_RECORD*>(GetHandleRecordOfType(vertexBuffer, VERTEX_BUFFER_HANDLE_TYPE));
  const BYTE* copy = static_cast<const BYTE*>(vertices->SystemCopy);
  // Element 6 starts at byte 6 * 4 = 24, so bytes 20 to 23 belong to the untouched element 5 and
  // stay zero. The refused write at element 7 came later and would have put 1, 2, 3, 4 at byte 28,
  // so finding 5, 6, 7, 8 there shows that it copied nothing, not even the part that fits.
  EXPECT_EQ((std::vector<BYTE>{0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}), std::vector<BYTE>(copy + 20, copy + 32));
}

struct Axes {
  double side[3], up[3], direction[3];
};

// Builds side = y axis x direction and up = direction x side, all of unit length. The input must
// not be the zero vector, because its length is a divisor.
Axes ReferenceAxes(double x, double y, double z) {
  auto normalise = [](double v[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) v[i] /= length;
  };
  auto cross = [](const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
  };
  Axes a{{}, {}, {x, y, z}};
  normalise(a.direction);
  const double yAxis[3] = {0, 1, 0}, xAxis[3] = {1, 0, 0};
  cross(yAxis, a.direction, a.side);
  // Near the vertical the first cross product almost vanishes and the x axis takes over. For (0,
  // -1, 1e-5) the side is (1e-5, 0, 0), whose squared length 1e-10 is below 1e-7, so the side is
  // taken again as about (0, -1e-5, -1).
  if (a.side[0] * a.side[0] + a.side[1] * a.side[1] + a.side[2] * a.side[2] < 1e-7) cross(xAxis, a.direction, a.side);
  normalise(a.side);
  cross(a.direction, a.side, a.up);
  normalise(a.up);
  return a;
}

// The axes are the columns of the view's upper 3 x 3 part: row i holds component i of side, up and
// direction. The translation row is not compared.
void ExpectAxes(const MATRIX& view, const Axes& axes, const char* what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(axes.side[i], view.m[i][0], 1e-6) << what << " side " << i;
    EXPECT_NEAR(axes.up[i], view.m[i][1], 1e-6) << what << " up " << i;
    EXPECT_NEAR(axes.direction[i], view.m[i][2], 1e-6) << what << " direction " << i;
  }
}

TEST_F(ShaderHandleTest, ShadowMapStartsLookingDownWithItsBiases) {
  const int map = AllocateHandle(SHADOWMAP_HANDLE_TYPE, 0, -1);
  const SHADOWMAP_HANDLE_RECORD* record = GetShadowMapRecord(map, 0);
  ASSERT_NE(nullptr, record);
  // No size has been given to the map, and both dimensions read -1 until then.
  EXPECT_EQ(-1, record->Width);
  EXPECT_EQ(-1, record->Height);
  EXPECT_EQ((std::vector<float>{0.002f, 0.0f, 0.0007f}), std::vector<float>(record->Bias, record->Bias + 3));
  EXPECT_EQ(1.0f, record->LightProjection.m[3][3]);
  EXPECT_EQ(1.0f, record->LightViewCopy.m[3][3]);
  ExpectAxes(record->LightView, ReferenceAxes(0, -1, 0), "default");
  EXPECT_EQ(-1.0f, record->LightDirection.y);
}

// A direction along (0, 1, 0) takes its side from (1, 0, 0).
TEST_F(ShaderHandleTest, LightDirectionsGiveTheReferenceAxes) {
  const int map = AllocateHandle(SHADOWMAP_HANDLE_TYPE, 0, -1);
  const SHADOWMAP_HANDLE_RECORD* record = GetShadowMapRecord(map, 0);
  ASSERT_NE(nullptr, record);
  // Covers the vertical, a vector that is not of unit length, two slanted directions and one just
  // off straight down that still takes the x-axis fallback.
  const double directions[][3] = {{0, 1, 0}, {0, 5, 0}, {1, 2, 3}, {-4, 0, 0.5}, {0, -1, 1e-5}};
  for (const auto& d : directions) {
    ASSERT_EQ(0, SetShadowMapLightDirection(map, VECTOR{float(d[0]), float(d[1]), float(d[2])}));
    // The reference gets the same float-rounded components as the setter, so input rounding does
    // not add to the difference.
    const Axes axes = ReferenceAxes(float(d[0]), float(d[1]), float(d[2]));
    ExpectAxes(record->LightView, axes, "view");
    ExpectAxes(record->LightViewCopy, axes, "copy");
  }
  ASSERT_EQ(0, SetShadowMapLightDirection(map, VECTOR{0, 1, 0}));
  // These axes are written out by hand, as a check that does not depend on ReferenceAxes: (1, 0,
  // 0) x (0, 1, 0) = (0, 0, 1) for the side, and (0, 1, 0) x (0, 0, 1) = (1, 0, 0) for up.
  ExpectAxes(record->LightView, Axes{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, "up");
}

TEST_F(ShaderHandleTest, DeletingABoundShaderOrShadowMapEmptiesItsSlots) {
  const int vertex = MakeShader(0), pixel = MakeShader(1);
  ASSERT_EQ(0, SetVertexShaderToUse(vertex));
  ASSERT_EQ(0, SetPixelShaderToUse(pixel));
  // Freeing the pixel shader must clear its own binding and leave the vertex shader bound.
  FreeHandle(pixel);
  EXPECT_EQ(vertex, g_ShaderBindings.VertexShader);
  EXPECT_EQ(0, g_ShaderBindings.PixelShader);
  FreeHandle(vertex);
  EXPECT_EQ(0, g_ShaderBindings.VertexShader);

  const int map = AllocateHandle(SHADOWMAP_HANDLE_TYPE, 0, -1), other = AllocateHandle(SHADOWMAP_HANDLE_TYPE, 0, -1);
  int deleted = 0;
  // The record keeps a pointer to this local, which must outlive the FreeHandle call that writes 1
  // through it.
  GetShadowMapRecord(map, 0)->DeleteFlag = &deleted;
  // The slots are filled directly, so the in-use count has to be set to match. The same map sits
  // in two slots: freeing it must empty both and lower the count from 3 to 1, leaving the other
  // map in place.
  g_ShadowMapSlots[0] = map;
  g_ShadowMapSlots[1] = other;
  g_ShadowMapSlots[2] = map;
  g_ShaderBindings.ShadowMapsInUse = 3;
  FreeHandle(map);
  EXPECT_EQ(1, deleted);
  EXPECT_EQ((std::vector<int>{-1, other, -1}), std::vector<int>(g_ShadowMapSlots, g_ShadowMapSlots + 3));
  EXPECT_EQ(1, g_ShaderBindings.ShadowMapsInUse);
  // The slots are global and the other map is not freed here, so its slot is emptied by hand.
  g_ShadowMapSlots[1] = -1;
}

}  // namespace
