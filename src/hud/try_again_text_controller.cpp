#include "hud/try_again_text_controller.h"

#include <cmath>

#include "engine/data/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(TryAgainTextController);

void TryAgainTextController::Reflect(Fields& f) {
  f("showSound", showSound);
}

void TryAgainTextController::OnStart() {
  text = Ref<Text>(Object().GetComponent<Text>());
  plate = Ref<Image>(Object().GetComponent<Image>());
  box = Ref<RectTransform>(Object().GetComponent<RectTransform>());
  if (Text* label = text.Get()) label->SetEnabled(false);
  if (Image* back = plate.Get()) {
    plateAlpha_ = back->color.a;
    back->SetEnabled(false);
  }
  if (const RectTransform* rt = box.Get()) restX_ = rt->position.x;
  if (PlayerController* player = PlayerController::instance.Get())
    player->PlatformResetEvent.Subscribe(this, &TryAgainTextController::Show);
}

void TryAgainTextController::Show() {
  showSound.PlayCentred(*this);
  Text* label = text.Get();
  if (!label) return;
  // A show over a running one starts it afresh: the older fade, ending first, would otherwise
  // hide the label in the middle of the newer one.
  Tweens().Kill(label->Object());
  label->SetEnabled(true);
  Tweens().Scale(label->Object(), Vec3(1), kShowSeconds).From(kStartScale);
  Tweens()
      .Alpha(*label, 0, kShowSeconds)
      .From(1.0f)
      .SetEase(Ease::Linear)
      .OnComplete([hidden = text] {
        if (Text* t = hidden.Get()) t->SetEnabled(false);
      });
  // The plate fades and hides with the label: left behind, it would read as an empty box.
  if (Image* back = plate.Get()) {
    back->SetEnabled(true);
    Tweens()
        .Alpha(*back, 0, kShowSeconds)
        .From(plateAlpha_)
        .SetEase(Ease::Linear)
        .OnComplete([hidden = plate] {
          if (Image* p = hidden.Get()) p->SetEnabled(false);
        });
  }
  if (RectTransform* rt = box.Get()) {
    // Runs from the resting place every time, so a show cut short mid-shake leaves it centred.
    const float rest = restX_;
    Tweens()
        .Float([] { return 0.0f; },
               [rt, rest](float phase) {
                 constexpr float kTurn = 6.2831853f;
                 rt->position.x =
                     rest + kShakeReach * (1 - phase) * std::sin(phase * kTurn * kShakeSwings);
               },
               1, kShakeSeconds, Ref<Handled>(rt))
        .From(0.0f)
        .SetEase(Ease::Linear);
  }
}

}  // namespace sky
