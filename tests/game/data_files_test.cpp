// Every scene in the build list and every template of the game's data loads without a data error.
#include <filesystem>

#include "engine/io/input_module.h"
#include "engine/scene.h"
#include "platform/gui.h"
#include "platform/render.h"
#include "game/state/GlobalEngine.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

// Runs the game on its real data and fails on a data error, whether it is thrown or only logged.
// Two tests sweep the whole build list and the templates folder, then search the logger for error
// lines, since a problem that throws nothing would otherwise pass. The other two queue input
// events and step frames, then read the particles or the button sprite that the input should
// change.
class GameData : public test::GameFixture {};

TEST_F(GameData, EverySceneOfTheBuildListLoads) {
  startRealGame();
  GlobalEngine::currentScene = 1;  // "Loading" then has a mission to load
  const auto scenes = engine_->scenes().buildList();
  ASSERT_GE(scenes.size(), 15u);
  EXPECT_EQ(scenes[0], "startup");
  EXPECT_EQ(scenes[2], "main menu");
  for (const std::string& name : scenes) {
    // A throw fails this scene by name and the loop goes on, so one run reports each broken scene.
    EXPECT_NO_THROW(engine_->scenes().loadNow(name)) << name;
    frames(1);
  }
  for (const auto& line : engine_->logger().lines())
    EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(GameData, EveryTemplateMakesACopy) {
  startRealGame();
  engine_->scenes().loadNow("Sea");
  int count = 0;
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(SKYFANG_DATA_DIR) / "templates")) {
    if (f.path().extension() != ".json") continue;
    std::string name = f.path().stem().string();
    // Reset to null for each template, so a throw cannot leave the previous copy here to satisfy
    // the null check.
    Object* copy = nullptr;
    EXPECT_NO_THROW(copy = engine_->scenes().instantiateOrThrow(name, {0, 60, 0}, identityQuat(), true)) << name;
    EXPECT_NE(copy, nullptr) << name;
    ++count;
  }
  frames(2);
  EXPECT_GE(count, 30) << "the templates folder was not found or is nearly empty";
  for (const auto& line : engine_->logger().lines())
    EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(GameData, UiDemoBoomShowsAnExplosionByTheHelicopter) {
  startRealGame();
  engine_->scenes().loadNow("UIDemo");
  frames(2);
  auto* blast = findObject("Speakers/Boom/Blast")->getComponent<ParticleSystem>();
  EXPECT_EQ(blast->particleCount(), 0) << "nothing before the click";
  auto* in = service<InputModule>();
  // Each call queues one event and steps a frame, so press and release reach the game in separate
  // frames.
  auto click = [&](bool down) {  // on the BOOM button, as a window reports it before a frame
    InputEvent e;
    e.kind = InputEvent::PointerButton;
    e.button = 0;
    e.down = down;
    in->queue(e);
    frames(1);
  };
  in->pointerMoved({327, 44});  // pixels from the bottom left
  click(true);
  click(false);
  frames(5);
  EXPECT_GT(blast->particleCount(), 0);
  EXPECT_LT(distance(blast->object().position(), findObject("Helicopter")->position()), 10.0f);
}

TEST_F(GameData, TheClimbButtonLightsWhileItsKeyIsHeld) {
  startRealGame();
  engine_->scenes().loadNow("Desert");
  frames(2);
  auto* image = findObject("Mission/Climb Button")->getComponent<UiImage>();
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->name, "hud_button");
  InputEvent e;
  e.kind = InputEvent::KeyEvent;
  e.key = Key::E;
  e.down = true;
  service<InputModule>()->queue(e);
  frames(2);
  EXPECT_EQ(image->sprite->name, "hud_button_lit");
  // The same event is reused with only the flag flipped, so the release names the same key as the
  // press.
  e.down = false;
  service<InputModule>()->queue(e);
  frames(2);
  EXPECT_EQ(image->sprite->name, "hud_button");
}

}  // namespace
