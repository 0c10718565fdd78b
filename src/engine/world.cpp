#include "engine/world.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scheduler.h"

namespace sf {

namespace {
int hookSlot(uint32_t hook) {
  switch (hook) {
    case kHookStep: return 0;
    case kHookFrame: return 1;
    case kHookLateFrame: return 2;
    default: return 3;
  }
}
}  // namespace

World::~World() {
  // Tear down without hooks: the engine is going away.
  for (auto& s : components_) s.comp.reset();
  for (auto& s : objects_) s.obj.reset();
}

Object* World::createObject(std::string name, Object* parent) {
  uint32_t index;
  if (!freeObjects_.empty()) {
    index = freeObjects_.back();
    freeObjects_.pop_back();
  } else {
    index = uint32_t(objects_.size());
    objects_.push_back({});
  }
  ObjSlot& s = objects_[index];
  s.gen = s.gen + 1 == 0 ? 1 : s.gen + 1;
  s.obj.reset(new Object());
  Object* o = s.obj.get();
  o->id_ = {index, s.gen};
  o->name_ = std::move(name);
  o->creationOrder_ = nextCreationOrder_++;
  o->hidden_ = hideNew_;
  ++liveObjects_;
  tags_[o->tag_].push_back(o->id_);
  if (parent) {
    o->parent_ = parent->id_;
    parent->children_.push_back(o->id_);
    o->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(o->id_);
  }
  return o;
}

Component* World::createComponent(Object& o, const TypeInfo& t) {
  uint32_t index;
  if (!freeComponents_.empty()) {
    index = freeComponents_.back();
    freeComponents_.pop_back();
  } else {
    index = uint32_t(components_.size());
    components_.push_back({});
  }
  CompSlot& s = components_[index];
  s.gen = s.gen + 1 == 0 ? 1 : s.gen + 1;
  s.comp = t.create();
  Component* c = s.comp.get();
  c->id_ = {index, s.gen};
  c->object_ = o.id_;
  c->type_ = &t;
  o.components_.push_back(c);
  for (uint32_t h : {kHookStep, kHookFrame, kHookLateFrame, kHookGui})
    if (t.hooks & h) hookLists_[hookSlot(h)].push_back(c->id_);
  return c;
}

void World::runCreate(Component& c) {
  if (c.created_) return;
  c.created_ = true;
  pendingStart_.push_back(c.id_);
  engine_.guarded(c, "onCreate", [&] { c.onCreate(); });
}

void World::runEnable(Component& c) {
  if (c.enabledCalled_ || !c.enabled_ || c.removed_) return;
  c.enabledCalled_ = true;
  engine_.guarded(c, "onEnable", [&] { c.onEnable(); });
}

void World::runDisable(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  engine_.guarded(c, "onDisable", [&] { c.onDisable(); });
}

void World::awakenRec(Object& o, std::vector<Component*>& order) {
  if (!o.activeInHierarchy_) return;
  for (Component* c : o.components_) order.push_back(c);
  for (ObjectId id : o.children_)
    if (Object* ch = get(id)) awakenRec(*ch, order);
}

void World::awaken(Object& root) {
  unhide(root);
  std::vector<Component*> order;
  awakenRec(root, order);
  // Hooks may destroy or add things: re-resolve each component by id.
  std::vector<ComponentId> ids;
  ids.reserve(order.size());
  for (Component* c : order) ids.push_back(c->id_);
  for (ComponentId id : ids) {
    Component* c = get(id);
    if (!c) continue;
    Object* o = get(c->object_);
    if (!o || !o->activeInHierarchy_) continue;
    runCreate(*c);
    if ((c = get(id)) && (o = get(c->object_)) && o->activeInHierarchy_) runEnable(*c);
  }
}

void World::unhide(Object& root) {
  std::vector<Object*> all;
  collectSubtree(root, all);
  for (Object* o : all) o->hidden_ = false;
}

void World::awakenComponent(Component& c) {
  Object* o = get(c.object_);
  if (!o || !o->activeInHierarchy_ || o->hidden_) return;
  ComponentId id = c.id_;
  runCreate(c);
  if (Component* cc = get(id); cc && o->activeInHierarchy_) runEnable(*cc);
}

void World::refreshActive(Object& o, bool parentActive, std::vector<Component*>& toCreate,
                          std::vector<Component*>& toEnable, std::vector<Component*>& toDisable,
                          std::vector<Object*>& deactivated) {
  bool now = parentActive && o.activeSelf_;
  if (now != o.activeInHierarchy_) {
    o.activeInHierarchy_ = now;
    for (Component* c : o.components_) {
      if (now) {
        if (!c->created_) toCreate.push_back(c);
        toEnable.push_back(c);
      } else {
        toDisable.push_back(c);
      }
    }
    if (!now) deactivated.push_back(&o);
  }
  for (ObjectId id : o.children_)
    if (Object* ch = get(id)) refreshActive(*ch, now, toCreate, toEnable, toDisable, deactivated);
}

void World::setActive(Object& o, bool on) {
  if (o.activeSelf_ == on) return;
  o.activeSelf_ = on;
  updateActivity(o);
}

void World::updateActivity(Object& o) {
  Object* p = get(o.parent_);
  bool parentActive = p ? p->activeInHierarchy_ : true;
  std::vector<Component*> toCreate, toEnable, toDisable;
  std::vector<Object*> deactivated;
  refreshActive(o, parentActive, toCreate, toEnable, toDisable, deactivated);
  if (o.hidden_) return;  // a scene still loading: hooks run when it is awakened
  auto ids = [](const std::vector<Component*>& v) {
    std::vector<ComponentId> out;
    for (Component* c : v) out.push_back(c->id());
    return out;
  };
  auto created = ids(toCreate), enabled = ids(toEnable), disabled = ids(toDisable);
  std::vector<ObjectId> deact;
  for (Object* d : deactivated) deact.push_back(d->id_);
  for (ComponentId id : disabled)
    if (Component* c = get(id)) runDisable(*c);
  // Routines stop when their object is deactivated.
  for (ObjectId id : deact) engine_.scheduler().stopObject(id);
  for (ComponentId id : created)
    if (Component* c = get(id); c && get(c->object_)->activeInHierarchy_) runCreate(*c);
  for (ComponentId id : enabled)
    if (Component* c = get(id); c && get(c->object_)->activeInHierarchy_) runEnable(*c);
}

void World::setEnabled(Component& c, bool on) {
  if (c.enabled_ == on) return;
  c.enabled_ = on;
  Object* o = get(c.object_);
  if (!o || !o->activeInHierarchy_ || !c.created_ || o->hidden_) return;
  if (on) runEnable(c);
  else runDisable(c);
}

void World::setParent(Object& o, Object* parent, bool keepWorld) {
  for (Object* p = parent; p; p = p->parent())
    if (p == &o) return;  // would make a cycle
  Vec3 wp = o.position();
  Quat wr = o.rotation();
  Vec3 ws = o.lossyScale();
  if (Object* old = get(o.parent_)) {
    auto& ch = old->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), o.id_), ch.end());
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o.id_), roots_.end());
  }
  if (parent) {
    o.parent_ = parent->id_;
    parent->children_.push_back(o.id_);
  } else {
    o.parent_ = {};
    roots_.push_back(o.id_);
  }
  if (keepWorld) {
    Quat pr = parent ? parent->rotation() : identityQuat();
    Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
    o.localRotation_ = glm::normalize(inverse(pr) * wr);
    o.localPosition_ = parent ? parent->inverseTransformPoint(wp) : wp;
    o.localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  o.markPlacementDirty();
  updateActivity(o);  // the new parent may be shown or hidden
}

