// FFmpeg behind the shared movie and sound reader.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/avmedia/AvMedia.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// One tick is 1/10000000 second, or 100 ns; stream times are rescaled to this base before they
// leave the reader.
constexpr AVRational kUnits = {1, 10000000};
constexpr int kIoBuffer = 65536;
// Both sides may be exactly this long; a video stream with a longer one makes Describe fail, so
// the source does not open even when it also has sound.
constexpr int kMaxSide = 16384;

// The log level belongs to the whole process, so it is set once, and call_once keeps openers on
// several threads from racing to do it.
void QuietLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// A reading position over the shared bytes, for one demuxer.
struct ByteCursor {
  // Shares ownership, so the block outlives the caller's own reference; several cursors can read
  // it at once because each has its own position.
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::int64_t position = 0;
};

// FFmpeg's read callback: gives at most what is left and reports the end only when nothing is.
// With 100 bytes, position 90 and size 64 it returns 10, and the next call returns AVERROR_EOF.
int ReadBytes(void* opaque, std::uint8_t* buffer, int size) {
  auto* c = static_cast<ByteCursor*>(opaque);
  const std::int64_t left = static_cast<std::int64_t>(c->bytes->size()) - c->position;
  if (left <= 0) return AVERROR_EOF;
  const int n = static_cast<int>(std::min<std::int64_t>(left, size));
  std::memcpy(buffer, c->bytes->data() + c->position, static_cast<std::size_t>(n));
  c->position += n;
  return n;
}

// FFmpeg's seek callback. A refused seek leaves the position where it was, so position stays
// within 0 to size, which ReadBytes relies on for its copy.
std::int64_t SeekBytes(void* opaque, std::int64_t offset, int whence) {
  auto* c = static_cast<ByteCursor*>(opaque);
  const std::int64_t size = static_cast<std::int64_t>(c->bytes->size());
  std::int64_t to = 0;
  // AVSEEK_FORCE is a flag that may be combined with the mode, so it is masked off first.
  // AVSEEK_SIZE only asks for the length and moves nothing.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = c->position + offset; break;
    case SEEK_END: to = size + offset; break;
    default: return -1;
  }
  // A target equal to the size is allowed; the read after it then reports the end.
  if (to < 0 || to > size) return -1;
  c->position = to;
  return to;
}

// One opened demuxer with what it owns.
class Demuxer {
 public:
  ~Demuxer() {
    // The format context goes first because it still points to io_. With custom I/O, closing it
    // leaves io_ alone, so that is freed separately below.
    if (format_ != nullptr) avformat_close_input(&format_);
    if (io_ != nullptr) {
      // Freed through the context and not through the pointer first allocated, since FFmpeg may
      // have replaced the buffer in the meantime.
      av_freep(&io_->buffer);
      avio_context_free(&io_);
    }
  }
  bool OpenFile(const std::string& path) {
    return avformat_open_input(&format_, path.c_str(), nullptr, nullptr) == 0 && FindInfo();
  }
  bool OpenBytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    cursor_.bytes = std::move(bytes);
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBuffer));
    if (buffer == nullptr) return false;
    // The context keeps the address of cursor_, so a Demuxer must stay at one address while it is
    // open; OpenDemuxer holds it by unique_ptr for that. From here on the buffer is reached
    // through io_.
    io_ = avio_alloc_context(buffer, kIoBuffer, 0, &cursor_, &ReadBytes, nullptr, &SeekBytes);
    if (io_ == nullptr) {
      av_free(buffer);
      return false;
    }
    format_ = avformat_alloc_context();
    if (format_ == nullptr) return false;
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&format_, nullptr, nullptr, nullptr) != 0) return false;  // frees format_
    return FindInfo();
  }
  AVFormatContext* Format() const { return format_; }

 private:
  bool FindInfo() { return avformat_find_stream_info(format_, nullptr) >= 0; }
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  ByteCursor cursor_;
};

}  // namespace

