// 10000 alpha-blended 32 x 32 sprites of one graph per frame at 640 x 480,
// on the Direct3D 11 and on the Direct3D 9 device, each beside the same
// textured quads drawn with plain OpenGL in one draw call.
// The two kinds of frame alternate in one loop on the same renderer, so a
// change of machine load falls on both alike; the ratio is taken of the
// median frame times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/gl/GLRenderer.h"
#include "bench/SpriteFrames.h"
#include "bench/SpriteGraph.h"

namespace {

// Draws the same set of sprites through the library and through plain OpenGL, and reports the
// median frame times, their ratio and the library's draw calls. SpritesOn starts a RuntimeFrame
// for the wanted device and a PlainGLFrame, then alternates their Run methods over one list of
// positions. Both sides end a frame by reading a pixel, so the time covers the drawing and not
// just its queueing. Each side must have started before it is run.
constexpr int kSprites = 10000, kSize = 32, kWidth = 640, kHeight = 480;

using bench::Position;

std::vector<Position> Positions() { return bench::SpritePositions(kSprites, kSize, kWidth, kHeight); }

// Packs red in the lowest byte, then green, blue and alpha, which in little-endian memory is the
// byte order GL_RGBA expects. Alpha grows along the diagonal: the texel at 31, 31 has alpha 62 * 4
// = 248, with red and green 248 and blue 128.
unsigned SpriteTexel(int x, int y) {
  return unsigned((x + y) * 4) << 24 | 128u << 16 | unsigned(y * 8) << 8 | unsigned(x * 8);
}

using bench::Median;
using bench::Seconds;

// One frame through the library: clear, 10000 graph draws, the batch drawn
// out, and one pixel read back to wait for the frame; the draw calls made.
class RuntimeFrame {
 public:
  explicit RuntimeFrame(int device) : device_(device) {}
  bool Start() {
    ViRer::Graphics_ResetSettings();
    ViRer::ChangeWindowMode(1);
    // The version has to be chosen before the graphics system starts, since the device is made
    // there.
    if (device_ == ViRer::GRAPHICS_DEVICE_D3D9) ViRer::SelectDirect3DVersion(1);
    if (ViRer::Window_CreateMainWindow() != 0 || ViRer::InitializeGraphicsSystem() != 0) return false;
    // A start on another device, or without hardware drawing, counts as a failure, so the figures
    // can't be reported under the wrong device.
    if (ViRer::g_GraphicsSystem.DeviceKind != device_ || !ViRer::g_GraphicsSystem.HardwareActive) return false;
    sprite_ = bench::MakeSpriteGraph(kSize);
    // An opacity of 200 matches the factor 200.0/255.0 in the plain fragment shader.
    ViRer::SetDrawBlending(1, 200);
    return true;
  }
  void Stop() {
    ViRer::TerminateGraphicsSystem();
    ViRer::Window_DestroyMainWindow();
  }
  int Run(const std::vector<Position>& at) {
    const int before = ViRer::g_GraphicsScreen.DrawCallCount;
    if (device_ == ViRer::GRAPHICS_DEVICE_D3D11) {
      ViRer::Graphics_D3D11_ClearDrawTargets();
    } else {
      ViRer::ClearWholeDrawTarget();
    }
    for (const Position& p : at) ViRer::DrawGraphAt(p.x, p.y, sprite_, 1);
    if (device_ == ViRer::GRAPHICS_DEVICE_D3D11) {
      ViRer::Graphics_D3D11_FlushVertex(0, 0);
    } else {
      ViRer::FlushPendingDrawBatches();
    }
    // The count is taken after the flush, which issues the draws still waiting, and before the
    // pixel is read, so it covers just the sprites.
    const int calls = ViRer::g_GraphicsScreen.DrawCallCount - before;
    if (device_ == ViRer::GRAPHICS_DEVICE_D3D11) {
      ViRer::BASEIMAGE back{};
      const RECT one{0, 0, 1, 1};
      // The image is freed only when the read succeeded.
      if (ViRer::Graphics_D3D11_ReadTargetPixels(-1, &one, &back) == 0) ViRer::FreeBaseImage(&back);
    } else {
      benchmark::DoNotOptimize(ViRer::GetDrawTargetPixel(0, 0));
    }
    return calls;
  }