void World::untag(Object& o) {
  auto it = tags_.find(o.tag_);
  if (it == tags_.end()) return;
  auto& v = it->second;
  v.erase(std::remove(v.begin(), v.end(), o.id_), v.end());
}

void World::setTag(Object& o, std::string tag) {
  if (tag == o.tag_) return;
  untag(o);
  o.tag_ = std::move(tag);
  auto& v = tags_[o.tag_];
  // Keep creation order so finds are stable.
  auto pos = std::lower_bound(v.begin(), v.end(), o.creationOrder_, [&](ObjectId id, uint64_t order) {
    Object* x = get(id);
    return x && x->creationOrder_ < order;
  });
  v.insert(pos, o.id_);
}

void World::setInterpolated(Object& o, bool on) {
  auto it = std::find_if(interp_.begin(), interp_.end(), [&](const Interp& i) { return i.id == o.id_; });
  if (!on) {
    if (it != interp_.end()) interp_.erase(it);
    return;
  }
  if (it != interp_.end()) return;
  Interp i;
  i.id = o.id_;
  i.prevPos = i.currPos = o.localPosition_;
  i.prevRot = i.currRot = o.localRotation_;
  i.version = o.placementVersion_;
  interp_.push_back(i);
}

void World::restartMovedPoses() {
  for (Interp& i : interp_) {
    Object* o = get(i.id);
    if (!o || o->placementVersion_ == i.version) continue;
    i.prevPos = i.currPos = o->localPosition_;
    i.prevRot = i.currRot = o->localRotation_;
    i.version = o->placementVersion_;
  }
}

