// The game scene's frame loop: waits so that frames keep their target rate,
// presents the frame drawn in the previous pass, polls input, runs the frame
// and the function keys, and counts frames per second.
#pragma once

#include <cstdint>

#include "engine/base/PacingClock.h"
#include "engine/shell/GameScene.h"

inline constexpr int FULL_SPEED_FPS = 54;
inline constexpr int64_t FULL_SPEED_FRAME_US = 16650;

// (int)(16.6 x divisor + 0.5) and (int)(16.6 x divisor x 3 + 0.5).
int32_t NormalFrameTarget(int divisor);
int32_t ThreeFrameLimit(int divisor);

// The entry's pacing set-up for the frame divisor.
void FramePacingEnter(FramePacing& pacing, int divisor);
// The wait at the start of a pass (full-speed branch at 54 frames per second
// or more, else the slow branch), which also makes the draw decision.
void FramePacingWait(FramePacing& pacing, int framesPerSecond, int32_t& waitCarry);
// After the wait: the draw accumulator grows and the frame starts now.
void FramePacingStartFrame(FramePacing& pacing, float drawRate);

// Counts a frame (countFrame 1); the frames of the last two 500-ms buckets,
// also kept as the frames-per-second value.
int UpdateFrameCounters(int countFrame);

// The entry and then passes until one returns false.
void GameFrameLoop(GameScene& scene);
// The loop's entry: false when the window closed meanwhile.
bool GameFrameLoopEnter(GameScene& scene);
// One pass: the wait, the flip of the frame drawn before, the input, the
// frame and the runtime's keys; false when the loop ends (the scene
// changed or the window closed).
bool GameFrameLoopPass(GameScene& scene);
// One frame of the game: pending transfers and resets, the updates in their
// order, and the drawing when the frame is to be drawn.
void GameFrameUpdate(GameScene& scene);
// The keys that belong to the runtime (engine/shell/FunctionKeys.h).
void HandleSystemKeys();
