// Marks a scene object as an enemy of its platform: the platform's list of free enemies, an
// ally's target and the platform's death report all name enemies by this component. It has no
// behaviour; CollidedEvent is subscribed to by the platform and by allies but raised by nothing.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace sky {

class StandingAllyPoolable;

class EnemyController : public Component {
 public:
  Event<StandingAllyPoolable&> CollidedEvent{"EnemyController.CollidedEvent"};

  void Reflect(Fields& f) override;
};

}  // namespace sky