void World::recordStepPoses() {
  for (Interp& i : interp_) {
    Object* o = get(i.id);
    if (!o) continue;
    i.prevPos = i.currPos;
    i.prevRot = i.currRot;
    i.currPos = o->localPosition_;
    i.currRot = o->localRotation_;
    i.version = o->placementVersion_;
  }
  interp_.erase(std::remove_if(interp_.begin(), interp_.end(), [&](const Interp& i) { return !get(i.id); }),
                interp_.end());
}

void World::applyRenderPoses(float alpha) {
  alpha = clamp01(alpha);
  for (Interp& i : interp_) {
    Object* o = get(i.id);
    i.applied = false;
    if (!o) continue;
    if (o->placementVersion_ != i.version) {
      // Moved outside the steps (a teleport, a frame hook): start afresh from where it is.
      i.prevPos = i.currPos = o->localPosition_;
      i.prevRot = i.currRot = o->localRotation_;
      i.version = o->placementVersion_;
      continue;
    }
    i.savedPos = o->localPosition_;
    i.savedRot = o->localRotation_;
    o->localPosition_ = i.drawnPos = glm::mix(i.prevPos, i.currPos, alpha);
    o->localRotation_ = i.drawnRot = nlerp(i.prevRot, i.currRot, alpha);
    o->markWorldDirty();
    i.applied = true;
  }
}

void World::restorePoses() {
  for (Interp& i : interp_) {
    if (!i.applied) continue;
    i.applied = false;
    Object* o = get(i.id);
    if (!o) continue;
    if (o->placementVersion_ == i.version) {
      o->localPosition_ = i.savedPos;
      o->localRotation_ = i.savedRot;
      o->markWorldDirty();
      continue;
    }
    // Written since the drawn pose went on: keep what was written; a part left as drawn (the
    // rotation when only the position was set) goes back to its true value.
    if (o->localPosition_ == i.drawnPos) o->localPosition_ = i.savedPos;
    if (o->localRotation_ == i.drawnRot) o->localRotation_ = i.savedRot;
    o->markWorldDirty();
    i.prevPos = i.currPos = o->localPosition_;
    i.prevRot = i.currRot = o->localRotation_;
    i.version = o->placementVersion_;
  }
}

const std::vector<ObjectId>* World::tagged(std::string_view tag) const {
  auto it = tags_.find(std::string(tag));
  return it == tags_.end() ? nullptr : &it->second;
}

void World::scheduleDestroy(Object& o, double at) {
  // The earliest scheduled destruction wins: a projectile with a lifetime still goes at once on impact.
  if (o.destroyAt_ >= 0) {
    o.destroyAt_ = std::min(o.destroyAt_, at);
    return;
  }
  o.destroyAt_ = at;
  pendingDestroy_.push_back(o.id_);
}

void World::scheduleRemove(Component& c) {
  if (c.removed_) return;
  c.removed_ = true;
  pendingRemove_.push_back(c.id_);
}

