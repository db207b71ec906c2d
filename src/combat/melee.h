// What a fighter strikes and how its blows sound: the part allies and enemies share. Its fields are
// reflected in place, in the order each fighter lists them, so scene files and dumps name them as
// the fighter's own.
#pragma once

#include "core/sound_cue.h"
#include "engine/data/fields.h"
#include "engine/physics/layer_mask.h"

namespace sky {

struct Melee {
  // Where an opponent may stand: a crowd of allies and their bones around an ally costs nothing
  // once their layers are left out. All layers walk every collider in reach.
  LayerMask opponentLayers = kAllLayers;
  SoundCue punchSound{{"punch"}};  // a swing at an opponent
  SoundCue hitSound{{"hit"}};      // a blow taken and survived
  SoundCue deathSound{{"death"}};  // the blow that fells it

  void ReflectMelee(Fields& f);
};

}  // namespace sky
