// Object placement, hierarchy and component access; Component conveniences.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/engine.h"
#include "engine/scheduler.h"
#include "engine/world.h"

namespace sf {

namespace detail {
// Gives null when no engine is current, so a handle can be resolved before or after an engine's
// life.
Object* resolveObject(ObjectId id) {
  Engine* e = Engine::current();
  return e ? e->world().get(id) : nullptr;
}
Component* resolveComponent(ComponentId id) {
  Engine* e = Engine::current();
  return e ? e->world().get(id) : nullptr;
}
}  // namespace detail

// Needs a current engine, as the pointer is not checked. The members below that go through it
// share that precondition.
static World& world() { return Engine::current()->world(); }

//--- Component ---------------------------------------------------------------------------------

Object& Component::object() const { return *world().get(object_); }
const std::string& Component::typeName() const { return type_->name; }
const std::string& Component::name() const { return object().name(); }
const std::string& Component::tag() const { return object().tag(); }
void Component::setEnabled(bool on) { world().setEnabled(*this, on); }
// enabled_ alone is not enough: a removed component can still sit in its object's list with the
// flag set.
bool Component::isActiveAndEnabled() const { return enabled_ && !removed_ && object().activeInHierarchy(); }

// Runs the named method once to obtain its Routine, then hands that to the scheduler. True means
// it was handed over; an unknown name, an inactive object, a failed call or an empty routine gives
// false.
bool Component::startRoutine(std::string_view method, Value arg) {
  const MethodInfo* m = type_->findMethod(method);
  if (!m || !m->isRoutine) {
    log::error("Coroutine '" + std::string(method) + "' couldn't be started: " + typeName() + " has no such routine");
    return false;
  }
  if (!object().activeInHierarchy()) {
    log::error("Coroutine '" + std::string(method) + "' couldn't be started because the object '" + object().name() +
               "' is inactive");
    return false;
  }
  Routine r;
  bool ok = false;
  // ok starts false and is set only from the call's result, so a call that does not complete
  // counts as a failure below.
  Engine::current()->guarded(*this, "routine", [&] { ok = m->call(*this, arg, &r); });
  if (!ok || !r) return false;
  Engine::current()->scheduler().start(id_, object_, std::move(r), std::string(method));
  return true;
}

void Component::startRoutine(Routine r, std::string_view name) {
  if (!r) return;
  // A member routine of a component belongs to that component, whoever starts it.
  Component* owner = this;
  // An empty owner id, or this component's own, leaves `this` as owner. Another id has to be
  // looked up, since that component may have gone after its routine was made.
  if (ComponentId id = r.owner(); id && !(id == id_)) {
    owner = world().get(id);
    if (!owner) {
      log::error("Coroutine couldn't be started because its component is gone");
      return;
    }
  }
  // The owner's object decides, not the caller's: an active component cannot start a routine that
  // belongs to a component on an inactive object.
  if (!owner->object().activeInHierarchy()) {
    log::error("Coroutine couldn't be started because the object '" + owner->object().name() + "' is inactive");
    return;
  }
  Engine::current()->scheduler().start(owner->id_, owner->object_, std::move(r), std::string(name));
}

void Component::stopRoutine(std::string_view name) { Engine::current()->scheduler().stop(id_, name); }
void Component::stopAllRoutines() { Engine::current()->scheduler().stopComponent(id_); }

void Component::invoke(std::string_view method, double delay, double repeat) {
  Engine* e = Engine::current();
  // The scheduler gets an absolute game time. At gameTime 12 a delay of 3 gives 15, and a delay of
  // -1 is raised to 0 and gives 12.
  e->scheduler().invoke(id_, std::string(method), e->clock().gameTime + std::max(0.0, delay), repeat);
}
void Component::cancelInvoke(std::string_view method) { Engine::current()->scheduler().cancelInvoke(id_, method); }
bool Component::isInvoking(std::string_view method) const {
  return Engine::current()->scheduler().isInvoking(id_, method);
}

//--- Object: identity and hierarchy ------------------------------------------------------------

void Object::setTag(std::string t) { world().setTag(*this, std::move(t)); }
void Object::setName(std::string n) { world().setName(*this, std::move(n)); }
int Object::childCount() const {
  // children_ may contain gaps; they are closed first so that the size counts real children and
  // child(i) uses the same indices.
  if (childHoles_) world().compactChildren(*this);
  return int(children_.size());
}
void Object::setActive(bool on) { world().setActive(*this, on); }
Object* Object::parent() const { return world().get(parent_); }
void Object::setParent(Object* p, bool keepWorld) { world().setParent(*this, p, keepWorld); }
Object* Object::child(int i) const {
  if (childHoles_) world().compactChildren(*this);
  // An index outside 0..childCount()-1 gives null rather than reading past the list.
  return i >= 0 && i < int(children_.size()) ? world().get(children_[size_t(i)]) : nullptr;
}
Object* Object::root() {
  Object* o = this;
  while (Object* p = o->parent()) o = p;
  return o;
}

std::string Object::path() const {
  std::string p = name_;
  // Walks up and puts each ancestor's name in front: "gun" under "wing" under "jet" gives
  // "jet/wing/gun".
  for (Object* o = parent(); o; o = o->parent()) p = o->name_ + "/" + p;
  return p;
}

// Follows a path relative to this object, one step per part. "../wing//gun" goes to the parent,
// then its child "wing", skips the empty part and ends at "gun". An empty path gives this object
// itself.
Object* Object::find(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // Without a further slash the rest becomes empty, which ends the loop after this part.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Object* next = nullptr;
    // Above a root there is no parent, so ".." fails the whole search there.
    if (part == "..") next = cur->parent();
    else
      for (ObjectId id : cur->children_)
        if (Object* c = world().get(id); c && c->name_ == part) {
          // Among children of the same name the first in child order wins.
          next = c;
          break;
        }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Object*>(cur);
}

//--- Object: placement -------------------------------------------------------------------------

void Object::setInterpolated(bool on) { world().setInterpolated(*this, on); }

// Only this object's version goes up; descendants get the dirty flag but keep their version,
// because their local placement has not changed.
void Object::markPlacementDirty() {
  ++placementVersion_;
  markWorldDirty();
}

void Object::markWorldDirty() {
  if (worldDirty_) return;  // descendants are already dirty
  worldDirty_ = true;
  World& w = world();
  for (ObjectId id : children_)
    if (Object* c = w.get(id)) c->markWorldDirty();
}

void Object::updateWorld() const {
  if (!worldDirty_) return;
  if (const Object* p = parent()) {
    // Ancestors come first because the lines below read the parent's cached fields directly. It
    // also means an object is not marked clean under a dirty parent, which the early return in
    // markWorldDirty() relies on.
    p->updateWorld();
    worldRotation_ = glm::normalize(p->worldRotation_ * localRotation_);
    worldScale_ = p->worldScale_ * localScale_;
    // Scale, then rotate, then offset. With the parent at (10,0,0), scale 2 and yaw 90, local
    // (0,0,3) becomes (0,0,6), then (6,0,0), then (16,0,0).
    worldPosition_ = p->worldPosition_ + p->worldRotation_ * (p->worldScale_ * localPosition_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
  }
  worldDirty_ = false;
}

Vec3 Object::position() const { updateWorld(); return worldPosition_; }
Quat Object::rotation() const { updateWorld(); return worldRotation_; }
Vec3 Object::lossyScale() const { updateWorld(); return worldScale_; }

void Object::setPosition(Vec3 p) {
  const Object* par = parent();
  // Only local values are stored, so the world position is converted through the parent, and the
  // finite check happens in setLocalPosition().
  setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Object::setRotation(Quat q) {
  const Object* par = parent();
  // Solves parent * local = q for local, the reverse of the product in updateWorld().
  setLocalRotation(par ? glm::normalize(inverse(par->rotation()) * q) : glm::normalize(q));
}

void Object::setLocalPosition(Vec3 p) {
  // A NaN or infinity stored here would spread to every descendant through updateWorld(), so the
  // old position is kept.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
    log::error("object '" + path() + "': ignored a non-finite position");
    return;
  }
  localPosition_ = p;
  markPlacementDirty();
}

void Object::setLocalRotation(Quat q) {
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
    log::error("object '" + path() + "': ignored a non-finite rotation");
    return;
  }
  // Normalized on entry, as a root's local rotation is used as its world rotation unchanged.
  localRotation_ = glm::normalize(q);
  markPlacementDirty();
}

void Object::setLocalScale(Vec3 s) {
  localScale_ = s;
  markPlacementDirty();
}

Mat4 Object::localToWorld() const {
  updateWorld();
  // Translation * rotation * scale, the same order transformPoint() applies to a single point.
  Mat4 m = glm::translate(Mat4(1), worldPosition_) * glm::mat4_cast(worldRotation_);
  return glm::scale(m, worldScale_);
}

// Needs a scale without zeros, otherwise the matrix has no inverse; inverseTransformPoint()
// handles that case by itself.
Mat4 Object::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Object::transformPoint(Vec3 local) const {
  updateWorld();
  return worldPosition_ + worldRotation_ * (worldScale_ * local);
}

Vec3 Object::inverseTransformPoint(Vec3 w) const {
  updateWorld();
  // Undoes transformPoint() in reverse order: offset, rotation, then scale.
  Vec3 l = inverse(worldRotation_) * (w - worldPosition_);
  // An axis with scale 0 cannot be undone and is left undivided: (6,5,1) with scale (2,0,1) gives
  // (3,5,1).
  auto div = [](float a, float b) { return b != 0 ? a / b : a; };
  return {div(l.x, worldScale_.x), div(l.y, worldScale_.y), div(l.z, worldScale_.z)};
}

void Object::translate(Vec3 d, Space space) {
  // Self turns the offset by the rotation but does not scale it, so the length moved stays that of
  // d in world units.
  setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

void Object::rotate(Vec3 eulerDeg, Space space) {
  Quat q = fromEuler(eulerDeg);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Object::rotate(Vec3 axis, float degrees, Space space) {
  if (space == Space::Self) setLocalRotation(localRotation_ * angleAxis(degrees, axis));
  else setRotation(angleAxis(degrees, axis) * rotation());
}

void Object::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = angleAxis(degrees, axis);
  // Swings the offset from the point: around the origin, (0,0,5) turned 90 degrees about +Y lands
  // at (5,0,0). The rotation below turns by the same q, so the object keeps the same side toward
  // the point.
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Object::lookAt(Vec3 target, Vec3 worldUp) {
  Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (glm::length(d) < 1e-6f) return;
  setRotation(lookRotation(d, worldUp));
}

//--- Object: components ------------------------------------------------------------------------

Component* Object::getComponent(std::string_view typeName) const {
  // Compares the component's own type name, so the name of a base type does not find a derived
  // component.
  for (Component* c : components_)
    if (!c->removed_ && c->typeName() == typeName) return c;
  return nullptr;
}

Component* Object::addComponentOfType(const TypeInfo& t) {
  Component* c = world().createComponent(*this, t);
  world().awakenComponent(*c);
  // Awakening can leave the component no longer in the world, so it is looked up again and the
  // caller gets null in that case.
  return world().get(c->id()) ? c : nullptr;
}

Component* Object::addComponent(std::string_view typeName) {
  const TypeInfo* t = Engine::current()->types().find(typeName);
  if (!t) {
    log::error("object '" + path() + "': no component type named '" + std::string(typeName) + "'");
    return nullptr;
  }
  // A type can be registered without a create function; it is known by name but cannot be
  // instantiated.
  if (!t->create) {
    log::error("object '" + path() + "': component type '" + t->name + "' is an abstract base");
    return nullptr;
  }
  return addComponentOfType(*t);
}

Component* Object::addComponentOfCppType(std::type_index type) {
  const TypeInfo* t = Engine::current()->types().find(type);
  if (!t || !t->create) {
    // Unregistered types have no data name, no saved fields and no methods by name: refuse them
    // rather than make up a name nobody can refer to.
    log::error("object '" + path() + "': addComponent of a type that is not registered (" + type.name() + ")");
    return nullptr;
  }
  return addComponentOfType(*t);
}

// Appends matches in depth-first order: this object's components, then each child's subtree.
// Without includeInactive, an inactive object ends the search for its whole branch.
void Object::collectComponents(const std::type_info&, bool (*match)(Component*), bool includeInactive, bool recurse,
                               std::vector<Component*>& out, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (Component* c : components_)
    if (!c->removed_ && match(c)) {
      out.push_back(c);
      if (firstOnly) return;
    }
  if (!recurse) return;
  for (ObjectId id : children_)
    if (Object* ch = world().get(id)) {
      ch->collectComponents(typeid(void), match, includeInactive, true, out, firstOnly);
      // With firstOnly, `out` must be empty at the start; an earlier entry would look like a match
      // and stop the search after the first child.
      if (firstOnly && !out.empty()) return;
    }
}

// Calls the method on each component that has it and returns whether one had it, even if the call
// itself failed.
static bool deliver(Object& target, std::string_view method, const Value& arg) {
  bool any = false;
  World& w = world();
  ObjectId oid = target.id();
  // By index over the components there now: a receiver may add components (they wait for the next
  // message); removal waits for the end of the frame.
  size_t n = target.components().size();
  for (size_t i = 0; i < n; ++i) {
    // The object is looked up again each round, since the previous receiver may have destroyed it.
    Object* o = w.get(oid);
    if (!o || i >= o->components().size()) break;
    Component* c = o->components()[i];
    // Taken before the call, because afterwards the pointer may no longer be valid and only the id
    // can be checked.
    ComponentId id = c->id();
    const MethodInfo* m = c->type().findMethod(method);
    if (!m) continue;
    any = true;
    Routine r;
    bool ok = false;
    Engine::current()->guarded(*c, "message", [&] { ok = m->call(*c, arg, &r); });
    // A receiver that is a routine only produced it so far; it is started here under the message's
    // name, if its component still exists.
    if (ok && r && (c = world().get(id))) c->startRoutine(std::move(r), method);
  }
  return any;
}

void Object::sendMessage(std::string_view method, Value arg, bool requireReceiver) {
  if (!deliver(*this, method, arg) && requireReceiver)
    log::error("SendMessage " + std::string(method) + " has no receiver! (object '" + path() + "')");
}

void Object::broadcastMessage(std::string_view method, Value arg, bool requireReceiver) {
  // The targets are gathered before the first delivery, so receivers can change the hierarchy
  // without disturbing the walk; children added meanwhile do not get this message.
  std::vector<ObjectId> order;
  std::vector<ObjectId> stack{id_};
  while (!stack.empty()) {
    ObjectId id = stack.back();
    stack.pop_back();
    Object* o = world().get(id);
    if (!o) continue;
    order.push_back(id);
    // Pushed in reverse so that the first child is popped first: with children A and B the order
    // is parent, A, A's descendants, B.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  bool any = false;
  // An object destroyed by an earlier receiver is skipped. The |= still evaluates deliver() once
  // `any` is true, so later objects get the message too.
  for (ObjectId id : order)
    if (Object* o = world().get(id)) any |= deliver(*o, method, arg);
  if (!any && requireReceiver)
    log::error("BroadcastMessage " + std::string(method) + " has no receiver! (object '" + path() + "')");
}

}  // namespace sf
