// Stream sounds: a ring buffer kept filled ahead of its play cursor from up
// to three sources, with repeat counts, a loop area, positions across loop
// jumps, seeking, and the conversion of a normal sound into a stream.
#include <cstring>

#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Runs a stream sound in two halves: source converters decode into a locked part of a ring buffer,
// and the buffer's cursor is turned back into a position in the sound. PrimeStreamSound rewinds
// the ring and sets Active, and only then does RefillStreamSound write. When a source runs out,
// AdvanceStreamSource picks what follows and notes the ring offset of a jump or of the end, which
// UpdateStreamPlayPosition and RefillStreamSound act on once the cursor gets there. CompCount
// counts decoded bytes and PlayPosition heard bytes, so the first runs ahead of the second.
// Refills, starts, stops and loop settings work under the sound type lock.
const char kSource[] = "VrSound_Stream.cpp";

// Methods holding this lock call others that take it again, such as SetStreamLoopStart,
// SeekStreamSound and StopStreamSound in turn, so the lock has to allow re-entry by the same
// thread.
struct TypeLockGuard {
  TypeLockGuard() { LibCriticalSection_Enter(&SoundTypeLock(), kSource, __LINE__); }
  ~TypeLockGuard() { LibCriticalSection_Leave(&SoundTypeLock()); }
};

// Whole blocks of `units`/`per` seconds of the format.
int BlocksOf(const WAVEFORMATEX& f, LONGLONG units, LONGLONG per) {
  // Rounds up to a whole block, so a fill never splits a sample frame. With 176400 bytes per
  // second and 4-byte blocks, an eighth of a second is 22050 bytes, which becomes 22052.
  const LONGLONG align = f.nBlockAlign;
  const LONGLONG bytes = static_cast<LONGLONG>(f.nAvgBytesPerSec) * units / per;
  return static_cast<int>(align * ((bytes + align - 1) / align));
}

// In 1/256 second: 12.75 s for a stream with a file source, 0.75 s otherwise. It is both the size
// of the first fill and the length of the window that RefillStreamSound tests.
int FirstFillUnits(const STREAM_DATA& st) { return st.FromFile ? 3264 : 192; }
// In 1/512 second, unlike the first fill: 12 s with a file source, 0.375 s otherwise.
int FillTargetUnits(const STREAM_DATA& st) { return st.FromFile ? 6144 : 192; }
int EighthSecond(const WAVEFORMATEX& f) { return BlocksOf(f, 1, 8); }

// The outer modulo is needed because % keeps the sign of a negative difference. In a ring of 1000,
// going from 900 to 100 gives -800, then 200. Equal offsets give 0, so a full turn looks like no
// movement.
int Forward(int from, int to, int ring) { return ((to - from) % ring + ring) % ring; }
// x lies in [from, to) going forward around the ring.
bool InSpan(int from, int to, int x, int ring) { return Forward(from, x, ring) < Forward(from, to, ring); }

// Bytes filled so far in both parts of the lock. Added to the write base, this is the ring offset
// of the next byte.
int Written(const LockedRegion& r) { return r.FirstWritten + r.SecondWritten; }

void LogAndFail(const char16_t* text) { WriteLogUTF16LE(text); }

// Puts the stream back at the start of its first source. Clearing Active makes the next
// PrimeStreamSound rewind the ring and seek the converter again.
void ClearPlayState(STREAM_DATA& st) {
  st.EndReached = 0;
  st.LoopJumpPending = 0;
  st.CompCount = 0;
  st.PlayPosition = 0;
  st.SourcePlayNow = 0;
  st.LoopCount = 0;
  st.Active = 0;
}

// 13 s with a file source, 1 s otherwise. Either way that is a quarter second more than the first
// fill, the slack that keeps the writer from catching the cursor from behind.
int StreamRingBytes(const WAVEFORMATEX& f, int fromFile) { return BlocksOf(f, fromFile ? 3328 : 256, 256); }

// State of one refill. The counts in region start at 0 at ring offset writeBase, and cursor is the
// play cursor read when the refill began.
struct FillContext {
  SOUND_HANDLE_DATA* s;
  SOUNDBUFFER* b;
  LockedRegion region;
  int writeBase;
  int cursor;
};

