// The 30 missions: ten levels, each with its environment scene and objective text, played at
// easy, medium and hard (missions 3L-2, 3L-1, 3L of level L).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace missions {

struct Level {
  std::string_view scene;
  std::string_view objective;
  int parSeconds;  // a clear within this, with three quarters of the health left, earns three stars
};

inline constexpr int kMissionCount = 30;
inline constexpr int kLevelCount = 10;

// The objective of the first level keeps its "/n" as two characters, as written.
inline constexpr std::array<Level, kLevelCount> kLevels{{
    {"Sea", "Destroy All Gunships in the Sea/n Destroy All The Enemies and vehicle on ground.", 180},
    {"Desert", "Destroy All Tanks Turrets and trucks.", 100},
    {"ArabianCity", "Destroy the Cargo Tank and All enemies defending the tank.", 210},
    {"Snow", "Kill All enemies destroy All turrets & vehilces", 150},
    {"DarkOcean", "Protect ur base Destroy All Gunships", 90},
    {"Sea 1", "Destroy All Jet Fighters", 130},
    {"Desert 1", "Destroy The Gunship Helicopters", 80},
    {"Sea 2", "Kill all enemies, Destroy All Turrets vehicles Blast all gunships and jet fighters", 180},
    {"Snow 1", "Destroy All Cargo tanks and eleminate all enemies", 200},
    {"DarkOcean 1", "Eleminate all enemies Destroy The gunship and fighter jets", 110},
}};

inline constexpr bool validMission(int m) { return m >= 1 && m <= kMissionCount; }
/// Level 1..10 of a mission number 1..30.
inline constexpr int levelOf(int mission) { return (mission - 1) / 3 + 1; }
/// Difficulty 1 easy, 2 medium, 3 hard.
inline constexpr int difficultyOf(int mission) { return (mission - 1) % 3 + 1; }
inline constexpr int missionOf(int level, int difficulty) { return 3 * (level - 1) + difficulty; }
/// The level row of a valid mission number.
inline constexpr const Level& levelRow(int mission) { return kLevels[size_t(levelOf(mission) - 1)]; }
/// The objective as the player reads it, on every screen that shows it: the catalogue keeps the
/// text as written, with a "/n" meant as a line break.
inline std::string displayObjective(std::string_view objective) {
  std::string s(objective);
  for (size_t i = s.find("/n"); i != std::string::npos; i = s.find("/n", i)) s.replace(i, 2, "\n");
  return s;
}
/// Level index 1..10 of an environment scene name, 0 when it is none of them (exact match).
inline constexpr int levelIndexOfScene(std::string_view scene) {
  for (int i = 0; i < kLevelCount; ++i)
    if (kLevels[size_t(i)].scene == scene) return i + 1;
  return 0;
}

}  // namespace missions
