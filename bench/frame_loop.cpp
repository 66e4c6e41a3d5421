// What an idle game's frame costs beside a plain SDL2 + OpenGL loop that
// draws a frame of the same shape (a 320 x 240 offscreen target, 300
// textured quads, a blit doubled into a 640 x 480 window, a swap) paced by
// sleeping to 16650 µs, measured side by side in one program: the plain
// loop before and after the compiled sample game's own frame loop on its
// village map, each 600 frames of which the first 120 are skipped.  The
// sample is a 320 x 240 game shown doubled, which the runtime draws in
// screen pixels, every coordinate doubled, into a 640 x 480 back buffer; so
// the plain loop runs a second time drawing its quads doubled into a
// 640 x 480 target and copying that 1:1, and the game is set beside that
// too (the `_drawn_doubled` counters).  A second
// pass of both loops runs in a child process at one raster thread, and the
// start-up benchmark runs the game and the plain loop from exec to their
// first presented frame, cold (a fresh shader cache) and warm.
//
// Run headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/shell/GameFrameLoop.h"
#include "tests/fixtures/PlayedGame.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 600;
constexpr int kSkipped = 120;
// The game's measured frames: the first half for its cost, with no probe in
// its waits; the second half for the waits, whose probes read the thread's
// CPU clock around every pump (a system call each, which the plain loop
// does not make).
constexpr int kGameCostFrames = (kFrames - kSkipped) / 2;
constexpr int64_t kFrameUs = FULL_SPEED_FRAME_US;
constexpr int kScreenW = 320, kScreenH = 240, kWindowW = 640, kWindowH = 480;

// The plain loop's offscreen target: the game's screen, doubled at the blit,
// or the window's size, the quads drawn doubled and copied 1:1.
struct PlainTarget {
  int width, height;
};
constexpr PlainTarget kDoubledAtBlit{kScreenW, kScreenH};
constexpr PlainTarget kDrawnDoubled{kWindowW, kWindowH};
constexpr int kQuads = 300;

int64_t NowUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

int64_t ThreadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

double Us(const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); }

// CPU of the calling thread and of the process, and the page faults.
struct Usage {
  double threadUs = 0, processUs = 0, faults = 0;
  static Usage Now() {
    rusage thread{}, process{};
    getrusage(RUSAGE_THREAD, &thread);
    getrusage(RUSAGE_SELF, &process);
    Usage u;
    u.threadUs = Us(thread.ru_utime) + Us(thread.ru_stime);
    u.processUs = Us(process.ru_utime) + Us(process.ru_stime);
    u.faults = double(process.ru_minflt + process.ru_majflt);
    return u;
  }
};

// Per measured frame.
struct LoopFigures {
  double mainCpuUs = 0, processCpuUs = 0, faults = 0;
  double intervalDevUs = 0;  // mean |interval - 16650 µs| between presents
  double presentUs = 0;      // mean wall time of the present
  double pacingCpuUs = 0;    // thread CPU inside the waits, the pump excluded
  double pumpInWaitsUs = 0;  // and the pump's share of it
  bool ok = false;
};

// Collects the present times and intervals of the measured frames.
struct FrameStamps {
  std::vector<int64_t> presentStarts, presentLengths;
  double IntervalDev() const {
    double sum = 0;
    for (size_t i = 1; i < presentStarts.size(); ++i)
      sum += std::fabs(double(presentStarts[i] - presentStarts[i - 1] - kFrameUs));
    return presentStarts.size() > 1 ? sum / double(presentStarts.size() - 1) : 0;
  }
  double MeanPresent() const {
    double sum = 0;
    for (int64_t l : presentLengths) sum += double(l);
    return presentLengths.empty() ? 0 : sum / double(presentLengths.size());
  }
};

void FinishFigures(LoopFigures& f, const Usage& before, const Usage& after, const FrameStamps& stamps, int frames) {
  f.mainCpuUs = (after.threadUs - before.threadUs) / frames;
  f.processCpuUs = (after.processUs - before.processUs) / frames;
  f.faults = (after.faults - before.faults) / frames;
  f.intervalDevUs = stamps.IntervalDev();
  f.presentUs = stamps.MeanPresent();
  f.ok = true;
}

// ------------------------------------------------------------ the plain loop

