/*
 * Checks that game files read back the same from plain folders and from archives that stand in for
 * a folder, through file handles, streams and folder searches. The fixture gives its tests an
 * empty folder under the temp directory and sets the archive options before each one, because
 * those options are global and tests change them. A test lays out plain files or built archives
 * there, reads them by path and compares the result with what it wrote. Two further tests cover
 * memory streams and path joining and need neither the folder nor the options.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/Windows/VrFileWin.h"
#include "Source/Library/Main/VrMemory.h"
#include "tools/ArchiveWriter.h"

using namespace ViRer;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }

// An ASCII path as wide text.
std::u16string Utf8ToWideForTest(const std::string& path) { return std::u16string(path.begin(), path.end()); }

Bytes Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng() % 7);  // packs well, not trivially
  return v;
}

// The game data folder of the tests, relative to "Data".
const std::map<std::string, Bytes>& GameFiles() {
  static const std::map<std::string, Bytes> files = {
      {"BasicData/Game.dat", Text("basic settings")},  {"BasicData/Empty.dat", {}},
      {"Picture/顔グラ/主人公Ａ.png", Noise(3000, 1)}, {"Picture/Big.bin", Noise(2 << 20, 2)},
      {"Map/Sub/Deep/Map001.mps", Text("map 1")},
  };
  return files;
}

// How a test writes a path the game data name: mixed case and backslashes.
std::string Windowsish(const std::string& path) {
  std::string out;
  bool upper = false;
  for (char c : path) {
    if (c == '/') c = '\\';
    // The toggle sits behind &&, so only lower-case ASCII letters flip it: every second one is
    // raised, and Data/BasicData becomes DAtA\BaSiCDaTa. Bytes of multi-byte UTF-8 characters fall
    // outside a to z and pass unchanged.
    if (c >= 'a' && c <= 'z' && (upper = !upper)) c = static_cast<char>(c - 'a' + 'A');
    out += c;
  }
  return out;
}

class VrFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectNarrowCharCode(65001);
    root = fs::temp_directory_path() / ("vrfile_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    SetUseArchiveFlag(1);
    SetArchiveFileExtension("zark");
    SetArchiveKeyText("");
    SetArchivePriorityFlag(0);
  }
  void TearDown() override {
    TerminateFileSystem();
    fs::remove_all(root);
  }

  std::string P(const std::string& rel) const { return (root / rel).string(); }

  void WriteFile(const std::string& rel, const Bytes& data) {
    fs::create_directories((root / rel).parent_path());
    // ASSERT_TRUE returns only from this helper, so a failed write marks the test as failed while
    // the caller runs on.
    ASSERT_TRUE(WriteBytesToFile(P(rel), data));
  }
  void WritePlainGame() {
    for (const auto& [name, data] : GameFiles()) WriteFile("Data/" + name, data);
  }
  // Member names are relative to the folder the archive replaces: under the prefix Map/Sub/, the
  // file Map/Sub/Deep/Map001.mps becomes Deep/Map001.mps.
  static std::vector<ArchiveMember> MembersUnder(const std::string& prefix) {
    std::vector<ArchiveMember> members;
    for (const auto& [name, data] : GameFiles()) {
      if (name.rfind(prefix, 0) == 0) members.push_back({name.substr(prefix.size()), data, false});
    }
    return members;
  }

  // The whole file through a File handle, or "<none>".
  Bytes ReadAll(const std::string& path) {
    const int handle = OpenFileHandle(path.c_str(), 0);
    if (handle == 0) return Text("<none>");
    const LONGLONG size = GetFileSizeByName(path.c_str());
    // One spare byte keeps data() non-null for an empty file; the resize below drops it again.
    Bytes out(static_cast<size_t>(size < 0 ? 0 : size) + 1, 0);
    EXPECT_EQ(ReadFileHandle(out.data(), static_cast<int>(size), handle), size);
    EXPECT_EQ(CloseFileHandle(handle), 0);
    out.resize(static_cast<size_t>(size));
    return out;
  }

  // Only the part below the root is altered, so the look-up must ignore case and accept
  // backslashes for each folder and file name, on disk as well as in archives.
  void ExpectEveryFileReadable(const char* what) {
    for (const auto& [name, data] : GameFiles()) {
      EXPECT_EQ(ReadAll(P(Windowsish("Data/" + name))), data) << what << ": " << name;
    }
  }

  fs::path root;
};

}  // namespace

TEST_F(VrFileTest, ReadsThePlainFolder) {
  WritePlainGame();
  ExpectEveryFileReadable("plain");
  EXPECT_EQ(OpenFileHandle(P("Data/BasicData/Missing.dat").c_str(), 0), 0);
  EXPECT_EQ(GetFileSizeByName(P("Data/BasicData/Missing.dat").c_str()), -1);
}

TEST_F(VrFileTest, ReadsArchivesOfEveryLayoutAndOption) {
  struct Case {
    const char* what;
    bool compress, keyed;
    std::string key;
  };
  const Case cases[] = {{"stored", false, false, ""},
                        {"packed", true, false, ""},
                        {"stored keyed", false, true, "鍵テキスト"},
                        {"packed keyed", true, true, "another key"},
                        {"default key", true, true, ""}};
  for (const Case& c : cases) {
    ArchiveWriterOptions options;
    options.Compress = c.compress;
    options.Keyed = c.keyed;
    options.KeyText = c.key;
    // The reading key must match the one the archive is written with, so it is set before either
    // layout of the case is opened.
    SetArchiveKeyText(c.key.c_str());
    // One archive for the whole folder.
    fs::remove_all(root);
    WriteFile("Data.zark", BuildArchive(MembersUnder(""), options));
    ExpectEveryFileReadable(c.what);
    // Later archives reuse these paths with other bytes, so the file system is shut down before
    // the folder is replaced. The archive flag, the extension and the key are not set again here,
    // so the second layout depends on them surviving the shutdown.
    TerminateFileSystem();
    // One archive per subfolder, at different depths.
    fs::remove_all(root);
    WriteFile("Data/BasicData.zark", BuildArchive(MembersUnder("BasicData/"), options));
    WriteFile("Data/Picture.zark", BuildArchive(MembersUnder("Picture/"), options));
    WriteFile("Data/Map/Sub.zark", BuildArchive(MembersUnder("Map/Sub/"), options));
    ExpectEveryFileReadable(c.what);
    TerminateFileSystem();
  }
}

TEST_F(VrFileTest, ArchivesAreIgnoredWhenArchiveUseIsOff) {
  WriteFile("Data.zark", BuildArchive(MembersUnder(""), {}));
  SetUseArchiveFlag(0);
  EXPECT_EQ(OpenFileHandle(P("Data/BasicData/Game.dat").c_str(), 0), 0);
}

TEST_F(VrFileTest, PriorityChoosesBetweenPlainFileAndArchive) {
  // Both copies share one path but differ in content, so the text read tells which side was used.
  // Flag 0 tries the archive first, 1 the plain file, and a change takes effect on the next open
  // without a restart of the file system.
  WriteFile("Data/BasicData/Game.dat", Text("plain"));
  WriteFile("Data.zark", BuildArchive({{"BasicData/Game.dat", Text("archived"), false}}, {}));
  const std::string path = P("Data/BasicData/Game.dat");
  SetArchivePriorityFlag(0);
  EXPECT_EQ(ReadAll(path), Text("archived"));
  SetArchivePriorityFlag(1);
  EXPECT_EQ(ReadAll(path), Text("plain"));
  // Each side still serves what only it has.
  WriteFile("Data/OnlyPlain.txt", Text("p"));
  EXPECT_EQ(ReadAll(P("Data/OnlyPlain.txt")), Text("p"));
  SetArchivePriorityFlag(0);
  EXPECT_EQ(ReadAll(P("Data/OnlyPlain.txt")), Text("p"));
}

TEST_F(VrFileTest, StreamsSeekAndReadInsideKeyedMembers) {
  const Bytes big = GameFiles().at("Picture/Big.bin");
  ArchiveWriterOptions options;
  options.Keyed = true;
  WriteFile("Data.zark", BuildArchive({{"Big.bin", big, false}}, options));
  WriteFile("Plain.bin", big);
  for (const char* rel : {"Data/Big.bin", "Plain.bin"}) {
    for (int thread : {0, 1}) {
      const DWORD_PTR s = FileStream_Open(P(rel).c_str(), 0, 1, thread);
      ASSERT_NE(s, 0u) << rel;
      EXPECT_EQ(FileStream_IsArchived(s), rel[0] == 'D' ? 1 : 0);
      Bytes part(1000);
      // Keyed bytes must come out right from a position in the middle of the member. The 1000
      // bytes read from 12345 leave the stream at 13345.
      ASSERT_EQ(FileStream_Seek(s, 12345, 0), 0);
      EXPECT_EQ(FileStream_Read(part.data(), 1, part.size(), s), part.size());
      EXPECT_TRUE(std::equal(part.begin(), part.end(), big.begin() + 12345)) << rel;
      EXPECT_EQ(FileStream_Tell(s), 13345);
      // Items: 3-byte items from 7 bytes before the end give 2 items.
      FileStream_Seek(s, -7, 2);
      EXPECT_EQ(FileStream_Read(part.data(), 3, 10, s), 2u);
      // Index 6 is the seventh byte: the two counted items fill indexes 0 to 5, and the cut-off
      // third item is still copied though not counted.
      EXPECT_EQ(part[6], big[big.size() - 1]);
      EXPECT_EQ(FileStream_Eof(s), 1);
      EXPECT_EQ(FileStream_Close(s), 0);
    }
  }
}

// LZ bombs as archive members: an 18-byte pack that unpacks to nearly
// 4 GiB, and one of 8 MiB read under a limit of 1 MiB.  Under the allocation
// cap of the test, opening them asks for nothing near their size: the
// reader's limit refuses them before the unpacked size is allocated.  A
// member within the limit opens and reads whole.
TEST_F(VrFileTest, APackedMemberLargerThanTheReadersLimitIsRefusedBeforeItsSizeIsAllocated) {
  // kHuge is 4294966782, which is 514 bytes short of 4 GiB and still fits an unsigned 32-bit size.
  constexpr uint32_t kHuge = 0xFFFFFF00u - 258, kSmall = 8u << 20;
  ArchiveWriterOptions bombs;
  bombs.StoredPacks = {{"MapChip/Basic.png", LzBombPack(kHuge)}, {"MapChip/Small.png", LzBombPack(kSmall)}};
  WriteFile("Data.zark", BuildArchive({{"MapChip/Basic.png", {}, false}, {"MapChip/Small.png", {}, false}}, bombs));
  static size_t largest = 0, cap = 0;
  const auto capped = [](size_t limit) {
    largest = 0;
    cap = limit;
    // The size is recorded before it is compared with the cap, so a request that the cap turns
    // down still shows in largest.
    SetTrackedMemoryRequestHook([](size_t size) {
      largest = size > largest ? size : largest;
      return size <= cap;
    });
  };
  capped(64u << 20);
  EXPECT_EQ(FileStream_Open(P("Data/MapChip/Basic.png").c_str(), 0, 1, 0), 0u);
  const std::u16string small = Utf8ToWideForTest(P("Data/MapChip/Small.png"));
  // The 8 MiB member would pass the 64 MiB cap, so its refusal has to come from the 1 MiB limit.
  EXPECT_EQ(FileStream_OpenWithin(small.c_str(), 1u << 20), 0u);
  EXPECT_LT(largest, size_t{64} << 10);
  EXPECT_EQ(GetFileUnpackLimit(), FILE_UNPACK_LIMIT_DEFAULT);  // restored after the open

  // A size equal to the limit is still accepted. The check on largest leaves room for one byte
  // beyond the unpacked size.
  const DWORD_PTR s = FileStream_OpenWithin(small.c_str(), kSmall);
  ASSERT_NE(s, 0u);
  EXPECT_LE(largest, size_t{kSmall} + 1);
  Bytes tail(16);
  FileStream_Seek(s, -16, 2);
  EXPECT_EQ(FileStream_Read(tail.data(), 1, tail.size(), s), tail.size());
  EXPECT_EQ(tail, Bytes(16, 'A'));
  FileStream_Close(s);
  SetTrackedMemoryRequestHook(nullptr);
}

TEST_F(VrFileTest, FindListsPlainAndArchivedNamesOnce) {
  WriteFile("Data/Picture/a.png", Text("plain a"));
  WriteFile("Data/Picture/plain.png", Text("p"));
  WriteFile("Data/Picture.zark", BuildArchive({{"A.PNG", Text("archived a"), false},
                                               {"顔.png", Text("f"), false},
                                               {"note.txt", Text("n"), false},
                                               {"Sub", {}, true},
                                               {"Sub/x.png", {}, false}},
                                              {}));
  FILEINFOW info;
  std::vector<std::u16string> names;
  const DWORD_PTR find = FileStream_FindFirst(P("Data\\picture\\*.png").c_str(), &info);
  ASSERT_NE(find, FILE_FIND_NONE);
  // FindFirst already fills info with the first match, so the name is taken before FindNext is
  // asked. FindNext returns 0 as long as it has another entry.
  do {
    names.emplace_back(info.Name);
  } while (FileStream_FindNext(find, &info) == 0);
  EXPECT_EQ(FileStream_FindClose(find), 0);
  // Archive first (priority 0): its "A.PNG" hides the plain "a.png".
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A.PNG", u"顔.png", u"plain.png"}));
  EXPECT_EQ(FileStream_FindFirst(P("Data/Picture/*.bmp").c_str(), &info), FILE_FIND_NONE);
  // A single name and a folder in an archive.
  const DWORD_PTR one = FileStream_FindFirst(P("Data/Picture/Sub").c_str(), &info);
  ASSERT_NE(one, FILE_FIND_NONE);
  EXPECT_EQ(info.DirFlag, 1);
  FileStream_FindClose(one);
}

TEST_F(VrFileTest, FindSeesIntoAnArchiveWithoutItsFolder) {
  WriteFile("Data.zark", BuildArchive({{"BasicData", {}, true},
                                       {"BasicData/Game.dat", Text("g"), false},
                                       {"BasicData/Sub/Other.dat", Text("o"), false}},
                                      {}));
  FILEINFOW info;
  // No Data folder exists on disk, so the path and the pattern are resolved inside the archive,
  // without regard to case.
  const DWORD_PTR find = FileStream_FindFirst(P("data/basicdata/*.DAT").c_str(), &info);
  ASSERT_NE(find, FILE_FIND_NONE);
  EXPECT_EQ(std::u16string(info.Name), u"Game.dat");
  EXPECT_EQ(info.Size, 1);
  EXPECT_EQ(info.DirFlag, 0);
  EXPECT_EQ(FileStream_FindNext(find, &info), -1);  // Sub/Other.dat is one level deeper
  FileStream_FindClose(find);
  // A folder member is no file.
  EXPECT_EQ(OpenFileHandle(P("Data/BasicData").c_str(), 0), 0);
}

TEST_F(VrFileTest, PreloadedArchiveOutlivesItsFile) {
  WriteFile("Data.zark", BuildArchive(MembersUnder(""), {}));
  ASSERT_EQ(PreloadArchiveFile(P("Data.zark").c_str(), 0), 0);
  // With the file gone from disk, the reads below can only be served from the preloaded copy.
  fs::remove(root / "Data.zark");
  ExpectEveryFileReadable("preloaded");
  // A stream opened before the release keeps its bytes.
  const DWORD_PTR s = FileStream_Open(P("Data/BasicData/Game.dat").c_str(), 0, 1, 0);
  ASSERT_NE(s, 0u);
  EXPECT_EQ(ReleasePreloadedArchive(P("Data.zark").c_str()), 0);
  char buffer[32] = {};
  EXPECT_EQ(FileStream_Read(buffer, 1, sizeof(buffer), s), 14u);
  EXPECT_STREQ(buffer, "basic settings");
  FileStream_Close(s);
  // After the release the path leads nowhere, because the archive file was deleted as well. A
  // second release finds nothing and returns -1.
  EXPECT_EQ(OpenFileHandle(P("Data/BasicData/Game.dat").c_str(), 0), 0);
  EXPECT_EQ(ReleasePreloadedArchive(P("Data.zark").c_str()), -1);
}

TEST_F(VrFileTest, DamagedArchiveFallsBackToThePlainFile) {
  auto image = BuildArchive(MembersUnder(""), {});
  // Losing the last 3 bytes makes the whole archive unusable. Priority 0 would prefer it, yet
  // Game.dat comes from disk, and Big.bin, which exists only in the archive, cannot be opened.
  image.resize(image.size() - 3);
  WriteFile("Data.zark", image);
  WriteFile("Data/BasicData/Game.dat", Text("plain"));
  EXPECT_EQ(ReadAll(P("Data/BasicData/Game.dat")), Text("plain"));
  EXPECT_EQ(OpenFileHandle(P("Data/Picture/Big.bin").c_str(), 0), 0);
}

TEST(VrFileMemStream, ReadsItemsAndThePartialLastItem) {
  const char data[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // The stream reads the caller's block in place, as the DataBuffer comparison below shows, so the
  // block must outlive the stream.
  const DWORD_PTR m = OpenMemStream(data, sizeof(data));
  ASSERT_NE(m, 0u);
  const StreamAccessFunctions f = GetMemStreamFunctions();
  char out[16] = {};
  EXPECT_EQ(f.Read(out, 4, 2, m), 2u);
  EXPECT_EQ(f.Tell(m), 8);
  // Two bytes left for a 4-byte item: copied, reported as one item.
  EXPECT_EQ(f.Read(out, 4, 1, m), 1u);
  EXPECT_EQ(std::string(out, 2), "89");
  // The read that uses up the last bytes leaves the end flag clear; the next one, which finds
  // nothing, sets it.
  EXPECT_EQ(f.Eof(m), 0);
  EXPECT_EQ(f.Read(out, 1, 1, m), 0u);
  EXPECT_EQ(f.Eof(m), 1);
  // Seeks clamp to the block and clear the end flag.
  EXPECT_EQ(f.Seek(m, -100, 1), 0);
  EXPECT_EQ(f.Tell(m), 0);
  EXPECT_EQ(f.Eof(m), 0);
  EXPECT_EQ(f.Seek(m, 100, 0), 0);
  EXPECT_EQ(f.Tell(m), 10);
  EXPECT_EQ(f.Seek(m, -3, 2), 0);
  // With item size 1 a cut-off read shows as fewer items.
  EXPECT_EQ(f.Read(out, 1, 5, m), 3u);
  EXPECT_EQ(f.IdleCheck(m), 1);
  EXPECT_EQ(reinterpret_cast<MEMSTREAMDATA*>(m)->DataBuffer, reinterpret_cast<const BYTE*>(data));
  EXPECT_EQ(f.Close(m), 0);
}

TEST(VrFilePath, ConvertToFullPath) {
  struct Case {
    const char16_t* path;
    const char16_t* base;
    const char16_t* expected;
  };
  // In the second case the single dot is dropped and b is cancelled by the double dot after it.
  // The third climbs three levels from a base two deep and stops at the root. An absolute path
  // ignores the base and loses doubled and trailing slashes.
  const Case cases[] = {
      {u"a/b.txt", u"/game", u"/game/a/b.txt"},
      {u"a\\.\\b\\..\\c.txt", u"/game/", u"/game/a/c.txt"},
      {u"../../../x", u"/game/data", u"/x"},
      {u"/abs//path/", u"/ignored", u"/abs/path"},
      {u"データ/絵.png", u"/ゲーム", u"/ゲーム/データ/絵.png"},
  };
  for (const Case& c : cases) {
    WCHAR out[256];
    ASSERT_GE(ConvertToFullPath(c.path, out, 256, c.base), 0);
    EXPECT_EQ(std::u16string(out), std::u16string(c.expected));
  }
  // The result /x/abcdef needs 9 characters and a terminator, so the call reports -1 instead of
  // cutting it short.
  WCHAR small[4];
  EXPECT_EQ(ConvertToFullPath(u"abcdef", small, 4, u"/x"), -1);
}

TEST_F(VrFileTest, WriteOnlyTempAndDelete) {
  const std::string path = P("out.bin");
  WriteFile("out.bin", Text("old contents"));
  // Opening discards the old contents: the text read back is exactly the three new bytes, with no
  // rest of the longer text.
  HANDLE file = WriteOnlyFileOpen(path.c_str());
  ASSERT_NE(file, nullptr);
  DWORD written = 0;
  EXPECT_EQ(WriteOnlyFileWrite(file, "new", 3, &written), 0);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(WriteOnlyFileClose(file), 0);
  EXPECT_EQ(ReadAll(path), Text("new"));
  EXPECT_EQ(DeleteFileByName(path.c_str()), 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(DeleteFileByName(path.c_str()), 0);  // missing is no error

  WCHAR temp[512];
  HANDLE t = CreateTempFile(temp, sizeof(temp), u"wav");
  ASSERT_NE(t, nullptr);
  WriteOnlyFileClose(t);
  const std::u16string name(temp);
  EXPECT_NE(name.find(u"/tmp"), std::u16string::npos);
  EXPECT_EQ(name.substr(name.size() - 4), u".wav");
  EXPECT_EQ(WinFile_Exists(temp), 1);
  // The temporary file lies outside the fixture's folder, so TearDown would not remove it.
  EXPECT_EQ(DeleteFileByName(temp), 0);
}
