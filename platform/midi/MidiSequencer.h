// The sequencer of the MIDI stand-in: plays one song's events into a sink
// as time advances, from a position in milliseconds, with the programs and
// controllers of everything before that position applied first.  Time runs
// at the song's own tempo times a speed factor; notes are transposed on
// every channel but the drum channel 10.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/midi/Smf.h"

// Where the channel messages go (the synthesizer, or a test's recorder).
struct MidiSink {
  void* user;
  void (*send)(void* user, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
};

inline constexpr int MIDI_DRUM_CHANNEL = 9;  // channel 10
inline constexpr int MIDI_SHIFT_LIMIT = 24;

enum MidiSequencerState { MIDI_SEQ_STOPPED = 0, MIDI_SEQ_PLAYING = 1, MIDI_SEQ_PAUSED = 2 };

struct MidiSequencer {
  const SmfSong* song = nullptr;
  std::size_t next = 0;  // the next event to send
  double songMs = 0.0;   // the position at the song's own tempo
  double speed = 1.0;
  int shift = 0;  // semitones, -24..24
  bool loop = false;
  int state = MIDI_SEQ_STOPPED;
  int loops = 0;  // times the song went back to its loop point
};

// Silences every channel and sets its controllers, program and pitch back.
void MidiResetChannels(const MidiSink& sink);
// Starts the song at a position (clamped to its length): the channels reset,
// then every program, controller, pressure and pitch change before the
// position sent, no notes.
void MidiSequencerStart(MidiSequencer& seq, const SmfSong* song, double startMs, int shift, bool loop,
                        const MidiSink& sink);
void MidiSequencerStop(MidiSequencer& seq, const MidiSink& sink);
// Pausing silences the notes and keeps the position; resuming goes on there.
void MidiSequencerPause(MidiSequencer& seq, const MidiSink& sink);
void MidiSequencerResume(MidiSequencer& seq);
// Moves the position on by real milliseconds (times the speed) and sends the
// events that fall due.  At the end a looping song goes back to its loop
// point; any other stops.
void MidiSequencerAdvance(MidiSequencer& seq, double realMs, const MidiSink& sink);
// The message as sent: notes moved by the shift except on the drum channel;
// false when a shifted note falls outside 0..127.
bool MidiShiftedMessage(int shift, std::uint8_t status, std::uint8_t* data1);
