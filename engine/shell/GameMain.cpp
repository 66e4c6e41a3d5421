// Program entry of the runtime: starts the media library with its main window,
// runs frames until the window closes or the library is told to quit, and ends
// the library in order.
#include <cstring>

#include "VrSystemWin.h"
#include "VrWindow.h"
#include "platform/user/User.h"

namespace {

bool HasToken(int argc, char** argv, const char* token) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], token) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A test play writes the library's log.
  if (HasToken(argc, argv, "Test_Of_Main")) ViRer::SetLibraryLogEnabled(1);
  if (ViRer::LibraryInit() < 0) {
    MessageBoxW(nullptr, u"ライブラリの初期化に失敗しました", u"エラー", MB_OK | MB_ICONERROR);
    return 1;
  }
  while (ViRer::PumpWindowMessages() == 0) ViRer::WaitMilliSeconds(16);
  ViRer::LibraryEnd();
  return 0;
}
