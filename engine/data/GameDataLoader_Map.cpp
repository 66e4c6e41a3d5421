// Loading of tilesets and map files.
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/DataFileHeader.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/data/GameDataLoader.h"
#include "engine/data/GameDataLoader_Internal.h"
#include "engine/base/TextUtil.h"

namespace {

// Name, 32 image names, tag count, flag count.
constexpr size_t kTileSetBytes = 5 + 5 * TILESET_IMAGE_COUNT + 4 + 4;
// Id, name, x, y, byte count, page count.
constexpr size_t kMapEventBytes = 4 + 5 + 4 + 4 + 4 + 4;
// Graphic, name, five bytes, conditions, route, value, commands, extra bytes.
constexpr size_t kEventPageBytes = 4 + 5 + 5 + 4 * 9 + 10 + 4 + 4 + 4;

// Reads a count and then that many raw bytes. The list is sized before ReadBytes fills it, and a
// count of 0 gives an empty list.
bool ReadByteList(DataReadCursor& cursor, std::vector<uint8_t>& bytes) {
  int32_t count = 0;
  if (!cursor.ReadCount(count, 1)) return false;
  bytes.resize(static_cast<size_t>(count));
  return cursor.ReadBytes(bytes.data(), bytes.size());
}

// The results of the text and flag reads are not tested one by one; the function relies on
// cursor.Failed keeping a failure until the last line.
bool ReadTileSet(DataReadCursor& cursor, TileSet& set) {
  cursor.ReadText(set.Name);
  set.WideName = WideOf(set.Name);
  for (int i = 0; i < TILESET_IMAGE_COUNT; ++i) {
    cursor.ReadText(set.ImageNames[i]);
    set.WideImageNames[i] = WideOf(set.ImageNames[i]);
  }
  int32_t count = 0;
  // The tags are single bytes while each flag is an int32, hence the minimum of 4 for the second
  // count.
  if (!ReadByteList(cursor, set.Tags) || !cursor.ReadCount(count, 4)) return false;
  set.Flags.resize(static_cast<size_t>(count));
  for (int32_t& flag : set.Flags) cursor.ReadInt32(flag);
  return !cursor.Failed;
}

bool ReadEventPage(DataReadCursor& cursor, EventPage& page) {
  cursor.ReadInt32(page.TileGraphic);
  cursor.ReadText(page.GraphicName);
  page.WideGraphicName = WideOf(page.GraphicName);
  // The order of this list is the order of the five bytes in the file, so it must not be
  // rearranged.
  for (uint8_t* byte : {&page.Direction, &page.Pattern, &page.Opacity, &page.BlendKind, &page.TriggerKind})
    cursor.ReadByte(*byte);
  cursor.ReadBytes(page.ConditionFlags, EVENT_PAGE_CONDITION_COUNT);
  for (int32_t& id : page.ConditionVariableIds) cursor.ReadInt32(id);
  for (int32_t& value : page.ConditionValues) cursor.ReadInt32(value);
  // The && chain runs left to right and so fixes the file order: route, extra value, commands,
  // extra bytes. The first failure skips the rest.
  return !cursor.Failed && ReadMoveRoute(cursor, page.Route) && cursor.ReadInt32(page.ExtraValue) &&
         ReadCommandList(cursor, page.Commands) && ReadByteList(cursor, page.ExtraBytes);
}

bool ReadMapEvent(DataReadCursor& cursor, MapEvent& event) {
  cursor.ReadInt32(event.Id);
  cursor.ReadText(event.Name);
  event.WideName = WideOf(event.Name);
  cursor.ReadInt32(event.X);
  cursor.ReadInt32(event.Y);
  int32_t count = 0;
  // A page takes at least 72 bytes (4 + 5 + 5 + 36 + 10 + 4 + 4 + 4), so a count of 3 stands for
  // at least 216 bytes.
  if (!ReadByteList(cursor, event.Bytes) || !cursor.ReadCount(count, kEventPageBytes)) return false;
  event.Pages.resize(static_cast<size_t>(count));
  event.PageCount = count;
  for (EventPage& page : event.Pages) {
    if (!ReadEventPage(cursor, page)) return false;
  }
  return true;
}

// Needs the width and height in map.Info to have been read already. A size below 1 fails the
// cursor.
bool ReadLayers(DataReadCursor& cursor, MapData& map) {
  int32_t width = map.Info.Width, height = map.Info.Height;
  uint64_t cells = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // Checked before the layers are allocated: a map of 20 by 15 has 300 cells, and 300 * 3 layers *
  // 4 bytes means 3600 bytes must remain.
  if (width < 1 || height < 1 || cells * MAP_LAYER_COUNT * 4 > cursor.Remaining()) return cursor.Fail();
  map.ResizeLayers(width, height, MAP_EMPTY_TILE);
  // Tiles are stored layer by layer and column by column, so y runs fastest, matching layer[x][y].
  for (MapLayer& layer : map.Layers) {
    for (std::vector<int32_t>& column : layer) {
      for (int32_t& tile : column) cursor.ReadInt32(tile);
    }
  }
  return !cursor.Failed;
}

// The message found under key serves as the format, and path fills its %s.
void ShowMapBox(const char16_t* key, const std::string& path) {
  ShowDataMessageBox(FormatText(GetMessageTextUtf8(key), path.c_str()), GetMessageTextUtf8(u"マップ移動エラー"));
}

}  // namespace

