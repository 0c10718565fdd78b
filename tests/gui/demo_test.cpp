// The UIDemo scene in the real executable, headless: a keyboard-only player holds every zone, a
// button click opens the help panel, and nothing logs an error.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/fixture.h"
#include "support/run_game.h"

namespace {


TEST(UiDemo, EveryZoneAnswersItsKeyAndTheHelpButtonOpensItsPanel) {
  sf::test::TempDir dir;
  dir.write("s.txt", R"(
@1 key W down
@1 key S down
@1 key Space down
@1 key R down
@1 key F down
@2 pointer 473 44 down
@2 pointer 473 44 up
)");
  const std::string dump = (dir.path() / "dump.json").string();
  ASSERT_EQ(sf::test::runGame({"--headless", "--scene", "UIDemo", "--frames", "4", "--script", (dir.path() / "s.txt").string(), "--dump", dump}), 0);
  std::ifstream in(dump);
  nlohmann::json d = nlohmann::json::parse(in);
  const nlohmann::json* zones = nullptr;
  bool helpShown = false;
  for (const auto& o : d["objects"]) {
    if (o["name"] == "_Touch Controller") zones = &o["components"][0]["fields"]["zones"];
    if (o["name"] == "Help") helpShown = o.value("active", true);
  }
  ASSERT_TRUE(zones);
  ASSERT_EQ(zones->size(), 5u);
  for (const auto& z : *zones) EXPECT_TRUE(z["held"].get<bool>()) << z["name"];
  EXPECT_TRUE(helpShown);
  for (const auto& line : d["log"]) EXPECT_NE(line.value("level", ""), "error") << line.dump();
  EXPECT_EQ(d["modules"]["audio"]["device"], "loopback");  // headless: mixed in memory, no sound device
}

}  // namespace
