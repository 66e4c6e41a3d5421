// The source reader over the shared FFmpeg reader: the first video stream
// as IYUV frames and the first audio stream as 16-bit PCM, each stream
// decoded on demand by a decoder of its own.
#include <algorithm>
#include <new>

#include "platform/dxcommon/ComObject.h"
#include "platform/mf/MF.h"
#include "platform/mf/MF_Objects.h"

namespace {

// The frame layout of a sample: the Y rows padded to 16 bytes and to 32
// rows, each chroma plane to 8 bytes and 16 rows.
struct IyuvLayout {
  // Adding n - 1 and masking rounds up to a multiple of n, a power of two. For 854 by 480 the Y
  // rows become 864 bytes and stay 480 in number; the chroma rows go from 427 to 432 bytes, 240 of
  // them.
  explicit IyuvLayout(int width, int height)
      : yPitch((width + 15) & ~15),
        yRows((height + 31) & ~31),
        cPitch((width / 2 + 7) & ~7),
        cRows((height / 2 + 15) & ~15) {}
  // One Y plane and two chroma planes: 864 * 480 + 2 * 432 * 240 = 622080 for that frame. Widening
  // first keeps the products out of int range trouble.
  std::size_t Bytes() const {
    return static_cast<std::size_t>(yPitch) * yRows + 2 * static_cast<std::size_t>(cPitch) * cRows;
  }
  int yPitch, yRows, cPitch, cRows;
};

// Decoders are opened at the first read of their stream, so an unread stream costs no decoder, and
// reading one stream does not use up data of the other. The class holds no lock of its own.
class MediaReader final : public ComObject<IMFSourceReader> {
 public:
  // info_ is filled from source_, not from the moved-from parameter, so source_ must stay declared
  // before it. The source must not be null. Both decoders start empty with a null deleter;
  // assigning an opened decoder brings its real deleter along.
  explicit MediaReader(std::shared_ptr<AvMediaSource> source)
      : source_(std::move(source)), info_(AvMedia_Info(*source_)), video_(nullptr, nullptr), audio_(nullptr, nullptr) {}

