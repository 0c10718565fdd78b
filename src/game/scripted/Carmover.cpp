/*
 * Turns the object first, then moves it along the new heading, both scaled by the frame's time
 * step.
 */
#include "game/scripted/Carmover.h"

#include "platform/input.h"

using namespace sf;

namespace scripted {

void Carmover::onFrame() {
  float dt = time::delta();
  Object& self = object();
  self.rotate(kUp, input::axis("Horizontal") * turnspeed * dt, Space::Self);
  self.setPosition(self.position() + self.forward() * (input::axis("Vertical") * speed * dt));
}

}  // namespace scripted
