// The pictures' save part: round trip, every truncation, records of older
// formats written field by field here, captures that do not come back, and
// snapshot reads that leave the running game alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ErrorReportHook.h"
#include "engine/data/SaveParts.h"
#include "engine/data/SaveStream.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/presentation/TextCodes.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

// Writes the list twice: the first pass finds the size, the second fills a buffer of that size.
// Both passes must take the same path through the data, which the comparison of the positions
// checks.
std::vector<uint8_t> Encode(const PictureList& list) {
  SaveStream stream;
  stream.BeginMeasure();
  EXPECT_TRUE(WritePictureListToSave(list, stream));
  const size_t measured = stream.position;
  stream.BeginWrite(measured);
  EXPECT_TRUE(WritePictureListToSave(list, stream));
  EXPECT_EQ(stream.position, measured);
  return stream.buffer;
}

// The part's bytes begin with the picture count and carry no format number, so the reader has to
// be told which format they are in. Without an argument it is the current one.
SaveStream ReaderOf(std::vector<uint8_t> bytes, int16_t format = SAVE_FORMAT_NUMBER) {
  SaveStream stream;
  stream.BeginRead(std::move(bytes));
  stream.formatNumber = format;
  return stream;
}

class PictureSaveTest : public PictureWorldTest {
 protected:
  void SetUp() override {
    PictureWorldTest::SetUp();
    world.files["/game/Data/a.png"] = {40, 20};
  }
  // Two pictures in ascending order of number, as the number search needs, one from a file and one
  // from text. Many fields differ from their defaults, so a field skipped or swapped by the save
  // code shows up in the round trip.
  PictureList Sample() {
    PictureList list;
    Picture a;
    a.number = -5;
    a.fileName = "a.png";
    a.divisionsX = 2;
    a.targetX = 12.75;
    a.targetY = -3e12;  // stored clamped
    a.targetPattern = 2;
    a.targetOpacity = 200;
    a.targetZoomX = 150;
    a.tintTarget = 0x506070;
    a.blinkPeriod = 7;
    a.animToPattern = 2;
    a.shapeKind = -1;
    a.extraZoomXTarget = 120;
    a.movieSpeed = 80;
    a.filters = {{2, 3, 0, 0, 0}, {3}};
    a.cutEnabled = 1;
    a.cutWidth = 10;
    a.useCorners = true;
    a.targetCornerX[2] = 33;
    Picture s;
    s.number = 9;
    s.isString = true;
    s.textRenderer.Text = "hello";
    list.pictures = {a, s};
    return list;
  }
};

// Passing true reads into the running game: graphs are loaded, cells cut, filters applied and the
// number index rebuilt, which FindPicture relies on below.
TEST_F(PictureSaveTest, RoundTripIntoTheRunningGame) {
  const std::vector<uint8_t> bytes = Encode(Sample());
  SaveStream reader = ReaderOf(bytes);
  ASSERT_TRUE(ReadPictureListFromSave(GamePictures, reader, true));
  EXPECT_EQ(reader.position, bytes.size());
  ASSERT_EQ(GamePictures.pictures.size(), 2u);
  const Picture& a = GamePictures.pictures[0];
  EXPECT_EQ(a.number, -5);
  // Positions are stored as 32-bit integers, so 12.75 comes back as 12 and -3e12 as the smallest
  // value that fits.
  EXPECT_EQ(a.targetX, 12);
  EXPECT_EQ(a.targetY, INT32_MIN);
  EXPECT_EQ(a.targetPattern, 2);
  EXPECT_EQ(a.tintTarget, 0x506070);
  EXPECT_EQ(a.targetCornerX[2], 33);
  EXPECT_TRUE(a.useCorners);
  EXPECT_EQ(a.movieSpeed, 80);
  EXPECT_EQ(a.movieRestorePending, 1);
  EXPECT_FALSE(a.vacant);
  EXPECT_EQ(a.divisionHandles.size(), 2u);
  EXPECT_EQ(a.startWidth, 40);  // the whole graph
  EXPECT_EQ(a.width, 10);       // cut
  EXPECT_NE(a.filterGraphHandle, -1);
  EXPECT_EQ(world.filters.size(), 2u);
  EXPECT_EQ(GamePictures.pictures[1].textRenderer.Text, "hello");
  EXPECT_EQ(FindPicture(9), &GamePictures.pictures[1]);
  // Rounding and clamping happened in the first write, so writing the loaded list again must give
  // identical bytes.
  EXPECT_EQ(Encode(GamePictures), bytes);
}

