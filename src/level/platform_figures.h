// What a platform asks of the fighting figures: its enemies' animators, and for the boss fight
// the standing allies it merges, the player's boss unit and the chibi boss. The figures come
// later in the include order; their code installs the one implementation when the program starts.
#pragma once

#include <cstdint>

namespace sky {

class Animator;
class SceneObject;
class StandardPoolable;

class PlatformFigures {
 public:
  virtual ~PlatformFigures() = default;

  // The animation controller of the enemy on `enemy` (its defender's), or null.
  virtual Animator* EnemyAnimator(const SceneObject& enemy) const = 0;

  // Takes the standing ally on `ally` out of play; an object without one is left alone.
  virtual void DisposeAlly(SceneObject& ally) const = 0;
  // Makes `unit` the player's boss unit of `hp` health, its reach grown by `growth`; false when
  // it has no fighter, and then it fights as a plain ally.
  virtual bool MakePlayerBoss(SceneObject& unit, int32_t hp, float growth) const = 0;
  // Shows look `look` of the standing ally `unit`; a poolable of another kind is left alone.
  virtual void ShowLook(StandardPoolable& unit, int32_t look) const = 0;
  // Gives the chibi boss on `boss` its `hp` health; false when it has no defender.
  virtual bool ArmChibiBoss(SceneObject& boss, int32_t hp) const = 0;
  // Turns the chibi boss on `boss` towards `target`.
  virtual void FaceUnit(SceneObject& boss, SceneObject& target) const = 0;

  // The installed implementation, or null before any is.
  static const PlatformFigures* Installed() { return installed_; }
  static void Install(const PlatformFigures& units) { installed_ = &units; }

 private:
  static inline const PlatformFigures* installed_ = nullptr;
};

}  // namespace sky
