/*
 * Walks a song's time-ordered events and sends those that have come due to a sink, with notes
 * transposed. Position is kept twice, as song time and as the index of the next event, and the two
 * must move together. Starting in mid-song or looping resets the channels and then replays the
 * earlier controller, program and bend changes without notes, so that later notes sound as if the
 * song had been played from the top. The caller keeps the song alive and sets the speed.
 */
#include "platform/midi/MidiSequencer.h"

#include <algorithm>
#include <cmath>

namespace {

// Key pressure (0xA0) counts as a note message because its first data byte is a key and must be
// transposed too.
bool IsNote(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  return kind == 0x80 || kind == 0x90 || kind == 0xA0;
}

void Send(const MidiSink& sink, int shift, const SmfEvent& e) {
  std::uint8_t d1 = e.data1;
  if (!MidiShiftedMessage(shift, e.status, &d1)) return;
  sink.send(sink.user, e.status, d1, e.data2);
}

// Sends the state changes of events [from, to), no notes.
void Chase(const MidiSequencer& seq, std::size_t from, std::size_t to, const MidiSink& sink) {
  for (std::size_t i = from; i < to; ++i) {
    const SmfEvent& e = seq.song->events[i];
    if (!IsNote(e.status)) sink.send(sink.user, e.status, e.data1, e.data2);
  }
}

// Relies on events being sorted by time. An event exactly at `ms` is not before the index, so it
// is played rather than chased.
std::size_t FirstEventAt(const SmfSong& song, double ms) {
  return static_cast<std::size_t>(std::lower_bound(song.events.begin(), song.events.end(), ms,
                                                   [](const SmfEvent& e, double m) { return e.ms < m; }) -
                                  song.events.begin());
}

void SilenceNotes(const MidiSink& sink) {
  for (std::uint8_t ch = 0; ch < 16; ++ch) {
    // The pedal is released first, since all-notes-off leaves notes held by sustain sounding.
    sink.send(sink.user, static_cast<std::uint8_t>(0xB0 | ch), 64, 0);   // sustain off
    sink.send(sink.user, static_cast<std::uint8_t>(0xB0 | ch), 123, 0);  // all notes off
    sink.send(sink.user, static_cast<std::uint8_t>(0xB0 | ch), 120, 0);  // all sound off
  }
}

void GoToLoopPoint(MidiSequencer& seq, double overMs, const MidiSink& sink) {
  const SmfSong& song = *seq.song;
  const double loopMs = SmfTickToMs(song, static_cast<double>(song.loopTick));
  SilenceNotes(sink);
  MidiResetChannels(sink);
  seq.next = FirstEventAt(song, loopMs);
  // Replayed from the first event, because the reset above wiped the channel state.
  Chase(seq, 0, seq.next, sink);
  const double span = SmfLengthMs(song) - loopMs;
  // The overshoot carries into the loop to keep time: with the loop point at 2000 ms and 5 ms
  // over, playback goes on at 2005.
  seq.songMs = loopMs + (span > 0 ? std::fmod(overMs, span) : 0.0);
  ++seq.loops;
}

}  // namespace

bool MidiShiftedMessage(int shift, std::uint8_t status, std::uint8_t* data1) {
  if (!IsNote(status) || (status & 0x0F) == MIDI_DRUM_CHANNEL || shift == 0) return true;
  const int key = *data1 + shift;
  // A key moved out of range is dropped, not clamped: key 125 shifted by 5 would be 130. Its
  // note-off is dropped by the same test.
  if (key < 0 || key > 127) return false;
  *data1 = static_cast<std::uint8_t>(key);
  return true;
}

void MidiResetChannels(const MidiSink& sink) {
  for (std::uint8_t ch = 0; ch < 16; ++ch) {
    const auto cc = static_cast<std::uint8_t>(0xB0 | ch);
    sink.send(sink.user, cc, 120, 0);  // all sound off
    sink.send(sink.user, cc, 121, 0);  // reset controllers
    // Bank, volume and pan are set by hand because the controller reset does not cover them. The
    // bank precedes the program change, which is what makes it take effect.
    sink.send(sink.user, cc, 0, 0);    // bank 0
    sink.send(sink.user, cc, 7, 100);  // channel volume
    sink.send(sink.user, cc, 10, 64);  // pan centre
    sink.send(sink.user, static_cast<std::uint8_t>(0xC0 | ch), 0, 0);
    sink.send(sink.user, static_cast<std::uint8_t>(0xE0 | ch), 0, 64);
  }
}

void MidiSequencerStart(MidiSequencer& seq, const SmfSong* song, double startMs, int shift, bool loop,
                        const MidiSink& sink) {
  seq.song = song;
  seq.shift = std::clamp(shift, -MIDI_SHIFT_LIMIT, MIDI_SHIFT_LIMIT);
  seq.loop = loop;
  seq.loops = 0;
  MidiResetChannels(sink);
  const double length = SmfLengthMs(*song);
  seq.songMs = std::clamp(std::isfinite(startMs) ? startMs : 0.0, 0.0, length);
  seq.next = FirstEventAt(*song, seq.songMs);
  Chase(seq, 0, seq.next, sink);
  seq.state = MIDI_SEQ_PLAYING;
}

void MidiSequencerStop(MidiSequencer& seq, const MidiSink& sink) {
  if (seq.state != MIDI_SEQ_STOPPED) SilenceNotes(sink);
  seq.state = MIDI_SEQ_STOPPED;
}

void MidiSequencerPause(MidiSequencer& seq, const MidiSink& sink) {
  if (seq.state != MIDI_SEQ_PLAYING) return;
  SilenceNotes(sink);
  seq.state = MIDI_SEQ_PAUSED;
}

void MidiSequencerResume(MidiSequencer& seq) {
  if (seq.state == MIDI_SEQ_PAUSED) seq.state = MIDI_SEQ_PLAYING;
}

void MidiSequencerAdvance(MidiSequencer& seq, double realMs, const MidiSink& sink) {
  if (seq.state != MIDI_SEQ_PLAYING || seq.song == nullptr || !(realMs > 0)) return;
  const SmfSong& song = *seq.song;
  const double length = SmfLengthMs(song);
  double target = seq.songMs + realMs * seq.speed;
  // The second pass plays the events between the loop point and the carried-over position. The
  // limit of two also ends the work when the loop has no length.
  for (int pass = 0; pass < 2; ++pass) {
    while (seq.next < song.events.size() && song.events[seq.next].ms <= target)
      Send(sink, seq.shift, song.events[seq.next++]);
    if (target < length || seq.next < song.events.size()) break;
    if (!seq.loop) {
      seq.songMs = length;
      MidiSequencerStop(seq, sink);
      return;
    }
    GoToLoopPoint(seq, target - length, sink);
    target = seq.songMs;
  }
  seq.songMs = target;
}
