// Scorch marks: where a blast meets the ground it leaves a burn that fades out over its life.
// Kept apart from the scene's objects, so they change nothing a run saves or simulates.
#include <algorithm>

#include "engine/engine.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace sf::render {
namespace {
constexpr size_t kMaxScorches = 48;  // the oldest go first beyond this
struct Marks {
  const Engine* engine = nullptr;
  std::vector<Scorch> list;
};
Marks& marks() {
  static Marks m;
  if (m.engine != Engine::current()) {
    m.engine = Engine::current();
    m.list.clear();
  }
  return m;
}
}  // namespace

void scorch(Vec3 point, Vec3 normal, float radius, Ref<Object> ground, float life) {
  if (!Engine::current() || !ground || radius <= 0 || life <= 0) return;
  Marks& m = marks();
  if (m.list.size() >= kMaxScorches) m.list.erase(m.list.begin());
  Scorch s;
  s.point = point;
  s.normal = normal.y > 0.2f ? sf::normalize(normal) : Vec3{0, 1, 0};
  s.radius = radius;
  s.born = time::now();
  s.life = life;
  s.ground = ground;
  m.list.push_back(s);
}

const std::vector<Scorch>& scorches(double now) {
  Marks& m = marks();
  std::erase_if(m.list, [now](const Scorch& s) { return !s.ground || now < s.born || now - s.born >= s.life; });
  return m.list;
}

}  // namespace sf::render
