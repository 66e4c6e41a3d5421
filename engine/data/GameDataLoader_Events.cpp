// Loading of the common events and of common-event import files.
#include <algorithm>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/DataFileHeader.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/GameDataLoader_Internal.h"

namespace {

// Number, name, start byte, variable, value, return slot, command count.
constexpr size_t kCommonEventBytes = 4 + 5 + 1 + 4 + 4 + 4 + 4;

// Reads the fields in file order, and the first failed read stops the chain. The commands come
// last and go through ReadCommandList, so each event's list ends with the end code.
bool ReadCommonEvent(DataReadCursor& cursor, CommonEvent& event) {
  return cursor.ReadInt32(event.Number) && cursor.ReadText(event.Name) && cursor.ReadByte(event.StartCondition) &&
         cursor.ReadInt32(event.ConditionVariableId) && cursor.ReadInt32(event.ConditionValue) &&
         cursor.ReadInt32(event.ReturnValueSlot) && ReadCommandList(cursor, event.Commands);
}

// The count and the events that follow it; every event's number must be its
// position when numbered is set.
bool ReadCommonEventList(DataReadCursor& cursor, std::vector<CommonEvent>& events, bool numbered) {
  int32_t count = 0;
  if (!cursor.ReadCount(count, kCommonEventBytes)) return false;
  events.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < events.size(); ++i) {
    if (!ReadCommonEvent(cursor, events[i])) return false;
    // In a numbered list the third event must carry number 2; a gap, a repeat or another order
    // rejects the whole file.
    if (numbered && events[i].Number != static_cast<int32_t>(i)) return false;
  }
  // Bytes left after the last event also count as damage.
  return cursor.AtEnd();
}

}  // namespace

// Insists on numbers that match positions, so an event's number can serve as its index in the
// list. The caller's list is replaced only after a full read.
bool ParseCommonEvents(std::vector<uint8_t>& bytes, std::vector<CommonEvent>& list, std::string_view keyText) {
  DataReadCursor cursor;
  if (!OpenDataBody(bytes, DATA_TAG_COMMON_EVENTS, keyText, CurrentGameSettings.TextEncodingLocale, cursor)) {
    return false;
  }
  std::vector<CommonEvent> events;
  if (!ReadCommonEventList(cursor, events, true)) return false;
  list = std::move(events);
  return true;
}

bool LoadCommonEvents(std::vector<CommonEvent>& list, const std::string& path, std::string_view keyText) {
  std::vector<uint8_t> bytes;
  // A missing file and a damaged one end in the same box, and list stays as it was.
  if (ReadWholeDataFile(path, bytes) == 1 && ParseCommonEvents(bytes, list, keyText)) return true;
  ShowDataMessageBox(GetMessageTextUtf8(u"コモンイベントファイルの読み込みに失敗しました。\r\nデータのバージョンが違う"
                                        u"可能性があります、最新ツールでロードしてください。"),
                     GetMessageTextUtf8(u"コモンイベントデータの読み込みに失敗しました"));
  return false;
}

// An import file has no scrambled header: the integer at its start identifies it and also tells
// whether its texts are UTF-8. Event numbers are not checked, because ImportCommonEvents gives
// them new ones.
bool ParseCommonEventImport(const std::vector<uint8_t>& bytes, std::vector<CommonEvent>& events) {
  DataReadCursor cursor(bytes);
  int32_t magic = 0;
  if (!cursor.ReadInt32(magic) || (magic != COMMON_EVENT_IMPORT_MAGIC && magic != COMMON_EVENT_IMPORT_MAGIC_UTF8)) {
    return false;
  }
  cursor.Utf8 = magic == COMMON_EVENT_IMPORT_MAGIC_UTF8;
  cursor.Locale = CurrentGameSettings.TextEncodingLocale;
  std::vector<CommonEvent> read;
  if (!ReadCommonEventList(cursor, read, false)) return false;
  events = std::move(read);
  return true;
}

int32_t ImportCommonEvents(const std::string& fileName, int32_t firstSlot, int32_t currentCount) {
  std::vector<uint8_t> bytes;
  std::vector<CommonEvent> events;
  if (firstSlot < 0 || ReadWholeDataFile(fileName, bytes) != 1 || !ParseCommonEventImport(bytes, events)) {
    return -1;
  }
  size_t end = static_cast<size_t>(firstSlot) + events.size();
  // The largest of the three sizes wins, so the list never shrinks. With 6 events present,
  // firstSlot 5, 3 events read and currentCount 4, end is 8 and the list grows to 8; slot 5 is
  // overwritten and slots 0 to 4 are kept.
  size_t size = std::max({CommonEvents.size(), end, static_cast<size_t>(std::max(currentCount, 0))});
  CommonEvents.resize(size);
  for (size_t i = 0; i < events.size(); ++i) {
    CommonEvent& slot = CommonEvents[static_cast<size_t>(firstSlot) + i];
    slot = std::move(events[i]);
    // The number from the file is replaced by the slot, which keeps number and position equal as
    // ParseCommonEvents demands.
    slot.Number = static_cast<int32_t>(firstSlot + i);
  }
  return static_cast<int32_t>(events.size());
}
