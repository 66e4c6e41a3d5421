// The movie source and decoder filter the graph builder adds for a movie
// file: each output pin decodes its stream through the shared FFmpeg
// reader on a streaming thread of its own and pushes the frames (video in
// the connected layout, sound as 16-bit PCM) downstream with their times.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "platform/avmedia/AvMedia.h"
#include "platform/dshow/DShow_Filters.h"

namespace {

// Turns one open movie into two separately streamed outputs. Connecting a pin settles its media
// type in mt_ and its buffer sizes; Active then starts a thread that opens its own decoder, seeks
// to the segment's start and sends timed samples until the movie ends, something fails or
// StopThread ends it. Both pins read the source, stream info, segment and rate from the filter.
// The segment has to be set before the threads start, because each seeks just once per run.
constexpr LONGLONG kUnitsPerSecond = 10000000;
constexpr LONGLONG kFallbackFrameTime = 166666;
constexpr long kAudioBuffer = 65536;

class MovieSourceFilter;

// What both output pins share: the streaming thread between pause and stop.
class StreamPin : public D_CBaseOutputPin {
 public:
  StreamPin(MovieSourceFilter* filter, std::recursive_mutex* lock, const WCHAR* name);
  ~StreamPin() override { StopThread(); }
  HRESULT Active() override {
    const HRESULT hr = D_CBaseOutputPin::Active();
    if (FAILED(hr)) return hr;
    stopping_ = false;
    // Assigning over a std::thread that was not joined terminates the program, so an Inactive must
    // come between two calls of Active. stopping_ is cleared before the thread starts, as a flag
    // left from the last stop would end the new run at once.
    thread_ = std::thread([this] { Run(); });
    return S_OK;
  }
  HRESULT Inactive() override {
    StopThread();
    return D_CBaseOutputPin::Inactive();
  }
  HRESULT BreakConnect() override {
    // StopThread needs connected_ and allocator_ to wake the thread, so it runs before the base
    // class takes the connection apart.
    StopThread();
    return D_CBaseOutputPin::BreakConnect();
  }

 protected:
  // Streams until the end, a failure or the stop; false on a failure.
  virtual bool Stream() = 0;
  // Sends bytes on in one sample with its times; false when it cannot.
  bool DeliverBytes(const BYTE* bytes, long count, REFERENCE_TIME start, REFERENCE_TIME stop) {
    IMediaSample* s = nullptr;
    if (GetDeliveryBuffer(&s) != S_OK) return false;
    BYTE* to = nullptr;
    s->GetPointer(&to);
    // The copy is held to the buffer's size. AudioPin asks for buffers of at least kAudioBuffer
    // bytes and sends no more than that at once.
    count = std::min<long>(count, s->GetSize());
    std::memcpy(to, bytes, static_cast<std::size_t>(count));
    s->SetActualDataLength(count);
    s->SetTime(&start, &stop);
    const HRESULT hr = Deliver(s);
    // Gives back the reference from GetDeliveryBuffer whether or not Deliver succeeded; otherwise
    // the allocator would run out of free buffers.
    s->Release();
    return SUCCEEDED(hr);
  }
  // A time of the stream as a sample time of the segment.
  REFERENCE_TIME SegmentTime(LONGLONG time) const;
  LONGLONG SegmentStart() const;
  MovieSourceFilter* source_;
  // Set by the thread that stops the pin and polled by the streaming thread, hence atomic.
  std::atomic<bool> stopping_{false};

