// The engine and the frame. The order of one frame is written down in engine/frame.md.
#include "engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/world.h"
#include "platform/device.h"

namespace sf {

namespace {
// Builds and tears down the engine and its parts, runs frames, and implements the free functions
// that game code calls. runFrame drives it all: it advances the clock, lets modules begin, runs
// zero or more fixed steps, calls the frame hooks, draws with blended poses and then gives
// destruction and scenes their end-of-frame turn. The free functions find their engine through the
// current pointer, which the constructor sets and the destructor hands on. Those that go through
// E() need a live engine, while a few, such as random and log::write, have a fallback. State from
// engineState belongs to the current engine, or to a process-wide list while there is none.
Engine* g_current = nullptr;
std::vector<Engine*> g_live;  // in creation order
// Serves random() while no engine exists, so it does not follow a configured seed.
Random g_fallbackRandom;
}  // namespace

Engine* Engine::current() { return g_current; }

// Charges the time since the last switch to the outgoing bucket, then makes b the running one.
// Callers keep the result and enter it again afterwards, so nesting works: the first module
// (bucket 2) calling a component goes 2, 1, 2, and the component's time is not counted as the
// module's.
int FrameProfile::enter(int b) {
  double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // Both indices must fit, because the outgoing bucket is written next. Entering 3 from 0 with an
  // empty vector grows it to 4 entries, the new ones zero.
  if (size_t(bucket) >= seconds.size() || size_t(b) >= seconds.size()) seconds.resize(size_t(std::max(bucket, b)) + 1);
  seconds[size_t(bucket)] += now - mark_;
  mark_ = now;
  ++switches;
  int was = bucket;
  bucket = b;
  return was;
}

// The seed is read from cfg_, not from the moved-from parameter, which works because cfg_ is
// declared before random_. The logger must exist before the preferences, whose callbacks write to
// it, and this engine becomes current before the world, scheduler and scenes are built, so a
// lookup of current() during their construction finds it.
Engine::Engine(EngineConfig cfg) : cfg_(std::move(cfg)), random_(cfg_.seed) {
  types_ = std::make_unique<TypeRegistry>();
  logger_ = std::make_unique<Logger>(cfg_.logLevel, cfg_.logToStderr);
  g_live.push_back(this);
  g_current = this;
  prefs_ = std::make_unique<Prefs>(cfg_.prefsPath, [this](const std::string& s) { logger_->write(LogLevel::Error, s, 0); });
  // Each write told with what it stored: the kill trials check the file holds every one.
  prefs_->setWriteLog([this](const std::string& s) { logger_->write(LogLevel::Debug, s, clock_.frameCount); });
  world_ = std::make_unique<World>(*this);
  scheduler_ = std::make_unique<Scheduler>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
  // Its own destruction hooks act on this engine, even when a newer one is running.
  Engine* outer = g_current;
  g_current = this;
  // Objects go first (with their hooks), while modules and the scheduler still exist.
  if (world_) world_->destroyAll();
  scheduler_->clear();
  modules_.clear();
  // These raw pointers alias modules_. Emptying them keeps modules() from handing out dead modules
  // while the world and the states are dropped.
  modulePtrs_.clear();
  world_.reset();
  // Newest first, so a state that was made with the help of an earlier one goes before it.
  for (auto it = states_.rbegin(); it != states_.rend(); ++it) it->first->drop(it->second);
  states_.clear();
  g_live.erase(std::find(g_live.begin(), g_live.end(), this));
  // With A, B and C alive and C current, destroying C makes B current, while destroying A leaves C
  // in place. The last engine to go leaves null.
  g_current = outer != this ? outer : g_live.empty() ? nullptr : g_live.back();
}

void Engine::setScreenSize(int width, int height) {
  // 0 x 0: a window that has no drawable size yet (layouts wait for one).
  screenW_ = std::max(0, width);
  screenH_ = std::max(0, height);
}

namespace device {
// The one screen size of the game: the window sets it, headless runs take the configured one.
int screenWidth() { Engine* e = Engine::current(); return e ? e->screenWidth() : 800; }
// The fallbacks 800 and 480 equal the size an Engine starts with, so callers see the same numbers
// before one exists.
int screenHeight() { Engine* e = Engine::current(); return e ? e->screenHeight() : 480; }
void setScreenSize(int width, int height) { if (Engine* e = Engine::current()) e->setScreenSize(width, height); }
}  // namespace device

void Engine::loadBuildList() { scenes_->loadBuildList(); }

// Accepts a scene name or a build list position. A name wins: "7" is taken as position 7 only when
// indexOf finds no scene called "7".
void Engine::loadFirstScene(std::string_view nameOrIndex) {
  std::string s(nameOrIndex);
  // all_of is true for an empty range, so without the first test an empty string would count as a
  // number and could reach stoi, which throws on it.
  bool digits = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits && scenes_->indexOf(s) < 0) {
    int idx = std::stoi(s);
    if (idx < 0 || idx >= int(scenes_->buildList().size()))
      throw LoadError("scene build index " + s + " is not in the build list");
    s = scenes_->buildList()[size_t(idx)];
  }
  scenes_->loadNow(s);
}

