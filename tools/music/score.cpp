/*
 * Turns the text of a score into a time-sorted list of MIDI events, and such a list into the bytes
 * of a MIDI file. ParseScore first reads the lines into a Builder and only then walks the form,
 * calling Expand for each section at its running position in sixteenths. Expand turns the parts'
 * lines into calls of Builder::Note, which appends note-on and note-off pairs with slight random
 * shifts. The shifts come from one seed in the Builder, so the order in which notes are made
 * affects the result. ToMidiFile relies on the final sort, because it writes the time between
 * neighbouring events.
 */
#include "score.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace k9::music {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

struct Chord {
  int root = 0;                // pitch class
  std::vector<int> intervals;  // from the root, rising
};

// Leaves `at` just past the letter and its accidental, so that the caller can read the chord
// suffix or octave from there.
std::optional<int> PitchClass(const std::string& s, size_t& at) {
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (at >= s.size()) return std::nullopt;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[at])));
  if (c < 'a' || c > 'g') return std::nullopt;
  int pc = base[c - 'a'];
  ++at;
  if (at < s.size() && s[at] == '#') pc += 1, ++at;
  if (at < s.size() && s[at] == 'b' && at + 1 <= s.size()) pc -= 1, ++at;
  // Adding 12 first keeps the remainder from going negative: "cb" is 0 - 1 = -1 and becomes 11,
  // while "b#" is 12 and wraps to 0.
  return (pc + 12) % 12;
}

std::optional<Chord> ParseChord(const std::string& s) {
  size_t at = 0;
  auto pc = PitchClass(s, at);
  if (!pc) return std::nullopt;
  // The whole rest of the symbol must match a key here, with its case: "Bbm7" is root 10 and
  // suffix "m7". The values are semitones above the root, so 14 is the ninth, an octave above the
  // second.
  static const std::map<std::string, std::vector<int>> kinds = {
      {"", {0, 4, 7}},           {"m", {0, 3, 7}},
      {"7", {0, 4, 7, 10}},      {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}},   {"sus4", {0, 5, 7}},
      {"sus2", {0, 2, 7}},       {"dim", {0, 3, 6}},
      {"aug", {0, 4, 8}},        {"5", {0, 7}},
      {"m9", {0, 3, 7, 10, 14}}, {"add9", {0, 4, 7, 14}},
      {"madd9", {0, 3, 7, 14}},  {"7sus4", {0, 5, 7, 10}},
      {"dim7", {0, 3, 6, 9}},    {"m6", {0, 3, 7, 9}},
  };
  auto it = kinds.find(s.substr(at));
  if (it == kinds.end()) return std::nullopt;
  return Chord{*pc, it->second};
}

// A note such as "c#5" (MIDI 73) or "r" (a rest, -1).
std::optional<int> ParsePitch(const std::string& s) {
  // Tested before PitchClass, which accepts only the letters a to g and would refuse "r".
  if (s == "r") return -1;
  size_t at = 0;
  auto pc = PitchClass(s, at);
  if (!pc || at >= s.size()) return std::nullopt;
  int octave = 0;
  for (; at < s.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(s[at]))) return std::nullopt;
    octave = octave * 10 + (s[at] - '0');
  }
  // The octave number changes at c, and octave -1 would start at key 0, hence the + 1: "a4" is 5 *
  // 12 + 9 = 69.
  return (octave + 1) * 12 + *pc;
}

const std::map<std::string, int>& DrumNotes() {
  static const std::map<std::string, int> notes = {
      {"kick", 36},     {"kick2", 35},  {"rim", 37},    {"snare", 38},  {"clap", 39},  {"snare2", 40},
      {"tomfloor", 41}, {"hat", 42},    {"tomlo", 45},  {"pedal", 44},  {"ohat", 46},  {"tommid", 47},
      {"tomhi", 50},    {"crash", 49},  {"ride", 51},   {"china", 52},  {"bell", 53},  {"tamb", 54},
      {"splash", 55},   {"cow", 56},    {"crash2", 57}, {"bongo", 60},  {"conga", 63}, {"congalo", 64},
      {"timbale", 65},  {"cabasa", 69}, {"shaker", 70}, {"claves", 75}, {"wood", 76},  {"triangle", 81},
  };
  return notes;
}

enum class LineKind { Notes, Chords, Stabs, Bass, Arp, Groove, Off };

