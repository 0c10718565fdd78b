// The player helicopter's controller: tilt steers heading and attitude each physics step, touch
// zones and buttons add thrust and pull the weapon triggers, and the altitude stays in 40..110.
#pragma once

#include <array>
#include <utility>

#include "game/state/TouchPilot.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/touch.h"

class GlobalGameState;
class HittedGUI;
class WeaponLauncher;

class PlayerControl : public TouchPilot {
 public:
  // --- scene settings ---
  float turnSpeed = 10;    // yaw degrees per physics step per unit of tilt x
  float maxTurnLean = 50;  // roll degrees per unit of tilt x
  float maxTilt = 50;      // pitch degrees per unit of tilt y
  float sensitivity = 10;  // share of the way to the target rotation per step (clamped to 1)
  float forwardForce = 1;
  sf::Ref<WeaponLauncher> m_WeaponLauncher;   // rockets
  sf::Ref<WeaponLauncher> b_WeaponLauncher;   // gun
  sf::Ref<WeaponLauncher> gm_WeaponLauncher;  // guided missiles
  bool isButtonPressed = false;
  // The in-mission display that a hit updates and a death takes down.
  sf::Ref<sf::Object> guibuttons, healthbar, subcontrolss, pausebutton, touchcontrrrl, levlfailed;
  sf::Ref<sf::UiText> HealthText;
  sf::Ref<sf::UiImage> HealthImage;
  // Keyboard and gamepad: the nose keeps the pitch it was left at, and the level key (L, or a
  // click of the right stick) levels it. A tilt device keeps the spring back to level.
  bool pitchTrim = true;
  // The inputs the player can rebind, handed over from the settings when the helicopter shows and
  // when they change (the climb and descent keys are their buttons').
  sf::Key levelKey = sf::Key::L;
  std::array<sf::PadButton, 2> levelButtons{sf::PadButton::RightStick, sf::PadButton::Count};
  std::array<sf::PadButton, 2> climbButtons{sf::PadButton::Count, sf::PadButton::Count};
  std::array<sf::PadButton, 2> descendButtons{sf::PadButton::Count, sf::PadButton::Count};

  static constexpr float kMinAltitude = 40;
  static constexpr float kMaxAltitude = 110;
  // The trimmed nose: down far enough to aim at the ground below and ahead, up less; a held key
  // moves it at some 55 degrees a second, so the view answers within half a second.
  static constexpr float kMaxNoseDown = 50;  // degrees
  static constexpr float kMaxNoseUp = 30;    // degrees
  static constexpr float kTrimRateGain = 7;  // the tilt's pitch rate, multiplied
  static constexpr float kMaxTrimRate = 90;  // degrees a second, whatever the device

  // --- operations ---
  void ControlByTouch(sf::TouchController* ctrl, GlobalGameState* game) override;
  /// Takes the key bindings: its level, climb and descent inputs, and its buttons' keys and hints.
  void applyBindings();
  void SetTriggerState(bool isPressed, bool isForward);
  void GoUpBool(bool goUp) { GoUp = goUp; }
  /// The descent button's press (true) and release (false): thrust straight down while held.
  void GoDownBool(bool goDown) { GoDown = goDown; }
  void FireBullets(bool fire) { isFiringBullets = fire; }
  void FireMissle(bool fire) { isFiringMissele = fire; }
  void FireGuideMissile(bool fire) { isFiringGuideMisseles = fire; }
  void ForwardDown() { isButtonPressed = true; isForwardPressed = true; }
  void BackwardDown() { isButtonPressed = true; isForwardPressed = false; }
  void ButtonReleased() { isButtonPressed = false; isForwardPressed = false; }
  /// The posture held now becomes level, as at mission start (the settings' "recalibrate now").
  void Recalibrate();

  void onCreate() override;
  void onEnable() override;
  void onFrame() override;
  void onStep() override;
  void onContactBegin(const sf::Contact& c) override;

  // For the dump and tests.
  sf::Vec3 targetEuler() const { return euler; }
  sf::Vec3 calibration() const { return initAccel; }
  bool firingBullets() const { return isFiringBullets; }
  bool destroyed() const { return dead_; }
  /// The thrust asked since the last call, in quanta (forward 1, backward 0.5, climb and descent 1),
  /// for the rotor sound; reading it starts the count afresh.
  float takeThrustAsked() { return std::exchange(thrustAsked, 0.0f); }

 private:
  /// T = normalizedSpeed x forwardForce x frame time.
  float thrustQuantum() const { return normalizedSpeed * forwardForce * sf::time::delta(); }
  void addThrust(sf::Vec3 localForce);
  void shoot(const sf::Ref<WeaponLauncher>& launcher);
  void FindHitted();
  /// Health lost and overlay call of one contact, by the toucher's name; true for a hit that hurts.
  bool takeHit(const std::string& name);
  void showHealth();
  void die();
  void checkAmmunition();
  /// The calibrated tilt with the player's sensitivity, range and pitch direction applied.
  sf::Vec3 steeringTilt() const;
  /// The pitch target of one step from the tilt reading's y component.
  float steerPitch(float tiltY, float h);

  float normalizedSpeed = 10;
  sf::Vec3 euler{0, 0, 0};
  sf::Vec3 initAccel{0, 0, 0};
  bool isForwardPressed = false;
  bool isFiringBullets = false;
  bool isFiringMissele = false;
  bool isFiringGuideMisseles = false;
  bool GoUp = false;
  bool GoDown = false;
  sf::Ref<HittedGUI> hittedGUI;
  sf::Ref<sf::ParticleSystem> pEmitter;
  bool dead_ = false;         // the death sequence has run
  bool outOfAmmo_ = false;    // the out-of-ammunition failure has been raised
  bool hadAmmunition_ = false;  // some counter was above 0 since the helicopter was created
  bool levelling = false;
  // The body's velocity as each of the last two physics steps began: a contact's push lands in the
  // step before its event arrives.
  std::array<sf::Vec3, 2> stepVelocity{};
  float thrustAsked = 0;  // the level key was pressed: the trimmed nose returns to level
};
