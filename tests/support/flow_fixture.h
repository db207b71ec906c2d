// A build list made by hand for the flow tests: scene 0 is the boot scene with Analytics, every
// later scene a stage with a GameManager.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/world.h"
#include "flow/analytics.h"
#include "flow/game_manager.h"

namespace sky::test {

constexpr float kDt = 1.0f / 60;

class FlowBuild : public SceneSource {
 public:
  explicit FlowBuild(int count) : count_(count) {}
  int SceneCount() const override { return count_; }
  std::string SceneName(int index) const override {
    return index == 0 ? "Boot" : "Stage" + std::to_string(index);
  }
  std::unique_ptr<PreparedScene> Prepare(int index, std::string& /*error*/) override {
    struct Stage : PreparedScene {
      int index = 0;
      void Build(sky::Scene& scene) override {
        SceneObject& o = scene.CreateObject(index == 0 ? "Analytics" : "GameManager");
        if (index == 0) {
          o.AddComponent<Analytics>();
        } else {
          o.AddComponent<GameManager>();
        }
      }
    };
    auto scene = std::make_unique<Stage>();
    scene->index = index;
    return scene;
  }

 private:
  int count_;
};

// Everything the outside services were sent, in order, as (channel, payload).
inline std::vector<std::pair<std::string, nlohmann::json>> Outbox(const World& world) {
  std::vector<std::pair<std::string, nlohmann::json>> out;
  for (const auto& [channel, payload] : world.Settings().ReadOutbox())
    out.emplace_back(channel, nlohmann::json::parse(payload));
  return out;
}

// The report lines only, so engine lines of other kinds do not get in the way.
inline std::vector<std::string> AnalyticsLines(const CapturedLog& log) {
  std::vector<std::string> out;
  for (const CapturedLog::Line& line : log.lines)
    if (line.text.rfind("(Analytics", 0) == 0) out.push_back(line.text);
  return out;
}

}  // namespace sky::test
