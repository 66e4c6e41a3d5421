/*
 * Fades or wipes from a kept picture of the old screen to the new one, and looks after the
 * screen-sized images and the mouse clip. LoadTransitionImage sets the rule image and length for
 * the next transition, StartScreenTransition makes them current, and DrawScreenTransition then
 * draws or moves to the next stage on each call. They share SystemRuntime, where the prepared
 * image and the one being drawn may be the same handle, so each release first compares the two.
 */
#include "engine/presentation/ScreenTransition.h"

#include <algorithm>

#include "engine/data/Database.h"
#include "engine/base/FileUtil.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"

namespace {

constexpr int32_t kTransitionImageType = 11;
constexpr int kBlendAlpha = 1;
constexpr int kWipeBorderRange = 64;

// Handles of 0 and below count as none. The variable ends as -1 in either case, so a repeated call
// does nothing.
void ReleaseIfSet(int32_t& graph) {
  if (graph > 0) LibraryCalls.ReleaseGraphHandle(graph);
  graph = -1;
}

// The screen as it is now becomes the picture the transition fades from.
void CaptureOldScreen(SystemRuntimeState& runtime) {
  LibraryCalls.CopyDrawTargetToGraph(0, 0, ScreenWidth, ScreenHeight, runtime.OldScreen);
}

// The transition starts over: its counters from the total.
void BeginFrames(SystemRuntimeState& runtime) {
  runtime.TransitionWaiting = 0;
  runtime.TransitionRunning = 1;
  runtime.TransitionCount = runtime.TransitionFramesTotal;
  runtime.FadeCount = runtime.TransitionFramesTotal;
}

void DrawFadingOldScreen(const SystemRuntimeState& runtime) {
  const int32_t total = runtime.TransitionFramesTotal;
  // The total must be above 0, which DrawScreenTransition checks before the call. With 30 of 60
  // frames left the level is 30 * 255 / 60 = 127: a fade draws the old screen at 127, a wipe
  // passes 255 - 127 = 128 as its border. The 64-bit product keeps long transitions from
  // overflowing.
  const int32_t level = static_cast<int32_t>(int64_t{runtime.FadeCount} * 255 / total);
  if (runtime.TransitionKind == 0) {
    LibraryCalls.SetDrawBlending(kBlendAlpha, 255);
    LibraryCalls.DrawGraphWithBlendGraph(0, 0, runtime.OldScreen, 0, runtime.TransitionBlendImage, 255 - level,
                                         kWipeBorderRange);
    return;
  }
  LibraryCalls.SetDrawBlending(kBlendAlpha, level);
  LibraryCalls.DrawGraphAt(0, 0, runtime.OldScreen, 0);
}

void EndTransition(SystemRuntimeState& runtime) {
  runtime.TransitionRunning = 0;
  runtime.TransitionKind = -1;
  // An image still shared with TransitionImage stays loaded for the next transition; one that has
  // since been replaced has its last owner here.
  if (runtime.TransitionBlendImage != runtime.TransitionImage) ReleaseIfSet(runtime.TransitionBlendImage);
}

}  // namespace

void SystemRuntimeConstruct(SystemRuntimeState& state) { state = SystemRuntimeState{}; }

void CreateScreenBuffers() {
  ReleaseIfSet(SystemRuntime.OldScreen);
  ReleaseIfSet(SystemRuntime.SavedScreenGraph);
  ReservedCommonEvent = -1;
  const int scale = DisplayScale > 0 ? DisplayScale : 1;
  // Rounds each side down to a multiple of the display scale: at scale 3, a width of 640 becomes 3
  // * 213 = 639.
  const int width = scale * (ScreenWidth / scale), height = scale * (ScreenHeight / scale);
  SystemRuntime.OldScreen = LibraryCalls.CreateBlankImageGraph(width, height, 0);
  SystemRuntime.SavedScreenGraph = LibraryCalls.CreateBlankImageGraph(width, height, 0);
}

