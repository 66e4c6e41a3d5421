/*
 * Checks the choice of default faces, the cache of font handles, the face slots and the icon list
 * against real platform fonts and real PNG files. The fixtures reset the global settings, cache
 * and screen records before each test, and the tests then set setting bytes or texts and call the
 * setup functions again to see the globals change. Faces must be set up before handles are asked
 * for, since handles are made from a face slot. The icon tests add a temporary data folder and
 * tell loaded images apart by their widths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/PngFixtures.h"
#include "tests/fixtures/ReportCapture.h"

#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/Windows/VrFontWin.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/IconList.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/EngineGlobals.h"

namespace {

class FontFaces : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ReportInterpreterError = &RecordReport;
    ClearDataReports();
    CurrentGameSettings = GameSettings{};
    // Gives indexes 0 to 9 an empty text, so that the tests can assign Texts[4] and Texts[5]
    // directly.
    CurrentGameSettings.Texts.assign(10, "");
    FontHandleCache = FontHandleCacheRecord{};
    ScreenState = ScreenStateRecord{};
  }
  void TearDown() override {
    // The cached handles are released while the base fixture is still set up.
    ClearFontCache();
    GraphicsDeviceTest::TearDown();
  }
  static bool Installed(const char* face) { return ViRer::IsFontFaceInstalled(face, -1) > 0; }
};

TEST_F(FontFaces, DefaultFaceByLanguage) {
  // The candidates' rule run against the platform's own answer.
  auto expected = [](std::vector<const char*> faces) {
    std::string face = faces[0];
    // Moves on only while the face held so far is not installed, so the last candidate is returned
    // without being checked itself.
    for (size_t i = 1; i < faces.size(); ++i)
      if (!Installed(face.c_str())) face = faces[i];
    return face;
  };
  // The list for 2 names its first face again at the end, so that face is also the result when
  // none of the three is installed. The case for 6 has to stay last, because the check after the
  // loop expects its face to be still in place.
  const std::pair<int, std::string> cases[] = {
      {101, expected({"Meiryo", "MS UI Gothic"})},
      {static_cast<uint8_t>(-3), expected({"Meiryo", "MS UI Gothic"})},
      {2, expected({"Malgun Gothic", "Batang", "Gulim", "Malgun Gothic"})},
      {6, expected({"Segoe UI", "Times New Roman", "MS Serif", "Arial"})},
  };
  for (const auto& [language, face] : cases) {
    CurrentGameSettings.SettingBytes[17] = static_cast<uint8_t>(language);
    SetupLanguageFonts();
    EXPECT_EQ(FontHandleCache.DefaultFace, face) << language;
    EXPECT_EQ(FontHandleCache.Faces[2], face);
    EXPECT_EQ(ScreenState.InputFieldFace, face);
  }
  // Beyond the table the face so far stays.
  CurrentGameSettings.SettingBytes[17] = 9;
  // With language 9 only the text changes: Texts[4] names the face of slot 1, while the default
  // face remains the one chosen for language 6.
  CurrentGameSettings.Texts[4] = "Own Face";
  SetupLanguageFonts();
  EXPECT_EQ(FontHandleCache.DefaultFace, expected({"Segoe UI", "Times New Roman", "MS Serif", "Arial"}));
  EXPECT_EQ(FontHandleCache.Faces[1], "Own Face");
}

TEST_F(FontFaces, FontModesSetTypesScaleAndHalf) {
  CurrentGameSettings.SettingBytes[14] = 2;
  SetupLanguageFonts();
  EXPECT_EQ(FontHandleCache.FontScale, 200);
  EXPECT_EQ(FontHandleCache.DefaultHalf, 0);
  EXPECT_EQ(FontHandleCache.NormalFontType, 0);
  CurrentGameSettings.SettingBytes[14] = 0;
  SetupLanguageFonts();
  EXPECT_EQ(FontHandleCache.FontScale, 100);
  EXPECT_EQ(FontHandleCache.DefaultHalf, 1);
  EXPECT_EQ(FontHandleCache.EdgeFontType, 35);
  // Going back to mode 2 leaves DefaultHalf at the 1 that mode 0 set. The 0 seen at the start
  // therefore belongs to the fresh record, and the order of the three setups matters.
  CurrentGameSettings.SettingBytes[14] = 2;
  SetupLanguageFonts();
  EXPECT_EQ(FontHandleCache.DefaultHalf, 1);
}

TEST_F(FontFaces, HandlesAreMadeOnceAndClearedAfterFiftyOne) {
  SetupLanguageFonts();
  GetCachedFontHandle(0, 16, 5, 0, 0);
  // The lookup takes no counterpart of the third argument, 5; it finds a handle by face slot, size
  // and the last two values.
  const int32_t first = CachedFontHandle(0, 16, 0, 0);
  EXPECT_GT(first, 0);
  GetCachedFontHandle(0, 16, 5, 0, 0);
  EXPECT_EQ(CachedFontHandle(0, 16, 0, 0), first);
  EXPECT_EQ(FontHandleCache.CreatedCount, 1);
  GetCachedFontHandle(1, 40, 5, 2, 1);
  EXPECT_GT(CachedFontHandle(1, 40, 2, 1), 0);
  // The last value is part of the key: the same face and size with 0 instead of 1 has no handle
  // yet.
  EXPECT_EQ(CachedFontHandle(1, 40, 2, 0), 0);
  GetCachedFontHandle(1, 600, 5, 0, 1);  // past the table: it grows
  // Index 600 must exist in the table, hence at least 601 entries.
  EXPECT_GE(FontHandleCache.HandleTables[20 + 1].size(), 601u);
  // A face that cannot be made is reported once per face and size.
  const int reports = LastRuntimeError.Count;
  GetCachedFontHandle(1, 600, 5, 0, 1);
  EXPECT_LE(LastRuntimeError.Count, reports + 1);
  // Each new size is a new key, so the loop makes handles until the count is one past the limit.
  for (int size = 1; FontHandleCache.CreatedCount <= FONT_CACHE_CREATION_LIMIT; ++size)
    GetCachedFontHandle(2, size, 5, 0, 0);
  // The clearing comes before the lookup: size 16 was cached already, yet it is made anew and is
  // the only handle counted. The other slots' handles are gone, and a lookup alone gives 0 without
  // making one.
  GetCachedFontHandle(0, 16, 5, 0, 0);
  EXPECT_EQ(FontHandleCache.CreatedCount, 1);
  EXPECT_GT(CachedFontHandle(0, 16, 0, 0), 0);
  EXPECT_EQ(CachedFontHandle(2, 3, 0, 0), 0);
  EXPECT_EQ(CachedFontHandle(7, 3, 0, 0), 0);
}

TEST_F(FontFaces, SlotsTakeInstalledFacesOrFallBack) {
  CurrentGameSettings.Texts[5] = "Settings Face";
  SetupLanguageFonts();
  EXPECT_TRUE(SetFontFaceSlot(4, ""));
  EXPECT_EQ(ScreenState.FaceStatus[4], 0);
  EXPECT_EQ(ScreenState.InputFieldFace, FontHandleCache.DefaultFace);
  const char* missing = "No Such Face At All 123";
  // A missing face gives status -1 and the slot falls back to Texts[5], while FaceNames keeps the
  // name that was asked for.
  if (!Installed(missing)) {
    SetFontFaceSlot(2, missing);
    EXPECT_EQ(ScreenState.FaceStatus[2], -1);
    EXPECT_EQ(FontHandleCache.Faces[2], "Settings Face");
    EXPECT_EQ(ScreenState.FaceNames[2], missing);
  }
  if (ViRer::IsFontFaceInstalled(FontHandleCache.DefaultFace.c_str(), 7) > 0) {
    SetFontFaceSlot(1, FontHandleCache.DefaultFace);
    EXPECT_EQ(ScreenState.FaceStatus[1], 1);
    EXPECT_EQ(FontHandleCache.Faces[1], FontHandleCache.DefaultFace);
  }
}

// Icons: a game folder with icon images and, in some cases, the list file.
class Icons : public FontFaces {
 protected:
  void SetUp() override {
    FontFaces::SetUp();
    // The folder has to exist first, because opening an output stream does not create directories.
    std::filesystem::create_directories(dir_.Path("BasicData"));
    DataFolder = AbsoluteDataFolder = dir_.Path("");
  }
  // The width is what identifies an icon later, so each test gives its files different widths.
  void WriteIcon(const std::string& name, int width) {
    PngBytes raw;
    for (int y = 0; y < 2; ++y) {
      // Each PNG row starts with a filter byte, 0 for no filter, followed by four bytes a pixel.
      raw.push_back(0);
      for (int x = 0; x < width; ++x) raw.insert(raw.end(), {9, 9, 9, 255});
    }
    const PngBytes png = BuildPng(width, 2, 8, 6, raw);
    std::ofstream(dir_.Path("BasicData/" + name), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  void WriteList(const std::string& text) {
    std::ofstream(dir_.Path("BasicData/EncodedIconList.xxxxx"), std::ios::binary) << text;
  }
  // Gives -1 beyond the end of the list, which keeps a number without an icon (0) distinct from
  // one the list never reached.
  static int32_t Width(size_t n) { return n < FontHandleCache.IconWidths.size() ? FontHandleCache.IconWidths[n] : -1; }
  static size_t LiveIcons() {
    size_t live = 0;
    for (int32_t h : FontHandleCache.IconHandles) live += h > 0 && ViRer::GetGraphRecord(h, 0) != nullptr;
    return live;
  }

  PngTempDir dir_{"iconlist"};
};

TEST_F(Icons, FolderPatternsTakeThreeAndFourDigitNames) {
  WriteIcon("icon5.png", 3);
  WriteIcon("icon012.png", 4);
  WriteIcon("icon0042.png", 5);
  WriteIcon("icon1234.png", 6);
  WriteIcon("icons.txt", 1);
  LoadIconList();
  EXPECT_EQ(Width(5), 3);
  EXPECT_EQ(Width(12), 4);
  // Found by folder, icon0042.png does not fill 42. The value is 0 and not -1 because icon 1234
  // makes the list longer than that.
  EXPECT_EQ(Width(42), 0);
  EXPECT_EQ(Width(1234), 6);
  // Loading again replaces the icons, so the live ones are still just 5, 12 and 1234.
  LoadIconList();
  EXPECT_EQ(LiveIcons(), 3u);
}

TEST_F(Icons, TheListFileAloneDecides) {
  WriteIcon("icon0005.png", 3);
  WriteIcon("icon0007.png", 4);
  WriteIcon("icon123.png", 5);
  WriteIcon("icon0009.png", 7);
  for (const char* ends : {"\n", "\r\n"}) {
    // Besides the valid names the list holds a path, a blank line, a negative number and a last
    // line without an ending; none of these may stop the reading. A file icon0009.png does exist
    // in BasicData, so a loader that dropped the path part would show width 7.
    WriteList(std::string("icon0005.png") + ends + "icon123.png" + ends + "../icon0009.png" + ends + ends +
              "icon-001.png" + ends + "icon0005.png");
    LoadIconList();
    EXPECT_EQ(Width(5), 3);
    EXPECT_EQ(Width(123), 5);
    EXPECT_EQ(Width(7), 0);      // in the folder but not listed
    EXPECT_EQ(Width(9), 0);      // outside the folder
    EXPECT_EQ(LiveIcons(), 2u);  // the second icon 5 replaced the first
  }
}

}  // namespace
