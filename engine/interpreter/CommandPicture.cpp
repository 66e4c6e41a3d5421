// The picture command: decodes the flag word and the operands and hands the
// values to the picture operations.
#include "engine/interpreter/CommandPicture.h"

#include <algorithm>
#include <string>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/TextCodes.h"

namespace {

// Turns the argument list of one command into picture values and applies them to a range of
// picture numbers. Decode reads the flag word and what depends on it, and DecodeValues adds the
// remaining operands for a show or a move. Operation 0 shows, 1 moves, 2 erases and 3 empties the
// queued commands; the last three visit the pictures through ForEachInRange. Arguments past the
// end of the list read as 0, so short lists need no check at each use, and the explicit Count()
// tests are there where a default other than that is wanted.
struct Operands {
  EventInterpreter& interp;
  const std::vector<int32_t>& a;

  size_t Count() const { return a.size(); }
  int32_t Argument(size_t i) const { return i < a.size() ? a[i] : 0; }
  int32_t Value(size_t i) const { return EventInterpreterGetValue(interp, Argument(i)); }
  int32_t Channel(size_t i) const { return std::clamp(Value(i), 0, 200); }
};

// The defaults stand when a command is too short to hold the operand: 100 in each colour byte, a
// zoom of 100 and no delay.
struct Decoded {
  int32_t flags = 0, operation = 0, kind = 0;
  int32_t first = 0, last = 0;
  int32_t color = 0x646464, delay = 0;
  int32_t zoomX = 100, zoomY = 100;
  int32_t originFlags = 0;  // blend code with the scroll-link and tiled-edge bits
  int32_t blend = 0;
  int32_t anchor = 0;
  bool relative = false;
  bool corners = false;  // the four-corner form (moves, and shows of kinds 0 and 1)
};

// Bits 20 to 23 say which zooms the command gives. Mode 1 sets only the height and mode 2 only the
// width, so the other stays at 100; mode 3 takes the height from operand 19, and mode 4 leaves
// both as the picture has them.
void DecodeZooms(const Operands& o, Decoded& d) {
  switch ((d.flags >> 20) & 15) {
    case 0: d.zoomX = d.zoomY = o.Value(10); break;
    case 1: d.zoomY = o.Value(10); break;
    case 2: d.zoomX = o.Value(10); break;
    case 3: d.zoomX = o.Value(10), d.zoomY = o.Value(19); break;
    case 4: d.zoomX = d.zoomY = PICTURE_KEEP; break;
    default: break;
  }
}

// Flag word layout: bits 0 to 3 operation, 4 to 7 kind, 8 to 11 blend, 12 to 15 anchor, 16 to 19
// relative mode, 20 to 23 zoom mode, and single bits from 24 up.
Decoded Decode(const Operands& o) {
  Decoded d;
  d.flags = o.Argument(1);
  d.operation = d.flags & 15;
  d.kind = (d.flags >> 4) & 15;
  size_t rangeOperand = 0, rangeCount = 0;
  if (d.operation == 0 || d.operation == 1) {
    if (o.Count() >= 14) {
      d.color = o.Argument(13);
      // Bit 25 of the colour operand, not of the flag word, says that the channels come from
      // operands 16 to 18. Each is clamped to 200 and so fits its byte: 100, 200 and 0 give
      // 0x64C800.
      if (d.color & (1 << 25)) d.color = (o.Channel(16) << 16) + (o.Channel(17) << 8) + o.Channel(18);
    }
    if (o.Count() >= 15) d.delay = o.Value(14);
    DecodeZooms(o, d);
    rangeOperand = 15, rangeCount = 16;
  } else if (d.operation == 2) {
    if (o.Count() >= 5) d.delay = o.Value(4);
    d.color = 0x1000000;
    rangeOperand = 6, rangeCount = 7;
  } else if (d.operation == 3) {
    rangeOperand = 3, rangeCount = 4;
  }
  d.first = d.last = o.Value(2);
  // The second number sits at a different operand for each operation, and rangeCount is the list
  // length needed to hold it. Without it the range is the single picture of operand 2. The ends
  // may come in either order: 20 and 5 give 5 to 20.
  if ((d.flags & (1 << 24)) && rangeCount != 0 && o.Count() >= rangeCount) {
    const int32_t other = o.Value(rangeOperand);
    d.first = std::min(d.first, other);
    d.last = std::max(d.last, other);
  }
  d.blend = (d.flags >> 8) & 15;
  // Bit 27 wins when bit 25 is set too; blend 2 with bit 27 gives 0x202.
  d.originFlags = d.blend | ((d.flags & (1 << 27)) ? 0x200 : (d.flags & (1 << 25)) ? 0x100 : 0);
  d.anchor = (d.flags >> 12) & 15;
  d.relative = ((d.flags >> 16) & 15) == 1;
  // Limiting shows to kinds 0 and 1 means that Show never takes the corner path for kinds 2 to 4.
  d.corners = (d.flags & (1 << 26)) && (d.operation == 1 || d.kind <= 1);
  return d;
}

// With lineBreaksAsText each line break becomes a backslash and an n, which keeps the name on one
// line.
std::string NameOfVariable(const Operands& o, bool lineBreaksAsText) {
  std::string name = RestoreTextControlCodes(EventInterpreterGetString(o.interp, o.Argument(12)));
  if (!lineBreaksAsText) return name;
  std::string joined;
  for (char c : name) joined += c == '\n' ? std::string("\\n") : std::string(1, c);
  return joined;
}

// The values of a show or a move, the operands read in this order: a file
// or corner show's divisions, the position or the four corners, pattern,
// opacity, frames, the angle, then what the flag word and the colour gave.
// The corner forms keep zoom and angle; a move's flags are its blend code.
PictureCommandValues DecodeValues(const Operands& o, const Decoded& d) {
  const bool show = d.operation == 0;
  PictureCommandValues v;
  if (show && d.kind != 2) {
    v.divisionsX = o.Value(4);
    v.divisionsY = o.Value(5);
  }
  if (d.corners) {
    v.cornerX[0] = o.Value(8), v.cornerY[0] = o.Value(9);
    // Corners 1 to 3 use the operand pairs 20 and 21, 22 and 23, 24 and 25; corner 0 shares
    // operands 8 and 9 with the plain position.
    for (int k = 1; k < 4; ++k) v.cornerX[k] = o.Value(18 + 2 * k), v.cornerY[k] = o.Value(19 + 2 * k);
  } else {
    v.x = o.Value(8);
    v.y = o.Value(9);
  }
  v.pattern = o.Value(6);
  v.opacity = o.Value(7);
  v.flags = show ? d.originFlags : d.blend;
  v.frames = o.Value(3);
  if (d.corners) {
    v.zoomX = v.zoomY = v.angle = PICTURE_KEEP;
  } else {
    v.zoomX = d.zoomX;
    v.zoomY = d.zoomY;
    v.angle = o.Value(11);
  }
  v.anchor = d.anchor;
  v.color = d.color;
  v.delay = d.delay;
  v.relative = d.relative;
  return v;
}

void Show(const Operands& o, const Decoded& d) {
  if (d.kind > 4) return;
  const std::vector<std::string>& texts = o.interp.currentCommand->Texts;
  if (d.kind == 2) {
    const std::string text = ExpandTextForEvent(o.interp, texts.empty() ? "" : texts[0]);
    PictureCommandValues v = DecodeValues(o, d);
    v.source = text;
    return ShowStringPicture(d.first, d.last, v);
  }
  // Kinds 1 and 4 take the source from the string variable of operand 12, kinds 0 and 3 from the
  // command's first text.
  const std::string source = d.kind == 1 || d.kind == 4 ? NameOfVariable(o, d.kind == 1)
                             : texts.empty()            ? std::string()
                                                        : texts[0];
  PictureCommandValues v = DecodeValues(o, d);
  v.source = source;
  if (d.corners) return ShowPictureCorners(d.first, d.last, v);
  // Kinds 3 and 4 differ only in where the source came from, so both are passed on as 4.
  v.kind = d.kind >= 3 ? 4 : 0;
  ShowFilePicture(d.first, d.last, v);
}

// Every existing picture of the range, in ascending number.
template <typename Action>
void ForEachInRange(const Decoded& d, Action action) {
  // The walk relies on the picture list being sorted by number, as it stops at the first number
  // above the range.
  int32_t position = 0;
  FindPictureByNumber(d.first, position);
  for (size_t i = static_cast<size_t>(position);
       i < GamePictures.pictures.size() && GamePictures.pictures[i].number <= d.last; ++i)
    action(GamePictures.pictures[i]);
}

void RecordMoveOrigin(Picture& picture) {
  const PictureOrigin at = CurrentPictureOrigin();
  picture.movedMapId = at.mapId;
  picture.movedMapEvent = at.mapEvent;
  picture.movedCommonEvent = at.commonEvent;
  picture.movedLine = at.line;
}

void Move(const Operands& o, const Decoded& d) {
  // The operands are read once, so all pictures of the range move by the same values.
  const PictureCommandValues v = DecodeValues(o, d);
  ForEachInRange(d, [&v, &d](Picture& picture) {
    if (d.corners)
      MovePictureCorners(picture, v);
    else
      MovePicture(picture, v);
    RecordMoveOrigin(picture);
  });
}

// "New", "Move" or "Delete" with "(D<delay>)" when delayed, "Delay Reset",
// or nothing for the operations that do nothing.
std::string WatchedOperationText(const Decoded& d) {
  static const char16_t* const kOperations[] = {u"New", u"Move", u"Delete", u"Delay Reset"};
  // The operation can be as high as 15, while the table holds four names.
  if (d.operation > 3) return "";
  std::string text = GetMessageTextUtf8(kOperations[d.operation]);
  if (d.operation <= 2 && d.delay >= 1) text += FormatText("(%s%d)", GetMessageTextUtf8(u"D"), d.delay);
  return text;
}

// One debug text line for every watched number of the range, ascending.
void LogWatchedPictures(const Decoded& d) {
  if (DebugWindowShown < 1 || PictureWatchList.empty()) return;
  const std::string operation = WatchedOperationText(d);
  for (int32_t number : PictureWatchList)
    if (number >= d.first && number <= d.last) AppendPictureWatchLine(PictureWatchLine(number, operation));
}

}  // namespace

CommandResult CommandPicture(EventInterpreter& interp) {
  const Operands o{interp, interp.currentCommand->Arguments};
  const Decoded d = Decode(o);
  // Logging comes before the operation and goes by number, so a watched picture that does not
  // exist yet is logged as well.
  LogWatchedPictures(d);
  switch (d.operation) {
    case 0: Show(o, d); break;
    case 1: Move(o, d); break;
    case 2: {
      const int32_t frames = o.Value(3);
      ForEachInRange(d, [&](Picture& picture) { ErasePicture(picture, frames, d.delay, 0x1000000); });
      break;
    }
    case 3:
      ForEachInRange(d, [](Picture& picture) {
        // Commands and their texts are cleared together so that the two lists stay matched.
        picture.queuedCommands.clear();
        picture.queuedCommandTexts.clear();
      });
      break;
    default: break;
  }
  return COMMAND_DONE;
}

