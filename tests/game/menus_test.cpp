// Whole missions through the game's own scenes, headless: start-up, menus, briefing, the objective
// panel, pause, the hit table, death, running out of ammunition, the clear and what it unlocks.
#include <filesystem>

#include "engine/io/device_module.h"
#include "engine/io/gui_module.h"
#include "engine/io/input_module.h"
#include "game/damage/DamageControl.h"
#include "game/player/HittedGUI.h"
#include "game/player/Indicator.h"
#include "game/player/PlayerControl.h"
#include "game/player/WeaponLauncher.h"
#include "game/state/Difficulty.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/MissionCatalogue.h"
#include "game/state/TvGamePlayManager.h"
#include "game/ui/AllGUI.h"
#include "game/settings/GameSettings.h"
#include "game/ui/MenuNavigator.h"
#include "game/ui/SettingsMenu.h"
#include "game/ui/soundsystem.h"
#include "platform/audio.h"
#include "platform/gui.h"
#include "platform/render.h"
#include "support/draw_list.h"
#include "support/game_fixture.h"

using namespace sf;
using G = GlobalGameState;

namespace {

// Drives the real game without a window. A test acts by sending named messages to "UI Root" and to
// the object tagged "GameController", lets frames pass, then reads panels, texts, prefs and static
// state. Messages are matched by string, so a handler's odd spelling must be repeated exactly
// here.
class Menus : public test::GameFixture {
 protected:
  // These GlobalEngine fields are static and outlive an engine, so a mission number or a
  // switched-off sound left by one test would otherwise carry over into the next.
  void SetUp() override {
    GameFixture::SetUp();
    GlobalEngine::currentScene = 0;
    GlobalEngine::maxLevel = 0;
    GlobalEngine::soundEnable = GlobalEngine::musicEnable = true;
  }
  /// A fresh launch of the game over the same preferences file.
  void launch() {
    // The old engine goes before the new one starts, so every Object or component pointer taken
    // earlier is dead after a launch and must be looked up again. Passing the same prefsFile_ is
    // what lets stored progress and settings survive the restart.
    engine_.reset();
    startRealGame(prefsFile_);
  }
  /// Runs frames until the scene is `name` (at most `limit` frames).
  bool runUntilScene(const std::string& name, int limit = 400) {
    // The name is checked before each frame, so a scene that is already open costs no time. The
    // check after the loop covers the last frame: with a limit of 10 there are up to 10 frames and
    // 11 checks.
    for (int i = 0; i < limit; ++i) {
      if (sceneName() == name) return true;
      frames(1);
    }
    return sceneName() == name;
  }
  // Looks the root up at each call instead of keeping it, because a launch destroys it. Nothing is
  // checked for null, so call it only in a scene that has a "UI Root" with an AllGUI.
  AllGUI* gui() { return findObject("UI Root")->getComponent<AllGUI>(); }
  void send(const std::string& method, Value arg = {}) { findObject("UI Root")->sendMessage(method, arg); }
  void sendManager(const std::string& method) { findWithTag("GameController")->sendMessage(method); }
  // Answers false both for a closed panel and for a path that does not exist. A test that expects
  // false therefore also passes on a misspelt path; pair it with a true case on the same path
  // where possible.
  bool shown(const std::string& path) {
    Object* o = engine_->world().findByPath(path);
    return o && o->activeInHierarchy();
  }
  /// Launches straight into mission m, as the briefing's play button does, and waits for it.
  void startMission(int m) {
    // A full launch comes first, so each call starts from a new engine over the same prefs. The
    // ASSERT below leaves only this helper when it fails: the test itself carries on, with
    // advertsAtStart_ still at its former value.
    launch();
    engine_->loadFirstScene("main menu");
    frames(1);
    send("TalvorinPlayLevelBriefing", Value(m));
    ASSERT_TRUE(runUntilScene(std::string(missions::levelRow(m).scene)));
    frames(1);
    // The baseline is read once the mission is open, so newAdverts() leaves out whatever was
    // requested on the way in.
    advertsAtStart_ = adverts();
  }
  /// Removes the enemies the mission's scene brings, so a test counts only its own registrations.
  void clearSceneEnemies() {
    // Call this while the objective panel is still open. Once the mission has started, having no
    // enemies left counts as a clear, so a test that wants play to go on must register its own
    // before closeObjective().
    for (const char* tag : {"Enemy", "AirEnemy"})
      for (Object* o : findAllWithTag(tag)) destroy(o);
    frames(1);
  }
  void closeObjective() {
    // Stands for the start button of the objective panel: it closes the panel and sets the clock
    // running. Enemy counts can bring a clear only from here on.
    send("objfuntion");
    frames(1);
  }
  PlayerControl* player() {
    // Null once the player has been destroyed, as after a death.
    Object* p = findObject("Player");
    return p ? p->getComponent<PlayerControl>() : nullptr;
  }
  void hitPlayer(const char* templ, int count = 1) {
    // The position is read once, before anything is spawned. All projectiles appear on the
    // player's own position in the same frame, so a count of 3 makes three hits land together
    // instead of one after another. The two frames let the contacts be found and handled. The
    // player must still exist.
    Vec3 at = findObject("Player")->position();
    for (int i = 0; i < count; ++i) instantiate(templ, at);
    frames(2);
  }
  int adverts() { return service<DeviceModule>()->fullScreenRequests(); }
  /// Adverts asked for since the mission opened.
  int newAdverts() { return adverts() - advertsAtStart_; }
  int advertsAtStart_ = 0;
  // The display shows tenths of the health value, so a full 1000 reads as 100.
  std::string healthText() { return findObject("UI Root/Health Bar/Value")->getComponent<UiText>()->text; }

};

TEST_F(Menus, StartUpLeadsToTheMenuAndABriefingToItsMission) {
  struct Case { int mission; const char* briefing; const char* scene; int level; };
  // Each level holds three missions, so the level is (mission - 1) / 3 + 1 in whole numbers: 17
  // gives 16 / 3 + 1 = 6 and 30 gives 29 / 3 + 1 = 10. The cases take the first mission, one from
  // the middle and the last.
  for (Case c : {Case{1, "Mission1Briefing", "Sea", 1}, Case{17, "Mission17Briefing", "Sea 1", 6},
                 Case{30, "Mission30Briefing", "DarkOcean 1", 10}}) {
    SCOPED_TRACE(c.mission);
    launch();
    // Written before the first scene loads, so the menu already finds all levels open when it
    // reads the key; mission 30 could not be reached otherwise.
    prefs::setInt("MaxLevel", 30);
    engine_->loadFirstScene("0");
    ASSERT_TRUE(runUntilScene("main menu"));
    frames(1);
    EXPECT_EQ(time::scale(), 0);
    EXPECT_EQ(gui()->currentState, AllGUI::GameState::MainMenu);
    send("PressedPlayMainMenu");
    EXPECT_EQ(gui()->currentState, AllGUI::GameState::SequenceScreen);
    frames(60);  // one second of real time, with the clock stopped
    EXPECT_EQ(gui()->currentState, AllGUI::GameState::LevelSelect) << "the overlay waits in real time";
    EXPECT_FALSE(shown("UI Root/Level Select/Loading"));
    send("level" + std::to_string(c.level));
    // The card is looked up by path and handed over by id further down, because the play handler
    // works out the mission number from the card it is given and not from a number in the message.
    Object* card = engine_->world().findByPath("UI Root/Level" + std::to_string(c.level) + "/" + c.briefing);
    ASSERT_NE(card, nullptr);
    send("SelectLevel", Value(engine_->world().findByPath(std::string("UI Root/Level Select/") + c.scene)->id()));
    EXPECT_EQ(gui()->selectedLevel(), c.level);
    send("PressedPlayMissionBriefing", Value(card->id()));
    EXPECT_EQ(GlobalEngine::currentScene, c.mission);
    EXPECT_EQ(time::scale(), 1) << "the clock runs again before the load";
    // A single frame is enough to reach the loading scene; the mission itself follows only when
    // its load has finished, hence the wait after it.
    frames(1);
    EXPECT_EQ(sceneName(), "Loading");
    ASSERT_TRUE(runUntilScene(c.scene));
    frames(1);
    EXPECT_TRUE(shown("UI Root/Objective Panel"));
    EXPECT_EQ(time::scale(), 0);
    // Compared for exact equality after 30 frames: a stopped clock must add nothing at all, not
    // merely very little.
    const double t0 = time::now();
    frames(30);
    EXPECT_EQ(time::now(), t0) << "the clock stays stopped behind the objective panel";
    closeObjective();
    EXPECT_EQ(time::scale(), 1);
    EXPECT_TRUE(findWithTag("GameController")->getComponent<TvGamePlayManager>()->started());
  }
}

TEST_F(Menus, EveryEnvironmentSceneHasItsPanelsAndDisplay) {
  for (int level = 1; level <= 10; ++level) {
    // The first mission of each level: level 1 gives 1, level 4 gives 10 and level 10 gives 28, so
    // ten launches visit every level's scene.
    const int m = 3 * level - 2;
    SCOPED_TRACE(m);
    startMission(m);
    EXPECT_TRUE(shown("UI Root/Objective Panel"));
    EXPECT_EQ(findObject("UI Root/Objective Panel/Objective")->getComponent<UiText>()->text.empty(), false);
    Object* gc = findWithTag("GameController");
    ASSERT_NE(gc, nullptr);
    auto* manager = gc->getComponent<TvGamePlayManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->AllGui.get(), findObject("UI Root"));
    EXPECT_NE(gc->getComponentInChildren<HittedGUI>(true), nullptr);
    EXPECT_NE(player()->HealthText.get(), nullptr);
    EXPECT_NE(player()->levlfailed.get(), nullptr);
    EXPECT_NE(findObject("Player/Smoke"), nullptr);
  }
  for (const auto& line : engine_->logger().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(Menus, LockImagesFollowTheHighestUnlockedMission) {
  struct Case { int maxLevel; int firstLocked; };  // 0: key absent; firstLocked 11: none locked
  // Level n, from 2 up, opens when MaxLevel reaches 3n - 4, the second mission of the level
  // before. Level 3 needs 5 and level 10 needs 26, which is why 25 still locks level 10 and 26
  // locks nothing.
  for (Case c : {Case{0, 2}, Case{2, 3}, Case{5, 4}, Case{25, 10}, Case{26, 11}}) {
    SCOPED_TRACE(c.maxLevel);
    launch();
    // Launches within a test share one prefs file, so the case with the key absent has to run
    // first; after any other case the key would be there.
    if (c.maxLevel) prefs::setInt("MaxLevel", c.maxLevel);
    engine_->loadFirstScene("main menu");
    frames(1);
    for (int n = 1; n <= missions::levelCount(); ++n) {
      Object* lock = engine_->world().findByPath("UI Root/Level Select/" + missions::level(n).scene + "/Lock");
      ASSERT_NE(lock, nullptr);
      // The level select is closed on the main menu, so its children are never active in the
      // hierarchy here. Only the lock's own flag tells whether the menu hid it.
      EXPECT_EQ(lock->activeSelf(), n >= c.firstLocked) << "level " << n;
    }
  }
}

TEST_F(Menus, AMissionWhoseSceneFailsToLoadSaysSoAndLeadsBackToTheMenu) {
  // A copy of the game's data with mission 1's scene broken: the loading screen must not wait forever.
  const std::string scene(missions::levelRow(1).scene);
  // The copy lies in the fixture's own data directory, so the scene can be overwritten without
  // touching the game's real files.
  std::filesystem::copy(SKYFANG_DATA_DIR, data_.path() / "game", std::filesystem::copy_options::recursive);
  // The text is valid JSON, so it is the unknown component type that stops the load. The message
  // on screen must name both the file and that type, as checked below.
  data_.write("game/scenes/" + scene + ".json", R"({"objects": [{"name": "Sun", "components": [{"type": "NoSuchThing"}]}]})");
  // Back to the menu by either key the button takes, or by a click on it.
  for (const char* way : {"Escape", "Return", "click"}) {
    SCOPED_TRACE(way);
    engine_.reset();
    // launch() is not used because this start needs the second argument, which points the engine
    // at the altered copy.
    startRealGame(prefsFile_, (data_.path() / "game").string());
    engine_->loadFirstScene("main menu");
    frames(1);
    send("TalvorinPlayLevelBriefing", Value(1));
    ASSERT_TRUE(runUntilScene("Loading"));
    // A few extra frames show that the loading scene stays put with its message, neither moving on
    // nor dropping back by itself.
    frames(5);
    EXPECT_EQ(sceneName(), "Loading");
    ASSERT_TRUE(shown("UI Root/Failed"));
    const std::string fault = findObject("UI Root/Failed/Fault")->getComponent<UiText>()->text;
    EXPECT_NE(fault.find(scene + ".json"), std::string::npos) << fault;
    EXPECT_NE(fault.find("NoSuchThing"), std::string::npos) << fault;
    // Wrapped in a std::string because comparing two char pointers would compare addresses and not
    // the words.
    if (std::string(way) == "click")
      findObject("UI Root/Failed/Main Menu")->getComponent<UiButton>()->click();
    else
      script(std::string("@0 key ") + way + " down\n@1 key " + way + " up\n");
    EXPECT_TRUE(runUntilScene("main menu", 10));
  }
}

TEST_F(Menus, APointerTakesTheFocusOnlyByMovingAndTabStepsInScreenOrder) {
  launch();
  // The mouse rests on the music switch as the menu opens (pointer positions count from the bottom).
  script("@0 pointer 259 40\n");
  engine_->loadFirstScene("main menu");
  frames(3);
  auto* nav = findObject("UI Root")->getComponent<MenuNavigator>();
  // Reads the focus anew at each call and gives "none" when nothing has it, so a failed check
  // prints a name instead of reading through null. The nav pointer holds as long as the test stays
  // in this scene.
  auto focusName = [&] { return nav->focused() ? nav->focused()->object().name() : std::string("none"); };
  EXPECT_EQ(focusName(), "Play") << "a resting pointer leaves the focus where the screen puts it";
  // A small move, 3 across and 2 up, that still ends on the same switch: what changes the focus is
  // the movement, not a new place.
  script("@0 pointer 262 42\n");
  frames(2);
  EXPECT_EQ(focusName(), "Music On") << "moved onto the switch, the pointer takes the focus";
  // A script's lines all fall due at once here, so Shift is held over frames of its own.
  auto press = [&](bool shift) {
    if (shift) {
      script("@0 key LeftShift down\n");
      frames(1);
    }
    script("@0 key Tab down\n@0 key Tab up\n");
    frames(1);
    // Shift goes up only after the frame that saw Tab, or the step would be read as a plain Tab
    // and go forward.
    if (shift) script("@0 key LeftShift up\n");
    frames(2);
  };
  std::vector<std::string> order;
  // The expected order comes from the navigator's own candidates, so the test need not list
  // buttons, some of which depend on the build or the platform.
  for (UiButton* b : nav->candidates()) order.push_back(b->object().name());
  const size_t n = order.size(), music = size_t(std::find(order.begin(), order.end(), "Music On") - order.begin());
  // If "Music On" is not among the candidates, find() gives the end and music equals n, which
  // stops the test here before anything is indexed. music > 0 keeps order[music - 1] in range.
  ASSERT_TRUE(n > 2 && music > 0 && music < n);
  press(true);
  EXPECT_EQ(focusName(), order[music - 1]) << "Shift+Tab: the one before";
  // Two steps: the first returns to the switch, the second goes one past it. The remainder covers
  // a switch that is last in the list: with n = 5 and music = 4 the expected index is 0.
  press(false);
  press(false);
  EXPECT_EQ(focusName(), order[(music + 1) % n]) << "Tab: the one after";
  // At most as many presses as there are buttons, so a focus that never comes round ends in a
  // failed check and not in an endless loop.
  for (size_t i = 0; i < order.size() && focusName() != order.front(); ++i) press(false);
  EXPECT_EQ(focusName(), order.front()) << "Tab wraps round to the first";
  press(true);
  EXPECT_EQ(focusName(), order.back()) << "and Shift+Tab from the first to the last";
}

TEST_F(Menus, EverySettingsRowShowsItsValue) {
  launch();
  engine_->loadFirstScene("main menu");
  frames(1);
  send("OpenSettings");
  frames(2);
  Object* panel = findObject("UI Root/Settings Panel");
  ASSERT_NE(panel, nullptr);
  // A row is recognised by having a child named "Value"; other children of the panel are passed
  // over. Comparing the number with kRows catches both a table entry without a row on screen and a
  // row without an entry.
  int rows = 0;
  for (int i = 0; i < panel->childCount(); ++i)
    if (Object *row = panel->child(i), *value = row->find("Value"); value) {
      ++rows;
      EXPECT_FALSE(value->getComponent<UiText>()->text.empty()) << row->name() << " shows no value";
    }
  EXPECT_EQ(rows, int(std::size(SettingsMenu::kRows)));
}

TEST_F(Menus, KeyboardMovesTheFocusAndSkipsLockedLevels) {
  launch();
  prefs::setInt("MaxLevel", 5);  // levels 1 to 3 open
  engine_->loadFirstScene("main menu");
  frames(2);
  auto* nav = findObject("UI Root")->getComponent<MenuNavigator>();
  auto focusName = [&] { return nav->focused() ? nav->focused()->object().name() : std::string("none"); };
  EXPECT_EQ(focusName(), "Play");
  auto press = [&](const char* key) {
    script(std::string("@0 key ") + key + " down\n@1 key " + key + " up\n");
    frames(3);
  };
  press("Down");
  EXPECT_EQ(focusName(), "Settings");
  press("Down");
  EXPECT_EQ(focusName(), "Exit");
  press("Return");
  EXPECT_TRUE(shown("UI Root/Exit Panel"));
  EXPECT_EQ(focusName(), "No") << "the dialog takes the focus, on its harmless answer";
  // Closing the dialog puts the focus on the menu's first button, not back on Exit, so the next
  // Return starts play.
  press("Escape");
  EXPECT_FALSE(shown("UI Root/Exit Panel"));
  EXPECT_EQ(focusName(), "Play");
  press("Return");  // level select
  // The level select appears only after an overlay has waited in real time, so the focus cannot be
  // on a level straight after the key.
  frames(40);
  EXPECT_EQ(focusName(), "Sea");
  // Two steps right from level 1 pass level 2 and reach level 3. The next one would be level 4,
  // which needs a MaxLevel of 8 and is locked at 5.
  press("Right");
  press("Right");
  EXPECT_EQ(focusName(), "ArabianCity");
  press("Right");
  EXPECT_EQ(focusName(), "ArabianCity") << "a locked level takes no focus";
  press("Return");
  EXPECT_TRUE(shown("UI Root/Level3"));
  EXPECT_EQ(focusName(), "Play");  // the easy briefing's
  press("Return");
  ASSERT_TRUE(runUntilScene("ArabianCity"));
  // The first briefing of level 3 is mission 3 * 3 - 2 = 7.
  EXPECT_EQ(GlobalEngine::currentScene, 7);
}

TEST_F(Menus, GamepadStartsPausesAndResumesAMission) {
  startMission(1);
  // Without an enemy registered by hand the mission's course would rest on those the scene brings;
  // this one is never removed, so no clear can cut in.
  sendManager("RegisteredEnemies");
  auto* in = service<InputModule>();
  // Queues one event and runs one frame, so the game sees each event in a frame of its own. The
  // parameters that do not matter for a kind are just filled in, as South and false are for
  // PadAdded. The id stays the same, so all events belong to the pad added first.
  auto pad = [&](InputEvent::Kind kind, PadButton b, bool down, PadAxis a = PadAxis::LeftX, float v = 0) {
    InputEvent ev;
    ev.kind = kind;
    ev.id = 1;
    ev.padButton = b;
    ev.down = down;
    ev.padAxis = a;
    ev.value = v;
    in->queue(ev);
    frames(1);
  };
  auto press = [&](PadButton b) {
    pad(InputEvent::PadButtonEvent, b, true);
    pad(InputEvent::PadButtonEvent, b, false);
  };
  pad(InputEvent::PadAdded, PadButton::South, false);
  auto* nav = findObject("UI Root")->getComponent<MenuNavigator>();
  ASSERT_NE(nav->focused(), nullptr);
  EXPECT_EQ(nav->focused()->object().name(), "Start");
  press(PadButton::South);
  EXPECT_FALSE(shown("UI Root/Objective Panel"));
  EXPECT_EQ(time::scale(), 1);
  EXPECT_EQ(nav->focused(), nullptr) << "in flight the focus rests: the pause button is left to Start";
  press(PadButton::Start);
  EXPECT_TRUE(shown("UI Root/Pause Panel"));
  pad(InputEvent::PadAxisEvent, PadButton::South, false, PadAxis::LeftY, -1);  // stick down
  // Returns the stick to the centre so that it does not count as still held down while the next
  // button is pressed.
  pad(InputEvent::PadAxisEvent, PadButton::South, false, PadAxis::LeftY, 0);
  EXPECT_EQ(nav->focused()->object().name(), "Settings");
  press(PadButton::East);
  EXPECT_FALSE(shown("UI Root/Pause Panel")) << "B goes back to the mission";
  EXPECT_EQ(time::scale(), 1);
  EXPECT_EQ(logCount("Resume"), 1);
}

TEST_F(Menus, PlayHandlersRefuseMissionNumbersOutsideTheCampaign) {
  launch();
  engine_->loadFirstScene("main menu");
  frames(1);
  // The nearest numbers outside 1 to 30 on either side, and a negative one. A refusal must leave
  // the scene as it is, so the menu is still usable afterwards.
  for (int bad : {0, 31, -4}) {
    send("TalvorinPlayLevelBriefing", Value(bad));
    frames(1);
    EXPECT_EQ(sceneName(), "main menu") << bad;
  }
  send("PressedPlayMissionBriefing", Value(findObject("UI Root/Menu")->id()));  // not a briefing: number stays 0
  frames(1);
  EXPECT_EQ(sceneName(), "main menu");
  EXPECT_EQ(time::scale(), 0);
  // The whole count and not newAdverts(): startMission() was not called here, so there is no
  // baseline to subtract.
  EXPECT_EQ(adverts(), 0);
}

TEST_F(Menus, PauseAndResumeAndNoPauseBehindPanels) {
  startMission(1);
  // The same two messages are sent again after the objective panel has closed, so the only
  // difference between the refused pause and the accepted one is that panel.
  send("pausesetup");
  send("PressedPause");
  EXPECT_FALSE(shown("UI Root/Pause Panel")) << "no pause behind the objective panel";
  sendManager("RegisteredEnemies");  // an enemy keeps the mission going
  closeObjective();
  send("pausesetup");
  send("PressedPause");
  EXPECT_TRUE(shown("UI Root/Pause Panel"));
  EXPECT_EQ(time::scale(), 0);
  EXPECT_EQ(gui()->currentState, AllGUI::GameState::Pause);
  EXPECT_FALSE(findObject("Player")->getComponent<Indicator>()->enabled());
  send("PressedResumePause");
  frames(1);
  EXPECT_EQ(time::scale(), 1);
  EXPECT_FALSE(shown("UI Root/Pause Panel"));
  EXPECT_TRUE(shown("GUI/pause"));
  EXPECT_EQ(logCount("Resume"), 1);
  // The exit dialog's no gives the crosshair back.
  send("PressedExit1");
  send("PressedNoExitGame1");
  EXPECT_TRUE(findObject("Player")->getComponent<Indicator>()->enabled());
  EXPECT_EQ(time::scale(), 1);
}

// The crosshair and the missile's lock-on marks belong to play: over a panel they would cover its buttons.
TEST_F(Menus, NoCrosshairOrLockOnMarksOverAPanel) {
  startMission(1);
  // Taken from the components before any panel check, so the test follows whatever textures the
  // scene uses.
  const Texture cross = findObject("Player")->getComponent<Indicator>()->Crosshair;
  const Texture lock = findObject("Player/weapon/GuideMissile")->getComponent<WeaponLauncher>()->TargetLockOnTexture;
  // Every call runs a frame and then counts the quads that frame drew with the texture, so each
  // check moves the game on a little and sees the state as it is now, not as it was before the
  // last message.
  auto drawn = [&](const Texture& t) {
    frames(1);
    return test::quadsOf(service<GuiModule>()->lastFrame(), t).size();
  };
  EXPECT_EQ(drawn(cross), 0u) << "behind the objective panel";
  EXPECT_EQ(drawn(lock), 0u);
  sendManager("RegisteredEnemies");
  closeObjective();
  EXPECT_GT(drawn(cross), 0u);
  EXPECT_GT(drawn(lock), 0u) << "the Sea's boats lie ahead at the start";
  send("pausesetup");
  send("PressedPause");
  EXPECT_EQ(drawn(cross), 0u) << "behind the pause panel";
  EXPECT_EQ(drawn(lock), 0u);
  send("PressedResumePause");
  EXPECT_GT(drawn(lock), 0u);
  send("MissionFail");
  EXPECT_GT(time::scale(), 0) << "the failed panel shows while the clock runs";
  EXPECT_EQ(drawn(cross), 0u) << "behind the failed panel";
  EXPECT_EQ(drawn(lock), 0u);
}

TEST_F(Menus, ManagerClearsOnceWhenTheLastEnemyIsGone) {
  startMission(7);
  clearSceneEnemies();
  // Three enemies are counted, one leaves behind the objective panel and two during play: 3, 2, 1,
  // 0. The count must go down even before the start, though the mission may not be cleared there.
  for (int i = 0; i < 3; ++i) sendManager("RegisteredEnemies");
  sendManager("UnRegisterEnemies");
  frames(1);
  EXPECT_FALSE(shown("UI Root/Cleared Panel")) << "not before the objective panel is closed";
  closeObjective();
  sendManager("UnRegisterEnemies");
  frames(1);
  EXPECT_EQ(findObject("Mission/GameController/Enemy Count")->getComponent<UiText>()->text, " 1");
  EXPECT_FALSE(shown("UI Root/Cleared Panel"));
  sendManager("UnRegisterEnemies");
  frames(2);
  EXPECT_TRUE(shown("UI Root/Cleared Panel"));
  EXPECT_EQ(gui()->currentState, AllGUI::GameState::PreState);
  // The unlock is stored before the panel can be used, not after the wait.
  EXPECT_EQ(prefs::getInt("MaxLevel"), 8);
  EXPECT_EQ(prefs::getInt("ClearedLevels"), 3);
  // A little over a second at 60 frames per second: the state goes from PreState to Complete and
  // the clock stops only after that wait.
  frames(70);
  EXPECT_EQ(time::scale(), 0);
  EXPECT_EQ(gui()->currentState, AllGUI::GameState::Complete);
  // A fail after the clear does not count, and pausing is over.
  send("MissionFail");
  send("pausesetup");
  frames(1);
  EXPECT_FALSE(shown("UI Root/Failed Panel"));
  EXPECT_FALSE(shown("UI Root/Pause Panel"));
  EXPECT_EQ(newAdverts(), 0);
  // Next shows what follows and can come back to the cleared panel.
  send("PressedNextLevelLevelClear");
  EXPECT_EQ(findObject("UI Root/Next Panel/Mission")->getComponent<UiText>()->text, "Mission 8: Arabian City, Medium");
  send("mission2setup");
  EXPECT_TRUE(shown("UI Root/Cleared Panel"));
  EXPECT_EQ(time::scale(), 0);

  // After a restart the next level's lock is gone.
  send("PressedMenuLevelClear");
  launch();
  engine_->loadFirstScene("main menu");
  frames(1);
  EXPECT_EQ(GlobalEngine::maxLevel, 8);
  EXPECT_FALSE(engine_->world().findByPath("UI Root/Level Select/Snow/Lock")->activeSelf()) << "8 opens level 4";
  EXPECT_TRUE(engine_->world().findByPath("UI Root/Level Select/DarkOcean/Lock")->activeSelf());
}

TEST_F(Menus, ProgressNeverGoesBack) {
  // Stored values are what the prefs hold before the clear; the last two are what they must hold
  // after it. Mission 7 over 3 and 0 raises them to 8 and 3. Mission 2 would give only 3 and 1, so
  // the stored 8 and 3 stay. Mission 30 is the last, so it stores 30 and not 31.
  struct Case { int mission; int stored; int storedCleared; int maxLevel; int cleared; };
  for (Case c : {Case{7, 3, 0, 8, 3}, Case{2, 8, 3, 8, 3}, Case{30, 12, 4, 30, 10}, Case{1, 20, 7, 20, 7}}) {
    SCOPED_TRACE(c.mission);
    startMission(c.mission);
    clearSceneEnemies();
    // Set after startMission(), because the menu it passes through would already have read them.
    // The static maxLevel then disagrees with the file: for mission 2 a clear that trusted the
    // static 1 would write 3 over the stored 8.
    prefs::setInt("MaxLevel", c.stored);
    prefs::setInt("ClearedLevels", c.storedCleared);
    GlobalEngine::maxLevel = 1;  // a run that never visited the menu
    // No enemies are left, so closing the panel clears the mission at once.
    closeObjective();
    frames(2);
    EXPECT_EQ(prefs::getInt("MaxLevel"), c.maxLevel);
    EXPECT_EQ(prefs::getInt("ClearedLevels"), c.cleared);
    send("PressedNextLevelLevelClear");
    EXPECT_EQ(shown("UI Root/Next Panel/Play"), c.mission < 30) << "nothing to play after the last mission";
  }
}

TEST_F(Menus, HitTableHealthDisplayAndSmoke) {
  startMission(1);
  sendManager("RegisteredEnemies");
  closeObjective();
  // The damage per hit is the mission's difficulty's.
  const float bullet = float(difficulty::of(1).bulletDamage), rocket = float(difficulty::of(1).rocketDamage);
  // With zero damage the comparisons below would pass even if no hit were ever counted.
  ASSERT_GT(bullet, 0);
  ASSERT_GT(rocket, 0);
  struct Case { const char* templ; float lost; };
  for (Case c : {Case{"bullet_enemy", bullet}, Case{"bullet_enemy air", bullet}, Case{"bullet_rocket enemy", rocket},
                 Case{"bullet_normal", 0}}) {
    SCOPED_TRACE(c.templ);
    // Health is read afresh for each case, so one wrong loss does not make the later cases fail as
    // well.
    const float before = G::myhealth;
    hitPlayer(c.templ);
    EXPECT_FLOAT_EQ(G::myhealth, before - c.lost);
  }
  // The sum is cut to a whole number before the whole division by 10, so 955 health would show as
  // 95. The two bullet kinds cost the same, hence twice the bullet.
  EXPECT_EQ(healthText(), std::to_string(int(1000 - 2 * bullet - rocket) / 10));  // of 1000
  // Counts the images whose alpha is above 0.3, so a faint rest of the glow does not count as lit.
  auto overlayLit = [] {
    int lit = 0;
    for (auto* img : findObject("Mission/GameController/Damage Overlay")->getComponentsInChildren<UiImage>())
      lit += img->color.a > 0.3f;
    return lit;
  };
  hitPlayer("bullet_rocket enemy");
  EXPECT_EQ(overlayLit(), 5) << "a rocket lights every overlay image";
  frames(200);
  EXPECT_EQ(overlayLit(), 0) << "and they fade";
  // The quality is render state that outlasts the mission, so it is put back to its default below
  // before anything else is checked.
  render::setQuality(GameSettings::renderQuality(GameSettings::Quality::Low));
  hitPlayer("bullet_rocket enemy");
  EXPECT_EQ(overlayLit(), 1) << "at low quality only the glow about the health bar";
  EXPECT_GT(findObject("Mission/GameController/Damage Overlay/Health")->getComponent<UiImage>()->color.a, 0.3f);
  render::setQuality({});
  frames(200);
  auto* smoke = findObject("Player/Smoke")->getComponent<ParticleSystem>();
  // Chosen so that one bullet leaves exactly 330 of 1000: just under the 333.3 that make a third,
  // and a fill of 0.33 on the bar.
  G::myhealth = 330 + bullet;
  hitPlayer("bullet_enemy");  // 330: below a third
  EXPECT_TRUE(smoke->isPlaying());
  EXPECT_FLOAT_EQ(findObject("UI Root/Health Bar/Fill")->getComponent<UiImage>()->fillAmount, 0.33f);
}

TEST_F(Menus, DeathRunsOnceAndIsTheMissionsOutcome) {
  startMission(4);
  sendManager("RegisteredEnemies");
  closeObjective();
  G::myhealth = 20;
  hitPlayer("bullet_enemy", 3);  // three hits land in the lethal frame
  EXPECT_EQ(findObject("Player"), nullptr);
  EXPECT_TRUE(shown("UI Root/Failed Panel"));
  EXPECT_FALSE(shown("GUI/pause"));
  EXPECT_FALSE(shown("UI Root/Health Bar"));
  EXPECT_EQ(newAdverts(), 1) << "one failure, one advert";
  sendManager("UnRegisterEnemies");
  // More than five seconds at 60 frames per second, long enough for the failed panel's wait to end
  // and the clock to stop. A late clear would have shown by then.
  frames(320);
  EXPECT_FALSE(shown("UI Root/Cleared Panel")) << "a clear after the death does not count";
  EXPECT_EQ(time::scale(), 0);
  EXPECT_EQ(gui()->currentState, AllGUI::GameState::Fail);
  // A clear of mission 4 would have stored 5; the default of 1 is returned if the key was never
  // written.
  EXPECT_EQ(prefs::getInt("MaxLevel", 1), 1);
  send("PressedReplayLevelFailed");
  frames(2);
  EXPECT_EQ(sceneName(), "Desert");
  EXPECT_EQ(GlobalEngine::currentScene, 4);
}

TEST_F(Menus, SpendingTheLastAmmunitionFailsOnce) {
  startMission(2);
  sendManager("RegisteredEnemies");
  closeObjective();
  // The counters are static and set directly. All three must be empty for the mission to fail, so
  // one kind alone running out is tried first.
  G::c_bulletCount = 0;
  frames(2);
  EXPECT_FALSE(shown("UI Root/Failed Panel")) << "rockets and missiles remain";
  G::c_missileCount = 0;
  G::c_guideMissileCount = 0;
  frames(2);
  EXPECT_TRUE(shown("UI Root/Failed Panel"));
  EXPECT_EQ(time::scale(), 1) << "the world runs on under the panel for a while";
  frames(320);
  EXPECT_EQ(time::scale(), 0);
  EXPECT_EQ(newAdverts(), 1);
  hitPlayer("bullet_rocket enemy");
  EXPECT_FLOAT_EQ(G::myhealth, 1000) << "no damage once the mission has ended";
}

TEST_F(Menus, TheFailedPanelSaysWhyAndHowManyEnemiesWereLeft) {
  enum class End { ShotDown, OutOfAmmunition };
  struct Case {
    End end;
    // In the loop below this is the total with the truck included: one fewer is registered by
    // message and the truck adds itself. For 4 that makes 3 + 1, with 3 left once the truck is
    // destroyed; for 1 the truck is alone and 0 are left, yet the mission still ends as a failure.
    int registered;  // besides the one truck, destroyed before the end
    const char* line;
  };
  for (Case c : {Case{End::ShotDown, 4, "SHOT DOWN - 3 ENEMIES LEFT"},
                 Case{End::OutOfAmmunition, 4, "OUT OF AMMUNITION - 3 ENEMIES LEFT"},
                 Case{End::ShotDown, 2, "SHOT DOWN - 1 ENEMY LEFT"},
                 Case{End::OutOfAmmunition, 1, "OUT OF AMMUNITION - 0 ENEMIES LEFT"}}) {
    SCOPED_TRACE(c.line);
    startMission(1);
    clearSceneEnemies();
    for (int i = 0; i < c.registered - 1; ++i) sendManager("RegisteredEnemies");
    Object* truck = instantiate("enemy_truck", findObject("Player")->position() + Vec3(0, -20, 60));
    frames(1);  // counted before the start, or the start would find nothing left and clear
    closeObjective();
    // Its wreck is still burning when the mission ends: it is not one of those left.
    truck->getComponent<DamageControl>()->ApplyDamage(1000);
    frames(1);
    // Each branch sets up one cause only. A health of 1 makes a single bullet deadly while
    // ammunition remains; emptying all three counters leaves the health alone.
    if (c.end == End::ShotDown) {
      G::myhealth = 1;
      hitPlayer("bullet_enemy");
    } else {
      G::c_bulletCount = G::c_missileCount = G::c_guideMissileCount = 0;
      frames(2);
    }
    ASSERT_TRUE(shown("UI Root/Failed Panel"));
    EXPECT_EQ(gui()->failReason(), c.end == End::ShotDown ? AllGUI::FailReason::ShotDown : AllGUI::FailReason::OutOfAmmunition);
    EXPECT_EQ(findObject("UI Root/Failed Panel/Reason")->getComponent<UiText>()->text, c.line);
    // How far the player got: the truck, of all there were, in the mission's first moments.
    EXPECT_EQ(findObject("UI Root/Failed Panel/Progress")->getComponent<UiText>()->text,
              "1 OF " + std::to_string(c.registered) + " DESTROYED IN 0:00");
    frames(320);
    EXPECT_EQ(findObject("UI Root/Failed Panel/Reason")->getComponent<UiText>()->text, c.line) << "the line stays";
  }
  // A failure by message (no reason given, as a lost base's) tells only the count.
  EXPECT_EQ(AllGUI::failLine(AllGUI::FailReason::Other, 2), "2 ENEMIES LEFT");
  EXPECT_EQ(AllGUI::failLine(AllGUI::FailReason::ShotDown, -1), "SHOT DOWN") << "no referee, no count";
}

TEST_F(Menus, TheClearedPanelShowsTheResultsAndTheStarsTheyEarn) {
  struct Line {
    double seconds;
    float health;
    int kills;
    const char* text;
  };
  // Seconds and percentages are cut or rounded to whole numbers: 65.9 s reads 1:05 and 0.494 reads
  // 49%. One kill takes the singular. Minutes run on past the hour, so 3725 s is 62 * 60 + 5 and
  // reads 62:05.
  for (Line l : {Line{0, 1, 0, "TIME 0:00   HEALTH 100%   0 KILLS"}, Line{65.9, 0.494f, 1, "TIME 1:05   HEALTH 49%   1 KILL"},
                 Line{3725, 0, 12, "TIME 62:05   HEALTH 0%   12 KILLS"}})
    EXPECT_EQ(AllGUI::clearLine(l.seconds, l.health, l.kills), l.text);
  results::Tally t;
  // 120 hits in 290 shots are 41.4%, shown as 41%. One rocket in one shot is 100%, and a weapon
  // never fired shows a dash, since there is nothing to divide by.
  for (int i = 0; i < 290; ++i) t.shot(results::Weapon::Gun);
  for (int i = 0; i < 120; ++i) t.hit(results::Weapon::Gun);
  t.shot(results::Weapon::Rockets);
  t.hit(results::Weapon::Rockets);
  EXPECT_EQ(AllGUI::accuracyLine(t), "ACCURACY   GUN 41%   ROCKETS 100%   MISSILES -");
  // The total is the destroyed plus those left, 14 + 5 = 19, and 151 s are 2:31.
  EXPECT_EQ(AllGUI::progressLine(151, 14, 5), "14 OF 19 DESTROYED IN 2:31");
  // Par 180 s.
  struct Stars {
    double seconds;
    float health;
    int stars;
  };
  // Values on either side of each limit. 180 s with 0.75 health still earns three stars; one
  // second more or 0.74 health brings it down to two. Half health is enough for two, 0.49 is not,
  // and any clear earns at least one.
  for (Stars s : {Stars{100, 1, 3}, Stars{180, 0.75f, 3}, Stars{181, 1, 2}, Stars{100, 0.74f, 2}, Stars{100, 0.5f, 2},
                  Stars{100, 0.49f, 1}, Stars{900, 0.01f, 1}})
    EXPECT_EQ(results::stars(s.seconds, s.health, 180), s.stars) << s.seconds << " s, health " << s.health;
  EXPECT_EQ(results::starRules(180), "1 STAR: CLEARED   2: HALF HEALTH LEFT   3: 75% HEALTH AND UNDER 3:00");

  startMission(1);
  clearSceneEnemies();  // before the start: no kills of the player's
  sendManager("RegisteredEnemies");
  sendManager("RegisteredEnemies");
  closeObjective();
  // 120 frames and then 60 make three seconds of play, and the few frames around them are dropped
  // from the display, which reads 0:03.
  frames(2 * 60);
  sendManager("UnRegisterEnemies");
  frames(60);
  sendManager("UnRegisterEnemies");
  frames(2);
  ASSERT_TRUE(shown("UI Root/Cleared Panel"));
  EXPECT_EQ(findObject("UI Root/Cleared Panel/Stats")->getComponent<UiText>()->text, "TIME 0:03   HEALTH 100%   2 KILLS");
  EXPECT_EQ(findObject("UI Root/Cleared Panel/Accuracy")->getComponent<UiText>()->text,
            "ACCURACY   GUN -   ROCKETS -   MISSILES -");
  EXPECT_EQ(findObject("UI Root/Cleared Panel/Rules")->getComponent<UiText>()->text,
            results::starRules(missions::levelRow(1).parSeconds));
  // Full health well within par: all three stars lit.
  EXPECT_EQ(gui()->clearStars(), 3);
  for (const char* star : {"Star 1", "Star 2", "Star 3"})
    EXPECT_GT(findObject(std::string("UI Root/Cleared Panel/") + star)->getComponent<UiImage>()->color.g, 0.7f) << star;
}

TEST_F(Menus, BestRecordsAreNeverLoweredAndShowOnTheCardsAndBriefings) {
  launch();
  engine_->loadFirstScene("main menu");
  frames(1);
  EXPECT_EQ(results::recordOf(4).stars, 0) << "a file without records reads as none";
  struct Clear {
    int stars;
    double seconds;
    results::Record after;
  } clears[] = {
      {2, 150.2, {2, 151}},  // the first clear: both kept (time in whole seconds, rounded up)
      {1, 200, {2, 151}},    // worse on both: nothing changes
      {1, 120, {2, 120}},    // faster with fewer stars: only the time
      {3, 130, {3, 120}},    // more stars, slower: only the stars
  };
  // The clears build on one another in this order, each meeting the record left by the one before.
  // Stars and time are kept apart, so the final 3 stars in 120 s come from two different clears.
  for (const Clear& c : clears) {
    results::storeRecord(4, c.stars, c.seconds);
    EXPECT_EQ(results::recordOf(4).stars, c.after.stars) << c.stars << " stars in " << c.seconds;
    EXPECT_EQ(results::recordOf(4).seconds, c.after.seconds) << c.stars << " stars in " << c.seconds;
  }
  // More stars than the three there are, so the stored value is not believed and reads as no
  // record.
  prefs::setInt(results::starsKey(5), 9);  // a hand-edited file
  EXPECT_EQ(results::recordOf(5).stars, 0);
  // After a restart, the level's card shows its best stars and each briefing its own record.
  launch();
  engine_->loadFirstScene("main menu");
  frames(1);
  // The level select and the briefings are closed: look them up whether shown or not.
  auto find = [&](const std::string& path) {
    Object* o = engine_->world().findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  };
  ASSERT_TRUE(find("UI Root/Level Select/Desert/Stars") && find("UI Root/Level Select/Sea/Stars"));
  // Level 2 holds missions 4 to 6, so the record stored for mission 4 is enough to light its card,
  // while mission 5 with its out-of-range value still reads as not cleared.
  EXPECT_TRUE(find("UI Root/Level Select/Desert/Stars")->activeSelf());
  EXPECT_FALSE(find("UI Root/Level Select/Sea/Stars")->activeSelf()) << "no clear of level 1 yet";
  auto line = [&](int level, int m) {
    Object* o = find("UI Root/Level" + std::to_string(level) + "/Mission" + std::to_string(m) + "Briefing/Record");
    return o ? o->getComponent<UiText>()->text : std::string("(none)");
  };
  EXPECT_EQ(line(2, 4), "BEST 2:00, 3 STARS");
  EXPECT_EQ(line(2, 5), "NOT CLEARED YET");
  // A real clear stores its record.
  startMission(1);
  clearSceneEnemies();
  sendManager("RegisteredEnemies");
  closeObjective();
  frames(60);
  sendManager("UnRegisterEnemies");
  frames(2);
  ASSERT_TRUE(shown("UI Root/Cleared Panel"));
  EXPECT_EQ(results::recordOf(1).stars, 3);
  // Just over one second was played, and a record rounds up where the cleared panel's time rounds
  // down, so it is stored as 2.
  EXPECT_EQ(results::recordOf(1).seconds, 2);
}

TEST_F(Menus, ASceneOpenedWithoutAMissionHasNoAmmunitionToRunOutOf) {
  launch();
  // The mission number is still the 0 that SetUp() put there. With all counters empty the ordinary
  // rule would fail the mission as soon as it starts.
  G::c_bulletCount = G::c_missileCount = G::c_guideMissileCount = 0;
  engine_->loadFirstScene("Sea");  // mission number 0: no allowance
  frames(1);
  sendManager("RegisteredEnemies");
  closeObjective();
  frames(5);
  EXPECT_FALSE(shown("UI Root/Failed Panel"));
  EXPECT_TRUE(shown("GUI/pause"));
}

TEST_F(Menus, SoundAndMusicSwitchesTakeEffectAndPersist) {
  launch();
  engine_->loadFirstScene("main menu");
  frames(1);
  send("SettingSound");
  // The default given is 1, so a 0 proves that the switch really wrote the key.
  EXPECT_EQ(prefs::getInt("Sound", 1), 0);
  EXPECT_TRUE(shown("UI Root/Menu/Sound Off"));
  EXPECT_FALSE(shown("UI Root/Menu/Sound On"));
  // The two switches act on the same object in different ways: sound off moves it far down, while
  // music off disables its AudioSource. Turning the sound on again must therefore restore the
  // position without bringing the music back.
  EXPECT_EQ(findObject("Music Audio")->localPosition().y, -10000) << "at once, not at the next scene";
  send("SettingMusic");
  EXPECT_EQ(prefs::getInt("Music", 1), 0);
  EXPECT_FALSE(findObject("Music Audio")->getComponent<AudioSource>()->enabled());

  launch();
  engine_->loadFirstScene("main menu");
  frames(1);
  EXPECT_FALSE(GlobalEngine::soundEnable);
  EXPECT_FALSE(GlobalEngine::musicEnable) << "the music switch is remembered too";
  EXPECT_TRUE(shown("UI Root/Menu/Music Off"));
  EXPECT_FALSE(findObject("Music Audio")->getComponent<AudioSource>()->enabled());
  send("SettingSound");
  EXPECT_EQ(findObject("Music Audio")->localPosition().y, 0);
  EXPECT_TRUE(shown("UI Root/Menu/Sound On"));
}

TEST_F(Menus, StoreButtonsShowOnlyWithTheBuildsAddressesAndShareNeedsAConnection) {
  launch();
  engine_->loadFirstScene("main menu");
  frames(1);
  const char* buttons[] = {"More", "Rate", "Privacy", "Share"};
  auto* pages = findObject("UI Root")->getComponent<soundsystem>();
  ASSERT_NE(pages, nullptr);
  // A build that names no address (the default) shows none of them.
  if (soundsystem::kBuildPages.store.empty()) {
    for (const char* b : buttons) EXPECT_FALSE(shown(std::string("UI Root/Menu/") + b)) << b;
  }
  pages->pages = {"https://developer.test/", "https://store.test/game", ""};
  // The menu has already set up its buttons by now, so changed pages show only after this second
  // call.
  pages->showButtons();
  EXPECT_TRUE(shown("UI Root/Menu/More"));
  EXPECT_TRUE(shown("UI Root/Menu/Rate"));
  EXPECT_FALSE(shown("UI Root/Menu/Privacy")) << "no privacy page named";
  EXPECT_TRUE(shown("UI Root/Menu/Share")) << "it shares the store page";
  // Goes through the button and not through a message, so the link from button to handler is
  // tested as well.
  auto click = [&](const char* name) {
    findObject(std::string("UI Root/Menu/") + name)->getComponent<UiButton>()->click();
    frames(2);
  };
  click("More");
  click("Rate");
  auto* device = service<DeviceModule>();
  EXPECT_EQ(device->openedUrls(), (std::vector<std::string>{"https://developer.test/", "https://store.test/game"}));
  script("@0 reachable false\n");
  frames(1);
  click("Share");
  EXPECT_EQ(device->clipboard(), "") << "offline: nothing is shared";
  EXPECT_EQ(device->notice(), "Sharing needs a connection");
  script("@0 reachable true\n");
  frames(1);
  click("Share");
  EXPECT_EQ(device->clipboard(), "https://store.test/game");
  EXPECT_EQ(device->notice(), "Copied to clipboard");
}


// A browser tab cannot be closed by the page: where the platform cannot quit, the main menu has no
// EXIT and its handler opens no exit panel.
TEST_F(Menus, NoExitWhereThePlatformCannotQuit) {
  // Only canQuit() matters here; the other overrides give the interface harmless answers without
  // reaching a real desktop.
  struct TabDesktop : DesktopServices {
    bool openUrl(const std::string&) override { return true; }
    void setClipboard(const std::string&) override {}
    bool hasRouteOut() override { return true; }
    bool canQuit() const override { return false; }
  };
  for (bool canQuit : {true, false}) {
    SCOPED_TRACE(canQuit ? "desktop" : "browser tab");
    launch();
    // Must come after the launch, which makes the device module, and before the menu loads, so the
    // answer is there when the menu decides whether to show Exit. The module takes ownership of
    // the object.
    if (!canQuit) service<DeviceModule>()->setDesktop(std::make_unique<TabDesktop>());
    engine_->loadFirstScene("main menu");
    frames(1);
    EXPECT_EQ(shown("UI Root/Menu/Exit"), canQuit);
    // Sent even where the button is hidden, because the handler has to refuse by itself.
    send("PressedExitMainMenu");
    frames(1);
    EXPECT_EQ(shown("UI Root/Exit Panel"), canQuit);
  }
}
}  // namespace

namespace {

// A mission scene stripped to what the rules need: no overlay, no enemy-count text, no references
// from the manager to the screen controller.
class BareMission : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The files must be written before the engine starts on them. The one reference given is the
    // cleared panel on AllGUI; the manager gets none, and the panel starts inactive so that
    // showing it can be noticed. Gravity is off to keep the player and the bullet where they are
    // placed.
    data_.write("scenes/A.json", R"({"objects": [
      {"name": "Player", "tag": "Player", "layer": "Player", "position": [0, 60, 0], "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider", "fields": {"size": [2, 2, 4]}},
        {"type": "PlayerControl"}]},
      {"name": "GameController", "tag": "GameController", "components": [{"type": "TvGamePlayManager"}]},
      {"name": "UI Root", "components": [{"type": "AllGUI", "fields": {"leevelcomplete": "@UI Root/Cleared"}}],
       "children": [{"name": "Cleared", "active": false}]}]})");
    data_.write("templates/bullet_enemy.json", R"({"root": {"name": "bullet_enemy", "components": [
      {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.3}}]}})");
    startGame();
    // Set before the scene loads so that the mission has a number, as the damage of a hit depends
    // on its difficulty.
    GlobalEngine::currentScene = 3;
    engine_->loadFirstScene("A");
    frames(1);
  }
};

TEST_F(BareMission, MissingOverlayAndReferencesStopNeitherHitsNorTheClear) {
  GlobalGameState::myhealth = 1000;
  // Registered before the objective message, or the start would find no enemies and clear at once.
  findObject("GameController")->sendMessage("RegisteredEnemies");
  findObject("UI Root")->sendMessage("objfuntion");
  // The player's own position, in the middle of its 2 by 2 by 4 box, so the contact is certain.
  // One bullet costs 15 in this mission: 1000 - 15 = 985.
  instantiate("bullet_enemy", {0, 60, 0});
  frames(2);
  EXPECT_FLOAT_EQ(GlobalGameState::myhealth, 985) << "the hit counts without an overlay";
  findObject("GameController")->sendMessage("UnRegisterEnemies");
  frames(2);
  EXPECT_TRUE(findObject("UI Root/Cleared")) << "the manager finds \"UI Root\" by name";
  // The state shows that the clear reached the screen controller, although the scene gave the
  // manager no reference to it.
  EXPECT_EQ(findObject("UI Root")->getComponent<AllGUI>()->currentState, AllGUI::GameState::PreState);
}

}  // namespace