void World::collectSubtree(Object& o, std::vector<Object*>& out) {
  out.push_back(&o);
  for (ObjectId id : o.children_)
    if (Object* ch = get(id)) collectSubtree(*ch, out);
}

void World::freeComponent(Component& c) {
  engine_.scheduler().stopComponent(c.id_);
  uint32_t index = c.id_.index;
  staleInHookLists_ += 1;
  components_[index].comp.reset();
  freeComponents_.push_back(index);
}

void World::freeObject(Object& o) {
  untag(o);
  if (Object* p = get(o.parent_)) {
    auto& ch = p->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), o.id_), ch.end());
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o.id_), roots_.end());
  }
  engine_.scheduler().stopObject(o.id_);
  for (Component* c : o.components_) freeComponent(*c);
  o.components_.clear();
  uint32_t index = o.id_.index;
  objects_[index].obj.reset();
  freeObjects_.push_back(index);
  --liveObjects_;
}

bool World::flushDestroyed(double gameTime) {
  bool any = false;
  // Hooks may schedule more destruction: loop until nothing due is left (bounded).
  for (int round = 0; round < 16; ++round) {
    std::vector<ComponentId> removes;
    removes.swap(pendingRemove_);
    std::vector<ObjectId> due, later;
    for (ObjectId id : pendingDestroy_) {
      Object* o = get(id);
      if (!o) continue;
      (o->destroyAt_ <= gameTime + 1e-9 ? due : later).push_back(id);
    }
    pendingDestroy_ = std::move(later);
    if (removes.empty() && due.empty()) break;
    any = true;
    for (ComponentId id : removes) {
      Component* c = get(id);
      if (!c) continue;
      runDisable(*c);
      if (c->created_) engine_.guarded(*c, "onDestroy", [&] { c->onDestroy(); });
      if ((c = get(id))) {
        Object* o = get(c->object_);
        auto& v = o->components_;
        v.erase(std::remove(v.begin(), v.end(), c), v.end());
        freeComponent(*c);
      }
    }
    std::vector<Object*> victims;
    for (ObjectId id : due)
      if (Object* o = get(id)) collectSubtree(*o, victims);
    std::vector<ObjectId> victimIds;
    for (Object* o : victims) victimIds.push_back(o->id_);
    std::vector<ComponentId> comps;
    for (Object* o : victims)
      for (Component* c : o->components_) comps.push_back(c->id_);
    for (ComponentId id : comps)
      if (Component* c = get(id)) runDisable(*c);
    for (ComponentId id : comps)
      if (Component* c = get(id); c && c->created_) engine_.guarded(*c, "onDestroy", [&] { c->onDestroy(); });
    // Children first, so parents still exist while their children are unlinked.
    for (auto it = victimIds.rbegin(); it != victimIds.rend(); ++it)
      if (Object* o = get(*it)) freeObject(*o);
  }
  // Compact the hook lists now and then.
  if (staleInHookLists_ > 256) {
    for (auto& list : hookLists_)
      list.erase(std::remove_if(list.begin(), list.end(), [&](ComponentId id) { return !get(id); }), list.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), [&](ComponentId id) { return !get(id); }),
                        pendingStart_.end());
    staleInHookLists_ = 0;
  }
  return any;
}

void World::destroyAll() {
  double big = 1e300;
  for (ObjectId id : std::vector<ObjectId>(roots_))
    if (Object* o = get(id)) {
      o->destroyAt_ = -1;
      scheduleDestroy(*o, 0);
    }
  flushDestroyed(big);
  // Whatever the hooks created during teardown goes too, without further hooks.
  for (ObjectId id : std::vector<ObjectId>(roots_))
    if (Object* o = get(id)) {
      std::vector<Object*> all;
      collectSubtree(*o, all);
      for (auto it = all.rbegin(); it != all.rend(); ++it) freeObject(**it);
    }
  pendingDestroy_.clear();
  pendingRemove_.clear();
}

void World::destroyRoots(const std::vector<ObjectId>& roots) {
  for (ObjectId id : roots)
    if (Object* o = get(id)) {
      o->destroyAt_ = -1;
      scheduleDestroy(*o, 0);
    }
  flushDestroyed(1e300);
}