// What was opened, not a reading position: Finish fills info once, and each decoder then opens its
// own demuxer from path or bytes.
class AvMediaSource {
 public:
  std::string path;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  AvMediaInfo info;
  std::unique_ptr<Demuxer> OpenDemuxer() const {
    auto d = std::make_unique<Demuxer>();
    // A non-null bytes decides the case; path is used only without it. Whatever a failed open had
    // already made is released by the Demuxer's destructor.
    const bool ok = bytes ? d->OpenBytes(bytes) : d->OpenFile(path);
    if (!ok) return nullptr;
    return d;
  }
};

namespace {

// The demuxer and codec of one stream of a source.
class StreamDecoder {
 public:
  // Must succeed before any other call, as Stream and Next use the demuxer, index and codec set
  // here. After a failure the object is only fit to be destroyed, which copes with the members
  // still null.
  bool Open(const AvMediaSource& source, AVMediaType type) {
    demuxer_ = source.OpenDemuxer();
    if (!demuxer_) return false;
    const AVCodec* codec = nullptr;
    index_ = av_find_best_stream(demuxer_->Format(), type, -1, -1, &codec, 0);
    if (index_ < 0 || codec == nullptr) return false;
    AVFormatContext* f = demuxer_->Format();
    // Tells the demuxer to drop the packets of the other streams, which this decoder would read
    // only to throw away.
    for (unsigned i = 0; i < f->nb_streams; ++i)
      f->streams[i]->discard = static_cast<int>(i) == index_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    codec_ = codec;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    return packet_ != nullptr && frame_ != nullptr && OpenCodec();
  }
  // A fresh codec context, as at the start of the stream.
  bool OpenCodec() {
    // Frees the context of an earlier call, if any, so Seek can call this again; the demuxer,
    // packet and frame are kept.
    avcodec_free_context(&context_);
    context_ = avcodec_alloc_context3(codec_);
    if (context_ == nullptr || avcodec_parameters_to_context(context_, Stream()->codecpar) < 0) return false;
    // Keeps libavcodec to a single decoding thread; it has to be set before avcodec_open2 to
    // count.
    context_->thread_count = 1;
    return avcodec_open2(context_, codec_, nullptr) == 0;
  }
  virtual ~StreamDecoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }
  // The next decoded frame into frame_ with its time; false at the end or
  // on an error.
  bool Next() {
    for (;;) {
      // The decoder is asked before more is read, because one packet can give several frames.
      // AVERROR(EAGAIN) means it needs another packet; any other failure, the end included, stops
      // the loop.
      const int r = avcodec_receive_frame(context_, frame_);
      if (r == 0) {
        TimeFrame();
        return true;
      }
      if (r != AVERROR(EAGAIN)) return false;
      // Once draining there are no packets left to send, so going on would only read past the end
      // again.
      if (draining_) return false;
      if (av_read_frame(demuxer_->Format(), packet_) < 0) {
        draining_ = true;
        // A null packet puts the decoder in draining mode: the loop goes on receiving the frames
        // it still holds until it reports the end.
        avcodec_send_packet(context_, nullptr);
        continue;
      }
      if (packet_->stream_index == index_) avcodec_send_packet(context_, packet_);
      av_packet_unref(packet_);
    }
  }
  bool Seek(std::int64_t time) {
    const AVStream* s = Stream();
    AVFormatContext* f = demuxer_->Format();
    int r = 0;
    if (time <= 0) {
      // The very start, priming packets (before time 0) included; a video
      // stream has none, and the MP4 demuxer does not move its video back
      // to the first key frame by the unbounded seek.
      r = s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
              ? -1
              : avformat_seek_file(f, index_, INT64_MIN, INT64_MIN, INT64_MIN, 0);
      // Taken by video straight away, and by other streams when the unbounded seek fails: a plain
      // seek back to the stream's stated start, or 0 without one.
      if (r < 0)
        r = av_seek_frame(f, index_, s->start_time != AV_NOPTS_VALUE ? s->start_time : 0, AVSEEK_FLAG_BACKWARD);
    } else {
      // Turns a presentation time into the stream's own clock, the reverse of TimeFrame. With a
      // time base of 1/90000 and a start_time of 9000, 20000000 units (2 s) become 180000, then
      // 189000.
      std::int64_t ts = av_rescale_q(time, kUnits, s->time_base);
      if (s->start_time != AV_NOPTS_VALUE) ts += s->start_time;
      r = av_seek_frame(f, index_, ts, AVSEEK_FLAG_BACKWARD);
      // Second try, which also accepts a position that is not a key frame.
      if (r < 0) r = av_seek_frame(f, index_, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    }
    if (r < 0) return false;
    // Without this, a seek after the end would make Next stop at the decoder's first request for a
    // packet.
    draining_ = false;
    // A first frame that carries no time of its own is then given the time asked for.
    expected_ = std::max<std::int64_t>(0, time);
    // Back at the start the decoder starts afresh, so that the stream
    // decodes as it did the first time.
    if (time <= 0) return OpenCodec();
    // Drops the frames and references from the old position and takes the decoder out of draining
    // mode, so it accepts packets again.
    avcodec_flush_buffers(context_);
    return true;
  }
  std::int64_t FrameTime() const { return time_; }
  // Rounded up to the next 100 ns, so that a time turned back into a
  // sample position (rounding down) gives the sample itself.
  static std::int64_t UnitsOf(std::int64_t value, AVRational base) {
    // One sample at 44100 Hz lasts 226.76 units and becomes 227, which turns back into sample 1;
    // 226 would give sample 0. The pass flag lets the INT64_MIN and INT64_MAX markers through
    // unscaled.
    return av_rescale_q_rnd(value, base, kUnits, static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
  }
  std::int64_t FrameDuration() const { return duration_; }
  AVStream* Stream() const { return demuxer_->Format()->streams[index_]; }

 private:
  // A frame without a time of its own (the last ones a decoder gives when
  // it is drained) follows the frame before it.
  void TimeFrame() {
    const AVStream* s = Stream();
    std::int64_t pts = frame_->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = frame_->pts;
    if (pts != AV_NOPTS_VALUE) {
      // Times count from the stream's own start, so a stream whose first timestamp is 9000 still
      // begins at 0.
      if (s->start_time != AV_NOPTS_VALUE) pts -= s->start_time;
      time_ = UnitsOf(pts, s->time_base);
    } else {
      time_ = expected_;
    }
    // Uses the packet's duration, else the sample count: 1152 samples at 48000 Hz make 240000
    // units. With neither it stays 0, and a following frame without a time gets the same time as
    // this one.
    duration_ = 0;
    if (frame_->pkt_duration > 0) {
      duration_ = UnitsOf(frame_->pkt_duration, s->time_base);
    } else if (frame_->nb_samples > 0 && frame_->sample_rate > 0) {
      duration_ = UnitsOf(frame_->nb_samples, AVRational{1, frame_->sample_rate});
    }
    expected_ = time_ + duration_;
  }
  // Set by TimeFrame for the frame now in frame_; expected_ is where that frame ends.
  std::int64_t time_ = 0, duration_ = 0, expected_ = 0;

 protected:
 protected:
  std::unique_ptr<Demuxer> demuxer_;
  const AVCodec* codec_ = nullptr;
  int index_ = -1;
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  bool draining_ = false;
};

AVPixelFormat PixelFormatOf(AvVideoFormat format) {
  switch (format) {
    case AvVideoFormat::I420: return AV_PIX_FMT_YUV420P;
    case AvVideoFormat::YV12: return AV_PIX_FMT_YUV420P;  // U and V swapped at the call
    case AvVideoFormat::YUY2: return AV_PIX_FMT_YUYV422;
    case AvVideoFormat::BGR24: return AV_PIX_FMT_BGR24;
  }
  return AV_PIX_FMT_NONE;
}

// The end of the stream's last packet, for a container that tells no
// length of the stream: its packets are read, not decoded.  0 when none
// has a time.
std::int64_t ScanStreamEnd(AVFormatContext* f, int index) {
  for (unsigned i = 0; i < f->nb_streams; ++i)
    f->streams[i]->discard = static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr) return 0;
  // A running maximum in the stream's time base, so packets need not come in time order. With a
  // base of 1/1000, a packet at 900 lasting 100 gives 1000, returned as 10000000 units.
  std::int64_t end = 0;
  while (av_read_frame(f, packet) >= 0) {
    const std::int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (packet->stream_index == index && at != AV_NOPTS_VALUE)
      end = std::max(end, at + std::max<std::int64_t>(packet->duration, 0));
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return av_rescale_q(end, f->streams[index]->time_base, kUnits);
}

// The audio stream's own length: the container's, else its packets' end.
std::int64_t AudioDuration(AVFormatContext* f, int index) {
  const AVStream* s = f->streams[index];
  // Asking the container first avoids reading the whole source; the scan also uses up the
  // demuxer's position.
  if (s->duration > 0) return av_rescale_q(s->duration, s->time_base, kUnits);
  return ScanStreamEnd(f, index);
}

// Fills the source's description from its first video and audio streams.
bool Describe(const Demuxer& d, AvMediaInfo* info) {
  AVFormatContext* f = d.Format();
  const int v = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int a = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (v >= 0) {
    const AVStream* s = f->streams[v];
    const AVCodecParameters* p = s->codecpar;
    // This refuses the whole source, whereas unusable audio parameters further down only leave
    // hasAudio false.
    if (p->width <= 0 || p->height <= 0 || p->width > kMaxSide || p->height > kMaxSide) return false;
    info->hasVideo = true;
    info->width = p->width;
    info->height = p->height;
    // The average rate is preferred to r_frame_rate; when neither is usable the fraction stays
    // 0/0. The reduction turns 60000/2002 into 30000/1001.
    AVRational rate = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
      av_reduce(&info->rateNumerator, &info->rateDenominator, rate.num, rate.den, 1 << 30);
    }
    const AVRational aspect = av_guess_sample_aspect_ratio(f, const_cast<AVStream*>(s), nullptr);
    if (aspect.num > 0 && aspect.den > 0) {
      info->aspectNumerator = aspect.num;
      info->aspectDenominator = aspect.den;
    }
  }
  if (a >= 0) {
    const AVCodecParameters* p = f->streams[a]->codecpar;
    if (p->sample_rate > 0 && p->ch_layout.nb_channels > 0) {
      info->hasAudio = true;
      info->audioRate = p->sample_rate;
      // Becomes the channel count that Prepare converts to: mono stays 1, and six channels become
      // 2.
      info->audioChannels = std::min(p->ch_layout.nb_channels, 2);
    }
  }
  // The container's length is in microseconds, so 2500000 becomes 25000000 units. Without one, the
  // video stream's length is used, or the audio stream's when there is no video.
  if (f->duration > 0) {
    info->duration = av_rescale_q(f->duration, AV_TIME_BASE_Q, kUnits);
  } else {
    const int which = v >= 0 ? v : a;
    if (which >= 0 && f->streams[which]->duration > 0)
      info->duration = av_rescale_q(f->streams[which]->duration, f->streams[which]->time_base, kUnits);
  }
  if (f->iformat != nullptr && f->iformat->name != nullptr) info->container = f->iformat->name;
  // Last: a scan of the packets leaves the demuxer at the end.
  if (info->hasAudio) info->audioDuration = AudioDuration(f, a);
  return info->hasVideo || info->hasAudio;
}

std::shared_ptr<AvMediaSource> Finish(std::shared_ptr<AvMediaSource> source) {
  // A demuxer for the description only; it is closed on return, so its changed position and
  // discard settings never reach a decoder.
  std::unique_ptr<Demuxer> d = source->OpenDemuxer();
  if (!d || !Describe(*d, &source->info)) return nullptr;
  return source;
}

}  // namespace

