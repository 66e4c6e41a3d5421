// Soft sounds: wave data held and edited in memory (made, loaded, copied,
// converted between integer and float, resampled), the pitch and speed path
// of the loader, and soft-sound players fed from a ring of queued samples.
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/VrSound_Soft.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Keeps editable wave data in SoftSound handles, changes its sample type, length, pitch and speed,
// and feeds players from a ring buffer. A handle is allocated first and then set up by
// AddSoftSoundData either as wave data or as a player; IsPlayer records which, and the data
// functions refuse players. Pitch and speed changes run on temporary float sounds, and the result
// is loaded into a Sound handle as an in-memory wave image. Players sit in a shared list under the
// SoftSound type lock, and a regular service call tops up each one that is playing, just ahead of
// its play cursor.
const char kSource[] = "VrSound_Soft.cpp";
constexpr int kPathUnits = 3072 / 2;
// The resampler's reach: 64 source samples either side, in 1/128 sample.
constexpr LONGLONG kTapReach = 64;
// Range of the weight table index. A distance is (i - u) * 128 + f with f from 0 to 127, so the
// table runs from -8192 to 8319 and has 16512 entries.
constexpr LONGLONG kDistanceMin = -kTapReach * 128;
constexpr LONGLONG kDistanceMax = kTapReach * 128 + 127;

LibCriticalSection& SoftSoundTypeLock() { return HandleTypeManagerTable[HANDLETYPE_SOFTSOUND].CriticalSection; }

bool IsFloat(const WAVEFORMATEX& f) { return f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT; }

