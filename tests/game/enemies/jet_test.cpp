// Enemy jets: the flight model, the combat AI's wake-up, lock-on, fire, break-away, turn and
// climb-out, its guards, the weapon controller, and the carrier launch one jet after another.
#include <cmath>
#include <map>

#include "game/enemies/AIController.h"
#include "game/enemies/FlightSystem.h"
#include "game/enemies/SetFlyF16_Carrier.h"
#include "game/enemies/SetFlyFlag.h"
#include "game/enemies/WeaponController.h"
#include "platform/physics.h"
#include "platform/types.h"
#include "support/air_world.h"

using namespace sf;
using test::vec3Json;

namespace {

/// Counts the launch messages a deck jet receives.
class StartLog : public Component {
 public:
  // The map is static, so it is shared by the deck jets and outlives an engine reset;
  // Carrier::place() clears it before building a new scene. Entries are keyed by object name, and
  // operator[] adds an empty list for a jet that never started, so asking for a missing name reads
  // as zero starts.
  static inline std::map<std::string, std::vector<double>> starts;
  // Appends a time stamp instead of setting a flag, so a second launch shows up as a second entry
  // and the gaps between jets can be measured.
  void SetStart() { starts[object().name()].push_back(time::now()); }
};

// The jet tests share one pattern: boot a single "J" with fields chosen to isolate one behaviour,
// step frames, then read the component state back. Tests that need several set-ups reset the
// engine between them.
class Jets : public test::AirWorld {
 protected:
  /// A jet "J" at `at` facing along `euler`, with a body, a gun launcher "J/Gun" (unless
  /// `weapons` is "none"), and the given fields of its components.
  static std::string jet(Vec3 at, const std::string& flight, const std::string& ai = "", Vec3 euler = {0, 0, 0},
                         const std::string& weapons = R"("WeaponLists": ["@J/Gun"])", bool withFlight = true,
                         bool aiEnabled = true) {
    // Gravity is off and rotation is frozen on the three axes, so falling or tumbling cannot be
    // mistaken for what the flight model does.
    std::string c = R"({"type": "Rigidbody", "fields": {"useGravity": false, "freezeRotationX": true,
        "freezeRotationY": true, "freezeRotationZ": true}}, {"type": "BoxCollider", "fields": {"size": [4, 2, 6]}})";
    // FlightSystem can be left out entirely, which the guard test needs in order to see the AI
    // without one.
    if (withFlight) c += R"(, {"type": "FlightSystem", "fields": {)" + flight + "}}";
    if (weapons != "none") c += R"(, {"type": "WeaponController", "fields": {)" + weapons + "}}";
    c += R"(, {"type": "AIController", "enabled": )" + std::string(aiEnabled ? "true" : "false") +
         R"(, "fields": {)" + ai + "}}";
    // The muzzle sits 5 units ahead of the centre, past the front face of the 6 long box at 3, so
    // a shell starts outside the jet's own collider.
    return R"({"name": "J", "position": )" + vec3Json(at) + R"(, "euler": )" + vec3Json(euler) +
           R"(, "components": [)" + c + R"(], "children": [{"name": "Gun", "position": [0, 0, 5], "components": [
             {"type": "WeaponLauncher", "fields": {"Shell": "shell", "ShellOuter": ["@J/Gun"], "InfinityAmmo": true,
              "FireRate": 0.05, "ShellOutForce": 0}}]}]})";
  }
  static FlightSystem* fs() { return on<FlightSystem>("J"); }
  static AIController* ai() { return on<AIController>("J"); }
  static Object* j() { return findObject("J"); }
  static size_t shells() { return findAllWithTag("bullet").size(); }
  /// Runs frames until `done` or `seconds` of play; returns the game time it took (or -1).
  double until(double seconds, const std::function<bool()>& done, double dt = 1.0 / 60) {
    // The result is a difference of game time, while `seconds` only sets the number of frames to
    // run. With a time scale other than 1 the two need not agree.
    const double t0 = time::now();
    for (int i = 0; i < int(seconds / dt); ++i) {
      frames(1, dt);
      // The condition is tested after a frame has run, so one frame passes even if it held
      // beforehand. Running out of frames gives -1, which callers reject by asking for at least 0.
      if (done()) return time::now() - t0;
    }
    return -1;
  }
};

