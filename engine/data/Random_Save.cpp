#include "engine/data/Random_Save.h"

#include "engine/data/SaveParts.h"
#include "engine/data/SystemRuntimeState.h"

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
    ReplayRecorderAppend(recorder, code, value);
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

namespace {

std::vector<uint8_t> EncodeReplay(const ReplayRecord& recorder) {
  return EncodeSavePart([&recorder](SaveStream& s) { ReplayRecorderSave(recorder, s); });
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

}  // namespace

void InstallReplaySaveHooks() {
  SaveHooks& hooks = GetSaveHooks();
  if (hooks.parts[SAVE_PART_REPLAY_RECORDER].load == &LoadReplayPart) return;
  ChainedCapture = hooks.captureRunningGame;
  hooks.parts[SAVE_PART_REPLAY_RECORDER] = {&SaveReplayPart, &LoadReplayPart};
  hooks.captureRunningGame = &CaptureReplay;
  hooks.startReplay = &StartReplay;
}
