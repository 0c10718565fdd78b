#include "game/scripted/Spawner.h"

#include <algorithm>
#include <limits>

#include "platform/random.h"
#include "platform/render.h"

using namespace sf;

namespace scripted {

void Spawner::onCreate() {
  // The marker is for placing the spawner; it is not seen in play.
  if (auto* r = getComponent<MeshRenderer>()) r->setEnabled(false);
}

int Spawner::liveCopies() const {
  int n = 0;
  for (const Ref<Object>& c : copies_)
    if (Object* o = c.get(); o && o->activeInHierarchy()) ++n;
  return n;
}

void Spawner::onFrame() {
  findAllWithTag("Enemy", tagged_);
  size_t tagged = tagged_.size();
  ++timeSpawn;
  std::erase_if(copies_, [](const Ref<Object>& c) { return !c; });
  // Its own copies count too: a template without the "Enemy" tag would otherwise pile up forever.
  if (tagged >= size_t(std::max(enemyCount, 0)) || liveCopies() >= enemyCount) return;
  int delay = timeSpawnMax > 0 ? timeSpawnMax : 10;
  if (timeSpawn < delay) return;
  if (Objectman.empty() || templateBroken_) return;
  int r = std::max(radiun, -std::numeric_limits<int>::max());  // -INT_MIN does not exist
  int a = sf::random().range(-r, r), b = sf::random().range(-r, r);
  Vec3 at = object().position() + Vec3(float(a), 20.0f, float(b));
  Object* copy = instantiate(Objectman, at);
  if (!copy) {
    templateBroken_ = true;
    return;
  }
  float s = float(sf::random().range(5, 20));
  copy->setLocalScale({s, s, s});
  copies_.push_back(copy);
  timeSpawn = 0;
}

}  // namespace scripted