TEST_F(Jets, FlightModelTakesOffStraightFollowsItsPointAndStopsWithoutOne) {
  // Take-off mode: 40 units a second along the nose whatever the speed, the body asleep.
  boot(jet({0, 300, 0}, R"("Sangsung": true, "Speed": 500)", "", {0, 90, 0}, "none", true, false));
  // One second at 40 units a second gives x = 40. Yaw 90 points the nose along +x, so z must stay
  // at 0, and the Speed of 500 would show at once if it were used.
  frames(60);
  EXPECT_NEAR(j()->position().x, 40, 0.2f);
  EXPECT_NEAR(j()->position().z, 0, 1e-3f);
  EXPECT_TRUE(j()->getComponent<Rigidbody>()->isSleeping());
  engine_.reset();

  // Following a point off to the right and above: banks and turns toward it at Speed + MoveSpeed.
  boot(jet({0, 300, 0}, R"("FollowTarget": true, "PositionTarget": [400, 350, 200], "Speed": 50)", "", {}, "none",
           true, false));
  frames(120);
  const Vec3 v = j()->getComponent<Rigidbody>()->velocity();
  EXPECT_GT(v.x, 10) << "turned right";
  EXPECT_GT(v.y, 0) << "and up";
  // The wide tolerance of 15 leaves room for a speed that is still settling after two seconds.
  EXPECT_NEAR(length(v), 50 + fs()->moveSpeed(), 15);
  engine_.reset();

  // Standing on its own point (no direction to face): the nose stays where it was.
  boot(jet({0, 0, 0}, R"("FollowTarget": true, "PositionTarget": [0, 0, 0])", "", {0, 90, 0}, "none", true, false));
  frames(1, 0.02);
  EXPECT_NEAR(j()->eulerAngles().y, 90, 1e-3f);
  engine_.reset();

  // Not following: slows to a stop.
  boot(jet({0, 300, 0}, R"("Speed": 50)", "", {}, "none", true, false));
  // Starts the body at twice the jet's Speed, so the 150 frames (2.5 seconds) must brake it from
  // 100 to below 1.
  j()->getComponent<Rigidbody>()->setVelocity({0, 0, 100});
  frames(150);
  EXPECT_LT(length(j()->getComponent<Rigidbody>()->velocity()), 1);
}

TEST_F(Jets, TheAiWakesItsFlightWithinNineHundredUnits) {
  // The two distances straddle the limit by one unit. The player is straight ahead at the jet's
  // own height, so d is the whole distance.
  for (float d : {899.0f, 901.0f}) {
    boot(jet({0, 300, 0}, ""), {0, 300, d});
    // Switched off by hand after loading, so if it is on after the next frame, the AI did it.
    fs()->setEnabled(false);
    frames(1);
    EXPECT_EQ(fs()->enabled(), d < 900) << d;
    engine_.reset();
  }
}

TEST_F(Jets, LocksOnFiresBreaksAwayCloseInAndComesBackForTheNextPass) {
  // The zero lock time and attack rate take the waiting out, which leaves the random draw as the
  // delay before the lock. At 19% a frame, about 180 frames without a lock have odds near 3 in
  // 10^17, so the three second limit does not make the test flaky.
  boot(jet({0, 300, 0}, R"("FollowTarget": true)", R"("TimeToLock": 0, "AttackRate": 0, "DistanceAttack": 300)"),
       {0, 300, 280});
  ASSERT_GE(until(3, [] { return ai()->AIstate == AIState::Attacking; }), 0) << "a lock is a 19% draw a frame";
  EXPECT_EQ(ai()->Target.get(), findObject("Player"));
  EXPECT_TRUE(fs()->FollowTarget);
  EXPECT_EQ(ai()->WeaponSelected, 0) << "the only launcher";
  ASSERT_GE(until(3, [] { return ai()->AIstate == AIState::TurnPosition; }), 0);
  // A third of DistanceAttack: 300 / 3 = 100.
  EXPECT_LT(distance(j()->position(), findObject("Player")->position()), 100.0f) << "inside a third of the range";
  EXPECT_GT(shells(), 5u) << "fired on the way in";
  EXPECT_FALSE(ai()->isAttacking());
  EXPECT_NE(ai()->turnOffset(), Vec3(0));
  // The slower turn rate is read one frame after the state change, so the test does not demand
  // both in the same frame.
  frames(1);
  EXPECT_FLOAT_EQ(fs()->RotationSpeed, 0.2f);
  // The limit of 35 seconds lies beyond the accepted window of 25 to 29.1, so a late return is
  // reported with its real time. A jet that never returns gives -1 and fails the lower bound,
  // whose slack of 0.05 is three frames.
  const double back = until(35, [] { return ai()->AIstate == AIState::Attacking; });
  EXPECT_GE(back, 25 - 0.05);
  EXPECT_LE(back, 29.1);
}

