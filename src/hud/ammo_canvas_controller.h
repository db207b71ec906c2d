// The shot counter of the heads-up display: a label that shows how many shots the player has
// left on the current platform.
#pragma once

#include "core/mono_singleton.h"

namespace sky {

class Text;

class AmmoCanvasController : public MonoSingleton<AmmoCanvasController> {
 public:
  Ref<Text> text;

  void Reflect(Fields& f) override;
  void OnStart() override;

  void UpdateCounter(int count);
};

}  // namespace sky
