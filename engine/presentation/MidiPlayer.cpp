/*
 * Forwards playback requests to the library entries bound in MidiLibraryFunctions. Entry makes the
 * player through GetMidiPlayer, counts the call and hands back the typed function or null. A null
 * entry turns commands into no-ops and queries into 0, so callers need not know whether the
 * library was loaded.
 */
#include "engine/presentation/MidiPlayer.h"

#include <algorithm>
#include <climits>

#include "engine/presentation/MidiLibrary.h"
#include "platform/module/Module.h"

namespace {

MidiPlayer* g_Player = nullptr;

// The bound entry as its function type, or null; the player made first.
template <class Function>
Function Entry(MidiLibraryEntry entry) {
  // GetMidiPlayer runs before the binding is looked at, so the player exists afterwards even when
  // the entry is null.
  ++GetMidiPlayer().Calls;
  return MidiLibraryFunctions[entry] ? PlatformModule_As<Function>(MidiLibraryFunctions[entry]) : nullptr;
}

}  // namespace

MidiPlayer& GetMidiPlayer() {
  if (!g_Player) g_Player = new MidiPlayer;
  return *g_Player;
}

bool MidiPlayerMade() { return g_Player != nullptr; }

void MidiPlayerAddList(const void* image, std::size_t size, int32_t listId) {
  // The entry takes the size as an int, so a larger image is dropped before the cast could
  // overflow.
  if (size > static_cast<std::size_t>(INT_MAX)) return;
  if (auto f = Entry<GGS4AddListFromMemoryFunction>(MIDI_ADD_LIST_FROM_MEMORY))
    f(image, static_cast<int>(size), 1, listId);
}

void MidiPlayerDeleteListItem(int32_t listId) {
  if (auto f = Entry<GGS4DeleteListItemFunction>(MIDI_DELETE_LIST_ITEM)) f(listId);
}

void MidiPlayerClearList() {
  if (auto f = Entry<GGS4ClearListFunction>(MIDI_CLEAR_LIST)) f();
}

void MidiPlayerPlay(int32_t listId, int32_t startMs, int32_t shift) {
  // A shift of 30 is passed as 24.
  if (auto f = Entry<GGS4PlayFunction>(MIDI_PLAY)) f(1, listId, startMs, 0, std::clamp(shift, -24, 24));
}

void MidiPlayerStop() {
  if (auto f = Entry<GGS4StopFunction>(MIDI_STOP)) f(0);
}

void MidiPlayerPause() {
  if (auto f = Entry<GGS4PauseFunction>(MIDI_PAUSE)) f();
}

void MidiPlayerRestart() {
  if (auto f = Entry<GGS4RestartFunction>(MIDI_RESTART)) f();
}

void MidiPlayerSetMasterVolume(int32_t volume) {
  if (auto f = Entry<GGS4SetMasterVolumeFunction>(MIDI_SET_MASTER_VOLUME)) f(volume);
}

void MidiPlayerSetMasterTempo(float tempo) {
  if (auto f = Entry<GGS4SetMasterTempoFunction>(MIDI_SET_MASTER_TEMPO)) f(tempo);
}

int32_t MidiPlayerPositionSamples() {
  GGS4PLAYERSTATUS status{};
  auto f = Entry<GGS4GetPlayerStatusFunction>(MIDI_GET_PLAYER_STATUS);
  // A nonzero result counts as failure; the caller cannot tell that 0 from a position at the very
  // start.
  if (!f || f(&status, sizeof status) != 0) return 0;
  return status.Samples;
}

int32_t MidiPlayerLengthMs(int32_t listId) {
  GGS4SMFINFORMATION info{};
  auto f = Entry<GGS4GetSmfInformationFunction>(MIDI_GET_SMF_INFORMATION);
  if (!f || f(&info, sizeof info, listId) != 0) return 0;
  return info.TotalTime;
}
