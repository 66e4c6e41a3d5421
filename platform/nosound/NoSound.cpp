/*
 * Answers each request with a fixed failure or a zero count, nulling the out pointer when one is
 * given.
 */
#include "platform/nosound/NoSound.h"

namespace {

template <typename T>
HRESULT NotAvailable(T** object) {
  if (object) *object = nullptr;
  return SOUND_OUTPUT_NOT_AVAILABLE;
}

}  // namespace

HRESULT DirectMusicCreateLoader(void** loader) { return NotAvailable(loader); }

UINT WaveOut_Open(void** device) {
  if (device) *device = nullptr;
  return 2;  // no driver
}

int Asio_CountDrivers() { return 0; }
