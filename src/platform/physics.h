// Rigid-body physics for game code: bodies, colliders, layers and the ray, line and sphere queries.
// The backend (backends/bullet) implements all of it; game code never sees the physics library.
//
// Sections:  [Layers]  [Colliders]  [Rigidbody]  [Queries]  [World]
//
// How it behaves (the rules game code can rely on):
// - One internal physics step per engine physics step (0.02 s by default), single-threaded; the same
//   inputs give the same results. Object placements are pushed to the physics world before each step
//   and the poses of moving bodies are written back to their objects after it.
// - A collider on an object with a Rigidbody, or on a descendant of one (with no Rigidbody of its own
//   in between), belongs to that body: the body's solid colliders form one compound shape. Colliders
//   that belong to no body are static; moving their object moves them (no velocity, nothing pushed).
// - Scale: the object's world scale scales its collider (box sizes per axis; sphere radius by the
//   largest axis; capsule radius by the largest of the two other axes, its height along its own).
// - A body's centre of mass is the volume-weighted centre of its solid colliders.
// - Writing the placement of a dynamic body's object teleports the body: the velocity is kept and a
//   sleeping body stays asleep. A kinematic body follows its object (or movePosition/moveRotation) and
//   pushes dynamic bodies with the velocity of that motion.
// - Fields (mass, drag, isKinematic, isTrigger, sizes...) may be changed at any time; the change takes
//   effect at the next physics step. A layer change of an object does too.
// - Contacts need a dynamic body on at least one side; trigger events need a body (kinematic or
//   dynamic) on at least one side. Events are built after the step by comparing this step's touching
//   collider pairs with the last step's, and dispatched after the step to the collider's object and,
//   when different, to its body's object. A contact's points carry normals pointing from the other
//   collider toward the receiver; its relativeVelocity is the other side's velocity minus the
//   receiver's at the first point, before the step resolved the impact (a box landing at 5 m/s
//   hears +5 up). Pairs where nothing is awake send no stay events. A collider
//   that is disabled or destroyed (after the end-of-frame flush) leaves its pairs without end events.
// - Layer pairs that data/physics.json lists as contact-only touch and send contact events but push
//   neither side, not even ahead of a coming impact; a fast body that reaches the other within a
//   step still stops at its surface, as at any solid, so the contact is seen however fast it flies.
// - Queries see colliders where the last physics step (or syncTransforms()) left them, plus the
//   colliders added since. A ray that starts inside a convex collider does not report it; rays do not
//   hit the back faces of mesh colliders; a hit exactly at the end of a ray counts.
// - Defaults chosen for a stable world (measured on 1,000 bodies dropped on a heightfield: with them
//   96% sleep after 12 s and none fall through; with Bullet's own, 43% and 0.7%):
//   continuous collision detection on every dynamic body, which costs only when the body moves more
//   than 0.4 x half its smallest size in one step (so small fast projectiles, and bodies landing
//   hard on terrain, do not tunnel); a rolling friction of 0.2 (times the other side's friction) so
//   round bodies come to rest on slopes; angular drag 0.05 per second; sleeping after 2 s below
//   0.2 m/s and 0.25 rad/s; heightfields are built with Bullet's ray accelerator. Friction and
//   bounciness of two touching colliders multiply; a compound body uses its first collider's.
// - Bad input logs one line naming the object: mass <= 0 on a dynamic body (mass 1 is used), a
//   degenerate mesh (the collider is left out), NaN in a force, velocity or placement (ignored). A
//   body whose state overflows anyway goes back to its last sane pose, at rest.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mesh.h"
#include "platform/object.h"

namespace sf {

class Rigidbody;

//------------------------------------------------------------------------------------------------
// [Layers] 32 named layers (data/build.json). Masks have bit i set for layer i.
//------------------------------------------------------------------------------------------------
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
namespace physics {
/// Every layer but "Ignore Raycast": the default mask of the queries.
LayerMask defaultRaycastLayers();
/// The mask of the named layers (unknown names log one line and add nothing).
LayerMask layerMask(std::initializer_list<std::string_view> names);
}  // namespace physics

//------------------------------------------------------------------------------------------------
// [Colliders]
//------------------------------------------------------------------------------------------------
enum class ColliderShape { Box, Sphere, Capsule, Mesh, Terrain };

/// Base of every collider. Saved fields: isTrigger, center, friction, bounciness.
class Collider : public Component {
 public:
  bool isTrigger = false;    // no contact response; sends trigger events instead of contacts
  Vec3 center{0, 0, 0};      // offset in the object's local space (scaled with the object)
  float friction = 0.6f;     // 0..; multiplied with the other side's
  float bounciness = 0.0f;   // 0..1; multiplied with the other side's

