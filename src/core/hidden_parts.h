// What a hidden pool return switched off: the enabled components of a few of the object's parts,
// kept to be switched on again once the object itself is off, so that its next lending finds them
// as they were. Fixed room: hiding never allocates.
#pragma once

#include <array>
#include <cstddef>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"

namespace sky {

class HiddenParts {
 public:
  static constexpr size_t kRoom = 12;

  // Lists the enabled components of `part` but `self` and those `keep` holds on; false when they
  // do not fit (then nothing should be hidden: Forget, and switch the object off at once).
  template <class Keep>
  bool Add(SceneObject& part, const Component* self, Keep keep) {
    for (Component* c : part.Components()) {
      if (c == self || !c->Enabled() || keep(*c)) continue;
      if (count_ == kRoom) return false;
      parts_[count_++] = Ref<Component>(c);
    }
    return true;
  }
  bool Add(SceneObject& part, const Component* self) {
    return Add(part, self, [](const Component&) { return false; });
  }
  // Switches the listed components off.
  void Hide() {
    for (size_t i = 0; i < count_; ++i)
      if (Component* c = parts_[i].Get()) c->SetEnabled(false);
  }
  // Switches them on again and forgets them; with the object off, none of them hears of it.
  void Restore() {
    for (size_t i = 0; i < count_; ++i)
      if (Component* c = parts_[i].Get()) c->SetEnabled(true);
    Forget();
  }
  void Forget() {
    for (size_t i = 0; i < count_; ++i) parts_[i] = {};
    count_ = 0;
  }

 private:
  std::array<Ref<Component>, kRoom> parts_{};
  size_t count_ = 0;
};

}  // namespace sky
