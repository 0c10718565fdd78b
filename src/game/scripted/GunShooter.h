// Chooses one of five guns with the number keys 1 to 5 (or a gamepad's shoulder buttons), names it
// in the "infotext" text, and fires its launcher every frame while the trigger is held.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace scripted {

class WeaponLauncher;

class GunShooter : public sf::Component {
 public:
  std::vector<sf::Ref<sf::Object>> Guns;  // five gun objects, each with a launcher
  int CurrentGun = 0;                     // 0..4
  bool Shooting = false;                  // the trigger is held
  int CoolDown = 0;                       // not read

  static constexpr int kGunCount = 5;
  /// The on-screen name of gun `index` (0..4), empty outside.
  static std::string gunName(int index);

  void onCreate() override;
  void onFrame() override;

 private:
  void select(int gun);
  WeaponLauncher* currentLauncher() const;
};

}  // namespace scripted
