// Scene objects, their placement and their components; handles that read as null once the target is gone.
//
// Sections:  [Ref]  [Events]  [Component]  [Object]
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/math.h"
#include "platform/routine.h"
#include "platform/value.h"

namespace sf {

class Object;
class Component;
class Collider;
struct TypeInfo;

namespace detail {
// Resolve ids through the running engine's tables; null when stale or when no engine runs.
Object* resolveObject(ObjectId id);
Component* resolveComponent(ComponentId id);
}  // namespace detail

//------------------------------------------------------------------------------------------------
// [Ref] A generation-checked handle to an object or a component. Keep these across frames,
// never raw pointers.
//------------------------------------------------------------------------------------------------
template <class T>
class Ref {
 public:
  static constexpr bool kIsObject = std::is_same_v<std::remove_const_t<T>, Object>;
  using Id = std::conditional_t<kIsObject, ObjectId, ComponentId>;

  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { if (p) id_ = p->id(); }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& o) : id_(o.id()) {}
  /// A handle from a raw id; null when the id is not of a live T (checked once, here).
  static Ref fromId(Id id) {
    Ref r;
    r.id_ = id;
    if constexpr (!kIsObject && !std::is_same_v<std::remove_const_t<T>, Component>)
      if (Component* c = detail::resolveComponent(id); c && !dynamic_cast<T*>(c)) r.id_ = {};
    return r;
  }

  /// The target, or nullptr once it has been destroyed (after the end-of-frame flush).
  T* get() const {
    if (!id_) return nullptr;
    if constexpr (kIsObject) return detail::resolveObject(id_);
    // Only ever made from a T (or checked in fromId), and a reused slot has a new generation.
    else return static_cast<T*>(detail::resolveComponent(id_));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  Id id() const { return id_; }
  void reset() { id_ = {}; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }

 private:
  Id id_{};
};

//------------------------------------------------------------------------------------------------
// [Events] Contact and trigger events, built after each physics step and dispatched after it.
//------------------------------------------------------------------------------------------------
struct ContactPoint {
  Vec3 point{};
  Vec3 normal{};  // pointing from the other collider toward this one
  float separation = 0;
};

struct Contact {
  Ref<Collider> collider;        // this side's collider
  Ref<Collider> otherCollider;   // the other side's collider
  Ref<Object> otherObject;       // the object that carries the other collider
  Ref<Object> otherBodyObject;   // the object of the body the other collider belongs to
  std::vector<ContactPoint> points;
  Vec3 relativeVelocity{};
};

struct TriggerEvent {
  Ref<Collider> collider;
  Ref<Collider> otherCollider;
  Ref<Object> otherObject;
  Ref<Object> otherBodyObject;
};

enum class Space { Self, World };

//------------------------------------------------------------------------------------------------
// [Component] Base of every behaviour. The engine calls the hooks a type overrides, and only those.
//------------------------------------------------------------------------------------------------
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // --- hooks, in the order the frame runs them (see engine/frame.md) ---
  virtual void onCreate() {}   // once, when the object is first active (even if this component is disabled)
  virtual void onEnable() {}   // each time it becomes enabled with its object active
  virtual void onStart() {}    // once, before the first onStep/onFrame
  virtual void onStep() {}     // each physics step (fixed 0.02 s by default)
  virtual void onFrame() {}    // each frame
  virtual void onLateFrame() {}
  virtual void onGuiPass() {}  // each frame's immediate-mode GUI pass
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onContactBegin(const Contact&) {}
  virtual void onContactStay(const Contact&) {}
  virtual void onContactEnd(const Contact&) {}
  virtual void onTriggerEnter(const TriggerEvent&) {}
  virtual void onTriggerStay(const TriggerEvent&) {}
  virtual void onTriggerExit(const TriggerEvent&) {}
  virtual void onPointerEnter() {}
  virtual void onPointerExit() {}

  // --- identity and state ---
  ComponentId id() const { return id_; }
  Object& object() const;  // the owning object; valid as long as this component is
  const TypeInfo& type() const { return *type_; }
  const std::string& typeName() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  // --- shortcuts to the owning object ---
  template <class T> T* getComponent() const;
  const std::string& name() const;
  const std::string& tag() const;

