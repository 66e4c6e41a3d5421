/*
 * Turns a MIDI file image into an SmfSong and converts between its ticks and milliseconds. ReadSmf
 * finds the header and each track chunk through a Cursor; ReadTrack and ReadMeta append to one
 * event list and one tempo list shared by the tracks. The events are then sorted and the tempo map
 * built, and after that each event gets its time, because SmfTickToMs needs the finished map. The
 * song is assembled in a local and moved out at the end, so a failure leaves the caller's song in
 * its default state.
 */
#include "platform/midi/Smf.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kDefaultTempo = 500000;  // 120 beats a minute
constexpr std::uint32_t kMaxDelta = 0x0FFFFFFF;

// A bounded reader over one range of the image.
struct Cursor {
  const std::uint8_t* data;
  std::size_t pos;
  std::size_t end;

  // pos never passes end, so the subtraction cannot wrap, while pos + n could overflow for a huge
  // n.
  bool Has(std::size_t n) const { return n <= end - pos; }
  bool Byte(std::uint8_t* out) {
    if (pos >= end) return false;
    *out = data[pos++];
    return true;
  }
  // Reads big-endian: the bytes 01 E0 give 480. Nothing is consumed when too few bytes are left.
  bool Be(int bytes, std::uint32_t* out) {
    if (!Has(static_cast<std::size_t>(bytes))) return false;
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | data[pos++];
    *out = v;
    return true;
  }
  // A variable-length quantity of at most four bytes.
  bool Vlq(std::uint32_t* out) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b;
      if (!Byte(&b)) return false;
      // Seven bits a byte, highest group first: 81 48 gives (1 << 7) | 0x48 = 200. The top bit
      // says that another byte follows.
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) {
        *out = v;
        return v <= kMaxDelta;
      }
    }
    // The fourth byte still asked for a fifth.
    return false;
  }
  bool Skip(std::uint64_t n) {
    if (n > end - pos) return false;
    pos += static_cast<std::size_t>(n);
    return true;
  }
};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
// messages two. The status must be a channel status, 0x80..0xEF.
int DataBytesOf(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// A tempo change as found in a track; order is its index in the shared list, which settles ties
// within one tick and track.
struct TempoMark {
  std::uint64_t tick;
  std::uint32_t micros;
  int track;
  std::size_t order;
};

struct TrackEvent {
  SmfEvent event;
  int track;
  std::size_t order;
};

// Starts just after the 0xFF byte. The payload is read by index without moving pos, so the one
// Skip at the end passes it whatever its type.
bool ReadMeta(Cursor& c, std::uint64_t tick, int track, std::vector<TempoMark>& tempos, bool* ended) {
  std::uint8_t type;
  std::uint32_t length;
  if (!c.Byte(&type) || !c.Vlq(&length) || !c.Has(length)) return false;
  if (type == 0x51 && length == 3) {
    const std::uint32_t micros =
        (std::uint32_t{c.data[c.pos]} << 16) | (std::uint32_t{c.data[c.pos + 1]} << 8) | c.data[c.pos + 2];
    // A tempo of zero is dropped: it would make a tick last 0 ms, and SmfMsToTick divides by that.
    // The bytes 07 A1 20 give 500000.
    if (micros > 0) tempos.push_back({tick, micros, track, tempos.size()});
  }
  if (type == 0x2F) *ended = true;
  return c.Skip(length);
}

// Reads one track body; the cursor is a copy, as the caller's already stands behind the chunk.
// Bytes after the end-of-track mark are ignored, and a track that runs out between events without
// the mark is accepted. endTick only grows, so over the tracks it ends as the latest tick, with
// the silence before an end mark included.
bool ReadTrack(Cursor c, int track, std::vector<TrackEvent>& events, std::vector<TempoMark>& tempos,
               std::uint64_t* endTick) {
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  bool ended = false;
  while (c.pos < c.end && !ended) {
    std::uint32_t delta;
    if (!c.Vlq(&delta)) return false;
    tick += delta;
    // Checked after each delta of at most 28 bits, so the 64-bit sum cannot overflow and ticks
    // convert to double exactly.
    if (tick > SMF_MAX_TICK) return false;
    std::uint8_t status;
    if (!c.Byte(&status)) return false;
    if (status == 0xFF) {
      if (!ReadMeta(c, tick, track, tempos, &ended)) return false;
      // Meta and system exclusive events cancel running status; the next channel message must
      // bring its own status byte.
      running = 0;
    } else if (status == 0xF0 || status == 0xF7) {
      std::uint32_t length;
      if (!c.Vlq(&length) || !c.Skip(length)) return false;
      running = 0;
    } else if (status >= 0xF1) {
      return false;  // system common and real-time bytes do not belong in a file
    } else {
      std::uint8_t d1 = 0, d2 = 0;
      // Running status: a byte below 0x80 is already the first data byte. After 90 3C 64, a delta
      // and then 3E 64 make another note-on, for note 0x3E.
      if (status < 0x80) {
        if (running == 0) return false;
        d1 = status;
        status = running;
      } else if (!c.Byte(&d1)) {
        return false;
      }
      if (DataBytesOf(status) == 2 && !c.Byte(&d2)) return false;
      if (d1 > 0x7F || d2 > 0x7F) return false;
      running = status;
      // The list is shared, so the limit holds for the whole file and not for each track.
      if (events.size() >= SMF_MAX_EVENTS) return false;
      events.push_back({{tick, status, d1, d2, 0.0}, track, events.size()});
    }
    *endTick = std::max(*endTick, tick);
  }
  return true;
}

// Steps over chunks with other ids until one matches, then leaves c behind that chunk's body, so
// repeated calls walk the tracks in file order. A length that runs past the image fails, even on a
// chunk that would be skipped.
bool FindChunk(Cursor& c, const char* id, Cursor* body) {
  while (c.Has(8)) {
    const bool match = std::equal(id, id + 4, c.data + c.pos);
    c.pos += 4;
    std::uint32_t length = 0;
    c.Be(4, &length);
    if (!c.Has(length)) return false;
    if (match) {
      *body = {c.data, c.pos, c.pos + length};
      c.pos += length;
      return true;
    }
    c.pos += length;
  }
  return false;
}

void BuildTempoMap(std::vector<TempoMark>& marks, SmfSong* song) {
  // In format 1 every track may carry tempos; at one tick the later track and
  // the later mark in it win.
  std::stable_sort(marks.begin(), marks.end(), [](const TempoMark& a, const TempoMark& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.track != b.track ? a.track < b.track : a.order < b.order;
  });
  // The default entry keeps the map from being empty and gives the look-ups a tempo at tick 0; a
  // mark at tick 0 overwrites its value.
  song->tempos.push_back({0, kDefaultTempo, 0.0});
  for (const TempoMark& m : marks) {
    SmfTempo& last = song->tempos.back();
    // Overwriting within one tick makes the last mark in sort order win and keeps the ticks
    // strictly rising.
    if (m.tick == last.tick) {
      last.microsPerQuarter = m.micros;
      continue;
    }
    song->tempos.push_back({m.tick, m.micros, 0.0});
  }
  for (std::size_t i = 1; i < song->tempos.size(); ++i) {
    const SmfTempo& prev = song->tempos[i - 1];
    const double ticks = static_cast<double>(song->tempos[i].tick - prev.tick);
    // Each start builds on the one before, so the loop must run in order. With 480 ticks a quarter
    // and 500000 microseconds, a change at tick 960 starts at 1000 ms.
    song->tempos[i].startMs = prev.startMs + ticks * prev.microsPerQuarter / 1000.0 / song->ticksPerQuarter;
  }
}

// The milliseconds of one tick under a tempo.
double MsPerTick(const SmfSong& song, const SmfTempo& tempo) {
  // In SMPTE time ticksPerQuarter holds ticks per second, and tempo has no effect.
  if (song.smpteTime) return 1000.0 / song.ticksPerQuarter;
  return tempo.microsPerQuarter / 1000.0 / song.ticksPerQuarter;
}

}  // namespace

bool ReadSmf(const void* image, std::size_t size, SmfSong* song) {
  *song = SmfSong{};
  if (image == nullptr) return false;
  Cursor c{static_cast<const std::uint8_t*>(image), 0, size};
  Cursor header{};
  if (!c.Has(4) || !std::equal("MThd", "MThd" + 4, c.data) || !FindChunk(c, "MThd", &header)) return false;
  std::uint32_t format, tracks, division;
  if (!header.Be(2, &format) || !header.Be(2, &tracks) || !header.Be(2, &division)) return false;
  if (format > 1 || tracks == 0 || static_cast<int>(tracks) > SMF_MAX_TRACKS || division == 0) return false;
  if (format == 0 && tracks != 1) return false;
  SmfSong result;
  result.format = static_cast<int>(format);
  result.trackCount = static_cast<int>(tracks);
  // A set top bit means SMPTE time: the high byte is the negated frame rate, the low byte the
  // ticks per frame. 0xE728 gives 25 * 40 = 1000 ticks a second.
  if (division & 0x8000) {
    const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
    const int sub = static_cast<int>(division & 0xFF);
    if (fps <= 0 || sub <= 0) return false;
    result.smpteTime = true;
    result.ticksPerQuarter = fps * sub;
  } else {
    result.ticksPerQuarter = static_cast<int>(division);
  }
  std::vector<TrackEvent> events;
  std::vector<TempoMark> tempos;
  for (std::uint32_t t = 0; t < tracks; ++t) {
    Cursor body{};
    if (!FindChunk(c, "MTrk", &body)) return false;
    if (!ReadTrack(body, static_cast<int>(t), events, tempos, &result.endTick)) return false;
  }
  // Events at one tick go by track, then by their order in it, so a program change stays ahead of
  // the note it was written before.
  std::stable_sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
    return a.event.tick != b.event.tick ? a.event.tick < b.event.tick
           : a.track != b.track         ? a.track < b.track
                                        : a.order < b.order;
  });
  result.events.reserve(events.size());
  bool loopFound = false;
  for (const TrackEvent& e : events) {
    result.events.push_back(e.event);
    // Runs over the sorted list, so the earliest controller 111 of the merged song counts,
    // whichever track holds it.
    if (!loopFound && (e.event.status & 0xF0) == 0xB0 && e.event.data1 == 111) {
      result.loopTick = e.event.tick;
      loopFound = true;
    }
  }
  BuildTempoMap(tempos, &result);
  for (SmfEvent& e : result.events) e.ms = SmfTickToMs(result, static_cast<double>(e.tick));
  *song = std::move(result);
  return true;
}

