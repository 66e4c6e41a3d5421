/*
 * Lists the variables as rows of text in columns and runs its own loop until the last page is
 * turned or the window closes. The sections are walked in a fixed order, and each row goes through
 * one Listing, which keeps the drawing position, turns full pages and counts entries for the
 * gauge. A closed window shows as false from Row, which stops the sections one after another. Row
 * texts pair a value from the variable store with its name from the system database.
 */
#include "engine/shell/VariableInspector.h"

#include <algorithm>
#include <string>

#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/TextUtil.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/shell/TestPlayOverlay.h"

namespace {

constexpr int kHoldPasses = 30;
constexpr int kColumnWidth = 320;
constexpr int kRowHeight = 10;
constexpr int kColumnBottomMargin = 28;
constexpr int kVariableSets = 10;
constexpr int kVariableNameType = 14;
constexpr int kStringNameType = 4;
constexpr int kSystemValueNameType = 6;
constexpr int kSystemStringNameType = 5;
// Ids are base + set * stride + index: entry 12 of set 3 is 2000000 + 300000 + 12 = 2300012, and
// its name comes from type 14 + 3 = 17.
constexpr int32_t kVariableBase = 2000000;
constexpr int32_t kVariableSetStride = 100000;
constexpr int32_t kStringBase = 3000000;
constexpr int32_t kSystemValueBase = 9000000;
constexpr int32_t kSystemStringBase = 9900000;

// A missing type gives 0, so the listing loops and the total skip it alike.
int32_t TypeEntries(int type) {
  if (type < 0 || static_cast<size_t>(type) >= SystemDatabase.Types.size()) return 0;
  return static_cast<int32_t>(SystemDatabase.Types[static_cast<size_t>(type)].Entries.size());
}

std::string EntryName(int type, int32_t entry) { return GetDatabaseEntryName(SystemDatabase, type, entry, 0); }

// The listing's rows and pages.
class Listing {
 public:
  // Whole columns only, with 20 pixels of tolerance: a width of 620 or 640 gives two columns
  // (640), 800 also gives two, 1280 gives four. The maximum keeps at least one column on a narrow
  // screen.
  Listing() : pageWidth_(std::max(kColumnWidth, (ScreenWidth + 20) / kColumnWidth * kColumnWidth)) {}

  bool closed() const { return closed_; }

  // One row; false once the window closed.
  bool Row(const std::string& text) {
    if (closed_) return false;
    // Drawn before the position moves on, so a page is ended by the row that fills it, not by the
    // next one.
    OverlayDrawText(x_ - VariableInspectorOffset, y_, text.c_str(), LibraryCalls.MakeScreenColor(255, 255, 255), 0);
    y_ += kRowHeight;
    // At a height of 480 the last row stands at 450, as 460 reaches the limit of 452. The first
    // column starts at 10 and holds 45 rows, later ones start at 0 and hold 46.
    if (y_ >= ScreenHeight - kColumnBottomMargin) {
      y_ = 0;
      x_ += kColumnWidth;
    }
    if (x_ >= pageWidth_) {
      EndPage();
      if (closed_) return false;
      // The flip has put the full page on show, so the next one needs its own dark background. y_
      // is already 0 here, since x_ moves only when a column ends.
      DarkenInspectorScreen();
      x_ = 0;
    }
    return true;
  }
  bool Entry(const std::string& text) {
    // Counted before the row is drawn, so that a page ended by this row includes it in the gauge.
    // Headings go straight to Row and stay uncounted, as they do in VariableInspectorTotal.
    ++listed_;
    return Row(text);
  }
  void EndPage() {
    DrawProgress();
    // Taken after the gauge is drawn, so the next page's share begins where this one ended.
    shownBefore_ = listed_;
    InspectorSteps.Flip();
    closed_ = !WaitForPageTurn();
  }

 private:
  void DrawProgress() {
    const int32_t total = VariableInspectorTotal();
    const int inner = ScreenWidth - 10;
    // The total is at least 1, so the division holds, and the product is taken in 64 bits. At a
    // width of 640, with 90 of 200 entries listed on the first page, the bar runs from 5 to 5 +
    // 630 * 90 / 200 = 288; the second page's bar starts at 288.
    const int from = 5 + static_cast<int>(static_cast<int64_t>(inner) * std::min(shownBefore_, total) / total);
    const int to = 5 + static_cast<int>(static_cast<int64_t>(inner) * std::min(listed_, total) / total);
    DrawInspectorGauge(5, ScreenHeight - 10, ScreenWidth - 5, ScreenHeight, from, ScreenHeight - 10, to,
                       ScreenHeight);
  }

