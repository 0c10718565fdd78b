// SDL events as the window pumps them, turned into input: synthetic SDL_Event structs, no window.
#include <SDL.h>

#include <cmath>

#include <gtest/gtest.h>

#include "backends/sdl_input/sdl_input.h"
#include "engine/io/input_module.h"

using namespace sf;

namespace {

// Feeds hand-built SDL events through SdlInput into an InputModule and reads the result back.
// Events sent between frames are queued, so a test calls frame() before it looks at their effect.
// The cases cover key repeats, the mapping of mouse and finger positions to pixels, and
// controllers. A separate test checks the accelerometer conversion, which needs neither object.
class SdlEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    sdl_.setSize(400, 240, 800, 480);  // a window of 400 x 240 points drawn at 800 x 480 pixels
    in_.step(0);
  }
  void send(const SDL_Event& ev) { sdl_.handleEvent(&ev); }
  void frame() { in_.step(1.0f / 60); }
  static SDL_Event key(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    return e;
  }
  InputModule in_;
  // Built from a reference to in_, so it has to stay declared after it.
  SdlInput sdl_{in_};
};

TEST_F(SdlEvents, KeysArriveAtTheNextFrameStartAndRepeatsAreDropped) {
  send(key(SDLK_w, true));
  send(key(SDLK_w, true, true));
  send(key(SDLK_SPACE, true));
  send(key(SDLK_SPACE, false));
  // The press is only queued so far; the state changes when the next frame starts.
  EXPECT_FALSE(in_.key(Key::W));
  frame();
  EXPECT_TRUE(in_.keyDown(Key::W) && in_.key(Key::W));
  EXPECT_TRUE(in_.keyDown(Key::Space) && in_.keyUp(Key::Space));
  frame();
  EXPECT_FALSE(in_.keyDown(Key::W));
}

TEST_F(SdlEvents, MouseAndFingersMapToPixelsWithTheOriginAtTheBottomLeft) {
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 100;
  m.motion.y = 40;
  send(m);
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_LEFT;
  b.button.x = 100;
  b.button.y = 40;
  send(b);
  // SDL's mouse copy of a finger is ignored: the finger itself arrives below.
  SDL_Event copy = m;
  // Were this copy not dropped, the mouse would end at x 10 instead of 200.
  copy.motion.which = SDL_TOUCH_MOUSEID;
  copy.motion.x = 5;
  send(copy);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.touchId = 1;
  f.tfinger.fingerId = 77;
  f.tfinger.x = 0.25f;
  f.tfinger.y = 0.25f;
  send(f);
  frame();
  // x is 100 * 2 = 200. SDL counts y downward, so 40 * 2 = 80 rows from the top becomes 479 - 80 =
  // 399.
  EXPECT_EQ(in_.mousePosition(), Vec2(200, 399));  // 2 pixels per point; top row at 479
  EXPECT_TRUE(in_.pointer(0));
  ASSERT_EQ(in_.touches().size(), 2u);
  EXPECT_EQ(in_.touches()[0].fingerId, kMouseFinger);
  EXPECT_EQ(in_.touches()[1].fingerId, 0);  // fingers get small ids
  // SDL gives finger positions as fractions of the window: 0.25 * 800 = 200 across, and 0.25 * 480
  // = 120 down from the top, which is 480 - 120 = 360.
  EXPECT_EQ(in_.touches()[1].position, Vec2(200, 360));
  EXPECT_TRUE(in_.touchScreen());
  f.type = SDL_FINGERUP;
  send(f);
  frame();
  // The lifted finger is still listed in the frame that ends it, and keeps index 1 because the
  // left mouse button was never released.
  EXPECT_EQ(in_.touches()[1].phase, TouchPhase::Ended);
}