// Chooses what follows when the current source has no more data or has reached its loop start
// limit, then seeks the chosen converter. Returns -1 when the move would need a second loop jump
// while one is still unheard, since only one can be recorded; the caller then tries again at a
// later refill.
int AdvanceStreamSource(FillContext& c) {
  STREAM_DATA& st = c.s->Stream;
  const int align = c.s->Format.nBlockAlign;
  const int ring = st.SoundBufferSize;
  STREAM_SOURCE& src = st.Sources[st.SourcePlayNow];
  ++st.LoopCount;
  const int afterWritten = (c.writeBase + Written(c.region)) % ring;
  // A low byte of 255 marks a loop area: decoding goes on at LoopSamplePosition without end, until
  // FinishFlag turns this branch off.
  if (!st.FinishFlag && (src.LoopNum & 0xFF) == 255) {
    if (st.LoopJumpPending) return -1;
    st.CompCount = src.LoopSamplePosition * align;
    st.LoopAfterPosition = st.CompCount;
    st.LoopJumpPending = 1;
    // The ring offset where the data after the jump begins. UpdateStreamPlayPosition switches to
    // LoopAfterPosition when the cursor passes it.
    st.LoopCursor = afterWritten;
  } else if (st.FinishFlag || st.LoopCount > static_cast<signed char>(src.LoopNum & 0xFF)) {
    // Tested before SourcePlayNow changes, so a refused wrap to the first source leaves the stream
    // on its last source.
    if (st.SourcePlayNow == st.SourceNum - 1 && st.PlayType == DX_PLAYTYPE_LOOP && st.LoopJumpPending) return -1;
    st.LoopCount = 0;
    if (++st.SourcePlayNow >= st.SourceNum) {
      st.AllDone = 1;
      if (st.PlayType == DX_PLAYTYPE_LOOP) {
        st.SourcePlayNow = 0;
        st.LoopAfterPosition = 0;
        st.LoopJumpPending = 1;
        st.LoopCursor = afterWritten;
      } else {
        st.SourcePlayNow = st.SourceNum - 1;
        st.EndReached = 1;
        // The sound's data ends at this offset. RefillStreamSound stops the buffer once the cursor
        // has left the span from EndCursor to EndMark, and the silence covers the time until a
        // refill notices.
        st.EndMark = afterWritten;
        st.EndCursor = c.cursor;
        FillStreamSilence(c.s, &c.region, EighthSecond(c.s->Format));
        return 0;
      }
    }
    st.CompCount = 0;
  } else {
    // Another pass of the same source. With a LoopNum of 2, LoopCount reaches 1 and 2 here and 3
    // moves on, so the source is heard three times. No jump is recorded, so PlayPosition keeps
    // counting up over the passes.
    st.CompCount = 0;
  }
  // CompCount is in bytes and the converter seeks in samples. It is 0 here except after a jump
  // into a loop area.
  SoundConverter_SeekSample(&st.Sources[st.SourcePlayNow].Converter, st.CompCount / align);
  return 0;
}

// Fills up to amount bytes, crossing from source to source as they run out. It may write less, so
// the caller goes by the region's counts.
void FillFromSources(FillContext& c, int amount) {
  STREAM_DATA& st = c.s->Stream;
  const int align = c.s->Format.nBlockAlign;
  int want = amount;
  // The guard ends the loop after 64 rounds, which matters when sources keep ending without giving
  // a byte.
  for (int guard = 0; want > 0 && !st.EndReached && guard < 64; ++guard) {
    STREAM_SOURCE& src = st.Sources[st.SourcePlayNow];
    int chunk = want;
    bool limit = false;
    if (src.LoopStartSamplePosition >= 0) {
      // LoopStartSamplePosition is where decoding stops and the jump is made; LoopSamplePosition
      // is where it lands. With the limit at sample 1000, 4-byte blocks and 3900 bytes decoded,
      // only 100 more are taken. Past the limit nothing is taken, and the source is advanced at
      // once.
      const LONGLONG left = src.LoopStartSamplePosition * align - st.CompCount;
      if (left <= chunk) {
        chunk = left > 0 ? static_cast<int>(left) : 0;
        limit = true;
      }
    }
    const int got = chunk > 0 ? FillLockedRegionFromConverter(&c.region, &src.Converter, chunk) : 0;
    st.CompCount += got;
    want -= got;
    if (got == 0) {
      // No data from a converter that is neither at its end nor at the limit is not treated as the
      // end of the source; the next refill asks again.
      if (!(SoundConverter_IsEnd(&src.Converter) || limit) || AdvanceStreamSource(c) == -1) return;
      continue;
    }
    if (limit && got == chunk) return;  // at the loop start: the next refill jumps
  }
}

SOUND_HANDLE_DATA* StreamRecord(int handle, int asyncFlag) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle, asyncFlag);
  return s != nullptr && s->Type == SOUNDTYPE_STREAM ? s : nullptr;
}

}  // namespace

// Writes quiet after what the region already holds, in the first part and then the second, and
// returns the bytes written, which are fewer than asked when the lock has no room left. 8-bit
// samples are unsigned, so their quiet level lies mid-range and not at 0.
int FillStreamSilence(SOUND_HANDLE_DATA* s, LockedRegion* r, int bytes) {
  const int value = s->Format.wBitsPerSample == 8 ? 127 : 0;
  int total = 0;
  const int first = std::min(bytes, r->FirstFree);
  std::memset(r->First + r->FirstWritten, value, static_cast<size_t>(first > 0 ? first : 0));
  if (first > 0) {
    r->FirstWritten += first;
    r->FirstFree -= first;
    total += first;
  }
  const int second = std::min(bytes - total, r->SecondFree);
  if (second > 0) {
    std::memset(r->Second + r->SecondWritten, value, static_cast<size_t>(second));
    r->SecondWritten += second;
    r->SecondFree -= second;
    total += second;
  }
  return total;
}

// Finds the buffer a handle plays through: its own, or the ring of its BaseHandle. One handle at a
// time may use a ring. If another has it, takeOver stops that one, and without takeOver the call
// fails. A free ring is claimed even when takeOver is 0.
int GetStreamPlayBuffer(int handle, SOUND_HANDLE_DATA* s, SOUNDBUFFER** buffer, int takeOver) {
  if (s->Type != SOUNDTYPE_STREAM) {
    *buffer = &s->Buffer[0];
    return s->Buffer[0].Valid ? 0 : -1;
  }
  SOUND_HANDLE_DATA* owner = s;
  if (s->Stream.BaseHandle != -1) owner = GetSoundRecord(s->Stream.BaseHandle, 1);
  if (owner == nullptr || !owner->Buffer[0].Valid) return -1;
  const int user = owner->Stream.BufferUser;
  if (user != -1 && user != handle) {
    if (!takeOver) return -1;
    StopStreamSound(user, 0);
  }
  owner->Stream.BufferUser = handle;
  *buffer = &owner->Buffer[0];
  return 0;
}

