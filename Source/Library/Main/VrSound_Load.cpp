// Loading sound files and file images into Sound handles: decoded whole into
// buffers, or as stream sounds, with loop areas from the settings, the file
// itself or a loop text file beside it.
#include <cstring>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"

namespace ViRer {

namespace {

// Turns sound files and file images into handles, either decoded to PCM before playback or fed as
// streams. The loaders take a local copy of the load settings, obtain a handle and pass both to a
// core routine, which may rewrite the data type and loop area in that copy as it learns more about
// the sound. A file to be held decoded is read to memory and then follows the same path as an
// image. Decoded sounds share their PCM between duplicates through a reference count, while a loop
// area or an oversized result sends the load down the stream path instead.
const char kSource[] = "VrSound_Load.cpp";
constexpr int kPathUnits = 3072 / 2;
// At most 240 units of a loop text are examined, so tags further into the file are not seen.
constexpr int kLoopTextUnits = 480 / 2;
constexpr int kStreamAboveSeconds = 180;
// Eighteen digits stay below 10^18, which fits a signed 64-bit value without overflow.
constexpr int kDigitsMax = 18;

// Two differing values mark an area as set; equal ones, such as 0 and 0, mean there is none.
bool AreaByTime(const SOUND_LOAD_PARAMS& p) { return p.LoopPointTime != p.LoopStartTime; }
bool AreaBySample(const SOUND_LOAD_PARAMS& p) { return p.LoopPointSample != p.LoopStartSample; }
bool HasLoopArea(const SOUND_LOAD_PARAMS& p) { return AreaByTime(p) || AreaBySample(p); }

// Times win over samples when both are set. The result is 0 on each path, so callers can return it
// directly as their own success.
int ApplyLoopArea(const SOUND_LOAD_PARAMS& p, int handle, int asyncFlag) {
  if (p.LoopIgnore) return 0;
  if (AreaByTime(p)) return SetSoundHandleLoopAreaTime(p.LoopPointTime, p.LoopStartTime, handle, asyncFlag), 0;
  if (AreaBySample(p)) SetSoundHandleLoopAreaSample(p.LoopPointSample, p.LoopStartSample, handle, asyncFlag);
  return 0;
}

// The source has to be attached before the handle can be primed, and the loop area comes last
// because it is set on the finished stream.
int StreamPath(SOUND_LOAD_PARAMS* p, int handle, const void* image, int size, int shareHandle, int asyncFlag) {
  if (AddStreamSourceFromMemImage(p, image, size, 0, handle, p->DataType, shareHandle, asyncFlag) != 0) return -1;
  PrimeStreamSound(handle, asyncFlag);
  return ApplyLoopArea(*p, handle, asyncFlag);
}

// Fills the buffers whose DataPresent flag is not yet 1 from the handle's PCM. A failure stops at
// once and leaves the earlier buffers marked as filled.
int CopyPcmIntoBuffers(SOUND_HANDLE_DATA* s) {
  for (int i = 0; i < s->BufferNum; ++i) {
    if (s->DataPresent[i] == 1) continue;
    void *first = nullptr, *second = nullptr;
    int firstBytes = 0, secondBytes = 0;
    if (LockSoundBuffer(&s->Buffer[i], 0, s->PcmBytes, &first, &firstBytes, &second, &secondBytes) != 0) {
      WriteLogUTF16LE(u"サウンドデータの転送に失敗しました_1");
      return -1;
    }
    std::memcpy(first, s->Pcm, static_cast<size_t>(firstBytes));
    // A locked range can come back in two pieces; the second one continues the PCM right where the
    // first stopped.
    if (second) std::memcpy(second, static_cast<BYTE*>(s->Pcm) + firstBytes, static_cast<size_t>(secondBytes));
    if (UnlockSoundBuffer(&s->Buffer[i], first, firstBytes, second, secondBytes) != 0) {
      WriteLogUTF16LE(u"サウンドデータの転送に失敗しました_2");
      return -1;
    }
    s->DataPresent[i] = 1;
  }
  return 0;
}

// Decodes a file image whole; the loop area the file carries is returned.
int DecodeWhole(const SOUND_LOAD_PARAMS& p, const void* image, int size, WAVEFORMATEX* format, void** pcm,
                LONGLONG* bytes, LONGLONG* loopStart, LONGLONG* loopEnd) {
  const DWORD_PTR ms = OpenMemStream(image, static_cast<size_t>(size));
  const StreamAccessFunctions f = GetMemStreamFunctions();
  SOUND_CONVERTER c{};
  if (ms == 0 || SoundConverter_Setup(&c, &f, ms, p.ConvertSkipFlags, p.OggBytesPerSample, p.OggAltDecoder) != 0) {
    // A nonzero stream here means that the converter setup failed, so the stream has to be closed
    // before leaving.
    if (ms) MemStream_Close(ms);
    WriteLogUTF16LE(u"音声ファイルのＰＣＭへの変換に失敗しました");
    return -1;
  }
  int result = SoundConverter_ConvertWhole(&c, format, pcm, bytes);
  if (result != 0) WriteLogUTF16LE(u"音声ファイルを格納するメモリ領域の確保に失敗しました");
  *loopStart = *loopEnd = -1;
  // The file's own area is asked for only when the settings hold none and looping is not ignored.
  // Otherwise both values stay -1, which the caller reads as no area.
  if (result == 0 && !HasLoopArea(p) && !p.LoopIgnore) SoundConverter_GetLoopArea(&c, loopStart, loopEnd);
  // The converter was set up on top of the memory stream, so it is ended before that stream is
  // closed.
  SoundConverter_Terminate(&c);
  MemStream_Close(ms);
  return result;
}

bool Digit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// Skips to "=", then to the first digit, and reads a bounded digit run.
int ReadValueAfter(const WCHAR* text, int units, int* at, LONGLONG* value) {
  int i = *at;
  while (i < units && text[i] != u'=') ++i;
  while (i < units && !Digit(text[i])) ++i;
  // Running out of text before a digit fails and leaves both the position and the value of the
  // caller unchanged.
  if (i >= units) return -1;
  LONGLONG v = 0;
  // Digits after the eighteenth are still stepped over, so the position ends behind the whole run.
  // For "=441" v grows 4, 44, 441.
  for (int n = 0; i < units && Digit(text[i]); ++i, ++n)
    if (n < kDigitsMax) v = v * 10 + (text[i] - u'0');
  *value = v;
  *at = i;
  return 0;
}

// Compares units exactly, so case matters, and tests only the start: a longer word beginning with
// the tag matches too. The length test keeps the comparison inside the text.
bool WordAt(const WCHAR* text, int units, int at, const char16_t* word) {
  const int n = static_cast<int>(std::char_traits<char16_t>::length(word));
  return at + n <= units && std::memcmp(text + at, word, n * sizeof(WCHAR)) == 0;
}

// Each accepted tag begins with a capital L, so this finds the next place where one could start,
// or -1 at the end of the text.
int NextL(const WCHAR* text, int units, int from) {
  while (from < units && text[from] != u'L') ++from;
  return from < units ? from : -1;
}

bool ChangesPitchOrSpeed(const SOUND_LOAD_PARAMS& p) { return p.PitchFlag || p.TimeStretchFlag; }

// Decodes into a soft sound with fresh default settings and loads it into the
// handle changed in pitch and speed; the error number, or 0.
int LoadThroughSoftSound(SOUND_LOAD_PARAMS* p, int handle, const WCHAR* path, const void* image, int size,
                         int bufferNum, int asyncFlag, int* loadFailed) {
  // The temporary sound is read with its own settings; the pitch and speed values in p are applied
  // afterwards by the conversion.
  SOUND_LOAD_PARAMS fresh;
  InitSoundLoadParams(&fresh);
  const int soft = LoadSoftSound(&fresh, path, image, size, 0);
  *loadFailed = soft == -1;
  // Returns 1 so that the result is nonzero as in other failures; loadFailed lets the caller log
  // it differently.
  if (soft == -1) return 1;
  const int result = ConvertSoundPitchAndTime(handle, p, soft, bufferNum, asyncFlag);
  DeleteSoftSoundHandle(soft);
  // Flips the sign of the conversion's result, so a result of -3 is logged as error 3.
  return -result;
}

}  // namespace

int SetSoundLoadDataType(int type) {
  // The unsigned cast turns negative values into huge ones, so a single comparison rejects
  // everything outside 0 to 3. Type 1 is then stored as 0.
  if (static_cast<unsigned>(type) > 3) return -1;
  SoundSysData.LoadSettings.DataType = type == 1 ? 0 : type;
  return 0;
}

// The value is kept as LoopIgnore. When nonzero, later loads skip the loop text file and the area
// inside a decoded file, and ApplyLoopArea sets nothing.
int SetSoundLoadFormatFlag(int flag) {
  SoundSysData.LoadSettings.LoopIgnore = flag;
  return 0;
}

// Starts from the shared settings. A sound to be held decoded that has an active loop area is
// changed to a stream type here, in the copy, leaving the shared settings as they were.
void InitSoundLoadParams(SOUND_LOAD_PARAMS* p) {
  *p = SoundSysData.LoadSettings;
  if (p->DataType == DX_SOUNDDATATYPE_MEMNOPRESS && HasLoopArea(*p) && !p->LoopIgnore)
    p->DataType = DX_SOUNDDATATYPE_MEMPRESS;
}

// On success the caller owns the tracked block and has to free it. The format block is copied as
// it stands, so formatSize must match what format points to.
int BuildWaveFileImage(void** image, int* size, const WAVEFORMATEX* format, int formatSize, const void* data,
                       int dataSize) {
  // The 28 bytes are three tags and sizes around the format: 20 before it and 8 after it. A
  // 16-byte format with 1000 data bytes gives 1044 in total, a RIFF size of 1036 and data at
  // offset 44.
  const int total = dataSize + formatSize + 28;
  BYTE* b = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(total), kSource, __LINE__));
  if (b == nullptr) {
    WriteLogUTF16LE(u"仮WAVEファイルイメージ用のメモリ確保に失敗しました\n");
    return -1;
  }
  // Copies bytes because the target may be unaligned: with an 18-byte format the data size lands
  // at offset 42.
  auto put32 = [](BYTE* p, std::uint32_t v) { std::memcpy(p, &v, 4); };
  std::memcpy(b, "RIFF", 4);
  put32(b + 4, static_cast<std::uint32_t>(total - 8));
  std::memcpy(b + 8, "WAVEfmt ", 8);
  put32(b + 16, static_cast<std::uint32_t>(formatSize));
  std::memcpy(b + 20, format, static_cast<size_t>(formatSize));
  std::memcpy(b + 20 + formatSize, "data", 4);
  put32(b + 24 + formatSize, static_cast<std::uint32_t>(dataSize));
  // With no data the copy is skipped, so data may be null in that case.
  if (dataSize > 0) std::memcpy(b + 28 + formatSize, data, static_cast<size_t>(dataSize));
  *image = b;
  *size = total;
  return 0;
}

