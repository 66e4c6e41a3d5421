// The MIDI library of the executable's folder: loaded at start when the
// game plays MIDI, its entries bound by name, its device opened; playback
// stopped when the game scene ends.  Without the library every entry stays
// null and the game runs without MIDI.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"
#include "platform/midi/Midi.h"

enum MidiLibraryEntry {
  MIDI_OPEN_DEVICE,
  MIDI_PLAY,
  MIDI_STOP,
  MIDI_PAUSE,
  MIDI_RESTART,
  MIDI_SET_MASTER_TEMPO,
  MIDI_SET_MASTER_VOLUME,
  MIDI_GET_PLAYER_STATUS,
  MIDI_ADD_LIST_FROM_MEMORY,
  MIDI_DELETE_LIST_ITEM,
  MIDI_CLEAR_LIST,
  MIDI_GET_SMF_INFORMATION,
  MIDI_ENTRY_COUNT
};
inline constexpr const char* MIDI_LIBRARY_NAME = "GuruGuruSMF4.dll";

// The bound entries, by MidiLibraryEntry; null when not bound.
extern FARPROC MidiLibraryFunctions[MIDI_ENTRY_COUNT];
extern const char* const MidiLibraryEntryNames[MIDI_ENTRY_COUNT];

// Only when the game plays MIDI (setting byte 3 is 1): loads the library
// from the executable's folder once and binds its entries, then makes the
// MIDI player and opens the device.  A missing library is said in a box and
// clears MidiAvailable.
void StartMidiLibrary(const std::string& exeFolder, const uint8_t* settingBytes);
// The device opened: -1 when setting byte 6 is 0, otherwise -1100.
int MidiDeviceNumber(uint8_t settingByte6);
// Opens the device with a null window when the entry is bound.
void OpenMidiDevice(uint8_t settingByte6);
// The MIDI player made when missing, then playback stopped when the entry
// is bound.
void StopMidiPlayback();
