// The object and component tables: generation-checked slots, the name and tag indexes, the live
// list of each component type, the per-hook lists, and the lifecycle (creation, enabling, start,
// deactivation, deferred destruction).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/types.h"

namespace sf {

class Engine;

class World {
 public:
  explicit World(Engine& e) : engine_(e) {}
  ~World();

  Object* get(ObjectId id) const {
    if (id.index >= objects_.size()) return nullptr;
    const ObjSlot& s = objects_[id.index];
    return (s.gen == id.gen && s.obj) ? s.obj.get() : nullptr;
  }
  Component* get(ComponentId id) const {
    if (id.index >= components_.size()) return nullptr;
    const CompSlot& s = components_[id.index];
    return (s.gen == id.gen && s.comp) ? s.comp.get() : nullptr;
  }

  /// A new object (no hooks run); at the root when parent is null.
  Object* createObject(std::string name, Object* parent = nullptr);
  /// A new component on `o` (no hooks run).
  Component* createComponent(Object& o, const TypeInfo& t);

  /// Runs creation and enabling for `root` and its subtree where active, and queues the starts.
  void awaken(Object& root);
  /// Creation (and enabling) of one component added at run time.
  void awakenComponent(Component& c);
  void setActive(Object& o, bool on);
  void setEnabled(Component& c, bool on);
  void setParent(Object& o, Object* parent, bool keepWorld);
  void setTag(Object& o, std::string tag);
  void setName(Object& o, std::string name);
  /// Closes up the holes that removals left in `o`'s children.
  void compactChildren(const Object& o);

  // --- drawing between physics steps ---
  void setInterpolated(Object& o, bool on);
  /// Before each physics step's hooks: an object placed since its last step pose (by the scene,
  /// a creation or frame hook, a teleport) starts afresh from there instead of gliding in.
  void restartMovedPoses();
  /// After each physics step: the pose it left becomes the newest of the two.
  void recordStepPoses();
  /// Before drawing: interpolated objects take the pose `alpha` of the way from the older step pose
  /// to the newer one (their true poses are kept aside; the placement version does not change).
  void applyRenderPoses(float alpha);
  /// After the frame is presented: the true poses come back, except where a placement was written
  /// after the drawn pose went on (a GUI button, an end-of-frame routine): that write is kept.
  void restorePoses();

  void scheduleDestroy(Object& o, double atGameTime);
  void scheduleRemove(Component& c);
  /// Destroys what is due at `gameTime` (hooks first, then the slots). Returns true if anything went.
  bool flushDestroyed(double gameTime);
  /// Destroys every object now (scene unload), running destruction hooks.
  void destroyAll();
  /// Destroys these roots and their subtrees now, running destruction hooks, whatever was scheduled.
  void destroyRoots(const std::vector<ObjectId>& roots);
  /// Frees a subtree that never ran any hook (a load that failed half way).
  void discard(Object& root);

  /// Starts every component that is due (created, enabled, active, not yet started).
  void flushStarts();
  /// Calls one per-frame hook on every started, enabled, active component that overrides it.
  void callHook(uint32_t hook);

  // --- queries ---
  /// The root objects in creation order; removed ones leave null ids until the list is closed up.
  const std::vector<ObjectId>& roots() const { return roots_.ids; }
  /// Every live object, in creation order.
  std::vector<Object*> allObjects() const;
  /// The first active, loaded object of this name in creation order.
  Object* findByName(std::string_view name) const;
  Object* findByPath(std::string_view path) const;
  /// The objects with this tag in creation order (null ids where some were removed); null when
  /// none has it. "Untagged" is not indexed: it gives null.
  const std::vector<ObjectId>* tagged(std::string_view tag) const;
  /// Fills `out` with the components on active, loaded objects that `match` accepts, in creation
  /// order. `match` must depend on the component's type only: it is asked once per type.
  void componentsMatching(bool (*match)(Component*), std::vector<Component*>& out);
  /// The same answer, kept by the world: valid until the next query, creation, removal or
  /// activity change.
  const std::vector<Component*>& matching(bool (*match)(Component*));
  std::vector<Component*> componentsMatching(bool (*match)(Component*)) {
    std::vector<Component*> out;
    componentsMatching(match, out);
    return out;
  }
  size_t objectCount() const { return liveObjects_; }
  /// Objects created while this is set stay hidden from finds until they are awakened (scene loads).
  void setHideNew(bool on) { hideNew_ = on; }
  void unhide(Object& root);

