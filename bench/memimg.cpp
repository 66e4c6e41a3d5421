// The software blit against pixman doing the same work: 10000 32 x 32 sprites
// with varying alpha, alpha-blended at parameter 200 with transparency on,
// into a 640 x 480 32-bit image; one 640 x 480 blit of the same kind; and
// 1000 of the sprites turned onto rotated parallelograms through the
// quadrangle path (two triangles each); and 1000 turned by the rotated blit
// at scale 1.5, their angles spread over the circle.  pixman composites the sprite
// (premultiplied once) OVER with a solid mask of alpha 200 into an
// x8r8g8b8 image, for the quadrangles through the same affine transform
// with the nearest filter.  And a 640 x 480 fill box in the alpha mode at
// parameter 128 beside pixman filling the same rectangle OVER with the
// same colour at alpha 128.  And a 40-character anti-aliased line drawn
// 1000 times in the alpha mode at parameter 200 by the software string
// route (the work image written, then blitted), beside pixman compositing
// the same glyph coverage (an a8 mask) with a solid source OVER.  The two
// kinds of frame alternate in one loop; the ratios are taken of the median
// frame times.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/Windows/VrWindow.h"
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

constexpr int kQuads = 1000;

// A sprite turned by its angle about its centre and moved to a position:
// the corners that receive its top-left, top-right, bottom-left and
// bottom-right, and the map from the screen back onto the sprite.
struct Quad {
  POINT corners[4];
  pixman_transform_t toSprite;
  pixman_box32_t box;
};

// The map from the screen back onto a sprite turned by the angle and
// scaled about its centre, which lands on (cx, cy):
// sprite = R^-1 (screen - centre) / scale + h.
pixman_transform_t ScreenToSprite(double cx, double cy, double angle, double scale) {
  const double c = std::cos(angle) / scale, s = std::sin(angle) / scale, h = kSize / 2.0;
  const double tx = h - (c * cx + s * cy), ty = h - (-s * cx + c * cy);
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(c);
  t.matrix[0][1] = pixman_double_to_fixed(s);
  t.matrix[0][2] = pixman_double_to_fixed(tx);
  t.matrix[1][0] = pixman_double_to_fixed(-s);
  t.matrix[1][1] = pixman_double_to_fixed(c);
  t.matrix[1][2] = pixman_double_to_fixed(ty);
  return t;
}

