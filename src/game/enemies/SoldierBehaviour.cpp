// Soldier states: SHOOT (aim, fire once), MOVE (walk a random way), IDLE (stand).
#include "game/enemies/SoldierBehaviour.h"

#include "game/enemies/enemy_aim.h"
#include "game/state/GlobalGameState.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/render.h"

namespace sf {

void SoldierBehaviour::onStart() {
  myTransform = Ref<Object>(&object());
  sState = SHOOT;
  player = enemy::resolvePlayer(player);
  shootableDistance = GlobalGameState::S_SOLDIERRANGE;
}

Vec3 SoldierBehaviour::muzzle() const {
  if (Object* m = shootPos.get()) return m->position();
  return object().position();
}

void SoldierBehaviour::onFrame() {
  Object* p = player.get();
  const float dt = time::delta();
  // Paused: no entry step either (it would turn the soldier or draw its aim while the game stands).
  if (!p || dt == 0) return;
  Object& self = object();
  if (distance(self.position(), p->position()) > shootableDistance) return;
  const Vec3 from = muzzle();
  // Out of range or out of sight, both the state step and the timer are skipped, so the current
  // state freezes and later resumes where it stopped.
  if (!enemy::lineOfSight(self, from, p->position() - from, shootableDistance)) return;
  switch (sState) {
    case IDLE: idleStep(); break;
    case MOVE: moveStep(dt); break;
    case SHOOT: shootStep(dt); break;
    default: break;
  }
  // Time is added after the step, so an entry step that resets the timer to 0 still counts its own
  // frame.
  timeCounter += dt;
}

// timeFlag tells whether the current state has been entered. The first call sets it and zeroes the
// timer; leaving clears it, so the next state runs its own entry step instead of inheriting the
// old time.
void SoldierBehaviour::idleStep() {
  if (!timeFlag) {
    timeFlag = true;
    timeCounter = 0;
  } else if (timeCounter > idleTime) {
    sState = SHOOT;
    timeFlag = false;
  }
}

void SoldierBehaviour::moveStep(float dt) {
  Object& self = object();
  if (!timeFlag) {
    timeFlag = true;
    timeCounter = 0;
    // Turning by 20 to 340 degrees keeps the new heading at least 20 degrees away from the old one
    // on either side.
    self.rotate(kUp, float(random().range(20, 340)), Space::Self);
    return;
  }
  if (timeCounter > moveTime) {
    sState = IDLE;
    timeFlag = false;
    return;
  }
  Object* p = player.get();
  forwardRay = {muzzle(), p->position() - muzzle()};
  if (enemy::probe(self, forwardRay.origin, forwardRay.direction, moveSpeed * dt)) {
    // A hit spends this frame on a turn instead of a step, while the timer runs on, so moveTime
    // still bounds the state.
    self.rotate(kUp, float(random().range(100, 260)), Space::Self);
    return;
  }
  if (auto* anim = self.getComponentInChildren<Animation>())
    if (!anim->isPlaying()) anim->play();
  self.translate(kForward * (moveSpeed * dt), Space::Self);
}

void SoldierBehaviour::shootStep(float dt) {
  Object& self = object();
  if (!timeFlag) {
    // Drawn once per entry, so the aiming time stays fixed until the shot it belongs to.
    shootTime = random().range(1.0f, shootTimeRange);
    timeCounter = 0;
    timeFlag = true;
    return;
  }
  Object* p = player.get();
  Vec3 flat{p->position().x - self.position().x, 0, p->position().z - self.position().z};
  if (normalize(flat) != Vec3(0))
    self.setRotation(slerp(self.rotation(), lookRotation(flat, self.up()), 8 * dt));
  if (timeCounter > shootTime) {
    Shoot();
    // A soldier that may not move skips MOVE and alternates between standing and shooting.
    sState = moveable ? MOVE : IDLE;
    timeFlag = false;
  }
}

void SoldierBehaviour::Shoot() {
  Object* p = player.get();
  // Shoot is also registered as a method callable by name, so it cannot rely on the player check
  // in onFrame.
  if (!p) return;
  Vec3 aim = p->position() - object().position();
  // The scatter shifts the aim point, not the angle: with radius 5 a shot over 50 units strays by
  // at most about 6 degrees, over 10 units by up to 30.
  aim += random().insideUnitSphere() * rndRange;
  enemy::fire(object(), bullet, muzzle(), aim, muzzleFlash);
}

}  // namespace sf