// Float samples are forced to 32 bits whatever `bits` says. Block size and byte rate are derived
// here, and later size sums rely on them: 16-bit stereo at 44100 gives 4-byte blocks and 176400
// bytes per second.
WAVEFORMATEX MakeFormat(int channels, int bits, int rate, int floatFlag) {
  WAVEFORMATEX f{};
  f.wFormatTag = floatFlag ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
  f.wBitsPerSample = static_cast<WORD>(floatFlag ? 32 : bits);
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.nBlockAlign = static_cast<WORD>(channels * f.wBitsPerSample / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  f.cbSize = 0;
  return f;
}

// Bytes per second rounded up to whole blocks.
int WholeBlocks(LONGLONG bytes, int blockAlign) {
  // Rounds up: 35142 bytes in 4-byte blocks become 35144, while 5512 stays as it is.
  return static_cast<int>((bytes + blockAlign - 1) / blockAlign * blockAlign);
}

// An empty sound still gets one byte, because GetSoftSoundDataRecord takes a null Data as no sound
// at all. A negative count is refused the same way as a failed allocation.
int SetUpWaveData(SOFTSOUND_HANDLE_DATA* s, LONGLONG count) {
  const LONGLONG bytes = count * s->Format.nBlockAlign;
  s->Data = count < 0 || bytes > static_cast<LONGLONG>(SIZE_MAX / 2)
                ? nullptr
                : AllocTrackedMemory(static_cast<size_t>(bytes > 0 ? bytes : 1), kSource, __LINE__);
  if (s->Data == nullptr) {
    WriteLogUTF16LE(u"ソフトハンドルの波形を格納するメモリ領域の確保に失敗しました in AddSoftSoundData");
    return -1;
  }
  s->SampleNum = count;
  return 0;
}

int SetUpPlayer(SOFTSOUND_HANDLE_DATA* s, int handle) {
  RingBuffer_Init(&s->Ring);
  const int align = s->Format.nBlockAlign;
  const LONGLONG average = s->Format.nAvgBytesPerSec;
  // The play buffer holds about one second, with only the low 24 bits of the byte rate taken into
  // account.
  s->BufferBytes = WholeBlocks(average & 0xFFFFFF, align);
  if (SetupSoundBuffer(&s->Buffer, s->BufferBytes, &s->Format, nullptr, 1, 1, 0) != 0) {
    RingBuffer_Terminate(&s->Ring);
    WriteLogUTF16LE(u"ソフトサウンドプレイヤー用サウンドバッファの作成に失敗しました");
    return -1;
  }
  s->WritePosition = 0;
  // -1 means no end mark: no silence has yet been queued behind the real samples.
  s->EndMark = -1;
  s->LastCursor = 0;
  s->EndReached = 0;
  s->Playing = 0;
  s->MinimumFill = WholeBlocks(average * 51 / 256, align);
  // The lead is 8/256 of a second, about 31 ms: 5512 bytes at 176400 bytes per second. It sets
  // both when RefillPlayer writes and how much.
  s->Lead = WholeBlocks(average * 8 / 256, align);
  LibCriticalSection_Enter(&SoftSoundTypeLock(), kSource, __LINE__);
  // The player is linked last, once its ring, buffer and positions are set, because the service
  // call may visit it as soon as the lock is released.
  AddHandleListNode(&SoundSysData.SoftPlayerFirst, &s->PlayerNode, handle, s);
  LibCriticalSection_Leave(&SoftSoundTypeLock());
  return 0;
}

// A new SoftSound handle, once the window is active again; -1 before the
// module starts.
int AllocateSoftSoundHandle(int asyncFlag) {
  if (!SoundSysData.InitializeFlag) return -1;
  WaitWhileWindowInactive();
  return AllocateHandle(HANDLETYPE_SOFTSOUND, asyncFlag, -1);
}

LONGLONG SampleCount(const SOFTSOUND_HANDLE_DATA& s) { return s.SampleNum * s.Format.nChannels; }

// ------------------------------------------------ integer and float samples
void IntToFloat(const SOFTSOUND_HANDLE_DATA& from, SOFTSOUND_HANDLE_DATA& to) {
  auto* out = static_cast<float*>(to.Data);
  const LONGLONG n = SampleCount(from);
  if (from.Format.wBitsPerSample == 8) {
    const auto* in = static_cast<const BYTE*>(from.Data);
    // 8-bit samples are unsigned with silence at 127: 127 gives 0, 255 gives 1.0 and 0 gives
    // -0.9921875. FloatToInt uses the same midpoint, so a sample survives the round trip.
    for (LONGLONG i = 0; i < n; ++i) out[i] = (static_cast<int>(in[i]) - 127) * 0.0078125f;
  } else {
    const auto* in = static_cast<const int16_t*>(from.Data);
    // The factor is 1/32768, so -32768 becomes -1.0 and 32767 stays just below 1.0. Sizes other
    // than 8 bits are read as 16, so callers must have checked the format with IntegerBits.
    for (LONGLONG i = 0; i < n; ++i) out[i] = in[i] * 0.000030517578f;
  }
}

// The limits are compared in double before the cast, because casting a float outside the int range
// is undefined.
int ClampToInt(float value, int low, int high) {
  const double v = std::trunc(static_cast<double>(value));
  return v < low ? low : v > high ? high : static_cast<int>(v);
}

void FloatToInt(const SOFTSOUND_HANDLE_DATA& from, SOFTSOUND_HANDLE_DATA& to) {
  const auto* in = static_cast<const float*>(from.Data);
  const LONGLONG n = SampleCount(from);
  if (to.Format.wBitsPerSample == 8) {
    auto* out = static_cast<BYTE*>(to.Data);
    for (LONGLONG i = 0; i < n; ++i) out[i] = static_cast<BYTE>(ClampToInt(in[i] * 128.0f + 127.0f, 0, 255));
  } else {
    auto* out = static_cast<int16_t*>(to.Data);
    // 1.0 scales to 32768, one more than a 16-bit sample can hold, and is clamped to 32767.
    for (LONGLONG i = 0; i < n; ++i) out[i] = static_cast<int16_t>(ClampToInt(in[i] * 32768.0f, -32768, 32767));
  }
}

// Gate for the two conversion loops, which know only 8-bit and 16-bit integers.
bool IntegerBits(const WAVEFORMATEX& f) { return !IsFloat(f) && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16); }

// Integer source and float destination (or the other way) of equal count and
// channels.
bool ConvertiblePair(const SOFTSOUND_HANDLE_DATA* integer, const SOFTSOUND_HANDLE_DATA* real) {
  return integer != nullptr && real != nullptr && IntegerBits(integer->Format) && IsFloat(real->Format) &&
         integer->SampleNum == real->SampleNum && integer->Format.nChannels == real->Format.nChannels;
}

