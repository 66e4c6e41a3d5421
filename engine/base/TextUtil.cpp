/*
 * Converts text between encodings and scans it for characters, columns and control blocks. Code
 * page conversions go through UTF-16, while text for Windows calls uses a separate pair of
 * converters that carries malformed bytes along as lone surrogates. Functions that return a bare
 * pointer keep the text in a ring of the calling thread, so the pointer must be used or copied
 * before the ring comes round; those that return a string give the caller its own. UTF-8 walks
 * rest on DecodeUtf8 and control block walks on ControlBlockLength.
 */
#include "engine/base/TextUtil.h"

#include <cstdint>
#include <cstdarg>
#include <cstdio>

#include "engine/base/ErrorReportHook.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "platform/codepage/CodePage.h"

namespace {

// Shared by every function here that returns its text through Keep: the tenth such call after a
// result, whichever function makes it, overwrites that result.
thread_local TextRing<std::string> NarrowRing;
thread_local TextRing<std::u16string> WideRing;

// Calls the converter twice, first without a buffer to learn the size. The explicit length means
// that zeros inside the text are converted too and no terminator is counted. A failed conversion
// yields an empty text.
std::u16string ToWide(unsigned codePage, std::string_view text) {
  if (text.empty()) return {};
  int length = static_cast<int>(text.size());
  int units = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  std::u16string wide(units > 0 ? units : 0, u'\0');
  if (units > 0) MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), units);
  return wide;
}

std::string FromWide(unsigned codePage, std::u16string_view text) {
  if (text.empty()) return {};
  int length = static_cast<int>(text.size());
  int bytes = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(bytes > 0 ? bytes : 0, '\0');
  if (bytes > 0) WideCharToMultiByte(codePage, 0, text.data(), length, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

std::string Recode(unsigned from, unsigned to, std::string_view text) {
  // Equal pages skip the trip through UTF-16, so even malformed bytes come back unchanged.
  if (from == to) return std::string(text);
  return FromWide(to, ToWide(from, text));
}

const char* Keep(std::string text) {
  std::string& slot = NarrowRing.Take();
  slot = std::move(text);
  return slot.c_str();
}

// Length of the control block at position i (at least 1, never past the end).
size_t ControlBlockLength(std::string_view text, size_t i) {
  if (i + 1 >= text.size()) return 1;
  size_t length = static_cast<unsigned char>(text[i + 1]) + size_t{1};
  // A block cut off by the end of the text is shortened: with second byte 5 and three bytes left,
  // the length is 3, not 6. A second byte of 0 gives 1, so that byte is then read as ordinary
  // text.
  return length < text.size() - i ? length : text.size() - i;
}

bool IsContinuation(std::string_view text, size_t i) {
  return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

// The code point of the well-formed UTF-8 sequence at i and its length, or
// length 0 when the bytes there are not one.
uint32_t DecodeUtf8(std::string_view text, size_t i, size_t* length) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  *length = 0;
  if (lead < 0x80) {
    *length = 1;
    return lead;
  }
  // Continuation bytes and the leads 0xC0 and 0xC1, which could only start overlong forms, get
  // count 0.
  size_t count = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (count == 0 || lead > 0xF4) return 0;
  // Keeps the lead's payload bits. For E3 81 82 the mask is 0x0F, and the code grows from 3 to
  // 0xC1 to 0x3042.
  uint32_t code = lead & (0x7F >> count);
  for (size_t k = 1; k < count; ++k) {
    if (!IsContinuation(text, i + k)) return 0;
    code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms and surrogates. If ED B2 80 were accepted as U+DC80, it would look like
  // an escaped byte 0x80 on the way back and lose two bytes.
  if (code < kSmallest[count] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  *length = count;
  return code;
}

// Windows calls take paths as wide text. A byte outside well-formed UTF-8
// (a folder named in another encoding) travels as one lone low surrogate,
// U+DC80 to U+DCFF, and becomes that byte again, so that every path the
// system gives can be opened again.
constexpr char16_t kByteEscape = 0xDC00;

std::u16string Utf8ToWideCarryingBytes(std::string_view text) {
  // At most one wide unit per byte; written in place, then cut to length.
  std::u16string wide(text.size(), u'\0');
  size_t out = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      wide[out++] = lead;
      ++i;
      continue;
    }
    size_t length;
    const uint32_t code = DecodeUtf8(text, i, &length);
    if (length == 0) {
      // Only one byte is consumed, so a well-formed character right after a stray byte is still
      // recognised.
      wide[out++] = static_cast<char16_t>(kByteEscape + lead);
      ++i;
    } else if (code >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction and becomes the pair D83D DE00.
      wide[out++] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      wide[out++] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      i += length;
    } else {
      wide[out++] = static_cast<char16_t>(code);
      i += length;
    }
  }
  wide.resize(out);
  return wide;
}

std::string WideToUtf8CarryingBytes(std::u16string_view text) {
  std::string narrow;
  size_t run = 0;  // start of the text not yet converted
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] < kByteEscape + 0x80 || text[i] > kByteEscape + 0xFF) continue;
    // U+1F480 is the pair D83D DC80, whose second unit lies in the escape range. Without this test
    // the character would be split and its low half written as byte 0x80.
    if (i > 0 && text[i - 1] >= 0xD800 && text[i - 1] < 0xDC00) continue;  // the low half of a pair
    // The pending run goes out before the raw byte, which keeps the order of the text.
    narrow += FromWide(CP_UTF8, text.substr(run, i - run));
    narrow += static_cast<char>(text[i] - kByteEscape);
    run = i + 1;
  }
  return narrow + FromWide(CP_UTF8, text.substr(run));
}

}  // namespace

