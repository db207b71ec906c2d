// The sound of one moment of play, as the scene data tunes it: the mixer's name for the effect,
// its loudness and how far its pitch may wander. Components hold one per moment and play it by
// name, so a crowd calling it every frame builds no text.
#pragma once

#include <string>

#include "platform/data/fields.h"

namespace sky {

struct SoundCue {
  std::string name;          // empty: the moment stays silent
  float volume = 1;          // 0..1
  float pitchVariation = 0;  // ±share of the pitch, drawn by the mixer's own generator

  void Reflect(Fields& f);
  // Asks `from`'s audio to play it; false when it is silent, unknown or capped this frame.
  bool Play(const Component& from) const;
  friend bool operator==(const SoundCue&, const SoundCue&) = default;
};

}  // namespace sky
