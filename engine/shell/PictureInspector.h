// The picture inspector of test play: the pictures of the game's list, four
// rows each with a thumbnail of where each lies on the screen, page by page
// over the frozen game screen.
#pragma once

#include <cstdint>
#include <string>

// The page the inspector opens on (clamped to the last page); cancel, Ctrl
// or the right mouse button keep the page shown, paging past the end sets 0.
extern int32_t PictureInspectorPage;

// The numbers a screen of the window's size (scale included), scale factor
// and chip size lays the listing out with.
struct PictureInspectorLayout {
  int RowHeight = 10;
  int PerPage = 1;       // pictures on a page, at least 1
  int ThumbDivisor = 1;  // screen pixels to thumbnail pixels, at least 1
  int ThumbLeft = 500;
};
PictureInspectorLayout PictureInspectorLayoutOf(int width, int height, int scale, int chipSize);

// Where a command that showed or moved a picture ran: " Map" and the map,
// `eventPiece` (" Ev" or " MapEv") and the map event, " コモン" and the common
// event, " / ", the line and "行 "; each piece only when its number is not -1
// (the map only with the map event).
std::string PictureLocationText(int32_t map, int32_t mapEvent, int32_t commonEvent, int32_t line,
                                const char* eventPiece);

// A text cut to at most `bytes` bytes, ending on a whole UTF-8 character.
std::string CutToWholeCharacters(const std::string& text, size_t bytes);

// Does nothing outside test play.  Shift or the middle mouse button held at
// the opening lists only the pictures under the mouse cursor.
void ShowPictureInspector();
