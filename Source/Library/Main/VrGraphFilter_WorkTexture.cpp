// The work textures of the shader path: the power-of-two drawable graphs
// that a back end's cache entries hold.
#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"

namespace ViRer {

int Filter_SizeExponent(int size) {
  int e = 0;
  while (e < 31 && (1 << e) < size) ++e;
  return e;
}

int Filter_CachedWorkTexture(int* entry, int we, int he, int floatFlag, int floatChannelBits) {
  if (GetGraphRecord(*entry, 0)) return *entry;
  GRAPH_SETUP_PARAMS setup;
  InitWorkTextureSetupParams(&setup, 32, 1);
  setup.TransColor = 0xff00ff;
  setup.DrawableFloat = floatFlag ? 1 : 0;
  if (floatFlag && floatChannelBits) {
    setup.ChannelCount = 4;
    setup.ChannelBits = floatChannelBits;
    setup.DrawableChannelCount = 4;
  }
  *entry = CreateBlankGraph(&setup, 1 << we, 1 << he, 1, 0, 0, 0, nullptr);
  if (*entry < 0) {
    WriteLogFmtW(u"作業用描画可能テクスチャの作成に失敗しました Size:%dx%d\n", 1 << we, 1 << he);
    return -1;
  }
  SetHandleUserData(*entry, entry);
  return *entry;
}

}  // namespace ViRer
