// The string operations that reach outside the variables: a file read or a
// query, a text written as a file, a folder listed, a file read as Base64.
// Every name an event gives stays inside the game folder; a write never
// replaces the program file or the game's own data files, and goes through a
// temporary file renamed over the old one.
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/Windows/VrFileWin.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/FileUtil.h"
#include "engine/base/TextUtil.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/CommandStringOperation_Internal.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/map/MapState.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/TextCodes.h"
#include "platform/kernel/Kernel.h"

namespace {

const char kNotFound[] = "<<NotFound>>";
const char kNoFile[] = "<NoFile>";
const char16_t kOutsideFolder[] = u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
const char16_t kOutsideFolderTest[] = u"[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。";

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// A decimal number as the C library reads one: 0 when there is no digit.
int32_t DecimalOf(const std::string& text) {
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int32_t>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
}

// The refusal of a name with ":" or "..", reported in test play only.
void ReportOutsideFolder() {
  if (TestPlay)
    ReportInterpreterError(CatalogueText(kOutsideFolderTest), CatalogueText(kOutsideFolder), FormatErrorLocation());
}

// A name that a read may follow: no form that leaves the game folder, and
// with its links resolved inside it.
bool IsReadableName(const std::string& name) { return IsSafeRelativePath(name, 1) && IsReadInsideGameFolder(name); }

// The whole file through the file layer; false when it is missing or
// cannot be read whole.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
  return IsReadableName(name) && ReadWholeDataFile(name, bytes) == 1;
}

// ---------------------------------------------------------------- queries

std::string SoundTime(const std::string& name) {
  if (!IsReadableName(name)) return "-1";
  const int handle = ViRer::LoadSoundFileAsStream(name.c_str());
  if (handle == -1) return "-1";
  const LONGLONG time = ViRer::GetSoundHandlePlayTime(handle);
  LibraryCalls.DeleteSoundHandle(handle);
  return IntToText(static_cast<int32_t>(time < INT32_MIN ? INT32_MIN : time > INT32_MAX ? INT32_MAX : time));
}

std::string FileExists(const std::string& name) {
  if (!IsReadableName(name)) return "0";
  ViRer::FILEINFOW info{};
  const DWORD_PTR search = ViRer::FileStream_FindFirst(name.c_str(), &info);
  if (search == ViRer::FILE_FIND_NONE) return "0";
  ViRer::FileStream_FindClose(search);
  return "1";
}

std::string NumberOfName(const std::map<std::string, int32_t>& index, const std::string& name) {
  const auto found = index.find(name);
  return found == index.end() ? kNotFound : IntToText(found->second);
}

std::string MapEventName(int32_t number) {
  std::string name = kNotFound;
  for (const Game_Event& event : CurrentMap.Events)
    if (event.mapEvent.Id == number) name = event.mapEvent.Name;
  return name;
}

std::string TileFileName(int32_t slot) {
  if (slot < 0 || slot >= TILESET_IMAGE_COUNT) return kNotFound;
  return CurrentMap.TileSetFileNames[slot];
}

std::string MapEventFileName(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= CurrentMap.Events.size()) return kNotFound;
  const Game_Event& event = CurrentMap.Events[static_cast<size_t>(index)];
  if (event.tileGraphic >= 0) return std::string("<TILE>") + IntToText(event.tileGraphic + 32);
  std::string names = event.graphicName;
  for (const std::string& overlay : event.overlayChips) names += "\n" + overlay;
  return names;
}

std::string StringWidth(EventInterpreter& interp, const std::string& text) {
  std::string shown = StripTextControlBlocks(ExpandTextForEvent(interp, text));
  shown = ReplaceAll(ReplaceAll(shown, "\r\n", ""), "\n", "");
  return IntToText(CountTextColumns(shown));
}

