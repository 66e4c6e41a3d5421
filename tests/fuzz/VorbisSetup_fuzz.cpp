// Fuzz target: an Ogg Vorbis file through the Vorbis kind alone.
#include "Source/Library/Main/VrSoundConvert.h"
#include "tests/fuzz/SoundConvertFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSoundConverter(data, size, ViRer::SOUND_CONVERTER_SKIP_ALL & ~ViRer::SOUND_CONVERTER_SKIP_VORBIS);
  return 0;
}
