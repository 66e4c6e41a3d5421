// The numbered pictures that event commands show: the picture record, the
// sorted picture list with its number index, and the image cache the
// pictures' graphs come from (with the release bookkeeping and the filters).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/presentation/TextRenderer.h"

// One picture.  Animated properties are pairs: the target (the value when the
// transition ends) and the start (the value when it began).  Graph handles are
// owned by the image cache, except the filter work graph and its cells.
struct Picture {
  int32_t graphHandle = 0;
  int32_t previousGraphHandle = 0;
  // Lays out and draws a string picture's text (held as its Text).
  TextRenderer textRenderer;
  std::vector<int32_t> divisionHandles;
  std::vector<int32_t> previousDivisionHandles;
  std::string loadedFileKey;
  std::string fileName;
  double targetX = 0, startX = 0;
  double targetY = 0, startY = 0;
  int32_t targetPattern = 1, startPattern = 1;
  int32_t targetOpacity = 0, startOpacity = 0;
  int32_t targetBlendMode = 0, startBlendMode = 0;
  int32_t moveFramesLeft = 0;
  int32_t moveFramesTotal = 0;
  int32_t targetAngle = 0, startAngle = 0;
  int32_t width = 0, startWidth = 0;
  int32_t height = 0, startHeight = 0;
  double targetZoomX = 100.0, startZoomX = 100.0;
  double targetZoomY = 100.0, startZoomY = 100.0;
  int32_t targetRed = 0, targetGreen = 0, targetBlue = 0;
  int32_t startRed = 0, startGreen = 0, startBlue = 0;
  int32_t loopOffsetX = 0, loopOffsetY = 0;
  double targetCornerX[4] = {};
  double startCornerX[4] = {};
  double targetCornerY[4] = {};
  double startCornerY[4] = {};
  bool useCorners = false;
  std::vector<std::vector<std::string>> queuedCommandTexts;
  std::vector<std::vector<int32_t>> queuedCommands;
  bool isString = false;
  bool isWindow = false;
  bool scrollLinked = false;
  bool tileWindowEdges = false;
  int16_t targetAnchor = 0, startAnchor = 0;
  int32_t number = -1;
  int32_t divisionsX = 1, divisionsY = 1;
  bool fadingOut = false;
  bool erased = false;
  bool vacant = true;
  double drawnLeft = -100.0, drawnRight = -100.0, drawnTop = -100.0, drawnBottom = -100.0;
  double drawnCornerX[4] = {};
  double drawnCornerY[4] = {};

  // Effect state: colours packed as red << 16 | green << 8 | blue, each
  // 0..200 with 100 no change.
  int32_t flashColor = 0, flashFramesTotal = 0, flashFramesLeft = 0;
  int32_t swellColor = 0, swellFramesTotal = 0, swellFramesLeft = 0;
  int32_t tintTarget = 0x646464, tintStart = 0x646464, tintFramesTotal = 0, tintFramesLeft = 0;
  int32_t shiftXTarget = 0, shiftXStart = 0, shiftYTarget = 0, shiftYStart = 0, shiftFramesTotal = 0,
          shiftFramesLeft = 0;
  int32_t shakeAmplitudeX = 0, shakeAmplitudeY = 0, shakeSwingsLeft = 0, shakeHalfPeriod = 0, shakePhase = 0;
  int32_t focusXTarget = 0, focusXStart = 0, focusYTarget = 0, focusYStart = 0, focusZoomTarget = 100,
          focusZoomStart = 100, focusFramesTotal = 0, focusFramesLeft = 0;
  int32_t blinkColor = 0, blinkPeriod = 0, blinkPhase = 0, blinkMode = 0;
  int32_t breathZoomX = 0, breathZoomY = 0, breathPhase = 0, breathHalfPeriod = 0, breathCount = 0;
  int32_t animFromPattern = 0, animToPattern = 0, animCountdown = 0, animInterval = 0, animMode = 0, animPattern = 0;
  int32_t pivotXTarget = 0, pivotXStart = 0, pivotYTarget = 0, pivotYStart = 0, pivotFramesTotal = 0,
          pivotFramesLeft = 0;
  int32_t extraZoomXTarget = 100, extraZoomXStart = 100, extraZoomYTarget = 100, extraZoomYStart = 100,
          extraZoomFramesTotal = 0, extraZoomFramesLeft = 0;
  int32_t extraAngleTarget = 0, extraAngleStart = 0, extraAngleFramesTotal = 0, extraAngleFramesLeft = 0;
  int32_t extraOpacityTarget = 0, extraOpacityStart = 0, extraOpacityFramesTotal = 0, extraOpacityFramesLeft = 0;

