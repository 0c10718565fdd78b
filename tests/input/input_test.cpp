// The input state frame by frame: key and pointer edges, fingers, axes, gamepads, the tilt emulation.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/io/input_module.h"

using namespace sf;

namespace {

constexpr float kDt = 1.0f / 60.0f;

InputEvent padEvent(InputEvent::Kind k, int id) {
  InputEvent e;
  e.kind = k;
  e.id = id;
  return e;
}

TEST(Keys, PressAndReleaseWithinOneFrameAreBothReported) {
  InputModule in;
  in.step(kDt);
  in.keyEvent(Key::Space, true);
  in.keyEvent(Key::Space, false);
  EXPECT_TRUE(in.keyDown(Key::Space));
  EXPECT_TRUE(in.keyUp(Key::Space));
  EXPECT_FALSE(in.key(Key::Space));
  in.step(kDt);
  EXPECT_FALSE(in.keyDown(Key::Space));
  EXPECT_FALSE(in.keyUp(Key::Space));
}

TEST(Keys, EdgesLastOneFrameAndHoldingLastsUntilRelease) {
  InputModule in;
  in.step(kDt);
  in.keyEvent(Key::W, true);
  in.keyEvent(Key::W, true);  // a second down (no repeat filtering upstream) is no new edge
  EXPECT_TRUE(in.keyDown(Key::W) && in.key(Key::W));
  in.step(kDt);
  EXPECT_FALSE(in.keyDown(Key::W));
  EXPECT_TRUE(in.key(Key::W));
  // Events queued by a backend take effect when the next frame starts, in order.
  InputEvent up;
  up.kind = InputEvent::KeyEvent;
  up.key = Key::W;
  in.queue(up);
  EXPECT_TRUE(in.key(Key::W));
  in.step(kDt);
  EXPECT_TRUE(in.keyUp(Key::W));
  EXPECT_FALSE(in.key(Key::W));
}

TEST(KeyNames, ReadBackAndAcceptCommonSpellings) {
  for (size_t i = 1; i < size_t(Key::Count); ++i) EXPECT_EQ(keyFromName(keyName(Key(i))), Key(i)) << keyName(Key(i));
  EXPECT_EQ(keyFromName("space"), Key::Space);
  EXPECT_EQ(keyFromName("Enter"), Key::Return);
  EXPECT_EQ(keyFromName("Alpha3"), Key::Num3);
  EXPECT_EQ(keyFromName("Hyper"), Key::None);
}

TEST(Pointer, ATouchIsThePrimaryButtonAndATapWithinAFrameIsSeen) {
  InputModule in;
  in.step(kDt);
  in.fingerEvent(3, {100, 50}, TouchPhase::Began);
  EXPECT_TRUE(in.pointerDown(0) && in.pointer(0));
  EXPECT_EQ(in.pointerPosition(), Vec2(100, 50));
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  in.step(kDt);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
  in.fingerEvent(3, {110, 50}, TouchPhase::Moved);
  EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(10, 0));
  in.step(kDt);
  in.fingerEvent(3, {110, 50}, TouchPhase::Ended);
  EXPECT_TRUE(in.pointerUp(0));
  EXPECT_FALSE(in.pointer(0));
  in.step(kDt);
  EXPECT_TRUE(in.touches().empty());

  // Down and up inside one frame: the finger is listed once, ended, marked as begun this frame.
  in.fingerEvent(5, {7, 8}, TouchPhase::Began);
  in.fingerEvent(5, {7, 8}, TouchPhase::Ended);
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(in.touches()[0].beganThisFrame);
  EXPECT_TRUE(in.pointerDown(0) && in.pointerUp(0));
  EXPECT_TRUE(in.touchScreen());
}

