// The Bullet world's structure: colliders to actors and compound bodies, their settings, and the
// sync that brings new and changed ones into Bullet.
#include "backends/bullet/world_impl.h"

namespace sf {

//------------------------------------------------------------------------------------------------
// [Structure] colliders to actors and compound bodies
//------------------------------------------------------------------------------------------------
void BulletPhysics::Impl::createOwnActor(ColliderRec& r) {
  // Without an object or a shape the record simply stays without an actor; placeCollider has
  // already removed the previous one by then.
  Object* o = object(r.object);
  if (!o || !r.shape) return;
  auto a = std::make_unique<Actor>();
  // A static collider gets no body even when the record has an owner. A trigger keeps the link,
  // and the branch below uses it to tell a trigger that travels with a body from one that stays
  // put.
  a->body = r.params.role == Role::Static ? nullptr : r.owner;
  btTransform t = colliderWorld(*o, r);
  switch (r.params.role) {
    case Role::Follower: {
      a->kind = Actor::Kind::Follower;
      // Mass 0 makes Bullet flag the new body as static, so the kinematic flag is put in place of
      // that flag right after.
      btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, r.shape.get());
      auto body = std::make_unique<btRigidBody>(ci);
      body->setCollisionFlags((body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                              ~btCollisionObject::CF_STATIC_OBJECT);
      // Bullet works out a kinematic body's velocity from its change of pose, but skips this for a
      // sleeping one, so a follower must never go to sleep.
      body->setActivationState(DISABLE_DEACTIVATION);
      a->object = std::move(body);
      break;
    }
    case Role::Trigger: {
      a->kind = Actor::Kind::Trigger;
      a->object = std::make_unique<btCollisionObject>();
      // Overlaps with a trigger are still found, but the solver pushes nothing apart.
      int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
      flags |= a->body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
      a->object->setCollisionFlags(flags);
      a->object->setCollisionShape(r.shape.get());
      // Bullet skips pairs in which both objects are inactive. A trigger on a body stays awake so
      // that it also notices sleeping bodies; one without a body is noticed by whatever is awake
      // and enters it.
      a->object->setActivationState(a->body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
      break;
    }
    default: {
      a->kind = Actor::Kind::Static;
      a->object = std::make_unique<btCollisionObject>();
      a->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      a->object->setCollisionShape(r.shape.get());
      // Static objects sleep, so bodies asleep on them cost nothing.
      a->object->setActivationState(ISLAND_SLEEPING);
      break;
    }
  }
  // Both transforms start equal, so a new follower does not seem to have jumped here from the
  // origin during its first step.
  a->object->setWorldTransform(t);
  a->object->setInterpolationWorldTransform(t);
  a->object->setFriction(r.friction);
  a->object->setRestitution(r.bounciness);
  // The pointer is to the heap object, so it stays valid when the unique_ptr moves into the record
  // below.
  a->object->setUserPointer(a.get());
  a->colliders = {&r};
  a->layers = 1u << r.layer;
  r.actor = std::move(a);
  // push compares later chains with this one to see whether the object moved or was re-parented.
  r.chain = chainOf(o);
  addActor(*r.actor);
}

void BulletPhysics::Impl::detachFromOwner(ColliderRec& r) {
  BodyRec* b = r.owner;
  if (r.actor) {
    removeActor(*r.actor);
    r.actor.reset();
  }
  if (!b) return;
  b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), &r), b->colliders.end());
  r.owner = nullptr;
  // Only a collider that is part of the body's shape has a child index of 0 or more. It has left
  // the body's list by now, so the rebuilt shape no longer includes it.
  if (r.child >= 0) {
    r.child = -1;
    // The owner's shape still points at this collider's: rebuild it before that goes.
    rebuildBody(*b);
  }
}

