// Showing pictures from files, captures, window skins and shapes: the range
// procedure of the show command and the show of one picture.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"
#include "engine/interpreter/ErrorLocation.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/ScreenEffects.h"

namespace {

// Shows files, window skins, shapes and screen captures, on one picture or on a range of numbers.
// ShowPictureRange finds or inserts the picture for each number and hands it to a per-picture
// show. The file and corner shows follow one path: queue a delayed command, reset the look, check
// divisions, correct for scrolling, load the source, fold the running move into the starts, write
// targets, and restart the frame counters last. A picture that had no graph before gets fresh
// starts with opacity 0, so it fades in where it belongs.
const char* Catalogue(const char16_t* key) { return GetMessageTextUtf8(key); }

// With position 0 rfind can match just at the start, so the rest of the text is not searched.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

int32_t ClampToInt32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Reads a decimal number at `at` (an optional sign, then digits), advancing.
int64_t ReadNumber(const std::string& text, size_t& at) {
  // The number takes at most 12 characters, sign included, so the value fits easily in 64 bits.
  size_t end = at;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  while (end < text.size() && end - at < 12 && text[end] >= '0' && text[end] <= '9') ++end;
  // Without digits the result is 0. A lone sign is still consumed.
  const int64_t value = std::strtoll(text.substr(at, end - at).c_str(), nullptr, 10);
  at = end;
  return value;
}

// Moves `at` past the literal on a match and leaves it alone otherwise, so a caller can try a
// different literal at the same place.
bool Expect(const std::string& text, size_t& at, const char* literal) {
  if (text.compare(at, std::char_traits<char>::length(literal), literal) != 0) return false;
  at += std::char_traits<char>::length(literal);
  return true;
}

// "<CUT/X" x1 "-" x2 "/Y" y1 "-" y2 ">" before the real source.
void ApplyCutPrefix(Picture& picture, std::string& source) {
  if (!StartsWith(source, "<CUT/X") || source.size() < 14) return;
  size_t at = 6;
  // "<CUT/X10-40/Y5-25>a.png" gives cutX 10, width 30, cutY 5, height 20 and leaves "a.png" as the
  // source. The second number is an end, not a size. A missing second number repeats the first,
  // which makes that size 0.
  const int64_t x1 = ReadNumber(source, at);
  const int64_t x2 = Expect(source, at, "-") ? ReadNumber(source, at) : x1;
  const int64_t y1 = Expect(source, at, "/Y") ? ReadNumber(source, at) : 0;
  const int64_t y2 = Expect(source, at, "-") ? ReadNumber(source, at) : y1;
  const size_t close = source.find('>', at);
  picture.cutEnabled = 1;
  picture.cutX = ClampToInt32(x1);
  picture.cutWidth = ClampToInt32(x2 - x1);
  picture.cutY = ClampToInt32(y1);
  picture.cutHeight = ClampToInt32(y2 - y1);
  // Without a closing bracket nothing is left of the source.
  source = close == std::string::npos ? std::string() : source.substr(close + 1);
}

// Must run after the load, when width and height are those of a cell. The position is limited
// first because the size limit depends on it. In a cell 100 wide, a cut at 80 with width 50 is
// narrowed to 20; a cut at 150 moves to 99 and keeps a width of at most 1. The picture then takes
// on the size of the cut.
void ClampCutToCell(Picture& picture) {
  picture.cutX = std::min(picture.cutX, picture.width - 1);
  picture.cutY = std::min(picture.cutY, picture.height - 1);
  picture.cutWidth = std::min(picture.cutWidth, std::max(picture.width - picture.cutX, 1));
  picture.cutHeight = std::min(picture.cutHeight, std::max(picture.height - picture.cutY, 1));
  picture.width = std::min(picture.cutWidth, picture.width);
  picture.height = std::min(picture.cutHeight, picture.height);
}

// The shape a window picture's "<" source names; false for none.
bool ParseShapeSource(Picture& picture, const std::string& source) {
  // The word may stand anywhere in the source, after the shape's tag too, and turns filling off
  // for squares, circles and triangles.
  const bool frame = source.find("FRAME") != std::string::npos;
  if (StartsWith(source, "<SQUARE>") || StartsWith(source, "<CIRCLE>")) {
    picture.shapeKind = StartsWith(source, "<SQUARE>") ? 0 : 2;
    picture.shapeFilled = frame ? 0 : 1;
    return true;
  }
  if (StartsWith(source, "<LINE>")) {
    picture.shapeKind = 1;
    return true;
  }
  if (StartsWith(source, "<TRI-")) {
    picture.shapeKind = 3;
    picture.shapeFilled = frame ? 0 : 1;
    const char* const directions[] = {"DOWN>", "LEFT>", "RIGHT>", "UP>"};
    // The comparison starts at index 5, just behind "<TRI-". The table's order fixes shapeParam:
    // DOWN is 1, LEFT 2, RIGHT 3 and UP 4.
    for (int i = 0; i < 4; ++i)
      if (source.compare(5, std::char_traits<char>::length(directions[i]), directions[i]) == 0) {
        picture.shapeParam = i + 1;
        return true;
      }
    // An unknown direction is reported, yet the source still counts as a shape and shapeParam
    // keeps its earlier value.
    ReportRuntimeError(Catalogue(u"[ピクチャ表示] <TRI-\?\?\?>で入力可能な\?\?\?は DOWN,LEFT,RIGHT,UP のみです"),
                       source, FormatErrorLocation());
    return true;
  }
  if ((StartsWith(source, "<GRADX-") || StartsWith(source, "<GRADY-")) && source.size() == 15) {
    picture.shapeKind = source[5] == 'X' ? 4 : 5;
    // Joins the two groups of three digits: "<GRADX-999-000>" becomes 999000. The length test of
    // 15 above makes these fixed positions valid. Reading stops at the first character that is not
    // a digit, and with none in front the value is 0.
    const std::string digits = source.substr(7, 3) + source.substr(11, 3);
    size_t at = 0;
    while (at < digits.size() && digits[at] >= '0' && digits[at] <= '9') ++at;
    picture.shapeParam = at == 0 ? 0 : static_cast<int32_t>(std::strtol(digits.substr(0, at).c_str(), nullptr, 10));
    return true;
  }
  return false;
}

// The anchor point inside a w by h rectangle, measured from its top left corner.
struct AnchorOffset {
  int32_t x, y;
};

// Uses the same anchor numbers as the fractions in CornersFromRectangle, but halves are whole
// numbers: a width of 15 gives 7. Unlisted numbers mean the top left.
AnchorOffset AnchorOffsetOf(int anchor, int32_t w, int32_t h) {
  switch (anchor) {
    case 1: return {w / 2, h / 2};
    case 2: return {0, h};
    case 3: return {w, 0};
    case 4: return {w, h};
    case 5: return {w / 2, 0};
    case 6: return {w / 2, h};
    default: return {0, 0};
  }
}

// Step 3: false when the picture cannot be shown with these divisions.
bool CheckDivisions(Picture& picture, int32_t& across, int32_t& down) {
  // Values of 0 or below are raised to 1 whether or not test play is on; just the report depends
  // on it. The parameters are references, so the caller loads with the corrected numbers.
  if (across <= 0 || down <= 0) {
    if (TestPlay)
      ReportRuntimeError(FormatText(Catalogue(u"[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d"),
                                    picture.number, across, down),
                         Catalogue(u"ディレイを使用していた場合は↓と位置が変わることがあります"),
                         FormatErrorLocation());
    across = std::max(across, 1);
    down = std::max(down, 1);
  }
  const int64_t cells = int64_t{across} * down;
  if (cells >= 10000) {
    ReportRuntimeError(FormatText(Catalogue(u"【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"),
                                  picture.number, across, down),
                       Catalogue(u"このピクチャは表示されません。分割数は1万個以内にしてください！"),
                       FormatErrorLocation());
    return false;
  }
  // Counts the handles in use plus the cells this picture would add, before any are made.
  if (LibraryCalls.GetGraphHandleCount() + cells >= 32000) {
    ReportRuntimeError(Catalogue(u"総スプライト数が32000を超えました！　これ以上は正常に表示されません。表示中のピクチ"
                                 u"ャや、ピクチャの分割数を減らしてください"),
                       FormatErrorLocation(), "");
    return false;
  }
  return true;
}

// Step 6: the picture's graph from its source; false when the show stops.
bool LoadShowSource(Picture& picture, const PictureCommandValues& v, std::string& source, int32_t across,
                    int32_t down) {
  // A window picture's divisions are its size, so the skin is cut 3 by 3 and the size is stored
  // after the load. A shape source needs no graph at all.
  if (v.kind == 4) {
    if (StartsWith(source, "<")) {
      if (!ParseShapeSource(picture, source)) {
        ReportRuntimeError(std::string(Catalogue(u"[ピクチャ表示]対応する図形モードがありません　＞　")) + source,
                           Catalogue(u"選択例一覧=>[<SQUARE><LINE><TRI-\?\?>(\?\?=UP/DOWN/LEFT/RIGHT) "
                                     u"<CIRCLE><GRADX-999-000><GRADY-911-119>]"),
                           FormatErrorLocation());
        return false;
      }
    } else if (!LoadPictureGraphic(picture, 3, 3, source)) {
      return false;
    }
    picture.divisionsX = v.divisionsX;
    picture.divisionsY = v.divisionsY;
    return true;
  }
  if (!StartsWith(source, "<")) return LoadPictureGraphic(picture, across, down, source);
  // Strips the prefix from the caller's string as well, so the name kept on the picture later is
  // the bare source.
  ApplyCutPrefix(picture, source);
  if (StartsWith(source, "<SCREENSHOT>")) {
    picture.screenshotKind = 2;
    ScreenState.CaptureRequest[1] = 1;
    // The reload has to come before LoadPictureGraphic, which would otherwise be given the capture
    // made earlier.
    if (CaptureScreenGraph(ScreenState, 2) == 1) ReloadPictureFile(source);
  }
  if (!LoadPictureGraphic(picture, across, down, source)) return false;
  // A cut can be limited once the load has set the cell size.
  if (picture.cutEnabled) ClampCutToCell(picture);
  return true;
}

void RestartMovie(const Picture& picture) {
  // Doubles as a probe: a graph that refuses to play returns -1 and is left alone. One that plays
  // is rewound to 0 and started again.
  if (LibraryCalls.PlayGraphMovie(picture.graphHandle, 1, 0) == -1) return;
  LibraryCalls.SeekGraphMovie(picture.graphHandle, 0);
  LibraryCalls.PlayGraphMovie(picture.graphHandle, 1, 0);
}

template <typename T>
T Between(T target, T start, int32_t left, int32_t total) {
  return target + (start - target) * left / std::max(total, 1);
}

double CurrentCorner(double target, double start, int32_t left, int32_t total) {
  return std::trunc(target + (start - target) * std::max(left, 0) / std::max(total, 1));
}

// Step 8: the picture takes up a new source.
void ChangeSource(Picture& picture, const std::string& source) {
  // Showing the same source again keeps the cache reference and the corner mode.
  if (picture.fileName == source) return;
  if (!picture.loadedFileKey.empty()) ReleasePictureImageName(picture.loadedFileKey, picture.number);
  if (picture.useCorners) {
    // A new source ends corner mode. The corners are taken where they stand now, and their mean
    // becomes the plain position: X 0, 100, 0, 100 gives 50.
    picture.useCorners = false;
    double sumX = 0, sumY = 0;
    for (int k = 0; k < 4; ++k) {
      if (picture.moveFramesLeft > 0) {
        picture.startCornerX[k] = CurrentCorner(picture.targetCornerX[k], picture.startCornerX[k],
                                                picture.moveFramesLeft, picture.moveFramesTotal);
        picture.startCornerY[k] = CurrentCorner(picture.targetCornerY[k], picture.startCornerY[k],
                                                picture.moveFramesLeft, picture.moveFramesTotal);
      } else {
        picture.startCornerX[k] = picture.targetCornerX[k];
        picture.startCornerY[k] = picture.targetCornerY[k];
      }
      sumX += picture.startCornerX[k];
      sumY += picture.startCornerY[k];
    }
    // Start and target are made equal so that the fold that follows in the show yields this same
    // point, whatever frames are left.
    picture.targetX = picture.startX = sumX * 0.25;
    picture.targetY = picture.startY = sumY * 0.25;
  }
  picture.fileName = source;
  picture.loadedFileKey = source;
}

// Step 11: the new position, carried over to the new anchor.
void PlaceTarget(Picture& p, int64_t x, int64_t y, bool relative, int32_t anchor) {
  // Happens when a picture with free corners is shown again from the same source. The four corners
  // move by one offset, so the shape stays; an absolute position is meant for their mean.
  if (p.useCorners) {
    double sumX = 0, sumY = 0;
    for (int k = 0; k < 4; ++k) {
      sumX += p.startCornerX[k];
      sumY += p.startCornerY[k];
    }
    const double dx = relative ? x : x - std::trunc(sumX / 4);
    const double dy = relative ? y : y - std::trunc(sumY / 4);
    for (int k = 0; k < 4; ++k) {
      p.targetCornerX[k] = p.startCornerX[k] + dx;
      p.targetCornerY[k] = p.startCornerY[k] + dy;
    }
    return;
  }
  p.targetX = relative ? x + p.startX : static_cast<double>(x);
  p.targetY = relative ? y + p.startY : static_cast<double>(y);
  // A picture that showed nothing has no old place to carry over, and its start is overwritten by
  // the caller.
  if (p.previousGraphHandle == 0) return;
  const AnchorOffset from = AnchorOffsetOf(p.startAnchor, p.width, p.height);
  const AnchorOffset to = AnchorOffsetOf(anchor, p.width, p.height);
  // Moves the start so that a change of anchor does not make the picture jump. Going from anchor 0
  // to 1 with width 100 at zoom 100 gives dx = -50, and startX grows by 50: the centre is now
  // named where the left edge was.
  const float dx = static_cast<float>(from.x - to.x) * static_cast<float>(p.startZoomX) / 100.0f;
  const float dy = static_cast<float>(from.y - to.y) * static_cast<float>(p.startZoomY) / 100.0f;
  p.startX -= std::trunc(dx);
  p.startY -= std::trunc(dy);
}

void SetTargets(Picture& p, const PictureCommandValues& v, int32_t blend) {
  if (v.pattern != PICTURE_KEEP) p.targetPattern = v.pattern;
  if (v.opacity != PICTURE_KEEP) p.targetOpacity = v.opacity;
  // The axes are independent here: one can stay while the other changes.
  if (v.zoomX != PICTURE_KEEP) p.targetZoomX = v.zoomX;
  if (v.zoomY != PICTURE_KEEP) p.targetZoomY = v.zoomY;
  if (v.angle != PICTURE_KEEP) p.targetAngle = v.angle;
  if (blend != 15) p.targetBlendMode = blend;
  p.targetAnchor = static_cast<int16_t>(v.anchor);
  // Bit 24 keeps the colour. As this returns, assignments for other fields belong above it.
  if (v.color & 0x1000000) return;
  p.targetRed = PictureColorOffset(v.color / 65536);
  p.targetGreen = PictureColorOffset((v.color % 65536) / 256);
  p.targetBlue = PictureColorOffset(v.color % 256);
}

}  // namespace

