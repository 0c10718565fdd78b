// The autopilot flies real missions headless, by the player's inputs only, and clears them: a sea,
// a ground and two air missions, started directly, through the menus and from the command line.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "engine/prefs.h"
#include "game/damage/SoldierDestroyer.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/MissionCatalogue.h"
#include "game/ui/AllGUI.h"
#include "platform/engine.h"
#include "support/game_fixture.h"
#include "support/run_game.h"
#include "support/worlds.h"

using namespace sf;

namespace {

struct Flight {
  int mission;
  bool throughMenus;
};

// What the mission holds when it starts, by kind, to know which weapons it calls for.
struct Kinds {
  int soldiers = 0, vehicles = 0, aircraft = 0;
  static Kinds of() {
    Kinds k;
    for (Object* e : findAllWithTag("Enemy")) ++(e->getComponent<SoldierDestroyer>() ? k.soldiers : k.vehicles);
    k.aircraft = int(findAllWithTag("AirEnemy").size());
    return k;
  }
};

struct Smoothness {
  int reversals = 0;
  float seconds = 0;
  float spotTurnMax = 0;
  void add(Object& p, float dt) {
    const Vec3 f = p.forward();
    const float heading = std::atan2(f.x, f.z) * kRadToDeg;
    if (have) {
      const float rate = std::remainder(heading - last, 360.0f) / dt;
      if (std::abs(rate) > 20) {
        const int sign = rate > 0 ? 1 : -1;
        if (sign != lastSign && seconds - lastBrisk < 0.3f) ++reversals;
        lastSign = sign;
        lastBrisk = seconds;
      }
      const Vec3 moved = p.position() - lastPos;
      const bool onSpot = std::sqrt(moved.x * moved.x + moved.z * moved.z) / dt < 3;
      spot = onSpot ? spot + std::abs(rate) * dt : 0;
      spotTurnMax = std::max(spotTurnMax, spot);
    }
    have = true, last = heading, lastPos = p.position();
    seconds += dt;
  }

