#include "game/player/WeaponLauncher.h"

#include <cmath>

#include <limits>

#include "game/damage/Damage.h"
#include "game/player/Indicator.h"
#include "game/player/LeaveBullets.h"
#include "game/state/GlobalGameState.h"
#include "game/state/TvGamePlayManager.h"
#include "platform/device.h"
#include "platform/gui.h"
#include "platform/physics.h"
#include "platform/render.h"

using namespace sf;

// An Owner set beforehand is kept; otherwise the root of the hierarchy counts as the shooter.
void WeaponLauncher::onCreate() {
  if (!Owner) Owner = object().root();
  AudioSource* src = getComponent<AudioSource>();
  if (!src) src = object().addComponent<AudioSource>();
  audioSource = src;
  Object* parent = object().parent();
  Object* grand = parent ? parent->parent() : nullptr;
  // Exactly two levels up must be named "Player"; at any other depth the launcher never touches
  // the mission counters.
  player = grand && grand->name() == "Player" ? grand : nullptr;
  if (Object* gc = findWithTag("GameController")) leaveBullet = gc->getComponent<LeaveBullets>();
}

void WeaponLauncher::unlock() {
  Target.reset();
  // Restarts the lock delay: with TimeToLock 2, a target lost at 10 s allows no new lock until
  // after 12 s.
  timetolockcount = time::now();
}

void WeaponLauncher::playOneShot(const AudioClip& clip) {
  if (AudioSource* src = audioSource.get(); src && clip) src->playOneShot(clip);
}

// Goes by object name, so a launcher with another name is never reported as spent here.
bool WeaponLauncher::missionCountEmpty() const {
  const std::string& n = object().name();
  return (n == "Missile" && GlobalGameState::c_missileCount < 1) || (n == "Bullet" && GlobalGameState::c_bulletCount < 1) ||
         (n == "GuideMissile" && GlobalGameState::c_guideMissileCount < 1);
}

void WeaponLauncher::dryClick() {
  double now = time::now();
  // The longer wait wins: FireRate 0.1 still gives 0.3 s between clicks, FireRate 1 gives a full
  // second.
  if (now - dryClickTime < std::max(0.3, double(FireRate))) return;
  dryClickTime = now;
  playOneShot(SoundEmpty);
}

void WeaponLauncher::onFrame() {
  if (!leaveBullet)
    if (Object* gc = findWithTag("GameController")) leaveBullet = gc->getComponent<LeaveBullets>();
  Object& self = object();
  Vec3 pos = self.position(), fwd = self.forward();
  auto cosineTo = [&](Vec3 p) { return dot(fwd, normalize(p - pos)); };
  if (Seeker) {
    float best = float(std::numeric_limits<int32_t>::max());
    // The player's lock goes to a target in the clear before one behind cover, however near.
    bool bestClear = false;
    for (const std::string& tag : TargetTag) {
      findAllWithTag(tag, tagged_);
      for (Object* o : tagged_) {
        float c = cosineTo(o->position()), d = distance(o->position(), pos);
        if (!(c >= AimDirection && d < DistanceLock && time::now() > timetolockcount + TimeToLock)) continue;
        const bool clear = !player || clearLine(pos, *o);
        if ((clear && !bestClear) || (clear == bestClear && d < best)) {
          Target = o;
          best = d;
          bestClear = clear;
        }
      }
    }
  }
  if (Object* t = Target.get()) {
    if (distance(t->position(), pos) > DistanceLock || !(cosineTo(t->position()) > AimDirection)) unlock();
  }
  Object* locked = Target.get();
  obstructed_ = player && locked && !clearLine(pos, *locked);
  if (!isReloading && Ammo < 1) {
    unlock();
    isReloading = true;
    reloadTimeTemp = time::now();
    playOneShot(SoundReloading);
  }
  if (isReloading) {
    reloadingProcess = float((reloadTimeTemp + ReloadTime - time::now()) / ReloadTime);
    if (time::now() >= reloadTimeTemp + ReloadTime) {
      isReloading = false;
      playOneShot(SoundReloaded);
      Ammo = AmmoMax;
    }
  }
}

std::optional<Vec3> WeaponLauncher::aimPoint() const {
  Object* p = player.get();
  if (!p) return std::nullopt;
  // What the reticle covers; without one, what the middle of the screen shows.
  auto* indicator = p->getComponent<Indicator>();
  auto aim = Indicator::aimThrough(indicator ? indicator->reticle()
                                             : Vec2(float(device::screenWidth()) / 2, float(device::screenHeight()) / 2));
  return aim ? std::optional<Vec3>(aim->point) : std::nullopt;
}

// Stops at zero, so a salvo with more launch points than rounds left still leaves whole and shows
// 0.
void WeaponLauncher::charge(int& counter, int display) {
  counter -= 1;
  if (counter < 1) counter = 0;
  if (LeaveBullets* lb = leaveBullet.get()) lb->SetBulletCount(display, counter);
}

