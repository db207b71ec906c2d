#include "playtest/sandbox_director.h"

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/data/fields.h"
#include "engine/fx/particle_effect.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/services/haptics.h"
#include "engine/ui/text.h"

namespace sky {

SKY_REGISTER_COMPONENT(SandboxDirector);

void SandboxDirector::Reflect(Fields& f) {
  f("allies", allies, MaxItems(1000));
  f("enemies", enemies, MaxItems(1000));
  f("aimLine", aimLine);
  f("cannon", cannon);
  f("marker", marker);
  f("burst", burst);
  f("helicopter", helicopter);
  f("status", status);
  f("cycleSeconds", cycleSeconds, Positive().Max(3600));
  f.Method("Burst", &SandboxDirector::Burst);
}

void SandboxDirector::OnStart() {
  if (helicopter) {
    mainRotor_ = helicopter->FindDescendant("MainRotor");
    tailRotor_ = helicopter->FindDescendant("TailRotor");
  }
  allyState_.resize(allies.size());
  enemyState_.resize(enemies.size());
  for (size_t i = 0; i < allies.size(); ++i)
    if (allies[i]) allyState_[i].home = allies[i]->Position();
  for (size_t i = 0; i < enemies.size(); ++i)
    if (enemies[i]) enemyState_[i].home = enemies[i]->Position();
}

void SandboxDirector::Drive(SceneObject& figure, SceneObject* opponent, Fighter& state,
                            float offset, bool charges) {
  Animator* animator = figure.GetComponent<Animator>();
  const float t = std::fmod(static_cast<float>(Time().Time()) + offset, cycleSeconds);
  const float third = cycleSeconds / 3;
  const int phase = t < third ? 0 : (t < 2 * third ? 1 : 2);
  const Vec3 target = opponent ? opponent->Position() : state.home;
  // Chargers stop a little short of their opponent; defenders hold their ground.
  const Vec3 front = state.home + (target - state.home) * 0.8f;
  if (phase != state.phase && animator) {
    if (charges && phase != 1) animator->SetTrigger(Animator::kRun);
    if (charges && phase == 1) animator->SetTrigger(Animator::kRunEnd);
  }
  state.phase = phase;
  if (charges) {
    const float k = phase == 0 ? t / third : (phase == 1 ? 1.0f : 1 - (t - 2 * third) / third);
    figure.SetPosition(glm::mix(state.home, front, k));
    const Vec3 heading = phase == 2 ? state.home - front : target - figure.Position();
    figure.SetRotation(LookRotation({heading.x, 0, heading.z}));
  } else {
    figure.SetRotation(LookRotation({target.x - state.home.x, 0, target.z - state.home.z}));
  }
  if (phase == 1 && animator && Time().Time() >= state.nextStrike) {
    animator->SetInteger(Animator::kAttackIndex, animator->GetInteger(Animator::kAttackIndex) + 1);
    animator->SetTrigger(Animator::kAttack);
    state.nextStrike = static_cast<float>(Time().Time()) + 0.6f;
  }
}

void SandboxDirector::OnUpdate() {
  for (size_t i = 0; i < allies.size() && i < allyState_.size(); ++i) {
    SceneObject* ally = allies[i].Get();
    if (!ally) continue;
    SceneObject* enemy = enemies.empty() ? nullptr : enemies[i % enemies.size()].Get();
    Drive(*ally, enemy, allyState_[i], 0.4f * static_cast<float>(i), true);
  }
  for (size_t i = 0; i < enemies.size() && i < enemyState_.size(); ++i) {
    SceneObject* enemy = enemies[i].Get();
    if (!enemy) continue;
    SceneObject* ally = allies.empty() ? nullptr : allies[i % allies.size()].Get();
    Drive(*enemy, ally, enemyState_[i], 0.4f * static_cast<float>(i), false);
  }

  const float dt = Time().DeltaTime();
  if (mainRotor_)
    mainRotor_->SetLocalRotation(mainRotor_->LocalRotation() * AngleAxis(900 * dt, kUp));
  if (tailRotor_)
    tailRotor_->SetLocalRotation(tailRotor_->LocalRotation() * AngleAxis(1400 * dt, kForward));

  DrawAim();

  if (Time().Time() >= nextBurst_ && burst && !enemies.empty()) {
    if (SceneObject* e = enemies[static_cast<size_t>(bursts_) % enemies.size()].Get()) {
      burst->Object().SetPosition(e->Position() + Vec3(0, 1, 0));
      burst->Play();
    }
    ++bursts_;
    nextBurst_ = static_cast<float>(Time().Time()) + 1.5f;
  }
}

void SandboxDirector::DrawAim() {
  if (!aimLine || !cannon || !marker) return;
  // The marker circles its starting point; the arc rises half its height above the chord.
  const float t = static_cast<float>(Time().Time());
  const Vec3 centre = marker->Parent() ? marker->Parent()->Position() : Vec3(0);
  marker->SetPosition(centre + Vec3(2.5f * std::cos(t * 0.7f), 0.05f, 2.5f * std::sin(t * 0.7f)));
  const Vec3 start = cannon->Position();
  const Vec3 end = marker->Position();
  const float height = 6;
  for (size_t i = 0; i < arc_.size(); ++i) {
    const float s = static_cast<float>(i) / static_cast<float>(arc_.size() - 1);
    arc_[i] = glm::mix(start, end, s) + Vec3(0, height * 2 * s * (1 - s), 0);
  }
  aimLine->SetPositions(arc_);
}

void SandboxDirector::Burst() {
  if (burst && marker) {
    burst->Object().SetPosition(marker->Position() + Vec3(0, 0.5f, 0));
    burst->Play();
  }
  Haptics().Impact(HapticStrength::Light);
  if (status) status->text = "Bursts fired: " + std::to_string(++bursts_);
}

}  // namespace sky
