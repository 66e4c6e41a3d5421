// IMA ADPCM and Microsoft ADPCM for the Audio Compression Manager stand-in,
// over libavcodec's decoders: whole blocks of the source, each decoded on
// its own, as many as the destination holds.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>

#include "platform/acm/Acm_Codec.h"

namespace {

// Samples per channel in one block, by the block layouts of the two formats.
DWORD SamplesPerBlock(const WAVEFORMATEX& f) {
  const DWORD channels = f.nChannels, align = f.nBlockAlign;
  if (f.wFormatTag == WAVE_FORMAT_IMA_ADPCM) {
    if (align < 4 * channels) return 0;
    // Each channel has a 4-byte header that carries its first sample, then 4 bits a sample. Mono
    // with a block of 256 gives 252 * 8 / 4 + 1 = 505.
    return (align - 4 * channels) * 8 / (4 * channels) + 1;
  }
  if (align < 7 * channels) return 0;
  // Here the header takes 7 bytes a channel and carries two samples: mono with 256 gives 249 * 2 +
  // 2 = 500. A block too small for its headers gives 0, which the opener refuses.
  return (align - 7 * channels) * 2 / channels + 2;
}

// Owns the context, packet and frame, and keeps copies of both formats, so the caller's structs
// may go after opening.
class AdpcmCodec final : public AcmCodec {
 public:
  AdpcmCodec(AVCodecContext* context, const WAVEFORMATEX& source, const WAVEFORMATEX& destination)
      : context_(context), source_(source), destination_(destination) {
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
  }
  // The libav free functions accept null, so an object whose packet or frame could not be
  // allocated is still destroyed properly.
  ~AdpcmCodec() override {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }
  bool Ready() const { return packet_ != nullptr && frame_ != nullptr; }

  MMRESULT Convert(ACMSTREAMHEADER* h) override {
    const DWORD block = source_.nBlockAlign;
    const DWORD blockOutput = SamplesPerBlock(source_) * destination_.nBlockAlign;
    DWORD used = 0, written = 0;
    // Runs while a whole block is left and its full output fits. With 505-sample mono blocks, 1000
    // source bytes and room for 4096, three blocks are decoded: 768 bytes used, 3030 written. The
    // 232 bytes left are not counted as used.
    while (h->cbSrcLength - used >= block && h->cbDstLength - written >= blockOutput) {
      DWORD bytes = 0;
      // Returns before the used lengths are set, so they keep the zeros acmStreamConvert gave
      // them, even if earlier blocks were decoded.
      if (!DecodeBlock(h->pbSrc + used, h->pbDst + written, h->cbDstLength - written, &bytes))
        return ACMERR_NOTPOSSIBLE;
      used += block;
      written += bytes;
    }
    h->cbSrcLengthUsed = used;
    h->cbDstLengthUsed = written;
    return MMSYSERR_NOERROR;
  }

  DWORD OutputBytes(DWORD sourceBytes) const override {
    // A partial block counts for nothing, as in Convert. The product is taken in 64 bits and
    // capped at the largest DWORD; the division is sound because the opener refuses a block align
    // of 0.
    const ULONGLONG bytes =
        static_cast<ULONGLONG>(sourceBytes / source_.nBlockAlign) * SamplesPerBlock(source_) * destination_.nBlockAlign;
    return static_cast<DWORD>(std::min<ULONGLONG>(bytes, 0xFFFFFFFFull));
  }

 private:
  // One block into interleaved 16-bit samples.
  bool DecodeBlock(const BYTE* in, BYTE* out, DWORD room, DWORD* bytes) {
    // The packet merely points at the caller's bytes and has no buffer of its own, so freeing it
    // leaves them alone. The cast is needed because the field is not const.
    packet_->data = const_cast<BYTE*>(in);
    packet_->size = source_.nBlockAlign;
    if (avcodec_send_packet(context_, packet_) < 0) return false;
    *bytes = 0;
    // Emptied until no frame comes, so that the decoder can take the next block.
    while (avcodec_receive_frame(context_, frame_) == 0) {
      const int channels = destination_.nChannels;
      const DWORD frameBytes = static_cast<DWORD>(frame_->nb_samples) * destination_.nBlockAlign;
      // *bytes never exceeds room, so the subtraction cannot wrap, and a frame larger than
      // expected is refused before anything is written.
      if (frameBytes > room - *bytes) return false;
      auto* dst = reinterpret_cast<std::int16_t*>(out + *bytes);
      // Planar output has one array per channel and must be interleaved: in stereo, sample 5 of
      // channel 1 goes to dst[11].
      if (frame_->format == AV_SAMPLE_FMT_S16P) {
        for (int i = 0; i < frame_->nb_samples; ++i)
          for (int ch = 0; ch < channels; ++ch)
            dst[i * channels + ch] = reinterpret_cast<const std::int16_t*>(frame_->extended_data[ch])[i];
      } else if (frame_->format == AV_SAMPLE_FMT_S16) {
        std::memcpy(dst, frame_->extended_data[0], frameBytes);
      } else {
        return false;
      }
      *bytes += frameBytes;
      av_frame_unref(frame_);
    }
    return true;
  }

  AVCodecContext* context_;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  WAVEFORMATEX source_;
  WAVEFORMATEX destination_;
};

}  // namespace

std::unique_ptr<AcmCodec> AcmCodec_OpenAdpcm(const WAVEFORMATEX* source, const WAVEFORMATEX* destination) {
  if (SamplesPerBlock(*source) == 0) return nullptr;
  av_log_set_level(AV_LOG_QUIET);  // a damaged block is refused, not reported on the console
  const AVCodecID id = source->wFormatTag == WAVE_FORMAT_IMA_ADPCM ? AV_CODEC_ID_ADPCM_IMA_WAV : AV_CODEC_ID_ADPCM_MS;
  const AVCodec* codec = avcodec_find_decoder(id);
  if (codec == nullptr) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (context == nullptr) return nullptr;
  av_channel_layout_default(&context->ch_layout, source->nChannels);
  context->sample_rate = static_cast<int>(source->nSamplesPerSec);
  context->block_align = source->nBlockAlign;
  // A source that leaves the sample width at 0 is taken as 4 bits.
  context->bits_per_coded_sample = source->wBitsPerSample != 0 ? source->wBitsPerSample : 4;
  if (avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  // From here the codec object owns the context, so the failure below frees it through the
  // destructor.
  auto adpcm = std::make_unique<AdpcmCodec>(context, *source, *destination);
  if (!adpcm->Ready()) return nullptr;
  return adpcm;
}
