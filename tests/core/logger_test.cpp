// The game's logger: each message is a line of the engine log of the object's world and a "log"
// trace line with its exact text and level; a message with no object goes to the log made last.
#include "core/logger.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/mono_singleton.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/log.h"
#include "engine/services/trace.h"
#include "engine/world.h"
#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

class Rig : public MonoSingleton<Rig> {};

struct Line {
  std::string text, level;
  friend bool operator==(const Line&, const Line&) = default;
};

std::vector<Line> LogLines(const std::string& path) {
  std::vector<Line> out;
  for (const nlohmann::json& line : testing_support::ReadTraceFile(path)) {
    if (!line.is_object() || line.value("kind", "") != "log") continue;
    out.push_back({line.value("text", ""), line.value("level", "")});
  }
  return out;
}

TEST(LoggerTest, MessagesReachTheirWorldsLogAndTraceAtTheirLevel) {
  testing_support::TempDir dir("skydrop-logger");
  const std::string path = (dir / "trace.jsonl").string();
  std::string error;
  std::unique_ptr<Trace> trace = Trace::Open(path, error);
  ASSERT_TRUE(trace) << error;

  struct Case {
    const char* text;
    Logger::LogLevel level;
    LogLevel engineLevel;
    const char* traced;
  };
  const Case cases[] = {
      {"ally: no platform", Logger::LogLevel::Info, LogLevel::Info, "info"},
      {"pool: exhausted", Logger::LogLevel::Warning, LogLevel::Warning, "warning"},
      {"level: nothing to lay out", Logger::LogLevel::Error, LogLevel::Error, "error"},
  };
  std::vector<Line> expected;
  {
    World traced;
    traced.SetTrace(trace.get());
    CapturedLog tracedLog(traced.Log());
    SceneObject& object = traced.Scene().CreateObject("Object");
    // Made later, so it is where messages without an object go.
    World latest;
    CapturedLog latestLog(latest.Log());

    for (const Case& c : cases) {
      Logger::Log(c.text, c.level, &object);
      EXPECT_EQ(tracedLog.Count(c.engineLevel, c.text), 1) << c.text;
      expected.push_back({c.text, c.traced});
    }
    EXPECT_TRUE(latestLog.lines.empty()) << "a message with an object goes to that object's world";

    Logger::Log("no object at hand", Logger::LogLevel::Warning);
    EXPECT_EQ(latestLog.Count(LogLevel::Warning, "no object at hand"), 1);
    EXPECT_EQ(tracedLog.Count(LogLevel::Warning, "no object at hand"), 0);

    // A duplicate singleton's warning, as the game gives it.
    {
      Scene::CreationBatch batch(traced.Scene());
      traced.Scene().CreateObject("Rig").AddComponent<Rig>();
      traced.Scene().CreateObject("Rig (1)").AddComponent<Rig>();
    }
    expected.push_back({"Duplicate singleton found for Rig. Destroying this: Rig (1)", "warning"});
    traced.Step(1.f / 60);
    traced.SetTrace(nullptr);
  }
  EXPECT_EQ(LogLines(path), expected);
}

TEST(LoggerTest, AMessageWithNoContextGoesToTheNewestLogStillStanding) {
  {
    World older;
    { World newer; }
    EXPECT_EQ(Log::Latest(), &older.Log()) << "the older world still stands";
  }
  EXPECT_EQ(Log::Latest(), nullptr);
  Logger::Log("nobody hears this", Logger::LogLevel::Error);
}

}  // namespace
}  // namespace sky
