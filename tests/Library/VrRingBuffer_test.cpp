/*
 * Puts known bytes into a ring buffer and takes them out again, checking order, length and storage
 * when the data wrap, when the storage grows and when more is asked for than is held. Expected
 * bytes come from a counting pattern or from a queue run alongside.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrRingBuffer.h"

using namespace ViRer;

namespace {

// Counts up from start modulo 256, so a later block can go on where the one before it ended, even
// past 255.
std::vector<BYTE> Bytes(int count, int start) {
  std::vector<BYTE> v(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = static_cast<BYTE>(start + i);
  return v;
}

}  // namespace

TEST(VrRingBuffer, GetAcrossTheWrapAndPeek) {
  RINGBUF ring;
  RingBuffer_Init(&ring);
  std::vector<BYTE> out(256);
  ASSERT_EQ(RingBuffer_Put(&ring, Bytes(200, 0).data(), 200), 0);
  const int size = ring.BufferSize;
  // Leaves 50 bytes, 150 to 199, at the front. The next block starts at 200, so the whole content
  // counts on from 150.
  ASSERT_EQ(RingBuffer_Get(&ring, out.data(), 150, 0), 0);
  // Fill so that the data run over the end of the storage, without growing.
  ASSERT_EQ(RingBuffer_Put(&ring, Bytes(size - 50, 200).data(), size - 50), 0);
  ASSERT_EQ(ring.BufferSize, size);
  EXPECT_EQ(RingBuffer_GetDataLength(&ring), size);

  std::vector<BYTE> all(static_cast<size_t>(size));
  // A last argument of 1 copies without taking: the length stays, and the second read with 0 must
  // return the same bytes.
  ASSERT_EQ(RingBuffer_Get(&ring, all.data(), size, 1), 0);
  EXPECT_EQ(RingBuffer_GetDataLength(&ring), size);
  for (int i = 0; i < size; ++i) ASSERT_EQ(all[static_cast<size_t>(i)], static_cast<BYTE>(150 + i)) << i;
  ASSERT_EQ(RingBuffer_Get(&ring, all.data(), size, 0), 0);
  for (int i = 0; i < size; ++i) ASSERT_EQ(all[static_cast<size_t>(i)], static_cast<BYTE>(150 + i)) << i;
  EXPECT_EQ(RingBuffer_GetDataLength(&ring), 0);
  RingBuffer_Terminate(&ring);
}

TEST(VrRingBuffer, GetMoreThanHeldFailsAndChangesNothing) {
  RINGBUF ring;
  RingBuffer_Init(&ring);
  BYTE out[8] = {};
  EXPECT_EQ(RingBuffer_Get(&ring, out, 1, 0), -1);
  RingBuffer_Put(&ring, "abc", 3);
  EXPECT_EQ(RingBuffer_Get(&ring, out, 4, 0), -1);
  // A Get that asks for too much is refused whole; it does not hand out the part that is there.
  EXPECT_EQ(RingBuffer_GetDataLength(&ring), 3);
  EXPECT_EQ(RingBuffer_Get(&ring, out, 3, 0), 0);
  EXPECT_EQ(out[2], 'c');
  RingBuffer_Terminate(&ring);
}

TEST(VrRingBuffer, GrowingWhileWrappedKeepsOrderAgainstAQueue) {
  RINGBUF ring;
  RingBuffer_Init(&ring);
  std::deque<BYTE> model;
  int next = 0;
  std::vector<BYTE> out(4096);
  for (int round = 0; round < 40; ++round) {
    // The remainder is taken of round * 29, so puts vary from 37 to 336 bytes.
    const int put = 37 + round * 29 % 300;
    const std::vector<BYTE> data = Bytes(put, next);
    next += put;
    ASSERT_EQ(RingBuffer_Put(&ring, data.data(), put), 0);
    model.insert(model.end(), data.begin(), data.end());
    // Takes nothing, a third or two thirds of the content in turn. Round 1 holds 37 + 66 = 103
    // bytes and takes 34, so read and write positions drift and bytes are left over when more
    // arrive. A take of 0 has to succeed too.
    const int take = static_cast<int>(model.size()) * (round % 3) / 3;
    ASSERT_EQ(RingBuffer_Get(&ring, out.data(), take, 0), 0);
    for (int i = 0; i < take; ++i) {
      ASSERT_EQ(out[static_cast<size_t>(i)], model.front()) << round << " " << i;
      model.pop_front();
    }
    ASSERT_EQ(RingBuffer_GetDataLength(&ring), static_cast<int>(model.size()));
  }
  RingBuffer_Terminate(&ring);
}

TEST(VrRingBuffer, TerminateFreesTheStorage) {
  const int num = GetTrackedMemoryAllocNum();
  RINGBUF ring;
  RingBuffer_Init(&ring);
  RingBuffer_Put(&ring, "x", 1);
  // Compared with the count at the start, since other code may hold tracked memory.
  EXPECT_EQ(GetTrackedMemoryAllocNum(), num + 1);
  RingBuffer_Terminate(&ring);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), num);
  EXPECT_EQ(RingBuffer_GetDataLength(&ring), 0);
}
