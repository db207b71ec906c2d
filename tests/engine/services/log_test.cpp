#include "engine/services/log.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(LogTest, ListenersGetEachLineWithItsLevel) {
  Log log;
  log.SetQuiet(true);
  CapturedLog captured(log);
  log.Info("starting");
  log.Warn("slow frame: 41 ms");
  log.Error("no audio device");

  ASSERT_EQ(captured.lines.size(), 3u);
  EXPECT_EQ(captured.lines[0].level, LogLevel::Info);
  EXPECT_EQ(captured.lines[0].text, "starting");
  EXPECT_EQ(captured.lines[1].level, LogLevel::Warning);
  EXPECT_EQ(captured.lines[1].text, "slow frame: 41 ms");
  EXPECT_EQ(captured.lines[2].level, LogLevel::Error);
  EXPECT_EQ(captured.lines[2].text, "no audio device");
}

TEST(LogTest, RemovedListenerHearsNothingAndInstancesAreIndependent) {
  Log a;
  Log b;
  a.SetQuiet(true);
  b.SetQuiet(true);
  int heard = 0;
  const int id = a.AddListener([&](LogLevel, std::string_view) { ++heard; });
  CapturedLog onB(b);

  a.Info("one");
  a.RemoveListener(id);
  a.Info("two");
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(onB.lines.empty());
}

TEST(LogTest, QuietMutesStderrOnly) {
  Log log;
  CapturedLog captured(log);

  testing::internal::CaptureStderr();
  log.Warn("audible line");
  log.SetQuiet(true);
  log.Warn("muted line");
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_NE(err.find("audible line"), std::string::npos);
  EXPECT_EQ(err.find("muted line"), std::string::npos);
  EXPECT_EQ(captured.Count(LogLevel::Warning), 2);
}

}  // namespace
}  // namespace sky
