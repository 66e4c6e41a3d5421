// The display names of keyboard keys by DirectInput key code.  Names marked
// wide are catalogue keys; the others are shown as they stand.
#include <string>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/TextUtil.h"
#include "engine/base/InputPoll.h"

namespace {

// In each row exactly one of the two name pointers is set and the other is null. GetKeyName tests
// narrow first, so a row with both set would never show its wide name.
struct KeyName {
  int code;
  const char* narrow;
  const char16_t* wide;
};

// The lookup takes the first row with a matching code, so a second row for the same code would be
// ignored. Gaps such as 13, 40 and 41 are keys without a name. Names are not unique, since 43 and
// 125 both show a backslash, so a name can't be turned back into a code.
constexpr KeyName kKeyNames[] = {
    {1, "ESC", nullptr},     {2, "1", nullptr},        {3, "2", nullptr},           {4, "3", nullptr},
    {5, "4", nullptr},       {6, "5", nullptr},        {7, "6", nullptr},           {8, "7", nullptr},
    {9, "8", nullptr},       {10, "9", nullptr},       {11, "0", nullptr},          {12, "-", nullptr},
    {14, "BS", nullptr},     {15, "TAB", nullptr},     {16, "Q", nullptr},          {17, "W", nullptr},
    {18, "E", nullptr},      {19, "R", nullptr},       {20, "T", nullptr},          {21, "Y", nullptr},
    {22, "U", nullptr},      {23, "I", nullptr},       {24, "O", nullptr},          {25, "P", nullptr},
    {26, "[", nullptr},      {27, "]", nullptr},       {28, "Enter", nullptr},      {29, nullptr, u"左Ctrl"},
    {30, "A", nullptr},      {31, "S", nullptr},       {32, "D", nullptr},          {33, "F", nullptr},
    {34, "G", nullptr},      {35, "H", nullptr},       {36, "J", nullptr},          {37, "K", nullptr},
    {38, "L", nullptr},      {39, nullptr, u";"},      {42, nullptr, u"左Shift"},   {43, "\\", nullptr},
    {44, "Z", nullptr},      {45, "X", nullptr},       {46, "C", nullptr},          {47, "V", nullptr},
    {48, "B", nullptr},      {49, "N", nullptr},       {50, "M", nullptr},          {51, nullptr, u","},
    {52, ".", nullptr},      {53, "/", nullptr},       {54, nullptr, u"右Shift"},   {55, "Num *", nullptr},
    {56, nullptr, u"左Alt"}, {57, "SPACE", nullptr},   {58, "Caps", nullptr},       {59, "F1", nullptr},
    {60, "F2", nullptr},     {61, "F3", nullptr},      {62, "F4", nullptr},         {63, "F5", nullptr},
    {64, "F6", nullptr},     {65, "F7", nullptr},      {66, "F8", nullptr},         {67, "F9", nullptr},
    {68, "F10", nullptr},    {69, "NumLock", nullptr}, {70, "Scroll", nullptr},     {71, "Num 7", nullptr},
    {72, "Num 8", nullptr},  {73, "Num 9", nullptr},   {74, "Num -", nullptr},      {75, "Num 4", nullptr},
    {76, "Num 5", nullptr},  {77, "Num 6", nullptr},   {78, "Num +", nullptr},      {79, "Num 1", nullptr},
    {80, "Num 2", nullptr},  {81, "Num 3", nullptr},   {82, "Num 0", nullptr},      {83, "Num .", nullptr},
    {87, "F11", nullptr},    {88, "F12", nullptr},     {125, "\\", nullptr},        {144, "^", nullptr},
    {145, "@", nullptr},     {146, nullptr, u":"},     {156, "Num Enter", nullptr}, {157, nullptr, u"右Ctrl"},
    {181, "Num /", nullptr}, {184, nullptr, u"右Alt"}, {197, "Pause", nullptr},     {199, "HOME", nullptr},
    {200, nullptr, u"↑"},    {201, "PageUp", nullptr}, {203, nullptr, u"←"},        {205, nullptr, u"→"},
    {207, "END", nullptr},   {208, nullptr, u"↓"},     {209, "PageDown", nullptr},  {211, "DEL", nullptr},
};

}  // namespace

std::string GetKeyName(int keyCode) {
  for (const KeyName& name : kKeyNames) {
    if (name.code != keyCode) continue;
    // Wide names are looked up at every call and not kept here, so the result follows what the
    // catalogue returns at that moment.
    return name.narrow ? std::string(name.narrow) : std::string(GetMessageTextUtf8(name.wide));
  }
  return "???";
}

void GetInputCodeName(std::string& text, int button, int keyboard) {
  text.clear();
  if (button < 0 || button > 2) return;
  const int32_t code = GetConfiguredPadCode(button, keyboard, nullptr);
  if (keyboard) {
    // A configured code of 128 becomes key 28, which shows as "Enter".
    text = GetKeyName(code - INPUT_KEY_CODE_BASE);
    return;
  }
  // Code 301 is pad button 1 and 315 is button 15; 300 and 316 fall just outside the range.
  const int number = code - INPUT_PAD_CODE_BASE;
  if (number < 1 || number > 15) return;
  // The number is joined on before the lookup, so the catalogue key is the whole label, such as
  // "ボタン1", and each of the 15 numbers has a key of its own.
  const std::u16string key = u"ボタン" + std::u16string(Utf8ToWide(std::to_string(number)));
  text = GetMessageTextUtf8(key);
}
