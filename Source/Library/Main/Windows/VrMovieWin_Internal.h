// What the movie module's decoder paths share: the movie clock and its
// frame rules, the movie's sound, the temporary copy of a file the
// platform decoders cannot reach, and each platform path's operations.
#pragma once

#include "Source/Library/Main/Windows/VrMovieWin.h"

namespace ViRer {

constexpr int MOVIE_VOLUME_MAX = 10000;
// One frame in 100 ns units where a movie gives no usable rate.
constexpr LONGLONG MOVIE_DEFAULT_FRAME_TIME = 166666;

LONGLONG MovieNow();
// value x numerator / denominator in 128 bits.
LONGLONG MovieMulDiv(LONGLONG value, LONGLONG numerator, LONGLONG denominator);
bool MovieIsLooping(const MOVIE_HANDLE_DATA* m);
// Advances the play time by the clock since the last update, scaled by the
// play speed.
void MovieAdvanceClock(MOVIE_HANDLE_DATA* m, double speed);
// The frame for the play time at a rate of ratePerSecond16 / 65536 frames a
// second, past the end around (looping) or held at the last frame.
int MovieFrameAtPlayTime(const MOVIE_HANDLE_DATA* m, LONGLONG ratePerSecond16);
// The first play time at which the frame rule gives the frame.
LONGLONG MoviePlayTimeOfFrame(int frame, LONGLONG ratePerSecond16);
bool MovieSoundFinished(const MOVIE_HANDLE_DATA* m);
// Calls the update callback when one is set.
void RunMovieCallback(MOVIE_HANDLE_DATA* m);
// The path the platform decoders open, "\" between levels when asked.
void SetMoviePlatformPath(MOVIE_HANDLE_DATA* m, const WCHAR* path, bool backslashes);
// Loads the sound of the file or image (kept across the deletion of all
// sounds) read only by the converters the skip flags leave; records its
// frequency and length.
void LoadMovieSound(MOVIE_HANDLE_DATA* m, const WCHAR* path, int imageSize, int convertSkipFlags);
// Moves the sound to the time, stopped and played again when the movie plays.
void MoveMovieSound(MOVIE_HANDLE_DATA* m, int milliSeconds, int playType);
// Copies the file, read through the file layer, into a new temporary file of
// the same extension in pieces of at most 1 MiB; its path goes to
// PlatformPath.  0, or -1 (nothing left behind).
int CopyMovieToTempFile(MOVIE_HANDLE_DATA* m, const WCHAR* path);
void DeleteMovieTempFile(MOVIE_HANDLE_DATA* m);
// 1 when the file the file layer opens for the path lies in a data archive.
int MovieFileIsArchived(const WCHAR* path);

// ---- Media Foundation: a source reader delivering IYUV frames
int MovieMF_Open(MOVIE_HANDLE_DATA* m, const WCHAR* path, int noSound);
void MovieMF_Release(MOVIE_HANDLE_DATA* m);
int MovieMF_Shutdown();
void MovieMF_Update(MOVIE_HANDLE_DATA* m);
void MovieMF_Start(MOVIE_HANDLE_DATA* m);
int MovieMF_Seek(MOVIE_HANDLE_DATA* m, int milliSeconds);
int MovieMF_PlayTime(const MOVIE_HANDLE_DATA* m);

// ---- DirectShow: a filter graph ending in the movie renderer
int MovieDShow_Open(MOVIE_HANDLE_DATA* m, const WCHAR* path);
void MovieDShow_Release(MOVIE_HANDLE_DATA* m);
void MovieDShow_Update(MOVIE_HANDLE_DATA* m);
int MovieDShow_Run(MOVIE_HANDLE_DATA* m);
int MovieDShow_Pause(MOVIE_HANDLE_DATA* m);
int MovieDShow_PlayState(MOVIE_HANDLE_DATA* m);
int MovieDShow_Seek(MOVIE_HANDLE_DATA* m, int milliSeconds);
int MovieDShow_PlayTime(const MOVIE_HANDLE_DATA* m);
int MovieDShow_SetVolume(MOVIE_HANDLE_DATA* m, int volume);
int MovieDShow_SetRate(MOVIE_HANDLE_DATA* m, double rate);

}  // namespace ViRer
