// Standard MIDI files of formats 0 and 1: the tracks merged into one list of
// channel events in tick order, and the tempo map that turns ticks into
// milliseconds and back.  Every chunk, length and delta is bounded by the
// image; an image that does not fit is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One channel message (status 0x80..0xEF with its data bytes).
struct SmfEvent {
  std::uint64_t tick;
  std::uint8_t status;
  std::uint8_t data1;
  std::uint8_t data2;
  double ms;  // when it sounds at the file's own tempo
};

// A tempo in effect from a tick on, with the time at which it starts.
struct SmfTempo {
  std::uint64_t tick;
  std::uint32_t microsPerQuarter;
  double startMs;
};

struct SmfSong {
  int format = 0;
  int trackCount = 0;
  int ticksPerQuarter = 480;  // for SMPTE time, the ticks of one second
  bool smpteTime = false;
  std::vector<SmfEvent> events;  // by tick; one tick keeps the file's order
  std::vector<SmfTempo> tempos;  // by tick, first at tick 0
  std::uint64_t endTick = 0;     // the last event or end-of-track mark
  std::uint64_t loopTick = 0;    // the first controller 111, else 0
};

// Limits on what a file may hold.
inline constexpr std::size_t SMF_MAX_EVENTS = std::size_t{1} << 22;
inline constexpr std::uint64_t SMF_MAX_TICK = std::uint64_t{1} << 40;
inline constexpr int SMF_MAX_TRACKS = 1024;

// False (and the song left empty) when the image is not a file of format 0
// or 1 that fits within its bytes and the limits above.
bool ReadSmf(const void* image, std::size_t size, SmfSong* song);

double SmfTickToMs(const SmfSong& song, double tick);
double SmfMsToTick(const SmfSong& song, double ms);
double SmfLengthMs(const SmfSong& song);