// Reads the stream from its start into a new block that the caller must free with
// FreeTrackedMemory. An empty stream still gets a block of 1 byte, and size is what was really
// read, which can be less than the length.
int ReadWholeStream(const StreamAccessFunctions* f, DWORD_PTR stream, void** data, int* size) {
  f->Seek(stream, 0, 2);
  const LONGLONG length = f->Tell(stream);
  f->Seek(stream, 0, 0);
  if (length < 0 || length > 0x7FFFFFFF) return -1;
  void* buffer = AllocTrackedMemory(static_cast<size_t>(length > 0 ? length : 1), kSource, __LINE__);
  if (buffer == nullptr) {
    WriteLogUTF16LE(u"ストリームの読み込みに必要なメモリの確保に失敗しました");
    return -1;
  }
  const size_t got = f->Read(buffer, 1, static_cast<size_t>(length), stream);
  *data = buffer;
  *size = static_cast<int>(got);
  return 0;
}

namespace {

// Sets up the source's converter over its own memory image (types 0 and 2)
// or over the caller's stream (type 3).
int SetupSource(const SOUND_LOAD_PARAMS* p, STREAM_SOURCE& src, const StreamAccessFunctions* f, DWORD_PTR stream,
                int dataType, int* closeCaller) {
  src.DataType = dataType;
  f->Seek(stream, 0, 0);
  // The converter goes on reading the caller's stream during play, so the caller must leave it
  // open. The other types work on a copy and let the caller close it.
  if (dataType == DX_SOUNDDATATYPE_FILE) {
    src.Functions = *f;
    src.Stream = stream;
    *closeCaller = 0;
    if (SoundConverter_Setup(&src.Converter, f, stream, p->ConvertSkipFlags, p->OggBytesPerSample, p->OggAltDecoder) !=
        0) {
      WriteLogUTF16LE(u"音声データのオープンに失敗しました");
      return -1;
    }
    return 0;
  }
  *closeCaller = 1;
  void* data = nullptr;
  int size = 0;
  if (ReadWholeStream(f, stream, &data, &size) != 0) {
    WriteLogUTF16LE(u"音声データの読み込みに失敗しました");
    return -1;
  }
  // Decodes the whole sound now and wraps the PCM in a wave image, so later refills only read
  // plain samples from memory.
  if (dataType == DX_SOUNDDATATYPE_MEMNOPRESS) {
    SOUND_CONVERTER whole{};
    DWORD_PTR ms = OpenMemStream(data, static_cast<size_t>(size));
    const StreamAccessFunctions mf = GetMemStreamFunctions();
    void* pcm = nullptr;
    LONGLONG pcmBytes = 0;
    WAVEFORMATEX format{};
    const bool ok =
        ms && SoundConverter_Setup(&whole, &mf, ms, p->ConvertSkipFlags, p->OggBytesPerSample, p->OggAltDecoder) == 0 &&
        SoundConverter_ConvertWhole(&whole, &format, &pcm, &pcmBytes) == 0;
    // The order matters: the converter reads the memory stream, and that reads data, so they are
    // released in that sequence.
    SoundConverter_Terminate(&whole);
    if (ms) MemStream_Close(ms);
    FreeTrackedMemory(data);
    data = nullptr;
    // The image builder takes its size as an int, so longer PCM is refused before the cast.
    if (!ok || pcmBytes > 0x7FFFFFFF ||
        BuildWaveFileImage(&data, &size, &format, 18, pcm, static_cast<int>(pcmBytes)) != 0) {
      FreeTrackedMemory(pcm);
      WriteLogUTF16LE(u"音声データの変換に失敗しました");
      return -1;
    }
    FreeTrackedMemory(pcm);
  }
  src.FileImage = data;
  src.FileImageSize = size;
  src.Functions = GetMemStreamFunctions();
  src.Stream = OpenMemStream(data, static_cast<size_t>(size));
  if (src.Stream == 0 || SoundConverter_Setup(&src.Converter, &src.Functions, src.Stream, p->ConvertSkipFlags,
                                              p->OggBytesPerSample, p->OggAltDecoder) != 0) {
    if (src.Stream) MemStream_Close(src.Stream);
    FreeTrackedMemory(data);
    src.FileImage = nullptr;
    WriteLogUTF16LE(u"音声データのオープンに失敗しました");
    return -1;
  }
  return 0;
}

// Undoes SetupSource for a source not yet counted in SourceNum. A file stream is left open,
// because the caller closes it when the add fails.
void ReleaseSource(STREAM_SOURCE& src) {
  SoundConverter_Terminate(&src.Converter);
  if (src.DataType != DX_SOUNDDATATYPE_FILE && src.Stream) MemStream_Close(src.Stream);
  FreeTrackedMemory(src.FileImage);
  src.FileImage = nullptr;
  src.Stream = 0;
}

}  // namespace

