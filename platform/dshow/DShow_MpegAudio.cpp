// The MPEG-1 audio splitter and decoder the graph builder inserts after a
// source of MPEG audio: its input pin pulls the stream through the source's
// IAsyncReader in chunks on a streaming thread of its own; each decoded
// frame goes downstream as one PCM sample with its time.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "platform/dshow/DShow_Filters.h"
#include "platform/mpegaudio/MpegAudio.h"

namespace {

// Converts a pulled byte stream into pushed PCM samples. Connecting the input pin fetches the
// reader and probes the rate and channels, which the output pin needs before it can offer a type,
// so the input is connected first. Run starts one thread whose Stream loop takes a chunk with
// ReadChunk, feeds the decoder and lets DecodeFed pass each finished frame to DeliverFrame. Stop
// wakes that thread, joins it and only then stops the base filter.
constexpr long kChunk = 65536;
constexpr LONGLONG kFormatProbeBytes = 1 << 20;
constexpr LONGLONG kUnitsPerSecond = 10000000;
constexpr long kFrameSamplesMax = 1152;

bool g_DecoderOutputsFloat = false;

class MpegAudioFilter;

class PullInputPin final : public D_CBasePin {
 public:
  PullInputPin(D_CBaseFilter* filter, std::recursive_mutex* lock)
      : D_CBasePin("MPEG audio input pin", filter, lock, nullptr, u"Input", PINDIR_INPUT) {}
  ~PullInputPin() override { BreakConnect(); }
  HRESULT CheckMediaType(const D_CMediaType* type) override {
    return type->majortype == MEDIATYPE_Stream && type->subtype == MEDIASUBTYPE_MPEG1Audio ? S_OK : S_FALSE;
  }
  HRESULT CheckConnect(IPin* peer) override {
    const HRESULT hr = D_CBasePin::CheckConnect(peer);
    if (FAILED(hr)) return hr;
    // A peer without IAsyncReader is refused here. On success reader_ owns the reference until
    // BreakConnect releases it.
    return peer->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader_));
  }
  HRESULT BreakConnect() override {
    if (reader_ != nullptr) reader_->Release();
    // Clearing the pointer lets BreakConnect run again, as it does from the destructor, without a
    // second Release.
    reader_ = nullptr;
    return S_OK;
  }
  // Reads the head of the stream for its rate and channels.
  HRESULT CompleteConnect(IPin*) override {
    LONGLONG total = 0, available = 0;
    if (reader_ == nullptr || FAILED(reader_->Length(&total, &available)) || total <= 0) return VFW_E_TYPE_NOT_ACCEPTED;
    std::vector<BYTE> head;
    try {
      // At most the first 1048576 bytes are probed; a shorter stream is read whole, so the read
      // never asks for bytes past the end.
      head.resize(static_cast<std::size_t>(std::min(total, kFormatProbeBytes)));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (FAILED(reader_->SyncRead(0, static_cast<LONG>(head.size()), head.data()))) return VFW_E_TYPE_NOT_ACCEPTED;
    long long samples = 0;
    if (!MpegAudio_ScanStream(head.data(), head.size(), &rate_, &channels_, &samples)) return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
  }
  IAsyncReader* Reader() const { return reader_; }
  long Rate() const { return rate_; }
  int Channels() const { return channels_; }

 private:
  IAsyncReader* reader_ = nullptr;
  long rate_ = 0;
  int channels_ = 0;
};

