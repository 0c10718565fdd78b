#include "game/enemies/SetFlyF16_Carrier.h"

#include "game/enemies/AIController.h"
#include "game/enemies/FlightSystem.h"

using namespace sf;

void SetFlyF16_Carrier::onStart() {
  setFlag = false;
  rotFlag = false;
}

void SetFlyF16_Carrier::SetStart() {
  if (FlightSystem* f = getComponent<FlightSystem>()) {
    f->setEnabled(true);
    f->Sangsung = true;
  }
  setFlag = true;
  setTime = float(time::now());
}

void SetFlyF16_Carrier::onFrame() {
  const float now = float(time::now());
  if (now - setTime > kRunTime && setFlag) {
    setFlag = false;
    rotFlag = true;
    setTime = now;
  }
  if (!rotFlag) return;
  // The turn aims at a rotation made of the offset's three components as Euler angles (the point is
  // placed with that in mind); with no point the jet holds its heading and is handed over on time.
  if (Object* p = point.get()) {
    const Quat target = fromEuler(p->position() - object().position());
    object().setRotation(slerp(object().rotation(), target, kTurnRate * time::delta()));
  }
  if (now - setTime > kTurnTime) {
    if (AIController* ai = getComponent<AIController>()) ai->setEnabled(true);
    destroy(this);
  }
}
