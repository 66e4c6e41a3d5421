// The source reader: MPEG audio read whole first (from a byte stream
// through its asynchronous reads, or from a file), its frames scanned for
// the format and the duration, then decoded one frame per sample; every
// other format through the shared FFmpeg reader.
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

#include "platform/dxcommon/ComObject.h"
#include "platform/kernel/KernelUtf8.h"
#include "platform/kernel/Kernel_Internal.h"
#include "platform/mf/MF.h"
#include "platform/mf/MF_Objects.h"
#include "platform/mpegaudio/MpegAudio.h"

namespace {

constexpr ULONG kReadPiece = 65536;
constexpr std::size_t kFeedPiece = 16384;
constexpr LONGLONG kUnitsPerSecond = 10000000;

// Waits for one asynchronous read of a byte stream to complete.
class ReadWaiter final : public ComObject<IMFAsyncCallback> {
 public:
  // The stream is kept as a plain pointer without AddRef, so it must outlive the waiter;
  // ReadWholeStream releases the waiter before it returns.
  explicit ReadWaiter(IMFByteStream* stream) : stream_(stream) {}
  HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
  // Runs when the read begun by Read completes, possibly on another thread. EndRead is called
  // before the lock is taken; then result, byte count and flag are set together under it, so the
  // woken Read sees all three or none.
  HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override {
    ULONG read = 0;
    const HRESULT r = stream_->EndRead(result, &read);
    std::lock_guard<std::mutex> guard(lock_);
    result_ = r;
    read_ = read;
    done_ = true;
    wake_.notify_all();
    return S_OK;
  }
  // One read of up to `count` bytes; false when it fails.
  bool Read(BYTE* buffer, ULONG count, ULONG* read) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Cleared before BeginRead, since the completion may arrive before BeginRead returns;
      // clearing it later would wipe that signal and leave the wait below hanging. The lock is
      // dropped again so that Invoke can take it even from inside BeginRead.
      done_ = false;
    }
    // A stream that refuses asynchronous reads is read synchronously instead, and there just S_OK
    // counts as success.
    if (FAILED(stream_->BeginRead(buffer, count, this, nullptr))) return stream_->Read(buffer, count, read) == S_OK;
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate covers both a completion that came before the wait and a spurious wakeup.
    wake_.wait(guard, [&] { return done_; });
    *read = read_;
    return SUCCEEDED(result_);
  }

 private:
  IMFByteStream* stream_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false;
  HRESULT result_ = S_OK;
  ULONG read_ = 0;
};

// Sizes the buffer from the reported length, then cuts it to what really arrived. A stream that
// ends early still succeeds if it gave at least one byte, but a failed read rejects everything. An
// empty stream, or one longer than 0x7FFFFFFF bytes, is refused before any allocation.
bool ReadWholeStream(IMFByteStream* stream, std::vector<BYTE>* data) {
  QWORD length = 0;
  if (FAILED(stream->GetLength(&length)) || length == 0 || length > 0x7FFFFFFFull) return false;
  data->resize(static_cast<std::size_t>(length));
  stream->SetCurrentPosition(0);
  auto* waiter = new (std::nothrow) ReadWaiter(stream);
  if (waiter == nullptr) return false;
  std::size_t have = 0;
  bool ok = true;
  while (have < data->size()) {
    ULONG read = 0;
    // The last piece is trimmed to the room left: 100000 bytes are asked for as 65536 and then
    // 34464. A short read is fine, as the next one continues at `have`.
    const ULONG ask = static_cast<ULONG>(std::min<std::size_t>(kReadPiece, data->size() - have));
    if (!waiter->Read(data->data() + have, ask, &read)) ok = false;
    if (!ok || read == 0) break;
    have += read;
  }
  waiter->Release();
  data->resize(have);
  return ok && have > 0;
}

// Keeps the whole compressed stream in data_ and decodes on demand. fed_ marks how much of it the
// decoder has been given, position_ counts in samples per channel, and held_ carries a frame from
// a seek to the next ReadSample.
class SourceReader final : public ComObject<IMFSourceReader> {
 public:
  bool Open(std::vector<BYTE> data) {
    data_ = std::move(data);
    // The scan must come first: Restart opens the decoder with the rate and channel count it
    // finds, and the time conversions divide by that rate.
    return MpegAudio_ScanStream(data_.data(), data_.size(), &rate_, &channels_, &totalSamples_) && Restart();
  }
  ~SourceReader() override { MpegAudio_Close(decoder_); }

