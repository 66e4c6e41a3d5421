// The picture image cache over stand-in files and graphs: sharing by name
// and division, the division check, release at the next update, reload by
// name in any case, capture graphs that stay the screen state's, movies, and
// the filters' work graphs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ErrorReportHook.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "engine/base/ScreenStateRecord.h"
#include "tests/fixtures/PictureWorld.h"

namespace {

using PictureGraphicsTest = PictureWorldTest;

// The cache key is the name together with the division. A second picture asking for a.png cut 4 x
// 1 takes the existing graph and cells without a load, while the same name cut 2 x 2 gets an entry
// of its own.
TEST_F(PictureGraphicsTest, SameNameAndDivisionShareOneEntry) {
  world.files["/game/Data/a.png"] = {4, 1};
  Picture& first = Add(1, "a.png");
  ASSERT_TRUE(LoadPictureGraphic(first, 4, 1, "a.png"));
  Picture& second = Add(2, "a.png");
  // Picture 1 is fetched again by index because the second Add may have moved the list's elements,
  // which would leave the reference `first` dangling.
  Picture& one = GamePictures.pictures[0];
  ASSERT_TRUE(LoadPictureGraphic(second, 4, 1, "a.png"));
  EXPECT_EQ(world.loads.size(), 1u);
  EXPECT_EQ(one.graphHandle, second.graphHandle);
  EXPECT_EQ(second.divisionHandles.size(), 4u);
  EXPECT_EQ(second.width, 1);
  EXPECT_EQ(second.height, 1);
  Picture& third = Add(3, "a.png");
  ASSERT_TRUE(LoadPictureGraphic(third, 2, 2, "a.png"));  // 2 rows of a 1-pixel image: reported, 1 x 1
  // The entry cut 4 x 1 does not serve a request for 2 x 2, so the file is loaded again and its
  // name stands twice in cachedNames. Falling back to 1 x 1 makes the whole image one cell, hence
  // the width of 4.
  EXPECT_EQ(world.loads.size(), 2u);
  EXPECT_EQ(PictureImageCache.cachedNames, (std::vector<std::string>{"a.png", "a.png"}));
  EXPECT_EQ(third.divisionsX, 1);
  EXPECT_EQ(third.divisionHandles.size(), 1u);
  EXPECT_EQ(third.width, 4);
  EXPECT_EQ(LastRuntimeError.Count, 1);
}

// Cell sizes come from integer division: 100 / 3 = 33 and 40 / 2 = 20. Three columns cover x from
// 0 to 98, so pixel column 99 belongs to no cell.
TEST_F(PictureGraphicsTest, CellsAreCutRowByRowAndTheRemainderIsInNoCell) {
  world.files["/game/Data/b.png"] = {100, 40};
  Picture& picture = Add(1, "b.png");
  ASSERT_TRUE(LoadPictureGraphic(picture, 3, 2, "b.png"));
  ASSERT_EQ(picture.divisionHandles.size(), 6u);
  // Cell i lies in row i / 3 and column i % 3. Index 4, for example, is row 1, column 1 and starts
  // at (33, 20). A pattern number picks its cell by this order, so swapping rows and columns would
  // show the wrong cell.
  const int expected[6][2] = {{0, 0}, {33, 0}, {66, 0}, {0, 20}, {33, 20}, {66, 20}};
  for (int i = 0; i < 6; ++i) {
    const FakeGraph& cell = world.graphs.at(picture.divisionHandles[i]);
    EXPECT_EQ(cell.x, expected[i][0]);
    EXPECT_EQ(cell.y, expected[i][1]);
    EXPECT_EQ(cell.width, 33);
    EXPECT_EQ(cell.height, 20);
    EXPECT_EQ(cell.source, picture.graphHandle);
  }
}

// An entry is shared, so one picture giving up the name must not free it for the others. The
// release and the update run twice here, first with picture 2 still on a.png and then with no
// picture left on it.
TEST_F(PictureGraphicsTest, ReleasedNameGoesAtTheNextUpdateOnlyWhenUnused) {
  world.files["/game/Data/a.png"] = {4, 1};
  Add(1, "a.png");
  Add(2, "a.png");
  ASSERT_TRUE(LoadPictureGraphic(GamePictures.pictures[0], 4, 1, "a.png"));
  ASSERT_TRUE(LoadPictureGraphic(GamePictures.pictures[1], 4, 1, "a.png"));
  const int graph = GamePictures.pictures[0].graphHandle;
  // Just the file name changes. The old graphHandle stays in the picture and does not keep the
  // entry alive further down, so use is a matter of the name and not of the handle.
  GamePictures.pictures[0].fileName = "other.png";
  ReleasePictureImageName("a.png", 1);
  FreeReleasedPictureImages();
  EXPECT_EQ(PictureImageCache.cachedNames.size(), 1u);  // picture 2 still shows it
  EXPECT_TRUE(world.released.empty());
  GamePictures.pictures[1].fileName = "other.png";
  ReleasePictureImageName("a.png", 2);
  FreeReleasedPictureImages();
  EXPECT_TRUE(PictureImageCache.cachedNames.empty());
  EXPECT_TRUE(Released(graph));
  EXPECT_EQ(world.released.size(), 5u);  // the graph and its four cells
  // The request list has to be empty after the update, or a later update would look at the same
  // name again.
  EXPECT_TRUE(PictureImageCache.releasedImageNames.empty());
}

// Names differing in case are separate cache entries here, each with its own file and graph, yet a
// reload request matches them regardless of case: "a.PNG" hits both A.png and a.png.
TEST_F(PictureGraphicsTest, ReloadDropsEveryCaseAndLoadsAgain) {
  world.files["/game/Data/A.png"] = {4, 4};
  world.files["/game/Data/a.png"] = {4, 4};
  Add(1, "A.png");
  Add(2, "a.png");
  ASSERT_TRUE(LoadPictureGraphic(GamePictures.pictures[0], 2, 2, "A.png"));
  ASSERT_TRUE(LoadPictureGraphic(GamePictures.pictures[1], 2, 2, "a.png"));
  // The handles are noted before the reload, which writes new ones into the pictures.
  const int oldA = GamePictures.pictures[0].graphHandle, olda = GamePictures.pictures[1].graphHandle;
  EXPECT_TRUE(ReloadPictureFile("a.PNG"));
  EXPECT_TRUE(Released(oldA));
  EXPECT_TRUE(Released(olda));
  // Two loads come from the first display and two from the reload, one for each dropped entry. The
  // new entries keep the 2 x 2 division, so each picture has four cells again.
  EXPECT_EQ(world.loads.size(), 4u);
  EXPECT_NE(GamePictures.pictures[0].graphHandle, oldA);
  EXPECT_EQ(GamePictures.pictures[1].divisionHandles.size(), 4u);
  EXPECT_EQ(PictureImageCache.cachedNames.size(), 2u);
}

// For a window picture divisionsX and divisionsY hold the window's size once it is loaded, not the
// cut of the image. The reload must still cut 3 x 3, giving nine cells, and leave 200 x 120 in the
// picture; taking the division from these fields would ask for 200 columns of a 48-pixel image.
TEST_F(PictureGraphicsTest, ReloadOfAWindowPictureKeepsItsWindowSize) {
  world.files["/game/Data/skin.png"] = {48, 48};
  Picture& window = Add(1, "skin.png");
  window.isWindow = true;
  ASSERT_TRUE(LoadPictureGraphic(window, 3, 3, "skin.png"));
  window.divisionsX = 200;
  window.divisionsY = 120;
  ReloadPictureFile("skin.png");
  EXPECT_EQ(window.divisionsX, 200);
  EXPECT_EQ(window.divisionsY, 120);
  EXPECT_EQ(window.divisionHandles.size(), 9u);
}

// The cache entry for a capture borrows a graph that belongs to the screen state, while the cells
// cut from it belong to the cache. The test goes through a reload, a release by name and the
// clearing of the list; graph 7 has to survive them all, as the screen state still refers to it.
TEST_F(PictureGraphicsTest, CaptureGraphsStayTheScreenStates) {
  world.graphs[7] = {320, 240};
  ScreenState.CaptureGraph[1] = 7;
  Picture& picture = Add(1, "<SCREENSHOT>");
  ASSERT_TRUE(LoadPictureGraphic(picture, 1, 1, "<SCREENSHOT>"));
  EXPECT_EQ(picture.graphHandle, 7);
  ReloadPictureFile("<SCREENSHOT>");  // the entry goes, the capture graph stays
  ReleasePictureImageName("<SCREENSHOT>", -1);
  // With the name gone no picture uses the entry, so the update has no reason to keep it on that
  // account.
  picture.fileName.clear();
  FreeReleasedPictureImages();
  ClearPictureList(GamePictures, true);
  EXPECT_FALSE(Released(7));
  EXPECT_FALSE(world.released.empty());  // the cells were ours
}

// An empty source and "<<ERROR>>" fail silently, while the other sources fail with exactly one
// report. In each case the picture keeps graph 0 and no entry is left in the cache, so a failed
// name cannot be served later as if it had loaded.
TEST_F(PictureGraphicsTest, SourcesWithoutAGraphFailWithAReport) {
  struct Case {
    const char* source;
    bool reported;
  };
  world.files["/game/Data/broken.png"] = {0, 0};
  const Case cases[] = {{"", false},        {"<<ERROR>>", false},   {"missing.png", true},
                        {"../a.png", true}, {"<SCREENSHOT>", true}, {"<MAP_SCREENSHOT>", true},
                        {"<OTHER>", true},  {"broken.png", true}};
  world.files["/game/Data/../a.png"] = {4, 4};
  for (const Case& c : cases) {
    ClearDataReports();
    Picture picture;
    EXPECT_FALSE(LoadPictureGraphic(picture, 1, 1, c.source)) << c.source;
    EXPECT_EQ(LastRuntimeError.Count, c.reported ? 1 : 0) << c.source;
    EXPECT_EQ(picture.graphHandle, 0);
  }
  EXPECT_TRUE(PictureImageCache.cachedNames.empty());
}

TEST_F(PictureGraphicsTest, TestPlayReadChecksTheReportedSize) {
  TestPlay = 1;
  world.files["/game/Data/a.png"] = {4, 4};
  // A load succeeds when the bytes read match the reported size, as with 64 and 64. Reading 10 of
  // 64 is too short, -1 is no size at all, and 1 << 40 claims a tebibyte while 64 bytes arrive.
  const struct {
    int64_t size;
    int read;
    bool loads;
  } cases[] = {{64, 64, true}, {64, 10, false}, {-1, -1, false}, {int64_t{1} << 40, 64, false}};
  for (const auto& c : cases) {
    // Without a fresh cache the entry made by the first case would answer the later ones, and
    // their sizes would not be looked at.
    PictureImageCache = PictureImageCacheRecord{};
    world.reportedSize = c.size;
    world.readBytes = c.read;
    Picture picture;
    EXPECT_EQ(LoadPictureGraphic(picture, 1, 1, "a.png"), c.loads) << c.size;
  }
}

TEST_F(PictureGraphicsTest, MovieVolumeFollowsTheMusicVolume) {
  // The curve is not linear: 50 percent gives 8750, not 5000. Values outside 0 to 100 act like the
  // nearer end, so 250 gives 10000 and -5 gives 0.
  const struct {
    int32_t percent;
    int volume;
  } cases[] = {{100, 10000}, {50, 8750}, {0, 0}, {250, 10000}, {-5, 0}};
  for (const auto& c : cases) {
    world.files["/game/Data/movies/intro_loop.ogv"] = {16, 16};
    // An emptied cache makes each pass load the movie anew, which is when the volume is set. The
    // system value therefore has to be in place before the load.
    PictureImageCache = PictureImageCacheRecord{};
    ScreenState.SystemValues.Values[100] = c.percent;
    Picture picture;
    ASSERT_TRUE(LoadPictureGraphic(picture, 1, 1, "movies/intro_loop.ogv"));
    EXPECT_EQ(world.movieVolumes.back(), c.volume) << c.percent;
    EXPECT_EQ(picture.movieLoop, 1);
    EXPECT_EQ(picture.isMovie, 1);
  }
  ScreenState.SystemValues.Values[100] = 100;
  world.files["/game/Data/intro_Loop.ogv"] = {16, 16};
  Picture plain;
  ASSERT_TRUE(LoadPictureGraphic(plain, 1, 1, "intro_Loop.ogv"));
  // The .ogv file is still accepted as a picture, but intro_Loop with a capital L does not turn
  // looping on.
  EXPECT_EQ(plain.movieLoop, 0);
}

// The lookup goes by picture number, not by list position: 3 and 5 are the first and second
// elements. A string picture answers with its text, and a number without a picture gives the
// marker text instead of an empty string.
TEST_F(PictureGraphicsTest, FileNameOrNotFound) {
  Add(3, "x.png");
  Picture& text = Add(5, "");
  text.isString = true;
  text.textRenderer.Text = "hello";
  EXPECT_EQ(GetPictureFileName(3), "x.png");
  EXPECT_EQ(GetPictureFileName(5), "hello");
  EXPECT_EQ(GetPictureFileName(7), "<<NotFound>>");
}

// The first filter makes a work graph of the full image size and puts it in graphHandle, with the
// cached graph kept in unfilteredGraphHandle. Later filters run on that same work graph, so their
// effects add up while other pictures sharing the cache entry stay unchanged.
TEST_F(PictureGraphicsTest, FiltersWorkOnAPrivateCopyAndGoBack) {
  world.files["/game/Data/a.png"] = {8, 8};
  Picture& picture = Add(1, "a.png");
  ASSERT_TRUE(LoadPictureGraphic(picture, 2, 1, "a.png"));
  const int cached = picture.graphHandle;
  const std::vector<int32_t> cachedCells = picture.divisionHandles;
  ApplyPictureFilter(picture, {0, -190, 10, 20, 0});
  ApplyPictureFilter(picture, {2, 40, 0, 0, 0});
  ApplyPictureFilter(picture, {5, -3, 300, 7, 999});
  ASSERT_NE(picture.filterGraphHandle, -1);
  EXPECT_EQ(picture.graphHandle, picture.filterGraphHandle);
  EXPECT_EQ(picture.unfilteredGraphHandle, cached);
  const int work = picture.filterGraphHandle;
  EXPECT_EQ(world.graphs.at(work).width, 8);
  // Each row is the work graph, the filter mode and its arguments after conversion. The angle -190
  // becomes -190 + 360 = 170, and 40 arrives as 32 and 16 * 17 * 10 = 2720. In the last row -3,
  // 300 and 999 are clamped to 0, 255 and 255, while 7 passes unchanged.
  const std::vector<std::vector<int>> expected = {
      {work, 5, 0, 170, 10, 20, 0}, {work, 1, 32, 16 * 17 * 10, 0, 0, 0}, {work, 7, 0, 255, 100, 7, 255}};
  EXPECT_EQ(world.filters, expected);
  const std::vector<int32_t> workCells = picture.divisionHandles;
  // The list gets an entry by hand so that its emptying by ReleasePictureFilters can be seen.
  picture.filters = {{0, 1, 2, 3, 0}};
  ReleasePictureFilters(picture);
  EXPECT_EQ(picture.graphHandle, cached);
  EXPECT_EQ(picture.divisionHandles, cachedCells);
  EXPECT_TRUE(picture.filters.empty());
  EXPECT_TRUE(Released(work));
  for (int cell : workCells) EXPECT_TRUE(Released(cell));
  // The cached cells go back into the picture and may be in use by others, so the release frees
  // the work graph and its cells and leaves these alone.
  for (int cell : cachedCells) EXPECT_FALSE(Released(cell));
}

// With SoftModeFlag set, filtering a capture must also leave the cells of the cache entry alive.
// They are compared by handle afterwards: the picture gets back the very same cells, not fresh
// ones cut from the capture.
TEST_F(PictureGraphicsTest, SoftwareFilterOfACaptureKeepsTheSharedCells) {
  SoftModeFlag = 1;
  world.graphs[7] = {32, 32};
  ScreenState.CaptureGraph[1] = 7;
  Picture& picture = Add(1, "<SCREENSHOT>");
  ASSERT_TRUE(LoadPictureGraphic(picture, 1, 1, "<SCREENSHOT>"));
  picture.screenshotKind = 2;
  const std::vector<int32_t> shared = picture.divisionHandles;
  ApplyPictureFilter(picture, {3, 0, 0, 0, 0});
  for (int cell : shared) EXPECT_FALSE(Released(cell));
  ReleasePictureFilters(picture);
  EXPECT_EQ(picture.divisionHandles, shared);
}

}  // namespace

