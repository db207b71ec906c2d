// A 16-bit stereo PCM WAV file written as the mix comes: the sizes in its header are set when
// it is closed, so a file left by a crashed run is short but says so nowhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace sky {

class WavFile {
 public:
  // Null with `error` filled when the file cannot be created.
  static std::unique_ptr<WavFile> Open(const std::string& path, int sampleRate, std::string& error);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Interleaved stereo in -1..1 (beyond is clamped); false once a write has failed.
  bool Write(const float* stereo, int frames);
  // Sets the header's sizes and closes; false with `error` when anything was lost.
  bool Close(std::string& error);
  int64_t Frames() const { return frames_; }

 private:
  WavFile() = default;
  bool WriteHeader();

  std::FILE* file_ = nullptr;
  std::string path_;
  int rate_ = 0;
  int64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace sky
