#include "platform/ui/safe_area.h"

#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(SafeArea);

}  // namespace sky
