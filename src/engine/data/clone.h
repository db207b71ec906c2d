// Copies of scene objects: the subtree, its components and their fields; references that point
// inside the copied subtree are redirected to the copies.
#pragma once

#include "engine/fwd.h"

namespace sky {

// The copy comes to life (creation notifications) before this returns when it is active.
SceneObject& CloneObject(const SceneObject& original, SceneObject* parent);

// The same copy for a caller that holds a Scene::CreationBatch open itself, so it can still
// change the copy (a template instance's overrides) before anything is notified.
SceneObject& CloneObjectInBatch(const SceneObject& original, SceneObject* parent);

}  // namespace sky
