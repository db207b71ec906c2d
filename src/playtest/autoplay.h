// A player driven from code for --autoplay: it taps to start, drags the aim through the gates that
// grow a group the most, releases once a group is loaded and taps continue on the success panel,
// all as pointer events a finger would make. It only reads the game (gates, the aim line, the UI)
// and writes one "autoplay" trace line per level; it ends the run after `levels` levels, or with
// code 1 when a level is not cleared within `stuckSeconds` of game time. Lives on a keep-alive
// object, so it follows the game from stage to stage.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"

namespace sky {

class AimLine;
class Button;
class Collider;
class GameManager;
class GateController;

class Autoplay : public Component {
 public:
  // Tuning.
  int32_t levels = 0;           // levels to play before the run ends; 0 plays on
  float stuckSeconds = 600;     // game time a level may take before it counts as stuck
  int32_t maxAimFrames = 90;    // a drag that has not arrived by then is released anyway
  float lookaheadSeconds = 30;  // how long a loaded shot may wait for the helicopter to circle to
                                // where the curve reaches better gates
  float readSeconds = 1.5f;     // how long the success panel is looked at before continue

  // Run time.
  int32_t levelsPlayed = 0;
  int32_t shots = 0;
  int32_t retries = 0;

  void Reflect(Fields& f) override;
  void OnUpdate() override;

  // The pointer move, in screen pixels, that takes the aim offset from `from` to `to` for an aim
  // line with `inputCoeff` on a screen `screenWidth` pixels wide (ignoring the ring's clamp).
  static Vec2 DragFor(Vec3 from, Vec3 to, float inputCoeff, float screenWidth);
  // The aim offset (x to the left, z beyond the centre) that puts the aim at `world` for a
  // helicopter at `helo` aiming around `center`.
  static Vec3 LocalAimFor(Vec3 world, Vec3 helo, Vec3 center);

 private:
  enum class AimState : uint8_t { Idle, Waiting, Holding };

  // The best aim point found and the head-count its curve leaves.
  struct Choice {
    Vec3 point{0};
    float count = 0;
  };

  void BeginLevel();
  void EndLevel(const char* outcome);
  void PlayShot(AimLine& aim);
  // The world point of the ring whose shot curve passes the gates that leave the most allies, for
  // the helicopter turned `turn` radians further about the platform (0: where it is now).
  Choice ChooseTarget(const AimLine& aim, float turn);
  // Follows the helicopter's angle about its platform to learn how fast it circles.
  void WatchOrbit(const AimLine& aim);
  float CountAlong(const AimLine& aim, Vec3 start, Vec3 end);
  // Taps the centre of the first button under `panel` that calls `method`, every few frames.
  void TapButton(const SceneObject& panel, const char* method);
  void Down(Vec2 p);
  void Move(Vec2 p);
  void Up(Vec2 p);

  bool begun_ = false;     // a level is being counted
  Ref<GameManager> game_;  // the scene's game manager the level counts are for
  int stage_ = -1;         // the build index of the level being played
  int64_t levelStartFrame_ = 0;
  double levelStartTime_ = 0;
  bool reported_ = false;    // the level's line is written
  double reportedTime_ = 0;  // when it was: the next scene is due within stuckSeconds of it
  bool finishing_ = false;   // the last level is over; waiting for the next scene
  int32_t lastPlatform_ = -1, lastAmmo_ = -1;
  int32_t shotsHere_ = 0;  // shots released on the present platform since its last start
  AimState aim_ = AimState::Idle;
  Vec3 target_{0};
  float planned_ = 0;
  float bestAhead_ = 0;  // the most a shot could leave within the look-ahead
  double deadline_ = 0;  // when a waiting shot is fired whatever it leaves
  int32_t waitFrames_ = 0;
  // The group released last, until the game shows whether it fired: a release the aim line did
  // not take (it was turned off that very frame, the platform cleared) leaves it in the cannon,
  // to be aimed again rather than waited for.
  Ref<SceneObject> firedGroup_;
  int32_t releasedFrames_ = 0;  // frames since that release
  Ref<SceneObject> orbitCenter_;
  float orbitAngle_ = 0;  // the helicopter's angle about its platform last frame
  float orbitRate_ = 0;   // radians per second, measured
  bool orbitKnown_ = false;
  // A gate the flight meets, in the order met, and whether the group surely passes it.
  struct Met {
    const GateController* gate;
    bool surely;
  };
  std::vector<Met> met_;  // scratch of CountAlong
  std::vector<Collider*> overlaps_, inner_;
  Vec2 pointer_{0};
  int32_t aimFrames_ = 0;
  Vec3 pending_{0};  // the drag queued last frame, not yet applied
  int64_t lastTapFrame_ = -1000;
};

}  // namespace sky