TEST_F(SdlEvents, ControllerButtonsAndSticksWithYUp) {
  InputEvent add;
  add.kind = InputEvent::PadAdded;
  add.id = 4;
  // The pad is added straight to the input state, so no real controller has to be opened. Its id 4
  // is what the `which` fields below refer to.
  in_.apply(add);
  SDL_Event a{};
  a.type = SDL_CONTROLLERAXISMOTION;
  a.caxis.which = 4;
  a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  // SDL's stick y grows downward, so the lowest value has to come out as +1.
  a.caxis.value = -32768;  // pushed up
  send(a);
  SDL_Event t = a;
  t.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // About 0.92 of the trigger's 32767 range, enough for it to count as a held button.
  t.caxis.value = 30000;
  send(t);
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.which = 4;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
  send(b);
  frame();
  EXPECT_FLOAT_EQ(in_.padAxis(PadAxis::LeftY, 0), 1.0f);
  EXPECT_TRUE(in_.padButton(PadButton::RightTrigger, 0));
  EXPECT_TRUE(in_.padButtonDown(PadButton::North, 0));
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  gone.cdevice.which = 4;
  send(gone);
  frame();
  EXPECT_EQ(in_.gamepadCount(), 0);
}

TEST(SdlAccelerometer, ReadingsBecomeGravityInTheLandscapeScreensAxes) {
  // Half a g and about 0.866 g are the sine and cosine parts of gravity at a 30 degree tilt.
  const float g = SDL_STANDARD_GRAVITY, s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
  struct Case {
    float sdl[3];
    int orientation;
    float want[3];
  } cases[] = {
      {{0, 0, g}, SDL_ORIENTATION_UNKNOWN, {0, 0, -1}},                  // face up on a table
      {{-g * s30, 0, g * c30}, SDL_ORIENTATION_UNKNOWN, {s30, 0, -c30}},   // right edge lowered
      {{0, -g * s30, g * c30}, SDL_ORIENTATION_UNKNOWN, {0, s30, -c30}},   // top edge lowered
      {{g * s30, 0, g * c30}, SDL_ORIENTATION_LANDSCAPE, {0, -s30, -c30}},  // turned right side up, tipped toward us
  };
  for (const Case& c : cases) {
    float out[3];
    // A resting sensor reports the push against gravity, in m/s², so the result is negated and
    // divided by g: -g * 0.5 on x becomes +0.5. In the landscape case the device's x reading lands
    // on the screen's y, as -0.5.
    sdlAccelToGravity(c.sdl, c.orientation, out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.want[i], 1e-5f) << "axis " << i << " orientation " << c.orientation;
  }
}

// A browser names the way the device is held by an angle. Held in landscape either way, lowering
// the screen's right edge reads as a tilt to the right (x > 0), and its top edge as y > 0.
TEST(SdlAccelerometer, BrowserAnglesTurnTheReadingForBothLandscapes) {
  const float g = SDL_STANDARD_GRAVITY, s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
  struct Case {
    float sample[3];
    int angle;
    float want[3];
  } cases[] = {
      // turned counter-clockwise: the device's top points to the screen's left, its right side up
      {{0, g * s30, g * c30}, 90, {s30, 0, -c30}},    // screen's right edge (the device's bottom) lowered
      {{g * s30, 0, g * c30}, 90, {0, -s30, -c30}},   // screen's top edge (the device's right) raised
      // turned clockwise: the device's top points to the screen's right
      {{0, -g * s30, g * c30}, 270, {s30, 0, -c30}},
      {{0, -g * s30, g * c30}, -90, {s30, 0, -c30}},  // the same, as window.orientation says it
      {{-g * s30, 0, g * c30}, 270, {0, -s30, -c30}},
      {{-g * s30, 0, g * c30}, 0, {s30, 0, -c30}},    // upright: the device's own axes
  };
  for (const Case& c : cases) {
    float out[3];
    accelToGravityAtAngle(c.sample, c.angle, out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.want[i], 1e-5f) << "axis " << i << " angle " << c.angle;
  }
}

}  // namespace
