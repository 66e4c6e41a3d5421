// The Direct3D 11 side of graphs: image textures, the transfer of images
// into them, draw targets and the read-back of a target's pixels.
#pragma once

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"

namespace ViRer {

struct BUFFER_HANDLE_RECORD;

// A texture of an image. A multisampled drawable image draws into its
// multisample twin (the render-target view belongs to it) and is resolved
// into Texture before it is read or drawn.
struct D3D11_IMAGE_TEXTURE {
  ID3D11Texture2D* Texture;
  ID3D11ShaderResourceView* View;
  ID3D11RenderTargetView* TargetView;  // face 0, mip level 0: TargetViews[0]
  DXGI_FORMAT Format;
  ID3D11Texture2D* MSTexture;
  ID3D11Texture2D* DepthTexture;        // the image's own depth buffer, or none
  ID3D11DepthStencilView* DepthView;    // mip level 0: DepthViews[0]
  ID3D11DepthStencilView** DepthViews;  // one per mip level of the depth texture
  int DepthLevels;
  ID3D11ShaderResourceView* DepthShaderView;  // over the depth buffer when its format samples
  // A drawable image's render-target views, one per face and mip level
  // (entry face x mip count + level); none for other images.
  ID3D11RenderTargetView** TargetViews;
  int Faces, MipLevels;
};

// The render-target view of a face and mip level of a drawable texture, or
// null when it has none there.
ID3D11RenderTargetView* Graphics_D3D11_ImageTargetView(const D3D11_IMAGE_TEXTURE* texture, int face, int mip);
// The depth-stencil view of a mip level of the texture's own depth buffer
// (level 0 for a level it lacks), or null without one.
ID3D11DepthStencilView* Graphics_D3D11_ImageDepthView(const D3D11_IMAGE_TEXTURE* texture, int mip);

// Resolves every multisampled texture of the graph into its plain twin.
void Graphics_D3D11_ResolveGraph(const GRAPH_HANDLE_RECORD* graph);
// Binds render target 0 and its depth target for the front end's draw
// target (handle `target`, graph record `graph` or null), after resolving
// the multisampled graph that was the target (`previous`, or null). The
// first that applies is drawn into: the mask screen while masking is on, a
// shadow map, the graph (at the face and mip level the front end chose),
// `targetView`, the screen. `depthView` is the depth target when given.
int Graphics_D3D11_SetDrawScreen(int target, GRAPH_HANDLE_RECORD* graph, GRAPH_HANDLE_RECORD* previous,
                                 ID3D11RenderTargetView* targetView, ID3D11DepthStencilView* depthView);
// Binds the depth target of the front end's draw target: a shadow map's
// own; `view` when given; else the depth graph set for the target when it
// has the target's size, the target graph's own depth buffer, or the
// screen's. A depth target of another size than render target 0 is left
// unbound, so that the colour target is bound in any case. 0.
int Graphics_D3D11_ApplyDrawTargetDepth(ID3D11DepthStencilView* view);
// The mask screen's texture and view while masked drawing is on and the
// mask screen exists; false otherwise.
bool Graphics_D3D11_MaskDrawTarget(ID3D11Texture2D** texture, ID3D11RenderTargetView** view);
// Sets the draw-target alpha flag: 1 while the only render target is a
// graph with an alpha channel; a change makes the next draw choose its
// shader and blend again.
int Graphics_D3D11_UpdateDrawTargetAlphaFlag();

// Unbinds the view from every pixel-shader slot that holds it (and then the
// draw texture), so no cached binding outlives it, and releases it.
int Graphics_D3D11_ReleaseShaderResourceView(ID3D11ShaderResourceView* view);
// Fills a rectangle of a texture of one mip level from a rectangle of the
// image, every face of a cube image into its slice; the used edge's last row
// and column are repeated just outside the rectangle.
int Graphics_D3D11_BltBmpOrBaseImageToGraph3_NoMipMapBlt(const GRAPH_IMAGE_SOURCE* source, const RECT* sourceRect,
                                                         const RECT* destRect, ID3D11Texture2D* texture, int width,
                                                         int height, int usedWidth, int usedHeight,
                                                         const BASEIMAGE* image, const BASEIMAGE* alphaImage,
                                                         const COLOR_FORMAT* format, int useTransColor, int alphaTest,
                                                         int post);
// Fills every mip level: from the image's own levels when it carries them
// and the rectangle is the whole texture, else by halving the top level.
int Graphics_D3D11_BltBmpOrBaseImageToGraph3_MipMapBlt(const GRAPH_IMAGE_SOURCE* source, const RECT* sourceRect,
                                                       const RECT* destRect, ID3D11Texture2D* texture, int width,
                                                       int height, const BASEIMAGE* image, const BASEIMAGE* alphaImage,
                                                       const COLOR_FORMAT* format, int useTransColor,
                                                       int alphaImageFlag, int post);
// Copies a rectangle of a graph's pixels (or the screen's, for a negative
// handle) at a cube face (surface) and mip level into a new ARGB8 image; a
// sub-graph is read at its place in the shared texture. The caller frees
// the image with FreeBaseImage.
int Graphics_D3D11_ReadTargetPixels(int target, const RECT* rect, BASEIMAGE* image, int surface = 0, int mip = 0);

// Binds constant buffers to consecutive pixel-shader slots; -1 past slot 14.
int Graphics_D3D11_ConstantBuffer_SetPS(int first, int count, D3D11_CONSTANT_BUFFER* const* records);
int Graphics_D3D11_BufferHandle_Recreate();
// The device buffer of a vertex (isIndex 0) or index buffer handle: made
// and filled from the system copy, written, released and forgotten.
int Graphics_D3D11_BufferHandle_Create(BUFFER_HANDLE_RECORD* buffer, int isIndex);
int Graphics_D3D11_BufferHandle_SetData(BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_D3D11_BufferHandle_Release(BUFFER_HANDLE_RECORD* buffer);

// What the restore does with a live handle of each walked type (shadow map,
// vertex buffer, index buffer, shader): set by the modules owning those
// records, null while none exists.
struct D3D11_HANDLE_RECREATE_HOOKS {
  void (*ShadowMap)(HandleHeader* record);
  void (*VertexBuffer)(HandleHeader* record);
  void (*IndexBuffer)(HandleHeader* record);
  void (*Shader)(HandleHeader* record);
};
extern D3D11_HANDLE_RECREATE_HOOKS g_D3D11HandleRecreateHooks;

}  // namespace ViRer