// The query's answer into result; false when the source asks none.
bool RunQuery(EventInterpreter& interp, const std::string& source, std::string& result) {
  enum Query { SOUND_TIME, FILE_EXIST, EVENT_ID, EVENT_NAME, COMMON_ID, PICTURE, TILE, EVENT_FILE, WIDTH };
  static const std::pair<const char*, Query> kKeywords[] = {
      {"<<GET_SOUNDTIME>>", SOUND_TIME},
      {"<<GET_FILE_EXIST>>", FILE_EXIST},
      {"<<GET_MAPEVENT_ID_FROM_NAME>>", EVENT_ID},
      {"<<GET_MAPEVENT_NAME_FROM_ID>>", EVENT_NAME},
      {"<<GET_COMMONEVENT_ID_FROM_NAME>>", COMMON_ID},
      {"<<GET_FILENAME_FROM_PICTURE>>", PICTURE},
      {"<<GET_TILE_FILENAME>>", TILE},
      {"<<GET_MAPEV_FILENAME>>", EVENT_FILE},
      {"<<GET_STRING_WIDTH_COUNT>>", WIDTH},
  };
  for (const auto& [keyword, query] : kKeywords) {
    if (!StartsWith(source, keyword)) continue;
    const std::string argument = source.substr(std::string_view(keyword).size());
    switch (query) {
      case SOUND_TIME: result = SoundTime(argument); break;
      case FILE_EXIST: result = FileExists(argument); break;
      case EVENT_ID: result = NumberOfName(CurrentMap.EventNameIndex, argument); break;
      case EVENT_NAME: result = MapEventName(DecimalOf(argument)); break;
      case COMMON_ID: result = NumberOfName(CommonEventNameMap, argument); break;
      case PICTURE: result = GetPictureFileName(DecimalOf(argument)); break;
      case TILE: result = TileFileName(DecimalOf(argument)); break;
      case EVENT_FILE: result = MapEventFileName(DecimalOf(argument)); break;
      case WIDTH: result = StringWidth(interp, argument); break;
    }
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- read

bool StartsWithByteOrderMark(std::string_view text) { return StartsWith(text, "\xEF\xBB\xBF"); }

// The read text in UTF-8: converted from the game's code page when the
// command asks for it or the text is no UTF-8, and always when the game's
// texts are in that code page; without its byte-order mark.
std::string InEngineEncoding(std::string text, bool conversionAsked) {
  const bool needsConversion = conversionAsked || !IsValidUtf8(text);
  if ((needsConversion && !StartsWithByteOrderMark(text)) || CurrentGameSettings.TextEncodingMode == 0)
    text = CodePageToUtf8(text, CurrentGameSettings.TextEncodingLocale);
  if (StartsWithByteOrderMark(text)) text.erase(0, 3);
  return text;
}

std::string ReadText(const std::string& name, bool conversionAsked) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(name, bytes)) return kNoFile;
  std::string text(bytes.begin(), bytes.end());
  text.resize(std::string_view(text.c_str()).size());  // up to the first zero byte
  return InEngineEncoding(std::move(text), conversionAsked);
}

// ---------------------------------------------------------------- write

