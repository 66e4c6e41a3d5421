// Fuzz target: a sound file through the Media Foundation kind alone.
#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "tests/fuzz/SoundConvertFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int table = ViRer::LoadSystemFunctionTable();
  (void)table;
  FuzzSoundConverter(data, size, ViRer::SOUND_CONVERTER_SKIP_ALL & ~ViRer::SOUND_CONVERTER_SKIP_MEDIA_FOUNDATION);
  return 0;
}
