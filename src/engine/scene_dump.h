// The scene as one JSON document, for tools and tests that look at a run from outside:
//   {"frame": N, "scene": {"index": i, "name": "Stage1"},
//    "objects": [{"path": "Level/Platform", "persistent": false, "active": true,
//                 "activeInHierarchy": true, "layer": "Ground", "position": [x, y, z],
//                 "localPosition": [...], "rotation": [...], "scale": [...],
//                 "components": [{"type": "MeshRenderer", "enabled": true,
//                                 "fields": {...}}]}, ...]}
// Objects come parents before children, the active scene's first, then those of the persistent
// (keep-alive) scene, marked "persistent": true. "position" is the world position, "rotation" the
// world rotation in Euler degrees, "scale" the local scale. Fields are written as scene files
// write them: references as paths, templates and data assets by name, enums by name. Template
// prototypes are not part of any scene and are left out.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/fwd.h"

namespace sky {

nlohmann::json DumpScene(World& world);

}  // namespace sky