// ------------------------------------------------ resampling
// Float frames of `from` resampled into `to`, windowed sinc in fixed point.
void ResampleFloat(const float* from, LONGLONG fromLength, float* to, LONGLONG toLength, int channels) {
  // The weights depend only on the distance, so they are worked out once per call and then looked
  // up for each output sample and tap.
  std::vector<int> weights(static_cast<size_t>(kDistanceMax - kDistanceMin + 1));
  for (LONGLONG d = kDistanceMin; d <= kDistanceMax; ++d) weights[static_cast<size_t>(d - kDistanceMin)] = ResampleWeight(d);
  // The output is built up by adding, so it has to start at zero.
  std::memset(to, 0, static_cast<size_t>(toLength * channels) * sizeof(float));
  // Weights are fixed point with 16384 standing for 1.0; this factor is 1/16384.
  constexpr float kScale = 0.000061035156f;
  for (LONGLONG k = 0; k < toLength; ++k) {
    // Finds output sample k in the source as whole sample i plus f/128, in 128 bits so that long
    // sounds do not overflow. Stretching 100 samples to 200, k = 3 gives 300 / 200: i = 1, rest
    // 100, f = 64, which is halfway between samples 1 and 2. toLength must be above 0.
    const auto position = static_cast<unsigned __int128>(k) * static_cast<unsigned __int128>(fromLength);
    const auto i = static_cast<LONGLONG>(position / static_cast<unsigned __int128>(toLength));
    const auto rest = static_cast<LONGLONG>(position % static_cast<unsigned __int128>(toLength));
    const auto f = static_cast<LONGLONG>(static_cast<unsigned __int128>(rest) * 128 / static_cast<unsigned __int128>(toLength));
    // With a fraction the window starts one sample later, so both sides have 64 taps; with f = 0
    // sample i is the centre and has 64 on either side. Taps beyond the ends of the source are
    // dropped, which counts them as silence.
    LONGLONG first = (f != 0 ? i + 1 : i) - kTapReach, last = i + kTapReach;
    if (first < 0) first = 0;
    if (last > fromLength - 1) last = fromLength - 1;
    float* out = to + k * channels;
    for (LONGLONG u = first; u <= last; ++u) {
      const float w = static_cast<float>(weights[static_cast<size_t>((i - u) * 128 + f - kDistanceMin)]);
      for (int c = 0; c < channels; ++c) out[c] += w * from[u * channels + c] * kScale;
    }
  }
}

// A float work copy of a soft sound's format with another length.
int MakeFloatWork(const SOFTSOUND_HANDLE_DATA& like, LONGLONG count) {
  return MakeSoftSound(0, like.Format.nChannels, 32, static_cast<int>(like.Format.nSamplesPerSec), count, 1, -1, 0);
}

// Lets integer sounds use the float resampler: one work sound takes the source's length, the other
// the destination's. Both are freed whether or not the work succeeds, and the destination stays
// untouched if either could not be made.
int ResampleThroughFloat(SOFTSOUND_HANDLE_DATA* from, SOFTSOUND_HANDLE_DATA* to) {
  const int a = MakeFloatWork(*from, from->SampleNum), b = MakeFloatWork(*from, to->SampleNum);
  SOFTSOUND_HANDLE_DATA* fa = GetSoftSoundDataRecord(a);
  SOFTSOUND_HANDLE_DATA* fb = GetSoftSoundDataRecord(b);
  int result = -1;
  if (fa != nullptr && fb != nullptr) {
    IntToFloat(*from, *fa);
    ResampleFloat(static_cast<float*>(fa->Data), fa->SampleNum, static_cast<float*>(fb->Data), fb->SampleNum,
                  from->Format.nChannels);
    FloatToInt(*fb, *to);
    result = 0;
  }
  if (a != -1) FreeHandle(a);
  if (b != -1) FreeHandle(b);
  return result;
}

// ------------------------------------------------ pitch and speed
void DeleteWork(int* handles, int count) {
  // Slots still at -1 were never filled and are skipped, so the caller can pass the whole array
  // after a failure at any stage.
  for (int i = 0; i < count; ++i)
    if (handles[i] != -1) FreeHandle(handles[i]);
}

// A float work sound of trunc(length of h x rate) samples; -1 when that
// length comes to nothing or the sound cannot be made.
int MakeStretchWork(int h, double rate) {
  // h must be a live data sound, as the record is used without a test. The product is truncated,
  // so a short sound with a small rate can come to 0 samples, which gives -1.
  SOFTSOUND_HANDLE_DATA* s = GetSoftSoundDataRecord(h);
  const auto length = static_cast<LONGLONG>(static_cast<double>(s->SampleNum) * rate);
  return length > 0 ? MakeFloatWork(*s, length) : -1;
}

// One pitch pass: h stretched into the work sound, then resampled back into h.
void StretchAndResampleBack(int h, int work) {
  // The stretch changes the length, and resampling back to the old length shifts the pitch by the
  // same rate: 44100 samples stretched to 88200 and squeezed back sound an octave higher. h keeps
  // its length throughout.
  TimeStretchSoftSound(h, work);
  ResampleSoftSound(work, h);
}

