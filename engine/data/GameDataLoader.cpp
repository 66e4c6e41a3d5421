/*
 * Turns the bytes of data files into engine structures and holds the readers that the other
 * loaders share. OpenDataBody unscrambles the bytes in place and sets a cursor behind the header;
 * the readers then take values from that cursor in file order, so each read depends on the ones
 * before it. A failed read is either returned at once or left in cursor.Failed and checked after a
 * loop. Game settings are parsed into a local object and moved to the caller only when the whole
 * file was accepted.
 */
#include "engine/data/GameDataLoader.h"

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/DataFileHeader.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/FileUtil.h"
#include "engine/data/GameDataLoader_Internal.h"
#include "engine/base/TextUtil.h"

namespace {

// Minimum bytes of a list element: a text is its length and its zero.
constexpr size_t kTextBytes = 5;

bool ReadInt32List(DataReadCursor& cursor, std::vector<int32_t>& values) {
  int32_t count = 0;
  // ReadCount is told the fewest bytes one element can take, here 4 for an integer.
  if (!cursor.ReadCount(count, 4)) return false;
  values.resize(static_cast<size_t>(count));
  for (int32_t& value : values) cursor.ReadInt32(value);
  return !cursor.Failed;
}

bool ReadMoveCommand(DataReadCursor& cursor, MoveCommand& command) {
  return cursor.ReadByte(command.Code) && ReadInt32List(cursor, command.Arguments) && cursor.ReadText(command.Text);
}

bool ReadEventCommand(DataReadCursor& cursor, EventCommand& command) {
  uint8_t hasRoute = 0;
  // The route byte may only be 0 or 1; a higher value is treated like a failed read.
  if (!ReadInt32List(cursor, command.Arguments) || !cursor.ReadInt8(command.Indent) ||
      !ReadTextList(cursor, command.Texts) || !cursor.ReadByte(hasRoute) || hasRoute > 1) {
    return cursor.Fail();
  }
  if (hasRoute == 0) return true;
  command.Route = std::make_unique<MoveRoute>();
  return ReadMoveRoute(cursor, *command.Route);
}

}  // namespace

bool OpenDataBody(std::vector<uint8_t>& bytes, const char* tag, std::string_view keyText, const std::string& locale,
                  DataReadCursor& cursor) {
  if (!UnscrambleDataFile(bytes, tag, keyText)) return false;
  // This replaces the whole cursor, so position, text form and locale must be set after it. The
  // mark in the header is likewise read only after unscrambling.
  cursor = DataReadCursor(bytes);
  cursor.Position = DATA_FILE_HEADER_SIZE;
  cursor.Utf8 = bytes[7] == DATA_FILE_UTF8_MARK;
  cursor.Locale = locale;
  return true;
}

bool ReadTextList(DataReadCursor& cursor, std::vector<std::string>& texts) {
  int32_t count = 0;
  if (!cursor.ReadCount(count, kTextBytes)) return false;
  texts.resize(static_cast<size_t>(count));
  for (std::string& text : texts) cursor.ReadText(text);
  return !cursor.Failed;
}

bool ReadMoveRoute(DataReadCursor& cursor, MoveRoute& route) {
  int32_t count = 0;
  // The smallest move command takes 10 bytes: its code, an argument count of 0 and an empty text.
  if (!cursor.ReadBytes(route.Options, MOVE_ROUTE_OPTION_COUNT) || !cursor.ReadCount(count, 1 + 4 + kTextBytes))
    return false;
  route.Commands.resize(static_cast<size_t>(count));
  for (MoveCommand& command : route.Commands) {
    if (!ReadMoveCommand(cursor, command)) return false;
  }
  return true;
}