  int32_t shownMapId = -1, shownMapEvent = -1, shownCommonEvent = -1, shownLine = -1;
  int32_t movedMapId = -1, movedMapEvent = -1, movedCommonEvent = -1, movedLine = -1;
  int32_t shapeKind = -1;  // -1 image; 0 square, 1 line, 2 circle, 3 triangle, 4/5 gradients
  int32_t shapeParam = -1;
  int32_t shapeFilled = 1;
  int32_t nearestSampling = 0;
  int32_t movieTime = -1;
  int32_t movieState = -1;
  int32_t movieLoop = 0;
  int32_t movieVolume = 100;
  int32_t movieSpeed = 100;
  int32_t movieRestorePending = 0;
  bool extraZoomActive = false, extraAngleActive = false, pivotActive = false;
  std::vector<std::vector<int32_t>> filters;
  int32_t filterGraphHandle = -1;
  int32_t unfilteredGraphHandle = -1;
  std::vector<int32_t> unfilteredDivisionHandles;
  int32_t maskMode = 0;
  int32_t screenshotKind = 0;
  int32_t cutEnabled = 0;
  int32_t cutX = 0, cutWidth = 0, cutY = 0, cutHeight = 0;
  int32_t isMovie = 0;
};

// The pictures sorted by number, ascending, each number at most once, with
// 31 sample numbers that shorten the search.
struct PictureList {
  std::vector<Picture> pictures;
  int32_t indexedCount = 0;
  int32_t numberIndex[32] = {};
};

// The game's pictures.
extern PictureList GamePictures;

// Every field back to its value after construction, except the queued texts,
// the filters, the strings, the handle lists and the text renderer; the
// queued commands are emptied.
void ResetPicture(Picture& picture);
void CopyPicture(Picture& destination, const Picture& source);
// A cut picture's size no larger than its cut (after its cells were loaded).
void ShrinkPictureToCut(Picture& picture);
// Destroys every picture and empties the index; with releaseImages the image
// cache is emptied too and its graphs released.
void ClearPictureList(PictureList& list, bool releaseImages);
// The index of the first picture of the game's list whose number is not
// below `number` (the vector's size when all are smaller).
void FindPictureByNumber(int32_t number, int32_t& position);
void RebuildPictureIndex(PictureList& list);
// The picture of the game's list with this number, or null.
Picture* FindPicture(int32_t number);

// ------------------------------------------------------------------ the picture watch of test play

// True while the debug window is open and the number is watched.
bool IsPictureWatched(int32_t number);
// "# PictureWatch=> <number> <<operation>>", a line break and the running
// event's place (UTF-8, no line end).
std::string PictureWatchLine(int32_t number, const std::string& operation);
// Appends a watch line to the debug text in the text locale's code page,
// with CR LF, and marks the text changed.
void AppendPictureWatchLine(const std::string& line);
// The watch line a delayed show (kind 0), move (1) or erase (2) of the
// picture keeps with its queued command; empty unless the picture is watched.
std::string FormatPictureWatchText(const Picture& picture, int32_t kind);
// The texts of a queued command: its text and, in a test play with the
// debug window open (a show) or the watch on (a move or an erase), the
// watch text of its kind.
std::vector<std::string> QueuedPictureTexts(const Picture& picture, int32_t kind, const std::string& text);

// ------------------------------------------------------------------ the image cache

// Loaded images keyed by source name (case-sensitive) and the two division
// numbers; seven parallel lists, one element per entry.
struct PictureImageCacheRecord {
  std::vector<std::string> cachedNames;
  std::vector<int32_t> cachedDivisionsX;
  std::vector<int32_t> cachedDivisionsY;
  std::vector<int32_t> cachedGraphHandles;
  std::vector<std::vector<int32_t>> cachedCellHandles;
  std::vector<int32_t> cachedCellWidths;
  std::vector<int32_t> cachedCellHeights;
  // Capture entries show a graph the screen state owns: never released here.
  std::vector<uint8_t> cachedBorrowed;
  std::set<std::string> releasedImageNames;
  std::map<std::string, int32_t> releasedImageOwners;
};
extern PictureImageCacheRecord PictureImageCache;

