/*
 * Fixes the byte layout of save data: little-endian numbers with no padding, and texts stored as a
 * length, the bytes and a closing zero. Writing takes two passes over the same calls, BeginMeasure
 * to find the size and BeginWrite to fill a buffer of that size, and BeginRead then walks the
 * bytes in the same order. Failures set the overrun flag instead of throwing. MoveRoute serves as
 * a real record built on these calls.
 */
#include "engine/data/SaveStream.h"

#include <gtest/gtest.h>

#include "engine/data/MoveRoute_Save.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One value of every kind, with the bytes it must become.
struct Item {
  // A plain function pointer is enough, because the lambdas in the table capture nothing.
  void (*write)(SaveStream&);
  Bytes expected;
};

// The stored length counts the closing zero, so "ab" has length 3 and an empty text has length 1.
// WriteText32 uses four bytes for the length and WriteText16 two.
const std::vector<Item>& Items() {
  static const std::vector<Item> items = {
      {[](SaveStream& s) { s.WriteInt8(-2); }, {0xFE}},
      {[](SaveStream& s) { s.WriteUInt8(200); }, {0xC8}},
      {[](SaveStream& s) { s.WriteInt16(-300); }, {0xD4, 0xFE}},
      {[](SaveStream& s) { s.WriteInt32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
      {[](SaveStream& s) { s.WriteInt32(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {[](SaveStream& s) { s.WriteText32(""); }, {1, 0, 0, 0, 0}},
      {[](SaveStream& s) { s.WriteText32("ab"); }, {3, 0, 0, 0, 'a', 'b', 0}},
      {[](SaveStream& s) { s.WriteText32("\xE3\x81\x82"); }, {4, 0, 0, 0, 0xE3, 0x81, 0x82, 0}},
      {[](SaveStream& s) { s.WriteText16("xyz"); }, {4, 0, 'x', 'y', 'z', 0}},
  };
  return items;
}

void WriteAll(SaveStream& stream) {
  for (const Item& item : Items()) item.write(stream);
}

Bytes ExpectedAll() {
  Bytes all;
  for (const Item& item : Items()) all.insert(all.end(), item.expected.begin(), item.expected.end());
  return all;
}

}  // namespace

TEST(SaveStream, EachValueIsStoredLittleEndianUnaligned) {
  for (const Item& item : Items()) {
    SaveStream stream;
    // The buffer has exactly the expected size, so one byte too many would set the overrun flag.
    stream.BeginWrite(item.expected.size());
    item.write(stream);
    EXPECT_FALSE(stream.overrun);
    EXPECT_EQ(stream.buffer, item.expected);
  }
}

TEST(SaveStream, MeasuringPassGivesTheExactSizeOfTheWritingPass) {
  SaveStream stream;
  stream.BeginMeasure();
  WriteAll(stream);
  EXPECT_TRUE(stream.buffer.empty());
  // Kept aside because BeginWrite starts the position again from zero.
  const size_t measured = stream.position;
  EXPECT_EQ(measured, ExpectedAll().size());

  stream.BeginWrite(measured);
  WriteAll(stream);
  EXPECT_FALSE(stream.overrun);
  EXPECT_EQ(stream.position, measured);
  EXPECT_EQ(stream.buffer, ExpectedAll());
}

TEST(SaveStream, WritingPastAShortBufferSetsTheOverrunFlagAndStoresNothingBeyond) {
  const Bytes all = ExpectedAll();
  SaveStream stream;
  // The last item takes 6 bytes, two for the length and four for "xyz" and its zero. With two
  // bytes missing only 4 are left for it, which is why the comparison below stops 4 bytes before
  // the end.
  stream.BeginWrite(all.size() - 2);  // the last text16 does not fit
  WriteAll(stream);
  EXPECT_TRUE(stream.overrun);
  ASSERT_EQ(stream.buffer.size(), all.size() - 2);
  // Everything before the item that did not fit is in place.
  EXPECT_TRUE(std::equal(stream.buffer.begin(), stream.buffer.end() - 4, all.begin()));
}

TEST(SaveStream, ReadsGiveBackWhatWasWritten) {
  SaveStream stream;
  stream.BeginWrite(ExpectedAll().size());
  WriteAll(stream);
  stream.BeginRead(stream.buffer);
  int8_t i8 = 0;
  uint8_t u8 = 0;
  int16_t i16 = 0;
  int32_t a = 0, b = 0, peeked = 0;
  // Starts as "x" so that reading an empty text is seen to overwrite it.
  std::string empty = "x", ab, kana, xyz;
  EXPECT_TRUE(stream.ReadInt8(i8) && stream.ReadUInt8(u8) && stream.ReadInt16(i16));
  // The peek must leave the position alone: peeked and a both get 0x12345678, and b gets the value
  // after it.
  EXPECT_TRUE(stream.PeekInt32(peeked) && stream.ReadInt32(a) && stream.ReadInt32(b));
  EXPECT_TRUE(stream.ReadText32(empty) && stream.ReadText32(ab) && stream.ReadText32(kana));
  EXPECT_TRUE(stream.ReadText16(xyz));
  EXPECT_EQ(i8, -2);
  EXPECT_EQ(u8, 200);
  EXPECT_EQ(i16, -300);
  EXPECT_EQ(peeked, 0x12345678);
  EXPECT_EQ(a, 0x12345678);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(ab, "ab");
  EXPECT_EQ(kana, "\xE3\x81\x82");
  EXPECT_EQ(xyz, "xyz");
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_FALSE(stream.overrun);
}

TEST(SaveStream, AReadPastTheEndFailsWithTheFlagAndLeavesValueAndPosition) {
  SaveStream stream;
  stream.BeginRead({1, 2, 3});
  int32_t value = 77;
  EXPECT_FALSE(stream.ReadInt32(value));
  EXPECT_TRUE(stream.overrun);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(stream.position, 0u);
}

TEST(SaveStream, TextsWithBadLengthsAreRefused) {
  struct Case {
    Bytes bytes;
    bool text16;
  };
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, false},  // negative length
      {{9, 0, 0, 0, 'a', 'b', 0}, false},         // longer than the data
      {{0x00, 0x00, 0x00, 0x80}, false},          // most negative length
      {{5, 0, 'a', 0}, true},
  };
  for (const Case& c : cases) {
    SaveStream stream;
    stream.BeginRead(c.bytes);
    std::string text = "kept";
    EXPECT_FALSE(c.text16 ? stream.ReadText16(text) : stream.ReadText32(text));
    EXPECT_TRUE(stream.overrun);
    EXPECT_EQ(text, "kept");
    // The position goes back to before the length, so a refused text consumes nothing even though
    // its length could be read.
    EXPECT_EQ(stream.position, 0u);
  }
}

TEST(SaveStream, Text16LengthsAbove32767RoundTrip) {
  // With the closing zero the stored length is 40001, which would be -25535 as a signed 16-bit
  // number, so the reader has to take it as unsigned.
  const std::string text(40000, 'q');
  SaveStream stream;
  stream.BeginMeasure();
  stream.WriteText16(text);
  stream.BeginWrite(stream.position);
  stream.WriteText16(text);
  ASSERT_FALSE(stream.overrun);
  stream.BeginRead(stream.buffer);
  std::string back;
  ASSERT_TRUE(stream.ReadText16(back));
  EXPECT_EQ(back, text);
}

TEST(SaveStream, TextsOfASaveNotMarkedUtf8AreConvertedFromTheCodePage) {
  const Bytes stored = {3, 0, 0, 0, 0x82, 0xA0, 0};  // "あ" in code page 932
  SaveStream stream;
  stream.BeginRead(stored);
  // The flag selects the conversion: the two bytes of code page 932 here and the three UTF-8 bytes
  // further down must give the same text.
  stream.utf8 = false;
  std::string text;
  ASSERT_TRUE(stream.ReadTextUtf8(text));
  EXPECT_EQ(text, "\xE3\x81\x82");
  stream.BeginRead({4, 0, 0, 0, 0xE3, 0x81, 0x82, 0});
  stream.utf8 = true;
  ASSERT_TRUE(stream.ReadTextUtf8(text));
  EXPECT_EQ(text, "\xE3\x81\x82");
}

TEST(SaveStream, AStoredTextEndsAtItsFirstZeroByte) {
  SaveStream stream;
  stream.BeginRead({5, 0, 0, 0, 'a', 0, 'b', 'c', 0});
  std::string text;
  ASSERT_TRUE(stream.ReadText32(text));
  EXPECT_EQ(text, "a");
  // The text ends at the zero, but the position moves past all that was stored, 4 bytes of length
  // and 5 of text, so the next value is read from the right place.
  EXPECT_EQ(stream.position, 9u);
}

TEST(SaveStream, CountsThatTheBytesLeftCannotHoldAreRefused) {
  // count 3 of 4-byte items, with 12 and then 11 bytes after it
  const Bytes fits = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Three items of 4 bytes need 12, and only 11 are left after the count.
  const Bytes cut(fits.begin(), fits.end() - 1);
  const Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  // 0x7FFFFFFF items of 4 bytes would overflow a 32-bit product, so this count must be refused
  // without relying on such a product.
  const Bytes huge = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
  int32_t count = -5;
  SaveStream stream;
  stream.BeginRead(fits);
  EXPECT_TRUE(stream.ReadCount(count, 4));
  EXPECT_EQ(count, 3);
  for (const Bytes& bytes : {cut, negative, huge}) {
    stream.BeginRead(bytes);
    count = -5;
    EXPECT_FALSE(stream.ReadCount(count, 4));
    EXPECT_TRUE(stream.overrun);
    // A refused count leaves the caller's variable alone, so no loop can run on it.
    EXPECT_EQ(count, -5);
  }
}

namespace {

MoveRoute SampleRoute() {
  MoveRoute route;
  // Only two options are set; the others keep their default, seen as 3 in the expected bytes. The
  // commands cover no arguments, a negative one, one too large for 16 bits, and a text beyond
  // ASCII.
  route.Options[0] = 2;
  route.Options[5] = 1;
  route.Commands = {{10, {}, ""}, {0x2C, {5, -1, 70000}, "sound\xE9\x9F\xB3"}, {255, {0}, "x"}};
  return route;
}

// Saves twice through the same code, first to measure and then to write, so the buffer fits only
// if both passes produce the same bytes.
Bytes SavedRoute(const MoveRoute& route) {
  SaveStream stream;
  stream.BeginMeasure();
  route.Save(stream);
  stream.BeginWrite(stream.position);
  route.Save(stream);
  EXPECT_FALSE(stream.overrun);
  return stream.buffer;
}

}  // namespace

TEST(MoveRouteSave, ARouteRoundTripsThroughTheStream) {
  const MoveRoute route = SampleRoute();
  const Bytes bytes = SavedRoute(route);
  // Options, count, then the first command: code, no arguments, empty text.
  const Bytes head = {2, 3, 3, 3, 3, 1, 3, 0, 0, 0, 10, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  // Stops the test if the route is too short, since the comparison reads head.size() bytes from
  // it.
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  SaveStream stream;
  stream.BeginRead(bytes);
  MoveRoute back;
  ASSERT_TRUE(back.Read(stream));
  EXPECT_EQ(back, route);
  EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(MoveRouteSave, EveryCutOfARouteIsRefusedWithTheOverrunFlag) {
  const Bytes bytes = SavedRoute(SampleRoute());
  // Runs from no bytes at all up to one byte short of the whole, so the data breaks off inside
  // every field in turn.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SaveStream stream;
    stream.BeginRead(Bytes(bytes.begin(), bytes.begin() + cut));
    MoveRoute back;
    EXPECT_FALSE(MoveRouteRead(back, stream)) << cut;
    EXPECT_TRUE(stream.overrun) << cut;
  }
}