// What one part does in one section. `kind` decides which of the other fields Expand reads; `line`
// is kept because most faults in the content show up only in Expand, after the text has been read.
struct PartLine {
  LineKind kind = LineKind::Off;
  std::vector<std::string> tokens;  // notes
  std::string pattern;              // stabs, bass, arp
  int octave = 4, step = 1;
  std::string groove, fill;
  int line = 0;
};

// Expand indexes `chords` by bar, so its size has to match `bars`. `lines` and `velocity` are
// keyed by part name and kept apart, so setting a velocity leaves the part's pattern in place.
struct Section {
  std::string name;
  int bars = 0;
  std::vector<std::vector<Chord>> chords;  // per bar
  std::map<std::string, PartLine> lines;
  std::map<std::string, int> velocity;
  int line = 0;
};

struct Groove {
  std::vector<std::pair<int, std::string>> voices;  // drum note, pattern
};

struct Builder {
  Score score;
  std::map<std::string, Section> sections;
  std::map<std::string, Groove> grooves;
  std::vector<std::string> form;
  std::string error;
  uint32_t seed = 0x9e3779b9u;

  double Jitter(double amount) {  // deterministic humanising, -amount..amount
    // The unsigned product wraps at 32 bits by design. The upper 24 bits divided by 2^23 give 0 to
    // just under 2, and subtracting 1 centres that on zero: 0 gives -amount, 2^23 gives 0.
    seed = seed * 1664525u + 1013904223u;
    return amount * (static_cast<double>(seed >> 8) / static_cast<double>(1u << 23) - 1.0);
  }
  bool Fail(int line, const std::string& what) {
    // Keeps the first fault only. The constant false lets a caller report and leave in one
    // statement.
    if (error.empty()) error = "line " + std::to_string(line) + ": " + what;
    return false;
  }
  const PartInfo* Part(const std::string& name) const {
    for (auto& p : score.parts)
      if (p.name == name) return &p;
    return nullptr;
  }
  void Note(const PartInfo& p, double start, double length, int key, int velocity) {
    // Keys outside the MIDI range are dropped without an error; a high octave plus a wide chord
    // can get there.
    if (key < 0 || key > 127) return;
    double wobble = p.drums ? Jitter(0.003) : Jitter(0.006);
    // A note at the very start of the score could be shifted before time 0, so it is held there.
    start = std::max(0.0, start + wobble);
    // The lower bound is 1 because MIDI treats a note-on with velocity 0 as a note-off.
    int vel = std::clamp(velocity + static_cast<int>(std::lround(Jitter(5))), 1, 127);
    auto ch = static_cast<uint8_t>(p.channel);
    score.events.push_back({start, Event::NoteOn, ch, static_cast<uint8_t>(key), static_cast<uint8_t>(vel)});
    // The length counts from the shifted start, so the shift moves the whole note. At least 20 ms
    // stay between on and off, however short the request.
    score.events.push_back({start + std::max(0.02, length), Event::NoteOff, ch, static_cast<uint8_t>(key), 0});
  }
};

// The notes of `c` voiced with its root in `octave` (MIDI octave numbering, c4 = 60).
std::vector<int> Voicing(const Chord& c, int octave) {
  std::vector<int> out;
  // The root is the lowest note, with no inversions: Dm in octave 4 gives 62, 65, 69.
  int root = (octave + 1) * 12 + c.root;
  for (int i : c.intervals) out.push_back(root + i);
  return out;
}

// Semitones above the root for one character of a bass pattern. Degrees 3, 5, 6 and 7 follow the
// chord where it has a matching interval. The -100 for an unknown character is far below any real
// degree, and Expand takes it as a fault.
int Degree(const Chord& c, char d) {
  auto has = [&](int i) { return std::find(c.intervals.begin(), c.intervals.end(), i) != c.intervals.end(); };
  switch (d) {
    case '1':
    case 'x':
      return 0;
    case '2':
      return 2;
    case '3':
      // A sus4 chord has no third, so its fourth stands in; a sus2 or a bare fifth falls back to
      // the major third.
      return has(3) ? 3 : has(4) ? 4 : has(5) ? 5 : 4;
    case '4':
      return 5;
    case '5':
      // Follows a diminished (6) or augmented (8) fifth, and is otherwise the perfect fifth.
      return has(6) ? 6 : has(8) ? 8 : 7;
    case '6':
      return has(9) ? 9 : 8;
    case '7':
      return has(11) ? 11 : 10;
    case '8':
      return 12;
    default:
      return -100;
  }
}

