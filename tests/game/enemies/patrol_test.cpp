// Patrol routes: the start point, the visiting orders, reaching every waypoint, the guards for
// short or broken routes, the companion follower and the authoring operations.
#include <cmath>
#include <vector>

#include "game/enemies/FollowTargetPatrol.h"
#include "game/enemies/PatrolMoveController.h"
#include "game/enemies/PatrolRoute.h"
#include "platform/engine.h"
#include "support/enemy_world.h"
#include "support/game_fixture.h"

using namespace sf;
using test::routeJson;
using test::vec3Json;

namespace {

class Patrol : public test::GameFixture {
 protected:
  // The scene file is written before the game starts and loads it, so a test calls this once per
  // scene, after resetting the engine if one is already running.
  void boot(const std::string& objects) {
    data_.write("scenes/A.json", R"({"objects": [)" + objects + "]}");
    startGame();
    engine_->loadFirstScene("A");
  }
  static PatrolRoute* route(const char* name = "R") { return findObject(name)->getComponent<PatrolRoute>(); }
  // The route reference is fixed to "@R", so a scene using this helper must name its route R.
  // Extra fields are appended after it.
  static std::string follower(Vec3 at, const std::string& fields, const char* name = "F") {
    return std::string(R"({"name": ")") + name + R"(", "position": )" + vec3Json(at) +
           R"(, "components": [{"type": "PatrolMoveController", "fields": {"patrolRoute": "@R")" +
           (fields.empty() ? "" : ", " + fields) + "}}]}";
  }
  /// The waypoints a follower targets, in order, over `seconds` of play.
  std::vector<int> targets(double seconds) {
    auto* f = findObject("F")->getComponent<PatrolMoveController>();
    std::vector<int> seen;
    for (int i = 0; i < int(seconds * 60); ++i) {
      frames(1);
      // Repeats are dropped, so the list holds changes of target and not frames. Sampling happens
      // after each frame: a target that is passed within one frame is not recorded, and the first
      // entry is the target after the first frame.
      if (seen.empty() || seen.back() != f->nextPatrolPoint()) seen.push_back(f->nextPatrolPoint());
    }
    return seen;
  }
};

TEST_F(Patrol, StartsAtTheNearestPointOrTheOneAfterItWhenThatLiesBehind) {
  struct Case {
    const char* what;
    std::vector<Vec3> points;
    bool pingPong;
    Vec3 pos;
    int expected;
  };
  // An L-shaped route: 10 units along +z, then 10 along +x, with the loop closing diagonally back
  // to the origin.
  const std::vector<Vec3> corner{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
  // In the first case both points are the square root of 125 away, and the tie goes to the lower
  // index. From (9, 0, 9) the nearest is point 2, but it lies behind on the way back to point 0,
  // so a loop starts at 0. A back-and-forth route has no such closing leg, so past its end it
  // keeps 2.
  const Case cases[] = {
      {"halfway between two points: the earlier", {{-5, 0, 0}, {5, 0, 0}, {0, 0, 20}}, false, {0, 0, -10}, 0},
      {"just before a point", corner, false, {0, 0, -1}, 0},
      {"just past a point along the route", corner, false, {0, 0, 1}, 1},
      {"loop, nearest the last, before it", corner, false, {12, 0, 10}, 2},
      {"loop, past the last toward the first", corner, false, {9, 0, 9}, 0},
      {"back and forth, past the last", corner, true, {12, 0, 10}, 2},
      {"a single point", {{3, 0, 3}}, false, {0, 0, 0}, 0},
      {"no points", {}, false, {0, 0, 0}, 0},
  };
  std::string objects;
  // The routes share one scene and are told apart by index, R0 for the first case, so the loop
  // below must use the same numbering.
  for (size_t i = 0; i < std::size(cases); ++i)
    objects += (i ? ", " : "") + routeJson("R" + std::to_string(i), cases[i].points, cases[i].pingPong);
  boot(objects);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(route(("R" + std::to_string(i)).c_str())->GetClosestPatrolPoint(cases[i].pos), cases[i].expected)
        << cases[i].what;
}

TEST_F(Patrol, MissingEntriesAreNeverStartPointsNorTargets) {
  // The gap is in the middle of the list, where both the nearest point search and the advance have
  // to step over it.
  boot(R"({"name": "R", "components": [{"type": "PatrolRoute", "fields": {"patrolPoints": ["@R/P0", null, "@R/P2"]}}],
           "children": [{"name": "P0", "position": [0, 0, 20], "components": [{"type": "PatrolPoint"}]},
                        {"name": "P2", "position": [20, 0, 20], "components": [{"type": "PatrolPoint"}]}]},)" +
       follower({0, 0, 0}, R"("patrolPointRadius": 3, "angularSpeed": 4)"));
  // The missing entry still counts, so the indexes of the later points do not shift: P2 stays at
  // 2.
  EXPECT_EQ(route()->count(), 3);
  EXPECT_EQ(route()->GetClosestPatrolPoint({0, 0, 12}), 0);
  EXPECT_EQ(route()->GetIndexOfPatrolPoint(findObject("R/P2")->getComponent<PatrolPoint>()), 2);
  // Asking for null must not match the null entry at index 1.
  EXPECT_EQ(route()->GetIndexOfPatrolPoint(nullptr), -1);
  std::vector<int> seen = targets(20);
  // Guards the range copy below, which would read past the end of a shorter list.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), (std::vector<int>{0, 2, 0, 2}))
      << "the missing entry is passed over";
}

TEST_F(Patrol, LoopAndBackAndForthRoutesVisitInOrder) {
  struct Case {
    bool pingPong;
    std::vector<Vec3> points;
    std::vector<int> order;
  };
  const std::vector<Vec3> tri{{0, 0, 20}, {20, 0, 20}, {20, 0, 0}};
  // A back-and-forth route does not repeat its end points: 0, 1, 2 is followed by 1, not by 2
  // again. With two points it therefore looks the same as a loop.
  const Case cases[] = {
      {false, tri, {0, 1, 2, 0, 1, 2}},
      {true, tri, {0, 1, 2, 1, 0, 1}},
      {true, {{0, 0, 20}, {20, 0, 20}}, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    engine_.reset();
    // The radius of 3 and angular speed of 4 are set explicitly, so this test is about the
    // visiting order and does not hang on the default steering.
    boot(routeJson("R", c.points, c.pingPong) + ", " +
         follower({0, 0, 0}, R"("patrolPointRadius": 3, "angularSpeed": 4)"));
    std::vector<int> seen = targets(40);
    ASSERT_GE(seen.size(), c.order.size()) << "pingPong " << c.pingPong;
    // Compares only the leading targets, because the follower goes on circulating for the rest of
    // the 40 seconds.
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + long(c.order.size())), c.order)
        << "pingPong " << c.pingPong << ", " << c.points.size() << " points";
  }
}

