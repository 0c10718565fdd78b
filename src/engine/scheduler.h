// Timed routines (coroutines) and delayed method calls, owned per component.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
  void stopComponent(ComponentId owner);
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
    Routine::Handle h;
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
  void resume(size_t i);
  void arm(Entry& e);
  void kill(Entry& e);
  void compact();

  Engine& engine_;
  std::vector<Entry> entries_;
  std::vector<Call> calls_;
  size_t dead_ = 0;
};

}  // namespace sf
