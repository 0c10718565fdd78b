// Timed routines: C++20 coroutines that the engine resumes on later frames.
// Write them as member functions returning sf::Routine (not as capturing lambdas: GCC 12 miscompiles those).
//
//   Routine Fail() { co_await WaitSeconds{2}; ...; }
//   startRoutine("Fail");            // by name (registered method), or
//   startRoutine(Fail());            // from code
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace sf {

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
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;       // for GameSeconds / RealSeconds: absolute clock value
    double waitSeconds = 0;  // requested duration, turned into wakeAt by the scheduler
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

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
