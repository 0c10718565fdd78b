#include "game/enemies/AIController.h"

#include "game/enemies/FlightSystem.h"
#include "game/enemies/WeaponController.h"
#include "game/enemies/air_probe.h"
#include "game/enemies/enemy_aim.h"
#include "game/state/Difficulty.h"
#include "platform/random.h"

using namespace sf;

void AIController::onStart() {
  // The lock delay counts from here and is not restarted, so a target dropped later can be locked
  // again without a new wait.
  timetolockcount = float(time::now());
  flight = getComponent<FlightSystem>();
  timestatetemp = 0;
  player = findObject("Player");
}

void AIController::onFrame() {
  // Everything below flies through the flight component: without it the AI has nothing to steer.
  FlightSystem* f = flight.get();
  if (!f) return;
  Object& self = object();
  const float now = float(time::now());
  Object* pl = player.get();
  const Vec3 pos = self.position();

  const difficulty::Values& dv = difficulty::current();
  // Woken by a player within reach, or by the mission's search wherever the player is.
  if (pl && !f->enabled() && (distance(pl->position(), pos) < kWakeDistance * dv.noticeRange || enemy::searching()))
    f->setEnabled(true);
  if (pl && distance(pl->position(), pos) > kFaceDistance) self.lookAt(pl->position());

  RaycastHit hit;
  if (air::probe(self, pos, self.forward(), kLowFlightProbe, &hit)) {
    if (!air::isProjectileTag(hit.tag)) Urofalg = true;
  } else if (pos.y < kLowFlightHeight) {
    Urofalg = true;
  }
  if (air::probe(self, pos, self.forward(), kContactProbe, &hit))
    if (Object* o = hit.object.get(); o && o->name() != "Player") f->Sangsung = false;
  // A jet handed over in take-off mode flies on its own from here, unless it has to climb first.
  if (firstFrame_ && !Urofalg) f->Sangsung = false;
  firstFrame_ = false;

  if (Urofalg) {
    timefalg = true;
    Urofalg = false;
    AIstate = AIState::FlyUP;
    const Vec3 e = self.eulerAngles();
    SangValuex = e.x;
    SangValuey = e.y;
    SangValuez = e.z;
    f->Sangsung = true;
    Sang360 = false;
  }
  if (attakingflag) {
    if (AIstate == AIState::Attacking) {
      AIstate = AIState::Patrol;
      if (pl) Target = pl;
    } else {
      AIstate = AIState::Attacking;
      f->SpeedUp();
    }
    attakingflag = false;
  }

  battleposition = f->object().position();
  TargetBehaviorCal();

  switch (AIstate) {
    case AIState::Idle:
      if (distance(f->PositionTarget, pos) <= FlyDistance) {
        AIstate = AIState::Patrol;
        timestatetemp = now;
      }
      break;
    case AIState::Patrol:
      if (!pl) {
        AIstate = AIState::TurnPosition;
        break;
      }
      if (timetolockcount + TimeToLock < now && distance(pl->position(), pos) < DistanceLock && !Target &&
          sf::random().range(0, 100) >= kLockDraw) {
        Target = pl;
        f->FollowTarget = true;
        AIstate = AIState::Attacking;
        timestatetemp = now;
        // With no launcher there is nothing to pick; the selection stays as it was.
        WeaponController* wc = f->WeaponControl.get();
        if (wc && !wc->WeaponLists.empty()) WeaponSelected = sf::random().range(0, int(wc->WeaponLists.size()));
      }
      shootTarget(pl->position());
      break;
    case AIState::Attacking:
      if (Object* t = Target.get()) {
        f->relx = 0.3f;
        f->rely = 0.3f;
        f->RotationSpeed = 1;
        f->PositionTarget = t->position();
        shootTarget(f->PositionTarget);
      } else {
        AIstate = AIState::Patrol;
        timestatetemp = now;
      }
      if (distance(battleposition, pos) > FlyDistance) gotoCenter();
      break;
    case AIState::TurnPosition: {
      f->relx = 0.5f;
      f->rely = 0.5f;
      f->RotationSpeed = 0.2f;
      const int r = sf::random().range(25, 30);
      if (now > timestatetemp + float(r)) {
        timestatetemp = now;
        AIstate = AIState::Attacking;
      }
      if (distance(battleposition, pos) > FlyDistance) gotoCenter();
      if (targetHavior == TargetBehavior::Static) {
        directionTurn.y = 0;
        f->PositionTarget += self.forward() + directionTurn;
        if (Target) buho = sf::random().range(0, 2) == 0 ? 1.0f : -1.0f;
      } else {
        f->PositionTarget += self.forward() + directionTurn;
      }
      break;
    }
    case AIState::FlyUP:
      climb(*f);
      break;
  }
}

