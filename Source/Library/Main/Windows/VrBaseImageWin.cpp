/*
 * Supplies an empty, null-ended loader list and factory start and end calls that just return 0.
 */
#include "Source/Library/Main/Windows/VrBaseImageWin.h"

namespace ViRer {

namespace {
const IMAGE_LOADER kPlatformLoaders[] = {nullptr};
}  // namespace

const IMAGE_LOADER* GetPlatformImageLoaders() { return kPlatformLoaders; }

int StartWicFactory() { return 0; }

int EndWicFactory() { return 0; }

}  // namespace ViRer