void World::discard(Object& root) {
  std::vector<Object*> all;
  collectSubtree(root, all);
  for (auto it = all.rbegin(); it != all.rend(); ++it) freeObject(**it);
}

void World::flushStarts() {
  if (pendingStart_.empty()) return;
  std::vector<ComponentId> pending;
  pending.swap(pendingStart_);
  std::vector<ComponentId> keep;
  for (size_t i = 0; i < pending.size(); ++i) {
    Component* c = get(pending[i]);
    if (!c || c->started_) continue;
    Object* o = get(c->object_);
    if (!o || !o->activeInHierarchy_ || !c->enabled_ || o->hidden_) {
      keep.push_back(pending[i]);
      continue;
    }
    c->started_ = true;
    engine_.guarded(*c, "onStart", [&] { c->onStart(); });
  }
  // Starts queued by the start hooks themselves go after the ones kept waiting.
  keep.insert(keep.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_ = std::move(keep);
}

void World::callHook(uint32_t hook) {
  auto& list = hookLists_[hookSlot(hook)];
  size_t n = list.size();  // components added by a hook wait for the next pass
  for (size_t i = 0; i < n; ++i) {
    Component* c = get(list[i]);
    if (!c || !c->started_ || !c->enabled_ || c->removed_) continue;
    Object* o = get(c->object_);
    if (!o->activeInHierarchy_) continue;
    switch (hook) {
      case kHookStep: engine_.guarded(*c, "onStep", [&] { c->onStep(); }); break;
      case kHookFrame: engine_.guarded(*c, "onFrame", [&] { c->onFrame(); }); break;
      case kHookLateFrame: engine_.guarded(*c, "onLateFrame", [&] { c->onLateFrame(); }); break;
      default:
        for (EngineModule* m : engine_.modules()) m->beforeGuiCall(engine_, *c);
        engine_.guarded(*c, "onGuiPass", [&] { c->onGuiPass(); });
        break;
    }
  }
}

std::vector<Object*> World::allObjects() const {
  std::vector<Object*> out;
  out.reserve(liveObjects_);
  for (const auto& s : objects_)
    if (s.obj) out.push_back(s.obj.get());
  std::sort(out.begin(), out.end(), [](Object* a, Object* b) { return a->creationOrder_ < b->creationOrder_; });
  return out;
}

Object* World::findByName(std::string_view name) const {
  Object* best = nullptr;
  for (const auto& s : objects_) {
    Object* o = s.obj.get();
    if (!o || !o->activeInHierarchy_ || o->hidden_ || o->name_ != name) continue;
    if (!best || o->creationOrder_ < best->creationOrder_) best = o;
  }
  return best;
}

Object* World::findByPath(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (ObjectId id : roots_) {
    Object* r = get(id);
    if (!r || r->hidden_ || r->name_ != first) continue;
    Object* o = slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
    if (o) return o;
  }
  return nullptr;
}

std::vector<Component*> World::componentsMatching(bool (*match)(Component*)) const {
  // Scan the component table, then put the few matches in creation order (object, then its own
  // component order), rather than sorting every object of the world on each call.
  struct Hit {
    uint64_t order;
    size_t index;
    Component* c;
  };
  std::vector<Hit> hits;
  for (const auto& slot : components_) {
    Component* c = slot.comp.get();
    if (!c || c->removed_ || !match(c)) continue;
    Object* o = get(c->object_);
    if (!o || !o->activeInHierarchy_ || o->hidden_) continue;
    size_t index = size_t(std::find(o->components_.begin(), o->components_.end(), c) - o->components_.begin());
    hits.push_back({o->creationOrder_, index, c});
  }
  std::sort(hits.begin(), hits.end(),
            [](const Hit& a, const Hit& b) { return a.order != b.order ? a.order < b.order : a.index < b.index; });
  std::vector<Component*> out;
  out.reserve(hits.size());
  for (const Hit& h : hits) out.push_back(h.c);
  return out;
}

}  // namespace sf
