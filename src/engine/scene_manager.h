// The build list of scenes and the loading of one by its index. A load takes effect at the end
// of the frame; objects marked keep-alive stay, everything else of the old scene is destroyed,
// and the heap's free pages go back to the system once the new scene stands.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/fwd.h"
#include "engine/scene/scene_source.h"

namespace sky {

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

  // The full game's address when this build plays only a sample of it (a playable ad), which
  // ends on a link there; empty in the full game.
  const std::string& FullGameUrl() const { return fullGameUrl_; }
  void SetFullGameUrl(std::string url) { fullGameUrl_ = std::move(url); }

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
  std::string fullGameUrl_;
};

}  // namespace sky
