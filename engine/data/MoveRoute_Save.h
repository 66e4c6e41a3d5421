// A move route's form in a save: the six option bytes, int32 command count,
// then per command the code byte, int32 argument count, the int32 arguments
// and the text (int32 length with the zero, then the bytes).
#pragma once

#include "engine/data/MoveRoute.h"

struct SaveStream;

// Writes the route at the stream position (in both passes).
void MoveRouteSave(const MoveRoute& route, SaveStream& stream);
// Reads a route; every read is checked against the stream's size. False with
// the overrun flag set when the route does not fit; the route then holds what
// was read so far.
bool MoveRouteRead(MoveRoute& route, SaveStream& stream);
