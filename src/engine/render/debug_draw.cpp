// Debug lines kept for a frame or a duration; ignored while debug drawing is off.
#include <cmath>

#include "engine/engine.h"
#include "platform/render.h"

namespace sf::debug {
namespace {
// Per engine: a test or a run that turned them on leaves the next one without them.
struct DebugLines {
  bool enabled = false;
  std::vector<Line> lines;
  uint64_t prunedFrame = ~uint64_t(0);
};
DebugLines& state() { return engineState<DebugLines>(); }
constexpr size_t kMaxLines = 200000;

double now() { return Engine::current() ? time::realNow() : 0; }
uint64_t frame() { return Engine::current() ? time::frameCount() : 0; }
}  // namespace

bool enabled() { return state().enabled; }
void setEnabled(bool on) {
  state().enabled = on;
  if (!on) state().lines.clear();
}

void line(Vec3 a, Vec3 b, Color c, float duration) {
  DebugLines& d = state();
  if (!d.enabled) return;
  // Without a renderer nobody prunes: do it here once per frame.
  if (frame() != d.prunedFrame) {
    d.prunedFrame = frame();
    std::erase_if(d.lines, [t = now(), f = frame()](const Line& l) { return l.until < t && l.frame < f; });
  }
  if (d.lines.size() >= kMaxLines) return;
  d.lines.push_back({a, b, c, now() + std::max(0.0f, duration), frame()});
}

void ray(Vec3 origin, Vec3 direction, Color c, float duration) { line(origin, origin + direction, c, duration); }

void box(Vec3 centre, Vec3 size, Quat rotation, Color c, float duration) {
  if (!enabled()) return;
  Vec3 h = size * 0.5f;
  Vec3 p[8];
  for (int i = 0; i < 8; ++i)
    p[i] = centre + rotation * Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
  const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto& e : edges) line(p[e[0]], p[e[1]], c, duration);
}

void sphere(Vec3 centre, float radius, Color c, float duration) {
  if (!enabled()) return;
  const int n = 24;
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < n; ++i) {
      float a0 = 6.2831853f * float(i) / n, a1 = 6.2831853f * float(i + 1) / n;
      auto at = [&](float a) {
        Vec3 v{std::cos(a) * radius, std::sin(a) * radius, 0};
        if (axis == 1) v = {v.x, 0, v.y};
        if (axis == 2) v = {0, v.x, v.y};
        return centre + v;
      };
      line(at(a0), at(a1), c, duration);
    }
}

const std::vector<Line>& lines() { return state().lines; }

void prune() {
  DebugLines& d = state();
  d.prunedFrame = frame();
  std::erase_if(d.lines, [t = now()](const Line& l) { return l.until <= t; });
}

void clear() { state().lines.clear(); }

}  // namespace sf::debug
