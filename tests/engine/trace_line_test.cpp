// A game component's own trace lines: each kind of value keeps its JSON type, the line carries
// the frame stamp, and without a trace the call is a no-op.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/trace.h"
#include "engine/world.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class Tracer : public Component {};

TEST(TraceLine, ValuesKeepTheirTypesAndTheLineItsStamp) {
  const fs::path dir =
      fs::temp_directory_path() / ("skydrop-traceline-" + std::to_string(getpid()));
  const std::string path = (dir / "trace.jsonl").string();
  std::string error;
  std::unique_ptr<Trace> trace = Trace::Open(path, error);
  ASSERT_TRUE(trace) << error;
  {
    World world;
    Tracer& tracer = world.Scene().CreateObject("T").AddComponent<Tracer>();
    tracer.TraceLine("quiet", {{"count", 1}});  // no trace yet: nothing, and no failure
    world.SetTrace(trace.get());
    world.Step(0.5f);
    const std::string name = "Multiply";
    tracer.TraceLine("gate", {{"function", name},
                              {"value", int32_t{-3}},
                              {"big", int64_t{1} << 40},
                              {"share", 0.25},
                              {"landed", false},
                              {"label", "x"},
                              {"kind", "clash"}});
    world.SetTrace(nullptr);
  }
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  fs::remove_all(dir);
  ASSERT_EQ(lines.size(), 1u);
  const nlohmann::json& line = lines[0];
  EXPECT_EQ(line["kind"], "gate");
  EXPECT_TRUE(line.contains("frame") && line.contains("t"));
  EXPECT_EQ(line["function"], "Multiply");
  EXPECT_EQ(line["value"], -3);
  EXPECT_EQ(line["big"], int64_t{1} << 40);
  EXPECT_EQ(line["share"], 0.25);
  EXPECT_TRUE(line["landed"].is_boolean());
  EXPECT_EQ(line["landed"], false);
  EXPECT_EQ(line["label"], "x");
  EXPECT_EQ(line["_kind"], "clash");
}

}  // namespace
}  // namespace sky
