// Scene props.
#include "game/enemies/props.h"

#include "platform/engine.h"
#include "platform/render.h"

namespace sf {

void DronePropellerRotate::onFrame() {
  // The forward vector is given as a local axis, as the propellers were built to spin by it.
  object().rotate(object().forward(), -500 * time::delta(), Space::Self);
}

void waterparticletime::onFrame() { destroy(&object(), 1); }

void DeadTime::onCreate() { destroy(&object(), LifeTime); }

void FlashLight::onFrame() {
  if (auto* l = getComponent<Light>()) l->setIntensity(l->intensity() - LightMult * time::delta());
}

}  // namespace sf
