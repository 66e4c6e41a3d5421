// The screen state's defaults, the system values they give a new game, and
// its save part: sizes of every older format, round trip, truncation and the
// loads that change the running game.
#include <gtest/gtest.h>

#include <vector>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/data/GameSettings.h"
#include "engine/data/SaveParts.h"
#include "engine/data/SaveStream.h"
#include "tests/fixtures/LibraryCallRecorder.h"
#include "engine/presentation/ScreenState.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/SystemValues.h"

namespace {

// Runs the same writer twice, first to measure and then into a buffer of the measured size. Both
// passes must end at the same position, so a field written under a condition that differs between
// them shows up here in each test that encodes a state.
std::vector<uint8_t> Encode(const ScreenStateRecord& state) {
  SaveStream stream;
  stream.BeginMeasure();
  WriteScreenStateToSave(state, stream);
  const size_t measured = stream.position;
  stream.BeginWrite(measured);
  WriteScreenStateToSave(state, stream);
  EXPECT_EQ(stream.position, measured);
  EXPECT_FALSE(stream.overrun);
  return stream.buffer;
}

// The format number decides which fields the reader expects in the bytes, so the same bytes can be
// read as a part of an older save.
SaveStream ReaderOf(std::vector<uint8_t> bytes, int16_t format) {
  SaveStream stream;
  stream.BeginRead(std::move(bytes));
  stream.formatNumber = format;
  return stream;
}

// Kept at namespace scope so that the captureless lambdas put into the call table can count their
// calls.
int g_CursorCalls = 0;
int g_WorkScreens = 0;

// Gives the tests fixed values for the globals that the defaults and the save part depend on, such
// as screen size, scale, editor version and system database. The recorder member is built before
// SetUp, so the two counting lambdas go on top of its entries. TearDown restores the language,
// rebuilds the global ScreenState and clears Proxy separately, because constructing the state
// leaves the proxy string alone.
class ScreenStateTest : public testing::Test {
 protected:
  void SetUp() override {
    LibraryCalls.SetMouseCursorVisible = [](int) { return ++g_CursorCalls; };
    LibraryCalls.CreateRenderTargetGraph = [](int, int, int) { return ++g_WorkScreens; };
    g_CursorCalls = g_WorkScreens = 0;
    ScreenWidth = 640;
    ScreenHeight = 480;
    DisplayScale = 1;
    ChipSize = 16;
    CurrentFrameSkipMode = 0;
    CurrentGameSettings = GameSettings{};
    CurrentGameSettings.EditorVersion = 231;
    SystemDatabase = Database{DATABASE_SYSTEM};
    savedLanguage_ = UiLanguage;
  }
  void TearDown() override {
    UiLanguage = savedLanguage_;
    ScreenStateConstruct(ScreenState);
    Proxy.clear();
  }
  LibraryCallRecorder calls_;
  int32_t savedLanguage_ = 0;
};

TEST_F(ScreenStateTest, FontAndRubySizesFollowTheLogicalWidth) {
  // The sizes depend on width / scale: 640 at scale 2 gives the same 12 and 5 as 320 at scale 1,
  // and 1280 at scale 2 the same 22 and 10 as 640 at scale 1. At 800 the font grows to 28 while
  // the ruby stays at 10.
  const struct {
    int width, scale, font, ruby;
  } cases[] = {{320, 1, 12, 5}, {640, 2, 12, 5}, {640, 1, 22, 10}, {800, 1, 28, 10}, {1280, 2, 22, 10}};
  for (const auto& c : cases) {
    ScreenWidth = c.width;
    DisplayScale = c.scale;
    ScreenStateConstruct(ScreenState);
    EXPECT_EQ(GetSystemValue(8), c.font) << c.width << "/" << c.scale;
    EXPECT_EQ(GetSystemValue(23), c.ruby) << c.width << "/" << c.scale;
  }
}

TEST_F(ScreenStateTest, NewGameStartsFromTheDefaults) {
  // The values are moved off their defaults first, so the checks below prove that constructing the
  // state resets them and does not merely find them untouched.
  ApplySystemVariableWrite(129, 7);
  ApplySystemVariableWrite(37, 9);
  ScreenState.Tone[0] = 40;
  SetStringSystemValue(20, "proxy.example");  // Game.ini's, not the game's
  SetStringSystemValue(30, "Picture/Sky.png");
  ScreenStateConstruct(ScreenState);
  EXPECT_EQ(GetStringSystemValue(20), "proxy.example");
  EXPECT_EQ(GetStringSystemValue(30), "");
  const struct {
    int k, value;
  } defaults[] = {{129, 100},    {130, 100}, {37, 2},  {66, -1},   {61, -1},  {65, 255}, {15, 16},
                  {16, 5},       {5, 160},   {6, 68},  {40, 75},   {41, 200}, {9, 120},  {10, 1},
                  {11, 1000000}, {14, 1},    {17, -1}, {18, -1},   {19, -1},  {42, 1},   {74, 1},
                  {134, 1},      {135, 1},   {125, 5}, {100, 100}, {26, 14},  {27, 14},  {33, 0}};
  for (const auto& d : defaults) EXPECT_EQ(GetSystemValue(d.k), d.value) << "system value " << d.k;
  EXPECT_EQ(ScreenState.Tone[0], 0);
  EXPECT_EQ(ScreenState.ToneFramesLeft, -1);
  EXPECT_EQ(ScreenState.FlashCounter, -1);
  EXPECT_EQ(ScreenState.MemberShadows, std::vector<int32_t>(5, -1));
}

TEST_F(ScreenStateTest, CursorLockValuesReadTheRuntimeRecord) {
  // SystemRuntime is a global that the fixture does not reset, so this test clears it both before
  // and after its use.
  SystemRuntime = SystemRuntimeState{};
  EXPECT_EQ(GetSystemValue(69), 0);
  EXPECT_EQ(GetSystemValue(70), 0);
  SystemRuntime.MouseClipped = 1;
  // System values 69 and 70 both read the one field MouseClipped.
  EXPECT_EQ(GetSystemValue(69), 1);
  EXPECT_EQ(GetSystemValue(70), 1);
  ApplySystemVariableWrite(70, 0);  // read-outs ignore writes
  EXPECT_EQ(GetSystemValue(70), 1);
  SystemRuntime = SystemRuntimeState{};
}

TEST_F(ScreenStateTest, ChoicePaddingsUseTheOlderLayoutBeforeVersion230) {
  CurrentGameSettings.EditorVersion = 229;
  DisplayScale = 2;
  ScreenStateConstruct(ScreenState);
  EXPECT_EQ(GetSystemValue(26), -999);
  CurrentGameSettings.EditorVersion = 230;
  ScreenStateConstruct(ScreenState);
  // At scale 2 the padding is 7, half of the 14 that the defaults test expects at scale 1.
  EXPECT_EQ(GetSystemValue(27), 7);
}

// Sizes of a default part in each format, summed from the field table.
TEST_F(ScreenStateTest, EachOlderFormatReadsExactlyItsFields) {
  ScreenStateRecord state;
  ScreenStateConstruct(state);
  const std::vector<uint8_t> bytes = Encode(state);
  // An ASSERT, because the slices below take up to 517 bytes from the buffer and would run past
  // the end of a shorter one.
  ASSERT_EQ(bytes.size(), 517u);
  const struct {
    int16_t format;
    size_t size;
  } formats[] = {{97, 166},  {98, 174},  {100, 231}, {101, 255}, {102, 257}, {103, 263}, {104, 267},
                 {106, 279}, {108, 309}, {109, 316}, {110, 317}, {119, 326}, {121, 330}, {122, 334},
                 {124, 338}, {126, 342}, {128, 346}, {129, 354}, {130, 358}, {131, 362}, {132, 378},
                 {134, 379}, {136, 380}, {137, 492}, {138, 517}};
  for (const auto& f : formats) {
    // Later formats add their fields at the end, so the first bytes of a current part form a valid
    // older part: format 97 takes 166 bytes and format 98 takes 8 more. A field added in the
    // middle would break this and the sizes in the table.
    SaveStream stream = ReaderOf({bytes.begin(), bytes.begin() + f.size}, f.format);
    ScreenStateRecord read;
    ScreenStateConstruct(read);
    EXPECT_TRUE(ReadScreenStateFromSave(read, stream)) << f.format;
    EXPECT_EQ(stream.position, f.size) << f.format;
  }
}

TEST_F(ScreenStateTest, Format96SkipsFourBytesBeforeTheScrollLock) {
  ScreenStateRecord state;
  ScreenStateConstruct(state);
  state.ScrollLock = 1;
  std::vector<uint8_t> bytes = Encode(state);
  // 166 bytes is the whole part of format 97, with the scroll lock in its last four bytes, 162 to
  // 165. The insertion moves it to 166 to 169, so the reader must end at 170. If the four nines
  // were not skipped, they would be read as the lock value.
  bytes.resize(166);
  bytes.insert(bytes.begin() + 162, {9, 9, 9, 9});
  SaveStream stream = ReaderOf(bytes, 96);
  ScreenStateRecord read;
  ScreenStateConstruct(read);
  EXPECT_TRUE(ReadScreenStateFromSave(read, stream));
  EXPECT_EQ(read.ScrollLock, 1);
  EXPECT_EQ(stream.position, 170u);
}

// Builds a state that differs from the defaults in many kinds of field: numbers, negative values,
// texts, an empty text inside a list, and lists of changed length. The round trip, cut and
// mutation tests share it, so a newly saved field gains from being set here too.
ScreenStateRecord ChangedState() {
  ScreenStateRecord s;
  ScreenStateConstruct(s);
  // Each value is k + 3, so two values swapped or shifted by the reader would not match.
  for (int k : {0, 1, 7, 8, 9, 15, 21, 22, 28, 29, 42, 59, 100, 121, 122, 127, 129, 132})
    s.SystemValues.Values[k] = k + 3;
  s.SystemValues.Values[5] = -2;
  s.SystemValues.Values[14] = -1;
  s.SystemValues.StringValues[26] = "prefix";
  s.Tone[0] = -255;
  s.ToneTarget[2] = 100;
  s.ToneStart[2] = 7;
  s.ToneFramesLeft = 12;
  s.FlashColor[1] = 510;
  s.FlashCounter = 3;
  s.KeepMoving = 1;
  s.SavedTexts = {"a", "", "long text"};
  s.MemberShadows = {1, 2};
  s.KeyConfigKeyboard[1] = 200;
  s.KeyConfigPad[2] = 128;
  s.BgmFileName = "BGM/Town.ogg";
  s.BgsPlayValues[2] = 99;
  s.TextGroup[3] = "fourth";
  s.TextGroup[4] = "fifth";
  s.CursorVisible = 0;
  s.ScrollMode = 2;
  s.EffectState = 1;
  s.Filters[1].BlurStart = 4;
  s.Filters[0].ColorTotal = 30;
  s.Language = 1;
  s.SavedText = "kept";
  s.FaceNames = {"Face A", "Face B"};
  return s;
}

TEST_F(ScreenStateTest, RoundTripKeepsEverySavedField) {
  CurrentGameSettings.EditorBuildNumber = 22800;  // keeps 49 and 50
  const ScreenStateRecord state = ChangedState();
  const std::vector<uint8_t> bytes = Encode(state);
  SaveStream stream = ReaderOf(bytes, SAVE_FORMAT_NUMBER);
  ScreenStateRecord read;
  ScreenStateConstruct(read);
  ASSERT_TRUE(ReadScreenStateFromSave(read, stream));
  EXPECT_EQ(stream.position, bytes.size());
  // Encoding the result again compares all written fields at once. A field missing from both
  // writer and reader would pass that comparison, so a few fields are also compared directly
  // below.
  EXPECT_EQ(Encode(read), bytes);
  EXPECT_EQ(read.SavedTexts, state.SavedTexts);
  EXPECT_EQ(read.TextGroup[4], "fifth");
  EXPECT_EQ(read.SystemValues.Values[5], -2);
  EXPECT_EQ(read.SystemValues.Values[14], -1);
}

TEST_F(ScreenStateTest, AnyCutStopsAtTheFirstFieldThatDoesNotFit) {
  const std::vector<uint8_t> bytes = Encode(ChangedState());
  // The loop stops short of the full length, because the whole part is valid. Each shorter length
  // must fail, set the overrun flag and leave the position within the bytes given.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SaveStream stream = ReaderOf({bytes.begin(), bytes.begin() + cut}, SAVE_FORMAT_NUMBER);
    ScreenStateRecord read;
    ScreenStateConstruct(read);
    EXPECT_FALSE(ReadScreenStateFromSave(read, stream)) << cut;
    EXPECT_TRUE(stream.overrun) << cut;
    EXPECT_LE(stream.position, cut);
  }
  SaveStream empty = ReaderOf({}, SAVE_FORMAT_NUMBER);
  ScreenStateRecord untouched;
  ScreenStateConstruct(untouched);
  // The record is compared through its encoding, which shows that a read from no bytes leaves the
  // saved fields at their former values.
  const std::vector<uint8_t> before = Encode(untouched);
  ReadScreenStateFromSave(untouched, empty);
  EXPECT_EQ(Encode(untouched), before);
}

