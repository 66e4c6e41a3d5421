// Tone, flash, effect filters and captures, recorded through the library
// call table and compared with the formulas of the frame's rules.
#include <gtest/gtest.h>

#include "tests/fixtures/LibraryCallRecorder.h"

#include "engine/presentation/ScreenEffects.h"
#include "engine/presentation/ScreenState.h"
#include "engine/base/EngineGlobals.h"

namespace {

using Calls = std::vector<std::string>;

// Drives the tone, flash, filter and capture functions on a local state record and compares the
// library calls they make, noted as strings in g_NotedCalls, with exact expected lists. The
// recorder member exists before SetUp runs, and the notes are cleared after the state is
// constructed, so set-up calls stay out of the comparisons. UpdateScreenTone advances the counters
// that the drawing functions read, and the tests clear the notes again between steps.
class ScreenEffectsTest : public testing::Test {
 protected:
  void SetUp() override {
    ScreenWidth = 640;
    ScreenHeight = 480;
    FrameDivisor = 1;
    ScreenStateConstruct(state);
    g_NotedCalls.clear();
  }
  LibraryCallRecorder recorder{LibraryCallRecorder::kNoteScreenCalls};
  ScreenStateRecord state;
};

void SetTone(ScreenStateRecord& s, int r, int g, int b) {
  s.Tone[0] = static_cast<int16_t>(r);
  s.Tone[1] = static_cast<int16_t>(g);
  s.Tone[2] = static_cast<int16_t>(b);
}

TEST_F(ScreenEffectsTest, TonePassesDarkenBelowZeroAndAddAboveIt) {
  // Brightness is 255 plus the component where it is below 0, without a lower limit, so -300 gives
  // -45. The box colour is clamped and packed with red highest: (5, 6, 7) is 5 x 65536 + 6 x 256 +
  // 7 = 329223, and (-40, 300, -300) leaves green 255, which is 65280. A tone of zeros still sets
  // the brightness but draws no box.
  const struct {
    int r, g, b;
    Calls brightness, additive;
  } cases[] = {
      {-255, 0, 100, {"Bright(0,255,255)"}, {"Blend(2,255)", "Bright(255,255,255)", "Box(0,0,640,480,100,1)"}},
      {0, 0, 0, {"Bright(255,255,255)"}, {"Blend(2,255)", "Bright(255,255,255)"}},
      {5, 6, 7, {}, {"Blend(2,255)", "Bright(255,255,255)", "Box(0,0,640,480,329223,1)"}},
      {-40, 300, -300, {"Bright(215,255,-45)"}, {"Blend(2,255)", "Bright(255,255,255)", "Box(0,0,640,480,65280,1)"}},
  };
  for (const auto& c : cases) {
    SetTone(state, c.r, c.g, c.b);
    g_NotedCalls.clear();
    // The -1 marks show whether the function wrote its output: when all components are above 0 it
    // makes no brightness call and leaves them alone.
    int32_t out[3] = {-1, -1, -1};
    ApplyScreenTone(state, false, false, out);
    EXPECT_EQ(g_NotedCalls, c.brightness) << c.r << "," << c.g << "," << c.b;
    if (!c.brightness.empty())
      EXPECT_EQ(out[0], 255 + std::min(c.r, 0));
    else
      EXPECT_EQ(out[0], -1);
    g_NotedCalls.clear();
    ApplyScreenTone(state, true, false, nullptr);
    EXPECT_EQ(g_NotedCalls, c.additive) << c.r << "," << c.g << "," << c.b;
  }
  // The tone is still (-40, 300, -300) from the last case, yet with the third argument true the
  // brightness is set to neutral.
  g_NotedCalls.clear();
  ApplyScreenTone(state, false, true, nullptr);
  EXPECT_EQ(g_NotedCalls, Calls{"Bright(255,255,255)"});
}

// A change over n frames at divisor d against its own formula: the counter
// falls by d to 0, the step at 0 sets the target and the next ends it.
TEST_F(ScreenEffectsTest, ToneChangeOf30FramesAtDivisor2) {
  FrameDivisor = 2;
  state.ToneStart[0] = 50;
  state.ToneTarget[0] = -255;
  state.ToneFramesLeft = state.ToneFramesTotal = 30;
  for (int update = 1; update <= 15; ++update) {
    // The tone is computed before the counter falls, so the first update still gives the start
    // value 50. The second has 28 left: 305 x 28 / 30 is cut to 284, giving a tone of 29.
    const int left = 30 - 2 * (update - 1);
    UpdateScreenTone(state);
    EXPECT_EQ(state.Tone[0], -255 + (50 + 255) * left / 30) << update;
  }
  EXPECT_EQ(state.ToneFramesLeft, 0);
  UpdateScreenTone(state);
  EXPECT_EQ(state.Tone[0], -255);
  EXPECT_EQ(state.ToneFramesLeft, -1);
  UpdateScreenTone(state);
  EXPECT_EQ(state.Tone[0], -255);
}

TEST_F(ScreenEffectsTest, TotalsOfZeroFromASaveDivideByOne) {
  // The total of 0 counts as 1, so the start value 10 with 3 frames left gives 10 x 3 / 1 = 30.
  state.ToneFramesLeft = 3;
  state.ToneFramesTotal = 0;
  state.ToneStart[1] = 10;
  UpdateScreenTone(state);
  EXPECT_EQ(state.Tone[1], 30);
  state.FlashCounter = 2;
  state.FlashDuration = 0;
  g_NotedCalls.clear();
  DrawScreenFlash(state);
  // 2 x 255 / 1 = 510 goes to the blend call as it is, without a cap at 255.
  EXPECT_EQ(LibraryCallRecorder::Calls("Blend"), Calls{"Blend(1,510)"});
}

TEST_F(ScreenEffectsTest, FlashBlendsByItsFramesLeftAndColoursClampToABox) {
  state.FlashColor[0] = 510;
  state.FlashColor[1] = -4;
  state.FlashColor[2] = 128;
  state.FlashCounter = 10;
  state.FlashDuration = 40;
  DrawScreenFlash(state);
  // The alpha is 10 x 255 / 40 = 63 after cutting the fraction. The colour (510, -4, 128) clamps
  // to (255, 0, 128), packed as 16711808.
  EXPECT_EQ(g_NotedCalls, (Calls{"Blend(1,63)", "Bright(255,255,255)", "Box(0,0,640,480,16711808,1)"}));
  FrameDivisor = 3;
  UpdateScreenTone(state);
  // The flash counter falls in UpdateScreenTone, by the divisor: 10 - 3 = 7.
  EXPECT_EQ(state.FlashCounter, 7);
  state.FlashCounter = 0;
  g_NotedCalls.clear();
  DrawScreenFlash(state);
  EXPECT_TRUE(g_NotedCalls.empty());
}

TEST_F(ScreenEffectsTest, FiltersApplyTheirValuesByTheFramesLeft) {
  using Pass = ScreenStateRecord::FilterPass;
  // The value is end + (start - end) x left / total, and strength is 100 times the blur value.
  // Half way from 10 to 2 it is 2 + 8 x 5 / 10 = 6, so 600. During a change the blur is capped at
  // 16, so a start of 20 gives 1600, while the same 20 as a settled end value gives 2000.
  const struct {
    const char* name;
    Pass pass;
    Calls filters;
  } cases[] = {
      {"all end values 0, no change", Pass{}, {}},
      {"blur without a change is uncapped", Pass{.BlurEnd = 20}, {"Filter(9,1,16,2000,0,0)"}},
      {"blur of 8 keeps the narrow width", Pass{.BlurEnd = 8}, {"Filter(9,1,8,800,0,0)"}},
      {"first frame of a change applies the start",
       Pass{.BlurStart = 20, .BlurLeft = 10, .BlurTotal = 10},
       {"Filter(9,1,16,1600,0,0)"}},
      {"half way through a blur change",
       Pass{.BlurEnd = 2, .BlurStart = 10, .BlurLeft = 5, .BlurTotal = 10},
       {"Filter(9,1,8,600,0,0)"}},
      {"colour half way", Pass{.ColorEnd = {10, 20, 30}, .ColorLeft = 5, .ColorTotal = 10}, {"Filter(9,5,3,5,10,15)"}},
      {"colour at its end", Pass{.ColorEnd = {-10, 0, 4}}, {"Filter(9,5,3,-10,0,4)"}},
  };
  state.EffectState = 1;
  state.EffectWorkScreen = 9;
  state.FilterMode[0] = 3;
  for (const auto& c : cases) {
    // The whole pass is replaced, so no counter or end value carries over from the case before.
    state.Filters[0] = c.pass;
    g_NotedCalls.clear();
    ApplyScreenEffectFilters(state, 1);
    EXPECT_EQ(g_NotedCalls, c.filters) << c.name;
  }
  // The last case's colour values are still in the pass, so the empty list comes from the effect
  // state alone.
  state.EffectState = 0;
  g_NotedCalls.clear();
  ApplyScreenEffectFilters(state, 1);
  EXPECT_TRUE(g_NotedCalls.empty());
}

TEST_F(ScreenEffectsTest, WorkScreenTakesTheFrameAndIsDrawnBackAtTheEnd) {
  ApplyScreenEffectFilters(state, 0);
  EXPECT_EQ(g_NotedCalls, Calls{"Target(-2)"});
  state.EffectState = 1;
  g_NotedCalls.clear();
  ApplyScreenEffectFilters(state, 0);
  // Stage 0 creates the work screen when effects are on and makes it the draw target. Handle 100
  // comes from the recorder, and stage 2 draws that handle after switching back to target -2.
  EXPECT_EQ(g_NotedCalls, (Calls{"RenderTarget(640,480,0)", "Target(100)"}));
  g_NotedCalls.clear();
  ApplyScreenEffectFilters(state, 2);
  EXPECT_EQ(g_NotedCalls, (Calls{"Target(-2)", "Draw(0,0,100,0)"}));
}

TEST_F(ScreenEffectsTest, FilterCountersFallByOneAFrameWhileEffectsAreOn) {
  FrameDivisor = 2;
  state.EffectState = 1;
  state.Filters[0].ColorLeft = 2;
  state.Filters[1].BlurLeft = 1;
  for (int i = 0; i < 3; ++i) UpdateScreenTone(state);
  // These counters rest at 0, unlike ToneFramesLeft, which goes on to -1. The blur counter of 1
  // does not pass below 0 even at divisor 2.
  EXPECT_EQ(state.Filters[0].ColorLeft, 0);
  EXPECT_EQ(state.Filters[1].BlurLeft, 0);
}

TEST_F(ScreenEffectsTest, MapCaptureOncePerFrameAndOneSoftImage) {
  EXPECT_EQ(CaptureScreenGraph(state, 1), 1);  // no capture graph yet
  EXPECT_EQ(g_NotedCalls,
            (Calls{"SoftImage(640,480)", "CaptureToSoftImage(0,0,640,480,100)", "GraphFromSoftImage(100)"}));
  EXPECT_EQ(CaptureScreenGraph(state, 1), 0);  // no request
  state.CaptureRequest[0] = 1;
  EXPECT_EQ(CaptureScreenGraph(state, 1), 0);  // already captured this frame
  // Starts a new frame for the capture. The request set above was refused but not dropped, so the
  // next call serves it and then clears it.
  UpdateScreenTone(state);
  g_NotedCalls.clear();
  EXPECT_EQ(CaptureScreenGraph(state, 1), 1);
  // Soft image 100 is used again, while the graph made from it is replaced: 101 is released and
  // the new one becomes 102.
  EXPECT_EQ(g_NotedCalls, (Calls{"CaptureToSoftImage(0,0,640,480,100)", "Release(101)", "GraphFromSoftImage(100)"}));
  EXPECT_EQ(state.CaptureRequest[0], 0);
  EXPECT_EQ(state.CaptureGraph[1], -1);
  g_NotedCalls.clear();
  // Returns 0 and captures nothing new, but still rebuilds the graph from the pixels already in
  // the soft image, so 102 gives way to 103.
  EXPECT_EQ(CaptureScreenGraph(state, 99), 0);
  EXPECT_EQ(g_NotedCalls, (Calls{"Release(102)", "GraphFromSoftImage(100)"}));
  g_NotedCalls.clear();
  ScreenStateDestroy(state);
  EXPECT_EQ(g_NotedCalls, (Calls{"DeleteSoftImage(100)", "Release(103)"}));
}

}  // namespace
