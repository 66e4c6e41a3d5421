/*
 * Checks three layers of archive reading: the LZ decoder, the Base64 text decoder and the
 * container that finds and decodes members. Input comes either from the matching writers, for
 * round trips, or from Pack and byte edits, which put damage at a chosen place. Many output
 * buffers are longer than needed and filled with 0xCC, so a write past the stated size shows up
 * even when the decoder reports failure. Random token streams are judged by ReferenceUnpack, a
 * slow model of the same format. Container tests initialize an archive, open it from an image in
 * memory, look members up by path and terminate it at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"
#include "tools/ArchiveWriter.h"
#include "tools/Base64Writer.h"
#include "tools/LzPacker.h"

using namespace ViRer;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A fixed seed gives the same bytes on each run, so a test can build its data twice and compare. A
// small alphabet makes repeats likely, which gives the packer matches to find.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng() % alphabet);
  return v;
}

std::vector<uint8_t> Unpack(const std::vector<uint8_t>& pack) {
  // A null output only asks for the size; the second call below must then return the same number.
  const int size = VRA_LZDecode(pack.data(), nullptr);
  EXPECT_GE(size, 0);
  // At least one byte is reserved, because the data pointer of an empty vector may be null and
  // would turn the decode into a size query.
  std::vector<uint8_t> out(size > 0 ? size : 1);
  EXPECT_EQ(VRA_LZDecode(pack.data(), out.data()), size);
  out.resize(size > 0 ? size : 0);
  return out;
}

// Builds a pack from a 9-byte header and the token bytes: unpacked size, packed size including the
// header, both little-endian, then the escape byte. An 8-byte body stating 8 unpacked bytes starts
// 8 0 0 0 17 0 0 0. The unpacked size is written as given, even where the tokens make another
// amount, which the damage tests rely on.
std::vector<uint8_t> Pack(std::vector<uint8_t> header, const std::vector<uint8_t>& body, uint32_t unpacked,
                          uint8_t escape) {
  header = {0, 0, 0, 0, 0, 0, 0, 0, escape};
  const uint32_t packed = static_cast<uint32_t>(9 + body.size());
  for (int i = 0; i < 4; ++i) header[i] = static_cast<uint8_t>(unpacked >> (8 * i));
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(packed >> (8 * i));
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

}  // namespace

// ---------------------------------------------------------------- LZ

TEST(VrArchiveLZ, HandWrittenPackDecodes) {
  // "ab", then a 4-byte match at distance 2 (overlapping), then a literal
  // escape byte 0xFE, then "c".
  const auto pack = Pack({}, {'a', 'b', 0xFE, 1, 1, 0xFE, 0, 'c'}, 8, 0xFE);
  // In the match, code 1 means length 1 + 3 = 4 and distance byte 1 means distance 2. The expected
  // text is split in two literals because a c straight after \xFE would be read as another hex
  // digit.
  EXPECT_EQ(Unpack(pack), Bytes("ababab\xFE"
                                "c"));
}

TEST(VrArchiveLZ, RoundTripsThroughThePacker) {
  std::vector<uint8_t> longRun(100000, 7);
  std::vector<uint8_t> text;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "line " + std::to_string(i % 37) + " of the map data\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  // The inputs cover no data, a single byte, one huge run, repeating lines, bytes with few
  // repeats, a three-value alphabet, and a block made wholly of 0xFE. With escape 0xFE that last
  // block consists of escape bytes only, so none of them may be stored bare.
  const std::vector<std::vector<uint8_t>> inputs = {{},
                                                    {0},
                                                    Bytes("abc"),
                                                    longRun,
                                                    text,
                                                    RandomBytes(70000, 1),
                                                    RandomBytes(70000, 2, 3),
                                                    std::vector<uint8_t>(1000, 0xFE)};
  for (const auto& input : inputs) {
    for (int escape : {-1, 0, 0xFE}) {
      const auto pack = LzPack(input, escape);
      EXPECT_EQ(Unpack(pack), input) << input.size() << " escape " << escape;
    }
  }
  // The text is 37 different lines over and over, so matches must shrink it to under a tenth.
  EXPECT_LT(LzPack(text).size(), text.size() / 10);
}

TEST(VrArchiveLZ, NeverWritesPastTheUnpackedSize) {
  // Short matches and literal runs near the end of the output, for every
  // size around the decoder's word-wise copies.
  for (size_t n = 0; n < 120; ++n) {
    std::vector<uint8_t> input(n);
    // Each ninth byte is its own index and the eight between repeat as 1 to 8, so matches stay
    // short and are broken up by literals.
    for (size_t i = 0; i < n; ++i) input[i] = static_cast<uint8_t>(i % 9 == 0 ? i : i % 9);
    const auto pack = LzPack(input);
    // The 32 extra bytes catch a copy in whole words that runs over the end.
    std::vector<uint8_t> out(n + 32, 0xCC);
    ASSERT_EQ(VRA_LZDecode(pack.data(), out.data()), static_cast<int>(n));
    EXPECT_TRUE(std::equal(input.begin(), input.end(), out.begin())) << n;
    for (size_t i = n; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCC) << n;
  }
}

// A head is the unpacked data's start, cut inside literal runs and
// matches alike, and nothing is written past it.
TEST(VrArchiveLZ, AHeadIsTheStartOfTheUnpackedData) {
  std::vector<uint8_t> input = RandomBytes(5000, 4, 3);
  input.insert(input.end(), 3000, 9);  // a long match
  const auto pack = LzPack(input);
  // The input is 8000 bytes, with the long run starting at 5000. Heads 5001 and 6500 therefore cut
  // inside that run, and 9000 asks for more than there is and must yield 8000.
  for (size_t head : {size_t(0), size_t(1), size_t(777), size_t(5001), size_t(6500), input.size(), size_t(9000)}) {
    std::vector<uint8_t> out(head + 16, 0xCC);
    const size_t made = std::min(head, input.size());
    ASSERT_EQ(VRA_LZDecodeHead(pack.data(), pack.size(), out.data(), head), static_cast<LONGLONG>(made)) << head;
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + made, out.begin())) << head;
    for (size_t i = made; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCC) << head;
  }
  std::vector<uint8_t> out(100);
  // Only the header counts as available here, while the header itself states a longer pack.
  EXPECT_EQ(VRA_LZDecodeHead(pack.data(), VRA_LZ_HEADER_SIZE, out.data(), 100), -1) << "a pack past its bytes";
}

TEST(VrArchiveLZ, DamagedPacksGiveMinusOne) {
  const uint8_t e = 0xFE;
  struct Case {
    const char* what;
    std::vector<uint8_t> pack;
  };
  // Where a stated size could hide the intended damage, it is chosen to fit. In the case with a
  // distance before the start, one literal plus a 4-byte match makes exactly 5, so only distance 2
  // with one byte made is wrong. The overlong varint has five bytes that each announce another,
  // one more than the format allows.
  std::vector<Case> cases = {
      {"escape at the end", Pack({}, {'a', e}, 2, e)},
      {"match length cut", Pack({}, {'a', e, 255}, 300, e)},
      {"distance cut", Pack({}, {'a', e, 1}, 5, e)},
      {"distance before the start", Pack({}, {'a', e, 1, 1}, 5, e)},
      {"match past the unpacked size", Pack({}, {'a', 'b', e, 10, 1}, 4, e)},
      {"literals past the unpacked size", Pack({}, {'a', 'b', 'c'}, 2, e)},
      {"stream shorter than the unpacked size", Pack({}, {'a', 'b'}, 3, e)},
      {"overlong varint", Pack({}, {'a', e, 1, 0x80, 0x80, 0x80, 0x80, 0x80, 0}, 5, e)},
  };
  auto shortHeader = Pack({}, {'a'}, 1, e);
  shortHeader[4] = 5;  // packed size below the header
  cases.push_back({"packed size below the header", shortHeader});
  for (const Case& c : cases) {
    std::vector<uint8_t> out(8192, 0xCC);
    EXPECT_EQ(VRA_LZDecode(c.pack.data(), out.data()), -1) << c.what;
    // The low two bytes are enough, since the largest size stated above is 300. Bytes below that
    // size may have been written before the damage was met; those from it onwards must be
    // untouched.
    const uint32_t size = c.pack[0] | (c.pack[1] << 8);
    for (size_t i = size; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCC) << c.what;
  }
}

TEST(VrArchiveLZ, BoundedDecodeRefusesPacksLargerThanTheirBuffers) {
  const auto pack = LzPack(RandomBytes(1000, 3, 4));
  std::vector<uint8_t> out(1000);
  // Each buffer is made one byte too small in turn; the exact sizes are accepted at the end.
  EXPECT_EQ(VRA_LZDecodeBounded(pack.data(), pack.size() - 1, out.data(), out.size()), -1);
  EXPECT_EQ(VRA_LZDecodeBounded(pack.data(), pack.size(), out.data(), out.size() - 1), -1);
  // Eight bytes do not even hold the 9-byte header, so a size query fails too.
  EXPECT_EQ(VRA_LZDecodeBounded(pack.data(), 8, nullptr, 0), -1);
  EXPECT_EQ(VRA_LZDecodeBounded(pack.data(), pack.size(), out.data(), out.size()), 1000);
}

namespace {

// The format as docs/formats.md gives it, one byte at a time: the unpacked
// bytes, or false for a damaged pack.
bool ReferenceUnpack(const std::vector<uint8_t>& pack, std::vector<uint8_t>* out) {
  // The top byte is widened first, because shifting it by 24 as an int could run into the sign
  // bit.
  const uint32_t size = pack[0] | (pack[1] << 8) | (pack[2] << 16) | (static_cast<uint32_t>(pack[3]) << 24);
  const uint8_t escape = pack[8];
  size_t i = 9;
  // Reads seven bits per byte, lowest group first; a set high bit means another byte follows.
  // Bytes 0x80 0x01 give 128. It fails when the pack ends early or the fifth byte still asks for
  // more.
  auto varint = [&](uint64_t* v) {
    *v = 0;
    for (int k = 0; k < 5; ++k) {
      if (i >= pack.size()) return false;
      const uint8_t b = pack[i++];
      *v |= static_cast<uint64_t>(b & 0x7F) << (7 * k);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  };
  out->clear();
  while (i < pack.size()) {
    const uint8_t b = pack[i++];
    uint64_t length = 1, distance = 0;
    if (b == escape) {
      if (i >= pack.size()) return false;
      const uint8_t code = pack[i++];
      // Code 0 after an escape stands for the escape byte itself as data.
      if (code == 0) {
        out->push_back(escape);
        if (out->size() > size) return false;
        continue;
      }
      // Codes 1 to 254 give lengths 4 to 257. Code 255 adds a varint to 258, so length 300 is
      // stored as 255 followed by 42.
      length = code + 3u;
      uint64_t extra = 0;
      if (code == 255 && !varint(&extra)) return false;
      if (code == 255) length = 258 + extra;
      if (!varint(&distance)) return false;
      // Distances are stored one less than their value, so a distance of zero cannot be expressed.
      distance += 1;
      // Both limits are tested before copying, so a huge length is refused without growing the
      // output.
      if (distance > out->size() || out->size() + length > size) return false;
      // The size is read again for each byte, so the source moves along with the output and a
      // match may read bytes it has just made. From "ab", distance 2 and length 4 give "ababab".
      for (uint64_t k = 0; k < length; ++k) out->push_back((*out)[out->size() - distance]);
      continue;
    }
    out->push_back(b);
    if (out->size() > size) return false;
  }
  // Tokens that end too early count as damage, just like tokens that make too much.
  return out->size() == size;
}

// The writing counterpart of the varint reader above: 300 becomes 0xAC 0x02.
void PutVarint(std::vector<uint8_t>* out, uint64_t v) {
  while (v >= 0x80) {
    out->push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out->push_back(static_cast<uint8_t>(v));
}

// A token stream of literal runs, escaped escapes and matches of every
// length class and of short (overlapping) and long distances; now and then a
// token is damaged.
std::vector<uint8_t> RandomTokens(std::mt19937& rng, uint8_t escape, size_t* unpacked, bool damage) {
  std::vector<uint8_t> body;
  size_t produced = 0;
  const int tokens = 20 + rng() % 300;
  const int damagedAt = damage ? static_cast<int>(rng() % tokens) : -1;
  for (int t = 0; t < tokens; ++t) {
    const int kind = rng() % 6;
    // The first token is a literal run whatever kind was drawn, since a match needs earlier bytes
    // to copy from.
    if (kind <= 1 || produced == 0) {
      const int n = 1 + rng() % 40;
      for (int k = 0; k < n; ++k) {
        uint8_t b = static_cast<uint8_t>(rng());
        // A literal equal to the escape would be read as the start of a token, so its lowest bit
        // is flipped.
        if (b == escape) b ^= 1;
        body.push_back(b);
      }
      produced += n;
    } else if (kind == 2) {
      body.insert(body.end(), {escape, 0});
      produced += 1;
    } else {
      // Kind 3 gives lengths 4 to 33, kind 4 gives 4 to 257, and kind 5 gives 258 and up, which
      // need the extra varint.
      const uint64_t length = kind == 5 ? 258 + rng() % 3000 : 4 + rng() % (kind == 4 ? 254 : 30);
      // About half of the distances are at most 20, which makes overlapping copies common; the
      // next line keeps them within what has been produced.
      uint64_t distance = 1 + (rng() % 2 ? rng() % 20 : rng() % produced);
      if (distance > produced) distance = produced;
      // Damage lands here only if the chosen token happens to be a match. A stream asked to be
      // damaged can thus stay valid, and the reference model decides which it is.
      if (t == damagedAt) {
        switch (rng() % 3) {
          case 0: distance = produced + 1 + rng() % 5; break;  // before the start
          // The continue leaves produced as it was, since this token makes no bytes.
          case 1: body.insert(body.end(), {escape, 1, 0x80, 0x80, 0x80, 0x80, 0x80, 0}); continue;
          default: break;  // the stated size is cut below
        }
      }
      body.push_back(escape);
      body.push_back(static_cast<uint8_t>(length <= 257 ? length - 3 : 255));
      if (length > 257) PutVarint(&body, length - 258);
      PutVarint(&body, distance - 1);
      produced += length;
    }
  }
  *unpacked = produced;
  // About half of the streams marked for damage state 1 to 3 bytes too few. With 20 tokens or more
  // the total is large enough not to wrap below zero.
  if (damagedAt >= 0 && rng() % 2) *unpacked -= 1 + rng() % 3;
  return body;
}

}  // namespace

TEST(VrArchiveLZ, RandomTokenStreamsDecodeAndCheckAsTheReferenceModel) {
  std::mt19937 rng(11);
  for (int round = 0; round < 600; ++round) {
    const uint8_t escape = static_cast<uint8_t>(rng());
    size_t unpacked = 0;
    const auto body = RandomTokens(rng, escape, &unpacked, round % 3 == 0);
    const auto pack = Pack({}, body, static_cast<uint32_t>(unpacked), escape);
    std::vector<uint8_t> expected;
    const bool ok = ReferenceUnpack(pack, &expected);
    // Sized from the stated length, not from what the tokens make, with 64 guard bytes behind it.
    std::vector<uint8_t> out(unpacked + 64, 0xCC);
    const int result = VRA_LZDecode(pack.data(), out.data());
    ASSERT_EQ(result, ok ? static_cast<int>(unpacked) : -1) << round;
    // The check takes no output buffer, yet must give the same verdict as the decoder.
    ASSERT_EQ(VRA_LZCheck(pack.data(), pack.size()), ok ? 0 : -1) << round;
    if (ok) {
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << round;
    }
    // This holds for refused packs as well, so it stands outside the success branch.
    for (size_t i = unpacked; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCC) << round;
  }
}

// ---------------------------------------------------------------- Base64

TEST(VrArchiveBase64, KnownText) {
  // 3 bytes: size digits "AAAAAD", then the standard encoding of "Man".
  char out[8] = {};
  EXPECT_EQ(DecodeBase64Text("AAAAADTWFu", nullptr), 3);
  EXPECT_EQ(DecodeBase64Text("AAAAADTWFu", out), 3);
  EXPECT_STREQ(out, "Man");
  // The size digits say 2, and the single = fills up the last group of four.
  EXPECT_EQ(DecodeBase64Text("AAAAACTWE=", out), 2);
  EXPECT_EQ(std::string(out, 2), "Ma");
}

TEST(VrArchiveBase64, RoundTripsInPlace) {
  for (size_t n : {0, 1, 2, 3, 4, 5, 1000, 4097}) {
    const auto data = RandomBytes(n, static_cast<uint32_t>(n));
    std::string text = EncodeBase64Text(data.data(), data.size());
    ASSERT_EQ(DecodeBase64Text(text.c_str(), nullptr), static_cast<int>(n));
    // Source and target are the same buffer. This works because four characters make three bytes
    // and the six size digits come first, so writing stays behind reading.
    ASSERT_EQ(DecodeBase64Text(text.c_str(), text.data()), static_cast<int>(n));
    EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.begin() + n), data);
  }
}

TEST(VrArchiveBase64, DamagedTextGivesMinusOne) {
  // The cases include too few size digits, missing data, an incomplete group, = in the middle, a
  // character outside the alphabet, and sizes of 4 and 2 for text that holds 3 bytes.
  for (const char* text : {"", "AAAA", "AAAAAD", "AAAAADTWF", "AAAAADTW=u", "AAAAADTW*u", "AAAAAETWFu", "AAAAACTWFu",
                           "AAAAADT===", "#AAAAATWFu"}) {
    std::vector<char> out(16, 'x');
    EXPECT_EQ(DecodeBase64Text(text, out.data()), -1) << text;
  }
  // A size larger than the text holds writes nothing past the text's data.
  char out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  // Digit H states 7 bytes, but TWFu holds 3, so the fourth byte of out must keep its x.
  EXPECT_EQ(DecodeBase64Text("AAAAAHTWFu", out), -1);
  EXPECT_EQ(out[3], 'x');
}

// ---------------------------------------------------------------- container

namespace {

// The set includes a folder, an empty file, Japanese names with a full-width letter, and one large
// file whose 16 byte values leave room for packing.
std::vector<ArchiveMember> SampleMembers() {
  std::vector<uint8_t> large = RandomBytes(300000, 9, 16);
  return {
      {"BasicData", {}, true},
      {"BasicData/Game.dat", Bytes("settings settings settings settings"), false},
      {"BasicData/Empty.dat", {}, false},
      {"Picture/顔グラ/主人公Ａ.png", RandomBytes(5000, 5), false},
      {"Picture/Big.bin", large, false},
  };
}

// Keeps the image next to the archive opened from it. The destructor body runs before the members
// are destroyed, so the archive is terminated while its image still exists. Callers must check
// opened for 0 before looking anything up.
struct OpenArchive {
  std::vector<uint8_t> image;
  VRA_Archive archive;
  OpenArchive(const ArchiveWriterOptions& options, const char* key) {
    image = BuildArchive(SampleMembers(), options);
    VRA_InitializeArchive(&archive);
    opened = VRA_OpenFromMemory(&archive, image.data(), image.size(), key, 0, 0, 0);
  }
  ~OpenArchive() { VRA_TerminateArchive(&archive); }
  int opened;
};

// Looks the path up as UTF-8 (code page 65001) and decodes from the entry's position in the image.
// A path that is not found gives an empty vector, the same as an empty member.
std::vector<uint8_t> ReadMember(const VRA_Archive& a, const char* path) {
  const VRA_FileEntry* e = VRA_FindEntry(&a, 65001, path);
  if (e == nullptr) return {};
  // The spare byte keeps the output pointer usable for a member of size 0.
  std::vector<uint8_t> out(e->Size + 1);
  EXPECT_EQ(VRA_DecodeMember(e, a.Image + e->Position, out.data()), 0);
  out.resize(e->Size);
  return out;
}

}  // namespace

TEST(VrArchive, RoundTripsEveryMemberUnderEveryOption) {
  struct Case {
    bool compress, keyed;
    std::string writerKey;
    const char* readerKey;
  };
  const Case cases[] = {{false, false, "", nullptr},
                        {true, false, "", nullptr},
                        {false, true, "", nullptr},
                        {true, true, "秘密の鍵", "秘密の鍵"},
                        {true, true, "", ""}};
  for (const Case& c : cases) {
    ArchiveWriterOptions options;
    options.Compress = c.compress;
    options.Keyed = c.keyed;
    options.KeyText = c.writerKey;
    OpenArchive a(options, c.readerKey);
    ASSERT_EQ(a.opened, 0);
    // SampleMembers uses fixed seeds, so this second call yields the very bytes the archive was
    // built from.
    for (const ArchiveMember& m : SampleMembers()) {
      if (m.Folder) continue;
      EXPECT_EQ(ReadMember(a.archive, m.Name.c_str()), m.Data) << m.Name;
    }
  }
}

TEST(VrArchive, LooksPathsUpRegardlessOfCaseAndSlashes) {
  ArchiveWriterOptions options;
  OpenArchive a(options, nullptr);
  ASSERT_EQ(a.opened, 0);
  LONGLONG position = -1, size = -1;
  EXPECT_EQ(VRA_FindFileInfo(&a.archive, 65001, "basicdata\\GAME.DAT", &position, &size), 0);
  // Four times the 8-letter word plus three spaces makes 35.
  EXPECT_EQ(size, 35);
  // The position is an offset into the image, where this member lies as plain bytes.
  EXPECT_EQ(std::memcmp(VRA_GetMemoryImage(&a.archive) + position, "settings", 8), 0);
  EXPECT_EQ(VRA_FindFileInfo(&a.archive, 32765, "./BasicData/Game.dat", nullptr, nullptr), 0);
  EXPECT_EQ(VRA_FindFileInfo(&a.archive, 1200, u"picture\\顔グラ\\主人公Ａ.PNG", nullptr, &size), 0);
  EXPECT_EQ(size, 5000);
  // "Picture\\顔グラ\\主人公Ａ.png" in Shift-JIS.
  const char sjis[] = "Picture\\\x8a\xe7\x83\x4f\x83\x89\\\x8e\xe5\x90\x6c\x8c\xf6\x82\x60.png";
  // Some second bytes of these characters, such as 0x4F and 0x6C, equal ASCII letters, so folding
  // case on the raw bytes would change the name.
  EXPECT_EQ(VRA_FindFileInfo(&a.archive, 932, sjis, nullptr, &size), 0);
  // Full-width letters are not folded; folders and missing names are no members.
  EXPECT_EQ(VRA_FindFileInfo(&a.archive, 65001, "Picture/顔グラ/主人公ａ.png", nullptr, nullptr), -1);
  EXPECT_EQ(VRA_FindFileInfo(&a.archive, 65001, "BasicData", nullptr, nullptr), -1);
  EXPECT_EQ(VRA_FindFileInfo(&a.archive, 65001, "BasicData/Game.da", nullptr, nullptr), -1);
}

TEST(VrArchive, WrongKeyIsRefused) {
  ArchiveWriterOptions options;
  options.Keyed = true;
  options.KeyText = "right";
  OpenArchive a(options, "wrong");
  EXPECT_EQ(a.opened, -1);
}

TEST(VrArchive, ScrambleIsSeekable) {
  const auto data = RandomBytes(100, 4);
  auto whole = data;
  VRA_ScrambleBytes(12345, 0, whole.data(), whole.size());
  EXPECT_NE(whole, data);
  for (size_t from : {0, 1, 7, 8, 9, 63, 99}) {
    auto part = std::vector<uint8_t>(whole.begin() + from, whole.end());
    // Scrambling twice with the same key and offset restores the data. The tail is undone on its
    // own, so the offset alone must fix the state, also when it falls between multiples of 8.
    VRA_ScrambleBytes(12345, from, part.data(), part.size());
    EXPECT_EQ(part, std::vector<uint8_t>(data.begin() + from, data.end())) << from;
  }
}

TEST(VrArchive, DamagedImagesAreRefused) {
  ArchiveWriterOptions options;
  options.Compress = true;
  options.Keyed = true;
  const auto good = BuildArchive(SampleMembers(), options);
  // The image is taken by value, so each damaged copy is separate and good stays intact.
  auto open = [](std::vector<uint8_t> image) {
    VRA_Archive a;
    VRA_InitializeArchive(&a);
    const int r = VRA_OpenFromMemory(&a, image.data(), image.size(), nullptr, 1);
    VRA_TerminateArchive(&a);
    return r;
  };
  EXPECT_EQ(open(good), 0);
  EXPECT_EQ(open({good.begin(), good.begin() + 40}), -1);  // truncated header
  EXPECT_EQ(open({good.begin(), good.end() - 1}), -1);     // table cut
  auto pastEnd = good;
  pastEnd[16] = 0xFF;  // table size past the end
  EXPECT_EQ(open(pastEnd), -1);
  auto badMagic = good;
  badMagic[0] = 'X';
  EXPECT_EQ(open(badMagic), -1);
  auto badVersion = good;
  badVersion[2] = 7;
  EXPECT_EQ(open(badVersion), -1);
}

TEST(VrArchive, MemberPointingPastTheEndIsRefused) {
  std::vector<ArchiveMember> members = {{"a.txt", Bytes("hello"), false}};
  ArchiveWriterOptions options;
  auto image = BuildArchive(members, options);
  // Table: count, name length, "a.txt", flags, position (u64), ...
  const size_t tablePosition = image[8];
  // Skips count (4), name length (4), name (5) and flags (4) to reach the lowest position byte. A
  // start of 240 puts the member's five bytes past the end of this small image.
  image[tablePosition + 4 + 4 + 5 + 4] = 0xF0;
  VRA_Archive a;
  VRA_InitializeArchive(&a);
  EXPECT_EQ(VRA_OpenFromMemory(&a, image.data(), image.size(), nullptr, 0), -1);
  VRA_TerminateArchive(&a);
}

TEST(VrArchive, MemberNamesWithTopLevelMarksAreFoundAndDecoded) {
  // Names as a careless writer stores them; the member key stays that of the
  // stored name.
  const std::vector<ArchiveMember> members = {{"/a.txt", Bytes("slash"), false},
                                              {"\\B\\c.txt", Bytes("backslash"), false},
                                              {".//d.txt", Bytes("dot slash"), false}};
  for (bool keyed : {false, true}) {
    ArchiveWriterOptions options;
    options.Keyed = keyed;
    const auto image = BuildArchive(members, options);
    VRA_Archive a;
    VRA_InitializeArchive(&a);
    ASSERT_EQ(VRA_OpenFromMemory(&a, image.data(), image.size(), nullptr, 0), 0);
    const std::pair<const char*, const char*> lookups[] = {{"a.txt", "slash"},       {"/A.TXT", "slash"},
                                                           {"b/c.txt", "backslash"}, {"\\b\\C.txt", "backslash"},
                                                           {"d.txt", "dot slash"},   {"./d.txt", "dot slash"}};
    for (const auto& [path, text] : lookups) EXPECT_EQ(ReadMember(a, path), Bytes(text)) << path << keyed;
    for (int i = 0; i < a.EntryCount; ++i) {
      const VRA_FileEntry& e = a.Entries[i];
      // Comparing addresses shows that an entry's own name leads back to that entry and not to
      // another one.
      EXPECT_EQ(VRA_FindEntryUtf8(&a, e.Name, e.NameLength), &e) << std::string(e.Name, e.NameLength);
    }
    VRA_TerminateArchive(&a);
  }
}

TEST(VrArchive, PackedTableClaimingMoreThanItsTokensMakeIsRefusedBeforeAllocating) {
  // Static storage lets the hook write to it without capturing anything.
  static size_t largest = 0;
  ArchiveWriterOptions options;
  options.Compress = true;
  auto image = BuildArchive({{"a.txt", Bytes("hello"), false}}, options);
  // The header's table size and the pack's own unpacked size both say 60 MiB.
  const size_t tablePosition = image[8] | (image[9] << 8);
  const uint32_t claimed = 60u << 20;
  // Both size fields get the same false value, so the refusal cannot come from a mere mismatch
  // between them.
  for (int i = 0; i < 4; ++i) {
    image[24 + i] = static_cast<uint8_t>(claimed >> (8 * i));
    image[tablePosition + i] = static_cast<uint8_t>(claimed >> (8 * i));
  }
  SetTrackedMemoryRequestHook([](size_t size) {
    largest = size > largest ? size : largest;
    return true;
  });
  VRA_Archive a;
  VRA_InitializeArchive(&a);
  EXPECT_EQ(VRA_OpenFromMemory(&a, image.data(), image.size(), nullptr, 0), -1);
  VRA_TerminateArchive(&a);
  // The hook stays in place until replaced, so it is removed before the result is judged.
  SetTrackedMemoryRequestHook(nullptr);
  EXPECT_LT(largest, 4096u);
}

TEST(VrArchive, UnpackMemberChecksThePackBeforeAllocatingItsSize) {
  ArchiveWriterOptions options;
  options.ForceCompress = true;
  options.Keyed = true;
  OpenArchive a(options, nullptr);
  ASSERT_EQ(a.opened, 0);
  for (const ArchiveMember& m : SampleMembers()) {
    if (m.Folder) continue;
    const VRA_FileEntry* e = VRA_FindEntryUtf8(&a.archive, m.Name.data(), m.Name.size());
    ASSERT_NE(e, nullptr);
    BYTE* unpacked = VRA_UnpackMember(e, a.archive.Image + e->Position, 1, FILE_UNPACK_LIMIT_DEFAULT);
    ASSERT_NE(unpacked, nullptr) << m.Name;
    EXPECT_TRUE(std::equal(m.Data.begin(), m.Data.end(), unpacked)) << m.Name;
    // The unpacked block belongs to the caller.
    FreeTrackedMemory(unpacked);
  }
  // A plain packed member whose table entry and pack both claim 1 GiB.
  auto pack = LzPack(Bytes("tiny"));
  const uint32_t claimed = 1u << 30;
  for (int i = 0; i < 4; ++i) pack[i] = static_cast<uint8_t>(claimed >> (8 * i));
  // The entry agrees with the pack's header on 1 GiB, so only the tokens, which make 4 bytes,
  // reveal the false claim.
  VRA_FileEntry entry{"x", 1, VRA_MEMBER_PACKED, 0, pack.size(), claimed, 0};
  static size_t largest = 0;
  SetTrackedMemoryRequestHook([](size_t size) {
    largest = size > largest ? size : largest;
    return true;
  });
  // The largest possible limit keeps the size limit from causing the refusal.
  EXPECT_EQ(VRA_UnpackMember(&entry, pack.data(), 1, ~0ull), nullptr);
  SetTrackedMemoryRequestHook(nullptr);
  EXPECT_LT(largest, 4096u);
}