// Just reports. targetPattern must still hold the refused number when this is called, so a caller
// that restores the old pattern does it afterwards.
void ReportPatternTooLarge(const Picture& p, int64_t cells) {
  ReportRuntimeError(FormatText(Catalogue(u"ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)"),
                                p.number, p.targetPattern, static_cast<int>(cells)),
                     Catalogue(u"※ディレイが設定されていた場合は、↓の位置とは異なります"), FormatErrorLocation());
}

PictureOrigin CurrentPictureOrigin() {
  // The place of a running interpreter wins; the global location serves when there is none.
  EventLocation at = CurrentEventLocation;
  if (CurrentInterpreter)
    at = EventLocation{CurrentInterpreter->mapEvent, CurrentInterpreter->commonEvent, CurrentInterpreter->pc};
  return {CurrentMap.MapNumber, at.mapEvent, at.commonEvent, at.pc};
}

void RecordPictureShowOrigin(Picture& picture) {
  const PictureOrigin at = CurrentPictureOrigin();
  picture.shownMapId = at.mapId;
  picture.shownMapEvent = at.mapEvent;
  picture.shownCommonEvent = at.commonEvent;
  picture.shownLine = at.line;
}

void ShowFileOnPicture(Picture& p, const PictureCommandValues& v) {
  // Queued under the command's own kind, so the window or file distinction survives the delay.
  if (v.delay >= 1) return QueuePictureCommand(p, v.kind, v);
  p.erased = p.vacant = p.fadingOut = false;
  p.isString = false;
  p.isWindow = v.kind == 4;
  p.shapeFilled = 1;
  p.screenshotKind = -1;
  p.cutEnabled = 0;
  // Filters are released before the graph is replaced below.
  ReleasePictureFilters(p);
  p.nearestSampling = ScreenState.SystemValues.Values[123] != 0 ? 1 : 0;
  int32_t across = v.divisionsX, down = v.divisionsY;
  if (!p.isWindow && !CheckDivisions(p, across, down)) {
    p.erased = true;
    return;
  }
  int64_t x = v.x, y = v.y;
  const int64_t sx = CurrentMap.ScrollX / 4, sy = CurrentMap.ScrollY / 4;
  // Flag 0x100 ties the picture to the map's scroll, so the scroll is added to the position:
  // ScrollX 400 turns x 20 into 120. A relative show of a picture already tied skips this, because
  // its start includes the scroll. Untying takes it off again for a relative show.
  if (v.flags & 0x100) {
    if (!(v.relative && p.scrollLinked)) {
      x += sx;
      y += sy;
    }
    p.scrollLinked = true;
  } else if (p.scrollLinked) {
    p.scrollLinked = false;
    if (v.relative) {
      x -= sx;
      y -= sy;
    }
  }
  p.tileWindowEdges = (v.flags & 0x200) != 0;
  const int32_t blend = v.flags & 15;
  // Must be taken before the load replaces graphHandle. Later steps read 0 here as a picture that
  // showed nothing before.
  p.previousGraphHandle = p.graphHandle;
  std::string source = v.source;
  if (!LoadShowSource(p, v, source, across, down)) {
    p.erased = true;
    return;
  }
  RestartMovie(p);
  ChangeSource(p, source);
  if (!p.fileName.empty()) PictureImageCache.releasedImageNames.erase(p.fileName);
  // Comes after ChangeSource, which still needs the count from before this step.
  p.moveFramesLeft = std::max(p.moveFramesLeft - FrameDivisor, -1);
  TakePictureCurrentAsStart(p, p.moveFramesLeft);
  const int32_t anchor = v.anchor;
  // Relative targets and the anchor change both build on the starts, so the fold has to come
  // first.
  PlaceTarget(p, x, y, v.relative, anchor);
  const int32_t oldPattern = p.targetPattern;
  SetTargets(p, v, blend);
  // Place and zoom start at their targets and opacity at 0, so a show over several frames fades in
  // without moving. These lines also replace the starts that the fold took from old values.
  if (p.previousGraphHandle == 0) {
    p.startAngle = v.angle;
    p.startPattern = v.pattern;
    p.startX = static_cast<double>(x);
    p.startY = static_cast<double>(y);
    p.startOpacity = 0;
    p.startBlendMode = blend;
    p.startZoomX = p.targetZoomX;
    p.startZoomY = p.targetZoomY;
    if (!(v.color & 0x1000000)) {
      p.startRed = p.targetRed;
      p.startGreen = p.targetGreen;
      p.startBlue = p.targetBlue;
    }
  }
  p.startAnchor = p.targetAnchor;
  p.startWidth = p.width;
  p.startHeight = p.height;
  const int64_t cells = static_cast<int64_t>(p.divisionHandles.size());
  if (!p.isWindow && cells >= 1 && cells < p.targetPattern) {
    ReportPatternTooLarge(p, cells);
    // The picture keeps the cell it showed.
    p.targetPattern = oldPattern;
    return;
  }
  p.loopOffsetX = p.loopOffsetY = 0;
  p.moveFramesLeft = p.moveFramesTotal = v.frames;
}

