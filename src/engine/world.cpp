/*
 * Keeps a scene's objects and components in reusable slots and drives their life cycle.
 * createObject and createComponent only build and index; awaken, awakenComponent or a change of
 * activity then runs onCreate and onEnable, flushStarts runs onStart, and callHook runs the step,
 * frame and GUI hooks. Destruction is normally scheduled and carried out by flushDestroyed, so raw
 * pointers hold while hooks run. Names, tags, siblings, types and hooks have their own lists, and
 * members store their position in them, so leaving a list needs no search. Hooks can change the
 * scene, hence the repeated lookups by id after a hook.
 */
#include "engine/world.h"

#include <algorithm>
#include <cstdint>

#include "engine/engine.h"
#include "engine/scheduler.h"

namespace sf {

namespace {
// Maps a hook bit to its index in hookLists_ and in a component's hookPos_. Whatever is not one of
// the three named bits shares slot 3, which is how kHookGui gets there.
int hookSlot(uint32_t hook) {
  switch (hook) {
    case kHookStep: return 0;
    case kHookFrame: return 1;
    case kHookLateFrame: return 2;
    default: return 3;
  }
}
}  // namespace

// Components go first, so their destructors run while the objects are still there.
World::~World() {
  // Tear down without hooks: the engine is going away.
  for (auto& s : components_) s.comp.reset();
  for (auto& s : objects_) s.obj.reset();
}

// Takes a freed slot if there is one, else grows the array, then links the object by name and
// under its parent or the roots. No hook runs here. A null parent makes a root.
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
  // The generation tells this tenant of the slot from earlier ones. A counter about to wrap to 0
  // goes to 1 instead, so 0 is not given to a live object.
  s.gen = s.gen + 1 == 0 ? 1 : s.gen + 1;
  s.obj.reset(new Object());
  Object* o = s.obj.get();
  o->id_ = {index, s.gen};
  o->name_ = std::move(name);
  o->creationOrder_ = nextCreationOrder_++;
  o->hidden_ = hideNew_;
  ++liveObjects_;
  // Appending keeps the name list in creation order, because a new object has the highest
  // creationOrder_ so far. Renaming needs listInsertOrdered instead.
  listAppend(names_.try_emplace(o->name_).first->second.ids, *o, &Object::namePos_);
  if (parent) {
    o->parent_ = parent->id_;
    listAppend(parent->children_, *o, &Object::siblingPos_);
    o->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    listAppend(roots_.ids, *o, &Object::siblingPos_);
  }
  return o;
}

//--- ordered id lists ----------------------------------------------------------------------------

void World::listAppend(std::vector<ObjectId>& ids, Object& o, Place pos) {
  o.*pos = uint32_t(ids.size());
  ids.push_back(o.id_);
}

// Puts an object into a name or tag list at its place by creation order, which keeps lookups such
// as findByName returning the oldest match first.
void World::listInsertOrdered(std::vector<ObjectId>& ids, uint32_t& holes, Object& o, Place pos) {
  // From the end: the one renamed or re-tagged is nearly always among the newest (a copy's root).
  size_t at = ids.size();
  // Holes are stepped over along with newer objects. With orders 3, hole, 9 and a new 5, the walk
  // passes 9 and the hole, stops after 3 and leaves at = 1, so the hole is filled and nothing has
  // to shift.
  while (at > 0) {
    Object* x = get(ids[at - 1]);
    if (x && x->creationOrder_ < o.creationOrder_) break;
    --at;
  }
  // Holes just before the place can take it.
  if (at < ids.size() && !ids[at]) {
    ids[at] = o.id_;
    o.*pos = uint32_t(at);
    --holes;
    return;
  }
  ids.insert(ids.begin() + ptrdiff_t(at), o.id_);
  // The insertion moved the entries behind it by one, so their stored positions are written again,
  // the new object's included.
  for (size_t k = at; k < ids.size(); ++k)
    if (Object* x = get(ids[k])) x->*pos = uint32_t(k);
}

