#include "game/scripted/DamageManager.h"

#include "game/scripted/whole.h"
#include "platform/random.h"

using namespace sf;

namespace scripted {

void DamageManager::ApplyDamage(float damage) {
  if (!hitsound.empty())
    audio::playClipAtPoint(hitsound[size_t(sf::random().range(0, int(hitsound.size())))], object().position());
  HP = truncToInt(double(HP) - double(damage), HP);
  if (HP <= 0) Dead();
}

void DamageManager::Dead() {
  // The object stays until the end of the frame; later hits in that frame must not replace it again.
  if (dead_) return;
  dead_ = true;
  if (!effect.empty()) instantiate(effect, object().position(), object().rotation());
  destroy(&object());
}

}  // namespace scripted
