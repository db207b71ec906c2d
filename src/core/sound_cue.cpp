#include "core/sound_cue.h"

#include "engine/audio/audio.h"
#include "engine/camera/cameras.h"
#include "engine/data/field_limits.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/services/input.h"

namespace sky {

void SoundCue::Reflect(Fields& f) {
  f("name", name);
  f("volume", volume, Range(0, 1));
  f("pitchVariation", pitchVariation, Range(0, 0.5));
  f("volumeVariation", volumeVariation, Range(0, 1));
}

bool SoundCue::Play(const Component& from) const {
  if (name.Empty()) return false;
  const glm::ivec2 screen = from.Input().ScreenSize();
  const float aspect =
      screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : 1.f;
  return PlayAt(from, from.Cameras().View().ScreenPan(from.Object().Position(), aspect));
}

bool SoundCue::PlayCentred(const Component& from) const {
  if (name.Empty()) return false;
  return PlayAt(from, 0);
}

bool SoundCue::PlayAt(const Component& from, float pan) const {
  if (Audio::NameOf(playId) != name.name) playId = Audio::Find(name.name);
  return from.Audio().Play(playId, SoundParams{volume, pitchVariation, volumeVariation, pan});
}

}  // namespace sky
