#include "playtest/autoplay.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene_manager.h"
#include "engine/services/input.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "hud/canvas_manager.h"
#include "level/gate_controller.h"
#include "player/aim_line.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(Autoplay);

namespace {
// A button is tapped again this often while its panel stays up (it may still be fading in).
constexpr int64_t kTapEveryFrames = 30;
// The aim is close enough to its target, in world units, to let go.
constexpr float kArrived = 0.05f;
// The farthest the aim is dragged in one frame, in world units: the ring's clamp acts each
// frame, so small steps slide around the inner circle instead of cutting through it.
constexpr float kMaxStep = 1.0f;
// Frames a release may take to reach the aim line and fire.
constexpr int32_t kReleaseFrames = 5;
// The candidate aim points: rings between the radii and directions around the centre.
constexpr int kRadii = 5;
constexpr int kAngles = 24;
// The margin by which a sure gate is nearer than the group's trigger sphere reaches and a
// hurtful one is kept farther, for the drift between the choice and the flight.
constexpr float kMargin = 0.35f;
// Samples of the flight: closer than the gates' thickness, and a bound for a huge ring.
constexpr float kSampleSpacing = 0.2f;
constexpr int kMaxSamples = 400;
}  // namespace

void Autoplay::Reflect(Fields& f) {
  f("levels", levels, Range(0, 1000000));
  f("stuckSeconds", stuckSeconds, Range(1, 86400));
  f("maxAimFrames", maxAimFrames, Range(1, 100000));
  f("lookaheadSeconds", lookaheadSeconds, Range(0, 600));
  f("readSeconds", readSeconds, Range(0, 60));
  f("levelsPlayed", levelsPlayed, Range(0, 1000000));
  f("shots", shots, Range(0, 100000000));
  f("retries", retries, Range(0, 100000000));
}

Vec2 Autoplay::DragFor(Vec3 from, Vec3 to, float inputCoeff, float screenWidth) {
  if (inputCoeff == 0) return Vec2(0);
  // The aim line moves x against the pointer and z with it upwards (pixels count y down).
  return Vec2(-(to.x - from.x), -(to.z - from.z)) * (screenWidth / inputCoeff);
}

Vec3 Autoplay::LocalAimFor(Vec3 world, Vec3 helo, Vec3 center) {
  Vec3 toCenter = center - helo;
  toCenter.y = 0;
  const Vec3 forward = Normalized(toCenter);
  const Vec3 left = glm::cross(forward, kUp);
  const Vec3 d = world - center;
  return Vec3(glm::dot(d, left), 0, glm::dot(d, forward));
}

void Autoplay::Down(Vec2 p) {
  pointer_ = p;
  Input().Queue({PointerEventType::Down, p});
}
void Autoplay::Move(Vec2 p) {
  pointer_ = p;
  Input().Queue({PointerEventType::Move, p});
}
void Autoplay::Up(Vec2 p) {
  pointer_ = p;
  Input().Queue({PointerEventType::Up, p});
}

void Autoplay::BeginLevel() {
  stage_ = Scenes().ActiveSceneIndex();
  levelStartFrame_ = Time().FrameCount();
  levelStartTime_ = Time().Time();
  reported_ = false;
  shots = 0;
  retries = 0;
  lastPlatform_ = -1;
  lastAmmo_ = -1;
  shotsHere_ = 0;
}

void Autoplay::EndLevel(const char* outcome) {
  reported_ = true;
  reportedTime_ = Time().Time();
  TraceLine("autoplay", {{"stage", stage_},
                         {"outcome", outcome},
                         {"frames", Time().FrameCount() - levelStartFrame_},
                         {"shots", shots},
                         {"retries", retries}});
}

