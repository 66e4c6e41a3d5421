// The handles of programmable and 3D drawing: shaders, shader constant
// buffers, vertex and index buffers and shadow maps, with their types'
// registration and callbacks, the validated lookups, the setters that bind
// them for later draws and the shadow map's light view.
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"

#include <cstring>
#include <initializer_list>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

// Keeps the handle types of shaders, constant buffers, vertex and index buffers and shadow maps in
// one table that registration walks, giving each type its record size, limit and callbacks. The
// init callbacks prepare a new record and the terminate callbacks release what it holds and clear
// bindings that name it. Setters and lookups go through ValidRecord, which checks the type and may
// wait for a pending load before a record is used. Bound shaders and textures live in
// g_ShaderBindings as handles, with 0 for none, whereas an empty shadow-map slot holds -1.
inline constexpr int SHADER_HANDLE_MAX = 4096;
inline constexpr int SHADER_CONSTANT_BUFFER_HANDLE_MAX = 32768;
inline constexpr int BUFFER_HANDLE_MAX = 16384;
inline constexpr int SHADOWMAP_HANDLE_MAX = 8192;

int InitShaderHandleRecord(HandleHeader* header) {
  auto* shader = reinterpret_cast<SHADER_HANDLE_RECORD*>(header);
  // BackEnd points into the record itself, so a record copied byte for byte to another place would
  // still refer to the old one.
  shader->BackEnd = &shader->Shader;
  return 0;
}

int TerminateShaderHandleRecord(HandleHeader* header) {
  auto* shader = reinterpret_cast<SHADER_HANDLE_RECORD*>(header);
  // A deleted shader must not stay selected for later draws, so both selections are compared with
  // this handle before its objects go.
  if (g_ShaderBindings.VertexShader == header->Handle) g_ShaderBindings.VertexShader = 0;
  if (g_ShaderBindings.PixelShader == header->Handle) g_ShaderBindings.PixelShader = 0;
  if (shader->Code) FreeTrackedMemory(shader->Code);
  shader->Code = nullptr;
  Graphics_Dispatch_ReleaseShader(shader);
  return 0;
}

int InitConstantBufferHandleRecord(HandleHeader* header) {
  auto* buffer = reinterpret_cast<SHADER_CONSTANT_BUFFER_HANDLE_RECORD*>(header);
  buffer->BackEnd = &buffer->Buffer;
  return 0;
}

int TerminateConstantBufferHandleRecord(HandleHeader* header) {
  Graphics_Dispatch_ReleaseConstantBuffer(reinterpret_cast<SHADER_CONSTANT_BUFFER_HANDLE_RECORD*>(header));
  return 0;
}

int InitBufferHandleRecord(HandleHeader* header) {
  // The cast to the common base serves vertex and index buffers alike, since neither derived
  // record adds a member.
  auto* buffer = reinterpret_cast<BUFFER_HANDLE_RECORD*>(header);
  buffer->BackEnd = &buffer->Buffer;
  return 0;
}

// Both buffer types go through the index-buffer release.
int TerminateBufferHandleRecord(HandleHeader* header) {
  Graphics_Dispatch_ReleaseIndexBuffer(reinterpret_cast<INDEX_BUFFER_HANDLE_RECORD*>(header));
  auto* buffer = reinterpret_cast<BUFFER_HANDLE_RECORD*>(header);
  if (buffer->SystemCopy) FreeTrackedMemory(buffer->SystemCopy);
  buffer->SystemCopy = nullptr;
  return 0;
}