// Adds one source to a stream, or makes the handle a stream with its first one. The first source
// fixes the format and creates the ring. On failure the stream stays the caller's to close;
// closeCaller counts only on success.
int AddSreamSound(const SOUND_LOAD_PARAMS* p, const StreamAccessFunctions* f, DWORD_PTR stream, int repeat, int handle,
                  int dataType, int* closeCaller, int baseHandle, int asyncFlag) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle, asyncFlag);
  if (s == nullptr) return -1;
  STREAM_DATA& st = s->Stream;
  if (st.SourceNum > 0) {
    if (s->Type != SOUNDTYPE_STREAM) {
      LogAndFail(u"ストリーム風サウンドではないサウンドデータが渡されました in AddSreamSound\n");
      return -1;
    }
    if (IsSoundBufferPlaying(&s->Buffer[0]) == 1) {
      LogAndFail(u"既に再生中のストリームサウンドデータにデータを追加しようとしました\n");
      return -1;
    }
    if (st.SourceNum >= STREAM_SOURCE_USE_MAX) {
      LogAndFail(u"ストリーム風サウンドの制御データ領域がいっぱいです\n");
      return -1;
    }
  }
  STREAM_SOURCE& src = st.Sources[st.SourceNum];
  // Clears what a failed earlier add may have left in this slot, as SourceNum grows only on
  // success.
  std::memset(static_cast<void*>(&src), 0, sizeof(src));
  src.LoopStartSamplePosition = -1;
  int closeFlag = 1;
  if (SetupSource(p, src, f, stream, dataType, &closeFlag) != 0) return -1;
  if (closeCaller) *closeCaller = closeFlag;
  WAVEFORMATEX format{};
  SoundConverter_GetOutputFormat(&src.Converter, &format);
  if (st.SourceNum > 0) {
    // All sources feed one ring, so the formats must match byte for byte. A 44100 Hz source cannot
    // follow a 48000 Hz one.
    if (std::memcmp(&format, &s->Format, sizeof(format)) != 0) {
      ReleaseSource(src);
      LogAndFail(u"フォーマットの違う音声データは同時に使うことは出来ません");
      return -1;
    }
  } else {
    s->Format = format;
    // Set before the ring size is worked out, which depends on it: 13 s for a file, 1 s for
    // memory.
    if (dataType == DX_SOUNDDATATYPE_FILE) st.FromFile = 1;
    (void)baseHandle;  // every load passes -1: each stream has its own ring
    st.SoundBufferSize = StreamRingBytes(format, st.FromFile);
    if (CreateSoundHandleBuffers(&format, st.SoundBufferSize, SOUNDTYPE_STREAM, 1, handle, -1, asyncFlag) != 0) {
      ReleaseSource(src);
      return -1;
    }
    s->Frequency = static_cast<int>(format.nSamplesPerSec);
    st.BaseHandle = -1;
    st.SharerCount = 0;
    st.BufferUser = -1;
    st.DeleteDeferred = 0;
  }
  if (dataType == DX_SOUNDDATATYPE_FILE) st.FromFile = 1;
  src.LoopNum = repeat;
  ++st.SourceNum;
  st.TotalSample = 0;
  // One pass of each source, summed anew on every add; repeats are not counted.
  for (int i = 0; i < st.SourceNum; ++i)
    st.TotalSample += SoundConverter_GetTotalSize(&st.Sources[i].Converter) / s->Format.nBlockAlign;
  return 0;
}

int AddStreamSourceFromFile(const SOUND_LOAD_PARAMS* p, const WCHAR* path, int repeat, int handle, int dataType,
                            int baseHandle, int asyncFlag) {
  const DWORD_PTR file = FileStream_Open(path, 0, 1, 0);
  if (file == 0) {
    WriteLogFmtUTF16LE(u"Sound File Open Error : %s", path);
    return -1;
  }
  const StreamAccessFunctions f = GetFileStreamFunctions();
  int closeCaller = 1;
  if (AddSreamSound(p, &f, file, repeat, handle, dataType, &closeCaller, baseHandle, asyncFlag) != 0) {
    FileStream_Close(file);
    WriteLogFmtUTF16LE(u"Sound File Setup Error : %s", path);
    return -1;
  }
  if (closeCaller) FileStream_Close(file);
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle, asyncFlag);
  // Marks the source just added, so that EndStreamSoundHandle closes the file with it.
  s->Stream.OpenedByLibrary[s->Stream.SourceNum - 1] = 1;
  return 0;
}

int AddStreamSourceFromMemImage(const SOUND_LOAD_PARAMS* p, const void* image, int size, int repeat, int handle,
                                int dataType, int baseHandle, int asyncFlag) {
  const DWORD_PTR ms = OpenMemStream(image, static_cast<size_t>(size));
  if (ms == 0) {
    WriteLogUTF16LE(u"ＷＡＶファイルのストリームイメージハンドルの作成に失敗しました \n");
    return -1;
  }
  const StreamAccessFunctions f = GetMemStreamFunctions();
  int closeCaller = 1;
  // A file-type source would keep reading ms, which is closed below. The memory type copies the
  // image instead, so the caller may free its own once this returns.
  const int type = dataType == DX_SOUNDDATATYPE_FILE ? DX_SOUNDDATATYPE_MEMPRESS : dataType;
  const int result = AddSreamSound(p, &f, ms, repeat, handle, type, &closeCaller, baseHandle, asyncFlag);
  MemStream_Close(ms);
  if (result != 0) {
    WriteLogUTF16LE(u"ＷＡＶファイルのストリームイメージのセットアップに失敗しました \n");
    return -1;
  }
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle, asyncFlag);
  s->Stream.OpenedByLibrary[s->Stream.SourceNum - 1] = 1;
  return 0;
}

