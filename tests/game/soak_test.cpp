// The campaign soak driving the real menus: a clear goes on by NEXT or through the level select, a
// failure and a stuck flight are retried and counted, a mission failed too often is left, a locked
// level stops it with one line, and
// the executable's soak leaves the player's own progress and settings alone.
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/soak.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "support/game_fixture.h"
#include "support/run_game.h"

using namespace sf;

namespace {

class Soak : public test::GameFixture {
 protected:
  // What the test does to each attempt in the air, by mission and attempt (0 the first).
  enum class Flight { Clear, Fail, Idle };
  std::function<Flight(int mission, int attempt)> flight = [](int, int) { return Flight::Clear; };

  void play(CampaignPlan plan, int maxLevel) {
    startRealGame(prefsFile_);
    if (maxLevel > 1) prefs::setInt("MaxLevel", maxLevel);
    SoakHands h = soakHands(*engine_);
    h.report = [this](const std::string& line) { report_.push_back(line); };
    h.finish = [this](int code) { exitCode_ = code; };
    auto r = std::make_unique<CampaignRunner>(plan, std::move(h));
    runner_ = r.get();
    engine_->addModule(std::move(r));
    engine_->loadFirstScene("0");
    int attempt = 0, lastMission = plan.first;
    bool acted = false;
    for (int i = 0; i < 40000 && !runner_->done(); ++i) {
      frames(1);
      if (runner_->mission() != lastMission) {
        lastMission = runner_->mission();
        attempt = 0;
        acted = false;
      }
      // In the air once the objective panel has gone and the clock runs.
      const bool inAir = runner_->step() == CampaignRunner::Step::Flying && time::scale() > 0;
      if (!inAir) {
        if (acted) ++attempt;  // the next time in the air is the next attempt
        acted = false;
        continue;
      }
      acted = true;
      switch (flight(runner_->mission(), attempt)) {
        case Flight::Clear:  // the test's stand-in for the pilot: every enemy goes
          for (const char* tag : {"Enemy", "AirEnemy"})
            for (Object* o : findAllWithTag(tag)) destroy(o);
          break;
        case Flight::Fail:
          findObject("UI Root")->sendMessage("MissionFail");
          break;
        case Flight::Idle:
          break;
      }
    }
    ASSERT_TRUE(runner_->done());
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::string& l : report_) std::printf("  %s\n", l.c_str());
    GameFixture::TearDown();
  }
  int reported(const std::string& text) const {
    int n = 0;
    for (const std::string& l : report_) n += l.find(text) != std::string::npos;
    return n;
  }

  std::vector<std::string> report_;
  int exitCode_ = -1;
  CampaignRunner* runner_ = nullptr;
};

TEST_F(Soak, ClearsByNextAndTheLevelSelectAndRetriesWhatFails) {
  // Mission 2 fails once, then hangs in the air past its limit, then clears; 3 goes on to 4
  // through the main menu and the level select, which the clear of 3 has opened.
  flight = [](int m, int attempt) {
    if (m != 2) return Flight::Clear;
    return attempt == 0 ? Flight::Fail : attempt == 1 ? Flight::Idle : Flight::Clear;
  };
  CampaignPlan plan;
  plan.first = 2;
  plan.last = 4;
  plan.missionSeconds = 4;
  play(plan, 1);
  EXPECT_TRUE(runner_->succeeded()) << runner_->failure();
  EXPECT_EQ(exitCode_, 0);
  EXPECT_EQ(runner_->missionsCleared(), 3);
  ASSERT_EQ(runner_->retries().size(), 1u);
  EXPECT_EQ(runner_->retries()[0], 2);
  EXPECT_EQ(reported("mission 2 (Sea, medium) failed"), 1);
  EXPECT_EQ(reported("mission 2 (Sea, medium) stuck"), 1);
  EXPECT_EQ(reported("mission 4 (Desert, easy) cleared"), 1);
  // Memory at the start and the end of every attempt.
  EXPECT_EQ(reported(" start: rss "), 5);
  EXPECT_EQ(reported("; end: rss "), 5);
  EXPECT_EQ(prefs::getInt("MaxLevel", 0), 5);
  EXPECT_EQ(sceneName(), "main menu");
}

