#include "core/list_holder.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(ListHolder);

void ListHolder::Reflect(Fields& f) {
  f("attackers", attackers, MaxItems(10000));
}

}  // namespace sky
