/*
 * Wraps libmpg123 feed handles to decode frames to 16-bit PCM and to measure a stream. Both uses
 * start from NewHandle, so they treat frames under the same flags. A decoder is fed and then
 * drained with MpegAudio_DecodeFrame until it needs more; a scan feeds the whole input to a handle
 * of its own and deletes it.
 */
#include "platform/mpegaudio/MpegAudio.h"

#include <mpg123.h>

struct MpegAudioDecoder {
  mpg123_handle* handle = nullptr;
};

namespace {

// The caller owns the handle and must pass it to mpg123_delete.
mpg123_handle* NewHandle() {
  int error = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &error);
  if (h == nullptr) return nullptr;
  // Every frame is output as it stands: no gapless trimming, the Info frame
  // decoded like any other, no waiting for a second header before output.
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME | MPG123_NO_READAHEAD, 0.0);
  if (mpg123_open_feed(h) != MPG123_OK) {
    mpg123_delete(h);
    return nullptr;
  }
  return h;
}

}  // namespace

MpegAudioDecoder* MpegAudio_Open(long rate, int channels) {
  mpg123_handle* h = NewHandle();
  if (h == nullptr) return nullptr;
  // Clears the accepted formats, so that the one set next is the only output possible.
  mpg123_format_none(h);
  if (mpg123_format(h, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
    mpg123_delete(h);
    return nullptr;
  }
  return new MpegAudioDecoder{h};
}

void MpegAudio_Close(MpegAudioDecoder* decoder) {
  if (decoder == nullptr) return;
  mpg123_delete(decoder->handle);
  delete decoder;
}

bool MpegAudio_Feed(MpegAudioDecoder* decoder, const void* bytes, std::size_t count) {
  if (count == 0) return true;
  return mpg123_feed(decoder->handle, static_cast<const unsigned char*>(bytes), count) == MPG123_OK;
}

MpegAudioResult MpegAudio_DecodeFrame(MpegAudioDecoder* decoder, const std::uint8_t** pcm, std::size_t* bytes) {
  for (;;) {
    off_t frame = 0;
    unsigned char* audio = nullptr;
    size_t done = 0;
    const int r = mpg123_decode_frame(decoder->handle, &frame, &audio, &done);
    // This notice brings no audio, so the loop asks again for the frame itself. pcm and bytes are
    // written only when a frame is returned.
    if (r == MPG123_NEW_FORMAT) continue;
    if (r == MPG123_NEED_MORE || r == MPG123_DONE) return MPEG_AUDIO_NEED_MORE;
    if (r != MPG123_OK) return MPEG_AUDIO_ERROR;
    *pcm = audio;
    *bytes = done;
    return MPEG_AUDIO_FRAME;
  }
}

bool MpegAudio_ScanStream(const void* bytes, std::size_t count, long* rate, int* channels, long long* samples) {
  mpg123_handle* h = NewHandle();
  if (h == nullptr) return false;
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  // Accepts every rate in mono and stereo, so the stream's own format is reported.
  for (size_t i = 0; i < rateCount; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  bool found = false;
  *samples = 0;
  if (mpg123_feed(h, static_cast<const unsigned char*>(bytes), count) == MPG123_OK) {
    for (;;) {
      const int r = mpg123_framebyframe_next(h);
      if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
      // The first frame settles rate and channels; later ones only add samples. At 1152 samples a
      // frame, 100 frames give 115200.
      if (!found) {
        int encoding = 0;
        found = mpg123_getformat(h, rate, channels, &encoding) == MPG123_OK;
      }
      *samples += mpg123_spf(h);
    }
  }
  mpg123_delete(h);
  return found && *samples > 0;
}
