// The basic types are header-only; this unit keeps the library target non-empty
// and checks the widths at compile time.
#include "platform/base/WinTypes.h"

static_assert(sizeof(WCHAR) == 2, "wide text is UTF-16");
static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4, "data widths of the 32-bit program");
