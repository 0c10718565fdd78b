// What the page tells the game about the device it runs on: motion readings (the browser's
// devicemotion, which SDL's browser port does not offer as a sensor), the screen held the wrong
// way round (as a loss of focus, so the game pauses as it does for a hidden tab), and on-screen
// steering where there is no motion to steer by.
#include <emscripten.h>

#include "backends/sdl_input/sdl_input.h"
#include "engine/io/input_module.h"

using namespace sf;

// devicemotion's accelerationIncludingGravity (m/s^2, the device's own axes, the same sense as an
// SDL accelerometer's) and the screen's orientation angle in degrees.
extern "C" EMSCRIPTEN_KEEPALIVE void skyfang_motion(float x, float y, float z, int angle) {
  InputModule* input = InputModule::current();
  if (!input) return;
  const float sample[3] = {x, y, z};
  float g[3];
  accelToGravityAtAngle(sample, angle, g);
  InputEvent e;
  e.kind = InputEvent::Sensor;
  e.vec = {g[0], g[1], g[2]};
  input->queue(e);
}

// 0 while the page covers the game (a phone held in portrait), 1 when it shows it again.
extern "C" EMSCRIPTEN_KEEPALIVE void skyfang_page_focus(int shown) {
  InputModule* input = InputModule::current();
  if (!input) return;
  InputEvent e;
  e.kind = InputEvent::Focus;
  e.down = shown != 0;
  input->queue(e);
}

extern "C" EMSCRIPTEN_KEEPALIVE void skyfang_finger_steering(int on) {
  if (InputModule* input = InputModule::current()) input->setFingerSteering(on != 0);
}
