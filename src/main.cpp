#include "engine/app/app.h"
#include "engine/scene/scene_object.h"
#include "engine/scene_manager.h"
#include "engine/world.h"
#include "playtest/autoplay.h"
#include "playtest/crowd_fight.h"

int main(int argc, char** argv) {
  sky::AppHooks hooks;
  // --autoplay: the player driven from code rides on an object that outlives scene loads.
  // --crowd N: one big group fired at the first platform, to time a crowd's fight.
  hooks.beforeFirstFrame = [](sky::World& world, const sky::AppOptions& options) {
    if (options.crowd) {
      sky::SceneObject& object = world.Scene().CreateObject("CrowdFight");
      world.Scenes().KeepAlive(object);
      object.AddComponent<sky::CrowdFight>().allies = *options.crowd;
    }
    if (!options.autoplay) return;
    sky::SceneObject& object = world.Scene().CreateObject("Autoplay");
    world.Scenes().KeepAlive(object);
    sky::Autoplay& autoplay = object.AddComponent<sky::Autoplay>();
    autoplay.levels = options.levels.value_or(0);
    if (options.autoplayPlayer == "human") autoplay.player = sky::Autoplay::Player::Human;
    if (options.aimNoise) autoplay.aimNoise = *options.aimNoise;
    autoplay.Seed(options.seed);
  };
  return sky::RunApp(argc, argv, hooks);
}