// On success the caller owns the block in data and releases it with FreeTrackedMemory. logFlag
// silences the open error only, which suits optional files such as the loop text.
int ReadSoundFileToMemory(const WCHAR* path, void** data, int* size, int logFlag) {
  const DWORD_PTR file = FileStream_Open(path, 0, 1, 0);
  if (file == 0) {
    if (logFlag) WriteLogFmtUTF16LE(u"File Open Error : %s", path);
    return -1;
  }
  const StreamAccessFunctions f = GetFileStreamFunctions();
  const int result = ReadWholeStream(&f, file, data, size);
  FileStream_Close(file);
  if (result != 0) WriteLogFmtUTF16LE(u"File Load : Memory Alloc Error : %s", path);
  return result;
}

// Only a dot after the last folder separator starts the extension.
int MakeLoopTextFileName(const WCHAR* path, WCHAR* name, int capacity) {
  const char16_t suffix[] = u"_loop.txt";
  const int suffixUnits = 9;
  int length = 0, dot = -1;
  for (; path[length]; ++length) {
    if (path[length] == u'.') dot = length;
    // A separator cancels dots seen in folder names: "bgm.v2/title.ogg" gives
    // "bgm.v2/title_loop.txt", and "bgm.v2/title" gives the same.
    if (path[length] == u'/' || path[length] == u'\\') dot = -1;
  }
  int keep = dot >= 0 ? dot : length;
  if (capacity <= suffixUnits) return -1;
  // Room is kept for the nine suffix units and the terminator, which is copied along with the
  // suffix. With 1536 units at most 1526 come from the path; a longer one is cut.
  if (keep > capacity - 1 - suffixUnits) keep = capacity - 1 - suffixUnits;
  std::memcpy(name, path, static_cast<size_t>(keep) * sizeof(WCHAR));
  std::memcpy(name + keep, suffix, sizeof(suffix));
  return 0;
}

