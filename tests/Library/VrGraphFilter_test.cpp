// The software graph filters against a model written from their formulas
// (tests/fixtures/GraphFilterModel), on small images with alpha, and the
// driver's checks and clipping as a table of cases.
#include "Source/Library/Main/VrGraphFilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/ddraw/DDraw.h"
#include "tests/fixtures/FilterGraphs.h"
#include "tests/fixtures/GraphFilterModel.h"
#include "tests/fixtures/SoftwareScreenFixture.h"

using namespace ViRer;
using filter_model::Image;
using filter_model::Pixel;

namespace {

// Colours with every alpha class: opaque, nearly opaque, half, clear, and
// greys at the filters' thresholds.
Image Sample(int width = 8, int height = 6) {
  Image image = filter_model::MakeImage(width, height);
  // Channels run blue, green, red, alpha, so {40, 200, 90, 254} has red 90. The "matches exactly"
  // replacement case aims at that texel; changing it here leaves that case with no fixed colour to
  // hit.
  const Pixel fixed[] = {{255, 255, 255, 255}, {128, 128, 128, 255}, {0, 0, 0, 255},   {40, 200, 90, 254},
                         {250, 10, 60, 128},   {70, 70, 200, 0},     {255, 0, 0, 255}, {3, 120, 255, 77}};
  // Row 0 repeats the fixed colours every eight columns, so a width below 8 loses the last ones.
  // In the rows below, a y that is a multiple of 3 makes the row opaque, and elsewhere alpha
  // varies: (1, 1) gets 45 + 70 = 115.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.At(x, y) = y == 0 ? fixed[x % 8]
                              : Pixel{(x * 37 + y * 11) % 256, (x * 13 + y * 57) % 256, (x * 91 + y * 29) % 256,
                                      (y % 3 == 0) ? 255 : (x * 45 + y * 70) % 256};
  return image;
}

// Straight-alpha colours premultiplied, for the PMA forms.
Image Premultiplied(Image image) {
  // The image is taken by value, so the caller's straight-alpha picture stays as it was. Alpha
  // itself is left alone, since p[3] scales the three colours in turn.
  for (Pixel& p : image.pixels)
    for (int k = 0; k < 3; ++k) p[k] = filter_model::Pm(p[k], p[3]);
  return image;
}

int MakeGraph(const Image& image) { return MakeGraphOfImage(image); }
Image ReadGraph(int graph) { return ReadGraphImage(graph); }

// The function sees one pixel and no position, so this gives expected images for filters whose
// result depends on that pixel alone. Blur and down-scale read neighbours and have model functions
// of their own.
Image MapPixels(const Image& image, const std::function<Pixel(Pixel)>& f) {
  Image out = image;
  for (Pixel& p : out.pixels) p = f(p);
  return out;
}

std::string Describe(const Image& image, int x, int y) {
  const Pixel& p = image.At(x, y);
  return "(" + std::to_string(x) + "," + std::to_string(y) + ") bgra " + std::to_string(p[0]) + " " +
         std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]);
}

// The sizes are asserted before any pixel is read, because At() on the smaller image could run
// past its end. A failed assertion here leaves this helper but not the calling test. Reporting
// stops after four differing pixels, so a wholly wrong image does not flood the log.
void ExpectImage(const Image& expected, const Image& actual, const std::string& name) {
  ASSERT_EQ(expected.width, actual.width) << name;
  ASSERT_EQ(expected.height, actual.height) << name;
  int mismatches = 0;
  for (int y = 0; y < expected.height && mismatches < 4; ++y)
    for (int x = 0; x < expected.width && mismatches < 4; ++x)
      if (expected.At(x, y) != actual.At(x, y)) {
        ADD_FAILURE() << name << ": expected " << Describe(expected, x, y) << ", got " << Describe(actual, x, y);
        ++mismatches;
      }
}

