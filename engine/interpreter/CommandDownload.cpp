// Command 260: a URL fetched into a file below the game folder by the
// download service, as a GET or a form post, waited for when asked.
#include <string>

#include "engine/base/TextUtil.h"
#include "engine/data/GameSettings.h"
#include "engine/data/NetServices.h"
#include "engine/interpreter/CommandDownload.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/base/FileUtil.h"
#include "engine/presentation/TextCodes.h"

namespace {

constexpr int32_t kWaitBit = 0x2;
constexpr int32_t kKeepUrlUtf8 = 0x2, kEncodeQuery = 0x4, kFormPost = 0x10, kKeepBodyUtf8 = 0x20,
                  kEncodeBody = 0x40, kTextFlagBit = 0x100;

bool StoredInUtf8() { return CurrentGameSettings.Utf8Flag == 1; }

// A text in the game's code page, unless the option keeps it in UTF-8 and
// the basic settings are stored in UTF-8.
std::string InGameEncoding(const std::string& text, bool keepUtf8) {
  if (keepUtf8 && StoredInUtf8()) return text;
  return Utf8ToCodePage(text, CurrentGameSettings.TextEncodingLocale);
}

// Everything after the first "?" percent-encoded.
std::string EncodeQuery(const std::string& url) {
  const size_t question = url.find('?');
  if (question == std::string::npos) return url;
  return url.substr(0, question + 1) + UrlEncode(url.substr(question + 1));
}

// The result variable, a common event's self variable made absolute.
int32_t ResultVariable(const EventInterpreter& interp, int32_t id) {
  if (id >= 1600000 && id <= 1699999) return static_cast<int32_t>(15000000 + int64_t{interp.commonEvent} * 100 + id % 100);
  return id;
}

std::string Expanded(EventInterpreter& interp, const EventCommand& command, size_t k) {
  return ExpandTextForEvent(interp, k < command.Texts.size() ? command.Texts[k] : "");
}

std::string ExpandedAndRestored(EventInterpreter& interp, const EventCommand& command, size_t k) {
  return RestoreTextControlCodes(Expanded(interp, command, k));
}

}  // namespace

CommandResult CommandDownload(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  const int32_t flags = command.Argument(1);
  const int32_t options = command.Arguments.size() >= 4 ? command.Argument(3) : 0;
  std::string url = Expanded(interp, command, 0);
  const std::string file = ExpandedAndRestored(interp, command, 1);
  int32_t* wait = (flags & kWaitBit) ? &interp.downloadWait : nullptr;
  const int32_t result = ResultVariable(interp, command.Argument(2));
  url = InGameEncoding(url, options & kKeepUrlUtf8);
  if (options & kEncodeQuery) url = EncodeQuery(url);
  const bool hasBody = (options & kFormPost) && command.Texts.size() >= 3;
  std::string body;
  if (hasBody) {
    body = InGameEncoding(ExpandedAndRestored(interp, command, 2), options & kKeepBodyUtf8);
    if (options & kEncodeBody) body = UrlEncode(body);
  }
  const int textFlag = !(options & kTextFlagBit) || !StoredInUtf8() ? 1 : 0;
  if (result == -4 || result == -1) return COMMAND_DONE;
  if (!IsSafeRelativePath(file, 0)) {
    ReportInterpreterError(
        CatalogueText(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"), file,
        FormatErrorLocation());
    return COMMAND_DONE;
  }
  if (!StartNetRequest(url, file, flags & 1, result, wait, hasBody, body, textFlag))
    ReportInterpreterError(CatalogueText(u"前のインターネット接続が未終了です、以下のURLに接続できませんでした"),
                           command.Texts.empty() ? "" : command.Texts[0], "");
  return COMMAND_DONE;
}