VECTOR Cross(const VECTOR& a, const VECTOR& b) {
  return VECTOR{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The axes fill the columns of the upper 3x3 part, so a row vector times the matrix yields its dot
// products with side, up and direction. Row 3 and column 3 are left as they were.
void WriteAxes(MATRIX* view, const VECTOR& side, const VECTOR& up, const VECTOR& direction) {
  const VECTOR axes[3] = {side, up, direction};
  for (int axis = 0; axis < 3; ++axis) {
    view->m[0][axis] = axes[axis].x;
    view->m[1][axis] = axes[axis].y;
    view->m[2][axis] = axes[axis].z;
  }
}

// The direction and the three axes of the light view written into both
// view matrices: side = (0, 1, 0) x d, or (1, 0, 0) x d when d is nearly
// vertical, and up = d x side.
void ApplyLightDirection(SHADOWMAP_HANDLE_RECORD* map, const VECTOR& direction) {
  VECTOR d{};
  NormalizeVector(&d, &direction);
  VECTOR side = Cross(VECTOR{0.0f, 1.0f, 0.0f}, d);
  // The test is on the squared length, before normalizing. For d = (0, -1, 0) the first product is
  // the zero vector, so side becomes (1, 0, 0) x d = (0, 0, -1) and up = d x side = (1, 0, 0).
  // Without the second choice a vertical light would have no usable side axis.
  if (side.x * side.x + side.y * side.y + side.z * side.z < 1e-7f) side = Cross(VECTOR{1.0f, 0.0f, 0.0f}, d);
  NormalizeVector(&side, &side);
  VECTOR up = Cross(d, side);
  NormalizeVector(&up, &up);
  WriteAxes(&map->LightView, side, up, d);
  WriteAxes(&map->LightViewCopy, side, up, d);
  map->LightDirection = d;
}

int InitShadowMapHandleRecord(HandleHeader* header) {
  auto* map = reinterpret_cast<SHADOWMAP_HANDLE_RECORD*>(header);
  map->Width = map->Height = -1;
  map->BackEnd = &map->Texture;
  map->Bias[0] = 0.002f;
  map->Bias[1] = 0.0f;
  map->Bias[2] = 0.0007f;
  map->LightProjection.m[3][3] = 1.0f;
  // WriteAxes does not touch this corner element, so it is set here once.
  map->LightViewCopy.m[3][3] = 1.0f;
  MultiplyMatrix(&map->LightViewProjection, &map->LightView, &map->LightProjection);
  // A new map starts with the light pointing straight down, which takes the vertical branch of
  // ApplyLightDirection.
  ApplyLightDirection(map, VECTOR{0.0f, -1.0f, 0.0f});
  return 0;
}

int TerminateShadowMapHandleRecord(HandleHeader* header) {
  auto* map = reinterpret_cast<SHADOWMAP_HANDLE_RECORD*>(header);
  for (int slot = 0; slot < 3; ++slot) {
    // The loop goes on after a match, so a map held by several slots is removed from each of them
    // and the count drops once per slot.
    if (g_ShadowMapSlots[slot] != header->Handle) continue;
    --g_ShaderBindings.ShadowMapsInUse;
    // The slot is emptied before the calls below, so that any of them that looks at the slots no
    // longer finds the dying map.
    g_ShadowMapSlots[slot] = -1;
    Graphics_Dispatch_MarkShadowMapsDirty();
    Graphics_Dispatch_ApplyShadowMapParams();
    ApplyLightsToDevice();
    Graphics_Dispatch_ApplyShadowMaps();
  }
  Graphics_Dispatch_ReleaseShadowMap(map);
  // The flag belongs to whoever supplied the pointer and must still exist when the handle is
  // deleted.
  if (map->DeleteFlag) *map->DeleteFlag = 1;
  return 0;
}

// Negative handles and handles of another type give null before any wait. With noWait set, the
// record may be returned while its load is still running.
template <class Record>
Record* ValidRecord(int handle, int type, int noWait) {
  if (handle < 0 || GetHandleType(handle) != type) return nullptr;
  if (!noWait && IsHandleASyncLoading(handle)) WaitHandleASyncLoadEnd(handle);
  return reinterpret_cast<Record*>(GetHandleRecordOfType(handle, type));
}

// Type, RecordSize and the two callbacks must agree, because the callbacks cast the header to the
// record type whose size is given here.
struct HANDLE_TYPE_ROW {
  int Type;
  int RecordSize;
  int Max;
  HandleCallback Init;
  HandleCallback Terminate;
  const WCHAR* Name;
};

const HANDLE_TYPE_ROW kShaderHandleTypes[] = {
    {SHADER_HANDLE_TYPE, int(sizeof(SHADER_HANDLE_RECORD)), SHADER_HANDLE_MAX, InitShaderHandleRecord,
     TerminateShaderHandleRecord, u"Shader"},
    {SHADER_CONSTANT_BUFFER_HANDLE_TYPE, int(sizeof(SHADER_CONSTANT_BUFFER_HANDLE_RECORD)),
     SHADER_CONSTANT_BUFFER_HANDLE_MAX, InitConstantBufferHandleRecord, TerminateConstantBufferHandleRecord,
     u"ShaderConstantBuffer"},
    {VERTEX_BUFFER_HANDLE_TYPE, int(sizeof(VERTEX_BUFFER_HANDLE_RECORD)), BUFFER_HANDLE_MAX, InitBufferHandleRecord,
     TerminateBufferHandleRecord, u"VertexBuffer"},
    {INDEX_BUFFER_HANDLE_TYPE, int(sizeof(INDEX_BUFFER_HANDLE_RECORD)), BUFFER_HANDLE_MAX, InitBufferHandleRecord,
     TerminateBufferHandleRecord, u"IndexBuffer"},
    {SHADOWMAP_HANDLE_TYPE, int(sizeof(SHADOWMAP_HANDLE_RECORD)), SHADOWMAP_HANDLE_MAX, InitShadowMapHandleRecord,
     TerminateShadowMapHandleRecord, u"ShadowMap"},
};

// Checks the range in 64 bits (first + count may pass INT_MAX) and refuses
// negative counts, which would make the copy size huge.
template <class Record>
Record* BufferForRange(int buffer, int type, int first, int count) {
  auto* record = ValidRecord<Record>(buffer, type, 0);
  // With a capacity of 100, first 90 and count 10 pass, while count 11 is refused. An empty range
  // at first = 100 passes too.
  if (!record || first < 0 || count < 0 || (long long)first + count > record->Capacity) return nullptr;
  return record;
}

void CopyIntoSystemCopy(BUFFER_HANDLE_RECORD* record, int first, const void* data, int count) {
  if (!record->SystemCopy || count == 0) return;
  // Offsets and sizes are counted in elements and widened before multiplying: first 10 and count 4
  // with 32-byte elements write 128 bytes at byte 320.
  std::memcpy(static_cast<BYTE*>(record->SystemCopy) + (std::size_t)first * record->ElementSize, data,
              (std::size_t)count * record->ElementSize);
}

// A refused handle leaves the current selection unchanged; the slot is written only after the kind
// matches.
int SetShaderToUse(int handle, int kind, int* slot) {
  if (handle > 0) {
    const SHADER_HANDLE_RECORD* shader = GetShaderRecord(handle, 0);
    if (!shader || shader->Kind != kind) return -1;
    *slot = handle;
  } else {
    *slot = 0;
  }
  return 0;
}

}  // namespace

int RegisterShaderHandleTypes() {
  // The bindings are cleared before the first type is registered, so no selection from an earlier
  // run survives.
  g_ShaderBindings = SHADER_BINDINGS{};
  for (const HANDLE_TYPE_ROW& row : kShaderHandleTypes)
    if (RegisterHandleType(row.Type, row.RecordSize, row.Max, row.Init, row.Terminate, nullptr, row.Name) != 0)
      return -1;
  return 0;
}

void UnregisterShaderHandleTypes() {
  for (int type : {SHADOWMAP_HANDLE_TYPE, VERTEX_BUFFER_HANDLE_TYPE, INDEX_BUFFER_HANDLE_TYPE, SHADER_HANDLE_TYPE,
                   SHADER_CONSTANT_BUFFER_HANDLE_TYPE})
    UnregisterHandleType(type);
}

int CreateShaderHandleFromMem(int kind, const void* code, int size, int option, int async, void* /*job*/) {
  if (!g_GraphicsSystem.Started || !Graphics_Dispatch_IsDeviceReady() || g_GraphicsSystem.ShadersUsable != 1) return -1;
  if (!code || size <= 0) return -1;
  // The handle comes first because the back end is given it to build the shader into; the argument
  // and device checks above run earlier so that a refusal there allocates nothing.
  const int handle = AllocateHandle(SHADER_HANDLE_TYPE, async, -1);
  if (handle == -1) return -1;
  if (Graphics_Dispatch_CreateShader(handle, kind, const_cast<void*>(code), size, option, 0) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

int LoadPixelShaderFromMem(const void* code, int size) {
  return CreateShaderHandleFromMem(1, code, size, 0, GetASyncLoadFlag(), nullptr);
}

SHADER_HANDLE_RECORD* GetShaderRecord(int handle, int noWait) {
  return ValidRecord<SHADER_HANDLE_RECORD>(handle, SHADER_HANDLE_TYPE, noWait);
}

SHADOWMAP_HANDLE_RECORD* GetShadowMapRecord(int handle, int noWait) {
  return ValidRecord<SHADOWMAP_HANDLE_RECORD>(handle, SHADOWMAP_HANDLE_TYPE, noWait);
}

int SetVertexShaderToUse(int handle) { return SetShaderToUse(handle, 0, &g_ShaderBindings.VertexShader); }

int SetPixelShaderToUse(int handle) { return SetShaderToUse(handle, 1, &g_ShaderBindings.PixelShader); }

// Negative slots are refused as well as those above 15.
int BindGraphToShaderTexture(int slot, int handle) {
  if (slot < 0 || slot >= SHADER_TEXTURE_SLOT_COUNT) return -1;
  // A handle is accepted if it is either a graph or a shadow map, and a pending load of it may be
  // waited for. A refusal leaves the slot as it was.
  if (handle != -1 && !GetGraphRecord(handle, 0) && !GetShadowMapRecord(handle, 0)) return -1;
  g_ShaderBindings.Textures[slot] = handle == -1 ? 0 : handle;
  return 0;
}

int SetVertexBufferData(int first, const void* data, int count, int buffer) {
  auto* record = BufferForRange<VERTEX_BUFFER_HANDLE_RECORD>(buffer, VERTEX_BUFFER_HANDLE_TYPE, first, count);
  if (!record) return -1;
  // The system copy is updated before the device, so it keeps the new data even when the device
  // call fails and -1 is returned.
  CopyIntoSystemCopy(record, first, data, count);
  return Graphics_Dispatch_SetVertexBufferData(record, first, data, count) != 0 ? -1 : 0;
}

int SetIndexBufferData(int first, const void* data, int count, int buffer) {
  auto* record = BufferForRange<INDEX_BUFFER_HANDLE_RECORD>(buffer, INDEX_BUFFER_HANDLE_TYPE, first, count);
  if (!record) return -1;
  CopyIntoSystemCopy(record, first, data, count);
  return Graphics_Dispatch_SetIndexBufferData(record, first, data, count) != 0 ? -1 : 0;
}

int SetShadowMapLightDirection(int shadowMap, VECTOR direction) {
  SHADOWMAP_HANDLE_RECORD* map = GetShadowMapRecord(shadowMap, 0);
  if (!map) return -1;
  // The direction need not have unit length, since ApplyLightDirection normalizes it before
  // building the axes.
  ApplyLightDirection(map, direction);
  return 0;
}

}  // namespace ViRer
