// The campaign file: the game's own reads cleanly and is the one built in, bad ones are refused
// with every fault named by file and place, and a level added to a data folder's file plays.
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/state/Campaign.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/MissionCatalogue.h"
#include "platform/gui.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

// Reads a data file whole into a string. A file that cannot be opened gives an empty string and no
// failure here, so the trouble first shows where the caller parses the text.
std::string gameFile(const std::string& rel) {
  std::ifstream in(std::string(SKYFANG_DATA_DIR) + "/" + rel);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One good level, as a JSON object to spoil a field of.
nlohmann::json goodLevel(const std::string& scene = "Sea") {
  // The scene name is spliced into the JSON unescaped, so a quote or backslash in it would make
  // the parse throw. The nine allowance numbers all differ, so a value read from the wrong place
  // shows.
  return nlohmann::json::parse(R"({"scene": ")" + scene + R"(", "name": "Sea", "picture": "sea",
    "card": [0.1, 0.2, 0.3], "music": "music_combat", "ambience": "amb_sea", "parSeconds": 100, "objective": "Go",
    "allowance": {"easy": {"gun": 1, "rockets": 2, "missiles": 3}, "medium": {"gun": 4, "rockets": 5, "missiles": 6},
                  "hard": {"gun": 7, "rockets": 8, "missiles": 9}}})");
}

TEST(CampaignFile, TheGamesOwnFileReadsWithoutAFaultAndIsTheOneBuiltIn) {
  campaign::Campaign c;
  const auto faults = campaign::parse(gameFile("campaign.json"), "campaign.json", c);
  EXPECT_TRUE(faults.empty()) << faults.front();
  const campaign::Campaign& built = campaign::builtIn();
  // Stops the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(c.levels.size(), built.levels.size()) << "the build is older than data/campaign.json: reconfigure";
  for (size_t i = 0; i < c.levels.size(); ++i) {
    SCOPED_TRACE(c.levels[i].scene);
    EXPECT_EQ(c.levels[i].scene, built.levels[i].scene);
    EXPECT_EQ(c.levels[i].objective, built.levels[i].objective);
    EXPECT_EQ(c.levels[i].allowance[2].rockets, built.levels[i].allowance[2].rockets);
    EXPECT_TRUE(std::filesystem::exists(std::string(SKYFANG_DATA_DIR) + "/scenes/" + c.levels[i].scene + ".json"));
  }
  // The level values that are the game's own, as they have always been.
  ASSERT_EQ(c.levels.size(), 10u);
  EXPECT_EQ(c.levels[5].scene, "Sea 1");
  EXPECT_EQ(c.levels[5].name, "Sea II");
  EXPECT_EQ(c.levels[3].objective, "Kill All enemies destroy All turrets & vehilces") << "the game's own spelling";
  EXPECT_EQ(c.levels[9].parSeconds, 110);
}

