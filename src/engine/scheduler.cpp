#include "engine/scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/engine.h"
#include "engine/world.h"

namespace sf {

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (auto& e : entries_)
    if (e.h && !e.running) e.h.destroy();
  entries_.clear();
  calls_.clear();
  dead_ = 0;
}

void Scheduler::kill(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  ++dead_;
  // A routine that stops itself is destroyed once it has suspended (see resume).
  if (!e.running && e.h) {
    e.h.destroy();
    e.h = {};
  }
}

void Scheduler::arm(Entry& e) {
  auto& p = e.h.promise();
  const auto& clock = engine_.clock();
  e.suspendedFrame = clock.frameCount;
  if (p.wait == WaitKind::GameSeconds) p.wakeAt = clock.gameTime + p.waitSeconds;
  else if (p.wait == WaitKind::RealSeconds) p.wakeAt = clock.realTime + p.waitSeconds;
}

void Scheduler::resume(size_t i) {
  Routine::Handle h = entries_[i].h;
  entries_[i].running = true;
  h.resume();
  Entry& e = entries_[i];  // the vector may have grown during the resume
  e.running = false;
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
    h.destroy();
    e.h = {};
    if (!e.dead) {
      e.dead = true;
      ++dead_;
    }
    return;
  }
  arm(e);
}

bool Scheduler::start(ComponentId owner, ObjectId object, Routine r, std::string name) {
  Routine::Handle h = r.release();
  if (!h) return false;
  entries_.push_back({h, owner, object, std::move(name)});
  size_t i = entries_.size() - 1;
  resume(i);
  return !entries_[i].dead;
}

void Scheduler::stop(ComponentId owner, std::string_view name) {
  for (auto& e : entries_)
    if (!e.dead && e.owner == owner && e.name == name) kill(e);
}

void Scheduler::stopComponent(ComponentId owner) {
  for (auto& e : entries_)
    if (!e.dead && e.owner == owner) kill(e);
  for (auto& c : calls_)
    if (c.owner == owner) c.dead = true;
}

void Scheduler::stopObject(ObjectId object) {
  for (auto& e : entries_)
    if (!e.dead && e.object == object) kill(e);
}

void Scheduler::invoke(ComponentId owner, std::string method, double at, double repeat) {
  calls_.push_back({owner, std::move(method), at, repeat});
}

void Scheduler::cancelInvoke(ComponentId owner, std::string_view method) {
  for (auto& c : calls_)
    if (c.owner == owner && (method.empty() || c.method == method)) c.dead = true;
}

bool Scheduler::isInvoking(ComponentId owner, std::string_view method) const {
  for (const auto& c : calls_)
    if (!c.dead && c.owner == owner && (method.empty() || c.method == method)) return true;
  return false;
}

void Scheduler::afterStep() {
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.h.promise().wait != WaitKind::Step) continue;
    resume(i);
  }
}

void Scheduler::afterFrame() {
  const auto& clock = engine_.clock();
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.suspendedFrame >= clock.frameCount) continue;  // suspended this frame: next one
    auto& p = e.h.promise();
    bool due = p.wait == WaitKind::Frame || (p.wait == WaitKind::GameSeconds && clock.gameTime >= p.wakeAt) ||
               (p.wait == WaitKind::RealSeconds && clock.realTime >= p.wakeAt);
    if (due) resume(i);
  }
  // Delayed calls, in the order they fall due.
  size_t m = calls_.size();
  std::vector<size_t> dueCalls;
  for (size_t i = 0; i < m; ++i)
    if (!calls_[i].dead && calls_[i].at <= clock.gameTime) dueCalls.push_back(i);
  std::stable_sort(dueCalls.begin(), dueCalls.end(), [&](size_t a, size_t b) { return calls_[a].at < calls_[b].at; });
  for (size_t i : dueCalls) {
    if (calls_[i].dead) continue;
    ComponentId owner = calls_[i].owner;
    std::string method = calls_[i].method;
    if (calls_[i].repeat > 0) calls_[i].at += calls_[i].repeat;
    else calls_[i].dead = true;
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
    if (ok && r) start(owner, c->object().id(), std::move(r), method);
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.dead; }), calls_.end());
  compact();
}

void Scheduler::endOfFrame() {
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.h.promise().wait != WaitKind::EndOfFrame) continue;
    resume(i);
  }
}

void Scheduler::compact() {
  if (dead_ < 64 && dead_ * 2 < entries_.size()) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead && !e.running; }),
                 entries_.end());
  dead_ = 0;
  for (auto& e : entries_)
    if (e.dead) ++dead_;
}

size_t Scheduler::routineCount() const {
  size_t n = 0;
  for (const auto& e : entries_)
    if (!e.dead) ++n;
  return n;
}

}  // namespace sf