namespace {
bool partOf(const Object* o, const Object& whole) {
  for (; o; o = o->parent())
    if (o == &whole) return true;
  return false;
}
}  // namespace

bool WeaponLauncher::clearLine(Vec3 from, Object& target) {
  // Aimed where the guided missile aims: a little above the target's base.
  const Vec3 to = target.position() + target.up() * 2.0f;
  const float len = distance(from, to);
  if (len < 1e-3f) return true;
  const Vec3 dir = (to - from) / len;
  const LayerMask mask = Indicator::pastThePlayer();
  // What the ray may pass through is stepped over, a few times at most (no list is made).
  float travelled = 0;
  for (int i = 0; i < 6; ++i) {
    RaycastHit hit;
    const Vec3 start = from + dir * travelled;
    if (!physics::raycast(start, dir, &hit, len - travelled, mask, QueryTriggers::Ignore)) return true;
    const float at = travelled + hit.distance;
    if (at > len - 3) return true;
    const bool seeThrough = partOf(hit.object.get(), target) || partOf(hit.bodyObject.get(), target) ||
                            hit.tag == "bullet" || hit.tag == "missile" || hit.tag == "Bullet" || hit.tag == "Particle";
    if (!seeThrough) return false;
    travelled = at + 0.05f;
  }
  return true;
}

std::string_view WeaponLauncher::refusal() const {
  if (refusal_ && time::now() - refusedAt_ < kRefusalSeconds) return refusal_;
  return {};
}

bool WeaponLauncher::refuseGuided() {
  const char* why = nullptr;
  if (!Target) why = "NO LOCK";
  else if (obstructed_) why = "OBSTRUCTED";
  if (!why) return false;
  // Held, the trigger keeps the reason on screen and clicks at most every 0.3 s.
  refusal_ = why;
  refusedAt_ = time::now();
  dryClick();
  return true;
}

void WeaponLauncher::Shoot() {
  // An empty mission counter clicks dry at once, whatever the fire interval; the rules below
  // then refuse the shot as before.
  if (player && missionCountEmpty()) dryClick();
  if (InfinityAmmo) Ammo = 1;
  else if (Ammo < 1) return;
  double next = nextFireTime + FireRate;
  if (time::now() <= next) return;
  // A guided missile with nothing to home on, or one that would burst on cover, is not spent; a
  // trigger held between shots says nothing.
  if (player && Seeker && object().name() == "GuideMissile" && !missionCountEmpty() && refuseGuided()) return;
  nextFireTime = next;

  // Only the player's launchers draw on the mission's counters.
  const std::string& n = object().name();
  const bool mine = bool(player);
  if (mine && missionCountEmpty()) return;
  nextFireTime = time::now();
  Ammo -= 1;

  if (pl) {
    log::info("NAPAM");
    for (int i = 0; i < NumBullet; ++i) {
      if (Missile.empty()) continue;
      Vec3 noise{sf::random().range(-Spread, Spread), sf::random().range(-Spread, Spread), sf::random().range(-Spread, Spread)};
      Vec3 dir = object().forward() + noise / 100.0f * 0.2f;
      for (size_t k = 0; k < MissileOuter.size() && k < 2; ++k) {
        Object* point = MissileOuter[k].get();
        if (!point) continue;
        Object* m = instantiate(Missile, point->position(), point->rotation());
        if (!m) continue;
        if (auto* w = m->getComponent<WeaponBase>()) w->Owner = Owner;
        m->setForward(dir);
        Object* owner = Owner.get();
        auto* body = m->getComponent<Rigidbody>();
        auto* ownerBody = owner ? owner->getComponent<Rigidbody>() : nullptr;
        if (RigidbodyProjectile && body && ownerBody) body->setVelocity(ownerBody->velocity());
      }
    }
  }

  if (!Shell.empty()) {
    // The player's rounds leave parallel, along the line from the launcher to the marked point: a
    // salvo from both pods is centred under the reticle and as wide as the pods are apart. Others
    // leave along their launch point, as do the player's when there is nothing to aim at (a zero
    // aim would leave the shot hanging in the air).
    const std::optional<Vec3> target = aimPoint();
    const Vec3 aim = target ? *target - object().position() : Vec3(0);
    // The player's rounds are counted for the results, and each carries its weapon to count its hit.
    const results::Weapon weapon = n == "Bullet"    ? results::Weapon::Gun
                                   : n == "Missile" ? results::Weapon::Rockets
                                                    : results::Weapon::Guided;
    TvGamePlayManager* referee = mine ? TvGamePlayManager::find() : nullptr;
    auto launch = [&](Object* point, bool alongAim) -> Object* {
      bool useAim = alongAim && length(aim) > 1e-4f;
      Object* s = instantiate(Shell, point->position(), useAim ? lookRotation(aim) : point->rotation());
      if (!s) return nullptr;
      destroy(s, ShellLifeTime);
      if (auto* body = s->getComponent<Rigidbody>()) body->addForce((useAim ? aim : point->forward()) * float(ShellOutForce));
      if (referee) {
        referee->shotFired(weapon);
        if (auto* d = s->getComponent<Damage>()) d->countHitsFor(weapon);
      }
      return s;
    };
    if (n != "GuideMissile") {
      for (const Ref<Object>& pr : ShellOuter) {
        Object* point = pr.get();
        if (!point) continue;
        launch(point, mine);
        if (mine) {
          if (n == "Bullet") charge(GlobalGameState::c_bulletCount, 1);
          else if (n == "Missile") charge(GlobalGameState::c_missileCount, 2);
        }
      }
    } else if (!ShellOuter.empty() && ShellOuter.front()) {
      Object* s = launch(ShellOuter.front().get(), true);
      if (s)
        if (auto* homing = s->getComponent<WeaponBase>()) homing->Target = Target;
      if (mine) charge(GlobalGameState::c_guideMissileCount, 3);
    }
  }

  if (!SoundGun.empty()) playOneShot(SoundGun[size_t(sf::random().range(0, int(SoundGun.size())))]);
}

