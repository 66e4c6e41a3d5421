/*
 * Rereads the game's data from disk while test play keeps running, and saves the debug text to a
 * file. The reload works from the data outwards: databases first, then the common events and
 * tilesets, then the sound, interpreter and map state. The name maps are rebuilt right after the
 * data they are built from.
 */
#include "engine/shell/TestPlayReloads.h"

#include <string>

#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/base/TextUtil.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/data/GameDataLoader.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/map/MapState.h"
#include "engine/presentation/SoundManager.h"
#include "engine/presentation/TextCodes.h"
#include "engine/shell/FrameUpdate.h"
#include "engine/shell/GameScene.h"
#include "engine/base/EngineGlobals.h"
#include "platform/shell32/Shell32.h"
#include "platform/user/User.h"

namespace {

constexpr int kPanoramaSetting = 66;
constexpr const char* kDebugLogFile = "DebugLog.txt";

}  // namespace

void ReloadEventData() {
  // Copied before the map is set up again and written back last, so the view stays put whatever
  // the setup and the map sound leave in these fields.
  const int32_t scrollX = CurrentMap.ScrollX, scrollY = CurrentMap.ScrollY;
  CommonEventNameMap.clear();
  // The system values are reached through a pointer that may be null, hence the test.
  if (Variables.SystemValues) Variables.SystemValues->Values[kPanoramaSetting] = -1;
  // The changeable database holds what the running game wrote; it stays.
  LoadAllDatabases(0, AbsoluteDataFolder, StartupKeyText);
  RebuildDatabaseNameIndex();
  // Loaded after the databases, so that the prescan's cell addresses point
  // into the databases just loaded.
  ReloadCommonEvents();
  RebuildCommonEventNameMap();
  LoadTileSets(TileSets, AbsoluteDataFolder + "BasicData/TileSetData.dat", StartupKeyText);
  SoundManagerReset();
  EventInterpreterSetup(MainInterpreter, 1);
  LinkGlobalDatabases();
  CurrentMap.Setup(CurrentMap.MapNumber);
  CurrentMap.PlayMapSound();
  CurrentMap.ScrollX = scrollX;
  CurrentMap.ScrollY = scrollY;
}

void SaveDebugLog() {
  const std::string text = DecodeEscapedBackslashes(ReplaceAll(DebugText, "\r\n", "\n"));
  // The name is relative, so writing and opening both go by the current directory, and the file
  // must be written before the viewer opens it.
  WriteTextFile(text, kDebugLogFile);
  ShellExecuteA(nullptr, nullptr, kDebugLogFile, nullptr, nullptr, SW_SHOWNORMAL);
  ReportRuntimeError(GetMessageTextUtf8(u"デバッグウィンドウの内容をDebugLog.txtにセーブしました"), "", "");
}