// The buffers and the shared PCM of a normal sound.
void ReleaseNormalSoundBody(SOUND_HANDLE_DATA* s) {
  for (int i = 0; i < s->BufferNum; ++i)
    if (s->Buffer[i].Valid) ReleaseSoundBuffer(&s->Buffer[i]);
  // Several sounds can share one PCM block; the last holder frees both the block and its counter.
  if (s->PcmRefCount != nullptr && --*s->PcmRefCount == 0) {
    FreeTrackedMemory(s->Pcm);
    FreeTrackedMemory(s->PcmRefCount);
  }
  s->Pcm = nullptr;
  s->PcmRefCount = nullptr;
  s->BufferNum = 0;
}

// Returns 1 and only marks the handle when others still play through its ring, 0 when the stream
// has been released. The node leaves the stream list under StreamLock before any source is torn
// down.
int EndStreamSoundHandle(SOUND_HANDLE_DATA* s) {
  STREAM_DATA& st = s->Stream;
  if (st.SharerCount > 0) {
    st.DeleteDeferred = 1;
    return 1;
  }
  LibCriticalSection_Enter(&SoundSysData.StreamLock, kSource, __LINE__);
  if (st.StreamNode.Next != nullptr) SubHandleListNode(&st.StreamNode);
  st.StreamNode.Next = st.StreamNode.Prev = nullptr;
  LibCriticalSection_Leave(&SoundSysData.StreamLock);
  for (int i = 0; i < st.SourceNum; ++i) {
    STREAM_SOURCE& src = st.Sources[i];
    SoundConverter_Terminate(&src.Converter);
    // Files the library opened itself are closed here; a file stream passed in by a caller is not.
    if (src.DataType == DX_SOUNDDATATYPE_FILE && st.OpenedByLibrary[i])
      FileStream_Close(src.Stream);
    else if (src.DataType != DX_SOUNDDATATYPE_FILE && src.Stream)
      MemStream_Close(src.Stream);
    FreeTrackedMemory(src.FileImage);
    src.FileImage = nullptr;
  }
  st.SourceNum = 0;
  if (s->Buffer[0].Valid) ReleaseSoundBuffer(&s->Buffer[0]);
  return 0;
}

// Readies an inactive stream to play from CompCount, which a seek may have set. An active stream
// is left as it is, so a stopped one keeps its ring and resumes where it was.
int PrimeStreamSound(int handle, int asyncFlag) {
  SOUND_HANDLE_DATA* s = StreamRecord(handle, asyncFlag);
  if (s == nullptr) return -1;
  STREAM_DATA& st = s->Stream;
  if (st.Active) return 0;
  SOUNDBUFFER* b = &s->Buffer[0];
  if (!asyncFlag && IsSoundBufferPlaying(b) == 1) return 0;
  SetSoundBufferPosition(b, 0);
  // Tells RefillStreamSound to start at offset 0 with the long first fill.
  st.SoundBufferWritePos = STREAM_WRITE_NOT_PRIMED;
  st.SoundBufferCompPos = -1;
  st.PrevCursor = 0;
  st.EndReached = 0;
  SoundConverter_SeekSample(&st.Sources[st.SourcePlayNow].Converter, st.CompCount / s->Format.nBlockAlign);
  {
    TypeLockGuard lock;
    // Has to come before the refill, which does nothing while Active is 0.
    st.Active = 1;
  }
  RefillStreamSound(handle, asyncFlag);
  return 0;
}

// Adds the distance the cursor has moved since the last call. Distances wrap at the ring size, so
// it must run at least once per turn of the ring or whole turns are lost. A cursor of -1 means to
// ask the buffer.
int UpdateStreamPlayPosition(int handle, int cursor, int asyncFlag) {
  SOUND_HANDLE_DATA* s = StreamRecord(handle, asyncFlag);
  if (s == nullptr) return 0;
  STREAM_DATA& st = s->Stream;
  SOUNDBUFFER* b = nullptr;
  if (GetStreamPlayBuffer(handle, s, &b, 0) != 0 || !st.Active) return 0;
  if (cursor == -1) GetSoundBufferPosition(b, &cursor, nullptr);
  if (cursor == st.PrevCursor) return 0;
  const int ring = st.SoundBufferSize;
  const int moved = Forward(st.PrevCursor, cursor, ring);
  // In a ring of 1000, with the cursor going from 900 to 100, the jump at 950 and
  // LoopAfterPosition 4000, the jump is 50 into a move of 200, so PlayPosition becomes 4000 + 150
  // = 4150.
  if (st.LoopJumpPending && Forward(st.PrevCursor, st.LoopCursor, ring) <= moved) {
    st.PlayPosition = st.LoopAfterPosition + Forward(st.LoopCursor, cursor, ring);
    st.LoopJumpPending = 0;
  } else {
    st.PlayPosition += moved;
  }
  st.PrevCursor = cursor;
  return 0;
}