// The variable arguments as ints, spread onto the call.
int CallFilter(int source, int destination, int id, const std::vector<int>& a) {
  std::vector<int> v = a;
  // All ten values are read below, so a shorter list must be padded first: {4} for the down-scale
  // becomes 4 followed by nine zeros. Filters taking fewer parameters are simply handed the extra
  // zeros.
  v.resize(10, 0);
  return ApplyGraphFilterToGraph(source, destination, id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
}

// Each test gets a fresh 64 x 48 screen in 32-bit colour without a device, so the calls take the
// software path and the results can be compared exactly, with no tolerance.
class GraphFilterSoftwareTest : public SoftwareScreenTest {
 protected:
  void SetUp() override {
    // A fatal failure inside the helper would otherwise return to this point and go on; the
    // wrapper ends SetUp before the module and draw target are touched on a screen that did not
    // start.
    ASSERT_NO_FATAL_FAILURE(StartSoftwareScreen(64, 48, 32));
    InitializeBaseImageModule();
    SetDrawTarget(DRAW_TARGET_BACK);
  }
};

// One filter call with its expected effect on a single pixel. The arguments and the model's
// numbers are written separately, so a case can hand the filter an out-of-range value and state in
// the model what it must be limited to.
struct PixelCase {
  const char* name;
  int id;
  std::vector<int> args;
  // Set for the PMA ids: the sample is premultiplied before both the filter and the model see it.
  bool premultipliedInput;
  std::function<Pixel(Pixel)> model;
};

// In blue, green, red, alpha order: kDarkTeal is red 10, green 60, blue 90 at alpha 200. The
// filter takes the colour as a screen code and the alpha as a separate argument, while the model
// takes the whole pixel.
const Pixel kDarkTeal{90, 60, 10, 200}, kBrightRose{150, 40, 240, 30};
// The screen colour code of (r, g, b), as a 32-bit screen builds it.
int Code(const Pixel& p) { return int(MakeScreenColor(p[2], p[1], p[0])); }

// Built on call rather than as a global, because Code() makes screen colours and SetUp must have
// started the 32-bit screen first. Where argument and model differ, the difference is the rule
// under test: mono 300 acts as 255, hue 270 as 180, and brightness 1 << 24 as 255.
std::vector<PixelCase> PixelCases() {
  using namespace filter_model;
  return {
      {"mono neutral (white gives 254)", 0, {0, 0}, false, [](Pixel p) { return Mono(p, 0, 0); }},
      {"mono tinted past the range", 0, {300, -255}, false, [](Pixel p) { return Mono(p, 255, -255); }},
      {"invert", 6, {}, false, [](Pixel p) { return Invert(p, false); }},
      {"invert PMA", 24, {}, true, [](Pixel p) { return Invert(p, true); }},
      {"two colour 128",
       8,
       {128, Code(kDarkTeal), kDarkTeal[3], Code(kBrightRose), kBrightRose[3]},
       false,
       [](Pixel p) { return TwoColor(p, 128, kDarkTeal, kBrightRose, false); }},
      {"two colour PMA, threshold far past 255",
       26,
       {1 << 30, Code(kDarkTeal), kDarkTeal[3], Code(kBrightRose), kBrightRose[3]},
       true,
       [](Pixel p) { return TwoColor(p, 1 << 30, kDarkTeal, kBrightRose, true); }},
      {"replacement: alpha 254 is not 255",
       10,
       {40, 200, 90, 255, 1, 2, 3, 4},
       false,
       [](Pixel p) {
         // The filter's arguments are red, green, blue, alpha and the model's pixels blue, green,
         // red, alpha, so the new colour 1, 2, 3, 4 is written {3, 2, 1, 4} and the sought one is
         // swapped likewise.
         return Replacement(p, {90, 200, 40, 255}, {3, 2, 1, 4}, false);
       }},
      {"replacement matches exactly",
       10,
       {90, 200, 40, 254, 1, 2, 3, 4},
       false,
       [](Pixel p) {
         // This is the texel at column 3 of the sample's first row, alpha 254 included, so here a
         // replacement really takes place.
         return Replacement(p, {40, 200, 90, 254}, {3, 2, 1, 4}, false);
       }},
      {"replacement PMA",
       28,
       {128, 128, 128, 255, 9, 8, 7, 100},
       true,
       [](Pixel p) {
         return Replacement(p, {128, 128, 128, 255}, {7, 8, 9, 100}, true);
       }},
      {"premultiply (255 gives 254)", 11, {}, false, [](Pixel p) { return PremultiplyAlpha(p); }},
      {"interpolate alpha", 12, {}, false, [](Pixel p) { return InterpolateAlpha(p); }},
      {"brightness scale 0..255", 4, {0, 255}, false, [](Pixel p) { return BrightnessScale(p, 0, 255, false); }},
      {"brightness scale 100..100 and reversed",
       4,
       {300, 0},
       false,
       [](Pixel p) { return BrightnessScale(p, 300, 0, false); }},
      {"brightness scale PMA 30..200", 22, {30, 200}, true, [](Pixel p) { return BrightnessScale(p, 30, 200, true); }},
      {"HSB hue 180", 5, {0, 180, 0, 0}, false, [](Pixel p) { return Hsb(p, 0, 180, 0, 0, false); }},
      {"HSB hue 270 clamped to 180", 5, {0, 270, 0, 0}, false, [](Pixel p) { return Hsb(p, 0, 180, 0, 0, false); }},
      {"HSB type 1 at 360 (red)", 5, {1, 360, 0, 0}, false, [](Pixel p) { return Hsb(p, 1, 360, 0, 0, false); }},
      {"HSB saturation -255 (grey)", 5, {0, 0, -255, 0}, false, [](Pixel p) { return Hsb(p, 0, 0, -255, 0, false); }},
      {"HSB saturation 255", 5, {0, 0, 255, 0}, false, [](Pixel p) { return Hsb(p, 0, 0, 255, 0, false); }},
      {"HSB brightness far above 1 is 1",
       5,
       {0, 30, 0, 1 << 24},
       false,
       [](Pixel p) { return Hsb(p, 0, 30, 0, 255, false); }},
      {"HSB PMA darker", 23, {0, -90, 40, -120}, true, [](Pixel p) { return Hsb(p, 0, -90, 40, -120, true); }},
      {"level gamma 100 (255 gives 254)",
       7,
       {0, 255, 100, 0, 255},
       false,
       [](Pixel p) { return Level(p, 0, 255, 100, 0, 255, false); }},
      {"level with gamma and ranges",
       7,
       {20, 230, 180, 10, 240},
       false,
       [](Pixel p) { return Level(p, 20, 230, 180, 10, 240, false); }},
      {"level gamma below 0.001",
       7,
       {0, 255, 0, 0, 255},
       false,
       [](Pixel p) { return Level(p, 0, 255, 0, 0, 255, false); }},
      {"level with an empty input range steps at its bound",
       7,
       {100, 100, 100, 30, 220},
       false,
       [](Pixel p) { return Level(p, 100, 100, 100, 30, 220, false); }},
      {"level PMA", 25, {10, 200, 70, 0, 255}, true, [](Pixel p) { return Level(p, 10, 200, 70, 0, 255, true); }},
  };
}

TEST_F(GraphFilterSoftwareTest, PerPixelFiltersFollowTheModel) {
  // Each case runs twice: first into a second graph, then in place on the same source.
  for (const PixelCase& c : PixelCases()) {
    const Image input = c.premultipliedInput ? Premultiplied(Sample()) : Sample();
    const int source = MakeGraph(input);
    // The destination starts as {1, 2, 3, 4} all over, so a pixel the filter fails to write shows
    // up as a mismatch.
    const int destination = MakeGraph(filter_model::MakeImage(input.width, input.height, {1, 2, 3, 4}));
    EXPECT_EQ(0, CallFilter(source, destination, c.id, c.args)) << c.name;
    ExpectImage(MapPixels(input, c.model), ReadGraph(destination), c.name);
    // In place the same pixels.
    std::vector<int> v = c.args;
    // The in-place call does not go through CallFilter, so the ten values are padded here again
    // before they are indexed.
    v.resize(10, 0);
    // The source graph from the first call is used again, so a first call that had altered its
    // source would show here as well.
    EXPECT_EQ(0, ApplyGraphFilter(source, c.id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9])) << c.name;
    ExpectImage(MapPixels(input, c.model), ReadGraph(source), std::string(c.name) + " in place");
  }
}

