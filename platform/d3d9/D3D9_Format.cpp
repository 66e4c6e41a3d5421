// The Direct3D 9 formats the renderer knows, what GL supports of them, the
// device capabilities, the test hooks, the live-object count and the
// module's entry points.
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/d3d9/D3D9_Internal.h"
#include "platform/module/Module.h"

namespace {

// These macros fill the `swizzle` field: which stored GL channel sampling returns as red, green,
// blue and alpha, in that order.
#define D3D9_RGBA \
  { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA }
// Forces alpha to 1, which the X formats need because several are stored in GL formats that do
// have an alpha channel.
#define D3D9_RGB1 \
  { GL_RED, GL_GREEN, GL_BLUE, GL_ONE }
#define D3D9_RG11 \
  { GL_RED, GL_GREEN, GL_ONE, GL_ONE }
#define D3D9_R111 \
  { GL_RED, GL_ONE, GL_ONE, GL_ONE }
#define D3D9_LUMINANCE \
  { GL_RED, GL_RED, GL_RED, GL_ONE }
// The two channels are stored as red and green, so luminance is repeated from red and alpha is
// taken from green.
#define D3D9_LUMINANCE_ALPHA \
  { GL_RED, GL_RED, GL_RED, GL_GREEN }
// The single stored channel is red; it moves to alpha and the colour reads as black.
#define D3D9_ALPHA \
  { GL_ZERO, GL_ZERO, GL_ZERO, GL_RED }

// Pixel layouts follow the formats' own bit order in memory (A8R8G8B8 is
// B, G, R, A bytes; R5G6B5 has red in the top bits), so CPU copies keep
// every bit.  The X formats read their unused bits back as stored and
// sample them as 1.
const D3D9FormatInfo kFormats[] = {
    {D3DFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, false, false, D3D9_RGB1},
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false, D3D9_RGBA},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false, D3D9_RGB1},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false, false, D3D9_RGB1},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, D3D9_RGB1},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, D3D9_RGBA},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false, false, D3D9_RGBA},
    {D3DFMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false, false, D3D9_RGB1},
    {D3DFMT_R3G3B2, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, 1, false, false, D3D9_RGB1},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false, D3D9_ALPHA},
    {D3DFMT_A8R3G3B2, 0, 0, 0, 2, false, false, D3D9_RGBA},
    {D3DFMT_A2B10G10R10, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, false, false, D3D9_RGBA},
    {D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, D3D9_RGBA},
    {D3DFMT_X8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, D3D9_RGB1},
    {D3DFMT_G16R16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, false, false, D3D9_RG11},
    {D3DFMT_A2R10G10B10, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, false, false, D3D9_RGBA},
    {D3DFMT_A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, false, false, D3D9_RGBA},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false, D3D9_LUMINANCE},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false, false, D3D9_LUMINANCE_ALPHA},
    {D3DFMT_V8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, 2, false, false, D3D9_RG11},
    {D3DFMT_L16, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, false, false, D3D9_LUMINANCE},
    {D3DFMT_D16_LOCKABLE, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, true, D3D9_RGBA},
    {D3DFMT_D32, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, true, D3D9_RGBA},
    {D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true, D3D9_RGBA},
    {D3DFMT_D24X8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, true, D3D9_RGBA},
    {D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, true, D3D9_RGBA},
    {D3DFMT_D32F_LOCKABLE, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false, true, D3D9_RGBA},
    {D3DFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, false, false, D3D9_R111},
    {D3DFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, false, false, D3D9_RG11},
    {D3DFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false, false, D3D9_RGBA},
    {D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, 4, false, false, D3D9_R111},
    {D3DFMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT, 8, false, false, D3D9_RG11},
    {D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, false, D3D9_RGBA},
    {D3DFMT_DXT1, 0x83F1 /* S3TC DXT1 RGBA */, 0, 0, 8, true, false, D3D9_RGBA},
    {D3DFMT_DXT2, 0x83F2 /* S3TC DXT3 */, 0, 0, 16, true, false, D3D9_RGBA},
    {D3DFMT_DXT3, 0x83F2, 0, 0, 16, true, false, D3D9_RGBA},
    {D3DFMT_DXT4, 0x83F3 /* S3TC DXT5 */, 0, 0, 16, true, false, D3D9_RGBA},
    {D3DFMT_DXT5, 0x83F3, 0, 0, 16, true, false, D3D9_RGBA},
};

// The variables from here to g_AdapterCalls are process-wide switches and counters for tests.
// D3D9_ResetTestHooks restores each of them, so a new one needs a line there too.
std::set<DWORD> g_RefusedFormats;
bool g_ObjectRefused = false;
bool g_ExDeviceRefused = false;
bool g_HardwareProcessingRefused = false;
bool g_DeviceLossPending = false;
bool g_BackBufferUnlockable = false;
// The starting versions and blend flag are repeated in D3D9_ResetTestHooks; change both places
// together.
DWORD g_VertexShaderVersion = D3DVS_VERSION(3, 0);
DWORD g_PixelShaderVersion = D3DPS_VERSION(3, 0);
bool g_BlendOp = true;
// Per format: the highest sample count offered and its quality levels.
std::map<DWORD, std::pair<DWORD, DWORD>> g_MultiSampleLevels;
UINT g_AdapterCount = 1;
// The key holds the method name as a std::string, so lookups compare the text and not the pointer
// passed in.
std::map<std::pair<std::string, UINT>, int> g_AdapterCalls;