  // --- timed routines and delayed calls (stop when the object is deactivated or destroyed) ---
  /// Starts a routine method registered under `method`; logs one line when there is none.
  bool startRoutine(std::string_view method, Value arg = {});
  /// Starts a routine from code; `name` lets stopRoutine find it. A member routine of another
  /// component (`startRoutine(enemy->Patrol())`) belongs to that component: it stops when that
  /// component is removed or its object deactivated, and that component's stopRoutine stops it.
  void startRoutine(Routine r, std::string_view name = {});
  void stopRoutine(std::string_view name);
  void stopAllRoutines();
  /// Calls the registered method `method` after `delay` seconds of game time (repeating every
  /// `repeat` seconds when repeat > 0).
  void invoke(std::string_view method, double delay, double repeat = 0);
  void cancelInvoke(std::string_view method = {});  // empty: all of this component
  bool isInvoking(std::string_view method) const;

 private:
  friend class World;
  friend class Object;
  ComponentId id_{};
  ObjectId object_{};
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
  bool removed_ = false;        // queued for removal at the end of the frame
  uint64_t order_ = 0;          // creation order, for type queries
  uint32_t typeList_ = 0;       // the world's live list of this component's type, and the place in it
  uint32_t typePos_ = 0;
  uint32_t hookPos_[4] = {};    // places in the world's per-hook lists
  bool objectActive_ = false;   // the object's activeInHierarchy, kept here for the hook passes
};

//------------------------------------------------------------------------------------------------
// [Object] A named scene object with a placement, a parent, children and components.
//------------------------------------------------------------------------------------------------
class Object {
 public:
  ObjectId id() const { return id_; }
  const std::string& name() const { return name_; }
  void setName(std::string n);
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }
  /// "path/from/root/name".
  std::string path() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Shows or hides the object and its children (enable/disable hooks run; routines stop).
  void setActive(bool on);
  /// True once destroy() has been asked for (the object is still there until the flush).
  bool isDestroying() const { return destroyAt_ >= 0; }
  /// True while the scene load or template copy that creates it is not finished.
  bool pendingLoad() const { return hidden_; }

  // --- hierarchy ---
  Object* parent() const;
  /// Re-parents; keepWorld keeps the world pose (else the local pose is kept).
  void setParent(Object* parent, bool keepWorld = true);
  int childCount() const;
  Object* child(int i) const;
  /// A direct child by name, or a descendant by relative path "a/b/c".
  Object* find(std::string_view pathOrName) const;
  Object* root();

  // --- placement (world unless named local) ---
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return toEuler(rotation()); }
  void setEulerAngles(Vec3 deg) { setRotation(fromEuler(deg)); }
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q);
  Vec3 localEulerAngles() const { return toEuler(localRotation_); }
  void setLocalEulerAngles(Vec3 deg) { setLocalRotation(fromEuler(deg)); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  /// World scale, ignoring any shear from rotated, unevenly scaled parents.
  Vec3 lossyScale() const;
  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }
  /// Turns the object to face `dir` (a look rotation with world up).
  void setForward(Vec3 dir) { setRotation(lookRotation(dir, kUp)); }
  void setUp(Vec3 dir) { setRotation(fromToRotation(kUp, dir)); }
  void setRight(Vec3 dir) { setRotation(fromToRotation(kRight, dir)); }
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const { return inverse(rotation()) * world; }
  void translate(Vec3 delta, Space space = Space::Self);
  void rotate(Vec3 eulerDeg, Space space = Space::Self);
  void rotate(Vec3 axis, float degrees, Space space = Space::Self);
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  void lookAt(Vec3 target, Vec3 worldUp = kUp);
  /// Bumped whenever this object's local placement changes (physics uses it to spot teleports).
  uint32_t placementVersion() const { return placementVersion_; }
  /// Draws the object between the poses of the last two physics steps, so something moved by the
  /// steps (a body, a camera that follows one) glides at any frame rate. Scene data: "interpolate".
  void setInterpolated(bool on);

  // --- components ---
  template <class T> T* getComponent() const;
  template <class T> std::vector<T*> getComponents() const;
  /// This object's, else its active descendants' (depth first).
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  /// The same into `out` (cleared first): no allocation once `out` has grown to fit.
  template <class T> void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T> T* getComponentInParent() const;
  Component* getComponent(std::string_view typeName) const;
  /// Adds a component at run time: its creation hook runs now if the object is active.
  template <class T> T* addComponent();
  Component* addComponent(std::string_view typeName);
  /// This object's components, in the order they were added. Safe to loop over while components
  /// are added (the loop sees those that were there when it began).
  class ComponentList;
  ComponentList components() const;

  /// Calls `method` on every component of this object that has it (disabled ones too).
  /// With requireReceiver, no receiver at all logs one error line.
  void sendMessage(std::string_view method, Value arg = {}, bool requireReceiver = true);
  /// As sendMessage, on this object and then every descendant.
  void broadcastMessage(std::string_view method, Value arg = {}, bool requireReceiver = true);

 private:
  friend class World;
  Component* addComponentOfType(const TypeInfo& t);
  Component* addComponentOfCppType(std::type_index t);  // logs and returns null when not registered
  void markPlacementDirty();
  void markWorldDirty();  // the cached world pose only, not the placement version
  void collectComponents(const std::type_info& t, bool (*match)(Component*), bool includeInactive,
                         bool recurse, std::vector<Component*>& out, bool firstOnly) const;
  template <class T> void appendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const;

  ObjectId id_{};
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  double destroyAt_ = -1;  // game time of the scheduled destruction, -1 none
  ObjectId parent_{};
  std::vector<ObjectId> children_;
  std::vector<Component*> components_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  uint32_t placementVersion_ = 0;
  // cached world pose
  mutable bool worldDirty_ = true;
  mutable Vec3 worldPosition_{};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  void updateWorld() const;
  uint64_t creationOrder_ = 0;
  bool hidden_ = false;  // created by a scene load that is not finished yet
  // Places in the world's ordered lists (a removal leaves a hole there, closed up later).
  mutable uint32_t childHoles_ = 0;
  uint32_t siblingPos_ = 0;  // in the parent's children, or in the roots
  uint32_t namePos_ = 0;
  uint32_t tagPos_ = 0;
};

