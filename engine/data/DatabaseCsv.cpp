#include "engine/data/DatabaseCsv.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/Windows/VrFileWin.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/FileUtil.h"
#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/DataNeighbours.h"
#include "platform/kernel/Kernel.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A larger file is read only up to this many bytes.
constexpr size_t kCsvReadLimit = 64u << 20;

bool IsTextField(int32_t code) { return code >= DATABASE_TEXT_FIELD && code < DATABASE_TEXT_FIELD + 1000; }
bool IsNumberField(int32_t code) { return code >= DATABASE_NUMBER_FIELD && code < DATABASE_NUMBER_FIELD + 1000; }
bool HasType(const Database& db, int32_t type) { return type >= 0 && static_cast<size_t>(type) < db.Types.size(); }

// The leading decimal integer of a cell: white space, a sign, digits; 0 when
// there is none, held to the 32-bit range.
int32_t LeadingInteger(const std::string& text) {
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// One pass over the rows, storing cells as they end.
class CsvReader {
 public:
  CsvReader(Database& db, std::string_view bytes, int32_t type, int32_t start, bool store, bool utf8)
      : db_(db), bytes_(bytes), type_(type), start_(start), store_(store), utf8_(utf8) {}

  int32_t Read(int32_t count) {
    while (rows_ < count && pos_ < bytes_.size()) {
      const unsigned char byte = static_cast<unsigned char>(bytes_[pos_]);
      if (byte == 0) break;
      Step(byte);
    }
    // A last row without its line end still counts.
    if (rows_ < count && (state_ != State::FieldStart || column_ > 0)) {
      if (state_ == State::Unquoted || state_ == State::Quoted) StoreCell();
      ++rows_;
    }
    return rows_;
  }

 private:
  enum class State { FieldStart, Quoted, Unquoted, AfterQuote };

  void Step(unsigned char byte) {
    if (byte == TEXT_CONTROL_BYTE) return TakeControlCode();
    ++pos_;
    switch (byte) {
      case '"': return OnQuote();
      case ',': return OnComma();
      case '\n': return OnLineEnd();
      case '\r': return;
      default:
        if (state_ == State::AfterQuote) return;
        if (state_ == State::FieldStart) state_ = State::Unquoted;
        AppendPlainRun(pos_ - 1);
    }
  }

  // The bytes from `from` up to the next one with a meaning of its own are
  // added to the cell in one piece.
  void AppendPlainRun(size_t from) {
    size_t end = from + 1;
    while (end < bytes_.size() && !IsSpecialByte(static_cast<unsigned char>(bytes_[end]))) ++end;
    cell_.append(bytes_.substr(from, end - from));
    pos_ = end;
  }

  static bool IsSpecialByte(unsigned char byte) {
    return byte == '"' || byte == ',' || byte == '\n' || byte == '\r' || byte == TEXT_CONTROL_BYTE || byte == 0;
  }

  // Byte 1, a length byte L and L - 1 more bytes, taken as a whole.
  void TakeControlCode() {
    size_t length = 1;
    if (pos_ + 1 < bytes_.size()) length += static_cast<unsigned char>(bytes_[pos_ + 1]);
    if (length > bytes_.size() - pos_) length = bytes_.size() - pos_;
    if (state_ != State::AfterQuote) cell_.append(bytes_.substr(pos_, length));
    if (state_ == State::FieldStart) state_ = State::Unquoted;
    pos_ += length;
  }

  void OnQuote() {
    if (state_ == State::FieldStart) {
      state_ = State::Quoted;
    } else if (state_ == State::Quoted) {
      if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
        cell_.push_back('"');
        ++pos_;
      } else {
        StoreCell();
        state_ = State::AfterQuote;
      }
    }
  }

  void OnComma() {
    if (state_ == State::Quoted) {
      cell_.push_back(',');
      return;
    }
    if (state_ != State::AfterQuote) StoreCell();
    ++column_;
    state_ = State::FieldStart;
  }

  void OnLineEnd() {
    if (state_ == State::Quoted) {
      cell_.append("\r\n");
      return;
    }
    if (state_ == State::Unquoted) StoreCell();
    ++rows_;
    column_ = 0;
    state_ = State::FieldStart;
  }

  // The buffer keeps its room for the next cell.
  void StoreCell() {
    Store(cell_);
    cell_.clear();
  }

  void Store(const std::string& cell) {
    if (!store_ || !HasType(db_, type_)) return;
    const std::vector<int32_t>& codes = db_.Types[type_].FieldCodes;
    if (column_ < 0 || static_cast<size_t>(column_) >= codes.size()) return;
    const int64_t entry = int64_t{start_} + rows_;
    if (entry > INT32_MAX) return;
    const int32_t code = codes[column_];
    if (IsNumberField(code)) {
      if (int32_t* slot = GetDatabaseIntPtr(db_, type_, static_cast<int32_t>(entry), column_))
        *slot = LeadingInteger(cell);
    } else if (IsTextField(code)) {
      SetDatabaseString(db_, type_, static_cast<int32_t>(entry), column_,
                        utf8_ ? cell : std::string(CodePageToUtf8(cell, CurrentGameSettings.TextEncodingLocale)));
    }
  }

  Database& db_;
  std::string_view bytes_;
  int32_t type_, start_;
  bool store_, utf8_;
  size_t pos_ = 0;
  int32_t rows_ = 0;
  int32_t column_ = 0;
  State state_ = State::FieldStart;
  std::string cell_;
};