 private:
  bool have = false;
  float last = 0, lastBrisk = -1;
  int lastSign = 0;
  float spot = 0;
  Vec3 lastPos{};
};

class BotFlight : public test::GameFixture, public ::testing::WithParamInterface<Flight> {};

TEST_P(BotFlight, ClearsTheMissionWithTheWeaponsThatSuitItsTargets) {
  const Flight f = GetParam();
  startRealGame();
  AppOptions o;
  o.bot = true;
  if (!f.throughMenus) o.mission = f.mission;
  wireBot(*engine_, o);
  if (f.throughMenus) {
    ASSERT_TRUE(openMission(f.mission));
  } else {
    GlobalEngine::currentScene = f.mission;
    engine_->loadFirstScene("Loading");
  }
  using G = GlobalGameState;
  const size_t i = size_t(f.mission - 1);
  // Eight minutes of game time is plenty; the run's own limit is fifteen.
  AllGUI* gui = nullptr;
  // Smooth flight: how often the turn reverses while turning briskly, and the most it turns on the
  // spot (slower than a walk) in any five seconds.
  Smoothness smooth;
  std::optional<Kinds> kinds;
  for (int frame = 0; frame < 8 * 60 * 60 && !engine_->quitRequested(); ++frame) {
    frames(1);
    Object* root = findObject("UI Root");
    gui = root ? root->getComponent<AllGUI>() : nullptr;
    if (Object* p = findObject("Player"); p && time::delta() > 0) {
      if (!kinds) kinds = Kinds::of();
      smooth.add(*p, time::delta());
    }
    if (f.throughMenus && gui && gui->currentState == AllGUI::GameState::Complete) break;
  }
  EXPECT_LE(smooth.reversals, int(smooth.seconds / 5)) << "the turn twitches back and forth";
  EXPECT_LT(smooth.spotTurnMax, 180) << "it spins on the spot";
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(gui->currentState, AllGUI::GameState::Complete) << "mission " << f.mission;
  if (!f.throughMenus) {
    EXPECT_TRUE(engine_->quitRequested()) << "a run on one mission ends with it";
  }
  EXPECT_EQ(engine_->quitCode(), 0);
  EXPECT_GT(G::myhealth, 0);
  ASSERT_TRUE(kinds.has_value());
  EXPECT_GT(kinds->soldiers + kinds->vehicles + kinds->aircraft, 0) << "a mission with something to fight";
  if (kinds->soldiers || kinds->aircraft) {
    EXPECT_LT(G::c_bulletCount, missions::allowance(int(i) + 1).gun) << "the gun";
  }
  EXPECT_EQ(G::c_missileCount < missions::allowance(int(i) + 1).rockets, kinds->vehicles > 0) << "rockets are for vehicles, guns and ships";
  EXPECT_EQ(G::c_guideMissileCount < missions::allowance(int(i) + 1).missiles, kinds->aircraft > 0) << "guided missiles for aircraft";
}

INSTANTIATE_TEST_SUITE_P(Missions, BotFlight,
                         ::testing::Values(Flight{1, false},   // Sea: boats, warships, a camp ashore
                                           Flight{8, true},    // ArabianCity: convoy, guns, soldiers
                                           Flight{18, true}),  // Sea 1: a carrier's jets (Desert 1's gunships below)
                         [](const auto& info) {
                           return "Mission" + std::to_string(info.param.mission) +
                                  (info.param.throughMenus ? "ThroughTheMenus" : "");
                         });

TEST(BotCommandLine, PrintsOneResultLineAndExitsWithTheOutcome) {
  // The autopilot, and the one with a person's limits on a ground mission (keys only, a reaction
  // time, only what the screen shows): both clear and say so in the same line, after the line with
  // the first hit. The passive pilot only starts the mission, and is shot down.
  const std::string hit = "bot: mission [0-9]+ (first hit after [0-9.]+ s|never hit)\n";
  struct Case {
    std::vector<std::string> pilot;
    const char* mission;
    std::string line;
    int code;
  } cases[] = {
      {{"--bot"}, "19", hit + "bot: mission 19 cleared, [0-9.]+ s game time, rounds gun [0-9]+ rockets 0 guided [1-9][0-9]*, "
                              "health [0-9]+%, ammunition left gun [0-9]+ rockets 500 guided [0-9]+\n", 0},
      {{"--bot", "human"}, "4", hit + "bot: mission 4 cleared, [0-9.]+ s game time, rounds gun [0-9]+ rockets [1-9][0-9]* guided [0-9]+, "
                                      "health [1-9][0-9]*%, ammunition left gun [0-9]+ rockets [0-9]+ guided [0-9]+\n", 0},
      {{"--bot", "passive"}, "3", "bot: mission 3 first hit after [0-9.]+ s\nbot: mission 3 failed, [0-9.]+ s game time, "
                                  "rounds gun 0 rockets 0 guided 0, health 0%, ammunition left gun 1500 rockets 200 guided 50\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pilot.back());
    test::TempDir dir;
    const std::string out = (dir.path() / "out.txt").string();
    const std::string prefs = (dir.path() / "prefs.json").string(), settings = (dir.path() / "settings.json").string();
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), c.pilot.begin(), c.pilot.end());
    const std::string dump = (dir.path() / "dump.json").string();
    args.insert(args.end(), {"--mission", c.mission, "--log-level", "error", "--prefs", prefs, "--settings", settings,
                             "--dump", dump});
    const int code = test::runGame(args, "/dev/null", out);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(code, c.code) << text.str();
    EXPECT_THAT(text.str(), ::testing::MatchesRegex(c.line));
    // The autopilot's keys never pass what a replay records: its attempt is not offered again.
    std::ifstream dumped(dump);
    const auto world = nlohmann::json::parse(dumped, nullptr, false);
    const std::string button = c.code == 0 ? "UI Root/Cleared Panel/Replay" : "UI Root/Failed Panel/Replay";
    bool found = false;
    for (const auto& o : world["objects"])
      if (o["path"] == button) {
        found = true;
        EXPECT_FALSE(o["active"].get<bool>()) << button;
      }
    EXPECT_TRUE(found) << button;
  }
}

TEST(BotCommandLine, KeepsProgressAndSettingsInMemoryAndLeavesThePlayersFoldersAlone) {
  // A player's home with progress of their own: a cleared autopilot run must change none of it.
  test::TempDir dir;
  const auto home = dir.path() / "home";
  Prefs(home / "data/skyfang/prefs.json", nullptr).setInt("MaxLevel", 2);
  const std::vector<std::string> env{"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                     "XDG_CONFIG_HOME=" + (home / "config").string(),
                                     "XDG_PICTURES_DIR=" + (home / "pictures").string(),
                                     "XDG_CACHE_HOME=" + (dir.path() / "cache").string()};
  auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const auto& f : std::filesystem::recursive_directory_iterator(home)) {
      std::ifstream in(f.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      files[std::filesystem::relative(f.path(), home).string()] = f.is_regular_file() ? text.str() : "(folder)";
    }
    return files;
  };
  const auto before = snapshot();
  const std::string out = (dir.path() / "out.txt").string();
  EXPECT_EQ(test::runGame({"--headless", "--bot", "--mission", "1", "--log-level", "error"}, "/dev/null", out, env), 0);
  EXPECT_EQ(snapshot(), before) << "the autopilot wrote into the player's folders";
  // Asked to, it keeps its progress where it is told.
  const auto named = dir.path() / "bot-prefs.json";
  EXPECT_EQ(test::runGame({"--headless", "--bot", "--mission", "1", "--log-level", "error", "--prefs", named.string()},
                          "/dev/null", out, env),
            0);
  EXPECT_EQ(Prefs(named, nullptr).getInt("MaxLevel", 0), 2);
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