const char* kPlainVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
out vec2 texel;
void main() {
  texel = uv;
  gl_Position = vec4(position.x / 160.0 - 1.0, 1.0 - position.y / 120.0, 0.0, 1.0);
})";
const char* kPlainFragment = R"(#version 330 core
in vec2 texel;
uniform sampler2D chips;
out vec4 colour;
void main() { colour = texture(chips, texel); })";

GLuint PlainShader(GLenum stage, const char* text) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// The plain loop's window, context and objects.
struct PlainLoop {
  PlainTarget size = kDoubledAtBlit;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint program = 0, texture = 0, target = 0, framebuffer = 0, vao = 0, vbo = 0;

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("plain", 0, 0, kWindowW, kWindowH, SDL_WINDOW_OPENGL);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (!context) return false;
    SDL_GL_SetSwapInterval(0);
    program = glCreateProgram();
    GLuint vs = PlainShader(GL_VERTEX_SHADER, kPlainVertex), fs = PlainShader(GL_FRAGMENT_SHADER, kPlainFragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    // A 256 x 256 chip sheet of coloured 16 x 16 cells.
    std::vector<uint32_t> pixels(256 * 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        pixels[size_t(y) * 256 + size_t(x)] = 0xFF000000u | uint32_t((x / 16) * 16) | uint32_t((y / 16) * 16) << 8 |
                                             uint32_t((x ^ y) & 0xFF) << 16;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    // 300 quads: the 20 x 15 cells of the screen, each a chip of the sheet.
    std::vector<float> vertices;
    for (int q = 0; q < kQuads; ++q) {
      const float x = float(q % 20) * 16, y = float(q / 20) * 16;
      const float u = float(q % 16) / 16, v = float((q / 16) % 16) / 16, d = 1.0f / 16;
      const float corners[6][4] = {{x, y, u, v},           {x + 16, y, u + d, v}, {x, y + 16, u, v + d},
                                   {x + 16, y, u + d, v}, {x + 16, y + 16, u + d, v + d}, {x, y + 16, u, v + d}};
      for (const auto& c : corners) vertices.insert(vertices.end(), c, c + 4);
    }
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    return glGetError() == GL_NO_ERROR;
  }

  void Close() {
    if (context) {
      glDeleteBuffers(1, &vbo);
      glDeleteVertexArrays(1, &vao);
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteTextures(1, &target);
      glDeleteTextures(1, &texture);
      glDeleteProgram(program);
      SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *this = PlainLoop{};
  }

  void Draw() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.width, size.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, kQuads * 6);
  }

  void Present() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.width, size.height, 0, 0, kWindowW, kWindowH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(window);
  }

  static void PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }

  // Sleeps to the frame's end on the absolute clock.
  static void SleepUntil(int64_t endUs) {
    timespec at{};
    at.tv_sec = endUs / 1000000;
    at.tv_nsec = long(endUs % 1000000) * 1000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
  }
};

LoopFigures RunPlainLoop(PlainTarget target) {
  LoopFigures f;
  PlainLoop loop;
  loop.size = target;
  if (!loop.Open()) {
    loop.Close();
    return f;
  }
  FrameStamps stamps;
  Usage before;
  int64_t frameStart = NowUs();
  for (int frame = 0; frame < kFrames; ++frame) {
    if (frame == kSkipped) before = Usage::Now();
    loop.PumpEvents();
    loop.SleepUntil(frameStart + kFrameUs);
    frameStart = NowUs();
    loop.Present();
    if (frame >= kSkipped) {
      stamps.presentStarts.push_back(frameStart);
      stamps.presentLengths.push_back(NowUs() - frameStart);
    }
    loop.Draw();
  }
  FinishFigures(f, before, Usage::Now(), stamps, kFrames - kSkipped);
  loop.Close();
  return f;
}

// ------------------------------------------------------------ the game

// The library's clock with the time of each step noted: the present at the
// frame's start and, while the waits are probed, their thread CPU without
// the pump's.
struct GameMeter {
  bool measuring = false;
  bool probingWaits = false;
  bool inWait = false;
  int64_t waitCpuStart = 0;
  double waitCpuUs = 0, pumpCpuInWaitUs = 0;
  int64_t presentStart = -1;
  FrameStamps stamps;
  PacingClock library{};
  ViRer::WindowWaitSteps librarySteps{};
};
GameMeter g_Meter;