// A clipped pixel without a fill is left as the destination had it. Drawn to another graph that is
// the old {5, 6, 7, 8}; in place it is the pixel itself, so the image does not change at all.
TEST_F(GraphFilterSoftwareTest, BrightClipKeepsOrFillsWhatItClips) {
  const Image input = Sample();
  const Image old = filter_model::MakeImage(input.width, input.height, {5, 6, 7, 8});
  const Pixel fill{20, 40, 60, 99};
  struct Case {
    const char* name;
    int id, compare, threshold;
    bool fill, inPlace;
  };
  // Compare type 5 clips what is brighter than the threshold and 2 what is darker. Id 21 is the
  // form for premultiplied pixels.
  const Case cases[] = {
      {"greater 0, no fill, to another graph", 3, 5, 0, false, false},
      {"greater 0, no fill, in place", 3, 5, 0, false, true},
      {"less 255 filled", 3, 2, 255, true, false},
      {"greater 255 clips none", 3, 5, 255, true, true},
      {"PMA less 128 filled", 21, 2, 128, true, false},
  };
  for (const Case& c : cases) {
    const bool pma = c.id == 21;
    const Image in = pma ? Premultiplied(input) : input;
    const int source = MakeGraph(in);
    const int destination = c.inPlace ? source : MakeGraph(old);
    // The order is compare type, threshold, fill flag, fill colour code and fill alpha. The last
    // two are passed even when the flag is 0.
    std::vector<int> args{c.compare, c.threshold, c.fill ? 1 : 0, Code(fill), fill[3]};
    EXPECT_EQ(0, CallFilter(source, destination, c.id, args)) << c.name;
    // The expected image begins as what the destination holds before the call, so the loop needs
    // no branch for pixels that are clipped but not filled.
    Image expected = c.inPlace ? in : old;
    // An unclipped pixel is copied and a clipped one takes the fill if there is one. For the
    // premultiplied form the fill is premultiplied too; the literals 20, 40, 60 and 99 there
    // repeat the fill colour and must change along with it.
    for (size_t i = 0; i < in.pixels.size(); ++i) {
      const Pixel p = in.pixels[i];
      if (!filter_model::BrightClipped(p, c.compare == 5, c.threshold, pma))
        expected.pixels[i] = p;
      else if (c.fill)
        expected.pixels[i] =
            pma ? Pixel{filter_model::Pm(20, 99), filter_model::Pm(40, 99), filter_model::Pm(60, 99), 99} : fill;
    }
    ExpectImage(expected, ReadGraph(destination), c.name);
  }
  // A compare type other than 2 or 5 is refused by the filter: nothing
  // changes, and the caller is told of no failure.
  const int source = MakeGraph(input), destination = MakeGraph(old);
  EXPECT_EQ(0, CallFilter(source, destination, 3, {3, 100, 0}));
  ExpectImage(old, ReadGraph(destination), "compare type 3");
}