TEST(Pointer, TheMouseActsAsAFingerWhileItsLeftButtonIsDown) {
  InputModule in;
  in.step(kDt);
  in.pointerMoved({40, 30});
  EXPECT_TRUE(in.touches().empty());
  in.pointerButton(0, true);
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].fingerId, kMouseFinger);
  in.pointerMoved({60, 30});
  EXPECT_EQ(in.touches()[0].position, Vec2(60, 30));
  in.pointerButton(0, false);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  EXPECT_FALSE(in.touchScreen());  // the mouse is not a touch screen
}

TEST(Axes, KeysRampAndFallBackAtThreeUnitsPerSecond) {
  struct Step {
    Key key;       // held during this stretch (None: nothing)
    float seconds;
    float expect;  // Horizontal afterwards
  } steps[] = {
      {Key::Right, 0.1f, 0.3f}, {Key::Right, 0.5f, 1.0f}, {Key::None, 0.1f, 0.7f},
      {Key::Left, 0.1f, -0.3f},  // the opposite way snaps through 0 first
      {Key::None, 0.2f, 0.0f},   {Key::A, 0.2f, -0.6f},
  };
  InputModule in;
  Key held = Key::None;
  for (const Step& s : steps) {
    if (held != s.key) {
      if (held != Key::None) in.keyEvent(held, false);
      if (s.key != Key::None) in.keyEvent(s.key, true);
      held = s.key;
    }
    int n = int(std::lround(s.seconds / 0.01f));
    for (int i = 0; i < n; ++i) {
      in.axis("Horizontal");  // the frame's value is fixed once it is read
      in.step(0.01f);
    }
    EXPECT_NEAR(in.axis("Horizontal"), s.expect, 1e-3f) << keyName(s.key) << " for " << s.seconds;
  }
  EXPECT_FLOAT_EQ(in.axisRaw("Horizontal"), -1.0f);
  EXPECT_EQ(in.axis("Vertical"), 0.0f);
  EXPECT_EQ(in.axis("NoSuchAxis"), 0.0f);
}

TEST(Axes, StickAndOverridesMoveTheAxisAtOnceBeyondTheDeadZone) {
  InputModule in;
  in.apply(padEvent(InputEvent::PadAdded, 7));
  InputEvent a = padEvent(InputEvent::PadAxisEvent, 7);
  a.padAxis = PadAxis::LeftY;
  a.value = 0.1f;  // inside the dead zone
  in.apply(a);
  in.step(kDt);
  EXPECT_EQ(in.axis("Vertical"), 0.0f);
  a.value = 0.6f;
  in.apply(a);
  in.step(kDt);
  EXPECT_NEAR(in.axis("Vertical"), 0.5f, 1e-5f);  // (0.6 - 0.2) / 0.8
  in.setAxisOverride("Horizontal", -0.4f);  // a scripted value is taken as it is
  in.step(kDt);
  EXPECT_NEAR(in.axis("Horizontal"), -0.4f, 1e-5f);
}

TEST(Gamepads, HotPlugButtonsAndTriggersAsButtons) {
  InputModule in;
  in.step(kDt);
  in.apply(padEvent(InputEvent::PadAdded, 11));
  in.apply(padEvent(InputEvent::PadAdded, 12));
  EXPECT_EQ(in.gamepadCount(), 2);
  InputEvent b = padEvent(InputEvent::PadButtonEvent, 12);
  b.padButton = PadButton::South;
  b.down = true;
  in.apply(b);
  InputEvent t = padEvent(InputEvent::PadAxisEvent, 11);
  t.padAxis = PadAxis::RightTrigger;
  t.value = 0.8f;
  in.apply(t);
  EXPECT_TRUE(in.padButtonDown(PadButton::South, -1));
  EXPECT_TRUE(in.padButton(PadButton::South, 1));
  EXPECT_FALSE(in.padButton(PadButton::South, 0));
  EXPECT_TRUE(in.padButton(PadButton::RightTrigger, 0));
  in.step(kDt);
  // Unplugging lets go of what it held and frees its slot.
  in.apply(padEvent(InputEvent::PadRemoved, 12));
  EXPECT_TRUE(in.padButtonUp(PadButton::South, -1));
  EXPECT_EQ(in.gamepadCount(), 1);
  EXPECT_TRUE(in.padButton(PadButton::RightTrigger, 0));
}

