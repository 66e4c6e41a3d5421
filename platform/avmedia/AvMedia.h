// The movie and sound file reader that the Media Foundation and DirectShow
// stand-ins share, over FFmpeg's libavformat, libavcodec, libswscale and
// libswresample: a source (a file or a block of bytes) with its first video
// and first audio stream, and one decoder per stream, each reading the
// source through a demuxer of its own so that the two go their own ways.
// Times are in 100-nanosecond units from the start of the presentation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AvMediaInfo {
  bool hasVideo = false;
  int width = 0, height = 0;
  int rateNumerator = 0, rateDenominator = 0;      // frames per second as a fraction; 0 when unknown
  int aspectNumerator = 1, aspectDenominator = 1;  // pixel aspect
  bool hasAudio = false;
  int audioRate = 0;
  int audioChannels = 0;  // of the output: 1 or 2
  std::int64_t audioDuration = 0;  // the audio stream's own length; 0 when the container gives none
  std::int64_t duration = 0;       // of the whole presentation
  std::string container;  // the demuxer's name ("mp3", "mov,mp4,m4a,3gp,3g2,mj2", "avi", ...)
};

class AvMediaSource;

// Opens a file (a POSIX path) or a block of bytes and finds its streams;
// null when FFmpeg cannot read it or it holds neither stream.
std::shared_ptr<AvMediaSource> AvMedia_OpenFile(const std::string& path);
std::shared_ptr<AvMediaSource> AvMedia_OpenBytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
const AvMediaInfo& AvMedia_Info(const AvMediaSource& source);

// The layouts a video frame can be written in.
enum class AvVideoFormat {
  I420,   // Y, then U, then V
  YV12,   // Y, then V, then U
  YUY2,   // one plane of Y0 U Y1 V
  BGR24,  // one plane of blue, green, red
};

// Where a frame goes: up to three planes with their strides in bytes (a
// negative stride with the pointer at the last row writes bottom-up).
struct AvPlanes {
  std::uint8_t* data[3] = {nullptr, nullptr, nullptr};
  int stride[3] = {0, 0, 0};
};

class AvMediaVideoDecoder;
class AvMediaAudioDecoder;

// A decoder of the source's first video stream; null when it has none or
// the codec cannot be opened.
std::unique_ptr<AvMediaVideoDecoder, void (*)(AvMediaVideoDecoder*)> AvMedia_OpenVideo(
    const std::shared_ptr<AvMediaSource>& source);
// Decodes the next frame; false at the end of the stream or on an error.
bool AvMedia_NextVideoFrame(AvMediaVideoDecoder* decoder, std::int64_t* time, std::int64_t* duration);
// Writes the frame last decoded, scaled to nothing: the source's size.
bool AvMedia_WriteVideoFrame(AvMediaVideoDecoder* decoder, AvVideoFormat format, const AvPlanes& planes);
// Moves to the key frame at or before the time; the frames that follow
// come from there.
bool AvMedia_SeekVideo(AvMediaVideoDecoder* decoder, std::int64_t time);

// A decoder of the source's first audio stream giving 16-bit PCM at the
// stream's rate (more than two channels are mixed down to two).
std::unique_ptr<AvMediaAudioDecoder, void (*)(AvMediaAudioDecoder*)> AvMedia_OpenAudio(
    const std::shared_ptr<AvMediaSource>& source);
// The PCM of the next packet (it may be empty) and the time of its first
// sample; false at the end of the stream or on an error.
bool AvMedia_NextAudio(AvMediaAudioDecoder* decoder, std::vector<std::uint8_t>* pcm, std::int64_t* time);
bool AvMedia_SeekAudio(AvMediaAudioDecoder* decoder, std::int64_t time);

// The integer and float sample layouts interleaved PCM comes in.
enum class AvPcmFormat { U8, S16, S32, F32 };

class AvMediaResampler;

// Converts interleaved PCM of a layout, channel count (1 to 8) and rate to
// interleaved stereo 32-bit float at another rate; null when FFmpeg
// refuses the conversion.
std::unique_ptr<AvMediaResampler, void (*)(AvMediaResampler*)> AvMedia_OpenResampler(AvPcmFormat format, int channels,
                                                                                      int inRate, int outRate);
// Converts whole frames and appends what comes out (the converter keeps a
// few frames back for its filter); false on an error.
bool AvMedia_Resample(AvMediaResampler* resampler, const std::uint8_t* pcm, int frames, std::vector<float>* out);