class AvMediaVideoDecoder : public StreamDecoder {
 public:
  ~AvMediaVideoDecoder() override { sws_freeContext(scaler_); }
  // Needs a successful Next first, as it reads the frame that left in frame_. The same frame can
  // be written again, in another format too, until Next replaces it.
  bool Write(AvVideoFormat format, const AvPlanes& planes) {
    const AVPixelFormat to = PixelFormatOf(format);
    // Reuses the scaler while sizes and formats stay the same and replaces it otherwise. If the
    // frame size changes within the stream, the output is still scaled to width_ by height_, which
    // the caller's planes are laid out for.
    scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                   width_, height_, to, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr) return false;
    std::uint8_t* data[4] = {planes.data[0], planes.data[1], planes.data[2], nullptr};
    int stride[4] = {planes.stride[0], planes.stride[1], planes.stride[2], 0};
    // The caller gives planes in the order Y, V, U while the scaler writes Y, U, V, so both
    // pointers and strides trade places.
    if (format == AvVideoFormat::YV12) {
      std::swap(data[1], data[2]);
      std::swap(stride[1], stride[2]);
    }
    return sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, data, stride) > 0;
  }
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  SwsContext* scaler_ = nullptr;
  int width_ = 0, height_ = 0;
};

class AvMediaAudioDecoder : public StreamDecoder {
 public:
  ~AvMediaAudioDecoder() override { swr_free(&resampler_); }
  // Called after Open, since it takes the input layout, format and rate from the opened codec
  // context. The rate is the same on both sides, so only sample format and channels change.
  bool Prepare(int channels) {
    channels_ = channels;
    AVChannelLayout out{};
    av_channel_layout_default(&out, channels);
    const int r = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_S16, context_->sample_rate, &context_->ch_layout,
                                      context_->sample_fmt, context_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    return r == 0 && swr_init(resampler_) == 0;
  }
  bool Convert(std::vector<std::uint8_t>* pcm) {
    const int samples = frame_->nb_samples;
    // A frame without samples counts as success with empty PCM, so the caller does not take it for
    // the end.
    if (samples <= 0) {
      pcm->clear();
      return true;
    }
    // Two bytes per 16-bit sample: 1024 samples in stereo take 4096 bytes. The second resize trims
    // this to what the converter really gave.
    pcm->resize(static_cast<std::size_t>(samples) * channels_ * 2);
    std::uint8_t* out = pcm->data();
    const int got =
        swr_convert(resampler_, &out, samples, const_cast<const std::uint8_t**>(frame_->extended_data), samples);
    if (got < 0) return false;
    pcm->resize(static_cast<std::size_t>(got) * channels_ * 2);
    return true;
  }