std::vector<Quad> Quads() {
  std::vector<Quad> out;
  const auto at = bench::SpritePositions(kQuads, 2 * kSize, kWidth, kHeight);
  for (int i = 0; i < kQuads; ++i) {
    const double angle = 0.37 * i + 0.2, c = std::cos(angle), s = std::sin(angle);
    const double cx = at[i].x + kSize, cy = at[i].y + kSize, h = kSize / 2.0;
    Quad q{};
    const double corner[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
    for (int k = 0; k < 4; ++k)
      q.corners[k] = {LONG(std::lround(cx + corner[k][0] * c - corner[k][1] * s)),
                      LONG(std::lround(cy + corner[k][0] * s + corner[k][1] * c))};
    q.toSprite = ScreenToSprite(cx, cy, angle, 1.0);
    q.box = {int(cx - kSize), int(cy - kSize), int(cx + kSize), int(cy + kSize)};
    out.push_back(q);
  }
  return out;
}

// A flat rectangle in one colour, blended at a parameter.
struct FillBox {
  int32_t rect[4];
  uint32_t colour;  // 0xRRGGBB
  int param;
};

constexpr float kTurnedScale = 1.5f;

// A sprite drawn by the rotated blit: its centre, angle, and pixman's map
// and box for the same draw.
struct Turned {
  int x, y;
  float angle;
  pixman_transform_t toSprite;
  pixman_box32_t box;
};

// Angles spread over the whole circle.
std::vector<Turned> Rotations() {
  std::vector<Turned> out;
  const int reach = int(std::ceil(kSize * kTurnedScale * 0.75)) + 1;  // past half the scaled diagonal
  const auto at = bench::SpritePositions(kQuads, 2 * reach, kWidth, kHeight);
  for (int i = 0; i < kQuads; ++i) {
    Turned t{};
    t.x = at[i].x + reach, t.y = at[i].y + reach;
    t.angle = float(2 * M_PI * i / kQuads);
    // The blit maps pixel (x, y) itself, pixman its centre.
    t.toSprite = ScreenToSprite(t.x + 0.5, t.y + 0.5, t.angle, kTurnedScale);
    t.box = {t.x - reach, t.y - reach, t.x + reach, t.y + reach};
    out.push_back(t);
  }
  return out;
}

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
  // The screen cleared and the draw state of the frame set.
  void Clear() {
    const RECT area = {0, 0, kWidth, kHeight};
    ViRer::MemImg_SetDrawArea(&area);
    ViRer::MemImg_SetDrawBright(0xFFFFFF);
    ViRer::MemImg_SetDrawBlendMode(0, 255);
    ViRer::MemImg_Clear(&screen_, nullptr, 0x00204060);
    ViRer::MemImg_SetDrawBlendMode(1, kParam);
  }
  void DrawOurs(const std::vector<Position>& at) {
    Clear();
    for (const Position& p : at) ViRer::MemImg_Draw(&screen_, &sprite_, p.x, p.y, 1, nullptr);
  }
  void DrawOurs(const std::vector<Quad>& quads) {
    Clear();
    for (const Quad& q : quads) ViRer::MemImg_DrawTransform(&screen_, &sprite_, q.corners, 1, nullptr);
  }
  void DrawOurs(const std::vector<Turned>& sprites) {
    Clear();
    for (const Turned& t : sprites)
      ViRer::MemImg_DrawRotated(&screen_, &sprite_, t.x, t.y, t.angle, kTurnedScale, kTurnedScale, 1, 0, 0, nullptr);
  }
  // Each sprite through its own map, the nearest texel, into its box.
  template <class Transformed>
  void DrawPixman(const std::vector<Transformed>& sprites) {
    std::fill(pixels_.begin(), pixels_.end(), 0x00204060u);
    pixman_image_set_filter(source_, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (const Transformed& q : sprites) {
      pixman_image_set_transform(source_, &q.toSprite);
      pixman_image_composite32(PIXMAN_OP_OVER, source_, mask_, target_, q.box.x1, q.box.y1, 0, 0, q.box.x1,
                               q.box.y1, q.box.x2 - q.box.x1, q.box.y2 - q.box.y1);
    }
    pixman_image_set_transform(source_, nullptr);
  }
  void DrawOurs(const FillBox& box) {
    Clear();
    ViRer::MemImg_SetDrawBlendMode(1, box.param);
    ViRer::MemImg_DrawFillBox(&screen_, box.rect, box.colour);
  }
  void DrawPixman(const FillBox& box) {
    std::fill(pixels_.begin(), pixels_.end(), 0x00204060u);
    // A premultiplied solid colour of alpha param.
    const auto channel = [&](int shift) { return uint16_t(((box.colour >> shift) & 0xFF) * box.param * 257 / 255); };
    const pixman_color_t colour = {channel(16), channel(8), channel(0), uint16_t(box.param * 257)};
    const pixman_rectangle16_t rect = {int16_t(box.rect[0]), int16_t(box.rect[1]),
                                       uint16_t(box.rect[2] - box.rect[0]), uint16_t(box.rect[3] - box.rect[1])};
    pixman_image_fill_rectangles(PIXMAN_OP_OVER, target_, &colour, 1, &rect);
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
template <class Placements>
void Compare(benchmark::State& state, int width, int height, const Placements& at, const char* counter,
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
void FullScreen(benchmark::State& state) {
  Compare(state, kWidth, kHeight, std::vector<Position>{{0, 0}}, "fullscreen_vs_pixman", 3);
}
// The corners are whole pixels and pixman maps exactly: the edges differ.
void QuadSprites(benchmark::State& state) { Compare(state, kSize, kSize, Quads(), "quad_vs_pixman", -1); }

// The alpha rule floors d + (c - d) x p / 256 where pixman rounds with
// p / 255: within 2.
void FillBoxes(benchmark::State& state) {
  Compare(state, kSize, kSize, FillBox{{0, 0, kWidth, kHeight}, 0xC08040, 128}, "fillbox_vs_pixman", 2);
}

BENCHMARK(Sprites)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(FullScreen)->Iterations(200)->Unit(benchmark::kMillisecond);
// The sprites overlap and their edges differ as the quadrangles' do.
void RotatedSprites(benchmark::State& state) {
  Compare(state, kSize, kSize, Rotations(), "rotated_vs_pixman", -1);
}

// ---- strings ---------------------------------------------------------------

constexpr int kLines = 1000, kLineLength = 40;
constexpr unsigned kTextColour = 0xF0E0C0;

// A line of kana and Latin letters.
std::u16string Line() {
  std::u16string text;
  for (int i = 0; i < kLineLength; ++i) text += char16_t(i % 3 == 2 ? u'a' + i % 26 : 0x3042 + 2 * (i % 40));
  return text;
}

// The software screen of a started graphics module, the font and the line's
// coverage as pixman's mask (the alpha the route's work image holds).
class StringScene {
 public:
  StringScene() {
    ViRer::Graphics_ResetSettings();
    ViRer::ChangeWindowMode(1);
    ViRer::SetHardwareRenderingWanted(0);
    ViRer::SetScreenModeParams(kWidth, kHeight, 32, 60);
    ready_ = ViRer::Window_CreateMainWindow() == 0 && ViRer::InitializeGraphicsSystem() == 0 &&
             !ViRer::g_GraphicsSystem.HardwareActive;
    if (!ready_) return;
    ViRer::SetDrawTarget(ViRer::DRAW_TARGET_BACK);
    font_ = ViRer::CreateFontToHandle("ＭＳ ゴシック", 16, 6, ViRer::VR_FONTTYPE_ANTIALIASING_8X8, 1, 0, 0, -1);
    width_ = ViRer::GetWideStringWidthToFontHandle(line_.c_str(), -1, -1, font_, 0);
    // The coverage, drawn once through the route into a cleared screen.
    ViRer::SetDrawBlending(1, 255);
    ViRer::DrawWideStringToFontHandle(0, 0, line_.c_str(), -1, 0xFFFFFF, font_, 0, 0);
    const ViRer::MEMIMG& work = ViRer::g_SoftwareScreen.Work[1];
    height_ = 16;
    maskPitch_ = (width_ + 3) & ~3;
    mask_.assign(size_t(maskPitch_) * height_, 0);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        uint32_t cell;
        std::memcpy(&cell, work.pixels + y * work.base->pitch + x * 4, 4);
        mask_[size_t(y) * maskPitch_ + x] = uint8_t(cell >> 24);
      }
    pixels_.resize(size_t(kWidth) * kHeight);
    target_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, pixels_.data(), kWidth * 4);
    maskImage_ =
        pixman_image_create_bits(PIXMAN_a8, width_, height_, reinterpret_cast<uint32_t*>(mask_.data()), maskPitch_);
    const auto channel = [](int shift) { return uint16_t(((kTextColour >> shift) & 0xFF) * kParam * 257 / 255); };
    const pixman_color_t colour = {channel(16), channel(8), channel(0), uint16_t(kParam * 257)};
    solid_ = pixman_image_create_solid_fill(&colour);
    at_ = bench::SpritePositions(kLines, width_ + 1, kWidth, kHeight - height_);
  }
  ~StringScene() {
    if (solid_) pixman_image_unref(solid_);
    if (maskImage_) pixman_image_unref(maskImage_);
    if (target_) pixman_image_unref(target_);
    if (font_ != -1) ViRer::DeleteFontToHandle(font_);
    ViRer::TerminateGraphicsSystem();
    ViRer::Window_DestroyMainWindow();
  }
  bool Ready() const { return ready_ && font_ != -1 && width_ > 0 && width_ < kWidth; }
  void DrawOurs() {
    ViRer::SetDrawBlending(0, 255);
    ViRer::MemImg_Clear(&ViRer::g_SoftwareScreen.Screen, nullptr, 0x00204060);
    ViRer::SetDrawBlending(1, kParam);
    for (const Position& p : at_)
      ViRer::DrawWideStringToFontHandle(p.x, p.y, line_.c_str(), -1, kTextColour, font_, 0, 0);
  }
  void DrawPixman() {
    std::fill(pixels_.begin(), pixels_.end(), 0x00204060u);
    for (const Position& p : at_)
      pixman_image_composite32(PIXMAN_OP_OVER, solid_, maskImage_, target_, 0, 0, 0, 0, p.x, p.y, width_, height_);
  }

 private:
  bool ready_ = false;
  int font_ = -1, width_ = 0, height_ = 0, maskPitch_ = 0;
  std::u16string line_ = Line();
  std::vector<uint8_t> mask_;
  std::vector<uint32_t> pixels_;
  std::vector<Position> at_;
  pixman_image_t *target_ = nullptr, *maskImage_ = nullptr, *solid_ = nullptr;
};

void Strings(benchmark::State& state) {
  StringScene scene;
  if (!scene.Ready()) {
    state.SkipWithError("no software screen or font");
    return;
  }
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    scene.DrawOurs();
    ours.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    scene.DrawPixman();
    theirs.push_back(Seconds(start));
  }
  state.counters["string_vs_pixman"] = Median(ours) / Median(theirs);
}

BENCHMARK(QuadSprites)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(Strings)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(FillBoxes)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(RotatedSprites)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