// Gives one line of the form "onContactBegin of Door on 'Hall/Door' failed: reason". guarded calls
// it from its catch blocks.
void Engine::reportFault(Component& c, const char* hook, const char* what) {
  logger_->write(LogLevel::Error,
                 std::string(hook) + " of " + c.typeName() + " on '" + c.object().path() + "' failed: " + what,
                 clock_.frameCount);
}

// Runs as many fixed steps as the saved-up scaled time holds and carries the rest over. With steps
// of 0.02, a frame of 0.05 runs two and keeps 0.01; the next such frame has 0.06 and runs three.
// The rest also sets the blend of the rendered poses.
void Engine::runSteps() {
  Clock& k = clock_;
  // A step length of zero would keep the loop below from ever ending.
  if (k.scale <= 0 || k.stepLength <= 0) return;
  k.stepAccumulator += k.delta;
  // A tiny tolerance keeps steps from slipping a frame through rounding.
  const double eps = 1e-9;
  while (k.stepAccumulator + eps >= k.stepLength) {
    k.stepAccumulator -= k.stepLength;
    k.inStep = true;
    // gameTime already includes the whole frame, so the time still to be stepped is taken off.
    // Going from 1.00 to 1.05 with steps of 0.02, the two steps get 1.02 and 1.04.
    k.stepTime = k.gameTime - k.stepAccumulator;
    world_->flushStarts();
    world_->restartMovedPoses();
    world_->callHook(kHookStep);
    eachModule([&](EngineModule& m) { m.stepPhysics(*this, k.stepLength); });
    scheduler_->afterStep();
    // Recorded last, once hooks, module physics and the scheduler have had their turn to move
    // things in this step.
    world_->recordStepPoses();
    k.inStep = false;
  }
  // The tolerance can take out slightly more than was there, and a negative rest would give
  // runFrame a negative blend factor.
  if (k.stepAccumulator < 0) k.stepAccumulator = 0;
}

// A hidden window outranks a stopped clock, which outranks the target rate. The results are 0.2 s
// when hidden, about 0.017 s at scale 0, 0.033 s for a target of 30, and 0 for the default target
// of -1.
double Engine::minFrameSeconds(bool windowShown) const {
  if (!windowShown) return 1.0 / kHiddenFrameRate;
  if (clock_.scale <= 0) return 1.0 / kIdleFrameRate;
  return clock_.targetFrameRate > 0 ? 1.0 / clock_.targetFrameRate : 0.0;
}

// realTime takes the full delta but game time a clamped one. After a 2-second stall at the default
// settings, realTime gains 2 and gameTime a third of a second.
void Engine::runFrame(double realDelta) {
  Clock& k = clock_;
  // Written as a negated comparison so that NaN becomes 0 as well as negative values. A NaN added
  // to realTime would stay there for good.
  if (!(realDelta >= 0)) realDelta = 0;
  k.frameStartRealTime = k.realTime;
  k.realTime += realDelta;
  // The clamp also bounds the catch-up work: a third of a second at the default step length is at
  // most 17 steps.
  k.unscaledDelta = float(std::min<double>(realDelta, k.maxDelta));
  ++k.frameCount;

  eachModule([&](EngineModule& m) { m.beginFrame(*this); });
  // Scaled after the modules' turn, so a script line's time scale applies to its own frame.
  k.delta = k.unscaledDelta * k.scale;
  // Must come before runSteps, which derives each stepTime from the new gameTime.
  k.gameTime += k.delta;
  world_->flushStarts();
  runSteps();
  // Repeated because a step may have left new starts waiting, and they should be flushed before
  // the frame hook.
  world_->flushStarts();
  world_->callHook(kHookFrame);
  scheduler_->afterFrame();
  world_->callHook(kHookLateFrame);
  // The frame shows the world between the last two steps, by how far time has run past the last.
  world_->applyRenderPoses(k.stepLength > 0 ? float(k.stepAccumulator / k.stepLength) : 1.0f);
  eachModule([&](EngineModule& m) { m.render(*this); });
  eachModule([&](EngineModule& m) { m.beginGui(*this); });
  world_->callHook(kHookGui);
  eachModule([&](EngineModule& m) { m.endGui(*this); });
  scheduler_->endOfFrame();
  eachModule([&](EngineModule& m) { m.endFrame(*this); });
  // Pairs with applyRenderPoses above: the blended poses are meant for drawing and GUI, and the
  // next frame's steps must not build on them.
  world_->restorePoses();
  // destroy sets its deadlines in game time, so the same clock is passed here and a delayed
  // destruction waits while the scale is 0.
  world_->flushDestroyed(k.gameTime);
  scenes_->endOfFrame();
}

