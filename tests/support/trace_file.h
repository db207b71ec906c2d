// A trace file as the tests read it: one JSON object per line, in order; a line that does not
// parse stays in the list as a discarded value, so a test can tell a broken line from a missing
// one.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sky::testing_support {

inline std::vector<nlohmann::json> ReadTraceFile(const std::filesystem::path& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return lines;
}

}  // namespace sky::testing_support