void Autoplay::OnUpdate() {
  GameManager* game = GameManager::instance.Get();
  if (!begun_ || game != game_.Get()) {
    // A scene was entered: the next stage, or this one again.
    if (finishing_) {
      GetWorld().RequestStop(0);
      return;
    }
    game_ = Ref<GameManager>(game);
    aim_ = AimState::Idle;
    if (begun_ && Scenes().ActiveSceneIndex() == stage_ && !reported_) {
      ++retries;
    } else {
      BeginLevel();
    }
    begun_ = true;
  }
  // A scene without a game manager is never cleared either.
  if (!reported_ && Time().Time() - levelStartTime_ > stuckSeconds) {
    EndLevel("stuck");
    GetWorld().RequestStop(1);
    return;
  }
  // A continue that never leads to a scene is as stuck as a level that is never cleared.
  if (reported_ && Time().Time() - reportedTime_ > stuckSeconds) {
    Log().Error("autoplay: no scene was entered within " + std::to_string(stuckSeconds) +
                " s of game time after stage " + std::to_string(stage_) + " ended");
    GetWorld().RequestStop(1);
    return;
  }
  if (!game) return;

  CanvasManager* canvas = CanvasManager::instance.Get();
  if (game->isLevelSuccessful) {
    if (!reported_) {
      EndLevel("success");
      ++levelsPlayed;
      if (levels > 0 && levelsPlayed >= levels) finishing_ = true;
    }
    // A playable build's end: nothing more to play, and no scene comes; the run is over once
    // its levels are played, and otherwise waits for a tap on the full-game panel.
    if (canvas && canvas->FullGameShown()) {
      reportedTime_ = Time().Time();
      if (finishing_) GetWorld().RequestStop(0);
      return;
    }
    // As a player would, it reads the stars before going on; a watcher of the window sees them.
    if (canvas && canvas->successCanvasGroup && Time().Time() - reportedTime_ >= readSeconds)
      TapButton(canvas->successCanvasGroup->Object(), "OnTapContinue");
    return;
  }
  if (!game->isLevelActive) {
    if (canvas && canvas->mainMenuCanvasGroup)
      TapButton(canvas->mainMenuCanvasGroup->Object(), "OnTapStart");
    return;
  }

  PlayerController* player = PlayerController::instance.Get();
  if (!player) return;
  // Shots given back on a platform already shot at are a retry; a new platform's shots are not.
  if (player->currentPlatformIndex != lastPlatform_) shotsHere_ = 0;
  if (player->currentAmmo > lastAmmo_ && shotsHere_ > 0) {
    ++retries;
    shotsHere_ = 0;
  }
  lastPlatform_ = player->currentPlatformIndex;
  lastAmmo_ = player->currentAmmo;
  if (AimLine* aim = player->aimLine.Get()) PlayShot(*aim);
}

void Autoplay::WatchOrbit(const AimLine& aim) {
  SceneObject* center = aim.aimCenter.Get();
  if (!center) return;
  const Vec3 d = aim.Object().Position() - center->Position();
  const float angle = std::atan2(d.z, d.x);
  if (center == orbitCenter_.Get() && orbitKnown_ && Time().DeltaTime() > 0) {
    float delta = angle - orbitAngle_;
    // Wrapped into (-pi, pi]: the helicopter never turns half a circle in a frame.
    if (delta > std::numbers::pi_v<float>) delta -= 2 * std::numbers::pi_v<float>;
    if (delta < -std::numbers::pi_v<float>) delta += 2 * std::numbers::pi_v<float>;
    orbitRate_ = delta / Time().DeltaTime();
  }
  orbitCenter_ = Ref<SceneObject>(center);
  orbitAngle_ = angle;
  orbitKnown_ = true;
}

void Autoplay::PlayShot(AimLine& aim) {
  WatchOrbit(aim);
  const PlayerController* player = PlayerController::instance.Get();
  const DeployableAllyController* group = player ? player->deployableAlly.Get() : nullptr;
  // A release reaches the aim line on the next frame; one the cannon still holds a few frames
  // on was not taken, and the group is aimed again.
  if (firedGroup_) {
    if (!group || &group->Object() != firedGroup_.Get()) {
      ++shots;
      ++shotsHere_;
      firedGroup_ = {};
    } else if (++releasedFrames_ > kReleaseFrames) {
      firedGroup_ = {};
    }
  }
  const bool loaded = group && player->canShoot && player->currentAmmo >= 1 && aim.isActive &&
                      aim.aimCenter && &group->Object() != firedGroup_.Get();
  const Vec2 screen = Vec2(Input().ScreenSize());
  if (aim_ == AimState::Idle) {
    if (!loaded || Input().Held()) return;
    // The best this shot could do while the helicopter circles on for the look-ahead.
    bestAhead_ = 0;
    constexpr int kSteps = 30;
    for (int k = 0; k <= kSteps; ++k) {
      const float turn = orbitRate_ * lookaheadSeconds * static_cast<float>(k) / kSteps;
      bestAhead_ = std::max(bestAhead_, ChooseTarget(aim, turn).count);
    }
    deadline_ = Time().Time() + lookaheadSeconds;
    waitFrames_ = 0;
    aim_ = AimState::Waiting;
  }
  if (aim_ == AimState::Waiting) {
    if (!loaded) {
      aim_ = AimState::Idle;
      return;
    }
    // Looked at every few frames: the helicopter turns a fraction of a degree meanwhile.
    if (waitFrames_++ % 5 != 0 && Time().Time() < deadline_) return;
    const Choice now = ChooseTarget(aim, 0);
    if (now.count < bestAhead_ && Time().Time() < deadline_) return;
    target_ = now.point;
    planned_ = now.count;
    aimFrames_ = 0;
    pending_ = Vec3(0);
    aim_ = AimState::Holding;
    Down(screen * 0.5f);
    return;
  }
  // Holding: the group may have gone (the platform was cleared meanwhile); let go unfired.
  if (!loaded) {
    Up(pointer_);
    aim_ = AimState::Idle;
    return;
  }
  // The helicopter drifts while the aim moves: a target that no longer leaves the most is
  // replaced by the best from where it is now.
  const Vec3 muzzle = aim.startingPoint ? aim.startingPoint->Position() : aim.Object().Position();
  if (CountAlong(aim, muzzle, target_) < planned_) {
    const Choice now = ChooseTarget(aim, 0);
    target_ = now.point;
    planned_ = now.count;
  }
  // The move queued last frame is applied only after this update, by the aim line.
  const Vec3 want = LocalAimFor(target_, aim.Object().Position(), aim.aimCenter->Position());
  Vec3 step = want - (aim.localAimPosition + pending_);
  step.y = 0;
  const float distance = glm::length(step);
  if ((distance < kArrived && aimFrames_ >= 1) || aimFrames_ >= maxAimFrames) {
    Up(pointer_);
    firedGroup_ = Ref<SceneObject>(&group->Object());
    releasedFrames_ = 0;
    aim_ = AimState::Idle;
    return;
  }
  ++aimFrames_;
  if (distance > kMaxStep) step *= kMaxStep / distance;
  pending_ = step;
  Move(pointer_ + DragFor(Vec3(0), step, aim.inputCoeff, screen.x));
}

