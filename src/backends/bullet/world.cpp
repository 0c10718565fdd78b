// The Bullet world behind platform/physics.h: the BulletPhysics calls, over the parts declared in
// world_impl.h (shapes, structure, sync, events, queries each in a file of its own).
#include "backends/bullet/world_impl.h"

namespace sf {

//------------------------------------------------------------------------------------------------
// [BulletPhysics]
//------------------------------------------------------------------------------------------------
BulletPhysics::BulletPhysics(Engine& e) : impl_(std::make_unique<Impl>(e)) {}
// Defaulted here rather than in the header, because destroying the unique_ptr needs the full
// definition of Impl.
BulletPhysics::~BulletPhysics() = default;

void BulletPhysics::stepPhysics(Engine&, float dt) {
  Impl& m = *impl_;
  // Written as a negation so that a NaN dt is turned away along with zero and negative ones.
  if (!(dt > 0)) return;
  m.lastDt = dt;
  m.fullSync(dt);
  m.push();
  // When push leaves structure work queued, it is settled here, so that the step runs on finished
  // actors.
  if (m.structurePending()) m.fullSync(dt);
  for (BodyRec* b : m.bodyList) {
    btRigidBody* body = b->rigid();
    if (!body || !b->actor.inWorld) continue;
    // Forces wait in the record until here. addForce refuses kinematic bodies, but the sync above
    // may have switched a body to kinematic since then; its forces are thrown away instead of
    // waiting for it to turn dynamic again.
    if (b->pendingForces) {
      if (!b->applied.kinematic) {
        body->applyCentralForce(b->force);
        body->applyTorque(b->torque);
        body->applyCentralImpulse(b->impulse);
        body->applyTorqueImpulse(b->angularImpulse);
      }
      b->force = b->torque = b->impulse = b->angularImpulse = btVector3(0, 0, 0);
      b->pendingForces = false;
    }
    // Taken after the impulses, which change the velocity at once, and before the solver alters
    // it. dispatchEvents reports impact speeds from these values; after the step a body that hit a
    // wall would already show its rebound.
    b->wasActive = body->isActive();
    b->preVelocity = body->getLinearVelocity();
    b->preAngular = body->getAngularVelocity();
  }
  // maxSubSteps 0: exactly one internal step of dt.
  m.world.stepSimulation(dt, 0, dt);
  ++m.steps;
  // The manifolds are read before any handler runs, and the handlers come last because they may
  // change the world.
  m.pull();
  m.buildEvents();
  m.dispatchEvents();
}

BulletPhysics::Stats BulletPhysics::stats() const {
  Stats s;
  for (const BodyRec* b : impl_->bodyList) {
    if (!b->actor.inWorld) continue;
    ++s.bodies;
    if (!b->applied.kinematic) {
      ++s.dynamicBodies;
      // A body in the world has a Bullet object, so rigid() is not null here. Bodies that merely
      // want to sleep still count as awake.
      if (b->rigid()->getActivationState() == ISLAND_SLEEPING) ++s.sleepingBodies;
    }
  }
  s.colliders = int(impl_->colliderList.size());
  s.touchingPairs = int(impl_->lastKeys.size());
  s.steps = impl_->steps;
  return s;
}

void BulletPhysics::dump(nlohmann::json& out) const {
  Stats s = stats();
  out["bodies"] = s.bodies;
  out["dynamicBodies"] = s.dynamicBodies;
  out["sleepingBodies"] = s.sleepingBodies;
  out["colliders"] = s.colliders;
  out["touchingPairs"] = s.touchingPairs;
  out["steps"] = s.steps;
  // Reads the field directly, so a dump does not trigger the loading of the configuration as
  // gravity() does.
  Vec3 g = impl_->gravity;
  out["gravity"] = {g.x, g.y, g.z};
}

// Only registers the collider and queues it; the next structure sync builds its shape and actor.
// Enabling a registered collider again does nothing.
void BulletPhysics::colliderEnabled(Collider& c) {
  Impl& m = *impl_;
  uint64_t k = keyOf(c.id());
  if (m.colliders.count(k)) return;
  auto r = std::make_unique<ColliderRec>();
  r->id = c.id();
  r->object = c.object().id();
  // The registration number decides which collider is side 0 of an event and breaks ties between
  // equally near ray hits.
  r->seq = m.nextSeq++;
  m.colliderList.push_back(r.get());
  m.queue(*r);
  m.colliders[k] = std::move(r);
}

void BulletPhysics::colliderDisabled(Collider& c) { impl_->removeCollider(keyOf(c.id())); }

void BulletPhysics::bodyEnabled(Rigidbody& b) {
  Impl& m = *impl_;
  uint64_t k = keyOf(b.id());
  if (m.bodies.count(k)) return;
  uint64_t ok = keyOf(b.object().id());
  // findOwner looks bodies up by object, so an object can have just one. A second Rigidbody gets
  // no record at all.
  if (m.bodyByObject.count(ok)) {
    log::error(describe(b) + ": the object already has a Rigidbody; this one is ignored");
    return;
  }
  auto r = std::make_unique<BodyRec>();
  r->id = b.id();
  r->object = b.object().id();
  r->seq = m.nextSeq++;
  m.bodyByObject[ok] = r.get();
  m.bodyList.push_back(r.get());
  m.pendingBodies.push_back(r.get());
  // A new record starts with shapeDirty set, which means it is already in this list. markDirty
  // would therefore return early, so the record has to be added by hand.
  m.dirtyBodies.push_back(r.get());
  m.bodies[k] = std::move(r);
}

void BulletPhysics::bodyDisabled(Rigidbody& b) {
  auto* rb = &b;
  Impl& m = *impl_;
  auto it = m.bodies.find(keyOf(b.id()));
  // Must run before removeBody, which takes the Bullet body away. The created flag guards the
  // rigid() call, and a kinematic body is left out because its velocity only reflects its moves.
  if (it != m.bodies.end() && it->second->created && !it->second->applied.kinematic) {
    // Keep the velocity, so a body enabled again moves on.
    rb->stagedVelocity_ = toSf(it->second->rigid()->getLinearVelocity());
    rb->stagedAngularVelocity_ = toSf(it->second->rigid()->getAngularVelocity());
  }
  m.removeBody(keyOf(b.id()));
}

Vec3 BulletPhysics::velocity(const Rigidbody& b) const {
  BodyRec* r = impl_->live(b);
  if (!r) return b.stagedVelocity_;
  return toSf(r->rigid()->getLinearVelocity());
}

// Without a live body the value is staged in the component, where velocity() reads it back. A
// kinematic body ignores the call.
void BulletPhysics::setVelocity(Rigidbody& b, Vec3 v) {
  if (!finite(v)) {
    log::error(describe(b) + ": ignored a non-finite velocity");
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r) {
    b.stagedVelocity_ = v;
    return;
  }
  if (r->applied.kinematic) return;
  r->rigid()->setLinearVelocity(bt(v));
  // Bullet does not move a sleeping body, so a velocity other than zero has to wake it. Setting
  // zero leaves a sleeper asleep.
  if (v != Vec3(0)) r->rigid()->activate(true);
}

Vec3 BulletPhysics::angularVelocity(const Rigidbody& b) const {
  BodyRec* r = impl_->live(b);
  if (!r) return b.stagedAngularVelocity_;
  return toSf(r->rigid()->getAngularVelocity());
}

void BulletPhysics::setAngularVelocity(Rigidbody& b, Vec3 w) {
  if (!finite(w)) {
    log::error(describe(b) + ": ignored a non-finite angular velocity");
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r) {
    b.stagedAngularVelocity_ = w;
    return;
  }
  if (r->applied.kinematic) return;
  r->rigid()->setAngularVelocity(bt(w));
  if (w != Vec3(0)) r->rigid()->activate(true);
}

Vec3 BulletPhysics::worldCenterOfMass(const Rigidbody& b) const {
  BodyRec* r = impl_->live(b);
  if (!r) return b.object().position();
  return toSf(r->rigid()->getCenterOfMassPosition());
}

// Converts the input to a plain force, torque or impulse and adds it to the record; stepPhysics
// hands the sums to Bullet. Without a live body the call is dropped, not staged as a velocity
// would be.
void BulletPhysics::addForce(Rigidbody& b, Vec3 f, ForceMode mode, bool torque) {
  if (!finite(f)) {
    log::error(describe(b) + ": ignored a non-finite " + (torque ? "torque" : "force"));
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r || r->applied.kinematic) return;
  btRigidBody* body = r->rigid();
  btVector3 v = bt(f);
  // An inverse mass of 0 gives mass 0 instead of a division by zero. With inverse mass 0.25 the
  // mass is 4, so an acceleration of 2 becomes a force of 8.
  float mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
  if (torque && (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange)) {
    // Angular acceleration into torque: the inertia tensor in world space.
    btVector3 inv = body->getInvInertiaDiagLocal();
    // An axis with inverse inertia 0 cannot turn and gets no torque: (0.5, 0, 0.25) becomes (2, 0,
    // 4).
    btVector3 li(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
    const btMatrix3x3& rot = body->getWorldTransform().getBasis();
    // The inertia is diagonal only in the body's own frame, so the vector is turned into that
    // frame, scaled and turned back.
    v = rot * (li * (rot.transpose() * v));
  } else if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    v *= mass;
  }
  bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  // Impulses change the velocity at once, forces over dt. For mass 2 and dt 0.02, a force of 100
  // adds 1 m/s and an impulse of 100 adds 50.
  btVector3& acc = torque ? (instant ? r->angularImpulse : r->torque) : (instant ? r->impulse : r->force);
  acc += v;
  r->pendingForces = true;
  if (!v.isZero()) body->activate(true);
}

void BulletPhysics::addForceAtPosition(Rigidbody& b, Vec3 f, Vec3 point, ForceMode mode) {
  if (!finite(f) || !finite(point)) {
    log::error(describe(b) + ": ignored a non-finite force or point");
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r || r->applied.kinematic) return;
  btRigidBody* body = r->rigid();
  btVector3 v = bt(f);
  // Only the mass is needed here: the torque below is derived from the scaled force, so it is
  // scaled too.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange)
    v *= body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
  // The arm is measured now, not when the step applies the sum. An arm of (1, 0, 0) and a force of
  // (0, 0, 10) give a torque of (0, -10, 0).
  btVector3 arm = bt(point) - body->getCenterOfMassPosition();
  bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  (instant ? r->impulse : r->force) += v;
  (instant ? r->angularImpulse : r->torque) += arm.cross(v);
  r->pendingForces = true;
  if (!v.isZero()) body->activate(true);
}

void BulletPhysics::sleep(Rigidbody& b) {
  BodyRec* r = impl_->live(b);
  if (!r || r->applied.kinematic) return;
  btRigidBody* body = r->rigid();
  // Cleared first, so that a body woken later starts from rest instead of resuming its old motion.
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->setActivationState(ISLAND_SLEEPING);
}

void BulletPhysics::wakeUp(Rigidbody& b) {
  BodyRec* r = impl_->live(b);
  if (!r || r->applied.kinematic) return;
  r->rigid()->activate(true);
}

bool BulletPhysics::isSleeping(const Rigidbody& b) const {
  BodyRec* r = impl_->live(b);
  if (!r || r->applied.kinematic) return false;
  return r->rigid()->getActivationState() == ISLAND_SLEEPING;
}

// Only stores the target and raises its flag; a later call overwrites a target not yet used.
// Without a live body the move is lost.
void BulletPhysics::movePosition(Rigidbody& b, Vec3 p) {
  if (!finite(p)) {
    log::error(describe(b) + ": ignored a non-finite position");
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r) return;
  r->moveP = true;
  r->movePos = p;
}

void BulletPhysics::moveRotation(Rigidbody& b, Quat q) {
  // A near-zero quaternion has no direction to normalize, so it is refused as well.
  if (!finite(q) || glm::length(q) < 1e-6f) {
    log::error(describe(b) + ": ignored a non-finite rotation");
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r) return;
  r->moveR = true;
  r->moveRot = glm::normalize(q);
}

void BulletPhysics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  Impl& m = *impl_;
  if (&a == &b) return;
  // The handles are ordered, so (a, b) and (b, a) are one entry. Colliders that are not registered
  // can be ignored too.
  IdPair k = ordered(keyOf(a.id()), keyOf(b.id()));
  auto ra = m.colliders.find(keyOf(a.id())), rb = m.colliders.find(keyOf(b.id()));
  Actor* aa = ra != m.colliders.end() ? m.actorOfCollider(*ra->second) : nullptr;
  Actor* ab = rb != m.colliders.end() ? m.actorOfCollider(*rb->second) : nullptr;
  if (ignore) {
    if (!m.ignored.insert(k).second) return;
    // The entry is inserted first because pairAllowed consults the set. Two actors stay paired
    // while any other of their colliders may still meet, as with a compound body.
    if (aa && ab && aa->inWorld && ab->inWorld && !m.pairAllowed(*aa, *ab))
      m.world.getPairCache()->removeOverlappingPair(aa->object->getBroadphaseHandle(), ab->object->getBroadphaseHandle(),
                                                    &m.dispatcher);
  } else {
    if (!m.ignored.erase(k)) return;
    // Bullet dropped the pair earlier; renewing one actor's proxy is enough to have the pair
    // offered to the filter again.
    if (aa) m.refresh(*aa);
  }
}

