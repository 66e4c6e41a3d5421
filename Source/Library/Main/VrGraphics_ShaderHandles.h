// The graphics module's shader, shader constant-buffer and shadow-map
// handles: their records, as the front end keeps them, and the shadow maps
// set for 3D drawing.  The device objects are the back end's: the records
// hold them as opaque pointers that only the back end that made them reads.
#pragma once

#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMath.h"
#include "platform/base/WinTypes.h"

namespace ViRer {

inline constexpr int SHADER_HANDLE_TYPE = 12;
inline constexpr int VERTEX_BUFFER_HANDLE_TYPE = 15;
inline constexpr int INDEX_BUFFER_HANDLE_TYPE = 16;
inline constexpr int SHADOWMAP_HANDLE_TYPE = 18;
inline constexpr int SHADER_CONSTANT_BUFFER_HANDLE_TYPE = 19;
inline constexpr int SHADER_TEXTURE_SLOT_COUNT = 16;

// Each record's BackEnd points at the back end's fields that follow it.
struct SHADER_HANDLE_RECORD {
  HandleHeader Header;
  int Kind;  // 0 vertex, 1 pixel, 2 geometry
  void* Code;
  int CodeSize;
  void* BackEnd;
  void* Shader;  // the device's shader object of the kind
};

struct SHADER_CONSTANT_BUFFER_HANDLE_RECORD {
  HandleHeader Header;
  void* BackEnd;
  void* Buffer;  // the back end's constant buffer
};

// Vertex and index buffers: elements of ElementSize bytes, Capacity of
// them, kept in system memory as well as on the device.
struct BUFFER_HANDLE_RECORD {
  HandleHeader Header;
  int ElementSize;
  int Capacity;
  void* SystemCopy;
  void* BackEnd;
  void* Buffer;  // the back end's device buffer
  void* BackEndData[3];
};
struct VERTEX_BUFFER_HANDLE_RECORD : BUFFER_HANDLE_RECORD {};
struct INDEX_BUFFER_HANDLE_RECORD : BUFFER_HANDLE_RECORD {};

struct SHADOWMAP_HANDLE_RECORD {
  HandleHeader Header;
  int* DeleteFlag;  // written 1 when the map is deleted
  int AreaKind;
  VECTOR AreaCorners[2][8];
  int Precision;
  int BitDepth;
  int ColorFormatIndex;
  int DepthFormatIndex;
  int Width, Height;  // -1 until made
  float Params[2];
  MATRIX LightView;
  MATRIX LightProjection;
  MATRIX LightViewProjection;  // LightView x LightProjection
  float Bias[3];
  VECTOR LightDirection;
  MATRIX LightViewCopy;
  void* BackEnd;
  // The back end's objects: the colour texture, its shader view and render
  // view, the depth texture and its depth view.
  void* Texture;
  void* View;
  void* TargetView;
  void* DepthTexture;
  void* DepthView;
};

// The shaders and textures set for programmable drawing: 0 for none.
struct SHADER_BINDINGS {
  int Textures[SHADER_TEXTURE_SLOT_COUNT];  // graph or shadow-map handles
  int VertexShader;
  int PixelShader;
  int ShadowMapsInUse;  // shadow-map slots that hold a map
};
inline SHADER_BINDINGS g_ShaderBindings = {};

// The five handle types of shaders, constant buffers, vertex and index
// buffers and shadow maps, registered at the start of the graphics module
// (in that order) and unregistered at its end (shadow maps, vertex and
// index buffers, shaders, constant buffers).
int RegisterShaderHandleTypes();
void UnregisterShaderHandleTypes();
// A shader of the kind (0 vertex, 1 pixel) made from compiled code: the new
// handle, or -1 without a device, without shader support or when the
// device refuses the code (the handle is freed then).  Creation runs at
// once on the calling thread.
int CreateShaderHandleFromMem(int kind, const void* code, int size, int option, int async, void* job);
// The record of a valid shader or shadow-map handle (a pending load is
// waited for unless noWait is set), or null.
SHADER_HANDLE_RECORD* GetShaderRecord(int handle, int noWait);
SHADOWMAP_HANDLE_RECORD* GetShadowMapRecord(int handle, int noWait);
// A pixel shader from compiled code, made as the asynchronous-load setting says.
int LoadPixelShaderFromMem(const void* code, int size);

// The shader used for later draws: a handle above 0 must be a shader of
// the kind (vertex, pixel), else -1; 0 and negative values clear it.  0.
int SetVertexShaderToUse(int handle);
int SetPixelShaderToUse(int handle);
// Slot 0..15 takes a graph or a shadow map; -1 empties it.  0 or -1.
int BindGraphToShaderTexture(int slot, int handle);
// Copies count elements to the buffer from element first on, and to the
// device; -1 for a range outside the capacity or a device failure.
int SetVertexBufferData(int first, const void* data, int count, int buffer);
int SetIndexBufferData(int first, const void* data, int count, int buffer);
// The light direction of the map and its view axes; 0 or -1.
int SetShadowMapLightDirection(int shadowMap, VECTOR direction);

// The shadow maps set for 3D drawing, and for each light which of them it
// uses (light j, slot k).
inline int g_ShadowMapSlots[3] = {-1, -1, -1};
inline BYTE g_LightUsesShadowMap[6][3] = {};

}  // namespace ViRer
