#include "engine/services/input.h"

namespace sky {

void Input::Feed(const PointerEvent& event) {
  if (feedLog_) feedLog_->push_back(event);
  position_ = event.position;
  switch (event.type) {
    case PointerEventType::Down:
      if (!held_) {
        pressed_ = true;
        held_ = true;
      }
      break;
    case PointerEventType::Move:
      break;
    case PointerEventType::Up:
      if (held_) {
        released_ = true;
        held_ = false;
      }
      break;
  }
}

void Input::FeedQueued() {
  // Swapped out first: feeding never queues, but a handler that did would not loop here.
  std::vector<PointerEvent> events;
  events.swap(queued_);
  for (const PointerEvent& event : events) Feed(event);
}

}  // namespace sky
