// The Direct3D 9 shader constant tables: per set and group the values and
// used ranges, the owner of every register, and the uploads that keep the
// device equal to the highest active group's values.
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Constants.h"

#include <bitset>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

namespace {

// Keeps four layered copies of the shader constants and works out, register by register, which
// layer reaches the device. SetValues and Reset change one group's marks and the Owner entries;
// ApplyUseMask works the owners out afresh from the marked ranges when the active groups change.
// Values on their way to the device pass through SendAndKeep, which records them in Effective. The
// tables live in the D3D9_SHADER_CONSTANT_INFO handed in, and Initialize has to run on it first,
// because zeroed Owner entries would name group 0.
constexpr int kRegisterNum[D3D9_CONSTANT_SET_NUM] = {256, 16, 16, 224, 16, 16};
// Bytes per register: a float or int register holds four 4-byte components, a bool register a
// single BOOL. The largest set needs 256 * 16 = 4096 bytes, the size of Values and of the local
// buffers below.
constexpr int kUnitSize[D3D9_CONSTANT_SET_NUM] = {16, 16, 4, 16, 16, 4};

bool ValidSet(int set) { return set >= 0 && set < D3D9_CONSTANT_SET_NUM; }
bool ValidGroup(int group) { return group >= 0 && group < D3D9_CONSTANT_GROUP_NUM; }
// The set must have passed ValidSet, since it indexes the table. Subtracting the count instead of
// adding it to first keeps a huge first from overflowing: with 224 registers, first 220 and count
// 4 pass (220 <= 220), count 5 fails (220 > 219). An empty range is valid.
bool ValidRange(int set, int first, int count) {
  return first >= 0 && count >= 0 && first <= kRegisterNum[set] - count;
}

// Points into the owner's own record, so the bytes change when that record is written; the shared
// zero block is 16 bytes, enough for the largest register.
const BYTE* OwnerValue(const D3D9_SHADER_CONSTANT_INFO& info, int set, int reg) {
  static const BYTE kZero[16] = {};
  BYTE owner = info.Owner[set][reg];
  return owner == D3D9_CONSTANT_NO_OWNER ? kZero : info.Sets[set][owner].Values + reg * kUnitSize[set];
}

// Each register of the range from its owner, zero where none owns it.
void GatherOwned(const D3D9_SHADER_CONSTANT_INFO& info, int set, int first, int count, BYTE* out) {
  int unit = kUnitSize[set];
  for (int i = 0; i < count; ++i) std::memcpy(out + i * unit, OwnerValue(info, set, first + i), unit);
}

int SendSet(int set, int first, const void* values, int count) {
  switch (set) {
    case D3D9_CONSTANT_VS_FLOAT:
      return D3D9Dev_SetVertexShaderConstantF(first, static_cast<const float*>(values), count);
    case D3D9_CONSTANT_VS_INT: return D3D9Dev_SetVertexShaderConstantI(first, static_cast<const int*>(values), count);
    case D3D9_CONSTANT_VS_BOOL: return D3D9Dev_SetVertexShaderConstantB(first, static_cast<const BOOL*>(values), count);
    case D3D9_CONSTANT_PS_FLOAT:
      return D3D9Dev_SetPixelShaderConstantF(first, static_cast<const float*>(values), count);
    case D3D9_CONSTANT_PS_INT: return D3D9Dev_SetPixelShaderConstantI(first, static_cast<const int*>(values), count);
    case D3D9_CONSTANT_PS_BOOL: return D3D9Dev_SetPixelShaderConstantB(first, static_cast<const BOOL*>(values), count);
  }
  return -1;
}

// Sends the range and keeps it as the effective record.
void SendAndKeep(D3D9_SHADER_CONSTANT_INFO* info, int set, int first, const BYTE* values, int count, bool send) {
  // The record is written even when nothing is sent, so Effective still holds what the device is
  // due when Graphics_D3D9_State_RefreshAll uploads it later.
  if (send) SendSet(set, first, values, count);
  std::memcpy(info->Effective[set].Values + first * kUnitSize[set], values, std::size_t(count) * kUnitSize[set]);
}

bool InUseArea(const D3D9_SHADER_CONSTANT_SET& set, int reg) {
  for (int i = 0; i < set.UseAreaNum; ++i) {
    if (reg >= set.UseArea[i][0] && reg < set.UseArea[i][1]) return true;
  }
  return false;
}

}  // namespace

