// The screen UI and the immediate-mode GUI pass (Dear ImGui). Runs headless too: layout, taps and
// GUI code work without a window; only drawing needs one.
#pragma once

namespace sky {

class Input;
class World;

class UiSystem {
 public:
  explicit UiSystem(World& world);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // After the pointer was read: taps on buttons, panels that take the pointer.
  void ProcessInput(Input& input);
  // Around the components' OnGui calls.
  void BeginGui();
  void EndGui();

 private:
  World& world_;
};

}  // namespace sky