// The graph and cells of the source, cut into dx x dy cells, from the cache
// or freshly loaded; false after a reported failure.
bool LoadPictureGraphic(Picture& picture, int32_t dx, int32_t dy, const std::string& source);
// The same from a private copy that no cache entry holds.
bool LoadPictureGraphicUncached(Picture& picture, int32_t dx, int32_t dy, const std::string& source);
// Once per frame: drops the released names no picture shows any more.
void FreeReleasedPictureImages();
// Drops every entry of the name (any case) and loads it again for every
// picture that shows it.
bool ReloadPictureFile(const std::string& source);
// The file name a picture shows, a string picture's text, or "<<NotFound>>".
std::string GetPictureFileName(int32_t number);
// Marks the picture's source released (by the picture `owner`).
void ReleasePictureImageName(const std::string& name, int32_t owner);

// A picture's source loaded again (a window skin in 3 x 3, its size kept).
void LoadPictureSource(Picture& picture);
// Releases a filtered picture's work graph and cells; false when it has none.
bool DropFilterWorkGraph(Picture& picture);
// Applies every filter of the picture again on a new work graph.
void ReapplyPictureFilters(Picture& picture);
// Renews the cache's graphs: mode 0 reloads images into the same handles,
// mode 1 makes new graphs and cells.
void RestorePictureCache(int mode);
// After a device reset (mode 0) or a screen-mode change (mode 1): the cache,
// the captures, every picture and the mask screen made valid again.
void RestorePictureGraphics(int mode);

// The picture's divisionsX x divisionsY cells of width x height cut from
// the graph, row by row (none past 10000 cells).
std::vector<int32_t> CutPictureCells(const Picture& picture, int graph);

void PrepareFilterWorkGraph(Picture& picture);
void ApplyPictureFilter(Picture& picture, const std::vector<int32_t>& entry);
void ReleasePictureFilters(Picture& picture);

// ------------------------------------------------------------------ shows

inline constexpr int32_t PICTURE_KEEP = -1000000;  // keep the picture's current value
// At most this many pictures come from one show (larger ranges are reported
// and cut).
inline constexpr int64_t PICTURE_RANGE_LIMIT = 100000;

// The values of a show or a move of one picture, as the picture command
// hands them over and a delayed command keeps them.  Each operation reads
// what it takes: the position, or the four corners in the free-transform
// show and the corner move; the anchor and the source only in shows, the
// divisions in file and free-transform shows, the kind in file shows.  The
// defaults are those of a show.
struct PictureCommandValues {
  int32_t divisionsX = 1;  // window or shape picture: its width in pixels
  int32_t divisionsY = 1;
  int32_t x = 0, y = 0;
  // Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
  int32_t cornerX[4] = {}, cornerY[4] = {};
  int32_t pattern = 1;
  int32_t opacity = 255;
  // Bits 0-3 the blend code (15 keeps the blend mode); a show's 0x100 links
  // the position to the map scroll and 0x200 tiles a window's edges.
  int32_t flags = 0;
  int32_t frames = 0;
  int32_t zoomX = 100, zoomY = 100;
  int32_t angle = 0;
  int32_t anchor = 0;
  int32_t color = 0x646464;  // 0x1000000 keeps the current colour
  int32_t delay = 0;
  bool relative = false;
  int32_t kind = 0;    // a file show: 4 window picture, 0 file picture
  std::string source;  // a string show: its text
};

void ShowFileOnPicture(Picture& picture, const PictureCommandValues& values);
// The report of a pattern beyond the picture's cells.
void ReportPatternTooLarge(const Picture& picture, int64_t cells);
// Shows every picture of first..last (inclusive, in either order only for
// the warning) and rebuilds the index once.
void ShowFilePicture(int32_t first, int32_t last, const PictureCommandValues& values);
// The map, event and line the running command comes from.
struct PictureOrigin {
  int32_t mapId = -1, mapEvent = -1, commonEvent = -1, line = -1;
};
PictureOrigin CurrentPictureOrigin();
void RecordPictureShowOrigin(Picture& picture);

// ------------------------------------------------------------------ moves, erases, the update

