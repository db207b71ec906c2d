// Boot sequence, resume handling and the reports sent to the two outside services.
#include "flow/analytics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/services/social_client.h"
#include "support/flow_fixture.h"

namespace sky {
namespace {

using test::AnalyticsLines;
using test::FlowBuild;
using test::kDt;
using test::Outbox;
using Outcome = SocialClient::InitOutcome;

// Checks the boot and its reports by what they leave behind: the active scene, the log lines and
// the outbox payloads. Boot tests set the scene source, the social client and the stored settings
// first, then load scene 0 and step frames until a stage opens. Report tests skip the boot and put
// the component straight into the scene, or leave it out. Analytics::instance is static, so each
// case gets a World of its own. A CapturedLog is created at the point from which lines should
// count, which keeps earlier ones out of the comparison.
struct BootCase {
  const char* name;
  Outcome outcome;
  bool alreadyInitialized;
  std::vector<std::string> lines;
  // Names of the "social" payloads in sending order. A client that is already up gets no sdk.init,
  // but the other two calls still follow, as they do after a failed init.
  std::vector<std::string> socialCalls;
};

TEST(AnalyticsTest, BootStartsTheGameAQuarterSecondAfterSocialInitEnds) {
  const std::vector<BootCase> cases = {
      {"ok",
       Outcome::Succeed,
       false,
       {"(Analytics) Begin SDK init.", "(Analytics) Begin game."},
       {"sdk.init", "sdk.set_advertiser_tracking_enabled", "sdk.activate_app"}},
      {"failed",
       Outcome::Fail,
       false,
       {"(Analytics) Begin SDK init.", "(Analytics) Facebook init failed!",
        "(Analytics) Begin game."},
       {"sdk.init", "sdk.set_advertiser_tracking_enabled", "sdk.activate_app"}},
      {"already initialised",
       Outcome::Succeed,
       true,
       {"(Analytics) Begin SDK init.", "(Analytics) Facebook is already initialized.",
        "(Analytics) Begin game."},
       {"sdk.set_advertiser_tracking_enabled", "sdk.activate_app"}},
  };
  for (const BootCase& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    FlowBuild build(4);
    world.Scenes().SetSource(&build);
    world.Social().SetInitOutcome(c.outcome);
    world.Social().SetInitialized(c.alreadyInitialized);
    // Must exist before the load, or the "Begin SDK init." line could be missed.
    CapturedLog log(world.Log());
    ASSERT_TRUE(world.Scenes().LoadNow(0));
    Analytics* analytics = Analytics::instance.Get();
    ASSERT_NE(analytics, nullptr);

    // The completion comes on a later frame, except when the client was already up.
    std::optional<double> completedAt;
    // A pending StartGame invoke is the sign that init has ended. Ten frames bound the wait, so a
    // completion that never comes fails the assertion below instead of hanging.
    for (int i = 0; i < 10 && !completedAt; ++i) {
      world.Step(kDt);
      if (analytics->IsInvoking("StartGame")) completedAt = world.Time().Time();
    }
    ASSERT_TRUE(completedAt);
    // The loop has stepped at least once by now and the first step is frame 0, so a count of 0
    // means that init ended within the very first step.
    EXPECT_EQ(world.Time().FrameCount() == 0, c.alreadyInitialized);
    while (world.Scenes().ActiveSceneIndex() == 0 && world.Time().Time() < 2) world.Step(kDt);
    // The load is only seen after a whole step, so the measured wait may run up to one frame over.
    // With kDt at 1/60 the accepted range is about 0.2499 to 0.2668 seconds, where 1e-4 absorbs
    // rounding in the summed frame times.
    const double waited = world.Time().Time() - *completedAt;
    EXPECT_GE(waited, 0.25 - 1e-4);
    EXPECT_LT(waited, 0.25 + kDt + 1e-4);

    EXPECT_EQ(world.Scenes().ActiveSceneIndex(), 1);  // first launch: the scene after the boot
    EXPECT_EQ(Analytics::instance.Get(), analytics);  // survives the load
    EXPECT_EQ(AnalyticsLines(log), c.lines);
    std::vector<std::string> social;
    bool analyticsInit = false;
    for (const auto& [channel, payload] : Outbox(world)) {
      if (channel == "social") social.push_back(payload["name"]);
      // The channel is tested first, so "type" is looked up only in analytics payloads. The
      // payload is const here, and operator[] on a const JSON object requires the key to exist.
      if (channel == "analytics" && payload["type"] == "init") analyticsInit = true;
    }
    EXPECT_EQ(social, c.socialCalls);
    EXPECT_TRUE(analyticsInit);
  }
}

TEST(AnalyticsTest, BootStaysWhenSocialInitNeverCompletes) {
  World world;
  FlowBuild build(4);
  world.Scenes().SetSource(&build);
  world.Social().SetInitOutcome(Outcome::Never);
  CapturedLog log(world.Log());
  ASSERT_TRUE(world.Scenes().LoadNow(0));
  // 300 frames are five seconds, far beyond the quarter-second delay, so this also shows that no
  // timeout starts the game by itself.
  for (int i = 0; i < 300; ++i) world.Step(kDt);
  EXPECT_EQ(world.Scenes().ActiveSceneIndex(), 0);
  EXPECT_FALSE(Analytics::instance.Get()->IsInvoking("StartGame"));
  EXPECT_EQ(AnalyticsLines(log), std::vector<std::string>{"(Analytics) Begin SDK init."});
}

TEST(AnalyticsTest, BootOpensTheStoredStageOrTheFirstWhenItIsNotInTheBuild) {
  struct Case {
    std::optional<int> stored;
    int sceneCount;
    // Valid stages run from 1 to sceneCount - 1: with 6 scenes, 5 is opened but 6 falls back to 1.
    // With a single scene there is no stage to fall back to, so the boot scene, 0, stays active.
    int opened;
    const char* why;  // part of the log line explaining the fallback, or empty
  };
  const std::vector<Case> cases = {
      {std::nullopt, 6, 1, ""},
      {4, 6, 4, ""},
      {5, 6, 5, ""},
      {0, 6, 1, "Stored stage 0 is not a stage of the build (6 scenes); opening stage 1."},
      {-3, 6, 1, "Stored stage -3 is not a stage"},
      {6, 6, 1, "Stored stage 6 is not a stage"},
      {99, 2, 1, "Stored stage 99 is not a stage"},
      {std::nullopt, 1, 0, "Stored stage 1 is not in the build, which has no stage."},
  };
  for (const Case& c : cases) {
    // -999 only labels a missing value in the failure message; it is never stored.
    SCOPED_TRACE(testing::Message()
                 << "stored " << c.stored.value_or(-999) << ", scenes " << c.sceneCount);
    World world;
    FlowBuild build(c.sceneCount);
    world.Scenes().SetSource(&build);
    // Written only when the case has a value, so that the nullopt cases exercise a key that is
    // really absent. It has to be in place before the boot reads it.
    if (c.stored) world.Settings().SetInt(GameManager::lastPlayedStageKey, *c.stored);
    CapturedLog log(world.Log());
    ASSERT_TRUE(world.Scenes().LoadNow(0));
    // Half a second of frames, which covers the init and the quarter-second delay.
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    EXPECT_EQ(world.Scenes().ActiveSceneIndex(), c.opened);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);  // nothing asked for outside the build
    // An empty text means that no fallback is expected, and the check is skipped.
    if (*c.why) {
      EXPECT_EQ(log.Count(LogLevel::Info, std::string("(Analytics) ") + c.why), 1);
    }
  }
}

TEST(AnalyticsTest, ResumeReactivatesTheAppOnlyWhenSocialIsInitialised) {
  for (const Outcome outcome : {Outcome::Succeed, Outcome::Fail}) {
    const bool up = outcome == Outcome::Succeed;
    SCOPED_TRACE(up ? "initialised" : "init failed");
    World world;
    FlowBuild build(3);
    world.Scenes().SetSource(&build);
    world.Social().SetInitOutcome(outcome);
    ASSERT_TRUE(world.Scenes().LoadNow(0));
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    ASSERT_EQ(world.Scenes().ActiveSceneIndex(), 1);
    CapturedLog log(world.Log());
    // The boot has already sent payloads of its own, so the resume is measured against this count.
    const size_t before = Outbox(world).size();

    world.NotifyAppPause(true);
    EXPECT_EQ(Outbox(world).size(), before);  // pausing sends nothing
    world.NotifyAppPause(false);

    const auto outbox = Outbox(world);
    // Fatal on a mismatch, since back() below would otherwise show a leftover boot payload.
    ASSERT_EQ(outbox.size(), before + (up ? 1 : 0));
    if (up) {
      EXPECT_EQ(outbox.back().second["name"], "sdk.activate_app");
    }
    EXPECT_EQ(AnalyticsLines(log), up ? std::vector<std::string>{"(Analytics) Resume game for FB."}
                                      : std::vector<std::string>{});
  }
}

TEST(AnalyticsTest, ASecondBootCopyLogsAndDestroysItself) {
  World world;
  FlowBuild build(3);
  world.Scenes().SetSource(&build);
  ASSERT_TRUE(world.Scenes().LoadNow(0));
  Analytics* first = Analytics::instance.Get();
  CapturedLog log(world.Log());
  // No frame runs between the two loads, and the log was attached after the first, so both
  // expected lines come from this load or the step after it.
  ASSERT_TRUE(world.Scenes().LoadNow(0));
  world.Step(kDt);
  EXPECT_EQ(Analytics::instance.Get(), first);
  EXPECT_EQ(AnalyticsLines(log),
            (std::vector<std::string>{
                "(Analytics) Duplicate Analytics object. Are you loading EntryScene twice?",
                "(Analytics) Begin SDK init."}));
}

TEST(AnalyticsTest, LevelReportsSendTheAppEventThenTheProgressionAndLog) {
  struct Case {
    void (*report)(int, sky::Log*);
    // Params are an array of pairs, so their order is compared too. The level is sent as text
    // ("3"), while fb_success is a number, 1 or 0, and is absent for a start.
    const char* json;  // the two outbox payloads
    const char* line;
  };
  const std::vector<Case> cases = {
      {&Analytics::LevelStarted,
       R"([["social", {"name": "level_started", "params": [["fb_level", "3"],
             ["fb_description", "level started"]]}],
           ["analytics", {"type": "progression", "status": "start", "value": "3"}]])",
       "(Analytics) LevelStarted: 3"},
      {&Analytics::LevelPassed,
       R"([["social", {"name": "level_passed", "params": [["fb_level", "3"],
             ["fb_description", "level passed"], ["fb_success", 1]]}],
           ["analytics", {"type": "progression", "status": "complete", "value": "3"}]])",
       "(Analytics) LevelPassed: 3"},
      {&Analytics::LevelFailed,
       R"([["social", {"name": "level_failed", "params": [["fb_level", "3"],
             ["fb_description", "level failed"], ["fb_success", 0]]}],
           ["analytics", {"type": "progression", "status": "fail", "value": "3"}]])",
       "(Analytics) LevelFailed: 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    World world;
    world.Scene().CreateObject("Analytics").AddComponent<Analytics>();
    CapturedLog log(world.Log());
    // With an instance present the null log is fine: the line still arrives in the world's log.
    c.report(3, nullptr);
    nlohmann::json sent = nlohmann::json::array();
    // As `sent` is an array, the braces append one [channel, payload] pair, the shape used in the
    // expected JSON.
    for (const auto& [channel, payload] : Outbox(world)) sent.push_back({channel, payload});
    // Comparing the whole array also catches a wrong order or an extra payload.
    EXPECT_EQ(sent, nlohmann::json::parse(c.json));
    EXPECT_EQ(AnalyticsLines(log), std::vector<std::string>{c.line});
  }
}

