// The Direct3D 9 shader constant tables against the stand-in device's
// register files: used ranges, group ownership, mask changes and refused
// sets, groups and ranges.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/fixtures/D3D9BackEndFixture.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Constants.h"

using namespace ViRer;

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// Copies the ranges in stored order, so a comparison checks their order and number as well as
// their bounds. The second number is one past the last register: adding 4 registers at 0 gives {0,
// 4}.
Ranges RangesOf(const D3D9_SHADER_CONSTANT_SET& set) {
  Ranges out;
  for (int i = 0; i < set.UseAreaNum; ++i) out.emplace_back(set.UseArea[i][0], set.UseArea[i][1]);
  return out;
}

TEST(D3D9ConstantRanges, AddAndRemoveMergeCutAndSplit) {
  // One set goes through all the steps, so an expected list is the state left by that step and the
  // ones before it. With RegisterNum 256, the last step's 250 + 6 ends exactly at the limit and is
  // still accepted.
  D3D9_SHADER_CONSTANT_SET set{};
  set.RegisterNum = 256;
  struct Step {
    int add, first, count;
    Ranges expected;
  };
  const Step steps[] = {
      {1, 0, 4, {{0, 4}}},
      {1, 4, 4, {{0, 8}}},                     // starts at the end of the one before: extends it
      {1, 10, 2, {{0, 8}, {10, 12}}},          // in a gap: inserted in order
      {0, 2, 4, {{0, 2}, {6, 8}, {10, 12}}},   // cut at both ends
      {1, 20, 0, {{0, 2}, {6, 8}, {10, 12}}},  // count 0 does nothing
      {1, 1, 10, {{0, 12}}},                   // overlaps and touches everything: one range
      {0, 4, 2, {{0, 4}, {6, 12}}},            // strictly inside: split
      {0, 0, 256, {}},
      {1, 250, 6, {{250, 256}}},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(0, Graphics_D3D9_ShaderConstant_MarkRange(&set, step.add, step.first, step.count));
    EXPECT_EQ(step.expected, RangesOf(set)) << step.add << " " << step.first << " " << step.count;
  }
}

class D3D9ConstantsTest : public D3D9BackEndTest {
 protected:
  // Gives all four components of count registers the same value, which is why one float is enough
  // to recognise a register later. A failed ASSERT here leaves just this helper; the calling test
  // runs on.
  void SetVSFloat(int group, int reg, float value, int count = 1) {
    std::vector<float> values(std::size_t(count) * 4, value);
    ASSERT_EQ(0, Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, D3D9_CONSTANT_VS_FLOAT, group, reg,
                                                        values.data(), count, 1));
  }
  float DeviceVS(int reg) { return Kept().vertexFloats[reg][0]; }
};

TEST_F(D3D9ConstantsTest, TheHighestActiveGroupHoldsTheRegister) {
  SetVSFloat(0, 5, 1.0f);
  SetVSFloat(2, 5, 3.0f);  // group 2 inactive: the device keeps group 0's value
  EXPECT_EQ(1.0f, DeviceVS(5));
  // Bit n of the mask switches group n on: 0b101 is groups 0 and 2.
  ASSERT_EQ(0, Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 0b101));
  EXPECT_EQ(3.0f, DeviceVS(5));
  SetVSFloat(0, 5, 7.0f);  // a lower group's write leaves the owner's value on the device
  EXPECT_EQ(3.0f, DeviceVS(5));
  // Taking group 2's claim off register 5 hands it back to group 0. The 7.0 that group 0 stored
  // while it was hidden must now be sent without another write.
  ASSERT_EQ(0, Graphics_D3D9_ShaderConstant_Reset(&GD3D9.Constants, D3D9_CONSTANT_VS_FLOAT, 2, 5, 1));
  EXPECT_EQ(7.0f, DeviceVS(5));
  EXPECT_EQ(0, GD3D9.Constants.Owner[D3D9_CONSTANT_VS_FLOAT][5]);
  float effective;
  // The effective values are addressed in bytes, 16 to a register of four floats, so register 5
  // starts at byte 80.
  std::memcpy(&effective, GD3D9.Constants.Effective[D3D9_CONSTANT_VS_FLOAT].Values + 5 * 16, 4);
  EXPECT_EQ(7.0f, effective);
}

