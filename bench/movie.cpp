// Movie playback.  vs_theora_decode: 300 frames of a 640 x 480 Theora
// movie played into a movie graph, one frame a call through the movie clock
// (the decoding thread and the graph's frame callback: on a device of
// shader level 200 and above the upload of the Y and UV images and the Y/UV
// filter, below it the 2 x 2 table conversion and the upload), beside
// libtheora's own loop over the same packets
// (th_decode_packetin, th_decode_ycbcr_out), the planes converted by a plain
// 2 x 2 table loop and uploaded with one BltBaseImageToGraphImage a frame.
// Both run in one process, one after the other; the ratio is of the totals.
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "bench/FrameTiming.h"
#include "tests/fixtures/TheoraMovies.h"

namespace {

// Plays one generated Theora movie in two ways and reports the ratio of the total times.
// MoviePlayback steps a movie graph through a clock that the benchmark moves by hand, while
// TheoraLoop decodes packets already split out by Packets, converts them with ConvertPlain and
// uploads them to a blank graph. The graphics system has to be running before either graph is made
// and is stopped after the last timing. Setup and teardown of the decoder stay outside the
// measured time.
constexpr int kWidth = 640, kHeight = 480, kFrames = 300;

// Time moves only when MoviePlayback changes this value, so the frames asked for do not depend on
// how fast the machine runs.
LONGLONG g_Clock = 0;
LONGLONG BenchClock() { return g_Clock; }

bool StartGraphics() {
  ViRer::Graphics_ResetSettings();
  ViRer::ChangeWindowMode(1);
  ViRer::SetScreenModeParams(640, 480, 32, 60);
  ViRer::InitializeBaseImageModule();
  // The calls run from left to right and stop at the first failure: window, then graphics system,
  // then movie handles. StopGraphics takes them down in the reverse order.
  return ViRer::Window_CreateMainWindow() == 0 && ViRer::InitializeGraphicsSystem() == 0 &&
         ViRer::InitializeMovieHandleManage() == 0;
}

void StopGraphics() {
  ViRer::TerminateMovieHandleManage();
  ViRer::TerminateGraphicsSystem();
  ViRer::Window_DestroyMainWindow();
}

// The movie's packets in order, headers first.
std::vector<std::vector<unsigned char>> Packets(const std::vector<std::uint8_t>& movie) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  // The whole movie goes into libogg's own buffer in one piece; ogg_sync_wrote then tells it how
  // many bytes are valid, and pages can be taken out.
  std::memcpy(ogg_sync_buffer(&sync, long(movie.size())), movie.data(), movie.size());
  ogg_sync_wrote(&sync, long(movie.size()));
  ogg_stream_state stream;
  bool open = false;
  std::vector<std::vector<unsigned char>> packets;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    // The stream takes its serial number from the first page, so it can't be set up before one has
    // been read. The flag also keeps the clear below from touching an unset stream.
    if (!open) ogg_stream_init(&stream, ogg_page_serialno(&page)), open = true;
    ogg_stream_pagein(&stream, &page);
    ogg_packet packet;
    // A page can complete several packets or none. The bytes are copied because libogg owns the
    // packet memory and reuses it on later calls.
    while (ogg_stream_packetout(&stream, &packet) == 1)
      packets.emplace_back(packet.packet, packet.packet + packet.bytes);
  }
  if (open) ogg_stream_clear(&stream);
  ogg_sync_clear(&sync);
  return packets;
}

// Brings a sum with 14 fraction bits down to a byte and limits it to 0..255: 16384 gives 1,
// 4194304 gives 256 and so 255, and a negative sum gives 0.
inline BYTE Clamp14(int v) {
  v >>= 14;
  return BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
}

void ConvertPlain(const th_ycbcr_buffer planes, ViRer::BASEIMAGE* image) {
  for (int y = 0; y < planes[0].height; ++y) {
    const unsigned char* luma = planes[0].data + ptrdiff_t(y) * planes[0].stride;
    // Each chroma sample covers 2 x 2 pixels, so the pixel at x = 5, y = 3 reads chroma column 2
    // of row 1. Rows are found through the stride, which may be larger than the width.
    const unsigned char* cb = planes[1].data + ptrdiff_t(y / 2) * planes[1].stride;
    const unsigned char* cr = planes[2].data + ptrdiff_t(y / 2) * planes[2].stride;
    BYTE* out = image->pixels + size_t(y) * image->pitch;
    for (int x = 0; x < planes[0].width; ++x, out += 4) {
      const int l = ViRer::YUV_TABLES[4][luma[x]], u = cb[x / 2], v = cr[x / 2];
      // The bytes go out as blue, green, red and a constant 255: blue needs only Cb, red only Cr,
      // and green both.
      out[0] = Clamp14(l + ViRer::YUV_TABLES[3][u]);
      out[1] = Clamp14(l + ViRer::YUV_TABLES[1][u] + ViRer::YUV_TABLES[2][v]);
      out[2] = Clamp14(l + ViRer::YUV_TABLES[0][v]);
      out[3] = 255;
    }
  }
}