// Decodes the next piece into the ring and moves the write position by what was really written.
// Returns -1 when the cursor is outside the window or the lock fails, and 0 otherwise, also when
// there is nothing to do.
int RefillStreamSound(int handle, int asyncFlag) {
  TypeLockGuard lock;
  SOUND_HANDLE_DATA* s = StreamRecord(handle, asyncFlag);
  if (s == nullptr) return 0;
  STREAM_DATA& st = s->Stream;
  SOUNDBUFFER* b = nullptr;
  if (GetStreamPlayBuffer(handle, s, &b, 0) != 0 || !st.Active) return 0;
  int cursor = 0;
  GetSoundBufferPosition(b, &cursor, nullptr);
  UpdateStreamPlayPosition(handle, cursor, asyncFlag);
  const WAVEFORMATEX& f = s->Format;
  const int ring = st.SoundBufferSize;
  const bool primed = st.SoundBufferWritePos != STREAM_WRITE_NOT_PRIMED;
  // The window runs from CompPos, one first fill behind the write position, up to the write
  // position. A cursor short of it means more than 12.75 s (or 0.75 s) is already waiting, so
  // nothing is written. This keeps the writer from overrunning data not yet heard.
  const bool inWindow = primed && InSpan(st.SoundBufferCompPos, st.SoundBufferWritePos, cursor, ring);
  FillContext c{s, b, {}, primed ? st.SoundBufferWritePos : 0, cursor};
  int amount = 0;
  if (st.EndReached) {
    // The cursor has passed the last real data, so the sound is over: stop, and go back to the
    // start for the next play.
    if (!InSpan(st.EndCursor, st.EndMark, cursor, ring)) {
      StopSoundBuffer(b);
      ClearPlayState(st);
      return 0;
    }
    if (!inWindow) return -1;
    amount = EighthSecond(f);
  } else if (IsSoundBufferPlaying(b) != 1) {
    // A stopped ring that is already filled keeps its contents for resuming.
    if (primed) return 0;
    amount = BlocksOf(f, FirstFillUnits(st), 256);
  } else {
    if (!inWindow) return -1;
    const LONGLONG ahead =
        static_cast<LONGLONG>(Forward(cursor, st.SoundBufferWritePos, ring)) * 512 / f.nAvgBytesPerSec;
    // Tops up to the target, or adds an eighth of a second when already there. For a memory stream
    // at 176400 bytes per second with 44100 waiting, ahead is 128 and (192 - 128) * 176400 / 512 =
    // 22050, cut to 22048 for 4-byte blocks. At most 12.875 s of 13 (or 0.875 of 1) is thus
    // waiting.
    amount = ahead < FillTargetUnits(st) ? static_cast<int>((FillTargetUnits(st) - ahead) * f.nAvgBytesPerSec / 512)
                                         : EighthSecond(f);
    amount -= amount % f.nBlockAlign;
  }
  if (amount <= 0) return 0;
  void *first = nullptr, *second = nullptr;
  int firstBytes = 0, secondBytes = 0;
  if (LockSoundBuffer(b, c.writeBase, amount, &first, &firstBytes, &second, &secondBytes) != 0) return -1;
  // A range that crosses the end of the ring comes back as two parts, filled in order.
  c.region = LockedRegion{static_cast<BYTE*>(first), static_cast<BYTE*>(second), 0, 0, firstBytes, secondBytes};
  if (st.EndReached)
    FillStreamSilence(s, &c.region, amount);
  else
    FillFromSources(c, amount);
  UnlockSoundBuffer(b, first, firstBytes, second, secondBytes);
  // Moves by the bytes written, not by amount, so a fill cut short at a loop start is continued
  // from the exact byte.
  st.SoundBufferWritePos = (c.writeBase + Written(c.region)) % ring;
  const int window = BlocksOf(f, FirstFillUnits(st), 256);
  st.SoundBufferCompPos = st.SoundBufferWritePos - window;
  if (st.SoundBufferCompPos < 0) st.SoundBufferCompPos += ring;
  return 0;
}

// Starts the ring under the lock but waits outside it, since refills from another thread need the
// same lock. With DX_PLAYTYPE_NORMAL it returns when the sound ends, quitting is requested or the
// message pump reports non-zero.
int PlayStreamSound(int handle, int playType, int topFlag) {
  {
    TypeLockGuard lock;
    SOUND_HANDLE_DATA* s = StreamRecord(handle, 0);
    if (s == nullptr) return -1;
    SOUNDBUFFER* b = nullptr;
    if (PrepareStreamPlay(handle, s, playType, topFlag, &b) != 0) return -1;
    if (PlaySoundBuffer(b, 1) != 0) return -1;
    AddSoundToPlayingLists(s);
  }
  if (playType == DX_PLAYTYPE_NORMAL) {
    while (GetQuitRequestFlag() == 0 && IsStreamSoundPlaying(handle) == 1) {
      if (PumpWindowMessages() != 0) break;
      Thread_Sleep(1);
    }
  }
  return 0;
}

// Mode 1 does not stop anything: the sources play on to their end without further repeats or
// loops. Other modes stop the buffer now but leave Active set, so the position is kept.
int StopStreamSound(int handle, int mode) {
  TypeLockGuard lock;
  SOUND_HANDLE_DATA* s = StreamRecord(handle, 0);
  if (s == nullptr) return -1;
  // Done before the stop, so that the position heard so far is recorded.
  UpdateStreamPlayPosition(handle, -1, 0);
  SOUNDBUFFER* b = nullptr;
  if (GetStreamPlayBuffer(handle, s, &b, 0) != 0) return -1;
  STREAM_DATA& st = s->Stream;
  if (mode == 1) {
    st.FinishFlag = 1;
    if (st.PlayType == DX_PLAYTYPE_LOOP) st.PlayType = DX_PLAYTYPE_BACK;
    return 0;
  }
  if (st.BaseHandle != -1) {
    SOUND_HANDLE_DATA* base = GetSoundRecord(st.BaseHandle, 1);
    if (base) base->Stream.BufferUser = -1;
  }
  const int playing = IsSoundBufferPlaying(b);
  if (playing == -1) return -1;
  if (playing) StopSoundBuffer(b);
  s->PausedByDeactivation[0] = s->WasPlayingAtPause[0] = 0;
  return 0;
}