TEST_F(Jets, OutsideTheConeOrTheRangeItHoldsFire) {
  // Behind the jet: dot below AttackDirection. Far ahead: beyond DistanceAttack, it speeds up.
  struct Case {
    Vec3 player;
    bool speedsUp;
  };
  for (Case c : {Case{{0, 300, -200}, false}, Case{{0, 300, 900}, true}}) {
    // SpeedMax is raised to 1000 so that the cap is not what holds moveSpeed() under 150, and a
    // lock time of 100 seconds cannot run out in the half second played.
    boot(jet({0, 300, 0}, R"("FollowTarget": false, "SpeedMax": 1000)", R"("TimeToLock": 100, "AttackRate": 0)"),
         c.player);
    frames(30);
    EXPECT_EQ(shells(), 0u);
    EXPECT_EQ(fs()->moveSpeed() > 150, c.speedsUp);
    engine_.reset();
  }
}

TEST_F(Jets, ClimbsOutOfLowFlightFromAnyPitchAndAfterLongFrames) {
  struct Case {
    float pitch;  // degrees, positive lowers the nose
    float timeScale;
    double dt;
  };
  // Pitch 350 is the nose raised by 10 degrees. The last two cases combine frames of 0.3 with time
  // scale 3, asking for up to 0.9 seconds of game time in one step, so a climb that relies on
  // small steps would get stuck.
  const Case cases[] = {{0, 1, 1.0 / 60}, {10, 1, 1.0 / 60}, {350, 1, 1.0 / 60}, {10, 3, 0.3}, {0, 3, 0.3}};
  for (const Case& c : cases) {
    // Height 50 is under the limit of 100 that starts a climb. The player is 5000 units behind and
    // the lock time is 1000 seconds, so combat does not interrupt the climb.
    boot(jet({0, 50, 0}, R"("FollowTarget": true)", R"("TimeToLock": 1000)", {c.pitch, 0, 0}), {0, 300, -5000});
    // Set for each case after its boot, so the scale of an earlier case cannot carry over.
    time::setScale(c.timeScale);
    frames(1, c.dt);
    EXPECT_EQ(ai()->AIstate, AIState::FlyUP) << c.pitch;
    EXPECT_TRUE(fs()->Sangsung) << "the climb flies in take-off mode";
    const double took = until(60, [] { return ai()->AIstate != AIState::FlyUP; }, c.dt);
    EXPECT_GT(took, 0) << "pitch " << c.pitch << " at time scale " << c.timeScale << " never climbed out";
    EXPECT_GT(j()->position().y, 150);
    // The climb ends by handing over to the turn state, and take-off mode must end with it, or the
    // jet would keep flying straight along its nose.
    EXPECT_EQ(ai()->AIstate, AIState::TurnPosition);
    EXPECT_FALSE(fs()->Sangsung);
    engine_.reset();
  }
}

TEST_F(Jets, TakeOffModeEndsOnTheFirstFrameUnlessAClimbStarts) {
  for (float height : {300.0f, 50.0f}) {
    boot(jet({0, height, 0}, R"("Sangsung": true, "FollowTarget": true)", R"("TimeToLock": 1000)"), {0, 300, -3000});
    frames(1);
    // At 300 the AI clears the flag that the scene had set. At 50 a climb starts in the same frame
    // and needs take-off mode, so the flag stays on.
    EXPECT_EQ(fs()->Sangsung, height < 100) << height;
    engine_.reset();
  }
}