TEST_F(ScreenStateTest, MutatedPartsAreReadWithinTheirBytes) {
  const std::vector<uint8_t> seed = Encode(ChangedState());
  for (size_t at = 0; at < seed.size(); ++at) {
    // These bytes put lengths, counts and signs at their extremes: zero, the largest positive
    // byte, the sign bit alone and all bits set.
    for (uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
      std::vector<uint8_t> bytes = seed;
      bytes[at] = value;
      // The bytes have the current layout, so reading them as format 96 or 110 also covers fields
      // that fall on the wrong offsets.
      for (int16_t format : {int16_t{96}, int16_t{110}, SAVE_FORMAT_NUMBER}) {
        SaveStream stream = ReaderOf(bytes, format);
        stream.utf8 = at % 2 == 0;
        ScreenStateRecord read;
        // The result is ignored, since a changed byte may still decode to a valid part. The test
        // asks that the reader stays within its bytes.
        ReadScreenStateFromSave(read, stream);
        EXPECT_LE(stream.position, bytes.size());
      }
    }
  }
}

TEST_F(ScreenStateTest, AnEmptyPartKeepsTheRunningState) {
  InstallScreenStateSaveHooks();
  ScreenState.Tone[2] = 33;
  SaveStream stream = ReaderOf({}, SAVE_FORMAT_NUMBER);
  // The hook accepts an empty part and returns true, whereas ReadScreenStateFromSave itself
  // returns false for zero bytes, as the cut test shows at length 0.
  EXPECT_TRUE(GetSaveHooks().parts[SAVE_PART_SCREEN_STATE].load(stream, nullptr));
  EXPECT_EQ(ScreenState.Tone[2], 33);
}

