/*
 * Keeps a first-in, first-out queue of bytes in one block, with the held data running from
 * ReadPosition for DataLength bytes and wrapping at the end. Putting enlarges the block first when
 * the new total would not fit, then copies in and advances WritePosition; getting copies out and,
 * unless peeking, advances ReadPosition. A ring has to be initialised before any other call.
 */
#include "Source/Library/Main/VrRingBuffer.h"

#include <climits>

#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

constexpr int kMinimumSize = 256;

// Copies `bytes` from the ring starting at `position`, across the wrap.
void CopyOut(const RINGBUF* ring, int position, BYTE* destination, int bytes) {
  // With BufferSize 256, position 250 and 10 bytes, 6 come from the end of the block and 4 from
  // its start.
  const int first = bytes < ring->BufferSize - position ? bytes : ring->BufferSize - position;
  MemCopy(destination, ring->DataBuffer + position, static_cast<size_t>(first));
  MemCopy(destination + first, ring->DataBuffer, static_cast<size_t>(bytes - first));
}

void CopyIn(RINGBUF* ring, const BYTE* source, int bytes) {
  const int position = ring->WritePosition;
  const int first = bytes < ring->BufferSize - position ? bytes : ring->BufferSize - position;
  MemCopy(ring->DataBuffer + position, source, static_cast<size_t>(first));
  MemCopy(ring->DataBuffer, source + first, static_cast<size_t>(bytes - first));
}

// Moves the held data into a larger block, oldest byte first.
int Grow(RINGBUF* ring, int needed) {
  // Doubling gives 1024 for a size of 256 and 700 needed bytes. It runs in 64 bits, so passing
  // INT_MAX is seen and the exact need is used instead.
  long long size = ring->BufferSize > 0 ? ring->BufferSize : kMinimumSize;
  while (size < needed) size *= 2;
  if (size > INT_MAX) size = needed;
  auto* data = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(size), "VrRingBuffer", __LINE__));
  // The old block is still untouched here, which is what keeps the ring intact on failure.
  if (data == nullptr) return -1;
  if (ring->DataLength > 0) CopyOut(ring, ring->ReadPosition, data, ring->DataLength);
  FreeTrackedMemory(ring->DataBuffer);
  ring->DataBuffer = data;
  ring->BufferSize = static_cast<int>(size);
  ring->ReadPosition = 0;
  ring->WritePosition = ring->DataLength == ring->BufferSize ? 0 : ring->DataLength;
  return 0;
}

}  // namespace

int RingBuffer_Init(RINGBUF* ring) {
  ring->DataBuffer = nullptr;
  ring->ReadPosition = 0;
  ring->WritePosition = 0;
  ring->DataLength = 0;
  ring->BufferSize = 0;
  return 0;
}

int RingBuffer_Put(RINGBUF* ring, const void* data, int bytes) {
  if (bytes < 0 || bytes > INT_MAX - ring->DataLength) return -1;
  // Leaves before the modulo below, which would divide by zero on a ring with no storage yet.
  if (bytes == 0) return 0;
  const int needed = ring->DataLength + bytes;
  if (needed > ring->BufferSize && Grow(ring, needed) < 0) return -1;
  CopyIn(ring, static_cast<const BYTE*>(data), bytes);
  ring->WritePosition = (ring->WritePosition + bytes) % ring->BufferSize;
  ring->DataLength = needed;
  return 0;
}

int RingBuffer_Get(RINGBUF* ring, void* destination, int bytes, int peek) {
  if (bytes < 0 || bytes > ring->DataLength) return -1;
  if (bytes == 0) return 0;
  CopyOut(ring, ring->ReadPosition, static_cast<BYTE*>(destination), bytes);
  if (peek == 0) {
    ring->ReadPosition = (ring->ReadPosition + bytes) % ring->BufferSize;
    ring->DataLength -= bytes;
  }
  return 0;
}

int RingBuffer_GetDataLength(const RINGBUF* ring) { return ring->DataLength; }

int RingBuffer_Terminate(RINGBUF* ring) {
  FreeTrackedMemory(ring->DataBuffer);
  return RingBuffer_Init(ring);
}

}  // namespace ViRer
