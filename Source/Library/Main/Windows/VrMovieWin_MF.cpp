// Movies through a Media Foundation source reader: IYUV frames read up to
// the movie clock's frame and converted into the XRGB frame image, the sound
// as a sound handle of the same file.
#include <algorithm>
#include <climits>
#include <cstring>

#include "Source/Library/Main/VrBaseImage_Video.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/Windows/VrMovieWin_Internal.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/mf/MF.h"
#include "platform/module/Module.h"
#include "platform/ole32/Ole32.h"

namespace ViRer {

namespace {

constexpr const char* kSource = "VrMovieWin_MF.cpp";
constexpr DWORD kVideo = MF_SOURCE_READER_FIRST_VIDEO_STREAM;
constexpr LONGLONG kUnitsPerSecond = 10000000;
// Frame sides within this, and a frame of no more pixels than a movie plays.
constexpr UINT kMaxSide = 65536;

int g_MfStarted = 0;

template <class Function>
Function Entry(FARPROC proc) {
  return PlatformModule_As<Function>(proc);
}

bool EntriesLoaded() {
  return g_WinAPI.MFStartupFunc && g_WinAPI.MFCreateSourceReaderFromURLFunc && g_WinAPI.MFCreateMediaTypeFunc;
}

bool StartMediaFoundation() {
  if (g_MfStarted) return true;
  if (FAILED(Entry<decltype(&MFStartup)>(g_WinAPI.MFStartupFunc)(MF_VERSION, MFSTARTUP_FULL))) {
    WriteLogW(u"MFStartup Error\n");
    return false;
  }
  g_MfStarted = 1;
  return true;
}

template <class T>
void ReleaseInto(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// The stream's rate, or one frame per MOVIE_DEFAULT_FRAME_TIME when a part
// of it is 0, so that every division by it is sound.
void Rate(const MOVIE_MF_PART& f, LONGLONG* numerator, LONGLONG* denominator) {
  if (f.RateNumerator == 0 || f.RateDenominator == 0) {
    *numerator = kUnitsPerSecond, *denominator = MOVIE_DEFAULT_FRAME_TIME;
  } else {
    *numerator = f.RateNumerator, *denominator = f.RateDenominator;
  }
}

// Frames a second in 1 / scale steps.
LONGLONG ScaledRate(const MOVIE_MF_PART& f, LONGLONG scale) {
  LONGLONG n = 0, d = 0;
  Rate(f, &n, &d);
  return std::max<LONGLONG>(n * scale / d, 1);
}

int FrameOfSampleTime(const MOVIE_MF_PART& f, LONGLONG time) {
  const LONGLONG frame = MovieMulDiv(time + f.FrameTime / 4, ScaledRate(f, 4096), 4096 * kUnitsPerSecond);
  return int(std::clamp<LONGLONG>(frame, 0, INT_MAX));
}

HRESULT CreateReader(MOVIE_HANDLE_DATA* m) {
  return Entry<decltype(&MFCreateSourceReaderFromURL)>(g_WinAPI.MFCreateSourceReaderFromURLFunc)(
      m->PlatformPath, nullptr, &m->Mf.Reader);
}

// The current frame's outputs are to be made again.
void FrameChanged(MOVIE_MF_PART& f) { f.RgbMade = f.YuvMade = 0; }

void ForgetSample(MOVIE_MF_PART& f) {
  ReleaseInto(f.Sample);
  f.SampleFrame = -1;
  f.EndOfStream = 0;
  FrameChanged(f);
}

// ---------------------------------------------------------------- frames
struct PlaneFit {
  int yPitch, yRows, cPitch, cRows;
};
// The layouts a decoder may hand out, widest padding first.
constexpr PlaneFit kPlaneFits[] = {{16, 32, 8, 16}, {16, 16, 8, 8}, {8, 8, 4, 4}, {4, 4, 2, 2}, {2, 2, 1, 1}};

size_t Align(int value, int to) { return (size_t(value) + size_t(to) - 1) / size_t(to) * size_t(to); }

// Copies the Y plane and interleaves the U and V planes of an IYUV buffer.
int CopyPlanes(MOVIE_MF_PART& f, const BYTE* data, DWORD length) {
  const int w = f.Width, h = f.Height, cw = w / 2, ch = h / 2;
  for (const PlaneFit& fit : kPlaneFits) {
    const size_t yPitch = Align(w, fit.yPitch), yBytes = yPitch * Align(h, fit.yRows);
    const size_t cPitch = Align(cw, fit.cPitch), cBytes = cPitch * Align(ch, fit.cRows);
    if (yBytes + 2 * cBytes > length) continue;
    for (int r = 0; r < h; ++r) std::memcpy(f.YBuffer + size_t(r) * f.YPitch, data + r * yPitch, size_t(w));
    const BYTE* u = data + yBytes;
    const BYTE* v = u + cBytes;
    for (int r = 0; r < ch; ++r) {
      BYTE* out = f.UVBuffer + size_t(r) * f.UVPitch;
      for (int x = 0; x < cw; ++x) out[2 * x] = u[r * cPitch + x], out[2 * x + 1] = v[r * cPitch + x];
    }
    return 0;
  }
  return -1;
}

// The Y and UV buffers from the current sample.
int CopySamplePlanes(MOVIE_MF_PART& f) {
  IMFMediaBuffer* buffer = nullptr;
  if (FAILED(f.Sample->GetBufferByIndex(0, &buffer)) || !buffer) return -1;
  BYTE* data = nullptr;
  DWORD capacity = 0, length = 0;
  int result = -1;
  if (SUCCEEDED(buffer->Lock(&data, &capacity, &length))) {
    result = CopyPlanes(f, data, length);
    buffer->Unlock();
  }
  buffer->Release();
  return result;
}

// Reads samples up to the current frame and makes its wanted output: the Y
// and UV images when the device draws them (shader level 200 and above),
// else (or when they cannot be made) the RGB frame image.  Nothing to do
// when it is made.
int ReadFrame(MOVIE_HANDLE_DATA* m) {
  MOVIE_MF_PART& f = m->Mf;
  const bool yuv = GetShaderModelLevel() >= 200;
  if (f.RgbMade || (yuv && f.YuvMade)) return 0;
  while (f.SampleFrame < f.CurrentFrame && !f.EndOfStream) {
    DWORD stream = 0, flags = 0;
    LONGLONG time = 0;
    IMFSample* sample = nullptr;
    if (FAILED(f.Reader->ReadSample(kVideo, 0, &stream, &flags, &time, &sample)) ||
        (flags & (MF_SOURCE_READERF_ENDOFSTREAM | MF_SOURCE_READERF_ERROR))) {
      ReleaseInto(sample);
      f.EndOfStream = 1;
      break;
    }
    if (!sample) continue;  // a stream tick
    ReleaseInto(f.Sample);
    f.Sample = sample;
    f.SampleTime = time;
    f.SampleFrame = FrameOfSampleTime(f, time);
  }
  if (!f.Sample || CopySamplePlanes(f) != 0) return -1;
  const YUV_PLANES planes{f.YBuffer, f.UVBuffer, f.Width, f.Height, f.YPitch, f.UVWidth, f.UVHeight, f.UVPitch};
  if (yuv && SendYuvPlanesToGraphs(&planes, &m->YGraph, &m->UVGraph) == 0) {
    f.YuvMade = m->YuvFrame = 1;
    return 0;
  }
  if (YuvPlanesToXRGB32(&planes, &m->FrameImage) != 0) return -1;
  f.RgbMade = 1;
  m->YuvFrame = 0;
  return 0;
}

// Puts the reader at the frame (the position in 100 ns units) and the sound
// at the time, then reads the frame.
void SeekTo(MOVIE_HANDLE_DATA* m, int frame, LONGLONG position, int soundMs) {
  MOVIE_MF_PART& f = m->Mf;
  PROPVARIANT at{};
  at.vt = VT_I8;
  at.hVal = position;
  f.Reader->SetCurrentPosition(GUID_NULL, at);
  f.CurrentFrame = frame;
  m->PlayTime = MoviePlayTimeOfFrame(frame, ScaledRate(f, 65536));
  ForgetSample(f);
  MoveMovieSound(m, soundMs, DX_PLAYTYPE_BACK);
  ReadFrame(m);
}

void SeekToFrame(MOVIE_HANDLE_DATA* m, int frame) {
  LONGLONG n = 0, d = 0;
  Rate(m->Mf, &n, &d);
  const LONGLONG position = MovieMulDiv(frame, d * kUnitsPerSecond, n);
  SeekTo(m, frame, position, int(position / 10000));
}

// ---------------------------------------------------------------- open
int ReadStreamFormat(MOVIE_MF_PART& f) {
  IMFMediaType* native = nullptr;
  if (FAILED(f.Reader->GetCurrentMediaType(kVideo, &native)) || !native) return -1;
  UINT w = 0, h = 0;
  const HRESULT size = MFGetAttributeSize(native, MF_MT_FRAME_SIZE, &w, &h);
  if (FAILED(MFGetAttributeRatio(native, MF_MT_FRAME_RATE, &f.RateNumerator, &f.RateDenominator)))
    f.RateNumerator = f.RateDenominator = 0;
  if (FAILED(MFGetAttributeRatio(native, MF_MT_PIXEL_ASPECT_RATIO, &f.AspectNumerator, &f.AspectDenominator)))
    f.AspectNumerator = f.AspectDenominator = 1;
  native->Release();
  if (FAILED(size) || w > kMaxSide || h > kMaxSide || !MovieFrameFits(w, h)) return -1;
  f.Width = int(w), f.Height = int(h);
  PROPVARIANT duration{};
  if (FAILED(f.Reader->GetPresentationAttribute(MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION, &duration))) return -1;
  f.Duration = LONGLONG(duration.uhVal);
  LONGLONG n = 0, d = 0;
  Rate(f, &n, &d);
  const LONGLONG frames = MovieMulDiv(f.Duration, n, d * kUnitsPerSecond);
  // A movie without frames is refused: the rules divide by the count.
  if (frames <= 0 || frames > INT_MAX) return -1;
  f.FrameCount = int(frames);
  f.FrameTime = MovieMulDiv(d, kUnitsPerSecond, n);
  return 0;
}

int SetOutputType(MOVIE_MF_PART& f) {
  if (FAILED(Entry<decltype(&MFCreateMediaType)>(g_WinAPI.MFCreateMediaTypeFunc)(&f.OutputType))) return -1;
  IMFMediaType* t = f.OutputType;
  t->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  t->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_IYUV);
  t->SetUINT32(MF_MT_DEFAULT_STRIDE, UINT32(f.Width));
  MFSetAttributeRatio(t, MF_MT_FRAME_RATE, f.RateNumerator, f.RateDenominator);
  MFSetAttributeSize(t, MF_MT_FRAME_SIZE, UINT32(f.Width), UINT32(f.Height));
  MFSetAttributeRatio(t, MF_MT_PIXEL_ASPECT_RATIO, f.AspectNumerator, f.AspectDenominator);
  t->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, 1);
  if (FAILED(f.Reader->SetCurrentMediaType(kVideo, nullptr, t))) return -1;
  f.Reader->SetStreamSelection(MF_SOURCE_READER_FIRST_AUDIO_STREAM, FALSE);
  return 0;
}

BYTE* ZeroedBytes(size_t bytes) {
  BYTE* p = static_cast<BYTE*>(AllocTrackedMemory(bytes, kSource, __LINE__));
  if (p) std::memset(p, 0, bytes);
  return p;
}

int MakeBuffers(MOVIE_HANDLE_DATA* m) {
  MOVIE_MF_PART& f = m->Mf;
  BASEIMAGE& image = m->FrameImage;
  MakeXRGB8ColorFormat(&image.format);
  image.width = f.Width, image.height = f.Height;
  image.pitch = (f.Width * 4 + 15) & ~15;
  image.mipCount = image.cubeFaceCount = 0;
  image.pixels = ZeroedBytes(size_t(image.pitch) * f.Height);
  m->FrameImageOwned = 1;
  f.YWidth = f.Width, f.YHeight = f.Height, f.YPitch = (f.Width + 15) & ~15;
  f.UVWidth = f.Width / 2, f.UVHeight = f.Height / 2, f.UVPitch = f.YPitch;
  f.YBuffer = ZeroedBytes(size_t(f.YPitch) * f.YHeight);
  f.UVBuffer = ZeroedBytes(size_t(f.UVPitch) * std::max(f.UVHeight, 1));
  return image.pixels && f.YBuffer && f.UVBuffer ? 0 : -1;
}

}  // namespace

