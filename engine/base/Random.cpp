/*
 * Keeps one global random state and records input as runs of equal frames, so that a session can
 * be played back. ReplayRecorderInit stores the current random state as the first entry,
 * ReplayRecorderRecordInput adds a frame at a time, and ReplayRecorderFlushRun must write out the
 * last open run. ReplayNextInput then takes one frame per call from the global record.
 */
#include "engine/base/Random.h"

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/TextUtil.h"
#include "platform/kernel/Kernel.h"

namespace {

uint32_t g_RandomState = 0;
bool g_RandomSeeded = false;

constexpr uint64_t kRandomMultiplier = 16807;
constexpr uint64_t kRandomModulus = 2147483647;
constexpr uint32_t kRandomCeiling = 2000000000u;
constexpr int32_t kSeedCheckFirstPosition = 10;

// The product needs 64 bits, since a state near 2000000000 times 16807 far exceeds 32. Results
// above the ceiling are stepped again. From 1 the sequence goes 16807, 282475249.
uint32_t StepState(uint32_t state) {
  do state = static_cast<uint32_t>((uint64_t{state} * kRandomMultiplier) % kRandomModulus);
  while (state > kRandomCeiling);
  return state;
}

}  // namespace

void ReplayRecorderAppend(ReplayRecord& recorder, uint8_t code, int32_t value) {
  recorder.Codes.push_back(code);
  recorder.Values.push_back(value);
}

// Mode 0 steps the state, mode 2 sets it to value, and any other mode only reads it.
int RandomNext(int mode, int value) {
  if (!g_RandomSeeded) {
    g_RandomState = GetTickCount();
    g_RandomSeeded = true;
  }
  if (mode == 0)
    g_RandomState = StepState(g_RandomState);
  else if (mode == 2)
    g_RandomState = static_cast<uint32_t>(value);
  // Zero would stay zero at every step, so it is replaced by the tick count, even when a caller
  // sets it.
  if (g_RandomState == 0) g_RandomState = GetTickCount();
  return static_cast<int>(g_RandomState);
}

// Runs before main and so already seeds the random state.
ReplayRecord ReplayRecorder = [] {
  ReplayRecord recorder;
  ReplayRecorderInit(recorder);
  return recorder;
}();
uint8_t ReplayPlaying = 0;
uint8_t ReplayEnded = 0;

void ReplayRecorderInit(ReplayRecord& recorder) {
  recorder.Codes.clear();
  recorder.Values.clear();
  recorder.CurrentInput = 0;
  recorder.RunLength = 0;
  const int32_t state = RandomNext(1, 0);
  ReplayRecorderFlushRun(recorder);
  ReplayRecorderAppend(recorder, REPLAY_SEED_ENTRY, state);
  recorder.Cursor = 0;
  recorder.PlayedFrames = 0;
}

void ReplayRecorderFlushRun(ReplayRecord& recorder) {
  if (recorder.RunLength != 0)
    ReplayRecorderAppend(recorder, static_cast<uint8_t>(recorder.RunLength), recorder.CurrentInput);
  recorder.RunLength = 0;
  recorder.CurrentInput = 0;
}

void ReplayRecorderRecordInput(ReplayRecord& recorder, uint8_t input) {
  if (input == recorder.CurrentInput) {
    // A full run is written at once. The count falls to 0 but the input stays, so a change right
    // after adds no empty run.
    if (++recorder.RunLength >= REPLAY_MAX_RUN) {
      ReplayRecorderAppend(recorder, REPLAY_MAX_RUN, recorder.CurrentInput);
      recorder.RunLength = 0;
    }
    return;
  }
  if (recorder.RunLength != 0)
    ReplayRecorderAppend(recorder, static_cast<uint8_t>(recorder.RunLength), recorder.CurrentInput);
  recorder.CurrentInput = input;
  recorder.RunLength = 1;
}

void ReplayNextInput(uint8_t out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = 0;
  ReplayRecord& r = ReplayRecorder;
  const int32_t count = static_cast<int32_t>(r.Codes.size());
  for (; r.Cursor < count; ++r.Cursor) {
    const uint8_t code = r.Codes[r.Cursor];
    // A mismatch is reported, but playback goes on; a check uses up no frame.
    if (code == REPLAY_SEED_CHECK && r.Cursor >= kSeedCheckFirstPosition) {
      const int32_t current = RandomNext(1, 0);
      if (r.Values[r.Cursor] != current)
        ReportRuntimeError(
            FormatText(GetMessageTextUtf8(u"乱数シードが違います 保存=%d 現在=%d"), r.Values[r.Cursor], current), "",
            "");
      continue;
    }
    if (code >= REPLAY_SEED_ENTRY || code == 0) continue;
    const int32_t value = r.Values[r.Cursor];
    // Bit i goes to out[i], so 17 sets out[0] and out[4].
    if (value != 0)
      for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>((value >> i) & 1);
    // The run is counted down in the record itself, so playback consumes it. A code of 3 serves
    // three calls before the cursor moves on.
    if (--r.Codes[r.Cursor] == 0) ++r.Cursor;
    ++r.PlayedFrames;
    return;
  }
  // The flag is set before the report: the report waits for the player by
  // polling the input, which must read the keys then and not come back here.
  ReplayEnded = 1;
  ++r.PlayedFrames;
  const uint8_t playing = ReplayPlaying;
  ReplayPlaying = 0;
  ReportRuntimeError(GetMessageTextUtf8(u"リプレイデータが終了しました"), "", "");
  ReplayPlaying = playing;
}

// Clearing alone would keep the capacity, hence the shrink requests. The cursor and counters stay,
// so ReplayRecorderInit must come before reuse.
void ReplayRecorderFree(ReplayRecord& recorder) {
  recorder.Codes.clear();
  recorder.Codes.shrink_to_fit();
  recorder.Values.clear();
  recorder.Values.shrink_to_fit();
}
