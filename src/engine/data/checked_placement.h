// Mixed into a component whose data is only sound beside certain other components: one it finds
// under its own object at run time, or a scene singleton it reads. The component declares what it
// needs; the loader, while checking data, looks for it in the file and reports a miss at the
// component's pointer. The engine knows no game types: the component names them.
#pragma once

#include <string>
#include <utility>

#include "engine/data/field_types.h"

namespace sky {

class CheckedPlacement {
 public:
  class Needs {
   public:
    virtual ~Needs() = default;
    // A component of `type` on the component's own object or on a descendant that the data
    // leaves active. `why` says what it is used for.
    virtual void OnObjectOrActiveChild(const ComponentRefType& type, std::string why) = 0;
    // One anywhere in the same scene file. Not judged where the component sits in a template:
    // the scene it will be placed in is not known there.
    virtual void InScene(const ComponentRefType& type, std::string why) = 0;
    // No other component of the component's own type on the same object.
    virtual void AloneOnObject(std::string why) = 0;

    template <class T>
    void OnObjectOrActiveChild(std::string why) {
      OnObjectOrActiveChild(RefType<T>(), std::move(why));
    }
    template <class T>
    void InScene(std::string why) {
      InScene(RefType<T>(), std::move(why));
    }

   private:
    template <class T>
    static const ComponentRefType& RefType() {
      return static_cast<const ComponentRefType&>(FieldTypeOf<Ref<T>>());
    }
  };

  virtual ~CheckedPlacement() = default;
  virtual void DeclareNeeds(Needs& needs) const = 0;
};

}  // namespace sky
