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
  f("player", player);
  f("levels", levels, Range(0, 1000000));
  f("stuckSeconds", stuckSeconds, Range(1, 86400));
  f("maxAimFrames", maxAimFrames, Range(1, 100000));
  f("lookaheadSeconds", lookaheadSeconds, Range(0, 600));
  f("readSeconds", readSeconds, Range(0, 60));
  f("reactionMin", reactionMin, Range(0, 60));
  f("reactionMax", reactionMax, Range(0, 60));
  f("fireMin", fireMin, Range(0, 600));
  f("fireMax", fireMax, Range(0, 600));
  f("dragMin", dragMin, Range(0, 60));
  f("dragMax", dragMax, Range(0, 60));
  f("aimNoise", aimNoise, Range(0, 10000));
  f("tapSeconds", tapSeconds, Range(0, 10));
  f("levelsPlayed", levelsPlayed, Range(0, 1000000));
  f("shots", shots, Range(0, 100000000));
  f("retries", retries, Range(0, 100000000));
}

const char* Autoplay::PlayerName(Player kind) {
  return kind == Player::Human ? "human" : "best";
}

float Autoplay::Gaussian() {
  // Box-Muller on the engine's own uniform mapping, the same with every standard library.
  const float u1 = std::max(random_.Range(0.0f, 1.0f), 1e-7f);
  const float u2 = random_.Range(0.0f, 1.0f);
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi_v<float> * u2);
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
}

void Autoplay::OnRetryStarted(bool /*boss*/) {
  if (!reported_) ++retries;
}

void Autoplay::EndLevel(const char* outcome) {
  reported_ = true;
  reportedTime_ = Time().Time();
  TraceLine("autoplay", {{"stage", stage_},
                         {"player", PlayerName(player)},
                         {"outcome", outcome},
                         {"frames", Time().FrameCount() - levelStartFrame_},
                         {"shots", shots},
                         {"retries", retries}});
}

void Autoplay::OnUpdate() {
  // A tap's finger comes up a moment after it went down.
  if (liftFrame_ >= 0 && Time().FrameCount() >= liftFrame_) {
    liftFrame_ = -1;
    Up(liftAt_);
  }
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

  PlayerController* controller = PlayerController::instance.Get();
  if (!controller) return;
  // The game says when a platform is started again; each scene has a controller of its own.
  if (controller != watched_.Get()) {
    watched_ = Ref<PlayerController>(controller);
    controller->RetryStartedEvent.Subscribe(this, &Autoplay::OnRetryStarted);
  }
  if (AimLine* aim = controller->aimLine.Get()) PlayShot(*aim);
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

// Holding: the group may have gone (the platform was cleared meanwhile), so the finger lets go
// unfired; else the helicopter drifts while the aim moves, and a target that no longer leaves the
// most is replaced by the best from where it is now. False once the finger let go.
bool Autoplay::KeepHolding(const AimLine& aim, bool loaded) {
  if (!loaded) {
    Up(pointer_);
    aim_ = AimState::Idle;
    return false;
  }
  const Vec3 muzzle = aim.startingPoint ? aim.startingPoint->Position() : aim.Object().Position();
  if (CountAlong(aim, muzzle, target_) < planned_) {
    const Choice now = ChooseTarget(aim, 0);
    target_ = now.point;
    planned_ = now.count;
  }
  return true;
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
      firedGroup_ = {};
    } else if (++releasedFrames_ > kReleaseFrames) {
      firedGroup_ = {};
    }
  }
  const bool loaded = group && player->canShoot && player->currentAmmo >= 1 && aim.isActive &&
                      aim.aimCenter && &group->Object() != firedGroup_.Get();
  if (Human()) {
    PlayHumanShot(aim, group, loaded);
    return;
  }
  const Vec2 screen = Vec2(Input().ScreenSize());
  if (aim_ == AimState::Idle) {
    if (!loaded || Input().Held()) return;
    bestAhead_ = BestWithin(aim, lookaheadSeconds);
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
  if (!KeepHolding(aim, loaded)) return;
  // The move queued last frame is applied only after this update, by the aim line.
  const Vec3 want = LocalAimFor(target_, aim.Object().Position(), aim.aimCenter->Position());
  Vec3 step = want - (aim.localAimPosition + pending_);
  step.y = 0;
  const float distance = glm::length(step);
  if ((distance < kArrived && aimFrames_ >= 1) || aimFrames_ >= maxAimFrames) {
    Release(*group);
    return;
  }
  ++aimFrames_;
  if (distance > kMaxStep) step *= kMaxStep / distance;
  pending_ = step;
  Move(pointer_ + DragFor(Vec3(0), step, aim.inputCoeff, screen.x));
}

void Autoplay::Release(const DeployableAllyController& group) {
  Up(pointer_);
  firedGroup_ = Ref<SceneObject>(&group.Object());
  releasedFrames_ = 0;
  aim_ = AimState::Idle;
}