int Graphics_D3D9_ShaderConstant_Initialize(D3D9_SHADER_CONSTANT_INFO* info) {
  std::memset(info, 0, sizeof(*info));
  std::memset(info->Owner, D3D9_CONSTANT_NO_OWNER, sizeof(info->Owner));
  for (int set = 0; set < D3D9_CONSTANT_SET_NUM; ++set) {
    for (int group = 0; group < D3D9_CONSTANT_GROUP_NUM; ++group) {
      info->Sets[set][group].RegisterNum = kRegisterNum[set];
      info->Sets[set][group].UnitSize = kUnitSize[set];
    }
    info->Effective[set].RegisterNum = kRegisterNum[set];
    info->Effective[set].UnitSize = kUnitSize[set];
  }
  return 0;
}

// Expands the ranges to one bit per register, changes the bits and builds the list again. Removing
// [1, 2) from [0, 4) gives [0, 1) and [2, 4); adding [4, 6) to [0, 4) gives the single range [0,
// 6).
int Graphics_D3D9_ShaderConstant_MarkRange(D3D9_SHADER_CONSTANT_SET* set, int add, int first, int count) {
  if (count <= 0) return 0;
  if (first < 0 || first > set->RegisterNum - count) return -1;
  std::bitset<D3D9_CONSTANT_REGISTER_MAX> used;
  for (int i = 0; i < set->UseAreaNum; ++i) {
    for (int reg = set->UseArea[i][0]; reg < set->UseArea[i][1]; ++reg) used[reg] = true;
  }
  for (int reg = first; reg < first + count; ++reg) used[reg] = add != 0;
  // Rebuilt from the registers, the ranges are sorted, disjoint and apart.
  set->UseAreaNum = 0;
  for (int reg = 0; reg < D3D9_CONSTANT_REGISTER_MAX;) {
    if (!used[reg]) {
      ++reg;
      continue;
    }
    int start = reg;
    while (reg < D3D9_CONSTANT_REGISTER_MAX && used[reg]) ++reg;
    set->UseArea[set->UseAreaNum][0] = std::uint16_t(start);
    set->UseArea[set->UseAreaNum][1] = std::uint16_t(reg);
    ++set->UseAreaNum;
  }
  return 0;
}

int Graphics_D3D9_ShaderConstant_SetValues(D3D9_SHADER_CONSTANT_INFO* info, int set, int group, int first,
                                           const void* values, int count, int mark) {
  if (!ValidSet(set) || !ValidGroup(group) || !ValidRange(set, first, count) || !values) return -1;
  D3D9_SHADER_CONSTANT_SET& record = info->Sets[set][group];
  if (mark) Graphics_D3D9_ShaderConstant_MarkRange(&record, 1, first, count);
  int unit = kUnitSize[set];
  std::memcpy(record.Values + first * unit, values, std::size_t(count) * unit);
  bool active = info->GroupActive[group] != 0;
  bool higherOwns = false;
  for (int reg = first; reg < first + count; ++reg) {
    info->Used[set][group][reg] = 1;
    if (!active) continue;
    BYTE owner = info->Owner[set][reg];
    // A write takes the register over from a lower group but never from a higher one; the bytes
    // stay stored in this group either way.
    if (owner == D3D9_CONSTANT_NO_OWNER || owner <= group) {
      info->Owner[set][reg] = BYTE(group);
    } else {
      higherOwns = true;
    }
  }
  if (!active || count == 0) return 0;
  // If a higher group holds part of the range, the caller's values cannot go out as they are: null
  // makes Upload gather every register from its owner.
  return Graphics_D3D9_ShaderConstant_Upload(info, set, first, higherOwns ? nullptr : values, count);
}