int IsStreamSoundPlaying(int handle) {
  TypeLockGuard lock;
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr) return 0;
  SOUNDBUFFER* b = nullptr;
  if (GetStreamPlayBuffer(handle, s, &b, 0) != 0) return 0;
  // While the sound is held because of deactivation the buffer is silent, so the state from before
  // the pause is reported.
  if (s->PausedByDeactivation[0]) return s->WasPlayingAtPause[0];
  return IsSoundBufferPlaying(b) != 0 ? 1 : 0;
}

// Moves to a byte position, rounded down to a whole block: 1003 with 4-byte blocks becomes 1000.
// Refused past the end or with more than one source. A playing sound is stopped first and started
// again even if the seek is refused.
int SeekStreamSound(LONGLONG bytes, int handle, int asyncFlag) {
  SOUND_HANDLE_DATA* s = StreamRecord(handle, asyncFlag);
  if (s == nullptr) return -1;
  const int wasPlaying = IsStreamSoundPlaying(handle);
  if (wasPlaying) StopStreamSound(handle, 0);
  int result = 0;
  {
    TypeLockGuard lock;
    STREAM_DATA& st = s->Stream;
    const LONGLONG sample = bytes / s->Format.nBlockAlign;
    if (bytes >= 0 && sample < st.TotalSample && st.SourceNum <= 1) {
      st.LoopCount = 0;
      st.LoopJumpPending = 0;
      st.SourcePlayNow = 0;
      // Makes the next PrimeStreamSound throw away the old ring data and seek the converter to
      // CompCount.
      st.Active = 0;
      st.EndReached = 0;
      st.PlayPosition = st.CompCount = sample * s->Format.nBlockAlign;
    } else {
      result = -1;
    }
  }
  if (wasPlaying) PlayStreamSound(handle, s->Stream.PlayType, 0);
  return result;
}

int SetStreamPlayTime(LONGLONG ms, int handle) {
  SOUND_HANDLE_DATA* s = StreamRecord(handle, 0);
  if (s == nullptr) return -1;
  return SeekStreamSound(MsToSamples(static_cast<int>(s->Format.nSamplesPerSec), ms) * s->Format.nBlockAlign, handle,
                         0);
}

LONGLONG GetStreamPlayPosition(int handle) {
  TypeLockGuard lock;
  SOUND_HANDLE_DATA* s = StreamRecord(handle, 0);
  if (s == nullptr) return -1;
  UpdateStreamPlayPosition(handle, -1, 0);
  return s->Stream.PlayPosition;
}

LONGLONG GetStreamPlayPositionTime(int handle) {
  SOUND_HANDLE_DATA* s = StreamRecord(handle, 0);
  if (s == nullptr) return -1;
  const LONGLONG pos = GetStreamPlayPosition(handle);
  const int rate = static_cast<int>(s->Format.nSamplesPerSec);
  const LONGLONG ms = SamplesToMs(rate, pos / s->Format.nBlockAlign);
  const LONGLONG total = SamplesToMs(rate, s->Stream.TotalSample);
  // PlayPosition keeps growing over finite repeats, while the total counts one pass, so the time
  // is capped at the total.
  return ms < total ? ms : total;
}

namespace {

// The record of a sound ready for a loop setting: a stream of one source.
SOUND_HANDLE_DATA* LoopTarget(int handle, int asyncFlag, const char16_t* manySources) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle, asyncFlag);
  if (s == nullptr) return nullptr;
  // Loop areas exist only in streams, so a normal sound is converted first, but not when called
  // with asyncFlag.
  if (s->Type != SOUNDTYPE_STREAM) {
    if (asyncFlag || ConvertToStreamSound(handle) != 0) return nullptr;
    s = GetSoundRecord(handle, asyncFlag);
    if (s == nullptr) return nullptr;
  }
  if (s->Stream.SourceNum >= 2) {
    WriteLogUTF16LE(manySources);
    return nullptr;
  }
  return s;
}

}  // namespace

// Sets the sample a loop jump lands on and makes the source loop endlessly; -1 takes both back.
// The last sample is the highest allowed, since a jump to the very end would have nothing to play.
int SetStreamLoopPoint(LONGLONG sample, int handle, int asyncFlag) {
  TypeLockGuard lock;
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle, asyncFlag);
  if (s == nullptr) return -1;
  if (sample != -1 && (sample < 0 || sample >= GetSoundHandleTotalSamples(handle))) return -1;
  if (sample == -1) {
    s->Stream.Sources[0].LoopSamplePosition = 0;
    s->Stream.Sources[0].LoopNum &= ~0xFF;
    return 0;
  }
  s = LoopTarget(handle, asyncFlag,
                 u"二つ以上の音声ファイルから作成されたサウンドハンドルにループポイントを指定する事は出来ません\n");
  if (s == nullptr) return -1;
  STREAM_SOURCE& src = s->Stream.Sources[0];
  src.LoopSamplePosition = sample;
  SoundConverter_SetPrerollSample(&src.Converter, sample);
  src.LoopNum = (src.LoopNum & ~0xFF) | 255;
  return 0;
}

