#include "combat/chibi_boss.h"

#include "combat/health_display.h"
#include "core/logger.h"
#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace sky {

SKY_REGISTER_COMPONENT(ChibiBoss);

void ChibiBoss::Reflect(Fields& f) {
  Defender::Reflect(f);
  f("hpBarCradle", hpBarCradle);
  f("hpBar", hpBar);
  f("hpText", hpText);
  f("roarSound", roarSound);
  // Run-time state, listed so the scene dump shows where a fight stands.
  f("lookTarget", lookTarget);
  f("maxHp", maxHp, Range(0, 100000000));
}

void ChibiBoss::OnStart() {
  Defender::OnStart();
  // The boss conversion or the platform reset has written health by now.
  maxHp = static_cast<int32_t>(health);
  if (Image* bar = hpBar.Get()) bar->fillAmount = 1;
  roarSound.Play(*this);
}

void ChibiBoss::OnUpdate() {
  if (SceneObject* target = lookTarget.Get()) Object().LookAt(target->Position());
  Defender::OnUpdate();
  if (!FacePlayer(hpBarCradle.Get()) && !warnedNoPlayer_) {
    warnedNoPlayer_ = true;
    Logger::Log("ChibiBoss on " + Name() + ": no PlayerController; the health bar does not turn",
                Logger::LogLevel::Warning, &Object());
  }
  DrainBar(hpBar.Get(), HealthShare(health, maxHp), kBarDrainSpeed * Time().DeltaTime());
  // Unlike the player's boss unit, a negative health shows as it is.
  if (Text* text = hpText.Get()) text->text = FormatHealth(health);
}

}  // namespace sky
