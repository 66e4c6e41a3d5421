// Fuzz target: the "BGRA" and "DBIM" decoders.
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fuzz/ImageCodecsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzOneImageDecoder(ViRer::LoadBgraImage, data, size);
  return FuzzOneImageDecoder(ViRer::LoadDbimImage, data, size);
}
