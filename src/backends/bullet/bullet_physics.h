// The Bullet physics module: owns the Bullet world, keeps it in step with the scene's colliders and
// bodies, builds contact and trigger events and answers the queries of platform/physics.h.
// Bullet itself is only seen by the .cpp files of this folder.
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/module.h"
#include "platform/physics.h"
#include "platform/types.h"

namespace sf {

class Engine;

/// Registers the collider and body component types.
void registerPhysicsTypes(TypeRegistry& r);

class BulletPhysics : public EngineModule {
 public:
  /// Reads <data dir>/physics.json when present, at the first step or query (once the layer names
  /// are known):  {"gravity": [0, -9.81, 0], "ignoreLayerCollisions": [["Projectile", "Water"], ...],
  /// "contactOnlyLayerCollisions": [["Player", "EnemyProjectile"], ...]} (layers by name or index;
  /// contact-only pairs touch and report their contacts but never push each other). Bad data logs
  /// one line naming the file and the entry; the rest applies.
  explicit BulletPhysics(Engine& e);
  ~BulletPhysics() override;
  const char* moduleName() const override { return "physics"; }
  void stepPhysics(Engine& e, float dt) override;
  void dump(nlohmann::json& out) const override;

  struct Stats {
    int bodies = 0;          // dynamic and kinematic bodies in the world
    int dynamicBodies = 0;
    int sleepingBodies = 0;  // dynamic bodies asleep
    int colliders = 0;       // registered colliders
    int touchingPairs = 0;   // collider pairs touching or overlapping after the last step
    int steps = 0;
  };
  Stats stats() const;

  // --- called by the components (platform/physics.h) ---
  void colliderEnabled(Collider& c);
  void colliderDisabled(Collider& c);
  void bodyEnabled(Rigidbody& b);
  void bodyDisabled(Rigidbody& b);
  Vec3 velocity(const Rigidbody& b) const;
  void setVelocity(Rigidbody& b, Vec3 v);
  Vec3 angularVelocity(const Rigidbody& b) const;
  void setAngularVelocity(Rigidbody& b, Vec3 w);
  Vec3 worldCenterOfMass(const Rigidbody& b) const;
  /// World-space force (or torque) to add up until the next step.
  void addForce(Rigidbody& b, Vec3 force, ForceMode mode, bool torque);
  void addForceAtPosition(Rigidbody& b, Vec3 force, Vec3 point, ForceMode mode);
  void sleep(Rigidbody& b);
  void wakeUp(Rigidbody& b);
  bool isSleeping(const Rigidbody& b) const;
  void movePosition(Rigidbody& b, Vec3 p);
  void moveRotation(Rigidbody& b, Quat q);

  // --- queries and world settings (platform/physics.h) ---
  bool raycast(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask, QueryTriggers triggers, RaycastHit* hit);
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask, QueryTriggers triggers);
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers);
  void overlapSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers, std::vector<Collider*>& out);
  void ignoreCollision(Collider& a, Collider& b, bool ignore);
  bool isIgnoringCollision(const Collider& a, const Collider& b) const;
  void ignoreLayerCollision(int a, int b, bool ignore);
  bool isIgnoringLayerCollision(int a, int b) const;
  Vec3 gravity() const;
  void setGravity(Vec3 g);
  void syncTransforms();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sf
