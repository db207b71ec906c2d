#include "engine/services/trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace sky {
namespace {

namespace fs = std::filesystem;

class TraceTest : public testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Lines() const {
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir_ = fs::temp_directory_path() / ("skydrop-trace-" + std::to_string(getpid()));
  std::string path_ = (dir_ / "runs" / "trace.jsonl").string();
};

std::vector<std::string> Keys(const std::string& line) {
  const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(line);
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  return keys;
}

TEST_F(TraceTest, LinesAreFlushedAndParseBackWithStampFirst) {
  std::string error;
  std::unique_ptr<Trace> trace = Trace::Open(path_, error);
  ASSERT_TRUE(trace) << error;

  trace->SetClock(12, 0.2);
  trace->Record("setting", {{"value", 3}, {"key", "volume"}});
  trace->SetClock(13, 0.25);
  trace->Record("spawn");
  trace->Record("clash", {{"frame", 99}, {"kind", "x"}});
  trace->Record("score", 7);

  // Read while the trace is still open: a killed process must leave these lines behind.
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  const nlohmann::json first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["frame"], 12);
  EXPECT_EQ(first["t"], 0.2);
  EXPECT_EQ(first["kind"], "setting");
  EXPECT_EQ(first["key"], "volume");
  EXPECT_EQ(first["value"], 3);
  EXPECT_EQ(Keys(lines[0]), (std::vector<std::string>{"frame", "t", "kind", "key", "value"}));
  EXPECT_EQ(Keys(lines[1]), (std::vector<std::string>{"frame", "t", "kind"}));

  const nlohmann::json clash = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(clash["frame"], 13);
  EXPECT_EQ(clash["kind"], "clash");
  EXPECT_EQ(clash["_frame"], 99);
  EXPECT_EQ(clash["_kind"], "x");
  EXPECT_EQ(nlohmann::json::parse(lines[3])["value"], 7);
  EXPECT_FALSE(trace->Failed());
}

TEST_F(TraceTest, OpenFailureIsReported) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  std::string error;
  EXPECT_FALSE(Trace::Open((dir_ / "file" / "trace.jsonl").string(), error));
  EXPECT_NE(error.find("trace.jsonl"), std::string::npos) << error;
}

TEST_F(TraceTest, ATargetThatTakesNoWritesIsRefusedAtOpen) {
  std::string error;
  EXPECT_FALSE(Trace::Open("/dev/full", error));
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

// A pipe whose reader goes away mid-run: the lines before stay whole, the failure is kept once
// with its first cause.
TEST_F(TraceTest, AWriteFailureLaterInTheRunIsKeptAndEndsTheTrace) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
  std::string error;
  std::unique_ptr<Trace> trace = Trace::Open("/dev/fd/" + std::to_string(fds[1]), error);
  ::close(fds[1]);
  ASSERT_TRUE(trace) << error;

  trace->Record("first");
  EXPECT_FALSE(trace->Failed());
  EXPECT_EQ(trace->Error(), "");
  char buffer[256] = {};
  const ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(nlohmann::json::parse(std::string(buffer, n))["kind"], "first");

  ::close(fds[0]);
  trace->Record("second");
  EXPECT_TRUE(trace->Failed());
  const std::string firstError = trace->Error();
  EXPECT_NE(firstError.find("/dev/fd/"), std::string::npos) << firstError;
  EXPECT_NE(firstError.find(std::strerror(EPIPE)), std::string::npos) << firstError;
  trace->Record("third");
  EXPECT_EQ(trace->Error(), firstError);
  trace.reset();
  std::signal(SIGPIPE, oldPipe);
}

}  // namespace
}  // namespace sky
