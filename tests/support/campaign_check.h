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
#include "game/damage/DamageManager.h"
#include "game/damage/Destroyer.h"
#include "game/damage/SoldierDestroyer.h"
#include "game/player/MoverMYMissile.h"
#include "game/player/PlayerControl.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/MissionCatalogue.h"
#include "game/state/TvGamePlayManager.h"
#include "game/ui/AllGUI.h"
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

/// A point of the altitude band (at its middle height) from which a shot strikes `e` first: straight
/// above it or 60 out in one of eight directions, the nearest to `prefer` first. False when every one
/// of them is blocked.
inline bool firingPoint(Object* e, Vec3& out, Vec3 prefer = {0, 0, -1e6f}) {
  const float y = (PlayerControl::kMinAltitude + PlayerControl::kMaxAltitude) / 2;
  const Vec3 aim = e->position() + Vec3(0, 1, 0);
  std::vector<Vec3> from{{aim.x, y, aim.z}};
  for (int k = 0; k < 8; ++k) {
    float a = float(k) * 0.785398f;
    from.push_back({aim.x + 60 * std::sin(a), y, aim.z + 60 * std::cos(a)});
  }
  std::stable_sort(from.begin() + 1, from.end(),
                   [&](Vec3 p, Vec3 q) { return distance(p, prefer) < distance(q, prefer); });
  for (Vec3 f : from) {
    RaycastHit hit;
    if (physics::raycast(f, normalize(aim - f), &hit, distance(aim, f) + 10, physics::defaultRaycastLayers(),
                         QueryTriggers::Ignore) &&
        (partOf(hit.object.get(), e) || partOf(hit.bodyObject.get(), e))) {
      out = f;
      return true;
    }
  }
  return false;
}

/// An engine over a data folder (the game's own by default) with `scene` loaded as mission
/// `mission`, its objective panel closed as START MISSION does, after half a second of play. Null
/// (and a failure) on a load error.
inline std::unique_ptr<Engine> openCampaignMission(const std::string& scene, int mission,
                                                   const std::string& dataDir = SKYFANG_DATA_DIR) {
  EngineConfig cfg;
  cfg.dataDir = dataDir;
  cfg.logToStderr = false;
  cfg.logLevel = LogLevel::Debug;
  auto engine = std::make_unique<Engine>(cfg);
  wireHeadlessGame(*engine);
  engine->loadBuildList();
  GlobalEngine::currentScene = mission;
  try {
    engine->loadFirstScene(scene);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    return nullptr;
  }
  engine->runFrame(1.0 / 60);
  if (Object* ui = findObject("UI Root")) ui->sendMessage("objfuntion");
  for (int i = 0; i < 30; ++i) engine->runFrame(1.0 / 60);
  return engine;
}

/// Loads `scene` (an environment scene of the mission catalogue) headless as its level's first
/// mission, closes the objective panel as START MISSION does, lets it run a moment and checks that
/// it is ready to fly: no error line in the log, the player exists, at least one enemy, every enemy
/// registered with the gameplay manager (so the mission clears only when all are gone), and every
/// enemy reachable: inside the flyable area, aircraft in flight inside the altitude band, ground and
/// sea targets below it, on their feet or afloat, and hittable from it. `dataDir` is the game's
/// own data unless a test gives another.
inline void expectCampaignSceneReady(const std::string& scene, const std::string& dataDir = SKYFANG_DATA_DIR) {
  SCOPED_TRACE("scene \"" + scene + "\"");
  const int level = missions::levelIndexOfScene(scene);
  ASSERT_GT(level, 0) << "not an environment scene of the mission catalogue";

  auto engine = openCampaignMission(scene, missions::missionOf(level, 1), dataDir);
  if (!engine) return;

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
      Vec3 from;
      EXPECT_TRUE(firingPoint(e, from)) << "hidden from every point of the band";
    }
  }
}

/// Whether an enemy is still to be destroyed (a wreck waiting for its removal is not).
inline bool stillFighting(const Object* e) {
  if (auto* d = e->getComponent<Destroyer>()) return !d->dead();
  if (auto* d = e->getComponent<SoldierDestroyer>()) return !d->dead();
  if (auto* d = e->getComponentInChildren<DamageManager>()) return !d->deadflag;
  return true;
}

/// What a clearing run spent.
struct ClearRun {
  int rockets = 0, missiles = 0;  // shots fired
  float seconds = 0;              // game time until the mission was cleared
  float health = 0;               // the helicopter's health left
  bool cleared = false;
};

/// Plays `scene` as its level's hard mission (the smallest allowance) with perfect aim: the
/// helicopter goes to a firing point of the altitude band by the nearest enemy and shoots it there
/// with the player's own projectiles, a rocket every 0.25 s at ground and sea targets, a guided
/// missile every 0.8 s at aircraft, counted against the mission's allowance, until the mission is
/// cleared. Enemies shoot back all the while. Checks that it clears within the allowance and
/// before the helicopter is lost, and returns what it took.
inline ClearRun expectCampaignSceneClearable(const std::string& scene, float limitSeconds = 300) {
  SCOPED_TRACE("clearing \"" + scene + "\"");
  ClearRun run;
  const int level = missions::levelIndexOfScene(scene);
  EXPECT_GT(level, 0) << "not an environment scene of the mission catalogue";
  if (level <= 0) return run;
  const int mission = missions::missionOf(level, 3);
  auto engine = openCampaignMission(scene, mission);
  if (!engine) return run;
  Object* player = findObject("Player");
  Object* ui = findObject("UI Root");
  AllGUI* gui = ui ? ui->getComponent<AllGUI>() : nullptr;
  EXPECT_TRUE(player && gui) << "no player or no mission display";
  if (!player || !gui) return run;

  const double dt = 1.0 / 60;
  double nextRocket = 0, nextMissile = 0, t = 0;
  for (; t < limitSeconds && !gui->missionOver(); t += dt) {
    std::vector<Object*> left = findAllWithTag("Enemy");
    const size_t ground = left.size();
    for (Object* o : findAllWithTag("AirEnemy")) left.push_back(o);
    Object* target = nullptr;
    bool air = false;
    for (size_t i = 0; i < left.size(); ++i)
      if (!stillFighting(left[i])) continue;
      else if (!target || distance(left[i]->position(), player->position()) < distance(target->position(), player->position())) {
        target = left[i];
        air = i >= ground;
      }
    if (target) {
      Vec3 from = target->position() + Vec3(0, 60, -60);
      if (air) {
        from.y = std::clamp(target->position().y + 20, PlayerControl::kMinAltitude + 1, PlayerControl::kMaxAltitude - 1);
      } else if (!firingPoint(target, from, player->position())) {
        from = player->position();  // nothing clear this frame: hold and wait for it to move
      }
      const Vec3 aim = target->position() + Vec3(0, air ? 0 : 1, 0);
      player->setPosition(from);
      player->setRotation(lookRotation(aim - from, kUp));
      if (air && t >= nextMissile) {
        Object* m = instantiate("missile_guided", from, lookRotation(aim - from, kUp));
        if (m) m->getComponent<MoverMYMissile>()->Target = target;
        ++run.missiles;
        nextMissile = t + 0.8;
      } else if (!air && t >= nextRocket) {
        instantiate("bullet_minirocket", from, lookRotation(aim - from, kUp));
        ++run.rockets;
        nextRocket = t + 0.25;
      }
    }
    engine->runFrame(dt);
  }
  run.seconds = float(t);
  run.health = GlobalGameState::myhealth;
  // The cleared or failed panel comes up a few seconds after the outcome.
  for (int i = 0; i < 10 * 60 && gui->missionOver() && gui->currentState == AllGUI::GameState::PreState; ++i)
    engine->runFrame(dt);
  run.cleared = gui->currentState == AllGUI::GameState::Complete;
  EXPECT_TRUE(run.cleared) << (gui->missionOver() ? "the mission failed" : "not cleared in time");
  EXPECT_LE(run.rockets, missions::allowance(mission).rockets) << "more rockets than the allowance";
  EXPECT_LE(run.missiles, missions::allowance(mission).missiles)
      << "more guided missiles than the allowance";
  return run;
}

}  // namespace sf::test
