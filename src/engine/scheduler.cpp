/*
 * Runs coroutines and delayed method calls on behalf of components. start runs a routine up to its
 * first wait; afterStep, afterFrame and endOfFrame later continue those whose wait is over,
 * through resume, which either arms the next wait or retires the routine. entries_ and calls_ own
 * the records, while byOwner_ and byObject_ index them by raw pointer. Stopping therefore only
 * marks a record dead and unlinks it, and afterFrame sweeps dead records once its loops are done.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/engine.h"
#include "engine/world.h"

namespace sf {

namespace {
// Fills the gap with the last element instead of shifting the rest, so the order of the list is
// not kept.
template <class T>
void unlink(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}
}  // namespace

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (auto& e : entries_)
    if (e->h && !e->running) e->h.destroy();
  entries_.clear();
  calls_.clear();
  byOwner_.clear();
  byObject_.clear();
  dead_ = 0;
}

// Safe to repeat: the early return keeps dead_ from counting an entry twice. The entry itself
// stays in entries_, so loops by index and references to it remain valid.
void Scheduler::kill(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  ++dead_;
  if (auto it = byOwner_.find(key(e.owner)); it != byOwner_.end()) {
    unlink(it->second.routines, &e);
    if (it->second.routines.empty() && it->second.calls.empty()) byOwner_.erase(it);
  }
  if (auto it = byObject_.find(key(e.object)); it != byObject_.end()) {
    unlink(it->second, &e);
    if (it->second.empty()) byObject_.erase(it);
  }
  // A routine that stops itself is destroyed once it has suspended (see resume).
  if (!e.running && e.h) {
    e.h.destroy();
    e.h = {};
  }
}

void Scheduler::killCall(Call& c) {
  if (c.dead) return;
  c.dead = true;
  if (auto it = byOwner_.find(key(c.owner)); it != byOwner_.end()) {
    unlink(it->second.calls, &c);
    if (it->second.routines.empty() && it->second.calls.empty()) byOwner_.erase(it);
  }
}

// The wait belongs to the innermost routine being awaited, not to the outer one. A wait of 2 game
// seconds begun at 10.5 gives wakeAt 12.5. Waits for a frame or step need no time.
void Scheduler::arm(Entry& e) {
  auto& p = Routine::waiting(e.h).promise();
  const auto& clock = engine_.clock();
  e.suspendedFrame = clock.frameCount;
  if (p.wait == WaitKind::GameSeconds) p.wakeAt = clock.gameTime + p.waitSeconds;
  else if (p.wait == WaitKind::RealSeconds) p.wakeAt = clock.realTime + p.waitSeconds;
}

void Scheduler::resume(Entry& e) {
  Routine::Handle inner = Routine::waiting(e.h);
  // An awaited routine of another component ends with that component (its `this` would dangle).
  ComponentId innerOwner = inner.promise().owner;
  // The whole chain is killed; the outer routine is not continued past its await.
  if (inner != e.h && innerOwner && !engine_.world().get(innerOwner)) {
    kill(e);
    return;
  }
  // While this is set, kill leaves the coroutine frame alone, since only a suspended coroutine may
  // be destroyed.
  e.running = true;
  inner.resume();
  e.running = false;
  Routine::Handle h = e.h;
  if (e.dead || h.done()) {
    if (h.done() && h.promise().error) {
      std::string what = "unknown exception";
      try {
        std::rethrow_exception(h.promise().error);
      } catch (const std::exception& ex) {
        what = ex.what();
      } catch (...) {
      }
      if (Component* c = engine_.world().get(e.owner)) engine_.reportFault(*c, "routine", what.c_str());
    }
    e.h = {};
    kill(e);
    h.destroy();
    return;
  }
  arm(e);
}

// The first part of the routine runs before this returns. The result is false for an empty routine
// and for one that has already finished or been stopped.
bool Scheduler::start(ComponentId owner, ObjectId object, Routine r, std::string name) {
  Routine::Handle h = r.release();
  if (!h) return false;
  entries_.push_back(std::make_unique<Entry>(Entry{h, owner, object, std::move(name)}));
  // The reference survives growth of entries_ while the routine starts others, because the vector
  // holds pointers.
  Entry& e = *entries_.back();
  byOwner_[key(owner)].routines.push_back(&e);
  byObject_[key(object)].push_back(&e);
  resume(e);
  return !e.dead;
}

void Scheduler::stop(ComponentId owner, std::string_view name) {
  auto it = byOwner_.find(key(owner));
  if (it == byOwner_.end()) return;
  // Collected first, because kill removes entries from the very list being searched and may erase
  // the map element.
  std::vector<Entry*> matching;
  for (Entry* e : it->second.routines)
    if (e->name == name) matching.push_back(e);
  for (Entry* e : matching) kill(*e);
}

void Scheduler::stopComponent(ComponentId owner) {
  auto it = byOwner_.find(key(owner));
  if (it == byOwner_.end()) return;
  // The lists are moved out and the map element erased first, so nothing edits them during the
  // loop. kill then only has to unlink the object side.
  Owned owned = std::move(it->second);
  byOwner_.erase(it);
  for (Entry* e : owned.routines) {
    e->owner = {};  // already unlinked from its owner
    kill(*e);
  }
  for (Call* c : owned.calls) c->dead = true;
}

void Scheduler::stopObject(ObjectId object) {
  auto it = byObject_.find(key(object));
  if (it == byObject_.end()) return;
  std::vector<Entry*> owned = std::move(it->second);
  byObject_.erase(it);
  for (Entry* e : owned) {
    e->object = {};
    kill(*e);
  }
}

void Scheduler::invoke(ComponentId owner, std::string method, double at, double repeat) {
  calls_.push_back(std::make_unique<Call>(Call{owner, std::move(method), at, repeat}));
  byOwner_[key(owner)].calls.push_back(calls_.back().get());
}

void Scheduler::cancelInvoke(ComponentId owner, std::string_view method) {
  auto it = byOwner_.find(key(owner));
  if (it == byOwner_.end()) return;
  std::vector<Call*> matching;
  for (Call* c : it->second.calls)
    if (method.empty() || c->method == method) matching.push_back(c);
  for (Call* c : matching) killCall(*c);
}

bool Scheduler::isInvoking(ComponentId owner, std::string_view method) const {
  auto it = byOwner_.find(key(owner));
  if (it == byOwner_.end()) return false;
  for (const Call* c : it->second.calls)
    if (method.empty() || c->method == method) return true;
  return false;
}

void Scheduler::afterStep() {
  // The count is fixed beforehand, so routines started during this pass wait for the next step.
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.dead || Routine::waiting(e.h).promise().wait != WaitKind::Step) continue;
    resume(e);
  }
}

void Scheduler::afterFrame() {
  const auto& clock = engine_.clock();
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.dead || e.suspendedFrame >= clock.frameCount) continue;  // suspended this frame: next one
    auto& p = Routine::waiting(e.h).promise();
    bool due = p.wait == WaitKind::Frame || (p.wait == WaitKind::GameSeconds && clock.gameTime >= p.wakeAt) ||
               (p.wait == WaitKind::RealSeconds && clock.realTime >= p.wakeAt);
    if (due) resume(e);
  }
  // Delayed calls, in the order they fall due. Calls made meanwhile wait for the next frame.
  due_.clear();
  // Only pointers are collected. They stay valid while calls_ grows, and dead calls are not erased
  // until the loop is over.
  for (auto& c : calls_)
    if (!c->dead && c->at <= clock.gameTime) due_.push_back(c.get());
  // Stable, so calls due at the same time run in the order they were made.
  std::stable_sort(due_.begin(), due_.end(), [](const Call* a, const Call* b) { return a->at < b->at; });
  for (Call* call : due_) {
    // A call that ran earlier in this loop may have cancelled this one.
    if (call->dead) continue;
    ComponentId owner = call->owner;
    std::string method = call->method;
    // Done before the method runs, so the method can cancel its own repetition. The next time
    // counts from the due time, not from now: due at 5.0 with repeat 0.5 gives 5.5, even if the
    // clock already shows 7. A late call runs once per frame until it has caught up.
    if (call->repeat > 0) call->at += call->repeat;
    else killCall(*call);
    Component* c = engine_.world().get(owner);
    if (!c) continue;
    const MethodInfo* mi = c->type().findMethod(method);
    if (!mi) {
      log::error("Trying to invoke method " + c->typeName() + "." + method + " couldn't be called.");
      continue;
    }
    Routine r;
    bool ok = false;
    engine_.guarded(*c, "delayed call", [&] { ok = mi->call(*c, Value{}, &r); });
    // A method that is itself a coroutine goes on as a routine under the method's name, so stop
    // with that name ends it.
    if (ok && r) start(owner, c->object().id(), std::move(r), method);
  }
  due_.clear();
  std::erase_if(calls_, [](const std::unique_ptr<Call>& c) { return c->dead; });
  compact();
}

void Scheduler::endOfFrame() {
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.dead || Routine::waiting(e.h).promise().wait != WaitKind::EndOfFrame) continue;
    resume(e);
  }
}

void Scheduler::compact() {
  // Sweeps once 64 entries are dead or at least half are: 5 dead of 10 is enough, 63 of 200 is
  // not.
  if (dead_ < 64 && dead_ * 2 < entries_.size()) return;
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->dead && !e->running; });
  dead_ = 0;
  // Dead entries that are still running were kept, so they are counted again.
  for (auto& e : entries_)
    if (e->dead) ++dead_;
}

size_t Scheduler::routineCount() const { return entries_.size() - dead_; }

}  // namespace sf
