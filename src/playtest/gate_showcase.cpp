#include "playtest/gate_showcase.h"

#include <algorithm>

#include "engine/data/fields.h"
#include "engine/scene/clock.h"

namespace sky {

SKY_REGISTER_COMPONENT(GateShowcase);

void GateShowcase::Reflect(Fields& f) {
  f("gates", gates, MaxItems(100));
  f("configs", configs, MaxItems(100));
  f("baseSizes", baseSizes);
  f("aimedAt", aimedAt, MaxItems(100));
  f("aimFrom", aimFrom, NonNegative().Max(3600));
  f("aimUntil", aimUntil, NonNegative().Max(3600));
}

void GateShowcase::OnStart() {
  const size_t count = std::min(gates.size(), configs.size());
  for (size_t i = 0; i < count; ++i)
    if (GateController* gate = gates[i].Get()) gate->Init(configs[i], baseSizes);
}

void GateShowcase::OnUpdate() {
  const double now = Time().Time();
  if (now < aimFrom || now >= aimUntil) return;
  for (const Ref<GateController>& gate : aimedAt)
    if (gate) gate->ActivateOutline();
}

}  // namespace sky
