// A player driven from code for --autoplay: it taps to start, drags the aim through the gates that
// grow a group the most, releases once a group is loaded and taps continue on the success panel,
// all as pointer events a finger would make. The best player waits for the best shot the circling
// helicopter will offer and aims exactly; the human one takes a reaction time before each drag and
// tap, drags for a few hundred milliseconds, misses its release point by a Gaussian error on
// screen and fires within a few seconds whatever the gates then offer. Its draws come from its
// own generator, seeded from the run's seed, so a seed plays the same way every time. It only reads
// the game (gates, the aim line, the UI) and writes one "autoplay" trace line per level; it ends
// the run after `levels` levels, or with code 1 when a level is not cleared within `stuckSeconds`
// of game time. Lives on a keep-alive object, so it follows the game from stage to stage.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/enum_names.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"
#include "engine/services/random.h"

namespace sky {

class AimLine;
class Button;
class Collider;
class DeployableAllyController;
class GameManager;
class GateController;
class PlayerController;

class Autoplay : public Component {
 public:
  SKY_MEMBER_ENUM(Player, Best, Human);

  // Tuning.
  Player player = Player::Best;
  int32_t levels = 0;           // levels to play before the run ends; 0 plays on
  float stuckSeconds = 600;     // game time a level may take before it counts as stuck
  int32_t maxAimFrames = 90;    // a drag that has not arrived by then is released anyway
  float lookaheadSeconds = 30;  // how long a loaded shot may wait for the helicopter to circle to
                                // where the curve reaches better gates
  float readSeconds = 1.5f;     // how long the success panel is looked at before continue
  // The human player's: seconds from a shot or a button becoming possible to the first move.
  float reactionMin = 0.4f, reactionMax = 1.0f;
  // Seconds after a shot became possible by which it is released, whatever it then leaves.
  float fireMin = 1.5f, fireMax = 4.0f;
  float dragMin = 0.25f, dragMax = 0.6f;  // seconds from touching down to the release
  float aimNoise = 12;                    // pixels: the release point's error on each axis (sigma)
  float tapSeconds = 0.1f;                // a tap's time between touching down and lifting

  // Run time.
  int32_t levelsPlayed = 0;
  int32_t shots = 0;
  int32_t retries = 0;

  void Reflect(Fields& f) override;
  void OnUpdate() override;

  // Seeds the human player's draws (the run's seed); the same seed plays the same way.
  void Seed(uint64_t seed) { random_.Seed(seed); }
  // The name the trace gives a player kind: "best" or "human".
  static const char* PlayerName(Player player);

  // The pointer move, in screen pixels, that takes the aim offset from `from` to `to` for an aim
  // line with `inputCoeff` on a screen `screenWidth` pixels wide (ignoring the ring's clamp).
  static Vec2 DragFor(Vec3 from, Vec3 to, float inputCoeff, float screenWidth);
  // The aim offset (x to the left, z beyond the centre) that puts the aim at `world` for a
  // helicopter at `helo` aiming around `center`.
  static Vec3 LocalAimFor(Vec3 world, Vec3 helo, Vec3 center);

 private:
  enum class AimState : uint8_t { Idle, Waiting, Holding };
  bool Human() const { return player == Player::Human; }

  // The best aim point found and the head-count its curve leaves.
  struct Choice {
    Vec3 point{0};
    float count = 0;
  };

  void BeginLevel();
  void EndLevel(const char* outcome);
  void PlayShot(AimLine& aim);
  // The human player's shot: a reaction, a look at the gates for a few seconds, a drag that
  // takes time and a release off its mark.
  void PlayHumanShot(AimLine& aim, const DeployableAllyController* group, bool loaded);
  // The most a shot could leave while the helicopter circles on for `seconds` from here.
  float BestWithin(const AimLine& aim, float seconds);
  // Lets go of a drag: the group is watched until the game shows whether it fired.
  void Release(const DeployableAllyController& group);
  void OnRetryStarted(bool boss);
  // A Gaussian draw of the human player's generator, mean 0 and deviation 1.
  float Gaussian();
  // The world point of the ring whose shot curve passes the gates that leave the most allies, for
  // the helicopter turned `turn` radians further about the platform (0: where it is now).
  Choice ChooseTarget(const AimLine& aim, float turn);
  // Follows the helicopter's angle about its platform to learn how fast it circles.
  void WatchOrbit(const AimLine& aim);
  float CountAlong(const AimLine& aim, Vec3 start, Vec3 end);
  bool KeepHolding(const AimLine& aim, bool loaded);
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
  // The human player's.
  sky::Random random_;  // not the world's: the game draws the same with or without this player
  Ref<PlayerController> watched_;  // the player controller whose retries are counted
  double reactAt_ = 0;             // the drag may begin from then
  double dragEnd_ = 0;             // the drag's release is due then
  float dragSeconds_ = 0;
  Vec3 noise_{0};              // the release's error as an aim offset, drawn once a shot
  Ref<SceneObject> tapPanel_;  // the panel a tap is readied for
  double tapAt_ = 0;           // when its button is tapped first
  int64_t liftFrame_ = -1;     // a tap's finger is lifted at this frame
  Vec2 liftAt_{0};
};

}  // namespace sky
