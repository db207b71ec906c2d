// Feeds arbitrary argument lists to the command-line parser: NUL bytes separate the arguments.
// The parser only reads its arguments, so nothing is played, opened or written.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "engine/app/command_line.h"

namespace {

// Swallows everything, so help text and messages cost nothing.
class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

constexpr size_t kMaxArgs = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"skydrop"};
  std::string current;
  for (size_t i = 0; i < size && args.size() < kMaxArgs; ++i) {
    if (data[i] == 0) {
      args.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty() && args.size() < kMaxArgs) args.push_back(std::move(current));

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);

  NullBuffer buffer;
  std::ostream out(&buffer), err(&buffer);
  const sky::CommandLine line =
      sky::ParseCommandLine(static_cast<int>(args.size()), argv.data(), out, err);
  // What the parser promises: a code only for an exit, and a played run only with sane values.
  if (line.action != sky::CommandLine::Action::Exit && line.exitCode != 0) __builtin_trap();
  if (line.action == sky::CommandLine::Action::Exit && line.exitCode != 0 && line.exitCode != 2)
    __builtin_trap();
  if (line.action == sky::CommandLine::Action::Play) {
    const sky::AppOptions& o = line.options;
    if (o.frames && *o.frames < 0) __builtin_trap();
    if (o.fixedDt && !(*o.fixedDt > 0 && *o.fixedDt <= 1)) __builtin_trap();
    if (o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192) __builtin_trap();
  }
  return 0;
}
