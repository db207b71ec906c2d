// The label above a platform that shows how many of its enemies are still alive, turned every
// frame to face the player's helicopter.
#pragma once

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace sky {

class WorldText;

class EnemyCountController : public Component {
 public:
  Ref<WorldText> text;

  void Reflect(Fields& f) override;
  void OnUpdate() override;

  void UpdateEnemyCount(int32_t count);
  // The count's label while it shows on the screen; none while hidden.
  const WorldText* ShownText() const;
};

}  // namespace sky
