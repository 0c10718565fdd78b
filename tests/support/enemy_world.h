// Scene pieces for the enemy tests and benchmarks: routes of waypoints, and a world over the game's
// own templates with a stand-in player.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace sf::test {

inline std::string vec3Json(Vec3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

/// A route object `name` with waypoint children `name`/P0.. at `points` (world positions).
inline std::string routeJson(const std::string& name, const std::vector<Vec3>& points, bool pingPong = false) {
  std::string refs, kids;
  for (size_t i = 0; i < points.size(); ++i) {
    std::string p = "P" + std::to_string(i);
    refs += (i ? ", \"@" : "\"@") + name + "/" + p + "\"";
    kids += std::string(i ? ", " : "") + R"({"name": ")" + p + R"(", "position": )" + vec3Json(points[i]) +
            R"(, "components": [{"type": "PatrolPoint"}]})";
  }
  return R"({"name": ")" + name + R"(", "components": [{"type": "PatrolRoute", "fields": {"pingPong": )" +
         (pingPong ? "true" : "false") + R"(, "patrolPoints": [)" + refs + R"(]}}], "children": [)" + kids + "]}";
}

}  // namespace sf::test
