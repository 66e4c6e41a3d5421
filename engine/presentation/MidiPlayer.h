// The MIDI player: the engine's object over the entries of the MIDI player
// library that the shell bound at start.  Each call makes sure the player
// exists (GetMidiPlayer makes it on first use) and skips an entry that was
// not bound.
#pragma once

#include <cstddef>
#include <cstdint>

struct MidiPlayer {
  int32_t Calls = 0;  // entry calls made through it
};

MidiPlayer& GetMidiPlayer();
bool MidiPlayerMade();

// Keeps its own copy of the image under the list id.
void MidiPlayerAddList(const void* image, std::size_t size, int32_t listId);
void MidiPlayerDeleteListItem(int32_t listId);
// All list entries gone (shutdown, when the library was loaded).
void MidiPlayerClearList();
// The listed file from a position in milliseconds, looping; the shift in
// semitones, -24..24.
void MidiPlayerPlay(int32_t listId, int32_t startMs, int32_t shift);
void MidiPlayerStop();
void MidiPlayerPause();
void MidiPlayerRestart();
// Larger is louder; -127 is inaudible.
void MidiPlayerSetMasterVolume(int32_t volume);
// Playback speed factor, 1.0 normal.
void MidiPlayerSetMasterTempo(float tempo);
// The position in samples (player status, byte 8), and the length in
// milliseconds of a listed file (song information, byte 4); 0 when the
// entry is missing or the call fails.
int32_t MidiPlayerPositionSamples();
int32_t MidiPlayerLengthMs(int32_t listId);
