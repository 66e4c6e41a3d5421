// Untextured primitives drawn into the vertex batch.
#include <algorithm>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"

namespace ViRer {

namespace {

constexpr int kTriangleList = 4;
constexpr int kLineList = 2;

using Point2 = float[2];

using VertexNoTex2D = D3D11_VERTEX_NOTEX_2D;

}  // namespace

namespace {

// A vertex colour in the byte order of the device.
DWORD PackVertexColor(DWORD alpha, DWORD r, DWORD g, DWORD b) {
  return g_GraphicsSystem.BGRAVertexColor ? alpha << 24 | r << 16 | g << 8 | b : alpha << 24 | b << 16 | g << 8 | r;
}

}  // namespace

DWORD Graphics_D3D11_PrimitiveColor(DWORD color) {
  const DWORD r = ((color >> 16) & 0xFF) * g_DrawState.Bright[2] / 255;
  const DWORD g = ((color >> 8) & 0xFF) * g_DrawState.Bright[1] / 255;
  const DWORD b = (color & 0xFF) * g_DrawState.Bright[0] / 255;
  return PackVertexColor(g_D3D11Batch.Color >> 24, r, g, b);
}

bool Graphics_D3D11_PreparePrimitive() {
  if (!GD3D11.Device) return false;
  Graphics_D3D11_SetDrawTexture(nullptr, nullptr);
  Graphics_D3D11_SetDrawBlendTexture(nullptr, nullptr, 0, 0);
  Graphics_D3D11_PrepareDrawIfNeeded(0);
  return g_D3D11Batch.VertexType == 0;
}

namespace {

// Writes n untextured vertices at the points into the batch.
void AddVertices(const Point2* points, int n, int topology, DWORD color) {
  BYTE* at = Graphics_D3D11_Batch_Reserve(n, topology);
  if (!at) return;
  auto* out = reinterpret_cast<VertexNoTex2D*>(at);
  for (int i = 0; i < n; ++i) out[i] = {points[i][0], points[i][1], g_DrawState.Depth2DZ, 1, color};
}

void AddRect(float left, float top, float right, float bottom, DWORD color) {
  const Point2 corners[6] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}, {left, bottom}, {right, top}};
  AddVertices(corners, 6, kTriangleList, color);
}

// The closed outline of `count` corners as line-list pairs through the
// pixel centres: each edge covers its first corner's pixel and leaves its
// last one to the next edge, so no pixel is drawn twice and no rasterizer
// has to break a tie on a pixel edge.
void AddEdges(const Point2* corners, int count, DWORD color) {
  Point2 ends[8];
  for (int i = 0; i < count; ++i) {
    const int next = (i + 1) % count;
    ends[2 * i][0] = corners[i][0] + 0.5f, ends[2 * i][1] = corners[i][1] + 0.5f;
    ends[2 * i + 1][0] = corners[next][0] + 0.5f, ends[2 * i + 1][1] = corners[next][1] + 0.5f;
  }
  AddVertices(ends, 2 * count, kLineList, color);
}

}  // namespace

int Graphics_D3D11_RenderFillBox(int x1, int y1, int x2, int y2, unsigned color) {
  if (!GD3D11.Device) return -1;
  if (x1 == x2 || y1 == y2) return 0;
  if (!Graphics_D3D11_PreparePrimitive()) return 0;
  AddRect(float(std::min(x1, x2)), float(std::min(y1, y2)), float(std::max(x1, x2)), float(std::max(y1, y2)),
          Graphics_D3D11_PrimitiveColor(color));
  return 0;
}

int Graphics_D3D11_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned color) {
  if (!GD3D11.Device) return -1;
  const float left = float(std::min(x1, x2)), right = float(std::max(x1, x2));
  const float top = float(std::min(y1, y2)), bottom = float(std::max(y1, y2));
  if (left == right || top == bottom) return 0;
  if (!Graphics_D3D11_PreparePrimitive()) return 0;
  const DWORD vertexColor = Graphics_D3D11_PrimitiveColor(color);
  AddRect(left, top, right, top + 1, vertexColor);
  if (bottom - top < 2) return 0;
  AddRect(left, bottom - 1, right, bottom, vertexColor);
  if (bottom - top < 3) return 0;
  AddRect(left, top + 1, left + 1, bottom - 1, vertexColor);
  if (right - left >= 2) AddRect(right - 1, top + 1, right, bottom - 1, vertexColor);
  return 0;
}

int Graphics_D3D11_RenderLine(int x1, int y1, int x2, int y2, unsigned color) {
  if (!GD3D11.Device) return -1;
  if (x1 == x2 && y1 == y2) return 0;
  if (!Graphics_D3D11_PreparePrimitive()) return 0;
  Point2 ends[2] = {{float(x1) + 0.5f, float(y1) + 0.5f}, {float(x2) + 0.5f, float(y2) + 0.5f}};
  // The end pixel is left out: pull both ends back a little along the line.
  const int axis = x1 == x2 ? 1 : y1 == y2 ? 0 : -1;
  if (axis >= 0) {
    const float shift = ends[0][axis] < ends[1][axis] ? -0.1f : 0.1f;
    ends[0][axis] += shift;
    ends[1][axis] += shift;
  }
  AddVertices(ends, 2, kLineList, Graphics_D3D11_PrimitiveColor(color));
  return 0;
}

