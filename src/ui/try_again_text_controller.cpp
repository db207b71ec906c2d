#include "ui/try_again_text_controller.h"

#include "platform/data/fields.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tweens.h"
#include "platform/ui/text.h"

namespace sky {

SKY_REGISTER_COMPONENT(TryAgainTextController);

void TryAgainTextController::Reflect(Fields& f) {
  f("showSound", showSound);
}

void TryAgainTextController::OnStart() {
  text = Ref<Text>(Object().GetComponent<Text>());
  if (Text* label = text.Get()) label->SetEnabled(false);
}

void TryAgainTextController::Show() {
  showSound.PlayCentred(*this);
  Text* label = text.Get();
  if (!label) return;
  label->SetEnabled(true);
  Tweens().Scale(label->Object(), Vec3(1), kShowSeconds).From(kStartScale);
  Tweens()
      .Alpha(*label, 0, kShowSeconds)
      .From(1.0f)
      .SetEase(Ease::Linear)
      .OnComplete([hidden = text] {
        if (Text* t = hidden.Get()) t->SetEnabled(false);
      });
}

}  // namespace sky
