// The SDL audio device, pulling the mix from the mixer in its own callback. In a browser the
// page's audio starts suspended; the device resumes it on the first touch, click or key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sky {

class Mixer;

class AudioDevice {
 public:
  // Null with `error` filled when no device can be opened.
  static std::unique_ptr<AudioDevice> Open(std::string& error);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  int SampleRate() const { return rate_; }
  // Starts the callback on `mixer`, which must outlive the device (or the next Start).
  void Start(Mixer& mixer);
  // A paused device pulls nothing and plays silence; the mix resumes where it stopped.
  void SetPaused(bool paused);

 private:
  AudioDevice() = default;
  static void Pull(void* device, uint8_t* stream, int bytes);
  uint32_t id_ = 0;
  int rate_ = 0;
  Mixer* mixer_ = nullptr;
};

}  // namespace sky
