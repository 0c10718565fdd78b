// Game state: the mission catalogue through the loading scene, allowances, and the state components.
#include "engine/scene.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/LevelButtonClicker.h"
#include "game/state/MissionCatalogue.h"
#include "platform/ads.h"
#include "platform/gui.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

// Takes mission numbers from GlobalEngine::currentScene through the Loading scene into a playable
// scene, checks the ammunition and level arithmetic, and runs state components in small scenes
// built from JSON. The MissionFlow tests play the game's own scenes, while the StateComponents
// tests write theirs into the data folder before the engine loads them. Much of the state is
// static and outlives a scene, so tests set the values they depend on before the code under test
// reads them.
class MissionFlow : public test::GameFixture {};

TEST_F(MissionFlow, EveryMissionNumberLoadsItsSceneAndShowsItsObjective) {
  const char* scenes[10] = {"Sea", "Desert", "ArabianCity", "Snow", "DarkOcean",
                            "Sea 1", "Desert 1", "Sea 2", "Snow 1", "DarkOcean 1"};
  startRealGame();
  for (int m = 1; m <= 30; ++m) {
    GlobalEngine::currentScene = m;
    loadScene("Loading");
    // The first frame enters Loading and fills in the objective, and the second, below, already
    // moves on to the mission, so the text must be read between the two.
    frames(1);
    ASSERT_EQ(sceneName(), "Loading");
    auto* text = findObject("UI Root/Objective")->getComponent<UiText>();
    EXPECT_EQ(text->text, missions::displayObjective(missions::levelRow(m).objective)) << "mission " << m;
    EXPECT_EQ(text->text.find("/n"), std::string::npos) << "a line break, not the two characters it is written as";
    frames(1);
    // Three missions share a scene: 1 to 3 give index 0 (Sea), 4 gives 1 (Desert), and 30 gives 29
    // / 3 = 9 (DarkOcean 1).
    EXPECT_EQ(sceneName(), scenes[(m - 1) / 3]) << "mission " << m;
  }
  // The catalogue keeps the raw text; only displayObjective turns the two characters into a line
  // break.
  EXPECT_NE(missions::level(1).objective.find("Sea/n Destroy"), std::string::npos) << "the slash and n stay two characters";
  EXPECT_EQ(missions::level(1).objective.find('\n'), std::string::npos);
}

TEST_F(MissionFlow, AMissionNumberOutsideTheCampaignReturnsToTheMainMenu) {
  startRealGame();
  // The nearest numbers on either side of the valid range.
  for (int m : {0, 31}) {
    GlobalEngine::currentScene = m;
    loadScene("Loading");
    frames(3);
    EXPECT_EQ(sceneName(), "main menu") << m;
  }
  EXPECT_EQ(logCount("is not 1..30; loading the main menu"), 2);
}

TEST(Allowances, TablesAndLevelArithmetic) {
  struct Case {
    // Level is (mission - 1) / 3 + 1 and difficulty is (mission - 1) % 3 + 1, so 29 gives level
    // 10, difficulty 2. missionOf is the inverse: 9 * 3 + 2 = 29.
    int mission, bullets, rockets, guided, level, difficulty;
  } cases[] = {{1, 1500, 500, 100, 1, 1}, {2, 1500, 300, 50, 1, 2}, {3, 1500, 200, 50, 1, 3},
               {4, 1500, 500, 100, 2, 1}, {29, 1500, 300, 50, 10, 2}, {30, 1500, 200, 50, 10, 3}};
  for (const Case& c : cases) {
    GlobalGameState::loadAllowance(c.mission);
    EXPECT_EQ(GlobalGameState::c_bulletCount, c.bullets) << c.mission;
    EXPECT_EQ(GlobalGameState::c_missileCount, c.rockets) << c.mission;
    EXPECT_EQ(GlobalGameState::c_guideMissileCount, c.guided) << c.mission;
    EXPECT_EQ(missions::levelOf(c.mission), c.level);
    EXPECT_EQ(missions::difficultyOf(c.mission), c.difficulty);
    EXPECT_EQ(missions::missionOf(c.level, c.difficulty), c.mission);
  }
  // No row above yields 7, so a load that wrote anything for a bad mission number would show.
  GlobalGameState::c_bulletCount = 7;
  GlobalGameState::loadAllowance(0);
  GlobalGameState::loadAllowance(31);
  EXPECT_EQ(GlobalGameState::c_bulletCount, 7) << "no allowance outside 1..30";
  // The index counts from 1, which leaves 0 free to mean that no scene has the name.
  EXPECT_EQ(missions::levelIndexOfScene("Sea 1"), 6);
  EXPECT_EQ(missions::levelIndexOfScene("sea 1"), 0) << "names compare exactly";
  EXPECT_EQ(missions::levelIndexOfScene("Sea1"), 0);
}

