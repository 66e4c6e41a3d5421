// The Media Foundation kind of the sound converter: a source reader over
// the library's byte stream delivers PCM samples, which are copied once into
// the sample buffer and handed out from there.
#include <algorithm>
#include <cstring>
#include <new>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin.h"
#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/mf/MF.h"
#include "platform/module/Module.h"
#include "platform/wasapi/Wasapi.h"

namespace ViRer {

namespace {

// Turns an encoded sound stream into PCM through a Media Foundation source reader and hands it out
// block by block. Setup opens the reader, fixes the output format and sizes, then rewinds; each
// decode call copies from SampleBuffer and asks NextSample for more only when the buffer is used
// up. Positions are kept two ways: the reader works in 100-nanosecond times, while the converter's
// counters are PCM bytes, so seeking, rebuilding and sample filtering convert between them through
// OutFormat. Setup must succeed before decoding or seeking, and termination releases the reader
// objects and the buffer together.
const char kSource[] = "VrSoundConvertWin_MF.cpp";
constexpr int kSampleBufferStart = 4096;
constexpr int kSampleBufferSlack = 4096;
constexpr LONGLONG kOutputBlockMin = 4096;
constexpr LONGLONG kUnitsPerSecond = 10000000;
constexpr DWORD kAudio = MF_SOURCE_READER_FIRST_AUDIO_STREAM;

// Media Foundation is started once, by the first setup that gets this far. The result is kept, so
// after a failed start later setups fail without another try.
int g_MfStartupTried = 0;
int g_MfStarted = 0;

template <class Function>
Function MfEntry(FARPROC proc) {
  return PlatformModule_As<Function>(proc);
}

// All seven entries are required, including those not called here; one missing entry makes
// MfConverter_Setup fail before it touches the converter.
bool MfEntriesLoaded() {
  const WinAPITable& t = g_WinAPI;
  return t.MFStartupFunc && t.MFCreateMediaTypeFunc && t.MFCreateAttributesFunc && t.MFCreateAsyncResultFunc &&
         t.MFInvokeCallbackFunc && t.MFCreateWaveFormatExFromMFMediaTypeFunc &&
         t.MFCreateSourceReaderFromByteStreamFunc;
}

MfConverterArea& Area(SOUND_CONVERTER* c) { return c->Area.Mf; }

template <class T>
void ReleaseInto(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// Null members are skipped, so this also cleans up after an OpenReader that stopped halfway.
// SampleBuffer is left alone, which lets Rebuild replace the reader without losing the buffer.
void ReleaseReader(SOUND_CONVERTER* c) {
  MfConverterArea& a = Area(c);
  ReleaseInto(a.Reader);
  ReleaseInto(a.CurrentType);
  ReleaseInto(a.RequestedType);
  if (a.ByteStream != nullptr) a.ByteStream->Release();
  a.ByteStream = nullptr;
}

// Seeks to the end to learn the length, then puts the stream back where it was.
LONGLONG StreamLength(SOUND_CONVERTER* c) {
  const LONGLONG here = SoundConverter_StreamTell(c);
  SoundConverter_StreamSeek(c, 0, 2);
  const LONGLONG length = SoundConverter_StreamTell(c);
  SoundConverter_StreamSeek(c, here, 0);
  return length;
}

// GUID_NULL selects the reader's default time format, 100-nanosecond units in a VT_I8 value, so
// 10000000 is one second.
HRESULT SetReaderPosition(SOUND_CONVERTER* c, LONGLONG time) {
  PROPVARIANT position{};
  position.vt = VT_I8;
  position.hVal = time;
  return Area(c).Reader->SetCurrentPosition(GUID_NULL, position);
}

// The byte stream, the reader over it and the PCM type; the format the
// reader then delivers, freed by the caller with CoTaskMemFree.
HRESULT OpenReader(SOUND_CONVERTER* c, LONGLONG length, WAVEFORMATEX** format) {
  MfConverterArea& a = Area(c);
  // Objects are stored in the area as soon as they exist. On a failure below they stay there, to
  // be released by MfConverter_Terminate or by the next Rebuild.
  a.ByteStream = new (std::nothrow) D_SoundConvertMFByteStream(c->Stream, length);
  if (a.ByteStream == nullptr) return E_OUTOFMEMORY;
  a.ByteStream->Start();
  HRESULT r = MfEntry<decltype(&MFCreateSourceReaderFromByteStream)>(g_WinAPI.MFCreateSourceReaderFromByteStreamFunc)(
      a.ByteStream, nullptr, &a.Reader);
  if (FAILED(r)) return r;
  r = MfEntry<decltype(&MFCreateMediaType)>(g_WinAPI.MFCreateMediaTypeFunc)(&a.RequestedType);
  if (FAILED(r)) return r;
  a.RequestedType->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
  a.RequestedType->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
  // Asking for plain PCM makes the reader insert a decoder. The request names no rate or channel
  // count, so the complete type has to be read back afterwards.
  if (FAILED(r = a.Reader->SetCurrentMediaType(kAudio, nullptr, a.RequestedType))) return r;
  if (FAILED(r = a.Reader->GetCurrentMediaType(kAudio, &a.CurrentType))) return r;
  if (FAILED(r = a.Reader->SetStreamSelection(kAudio, TRUE))) return r;
  UINT32 size = 0;
  return MfEntry<decltype(&MFCreateWaveFormatExFromMFMediaType)>(g_WinAPI.MFCreateWaveFormatExFromMFMediaTypeFunc)(
      a.CurrentType, format, &size, 0);
}

void FreeFormat(WAVEFORMATEX*& format) {
  if (format != nullptr) CoTaskMemFree(format);
  format = nullptr;
}

int Setup(SOUND_CONVERTER* c, WAVEFORMATEX** format, IMFSample** sample) {
  MfConverterArea& a = Area(c);
  const LONGLONG length = StreamLength(c);
  if (!g_MfStartupTried) {
    g_MfStartupTried = 1;
    g_MfStarted = SUCCEEDED(MfEntry<decltype(&MFStartup)>(g_WinAPI.MFStartupFunc)(MF_VERSION, MFSTARTUP_FULL));
  }
  if (!g_MfStarted) return -1;
  if (FAILED(OpenReader(c, length, format))) return -1;
  DWORD index = 0, flags = 0;
  LONGLONG time = 0;
  // The first sample is read only to let the decoder settle its real output type. Its data is not
  // used; MfConverter_Setup releases it.
  if (FAILED(a.Reader->ReadSample(kAudio, 0, &index, &flags, &time, sample))) return -1;
  // The format fetched in OpenReader is stale after a type change, so both the type and the format
  // are released and fetched again.
  if (flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) {
    ReleaseInto(a.CurrentType);
    FreeFormat(*format);
    UINT32 size = 0;
    if (FAILED(a.Reader->GetCurrentMediaType(kAudio, &a.CurrentType)) ||
        FAILED(MfEntry<decltype(&MFCreateWaveFormatExFromMFMediaType)>(
            g_WinAPI.MFCreateWaveFormatExFromMFMediaTypeFunc)(a.CurrentType, format, &size, 0)))
      return -1;
  }
  // The sound's length is its own stream's where the reader tells one (the
  // sound of a movie may end before its pictures), else the source's.
  PROPVARIANT duration{};
  // The trial read above has moved the reader on, so it goes back to time 0 or the start of the
  // sound would be lost.
  if (FAILED(SetReaderPosition(c, 0)) ||
      (FAILED(a.Reader->GetPresentationAttribute(kAudio, MF_PD_DURATION, &duration)) &&
       FAILED(a.Reader->GetPresentationAttribute(MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION, &duration))))
    return -1;
  a.Duration = static_cast<LONGLONG>(duration.uhVal);
  const WAVEFORMATEX& f = **format;
  // These checks keep nBlockAlign and nSamplesPerSec above zero; both are used as divisors here
  // and in the seek and rebuild code.
  if (f.nChannels == 0 || f.wBitsPerSample < 8 || f.nSamplesPerSec == 0) return -1;
  a.SampleBuffer = static_cast<BYTE*>(AllocTrackedMemory(kSampleBufferStart, kSource, __LINE__));
  if (a.SampleBuffer == nullptr) return -1;
  a.SampleBufferCapacity = kSampleBufferStart;
  a.SampleReadPosition = 0;
  a.SampleLength = 0;
  std::memset(&c->OutFormat, 0, sizeof(c->OutFormat));
  c->OutFormat.wFormatTag = WAVE_FORMAT_PCM;
  c->OutFormat.nChannels = f.nChannels;
  c->OutFormat.nSamplesPerSec = f.nSamplesPerSec;
  c->OutFormat.wBitsPerSample = f.wBitsPerSample;
  c->OutFormat.nBlockAlign = static_cast<WORD>(f.nChannels * (f.wBitsPerSample / 8));
  c->OutFormat.nAvgBytesPerSec = c->OutFormat.nBlockAlign * f.nSamplesPerSec;
  const LONGLONG align = c->OutFormat.nBlockAlign;
  // Rounds the output block up to whole PCM blocks: with 6-byte blocks, (4096 + 5) / 6 * 6 gives
  // 4098; with 4-byte blocks it stays 4096.
  c->DestDataSize = (kOutputBlockMin + align - 1) / align * align;
  // Bytes per second times 100-nanosecond units can pass 64 bits, hence the wide product. At
  // 176400 bytes per second a duration of 25000000 gives 441000 bytes.
  c->DataSize =
      static_cast<LONGLONG>(static_cast<__int128>(c->OutFormat.nAvgBytesPerSec) * a.Duration / kUnitsPerSecond);
  return 0;
}

// A new byte stream and reader at the output's current time, after a read
// failed.
int Rebuild(SOUND_CONVERTER* c) {
  ReleaseReader(c);
  SoundConverter_StreamSeek(c, 0, 2);
  const LONGLONG length = SoundConverter_StreamTell(c);
  // The stream is left at its start, not at its former position, because the new byte stream
  // begins reading the source afresh.
  SoundConverter_StreamSeek(c, 0, 0);
  WAVEFORMATEX* format = nullptr;
  const HRESULT r = OpenReader(c, length, &format);
  FreeFormat(format);
  if (FAILED(r)) return -1;
  // The output position is the bytes already counted plus those of the current block. 176400 bytes
  // of 4-byte blocks are sample 44100, which at 44100 Hz is time 10000000.
  const LONGLONG sample = (c->DestDataCompNumAll + c->DestDataValidNum) / c->OutFormat.nBlockAlign;
  const LONGLONG time =
      static_cast<LONGLONG>(static_cast<__int128>(sample) * kUnitsPerSecond / c->OutFormat.nSamplesPerSec);
  return SUCCEEDED(SetReaderPosition(c, time)) ? 0 : -1;
}

// Reads samples until one starts at or after the output position and holds
// data; its data goes to the sample buffer.  -1 ends the conversion.
int NextSample(SOUND_CONVERTER* c) {
  MfConverterArea& a = Area(c);
  // One rebuild is allowed per call; a second read failure ends the conversion instead of looping
  // on a broken source.
  bool rebuilt = false;
  for (;;) {
    IMFSample* sample = nullptr;
    DWORD index = 0, flags = 0;
    LONGLONG time = 0;
    if (FAILED(a.Reader->ReadSample(kAudio, 0, &index, &flags, &time, &sample))) {
      if (rebuilt || Rebuild(c) != 0) return -1;
      rebuilt = true;
      continue;
    }
    if (flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) {
      ReleaseInto(sample);
      continue;
    }
    // A successful read can still carry no sample; that is treated like the end of the stream.
    if ((flags & MF_SOURCE_READERF_ENDOFSTREAM) || sample == nullptr) {
      ReleaseInto(sample);
      return -1;
    }
    // The sample's time as a PCM byte offset, comparable with DestDataCompNumAll. At 176400 bytes
    // per second, time 5000000 gives 88200; with 100000 bytes already put out, that sample is
    // dropped. This matters after a seek, when the reader may resume earlier than asked.
    const LONGLONG start =
        static_cast<LONGLONG>(static_cast<__int128>(time) * c->OutFormat.nAvgBytesPerSec / kUnitsPerSecond);
    if (start < c->DestDataCompNumAll) {
      ReleaseInto(sample);
      continue;
    }
    IMFMediaBuffer* buffer = nullptr;
    BYTE* data = nullptr;
    DWORD length = 0;
    if (FAILED(sample->ConvertToContiguousBuffer(&buffer)) || FAILED(buffer->Lock(&data, nullptr, &length)) ||
        length == 0) {
      ReleaseInto(buffer);
      ReleaseInto(sample);
      return -1;
    }
    int result = 0;
    // The old contents need no copying, since this runs only once they have been read out. A
    // sample of 10000 bytes gets a buffer of 14096, so slightly larger ones later fit without
    // another allocation.
    if (static_cast<LONGLONG>(length) > a.SampleBufferCapacity) {
      const LONGLONG capacity = static_cast<LONGLONG>(length) + kSampleBufferSlack;
      // The capacity is stored as an int, so a larger size counts as a failed allocation.
      BYTE* grown = capacity <= 0x7FFFFFFF
                        ? static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(capacity), kSource, __LINE__))
                        : nullptr;
      if (grown == nullptr) {
        result = -1;
      } else {
        FreeTrackedMemory(a.SampleBuffer);
        a.SampleBuffer = grown;
        a.SampleBufferCapacity = static_cast<int>(capacity);
      }
    }
    if (result == 0) {
      std::memcpy(a.SampleBuffer, data, length);
      a.SampleLength = static_cast<int>(length);
      a.SampleReadPosition = 0;
    }
    if (FAILED(buffer->Unlock())) result = -1;
    ReleaseInto(buffer);
    ReleaseInto(sample);
    return result;
  }
}

}  // namespace

