#include "game/enemies/WeaponController.h"

#include "game/enemies/enemy_aim.h"
#include "game/player/WeaponLauncher.h"

using namespace sf;

void WeaponController::LaunchWeapon(int index) {
  CurrentWeapon = index;
  LaunchWeapon();
}

void WeaponController::LaunchWeapon() {
  if (CurrentWeapon < 0 || CurrentWeapon >= int(WeaponLists.size())) return;
  WeaponLauncher* w = WeaponLists[size_t(CurrentWeapon)].get();
  // The guided rockets wait out the mission's opening seconds; the gun fires as it likes.
  if (w && !enemy::missileHeld(w->Shell) && !(w->pl && enemy::missileHeld(w->Missile))) w->Shoot();
}

void WeaponController::SwitchWeapon() {
  CurrentWeapon += 1;
  // An empty list also ends at 0, which the bounds check in LaunchWeapon rejects.
  if (CurrentWeapon >= int(WeaponLists.size())) CurrentWeapon = 0;
}
