// The sound of one moment of play, as the scene data tunes it: the mixer's name for the effect,
// its loudness and how far its pitch and level may wander from one start to the next. Components
// hold one per moment and play it by name, so a crowd calling it every frame builds no text; a
// name the mixer does not have is a load error at its field.
#pragma once

#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/sound_name.h"
#include "engine/data/fields.h"

namespace sky {

// Written `SoundCue shot{{"shot"}}`: the inner braces are the name's own, which clang asks for.
struct SoundCue {
  SoundName name;             // empty: the moment stays silent
  float volume = 1;           // 0..1
  float pitchVariation = 0;   // ±share of the pitch (at most 0.5), drawn by the audio's generator
  float volumeVariation = 0;  // share the level may drop per start (0.3: 70% to 100% of volume)
  // Not data: the name's id, looked up on the first start (the name was checked against the
  // table when the data loaded) and again only if code has renamed the cue since.
  mutable SoundId playId = {};

  void Reflect(Fields& f);
  // Asks `from`'s audio to play it, panned to where `from`'s object is on the screen; false when
  // it is silent, unknown or capped this frame.
  bool Play(const Component& from) const;
  // The same in the middle of the stereo field: for screen sounds (buttons, panels), whose
  // objects have no place in the world.
  bool PlayCentred(const Component& from) const;
  friend bool operator==(const SoundCue& a, const SoundCue& b) {
    return a.name == b.name && a.volume == b.volume && a.pitchVariation == b.pitchVariation &&
           a.volumeVariation == b.volumeVariation;
  }

 private:
  bool PlayAt(const Component& from, float pan) const;
};

}  // namespace sky
