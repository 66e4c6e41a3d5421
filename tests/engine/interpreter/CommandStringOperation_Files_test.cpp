// The string command's file, folder and query operations in a sandbox game
// folder: reads (plain and archived files, encodings), queries, writes, folder
// lists and Base64, and hostile names through every one of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/TextUtil.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "engine/presentation/TextCodes.h"
#include "platform/wasapi/Wasapi.h"
#include "tests/fixtures/ReportCapture.h"
#include "tests/fixtures/SandboxGameFolder.h"
#include "tests/fixtures/VariableStoreGame.h"
#include "tools/ArchiveWriter.h"

namespace {

// String variable n has the id S + n, so S is string variable 0 and S + 1 is string variable 1.
constexpr int32_t S = 3000000;
// Each code fills the bits above the low byte of the command's flag word. The helpers below or in
// 1 to say that the source is a string variable, so a read is sent as 0x501.
constexpr int32_t READ = 0x500, WRITE = 0x600, LIST = 0x700, BASE64 = 0xE00;
const std::string kUnchanged = "unchanged";

// Resolves the link the Linux kernel keeps to the running executable, so the tests name the file
// they really run from, whatever it is called. read_symlink throws if the link can't be read.
std::string ProgramFileName() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

class FileOperations : public ::testing::Test {
 protected:
  // The encoding mode and code page are globals that decide how file bytes become text. The
  // defaults come first because the code page set after them must survive; the Shift-JIS cases
  // rely on it.
  void SetUp() override {
    MakeVariableStoreGame(100);
    ClearDataReports();
    ReportInterpreterError = &RecordReport;
    TestPlay = 0;
    savedData_ = DataFolder;
    DataFolder = "Data/";
    CurrentGameSettings.SetDefaults();
    CurrentGameSettings.TextEncodingLocale = "jpn_jpn.932";
  }
  void TearDown() override {
    // The members, the sandbox folder among them, are destroyed only after TearDown returns, so
    // the file system is shut down while the folder object still exists.
    ViRer::TerminateFileSystem();
    VariableStoreDestroy(Variables);
    CurrentGameSettings.SetDefaults();
    DataFolder = savedData_;
    TestPlay = 0;
  }

  // Command 122 with the source in string variable 1 and the target string
  // variable 0 (which starts as "unchanged"); what the target holds after.
  std::string Run(int32_t op, const std::string& source, int32_t argument4 = 0) {
    // Seeding the target separates an operation that stores nothing from one that stores an empty
    // text: listing an empty folder gives "", while listing a missing one leaves "unchanged".
    SetStringVariableById(Variables, S, nullptr, kUnchanged);
    SetStringVariableById(Variables, S + 1, nullptr, source);
    command.Arguments = {122, S, op | 1, S + 1, argument4};
    command.Texts = {};
    interp.currentCommand = &command;
    EXPECT_EQ(CommandStringOperation(interp), COMMAND_CONTINUE);
    return GetStringVariableById(Variables, S);
  }
  // Writes the content (held in the target) to the named file.
  void RunWrite(const std::string& name, const std::string& content) {
    // A write runs the other way round from a read: the target variable supplies the content and
    // the source variable supplies the file name. The last check holds for refused writes too, so
    // the content variable must come through unaltered either way.
    SetStringVariableById(Variables, S, nullptr, content);
    SetStringVariableById(Variables, S + 1, nullptr, name);
    command.Arguments = {122, S, WRITE | 1, S + 1};
    interp.currentCommand = &command;
    EXPECT_EQ(CommandStringOperation(interp), COMMAND_CONTINUE);
    EXPECT_EQ(GetStringVariableById(Variables, S), content);
  }