// Cuts the part at each length from 0 to one byte short of complete. Every such read has to report
// failure, and none may load a graph on the way.
TEST_F(PictureSaveTest, EveryTruncationFailsCleanly) {
  const std::vector<uint8_t> bytes = Encode(Sample());
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    PictureList list;
    SaveStream reader = ReaderOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
    EXPECT_FALSE(ReadPictureListFromSave(list, reader, false)) << cut;
  }
  EXPECT_TRUE(world.loads.empty());
}

TEST_F(PictureSaveTest, DamagedCountsAreRefused) {
  std::vector<uint8_t> bytes = Encode(Sample());
  for (int16_t count : {int16_t{-1}, int16_t{32767}}) {
    // The count is the first two bytes, low byte first: -1 is FF FF and 32767 is FF 7F. The first
    // is negative, and the second promises far more records than the bytes can hold.
    bytes[0] = static_cast<uint8_t>(count & 0xFF);
    bytes[1] = static_cast<uint8_t>((count >> 8) & 0xFF);
    PictureList list;
    SaveStream reader = ReaderOf(bytes);
    EXPECT_FALSE(ReadPictureListFromSave(list, reader, false)) << count;
  }
  // A filter count far beyond the bytes left.
  PictureList one;
  one.pictures.push_back(Sample().pictures[0]);
  one.pictures[0].filters = {{1}};
  std::vector<uint8_t> filtered = Encode(one);
  const size_t countAt = filtered.size() - 7 * 4 - 2 * 4 - 4;  // before [1, 1], mask, cut
  // The filter count is four bytes with the lowest first, so changing the byte at offset 3 turns 1
  // into 0x7F000001.
  filtered[countAt + 3] = 0x7F;
  PictureList list;
  SaveStream reader = ReaderOf(filtered);
  EXPECT_FALSE(ReadPictureListFromSave(list, reader, false));
}

// A record of an old format, field by field: fields 1 to 21 only.
std::vector<uint8_t> OldRecord(bool isString, const std::string& text) {
  SaveStream s;
  // Pass 0 measures and pass 1 writes, with the position reached by the first giving the buffer
  // size for the second.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0)
      s.BeginMeasure();
    else
      s.BeginWrite(s.position);
    s.WriteInt16(1);
    s.WriteInt32(3);
    s.WriteInt8(0), s.WriteInt8(0), s.WriteInt16(1), s.WriteInt8(isString), s.WriteInt8(0);
    s.WriteText16(text);
    // Eighteen 32-bit values follow the text, beginning with the target position 7, 8. The record
    // ends after them, without the groups that newer formats add.
    for (int32_t v : {7, 8, 1, 1, 1, 255, 0, -1, 1, 100, 100, 0, 0, 0, 0, 0, 0, 0}) s.WriteInt32(v);
  }
  return s.buffer;
}

TEST_F(PictureSaveTest, OldFormatsLoadWithDefaults) {
  PictureList list;
  SaveStream reader = ReaderOf(OldRecord(false, "a.png"), 104);
  ASSERT_TRUE(ReadPictureListFromSave(list, reader, false));
  ASSERT_EQ(list.pictures.size(), 1u);
  EXPECT_EQ(list.pictures[0].targetX, 7);
  EXPECT_EQ(list.pictures[0].shapeKind, -1);
  EXPECT_FALSE(list.pictures[0].useCorners);
  EXPECT_EQ(list.pictures[0].tintTarget, 0x646464);
  // Passing false reads the data without loading graphs, so the picture stays vacant. In the round
  // trip above, where the graph is loaded, the same flag is cleared.
  EXPECT_TRUE(list.pictures[0].vacant);
  EXPECT_TRUE(world.loads.empty());
  // Format 124: a string picture's text goes through the code upgrade.
  PictureList strings;
  SaveStream old = ReaderOf(OldRecord(true, "abc"), 104);
  ASSERT_TRUE(ReadPictureListFromSave(strings, old, false));
  EXPECT_EQ(strings.pictures[0].textRenderer.Text, UpgradeEncodedTextCodes("abc"));
}

TEST_F(PictureSaveTest, AFormat104PartWithOneEmptyStringPictureIsRead) {
  // The empty text with its zero (85 bytes a record) and stored without it
  // (84 bytes, the smallest record of any format).
  std::vector<uint8_t> withZero = OldRecord(true, "");
  std::vector<uint8_t> withoutZero = withZero;
  // The length is a 16-bit value at offset 12, after 2 bytes of count and 10 of number, flags and
  // anchor. It drops from 1 to 0, and the terminating zero at offset 14 is then taken out.
  withoutZero[12] = 0;  // the text length, after the count, number, flags and anchor
  withoutZero.erase(withoutZero.begin() + 14);
  for (const std::vector<uint8_t>& bytes : {withZero, withoutZero}) {
    SCOPED_TRACE(bytes.size());
    PictureList list;
    SaveStream reader = ReaderOf(bytes, 104);
    ASSERT_TRUE(ReadPictureListFromSave(list, reader, false));
    EXPECT_EQ(reader.position, bytes.size());
    ASSERT_EQ(list.pictures.size(), 1u);
    EXPECT_EQ(list.pictures[0].number, 3);
    EXPECT_TRUE(list.pictures[0].isString);
    // The target position comes after the text, so the value 8 shows that the reader stayed
    // aligned with either way of storing it.
    EXPECT_EQ(list.pictures[0].targetY, 8);
  }
  EXPECT_EQ(withoutZero.size(), 2u + 84u);
}

