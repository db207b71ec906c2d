#include "engine/ui/safe_area.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(SafeArea);

}  // namespace sky