namespace {

// A picture through a folder link of the data folder: read where the link
// resolves inside the game folder, refused as a missing file where it leads
// out (the canary beyond it is never asked for).
TEST_F(PictureGraphicsTest, AFolderLinkLeadingOutOfTheGameFolderIsNotFollowed) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's folders, and
  // remove_all clears what an aborted run with the same id left behind.
  const fs::path scratch = fs::temp_directory_path() / ("picture_links_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch / "game/Data");
  fs::create_directories(scratch / "game/Inside");
  fs::create_directories(scratch / "outside");
  std::ofstream(scratch / "outside/canary.png") << "canary";
  fs::create_symlink(scratch / "outside", scratch / "game/Data/Picture");
  fs::create_symlink(scratch / "game/Inside", scratch / "game/Data/Own");
  const std::string savedExe = ExeFolder;
  ExeFolder = (scratch / "game").string() + "/";
  AbsoluteDataFolder = ExeFolder + "Data/";
  world.files[AbsoluteDataFolder + "Picture/canary.png"] = {4, 4};
  world.files[AbsoluteDataFolder + "Own/a.png"] = {4, 4};
  const struct {
    const char* source;
    bool loads;
  } cases[] = {{"Picture/canary.png", false}, {"Own/a.png", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    ClearDataReports();
    world.loads.clear();
    Picture picture;
    EXPECT_EQ(LoadPictureGraphic(picture, 1, 1, c.source), c.loads);
    EXPECT_EQ(world.loads.size(), c.loads ? 1u : 0u);
    EXPECT_EQ(LastRuntimeError.Count, c.loads ? 0 : 1);
  }
  // ExeFolder is a global that later tests in the same program read, so the old value has to go
  // back.
  ExeFolder = savedExe;
  fs::remove_all(scratch);
}

}  // namespace
