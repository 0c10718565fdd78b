// The object and component tables: generation-checked slots, the tag index, the per-hook lists,
// and the lifecycle (creation, enabling, start, deactivation, deferred destruction).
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
  const std::vector<ObjectId>& roots() const { return roots_; }
  /// Every live object, in creation order.
  std::vector<Object*> allObjects() const;
  Object* findByName(std::string_view name) const;
  Object* findByPath(std::string_view path) const;
  const std::vector<ObjectId>* tagged(std::string_view tag) const;
  std::vector<Component*> componentsMatching(bool (*match)(Component*)) const;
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
  std::vector<ObjectId> roots_;
  std::unordered_map<std::string, std::vector<ObjectId>> tags_;
  std::vector<ComponentId> hookLists_[4];
  std::vector<ComponentId> pendingStart_;
  std::vector<ObjectId> pendingDestroy_;
  std::vector<ComponentId> pendingRemove_;
  uint64_t nextCreationOrder_ = 1;
  size_t liveObjects_ = 0;
  bool hideNew_ = false;
  size_t staleInHookLists_ = 0;
};

}  // namespace sf
