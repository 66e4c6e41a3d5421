/*
 * Draws the screen tone and flash, runs the colour and blur filters over the whole picture, and
 * captures the screen into graphs. UpdateScreenTone advances the counters, and the drawing
 * functions only compute their values from them. Pass 0 of ApplyScreenEffectFilters has to come
 * before the drawing it should affect, because it picks the draw target. Pass 1 then filters what
 * has been drawn so far, and pass 2 filters once more and copies the work screen to the back
 * screen.
 */
#include "engine/presentation/ScreenEffects.h"

#include <algorithm>

#include "engine/base/LibraryCalls.h"
#include "engine/base/EngineGlobals.h"

namespace {

constexpr int kBackScreen = -2;
constexpr int kBlendAlpha = 1;
constexpr int kBlendAdd = 2;
constexpr int kColorFilter = 5;
constexpr int kBlurFilter = 1;
constexpr int64_t kBlurCap = 1600;

int ClampColor(int value) { return std::clamp(value, 0, 255); }

// Saves may hold a total of 0 or less: divisions take at least 1.
int32_t AtLeastOne(int32_t total) { return total > 0 ? total : 1; }

// Negative channels count as 0, so a mixed tone adds only its positive channels. The caller sets
// the blend mode and brightness first.
void FillScreen(const int16_t color[3]) {
  const unsigned int fill =
      LibraryCalls.MakeScreenColor(ClampColor(color[0]), ClampColor(color[1]), ClampColor(color[2]));
  LibraryCalls.DrawRectangle(0, 0, ScreenWidth, ScreenHeight, fill, 1);
}

// Between the start and the end value as the frames left of the total go.
int64_t Between(int64_t end, int64_t start, int64_t left, int32_t total) {
  // With left equal to the total this gives the start, with 0 left exactly the end. From 0 to -100
  // with 5 of 20 frames left: -100 + (100 * 5) / 20 = -75.
  return end + ((start - end) * left) / AtLeastOne(total);
}

void ApplyColorFilter(const ScreenStateRecord& state, int index) {
  const ScreenStateRecord::FilterPass& f = state.Filters[index];
  int32_t values[3];
  // A finished change has 0 frames left but keeps its total, so it takes the other branch, where
  // Between yields the end values.
  if (f.ColorLeft == f.ColorTotal && f.ColorLeft <= 0) {
    if (f.ColorEnd[0] == 0 && f.ColorEnd[1] == 0 && f.ColorEnd[2] == 0) return;
    std::copy(f.ColorEnd, f.ColorEnd + 3, values);
  } else {
    // The first frame of a change applies its start values.
    for (int c = 0; c < 3; ++c)
      values[c] = static_cast<int32_t>(Between(f.ColorEnd[c], f.ColorStart[c], f.ColorLeft, f.ColorTotal));
  }
  LibraryCalls.ApplyGraphFilter(state.EffectWorkScreen, kColorFilter, state.FilterMode[index], values[0], values[1],
                                values[2], 0);
}

// Without a change the strength is the end's, uncapped; during one it is
// capped at 16 pixels' worth.
void ApplyBlur(const ScreenStateRecord& state, int index) {
  const ScreenStateRecord::FilterPass& f = state.Filters[index];
  int64_t strength = 0;
  int width = 8;
  if (f.BlurLeft == f.BlurTotal && f.BlurLeft <= 0) {
    if (f.BlurEnd == 0) return;
    strength = int64_t{f.BlurEnd} * 100;
    width = f.BlurEnd > 8 ? 16 : 8;
  } else {
    // Multiplying by 100 before dividing keeps fractions of a pixel. From 0 to 10 with 5 of 20
    // frames left, the change is -10 * 5 * 100 / 20 = -250 and the strength 1000 - 250 = 750, so
    // the width stays 8.
    const int64_t change = (int64_t{f.BlurStart} - f.BlurEnd) * f.BlurLeft * 100 / AtLeastOne(f.BlurTotal);
    strength = std::min(int64_t{f.BlurEnd} * 100 + change, kBlurCap);
    width = strength > 800 ? 16 : 8;
  }
  LibraryCalls.ApplyGraphFilter(state.EffectWorkScreen, kBlurFilter, width,
                                static_cast<int>(std::clamp<int64_t>(strength, INT32_MIN, INT32_MAX)), 0, 0, 0);
}

void LowerToZero(int32_t& counter) { counter = std::max(counter - 1, 0); }

}  // namespace

