// Character codes: printf formatting in any code.
#include "Source/Library/Main/VrChar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ViRer {

namespace {

// Writes whole characters of one code into a buffer of `capacity` units,
// keeping a unit for the terminator.  Once a character does not fit nothing
// more is written, so the output is always a prefix of the full text.
class FormatOutput {
 public:
  // The capacity must be at least 1, or capacity - 1 wraps; CharCode_VFormat refuses 0 beforehand.
  // With 10 units of UTF-16LE the limit is (10 - 1) * 2 = 18 bytes, which keeps the last 2 for
  // Finish.
  FormatOutput(int code, void* buffer, std::size_t capacity)
      : code_(code),
        unit_(static_cast<std::size_t>(CharCode_GetUnitSize(code))),
        buffer_(static_cast<BYTE*>(buffer)),
        limit_((capacity - 1) * unit_) {}

  void Put(DWORD value) {
    if (full_) return;
    int n = CharCode_PutChar(value, code_, buffer_ + used_, limit_ - used_);
    // A result of 0 means either no such character in the code or no room. Measuring with a null
    // buffer tells them apart: a real character sets full_, the other is skipped and output goes
    // on.
    if (n == 0 && CharCode_PutChar(value, code_, nullptr, 0) > 0) full_ = true;
    used_ += static_cast<std::size_t>(n);
  }
  void Repeat(DWORD value, long long count) {
    // Testing full_ here ends the loop early, so a huge width costs no more steps than the buffer
    // has room for.
    for (long long i = 0; i < count && !full_; ++i) Put(value);
  }
  void PutAscii(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length && !full_; ++i) Put(static_cast<BYTE>(text[i]));
  }
  bool full() const { return full_; }
  std::size_t room() const { return (limit_ - used_) / unit_; }
  int Finish() {
    std::memset(buffer_ + used_, 0, unit_);
    return static_cast<int>(used_ / unit_);
  }
  int code() const { return code_; }

 private:
  int code_;
  std::size_t unit_;
  BYTE* buffer_;
  std::size_t limit_;
  std::size_t used_ = 0;
  bool full_ = false;
};

enum class Length { None, Char, Short, Long, LongLong, Size, LongDouble };

struct FormatDirective {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  long long width = 0;
  long long precision = -1;  // -1: none
  Length length = Length::None;
  DWORD conversion = 0;
};

// Reads the format one character at a time.
class FormatReader {
 public:
  FormatReader(const void* format, int code) : p_(static_cast<const BYTE*>(format)), code_(code) { Advance(); }
  DWORD current() const { return current_; }
  void Advance() {
    // used_ is still 0 when the constructor calls this, so the first character is read without
    // stepping. At the terminator used_ is a whole unit, so callers must not advance once
    // current() is 0.
    p_ += used_;
    current_ = CharCode_GetChar(p_, code_, &used_);
  }
  bool Accept(DWORD c) {
    if (current_ != c) return false;
    Advance();
    return true;
  }

 private:
  const BYTE* p_;
  int code_;
  int used_ = 0;
  DWORD current_ = 0;
};

long long ReadCount(FormatReader& in, va_list& args) {
  if (in.Accept('*')) return va_arg(args, int);
  long long n = 0;
  // Digits beyond the cap are consumed but dropped. The value stays at or below 999999999, which
  // fits the int that FormatFloat passes on.
  for (; in.current() >= '0' && in.current() <= '9'; in.Advance())
    if (n < 100000000) n = n * 10 + (in.current() - '0');
  return n;
}

Length ReadLength(FormatReader& in) {
  if (in.Accept('h')) return in.Accept('h') ? Length::Char : Length::Short;
  // 'l' is 32 bits, as LONG is.
  if (in.Accept('l')) return in.Accept('l') ? Length::LongLong : Length::Long;
  if (in.Accept('q') || in.Accept('j')) return Length::LongLong;
  if (in.Accept('z') || in.Accept('t')) return Length::Size;
  if (in.Accept('L')) return Length::LongDouble;
  if (in.Accept('I')) {
    if (in.Accept('6') && in.Accept('4')) return Length::LongLong;
    if (in.Accept('3') && in.Accept('2')) return Length::Long;
    return Length::Size;
  }
  return Length::None;
}

