/*
 * Eases the pitch towards 60 degrees frame by frame, moving forward at 20 units a second.
 */
#include "game/damage/wwenemydead.h"

using namespace sf;

void wwenemydead::onFrame() {
  float dt = time::delta();
  b = lerp(b, 60.0f, 0.5f * dt);
  Vec3 e = object().eulerAngles();
  object().setEulerAngles(Vec3(b, e.y, e.z));
  object().translate(object().forward() * (20 * dt), Space::World);
}
