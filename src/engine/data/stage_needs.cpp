#include "engine/data/stage_needs.h"

namespace sky {

std::vector<StageNeed>& StageNeeds() {
  // Built on first use: declarations run during static initialisation, in any file order.
  static std::vector<StageNeed> needs;
  return needs;
}

}  // namespace sky
