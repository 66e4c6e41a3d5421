// The DirectShow MP3 kind's PCM: collected whole, sizes in 64 bits, the
// buffer grown in 1 MiB steps up to the kind's limit.
#include "Source/Library/Main/VrUseCLib_DirectShow.h"

#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

const char kSource[] = "VrUseCLib_DirectShow.cpp";
constexpr LONGLONG kFirstCapacityPerFileByte = 10;

DShowConverterArea& Area(SOUND_CONVERTER* c) { return c->Area.DShow; }

}  // namespace

LONGLONG DShowMp3_FirstCapacity(LONGLONG fileSize) {
  if (fileSize <= 0) return DSHOW_MP3_PCM_GROWTH;
  if (fileSize >= DSHOW_MP3_PCM_BYTES_MAX / kFirstCapacityPerFileByte) return DSHOW_MP3_PCM_BYTES_MAX;
  return fileSize * kFirstCapacityPerFileByte;
}

LONGLONG DShowMp3_GrownCapacity(LONGLONG capacity, LONGLONG needed) {
  if (needed <= capacity) return capacity;
  if (needed > DSHOW_MP3_PCM_BYTES_MAX) return -1;
  const LONGLONG steps = (needed - capacity + DSHOW_MP3_PCM_GROWTH - 1) / DSHOW_MP3_PCM_GROWTH;
  return std::min(capacity + steps * DSHOW_MP3_PCM_GROWTH, DSHOW_MP3_PCM_BYTES_MAX);
}

int DShowMp3_StartPcm(SOUND_CONVERTER* c, LONGLONG fileSize) {
  DShowConverterArea& a = Area(c);
  a = DShowConverterArea{};
  a.PcmCapacity = DShowMp3_FirstCapacity(fileSize);
  a.PcmBuffer = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(a.PcmCapacity), kSource, __LINE__));
  return a.PcmBuffer != nullptr ? 0 : -1;
}

HRESULT DShowMp3_CollectPcm(IMediaSample* sample, REFERENCE_TIME*, REFERENCE_TIME*, BOOL, void* user) {
  DShowConverterArea& a = Area(static_cast<SOUND_CONVERTER*>(user));
  if (a.PcmBuffer == nullptr) return 0;
  BYTE* data = nullptr;
  const long length = sample->GetActualDataLength();
  if (length <= 0 || sample->GetPointer(&data) != S_OK || data == nullptr) return 0;
  const LONGLONG needed = a.PcmLength + length;
  if (needed > a.PcmCapacity) {
    const LONGLONG capacity = DShowMp3_GrownCapacity(a.PcmCapacity, needed);
    BYTE* grown = capacity > 0
                      ? static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(capacity), kSource, __LINE__))
                      : nullptr;
    if (grown != nullptr) std::memcpy(grown, a.PcmBuffer, static_cast<size_t>(a.PcmLength));
    FreeTrackedMemory(a.PcmBuffer);
    a.PcmBuffer = grown;
    if (grown == nullptr) return 0;  // the set-up fails once the graph completes
    a.PcmCapacity = capacity;
  }
  std::memcpy(a.PcmBuffer + a.PcmLength, data, static_cast<size_t>(length));
  a.PcmLength = needed;
  return 0;
}

int DShowMp3_Decode(SOUND_CONVERTER* c) {
  DShowConverterArea& a = Area(c);
  if (a.PcmBuffer == nullptr || a.ReadPosition >= a.PcmLength) return -1;
  const LONGLONG n = std::min(a.PcmLength - a.ReadPosition, c->DestDataSize);
  std::memcpy(c->DestData, a.PcmBuffer + a.ReadPosition, static_cast<size_t>(n));
  a.ReadPosition += n;
  c->DestDataValidNum = n;
  return 0;
}

int DShowMp3_Seek(SOUND_CONVERTER* c, LONGLONG sample) {
  DShowConverterArea& a = Area(c);
  a.ReadPosition = std::clamp<LONGLONG>(sample * c->OutFormat.nBlockAlign, 0, a.PcmLength);
  c->DestDataValidNum = 0;
  c->DestDataCompNum = 0;
  c->DestDataCompNumAll = sample * c->OutFormat.nBlockAlign;
  return 0;
}

LONGLONG DShowMp3_GetTotalSize(const SOUND_CONVERTER* c) { return c->Area.DShow.PcmLength; }

void DShowMp3_Terminate(SOUND_CONVERTER* c) {
  FreeTrackedMemory(Area(c).PcmBuffer);
  Area(c) = DShowConverterArea{};
}

}  // namespace ViRer
