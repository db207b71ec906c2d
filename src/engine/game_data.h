// The game's data folder made ready to play: the assets loaded into the world's scene and the
// layer table handed to physics. `skydrop check` runs the same load in a throwaway world.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/data/assets.h"
#include "engine/data/problem.h"
#include "engine/fwd.h"

namespace sky {

// Null only when build.json or layers.json is unusable; every problem is appended.
std::unique_ptr<Assets> LoadGameData(World& world, const std::filesystem::path& dataDir,
                                     std::vector<Problem>& problems);

// `skydrop check`: loads build.json, every template and every scene file (in the build or not)
// and returns all problems; empty when the data is sound.
std::vector<Problem> CheckData(const std::filesystem::path& dataDir);

// The part of the check that LoadGameData leaves to the first load of each scene: every scene
// file, in the build or not, checked against the loaded templates. A run checks it before its
// first frame, so data `skydrop check` refuses never starts.
void CheckSceneFiles(Assets& assets, const std::filesystem::path& dataDir,
                     std::vector<Problem>& problems);

}  // namespace sky