  virtual ColliderShape shape() const = 0;
  /// The body this collider belongs to (own object's or the nearest ancestor's), null when static.
  Rigidbody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;
  ~Collider() override;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // edge lengths in local units
  ColliderShape shape() const override { return ColliderShape::Box; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ColliderShape shape() const override { return ColliderShape::Sphere; }
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included (at least 2 x radius)
  int direction = 1;    // axis: 0 x, 1 y, 2 z
  ColliderShape shape() const override { return ColliderShape::Capsule; }
};

/// A triangle mesh (static, or on a kinematic body), or its convex hull when `convex` is set.
/// A non-convex mesh on a dynamic body is used as its convex hull (one log line).
class MeshCollider : public Collider {
 public:
  Mesh mesh;            // by name in data; a new mesh or a bumped version rebuilds the collider
  bool convex = false;
  ColliderShape shape() const override { return ColliderShape::Mesh; }
};

/// A heightfield read from a sibling component that implements sf::HeightfieldSource
/// (platform/heightfield.h); its samples lie on the object's local x/z plane. `center` is not used.
/// Handing out another heightfield (a new pointer) rebuilds the collider; heights changed in place
/// are not seen. Static, or on a kinematic body.
class TerrainCollider : public Collider {
 public:
  ColliderShape shape() const override { return ColliderShape::Terrain; }
};

//------------------------------------------------------------------------------------------------
// [Rigidbody]
//------------------------------------------------------------------------------------------------
enum class ForceMode {
  Force,           // newtons, applied over the next step, divided by the mass
  Acceleration,    // m/s^2 over the next step, whatever the mass
  Impulse,         // N*s at the start of the next step, divided by the mass
  VelocityChange,  // m/s at the start of the next step, whatever the mass
};

/// A simulated body for its object and the colliders on it and its descendants.
/// Saved fields: mass, drag, angularDrag, useGravity, isKinematic, freezeRotationX/Y/Z.
/// Forces and torques add up until the next physics step and are cleared after it.
class Rigidbody : public Component {
 public:
  float mass = 1;             // kg, > 0
  float drag = 0;             // linear: the velocity is scaled by max(0, 1 - drag * dt) each step
  float angularDrag = 0.05f;  // the same for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;   // moved by its object (or movePosition), not by forces
  bool freezeRotationX = false;  // rotation locks, per world axis
  bool freezeRotationY = false;
  bool freezeRotationZ = false;

  /// Linear velocity of the centre of mass, world space, units per second.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  /// Angular velocity, world space, radians per second.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  /// The centre of mass in world space.
  Vec3 worldCenterOfMass() const;

  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  /// `force` in the object's own axes.
  void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  /// A force at a world point: the force on the centre of mass plus the torque about it.
  void addForceAtPosition(Vec3 force, Vec3 point, ForceMode mode = ForceMode::Force);
  /// Pushes the body away from `center` with `force` x (1 - distance / radius) (the full force when
  /// radius <= 0); bodies farther than `radius` are left alone. The push points from a centre moved
  /// down by `upwardsModifier` to the body's centre of mass, which lifts bodies beside the blast.
  void addExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  void sleep();   // stops and sleeps until something touches or wakes it
  void wakeUp();
  bool isSleeping() const;

  /// Kinematic bodies: moves to this pose during the next step (pushing what is in the way); the
  /// object's placement is set after the step. Dynamic bodies: a teleport at the next step.
  void movePosition(Vec3 position);
  void moveRotation(Quat rotation);

  void onEnable() override;
  void onDisable() override;
  ~Rigidbody() override;

 private:
  friend class BulletPhysics;
  // Velocities set while the body is not in the physics world (disabled, or no physics module).
  Vec3 stagedVelocity_{0, 0, 0};
  Vec3 stagedAngularVelocity_{0, 0, 0};
};

//------------------------------------------------------------------------------------------------
// [Queries] Each takes a layer mask (default: every layer but "Ignore Raycast") and a trigger switch.
//------------------------------------------------------------------------------------------------
enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
  Vec3 point{};
  Vec3 normal{};          // the struck surface's outward normal
  float distance = 0;     // from the ray's origin
  Ref<Collider> collider;
  Ref<Object> object;      // the collider's own object
  Ref<Object> bodyObject;  // the object of the body the collider belongs to (its own object when static)
  std::string tag;         // tag of the collider's object
  std::string layerName;   // layer name of the collider's object
};

namespace physics {
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// The closest hit along the ray within maxDistance (direction need not be unit length).
bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr, float maxDistance = kInfinity,
             LayerMask mask = defaultRaycastLayers(), QueryTriggers triggers = QueryTriggers::Collide);
/// Every collider the ray strikes (one hit each), nearest first.
std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                   LayerMask mask = defaultRaycastLayers(),
                                   QueryTriggers triggers = QueryTriggers::Collide);
/// The closest hit on the segment from `start` to `end` (true: the line is blocked).
bool linecast(Vec3 start, Vec3 end, RaycastHit* hit = nullptr, LayerMask mask = defaultRaycastLayers(),
              QueryTriggers triggers = QueryTriggers::Collide);
/// Every collider whose volume overlaps the sphere, in a stable order (first added first). The
/// pointers are valid for the current call chain only; keep Refs across frames.
std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask = defaultRaycastLayers(),
                                     QueryTriggers triggers = QueryTriggers::Collide);
/// The same into `out` (cleared first): no allocation once `out` has grown to fit.
void overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask = defaultRaycastLayers(),
                   QueryTriggers triggers = QueryTriggers::Collide);

//------------------------------------------------------------------------------------------------
// [World]
//------------------------------------------------------------------------------------------------
/// Stops (or restores) contacts and trigger events between two colliders; queries are unaffected.
void ignoreCollision(Collider* a, Collider* b, bool ignore = true);
bool isIgnoringCollision(Collider* a, Collider* b);
/// The layer collision matrix (data/physics.json gives the starting one). Queries go by their mask.
void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool isIgnoringLayerCollision(int layerA, int layerB);
Vec3 gravity();
void setGravity(Vec3 g);
/// Pushes every moved placement to the physics world now, so queries see this frame's placements.
void syncTransforms();
}  // namespace physics

}  // namespace sf
