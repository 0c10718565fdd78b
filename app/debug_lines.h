// Debug lines of the physics colliders, drawn while debug drawing is on (F3).
#pragma once

#include "platform/module.h"

namespace sf {

/// Outlines every enabled collider of an active object for this frame: boxes, spheres, capsules
/// (as their boxes) and meshes (as their bounds); triggers in orange, solids in green.
void outlineColliders();

/// Calls outlineColliders before the scene is drawn; added after physics and before video.
class ColliderLines : public EngineModule {
 public:
  const char* moduleName() const override { return "collider lines"; }
  void render(Engine&) override;
};

}  // namespace sf
