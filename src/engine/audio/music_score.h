// The music loop as written notes: bars of eighth notes for a lead and a bass, a drum pattern
// per bar, and the tempo. Parsed once into steps the mixer plays in sequence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sky {

struct MusicScore {
  float bpm = 118;
  // One string per bar, eight tokens of an eighth note each: a note ("A4", "G#2"), "-" holds the
  // note before, "." is a rest.
  std::vector<std::string> lead, bass;
  // One string per bar, eight characters: k kick, s snare, h hat, x kick and hat, . nothing.
  std::vector<std::string> drums;
};

enum DrumHit : uint8_t { kKick = 1, kSnare = 2, kHat = 4 };

struct MusicStep {
  // A MIDI note number to start, kHold to keep sounding, kRest for silence.
  int16_t lead = kRest, bass = kRest;
  uint8_t drums = 0;
  static constexpr int16_t kHold = -1, kRest = -2;
};

// The game's loop.
const MusicScore& GameMusic();

// Eight steps a bar; empty with `error` naming the bar and token when the score is bad.
std::vector<MusicStep> ParseScore(const MusicScore& score, std::string& error);

}  // namespace sky
