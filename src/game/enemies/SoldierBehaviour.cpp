// Soldier states: SHOOT (aim, fire once), MOVE (walk a random way), IDLE (stand).
#include "game/enemies/SoldierBehaviour.h"

#include "game/enemies/enemy_aim.h"
#include "game/state/Difficulty.h"
#include "game/state/GlobalGameState.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/render.h"

namespace sf {

void SoldierBehaviour::onStart() {
  myTransform = Ref<Object>(&object());
  sState = SHOOT;
  player = enemy::resolvePlayer(player);
  shootableDistance = GlobalGameState::S_SOLDIERRANGE * difficulty::current().noticeRange;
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
  const difficulty::Values& d = difficulty::current();
  const float far = distance(self.position(), p->position());
  const Vec3 from = muzzle();
  closingIn_ = false;
  if (far > shootableDistance || !enemy::lineOfSight(self, from, p->position() - from, shootableDistance)) {
    noticedAt_ = -1;
    if (moveable && (far < kNoticeDistance * d.noticeRange || enemy::searching())) closeIn(*p, dt);
    return;
  }
  const float now = float(time::now());
  if (noticedAt_ < 0) noticedAt_ = now;
  if (now - noticedAt_ < d.reactionSeconds) return;
  switch (sState) {
    case IDLE: idleStep(); break;
    case MOVE: moveStep(dt); break;
    case SHOOT: shootStep(dt); break;
    default: break;
  }
  timeCounter += dt;
}

void SoldierBehaviour::idleStep() {
  if (!timeFlag) {
    timeFlag = true;
    timeCounter = 0;
  } else if (timeCounter > idleTime / difficulty::current().fireRate) {
    sState = SHOOT;
    timeFlag = false;
  }
}

void SoldierBehaviour::moveStep(float dt) {
  Object& self = object();
  if (!timeFlag) {
    timeFlag = true;
    timeCounter = 0;
    self.rotate(kUp, float(random().range(20, 340)), Space::Self);
    return;
  }
  if (timeCounter > moveTime) {
    sState = IDLE;
    timeFlag = false;
    return;
  }
  walk(dt);
}

void SoldierBehaviour::walk(float dt) {
  Object& self = object();
  // The walking probe looks where the soldier walks, at chest height: the first heading clear of
  // what is ahead, turning either way a little more each try.
  const Vec3 chest = self.position() + Vec3(0, 1.2f, 0);
  const float ahead = kLookAhead + moveSpeed * dt;
  const Vec3 facing = self.forward();
  bool clear = false;
  for (int k = 0; k <= 12 && !clear; ++k) {
    const float turn = float((k + 1) / 2) * 30.0f * (k % 2 ? 1.0f : -1.0f);
    const Vec3 dir = angleAxis(turn, kUp) * facing;
    if (enemy::probe(self, chest, dir, ahead)) continue;
    if (!enemy::groundAllows(self, self.position() + dir * ahead, false)) continue;
    if (turn != 0) self.rotate(kUp, turn, Space::World);
    clear = true;
  }
  if (!clear) return;  // boxed in: it stands until its next turn
  forwardRay = {chest, self.forward()};
  if (auto* anim = self.getComponentInChildren<Animation>())
    if (!anim->isPlaying()) anim->play();
  self.translate(kForward * (moveSpeed * dt), Space::Self);
}

void SoldierBehaviour::closeIn(Object& p, float dt) {
  Object& self = object();
  closingIn_ = true;
  Vec3 flat{p.position().x - self.position().x, 0, p.position().z - self.position().z};
  if (normalize(flat) == Vec3(0)) return;
  self.setRotation(slerp(self.rotation(), lookRotation(flat, kUp), 4 * dt));
  // It turns to the player before it sets off (round an obstacle it may then walk aside).
  if (angle(self.forward(), flat) < 45) walk(dt);
}

void SoldierBehaviour::shootStep(float dt) {
  Object& self = object();
  if (!timeFlag) {
    shootTime = random().range(1.0f, shootTimeRange) / difficulty::current().fireRate;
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
    sState = moveable ? MOVE : IDLE;
    timeFlag = false;
  }
}

void SoldierBehaviour::Shoot() {
  Object* p = player.get();
  if (!p) return;
  const difficulty::Values& d = difficulty::current();
  // Aimed from the soldier's feet, as it always was: the rounds leave the muzzle a little high.
  const Vec3 offset = muzzle() - object().position();
  enemy::fireAt(object(), bullet, muzzle(), p->position() + offset, enemy::velocityOf(*p), d.lead, rndRange * d.spread,
                muzzleFlash);
}

}  // namespace sf
