// The kernel's text conversion between the callers' UTF-16 and the host's
// UTF-8, for the stand-ins that take wide names.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

// UTF-16 <-> UTF-8. A byte outside well-formed UTF-8 becomes the lone
// surrogate U+DC80..U+DCFF and back, so that every name the system gives
// can be opened again; other lone surrogates become U+FFFD.
std::string Kernel_ToUtf8(std::u16string_view text);
std::u16string Kernel_ToUtf16(std::string_view text);
std::string Kernel_ToUtf8(LPCWSTR text);  // null gives ""
