// The DXGI formats the renderer knows, what GL supports of them, the vertex
// semantics' input locations, and the module's entry points.
#include <cstring>
#include <iterator>
#include <set>

#include "platform/d3d11/D3D11_Internal.h"
#include "platform/module/Module.h"

namespace {

// Translates DXGI formats to their GL forms, answers the device's format and sample-count queries,
// and assigns input locations to vertex semantics. Both queries look the format up in one table
// first and fail if it is absent or has been marked as refused; only then do they ask GL. The
// refused formats, maximum feature level, lost flag and state-failure flag are process-wide
// settings shared by all devices, and one reset restores them. The deletion and call counters
// defined here are shared in the same way.
const D3D11FormatInfo kFormats[] = {
    {DXGI_FORMAT_R32G32B32A32_FLOAT, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, false},
    {DXGI_FORMAT_R32G32B32_FLOAT, GL_RGB32F, GL_RGB, GL_FLOAT, 12, false, false},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false, false},
    {DXGI_FORMAT_R16G16B16A16_UNORM, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, false, false},
    {DXGI_FORMAT_R32G32_FLOAT, GL_RG32F, GL_RG, GL_FLOAT, 8, false, false},
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false},
    {DXGI_FORMAT_R8G8B8A8_UNORM, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false},
    {DXGI_FORMAT_R8G8B8A8_UINT, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, false, false},
    {DXGI_FORMAT_R16G16_FLOAT, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, false, false},
    {DXGI_FORMAT_R16G16_UNORM, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, false, false},
    {DXGI_FORMAT_R32_TYPELESS, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false, true},
    {DXGI_FORMAT_D32_FLOAT, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false, true},
    {DXGI_FORMAT_R32_FLOAT, GL_R32F, GL_RED, GL_FLOAT, 4, false, false},
    {DXGI_FORMAT_R24G8_TYPELESS, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true},
    {DXGI_FORMAT_D24_UNORM_S8_UINT, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true},
    {DXGI_FORMAT_R24_UNORM_X8_TYPELESS, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true},
    {DXGI_FORMAT_R8G8_UNORM, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false, false},
    {DXGI_FORMAT_R16_TYPELESS, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, true},
    {DXGI_FORMAT_R16_FLOAT, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, false, false},
    {DXGI_FORMAT_D16_UNORM, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, true},
    {DXGI_FORMAT_R16_UNORM, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, false, false},
    {DXGI_FORMAT_R8_UNORM, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false},
    {DXGI_FORMAT_BC1_UNORM, 0x83F1 /* S3TC DXT1 RGBA */, 0, 0, 8, true, false},
    {DXGI_FORMAT_BC2_UNORM, 0x83F2 /* S3TC DXT3 */, 0, 0, 16, true, false},
    {DXGI_FORMAT_BC3_UNORM, 0x83F3 /* S3TC DXT5 */, 0, 0, 16, true, false},
    {DXGI_FORMAT_B5G6R5_UNORM, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false, false},
    {DXGI_FORMAT_B5G5R5A1_UNORM, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false},
    {DXGI_FORMAT_B8G8R8A8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false},
    {DXGI_FORMAT_B8G8R8X8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false},
    {DXGI_FORMAT_BC7_UNORM, GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, 16, true, false},
    {DXGI_FORMAT_BC7_UNORM_SRGB, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 0, 0, 16, true, false},
    {DXGI_FORMAT_B4G4R4A4_UNORM, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false, false},
};

std::set<int> g_RefusedFormats;
D3D_FEATURE_LEVEL g_MaxFeatureLevel = D3D_FEATURE_LEVEL_11_1;
bool g_DeviceLost = false;

}  // namespace

