// Movie handles: open, the per-draw frame update by the movie clock, the
// play controls and queries, and the window's pause and resume.
#include "Source/Library/Main/Windows/VrMovieWin.h"

#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/VrUseCLibOgg.h"
#include "Source/Library/Main/Windows/VrFileWin.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrMovieWin_Internal.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"

namespace ViRer {

namespace {

// Opens movies as handles and keeps each one's picture and sound in step with a microsecond clock.
// Opening tries Ogg Theora first, then for a file the Media Foundation and DirectShow decoders,
// and the Decoder field set on success picks the branch the controls and queries take. For Theora,
// an update turns elapsed clock time into PlayTime, PlayTime into a frame number, moves the
// decoder to that frame and then runs the movie's callback. Playing and Halted together hold the
// state: 1 and 0 is running, 1 and 1 is paused but to be resumed, 0 and 1 is stopped.
// Initialization must come before the first open, since it registers the handle type and the hooks
// for window pause, window resume and lost surfaces.
constexpr const char* kSource = "VrMovieWin.cpp";
constexpr int kTheoraStock = 20;
// One mebibyte, 1,048,576 bytes, the most that is held in memory at a time while a movie is copied
// to a temporary file.
constexpr size_t kCopyPiece = size_t{1} << 20;

struct MovieModule {
  int Started;
  MovieClock Clock;
};
MovieModule g_Movie;

// ---------------------------------------------------------------- handle records
// The sound, the platform decoders' objects, the temporary copy and the
// frame image, each left empty.
void ReleasePlatformParts(MOVIE_HANDLE_DATA* m) {
  // Besides ending a handle, this runs between two open attempts, so the fields go back to their
  // empty values and the next decoder does not find leftovers of the failed one.
  if (m->SoundHandle != -1) ReleaseHandleOfAnyType(m->SoundHandle);
  m->SoundHandle = -1;
  MovieMF_Release(m);
  MovieDShow_Release(m);
  // Comes after both decoders are released, since a file they still hold open may refuse deletion.
  DeleteMovieTempFile(m);
  // Pixels the record does not own were the renderer's, gone with it.
  if (m->FrameImageOwned) FreeTrackedMemory(m->FrameImage.pixels);
  m->FrameImage = BASEIMAGE{};
  m->FrameImageOwned = 0;
  m->Mf = MOVIE_MF_PART{};
  m->DShow = MOVIE_DSHOW_PART{};
  m->Decoder = 0;
}

// Sets just the fields whose empty value is -1; 0 would read as a handle in the tests against -1
// elsewhere. The cast relies on Header being the first member of MOVIE_HANDLE_DATA.
int InitMovieHandle(HandleHeader* header) {
  auto* m = reinterpret_cast<MOVIE_HANDLE_DATA*>(header);
  m->YGraph = m->UVGraph = -1;
  m->SoundHandle = -1;
  m->OwnerGraph = -1;
  return 0;
}

// The order matters: the Theora decoder reads through the stream, and a memory stream reads from
// FileImage, so they go decoder, stream, image. It also cleans up after a failed open, so each
// part may be missing.
int EndMovieHandle(HandleHeader* header) {
  auto* m = reinterpret_cast<MOVIE_HANDLE_DATA*>(header);
  if (m->YGraph != -1) ReleaseHandleOfAnyType(m->YGraph);
  if (m->UVGraph != -1) ReleaseHandleOfAnyType(m->UVGraph);
  if (m->Theora) OggTheora_Close(m->Theora);
  m->Theora = nullptr;
  if (m->Stream) m->StreamFunctions.Close(m->Stream);
  m->Stream = 0;
  FreeTrackedMemory(m->FileImage);
  m->FileImage = nullptr;
  ReleasePlatformParts(m);
  return 0;
}

// ---------------------------------------------------------------- frames
// The decoder's current frame: as its Y and UV graphs when the device draws
// them (shader level 200 and above) and the decoder could make them, else
// as its XRGB image.  The graphs stay the decoder's own.
void TakeTheoraFrame(MOVIE_HANDLE_DATA* m) {
  if (GetShaderModelLevel() >= 200) {
    OggTheora_SetupImage(m->Theora, 0, 1, 0, nullptr);
    // Both graphs are needed; if just one could be made, the frame falls back to the XRGB image.
    m->YuvFrame = OggTheora_GetYGraph(m->Theora) != -1 && OggTheora_GetUVGraph(m->Theora) != -1 ? 1 : 0;
  } else {
    m->YuvFrame = 0;
  }
  // While YuvFrame is 1, CurrentImage is not refreshed, so a reader must check YuvFrame before
  // using it.
  if (!m->YuvFrame) m->CurrentImage = OggTheora_GetBaseImage(m->Theora);
}

// ---------------------------------------------------------------- open
int OpenStream(MOVIE_HANDLE_DATA* m, const WCHAR* path, const void* image, int imageSize) {
  if (path) {
    m->StreamFunctions = GetFileStreamFunctions();
    m->Stream = FileStream_Open(path, 0, 1, 0);
    return m->Stream ? 0 : -1;
  }
  if (!image || imageSize <= 0) return -1;
  m->FileImage = AllocTrackedMemory(size_t(imageSize), kSource, __LINE__);
  if (!m->FileImage) return -1;
  // The record keeps its own copy because the stream, and the sound loaded later, read from it
  // rather than from the caller's memory.
  std::memcpy(m->FileImage, image, size_t(imageSize));
  m->StreamFunctions = GetMemStreamFunctions();
  m->Stream = OpenMemStream(m->FileImage, size_t(imageSize));
  m->MemoryStream = 1;
  return m->Stream ? 0 : -1;
}

// Clearing Stream keeps EndMovieHandle from closing it a second time.
void CloseStream(MOVIE_HANDLE_DATA* m) {
  if (m->Stream) m->StreamFunctions.Close(m->Stream);
  m->Stream = 0;
}

// Parts left by a failed Media Foundation attempt are released before DirectShow starts. Parts
// left by a failed DirectShow attempt go when OpenMovie frees the handle.
int OpenOnPlatform(MOVIE_HANDLE_DATA* m, const WCHAR* path, int noSound) {
  if (MovieMF_Open(m, path, noSound) == 0) return 0;
  ReleasePlatformParts(m);
  return MovieDShow_Open(m, path);
}

int OpenTheora(MOVIE_HANDLE_DATA* m, const WCHAR* path, int imageSize, int noSound) {
  m->Theora = OggTheora_Open(&m->StreamFunctions, m->Stream, kTheoraStock, m->LoadParams.TheoraOption, 0, nullptr);
  if (!m->Theora) return -1;
  THEORA_MOVIE_INFO info{};
  OggTheora_GetInfo(m->Theora, &info);
  m->TheoraFlag = 1;
  m->Width = info.Width, m->Height = info.Height;
  m->FrameCount = info.FrameCount;
  m->FramesPerSecond = info.FramesPerSecond;
  // Must be set before LoadMovieSound, which compares it with the sound's length. At 25 frames per
  // second, 250 frames give 40 * 250 = 10000 ms.
  m->LengthMs = int(1000.0 / info.FramesPerSecond * info.FrameCount);
  m->Decoder = MOVIE_DECODER_THEORA;
  // Clearing the Vorbis bit from the skip-all mask leaves Vorbis as the one converter allowed to
  // read the sound.
  if (!noSound) LoadMovieSound(m, path, imageSize, SOUND_CONVERTER_SKIP_ALL & ~SOUND_CONVERTER_SKIP_VORBIS);
  m->PlaySpeed = 1.0;
  // Takes the first frame now, so a movie that has not been started already has a picture.
  TakeTheoraFrame(m);
  return 0;
}

// ---------------------------------------------------------------- update
LONGLONG TheoraRate16(const MOVIE_HANDLE_DATA* m) { return LONGLONG(m->FramesPerSecond * 65536); }

// The first play time at which the update's frame rule gives the frame, so
// that a start or a seek shows that frame and not the one before it.
LONGLONG TheoraPlayTimeOfFrame(const MOVIE_HANDLE_DATA* m, int frame) {
  return MoviePlayTimeOfFrame(frame, TheoraRate16(m));
}

// A halted movie does not advance its clock, but its frame is still taken again, so the picture
// stays available.
void UpdateTheora(MOVIE_HANDLE_DATA* m) {
  if (!m->Halted) MovieAdvanceClock(m, m->PlaySpeed);
  const int frame = MovieFrameAtPlayTime(m, TheoraRate16(m));
  const int current = OggTheora_GetCurrentFrame(m->Theora);
  if (frame != current) {
    m->NewFrame = 1;
    const bool wrap = frame < current;
    // A smaller frame number means the loop has wrapped, and the step must still be forward. With
    // 100 frames, going from 98 to 1 gives 1 - 98 + 100 = 3 steps.
    OggTheora_IncToFrame(m->Theora, frame - current + (wrap ? m->FrameCount : 0));
    // A sound no longer than the picture is played once per pass and restarted at the wrap. A
    // longer one was started with the movie's own play type and is left to run.
    if (wrap && !m->SoundLonger && m->SoundHandle != -1) PlaySoundHandle(m->SoundHandle, DX_PLAYTYPE_BACK, 1);
    m->FrameChangeCounter = MovieNow();
  } else if (frame == m->FrameCount - 1 && !MovieIsLooping(m) && MovieSoundFinished(m)) {
    m->Playing = 0;
    m->Halted = 1;
  }
  TakeTheoraFrame(m);
}

// A time at or beyond the length fails and changes nothing.
int SeekTheora(MOVIE_HANDLE_DATA* m, int milliSeconds) {
  if (milliSeconds >= m->LengthMs) return -1;
  milliSeconds = std::max(milliSeconds, 0);
  OggTheora_SeekToTime(m->Theora, LONGLONG{milliSeconds} * 1000);
  // PlayTime is taken from the frame the decoder landed on, not from the requested time, so clock
  // and decoder agree after the seek.
  m->PlayTime = TheoraPlayTimeOfFrame(m, OggTheora_GetCurrentFrame(m->Theora));
  MoveMovieSound(m, milliSeconds, m->SoundLonger ? m->PlayType : DX_PLAYTYPE_BACK);
  return 0;
}

// Pauses with keepPlaying set, so Playing stays as the mark ResumeParked looks for. Movies already
// halted are passed over.
int PauseUnlessHalted(int handle, int, HandleHeader* record) {
  auto* m = reinterpret_cast<MOVIE_HANDLE_DATA*>(record);
  if (!m->Halted) PauseMovie(handle, 1);
  return 0;
}

int ResumeParked(int handle, int, HandleHeader* record) {
  auto* m = reinterpret_cast<MOVIE_HANDLE_DATA*>(record);
  // Halted with Playing still set means paused but not stopped; movies that ended or were stopped
  // have Playing 0 and stay still.
  if (m->Halted && m->Playing) StartMoviePlayback(handle, m->PlayType, 1);
  return 0;
}

// Visits every live movie, lowest slot first.
void ForEachMovie(int (*visit)(int, int, HandleHeader*)) {
  HandleTypeManager& type = HandleTypeManagerTable[MOVIE_HANDLE_TYPE];
  if (!type.InitializeFlag) return;
  for (int i = type.LowestUsedIndex; i < type.EndIndex; ++i) {
    HandleHeader* record = type.Handle[i];
    if (record) visit(record->Handle, i, record);
  }
}

void MovieSurfacesLost(int movie) { MarkMovieSurfacesLost(movie); }

// Turning the hooks off sets them to null, so window and device code can no longer reach this
// module.
void SetHooks(bool on) {
  g_WindowServiceHooks.PauseAllMovies = on ? &PauseAllMovies : nullptr;
  g_WindowServiceHooks.ResumeAllMovies = on ? &ResumeAllMovies : nullptr;
  g_D3D11HandleReleaseHooks.MovieSurfacesLost = on ? &MovieSurfacesLost : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- shared
LONGLONG MovieNow() { return g_Movie.Clock ? g_Movie.Clock() : GetTimeMicroSeconds(); }

// The product is formed in 128 bits, so only the quotient has to fit in 64. The result is cut
// toward zero, and the denominator must not be 0.
LONGLONG MovieMulDiv(LONGLONG value, LONGLONG numerator, LONGLONG denominator) {
  return LONGLONG(__int128(value) * numerator / denominator);
}

bool MovieIsLooping(const MOVIE_HANDLE_DATA* m) { return (m->PlayType & 2) != 0; }

// Adds the time since LastCounter to PlayTime, scaled by the speed in 16.16 fixed point: 10000
// microseconds at 1.5 become 10000 * 98304 / 65536 = 15000. Speeds within a hair of 1 skip the
// scaling and its rounding.
void MovieAdvanceClock(MOVIE_HANDLE_DATA* m, double speed) {
  const LONGLONG now = MovieNow();
  LONGLONG elapsed = now - m->LastCounter;
  if (speed < 0.999999999 || speed > 1.0000000001) elapsed = MovieMulDiv(elapsed, LONGLONG(speed * 65536), 65536);
  m->PlayTime += elapsed;
  m->LastCounter = now;
}

// At 30 frames per second, a PlayTime of 3400000 gives frame 102. In a movie of 100 frames that is
// frame 2 when looping and the last frame, 99, when not. PlayTime itself is never wrapped here,
// and FrameCount must be above 0 for a looping movie because it is the divisor.
int MovieFrameAtPlayTime(const MOVIE_HANDLE_DATA* m, LONGLONG ratePerSecond16) {
  LONGLONG frame = MovieMulDiv(m->PlayTime, ratePerSecond16, LONGLONG{65536} * 1000000);
  if (frame >= m->FrameCount) frame = MovieIsLooping(m) ? frame % m->FrameCount : m->FrameCount - 1;
  return int(std::max<LONGLONG>(frame, 0));
}

LONGLONG MoviePlayTimeOfFrame(int frame, LONGLONG ratePerSecond16) {
  const LONGLONG rate = std::max<LONGLONG>(ratePerSecond16, 1);
  return LONGLONG((__int128(frame) * 65536 * 1000000 + rate - 1) / rate);
}

// A movie without sound counts as finished, so its last frame alone ends it.
bool MovieSoundFinished(const MOVIE_HANDLE_DATA* m) {
  return m->SoundHandle == -1 || IsSoundHandlePlaying(m->SoundHandle) != 1;
}

void RunMovieCallback(MOVIE_HANDLE_DATA* m) {
  if (!m->UpdateCallback) return;
  m->UpdateCallback(m, m->CallbackData);
  m->CallbackRan = 1;
}

// A sound that cannot be loaded is no error: SoundHandle stays -1 and the movie plays silently.
// Without a path the sound is read from FileImage, so that copy must already exist.
void LoadMovieSound(MOVIE_HANDLE_DATA* m, const WCHAR* path, int imageSize, int convertSkipFlags) {
  SOUND_LOAD_PARAMS p;
  InitSoundLoadParams(&p);
  p.KeepFlag = 1;
  p.DataType = path ? DX_SOUNDDATATYPE_FILE : DX_SOUNDDATATYPE_MEMPRESS;
  p.ConvertSkipFlags = convertSkipFlags;
  p.OggAltDecoder = 1;
  m->SoundHandle = path ? LoadSoundFileWithParams(&p, path, 1, -1, 0, 0)
                        : LoadSoundMemImageWithParams(&p, 1, -1, m->FileImage, imageSize, 1, -1, 0, 0);
  if (m->SoundHandle == -1) return;
  m->SoundFrequency = GetSoundHandleFrequency(m->SoundHandle);
  m->SoundLengthMs = GetSoundHandleTotalTime(m->SoundHandle);
  // Equal lengths count as not longer. This flag decides whether the sound follows the movie's
  // play type or is restarted at each loop.
  m->SoundLonger = m->LengthMs < m->SoundLengthMs ? 1 : 0;
}

// A playing sound is stopped, moved and started again; otherwise only its position changes, ready
// for the next start.
void MoveMovieSound(MOVIE_HANDLE_DATA* m, int milliSeconds, int playType) {
  if (m->SoundHandle == -1) return;
  if (m->Playing) StopSoundHandle(m->SoundHandle);
  SetSoundHandlePlayTime(milliSeconds, m->SoundHandle);
  if (m->Playing) PlaySoundHandle(m->SoundHandle, playType, 0);
}

// Stores at most 1535 characters and a terminating 0; a longer path is cut.
void SetMoviePlatformPath(MOVIE_HANDLE_DATA* m, const WCHAR* path, bool backslashes) {
  const size_t units = sizeof(m->PlatformPath) / sizeof(WCHAR);
  size_t i = 0;
  for (; path[i] && i + 1 < units; ++i) m->PlatformPath[i] = backslashes && path[i] == u'/' ? u'\\' : path[i];
  m->PlatformPath[i] = 0;
}

// The file has to be opened to ask. One that cannot be opened gives 0, the same answer as an
// ordinary file.
int MovieFileIsArchived(const WCHAR* path) {
  const DWORD_PTR stream = FileStream_Open(path, 0, 1, 0);
  if (!stream) return 0;
  const int archived = FileStream_IsArchived(stream);
  FileStream_Close(stream);
  return archived;
}

int CopyMovieToTempFile(MOVIE_HANDLE_DATA* m, const WCHAR* path) {
  const WCHAR* dot = nullptr;
  for (const WCHAR* p = path; *p; ++p) {
    if (*p == u'.') dot = p;
    // A separator drops any dot found so far, so only a dot in the file name counts: "a.b/clip"
    // has no extension, "a.b/clip.wmv" has ".wmv".
    if (*p == u'/' || *p == u'\\') dot = nullptr;
  }
  const DWORD_PTR stream = FileStream_Open(path, 0, 1, 0);
  if (!stream) return -1;
  HANDLE file = CreateTempFile(m->PlatformPath, sizeof(m->PlatformPath), dot ? dot : u"");
  BYTE* piece = file ? static_cast<BYTE*>(AllocTrackedMemory(kCopyPiece, kSource, __LINE__)) : nullptr;
  // A failed buffer allocation skips the copying and takes the same path as a failed write, which
  // deletes the new file.
  bool ok = piece != nullptr;
  while (ok) {
    const size_t read = FileStream_Read(piece, 1, kCopyPiece, stream);
    if (read == 0) break;
    ok = WriteOnlyFileWrite(file, piece, DWORD(read), nullptr) == 0;
  }
  FreeTrackedMemory(piece);
  FileStream_Close(stream);
  if (file) WriteOnlyFileClose(file);
  if (!file) return -1;
  // Set even after a failed copy, since DeleteMovieTempFile does nothing without it. The file has
  // been closed by then.
  m->TempFileFlag = 1;
  if (!ok) DeleteMovieTempFile(m);
  return ok ? 0 : -1;
}

void DeleteMovieTempFile(MOVIE_HANDLE_DATA* m) {
  // Without a temporary copy, PlatformPath can name the user's own movie file, so the flag must be
  // checked before deleting.
  if (!m->TempFileFlag) return;
  DeleteFileByName(m->PlatformPath);
  m->TempFileFlag = 0;
}

// ---------------------------------------------------------------- module
int InitMovieLoadParam(MOVIE_LOAD_PARAMS* params) {
  *params = MOVIE_LOAD_PARAMS{};
  return 0;
}

// Returns -1 when already started. The hooks are set only once the type is registered, so a failed
// start leaves them untouched.
int InitializeMovieHandleManage() {
  if (g_Movie.Started) return -1;
  if (RegisterHandleType(MOVIE_HANDLE_TYPE, int(sizeof(MOVIE_HANDLE_DATA)), MOVIE_HANDLE_MAX, InitMovieHandle,
                         EndMovieHandle, nullptr, u"Movie") != 0)
    return -1;
  SetHooks(true);
  g_Movie.Started = 1;
  return 0;
}

// Harmless when not started. The hooks go first, so no window or device event can reach movies
// while the module is being taken down. A clock set by SetMovieClock stays in place.
int TerminateMovieHandleManage() {
  if (!g_Movie.Started) return 0;
  SetHooks(false);
  MovieMF_Shutdown();
  UnregisterHandleType(MOVIE_HANDLE_TYPE);
  g_Movie.Started = 0;
  return 0;
}

void SetMovieClock(MovieClock clock) { g_Movie.Clock = clock; }

// ---------------------------------------------------------------- handles
int OpenMovie(int ownerGraph, const MOVIE_LOAD_PARAMS* params, const WCHAR* path, const void* image, int imageSize,
              int* width, int* height, int, int noSound, void*) {
  const int handle = AllocateHandle(MOVIE_HANDLE_TYPE, 0, -1);
  if (handle == -1) return -1;
  auto* m = GetMovieRecord(handle);
  m->OwnerGraph = ownerGraph;
  if (params) m->LoadParams = *params;
  int result = OpenStream(m, path, image, imageSize);
  if (result == 0) result = OpenTheora(m, path, imageSize, noSound);
  if (result != 0) {
    // Not Ogg Theora: a file goes to the platform decoders, Media
    // Foundation first; a file image fails.
    CloseStream(m);
    if (path) result = OpenOnPlatform(m, path, noSound);
  }
  if (result != 0) {
    WriteLogW(path ? u"ムービーファイルオープン処理時にエラーが発生しました"
                   : u"ムービーファイルオープン処理時に失敗しました");
    // Freeing the handle runs the type's end function, which releases whatever the attempts left
    // in the record.
    FreeHandle(handle);
    return -1;
  }
  if (width) *width = m->Width;
  if (height) *height = m->Height;
  m->NewFrame = 0;
  // An opened movie is stopped, not paused: Playing is 0, so a window resume will not start it.
  m->Halted = 1;
  m->Playing = 0;
  m->PlayType = DX_PLAYTYPE_BACK;
  return handle;
}

MOVIE_HANDLE_DATA* GetMovieRecord(int movie) {
  HandleHeader* record = GetHandleRecordOfType(movie, MOVIE_HANDLE_TYPE);
  if (!record) return nullptr;
  // Waits for a pending asynchronous load, so callers do not see a half-filled record; the call
  // can therefore block.
  WaitHandleASyncLoadEnd(movie);
  return reinterpret_cast<MOVIE_HANDLE_DATA*>(record);
}

int GetMoviePlayState(int movie) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  // DirectShow is asked through its graph, because that call also notices the end of the movie and
  // updates Playing and Halted.
  return m->Decoder == MOVIE_DECODER_DIRECTSHOW ? MovieDShow_PlayState(m) : m->Playing;
}

int GetMovieFrameCount(int movie) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  return m->Decoder != 0 ? m->FrameCount : -1;
}

LONGLONG GetMovieFrameTime(int movie) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  switch (m->Decoder) {
    // The result is in microseconds: 25 frames per second give 40000. The platform parts count in
    // 100 ns units, hence their division by 10.
    case MOVIE_DECODER_THEORA: return LONGLONG(1000000.0 / m->FramesPerSecond);
    case MOVIE_DECODER_MEDIA_FOUNDATION: return m->Mf.FrameTime / 10;
    case MOVIE_DECODER_DIRECTSHOW: return m->DShow.FrameTime / 10;
    default: return -1;
  }
}