std::string UpperCased(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A ".dat" or ".project" file in a folder named BasicData (any case).
bool NamesBasicDataFile(const std::string& name) {
  const std::string upper = UpperCased(name);
  return (Contains(upper, "BASICDATA\\") || Contains(upper, "BASICDATA/")) &&
         (Contains(upper, ".DAT") || Contains(upper, ".PROJECT"));
}

// The file's bytes: line feeds as carriage return and line feed, in the
// game's code page when its texts are in that code page.
std::vector<uint8_t> TextFileBytes(const std::string& content) {
  std::string text = RestoreTextControlCodes(content);
  if (CurrentGameSettings.TextEncodingMode == 0)
    text = WideToCodePage(CurrentGameSettings.TextEncodingLocale, Utf8ToWide(text));
  text = ReplaceAll(text, "\n", "\r\n");
  return std::vector<uint8_t>(text.begin(), text.end());
}

void ReportUnsafeWrite(const std::string& name) {
  ReportInterpreterError(CatalogueText(kOutsideFolder), name, FormatErrorLocation());
}

// The checks before a write; false after the refusal's report.
bool MayWrite(const std::string& written, const std::string& name) {
  if (TestPlay && written.empty()) {
    ReportInterpreterError(
        CatalogueText(u"[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。"),
        FormatErrorLocation(), "");
    return false;
  }
  if (Contains(written, ":") || Contains(written, "..")) {
    ReportOutsideFolder();
    return false;
  }
  // A folder link that leads out is refused before any folder is made in it;
  // a file where a folder goes fails at the open.
  if (!IsSafeRelativePath(name, 1) || (!IsInsideGameFolder(name) && !IsFileInFolderPlace(name))) {
    ReportUnsafeWrite(name);
    return false;
  }
  CreateFolderPath(name, ExeFolder);
  if (NamesBasicDataFile(name)) {
    ReportInterpreterError(
        CatalogueText(u"【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはできません。"),
        name, FormatErrorLocation());
    return false;
  }
  if (IsProtectedGameFile(name)) {
    ReportUnsafeWrite(name);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- folder list

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The entry names of the folder, one a line, in the order the search gives
// them; "." and ".." are left out but, after the first name, still bring
// their line feed.
std::string FolderEntries(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Utf8ToWide(folder + "/*"), &found);
  if (search == INVALID_HANDLE_VALUE) return "";
  std::string list;
  bool listed = false;
  do {
    const std::u16string_view name(found.cFileName);
    if (listed) list += '\n';
    if (name == u"." || name == u"..") continue;
    list += WideToUtf8(name);
    listed = true;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return list;
}

}  // namespace

bool ReadFileOrQuery(EventInterpreter& interp, const EventCommand& command, std::string& source) {
  const std::string name = RestoreTextControlCodes(source);
  if (Contains(name, ":") || Contains(name, "..")) {
    ReportOutsideFolder();
    return false;
  }
  if (StartsWith(name, "<<") && RunQuery(interp, name, source)) return true;
  if (!IsReadableName(name)) {
    ReportOutsideFolder();
    return false;
  }
  source = ReadText(name, command.Argument(4) != 0);
  return true;
}

bool WriteTextToFile(const std::string& written, const std::string& content) {
  const std::string name = RestoreTextControlCodes(written);
  if (!MayWrite(written, name)) return false;
  if (ReplaceFileWhole(name, TextFileBytes(content), ViRer::WriteOnlyFileWrite) == ERROR_SUCCESS) return true;
  ReportInterpreterError(CatalogueText(u"【テキスト出力】 ファイルを出力できませんでした。"),
                         CatalogueText(u"フォルダが存在しないか、アクセス制限されている可能性があります"), name);
  return false;
}

bool ListFolder(std::string& source) {
  const std::string name = RestoreTextControlCodes(source);
  if (!IsSafeRelativePath(name, 1) || !IsReadInsideGameFolder(name.empty() ? "." : name)) {
    if (TestPlay) ReportInterpreterError(CatalogueText(kOutsideFolderTest), name, FormatErrorLocation());
    return false;
  }
  const std::string folder = ExeFolder + name;
  if (!name.empty() && GetFileAttributesW(Utf8ToWide(folder)) == INVALID_FILE_ATTRIBUTES) {
    ReportInterpreterError(CatalogueText(u"【文字列操作】指定されたフォルダが存在しません。"), name,
                           FormatErrorLocation());
    return false;
  }
  source = IsFolder(folder) ? FolderEntries(folder) : "<<ERROR>>";
  return true;
}

bool ReadFileAsBase64(std::string& source) {
  const std::string name = RestoreTextControlCodes(source);
  if (Contains(name, ":") || Contains(name, "..") || !IsSafeRelativePath(name, 1)) {
    ReportOutsideFolder();
    return false;
  }
  std::vector<uint8_t> bytes;
  source = ReadWholeFile(name, bytes) ? Base64Encode(bytes.data(), bytes.size()) : kNoFile;
  return true;
}
