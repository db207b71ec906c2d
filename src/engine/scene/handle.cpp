#include "engine/scene/handle.h"

namespace sky {
namespace detail {

std::vector<Slot>& Slots() {
  static std::vector<Slot> slots(1);
  return slots;
}

namespace {
uint32_t freeHead = 0;
}

}  // namespace detail

Handled::Handled() {
  auto& slots = detail::Slots();
  if (detail::freeHead != 0) {
    slot_ = detail::freeHead;
    detail::freeHead = slots[slot_].nextFree;
  } else {
    slot_ = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  detail::Slot& s = slots[slot_];
  s.target = this;
  s.nextFree = 0;
  generation_ = s.generation;
}

Handled::~Handled() {
  detail::Slot& s = detail::Slots()[slot_];
  s.target = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // zero stays reserved for "never pointed at anything"
  s.nextFree = detail::freeHead;
  detail::freeHead = slot_;
}

}  // namespace sky
