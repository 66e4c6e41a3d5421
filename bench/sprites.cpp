// 10000 alpha-blended 32 x 32 sprites of one graph per frame at 640 x 480,
// beside the same textured quads drawn with plain OpenGL in one draw call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "VrBaseImage.h"
#include "VrGraphics.h"
#include "VrGraphicsD3D11_Draw.h"
#include "VrGraphicsD3D11_Images.h"
#include "VrGraphics_Draw.h"
#include "VrWindow.h"
#include "VrWindow_Hooks.h"
#include "platform/gl/GLRenderer.h"

namespace {

constexpr int kSprites = 10000, kSize = 32, kWidth = 640, kHeight = 480;
double g_RuntimeFrameSeconds = 0;

struct Position {
  int x, y;
};

std::vector<Position> Positions() {
  std::vector<Position> out;
  unsigned seed = 12345;
  for (int i = 0; i < kSprites; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = int(seed >> 8) % (kWidth - kSize);
    seed = seed * 1103515245u + 12345u;
    out.push_back({x, int(seed >> 8) % (kHeight - kSize)});
  }
  return out;
}

int MakeSprite() {
  ViRer::BASEIMAGE image{};
  ViRer::MakeARGB8BaseImage(kSize, kSize, &image);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ViRer::SetBaseImagePixel(&image, x, y, x * 8, y * 8, 128, (x + y) * 4);
  const int graph = ViRer::MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  ViRer::FreeBaseImage(&image);
  return graph;
}

// Waits for the frame by reading one pixel back.
void Finish() {
  ViRer::BASEIMAGE back{};
  const RECT one{0, 0, 1, 1};
  if (ViRer::Graphics_D3D11_ReadTargetPixels(-1, &one, &back) == 0) ViRer::FreeBaseImage(&back);
}

void Sprites(benchmark::State& state) {
  ViRer::Graphics_ResetSettings();
  ViRer::ChangeWindowMode(1);
  if (ViRer::Window_CreateMainWindow() != 0 || ViRer::InitializeGraphicsSystem() != 0) {
    state.SkipWithError("no graphics device");
    return;
  }
  const int sprite = MakeSprite();
  const std::vector<Position> at = Positions();
  ViRer::g_DrawState.BlendMode = 1;
  ViRer::g_DrawState.BlendParam = 200;
  long long calls = 0, frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int before = ViRer::g_GraphicsScreen.DrawCallCount;
    ViRer::Graphics_D3D11_ClearDrawTargets();
    for (const Position& p : at) ViRer::DrawGraphAt(p.x, p.y, sprite, 1);
    ViRer::Graphics_D3D11_FlushVertex(0, 0);
    calls += ViRer::g_GraphicsScreen.DrawCallCount - before;
    Finish();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  g_RuntimeFrameSeconds = frames ? seconds / double(frames) : 0;
  state.counters["draw_calls_per_frame"] = frames ? double(calls) / double(frames) : 0;
  ViRer::TerminateGraphicsSystem();
  ViRer::Window_DestroyMainWindow();
}
BENCHMARK(Sprites)->Unit(benchmark::kMillisecond)->MinTime(1.0);

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// The same quads, one vertex array and one draw call, into a 640 x 480 target.
void PlainGL(benchmark::State& state) {
  if (!GLRenderer_Acquire()) {
    state.SkipWithError("no GL renderer");
    return;
  }
  GLRenderer_MakeCurrent();
  const GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER,
                                  "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;"
                                  "out vec2 uv; void main(){ uv=t; gl_Position=vec4(p.x/320.0-1.0,1.0-p.y/240.0,0,1);}"));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER,
                                  "#version 330 core\nin vec2 uv; uniform sampler2D s; out vec4 c;"
                                  "void main(){ c=texture(s,uv)*vec4(1,1,1,200.0/255.0);}"));
  glLinkProgram(program);
  std::vector<unsigned> texels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) texels[y * kSize + x] = unsigned((x + y) * 4) << 24 | 128u << 16 | unsigned(y * 8) << 8 | unsigned(x * 8);
  GLuint texture, target, framebuffer, vao, vbo;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  glUseProgram(program);
  glViewport(0, 0, kWidth, kHeight);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const std::vector<Position> at = Positions();
  std::vector<float> vertices;
  vertices.reserve(size_t(kSprites) * 24);
  double seconds = 0;
  long long frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    vertices.clear();
    for (const Position& p : at) {
      const float l = float(p.x), t = float(p.y), r = l + kSize, b = t + kSize;
      const float quad[24] = {l, t, 0, 0, r, t, 1, 0, l, b, 0, 1, r, b, 1, 1, l, b, 0, 1, r, t, 1, 0};
      vertices.insert(vertices.end(), quad, quad + 24);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, kSprites * 6);
    unsigned pixel = 0;
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    benchmark::DoNotOptimize(pixel);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  const double glFrame = frames ? seconds / double(frames) : 0;
  state.counters["draw_calls_per_frame"] = 1;
  state.counters["vs_plain_gl"] = glFrame > 0 ? g_RuntimeFrameSeconds / glFrame : 0;
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &target);
  glDeleteTextures(1, &texture);
  glDeleteProgram(program);
  GLRenderer_Release();
}
BENCHMARK(PlainGL)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
