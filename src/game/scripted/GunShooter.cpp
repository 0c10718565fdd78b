#include "game/scripted/GunShooter.h"

#include <array>

#include "game/scripted/WeaponLauncher.h"
#include "platform/gui.h"
#include "platform/input.h"

using namespace sf;

namespace scripted {

namespace {
constexpr std::array<const char*, GunShooter::kGunCount> kNames{
    "Heat Seeker Missile", "Minigun", "Storm Rocket", "Cannon", "Naparm Missile"};
constexpr std::array<Key, GunShooter::kGunCount> kKeys{Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5};

// The trigger: the primary pointer button, and for keyboard and gamepad players Space, the pad's
// South button and its right trigger.
bool triggerDown() {
  return input::pointerDown(0) || input::keyDown(Key::Space) || input::padButtonDown(PadButton::South) ||
         input::padButtonDown(PadButton::RightTrigger);
}
bool triggerUp() {
  return input::pointerUp(0) || input::keyUp(Key::Space) || input::padButtonUp(PadButton::South) ||
         input::padButtonUp(PadButton::RightTrigger);
}
bool triggerHeld() {
  return input::pointer(0) || input::key(Key::Space) || input::padButton(PadButton::South) ||
         input::padButton(PadButton::RightTrigger);
}
}  // namespace

std::string GunShooter::gunName(int index) {
  return index >= 0 && index < kGunCount ? kNames[size_t(index)] : "";
}

void GunShooter::onCreate() { select(0); }

void GunShooter::select(int gun) {
  CurrentGun = gun;
  if (Object* info = findObject("infotext")) {
    if (auto* t = info->getComponent<UiText>()) t->setText(gunName(gun));
    else if (auto* s = info->getComponent<ScreenText>()) s->text = gunName(gun);
  }
}

WeaponLauncher* GunShooter::currentLauncher() const {
  if (CurrentGun < 0 || size_t(CurrentGun) >= Guns.size()) return nullptr;
  Object* gun = Guns[size_t(CurrentGun)].get();
  return gun ? gun->getComponent<WeaponLauncher>() : nullptr;
}

void GunShooter::onFrame() {
  for (int i = 0; i < kGunCount; ++i)
    if (input::keyDown(kKeys[size_t(i)])) select(i);
  // A gamepad steps through the same five guns.
  int step = (input::padButtonDown(PadButton::RightShoulder) || input::padButtonDown(PadButton::DpadRight) ? 1 : 0) -
             (input::padButtonDown(PadButton::LeftShoulder) || input::padButtonDown(PadButton::DpadLeft) ? 1 : 0);
  if (step != 0) select(((CurrentGun + step) % kGunCount + kGunCount) % kGunCount);

  bool pressed = triggerDown();
  // An edge takes the state from what is held now: a press and a release within one frame fire once
  // and leave the trigger released.
  if (pressed || triggerUp()) Shooting = triggerHeld();
  if (!pressed && !Shooting) return;
  if (WeaponLauncher* l = currentLauncher()) l->Shoot();
}

}  // namespace scripted