  int pageWidth_;
  int x_ = 0;
  int y_ = kRowHeight;  // below the interpreter's line
  int32_t listed_ = 0;
  int32_t shownBefore_ = 0;
  bool closed_ = false;
};

bool ListVariables(Listing& listing) {
  if (!listing.Row(GetMessageTextUtf8(u"■通常変数-----"))) return false;
  for (int k = 0; k < kVariableSets; ++k)
    for (int32_t i = 0; i < TypeEntries(kVariableNameType + k); ++i) {
      const int32_t value = GetVariableById(Variables, kVariableBase + k * kVariableSetStride + i);
      if (!listing.Entry(FormatText(GetMessageTextUtf8(u"■V%d-%.2i:%5d(%s)"), k, i, value,
                                    EntryName(kVariableNameType + k, i).c_str())))
        return false;
    }
  return true;
}

// A section of values of one name type: number rows or text rows.
template <typename Row>
bool ListSection(Listing& listing, const char16_t* heading, int type, Row row) {
  if (!listing.Row(GetMessageTextUtf8(heading))) return false;
  for (int32_t i = 0; i < TypeEntries(type); ++i)
    if (!listing.Entry(row(i, EntryName(type, i)))) return false;
  return true;
}

}  // namespace

int32_t VariableInspectorOffset = 0;

bool WaitForPageTurn() {
  // The count starts anew with each wait, so a button kept down turns one page every 31 passes,
  // about half a second of sleeping at 16 ms each.
  HoldCounter held;
  for (;;) {
    if (!BeginInspectorPass()) return false;
    InspectorSteps.Sleep(INSPECTOR_PASS_MS);
    if (InputState.ButtonPressed[0] || InputState.MouseButtonPressed[0]) return true;
    if (held.Count(InputState.Button[0] || InputState.MouseButton[0], kHoldPasses)) return true;
  }
}

int32_t VariableInspectorTotal() {
  int32_t total = 0;
  for (int k = 0; k < kVariableSets; ++k) total += TypeEntries(kVariableNameType + k);
  total += TypeEntries(kStringNameType) + TypeEntries(kSystemValueNameType) + TypeEntries(kSystemStringNameType);
  // An empty database would give 0, by which the gauge divides.
  return std::max(total, 1);
}

void ShowVariableInspector(int resetOffset) {
  if (!TestPlay) return;
  if (resetOffset) VariableInspectorOffset = 0;
  // A brightness the game had lowered would dim the panel and its texts too.
  LibraryCalls.SetDrawBrightnessRGB(255, 255, 255);
  SetDebugPanelFont();
  DarkenInspectorScreen();
  OverlayDrawText(-VariableInspectorOffset, 0,
                  FormatText(GetMessageTextUtf8(u"Ev%d CommonEv%d %d行"), MainInterpreter.mapEvent,
                             MainInterpreter.commonEvent, MainInterpreter.pc)
                      .c_str(),
                  LibraryCalls.MakeScreenColor(255, 255, 255), 0);
  Listing listing;
  // The && chain keeps the order of the sections and skips the remaining ones once the window has
  // closed.
  const bool listed =
      ListVariables(listing) &&
      ListSection(listing, u"■文字列変数---", kStringNameType,
                  [](int32_t i, const std::string& name) {
                    return FormatText(GetMessageTextUtf8(u"●S%.2i:%s(%s)"), i,
                                      GetStringVariableById(Variables, kStringBase + i).c_str(), name.c_str());
                  }) &&
      ListSection(listing, u"■ｼｽﾃﾑ変数-----", kSystemValueNameType,
                  [](int32_t i, const std::string& name) {
                    return FormatText(GetMessageTextUtf8(u"★Sys%.2i:%5d(%s)"), i,
                                      GetVariableById(Variables, kSystemValueBase + i), name.c_str());
                  }) &&
      ListSection(listing, u"■ｼｽﾃﾑ文字列(読み取り専用)---", kSystemStringNameType,
                  [](int32_t i, const std::string& name) {
                    return FormatText(GetMessageTextUtf8(u"※SysS%.2i:%s(%s)"), i,
                                      GetStringVariableById(Variables, kSystemStringBase + i).c_str(), name.c_str());
                  });
  // Shows the last, partly filled page, which Row has not flipped, and waits on it. After a closed
  // window there is nothing left to wait for.
  if (listed) listing.EndPage();
}