int Graphics_D3D11_RenderQuadrangle(const float corners[4][2], unsigned color, int fill) {
  if (!GD3D11.Device) return -1;
  if (!Graphics_D3D11_PreparePrimitive()) return 0;
  const DWORD vertexColor = Graphics_D3D11_PrimitiveColor(color);
  if (!fill) {
    AddEdges(corners, 4, vertexColor);
    return 0;
  }
  static constexpr int kOrder[6] = {0, 1, 3, 1, 2, 3};
  Point2 points[6];
  for (int i = 0; i < 6; ++i) points[i][0] = corners[kOrder[i]][0], points[i][1] = corners[kOrder[i]][1];
  AddVertices(points, 6, kTriangleList, vertexColor);
  return 0;
}

int Graphics_D3D11_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill) {
  if (!GD3D11.Device) return -1;
  if (!Graphics_D3D11_PreparePrimitive()) return 0;
  const DWORD vertexColor = Graphics_D3D11_PrimitiveColor(color);
  Point2 corners[3] = {{float(x1), float(y1)}, {float(x2), float(y2)}, {float(x3), float(y3)}};
  if (!fill) {
    AddEdges(corners, 3, vertexColor);
    return 0;
  }
  // Turned into the winding that the cull mode keeps: clockwise on the
  // screen (turn > 0) for mode 1, which culls the back faces, the other for
  // mode 2; mode 0 culls nothing.
  const long long turn = (long long)(x2 - x1) * (y3 - y1) - (long long)(x3 - x1) * (y2 - y1);
  const int cull = g_DrawState.CullMode;
  if (cull == 0 || (cull == 1 && turn < 0) || (cull == 2 && turn > 0)) std::swap(corners[1], corners[2]);
  AddVertices(corners, 3, kTriangleList, vertexColor);
  return 0;
}

int Graphics_D3D11_RenderPrimitiveList(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                       int trans, int spareFlag, int, int, int textureIndex) {
  if (!GD3D11.Device) return -1;
  if (count <= 0 || !vertices) return count == 0 ? 0 : -1;
  Graphics_Dispatch_FlushVertices(0);
  unsigned flags = (trans ? 1u : 0u) + (spareFlag ? 0x5880u : 0x5000u);
  const D3D11_IMAGE_TEXTURE* texture = nullptr;
  if (image) {
    const GRAPH_IMAGE_SOURCE* source = image->Source;
    if (!source || textureIndex < 0 || textureIndex >= source->TextureCount) return -1;
    flags += 0x8000 + (source->Format.AlphaChannel ? 0x10000 : 0) + (source->Format.UseTransColor ? 0x20000 : 0);
    texture = static_cast<const D3D11_IMAGE_TEXTURE*>(source->Textures[textureIndex].BackEnd);
  }
  Graphics_D3D11_SetDrawTexture(texture ? texture->Texture : nullptr, texture ? texture->View : nullptr);
  Graphics_D3D11_SetDrawBlendTexture(nullptr, nullptr, 0, 0);
  Graphics_D3D11_PrepareDrawIfNeeded(flags);
  // The device reads red in the low byte unless it takes blue first.
  const bool swap = !g_GraphicsSystem.BGRAVertexColor;
  auto swapRedBlue = [&] {
    for (int i = 0; i < count; ++i) std::swap(vertices[i].dif.b, vertices[i].dif.r);
  };
  if (swap) swapRedBlue();
  const int result = Graphics_D3D11_DrawPrimitiveViaCommonBuffer(1, primitiveType, vertices, count, 1);
  if (swap) swapRedBlue();
  return result;
}

int Graphics_D3D11_ClearDrawTarget(const RECT* rect) {
  if (!rect) return Graphics_D3D11_ClearDrawTargets();
  if (!GD3D11.Device) return -1;
  Graphics_Dispatch_FlushVertices(0);
  // A copy of the background colour over the rectangle; the next draw
  // prepares its own settings again.
  Graphics_D3D11_SetDrawTexture(nullptr, nullptr);
  Graphics_D3D11_SetDrawBlendTexture(nullptr, nullptr, 0, 0);
  Graphics_D3D11_SetDrawBlendMode(0, g_D3D11DrawSettings.BlendCustom, 0, 0);
  Graphics_D3D11_SetDrawAlphaTest(-1, 0);
  Graphics_D3D11_ApplyDrawSettings();
  if (g_D3D11Batch.VertexType != 0) return 0;
  const int* c = g_GraphicsScreen.BackgroundColor;
  const DWORD color = PackVertexColor(DWORD(c[3] & 0xFF), DWORD(c[0] & 0xFF), DWORD(c[1] & 0xFF), DWORD(c[2] & 0xFF));
  AddRect(float(rect->left), float(rect->top), float(rect->right), float(rect->bottom), color);
  return Graphics_D3D11_FlushVertex(-1, 0);
}

}  // namespace ViRer