float Autoplay::BestWithin(const AimLine& aim, float seconds) {
  float best = 0;
  constexpr int kSteps = 30;
  for (int k = 0; k <= kSteps; ++k) {
    const float turn = orbitRate_ * seconds * static_cast<float>(k) / kSteps;
    best = std::max(best, ChooseTarget(aim, turn).count);
  }
  return best;
}

void Autoplay::PlayHumanShot(AimLine& aim, const DeployableAllyController* group, bool loaded) {
  const Vec2 screen = Vec2(Input().ScreenSize());
  const double now = Time().Time();
  if (aim_ == AimState::Idle) {
    if (!loaded || Input().Held()) return;
    // What this shot will take: the reaction before a drag, how long the drag lasts and by when
    // it is let go, and the best the gates offer meanwhile, the shot it hopes for.
    reactAt_ = now + random_.Range(reactionMin, std::max(reactionMin, reactionMax));
    dragSeconds_ = random_.Range(dragMin, std::max(dragMin, dragMax));
    deadline_ =
        std::max(now + random_.Range(fireMin, std::max(fireMin, fireMax)), reactAt_ + dragSeconds_);
    bestAhead_ = BestWithin(aim, static_cast<float>(deadline_ - dragSeconds_ - now));
    waitFrames_ = 0;
    aim_ = AimState::Waiting;
    return;
  }
  if (aim_ == AimState::Waiting) {
    if (!loaded) {
      aim_ = AimState::Idle;
      return;
    }
    if (now < reactAt_) return;
    // The last moment to begin the drag and still let go in time.
    const bool late = now + dragSeconds_ >= deadline_;
    if (waitFrames_++ % 5 != 0 && !late) return;
    const Choice choice = ChooseTarget(aim, 0);
    if (choice.count < bestAhead_ && !late) return;
    target_ = choice.point;
    planned_ = choice.count;
    aimFrames_ = 0;
    pending_ = Vec3(0);
    dragEnd_ = now + dragSeconds_;
    // The finger lands off its mark by a Gaussian error on each screen axis, as an aim offset.
    const Vec2 miss = Vec2(Gaussian(), Gaussian()) * aimNoise;
    noise_ = screen.x > 0 ? Vec3(-miss.x, 0, -miss.y) * (aim.inputCoeff / screen.x) : Vec3(0);
    // Anywhere near the middle of the screen, away from the buttons at its edges.
    const Vec2 touch = screen * Vec2(random_.Range(0.4f, 0.6f), random_.Range(0.4f, 0.6f));
    aim_ = AimState::Holding;
    Down(touch);
    return;
  }
  if (!KeepHolding(aim, loaded)) return;
  // The mark missed by the error, kept in the ring as the aim line keeps the aim.
  Vec3 want = LocalAimFor(target_, aim.Object().Position(), aim.aimCenter->Position()) + noise_;
  const float inner = std::min(aim.innerRadius, aim.outerRadius);
  if (const float m = glm::length(want); m > aim.outerRadius) {
    want *= aim.outerRadius / m;
  } else if (m < inner && m > 1e-6f) {
    want *= inner / m;
  }
  Vec3 step = want - (aim.localAimPosition + pending_);
  step.y = 0;
  const float distance = glm::length(step);
  if ((now >= dragEnd_ && distance < kArrived && aimFrames_ >= 1) || aimFrames_ >= maxAimFrames) {
    Release(*group);
    return;
  }
  ++aimFrames_;
  // The rest of the way spread over the frames left until the release is due.
  const float dt = Time().DeltaTime();
  const double left = dragEnd_ - now;
  const int framesLeft = dt > 0 ? std::max(1, static_cast<int>(std::ceil(left / dt))) : 1;
  step /= static_cast<float>(framesLeft);
  if (const float length = glm::length(step); length > kMaxStep) step *= kMaxStep / length;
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
  if (Human()) {
    // A panel newly looked at is tapped after a reaction; a finger still down waits.
    if (&panel != tapPanel_.Get()) {
      tapPanel_ = Ref<SceneObject>(const_cast<SceneObject*>(&panel));
      tapAt_ = Time().Time() + random_.Range(reactionMin, std::max(reactionMin, reactionMax));
    }
    if (Time().Time() < tapAt_ || liftFrame_ >= 0) return;
  }
  if (frame - lastTapFrame_ < kTapEveryFrames) return;
  std::vector<Button*> buttons;
  panel.GetComponentsInChildren(buttons);
  for (const Button* button : buttons) {
    if (button->onTap.method != method) continue;
    Rect rect;
    if (!Ui().ScreenRect(button->Object(), rect)) continue;
    lastTapFrame_ = frame;
    Down(rect.Center());
    if (Human()) {
      // Held for a moment, as a finger is; the press and the lift both land on the button.
      const float dt = Time().DeltaTime();
      liftFrame_ = frame + (dt > 0 ? std::max<int64_t>(1, std::lround(tapSeconds / dt)) : 1);
      liftAt_ = rect.Center();
    } else {
      Up(rect.Center());
    }
    return;
  }
}

}  // namespace sky
