// One flying ally of a fired group: a pooled figure that can show one of its variants.
#pragma once

#include <cstdint>
#include <vector>

#include "core/hidden_parts.h"
#include "core/standard_poolable.h"

namespace sky {

class FlyingAllyPoolable : public StandardPoolable {
 public:
  std::vector<Ref<SceneObject>> mutantList;  // one object per figure variant

  void Reflect(Fields& f) override;

  // Hides every variant, then shows the one at `index`.
  void ChangeMesh(int32_t index);
  bool OnPoolHide() override;
  void OnPoolSettle() override;

 private:
  HiddenParts hidden_;  // the shown variants' skins, while a hidden return waits to settle
  // The look ChangeMesh last showed, the only one on since; none until it first runs, or when it
  // showed none.
  Ref<SceneObject> shownLook_;
};

}  // namespace sky