void BulletPhysics::Impl::placeCollider(ColliderRec& r, std::unique_ptr<btCollisionShape> oldShape) {
  // updateCollider has moved the old shape into oldShape, and the actor still points at it, so the
  // actor goes first and the shape is freed on the last line.
  if (r.actor) {
    removeActor(*r.actor);
    r.actor.reset();
  }
  bool wasChild = r.child >= 0;
  // A child has no actor of its own. Its owner is only marked here, so several new children cost
  // one rebuild at the end of syncStructure; a collider that was already in the shape forces the
  // rebuild below at once.
  if (r.params.role == Role::Child) {
    if (r.owner) markDirty(*r.owner);
  } else {
    r.child = -1;
    createOwnActor(r);
  }
  // The owner's compound may still hold the old shape: rebuild it now, while that still exists.
  if (wasChild && r.owner) rebuildBody(*r.owner);
  oldShape.reset();
}

void BulletPhysics::Impl::updateCollider(ColliderRec& r, const Collider& c) {
  // The parameters depend on the owner as well as the collider, so the same collider can change
  // role when it gets another body.
  ShapeParams p = paramsOf(c, r.owner);
  int layer = layerOf(c.object().layer());
  // With equal parameters the shape stays, and layer, friction and bounciness are patched in
  // place.
  if (r.built && p == r.params) {
    if (layer != r.layer) {
      r.layer = layer;
      if (Actor* a = actorOfCollider(r)) {
        // The mask is built anew because another collider may still need the old bit. With
        // colliders on layers 3 and 5 it is 8 + 32 = 40; when the second moves to layer 3 it
        // becomes 8.
        a->layers = 0;
        for (ColliderRec* x : a->colliders) a->layers |= 1u << x->layer;
        refresh(*a);
      }
    }
    if (c.friction != r.friction || c.bounciness != r.bounciness) {
      r.friction = c.friction;
      r.bounciness = c.bounciness;
      // A Bullet object has one friction and one bounciness. A body takes them from its first
      // collider, so a change on a later child is only recorded in its record.
      if (r.actor) {
        r.actor->object->setFriction(r.friction);
        r.actor->object->setRestitution(r.bounciness);
      } else if (r.owner && r.owner->actor.object && !r.owner->actor.colliders.empty() &&
                 r.owner->actor.colliders[0] == &r) {
        r.owner->actor.object->setFriction(r.friction);
        r.owner->actor.object->setRestitution(r.bounciness);
      }
    }
    return;
  }
  // The old shape, and the triangles, heights or mesh it may read, are held in locals until
  // placeCollider has taken every user off that shape. Overwriting them in the record first would
  // leave Bullet with dangling pointers.
  std::unique_ptr<btCollisionShape> old = std::move(r.shape);
  std::unique_ptr<btTriangleMesh> oldTriangles = std::move(r.triangles);
  std::shared_ptr<const Heightfield> oldHf = r.heightfield;
  Mesh oldMesh = r.mesh;
  r.params = p;
  r.built = true;
  r.layer = layer;
  r.friction = c.friction;
  r.bounciness = c.bounciness;
  buildShape(r, c);
  placeCollider(r, std::move(old));
}

btVector3 BulletPhysics::Impl::inertiaOf(BodyRec& b, float mass) const {
  btVector3 inertia(0, 0, 0);
  const auto& kids = b.actor.colliders;
  // rebuildBody makes the placeholder before it asks for the inertia of a body without solid
  // colliders, so it exists here.
  if (kids.empty()) {
    b.placeholder->calculateLocalInertia(mass, inertia);
    return inertia;
  }
  // With one collider the body's frame is the collider's own frame, so the shape's inertia needs
  // no turning or shifting.
  if (!b.compound) {
    kids[0]->shape->calculateLocalInertia(mass, inertia);
    return inertia;
  }
  // Each child's own inertia turned into the body frame, plus its offset (parallel axes).
  float total = 0;
  for (const ColliderRec* r : kids) total += r->volume;
  btMatrix3x3 sum;
  sum.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < int(kids.size()); ++i) {
    const ColliderRec* r = kids[size_t(i)];
    // Mass is shared out by volume: a mass of 10 over volumes 1 and 4 gives 2 and 8. If no child
    // has a volume, each gets an equal share.
    float m = total > 0 ? mass * r->volume / total : mass / float(kids.size());
    btVector3 li;
    r->shape->calculateLocalInertia(m, li);
    // Child i of the compound must be kids[i]; rebuildBody fills both in the same order.
    const btTransform& t = b.compound->getChildTransform(i);
    btMatrix3x3 rot = t.getBasis();
    btMatrix3x3 diag;
    diag.setValue(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
    btMatrix3x3 world = rot * diag * rot.transpose();
    btVector3 o = t.getOrigin();
    // The offset adds m * (|o|² - o[i]²) on the diagonal. A child of mass 2 at (3, 0, 0) adds
    // nothing about x and 18 about y and z.
    float o2 = o.length2();
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        sum[row][col] += world[row][col] + m * ((row == col ? o2 : 0) - o[row] * o[col]);
  }
  // Bullet takes inertia as three values about the body's own axes, so the terms off the diagonal
  // are left out.
  return btVector3(sum[0][0], sum[1][1], sum[2][2]);
}