TEST(CampaignFile, EveryFaultOfABadFileIsNamedByFileAndPlaceAndTheFileIsNotUsed) {
  using nlohmann::json;
  // Seven faults in one level: the parse has to carry on past each of them and report them all in
  // one go.
  json spoilt = goodLevel();
  spoilt["parSeconds"] = 0;
  spoilt["allowance"].erase("hard");
  spoilt["allowance"]["easy"]["gun"] = 1.5;
  // Only the first component is out of range, so just card[0] may be named.
  spoilt["card"] = {2, 0, 0};
  spoilt["scene"] = "../Sea";
  spoilt["colour"] = "red";
  spoilt.erase("music");
  struct Case {
    std::string text;
    std::vector<std::string> faults;  // each the whole start of a line
  } const cases[] = {
      {R"({"levels": [)", {"c.json: top: "}},
      {"[1]", {"c.json: top: must be an object"}},
      {R"({"levels": []})", {"c.json: levels: must be a list of 1..30 levels"}},
      {R"({"levels": [1], "extra": 2})", {"c.json: extra: is not a key", "c.json: levels[0]: must be an object"}},
      {json{{"levels", {spoilt}}}.dump(),
       {"c.json: levels[0].colour: is not a key of a level", "c.json: levels[0].music: is missing",
        "c.json: levels[0].scene: must be a scene name, not a path", "c.json: levels[0].parSeconds: must lie in 1..3600",
        "c.json: levels[0].allowance.hard: is missing", "c.json: levels[0].allowance.easy.gun: must be a whole number",
        "c.json: levels[0].card[0]: must be a number 0..1"}},
      {json{{"levels", {goodLevel(), goodLevel("Desert"), goodLevel()}}}.dump(),
       {"c.json: levels[2].scene: \"Sea\" is the scene of an earlier level too"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    campaign::Campaign out;
    // A level put in beforehand shows whether a refused file clears, replaces or adds to what the
    // caller already had.
    out.levels.emplace_back().scene = "kept";
    const auto faults = campaign::parse(c.text, "c.json", out);
    // The count catches surplus faults and the search below catches absent ones; their order is
    // left open.
    EXPECT_EQ(faults.size(), c.faults.size());
    for (const std::string& want : c.faults) {
      bool found = false;
      // rfind from position 0 can match only at the very start, so this is a prefix test and the
      // rest of the message is free.
      for (const std::string& f : faults) found = found || f.rfind(want, 0) == 0;
      EXPECT_TRUE(found) << "no fault starting \"" << want << "\"";
    }
    ASSERT_EQ(out.levels.size(), 1u) << "a faulty file changes nothing";
    EXPECT_EQ(out.levels[0].scene, "kept");
  }
  // The unspoilt level has to pass, which shows that the faults above come from the spoiling and
  // not from the sample itself.
  campaign::Campaign ok;
  EXPECT_TRUE(campaign::parse(json{{"levels", {goodLevel()}}}.dump(), "c.json", ok).empty());
  ASSERT_EQ(ok.levels.size(), 1u);
  // Index 1 is medium: 5 rockets, where easy has 2 and hard 8.
  EXPECT_EQ(ok.levels[0].allowance[1].rockets, 5);
  EXPECT_EQ(ok.levels[0].card, Color(0.1f, 0.2f, 0.3f, 1));
}

TEST(CampaignFile, TheObjectiveReadsWithItsSlashNAsALineBreak) {
  EXPECT_EQ(campaign::displayObjective("Sea/n Destroy/n"), "Sea\n Destroy\n");
  // A slash and an n that are not side by side stay as they are.
  EXPECT_EQ(campaign::displayObjective("a/b n"), "a/b n");
}

// Runs the game on a private copy of its data, so a test can change the campaign without touching
// the real folder.
class CampaignData : public test::GameFixture {
 protected:
  // A copy of the game's data whose campaign file is `edit`ed.
  std::string dataWith(const std::function<void(nlohmann::json&)>& edit) {
    const auto dir = data_.path() / "game";
    // Copying does not overwrite, so this comes before the edited file is written, and a second
    // call in the same test would throw on the files already there.
    std::filesystem::copy(SKYFANG_DATA_DIR, dir, std::filesystem::copy_options::recursive);
    nlohmann::json c = nlohmann::json::parse(gameFile("campaign.json"));
    edit(c);
    data_.write("game/campaign.json", c.dump());
    return dir.string();
  }
};

TEST_F(CampaignData, ABrokenFileInTheDataFolderIsNamedAndTheBuiltInCampaignPlays) {
  startRealGame("", dataWith([](nlohmann::json& c) { c["levels"][1]["parSeconds"] = "soon"; }));
  EXPECT_EQ(logCount("campaign.json: levels[1].parSeconds: must be a whole number"), 1);
  EXPECT_EQ(logCount("campaign.json: not used"), 1);
  // Each level spans three missions, so mission 4 is the first of the second level: (4 - 1) / 3 =
  // 1, the entry spoilt above.
  EXPECT_EQ(missions::levelRow(4).parSeconds, campaign::builtIn().levels[1].parSeconds);
}

TEST_F(CampaignData, ANewLevelIsOneEntryAndItsScene) {
  const std::string dir = dataWith([](nlohmann::json& c) {
    // Starting from an existing entry supplies every required key; only what the test looks at is
    // changed.
    nlohmann::json l = c["levels"][0];
    l["scene"] = "Sea 3";
    l["name"] = "Sea III";
    l["objective"] = "Sink them all/nthen come home";
    l["allowance"]["medium"]["gun"] = 1234;
    c["levels"].push_back(l);
  });
  // The scene file has to carry the name given in the entry, or the mission would have nothing to
  // load.
  std::filesystem::copy_file(std::filesystem::path(dir) / "scenes/Sea.json", std::filesystem::path(dir) / "scenes/Sea 3.json");
  startRealGame("", dir);
  // Ten levels and the new one, at three difficulties each: 11 * 3 = 33.
  ASSERT_EQ(missions::missionCount(), 33);
  // The new level holds missions 31 to 33, so 32 is its medium one, whose gun allowance was set to
  // 1234. It is set before the loading scene opens, which shows this mission's objective.
  GlobalEngine::currentScene = 32;
  loadScene("Loading");
  frames(1);
  auto* text = findObject("UI Root/Objective")->getComponent<UiText>();
  EXPECT_EQ(text->text, "Sink them all\nthen come home");
  ASSERT_TRUE(runUntilScene("Sea 3"));
  frames(2);
  EXPECT_EQ(GlobalGameState::c_bulletCount, 1234) << "the level's own allowance";
  auto* title = findObject("UI Root/Objective Panel/Mission")->getComponent<UiText>();
  EXPECT_NE(title->text.find("Sea III"), std::string::npos) << title->text;
  // Errors logged along the way fail the test even when the level plays.
  for (const auto& line : engine_->logger().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace
