// Difficulty in data: the file's faults, its values reaching the enemies, hard's reserve enemies in
// the clear, a player who waits being found, and guns leading a player who flies straight.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/damage/Damage.h"
#include "game/enemies/PatrolMoveController.h"
#include "game/enemies/Reinforcement.h"
#include "game/enemies/ShootBullet.h"
#include "game/enemies/TruckBehaviours.h"
#include "game/enemies/enemy_aim.h"
#include "game/state/Difficulty.h"
#include "support/campaign_check.h"
#include "support/worlds.h"

namespace {

using namespace sf;

std::string gameFile(const std::string& rel) {
  std::ifstream in(std::string(SKYFANG_DATA_DIR) + "/" + rel);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DifficultyFile, TheGamesOwnFileReadsWithoutAFaultAndHardIsHarderThanEasyInEveryLevel) {
  difficulty::Table t;
  EXPECT_TRUE(difficulty::parse(gameFile("difficulty.json"), "difficulty.json", t).empty());
  for (size_t l = 0; l < t.levels.size(); ++l) {
    SCOPED_TRACE(missions::level(int(l) + 1).scene);
    const difficulty::Values &easy = t.levels[l][0], &hard = t.levels[l][2];
    EXPECT_GT(easy.searchAfterSeconds, 0) << "a player who waits is looked for on easy too";
    EXPECT_LE(hard.spread, easy.spread);
    EXPECT_GE(hard.lead, easy.lead);
    EXPECT_GE(hard.fireRate, easy.fireRate);
    EXPECT_LE(hard.reactionSeconds, easy.reactionSeconds);
    EXPECT_GT(t.levels[l][1].lead, 0) << "medium leads a moving player";
    EXPECT_GT(hard.lead, 0) << "and hard";
  }
}

TEST(DifficultyFile, EachFaultIsOneLineNamingTheFileAndThePlaceAndABadFileChangesNothing) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> faults;  // in order, each after "d.json: "
  };
  const Case cases[] = {
      {"a syntax error", R"({"defaults": {"easy": {"lead": 0.5,}}})", {"top: parse error at line 1, column"}},
      {"not an object", "[1, 2]", {"top: must be an object"}},
      {"an unknown value, a wrong type and one out of range in one load",
       R"({"defaults": {"hard": {"leed": 1, "reinforcements": 1.5, "lead": 2}}})",
       {"defaults.hard.lead: must lie in 0..1, got 2", "defaults.hard.leed: is not a difficulty value",
        "defaults.hard.reinforcements: must be a whole number"}},
      {"an unknown level and difficulty", R"({"levels": {"Moon": {}, "Sea": {"insane": {}}}})",
       {"levels.Moon: is not the scene of a level", "levels.Sea.insane: is not a difficulty"}},
      {"an unknown key", R"({"default": {}})", {"default: is not a key of this file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    difficulty::Table t;
    t.levels[0][2].bulletDamage = 99;  // stands for what was there before
    const auto faults = difficulty::parse(c.text, "d.json", t);
    ASSERT_EQ(faults.size(), c.faults.size());
    for (size_t i = 0; i < faults.size(); ++i) {
      EXPECT_EQ(faults[i].rfind("d.json: " + c.faults[i], 0), 0u) << faults[i];
      EXPECT_EQ(faults[i].find('\n'), std::string::npos);
    }
    EXPECT_EQ(t.levels[0][2].bulletDamage, 99) << "a file with a fault is not used";
  }
  // A level takes the defaults and changes only what it lists.
  difficulty::Table t;
  ASSERT_TRUE(difficulty::parse(R"({"defaults": {"hard": {"lead": 0.5, "bulletDamage": 30}},
                                    "levels": {"Desert": {"hard": {"bulletDamage": 12}}}})",
                                "d.json", t)
                  .empty());
  EXPECT_EQ(t.levels[1][2].bulletDamage, 12);
  EXPECT_FLOAT_EQ(t.levels[1][2].lead, 0.5f);
  EXPECT_EQ(t.levels[0][2].bulletDamage, 30);
  EXPECT_EQ(t.levels[0][0].bulletDamage, difficulty::Values{}.bulletDamage) << "unlisted: today's game";
}

// A bad file in a data folder: its faults are logged and every mission plays as it did before.
TEST(DifficultyFile, ABadFileInTheDataFolderLeavesTodaysGame) {
  test::TempDir dir;
  for (const char* f : {"build.json", "physics.json", "touch_bindings.json"}) dir.write(f, gameFile(f));
  dir.write("difficulty.json", R"({"defaults": {"hard": {"bulletDamage": -3}}})");
  EngineConfig cfg;
  cfg.dataDir = dir.path();
  cfg.logToStderr = false;
  Engine e(cfg);
  test::wireHeadlessGame(e);
  int faults = 0;
  for (const LogLine& l : e.logger().lines())
    if (l.level == LogLevel::Error && l.text.find("difficulty.json: defaults.hard.bulletDamage: must lie in") != std::string::npos)
      ++faults;
  EXPECT_EQ(faults, 1);
  GlobalEngine::currentScene = 3;
  EXPECT_EQ(difficulty::current().bulletDamage, difficulty::Values{}.bulletDamage);
}

// Hard's values reach the enemies: its damage per hit on the helicopter, its guns' reach, its
// enemies' health; and its reserve enemies are counted, so the mission clears only without them.
TEST(Difficulty, HardsValuesReachTheEnemiesAndItsReservesCountInTheClear) {
  const char* scene = "Desert";
  int easyCount = 0;
  for (int mission : {4, 6}) {
    SCOPED_TRACE(mission);
    auto engine = test::openCampaignMission(scene, mission);
    ASSERT_NE(engine, nullptr);
    const difficulty::Values& d = difficulty::of(mission);
    const float before = GlobalGameState::myhealth;
    instantiate("bullet_enemy", findObject("Player")->position() + Vec3(0, 0, -3), Quat(1, 0, 0, 0));
    for (int i = 0; i < 10 && GlobalGameState::myhealth == before; ++i) engine->runFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(GlobalGameState::myhealth, before - float(d.bulletDamage)) << "the difficulty's damage per hit";
    auto* gun = findObject("Turret 1/Turret/Muzzle")->getComponent<ShootBullet>();
    EXPECT_FLOAT_EQ(gun->range(), GlobalGameState::S_DESTROYRANGE * d.noticeRange);
    TvGamePlayManager* m = TvGamePlayManager::find();
    int reserves = 0;
    for (Reinforcement* r : findAllOfType<Reinforcement>()) reserves += r->joins();
    EXPECT_EQ(reserves, d.reinforcements) << "every reserve of its order or less takes part";
    if (mission == 4) {
      easyCount = m->enemyCount();
      continue;
    }
    ASSERT_GT(d.reinforcements, 0) << "hard adds enemies";
    EXPECT_EQ(m->enemyCount(), easyCount + reserves) << "the reserves are counted with the rest";
    // Everything but the reserves gone: not cleared yet; then the reserves: cleared.
    for (Object* o : findAllWithTag("Enemy"))
      if (!o->getComponent<Reinforcement>()) destroy(o);
    for (int i = 0; i < 200; ++i) engine->runFrame(1.0 / 60);
    EXPECT_EQ(m->enemyCount(), reserves);
    EXPECT_FALSE(findObject("UI Root")->getComponent<AllGUI>()->missionOver());
    for (Object* o : findAllWithTag("Enemy")) destroy(o);
    for (int i = 0; i < 20; ++i) engine->runFrame(1.0 / 60);
    EXPECT_TRUE(findObject("UI Root")->getComponent<AllGUI>()->missionOver()) << "cleared without them";
  }
}

// Hits per 100 shots of one of a level's own guns at the helicopter flying straight past it at a
// constant speed, on one difficulty. Every other enemy is put away, so each hit is the gun's; the
// gun's owner holds still, so the passes are the same on every difficulty. -1 when the level has
// no gun that fires bullets.
struct Duel {
  int shots = 0, hits = 0;
  double per100() const { return shots ? 100.0 * hits / shots : -1; }
};

Duel straightFlyerDuel(int mission, float speed, int passes) {
  Duel out;
  const std::string scene(missions::levelRow(mission).scene);
  auto engine = test::openCampaignMission(scene, mission);
  if (!engine) return out;
  ShootBullet* gun = nullptr;
  for (ShootBullet* g : findAllOfType<ShootBullet>())
    if (!gun && damage::enemyShotOf(g->bullet + "(Clone)") == damage::EnemyShot::Bullet) gun = g;
  if (!gun) return out;
  Object& owner = enemy::ownerOf(gun->object());
  for (const char* tag : {"Enemy", "AirEnemy"})
    for (Object* o : findAllWithTag(tag))
      if (o != &owner) o->setActive(false);
  for (PatrolMoveController* m : owner.getComponentsInChildren<PatrolMoveController>()) m->setEnabled(false);
  Object* heli = findObject("Player");
  auto* body = heli ? heli->getComponent<Rigidbody>() : nullptr;
  if (!body) return out;
  body->useGravity = false;
  const Vec3 g = gun->object().position();
  const float damage = float(difficulty::of(mission).bulletDamage);
  const float full = GlobalGameState::myhealth;
  const std::string round = gun->bullet + "(Clone)";
  std::vector<Ref<Object>> seen;
  // Past the gun 60 units off and 25 above it, from 120 units before it to 120 after.
  const Vec3 from = g + Vec3(-120, 25, 60), dir(1, 0, 0);
  const float dt = time::stepLength();
  for (int pass = 0; pass < passes; ++pass) {
    heli->setPosition(from);
    body->setVelocity(dir * speed);
    engine->runFrame(dt);  // the teleport takes effect in this step
    for (float x = 0; x < 240; x += speed * dt) {
      body->setVelocity(dir * speed);
      const float before = GlobalGameState::myhealth;
      engine->runFrame(dt);
      std::erase_if(seen, [](const Ref<Object>& r) { return !r; });
      for (Object* b : findAllWithTag("bullet"))
        if (b->name() == round && std::none_of(seen.begin(), seen.end(), [&](const Ref<Object>& r) { return r.get() == b; })) {
          seen.emplace_back(b);
          ++out.shots;
        }
      out.hits += int(std::lround((before - GlobalGameState::myhealth) / damage));
      GlobalGameState::myhealth = full;  // the duel measures aim: the helicopter never goes down
    }
  }
  return out;
}

// A gun that leads hits a helicopter flying straight at a steady speed more often: on hard than
// on easy, in every level that has one. Prints the table of hits per 100 shots.
TEST(Difficulty, HardsGunsHitAHelicopterFlyingStraightMoreOftenThanEasys) {
  for (float speed : {20.0f}) {
    for (int level = 1; level <= missions::levelCount(); ++level) {
      SCOPED_TRACE("level " + std::to_string(level) + " at " + std::to_string(speed));
      const Duel easy = straightFlyerDuel(missions::missionOf(level, 1), speed, 5);
      if (easy.shots == 0) continue;  // no gun in this level
      const Duel hard = straightFlyerDuel(missions::missionOf(level, 3), speed, 5);
      std::printf("straight flyer at %.0f u/s, level %d (%s): easy %d of %d shots hit (%.1f per 100), hard %d of %d (%.1f)\n",
                  speed, level, std::string(missions::level(level).scene).c_str(), easy.hits, easy.shots,
                  easy.per100(), hard.hits, hard.shots, hard.per100());
      EXPECT_GE(easy.shots, 40);
      EXPECT_GE(hard.shots, 40);
      // A clear difference, not noise: at least twice as often, and four more hits in every hundred.
      EXPECT_GT(hard.per100(), std::max(2 * easy.per100(), easy.per100() + 4)) << "hard's lead must tell";
    }
  }
}

// The Desert's start lies beyond the dunes that ring the enemies' hardpan: a player who waits there
// is found by vehicles that cross the dunes, on the ground all the way, and is shot down on every
// difficulty, soonest on hard.
TEST(Difficulty, DesertVehiclesCrossTheDunesToShootDownAPlayerWhoWaits) {
  double down[3] = {-1, -1, -1};
  for (int d = 1; d <= 3; ++d) {
    const int mission = missions::missionOf(2, d);
    SCOPED_TRACE("mission " + std::to_string(mission));
    auto engine = test::openCampaignMission("Desert", mission);
    ASSERT_NE(engine, nullptr);
    struct Watched {
      Ref<Object> vehicle;
      float startY = 0, climbed = 0, worstBelowGround = 0;
    };
    std::vector<Watched> vehicles;
    for (TruckBehaviours* t : findAllOfType<TruckBehaviours>())
      vehicles.push_back({Ref<Object>(&t->object()), t->object().position().y});
    ASSERT_FALSE(vehicles.empty());
    for (int i = 0; i < 300 * 60 && down[d - 1] < 0; ++i) {
      engine->runFrame(1.0 / 60);
      if (GlobalGameState::myhealth <= 0) down[d - 1] = i / 60.0;
      if (i % 30) continue;
      for (Watched& w : vehicles) {
        Object* v = w.vehicle.get();
        if (!v) continue;
        w.climbed = std::max(w.climbed, v->position().y - w.startY);
        RaycastHit h;
        if (physics::raycast(v->position() + Vec3(0, 100, 0), -kUp, &h, 200) && h.tag == "Terrain")
          w.worstBelowGround = std::max(w.worstBelowGround, h.point.y - v->position().y);
      }
    }
    EXPECT_GE(down[d - 1], 0) << "a waiting player survives 300 s";
    int climbers = 0;
    for (const Watched& w : vehicles) {
      climbers += w.climbed > 5;
      EXPECT_LT(w.worstBelowGround, 0.5f) << "a vehicle sank into the dunes";
    }
    EXPECT_GE(climbers, 1) << "no vehicle left the hardpan";
  }
  EXPECT_LT(down[2], down[0]) << "hard shoots a waiting player down sooner than easy";
}

// No mission can be waited out: a helicopter left hovering at the start is hit within 60 s of play
// on every difficulty of every level, and hurt sooner on hard than on easy (shot down sooner, or
// with less health left after the minute).
// One test per level, so the ten can run side by side.
class WaitingPlayer : public ::testing::TestWithParam<int> {};

TEST_P(WaitingPlayer, IsHitWithinAMinuteAndSoonerHurtOnHard) {
  const int level = GetParam();
  double score[3] = {};  // seconds to be shot down, or 60 + the health left of 1000 / 1000
  for (int d = 1; d <= 3; ++d) {
    const int mission = missions::missionOf(level, d);
    SCOPED_TRACE("mission " + std::to_string(mission));
    auto engine = test::openCampaignMission(missions::level(level).scene, mission);
    ASSERT_NE(engine, nullptr);
    const float full = GlobalGameState::myhealth;
    double firstHit = -1, down = -1;
    for (int i = 0; i < 60 * 60 && down < 0; ++i) {
      engine->runFrame(1.0 / 60);
      if (firstHit < 0 && GlobalGameState::myhealth < full) firstHit = i / 60.0;
      if (GlobalGameState::myhealth <= 0) down = i / 60.0;
    }
    EXPECT_GE(firstHit, 0) << "not hit in 60 s";
    score[d - 1] = down >= 0 ? down : 60 + GlobalGameState::myhealth / 1000;
  }
  EXPECT_LT(score[2], score[0]) << "level " << level << ": hard hurts a waiting player sooner than easy";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, WaitingPlayer, ::testing::Range(1, missions::levelCount() + 1),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

}  // namespace