// Leaves an empty id in place of the object, so the others keep their positions and nothing is
// shifted. Readers of these lists must therefore expect empty ids.
void World::listRemove(std::vector<ObjectId>& ids, uint32_t& holes, Object& o, Place pos) {
  uint32_t i = o.*pos;
  // The stored position is trusted only if the entry there is this very object; otherwise the
  // object is not in this list and nothing changes.
  if (i >= ids.size() || ids[i] != o.id_) return;
  ids[i] = {};
  ++holes;
  // Holes at the end are dropped at once, so a list whose last member leaves becomes empty. untag
  // and unname rely on that to erase the map entry.
  while (!ids.empty() && !ids.back()) {
    ids.pop_back();
    --holes;
  }
  // Compaction waits until more than 8 holes make up over half of the list, which spreads its cost
  // over many removals: 9 holes in 16 entries compact, 10 in 20 do not.
  if (holes > 8 && holes * 2 > ids.size()) listCompact(ids, holes, pos);
}

// Slides the live entries forward in place and keeps their order. The write index k cannot pass
// the read position, so no unread entry is overwritten. Ids that no longer resolve are dropped as
// well.
void World::listCompact(std::vector<ObjectId>& ids, uint32_t& holes, Place pos) const {
  size_t k = 0;
  for (ObjectId id : ids)
    if (Object* x = get(id)) {
      ids[k] = id;
      x->*pos = uint32_t(k++);
    }
  ids.resize(k);
  holes = 0;
}

// The const_cast lets a caller holding a const object tidy its child list: positions change, but
// the children and their order do not.
void World::compactChildren(const Object& o) {
  Object& m = const_cast<Object&>(o);
  listCompact(m.children_, m.childHoles_, &Object::siblingPos_);
}

// Picks the list by the current parent_, so it must run before parent_ is changed.
void World::unlinkFromParent(Object& o) {
  if (Object* p = get(o.parent_)) listRemove(p->children_, p->childHoles_, o, &Object::siblingPos_);
  else listRemove(roots_.ids, roots_.holes, o, &Object::siblingPos_);
}

// Builds the component and enters it in its object's list, its type's list and one list per hook
// its type asks for. Hooks do not run here; awakenComponent or awaken does that.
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
  c->order_ = nextComponentOrder_++;
  o.components_.push_back(c);
  // The live list of its type; a type seen for the first time answers the queries asked so far.
  auto [it, fresh] = typeListOf_.try_emplace(&t, uint32_t(typeLists_.size()));
  if (fresh) typeLists_.emplace_back();
  uint32_t li = it->second;
  TypeList& tl = typeLists_[li];
  c->typeList_ = li;
  c->typePos_ = uint32_t(tl.comps.size());
  tl.comps.push_back({c, c->order_});
  ++tl.version;
  // An answer of -1 means the type has not been asked yet, 1 that it matches and 0 that it does
  // not. The new component serves as the sample for the open questions.
  if (tl.answers.size() < queries_.size()) tl.answers.resize(queries_.size(), -1);
  for (uint32_t q = 0; q < queries_.size(); ++q)
    if (tl.answers[q] < 0) ask(tl, li, q, *c);
  for (uint32_t h : {kHookStep, kHookFrame, kHookLateFrame, kHookGui})
    if (t.hooks & h) {
      HookList& l = hookLists_[hookSlot(h)];
      c->hookPos_[hookSlot(h)] = uint32_t(l.comps.size());
      l.comps.push_back(c);
    }
  // A copy of the object's state, so callHook can skip inactive components without looking up
  // their object. refreshActive keeps it current.
  c->objectActive_ = o.activeInHierarchy_;
  return c;
}

// The flag is set before the hook, so a hook that leads back here does not create twice. The start
// is queued first too, ahead of starts queued from inside onCreate.
void World::runCreate(Component& c) {
  if (c.created_) return;
  c.created_ = true;
  pendingStart_.push_back(c.id_);
  engine_.guarded(c, "onCreate", [&] { c.onCreate(); });
}

// enabledCalled_ pairs the two hooks: onEnable runs again only after runDisable has cleared it.
// The caller checks that the object is active.
void World::runEnable(Component& c) {
  if (c.enabledCalled_ || !c.enabled_ || c.removed_) return;
  c.enabledCalled_ = true;
  engine_.guarded(c, "onEnable", [&] { c.onEnable(); });
}

// A component that was not enabled gets no onDisable, so callers may pass it one without checking.
void World::runDisable(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  engine_.guarded(c, "onDisable", [&] { c.onDisable(); });
}