// Expects LOOPSTART first, then LOOPEND or LOOPLENGTH. "LOOPSTART=1000 LOOPLENGTH=5000" gives 1000
// and 6000, while LOOPEND=5000 in its place gives 1000 and 5000. The outputs are written only on
// success.
int ParseLoopText(const WCHAR* text, int units, LONGLONG* loopPoint, LONGLONG* loopStart) {
  int at = NextL(text, units, 0);
  // The very first capital L must open LOOPSTART, so a title line containing one ahead of it makes
  // the parse fail.
  if (at < 0 || !WordAt(text, units, at, u"LOOPSTART")) return -1;
  LONGLONG point = 0, second = 0;
  at += 9;
  if (ReadValueAfter(text, units, &at, &point) != 0) return -1;
  at = NextL(text, units, at);
  if (at < 0) return -1;
  bool isLength = false;
  if (WordAt(text, units, at, u"LOOPEND")) {
    at += 7;
  } else if (WordAt(text, units, at, u"LOOPLENGTH")) {
    at += 10;
    isLength = true;
  } else {
    return -1;
  }
  if (ReadValueAfter(text, units, &at, &second) != 0) return -1;
  const LONGLONG start = isLength ? point + second : second;
  // An empty or reversed area is refused; equal values would also read as no area later on.
  if (point >= start) return -1;
  *loopPoint = point;
  *loopStart = start;
  return 0;
}

