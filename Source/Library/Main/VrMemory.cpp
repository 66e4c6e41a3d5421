/*
 * Hands out heap blocks that each carry a hidden header just before the address the caller sees,
 * and keeps those headers in one doubly linked list with a running count and byte total.
 * Allocation, resizing and freeing step between block and header by pointer arithmetic, so they
 * accept just the addresses handed out here. One mutex guards the list and both totals; it is not
 * recursive, so the failure path, which lists the live blocks, must run with it released. The byte
 * helpers and 128-bit arithmetic at the end use none of this state.
 */
#include "Source/Library/Main/VrMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Source/Library/Main/VrLog.h"

namespace ViRer {

namespace {

// With 64-bit pointers this fills the header to 64 bytes: three 8-byte fields, the 4-byte line and
// 36 characters. Another length changes the header size, which must stay a multiple of 16.
constexpr size_t kSourceNameRoom = 36;
// More than the address space of the machine: such a request cannot be met,
// so it is refused before it reaches the system allocator.
constexpr size_t kLargestBlock = static_cast<size_t>(1) << 47;

// Placed in front of every tracked block; the blocks form one list so that
// the live ones can be listed.  64 bytes keeps the user block 16-aligned.
struct alignas(16) TrackedBlockHeader {
  TrackedBlockHeader* Prev;
  TrackedBlockHeader* Next;
  size_t Size;
  int Line;
  char SourceFile[kSourceNameRoom];
};
static_assert(sizeof(TrackedBlockHeader) % 16 == 0);

struct TrackedMemoryManager {
  std::mutex Lock;
  TrackedBlockHeader* First = nullptr;
  int AllocNum = 0;
  LONGLONG TotalSize = 0;
};

// Built on first use, so a static object of another file may allocate before this file's own
// statics are initialised.
TrackedMemoryManager& Manager() {
  static TrackedMemoryManager manager;
  return manager;
}

TrackedBlockHeader* HeaderOf(void* block) { return static_cast<TrackedBlockHeader*>(block) - 1; }

void* BlockOf(TrackedBlockHeader* header) { return header + 1; }

// Keeps the tail of long paths: the file name is what tells blocks apart.
void RecordSource(TrackedBlockHeader* header, const char* sourceFile, int line) {
  header->Line = line;
  if (sourceFile == nullptr) sourceFile = "";
  size_t length = std::strlen(sourceFile);
  if (length >= kSourceNameRoom) {
    sourceFile += length - (kSourceNameRoom - 1);
    length = kSourceNameRoom - 1;
  }
  std::memcpy(header->SourceFile, sourceFile, length);
  header->SourceFile[length] = '\0';
}

// The caller holds the lock and has already set Size, which is added to the total here. New blocks
// go to the front, so a dump lists the newest first.
void Link(TrackedMemoryManager& m, TrackedBlockHeader* header) {
  header->Prev = nullptr;
  header->Next = m.First;
  if (m.First != nullptr) m.First->Prev = header;
  m.First = header;
  m.AllocNum += 1;
  m.TotalSize += static_cast<LONGLONG>(header->Size);
}

// The caller holds the lock. Size must still be the value that was added to the total, and a
// header without a predecessor is the list's head.
void Unlink(TrackedMemoryManager& m, TrackedBlockHeader* header) {
  if (header->Prev != nullptr)
    header->Prev->Next = header->Next;
  else
    m.First = header->Next;
  if (header->Next != nullptr) header->Next->Prev = header->Prev;
  m.AllocNum -= 1;
  m.TotalSize -= static_cast<LONGLONG>(header->Size);
}

std::atomic<TrackedMemoryRequestHook> g_requestHook{nullptr};

// Size of header plus block, or 0 for a request that cannot be met.
size_t GrossSize(size_t size) {
  // Loaded once into a local, so a hook removed by another thread between the test and the call
  // cannot turn into a null call.
  const TrackedMemoryRequestHook hook = g_requestHook.load(std::memory_order_relaxed);
  if (hook != nullptr && !hook(size)) return 0;
  // The hook has already seen the true 0, and the header also records 0, so such a block counts as
  // one allocation of no bytes.
  if (size == 0) size = 1;
  if (size > kLargestBlock) return 0;
  return size + sizeof(TrackedBlockHeader);
}

std::u16string Widen(const char* text) {
  std::u16string wide;
  // The cast stops sign extension where char is signed: byte 0x83 becomes 0x0083, not 0xFF83.
  for (; *text != '\0'; ++text) wide.push_back(static_cast<unsigned char>(*text));
  return wide;
}

std::u16string Decimal(LONGLONG value) { return Widen(std::to_string(value).c_str()); }

// Call it without the lock held, because the dump takes the lock itself.
void LogAllocationFailure(size_t size, const char* sourceFile, int line) {
  std::u16string text = u"メモリの確保に失敗しました size:" + Decimal(static_cast<LONGLONG>(size)) + u" " +
                        Widen(sourceFile != nullptr ? sourceFile : "") + u"(" + Decimal(line) + u")\n";
  WriteLogUTF16LE(text.c_str());
  DumpTrackedMemory();
}

// A zeroed block comes from calloc, which leaves fresh pages untouched (and
// so out of the resident set) until they are used.
void* AllocateTracked(size_t size, const char* sourceFile, int line, bool zeroed = false) {
  const size_t gross = GrossSize(size);
  void* raw = gross == 0 ? nullptr : zeroed ? std::calloc(1, gross) : std::malloc(gross);
  auto* header = static_cast<TrackedBlockHeader*>(raw);
  if (header == nullptr) {
    LogAllocationFailure(size, sourceFile, line);
    return nullptr;
  }
  // The header is completed before it is linked, since another thread may read it in a dump as
  // soon as it is in the list.
  header->Size = size;
  RecordSource(header, sourceFile, line);
  TrackedMemoryManager& m = Manager();
  {
    std::lock_guard<std::mutex> guard(m.Lock);
    Link(m, header);
  }
  return BlockOf(header);
}

}  // namespace

void* AllocTrackedMemory(size_t size, const char* sourceFile, int line) {
  return AllocateTracked(size, sourceFile, line);
}

void* AllocTrackedMemoryZero(size_t size, const char* sourceFile, int line) {
  return AllocateTracked(size, sourceFile, line, true);
}

void* ReallocTrackedMemory(void* block, size_t size, const char* sourceFile, int line) {
  if (block == nullptr) return AllocateTracked(size, sourceFile, line);
  // A size of 0 shrinks the block to one byte and does not free it. The hook runs here before the
  // lock is taken, so it may query the allocation counters.
  const size_t gross = GrossSize(size);
  TrackedMemoryManager& m = Manager();
  // Held across realloc, because until the links are repaired the list may still lead to an
  // address that has been released.
  std::unique_lock<std::mutex> guard(m.Lock);
  TrackedBlockHeader* old = HeaderOf(block);
  auto* moved = gross != 0 ? static_cast<TrackedBlockHeader*>(std::realloc(old, gross)) : nullptr;
  if (moved == nullptr) {
    guard.unlock();
    LogAllocationFailure(size, sourceFile, line);
    return nullptr;
  }
  // The links of the neighbours still name the old address.
  if (moved->Prev != nullptr)
    moved->Prev->Next = moved;
  else
    m.First = moved;
  if (moved->Next != nullptr) moved->Next->Prev = moved;
  // The signed difference lets the total fall: going from 100 to 60 bytes adds -40. The old Size
  // must be read before it is overwritten; the block count does not change.
  m.TotalSize += static_cast<LONGLONG>(size) - static_cast<LONGLONG>(moved->Size);
  moved->Size = size;
  RecordSource(moved, sourceFile, line);
  return BlockOf(moved);
}

void FreeTrackedMemory(void* block) {
  if (block == nullptr) return;
  TrackedBlockHeader* header = HeaderOf(block);
  TrackedMemoryManager& m = Manager();
  {
    // Unlinked before it is freed, so no dump can reach a released header.
    std::lock_guard<std::mutex> guard(m.Lock);
    Unlink(m, header);
  }
  std::free(header);
}

void SetTrackedMemoryRequestHook(TrackedMemoryRequestHook hook) {
  g_requestHook.store(hook, std::memory_order_relaxed);
}

int GetTrackedMemoryAllocNum() {
  TrackedMemoryManager& m = Manager();
  std::lock_guard<std::mutex> guard(m.Lock);
  return m.AllocNum;
}

LONGLONG GetTrackedMemoryTotalSize() {
  TrackedMemoryManager& m = Manager();
  std::lock_guard<std::mutex> guard(m.Lock);
  return m.TotalSize;
}

void DumpTrackedMemory() {
  TrackedMemoryManager& m = Manager();
  std::u16string text;
  {
    // The text is gathered under the lock but logged after its release, so a tracked allocation
    // made while logging would not deadlock.
    std::lock_guard<std::mutex> guard(m.Lock);
    for (TrackedBlockHeader* h = m.First; h != nullptr; h = h->Next) {
      text +=
          Widen(h->SourceFile) + u"(" + Decimal(h->Line) + u") size:" + Decimal(static_cast<LONGLONG>(h->Size)) + u"\n";
    }
    text += u"確保しているメモリ領域の数:" + Decimal(m.AllocNum) + u" 合計サイズ:" + Decimal(m.TotalSize) + u"\n";
  }
  WriteLogUTF16LE(text.c_str());
}

void MemCopy(void* destination, const void* source, size_t length) {
  // Passing null to memcpy is undefined even for a length of 0, so the test makes an empty copy
  // with null pointers valid.
  if (length != 0) std::memcpy(destination, source, length);
}

void MemFill(void* buffer, int byteValue, size_t length) {
  if (length != 0) std::memset(buffer, byteValue, length);
}

int MemCompare(const void* first, const void* second, size_t length) {
  const auto* a = static_cast<const unsigned char*>(first);
  const auto* b = static_cast<const unsigned char*>(second);
  for (size_t i = 0; i < length; ++i) {
    // The sign is the opposite of memcmp's, so the result cannot be handed unchanged to code that
    // expects that order.
    if (a[i] != b[i]) return a[i] > b[i] ? -1 : 1;
  }
  return 0;
}

void Mul128(ULONGLONG a, ULONGLONG b, ULONGLONG* result) {
  const ULONGLONG aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
  const ULONGLONG bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const ULONGLONG ll = aLo * bLo;
  const ULONGLONG lh = aLo * bHi;
  const ULONGLONG hl = aHi * bLo;
  const ULONGLONG hh = aHi * bHi;
  // Three terms below 2^32 cannot overflow 64 bits; what exceeds 32 bits is carried into the high
  // word. For two factors of 2^64-1 this sum is 0x100000000, giving low word 1 and high word
  // 0xFFFFFFFFFFFFFFFE.
  const ULONGLONG middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  result[0] = (middle << 32) | (ll & 0xFFFFFFFFu);
  result[1] = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
}

ULONGLONG Div128(const ULONGLONG* value, ULONGLONG divisor, ULONGLONG* remainder) {
  ULONGLONG high = value[1];
  ULONGLONG low = value[0];
  // Passing this test also establishes that high is below the divisor, which the loop relies on to
  // yield one quotient bit per step.
  if (divisor == 0 || high >= divisor) {
    if (remainder != nullptr) *remainder = 0;
    return ~0ull;
  }
  // Shift-subtract: `high` holds the running remainder, always below divisor.
  ULONGLONG quotient = 0;
  for (int bit = 0; bit < 64; ++bit) {
    // The bit shifted out stands for 2^64, so the remainder then exceeds any divisor even if the
    // shifted high looks smaller; the unsigned subtraction wraps to the right value.
    const bool carry = (high >> 63) != 0;
    high = (high << 1) | (low >> 63);
    low <<= 1;
    quotient <<= 1;
    if (carry || high >= divisor) {
      high -= divisor;
      quotient |= 1;
    }
  }
  if (remainder != nullptr) *remainder = high;
  return quotient;
}

}  // namespace ViRer
