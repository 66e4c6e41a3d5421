// The Direct3D 9 vertex declarations, built from their element lists.
#include "Source/Library/Main/Windows/VrGraphicsD3D9_VertexDecl.h"

#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

namespace {

// Vertex layouts are kept here as compact element tables and turned into Direct3D 9 declarations
// held in the shared GD3D9 slots. A fixed index or a bump, skinning and extra-set combination
// selects a table, Declaration expands it and adds the end marker, and the create function hands
// the result to the device. Creation releases the old declarations first, so it can be repeated.
// The byte offsets are written by hand and must match the vertex data that is drawn with them.
struct Element {
  // Bytes from the start of the vertex.
  WORD offset;
  BYTE type, usage, index;
};

// The offsets below follow from these sizes: F2 takes 8 bytes, F3 12, F4 16, and COLOR and UB4 4
// each.
constexpr BYTE F2 = D3DDECLTYPE_FLOAT2, F3 = D3DDECLTYPE_FLOAT3, F4 = D3DDECLTYPE_FLOAT4;
constexpr BYTE COLOR = D3DDECLTYPE_D3DCOLOR, UB4 = D3DDECLTYPE_UBYTE4;
constexpr BYTE POS = D3DDECLUSAGE_POSITION, NRM = D3DDECLUSAGE_NORMAL, COL = D3DDECLUSAGE_COLOR;
constexpr BYTE TEX = D3DDECLUSAGE_TEXCOORD, TAN = D3DDECLUSAGE_TANGENT, BIN = D3DDECLUSAGE_BINORMAL;
constexpr BYTE BI = D3DDECLUSAGE_BLENDINDICES, BW = D3DDECLUSAGE_BLENDWEIGHT;

// The offsets run without gaps: 16 bytes of position, 4 of color and 8 of texture coordinates make
// a 28-byte vertex.
const std::vector<Element> kVertex2D = {{0, F4, POS, 0}, {16, COLOR, COL, 0}, {20, F2, TEX, 0}};
const std::vector<Element> kNoTex2D = {{0, F4, POS, 0}, {16, COLOR, COL, 0}};
const std::vector<Element> kBlendTex2D = {
    {0, F4, POS, 0}, {16, COLOR, COL, 0}, {20, COLOR, COL, 1}, {24, F2, TEX, 0}, {32, F2, TEX, 1}};
const std::vector<Element> kNoTex3D = {{0, F3, POS, 0}, {12, COLOR, COL, 0}};
const std::vector<Element> kVertex3DSimple = {{0, F3, POS, 0}, {12, COLOR, COL, 0}, {16, F2, TEX, 0}};
const std::vector<Element> kVertex3D = {{0, F3, POS, 0},     {12, F3, NRM, 0}, {24, COLOR, COL, 0},
                                        {28, COLOR, COL, 1}, {32, F2, TEX, 0}, {40, F2, TEX, 1}};
// POSITION appears twice, told apart by usage index: the F3 at 0 is index 0 and the F4 at 12 is
// index 1. The last set starts at 80, so the vertex ends at 88.
const std::vector<Element> kVertex3DShader = {{0, F3, POS, 0},     {12, F4, POS, 1}, {28, F3, NRM, 0},
                                              {40, F3, TAN, 0},    {52, F3, BIN, 0}, {64, COLOR, COL, 0},
                                              {68, COLOR, COL, 1}, {72, F2, TEX, 0}, {80, F2, TEX, 1}};

// Position and color fill the first 20 bytes, then each F2 set adds 8: set 0 lies at 20, set 7 at
// 76, and the vertex ends at 84.
std::vector<Element> EightTextureSets() {
  std::vector<Element> elements = {{0, F4, POS, 0}, {16, COLOR, COL, 0}};
  for (BYTE m = 0; m < 8; ++m) elements.push_back({WORD(20 + 8 * m), F2, TEX, m});
  return elements;
}

// After the position, by bump and skinning, with where the extra sets start.
struct ModelLayout {
  std::vector<Element> elements;
  // Must equal the end of the last listed element; without bump or skinning the second color is at
  // 28 and 4 bytes long, giving 32.
  WORD extraStart;
};
// Skinning 1 adds one group of four blend indices and weights, skinning 2 adds two groups. Bump 1
// puts tangent and binormal before the normal, which moves what follows by 24 bytes, for example
// extraStart from 52 to 76.
const ModelLayout kModelLayouts[2][3] = {
    {{{{12, F3, NRM, 0}, {24, COLOR, COL, 0}, {28, COLOR, COL, 1}}, 32},
     {{{12, UB4, BI, 0}, {16, F4, BW, 0}, {32, F3, NRM, 0}, {44, COLOR, COL, 0}, {48, COLOR, COL, 1}}, 52},
     {{{12, UB4, BI, 0},
       {16, UB4, BI, 1},
       {20, F4, BW, 0},
       {36, F4, BW, 1},
       {52, F3, NRM, 0},
       {64, COLOR, COL, 0},
       {68, COLOR, COL, 1}},
      72}},
    {{{{12, F3, TAN, 0}, {24, F3, BIN, 0}, {36, F3, NRM, 0}, {48, COLOR, COL, 0}, {52, COLOR, COL, 1}}, 56},
     {{{12, UB4, BI, 0},
       {16, F4, BW, 0},
       {32, F3, TAN, 0},
       {44, F3, BIN, 0},
       {56, F3, NRM, 0},
       {68, COLOR, COL, 0},
       {72, COLOR, COL, 1}},
      76},
     {{{12, UB4, BI, 0},
       {16, UB4, BI, 1},
       {20, F4, BW, 0},
       {36, F4, BW, 1},
       {52, F3, TAN, 0},
       {64, F3, BIN, 0},
       {76, F3, NRM, 0},
       {88, COLOR, COL, 0},
       {92, COLOR, COL, 1}},
      96}},
};

// Places all elements in stream 0. The end marker is needed because the device receives only a
// pointer, with no element count.
std::vector<D3DVERTEXELEMENT9> Declaration(const std::vector<Element>& elements) {
  std::vector<D3DVERTEXELEMENT9> out;
  for (const Element& e : elements) out.push_back({0, e.offset, e.type, D3DDECLMETHOD_DEFAULT, e.usage, e.index});
  out.push_back(D3DDECL_END_ELEMENT);
  return out;
}

IDirect3DVertexDeclaration9** FixedSlot(int index) { return &GD3D9.FixedDeclarations[index]; }
IDirect3DVertexDeclaration9** ModelSlot(int bump, int skinning, int sets) {
  return &GD3D9.ModelDeclarations[bump][skinning][sets];
}

// Clearing the slot makes a second call skip Release, and leaves it empty for the next creation.
void ReleaseSlot(IDirect3DVertexDeclaration9** slot) {
  if (*slot) (*slot)->Release();
  *slot = nullptr;
}

}  // namespace