namespace {
// Calls `hook` on every component of `target` (disabled ones too), rechecking the object after each
// call: a handler may destroy or hide things.
template <class Event>
void dispatchTo(Engine& e, World& w, ObjectId target, const char* name, const Event& ev,
                void (Component::*hook)(const Event&)) {
  Object* o = w.get(target);
  if (!o) return;
  // By index over the components there now: handlers may add some (they miss this event), and
  // removal waits for the end of the frame.
  size_t n = o->components().size();
  for (size_t i = 0; i < n; ++i) {
    Object* obj = w.get(target);
    // The size test covers a component list that has become shorter than the count taken at the
    // start.
    if (!obj || !obj->activeInHierarchy() || i >= obj->components().size()) return;
    Component* comp = obj->components()[i];
    e.guarded(*comp, name, [&] { (comp->*hook)(ev); });
  }
}
}  // namespace

// The string beside each handler is used only to name it in a fault report.
void Engine::dispatchContact(ObjectId target, ContactPhase phase, const Contact& c) {
  switch (phase) {
    case ContactPhase::Begin: dispatchTo(*this, *world_, target, "onContactBegin", c, &Component::onContactBegin); break;
    case ContactPhase::Stay: dispatchTo(*this, *world_, target, "onContactStay", c, &Component::onContactStay); break;
    case ContactPhase::End: dispatchTo(*this, *world_, target, "onContactEnd", c, &Component::onContactEnd); break;
  }
}

void Engine::dispatchTrigger(ObjectId target, ContactPhase phase, const TriggerEvent& t) {
  switch (phase) {
    case ContactPhase::Begin: dispatchTo(*this, *world_, target, "onTriggerEnter", t, &Component::onTriggerEnter); break;
    case ContactPhase::Stay: dispatchTo(*this, *world_, target, "onTriggerStay", t, &Component::onTriggerStay); break;
    case ContactPhase::End: dispatchTo(*this, *world_, target, "onTriggerExit", t, &Component::onTriggerExit); break;
  }
}

