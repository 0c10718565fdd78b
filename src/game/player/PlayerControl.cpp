#include "game/player/PlayerControl.h"

#include <algorithm>
#include <cmath>

#include "game/damage/Damage.h"
#include "game/player/HittedGUI.h"
#include "game/player/WeaponLauncher.h"
#include "game/state/Difficulty.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/MissionScreens.h"
#include "game/settings/GameSettings.h"
#include "game/settings/KeyBindings.h"
#include "platform/input.h"

using namespace sf;

void PlayerControl::onCreate() {
  euler = object().eulerAngles();
  if (!m_WeaponLauncher)
    if (Object* o = findObject("Player/weapon/Missile")) m_WeaponLauncher = o->getComponent<WeaponLauncher>();
  if (!b_WeaponLauncher)
    if (Object* o = findObject("Player/weapon/Bullet")) b_WeaponLauncher = o->getComponent<WeaponLauncher>();
  initAccel = input::acceleration();
  if (Object* smoke = object().find("Smoke")) pEmitter = smoke->getComponent<ParticleSystem>();
  GlobalGameState::loadAllowance(GlobalEngine::currentScene);
}

void PlayerControl::onEnable() { applyBindings(); }

// The helicopter's level, climb and descent inputs and its climb and descent buttons' keys and hints.
void PlayerControl::applyBindings() {
  using namespace bindings;
  PlayerControl& p = *this;
  const GameSettings& s = settings::current();
  p.levelKey = keyOf(s, "level");
  p.levelButtons = {buttonOf(s, "level", Slot::Button), buttonOf(s, "level", Slot::SecondButton)};
  p.climbButtons = {buttonOf(s, "climb", Slot::Button), buttonOf(s, "climb", Slot::SecondButton)};
  p.descendButtons = {buttonOf(s, "descend", Slot::Button), buttonOf(s, "descend", Slot::SecondButton)};
  // The on-screen climb and descent buttons take their action's key, and show it in their corner.
  auto keyButton = [&](Object* button, std::string_view action) {
    if (!button) return;
    const Key k = keyOf(s, action);
    if (auto* b = button->getComponent<UiButton>()) {
      b->keys.clear();
      if (k != Key::None) b->keys.push_back(k);
    }
    if (Object* hint = button->find("Key"))
      if (auto* t = hint->getComponent<UiText>()) t->setText(keyText(k));
  };
  // The descent button rides on the climb button, so it hides and shows with it.
  Object* climb = p.subcontrolss.get();
  if (!climb) return;
  keyButton(climb, "climb");
  keyButton(climb->find("Descent Button"), "descend");
}

void PlayerControl::addThrust(Vec3 localForce) {
  if (float t = thrustQuantum(); t > 0) thrustAsked += length(localForce) / t;
  if (auto* body = getComponent<Rigidbody>()) body->addRelativeForce(localForce, ForceMode::Force);
}

void PlayerControl::shoot(const Ref<WeaponLauncher>& launcher) {
  if (WeaponLauncher* l = launcher.get()) l->Shoot();
}

void PlayerControl::SetTriggerState(bool isPressed, bool isForward) {
  if (!isPressed) return;
  float t = thrustQuantum();
  addThrust(isForward ? Vec3(0, 0, t) : Vec3(0, 0, -0.5f * t));
}

void PlayerControl::onFrame() {
  if (isButtonPressed) SetTriggerState(true, isForwardPressed);
  auto held = [](const std::array<PadButton, 2>& bs) {
    return std::any_of(bs.begin(), bs.end(), [](PadButton b) { return b != PadButton::Count && input::padButton(b); });
  };
  auto pressed = [](const std::array<PadButton, 2>& bs) {
    return std::any_of(bs.begin(), bs.end(), [](PadButton b) { return b != PadButton::Count && input::padButtonDown(b); });
  };
  if (GoUp || held(climbButtons)) addThrust({0, thrustQuantum(), 0});
  // On the floor already, a held descent asks nothing: pushed on, the light body would dip below it
  // between the steps that put it back.
  if ((GoDown || held(descendButtons)) && object().position().y > kMinAltitude)
    addThrust({0, -thrustQuantum(), 0});
  if (isFiringBullets) shoot(b_WeaponLauncher);
  if (isFiringGuideMisseles) shoot(gm_WeaponLauncher);
  if (isFiringMissele) shoot(m_WeaponLauncher);
  if ((levelKey != Key::None && input::keyDown(levelKey)) || pressed(levelButtons)) levelling = true;
  checkAmmunition();
}

