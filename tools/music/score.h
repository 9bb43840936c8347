// The game's music as text: a score file names the parts (a General MIDI instrument, a pan, a level), defines
// sections of bars over chord symbols, and lists the form (the order the sections play in). A part's line in a
// section is either written-out notes or one of a few patterns that follow the chords (held chords, stabs, a bass
// line, an arpeggio, a drum groove). The score becomes a list of MIDI events, written as a Standard MIDI file and
// played on a General MIDI synthesizer by make_music.
//
//   # comment (a word starting "#")     tempo 132                      loop yes | no
//   part lead program 61 pan 50 volume 100 reverb 40 [chorus 20] [drums]
//   groove rock kick x...x...x...x... snare ....x.......x... hat x.x.x.x.x.x.x.x.
//   section A 8 [from B]               (bars; "from" copies B's chords and parts, later lines replace them)
//   chords Dm | Dm | Bb C | A7         (one bar each; two symbols share a bar)
//   lead notes d5:4 f5:2 a5:2 | ...    (pitch:sixteenths, r for a rest, "!" accents, "~" ties to the next note;
//                                       each bar must add up to 16; a single "|" is optional, but checked)
//   pad chords 4                       (the chord held, voiced around octave 4)
//   brass stabs x..x..x.........  4    (the chord struck on the rhythm, every bar)
//   bass bass 1.1.5.8.1-1.5.b7-  2     (chord degrees on sixteenths: 1 3 5 7 8, b7; "-" holds; octave 2)
//   keys arp 1358 16 4                 (chord tones cycling: 1-4 the chord's notes, 5-8 an octave up; step; oct.)
//   drums groove rock [fill fillname]  (a groove every bar; the fill replaces the last bar's)
//   <part> vel 90 / <part> off         (the part's velocity in this section / silent in it)
//   form intro A A2 B A outro
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace k9::music {

struct PartInfo {
  std::string name;
  int channel = 0;
  int program = 0;
  int pan = 64, volume = 100, reverb = 40, chorus = 0;
  bool drums = false;
};

// One MIDI event at a time in seconds: a note on (velocity > 0) or off, a program or controller change.
struct Event {
  double time = 0;
  enum Kind : uint8_t { NoteOn, NoteOff, Program, Control } kind = NoteOn;
  uint8_t channel = 0, a = 0, b = 0;  // note and velocity, program, or controller and value
};

struct Score {
  std::string title;
  double tempo = 120;
  bool loop = true;
  std::vector<PartInfo> parts;
  std::vector<Event> events;  // sorted by time; the set-up (programs, levels) first at time 0
  double length = 0;          // seconds of the form (where a loop starts again)
  int bars = 0;
  std::vector<std::pair<std::string, double>> sections;  // the form: each section's name and start time
};

// Parses a score; on a fault, nothing and `error` says where ("line 12: bar 3 of A adds up to 14 sixteenths").
std::optional<Score> ParseScore(const std::string& text, std::string& error);
// The score as a Standard MIDI file (format 0, 480 ticks a quarter).
std::vector<uint8_t> ToMidiFile(const Score& score);

}  // namespace k9::music
