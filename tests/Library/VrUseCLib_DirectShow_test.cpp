/*
 * Checks how decoded PCM is collected and read back, using stub samples instead of a filter graph.
 * DShowMp3_StartPcm reserves a first buffer in the SOUND_CONVERTER, and DShowMp3_CollectPcm,
 * called directly as the callback, appends each sample and grows the buffer when needed. Seek and
 * Decode then serve blocks from it until Terminate releases it. The failure test refuses large
 * allocations through a global hook and limit, which it must reset before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_DirectShow.h"
#include "tests/fixtures/DShowStubs.h"

using namespace ViRer;

namespace {

constexpr LONGLONG kMiB = 1048576;
constexpr LONGLONG kGiB = 1LL << 30;

// A media sample over bytes the test owns.
class Sample final : public SampleStub {
 public:
  explicit Sample(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The counts are fixed because the object lives on the stack; releasing it must not delete it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetPointer(BYTE** buffer) override {
    *buffer = bytes_.data();
    return S_OK;
  }
  long STDMETHODCALLTYPE GetSize() override { return static_cast<long>(bytes_.size()); }
  long STDMETHODCALLTYPE GetActualDataLength() override { return static_cast<long>(bytes_.size()); }

 private:
  std::vector<BYTE> bytes_;
};

std::vector<BYTE> Frame(int index, size_t bytes) {
  std::vector<BYTE> f(bytes);
  // The start value shifts by 31 with each index, so a lost, repeated or swapped frame changes the
  // collected bytes. Values wrap at 256.
  for (size_t i = 0; i < bytes; ++i) f[i] = static_cast<BYTE>(index * 31 + i);
  return f;
}

LONGLONG g_refuseAbove = -1;
// A negative limit lets every request through, which is the state outside the failure test.
bool RefuseLarge(size_t size) { return g_refuseAbove < 0 || static_cast<LONGLONG>(size) <= g_refuseAbove; }

}  // namespace

TEST(DShowMp3Pcm, CapacitiesAreSixtyFourBitAndCapped) {
  struct Case {
    LONGLONG capacity, needed, grown;
  } cases[] = {
      {10000, 10000, 10000},                        // fits
      {10000, 10001, 10000 + kMiB},                 // one step
      {10000, 10000 + 3 * kMiB, 10000 + 3 * kMiB},  // whole steps
      {kGiB - 100, kGiB - 50, kGiB},                // the last step stops at the limit
      {kGiB - 10, kGiB + 5, -1},                    // past the limit
      {3000000000LL, 5000000000LL, -1},             // beyond 32 bits: no wrap, refused
      {0x7FFFFFF0LL, 0x7FFFFFF0LL + 0x20, -1},
  };
  for (const Case& k : cases) EXPECT_EQ(DShowMp3_GrownCapacity(k.capacity, k.needed), k.grown) << k.needed;
  EXPECT_EQ(DShowMp3_FirstCapacity(1000), 10000);
  // Ten times 200 MiB would be 2,000 MiB, so the first capacity is cut to the limit of 1 GiB.
  EXPECT_EQ(DShowMp3_FirstCapacity(200 * kMiB), kGiB);
  EXPECT_EQ(DShowMp3_FirstCapacity(kGiB), kGiB);
}

TEST(DShowMp3Pcm, PcmLargerThanTenTimesTheFileGrowsAndStaysWhole) {
  SOUND_CONVERTER c{};
  ASSERT_EQ(DShowMp3_StartPcm(&c, 100), 0);
  EXPECT_EQ(c.Area.DShow.PcmCapacity, 1000);
  std::vector<BYTE> expected;
  for (int i = 0; i < 300; ++i) {
    // The sample is gone after each round, so the converter must have copied its bytes.
    Sample s(Frame(i, 4608));
    EXPECT_EQ(DShowMp3_CollectPcm(&s, nullptr, nullptr, FALSE, &c), S_OK);
    const std::vector<BYTE> f = Frame(i, 4608);
    expected.insert(expected.end(), f.begin(), f.end());
  }
  ASSERT_NE(c.Area.DShow.PcmBuffer, nullptr);
  EXPECT_EQ(c.Area.DShow.PcmLength, static_cast<LONGLONG>(expected.size()));
  // The 300 frames make 1,382,400 bytes. One step gives 1,049,576, which is too little, so the
  // capacity ends at 1,000 plus two steps.
  EXPECT_EQ((c.Area.DShow.PcmCapacity - 1000) % kMiB, 0);
  EXPECT_GE(c.Area.DShow.PcmCapacity, c.Area.DShow.PcmLength);
  EXPECT_EQ(std::memcmp(c.Area.DShow.PcmBuffer, expected.data(), expected.size()), 0);

  // Blocks and seeks over the collected sound.
  c.OutFormat.nBlockAlign = 4;
  // The block is larger than the whole sound, so one Decode returns everything after the seek
  // position, and the next finds the end.
  c.DestDataSize = 2 * kMiB;
  std::vector<BYTE> block(static_cast<size_t>(c.DestDataSize));
  c.DestData = block.data();
  EXPECT_EQ(DShowMp3_GetTotalSize(&c), static_cast<LONGLONG>(expected.size()));
  ASSERT_EQ(DShowMp3_Seek(&c, 100001), 0);
  EXPECT_EQ(c.DestDataCompNumAll, 400004);
  ASSERT_EQ(DShowMp3_Decode(&c), 0);
  EXPECT_EQ(c.DestDataValidNum, static_cast<LONGLONG>(expected.size()) - 400004);
  EXPECT_EQ(std::memcmp(block.data(), expected.data() + 400004, 64), 0);
  EXPECT_EQ(DShowMp3_Decode(&c), -1);  // the end
  DShowMp3_Terminate(&c);
  EXPECT_EQ(c.Area.DShow.PcmBuffer, nullptr);
}

TEST(DShowMp3Pcm, AFailedGrowthLosesTheBufferAndIgnoresTheRest) {
  SOUND_CONVERTER c{};
  ASSERT_EQ(DShowMp3_StartPcm(&c, 100), 0);
  g_refuseAbove = 5000;
  SetTrackedMemoryRequestHook(&RefuseLarge);
  Sample s(Frame(1, 800));
  DShowMp3_CollectPcm(&s, nullptr, nullptr, FALSE, &c);
  EXPECT_EQ(c.Area.DShow.PcmLength, 800);
  // The capacity would have to go from 1,000 to 1,049,576 bytes, above the limit of 5,000. The 800
  // bytes already collected are given up with the buffer.
  DShowMp3_CollectPcm(&s, nullptr, nullptr, FALSE, &c);  // 1600 bytes need a growth that is refused
  EXPECT_EQ(c.Area.DShow.PcmBuffer, nullptr);
  DShowMp3_CollectPcm(&s, nullptr, nullptr, FALSE, &c);
  EXPECT_EQ(c.Area.DShow.PcmBuffer, nullptr);
  // The hook outlives this test, so it is removed before the converter is closed and other tests
  // allocate.
  SetTrackedMemoryRequestHook(nullptr);
  g_refuseAbove = -1;
  DShowMp3_Terminate(&c);
}