int MeteredPump(int (*pump)()) {
  if (!g_Meter.inWait || !g_Meter.probingWaits) return pump();
  const int64_t before = ThreadCpuUs();
  const int result = pump();
  g_Meter.pumpCpuInWaitUs += double(ThreadCpuUs() - before);
  return result;
}
int MeteredClockPump() { return MeteredPump(g_Meter.library.Pump); }
int MeteredStepsPump() { return MeteredPump(g_Meter.librarySteps.Pump); }

// The full-speed wait starts with the coarse wait and ends at the frame
// start's millisecond read, just before FlipDrawScreen.
int MeteredWaitMs(int ms) {
  if (g_Meter.measuring) {
    g_Meter.inWait = true;
    if (g_Meter.probingWaits) g_Meter.waitCpuStart = ThreadCpuUs();
  }
  return g_Meter.library.WaitMs(ms);
}
int MeteredNowMs() {
  if (g_Meter.inWait) {
    if (g_Meter.probingWaits) g_Meter.waitCpuUs += double(ThreadCpuUs() - g_Meter.waitCpuStart);
    g_Meter.inWait = false;
    g_Meter.presentStart = -2;  // the next microsecond read is the present's start
  }
  return g_Meter.library.NowMs();
}
// The frame start's microsecond read comes just before FlipDrawScreen; the
// next read, after the input poll, just after it.
int64_t MeteredNowUs() {
  const int64_t now = g_Meter.library.NowUs();
  if (g_Meter.presentStart == -2) {
    g_Meter.presentStart = now;
  } else if (g_Meter.presentStart >= 0) {
    g_Meter.stamps.presentStarts.push_back(g_Meter.presentStart);
    g_Meter.stamps.presentLengths.push_back(now - g_Meter.presentStart);
    g_Meter.presentStart = -1;
  }
  return now;
}

