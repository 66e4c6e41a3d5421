// A byte ring that grows when more is put into it than it has room for.
#pragma once

#include "platform/base/WinTypes.h"

namespace ViRer {

struct RINGBUF {
  BYTE* DataBuffer;   // tracked memory, BufferSize bytes
  int ReadPosition;   // where the oldest held byte is
  int WritePosition;  // where the next byte goes
  int DataLength;     // bytes held
  int BufferSize;
};

// Sets up an empty ring with no storage yet.
int RingBuffer_Init(RINGBUF* ring);
// Appends bytes, growing the storage when needed; 0, or -1 when the storage
// cannot grow (the ring is left as it was).
int RingBuffer_Put(RINGBUF* ring, const void* data, int bytes);
// Copies `bytes` bytes from the oldest held data into destination and, unless
// peeking, consumes them; -1 when fewer bytes are held than asked.
int RingBuffer_Get(RINGBUF* ring, void* destination, int bytes, int peek);
int RingBuffer_GetDataLength(const RINGBUF* ring);
// Frees the storage and leaves an empty ring.
int RingBuffer_Terminate(RINGBUF* ring);

}  // namespace ViRer
