// The level's progress bar: divided into one step per platform, it eases its fill towards the
// share of platforms left behind.
#pragma once

#include "core/mono_singleton.h"

namespace sky {

class Image;

class ProgressbarController : public MonoSingleton<ProgressbarController> {
 public:
  Ref<Image> fillImage;
  float platformCount = 0;
  float currentProgress = 0;  // the fill the bar eases towards
  float progressPerIncrement = 0;

  void Reflect(Fields& f) override;
  void OnStart() override;
  void OnUpdate() override;

  void Init(int platforms);
  void Increment();
};

}  // namespace sky