bool BulletPhysics::isIgnoringCollision(const Collider& a, const Collider& b) const {
  return impl_->ignored.count(ordered(keyOf(a.id()), keyOf(b.id()))) > 0;
}

void BulletPhysics::ignoreLayerCollision(int a, int b, bool ignore) {
  Impl& m = *impl_;
  // Loaded first, so that the file's settings cannot later be applied over this change.
  m.ensureConfig();
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::error("physics: ignoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  // A set bit means the layers collide. Both rows are kept in step: ignoring 3 and 5 clears bit 5
  // of row 3 and bit 3 of row 5.
  bool was = !(m.matrix[a] & (1u << b));
  if (was == ignore) return;
  if (ignore) {
    m.matrix[a] &= ~(1u << b);
    m.matrix[b] &= ~(1u << a);
    m.refilterPairs();
  } else {
    m.matrix[a] |= 1u << b;
    m.matrix[b] |= 1u << a;
    // Pairs the filter turned away are not in the broadphase: let the actors on these layers look again.
    uint32_t bits = (1u << a) | (1u << b);
    for (ColliderRec* r : m.colliderList)
      if (r->actor && (r->actor->layers & bits)) m.refresh(*r->actor);
    for (BodyRec* bd : m.bodyList)
      if (bd->actor.layers & bits) m.refresh(bd->actor);
  }
}

bool BulletPhysics::isIgnoringLayerCollision(int a, int b) const {
  impl_->ensureConfig();
  // Layers out of range count as not ignored.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !(impl_->matrix[a] & (1u << b));
}

Vec3 BulletPhysics::gravity() const {
  impl_->ensureConfig();
  return impl_->gravity;
}

void BulletPhysics::setGravity(Vec3 g) {
  Impl& m = *impl_;
  m.ensureConfig();
  if (!finite(g)) {
    log::error("physics: ignored a non-finite gravity");
    return;
  }
  m.gravity = g;
  m.world.setGravity(bt(g));
  // Bullet's world passes new gravity on to active bodies only, so sleeping ones are reached here.
  // This does not wake them.
  for (BodyRec* b : m.bodyList)
    if (b->created && b->applied.gravity && !b->applied.kinematic) b->rigid()->setGravity(bt(g));
}

// Brings Bullet up to date with the scene without a step: no time passes, no forces are used up
// and no events are sent. Structure goes first, so that push finds the new actors.
void BulletPhysics::syncTransforms() {
  impl_->syncStructure();
  impl_->push();
}

}  // namespace sf