  HRESULT STDMETHODCALLTYPE SetStreamSelection(DWORD stream, BOOL) override { return CheckStream(stream, true); }
  HRESULT STDMETHODCALLTYPE GetCurrentMediaType(DWORD stream, IMFMediaType** type) override {
    if (FAILED(CheckStream(stream, false))) return MF_E_INVALIDSTREAMNUMBER;
    *type = MF_CreatePcmType(static_cast<UINT32>(channels_), static_cast<UINT32>(rate_));
    return *type ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetNativeMediaType(DWORD stream, DWORD index, IMFMediaType** type) override {
    // A bad stream number takes precedence over a bad index: it falls through to
    // GetCurrentMediaType, which reports it.
    if (index != 0 && SUCCEEDED(CheckStream(stream, false))) return MF_E_NO_MORE_TYPES;
    return GetCurrentMediaType(stream, type);
  }
  HRESULT STDMETHODCALLTYPE SetCurrentMediaType(DWORD stream, DWORD*, IMFMediaType* type) override {
    if (FAILED(CheckStream(stream, false))) return MF_E_INVALIDSTREAMNUMBER;
    GUID major{}, subtype{};
    // Only the major type and subtype are compared. The samples keep the stream's own rate and
    // channel count, whatever the type asks for.
    if (type == nullptr || FAILED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) ||
        FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) || !(major == MFMediaType_Audio) ||
        !(subtype == MFAudioFormat_PCM))
      return MF_E_INVALIDMEDIATYPE;
    return S_OK;
  }
  // The time is split into whole seconds and a rest so that the products stay small. At 44100 Hz,
  // 15000000 units give 44100 + 22050 = sample 66150.
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(REFGUID format, const PROPVARIANT& position) override {
    if (!(format == GUID_NULL) || position.vt != VT_I8 || position.hVal < 0) return E_INVALIDARG;
    // Decoded from the top so that the bit reservoir of the frames before
    // is in place; the sample delivered next holds the position.
    const long long target = static_cast<long long>(position.hVal / kUnitsPerSecond * rate_ +
                                                    position.hVal % kUnitsPerSecond * rate_ / kUnitsPerSecond);
    if (!Restart()) return E_FAIL;
    const std::uint8_t* pcm = nullptr;
    std::size_t bytes = 0;
    while (NextFrame(&pcm, &bytes)) {
      const long long samples = static_cast<long long>(bytes / (2 * channels_));
      // For sample 66150 with frames of 1152 samples, 57 frames are skipped and position_ stops at
      // 65664. The next frame reaches 66816 and is held whole, so playback resumes at the frame's
      // start, a little before the target.
      if (position_ + samples > target) {
        held_.assign(pcm, pcm + bytes);
        return S_OK;
      }
      position_ += samples;
    }
    // A target past the end is no error: nothing is held, and the next ReadSample reports the end
    // of the stream.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReadSample(DWORD stream, DWORD, DWORD* actual, DWORD* flags, LONGLONG* timestamp,
                                       IMFSample** sample) override {
    if (FAILED(CheckStream(stream, false))) return MF_E_INVALIDSTREAMNUMBER;
    if (actual) *actual = 0;
    if (flags) *flags = 0;
    if (sample) *sample = nullptr;
    std::vector<BYTE> bytes;
    if (!held_.empty()) {
      // The swap also empties held_, so the frame of a seek is delivered once.
      bytes.swap(held_);
    } else {
      const std::uint8_t* pcm = nullptr;
      std::size_t count = 0;
      if (!NextFrame(&pcm, &count)) {
        // The end is reported as S_OK with the flag set and a null sample. A decoding error ends
        // the stream in the same way, because NextFrame returns false for both.
        if (flags) *flags = MF_SOURCE_READERF_ENDOFSTREAM;
        return S_OK;
      }
      bytes.assign(pcm, pcm + count);
    }
    const long long samples = static_cast<long long>(bytes.size() / (2 * channels_));
    const LONGLONG time = TimeOf(position_);
    // Taken as the difference of two rounded times, so that each sample ends exactly where the
    // next begins. At 44100 Hz the first two frames of 1152 samples last 261225 and 261224 units.
    const LONGLONG duration = TimeOf(position_ + samples) - time;
    position_ += samples;
    return MF_HandOutSample(std::move(bytes), time, duration, timestamp, sample);
  }
  HRESULT STDMETHODCALLTYPE GetPresentationAttribute(DWORD stream, REFGUID key, PROPVARIANT* value) override {
    return MF_DurationAttribute(stream, key, value, TimeOf(totalSamples_));
  }

 private:
  HRESULT CheckStream(DWORD stream, bool allowAll) const {
    if (stream == 0 || stream == MF_SOURCE_READER_FIRST_AUDIO_STREAM) return S_OK;
    return allowAll && stream == MF_SOURCE_READER_ALL_STREAMS ? S_OK : MF_E_INVALIDSTREAMNUMBER;
  }
  // Rounded up to the next 100 ns, so that a time turned back into a sample
  // position (rounding down) gives the sample itself.
  LONGLONG TimeOf(long long sample) const {
    // Sample 1 at 44100 Hz lies at 226.76 units and becomes 227, which converts back to 1; 226
    // would convert back to 0. Whole seconds are split off to keep the products small.
    return sample / rate_ * kUnitsPerSecond + (sample % rate_ * kUnitsPerSecond + rate_ - 1) / rate_;
  }
  // Puts decoder, feed offset, position and held frame back to the start together; a seek relies
  // on all four agreeing.
  bool Restart() {
    MpegAudio_Close(decoder_);
    decoder_ = MpegAudio_Open(rate_, channels_);
    fed_ = 0;
    position_ = 0;
    held_.clear();
    return decoder_ != nullptr;
  }
  // Asks the decoder first and feeds another piece only when it has no frame ready, so one frame
  // may take several rounds. False means a decoder error, a refused feed, or no frame left once
  // all data has been fed.
  bool NextFrame(const std::uint8_t** pcm, std::size_t* bytes) {
    for (;;) {
      const MpegAudioResult r = MpegAudio_DecodeFrame(decoder_, pcm, bytes);
      if (r == MPEG_AUDIO_FRAME) return true;
      if (r == MPEG_AUDIO_ERROR || fed_ >= data_.size()) return false;
      const std::size_t piece = std::min(kFeedPiece, data_.size() - fed_);
      if (!MpegAudio_Feed(decoder_, data_.data() + fed_, piece)) return false;
      fed_ += piece;
    }
  }

  std::vector<BYTE> data_;
  long rate_ = 0;
  int channels_ = 0;
  long long totalSamples_ = 0;
  MpegAudioDecoder* decoder_ = nullptr;
  std::size_t fed_ = 0;
  long long position_ = 0;  // samples delivered
  std::vector<BYTE> held_;  // the frame a seek landed in, delivered next
};