TEST_F(D3D9ConstantsTest, AMaskChangeSendsRunsUpToTheLastRegister) {
  // Registers 250 to 255 end at the last one of the 256, so a run still open when the scan stops
  // has to be sent too.
  SetVSFloat(1, 250, 9.0f, 6);
  for (int reg = 250; reg < 256; ++reg) EXPECT_EQ(0.0f, DeviceVS(reg));
  ASSERT_EQ(0, Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 0b11));
  for (int reg = 250; reg < 256; ++reg) EXPECT_EQ(9.0f, DeviceVS(reg)) << reg;
}

TEST_F(D3D9ConstantsTest, TheSameMaskTwiceSendsNothing) {
  SetVSFloat(1, 3, 2.0f);
  ASSERT_EQ(0, Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 0b11));
  // The mark goes straight to the device, past the tables. If the second identical mask sent
  // anything, 2.0 would replace it; switching group 1 off and on again does send it.
  const float mark[4] = {-5, -5, -5, -5};
  GD3D9.Device->SetVertexShaderConstantF(3, mark, 1);
  ASSERT_EQ(0, Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 0b11));
  EXPECT_EQ(-5.0f, DeviceVS(3));
  ASSERT_EQ(0, Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 0b1));
  ASSERT_EQ(0, Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 0b11));
  EXPECT_EQ(2.0f, DeviceVS(3));
}

TEST_F(D3D9ConstantsTest, SetsGroupsAndRangesOutsideTheTablesAreRefused) {
  std::vector<float> values(256 * 4, 1.0f);
  auto& info = GD3D9.Constants;
  EXPECT_EQ(-1, Graphics_D3D9_ShaderConstant_SetValues(&info, 6, 0, 0, values.data(), 1, 1));
  EXPECT_EQ(-1, Graphics_D3D9_ShaderConstant_SetValues(&info, -1, 0, 0, values.data(), 1, 1));
  EXPECT_EQ(-1, Graphics_D3D9_ShaderConstant_SetValues(&info, D3D9_CONSTANT_VS_FLOAT, 4, 0, values.data(), 1, 1));
  // The refused ranges end just past their tables: 10 + 7 = 17 of 16 integer registers, 220 + 5 =
  // 225 of 224 pixel floats. The accepted write below ends at exactly 224, so register 223 is its
  // last.
  EXPECT_EQ(-1, Graphics_D3D9_ShaderConstant_SetValues(&info, D3D9_CONSTANT_VS_INT, 0, 10, values.data(), 7, 1));
  EXPECT_EQ(-1, Graphics_D3D9_ShaderConstant_SetValues(&info, D3D9_CONSTANT_PS_FLOAT, 0, 220, values.data(), 5, 1));
  EXPECT_EQ(-1, Graphics_D3D9_ShaderConstant_SetValues(&info, D3D9_CONSTANT_PS_FLOAT, 0, -1, values.data(), 2, 1));
  EXPECT_EQ(-1, Graphics_D3D9_ShaderConstant_Reset(&info, D3D9_CONSTANT_VS_BOOL, 0, 0, 17));
  EXPECT_EQ(-1, Graphics_D3D9_ShaderConstant_MarkRange(&info.Sets[D3D9_CONSTANT_VS_INT][0], 1, 15, 2));
  // A refused range must leave the set as it was, with no part of it marked.
  EXPECT_EQ(0, info.Sets[D3D9_CONSTANT_VS_INT][0].UseAreaNum);
  EXPECT_EQ(0, Graphics_D3D9_ShaderConstant_SetValues(&info, D3D9_CONSTANT_PS_FLOAT, 0, 220, values.data(), 4, 1));
  EXPECT_EQ(1.0f, Kept().pixelFloats[223][3]);
}

TEST_F(D3D9ConstantsTest, WithoutADeviceTheTablesStillTakeValues) {
  IDirect3DDevice9* device = GD3D9.Device;
  GD3D9.Device = nullptr;
  float value[4] = {4, 4, 4, 4};
  // The value lands in the table and register 7 counts as used, while the device, reached again
  // through the restored pointer, still holds 0.
  Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, D3D9_CONSTANT_VS_FLOAT, 0, 7, value, 1, 1);
  EXPECT_EQ(-1, Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 3));
  GD3D9.Device = device;
  EXPECT_EQ(0.0f, DeviceVS(7));
  EXPECT_EQ(1, GD3D9.Constants.Used[D3D9_CONSTANT_VS_FLOAT][0][7]);
}

}  // namespace
