#include "game/player/RotorSound.h"

#include <cmath>

#include "game/player/PlayerControl.h"
#include "platform/audio.h"

using namespace sf;

void RotorSound::onLateFrame() {
  auto* control = getComponent<PlayerControl>();
  auto* source = getComponent<AudioSource>();
  if (!control || !source) return;
  // After every frame hook: the thrust of this frame, whoever asked for it, is all in.
  float want = std::clamp(control->takeThrustAsked(), 0.0f, 1.0f);
  float k = 1 - std::exp(-response * std::max(time::unscaledDelta(), 0.0f));
  level_ += (want - level_) * k;
  source->pitch = idlePitch + (fullPitch - idlePitch) * level_;
  source->volume = idleVolume + (fullVolume - idleVolume) * level_;
}