TEST_F(ScreenStateTest, HugeListCountsAreRefusedBeforeSizing) {
  ScreenStateRecord state;
  ScreenStateConstruct(state);
  std::vector<uint8_t> bytes = Encode(state);
  const size_t textList = 166 + 8 + 9;  // items 1-52
  // Overwrites the list's four-byte count, lowest byte first, with 0x7FFFFFFF, which is
  // 2147483647. The reader must reject it before resizing the list, or it would try to allocate
  // that many texts.
  bytes[textList] = bytes[textList + 1] = bytes[textList + 2] = 0xFF;
  bytes[textList + 3] = 0x7F;
  SaveStream stream = ReaderOf(bytes, SAVE_FORMAT_NUMBER);
  ScreenStateRecord read;
  ScreenStateConstruct(read);
  EXPECT_FALSE(ReadScreenStateFromSave(read, stream));
  EXPECT_TRUE(read.SavedTexts.empty());
}

TEST_F(ScreenStateTest, MusicPlayedByFileNameIsSavedAsMinusThree) {
  SystemDatabase.Types.resize(3);
  SystemDatabase.Types[1].Entries.resize(15);
  ScreenStateRecord state;
  ScreenStateConstruct(state);
  // With 15 entries, the numbers from 5 to 14, the last ten, come back as -3, while 4 is kept. The
  // cases stand on both sides of that boundary and at the end of the list, and -1 passes through
  // unchanged.
  const struct { int32_t bgm, saved; } cases[] = {{4, 4}, {5, -3}, {14, -3}, {-1, -1}};
  for (const auto& c : cases) {
    state.BgmNumber = c.bgm;
    SaveStream stream = ReaderOf(Encode(state), SAVE_FORMAT_NUMBER);
    ScreenStateRecord read;
    ReadScreenStateFromSave(read, stream);
    EXPECT_EQ(read.BgmNumber, c.saved) << c.bgm;
    EXPECT_EQ(read.BgsNumber, -3) << "type 2 has no entries";
  }
}