// Expands one section from sixteenth `at`.
bool Expand(Builder& b, const Section& s, long at) {
  // Seconds in a sixteenth: at tempo 120 this is 60 / 120 / 4 = 0.125.
  const double six = 60.0 / b.score.tempo / 4;
  auto chordAt = [&](int bar, int step) -> const Chord& {
    const auto& cs = s.chords[static_cast<size_t>(bar)];
    // Shares the 16 steps evenly among the bar's chords: with two chords, step 7 gives 14 / 16 = 0
    // and step 8 gives 16 / 16 = 1.
    size_t k = std::min(cs.size() - 1, static_cast<size_t>(step) * cs.size() / 16);
    return cs[k];
  };
  // The map yields parts in name order, not in the order of the text, which also fixes the order
  // in which they draw on the random seed.
  for (const auto& [partName, line] : s.lines) {
    const PartInfo* p = b.Part(partName);
    if (!p) return b.Fail(line.line, "no part \"" + partName + "\"");
    auto vit = s.velocity.find(partName);
    int vel = vit != s.velocity.end() ? vit->second : 90;
    const long bars = s.bars;
    // Converts a position within the section to seconds from the start of the score. Working from
    // the whole count each time avoids adding up rounding errors.
    auto t = [&](long sixteenth) { return static_cast<double>(at + sixteenth) * six; };
    switch (line.kind) {
      case LineKind::Off:
        break;
      case LineKind::Notes: {
        long pos = 0, barStart = 0;
        // -2 means that no tie is open; -1 cannot serve, since it is the key of a rest.
        int tieKey = -2;
        long tieFrom = 0;
        for (const std::string& tok : line.tokens) {
          if (tok == "|") {
            // A full bar has already moved barStart to pos, so a "|" after it passes. What fails
            // here is a bar left partly filled.
            if (pos - barStart != 16 && pos != barStart)
              return b.Fail(line.line, "bar " + std::to_string(barStart / 16 + 1) + " of " + s.name + " adds up to " +
                                           std::to_string(pos - barStart) + " sixteenths");
            barStart = pos;
            continue;
          }
          // pitch[,pitch…]:sixteenths[!][~]
          size_t colon = tok.find(':');
          if (colon == std::string::npos) return b.Fail(line.line, "\"" + tok + "\" has no length");
          std::string pitches = tok.substr(0, colon), rest = tok.substr(colon + 1);
          bool accent = false, tie = false;
          // Strips the marks from the end, so "!~" and "~!" mean the same.
          while (!rest.empty() && (rest.back() == '!' || rest.back() == '~')) {
            (rest.back() == '!' ? accent : tie) = true;
            rest.pop_back();
          }
          long len = 0;
          try {
            len = std::stol(rest);
          } catch (...) {
            return b.Fail(line.line, "\"" + tok + "\" has a bad length");
          }
          std::vector<int> keys;
          std::stringstream ps(pitches);
          for (std::string one; std::getline(ps, one, ',');) {
            auto k = ParsePitch(one);
            if (!k) return b.Fail(line.line, "\"" + one + "\" is not a note");
            keys.push_back(*k);
          }
          int first = keys.front();
          // Without an open tie on this key the note starts here; otherwise tieFrom stays at the
          // first note of the chain.
          if (tieKey == -2 || first != tieKey) tieFrom = pos;
          // A tied note makes no sound yet, only a record of its key. With "d5:4~ d5:2" the second
          // token emits one note lasting 6 - 0.15 sixteenths from the start of the first. Only
          // single pitches can open a tie.
          if (tie && keys.size() == 1 && first >= 0) {
            tieKey = first;
          } else {
            for (int k : keys)
              if (k >= 0)
                b.Note(*p, t(tieFrom), (static_cast<double>(pos + len - tieFrom) - 0.15) * six, k,
                       vel + (accent ? 18 : 0));
            tieKey = -2;
          }
          pos += len;
          // A note may not cross the bar line in one piece. To hold it over, split it with a tie,
          // as in "d5:4~ | d5:4"; tieFrom counts from the section's start and so survives the bar
          // change.
          if (pos - barStart > 16) {
            return b.Fail(line.line, "a note of " + s.name + " runs across the bar line at bar " +
                                         std::to_string(barStart / 16 + 1));
          }
          // Closes a full bar even where no "|" is written, which is what makes the bar signs
          // optional.
          if (pos - barStart == 16) barStart = pos;
        }
        if (pos != bars * 16)
          return b.Fail(line.line, partName + " in " + s.name + " has " + std::to_string(pos) + " sixteenths, not " +
                                       std::to_string(bars * 16));
        break;
      }
      case LineKind::Chords:
        for (long bar = 0; bar < bars; ++bar) {
          const auto& cs = s.chords[static_cast<size_t>(bar)];
          // The division is exact because ParseScore refuses a bar whose chord count does not
          // divide 16.
          long each = 16 / static_cast<long>(cs.size());
          for (size_t k = 0; k < cs.size(); ++k)
            for (int key : Voicing(cs[k], line.octave))
              b.Note(*p, t(bar * 16 + static_cast<long>(k) * each), (static_cast<double>(each) - 0.1) * six, key, vel);
        }
        break;
      case LineKind::Stabs:
      case LineKind::Bass:
      case LineKind::Arp: {
        const std::string& pat = line.pattern;
        const long n = static_cast<long>(pat.size());
        long arpIndex = 0;
        // An arpeggio moves by its own step, while stabs and bass look at every sixteenth.
        for (long i = 0; i < bars * 16; i += (line.kind == LineKind::Arp ? line.step : 1)) {
          int bar = static_cast<int>(i / 16), step = static_cast<int>(i % 16);
          const Chord& c = chordAt(bar, step);
          if (line.kind == LineKind::Arp) {
            // The index advances on rests too and is not reset at a bar line, so a pattern of,
            // say, 6 characters drifts against the bars.
            char d = pat[static_cast<size_t>(arpIndex++ % n)];
            if (d == '.') continue;
            auto v = Voicing(c, line.octave);
            int idx = (d - '1') % 4, up = d >= '5' ? 12 : 0;
            // A digit beyond the chord's size wraps to its start an octave higher. For Dm in
            // octave 4, "4" has idx 3 and gives 62 + 12 = 74, and "7" has idx 2 and gives 69 + 12
            // = 81.
            int key = v[static_cast<size_t>(idx) % v.size()] + up + 12 * (idx / static_cast<int>(v.size()));
            b.Note(*p, t(i), (line.step - 0.2) * six, key, vel);
            continue;
          }
          // The pattern repeats by its own length, counted from the start of the section; only a
          // length that divides 16 sounds the same in each bar.
          char d = pat[static_cast<size_t>(i % n)];
          if (d == '.' || d == '-') continue;
          // Each following "-" lengthens the note by a sixteenth, up to the bar line or the
          // section's end. A "-" that opens a bar therefore holds nothing and is silent.
          long len = 1;
          while (i + len < bars * 16 && pat[static_cast<size_t>((i + len) % n)] == '-' && (i + len) % 16 != 0) ++len;
          if (line.kind == LineKind::Stabs) {
            int v = vel + (d == 'X' ? 18 : 0);
            for (int key : Voicing(c, line.octave)) b.Note(*p, t(i), (static_cast<double>(len) - 0.3) * six, key, v);
          } else {
            int deg = Degree(c, d);
            if (deg < -12) return b.Fail(line.line, std::string("bass degree '") + d + "'");
            // In octave 2 over Dm, "5" gives 36 + 2 + 7 = 45.
            b.Note(*p, t(i), (static_cast<double>(len) - 0.2) * six, (line.octave + 1) * 12 + c.root + deg, vel);
          }
        }
        break;
      }
      case LineKind::Groove:
        for (long bar = 0; bar < bars; ++bar) {
          // The fill takes the place of the groove in the last bar, which in a one-bar section is
          // the only one. Names are looked up here, so a groove may be defined after the section
          // that uses it.
          const std::string& name = (bar == bars - 1 && !line.fill.empty()) ? line.fill : line.groove;
          auto g = b.grooves.find(name);
          if (g == b.grooves.end()) return b.Fail(line.line, "no groove \"" + name + "\"");
          for (const auto& [key, pat] : g->second.voices) {
            const long n = static_cast<long>(pat.size());
            for (long step = 0; step < 16; ++step) {
              // Each voice has its own length, so a 32-character pattern spans two bars. The
              // position counts from the section's start, for a fill as well.
              char c = pat[static_cast<size_t>((bar * 16 + step) % n)];
              // "X" is accented and "o" is a soft ghost stroke. Other characters give 0 and stay
              // silent, as does an "o" when the part's velocity is 35 or less.
              int v = c == 'X' ? vel + 25 : c == 'x' ? vel : c == 'o' ? vel - 35 : 0;
              if (v > 0) b.Note(*p, t(bar * 16 + step), six * 0.9, key, v);
            }
          }
        }
        break;
    }
  }
  return true;
}

}  // namespace