namespace {
MissionScreens* uiRoot() {
  Object* o = findObject("UI Root");
  return o ? o->getComponent<MissionScreens>() : nullptr;
}
}  // namespace

void PlayerControl::checkAmmunition() {
  using G = GlobalGameState;
  if (outOfAmmo_) return;
  // Running out needs something to run out of: a scene opened without a mission number has no
  // allowance, and failing it at once would leave nothing to fly.
  if (G::c_bulletCount > 0 || G::c_missileCount > 0 || G::c_guideMissileCount > 0) {
    hadAmmunition_ = true;
    return;
  }
  if (!hadAmmunition_) return;
  outOfAmmo_ = true;
  if (MissionScreens* g = uiRoot()) g->MissionFail(MissionScreens::FailReason::OutOfAmmunition);
}

void PlayerControl::FindHitted() {
  if (hittedGUI) return;
  if (Object* gc = findWithTag("GameController")) hittedGUI = gc->getComponentInChildren<HittedGUI>(true);
}

bool PlayerControl::takeHit(const std::string& name) {
  using G = GlobalGameState;
  const damage::EnemyShot shot = damage::enemyShotOf(name);
  if (shot == damage::EnemyShot::None) return false;
  const bool bullet = shot == damage::EnemyShot::Bullet;
  const difficulty::Values& d = difficulty::current();
  G::myhealth -= float(bullet ? d.bulletDamage : d.rocketDamage);
  FindHitted();
  // Without an overlay in the scene the hit still counts.
  if (HittedGUI* h = hittedGUI.get()) bullet ? h->HittedBullet() : h->HittedMissile();
  return true;
}

void PlayerControl::showHealth() {
  using G = GlobalGameState;
  const float percent = G::myhealth * 100 / G::maxHealth;
  if (UiText* t = HealthText.get()) t->setText(std::to_string(int(std::trunc(percent))));
  if (UiImage* i = HealthImage.get()) i->setFillAmount(percent / 100);
}

void PlayerControl::die() {
  dead_ = true;
  MissionScreens* ui = uiRoot();
  if (MissionScreens* g = MissionScreens::instance.get()) g->playeroff();
  if (Object* o = levlfailed.get()) o->setActive(true);
  for (const Ref<Object>* r : {&pausebutton, &touchcontrrrl, &subcontrolss, &guibuttons, &healthbar})
    if (Object* o = r->get()) o->setActive(false);
  if (UiImage* i = HealthImage.get()) i->setFillAmount(0);
  if (UiText* t = HealthText.get()) t->setText("0");
  destroy(&object());
  // A death is the mission's outcome, as running out of ammunition is: the failed panel becomes
  // final and a clear in the same moment no longer counts.
  if (ui) ui->MissionFail(MissionScreens::FailReason::ShotDown);
}

void PlayerControl::onContactBegin(const Contact& c) {
  // Once the helicopter is down or the mission has ended, nothing that touches it counts.
  if (dead_) return;
  if (MissionScreens* g = uiRoot(); g && g->missionOver()) return;
  Object* other = c.otherBodyObject.get();
  if (!other) other = c.otherObject.get();
  if (other) {
    const float before = GlobalGameState::myhealth;
    // The helicopter weighs next to nothing to the physics: a bullet's bounce would throw it a
    // hundred units. A hit hurts; it does not knock the helicopter about.
    if (takeHit(other->name()))
      if (auto* body = getComponent<Rigidbody>()) body->setVelocity(stepVelocity[0]);
    // Where the hit came from, for the hit marker.
    if (GlobalGameState::myhealth < before)
      if (Object* ui = findObject("UI Root")) ui->sendMessage("PlayerHitFrom", Value(other->position()), false);
  }
  using G = GlobalGameState;
  if (G::myhealth > 0) showHealth();
  else die();
  if (G::myhealth < G::maxHealth / 3)
    if (ParticleSystem* p = pEmitter.get(); p && !p->isPlaying()) p->play();
}

