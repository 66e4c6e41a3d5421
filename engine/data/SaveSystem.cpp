#include "engine/data/SaveSystem.h"

#include <cstdio>
#include <utility>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/data/SaveStream.h"
#include "engine/data/SaveSystem_Internal.h"
#include "engine/base/TextUtil.h"
#include "engine/data/GameSettings.h"

SaveSystem GlobalSaveSystem;

namespace {

constexpr const char* BROKEN_SUFFIX = ".broken";
constexpr const char* OTHER_GAME_SUFFIX = ".anotherGame";

// Variable IDs that address the self variables of a calling event, which a
// save on its own cannot answer.
bool IsRelativeSelfVariable(int32_t id) { return (id >= 1100000 && id <= 1199999) || (id >= 1600000 && id <= 1699999); }

// Checks the save in the stream: header, game name and every part, read into
// the target (null: the running game).
SaveReadResult ReadSave(SaveStream& stream, GameSnapshot* target, std::string& savedName) {
  SaveReadResult result = CheckSaveHeader(stream, savedName);
  if (result != SaveReadResult::Read) return result;
  if (!stream.utf8) savedName = CodePageToUtf8KeepBlocks(savedName);
  if (savedName != GetSaveHooks().gameName()) return SaveReadResult::OtherGame;
  return ReadSaveParts(stream, target);
}

// Reports a save that cannot be used and moves a damaged or foreign file aside.
void HandleUnreadableSave(SaveReadResult result, const std::string& fileName, const std::string& savedName) {
  switch (result) {
    case SaveReadResult::Damaged:
      RenameSaveFileAside(fileName, BROKEN_SUFFIX);
      ReportSaveError(GetMessageTextUtf8(u"セーブデータが破損しています、.brokenファイルに置き換えました"), fileName);
      break;
    case SaveReadResult::OtherGame:
      RenameSaveFileAside(fileName, OTHER_GAME_SUFFIX);
      ReportSaveError(
          FormatSaveMessage(u"異なるゲーム「%s」のセーブデータをロードしようとしました。セーブファイル名を変更します",
                            savedName),
          FormatSaveMessage(u"ファイル 「%s」 を削除して下さい", fileName + OTHER_GAME_SUFFIX));
      break;
    case SaveReadResult::NewerFormat:
      RenameSaveFileAside(fileName, OTHER_GAME_SUFFIX);
      ReportSaveError(GetMessageTextUtf8(u"新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込"
                                         u"めないためセーブファイル名を変更します。"),
                      FormatSaveMessage(u"ファイル 「%s」 を削除して下さい", fileName + OTHER_GAME_SUFFIX));
      break;
    case SaveReadResult::NoDatabase:
      ReportSaveError(GetMessageTextUtf8(u"可変DB情報が保存されていないセーブデータを読み込みました、ロード処理中断"),
                      fileName);
      break;
    case SaveReadResult::Read:
    case SaveReadResult::Missing: break;
  }
}

// Reads the save file into a fresh snapshot, handling what cannot be read;
// `bytes` keeps the file's bytes. A file that cannot be read (moved aside, or
// never there) is remembered as missing and leaves the cache.
SaveReadResult ReadSaveIntoSnapshot(const std::string& fileName, GameSnapshot& snapshot, std::vector<uint8_t>& bytes) {
  SaveReadResult result = ReadSaveFileBytes(fileName, bytes);
  std::string savedName;
  if (result == SaveReadResult::Read) {
    GetSaveHooks().makeEmptySnapshot(snapshot);
    SaveStream stream;
    stream.BeginRead(bytes);
    result = ReadSave(stream, &snapshot, savedName);
  }
  HandleUnreadableSave(result, fileName, savedName);
  if (result != SaveReadResult::Read) {
    GlobalSaveSystem.cache.erase(fileName);
    GlobalSaveSystem.missing.insert(fileName);
  }
  return result;
}

SaveReadResult ReadSaveIntoSnapshot(const std::string& fileName, GameSnapshot& snapshot) {
  std::vector<uint8_t> bytes;
  return ReadSaveIntoSnapshot(fileName, snapshot, bytes);
}

// Reads the bytes of a save that was read whole into a snapshot already into
// the running game. Should a part still refuse, the save is handled as damaged.
bool ApplySave(const std::string& fileName, std::vector<uint8_t> bytes) {
  const SaveHooks& hooks = GetSaveHooks();
  hooks.beforeApply();
  SaveStream stream;
  stream.BeginRead(std::move(bytes));
  std::string savedName;
  const SaveReadResult result = ReadSave(stream, nullptr, savedName);
  hooks.afterApply();
  if (result == SaveReadResult::Read) return true;
  HandleUnreadableSave(result, fileName, savedName);
  return false;
}

// The cached snapshot of the save, read now unless it is cached already; null
// when it cannot be read.
GameSnapshot* CachedSave(const std::string& fileName) {
  SaveSystem& system = GlobalSaveSystem;
  const auto cached = system.cache.find(fileName);
  if (cached != system.cache.end()) return &cached->second;
  if (system.missing.count(fileName) != 0) return nullptr;
  GameSnapshot snapshot;
  if (ReadSaveIntoSnapshot(fileName, snapshot) != SaveReadResult::Read) return nullptr;
  return &(system.cache[fileName] = std::move(snapshot));
}

// The cached snapshot of the save, or an empty game state cached under its
// name when the save cannot be read.
GameSnapshot& CachedSaveOrEmpty(const std::string& fileName) {
  if (GameSnapshot* snapshot = CachedSave(fileName)) return *snapshot;
  GameSnapshot& snapshot = GlobalSaveSystem.cache[fileName];
  GetSaveHooks().makeEmptySnapshot(snapshot);
  return snapshot;
}

// Writes the snapshot to the file; a written file is no longer missing.
bool WriteSnapshot(const std::string& fileName, const GameSnapshot& snapshot) {
  if (!IsSafeRelativePath(fileName, 1)) {
    ReportSaveError(GetMessageTextUtf8(u"ゲームフォルダ外部にはファイル出力できません。"), fileName);
    return false;
  }
  if (!WriteSaveFileBytes(fileName, BuildSaveFile(snapshot))) return false;
  GlobalSaveSystem.missing.erase(fileName);
  return true;
}

// Writes the cached snapshot of the save back to its file.
void WriteCachedSave(const std::string& fileName) { WriteSnapshot(fileName, GlobalSaveSystem.cache[fileName]); }

}  // namespace

