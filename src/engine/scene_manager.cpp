#include "engine/scene_manager.h"

#include "engine/services/heap_trim.h"
#include "engine/services/log.h"
#include "engine/services/trace.h"
#include "engine/world.h"

namespace sky {

bool SceneManager::LoadNow(int buildIndex) {
  if (!source_ || buildIndex < 0 || buildIndex >= source_->SceneCount()) {
    world_.Log().Error("Cannot load scene " + std::to_string(buildIndex) + ": the build has " +
                       std::to_string(SceneCount()) + " scenes");
    return false;
  }
  // Read and check the whole scene before anything of the current one is torn down.
  std::string error;
  std::unique_ptr<PreparedScene> scene = source_->Prepare(buildIndex, error);
  if (!scene) {
    world_.Log().Error("Cannot enter scene " + std::to_string(buildIndex) + " (" +
                       source_->SceneName(buildIndex) + "): " + error);
    return false;
  }
  world_.Scene().UnloadUnkept();
  activeIndex_ = buildIndex;
  activeName_ = source_->SceneName(buildIndex);
  if (world_.Trace())
    world_.Trace()->Record("scene", {{"index", buildIndex}, {"name", activeName_}});
  {
    Scene::CreationBatch batch(world_.Scene());
    scene->Build(world_.Scene());
  }
  scene.reset();
  // The old scene and the read one are gone: their pages go back rather than stay resident.
  TrimHeap();
  return true;
}

void SceneManager::KeepAlive(SceneObject& object) {
  if (object.Parent()) {
    world_.Log().Warn("KeepAlive moves " + object.Path() +
                      " to the root: only roots survive loads");
    object.SetParent(nullptr, true);
  }
  world_.Scene().MarkKeptAlive(object);
}

void SceneManager::PerformPendingLoad() {
  if (!pending_) return;
  const int index = *pending_;
  pending_.reset();
  LoadNow(index);
}

}  // namespace sky
