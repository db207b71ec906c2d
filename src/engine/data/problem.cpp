#include "engine/data/problem.h"

namespace sky {

std::string Problem::ToString() const {
  if (pointer.empty()) return file + ": " + message;
  return file + ":" + pointer + ": " + message;
}

}  // namespace sky
