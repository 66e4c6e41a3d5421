// Small routines of the codec module: the 64-bit remainder of the text
// formatter, the GUID comparison, the pin lookup of the filter graph code, and
// the stream helpers the decoders share.
#include <cstring>

#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "platform/dshow/DShow.h"

namespace ViRer {

// A zero divisor gives 0 instead of an undefined division. The remainder is below a 32-bit
// divisor, so the cast loses nothing.
DWORD Remainder64(const ULONGLONG* value, DWORD divisor) { return divisor ? static_cast<DWORD>(*value % divisor) : 0; }

// The result is 1 for different and 0 for equal, the reverse of an equality test.
int GuidsDiffer(const GUID& a, const GUID& b) {
  DWORD wa[4], wb[4];
  std::memcpy(wa, &a, sizeof(wa));
  std::memcpy(wb, &b, sizeof(wb));
  for (int i = 0; i < 4; ++i) {
    if (wa[i] != wb[i]) return 1;
  }
  return 0;
}

// The pin comes back with a reference that the caller must release; null means no pin has that
// direction or the enumeration failed.
IPin* FindPinByDirection(IBaseFilter* filter, PIN_DIRECTION direction) {
  IEnumPins* pins = nullptr;
  if (filter->EnumPins(&pins) != S_OK || pins == nullptr) return nullptr;
  IPin* found = nullptr;
  for (;;) {
    IPin* pin = nullptr;
    if (pins->Next(1, &pin, nullptr) != S_OK || pin == nullptr) break;
    PIN_DIRECTION pinDirection;
    if (pin->QueryDirection(&pinDirection) == S_OK && pinDirection == direction) {
      // Leaving the loop here skips the Release below, which hands the reference from Next to the
      // caller.
      found = pin;
      break;
    }
    pin->Release();
  }
  pins->Release();
  return found;
}

// Leaves the stream at its start, unlike ImageStreamBytesLeft, which puts the old position back.
LONGLONG MeasureImageStream(IMAGE_STREAM_FUNCTIONS* stream) {
  stream->functions.Seek(stream->handle, 0, 2);
  const LONGLONG end = stream->functions.Tell(stream->handle);
  stream->functions.Seek(stream->handle, 0, 0);
  return end;
}

LONGLONG ImageStreamBytesLeft(IMAGE_STREAM_FUNCTIONS* stream) {
  const LONGLONG at = stream->functions.Tell(stream->handle);
  stream->functions.Seek(stream->handle, 0, 2);
  const LONGLONG end = stream->functions.Tell(stream->handle);
  stream->functions.Seek(stream->handle, at, 0);
  return end > at ? end - at : 0;
}

const BYTE* HeldImageStreamBytes(IMAGE_STREAM_FUNCTIONS* stream, LONGLONG offset, size_t size) {
  // The Read function identifies a memory stream; only then may the handle be taken as
  // MEMSTREAMDATA.
  if (stream->functions.Read != GetMemStreamFunctions().Read || offset < 0) return nullptr;
  const auto* block = reinterpret_cast<const MEMSTREAMDATA*>(stream->handle);
  // Subtracting after the offset test avoids the overflow that offset + size could have. The
  // pointer returned borrows the stream's buffer.
  if (static_cast<ULONGLONG>(offset) > block->DataSize || size > block->DataSize - static_cast<size_t>(offset))
    return nullptr;
  return static_cast<const BYTE*>(block->DataBuffer) + offset;
}

bool ReadImageStream(IMAGE_STREAM_FUNCTIONS* stream, void* buffer, size_t size) {
  // Items are one byte long, so Read's result is compared as a byte count; a short read fails, and
  // a size of 0 succeeds without a call.
  return size == 0 || stream->functions.Read(buffer, 1, size, stream->handle) == size;
}

}  // namespace ViRer