TEST_F(Jets, GuardsWithoutFlightLaunchersOrPlayer) {
  // No flight component: the AI does nothing at all.
  boot(jet({0, 50, 0}, "", "", {}, R"("WeaponLists": ["@J/Gun"])", false), {0, 300, 100});
  // At height 50 a jet with a flight component enters FlyUP on its first frame, so still being in
  // Patrol after ten shows that the AI held back.
  frames(10);
  EXPECT_EQ(ai()->AIstate, AIState::Patrol);
  engine_.reset();

  // An empty list or no controller: it locks on and flies its pass without a shot.
  for (const char* weapons : {R"("WeaponLists": [])", "none"}) {
    // Both variants load with the normal launcher list and lose it afterwards. WeaponSelected
    // starts at 5, an index the one-launcher list does not have, so a pick would be noticed: the
    // lock-on test shows it becoming 0.
    boot(jet({0, 300, 0}, R"("FollowTarget": true)", R"("TimeToLock": 0, "AttackRate": 0, "WeaponSelected": 5)"),
         {0, 300, 250});
    if (std::string(weapons) == "none") {
      destroy(j()->getComponent<WeaponController>());
    } else {
      j()->getComponent<WeaponController>()->WeaponLists.clear();
    }
    ASSERT_GE(until(3, [] { return ai()->AIstate == AIState::Attacking; }), 0) << weapons;
    EXPECT_EQ(ai()->WeaponSelected, 5) << "nothing to pick from";
    frames(30);
    EXPECT_EQ(shells(), 0u) << weapons;
    engine_.reset();
  }

  // No player: the patrolling jet turns and circles by its offsets.
  boot(jet({0, 300, 0}, R"("FollowTarget": true)"), {0, 300, 250});
  destroy(findObject("Player"));
  frames(2);
  EXPECT_EQ(ai()->AIstate, AIState::TurnPosition);
}

TEST_F(Jets, TheWeaponControllerFiresOnlyWhatItHas) {
  // The AI is disabled, so the shells counted here come from the direct calls. Slot 1 is null on
  // purpose, to tell an unset entry from an index outside the list.
  boot(jet({0, 300, 0}, "", "", {}, R"("WeaponLists": ["@J/Gun", null])", true, false));
  frames(10);  // past the launcher's first fire interval
  auto* wc = j()->getComponent<WeaponController>();
  wc->LaunchWeapon(1);  // unset
  wc->LaunchWeapon(2);  // beyond the list
  wc->LaunchWeapon(-1);
  // A frame runs before counting, so a shell wrongly launched by the three calls would have had
  // time to appear.
  frames(1);
  EXPECT_EQ(shells(), 0u);
  wc->LaunchWeapon(0);
  frames(1);
  EXPECT_EQ(shells(), 1u);
  // Slot 1 is the last of two, so the next index, 2, has to wrap to 0.
  wc->CurrentWeapon = 1;
  wc->SwitchWeapon();
  EXPECT_EQ(wc->CurrentWeapon, 0) << "wraps";
}

class Carrier : public test::AirWorld {
 protected:
  /// A carrier "C" at the origin with `n` deck jets "D0".. (turn points "P0".. unless `points` is false).
  void place(int n, Vec3 player, bool points = true, bool withPlayer = true) {
    // Starts recorded by an earlier scene would otherwise be counted again, because the jets reuse
    // the names D0, D1 and so on.
    StartLog::starts.clear();
    std::string list, objs;
    for (int i = 0; i < n; ++i) {
      std::string d = "D" + std::to_string(i);
      list += std::string(i ? ", " : "") + "\"@" + d + "\"";
      // Flight and AI begin disabled, so finding them enabled later proves that the launch
      // sequence did it.
      objs += R"(, {"name": ")" + d + R"(", "position": [)" + std::to_string(i * 20) + R"(, 20, 0], "components": [
          {"type": "FlightSystem", "enabled": false}, {"type": "AIController", "enabled": false},
          {"type": "SetFlyF16_Carrier", "fields": {)" + (points ? R"("point": "@P)" + std::to_string(i) + "\"" : std::string()) +
              R"(}}, {"type": "StartLog"}]})";
      // Each point is 10 units to the left of its jet, 20 above and 300 ahead. From the deck that
      // is about 1.9 degrees sideways and 3.8 up, and more once the jet has run forward, enough to
      // pass the one degree check on turning.
      if (points) objs += R"(, {"name": "P)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i * 20 - 10) + R"(, 40, 300]})";
    }
    boot(R"({"name": "C", "components": [{"type": "SetFlyFlag", "fields": {"f16_carrier": [)" + list + "]}}]}" + objs,
         player);
    if (!withPlayer) findObject("Player")->setActive(false);
  }
  // The type and its method must be registered before the scene loads, because the scene names the
  // component and the launch message reaches it by name.
  void beforeLoad() override { engine_->types().add<StartLog>("StartLog").method("SetStart", &StartLog::SetStart); }
  static Object* deck(int i) { return findObject("D" + std::to_string(i)); }
  static SetFlyFlag* carrier() { return on<SetFlyFlag>("C"); }
};

