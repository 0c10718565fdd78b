// The car mover and the tilt-steered flight controls of the scripted combat set.
#include "game/scripted/PlayerControls.h"
#include "game/scripted/ViewSwitch.h"
#include "platform/device.h"
#include "platform/physics.h"
#include "game/scripted/scripted_fixture.h"

using namespace sf;
using scripted::PlayerControls;

namespace {

// Feeds axes, tilt, keys and gamepad buttons to scripted objects and compares the resulting pose,
// speed or visibility with values worked out by hand. A test boots a scene written as JSON, sets
// the input, steps a fixed number of frames and reads the object back. Frame counts stand for
// time: 60 default frames make a second, as do 50 of 0.02 s. An axis or tilt stays in force until
// it is set again.
class Controls : public test::ScriptedFixture {
 protected:
  // Gravity is off and physics rotation is frozen, so movement and turning come from the controls
  // alone. Another call boots a new engine, and the pointers from the call before must not be used
  // after it.
  void flyer(const std::string& fields = "{}") {
    boot(R"({"name": "Heli", "position": [0, 50, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 1, "useGravity": false, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true}},
        {"type": "BoxCollider"}, {"type": "scripted::PlayerControls", "fields": )" + fields + "}]}");
    heli = findObject("Heli");
    controls = heli->getComponent<PlayerControls>();
  }
  void tilt(float x, float y) { input()->setScriptedTilt(Vec3(x, y, -1)); }
  Object* heli = nullptr;
  PlayerControls* controls = nullptr;
};

TEST_F(Controls, CarTurnsAndDrivesByTheAxes) {
  boot(R"({"name": "Car", "position": [1, 0, 2], "components": [{"type": "scripted::Carmover"}]})");
  Object* car = findObject("Car");
  frames(60);
  EXPECT_EQ(car->position(), Vec3(1, 0, 2)) << "no input, no movement";
  EXPECT_NEAR(angle(car->rotation(), identityQuat()), 0, 1e-3);
  input()->setAxisOverride("Horizontal", 1);
  frames(60);
  EXPECT_NEAR(car->eulerAngles().y, 100, 0.1) << "100 degrees a second";
  EXPECT_NEAR(distance(car->position(), Vec3(1, 0, 2)), 0, 1e-4);
  // The turn has to be zeroed first. If it stayed on, the car would drive a curve and end less
  // than 10 units from its start.
  input()->setAxisOverride("Horizontal", 0);
  input()->setAxisOverride("Vertical", -0.5f);
  frames(60);
  Vec3 back = car->position() - Vec3(1, 0, 2);
  EXPECT_NEAR(length(back), 10, 0.01) << "half speed backward for a second";
  EXPECT_NEAR(dot(normalize(back), car->forward()), -1, 1e-4);
}

TEST_F(Controls, LevelDeviceLetsBankAndPitchDecayAndKeepsYaw) {
  flyer();
  tilt(0.5f, 0.4f);
  frames(10, 0.02);
  Vec3 e = controls->targetEuler();
  EXPECT_NEAR(e.y, 50, 1e-3) << "yaw builds by a.x x turnSpeed each step";
  // Ten steps that each keep 0.8 of the bank and add 0.5 * 10 = 5 degrees approach 5 / 0.2 = 25.
  // After ten steps 0.8^10, about 0.107, is still missing, which leaves about -22.3. Pitch does
  // the same with 4 a step, towards 20.
  EXPECT_NEAR(e.z, -25 * (1 - std::pow(0.8f, 10.0f)), 1e-3) << "bank into the turn";
  EXPECT_NEAR(e.x, 20 * (1 - std::pow(0.8f, 10.0f)), 1e-3);
  EXPECT_NEAR(angle(heli->rotation(), fromEuler(e)), 0, 0.05) << "the default sensitivity turns the body fully";
  tilt(0, 0);
  frames(1, 0.02);
  Vec3 after = controls->targetEuler();
  EXPECT_NEAR(after.y, e.y, 1e-4);
  EXPECT_NEAR(after.z, e.z * 0.8f, 1e-4);
  EXPECT_NEAR(after.x, e.x * 0.8f, 1e-4);
}

TEST_F(Controls, SensitivityIsTheShareOfTheTurnTakenPerStep) {
  flyer(R"({"sensitivity": 0.5, "turnSpeed": 30})");
  tilt(1, 0);
  frames(1, 0.02);
  Quat target = fromEuler(controls->targetEuler());
  // This holds for a single step only, because the body starts at identity. Half of the turn is
  // then taken and half is left.
  EXPECT_NEAR(angle(heli->rotation(), target), angle(identityQuat(), target) / 2, 0.05);
}

TEST_F(Controls, ThrustsForwardAndSetsTheScreenOrientation) {
  flyer();
  EXPECT_EQ(device::orientation(), ScreenOrientation::LandscapeLeft);
  tilt(0, 0);
  frames(50, 0.02);
  Vec3 v = heli->getComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(v.z, 10.2f, 0.3f) << "10.2 N on 1 kg for a second";
  EXPECT_NEAR(v.x, 0, 1e-3);
  flyer(R"({"horizontalOrientation": false})");
  EXPECT_EQ(device::orientation(), ScreenOrientation::Portrait);
}

TEST_F(Controls, ViewSwitchShowsOneViewAtATime) {
  boot(R"({"name": "V1"}, {"name": "V2", "active": false}, {"name": "V3"},
          {"name": "Views", "components": [{"type": "scripted::ViewSwitch", "fields": {"Views": ["@V1", "@V2", "@V3"]}}]})");
  const auto v = findObject("Views")->getComponent<scripted::ViewSwitch>()->Views;  // V2 starts hidden: not findable
  auto shown = [&] {
    std::string s;
    for (const Ref<Object>& r : v) s += r->activeSelf() ? '1' : '0';
    return s;
  };
  frames(1);
  // V3 started active, so the first frame must have hidden it: the component sets all the views,
  // not just the current one.
  EXPECT_EQ(shown(), "100");
  key(Key::C, true);
  frames(1);
  EXPECT_EQ(shown(), "010");
  key(Key::C, false);
  // This step to the third view is checked through the next one. Had the gamepad not counted, the
  // C press below would give "001" instead of "100".
  padButton(PadButton::North, true);
  frames(1);
  padButton(PadButton::North, false);
  key(Key::C, true);
  frames(1);
  EXPECT_EQ(shown(), "100") << "past the last it wraps to the first";
}

}  // namespace
