// Graphs fed by a movie: the graph's image source carries the movie handle
// and every new frame is sent into the graph; the controls and queries of a
// graph's movie.
#include "Source/Library/Main/VrGraphics_Internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrBaseImage_Video.h"
#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"

namespace ViRer {

namespace {

// The graph's movie record: -1 for an invalid graph, 0 for one without a
// movie, 1 with *movie set.
int GraphMovie(int graph, int* movie) {
  const GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  if (!record) return -1;
  if (!record->Source || record->Source->MovieHandle == -1) return 0;
  *movie = record->Source->MovieHandle;
  return 1;
}

void FrameCallback(MOVIE_HANDLE_DATA*, void* user) { MovieFrameToGraph(int(reinterpret_cast<intptr_t>(user))); }

bool SameLayout(const COLOR_FORMAT& a, const COLOR_FORMAT& b) {
  return a.kind == 0 && b.kind == 0 && a.bytesPerPixel == b.bytesPerPixel && a.bitDepth == b.bitDepth &&
         a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask &&
         a.alphaMask == b.alphaMask && a.channelCount == b.channelCount;
}

// A software graph: rows copied when the frame has the memory image's own
// layout (8-, 16- or 32-bit pixels), else converted.
int FrameToMemImg(const BASEIMAGE* frame, MEMIMG* image) {
  MEMIMG_BASE* base = image->base;
  const int width = std::min(frame->width, image->width), height = std::min(frame->height, image->height);
  const int bytes = frame->format.bytesPerPixel;
  if (!base->paletteFlag && (bytes == 1 || bytes == 2 || bytes == 4) && SameLayout(frame->format, *base->colorFormat)) {
    for (int y = 0; y < height; ++y)
      std::memcpy(image->pixels + size_t(y) * base->pitch, frame->pixels + size_t(y) * frame->pitch,
                  size_t(width) * bytes);
    base->premultipliedValid = 0;
    base->runTableValid = 0;
    return 0;
  }
  return MemImg_BltFromBaseImage(frame, nullptr, image, 0, 0, width, height, 0, 0, 0);
}

int MakePlaneGraph(int* handle, int width, int height) {
  if (*handle != -1) return 0;
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  InitGraphSetupParams(&setup, 32, 0, 0);
  *handle = CreateBlankGraph(&setup, width, height, 0, 0, 0, 0, nullptr);
  if (*handle == -1) return -1;
  SetHandleLostPointer(*handle, handle);
  return 0;
}

// One plane as 32-bit pixels where the Y/UV filter reads it: the luma in
// blue (and green and red), or U in blue and V in green.
int SendPlane(int graph, const BYTE* plane, int width, int height, int pitch, bool chroma) {
  BASEIMAGE image{};
  if (MakeXRGB8BaseImage(width, height, &image) != 0) return -1;
  for (int y = 0; y < height; ++y) {
    const BYTE* in = plane + size_t(y) * pitch;
    BYTE* out = image.pixels + size_t(y) * image.pitch;
    for (int x = 0; x < width; ++x, out += 4) {
      if (chroma) {
        out[0] = in[2 * x], out[1] = in[2 * x + 1], out[2] = 0;
      } else {
        out[0] = out[1] = out[2] = in[x];
      }
      out[3] = 255;
    }
  }
  const RECT whole{0, 0, width, height};
  const int result = BltBaseImageToGraphImage(&whole, 0, 0, graph, &image, nullptr, 0, 0, 0, nullptr);
  FreeBaseImage(&image);
  return result;
}

}  // namespace

int SendYuvPlanesToGraphs(const YUV_PLANES* planes, int* yGraph, int* uvGraph) {
  const YUV_PLANES& p = *planes;
  if (MakePlaneGraph(yGraph, p.YWidth, p.YHeight) != 0 || MakePlaneGraph(uvGraph, p.UVWidth, p.UVHeight) != 0)
    return -1;
  return SendPlane(*yGraph, p.YPlane, p.YWidth, p.YHeight, p.YPitch, false) == 0 &&
                 SendPlane(*uvGraph, p.UVPlane, p.UVWidth, p.UVHeight, p.UVPitch, true) == 0
             ? 0
             : -1;
}

int OpenMovieGraph(int graph, const GRAPH_LOAD_JOB* job) {
  int width = 0, height = 0;
  const int movie = OpenMovie(graph, &job->Params.Movie, job->Path, job->Path ? nullptr : job->FileImage,
                              job->FileImageSize, &width, &height, job->SurfaceMode, 0, nullptr);
  if (movie == -1) {
    WriteLogFmtW(u"Image File Load Error : %s \n", job->Path ? job->Path : u"");
    return -1;
  }
  GRAPH_SETUP_PARAMS setup = job->Params.Setup;
  InitGraphSetupParams(&setup, g_GraphicsScreen.ColorBits > 0 ? g_GraphicsScreen.ColorBits : 16, 0, 0);
  setup.MipLevels = 1;
  setup.TextureOption[0] = 0;
  setup.TextureOption[1] = 1;
  if (SetupGraphImageSource(&setup, graph, width, height, 0, 0, 0, 0, -1, nullptr) != 0) {
    WriteLogFmtW(u"Graph Handle Setup Error : %s", job->Path ? job->Path : u"");
    ReleaseHandleOfAnyType(movie);
    return -1;
  }
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  record->Source->MovieHandle = movie;
  SetMovieUpdateCallback(movie, FrameCallback, reinterpret_cast<void*>(intptr_t{graph}));
  return 0;
}

int MovieFrameToGraph(int graph) {
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  if (!record || !record->Source) return -1;
  const MOVIE_HANDLE_DATA* movie = GetMovieRecord(record->Source->MovieHandle);
  if (!movie) return -1;
  // A frame held as Y and UV graphs is turned into colour by the Y/UV
  // filter; a Theora picture's limited-range levels are expanded as its
  // decoder's own conversion expands them.
  int yGraph = -1, uvGraph = -1;
  if (GetMovieYuvGraphs(movie, &yGraph, &uvGraph) == 1)
    return movie->Decoder == MOVIE_DECODER_THEORA
               ? ApplyMovieYuvFilterToGraph(yGraph, uvGraph, graph)
               : ApplyGraphFilterToGraph(yGraph, graph, FILTER_Y2UV1_TO_RGB, uvGraph);
  if (!movie->CurrentImage || !movie->CurrentImage->pixels) return -1;
  const BASEIMAGE* frame = movie->CurrentImage;
  if (!GraphHasTextures(record) && record->Source->Memory.base) return FrameToMemImg(frame, &record->Source->Memory);
  const RECT whole{0, 0, std::min(frame->width, record->Source->Width), std::min(frame->height, record->Source->Height)};
  return BltBaseImageToGraphImage(&whole, 0, 0, graph, frame, nullptr, 0, 0, 0, nullptr);
}

// ---- the controls and queries: -1 for an invalid graph, 0 for a graph
// without a movie, else the movie's own result
namespace {
template <typename Call>
auto WithGraphMovie(int graph, Call call) -> decltype(call(0)) {
  int movie = -1;
  const int has = GraphMovie(graph, &movie);
  return has == 1 ? call(movie) : has;
}
}  // namespace

int PlayGraphMovie(int graph, int playType, int flag) {
  return WithGraphMovie(graph, [&](int m) { return StartMoviePlayback(m, playType, flag); });
}
int PauseGraphMovie(int graph, int flag) {
  return WithGraphMovie(graph, [&](int m) { return PauseMovie(m, flag); });
}
int SeekGraphMovie(int graph, int time) {
  return WithGraphMovie(graph, [&](int m) { return SeekMovie(m, time); });
}
int SetGraphMovieVolume(int volume, int graph) {
  return WithGraphMovie(graph, [&](int m) { return SetMovieVolume(volume, m); });
}
int SetGraphMoviePlaySpeed(int graph, double rate) {
  return WithGraphMovie(graph, [&](int m) { return SetMoviePlaySpeed(m, rate); });
}
int TellGraphMovie(int graph) { return WithGraphMovie(graph, GetMoviePlayTime); }
int GetGraphMovieState(int graph) { return WithGraphMovie(graph, GetMoviePlayState); }
int GetGraphMovieTotalFrames(int graph) { return WithGraphMovie(graph, GetMovieFrameCount); }
LONGLONG GetGraphMovieTime64(int graph) {
  return WithGraphMovie(graph, [](int m) { return LONGLONG{GetMoviePlayTime(m)} * 1000; });
}
LONGLONG GetGraphMovieFrameTime(int graph) { return WithGraphMovie(graph, GetMovieFrameTime); }

}  // namespace ViRer