double SmfTickToMs(const SmfSong& song, double tick) {
  if (song.tempos.empty() || tick <= 0) return 0.0;
  auto it = std::upper_bound(song.tempos.begin(), song.tempos.end(), tick,
                             [](double t, const SmfTempo& tempo) { return t < static_cast<double>(tempo.tick); });
  // The first tempo is at tick 0 and tick is above 0 here, so upper_bound never returns begin()
  // and it - 1 is valid.
  const SmfTempo& tempo = *(it - 1);
  // startMs was worked out from tempos, so SMPTE time takes the start from the tick itself.
  const double start = song.smpteTime ? static_cast<double>(tempo.tick) * MsPerTick(song, tempo) : tempo.startMs;
  return start + (tick - static_cast<double>(tempo.tick)) * MsPerTick(song, tempo);
}

double SmfMsToTick(const SmfSong& song, double ms) {
  // Written as !(ms > 0) so that NaN gives 0 too.
  if (song.tempos.empty() || !(ms > 0)) return 0.0;
  if (song.smpteTime) return ms / MsPerTick(song, song.tempos.front());
  // The inverse of SmfTickToMs: it searches by startMs, which is 0 for the first entry, so a
  // predecessor exists here as well.
  auto it = std::upper_bound(song.tempos.begin(), song.tempos.end(), ms,
                             [](double m, const SmfTempo& tempo) { return m < tempo.startMs; });
  const SmfTempo& tempo = *(it - 1);
  return static_cast<double>(tempo.tick) + (ms - tempo.startMs) / MsPerTick(song, tempo);
}

double SmfLengthMs(const SmfSong& song) { return SmfTickToMs(song, static_cast<double>(song.endTick)); }