namespace {

// Makes sure a picture exists for every number of the range, hands each to
// the per-picture show, and rebuilds the index once.
void ShowPictureRange(int32_t first, int32_t last, const std::function<void(Picture&)>& show) {
  const int64_t difference = int64_t{last} - first;
  // A range this large is reported but still handled, up to PICTURE_RANGE_LIMIT pictures.
  if (std::llabs(difference) >= 10000)
    ReportRuntimeError(
        Catalogue(
            u"[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしています！　クラッシュの危険性があります！"),
        std::to_string(first) + " - " + std::to_string(last), FormatErrorLocation());
  // When last is below first the count is 0 or negative and nothing is shown.
  const int64_t count = std::min(difference + 1, PICTURE_RANGE_LIMIT);
  int32_t position = 0;
  FindPictureByNumber(first, position);
  std::vector<Picture>& pictures = GamePictures.pictures;
  for (int64_t i = 0; i < count; ++i) {
    const int32_t n = static_cast<int32_t>(first + i);
    // The list is ordered by number, so consecutive numbers belong in consecutive places. With 1,
    // 2, 5 in the list and the range 2 to 4, picture 2 is found, then 3 and 4 are inserted in
    // front of 5.
    const size_t p = static_cast<size_t>(position + i);
    GamePictures.indexedCount = static_cast<int32_t>(pictures.size());
    if (p >= pictures.size() || pictures[p].number != n) {
      Picture fresh;
      fresh.number = n;
      pictures.insert(pictures.begin() + static_cast<std::ptrdiff_t>(p), std::move(fresh));
    }
    // The element is looked up again by index, since an insert can move the whole vector and leave
    // older references dangling.
    show(pictures[p]);
    // Recorded whatever the show did, for a delayed or refused one too.
    RecordPictureShowOrigin(pictures[p]);
  }
  RebuildPictureIndex(GamePictures);
}

}  // namespace