// The result points into the static table, so it stays valid and is not to be freed; null means
// the format has no entry.
const D3D11FormatInfo* D3D11_FindFormat(DXGI_FORMAT format) {
  for (const D3D11FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

// Block formats round up to whole 4x4 blocks: a BC1 row 5 texels wide takes (5 + 3) / 4 = 2 blocks
// of 8 bytes, 16 in all. Other rows are tightly packed, so 5 RGBA8 texels take 20 bytes.
UINT D3D11_RowPitch(const D3D11FormatInfo* info, UINT width) {
  if (info->compressed) return ((width + 3) / 4) * info->bytesPerPixel;
  return width * info->bytesPerPixel;
}

// Covers one layer or slice: a 5 x 5 BC3 image has 2 block rows of 32 bytes, 64 in all.
UINT D3D11_ImageSize(const D3D11FormatInfo* info, UINT width, UINT height) {
  UINT rows = info->compressed ? (height + 3) / 4 : height;
  return D3D11_RowPitch(info, width) * rows;
}

bool D3D11_IsFormatRefused(DXGI_FORMAT format) { return g_RefusedFormats.count(format) != 0; }
// Refusals are not counted: one call with false undoes any number with true.
void D3D11_SetFormatRefused(DXGI_FORMAT format, bool refused) {
  if (refused)
    g_RefusedFormats.insert(format);
  else
    g_RefusedFormats.erase(format);
}
// Read when a device is created, so existing devices keep the level they were granted.
void D3D11_SetMaxFeatureLevel(D3D_FEATURE_LEVEL level) { g_MaxFeatureLevel = level; }
D3D_FEATURE_LEVEL D3D11_MaxFeatureLevel() { return g_MaxFeatureLevel; }
// Every device then reports DXGI_ERROR_DEVICE_REMOVED as its removal reason until the flag is
// cleared.
void D3D11_SetDeviceLost(bool lost) { g_DeviceLost = lost; }
bool D3D11_IsDeviceLost() { return g_DeviceLost; }

namespace {
bool g_StateCreationFails = false;
}
void D3D11_SetStateCreationFails(bool fails) { g_StateCreationFails = fails; }
bool D3D11_StateCreationFails() { return g_StateCreationFails; }

std::uint64_t g_D3D11TextureDeletions = 0;
std::uint64_t g_D3D11ObjectDeletions = 0;
unsigned long long g_D3D11ContextCalls = 0;
unsigned long long D3D11_ContextCallCount() { return g_D3D11ContextCalls; }

// The deletion counters are left alone: set back, they could match a value remembered earlier and
// make a stale GL name look current.
void D3D11_ResetTestHooks() {
  g_DeviceLost = false;
  g_StateCreationFails = false;
  g_RefusedFormats.clear();
  g_MaxFeatureLevel = D3D_FEATURE_LEVEL_11_1;
}

// `*support` is zeroed before the format checks, so a failed query leaves no bits set.
HRESULT D3D11Device::CheckFormatSupport(DXGI_FORMAT format, UINT* support) {
  if (!support) return E_INVALIDARG;
  *support = 0;
  const D3D11FormatInfo* info = D3D11_FindFormat(format);
  if (!info || !info->internalFormat || D3D11_IsFormatRefused(format)) return E_FAIL;
  if (!GLRenderer_FormatQuery(info->internalFormat, GL_INTERNALFORMAT_SUPPORTED)) return E_FAIL;
  UINT bits = D3D11_FORMAT_SUPPORT_TEXTURE2D;
  if (!info->depth) bits |= D3D11_FORMAT_SUPPORT_TEXTURE3D | D3D11_FORMAT_SUPPORT_TEXTURECUBE;
  // Block formats stop at the texture bits, since they cannot be rendered to; the multisample bits
  // in turn need a renderable format.
  if (!info->compressed && GLRenderer_FormatQuery(info->internalFormat, GL_FRAMEBUFFER_RENDERABLE)) {
    bits |= info->depth ? D3D11_FORMAT_SUPPORT_DEPTH_STENCIL
                        : (D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_BLENDABLE);
    if (GLRenderer_MaxSamples(info->internalFormat) > 1)
      bits |= D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET | D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE;
  }
  *support = bits;
  return S_OK;
}

// At most one quality level is reported. A known format with an unsupported sample count still
// returns S_OK, with `*levels` at 0.
HRESULT D3D11Device::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT count, UINT* levels) {
  if (!levels) return E_INVALIDARG;
  *levels = 0;
  const D3D11FormatInfo* info = D3D11_FindFormat(format);
  if (!info || !info->internalFormat || info->compressed || D3D11_IsFormatRefused(format)) return E_FAIL;
  // A single sample needs no multisample support, so GL is not asked.
  if (count == 1) {
    *levels = 1;
    return S_OK;
  }
  GLint sampleCounts[16] = {};
  GLint number = 0;
  glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, info->internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &number);
  // The clamped number is also the size passed to the next query, so GL writes no more than the
  // array holds.
  if (number > 16) number = 16;
  glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, info->internalFormat, GL_SAMPLES, number, sampleCounts);
  // If GL lists 8, 4 and 2, a count of 4 gives one level and a count of 3 gives none.
  for (GLint i = 0; i < number; ++i)
    if (static_cast<UINT>(sampleCounts[i]) == count) *levels = 1;
  return S_OK;
}

// GL offers 16 input locations; the blend indices and weights share those of
// TEXCOORD 2 to 5, which no vertex record uses together with them.
int D3D11_SemanticLocation(const char* name, UINT index) {
  struct Semantic {
    const char* name;
    int first;
    UINT count;
  };
  static const Semantic kSemantics[] = {
      {"POSITION", 0, 2}, {"NORMAL", 2, 1},    {"COLOR", 3, 2},        {"TEXCOORD", 5, 8},
      {"TANGENT", 13, 1}, {"BINORMAL", 14, 1}, {"BLENDINDICES", 7, 2}, {"BLENDWEIGHT", 9, 2},
  };
  if (!name) return -1;
  // TEXCOORD 3 gives 5 + 3 = 8, the same location as BLENDINDICES 1, while TEXCOORD 8 is past its
  // count and gives -1. The comparison is case-sensitive, so "texcoord" gives -1 as well.
  for (const Semantic& semantic : kSemantics)
    if (std::strcmp(semantic.name, name) == 0) return index < semantic.count ? semantic.first + int(index) : -1;
  return -1;
}

// The Query methods tell interfaces apart by these values alone, so they must stay distinct.
const IID IID_ID3D11Device = {0x6a3d1100, 0x0001, 0x4d11, {0x90, 0, 0, 0, 0, 0, 0, 0x01}};
const IID IID_ID3D11Texture2D = {0x6a3d1100, 0x0002, 0x4d11, {0x90, 0, 0, 0, 0, 0, 0, 0x02}};
const IID IID_ID3D11Resource = {0x6a3d1100, 0x0003, 0x4d11, {0x90, 0, 0, 0, 0, 0, 0, 0x03}};

const PlatformModuleExport* D3D11_ModuleExports(std::size_t* count) {
  // Static, because the caller gets a pointer to the array itself; the count follows from its size
  // when entries are added.
  static const PlatformModuleExport kExports[] = {
      {"d3d11.dll", "D3D11CreateDevice", PlatformModule_Proc(&D3D11CreateDevice)},
  };
  *count = std::size(kExports);
  return kExports;
}
