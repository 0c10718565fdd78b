// Timed routines: C++20 coroutines that the engine resumes on later frames.
// Write them as member functions returning sf::Routine (not as capturing lambdas: GCC 12 miscompiles those).
//
//   Routine Fail() { co_await WaitSeconds{2}; ...; }
//   startRoutine("Fail");            // by name (registered method), or
//   startRoutine(Fail());            // from code
//   co_await enemy->Patrol();        // inside a routine: runs Patrol to its end, then goes on
//
// A routine that is a member function of a component belongs to that component, whoever starts
// it: `director->startRoutine(enemy->Patrol())` stops when the enemy goes, so `this` never dangles.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "platform/value.h"

namespace sf {

class Component;
namespace detail {
// The id of a routine's component when `self` is one (defined in object.h, once Component is).
template <class T>
ComponentId routineOwnerOf(T& self);
}  // namespace detail

/// What a suspended routine waits for.
enum class WaitKind {
  None,         // not suspended yet / finished
  Frame,        // the next frame, after the frame hooks (resumes under time scale 0 too)
  GameSeconds,  // game time (scaled; frozen under time scale 0); 0 means the next frame
  RealSeconds,  // unscaled run time
  Step,         // after the next physics step
  EndOfFrame,   // the end of this frame, after the GUI pass
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;       // for GameSeconds / RealSeconds: absolute clock value
    double waitSeconds = 0;  // requested duration, turned into wakeAt by the scheduler
    ComponentId owner{};     // the component whose member function this is; null for free functions
    Handle root;             // awaited routines: the outermost routine (the one the scheduler holds)
    Handle continuation;     // awaited routines: the routine to resume once this one ends
    Handle active;           // the outermost routine: the innermost one it is waiting on, if any
    std::exception_ptr error;

    promise_type() = default;
    // A coroutine's promise is built from its parameters; for a member function the first one is
    // the object it runs on.
    template <class First, class... Rest>
    explicit promise_type(First& first, Rest&...) : owner(detail::routineOwnerOf(first)) {}

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() const noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept {
        promise_type& p = h.promise();
        if (!p.continuation) return std::noop_coroutine();
        p.root.promise().active = p.continuation == p.root ? Handle{} : p.continuation;
        return p.continuation;
      }
      void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  explicit operator bool() const { return bool(h_); }
  Handle release() { return std::exchange(h_, {}); }
  /// The component the routine belongs to (null id for a free function).
  ComponentId owner() const { return h_ ? h_.promise().owner : ComponentId{}; }
  /// The routine that is waiting now: the innermost awaited one, else `root` itself.
  static Handle waiting(Handle root) { return root.promise().active ? root.promise().active : root; }

  /// `co_await other()` inside a routine: runs `other` now, and goes on once it has ended (an
  /// exception in it goes on in the awaiting routine).
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
      promise_type& pp = parent.promise();
      Handle root = pp.root ? pp.root : parent;
      child.promise().root = root;
      child.promise().continuation = parent;
      root.promise().active = child;
      return child;
    }
    void await_resume() const {
      if (child && child.promise().error) std::rethrow_exception(child.promise().error);
    }
  };
  Awaiter operator co_await() && { return Awaiter{h_}; }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace detail {
template <WaitKind K>
struct WaitAwaiter {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = K;
    h.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of game time (a zero wait resumes next frame).
struct WaitSeconds : detail::WaitAwaiter<WaitKind::GameSeconds> {
  explicit WaitSeconds(double s) { seconds = s; }
};
/// Waits `seconds` of unscaled time.
struct WaitRealSeconds : detail::WaitAwaiter<WaitKind::RealSeconds> {
  explicit WaitRealSeconds(double s) { seconds = s; }
};
/// Waits one frame.
struct WaitFrame : detail::WaitAwaiter<WaitKind::Frame> {};
/// Waits until after the next physics step.
struct WaitStep : detail::WaitAwaiter<WaitKind::Step> {};
/// Waits until the end of this frame.
struct WaitEndOfFrame : detail::WaitAwaiter<WaitKind::EndOfFrame> {};

}  // namespace sf