// Tests the cursor alone, without a scene, so it can be given states that a running follower
// seldom reaches.
TEST(PatrolCursor, StaysInsideTheListAtEveryEnd) {
  struct Case {
    int count;
    bool pingPong;
    int next, dir;
    int wantNext, wantDir;
  };
  // Turning back gives n - 2, so three points give 1. With one point that would be -1, hence the
  // clamp to 0. The stale index 5 in a list of two is treated as past the end and also turns back,
  // to 2 - 2 = 0.
  const Case cases[] = {
      {3, false, 2, 1, 0, 1},   // loop wraps
      {3, true, 2, 1, 1, -1},   // last point of a back-and-forth route: turn back to n - 2
      {3, true, 0, -1, 1, 1},   // first point on the way back: turn forward to 1
      {1, true, 0, 1, 0, 1},    // one point back and forth would read index -1
      {1, false, 0, 1, 0, 1},
      {0, false, 0, 1, 0, 1},
      {2, true, 5, 1, 0, -1},   // a stale index beyond the end
  };
  for (const Case& c : cases) {
    PatrolCursor cur{c.next, c.dir};
    cur.advance(c.count, c.pingPong);
    EXPECT_EQ(cur.nextPatrolPoint, c.wantNext) << c.count << " points, pingPong " << c.pingPong << ", from " << c.next;
    EXPECT_EQ(cur.patrolDirection, c.wantDir) << c.count << " points, pingPong " << c.pingPong << ", from " << c.next;
  }
}

