#include "platform/nosound/NoSound.h"

namespace {

template <typename T>
HRESULT NotAvailable(T** object) {
  if (object) *object = nullptr;
  return SOUND_OUTPUT_NOT_AVAILABLE;
}

}  // namespace

HRESULT DirectMusicCreateLoader(void** loader) { return NotAvailable(loader); }
