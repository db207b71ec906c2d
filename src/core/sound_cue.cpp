#include "core/sound_cue.h"

#include "platform/audio/audio.h"
#include "platform/data/field_limits.h"
#include "platform/scene/component.h"

namespace sky {

void SoundCue::Reflect(Fields& f) {
  f("name", name);
  f("volume", volume, Range(0, 1));
  f("pitchVariation", pitchVariation, Range(0, 0.5));
}

bool SoundCue::Play(const Component& from) const {
  if (name.Empty()) return false;
  return from.Audio().Play(name.name, volume, pitchVariation);
}

}  // namespace sky
