// The label above a platform that shows how many of its enemies are still alive, turned every
// frame to face the player's helicopter.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace sky {

class WorldText;

class EnemyCountController : public Component {
 public:
  Ref<WorldText> text;

  void Reflect(Fields& f) override;
  void OnUpdate() override;

  void UpdateEnemyCount(int32_t count);
};

}  // namespace sky