int MfConverter_Setup(SOUND_CONVERTER* c) {
  if (!MfEntriesLoaded()) return -1;
  // Cleared first, so that a failure at any step leaves MfConverter_Terminate with either null or
  // owned pointers.
  Area(c) = MfConverterArea{};
  WAVEFORMATEX* format = nullptr;
  IMFSample* sample = nullptr;
  const int result = Setup(c, &format, &sample);
  FreeFormat(format);
  ReleaseInto(sample);
  if (result != 0) MfConverter_Terminate(c);
  return result;
}

int MfConverter_Decode(SOUND_CONVERTER* c) {
  MfConverterArea& a = Area(c);
  if (a.SampleReadPosition >= a.SampleLength && NextSample(c) != 0) return -1;
  const LONGLONG left = a.SampleLength - a.SampleReadPosition;
  const LONGLONG align = c->OutFormat.nBlockAlign;
  // At most one output block per call, and never past the buffered sample. With 5000 bytes left
  // and a 4096-byte block, this call gives 4096 and the next 904.
  LONGLONG n = std::min(left, c->DestDataSize);
  n = std::min(left, (n + align - 1) / align * align);
  std::memcpy(c->DestData, a.SampleBuffer + a.SampleReadPosition, static_cast<size_t>(n));
  a.SampleReadPosition += static_cast<int>(n);
  c->DestDataValidNum = n;
  return 0;
}

int MfConverter_Seek(SOUND_CONVERTER* c, LONGLONG sample) {
  MfConverterArea& a = Area(c);
  const LONGLONG time =
      static_cast<LONGLONG>(static_cast<__int128>(sample) * kUnitsPerSecond / c->OutFormat.nSamplesPerSec);
  SetReaderPosition(c, time);
  // Drops what is buffered, so the next decode has to read from the new position.
  a.SampleReadPosition = 0;
  a.SampleLength = 0;
  c->DestDataValidNum = 0;
  c->DestDataCompNum = 0;
  // NextSample compares against this byte count to skip samples before the target: sample 44100
  // with 4-byte blocks sets 176400.
  c->DestDataCompNumAll = sample * c->OutFormat.nBlockAlign;
  return 0;
}

// The PCM size in bytes that setup derived from the duration, not the size of the encoded source.
LONGLONG MfConverter_GetTotalSize(const SOUND_CONVERTER* c) { return c->DataSize; }

void MfConverter_Terminate(SOUND_CONVERTER* c) {
  ReleaseReader(c);
  FreeTrackedMemory(Area(c).SampleBuffer);
  Area(c) = MfConverterArea{};
}

}  // namespace ViRer