FormatDirective ReadSpec(FormatReader& in, va_list& args) {
  FormatDirective s;
  // Flags may come in any order and repeat. A 0 is a flag only in this loop, so %08d gives the
  // zero flag and width 8.
  for (;; in.Advance()) {
    DWORD c = in.current();
    if (c == '-')
      s.left = true;
    else if (c == '+')
      s.plus = true;
    else if (c == ' ')
      s.space = true;
    else if (c == '#')
      s.alternate = true;
    else if (c == '0')
      s.zero = true;
    else
      break;
  }
  s.width = ReadCount(in, args);
  // A negative width can only come from *, and -6 means left alignment in 6 units. In long long
  // even the smallest int can be negated.
  if (s.width < 0) {
    s.left = true;
    s.width = -s.width;
  }
  if (in.Accept('.')) {
    s.precision = ReadCount(in, args);
    // A negative precision counts as none given, while a lone dot leaves the 0 from ReadCount.
    if (s.precision < 0) s.precision = -1;
  }
  s.length = ReadLength(in);
  s.conversion = in.current();
  // At the end of the format the reader stays on the terminator, so the loop in CharCode_VFormat
  // sees it and stops.
  if (s.conversion != 0) in.Advance();
  return s;
}

// The pieces of a formatted number: sign or radix prefix, zeros that the
// precision asks for, then the digits (`digits` may be cut, `digitsLength`
// is their full count).
struct NumberText {
  // Holds two characters at most: a sign goes with d, i and floating point, the radix prefix with
  // x and X, so the two never meet.
  char prefix[3] = {};
  std::size_t prefixLength = 0;
  long long zeros = 0;
  const char* digits = "";
  std::size_t digitsAvailable = 0;
  long long digitsLength = 0;
};

void EmitNumber(FormatOutput& out, const FormatDirective& s, const NumberText& t, bool zeroPadAllowed) {
  // The padding is worked out from the full digit count, even when fewer digits are available. For
  // -42 with %06d the total is 3 and the pad 3, written as the sign, 000 and 42.
  long long total = static_cast<long long>(t.prefixLength) + t.zeros + t.digitsLength;
  long long pad = s.width > total ? s.width - total : 0;
  bool zeroPad = s.zero && !s.left && zeroPadAllowed;
  if (!s.left && !zeroPad) out.Repeat(' ', pad);
  out.PutAscii(t.prefix, t.prefixLength);
  if (zeroPad) out.Repeat('0', pad);
  out.Repeat('0', t.zeros);
  out.PutAscii(t.digits, t.digitsAvailable);
  if (s.left) out.Repeat(' ', pad);
}

// Divides in place and gives the remainder: the digit step of 64-bit numbers.
std::uint32_t DivideWithRemainder64(std::uint64_t& value, std::uint32_t divisor) {
  std::uint32_t remainder = static_cast<std::uint32_t>(value % divisor);
  value /= divisor;
  return remainder;
}

char SignOf(const FormatDirective& s, bool negative) { return negative ? '-' : s.plus ? '+' : s.space ? ' ' : 0; }

void FormatInteger(FormatOutput& out, const FormatDirective& s, std::uint64_t magnitude, bool negative) {
  DWORD conv = s.conversion;
  std::uint32_t base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X' || conv == 'p') ? 16 : 10;
  const char* digitSet = conv == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
  // 64 bits take at most 22 digits in base 8, the smallest base used, so 24 is enough.
  char reversed[24];
  std::size_t count = 0;
  bool zeroValue = magnitude == 0;
  for (std::uint64_t v = magnitude; v != 0;) reversed[count++] = digitSet[DivideWithRemainder64(v, base)];
  // Zero yields no digits in the loop above, so the default precision of 1 supplies its single 0.
  // With %.0d a zero value therefore shows no digit.
  long long precision = s.precision < 0 ? 1 : s.precision;
  char digits[24];
  for (std::size_t i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];

  NumberText t;
  t.digits = digits;
  t.digitsAvailable = count;
  t.digitsLength = static_cast<long long>(count);
  t.zeros = precision > t.digitsLength ? precision - t.digitsLength : 0;
  bool isSigned = conv == 'd' || conv == 'i';
  if (char sign = isSigned ? SignOf(s, negative) : 0) t.prefix[t.prefixLength++] = sign;
  if (s.alternate && base == 16 && !zeroValue && conv != 'p') {
    t.prefix[t.prefixLength++] = '0';
    t.prefix[t.prefixLength++] = static_cast<char>(conv);
  }
  // With # an octal number starts with a 0: 8 gives the digits 10 and becomes 010. Zeros already
  // added by the precision serve the same purpose.
  if (s.alternate && base == 8 && t.zeros == 0 && (count == 0 || digits[0] != '0')) t.zeros = 1;
  // An explicit precision turns the 0 flag off: %08.3d of 7 is five blanks and 007.
  EmitNumber(out, s, t, s.precision < 0);
}

