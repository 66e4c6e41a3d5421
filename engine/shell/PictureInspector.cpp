/*
 * Lists the game's pictures page by page over a darkened screen, with their current values in text
 * and a small sketch of where each lies. The opening call fixes the layout and the list of
 * positions once, then alternates between drawing a page and waiting for input until the wait
 * reports leaving or closing. The list holds positions in GamePictures, so it is valid only while
 * that list keeps its order and size. PictureInspectorPage carries the page over to the next
 * opening and is written only on a normal leave.
 */
#include "engine/shell/PictureInspector.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Source/Library/Main/VrFont.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/TextUtil.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapState.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/TextCodes.h"
#include "engine/shell/ToolScreen.h"
#include "engine/shell/TestPlayOverlay.h"

int32_t PictureInspectorPage = 0;

namespace {

constexpr int kBottomMargin = 28;
constexpr int kThumbHeight = 30;
constexpr int kHoldPasses = 12;
constexpr size_t kSourceBytes = 150;
// A picture value number for GetPictureValue; the equal number below belongs to GetSystemValue and
// is unrelated.
constexpr int kMouseOverValue = 8;
constexpr int kDefaultFontSizeValue = 8;
constexpr int kCornerThumbLeft = 550;
constexpr int kThumbAlpha = 120;

unsigned Colour(int red, int green, int blue) { return LibraryCalls.MakeScreenColor(red, green, blue); }

void DrawRow(int x, int y, const std::string& text, unsigned colour) { OverlayDrawText(x, y, text.c_str(), colour, 0); }

// The value a picture shows in the middle of its motion.
struct Motion {
  int64_t left, total;
  // The total is at least 1, so the division is defined for a picture that never moved. No frames
  // left gives the target itself: with 15 of 60 frames left, start 0 and target 100, the value is
  // 100 + (0 - 100) * 15 / 60 = 75.
  explicit Motion(const Picture& p) : left(std::max(p.moveFramesLeft, 0)), total(std::max(p.moveFramesTotal, 1)) {}
  int32_t Of(double target, double start) const {
    return static_cast<int32_t>(
        std::trunc(target + (start - target) * static_cast<double>(left) / static_cast<double>(total)));
  }
  // The product is formed in 64 bits, so large coordinates times the frames left do not overflow.
  int32_t Of(int32_t target, int32_t start) const {
    return static_cast<int32_t>(target + (int64_t{start} - target) * left / total);
  }
};

// The list positions of the pictures the inspector lists: all of them, or
// only those under the mouse at the noted position.
std::vector<size_t> ListedPictures(bool underMouse, int32_t mouseX, int32_t mouseY) {
  std::vector<size_t> listed;
  for (size_t i = 0; i < GamePictures.pictures.size(); ++i) {
    if (underMouse) {
      // GetPictureValue takes no mouse position, so the noted one is put into InputState just for
      // the call. The current one must be put back before the loop goes on, as later input checks
      // read the same record.
      const int32_t x = InputState.MouseX, y = InputState.MouseY;
      InputState.MouseX = mouseX;
      InputState.MouseY = mouseY;
      const bool over = GetPictureValue(GamePictures.pictures[i], kMouseOverValue) == 1;
      InputState.MouseX = x;
      InputState.MouseY = y;
      if (!over) continue;
    }
    listed.push_back(i);
  }
  return listed;
}

std::string AnchorName(int code) {
  static const char16_t* const kNames[] = {u"左上", u"中心", u"左下", u"右上", u"右下", u"中央上", u"中央下"};
  return code >= 0 && code < 7 ? GetMessageTextUtf8(kNames[code]) : "";
}

std::string SourceText(const Picture& p) {
  if (!p.isString) return p.fileName;
  // The cut comes last, so the limit of 150 bytes applies to the text as shown, after blocks are
  // stripped and control codes restored.
  return CutToWholeCharacters(RestoreTextControlCodes(StripTextControlBlocks(p.textRenderer.Text)), kSourceBytes);
}

std::string KindText(const Picture& p) {
  if (p.isString) return CatalogueTextOrKey(u"文字列:");
  if (p.isWindow) return CatalogueTextOrKey(u"ウィンドウ:");
  return GetMessageTextUtf8(u"ファイル:");
}

// Row 1 of an ordinary picture, and its thumbnail: the screen at 30 pixels
// high and the rectangle the picture covered when last drawn.
void DrawPlacedPicture(const Picture& p, const Motion& m, int y, const PictureInspectorLayout& layout) {
  // The map scroll is kept in quarter pixels, hence the division by 4 to get screen pixels.
  const int32_t scrollX = p.scrollLinked ? CurrentMap.ScrollX / 4 : 0;
  const int32_t scrollY = p.scrollLinked ? CurrentMap.ScrollY / 4 : 0;
  const int32_t x = m.Of(p.targetX, p.startX) - scrollX + p.loopOffsetX;
  const int32_t py = m.Of(p.targetY, p.startY) - scrollY + p.loopOffsetY;
  // A window's size comes from its divisions and target zoom, so 200 at 150 percent gives 300. It
  // is the size at the end of the motion, while the position beside it is the current one.
  const int32_t width = p.isWindow ? static_cast<int32_t>(p.divisionsX * p.targetZoomX / 100) : p.width;
  const int32_t height = p.isWindow ? static_cast<int32_t>(p.divisionsY * p.targetZoomY / 100) : p.height;
  DrawRow(0, y,
          FormatText(GetMessageTextUtf8(u"■ID: %d / X:%d Y:%d [%s] サイズ=X:%d Y:%d / %s%s"), p.number, x, py,
                     AnchorName(p.targetAnchor).c_str(), width, height, KindText(p).c_str(), SourceText(p).c_str()),
          Colour(255, 255, 255));

  const int left = layout.ThumbLeft, d = layout.ThumbDivisor;
  LibraryCalls.DrawRectangle(left - 1, y - 1, left + kThumbHeight * ScreenWidth / std::max(ScreenHeight, 1) + 1,
                             y + kThumbHeight + 1, Colour(155, 155, 155), 0);
  const auto at = [d](double v) { return static_cast<int>(v) / d; };
  // The drawn edges are sorted first, since left may exceed right and top may exceed bottom. The
  // added 1 on the far edges keeps a rectangle of at least one pixel when the picture shrinks to
  // nothing at this scale.
  const int x1 = left + at(std::min(p.drawnLeft, p.drawnRight)), y1 = y + at(std::min(p.drawnTop, p.drawnBottom));
  const int x2 = left + 1 + at(std::max(p.drawnLeft, p.drawnRight));
  const int y2 = y + 1 + at(std::max(p.drawnTop, p.drawnBottom));
  // Blending applies to the fill alone; it is set back before the outline so that the outline and
  // the rows that follow are drawn solid.
  LibraryCalls.SetDrawBlending(1, kThumbAlpha);
  LibraryCalls.DrawRectangle(x1, y1, x2, y2, Colour(205, 105, 105), 1);
  LibraryCalls.SetDrawBlending(0, 255);
  LibraryCalls.DrawRectangle(x1, y1, x2, y2, Colour(255, 105, 105), 0);
}

// Row 1 of a free-transform picture, and its thumbnail: the four corners
// as two filled triangles and their outline.
void DrawCorneredPicture(const Picture& p, const Motion& m, int y, const PictureInspectorLayout& layout) {
  // This corner order is shared by the text, the triangles and the outline table, so a change here
  // has to be made in all three.
  int32_t cx[4], cy[4];  // top-left, top-right, bottom-left, bottom-right
  for (int k = 0; k < 4; ++k) {
    cx[k] = m.Of(p.targetCornerX[k], p.startCornerX[k]);
    cy[k] = m.Of(p.targetCornerY[k], p.startCornerY[k]);
  }
  DrawRow(0, y,
          FormatText(GetMessageTextUtf8(u"■ID: %d / 左上[%d,%d] 右上[%d,%d] 左下[%d,%d] 右下[%d,%d] / %s%s"), p.number,
                     cx[0], cy[0], cx[1], cy[1], cx[2], cy[2], cx[3], cy[3], GetMessageTextUtf8(u"自由変形:"),
                     p.fileName.c_str()),
          Colour(255, 255, 255));

  const int d = layout.ThumbDivisor;
  LibraryCalls.DrawRectangle(kCornerThumbLeft - 1, y - 1, kCornerThumbLeft + 41, y + kThumbHeight + 1,
                             Colour(155, 155, 155), 0);
  int tx[4], ty[4];
  for (int k = 0; k < 4; ++k) {
    // Unlike the placed picture, the sketch is made from the moving corner values, not from the
    // area last drawn.
    tx[k] = kCornerThumbLeft + cx[k] / d;
    ty[k] = y + cy[k] / d;
  }
  LibraryCalls.SetDrawBlending(1, 255);
  // Corners 1 and 2 are the shared diagonal; corners 0 and 3 complete the two halves. The outline
  // has to go 0, 1, 3, 2 to run around the shape without crossing it.
  LibraryCalls.DrawTriangle2D(tx[0], ty[0], tx[1], ty[1], tx[2], ty[2], Colour(105, 55, 55), 1);
  LibraryCalls.DrawTriangle2D(tx[3], ty[3], tx[1], ty[1], tx[2], ty[2], Colour(105, 55, 55), 1);
  LibraryCalls.SetDrawBlending(0, 255);
  static constexpr int kOutline[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  for (const auto& edge : kOutline)
    LibraryCalls.DrawLineSegment(tx[edge[0]], ty[edge[0]], tx[edge[1]], ty[edge[1]], Colour(255, 105, 105), 1);
}

// The four rows of one picture from y on; y ends below them.
void DrawPictureRows(const Picture& p, int& y, const PictureInspectorLayout& layout) {
  const Motion m(p);
  if (p.useCorners)
    DrawCorneredPicture(p, m, y, layout);
  else
    DrawPlacedPicture(p, m, y, layout);
  y += layout.RowHeight;
  // The delay is the first value of the first queued command, and counts only when another command
  // is queued behind it; otherwise 0 is shown.
  const int32_t delay = p.queuedCommands.size() >= 2 && !p.queuedCommands[0].empty() ? p.queuedCommands[0][0] : 0;
  DrawRow(
      0, y,
      FormatText(GetMessageTextUtf8(u"　不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)"),
                 m.Of(p.targetOpacity, p.startOpacity), m.Of(p.targetAngle, p.startAngle),
                 m.Of(p.targetZoomX, p.startZoomX), m.Of(p.targetZoomY, p.startZoomY), std::max(p.moveFramesLeft, 0),
                 delay),
      Colour(220, 220, 220));
  y += layout.RowHeight;
  const std::string shown = PictureLocationText(p.shownMapId, p.shownMapEvent, p.shownCommonEvent, p.shownLine, " Ev");
  const std::string moved =
      PictureLocationText(p.movedMapId, p.movedMapEvent, p.movedCommonEvent, p.movedLine, " MapEv");
  DrawRow(0, y,
          FormatText(GetMessageTextUtf8(u"　最後に[表示]したEv 【%s】 /  最後に[移動]したEv 【%s】"), shown.c_str(),
                     moved.c_str()),
          Colour(220, 220, 220));
  y += layout.RowHeight;
  LibraryCalls.DrawLineSegment(0, y + 4, std::min(ScreenWidth - 30, 770), y + 4, Colour(127, 127, 255), 1);
  y += layout.RowHeight;
}

// The bar of where the page lies in the list: `end` is the list position
// just past the last picture examined, `count` the pictures listed on the
// page.  None on a screen from 641 to 799 pixels wide.
void DrawPositionBar(int64_t end, int64_t count, int64_t listed) {
  const int64_t total = std::max<int64_t>(listed, 1);
  if (ScreenWidth <= 640)
    DrawInspectorGauge(620, 5, 636, 475, 620, static_cast<int>((end - count) * 470 / total + 5), 636,
                       static_cast<int>(end * 470 / total + 5));
  else if (ScreenWidth >= 800)
    DrawInspectorGauge(780, 5, 796, ScreenHeight - 5, 780,
                       static_cast<int>((ScreenHeight - 10) * (end - count) / total + 5), 796,
                       static_cast<int>((ScreenHeight - 10) * end / total + 5));
}

void DrawPage(int32_t page, const std::vector<size_t>& listed, const PictureInspectorLayout& layout) {
  DarkenInspectorScreen();
  DrawRow(0, 0,
          GetMessageTextUtf8(u"■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセル･Ctrlで抜ける）"),
          Colour(255, 255, 111));
  int y = 2 * layout.RowHeight;
  // Limiting the start to the list size keeps the loop from indexing past the end.
  const size_t first = std::min(listed.size(), static_cast<size_t>(page) * static_cast<size_t>(layout.PerPage));
  size_t count = 0;
  // A page holds PerPage pictures; the rows reach the bottom margin no
  // earlier than that.
  while (first + count < listed.size() && count < static_cast<size_t>(layout.PerPage)) {
    DrawPictureRows(GamePictures.pictures[listed[first + count]], y, layout);
    ++count;
    if (y >= ScreenHeight - kBottomMargin) break;
  }
  const int64_t n = static_cast<int64_t>(listed.size());
  // The first number is the count up to the end of this page: with 10 per page and 25 listed, the
  // second page shows 20 / 25 and the third 25 / 25.
  DrawRow(0, y,
          FormatText(GetMessageTextUtf8(u"■■■■  %d / %d ■■■■"),
                     static_cast<int>(std::min<int64_t>(int64_t{layout.PerPage} * (page + 1), n)), static_cast<int>(n)),
          Colour(255, 255, 111));
  // A full page was examined up to its last picture; any other up to the
  // end of the list.
  const bool pastEnd = first + count >= listed.size();
  const int64_t end = pastEnd || count == 0 ? static_cast<int64_t>(GamePictures.pictures.size())
                                            : static_cast<int64_t>(listed[first + count - 1]) + 1;
  DrawPositionBar(end, static_cast<int64_t>(count), n);
  LibraryCalls.SetDrawBlending(0, 255);
  InspectorSteps.Flip();
}

enum class PageStep { Redraw, Leave, Closed };

// The wait on a drawn page.  Paging forward past the last page leaves with
// the remembered page 0, cancel, Ctrl or the right mouse button with the
// page shown.
PageStep WaitOnPage(int32_t& page, int32_t lastPage) {
  HoldCounter forward, back;
  // The starting state is taken from the keys as they are now, so an arrow key still down from the
  // previous page is no new press. The hold counters also start afresh with each page, which
  // spaces out the steps while a key is held.
  bool wasDown = InputState.Direction[DIR_DOWN] != 0, wasUp = InputState.Direction[DIR_UP] != 0;
  for (;;) {
    // Closed leaves the remembered page untouched, and the caller ends the scene.
    if (!BeginInspectorPass()) return PageStep::Closed;
    const InputStateRecord& in = InputState;
    const bool down = in.Direction[DIR_DOWN] != 0, up = in.Direction[DIR_UP] != 0;
    const bool downPressed = down && !wasDown, upPressed = up && !wasUp;
    wasDown = down;
    wasUp = up;
    const bool onLast = page >= lastPage;
    if (in.ButtonPressed[BUTTON_DECIDE] || in.MouseButtonPressed[0] || downPressed || in.MouseWheel <= -1) {
      if (!onLast) return ++page, PageStep::Redraw;
      // On the last page only the decide button or a left click leaves. The down key and the wheel
      // stop there, so scrolling through the list cannot close the inspector by accident.
      if (!downPressed && in.MouseWheel > -1) return PictureInspectorPage = 0, PageStep::Leave;
    }
    if (forward.Count(in.Button[BUTTON_DECIDE] || in.MouseButton[0] || down, kHoldPasses)) {
      if (!onLast) return ++page, PageStep::Redraw;
      if (!down) return PictureInspectorPage = 0, PageStep::Leave;
    }
    // On page 0 this draws the same page again, as the page number does not go below 0.
    if (upPressed || in.MouseWheel >= 1 || back.Count(up, kHoldPasses)) {
      page = std::max(page - 1, 0);
      return PageStep::Redraw;
    }
    // Checked after paging, so when both arrive in one pass the page changes first. Cancel and the
    // right button are read as held, so they still take effect on a following pass.
    if (in.CtrlPressed || in.Button[BUTTON_CANCEL] || in.MouseButton[1]) {
      PictureInspectorPage = page;
      return PageStep::Leave;
    }
    InspectorSteps.Sleep(INSPECTOR_PASS_MS);
  }
}

}  // namespace

PictureInspectorLayout PictureInspectorLayoutOf(int width, int height, int scale, int chipSize) {
  PictureInspectorLayout layout;
  scale = std::max(scale, 1);
  layout.RowHeight = chipSize == 16 && scale == 1 ? 9 : 10;
  // Two rows go to the heading and four to each picture. A height of 480 gives (480 - 20 - 28) /
  // 40 = 10 pictures with rows of 10, and (480 - 18 - 28) / 36 = 12 with rows of 9.
  layout.PerPage = std::max((height - 2 * layout.RowHeight - kBottomMargin) / (4 * layout.RowHeight), 1);
  // Height includes the scale, so 480 at scale 1 and 960 at scale 2 both give 16.
  layout.ThumbDivisor = std::max(height / kThumbHeight / scale, 1);
  layout.ThumbLeft = width > 800 ? 630 : 500;
  return layout;
}

std::string PictureLocationText(int32_t map, int32_t mapEvent, int32_t commonEvent, int32_t line,
                                const char* eventPiece) {
  std::string text;
  if (mapEvent != -1) text += " Map" + std::to_string(map) + eventPiece + std::to_string(mapEvent);
  if (commonEvent != -1) text += GetMessageTextUtf8(u" コモン") + std::to_string(commonEvent);
  if (line != -1) text += " / " + std::to_string(line) + GetMessageTextUtf8(u"行 ");
  return text;
}

std::string CutToWholeCharacters(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // The byte at the cut is the first one dropped. If it continues a character, the cut moves back
  // to that character's lead byte, dropping it whole: "aあ" is 4 bytes, and a limit of 3 steps back
  // from 3 to 1, leaving "a".
  size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

void ShowPictureInspector() {
  if (!TestPlay) return;
  // Keys and mouse position are noted before the first wait, as each pass may change InputState.
  const bool underMouse = InputState.Shift || InputState.MouseButton[2];
  const int32_t mouseX = InputState.MouseX, mouseY = InputState.MouseY;
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  SetDebugPanelFont();
  const PictureInspectorLayout layout = PictureInspectorLayoutOf(ScreenWidth, ScreenHeight, DisplayScale, ChipSize);
  const std::vector<size_t> listed = ListedPictures(underMouse, mouseX, mouseY);
  // An empty list is handled apart because size() - 1 would wrap around. With 25 listed and 10 per
  // page the last page is 24 / 10 = 2.
  const int32_t lastPage = listed.empty() ? 0 : static_cast<int32_t>((listed.size() - 1) / layout.PerPage);
  // The remembered page may lie past the end when fewer pictures are listed now than at the last
  // opening.
  int32_t page = std::clamp(PictureInspectorPage, 0, lastPage);
  for (;;) {
    DrawPage(page, listed, layout);
    const PageStep step = WaitOnPage(page, lastPage);
    if (step == PageStep::Closed) {
      SystemRuntime.Scene = -1;
      return;
    }
    if (step == PageStep::Leave) break;
  }
  // Replaces the small panel size set by SetDebugPanelFont with the game's own default size.
  ViRer::SetDefaultFontSize(GetSystemValue(kDefaultFontSizeValue));
}