 private:
  SwrContext* resampler_ = nullptr;
  int channels_ = 0;
};

std::shared_ptr<AvMediaSource> AvMedia_OpenFile(const std::string& path) {
  QuietLog();
  auto source = std::make_shared<AvMediaSource>();
  source->path = path;
  return Finish(std::move(source));
}

std::shared_ptr<AvMediaSource> AvMedia_OpenBytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  QuietLog();
  // An empty block is refused here, before any demuxer is made.
  if (!bytes || bytes->empty()) return nullptr;
  auto source = std::make_shared<AvMediaSource>();
  source->bytes = std::move(bytes);
  return Finish(std::move(source));
}

const AvMediaInfo& AvMedia_Info(const AvMediaSource& source) { return source.info; }

namespace {
// The header only declares the decoder classes, so callers cannot delete them; these functions do
// it where the types are complete.
void DeleteVideo(AvMediaVideoDecoder* d) { delete d; }
void DeleteAudio(AvMediaAudioDecoder* d) { delete d; }
}  // namespace

std::unique_ptr<AvMediaVideoDecoder, void (*)(AvMediaVideoDecoder*)> AvMedia_OpenVideo(
    const std::shared_ptr<AvMediaSource>& source) {
  // The deleter is set even for a null result, because this unique_ptr type holds a function
  // pointer that has to be given.
  std::unique_ptr<AvMediaVideoDecoder, void (*)(AvMediaVideoDecoder*)> d(nullptr, &DeleteVideo);
  if (!source || !source->info.hasVideo) return d;
  d.reset(new AvMediaVideoDecoder);
  // A failed open deletes the decoder and its demuxer at once; SetSize then runs only for one that
  // opened.
  if (!d->Open(*source, AVMEDIA_TYPE_VIDEO)) d.reset();
  if (d) d->SetSize(source->info.width, source->info.height);
  return d;
}

