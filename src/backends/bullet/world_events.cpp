// The Bullet world's contact and trigger events: touching pairs built after the step, compared
// with the last step's and dispatched to the hooks.
#include "backends/bullet/world_impl.h"

namespace sf {

//------------------------------------------------------------------------------------------------
// [Events]
//------------------------------------------------------------------------------------------------
void BulletPhysics::Impl::buildEvents() {
  // Entries point straight at records and manifolds, so they hold only until the world next
  // changes; dispatchEvents clears them before it calls a handler.
  entries.clear();
  order.clear();
  curKeys.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    // Bullet keeps a manifold while two bounding boxes overlap, even when the shapes do not touch.
    if (np == 0) continue;
    Actor* A = actorOf(m->getBody0());
    Actor* B = actorOf(m->getBody1());
    if (!A || !B || A->colliders.empty() || B->colliders.empty()) continue;
    bool trigger = A->kind == Actor::Kind::Trigger || B->kind == Actor::Kind::Trigger;
    auto touching = [&](const btManifoldPoint& p) {
      float d = p.getDistance();
      // A trigger needs real overlap, while solids count as touching across a small gap. At a
      // distance of 0.005 a solid pair touches and a trigger pair does not.
      return trigger ? d < 0 : d <= kContactOffset;
    };
    auto add = [&](ColliderRec* ca, ColliderRec* cb, uint8_t mask) {
      // Bullet's filter works on whole actors, so the single colliders of a compound have to be
      // checked again here.
      if (!collidersAllowed(*ca, *cb)) return;
      Entry e;
      // Compares the same 32 bits that pairs::key uses, so side 0 matches the key's high half. For
      // numbers 7 and 3 the sides are swapped and the key holds 3 above 7.
      e.swap = uint32_t(cb->seq) < uint32_t(ca->seq);  // side 0 is the collider registered first
      e.side[0] = e.swap ? cb : ca;
      e.side[1] = e.swap ? ca : cb;
      e.actor[0] = e.swap ? B : A;
      e.actor[1] = e.swap ? A : B;
      e.manifold = m;
      e.points = mask;
      e.trigger = trigger;
      e.awake = awakeOf(*A) || awakeOf(*B);
      // Only the key and an index are sorted; the larger entries stay where they are.
      order.push_back({pairs::key(uint32_t(ca->seq), uint32_t(cb->seq)), uint32_t(entries.size())});
      entries.push_back(e);
    };
    if (A->colliders.size() == 1 && B->colliders.size() == 1) {
      uint8_t mask = 0;
      // Resting sides send no stay events: whether they touch is all that matters.
      bool resting = !awakeOf(*A) && !awakeOf(*B);
      // The mask has eight bits, which limits the points looked at; a Bullet manifold holds no
      // more than four.
      for (int k = 0; k < np && k < 8; ++k)
        if (touching(m->getContactPoint(k))) {
          mask |= uint8_t(1u << k);
          if (resting) break;
        }
      if (mask) add(A->colliders[0], B->colliders[0], mask);
      continue;
    }
    // A compound: the manifold's points may belong to several collider pairs.
    ColliderRec* pa[8];
    ColliderRec* pb[8];
    uint8_t masks[8];
    int groups = 0;
    for (int k = 0; k < np && k < 8; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (!touching(p)) continue;
      // For a compound the index is the child's number. An actor with one collider ignores it, as
      // it may then be a triangle of a mesh.
      ColliderRec* ca = A->collider(p.m_index0);
      ColliderRec* cb = B->collider(p.m_index1);
      int g = 0;
      while (g < groups && !(pa[g] == ca && pb[g] == cb)) ++g;
      // Points of the same two colliders share a mask. If points 0 and 2 belong to one pair and
      // point 1 to another, the masks are 5 and 2.
      if (g == groups) {
        pa[g] = ca;
        pb[g] = cb;
        masks[g] = 0;
        ++groups;
      }
      masks[g] |= uint8_t(1u << k);
    }
    for (int g = 0; g < groups; ++g) add(pa[g], pb[g], masks[g]);
  }
  // Equal keys are ordered by entry index, so the one found first comes first and survives the
  // removal below.
  std::sort(order.begin(), order.end());
  // The same pair from two manifolds (a compound's children against a mesh): keep the first.
  order.erase(std::unique(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), order.end());
  curKeys.reserve(order.size());
  // curKeys and order run in parallel, which lets dispatchEvents use an index from the diff in
  // either of them.
  for (const auto& o : order) curKeys.push_back(o.first);
}

