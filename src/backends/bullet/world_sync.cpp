// The Bullet world's sync around a step: moved objects pushed to Bullet before it, moving bodies
// pulled back to their objects after it.
#include "backends/bullet/world_impl.h"

namespace sf {

//------------------------------------------------------------------------------------------------
// [Push and pull]
//------------------------------------------------------------------------------------------------
void BulletPhysics::Impl::push() {
  // A changed path only raises fullResync; the owners are found again at the next syncStructure.
  for (BodyRec* b : bodyList) {
    Object* o = object(b->object);
    if (!o || !b->actor.object) continue;
    Chain ch = chainOf(o);
    if (ch.path != b->chain.path) fullResync = true;  // re-parented: owners are found again
    if (b->moveP || b->moveR) {
      // A request may set only position or only rotation; the other part comes from the object.
      Vec3 p = b->moveP ? b->movePos : o->position();
      Quat q = b->moveR ? b->moveRot : o->rotation();
      setBodyPose(*b, pose(p, q));
      // A dynamic body's object jumps there now and the request is done. A kinematic one keeps its
      // request until pull, so the object arrives after the step.
      if (!b->applied.kinematic) {
        o->setPosition(p);
        o->setRotation(q);
        b->moveP = b->moveR = false;
        // The chain is taken again so that this write is not seen as an outside move next time.
        ch = chainOf(o);
      }
    } else if (ch.pose != b->chain.pose) {
      // pull records the chain after its own writes, so only moves made elsewhere get here.
      setBodyPose(*b, pose(o->position(), o->rotation()));
    }
    b->chain = ch;
    // Children that moved relative to the body.
    bool moved = false;
    for (ColliderRec* r : b->actor.colliders) {
      // A collider on the body's own object cannot move relative to it.
      if (r->object == b->object) continue;
      Object* co = object(r->object);
      if (!co) continue;
      Chain rc = chainOf(co, o);
      if (rc.path != r->chain.path) fullResync = true;  // moved out from under its body
      if (rc.pose == r->chain.pose) continue;
      r->chain = rc;
      r->local = childLocal(*o, *co, *r);
      moved = true;
      if (b->compound) {
        btTransform t = r->local;
        // Compound children are placed relative to the centre of mass, which stays where the last
        // rebuild put it.
        t.setOrigin(t.getOrigin() - b->offset.getOrigin());
        b->compound->updateChildTransform(r->child, t, true);
      } else {
        // A single collider is the body's whole shape, so the body's frame moves with it and the
        // pose is pushed again below.
        b->offset = r->local;
      }
    }
    if (moved) setBodyPose(*b, pose(o->position(), o->rotation()));
  }
  for (ColliderRec* r : colliderList) {
    if (!r->actor) continue;
    Object* o = object(r->object);
    if (!o) continue;
    Chain ch = chainOf(o);
    if (ch.path != r->chain.path) fullResync = true;
    if (ch.pose == r->chain.pose) continue;
    r->chain = ch;
    btTransform t = colliderWorld(*o, *r);
    btCollisionObject* obj = r->actor->object.get();
    obj->setWorldTransform(t);
    // A follower keeps its previous interpolation pose: Bullet gets its velocity from the
    // difference, so it can push and carry bodies.
    if (r->actor->kind != Actor::Kind::Follower) obj->setInterpolationWorldTransform(t);
    // The bounds are refreshed at once, so queries made before the next step find the object in
    // its new place.
    if (r->actor->inWorld) world.updateSingleAabb(obj);
  }
}

void BulletPhysics::Impl::pull() {
  for (BodyRec* b : bodyList) {
    if (!b->actor.inWorld) continue;
    Object* o = object(b->object);
    if (!o) continue;
    btRigidBody* body = b->rigid();
    // A kinematic body is moved by its object, so only a pending move request is written back
    // here.
    if (b->applied.kinematic) {
      if (b->moveP || b->moveR) {
        if (b->moveP) o->setPosition(b->movePos);
        if (b->moveR) o->setRotation(b->moveRot);
        b->moveP = b->moveR = false;
        b->chain = chainOf(o);
      }
      continue;
    }
    // A body that was not active has not moved, and its object is left alone.
    if (!b->wasActive) continue;
    const btTransform& t = body->getWorldTransform();
    if (!finite(t.getOrigin()) || !finite(body->getLinearVelocity()) || !finite(body->getAngularVelocity()) ||
        !std::isfinite(t.getRotation().w())) {
      // Something non-finite got in: back to the last sane pose, at rest.
      if (!b->nanLogged) {
        log::error("Rigidbody on '" + o->path() + "': the body's state became non-finite; reset to its last sane pose");
        b->nanLogged = true;
      }
      body->setWorldTransform(b->lastGood);
      body->setInterpolationWorldTransform(b->lastGood);
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      body->clearForces();
      body->forceActivationState(ACTIVE_TAG);  // Bullet stops simulating a body with a wild AABB
      world.updateSingleAabb(body);
      // The body's pose is the object's pose times the offset, so the inverse offset gives the
      // object's pose back.
      btTransform ot = b->lastGood * b->offset.inverse();
      o->setPosition(toSf(ot.getOrigin()));
      o->setRotation(toSf(ot.getRotation()));
      b->chain = chainOf(o);
      continue;
    }
    // This is stored only after the finite check above, so it can serve as the pose to return to.
    b->lastGood = t;
    btTransform ot = t * b->offset.inverse();
    o->setPosition(toSf(ot.getOrigin()));
    o->setRotation(toSf(ot.getRotation()));
    b->chain = chainOf(o);
  }
}

}  // namespace sf