void ShowFilePicture(int32_t first, int32_t last, const PictureCommandValues& values) {
  ShowPictureRange(first, last, [&values](Picture& picture) { ShowFileOnPicture(picture, values); });
}

void ShowPictureCorners(int32_t first, int32_t last, const PictureCommandValues& values) {
  ShowPictureRange(first, last, [&values](Picture& picture) { ShowCornersOnPicture(picture, values); });
}

void ShowStringPicture(int32_t first, int32_t last, const PictureCommandValues& values) {
  ShowPictureRange(first, last, [&values](Picture& picture) { ShowStringOnPicture(picture, values); });
}

// Same path as ShowFileOnPicture, but with four free corner points in place of a position.
void ShowCornersOnPicture(Picture& p, const PictureCommandValues& v) {
  if (v.delay >= 1) return QueuePictureCommand(p, 5, v);
  p.erased = p.vacant = p.fadingOut = p.isString = p.isWindow = false;
  p.shapeKind = -1;
  p.screenshotKind = -1;
  p.cutEnabled = 0;
  p.nearestSampling = ScreenState.SystemValues.Values[123] != 0 ? 1 : 0;
  // Coming from plain mode, the rectangle last drawn becomes the corner targets, in the order top
  // left, top right, bottom left, bottom right. When no move is running the fold below copies them
  // to the starts.
  if (!p.useCorners) {
    p.targetCornerX[0] = p.targetCornerX[2] = p.drawnLeft;
    p.targetCornerX[1] = p.targetCornerX[3] = p.drawnRight;
    p.targetCornerY[0] = p.targetCornerY[1] = p.drawnTop;
    p.targetCornerY[2] = p.targetCornerY[3] = p.drawnBottom;
  }
  int32_t across = v.divisionsX, down = v.divisionsY;
  if (!CheckDivisions(p, across, down)) {
    p.erased = true;
    return;
  }
  // Held in 64 bits so that adding the scroll cannot overflow.
  int64_t x[4], y[4];
  for (int k = 0; k < 4; ++k) x[k] = v.cornerX[k], y[k] = v.cornerY[k];
  const int64_t sx = CurrentMap.ScrollX / 4, sy = CurrentMap.ScrollY / 4;
  const auto shiftAll = [&](int64_t dx, int64_t dy) {
    for (int k = 0; k < 4; ++k) x[k] += dx, y[k] += dy;
  };
  if (v.flags & 0x100) {
    // The scroll rule of the plain show, applied to the four corners alike so that the shape is
    // unchanged.
    if (!(v.relative && p.scrollLinked)) shiftAll(sx, sy);
    p.scrollLinked = true;
  } else if (p.scrollLinked) {
    p.scrollLinked = false;
    if (v.relative) shiftAll(-sx, -sy);
  }
  p.previousGraphHandle = p.graphHandle;
  ReleasePictureFilters(p);
  std::string source = v.source;
  ApplyCutPrefix(p, source);
  if (StartsWith(source, "<SCREENSHOT>")) {
    p.screenshotKind = 2;
    ScreenState.CaptureRequest[1] = 1;
    if (CaptureScreenGraph(ScreenState, 2) == 1) ReloadPictureFile("<SCREENSHOT>");
  }
  if (!LoadPictureGraphic(p, across, down, source)) {
    p.erased = true;
    return;
  }
  if (p.cutEnabled) ClampCutToCell(p);
  // Gives back the old name just when the source changes; the same source keeps its reference.
  if (p.fileName != source && !p.loadedFileKey.empty()) ReleasePictureImageName(p.loadedFileKey, p.number);
  p.fileName = p.loadedFileKey = source;
  if (!source.empty()) PictureImageCache.releasedImageNames.erase(source);
  const int32_t r = p.moveFramesLeft - FrameDivisor;
  p.moveFramesLeft = std::max(r, -1);
  // The corners' start values follow the same rule as the rest of the look.
  const bool corners = p.useCorners;
  p.useCorners = true;
  // Passing r unclamped makes no difference, since any count of 0 or below takes the same branch.
  TakePictureCurrentAsStart(p, r);
  p.useCorners = corners;
  for (int k = 0; k < 4; ++k) {
    // A relative show adds to each corner its own start, so the shape can change, unlike the
    // common offset in PlaceTarget.
    p.targetCornerX[k] = static_cast<double>(x[k]) + (v.relative ? p.startCornerX[k] : 0);
    p.targetCornerY[k] = static_cast<double>(y[k]) + (v.relative ? p.startCornerY[k] : 0);
  }
  // The plain start position is kept in step with the anchor too, although the corners place the
  // picture.
  if (p.previousGraphHandle != 0) {
    const AnchorOffset from = AnchorOffsetOf(p.startAnchor, p.width, p.height);
    const AnchorOffset to = AnchorOffsetOf(v.anchor, p.width, p.height);
    p.startX -= std::trunc((from.x - to.x) * p.startZoomX / 100);
    p.startY -= std::trunc((from.y - to.y) * p.startZoomY / 100);
  }
  const int32_t blend = v.flags & 15;
  SetTargets(p, v, blend);
  // With nothing shown before there is no base to add to, so even a relative show takes the given
  // corners as they are.
  if (p.previousGraphHandle == 0) {
    for (int k = 0; k < 4; ++k) {
      p.startCornerX[k] = p.targetCornerX[k] = static_cast<double>(x[k]);
      p.startCornerY[k] = p.targetCornerY[k] = static_cast<double>(y[k]);
    }
    p.startPattern = v.pattern;
    p.startBlendMode = blend;
    p.startZoomX = p.targetZoomX;
    p.startZoomY = p.targetZoomY;
    p.startOpacity = 0;
    p.startAngle = v.angle == PICTURE_KEEP ? 0 : v.angle;
    if (!(v.color & 0x1000000)) p.startRed = p.targetRed, p.startGreen = p.targetGreen, p.startBlue = p.targetBlue;
  }
  p.startAnchor = p.targetAnchor;
  p.startWidth = p.width;
  p.startHeight = p.height;
  const int64_t cells = static_cast<int64_t>(p.divisionHandles.size());
  if (cells >= 1 && cells < p.targetPattern) {
    ReportPatternTooLarge(p, cells);
    return;
  }
  // Set after the pattern check, so a refused pattern leaves the mode the picture had.
  p.useCorners = true;
  p.loopOffsetX = p.loopOffsetY = 0;
  p.moveFramesLeft = p.moveFramesTotal = v.frames;
}