  // The archive "Arc.zark" holding "packed.txt" ("pk"), read as the folder "Arc".
  bool WritePackedFolder() {
    // Archives are found by folder name plus extension: with "zark" set, the name "Arc/packed.txt"
    // is answered from Arc.zark although no folder Arc exists. A false result means the archive
    // was not written, so callers assert on it.
    ViRer::SetUseArchiveFlag(1);
    ViRer::SetArchiveFileExtension("zark");
    ViRer::SetArchiveKeyText("");
    return WriteBytesToFile(game.Dir() + "/Arc.zark", BuildArchive({{"packed.txt", {'p', 'k'}}}, {}));
  }

  // Declared first, so it is built before the other members and destroyed after them.
  SandboxGameFolder game;
  EventInterpreter interp;
  EventCommand command;
  std::string savedData_;
};

// The two defaulted fields let most rows give only name, source and expected text. argument4 is
// passed on as the command's fifth argument, and encodingMode is set before each read.
struct ReadCase {
  const char* name;
  std::string source, expected;
  int32_t argument4 = 0;
  int32_t encodingMode = -1;
};

TEST_F(FileOperations, ReadsGiveTheFileTextInUtf8) {
  game.Write("plain.txt", "hello");
  game.Write("sjis.txt", "\x82\xA0\x82\xA2");
  game.Write("bom.txt", "\xEF\xBB\xBF\xE3\x81\x82");
  // The explicit length keeps the zero byte and the "cd" after it. Built from the bare literal,
  // the string would end at "ab" and the row would prove nothing.
  game.Write("zero.txt", std::string("ab\0cd", 5));
  game.Write("crlf.txt", "a\r\nb");
  game.Write("Data/BasicData/Game.dat", "settings");
  ASSERT_TRUE(WritePackedFolder());
  const ReadCase cases[] = {
      {"plain", "plain.txt", "hello"},
      {"missing", "missing.txt", "<NoFile>"},
      {"Shift-JIS converted", "sjis.txt", "\xE3\x81\x82\xE3\x81\x84"},
      {"byte-order mark dropped", "bom.txt", "\xE3\x81\x82"},
      {"up to the zero byte", "zero.txt", "ab"},
      {"line breaks (the store's expansion drops the CR)", "crlf.txt", "a\nb"},
      {"archived", "Arc/packed.txt", "pk"},
      {"a data file read", "Data/BasicData/Game.dat", "settings"},
      {"texts in the code page", "sjis.txt", "\xE3\x81\x82\xE3\x81\x84", 0, 0},
      {"asked to convert", "plain.txt", "hello", 1},
      {"an unknown keyword is a name", "<<GET_NOTHING>>", "<NoFile>"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for every row, so a mode chosen by one row does not carry over into the next.
    CurrentGameSettings.TextEncodingMode = c.encodingMode;
    EXPECT_EQ(Run(READ, c.source, c.argument4), c.expected);
  }
  // A missing file is answered with the text "<NoFile>" alone; none of these reads raises a
  // report.
  EXPECT_EQ(LastRuntimeError.Count, 0);
}

TEST_F(FileOperations, QueriesAnswerFromTheMapEventsPicturesAndFiles) {
  game.Write("plain.txt", "hello");
  ASSERT_TRUE(WritePackedFolder());
  CurrentMap.TileSetFileNames[0] = "base.png";
  CurrentMap.TileSetFileNames[31] = "auto31.png";
  // Name lookups answer from this index, while number lookups and graphics queries use the event
  // list, so the test fills both by hand.
  CurrentMap.EventNameIndex = {{"door", 7}};
  CommonEventNameMap = {{"shop", 5}};
  CurrentMap.Events.clear();
  CurrentMap.Events.resize(3);
  // Events 0 and 2 share the number 7 on purpose. Looking up 7 must give "door", from the later
  // one, and not "first".
  CurrentMap.Events[0].mapEvent.Id = 7;
  CurrentMap.Events[0].mapEvent.Name = "first";
  // Tile graphics are stored 32 below the number the query shows: 5 is answered as "<TILE>37".
  CurrentMap.Events[0].tileGraphic = 5;
  CurrentMap.Events[1].mapEvent.Id = 2;
  CurrentMap.Events[1].mapEvent.Name = "two";
  CurrentMap.Events[1].graphicName = "two.png";
  CurrentMap.Events[1].overlayChips = {"hat.png", "cape.png"};
  CurrentMap.Events[2].mapEvent.Id = 7;
  CurrentMap.Events[2].mapEvent.Name = "door";
  // The width query counts display columns and skips line breaks: "a" is 1, the hiragana letter 2
  // and the half-width katakana letter 1, which makes 4.
  const std::pair<std::string, std::string> cases[] = {
      {"<<GET_FILE_EXIST>>plain.txt", "1"},
      {"<<GET_FILE_EXIST>>missing.txt", "0"},
      {"<<GET_FILE_EXIST>>Arc/packed.txt", "1"},
      {"<<GET_MAPEVENT_ID_FROM_NAME>>door", "7"},
      {"<<GET_MAPEVENT_ID_FROM_NAME>>window", "<<NotFound>>"},
      {"<<GET_MAPEVENT_NAME_FROM_ID>>7", "door"},  // the last event with the number
      {"<<GET_MAPEVENT_NAME_FROM_ID>>9", "<<NotFound>>"},
      {"<<GET_COMMONEVENT_ID_FROM_NAME>>shop", "5"},
      {"<<GET_COMMONEVENT_ID_FROM_NAME>>inn", "<<NotFound>>"},
      {"<<GET_FILENAME_FROM_PICTURE>>3", "<<NotFound>>"},
      {"<<GET_TILE_FILENAME>>0", "base.png"},
      {"<<GET_TILE_FILENAME>>31", "auto31.png"},
      {"<<GET_TILE_FILENAME>>32", "<<NotFound>>"},
      {"<<GET_TILE_FILENAME>>-1", "<<NotFound>>"},
      {"<<GET_MAPEV_FILENAME>>0", "<TILE>37"},  // by position, not by number
      {"<<GET_MAPEV_FILENAME>>1", "two.png\nhat.png\ncape.png"},
      {"<<GET_MAPEV_FILENAME>>3", "<<NotFound>>"},
      {"<<GET_STRING_WIDTH_COUNT>>a\r\n\xE3\x81\x82\n\xEF\xBD\xB1", "4"},
      {"<<GET_STRING_WIDTH_COUNT>>", "0"},
  };
  for (const auto& [source, expected] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(Run(READ, source), expected);
  }
  // The map and the common event names are globals that TearDown does not touch, so they are
  // emptied here for the tests that follow.
  CurrentMap.Clear();
  CommonEventNameMap.clear();
}

TEST_F(FileOperations, SoundTimeQueriesReleaseTheirSounds) {
  AudioClient_SetHeld(1);
  ViRer::SetSoundProcessorCountForTest(1);
  ASSERT_EQ(ViRer::StartSoundSystem(), 0);
  // Half a second of 16-bit mono at 8000 Hz.
  const Bytes wave = WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 8000, 16)), WaveChunk("data", Bytes(8000, 0))});
  // The 8000 data bytes hold 4000 samples of 2 bytes, which at 8000 samples a second last 500 ms,
  // the answer expected below.
  game.Write("se.wav", std::string(wave.begin(), wave.end()));
  const int before = ViRer::HandleTypeManagerTable[ViRer::HANDLETYPE_SOUND].Num;
  EXPECT_EQ(Run(READ, "<<GET_SOUNDTIME>>se.wav"), "500");
  // A query that kept its sound handle would raise the handle count with each call, so the count
  // after a thousand calls must equal the one taken before the first.
  for (int i = 0; i < 1000; ++i) Run(READ, "<<GET_SOUNDTIME>>se.wav");
  EXPECT_EQ(ViRer::HandleTypeManagerTable[ViRer::HANDLETYPE_SOUND].Num, before);
  // A sound that can't be loaded answers "-1", unlike a text read, which answers "<NoFile>".
  EXPECT_EQ(Run(READ, "<<GET_SOUNDTIME>>missing.wav"), "-1");
  // The setup is undone in reverse order: the sound system ends first, then the processor count
  // and the held audio client are reset.
  ViRer::EndSoundSystem();
  ViRer::SetSoundProcessorCountForTest(0);
  AudioClient_SetHeld(0);
}