std::string SampleGameText() {
  std::ifstream in(fs::path(RUNTIME_SOURCE_DIR) / "sample/game.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

LoopFigures RunGameLoop() {
  LoopFigures f;
  PlayedGame game;
  std::string error;
  if (!game.Compile(SampleGameText(), GameFixtureOptions{}, &error) || !game.Start()) return f;
  // The harness paces on its own clock; the measured run paces on the
  // library's, through the meter.
  g_Meter = GameMeter{};
  g_Meter.library = PacingClock{[] { return ViRer::GetTimeMilliSeconds(); },
                                [] { return int64_t{ViRer::GetTimeMicroSeconds()}; }, ViRer::WaitMilliSeconds,
                                ViRer::PumpWindowMessages,
                                [](int64_t us) { ViRer::Thread_SleepMicroSeconds(us); }};
  g_Meter.librarySteps = ViRer::g_WindowWaitSteps;
  FramePacingClock = PacingClock{MeteredNowMs, MeteredNowUs, MeteredWaitMs, MeteredClockPump, g_Meter.library.SleepUs};
  ViRer::g_WindowWaitSteps.Pump = MeteredStepsPump;
  bool ran = game.Step(kSkipped);
  g_Meter.measuring = true;
  const Usage before = Usage::Now();
  ran = ran && game.Step(kGameCostFrames);
  const Usage after = Usage::Now();
  g_Meter.probingWaits = true;
  constexpr int kPacingFrames = kFrames - kSkipped - kGameCostFrames;
  ran = ran && game.Step(kPacingFrames);
  g_Meter.measuring = false;
  ViRer::g_WindowWaitSteps = g_Meter.librarySteps;
  if (!ran) return f;
  FinishFigures(f, before, after, g_Meter.stamps, kGameCostFrames);
  f.pacingCpuUs = (g_Meter.waitCpuUs - g_Meter.pumpCpuInWaitUs) / kPacingFrames;
  f.pumpInWaitsUs = g_Meter.pumpCpuInWaitUs / kPacingFrames;
  game.Stop();
  return f;
}

// The plain loop's figures: the mean of its runs before and after the game.
LoopFigures MeanOf(const LoopFigures& a, const LoopFigures& b) {
  LoopFigures m;
  m.mainCpuUs = (a.mainCpuUs + b.mainCpuUs) / 2;
  m.processCpuUs = (a.processCpuUs + b.processCpuUs) / 2;
  m.faults = (a.faults + b.faults) / 2;
  m.intervalDevUs = (a.intervalDevUs + b.intervalDevUs) / 2;
  m.presentUs = (a.presentUs + b.presentUs) / 2;
  m.ok = a.ok && b.ok;
  return m;
}

struct SideBySide {
  LoopFigures plain, plainDrawnDoubled, game;
};

// Each plain loop runs once before the game and once after, in mirrored
// order, and counts with the mean of its two runs.
SideBySide RunSideBySide() {
  SideBySide r;
  const LoopFigures before = RunPlainLoop(kDoubledAtBlit);
  const LoopFigures doubledBefore = RunPlainLoop(kDrawnDoubled);
  r.game = RunGameLoop();
  const LoopFigures doubledAfter = RunPlainLoop(kDrawnDoubled);
  const LoopFigures after = RunPlainLoop(kDoubledAtBlit);
  r.plain = MeanOf(before, after);
  r.plainDrawnDoubled = MeanOf(doubledBefore, doubledAfter);
  return r;
}

// ------------------------------------------------------------ child processes

// Runs this program again with `mode` and the environment additions; its
// standard output, the wall time from before the start to its end, and its
// peak resident size (KiB).
struct ChildRun {
  std::string output;
  int64_t startUs = 0;
  long peakRssKiB = 0;
  bool ok = false;
};

// A child's figures follow this word on its standard output, whatever else
// the run writes there.
constexpr const char* kFiguresMark = "figures:";

const char* FiguresOf(const ChildRun& run) {
  const size_t at = run.output.rfind(kFiguresMark);
  return at == std::string::npos ? "" : run.output.c_str() + at + std::strlen(kFiguresMark);
}

ChildRun RunChild(const char* mode, const std::vector<std::pair<std::string, std::string>>& environment) {
  ChildRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  run.startUs = NowUs();
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execl("/proc/self/exe", "bench_frame_loop", mode, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(got));
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.peakRssKiB = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The second pass at one raster thread: the loops' process CPU per frame.
int RasterPassMain() {
  const LoopFigures plain = RunPlainLoop(kDoubledAtBlit);
  const LoopFigures plainDrawnDoubled = RunPlainLoop(kDrawnDoubled);
  const LoopFigures game = RunGameLoop();
  if (!plain.ok || !plainDrawnDoubled.ok || !game.ok) return 1;
  std::printf("%s %f %f %f\n", kFiguresMark, plain.processCpuUs, game.processCpuUs, plainDrawnDoubled.processCpuUs);
  return 0;
}

// Start-up: the game from the program's start to its first presented map
// frame.  The fixture's compile (which a player's game folder does not
// need) is timed and left out.
int StartGameMain() {
  PlayedGame game;
  std::string error;
  const int64_t compileStart = NowUs();
  if (!game.Compile(SampleGameText(), GameFixtureOptions{}, &error)) return 1;
  const int64_t compileUs = NowUs() - compileStart;
  if (!game.Start()) return 1;
  // The first pass draws the map; the second presents it.
  if (!game.Step(2)) return 1;
  std::printf("%s %lld %lld\n", kFiguresMark, static_cast<long long>(NowUs()), static_cast<long long>(compileUs));
  std::fflush(stdout);
  game.Stop();
  return 0;
}

int StartPlainMain() {
  PlainLoop loop;
  if (!loop.Open()) return 1;
  loop.Draw();
  loop.Present();
  glFinish();
  std::printf("%s %lld 0\n", kFiguresMark, static_cast<long long>(NowUs()));
  std::fflush(stdout);
  loop.Close();
  return 0;
}

// ------------------------------------------------------------ benchmarks

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

void FrameLoop(benchmark::State& state) {
  for (auto _ : state) {
    const SideBySide r = RunSideBySide();
    if (!r.plain.ok || !r.plainDrawnDoubled.ok || !r.game.ok) {
      state.SkipWithError("a loop did not run");
      return;
    }
    state.counters["main_cpu_vs_plain"] = Ratio(r.game.mainCpuUs, r.plain.mainCpuUs);
    state.counters["process_cpu_vs_plain"] = Ratio(r.game.processCpuUs, r.plain.processCpuUs);
    state.counters["main_cpu_vs_plain_drawn_doubled"] = Ratio(r.game.mainCpuUs, r.plainDrawnDoubled.mainCpuUs);
    state.counters["process_cpu_vs_plain_drawn_doubled"] =
        Ratio(r.game.processCpuUs, r.plainDrawnDoubled.processCpuUs);
    state.counters["pacing_spin_ms_per_frame"] = r.game.pacingCpuUs / 1000;
    state.counters["faults_per_frame"] = r.game.faults;
    state.counters["interval_dev_vs_plain"] = Ratio(r.game.intervalDevUs, r.plain.intervalDevUs);
    state.counters["present_vs_plain"] = Ratio(r.game.presentUs, r.plain.presentUs);
    // The figures the ratios are made of, for reading a run.
    state.counters["game_main_cpu_ms"] = r.game.mainCpuUs / 1000;
    state.counters["game_pump_in_waits_ms"] = r.game.pumpInWaitsUs / 1000;
    state.counters["plain_main_cpu_ms"] = r.plain.mainCpuUs / 1000;
    state.counters["game_interval_dev_us"] = r.game.intervalDevUs;
    state.counters["plain_interval_dev_us"] = r.plain.intervalDevUs;
    state.counters["plain_faults_per_frame"] = r.plain.faults;

    const ChildRun raster = RunChild("--raster-pass", {{"LP_NUM_THREADS", "0"}});
    double plainUs = 0, gameUs = 0, plainDrawnDoubledUs = 0;
    if (!raster.ok || std::sscanf(FiguresOf(raster), "%lf %lf %lf", &plainUs, &gameUs, &plainDrawnDoubledUs) != 3) {
      state.SkipWithError("the one-raster-thread pass did not run");
      return;
    }
    state.counters["raster_work_vs_plain"] = Ratio(gameUs, plainUs);
    state.counters["raster_work_vs_plain_drawn_doubled"] = Ratio(gameUs, plainDrawnDoubledUs);
  }
}
BENCHMARK(FrameLoop)->Iterations(1)->Unit(benchmark::kSecond);

// The time from the start of the child to its first presented frame (ms)
// and its peak resident size.
struct StartFigures {
  double ms = 0;
  long rssKiB = 0;
  bool ok = false;
};

StartFigures StartOnce(const char* mode, const fs::path& shaderCache) {
  StartFigures s;
  const ChildRun run = RunChild(mode, {{"MESA_SHADER_CACHE_DIR", shaderCache.string()}});
  long long presentedUs = 0, compileUs = 0;
  if (!run.ok || std::sscanf(FiguresOf(run), "%lld %lld", &presentedUs, &compileUs) != 2) return s;
  s.ms = double(presentedUs - run.startUs - compileUs) / 1000;
  s.rssKiB = run.peakRssKiB;
  s.ok = true;
  return s;
}

void StartUp(benchmark::State& state) {
  const fs::path scratch = fs::temp_directory_path() / ("bench_frame_loop_" + std::to_string(getpid()));
  for (auto _ : state) {
    StartFigures figures[2][2];  // [plain, game][cold, warm]
    const char* modes[2] = {"--start-plain", "--start-game"};
    for (int m = 0; m < 2; ++m) {
      const fs::path cache = scratch / modes[m];
      fs::remove_all(cache);
      fs::create_directories(cache);
      figures[m][0] = StartOnce(modes[m], cache);
      figures[m][1] = StartOnce(modes[m], cache);
    }
    fs::remove_all(scratch);
    for (auto& pair : figures)
      for (const StartFigures& f : pair)
        if (!f.ok) {
          state.SkipWithError("a start did not reach its first frame");
          return;
        }
    state.counters["warm_extra_ms"] = figures[1][1].ms - figures[0][1].ms;
    state.counters["cold_extra_ms"] = figures[1][0].ms - figures[0][0].ms;
    state.counters["plain_first_frame_warm_ms"] = figures[0][1].ms;
    state.counters["game_first_frame_warm_ms"] = figures[1][1].ms;
    state.counters["game_first_frame_cold_ms"] = figures[1][0].ms;
    state.counters["peak_rss_warm_vs_plain"] = Ratio(double(figures[1][1].rssKiB), double(figures[0][1].rssKiB));
    state.counters["peak_rss_cold_vs_plain"] = Ratio(double(figures[1][0].rssKiB), double(figures[0][0].rssKiB));
  }
}
BENCHMARK(StartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--raster-pass") == 0) return RasterPassMain();
  if (argc == 2 && std::strcmp(argv[1], "--start-game") == 0) return StartGameMain();
  if (argc == 2 && std::strcmp(argv[1], "--start-plain") == 0) return StartPlainMain();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