class StateComponents : public test::GameFixture {};

TEST_F(StateComponents, MissingReferencesLogTheirLinesAndTheMissionStillStartsAtFullHealth) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "State", "components": [{"type": "GlobalGameState",
    "fields": {"_healthbarBG": "healthbar_bg", "_healthbarHat": "healthbar_fill"}}]}]})");
  startGame();
  // Stale values are planted in the statics, so full health and the texture checked below can only
  // come from the component starting up.
  GlobalGameState::myhealth = 12;
  GlobalGameState::healthbarBG = nullptr;
  engine_->loadFirstScene("A");
  frames(3);
  // Exactly one line after three frames: the missing reference is reported once, not on every
  // frame.
  EXPECT_EQ(logCount("TouchController not assigned!"), 1);
  EXPECT_EQ(logCount("Camera not assigned!"), 1);
  EXPECT_EQ(GlobalGameState::myhealth, 1000);
  ASSERT_TRUE(GlobalGameState::healthbarBG);
  EXPECT_EQ(GlobalGameState::healthbarBG->name, "healthbar_bg");
}

TEST_F(StateComponents, LockImagesHideUpToTheLastClearedLevelAndOnlyWhereTheyExist) {
  std::string images;
  for (int i = 0; i < 10; ++i) images += std::string(i ? "," : "") + "{\"name\": \"lock" + std::to_string(i) + "\"}";
  data_.write("scenes/A.json", R"({"objects": [)" + images + R"(, {"name": "Locks", "components": [{"type": "level_lock_unlock",
    "fields": {"Image": ["@lock0", "@lock1", "@lock2", "@lock3", "@lock4", "@lock5", "@lock6", "@lock7", "@lock8", "@lock9"]}}]}]})");
  startGame();
  struct Case {
    // The hidden count is cleared - 1, held within 0..9: 4 hides three images, and 40 stops at
    // nine because the list ends there. -1 stands for a player with no stored progress.
    int cleared, hidden;
  } cases[] = {{-1, 0}, {1, 0}, {4, 3}, {10, 9}, {40, 9}};
  for (const Case& c : cases) {
    // The key stays absent for -1. That case has to come first, since a stored value remains for
    // the cases after it.
    if (c.cleared >= 0) prefs::setInt("ClearedLevels", c.cleared);
    engine_->scenes().loadNow("A");
    int hidden = 0;
    // A hidden image is one findObject no longer returns. No frame runs after loadNow, so the
    // hiding has to happen during the load itself.
    for (int i = 0; i < 10; ++i) hidden += findObject("lock" + std::to_string(i)) ? 0 : 1;
    EXPECT_EQ(hidden, c.hidden) << "ClearedLevels " << c.cleared;
    EXPECT_NE(findObject("lock0"), nullptr) << "entry 0 is never touched";
    EXPECT_TRUE(ads::bannerVisible());
  }
}

TEST_F(StateComponents, LevelButtonsPickTheirCampaignSceneAndStoreTheLevel) {
  data_.write("scenes/A.json", R"({"objects": [
    {"name": "b1", "components": [{"type": "LevelButtonClicker", "fields": {"loadcampaign": 2, "loadlevel": 7}}]},
    {"name": "b2", "components": [{"type": "LevelButtonClicker", "fields": {"loadcampaign": 3, "levelname": "B"}}]}]})");
  data_.write("scenes/B.json", R"({"objects": []})");
  startGame();
  engine_->loadFirstScene("A");
  // The name comes from loadcampaign 2, not from loadlevel 7, and is in place before any frame has
  // run.
  EXPECT_EQ(findObject("b1")->getComponent<LevelButtonClicker>()->levelname, "Level2");
  findObject("b2")->getComponent<LevelButtonClicker>()->LoadLevel();
  frames(1);
  EXPECT_EQ(sceneName(), "B") << "campaign 3 keeps the scene's own name";
  // b2 sets no loadlevel, so 0 is stored; the default of -1 tells that apart from a key never
  // written.
  EXPECT_EQ(prefs::getInt("currentLevel", -1), 0);
}

}  // namespace
