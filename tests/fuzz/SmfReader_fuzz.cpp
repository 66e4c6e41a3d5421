// Fuzz target: the SMF reader, then a short play of what it accepted through
// the sequencer into a sink that checks every message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/midi/MidiSequencer.h"
#include "platform/midi/Smf.h"

namespace {

void Check(void*, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
  if (status < 0x80 || status > 0xEF || d1 > 0x7F || d2 > 0x7F) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SmfSong song;
  if (!ReadSmf(data, size, &song)) return 0;
  const MidiSink sink{nullptr, &Check};
  MidiSequencer seq;
  MidiSequencerStart(seq, &song, SmfLengthMs(song) / 2, 5, true, sink);
  for (int i = 0; i < 8; ++i) MidiSequencerAdvance(seq, 250.0, sink);
  return 0;
}
