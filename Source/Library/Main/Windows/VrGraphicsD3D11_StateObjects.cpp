// The device state objects made from the cached descriptions: shared ones
// from per-kind tables for the common descriptions, private ones otherwise.
#include <cfloat>

#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrLog.h"

namespace ViRer {

namespace {

// Turns the cached sampler, rasterizer, depth-stencil and blend descriptions into Direct3D 11
// state objects and binds them to the device context. An Apply function stops early unless its
// dirty flag or ForceRefresh is set; otherwise it drops the old pointer, finds or creates an
// object and binds it. Common descriptions are packed into an index of a table that keeps the
// object for reuse, while uncommon samplers, rasterizers and blends get a private object owned by
// the bound slot. The private flag decides who releases: ForgetBound frees private objects,
// ReleaseTable the shared ones.
D3D11_STATE_CACHE& S() { return GD3D11.State; }

constexpr int Z = D3D11_BLEND_ZERO, O = D3D11_BLEND_ONE, SC = D3D11_BLEND_SRC_COLOR, ISC = D3D11_BLEND_INV_SRC_COLOR,
              SA = D3D11_BLEND_SRC_ALPHA, ISA = D3D11_BLEND_INV_SRC_ALPHA, DA = D3D11_BLEND_DEST_ALPHA,
              IDA = D3D11_BLEND_INV_DEST_ALPHA, DC = D3D11_BLEND_DEST_COLOR, IDC = D3D11_BLEND_INV_DEST_COLOR,
              SAS = D3D11_BLEND_SRC_ALPHA_SAT;
constexpr int ADD = D3D11_BLEND_OP_ADD, REV = D3D11_BLEND_OP_REV_SUBTRACT;

// The front end's numbering of custom blend factors and operations.
constexpr int kCustomFactors[11] = {Z, O, SC, ISC, SA, ISA, DC, IDC, DA, IDA, SAS};
constexpr int kCustomOperations[5] = {D3D11_BLEND_OP_ADD, D3D11_BLEND_OP_SUBTRACT, D3D11_BLEND_OP_REV_SUBTRACT,
                                      D3D11_BLEND_OP_MIN, D3D11_BLEND_OP_MAX};

// Packs the sparse filter codes into classes 0 to 17 so that the sampler table stays dense; code
// 85, for example, is class 8. The lookup table is filled on the first call, and a filter outside
// 0 to 255 gives class 0 instead of reading past it.
int FilterClass(int filter) {
  static const int kCodes[18] = {0, 1, 4, 5, 16, 17, 20, 21, 85, 128, 129, 132, 133, 144, 145, 148, 149, 213};
  if (!S().FilterClassTableReady) {
    for (int& entry : S().FilterClassTable) entry = 0;
    for (int i = 0; i < 18; ++i) S().FilterClassTable[kCodes[i]] = i;
    S().FilterClassTableReady = 1;
  }
  return filter >= 0 && filter < 256 ? S().FilterClassTable[filter] : 0;
}

// Only 1, 2 and 16 have a class. The -1 for other values makes SharedSampler refuse the
// description, so it never reaches SamplerIndex.
int AnisotropyClass(UINT anisotropy) { return anisotropy == 1 ? 0 : anisotropy == 2 ? 1 : anisotropy == 16 ? 2 : -1; }

// SamplerIndex encodes only filter, address modes and anisotropy. The remaining fields must
// therefore hold one fixed value each, or two different descriptions would share an entry. The
// address checks keep each mode within its six places in the index.
bool SharedSampler(const D3D11_SAMPLER_DESC& desc) {
  return desc.MipLODBias == 0.0f && AnisotropyClass(desc.MaxAnisotropy) >= 0 &&
         desc.ComparisonFunc == D3D11_COMPARISON_ALWAYS && desc.BorderColor[0] == 0.0f && desc.BorderColor[1] == 0.0f &&
         desc.BorderColor[2] == 0.0f && desc.BorderColor[3] == 0.0f && desc.MinLOD == -FLT_MAX &&
         desc.MaxLOD == FLT_MAX && desc.AddressU >= 0 && desc.AddressU < 6 && desc.AddressV >= 0 && desc.AddressV < 6 &&
         desc.AddressW >= 0 && desc.AddressW < 6;
}

// A mixed-radix number: 3 anisotropy classes, then 6 modes for each of W, V and U, so one filter
// class spans 6 * 6 * 6 * 3 = 648 entries. Filter 85 with all address modes 1 and anisotropy 16
// gives 8 * 648 + 108 + 18 + 3 + 2 = 5315. Call it only after SharedSampler has accepted the
// description.
int SamplerIndex(const D3D11_SAMPLER_DESC& desc) {
  return FilterClass(desc.Filter) * 648 + desc.AddressU * 108 + desc.AddressV * 18 + desc.AddressW * 3 +
         AnisotropyClass(desc.MaxAnisotropy);
}

D3D11_BLEND_DESC BlendDescOfMode(int mode, int keepDestAlpha) {
  D3D11_BLEND_DESC desc{};
  const int* row = D3D11_BLEND_MODE_TABLE[mode];
  for (D3D11_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget) {
    target = {row[1], row[2], row[3], row[4], row[5], row[6], row[7], BYTE(row[8])};
    // Source times zero plus destination times one leaves the target's alpha as it was, while the
    // colour still blends by the row.
    if (keepDestAlpha) {
      target.SrcBlendAlpha = Z;
      target.DestBlendAlpha = O;
      target.BlendOpAlpha = ADD;
    }
  }
  return desc;
}

// CustomBlend holds the enable flag, then two factors and an operation for colour, then the same
// for alpha. A colour part of 4, 5, 0 becomes SA, ISA, add. Factors must be 0 to 10 and operations
// 0 to 4, because they index the tables directly.
D3D11_BLEND_DESC CustomBlendDesc() {
  const int* c = S().CustomBlend;
  D3D11_BLEND_DESC desc{};
  for (D3D11_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget)
    target = {c[0],
              kCustomFactors[c[1]],
              kCustomFactors[c[2]],
              kCustomOperations[c[3]],
              kCustomFactors[c[4]],
              kCustomFactors[c[5]],
              kCustomOperations[c[6]],
              0xF};
  return desc;
}

// Takes the shared object of a table entry, creating it on first use.
template <class Object, class Desc>
Object* SharedObject(Object*& entry, const Desc& desc, int (*create)(const Desc*, Object**)) {
  // A failed create leaves the entry null, so the next request for it tries again.
  if (!entry && create(&desc, &entry) != S_OK) entry = nullptr;
  return entry;
}

// Clears a bound pointer and releases the object only if the flag says the slot owns it. A shared
// object stays alive because its reference belongs to the table. A null flag pointer means the
// kind has no private objects.
template <class Object>
void ForgetBound(Object*& bound, int* privateFlag, int (*release)(Object*)) {
  if (privateFlag && *privateFlag && bound) release(bound);
  bound = nullptr;
  if (privateFlag) *privateFlag = 0;
}

// Nulling each entry lets SharedObject create it afresh later.
template <class Object, std::size_t N>
void ReleaseTable(Object* (&table)[N], int (*release)(Object*)) {
  for (Object*& entry : table) {
    if (entry) release(entry);
    entry = nullptr;
  }
}

}  // namespace

// One row per blend mode. Columns 1 to 8 follow the field order of D3D11_RENDER_TARGET_BLEND_DESC,
// which BlendDescOfMode relies on. Row 16, for example, uses SA, O and REV: destination minus
// source times source alpha.
const int D3D11_BLEND_MODE_TABLE[33][10] = {
    {0, 0, O, Z, ADD, O, Z, ADD, 0xF, 1},        {0, 1, SA, ISA, ADD, SA, ISA, ADD, 0xF, 1},
    {0, 1, SA, O, ADD, SA, O, ADD, 0xF, 1},      {0, 1, IDC, Z, ADD, IDA, Z, ADD, 0xF, 1},
    {0, 1, Z, SC, ADD, Z, SA, ADD, 0xF, 0},      {0, 1, SA, O, ADD, SA, O, ADD, 0xF, 1},
    {0, 0, O, Z, ADD, O, Z, ADD, 0xF, 1},        {0, 0, O, Z, ADD, O, Z, ADD, 0xF, 1},
    {0, 1, Z, O, ADD, Z, O, ADD, 0xF, 0},        {0, 1, IDC, Z, ADD, IDA, Z, ADD, 0xF, 0},
    {2, 1, SA, ISA, ADD, SA, ISA, ADD, 0xF, 1},  {1, 1, Z, SC, ADD, Z, SA, ADD, 0xF, 1},
    {3, 1, SA, ISA, ADD, SA, ISA, ADD, 0xF, 1},  {3, 1, SA, O, ADD, SA, O, ADD, 0xF, 1},
    {0, 1, O, Z, ADD, O, Z, ADD, 0xF, 0},        {0, 1, O, ISA, ADD, O, ISA, ADD, 0xF, 0},
    {0, 1, SA, O, REV, SA, O, REV, 0xF, 1},      {4, 1, O, ISA, ADD, O, ISA, ADD, 0xF, 1},
    {4, 1, O, O, ADD, O, O, ADD, 0xF, 1},        {4, 1, O, O, REV, O, O, REV, 0xF, 1},
    {5, 1, O, ISA, ADD, O, ISA, ADD, 0xF, 1},    {6, 1, O, ISA, ADD, O, ISA, ADD, 0xF, 1},
    {6, 1, O, O, ADD, O, O, ADD, 0xF, 1},        {0, 1, Z, Z, ADD, Z, Z, ADD, 0xF, 0},
    {0, 1, O, ISA, ADD, O, ISA, ADD, 0xF, 0},    {0, 1, O, O, ADD, Z, O, ADD, 0xF, 0},
    {0, 1, DC, ISA, ADD, Z, O, ADD, 0xF, 0},     {0, 1, Z, ISC, ADD, Z, ISA, ADD, 0xF, 0},
    {0, 1, SA, ISA, ADD, O, ISA, ADD, 0xF, 0},   {0, 1, SA, O, ADD, O, O, ADD, 0xF, 0},
    {0, 1, DC, ISA, ADD, ISA, ISA, ADD, 0xF, 0}, {0, 1, O, ISC, ADD, ISC, ISC, ADD, 0xF, 0},
    {0, 1, SA, ISA, ADD, SA, ISA, ADD, 0xF, 0},
};

int Graphics_D3D11_State_ApplySamplerStates() {
  D3D11_STATE_CACHE& cache = S();
  FilterClass(0);
  if (!cache.AnySamplerDirty && !cache.ForceRefresh) return 0;
  cache.AnySamplerDirty = 0;
  int run = 0;
  // Neighbouring rebuilt slots are bound with one call. If only slots 2 to 4 are dirty, j = 5 ends
  // the run and binds 3 samplers from slot 2. The extra pass at j = 16 flushes a run that reaches
  // slot 15.
  for (int j = 0; j <= 16; ++j) {
    bool rebuild = j < 16 && (cache.SamplerDirty[j] || cache.ForceRefresh);
    if (!rebuild) {
      if (run > 0) D3D11Ctx_PSSetSamplers(UINT(j - run), UINT(run), cache.Samplers + (j - run));
      run = 0;
      continue;
    }
    cache.SamplerDirty[j] = 0;
    ForgetBound(cache.Samplers[j], &cache.SamplerPrivate[j], &D3D11SamplerState_Release);
    const D3D11_SAMPLER_DESC& desc = cache.SamplerDesc[j];
    if (SharedSampler(desc)) {
      cache.Samplers[j] = SharedObject(cache.SamplerTable[SamplerIndex(desc)], desc, &D3D11Dev_CreateSamplerState);
      if (!cache.Samplers[j]) {
        WriteLogUTF16LE(u"ID3D11SamplerState の作成に失敗しました　箇所２\n");
        return -1;
      }
    } else {
      if (D3D11Dev_CreateSamplerState(&desc, &cache.Samplers[j]) != S_OK) {
        cache.Samplers[j] = nullptr;
        WriteLogUTF16LE(u"ID3D11SamplerState の作成に失敗しました　箇所１\n");
        return -1;
      }
      cache.SamplerPrivate[j] = 1;
    }
    ++run;
  }
  return 0;
}

int Graphics_D3D11_State_ApplyRasterizerState() {
  D3D11_STATE_CACHE& cache = S();
  if (!cache.RasterizerDirty && !cache.ForceRefresh) return 0;
  cache.RasterizerDirty = 0;
  ForgetBound(cache.Rasterizer, &cache.RasterizerPrivate, &D3D11RasterizerState_Release);
  const D3D11_RASTERIZER_DESC& desc = cache.RasterizerDesc;
  // Depth bias is not part of the index, so only a bias of 0 may use the table.
  if (desc.DepthBias == 0) {
    // Cull mode 3, fill mode 3, depth clip on and multisample off give 48 + 12 + 2 = 62.
    int index =
        desc.CullMode * 16 + desc.FillMode * 4 + (desc.DepthClipEnable ? 2 : 0) + (desc.MultisampleEnable ? 1 : 0);
    // The range test comes first, so a bad index never touches the table.
    if (index < 0 || index >= 64 ||
        !SharedObject(cache.RasterizerTable[index], desc, &D3D11Dev_CreateRasterizerState)) {
      WriteLogUTF16LE(u"ID3D11RasterizerState の作成に失敗しました　箇所２\n");
      return -1;
    }
    cache.Rasterizer = cache.RasterizerTable[index];
  } else {
    if (D3D11Dev_CreateRasterizerState(&desc, &cache.Rasterizer) != S_OK) {
      cache.Rasterizer = nullptr;
      WriteLogUTF16LE(u"ID3D11RasterizerState の作成に失敗しました　箇所１\n");
      return -1;
    }
    cache.RasterizerPrivate = 1;
  }
  D3D11Ctx_RSSetState(cache.Rasterizer);
  return 0;
}

int Graphics_D3D11_State_ApplyDepthStencilState() {
  D3D11_STATE_CACHE& cache = S();
  if (!cache.DepthStencilDirty && !cache.ForceRefresh) return 0;
  cache.DepthStencilDirty = 0;
  const D3D11_DEPTH_STENCIL_DESC& desc = cache.DepthStencilDesc;
  // Depth on, write mask 1 and comparison 4 give 18 + 9 + 4 = 31.
  int index = (desc.DepthEnable ? 18 : 0) + (desc.DepthWriteMask == 1 ? 9 : 0) + desc.DepthFunc;
  // No release is needed here: depth-stencil objects always belong to the table.
  cache.DepthStencil = nullptr;
  if (index < 0 || index >= 36 ||
      !SharedObject(cache.DepthStencilTable[index], desc, &D3D11Dev_CreateDepthStencilState)) {
    WriteLogUTF16LE(u"ID3D11DepthStencilState の作成に失敗しました　箇所２\n");
    return -1;
  }
  cache.DepthStencil = cache.DepthStencilTable[index];
  D3D11Ctx_OMSetDepthStencilState(cache.DepthStencil, 0);
  return 0;
}

int Graphics_D3D11_State_ApplyBlendState() {
  D3D11_STATE_CACHE& cache = S();
  if (!cache.BlendDirty && !cache.ForceRefresh) return 0;
  cache.BlendDirty = 0;
  // Taken before ForgetBound clears the pointer. A private object is about to be released there,
  // so it cannot be put back and null is kept instead.
  ID3D11BlendState* previous = cache.BlendPrivate ? nullptr : cache.Blend;
  ForgetBound(cache.Blend, &cache.BlendPrivate, &D3D11BlendState_Release);
  int mode = cache.BlendModeIndex;
  if (mode >= 0 && mode < 32) {
    // Each mode has two entries, without and with destination alpha kept: mode 5 uses 10 and 11.
    int index = mode * 2 + (cache.KeepDestAlpha ? 1 : 0);
    if (!SharedObject(cache.BlendTable[index], BlendDescOfMode(mode, cache.KeepDestAlpha),
                      &D3D11Dev_CreateBlendState)) {
      // The device keeps the blend state it had.
      cache.Blend = previous;
      WriteLogUTF16LE(u"ID3D11BlendState の作成に失敗しました　箇所２\n");
      return -1;
    }
    cache.Blend = cache.BlendTable[index];
  } else {
    D3D11_BLEND_DESC desc = CustomBlendDesc();
    if (D3D11Dev_CreateBlendState(&desc, &cache.Blend) != S_OK) {
      cache.Blend = nullptr;
      WriteLogUTF16LE(u"ID3D11BlendState の作成に失敗しました　箇所３\n");
      return -1;
    }
    cache.BlendPrivate = 1;
  }
  D3D11Ctx_OMSetBlendState(cache.Blend, cache.BlendFactor, 0xFFFFFFFF);
  return 0;
}

// Bound pointers are dropped before the table is emptied, since a shared one would otherwise point
// at a released object. With the dirty flags cleared, the next apply does nothing until a flag or
// ForceRefresh is set.
int Graphics_D3D11_State_ReleaseSamplerStates() {
  D3D11_STATE_CACHE& cache = S();
  for (int i = 0; i < 16; ++i) {
    ForgetBound(cache.Samplers[i], &cache.SamplerPrivate[i], &D3D11SamplerState_Release);
    cache.SamplerDirty[i] = 0;
  }
  ReleaseTable(cache.SamplerTable, &D3D11SamplerState_Release);
  cache.AnySamplerDirty = 0;
  return 0;
}

int Graphics_D3D11_State_ReleaseRasterizerStates() {
  ForgetBound(S().Rasterizer, &S().RasterizerPrivate, &D3D11RasterizerState_Release);
  ReleaseTable(S().RasterizerTable, &D3D11RasterizerState_Release);
  S().RasterizerDirty = 0;
  return 0;
}

int Graphics_D3D11_State_ReleaseDepthStencilStates() {
  // The null flag tells ForgetBound to clear the pointer only; the table release below frees the
  // object.
  ForgetBound(S().DepthStencil, static_cast<int*>(nullptr), &D3D11DepthStencilState_Release);
  ReleaseTable(S().DepthStencilTable, &D3D11DepthStencilState_Release);
  S().DepthStencilDirty = 0;
  return 0;
}

int Graphics_D3D11_State_ReleaseBlendStates() {
  // Frees a custom blend object, which ReleaseTable could not find because it is in no table
  // entry.
  ForgetBound(S().Blend, &S().BlendPrivate, &D3D11BlendState_Release);
  ReleaseTable(S().BlendTable, &D3D11BlendState_Release);
  S().BlendDirty = 0;
  return 0;
}

}  // namespace ViRer
