// The batch of vertices drawn with one draw call, and the draws that bring
// their own vertex arrays through the common vertex and index buffers.
#pragma once

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrGraphics_DispatchImage.h"

namespace ViRer {

// Vertex kinds 0-6: VERTEX_NOTEX_2D, VERTEX2D, VERTEX_BLENDTEX_2D,
// VERTEX_NOTEX_3D, VERTEX_3D, VERTEX3D, VERTEX3DSHADER.
constexpr int D3D11_VERTEX_KIND_COUNT = 7;
constexpr int D3D11_BATCH_BUFFER_BYTES = 65536;
constexpr int D3D11_INDEX_FORMAT_16 = 57;
constexpr int D3D11_INDEX_FORMAT_32 = 42;

struct D3D11_BATCH_STATE {
  void* Mapped;    // the write-discard mapping of the batch buffer, or null
  BYTE* Cursor;    // where the next vertex goes
  int Count;       // vertices written since the last flush
  int Dimension;   // 0 2D, 1 3D
  int VertexType;  // 0 untextured, 1 textured, 2 blend-textured
  int Topology;    // primitive topology of the batch
  DWORD Color;     // packed colour written into image vertices
  int BorderSkip;  // 1: the batch is dropped instead of drawn
  int Flushing;    // a flush is under way (no re-entry)
  ID3D11Buffer* CommonIndexBuffer;
  int CommonIndexBufferSize;
};
extern D3D11_BATCH_STATE g_D3D11Batch;

// Byte size of a vertex kind, and how many of it fit into the batch buffer;
// 0 for a kind out of range.
int Graphics_D3D11_VertexKindSize(int kind);
int Graphics_D3D11_VertexKindLimit(int kind);
// The vertex kind of a batch of the dimension and vertex type.
int Graphics_D3D11_BatchKind(int dimension, int vertexType);

// Makes room for n vertices of the topology in the 2D batch, flushing first
// when the dimension or topology differ or the vertices do not fit; where
// to write them (the count and cursor advance), or null without a mapped
// buffer or for n out of range.
BYTE* Graphics_D3D11_Batch_Reserve(int count, int topology);

int Graphics_D3D11_DrawPrimitiveViaCommonBuffer(int kind, int topology, const void* vertices, int count, int setShader);
int Graphics_D3D11_DrawIndexedViaCommonBuffer(int kind, int topology, const void* vertices, int count,
                                              const void* indices, int indexCount, int indexFormat, int setShader);
// A grid of VERTEX2D vertices stored row by row, drawn as joined strips.
int Graphics_D3D11_DrawGridStrip(const void* vertices, int columns, int rows);
// Calls draw(indices, count) for each run of joined strip indices of a
// columns x rows grid, each run at most `capacity` indices; -1 when columns
// or rows are below 2.
int Graphics_D3D11_GridStripIndices(int columns, int rows, int capacity,
                                    int (*draw)(const WORD* indices, int count, void* context), void* context);
int Graphics_D3D11_CommonIndexBuffer_Setup(int bytes);
int Graphics_D3D11_CommonIndexBuffer_Release();
// The batch colour of the current blend and brightness.
DWORD Graphics_D3D11_ComputeVertexColor();

}  // namespace ViRer

