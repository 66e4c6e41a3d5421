// The graphics module's shader, shader constant-buffer and shadow-map
// handles: their records, as the front end keeps them, and the shadow maps
// set for 3D drawing.  The device objects are the back end's: the records
// hold them as opaque pointers that only the back end that made them reads.
#pragma once

#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMath.h"

namespace ViRer {

inline constexpr int SHADER_HANDLE_TYPE = 12;
inline constexpr int SHADOWMAP_HANDLE_TYPE = 18;

struct SHADER_HANDLE_RECORD {
  HandleHeader Header;
  int Kind;  // 0 vertex, 1 pixel, 2 geometry
  void* Code;
  int CodeSize;
  void* Shader;  // the device's shader object of the kind
};

struct SHADER_CONSTANT_BUFFER_HANDLE_RECORD {
  HandleHeader Header;
  void* Buffer;  // the back end's constant buffer
};

struct SHADOWMAP_HANDLE_RECORD {
  HandleHeader Header;
  int Precision;
  int BitDepth;
  int ColorFormatIndex;
  int DepthFormatIndex;
  int Width, Height;
  float Params[2];
  MATRIX LightViewProjection;
  // The back end's objects: the colour texture, its shader view and render
  // view, the depth texture and its depth view.
  void* Texture;
  void* View;
  void* TargetView;
  void* DepthTexture;
  void* DepthView;
};

// The shader handle type, registered with the first shader and until the
// graphics module ends: its terminate callback frees the code copy and the
// device's shader.
int RegisterShaderHandleType();
int UnregisterShaderHandleType();
// A shader of the kind (0 vertex, 1 pixel) made from compiled code: the new
// handle, or -1 without a device, without shader support or when the
// device refuses the code (the handle is freed then).  Creation runs at
// once on the calling thread.
int CreateShaderHandleFromMem(int kind, const void* code, int size, int option, int async, void* job);
// The record of a valid shader or shadow-map handle (a pending load is
// waited for unless noWait is set), or null.
SHADER_HANDLE_RECORD* GetShaderRecord(int handle, int noWait);
SHADOWMAP_HANDLE_RECORD* GetShadowMapRecord(int handle, int noWait);

// The shadow maps set for 3D drawing, and for each light which of them it
// uses (light j, slot k).
inline int g_ShadowMapSlots[3] = {-1, -1, -1};
inline BYTE g_LightUsesShadowMap[6][3] = {};

}  // namespace ViRer
