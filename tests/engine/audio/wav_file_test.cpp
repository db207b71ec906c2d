// WAV output: a header a player reads (sizes set on close), samples rounded and clamped to
// 16 bits, and failures reported rather than passed off as a file.
#include "engine/audio/wav_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/temp_dir.h"

namespace sky {
namespace {

uint32_t Read32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

int16_t Read16(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

TEST(WavFileTest, WritesAHeaderAndClampedSixteenBitSamples) {
  testing_support::TempDir dir("wav");
  const std::string path = (dir / "mix.wav").string();
  std::string error;
  auto wav = WavFile::Open(path, 44100, error);
  ASSERT_TRUE(wav) << error;
  const float nan = std::nanf("");
  const float samples[] = {0, 1, -1, 0.5f, 2, -3, nan, 1e-6f};
  ASSERT_TRUE(wav->Write(samples, 2));
  ASSERT_TRUE(wav->Write(samples + 4, 2));
  EXPECT_EQ(wav->Frames(), 4);
  ASSERT_TRUE(wav->Close(error)) << error;

  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(b.size(), 44u + 16);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(Read32(b, 4), 36u + 16);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Read16(b, 22), 2);           // channels
  EXPECT_EQ(Read32(b, 24), 44100u);      // rate
  EXPECT_EQ(Read32(b, 28), 44100u * 4);  // bytes a second
  EXPECT_EQ(Read16(b, 34), 16);          // bits
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(Read32(b, 40), 16u);
  const int16_t expected[] = {0, 32767, -32767, 16384, 32767, -32767, 0, 0};
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(Read16(b, 44 + 2 * i), expected[i]) << "sample " << i;
}

TEST(WavFileTest, AFileThatCannotBeMadeIsAnError) {
  testing_support::TempDir dir("wav");
  std::string error;
  EXPECT_FALSE(WavFile::Open((dir / "no/such/folder/mix.wav").string(), 48000, error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_NE(error.find("mix.wav"), std::string::npos) << error;
}

TEST(WavFileTest, AFullDiskIsReportedOnWriteAndClose) {
  std::string error;
  auto wav = WavFile::Open("/dev/full", 48000, error);
  if (!wav) GTEST_SKIP() << "no /dev/full here: " << error;
  std::vector<float> second(2 * 48000, 0.25f);
  bool wrote = true;
  for (int i = 0; i < 4 && wrote; ++i) wrote = wav->Write(second.data(), 48000);
  const bool closed = wav->Close(error);
  EXPECT_FALSE(wrote && closed);
  EXPECT_FALSE(closed);
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

}  // namespace
}  // namespace sky
