#include "engine/base/Random.h"

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/SaveParts.h"
#include "engine/data/TextUtil.h"
#include "engine/presentation/PresentationServices.h"
#include "platform/kernel/Kernel.h"

namespace {

uint32_t g_RandomState = 0;
bool g_RandomSeeded = false;

constexpr uint64_t kRandomMultiplier = 16807;
constexpr uint64_t kRandomModulus = 2147483647;
constexpr uint32_t kRandomCeiling = 2000000000u;
constexpr int32_t kSeedCheckFirstPosition = 10;

uint32_t StepState(uint32_t state) {
  do state = static_cast<uint32_t>((uint64_t{state} * kRandomMultiplier) % kRandomModulus);
  while (state > kRandomCeiling);
  return state;
}

void AppendEntry(ReplayRecord& recorder, uint8_t code, int32_t value) {
  recorder.Codes.push_back(code);
  recorder.Values.push_back(value);
}

}  // namespace

int RandomNext(int mode, int value) {
  if (!g_RandomSeeded) {
    g_RandomState = GetTickCount();
    g_RandomSeeded = true;
  }
  if (mode == 0)
    g_RandomState = StepState(g_RandomState);
  else if (mode == 2)
    g_RandomState = static_cast<uint32_t>(value);
  if (g_RandomState == 0) g_RandomState = GetTickCount();
  return static_cast<int>(g_RandomState);
}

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
  AppendEntry(recorder, REPLAY_SEED_ENTRY, state);
  recorder.Cursor = 0;
  recorder.PlayedFrames = 0;
}

void ReplayRecorderFlushRun(ReplayRecord& recorder) {
  if (recorder.RunLength != 0) AppendEntry(recorder, static_cast<uint8_t>(recorder.RunLength), recorder.CurrentInput);
  recorder.RunLength = 0;
  recorder.CurrentInput = 0;
}

void ReplayRecorderRecordInput(ReplayRecord& recorder, uint8_t input) {
  if (input == recorder.CurrentInput) {
    if (++recorder.RunLength >= REPLAY_MAX_RUN) {
      AppendEntry(recorder, REPLAY_MAX_RUN, recorder.CurrentInput);
      recorder.RunLength = 0;
    }
    return;
  }
  if (recorder.RunLength != 0) AppendEntry(recorder, static_cast<uint8_t>(recorder.RunLength), recorder.CurrentInput);
  recorder.CurrentInput = input;
  recorder.RunLength = 1;
}

void ReplayNextInput(uint8_t out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = 0;
  ReplayRecord& r = ReplayRecorder;
  const int32_t count = static_cast<int32_t>(r.Codes.size());
  for (; r.Cursor < count; ++r.Cursor) {
    const uint8_t code = r.Codes[r.Cursor];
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
    if (value != 0)
      for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>((value >> i) & 1);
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

bool ReplayRecorderLoad(ReplayRecord& recorder, SaveStream& stream) {
  uint8_t present = 0;
  if (!stream.ReadUInt8(present)) return false;
  if (present != 1) return true;
  int32_t count = 0;
  if (!stream.ReadInt32(count)) return false;
  recorder.Codes.clear();
  recorder.Values.clear();
  for (int32_t i = 0; i < count; ++i) {
    uint8_t code = 0;
    int32_t value = 0;
    if (!stream.ReadUInt8(code)) return false;
    if (code < REPLAY_SEED_ENTRY) {
      uint8_t small = 0;
      if (!stream.ReadUInt8(small)) return false;
      value = small;
    } else if (!stream.ReadInt32(value)) {
      return false;
    }
    AppendEntry(recorder, code, value);
  }
  recorder.Cursor = 0;
  recorder.PlayedFrames = 0;
  return true;
}

void ReplayRecorderSave(const ReplayRecord& recorder, SaveStream& stream) {
  stream.WriteUInt8(1);
  stream.WriteInt32(static_cast<int32_t>(recorder.Codes.size()));
  for (std::size_t i = 0; i < recorder.Codes.size(); ++i) {
    stream.WriteUInt8(recorder.Codes[i]);
    if (recorder.Codes[i] < REPLAY_SEED_ENTRY)
      stream.WriteUInt8(static_cast<uint8_t>(recorder.Values[i]));
    else
      stream.WriteInt32(recorder.Values[i]);
  }
}

void ReplayRecorderFree(ReplayRecord& recorder) {
  recorder.Codes.clear();
  recorder.Codes.shrink_to_fit();
  recorder.Values.clear();
  recorder.Values.shrink_to_fit();
}

// ------------------------------------------------------------ saves

namespace {

std::vector<uint8_t> EncodeReplay(const ReplayRecord& recorder) {
  SaveStream stream;
  stream.BeginMeasure();
  ReplayRecorderSave(recorder, stream);
  stream.BeginWrite(stream.position);
  ReplayRecorderSave(recorder, stream);
  return stream.buffer;
}

// The record of a snapshot; false when it holds none (a save without the
// present byte, or without any entry).
bool DecodeReplay(const std::vector<uint8_t>& bytes, ReplayRecord& recorder) {
  recorder = ReplayRecord{};
  if (bytes.empty()) return false;
  SaveStream stream;
  stream.BeginRead(bytes);
  return ReplayRecorderLoad(recorder, stream) && !recorder.Codes.empty();
}

bool SaveReplayPart(SaveStream& stream, const GameSnapshot& snapshot) {
  stream.WriteBytes(snapshot.replayRecorder.bytes.data(), snapshot.replayRecorder.bytes.size());
  return true;
}

// An empty part (saves made before the record was kept) holds no record.
// Into the running game the record replaces the recorder's, except while a
// replay is being played: a load inside the replay leaves it playing.
bool LoadReplayPart(SaveStream& stream, GameSnapshot* snapshot) {
  if (stream.Remaining() == 0) return true;
  const size_t start = stream.position;
  ReplayRecord record;
  if (!ReplayRecorderLoad(record, stream)) return false;
  if (snapshot) {
    snapshot->replayRecorder.bytes.assign(stream.buffer.begin() + static_cast<std::ptrdiff_t>(start),
                                          stream.buffer.begin() + static_cast<std::ptrdiff_t>(stream.position));
  } else if (!ReplayPlaying && !record.Codes.empty()) {
    ReplayRecorder = std::move(record);
  }
  return true;
}

void (*ChainedCapture)(GameSnapshot&) = nullptr;

// The record so far, with the open run closed in the copy.
void CaptureReplay(GameSnapshot& snapshot) {
  ChainedCapture(snapshot);
  ReplayRecord record = ReplayRecorder;
  ReplayRecorderFlushRun(record);
  snapshot.replayRecorder.bytes = EncodeReplay(record);
}

bool StartReplay(const GameSnapshot& snapshot) {
  ReplayRecord record;
  if (!DecodeReplay(snapshot.replayRecorder.bytes, record)) return false;
  SystemRuntime.Scene = 0;
  ReplayRecorder = std::move(record);
  ReplayPlaying = 1;
  ReplayEnded = 0;
  return true;
}

void InstallReplaySaveHooks() {
  SaveHooks& hooks = GetSaveHooks();
  if (hooks.captureRunningGame == &CaptureReplay) return;
  ChainedCapture = hooks.captureRunningGame;
  hooks.parts[SAVE_PART_REPLAY_RECORDER] = {&SaveReplayPart, &LoadReplayPart};
  hooks.captureRunningGame = &CaptureReplay;
  hooks.startReplay = &StartReplay;
}

const bool kReplaySaveHooksInstalled = (InstallReplaySaveHooks(), true);

}  // namespace