// Holds `k` for `seconds` at `dt` per frame, then releases it.
void hold(InputModule& in, Key k, float seconds, float dt) {
  in.keyEvent(k, true);
  for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) {
    in.step(dt);
    in.acceleration();  // this frame moves the device with the key still held
  }
  in.keyEvent(k, false);
}

TEST(Tilt, EmulatedDeviceRestsLevelFollowsKeysAndReturnsToRest) {
  InputModule in;
  for (int i = 0; i < 30; ++i) in.step(kDt);
  Vec3 rest = in.acceleration();
  EXPECT_EQ(rest, Vec3(0, 0, -1));
  EXPECT_FALSE(in.accelerometerPresent());

  hold(in, Key::Right, 1.5f, kDt);
  Vec3 tilted = in.acceleration();
  const float want = std::sin(in.tiltSettings().keyAngle * kDegToRad);
  EXPECT_NEAR(tilted.x, want, 0.01f);  // settled at the key angle, right edge down
  EXPECT_NEAR(tilted.y, 0.0f, 1e-6f);
  EXPECT_NEAR(length(tilted), 1.0f, 1e-5f);

  for (int i = 0; i < 120; ++i) in.step(kDt);
  EXPECT_NEAR(in.acceleration().x, 0.0f, 0.002f);

  hold(in, Key::Up, 1.5f, kDt);
  EXPECT_GT(in.acceleration().y, 0.1f);  // top edge away
}

TEST(Tilt, TheSamePathAtAnyFrameRate) {
  InputModule slow, fast;
  hold(slow, Key::Left, 0.5f, 1.0f / 30);
  hold(fast, Key::Left, 0.5f, 1.0f / 120);
  EXPECT_NEAR(slow.acceleration().x, fast.acceleration().x, 2e-3f);
  EXPECT_LT(slow.acceleration().x, -0.05f);
}

TEST(Tilt, CalibratingKeepsTheCurrentAngleAsNeutral) {
  // The game keeps the reading at mission start; the device held there reads zero after that.
  InputModule in;
  in.keyEvent(Key::Left, true);
  for (int i = 0; i < 120; ++i) {
    in.acceleration();
    in.step(kDt);
  }
  const Vec3 neutral = in.acceleration();
  ASSERT_LT(neutral.x, -0.1f);
  for (int i = 0; i < 30; ++i) in.step(kDt);
  EXPECT_NEAR(length(in.acceleration() - neutral), 0.0f, 1e-4f);
  in.keyEvent(Key::Left, false);
  for (int i = 0; i < 60; ++i) in.step(kDt);
  EXPECT_GT((in.acceleration() - neutral).x, 0.1f);  // back at level: a turn the other way
}

TEST(Tilt, RightMouseDragTiltsAndSensorsAndScriptsTakeOver) {
  InputModule in;
  in.pointerMoved({400, 240});
  in.pointerButton(1, true);
  in.pointerMoved({500, 240});  // 100 px right
  for (int i = 0; i < 120; ++i) in.step(kDt);
  EXPECT_NEAR(in.acceleration().x, std::sin(100 * in.tiltSettings().dragDegreesPerPixel * kDegToRad), 0.01f);

  InputEvent s;
  s.kind = InputEvent::Sensor;
  s.vec = {0.2f, 0.1f, -0.97f};
  in.apply(s);
  EXPECT_TRUE(in.accelerometerPresent());
  EXPECT_EQ(in.acceleration(), s.vec);
  in.setScriptedTilt(Vec3(0.5f, 0, -0.8f));
  EXPECT_EQ(in.acceleration(), Vec3(0.5f, 0, -0.8f));
}

}  // namespace
