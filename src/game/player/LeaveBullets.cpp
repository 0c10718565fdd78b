#include "game/player/LeaveBullets.h"

#include "game/state/GlobalGameState.h"

using namespace sf;

void LeaveBullets::onCreate() {
  if (UiText* t = mBullets.get()) t->setText(std::to_string(GlobalGameState::c_bulletCount));
  if (UiText* t = mMissile.get()) t->setText(std::to_string(GlobalGameState::c_missileCount));
  if (UiText* t = mGuildMissle.get()) t->setText(std::to_string(GlobalGameState::c_guideMissileCount));
}

void LeaveBullets::SetBulletCount(int current, int) {
  UiText* t = current == 1 ? mBullets.get() : current == 2 ? mMissile.get() : current == 3 ? mGuildMissle.get() : nullptr;
  int value = current == 1 ? GlobalGameState::c_bulletCount
              : current == 2 ? GlobalGameState::c_missileCount
                             : GlobalGameState::c_guideMissileCount;
  if (t) t->setText(std::to_string(value));
}