void FormatSignedArgument(FormatOutput& out, const FormatDirective& s, va_list& args) {
  long long v;
  switch (s.length) {
    // Types narrower than int arrive promoted, so they are read as int and cut back: %hd of 65535
    // gives -1.
    case Length::Char: v = static_cast<signed char>(va_arg(args, int)); break;
    case Length::Short: v = static_cast<short>(va_arg(args, int)); break;
    case Length::LongLong: v = va_arg(args, long long); break;
    case Length::Size: v = va_arg(args, std::intptr_t); break;
    default: v = va_arg(args, int); break;
  }
  // Negating as unsigned also works for the smallest 64-bit value, whose magnitude has no signed
  // form.
  std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  FormatInteger(out, s, magnitude, v < 0);
}

void FormatUnsignedArgument(FormatOutput& out, const FormatDirective& s, va_list& args) {
  std::uint64_t v;
  switch (s.length) {
    case Length::Char: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
    case Length::Short: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
    case Length::LongLong: v = va_arg(args, unsigned long long); break;
    case Length::Size: v = va_arg(args, std::uintptr_t); break;
    default: v = va_arg(args, unsigned); break;
  }
  FormatInteger(out, s, v, false);
}

// Pointers: all 16 hexadecimal digits, upper case.
void FormatPointer(FormatOutput& out, FormatDirective s, va_list& args) {
  s.precision = 16;
  FormatInteger(out, s, reinterpret_cast<std::uintptr_t>(va_arg(args, void*)), false);
}

// Floating point goes through the C library; the sign is split off so that
// zero padding lands between it and the digits.
void FormatFloat(FormatOutput& out, const FormatDirective& s, va_list& args) {
  long double v = s.length == Length::LongDouble ? va_arg(args, long double) : va_arg(args, double);
  char hostFormat[16];
  std::size_t k = 0;
  // Width, left alignment and zero padding are kept out of this format because EmitNumber applies
  // them. A double was widened above, so L fits both argument types.
  hostFormat[k++] = '%';
  if (s.plus) hostFormat[k++] = '+';
  if (s.space) hostFormat[k++] = ' ';
  if (s.alternate) hostFormat[k++] = '#';
  hostFormat[k++] = '.';
  hostFormat[k++] = '*';
  hostFormat[k++] = 'L';
  hostFormat[k++] = static_cast<char>(s.conversion);
  hostFormat[k] = 0;
  int precision = s.precision < 0 ? 6 : static_cast<int>(s.precision);
  int full = std::snprintf(nullptr, 0, hostFormat, precision, v);
  if (full <= 0) return;
  // Only what can still reach the output is produced.
  std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(full), out.room() + 2);
  // The text is kept two characters longer than the room left, so at least one character fails to
  // fit and marks the output as full. Without that, padding could follow digits that were cut.
  std::vector<char> text(keep + 1);
  std::snprintf(text.data(), text.size(), hostFormat, precision, v);

  NumberText t;
  std::size_t start = 0;
  if (text[0] == '-' || text[0] == '+' || text[0] == ' ') t.prefix[t.prefixLength++] = text[start++];
  t.digits = text.data() + start;
  t.digitsAvailable = keep - start;
  t.digitsLength = full - static_cast<long long>(start);
  // Infinity and NaN are padded with blanks even under the 0 flag.
  EmitNumber(out, s, t, std::isfinite(v));
}

// The code of a string or character argument.
int ArgumentCode(const FormatDirective& s, DWORD conversion, int formatCode, int narrowCode, int wideCode) {
  // The letter is tested before the length, so %hS still reads the wide code.
  if (conversion == 'S' || conversion == 'C' || s.length == Length::Long) return wideCode;
  if (s.length == Length::Short) return narrowCode;
  return formatCode;
}