int Graphics_D3D9_ShaderConstant_Reset(D3D9_SHADER_CONSTANT_INFO* info, int set, int group, int first, int count) {
  if (!ValidSet(set) || !ValidGroup(group) || !ValidRange(set, first, count)) return -1;
  Graphics_D3D9_ShaderConstant_MarkRange(&info->Sets[set][group], 0, first, count);
  bool newOwner = false;
  for (int reg = first; reg < first + count; ++reg) {
    info->Used[set][group][reg] = 0;
    if (info->Owner[set][reg] != group) continue;
    BYTE owner = D3D9_CONSTANT_NO_OWNER;
    for (int lower = group; lower >= 0; --lower) {
      if (info->Used[set][lower][reg]) {
        owner = BYTE(lower);
        break;
      }
    }
    info->Owner[set][reg] = owner;
    newOwner |= owner != D3D9_CONSTANT_NO_OWNER;
  }
  if (newOwner) Graphics_D3D9_ShaderConstant_Upload(info, set, first, nullptr, count);
  return 0;
}

int Graphics_D3D9_ShaderConstant_ApplyUseMask(D3D9_SHADER_CONSTANT_INFO* info, int mask) {
  if (!GD3D9.Device) return -1;
  if (mask == info->UseMask) return 0;
  info->UseMask = mask;
  for (int group = 0; group < D3D9_CONSTANT_GROUP_NUM; ++group) info->GroupActive[group] = (mask >> group) & 1;
  BYTE owners[D3D9_CONSTANT_SET_NUM][D3D9_CONSTANT_REGISTER_MAX];
  std::memset(owners, D3D9_CONSTANT_NO_OWNER, sizeof(owners));
  // Groups run upwards, so a higher active group overwrites the claim of a lower one. With mask 9,
  // groups 0 and 3 are active and group 3 wins where both use a register.
  for (int group = 0; group < D3D9_CONSTANT_GROUP_NUM; ++group) {
    if (!info->GroupActive[group]) continue;
    for (int set = 0; set < D3D9_CONSTANT_SET_NUM; ++set) {
      for (int reg = 0; reg < kRegisterNum[set]; ++reg) {
        if (InUseArea(info->Sets[set][group], reg)) owners[set][reg] = BYTE(group);
      }
    }
  }
  BYTE changed[D3D9_CONSTANT_SET_NUM][D3D9_CONSTANT_REGISTER_MAX];
  for (int set = 0; set < D3D9_CONSTANT_SET_NUM; ++set) {
    for (int reg = 0; reg < kRegisterNum[set]; ++reg) {
      // A register left without an owner does not count as changed, so its last value stays on the
      // device.
      changed[set][reg] = owners[set][reg] != D3D9_CONSTANT_NO_OWNER && owners[set][reg] != info->Owner[set][reg];
    }
  }
  // The new owners must be in place before GatherOwned runs, which reads them from info.
  std::memcpy(info->Owner, owners, sizeof(owners));
  BYTE values[4096];
  for (int set = 0; set < D3D9_CONSTANT_SET_NUM; ++set) {
    // Neighbouring changed registers go out in one call: 3, 4, 5 and 9 make two, (3, count 3) and
    // (9, count 1).
    for (int reg = 0; reg < kRegisterNum[set];) {
      if (!changed[set][reg]) {
        ++reg;
        continue;
      }
      int start = reg;
      while (reg < kRegisterNum[set] && changed[set][reg]) ++reg;
      GatherOwned(*info, set, start, reg - start, values);
      SendAndKeep(info, set, start, values, reg - start, true);
    }
  }
  return 0;
}

int Graphics_D3D9_ShaderConstant_Upload(D3D9_SHADER_CONSTANT_INFO* info, int set, int first, const void* values,
                                        int count) {
  // Leaves before Effective is touched, so without a device the values stay in the group's record
  // alone.
  if (!GD3D9.Device) return -1;
  if (!ValidSet(set) || !ValidRange(set, first, count)) return 0;
  BYTE gathered[4096];
  if (!values) {
    GatherOwned(*info, set, first, count, gathered);
    values = gathered;
  }
  SendAndKeep(info, set, first, static_cast<const BYTE*>(values), count, g_GraphicsSystem.ShadersUsable != 0);
  return 0;
}

int Graphics_D3D9_ShaderConstant_SetFloats(int set, int first, const float* values, int count) {
  return Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, set, 0, first, values, count, 1);
}

int Graphics_D3D9_ShaderConstant_SetBool(int set, int index, int value) {
  // Any non-zero value becomes TRUE, and the flag fills one 4-byte bool register.
  BOOL flag = value ? TRUE : FALSE;
  return Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, set, 0, index, &flag, 1, 1);
}

}  // namespace ViRer