std::optional<Score> ParseScore(const std::string& text, std::string& error) {
  Builder b;
  std::istringstream in(text);
  // Points into b.sections. A std::map does not move its elements on insertion, so the pointer
  // holds while more sections are added.
  Section* current = nullptr;
  int lineNo = 0;
  int nextChannel = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    for (size_t hash = raw.find('#'); hash != std::string::npos; hash = raw.find('#', hash + 1))
      if (hash == 0 || std::isspace(static_cast<unsigned char>(raw[hash - 1]))) {  // "c#5" is a note, not a comment
        raw.resize(hash);
        break;
      }
    auto w = Words(raw);
    if (w.empty()) continue;
    // On failure `out` keeps its value and the result is false, which callers use either to report
    // a fault or to set a default.
    auto number = [&](size_t i, int& out) {
      if (i >= w.size()) return false;
      try {
        out = std::stoi(w[i]);
        return true;
      } catch (...) {
        return false;
      }
    };
    // Keywords are tried before part names, so a part named "chords" could not be given a line of
    // its own.
    const std::string& head = w[0];
    if (head == "title") {
      b.score.title = raw.substr(raw.find("title") + 6);
    } else if (head == "tempo" && w.size() == 2) {
      b.score.tempo = std::stod(w[1]);
    } else if (head == "loop" && w.size() == 2) {
      b.score.loop = w[1] == "yes";
    } else if (head == "part" && w.size() >= 2) {
      PartInfo p;
      p.name = w[1];
      for (size_t i = 2; i < w.size(); ++i) {
        int v = 0;
        if (w[i] == "drums") {
          p.drums = true;
        } else if (number(i + 1, v)) {
          if (w[i] == "program")
            p.program = v;
          else if (w[i] == "pan")
            p.pan = v;
          else if (w[i] == "volume")
            p.volume = v;
          else if (w[i] == "reverb")
            p.reverb = v;
          else if (w[i] == "chorus")
            p.chorus = v;
          else
            return error = "line " + std::to_string(lineNo) + ": unknown part setting " + w[i], std::nullopt;
          // Skips the value just used; "drums" is the one setting without a value.
          ++i;
        } else {
          return error = "line " + std::to_string(lineNo) + ": bad part setting " + w[i], std::nullopt;
        }
      }
      if (p.drums) {
        p.channel = 9;
      } else {
        // Channel 9, counted from 0, is General MIDI percussion and is shared by the drum parts.
        // Stepping over it leaves 15 channels for the others.
        if (nextChannel == 9) ++nextChannel;
        if (nextChannel > 15) return error = "line " + std::to_string(lineNo) + ": too many parts", std::nullopt;
        p.channel = nextChannel++;
      }
      b.score.parts.push_back(p);
    } else if (head == "groove" && w.size() >= 4 && w.size() % 2 == 0) {
      Groove g;
      for (size_t i = 2; i + 1 < w.size(); i += 2) {
        auto it = DrumNotes().find(w[i]);
        if (it == DrumNotes().end())
          return error = "line " + std::to_string(lineNo) + ": no drum " + w[i], std::nullopt;
        g.voices.emplace_back(it->second, w[i + 1]);
      }
      b.grooves[w[1]] = g;
    } else if (head == "section" && w.size() >= 3) {
      Section s;
      s.name = w[1];
      s.line = lineNo;
      if (!number(2, s.bars) || s.bars <= 0)
        return error = "line " + std::to_string(lineNo) + ": a section needs a bar count", std::nullopt;
      if (w.size() == 5 && w[3] == "from") {
        auto it = b.sections.find(w[4]);
        if (it == b.sections.end())
          return error = "line " + std::to_string(lineNo) + ": no section " + w[4], std::nullopt;
        // Saved first, because the copy on the next line overwrites the bar count just read.
        int bars = s.bars;
        s = it->second;
        s.name = w[1];
        s.line = lineNo;
        if (bars != s.bars) {  // a shorter or longer copy: the chords repeat or are cut, the parts are re-set
          std::vector<std::vector<Chord>> cs;
          // Going from 4 bars to 6 takes the chords of bars 0, 1, 2, 3, 0, 1.
          for (int i = 0; i < bars; ++i) cs.push_back(s.chords[static_cast<size_t>(i) % s.chords.size()]);
          s.chords = cs;
          s.bars = bars;
          // Written-out notes fill a fixed number of bars and would fail the length check in
          // Expand, so they are silenced until a new line is given. Patterns adapt to any bar
          // count.
          for (auto& [name, l] : s.lines)
            if (l.kind == LineKind::Notes) l.kind = LineKind::Off;
        }
      }
      current = &(b.sections[s.name] = s);
    } else if (head == "chords" && current) {
      current->chords.clear();
      std::vector<Chord> bar;
      // Runs one past the last word so that the final bar is closed by the same branch as "|".
      // Empty bars are skipped, so a leading or trailing "|" is harmless.
      for (size_t i = 1; i <= w.size(); ++i) {
        if (i == w.size() || w[i] == "|") {
          if (!bar.empty()) current->chords.push_back(bar);
          bar.clear();
          continue;
        }
        auto c = ParseChord(w[i]);
        if (!c) return error = "line " + std::to_string(lineNo) + ": \"" + w[i] + "\" is not a chord", std::nullopt;
        bar.push_back(*c);
      }
      if (static_cast<int>(current->chords.size()) != current->bars)
        return error = "line " + std::to_string(lineNo) + ": " + std::to_string(current->chords.size()) +
                       " bars of chords in a section of " + std::to_string(current->bars),
               std::nullopt;
      for (auto& bar2 : current->chords)
        if (16 % bar2.size() != 0)
          return error = "line " + std::to_string(lineNo) + ": a bar's chords must split it evenly", std::nullopt;
    } else if (head == "form") {
      b.form.assign(w.begin() + 1, w.end());
    } else if (current && w.size() >= 2 && b.Part(head)) {
      PartLine l;
      l.line = lineNo;
      const std::string& kind = w[1];
      int v = 0;
      if (kind == "vel" && number(2, v)) {
        current->velocity[head] = v;
        // Leaves before the assignment below, which would replace the part's pattern with an empty
        // line.
        continue;
      }
      if (kind == "off") {
        l.kind = LineKind::Off;
      } else if (kind == "notes") {
        l.kind = LineKind::Notes;
        l.tokens.assign(w.begin() + 2, w.end());
      } else if (kind == "chords") {
        l.kind = LineKind::Chords;
        if (!number(2, l.octave)) l.octave = 4;
      } else if ((kind == "stabs" || kind == "bass") && w.size() >= 3) {
        l.kind = kind == "stabs" ? LineKind::Stabs : LineKind::Bass;
        l.pattern = w[2];
        if (!number(3, l.octave)) l.octave = kind == "bass" ? 2 : 4;
      } else if (kind == "arp" && w.size() >= 3) {
        l.kind = LineKind::Arp;
        l.pattern = w[2];
        if (!number(3, l.step) || l.step <= 0) l.step = 2;
        if (!number(4, l.octave)) l.octave = 4;
      } else if (kind == "groove" && w.size() >= 3) {
        l.kind = LineKind::Groove;
        l.groove = w[2];
        if (w.size() == 5 && w[3] == "fill") l.fill = w[4];
      } else {
        return error = "line " + std::to_string(lineNo) + ": cannot read \"" + raw + "\"", std::nullopt;
      }
      current->lines[head] = l;
    } else {
      return error = "line " + std::to_string(lineNo) + ": cannot read \"" + raw + "\"", std::nullopt;
    }
  }
  if (b.form.empty()) return error = "the score has no form", std::nullopt;
  for (const PartInfo& p : b.score.parts) {
    auto ch = static_cast<uint8_t>(p.channel);
    // A drum part gets a program change only if the score names a program other than 0.
    if (!p.drums || p.program) b.score.events.push_back({0, Event::Program, ch, static_cast<uint8_t>(p.program), 0});
    // Controllers 7, 10, 91 and 93 are volume, pan, reverb send and chorus send.
    b.score.events.push_back({0, Event::Control, ch, 7, static_cast<uint8_t>(p.volume)});
    b.score.events.push_back({0, Event::Control, ch, 10, static_cast<uint8_t>(p.pan)});
    b.score.events.push_back({0, Event::Control, ch, 91, static_cast<uint8_t>(p.reverb)});
    b.score.events.push_back({0, Event::Control, ch, 93, static_cast<uint8_t>(p.chorus)});
  }
  long at = 0;
  // A section named twice is expanded twice, and since the seed runs on, the repeat gets different
  // small shifts.
  for (const std::string& name : b.form) {
    auto it = b.sections.find(name);
    if (it == b.sections.end()) return error = "the form names no section \"" + name + "\"", std::nullopt;
    // 15 / tempo is the length of a sixteenth in seconds, as in Expand: sixteenth 128 at tempo 120
    // is 16 s.
    b.score.sections.emplace_back(name, static_cast<double>(at) * 15.0 / b.score.tempo);
    if (!Expand(b, it->second, at)) return error = b.error, std::nullopt;
    at += it->second.bars * 16L;
    b.score.bars += it->second.bars;
  }
  b.score.length = static_cast<double>(at) * 15.0 / b.score.tempo;
  // At equal times set-up comes first, then note-offs, then note-ons, so that the end of one note
  // cannot cut off a new one on the same key. The stable sort keeps the order of insertion among
  // the rest.
  auto order = [](const Event& e) { return e.kind == Event::NoteOn ? 2 : e.kind == Event::NoteOff ? 1 : 0; };
  std::stable_sort(b.score.events.begin(), b.score.events.end(), [&](const Event& x, const Event& y) {
    return x.time != y.time ? x.time < y.time : order(x) < order(y);
  });
  return b.score;
}