TEST_F(GraphFilterSoftwareTest, GradientMapsReadTheFirstRowOfTheMap) {
  const Image input = Sample();
  // The second row stays {9, 9, 9, 9}. A filter that read past the first row would bring that
  // colour into the result.
  Image wide = filter_model::MakeImage(512, 2, {9, 9, 9, 9});
  // Each channel has its own slope, so swapped channels are noticed. The pattern repeats after 256
  // columns: columns 10 and 266 both hold {10, 30, 245, 70}.
  for (int x = 0; x < 512; ++x) wide.At(x, 0) = {x % 256, (x * 3) % 256, 255 - x % 256, (x * 7) % 256};
  // With a map one pixel wide, every brightness has to land on column 0, reading nothing beyond
  // it.
  const Image single = filter_model::MakeImage(1, 1, {10, 20, 30, 40});
  struct Case {
    const char* name;
    const Image* map;
    int id, reverse;
  };
  const Case cases[] = {{"512-pixel map", &wide, 9, 0},
                        {"512-pixel map reversed", &wide, 9, 1},
                        {"1-pixel map", &single, 9, 0},
                        {"PMA, reversed", &wide, 27, 1}};
  for (const Case& c : cases) {
    const bool pma = c.id == 27;
    const Image in = pma ? Premultiplied(input) : input;
    // Pixels are stored row by row, so the first width entries are the map's top row, the part the
    // model is given.
    std::vector<Pixel> row(c.map->pixels.begin(), c.map->pixels.begin() + c.map->width);
    const int source = MakeGraph(in), map = MakeGraph(*c.map), destination = MakeGraph(in);
    EXPECT_EQ(0, CallFilter(source, destination, c.id, {map, c.reverse}));
    ExpectImage(MapPixels(in, [&](Pixel p) { return filter_model::GradientMap(p, row, c.reverse, pma); }),
                ReadGraph(destination), c.name);
  }
}