TEST_F(Carrier, LaunchesOnceWhenThePlayerFirstComesWithinSevenHundredFourSecondsApart) {
  place(3, {700, 0, 0});
  frames(30);
  EXPECT_FALSE(carrier()->armed()) << "exactly 700 is not near enough";
  findObject("Player")->setPosition({699, 0, 0});
  const double t0 = time::now() + 1.0 / 60;  // the frame that arms it
  frames(1);
  EXPECT_TRUE(carrier()->launched());
  findObject("Player")->setPosition({5000, 0, 0});  // leaving again changes nothing
  // Ten seconds cover the three launches, expected 0, 4 and 8 seconds after arming.
  frames(60 * 10);
  for (int i = 0; i < 3; ++i) {
    const auto& s = StartLog::starts["D" + std::to_string(i)];
    ASSERT_EQ(s.size(), 1u) << i;
    EXPECT_NEAR(s[0] - t0, 4.0 * i, 1.5 / 60) << "jet " << i;
  }
  findObject("Player")->setPosition({0, 0, 0});
  frames(60 * 10);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StartLog::starts["D" + std::to_string(i)].size(), 1u) << "launched once";
}

TEST_F(Carrier, EachJetRunsFourSecondsTurnsFiveAndHandsOverToItsAi) {
  for (bool points : {true, false}) {
    place(1, {0, 0, 0}, points);
    frames(2);
    auto* f = deck(0)->getComponent<FlightSystem>();
    ASSERT_TRUE(f->enabled());
    EXPECT_TRUE(f->Sangsung);
    EXPECT_TRUE(deck(0)->getComponent<SetFlyF16_Carrier>()->running());
    const Quat start = deck(0)->rotation();
    // Four seconds of straight run end here, with the turn already begun but the AI still off.
    frames(60 * 4);
    // Looked up again and asserted before use, since the component removes itself when the launch
    // is over.
    auto* launch = deck(0)->getComponent<SetFlyF16_Carrier>();
    ASSERT_TRUE(launch);
    EXPECT_TRUE(launch->turning());
    EXPECT_FALSE(deck(0)->getComponent<AIController>()->enabled());
    // Five seconds of turning, with two frames of slack for the frame on which each phase ends.
    frames(60 * 5 + 2);
    EXPECT_TRUE(deck(0)->getComponent<AIController>()->enabled()) << "points " << points;
    EXPECT_EQ(deck(0)->getComponent<SetFlyF16_Carrier>(), nullptr) << "the launch component is gone";
    EXPECT_EQ(angle(start, deck(0)->rotation()) > 1, points) << "turned only toward a point";
    engine_.reset();
  }
}

TEST_F(Carrier, SkipsJetsThatAreGoneAndWaitsWithoutAPlayer) {
  place(3, {0, 0, 0});
  // Destroyed before the first frame, so the carrier meets the dead entry in the middle of its
  // list and must still reach the jet after it.
  destroy(deck(1));
  // Nine seconds are enough for the third jet whether or not the missing one keeps its four second
  // slot.
  frames(60 * 9);
  EXPECT_EQ(StartLog::starts["D0"].size(), 1u);
  EXPECT_EQ(StartLog::starts["D2"].size(), 1u);
  EXPECT_EQ(logCount("SetStart"), 0) << "no complaint about a missing receiver";
  engine_.reset();

  place(2, {0, 0, 0}, true, false);
  frames(60 * 5);
  // An inactive player counts as none, even though it stands right at the carrier.
  EXPECT_FALSE(carrier()->armed());
  EXPECT_TRUE(StartLog::starts["D0"].empty());
  engine_.reset();

  place(0, {0, 0, 0});
  frames(2);
  EXPECT_TRUE(carrier()->launched()) << "no jets: launched, nothing else";
}

TEST_F(Carrier, PausingDelaysTheLaterJets) {
  place(2, {0, 0, 0});
  frames(60);
  time::setScale(0);
  // Five seconds' worth of frames with the clock stopped. A wait on real time would release the
  // second jet in here, three seconds into the pause.
  frames(60 * 5);
  time::setScale(1);
  EXPECT_TRUE(StartLog::starts["D1"].empty()) << "the wait runs on game time";
  // One second before the pause and four after it make five of game time, past the four second
  // gap.
  frames(60 * 4);
  EXPECT_EQ(StartLog::starts["D1"].size(), 1u);
}

}  // namespace