// A picture showing a capture and an erased one both drop out between writing and reading. The
// read still succeeds and gives an empty list, so a missing picture is not an error.
TEST_F(PictureSaveTest, CapturesAndErasedPicturesDoNotComeBack) {
  PictureList list = Sample();
  list.pictures[0].screenshotKind = 2;
  list.pictures[0].fileName = "<SCREENSHOT>";
  list.pictures[1].erased = true;
  PictureList back;
  SaveStream reader = ReaderOf(Encode(list));
  ASSERT_TRUE(ReadPictureListFromSave(back, reader, true));
  EXPECT_TRUE(back.pictures.empty());
}

// Loading through the hook with a snapshot stores the part's bytes there and must not touch the
// graphs, filters or image cache of the running game. Saving from the snapshot then measures the
// same size.
TEST_F(PictureSaveTest, SnapshotReadsLeaveTheGameAlone) {
  InstallPictureSaveHooks();
  const std::vector<uint8_t> bytes = Encode(Sample());
  GameSnapshot snapshot;
  SaveStream reader = ReaderOf(bytes);
  ASSERT_TRUE(GetSaveHooks().parts[SAVE_PART_PICTURES].load(reader, &snapshot));
  EXPECT_EQ(snapshot.pictures.bytes, bytes);
  EXPECT_TRUE(world.loads.empty());
  EXPECT_TRUE(world.filters.empty());
  EXPECT_TRUE(PictureImageCache.releasedImageNames.empty());
  SaveStream writer;
  writer.BeginMeasure();
  EXPECT_TRUE(GetSaveHooks().parts[SAVE_PART_PICTURES].save(writer, snapshot));
  EXPECT_EQ(writer.position, bytes.size());
}

// A snapshot keeps the part in the current form: an older string picture's
// text is upgraded once, and the groups the format lacks hold the defaults.
TEST_F(PictureSaveTest, ASnapshotHoldsAnOlderPartInTheCurrentForm) {
  InstallPictureSaveHooks();
  // The literal is split because a hex escape takes as many hex digits as follow; unsplit, the
  // letter b would become part of \x0e.
  const std::string text = "a\x01\x0e" "b";  // an old two-byte code
  // The upgrade has to change this text, or the comparison below could not tell an upgraded text
  // from an untouched one.
  ASSERT_NE(UpgradeEncodedTextCodes(text), text);
  GameSnapshot snapshot;
  SaveStream reader = ReaderOf(OldRecord(true, text), 104);
  ASSERT_TRUE(GetSaveHooks().parts[SAVE_PART_PICTURES].load(reader, &snapshot));
  PictureList back;
  // Read as the current format, the snapshot's bytes get no further upgrade, so the text must
  // already have been converted when the snapshot was loaded.
  SaveStream current = ReaderOf(snapshot.pictures.bytes);
  ASSERT_TRUE(ReadPictureListFromSave(back, current, false));
  EXPECT_EQ(current.position, snapshot.pictures.bytes.size());
  ASSERT_EQ(back.pictures.size(), 1u);
  EXPECT_EQ(back.pictures[0].textRenderer.Text, UpgradeEncodedTextCodes(text));
  EXPECT_EQ(back.pictures[0].targetX, 7);
  EXPECT_EQ(back.pictures[0].shapeKind, -1);
  EXPECT_EQ(back.pictures[0].tintTarget, Picture{}.tintTarget);
  EXPECT_TRUE(world.loads.empty());
}

TEST_F(PictureSaveTest, TooLongTextsAreRefused) {
  PictureList list;
  Picture p;
  // Text lengths are stored in 16 bits, and 40000 is above 32767, the largest signed value. The
  // measuring pass already refuses it, with one report, before any buffer is filled.
  p.fileName = std::string(40000, 'x');
  list.pictures.push_back(p);
  SaveStream stream;
  stream.BeginMeasure();
  EXPECT_FALSE(WritePictureListToSave(list, stream));
  EXPECT_EQ(LastRuntimeError.Count, 1);
}

}  // namespace
