// Fuzz target: the Tga decoder.
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fuzz/ImageCodecsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzOneImageDecoder(ViRer::LoadTgaImage, data, size);
}