TEST_F(Soak, AMissionThatKeepsFailingIsLeftAndTheSoakGoesOnButFails) {
  flight = [](int m, int) { return m == 1 ? Flight::Fail : Flight::Clear; };
  CampaignPlan plan;
  plan.last = 2;
  plan.maxRetries = 1;
  play(plan, 1);
  EXPECT_FALSE(runner_->succeeded());
  EXPECT_EQ(exitCode_, 1);
  EXPECT_TRUE(runner_->failure().empty()) << runner_->failure();
  EXPECT_EQ(runner_->missionsSkipped(), 1);
  EXPECT_EQ(runner_->missionsCleared(), 1);
  EXPECT_EQ(runner_->retries()[0], 2);
  EXPECT_EQ(reported("mission 1 (Sea, easy): not cleared in 2 tries"), 1);
  EXPECT_EQ(reported("mission 2 (Sea, medium) cleared"), 1);
  EXPECT_EQ(prefs::getInt("MaxLevel", 0), 3);
}

TEST_F(Soak, AfterTheLastMissionTheNextPanelOnlyLeadsBackAndThePassesRepeat) {
  CampaignPlan plan;
  plan.first = plan.last = 30;
  plan.passes = 2;
  play(plan, 30);
  EXPECT_TRUE(runner_->succeeded()) << runner_->failure();
  EXPECT_EQ(runner_->missionsCleared(), 2);
  EXPECT_EQ(reported("soak 2/2 mission 30 (DarkOcean 1, hard) cleared"), 1);
  EXPECT_EQ(reported("soak: resident memory first "), 1);
}

TEST_F(Soak, ALockedLevelStopsTheSoakWithOneLine) {
  CampaignPlan plan;
  plan.first = plan.last = 4;
  plan.waitFrames = 300;
  play(plan, 1);
  EXPECT_FALSE(runner_->succeeded());
  EXPECT_EQ(exitCode_, 1);
  EXPECT_NE(runner_->failure().find("level 2 panel"), std::string::npos) << runner_->failure();
  EXPECT_EQ(reported(": error: "), 1);
  EXPECT_EQ(runner_->missionsCleared(), 0);
  EXPECT_FALSE(prefs::hasKey("MaxLevel"));
}

TEST(SoakRun, PlaysOnProgressOfItsOwnAndLeavesThePlayersFilesAlone) {
  test::TempDir home;
  const auto prefs = home.path() / "skyfang" / "prefs.json";
  std::filesystem::create_directories(prefs.parent_path());
  const std::string players = R"({"MaxLevel": 30, "ClearedLevels": 10, "Sound": 1})";
  std::ofstream(prefs) << players;
  const char* keep[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME"};
  std::string saved[2];
  for (int i = 0; i < 2; ++i) {
    if (const char* v = std::getenv(keep[i])) saved[i] = v;
    setenv(keep[i], home.path().c_str(), 1);
  }
  const auto dump = home.path() / "dump.json";
  const int code = test::runGame({"--headless", "--soak", "1", "--frames", "360", "--dump", dump.string()});
  for (int i = 0; i < 2; ++i) saved[i].empty() ? unsetenv(keep[i]) : setenv(keep[i], saved[i].c_str(), 1);
  EXPECT_EQ(code, 0);
  std::ifstream in(dump);
  const auto j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(j.is_object());
  EXPECT_FALSE(j["prefs"].contains("MaxLevel")) << "the soak started from the player's progress: " << j["prefs"].dump();
  EXPECT_EQ(j["scene"], "Sea") << "six seconds reach the first mission";
  std::ifstream back(prefs);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), players);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "skyfang" / "settings.json"));
}

}  // namespace
