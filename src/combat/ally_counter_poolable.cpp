#include "combat/ally_counter_poolable.h"

#include "platform/data/fields.h"
#include "platform/ui/world_text.h"

namespace sky {

SKY_REGISTER_COMPONENT(AllyCounterPoolable);

void AllyCounterPoolable::Reflect(Fields& f) {
  f("text", text);
}

void AllyCounterPoolable::SetAllies(const std::vector<Ref<StandardPoolable>>& allies) {
  currentAllies = allies;
}

}  // namespace sky
