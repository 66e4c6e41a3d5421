// The held directions counted frame by frame, for the inputs that act on a
// new press and then at the steps of the key auto-repeat: the first repeat
// after system value 15's frames, then one every system value 16's frames,
// both divided by the frame divisor and at least 1.
#pragma once

// Brings the counts up to date with this frame's polled directions; later
// calls in the same frame (the frame counter tells frames apart) do nothing.
void UpdateDirectionHold();
// Whether direction d (DIR_UP ...) went down this frame.
bool DirectionNewlyPressed(int d);
// Whether direction d went down this frame or repeats in it.
bool DirectionPressedOrRepeated(int d);
// Forgets every count, as at the start of the process.
void ResetDirectionHold();