// A text between double quotes, each double quote in it doubled, so that
// the reader gives the text back unchanged.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + '"';
}

// The whole file through the file layer, up to the read limit; false when it
// cannot be opened.
bool ReadWholeFile(const std::string& file, std::string& bytes) {
  const DWORD_PTR stream = ViRer::FileStream_Open(Utf8ToWide(file), 0, 1, 0);
  if (stream == 0) return false;
  char chunk[16384];
  size_t got = 0;
  while (bytes.size() < kCsvReadLimit && (got = ViRer::FileStream_Read(chunk, 1, sizeof chunk, stream)) > 0) {
    bytes.append(chunk, std::min(got, kCsvReadLimit - bytes.size()));
  }
  ViRer::FileStream_Close(stream);
  return true;
}

// The file name may be read or written: it stays inside the game folder
// (for a read, a link at the name resolves inside it too) and, for a write,
// names no file the game runs from; otherwise the refusal is reported as the
// command reports a name that leaves the folder.
bool IsAllowedCsvFile(const std::string& file, bool write) {
  const bool inside = write ? IsInsideGameFolder(file) : IsReadInsideGameFolder(file);
  if (IsSafeRelativePath(file, 1) && inside && !(write && IsProtectedGameFile(file))) return true;
  ReportRuntimeError(GetMessageTextUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
                     file, DataNeighbours.FormatErrorLocation());
  return false;
}

}  // namespace

int32_t ParseDatabaseCsv(Database& db, std::string_view bytes, int32_t type, int32_t start, int32_t count, bool store) {
  bool utf8 = true;
  if (bytes.starts_with(kByteOrderMark)) {
    bytes.remove_prefix(kByteOrderMark.size());
  } else {
    utf8 = IsValidUtf8(bytes);
  }
  const size_t headerEnd = bytes.find('\n');
  if (headerEnd == std::string_view::npos) return 0;
  bytes.remove_prefix(headerEnd + 1);
  return CsvReader(db, bytes, type, start, store, utf8).Read(count);
}

int32_t ImportDatabaseCsv(Database& db, const std::string& file, int32_t type, int32_t start, int32_t count,
                          bool store) {
  if (!IsAllowedCsvFile(file, false)) return 0;
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) {
    ReportRuntimeError(GetMessageTextUtf8(u"読み込みエラー"),
                       FormatText(GetMessageTextUtf8(u"データファイル %s がありません"), file.c_str()),
                       DataNeighbours.FormatErrorLocation());
    return 0;
  }
  return ParseDatabaseCsv(db, bytes, type, start, count, store);
}

std::string FormatDatabaseCsv(Database& db, int32_t type, int32_t start, int32_t count) {
  std::string out(kByteOrderMark);
  if (!HasType(db, type)) return out;
  const std::vector<int32_t> codes = db.Types[type].FieldCodes;
  const std::vector<std::string>* names =
      static_cast<size_t>(type) < db.Defs.size() ? &db.Defs[type].FieldNames : nullptr;
  for (size_t field = 0; field < codes.size(); ++field) {
    out += Quoted(names != nullptr && field < names->size() ? (*names)[field] : std::string()) + ',';
  }
  out += "\r\n";
  const int32_t entries = static_cast<int32_t>(db.Types[type].Entries.size());
  for (int32_t entry = std::max(start, 0); entry < entries && entry - start < count; ++entry) {
    for (size_t field = 0; field < codes.size(); ++field) {
      const int32_t column = static_cast<int32_t>(field);
      if (IsTextField(codes[field])) {
        out += Quoted(GetDatabaseString(db, type, entry, column)) + ',';
      } else {
        const int32_t* slot = GetDatabaseIntPtr(db, type, entry, column);
        out += IntToText(slot != nullptr ? *slot : 0);
        out += ',';
      }
    }
    out += "\r\n";
  }
  return out;
}

bool ExportDatabaseCsv(Database& db, const std::string& file, int32_t type, int32_t start, int32_t count) {
  if (!HasType(db, type) || !IsAllowedCsvFile(file, true)) return false;
  const std::string text = FormatDatabaseCsv(db, type, start, count);
  // The old file stays whole until the new one is; a link at the name is
  // replaced, never written through.
  return ReplaceFileWhole(file, std::vector<uint8_t>(text.begin(), text.end()), ViRer::WriteOnlyFileWrite) ==
         ERROR_SUCCESS;
}
