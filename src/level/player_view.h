// What the level and combat code see of the player: where it watches from (its object), the
// platform in play, the count of allies in play and the landing of its final group. The player
// controller is one; as it comes later in the include order, it tells this view where to find it.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace sky {

class PlatformController;

class PlayerView : public Component {
 public:
  // The final group came down on the boss platform: the boss fight begins.
  Event<> FinalGroupLandedEvent{"PlayerController.FinalGroupLandedEvent"};

  // The platform in play; none between platforms.
  virtual PlatformController* GetActivePlatform() const = 0;
  // An ally came into play, or left it.
  virtual void IncrementAlly() = 0;
  virtual void DecrementAlly() = 0;

  // The player in play, or null when there is none.
  static PlayerView* Find() { return find_ ? find_() : nullptr; }
  // Set once, by the player's own code when the program starts.
  static void SetFinder(PlayerView* (*find)()) { find_ = find; }

 private:
  static inline PlayerView* (*find_)() = nullptr;
};

}  // namespace sky