 private:
  void Run();
  // Does nothing when no thread was started or it is already joined, so Inactive, BreakConnect and
  // the destructor may call it one after another.
  void StopThread() {
    if (!thread_.joinable()) return;
    // The flag goes up first so that failures caused by the next two calls count as a stop and not
    // as an error. BeginFlush makes the downstream pin let go of a blocked delivery and Decommit
    // wakes a wait for a free buffer; without them the join could hang.
    stopping_ = true;
    if (connected_ != nullptr) connected_->BeginFlush();
    if (allocator_ != nullptr) allocator_->Decommit();
    thread_.join();
    // Flushing ends only after the join, when the thread can no longer send a late sample.
    if (connected_ != nullptr) connected_->EndFlush();
  }
  std::thread thread_;
};

class VideoPin final : public StreamPin {
 public:
  using StreamPin::StreamPin;
  HRESULT GetMediaType(int position, D_CMediaType* type) override;
  HRESULT CheckMediaType(const D_CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

 private:
  bool Stream() override;
  bool WriteFrame(AvMediaVideoDecoder* decoder, BYTE* to);
  std::vector<BYTE> frame_;
};

class AudioPin final : public StreamPin {
 public:
  using StreamPin::StreamPin;
  HRESULT GetMediaType(int position, D_CMediaType* type) override;
  HRESULT CheckMediaType(const D_CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

 private:
  bool Stream() override;
};

class MovieSourceFilter final : public D_CBaseFilter, public DShowMovieSource {
 public:
  // AvMedia_Info has to read the member source_, since the parameter has been moved from by then.
  // source_ must stay declared ahead of info_, because members are built in declaration order. The
  // source must not be null.
  explicit MovieSourceFilter(std::shared_ptr<AvMediaSource> source)
      : D_CBaseFilter("Movie source", nullptr, &lock_, GUID_NULL),
        source_(std::move(source)),
        info_(AvMedia_Info(*source_)),
        video_(this, &lock_, u"Video"),
        audio_(this, &lock_, u"Audio") {}
  ~MovieSourceFilter() override = default;
  int GetPinCount() override { return 2; }
  // Indices are fixed, so audio stays at 1 even without video. A missing stream gives null
  // although GetPinCount still answers 2.
  D_CBasePin* GetPin(int index) override {
    if (index == 0) return info_.hasVideo ? &video_ : nullptr;
    if (index == 1) return info_.hasAudio ? &audio_ : nullptr;
    return nullptr;
  }
  IBaseFilter* Filter() override { return this; }
  LONGLONG Duration() override { return info_.duration; }
  // One frame's length in units of 100 nanoseconds, rounded down: a rate of 30000/1001 gives 1001
  // * 10000000 / 30000 = 333666. A rate that is zero or negative in either part falls back to
  // about 1/60 second, which also avoids a division by zero.
  LONGLONG FrameTime() override {
    if (info_.rateNumerator <= 0 || info_.rateDenominator <= 0) return kFallbackFrameTime;
    return static_cast<LONGLONG>(info_.rateDenominator) * kUnitsPerSecond / info_.rateNumerator;
  }
  void SetSegment(LONGLONG start, double rate) override {
    // A negative start becomes 0, and a rate of 0 or below becomes 1.0 because SegmentTime divides
    // by it.
    segmentStart_ = std::max<LONGLONG>(0, start);
    rate_ = rate > 0 ? rate : 1.0;
  }

  const std::shared_ptr<AvMediaSource>& Source() const { return source_; }
  const AvMediaInfo& Info() const { return info_; }
  LONGLONG SegmentStart() const { return segmentStart_; }
  double Rate() const { return rate_; }