void BulletPhysics::Impl::dispatchEvents() {
  pairs::diff(lastKeys, curKeys, diffs);
  // Everything the events carry is copied out first: handlers may change the world (and free
  // Bullet's manifolds) while the events are dispatched.
  auto bodyObjectOf = [](const ColliderRec& r) { return r.owner ? r.owner->object : r.object; };
  // Velocity of the body at a point, spin included: turning at (0, 0, 2) about the origin, the
  // point (1, 0, 0) moves at (0, 2, 0). A collider without a body gives zero.
  auto velocityAt = [](const Actor& a, const btVector3& p) {
    const BodyRec* b = a.body;
    if (!b || !b->actor.object) return Vec3(0);
    const btRigidBody* body = b->rigid();
    // Dynamic bodies: the velocity before the solver (the impact's); kinematic ones: their move's.
    btVector3 v = b->applied.kinematic ? body->getLinearVelocity() : b->preVelocity;
    btVector3 w = b->applied.kinematic ? body->getAngularVelocity() : b->preAngular;
    return toSf(v + w.cross(p - body->getCenterOfMassPosition()));
  };
  events.clear();
  points.clear();
  for (const pairs::Diff& d : diffs) {
    Touch t;
    if (d.change == pairs::Change::End) {
      // Only pairs whose colliders both still take part end with an event.
      const LastPair& k = lastPairs[size_t(d.previous)];
      auto ia = colliders.find(keyOf(k.a)), ib = colliders.find(keyOf(k.b));
      if (ia == colliders.end() || ib == colliders.end()) continue;
      ColliderRec* side[2] = {ia->second.get(), ib->second.get()};
      t.trigger = k.trigger;
      for (int s = 0; s < 2; ++s) {
        t.collider[s] = side[s]->id;
        t.object[s] = side[s]->object;
        t.bodyObject[s] = bodyObjectOf(*side[s]);
        t.velocity[s] = Vec3(0);
      }
    } else {
      const Entry& e = entries[order[size_t(d.current)].second];
      // The pair stays in curKeys even though it sends nothing, so it neither ends nor begins
      // again when a side wakes.
      if (d.change == pairs::Change::Stay && !e.awake) continue;  // nothing moved
      t.trigger = e.trigger;
      for (int s = 0; s < 2; ++s) {
        t.collider[s] = e.side[s]->id;
        t.object[s] = e.side[s]->object;
        t.bodyObject[s] = bodyObjectOf(*e.side[s]);
      }
      // All touches share one point array, and each keeps its start and count. End events and
      // triggers have no points.
      t.firstPoint = uint32_t(points.size());
      if (!e.trigger) {
        for (int k = 0; k < e.manifold->getNumContacts() && k < 8; ++k) {
          if (!(e.points & (1u << k))) continue;
          const btManifoldPoint& p = e.manifold->getContactPoint(k);
          // Bullet's normal points from body 1 toward body 0.
          btVector3 nrm = e.swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
          points.push_back({toSf((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f), toSf(nrm), p.getDistance()});
        }
        t.pointCount = uint32_t(points.size()) - t.firstPoint;
        btVector3 at = t.pointCount ? bt(points[t.firstPoint].point) : btVector3(0, 0, 0);
        t.velocity[0] = velocityAt(*e.actor[0], at);
        t.velocity[1] = velocityAt(*e.actor[1], at);
      }
    }
    t.phase = d.change == pairs::Change::Begin ? ContactPhase::Begin
              : d.change == pairs::Change::Stay ? ContactPhase::Stay
                                                : ContactPhase::End;
    events.push_back(t);
  }
  // Done before any handler runs, so stats() called from one already counts this step's pairs. The
  // old keys left in curKeys are cleared by the next buildEvents.
  lastKeys.swap(curKeys);
  lastPairs.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const Entry& e = entries[order[i].second];
    // Handles are kept instead of pointers, because a collider may be freed before the next step
    // compares against this list.
    lastPairs[i] = {e.side[0]->id, e.side[1]->id, e.trigger};
  }
  entries.clear();
  order.clear();

  for (const Touch& t : events) {
    for (int s = 0; s < 2; ++s) {
      int o = 1 - s;
      // The side's collider must still be there when its turn comes.
      if (!component(t.collider[s])) continue;
      ObjectId targets[2] = {t.object[s], t.bodyObject[s]};
      // A child collider's event goes to its own object and to the body's object. When they are
      // the same, it is sent once.
      int count = t.bodyObject[s] == t.object[s] ? 1 : 2;
      if (t.trigger) {
        TriggerEvent ev;
        ev.collider = Ref<Collider>::fromId(t.collider[s]);
        ev.otherCollider = Ref<Collider>::fromId(t.collider[o]);
        ev.otherObject = Ref<Object>::fromId(t.object[o]);
        ev.otherBodyObject = Ref<Object>::fromId(t.bodyObject[o]);
        for (int k = 0; k < count; ++k) engine.dispatchTrigger(targets[k], t.phase, ev);
      } else {
        // One event object is reused for all contacts, so its point list keeps its memory. Its
        // contents last only until the next contact is filled in.
        Contact& ev = contactEvent;
        ev.collider = Ref<Collider>::fromId(t.collider[s]);
        ev.otherCollider = Ref<Collider>::fromId(t.collider[o]);
        ev.otherObject = Ref<Object>::fromId(t.object[o]);
        ev.otherBodyObject = Ref<Object>::fromId(t.bodyObject[o]);
        // How the other side moves as seen from this one: if this side rests and the other moves
        // at (5, 0, 0), this side gets (5, 0, 0) and the other gets (-5, 0, 0).
        ev.relativeVelocity = t.velocity[o] - t.velocity[s];
        // Stored normals point toward side 0. Negating them for side 1 lets each receiver see
        // normals that point toward itself.
        float sign = s == 0 ? 1.0f : -1.0f;
        ev.points.clear();
        for (uint32_t k = 0; k < t.pointCount; ++k) {
          const PointRec& p = points[t.firstPoint + k];
          ev.points.push_back({p.point, p.normal * sign, p.separation});
        }
        for (int k = 0; k < count; ++k) engine.dispatchContact(targets[k], t.phase, ev);
      }
    }
  }
}

}  // namespace sf