void ReportSaveError(const std::string& message, const std::string& detail) {
  ReportRuntimeError(GetMessageTextUtf8(u"【セーブエラー】"), message, detail);
}

std::string FormatSaveMessage(const char16_t* key, const std::string& value) {
  const std::string format = GetMessageTextUtf8(key);
  const int length = std::snprintf(nullptr, 0, format.c_str(), value.c_str());
  if (length < 0) return format;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format.c_str(), value.c_str());
  text.pop_back();
  return text;
}

std::string MakeSaveFileName(int32_t slot, const std::string& text) {
  if (slot == 0) return text;
  char number[16];
  std::snprintf(number, sizeof(number), slot > 0 ? "%.2i" : "%i", slot);
  return text + number + ".sav";
}

bool SaveGame(int32_t slot, bool refreshCache, const std::string& text) {
  const std::string fileName = MakeSaveFileName(slot, text);
  SaveSystem& system = GlobalSaveSystem;
  GetSaveHooks().captureRunningGame(system.snapshot);
  if (!WriteSnapshot(fileName, system.snapshot)) return false;
  if (refreshCache) system.cache[fileName] = system.snapshot;
  return true;
}

bool LoadGame(int32_t slot, bool apply, bool replay, const std::string& text) {
  if (slot < 0) return false;
  const std::string fileName = MakeSaveFileName(slot, text);
  if (!apply && !replay) return CachedSave(fileName) != nullptr;
  GameSnapshot snapshot;
  std::vector<uint8_t> bytes;
  if (ReadSaveIntoSnapshot(fileName, snapshot, bytes) != SaveReadResult::Read) return false;
  if (apply && !ApplySave(fileName, std::move(bytes))) return false;
  return !replay || GetSaveHooks().startReplay(snapshot);
}

int32_t GetSaveFileVariable(int32_t slot, int32_t id, const std::string& text) {
  if (slot < 0 || IsRelativeSelfVariable(id)) return 0;
  GameSnapshot* snapshot = CachedSave(MakeSaveFileName(slot, text));
  return snapshot != nullptr ? GetSaveHooks().getVariable(*snapshot, id) : 0;
}

std::string GetSaveFileStringVariable(int32_t slot, int32_t id, const std::string& text) {
  if (slot < 0) return GetMessageTextUtf8(u"ERROR -1番目以下のデータを読みに行っています");
  if (id >= 1600000 && id <= 1699999) return "";
  GameSnapshot* snapshot = CachedSave(MakeSaveFileName(slot, text));
  return snapshot != nullptr ? GetSaveHooks().getStringVariable(*snapshot, id) : "";
}

void SetSaveFileVariable(int32_t slot, int32_t id, int32_t value, const std::string& text) {
  if (slot < 0) return;
  const std::string fileName = MakeSaveFileName(slot, text);
  GetSaveHooks().setVariable(CachedSaveOrEmpty(fileName), id, value);
  WriteCachedSave(fileName);
}

void SetSaveFileStringVariable(int32_t slot, int32_t id, const std::string& value, const std::string& text) {
  if (slot < 0) return;
  const std::string fileName = MakeSaveFileName(slot, text);
  GetSaveHooks().setStringVariable(CachedSaveOrEmpty(fileName), id, value);
  WriteCachedSave(fileName);
}
