// The Live2D framework's string class: the text inline or in tracked
// memory, its hash, and its conversions to the library's narrow and wide
// character codes, each made once and kept until the text changes.
#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrUseCLibLive2DCubism4.h"

namespace ViRer {

namespace {

// Texts of this many bytes or more live in tracked memory.
constexpr int HEAP_TEXT_LENGTH = D_csmString::INLINE_SIZE - 1;

int Utf8Length(const char* text) { return text ? CharCode_StrLen(VR_CHARCODE_UTF8, text) : 0; }

// Compares the bytes from the last to the first.
bool SameBytesFromTheEnd(const char* a, const char* b, int length) {
  for (int i = length - 1; i >= 0; --i)
    if (a[i] != b[i]) return false;
  return true;
}

// The code units, terminator included, of the text converted to the code.
int ConvertedUnits(const char* text, int length, int code, int unit) {
  const int bytes = ConvertCharCodeString(text, length, VR_CHARCODE_UTF8, nullptr, 0, code);
  return bytes < unit ? 1 : bytes / unit;
}

// Converts into the inline buffer of `inlineUnits` units when the result
// fits it, else into a new tracked block; the cache's length is set either
// way and the block stays null when it cannot be had.
template <class Cache, class Unit>
void FillConversion(Cache& cache, Unit* inlineBuffer, int inlineUnits, const char* text, int length, int code) {
  const int unit = static_cast<int>(sizeof(Unit));
  const int units = ConvertedUnits(text, length, code, unit);
  cache.Length = units - 1;
  Unit* buffer = inlineBuffer;
  if (units >= inlineUnits) {
    cache.Heap = static_cast<Unit*>(
        AllocTrackedMemory(static_cast<std::size_t>(units) * sizeof(Unit), LIVE2D_SUPPORT_SOURCE, __LINE__));
    buffer = cache.Heap;
  }
  if (buffer) ConvertCharCodeString(text, length, VR_CHARCODE_UTF8, buffer, static_cast<std::size_t>(units) * sizeof(Unit), code);
  cache.Valid = 1;
}

}  // namespace

D_csmString::D_csmString() : HeapText(nullptr), Length(0), Hash(0), InlineText{}, Narrow{}, Wide{} {}

D_csmString::D_csmString(const char* text) : D_csmString() {
  const int length = Utf8Length(text);
  if (length <= 0) return;
  SetText(text, length);
  Hash = ComputeHash(GetRawString(), Length);
}

D_csmString::~D_csmString() {
  FreeTrackedMemory(HeapText);
  DropConversions();
}

D_csmString& D_csmString::operator=(const char* text) {
  if (text == GetRawString()) return *this;
  Clear();
  const int length = Utf8Length(text);
  if (length > 0) SetText(text, length);
  Hash = ComputeHash(GetRawString(), Length);
  return *this;
}

D_csmString& D_csmString::operator=(const D_csmString& other) {
  if (this == &other) return *this;
  Clear();
  SetText(other.GetRawString(), other.Length);
  Hash = Length == other.Length ? other.Hash : 0;
  return *this;
}

void D_csmString::Clear() {
  if (Length == 0 && !HeapText && !Narrow.Heap && !Wide.Heap) return;
  FreeTrackedMemory(HeapText);
  HeapText = nullptr;
  DropConversions();
  Length = 0;
  Hash = 0;
  InlineText[0] = 0;
}

void D_csmString::SetText(const char* text, int length) {
  if (length <= 0) return;
  DropConversions();
  FreeTrackedMemory(HeapText);
  HeapText = nullptr;
  Length = length;
  char* target = InlineText;
  if (length >= HEAP_TEXT_LENGTH) {
    HeapText = static_cast<char*>(
        AllocTrackedMemory(static_cast<std::size_t>(length) + 1, LIVE2D_SUPPORT_SOURCE, __LINE__));
    if (!HeapText) {
      Length = 0;
      InlineText[0] = 0;
      return;
    }
    target = HeapText;
  }
  std::memcpy(target, text, static_cast<std::size_t>(length));
  target[length] = 0;
}

void D_csmString::DropConversions() {
  FreeTrackedMemory(Narrow.Heap);
  FreeTrackedMemory(Wide.Heap);
  Narrow.Heap = nullptr;
  Wide.Heap = nullptr;
  Narrow.Valid = 0;
  Wide.Valid = 0;
  Narrow.Length = 0;
  Wide.Length = 0;
}

bool D_csmString::Equals(const char* text) const {
  return text && Utf8Length(text) == Length && SameBytesFromTheEnd(GetRawString(), text, Length);
}

bool D_csmString::EqualsString(const D_csmString& other) const {
  return Length == other.Length && Hash == other.Hash &&
         SameBytesFromTheEnd(GetRawString(), other.GetRawString(), Length);
}

const char* D_csmString::GetNarrowString() {
  if (!Narrow.Valid) {
    SetupDefaultCharCodeFormat();
    FillConversion(Narrow, Narrow.Inline, INLINE_SIZE, GetRawString(), Length, GetNarrowCharCodeFormat());
  }
  return Narrow.Length < INLINE_SIZE - 1 ? Narrow.Inline : Narrow.Heap;
}

const WCHAR* D_csmString::GetWideString() {
  if (!Wide.Valid) {
    SetupDefaultCharCodeFormat();
    FillConversion(Wide, Wide.Inline, WIDE_INLINE_SIZE, GetRawString(), Length, GetWideCharCodeFormat());
  }
  return Wide.Length < WIDE_INLINE_SIZE - 1 ? Wide.Inline : Wide.Heap;
}

int D_csmString::ComputeHash(const char* text, int length) {
  std::uint32_t hash = 0;
  for (int i = length; i >= 0; --i) {
    const int c = i == length ? 0 : static_cast<signed char>(text[i]);
    hash = hash * 31u + static_cast<std::uint32_t>(c);
  }
  const int result = static_cast<int>(hash);
  return result == -1 ? -2 : result;
}

}  // namespace ViRer