void ApplyScreenTone(ScreenStateRecord& state, bool additive, bool reset, int32_t* brightness) {
  const int16_t* tone = state.Tone;
  if (reset) {
    LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
    return;
  }
  if (!additive) {
    // With all three channels above 0 the current brightness stays and `brightness` is not
    // written, so the caller must fill it beforehand.
    if (tone[0] > 0 && tone[1] > 0 && tone[2] > 0) return;
    int32_t b[3];
    // Only negative channels darken: -100 gives 155, while 0 or more gives 255.
    for (int c = 0; c < 3; ++c) b[c] = 255 + std::min<int32_t>(tone[c], 0);
    LibraryCalls.SetDrawBrightnessRGB(b[0], b[1], b[2]);
    if (brightness) std::copy(b, b + 3, brightness);
    return;
  }
  LibraryCalls.SetDrawBlending(kBlendAdd, 255);
  // Without full brightness, an earlier darkening pass would also dim the added colour.
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  if (tone[0] > 0 || tone[1] > 0 || tone[2] > 0) FillScreen(tone);
}

void UpdateScreenTone(ScreenStateRecord& state) {
  if (state.ToneFramesLeft >= 0) {
    for (int c = 0; c < 3; ++c)
      state.Tone[c] = static_cast<int16_t>(
          Between(state.ToneTarget[c], state.ToneStart[c], state.ToneFramesLeft, state.ToneFramesTotal));
    // The count stops at 0 first, so that the next call stores the exact target before -1 ends the
    // change.
    state.ToneFramesLeft =
        state.ToneFramesLeft == 0 ? -1 : static_cast<int16_t>(std::max(state.ToneFramesLeft - FrameDivisor, 0));
  }
  if (state.FlashCounter > 0) state.FlashCounter = static_cast<int16_t>(state.FlashCounter - FrameDivisor);
  if (state.EffectState == 1) {
    for (ScreenStateRecord::FilterPass& f : state.Filters) {
      LowerToZero(f.ColorLeft);
      LowerToZero(f.BlurLeft);
    }
  }
  state.CapturedThisFrame[0] = state.CapturedThisFrame[1] = 0;
}

void DrawScreenFlash(const ScreenStateRecord& state) {
  if (state.FlashCounter <= 0) return;
  // With 5 of 20 frames left the alpha is 5 * 255 / 20 = 63.
  LibraryCalls.SetDrawBlending(kBlendAlpha, state.FlashCounter * 255 / AtLeastOne(state.FlashDuration));
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  FillScreen(state.FlashColor);
}

void CreateEffectWorkScreen(ScreenStateRecord& state) {
  if (state.EffectWorkScreen == -1)
    state.EffectWorkScreen = LibraryCalls.CreateRenderTargetGraph(ScreenWidth, ScreenHeight, 0);
}

void ApplyScreenEffectFilters(ScreenStateRecord& state, int pass) {
  if (pass == 0) {
    if (state.EffectState != 0) CreateEffectWorkScreen(state);
    LibraryCalls.SetDrawTarget(state.EffectState != 0 ? state.EffectWorkScreen : kBackScreen);
    return;
  }
  if (state.EffectState != 1 || (pass != 1 && pass != 2)) return;
  ApplyColorFilter(state, pass - 1);
  ApplyBlur(state, pass - 1);
  if (pass == 2) {
    LibraryCalls.SetDrawTarget(kBackScreen);
    LibraryCalls.DrawGraphAt(0, 0, state.EffectWorkScreen, 0);
  }
}

int CaptureScreenGraph(ScreenStateRecord& state, int kind) {
  if (kind == 99) {
    for (int i = 0; i < 2; ++i) {
      if (state.CaptureImage[i] < 0) continue;
      if (state.CaptureGraph[i] >= 0) LibraryCalls.ReleaseGraphHandle(state.CaptureGraph[i]);
      state.CaptureGraph[i] = LibraryCalls.CreateGraphFromKeptSoftImage(state.CaptureImage[i]);
    }
    return 0;
  }
  if (kind != 1 && kind != 2) return 0;
  const int i = kind - 1;
  // A slot without a graph captures at once, even unrequested. Otherwise it takes a request, and
  // no second capture until UpdateScreenTone clears the mark.
  if (state.CaptureGraph[i] != -1 && !(state.CaptureRequest[i] && !state.CapturedThisFrame[i])) return 0;
  if (state.CaptureImage[i] < 0) state.CaptureImage[i] = LibraryCalls.CreateXRGB8SoftImage(ScreenWidth, ScreenHeight);
  LibraryCalls.CaptureDrawTargetToSoftImage(0, 0, ScreenWidth, ScreenHeight, state.CaptureImage[i]);
  if (state.CaptureGraph[i] >= 0) LibraryCalls.ReleaseGraphHandle(state.CaptureGraph[i]);
  state.CaptureGraph[i] = LibraryCalls.CreateGraphFromKeptSoftImage(state.CaptureImage[i]);
  state.CaptureRequest[i] = 0;
  state.CapturedThisFrame[i] = 1;
  return 1;
}