// Raises the pitch of h by `rate`, in passes of 2 while it is above 2.
int RaisePitch(int h, double rate, int* work) {
  // A rate of 5 runs as 2, 2 and a last pass of 1.25, while exactly 2 needs only the last pass. As
  // h keeps its length, one work sound serves all the passes of 2. Rates below 1 skip the loop and
  // lower the pitch in the last pass. Work sounds stay in the array for the caller to free, on
  // failure too.
  while (rate > 2.0) {
    if (work[0] == -1 && (work[0] = MakeStretchWork(h, 2.0)) == -1) return -2;
    StretchAndResampleBack(h, work[0]);
    rate /= 2.0;
  }
  if ((work[1] = MakeStretchWork(h, rate)) == -1) return -3;
  StretchAndResampleBack(h, work[1]);
  return 0;
}

int LoadResult(int soundHandle, const SOUND_LOAD_PARAMS* params, int result, int bufferNum) {
  SOFTSOUND_HANDLE_DATA* r = GetSoftSoundDataRecord(result);
  if (r == nullptr) return -5;
  const LONGLONG bytes = r->SampleNum * r->Format.nBlockAlign;
  void* image = nullptr;
  int size = 0;
  // The wave image is sized with an int, so the byte count must fit with some room to spare before
  // it is cast.
  if (bytes > INT_MAX - 64 ||
      BuildWaveFileImage(&image, &size, &r->Format, sizeof(WAVEFORMATEX), r->Data, static_cast<int>(bytes)) != 0)
    return -6;
  // Works on a copy, so the caller's parameters stay as they were. The flags are cleared and the
  // rates set to 1 because the samples already carry the pitch and speed change, which must not be
  // applied twice.
  SOUND_LOAD_PARAMS p = *params;
  p.DataType = DX_SOUNDDATATYPE_MEMNOPRESS;
  p.PitchFlag = p.TimeStretchFlag = 0;
  p.PitchRate = p.TimeStretchRate = 1.0f;
  const int loaded = LoadSoundMemImageWithParams(&p, 0, soundHandle, image, size, bufferNum, -1, 0, 0);
  // The image is owned here and is freed whether or not the load succeeded.
  FreeTrackedMemory(image);
  return loaded != 0 ? -7 : 0;
}

// ------------------------------------------------ players
// Whether the play cursor stands in the window of one lead that ends at the
// write position, and how far into it.
bool CursorInWindow(const SOFTSOUND_HANDLE_DATA& s, int cursor, int* distance) {
  // Positions wrap around the buffer. With 1000 bytes, a lead of 100 and the write position at 50,
  // the window starts at 950; a cursor at 20 is then 70 bytes into it.
  int start = s.WritePosition - s.Lead;
  if (start < 0) start += s.BufferBytes;
  *distance = cursor - start;
  if (*distance < 0) *distance += s.BufferBytes;
  return *distance <= s.Lead;
}

// Whether the cursor moved past the end mark since the last look.
bool PassedEndMark(const SOFTSOUND_HANDLE_DATA& s, int cursor) {
  // Without a wrap the mark must lie after the last cursor and at or before the new one. After a
  // wrap, say from 900 to 50, marks at 950 and at 30 have been passed but one at 500 has not.
  if (s.LastCursor <= cursor) return s.LastCursor < s.EndMark && s.EndMark <= cursor;
  return s.EndMark > s.LastCursor || s.EndMark <= cursor;  // the cursor wrapped
}

void WriteRegion(SOFTSOUND_HANDLE_DATA* s, BYTE* at, int bytes, int* realLeft) {
  const int real = *realLeft < bytes ? *realLeft : bytes;
  if (real > 0) RingBuffer_Get(&s->Ring, at, real, 0);
  // What the ring could not supply is filled with silence, which is 127 for 8-bit samples and 0
  // otherwise, in line with the sample conversions.
  std::memset(at + real, s->Format.wBitsPerSample == 8 ? 127 : 0, static_cast<size_t>(bytes - real));
  *realLeft -= real;
}

