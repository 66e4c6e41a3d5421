// The movie module: movie files played into images for the graphics module,
// each a handle of type 6 "Movie".  Ogg Theora movies are decoded by the
// library's own decoder (VrUseCLibOgg) with their sound as a sound handle;
// other movie files go to a Media Foundation source reader (the sound again
// a sound handle) and, failing that, to a DirectShow filter graph that ends
// in the library's movie renderer and plays the sound itself.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrHandle.h"
#include "platform/base/WinTypes.h"

struct IMFSourceReader;
struct IMFMediaType;
struct IMFSample;
struct IGraphBuilder;
struct IMediaControl;
struct IMediaSeeking;
struct IBasicAudio;

namespace ViRer {

struct THEORA_DECODE_DATA;
class D_CMovieRender;

inline constexpr int MOVIE_HANDLE_TYPE = 6;
inline constexpr int MOVIE_HANDLE_MAX = 100;

// The three movie load options: alpha in 32-bit platform frames, the
// Theora decoder's option, and a spare one; all 0 in this system.
struct MOVIE_LOAD_PARAMS {
  int AlphaFrames;
  int TheoraOption;
  int Spare;
};
int InitMovieLoadParam(MOVIE_LOAD_PARAMS* params);

struct MOVIE_HANDLE_DATA;
using MovieUpdateCallback = void (*)(MOVIE_HANDLE_DATA* movie, void* user);

// A movie read by a Media Foundation source reader as IYUV frames.
struct MOVIE_MF_PART {
  IMFSourceReader* Reader;
  IMFMediaType* OutputType;
  IMFSample* Sample;  // the last decoded sample
  int Width, Height;
  UINT RateNumerator, RateDenominator;  // as the stream gives them (0/0 when it has no rate)
  UINT AspectNumerator, AspectDenominator;
  LONGLONG Duration;   // 100 ns units
  LONGLONG FrameTime;  // 100 ns units
  int FrameCount;
  LONGLONG SampleTime;
  int SampleFrame;  // the frame of the last decoded sample, -1 for none
  int EndOfStream;
  int CurrentFrame;
  BYTE* YBuffer;
  int YWidth, YHeight, YPitch;
  BYTE* UVBuffer;  // U and V interleaved
  int UVWidth, UVHeight, UVPitch;
  int RgbMade;  // the frame image holds the current frame
  int YuvMade;  // the Y and UV images hold the current frame
};

// A movie played by a DirectShow filter graph.
struct MOVIE_DSHOW_PART {
  IGraphBuilder* Graph;
  IMediaControl* Control;
  IMediaSeeking* Seeking;
  IBasicAudio* Audio;
  D_CMovieRender* Renderer;
  LONGLONG StopPosition;  // 100 ns units
  LONGLONG FrameTime;     // 100 ns units
  int FrameCount;
};

// Which decoder plays a movie.
inline constexpr int MOVIE_DECODER_THEORA = 1;
inline constexpr int MOVIE_DECODER_MEDIA_FOUNDATION = 2;
inline constexpr int MOVIE_DECODER_DIRECTSHOW = 3;

struct MOVIE_HANDLE_DATA {
  HandleHeader Header;
  int OwnerGraph;
  int PlayType;  // 1 once, 3 loop (bit value 2)
  int TheoraFlag;
  THEORA_DECODE_DATA* Theora;
  LONGLONG LastCounter;  // microseconds of the last update
  LONGLONG PlayTime;     // microseconds
  int LengthMs;
  int FrameCount;
  DWORD_PTR Stream;
  int MemoryStream;
  StreamAccessFunctions StreamFunctions;
  void* FileImage;  // the movie's own copy of a file image
  double FramesPerSecond;
  int SoundLonger;
  int SoundHandle;
  int SoundFrequency;
  LONGLONG SoundLengthMs;
  double PlaySpeed;
  LONGLONG FrameChangeCounter;
  int Width, Height;
  MOVIE_LOAD_PARAMS LoadParams;
  int Playing;
  int Halted;
  int CallbackRan;
  int NewFrame;
  BASEIMAGE* CurrentImage;
  int YGraph, UVGraph;  // the platform decoders' Y and UV images (a Theora movie's are its decoder's)
  int YuvFrame;         // 1: the current frame is in Y and UV images, not in CurrentImage
  MovieUpdateCallback UpdateCallback;
  void* CallbackData;
  int Decoder;           // MOVIE_DECODER_*, 0 while opening
  BASEIMAGE FrameImage;  // the platform decoders' frame
  int FrameImageOwned;   // the pixels are the record's own
  MOVIE_MF_PART Mf;
  MOVIE_DSHOW_PART DShow;
  int TempFileFlag;  // PlatformPath is a temporary copy, deleted with the movie
  WCHAR PlatformPath[1536];
};

// ---------------------------------------------------------------- module
int InitializeMovieHandleManage();
int TerminateMovieHandleManage();

// ---------------------------------------------------------------- handles
// Opens a movie for the owner graph from a file name (through the file
// layer, archives included) or a file image; the picture size goes to the
// out arguments.  A movie handle, or -1.
int OpenMovie(int ownerGraph, const MOVIE_LOAD_PARAMS* params, const WCHAR* path, const void* image, int imageSize,
              int* width, int* height, int platformOption, int noSound, void* asyncInfo);
MOVIE_HANDLE_DATA* GetMovieRecord(int movie);
int GetMoviePlayState(int movie);
int GetMovieFrameCount(int movie);
LONGLONG GetMovieFrameTime(int movie);
int StartMoviePlayback(int movie, int playType, int resumeOnly);
int PauseMovie(int movie, int keepPlaying);
int PauseAllMovies();
int ResumeAllMovies();
int SeekMovie(int movie, int milliSeconds);
int GetMoviePlayTime(int movie);
int SetMovieVolume(int volume, int movie);
int SetMoviePlaySpeed(int movie, double rate);
int SetMovieUpdateCallback(int movie, MovieUpdateCallback callback, void* user);
int UpdateMovieFrame(int movie, int flag);
// The Y and UV images of the movie's decoder (the Theora decoder's own, else
// the record's): 1 when they hold the current frame, 0 when it is the RGB
// image CurrentImage.
int GetMovieYuvGraphs(const MOVIE_HANDLE_DATA* movie, int* yGraph, int* uvGraph);
int MarkMovieSurfacesLost(int movie);

// The clock movies advance by, in microseconds (the performance counter);
// a test may set its own, null restores the counter.
using MovieClock = LONGLONG (*)();
void SetMovieClock(MovieClock clock);

}  // namespace ViRer
