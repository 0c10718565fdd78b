// What makes easy, medium and hard play differently, per level and difficulty, read from
// data/difficulty.json: the enemies' damage, fire rate, aim, notice range, reaction, health and
// numbers, and when they go looking for a player who keeps away. With no file, or a bad one, every
// mission plays as the game did before these values existed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/module.h"

namespace difficulty {

/// One mission's values. The defaults are the game without difficulty data.
struct Values {
  int bulletDamage = 15;         // health points one enemy bullet takes (the helicopter has 1000)
  int rocketDamage = 20;         // and one enemy rocket
  float fireRate = 1;            // times the enemies' own rate of fire
  float spread = 1;              // times their scatter about the aim point
  float lead = 0;                // 0..1: how far ahead of a moving player they aim (1: where it will be)
  float noticeRange = 1;         // times the ranges at which they notice the player and open fire
  float reactionSeconds = 0;     // from noticing the player to the first shot
  float health = 1;              // times the enemies' health
  int reinforcements = 0;        // how many of the scene's reserve enemies take part
  float searchAfterSeconds = 0;  // seconds without a hit on the player after which they come looking; 0: never
};

inline constexpr const char* kDifficultyNames[3] = {"easy", "medium", "hard"};

/// Values per level (1..10, by scene name) and difficulty.
struct Table {
  std::array<std::array<Values, 3>, 10> levels{};
};

/// Reads a difficulty file's text into `out` (left as it was when the text has any fault). Returns
/// the faults, each one line naming `file` and the place ("levels.Sea.hard.lead: ...").
std::vector<std::string> parse(const std::string& text, const std::string& file, Table& out);

/// The table of the running engine, as its data folder gives it.
class TableModule : public sf::EngineModule {
 public:
  /// Reads `path` now; a missing or bad file logs its faults and leaves the defaults.
  explicit TableModule(const std::string& path);
  const char* moduleName() const override { return "difficulty"; }
  const Table& table() const { return table_; }

 private:
  Table table_;
};

/// The values of mission `mission` (1..30); the defaults outside that, or with no table.
const Values& of(int mission);
/// The values of the mission being played.
const Values& current();

}  // namespace difficulty