TEST_F(GraphFilterSoftwareTest, GaussBlurFollowsTheModel) {
  // The constant image shows whether the weights add up evenly, at the edges too. The impulse sits
  // at (10, 10), the exact middle of 21 x 21, so that column x has its mirror at 20 - x.
  Image constant = filter_model::MakeImage(12, 9, {77, 140, 201, 255});
  Image impulse = filter_model::MakeImage(21, 21, {0, 0, 0, 255});
  impulse.At(10, 10) = {255, 255, 255, 255};
  const Image sample = Sample(13, 11);
  struct Case {
    const char* name;
    const Image* image;
    int width, strength;
  };
  // Strength is given in hundredths, so 400 means 4.0 and 1 means 0.01. The model receives the
  // same raw width as the filter and has to round it to 8, 16 or 32 in the same way.
  const Case cases[] = {{"strength 0 copies", &sample, 8, 0},   {"strength 0.01 keeps", &sample, 16, 1},
                        {"width 10 as 16", &sample, 10, 400},   {"width 0 as 8", &sample, 0, 100},
                        {"width 100 as 32", &sample, 100, 900}, {"constant image", &constant, 16, 400},
                        {"impulse", &impulse, 8, 200}};
  for (const Case& c : cases) {
    const int graph = MakeGraph(*c.image);
    EXPECT_EQ(0, ApplyGraphFilter(graph, 1, c.width, c.strength)) << c.name;
    const Image out = ReadGraph(graph);
    ExpectImage(filter_model::Gauss(*c.image, c.width, c.strength), out, c.name);
    // Symmetry is checked apart from the model, so an error shared by filter and model in the
    // weights' direction is still caught: (9, 10) must equal (11, 10), and (10, 9) must equal (10,
    // 11).
    if (c.image == &impulse) {
      for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
          ASSERT_EQ(out.At(x, y), out.At(20 - x, y)) << x << "," << y;
          ASSERT_EQ(out.At(x, y), out.At(x, 20 - y)) << x << "," << y;
        }
    }
    // All pixels are compared with the first output pixel and not with the input, so this asks for
    // evenness alone; the exact value was settled by the model comparison above.
    if (c.image == &constant) {
      for (const Pixel& p : out.pixels) ASSERT_EQ(out.pixels[0], p);
    }
    // Strengths 0 and 0.01 must give back the input itself, a stricter demand than agreeing with
    // the model.
    if (c.strength <= 1) ExpectImage(*c.image, out, std::string(c.name) + " unchanged");
  }
  // Strength 0.0001: the centre weight 1, the others 0; a change of 0.0002
  // or less keeps the weights.
  UpdateGaussWeights(8, 0.0001f);
  EXPECT_EQ(1.0f, GaussWeightCache.Weights[0]);
  EXPECT_EQ(0.0f, GaussWeightCache.Weights[1]);
  UpdateGaussWeights(16, 1.0f);
  const float kept = GaussWeightCache.Weights[1];
  UpdateGaussWeights(16, 1.0001f);
  // The cache keeps the strength its weights were made for, not the one last asked for: 1.0001 is
  // about 0.0001 away from 1.0, within the 0.0002 that changes nothing.
  EXPECT_EQ(1.0f, GaussWeightCache.Strength);
  EXPECT_EQ(kept, GaussWeightCache.Weights[1]);
}

// The blur's third image of the rectangle's size is its temporary one:
// refused, nothing is written and nothing is left allocated.
int g_imageRequests = 0;
// Returning false refuses the request. Requests of other sizes pass uncounted, because the ||
// stops before the increment. Those of 37 * 29 * 4 = 4292 bytes are counted, the third is refused
// and later ones would pass again.
bool RefuseThirdImage(size_t size) { return size != 37 * 29 * 4 || ++g_imageRequests != 3; }

TEST_F(GraphFilterSoftwareTest, GaussWithoutItsTemporaryImageWritesNothing) {
  // The odd size makes 4292 bytes unlikely to match any unrelated request. The hook repeats 37 and
  // 29, so both places must change together.
  const Image input = Sample(37, 29);
  const int graph = MakeGraph(input);
  // Counted after the graph exists, so its own memory is part of the starting number and whatever
  // the blur leaves behind would show as a difference.
  const int before = GetTrackedMemoryAllocNum();
  g_imageRequests = 0;
  SetTrackedMemoryRequestHook(&RefuseThirdImage);
  EXPECT_EQ(0, ApplyGraphFilter(graph, 1, 8, 300));
  // The hook is global. It comes off before ReadGraph allocates an image of the same size, so the
  // count of 3 belongs to the blur alone.
  SetTrackedMemoryRequestHook(nullptr);
  // Exactly three means that the refused image was really asked for and that no other of its size
  // was requested after the refusal.
  EXPECT_EQ(3, g_imageRequests);
  EXPECT_EQ(before, GetTrackedMemoryAllocNum());
  ExpectImage(input, ReadGraph(graph), "no temporary image");
}

