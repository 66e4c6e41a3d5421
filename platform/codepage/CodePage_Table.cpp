#include "platform/codepage/CodePage_Table.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <mutex>

namespace codepage {
namespace {

struct LegacyPage {
  UINT codePage;
  const char* hostName;  // the name iconv knows the page by
};

constexpr LegacyPage kLegacyPages[] = {
    {932, "CP932"},   {936, "CP936"},         {949, "CP949"},   {950, "CP950"},
    {1252, "CP1252"}, {28605, "ISO-8859-15"}, {20127, "ASCII"},
};
constexpr int kLegacyPageCount = sizeof(kLegacyPages) / sizeof(kLegacyPages[0]);

// One iconv descriptor, closed on scope exit.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input; errno tells why when it returns false.
  // outUsed receives the bytes produced.
  bool Run(const void* in, size_t inSize, void* out, size_t outSize, size_t& outUsed) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(static_cast<const char*>(in));
    char* outPtr = static_cast<char*>(out);
    size_t inLeft = inSize, outLeft = outSize;
    size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
    outUsed = outSize - outLeft;
    return r != static_cast<size_t>(-1) && inLeft == 0;
  }

 private:
  iconv_t cd_;
};

char32_t ReadUtf32(const unsigned char* b) {
  return static_cast<char32_t>(b[0]) | (static_cast<char32_t>(b[1]) << 8) | (static_cast<char32_t>(b[2]) << 16) |
         (static_cast<char32_t>(b[3]) << 24);
}

// Fills single[] and lead[]: a byte that converts alone is a character, a
// byte that leaves an incomplete sequence is a lead byte.
void ReadSingleBytes(Converter& toUnicode, ByteTable& t) {
  for (int b = 0; b < 256; ++b) {
    unsigned char in = static_cast<unsigned char>(b);
    unsigned char out[8];
    size_t used = 0;
    t.single[b] = kNoChar;
    t.lead[b] = false;
    if (toUnicode.Run(&in, 1, out, sizeof out, used)) {
      if (used == 4) t.single[b] = ReadUtf32(out);
    } else if (errno == EINVAL) {
      t.lead[b] = true;
    }
  }
}

void ReadPairs(Converter& toUnicode, ByteTable& t) {
  t.pairs.assign(0x10000, kNoChar);
  for (int i = 0; i < 256; ++i) t.trail[i] = false;
  for (int lead = 0; lead < 256; ++lead) {
    if (!t.lead[lead]) continue;
    for (int trail = 1; trail < 256; ++trail) {
      unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      unsigned char out[8];
      size_t used = 0;
      if (toUnicode.Run(in, 2, out, sizeof out, used) && used == 4) {
        t.pairs[lead * 256 + trail] = ReadUtf32(out);
        t.trail[trail] = true;
      }
    }
  }
}

// The reverse direction comes from the host as well, so that characters with
// several byte forms get the preferred one.
void ReadBack(Converter& fromUnicode, ByteTable& t) {
  t.back.assign(0x10000, kNoBytes);
  for (char32_t u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u < 0xE000) continue;
    unsigned char in[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), 0, 0};
    unsigned char out[8];
    size_t used = 0;
    if (!fromUnicode.Run(in, 4, out, sizeof out, used)) continue;
    if (used == 1) t.back[u] = out[0];
    if (used == 2 && t.lead[out[0]]) t.back[u] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
  }
}

std::unique_ptr<ByteTable> BuildTable(const char* hostName) {
  Converter toUnicode("UTF-32LE", hostName);
  Converter fromUnicode(hostName, "UTF-32LE");
  if (!toUnicode.ok() || !fromUnicode.ok()) return nullptr;
  auto t = std::make_unique<ByteTable>();
  ReadSingleBytes(toUnicode, *t);
  ReadPairs(toUnicode, *t);
  ReadBack(fromUnicode, *t);
  return t;
}

}  // namespace

const ByteTable* FindByteTable(UINT codePage) {
  static std::once_flag once[kLegacyPageCount];
  static std::unique_ptr<ByteTable> tables[kLegacyPageCount];
  for (int i = 0; i < kLegacyPageCount; ++i) {
    if (kLegacyPages[i].codePage != codePage) continue;
    std::call_once(once[i], [i] { tables[i] = BuildTable(kLegacyPages[i].hostName); });
    return tables[i].get();
  }
  return nullptr;
}

}  // namespace codepage