TEST_F(FileOperations, WritesReplaceTheFileWholeOrReportWhy) {
  game.Write("a.txt", "a file");
  const std::u16string basicData =
      u"【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはできません。";
  const std::u16string outside = u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
  const std::u16string cannotOpen = u"【テキスト出力】 ファイルを出力できませんでした。";
  const std::u16string empty = u"[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。";
  const std::u16string outsideTest = u"[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。";
  const struct {
    const char* name;
    std::string file, content;
    int testPlay;
    std::string expectedBytes;
    std::u16string report;
  } cases[] = {
      {"two lines", "out.txt", "one\ntwo", 0, "one\r\ntwo", u""},
      {"folders made", "sub/deep/out.txt", "x", 0, "x", u""},
      {"replaces", "a.txt", "new", 0, "new", u""},
      {"BasicData .dat", "Data/BasicData/x.dat", "x", 0, "<none>", basicData},
      {"BasicData .project in test play", "basicdata/x.project", "x", 1, "<none>", basicData},
      {"absolute", "/tmp/x.txt", "x", 0, "<none>", outside},
      {"up a folder, quietly", "../x.txt", "x", 0, "<none>", u""},
      {"up a folder in test play", "../x.txt", "x", 1, "<none>", outsideTest},
      {"empty name in test play", "", "x", 1, "<none>", empty},
      {"empty name", "", "x", 0, "<none>", cannotOpen},
      {"a file as folder", "a.txt/b.txt", "x", 0, "<none>", cannotOpen},
      {"the program file", ProgramFileName(), "x", 0, "<none>", outside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing before each row makes the report count below belong to that row alone.
    ClearDataReports();
    TestPlay = c.testPlay;
    RunWrite(c.file, c.content);
    // Only names inside the game folder can be read back through the sandbox. The empty, absolute
    // and parent-folder names are skipped here, and the parent one is checked on disk after the
    // loop.
    if (!c.file.empty() && c.file[0] != '/' && c.file[0] != '.') {
      EXPECT_EQ(game.Read(c.file), c.expectedBytes);
    }
    // No neighbour with the added ".tmp" may remain, whether the write succeeded or was refused.
    EXPECT_FALSE(game.Exists(c.file + ".tmp"));
    EXPECT_EQ(LastRuntimeError.Count, c.report.empty() ? 0 : 1);
    if (!c.report.empty()) {
      EXPECT_EQ(LastRuntimeError.Text1, GetMessageTextUtf8(c.report));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(game.Dir() + "/../x.txt"));
  // In mode 0 a write converts from UTF-8 to the code page, the reverse of the read: the three
  // bytes E3 81 82 become 82 A0.
  CurrentGameSettings.TextEncodingMode = 0;
  RunWrite("sjis.txt", "\xE3\x81\x82");
  EXPECT_EQ(game.Read("sjis.txt"), "\x82\xA0");
}

TEST_F(FileOperations, FolderListsNameEveryEntryOnce) {
  std::filesystem::create_directory(game.Dir() + "/empty");
  // b.txt is written before a.txt, yet the list must give a.txt first. The folder c appears by
  // name only, without its inner.txt.
  game.Write("list/b.txt", "");
  game.Write("list/a.txt", "");
  game.Write("list/c/inner.txt", "");
  game.Write("plain.txt", "");
  // The working directory belongs to the whole process, so a listing that moved it would change
  // what later relative names refer to.
  const auto before = std::filesystem::current_path();
  const std::pair<std::string, std::string> cases[] = {
      {"empty", ""},
      {"list", "a.txt\nb.txt\nc"},
      {"list/c", "inner.txt"},
      {"plain.txt", "<<ERROR>>"},
      {"nothere", kUnchanged},
  };
  for (const auto& [folder, expected] : cases) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(Run(LIST, folder), expected);
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(LastRuntimeError.Count, 1);  // the missing folder, in every mode
  EXPECT_EQ(LastRuntimeError.Text1, GetMessageTextUtf8(u"【文字列操作】指定されたフォルダが存在しません。"));
  // An empty name lists the game folder itself. Searching for "list" between two line breaks
  // demands a whole entry with neighbours on both sides, which "empty" and "plain.txt" provide in
  // name order.
  const std::string whole = Run(LIST, "");
  EXPECT_NE(whole.find("plain.txt"), std::string::npos);
  EXPECT_NE(whole.find("\nlist\n"), std::string::npos);
}

TEST_F(FileOperations, Base64HoldsEveryByte) {
  game.Write("plain.txt", "hello");
  // A text read of these five bytes stops at the zero. Base64 must carry them all: 61 62 00 gives
  // "YWIA" and 63 64 gives "Y2Q=".
  game.Write("zero.txt", std::string("ab\0cd", 5));
  EXPECT_EQ(Run(BASE64, "plain.txt"), "aGVsbG8=");
  EXPECT_EQ(Run(BASE64, "zero.txt"), "YWIAY2Q=");
  EXPECT_EQ(Run(BASE64, "missing.txt"), "<NoFile>");
}

// Every operation that takes a name, with names that lead out of the game
// folder or at the files the game runs from: nothing outside is read,
// written or listed, and no protected file is replaced.
TEST_F(FileOperations, HostileNamesReachNothingOutside) {
  // Puts a file with the running program's name into the sandbox, so that the protected name
  // exists there and a replacement would show.
  game.Write(ProgramFileName(), "program");
  game.Write("Data/BasicData/x.dat", "data");
  const std::string absolute = game.OutsideFile();
  const std::string names[] = {"..",          "../secret.txt", "/a/b", absolute,         "C:x", "out/secret.txt",
                               "out/folder",  "outfile",       "out",  ProgramFileName(), "Data/BasicData/x.dat"};
  const std::vector<std::string> outside = game.OutsideSnapshot();
  // The secret would not be recognised in encoded form by a plain search, so the Base64 results
  // are compared with its encoding.
  const std::string secret64 = Base64Encode(SandboxGameFolder::OUTSIDE_SECRET, 14);
  for (int testPlay : {0, 1}) {
    TestPlay = testPlay;
    for (const std::string& name : names) {
      SCOPED_TRACE(name + (testPlay ? " in test play" : ""));
      // These two names do lie in the game folder, so an existence query may answer "1" for them.
      // For the others a "1" would reveal a file outside.
      const bool inside = name == ProgramFileName() || name == "Data/BasicData/x.dat";
      for (const std::string query : {"", "<<GET_FILE_EXIST>>", "<<GET_SOUNDTIME>>"}) {
        const std::string read = Run(READ, query + name);
        EXPECT_EQ(read.find(SandboxGameFolder::OUTSIDE_SECRET), std::string::npos);
        if (!inside && !query.empty()) {
          EXPECT_NE(read, "1");
        }
      }
      EXPECT_NE(Run(BASE64, name), secret64);
      const std::string list = Run(LIST, name);
      EXPECT_EQ(list.find("secret.txt"), std::string::npos);
      EXPECT_EQ(list.find("folder"), std::string::npos);
    }
  }
  // The writes last: one may replace a link of the game folder by a file.
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    RunWrite(name, "written");
    RunWrite(name + "/new.txt", "written");
  }
  // Comparing snapshots catches any change the snapshot records outside, not just a changed secret
  // file.
  EXPECT_EQ(game.OutsideSnapshot(), outside);
  EXPECT_EQ(game.Read(ProgramFileName()), "program");
  EXPECT_EQ(game.Read("Data/BasicData/x.dat"), "data");
}

}  // namespace
