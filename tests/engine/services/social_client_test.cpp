// The stand-in clients: when initialisation completes, and what each call records.
#include "engine/services/social_client.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/analytics_client.h"
#include "engine/services/settings_store.h"
#include "engine/services/trace.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

TEST(SocialClientTest, InitCompletesOnALaterFrameAsTheOutcomeSays) {
  struct Case {
    SocialClient::InitOutcome outcome;
    int completions;
    bool initialized;
  };
  using O = SocialClient::InitOutcome;
  for (const Case c :
       {Case{O::Succeed, 1, true}, Case{O::Fail, 1, false}, Case{O::Never, 0, false}}) {
    World world;
    world.Social().SetInitOutcome(c.outcome);
    int completions = 0;
    world.Social().Init([&] { ++completions; });
    EXPECT_EQ(completions, 0);  // never inside the call
    for (int i = 0; i < 5; ++i) world.Step(kDt);
    EXPECT_EQ(completions, c.completions);
    EXPECT_EQ(world.Social().IsInitialized(), c.initialized);
  }
}

TEST(SocialClientTest, CallsGoToTheTraceAndTheOutboxWithParametersInOrder) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "skydrop_social_client_test.jsonl").string();
  std::string error;
  std::unique_ptr<Trace> trace = Trace::Open(path, error);
  ASSERT_TRUE(trace) << error;
  {
    World world;
    world.SetTrace(trace.get());
    world.Social().LogAppEvent("level_passed",
                               {{"zeta", std::string("7")}, {"alpha", 1}, {"mid", 2.5}});
    world.Reports().AddProgressionEvent(ProgressionStatus::Complete, "7");
    world.Reports().AddDesignEvent("Session:Level_1:State_x", 3.5f);
    const nlohmann::json expected = nlohmann::json::parse(R"([
      {"name": "level_passed", "params": [["zeta", "7"], ["alpha", 1], ["mid", 2.5]]},
      {"type": "progression", "status": "complete", "value": "7"},
      {"type": "design", "id": "Session:Level_1:State_x", "value": 3.5}])");
    const auto outbox = world.Settings().ReadOutbox();
    ASSERT_EQ(outbox.size(), 3u);
    EXPECT_EQ(outbox[0].first, "social");
    EXPECT_EQ(outbox[1].first, "analytics");
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(nlohmann::json::parse(outbox[i].second), expected[i]);
  }
  trace.reset();
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  std::filesystem::remove(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["kind"], "social");
  EXPECT_EQ(lines[0]["params"][0], nlohmann::json::parse(R"(["zeta", "7"])"));
  EXPECT_EQ(lines[1]["kind"], "analytics");
  EXPECT_EQ(lines[2]["id"], "Session:Level_1:State_x");
}

}  // namespace
}  // namespace sky
