// Holds the scene objects of all standing allies currently out of their pool.
#pragma once

#include <vector>

#include "core/mono_singleton.h"

namespace sky {

class ListHolder : public MonoSingleton<ListHolder> {
 public:
  std::vector<Ref<SceneObject>> attackers;

  void Reflect(Fields& f) override;
};

}  // namespace sky