// Gathers components from the top down, a parent's before its children's, and skips inactive
// subtrees whole.
void World::awakenRec(Object& o, std::vector<Component*>& order) {
  if (!o.activeInHierarchy_) return;
  for (Component* c : o.components_) order.push_back(c);
  for (ObjectId id : o.children_)
    if (Object* ch = get(id)) awakenRec(*ch, order);
}

// Runs onCreate and then onEnable for one component before going on to the next, parents first.
// Compare updateActivity, which finishes the creates before it starts the enables.
void World::awaken(Object& root) {
  // Must come before the hooks: awakenComponent, setEnabled and updateActivity hold back hooks on
  // hidden objects, so things the hooks do to this subtree would otherwise be ignored.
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
    // onCreate may have deactivated the object, so both the component and its object are looked up
    // again before enabling.
    if ((c = get(id)) && (o = get(c->object_)) && o->activeInHierarchy_) runEnable(*c);
  }
}

// Covers inactive objects too, unlike awakenRec, so a subtree switched on later can run its hooks.
void World::unhide(Object& root) {
  std::vector<Object*> all;
  collectSubtree(root, all);
  for (Object* o : all) {
    if (!o->hidden_) continue;
    o->hidden_ = false;
    for (Component* c : o->components_) touchType(*c);
  }
}

// For a component added to an object already in play. On an inactive or hidden object it does
// nothing; the hooks then wait for updateActivity or awaken.
void World::awakenComponent(Component& c) {
  Object* o = get(c.object_);
  if (!o || !o->activeInHierarchy_ || o->hidden_) return;
  ComponentId id = c.id_;
  runCreate(c);
  if (Component* cc = get(id); cc && o->activeInHierarchy_) runEnable(*cc);
}