  HRESULT STDMETHODCALLTYPE SetStreamSelection(DWORD stream, BOOL selected) override {
    // Handled first because Which knows no such stream and would answer -1.
    if (stream == MF_SOURCE_READER_ALL_STREAMS) {
      videoSelected_ = audioSelected_ = selected != FALSE;
      return S_OK;
    }
    const int which = Which(stream);
    if (which < 0) return MF_E_INVALIDSTREAMNUMBER;
    (which == kVideo ? videoSelected_ : audioSelected_) = selected != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentMediaType(DWORD stream, IMFMediaType** type) override {
    // SetCurrentMediaType stores nothing, so what a stream delivers is at all times its native
    // type.
    return GetNativeMediaType(stream, 0, type);
  }
  HRESULT STDMETHODCALLTYPE GetNativeMediaType(DWORD stream, DWORD index, IMFMediaType** type) override {
    const int which = Which(stream);
    if (which < 0) return MF_E_INVALIDSTREAMNUMBER;
    if (type == nullptr) return E_POINTER;
    if (index != 0) return MF_E_NO_MORE_TYPES;
    *type = which == kVideo
                ? MF_CreateIyuvType(
                      static_cast<UINT32>(info_.width), static_cast<UINT32>(info_.height),
                      static_cast<UINT32>(info_.rateNumerator), static_cast<UINT32>(info_.rateDenominator),
                      static_cast<UINT32>(info_.aspectNumerator), static_cast<UINT32>(info_.aspectDenominator))
                : MF_CreatePcmType(static_cast<UINT32>(info_.audioChannels), static_cast<UINT32>(info_.audioRate));
    return *type ? S_OK : E_OUTOFMEMORY;
  }
  // The video stream takes IYUV at the source's size, the audio stream PCM.
  HRESULT STDMETHODCALLTYPE SetCurrentMediaType(DWORD stream, DWORD*, IMFMediaType* type) override {
    const int which = Which(stream);
    if (which < 0) return MF_E_INVALIDSTREAMNUMBER;
    GUID major{}, subtype{};
    if (type == nullptr || FAILED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) ||
        FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)))
      return MF_E_INVALIDMEDIATYPE;
    // Sound is judged by major type and subtype alone. Channels and rate in the given type are not
    // compared, and the samples keep the source's values, which GetCurrentMediaType reports.
    if (which == kAudio)
      return major == MFMediaType_Audio && subtype == MFAudioFormat_PCM ? S_OK : MF_E_INVALIDMEDIATYPE;
    if (!(major == MFMediaType_Video) || !(subtype == MFVideoFormat_IYUV)) return MF_E_INVALIDMEDIATYPE;
    UINT32 width = 0, height = 0;
    // A type without a frame size is accepted; one that has it must match the source exactly, as
    // no scaling is done.
    if (SUCCEEDED(MFGetAttributeSize(type, MF_MT_FRAME_SIZE, &width, &height)) &&
        (width != static_cast<UINT32>(info_.width) || height != static_cast<UINT32>(info_.height)))
      return MF_E_INVALIDMEDIATYPE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(REFGUID format, const PROPVARIANT& position) override {
    // Only a signed, non-negative position in the GUID_NULL time format is taken.
    if (!(format == GUID_NULL) || position.vt != VT_I8 || position.hVal < 0) return E_INVALIDARG;
    // Moves just the decoders that are already open. One opened later catches up from pendingSeek_
    // in OpenVideo or OpenAudio.
    if (video_ && !AvMedia_SeekVideo(video_.get(), position.hVal)) return E_FAIL;
    if (audio_ && !AvMedia_SeekAudio(audio_.get(), position.hVal)) return E_FAIL;
    pendingSeek_ = position.hVal;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReadSample(DWORD stream, DWORD, DWORD* actual, DWORD* flags, LONGLONG* timestamp,
                                       IMFSample** sample) override {
    const int which = Which(stream);
    if (which < 0) return MF_E_INVALIDSTREAMNUMBER;
    if (actual) *actual = static_cast<DWORD>(which == kVideo ? 0 : (info_.hasVideo ? 1 : 0));
    if (flags) *flags = 0;
    // Cleared before the checks below, so a caller sees no stale sample or time when one of them
    // ends the call.
    if (sample) *sample = nullptr;
    if (timestamp) *timestamp = 0;
    // A deselected stream cannot be read. Both are selected at the start.
    if (!(which == kVideo ? videoSelected_ : audioSelected_)) return MF_E_INVALIDREQUEST;
    std::vector<BYTE> bytes;
    LONGLONG time = 0, duration = 0;
    bool got = false;
    if (which == kVideo) {
      if (!OpenVideo()) return E_FAIL;
      got = ReadVideo(&bytes, &time, &duration);
    } else {
      if (!OpenAudio()) return E_FAIL;
      got = ReadAudio(&bytes, &time, &duration);
    }
    // The end of a stream is a success without a sample, told apart by the flag alone.
    if (!got) {
      if (flags) *flags = MF_SOURCE_READERF_ENDOFSTREAM;
      return S_OK;
    }
    return MF_HandOutSample(std::move(bytes), time, duration, timestamp, sample);
  }
  // The source's duration; asked of the audio stream, that stream's own
  // length where the container gives one (a movie's sound may end before
  // its pictures).
  HRESULT STDMETHODCALLTYPE GetPresentationAttribute(DWORD stream, REFGUID key, PROPVARIANT* value) override {
    if (stream == MF_SOURCE_READER_MEDIASOURCE) return MF_DurationAttribute(stream, key, value, info_.duration);
    // A length of zero or less counts as not known, and the caller is told that the attribute is
    // missing.
    if (Which(stream) != kAudio || info_.audioDuration <= 0) return MF_E_ATTRIBUTENOTFOUND;
    // The helper accepts only the media source's number, so that is passed in place of the audio
    // stream's.
    return MF_DurationAttribute(MF_SOURCE_READER_MEDIASOURCE, key, value, info_.audioDuration);
  }

 private:
  // The values Which returns, with -1 for a stream the source does not have. They name the kind
  // and not the index: sound alone is index 0 but still kAudio.
  static constexpr int kVideo = 0, kAudio = 1;
  static constexpr HRESULT MF_E_INVALIDREQUEST = static_cast<HRESULT>(0xC00D36B2u);

  // Streams count in the order video, audio, as far as the source has them.
  int Which(DWORD stream) const {
    if (stream == MF_SOURCE_READER_FIRST_VIDEO_STREAM) return info_.hasVideo ? kVideo : -1;
    if (stream == MF_SOURCE_READER_FIRST_AUDIO_STREAM) return info_.hasAudio ? kAudio : -1;
    // Index 0 is the video if there is one, otherwise the sound. Index 1 therefore exists only
    // when the source has both.
    if (stream == 0) return info_.hasVideo ? kVideo : (info_.hasAudio ? kAudio : -1);
    if (stream == 1) return info_.hasVideo && info_.hasAudio ? kAudio : -1;
    return -1;
  }
  // Does nothing once the decoder is open. A fresh decoder is moved to the last position asked
  // for, unless that is 0, so a seek made before the first read still takes effect.
  bool OpenVideo() {
    if (video_) return true;
    video_ = AvMedia_OpenVideo(source_);
    return video_ && (pendingSeek_ == 0 || AvMedia_SeekVideo(video_.get(), pendingSeek_));
  }
  bool OpenAudio() {
    if (audio_) return true;
    audio_ = AvMedia_OpenAudio(source_);
    return audio_ && (pendingSeek_ == 0 || AvMedia_SeekAudio(audio_.get(), pendingSeek_));
  }
  // Length of one frame in 100-nanosecond units, for frames that carry no duration. At 30000/1001
  // it is 1001 * 10000000 / 30000 = 333666. The product exceeds 32 bits, hence the cast. Without a
  // usable rate it falls back to a sixtieth of a second, rounded down.
  LONGLONG FrameTime() const {
    if (info_.rateNumerator <= 0 || info_.rateDenominator <= 0) return 166666;
    return static_cast<LONGLONG>(info_.rateDenominator) * 10000000 / info_.rateNumerator;
  }
  bool ReadVideo(std::vector<BYTE>* bytes, LONGLONG* time, LONGLONG* duration) {
    if (!AvMedia_NextVideoFrame(video_.get(), time, duration)) return false;
    if (*duration <= 0) *duration = FrameTime();
    // Decoded tight (the chroma planes (width + 1) / 2 wide), then copied
    // into the sample's layout, whose chroma planes hold width / 2.
    const int w = info_.width, h = info_.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    // For odd sizes the tight planes are wider than the sample's: at width 853, cw is 427 but only
    // 853 / 2 = 426 chroma bytes are copied from each row. The buffer is a member so that its
    // memory is reused from frame to frame.
    frame_.resize(static_cast<std::size_t>(w) * h + 2 * static_cast<std::size_t>(cw) * ch);
    AvPlanes planes;
    planes.data[0] = frame_.data();
    // The planes lie back to back, Y and then the two chroma planes, each starting where the one
    // before ends.
    planes.data[1] = planes.data[0] + static_cast<std::size_t>(w) * h;
    planes.data[2] = planes.data[1] + static_cast<std::size_t>(cw) * ch;
    planes.stride[0] = w;
    planes.stride[1] = planes.stride[2] = cw;
    if (!AvMedia_WriteVideoFrame(video_.get(), AvVideoFormat::I420, planes)) return false;
    const IyuvLayout l(w, h);
    // Filling with zeros gives the padding to the right of and below the picture a fixed content,
    // since the copies below touch only picture bytes.
    bytes->assign(l.Bytes(), 0);
    BYTE* y = bytes->data();
    BYTE* u = y + static_cast<std::size_t>(l.yPitch) * l.yRows;
    BYTE* v = u + static_cast<std::size_t>(l.cPitch) * l.cRows;
    CopyRows(planes.data[0], w, y, l.yPitch, w, h);
    CopyRows(planes.data[1], cw, u, l.cPitch, w / 2, h / 2);
    CopyRows(planes.data[2], cw, v, l.cPitch, w / 2, h / 2);
    return true;
  }
  // Goes row by row because the two pitches differ. width must not exceed either pitch, or rows
  // would run into each other.
  static void CopyRows(const BYTE* from, int fromPitch, BYTE* to, int toPitch, int width, int rows) {
    for (int r = 0; r < rows; ++r)
      std::copy_n(from + static_cast<std::size_t>(r) * fromPitch, width, to + static_cast<std::size_t>(r) * toPitch);
  }
  bool ReadAudio(std::vector<BYTE>* bytes, LONGLONG* time, LONGLONG* duration) {
    // Bytes of one 16-bit sample across all channels. With two channels it is 4, so 4096 bytes are
    // 1024 samples, and at 48000 a second the duration comes to 213333.
    const int block = info_.audioChannels * 2;
    // The decoder may succeed with no bytes. Such blocks are skipped, so a successful read always
    // has sound in it, and time is that of the block returned.
    do {
      if (!AvMedia_NextAudio(audio_.get(), bytes, time)) return false;
    } while (bytes->empty());
    *duration = static_cast<LONGLONG>(bytes->size() / static_cast<std::size_t>(block)) * 10000000 / info_.audioRate;
    return true;
  }

  // Shared with the decoders' openers, which receive the same pointer. Being declared before the
  // decoders, it is destroyed after them.
  std::shared_ptr<AvMediaSource> source_;
  AvMediaInfo info_;
  std::unique_ptr<AvMediaVideoDecoder, void (*)(AvMediaVideoDecoder*)> video_;
  std::unique_ptr<AvMediaAudioDecoder, void (*)(AvMediaAudioDecoder*)> audio_;
  std::vector<BYTE> frame_;
  bool videoSelected_ = true, audioSelected_ = true;
  // Last position set by SetCurrentPosition, in 100-nanosecond units. It stays set after use,
  // because the other decoder may be opened later still.
  LONGLONG pendingSeek_ = 0;
};

}  // namespace

// Takes over the caller's share of the source. *reader is written only on success, and the caller
// then owns the reference.
HRESULT MF_CreateMediaReader(std::shared_ptr<AvMediaSource> source, IMFSourceReader** reader) {
  auto* r = new (std::nothrow) MediaReader(std::move(source));
  if (r == nullptr) return E_OUTOFMEMORY;
  *reader = r;
  return S_OK;
}
