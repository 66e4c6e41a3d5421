// The variable inspector of test play: every numbered variable, string
// variable, system value and string system value with the name the system
// database gives it, page by page over the frozen game screen.
#pragma once

#include <cstdint>

#include "engine/shell/ToolScreen.h"

// The wait after a page: false when the window closed meanwhile.  A new
// press of the first action button or the left mouse button turns the page,
// holding either turns it after more than 30 passes.
bool WaitForPageTurn();

// The listing's horizontal offset, kept between calls; no key moves it.
extern int32_t VariableInspectorOffset;

// Does nothing outside test play; resetOffset sets the offset to 0.
void ShowVariableInspector(int resetOffset);

// The number of entries to list (at least 1): the entries of the name types,
// a missing type counting none.
int32_t VariableInspectorTotal();
