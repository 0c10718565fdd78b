// Timed routines (coroutines) and delayed method calls, owned per component.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/routine.h"
#include "platform/value.h"

namespace sf {

class Engine;

class Scheduler {
 public:
  explicit Scheduler(Engine& e) : engine_(e) {}
  ~Scheduler();

  /// Takes a routine and runs it to its first wait. Returns false if it finished at once.
  bool start(ComponentId owner, ObjectId object, Routine r, std::string name);
  void stop(ComponentId owner, std::string_view name);
  /// Stops the routines and delayed calls of one component; costs what that component owns.
  void stopComponent(ComponentId owner);
  /// Stops the routines of one object's components; costs what they own.
  void stopObject(ObjectId object);
  void clear();

  void invoke(ComponentId owner, std::string method, double at, double repeat);
  void cancelInvoke(ComponentId owner, std::string_view method);  // empty: all
  bool isInvoking(ComponentId owner, std::string_view method) const;

  /// Resumes what waits for the given moment.
  void afterStep();
  void afterFrame();  // frame and seconds waits, then delayed calls
  void endOfFrame();

  size_t routineCount() const;

 private:
  struct Entry {
    Routine::Handle h;  // the outermost routine; Routine::waiting(h) is the one that waits
    ComponentId owner;
    ObjectId object;
    std::string name;
    uint64_t suspendedFrame = 0;
    bool dead = false;
    bool running = false;
  };
  struct Call {
    ComponentId owner;
    std::string method;
    double at;
    double repeat;
    bool dead = false;
  };
  struct Owned {
    std::vector<Entry*> routines;
    std::vector<Call*> calls;
  };
  static uint64_t key(ComponentId id) { return uint64_t(id.index) << 32 | id.gen; }
  static uint64_t key(ObjectId id) { return uint64_t(id.index) << 32 | id.gen; }
  void resume(Entry& e);
  void arm(Entry& e);
  void kill(Entry& e);
  void killCall(Call& c);
  void compact();

  Engine& engine_;
  // In start order; the entries themselves never move, so the indexes below can point at them.
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<Call>> calls_;
  std::unordered_map<uint64_t, Owned> byOwner_;
  std::unordered_map<uint64_t, std::vector<Entry*>> byObject_;
  std::vector<Call*> due_;  // kept to reuse its storage
  size_t dead_ = 0;
};

}  // namespace sf
