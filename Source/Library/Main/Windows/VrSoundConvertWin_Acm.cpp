// The Audio Compression Manager kind of the sound converter: the entries of
// "msacm32.dll", the compressed WAVE set-up, and the block decoding over a
// main stream with a pre-roll stream running ahead toward the loop start.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin_Internal.h"
#include "platform/module/Module.h"

namespace ViRer {

// Decodes compressed sound data to PCM through entries of "msacm32.dll" that are looked up at run
// time, so the table below has to be filled before a set-up can succeed. A set-up reads the source
// format and the whole compressed data into memory, lets the manager choose the PCM format and
// opens two conversion streams over the same data. Each decode call advances the pre-roll stream
// by at most one chunk and refills the output buffer from the main stream. A backward seek may
// swap the two streams, so each stream's source and output positions must stay in step with it.
AcmFunctionTable g_AcmFunctions = {};

namespace {

const char kSource[] = "VrSoundConvertWin_Acm.cpp";
// Compressed bytes offered to one conversion, which bounds the work of a single decode call.
constexpr DWORD kSourceChunkMax = 2048;
// In bytes of decoded output, not samples or source bytes.
constexpr LONGLONG kPrerollLead = 10240;
// The chunk size comes from the file and sets the size of an allocation, hence the cap.
constexpr DWORD kFmtChunkMax = 64 * 1024;

struct AcmEntry {
  const char* name;
  // Points into g_AcmFunctions, so a store through it fills the table itself.
  FARPROC* slot;
};

// The entries in load order.
void ListEntries(AcmEntry (&entries)[8]) {
  AcmFunctionTable& t = g_AcmFunctions;
  const AcmEntry list[8] = {
      {"acmFormatSuggest", reinterpret_cast<FARPROC*>(&t.acmFormatSuggest)},
      {"acmStreamOpen", reinterpret_cast<FARPROC*>(&t.acmStreamOpen)},
      {"acmStreamClose", reinterpret_cast<FARPROC*>(&t.acmStreamClose)},
      {"acmMetrics", reinterpret_cast<FARPROC*>(&t.acmMetrics)},
      {"acmStreamPrepareHeader", reinterpret_cast<FARPROC*>(&t.acmStreamPrepareHeader)},
      {"acmStreamConvert", reinterpret_cast<FARPROC*>(&t.acmStreamConvert)},
      {"acmStreamUnprepareHeader", reinterpret_cast<FARPROC*>(&t.acmStreamUnprepareHeader)},
      {"acmStreamSize", reinterpret_cast<FARPROC*>(&t.acmStreamSize)},
  };
  std::copy(std::begin(list), std::end(list), entries);
}

AcmConverterArea& Area(SOUND_CONVERTER* c) { return c->Area.Acm; }

int OpenStream(SOUND_CONVERTER* c, HACMSTREAM* stream) {
  *stream = nullptr;
  // The non-realtime flag also admits conversions the driver could not keep up with in real time.
  return g_AcmFunctions.acmStreamOpen(stream, nullptr, Area(c).SourceFormat, &c->OutFormat, nullptr, 0, 0,
                                      ACM_STREAMOPENF_NONREALTIME) == MMSYSERR_NOERROR
             ? 0
             : -1;
}

void CloseStream(HACMSTREAM* stream) {
  if (*stream != nullptr) g_AcmFunctions.acmStreamClose(*stream, 0);
  *stream = nullptr;
}

// A new stream drops the decoder state carried over from earlier blocks. The caller must set the
// matching source and output positions back to 0 itself.
int ReopenStream(SOUND_CONVERTER* c, HACMSTREAM* stream) {
  CloseStream(stream);
  return OpenStream(c, stream);
}

// One conversion of at most one source chunk; -1 when the header cannot be
// prepared.
int ConvertChunk(SOUND_CONVERTER* c, HACMSTREAM stream, LONGLONG sourcePosition, BYTE* destination,
                 LONGLONG destinationBytes, DWORD* sourceUsed, DWORD* destinationUsed) {
  const LONGLONG left = Area(c).SourceDataSize - sourcePosition;
  ACMSTREAMHEADER h{};
  h.cbStruct = sizeof(ACMSTREAMHEADER);
  h.pbSrc = Area(c).SourceData + sourcePosition;
  h.cbSrcLength = static_cast<DWORD>(std::min<LONGLONG>(left, kSourceChunkMax));
  h.pbDst = destination;
  // The room is a 64-bit count while the header field is a DWORD.
  h.cbDstLength = static_cast<DWORD>(std::min<LONGLONG>(destinationBytes, 0x7FFFFFFF));
  if (g_AcmFunctions.acmStreamPrepareHeader(stream, &h, 0) != MMSYSERR_NOERROR) return -1;
  // Only whole source blocks are converted, so fewer bytes than offered may be used. Callers
  // advance by the used count, and the remainder is offered again with the next chunk.
  g_AcmFunctions.acmStreamConvert(stream, &h, ACM_STREAMCONVERTF_BLOCKALIGN);
  *sourceUsed = h.cbSrcLengthUsed;
  *destinationUsed = h.cbDstLengthUsed;
  g_AcmFunctions.acmStreamUnprepareHeader(stream, &h, 0);
  return 0;
}

// Moves the pre-roll stream toward the pre-roll target: restarts it when it
// has passed the target, and while it is more than the lead short of it,
// converts one chunk whose output is thrown away.
int StepPreroll(SOUND_CONVERTER* c) {
  AcmConverterArea& a = Area(c);
  // With a target of 0 a new stream is already there, and no pre-roll work is done.
  if (a.PrerollOutputPosition == c->PrerollTarget) return 0;
  if (a.PrerollOutputPosition > c->PrerollTarget) {
    if (ReopenStream(c, &a.PrerollStream) != 0) return -1;
    a.PrerollSourcePosition = 0;
    a.PrerollOutputPosition = 0;
  }
  // For a target of 50000 chunks are converted while the output position is below 39760; after
  // that the stream waits there, ready for a seek back to the target.
  if (c->PrerollTarget - kPrerollLead > a.PrerollOutputPosition && a.PrerollSourcePosition < a.SourceDataSize) {
    // The output may pass neither the end of the pre-roll buffer nor the target itself.
    const LONGLONG room = std::min(c->DestDataSize, c->PrerollTarget - a.PrerollOutputPosition);
    DWORD usedSource = 0, usedOutput = 0;
    if (ConvertChunk(c, a.PrerollStream, a.PrerollSourcePosition, a.PrerollBuffer, room, &usedSource, &usedOutput) != 0)
      return -1;
    a.PrerollOutputPosition += usedOutput;
    a.PrerollSourcePosition += usedSource;
  }
  return 0;
}

// Marks bytes of the output buffer as consumed without copying them. The count must not exceed
// DestDataValidNum; DestDataCompNumAll stays the position in the whole decoded output.
void SkipInBuffer(SOUND_CONVERTER* c, LONGLONG bytes) {
  c->DestDataCompNum += bytes;
  c->DestDataValidNum -= bytes;
  c->DestDataCompNumAll += bytes;
}

// The compressed WAVE file's fmt chunk as the source format; -1 for a chunk
// that is too large to be a format, is cut short, states no channels or
// no block align, or a sample rate out of range.
int ReadSourceFormat(SOUND_CONVERTER* c, const SoundChunkHeader& h) {
  if (h.size > kFmtChunkMax) return -1;
  // A 16-byte chunk is shorter than WAVEFORMATEX, which has 18 bytes; the zeroed remainder then
  // reads as cbSize 0.
  const size_t bytes = std::max<size_t>(h.size, sizeof(WAVEFORMATEX));
  auto* format = static_cast<WAVEFORMATEX*>(AllocTrackedMemoryZero(bytes, kSource, __LINE__));
  if (format == nullptr) return -1;
  // Stored before the checks, so that AcmConverter_Terminate frees it when one of them fails.
  Area(c).SourceFormat = format;
  if (SoundConverter_StreamRead(c, format, h.size) != h.size) return -1;
  if (format->nChannels == 0 || format->nBlockAlign == 0 || !SoundConverter_RateFits(format->nSamplesPerSec))
    return -1;
  // The bit depth of a short PCM chunk is derived from the block: 4 bytes for 2 channels give 4 /
  // 2 * 8 = 16 bits.
  if (format->wFormatTag == WAVE_FORMAT_PCM && h.size == 16) {
    format->wBitsPerSample = static_cast<WORD>(format->nBlockAlign / format->nChannels * 8);
    format->cbSize = 0;
  }
  return 0;
}

int SetupWave(SOUND_CONVERTER* c) {
  char id[4];
  if (SoundConverter_StreamRead(c, id, 4) != 4 || std::memcmp(id, "RIFF", 4) != 0) return -1;
  // Steps over the RIFF size field, whose value is not used.
  if (SoundConverter_StreamSeek(c, 4, 1) != 0) return -1;
  if (SoundConverter_StreamRead(c, id, 4) != 4 || std::memcmp(id, "WAVE", 4) != 0) return -1;
  SoundChunkHeader h;
  if (SoundConverter_ReadChunkHeader(c, &h) != 0) return -1;
  if (std::memcmp(h.id, "bext", 4) == 0) {
    if (SoundConverter_StreamSeek(c, h.size, 1) != 0 || SoundConverter_ReadChunkHeader(c, &h) != 0) return -1;
  }
  // The format must be the first chunk, or the second after a "bext" chunk.
  if (std::memcmp(h.id, "fmt ", 4) != 0) return -1;
  if (ReadSourceFormat(c, h) != 0) return -1;
  // The format bytes are already read, so only the padding up to the even size is left to skip.
  if (SoundConverter_StreamSeek(c, SoundConverter_EvenSize(h.size) - h.size, 1) != 0) return -1;
  if (SoundConverter_FindChunk(c, "data", -1, &h) != 0) return -1;
  c->DataTop = SoundConverter_StreamTell(c);
  c->DataSize = h.size;
  // 1 / 1 asks for an output buffer of one second.
  return AcmConverter_FinishSetup(c, 1, 1);
}

}  // namespace

int LoadAcmFunctions() {
  if (g_AcmFunctions.Library != nullptr) return 0;
  HMODULE library = LoadLibraryA("msacm32.dll");
  if (library == nullptr) return -1;
  // Set before the lookups, because UnloadAcmFunctions frees the library through this field when
  // an entry is missing.
  g_AcmFunctions.Library = library;
  AcmEntry entries[8];
  ListEntries(entries);
  for (const AcmEntry& e : entries) {
    *e.slot = GetProcAddress(library, e.name);
    if (*e.slot == nullptr) {
      UnloadAcmFunctions();
      return -1;
    }
  }
  return 0;
}

// Clearing the whole table leaves no entry pointing into the freed library and lets a later load
// start afresh.
int UnloadAcmFunctions() {
  if (g_AcmFunctions.Library != nullptr) FreeLibrary(g_AcmFunctions.Library);
  g_AcmFunctions = AcmFunctionTable{};
  return 0;
}

// acmStreamSize is looked up last, so its presence means the other entries were found too.
bool AcmFunctionsLoaded() { return g_AcmFunctions.Library != nullptr && g_AcmFunctions.acmStreamSize != nullptr; }

// Overwrites the pointers without freeing them, so the area must own nothing at this point. A
// TotalSamples of -1 means the length is not known and AcmConverter_GetTotalSize has to ask the
// manager.
void AcmConverter_ClearArea(SOUND_CONVERTER* c) {
  Area(c) = AcmConverterArea{};
  Area(c).TotalSamples = -1;
}

// Expects SourceFormat, DataTop and DataSize to be set. On -1 whatever was allocated or opened
// stays in the area for the caller to release with AcmConverter_Terminate.
int AcmConverter_FinishSetup(SOUND_CONVERTER* c, int numerator, int denominator) {
  AcmConverterArea& a = Area(c);
  // The data can hold no more than the bytes left in the stream.
  if (SoundConverter_ClampDataSize(c) != 0) return -1;

  std::memset(&c->OutFormat, 0, sizeof(c->OutFormat));
  c->OutFormat.wFormatTag = WAVE_FORMAT_PCM;
  // Only the format tag is prescribed; the manager fills in the rate, channels and bits it can
  // decode to.
  if (g_AcmFunctions.acmFormatSuggest(nullptr, a.SourceFormat, &c->OutFormat, sizeof(WAVEFORMATEX),
                                      ACM_FORMATSUGGESTF_WFORMATTAG) != MMSYSERR_NOERROR)
    return -1;
  // The block align is a divisor from here on, and the bytes per second size the output buffer.
  if (c->OutFormat.nBlockAlign == 0 || c->OutFormat.nAvgBytesPerSec == 0 ||
      !SoundConverter_RateFits(c->OutFormat.nSamplesPerSec))
    return -1;

  // Both streams read this one copy, each at its own position, so decoding needs no file access.
  a.SourceData = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(c->DataSize), kSource, __LINE__));
  if (a.SourceData == nullptr) return -1;
  if (SoundConverter_StreamSeek(c, c->DataTop, 0) != 0) return -1;
  a.SourceDataSize =
      static_cast<LONGLONG>(SoundConverter_StreamRead(c, a.SourceData, static_cast<size_t>(c->DataSize)));
  if (a.SourceDataSize != c->DataSize) return -1;
  SoundConverter_StreamSeek(c, c->DataTop, 0);
  a.MainSourcePosition = 0;
  if (OpenStream(c, &a.MainStream) != 0 || OpenStream(c, &a.PrerollStream) != 0) return -1;

  // The output buffer holds the given part of a second, and no more than
  // the whole data decodes to.
  c->DestDataSize = static_cast<LONGLONG>(c->OutFormat.nAvgBytesPerSec) * numerator / denominator;
  // Needs the main stream open, as the size may be asked of it. At 176400 bytes a second and a
  // block of 4, data decoding to 10000 bytes gets a buffer of 10004 instead of a full second.
  const LONGLONG whole = AcmConverter_GetTotalSize(c) + c->OutFormat.nBlockAlign;
  if (c->DestDataSize > whole) c->DestDataSize = whole;
  c->DestDataSize -= c->DestDataSize % c->OutFormat.nBlockAlign;
  if (c->DestDataSize <= 0) return -1;
  a.PrerollBuffer = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(c->DestDataSize), kSource, __LINE__));
  return a.PrerollBuffer != nullptr ? 0 : -1;
}