HRESULT MakeMp3Reader(std::vector<BYTE> data, IMFSourceReader** reader) {
  auto* r = new (std::nothrow) SourceReader;
  if (r == nullptr) return E_OUTOFMEMORY;
  if (!r->Open(std::move(data))) {
    r->Release();
    return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
  }
  *reader = r;
  return S_OK;
}

bool IsMpegAudio(const std::shared_ptr<AvMediaSource>& source) {
  return source && AvMedia_Info(*source).container == "mp3";
}

}  // namespace

HRESULT WINAPI MFCreateSourceReaderFromByteStream(IMFByteStream* stream, IMFAttributes*, IMFSourceReader** reader) {
  if (stream == nullptr || reader == nullptr) return E_POINTER;
  *reader = nullptr;
  auto data = std::make_shared<std::vector<BYTE>>();
  if (!ReadWholeStream(stream, data.get())) return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
  std::shared_ptr<AvMediaSource> source = AvMedia_OpenBytes(data);
  // A source that could not be opened also goes on to the MPEG reader, whose own scan then decides
  // whether the data is usable.
  if (source && !IsMpegAudio(source)) return MF_CreateMediaReader(std::move(source), reader);
  return MakeMp3Reader(std::move(*data), reader);
}

HRESULT WINAPI MFCreateSourceReaderFromURL(LPCWSTR url, IMFAttributes*, IMFSourceReader** reader) {
  if (url == nullptr || reader == nullptr) return E_POINTER;
  *reader = nullptr;
  const std::string path = Kernel_ResolvePath(Kernel_ToUtf8(url));
  std::ifstream in(path, std::ios::binary);
  if (!in) return E_INVALIDARG;
  std::shared_ptr<AvMediaSource> source = AvMedia_OpenFile(path);
  // The file is read into memory only on the MPEG path; for other formats the shared reader works
  // from the opened source.
  if (source && !IsMpegAudio(source)) return MF_CreateMediaReader(std::move(source), reader);
  std::vector<BYTE> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return MakeMp3Reader(std::move(data), reader);
}
