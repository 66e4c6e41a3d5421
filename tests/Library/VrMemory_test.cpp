/*
 * Checks the tracked allocator through its own counters, its log and its request hook, then the
 * byte helpers and the 128-bit arithmetic. The count and total of live blocks are shared by the
 * whole process, so tests compare them with a baseline read at their start and free what they
 * allocate. Failures are provoked by sizes no system can serve or by a hook that refuses; either
 * way the caller gets null and existing blocks stay as they were. Multiplication and division are
 * compared with the compiler's native 128-bit type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "tests/fixtures/LogCapture.h"

using namespace ViRer;

namespace {

// 2^62 bytes is beyond what a 64-bit system can map, yet small enough that adding to it does not
// wrap, so the request fails for its size alone.
constexpr size_t kImpossible = static_cast<size_t>(1) << 62;

}  // namespace

TEST(VrMemory, CountsAndTotalsFollowEveryCall) {
  const int num = GetTrackedMemoryAllocNum();
  const LONGLONG total = GetTrackedMemoryTotalSize();
  void* a = AllocTrackedMemory(100, "VrMemory_test", __LINE__);
  void* b = AllocTrackedMemoryZero(28, "VrMemory_test", __LINE__);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), num + 2);
  // The total counts the sizes asked for, 100 + 28, without any bookkeeping or padding.
  EXPECT_EQ(GetTrackedMemoryTotalSize(), total + 128);
  a = ReallocTrackedMemory(a, 1000, "VrMemory_test", __LINE__);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), num + 2);
  // Reallocation replaces the block's share of the total, 1000 + 28, and leaves the number of
  // blocks unchanged.
  EXPECT_EQ(GetTrackedMemoryTotalSize(), total + 1028);
  FreeTrackedMemory(b);
  EXPECT_EQ(GetTrackedMemoryTotalSize(), total + 1000);
  FreeTrackedMemory(a);
  // Freeing null must change neither counter, as the two checks below would show.
  FreeTrackedMemory(nullptr);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), num);
  EXPECT_EQ(GetTrackedMemoryTotalSize(), total);
}

TEST(VrMemory, BlocksAreAlignedAndZeroed) {
  // Each size first as a dirtied plain block, freed, so that the zeroed
  // one may be served from the same memory; the largest comes fresh from
  // the system.
  for (size_t size : {size_t{333}, size_t{4096}, size_t{3} << 20}) {
    SCOPED_TRACE(size);
    void* dirty = AllocTrackedMemory(size, "VrMemory_test", __LINE__);
    ASSERT_NE(dirty, nullptr);
    // The pattern makes stale contents visible: a recycled block handed out without clearing would
    // fail the byte loop below.
    std::memset(dirty, 0xA5, size);
    FreeTrackedMemory(dirty);
    auto* p = static_cast<unsigned char*>(AllocTrackedMemoryZero(size, "VrMemory_test", __LINE__));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << i;
    FreeTrackedMemory(p);
  }
}

TEST(VrMemory, ZeroSizeIsServedAsOneByte) {
  auto* p = static_cast<unsigned char*>(AllocTrackedMemoryZero(0, "RuDizIvaRideDevirure3", 1357));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  // The byte must be writable too, not just readable.
  p[0] = 1;
  FreeTrackedMemory(p);
}

TEST(VrMemory, FailedAllocationGivesNullAndCountsNothing) {
  const int num = GetTrackedMemoryAllocNum();
  EXPECT_EQ(AllocTrackedMemory(kImpossible, "VrMemory_test", __LINE__), nullptr);
  // Adding anything to SIZE_MAX wraps round to a small number, so a size calculation without an
  // overflow check would succeed here with a block far too short.
  EXPECT_EQ(AllocTrackedMemoryZero(SIZE_MAX, "VrMemory_test", __LINE__), nullptr);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), num);
}

TEST(VrMemory, FailureAndDumpListLiveBlocksWithTheirSource) {
  void* live = AllocTrackedMemory(77, "..\\Source\\Library\\Main\\DumpProbe", 4321);
  // The failed request itself writes the list of live blocks to the log, so the probe has to be
  // still allocated while the log is captured.
  const std::u16string log =
      CaptureLibraryLog([] { EXPECT_EQ(AllocTrackedMemoryZero(kImpossible, "VrMemory_test", 1), nullptr); });
  FreeTrackedMemory(live);
  // Only the end of the source name is searched for, so the check does not depend on how much of
  // the path is logged.
  EXPECT_NE(log.find(u"DumpProbe(4321) size:77"), std::u16string::npos);
  const std::u16string after = CaptureLibraryLog(DumpTrackedMemory);
  EXPECT_EQ(after.find(u"DumpProbe"), std::u16string::npos);
}

TEST(VrMemory, ReallocFailureKeepsTheOldBlock) {
  auto* p = static_cast<char*>(AllocTrackedMemory(16, "VrMemory_test", __LINE__));
  ASSERT_NE(p, nullptr);
  // The text is exactly 16 bytes and fills the block without a terminator, hence memcmp rather
  // than a string comparison.
  std::memcpy(p, "keep these bytes", 16);
  const LONGLONG total = GetTrackedMemoryTotalSize();
  // The result is not assigned to p: on failure the old block stays owned by the caller, and
  // overwriting p would lose it.
  EXPECT_EQ(ReallocTrackedMemory(p, kImpossible, "VrMemory_test", __LINE__), nullptr);
  EXPECT_EQ(std::memcmp(p, "keep these bytes", 16), 0);
  EXPECT_EQ(GetTrackedMemoryTotalSize(), total);
  // Still a live block of the list: it can grow and be freed.
  p = static_cast<char*>(ReallocTrackedMemory(p, 4096, "VrMemory_test", __LINE__));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "keep these bytes", 16), 0);
  FreeTrackedMemory(p);
  // The baseline was read while the 16-byte block was live, so freeing it in its grown form ends
  // 16 below.
  EXPECT_EQ(GetTrackedMemoryTotalSize(), total - 16);
}

TEST(VrMemory, ReallocOfNullAllocates) {
  const int num = GetTrackedMemoryAllocNum();
  void* p = ReallocTrackedMemory(nullptr, 8, "VrMemory_test", __LINE__);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), num + 1);
  FreeTrackedMemory(p);
}

// The sign is the reverse of memcmp: -1 when the first operand is greater, 1 when it is smaller.
// 0xFF against 0x01 gives -1 only if bytes are taken as unsigned, and a length of 0 compares equal
// whatever the contents.
TEST(VrMemory, MemCompareSign) {
  const struct {
    const char* a;
    const char* b;
    size_t n;
    int expected;
  } cases[] = {
      {"abc", "abc", 3, 0}, {"abd", "abc", 3, -1},
      {"abc", "abd", 3, 1}, {"\xff", "\x01", 1, -1},  // bytes compare unsigned
      {"xa", "ya", 0, 0},   {"abX", "abY", 2, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MemCompare(c.a, c.b, c.n), c.expected) << c.a << " " << c.b;
}

TEST(VrMemory, CopyAndFill) {
  unsigned char buffer[8] = {};
  // Six bytes cover indexes 0 to 5, so index 6 must keep its zero.
  MemFill(buffer, 0x1A5, 6);  // only the low byte counts
  EXPECT_EQ(buffer[5], 0xA5);
  EXPECT_EQ(buffer[6], 0);
  unsigned char copy[8] = {};
  MemCopy(copy, buffer, 8);
  EXPECT_EQ(std::memcmp(copy, buffer, 8), 0);
}

TEST(VrMemory, Mul128AgainstNativeProduct) {
  // The values sit around the 32-bit and 64-bit limits, where carries between partial products
  // matter. The largest squared gives a low word of 1 and a high word of 0xFFFFFFFFFFFFFFFE.
  const ULONGLONG values[] = {0,
                              1,
                              2,
                              0xFFFFFFFFull,
                              0x100000000ull,
                              0x123456789ABCDEFull,
                              0x8000000000000000ull,
                              0xFFFFFFFFFFFFFFFFull,
                              0xDEADBEEFCAFEBABEull};
  for (ULONGLONG a : values)
    for (ULONGLONG b : values) {
      // One factor is widened before the multiplication; otherwise the product would be cut to 64
      // bits.
      const unsigned __int128 expected = static_cast<unsigned __int128>(a) * b;
      ULONGLONG result[2];
      Mul128(a, b, result);
      EXPECT_EQ(result[0], static_cast<ULONGLONG>(expected)) << a << " * " << b;
      EXPECT_EQ(result[1], static_cast<ULONGLONG>(expected >> 64)) << a << " * " << b;
    }
}

TEST(VrMemory, Div128AgainstNativeQuotient) {
  // In every case high is less than the divisor, which is the condition for the quotient to fit 64
  // bits: {1, 0, 2} gives 2^63.
  const struct {
    ULONGLONG high, low, divisor;
  } cases[] = {
      {0, 0, 1},
      {0, 12345, 7},
      {0, 0xFFFFFFFFFFFFFFFFull, 3},
      {1, 0, 2},
      {0x7FFFFFFFull, 0x123456789ull, 0x80000000ull},
      {0xFFFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull},
      {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0x8000000000000001ull},
      {5, 5, 6},
  };
  for (const auto& c : cases) {
    const unsigned __int128 value = (static_cast<unsigned __int128>(c.high) << 64) | c.low;
    // The function takes the low word first, the opposite of the order in the table. The remainder
    // starts at 99 so that one left unwritten is noticed.
    const ULONGLONG words[2] = {c.low, c.high};
    ULONGLONG remainder = 99;
    EXPECT_EQ(Div128(words, c.divisor, &remainder), static_cast<ULONGLONG>(value / c.divisor))
        << c.high << ":" << c.low;
    EXPECT_EQ(remainder, static_cast<ULONGLONG>(value % c.divisor));
  }
}

TEST(VrMemory, Div128QuotientTooWideOrZeroDivisor) {
  // 7 x 2^64 divided by 7 is 2^64, the first quotient that no longer fits. The answer is then all
  // ones with a remainder of 0.
  const ULONGLONG tooWide[2] = {0, 7};
  ULONGLONG remainder = 99;
  EXPECT_EQ(Div128(tooWide, 7, &remainder), ~0ull);
  EXPECT_EQ(remainder, 0u);
  EXPECT_EQ(Div128(tooWide, 0, nullptr), ~0ull);
}

TEST(VrMemory, RequestHookSeesEverySizeAndMayRefuse) {
  // The hook is a lambda without captures, so it can reach this variable only because it is
  // static.
  static size_t seen = 0;
  SetTrackedMemoryRequestHook([](size_t size) {
    seen = size;
    return size <= 64;
  });
  void* small = AllocTrackedMemory(64, "VrMemory_test", __LINE__);
  EXPECT_NE(small, nullptr);
  EXPECT_EQ(AllocTrackedMemoryZero(65, "VrMemory_test", __LINE__), nullptr);
  EXPECT_EQ(seen, 65u);
  // A refused reallocation leaves the small block alive, which is why it can be grown further
  // down.
  EXPECT_EQ(ReallocTrackedMemory(small, 1000, "VrMemory_test", __LINE__), nullptr);
  EXPECT_EQ(seen, 1000u);
  // The hook applies to every tracked request, so it has to be removed before the next allocation
  // and before other tests run.
  SetTrackedMemoryRequestHook(nullptr);
  void* large = ReallocTrackedMemory(small, 1000, "VrMemory_test", __LINE__);
  EXPECT_NE(large, nullptr);
  FreeTrackedMemory(large);
}