void RefillPlayer(SOFTSOUND_HANDLE_DATA* s) {
  int play = 0, write = 0;
  if (GetSoundBufferPosition(&s->Buffer, &play, &write) != 0) return;
  // LastCursor moves on only while the mark has not just been passed, so that each look compares
  // against the previous one.
  if (s->EndMark != -1 && !s->EndReached && PassedEndMark(*s, play))
    s->EndReached = 1;
  else
    s->LastCursor = play;
  int distance = 0;
  // Nothing is written until the cursor comes within one lead of the write position.
  if (!CursorInWindow(*s, play, &distance)) return;
  const int align = s->Format.nBlockAlign;
  // Puts the write position about two leads ahead of the cursor. With a lead of 100 and the cursor
  // 70 into the window, the gap is 30 bytes; writing 170 makes it 200. Rounding down to whole
  // blocks keeps channels from being split.
  const int wanted = (s->Lead + distance) / align * align;
  int real = RingBuffer_GetDataLength(&s->Ring) / align * align;
  if (real > wanted) real = wanted;
  // Queued samples are written even if they fall short of the wanted amount, without padding. Only
  // an empty ring writes silence, over the whole wanted length.
  const int bytes = real > 0 ? real : wanted;
  // The first write of silence marks where the real samples end, and later silent writes leave
  // that mark in place. Once the cursor has passed it and new samples arrive, the mark is dropped
  // so that the next gap can be noted.
  if (real == 0 && s->EndMark == -1) {
    s->EndMark = s->WritePosition;
    s->LastCursor = play;
    s->EndReached = 0;
  } else if (real > 0 && s->EndReached) {
    s->EndMark = -1;
    s->LastCursor = 0;
    s->EndReached = 0;
  }
  void *first = nullptr, *second = nullptr;
  int firstBytes = 0, secondBytes = 0;
  // A stretch that runs past the end of the buffer comes back as two regions, the second one at
  // its start. `real` is counted down across both, so the ring is read on in order.
  if (LockSoundBuffer(&s->Buffer, s->WritePosition, bytes, &first, &firstBytes, &second, &secondBytes) != 0) return;
  WriteRegion(s, static_cast<BYTE*>(first), firstBytes, &real);
  if (second != nullptr) WriteRegion(s, static_cast<BYTE*>(second), secondBytes, &real);
  UnlockSoundBuffer(&s->Buffer, first, firstBytes, second, secondBytes);
  // Advances by the bytes actually locked and wraps at the buffer's end.
  s->WritePosition = (s->WritePosition + firstBytes + secondBytes) % s->BufferBytes;
}

bool PlayerHasOutput(SOFTSOUND_HANDLE_DATA* s) {
  return HasSoundBufferPlatformObject(&s->Buffer) || SoundSysData.Output.SelfMixing.load() != 0;
}

void PausePlayer(SOFTSOUND_HANDLE_DATA* s) {
  // The Paused test matters: a second pause would find the buffer already stopped and overwrite
  // WasPlaying, and the player would then stay silent on resume.
  if (!s->Playing || s->Paused || !PlayerHasOutput(s)) return;
  s->Paused = 1;
  s->WasPlaying = IsSoundBufferPlaying(&s->Buffer) == 1;
  if (s->WasPlaying) StopSoundBuffer(&s->Buffer);
}

void ResumePlayer(SOFTSOUND_HANDLE_DATA* s) {
  // Only a player that was sounding at the pause is started again, but Paused is cleared in any
  // case so that the next pause takes effect.
  if (s->Playing && s->Paused && s->WasPlaying) PlaySoundBuffer(&s->Buffer, s->Buffer.Loop);
  s->Paused = 0;
}

template <class Visit>
void ForEachPlayer(Visit visit) {
  // The next node is read after the visit, so the visitor must not unlink the player it is given.
  // Callers hold the SoftSound type lock.
  for (HandleListNode* n = SoundSysData.SoftPlayerFirst.Next; n != nullptr && n != &SoundSysData.SoftPlayerLast;
       n = n->Next)
    visit(static_cast<SOFTSOUND_HANDLE_DATA*>(n->Data));
}

}  // namespace

SOFTSOUND_HANDLE_DATA* GetSoftSoundRecord(int handle) {
  if (!SoundSysData.InitializeFlag) return nullptr;
  return reinterpret_cast<SOFTSOUND_HANDLE_DATA*>(GetHandleRecordOfType(handle, HANDLETYPE_SOFTSOUND));
}

// Gives only records whose samples can be read or written: players and sounds without memory come
// back as null, which spares the callers those tests.
SOFTSOUND_HANDLE_DATA* GetSoftSoundDataRecord(int handle) {
  SOFTSOUND_HANDLE_DATA* s = GetSoftSoundRecord(handle);
  return s != nullptr && !s->IsPlayer && s->Data != nullptr ? s : nullptr;
}

