#include "hud/gate_hud_fade.h"

#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_system.h"
#include "level/gate_label_layout.h"
#include "level/level_manager.h"
#include "level/platform_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(GateHudFade);

void GateHudFade::Reflect(Fields& f) {
  f("covers", covers, MaxItems(32));
}

void GateHudFade::OnUpdate() {
  rects.clear();
  for (const Ref<SceneObject>& ref : covers) {
    const SceneObject* cover = ref.Get();
    Rect r;
    if (cover && cover->ActiveInHierarchy() && Ui().ScreenRect(*cover, r)) rects.push_back(r);
  }
  // Every platform of the level hears it: the one in play may change within the frame.
  const LevelManager* level = LevelManager::instance.Get();
  if (!level) return;
  for (const Ref<PlatformController>& platform : level->levelPlatforms)
    if (GateLabelLayout* layout =
            platform ? platform->Object().GetComponent<GateLabelLayout>() : nullptr)
      layout->covered.assign(rects.begin(), rects.end());
}

}  // namespace sky