void WeaponLauncher::onGuiPass() {
  if (!Seeker || !ShowHUD || time::scale() == 0) return;  // no lock-on marks over a panel
  // The marks go with the crosshair, which a mission's end takes away before the clock stops.
  if (auto* crosshair = object().root()->getComponent<Indicator>(); crosshair && !crosshair->enabled()) return;
  Camera* camera = Camera::main();
  if (!camera) return;
  if (player) drawRefusal();
  float h = float(device::screenHeight());
  auto drawAt = [&](Object* o, const Texture& tex) {
    if (!o || !tex) return;
    Vec3 sp = camera->worldToScreenPoint(o->position());
    if (sp.z <= 0) return;
    // On whole pixels: the marks stay crisp, and texels drawn one for one cost less to draw.
    float w = float(tex->width), th = float(tex->height);
    gui::drawTexture({std::round(sp.x - w / 2), std::round(h - sp.y - th / 2), w, th}, tex);
  };
  // Under the HUD's counters: a target seen behind the ENEMIES count leaves the count readable.
  gui::beneathWidgets(true);
  drawAt(Target.get(), TargetLockedTexture);
  for (const std::string& tag : TargetTag) {
    findAllWithTag(tag, tagged_);
    for (Object* o : tagged_)
      if (inLockView(*o)) drawAt(o, TargetLockOnTexture);
  }
  gui::beneathWidgets(false);
}

// Wider than the lock cone by 0.1 of cosine: 0.7 against 0.8, about 46 degrees against 37, so
// brackets appear before a lock is possible.
bool WeaponLauncher::inLockView(const Object& o) const {
  Vec3 pos = object().position(), fwd = object().forward();
  return dot(fwd, normalize(o.position() - pos)) >= AimDirection - 0.1f && distance(o.position(), pos) < DistanceLock;
}

// Refills tagged_, so it must not be called from inside a loop over that buffer.
bool WeaponLauncher::hasLockCandidate() {
  if (!Seeker) return false;
  for (const std::string& tag : TargetTag) {
    findAllWithTag(tag, tagged_);
    for (Object* o : tagged_)
      if (inLockView(*o)) return true;
  }
  return false;
}

void WeaponLauncher::drawRefusal() {
  // The reason sits under the crosshair, where the player is looking when the trigger is pulled;
  // a lock behind cover says so for as long as it lasts.
  std::string_view text = refusal();
  if (text.empty() && obstructed_) text = "OBSTRUCTED";
  if (text.empty()) return;
  auto* crosshair = object().root()->getComponent<Indicator>();
  const float w = float(device::screenWidth()), h = float(device::screenHeight());
  const Vec2 focus = crosshair ? crosshair->focus : Vec2(w / 2, h / 2);
  const float scale = std::max(0.6f, gui::layoutScale());
  GuiStyle style;
  style.font = "DejaVuSans-Bold";
  style.fontSize = 15 * scale;
  style.alignment = TextAnchor::MiddleCenter;
  style.textColor = text == "OBSTRUCTED" ? Color{1, 0.62f, 0.2f, 1} : Color{1, 0.85f, 0.3f, 1};
  const Color tint = gui::color();
  gui::setColor({1, 1, 1, 1});
  gui::outlinedLabel({focus.x - 90, h - focus.y + 26 * scale, 180, 22 * scale}, text, style, {0, 0, 0, 0.85f}, 1.5f);
  gui::setColor(tint);
}
