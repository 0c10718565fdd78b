#include "game/scripted/MoverBullet.h"

#include "game/scripted/whole.h"
#include "platform/physics.h"

using namespace sf;

namespace scripted {

void MoverBullet::onCreate() { destroy(&object(), float(Lifetime)); }

void MoverBullet::onFrame() {
  if (!Projectile)
    if (auto* body = getComponent<Rigidbody>())
      body->setVelocity(body->velocity() + object().forward() * (time::delta() * float(Speed)));
  // A fraction below 1 is lost to the truncation every frame, so it never raises the factor.
  if (Speed < SpeedMax) Speed = truncToInt(double(Speed) + double(SpeedMult), Speed);
}

}  // namespace scripted
