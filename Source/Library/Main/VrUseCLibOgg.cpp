// Ogg Vorbis through vorbisfile and Ogg Opus through opusfile, reading the
// converter's stream.  The decoders' state lives in the converter area.
#include "Source/Library/Main/VrUseCLibOgg.h"

#include <opusfile.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <new>

#include "Source/Library/Main/VrChar.h"

namespace ViRer {

namespace {

// Decodes Ogg Vorbis and Ogg Opus into PCM blocks for a sound converter. Setup clears the
// converter's area, opens the decoder on callbacks that read the converter's stream, and fills
// OutFormat and DataSize; Decode then puts one block at a time into DestData, and Seek moves the
// decoder and resets the output counters. Both decoders lay their state over the same bytes, so a
// converter holds one kind at a time. Decode, Seek and the size queries need a successful Setup,
// and Terminate releases what it opened.
constexpr int kOggBlockBytes = 4096;
constexpr int kHoleRetryMax = 64;
constexpr int kCharCodeAscii = VR_CHARCODE_ASCII;

struct VorbisArea {
  int OpenFlag;
  OggVorbis_File File;
  int BytesPerSample;
  LONGLONG LoopStart;
  LONGLONG LoopEnd;
};

struct OpusArea {
  int OpenFlag;
  OggOpusFile* File;
  int BlockAlign;
};

// The state is reached by casting the raw area bytes, so a decoder structure that outgrows them
// must stop the build rather than overwrite the fields behind.
static_assert(sizeof(VorbisArea) <= sizeof(OggConverterArea));
static_assert(sizeof(OpusArea) <= sizeof(OggConverterArea));

VorbisArea& Vorbis(SOUND_CONVERTER* c) { return *reinterpret_cast<VorbisArea*>(c->Area.Ogg.Bytes); }
const VorbisArea& Vorbis(const SOUND_CONVERTER* c) { return *reinterpret_cast<const VorbisArea*>(c->Area.Ogg.Bytes); }
OpusArea& Opus(SOUND_CONVERTER* c) { return *reinterpret_cast<OpusArea*>(c->Area.Ogg.Bytes); }
const OpusArea& Opus(const SOUND_CONVERTER* c) { return *reinterpret_cast<const OpusArea*>(c->Area.Ogg.Bytes); }

SOUND_CONVERTER* FromSource(void* source) { return static_cast<SOUND_CONVERTER*>(source); }

// Follows the fread convention vorbisfile expects: the result counts items, and 0 means nothing
// more was read.
size_t VorbisRead(void* ptr, size_t size, size_t count, void* source) {
  SOUND_CONVERTER* c = FromSource(source);
  return c->Stream.Functions.Read(ptr, size, count, c->Stream.Data);
}
int VorbisSeek(void* source, ogg_int64_t offset, int origin) {
  return SoundConverter_StreamSeek(FromSource(source), offset, origin);
}
long VorbisTell(void* source) {
  return static_cast<long>(static_cast<int>(SoundConverter_StreamTell(FromSource(source))));
}
// ov_clear and op_free call this when they finish. It leaves the stream open, so closing the
// stream is not part of Terminate.
int OggClose(void*) { return 0; }

int OpusRead(void* source, unsigned char* ptr, int bytes) {
  // Keeps a negative count from turning into a huge size_t in the cast below.
  if (bytes <= 0) return 0;
  return static_cast<int>(SoundConverter_StreamRead(FromSource(source), ptr, static_cast<size_t>(bytes)));
}
int OpusSeek(void* source, opus_int64 offset, int origin) {
  // opusfile expects exactly 0 or -1, so any other failure code is folded into -1.
  return SoundConverter_StreamSeek(FromSource(source), offset, origin) == 0 ? 0 : -1;
}
opus_int64 OpusTell(void* source) { return SoundConverter_StreamTell(FromSource(source)); }

bool StartsWith(const char* text, int length, const char* key) {
  const int n = static_cast<int>(std::strlen(key));
  // The length test comes first so that memcmp does not read past a comment shorter than the key.
  return length >= n && std::memcmp(text, key, n) == 0;
}

// The value after the key, parsed from a bounded copy of the comment.
LONGLONG CommentValue(const char* text, int length, int keyLength) {
  char value[32] = {};
  int n = length - keyLength;
  // At most 31 characters are copied, so the zeroed last byte ends the string. For
  // "LOOPSTART=44100", 15 - 10 leaves the 5 characters "44100".
  if (n > static_cast<int>(sizeof(value)) - 1) n = static_cast<int>(sizeof(value)) - 1;
  std::memcpy(value, text + keyLength, n > 0 ? n : 0);
  return CharCode_StrToInt64(kCharCodeAscii, value);
}

// Takes the loop from the comments, in samples; -1 in both fields means no loop. Start 1000 with
// length 5000 gives 1000 to 6000, a start alone runs to the end of the stream, and a length alone
// starts at 0. When a key is repeated, the last one counts.
void ReadLoopComments(SOUND_CONVERTER* c) {
  VorbisArea& v = Vorbis(c);
  v.LoopStart = v.LoopEnd = -1;
  vorbis_comment* comments = ov_comment(&v.File, -1);
  if (comments == nullptr) return;
  LONGLONG start = -1, length = -1;
  for (int i = 0; i < comments->comments; ++i) {
    const char* text = comments->user_comments[i];
    const int n = comments->comment_lengths[i];
    if (text == nullptr) continue;
    if (StartsWith(text, n, "LOOPSTART="))
      start = CommentValue(text, n, 10);
    else if (StartsWith(text, n, "LOOPLENGTH="))
      length = CommentValue(text, n, 11);
  }
  if (start >= 0) {
    v.LoopStart = start;
    v.LoopEnd = length > 0 ? start + length : ov_pcm_total(&v.File, -1);
  } else if (length > 0) {
    v.LoopStart = 0;
    v.LoopEnd = length;
  }
}

// Describes the output as plain PCM. Two channels at 44100 Hz with 2 bytes a sample give 16 bits,
// a block of 4 bytes and 176400 bytes a second.
void FillPcmFormat(SOUND_CONVERTER* c, int channels, int rate, int bytesPerSample) {
  WAVEFORMATEX& f = c->OutFormat;
  f = WAVEFORMATEX{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.wBitsPerSample = static_cast<WORD>(bytesPerSample * 8);
  f.nBlockAlign = static_cast<WORD>(bytesPerSample * channels);
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
  c->DestDataSize = kOggBlockBytes;
}

// After a decoder seek: the output buffer is empty and the next byte
// delivered is the target sample.
int RestartOutputAt(SOUND_CONVERTER* c, LONGLONG sample) {
  c->DestDataValidNum = 0;
  c->DestDataCompNum = 0;
  // Counted in bytes, not samples: sample 1000 with 4-byte blocks gives 4000.
  c->DestDataCompNumAll = sample * c->OutFormat.nBlockAlign;
  return 0;
}

}  // namespace

int OggVorbis_Setup(SOUND_CONVERTER* c) {
  // Zeroes OpenFlag, so Terminate does nothing if the open below fails.
  std::memset(&c->Area, 0, sizeof(c->Area));
  VorbisArea& v = Vorbis(c);
  const ov_callbacks callbacks = {VorbisRead, VorbisSeek, OggClose, VorbisTell};
  // The decoder keeps c as its source pointer, so the converter must stay at the same address
  // until Terminate.
  if (ov_open_callbacks(c, &v.File, nullptr, 0, callbacks) != 0) return -1;
  v.OpenFlag = 1;
  vorbis_info* info = ov_info(&v.File, -1);
  if (info == nullptr || info->channels < 1 || info->channels > 8 || info->rate <= 0) {
    // The decoder is already open here, so a rejected format has to release it before returning.
    OggVorbis_Terminate(c);
    return -1;
  }
  ReadLoopComments(c);
  v.BytesPerSample = c->OggBytesPerSample;
  FillPcmFormat(c, info->channels, static_cast<int>(info->rate), v.BytesPerSample);
  // Must follow FillPcmFormat, because the size is computed from OutFormat.nBlockAlign.
  c->DataSize = OggVorbis_GetTotalSize(c);
  return 0;
}

int OggVorbis_Decode(SOUND_CONVERTER* c) {
  VorbisArea& v = Vorbis(c);
  for (int tries = 0; tries < kHoleRetryMax; ++tries) {
    int section = 0;
    // Asks for little-endian samples, unsigned when they are 1 byte wide and signed otherwise, as
    // PCM wave data requires. The result is a byte count.
    const long got = ov_read(&v.File, reinterpret_cast<char*>(c->DestData), static_cast<int>(c->DestDataSize), 0,
                             v.BytesPerSample, v.BytesPerSample == 1 ? 0 : 1, &section);
    if (got > 0) {
      c->DestDataValidNum = got;
      return 0;
    }
    // OV_HOLE reports a gap in the data, after which reading can go on; the loop limit keeps a
    // badly damaged stream from holding the caller here.
    if (got != OV_HOLE) return -1;  // the end, or a decoding error
  }
  return -1;
}

int OggVorbis_Seek(SOUND_CONVERTER* c, LONGLONG sample) {
  ov_pcm_seek(&Vorbis(c).File, sample);
  return RestartOutputAt(c, sample);
}

LONGLONG OggVorbis_GetTotalSize(const SOUND_CONVERTER* c) {
  const VorbisArea& v = Vorbis(c);
  const LONGLONG total = ov_pcm_total(const_cast<OggVorbis_File*>(&v.File), -1);
  // ov_pcm_total is negative when the length cannot be determined, for example on an unseekable
  // stream; the size is then 0.
  return total > 0 ? total * c->OutFormat.nBlockAlign : 0;
}

int OggVorbis_GetLoopArea(const SOUND_CONVERTER* c, LONGLONG* loopStart, LONGLONG* loopEnd) {
  const VorbisArea& v = Vorbis(c);
  // Also covers a loop end taken from a failed ov_pcm_total. The outputs are left untouched.
  if (v.LoopStart < 0 || v.LoopEnd < 0) return -1;
  *loopStart = v.LoopStart;
  *loopEnd = v.LoopEnd;
  return 0;
}

void OggVorbis_Terminate(SOUND_CONVERTER* c) {
  VorbisArea& v = Vorbis(c);
  // Makes a second call do nothing. The flag has meaning only once Setup has cleared the area.
  if (!v.OpenFlag) return;
  ov_clear(&v.File);
  v.OpenFlag = 0;
}

int OggOpus_Setup(SOUND_CONVERTER* c) {
  std::memset(&c->Area, 0, sizeof(c->Area));
  OpusArea& o = Opus(c);
  const OpusFileCallbacks callbacks = {OpusRead, OpusSeek, OpusTell, OggClose};
  int error = 0;
  o.File = op_open_callbacks(c, &callbacks, nullptr, 0, &error);
  if (o.File == nullptr) return -1;
  o.OpenFlag = 1;
  const OpusHead* head = op_head(o.File, -1);
  if (head == nullptr || head->channel_count < 1 || head->channel_count > 8) {
    OggOpus_Terminate(c);
    return -1;
  }
  // opusfile decodes at 48 kHz whatever the input rate was, and op_read delivers 16-bit samples,
  // so OggBytesPerSample plays no part here.
  FillPcmFormat(c, head->channel_count, 48000, 2);
  o.BlockAlign = c->OutFormat.nBlockAlign;
  c->DataSize = OggOpus_GetTotalSize(c);
  return 0;
}

int OggOpus_Decode(SOUND_CONVERTER* c) {
  OpusArea& o = Opus(c);
  // op_read takes its capacity in 16-bit values over all channels but returns samples per channel.
  // A 4096-byte buffer holds 2048 values; 960 stereo samples returned make 960 x 4 = 3840 valid
  // bytes.
  const int values = static_cast<int>(c->DestDataSize / 2);
  const int got = op_read(o.File, reinterpret_cast<opus_int16*>(c->DestData), values, nullptr);
  // 0 is the end of the stream and negative values are errors; the caller gets -1 for both.
  if (got <= 0) return -1;
  c->DestDataValidNum = static_cast<LONGLONG>(got) * o.BlockAlign;
  return 0;
}

int OggOpus_Seek(SOUND_CONVERTER* c, LONGLONG sample) {
  // The sample position counts at 48 kHz, the same rate as OutFormat.
  op_pcm_seek(Opus(c).File, sample);
  return RestartOutputAt(c, sample);
}

LONGLONG OggOpus_GetTotalSize(const SOUND_CONVERTER* c) {
  const OpusArea& o = Opus(c);
  const LONGLONG total = op_pcm_total(o.File, -1);
  // An unknown length, reported as a negative total, becomes 0.
  return total > 0 ? total * o.BlockAlign : 0;
}

void OggOpus_Terminate(SOUND_CONVERTER* c) {
  OpusArea& o = Opus(c);
  if (!o.OpenFlag) return;
  op_free(o.File);
  o.File = nullptr;
  o.OpenFlag = 0;
}

}  // namespace ViRer