TEST_F(ScreenStateTest, BuildsOutsideTheRangeClearTheRouteSwitches) {
  ScreenStateRecord state;
  ScreenStateConstruct(state);
  state.SystemValues.Values[49] = state.SystemValues.Values[50] = 4;
  // Both ends of the range count as inside: 22760 and 22839 keep the 4, while their neighbours
  // 22759 and 22840 give 0. The build number is set before encoding, so writing and reading run
  // under the same one.
  for (int32_t build : {22759, 22760, 22839, 22840}) {
    CurrentGameSettings.EditorBuildNumber = build;
    SaveStream stream = ReaderOf(Encode(state), SAVE_FORMAT_NUMBER);
    ScreenStateRecord read;
    ReadScreenStateFromSave(read, stream);
    const int32_t kept = build >= 22760 && build <= 22839 ? 4 : 0;
    EXPECT_EQ(read.SystemValues.Values[49], kept) << build;
    EXPECT_EQ(read.SystemValues.Values[50], kept) << build;
  }
}

// A load into the running game sets the language and the cursor; a read
// into the cache of saves changes nothing of the running game.
TEST_F(ScreenStateTest, OnlyALoadIntoTheGameChangesLanguageAndCursor) {
  InstallScreenStateSaveHooks();
  const SavePartHook hook = GetSaveHooks().parts[SAVE_PART_SCREEN_STATE];
  ScreenStateRecord saved;
  ScreenStateConstruct(saved);
  // A saved language of -1 leaves the running one as it is, and 5 sets it to 1.
  // ScreenState.Language still keeps the saved number unchanged, so 5 stays 5 there.
  const struct { int32_t savedLanguage, before, after; } cases[] = {{1, 0, 1}, {0, 1, 0}, {-1, 1, 1}, {5, 0, 1}};
  for (const auto& c : cases) {
    saved.Language = c.savedLanguage;
    const std::vector<uint8_t> bytes = Encode(saved);
    UiLanguage = c.before;
    // Passing a snapshot selects the cache path, which stores the part's raw bytes. The null
    // pointer further down selects the load into the running game.
    GameSnapshot snapshot;
    SaveStream cached = ReaderOf(bytes, SAVE_FORMAT_NUMBER);
    EXPECT_TRUE(hook.load(cached, &snapshot));
    EXPECT_EQ(snapshot.screenState.bytes, bytes);
    EXPECT_EQ(UiLanguage, c.before);
    EXPECT_EQ(g_CursorCalls, 0);
    SaveStream applied = ReaderOf(bytes, SAVE_FORMAT_NUMBER);
    EXPECT_TRUE(hook.load(applied, nullptr));
    EXPECT_EQ(UiLanguage, c.after) << c.savedLanguage;
    EXPECT_EQ(ScreenState.Language, c.savedLanguage);
    // The load into the game may show or hide the cursor, so the count starts again for the next
    // case's cache check.
    g_CursorCalls = 0;
  }
  EXPECT_EQ(g_WorkScreens, 1);  // created once, kept after
}

TEST_F(ScreenStateTest, ADamagedPartIsRefusedForTheCache) {
  InstallScreenStateSaveHooks();
  ScreenStateRecord saved;
  ScreenStateConstruct(saved);
  std::vector<uint8_t> bytes = Encode(saved);
  // One missing byte at the end is enough for refusal, so the cache does not accept a part that
  // breaks off in its last field.
  bytes.resize(bytes.size() - 1);
  GameSnapshot snapshot;
  SaveStream stream = ReaderOf(bytes, SAVE_FORMAT_NUMBER);
  EXPECT_FALSE(GetSaveHooks().parts[SAVE_PART_SCREEN_STATE].load(stream, &snapshot));
}

}  // namespace