// Recomputes activity down the tree and only records whose hooks are due, so the whole subtree has
// its new state before a hook can see it. An object is active when it and its parent are: under an
// inactive parent, a child with activeSelf_ set still comes out inactive.
void World::refreshActive(Object& o, bool parentActive, std::vector<Component*>& toCreate,
                          std::vector<Component*>& toEnable, std::vector<Component*>& toDisable,
                          std::vector<Object*>& deactivated) {
  bool now = parentActive && o.activeSelf_;
  if (now != o.activeInHierarchy_) {
    o.activeInHierarchy_ = now;
    for (Component* c : o.components_) {
      touchType(*c);
      c->objectActive_ = now;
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

// Applies a change of activity to the subtree: flags first, then disables, routine stops, creates
// and enables, in that order.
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
  // The pointers become ids before the first hook runs. Each id is resolved again at its turn, and
  // the object's activity is checked again, since an earlier hook may have switched it off.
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

// The wish is stored even when no hook can run yet. For an inactive, hidden or not yet created
// component, runEnable reads enabled_ later.
void World::setEnabled(Component& c, bool on) {
  if (c.enabled_ == on) return;
  c.enabled_ = on;
  Object* o = get(c.object_);
  if (!o || !o->activeInHierarchy_ || !c.created_ || o->hidden_) return;
  if (on) runEnable(c);
  else runDisable(c);
}

// Moves an object to the end of the new parent's children, or of the roots for null. With
// keepWorld it stays put in the world; otherwise its local values now count from the new parent.
void World::setParent(Object& o, Object* parent, bool keepWorld) {
  for (Object* p = parent; p; p = p->parent())
    if (p == &o) return;  // would make a cycle
  // The world pose has to be read before the relinking, as it depends on the old parent.
  Vec3 wp = o.position();
  Quat wr = o.rotation();
  Vec3 ws = o.lossyScale();
  unlinkFromParent(o);
  if (parent) {
    o.parent_ = parent->id_;
    listAppend(parent->children_, o, &Object::siblingPos_);
  } else {
    o.parent_ = {};
    listAppend(roots_.ids, o, &Object::siblingPos_);
  }
  if (keepWorld) {
    Quat pr = parent ? parent->rotation() : identityQuat();
    Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
    o.localRotation_ = glm::normalize(inverse(pr) * wr);
    o.localPosition_ = parent ? parent->inverseTransformPoint(wp) : wp;
    // Local scale is world scale over parent scale, so 6 under a parent of 2 gives 3. On an axis
    // where the parent's scale is 0 the world value is kept, which avoids a division by zero.
    o.localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  o.markPlacementDirty();
  updateActivity(o);  // the new parent may be shown or hidden
}

namespace {
const char* const kUntagged = "Untagged";  // the tag every object starts with; not indexed
}  // namespace

// Looks the list up by the current tag_, so it has to run before tag_ is overwritten. The entry
// goes with its last object, and a pointer from tagged() to that list goes with it.
void World::untag(Object& o) {
  if (o.tag_ == kUntagged) return;
  auto it = tags_.find(o.tag_);
  if (it == tags_.end()) return;
  listRemove(it->second.ids, it->second.holes, o, &Object::tagPos_);
  if (it->second.ids.empty()) tags_.erase(it);
}

void World::unname(Object& o) {
  auto it = names_.find(o.name_);
  if (it == names_.end()) return;
  listRemove(it->second.ids, it->second.holes, o, &Object::namePos_);
  if (it->second.ids.empty()) names_.erase(it);
}

void World::setTag(Object& o, std::string tag) {
  if (tag == o.tag_) return;
  untag(o);
  o.tag_ = std::move(tag);
  if (o.tag_ == kUntagged) return;
  IdList& l = tags_.try_emplace(o.tag_).first->second;
  listInsertOrdered(l.ids, l.holes, o, &Object::tagPos_);
}

void World::setName(Object& o, std::string name) {
  if (name == o.name_) return;
  unname(o);
  o.name_ = std::move(name);
  IdList& l = names_.try_emplace(o.name_).first->second;
  listInsertOrdered(l.ids, l.holes, o, &Object::namePos_);
}

// Registers an object once for drawing between steps. Both poses start as the present one, so the
// first drawn frame does not blend from a stale place.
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

// An object whose placement version differs from the recorded one was moved in between; both poses
// jump to where it is, so the move is not smeared over the following frames.
void World::restartMovedPoses() {
  for (Interp& i : interp_) {
    Object* o = get(i.id);
    if (!o || o->placementVersion_ == i.version) continue;
    i.prevPos = i.currPos = o->localPosition_;
    i.prevRot = i.currRot = o->localRotation_;
    i.version = o->placementVersion_;
  }
}

// Shifts the last step's pose to prev and takes the present one as curr. Entries of destroyed
// objects are removed afterwards.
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

// Puts a blended pose on each registered object for drawing; restorePoses must take it off again
// before simulation reads the local pose. With prev 2, curr 4 and alpha 0.25 the drawn value is
// 2.5.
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
    // The true pose is saved first. The fields are written directly and marked with
    // markWorldDirty, not markPlacementDirty, so that restorePoses can tell a later write by its
    // version.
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
    // The written pose becomes both ends of the blend, so the next drawn frame starts from it.
    i.prevPos = i.currPos = o->localPosition_;
    i.prevRot = i.currRot = o->localRotation_;
    i.version = o->placementVersion_;
  }
}

// Hands out the live list itself, in creation order and possibly with empty ids. Null means no
// object has the tag, which is also the answer for the untagged ones.
const std::vector<ObjectId>* World::tagged(std::string_view tag) const {
  auto it = tags_.find(tag);
  return it == tags_.end() ? nullptr : &it->second.ids;
}

// A negative destroyAt_ means nothing is scheduled, so the id is queued on the first call and
// later calls can only bring the time forward: 10, then 3, gives 3; 3, then 10, stays 3.
void World::scheduleDestroy(Object& o, double at) {
  // The earliest scheduled destruction wins: a projectile with a lifetime still goes at once on impact.
  if (o.destroyAt_ >= 0) {
    o.destroyAt_ = std::min(o.destroyAt_, at);
    return;
  }
  o.destroyAt_ = at;
  pendingDestroy_.push_back(o.id_);
}

// The flag stops hook passes and a later onEnable at once; onDisable, onDestroy and the freeing
// wait for flushDestroyed.
void World::scheduleRemove(Component& c) {
  if (c.removed_) return;
  c.removed_ = true;
  touchType(c);
  pendingRemove_.push_back(c.id_);
}

void World::collectSubtree(Object& o, std::vector<Object*>& out) {
  out.push_back(&o);
  for (ObjectId id : o.children_)
    if (Object* ch = get(id)) collectSubtree(*ch, out);
}

// Ends the component's routines, takes it out of its type and hook lists and frees its slot. It
// does not touch the object's components_, so the caller must drop the pointer there.
void World::freeComponent(Component& c) {
  engine_.scheduler().stopComponent(c.id_);
  TypeList& tl = typeLists_[c.typeList_];
  if (c.typePos_ < tl.comps.size() && tl.comps[c.typePos_].c == &c) {
    tl.comps[c.typePos_].c = nullptr;
    ++tl.holes;
    ++tl.version;
    while (!tl.comps.empty() && !tl.comps.back().c) {
      tl.comps.pop_back();
      --tl.holes;
    }
    // Same threshold as listRemove. Sliding entries forward keeps creation order, which the merge
    // in matching() depends on.
    if (tl.holes > 8 && tl.holes * 2 > tl.comps.size()) {
      size_t k = 0;
      for (TypeList::Entry e : tl.comps)
        if (e.c) {
          tl.comps[k] = e;
          e.c->typePos_ = uint32_t(k++);
        }
      tl.comps.resize(k);
      tl.holes = 0;
    }
  }
  uint32_t index = c.id_.index;
  staleInHookLists_ += 1;
  for (uint32_t h : {kHookStep, kHookFrame, kHookLateFrame, kHookGui}) {
    if (!(c.type_->hooks & h)) continue;
    HookList& l = hookLists_[hookSlot(h)];
    uint32_t& pos = c.hookPos_[hookSlot(h)];
    if (pos < l.comps.size() && l.comps[pos] == &c) {
      // Hook lists get a null here and are not shortened; flushDestroyed compacts them later.
      l.comps[pos] = nullptr;
      ++l.holes;
    }
  }
  // The component dies on this line, which is why its index was copied beforehand.
  components_[index].comp.reset();
  freeComponents_.push_back(index);
}

// Runs no hooks. The lists are left while the object still resolves, and its children must already
// be gone, since they are not freed here.
void World::freeObject(Object& o) {
  untag(o);
  unname(o);
  unlinkFromParent(o);
  engine_.scheduler().stopObject(o.id_);
  for (Component* c : o.components_) freeComponent(*c);
  o.components_.clear();
  uint32_t index = o.id_.index;
  objects_[index].obj.reset();
  freeObjects_.push_back(index);
  --liveObjects_;
}

// Carries out removals and due destructions and reports whether there were any. In a round, single
// components go first, then whole subtrees: every onDisable before the first onDestroy, and memory
// last, so these hooks can still reach their neighbours.
bool World::flushDestroyed(double gameTime) {
  bool any = false;
  // Hooks may schedule more destruction: loop until nothing due is left (bounded).
  // The working lists are members so that their memory is kept; hooks only schedule more, into
  // pendingRemove_ and pendingDestroy_, and never flush themselves.
  std::vector<ComponentId>& removes = flushRemoves_;
  std::vector<ObjectId>& due = flushDue_;
  std::vector<Object*>& victims = flushVictims_;
  std::vector<ObjectId>& victimIds = flushVictimIds_;
  std::vector<ComponentId>& comps = flushComps_;
  for (int round = 0; round < 16; ++round) {
    removes.clear();
    removes.swap(pendingRemove_);
    due.clear();
    size_t later = 0;  // what is not due yet stays, in order
    for (ObjectId id : pendingDestroy_) {
      Object* o = get(id);
      if (!o) continue;
      // The small margin lets a time that misses by rounding alone count as due.
      if (o->destroyAt_ <= gameTime + 1e-9) due.push_back(id);
      else pendingDestroy_[later++] = id;
    }
    pendingDestroy_.resize(later);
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
        // The object's list lets go of the pointer before the component is freed.
        v.erase(std::remove(v.begin(), v.end(), c), v.end());
        freeComponent(*c);
      }
    }
    victims.clear();
    for (ObjectId id : due)
      if (Object* o = get(id)) collectSubtree(*o, victims);
    victimIds.clear();
    for (Object* o : victims) victimIds.push_back(o->id_);
    comps.clear();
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
    // Done after the rounds, when no more hooks run in this flush. Order is kept, and the stored
    // positions follow the moved entries.
    for (int slot = 0; slot < 4; ++slot) {
      HookList& l = hookLists_[slot];
      if (!l.holes) continue;
      size_t k = 0;
      for (Component* c : l.comps)
        if (c) {
          l.comps[k] = c;
          c->hookPos_[slot] = uint32_t(k++);
        }
      l.comps.resize(k);
      l.holes = 0;
    }
    // A component destroyed before its start leaves its id behind; those are cleared out here as
    // well.
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), [&](ComponentId id) { return !get(id); }),
                        pendingStart_.end());
    staleInHookLists_ = 0;
  }
  return any;
}

