// The friendly base of "DarkOcean": enemy rounds that strike its buildings drain its health and
// show on the HUD's BASE bar, raiders over it put their rockets into it, losing it fails the
// mission as a death does, and clearing the raiders with the base standing clears it.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/base/BaseRaider.h"
#include "game/base/BaseStructure.h"
#include "game/base/FriendlyBase.h"
#include "game/damage/DamageManager.h"
#include "support/campaign_check.h"
#include "support/game_fixture.h"

using namespace sf;
using G = GlobalGameState;

namespace {

// Plays "DarkOcean" at a fixed 1/60 s a frame and checks what hits do to the base, its look, the
// HUD and the outcome of the mission. Most hits come from fireDownAt(), which only spawns a round:
// frames have to run before it lands, and the tests allow 20. The FriendlyBase tests open a
// mission on an engine of their own, while BaseMission starts the game with a preferences file so
// that stored progress can be compared. Missions 13 and 15 use the same scene, 15 being the hard
// one.
constexpr double kDt = 1.0 / 60;

FriendlyBase* base() {
  Object* o = findObject("Friendly Base");
  return o ? o->getComponent<FriendlyBase>() : nullptr;
}

/// A round of `templ` fired straight down at `building`'s aim point from just above it.
void fireDownAt(const char* templ, const char* building) {
  Object* b = findObject(std::string("Friendly Base/") + building);
  // An ASSERT in a helper leaves only the helper; the calling test goes on with the failure
  // recorded.
  ASSERT_NE(b, nullptr) << building;
  const Vec3 at = b->getComponent<BaseStructure>()->aimObject().position();
  // Ten units up and heading straight down; the up vector is along z because y would be parallel
  // to the heading.
  instantiate(templ, at + Vec3(0, 10, 0), lookRotation({0, -1, 0}, {0, 0, 1}));
}

std::vector<Object*> raiders() {
  std::vector<Object*> out;
  for (Object* o : findAllWithTag("AirEnemy"))
    if (o->getComponent<BaseRaider>()) out.push_back(o);
  return out;
}

/// Flies on with the helicopter kept alive (it hovers over the base and is never the point).
void flyUnhurt(Engine& e, double seconds) {
  // Health is refilled before each frame, so no damage carries over to the next. A call with kDt
  // runs exactly one frame, since t then equals the limit.
  for (double t = 0; t < seconds; t += kDt) {
    G::myhealth = G::maxHealth;
    e.runFrame(kDt);
  }
}

TEST(FriendlyBase, EnemyHitsDrainTheBaseAndShowOnTheBar) {
  struct Case {
    int mission;
    const char* round;
    const char* building;
    float lost;  // share of the base's health
  };
  for (Case c : {Case{13, "bullet_rocket enemy", "Control Tower", 0.02f}, Case{13, "bullet_enemy", "Hangar 2", 0.015f},
                 Case{15, "bullet_rocket enemy", "Barracks 1", 0.026f},  // hard: 1.3 times as much
                 Case{13, "bullet_minirocket", "Hangar 1", 0}}) {       // the player's own rocket
    SCOPED_TRACE(std::string(c.round) + " on " + c.building + ", mission " + std::to_string(c.mission));
    auto engine = test::openCampaignMission("DarkOcean", c.mission);
    ASSERT_TRUE(engine);
    FriendlyBase* fb = base();
    ASSERT_NE(fb, nullptr);
    auto* label = findObject("Base Bar/Label")->getComponent<UiText>();
    const Color calm = label->color;
    fireDownAt(c.round, c.building);
    for (int i = 0; i < 20; ++i) engine->runFrame(kDt);
    EXPECT_NEAR(fb->share(), 1 - c.lost, 1e-4);
    EXPECT_NEAR(findObject("Base Bar/Fill")->getComponent<UiImage>()->fillAmount, 1 - c.lost, 1e-4);
    // Percent is rounded up: 1.5% lost leaves 98.5 and shows 99. Taking off 1e-3 first keeps a
    // float just above 98 from showing 99.
    EXPECT_EQ(findObject("Base Bar/Value")->getComponent<UiText>()->text,
              std::to_string(int(std::ceil((1 - c.lost) * 100 - 1e-3))));
    EXPECT_EQ(label->color != calm, c.lost > 0) << "a hit flashes the label";
    if (c.lost > 0) {
      for (int i = 0; i < 60; ++i) engine->runFrame(kDt);
      EXPECT_EQ(label->color, calm) << "and the flash fades";
    }
  }
}

TEST(FriendlyBase, StruckBuildingsSmokeThenBurnAsTheBaseRunsLow) {
  auto engine = test::openCampaignMission("DarkOcean", 13);
  ASSERT_TRUE(engine);
  FriendlyBase* fb = base();
  auto* tower = findObject("Friendly Base/Control Tower")->getComponent<BaseStructure>();
  auto* hangar = findObject("Friendly Base/Hangar 3")->getComponent<BaseStructure>();
  // 100 becomes the full amount for the looks, and a rocket takes 20, so one leaves 80, three 40
  // and four 20.
  fb->setHealth(100);  // five rockets
  fireDownAt("bullet_rocket enemy", "Control Tower");
  for (int i = 0; i < 20; ++i) engine->runFrame(kDt);
  EXPECT_EQ(tower->look(), BaseStructure::Look::Intact) << "80% left";
  fireDownAt("bullet_rocket enemy", "Control Tower");
  fireDownAt("bullet_rocket enemy", "Control Tower");
  for (int i = 0; i < 20; ++i) engine->runFrame(kDt);
  EXPECT_EQ(tower->look(), BaseStructure::Look::Smoking) << "40% left";
  // Low health alone does not make a building smoke; it must have been struck itself.
  EXPECT_EQ(hangar->look(), BaseStructure::Look::Intact) << "never struck";
  fireDownAt("bullet_rocket enemy", "Control Tower");
  for (int i = 0; i < 20; ++i) engine->runFrame(kDt);
  EXPECT_EQ(tower->look(), BaseStructure::Look::Burning) << "20% left";
  EXPECT_FALSE(fb->lost());
}

class BaseMission : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    GlobalEngine::currentScene = 0;
    GlobalEngine::maxLevel = 0;
    startRealGame(prefsFile_);
    prefs::setInt("MaxLevel", 13);  // the level is open, as after playing up to it
    ASSERT_TRUE(openMission(13));
    ASSERT_EQ(sceneName(), "DarkOcean");
    closeObjectivePanel();
    frames(2);
    savedBefore_ = savedProgress();
  }
  // A file that cannot be opened gives an empty string; the losing test asserts that the first
  // reading is not empty, or two empty readings would match.
  std::string savedProgress() const {
    std::ifstream f(prefsFile_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  AllGUI* gui() { return findObject("UI Root")->getComponent<AllGUI>(); }

  std::string savedBefore_;
};

TEST_F(BaseMission, LosingTheBaseFailsTheMissionAndStoresNothing) {
  FriendlyBase* fb = base();
  ASSERT_NE(fb, nullptr);
  ASSERT_FALSE(savedBefore_.empty());
  fb->setHealth(30);  // two rockets
  // 30 less 20 leaves 10, so the base still stands; the second rocket takes the rest.
  fireDownAt("bullet_rocket enemy", "Hangar 1");
  frames(20);
  EXPECT_FALSE(gui()->missionOver());
  fireDownAt("bullet_rocket enemy", "Barracks 2");
  frames(20);
  ASSERT_TRUE(fb->lost());
  EXPECT_TRUE(gui()->missionOver());
  EXPECT_TRUE(shown("UI Root/Failed Panel"));
  EXPECT_EQ(findObject("UI Root/Failed Panel/Body")->getComponent<UiText>()->text, fb->lostText);
  EXPECT_NE(findObject("Player"), nullptr) << "the helicopter was never hit";
  // Losing the base wrecks every building, including those no round struck.
  for (const auto& s : fb->structures()) EXPECT_EQ(s->look(), BaseStructure::Look::Wrecked) << s->object().name();
  for (Light* l : findObject("Friendly Base")->getComponentsInChildren<Light>(true))
    EXPECT_FALSE(l->enabled()) << "a light still on: " << l->object().name();
  EXPECT_EQ(findObject("Base Bar/Value")->getComponent<UiText>()->text, "0");
  // The raiders fall after the base: too late, nothing is cleared.
  for (Object* o : findAllWithTag("AirEnemy")) destroy(o);
  // 5.5 s is time for a late clear to show itself, were one to follow from the last raider's fall.
  frames(330);
  EXPECT_FALSE(shown("UI Root/Cleared Panel"));
  EXPECT_EQ(gui()->currentState, AllGUI::GameState::Fail);
  EXPECT_EQ(time::scale(), 0);
  EXPECT_EQ(prefs::getInt("MaxLevel", 1), 13);
  EXPECT_EQ(savedProgress(), savedBefore_) << "the progress file changed";
}

TEST_F(BaseMission, ClearingTheRaidersWithTheBaseStandingClears) {
  FriendlyBase* fb = base();
  ASSERT_NE(fb, nullptr);
  for (const char* b : {"Control Tower", "Hangar 2", "Barracks 3"}) fireDownAt("bullet_rocket enemy", b);
  frames(20);
  EXPECT_NEAR(fb->share(), 0.94f, 1e-4);
  for (Object* o : findAllWithTag("AirEnemy")) o->getComponent<DamageManager>()->ApplyDamage(1000, nullptr);
  frames(120);
  EXPECT_FALSE(fb->lost());
  EXPECT_TRUE(shown("UI Root/Cleared Panel"));
  EXPECT_EQ(prefs::getInt("MaxLevel", 1), 14);
  // A round that lands after the clear no longer counts.
  fireDownAt("bullet_rocket enemy", "Hangar 1");
  frames(20);
  EXPECT_NEAR(fb->share(), 0.94f, 1e-4);
}

TEST(FriendlyBase, RaidersOverTheBaseAttackItAndStopOnceShotDown) {
  auto engine = test::openCampaignMission("DarkOcean", 13);
  ASSERT_TRUE(engine);
  FriendlyBase* fb = base();
  ASSERT_EQ(raiders().size(), 3u);
  // Only the raiders: the other gunships go for the helicopter, not the base.
  for (Object* o : findAllWithTag("AirEnemy"))
    if (!o->getComponent<BaseRaider>()) destroy(o);
  flyUnhurt(*engine, 25);
  EXPECT_EQ(fb->share(), 1) << "they are still on their way in";
  bool aimed = false;
  // Steps one frame at a time to stop on the first frame a raider has a target, and gives up after
  // 40 s.
  for (double t = 0; t < 40 && !aimed; t += kDt) {
    flyUnhurt(*engine, kDt);
    for (Object* r : raiders()) aimed = aimed || r->getComponent<BaseRaider>()->aimedAt();
  }
  ASSERT_TRUE(aimed) << "no raider aims at the base";
  flyUnhurt(*engine, 20);
  EXPECT_LT(fb->share(), 0.9f) << "their rockets strike it";
  for (Object* r : raiders()) r->getComponent<DamageManager>()->ApplyDamage(1000, nullptr);
  flyUnhurt(*engine, 10);  // what is already in flight lands
  // Read only once rockets fired earlier have landed, so any later drop, however small, would come
  // from a raider still attacking; the comparison is exact.
  const float left = fb->share();
  flyUnhurt(*engine, 60);
  EXPECT_EQ(fb->share(), left) << "a raider shot down went on attacking";
  EXPECT_FALSE(fb->lost());
}

/// Seconds until raiders left alone take the base, the helicopter hovering at its start.
double secondsToLoseTheBase(int mission) {
  auto engine = test::openCampaignMission("DarkOcean", mission);
  if (!engine) return 0;
  FriendlyBase* fb = base();
  double t = 0;
  // Ends at 400 s if the base holds, and at 0 if the mission did not open; the easy run's 90 to
  // 180 s window rejects both.
  for (; t < 400 && fb && !fb->lost(); t += kDt) flyUnhurt(*engine, kDt);
  return t;
}

TEST(FriendlyBase, RaidersLeftAloneTakeTheBaseInAboutTwoMinutesAndSoonerOnHard) {
  const double easy = secondsToLoseTheBase(13), hard = secondsToLoseTheBase(15);
  std::printf("base lost with the raiders left alone: easy %.0f s, hard %.0f s\n", easy, hard);
  EXPECT_GT(easy, 90) << "no time to answer";
  EXPECT_LT(easy, 180);
  // Hits cost 1.3 times as much on hard, so the base must fall sooner, and by more than 10 s.
  EXPECT_LT(hard, easy - 10);
}

class BaseData : public test::GameFixture {};

TEST_F(BaseData, BadFieldValuesAreOneLineEachNamingTheFileAndPlace) {
  // Four values are out of range: health and one damage factor are negative, smokeBelow is above 1
  // and reach is 0.
  data_.write("scenes/A.json", R"({"objects": [
    {"name": "Base", "components": [{"type": "FriendlyBase", "fields": {"health": -5, "difficultyDamage": [1, -1, 2],
                                                                      "smokeBelow": 1.5}}]},
    {"name": "Raider", "components": [{"type": "BaseRaider", "fields": {"base": "@Base", "reach": 0}}]}]})");
  startGame();
  std::vector<std::string> errors;
  try {
    engine_->loadFirstScene("A");
  } catch (const std::exception& e) {
    // Each pass adds an empty string and reads a line into it, so the read that fails leaves one
    // extra at the end. Two lines give three entries, and pop_back drops the last.
    for (std::istringstream lines(e.what()); std::getline(lines, errors.emplace_back());) {}
    errors.pop_back();
  }
  // Bad values may come in the thrown text or as error log lines; both go into one list, so the
  // count of four covers them together.
  for (const LogLine& l : engine_->logger().lines())
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  ASSERT_EQ(errors.size(), 4u);
  for (const char* field : {"'health'", "'difficultyDamage'", "'smokeBelow'", "'reach'"}) {
    SCOPED_TRACE(field);
    auto it = std::find_if(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(field) != e.npos; });
    ASSERT_NE(it, errors.end());
    EXPECT_NE(it->find("A.json"), std::string::npos) << *it;
    // Only reach belongs to the object named Raider; the other three are fields of Base.
    EXPECT_NE(it->find(it->find("'reach'") != std::string::npos ? "Raider" : "Base"), std::string::npos) << *it;
  }
}

}  // namespace