bool ParseTileSets(std::vector<uint8_t>& bytes, TileSetList& list, std::string_view keyText) {
  DataReadCursor cursor;
  std::vector<TileSet> sets;
  // Reads into a local list, so a failure leaves the caller's list as it was. ReadRecords also
  // fails when bytes are left over after the last set.
  if (!OpenDataBody(bytes, DATA_TAG_TILESETS, keyText, CurrentGameSettings.TextEncodingLocale, cursor) ||
      !ReadRecords(cursor, kTileSetBytes, sets, ReadTileSet)) {
    return false;
  }
  list.Sets = std::move(sets);
  return true;
}

bool LoadTileSets(TileSetList& list, const std::string& path, std::string_view keyText) {
  std::vector<uint8_t> bytes;
  if (ReadWholeDataFile(path, bytes) == 1 && ParseTileSets(bytes, list, keyText)) return true;
  // An unreadable file and one that does not parse end in the same box.
  ShowDataMessageBox(GetMessageTextUtf8(u"タイルセットのロードに失敗しました、ファイル破損の可能性があります"),
                     GetMessageTextUtf8(u"タイルセットデータの読み込みに失敗しました"));
  return false;
}

// Works on bytes in place, so the caller's buffer does not keep the file's stored form. The map is
// replaced only after the whole body has been read.
bool ParseMap(std::vector<uint8_t>& bytes, MapData& map, std::string_view keyText) {
  DataReadCursor cursor;
  if (!OpenDataBody(bytes, DATA_TAG_MAP, keyText, CurrentGameSettings.TextEncodingLocale, cursor)) return false;
  MapData read;
  cursor.ReadText(read.Info.Name);
  cursor.ReadInt32(read.Info.TileSetNumber);
  cursor.ReadInt32(read.Info.Width);
  cursor.ReadInt32(read.Info.Height);
  // The order matters: the layers need the size read just above, and the events must come last
  // because ReadRecords expects the body to end after them.
  if (cursor.Failed || !ReadLayers(cursor, read) || !ReadRecords(cursor, kMapEventBytes, read.Events, ReadMapEvent)) {
    return false;
  }
  // The event count is taken from the list rather than from a field of its own in the file.
  read.Info.EventCount = static_cast<int32_t>(read.Events.size());
  map = std::move(read);
  return true;
}

// Boxes appear only when showBoxes is exactly 1; the return value tells of a failure either way.
bool LoadMap(MapData& map, const std::string& path, int showBoxes, std::string_view keyText) {
  std::vector<uint8_t> bytes;
  int state = ReadWholeDataFile(path, bytes);
  if (state == 1 && ParseMap(bytes, map, keyText)) return true;
  if (showBoxes == 1) {
    // State 0 picks the message for a missing file. Other failures, including a file that was read
    // but did not parse, pick the one for a damaged file.
    ShowMapBox(state == 0 ? u"マップファイル %s がありません"
                          : u"エラー：マップデータ %s が破損しているか、\r\nマップファイル形式ではありません。",
               path);
  }
  return false;
}