void BulletPhysics::Impl::applySettings(BodyRec& b, const Rigidbody& rb, float dt, bool force) {
  // The step length is part of the settings because damping is derived from it: a new dt alone
  // makes them be applied again.
  BodySettings s;
  s.mass = rb.mass;
  s.drag = rb.drag;
  s.angularDrag = rb.angularDrag;
  s.dt = dt;
  s.gravity = rb.useGravity;
  s.kinematic = rb.isKinematic;
  s.lockX = rb.freezeRotationX;
  s.lockY = rb.freezeRotationY;
  s.lockZ = rb.freezeRotationZ;
  // rebuildBody forces this, since a new shape changes the inertia and the sweep sizes even when
  // no setting changed.
  if (!force && b.appliedOnce && s == b.applied) return;
  btRigidBody* body = b.rigid();
  if (!body) return;
  // The first application counts as a change of kind but not as a switch; only a switch has
  // colliders placed for the other kind.
  bool switched = b.appliedOnce && s.kinematic != b.applied.kinematic;
  bool kinematicChanged = !b.appliedOnce || switched;
  bool inWorld = b.actor.inWorld;
  // The body changes kind outside the world and is added again below, once its flags and mass are
  // final.
  if (kinematicChanged && inWorld) removeActor(b.actor);
  b.applied = s;
  b.appliedOnce = true;
  float mass = s.mass;
  // This catches zero, negative, infinite and NaN masses. A kinematic body's mass is not used, so
  // it is not checked.
  if (!s.kinematic && !(mass > 0 && std::isfinite(mass))) {
    // Each bad value is logged once, not at every sync. NaN never equals itself, so it needs its
    // own test.
    if (!(b.badMass == mass) && !(std::isnan(b.badMass) && std::isnan(mass)))
      log::error(describe(rb) + ": mass must be above 0, got " + std::to_string(mass) + "; using 1");
    b.badMass = mass;
    mass = 1;
  }
  int flags = body->getCollisionFlags();
  if (s.kinematic) {
    // Setting mass 0 makes Bullet raise the static flag, so the collision flags, read before this
    // call, are written after it.
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setCollisionFlags((flags | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(flags & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    body->setMassProps(mass, inertiaOf(b, mass));
    if (kinematicChanged) {
      // Plain setActivationState refuses to leave DISABLE_DEACTIVATION, which a kinematic body
      // has; without the forced call a body turned dynamic could never sleep.
      body->forceActivationState(ACTIVE_TAG);
      body->setDeactivationTime(0);
      // From here the pose moves by velocity: forget the kinematic's last pose.
      body->setInterpolationWorldTransform(body->getWorldTransform());
    }
  }
  body->setDamping(dampingFor(s.drag, dt), dampingFor(s.angularDrag, dt));
  if (s.gravity && !s.kinematic) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(bt(gravity));
  } else {
    // Bullet gives world gravity to a dynamic body whenever it is added, unless this flag is set;
    // without it the zero below would be lost at the next add.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  // A factor of 0 stops contacts and torques from turning the body about that world axis.
  body->setAngularFactor(btVector3(s.lockX ? 0 : 1, s.lockY ? 0 : 1, s.lockZ ? 0 : 1));
  body->updateInertiaTensor();
  // Continuous collision detection costs only when a body moves more than 0.4 x half its smallest
  // size in one step (a deeper step into a heightfield's triangles can push it out below); then a
  // sphere sweep stops it at the first surface.
  btVector3 lo, hi;
  body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 half = (hi - lo) * 0.5f;
  // Half of the smallest side, with a floor for flat shapes. Half sizes of 0.5, 0.5 and 0.2 give r
  // = 0.2, a threshold of 0.08 and a sweep radius of 0.18; a threshold of 0 turns the sweep off.
  float r = std::max(std::min({half.x(), half.y(), half.z()}), 1e-3f);
  body->setCcdMotionThreshold(s.kinematic ? 0 : 0.4f * r);
  body->setCcdSweptSphereRadius(r * 0.9f);
  body->setRollingFriction(kRollingFriction);
  body->setSleepingThresholds(kLinearSleep, kAngularSleep);
  if (kinematicChanged) {
    if (inWorld || b.created) addActor(b.actor);
    // Concave colliders ride along differently on kinematic and dynamic bodies: place them again.
    if (switched)
      for (ColliderRec* r2 : b.colliders) {
        auto* c = static_cast<const Collider*>(component(r2->id));
        if (!c || (c->shape() == ColliderShape::Mesh && static_cast<const MeshCollider*>(c)->convex)) continue;
        if (c->shape() == ColliderShape::Mesh || c->shape() == ColliderShape::Terrain) {
          // Clearing built makes updateCollider go past its shortcut for equal parameters and
          // build the shape again.
          r2->built = false;
          queue(*r2);
        }
      }
  }
}

void BulletPhysics::Impl::rebuildBody(BodyRec& b) {
  Object* bo = object(b.object);
  auto* rb = static_cast<Rigidbody*>(component(b.id));
  if (!bo || !rb) return;
  b.shapeDirty = false;
  bool wasInWorld = b.actor.inWorld;
  // Bullet keeps contacts and bounds for the current shape, so the body leaves the world while its
  // shape is swapped.
  removeActor(b.actor);
  // The solid, convex colliders form the body's shape.
  std::vector<ColliderRec*> kids;
  for (ColliderRec* r : b.colliders) {
    // Every index is cleared first, so a collider that no longer takes part ends at -1.
    r->child = -1;
    if (r->params.role == Role::Child && r->shape) kids.push_back(r);
  }
  for (ColliderRec* r : kids) {
    Object* o = object(r->object);
    r->local = o ? childLocal(*bo, *o, *r) : btTransform::getIdentity();
    r->chain = chainOf(o, bo);
  }
  btCollisionShape* shape = nullptr;
  // The body points at the old compound until its new shape is set, so the compound is kept to the
  // end.
  std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
  if (kids.empty()) {
    // A Bullet body needs a shape even with no solid collider. Its layer mask then stays 0.
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
    shape = b.placeholder.get();
    b.offset = btTransform::getIdentity();
  } else if (kids.size() == 1) {
    shape = kids[0]->shape.get();
    // The offset leads from the object's frame to the Bullet body's frame. Here that is the
    // collider's own pose; pull applies the inverse to get back to the object.
    b.offset = kids[0]->local;
    kids[0]->child = 0;
  } else {
    // Bullet takes a body's origin as its centre of mass, so the children are shifted around the
    // volume-weighted centre. Volumes 1 and 3 at x = 0 and x = 4 give a centre at 3, and the
    // children sit at -3 and 1.
    float total = 0;
    btVector3 com(0, 0, 0);
    for (ColliderRec* r : kids) total += r->volume;
    for (ColliderRec* r : kids)
      com += r->local.getOrigin() * (total > 0 ? r->volume / total : 1.0f / float(kids.size()));
    b.offset = btTransform(btQuaternion::getIdentity(), com);
    // The compound gets a bounding tree only above 8 children; for fewer a plain walk will do.
    b.compound = std::make_unique<btCompoundShape>(kids.size() > 8);
    for (size_t i = 0; i < kids.size(); ++i) {
      btTransform t = kids[i]->local;
      t.setOrigin(t.getOrigin() - com);
      b.compound->addChildShape(t, kids[i]->shape.get());
      kids[i]->child = int(i);
    }
    shape = b.compound.get();
  }
  b.actor.kind = Actor::Kind::Body;
  b.actor.body = &b;
  b.actor.colliders = kids;
  b.actor.layers = 0;
  for (ColliderRec* r : kids) b.actor.layers |= 1u << r->layer;
  btTransform t = pose(bo->position(), bo->rotation()) * b.offset;
  if (!b.actor.object) {
    // The mass given here lasts only until applySettings below sets the real mass and inertia.
    btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, shape);
    b.actor.object = std::make_unique<btRigidBody>(ci);
    b.actor.object->setUserPointer(&b.actor);
  } else {
    b.actor.object->setCollisionShape(shape);
  }
  btRigidBody* body = b.rigid();
  body->setWorldTransform(t);
  body->setInterpolationWorldTransform(t);
  b.lastGood = t;
  if (!kids.empty()) {
    body->setFriction(kids[0]->friction);
    body->setRestitution(kids[0]->bounciness);
  }
  bool first = !b.created;
  // This is set before applySettings, which adds a body to the world on a change of kind only if
  // it was in it or is created.
  b.created = true;
  // The settings go before the staged velocities: a kinematic body has its velocity zeroed there,
  // and applied.kinematic then decides whether the staged ones count.
  applySettings(b, *rb, lastDt, true);
  // Velocities set before the Bullet body existed are handed over once, and dropped for a
  // kinematic one. Later rebuilds reuse the same Bullet body with the velocity it has.
  if (first) {
    if (!b.applied.kinematic) {
      body->setLinearVelocity(bt(rb->stagedVelocity_));
      body->setAngularVelocity(bt(rb->stagedAngularVelocity_));
    }
    rb->stagedVelocity_ = Vec3(0);
    rb->stagedAngularVelocity_ = Vec3(0);
  }
  (void)wasInWorld;
  addActor(b.actor);
  b.chain = chainOf(bo);
  oldCompound.reset();
}

void BulletPhysics::Impl::removeCollider(uint64_t key) {
  auto it = colliders.find(key);
  if (it == colliders.end()) return;
  ColliderRec* r = it->second.get();
  detachFromOwner(*r);
  if (r->actor) {
    removeActor(*r->actor);
    r->actor.reset();
  }
  // Ignored pairs that name this collider go with it.
  for (auto i = ignored.begin(); i != ignored.end();)
    i = (i->a == key || i->b == key) ? ignored.erase(i) : std::next(i);
  if (r->pending) pendingColliders.erase(std::remove(pendingColliders.begin(), pendingColliders.end(), r), pendingColliders.end());
  colliderList.erase(std::remove(colliderList.begin(), colliderList.end(), r), colliderList.end());
  // This frees the record, so the raw pointers to it in the lists and in its owner must be gone by
  // now.
  colliders.erase(it);
}

void BulletPhysics::Impl::removeBody(uint64_t key) {
  auto it = bodies.find(key);
  if (it == bodies.end()) return;
  BodyRec* b = it->second.get();
  removeActor(b->actor);
  // The colliders outlive the body. Their actors may point at it, so these are removed, and the
  // colliders are queued to find another owner.
  for (ColliderRec* r : b->colliders) {
    if (r->actor) {
      removeActor(*r->actor);
      r->actor.reset();
    }
    r->owner = nullptr;
    r->child = -1;
    r->built = false;  // placed again (static, or on another body) at the next sync
    queue(*r);
  }
  b->colliders.clear();
  bodyByObject.erase(keyOf(b->object));
  bodyList.erase(std::remove(bodyList.begin(), bodyList.end(), b), bodyList.end());
  pendingBodies.erase(std::remove(pendingBodies.begin(), pendingBodies.end(), b), pendingBodies.end());
  dirtyBodies.erase(std::remove(dirtyBodies.begin(), dirtyBodies.end(), b), dirtyBodies.end());
  bodies.erase(it);
}

void BulletPhysics::Impl::syncStructure() {
  ensureConfig();
  if (!structurePending()) return;
  auto depthOf = [](const Object* o) {
    int d = 0;
    for (o = o->parent(); o; o = o->parent()) ++d;
    return d;
  };
  // Parents come before children, so pull writes a parent's pose before that of a body below it.
  // The sequence number settles ties.
  auto byDepth = [](const BodyRec* a, const BodyRec* b) { return a->depth != b->depth ? a->depth < b->depth : a->seq < b->seq; };
  if (fullResync) {
    // Something was re-parented: every body's depth and every collider's owner again.
    fullResync = false;
    // The new bodies need no separate pass: every depth is computed and every collider queued in
    // this block.
    pendingBodies.clear();
    // The loop walks a copy because removeBody erases from bodyList.
    for (BodyRec* b : std::vector<BodyRec*>(bodyList)) {
      Object* o = object(b->object);
      if (!o || !component(b->id)) removeBody(keyOf(b->id));
      else b->depth = depthOf(o);
    }
    std::stable_sort(bodyList.begin(), bodyList.end(), byDepth);
    for (ColliderRec* r : colliderList) queue(*r);
  }
  // New bodies take over the colliders below them.
  std::vector<BodyRec*> newBodies;
  newBodies.swap(pendingBodies);
  for (BodyRec* b : newBodies) {
    Object* o = object(b->object);
    if (!o || !component(b->id)) {
      removeBody(keyOf(b->id));
      continue;
    }
    b->depth = depthOf(o);
    for (Collider* c : o->getComponentsInChildren<Collider>(true)) {
      auto it = colliders.find(keyOf(c->id()));
      if (it != colliders.end()) queue(*it->second);
    }
  }
  if (!newBodies.empty() && !std::is_sorted(bodyList.begin(), bodyList.end(), byDepth))
    std::stable_sort(bodyList.begin(), bodyList.end(), byDepth);
  // Colliders: find each one's body, build what is new.
  while (!pendingColliders.empty()) {
    // Work is taken in batches because a rebuild can queue more colliders. The pending marks are
    // cleared for the whole batch first, so one of its own can be queued again.
    std::vector<ColliderRec*> todo;
    todo.swap(pendingColliders);
    for (ColliderRec* r : todo) r->pending = false;
    for (ColliderRec* r : todo) {
      auto* c = static_cast<Collider*>(component(r->id));
      if (!c || !object(r->object)) {
        removeCollider(keyOf(r->id));
        continue;
      }
      BodyRec* owner = findOwner(&c->object());
      if (owner != r->owner) {
        detachFromOwner(*r);
        r->owner = owner;
        // The role depends on the owner, so the collider is built again even if nothing else about
        // it changed.
        r->built = false;
        if (owner) {
          // Keeping the list in sequence order makes child indices, and the collider that gives
          // the body its friction, independent of the order of queueing.
          auto pos = std::lower_bound(owner->colliders.begin(), owner->colliders.end(), r,
                                      [](const ColliderRec* x, const ColliderRec* y) { return x->seq < y->seq; });
          owner->colliders.insert(pos, r);
          markDirty(*owner);
        }
      }
      if (!r->built) updateCollider(*r, *c);
    }
  }
  while (!dirtyBodies.empty()) {
    std::vector<BodyRec*> todo;
    todo.swap(dirtyBodies);
    for (BodyRec* b : todo)
      if (b->shapeDirty) rebuildBody(*b);
  }
}

void BulletPhysics::Impl::fullSync(float dt) {
  syncStructure();
  // Both walks use copies, as removing a dead body or collider edits the lists.
  bodyWalk.assign(bodyList.begin(), bodyList.end());
  for (BodyRec* b : bodyWalk) {
    auto* rb = static_cast<Rigidbody*>(component(b->id));
    if (!rb) {
      removeBody(keyOf(b->id));
      continue;
    }
    if (b->created) applySettings(*b, *rb, dt, false);
  }
  colliderWalk.assign(colliderList.begin(), colliderList.end());
  for (ColliderRec* r : colliderWalk) {
    auto* c = static_cast<Collider*>(component(r->id));
    if (!c) {
      removeCollider(keyOf(r->id));
      continue;
    }
    updateCollider(*r, *c);
  }
  // The passes above can queue colliders and mark bodies dirty, so the structure is settled a
  // second time before the step.
  syncStructure();
}

}  // namespace sf