 private:
  std::recursive_mutex lock_;
  std::shared_ptr<AvMediaSource> source_;
  AvMediaInfo info_;
  VideoPin video_;
  AudioPin audio_;
  LONGLONG segmentStart_ = 0;
  double rate_ = 1.0;
};

StreamPin::StreamPin(MovieSourceFilter* filter, std::recursive_mutex* lock, const WCHAR* name)
    : D_CBaseOutputPin("Movie source pin", filter, lock, nullptr, name), source_(filter) {}

// Sample times count from the segment's start and shrink as the rate grows: with start 10000000
// and rate 2.0, stream time 14000000 becomes 2000000. A time before the start becomes 0.
REFERENCE_TIME StreamPin::SegmentTime(LONGLONG time) const {
  const double t = static_cast<double>(time - source_->SegmentStart()) / source_->Rate();
  return std::max<REFERENCE_TIME>(0, static_cast<REFERENCE_TIME>(std::llround(t)));
}

LONGLONG StreamPin::SegmentStart() const { return source_->SegmentStart(); }

void StreamPin::Run() {
  const bool ok = Stream();
  // A stopped stream reports neither an end nor an error, so a stop is not taken for the movie
  // having finished.
  if (stopping_) return;
  if (ok) {
    DeliverEndOfStream();
  } else {
    source_->NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
  }
}

// --- video -----------------------------------------------------------------

struct VideoLayout {
  GUID subtype;
  AvVideoFormat format;
  WORD bits;
  DWORD compression;
};

// The order matters: GetMediaType offers the rows from the top and begins at index 2 for odd
// sizes, so the two layouts with halved chroma must stay in front of RGB24.
const VideoLayout kVideoLayouts[] = {
    {MEDIASUBTYPE_YV12, AvVideoFormat::YV12, 12, MEDIASUBTYPE_YV12.Data1},
    {MEDIASUBTYPE_YUY2, AvVideoFormat::YUY2, 16, MEDIASUBTYPE_YUY2.Data1},
    {MEDIASUBTYPE_RGB24, AvVideoFormat::BGR24, 24, 0},
};

// Rows are padded to a multiple of four bytes: a width of 101 needs 303 bytes and gets 304.
long RgbPitch(int width) { return (width * 3 + 3) & ~3; }

// A 640x480 image takes 307200 + 2 * 76800 = 460800 bytes as YV12, 614400 as YUY2 and 921600 as
// RGB24.
long ImageBytes(const VideoLayout& l, int width, int height) {
  switch (l.format) {
    case AvVideoFormat::YV12:
      return static_cast<long>(width) * height + 2 * static_cast<long>(width / 2) * (height / 2);
    case AvVideoFormat::YUY2: return static_cast<long>(width) * 2 * height;
    default: return RgbPitch(width) * height;
  }
}

const VideoLayout* LayoutOf(const GUID& subtype) {
  for (const VideoLayout& l : kVideoLayouts)
    if (l.subtype == subtype) return &l;
  return nullptr;
}

HRESULT VideoPin::GetMediaType(int position, D_CMediaType* type) {
  const AvMediaInfo& info = source_->Info();
  // The OR has its lowest bit set when either side is odd; such a movie is offered as RGB24 alone.
  const bool odd = (info.width | info.height) & 1;
  const int first = odd ? 2 : 0;
  if (position < 0) return E_INVALIDARG;
  if (first + position >= static_cast<int>(std::size(kVideoLayouts))) return VFW_S_NO_MORE_ITEMS;
  const VideoLayout& l = kVideoLayouts[first + position];
  VIDEOINFOHEADER v{};
  v.rcSource = v.rcTarget = RECT{0, 0, info.width, info.height};
  v.AvgTimePerFrame = source_->FrameTime();
  v.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  v.bmiHeader.biWidth = info.width;
  v.bmiHeader.biHeight = info.height;
  v.bmiHeader.biPlanes = 1;
  v.bmiHeader.biBitCount = l.bits;
  v.bmiHeader.biCompression = l.compression;
  v.bmiHeader.biSizeImage = static_cast<DWORD>(ImageBytes(l, info.width, info.height));
  type->Clear();
  type->SetType(MEDIATYPE_Video);
  type->SetSubtype(l.subtype);
  type->SetFormatType(FORMAT_VideoInfo);
  type->bFixedSizeSamples = TRUE;
  type->lSampleSize = v.bmiHeader.biSizeImage;
  return type->SetFormat(&v, sizeof(v)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT VideoPin::CheckMediaType(const D_CMediaType* type) {
  for (int i = 0;; ++i) {
    D_CMediaType mine;
    // The test is against S_OK because VFW_S_NO_MORE_ITEMS is itself a success code; with
    // SUCCEEDED the loop would never end for an unknown type.
    if (GetMediaType(i, &mine) != S_OK) return S_FALSE;
    if (type->majortype == mine.majortype && type->subtype == mine.subtype && type->formattype == mine.formattype)
      return S_OK;
  }
}

HRESULT VideoPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  const VideoLayout* l = LayoutOf(mt_.subtype);
  if (l == nullptr) return VFW_E_TYPE_NOT_ACCEPTED;
  // The values already requested are only raised to this pin's minimum: three buffers, each with
  // room for a whole image.
  ALLOCATOR_PROPERTIES wanted = *request, actual{};
  wanted.cBuffers = std::max(wanted.cBuffers, 3L);
  wanted.cbBuffer = std::max(wanted.cbBuffer, ImageBytes(*l, source_->Info().width, source_->Info().height));
  if (wanted.cbAlign < 1) wanted.cbAlign = 1;
  return allocator->SetProperties(&wanted, &actual);
}

// Writes the decoder's current frame straight into the sample's memory, which must hold ImageBytes
// bytes; Stream checks that first. The subtype in mt_ must be one of kVideoLayouts, as
// DecideBufferSize demands.
bool VideoPin::WriteFrame(AvMediaVideoDecoder* decoder, BYTE* to) {
  const int w = source_->Info().width, h = source_->Info().height;
  const VideoLayout* l = LayoutOf(mt_.subtype);
  AvPlanes planes;
  switch (l->format) {
    case AvVideoFormat::YV12: {
      // Written with (width + 1) / 2 chroma columns: even sizes only.
      const std::size_t area = static_cast<std::size_t>(w) * h;
      planes.data[0] = to;
      // YV12 keeps V ahead of U. At 640x480 V starts at byte 307200 and U at 384000.
      planes.data[2] = to + area;             // V
      planes.data[1] = to + area + area / 4;  // U
      planes.stride[0] = w;
      planes.stride[1] = planes.stride[2] = w / 2;
      // The decoder writes I420 order with the planes given as U, V.
      return AvMedia_WriteVideoFrame(decoder, AvVideoFormat::I420, planes);
    }
    case AvVideoFormat::YUY2:
      planes.data[0] = to;
      planes.stride[0] = w * 2;
      return AvMedia_WriteVideoFrame(decoder, AvVideoFormat::YUY2, planes);
    default:
      // Bottom-up rows, as the positive header height says.
      planes.data[0] = to + static_cast<std::size_t>(RgbPitch(w)) * (h - 1);
      planes.stride[0] = -static_cast<int>(RgbPitch(w));
      return AvMedia_WriteVideoFrame(decoder, AvVideoFormat::BGR24, planes);
  }
}

bool VideoPin::Stream() {
  auto decoder = AvMedia_OpenVideo(source_->Source());
  if (!decoder) return false;
  const LONGLONG start = SegmentStart(), frameTime = source_->FrameTime();
  if (start > 0 && !AvMedia_SeekVideo(decoder.get(), start)) return false;
  const VideoLayout* l = LayoutOf(mt_.subtype);
  const long bytes = ImageBytes(*l, source_->Info().width, source_->Info().height);
  LONGLONG time = 0, duration = 0;
  while (!stopping_ && AvMedia_NextVideoFrame(decoder.get(), &time, &duration)) {
    if (duration <= 0) duration = frameTime;
    // After a seek, frames whose middle lies before the start are dropped. With start 1000000 and
    // a duration of 400000, a frame at 700000 is skipped, while one at 800000 is kept and gets
    // sample time 0.
    if (time + duration / 2 < start) continue;
    IMediaSample* s = nullptr;
    // Returning stopping_ makes a refused buffer a normal end during a stop and otherwise a
    // failure, which Run reports as EC_ERRORABORT.
    if (GetDeliveryBuffer(&s) != S_OK) return stopping_;
    BYTE* to = nullptr;
    s->GetPointer(&to);
    // The size is tested before WriteFrame, which gets only a pointer and cannot see where the
    // buffer ends.
    if (s->GetSize() < bytes || !WriteFrame(decoder.get(), to)) {
      s->Release();
      return false;
    }
    s->SetActualDataLength(bytes);
    REFERENCE_TIME a = SegmentTime(time), b = SegmentTime(time + duration);
    s->SetTime(&a, &b);
    const HRESULT hr = Deliver(s);
    s->Release();
    if (FAILED(hr)) return stopping_;
  }
  return true;
}

// --- audio -----------------------------------------------------------------

WAVEFORMATEX PcmFormat(const AvMediaInfo& info) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(info.audioChannels);
  f.nSamplesPerSec = static_cast<DWORD>(info.audioRate);
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(f.nChannels * 2);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}

HRESULT AudioPin::GetMediaType(int position, D_CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  const WAVEFORMATEX f = PcmFormat(source_->Info());
  return DShow_SetPcmMediaType(type, f);
}

HRESULT AudioPin::CheckMediaType(const D_CMediaType* type) {
  return type->majortype == MEDIATYPE_Audio && type->subtype == MEDIASUBTYPE_PCM ? S_OK : S_FALSE;
}

HRESULT AudioPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES wanted = *request, actual{};
  wanted.cBuffers = std::max(wanted.cBuffers, 4L);
  wanted.cbBuffer = std::max(wanted.cbBuffer, kAudioBuffer);
  if (wanted.cbAlign < 1) wanted.cbAlign = 1;
  return allocator->SetProperties(&wanted, &actual);
}

bool AudioPin::Stream() {
  auto decoder = AvMedia_OpenAudio(source_->Source());
  if (!decoder) return false;
  const LONGLONG start = SegmentStart();
  if (start > 0 && !AvMedia_SeekAudio(decoder.get(), start)) return false;
  const WAVEFORMATEX f = PcmFormat(source_->Info());
  std::vector<std::uint8_t> pcm;
  LONGLONG time = 0;
  while (!stopping_ && AvMedia_NextAudio(decoder.get(), &pcm, &time)) {
    // Samples before the segment's start are cut off.
    std::size_t from = 0;
    if (time < start) {
      // Time is turned into whole sample blocks: 500000 units at 44100 Hz are 2205 blocks, or 8820
      // bytes in 16-bit stereo. The next lines cap this at the data at hand and move time on by
      // what was really cut, so a buffer wholly before the start sends nothing.
      const LONGLONG skip = (start - time) * f.nSamplesPerSec / kUnitsPerSecond;
      from = std::min(pcm.size(), static_cast<std::size_t>(skip) * f.nBlockAlign);
      time += static_cast<LONGLONG>(from / f.nBlockAlign) * kUnitsPerSecond / f.nSamplesPerSec;
    }
    while (from < pcm.size() && !stopping_) {
      // Each piece ends on a block boundary so that channels stay in step: with six channels a
      // block is 12 bytes and a piece at most 65532.
      const long n =
          static_cast<long>(std::min<std::size_t>(pcm.size() - from, kAudioBuffer / f.nBlockAlign * f.nBlockAlign));
      const LONGLONG end = time + static_cast<LONGLONG>(n / f.nBlockAlign) * kUnitsPerSecond / f.nSamplesPerSec;
      if (!DeliverBytes(pcm.data() + from, n, SegmentTime(time), SegmentTime(end))) return stopping_;
      from += static_cast<std::size_t>(n);
      time = end;
    }
  }
  return true;
}

}  // namespace

// Gives null when the file cannot be opened or the filter cannot be allocated. Otherwise the
// AddRef leaves the caller holding a reference to release.
DShowMovieSource* DShow_CreateMovieSource(const std::string& path) {
  std::shared_ptr<AvMediaSource> source = AvMedia_OpenFile(path);
  if (!source) return nullptr;
  auto* f = new (std::nothrow) MovieSourceFilter(std::move(source));
  if (f != nullptr) f->AddRef();
  return f;
}
