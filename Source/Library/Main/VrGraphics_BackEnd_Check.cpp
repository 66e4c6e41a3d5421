// The back ends' operations have one function type each: the compiler
// refuses the build when one back end's declaration drifts from another's.
#include <type_traits>

#include "Source/Library/Main/VrGraphics_BackEnd.h"

namespace ViRer {
namespace {

#define GRAPHICS_SAME_OPERATION(name)                                                            \
  static_assert(std::is_same_v<decltype(Graphics_D3D11_##name), decltype(Graphics_D3D9_##name)>, \
                "Direct3D 9 " #name " differs from Direct3D 11's");                              \
  static_assert(std::is_same_v<decltype(Graphics_D3D11_##name), decltype(Graphics_Soft_##name)>, \
                "software " #name " differs from Direct3D 11's");

GRAPHICS_BACK_END_OPERATIONS(GRAPHICS_SAME_OPERATION)

#undef GRAPHICS_SAME_OPERATION

// The shader creators keep the names their back ends give them.
static_assert(std::is_same_v<decltype(Graphics_D3D11_Shader_Create), decltype(Graphics_D3D9_CreateShaderObject)>,
              "Direct3D 9 CreateShaderObject differs from Direct3D 11's Shader_Create");
static_assert(std::is_same_v<decltype(Graphics_D3D11_Shader_Create), decltype(Graphics_Soft_Shader_Create)>,
              "software Shader_Create differs from Direct3D 11's");

}  // namespace
}  // namespace ViRer