bool AvMedia_NextVideoFrame(AvMediaVideoDecoder* decoder, std::int64_t* time, std::int64_t* duration) {
  if (!decoder->Next()) return false;
  *time = decoder->FrameTime();
  *duration = decoder->FrameDuration();
  return true;
}

bool AvMedia_WriteVideoFrame(AvMediaVideoDecoder* decoder, AvVideoFormat format, const AvPlanes& planes) {
  return decoder->Write(format, planes);
}

bool AvMedia_SeekVideo(AvMediaVideoDecoder* decoder, std::int64_t time) { return decoder->Seek(time); }

std::unique_ptr<AvMediaAudioDecoder, void (*)(AvMediaAudioDecoder*)> AvMedia_OpenAudio(
    const std::shared_ptr<AvMediaSource>& source) {
  std::unique_ptr<AvMediaAudioDecoder, void (*)(AvMediaAudioDecoder*)> d(nullptr, &DeleteAudio);
  if (!source || !source->info.hasAudio) return d;
  d.reset(new AvMediaAudioDecoder);
  if (!d->Open(*source, AVMEDIA_TYPE_AUDIO) || !d->Prepare(source->info.audioChannels)) d.reset();
  return d;
}

// When the conversion fails, time has already been written although the result is false.
bool AvMedia_NextAudio(AvMediaAudioDecoder* decoder, std::vector<std::uint8_t>* pcm, std::int64_t* time) {
  if (!decoder->Next()) return false;
  *time = decoder->FrameTime();
  return decoder->Convert(pcm);
}

