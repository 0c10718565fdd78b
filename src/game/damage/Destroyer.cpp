#include "game/damage/Destroyer.h"

#include "game/damage/enemyHealthBar.h"
#include "game/damage/parts.h"
#include "game/state/Difficulty.h"

using namespace sf;

void Destroyer::onStart() {
  // At start rather than creation: the bar's own creation resets it to 100, whichever runs first.
  health *= difficulty::current().health;
  blameHealth *= difficulty::current().health;
  if (auto* bar = getComponent<enemyHealthBar>()) bar->InitHealth(health);
}

void Destroyer::SetDamage(int damage) {
  health -= float(damage);
  if (health < blameHealth && !blameFlag) {
    blameFlag = true;
    SetBlame();
  }
  // An enemy dies once: later hits on the wreck neither explode it again nor move its removal.
  if (health <= 0 && !deadFlag) {
    deadFlag = true;
    damage::reportKill(object());
    deathStep();
  }
  if (auto* bar = getComponent<enemyHealthBar>()) bar->RecvHealthVal(health);
}

void Destroyer::SetBlame() {
  for (const Ref<Object>& p : blamePos)
    if (Object* o = p.get()) damage::spawnAt(blameParticle, o->position());
  blameStep();
  for (size_t i = 0; i < beChangedRenderer.size(); ++i) {
    MeshRenderer* r = beChangedRenderer[i].get();
    if (r && i < destroyedTexture.size() && destroyedTexture[i]) r->setTexture(destroyedTexture[i]);
  }
}

std::vector<Object*> Destroyer::explodeAtBlamePoints() {
  std::vector<Object*> out;
  for (const Ref<Object>& p : blamePos)
    if (Object* o = p.get())
      if (Object* e = damage::spawnAt(destroyParticle, o->position())) out.push_back(e);
  return out;
}

void Destroyer::disableGuns() {
  for (const Ref<Object>& g : sBullet) damage::disableNamed(g.get(), "ShootBullet");
}
