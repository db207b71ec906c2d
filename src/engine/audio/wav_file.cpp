#include "engine/audio/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace sky {

namespace {

void Put16(unsigned char*& p, uint32_t v) {
  *p++ = static_cast<unsigned char>(v);
  *p++ = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char*& p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p, v >> 16);
}

// The largest data chunk a WAV header can state.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFll - 36;

}  // namespace

std::unique_ptr<WavFile> WavFile::Open(const std::string& path, int sampleRate,
                                       std::string& error) {
  std::unique_ptr<WavFile> w(new WavFile());
  w->path_ = path;
  w->rate_ = sampleRate;
  w->file_ = std::fopen(path.c_str(), "wb");
  if (!w->file_) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (!w->WriteHeader()) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return w;
}

WavFile::~WavFile() {
  if (file_) std::fclose(file_);
}

bool WavFile::WriteHeader() {
  const int64_t bytes = std::min(frames_ * 4, kMaxDataBytes);
  unsigned char header[44];
  unsigned char* p = header;
  std::memcpy(p, "RIFF", 4), p += 4;
  Put32(p, static_cast<uint32_t>(36 + bytes));
  std::memcpy(p, "WAVEfmt ", 8), p += 8;
  Put32(p, 16);
  Put16(p, 1);  // PCM
  Put16(p, 2);
  Put32(p, static_cast<uint32_t>(rate_));
  Put32(p, static_cast<uint32_t>(rate_) * 4);
  Put16(p, 4);
  Put16(p, 16);
  std::memcpy(p, "data", 4), p += 4;
  Put32(p, static_cast<uint32_t>(bytes));
  return std::fwrite(header, 1, sizeof header, file_) == sizeof header;
}

bool WavFile::Write(const float* stereo, int frames) {
  if (failed_ || !file_) return false;
  if ((frames_ + frames) * 4 > kMaxDataBytes) {
    failed_ = true;
    return false;
  }
  unsigned char chunk[1024 * 4];
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, 1024);
    unsigned char* p = chunk;
    for (int i = 0; i < 2 * n; ++i) {
      const float x = stereo[2 * done + i];
      const float v = std::isnan(x) ? 0.f : std::clamp(x, -1.f, 1.f);
      Put16(p, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(v * 32767.f))));
    }
    if (std::fwrite(chunk, 4, static_cast<size_t>(n), file_) != static_cast<size_t>(n)) {
      failed_ = true;
      return false;
    }
    done += n;
  }
  frames_ += frames;
  return true;
}

bool WavFile::Close(std::string& error) {
  if (!file_) return !failed_;
  bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && WriteHeader();
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) error = "cannot write " + path_ + (failed_ ? " (the mix was cut short)" : "");
  failed_ = failed_ || !ok;
  return ok;
}

}  // namespace sky