bool AvMedia_SeekAudio(AvMediaAudioDecoder* decoder, std::int64_t time) { return decoder->Seek(time); }

struct AvMediaResampler {
  SwrContext* context = nullptr;
};

namespace {

void DeleteResampler(AvMediaResampler* r) {
  swr_free(&r->context);
  delete r;
}

// These are the packed formats, with the channels interleaved in one plane, which is why
// AvMedia_Resample passes a single input pointer.
AVSampleFormat SampleFormatOf(AvPcmFormat format) {
  switch (format) {
    case AvPcmFormat::U8: return AV_SAMPLE_FMT_U8;
    case AvPcmFormat::S16: return AV_SAMPLE_FMT_S16;
    case AvPcmFormat::S32: return AV_SAMPLE_FMT_S32;
    default: return AV_SAMPLE_FMT_FLT;
  }
}

}  // namespace

std::unique_ptr<AvMediaResampler, void (*)(AvMediaResampler*)> AvMedia_OpenResampler(AvPcmFormat format, int channels,
                                                                                      int inRate, int outRate) {
  std::unique_ptr<AvMediaResampler, void (*)(AvMediaResampler*)> r(nullptr, &DeleteResampler);
  // Checked before anything is allocated; the result is then a null pointer that still carries its
  // deleter.
  if (channels < 1 || channels > 8 || inRate <= 0 || outRate <= 0) return r;
  QuietLog();
  r.reset(new AvMediaResampler);
  AVChannelLayout in{}, out{};
  av_channel_layout_default(&in, channels);
  av_channel_layout_default(&out, 2);
  // The output is fixed at packed stereo float, whatever the input. The layouts are copied into
  // the context, so both can be released right after.
  const int made = swr_alloc_set_opts2(&r->context, &out, AV_SAMPLE_FMT_FLT, outRate, &in, SampleFormatOf(format),
                                       inRate, 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  // One channel plays whole on both sides, as a mono sound does.
  const double mono[2] = {1.0, 1.0};
  // The matrix has to be set between allocation and swr_init. Its two gains of 1.0 send the one
  // input channel to left and right at full level.
  if (made != 0 || (channels == 1 && swr_set_matrix(r->context, mono, 1) < 0) || swr_init(r->context) != 0) r.reset();
  return r;
}

bool AvMedia_Resample(AvMediaResampler* resampler, const std::uint8_t* pcm, int frames, std::vector<float>* out) {
  if (frames <= 0) return true;
  // An upper bound that counts the samples held back from earlier calls, so the output can be
  // sized before converting.
  const int room = swr_get_out_samples(resampler->context, frames);
  if (room < 0) return false;
  const std::size_t had = out->size();
  out->resize(had + static_cast<std::size_t>(room) * 2);
  auto* to = reinterpret_cast<std::uint8_t*>(out->data() + had);
  const int got = swr_convert(resampler->context, &to, room, &pcm, frames);
  // Trims to what came out: with 4 floats already there, room for 10 frames makes 24, and 7 frames
  // delivered leave 18. On an error the earlier contents remain, at their old length.
  out->resize(had + static_cast<std::size_t>(std::max(got, 0)) * 2);
  return got >= 0;
}