Autoplay::Choice Autoplay::ChooseTarget(const AimLine& aim, float turn) {
  // The helicopter, its muzzle and the aim frame turned about the platform's vertical axis.
  const Vec3 center = aim.aimCenter->Position();
  const Quat spin = AngleAxis(-glm::degrees(turn), kUp);
  const Vec3 helo = center + spin * (aim.Object().Position() - center);
  const Vec3 muzzle = aim.startingPoint ? aim.startingPoint->Position() : aim.Object().Position();
  const Vec3 start = center + spin * (muzzle - center);
  Vec3 toCenter = center - helo;
  toCenter.y = 0;
  const Vec3 forward = Normalized(toCenter);
  const Vec3 left = glm::cross(forward, kUp);
  const float inner = std::min(aim.innerRadius, aim.outerRadius);
  const float outer = aim.outerRadius;
  const Vec3 current = center + forward * aim.localAimPosition.z + left * aim.localAimPosition.x;

  Choice best{current, CountAlong(aim, start, current)};
  float bestScore = best.count;
  for (int r = 0; r < kRadii; ++r) {
    const float radius = inner + (outer - inner) * static_cast<float>(r) / (kRadii - 1);
    for (int a = 0; a < kAngles; ++a) {
      const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(a) / kAngles;
      const Vec3 point =
          center + forward * (radius * std::cos(angle)) + left * (radius * std::sin(angle));
      const float count = CountAlong(aim, start, point);
      // Of equal crowds, the one nearest the present aim: the shortest drag.
      const float score = count - 0.001f * glm::length(point - current);
      if (score > bestScore) {
        bestScore = score;
        best = {point, count};
      }
    }
  }
  return best;
}

float Autoplay::CountAlong(const AimLine& aim, Vec3 start, Vec3 end) {
  // The group's flight sampled densely along the shot curve, its trigger sphere tested against
  // the gate layers as the flight will: a gate that grows the group counts only when a sphere
  // smaller than the group's meets it, one that shrinks it as soon as a larger one does, so the
  // choice never hopes for a near miss nor risks a hurtful gate the curve skims (gates lie
  // almost flat, so a descending curve can run along one). Each gate counts once, in the order
  // met, from the one figure a launched group holds.
  met_.clear();
  const float length = glm::length(end - start) + std::abs(aim.lineHeight);
  const int n = std::clamp(static_cast<int>(length / kSampleSpacing), 1, kMaxSamples);
  const uint32_t mask = aim.outlineColliderMask;
  const DeployableAllyController* group = aim.ShotGroup();
  const float reach = group ? group->TriggerSphere().radius : 0;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const Vec3 point = AimLine::Parabola(start, end, aim.lineHeight, t);
    if (Physics().OverlapSphere(point, reach + kMargin, mask, overlaps_) <= 0) continue;
    const bool near =
        Physics().OverlapSphere(point, std::max(reach - kMargin, 0.0f), mask, inner_) > 0;
    for (Collider* collider : overlaps_) {
      const GateController* gate = GateController::Of(*collider);
      if (!gate) continue;
      auto it =
          std::find_if(met_.begin(), met_.end(), [gate](const Met& m) { return m.gate == gate; });
      if (it == met_.end()) {
        met_.push_back({gate, false});
        it = met_.end() - 1;
      }
      if (near && std::find(inner_.begin(), inner_.end(), collider) != inner_.end())
        it->surely = true;
    }
  }
  int32_t count = 1;
  for (const Met& m : met_) {
    const int32_t after = m.gate->Evaluate(count);
    if (after > count && !m.surely) continue;
    count = after;
    if (count == 0) return 0;
  }
  return static_cast<float>(count);
}

void Autoplay::TapButton(const SceneObject& panel, const char* method) {
  const int64_t frame = Time().FrameCount();
  if (frame - lastTapFrame_ < kTapEveryFrames) return;
  std::vector<Button*> buttons;
  panel.GetComponentsInChildren(buttons);
  for (const Button* button : buttons) {
    if (button->onTap.method != method) continue;
    Rect rect;
    if (!Ui().ScreenRect(button->Object(), rect)) continue;
    lastTapFrame_ = frame;
    Down(rect.Center());
    Up(rect.Center());
    return;
  }
}

}  // namespace sky
