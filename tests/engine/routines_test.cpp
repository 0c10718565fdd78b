// Timed routines and delayed calls: waits, time scale 0, disable and deactivation.
#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "support/fixture.h"

using namespace sf;

namespace {

class Waiter : public Component {
 public:
  std::vector<std::string> log;
  Routine Seconds(float s) {
    log.push_back("begin");
    co_await WaitSeconds{s};
    log.push_back("after " + std::to_string(s));
  }
  Routine Frames() {
    for (int i = 0; i < 3; ++i) {
      log.push_back("frame " + std::to_string(time::frameCount()));
      co_await WaitFrame{};
    }
  }
  Routine Real() {
    co_await WaitRealSeconds{0.5};
    log.push_back("real");
  }
  Routine Steps() {
    co_await WaitStep{};
    log.push_back(time::inStep() ? "in step" : "after step");
    co_await WaitEndOfFrame{};
    log.push_back("end of frame");
  }
  Routine Forever() {
    for (;;) {
      co_await WaitSeconds{0.1};
      ++ticks;
    }
  }
  void Later() { log.push_back("later at " + std::to_string(int(time::now() * 100 + 0.5))); }
  int ticks = 0;
};

class Routines : public test::EngineFixture {
 protected:
  Waiter& boot() {
    data_.write("scenes/A.json", R"({"objects": [{"name": "w", "components": [{"type": "Waiter"}]}]})");
    Engine& e = start();
    e.types()
        .add<Waiter>("Waiter")
        .routine("Seconds", &Waiter::Seconds)
        .routine("Frames", &Waiter::Frames)
        .routine("Real", &Waiter::Real)
        .routine("Steps", &Waiter::Steps)
        .routine("Forever", &Waiter::Forever)
        .method("Later", &Waiter::Later);
    e.loadFirstScene("A");
    return *findObject("w")->getComponent<Waiter>();
  }
};

TEST_F(Routines, SecondsWaitRunsToTheFirstWaitAtOnceAndResumesOnGameTime) {
  Waiter& w = boot();
  ASSERT_TRUE(w.startRoutine("Seconds", 0.5f));
  EXPECT_EQ(w.log, (std::vector<std::string>{"begin"}));
  frames(29);  // 0.483 s
  EXPECT_EQ(w.log.size(), 1u);
  frames(1);
  EXPECT_EQ(w.log.back(), "after 0.500000");
}

TEST_F(Routines, ZeroWaitResumesNextFrameAndTimeScaleZeroFreezesGameWaits) {
  Waiter& w = boot();
  w.startRoutine("Seconds", 0.0f);
  EXPECT_EQ(w.log.size(), 1u);
  frames(1);
  EXPECT_EQ(w.log.size(), 2u);

  w.log.clear();
  w.startRoutine("Seconds", 0.2f);
  w.startRoutine("Real");
  w.invoke("Later", 0.1);
  time::setScale(0);
  frames(60);  // one second of run time, no game time
  EXPECT_EQ(w.log, (std::vector<std::string>{"begin", "real"}));
  time::setScale(1);
  frames(13);
  ASSERT_EQ(w.log.size(), 4u);
  EXPECT_EQ(w.log[2].rfind("later at", 0), 0u);
  EXPECT_EQ(w.log[3], "after 0.200000");
}

TEST_F(Routines, FrameStepAndEndOfFrameWaits) {
  Waiter& w = boot();
  w.startRoutine("Frames");
  frames(5);
  EXPECT_EQ(w.log, (std::vector<std::string>{"frame 0", "frame 1", "frame 2"}));
  w.log.clear();
  w.startRoutine("Steps");
  frames(1, 0.03);
  EXPECT_EQ(w.log, (std::vector<std::string>{"in step", "end of frame"}));
}

TEST_F(Routines, KeepRunningWhenDisabledAndStopWhenDeactivatedOrStopped) {
  Waiter& w = boot();
  w.startRoutine("Forever");
  frames(7);  // 0.117 s
  EXPECT_EQ(w.ticks, 1);
  w.setEnabled(false);
  frames(7);
  EXPECT_EQ(w.ticks, 2) << "a disabled component's routines keep running";
  w.object().setActive(false);
  frames(30);
  w.object().setActive(true);
  frames(30);
  EXPECT_EQ(w.ticks, 2) << "deactivation stops routines for good";

  w.startRoutine("Forever");
  frames(7);
  EXPECT_EQ(w.ticks, 3);
  w.stopRoutine("Forever");
  frames(30);
  EXPECT_EQ(w.ticks, 3);
}

TEST_F(Routines, DelayedCallsRepeatAndCancel) {
  Waiter& w = boot();
  w.invoke("Later", 0.1, 0.1);
  frames(31);  // 0.517 s
  EXPECT_EQ(w.log.size(), 5u);
  EXPECT_TRUE(w.isInvoking("Later"));
  w.cancelInvoke("Later");
  frames(30);
  EXPECT_EQ(w.log.size(), 5u);
  EXPECT_FALSE(w.isInvoking("Later"));
}

TEST_F(Routines, UnknownRoutineLogsAndDestroyedOwnerEndsItsRoutines) {
  Waiter& w = boot();
  EXPECT_FALSE(w.startRoutine("Nope"));
  EXPECT_EQ(logCount("Coroutine 'Nope' couldn't be started"), 1);
  w.startRoutine("Forever");
  destroy(&w.object());
  frames(60);
  EXPECT_EQ(engine_->scheduler().routineCount(), 0u);
}

}  // namespace