 private:
  struct ObjSlot {
    std::unique_ptr<Object> obj;
    uint32_t gen = 0;
  };
  struct CompSlot {
    std::unique_ptr<Component> comp;
    uint32_t gen = 0;
  };
  // Ids in order with O(1) removal: a removed entry becomes a null id, and the list is closed up
  // once holes are most of it. Each object remembers its place in the list (`pos`).
  struct IdList {
    std::vector<ObjectId> ids;
    uint32_t holes = 0;
  };
  using Place = uint32_t Object::*;
  static void listAppend(std::vector<ObjectId>& ids, Object& o, Place pos);
  /// Keeps creation order when `o` is not the newest (a rename, a re-tag).
  void listInsertOrdered(std::vector<ObjectId>& ids, uint32_t& holes, Object& o, Place pos);
  void listRemove(std::vector<ObjectId>& ids, uint32_t& holes, Object& o, Place pos);
  void listCompact(std::vector<ObjectId>& ids, uint32_t& holes, Place pos) const;
  void unlinkFromParent(Object& o);
  // The live components of one type in creation order (null where removed), and which queries
  // the type answers (-1 not asked yet, 0 no, 1 yes). `version` moves on with every change that
  // can alter a query's answer: a component made or removed, its object shown, hidden or loaded.
  struct TypeList {
    struct Entry {
      Component* c;  // null where removed
      uint64_t order;
    };
    std::vector<Entry> comps;
    uint32_t holes = 0;
    uint64_t version = 0;
    std::vector<int8_t> answers;
  };
  // A query keeps its last answer until one of its types' versions moves.
  struct TypeQuery {
    bool (*match)(Component*);
    std::vector<uint32_t> lists;  // the TypeLists whose type it accepts
    std::vector<Component*> answer;
    uint64_t answerVersion = ~uint64_t(0);
  };
  void ask(TypeList& t, uint32_t listIndex, uint32_t query, Component& sample);
  uint32_t queryIndex(bool (*match)(Component*));
  uint64_t versionOf(const TypeQuery& q) const;
  void touchType(const Component& c) { ++typeLists_[c.typeList_].version; }
  bool findable(const Component& c) const {
    if (c.removed_) return false;
    Object* o = get(c.object_);
    return o && o->activeInHierarchy_ && !o->hidden_;
  }
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameIndex = std::unordered_map<std::string, IdList, StringHash, std::equal_to<>>;
  void awakenRec(Object& o, std::vector<Component*>& toEnable);
  void refreshActive(Object& o, bool parentActive, std::vector<Component*>& toCreate,
                     std::vector<Component*>& toEnable, std::vector<Component*>& toDisable,
                     std::vector<Object*>& deactivated);
  /// Brings the subtree's activity in line with its own flags and its parent's, running the hooks.
  void updateActivity(Object& o);
  void runCreate(Component& c);
  void runEnable(Component& c);
  void runDisable(Component& c);
  void collectSubtree(Object& o, std::vector<Object*>& out);
  void freeObject(Object& o);
  void freeComponent(Component& c);
  void untag(Object& o);
  void unname(Object& o);
  bool visible(const Object& o) const { return !o.hidden_; }

  Engine& engine_;
  std::vector<ObjSlot> objects_;
  std::vector<uint32_t> freeObjects_;
  std::vector<CompSlot> components_;
  std::vector<uint32_t> freeComponents_;
  struct Interp {
    ObjectId id;
    Vec3 prevPos, currPos, savedPos, drawnPos;
    Quat prevRot, currRot, savedRot, drawnRot;
    uint32_t version = 0;  // placement version when the newest step pose was taken
    bool applied = false;
  };
  std::vector<Interp> interp_;
  IdList roots_;
  NameIndex tags_;
  NameIndex names_;
  std::unordered_map<const TypeInfo*, uint32_t> typeListOf_;
  std::vector<TypeList> typeLists_;
  std::unordered_map<bool (*)(Component*), uint32_t> queryOf_;
  std::vector<TypeQuery> queries_;
  uint64_t nextComponentOrder_ = 1;
  std::vector<size_t> mergeAt_;  // scratch: the place reached in each list while merging
  // Per hook, the components whose type overrides it, in creation order (null where freed).
  struct HookList {
    std::vector<Component*> comps;
    uint32_t holes = 0;
  };
  HookList hookLists_[4];
  std::vector<ComponentId> pendingStart_;
  std::vector<ComponentId> startBatch_, startKeep_;  // flushStarts' lists, kept so a flush allocates nothing
  std::vector<ObjectId> pendingDestroy_;
  std::vector<ComponentId> pendingRemove_;
  // flushDestroyed's working lists
  std::vector<ComponentId> flushRemoves_, flushComps_;
  std::vector<ObjectId> flushDue_, flushVictimIds_;
  std::vector<Object*> flushVictims_;
  uint64_t nextCreationOrder_ = 1;
  size_t liveObjects_ = 0;
  bool hideNew_ = false;
  size_t staleInHookLists_ = 0;
};

}  // namespace sf
