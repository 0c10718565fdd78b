// What a mission's end reports: the player's shots and hits per weapon, and the stars a clear
// earns by rules the cleared panel spells out.
#pragma once

#include <array>
#include <string>

namespace results {

enum class Weapon { Gun, Rockets, Guided };
inline constexpr int kWeapons = 3;

/// The player's rounds that left and those that struck an enemy, per weapon.
struct Tally {
  std::array<int, kWeapons> shots{};
  std::array<int, kWeapons> hits{};
  void shot(Weapon w) { ++shots[size_t(w)]; }
  void hit(Weapon w) { ++hits[size_t(w)]; }
};

/// The health fraction at and above which a clear earns its second star, and its third (with par).
inline constexpr float kTwoStarHealth = 0.5f;
inline constexpr float kThreeStarHealth = 0.75f;

/// 1 for a clear; 2 with at least half the health left; 3 with three quarters left and the
/// mission flown within its par time.
int stars(double seconds, float healthFraction, double parSeconds);
/// The rules as the panel shows them, with this mission's par.
std::string starRules(double parSeconds);
/// "m:ss".
std::string clock(double seconds);
/// "GUN 41%", or "GUN -" when none was fired.
std::string accuracy(const char* name, int hits, int shots);

/// A mission's best clear, kept with the progress: the most stars and the shortest time, each
/// never lowered (nor by another copy of the game merging its writes). 0: no clear yet.
struct Record {
  int stars = 0;
  int seconds = 0;
};
/// Its preference keys: "Stars<m>" and "BestTime<m>" (whole seconds, at least 1).
std::string starsKey(int mission);
std::string bestTimeKey(int mission);
/// Tells the store how two copies' records merge; called once a run, before any record is read.
void keepRecordsBest();
Record recordOf(int mission);
/// Keeps what of a clear beats the record (a separate best for each); true when either improved.
bool storeRecord(int mission, int stars, double seconds);
/// The briefing's line: "BEST 2:05, 3 STARS", or "NOT CLEARED YET".
std::string recordLine(const Record& r);

}  // namespace results
