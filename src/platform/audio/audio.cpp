#include "platform/audio/audio.h"

#include <algorithm>

namespace sky {

Audio::Audio(uint64_t /*seed*/) {}
Audio::~Audio() = default;

bool Audio::Play(std::string_view name, float /*volume*/, float /*pitchVariation*/) {
  if (observer_) observer_(name);
  return true;
}

bool Audio::Has(std::string_view /*name*/) const {
  return true;
}

void Audio::StartMusic() {
  musicPlaying_ = true;
}

void Audio::StopMusic() {
  musicPlaying_ = false;
}

void Audio::SetVolume(AudioBus bus, float volume) {
  volumes_[static_cast<int>(bus)] = std::clamp(volume, 0.f, 1.f);
}

float Audio::Volume(AudioBus bus) const {
  return volumes_[static_cast<int>(bus)];
}

void Audio::EndFrame(float /*dt*/) {}

}  // namespace sky