// Windowed sinc weight for a distance d in 1/128 of a sample, where 16384 stands for 1.0. The
// first factor is the sinc, with its limit of 16384 at d = 0, where the division would fail; the
// second is a raised cosine that fades the far taps.
int ResampleWeight(LONGLONG d) {
  const short* sine = SoundSysData.SinTable;
  // The double modulo turns a negative angle into a valid table index: d = -1 gives -256, which
  // becomes 65280.
  const LONGLONG b = d == 0 ? 16384 : static_cast<LONGLONG>(sine[((d * 256) % 65536 + 65536) % 65536]) * 16384 / (d * 402);
  const LONGLONG c = sine[((d * 65536 / 32896 + 16384) % 65536 + 65536) % 65536];
  return static_cast<int>(b * (c * 8192 / 16384 + 8192) / 16384);
}

// Expects a handle that holds no data yet, since Data is overwritten and not freed. On failure the
// handle is left to the caller, who frees it.
int AddSoftSoundData(int handle, int playerFlag, int channels, int bits, int rate, int floatFlag, DWORD countLow,
                     DWORD countHigh) {
  SOFTSOUND_HANDLE_DATA* s = GetSoftSoundRecord(handle);
  // The integer and float walks take one or two channels only.
  if (s == nullptr || (channels != 1 && channels != 2) || (!floatFlag && bits <= 0) || rate <= 0) return -1;
  s->Format = MakeFormat(channels, bits, rate, floatFlag);
  s->IsPlayer = playerFlag ? 1 : 0;
  if (playerFlag) return SetUpPlayer(s, handle);
  // The count arrives in two 32-bit halves: high 1 and low 0 make 4294967296 samples. A negative
  // count split by MakeSoftSound comes back negative here and is refused by SetUpWaveData.
  return SetUpWaveData(s, static_cast<LONGLONG>((static_cast<ULONGLONG>(countHigh) << 32) | countLow));
}