double TheoraLoop(const std::vector<std::vector<unsigned char>>& packets, int graph) {
  th_info info;
  th_info_init(&info);
  th_comment comment;
  th_comment_init(&comment);
  th_setup_info* setup = nullptr;
  size_t next = 0;
  for (; next < packets.size(); ++next) {
    // The first packet must carry the beginning-of-stream mark, or libtheora does not accept it as
    // the first header.
    ogg_packet p{const_cast<unsigned char*>(packets[next].data()), long(packets[next].size()), next == 0, 0, -1,
                 ogg_int64_t(next)};
    // A result of 0 means the first video packet has been reached. The break leaves next on that
    // packet, so the timed loop starts with it.
    if (th_decode_headerin(&info, &comment, &setup, &p) <= 0) break;
  }
  th_dec_ctx* decoder = th_decode_alloc(&info, setup);
  ViRer::BASEIMAGE image{};
  ViRer::MakeXRGB8BaseImage(kWidth, kHeight, &image);
  const RECT whole{0, 0, kWidth, kHeight};
  const auto start = std::chrono::steady_clock::now();
  for (; next < packets.size(); ++next) {
    ogg_packet p{const_cast<unsigned char*>(packets[next].data()), long(packets[next].size()), 0, 0, -1,
                 ogg_int64_t(next)};
    th_decode_packetin(decoder, &p, nullptr);
    th_ycbcr_buffer planes;
    th_decode_ycbcr_out(decoder, planes);
    ConvertPlain(planes, &image);
    ViRer::BltBaseImageToGraphImage(&whole, 0, 0, graph, &image, nullptr, 0, 0, 0, nullptr);
  }
  // The wait comes before the clock is read, so work still queued for the last frame counts in the
  // time. MoviePlayback ends in the same way.
  WaitForFrame();
  const double seconds = Seconds(start);
  ViRer::FreeBaseImage(&image);
  th_decode_free(decoder);
  th_setup_free(setup);
  th_comment_clear(&comment);
  th_info_clear(&info);
  return seconds;
}

double MoviePlayback(int graph) {
  const int movie = ViRer::GetGraphRecord(graph, 0)->Source->MovieHandle;
  // The clock goes back to 0 before playback starts, so a repeated run begins at the same movie
  // time.
  g_Clock = 0;
  ViRer::SetMovieClock(BenchClock);
  ViRer::StartMoviePlayback(movie, 1, 0);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i < kFrames; ++i) {
    g_Clock += 33334;
    ViRer::UpdateMovieFrame(movie, 0);
  }
  WaitForFrame();
  const double seconds = Seconds(start);
  ViRer::SetMovieClock(nullptr);
  return seconds;
}

void VsTheoraDecode(benchmark::State& state) {
  TheoraMovieRecipe recipe;
  recipe.width = kWidth, recipe.height = kHeight, recipe.frames = kFrames, recipe.keyframeInterval = 30;
  recipe.colourPattern = true;
  const std::vector<std::uint8_t> bytes = MakeTheoraMovie(recipe);
  if (!StartGraphics()) {
    state.SkipWithError("the graphics module did not start");
    return;
  }
  const int movieGraph = ViRer::CreateGraphFromMemoryImage(bytes.data(), int(bytes.size()), nullptr, 0, 1, 0);
  const int plainGraph = ViRer::CreateBlankImageGraph(kWidth, kHeight, 0);
  if (movieGraph == -1 || plainGraph == -1) {
    StopGraphics();
    state.SkipWithError("the movie graph could not be made");
    return;
  }
  const std::vector<std::vector<unsigned char>> packets = Packets(bytes);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours = MoviePlayback(movieGraph);
    theirs = TheoraLoop(packets, plainGraph);
  }
  StopGraphics();
  // Above 1 the library's playback took longer than the plain loop. A zero time gives 0 instead of
  // a division by zero.
  state.counters["vs_theora_decode"] = theirs > 0 ? ours / theirs : 0;
}

BENCHMARK(VsTheoraDecode)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
