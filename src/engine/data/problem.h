// One fault found in game data: which file, where in it (a JSON pointer) and what is wrong.
#pragma once

#include <string>

namespace sky {

struct Problem {
  std::string file;     // relative to the data directory, e.g. "scenes/Stage1.json"
  std::string pointer;  // e.g. "/objects/2/components/0/ammoPerPhase"; empty for the whole file
  std::string message;

  // "scenes/Stage1.json:/objects/2/components/0/ammoPerPhase: expected an integer, found "x""
  std::string ToString() const;
  friend bool operator==(const Problem&, const Problem&) = default;
};

}  // namespace sky
