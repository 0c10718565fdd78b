// The touch-control package driven by scripted fingers, keys and zone commands.
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "io_fixture.h"
#include "platform/touch.h"

using namespace sf;

namespace {

// Five zones as the game lays them out; the controller drives itself.
const char* kController = R"({"name": "_Touch Controller", "components": [{"type": "TouchController", "fields": {
  "selfDriven": true, "zones": [
    {"name": "forward", "rect": [20, 300, 120, 80], "label": "FWD"},
    {"name": "backward", "rect": [20, 390, 120, 80], "label": "BACK"},
    {"name": "gun", "rect": [660, 390, 120, 80], "label": "GUN"},
    {"name": "rockets", "rect": [660, 300, 120, 80], "label": "RKT"},
    {"name": "missile", "rect": [540, 390, 110, 80], "label": "MSL", "keys": ["M"]}]}}]})";

const char* kBindings = R"({"zones": [{"index": 0, "keys": ["W"]}, {"index": 1, "keys": ["S"]},
  {"index": 2, "keys": ["Space"], "buttons": ["South"]}, {"index": 3, "keys": ["R"]}, {"index": 4, "keys": ["F"]}]})";

class Touch : public test::IoFixture {
 protected:
  TouchController& boot(const std::string& script) {
    data_.write("touch_bindings.json", kBindings);
    startIo(script);
    loadScene(kController);
    return *findObject("_Touch Controller")->getComponent<TouchController>();
  }
  // "H" held, "T" tapped, "." neither, one letter per zone.
  static std::string states(TouchController& c) {
    std::string s;
    for (int i = 0; i < c.zoneCount(); ++i) s += c.getZone(i)->held() ? 'H' : c.getZone(i)->tapped() ? 'T' : '.';
    return s;
  }
};

// Pointer coordinates have their origin at the bottom left: zone 0's centre (80, 340 from the top) is
// (80, 140); zone 2's is (720, 50).
TEST_F(Touch, FingersHoldTheZoneTheyAreInAndATapWithinAFrameCounts) {
  TouchController& c = boot(R"(
@0 touch 0 80 140 down
@1 touch 1 720 50 down
@2 touch 0 80 300 move
@3 touch 1 720 50 up
@4 touch 2 80 140 down
@4 touch 2 80 140 up
@6 pointer 730 60 down
@6 pointer 730 60 up
)");
  const char* expect[] = {"H....", "H.H..", "..H..", ".....", "T....", ".....", "..T.."};
  for (int f = 0; f < 7; ++f) {
    frames(1);
    EXPECT_EQ(states(c), expect[f]) << "frame " << f;
  }
  frames(1);
  EXPECT_FALSE(c.getZone(2)->pressed());
}

TEST_F(Touch, PressedIsHeldOrTappedAndEdgesLastOneFrame) {
  TouchController& c = boot("@1 zone 3 down\n@3 zone 3 up\n@5 zone 1 tap\n");
  struct Row { bool pressed, down, up; } rows[] = {
      {false, false, false}, {true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}};
  for (int f = 0; f < 5; ++f) {
    frames(1);
    const TouchZone& z = *c.getZone(3);
    EXPECT_EQ(z.pressed(), rows[f].pressed) << "frame " << f;
    EXPECT_EQ(z.pressedThisFrame(), rows[f].down) << "frame " << f;
    EXPECT_EQ(z.releasedThisFrame(), rows[f].up) << "frame " << f;
  }
  frames(1);
  EXPECT_TRUE(c.getZone(1)->tapped() && c.getZone(1)->pressed() && !c.getZone(1)->held());
  EXPECT_TRUE(c.getZone(1)->pressedThisFrame() && c.getZone(1)->releasedThisFrame());
}

TEST_F(Touch, BoundKeysHoldZonesAndTheScenesOwnKeysReplaceTheFiles) {
  TouchController& c = boot("@0 key W down\n@0 key F down\n@1 key M down\n@1 key Space down\n@1 key Space up\n@2 key W up\n");
  frames(1);
  EXPECT_EQ(states(c), "H....");  // F is the file's key for zone 4, which the scene binds to M
  frames(1);
  EXPECT_EQ(states(c), "H.T.H");
  frames(1);
  EXPECT_EQ(states(c), "....H");
  EXPECT_EQ(c.getZone(2)->buttons, std::vector<PadButton>{PadButton::South});
}