TEST(PatrolReach, InsideTheRadiusStrictlyOrBehindInsideTheTurningCircle) {
  struct Case {
    const char* what;
    Vec3 target;
    bool reached;
  };
  // The radius is 0.5 and the turning circle 33.3. The point (5, 0, -1) is about 5.1 away and
  // behind, so it counts as reached. The point (10, 0, 0) is just as well inside the circle, but
  // exactly sideways, which is not behind. At 40 units behind, the circle no longer covers it.
  const Case cases[] = {
      {"ahead exactly on the radius", {0, 0, 0.5f}, false},
      {"ahead just inside", {0, 0, 0.49f}, true},
      {"ahead, far", {0, 0, 10}, false},
      {"beside, inside the turning circle", {10, 0, 0}, false},
      {"behind, inside the turning circle", {5, 0, -1}, true},
      {"behind, beyond it", {0, 0, -40}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(patrolPointReached({0, 0, 0}, kForward, c.target, 0.5f, 33.3f), c.reached) << c.what;
}

// With the default speed, turn and radius a follower circles a waypoint that needs a turn after a
// short leg; the turning-circle rule lets it go on.
TEST_F(Patrol, DefaultFollowerReachesWaypointsAfterShortLegsAndTurns) {
  for (float turn : {10.0f, 45.0f, 90.0f, 160.0f}) {
    engine_.reset();
    float r = turn * kDegToRad;
    Vec3 p0{0, 0, 0};  // the follower starts on it, facing +Z
    // The first leg is 6 units long at the turn angle, the second 30 units at twice that angle.
    // For 90 degrees p1 is (6, 0, 0) and p2 is (6, 0, -30), so the follower must turn by 90
    // degrees twice.
    Vec3 p1 = p0 + 6.0f * Vec3(std::sin(r), 0, std::cos(r));
    Vec3 p2 = p1 + 30.0f * Vec3(std::sin(2 * r), 0, std::cos(2 * r));
    boot(routeJson("R", {p0, p1, p2}) + ", " + follower({0, 0, 0}, ""));
    std::vector<int> seen = targets(30);
    ASSERT_GE(seen.size(), 3u) << "turn " << turn << ": stuck on " << seen.back();
    // The list begins with 1 because the follower stands on point 0, which is already behind it by
    // the first sample.
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 3), (std::vector<int>{1, 2, 0})) << "turn " << turn;
  }
}

TEST_F(Patrol, OnItsWaypointOrPausedTheFollowerHoldsStill) {
  // With zero speed and zero radius F stays exactly on its waypoint without reaching it, since the
  // radius test is strict. The direction to the target then has no length, which is the case under
  // test. G is an ordinary follower for the pause check.
  boot(routeJson("R", {{0, 0, 0}, {0, 0, 30}}) + ", " +
       follower({0, 0, 0}, R"("patrolPointRadius": 0, "moveSpeed": 0)", "F") + ", " +
       follower({5, 0, 0}, "", "G"));
  Object* f = findObject("F");
  Object* g = findObject("G");
  // A heading other than zero, so that a rotation reset to the default would be noticed.
  f->setEulerAngles({0, 30, 0});
  frames(10);
  Quat q = f->rotation();
  EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.w)) << "a zero direction gives no NaN";
  EXPECT_NEAR(f->eulerAngles().y, 30, 1e-3);
  EXPECT_NEAR(f->position().z, 0, 1e-5);

  time::setScale(0);
  Vec3 at = g->position();
  Quat facing = g->rotation();
  frames(30);
  EXPECT_EQ(g->position(), at) << "nothing moves at time scale 0";
  EXPECT_EQ(g->rotation(), facing);
  time::setScale(1);
  // Shows that G does move once time runs, so its stillness above came from the pause.
  frames(5);
  EXPECT_NE(g->position(), at);
}

