// Fuzz target: a movie image through the Theora decoder's open (headers,
// the whole-file index, the thread's first frame), then a few frames
// stepped, a seek past the end and the close.
#include <cstddef>
#include <cstdint>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrUseCLibOgg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ViRer;
  static const int started = InitializeBaseImageModule();
  (void)started;
  const StreamAccessFunctions functions = GetMemStreamFunctions();
  const DWORD_PTR stream = OpenMemStream(data, size);
  if (!stream) return 0;
  THEORA_DECODE_DATA* decoder = OggTheora_Open(&functions, stream, 4, 0, 0, nullptr);
  if (decoder) {
    THEORA_MOVIE_INFO info{};
    OggTheora_GetInfo(decoder, &info);
    for (int i = 0; i < 3; ++i) {
      OggTheora_IncToFrame(decoder, 1 + i);
      OggTheora_SetupImage(decoder, 1, 0, 0, nullptr);
    }
    OggTheora_SeekToFrame(decoder, info.FrameCount + 5);
    OggTheora_SetupImage(decoder, 1, 0, 0, nullptr);
    OggTheora_Close(decoder);
  }
  functions.Close(stream);
  return 0;
}
