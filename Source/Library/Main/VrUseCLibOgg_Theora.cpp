// Ogg Theora movies: the whole file indexed once at open (pages, keyframes,
// which packet completes each time frame), one decoding thread per movie
// that keeps a stock of frames ahead of the wanted one, and the conversion
// of the wanted frame into an XRGB image and Y and UV graphs.
#include "Source/Library/Main/VrUseCLibOgg.h"

#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrBaseImage_Video.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "platform/theora/Theora.h"

namespace ViRer {

namespace {

constexpr const char* kSource = "VrUseCLibOgg_Theora.cpp";
constexpr long kReadBytes = 4096;
constexpr int kArrayStart = 1000;
// No index array and no frame image grows past this many bytes.
constexpr LONGLONG kArrayCap = LONGLONG{1} << 30;
constexpr int kSideMax = 65536;
// The stock of decoded frames holds no more bytes than the frame image it
// is shown through, or than this for small frames, so that a large frame
// size costs a few frames' memory, not the whole stock's.
constexpr LONGLONG kStockBytesFloor = LONGLONG{64} << 20;

enum ThreadState : int { kIdle = 0, kDecoding = 1, kSeeking = 2, kEnded = 3, kPaused = 4 };

}  // namespace

struct THEORA_FRAME_STOCK {
  int InUse;
  int Packet;
  BYTE* YPlane;
  BYTE* UVPlane;
  int YWidth, YHeight, YPitch;
  int UVWidth, UVHeight, UVPitch;
};

struct THEORA_PAGE_ENTRY {
  LONGLONG Offset;
  int FirstPacket;
  int PacketCount;
};

struct THEORA_DECODE_DATA {
  LibCriticalSection Lock;
  int ThreadState;
  int PauseRequestValue;
  int* PauseRequest;
  int TerminateRequest;
  int SeekPending;
  int Started;
  int SeekTargetPacket;
  int EndOfData;
  int IdleTime;
  LibThread Thread;

  StreamAccessFunctions Functions;
  DWORD_PTR Stream;

  TheoraOggSync* Sync;
  TheoraOggPage Page;
  TheoraOggStream* OggStream;
  TheoraOggPacket Packet;
  TheoraHeaders* Headers;
  TheoraDecoder* Decoder;
  TheoraStreamInfo Info;
  int Serial;
  int HeaderCount;

  int DecodedPacket;
  int CurrentFrame;
  int TargetPacket;

  int StockCount;
  THEORA_FRAME_STOCK* Stock;

  BASEIMAGE Image;

  THEORA_PAGE_ENTRY* Pages;
  int PageCount, PageCapacity;
  BYTE* Keyframes;
  int KeyframeCount, KeyframeCapacity;
  int* TimeFrames;
  int FrameCount, FrameCapacity;
  int TotalPackets;