// Gives the driver's limit capped at `ceiling`. With a ceiling of 8, a driver value of 4 gives 4
// and one of 32 gives 8. If the query leaves 0, the ceiling itself is returned.
DWORD GLLimit(GLenum name, DWORD ceiling) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value > 0 && DWORD(value) < ceiling ? DWORD(value) : ceiling;
}

}  // namespace

// Raised by the D3D9Object constructor and lowered by its destructor, so an object that is still
// referenced keeps it above zero.
long g_D3D9LiveObjects = 0;
long D3D9_LiveObjectCount() { return g_D3D9LiveObjects; }

// A linear search of the table. The pointer is to static data, so it stays valid and is not the
// caller's to free. It ignores test refusals and can return an entry without a GL form.
const D3D9FormatInfo* D3D9_FindFormat(D3DFORMAT format) {
  for (const D3D9FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

const D3D9FormatInfo* D3D9_UsableFormat(D3DFORMAT format) {
  const D3D9FormatInfo* info = D3D9_FindFormat(format);
  // The null test has to come first, as the later ones read the entry. A8R3G3B2 is in the table
  // with internal format 0, so it is found by D3D9_FindFormat but is not usable.
  if (!info || !info->internalFormat || g_RefusedFormats.count(format)) return nullptr;
  // The driver is asked last, for formats that passed the table and the test hook.
  return GLRenderer_FormatQuery(info->internalFormat, GL_INTERNALFORMAT_SUPPORTED) ? info : nullptr;
}

// Starts from a zeroed structure, so a capability not set below reads as absent. `caps` is written
// without a test and must not be null.
void D3D9_FillCaps(D3DCAPS9* caps) {
  *caps = D3DCAPS9{};
  caps->DeviceType = D3DDEVTYPE_HAL;
  caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps->PrimitiveMiscCaps =
      D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_SEPARATEALPHABLEND | (g_BlendOp ? D3DPMISCCAPS_BLENDOP : 0);
  caps->TextureCaps = 0;  // any size, no power-of-two or square rule
  caps->MaxTextureWidth = caps->MaxTextureHeight = GLLimit(GL_MAX_TEXTURE_SIZE, 16384);
  caps->MaxVolumeExtent = GLLimit(GL_MAX_3D_TEXTURE_SIZE, 2048);
  // Equal to the largest width, so a texture of full width and height 1 is still within the ratio.
  caps->MaxTextureAspectRatio = caps->MaxTextureWidth;
  caps->MaxAnisotropy = 16;
  // Matches the eight rows of stageStates in D3D9DeviceState; raising it means growing that array.
  caps->MaxTextureBlendStages = 8;
  caps->MaxSimultaneousTextures = 8;
  // Has to agree with D3D9_FIXED_LIGHTS, the number of enabled lights the fixed vertex stage
  // takes.
  caps->MaxActiveLights = 8;
  caps->MaxPrimitiveCount = 0xFFFFFF;
  caps->MaxVertexIndex = 0xFFFFFF;
  // Matches the size of the streams array in the device state.
  caps->MaxStreams = 16;
  caps->MaxStreamStride = 508;
  caps->VertexShaderVersion = g_VertexShaderVersion;
  // Matches the 256 rows of vertexFloats in the device state.
  caps->MaxVertexShaderConst = 256;
  caps->PixelShaderVersion = g_PixelShaderVersion;
  // The ceiling of 8 is also the size of the renderTargets array, so a driver with more draw
  // buffers does not raise the number reported.
  caps->NumSimultaneousRTs = GLLimit(GL_MAX_DRAW_BUFFERS, 8);
  caps->StretchRectFilterCaps =
      D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  // Point filtering alone is offered for vertex textures, unlike the linear filters StretchRect
  // gets above.
  caps->VertexTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
}

bool D3D9_IsObjectRefused() { return g_ObjectRefused; }
bool D3D9_IsExDeviceRefused() { return g_ExDeviceRefused; }
bool D3D9_IsHardwareProcessingRefused() { return g_HardwareProcessingRefused; }
bool D3D9_IsBackBufferUnlockable() { return g_BackBufferUnlockable; }
bool D3D9_AdapterKnown(const char* method, UINT adapter) {
  // Counted before the range check, so calls on an adapter that does not exist are recorded too. A
  // new key starts at 0.
  g_AdapterCalls[{method, adapter}] += 1;
  // Valid adapters run from 0 to the count minus 1; with a count of 0 each one is unknown.
  return adapter < g_AdapterCount;
}
void D3D9_SetAdapterCount(UINT count) { g_AdapterCount = count; }
int D3D9_AdapterCallCount(const char* method, UINT adapter) {
  // Uses find rather than the index operator, so asking about a call that never happened adds no
  // entry.
  auto found = g_AdapterCalls.find({method, adapter});
  return found == g_AdapterCalls.end() ? 0 : found->second;
}
bool D3D9_IsDeviceLossPending() { return g_DeviceLossPending; }
// Reads and clears the flag in one step: after D3D9_LoseDeviceOnce the first call returns true and
// the next false. Use D3D9_IsDeviceLossPending to look without using up the loss.
bool D3D9_TakeDeviceLoss() {
  bool lost = g_DeviceLossPending;
  g_DeviceLossPending = false;
  return lost;
}

void D3D9_SetObjectRefused(bool refused) { g_ObjectRefused = refused; }
void D3D9_SetExDeviceRefused(bool refused) { g_ExDeviceRefused = refused; }
void D3D9_SetHardwareProcessingRefused(bool refused) { g_HardwareProcessingRefused = refused; }
// The flag is not a counter, so two calls before the loss is taken still produce one loss.
void D3D9_LoseDeviceOnce() { g_DeviceLossPending = true; }
void D3D9_SetBackBufferUnlockable(bool unlockable) { g_BackBufferUnlockable = unlockable; }
// Refusing a format twice or allowing one that was not refused changes nothing, because the set
// holds each format once.
void D3D9_SetFormatRefused(D3DFORMAT format, bool refused) {
  if (refused)
    g_RefusedFormats.insert(format);
  else
    g_RefusedFormats.erase(format);
}
// Takes effect in capabilities filled after this call; a D3DCAPS9 already handed out keeps its old
// values.
void D3D9_SetCapabilities(DWORD vertexShaderVersion, DWORD pixelShaderVersion, bool blendOp) {
  g_VertexShaderVersion = vertexShaderVersion;
  g_PixelShaderVersion = pixelShaderVersion;
  g_BlendOp = blendOp;
}
void D3D9_SetMultiSampleLevels(D3DFORMAT format, DWORD maxSamples, DWORD qualityLevels) {
  // A maximum below 2 means no multisampling, so the entry is removed instead of stored.
  if (maxSamples < 2)
    g_MultiSampleLevels.erase(format);
  else
    g_MultiSampleLevels[format] = {maxSamples, qualityLevels};
}
// After setting a maximum of 4 samples and 2 quality levels, asking for 2, 3 or 4 samples succeeds
// with 2 levels, while 1 or 5 fails. On failure `qualityLevels` is left as it was.
bool D3D9_MultiSampleLevels(D3DFORMAT format, DWORD samples, DWORD* qualityLevels) {
  auto found = g_MultiSampleLevels.find(format);
  // The end test must come before the sample range, which reads the found entry.
  if (found == g_MultiSampleLevels.end() || samples < 2 || samples > found->second.first) return false;
  *qualityLevels = found->second.second;
  return true;
}
// Brings the hooks back to their starting values, recorded adapter calls included. The live-object
// count is left alone, since it follows real objects.
void D3D9_ResetTestHooks() {
  g_RefusedFormats.clear();
  g_AdapterCalls.clear();
  g_AdapterCount = 1;
  g_MultiSampleLevels.clear();
  g_ObjectRefused = g_ExDeviceRefused = g_HardwareProcessingRefused = false;
  g_DeviceLossPending = g_BackBufferUnlockable = false;
  D3D9_SetCapabilities(D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), true);
}

// The six identifiers differ in their second field and their last byte; another interface needs a
// value not used here, or queries could not tell the two apart.
const IID IID_IDirect3D9 = {0x6a3d0900, 0x0001, 0x4d09, {0x90, 0, 0, 0, 0, 0, 0, 0x01}};
const IID IID_IDirect3D9Ex = {0x6a3d0900, 0x0002, 0x4d09, {0x90, 0, 0, 0, 0, 0, 0, 0x02}};
const IID IID_IDirect3DDevice9 = {0x6a3d0900, 0x0003, 0x4d09, {0x90, 0, 0, 0, 0, 0, 0, 0x03}};
const IID IID_IDirect3DDevice9Ex = {0x6a3d0900, 0x0004, 0x4d09, {0x90, 0, 0, 0, 0, 0, 0, 0x04}};
const IID IID_IDirect3DTexture9 = {0x6a3d0900, 0x0005, 0x4d09, {0x90, 0, 0, 0, 0, 0, 0, 0x05}};
const IID IID_IDirect3DSurface9 = {0x6a3d0900, 0x0006, 0x4d09, {0x90, 0, 0, 0, 0, 0, 0, 0x06}};

// Hands out a table that lives as long as the process, with its length in `count`, which must not
// be null. The length is computed from the array, so adding an entry is enough.
const PlatformModuleExport* D3D9_ModuleExports(std::size_t* count) {
  static const PlatformModuleExport kExports[] = {
      {"d3d9.dll", "Direct3DCreate9Ex", PlatformModule_Proc(&Direct3DCreate9Ex)},
      {"d3d9.dll", "Direct3DCreate9", PlatformModule_Proc(&Direct3DCreate9)},
  };
  *count = std::size(kExports);
  return kExports;
}