unsigned CodePageOfLocale(std::string_view locale) {
  size_t dot = locale.rfind('.');
  unsigned codePage = 0;
  if (dot != std::string_view::npos) {
    for (size_t i = dot + 1; i < locale.size() && locale[i] >= '0' && locale[i] <= '9'; ++i) {
      codePage = codePage * 10 + static_cast<unsigned>(locale[i] - '0');
      // Stops long before the multiplication could overflow; the final test then decides whether
      // the number is used.
      if (codePage > 100000) break;
    }
  }
  // Also falls back to 932 for a name such as "x.utf8", where no digit follows the dot, and for a
  // page that IsValidCodePage refuses.
  return codePage != 0 && IsValidCodePage(codePage) ? codePage : 932;
}

std::u16string Utf8ToWideText(std::string_view text) { return Utf8ToWideCarryingBytes(text); }

const char16_t* Utf8ToWide(std::string_view text) {
  std::u16string& slot = WideRing.Take();
  slot = Utf8ToWideCarryingBytes(text);
  return slot.c_str();
}

const char* WideToUtf8(std::u16string_view text) { return Keep(WideToUtf8CarryingBytes(text)); }

const char* Utf8ToCodePage(std::string_view text, std::string_view locale) {
  return Keep(Recode(CP_UTF8, CodePageOfLocale(locale), text));
}

const char* WideToCodePage(std::string_view locale, std::u16string_view text) {
  return Keep(FromWide(CodePageOfLocale(locale), text));
}

const char* CodePageToUtf8(std::string_view text, std::string_view locale) {
  return Keep(Recode(CodePageOfLocale(locale), CP_UTF8, text));
}

const char* CodePageToUtf8KeepBlocks(std::string_view text, std::string_view locale) {
  unsigned codePage = CodePageOfLocale(locale);
  std::string out;
  size_t runStart = 0;
  for (size_t i = 0; i < text.size();) {
    // Blocks are located in the unconverted bytes, because conversion could change a block's bytes
    // and so break its stated length. In page 932 a trail byte is 0x40 or above, so it can't be
    // mistaken for the control byte.
    if (static_cast<unsigned char>(text[i]) != TEXT_CONTROL_BYTE) {
      ++i;
      continue;
    }
    out += Recode(codePage, CP_UTF8, text.substr(runStart, i - runStart));
    size_t length = ControlBlockLength(text, i);
    out.append(text.substr(i, length));
    i += length;
    runStart = i;
  }
  out += Recode(codePage, CP_UTF8, text.substr(runStart));
  return Keep(std::move(out));
}

