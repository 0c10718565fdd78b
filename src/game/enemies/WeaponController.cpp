/*
 * Selects one of an aircraft's launchers by index and fires it; a bad index or a launcher that is
 * gone fires nothing, yet the selection stays.
 */
#include "game/enemies/WeaponController.h"

#include "game/player/WeaponLauncher.h"

using namespace sf;

void WeaponController::LaunchWeapon(int index) {
  CurrentWeapon = index;
  LaunchWeapon();
}

void WeaponController::LaunchWeapon() {
  if (CurrentWeapon < 0 || CurrentWeapon >= int(WeaponLists.size())) return;
  if (WeaponLauncher* w = WeaponLists[size_t(CurrentWeapon)].get()) w->Shoot();
}

void WeaponController::SwitchWeapon() {
  CurrentWeapon += 1;
  // An empty list also ends at 0, which the bounds check in LaunchWeapon rejects.
  if (CurrentWeapon >= int(WeaponLists.size())) CurrentWeapon = 0;
}
