// Draw-list commands that make the GUI's GL back end test what follows them against the scene's
// depth buffer, all at one depth, and a command that ends the test. World labels use them so the
// scene's nearer geometry hides them. Headless they are recorded and never run.
#pragma once

#include <optional>

struct ImDrawList;
struct ImDrawCmd;

namespace sky {

class WorldDepth {
 public:
  // `depth` is a depth-buffer value, 0 (near plane) to 1 (far plane); the scene must have been
  // drawn into the same depth buffer.
  static void Begin(ImDrawList& list, float depth);
  static void End(ImDrawList& list);

  // The depth a Begin command set, none for any other command.
  static std::optional<float> DepthOf(const ImDrawCmd& cmd);
  static bool IsEnd(const ImDrawCmd& cmd);
};

}  // namespace sky
