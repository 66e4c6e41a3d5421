// Command 121: target op= (operand 1 calc operand 2) over variable IDs, on
// one target, a run of targets, a changeable-database cell or a string.
#include "engine/interpreter/VariableOperation.h"

#include <cctype>
#include <cmath>

#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/presentation/TextCodes.h"

namespace {

enum Flag : int32_t {
  FLAG_CLAMP = 0x1,
  FLAG_REAL = 0x2,
  FLAG_CONST_A = 0x4,
  FLAG_CONST_B = 0x8,
  FLAG_INDIRECT_TARGET = 0x10,
  FLAG_INDIRECT_A = 0x20,
  FLAG_INDIRECT_B = 0x40,
  FLAG_RANGE = 0x10000,
};

constexpr int32_t kDatabaseForm = 1100000000;

// A decimal integer at the start of a text: white space, a sign, digits.
int32_t ParseLeadingInteger(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t{1} << 32);
  return static_cast<int32_t>(static_cast<uint32_t>(negative ? -value : value));
}

int32_t ReadOperand(EventInterpreter& interp, int32_t id) {
  return IsNumericVariableId(id) ? EventInterpreterGetValue(interp, id)
                                 : ParseLeadingInteger(EventInterpreterGetString(interp, id));
}

// ------------------------------------------------------------ real numbers

double CalculateReal(int32_t a, int32_t b, int code) {
  switch (code) {
    case 0: return double{1.0} * a + b;
    case 1: return double{1.0} * a - b;
    case 2: return ClampVariable(int64_t{a} * b);
    case 3: return double{1.0} * a / (b == 0 ? 1 : b);
    case 4: return RemainderOrZero(a, b == 0 ? 1 : b);
    case 5: return a & b;
    default: return 0.0;
  }
}

int32_t TruncClamp(double value) {
  if (std::isnan(value)) return 0;
  return ClampVariable(static_cast<int64_t>(std::clamp(value, -9.0e18, 9.0e18)));
}

bool AssignReal(int32_t v, double r, int32_t x, int32_t y, int code, int32_t& out) {
  switch (code) {
    case 0: out = TruncClamp(r); return true;
    case 1: out = TruncClamp(v + r); return true;
    case 2: out = TruncClamp(v - r); return true;
    case 3: {
      const int64_t product = int64_t{v} * TruncClamp(r);
      out = product >= VARIABLE_CLAMP || product <= -VARIABLE_CLAMP ? ClampVariable(product) : TruncClamp(v * r);
      return true;
    }
    case 4: out = TruncClamp(v / (r == 0.0 ? 1.0 : r)); return true;
    case 5: {
      const int32_t divisor = TruncClamp(r);
      out = RemainderOrZero(v, divisor == 0 ? 1 : divisor);
      return true;
    }
    case 6: out = r > v ? TruncClamp(r) : v; return true;
    case 7: out = r < v ? TruncClamp(r) : v; return true;
    case 8: out = ClampVariable(std::abs(int64_t{TruncClamp(r)})); return true;
    case 9: out = AngleOf(x, y); return true;
    case 10: out = TruncClamp(std::sin(r * M_PI / 1800.0) * 1000.0); return true;
    case 11: out = TruncClamp(std::cos(r * M_PI / 1800.0) * 1000.0); return true;
    default: return false;
  }
}

// ------------------------------------------------------------ the forms

void CompiledForm(EventCommand& command) {
  int32_t* const* a = command.OperandAddresses.data();
  const std::vector<int32_t>& j = command.JumpInfo;
  // Form 2 (a literal 0 as operand 2) computes as form 1 does: A + 0 and
  // A - 0 are clamped like any sum.
  const int32_t x = *a[1], y = *a[2];
  const int32_t r = CalculateInteger(x, y, j[2]);
  int32_t out = 0;
  if (AssignInteger(*a[0], r, x, y, j[1], out)) *a[0] = out;
}

