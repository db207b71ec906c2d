// The inspector's model: the scene tree and field list, edits applied to the live components,
// and saving edited fields into the scene file while every other byte of it stays as it was.
#include "engine/devtools/inspector_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/camera/virtual_camera.h"
#include "engine/game_data.h"
#include "engine/render/color_space.h"
#include "engine/render/graphics.h"
#include "engine/world.h"
#include "level/ambiance_manager.h"
#include "support/data_test_types.h"
#include "support/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// A copy of the inspector fixture in a scratch folder, entered at its one scene.
class InspectorModelTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/inspector", dir.Path(),
             fs::copy_options::recursive);
    original = ReadText(Scene());
    world = std::make_unique<World>();
    ASSERT_TRUE(test::EnterFirstScene(*world, dir.Path(), assets));
    model = std::make_unique<InspectorModel>(
        world->Scene(), *assets, [w = world.get()] { return w->Scenes().ActiveSceneName(); });
  }
  fs::path Scene() const { return dir / "scenes/Room.json"; }
  // Edits the first field of that name on the selected object.
  bool Edit(const std::string& field, const nlohmann::json& value, std::string& error) {
    for (const InspectorModel::Field& f : model->Fields())
      if (f.name == field) return model->Edit(f.component, field, value, error);
    error = "no field " + field;
    return false;
  }

  testing_support::TempDir dir{"inspector"};
  std::string original;
  std::unique_ptr<World> world;
  std::unique_ptr<Assets> assets;
  std::unique_ptr<InspectorModel> model;
};

TEST_F(InspectorModelTest, TreeListsObjectsParentsFirstAndFieldsAsFilesWriteThem) {
  std::vector<std::string> paths;
  for (const InspectorModel::Node& n : model->Tree()) paths.push_back(n.path);
  // An instance shows its template's objects before its own additions.
  EXPECT_EQ(paths, (std::vector<std::string>{"Camera", "Ambiance", "Marker", "North", "North/Lamp",
                                             "North/Top", "North/Sign", "South", "South/Lamp",
                                             "South/Top", "South/Flag"}));

  ASSERT_TRUE(model->Select("Camera"));
  bool sawEnum = false, sawRef = false;
  for (const InspectorModel::Field& f : model->Fields()) {
    if (f.name == "followSpace") {
      sawEnum = true;
      EXPECT_EQ(f.value, "World");
      ASSERT_NE(f.enumNames, nullptr);
      EXPECT_EQ(f.enumNames->Names(), (std::vector<std::string>{"World", "Target"}));
    }
    if (f.name == "lookAt") {
      sawRef = true;
      EXPECT_EQ(f.value, "Ambiance");
    }
  }
  EXPECT_TRUE(sawEnum && sawRef);
  EXPECT_FALSE(model->Select("Nowhere"));
  EXPECT_EQ(model->Selected(), nullptr);
}

TEST_F(InspectorModelTest, EditsApplyAtOnceAndSaveOnlyTheirValuesIntoTheFile) {
  std::string error;
  ASSERT_TRUE(model->Select("Ambiance"));
  ASSERT_TRUE(Edit("linearFogBlend", 2.5, error)) << error;
  ASSERT_TRUE(Edit("fogColor", {0.5, 0.25, 0.125, 1}, error)) << error;
  ASSERT_TRUE(Edit("skyColor", {0.1, 0.2, 0.3, 1}, error)) << error;
  ASSERT_TRUE(Edit("verticalFogDepth", 20, error)) << error;  // not in the file yet
  // The manager republished its fog at once.
  const Color fog = world->Graphics().GlobalColor("_fogColor", {});
  EXPECT_NEAR(fog.r, LinearFromSrgb(Color{0.5f, 0.25f, 0.125f, 1}).r, 1e-5);
  EXPECT_TRUE(model->Unsaved());
  ASSERT_TRUE(model->Save(error)) << error;
  EXPECT_FALSE(model->Unsaved());

  ASSERT_TRUE(model->Select("Camera"));
  ASSERT_TRUE(Edit("followSpace", "Target", error)) << error;
  ASSERT_TRUE(model->Save(error)) << error;

  // Each value is rewritten where it stood, in the layout it had; the rest is byte for byte the
  // same ("horizonShift": 0.0 keeps its spelling).
  std::string want = original;
  Replace(want, "\"followSpace\": \"World\"", "\"followSpace\": \"Target\"");
  Replace(want, "\"linearFogBlend\": 1.2",
          "\"linearFogBlend\": 2.5,\n     \"verticalFogDepth\": 20");
  Replace(want, "\"fogColor\": [0.78, 0.89, 0.9, 1]", "\"fogColor\": [0.5, 0.25, 0.125, 1]");
  Replace(want, "[\n      0.33,\n      0.62,\n      0.93,\n      1\n     ]",
          "[\n      0.1,\n      0.2,\n      0.3,\n      1\n     ]");
  EXPECT_EQ(ReadText(Scene()), want);
  EXPECT_TRUE(CheckData(dir.Path()).empty());
  EXPECT_FALSE(fs::exists(dir / "scenes/Room.json.saving"));

  // A fresh load sees the saved values (after the first world, whose ambiance is the one there
  // may be).
  model.reset();
  world.reset();
  assets.reset();
  World fresh;
  std::unique_ptr<Assets> freshAssets;
  ASSERT_TRUE(test::EnterFirstScene(fresh, dir.Path(), freshAssets));
  auto* m = test::FindOrFail(fresh, "Ambiance").GetComponent<AmbianceManager>();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->linearFogBlend, 2.5f);
  EXPECT_FLOAT_EQ(m->fogColor.g, 0.25f);
  EXPECT_FLOAT_EQ(m->skyColor.b, 0.3f);
  EXPECT_FLOAT_EQ(m->verticalFogDepth, 20);
  auto* cam = test::FindOrFail(fresh, "Camera").GetComponent<VirtualCamera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->followSpace, CameraFollowSpace::Target);
}