namespace ViRer {

// ---- Draw preparation ---------------------------------------------------
// What the choice of blend kind, pixel shader and alpha test reads.
struct D3D11_DRAW_SETTINGS {
  int BlendMode;  // 0 to 32
  int CopyBlend;  // the front end's copy-blend switch
  int HasTexture;
  int HasBlendTexture;
  int BlendTexMode;  // 0 ratio, 1 border wipe, 2 plain
  int BlendRatio;    // 0 to 255
  int BorderParam;   // 0 to 255
  int BorderRange;   // 1 to 255
  int UseAlphaChannel;
  int UseTransColor;
  int AlphaTestMode;  // user compare function, -1 default
  int AlphaTestRef;
  int IgnoreColor;
  int DepthTestOn;  // the cached depth test
};
struct D3D11_DRAW_CHOICE {
  int BlendKind;    // row of the blend-mode table for the blend state
  int ShaderType;   // shader kind of the kind chosen before border-wipe cuts
  int VertexType;   // 0 untextured, 1 textured, 2 blend-textured
  int Textured;     // which pixel-shader array
  int PixelShader;  // index into it
  int AlphaTestOn;
  int AlphaTestFunc;
  int AlphaTestRef;
  int FactorSet;
  float Factor[4];
  int BorderSkip;
};
constexpr int D3D11_CMP_GREATER = 5;
constexpr int D3D11_CMP_GREATER_EQUAL = 7;

D3D11_DRAW_CHOICE Graphics_D3D11_ChooseDrawSettings(const D3D11_DRAW_SETTINGS& settings);
// The alpha flags of an image draw from its preparation flags, the blend
// mode and the sampling mode (1 bilinear).
void Graphics_D3D11_DrawAlphaFlags(unsigned flags, int blendMode, int samplingMode, int* useAlphaChannel,
                                   int* useTransColor);

// The draw settings of the next draws with their textures.
struct D3D11_DRAW_SETTINGS_STATE {
  D3D11_DRAW_SETTINGS Settings;
  int BlendCustom[7];
  int KeepTargetAlpha;
  ID3D11Texture2D* Texture;
  ID3D11ShaderResourceView* TextureView;
  ID3D11Texture2D* BlendTexture;
  ID3D11ShaderResourceView* BlendTextureView;
  float BlendTexWidth, BlendTexHeight, BlendTexInvWidth, BlendTexInvHeight;
  int IgnoreTextureAlpha;
  int PixelSwitch;
  int ShaderDirty;
  int TextureChanged;
  unsigned LastPrepFlags;
  ID3D11PixelShader* BoundPixelShader;  // the standard 2D shader bound last
};
extern D3D11_DRAW_SETTINGS_STATE g_D3D11DrawSettings;

// Setters of the draw settings: equal values return at once, others draw
// out the batch first; -1 without a device.
int Graphics_D3D11_SetDrawTexture(ID3D11Texture2D* texture, ID3D11ShaderResourceView* view);
int Graphics_D3D11_SetDrawBlendTexture(ID3D11Texture2D* texture, ID3D11ShaderResourceView* view, int width, int height);
int Graphics_D3D11_SetDrawBlendParam(int mode, const int* values);
int Graphics_D3D11_SetDrawAlphaTest(int mode, int reference);
int Graphics_D3D11_SetDrawBlendMode(int blendMode, const int custom[7], int transColor, int alphaChannel);
// The switches: ignore the texture colour, ignore the texture alpha (3D
// shaders), the pixel-constant switch, keep the target's alpha.
int Graphics_D3D11_SetDrawIgnoreColor(int flag);
int Graphics_D3D11_SetDrawIgnoreTextureAlpha(int flag);
int Graphics_D3D11_SetDrawPixelSwitch(int flag);
int Graphics_D3D11_SetDrawKeepTargetAlpha(int flag);
// The start values of the draw settings (no textures, default alpha test).
void Graphics_D3D11_DrawSettings_Reset();
// Binds the chosen textures, alpha test, factor colour, blend state and
// pixel shader, and rewinds the batch to the chosen vertex type.
int Graphics_D3D11_ApplyDrawSettings();

// Preparation flags of a draw.
constexpr unsigned D3D11_PREP_TRANS = 0x1, D3D11_PREP_INTEGER_COORDS = 0x2, D3D11_PREP_FOG = 0x80,
                   D3D11_PREP_KEEP_SETTINGS = 0x100, D3D11_PREP_LIGHTING = 0x200, D3D11_PREP_SPECULAR = 0x400,
                   D3D11_PREP_DEPTH_3D = 0x800, D3D11_PREP_ADDRESS_MODES = 0x1000, D3D11_PREP_CULL = 0x4000,
                   D3D11_PREP_IMAGE = 0x8000, D3D11_PREP_ALPHA_CHANNEL = 0x10000, D3D11_PREP_TRANS_COLOR = 0x20000;
// Brings the device state in line with the front end's draw state for a
// draw with the preparation flags.
void Graphics_D3D11_PrepareDraw(unsigned flags);
// What a draw calls: the preparation when the draw state or the device
// state changed or the flags differ from the last ones, then the batch
// colour of the current blend and brightness.
void Graphics_D3D11_PrepareDrawIfNeeded(unsigned flags);
// After a device restore or screen-mode change: every draw setting and the
// cached device state sent again; -1 without a device.
int Graphics_D3D11_RefreshDrawSettings();

// ---- Primitives ----------------------------------------------------------

// What the primitives share: their vertex, their colour (the colour times
// the brightness, the blend parameter as alpha, in the device's byte
// order) and the preparation of untextured drawing (false without a device
// or when untextured vertices are not wanted).
struct D3D11_VERTEX_NOTEX_2D {
  float x, y, z, rhw;
  DWORD color;
};
static_assert(sizeof(D3D11_VERTEX_NOTEX_2D) == 20);
DWORD Graphics_D3D11_PrimitiveColor(DWORD color);
bool Graphics_D3D11_PreparePrimitive();

// ---- Image draws ---------------------------------------------------------
// Graphics_D3D11_RenderImageQuad with whole-pixel corners, the form a blend
// graph draws with.
int Graphics_D3D11_RenderImageQuadBlend(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                        GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans);
// One tile onto a quadrangle (corners as x, y pairs, image corner order): a
// parallelogram as two batched triangles, anything else as an 8 x 8 vertex
// grid drawn at once.  `twoTriangles` other than 0 skips the test.
void Graphics_D3D11_RenderTileQuad(const float corners[4][2], const GRAPH_TEXTURE_DRAW_ENTRY& tile, int twoTriangles);

}  // namespace ViRer
