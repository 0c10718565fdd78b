#include "game/state/MissionResults.h"

#include <algorithm>
#include <cmath>

namespace results {

int stars(double seconds, float healthFraction, double parSeconds) {
  if (healthFraction >= kThreeStarHealth && seconds <= parSeconds) return 3;
  if (healthFraction >= kTwoStarHealth) return 2;
  return 1;
}

std::string starRules(double parSeconds) {
  return "1 STAR: CLEARED   2: HALF HEALTH LEFT   3: 75% HEALTH AND UNDER " + clock(parSeconds);
}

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

}  // namespace results