int ReadLoopTextFile(const WCHAR* path, LONGLONG* loopPoint, LONGLONG* loopStart) {
  void* data = nullptr;
  int size = 0;
  if (ReadSoundFileToMemory(path, &data, &size, 0) != 0) return -1;
  const BYTE* b = static_cast<const BYTE*>(data);
  int result = -1;
  if (size > 2) {
    // Text without a byte order mark is taken as code page 932. A recognised mark selects the
    // encoding and is skipped, so it does not reach the parser.
    int code = 932, skip = 0;
    if (b[0] == 0xFF && b[1] == 0xFE)
      code = VR_CHARCODE_UTF16LE, skip = 2;
    else if (b[0] == 0xFE && b[1] == 0xFF)
      code = VR_CHARCODE_UTF16BE, skip = 2;
    else if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
      code = VR_CHARCODE_UTF8, skip = 3;
    // A bounded, terminated copy of the text for the conversion.
    const int textBytes = std::min(size - skip, kLoopTextUnits * 2);
    // The zeroed array is four bytes longer than the text can be, which leaves a terminator for
    // one-byte and two-byte encodings alike.
    BYTE bounded[kLoopTextUnits * 2 + 4] = {};
    std::memcpy(bounded, b + skip, static_cast<size_t>(textBytes));
    WCHAR text[kLoopTextUnits + 1] = {};
    const int units = ConvertCharCodeString(bounded, code, text, sizeof(text) - 2, VR_CHARCODE_UTF16LE);
    // The length is counted from the converted text itself; the conversion's return value serves
    // only to detect failure.
    int n = 0;
    while (n < kLoopTextUnits && text[n]) ++n;
    if (units >= 0) result = ParseLoopText(text, n, loopPoint, loopStart);
  }
  FreeTrackedMemory(data);
  return result;
}

