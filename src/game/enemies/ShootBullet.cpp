// Burst fire of guns and turrets.
#include "game/enemies/ShootBullet.h"

#include "game/enemies/RotateTurret.h"
#include "game/enemies/enemy_aim.h"
#include "game/state/Difficulty.h"
#include "platform/engine.h"

namespace sf {

void ShootBullet::onStart() {
  player = enemy::resolvePlayer(player);
  myTransform = Ref<Object>(&object());
  shootableDistance = rangeOfKind(kind) * difficulty::current().noticeRange;
}

void ShootBullet::onFrame() {
  Object* p = player.get();
  if (!p || time::delta() == 0) return;  // paused: a bullet due now waits for the clock
  Object& self = object();
  const Vec3 at = self.position();
  const float now = float(time::now());
  if (distance(at, p->position()) > shootableDistance) {
    noticedAt_ = -1;
    return;
  }
  const difficulty::Values& d = difficulty::current();
  // The player has just come within reach: the gunner takes a moment to react.
  if (noticedAt_ < 0) noticedAt_ = now;
  if (now - noticedAt_ < d.reactionSeconds) return;
  const float interval = shootInterval / d.fireRate, rest = shootRestTime / d.fireRate;
  // In a frame where neither the burst clock nor the gun would do anything, sight changes
  // nothing either: the ray is cast only when a rest or burst ends or a bullet is due.
  const bool restEnds = restFlag && now - lastRestTime > rest;
  const bool burstEnds = !restFlag && now - shootingTime > shootDuringTime;
  const bool shotDue = !restFlag && now - lastShootTime > interval;
  if (!restEnds && !burstEnds && !shotDue) return;
  if (!enemy::lineOfSight(self, at, p->position() - at, shootableDistance)) return;
  if (now - lastRestTime > rest && restFlag) {
    restFlag = false;
    shootingTime = now;
  } else if (now - shootingTime > shootDuringTime && !restFlag) {
    restFlag = true;
    lastRestTime = now;
  }
  if (restFlag) return;
  // A gun that fires rockets holds them for the mission's opening seconds, then fires as due.
  if (now - lastShootTime > interval && !enemy::missileHeld(bullet)) {
    lastShootTime = now;
    enemy::fireAt(self, bullet, at, p->position() + Vec3(0, 2, 0), enemy::velocityOf(*p), d.lead, rndRange * d.spread,
                  muzzleFlash);
  }
}

}  // namespace sf
