// The classes CoCreateInstance can make, one line per stand-in.
#include <iterator>

#include "platform/ddraw/DDraw.h"
#include "platform/dshow/DShow.h"
#include "platform/ole32/Ole32.h"
#include "platform/xaudio2/XAudio2.h"

// Hands out a static table that pairs each class id with the function making its object, with a
// separate creator for each of the two XAudio2 engine versions. The count is taken from the array,
// so a new row needs no other edit here.
const PlatformComClass* PlatformCom_GetClasses(std::size_t* count) {
  static const PlatformComClass kClasses[] = {
      {&CLSID_DirectDraw7, &DDraw_CreateObject},
      {&CLSID_FilterGraph, &DShow_CreateFilterGraph},
      {&CLSID_NullRenderer, &DShow_CreateNullRenderer},
      {&CLSID_SystemClock, &DShow_CreateSystemClock},
      {&CLSID_XAudio2_7, &XAudio2_CreateEngine7},
      {&CLSID_XAudio2_6, &XAudio2_CreateEngine6},
      {&CLSID_AudioReverb_7, &XAudio2_CreateReverb7},
  };
  *count = std::size(kClasses);
  return kClasses;
}