int StartMoviePlayback(int movie, int playType, int resumeOnly) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  // A running movie is left untouched, new play type included. With resumeOnly, a stopped movie is
  // not started either.
  if (!m->Halted || (resumeOnly && !m->Playing)) return 0;
  m->Halted = 0;
  m->NewFrame = 0;
  // A play type of -1 keeps the current one, and 0 means play once in the background.
  if (playType != -1) m->PlayType = playType == 0 ? DX_PLAYTYPE_BACK : playType;
  m->Playing = 1;
  if (m->Decoder == MOVIE_DECODER_THEORA) {
    // Restarting the counter here keeps the time spent halted out of PlayTime.
    m->LastCounter = MovieNow();
    m->PlayTime = TheoraPlayTimeOfFrame(m, OggTheora_GetCurrentFrame(m->Theora));
    if (m->SoundHandle != -1) PlaySoundHandle(m->SoundHandle, m->SoundLonger ? m->PlayType : DX_PLAYTYPE_BACK, 0);
  } else if (m->Decoder == MOVIE_DECODER_MEDIA_FOUNDATION) {
    MovieMF_Start(m);
  } else if (m->Decoder == MOVIE_DECODER_DIRECTSHOW) {
    MovieDShow_Run(m);
  }
  return 0;
}

int PauseMovie(int movie, int keepPlaying) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  if (m->Halted) return 0;
  if (m->Decoder == MOVIE_DECODER_DIRECTSHOW) {
    // A graph that cannot be paused leaves the movie as it was.
    if (MovieDShow_Pause(m) != 0) return 0;
  } else {
    if (m->SoundHandle != -1) StopSoundHandle(m->SoundHandle);
    // The update runs before Halted is set, so the time up to the pause still counts. It also runs
    // the movie's callback.
    UpdateMovieFrame(movie, 0);
  }
  m->Halted = 1;
  if (!keepPlaying) m->Playing = 0;
  return 0;
}

