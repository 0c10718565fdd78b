// Mission numbers over the campaign's levels: level L is played at easy, medium and hard as the
// missions 3L-2, 3L-1 and 3L. The levels themselves come from the campaign file (Campaign.h).
#pragma once

#include <string>
#include <string_view>

#include "game/state/Campaign.h"

namespace missions {

using Level = campaign::Level;

inline int levelCount() { return int(campaign::current().levels.size()); }
inline int missionCount() { return 3 * levelCount(); }
inline bool validMission(int m) { return m >= 1 && m <= missionCount(); }
/// Level 1.. of a mission number 1...
inline constexpr int levelOf(int mission) { return (mission - 1) / 3 + 1; }
/// Difficulty 1 easy, 2 medium, 3 hard.
inline constexpr int difficultyOf(int mission) { return (mission - 1) % 3 + 1; }
inline constexpr int missionOf(int level, int difficulty) { return 3 * (level - 1) + difficulty; }
/// The level 1..levelCount().
inline const Level& level(int level) { return campaign::current().levels[size_t(level - 1)]; }
/// The level row of a valid mission number.
inline const Level& levelRow(int mission) { return level(levelOf(mission)); }
/// The ammunition mission `mission` (valid) starts with.
inline const campaign::Allowance& allowance(int mission) {
  return levelRow(mission).allowance[size_t(difficultyOf(mission) - 1)];
}
/// The objective as the player reads it, on every screen that shows it.
inline std::string displayObjective(std::string_view objective) { return campaign::displayObjective(std::string(objective)); }
/// Level index 1.. of an environment scene name, 0 when it is none of them (exact match).
inline int levelIndexOfScene(std::string_view scene) {
  const auto& levels = campaign::current().levels;
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i].scene == scene) return int(i) + 1;
  return 0;
}

}  // namespace missions
