// What the playing and the loading halves of the sound manager share: the
// list reads, the handle maps, the state fields of a kind and the reports.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/presentation/SoundManager.h"

namespace sound_detail {

inline constexpr int KIND_MUSIC = 0;
inline constexpr int KIND_BACKGROUND = 1;
inline constexpr int KIND_EFFECT = 2;
inline constexpr int32_t FILE_SLOT_COUNT = 10;

// The list of kind k is system database type k + 1.
inline int32_t ListType(int kind) { return kind + 1; }
int32_t ListEntryCount(int kind);
// A field of a list entry; 0 (or "") for a number outside the list.
int32_t ListInt(int kind, int32_t number, int32_t field);
std::string ListName(int kind, int32_t number);
// 0 in the game data means 100.
inline int32_t Percent(int32_t value) { return value == 0 ? 100 : value; }
// a x b / 100 in 64 bits, held within int32.
int32_t ScalePercent(int64_t a, int64_t b);

int32_t HandleOf(int kind, int32_t number);
// The kind's file-name map: music and background sound share one.
std::map<std::string, int32_t>& FileNameMap(int kind);
// The MIDI table's entry; numbers outside the table count as wave files.
int32_t MidiEntry(int32_t number);
int32_t MasterVolume(int kind);
bool KindEnabled(int kind);
// A file name that stays inside the game folder: no absolute path, no
// drive, no ".." level.
bool IsSoundPathInsideGame(const std::string& name);
// ".mid" or ".MID" starting at one of the last five characters.
bool EndsWithMidiExtension(const std::string& name);

int32_t& ScreenNumber(int kind);
std::string& ScreenFileName(int kind);
int32_t* ScreenValues(int kind);
void RecordScreenValues(int kind, const std::string& name, int32_t volume, int32_t tempo, int32_t field3);

// Stopped and deleted.
void DeleteSound(int32_t handle);
// A volume for the library (0..255 after the factor), truncated.
int LibraryVolume(double volume);
int32_t ScaledFrequency(int32_t handle, int32_t tempo);

// Heading, the formatted text, and the error location when asked.
void ReportSoundError(const char16_t* heading, const std::string& text, bool withLocation);
std::string FormatSoundText(const char16_t* format, ...);

}  // namespace sound_detail