// The far time makes delayed destructions due too. The roots are walked through a copy, since
// freeing a root edits the list.
void World::destroyAll() {
  double big = 1e300;
  for (ObjectId id : std::vector<ObjectId>(roots_.ids))
    if (Object* o = get(id)) {
      o->destroyAt_ = -1;
      scheduleDestroy(*o, 0);
    }
  flushDestroyed(big);
  // Whatever the hooks created during teardown goes too, without further hooks.
  for (ObjectId id : std::vector<ObjectId>(roots_.ids))
    if (Object* o = get(id)) {
      std::vector<Object*> all;
      collectSubtree(*o, all);
      for (auto it = all.rbegin(); it != all.rend(); ++it) freeObject(**it);
    }
  pendingDestroy_.clear();
  pendingRemove_.clear();
}

// Like destroyAll for chosen roots, with hooks. The flush uses the same far time, so other
// scheduled destructions fall due with it.
void World::destroyRoots(const std::vector<ObjectId>& roots) {
  for (ObjectId id : roots)
    if (Object* o = get(id)) {
      o->destroyAt_ = -1;
      scheduleDestroy(*o, 0);
    }
  flushDestroyed(1e300);
}

// Frees a subtree at once and without hooks, children before parents as freeObject needs.
void World::discard(Object& root) {
  std::vector<Object*> all;
  collectSubtree(root, all);
  for (auto it = all.rbegin(); it != all.rend(); ++it) freeObject(**it);
}

