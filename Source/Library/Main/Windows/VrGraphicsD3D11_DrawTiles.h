// What the image draws share: the textures of each tile, and the six
// vertices of a tile written into the batch, blend-textured when a blend
// graph is set.
#pragma once

#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

// One corner of a tile: screen position, texture coordinates, and the
// position in the drawn graph that the blend graph follows.
struct D3D11_TILE_POINT {
  float x, y, u, v;
  float imageX, imageY;
};

// A textured 2D vertex as the batch holds it.
struct D3D11_VERTEX2D {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};
static_assert(sizeof(D3D11_VERTEX2D) == 28);

struct D3D11_TILE_DRAW {
  GRAPH_HANDLE_RECORD* Image;
  GRAPH_HANDLE_RECORD* Blend;  // null without a blend graph
  unsigned Flags;              // preparation flags of the draw
};

// A graph that can be drawn: an image source with tiles.
bool Graphics_D3D11_ImageDrawable(const GRAPH_HANDLE_RECORD* image);
// The preparation flags of an image draw with the trans flag.
unsigned Graphics_D3D11_ImageFlags(const GRAPH_HANDLE_RECORD* image, int trans);
// Makes the tile's texture the draw texture.
void Graphics_D3D11_SetTileTexture(const GRAPH_TEXTURE_DRAW_ENTRY& tile);
// Sets the textures of tile t (and the blend graph's tile that goes with
// it); the first tile prepares the draw, later ones apply the changed
// settings.  False when the prepared settings draw nothing.
bool Graphics_D3D11_BindImageTile(const D3D11_TILE_DRAW& draw, int t);
// Two triangles TL-TR-BL and BR-BL-TR of the corners TL, TR, BL, BR.
void Graphics_D3D11_AddTileVertices(const D3D11_TILE_DRAW& draw, int t, const D3D11_TILE_POINT corners[4]);
// The corners of tile t in the graph's own pixels, texture coordinates
// included, in the order TL, TR, BL, BR.
void Graphics_D3D11_TileCorners(const GRAPH_TEXTURE_DRAW_ENTRY& tile, D3D11_TILE_POINT corners[4]);

}  // namespace ViRer
