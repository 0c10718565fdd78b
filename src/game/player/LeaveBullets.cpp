/*
 * Mirrors the static counters of GlobalGameState on screen. The digits are written at creation and
 * by SetBulletCount(), which reads the counter itself; the late-frame pass sets text colour and
 * zone dimming from the same counters.
 */
#include "game/player/LeaveBullets.h"

#include "game/state/GlobalGameState.h"

using namespace sf;

void LeaveBullets::onCreate() {
  // Gun, rockets, guided missiles: normalColor and the arrays in onLateFrame() share this order,
  // so one index must mean the same weapon in all of them.
  const Ref<UiText>* texts[3] = {&mBullets, &mMissile, &mGuildMissle};
  // The scene's own colours are saved before a late frame can turn a text red; a missing widget
  // keeps the white default.
  for (int i = 0; i < 3; ++i)
    if (UiText* t = texts[i]->get()) normalColor[i] = t->color;
  if (UiText* t = mBullets.get()) t->setText(std::to_string(GlobalGameState::c_bulletCount));
  if (UiText* t = mMissile.get()) t->setText(std::to_string(GlobalGameState::c_missileCount));
  if (UiText* t = mGuildMissle.get()) t->setText(std::to_string(GlobalGameState::c_guideMissileCount));
}

void LeaveBullets::SetBulletCount(int current, int) {
  // Any other number gives no widget, so nothing is written and the value picked below goes
  // unused.
  UiText* t = current == 1 ? mBullets.get() : current == 2 ? mMissile.get() : current == 3 ? mGuildMissle.get() : nullptr;
  int value = current == 1 ? GlobalGameState::c_bulletCount
              : current == 2 ? GlobalGameState::c_missileCount
                             : GlobalGameState::c_guideMissileCount;
  if (t) t->setText(std::to_string(value));
}

void LeaveBullets::onLateFrame() {
  // The counters may change without a shot (a mission start, a script): follow them every frame.
  if (!controller)
    if (Object* o = findObject("_Touch Controller")) controller = o->getComponent<TouchController>();
  const Ref<UiText>* texts[3] = {&mBullets, &mMissile, &mGuildMissle};
  const int counts[3] = {GlobalGameState::c_bulletCount, GlobalGameState::c_missileCount,
                         GlobalGameState::c_guideMissileCount};
  const int zones[3] = {GlobalGameState::ZONE_BULLET, GlobalGameState::ZONE_MISSILE, GlobalGameState::ZONE_GUIDEMISSILE};
  for (int i = 0; i < 3; ++i) {
    // Recomputed each frame, so a refilled counter gets its saved colour and undimmed zone back
    // without a separate reset.
    const bool empty = counts[i] <= 0;
    if (UiText* t = texts[i]->get()) t->color = empty ? kEmptyColor : normalColor[i];
    if (TouchController* c = controller.get())
      if (TouchZone* z = c->getZone(zones[i])) z->dimmed = empty;
  }
}
