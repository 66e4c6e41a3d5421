// Tracked memory: every block remembers the source file and line that asked
// for it, so that what is still allocated can be listed into the log.  Also
// the library's small byte helpers and 128-bit arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/WinTypes.h"

namespace ViRer {

// A block of tracked memory of the given size, contents unspecified; null
// when no memory is left (the list of live blocks is then logged).
void* AllocTrackedMemory(size_t size, const char* sourceFile, int line);
// The same, every byte zero.  A size of 0 is served as one byte.
void* AllocTrackedMemoryZero(size_t size, const char* sourceFile, int line);
// Resizes a block (a null block allocates a new one).  On failure null is
// returned and the old block stays valid and unchanged.
void* ReallocTrackedMemory(void* block, size_t size, const char* sourceFile, int line);
// Returns a block; a null block is ignored.
void FreeTrackedMemory(void* block);

// A hook that sees the size of every tracked request before it is made and
// may refuse it (false: the request fails as one the system cannot meet).
// Tests use it to cap or record what a piece of code asks for; null removes
// it.
using TrackedMemoryRequestHook = bool (*)(size_t size);
void SetTrackedMemoryRequestHook(TrackedMemoryRequestHook hook);

// Number and total byte size of the live tracked blocks.
int GetTrackedMemoryAllocNum();
LONGLONG GetTrackedMemoryTotalSize();
// Writes one log line per live block (size, source file, line) and a total.
void DumpTrackedMemory();

void MemCopy(void* destination, const void* source, size_t length);
void MemFill(void* buffer, int byteValue, size_t length);
// 0 when equal; -1 when the first differing byte of `first` is the greater,
// 1 when it is the smaller.
int MemCompare(const void* first, const void* second, size_t length);

// 64 x 64 -> 128-bit unsigned product: result[0] low word, result[1] high word.
void Mul128(ULONGLONG a, ULONGLONG b, ULONGLONG* result);
// value[0] low, value[1] high, divided by divisor: the 64-bit quotient; the
// remainder is stored when a pointer is given.  A zero divisor, or a quotient
// that does not fit 64 bits, gives all bits set (remainder 0).
ULONGLONG Div128(const ULONGLONG* value, ULONGLONG divisor, ULONGLONG* remainder);

}  // namespace ViRer
