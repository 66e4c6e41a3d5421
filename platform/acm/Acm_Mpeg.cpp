// MPEG audio (Layer-3, Layers I and II) for the Audio Compression Manager
// stand-in.  Source is fed to the decoder in small pieces; decoded PCM that
// does not fit the destination waits for the next conversion, and the piece
// that produced it is not reported as used until that PCM is delivered, so a
// caller that stops once all of its source is used has had all of its PCM.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/acm/Acm_Codec.h"
#include "platform/mpegaudio/MpegAudio.h"

namespace {

constexpr DWORD kFeedPiece = 512;
constexpr DWORD kLayer3FrameSamples = 1152;

class MpegCodec final : public AcmCodec {
 public:
  MpegCodec(MpegAudioDecoder* decoder, const WAVEFORMATEX& source, const WAVEFORMATEX& destination)
      : decoder_(decoder), source_(source), destination_(destination) {}
  ~MpegCodec() override { MpegAudio_Close(decoder_); }

  MMRESULT Convert(ACMSTREAMHEADER* h) override {
    BYTE* out = h->pbDst;
    DWORD room = h->cbDstLength;
    Drain(out, room);
    if (!pending_.empty()) {
      Finish(h, room, 0);
      return MMSYSERR_NOERROR;
    }
    DWORD used = std::min(heldBack_, h->cbSrcLength);  // already inside the decoder
    heldBack_ -= used;
    while (used < h->cbSrcLength && room > 0) {
      const DWORD piece = std::min(kFeedPiece, h->cbSrcLength - used);
      if (!MpegAudio_Feed(decoder_, h->pbSrc + used, piece)) return ACMERR_NOTPOSSIBLE;
      if (!DecodeAll()) return ACMERR_NOTPOSSIBLE;
      Drain(out, room);
      if (!pending_.empty()) {
        heldBack_ = piece;
        break;
      }
      used += piece;
    }
    Finish(h, room, used);
    return MMSYSERR_NOERROR;
  }

  DWORD OutputBytes(DWORD sourceBytes) const override {
    // Two frames beyond the stream's own rate cover the rounding of a
    // constant-rate stream; a stream that states no rate is taken at 8 kbit/s.
    const ULONGLONG rate = source_.nAvgBytesPerSec != 0 ? source_.nAvgBytesPerSec : 1000;
    const ULONGLONG bytes = static_cast<ULONGLONG>(sourceBytes) * destination_.nAvgBytesPerSec / rate +
                            2ull * kLayer3FrameSamples * destination_.nBlockAlign;
    return static_cast<DWORD>(std::min<ULONGLONG>(bytes, 0xFFFFFFFFull));
  }

 private:
  bool DecodeAll() {
    for (;;) {
      const std::uint8_t* pcm = nullptr;
      std::size_t bytes = 0;
      const MpegAudioResult r = MpegAudio_DecodeFrame(decoder_, &pcm, &bytes);
      if (r == MPEG_AUDIO_NEED_MORE) return true;
      if (r == MPEG_AUDIO_ERROR) return false;
      pending_.insert(pending_.end(), pcm, pcm + bytes);
    }
  }

  void Drain(BYTE*& out, DWORD& room) {
    const std::size_t left = pending_.size() - pendingAt_;
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(left, room));
    if (n > 0) std::memcpy(out, pending_.data() + pendingAt_, n);
    out += n;
    room -= n;
    pendingAt_ += n;
    if (pendingAt_ == pending_.size()) {
      pending_.clear();
      pendingAt_ = 0;
    }
  }

  void Finish(ACMSTREAMHEADER* h, DWORD room, DWORD used) const {
    h->cbDstLengthUsed = h->cbDstLength - room;
    h->cbSrcLengthUsed = used;
  }

  MpegAudioDecoder* decoder_;
  WAVEFORMATEX source_;
  WAVEFORMATEX destination_;
  std::vector<std::uint8_t> pending_;
  std::size_t pendingAt_ = 0;
  DWORD heldBack_ = 0;  // source bytes fed but not yet reported as used
};

}  // namespace

std::unique_ptr<AcmCodec> AcmCodec_OpenMpeg(const WAVEFORMATEX* source, const WAVEFORMATEX* destination) {
  MpegAudioDecoder* decoder = MpegAudio_Open(static_cast<long>(destination->nSamplesPerSec), destination->nChannels);
  if (decoder == nullptr) return nullptr;
  return std::make_unique<MpegCodec>(decoder, *source, *destination);
}
