// Movies through a DirectShow filter graph that ends in the movie renderer:
// the graph runs by its own clock and plays the sound; each update takes the
// renderer's newest frame.
#include <cstring>
#include <new>

#include "Source/Library/Main/VrBaseImage_Video.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrMovieWin_Internal.h"
#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/dshow/DShow.h"
#include "platform/ole32/Ole32.h"

namespace ViRer {

namespace {

constexpr DWORD kInProcServerOrHandler = 0x3;

template <class T>
void ReleaseInto(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

int Fail(const char16_t* message) {
  WriteLogW(message);
  return -1;
}

HRESULT CreateGraph(IGraphBuilder** graph) {
  if (!g_WinAPI.CoCreateInstanceFunc) return REGDB_E_CLASSNOTREG;
  if (g_WinAPI.CoInitializeExFunc) g_WinAPI.CoInitializeExFunc(nullptr, COINIT_APARTMENTTHREADED);
  return g_WinAPI.CoCreateInstanceFunc(CLSID_FilterGraph, nullptr, kInProcServerOrHandler, IID_IGraphBuilder,
                                       reinterpret_cast<void**>(graph));
}

template <class T>
bool Query(IUnknown* object, const IID& id, T** out) {
  return SUCCEEDED(object->QueryInterface(id, reinterpret_cast<void**>(out))) && *out;
}

// The frame image over the renderer's pixels, in the colour format of its
// format code; under the renderer's frame lock.
void DescribeFrame(MOVIE_HANDLE_DATA* m) {
  const D_CMovieRender& r = *m->DShow.Renderer;
  BASEIMAGE& image = m->FrameImage;
  switch (r.FormatCode) {
    case D_MOVIERENDER_RGB24: MakeFullColorFormat(&image.format); break;
    case D_MOVIERENDER_RGB32:
      m->LoadParams.AlphaFrames ? MakeARGB8ColorFormat(&image.format) : MakeXRGB8ColorFormat(&image.format);
      break;
    case D_MOVIERENDER_RGB565: MakeR5G6B5ColorFormat(&image.format); break;
    case D_MOVIERENDER_RGB555: MakeX1R5G5B5ColorFormat(&image.format); break;
    case D_MOVIERENDER_RGB8:
      MakePAL8ColorFormat(&image.format, 0);
      std::memcpy(image.format.palette, r.Palette, sizeof(r.Palette));
      for (auto& entry : image.format.palette) entry[3] = 255;
      break;
    default: MakeXRGB8ColorFormat(&image.format); break;
  }
  image.width = r.Width, image.height = r.Height, image.pitch = r.Pitch;
  image.pixels = r.ImageBuffer;
  image.mipCount = image.cubeFaceCount = 0;
  m->FrameImageOwned = 0;
}

int BuildGraph(MOVIE_HANDLE_DATA* m) {
  MOVIE_DSHOW_PART& g = m->DShow;
  if (FAILED(CreateGraph(&g.Graph)) || !g.Graph) return Fail(u"CoCreateInstance Error : CLSID_FilterGraph\n");
  HRESULT result = S_OK;
  g.Renderer = new (std::nothrow) D_CMovieRender(nullptr, &result);
  if (!g.Renderer) return Fail(u"Could not add renderer filter to graph!\n");
  g.Renderer->AddRef();
  if (FAILED(result) || FAILED(g.Graph->AddFilter(g.Renderer, u"MovieRenderer")))
    return Fail(u"Could not add renderer filter to graph!\n");
  if (!Query(g.Graph, IID_IBasicAudio, &g.Audio)) return Fail(u"QueryInterface Error : IID_IBasicAudio\n");
  if (!Query(g.Graph, IID_IMediaControl, &g.Control)) return Fail(u"QueryInterface Error : IID_IMediaControl\n");
  if (!Query(g.Graph, IID_IMediaSeeking, &g.Seeking)) return Fail(u"QueryInterface Error : IID_IMediaSeeking\n");
  return 0;
}

// The stop position, the frame count and one frame's time.
int ReadLength(MOVIE_DSHOW_PART& g) {
  LONGLONG frames = 0;
  if (FAILED(g.Seeking->GetStopPosition(&g.StopPosition))) return -1;
  if (SUCCEEDED(g.Seeking->SetTimeFormat(&TIME_FORMAT_FRAME))) g.Seeking->GetStopPosition(&frames);
  g.Seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
  // A movie without frames is refused: the rules divide by the count.
  if (frames <= 0 || frames > 0x7FFFFFFF) return -1;
  g.FrameCount = int(frames);
  g.FrameTime = g.StopPosition > 0 ? g.StopPosition / frames : MOVIE_DEFAULT_FRAME_TIME;
  return 0;
}

LONGLONG Position(const MOVIE_DSHOW_PART& g) {
  LONGLONG position = 0;
  g.Seeking->GetCurrentPosition(&position);
  return position;
}

void SetPosition(MOVIE_DSHOW_PART& g, LONGLONG position) {
  g.Seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

// Hands the renderer's new frame to the callback: its Y and UV planes
// copied into the Y and UV images when it makes planes, else its RGB
// pixels; under the renderer's frame lock.
void TakeFrame(MOVIE_HANDLE_DATA* m) {
  const D_CMovieRender& r = *m->DShow.Renderer;
  if (r.YPlane) {
    const YUV_PLANES planes{r.YPlane, r.UVPlane, r.YWidth, r.YHeight, r.YPitch, r.UVWidth, r.UVHeight, r.UVPitch};
    if (SendYuvPlanesToGraphs(&planes, &m->YGraph, &m->UVGraph) != 0) return;
    m->YuvFrame = 1;
  } else {
    if (!r.ImageBuffer) return;
    DescribeFrame(m);
    m->YuvFrame = 0;
  }
  RunMovieCallback(m);
}

}  // namespace

int MovieDShow_Open(MOVIE_HANDLE_DATA* m, const WCHAR* path) {
  if (BuildGraph(m) != 0) return -1;
  MOVIE_DSHOW_PART& g = m->DShow;
  // A file in a data archive is rendered from a temporary copy.
  if (MovieFileIsArchived(path)) {
    if (CopyMovieToTempFile(m, path) != 0) return -1;
  } else {
    SetMoviePlatformPath(m, path, false);
  }
  if (FAILED(g.Graph->RenderFile(m->PlatformPath, nullptr)) || !g.Renderer->SetMediaTypeFlag || ReadLength(g) != 0) {
    WriteLogFmtW(u"Movie File Open Error : %s\n", path);
    return -1;
  }
  m->Decoder = MOVIE_DECODER_DIRECTSHOW;
  g.Renderer->LockFrame();
  DescribeFrame(m);
  g.Renderer->UnlockFrame();
  m->Width = m->FrameImage.width, m->Height = m->FrameImage.height;
  m->FrameCount = g.FrameCount;
  m->LengthMs = int(g.StopPosition / 10000);
  m->FramesPerSecond = 10000000.0 / double(g.FrameTime);
  m->PlaySpeed = 1.0;
  m->CurrentImage = &m->FrameImage;
  return 0;
}

void MovieDShow_Release(MOVIE_HANDLE_DATA* m) {
  MOVIE_DSHOW_PART& g = m->DShow;
  if (g.Control) g.Control->Stop();
  ReleaseInto(g.Audio);
  ReleaseInto(g.Seeking);
  ReleaseInto(g.Control);
  ReleaseInto(g.Graph);
  ReleaseInto(g.Renderer);
}

void MovieDShow_Update(MOVIE_HANDLE_DATA* m) {
  MOVIE_DSHOW_PART& g = m->DShow;
  // The streaming thread writes the frame under the same lock the frame is
  // taken and copied under.
  g.Renderer->LockFrame();
  if (g.Renderer->NewFrameFlag) {
    g.Renderer->NewFrameFlag = 0;
    m->NewFrame = 1;
    if (m->UpdateCallback) TakeFrame(m);
  }
  g.Renderer->UnlockFrame();
  if (m->Halted || Position(g) < g.StopPosition) return;
  if (MovieIsLooping(m)) {
    SetPosition(g, 0);
    g.Control->Run();
  } else {
    g.Control->Pause();
    m->Playing = 0;
    m->Halted = 1;
  }
}

int MovieDShow_Run(MOVIE_HANDLE_DATA* m) { return SUCCEEDED(m->DShow.Control->Run()) ? 0 : -1; }

int MovieDShow_Pause(MOVIE_HANDLE_DATA* m) { return SUCCEEDED(m->DShow.Control->Pause()) ? 0 : -1; }

int MovieDShow_PlayState(MOVIE_HANDLE_DATA* m) {
  MOVIE_DSHOW_PART& g = m->DShow;
  OAFilterState state = State_Stopped;
  g.Control->GetState(1000, &state);
  if (!MovieIsLooping(m) && Position(g) >= g.StopPosition && state == State_Stopped) {
    m->Playing = 0;
    m->Halted = 1;
  }
  return m->Playing;
}

int MovieDShow_Seek(MOVIE_HANDLE_DATA* m, int milliSeconds) {
  SetPosition(m->DShow, LONGLONG{milliSeconds} * 10000);
  return 0;
}

int MovieDShow_PlayTime(const MOVIE_HANDLE_DATA* m) { return int(Position(m->DShow) / 10000); }

int MovieDShow_SetVolume(MOVIE_HANDLE_DATA* m, int volume) {
  return SUCCEEDED(m->DShow.Audio->put_Volume(volume - MOVIE_VOLUME_MAX)) ? 0 : -1;
}

int MovieDShow_SetRate(MOVIE_HANDLE_DATA* m, double rate) {
  return SUCCEEDED(m->DShow.Seeking->SetRate(rate)) ? 0 : -1;
}

}  // namespace ViRer
