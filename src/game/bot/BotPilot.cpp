#include "game/bot/BotPilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/damage/enemyHealthBar.h"
#include "game/player/Indicator.h"
#include "game/player/WeaponLauncher.h"
#include "game/state/GlobalGameState.h"
#include "game/ui/AllGUI.h"
#include "game/ui/CombatCues.h"
#include "game/settings/GameSettings.h"
#include "game/ui/RadarSystem.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"

using namespace sf;

namespace {

constexpr float kDegPerTiltPerSecond = 500;  // turnSpeed 10 per step at 50 steps a second
constexpr float kPitchPerTilt = 50;          // the helicopter's maxTilt
constexpr float kMaxTurnRate = 75;           // degrees a second: a firm but smooth turn
constexpr float kRocketDamage = 25;          // what one of the helicopter's rockets does
constexpr float kGuidedDamage = 60;          // and one guided missile
constexpr float kKeyTurnRate = 78;           // degrees a second while an arrow key is held

float wrap180(float deg) { return std::remainder(deg, 360.0f); }
float headingOf(Vec3 v) { return std::atan2(v.x, v.z) * kRadToDeg; }
const char* modeName(BotPilot::Mode m) {
  switch (m) {
    case BotPilot::Mode::Idle: return "idle";
    case BotPilot::Mode::Approach: return "approach";
    case BotPilot::Mode::Attack: return "attack";
    case BotPilot::Mode::Extend: return "extend";
    case BotPilot::Mode::Evade: return "evade";
  }
  return "?";
}
float flat(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

bool BotPilot::looksDead(Object& enemy) {
  if (enemy.isDestroying()) return true;
  // The floating bar shows an empty strip once the enemy is done for; a wreck still counts as
  // present until it is removed, but shooting it achieves nothing.
  if (auto* bar = enemy.getComponentInChildren<enemyHealthBar>()) return bar->shownMax() > 0 && bar->shownHealth() <= 0;
  return false;
}

float BotPilot::barHealth(Object& enemy) {
  auto* bar = enemy.getComponentInChildren<enemyHealthBar>();
  return bar ? bar->shownHealth() : -1;
}

void BotPilot::countShots(int count, int& last, std::vector<double>& times, double now) {
  if (last >= 0 && count < last) times.insert(times.end(), size_t(last - count), now);
  last = count;
  std::erase_if(times, [now](double t) { return now - t > 5; });
}

int BotPilot::inFlight(const std::vector<double>& times, double now, float flightTime) {
  return int(std::count_if(times.begin(), times.end(), [&](double t) { return now - t < flightTime; }));
}

bool BotPilot::givenUp(Object& enemy, double now) const {
  for (const auto& [id, until] : givenUp_)
    if (id == enemy.id() && until > now) return true;
  return false;
}

bool BotPilot::sinking(Object& enemy) const {
  const Vec3 c = looksOf(enemy).centre;
  if (c.y > firstHeight_ - 3) return false;
  // Lower than when first seen, and what lies below it is water (a truck going downhill is not
  // sinking, nor one driving down to a beach over the sea's plane).
  const RaycastHit* below = nullptr;
  const std::vector<RaycastHit> hits = physics::raycastAll(c + Vec3(0, 50, 0), {0, -1, 0}, 100);
  for (const RaycastHit& h : hits) {
    bool own = false;
    for (const Object* o = h.object.get(); o && !own; o = o->parent()) own = o == &enemy;
    if (!own && (!below || h.distance < below->distance)) below = &h;
  }
  return below && below->tag == "water";
}

BotPilot::Looks BotPilot::looksOf(Object& enemy) {
  // What is drawn: the middle of the model and how far it reaches from there.
  Looks l{enemy.position(), 0};
  std::vector<MeshRenderer*> meshes;
  enemy.getComponentsInChildren<MeshRenderer>(meshes);
  if (meshes.empty()) return l;
  Vec3 lo{1e9f}, hi{-1e9f};
  for (MeshRenderer* m : meshes) {
    Vec3 c;
    float r = 0;
    m->worldBounds(c, r);
    lo = glm::min(lo, c - Vec3(r)), hi = glm::max(hi, c + Vec3(r));
  }
  l.centre = (lo + hi) * 0.5f;
  l.size = length(hi - lo) * 0.5f;
  return l;
}

BotPilot::Kind BotPilot::kindOf(Object& enemy) {
  if (enemy.tag() == "AirEnemy") return Kind::Aircraft;
  // A soldier is a small figure on screen; vehicles, guns and ships are big.
  const float size = looksOf(enemy).size;
  return size > 0 && size < 2.5f ? Kind::Soldier : Kind::Vehicle;
}

void BotPilot::seenEnemies(Object& self, std::vector<Object*>& out) {
  // What a player knows of: enemies on screen, blips on the radar, and the arrows at the screen's
  // edge toward the four nearest of the rest.
  out.clear();
  Camera* cam = Camera::main();
  const Vec3 p = self.position();
  float radar = 0;
  findAllOfType<RadarSystem>(radars_);
  for (RadarSystem* r : radars_)
    if (r->Show) radar = std::max(radar, r->Distance * r->Scale);
  const float w = float(device::screenWidth()), h = float(device::screenHeight());
  offScreen_.clear();
  for (const char* tag : {"Enemy", "AirEnemy"}) {
    findAllWithTag(tag, tagged_);
    for (Object* e : tagged_) {
      if (looksDead(*e)) continue;
      const float d = distance(e->position(), p);
      bool seen = d <= radar;
      if (!seen && cam) {
        const Vec3 s = cam->worldToScreenPoint(e->position());
        seen = s.z > 0 && s.z < cam->farClip && s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h;
        // A person sees only what is not hidden behind a hill or a building.
        if (seen && limits_.human) seen = inPlainSight(*e);
      }
      if (seen) out.push_back(e);
      else offScreen_.push_back({d, e});
    }
  }
  if (!settings::current().enemyArrows) return;
  const size_t arrows = std::min<size_t>(CombatCues::kMaxArrows, offScreen_.size());
  std::partial_sort(offScreen_.begin(), offScreen_.begin() + long(arrows), offScreen_.end(),
                    [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < arrows; ++i) out.push_back(offScreen_[i].second);
}

Object* BotPilot::pickTarget(Object& self) {
  Object* best = nullptr;
  float bestCost = 0;
  const Vec3 p = self.position();
  const float heading = headingOf(self.forward());
  const double now = time::now();
  seenEnemies(self, seen_);
  for (Object* e : seen_) {
    if (givenUp(*e, now)) continue;
    const Vec3 d = e->position() - p;
    // Nearest first, but one ahead is cheaper than one behind: no needless about-turns.
    const float off = std::abs(wrap180(headingOf(d) - heading));
    const float cost = length(d) * (1 + off / 180);
    if (!best || cost < bestCost) best = e, bestCost = cost;
  }
  return best;
}

BotPilot::Aim BotPilot::aimAt(Vec3 point) const {
  Aim a;
  Camera* cam = Camera::main();
  Object* player = findObject("Player");
  auto* ind = player ? player->getComponent<Indicator>() : nullptr;
  if (!cam || !ind) return a;
  const ScreenRay ray = cam->screenPointToRay(ind->focus);
  const Vec3 to = normalize(point - ray.origin);
  a.yawError = wrap180(headingOf(to) - headingOf(ray.direction));
  const float pitchTo = std::asin(std::clamp(to.y, -1.0f, 1.0f)) * kRadToDeg;
  const float pitchRay = std::asin(std::clamp(ray.direction.y, -1.0f, 1.0f)) * kRadToDeg;
  a.pitchError = pitchRay - pitchTo;
  a.onScreen = cam->worldToScreenPoint(point).z > 0;
  return a;
}

Vec2 BotPilot::smooth(Vec2 want, float dt) {
  // A thumb moves a device only so fast: about 0.8 g a second at most.
  const float step = 0.8f * dt;
  tilt_.x += std::clamp(want.x - tilt_.x, -step, step);
  tilt_.y += std::clamp(want.y - tilt_.y, -2 * step, 2 * step);
  return tilt_;
}

BotInputs BotPilot::think() {
  BotInputs in;
  Object* root = findObject("UI Root");
  AllGUI* gui = root ? root->getComponent<AllGUI>() : nullptr;
  Object* panel = gui ? gui->objpanel.get() : nullptr;
  if (panel && panel->activeInHierarchy()) {
    // START MISSION has the focus: tap Return (down one frame, up the next).
    in.start = (panelFrames_++ % 2) == 0;
    tilt_ = {};
    return in;
  }
  panelFrames_ = 0;
  Object* self = findObject("Player");
  const float dt = time::delta();
  if (!self || !gui || gui->missionOver() || dt <= 0) {
    tilt_ = {};
    mode_ = Mode::Idle;
    return in;
  }
  if (self != player_.get()) {
    // A new mission's helicopter: nothing learnt in the last one holds.
    *this = BotPilot{limits_};
    player_ = self;
  }
  in = fly(*self, dt);
  in.flying = true;
  return limits_.human ? afterReaction(in, time::now()) : in;
}

BotInputs BotPilot::afterReaction(const BotInputs& decided, double now) {
  decided_.push_back({now, decided});
  size_t due = 0;
  while (due < decided_.size() && now - decided_[due].first >= limits_.reactionSeconds - 1e-6) ++due;
  if (due > 0) {
    acting_ = decided_[due - 1].second;
    decided_.erase(decided_.begin(), decided_.begin() + long(due));
  }
  acting_.flying = true;
  return acting_;
}

Vec2 BotPilot::jitter(double now, float dt) {
  // The aim drifts toward a new point every fifth of a second, as a hand's does.
  if (now >= jitterAt_) {
    const float j = limits_.aimJitterDegrees;
    jitterGoal_ = {sf::random().range(-j, j), sf::random().range(-j, j)};
    jitterAt_ = now + 0.2;
  }
  jitter_ += (jitterGoal_ - jitter_) * std::min(1.0f, 8 * dt);
  return jitter_;
}

bool BotPilot::inPlainSight(Object& enemy) {
  Camera* cam = Camera::main();
  if (!cam) return false;
  return WeaponLauncher::clearLine(cam->object().position(), enemy);
}

void BotPilot::steerByKeys(BotInputs& in, float wantRate, float wantPitch, float pitchNow, float aimYaw, double now) {
  // A person moves and then waits to see: a press as long as the change wants, then a pause of a
  // reaction time and a little before judging again. A held arrow turns at kKeyTurnRate and moves
  // the nose at the rate learnt below; the emulated tilt's easing in and out cancels over a press.
  constexpr double kLook = 0.2;  // after a press, before the next judgement, on top of the reaction
  const double wait = limits_.reactionSeconds + kLook;
  if (now >= pitchUntil_) pitchHeld_ = 0;
  if (now >= pitchUntil_ + wait) {
    // How far the last press moved the nose teaches how fast a held key moves it.
    if (pressPitch_ > 0) {
      const float moved = std::abs(pitchNow - pitchAtPress_) / pressPitch_;
      if (moved > 1) pitchRate_ = std::clamp(0.5f * pitchRate_ + 0.5f * moved, 3.0f, 200.0f);
      pressPitch_ = 0;
    }
    const float err = wantPitch - pitchNow;
    if (std::abs(err) > 1.5f) {
      pitchHeld_ = err > 0 ? 1 : -1;
      pressPitch_ = float(std::clamp(double(std::abs(err) / pitchRate_), 0.04, 0.8));
      pitchAtPress_ = pitchNow;
      pitchUntil_ = now + pressPitch_;
    }
  }
  if (now >= turnUntil_) turnHeld_ = 0;
  if (!std::isnan(aimYaw)) {
    // On a run the turn is aimed too: taps toward the target.
    if (now >= turnUntil_ + wait && std::abs(aimYaw) > 1.0f) {
      turnHeld_ = aimYaw > 0 ? 1 : -1;
      turnUntil_ = now + std::clamp(double(std::abs(aimYaw) / kKeyTurnRate), 0.04, 0.8);
    }
  } else if (now >= turnUntil_) {
    // Otherwise turning is held for its share of the time, a tenth of a second a press at least.
    const float duty = std::clamp(wantRate / kKeyTurnRate, -1.0f, 1.0f);
    turnOwed_ = std::clamp(turnOwed_ + duty * 0.1f, -0.3f, 0.3f);
    if (std::abs(turnOwed_) > 0.05f) {
      turnHeld_ = turnOwed_ > 0 ? 1 : -1;
      turnOwed_ -= float(turnHeld_) * 0.1f;
      turnUntil_ = now + 0.1;
    }
  }
  in.turnRight = turnHeld_ > 0, in.turnLeft = turnHeld_ < 0;
  in.noseDown = pitchHeld_ > 0, in.noseUp = pitchHeld_ < 0;
}

BotInputs BotPilot::fly(Object& self, float dt) {
  BotInputs in;
  const double now = time::now();
  Object* tgt = target_.get();
  if (tgt && looksDead(*tgt)) tgt = nullptr;
  if (!tgt || now >= retargetAt_) {
    Object* pick = pickTarget(self);
    // Keep the one being attacked unless another is much nearer.
    if (!tgt || (pick && pick != tgt && distance(pick->position(), self.position()) <
                                            0.6f * distance(tgt->position(), self.position())))
      tgt = pick;
    retargetAt_ = now + 2;
  }
  if (tgt && tgt == target_.get() && kind_ == Kind::Vehicle && sinking(*tgt)) {
    // Going down: a sinking ship is done for, though it counts until it is gone.
    givenUp_.push_back({tgt->id(), now + 3600});
    log::debug("bot: " + tgt->name() + " is sinking");
    tgt = pickTarget(self);
  }
  if (tgt) {
    // A target that has not lost health in a long while is out of reach from here (hidden, or
    // shielded by something): leave it for a minute and take another.
    const float h = barHealth(*tgt);
    if (tgt != target_.get() || h < targetHealth_) progressAt_ = now;
    targetHealth_ = h;
    if (now - progressAt_ > 45) {
      std::erase_if(givenUp_, [now](const auto& g) { return g.second <= now; });
      givenUp_.push_back({tgt->id(), now + 60});
      log::debug("bot: leaves " + tgt->name() + " for a minute: 45 s without a hit");
      tgt = pickTarget(self);
      progressAt_ = now;
      targetHealth_ = tgt ? barHealth(*tgt) : -1;
    }
  }
  if (tgt != target_.get()) {
    target_ = tgt;
    haveLast_ = false;
    if (tgt) firstHeight_ = looksOf(*tgt).centre.y, kind_ = kindOf(*tgt);
    if (mode_ != Mode::Evade) mode_ = Mode::Approach, modeSince_ = now;
  }

  const Vec3 p = self.position();
  const Vec3 fwd = self.forward();
  const float heading = headingOf(fwd);
  const float pitchNow = -std::asin(std::clamp(fwd.y, -1.0f, 1.0f)) * kRadToDeg;  // nose down positive
  Vec3 vel{};
  if (auto* body = self.getComponent<Rigidbody>()) vel = body->velocity();
  const float speed = flat(vel);

  // Fire coming in: a homing missile or a fresh hit.
  findAllOfType<CombatCues>(cues_);
  CombatCues* cues = cues_.empty() ? nullptr : cues_.front();
  // When rockets and missiles leave: the HUD's counters say.
  countShots(GlobalGameState::c_missileCount, lastRocketCount_, rocketTimes_, now);
  countShots(GlobalGameState::c_guideMissileCount, lastGuidedCount_, guidedTimes_, now);
  const float health = GlobalGameState::myhealth;
  if (lastHealth_ >= 0 && health < lastHealth_) hitAt_ = now;
  lastHealth_ = health;
  // Mid-run the pilot holds its aim; on the way in or out it breaks away, at most every 6 s.
  // Badly hurt, it breaks off a run too.
  const bool careful = GlobalGameState::myhealth < GlobalGameState::maxHealth / 2;
  if (cues && cues->missileWarning() && (mode_ == Mode::Approach || mode_ == Mode::Extend || (careful && mode_ == Mode::Attack)) &&
      now - modeSince_ > 1 && now - evadedAt_ > 6) {
    evadedAt_ = now;
    mode_ = Mode::Evade;
    modeSince_ = now;
    evadeSide_ = -evadeSide_;
  }

  float wantRate = 0;        // degrees a second, right positive
  float wantPitch = 0;       // degrees, nose down positive
  float wantAltitude = 70;
  bool thrust = true, brake = false;

  if (!tgt) {
    // Nothing left to see: hold a gentle circle until the counter clears the mission.
    wantRate = 15;
    thrust = speed < 8;
  } else {
    const Looks looks = looksOf(*tgt);
    Vec3 tp = looks.centre;
    if (haveLast_ && dt > 0) targetVel_ = lerp(targetVel_, (tp - lastTargetPos_) / dt, std::min(1.0f, 4 * dt));
    lastTargetPos_ = tp;
    haveLast_ = true;
    const float dist = distance(tp, p);
    // The HUD's counters decide what is left to fire.
    using G = GlobalGameState;
    const bool haveGun = G::c_bulletCount > 0, haveRockets = G::c_missileCount > 0, haveGuided = G::c_guideMissileCount > 0;
    const bool useRockets = (kind_ == Kind::Vehicle && haveRockets) || (!haveGun && haveRockets);
    // Lead a moving target by the time the round takes to get there (rockets about 170 units a
    // second, the gun's bullets about 290).
    tp += targetVel_ * std::min(2.0f, dist / (useRockets ? 170.0f : 290.0f));
    const Vec3 d = tp - p;
    const float distH = flat(d);
    const float bearing = wrap180(headingOf(d) - heading);
    const bool air = kind_ == Kind::Aircraft;
    const float attackRange = air ? 260 : kind_ == Kind::Soldier ? 150 : 230;
    const float minRange = air ? 35 : 55;
    wantAltitude = air ? std::clamp(tp.y, 45.0f, 105.0f) : 48;

    switch (mode_) {
      case Mode::Idle:
      case Mode::Approach:
        if (distH < attackRange && std::abs(bearing) < 35) mode_ = Mode::Attack, modeSince_ = now;
        break;
      case Mode::Attack:
        if (distH < minRange || (std::abs(bearing) > 80 && distH < 120)) mode_ = Mode::Extend, modeSince_ = now;
        else if (std::abs(bearing) > 60) mode_ = Mode::Approach, modeSince_ = now;
        break;
      case Mode::Extend:
        if (distH > (air ? 160 : 190) || now - modeSince_ > 7) mode_ = Mode::Approach, modeSince_ = now;
        break;
      case Mode::Evade:
        if (now - modeSince_ > 2.2) mode_ = Mode::Approach, modeSince_ = now;
        break;
    }

    switch (mode_) {
      case Mode::Idle:
      case Mode::Approach: {
        wantRate = bearing * 1.6f;
        // Recently hit on the way in: weave so the guns lose their aim.
        if (now - hitAt_ < 3) wantRate += 35 * std::sin(float(now) * 2.5f);
        thrust = std::abs(bearing) < 100 || speed < 6;
        wantPitch = std::clamp((p.y - wantAltitude) * 0.6f, -12.0f, 12.0f);
        break;
      }
      case Mode::Attack: {
        Aim aim = aimAt(tp);
        if (limits_.human) {
          const Vec2 j = jitter(now, dt);
          aim.yawError += j.x, aim.pitchError += j.y;
          // Hidden now: nothing to aim at until it shows again.
          aim.onScreen = aim.onScreen && inPlainSight(*tgt);
        }
        lastAim_ = aim;
        wantRate = aim.yawError * 2.2f;
        // The nose follows the tilt slowly (about a second to settle): ask for three times the
        // error so it gets there in a third of that, easing off as it closes. Keys move the nose
        // at a rate and leave it there: ask for the error itself.
        wantPitch = pitchNow + (limits_.human ? 1.0f : 3.0f) * aim.pitchError;
        // Slow down for a steady run in; close enough, coast.
        thrust = speed < (air ? 14 : 10);
        brake = speed > (air ? 26 : 20);
        // How close the crosshair must be: the target's own size seen from here, plus a little.
        const float size = std::max(looks.size * 0.6f, 0.8f);
        const float tol = std::atan2(size, std::max(dist, 1.0f)) * kRadToDeg + 1.0f;
        const bool onTarget = aim.onScreen && std::abs(aim.yawError) < tol * 1.5f && std::abs(aim.pitchError) < tol * 1.5f;
        const bool locked = cues && cues->lock() == CombatCues::Lock::Locked;
        if (air) {
          // Guided missiles for what locks, the gun when close; rockets only when nothing else is left.
          // One missile per 60 of what the bar shows, and another only once those have had their chance.
          const float needed = std::max(1.0f, std::ceil(std::max(barHealth(*tgt), 1.0f) / kGuidedDamage));
          in.guided = locked && haveGuided && float(inFlight(guidedTimes_, now, dist / 110.0f + 0.5f)) < needed;
          in.gun = onTarget && dist < 220 && haveGun;
          in.rockets = onTarget && dist < 200 && !haveGun && !haveGuided;
        } else if (kind_ == Kind::Soldier) {
          in.gun = onTarget && haveGun;
          in.rockets = onTarget && !haveGun;
          in.guided = locked && !haveGun && !haveRockets;
        } else {
          // Rockets for vehicles, guns and ships, the gun close in or once the rockets are gone.
          // Enough rockets on their way to finish what the health bar shows: hold fire until they land.
          const float needed = std::max(1.0f, std::ceil(std::max(barHealth(*tgt), 25.0f) / kRocketDamage));
          const bool enoughInFlight = float(inFlight(rocketTimes_, now, dist / 170.0f + 0.3f)) >= needed;
          in.rockets = onTarget && dist > 40 && dist < 200 && haveRockets && !enoughInFlight;
          in.gun = onTarget && haveGun && (dist < 90 || !haveRockets);
          // A person with a lock lets a missile go at anything that takes more than a rocket, one
          // per 60 of the bar, and keeps the rockets coming while they fly.
          const float missiles = std::ceil(std::max(barHealth(*tgt), 1.0f) / kGuidedDamage);
          const bool worthMissiles = limits_.human && barHealth(*tgt) > kRocketDamage;
          in.guided = locked && haveGuided &&
                      (worthMissiles ? float(inFlight(guidedTimes_, now, dist / 110.0f + 0.5f)) < missiles : !haveRockets);
        }
        break;
      }
      case Mode::Extend:
        // Fly on past the target and come round again for another run.
        wantRate = 0;
        wantPitch = std::clamp((p.y - 75) * 0.6f, -12.0f, 6.0f);
        wantAltitude = 75;
        break;
      case Mode::Evade:
        wantRate = kMaxTurnRate * evadeSide_;
        wantPitch = -6;
        wantAltitude = 100;
        break;
    }
  }

  if (now >= traceAt_) {
    // One line a second at debug level: what the pilot is doing and why.
    traceAt_ = now + 1;
    char line[256];
    std::snprintf(line, sizeof line, "bot: %s %s at (%.0f %.0f %.0f), speed %.1f, pitch %.1f, tilt %.3f %.3f, aim %.1f %.1f%s%s%s",
                  modeName(mode_), tgt ? tgt->name().c_str() : "-", p.x, p.y, p.z, speed, pitchNow, tilt_.x, tilt_.y,
                  lastAim_.yawError, lastAim_.pitchError,
                  in.gun ? " gun" : "", in.rockets ? " rockets" : "", in.guided ? " guided" : "");
    log::debug(line);
  }
  wantRate = std::clamp(wantRate, -kMaxTurnRate, kMaxTurnRate);
  wantPitch = std::clamp(wantPitch, -25.0f, 60.0f);
  if (limits_.human) {
    steerByKeys(in, wantRate, wantPitch, pitchNow, mode_ == Mode::Attack ? lastAim_.yawError : NAN, now);
    in.forward = thrust && !brake;
    in.backward = brake;
    in.climb = p.y < wantAltitude - 4;
    in.descend = p.y > wantAltitude + 8;
    return in;
  }
  const Vec2 tilt = smooth({wantRate / kDegPerTiltPerSecond, wantPitch / kPitchPerTilt}, dt);
  in.tilt = tilt;
  in.forward = thrust && !brake;
  in.backward = brake;
  in.climb = p.y < wantAltitude - 4;
  return in;
}
