// Timed routines and delayed calls: waits, time scale 0, disable and deactivation.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "support/fixture.h"

using namespace sf;

namespace {

// Runs coroutine routines and delayed calls frame by frame and checks on which frame each one
// resumes or stops. The components append to a log or raise a counter as they resume, and the
// tests read timing and order from those. Each fixture's boot() writes a scene, starts the engine,
// registers the component types and only then loads the scene, so a test has to call it first. A
// frame is 1/60 s unless a length is given.
class Waiter : public Component {
 public:
  std::vector<std::string> log;
  Routine Seconds(float s) {
    log.push_back("begin");
    co_await WaitSeconds{s};
    log.push_back("after " + std::to_string(s));
  }
  // Logs before it waits, so the first entry comes from the start call itself and the third is
  // followed by one more wait before the routine ends.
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
  // Rounds game time to hundredths of a second, so a call at 0.1 s logs "later at 10".
  void Later() { log.push_back("later at " + std::to_string(int(time::now() * 100 + 0.5))); }
  int ticks = 0;
};

class Routines : public test::EngineFixture {
 protected:
  Waiter& boot() {
    data_.write("scenes/A.json", R"({"objects": [{"name": "w", "components": [{"type": "Waiter"}]}]})");
    Engine& e = start();
    // Scene data names the type, and startRoutine and invoke look methods up by name, so all of
    // this must be registered before the load below.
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
  // The 0.5 s real wait ended during the frozen second, while the 0.1 s call and the 0.2 s game
  // wait made no progress.
  EXPECT_EQ(w.log, (std::vector<std::string>{"begin", "real"}));
  time::setScale(1);
  // 13 frames are 0.217 s of game time, enough for both, and the call due at 0.1 s logs before the
  // wait due at 0.2 s.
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
  // One frame of 0.03 s serves both waits: it takes in a fixed step, then reaches its end, so the
  // two entries come in that order.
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
  // 14 frames are 0.233 s, past the second 0.1 s wait but short of a third.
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
  // Calls fall due at 0.1, 0.2, 0.3, 0.4 and 0.5 s, which makes five by 0.517 s.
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


// An enemy-like component whose routine moves its own object; a director starts it.
int g_patrolSteps = 0;
class Patroller : public Component {
 public:
  Routine Patrol() {
    for (;;) {
      co_await WaitSeconds{0.1};
      object().translate({1, 0, 0});  // would touch a freed `this` if the routine outlived us
      ++g_patrolSteps;
    }
  }
  // Waits before each entry, so Leg(2) logs nothing when started and takes two frames.
  Routine Leg(int n) {
    for (int i = 0; i < n; ++i) {
      co_await WaitFrame{};
      log.push_back("leg " + std::to_string(i));
    }
  }
  // Throws only after a wait, so the error arises on a later frame and has to reach the awaiting
  // routine through its co_await.
  Routine Fails() {
    co_await WaitFrame{};
    throw std::runtime_error("lost");
  }
  std::vector<std::string> log;
};

class Director : public Component {
 public:
  Routine Run(Patroller* p) {
    log.push_back("run");
    Ref<Patroller> ref = p;
    co_await p->Leg(2);
    log.push_back("legs done");
    co_await Inner(ref);
    log.push_back("inner done");
    try {
      co_await ref->Fails();
    } catch (const std::exception& e) {
      log.push_back(std::string("caught ") + e.what());
    }
    // Long enough to be still running when the test destroys the patroller, which ends this
    // routine before the next line.
    co_await p->Leg(100);
    log.push_back("never");
  }
  Routine Inner(Ref<Patroller> p) {
    co_await p->Leg(1);  // two levels deep
    co_await WaitSeconds{0.1};
  }
  std::vector<std::string> log;
};

class RoutineOwners : public test::EngineFixture {
 protected:
  void boot() {
    data_.write("scenes/A.json", R"({"objects": [{"name": "director", "components": [{"type": "Director"}]},
                                                 {"name": "enemy", "components": [{"type": "Patroller"}]}]})");
    Engine& e = start();
    e.types().add<Director>("Director");
    e.types().add<Patroller>("Patroller");
    e.loadFirstScene("A");
    director = findObject("director")->getComponent<Director>();
    enemy = findObject("enemy")->getComponent<Patroller>();
    g_patrolSteps = 0;
  }
  Director* director = nullptr;
  Patroller* enemy = nullptr;
};

TEST_F(RoutineOwners, ARoutineStartedOnAnotherComponentBelongsToThatComponent) {
  boot();
  // The routine is a member of enemy, which makes enemy its owner even though director starts and
  // names it.
  director->startRoutine(enemy->Patrol(), "patrol");
  frames(7);
  EXPECT_EQ(g_patrolSteps, 1);
  director->stopRoutine("patrol");
  frames(7);
  EXPECT_EQ(g_patrolSteps, 2) << "the starter's name list does not hold it";

  destroy(&director->object());
  frames(7);
  EXPECT_EQ(g_patrolSteps, 3) << "the starter going does not stop it";
  enemy->stopRoutine("patrol");
  frames(7);
  EXPECT_EQ(g_patrolSteps, 3) << "its own component stops it by name";

  enemy->startRoutine(enemy->Patrol());
  findObject("enemy")->getComponent<Patroller>()->object().setActive(false);
  frames(30);
  EXPECT_EQ(g_patrolSteps, 3) << "its object's deactivation stops it";
}

TEST_F(RoutineOwners, ARoutineStopsWhenItsOwnerGoesWhoeverStartedIt) {
  boot();
  director->startRoutine(enemy->Patrol());
  frames(7);
  EXPECT_EQ(g_patrolSteps, 1);
  destroy(enemy);  // the component only: its object stays
  frames(30);
  EXPECT_EQ(g_patrolSteps, 1);
  EXPECT_EQ(engine_->scheduler().routineCount(), 0u);
}

TEST_F(RoutineOwners, ARoutineAwaitsAnotherToItsEndAndSeesItsErrors) {
  boot();
  director->startRoutine(director->Run(enemy));
  EXPECT_EQ(director->log, (std::vector<std::string>{"run"}));
  // Frame 1 logs "leg 0" and frame 2 "leg 1"; Run then goes on within frame 2 and starts the leg
  // inside Inner, which logs on frame 3.
  frames(2);
  EXPECT_EQ(enemy->log, (std::vector<std::string>{"leg 0", "leg 1"}));
  EXPECT_EQ(director->log.back(), "legs done") << "resumed in the frame the awaited routine ended";
  frames(1);
  EXPECT_EQ(enemy->log.back(), "leg 0") << "two levels deep";
  frames(5);  // 0.133 s of the inner routine's 0.1 s wait from 0.05 s
  EXPECT_EQ(director->log.back(), "legs done") << "the inner routine's own wait holds the outer one";
  // Inner's wait runs from frame 3 to 0.15 s, about frame 9; Fails then throws one frame later, so
  // 11 frames in all cover both.
  frames(3);
  EXPECT_EQ(director->log, (std::vector<std::string>{"run", "legs done", "inner done", "caught lost"}));
  frames(3);
  // Run and the Leg(100) it awaits count as one routine.
  EXPECT_EQ(engine_->scheduler().routineCount(), 1u);

  destroy(enemy);  // the routine being awaited belongs to a component that goes
  frames(3);
  EXPECT_EQ(engine_->scheduler().routineCount(), 0u) << "the awaiting routine ends with it";
  EXPECT_EQ(director->log.back(), "caught lost");
}
}  // namespace
