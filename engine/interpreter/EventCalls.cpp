// Commands 210 and 300: a map event page or a common event run as a child of
// the calling interpreter, with arguments into the callee's self variables,
// a return value, the nesting limit and the import of ".common" files.
#include <algorithm>
#include <cstdint>
#include <map>

#include "engine/data/CommonEvent.h"
#include "engine/data/GameDataLoader.h"
#include "engine/interpreter/CommonEventPrescan.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/map/MapEventNeighbours.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "engine/base/EngineGlobals.h"
#include "engine/presentation/TextCodes.h"

namespace {

// Imported file name to the number of its first event.
std::map<std::string, int32_t> ImportedCommonFiles;

// After the list of common events moved: every interpreter that ran the
// list of common event i runs its list at the new place.
void RenewCommands(EventInterpreter& interp, uintptr_t oldBegin, size_t count) {
  // The old list may be gone, so the old address is handled only as a number and not dereferenced.
  // It is renewed only if it lies in the old array at the offset of a Commands member: oldBegin +
  // 3 * sizeof(CommonEvent) + offset becomes the list of event 3. Lists outside the array, such as
  // ownCommands, keep their address.
  const uintptr_t at = reinterpret_cast<uintptr_t>(interp.commands);
  if (CommonEvents.empty()) return;
  const uintptr_t offset =
      reinterpret_cast<uintptr_t>(&CommonEvents[0].Commands) - reinterpret_cast<uintptr_t>(CommonEvents.data());
  if (interp.commands && at >= oldBegin && at < oldBegin + count * sizeof(CommonEvent) &&
      (at - oldBegin) % sizeof(CommonEvent) == offset) {
    const size_t index = (at - oldBegin) / sizeof(CommonEvent);
    interp.commands = &CommonEvents[index].Commands;
  }
  for (size_t i = 0; i < interp.children.size(); ++i) RenewCommands(interp.children[i], oldBegin, count);
}

// Starts from the main interpreter and the running parallel ones; RenewCommands reaches their
// children. An interpreter held anywhere else that runs a list in CommonEvents would have to be
// added here.
void RenewCommonEventLists(uintptr_t oldBegin, size_t count) {
  RenewCommands(MainInterpreter, oldBegin, count);
  for (ParallelCommonEventSlot& slot : CurrentMap.ParallelCommonEvents)
    for (std::unique_ptr<EventInterpreter>& interp : slot.Running) RenewCommands(*interp, oldBegin, count);
}

// Event 12, slot 5 gives 15001205.
int32_t CommonSelfId(int32_t event, int32_t slot) {
  return static_cast<int32_t>(15000000 + int64_t{event} * 100 + slot);
}

// The word holds the count of numbers in bits 0-3 and of strings in bits 4-7; bit 12 + i makes
// string i a literal text. Word 0x1021 passes one number, from argument 3, and two strings: the
// first from Texts[1], the second through the id in argument 5. Texts[0] is skipped because the
// insert command keeps the event name there.
void PassArguments(EventInterpreter& caller, const EventCommand& command, int32_t n) {
  const int32_t word = command.Argument(2);
  const int32_t numbers = word & 15, strings = (word >> 4) & 15;
  for (int32_t i = 0; i < numbers; ++i)
    SetVariableById(Variables, CommonSelfId(n, i), EventInterpreterGetValue(caller, command.Argument(3 + i)));
  for (int32_t i = 0; i < strings; ++i) {
    std::string text;
    if (word & (1 << (12 + i)))
      text = static_cast<size_t>(i + 1) < command.Texts.size()
                 ? ExpandTextForEvent(caller, command.Texts[i + 1])
                 : std::string();
    else
      text = EventInterpreterGetString(caller, command.Argument(3 + numbers + i));
    // Strings go to the self slots from 5 on, numbers to those from 0 on.
    SetStringVariableById(Variables, CommonSelfId(n, 5 + i), nullptr, text);
  }
}

// The child that runs a call: the caller keeps exactly one, reset.
EventInterpreter& PrepareChild(EventInterpreter& caller) {
  caller.children.resize_to_one();
  EventInterpreter& child = caller.children.front();
  EventInterpreterReset(child);
  child.caller = &caller;
  return child;
}

// The caller-relative return target, or 0 when it cannot be recorded.
int32_t ResolveReturnTarget(const EventInterpreter& caller, int32_t target) {
  // Ids relative to the caller become absolute here, while the caller is known. With common event
  // 7 and map event 4 as caller, 1600012 becomes 15000712, 1100003 becomes 1000043 and 9190002
  // becomes 9100042. Other targets pass unchanged.
  if (target >= 1600000 && target < 1700000) return CommonSelfId(caller.commonEvent, target % 100);
  if (target >= 1100000 && target < 1200000) {
    if (caller.mapEvent < 0) {
      ReportAtLocation(CatalogueFormat(
          u"マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d", target));
      return 0;
    }
    return static_cast<int32_t>(1000000 + int64_t{caller.mapEvent} * 10 + target % 10);
  }
  if (target >= 9190000 && target < 9200000)
    return static_cast<int32_t>(9100000 + int64_t{caller.mapEvent} * 10 + target % 10);
  return target;
}

void StartCommonChild(EventInterpreter& caller, const EventCommand& command, int32_t n) {
  PassArguments(caller, command, n);
  EventInterpreter& child = PrepareChild(caller);
  // The start resets the child but leaves depth and isMain alone, so both are set below. The child
  // gets the caller's map event, which keeps references to that event working inside the common
  // event.
  EventInterpreterStart(child, caller.mapEvent, n, &CommonEvents[n].Commands);
  child.caller = &caller;
  child.depth = caller.depth + 1;
  child.isMain = caller.isMain;
  const int32_t word = command.Argument(2);
  const int32_t slot = CommonEvents[n].ReturnValueSlot;
  // Cleared first, so that a call without a return value does not keep the target of an earlier
  // one.
  caller.returnTarget = 0;
  caller.returnSource = 0;
  // Bit 24 asks for the return value, and slot -1 means that the event gives none. The target
  // follows the passed arguments: with one number and two strings it is argument 6. Only ids are
  // recorded here; the value itself is not read yet.
  if ((word & (1 << 24)) && slot != -1) {
    const int32_t target = command.Argument(3 + (word & 15) + ((word >> 4) & 15));
    caller.returnTarget = ResolveReturnTarget(caller, target);
    if (caller.returnTarget != 0) caller.returnSource = CommonSelfId(n, slot);
  }
}

// Below 600000 the number is absolute: 500012 is event 12. From there on it is relative to the
// caller, with 600100 as the caller itself: from event 7, 600103 gives 10 and 600095 gives 2.
// Relative results are clamped to the list; absolute ones are left for CallCommonEvent to check.
int32_t RelativeCommonEvent(const EventInterpreter& caller, int32_t e) {
  const int64_t count = static_cast<int64_t>(CommonEvents.size());
  if (e < 600000) return e - 500000;
  return static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{caller.commonEvent} + e - 600100, 0, std::max<int64_t>(count - 1, 0)));
}

