// The scenario commands of input, zones, tilt, axes, focus and reachability.
#include "io_fixture.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/types.h"

using namespace sf;

namespace {

// Each line must be rejected by `fromText` itself, with no engine started, so a typo in a script
// shows before any frame runs. The commands are registered first because the expected messages
// come from their own argument checks.
TEST(IoCommands, BadLinesNameTheProblem) {
  registerIoCommands();
  struct Case {
    const char* line;
    const char* expect;
  } cases[] = {
      {"@0 key Hyper down", "unknown key 'Hyper'"},
      {"@0 key W sideways", "expected 'down' or 'up'"},
      {"@0 pointer 10", "usage: pointer <x> <y> [down|up]"},
      {"@0 pointer ten 5", "x must be a number, got 'ten'"},
      {"@0 touch -1 5 5 down", "finger id must be 0 or more"},
      {"@0 touch 0 5 5 hover", "expected down, move, up or cancel"},
      {"@0 zone x tap", "zone index must be a whole number"},
      {"@0 tilt 0 0", "usage: tilt <x> <y> <z> | tilt off"},
      {"@0 focus maybe", "expected 'gained' or 'lost'"},
      {"@0 reachable yes", "expected 'true' or 'false'"},
  };
  for (const Case& c : cases) {
    try {
      ScriptRunner::fromText(c.line, "s.txt");
      // A non-fatal failure, so the remaining cases still run when one bad line is accepted.
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << c.line << " -> " << e.what();
      // The message must also carry the script name passed to `fromText`, so the reader knows
      // which file to open.
      EXPECT_NE(std::string(e.what()).find("s.txt"), std::string::npos) << e.what();
    }
  }
}

// Notes focus changes, as a game component may.
class FocusWatcher : public Component {
 public:
  // Not an override: the call arrives through the method name registered with the type in the test
  // below.
  void onFocusChanged(bool f) { seen.push_back(f); }
  std::vector<bool> seen;
};

class IoScript : public test::IoFixture {};

TEST_F(IoScript, CommandsReachTheInputAndDeviceState) {
  Engine& e = startIo(R"(
@0 key LeftShift down
@0 pointer 100 200 down
@0 touch 2 300 100 down
@1 touch 2 310 100 move
@1 tilt 0.1 0.2 -0.97
@1 axis Vertical -0.5
@2 focus lost
@3 focus gained
@3 reachable false
)");
  // Registered before `loadScene`, which looks the component up by this type name.
  e.types().add<FocusWatcher>("FocusWatcher").method("onFocusChanged", &FocusWatcher::onFocusChanged);
  loadScene(R"({"name": "w", "components": [{"type": "FocusWatcher"}]})");
  // Runs the `@0` lines. Checks on edges such as `keyDown` must come before the next frame, which
  // clears them.
  frames(1);
  EXPECT_TRUE(input::keyDown(Key::LeftShift));
  EXPECT_TRUE(input::pointerDown(0));
  EXPECT_EQ(input::touchCount(), 2);  // the mouse finger and finger 2
  frames(1);
  // `touch` takes a list index, not a finger id: finger 2 is second after the mouse finger, and
  // moved from x 300 to 310.
  EXPECT_EQ(input::touch(1).deltaPosition, Vec2(10, 0));
  EXPECT_EQ(input::acceleration(), Vec3(0.1f, 0.2f, -0.97f));
  EXPECT_FLOAT_EQ(input::axis("Vertical"), -0.5f);
  // Still reachable, as that command waits for frame 3.
  EXPECT_TRUE(device::internetReachable());
  // Runs frames 2 and 3, so focus is lost and regained in separate frames.
  frames(2);
  EXPECT_EQ(findObject("w")->getComponent<FocusWatcher>()->seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(device::hasFocus());
  EXPECT_FALSE(device::internetReachable());
  auto d = e.dump();
  EXPECT_EQ(d["modules"]["input"]["tiltSource"], "script");
  // No line releases the key, and losing focus in frame 2 has not let go of it either.
  EXPECT_EQ(d["modules"]["input"]["keysHeld"], nlohmann::json::array({"LeftShift"}));
  EXPECT_EQ(d["modules"]["device"]["focusChanges"], 2);
  EXPECT_EQ(d["modules"]["device"]["reachable"], false);
}

}  // namespace