TEST_F(InspectorModelTest, RefusedEditsAndUnsavableObjectsLeaveTheFileAsItWas) {
  std::string error;
  ASSERT_TRUE(model->Select("Ambiance"));
  // Out of its range: refused, the live value kept, nothing to save.
  EXPECT_FALSE(Edit("linearFogBlend", 99, error));
  EXPECT_NE(error.find("linearFogBlend"), std::string::npos) << error;
  EXPECT_FLOAT_EQ(
      test::FindOrFail(*world, "Ambiance").GetComponent<AmbianceManager>()->linearFogBlend, 1.2f);
  EXPECT_FALSE(model->Unsaved());
  EXPECT_FALSE(model->Save(error));

  // An object made at run time is in no file.
  SceneObject& extra = world->Scene().CreateObject("Extra");
  extra.AddComponent<VirtualCamera>();
  ASSERT_TRUE(model->Select("Extra"));
  ASSERT_TRUE(Edit("fieldOfView", 45, error)) << error;
  EXPECT_FALSE(model->Save(error));
  EXPECT_EQ(ReadText(Scene()), original);
}

TEST_F(InspectorModelTest, RefusesInstanceEditsThatNoOverrideCanSay) {
  // Tower's root carries two cameras; an override reaches only the first of a type. The rest was
  // added at run time, under the instance or under what its template made.
  SceneObject& north = test::FindOrFail(*world, "North");
  SceneObject& lamp = test::FindOrFail(*world, "North/Lamp");
  world->Scene().CreateObject("Extra", &north).AddComponent<VirtualCamera>();
  world->Scene().CreateObject("Extra", &lamp).AddComponent<VirtualCamera>();
  lamp.AddComponent<test::DataHealth>();
  const struct {
    const char* path;
    int component;
    const char* field;
    const char* says;
  } cases[] = {
      {"North", 1, "priority", "reaches only the first VirtualCamera"},
      {"North/Extra", 0, "priority", "does not list North/Extra (made at run time)"},
      {"North/Lamp/Extra", 0, "priority", "is not part of template Tower (made at run time)"},
      {"North/Lamp", 1, "hp", "template Tower has no DataHealth on North/Lamp (added at run time)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    ASSERT_TRUE(model->Select(c.path));
    ASSERT_TRUE(model->Edit(c.component, c.field, 5, error)) << error;
    EXPECT_FALSE(model->Save(error));
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  EXPECT_EQ(ReadText(Scene()), original);
}

// Saves of template instances and what their templates made, one after another into the same
// file: each lands in the instance's overrides (the one already reaching the component, else a
// new one) and changes nothing else; a fresh load then shows every saved value.
TEST_F(InspectorModelTest, InstanceEditsSaveIntoTheInstancesOverrides) {
  using Values = std::vector<std::pair<std::string, nlohmann::json>>;
  const struct {
    const char* path;
    Values edits;
    std::vector<std::pair<std::string, std::string>> text;  // what each save rewrites
  } cases[] = {
      // An instance with no overrides gets the list, on the entry's one line.
      {"Marker",
       {{"fieldOfView", 45}},
       {{"\"position\": [0, 2, 0]}",
         "\"position\": [0, 2, 0], \"overrides\": [{\"path\": \"\", \"type\": \"VirtualCamera\", "
         "\"fields\": {\"fieldOfView\": 45}}]}"}}},
      // Saved again: the value is replaced, not written twice.
      {"Marker", {{"fieldOfView", 47}}, {{"\"fieldOfView\": 45}", "\"fieldOfView\": 47}"}}},
      // The override already reaching the lamp's camera: one value replaced, one added.
      {"North/Lamp",
       {{"fieldOfView", 35}, {"priority", 6}},
       {{"{\"priority\": 4}", "{\"priority\": 6, \"fieldOfView\": 35}"}}},
      // New overrides follow the list's last one, a line each: the root's, then one inside an
      // instance that the template itself places.
      {"North",
       {{"damping", 2}},
       {{"{\"fieldOfView\": 70}}",
         "{\"fieldOfView\": 70}},\n    {\"path\": \"\", \"type\": \"VirtualCamera\", \"fields\": "
         "{\"damping\": 2}}"}}},
      {"North/Top",
       {{"fieldOfView", 20}},
       {{"{\"damping\": 2}}",
         "{\"damping\": 2}},\n    {\"path\": \"Top\", \"type\": \"VirtualCamera\", \"fields\": "
         "{\"fieldOfView\": 20}}"}}},
      // An object the instance adds keeps its own entry, except for what an override of the
      // instance sets on it: that is applied after the entry, so it is rewritten there.
      {"North/Sign",
       {{"fieldOfView", 65}, {"priority", 2}},
       {{"{\"fieldOfView\": 70}", "{\"fieldOfView\": 65}"},
        {"\"priority\": 1, \"fieldOfView\": 40}", "\"priority\": 2, \"fieldOfView\": 40}"}}},
      // A new list goes before the instance's children, laid out like the member before it.
      {"South",
       {{"priority", 1}, {"fieldOfView", 33}},
       {{"\"position\": [-4, 0, 0],",
         "\"position\": [-4, 0, 0],\n   \"overrides\": [{\"path\": \"\", \"type\": "
         "\"VirtualCamera\", \"fields\": {\"fieldOfView\": 33, \"priority\": 1}}],"}}},
      // An instance the instance adds takes its own overrides.
      {"South/Flag",
       {{"fieldOfView", 25}},
       {{"\"name\": \"Flag\"}",
         "\"name\": \"Flag\", \"overrides\": [{\"path\": \"\", \"type\": \"VirtualCamera\", "
         "\"fields\": {\"fieldOfView\": 25}}]}"}}},
  };
  std::string want = original;
  std::map<std::pair<std::string, std::string>, nlohmann::json> saved;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    ASSERT_TRUE(model->Select(c.path));
    for (const auto& [field, value] : c.edits) {
      ASSERT_TRUE(Edit(field, value, error)) << error;
      saved[{c.path, field}] = value;
    }
    ASSERT_TRUE(model->Save(error)) << error;
    EXPECT_NE(error.find("instance overrides"), std::string::npos) << error;
    for (const auto& [from, to] : c.text) Replace(want, from, to);
    ASSERT_EQ(ReadText(Scene()), want);
  }
  EXPECT_TRUE(CheckData(dir.Path()).empty());

  model.reset();
  world.reset();
  assets.reset();
  World fresh;
  std::unique_ptr<Assets> freshAssets;
  ASSERT_TRUE(test::EnterFirstScene(fresh, dir.Path(), freshAssets));
  InspectorModel reloaded(fresh.Scene(), *freshAssets, [] { return std::string("Room"); });
  for (const auto& [where, value] : saved) {
    SCOPED_TRACE(where.first + " " + where.second);
    ASSERT_TRUE(reloaded.Select(where.first));
    nlohmann::json got;
    for (const InspectorModel::Field& f : reloaded.Fields())
      if (f.component == 0 && f.name == where.second) got = f.value;
    EXPECT_EQ(got, value);
  }
}

TEST_F(InspectorModelTest, NeverWritesThroughALinkOutOfTheDataFolder) {
  // The scene file is a link to a file outside the data folder.
  testing_support::TempDir outside{"inspector-outside"};
  const fs::path target = outside / "Room.json";
  fs::copy_file(Scene(), target);
  fs::remove(Scene());
  fs::create_symlink(target, Scene());
  std::string error;
  ASSERT_TRUE(model->Select("Ambiance"));
  ASSERT_TRUE(Edit("linearFogBlend", 2.5, error)) << error;
  EXPECT_FALSE(model->Save(error));
  EXPECT_EQ(ReadText(target), original);
  EXPECT_TRUE(fs::is_symlink(Scene()));
}

}  // namespace
}  // namespace sky
