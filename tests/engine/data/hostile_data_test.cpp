// Data folders as a careless tool or a hostile user leaves them: each becomes one problem naming
// the file, never an exception, a hang or a half-loaded game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/game_data.h"
#include "support/data_test_types.h"
#include "support/unprivileged.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

TEST(HostileData, EachBecomesOneProblemNamingTheFile) {
  struct Case {
    std::string what;
    std::function<void(const TempDataDir&)> spoil;  // applied to a sound one-scene folder
    std::string file, pointer, message;
    bool needsPermissions = false;
  };
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const Case cases[] = {
      {"number too large in a scene",
       [](const TempDataDir& d) {
         d.Write("scenes/S.json", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})");
       },
       "scenes/S.json", "", "malformed JSON: number overflow parsing '1e400'"},
      {"number too large in build.json",
       [](const TempDataDir& d) { d.Write("build.json", R"({"scenes": ["S"], "x": 1e400})"); },
       "build.json", "", "number overflow"},
      {"number too large in layers.json",
       [](const TempDataDir& d) {
         d.Write("layers.json", R"({"layers": ["Default"], "x": -1e400})");
       },
       "layers.json", "", "number overflow"},
      {"number too large in a data asset",
       [](const TempDataDir& d) { d.Write("assets/PoolRecipe/P.json", R"({"size": 1e400})"); },
       "assets/PoolRecipe/P.json", "", "number overflow"},
      {"duplicate key in a template",
       [](const TempDataDir& d) {
         d.Write("templates/T.json", R"({"name": "T", "children": [], "name": "U"})");
       },
       "templates/T.json", "/name", "duplicate key \"name\""},
      {"nesting 100,000 deep in a scene",
       [&](const TempDataDir& d) { d.Write("scenes/S.json", R"({"objects": )" + deep + "}"); },
       "scenes/S.json", "/objects/0/0/0/0", "nested deeper than 512 levels"},
      {"scene file over the size limit",
       [](const TempDataDir& d) {
         d.Write("scenes/S.json",
                 R"({"objects": [], "pad": ")" + std::string(5u << 20, ' ') + "\"}");
       },
       "scenes/S.json", "", "file too large"},
      {"scene file is a FIFO",
       [](const TempDataDir& d) {
         fs::remove(d.Path() / "scenes/S.json");
         ASSERT_EQ(::mkfifo((d.Path() / "scenes/S.json").c_str(), 0600), 0);
       },
       "build.json", "/scenes/0", "scene file \"scenes/S.json\" is not a regular file"},
      {"FIFO outside the build",
       [](const TempDataDir& d) {
         ASSERT_EQ(::mkfifo((d.Path() / "scenes/Extra.json").c_str(), 0600), 0);
       },
       "scenes/Extra.json", "", "cannot read a FIFO"},
      {"template is a FIFO",
       [](const TempDataDir& d) {
         fs::create_directories(d.Path() / "templates");
         ASSERT_EQ(::mkfifo((d.Path() / "templates/T.json").c_str(), 0600), 0);
       },
       "templates/T.json", "", "cannot read a FIFO"},
      {"layers.json is a device",
       [](const TempDataDir& d) { fs::create_symlink("/dev/zero", d.Path() / "layers.json"); },
       "layers.json", "", "cannot read a character device"},
      {"symlink loop in templates",
       [](const TempDataDir& d) {
         fs::create_directories(d.Path() / "templates");
         fs::create_symlink("Loop.json", d.Path() / "templates/Loop.json");
       },
       "templates/Loop.json", "", "Too many levels of symbolic links"},
      {"300-character scene name",
       [](const TempDataDir& d) {
         d.Write("build.json", R"({"scenes": [")" + std::string(300, 's') + R"("]})");
       },
       "build.json", "/scenes/0", "cannot be read: File name too long"},
      {"build without scenes",
       [](const TempDataDir& d) { d.Write("build.json", R"({"scenes": []})"); }, "build.json",
       "/scenes", "expected at least one scene name"},
      {"a stage without a GameManager",
       [](const TempDataDir& d) {
         d.Write("build.json", R"({"scenes": ["S", "Stage1", "Stage2"]})");
         d.Write("scenes/Stage1.json",
                 R"({"objects": [{"name": "G", "components": [{"type": "GameManager"}]}]})");
         d.Write("scenes/Stage2.json", R"({"objects": []})");
       },
       "scenes/Stage2.json", "/objects", "expected GameManager in this stage"},
      {"a build of one scene that is a stage",
       [](const TempDataDir& d) {
         d.Write("scenes/S.json",
                 R"({"objects": [{"name": "G", "components": [{"type": "GameManager"}]}]})");
       },
       "build.json", "/scenes", "there is no stage to go on to"},
      {"two PoolingManagers on one object",
       [](const TempDataDir& d) {
         d.Write("scenes/S.json", R"({"objects": [{"name": "A", "components": [
             {"type": "PoolingManager"}, {"type": "PoolingManager"}]}]})");
       },
       "scenes/S.json", "/objects/0/components/1",
       "expected one PoolingManager on this object, found another at /objects/0/components/0"},
      {"a thousand components on one object",
       [](const TempDataDir& d) {
         std::string components;
         for (int i = 0; i < 1000; ++i)
           components += std::string(i ? "," : "") + R"({"type": "PoolingManager"})";
         d.Write("scenes/S.json",
                 R"({"objects": [{"name": "A", "components": [)" + components + "]}]}");
       },
       "scenes/S.json", "/objects/0/components",
       "expected at most 64 components on one object, found 1000"},
      {"unreadable scene file",
       [](const TempDataDir& d) { fs::permissions(d.Path() / "scenes/S.json", fs::perms::none); },
       "scenes/S.json", "", "cannot open: Permission denied", true},
      {"unlistable templates folder",
       [](const TempDataDir& d) {
         d.Write("templates/T.json", R"({"name": "T"})");
         fs::permissions(d.Path() / "templates", fs::perms::none);
       },
       "templates", "", "cannot list the folder: Permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir dir;
    dir.Write("build.json", R"({"scenes": ["S"]})");
    dir.Write("scenes/S.json", R"({"objects": [{"name": "A"}]})");
    c.spoil(dir);

    if (c.needsPermissions) {
      // Only an ordinary user is refused; the child reports through its exit code alone.
      EXPECT_EQ(testing_support::RunUnprivileged([&] {
                  const std::vector<Problem> problems = CheckData(dir.Path());
                  if (problems.size() != 1) return 1;
                  const Problem& p = problems[0];
                  if (p.file != c.file) return 2;
                  return p.message.find(c.message) != std::string::npos ? 0 : 3;
                }),
                0);
    } else {
      const std::vector<Problem> problems = CheckData(dir.Path());
      ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems.back().ToString());
      EXPECT_EQ(problems[0].file, c.file);
      EXPECT_EQ(problems[0].pointer.substr(0, c.pointer.size()), c.pointer);
      EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].ToString();
      EXPECT_LE(problems[0].ToString().size(), 400u) << problems[0].ToString().substr(0, 400);
    }
    // Give back what a row took away, so the folder can be removed.
    std::error_code ignored;
    fs::permissions(dir.Path() / "templates", fs::perms::owner_all, ignored);
  }
}

}  // namespace
}  // namespace sky::test