void MovePicture(Picture& picture, const PictureCommandValues& values);
// A move to the values' four corners.
void MovePictureCorners(Picture& picture, const PictureCommandValues& values);
// Queues a delayed file or window show (kind 0 or 4), string show (1), move
// (2), free-transform show (5) or corner move (6) on the picture: its entry
// holds the delay, the kind, the values that kind keeps in their order and
// the relative flag; its texts the source (empty for a move) and the watch
// text.
void QueuePictureCommand(Picture& picture, int32_t kind, const PictureCommandValues& values);
// The values of such an entry, to be replayed with delay 0 (a value the
// entry lacks reads 0); the text becomes the source.
PictureCommandValues QueuedPictureValues(const std::vector<int32_t>& entry, const std::string& text);
// What the picture shows with n frames of its transition left becomes the
// start of a new transition (the targets when n <= 0).
void TakePictureCurrentAsStart(Picture& picture, int32_t n);
void ErasePicture(Picture& picture, int32_t frames, int32_t delay, int32_t color);
void FinishPictureErase(Picture& picture);
// The colour offset (c - 100) x 2.55 of one channel of a packed colour.
int32_t PictureColorOffset(int32_t channel);

void UpdatePicture(Picture& picture);
// Once per frame: every picture one frame on, then the erased ones removed.
void UpdatePictures();

// ------------------------------------------------------------------ drawing

// Draws every picture of the band (0: 0..99999, 1: 100000 and above, -1:
// -99999..-1, -2: -100000 and below) in ascending number.
void DrawPictureLayer(int band);
bool PictureInBand(int32_t number, int band);
// Draws one picture; with draw false it only records where it would stand.
void DrawPicture(Picture& picture, bool draw);
// Draws a string picture's text at the screen position (x, y), turned by
// theta about it and scaled, as far as it is revealed.
void RenderPictureString(Picture& picture, float x, float y, double scaleX, double scaleY, double theta);

// ------------------------------------------------------------------ saves

struct SaveStream;
// Appends one picture record at the stream position (both passes).  False,
// with a report, for a text too long for its 16-bit length.
bool WritePictureToSave(const Picture& picture, SaveStream& stream);
// Reads one record.  With reloadGraphics (a load into the running game) the
// picture's graphs and filters are made again and captures are erased; a
// read into a snapshot touches nothing but the record.
bool ReadPictureFromSave(Picture& picture, SaveStream& stream, bool reloadGraphics);
// The whole section: count, then the records.
bool WritePictureListToSave(const PictureList& list, SaveStream& stream);
bool ReadPictureListFromSave(PictureList& list, SaveStream& stream, bool reloadGraphics);
// Sets the pictures' entries of the save hooks.
void InstallPictureSaveHooks();

// ------------------------------------------------------------------ effects

// Effect `code` with its values on every picture of first..last (15 and 16
// copy or move picture a into the range, 1001 and 1002 switch masked drawing
// on and off).
void ApplyPictureEffect(int32_t first, int32_t last, int32_t code, int32_t a, int32_t b, int32_t c, int32_t frames);
void ApplyEffectToPicture(Picture& picture, int32_t code, int32_t a, int32_t b, int32_t c, int32_t frames);
void CopyPictureToRange(int32_t first, int32_t last, int32_t source, bool eraseSource);
// The movie volume for a picture volume in percent, under the music master
// volume of the screen state.
int PictureMovieVolume(int32_t percent);

// Property 0..22 of a picture as it is shown now (position, size, pattern,
// opacity, angle, zooms, mouse over, shown, corners, movie time); -1 for
// another property or one that does not apply.
int32_t GetPictureValue(Picture& picture, int32_t property);

// ------------------------------------------------------------------ free transform

// A show placed by the values' four corners instead of a position.
void ShowCornersOnPicture(Picture& picture, const PictureCommandValues& values);
void ShowPictureCorners(int32_t first, int32_t last, const PictureCommandValues& values);

// A string show of one picture; its text (the values' source) comes with
// its control codes already expanded.
void ShowStringOnPicture(Picture& picture, const PictureCommandValues& values);
void ShowStringPicture(int32_t first, int32_t last, const PictureCommandValues& values);
// The text's width and height become the picture's size.
void MeasurePictureString(Picture& picture);
// One frame of the text's typing progress.
void RevealPictureString(Picture& picture);
