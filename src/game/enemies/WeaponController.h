// The launchers an enemy aircraft carries, and which one fires.
#pragma once

#include <vector>

#include "platform/engine.h"

class WeaponLauncher;

class WeaponController : public sf::Component {
 public:
  std::vector<sf::Ref<WeaponLauncher>> WeaponLists;
  int CurrentWeapon = 0;

  /// Selects launcher `index` and fires it, if the list has it and it is still there.
  void LaunchWeapon(int index);
  /// Fires the selected launcher under the same checks.
  void LaunchWeapon();
  void SwitchWeapon();
};
