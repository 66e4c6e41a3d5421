// The MPEG audio decoder (Layers I, II and III) that the Audio Compression
// Manager, Media Foundation and DirectShow stand-ins share: libmpg123's feed
// decoder, with gapless trimming and the Info-frame skip off, so that every
// frame of the input becomes one frame of 16-bit output.
#pragma once

#include <cstddef>
#include <cstdint>

struct MpegAudioDecoder;

// A decoder whose output is 16-bit signed PCM at the given rate and channel
// count (a stream of other channels is mixed or doubled to them); null when
// the decoder cannot be made.
MpegAudioDecoder* MpegAudio_Open(long rate, int channels);
void MpegAudio_Close(MpegAudioDecoder* decoder);
// Appends input bytes; false when the decoder refuses them.
bool MpegAudio_Feed(MpegAudioDecoder* decoder, const void* bytes, std::size_t count);

enum MpegAudioResult : int {
  MPEG_AUDIO_FRAME = 0,      // one frame decoded
  MPEG_AUDIO_NEED_MORE = 1,  // the input holds no further whole frame
  MPEG_AUDIO_ERROR = -1,     // the stream cannot be decoded (or its format changed)
};
// Decodes the next whole frame of the fed input; its PCM stays valid until
// the next call.
MpegAudioResult MpegAudio_DecodeFrame(MpegAudioDecoder* decoder, const std::uint8_t** pcm, std::size_t* bytes);

// The format and length of a whole MPEG audio stream, its frames parsed
// without decoding: rate, channels and samples per channel; false when the
// bytes hold no frame the decoder can read.
bool MpegAudio_ScanStream(const void* bytes, std::size_t count, long* rate, int* channels, long long* samples);