// Several indices share one layout, such as 0 with 2 and 7 with 10, yet each gets its own
// declaration object in its own slot.
std::vector<D3DVERTEXELEMENT9> Graphics_D3D9_FixedDeclarationElements(int index) {
  switch (index) {
    case 0:
    case 2: return Declaration(kVertex2D);
    case 1: return Declaration(kNoTex2D);
    case 3:
    case 4: return Declaration(kBlendTex2D);
    case 5: return Declaration(kNoTex3D);
    case 6: return Declaration(kVertex3DSimple);
    case 7:
    case 10: return Declaration(kVertex3D);
    case 8:
    case 11: return Declaration(kVertex3DShader);
    case 9: return Declaration(EightTextureSets());
  }
  // An index outside 0..11 gives a list without even the end marker, so its data must not go to
  // the device.
  return {};
}

// The arguments index the table unchecked: bump must be 0 or 1 and skinning 0 to 2.
std::vector<D3DVERTEXELEMENT9> Graphics_D3D9_ModelDeclarationElements(int bump, int skinning, int extraSets) {
  const ModelLayout& layout = kModelLayouts[bump][skinning];
  std::vector<Element> elements = {{0, F3, POS, 0}};
  elements.insert(elements.end(), layout.elements.begin(), layout.elements.end());
  // Extra sets are F4, hence the step of 16: with bump 1 and skinning 2, set 0 is at 96 and set 2
  // at 128.
  for (BYTE m = 0; m < extraSets; ++m) elements.push_back({WORD(layout.extraStart + 16 * m), F4, TEX, m});
  return Declaration(elements);
}

int Graphics_D3D9_CreateVertexDeclarations() {
  // Empties the slots first, since creating over a filled slot would lose the only pointer kept
  // there.
  Graphics_D3D9_ReleaseVertexDeclarations();
  for (int bump = 0; bump < 2; ++bump)
    for (int skinning = 0; skinning < 3; ++skinning)
      for (int sets = 0; sets < 9; ++sets)
        D3D9Dev_CreateVertexDeclaration(Graphics_D3D9_ModelDeclarationElements(bump, skinning, sets).data(),
                                        ModelSlot(bump, skinning, sets));
  for (int index = 0; index < D3D9_FIXED_DECLARATION_NUM; ++index)
    D3D9Dev_CreateVertexDeclaration(Graphics_D3D9_FixedDeclarationElements(index).data(), FixedSlot(index));
  return 0;
}

// Does nothing without a device. Otherwise both shader states are reset before the first
// declaration is released, and the slots end up null.
int Graphics_D3D9_ReleaseVertexDeclarations() {
  if (!GD3D9.Device) return 0;
  Graphics_D3D9_State_ResetVertexShader(0);
  Graphics_D3D9_State_ResetPixelShader(0);
  for (int bump = 0; bump < 2; ++bump)
    for (int skinning = 0; skinning < 3; ++skinning)
      for (int sets = 0; sets < 9; ++sets) ReleaseSlot(ModelSlot(bump, skinning, sets));
  for (int index = 0; index < D3D9_FIXED_DECLARATION_NUM; ++index) ReleaseSlot(FixedSlot(index));
  return 0;
}

}  // namespace ViRer