TEST_F(Touch, ADisabledControllerReportsNothingHeld) {
  TouchController& c = boot("@0 touch 0 80 140 down\n@0 key S down\n");
  frames(1);
  EXPECT_EQ(states(c), "HH...");
  EXPECT_FALSE(gui_->lastFrame().cmds.empty());
  c.setEnabled(false);
  frames(1);
  EXPECT_EQ(states(c), ".....");
  c.poll();  // a driver that keeps polling a disabled controller gets nothing either
  c.update();
  EXPECT_EQ(states(c), ".....");
  EXPECT_TRUE(gui_->lastFrame().cmds.empty());  // and it draws nothing
  c.setEnabled(true);
  frames(1);
  EXPECT_EQ(states(c), "HH...");
  EXPECT_TRUE(c.getZone(0)->pressedThisFrame());  // a fresh press once enabled again
  EXPECT_FALSE(gui_->lastFrame().cmds.empty());
}

TEST_F(Touch, ZonesScaleWithTheWindow) {
  screenW_ = 1600;
  screenH_ = 960;
  TouchController& c = boot("@0 touch 0 160 280 down\n@1 touch 0 720 140 move\n");
  frames(1);
  EXPECT_EQ(c.screenRect(0), (Rect{40, 600, 240, 160}));
  EXPECT_EQ(states(c), "H....");
  frames(1);
  EXPECT_EQ(states(c), ".....");  // zone 3's place in the 800 x 480 layout is no zone here
}

TEST_F(Touch, BadBindingsNameTheFileAndTheEntry) {
  data_.write("touch_bindings.json", R"({"zones": [{"index": 0, "keys": ["W"]}, {"index": 1, "keys": ["Hyper"]}]})");
  startIo();
  loadScene(kController);
  EXPECT_EQ(logCount("touch_bindings.json: zones[1]: keys[0]: unknown key 'Hyper'"), 1);
  EXPECT_EQ(findObject("_Touch Controller")->getComponent<TouchController>()->getZone(0)->keys, std::vector<Key>{Key::W});
}

TEST(TouchBindings, TheShippedFileBindsAKeyToEveryGameZone) {
  std::ifstream in(std::string(SKYFANG_DATA_DIR) + "/touch_bindings.json");
  ASSERT_TRUE(in);
  nlohmann::json j = nlohmann::json::parse(in);
  std::set<int> bound;
  for (const auto& z : j["zones"])
    if (!z["keys"].empty() && keyFromName(z["keys"][0].get<std::string>()) != Key::None) bound.insert(z["index"].get<int>());
  for (int zone = 0; zone < 5; ++zone) EXPECT_TRUE(bound.count(zone)) << "zone " << zone;
}

// A touch screen without a motion sensor: a finger that lands in the middle of the screen drags
// the tilt, measured in the 800 x 480 layout's pixels; one on the side columns (thrust, climb,
// weapons) does not, nor does any finger while the steering is off or once a sensor has spoken.
class FingerSteering : public test::IoFixture {};

TEST_F(FingerSteering, DragsFromTheMiddleOfTheScreenOnly) {
  const float want = std::sin(100 * TiltSettings{}.dragDegreesPerPixel * kDegToRad);
  struct Case {
    bool on;
    float startX;
    bool sensorFirst;
    float wantX;
  } cases[] = {
      {true, 800, false, want},  // the middle
      {true, 200, false, 0},     // the thrust column
      {true, 1400, false, 0},    // the weapons
      {false, 800, false, 0},    // steering off: the desktop's default
      {true, 800, true, 0.2f},   // a real sensor wins
  };
  for (const Case& c : cases) {
    screenW_ = 1600, screenH_ = 960;  // twice the layout: 200 screen pixels are 100 of the layout's
    startIo();
    InputModule& in = *input_;
    in.setFingerSteering(c.on);
    if (c.sensorFirst) {
      InputEvent s;
      s.kind = InputEvent::Sensor;
      s.vec = {0.2f, 0, -0.98f};
      in.apply(s);
    }
    in.fingerEvent(0, {c.startX, 480}, TouchPhase::Began);
    frames(1);
    in.fingerEvent(0, {c.startX + 200, 480}, TouchPhase::Moved);
    frames(120);
    EXPECT_NEAR(in.acceleration().x, c.wantX, 0.01f) << "on " << c.on << " from x " << c.startX;
    in.fingerEvent(0, {c.startX + 200, 480}, TouchPhase::Ended);
    frames(120);
    if (!c.sensorFirst) EXPECT_NEAR(in.acceleration().x, 0, 0.01f) << "let go: back to level";
    engine_.reset();
  }
}

}  // namespace
