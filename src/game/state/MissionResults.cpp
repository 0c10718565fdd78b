/*
 * Rates a clear in stars, words the results for the panels and keeps each mission's best in the
 * preferences. Stars and time are stored under separate keys and improve separately, so a record
 * may combine two different clears. Zero stands for no record in both, which is why stored times
 * start at 1.
 */
#include "game/state/MissionResults.h"

#include <algorithm>
#include <cmath>

#include "game/state/MissionCatalogue.h"
#include "platform/engine.h"

namespace results {

// Tested from the top down: a clear with 0.8 of the health but over par falls through to two
// stars. Finishing exactly on par still counts for three.
int stars(double seconds, float healthFraction, double parSeconds) {
  if (healthFraction >= kThreeStarHealth && seconds <= parSeconds) return 3;
  if (healthFraction >= kTwoStarHealth) return 2;
  return 1;
}

std::string starRules(double parSeconds) {
  return "1 STAR: CLEARED   2: HALF HEALTH LEFT   3: 75% HEALTH AND UNDER " + clock(parSeconds);
}

// Fractions are cut off and negatives become zero: 125.9 gives "2:05".
std::string clock(double seconds) {
  const int s = std::max(0, int(seconds));
  std::string secs = std::to_string(s % 60);
  if (secs.size() < 2) secs = "0" + secs;
  return std::to_string(s / 60) + ":" + secs;
}

std::string accuracy(const char* name, int hits, int shots) {
  if (shots <= 0) return std::string(name) + " -";
  // A hit is counted once per round, so it never passes the shots; rounding down keeps 100% for all.
  const int pct = int(std::floor(100.0 * std::min(hits, shots) / shots));
  return std::string(name) + " " + std::to_string(pct) + "%";
}

std::string starsKey(int mission) { return "Stars" + std::to_string(mission); }
std::string bestTimeKey(int mission) { return "BestTime" + std::to_string(mission); }

void keepRecordsBest() {
  for (int m = 1; m <= missions::missionCount(); ++m) {
    sf::prefs::keepHighest(starsKey(m));
    sf::prefs::keepLowest(bestTimeKey(m));
  }
}

Record recordOf(int mission) {
  if (!missions::validMission(mission)) return {};
  // A value a hand-edited file could hold out of range reads as no record.
  const int stars = sf::prefs::getInt(starsKey(mission), 0), seconds = sf::prefs::getInt(bestTimeKey(mission), 0);
  return {stars >= 1 && stars <= 3 ? stars : 0, seconds >= 1 ? seconds : 0};
}

// Seconds round up, so 124.2 is kept as 125, and a clear is never stored as 0, which would read as
// no record. An equal result improves nothing.
bool storeRecord(int mission, int stars, double seconds) {
  if (!missions::validMission(mission) || stars < 1) return false;
  const Record now = recordOf(mission);
  const int secs = std::max(1, int(std::ceil(seconds)));
  bool better = false;
  if (stars > now.stars) {
    sf::prefs::setInt(starsKey(mission), std::min(stars, 3));
    better = true;
  }
  if (now.seconds == 0 || secs < now.seconds) {
    sf::prefs::setInt(bestTimeKey(mission), secs);
    better = true;
  }
  return better;
}

std::string recordLine(const Record& r) {
  if (r.stars == 0) return "NOT CLEARED YET";
  return "BEST " + clock(r.seconds) + ", " + std::to_string(r.stars) + (r.stars == 1 ? " STAR" : " STARS");
}

}  // namespace results

