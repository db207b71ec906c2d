#include "engine/audio/music_score.h"

#include <sstream>

namespace sky {

namespace {

// "C4" is MIDI 60; sharps only, which is all the score needs.
bool ParseNote(const std::string& token, int16_t& note) {
  static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (token.size() < 2 || token.size() > 3 || token[0] < 'A' || token[0] > 'G') return false;
  int semitone = kSemitones[token[0] - 'A'];
  size_t i = 1;
  if (token[i] == '#') ++semitone, ++i;
  if (i + 1 != token.size() || token[i] < '0' || token[i] > '8') return false;
  note = static_cast<int16_t>(12 * (token[i] - '0' + 1) + semitone);
  return true;
}

bool ParseLine(const std::string& line, const char* part, size_t bar, std::vector<MusicStep>& steps,
               int16_t MusicStep::*field, std::string& error) {
  std::istringstream in(line);
  std::string token;
  size_t i = 0;
  const std::string where = std::string(part) + " bar " + std::to_string(bar + 1);
  for (; in >> token; ++i) {
    if (i == 8) {
      error = where + ": expected 8 eighth notes, found more";
      return false;
    }
    int16_t value = MusicStep::kRest;
    if (token == "-") {
      value = MusicStep::kHold;
    } else if (token != "." && !ParseNote(token, value)) {
      error = where + ": expected a note such as A4 or G#2, '-' or '.', found \"" + token + "\"";
      return false;
    }
    steps[bar * 8 + i].*field = value;
  }
  if (i != 8) {
    error = where + ": expected 8 eighth notes, found " + std::to_string(i);
    return false;
  }
  return true;
}

}  // namespace

const MusicScore& GameMusic() {
  // A minor, four phrases of four bars: Am F C G | Am F C E | F G Em Am | Dm G C E.
  static const MusicScore score{
      118,
      {"A4 - C5 - E5 - D5 C5", "A4 - - - F4 - . .", "G4 - C5 - E5 - G5 -", "F5 E5 D5 - B4 - . .",
       "E5 - - C5 A4 - C5 -", "F5 - E5 - C5 - A4 -", "G4 - E5 - D5 - C5 -", "B4 - - - G#4 - . .",
       "C5 - A4 - C5 - F5 -", "D5 - B4 - D5 - G5 -", "E5 - G5 - B5 - G5 E5", "A5 - - - E5 - . .",
       "D5 - F5 - A5 - F5 D5", "B4 - D5 - G5 - F5 -", "E5 - G5 - C6 - G5 E5",
       "G#5 - - - E5 - B4 -"},
      {"A2 - A2 - A2 . E2 G2", "F2 - F2 - F2 . C3 A2", "C3 - C3 - C3 . G2 E2",
       "G2 - G2 - G2 . D3 B2", "A2 - A2 - A2 . E2 G2", "F2 - F2 - F2 . C3 A2",
       "C3 - C3 - C3 . G2 E2", "E2 - E2 - E2 . B2 G#2", "F2 . F2 . F2 A2 C3 A2",
       "G2 . G2 . G2 B2 D3 B2", "E2 . E2 . E2 G2 B2 G2", "A2 . A2 . A2 C3 E3 C3",
       "D2 - D2 - D2 . A2 F2", "G2 - G2 - G2 . D3 B2", "C3 - C3 - C3 . G2 E2",
       "E2 - E2 - E2 B2 G#2 E2"},
      {"k.h.k.h.", "k.h.k.h.", "k.h.k.h.", "k.h.khhh", "khshkhsh", "khshkhsh", "khshkhsh",
       "khshksss", "xhshxhsh", "xhshxhsh", "xhshxhsh", "xhshkhss", "khshkhsh", "khshkhsh",
       "khshkhsh", "khshssss"}};
  return score;
}

std::vector<MusicStep> ParseScore(const MusicScore& score, std::string& error) {
  const size_t bars = score.lead.size();
  if (bars == 0 || score.bass.size() != bars || score.drums.size() != bars) {
    error = "the lead, the bass and the drums need the same number of bars, at least one";
    return {};
  }
  if (!(score.bpm >= 40 && score.bpm <= 240)) {
    error = "bpm: expected a tempo from 40 to 240, found " + std::to_string(score.bpm);
    return {};
  }
  std::vector<MusicStep> steps(bars * 8);
  for (size_t bar = 0; bar < bars; ++bar) {
    if (!ParseLine(score.lead[bar], "lead", bar, steps, &MusicStep::lead, error) ||
        !ParseLine(score.bass[bar], "bass", bar, steps, &MusicStep::bass, error))
      return {};
    const std::string& d = score.drums[bar];
    if (d.size() != 8) {
      error = "drums bar " + std::to_string(bar + 1) + ": expected 8 characters";
      return {};
    }
    for (size_t i = 0; i < 8; ++i) {
      uint8_t hit = 0;
      switch (d[i]) {
        case 'k':
          hit = kKick;
          break;
        case 's':
          hit = kSnare;
          break;
        case 'h':
          hit = kHat;
          break;
        case 'x':
          hit = kKick | kHat;
          break;
        case '.':
          break;
        default:
          error = "drums bar " + std::to_string(bar + 1) + ": expected k, s, h, x or ., found \"" +
                  d.substr(i, 1) + "\"";
          return {};
      }
      steps[bar * 8 + i].drums = hit;
    }
  }
  return steps;
}

}  // namespace sky