class PcmOutputPin final : public D_CBaseOutputPin {
 public:
  PcmOutputPin(D_CBaseFilter* filter, std::recursive_mutex* lock, PullInputPin* input)
      : D_CBaseOutputPin("MPEG audio output pin", filter, lock, nullptr, u"Output"), input_pin_(input) {}
  ~PcmOutputPin() override { BreakConnect(); }
  HRESULT GetMediaType(int position, D_CMediaType* type) override {
    // Rate and channels are known only once the input is connected. CheckMediaType relies on this
    // call too, so it turns down all types until then.
    if (!input_pin_->IsConnected()) return E_UNEXPECTED;
    if (position != 0) return VFW_S_NO_MORE_ITEMS;
    const bool asFloat = g_DecoderOutputsFloat;
    WAVEFORMATEX f{};
    f.wFormatTag = asFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(input_pin_->Channels());
    f.nSamplesPerSec = static_cast<DWORD>(input_pin_->Rate());
    f.wBitsPerSample = asFloat ? 32 : 16;
    f.nBlockAlign = static_cast<WORD>(f.nChannels * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return DShow_SetPcmMediaType(type, f);
  }
  HRESULT CheckMediaType(const D_CMediaType* type) override {
    D_CMediaType mine;
    if (GetMediaType(0, &mine) != S_OK) return S_FALSE;
    return type->majortype == mine.majortype && type->subtype == mine.subtype ? S_OK : S_FALSE;
  }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES wanted = *request, actual{};
    wanted.cBuffers = std::max(wanted.cBuffers, 4L);
    // For stereo this is 1152 * 2 * 2 * 2 = 9216 bytes, twice what a 16-bit frame of 1152 samples
    // per channel takes.
    wanted.cbBuffer = std::max<long>(wanted.cbBuffer, kFrameSamplesMax * 2 * input_pin_->Channels() * 2);
    if (wanted.cbAlign < 1) wanted.cbAlign = 1;
    return allocator->SetProperties(&wanted, &actual);
  }

 private:
  PullInputPin* input_pin_;
};

class MpegAudioFilter final : public D_CBaseFilter {
 public:
  MpegAudioFilter() : D_CBaseFilter("MPEG audio decoder", nullptr, &lock_, GUID_NULL), in_(this, &lock_), out_(this, &lock_, &in_) {}
  // The thread uses the pins and other members, so it is joined before they are destroyed.
  ~MpegAudioFilter() override { StopStreaming(); }
  int GetPinCount() override { return 2; }
  D_CBasePin* GetPin(int index) override {
    if (index == 0) return &in_;
    return index == 1 ? &out_ : nullptr;
  }
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const HRESULT hr = D_CBaseFilter::Run(start);
    if (FAILED(hr)) return hr;
    // The thread stays joinable after reaching the end of the stream, so another Run starts
    // nothing new until Stop has joined it.
    if (!thread_.joinable() && in_.IsConnected() && out_.IsConnected()) {
      stopping_ = false;
      thread_ = std::thread([this] { Stream(); });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    StopStreaming();
    return D_CBaseFilter::Stop();
  }

 private:
  void StopStreaming() {
    if (!thread_.joinable()) return;
    // The flag is set before the waits are broken, so the thread sees the failed calls as a stop.
    // BeginFlush ends a wait in WaitForNext, and Decommit ends one for an output buffer.
    stopping_ = true;
    if (in_.Reader() != nullptr) in_.Reader()->BeginFlush();
    if (out_.Allocator() != nullptr) out_.Allocator()->Decommit();
    thread_.join();
    if (in_.Reader() != nullptr) in_.Reader()->EndFlush();
  }

