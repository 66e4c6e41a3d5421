// The software blit against pixman doing the same work: 10000 32 x 32 sprites
// with varying alpha, alpha-blended at parameter 200 with transparency on,
// into a 640 x 480 32-bit image; and one 640 x 480 blit of the same kind.
// pixman composites the sprite (premultiplied once) OVER with a solid mask
// of alpha 200 into an x8r8g8b8 image.  The two kinds of frame alternate in
// one loop; the ratios are taken of the median frame times.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrMemImg.h"
#include "bench/SpriteFrames.h"

namespace {

constexpr int kSprites = 10000, kSize = 32, kWidth = 640, kHeight = 480, kParam = 200;

using bench::Position;

std::vector<Position> Positions() { return bench::SpritePositions(kSprites, kSize, kWidth, kHeight); }

// Alpha over the sprite, red 128, green and blue from the position.
uint32_t Texel(int x, int y, int width, int height) {
  const uint32_t a = uint32_t((x + y) * 255 / (width + height - 2));
  return a << 24 | 128u << 16 | uint32_t(y * 255 / (height - 1)) << 8 | uint32_t(x * 255 / (width - 1));
}

uint32_t Premultiplied(uint32_t argb) {
  const uint32_t a = argb >> 24;
  auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | scale((argb >> 16) & 0xFF) << 16 | scale((argb >> 8) & 0xFF) << 8 | scale(argb & 0xFF);
}

using bench::Median;
using bench::Seconds;

// The same picture drawn both ways: the software blit into a memory image,
// pixman into a buffer of its own.
class Scene {
 public:
  Scene(int width, int height) : width_(width), height_(height) {
    ViRer::MemImg_InitializeManage();
    ViRer::MemImg_Initialize(&sprite_, width_, height_, -1, 0, 1, 0, 1, 0, nullptr);
    ViRer::MemImg_Create(&screen_, kWidth, kHeight, 1);
    premultiplied_.resize(size_t(width_) * height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const uint32_t texel = Texel(x, y, width_, height_);
        std::memcpy(sprite_.pixels + y * sprite_.base->pitch + x * 4, &texel, 4);
        premultiplied_[size_t(y) * width_ + x] = Premultiplied(texel);
      }
    pixels_.resize(size_t(kWidth) * kHeight);
    source_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_, premultiplied_.data(), width_ * 4);
    target_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, pixels_.data(), kWidth * 4);
    const pixman_color_t mask = {0, 0, 0, uint16_t(kParam * 257)};
    mask_ = pixman_image_create_solid_fill(&mask);
  }
  ~Scene() {
    pixman_image_unref(mask_);
    pixman_image_unref(target_);
    pixman_image_unref(source_);
    ViRer::MemImg_Terminate(&sprite_);
    ViRer::MemImg_Terminate(&screen_);
  }
  void DrawOurs(const std::vector<Position>& at) {
    const RECT area = {0, 0, kWidth, kHeight};
    ViRer::MemImg_SetDrawArea(&area);
    ViRer::MemImg_SetDrawBright(0xFFFFFF);
    ViRer::MemImg_SetDrawBlendMode(0, 255);
    ViRer::MemImg_Clear(&screen_, nullptr, 0x00204060);
    ViRer::MemImg_SetDrawBlendMode(1, kParam);
    for (const Position& p : at) ViRer::MemImg_Draw(&screen_, &sprite_, p.x, p.y, 1, nullptr);
  }
  void DrawPixman(const std::vector<Position>& at) {
    std::fill(pixels_.begin(), pixels_.end(), 0x00204060u);
    for (const Position& p : at)
      pixman_image_composite32(PIXMAN_OP_OVER, source_, mask_, target_, 0, 0, 0, 0, p.x, p.y, width_, height_);
  }
  // The largest difference of one channel between the two pictures.
  int MaxDifference() const {
    int most = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint32_t ours;
        std::memcpy(&ours, screen_.pixels + y * screen_.base->pitch + x * 4, 4);
        const uint32_t theirs = pixels_[size_t(y) * kWidth + x];
        for (int shift = 0; shift < 24; shift += 8)
          most = std::max(most, std::abs(int((ours >> shift) & 0xFF) - int((theirs >> shift) & 0xFF)));
      }
    return most;
  }

 private:
  int width_, height_;
  ViRer::MEMIMG sprite_{}, screen_{};
  std::vector<uint32_t> premultiplied_, pixels_;
  pixman_image_t *source_ = nullptr, *target_ = nullptr, *mask_ = nullptr;
};

// One layer of blending agrees within 3 per channel: the blit weights by
// a x p / 65536 where pixman takes a x p / 65025 (up to 2 apart at full
// weight) and floors where pixman rounds (1 more).  Overlapping sprites
// carry those differences from layer to layer, so only the single-layer
// picture is checked; the sprites' difference is reported.
void Compare(benchmark::State& state, int width, int height, const std::vector<Position>& at, const char* counter,
             int tolerance) {
  Scene scene(width, height);
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    scene.DrawOurs(at);
    ours.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    scene.DrawPixman(at);
    theirs.push_back(Seconds(start));
  }
  const int difference = scene.MaxDifference();
  if (tolerance >= 0 && difference > tolerance) state.SkipWithError("the two pictures differ beyond the tolerance");
  state.counters[counter] = Median(ours) / Median(theirs);
  state.counters["max_channel_difference"] = difference;
}

void Sprites(benchmark::State& state) { Compare(state, kSize, kSize, Positions(), "sprites_vs_pixman", -1); }
void FullScreen(benchmark::State& state) { Compare(state, kWidth, kHeight, {{0, 0}}, "fullscreen_vs_pixman", 3); }

BENCHMARK(Sprites)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(FullScreen)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
