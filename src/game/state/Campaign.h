// The campaign as data/campaign.json describes it: the levels in play order, each with its scene,
// name, objective, par time, per-difficulty ammunition allowance, music, ambience and level-select
// card. Everything that lists levels reads them here, so a new level is one entry plus its scene.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/module.h"

namespace campaign {

/// What the player starts a mission with.
struct Allowance {
  int gun = 0;       // gun bullets
  int rockets = 0;   // unguided rockets
  int missiles = 0;  // guided missiles
};

struct Level {
  std::string scene;      // the scene file, compared exactly ("Sea 1")
  std::string name;       // what the menus call it ("Sea II")
  std::string objective;  // as written: a "/n" in it means a line break (see displayObjective)
  int parSeconds = 0;     // a clear within this, with three quarters of the health left, earns three stars
  std::array<Allowance, 3> allowance{};  // easy, medium, hard
  std::string music;                     // clip names of the place
  std::string ambience;
  sf::Color card;       // the level-select card's colour
  std::string picture;  // which painted picture the card shows
};

struct Campaign {
  std::vector<Level> levels;
};

inline constexpr int kMaxLevels = 30;
inline constexpr const char* kDifficultyKeys[3] = {"easy", "medium", "hard"};

/// Reads a campaign file's text into `out` (left as it was when the text has any fault). Returns
/// the faults, each one line naming `file` and the place ("levels[3].allowance.hard.gun: ...").
std::vector<std::string> parse(const std::string& text, const std::string& file, Campaign& out);

/// Reads the campaign file at `path` into `out` as parse() does; a file that is missing, cannot be
/// read or is over 1 MB is one fault ("missing" is set for a file that is not there).
std::vector<std::string> load(const std::string& path, Campaign& out, bool* missing = nullptr);

/// The campaign the game was built with (data/campaign.json at build time).
const Campaign& builtIn();

/// The campaign of the running engine, as its data folder gives it.
class CampaignModule : public sf::EngineModule {
 public:
  /// Reads `path` now; a missing or bad file logs its faults and keeps the built-in campaign.
  explicit CampaignModule(const std::string& path);
  const char* moduleName() const override { return "campaign"; }
  const Campaign& campaign() const { return campaign_; }

 private:
  Campaign campaign_;
};

/// The running engine's campaign, or the built-in one where no engine reads one.
const Campaign& current();

/// The objective as the player reads it, on every screen that shows it: "/n" becomes a line break.
std::string displayObjective(const std::string& objective);

}  // namespace campaign