// `target` is the string's ID after the changeable-database form and the
// indirect flag.
void StringForm(EventInterpreter& interp, const EventCommand& command, int32_t flags, int32_t target) {
  const int assign = (flags >> 8) & 15, calc = (flags >> 12) & 15;
  std::string text = assign == 1 ? EventInterpreterGetString(interp, target) : std::string();
  int32_t a = command.Argument(2), b = command.Argument(3);
  if (flags & FLAG_INDIRECT_A) a = EventInterpreterGetValue(interp, a);
  if (flags & FLAG_INDIRECT_B) b = EventInterpreterGetValue(interp, b);
  if (a != 0 && (IsNumericVariableId(a) || (flags & FLAG_CONST_A))) {
    ReportInterpreterError(CatalogueText(u"エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました"),
                           CatalogueText(u"格納したい場合は、「右辺の左」にだけ、数値を格納して下さい"),
                           FormatErrorLocation());
    return;
  }
  std::string source;
  if (calc == 0 && b != 0) {
    source = EventInterpreterGetString(interp, b);
    if (source == ERROR_TEXT) source.clear();
  }
  text += ExpandTextForEvent(interp, source);
  EventInterpreterSetString(interp, target, text);
}

// One operand after its flags; false after an indirect read refused.
bool ResolveOperand(EventInterpreter& interp, int32_t argument, bool constant, bool indirect, const char16_t* error,
                    int32_t& value) {
  value = constant ? argument : ReadOperand(interp, argument);
  if (!indirect) return true;
  if (value < 1000000) {
    ReportAtLocation(CatalogueFormat(error, value));
    return false;
  }
  value = ReadOperand(interp, value);
  return true;
}

// false when the command ends with an error.
bool OneElement(EventInterpreter& interp, const EventCommand& command, int32_t flags, int32_t i, int32_t count) {
  const int32_t target0 =
      command.Argument(1) == kDatabaseForm
          ? static_cast<int32_t>(kDatabaseForm +
                                 int64_t{EventInterpreterGetValue(interp, command.Argument(5))} * 1000000 +
                                 int64_t{EventInterpreterGetValue(interp, command.Argument(6))} * 100 +
                                 EventInterpreterGetValue(interp, command.Argument(7)))
          : static_cast<int32_t>(int64_t{command.Argument(1)} + i);
  int32_t target = flags & FLAG_INDIRECT_TARGET ? EventInterpreterGetValue(interp, target0) : target0;
  if (!IsNumericVariableId(target)) {
    if (count == 0) StringForm(interp, command, flags, target);
    return count != 0;
  }
  int32_t v = EventInterpreterGetValue(interp, target0);
  int32_t a = 0, b = 0;
  if (!ResolveOperand(interp, command.Argument(2), flags & FLAG_CONST_A, flags & FLAG_INDIRECT_A,
                      u"変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d", a) ||
      !ResolveOperand(interp, command.Argument(3), flags & FLAG_CONST_B, flags & FLAG_INDIRECT_B,
                      u"変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d", b))
    return false;
  if (flags & FLAG_INDIRECT_TARGET) {
    if (v < 1000000) {
      ReportAtLocation(CatalogueFormat(u"変数操作エラーD：999999以下の場所に格納しようとしました > %d", v));
      return false;
    }
    target = v;
    v = EventInterpreterGetValue(interp, target);
  } else {
    target = target0;
  }
  const int assign = (flags >> 8) & 15, calc = (flags >> 12) & 15;
  int32_t out = 0;
  const bool stores = flags & FLAG_REAL ? AssignReal(v, CalculateReal(a, b, calc), a, b, assign, out)
                                        : AssignInteger(v, CalculateInteger(a, b, calc), a, b, assign, out);
  if (!stores) return true;
  if ((flags & FLAG_CLAMP) && assign != 9) out = std::clamp(out, -999999, 999999);
  EventInterpreterSetValue(interp, target, out);
  return true;
}

}  // namespace

bool CommandVariableOperation(EventInterpreter& interp) {
  EventCommand& command = *interp.currentCommand;
  const std::vector<int32_t>& j = command.JumpInfo;
  if (j.size() >= 3 && (j[0] == 1 || j[0] == 2) && command.OperandAddresses.size() >= 3) {
    CompiledForm(command);
    return true;
  }
  const int32_t flags = command.Argument(4);
  const int32_t count = (flags & FLAG_RANGE) && command.Argument(5) >= 0 ? command.Argument(5) : 0;
  for (int32_t i = 0; i <= count; ++i)
    if (!OneElement(interp, command, flags, i, count)) break;
  return true;
}
