// The platform's image decoders, tried after the built-in table.  This
// platform has no imaging component, so the list is empty.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"

namespace ViRer {

// The platform loaders, ended by null.
const IMAGE_LOADER* GetPlatformImageLoaders();
// Start and end of the platform's imaging factory (none here); 0.
int StartWicFactory();
int EndWicFactory();

}  // namespace ViRer
