// Text helpers of the engine: conversions between UTF-8, wide text and the
// code page named by a locale text, decimal texts, UTF-8 checks and display
// widths, searches that respect the embedded control blocks, Base64 and URL
// encoding, and the editor's chip numbering.
//
// Engine texts are UTF-8.  An embedded control block starts with byte 1; its
// second byte plus 1 is the block's whole length in bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A ring of buffers for results that callers keep for a while: each call to
// Take hands out the next buffer, so a result stays valid for the next
// Count - 1 takes of the same ring.  Each thread has its own rings.
template <typename Text, int Count = 10>
struct TextRing {
  Text Buffers[Count];
  int NextIndex = 0;
  Text& Take() {
    Text& buffer = Buffers[NextIndex];
    NextIndex = (NextIndex + 1) % Count;
    return buffer;
  }
};

inline constexpr unsigned char TEXT_CONTROL_BYTE = 1;

// The code page a locale text names ("jpn_jpn.932" names 932): the digits
// after its last dot; 932 when there are none.
unsigned CodePageOfLocale(std::string_view locale);

// UTF-8 and wide text for Windows calls. A byte outside well-formed UTF-8
// becomes the lone surrogate U+DC80..U+DCFF and back, so that a path in
// another encoding survives the round trip.
const char16_t* Utf8ToWide(std::string_view text);
// The same conversion as a text of the caller's own (no ring, no length
// limit by a terminating zero).
std::u16string Utf8ToWideText(std::string_view text);
const char* WideToUtf8(std::u16string_view text);
const char* Utf8ToCodePage(std::string_view text, std::string_view locale);
const char* WideToCodePage(std::string_view locale, std::u16string_view text);
const char* CodePageToUtf8(std::string_view text, std::string_view locale);
// Control blocks are copied unchanged; the text between them is converted
// (engine/data/GameSettings.h has the form in the game's text encoding).
const char* CodePageToUtf8KeepBlocks(std::string_view text, std::string_view locale);

// Decimal text in a ring of ten 256-byte buffers.
const char* IntToText(int32_t n);

bool IsValidUtf8(std::string_view text);
// 1 column per single-byte or half-width katakana character, 2 per other
// character.
int CountTextColumns(std::string_view text);
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement);
// First occurrence at or after start, or -1.  A search text of 1 to 3 bytes
// never matches inside a control block.
int FindInControlText(std::string_view text, std::string_view search, int start);
std::string StripTextControlBlocks(std::string_view text);
std::string Base64Encode(const void* bytes, size_t count);
std::string UrlEncode(std::string_view text);
// Editor chip number to map chip number; an error box and the number unchanged
// when it is neither 0 and above nor -34 to -11.
int32_t ConvertChipNumber(int32_t n);

// printf-style formatting into a text (for catalogue formats).
std::string FormatText(const char* format, ...);
