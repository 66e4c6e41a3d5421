// Lookups of the message catalogue: one key-to-text map per lookup, refilled from
// the fixed table whenever `UiLanguage` differs from the language it was filled for.
#include "engine/catalogue/MessageCatalogue.h"

#include <atomic>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "engine/catalogue/MessageCatalogue_Table.h"

int32_t UiLanguage = 1;

namespace {

const char kErrorText[] = "<ERROR STRING>";
const char16_t kErrorTextWide[] = u"<ERROR STRING>";

const std::span<const MessageCatalogueRow>* const kTableInOrder[] = {
    &MessageCatalogueRowsStartup, &MessageCatalogueRowsRun,      &MessageCatalogueRowsCommands,
    &MessageCatalogueRowsLoading, &MessageCatalogueRowsSettings,
};

struct MessageCatalogue {
  std::unordered_map<std::u16string, std::u16string> texts;
  int32_t filledLanguage = -1;
  std::mutex lock;  // held over the language check, the refill and the search
};

constexpr int32_t kTextRingSize = 30;
// Room reserved in every slot, more than the longest text of the table needs, so a
// slot keeps its storage and a stale pointer still reads a whole text.
constexpr size_t kTextRingSlotCapacity = 1024;

struct TextRing {
  std::string slots[kTextRingSize];
  int32_t index = 0;

  TextRing() {
    for (std::string& slot : slots) slot.reserve(kTextRingSlotCapacity);
  }
};

int32_t ReadUiLanguage() { return std::atomic_ref<int32_t>(UiLanguage).load(std::memory_order_relaxed); }

void FillCatalogue(MessageCatalogue& catalogue, int32_t language) {
  catalogue.texts.clear();
  catalogue.filledLanguage = language;
  if (language != 0 && language != 1) return;
  for (const std::span<const MessageCatalogueRow>* part : kTableInOrder) {
    for (const MessageCatalogueRow& row : *part) {
      const char16_t* text = (language == 1 && row.english) ? row.english : row.key;
      catalogue.texts.insert_or_assign(row.key, text);
    }
  }
}

// The stored text of the key for the current language, or null. Call with the
// catalogue's lock held.
const std::u16string* FindText(MessageCatalogue& catalogue, const std::u16string& key) {
  const int32_t language = ReadUiLanguage();
  if (catalogue.filledLanguage != language) FillCatalogue(catalogue, language);
  const auto found = catalogue.texts.find(key);
  return found == catalogue.texts.end() ? nullptr : &found->second;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 to UTF-8 into `out`; a surrogate without its partner becomes U+FFFD.
void ConvertUtf16ToUtf8(std::u16string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(code) || IsLowSurrogate(code)) {
      code = 0xFFFD;
    }
    AppendUtf8(out, code);
  }
}

// Ring and map of the UTF-8 lookups, shared by its two forms.
struct Utf8Lookup {
  MessageCatalogue catalogue;
  TextRing ring;
};

Utf8Lookup& TheUtf8Lookup() {
  static Utf8Lookup lookup;
  return lookup;
}

// The key's text converted into the next ring slot, or the error text. Call with
// the catalogue's lock held.
const char* LookUpIntoRing(Utf8Lookup& lookup, const std::u16string& key) {
  const std::u16string* text = FindText(lookup.catalogue, key);
  if (!text) return kErrorText;
  TextRing& ring = lookup.ring;
  ring.index = (ring.index + 1) % kTextRingSize;
  std::string& slot = ring.slots[ring.index];
  ConvertUtf16ToUtf8(*text, slot);
  return slot.c_str();
}

}  // namespace

const char* GetMessageTextUtf8(std::u16string key) {
  Utf8Lookup& lookup = TheUtf8Lookup();
  std::lock_guard<std::mutex> guard(lookup.catalogue.lock);
  return LookUpIntoRing(lookup, key);
}

std::string GetMessageTextUtf8Copy(std::u16string key) {
  Utf8Lookup& lookup = TheUtf8Lookup();
  std::lock_guard<std::mutex> guard(lookup.catalogue.lock);
  return LookUpIntoRing(lookup, key);
}

const char16_t* GetMessageTextWide(std::u16string key) {
  static MessageCatalogue catalogue;
  std::lock_guard<std::mutex> guard(catalogue.lock);
  const std::u16string* text = FindText(catalogue, key);
  return text ? text->c_str() : kErrorTextWide;
}