/// A view of an object's components by position: components added meanwhile append to the
/// object's storage (which may move), and the view reads through it, up to the count it began with.
class Object::ComponentList {
 public:
  class iterator {
   public:
    using value_type = Component*;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const std::vector<Component*>* v, size_t i) : v_(v), i_(i) {}
    Component* operator*() const { return (*v_)[i_]; }
    iterator& operator++() { ++i_; return *this; }
    iterator operator++(int) { iterator t = *this; ++i_; return t; }
    bool operator==(const iterator& o) const { return i_ == o.i_; }
   private:
    const std::vector<Component*>* v_ = nullptr;
    size_t i_ = 0;
  };
  explicit ComponentList(const std::vector<Component*>& v) : v_(&v), n_(v.size()) {}
  iterator begin() const { return {v_, 0}; }
  iterator end() const { return {v_, n_}; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  Component* operator[](size_t i) const { return (*v_)[i]; }

 private:
  const std::vector<Component*>* v_;
  size_t n_;
};

inline Object::ComponentList Object::components() const { return ComponentList(components_); }

//------------------------------------------------------------------------------------------------
// Template definitions.
//------------------------------------------------------------------------------------------------
template <class T>
T* Component::getComponent() const { return object().getComponent<T>(); }

template <class T>
ComponentId detail::routineOwnerOf(T& self) {
  if constexpr (std::is_base_of_v<Component, std::remove_cv_t<T>>) return self.id();
  else return {};
}

template <class T>
T* Object::getComponent() const {
  for (Component* c : components_)
    if (auto* t = dynamic_cast<T*>(c); t && !c->removed_) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
  std::vector<T*> out;
  for (Component* c : components_)
    if (auto* t = dynamic_cast<T*>(c); t && !c->removed_) out.push_back(t);
  return out;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  std::vector<Component*> out;
  collectComponents(typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, includeInactive,
                    true, out, true);
  return out.empty() ? nullptr : dynamic_cast<T*>(out.front());
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  appendComponentsInChildren(out, includeInactive);
  return out;
}

template <class T>
void Object::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  appendComponentsInChildren(out, includeInactive);
}

template <class T>
void Object::appendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  // Depth first, this object's own first.
  if (!includeInactive && !activeInHierarchy_) return;
  for (Component* c : components_)
    if (auto* t = dynamic_cast<T*>(c); t && !c->removed_) out.push_back(t);
  for (ObjectId id : children_)
    if (Object* ch = detail::resolveObject(id)) ch->appendComponentsInChildren(out, includeInactive);
}

template <class T>
T* Object::addComponent() {
  static_assert(std::is_base_of_v<Component, T>);
  return static_cast<T*>(addComponentOfCppType(typeid(T)));
}

template <class T>
T* Object::getComponentInParent() const {
  for (const Object* o = this; o; o = o->parent())
    if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

}  // namespace sf