// A refused call starts no child, and the calling event goes on with its next command. A missing
// event is reported in test play only, a call nested too deep in any mode.
void CallCommonEvent(EventInterpreter& caller, const EventCommand& command, int32_t e) {
  const int32_t n = RelativeCommonEvent(caller, e);
  if (n < 0 || static_cast<size_t>(n) >= CommonEvents.size()) {
    if (TestPlay)
      ReportInterpreterError(CatalogueText(u"【テストプレイ専用エラー】"),
                             CatalogueFormat(u"存在しないコモンEv%dを呼び出そうとしました", e % 500000), "");
    return;
  }
  if (caller.depth > CALL_DEPTH_LIMIT) {
    ReportInterpreterError(
        CatalogueText(
            u"【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんでした。"),
        CatalogueFormat(u"コモンイベント %d [%s]", n, CommonEvents[n].Name.c_str()), FormatErrorLocation());
    return;
  }
  StartCommonChild(caller, command, n);
}

// Map-event calls count in the nesting limit too, so that a map event that
// calls itself is refused instead of nesting without end.
void CallMapEvent(EventInterpreter& caller, const EventCommand& command, int32_t e) {
  // -1 means the map event that is calling. Pages count from 0, so the report adds 1.
  const int32_t event = e == -1 ? caller.mapEvent : e;
  const int32_t page = EventInterpreterGetValue(caller, command.Argument(2));
  const std::vector<EventCommand>* commands = MapEventPage(event, page);
  if (!commands) {
    if (TestPlay)
      ReportInterpreterError(CatalogueText(u"【テストプレイ専用エラー】"),
                             CatalogueFormat(u"存在しないマップEv%d,ページ%dを呼び出そうとしました", e, page + 1), "");
    return;
  }
  if (caller.depth > CALL_DEPTH_LIMIT) {
    ReportInterpreterError(
        CatalogueText(
            u"【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんでした。"),
        FormatText("MapEv%d", event), FormatErrorLocation());
    return;
  }
  EventInterpreter& child = PrepareChild(caller);
  // The child runs a terminated copy held in its own record, so the run does not depend on the
  // page's list staying where it is.
  CopyCommandList(child.ownCommands, *commands);
  TerminateCommandList(child.ownCommands);
  EventInterpreterStart(child, event, -1, &child.ownCommands);
  child.caller = &caller;
  child.depth = caller.depth + 1;
}