int MakeSoftSound(int playerFlag, int channels, int bits, int rate, LONGLONG sampleNum, int floatFlag,
                  int formatSource, int asyncFlag) {
  const int handle = AllocateSoftSoundHandle(asyncFlag);
  if (handle == -1) return -1;
  // When formatSource is given, its format replaces the four format arguments. A player cannot
  // serve as the source, because GetSoftSoundFormat refuses it.
  if (formatSource != -1 && GetSoftSoundFormat(formatSource, &channels, &bits, &rate, &floatFlag) != 0) {
    FreeHandle(handle);
    return -1;
  }
  const auto count = static_cast<ULONGLONG>(sampleNum);
  if (AddSoftSoundData(handle, playerFlag, channels, bits, rate, floatFlag, static_cast<DWORD>(count),
                       static_cast<DWORD>(count >> 32)) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

int MakeSoftSoundData(int channels, int bits, int rate, LONGLONG sampleNum, int floatFlag) {
  return MakeSoftSound(0, channels, bits, rate, sampleNum, floatFlag, -1, GetASyncLoadFlag());
}

int LoadSoftSound(const SOUND_LOAD_PARAMS* params, const WCHAR* path, const void* image, int size, int asyncFlag) {
  const int handle = AllocateSoftSoundHandle(asyncFlag);
  if (handle == -1) return -1;
  WCHAR full[kPathUnits];
  const bool fromFile = path != nullptr;
  if (fromFile && ConvertToFullPath(path, full, kPathUnits) < 0) std::char_traits<char16_t>::copy(full, path, 1);
  // A null path means that the sound comes from the memory image, with a negative size taken as 0.
  // The access functions chosen next and the close call further down must match the kind of stream
  // opened here.
  const DWORD_PTR stream = fromFile ? FileStream_Open(full[0] ? full : path, 0, 1, 0)
                                    : OpenMemStream(image, static_cast<size_t>(size > 0 ? size : 0));
  const StreamAccessFunctions functions = fromFile ? GetFileStreamFunctions() : GetMemStreamFunctions();
  SOUND_CONVERTER c{};
  WAVEFORMATEX format{};
  void* pcm = nullptr;
  LONGLONG bytes = 0;
  int result = -1;
  if (stream == 0 || SoundConverter_Setup(&c, &functions, stream, params->ConvertSkipFlags, params->OggBytesPerSample,
                                          params->OggAltDecoder) != 0) {
    WriteLogUTF16LE(u"ソフトサウンド用の音声ファイルのＰＣＭへの変換に失敗しました");
  } else {
    if (SoundConverter_ConvertWhole(&c, &format, &pcm, &bytes) != 0)
      WriteLogUTF16LE(u"ソフトサウンド用の音声ファイルを格納するメモリ領域の確保に失敗しました");
    else if (format.nBlockAlign != 0) {
      // Counts whole blocks only: 1003 bytes in 4-byte blocks are 250 samples, and the last 3
      // bytes are not copied.
      const auto count = static_cast<ULONGLONG>(bytes / format.nBlockAlign);
      result = AddSoftSoundData(handle, 0, format.nChannels, format.wBitsPerSample,
                                static_cast<int>(format.nSamplesPerSec), IsFloat(format), static_cast<DWORD>(count),
                                static_cast<DWORD>(count >> 32));
      if (result == 0) std::memcpy(GetSoftSoundRecord(handle)->Data, pcm, static_cast<size_t>(count * format.nBlockAlign));
    }
    // Reached only after a successful setup, and whether or not the conversion worked.
    SoundConverter_Terminate(&c);
  }
  FreeTrackedMemory(pcm);
  if (stream != 0) fromFile ? FileStream_Close(stream) : MemStream_Close(stream);
  if (result != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

// Any output pointer may be null when the caller does not need that value.
int GetSoftSoundFormat(int handle, int* channels, int* bits, int* rate, int* floatFlag) {
  SOFTSOUND_HANDLE_DATA* s = GetSoftSoundRecord(handle);
  if (s == nullptr || s->IsPlayer) return -1;
  if (channels) *channels = s->Format.nChannels;
  if (bits) *bits = s->Format.wBitsPerSample;
  if (rate) *rate = static_cast<int>(s->Format.nSamplesPerSec);
  if (floatFlag) *floatFlag = IsFloat(s->Format) ? 1 : 0;
  return 0;
}

LONGLONG GetSoftSoundSampleCount(int handle) {
  SOFTSOUND_HANDLE_DATA* s = GetSoftSoundRecord(handle);
  return s == nullptr || s->IsPlayer ? -1 : s->SampleNum;
}

int CopySoftSoundData(int source, int destination) {
  SOFTSOUND_HANDLE_DATA* a = GetSoftSoundDataRecord(source);
  SOFTSOUND_HANDLE_DATA* b = GetSoftSoundDataRecord(destination);
  // Equal counts, channels, bits and format tags mean equal byte sizes, which is what lets the
  // copy go ahead in one piece. The sample rates may differ.
  if (a == nullptr || b == nullptr || a->SampleNum != b->SampleNum || a->Format.nChannels != b->Format.nChannels ||
      a->Format.wBitsPerSample != b->Format.wBitsPerSample || a->Format.wFormatTag != b->Format.wFormatTag)
    return -1;
  std::memcpy(b->Data, a->Data, static_cast<size_t>(a->SampleNum * a->Format.nBlockAlign));
  return 0;
}

int ConvertSoftSoundIntToFloat(int source, int destination) {
  SOFTSOUND_HANDLE_DATA* from = GetSoftSoundDataRecord(source);
  SOFTSOUND_HANDLE_DATA* to = GetSoftSoundDataRecord(destination);
  if (!ConvertiblePair(from, to)) return -1;
  IntToFloat(*from, *to);
  return 0;
}

int ConvertSoftSoundFloatToInt(int source, int destination) {
  SOFTSOUND_HANDLE_DATA* from = GetSoftSoundDataRecord(source);
  SOFTSOUND_HANDLE_DATA* to = GetSoftSoundDataRecord(destination);
  // The arguments are turned round because ConvertiblePair takes the integer sound first, and here
  // that is the destination.
  if (!ConvertiblePair(to, from)) return -1;
  FloatToInt(*from, *to);
  return 0;
}

// Fits the source into the destination's length at an unchanged sample rate, so speed and pitch
// shift together. Equal lengths are refused, as are empty sounds, which would lead to a division
// by zero.
int ResampleSoftSound(int source, int destination) {
  SOFTSOUND_HANDLE_DATA* from = GetSoftSoundDataRecord(source);
  SOFTSOUND_HANDLE_DATA* to = GetSoftSoundDataRecord(destination);
  if (from == nullptr || to == nullptr || from->SampleNum == to->SampleNum || from->SampleNum <= 0 ||
      to->SampleNum <= 0 || from->Format.wFormatTag != to->Format.wFormatTag ||
      from->Format.nChannels != to->Format.nChannels || from->Format.nSamplesPerSec != to->Format.nSamplesPerSec ||
      from->Format.wBitsPerSample != to->Format.wBitsPerSample)
    return -1;
  if (IsFloat(from->Format)) {
    ResampleFloat(static_cast<float*>(from->Data), from->SampleNum, static_cast<float*>(to->Data), to->SampleNum,
                  from->Format.nChannels);
    return 0;
  }
  return IntegerBits(from->Format) ? ResampleThroughFloat(from, to) : -1;
}

// Changes pitch first and length second, on a float copy, so the given soft sound stays as it was.
// Returns 0 or a code for the stage that failed: -1 for the copy, -2 and -3 for pitch, -4 for the
// stretch, -5 to -7 for loading the result.
int ConvertSoundPitchAndTime(int soundHandle, const SOUND_LOAD_PARAMS* params, int softSound, int bufferNum, int) {
  SOFTSOUND_HANDLE_DATA* soft = GetSoftSoundDataRecord(softSound);
  if (soft == nullptr) return -1;
  // Slot 0 holds the passes of 2, slot 1 the last pitch pass, slot 2 the stretched result and slot
  // 3 the float copy. DeleteWork frees them all on either way out.
  int work[4] = {-1, -1, -1, -1};
  const int h = work[3] = MakeFloatWork(*soft, soft->SampleNum);
  if (h == -1 || (IsFloat(soft->Format) ? CopySoftSoundData(softSound, h) : ConvertSoftSoundIntToFloat(softSound, h)) != 0) {
    DeleteWork(work, 4);
    return -1;
  }
  int result = 0, final = h;
  if (params->PitchFlag) result = RaisePitch(h, params->PitchRate, work);
  if (result == 0 && params->TimeStretchFlag) {
    // The rate multiplies the length: 2.0 makes the sound twice as long. From here on `final`
    // names the stretched sound instead of h.
    if ((work[2] = MakeStretchWork(h, params->TimeStretchRate)) == -1)
      result = -4;
    else
      TimeStretchSoftSound(h, final = work[2]);
  }
  if (result == 0) result = LoadResult(soundHandle, params, final, bufferNum);
  DeleteWork(work, 4);
  return result;
}

int DeleteSoftSoundHandle(int handle) {
  SOFTSOUND_HANDLE_DATA* s = GetSoftSoundRecord(handle);
  // Players are refused here, so this call frees wave data only.
  if (s == nullptr || s->IsPlayer) return -1;
  return FreeHandle(handle);
}

// IsPlayer decides what is released: a player's ring, sound buffer and list node, or the wave
// memory of a data sound. It must therefore keep the value AddSoftSoundData gave it.
int EndSoftSoundHandle(HandleHeader* record) {
  auto* s = reinterpret_cast<SOFTSOUND_HANDLE_DATA*>(record);
  if (s->IsPlayer) {
    RingBuffer_Terminate(&s->Ring);
    ReleaseSoundBuffer(&s->Buffer);
    SubHandleListNode(&s->PlayerNode);
  } else {
    FreeTrackedMemory(s->Data);
    s->Data = nullptr;
  }
  return 0;
}

int ProcessSoftSoundPlayers() {
  if (!IsSoundOutputStarted()) return -1;
  // SetUpPlayer links new players under this same lock, so the list does not gain a node in the
  // middle of the walk.
  LibCriticalSection_Enter(&SoftSoundTypeLock(), kSource, __LINE__);
  ForEachPlayer([](SOFTSOUND_HANDLE_DATA* s) {
    if (s->Playing && SoundSysData.InitializeFlag) RefillPlayer(s);
  });
  LibCriticalSection_Leave(&SoftSoundTypeLock());
  return 0;
}

int PauseAllSoftSoundPlayers(int pause) {
  if (!IsSoundOutputStarted()) return -1;
  LibCriticalSection_Enter(&SoftSoundTypeLock(), kSource, __LINE__);
  // Nonzero pauses and 0 resumes. Each player remembers for itself whether it was sounding, so
  // repeated calls of the same kind do no harm.
  ForEachPlayer([pause](SOFTSOUND_HANDLE_DATA* s) { pause ? PausePlayer(s) : ResumePlayer(s); });
  LibCriticalSection_Leave(&SoftSoundTypeLock());
  return 0;
}

}  // namespace ViRer
