// Input scripts: any text through the parser; a script it accepts is fed frame by frame into an
// Input, as a headless run does.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/app/input_script.h"
#include "engine/services/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const std::optional<sky::InputScript> script =
      sky::InputScript::Parse({reinterpret_cast<const char*>(data), size}, error);
  if (!script) return 0;
  sky::Input input;
  input.SetScreenSize({720, 1280});
  // Only the frames that have events: a script's last frame may be far away.
  int64_t previous = -1;
  for (const sky::InputScript::Entry& entry : script->Entries()) {
    if (entry.frame == previous) continue;
    previous = entry.frame;
    input.BeginFrame();
    script->FeedFrame(entry.frame, input);
  }
  return 0;
}