TEST_F(Patrol, RegistersItsParentOrItselfAndCapturesWaypointsAtCreation) {
  boot(routeJson("R", {{0, 0, 10}, {0, 0, 40}}) + R"(, {"name": "Ship", "children": [)" +
       follower({0, 0, 0}, "", "Gun") + "]}, " + follower({2, 0, 0}, ""));
  frames(1);
  const auto& who = route()->patrollers();
  // Asserted because the next lines index the list.
  ASSERT_EQ(who.size(), 2u);
  EXPECT_EQ(who[0].get(), findObject("Ship"));
  EXPECT_EQ(who[1].get(), findObject("F"));
  route()->UnRegister(findObject("Ship"));
  EXPECT_EQ(route()->patrollers().size(), 1u);

  // Moving a waypoint object does not move the target of a follower under way.
  findObject("R/P0")->setPosition({100, 0, 10});
  // The follower at x = 2 aims for the old place at x = 0. Steering for the moved object at x =
  // 100 would carry it well away from its line.
  frames(30);
  EXPECT_NEAR(findObject("F")->position().x, 2, 0.5) << "still heading up the old line";
}

TEST_F(Patrol, FollowTargetPatrolSitsOnThePlayerAndSpins) {
  boot(R"({"name": "Player", "position": [4, 20, -3]},
          {"name": "Ring", "components": [{"type": "FollowTargetPatrol", "fields": {"rotateSpeed": 30}}]},
          {"name": "Lost", "position": [1, 2, 3], "components": [{"type": "FollowTargetPatrol"}]})");
  // The scene does contain a Player, so the reference is cleared by hand to get the case without
  // one.
  findObject("Lost")->getComponent<FollowTargetPatrol>()->player.reset();
  frames(60);  // one second
  EXPECT_EQ(findObject("Lost")->position(), Vec3(1, 2, 3)) << "no player, no move";
  EXPECT_NEAR(findObject("Ring")->position().x, 4, 1e-4);
  // 30 degrees a second for one second.
  EXPECT_NEAR(findObject("Ring")->eulerAngles().y, 30, 0.5);
}

TEST_F(Patrol, AuthoringInsertsBetweenNeighboursOrBeyondTheEnds) {
  boot(R"({"name": "Empty", "position": [7, 0, 7], "components": [{"type": "PatrolRoute"}]}, )" +
       routeJson("R", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}) + ", " +
       routeJson("B", {{0, 0, 0}, {10, 0, 0}}, true));
  Object* first = route("Empty")->InsertPatrolPointAt(0);
  EXPECT_EQ(first->name(), "PatrolPoint0");
  EXPECT_EQ(first->position(), Vec3(7, 0, 7)) << "the route's own origin";
  EXPECT_EQ(first->parent(), findObject("Empty"));

  PatrolRoute* loop = route("R");
  Object* mid = loop->InsertPatrolPointAt(1);
  EXPECT_EQ(mid->position(), Vec3(5, 0, 0));
  EXPECT_EQ(loop->GetIndexOfPatrolPoint(mid->getComponent<PatrolPoint>()), 1);
  // The loop has four points by now, so index 4 means the closing leg from (10, 0, 10) to (0, 0,
  // 0). The new point takes its name from the requested index but is stored at the front of the
  // list, as index 0.
  Object* closing = loop->InsertPatrolPointAt(4);
  EXPECT_EQ(closing->name(), "PatrolPoint4");
  EXPECT_EQ(closing->position(), Vec3(5, 0, 5)) << "between the last and the first";
  EXPECT_EQ(loop->GetIndexOfPatrolPoint(closing->getComponent<PatrolPoint>()), 0);

  PatrolRoute* line = route("B");
  // Beyond an end the last step is repeated outwards: 0 - (10 - 0) = -10. At the other end, now
  // index 3, it is 10 + (10 - 0) = 20.
  EXPECT_EQ(line->InsertPatrolPointAt(0)->position(), Vec3(-10, 0, 0));
  EXPECT_EQ(line->InsertPatrolPointAt(3)->position(), Vec3(20, 0, 0));
  ASSERT_EQ(line->count(), 4);

  line->RemovePatrolPointAt(0);
  line->RemovePatrolPointAt(9);  // out of range: nothing
  // The lookup by name waits for a frame, so the check does not depend on the removal taking
  // effect at once.
  frames(1);
  EXPECT_EQ(line->count(), 3);
  EXPECT_EQ(findObject("B/PatrolPoint0"), nullptr);
}

}  // namespace
