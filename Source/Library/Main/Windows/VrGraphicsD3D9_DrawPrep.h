// Direct3D 9 draw preparation: the draw settings with their setters, the
// preparation of the device state for the next primitives, the 2D vertex
// batch and its flush, the refresh of every cached state, and the draws of
// a caller's ready-made vertex lists.
#pragma once

#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

struct VERTEX2D;
struct GRAPH_HANDLE_RECORD;
struct GRAPH_TEXTURE_DRAW_ENTRY;

// This back end's object behind a graph's texture (the `BackEnd` of its
// image texture); the texture part keeps its surfaces beside it.
struct GRAPHICS_D3D9_TEXTURE {
  IDirect3DTexture9* Texture;  // null for a cube map
  IDirect3DCubeTexture9* CubeTexture;
  IDirect3DSurface9* Surfaces[6];    // level 0 (of each face of a cube map)
  IDirect3DSurface9* RenderSurface;  // the multisampled twin of a drawable texture
  IDirect3DSurface9* DepthSurface;
};
// The texture of a graph's draw entry, null when it has none.
IDirect3DTexture9* Graphics_D3D9_GraphTileTexture(GRAPH_HANDLE_RECORD* image, int tileIndex);

// The preparation flags of an image draw: textured, and its alpha channel
// and alpha-test bits.
unsigned Graphics_D3D9_ImageFlags(GRAPH_HANDLE_RECORD* image);

// One tile onto a quadrangle (corners top-left, top-right, bottom-left,
// bottom-right): one quad when it is a parallelogram within a pixel, else
// an 8 x 8 grid.
int Graphics_D3D9_RenderImageTileQuad(const float corners[4][2], GRAPH_TEXTURE_DRAW_ENTRY* tile, int flag);
// A grid of columns x rows vertices as indexed strips, in calls of fewer
// than 1001 indices.
void Graphics_D3D9_DrawVertexGrid(VERTEX2D* vertices, int columns, int rows);
// The quadrangle draw while a blend graph is set, on whole-pixel corners.
int Graphics_D3D9_RenderImageQuadBlend(const int corners[4][2], GRAPH_HANDLE_RECORD* image,
                                       GRAPH_HANDLE_RECORD* blendImage, int trans);

// Flag bits of Graphics_D3D9_PrepareDraw.
inline constexpr unsigned D3D9_PREPARE_TRANS = 0x1;
inline constexpr unsigned D3D9_PREPARE_WHOLE_PIXELS = 0x2;
inline constexpr unsigned D3D9_PREPARE_GOURAUD = 0x8;
inline constexpr unsigned D3D9_PREPARE_VERTEX_COLOR = 0x20;
inline constexpr unsigned D3D9_PREPARE_VERTEX_ALPHA = 0x40;
inline constexpr unsigned D3D9_PREPARE_FOG = 0x80;
inline constexpr unsigned D3D9_PREPARE_CALLER_BLEND = 0x100;
inline constexpr unsigned D3D9_PREPARE_LIT_3D = 0x200;
inline constexpr unsigned D3D9_PREPARE_SPECULAR = 0x400;
inline constexpr unsigned D3D9_PREPARE_DEPTH_3D = 0x800;
inline constexpr unsigned D3D9_PREPARE_ADDRESS_MODES = 0x1000;
inline constexpr unsigned D3D9_PREPARE_KEEP_SHADERS = 0x2000;
inline constexpr unsigned D3D9_PREPARE_CULL = 0x4000;
inline constexpr unsigned D3D9_PREPARE_TEXTURED = 0x8000;
inline constexpr unsigned D3D9_PREPARE_ALPHA_CHANNEL = 0x10000;
inline constexpr unsigned D3D9_PREPARE_ALPHA_TEST = 0x20000;

// Bytes per vertex and capacity of each batch kind.
inline constexpr int D3D9_BATCH_STRIDE[3] = {20, 28, 40};
inline constexpr int D3D9_BATCH_CAPACITY[3] = {3225, 2340, 1638};

void Graphics_D3D9_PrepareDraw(unsigned flags);
// Whether a draw with these flags must prepare first (settings changed
// since, or other flags than the last preparation's).
bool Graphics_D3D9_NeedsPrepare(unsigned flags);
int Graphics_D3D9_SetDrawTexture(IDirect3DTexture9* texture);
int Graphics_D3D9_SetDrawBlendTexture(IDirect3DTexture9* texture, int width, int height);
int Graphics_D3D9_SetBlendGraphKind(int kind, const int* values);
int Graphics_D3D9_SetDrawAlphaTest(int function, int reference);
int Graphics_D3D9_SetDrawBlendInfo(int mode, const int* customValues, int alphaTestImage, int alphaChannel);
int Graphics_D3D9_SetDrawColorModulate(int on);
int Graphics_D3D9_SetDrawAlphaModulate(int on);
int Graphics_D3D9_UpdateDrawColor();
int Graphics_D3D9_FlushVertex(int onMainThread);
void Graphics_D3D9_State_RefreshAll();
void Graphics_D3D9_SetVertexFormat(int index);
int Graphics_D3D9_DrawUserVertices(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                   int trans, int depthAndFog, int ignored1, int ignored2, int tileIndex);
int Graphics_D3D9_DrawFilterVertices(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                     int trans, int copyMode, int depthAndFog, int mirrorX, int mirrorY, int tileIndex,
                                     int isShadowMap);
// Prepares a draw with the caller's shaders (the user-shader selection).
int Graphics_D3D9_PrepareUserShaderDraw(unsigned flags, int vertexType, int twoD, int constantSet);
// Fills the batch buffers' fixed parts (z 0, rhw 1, white specular) and
// empties the batch.
void Graphics_D3D9_InitializeVertexBatch();
// Room for n vertices of primitive type t in the batch (sending what it
// holds first when the type changes or the kind's buffer would fill).
BYTE* Graphics_D3D9_ReserveVertices(int count, int primitiveType);
// The primitive count of n vertices of a type (0 for an unknown type).
int Graphics_D3D9_PrimitiveCount(int primitiveType, int vertexCount);

}  // namespace ViRer