void ClipMouseToWindow(SystemRuntimeState& runtime, int mode) {
  // Mode -1 keeps the stored option and applies the clip again, for instance after the window has
  // moved.
  if (mode != -1) runtime.MouseClipOption = static_cast<uint8_t>(std::clamp(mode, 0, 1));
  if (WindowModeFlag == 0 || !runtime.MouseClipOption || !runtime.MouseClipped) {
    LibraryCalls.ClipCursor(nullptr);
    return;
  }
  const POINT origin = LibraryCalls.ClientOrigin();
  const double rate = LibraryCalls.WindowScaleRate();
  // With the origin at (100, 50), a rate of 1.5 and a 640 by 480 screen, the area ends at (1060,
  // 770).
  const RECT area{origin.x, origin.y, origin.x + static_cast<LONG>(ScreenWidth * rate),
                  origin.y + static_cast<LONG>(ScreenHeight * rate)};
  LibraryCalls.ClipCursor(&area);
}

namespace {

// A handle that a transition is still drawing with is left alone; EndTransition or the next
// StartScreenTransition releases it once the two differ.
void ReleaseTransitionImage(SystemRuntimeState& r) {
  if (r.TransitionImage > 0 && r.TransitionImage != r.TransitionBlendImage)
    LibraryCalls.ReleaseGraphHandle(r.TransitionImage);
}

}  // namespace

void LoadTransitionImage(int32_t id, int32_t parameter, uint8_t flag) {
  SystemRuntimeState& r = SystemRuntime;
  if (id == -2) {
    // The image again in place of the one loaded before.
    if (r.TransitionImageName.empty()) return;
    // Only the image is loaded again; the length, flag and name stay as they were.
    ReleaseTransitionImage(r);
    r.TransitionImage = LibraryCalls.LoadBlendImageGraph(r.TransitionImageName.c_str());
    return;
  }
  ReleaseTransitionImage(r);
  r.TransitionImage = 0;
  if (id >= 0) {
    // A name from the game data that could leave the game folder loads nothing.
    const std::string file = GetDatabaseString(SystemDatabase, kTransitionImageType, id, 0);
    r.TransitionImageName = DataFolder + file;
    r.TransitionImage = IsSafeRelativePath(file, 0) && IsGameFileReadAllowed(r.TransitionImageName)
                            ? LibraryCalls.LoadBlendImageGraph(r.TransitionImageName.c_str())
                            : -1;
    r.NoTransitionImage = 0;
  } else if (id == -1) {
    r.TransitionImageName.clear();
    r.NoTransitionImage = 1;
  }
  r.TransitionParameter = parameter;
  r.TransitionFlag = flag;
}

void StartScreenTransition() {
  SystemRuntimeState& r = SystemRuntime;
  r.TransitionWaiting = 0;
  r.TransitionRunning = 1;
  r.TransitionCount = r.TransitionParameter;
  // Must come before the assignment below, which would otherwise lose the last reference to the
  // previous image.
  if (r.TransitionBlendImage != r.TransitionImage) ReleaseIfSet(r.TransitionBlendImage);
  // The flag doubles as the kind: 0 is a wipe through the image, 1 a plain fade.
  r.TransitionKind = r.NoTransitionImage;
  r.TransitionBlendImage = r.TransitionImage;
  r.TransitionFramesTotal = r.FadeCount = r.TransitionParameter;
}

bool TransitionHoldsEvents() { return SystemRuntime.TransitionRunning && SystemRuntime.TransitionHold; }

void DrawScreenTransition(SystemRuntimeState& runtime) {
  if (!runtime.TransitionRunning) return;
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  // A count of 0 is still drawn, at level 0; the stages below follow when it is negative. A total
  // of 0 skips drawing and with it the division. A requested start comes before the holding rerun,
  // and the end comes last.
  if (runtime.FadeCount >= 0 && runtime.TransitionFramesTotal > 0) {
    DrawFadingOldScreen(runtime);
  } else if (runtime.TransitionStartRequested) {
    // Cleared before the restart, so that the request is served once.
    runtime.TransitionStartRequested = 0;
    CaptureOldScreen(runtime);
    BeginFrames(runtime);
  } else if (runtime.TransitionHold) {
    // A holding transition runs once more from the screen as it is now.
    runtime.TransitionHold = 0;
    CaptureOldScreen(runtime);
    BeginFrames(runtime);
  } else {
    EndTransition(runtime);
  }
}
