/*
 * Implements the msacm32 functions over codecs chosen by the source's format tag. A caller gets a
 * PCM format suggested, opens a stream with it, prepares a header, converts as often as needed,
 * then unprepares and closes. The stream handle owns its codec, while the header's status bits
 * record whether it may be converted. The export table at the end offers the functions under their
 * DLL names.
 */
#include "platform/acm/Acm.h"

#include <iterator>
#include <memory>
#include <new>

#include "platform/acm/Acm_Codec.h"

// The handle callers hold is a pointer to this struct, so its lifetime is that of the codec.
struct HACMSTREAM__ {
  std::unique_ptr<AcmCodec> codec;
};

namespace {

// Both ADPCM tags share one opener, which reads the source's tag again to pick the decoder.
const AcmCodecEntry kCodecs[] = {
    {WAVE_FORMAT_MPEGLAYER3, &AcmCodec_OpenMpeg},
    {WAVE_FORMAT_MPEG, &AcmCodec_OpenMpeg},
    {WAVE_FORMAT_IMA_ADPCM, &AcmCodec_OpenAdpcm},
    {WAVE_FORMAT_ADPCM, &AcmCodec_OpenAdpcm},
};

// The largest format description any codec takes: Microsoft ADPCM with its
// seven coefficient pairs.
constexpr DWORD kMaxFormatBytes = 50;

// Also refuses a null format, a zero rate and anything but mono or stereo, so the openers can
// count on one or two channels.
const AcmCodecEntry* FindCodec(const WAVEFORMATEX* source) {
  if (source == nullptr) return nullptr;
  if (source->nChannels < 1 || source->nChannels > 2 || source->nSamplesPerSec == 0) return nullptr;
  for (const AcmCodecEntry& c : kCodecs)
    if (c.formatTag == source->wFormatTag) return &c;
  return nullptr;
}

// Accepts just the layout acmFormatSuggest fills in, for instance a block align of 4 for stereo.
// The average byte rate and cbSize are not compared.
bool IsSuggestedPcm(const WAVEFORMATEX* source, const WAVEFORMATEX* destination) {
  return destination->wFormatTag == WAVE_FORMAT_PCM && destination->wBitsPerSample == 16 &&
         destination->nChannels == source->nChannels && destination->nSamplesPerSec == source->nSamplesPerSec &&
         destination->nBlockAlign == destination->nChannels * 2;
}

bool HeaderFits(const ACMSTREAMHEADER* header) {
  return header != nullptr && header->cbStruct >= sizeof(ACMSTREAMHEADER);
}

}  // namespace

