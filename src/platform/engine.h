// What game code asks of the running engine: time, finding objects, template copies, destruction,
// scene loading, the log and the preferences. All calls act on the engine that is running now.
//
// Sections:  [Time]  [Find]  [Create and destroy]  [Scenes]  [Log]  [Preferences]  [Folders]  [Services]
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace sf {

//------------------------------------------------------------------------------------------------
// [Time]
//------------------------------------------------------------------------------------------------
namespace time {
/// Seconds of scaled game time since launch (not reset by scene loads). Inside a physics step:
/// the step's time.
double now();
/// Scaled frame time in seconds (0 while the time scale is 0); inside a physics step, the step length.
float delta();
/// Unscaled (clamped) frame time.
float unscaledDelta();
/// Unscaled run time since launch (frames x frame time in headless runs).
double realNow();
/// Physics step length (0.02 s by default).
float stepLength();
void setStepLength(float seconds);
float scale();
void setScale(float s);
/// The largest frame time one frame may count (0.333 s by default).
float maxDelta();
void setMaxDelta(float seconds);
int targetFrameRate();  // -1: as fast as the display allows
void setTargetFrameRate(int fps);
uint64_t frameCount();
/// True while physics-step hooks run.
bool inStep();
}  // namespace time

//------------------------------------------------------------------------------------------------
// [Find] Active objects only, in creation order.
//------------------------------------------------------------------------------------------------
/// An active object by name ("Player") or by path from a root ("Player/weapon/Missile").
Object* findObject(std::string_view nameOrPath);
/// The first active object with this tag.
Object* findWithTag(std::string_view tag);
/// Every active object with this tag (cost in proportion to the tagged objects).
std::vector<Object*> findAllWithTag(std::string_view tag);
/// The same into `out` (cleared first): no allocation once `out` has grown to fit.
void findAllWithTag(std::string_view tag, std::vector<Object*>& out);
/// Every component of type T on active objects, in creation order (cost in proportion to the
/// components of the matching types).
template <class T>
std::vector<T*> findAllOfType();
/// The same into `out` (cleared first): no allocation once `out` has grown to fit.
template <class T>
void findAllOfType(std::vector<T*>& out);
/// Layer index by name (-1 when unknown) and name by index.
int layerIndex(std::string_view name);
const std::string& layerName(int index);

//------------------------------------------------------------------------------------------------
// [Create and destroy]
//------------------------------------------------------------------------------------------------
/// A new empty object at the scene root.
Object* createObject(std::string name);
/// A copy of the template `name` (data/templates/<name>.json); its root is named "<name>(Clone)".
/// Creation hooks run inside this call, the start hooks later. Null (and one log line) on bad data.
Object* instantiate(std::string_view templateName, Vec3 position, Quat rotation = Quat(1, 0, 0, 0));
/// Destroys the object (and its children) at the end of this frame, or after `delay` seconds of game
/// time. When several are scheduled for an object, the earliest takes effect.
void destroy(Object* o, float delay = 0);
/// Removes one component at the end of this frame (its destruction hook runs).
void destroy(Component* c);

//------------------------------------------------------------------------------------------------
// [Scenes] Loads take effect at the end of the frame.
//------------------------------------------------------------------------------------------------
void loadScene(std::string_view name);
void loadScene(int buildIndex);
const std::string& sceneName();
int sceneBuildIndex();
int sceneCount();
/// The faults of the last scene load that failed (each naming the file and the place), first
/// first; empty once a load succeeds. A failed load leaves the current scene in place.
const std::vector<std::string>& sceneLoadFailure();
std::string sceneNameAt(int buildIndex);

//------------------------------------------------------------------------------------------------
// [Log] Levelled, to stderr and kept for dumps.
//------------------------------------------------------------------------------------------------
enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };
namespace log {
void write(LogLevel level, std::string_view line);
inline void debug(std::string_view s) { write(LogLevel::Debug, s); }
inline void info(std::string_view s) { write(LogLevel::Info, s); }
inline void warning(std::string_view s) { write(LogLevel::Warning, s); }
inline void error(std::string_view s) { write(LogLevel::Error, s); }
}  // namespace log