TEST_F(GraphFilterSoftwareTest, DownScaleAveragesBoxes) {
  const Image ten = Sample(10, 10);
  const int source = MakeGraph(ten);
  const Image before = filter_model::MakeImage(10, 10, {1, 1, 1, 1});
  const int destination = MakeGraph(before);
  EXPECT_EQ(0, CallFilter(source, destination, 2, {4}));
  Image expected = before;
  // 10 / 4 gives two whole boxes each way, so the result is 2 x 2. Source columns and rows 8 and 9
  // fill no box and are dropped, and the destination outside the 2 x 2 corner keeps its {1, 1, 1,
  // 1}.
  const Image reduced = filter_model::DownScale(ten, 4);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) expected.At(x, y) = reduced.At(x, y);
  ExpectImage(expected, ReadGraph(destination), "10 x 10 by 4");
  // 7 x 7 by 8: nothing is written.
  const int seven = MakeGraph(Sample(7, 7));
  // 7 / 8 is 0, so no whole box fits; the call still answers 0.
  EXPECT_EQ(0, ApplyGraphFilter(seven, 2, 8));
  ExpectImage(Sample(7, 7), ReadGraph(seven), "7 x 7 by 8");
}

TEST_F(GraphFilterSoftwareTest, YuvBecomesRgb) {
  // Luma in blue; the right half of the packed source is the alpha plane.
  Image luma = filter_model::MakeImage(8, 4);
  // The left four columns hold varied luma, wrapping past 255: (3, 1) is 240 + 20 - 256 = 4. In
  // the right half column 5 is 0 and the rest 255, so the packed result is clear in its column 1
  // and opaque elsewhere.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) luma.At(x, y) = {x < 4 ? (x * 80 + y * 20) % 256 : (x == 5 ? 0 : 255), 0, 0, 255};
  // Luma 128 here meets the chroma pair 128, 128 at (0, 0) of the UV image. That is neutral, so
  // the output must be plain grey 128, a value checked below without the model.
  luma.At(0, 0)[0] = 128;
  Image uv = filter_model::MakeImage(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      uv.At(x, y) = {x == 0 && y == 0 ? 128 : x * 70, y == 0 && x == 0 ? 128 : 255 - x * 60, 0, 255};
  const int source = MakeGraph(luma), uvGraph = MakeGraph(uv);
  const int plain = MakeGraph(filter_model::MakeImage(8, 4));
  EXPECT_EQ(0, CallFilter(source, plain, 14, {uvGraph}));
  ExpectImage(filter_model::YuvToRgb(luma, uv, false), ReadGraph(plain), "plain, half-size chroma");
  EXPECT_EQ((Pixel{128, 128, 128, 255}), ReadGraph(plain).At(0, 0));
  const int packed = MakeGraph(filter_model::MakeImage(4, 4));
  // The packed form reads the left half as luma and takes alpha from four columns further right,
  // so a source 8 wide fills a destination 4 wide.
  EXPECT_EQ(0, ApplyGraphFilterRectToGraph(source, packed, 0, 0, 4, 4, 0, 0, 16, uvGraph));
  ExpectImage(filter_model::YuvToRgb(luma, uv, true), ReadGraph(packed), "packed alpha");
  // Without a UV graph, and packed with another rectangle: nothing.
  const Image blank = filter_model::MakeImage(4, 4, {5, 5, 5, 5});
  const int untouched = MakeGraph(blank);
  EXPECT_EQ(0, ApplyGraphFilterRectToGraph(source, untouched, 0, 0, 4, 4, 0, 0, 15));
  EXPECT_EQ(0, ApplyGraphFilterRectToGraph(source, untouched, 1, 0, 4, 4, 0, 0, 16, uvGraph));
  ExpectImage(blank, ReadGraph(untouched), "refused");
}

// The driver: checks, clipping and the in-place down-scale.
TEST_F(GraphFilterSoftwareTest, DriverChecksAndClips) {
  const Image input = Sample(16, 8);
  const Image old = filter_model::MakeImage(16, 8, {9, 8, 7, 6});
  // Builds the expected image from an area already clipped by hand: (x1, y1) lands on (dx, dy).
  // Just the right and bottom bounds are tested, so dx and dy must not be negative. An empty area
  // returns the destination unchanged.
  const auto inverted = [](const Image& in, int x1, int y1, int x2, int y2, int dx, int dy, const Image& dst) {
    Image out = dst;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if (x - x1 + dx < out.width && y - y1 + dy < out.height)
          out.At(x - x1 + dx, y - y1 + dy) = filter_model::Invert(in.At(x, y), false);
    return out;
  };
  struct Case {
    const char* name;
    int x1, y1, x2, y2, dx, dy;
    int result;
    // the area read and where it lands, as the clipping gives it
    int rx1, ry1, rx2, ry2, rdx, rdy;
  };
  // Cutting the source on the left moves the landing point by the same amount: x1 = -10 loses ten
  // columns and writes at 10. A rectangle clipped to nothing answers 0, but one with x1 equal to
  // x2 as given answers -1. In the last case, moving x1 to 0 adds 2147483647 to a dstX of
  // 2147483600, which no int can hold.
  const Case cases[] = {
      {"x1 -10 writes at 10", -10, 0, 4, 8, 0, 0, 0, 0, 0, 4, 8, 10, 0},
      {"dstX -10 reads from 10", 0, 0, 16, 8, -10, 0, 0, 10, 0, 16, 8, 0, 0},
      {"cut to the destination", 0, 0, 16, 8, 12, 5, 0, 0, 0, 4, 3, 12, 5},
      {"right of the source", 20, 0, 30, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"inverted rectangle", 5, 0, 5, 8, 0, 0, -1, 0, 0, 0, 0, 0, 0},
      {"offsets near the int range", -2147483647, 0, 4, 8, 2147483600, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const int source = MakeGraph(input), destination = MakeGraph(old);
    EXPECT_EQ(c.result, ApplyGraphFilterRectToGraph(source, destination, c.x1, c.y1, c.x2, c.y2, c.dx, c.dy, 6))
        << c.name;
    ExpectImage(inverted(input, c.rx1, c.ry1, c.rx2, c.ry2, c.rdx, c.rdy, old), ReadGraph(destination), c.name);
  }
  const int source = MakeGraph(input), destination = MakeGraph(old);
  // Three refusals: an id past the last filter, the back screen as a source, and a handle that
  // belongs to no graph. All use the same destination, which is compared once at the end.
  EXPECT_EQ(-1, ApplyGraphFilterToGraph(source, destination, 29));
  EXPECT_EQ(-1, ApplyGraphFilterToGraph(DRAW_TARGET_BACK, destination, 6));
  EXPECT_EQ(-1, ApplyGraphFilterToGraph(source, destination + 1000, 6));
  // A UV graph of a third of the source's width is refused.
  const int third = MakeGraph(filter_model::MakeImage(5, 8));
  EXPECT_EQ(-1, ApplyGraphFilterToGraph(source, destination, 14, third));
  ExpectImage(old, ReadGraph(destination), "refused calls change nothing");
  // Id 28 is the replacement with the premultiplied flag.
  EXPECT_EQ(0, CallFilter(source, destination, 28, {128, 128, 128, 255, 1, 2, 3, 255}));
  ExpectImage(MapPixels(input,
                        [](Pixel p) {
                          return filter_model::Replacement(p, {128, 128, 128, 255}, {3, 2, 1, 255}, true);
                        }),
              ReadGraph(destination), "id 28");
}

TEST_F(GraphFilterSoftwareTest, DownScaleDivisorsAndInPlace) {
  const Image input = Sample(16, 16);
  struct Case {
    int argument, divisor;
  };
  // The divisor is rounded up to 2, 4 or 8 and stops at 8, so 3 acts as 4 and 100 as 8. On 16 x 16
  // that leaves results of 8 x 8, 4 x 4 and 2 x 2.
  for (const Case c : {Case{1, 2}, Case{3, 4}, Case{5, 8}, Case{100, 8}}) {
    const Image old = filter_model::MakeImage(16, 16, {1, 2, 3, 4});
    const int source = MakeGraph(input), destination = MakeGraph(old);
    EXPECT_EQ(0, CallFilter(source, destination, 2, {c.argument}));
    Image expected = old;
    const Image reduced = filter_model::DownScale(input, c.divisor);
    for (int y = 0; y < reduced.height; ++y)
      for (int x = 0; x < reduced.width; ++x) expected.At(x, y) = reduced.At(x, y);
    ExpectImage(expected, ReadGraph(destination), "divisor argument " + std::to_string(c.argument));
  }
  // A destination narrower than the reduced image keeps w a multiple of d.
  const int source = MakeGraph(input), narrow = MakeGraph(filter_model::MakeImage(3, 3, {1, 1, 1, 1}));
  EXPECT_EQ(0, CallFilter(source, narrow, 2, {4}));
  Image expected = filter_model::MakeImage(3, 3, {1, 1, 1, 1});
  // The full result is 4 x 4 and the destination shows its first three columns and rows. The box
  // averages must be the same as without the cut.
  const Image reduced = filter_model::DownScale(input, 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) expected.At(x, y) = reduced.At(x, y);
  ExpectImage(expected, ReadGraph(narrow), "cut by the destination");
  // In place on 64 x 64 by 2: the reduced image at (0, 0), transparent
  // black in the rest, even where alpha was 255.
  const Image big = filter_model::MakeImage(64, 64, {200, 100, 50, 255});
  const int graph = MakeGraph(big);
  EXPECT_EQ(0, ApplyGraphFilter(graph, 2, 2));
  Image inPlace = filter_model::MakeImage(64, 64);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) inPlace.At(x, y) = {200, 100, 50, 255};
  ExpectImage(inPlace, ReadGraph(graph), "in place by 2");
}

TEST_F(GraphFilterSoftwareTest, FilterToTheScreenKeepsTheBlendMode) {
  // (the pixels on the screen: the Direct3D 11 suite)
  SetDrawBlending(1, 77);
  const Image input = filter_model::MakeImage(8, 8, {10, 20, 30, 255});
  const int source = MakeGraph(input);
  EXPECT_EQ(0, ApplyGraphFilterRectToGraph(source, DRAW_TARGET_BACK, 0, 0, 8, 8, 4, 4, 6));
  int mode = 0, parameter = 0;
  GetDrawBlending(&mode, &parameter);
  EXPECT_EQ(1, mode);
  EXPECT_EQ(77, parameter);
  // Shader-only filters change nothing in software and answer 0.
  const int destination = MakeGraph(input);
  EXPECT_EQ(0, ApplyGraphFilterToGraph(source, destination, 17, 4, 4));
  // The eight parameters are written as doubles because a variable argument list passes them
  // unconverted; a plain 1 would arrive as an int.
  EXPECT_EQ(0, ApplyGraphFilterToGraph(source, destination, 20, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0));
  ExpectImage(input, ReadGraph(destination), "shader-only filters");
}

// Without a device the texture size is the graph's own 13 x 7, not rounded up. An unknown handle
// answers -1, and so does creating a shader.
TEST_F(GraphFilterSoftwareTest, TextureSizesAndShadersWithoutADevice) {
  const int graph = MakeGraph(Sample(13, 7));
  int w = 0, h = 0;
  EXPECT_EQ(0, GetGraphTextureSize(graph, &w, &h));
  EXPECT_EQ(13, w);
  EXPECT_EQ(7, h);
  EXPECT_EQ(-1, GetGraphTextureSize(graph + 1000, &w, &h));
  const char code[] = "void main() {}";
  EXPECT_EQ(-1, CreateShaderHandleFromMem(1, code, int(sizeof(code)), 0, 0, nullptr));
}

// The shader path runs wherever the device's shaders are usable, on
// Direct3D 9 as on Direct3D 11; a Direct3D 9 body without its device
// answers -1.
TEST(GraphFilterPathSwitch, ShadersRunWhereTheDeviceHasThem) {
  // This test has no fixture and writes straight into the global state, so the whole of it is
  // saved and put back at the end. The checks between are EXPECTs, which do not return early, so
  // the restore is reached after a failure too.
  const GRAPHICS_SYSTEM_STATE saved = g_GraphicsSystem;
  struct Case {
    int kind, usable, shaders;
  };
  for (const Case c :
       {Case{GRAPHICS_DEVICE_D3D11, 1, 1}, Case{GRAPHICS_DEVICE_D3D11, 0, 0}, Case{GRAPHICS_DEVICE_D3D9, 1, 1},
        Case{GRAPHICS_DEVICE_D3D9, 0, 0}, Case{GRAPHICS_DEVICE_NONE, 0, 0}}) {
    g_GraphicsSystem.DeviceKind = c.kind;
    g_GraphicsSystem.ShadersUsable = c.usable;
    EXPECT_EQ(c.shaders, FilterShadersUsable()) << c.kind << " " << c.usable;
  }
  g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_D3D9;
  // The job is zero apart from its type and destination, which suffices because the call must
  // answer -1 for want of a device.
  GRAPH_FILTER_JOB job{};
  job.FilterType = FILTER_GAUSS;
  job.DestHandle = 77;
  EXPECT_EQ(-1, Filter_Dispatch_Gauss(&job, 8, 1.0f, GaussWeightCache.Weights));
  EXPECT_EQ(-1, Filter_Dispatch_Invert(&job, 0));
  g_GraphicsSystem = saved;
}

}  // namespace