MMRESULT WINAPI acmFormatSuggest(HACMDRIVER, WAVEFORMATEX* source, WAVEFORMATEX* destination, DWORD destinationBytes,
                                 DWORD flags) {
  // 16 bytes hold the format up to wBitsPerSample; cbSize lies behind them and is written below
  // only if there is room for all 18.
  if (source == nullptr || destination == nullptr || destinationBytes < 16) return MMSYSERR_INVALPARAM;
  // With this flag the destination's tag is the caller's demand, so it is read before the tag is
  // overwritten.
  if ((flags & ACM_FORMATSUGGESTF_WFORMATTAG) && destination->wFormatTag != WAVE_FORMAT_PCM) return ACMERR_NOTPOSSIBLE;
  if (FindCodec(source) == nullptr) return ACMERR_NOTPOSSIBLE;
  destination->wFormatTag = WAVE_FORMAT_PCM;
  destination->nChannels = source->nChannels;
  destination->nSamplesPerSec = source->nSamplesPerSec;
  destination->wBitsPerSample = 16;
  destination->nBlockAlign = static_cast<WORD>(source->nChannels * 2);
  // Needs the block align set just above: 44100 Hz stereo gives 44100 * 4 = 176400.
  destination->nAvgBytesPerSec = destination->nSamplesPerSec * destination->nBlockAlign;
  if (destinationBytes >= sizeof(WAVEFORMATEX)) destination->cbSize = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER, WAVEFORMATEX* source, WAVEFORMATEX* destination,
                              WAVEFILTER*, DWORD_PTR, DWORD_PTR, DWORD flags) {
  // Cleared first, so every failure below leaves the caller a null handle.
  if (stream != nullptr) *stream = nullptr;
  if (source == nullptr || destination == nullptr) return MMSYSERR_INVALPARAM;
  const AcmCodecEntry* entry = FindCodec(source);
  if (entry == nullptr || !IsSuggestedPcm(source, destination)) return ACMERR_NOTPOSSIBLE;
  std::unique_ptr<AcmCodec> codec = entry->open(source, destination);
  if (!codec) return ACMERR_NOTPOSSIBLE;
  // A query opens the codec in earnest to learn whether it can, then lets the unique_ptr drop it.
  // It needs no place for a handle, which is why the null test comes after it.
  if (flags & ACM_STREAMOPENF_QUERY) return MMSYSERR_NOERROR;
  if (stream == nullptr) return MMSYSERR_INVALPARAM;
  HACMSTREAM s = new (std::nothrow) HACMSTREAM__;
  if (s == nullptr) return MMSYSERR_NOMEM;
  s->codec = std::move(codec);
  *stream = s;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI acmStreamClose(HACMSTREAM stream, DWORD) {
  if (stream == nullptr) return MMSYSERR_INVALHANDLE;
  delete stream;
  return MMSYSERR_NOERROR;
}

// The one metric answered is the largest format size: 18 bytes of WAVEFORMATEX, two words and
// seven coefficient pairs of 4 bytes, 50 in all.
MMRESULT WINAPI acmMetrics(HACMOBJ, UINT metric, LPVOID value) {
  if (value == nullptr) return MMSYSERR_INVALPARAM;
  if (metric != ACM_METRIC_MAX_SIZE_FORMAT) return MMSYSERR_INVALPARAM;
  *static_cast<DWORD*>(value) = kMaxFormatBytes;
  return MMSYSERR_NOERROR;
}

// Preparing only marks the header; nothing is allocated or locked, and the header is not tied to
// the stream.
MMRESULT WINAPI acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD) {
  if (stream == nullptr) return MMSYSERR_INVALHANDLE;
  if (!HeaderFits(header) || header->pbSrc == nullptr || header->pbDst == nullptr) return MMSYSERR_INVALPARAM;
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD) {
  if (stream == nullptr) return MMSYSERR_INVALHANDLE;
  if (!HeaderFits(header)) return MMSYSERR_INVALPARAM;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  // Zeroed before the codec runs, so a conversion that fails without setting them reports nothing
  // used and nothing written.
  header->cbSrcLengthUsed = 0;
  header->cbDstLengthUsed = 0;
  const MMRESULT r = stream->codec->Convert(header);
  // Set whatever the result, which the caller must read from the return value. The prepared bit
  // stays, so the header can be converted again.
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return r;
}

MMRESULT WINAPI acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD) {
  if (stream == nullptr) return MMSYSERR_INVALHANDLE;
  if (!HeaderFits(header)) return MMSYSERR_INVALPARAM;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  // Clears both bits, so the header must be prepared again before another conversion.
  header->fdwStatus &= ~(ACMSTREAMHEADER_STATUSF_PREPARED | ACMSTREAMHEADER_STATUSF_DONE);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI acmStreamSize(HACMSTREAM stream, DWORD input, LPDWORD output, DWORD flags) {
  if (stream == nullptr) return MMSYSERR_INVALHANDLE;
  if (output == nullptr) return MMSYSERR_INVALPARAM;
  // Only the question "how much output for this much source" is answered; the reverse is refused.
  if (flags != ACM_STREAMSIZEF_SOURCE) return MMSYSERR_INVALFLAG;
  *output = stream->codec->OutputBytes(input);
  return MMSYSERR_NOERROR;
}

namespace {

constexpr const char* kModule = "msacm32.dll";

const PlatformModuleExport kExports[] = {
    {kModule, "acmFormatSuggest", PlatformModule_Proc(&acmFormatSuggest)},
    {kModule, "acmStreamOpen", PlatformModule_Proc(&acmStreamOpen)},
    {kModule, "acmStreamClose", PlatformModule_Proc(&acmStreamClose)},
    {kModule, "acmMetrics", PlatformModule_Proc(&acmMetrics)},
    {kModule, "acmStreamPrepareHeader", PlatformModule_Proc(&acmStreamPrepareHeader)},
    {kModule, "acmStreamConvert", PlatformModule_Proc(&acmStreamConvert)},
    {kModule, "acmStreamUnprepareHeader", PlatformModule_Proc(&acmStreamUnprepareHeader)},
    {kModule, "acmStreamSize", PlatformModule_Proc(&acmStreamSize)},
};

}  // namespace

// The table is static, so the returned pointer stays valid and the caller must not free it.
const PlatformModuleExport* Acm_ModuleExports(std::size_t* count) {
  *count = std::size(kExports);
  return kExports;
}