// Creates empty buffers and sets the handle's type; the PCM copy is a separate step. A stream gets
// one buffer and joins the stream list, while a normal sound gets up to count buffers. With a
// source handle, that sound's format and size replace the arguments.
int CreateSoundHandleBuffers(const WAVEFORMATEX* format, int bytes, int kind, int count, int handle, int sourceHandle,
                             int asyncFlag) {
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle, asyncFlag);
  if (s == nullptr) return -1;
  SOUND_HANDLE_DATA* src = nullptr;
  if (sourceHandle != -1) {
    src = GetSoundRecord(sourceHandle, asyncFlag);
    if (src == nullptr || kind != SOUNDTYPE_NORMAL) return -1;
    format = &src->Format;
    bytes = src->PcmBytes;
  }
  if (kind == SOUNDTYPE_STREAM) {
    if (SetupSoundBuffer(&s->Buffer[0], bytes, format, nullptr, 1, 1, s->Is3DSound) != 0) {
      WriteLogUTF16LE(u"ストリーム風サウンドバッファの作成に失敗しました\n");
      return -1;
    }
    s->BufferNum = 1;
    s->DataPresent[0] = 0;
    // The list of streams is shared, so the node is linked while StreamLock is held.
    LibCriticalSection_Enter(&SoundSysData.StreamLock, kSource, __LINE__);
    AddHandleListNode(&SoundSysData.StreamFirst, &s->Stream.StreamNode, handle, s);
    LibCriticalSection_Leave(&SoundSysData.StreamLock);
    s->Type = SOUNDTYPE_STREAM;
    return 0;
  }
  int made = 0;
  for (int i = 0; i < count; ++i) {
    SOUNDBUFFER* from = src ? &src->Buffer[0] : &s->Buffer[0];
    // Starting at -1 makes buffer 0 fall through to a real setup when there is no source. A failed
    // clone of a source's buffer takes that same route.
    int r = -1;
    if (i > 0 || src) r = CloneSoundBuffer(from, &s->Buffer[i], s->Is3DSound);
    if (r != 0 && i == 0) {
      if (SetupSoundBuffer(&s->Buffer[0], bytes, format, nullptr, 1, 0, s->Is3DSound) != 0) {
        WriteLogUTF16LE(u"DirectSoundBuffer の作成に失敗しました\n");
        return -1;
      }
    } else if (r != 0) {
      // Failing to clone a later buffer is not an error: with count 4 and a failure at index 2,
      // the handle keeps two buffers.
      break;
    }
    s->DataPresent[i] = 0;
    ++made;
  }
  s->BufferNum = made;
  s->Type = SOUNDTYPE_NORMAL;
  return 0;
}

// Loads an image by one of three routes: through a soft sound for pitch or speed changes, as a
// stream, or decoded into buffers. It may change p, so callers pass a private copy.
int LoadSoundMemByMemImageBase(SOUND_LOAD_PARAMS* p, int handle, const void* image, int size, int bufferNum,
                               int shareHandle, int asyncFlag) {
  if (bufferNum > MAX_SOUNDBUFFER_NUM) return -1;
  if (ChangesPitchOrSpeed(*p)) {
    int loadFailed = 0;
    const int error = LoadThroughSoftSound(p, handle, nullptr, image, size, bufferNum, asyncFlag, &loadFailed);
    if (loadFailed)
      WriteLogUTF16LE(u"LoadSoundMemByMemImageBase Error 1");
    else if (error != 0)
      WriteLogFmtUTF16LE(u"LoadSoundMemByMemImageBase Error %d", error);
    return error != 0 ? -1 : 0;
  }
  if (p->DataType == DX_SOUNDDATATYPE_MEMPRESS || p->DataType == DX_SOUNDDATATYPE_FILE)
    return StreamPath(p, handle, image, size, shareHandle, asyncFlag);
  WAVEFORMATEX format{};
  void* pcm = nullptr;
  LONGLONG bytes = 0, loopStart = -1, loopEnd = -1;
  if (DecodeWhole(*p, image, size, &format, &pcm, &bytes, &loopStart, &loopEnd) != 0) return -1;
  // The zero test comes first to keep the division legal. Whole seconds are compared, so 180.9
  // seconds still counts as 180 and stays decoded. The byte limit is there because PcmBytes is an
  // int.
  const bool tooLong =
      format.nAvgBytesPerSec == 0 || bytes / format.nAvgBytesPerSec > kStreamAboveSeconds || bytes > 0x7FFFFFFF;
  // The decoded file's area replaces the sample pair in p, from which ApplyLoopArea picks it up at
  // the end of the stream path.
  if (loopStart >= 0 && loopEnd >= 0) {
    p->LoopPointSample = loopStart;
    p->LoopStartSample = loopEnd;
  }
  // Buffers are created only after the other tests have passed, so the cast to int cannot lose
  // bits. Any hit drops the PCM and streams the original image instead.
  if ((loopStart >= 0 && loopEnd >= 0) || tooLong || bytes <= 0 ||
      CreateSoundHandleBuffers(&format, static_cast<int>(bytes), SOUNDTYPE_NORMAL, bufferNum < 1 ? 1 : bufferNum,
                               handle, -1, asyncFlag) != 0) {
    FreeTrackedMemory(pcm);
    p->DataType = DX_SOUNDDATATYPE_MEMPRESS;
    return StreamPath(p, handle, image, size, shareHandle, asyncFlag);
  }
  SOUND_HANDLE_DATA* s = GetSoundRecord(handle, asyncFlag);
  s->Frequency = static_cast<int>(format.nSamplesPerSec);
  // The count has its own allocation because duplicates hold a pointer to this same integer.
  s->PcmRefCount = static_cast<int*>(AllocTrackedMemory(sizeof(int), kSource, __LINE__));
  if (s->PcmRefCount == nullptr) {
    // The PCM is not in the record yet, so it has to be freed here.
    FreeTrackedMemory(pcm);
    WriteLogUTF16LE(u"サウンドデータの参照数を保存するメモリ領域の確保に失敗しました");
    return -1;
  }
  *s->PcmRefCount = 1;
  s->Format = format;
  s->Pcm = pcm;
  s->PcmBytes = static_cast<int>(bytes);
  if (CopyPcmIntoBuffers(s) != 0) return -1;
  return ApplyLoopArea(*p, handle, asyncFlag);
}