int MovieMF_Open(MOVIE_HANDLE_DATA* m, const WCHAR* path, int noSound) {
  if (!EntriesLoaded()) return -1;
  if (g_WinAPI.CoInitializeExFunc) g_WinAPI.CoInitializeExFunc(nullptr, COINIT_APARTMENTTHREADED);
  if (!StartMediaFoundation()) return -1;
  SetMoviePlatformPath(m, path, true);
  if (FAILED(CreateReader(m))) {
    // A file the reader cannot reach (one in a data archive) is read
    // through a temporary copy.
    if (CopyMovieToTempFile(m, path) != 0) return -1;
    if (FAILED(CreateReader(m))) {
      DeleteMovieTempFile(m);
      return -1;
    }
  }
  MOVIE_MF_PART& f = m->Mf;
  if (ReadStreamFormat(f) != 0 || SetOutputType(f) != 0 || MakeBuffers(m) != 0) return -1;
  m->Decoder = MOVIE_DECODER_MEDIA_FOUNDATION;
  m->Width = f.Width, m->Height = f.Height;
  m->FrameCount = f.FrameCount;
  m->LengthMs = int(std::min<LONGLONG>(f.Duration / 10000, INT_MAX));
  m->FramesPerSecond = double(ScaledRate(f, 65536)) / 65536;
  m->PlaySpeed = 1.0;
  m->CurrentImage = &m->FrameImage;
  if (!noSound) LoadMovieSound(m, path, 0, SOUND_CONVERTER_SKIP_ALL & ~SOUND_CONVERTER_SKIP_MEDIA_FOUNDATION);
  f.SampleFrame = -1;
  f.CurrentFrame = 0;
  return ReadFrame(m);
}