// The first number of the events of a ".common" file, imported once; -1
// when the import is refused or fails.
int32_t ImportCommonFile(EventInterpreter& caller, const std::string& name) {
  if (!caller.isMain) {
    ReportAtLocation(CatalogueText(u"【エラー】並列イベント中では.commonファイルの読み込みはできません。"));
    return -1;
  }
  if (TestPlay)
    ReportInterpreterError(
        CatalogueText(u"【テストプレイ専用メッセージ】.commonファイル読み込み機能は2.00でサポート対象外になりました。"),
        CatalogueText(u"正常動作は保証できませんのでご了承ください"), FormatErrorLocation());
  // A second request for the same name returns the first number without loading the file again; a
  // failed import is not remembered and is tried anew.
  const auto known = ImportedCommonFiles.find(name);
  if (known != ImportedCommonFiles.end()) return known->second;
  const int32_t first = static_cast<int32_t>(CommonEvents.size());
  // Taken before the import, which may move the list; RenewCommonEventLists needs the old address
  // to recognise pointers into it.
  const uintptr_t oldBegin = reinterpret_cast<uintptr_t>(CommonEvents.data());
  if (ImportCommonEvents(name, first, first) <= 0 || CommonEvents.size() <= static_cast<size_t>(first)) return -1;
  // The new events need their self variables before the prescan, which compiles the addresses of
  // operand cells into the commands. The running interpreters are renewed before it as well.
  Variables.CommonSelf.resize(CommonEvents.size(), std::vector<int32_t>(COMMON_SELF_SLOT_COUNT, 0));
  Variables.CommonSelfStrings.resize(CommonEvents.size(), std::vector<std::string>(COMMON_SELF_STRING_COUNT));
  ImportedCommonFiles[name] = first;
  // An imported event takes over the name of an earlier event with the same name.
  for (size_t n = first; n < CommonEvents.size(); ++n)
    CommonEventNameMap[CommonEvents[n].Name] = static_cast<int32_t>(n);
  RenewCommonEventLists(oldBegin, static_cast<size_t>(first));
  PrescanCommonEvents(Variables);
  return first;
}

}  // namespace

bool CommandCallEvent(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  const int32_t e = EventInterpreterGetValue(interp, command.Argument(1));
  // Numbers from 500000 on mean common events, lower ones map events.
  if (e >= 500000)
    CallCommonEvent(interp, command, e);
  else
    CallMapEvent(interp, command, e);
  return true;
}

bool CommandInsertCommonEvent(EventInterpreter& interp) {
  // The list may be renewed by an import: work on a copy of the command.
  const EventCommand command = *interp.currentCommand;
  std::string name = command.Texts.empty() ? std::string() : command.Texts[0];
  // Flag 0x100 lets the name contain text codes, which are expanded before the search.
  if (command.Argument(2) & 0x100) name = ExpandTextForEvent(interp, name);
  int32_t n = -1;
  if (name.find(".common") != std::string::npos) {
    n = ImportCommonFile(interp, name);
  } else {
    const auto found = CommonEventNameMap.find(name);
    if (found != CommonEventNameMap.end()) n = found->second;
  }
  // An unknown name or a refused import skips the command, and the event goes on.
  if (n < 0 || static_cast<size_t>(n) >= CommonEvents.size()) return true;
  if (interp.depth > CALL_DEPTH_LIMIT)
    ReportAtLocation(CatalogueText(u"コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。"));
  StartCommonChild(interp, command, n);
  return true;
}
