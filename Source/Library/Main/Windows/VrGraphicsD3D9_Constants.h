// The Direct3D 9 shader constant tables: four groups of values for each of
// the six register files, a mask of active groups, and the device holding
// for every register the value of the highest active group that uses it.
#pragma once

#include <cstdint>

#include "platform/d3d9/D3D9.h"

namespace ViRer {

enum D3D9ShaderConstantSet {
  D3D9_CONSTANT_VS_FLOAT = 0,
  D3D9_CONSTANT_VS_INT = 1,
  D3D9_CONSTANT_VS_BOOL = 2,
  D3D9_CONSTANT_PS_FLOAT = 3,
  D3D9_CONSTANT_PS_INT = 4,
  D3D9_CONSTANT_PS_BOOL = 5,
};
inline constexpr int D3D9_CONSTANT_SET_NUM = 6;
inline constexpr int D3D9_CONSTANT_GROUP_NUM = 4;
inline constexpr int D3D9_CONSTANT_REGISTER_MAX = 256;
inline constexpr BYTE D3D9_CONSTANT_NO_OWNER = 255;

// Registers used, as half-open ranges sorted ascending with at least one free
// register between two of them.
struct D3D9_SHADER_CONSTANT_SET {
  std::uint16_t UseArea[D3D9_CONSTANT_REGISTER_MAX][2];
  int UseAreaNum;
  int RegisterNum;
  int UnitSize;  // bytes per register
  BYTE Values[4096];
};

struct D3D9_SHADER_CONSTANT_INFO {
  int GroupActive[D3D9_CONSTANT_GROUP_NUM];
  int UseMask;
  D3D9_SHADER_CONSTANT_SET Sets[D3D9_CONSTANT_SET_NUM][D3D9_CONSTANT_GROUP_NUM];
  BYTE Used[D3D9_CONSTANT_SET_NUM][D3D9_CONSTANT_GROUP_NUM][D3D9_CONSTANT_REGISTER_MAX];
  D3D9_SHADER_CONSTANT_SET Effective[D3D9_CONSTANT_SET_NUM];
  BYTE Owner[D3D9_CONSTANT_SET_NUM][D3D9_CONSTANT_REGISTER_MAX];
};

int Graphics_D3D9_ShaderConstant_Initialize(D3D9_SHADER_CONSTANT_INFO* info);
// Sets, groups and ranges outside the tables are refused with -1.
int Graphics_D3D9_ShaderConstant_SetValues(D3D9_SHADER_CONSTANT_INFO* info, int set, int group, int first,
                                           const void* values, int count, int mark);
int Graphics_D3D9_ShaderConstant_Reset(D3D9_SHADER_CONSTANT_INFO* info, int set, int group, int first, int count);
int Graphics_D3D9_ShaderConstant_ApplyUseMask(D3D9_SHADER_CONSTANT_INFO* info, int mask);
// Adds (add 1) or removes (0) [first, first + count) in the set's ranges.
int Graphics_D3D9_ShaderConstant_MarkRange(D3D9_SHADER_CONSTANT_SET* set, int add, int first, int count);
// Sends a range of a set: the values given, or with null each register's
// owner's value; copies them into the effective record.
int Graphics_D3D9_ShaderConstant_Upload(D3D9_SHADER_CONSTANT_INFO* info, int set, int first, const void* values,
                                        int count);

// Group 0 writes of the library's own constants, marked used.
int Graphics_D3D9_ShaderConstant_SetFloats(int set, int first, const float* values, int count);
int Graphics_D3D9_ShaderConstant_SetBool(int set, int index, int value);

}  // namespace ViRer
