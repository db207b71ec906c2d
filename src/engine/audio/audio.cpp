#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_score.h"
#include "engine/audio/sound_table.h"

namespace sky {

namespace {

constexpr int kSinkBlock = 1024;

float Unit(float v) {
  return v > 0 ? std::min(v, 1.f) : 0.f;  // NaN is 0
}

}  // namespace

Audio::Audio(uint64_t seed) : started_(SoundTable().size(), 0), random_(seed ^ 0x5DEECE66Dull) {
  uint16_t next = 0;
  for (const SoundDef& s : SoundTable()) {
    firstRender_.push_back(next);
    next = static_cast<uint16_t>(next + s.variants);
  }
}

Audio::~Audio() {
  CloseOutput();
}

// splitmix64, 24 bits, so the value is exact in a float.
float Audio::NextUnit() {
  uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) * (1.f / 16777216.f);
}

SoundId Audio::Find(std::string_view name) {
  const int index = FindSound(name);
  return index < 0 ? SoundId{} : SoundId{static_cast<uint32_t>(index), 1};
}

std::string_view Audio::NameOf(SoundId sound) {
  if (sound.generation != 1 || sound.index >= SoundTable().size()) return {};
  return SoundTable()[sound.index].name;
}

bool Audio::Play(SoundId sound, const SoundParams& params) {
  if (NameOf(sound).empty()) return false;
  if (startedAll_ >= kMaxStartsPerFrame) return false;
  const size_t index = sound.index;
  const SoundDef& def = SoundTable()[index];
  const std::string_view name = def.name;
  uint8_t& started = started_[index];
  if (started >= def.maxPerFrame) return false;
  ++started;
  ++startedAll_;
  SoundStart start{name, Unit(params.volume), 1, 0};
  // Draws in a fixed order (pitch, level, render), each only where there is a choice, so the
  // same calls draw the same numbers.
  const float pitchVariation = Unit(params.pitchVariation * 2) / 2;  // 0 to 0.5
  if (pitchVariation > 0) start.pitch += pitchVariation * (2 * NextUnit() - 1);
  const float volumeVariation = Unit(params.volumeVariation);
  if (volumeVariation > 0) start.gain *= 1 - volumeVariation * NextUnit();
  start.pan = params.pan == params.pan ? std::clamp(params.pan, -1.f, 1.f) : 0.f;  // NaN centres
  int variant = 0;  // of the effect's renders
  if (def.variants > 1)
    variant =
        std::min(static_cast<int>(NextUnit() * static_cast<float>(def.variants)), def.variants - 1);
  const auto render = static_cast<uint16_t>(firstRender_[index] + variant);
  // A full ring means the device has stopped pulling; the start is dropped, never waited on.
  if (mixer_) mixer_->Play({render, start.gain, start.pitch, start.pan, clock_});
  if (observer_) observer_(start);
  return true;
}

bool Audio::Has(std::string_view name) const {
  return FindSound(name) >= 0;
}

void Audio::StartMusic() {
  musicPlaying_ = true;
  if (mixer_) mixer_->SetMusic(true);
}

void Audio::StopMusic() {
  musicPlaying_ = false;
  if (mixer_) mixer_->SetMusic(false);
}

void Audio::SetVolume(AudioBus bus, float volume) {
  const auto b = static_cast<size_t>(bus);
  if (b >= volumes_.size()) return;
  volumes_[b] = Unit(volume);
  if (mixer_) mixer_->SetBus(static_cast<int>(b), volumes_[b]);
}

float Audio::Volume(AudioBus bus) const {
  const auto b = static_cast<size_t>(bus);
  return b < volumes_.size() ? volumes_[b] : 0.f;
}

void Audio::SetMuted(bool muted) {
  muted_ = muted;
  if (mixer_) mixer_->SetMuted(muted);
}

void Audio::EndFrame(float dt) {
  std::fill(started_.begin(), started_.end(), 0);
  startedAll_ = 0;
  if (!(dt > 0)) return;
  clock_ += dt;
  if (mixer_) mixer_->SetClock(clock_);
  if (!sink_ || !mixer_) return;
  sinkSeconds_ += dt;
  const auto owed = std::llround(sinkSeconds_ * mixer_->OutputRate()) - sinkFrames_;
  for (int64_t done = 0; done < owed;) {
    const int n = static_cast<int>(std::min<int64_t>(owed - done, kSinkBlock));
    mixer_->Render(sinkBlock_.data(), n);
    done += n;
    sinkFrames_ += n;
    if (!sink_(sinkBlock_.data(), n)) {
      sink_ = nullptr;
      return;
    }
  }
}

void Audio::MakeMixer(int outputRate) {
  std::vector<std::vector<float>> sounds;
  for (const SoundDef& s : SoundTable())
    for (int v = 0; v < s.variants; ++v) sounds.push_back(RenderSound(s, kSampleRate, v));
  std::string error;
  std::vector<MusicStep> steps = ParseScore(GameMusic(), error);
  mixer_ = std::make_unique<Mixer>(std::move(sounds), kSampleRate, outputRate,
                                   MusicPlayer(std::move(steps), GameMusic().bpm, outputRate));
  // The state set before there was a mixer.
  for (size_t b = 0; b < volumes_.size(); ++b) mixer_->SetBus(static_cast<int>(b), volumes_[b]);
  mixer_->SetMuted(muted_);
  mixer_->SetMusic(musicPlaying_);
  mixer_->SetClock(clock_);
}

bool Audio::OpenDevice(std::string& error) {
  CloseOutput();
  device_ = AudioDevice::Open(error);
  if (!device_) return false;
  MakeMixer(device_->SampleRate());
  device_->Start(*mixer_);
  return true;
}

void Audio::SetDevicePaused(bool paused) {
  if (device_) device_->SetPaused(paused);
}

void Audio::RenderInto(Sink sink, int sampleRate) {
  CloseOutput();
  MakeMixer(std::clamp(sampleRate, 8000, 192000));
  sinkBlock_.assign(2 * kSinkBlock, 0.f);
  sinkSeconds_ = 0;
  sinkFrames_ = 0;
  sink_ = std::move(sink);
}

void Audio::CloseOutput() {
  device_.reset();
  sink_ = nullptr;
  mixer_.reset();
}

}  // namespace sky