int LoadSoundFileCore(SOUND_LOAD_PARAMS* p, int handle, const WCHAR* path, int bufferNum, int shareHandle,
                      int asyncFlag) {
  // Too many buffers are cut to the maximum here, whereas the image loader refuses such a count;
  // capping first keeps a file load from failing there.
  if (bufferNum > MAX_SOUNDBUFFER_NUM) bufferNum = MAX_SOUNDBUFFER_NUM;
  if (!HasLoopArea(*p) && !p->LoopIgnore) {
    WCHAR name[kPathUnits];
    LONGLONG point = 0, start = 0;
    // A missing or malformed loop text is simply no area, and the load goes on.
    if (MakeLoopTextFileName(path, name, kPathUnits) == 0 && ReadLoopTextFile(name, &point, &start) == 0) {
      p->LoopPointSample = point;
      p->LoopStartSample = start;
      if (p->DataType == DX_SOUNDDATATYPE_MEMNOPRESS) p->DataType = DX_SOUNDDATATYPE_MEMPRESS;
    }
  }
  if (ChangesPitchOrSpeed(*p)) {
    int loadFailed = 0;
    const int error = LoadThroughSoftSound(p, handle, path, nullptr, 0, bufferNum, asyncFlag, &loadFailed);
    if (loadFailed)
      WriteLogFmtUTF16LE(u"Sound File Load Error 2 : %s", path);
    else if (error != 0)
      WriteLogFmtUTF16LE(u"Sound File Setup Error %d : %s", error, path);
    if (error != 0) return -1;
    return ApplyLoopArea(*p, handle, asyncFlag);
  }
  // Only this type reads the whole file first; the others open the path as a stream source below.
  if (p->DataType == DX_SOUNDDATATYPE_MEMNOPRESS) {
    void* image = nullptr;
    int size = 0;
    if (ReadSoundFileToMemory(path, &image, &size, 1) != 0) {
      WriteLogFmtUTF16LE(u"Sound File Load Error : %s", path);
      return -1;
    }
    const int result = LoadSoundMemByMemImageBase(p, handle, image, size, bufferNum, shareHandle, asyncFlag);
    if (result != 0) WriteLogFmtUTF16LE(u"Sound File Setup Error : %s", path);
    FreeTrackedMemory(image);
    return result;
  }
  if (AddStreamSourceFromFile(p, path, 0, handle, p->DataType, shareHandle, asyncFlag) != 0) return -1;
  PrimeStreamSound(handle, asyncFlag);
  return ApplyLoopArea(*p, handle, asyncFlag);
}