void PlayerControl::ControlByTouch(TouchController* ctrl, GlobalGameState*) {
  if (!ctrl) return;
  auto pressed = [&](int i) {
    TouchZone* z = ctrl->getZone(i);
    return z && z->pressed();
  };
  bool fwd = pressed(GlobalGameState::ZONE_FORWARD), back = pressed(GlobalGameState::ZONE_BACKWARD);
  bool rockets = pressed(GlobalGameState::ZONE_MISSILE), gun = pressed(GlobalGameState::ZONE_BULLET);
  bool guided = pressed(GlobalGameState::ZONE_GUIDEMISSILE);
  SetTriggerState(fwd, true);
  SetTriggerState(back, false);
  if (rockets) shoot(m_WeaponLauncher);
  if (gun) shoot(b_WeaponLauncher);
  if (guided) shoot(gm_WeaponLauncher);
}

void PlayerControl::Recalibrate() {
  initAccel = input::acceleration();
  levelling = true;
}

Vec3 PlayerControl::steeringTilt() const {
  const GameSettings& s = settings::current();
  Vec3 a = input::acceleration() - initAccel;
  if (s.tiltRange < GameSettings::kMaxTiltRange) {
    const float limit = std::sin(float(s.tiltRange) * 3.14159265f / 180);
    a.x = std::clamp(a.x, -limit, limit);
    a.y = std::clamp(a.y, -limit, limit);
  }
  // A right-button drag is the mouse's tilt; everything else is the tilt's.
  const float k = input::pointer(1) && !input::accelerometerPresent() ? s.mouseSensitivity : s.tiltSensitivity;
  return {a.x * k, a.y * k * (s.invertPitch ? -1.0f : 1.0f), a.z};
}

void PlayerControl::onStep() {
  Vec3 a = steeringTilt();
  float h = time::delta();
  euler.y += a.x * turnSpeed;
  euler.z = lerp(euler.z, -a.x * maxTurnLean, h);
  euler.x = steerPitch(a.y, h);
  Object& self = object();
  self.setRotation(nlerp(self.rotation(), fromEuler(euler), sensitivity));
  Vec3 p = self.position();
  float y = std::clamp(p.y, kMinAltitude, kMaxAltitude);
  if (y != p.y) self.setPosition({p.x, y, p.z});
  // At the edge of the band, vertical speed that points out of it is dropped too; kept, it piles up
  // against the ceiling (or floor) and holds the helicopter there long after the player turns back.
  if (auto* body = getComponent<Rigidbody>()) {
    Vec3 v = body->velocity();
    if ((y >= kMaxAltitude && v.y > 0) || (y <= kMinAltitude && v.y < 0)) body->setVelocity({v.x, 0, v.z});
    stepVelocity = {stepVelocity[1], body->velocity()};
  }
}

float PlayerControl::steerPitch(float tiltY, float h) {
  if (!pitchTrim || input::accelerometerPresent()) return lerp(euler.x, tiltY * maxTilt, h);
  // Trimmed: the tilt moves the nose at a rate and the nose stays where it is left.
  float pitch = std::remainder(euler.x, 360.0f);
  if (std::abs(tiltY) > 1e-3f) {
    levelling = false;
    const float rate = std::clamp(tiltY * maxTilt * kTrimRateGain, -kMaxTrimRate, kMaxTrimRate);
    return std::clamp(pitch + rate * h, -kMaxNoseUp, kMaxNoseDown);
  }
  if (!levelling) return pitch;
  pitch = lerp(pitch, 0.0f, std::min(1.0f, 5 * h));
  if (std::abs(pitch) < 0.05f) {
    levelling = false;
    pitch = 0;
  }
  return pitch;
}
