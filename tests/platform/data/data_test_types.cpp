#include "data_test_types.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/scene/component_type.h"

namespace sky::test {

SKY_REGISTER_COMPONENT(DataHealth);
SKY_REGISTER_COMPONENT(DataSpawner);
SKY_REGISTER_COMPONENT(DataPlatform);

TempDataDir::TempDataDir() {
  static int counter = 0;
  // The process id keeps test processes running side by side apart; the counter does the same for
  // folders within one process.
  path_ = std::filesystem::temp_directory_path() /
          ("skydrop-data-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDataDir::~TempDataDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, since an exception leaving a
  // destructor would end the process.
  std::filesystem::remove_all(path_, ec);
}

void TempDataDir::Write(const std::string& relative, const std::string& text) const {
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

}  // namespace sky::test