int LoadSoundFileWithParams(const SOUND_LOAD_PARAMS* params, const WCHAR* path, int bufferNum, int shareHandle, int,
                            int) {
  if (!IsSoundOutputStarted()) return -1;
  const int handle = AllocateSoundHandle(params->Is3DSound, params->KeepFlag, 0);
  if (handle == -1) return -1;
  WCHAR full[kPathUnits];
  // An empty full path marks the conversion as failed, and the path as given is then used for the
  // load.
  if (ConvertToFullPath(path, full, kPathUnits) < 0) std::char_traits<char16_t>::copy(full, u"", 1);
  // The core routine rewrites type and loop values, so it works on a copy and the caller's
  // parameters stay usable for another load.
  SOUND_LOAD_PARAMS p = *params;
  if (LoadSoundFileCore(&p, handle, full[0] ? full : path, bufferNum, shareHandle, 0) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

int LoadSoundMem(const WCHAR* path, int bufferNum) {
  SOUND_LOAD_PARAMS p;
  InitSoundLoadParams(&p);
  return LoadSoundFileWithParams(&p, path, bufferNum, -1, 0, 0);
}

// With createFlag set, a new handle is allocated, returned on success and freed on failure.
// Without it the given handle is filled, the result is 0 or -1, and a failed load leaves that
// handle to the caller.
int LoadSoundMemImageWithParams(const SOUND_LOAD_PARAMS* params, int createFlag, int handle, const void* image,
                                int size, int bufferNum, int shareHandle, int, int) {
  if (!IsSoundOutputStarted()) return -1;
  if (createFlag) handle = AllocateSoundHandle(params->Is3DSound, params->KeepFlag, 0);
  if (handle == -1) return -1;
  SOUND_LOAD_PARAMS p = *params;
  if (LoadSoundMemByMemImageBase(&p, handle, image, size, bufferNum, shareHandle, 0) != 0) {
    if (createFlag) FreeHandle(handle);
    return -1;
  }
  return createFlag ? handle : 0;
}

int LoadSoundHandleFromMemImage(const void* image, int size, int bufferNum, int shareHandle) {
  SOUND_LOAD_PARAMS p;
  InitSoundLoadParams(&p);
  return LoadSoundMemImageWithParams(&p, 1, -1, image, size, bufferNum, shareHandle, 0, 0);
}

int LoadSoundFileAsStreamW(const WCHAR* path) {
  int n = 0;
  while (path[n]) ++n;
  auto lower = [](WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; };
  // Only the last three letters are tested, without the dot and ignoring ASCII case, so "A.WAV"
  // selects the file type.
  const bool wav = n >= 3 && lower(path[n - 3]) == u'w' && lower(path[n - 2]) == u'a' && lower(path[n - 1]) == u'v';
  const int kept = SoundSysData.LoadSettings.DataType;
  // The type passes through the shared settings because InitSoundLoadParams reads them. The old
  // value is put back after the load, whether it succeeded or not.
  SoundSysData.LoadSettings.DataType = wav ? DX_SOUNDDATATYPE_FILE : DX_SOUNDDATATYPE_MEMPRESS;
  SOUND_LOAD_PARAMS p;
  InitSoundLoadParams(&p);
  const int handle = LoadSoundFileWithParams(&p, path, 1, -1, 0, 0);
  SoundSysData.LoadSettings.DataType = kept;
  return handle;
}

int LoadSoundFileAsStream(const char* path) {
  WCHAR wide[kPathUnits];
  if (FilePathToWide(path, wide, kPathUnits) < 0) return -1;
  return LoadSoundFileAsStreamW(wide);
}

// Gives a normal sound a second handle with buffers of its own over the same PCM. Streams are
// refused, and a 3D sound gets one buffer whatever bufferNum says.
int DuplicateSoundHandle(int handle, int bufferNum) {
  SOUND_HANDLE_DATA* src = GetSoundRecord(handle);
  if (src == nullptr || src->Type == SOUNDTYPE_STREAM) return -1;
  const int copy = AllocateSoundHandle(src->Is3DSound, src->KeepFlag, 0);
  if (copy == -1) return -1;
  src = GetSoundRecord(handle);
  SOUND_HANDLE_DATA* s = GetSoundRecord(copy);
  s->Format = src->Format;
  s->Pcm = src->Pcm;
  s->PcmBytes = src->PcmBytes;
  s->PcmRefCount = src->PcmRefCount;
  // The copy is counted as a holder of the PCM before any exit below frees its handle.
  ++*s->PcmRefCount;
  const int count = src->Is3DSound ? 1 : (bufferNum > MAX_SOUNDBUFFER_NUM ? MAX_SOUNDBUFFER_NUM : bufferNum);
  int made = 0;
  // Cloning stops at the first failure and the copy keeps what was made; only having no buffer at
  // all is an error.
  for (int i = 0; i < count && CloneSoundBuffer(&src->Buffer[0], &s->Buffer[i], s->Is3DSound) == 0; ++i) ++made;
  s->BufferNum = made;
  s->Frequency = static_cast<int>(src->Format.nSamplesPerSec);
  s->FrequencyScaleFlag = src->FrequencyScaleFlag;
  s->FrequencyScale = src->FrequencyScale;
  if (made == 0) {
    WriteLogUTF16LE(u"複製サウンドの DirectSoundBuffer の作成に失敗しました\n");
    FreeHandle(copy);
    return -1;
  }
  if (CopyPcmIntoBuffers(s) != 0) {
    FreeHandle(copy);
    return -1;
  }
  return copy;
}

}  // namespace ViRer