  // Sends one decoded frame on in samples of the output allocator.
  bool DeliverFrame(const std::uint8_t* pcm, std::size_t bytes, int blockAlign) {
    while (bytes > 0 && !stopping_) {
      IMediaSample* s = nullptr;
      if (out_.GetDeliveryBuffer(&s) != S_OK) return stopping_;
      BYTE* to = nullptr;
      s->GetPointer(&to);
      const long n = static_cast<long>(std::min<std::size_t>(bytes, s->GetSize() / blockAlign * blockAlign));
      std::memcpy(to, pcm, static_cast<std::size_t>(n));
      s->SetActualDataLength(n);
      // Both times come from the running total, so rounding does not add up and each stop equals
      // the next start. At 44100 Hz three frames of 1152 samples end at 783673, where adding the
      // rounded 261224 three times would give 783672.
      REFERENCE_TIME start = outSamples_ * kUnitsPerSecond / in_.Rate();
      outSamples_ += n / blockAlign;
      REFERENCE_TIME stop = outSamples_ * kUnitsPerSecond / in_.Rate();
      s->SetTime(&start, &stop);
      const HRESULT hr = out_.Deliver(s);
      s->Release();
      if (FAILED(hr)) return false;
      pcm += n;
      bytes -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool DecodeFed(MpegAudioDecoder* decoder, int blockAlign) {
    for (;;) {
      const std::uint8_t* pcm = nullptr;
      std::size_t bytes = 0;
      const MpegAudioResult r = MpegAudio_DecodeFrame(decoder, &pcm, &bytes);
      // Running out of input is the normal way out: the decoder has used up what was fed and the
      // caller reads the next chunk.
      if (r == MPEG_AUDIO_NEED_MORE) return true;
      if (r == MPEG_AUDIO_ERROR || !DeliverFrame(pcm, bytes, blockAlign)) return false;
    }
  }

  // Reads one chunk through the reader's worker; the bytes read, -1 on failure.
  long ReadChunk(IAsyncReader* reader, IMemAllocator* allocator, LONGLONG position, LONGLONG total,
                 MpegAudioDecoder* decoder) {
    IMediaSample* s = nullptr;
    if (allocator->GetBuffer(&s, nullptr, nullptr, 0) != S_OK) return -1;
    const LONGLONG length = std::min<LONGLONG>(s->GetSize(), total - position);
    // IAsyncReader takes byte offsets as sample times, scaled by 10000000: offset 65536 is passed
    // as 655360000000.
    REFERENCE_TIME start = position * kUnitsPerSecond, stop = (position + length) * kUnitsPerSecond;
    s->SetTime(&start, &stop);
    if (reader->Request(s, 0) != S_OK) {
      s->Release();
      return -1;
    }
    IMediaSample* done = nullptr;
    DWORD_PTR user = 0;
    // Only one request is outstanding at a time, so the sample that comes back is the one just
    // sent. After an accepted request its reference returns through done, which is why s is
    // released only when Request fails.
    const HRESULT hr = reader->WaitForNext(INFINITE, &done, &user);
    long got = -1;
    BYTE* bytes = nullptr;
    if (done != nullptr && hr == S_OK && done->GetPointer(&bytes) == S_OK) {
      got = done->GetActualDataLength();
      if (!MpegAudio_Feed(decoder, bytes, static_cast<std::size_t>(got))) got = -1;
    }
    if (done != nullptr) done->Release();
    return got;
  }

  void Stream() {
    IAsyncReader* reader = in_.Reader();
    ALLOCATOR_PROPERTIES wanted{2, kChunk, 1, 0};
    IMemAllocator* allocator = nullptr;
    LONGLONG total = 0, available = 0;
    MpegAudioDecoder* decoder = nullptr;
    const int blockAlign = in_.Channels() * 2;
    // The steps run in order and stop at the first failure. allocator and decoder start as null so
    // that the cleanup below can follow from any point.
    bool ok = reader->RequestAllocator(nullptr, &wanted, &allocator) == S_OK && allocator->Commit() == S_OK &&
              SUCCEEDED(reader->Length(&total, &available)) &&
              (decoder = MpegAudio_Open(in_.Rate(), in_.Channels())) != nullptr;
    outSamples_ = 0;
    for (LONGLONG position = 0; ok && !stopping_ && position < total;) {
      const long got = ReadChunk(reader, allocator, position, total, decoder);
      // A chunk of 0 bytes counts as a failure, since position would not move and the loop would
      // not end. The -1 of a failed read is added to position too, but ok has already ended the
      // loop.
      ok = got > 0 && DecodeFed(decoder, blockAlign);
      position += got;
    }
    MpegAudio_Close(decoder);
    if (allocator != nullptr) {
      allocator->Decommit();
      allocator->Release();
    }
    if (stopping_) return;
    if (ok) {
      out_.DeliverEndOfStream();
    } else {
      NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
    }
  }

  std::recursive_mutex lock_;
  // in_ is declared before out_, which keeps a plain pointer to it, and is therefore destroyed
  // after it.
  PullInputPin in_;
  PcmOutputPin out_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  // Blocks sent in this run, counted per channel. Only the streaming thread touches it, and Stream
  // resets it so that each run's times begin at 0.
  LONGLONG outSamples_ = 0;
};

}  // namespace

// Returns null when memory runs out; otherwise the caller holds the reference added here.
IBaseFilter* DShow_CreateMpegAudioDecoder() {
  auto* f = new (std::nothrow) MpegAudioFilter();
  if (f != nullptr) f->AddRef();
  return f;
}

void DShow_SetDecoderOutputsFloat(bool outputsFloat) { g_DecoderOutputsFloat = outputsFloat; }
