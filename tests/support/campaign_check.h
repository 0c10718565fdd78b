// Whether a campaign scene is ready to be flown as a mission: it loads without an error line, has
// the player, and every enemy counts toward the clear and can be reached from the helicopter's
// altitude band. Shared by the tests of every environment scene.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/player/PlayerControl.h"
#include "game/state/GlobalEngine.h"
#include "game/state/MissionCatalogue.h"
#include "game/state/TvGamePlayManager.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "support/game_world.h"

namespace sf::test {

/// The ground under the flight: the x/z rectangles of the scene's terrains and seas.
struct FlyableArea {
  struct Rect {
    float x0, z0, x1, z1;
  };
  std::vector<Rect> rects;
  /// Enemies stay this far inside the edge, so the helicopter can turn on them over ground.
  static constexpr float kMargin = 30;

  static FlyableArea ofScene() {
    FlyableArea a;
    for (Terrain* t : findAllOfType<Terrain>()) {
      Vec3 c = t->object().position();  // the terrain's corner
      a.rects.push_back({c.x, c.z, c.x + t->size, c.z + t->size});
    }
    for (Water* w : findAllOfType<Water>()) {
      Vec3 c = w->object().position();  // the sea's centre
      a.rects.push_back({c.x - w->size / 2, c.z - w->size / 2, c.x + w->size / 2, c.z + w->size / 2});
    }
    return a;
  }
  bool contains(Vec3 p) const {
    return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
      return p.x >= r.x0 + kMargin && p.x <= r.x1 - kMargin && p.z >= r.z0 + kMargin && p.z <= r.z1 - kMargin;
    });
  }
};

/// Whether `o` is `root` or one of its descendants.
inline bool partOf(const Object* o, const Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

/// Whether something other than `self` lies within `depth` below it (a deck, the ground).
inline bool standsOnSomething(Object* self, float depth = 4) {
  for (const RaycastHit& h : physics::raycastAll(self->position() + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), depth + 0.5f,
                                                 physics::defaultRaycastLayers(), QueryTriggers::Ignore))
    if (!partOf(h.object.get(), self)) return true;
  return false;
}

/// Whether a shot from somewhere in the altitude band strikes `e` first: from straight above and
/// from eight directions round it, 60 out, at the band's middle height.
inline bool hittableFromTheBand(Object* e) {
  const float y = (PlayerControl::kMinAltitude + PlayerControl::kMaxAltitude) / 2;
  const Vec3 aim = e->position() + Vec3(0, 1, 0);
  std::vector<Vec3> from{{aim.x, y, aim.z}};
  for (int k = 0; k < 8; ++k) {
    float a = float(k) * 0.785398f;
    from.push_back({aim.x + 60 * std::sin(a), y, aim.z + 60 * std::cos(a)});
  }
  for (Vec3 f : from) {
    RaycastHit hit;
    if (physics::raycast(f, normalize(aim - f), &hit, distance(aim, f) + 10, physics::defaultRaycastLayers(),
                        QueryTriggers::Ignore) &&
        (partOf(hit.object.get(), e) || partOf(hit.bodyObject.get(), e)))
      return true;
  }
  return false;
}

/// Loads `scene` (an environment scene of the mission catalogue) headless as its level's first
/// mission, closes the objective panel as START MISSION does, lets it run a moment and checks that
/// it is ready to fly: no error line in the log, the player exists, at least one enemy, every enemy
/// registered with the gameplay manager (so the mission clears only when all are gone), and every
/// enemy reachable: inside the flyable area, aircraft in flight inside the altitude band, ground and
/// sea targets below it, on their feet or afloat, and hittable from it.
inline void expectCampaignSceneReady(const std::string& scene) {
  SCOPED_TRACE("scene \"" + scene + "\"");
  const int level = missions::levelIndexOfScene(scene);
  ASSERT_GT(level, 0) << "not an environment scene of the mission catalogue";

  EngineConfig cfg;
  cfg.dataDir = SKYFANG_DATA_DIR;
  cfg.logToStderr = false;
  cfg.logLevel = LogLevel::Debug;
  auto engine = std::make_unique<Engine>(cfg);
  wireHeadlessGame(*engine);
  engine->loadBuildList();
  GlobalEngine::currentScene = missions::missionOf(level, 1);
  engine->loadFirstScene(scene);
  engine->runFrame(1.0 / 60);
  if (Object* ui = findObject("UI Root")) ui->sendMessage("objfuntion");
  for (int i = 0; i < 30; ++i) engine->runFrame(1.0 / 60);

  for (const LogLine& l : engine->logger().lines())
    EXPECT_LT(l.level, LogLevel::Error) << "error in the log: " << l.text;
  EXPECT_NE(findObject("Player"), nullptr) << "no player";

  std::vector<Object*> enemies = findAllWithTag("Enemy");
  const size_t ground = enemies.size();
  for (Object* o : findAllWithTag("AirEnemy")) enemies.push_back(o);
  EXPECT_FALSE(enemies.empty()) << "no enemy";

  Object* gc = findWithTag("GameController");
  TvGamePlayManager* manager = gc ? gc->getComponent<TvGamePlayManager>() : nullptr;
  ASSERT_NE(manager, nullptr) << "no gameplay manager";
  EXPECT_GE(manager->enemyCount(), 1) << "no enemy registered";
  EXPECT_EQ(manager->enemyCount(), int(enemies.size()))
      << "registered enemies and enemies in the scene differ: one without a damage relay never counts";

  const FlyableArea area = FlyableArea::ofScene();
  EXPECT_FALSE(area.rects.empty()) << "no terrain or sea to fly over";
  for (size_t i = 0; i < enemies.size(); ++i) {
    Object* e = enemies[i];
    const Vec3 p = e->position();
    SCOPED_TRACE(e->path() + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                 std::to_string(p.z) + ")");
    EXPECT_TRUE(area.contains(p)) << "outside the flyable area";
    const bool flying = i >= ground && !standsOnSomething(e);
    if (flying) {
      EXPECT_GT(p.y, PlayerControl::kMinAltitude) << "flies below the helicopter's band";
      EXPECT_LT(p.y, PlayerControl::kMaxAltitude) << "flies above the helicopter's band";
    } else {
      EXPECT_LT(p.y, PlayerControl::kMinAltitude) << "a ground target as high as the band";
      EXPECT_GT(p.y, -3.0f) << "sunk below the surface";
      EXPECT_TRUE(hittableFromTheBand(e)) << "hidden from every point of the band";
    }
  }
}

}  // namespace sf::test