TEST(AnalyticsTest, WithoutAnInstanceReportsOnlyLogNotInitialized) {
  World world;
  CapturedLog log(world.Log());
  // With no instance to supply a log, the caller's own is where the line goes. This relies on
  // instances from earlier tests having gone with their worlds.
  Analytics::LevelStarted(1, &world.Log());
  Analytics::LevelPassed(2, &world.Log());
  Analytics::LevelFailed(3, &world.Log());
  Analytics::LogSession(4, "quit", 1.5f, &world.Log());
  EXPECT_TRUE(Outbox(world).empty());
  EXPECT_EQ(AnalyticsLines(log), (std::vector<std::string>{
                                     "(Analytics - Not Initialized) LevelStarted: 1",
                                     "(Analytics - Not Initialized) LevelPassed: 2",
                                     "(Analytics - Not Initialized) LevelFailed: 3",
                                     "(Analytics - Not Initialized) Level: 4 - State: quit - "
                                     "Duration:1.5",
                                 }));
}

TEST(AnalyticsTest, LogSessionSendsTheSessionEventAndADesignEvent) {
  World world;
  world.Scene().CreateObject("Analytics").AddComponent<Analytics>();
  CapturedLog log(world.Log());
  Analytics::LogSession(4, "quit", 0.1f);
  Analytics::LogSession(2, "won", 12.0f);
  const auto outbox = Outbox(world);
  // Two payloads for each call, social then analytics, so entries 0 and 1 belong to the first
  // call. Fatal because the indexing below needs them.
  ASSERT_EQ(outbox.size(), 4u);
  EXPECT_EQ(outbox[0].second["name"], "session");
  const nlohmann::json& params = outbox[0].second["params"];
  ASSERT_EQ(params.size(), 4u);
  EXPECT_EQ(params[0], nlohmann::json::parse(R"(["fb_level", "4"])"));
  EXPECT_EQ(params[1], nlohmann::json::parse(R"(["state", "quit"])"));
  EXPECT_EQ(params[2][0], "duration");
  // 0.1f widened to double is about 0.1000000015, so an exact comparison with 0.1 would fail.
  EXPECT_NEAR(params[2][1].get<double>(), 0.1, 1e-6);
  EXPECT_EQ(params[3], nlohmann::json::parse(R"(["fb_description", "session duration"])"));
  EXPECT_EQ(outbox[1].second["type"], "design");
  EXPECT_EQ(outbox[1].second["id"], "Session:Level_4:State_quit");
  EXPECT_NEAR(outbox[1].second["value"].get<double>(), 0.1, 1e-6);
  // Durations are logged in short form: 0.1f as 0.1 without float noise, and 12.0f as 12 without a
  // decimal part.
  EXPECT_EQ(AnalyticsLines(log), (std::vector<std::string>{
                                     "(Analytics) Level: 4 - State: quit - Duration:0.1",
                                     "(Analytics) Level: 2 - State: won - Duration:12",
                                 }));
}

}  // namespace
}  // namespace sky