// Sets the sample at which decoding leaves the source; -1 removes it. The total length itself is
// allowed. Without a loop point the limit simply acts as the end of the source.
int SetStreamLoopStart(LONGLONG sample, int handle, int asyncFlag) {
  TypeLockGuard lock;
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle, asyncFlag);
  if (s == nullptr) return -1;
  if (sample == -1) {
    if (s->Type == SOUNDTYPE_STREAM) s->Stream.Sources[0].LoopStartSamplePosition = -1;
    return 0;
  }
  if (sample < 0 || sample > GetSoundHandleTotalSamples(handle)) return -1;
  s = LoopTarget(handle, asyncFlag,
                 u"二つ以上の音声ファイルから作成されたサウンドハンドルにループ開始位置を指定する事は出来ません\n");
  if (s == nullptr) return -1;
  s->Stream.Sources[0].LoopStartSamplePosition = sample;
  // Data beyond the new limit is already in the ring. Seeking to the position being heard drops
  // it, and the following refills stop at the limit.
  if (s->Stream.CompCount > sample * s->Format.nBlockAlign) {
    UpdateStreamPlayPosition(handle, -1, asyncFlag);
    SeekStreamSound(s->Stream.PlayPosition, handle, asyncFlag);
  }
  return 0;
}

namespace {

// Moves the stream built in `from` into `to`, which keeps its handle, list
// memberships and volumes; `from` is left empty.
void MoveStreamBody(SOUND_HANDLE_DATA* from, SOUND_HANDLE_DATA* to) {
  LibCriticalSection_Enter(&SoundSysData.StreamLock, kSource, __LINE__);
  // The node must leave the list before the stream data is copied, and the new node joins after
  // the copy, which would otherwise overwrite its links. Holding StreamLock throughout hides the
  // half-moved state from others using that lock.
  SubHandleListNode(&from->Stream.StreamNode);
  std::memcpy(static_cast<void*>(to->Buffer), from->Buffer, sizeof(to->Buffer));
  to->BufferNum = from->BufferNum;
  to->Format = from->Format;
  to->Type = SOUNDTYPE_STREAM;
  std::memcpy(static_cast<void*>(&to->Stream), &from->Stream, sizeof(to->Stream));
  // The copied value could name the temporary handle, which is about to be freed.
  to->Stream.BufferUser = -1;
  to->PcmBytes = 0;
  to->LastPlayBuffer = 0;
  AddHandleListNode(&SoundSysData.StreamFirst, &to->Stream.StreamNode, to->Header.Handle, to);
  LibCriticalSection_Leave(&SoundSysData.StreamLock);
  // Both records now hold the same buffers and sources. Emptying this one leaves to as their only
  // owner when the temporary handle is freed.
  std::memset(static_cast<void*>(from->Buffer), 0, sizeof(from->Buffer));
  from->BufferNum = 0;
  from->Type = SOUNDTYPE_NORMAL;
  from->Stream.SourceNum = 0;
}

}  // namespace

// The stream is built in a second handle first; only when that worked does
// the sound give up its PCM and take the stream over, keeping its handle.
int ConvertToStreamSound(int handle) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
  if (s == nullptr || s->Type == SOUNDTYPE_STREAM) return s ? 0 : -1;
  void* image = nullptr;
  int size = 0;
  int temp = -1;
  // A copy, so setting the 3D flag does not change the module's own load settings.
  SOUND_LOAD_PARAMS p = SoundSysData.LoadSettings;
  p.Is3DSound = s->Is3DSound;
  bool ok = BuildWaveFileImage(&image, &size, &s->Format, 18, s->Pcm, s->PcmBytes) == 0;
  // Each step runs only if those before it worked, and temp stays -1 until a handle exists, which
  // the cleanup relies on.
  ok = ok && (temp = AllocateSoundHandle(s->Is3DSound, 0, 0)) != -1;
  ok = ok && AddStreamSourceFromMemImage(&p, image, size, 0, temp, DX_SOUNDDATATYPE_MEMNOPRESS, -1, 0) == 0;
  // The new source holds its own decoded copy, so the image can go whether or not the add worked.
  FreeTrackedMemory(image);
  if (!ok) {
    if (temp != -1) FreeHandle(temp);
    WriteLogUTF16LE(u"ストリームサウンドハンドルの作成に失敗しました\n");
    return -1;
  }
  // Read while the old buffers still exist; the stream takes these over below.
  const int volume = GetSoundHandleVolumeRaw(0, handle);
  const LONGLONG position = GetSoundHandlePlayPosition(handle);
  const int frequency = s->Frequency;
  const int pan = s->Pan;
  StopSoundHandle(handle, 0);
  ReleaseNormalSoundBody(s);
  MoveStreamBody(GetSoundRecord(temp), s);
  FreeHandle(temp);
  SetSoundHandleVolumeRaw(volume, handle);
  if (position > 0) SetSoundHandlePlayPosition(position, handle);
  // When the frequency equals the format's own rate, 0 is passed in its place.
  SetSoundHandleFrequency(frequency == static_cast<int>(s->Format.nSamplesPerSec) ? 0 : frequency, handle);
  SetSoundHandlePan(pan, handle);
  return 0;
}

}  // namespace ViRer