std::string Engine::dumpText() const {
  return dump().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Builds the dump from live state. A static or a field that throws leaves its error text in its
// own place, so the rest of the dump still comes out.
nlohmann::json Engine::dump() const {
  using nlohmann::json;
  json d;
  d["frame"] = clock_.frameCount;
  d["time"] = clock_.gameTime;
  d["timeScale"] = clock_.scale;
  d["scene"] = scenes_->currentName();
  d["sceneIndex"] = scenes_->currentIndex();
  // Made an object explicitly, since a default json value is null and an empty set would print as
  // null instead of {}.
  json statics = json::object();
  for (const auto& [name, fn] : types_->statics()) {
    try {
      statics[name] = fn();
    } catch (const std::exception& e) {
      statics[name] = {{"error", e.what()}};
    }
  }
  d["statics"] = statics;
  json prefs = json::object();
  for (const auto& [k, v] : prefs_->all()) prefs[k] = v;
  d["prefs"] = prefs;
  json objects = json::array();
  CodecContext ctx;
  for (Object* o : world_->allObjects()) {
    json jo;
    jo["path"] = o->path();
    jo["name"] = o->name();
    jo["tag"] = o->tag();
    jo["layer"] = scenes_->layerName(o->layer());
    jo["active"] = o->activeSelf();
    jo["activeInHierarchy"] = o->activeInHierarchy();
    Vec3 p = o->position(), e = o->eulerAngles();
    jo["position"] = {p.x, p.y, p.z};
    jo["euler"] = {e.x, e.y, e.z};
    json comps = json::array();
    for (Component* c : o->components()) {
      json jc;
      jc["type"] = c->typeName();
      jc["enabled"] = c->enabled();
      json fields = json::object();
      for (const FieldInfo* fp : c->type().allFields()) {
        const FieldInfo& f = *fp;
        json v;
        try {
          f.write(*c, v, ctx);
        } catch (const std::exception& ex) {
          // Replaces whatever the failed write had already put into v.
          v = std::string("<") + ex.what() + ">";
        }
        fields[f.name] = v;
      }
      jc["fields"] = fields;
      comps.push_back(jc);
    }
    jo["components"] = comps;
    objects.push_back(jo);
  }
  d["objects"] = objects;
  json mods = json::object();
  for (EngineModule* m : modulePtrs_) {
    json jm = json::object();
    m->dump(jm);
    // Modules that report nothing are left out altogether.
    if (!jm.empty()) mods[m->moduleName()] = jm;
  }
  d["modules"] = mods;
  json log = json::array();
  for (const LogLine& l : logger_->lines())
    log.push_back({{"level", logLevelName(l.level)}, {"frame", l.frame}, {"text", l.text}});
  d["log"] = log;
  return d;
}

//--- platform/engine.h ------------------------------------------------------------------------

static Engine& E() { return *Engine::current(); }

Random& random() { return Engine::current() ? Engine::current()->random() : g_fallbackRandom; }

namespace time {
// Inside a step, now and delta answer with the step's values. A frame from 1.00 to 1.05 with steps
// of 0.02 shows 1.02 and 1.04 to step code, then 1.05 to the frame hooks.
double now() { return E().clock().inStep ? E().clock().stepTime : E().clock().gameTime; }
float delta() { return E().clock().inStep ? E().clock().stepLength : E().clock().delta; }
// Stays the frame's clamped value even inside a step.
float unscaledDelta() { return E().clock().unscaledDelta; }
// Moves once per frame, so two readings within a frame are equal.
double realNow() { return E().clock().realTime; }
float stepLength() { return E().clock().stepLength; }
// Zero, negative, NaN and infinite values are ignored without a message, as the loop in runSteps
// relies on a positive length.
void setStepLength(float s) {
  if (s > 0 && std::isfinite(s)) E().clock().stepLength = s;
}
float scale() { return E().clock().scale; }
// Zero is valid and stops game time and steps. A refused value is logged and the old scale stays.
void setScale(float s) {
  if (!(s >= 0) || !std::isfinite(s)) {
    log::error("time scale must be a finite number >= 0, got " + std::to_string(s));
    return;
  }
  E().clock().scale = s;
}
float maxDelta() { return E().clock().maxDelta; }
void setMaxDelta(float s) {
  if (s > 0) E().clock().maxDelta = s;
}
int targetFrameRate() { return E().clock().targetFrameRate; }
void setTargetFrameRate(int fps) { E().clock().targetFrameRate = fps; }
uint64_t frameCount() { return E().clock().frameCount; }
bool inStep() { return E().clock().inStep; }
}  // namespace time

// A slash anywhere makes it a path lookup. If the object found is inactive the result is null, and
// no second lookup is made.
Object* findObject(std::string_view nameOrPath) {
  World& w = E().world();
  Object* o = nameOrPath.find('/') != std::string_view::npos ? w.findByPath(nameOrPath) : w.findByName(nameOrPath);
  return o && o->activeInHierarchy() ? o : nullptr;
}

namespace {
// Accepts null, so callers can pass the result of a lookup straight in.
bool findable(const Object* o) { return o && o->activeInHierarchy() && !o->pendingLoad(); }
}  // namespace

// Clears out first but lets the caller reuse its storage from call to call.
void findAllWithTag(std::string_view tag, std::vector<Object*>& out) {
  out.clear();
  World& w = E().world();
  if (tag == "Untagged") {
    // Not indexed (it is every object's tag until told otherwise): a rare, whole-world find.
    for (Object* o : w.allObjects())
      if (findable(o) && o->tag() == tag) out.push_back(o);
    return;
  }
  // The index gives ids, not pointers, so each is looked up again, and those gone, inactive or
  // still loading drop out.
  if (const auto* v = w.tagged(tag))
    for (ObjectId id : *v)
      if (Object* o = w.get(id); findable(o)) out.push_back(o);
}

std::vector<Object*> findAllWithTag(std::string_view tag) {
  std::vector<Object*> out;
  findAllWithTag(tag, out);
  return out;
}

// Returns the object that findAllWithTag would put first, but stops there instead of building the
// list, except for "Untagged".
Object* findWithTag(std::string_view tag) {
  World& w = E().world();
  if (tag == "Untagged") {
    std::vector<Object*> all = findAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
  }
  if (const auto* v = w.tagged(tag))
    for (ObjectId id : *v)
      if (Object* o = w.get(id); findable(o)) return o;
  return nullptr;
}

int layerIndex(std::string_view name) { return E().scenes().layerIndex(name); }
const std::string& layerName(int index) { return E().scenes().layerName(index); }

Object* createObject(std::string name) {
  Object* o = E().world().createObject(std::move(name));
  return o;
}

Object* instantiate(std::string_view templateName, Vec3 position, Quat rotation) {
  Engine& e = E();
  // Counts nested calls, and its destructor lowers the count again even when instantiate throws.
  struct Creating {
    int& depth;
    explicit Creating(int& d) : depth(d) { ++depth; }
    ~Creating() { --depth; }
  } creating(e.profile().creating);
  return e.scenes().instantiate(templateName, position, rotation);
}

// Only schedules: the object stays usable until a flush at the end of a frame. Negative and NaN
// delays count as 0, which makes it due at this frame's flush.
void destroy(Object* o, float delay) {
  if (!o) return;
  if (!(delay > 0)) delay = 0;
  E().world().scheduleDestroy(*o, E().clock().gameTime + double(delay));
}

void destroy(Component* c) {
  if (c) E().world().scheduleRemove(*c);
}

void loadScene(std::string_view name) { E().scenes().request(std::string(name)); }
void loadScene(int buildIndex) { E().scenes().request(buildIndex); }
const std::string& sceneName() { return E().scenes().currentName(); }
int sceneBuildIndex() { return E().scenes().currentIndex(); }
const std::vector<std::string>& sceneLoadFailure() { return E().scenes().lastFailure(); }
int sceneCount() { return int(E().scenes().buildList().size()); }
std::string sceneNameAt(int i) {
  const auto& l = E().scenes().buildList();
  return i >= 0 && i < int(l.size()) ? l[size_t(i)] : std::string();
}

namespace log {
// With no engine, lines below Warning are dropped and the others go to stderr.
void write(LogLevel level, std::string_view line) {
  if (Engine* e = Engine::current()) e->logger().write(level, line, e->clock().frameCount);
  else if (level >= LogLevel::Warning) std::fprintf(stderr, "[%s] %s\n", logLevelName(level), cutLogLine(line).c_str());
}
}  // namespace log

namespace prefs {
int32_t getInt(std::string_view key, int32_t def) { return E().prefs().getInt(key, def); }
void setInt(std::string_view key, int32_t v) { E().prefs().setInt(key, v); }
bool hasKey(std::string_view key) { return E().prefs().has(key); }
void keepHighest(std::string_view key) { E().prefs().keepHighest(key); }
void keepLowest(std::string_view key) { E().prefs().keepLowest(key); }
void refresh() { E().prefs().refresh(); }
}  // namespace prefs

namespace detail {
namespace {
// engineState's objects while no engine runs, dropped at the latest when the process ends.
struct DetachedStates {
  std::vector<std::pair<const StateKind*, void*>> states;
  ~DetachedStates() {
    for (auto it = states.rbegin(); it != states.rend(); ++it) it->first->drop(it->second);
  }
};
std::vector<std::pair<const StateKind*, void*>>& detachedStates() {
  static DetachedStates detached;
  return detached.states;
}
}  // namespace

// Finds or makes the one object of this kind for the current engine. The key is the address of
// kind, so callers must pass the same long-lived StateKind each time. The returned pointer
// survives growth of the list, which stores pointers only.
void* engineState(const StateKind& kind) {
  Engine* e = Engine::current();
  auto& states = e ? e->states_ : detachedStates();
  for (auto& [k, p] : states)
    if (k == &kind) return p;
  // make finishes before the list grows. If it asks for another state, that one is stored first
  // and, with dropping in reverse, outlives the one that needed it.
  states.emplace_back(&kind, kind.make());
  return states.back().second;
}

void dropDetachedState() {
  auto& states = detachedStates();
  for (auto it = states.rbegin(); it != states.rend(); ++it) it->first->drop(it->second);
  // Keeps the list's destructor from dropping the same objects again when the process ends.
  states.clear();
}

// Gives an empty list when no engine runs, so callers can loop without a test.
const std::vector<EngineModule*>& modules() {
  static const std::vector<EngineModule*> none;
  return Engine::current() ? Engine::current()->modules() : none;
}
std::vector<Component*> allComponentsOfType(bool (*match)(Component*)) {
  return E().world().componentsMatching(match);
}
void allComponentsOfType(bool (*match)(Component*), std::vector<Component*>& out) {
  E().world().componentsMatching(match, out);
}
// context is passed through untouched; it carries the state that a plain function pointer cannot
// capture.
void visitComponentsOfType(bool (*match)(Component*), void (*visit)(Component*, void*), void* context) {
  for (Component* c : E().world().matching(match)) visit(c, context);
}
}  // namespace detail

}  // namespace sf