bool ReadCommandList(DataReadCursor& cursor, std::vector<EventCommand>& commands) {
  int32_t count = 0;
  // The smallest event command also takes 10 bytes: argument count, indent, text count and route
  // byte.
  if (!cursor.ReadCount(count, 4 + 1 + 4 + 1)) return false;
  commands.resize(static_cast<size_t>(count));
  for (EventCommand& command : commands) {
    if (!ReadEventCommand(cursor, command)) return false;
  }
  // The last command's code becomes the end code whatever the file held, and an empty list gets
  // one command, so a list read here is never empty.
  TerminateCommandList(commands);
  return true;
}

std::u16string WideOf(const std::string& text) { return Utf8ToWide(text); }

std::string FindGameDataSource(int mode, std::string_view archiveExtension) {
  // The archives of this runtime carry no key text of their own: the
  // provisional key is empty in both modes.
  (void)mode;
  (void)archiveExtension;
  return std::string();
}

bool ParseGameSettings(std::vector<uint8_t>& bytes, GameSettings& settings, std::string_view keyText) {
  DataReadCursor cursor;
  if (!OpenDataBody(bytes, DATA_TAG_SETTINGS, keyText, std::string(), cursor)) return false;
  GameSettings read;
  read.SetDefaults();
  read.Utf8Flag = cursor.Utf8 ? 1 : 0;
  cursor.ReadBytes(read.SettingBytes, GAME_SETTING_BYTE_COUNT);
  cursor.ReadInt16(read.EditorVersion);
  cursor.ReadInt16(read.ScreenWidth);
  cursor.ReadInt16(read.ScreenHeight);
  cursor.ReadInt32(read.TileSize);
  cursor.ReadText(read.TextEncodingLocale);  // ASCII in either form
  // The file names its own locale, so it must be set before the texts further down are read.
  cursor.Locale = read.TextEncodingLocale;
  cursor.ReadInt32(read.TextEncodingMode);
  cursor.ReadByte(read.FontTypeSetting);
  cursor.ReadByte(read.SystemValue118Setting);
  cursor.ReadInt32(read.EditorBuildNumber);
  ReadTextList(cursor, read.Texts);
  int32_t shortCount = 0;
  if (cursor.ReadCount(shortCount, 2)) {
    read.Shorts.resize(static_cast<size_t>(shortCount));
    for (int16_t& value : read.Shorts) cursor.ReadInt16(value);
  }
  // Most reads above are not checked one by one; the result is judged here. Bytes left over or a
  // screen size of 0 or less reject the file, and settings stays untouched.
  if (!cursor.AtEnd() || read.ScreenWidth <= 0 || read.ScreenHeight <= 0) return false;
  // Shorter lists are filled up so that every index below the two constants exists; longer ones
  // are kept whole.
  if (read.Texts.size() < GAME_SETTING_TEXT_COUNT) read.Texts.resize(GAME_SETTING_TEXT_COUNT);
  if (read.Shorts.size() < GAME_SETTING_SHORT_COUNT) read.Shorts.resize(GAME_SETTING_SHORT_COUNT);
  settings = std::move(read);
  return true;
}

int LoadGameSettings(GameSettings& settings, const std::string& path, int errorBox, std::string_view keyText) {
  std::vector<uint8_t> bytes;
  int state = ReadWholeDataFile(path, bytes);
  if (state == 1 && ParseGameSettings(bytes, settings, keyText)) return 1;
  // State 0 means a missing file and gets its own text; an unreadable file and one that fails to
  // parse share the other.
  if (errorBox == 1) {
    std::string text =
        state == 0
            ? FormatText(
                  GetMessageTextUtf8(u"基本情報データ %s "
                                     u"が見つかりません。\r\n\r\n以下のどちらかの理由が考えられます。\r\n\r\n・ファイル"
                                     u"が存在しない。\r\n・暗号化ファイルとPlayer.exeのバージョンが異なる。"),
                  path.c_str())
            : GetMessageTextUtf8(u"基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めません");
    ShowDataMessageBox(text, "Error!");
  }
  return 0;
}
