/*
 * Writes tiny files that hold little more than a font signature and checks how many fonts adding
 * them reports. The list read through GdiFont_AddedFiles outlives a single test, so the fixture
 * empties it first and every test starts from nothing. The last test looks the same functions up
 * by name in the graphics module instead.
 */
#include "platform/gdi/FontResource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/Kernel.h"
#include "platform/module/Module.h"

namespace fs = std::filesystem;

namespace {

class FontResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::current_path() / "fonts";
    fs::create_directories(folder);
    // Removal matches on flags as well as path, so the recorded flags are handed back.
    for (const AddedFontFile& file : GdiFont_AddedFiles())
      RemoveFontResourceExW(Wide(file.path).c_str(), file.flags, nullptr);
  }
  // Widens byte by byte, which is right for ASCII paths.
  static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
  // The temporary stream closes at the end of its statement, so the bytes are on disk before the
  // path is returned.
  std::u16string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Wide((folder / name).string());
  }
  fs::path folder;
};

// A collection gives its count as a big-endian number in bytes 8 to 11: 0, 0, 0, 3 makes three
// fonts.
TEST_F(FontResourceTest, FontCountByFileKind) {
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    int fonts;
  } cases[] = {
      {"a.ttf", {0x00, 0x01, 0x00, 0x00, 0, 9}, 1},
      {"b.otf", {'O', 'T', 'T', 'O', 0, 9}, 1},
      {"c.ttf", {'t', 'r', 'u', 'e'}, 1},
      {"d.ttc", {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 3}, 3},
      {"e.ttc", {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0}, 0},  // an empty collection
      {"f.ttc", {'t', 't', 'c', 'f', 0, 1, 0, 0}, 0},              // header cut short
      {"g.ttf", {0x00, 0x01, 0x00}, 0},
      {"h.ttf", {'w', 'O', 'F', 'F', 0, 1, 0, 0}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddFontResourceExW(Write(c.name, c.bytes).c_str(), FR_PRIVATE, nullptr), c.fonts) << c.name;
  EXPECT_EQ(AddFontResourceExW(Wide((folder / "missing.ttf").string()).c_str(), FR_PRIVATE, nullptr), 0);
  const std::vector<AddedFontFile> added = GdiFont_AddedFiles();
  // Files that yielded 0 leave no entry, so a, b, c and d are listed and d.ttc has index 3.
  ASSERT_EQ(added.size(), 4u);
  EXPECT_EQ(added[0].path, (folder / "a.ttf").string());
  EXPECT_EQ(added[3].path, (folder / "d.ttc").string());
  EXPECT_EQ(added[3].fontCount, 3);
}

TEST_F(FontResourceTest, RelativeNamesFromTheCurrentFolderAndRemovalByFlags) {
  Write("Game.ttf", {0x00, 0x01, 0x00, 0x00});
  char saved[4096] = {};
  ASSERT_NE(GetCurrentDirectoryA(sizeof saved, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.string().c_str()));
  EXPECT_EQ(AddFontResourceExW(u"Game.ttf", FR_PRIVATE, nullptr), 1);
  EXPECT_EQ(AddFontResourceExW(u"Game.ttf", FR_PRIVATE, nullptr), 1);  // each add counts
  ASSERT_EQ(GdiFont_AddedFiles().size(), 2u);
  EXPECT_EQ(GdiFont_AddedFiles()[0].path, (folder / "Game.ttf").string());
  EXPECT_FALSE(RemoveFontResourceExW(u"Game.ttf", 0, nullptr));  // added as private
  EXPECT_TRUE(RemoveFontResourceExW(u"Game.ttf", FR_PRIVATE, nullptr));
  // The entry stores the absolute path, so the second add can be removed by its full name.
  EXPECT_TRUE(RemoveFontResourceExW(Wide((folder / "Game.ttf").string()).c_str(), FR_PRIVATE, nullptr));
  EXPECT_FALSE(RemoveFontResourceExW(u"Game.ttf", FR_PRIVATE, nullptr));
  EXPECT_TRUE(GdiFont_AddedFiles().empty());
  int reserved = 0;
  EXPECT_EQ(AddFontResourceExW(u"Game.ttf", FR_PRIVATE, &reserved), 0);
  EXPECT_EQ(AddFontResourceExW(nullptr, FR_PRIVATE, nullptr), 0);
  SetCurrentDirectoryA(saved);
}

TEST_F(FontResourceTest, EntriesOfTheGraphicsModule) {
  HMODULE gdi = LoadLibraryW(u"GDI32.DLL");
  ASSERT_NE(gdi, nullptr);
  // A lookup by name must give the same address that PlatformModule_Proc gives for the function.
  EXPECT_EQ(GetProcAddress(gdi, "AddFontResourceExW"), PlatformModule_Proc(&AddFontResourceExW));
  EXPECT_EQ(GetProcAddress(gdi, "RemoveFontResourceExW"), PlatformModule_Proc(&RemoveFontResourceExW));
  EXPECT_NE(GetProcAddress(gdi, "CreateDIBSection"), nullptr);  // the module's other entries stay
  FreeLibrary(gdi);
}

}  // namespace
