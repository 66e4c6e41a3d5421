// Untextured primitives drawn into the vertex batch.
#include <algorithm>

#include "VrGraphics.h"
#include "VrGraphicsD3D11_Draw.h"

namespace ViRer {

namespace {

constexpr int kTriangleList = 4;
constexpr int kLineList = 2;

struct VertexNoTex2D {
  float x, y, z, rhw;
  DWORD color;
};
static_assert(sizeof(VertexNoTex2D) == 20);

// The vertex colour of a primitive: its colour times the brightness, the
// blend parameter as alpha.
DWORD PrimitiveColor(DWORD color) {
  const DWORD batch = g_D3D11Batch.Color;
  const DWORD r = ((color >> 16) & 0xFF) * g_DrawState.Bright[2] / 255;
  const DWORD g = ((color >> 8) & 0xFF) * g_DrawState.Bright[1] / 255;
  const DWORD b = (color & 0xFF) * g_DrawState.Bright[0] / 255;
  const DWORD alpha = batch & 0xFF000000u;
  return g_GraphicsSystem.BGRAVertexColor ? alpha | r << 16 | g << 8 | b : alpha | b << 16 | g << 8 | r;
}

bool PreparePrimitive() {
  if (!GD3D11.Device) return false;
  Graphics_D3D11_SetDrawTexture(nullptr, nullptr);
  Graphics_D3D11_SetDrawBlendTexture(nullptr, nullptr, 0, 0);
  Graphics_D3D11_PrepareDraw2D(0);
  return g_D3D11Batch.VertexType == 0;
}

void AddRect(float left, float top, float right, float bottom, DWORD color) {
  BYTE* at = Graphics_D3D11_Batch_Reserve(6, kTriangleList);
  if (!at) return;
  const float z = g_DrawState.Depth2DZ;
  const VertexNoTex2D corners[6] = {{left, top, z, 1, color},    {right, top, z, 1, color},
                                    {left, bottom, z, 1, color}, {right, bottom, z, 1, color},
                                    {left, bottom, z, 1, color}, {right, top, z, 1, color}};
  std::copy(corners, corners + 6, reinterpret_cast<VertexNoTex2D*>(at));
}

}  // namespace

int Graphics_D3D11_RenderFillBox(int x1, int y1, int x2, int y2, DWORD color) {
  if (!GD3D11.Device) return -1;
  if (x1 == x2 || y1 == y2) return 0;
  if (!PreparePrimitive()) return 0;
  AddRect(float(std::min(x1, x2)), float(std::min(y1, y2)), float(std::max(x1, x2)), float(std::max(y1, y2)),
          PrimitiveColor(color));
  return 0;
}

int Graphics_D3D11_RenderBoxOutline(int x1, int y1, int x2, int y2, DWORD color) {
  if (!GD3D11.Device) return -1;
  const float left = float(std::min(x1, x2)), right = float(std::max(x1, x2));
  const float top = float(std::min(y1, y2)), bottom = float(std::max(y1, y2));
  if (left == right || top == bottom) return 0;
  if (!PreparePrimitive()) return 0;
  const DWORD vertexColor = PrimitiveColor(color);
  AddRect(left, top, right, top + 1, vertexColor);
  if (bottom - top < 2) return 0;
  AddRect(left, bottom - 1, right, bottom, vertexColor);
  if (bottom - top < 3) return 0;
  AddRect(left, top + 1, left + 1, bottom - 1, vertexColor);
  if (right - left >= 2) AddRect(right - 1, top + 1, right, bottom - 1, vertexColor);
  return 0;
}

int Graphics_D3D11_RenderLine(int x1, int y1, int x2, int y2, DWORD color) {
  if (!GD3D11.Device) return -1;
  if (x1 == x2 && y1 == y2) return 0;
  if (!PreparePrimitive()) return 0;
  float ax = float(x1) + 0.5f, ay = float(y1) + 0.5f, bx = float(x2) + 0.5f, by = float(y2) + 0.5f;
  // The end pixel is left out: pull both ends back a little along the line.
  if (x1 == x2) {
    const float shift = y1 < y2 ? -0.1f : 0.1f;
    ay += shift;
    by += shift;
  } else if (y1 == y2) {
    const float shift = x1 < x2 ? -0.1f : 0.1f;
    ax += shift;
    bx += shift;
  }
  BYTE* at = Graphics_D3D11_Batch_Reserve(2, kLineList);
  if (!at) return 0;
  const DWORD vertexColor = PrimitiveColor(color);
  const float z = g_DrawState.Depth2DZ;
  const VertexNoTex2D ends[2] = {{ax, ay, z, 1, vertexColor}, {bx, by, z, 1, vertexColor}};
  std::copy(ends, ends + 2, reinterpret_cast<VertexNoTex2D*>(at));
  return 0;
}

int Graphics_D3D11_RenderQuadrangle(const float corners[4][2], DWORD color) {
  if (!GD3D11.Device) return -1;
  if (!PreparePrimitive()) return 0;
  BYTE* at = Graphics_D3D11_Batch_Reserve(6, kTriangleList);
  if (!at) return 0;
  const DWORD vertexColor = PrimitiveColor(color);
  const float z = g_DrawState.Depth2DZ;
  static constexpr int kOrder[6] = {0, 1, 3, 1, 2, 3};
  auto* out = reinterpret_cast<VertexNoTex2D*>(at);
  for (int i = 0; i < 6; ++i) out[i] = {corners[kOrder[i]][0], corners[kOrder[i]][1], z, 1, vertexColor};
  return 0;
}

}  // namespace ViRer
