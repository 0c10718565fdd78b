// Burst fire of guns and turrets.
#include "game/enemies/ShootBullet.h"

#include "game/enemies/RotateTurret.h"
#include "game/enemies/enemy_aim.h"
#include "platform/engine.h"
#include "platform/random.h"

namespace sf {

void ShootBullet::onStart() {
  player = enemy::resolvePlayer(player);
  myTransform = Ref<Object>(&object());
  shootableDistance = rangeOfKind(kind);
}

void ShootBullet::onFrame() {
  Object* p = player.get();
  if (!p || time::delta() == 0) return;  // paused: a bullet due now waits for the clock
  Object& self = object();
  const Vec3 at = self.position();
  if (distance(at, p->position()) > shootableDistance) return;
  const float now = float(time::now());
  // In a frame where neither the burst clock nor the gun would do anything, sight changes
  // nothing either: the ray is cast only when a rest or burst ends or a bullet is due.
  const bool restEnds = restFlag && now - lastRestTime > shootRestTime;
  const bool burstEnds = !restFlag && now - shootingTime > shootDuringTime;
  const bool shotDue = !restFlag && now - lastShootTime > shootInterval;
  if (!restEnds && !burstEnds && !shotDue) return;
  if (!enemy::lineOfSight(self, at, p->position() - at, shootableDistance)) return;
  if (now - lastRestTime > shootRestTime && restFlag) {
    restFlag = false;
    shootingTime = now;
  } else if (now - shootingTime > shootDuringTime && !restFlag) {
    restFlag = true;
    lastRestTime = now;
  }
  if (restFlag) return;
  // A gun that fires rockets holds them for the mission's opening seconds, then fires as due.
  if (now - lastShootTime > shootInterval && !enemy::missileHeld(bullet)) {
    lastShootTime = now;
    Vec3 aim = (p->position() + Vec3(0, 2, 0)) - at;
    aim += random().insideUnitSphere() * rndRange;
    enemy::fire(self, bullet, at, aim, muzzleFlash);
  }
}

}  // namespace sf