// Euler pitch runs 0 to 360 and 340 means 20 degrees nose up. A diving jet first eases to level,
// since a direct lerp from 30 to 340 would pass through a full loop. Below 0.3 the pitch is
// rewritten as 359.9, nearly the same attitude, from where 340 is a short way down. With dt 0.02 a
// pitch of 30 becomes 28.8 in one frame.
void AIController::climb(FlightSystem& f) {
  const float dt = time::delta();
  Object& self = object();
  SangValuez = lerp(SangValuez, 0.0f, 0.5f * dt);
  if (SangValuex >= 0 && SangValuex < 90 && !Sang360) {
    SangValuex = lerp(SangValuex, 0.0f, 2 * dt);
    // Level counts as reached at exactly 0 as well: a jet that starts level, or whose long frame
    // takes the pitch all the way to 0, would otherwise skim along at low height for ever.
    if (SangValuex < 0.3f) {
      SangValuex = 359.9f;
      Sang360 = true;
    }
  } else if (SangValuex > 300 && SangValuex <= 360) {
    Sang360 = true;
  }
  if (Sang360) SangValuex = lerp(SangValuex, 340.0f, dt);
  self.setEulerAngles(Vec3(SangValuex, self.eulerAngles().y, SangValuez));
  // Climbs end 50 units above the height that starts them, so a jet near the limit does not flip
  // in and out of FlyUP.
  if (self.position().y > kClimbDoneHeight) {
    AIstate = AIState::TurnPosition;
    f.relx = 1;
    f.rely = 1;
    f.RotationSpeed = 1;
    f.Sangsung = false;
  }
}

void AIController::TargetBehaviorCal() {
  Object* t = Target.get();
  if (!t) return;
  const Vec3 delta = targetpositionTemp - t->position();
  const float oldY = targetpositionTemp.y;
  targetpositionTemp = t->position();
  if (delta == Vec3(0)) targetHavior = TargetBehavior::Static;
  else if (std::abs(oldY - targetpositionTemp.y) > 0.5f) targetHavior = TargetBehavior::Flying;
  else targetHavior = TargetBehavior::Moving;
}

bool AIController::shootTarget(Vec3 p) {
  FlightSystem* f = flight.get();
  if (!f) return true;
  const Vec3 pos = object().position();
  const Vec3 dir = normalize(p - pos);
  dot = sf::dot(dir, object().forward());
  const float d = distance(p, pos);
  if (d > DistanceAttack) {
    f->SpeedUp();
    return true;
  }
  if (dot >= AttackDirection) {
    attacking = true;
    // The difficulty's fire rate scales the chance of a shot in each frame of a pass.
    if (float(sf::random().range(0, 100)) > 100 - float(100 - AttackRate) * difficulty::current().fireRate) {
      Gunfirfalg = true;
      // A jet without a weapon controller flies its passes and holds its fire.
      if (WeaponController* wc = f->WeaponControl.get()) wc->LaunchWeapon(WeaponSelected);
    } else {
      Gunfirfalg = false;
    }
    if (d < DistanceAttack / 3) {
      turnPosition();
      f->rspeed = 1;
      Gunfirfalg = false;
    }
  }
  return true;
}

void AIController::turnPosition() {
  // The upper bound is exclusive: x and z become -1.8, -0.8 or 0.2, and y can also be 1.2, so no
  // component is ever zero.
  directionTurn = Vec3(float(sf::random().range(-2, 1)) + 0.2f, float(sf::random().range(-2, 2)) + 0.2f,
                       float(sf::random().range(-2, 1)) + 0.2f);
  AIstate = AIState::TurnPosition;
  timestatetemp = float(time::now());
  attacking = false;
}

void AIController::gotoCenter() {
  if (FlightSystem* f = flight.get()) f->PositionTarget = battleposition;
  timestatetemp = float(time::now());
  AIstate = AIState::Idle;
  Target.reset();
}