int AcmConverter_SetupWave(SOUND_CONVERTER* c) {
  if (!AcmFunctionsLoaded()) return -1;
  AcmConverter_ClearArea(c);
  if (SetupWave(c) != 0) {
    AcmConverter_Terminate(c);
    return -1;
  }
  return 0;
}

int AcmConverter_Decode(SOUND_CONVERTER* c) {
  AcmConverterArea& a = Area(c);
  if (StepPreroll(c) != 0) return -1;
  // The end of the data is reported as -1, just like a failure; AcmConverter_Seek takes both as
  // the end.
  if (a.MainSourcePosition >= a.SourceDataSize) return -1;
  DWORD usedSource = 0, usedOutput = 0;
  if (ConvertChunk(c, a.MainStream, a.MainSourcePosition, c->DestData, c->DestDataSize, &usedSource, &usedOutput) != 0)
    return -1;
  c->DestDataValidNum = usedOutput;
  a.MainSourcePosition += usedSource;
  // A chunk that yields nothing counts as the end. Moving the source position there makes later
  // calls stop before converting.
  if (usedOutput == 0) {
    c->DestDataValidNum = 0;
    a.MainSourcePosition = a.SourceDataSize;
    return -1;
  }
  return 0;
}

int AcmConverter_Seek(SOUND_CONVERTER* c, LONGLONG sample) {
  AcmConverterArea& a = Area(c);
  const LONGLONG target = sample * c->OutFormat.nBlockAlign;
  const LONGLONG position = c->DestDataCompNumAll;
  // The target lies in what is already decoded, its end included, so no stream has to move.
  if (target >= position && target <= position + c->DestDataValidNum) {
    SkipInBuffer(c, target - position);
    return 0;
  }
  if (target < position) {
    // With the output at 100000, the pre-roll at 39760 and a target of 50000, decoding resumes at
    // 39760 rather than at 0.
    if (target >= a.PrerollOutputPosition) {
      // The pre-roll stream is nearer: it becomes the main stream.
      std::swap(a.MainStream, a.PrerollStream);
      a.MainSourcePosition = a.PrerollSourcePosition;
      c->DestDataCompNumAll = a.PrerollOutputPosition;
      // After the swap this is the former main stream, which starts over as the new pre-roll.
      if (ReopenStream(c, &a.PrerollStream) != 0) return -1;
      a.PrerollSourcePosition = 0;
      a.PrerollOutputPosition = 0;
    } else {
      if (ReopenStream(c, &a.MainStream) != 0) return -1;
      SoundConverter_StreamSeek(c, c->DataTop, 0);
      a.MainSourcePosition = 0;
      c->DestDataCompNumAll = 0;
    }
    // The buffered output belongs to the old position and must not be counted by the loop below.
    c->DestDataValidNum = 0;
    c->DestDataCompNum = 0;
  }
  // Decodes and discards whole buffers until one reaches the target; forward seeks come straight
  // here from the current position.
  while (c->DestDataCompNumAll + c->DestDataValidNum < target) {
    c->DestDataCompNumAll += c->DestDataValidNum;
    c->DestDataValidNum = 0;
    c->DestDataCompNum = 0;
    if (AcmConverter_Decode(c) != 0) {
      // The data ran out before the target: the sound is marked as ended and the seek still
      // succeeds.
      c->EndFlag = 1;
      c->DestDataValidNum = 0;
      return 0;
    }
  }
  SkipInBuffer(c, target - c->DestDataCompNumAll);
  return 0;
}

LONGLONG AcmConverter_GetTotalSize(const SOUND_CONVERTER* c) {
  const AcmConverterArea& a = c->Area.Acm;
  // A known sample count takes precedence over the manager's figure for the source size.
  if (a.TotalSamples >= 0) return a.TotalSamples * c->OutFormat.nBlockAlign;
  DWORD bytes = 0;
  const DWORD source = static_cast<DWORD>(std::min<LONGLONG>(a.SourceDataSize, 0xFFFFFFFFll));
  if (g_AcmFunctions.acmStreamSize(a.MainStream, source, &bytes, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) return 0;
  return bytes - bytes % c->OutFormat.nBlockAlign;
}

// Also serves a set-up that stopped halfway, since streams that were never opened are null and are
// skipped.
void AcmConverter_Terminate(SOUND_CONVERTER* c) {
  AcmConverterArea& a = Area(c);
  FreeTrackedMemory(a.SourceFormat);
  FreeTrackedMemory(a.PrerollBuffer);
  CloseStream(&a.MainStream);
  CloseStream(&a.PrerollStream);
  FreeTrackedMemory(a.SourceData);
  AcmConverter_ClearArea(c);
}

}  // namespace ViRer
