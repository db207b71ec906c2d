// A moment's sound in the scene data names an effect the mixer has: a misspelt or unknown name
// is a problem at its field, found by the check, never a moment that silently makes no sound.
#include "core/sound_cue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/data/data_test_types.h"
#include "platform/engine/game_data.h"

namespace sky {
namespace {

TEST(SoundCueData, AnUnknownEffectIsAProblemAtItsField) {
  struct Case {
    std::string cue, message;  // no message: the data is sound
  };
  const Case cases[] = {
      {R"({"name": "spike", "volume": 0.5, "pitchVariation": 0.2})", ""},
      {R"({"name": null})", ""},  // silence
      {R"({"name": ""})", ""},
      {R"({"name": "spikes"})", "unknown sound \"spikes\" (known: shot, "},
      {R"({"name": 7})", "expected a sound name or null, found 7"},
      {R"({"name": "spike", "pitchVariation": 0.8})", "pitchVariation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cue);
    test::TempDataDir dir;
    dir.Write("build.json", R"({"scenes": ["S"]})");
    dir.Write("scenes/S.json", R"({"objects": [{"name": "A", "components": [
        {"type": "SpikeController", "fireSound": )" +
                                   c.cue + "}]}]}");
    const std::vector<Problem> problems = CheckData(dir.Path());
    if (c.message.empty()) {
      EXPECT_TRUE(problems.empty()) << problems[0].ToString();
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].pointer.find("/objects/0/components/0/fireSound"), std::string::npos)
        << problems[0].ToString();
    EXPECT_NE(problems[0].ToString().find(c.message), std::string::npos) << problems[0].ToString();
  }
}

}  // namespace
}  // namespace sky