// Walks a string argument: the output units of its characters within the
// precision; writes them when `out` is given.
long long WalkString(const BYTE* text, int code, const FormatDirective& s, int outputCode, FormatOutput* out) {
  long long units = 0;
  std::size_t unit = static_cast<std::size_t>(CharCode_GetUnitSize(outputCode));
  for (;;) {
    int used = 0;
    DWORD value = CharCode_GetChar(text, code, &used);
    if (value == 0 || used == 0) break;
    text += used;
    DWORD c = CharCode_ConvertChar(value, code, outputCode);
    long long n = static_cast<long long>(static_cast<std::size_t>(CharCode_PutChar(c, outputCode, nullptr, 0)) / unit);
    // The precision counts output units and never splits a character. Two characters of 3 UTF-8
    // bytes each under %.4s give only the first, since 3 + 3 is more than 4.
    if (s.precision >= 0 && units + n > s.precision) break;
    units += n;
    if (out) out->Put(c);
  }
  return units;
}

void FormatString(FormatOutput& out, const FormatDirective& s, int code, const void* text) {
  static const char kNull[] = "(null)";
  if (!text) {
    // The literal is ASCII whatever code the argument would have had. Width and precision still
    // apply to it, so %.3s of a null text prints (nu.
    code = VR_CHARCODE_ASCII;
    text = kNull;
  }
  const BYTE* p = static_cast<const BYTE*>(text);
  // The first walk only measures, because the padding of right-aligned text has to be written
  // before the text itself.
  long long units = WalkString(p, code, s, out.code(), nullptr);
  long long pad = s.width > units ? s.width - units : 0;
  if (!s.left) out.Repeat(' ', pad);
  WalkString(p, code, s, out.code(), &out);
  if (s.left) out.Repeat(' ', pad);
}

void FormatChar(FormatOutput& out, const FormatDirective& s, int code, DWORD value) {
  long long pad = s.width > 1 ? s.width - 1 : 0;
  if (!s.left) out.Repeat(' ', pad);
  out.Put(CharCode_ConvertChar(value, code, out.code()));
  if (s.left) out.Repeat(' ', pad);
}

void FormatConversion(FormatOutput& out, const FormatDirective& s, int narrowCode, int wideCode, va_list& args) {
  DWORD c = s.conversion;
  int argCode = ArgumentCode(s, c, out.code(), narrowCode, wideCode);
  switch (c) {
    case 'd':
    case 'i': FormatSignedArgument(out, s, args); break;
    case 'u':
    case 'x':
    case 'X':
    case 'o': FormatUnsignedArgument(out, s, args); break;
    case 'p': FormatPointer(out, s, args); break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': FormatFloat(out, s, args); break;
    case 's':
    case 'S': FormatString(out, s, argCode, va_arg(args, const void*)); break;
    case 'c':
    case 'C': {
      // A char or WCHAR argument arrives sign-extended to int.
      int raw = va_arg(args, int);
      DWORD value = static_cast<DWORD>(raw);
      // A signed char 0x93 arrives as 0xFFFFFF93 and becomes 0x93 again. Values that are not
      // negative stay whole, so a scalar above 0xFFFF can pass.
      if (raw < 0) value &= CharCode_GetUnitSize(argCode) == 1 ? 0xFFu : 0xFFFFu;
      FormatChar(out, s, argCode, value);
      break;
    }
    // The argument is still taken from the list so that those after it stay in step.
    case 'n': (void)va_arg(args, void*); break;  // never stores through the argument
    case '%': out.Put('%'); break;
    case 0: out.Put('%'); break;
    default:
      // An unknown letter is echoed without its flags and width, and no argument is taken for the
      // letter itself.
      out.Put('%');
      out.Put(c);
      break;
  }
}

}  // namespace

int CharCode_VFormat(int formatCode, int reserved, int narrowCode, int wideCode, void* buffer, std::size_t bufferSize,
                     const void* format, va_list args) {
  (void)reserved;
  if (!buffer || bufferSize == 0 || !format || CharCode_GetUnitSize(formatCode) < 0) return -1;
  FormatOutput out(formatCode, buffer, bufferSize);
  // The helpers take va_list by reference and move it forward. Where va_list is an array type, the
  // parameter has decayed to a pointer and could not be bound that way, so a local copy is used.
  va_list ap;
  va_copy(ap, args);
  for (FormatReader in(format, formatCode); in.current() != 0 && !out.full();) {
    if (in.current() != '%') {
      out.Put(in.current());
      in.Advance();
      continue;
    }
    in.Advance();
    FormatDirective s = ReadSpec(in, ap);
    FormatConversion(out, s, narrowCode, wideCode, ap);
  }
  va_end(ap);
  return out.Finish();
}

}  // namespace ViRer