const char* IntToText(int32_t n) {
  // A ring of its own, so number texts don't use up the slots of converted texts.
  thread_local TextRing<char[256]> ring;
  char* buffer = ring.Take();
  std::snprintf(buffer, 256, "%d", static_cast<int>(n));
  return buffer;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t length;
    DecodeUtf8(text, i, &length);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

int CountTextColumns(std::string_view text) {
  int columns = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length;
    uint32_t code = DecodeUtf8(text, i, &length);
    // A malformed byte counts as one column. Half-width katakana take three bytes but one column,
    // so "Aあｱ" gives 1 + 2 + 1 = 4.
    bool narrow = length <= 1 || (code >= 0xFF61 && code <= 0xFF9F);
    columns += narrow ? 1 : 2;
    i += length == 0 ? 1 : length;
  }
  return columns;
}

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
  // An empty search would match at the same place forever.
  if (search.empty()) return std::string(text);
  std::string out;
  size_t from = 0;
  // The search resumes behind the match and never looks into the replacement: "aa" to "b" turns
  // "aaa" into "ba".
  for (size_t at; (at = text.find(search, from)) != std::string_view::npos; from = at + search.size()) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
  }
  out.append(text.substr(from));
  return out;
}

int FindInControlText(std::string_view text, std::string_view search, int start) {
  if (search.empty() || start < 0 || static_cast<size_t>(start) > text.size()) return -1;
  // Longer searches use a plain find, which can also match inside a control block.
  if (search.size() > 3) {
    size_t at = text.find(search, static_cast<size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
  }
  // The walk takes start as a character position; if it lies inside a block, the rest of that
  // block is read as text. The sum in the condition avoids an unsigned wrap when the search is
  // longer than the text.
  for (size_t i = static_cast<size_t>(start); i + search.size() <= text.size();) {
    if (static_cast<unsigned char>(text[i]) == TEXT_CONTROL_BYTE) {
      i += ControlBlockLength(text, i);
      continue;
    }
    if (text.compare(i, search.size(), search) == 0) return static_cast<int>(i);
    ++i;
  }
  return -1;
}

std::string StripTextControlBlocks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) == TEXT_CONTROL_BYTE) {
      i += ControlBlockLength(text, i);
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string Base64Encode(const void* bytes, size_t count) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const unsigned char* in = static_cast<const unsigned char*>(bytes);
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  for (size_t i = 0; i < count; i += 3) {
    // Missing bytes of the last group count as zero and their output places become "=": the two
    // bytes "Ma" give "TWE=".
    uint32_t group = uint32_t{in[i]} << 16;
    if (i + 1 < count) group |= uint32_t{in[i + 1]} << 8;
    if (i + 2 < count) group |= in[i + 2];
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(i + 1 < count ? kAlphabet[(group >> 6) & 63] : '=');
    out.push_back(i + 2 < count ? kAlphabet[group & 63] : '=');
  }
  return out;
}

std::string UrlEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    bool alnum = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
    // "&" and "=" pass unchanged, so "a=1&b=x y" becomes "a=1&b=x+y". Other bytes are escaped
    // singly, and "あ" becomes "%E3%81%82".
    if (alnum || std::string_view("&*-.=_").find(c) != std::string_view::npos) {
      out.push_back(c);
    } else if (byte == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

int32_t ConvertChipNumber(int32_t n) {
  if (n >= 0 && n <= 7) return n;
  // 8 becomes 32; the upper limit keeps the sum from overflowing.
  if (n > 7 && n <= INT32_MAX - 24) return n + 24;
  // Fills the gap between the two ranges above: -11 becomes 8 and -34 becomes 31.
  if (n >= -34 && n <= -11) return -n - 3;
  const std::string detail = FormatText(GetMessageTextUtf8(u"変換しようとしたチップ番号 [%d]"), static_cast<int>(n));
  ShowDataMessageBox(
      std::string(GetMessageTextUtf8(u"チップ番号変換に失敗しました、開発者に連絡してください")) + "\n" + detail,
      GetMessageTextUtf8(u"エラー"));
  return n;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so it works on a copy and leaves the original
  // for the writing pass.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The extra byte is the terminator, written over the string's own closing zero. A formatting
  // error leaves the text empty.
  if (length > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return out;
}
