/*
 * Builds the texts that say where an error happened. FormatErrorLocation names the current
 * interpreter, or CurrentEventLocation when there is none, and appends the chain of its callers on
 * one line. FormatEventCallTrace makes that chain by following the caller and children links, so
 * it relies on these links pointing at living interpreters.
 */
#include "engine/interpreter/ErrorLocation.h"

#include "engine/base/TextUtil.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/DataNeighbours.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterServices.h"

namespace {

// An interpreter with a child shows the line before its pc: map event 3 and common event 12 at pc
// 8 give "Ev3 Common12 line7". A number of -1 drops its part.
std::string TraceEntry(const EventInterpreter& interp) {
  const bool map = interp.mapEvent != -1;
  const bool common = interp.commonEvent != -1;
  const int32_t line = interp.children.empty() ? interp.pc : interp.pc - 1;
  return FormatText("%s%s%s%s%s line%d", map ? "Ev" : "", map ? IntToText(interp.mapEvent) : "", map ? " " : "",
                    common ? "Common" : "", common ? IntToText(interp.commonEvent) : "", line);
}

// Removes only CR LF pairs; a lone CR or LF stays.
std::string WithoutCrLf(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::string FormatEventCallTrace(const EventInterpreter* interp, bool upwards) {
  if (!interp) return "";
  std::string text;
  if (upwards) {
    for (const EventInterpreter* at = interp; at; at = at->caller)
      text += (at == interp ? "" : " <- \r\n") + TraceEntry(*at);
    return text;
  }
  const EventInterpreter* top = interp;
  while (top->caller) top = top->caller;
  // This walk starts at the topmost caller and does not stop at interp, but goes on to its deepest
  // first child.
  for (const EventInterpreter* at = top; at; at = at->children.empty() ? nullptr : &at->children[0])
    text += (at == top ? "" : " -> \r\n") + TraceEntry(*at);
  return text;
}

std::string FormatErrorLocation() {
  std::string text = GetMessageTextUtf8(u"処理地点:【");
  EventLocation at = CurrentEventLocation;
  if (CurrentInterpreter)
    at = EventLocation{CurrentInterpreter->mapEvent, CurrentInterpreter->commonEvent, CurrentInterpreter->pc};
  if (at.mapEvent != -1) text += FormatText(GetMessageTextUtf8(u"マップEv %d "), at.mapEvent);
  if (at.commonEvent != -1) text += FormatText(GetMessageTextUtf8(u"コモンEv %d "), at.commonEvent);
  text += FormatText(GetMessageTextUtf8(u"行 %d 】"), at.pc);
  // Starts at the caller, since the current interpreter is already named above.
  if (CurrentInterpreter && CurrentInterpreter->caller)
    text += "       <=[ " + WithoutCrLf(FormatEventCallTrace(CurrentInterpreter->caller, true)) + " ]";
  return text;
}

void InstallErrorLocation() { DataNeighbours.FormatErrorLocation = &FormatErrorLocation; }
