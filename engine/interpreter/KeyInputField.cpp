// Drawing of the text entry that a string-input command keeps open: the
// innermost interpreter's field, in the colours of system database type 12
// (entries 10 to 12) at system values 40 and 41.
#include <algorithm>

#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrInputString.h"
#include "engine/base/LibraryCalls.h"
#include "engine/data/Database.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/base/EngineGlobals.h"

namespace {

unsigned EntryColour(int32_t entry) {
  int32_t rgb[3];
  for (int field = 0; field < 3; ++field) rgb[field] = std::max(0, GetDatabaseInt(SystemDatabase, 12, entry, field));
  return LibraryCalls.MakeScreenColor(rgb[0], rgb[1], rgb[2]);
}

// System value 42 to the font type of the field, or -1 to keep it.
int FieldFontType(int32_t value) {
  switch (value) {
    case 0: return 0;
    case 1: return 34;
    case 2: return 1;
    case 3: return 35;
    default: return -1;
  }
}

int32_t SignedShort(int32_t value) { return static_cast<int16_t>(value); }

}  // namespace

void DrawKeyInputField(EventInterpreter& interp) {
  EventInterpreter* inner = &interp;
  while (!inner->children.empty()) inner = &inner->children.front();
  if (inner->textInputHandle == 0) return;
  const ULONGLONG e10 = EntryColour(10), e11 = EntryColour(11), e12 = EntryColour(12);
  const ULONGLONG none = ViRer::KEYINPUT_COLOR_NONE;
  ViRer::SetKeyInputColors(e10, e10, e11, e10, e12, e10, e12, 0, 0, 0, none, none, none, none, none, none, none);
  const int type = FieldFontType(GetSystemValue(42));
  if (type >= 0) ViRer::SetDefaultFontType(type);
  ViRer::DrawKeyInputHandle(SignedShort(GetSystemValue(40)) * DisplayScale,
                            SignedShort(GetSystemValue(41)) * DisplayScale, inner->textInputHandle, 1);
}
