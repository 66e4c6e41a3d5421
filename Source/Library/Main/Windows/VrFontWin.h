// The Windows font platform as its callers see it: whether a face is
// installed.  The platform font, glyph bitmaps and face enumeration the font
// module shares with it are in VrFontWin_Internal.h.
#pragma once

namespace ViRer {

int IsFontFaceInstalled(const char* faceName, int charSet);

}  // namespace ViRer