int PauseAllMovies() {
  ForEachMovie(PauseUnlessHalted);
  return 0;
}

int ResumeAllMovies() {
  ForEachMovie(ResumeParked);
  return 0;
}

int SeekMovie(int movie, int milliSeconds) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  int result = 0;
  switch (m->Decoder) {
    case MOVIE_DECODER_THEORA: result = SeekTheora(m, milliSeconds); break;
    case MOVIE_DECODER_MEDIA_FOUNDATION: result = MovieMF_Seek(m, milliSeconds); break;
    case MOVIE_DECODER_DIRECTSHOW: result = MovieDShow_Seek(m, milliSeconds); break;
    default: return 0;
  }
  if (result == 0) m->NewFrame = 0;
  return result;
}

int GetMoviePlayTime(int movie) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  if (m->Decoder == MOVIE_DECODER_DIRECTSHOW) return MovieDShow_PlayTime(m);
  if (m->Decoder == 0) return 0;
  // Asking for the time brings the movie up to date and runs its callback, so a callback must not
  // call this or it would recurse without end.
  UpdateMovieFrame(movie, 0);
  if (m->Decoder == MOVIE_DECODER_MEDIA_FOUNDATION) return MovieMF_PlayTime(m);
  // Derived from the frame shown, so it moves in frame steps: frame 50 at 25 per second gives 2000
  // ms.
  return int(OggTheora_GetCurrentFrame(m->Theora) * 1000 / m->FramesPerSecond);
}