// Gives onStart to created components whose object is active and visible and which are enabled.
// The others stay queued in their order until a later flush.
void World::flushStarts() {
  if (pendingStart_.empty()) return;
  // Components kept waiting (disabled, or their object inactive) are looked at in every flush: the
  // lists circulate with their capacity instead of being made anew. A start hook that flushes
  // again finds the spares taken and makes its own.
  std::vector<ComponentId> pending = std::move(startBatch_), keep = std::move(startKeep_);
  pending.clear();
  keep.clear();
  pending.swap(pendingStart_);
  for (size_t i = 0; i < pending.size(); ++i) {
    Component* c = get(pending[i]);
    if (!c || c->started_) continue;
    Object* o = get(c->object_);
    if (!o || !o->activeInHierarchy_ || !c->enabled_ || o->hidden_) {
      keep.push_back(pending[i]);
      continue;
    }
    // Set before the hook, so a flush from inside onStart does not start it twice.
    c->started_ = true;
    engine_.guarded(*c, "onStart", [&] { c->onStart(); });
  }
  // Starts queued by the start hooks themselves go after the ones kept waiting.
  keep.insert(keep.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_.swap(keep);
  keep.clear();
  pending.clear();
  // The larger buffer is kept as the spare, because a nested flush may already have put its own
  // back.
  if (keep.capacity() > startKeep_.capacity()) startKeep_.swap(keep);
  if (pending.capacity() > startBatch_.capacity()) startBatch_.swap(pending);
}

// Runs one kind of hook over its list in creation order. The flags are read at each component's
// turn, so one disabled or removed by an earlier hook is skipped in the same pass.
void World::callHook(uint32_t hook) {
  auto& list = hookLists_[hookSlot(hook)].comps;
  size_t n = list.size();  // components added by a hook wait for the next pass
  // Components are freed only by the flush at the end of the frame, so the pointers hold for the pass.
  for (size_t i = 0; i < n; ++i) {
    // Indexed afresh each time, as a hook that adds components can make the vector move its
    // storage.
    Component* c = list[i];
    if (!c || !c->started_ || !c->enabled_ || c->removed_ || !c->objectActive_) continue;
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
  // Slots are reused, so slot order says nothing about age. Inactive and hidden objects are
  // included.
  std::sort(out.begin(), out.end(), [](Object* a, Object* b) { return a->creationOrder_ < b->creationOrder_; });
  return out;
}

// Gives the oldest visible, active object of that name, or null.
Object* World::findByName(std::string_view name) const {
  auto it = names_.find(name);
  if (it == names_.end()) return nullptr;
  for (ObjectId id : it->second.ids)
    if (Object* o = get(id); o && o->activeInHierarchy_ && !o->hidden_) return o;
  return nullptr;
}

Object* World::findByPath(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // "/a/b/c" splits into root "a" and the rest "b/c". Roots may share a name, so when the rest is
  // not found under one, the next is tried.
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (ObjectId id : roots_.ids) {
    Object* r = get(id);
    if (!r || r->hidden_ || r->name_ != first) continue;
    Object* o = slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
    if (o) return o;
  }
  return nullptr;
}

// One component answers for its whole type, so a match function must depend on the type alone and
// not on the state of the instance.
void World::ask(TypeList& t, uint32_t listIndex, uint32_t query, Component& sample) {
  bool yes = queries_[query].match(&sample);
  t.answers[query] = yes ? 1 : 0;
  if (yes) queries_[query].lists.push_back(listIndex);
}

// Queries are told apart by function pointer. A type without a live component keeps -1 until
// createComponent supplies a sample.
uint32_t World::queryIndex(bool (*match)(Component*)) {
  auto [it, fresh] = queryOf_.try_emplace(match, uint32_t(queries_.size()));
  uint32_t q = it->second;
  if (fresh) {
    // A new query: each type with a live component answers now, the others when one is made.
    queries_.push_back({match, {}, {}});
    for (uint32_t li = 0; li < typeLists_.size(); ++li) {
      TypeList& tl = typeLists_[li];
      tl.answers.resize(queries_.size(), -1);
      for (TypeList::Entry e : tl.comps)
        if (e.c) {
          ask(tl, li, q, *e.c);
          break;
        }
    }
  }
  return q;
}

uint64_t World::versionOf(const TypeQuery& q) const {
  // Each version only grows, so the sum moves whenever one does; a type joining adds its count.
  uint64_t v = q.lists.size();
  for (uint32_t li : q.lists) v += typeLists_[li].version;
  return v;
}

// Copies the answer, for callers that need a list of their own while the cached one may be
// rebuilt.
void World::componentsMatching(bool (*match)(Component*), std::vector<Component*>& out) {
  const std::vector<Component*>& a = matching(match);
  out.assign(a.begin(), a.end());
}

// Returns the cached answer and rebuilds it only when the version sum has moved. The result is in
// creation order and leaves out components that findable() rejects.
const std::vector<Component*>& World::matching(bool (*match)(Component*)) {
  TypeQuery& q = queries_[queryIndex(match)];
  uint64_t v = versionOf(q);
  if (v != q.answerVersion) {
    q.answer.clear();
    if (q.lists.size() == 1) {
      for (TypeList::Entry e : typeLists_[q.lists[0]].comps)
        if (e.c && findable(*e.c)) q.answer.push_back(e.c);
    } else {
      // Several types: merge their lists, each already in creation order.
      mergeAt_.assign(q.lists.size(), 0);
      // Takes the lowest order among the list heads each time: orders 1, 4 and 2, 3 come out as 1,
      // 2, 3, 4. Freed entries are skipped, and the loop ends when every list is used up.
      for (;;) {
        size_t best = SIZE_MAX;
        uint64_t bestOrder = UINT64_MAX;
        for (size_t k = 0; k < q.lists.size(); ++k) {
          const auto& comps = typeLists_[q.lists[k]].comps;
          size_t& at = mergeAt_[k];
          while (at < comps.size() && !comps[at].c) ++at;
          if (at < comps.size() && comps[at].order < bestOrder) {
            best = k;
            bestOrder = comps[at].order;
          }
        }
        if (best == SIZE_MAX) break;
        Component* c = typeLists_[q.lists[best]].comps[mergeAt_[best]++].c;
        if (findable(*c)) q.answer.push_back(c);
      }
    }
    q.answerVersion = v;
  }
  return q.answer;
}

}  // namespace sf
