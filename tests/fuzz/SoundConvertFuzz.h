// What the sound converter's fuzz targets share: one set-up over the input
// with the given skip mask, then reads, seeks and the end.  Header-only, so
// that each fuzz target builds from its own source alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"

inline void FuzzSoundConverter(const uint8_t* data, size_t size, int skipMask) {
  using namespace ViRer;
  // The system functions (the DirectShow kind builds its graph through them)
  // and the compression manager's, loaded once for the process.
  static const int loaded = LoadSystemFunctionTable() + LoadAcmFunctions();
  (void)loaded;
  const DWORD_PTR stream = OpenMemStream(data, size);
  if (!stream) return;
  const StreamAccessFunctions functions = GetMemStreamFunctions();
  SOUND_CONVERTER c{};
  if (SoundConverter_Setup(&c, &functions, stream, skipMask, 2, 0) == 0) {
    std::vector<uint8_t> block(4099);
    SoundConverter_SetPrerollSample(&c, 3000);
    for (int i = 0; i < 64 && SoundConverter_Read(&c, block.data(), block.size()) == block.size(); ++i) {
    }
    SoundConverter_SeekSample(&c, 3000);
    SoundConverter_Read(&c, block.data(), block.size());
    SoundConverter_SeekSample(&c, 1 << 20);
    SoundConverter_Read(&c, block.data(), block.size());
    SoundConverter_GetTotalSize(&c);
    SoundConverter_Terminate(&c);
  }
  MemStream_Close(stream);
}