  int RgbDone, YuvDone;
  int YGraph, UVGraph;
  int NoYuvGraphs;
  int SurfaceLost;
};

namespace {

// ---------------------------------------------------------------- the lock
struct Locked {
  explicit Locked(THEORA_DECODE_DATA* d) : d(d) { LibCriticalSection_Enter(&d->Lock, kSource, __LINE__); }
  ~Locked() { LibCriticalSection_Leave(&d->Lock); }
  THEORA_DECODE_DATA* d;
};

// ---------------------------------------------------------------- growing arrays
// Makes room for `needed` elements: the capacity starts at 1000 and doubles,
// never past the cap.  false when the cap would be passed or memory is out.
bool Reserve(void** array, int* capacity, LONGLONG needed, size_t elementSize) {
  if (needed <= *capacity) return true;
  const LONGLONG limit = kArrayCap / LONGLONG(elementSize);
  if (needed > limit) return false;
  LONGLONG grown = std::max<LONGLONG>(*capacity > 0 ? LONGLONG{*capacity} * 2 : kArrayStart, needed);
  grown = std::min(grown, limit);
  void* moved = ReallocTrackedMemory(*array, size_t(grown) * elementSize, kSource, __LINE__);
  if (!moved) return false;
  *array = moved;
  *capacity = int(grown);
  return true;
}

// ---------------------------------------------------------------- reading
// Feeds the next piece of the file into the sync state; false at the end.
bool ReadMore(THEORA_DECODE_DATA* d) {
  char* buffer = TheoraOggSync_Buffer(d->Sync, kReadBytes);
  if (!buffer) return false;
  const size_t got = d->Functions.Read(buffer, 1, kReadBytes, d->Stream);
  if (got == 0) return false;
  return TheoraOggSync_Wrote(d->Sync, long(got));
}

// The next page of the file; false at the end.
bool NextPage(THEORA_DECODE_DATA* d) {
  for (;;) {
    const int result = TheoraOggSync_PageOut(d->Sync, &d->Page);
    if (result == 1) return true;
    if (result == 0 && !ReadMore(d)) return false;
  }
}

// The next video packet of the Theora stream (header packets are passed
// over); false at the end of the data.
bool NextVideoPacket(THEORA_DECODE_DATA* d) {
  for (;;) {
    const int result = TheoraOggStream_PacketOut(d->OggStream, &d->Packet);
    if (result == 1) {
      if (TheoraOggPacket_Kind(&d->Packet) >= 0) return true;
      continue;
    }
    if (result < 0) continue;
    if (!NextPage(d)) return false;
    if (TheoraOggPage_Serial(&d->Page) == d->Serial) TheoraOggStream_PageIn(d->OggStream, &d->Page);
  }
}

// Back to the first page: the next packet read is video packet 0.
void RewindToStart(THEORA_DECODE_DATA* d) {
  TheoraOggSync_Reset(d->Sync);
  TheoraOggStream_Reset(d->OggStream);
  d->Functions.Seek(d->Stream, 0, 0);
  d->DecodedPacket = 0;
}

// ---------------------------------------------------------------- headers
// Finds the first stream whose first packet is a Theora header and reads
// its three headers.
bool ReadHeaders(THEORA_DECODE_DATA* d) {
  bool found = false;
  while (!found) {
    if (!NextPage(d) || !TheoraOggPage_BeginsStream(&d->Page)) return false;
    TheoraOggStream* stream = TheoraOggStream_Create(TheoraOggPage_Serial(&d->Page));
    if (!stream) return false;
    TheoraOggStream_PageIn(stream, &d->Page);
    if (TheoraOggStream_PacketOut(stream, &d->Packet) == 1 && TheoraHeaders_Read(d->Headers, &d->Packet) > 0) {
      d->OggStream = stream;
      d->Serial = TheoraOggPage_Serial(&d->Page);
      d->HeaderCount = 1;
      found = true;
    } else {
      TheoraOggStream_Destroy(stream);
    }
  }
  while (d->HeaderCount < 3) {
    const int result = TheoraOggStream_PacketOut(d->OggStream, &d->Packet);
    if (result == 1) {
      if (TheoraHeaders_Read(d->Headers, &d->Packet) <= 0) return false;
      ++d->HeaderCount;
    } else if (result == 0) {
      if (!NextPage(d)) return false;
      if (TheoraOggPage_Serial(&d->Page) == d->Serial) TheoraOggStream_PageIn(d->OggStream, &d->Page);
    }
  }
  return true;
}

// A stream this decoder can show: a frame rate of two non-zero parts and
// frame sides that its buffers can hold.
bool PlayableInfo(const TheoraStreamInfo& info) {
  if (info.FpsNumerator == 0 || info.FpsDenominator == 0) return false;
  if (info.FrameWidth > kSideMax || info.FrameHeight > kSideMax || !MovieFrameFits(info.FrameWidth, info.FrameHeight))
    return false;
  if (info.PictureWidth <= 0 || info.PictureHeight <= 0) return false;
  return LONGLONG{info.FrameWidth} * info.FrameHeight * 4 <= kArrayCap;
}

// The bytes one stock entry holds: the Y plane and the U and V planes
// interleaved, at the stream's chroma size.
LONGLONG StockEntryBytes(const TheoraStreamInfo& info) {
  const LONGLONG luma = LONGLONG{info.FrameWidth} * info.FrameHeight;
  const LONGLONG chroma = info.PixelFormat == THEORA_PIXEL_444   ? luma * 2
                          : info.PixelFormat == THEORA_PIXEL_422 ? luma
                                                                 : luma / 2;
  return luma + chroma;
}

// The stock size asked for, cut to what the stock's byte budget holds (one
// frame at least).
int StockCountWithin(const TheoraStreamInfo& info, int wanted) {
  const LONGLONG budget = std::max(kStockBytesFloor, LONGLONG{info.FrameWidth} * info.FrameHeight * 4);
  const LONGLONG fits = budget / std::max<LONGLONG>(StockEntryBytes(info), 1);
  return int(std::clamp<LONGLONG>(fits, 1, std::max(wanted, 1)));
}

// ---------------------------------------------------------------- index
enum class IndexResult { Done, OutOfMemory };
struct IndexFailure {
  IndexResult result;
  const char16_t* message;
};

const char16_t kPagesMemory[] = u"Theora ページ情報格納用メモリの確保に失敗しました\n";
const char16_t kKeyframesMemory[] = u"Theora キーフレーム情報格納用メモリの確保に失敗しました\n";
const char16_t kTimeFramesMemory[] =
    u"Theora タイムフレームとデータフレーム対応情報格納用メモリの確保に失敗しました\n";

// Counts one video packet: its keyframe flag and the time frames it
// completes.  A packet without a granule position is the frame after the
// previous packet's (one packet a frame).  false ends the index here (the
// map would pass its cap); a failed allocation sets *message.
bool IndexPacket(THEORA_DECODE_DATA* d, LONGLONG* lastFrame, const char16_t** message) {
  if (!Reserve(reinterpret_cast<void**>(&d->Keyframes), &d->KeyframeCapacity, LONGLONG{d->KeyframeCount} + 1, 1)) {
    *message = kKeyframesMemory;
    return false;
  }
  const long long granule = TheoraOggPacket_Granule(&d->Packet);
  const LONGLONG frame = granule >= 0 ? TheoraDecoder_GranuleFrame(d->Decoder, granule) : *lastFrame + 1;
  if (frame >= d->FrameCount) {
    if ((frame + 1) * LONGLONG(sizeof(int)) > kArrayCap) return false;
    if (!Reserve(reinterpret_cast<void**>(&d->TimeFrames), &d->FrameCapacity, frame + 1, sizeof(int))) {
      *message = kTimeFramesMemory;
      return false;
    }
    for (LONGLONG f = d->FrameCount; f <= frame; ++f) d->TimeFrames[f] = d->TotalPackets;
    d->FrameCount = int(frame + 1);
  }
  *lastFrame = std::max(*lastFrame, frame);
  d->Keyframes[d->KeyframeCount++] = TheoraOggPacket_Kind(&d->Packet) == 1 ? 1 : 0;
  ++d->TotalPackets;
  return true;
}

// One pass over the whole file; false (with a message) when memory ran out.
bool BuildIndex(THEORA_DECODE_DATA* d, const char16_t** message) {
  *message = nullptr;
  LONGLONG consumed = 0, lastFrame = -1;
  bool ended = false;
  while (!ended && NextPage(d)) {
    const LONGLONG offset = consumed;
    consumed += TheoraOggPage_Bytes(&d->Page);
    if (TheoraOggPage_Serial(&d->Page) != d->Serial) continue;
    if (!Reserve(reinterpret_cast<void**>(&d->Pages), &d->PageCapacity, LONGLONG{d->PageCount} + 1,
                 sizeof(THEORA_PAGE_ENTRY))) {
      *message = kPagesMemory;
      return false;
    }
    THEORA_PAGE_ENTRY& page = d->Pages[d->PageCount++];
    page = THEORA_PAGE_ENTRY{offset, d->TotalPackets, 0};
    TheoraOggStream_PageIn(d->OggStream, &d->Page);
    for (;;) {
      const int result = TheoraOggStream_PacketOut(d->OggStream, &d->Packet);
      if (result == 0) break;
      if (result < 0 || TheoraOggPacket_Kind(&d->Packet) < 0) continue;
      if (!IndexPacket(d, &lastFrame, message)) {
        if (*message) return false;
        ended = true;
        break;
      }
      ++d->Pages[d->PageCount - 1].PacketCount;
    }
  }
  if (d->PageCount > 0) d->Pages[0].Offset = 0;
  return true;
}

bool PageReaches(const THEORA_DECODE_DATA* d, int packet) {
  for (int i = d->PageCount - 1; i >= 0; --i) {
    if (d->Pages[i].FirstPacket + d->Pages[i].PacketCount > packet) return true;
  }
  return false;
}

// ---------------------------------------------------------------- the stock
THEORA_FRAME_STOCK* FindStock(THEORA_DECODE_DATA* d, int packet) {
  for (int i = 0; i < d->StockCount; ++i) {
    if (d->Stock[i].InUse && d->Stock[i].Packet == packet) return &d->Stock[i];
  }
  return nullptr;
}

THEORA_FRAME_STOCK* FreeStockEntry(THEORA_DECODE_DATA* d) {
  for (int i = 0; i < d->StockCount; ++i) {
    if (!d->Stock[i].InUse) return &d->Stock[i];
  }
  return nullptr;
}

// The packets from the target on, N of them, around the end to the start.
bool InWindow(const THEORA_DECODE_DATA* d, int packet) {
  const int total = std::max(d->TotalPackets, 1);
  return ((packet - d->TargetPacket) % total + total) % total < d->StockCount;
}

// Sizes an entry's planes to the decoded ones; false when memory is out.
bool SizeEntry(THEORA_FRAME_STOCK* entry, const TheoraPlaneView planes[3]) {
  const int yPitch = planes[0].Width, uvPitch = planes[1].Width * 2;
  const bool same = entry->YPlane && entry->YWidth == planes[0].Width && entry->YHeight == planes[0].Height &&
                    entry->UVWidth == planes[1].Width && entry->UVHeight == planes[1].Height;
  if (same) return true;
  FreeTrackedMemory(entry->YPlane);
  FreeTrackedMemory(entry->UVPlane);
  entry->YPlane = static_cast<BYTE*>(AllocTrackedMemory(size_t(yPitch) * planes[0].Height, kSource, __LINE__));
  entry->UVPlane = static_cast<BYTE*>(AllocTrackedMemory(size_t(uvPitch) * planes[1].Height, kSource, __LINE__));
  entry->YWidth = planes[0].Width, entry->YHeight = planes[0].Height, entry->YPitch = yPitch;
  entry->UVWidth = planes[1].Width, entry->UVHeight = planes[1].Height, entry->UVPitch = uvPitch;
  if (entry->YPlane && entry->UVPlane) return true;
  FreeTrackedMemory(entry->YPlane);
  FreeTrackedMemory(entry->UVPlane);
  entry->YPlane = entry->UVPlane = nullptr;
  return false;
}

// The decoder's last frame into the entry: Y whole, U and V interleaved.
bool StoreFrame(THEORA_DECODE_DATA* d, THEORA_FRAME_STOCK* entry, int packet) {
  TheoraPlaneView planes[3];
  if (!TheoraDecoder_GetPlanes(d->Decoder, planes)) return false;
  if (!SizeEntry(entry, planes)) return false;
  for (int y = 0; y < entry->YHeight; ++y)
    std::memcpy(entry->YPlane + size_t(y) * entry->YPitch, planes[0].Data + ptrdiff_t(y) * planes[0].Stride,
                size_t(entry->YWidth));
  for (int y = 0; y < entry->UVHeight; ++y) {
    const BYTE* u = planes[1].Data + ptrdiff_t(y) * planes[1].Stride;
    const BYTE* v = planes[2].Data + ptrdiff_t(y) * planes[2].Stride;
    BYTE* out = entry->UVPlane + size_t(y) * entry->UVPitch;
    for (int x = 0; x < entry->UVWidth; ++x) out[2 * x] = u[x], out[2 * x + 1] = v[x];
  }
  entry->Packet = packet;
  entry->InUse = 1;
  return true;
}

void FreeAllStock(THEORA_DECODE_DATA* d) {
  for (int i = 0; i < d->StockCount; ++i) d->Stock[i].InUse = 0;
}

// ---------------------------------------------------------------- decoding
// Where feeding starts in the run first..last: at the second-to-last
// keyframe of the run, or at its start when it holds fewer than two.
int FeedStart(const THEORA_DECODE_DATA* d, int first, int last) {
  int seen = 0;
  for (int p = std::min(last, d->KeyframeCount - 1); p >= first; --p) {
    if (d->Keyframes[p] && ++seen == 2) return p;
  }
  return first;
}

// Reads the packets from the decoded position up to `last` and feeds those
// the frame needs; false (end-of-data set) when the data ended first.
bool DecodeRun(THEORA_DECODE_DATA* d, int last) {
  const int feedFrom = FeedStart(d, d->DecodedPacket, last);
  while (d->DecodedPacket <= last) {
    if (!NextVideoPacket(d)) {
      d->EndOfData = 1;
      return false;
    }
    if (d->DecodedPacket >= feedFrom) TheoraDecoder_PacketIn(d->Decoder, &d->Packet);
    ++d->DecodedPacket;
  }
  return true;
}

// Decodes `packet` (from the start again when it lies behind the decoded
// position) into the entry.  A frame that cannot be stored ends decoding.
void DecodeInto(THEORA_DECODE_DATA* d, THEORA_FRAME_STOCK* entry, int packet) {
  if (packet < d->DecodedPacket) RewindToStart(d);
  if (!DecodeRun(d, packet)) {
    Thread_Sleep(1);
    return;
  }
  if (!StoreFrame(d, entry, packet)) d->EndOfData = 1;
}

void StepSeek(THEORA_DECODE_DATA* d) {
  d->ThreadState = kSeeking;
  d->SeekPending = 0;
  if (!PageReaches(d, d->SeekTargetPacket)) {
    d->EndOfData = 1;
    d->ThreadState = kIdle;
    return;
  }
  FreeAllStock(d);
  d->EndOfData = 0;
  RewindToStart(d);
  DecodeInto(d, &d->Stock[0], d->SeekTargetPacket);
}

// Frees what lies outside the window and decodes the next frame the window
// lacks; false when there is nothing to do.
bool StepAhead(THEORA_DECODE_DATA* d) {
  if (d->EndOfData) return false;
  for (int i = 0; i < d->StockCount; ++i) {
    if (d->Stock[i].InUse && !InWindow(d, d->Stock[i].Packet)) d->Stock[i].InUse = 0;
  }
  THEORA_FRAME_STOCK* entry = FreeStockEntry(d);
  const bool haveTarget = FindStock(d, d->TargetPacket) != nullptr;
  if (!entry) {
    if (haveTarget) return false;
    FreeAllStock(d);
    entry = &d->Stock[0];
  }
  int next = d->TargetPacket;
  if (haveTarget) {
    next = d->DecodedPacket >= d->TotalPackets ? 0 : d->DecodedPacket;
    if (!InWindow(d, next) || FindStock(d, next)) return false;
  }
  d->ThreadState = kDecoding;
  DecodeInto(d, entry, next);
  return true;
}

// One step of the thread under the lock; true when the thread is to end.
bool ThreadStep(THEORA_DECODE_DATA* d) {
  bool idle = false;
  {
    Locked lock(d);
    if (d->TerminateRequest) {
      d->ThreadState = kEnded;
      return true;
    }
    if (*d->PauseRequest) {
      d->ThreadState = kPaused;
      idle = true;
    } else if (d->SeekPending) {
      StepSeek(d);
    } else if (d->Started && !StepAhead(d)) {
      if (d->ThreadState != kIdle) d->IdleTime = GetTimeMilliSeconds();
      d->ThreadState = kIdle;
      idle = true;
    }
  }
  Thread_Sleep(idle ? 1 : 0);
  return false;
}

void DecodeThread(LibThread*, void* argument) {
  auto* d = static_cast<THEORA_DECODE_DATA*>(argument);
  while (!ThreadStep(d)) {
  }
}

int ReadState(THEORA_DECODE_DATA* d) {
  Locked lock(d);
  return d->ThreadState;
}

// ---------------------------------------------------------------- images
YUV_PLANES PlanesOf(const THEORA_FRAME_STOCK& s) {
  return {s.YPlane, s.UVPlane, s.YWidth, s.YHeight, s.YPitch, s.UVWidth, s.UVHeight, s.UVPitch};
}

void ConvertToXrgb(const THEORA_FRAME_STOCK& s, BASEIMAGE* image) {
  const YUV_PLANES planes = PlanesOf(s);
  YuvPlanesToXRGB32(&planes, image);
}

void ReleasePlaneGraphs(THEORA_DECODE_DATA* d) {
  if (d->YGraph != -1) ReleaseHandleOfAnyType(d->YGraph);
  if (d->UVGraph != -1) ReleaseHandleOfAnyType(d->UVGraph);
  d->YGraph = d->UVGraph = -1;
}

// The Y and UV graphs of the frame; false when they cannot be made, and
// then neither is left, so that no graph holds a frame other than the
// current one.
bool SendPlanes(THEORA_DECODE_DATA* d, const THEORA_FRAME_STOCK& s) {
  const YUV_PLANES planes = PlanesOf(s);
  if (SendYuvPlanesToGraphs(&planes, &d->YGraph, &d->UVGraph) == 0) return true;
  ReleasePlaneGraphs(d);
  return false;
}

// Waits until the stock holds the target; null when it never will.
const THEORA_FRAME_STOCK* WaitForTarget(THEORA_DECODE_DATA* d) {
  for (;;) {
    int state, seeking;
    {
      Locked lock(d);
      state = d->ThreadState, seeking = d->SeekPending;
      const THEORA_FRAME_STOCK* entry = FindStock(d, d->TargetPacket);
      if (state == kEnded) return nullptr;
      if (entry && state != kSeeking && !seeking) return entry;
      if (!entry && d->EndOfData && !seeking && state != kSeeking) return nullptr;
    }
    Thread_Sleep(state == kSeeking || seeking ? 1 : 0);
  }
}

void FreeDecoder(THEORA_DECODE_DATA* d) {
  for (int i = 0; d->Stock && i < d->StockCount; ++i) {
    FreeTrackedMemory(d->Stock[i].YPlane);
    FreeTrackedMemory(d->Stock[i].UVPlane);
  }
  FreeTrackedMemory(d->Stock);
  FreeTrackedMemory(d->Pages);
  FreeTrackedMemory(d->Keyframes);
  FreeTrackedMemory(d->TimeFrames);
  FreeBaseImage(&d->Image);
  ReleasePlaneGraphs(d);
  TheoraDecoder_Destroy(d->Decoder);
  TheoraHeaders_Destroy(d->Headers);
  TheoraOggStream_Destroy(d->OggStream);
  TheoraOggSync_Destroy(d->Sync);
  LibCriticalSection_Destroy(&d->Lock);
  FreeTrackedMemory(d);
}

bool BeginsWithOggS(const StreamAccessFunctions* functions, DWORD_PTR stream) {
  char magic[4] = {};
  const size_t got = functions->Read(magic, 1, 4, stream);
  functions->Seek(stream, 0, 0);
  return got == 4 && std::memcmp(magic, "OggS", 4) == 0;
}

// Open steps 3 to 6 on a fresh record; false when the stream cannot play.
bool OpenStream(THEORA_DECODE_DATA* d, int stockCount) {
  if (!ReadHeaders(d)) return false;
  TheoraHeaders_GetInfo(d->Headers, &d->Info);
  if (!PlayableInfo(d->Info)) return false;
  d->Decoder = TheoraDecoder_Create(d->Headers);
  if (!d->Decoder) return false;
  RewindToStart(d);
  const char16_t* message = nullptr;
  if (!BuildIndex(d, &message)) {
    WriteLogW(message);
    return false;
  }
  if (d->FrameCount <= 0) return false;
  RewindToStart(d);
  if (MakeXRGB8BaseImage(d->Info.FrameWidth, d->Info.FrameHeight, &d->Image) != 0 || !d->Image.pixels) {
    WriteLogW(u"Theora ムービーデコードフレームストック用画像バッファの確保に失敗しました\n");
    return false;
  }
  d->StockCount = StockCountWithin(d->Info, stockCount);
  d->Stock = static_cast<THEORA_FRAME_STOCK*>(
      AllocTrackedMemoryZero(sizeof(THEORA_FRAME_STOCK) * size_t(d->StockCount), kSource, __LINE__));
  if (!d->Stock) {
    WriteLogW(u"Theora ムービーデコードフレームストック用のメモリ確保に失敗しました\n");
    return false;
  }
  return true;
}

bool StartThread(THEORA_DECODE_DATA* d) {
  if (Thread_Create(&d->Thread, DecodeThread, d) != 0) {
    WriteLogW(u"Theora ムービーデコード用スレッドの作成に失敗しました\n");
    return false;
  }
  for (;;) {
    const int resumed = Thread_Resume(&d->Thread);
    if (resumed == 1) return true;
    if (resumed < 0) return false;
    Thread_Sleep(0);
  }
}

}  // namespace

THEORA_DECODE_DATA* OggTheora_Open(const StreamAccessFunctions* functions, DWORD_PTR stream, int stockCount, int,
                                   int noYuvGraphs, void*) {
  if (!functions || !BeginsWithOggS(functions, stream)) return nullptr;
  auto* d = static_cast<THEORA_DECODE_DATA*>(AllocTrackedMemoryZero(sizeof(THEORA_DECODE_DATA), kSource, __LINE__));
  if (!d) {
    WriteLogW(u"Theora ムービーデコード処理用のメモリ確保に失敗しました\n");
    return nullptr;
  }
  LibCriticalSection_Create(&d->Lock);
  d->PauseRequest = &d->PauseRequestValue;
  d->Functions = *functions;
  d->Stream = stream;
  d->YGraph = d->UVGraph = -1;
  d->TargetPacket = -1;
  d->NoYuvGraphs = noYuvGraphs;
  d->Sync = TheoraOggSync_Create();
  d->Headers = TheoraHeaders_Create();
  if (!d->Sync || !d->Headers || !OpenStream(d, stockCount) || !StartThread(d)) {
    OggTheora_Close(d);
    return nullptr;
  }
  OggTheora_SeekToFrame(d, 0);
  {
    Locked lock(d);
    d->Started = 1;
  }
  OggTheora_SetupImage(d, 1, 1, 1, nullptr);
  return d;
}

int OggTheora_Close(THEORA_DECODE_DATA* d) {
  if (!d) return -1;
  if (Thread_IsValid(&d->Thread)) {
    {
      Locked lock(d);
      d->TerminateRequest = 1;
    }
    while (ReadState(d) != kEnded) Thread_Sleep(1);
    Thread_WaitEnd(&d->Thread, INFINITE);
    Thread_Close(&d->Thread);
  }
  FreeDecoder(d);
  return 0;
}

int OggTheora_GetInfo(const THEORA_DECODE_DATA* d, THEORA_MOVIE_INFO* info) {
  if (!d || !info) return -1;
  info->FramesPerSecond = double(d->Info.FpsNumerator) / double(d->Info.FpsDenominator);
  info->FrameCount = d->FrameCount;
  info->Width = d->Info.PictureWidth;
  info->Height = d->Info.PictureHeight;
  return 0;
}

int OggTheora_GetCurrentFrame(THEORA_DECODE_DATA* d) {
  Locked lock(d);
  return d->CurrentFrame;
}

int OggTheora_IncToFrame(THEORA_DECODE_DATA* d, int n) {
  if (n <= 0) return 0;
  Locked lock(d);
  d->CurrentFrame = int((LONGLONG{d->CurrentFrame} + n) % d->FrameCount);
  d->TargetPacket = d->TimeFrames[d->CurrentFrame];
  d->RgbDone = d->YuvDone = 0;
  return 0;
}

int OggTheora_SeekToFrame(THEORA_DECODE_DATA* d, int frame) {
  frame = std::clamp(frame, 0, d->FrameCount - 1);
  const int packet = d->TimeFrames[frame];
  int target;
  {
    Locked lock(d);
    target = d->TargetPacket;
    d->CurrentFrame = frame;
  }
  if (packet == target) return 0;
  d->RgbDone = d->YuvDone = 0;
  {
    Locked lock(d);
    *d->PauseRequest = 1;
  }
  for (int state = ReadState(d); state != kPaused && state != kEnded; state = ReadState(d)) Thread_Sleep(0);
  Locked lock(d);
  d->TargetPacket = packet;
  d->CurrentFrame = frame;
  d->SeekTargetPacket = packet;
  d->SeekPending = 1;
  *d->PauseRequest = 0;
  return 0;
}

int OggTheora_SeekToTime(THEORA_DECODE_DATA* d, LONGLONG microSeconds) {
  const double fps = double(d->Info.FpsNumerator) / double(d->Info.FpsDenominator);
  const double frame = double(microSeconds) / (1000000.0 / fps);
  return OggTheora_SeekToFrame(d, frame >= double(d->FrameCount) ? d->FrameCount : int(frame));
}

int OggTheora_SetupImage(THEORA_DECODE_DATA* d, int wantRgb, int wantYuv, int, void*) {
  const bool yuv = wantYuv && !d->YuvDone && !d->NoYuvGraphs && GetShaderModelLevel() >= 200;
  const bool rgb = wantRgb && !d->RgbDone;
  if (!yuv && !rgb) return 1;
  const THEORA_FRAME_STOCK* entry = WaitForTarget(d);
  if (!entry) return 0;
  if (yuv) {
    if (!SendPlanes(d, *entry)) d->NoYuvGraphs = 1;
    d->YuvDone = 1;
  }
  if (rgb) {
    ConvertToXrgb(*entry, &d->Image);
    d->RgbDone = 1;
  }
  return 1;
}

BASEIMAGE* OggTheora_GetBaseImage(THEORA_DECODE_DATA* d) {
  OggTheora_SetupImage(d, 1, 0, 0, nullptr);
  return &d->Image;
}

int OggTheora_GetYGraph(const THEORA_DECODE_DATA* d) { return d->YGraph; }
int OggTheora_GetUVGraph(const THEORA_DECODE_DATA* d) { return d->UVGraph; }
void* OggTheora_GetYUVSurface(const THEORA_DECODE_DATA*) { return nullptr; }

int OggTheora_MarkSurfaceLost(THEORA_DECODE_DATA* d) {
  d->SurfaceLost = 1;
  return 0;
}

}  // namespace ViRer
