// The build list of scenes and the loading of one by its index. A load takes effect at the end
// of the frame; objects marked keep-alive stay, everything else of the old scene is destroyed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/fwd.h"

namespace sky {

// A scene read and checked completely, ready to be built without failing.
class PreparedScene {
 public:
  virtual ~PreparedScene() = default;
  virtual void Build(World& world) = 0;
};

// Where scenes come from: the data layer's build list in the game, a hand-made list in tests.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual int SceneCount() const = 0;
  virtual std::string SceneName(int index) const = 0;
  // Null with `error` filled when the scene cannot be entered.
  virtual std::unique_ptr<PreparedScene> Prepare(int index, std::string& error) = 0;
};

class SceneManager {
 public:
  explicit SceneManager(World& world) : world_(world) {}

  void SetSource(SceneSource* source) { source_ = source; }
  SceneSource* Source() const { return source_; }

  int SceneCount() const { return source_ ? source_->SceneCount() : 0; }
  // -1 before any scene was loaded.
  int ActiveSceneIndex() const { return activeIndex_; }
  const std::string& ActiveSceneName() const { return activeName_; }

  // Asks for the scene at `buildIndex`; the last request of a frame wins.
  void LoadScene(int buildIndex) { pending_ = buildIndex; }
  bool HasPendingLoad() const { return pending_.has_value(); }

  // Loads at once, outside the frame loop (start-up, tests). False when the scene could not be
  // entered; the reason is logged and the current scene stays.
  bool LoadNow(int buildIndex);

  // The object (moved to the root if needed) survives later loads.
  void KeepAlive(SceneObject& object);

  // Called by the frame loop at the end of the frame.
  void PerformPendingLoad();

 private:
  World& world_;
  SceneSource* source_ = nullptr;
  std::optional<int> pending_;
  int activeIndex_ = -1;
  std::string activeName_;
};

}  // namespace sky
