// The Live2D module: the handle type of Live2D models, and the binding of
// the outside Live2D core library "Live2DCubismCore.dll" with the shader
// archive of the device kind in use.  The library's start and end run it;
// without the core library the start fails quietly and the library runs on.
#pragma once

#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrUseCLibLive2DCubism4.h"

namespace ViRer {

inline constexpr int LIVE2D_MODEL_HANDLE_TYPE = 20;
inline constexpr int LIVE2D_MODEL_MAX_NUM = 0x8000;

// The record of a Live2D model handle.
struct LIVE2D_MODEL {
  HandleHeader Header;
  int Word1;                       // 0 when made
  int Word2;                       // 0
  float Word3;                     // 1.0
  float Word4;                     // 1.0
  int Word5;                       // 0
  int Word6;                       // -1
  D_Live2DFrameworkObject* Model;  // null until a model is loaded
};

// Starts the module: 0 on success or when started already; -1 when the core
// library, one of its entries or the shader archive is missing, the module
// being fully ended again.
int Live2D_Initialize();
// Ends the module; 0.
int Live2D_Terminate();
// Deletes every Live2D model handle; the handle manager's result.
int Live2D_DeleteAllModels();

// The core library and the shader archive of the device kind; 0 or -1.
int Live2D_StartCore();
// 0 when the core library is (already) loaded with every entry bound, else -1.
int Live2D_LoadCoreLibrary();
// Frees the core library when it is loaded and clears the binding.
void Live2D_UnloadCoreLibrary();
// Opens the shader archive of a shader text (the library's Base64 text of
// an LZ pack of an archive image).  A given flag at 0 has the text decoded
// in place first and is set to 1.  0 when the archive is open, else -1.
int Live2D_UnpackShaderArchive(int* decodedFlag, char* text);

}  // namespace ViRer