void MovieMF_Release(MOVIE_HANDLE_DATA* m) {
  MOVIE_MF_PART& f = m->Mf;
  ReleaseInto(f.Sample);
  ReleaseInto(f.OutputType);
  ReleaseInto(f.Reader);
  FreeTrackedMemory(f.YBuffer);
  FreeTrackedMemory(f.UVBuffer);
  f.YBuffer = f.UVBuffer = nullptr;
}

int MovieMF_Shutdown() {
  if (!g_MfStarted) return 0;
  if (g_WinAPI.MFShutdownFunc) Entry<decltype(&MFShutdown)>(g_WinAPI.MFShutdownFunc)();
  g_MfStarted = 0;
  return 0;
}

void MovieMF_Update(MOVIE_HANDLE_DATA* m) {
  MOVIE_MF_PART& f = m->Mf;
  if (!m->Halted) {
    MovieAdvanceClock(m, m->PlaySpeed);
    const int frame = MovieFrameAtPlayTime(m, ScaledRate(f, 65536));
    if (frame < f.CurrentFrame) {
      SeekToFrame(m, frame);
      m->NewFrame = 1;
      m->FrameChangeCounter = MovieNow();
    } else if (frame > f.CurrentFrame) {
      // A lead of exactly two frames goes one step, so that a clock that
      // runs a little ahead does not skip a frame.
      const int lead = frame - f.CurrentFrame;
      f.CurrentFrame += lead == 2 ? 1 : lead;
      FrameChanged(f);
      m->NewFrame = 1;
      m->FrameChangeCounter = MovieNow();
    } else if (frame == m->FrameCount - 1 && !MovieIsLooping(m) && MovieSoundFinished(m)) {
      m->Playing = 0;
      m->Halted = 1;
    }
  }
  ReadFrame(m);
}

void MovieMF_Start(MOVIE_HANDLE_DATA* m) {
  ReadFrame(m);
  if (m->SoundHandle != -1) PlaySoundHandle(m->SoundHandle, DX_PLAYTYPE_BACK, 0);
  m->LastCounter = MovieNow();
  m->PlayTime = MoviePlayTimeOfFrame(m->Mf.CurrentFrame, ScaledRate(m->Mf, 65536));
}

int MovieMF_Seek(MOVIE_HANDLE_DATA* m, int milliSeconds) {
  milliSeconds = std::max(milliSeconds, 0);
  const LONGLONG frame =
      MovieMulDiv(LONGLONG{milliSeconds} * 1000, ScaledRate(m->Mf, 65536), LONGLONG{65536} * 1000000);
  if (frame >= m->FrameCount) return -1;
  SeekTo(m, int(frame), LONGLONG{milliSeconds} * 10000, milliSeconds);
  return 0;
}

int MovieMF_PlayTime(const MOVIE_HANDLE_DATA* m) {
  LONGLONG n = 0, d = 0;
  Rate(m->Mf, &n, &d);
  return int(MovieMulDiv(m->Mf.CurrentFrame, d * 1000, n));
}

}  // namespace ViRer
