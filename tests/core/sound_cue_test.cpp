// A moment's sound in the scene data names an effect the mixer has: a misspelt or unknown name
// is a problem at its field, found by the check, never a moment that silently makes no sound.
// Played, it is heard on the side of the screen its object is on; a screen sound stays centred.
#include "core/sound_cue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/camera/virtual_camera.h"
#include "engine/game_data.h"
#include "engine/scene/scene_object.h"
#include "engine/services/input.h"
#include "engine/world.h"
#include "support/data_test_types.h"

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
      {R"({"name": "spike", "volumeVariation": 0.3})", ""},
      {R"({"name": "spike", "volumeVariation": 1.5})", "volumeVariation"},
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

class Source : public Component {
 public:
  SoundCue cue;
};

TEST(SoundCuePlay, AnEffectIsHeardOnTheSideOfTheScreenItsObjectIsOn) {
  struct Case {
    const char* what;
    Vec3 position;  // the camera stands at the origin looking along +z
    bool centred;   // played as a screen sound
    int side;       // -1 louder on the left, 1 on the right, 0 the same on both
  };
  const Case cases[] = {
      {"left of the view", {-3, 0, 10}, false, -1},
      {"right of the view, far off", {40, 5, 60}, false, 1},
      {"in the middle", {0, 2, 10}, false, 0},
      {"a screen sound at a place on the left", {-3, 0, 10}, true, 0},
  };
  for (const Case& c : cases) {
    World world;
    world.Input().SetScreenSize({720, 1280});
    std::vector<float> mix;
    world.Audio().RenderInto([&mix](const float* stereo, int frames) {
      mix.insert(mix.end(), stereo, stereo + 2 * frames);
      return true;
    });
    std::vector<SoundStart> starts;
    world.Audio().SetObserver([&starts](const SoundStart& s) { starts.push_back(s); });
    world.Scene().CreateObject("Camera").AddComponent<VirtualCamera>();
    SceneObject& object = world.Scene().CreateObject("Source");
    object.SetLocalPosition(c.position);
    Source& source = object.AddComponent<Source>();
    source.cue.name.name = "hit";
    world.Step(1.f / 60);  // the camera goes live
    mix.clear();
    EXPECT_TRUE(c.centred ? source.cue.PlayCentred(source) : source.cue.Play(source)) << c.what;
    for (int frame = 0; frame < 15; ++frame) world.Step(1.f / 60);

    ASSERT_EQ(starts.size(), 1u) << c.what;
    const float aspect = 720.f / 1280.f;
    EXPECT_FLOAT_EQ(starts[0].pan,
                    c.centred ? 0 : world.Cameras().View().ScreenPan(c.position, aspect))
        << c.what;
    double left = 0, right = 0;
    for (size_t i = 0; i + 1 < mix.size(); i += 2) {
      left += static_cast<double>(mix[i]) * mix[i];
      right += static_cast<double>(mix[i + 1]) * mix[i + 1];
    }
    ASSERT_GT(left + right, 1.0) << c.what << ": the effect is heard";
    const double balance = (right - left) / (left + right);
    if (c.side == 0) {
      EXPECT_NEAR(balance, 0, 1e-6) << c.what;
    } else {
      EXPECT_GT(balance * c.side, 0.3) << c.what;
    }
  }
}

// A cue keeps the id it first played under; code that renames the cue (or copies it and renames
// the copy) must be heard under the new name, never the old one.
TEST(SoundCuePlay, ARenamedCueIsHeardUnderItsNewName) {
  World world;
  std::vector<std::string> heard;
  world.Audio().SetObserver([&heard](std::string_view name) { heard.emplace_back(name); });
  Source& source = world.Scene().CreateObject("Source").AddComponent<Source>();
  source.cue.name.name = "hit";
  EXPECT_TRUE(source.cue.PlayCentred(source));
  SoundCue copy = source.cue;
  copy.name.name = "spike";
  source.cue.name.name = "punch";
  EXPECT_TRUE(source.cue.PlayCentred(source));
  EXPECT_TRUE(copy.PlayCentred(source));
  source.cue.name.name = "nope";  // code, not data: no check stands between
  EXPECT_FALSE(source.cue.PlayCentred(source));
  EXPECT_EQ(heard, (std::vector<std::string>{"hit", "punch", "spike"}));
  EXPECT_EQ(copy, (SoundCue{{"spike"}})) << "the looked-up id is no part of the cue's value";
}

}  // namespace
}  // namespace sky