int SetMovieVolume(int volume, int movie) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  volume = std::clamp(volume, 0, MOVIE_VOLUME_MAX);
  if (m->Decoder == MOVIE_DECODER_DIRECTSHOW) {
    MovieDShow_SetVolume(m, volume);
  } else if (m->SoundHandle != -1) {
    SetSoundHandleVolumeRaw(volume, m->SoundHandle);
  }
  return 0;
}

int SetMoviePlaySpeed(int movie, double rate) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  if (m->Decoder == MOVIE_DECODER_DIRECTSHOW) {
    MovieDShow_SetRate(m, rate);
    return 0;
  }
  m->PlaySpeed = rate;
  // The sound keeps pace by changing its frequency, which shifts its pitch too. It is computed
  // from the original SoundFrequency, so repeated calls do not add up: 44100 at 1.5 is 66150, and
  // a later 1.0 restores 44100.
  if (m->SoundHandle != -1) SetSoundHandleFrequency(int(m->SoundFrequency * rate), m->SoundHandle);
  return 0;
}

// A movie has one callback; setting another replaces it, and null turns it off.
int SetMovieUpdateCallback(int movie, MovieUpdateCallback callback, void* user) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  m->UpdateCallback = callback;
  m->CallbackData = user;
  return 0;
}

int UpdateMovieFrame(int movie, int) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  switch (m->Decoder) {
    case MOVIE_DECODER_THEORA: UpdateTheora(m); break;
    case MOVIE_DECODER_MEDIA_FOUNDATION: MovieMF_Update(m); break;
    // The graph's newest frame goes to the callback only when it is new.
    case MOVIE_DECODER_DIRECTSHOW: MovieDShow_Update(m); return 0;
    default: break;
  }
  // Runs on each such update, even when the frame has not changed; NewFrame tells a callback
  // whether one has arrived.
  RunMovieCallback(m);
  return 0;
}

int GetMovieYuvGraphs(const MOVIE_HANDLE_DATA* m, int* yGraph, int* uvGraph) {
  const bool theora = m->Decoder == MOVIE_DECODER_THEORA && m->Theora;
  *yGraph = theora ? OggTheora_GetYGraph(m->Theora) : m->YGraph;
  *uvGraph = theora ? OggTheora_GetUVGraph(m->Theora) : m->UVGraph;
  // The out arguments are filled even when the answer is 0, so callers must go by the result and
  // not by the handles.
  return m->YuvFrame && *yGraph != -1 && *uvGraph != -1 ? 1 : 0;
}

// Passed on to the Theora decoder alone; for other movies this succeeds without doing anything.
int MarkMovieSurfacesLost(int movie) {
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  if (!m) return -1;
  if (m->Theora) OggTheora_MarkSurfaceLost(m->Theora);
  return 0;
}

}  // namespace ViRer
