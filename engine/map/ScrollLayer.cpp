/*
 * Loads, scrolls and draws the panorama and the fog through one set of functions; a LayerKind
 * tells them whose settings, file text, pending flag and messages to use. DrawLayer brings the
 * image up to date before drawing: a pending file text is loaded first, then an image number that
 * differs from the one last loaded. The loaders write speeds and parallax back into the screen
 * state, where ScrollStep reads them to turn drift, map scroll and shake into the offsets
 * DrawWrapped cuts the image by. Apart from one step after a load by number, drawing does not move
 * a layer; the update functions do.
 */
#include "engine/map/ScrollLayer.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/LibraryCalls.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GraphicList.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/MapState.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"
#include "engine/presentation/TextCodes.h"

namespace {

constexpr int32_t kImageListType = 13;  // system database: panorama and fog images
// The map list's panorama: a number (-2 keeps the current one), or -3 for
// the file text of the text field.
constexpr int32_t kMapListType = 0;
constexpr int32_t kMapPanoramaField = 4;
constexpr int32_t kMapPanoramaTextField = 7;
constexpr int32_t kPanoramaByText = -3;

// What tells the panorama from the fog.
struct LayerKind {
  int NumberValue;  // system value of the number; the speeds follow it
  int TextIndex;    // the file text in the screen state's text group and its parallax
  // Nonzero asks DrawLayer for a load from the file text. It is a pointer to member, so
  // CurrentMap.*kind.Pending reaches the flag of this layer.
  uint8_t MapState::*Pending;
  bool Fog;
  const char16_t* MissingByNumber;
  const char16_t* MissingByFile;
  // Filled with four numbers in this order: image width and height, then the width and height
  // needed.
  const char16_t* TooSmall;
};

const LayerKind kPanorama{PANORAMA_NUMBER_VALUE,
                          0,
                          &MapState::PanoramaChanged,
                          false,
                          u"遠景画像%d番に変更されましたが、画像がありません！",
                          u"遠景画像が変更されましたが、以下の画像はありません！",
                          u"変更された遠景画像が、１画面以上のサイズになっていません！ > 横%d 縦%d (必須 %dx%d以上)"};
const LayerKind kFog{FOG_NUMBER_VALUE,
                     1,
                     &MapState::FogChanged,
                     true,
                     u"フォグ画像%d番に変更されましたが、画像がありません！",
                     u"フォグ画像が変更されましたが、以下の画像はありません！",
                     u"変更されたフォグ画像が、１画面以上のサイズになっていません！ > 横%d 縦%d (必須 %dx%d以上)"};

// Offset 0 is the image number, 1 and 2 the speeds; 3 and 4 are used for the fog alone. Fog
// opacity is value 61 + 4 = 65, directly before the panorama's number at 66, so a larger fog
// offset would reach the panorama's settings.
int32_t& Setting(const LayerKind& kind, int offset) {
  return ScreenState.SystemValues.Values[kind.NumberValue + offset];
}
std::string& FileText(const LayerKind& kind) { return ScreenState.TextGroup[kind.TextIndex]; }
int32_t& Parallax(const LayerKind& kind) { return ScreenState.ScrollLayerParallax[kind.TextIndex]; }

std::string Restored(const std::string& text) { return RestoreTextControlCodes(text); }

// A decimal integer after leading white space, as the file texts hold them.
int32_t ReadDecimal(const std::string& line) {
  // Text without a leading number reads as 0, and "12px" reads as 12. Values beyond the int32
  // range are held at its limits.
  const int64_t value = std::strtoll(line.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::vector<std::string> SplitLines(std::string text) {
  // Carriage returns go first, so both kinds of line ending split alike. The result has at least
  // one line even for empty text, which lets callers read lines[0] unchecked.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

// Loads the whole image; its entry and size into the record, or false.
bool LoadWhole(ScrollLayerState& layer, const std::string& name) {
  const int32_t entry = LoadMapGraphic(name, 1, 1, 0);
  if (entry < 0) return false;
  layer.ImageEntry = entry;
  int w = 0, h = 0;
  LibraryCalls.GetGraphHandleSize(LoadedGraphicHandle(entry, 0), &w, &h);
  // At least 1, because ScrollStep takes remainders by width x 8 and height x 8.
  layer.Width = std::max(w, 1);
  layer.Height = std::max(h, 1);
  return true;
}

int32_t WholeHandle(const ScrollLayerState& layer) { return LoadedGraphicHandle(layer.ImageEntry, 0); }

void ScrollStep(ScrollLayerState& layer, const LayerKind& kind) {
  if (Setting(kind, 0) == -1 || layer.ImageEntry == -1) return;
  const int32_t parallax = Parallax(kind);
  const int64_t w8 = int64_t{layer.Width} * 8, h8 = int64_t{layer.Height} * 8;
  // Prevents a division by zero. With a speed of 5 and a divisor of 2 the fog drifts 5 / 2 = 2
  // eighths a step, the panorama 10.
  const int64_t divisor = std::max(FrameDivisor, 1);
  const int64_t sx = Setting(kind, 1), sy = Setting(kind, 2);
  // The fog divides by the frame divisor where the panorama multiplies.
  layer.DriftX += (kind.Fog ? sx / divisor : sx * divisor) + w8;
  layer.DriftY += (kind.Fog ? sy / divisor : sy * divisor) + h8;
  // A parallax of 2 takes off the full map scroll, 4 half of it; 0 ignores the map scroll and
  // avoids the division.
  const int64_t lx = parallax ? -2 * int64_t{CurrentMap.ScrollX} / parallax : 0;
  const int64_t ly = parallax ? -2 * int64_t{CurrentMap.ScrollY} / parallax : 0;
  const int64_t tx = layer.DriftX + lx + CurrentMap.ShakeOffsetX;
  const int64_t ty = layer.DriftY + ly + CurrentMap.ShakeOffsetY + h8;
  // The double remainder brings negative sums into range as well: with w8 = 800, a sum of -10
  // gives 790.
  const int64_t ox = ((tx + w8) % w8 + w8) % w8, oy = (ty % h8 + h8) % h8;
  layer.OffsetX = static_cast<int32_t>(ox);
  layer.OffsetY = static_cast<int32_t>(oy);
  // Folds the drift back, as each step adds a full width. Width 100, speed 8, from drift 0: drift
  // 808, offset 8, drift 808 - 1600 = -792; the next step gives offset 16. Map scroll and shake
  // are taken out too, since the next step adds their new values.
  if (tx + w8 > w8) layer.DriftX -= tx + w8 - ox;
  if (ty > h8) layer.DriftY -= ty - oy;
}

void LoadByNumber(ScrollLayerState& layer, const LayerKind& kind) {
  // Starts from an empty record, so a number that names no image leaves the layer without one.
  layer = ScrollLayerState{};
  const int32_t number = Setting(kind, 0);
  std::string name;
  if (number == -1) FileText(kind).clear();
  if (number == -2) name = Restored(FileText(kind));
  // A number beyond the image list names no image.
  if (number >= 0 && number < GetDatabaseEntryCount(SystemDatabase, kImageListType)) {
    name = GetDatabaseString(SystemDatabase, kImageListType, number, 0);
    Setting(kind, 1) = GetDatabaseInt(SystemDatabase, kImageListType, number, 1);
    Setting(kind, 2) = GetDatabaseInt(SystemDatabase, kImageListType, number, 2);
    if (GetDatabaseFieldCount(SystemDatabase, kImageListType) >= 4)
      Parallax(kind) = GetDatabaseInt(SystemDatabase, kImageListType, number, 3);
  }
  if (!name.empty()) {
    if (LoadWhole(layer, name)) {
      FileText(kind) = name;
    } else {
      ReportRuntimeError(FormatText(GetMessageTextUtf8(kind.MissingByNumber), number), name, "");
      FileText(kind).clear();
    }
  }
  // Set even after a failed load; otherwise DrawLayer would try and report the same number again
  // at each draw.
  layer.LoadedNumber = number;
  ScrollStep(layer, kind);
}

void LoadByFile(ScrollLayerState& layer, const LayerKind& kind) {
  // Cleared before the first return, so one request gives one load even when it fails.
  CurrentMap.*kind.Pending = 0;
  const std::string& text = FileText(kind);
  std::string name;
  // With lines below the file name, those present replace x speed, y speed and parallax in turn; a
  // line that is absent leaves its setting alone.
  if (text.find('\n') != std::string::npos) {
    const std::vector<std::string> lines = SplitLines(text);
    name = Restored(lines[0]);
    if (lines.size() > 1) Setting(kind, 1) = ReadDecimal(lines[1]);
    if (lines.size() > 2) Setting(kind, 2) = ReadDecimal(lines[2]);
    if (lines.size() > 3)
      Parallax(kind) = std::clamp(ReadDecimal(lines[3]), -SCROLL_LAYER_PARALLAX_LIMIT, SCROLL_LAYER_PARALLAX_LIMIT);
  } else {
    name = Restored(text);
  }
  if (name.empty()) {
    // The record still holds the earlier image here. If its LoadedNumber is not -1, DrawLayer's
    // next comparison calls LoadByNumber, which empties the record and the file text.
    Setting(kind, 0) = -1;
    return;
  }
  if (!LoadWhole(layer, name)) {
    ReportRuntimeError(GetMessageTextUtf8(kind.MissingByFile), name, "");
    layer.ImageEntry = -1;
  } else {
    const int scale = std::max(DisplayScale, 1);
    // Unscaled pixels: a screen 640 wide at display scale 2 needs 320. A smaller image is reported
    // but still used.
    const int needW = ScreenWidth / scale, needH = ScreenHeight / scale;
    if (layer.Width < needW || layer.Height < needH)
      ReportRuntimeError(
          FormatText(GetMessageTextUtf8(kind.TooSmall), layer.Width, layer.Height, needW, needH), name,
          GetMessageTextUtf8(u"このままでは正常に表示されません、画像のサイズを１画面分に増やしてください"));
  }
  layer.OffsetX = layer.OffsetY = 0;
  layer.DriftX = layer.DriftY = 0;
  // Equal on both sides, so DrawLayer does not go on to load by number; this holds after a failed
  // load too.
  Setting(kind, 0) = layer.LoadedNumber = -2;
}

// Corner p of a piece (unscaled pixels) on the zoomed screen.
int32_t ZoomedCorner(int32_t p, int32_t centre, int32_t zoom, int scale) {
  // The centre stays in place and distances from it grow. With p 200, centre 100, zoom 150 and
  // scale 2: 400 + 100 * 50 * 2 / 100 = 500.
  return static_cast<int32_t>(int64_t{p} * scale + (int64_t{p} - centre) * (zoom - 100) * scale / 100);
}

// The image shifted by its offsets and wrapped, in four pieces.
void DrawWrapped(const ScrollLayerState& layer, int trans) {
  const int32_t graph = WholeHandle(layer);
  if (graph < 0) return;
  const int32_t w = layer.Width, h = layer.Height;
  const int scale = std::max(DisplayScale, 1);
  const int32_t zoom = CurrentMap.ViewEffect[VIEW_CURRENT_ZOOM];
  // Eighths to pixels: cut off when drawn 1:1, else rounded, so 12 gives 1 or 2. Rounding can
  // reach the full width (799 gives 100); the pieces this leaves empty are skipped below.
  auto eighths = [&](int32_t offset) { return (offset % 8 >= 4 && zoom * scale != 100) ? offset / 8 + 1 : offset / 8; };
  const int32_t ox = std::min(eighths(layer.OffsetX), w), oy = std::min(eighths(layer.OffsetY), h);
  struct Piece {
    int32_t sx, sy, sw, sh, dx, dy;
  };
  // What leaves at the right and bottom comes in at the left and top. With width 640 and ox 100,
  // columns 0 to 539 are drawn from 100 on and columns 540 to 639 from 0 on. Together the pieces
  // cover one image size, no more.
  const Piece pieces[4] = {{0, 0, w - ox, h - oy, ox, oy},
                           {w - ox, h - oy, ox, oy, 0, 0},
                           {w - ox, 0, ox, h - oy, 0, oy},
                           {0, h - oy, w - ox, oy, ox, 0}};
  for (const Piece& p : pieces) {
    if (p.sw <= 0 || p.sh <= 0) continue;
    if (zoom * scale == 100) {
      LibraryCalls.DrawGraphPart(p.dx, p.dy, p.sx, p.sy, p.sw, p.sh, graph, trans, 0, 0);
      continue;
    }
    // Neighbouring pieces compute their shared edge from the same value, so zooming opens no gap
    // between them.
    const int32_t sub = LibraryCalls.CreateSubGraphFromGraph(p.sx, p.sy, p.sw, p.sh, graph);
    if (sub < 0) continue;
    const int32_t cx = CurrentMap.ViewEffect[VIEW_CURRENT_X], cy = CurrentMap.ViewEffect[VIEW_CURRENT_Y];
    LibraryCalls.DrawGraphStretched(ZoomedCorner(p.dx, cx, zoom, scale), ZoomedCorner(p.dy, cy, zoom, scale),
                                    ZoomedCorner(p.dx + p.sw, cx, zoom, scale),
                                    ZoomedCorner(p.dy + p.sh, cy, zoom, scale), sub, trans);
    LibraryCalls.ReleaseGraphHandle(sub);
  }
}

// The map-draw word: the screen state's map-mask setting, 1 while the map is
// drawn through the mask screen, 0 in ordinary play.  Through the mask the
// panorama is blended rather than copied and the fog stays below full
// strength.
int32_t MapDrawWord() { return ScreenState.MapMask; }

void DrawLayer(ScrollLayerState& layer, const LayerKind& kind) {
  if (CurrentMap.*kind.Pending) LoadByFile(layer, kind);
  if (layer.LoadedNumber != Setting(kind, 0)) LoadByNumber(layer, kind);
  if (Setting(kind, 0) == -1 || layer.ImageEntry == -1) return;
  const int32_t word = MapDrawWord();
  if (!kind.Fog) {
    if (word == 0)
      LibraryCalls.SetDrawBlending(0, 255);
    else
      LibraryCalls.SetDrawBlending(1, 254);
    DrawWrapped(layer, 0);
    return;
  }
  // Fog blend settings: 0 or less alpha, 1 add, 2 subtract, above multiply.
  const int32_t blend = Setting(kind, 3);
  const int mode = blend <= 0 ? 1 : blend == 1 ? 2 : blend == 2 ? 3 : 4;
  // The opacity is capped at 255 in ordinary play and at 254 with a word of 1; negative settings
  // draw at 0.
  LibraryCalls.SetDrawBlending(mode, std::max(std::min(Setting(kind, 4), 255 - word), 0));
  DrawWrapped(layer, 1);
}

}  // namespace

void ApplyMapPanorama(int32_t mapNumber) {
  const int32_t fields = MapListFieldCount();
  if (fields <= kMapPanoramaField) return;
  const int32_t number = GetDatabaseInt(SystemDatabase, kMapListType, mapNumber, kMapPanoramaField);
  // Stores the number alone; the image is loaded when DrawPanorama finds the number changed.
  if (number >= -1) {
    Setting(kPanorama, 0) = number;
    return;
  }
  if (number != kPanoramaByText || fields <= kMapPanoramaTextField) return;
  const std::vector<std::string> lines =
      SplitLines(GetDatabaseString(SystemDatabase, kMapListType, mapNumber, kMapPanoramaTextField));
  // A line the text does not hold reads as 0.
  auto line = [&](size_t i) { return i < lines.size() ? ReadDecimal(lines[i]) : 0; };
  // The name alone goes into the file text, so LoadByFile finds no line break and keeps the speeds
  // and parallax set here.
  FileText(kPanorama) = lines[0];
  Setting(kPanorama, 1) = line(1);
  Setting(kPanorama, 2) = line(2);
  Parallax(kPanorama) = line(3);
  CurrentMap.*kPanorama.Pending = lines[0].empty() ? 0 : 1;
  if (lines[0].empty()) Setting(kPanorama, 0) = -1;
}

void LoadPanoramaByNumber(ScrollLayerState& panorama) { LoadByNumber(panorama, kPanorama); }
void LoadFogByNumber(ScrollLayerState& fog) { LoadByNumber(fog, kFog); }
void LoadPanoramaByFile(ScrollLayerState& panorama) { LoadByFile(panorama, kPanorama); }
void LoadFogByFile(ScrollLayerState& fog) { LoadByFile(fog, kFog); }
void UpdatePanoramaScroll(ScrollLayerState& panorama) { ScrollStep(panorama, kPanorama); }
void UpdateFogScroll(ScrollLayerState& fog) { ScrollStep(fog, kFog); }
void DrawPanorama(ScrollLayerState& panorama) { DrawLayer(panorama, kPanorama); }
void DrawFog(ScrollLayerState& fog) { DrawLayer(fog, kFog); }