std::vector<uint8_t> ToMidiFile(const Score& score) {
  const int ppq = 480;
  std::vector<uint8_t> track;
  // Writes a MIDI variable-length number: 7 bits a byte, highest group first, with the top bit set
  // on all but the last byte. 480 becomes 0x83 0x60. Five bytes are enough for 32 bits.
  auto varLen = [&](uint32_t v) {
    uint8_t bytes[5];
    int n = 0;
    do bytes[n++] = static_cast<uint8_t>(v & 0x7f), v >>= 7;
    while (v);
    while (n--) track.push_back(static_cast<uint8_t>(bytes[n] | (n ? 0x80 : 0)));
  };
  // The file stores tempo as microseconds a quarter in three bytes: 120 gives 500000.
  uint32_t usPerQuarter = static_cast<uint32_t>(std::lround(60e6 / score.tempo));
  varLen(0);
  track.insert(track.end(), {0xff, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
                             static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)});
  long last = 0;
  for (const Event& e : score.events) {
    // Rounds the absolute time and then takes the difference, so rounding errors do not add up
    // over the piece. At tempo 120, 0.125 s is 120 ticks.
    long tick = std::lround(e.time * score.tempo / 60.0 * ppq);
    varLen(static_cast<uint32_t>(std::max(0L, tick - last)));
    last = std::max(last, tick);
    switch (e.kind) {
      case Event::NoteOn:
        track.insert(track.end(), {static_cast<uint8_t>(0x90 | e.channel), e.a, e.b});
        break;
      case Event::NoteOff:
        track.insert(track.end(), {static_cast<uint8_t>(0x80 | e.channel), e.a, 0});
        break;
      case Event::Program:
        track.insert(track.end(), {static_cast<uint8_t>(0xc0 | e.channel), e.a});
        break;
      case Event::Control:
        track.insert(track.end(), {static_cast<uint8_t>(0xb0 | e.channel), e.a, e.b});
        break;
    }
  }
  // The track ends at the length of the form rather than at the last note, so rests at the end are
  // kept. If a note-off falls later, the gap is 0.
  long end = std::lround(score.length * score.tempo / 60.0 * ppq);
  varLen(static_cast<uint32_t>(std::max(0L, end - last)));
  track.insert(track.end(), {0xff, 0x2f, 0x00});
  std::vector<uint8_t> file = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, static_cast<uint8_t>(ppq >> 8), static_cast<uint8_t>(ppq & 0xff),
      'M', 'T', 'r', 'k'};
  // The chunk length, high byte first, precedes the data, which is why the track is built in full
  // before the header.
  uint32_t n = static_cast<uint32_t>(track.size());
  file.insert(file.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)});
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

}  // namespace k9::music
