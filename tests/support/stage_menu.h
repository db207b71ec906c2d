// Waiting for a shipped stage's menu to take its start tap: the screen has faded in and the menu
// panel shows in full, however long the fades are tuned to take.
#pragma once

#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "hud/canvas_manager.h"
#include "support/step_until.h"
#include "support/ui_test_world.h"

namespace sky::test {

// Steps `ui` until the menu is up; whether it came.
inline bool StepUntilMenuIsUp(UiTestWorld& ui) {
  return testing_support::StepUntil([&] { ui.Step(); },
                                    [] {
                                      const CanvasManager* canvas = CanvasManager::instance.Get();
                                      if (!canvas) return false;
                                      const PanelGroup* menu = canvas->mainMenuCanvasGroup.Get();
                                      const Image* fader = canvas->screenFader.Get();
                                      return menu && menu->takesInput && menu->alpha >= 1 &&
                                             (!fader || fader->color.a <= 0);
                                    });
}

}  // namespace sky::test