//------------------------------------------------------------------------------------------------
// [Preferences] 32-bit integer keys with a default on read; every write reaches the disk at once.
//------------------------------------------------------------------------------------------------
namespace prefs {
int32_t getInt(std::string_view key, int32_t defaultValue = 0);
void setInt(std::string_view key, int32_t value);
bool hasKey(std::string_view key);
/// Writes `text` to `path` as the preferences are written (temporary file, fsync, rename), so a
/// kill at any moment leaves the old or the new file; creates the folder. False, with the reason
/// in *error, when it could not. Not `durable`: no fsync, so a power cut may leave a torn file
/// (for caches, which check what they read and can make it again).
bool writeFileAtomically(const std::string& path, std::string_view text, std::string* error = nullptr,
                         bool durable = true);
/// Removes the temporary files that killed writes of `path` left behind (a live writer's stay).
void removeKilledWrites(const std::string& path);
/// Where a write of `path` lands: the end of its chain of symbolic links (`path` itself when it is none).
std::string resolveLinks(const std::string& path);
/// What reading a whole file gave: its bytes, none (no such file), or a failure that is not about
/// its content (permission, I/O; `error` says which), or a file larger than asked for.
struct FileRead {
  enum class Status { Read, Absent, TooLarge, Failed } status = Status::Absent;
  std::string text;
  std::string error;
};
FileRead readFile(const std::string& path, size_t maxBytes);
/// Renames a file that is not ours to "<path>.corrupt", or ".corrupt.1" ... ".corrupt.9" when those
/// are taken; an earlier rescue copy is never replaced. The name used, or empty with the reason in
/// *error (all ten taken, or the rename failed).
std::string moveAside(const std::string& path, std::string* error);
/// Runs `fn` holding an advisory lock (flock) on the folder of `path`, so the read-merge-write of
/// one copy of the game never interleaves with another's. Without a lock to take (an unreadable
/// folder) `fn` runs anyway: each write is still atomic.
void withFileLock(const std::string& path, const std::function<void()>& fn);
/// A key whose stored value is never lowered: when two copies of the game merge their writes, the
/// higher value is kept (progress).
void keepHighest(std::string_view key);
/// The same for a key where lower is better (a best time): the lower value is kept.
void keepLowest(std::string_view key);
/// Takes in what another copy of the game wrote since this one last read or wrote the file.
void refresh();
}  // namespace prefs

//------------------------------------------------------------------------------------------------
// [Folders] Where the player's files go, after the XDG base-directory rules.
//------------------------------------------------------------------------------------------------
namespace folders {
/// $HOME when it is an absolute path, else the password database's home for this user; empty
/// when neither gives one (the game then keeps its saves in memory).
std::string home();
/// $<var> when it is an absolute path (a relative one is ignored, as the XDG rules say), else
/// home()/<fallback>; empty without a usable home.
std::string xdg(const char* var, const char* fallback);
}  // namespace folders

//------------------------------------------------------------------------------------------------
// [Services] Modules of the running engine (physics, renderer, input, audio...) by type.
//------------------------------------------------------------------------------------------------
class EngineModule;
namespace detail {
const std::vector<EngineModule*>& modules();
// `match` must depend on the component's type only: each type is asked once.
std::vector<Component*> allComponentsOfType(bool (*match)(Component*));
void allComponentsOfType(bool (*match)(Component*), std::vector<Component*>& out);
/// Calls `visit(c, context)` for each of them, in creation order; `visit` must not call game code.
void visitComponentsOfType(bool (*match)(Component*), void (*visit)(Component*, void*), void* context);
template <class T>
bool isA(Component* c) { return dynamic_cast<T*>(c) != nullptr; }

/// How one kind of engine state is made and dropped (see engineState).
struct StateKind {
  void* (*make)();
  void (*drop)(void*);
};
template <class T>
inline constexpr StateKind stateKindOf{[]() -> void* { return new T(); }, [](void* p) { delete static_cast<T*>(p); }};
void* engineState(const StateKind& kind);
}  // namespace detail

/// State of the game's or the engine's own that lives as long as the running engine: made on first
/// use and dropped with the engine, so one run (a test, a soak pass) never starts from what another
/// left behind. With no engine running, one of each is kept for the process.
template <class T>
T& engineState() {
  return *static_cast<T*>(detail::engineState(detail::stateKindOf<T>));
}

namespace detail {
/// Drops what engineState keeps while no engine runs (the test fixture, between tests).
void dropDetachedState();
}  // namespace detail

template <class T>
T* service() {
  for (EngineModule* m : detail::modules())
    if (auto* t = dynamic_cast<T*>(m)) return t;
  return nullptr;
}

template <class T>
void findAllOfType(std::vector<T*>& out) {
  out.clear();
  detail::visitComponentsOfType(
      &detail::isA<T>, [](Component* c, void* to) { static_cast<std::vector<T*>*>(to)->push_back(static_cast<T*>(c)); },
      &out);
}

template <class T>
std::vector<T*> findAllOfType() {
  std::vector<T*> out;
  findAllOfType(out);
  return out;
}

}  // namespace sf