 private:
  int device_;
  int sprite_ = -1;
};

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// The same quads with plain OpenGL: one vertex array, one draw call, into a
// 640 x 480 target of its own.  Every frame binds its whole state again, as
// the library's frames leave theirs behind.
class PlainGLFrame {
 public:
  bool Start() {
    if (!GLRenderer_Acquire()) return false;
    GLRenderer_MakeCurrent();
    program_ = glCreateProgram();
    // The vertex shader turns pixels into clip space with y pointing down: x = 0 becomes -1 and x
    // = 640 becomes 1, while y = 0 becomes 1 and y = 480 becomes -1. The divisors 320 and 240 are
    // half of kWidth and kHeight and have to change with them.
    glAttachShader(program_,
                   Compile(GL_VERTEX_SHADER,
                           "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;"
                           "out vec2 uv; void main(){ uv=t; gl_Position=vec4(p.x/320.0-1.0,1.0-p.y/240.0,0,1);}"));
    glAttachShader(program_, Compile(GL_FRAGMENT_SHADER,
                                     "#version 330 core\nin vec2 uv; uniform sampler2D s; out vec4 c;"
                                     "void main(){ c=texture(s,uv)*vec4(1,1,1,200.0/255.0);}"));
    glLinkProgram(program_);
    std::vector<unsigned> texels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) texels[y * kSize + x] = SpriteTexel(x, y);
    glCreateTextures(GL_TEXTURE_2D, 1, &texture_);
    glTextureStorage2D(texture_, 1, GL_RGBA8, kSize, kSize);
    glTextureSubImage2D(texture_, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Sprites are drawn at their own size on whole pixels, so nearest filtering shows each texel
    // once and unmixed.
    glTextureParameteri(texture_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glCreateTextures(GL_TEXTURE_2D, 1, &target_);
    glTextureStorage2D(target_, 1, GL_RGBA8, kWidth, kHeight);
    glCreateFramebuffers(1, &framebuffer_);
    glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, target_, 0);
    glCreateVertexArrays(1, &vao_);
    glCreateBuffers(1, &vbo_);
    // A vertex is four floats, 16 bytes: the position at offset 0 and the texture coordinate at
    // offset 8, which the loop below gets from attribute * 8.
    glVertexArrayVertexBuffer(vao_, 0, vbo_, 0, 16);
    for (GLuint attribute = 0; attribute < 2; ++attribute) {
      glEnableVertexArrayAttrib(vao_, attribute);
      glVertexArrayAttribFormat(vao_, attribute, 2, GL_FLOAT, GL_FALSE, attribute * 8);
      glVertexArrayAttribBinding(vao_, attribute, 0);
    }
    // Each sprite needs 6 vertices of 4 floats, so 240000 floats are set aside here and the timed
    // frames don't have to grow the vector.
    vertices_.reserve(size_t(kSprites) * 24);
    return true;
  }
  void Stop() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &target_);
    glDeleteTextures(1, &texture_);
    glDeleteProgram(program_);
    // The renderer is released last, because the deletions above need its context.
    GLRenderer_Release();
  }
  void Run(const std::vector<Position>& at) {
    GLRenderer_MakeCurrent();
    // Clearing keeps the capacity, so the memory is reused from frame to frame.
    vertices_.clear();
    for (const Position& p : at) {
      const float l = float(p.x), t = float(p.y), r = l + kSize, b = t + kSize;
      // Two triangles cover the sprite: top left, top right, bottom left, then bottom right,
      // bottom left, top right. Each corner is x, y, u, v.
      const float quad[24] = {l, t, 0, 0, r, t, 1, 0, l, b, 0, 1, r, b, 1, 1, l, b, 0, 1, r, t, 1, 0};
      vertices_.insert(vertices_.end(), quad, quad + 24);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Scissor and colour mask also limit glClear, so they are set before it; otherwise values left
    // by the library could keep part of the target from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glBindTextureUnit(0, texture_);
    // A bound sampler object would override the texture's own filter settings, so unit 0 is freed
    // of one.
    glBindSampler(0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The store is specified anew each frame, 960000 bytes, so the driver need not wait for an
    // earlier draw that still uses the old one.
    glNamedBufferData(vbo_, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data(), GL_STREAM_DRAW);
    // The count is fixed at 60000 vertices, so the list passed in must hold kSprites positions.
    glDrawArrays(GL_TRIANGLES, 0, kSprites * 6);
    unsigned pixel = 0;
    // Reading back makes the processor wait for the draw, as the library's frame does with its own
    // pixel.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    benchmark::DoNotOptimize(pixel);
  }

 private:
  GLuint program_ = 0, texture_ = 0, target_ = 0, framebuffer_ = 0, vao_ = 0, vbo_ = 0;
  std::vector<float> vertices_;
};

// The frames of one device beside plain GL's.
void SpritesOn(benchmark::State& state, int device) {
  RuntimeFrame runtime(device);
  PlainGLFrame plain;
  if (!runtime.Start()) {
    state.SkipWithError("no graphics device");
    return;
  }
  if (!plain.Start()) {
    // The library is already running here, so it has to be stopped before the early return.
    runtime.Stop();
    state.SkipWithError("no GL renderer");
    return;
  }
  const std::vector<Position> at = Positions();
  std::vector<double> runtimeFrames, plainFrames;
  long long calls = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // The calls are added up over all frames and divided by their number below, so the counter is
    // an average.
    calls += runtime.Run(at);
    runtimeFrames.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    plain.Run(at);
    plainFrames.push_back(Seconds(start));
  }
  const double runtimeMedian = Median(runtimeFrames), plainMedian = Median(plainFrames);
  const double frames = double(runtimeFrames.size());
  state.counters["draw_calls_per_frame"] = frames > 0 ? double(calls) / frames : 0;
  state.counters["runtime_frame_ms"] = runtimeMedian * 1000.0;
  state.counters["plain_gl_frame_ms"] = plainMedian * 1000.0;
  state.counters["vs_plain_gl"] = plainMedian > 0 ? runtimeMedian / plainMedian : 0;
  plain.Stop();
  runtime.Stop();
}
void Sprites(benchmark::State& state) { SpritesOn(state, ViRer::GRAPHICS_DEVICE_D3D11); }
void SpritesDirect3D9(benchmark::State& state) { SpritesOn(state, ViRer::GRAPHICS_DEVICE_D3D9); }
// The iteration count follows from the minimum time, so the number of frames behind each median
// varies with the speed of the machine.
BENCHMARK(Sprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SpritesDirect3D9)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
