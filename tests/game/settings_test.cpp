// The settings: their file (first launch, round trip, bad values, a corrupt file), the screen in
// the real menus and what it reaches (mixer, renderer), rebinding, pause on focus loss, the touch
// zones on a desktop and the combat cues.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "backends/openal/audio_module.h"
#include "engine/io/device_module.h"
#include "engine/io/gui_module.h"
#include "engine/io/input_module.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/ui/AllGUI.h"
#include "game/ui/CombatCues.h"
#include "game/settings/GameSettings.h"
#include "game/settings/KeyBindings.h"
#include "game/ui/SettingsMenu.h"
#include "platform/physics.h"
#include "platform/touch.h"
#include "support/game_fixture.h"

using namespace sf;
namespace fs = std::filesystem;

namespace {

// Checks the settings from the JSON file to their effect on sound, rendering, input and pausing.
// The settings code holds one current GameSettings and one open path for the whole process, so a
// test picks its file with settings::open. Tests of the file alone work on that directly; the
// others call launch(), which starts the real game and then opens the file, and go on to load a
// scene and drive it with clicks and scripted input. What was written is read back from disk,
// apart from what is held in memory.
std::string readText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Settings : public test::GameFixture {
 protected:
  // The scene number and the sound switches outlive a test, so they are put back to the same start
  // each time, after the base fixture's own set-up.
  void SetUp() override {
    GameFixture::SetUp();
    GlobalEngine::currentScene = 0;
    GlobalEngine::soundEnable = GlobalEngine::musicEnable = true;
  }
  // The open path outlives a test as well. It is dropped after the base tear-down, so the next
  // test does not start out on this one's file.
  void TearDown() override {
    GameFixture::TearDown();
    settings::open("");
  }
  /// The real game over this test's settings file.
  void launch() {
    // A test may launch more than once, so the old engine goes before the new one starts. The file
    // is read afresh each time, which is how a test sees what the next run of the game would begin
    // with.
    engine_.reset();
    startRealGame();
    settings::open(file_.string());
  }
  // Presses the button through its component, so no pointer position is needed, then runs a frame.
  // The ASSERT leaves this helper only: after a missing object the failure is recorded and the
  // calling test goes on.
  void click(const std::string& path) {
    Object* o = engine_->world().findByPath(path);
    ASSERT_NE(o, nullptr) << path;
    o->getComponent<UiButton>()->click();
    frames(1);
  }
  /// The text at `path`, showing or not.
  std::string textAt(const std::string& path) {
    Object* o = engine_->world().findByPath(path);
    UiText* t = o ? o->getComponent<UiText>() : nullptr;
    return t ? t->text : "(no text at " + path + ")";
  }
  // The rows used here are named like the fields in the file, so the same word finds the label on
  // the screen and the value in stored().
  std::string valueOf(const std::string& row) { return textAt("UI Root/Settings Panel/" + row + "/Value"); }
  // Parsed from disk at each call, so it shows what has been written, whatever settings::current()
  // holds.
  Json stored() { return Json::parse(readText(file_)); }
  // Sends one change of the key and runs one frame. A press needs a second call for the release,
  // and the key counts as held in all the frames run between the two.
  void key(const char* name, bool down) {
    script(std::string("@0 key ") + name + (down ? " down" : " up") + "\n");
    frames(1);
  }

  test::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  fs::path file_ = dir_.path() / "config" / "skyfang" / "settings.json";
};

TEST_F(Settings, FirstLaunchNeedsNoFileAndEveryFieldSurvivesTheRoundTrip) {
  settings::open(file_.string());
  EXPECT_EQ(settings::current(), GameSettings{});
  EXPECT_FALSE(fs::exists(file_)) << "nothing is written until something changes";

  GameSettings& s = settings::current();
  // Each field gets a value other than its default, such as 40 for a tiltRange that starts at 90.
  // A field left at its default would compare equal after loading even if it had not been stored.
  s.tiltSensitivity = 1.75f;
  s.mouseSensitivity = 0.5f;
  s.invertPitch = true;
  s.tiltRange = 40;
  s.musicVolume = 30;
  s.effectsVolume = 0;
  s.fullscreen = true;
  s.vsync = false;
  s.quality = GameSettings::Quality::Low;
  s.lockTone = s.missileWarning = s.hitMarker = s.enemyArrows = s.pauseOnFocusLoss = false;
  s.touchControls = GameSettings::TouchControls::Never;
  s.hudSize = GameSettings::HudSize::Large;
  s.keys["gun"] = Key::G;
  s.buttons["rockets"] = PadButton::LeftShoulder;
  // Count means no button at all and is an entry of its own. It differs from having no entry,
  // which means the default button, so the file has to keep the two apart.
  s.secondButtons["gun"] = PadButton::Count;  // gave its second button away
  s.secondButtons["climb"] = PadButton::LeftStick;
  // A copy, because s refers to the live settings, which reopening the file replaces. Comparing s
  // with them afterwards would compare an object with itself.
  const GameSettings changed = s;
  settings::save();
  ASSERT_TRUE(fs::exists(file_));
  settings::open("");
  settings::open(file_.string());
  EXPECT_EQ(settings::current(), changed);
}

// A file written before the HUD size (and the frame counter's switch) existed: read whole and
// without a warning, the new settings at their defaults, and the next change adds them.
TEST_F(Settings, AFileFromBeforeTheHudSizeLoadsAndGainsItOnTheNextWrite) {
  // The engine is up before the file is opened, so a warning made while loading would be in the
  // log that is counted below.
  startGame();
  fs::create_directories(file_.parent_path());
  std::ofstream(file_) << R"({"tiltSensitivity": 1.5, "mouseSensitivity": 1, "invertPitch": true, "tiltRange": 90,
      "musicVolume": 40, "effectsVolume": 100, "fullscreen": false, "vsync": true, "quality": "medium",
      "lockTone": true, "missileWarning": true, "hitMarker": true, "enemyArrows": true, "pauseOnFocusLoss": true,
      "touchControls": "auto", "keys": {"gun": "G"}, "buttons": {}, "secondButtons": {}})";
  settings::open(file_.string());
  GameSettings want;
  want.tiltSensitivity = 1.5f;
  want.invertPitch = true;
  want.musicVolume = 40;
  want.quality = GameSettings::Quality::Medium;
  want.keys["gun"] = Key::G;
  EXPECT_EQ(settings::current(), want);
  EXPECT_EQ(settings::current().hudSize, GameSettings::HudSize::Medium);
  EXPECT_EQ(logCount("settings"), 0) << "nothing to warn of";
  EXPECT_TRUE(fs::exists(file_)) << "not moved aside";
  // Only the new field is changed. The write has to add it and still carry over what the old file
  // held, so a plain value and a nested key are looked at as well.
  settings::current().hudSize = GameSettings::HudSize::Small;
  settings::changed();
  EXPECT_EQ(stored()["hudSize"], "small");
  EXPECT_EQ(stored()["musicVolume"], 40);
  EXPECT_EQ(stored()["keys"]["gun"], "G");
}

TEST_F(Settings, ABadValueKeepsItsDefaultAndNamesItsKey) {
  struct Case { const char* json; const char* key; };
  // Each row has one bad entry: out of range (140), of the wrong type ("loud", or 1 for a switch),
  // an unknown name ("ultra") or an unknown action ("fly"). The last rows clash with the game: E
  // is climbing's default key, so the gun cannot have it while climbing has no entry of its own.
  for (Case c : {Case{R"({"musicVolume": 140})", "musicVolume"}, Case{R"({"musicVolume": "loud"})", "musicVolume"},
                 Case{R"({"tiltSensitivity": 0})", "tiltSensitivity"}, Case{R"({"quality": "ultra"})", "quality"},
                 Case{R"({"invertPitch": 1})", "invertPitch"}, Case{R"({"touchControls": 2})", "touchControls"},
                  Case{R"({"tiltRange": 12})", "tiltRange"}, Case{R"({"hudSize": "huge"})", "hudSize"},
                 Case{R"({"hudSize": 1})", "hudSize"}, Case{R"({"keys": {"gun": "NoSuchKey"}})", "keys.gun"},
                 Case{R"({"buttons": {"gun": "Z"}})", "buttons.gun"},
                 Case{R"({"secondButtons": {"climb": 3}})", "secondButtons.climb"},
                 Case{R"({"keys": {"fly": "G"}})", "keys.fly"},
                 // What the KEYS screen refuses: an input the game keeps, one another action has.
                 Case{R"({"keys": {"gun": "Escape"}})", "keys.gun"}, Case{R"({"keys": {"rockets": "F12"}})", "keys.rockets"},
                 Case{R"({"keys": {"gun": "E"}})", "keys.gun"}, Case{R"({"buttons": {"gun": "Start"}})", "buttons.gun"},
                 Case{R"({"secondButtons": {"climb": "RightStick"}})", "secondButtons.climb"}}) {
    SCOPED_TRACE(c.json);
    Json j = Json::parse(c.json);
    j["effectsVolume"] = 30;  // a good value beside the bad one is still taken
    std::vector<std::string> problems;
    GameSettings s = settings::fromJson(j, problems);
    ASSERT_EQ(problems.size(), 1u);
    // A nested entry is named by its path, as in 'keys.gun'. The quotes are part of the search, so
    // a longer name that merely contains the key does not match.
    EXPECT_NE(problems[0].find(std::string("'") + c.key + "'"), std::string::npos) << problems[0];
    // The defaults plus the one good value. Comparing the whole struct shows that the refused
    // entry left nothing behind in another field or in the binding maps.
    GameSettings want;
    want.effectsVolume = 30;
    EXPECT_EQ(s, want);
  }
}

TEST_F(Settings, OneKeyOnTwoActionsInTheFileStaysWithTheFirst) {
  std::vector<std::string> problems;
  GameSettings s = settings::fromJson(Json::parse(R"({"keys": {"gun": "G", "rockets": "G", "climb": "R"},
                                                      "buttons": {"gun": "North", "rockets": "North"}})"), problems);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("'keys.rockets': G is on 'gun' already"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("'buttons.rockets'"), std::string::npos) << problems[1];
  EXPECT_EQ(s.keys, (std::map<std::string, Key, std::less<>>{{"climb", Key::R}, {"gun", Key::G}}));
  // A refused binding is left out of the map, so the action falls back to its default; it is not
  // stored as having no button.
  EXPECT_EQ(s.buttons.count("rockets"), 0u);
  // What a trade on the KEYS screen writes is taken as it is.
  problems.clear();
  // E is climbing's default and Space the gun's, but this file moves both actions at once, so
  // neither input ends up on two of them. The gun on E alone is refused in the test above, because
  // climbing still holds it there.
  s = settings::fromJson(Json::parse(R"({"keys": {"gun": "E", "climb": "Space"}})"), problems);
  EXPECT_TRUE(problems.empty()) << problems[0];
}

TEST_F(Settings, TwoCopiesAtOnceKeepEachOthersChanges) {
  // Another copy of the game, opened before this one's change and writing after it.
  auto otherCopy = [&](const std::function<void(GameSettings&)>& change) {
    // The child has its own copy of the process's memory, so its settings are separate from the
    // parent's and the two share only the file. It leaves by _exit, so it does not run on into the
    // rest of the test or tear down the parent's temporary folder.
    pid_t kid = fork();
    if (kid == 0) {
      settings::open(file_.string());
      change(settings::current());
      settings::save();
      _exit(0);
    }
    int status = 0;
    // Waiting fixes the order: the other copy's write is complete before this one goes on, so the
    // result does not depend on timing.
    waitpid(kid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  };
  fs::create_directories(file_.parent_path());
  std::ofstream(file_) << R"({"musicVolume": 40, "keys": {"climb": "R"}})";
  settings::open(file_.string());
  otherCopy([](GameSettings& s) {
    s.tiltSensitivity = 1.25f;
    s.keys["rockets"] = Key::G;
    s.keys.erase("climb");  // back to its default there
  });
  GameSettings& s = settings::current();
  s.mouseSensitivity = 2.0f;
  s.keys["gun"] = Key::H;
  // This copy still holds the values from before the other's write. Saving has to merge:
  // mouseSensitivity and the gun's key changed here, tiltSensitivity and the rockets' key changed
  // there, and climbing's key stays erased although this copy still has R for it.
  settings::save();
  Json j = stored();
  EXPECT_EQ(j["tiltSensitivity"], 1.25) << j.dump();
  EXPECT_EQ(j["mouseSensitivity"], 2.0);
  EXPECT_EQ(j["musicVolume"], 40);
  EXPECT_EQ(j["keys"], Json::parse(R"({"gun": "H", "rockets": "G"})"));
  EXPECT_EQ(settings::current().tiltSensitivity, 1.25f) << "a write takes in what the other copy stored";
  // At focus this copy takes in the other's change without writing anything.
  otherCopy([](GameSettings& o) { o.effectsVolume = 20; });
  // Taken before the refresh, since the counter must rise when a value comes in from the file.
  const uint64_t v = settings::version();
  settings::refresh();
  EXPECT_EQ(settings::current().effectsVolume, 20);
  EXPECT_GT(settings::version(), v) << "the settings screen redraws";
  EXPECT_EQ(settings::current().mouseSensitivity, 2.0f);
}

TEST_F(Settings, ASymlinkIsWrittenThroughAndAnUnreadableFileIsLeftAlone) {
  dir_.write("synced/settings.json", R"({"musicVolume": 40})");
  fs::create_directories(file_.parent_path());
  // The path that is opened is a link into another folder. A save that put a new file in its place
  // would break the link and leave the target with the old values, so both the link and the
  // target's contents are checked.
  fs::create_symlink(dir_.path() / "synced/settings.json", file_);
  settings::open(file_.string());
  settings::current().effectsVolume = 20;
  settings::save();
  EXPECT_TRUE(fs::is_symlink(file_));
  Json j = Json::parse(readText(dir_.path() / "synced/settings.json"));
  EXPECT_EQ(j["musicVolume"], 40);
  EXPECT_EQ(j["effectsVolume"], 20);
  // One that cannot be read (as a user other than its owner) is neither moved nor written over.
  fs::remove(file_);
  dir_.write("config/skyfang/settings.json", R"({"musicVolume": 30})");
  // The folder is open to everyone and the file to no one. The child could therefore rename the
  // file or put another in its place, so the folder's permissions are not what keeps it unchanged.
  fs::permissions(file_.parent_path(), fs::perms::all);
  fs::permissions(file_, fs::perms::none);
  pid_t kid = fork();
  if (kid == 0) {
    // Root can read the file in spite of its permissions, so a child started as root gives that up
    // first. The group changes before the user, because after setuid the process may no longer
    // change its group. Exit code 10 marks a failure of this step.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    settings::open(file_.string());
    settings::current().musicVolume = 90;
    settings::save();
    // Success needs both parts: the path has been dropped, so the save has nowhere to write, and
    // the changed volume still holds in memory for this run.
    _exit(settings::path().empty() && settings::current().musicVolume == 90 ? 0 : 11);
  }
  int status = 0;
  waitpid(kid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The owner's access comes back before the file is read, otherwise the comparison would see an
  // empty text.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readText(file_), R"({"musicVolume": 30})");
  EXPECT_FALSE(fs::exists(file_.string() + ".corrupt"));
}

TEST_F(Settings, ACorruptFileIsMovedAsideWithOneLineAndTheNextChangeWritesAFreshOne) {
  startGame();
  fs::create_directories(file_.parent_path());
  std::ofstream(file_) << "{\"musicVolume\": 40,";  // cut short
  settings::open(file_.string());
  EXPECT_EQ(settings::current(), GameSettings{});
  EXPECT_EQ(readText(file_.string() + ".corrupt"), "{\"musicVolume\": 40,") << "kept for the player to look at";
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(logCount("moved aside"), 1);
  // Moving the bad file aside leaves the path in use, so the next change creates a new file under
  // the old name.
  settings::current().musicVolume = 70;
  settings::changed();
  EXPECT_EQ(stored()["musicVolume"], 70);

  // A file the player names is refused and left alone instead.
  EXPECT_EQ(settings::checkNamedFile(file_.string()), "");
  EXPECT_NE(settings::checkNamedFile(file_.string() + ".corrupt"), "");
  EXPECT_NE(settings::checkNamedFile(dir_.path().string()), "");
  EXPECT_EQ(settings::checkNamedFile((dir_.path() / "none.json").string()), "");
  EXPECT_TRUE(fs::exists(file_.string() + ".corrupt"));
}

TEST_F(Settings, TheScreenStepsStoresAndAppliesAtOnce) {
  launch();
  engine_->loadFirstScene("main menu");
  frames(2);
  click("UI Root/Menu/Settings");
  EXPECT_TRUE(shown("UI Root/Settings Panel"));
  EXPECT_FALSE(shown("UI Root/Menu"));
  EXPECT_EQ(valueOf("musicVolume"), "100");

  auto* mixer = service<AudioModule>();
  AudioSource* music = findObject("Music Audio")->getComponent<AudioSource>();
  ASSERT_TRUE(music->music);
  // The gain at full volume is kept as the measure, because the source may have a level of its
  // own. The later check is then a ratio.
  const float musicAtFull = mixer->gainFor(music, 1);
  // A click takes off 10: six bring the music from 100 to 40 and three bring the effects to 70.
  // The mixer must then give 0.4 of the music's full gain, and 0.7 for a plain source asked for at
  // 1.
  for (int i = 0; i < 6; ++i) click("UI Root/Settings Panel/musicVolume/Down");
  for (int i = 0; i < 3; ++i) click("UI Root/Settings Panel/effectsVolume/Down");
  EXPECT_EQ(valueOf("musicVolume"), "40");
  EXPECT_NEAR(mixer->gainFor(music, 1), musicAtFull * 0.4f, 1e-5);
  AudioSource effect;  // any sound that is not music
  EXPECT_NEAR(mixer->gainFor(&effect, 1), 0.7f, 1e-5);
  EXPECT_EQ(stored()["musicVolume"], 40);
  EXPECT_EQ(stored()["effectsVolume"], 70);

  // The preset reaches the renderer, a notch at a time, and stops at the ends.
  for (auto [clicks, want] : {std::pair{1, GameSettings::Quality::Medium}, {1, GameSettings::Quality::Low},
                              {1, GameSettings::Quality::Low}}) {
    for (int i = 0; i < clicks; ++i) click("UI Root/Settings Panel/quality/Down");
    // The first click gives Medium and the second Low, and the third has nowhere to go and stays
    // at Low. The renderer has its own type for this, so the setting is converted before
    // comparing.
    EXPECT_EQ(render::quality(), GameSettings::renderQuality(want));
  }
  EXPECT_EQ(valueOf("quality"), "LOW");
  EXPECT_EQ(stored()["quality"], "low");

  // Escape goes back to the menu; the next launch starts from the stored settings.
  key("Escape", true);
  key("Escape", false);
  EXPECT_FALSE(shown("UI Root/Settings Panel"));
  EXPECT_TRUE(shown("UI Root/Menu"));
  // A second launch over the same file, with no clicks: the renderer and the mixer must get their
  // values from loading it.
  launch();
  engine_->loadFirstScene("main menu");
  frames(2);
  EXPECT_EQ(settings::current().musicVolume, 40);
  EXPECT_EQ(render::quality(), GameSettings::renderQuality(GameSettings::Quality::Low));
  EXPECT_NEAR(service<AudioModule>()->musicVolume(), 0.4f, 1e-6);
}

TEST_F(Settings, BindingTradesWithTheActionThatHadTheInputAndRefusesTheGamesOwn) {
  using bindings::Slot;
  // The key trades below all work on this one local object, so each starts from where the last one
  // left the bindings.
  GameSettings s;
  // The zones' defaults come from the bindings file through a controller that has loaded it.
  launch();
  engine_->loadFirstScene("main menu");
  frames(1);
  ASSERT_EQ(bindings::keyOf(s, "gun"), Key::Space);
  EXPECT_EQ(bindings::bind(s, "gun", Key::G), "GUN: G");
  EXPECT_EQ(bindings::keyOf(s, "gun"), Key::G);
  // G belongs to the gun by now. The rockets take it and the gun gets their old R in the same
  // call, and the returned text names the action that was moved.
  EXPECT_NE(bindings::bind(s, "rockets", Key::G).find("GUN now on R"), std::string::npos);
  EXPECT_EQ(bindings::keyOf(s, "rockets"), Key::G);
  EXPECT_EQ(bindings::keyOf(s, "gun"), Key::R) << "the two trade keys";
  // Climbing, descending and levelling trade like the zones.
  EXPECT_NE(bindings::bind(s, "level", Key::E).find("CLIMB now on L"), std::string::npos);
  EXPECT_EQ(bindings::keyOf(s, "climb"), Key::L);
  ASSERT_EQ(bindings::keyOf(s, "descend"), Key::Q);
  // Climbing is moved a second time. It gave E to levelling and got L; now descending takes L and
  // climbing gets Q, so every action involved still has a key.
  EXPECT_NE(bindings::bind(s, "descend", Key::L).find("CLIMB now on Q"), std::string::npos);
  EXPECT_EQ(bindings::keyOf(s, "climb"), Key::Q);
  // A refusal answers with text just as a success does, so the binding is checked too: the gun
  // must still be on the R it got above.
  for (Key taken : {Key::Escape, Key::Return, Key::Left, Key::Up, Key::A, Key::F11, Key::F12}) {
    SCOPED_TRACE(keyName(taken));
    EXPECT_NE(bindings::bind(s, "gun", taken).find("is kept for"), std::string::npos);
    EXPECT_EQ(bindings::keyOf(s, "gun"), Key::R);
  }
  // Four calls restore five bindings. Levelling takes L back from descending, which gets E;
  // climbing then takes E, and descending gets its own Q again through that trade.
  for (auto [action, key] : {std::pair{"gun", Key::Space}, {"rockets", Key::R}, {"level", Key::L}, {"climb", Key::E}})
    bindings::bind(s, action, key);
  EXPECT_TRUE(s.keys.empty()) << "bindings back at their defaults are dropped";

  // Any button slot of any action trades with any other.
  struct Case { const char* action; Slot slot; PadButton button; const char* said; const char* other; Slot otherSlot;
                PadButton otherNow; };
  // The holder gets what the asking slot had. The rockets give West for South, but their second
  // slot is empty, so taking LeftShoulder leaves the guided missile with nothing there. In the
  // last row the gun asks for its own second button, and its two slots swap.
  for (Case c : {Case{"rockets", Slot::Button, PadButton::South, "GUN now on West", "gun", Slot::Button, PadButton::West},
                 Case{"rockets", Slot::SecondButton, PadButton::LeftShoulder, "GUIDED MISSILE now on nothing",
                      "guided missile", Slot::SecondButton, bindings::kNoButton},
                 Case{"climb", Slot::Button, PadButton::RightStick, "LEVEL now on nothing", "level", Slot::Button,
                      bindings::kNoButton},
                 Case{"descend", Slot::SecondButton, PadButton::West, "ROCKETS now on nothing", "rockets", Slot::Button,
                      bindings::kNoButton},
                 Case{"gun", Slot::Button, PadButton::RightShoulder, "GUN now on South", "gun", Slot::SecondButton,
                      PadButton::South}}) {
    SCOPED_TRACE(std::string(c.action) + " " + padButtonName(c.button));
    // New settings for each row, so one row's trade does not decide what the next one finds.
    GameSettings t;
    EXPECT_NE(bindings::bind(t, c.action, c.button, c.slot).find(c.said), std::string::npos);
    EXPECT_EQ(bindings::buttonOf(t, c.action, c.slot), c.button);
    EXPECT_EQ(bindings::buttonOf(t, c.other, c.otherSlot), c.otherNow);
    EXPECT_EQ(bindings::keyOf(t, c.action), bindings::keyOf(GameSettings{}, c.action)) << "a button leaves the key alone";
  }
  EXPECT_NE(bindings::bind(s, "gun", PadButton::Start).find("is kept for pausing"), std::string::npos);
  EXPECT_EQ(bindings::buttonOf(s, "gun"), PadButton::South);
}

// A rebinding made in flight reaches the controller and the helicopter showing at the change.
TEST_F(Settings, ARebindingInFlightReachesTheGameAtOnce) {
  launch();
  ASSERT_TRUE(openMission(1));
  closeObjectivePanel();
  frames(1);
  for (auto [action, name] : {std::pair{"gun", "G"}, {"level", "K"}}) {
    // The message names the action, and the next key pressed becomes its key. The frame in between
    // lets the request arrive before the press.
    script(std::string("@0 send \"UI Root\" RebindKey ") + action + "\n");
    frames(1);
    key(name, true);
    key(name, false);
  }
  EXPECT_EQ(stored()["keys"], (Json{{"gun", "G"}, {"level", "K"}}));

  // The count goes down as the gun fires: unchanged means no shot, lower means it fired. Space is
  // tried before G, so that G's shots cannot blur the first check.
  const int before = GlobalGameState::c_bulletCount;
  key("Space", true);
  frames(20);
  key("Space", false);
  EXPECT_EQ(GlobalGameState::c_bulletCount, before) << "Space is no longer the gun";
  key("G", true);
  frames(20);
  key("G", false);
  EXPECT_LT(GlobalGameState::c_bulletCount, before) << "G fires it";

  // The nose, trimmed down with the arrow, is levelled by K and no longer by L.
  auto pitch = [&] { return std::remainder(findObject("Player")->eulerAngles().x, 360.0f); };
  key("Up", true);
  frames(40);
  key("Up", false);
  frames(5);
  // pitch() brings the angle into the range from -180 to 180, so 359 reads as -1 and can be
  // compared with 0. The nose must be held more than 3 degrees down, or levelling it would show
  // nothing.
  const float held = pitch();
  ASSERT_GT(held, 3);
  key("L", true);
  key("L", false);
  frames(60);
  EXPECT_GT(pitch(), held - 0.5f) << "L no longer levels";
  key("K", true);
  key("K", false);
  frames(120);
  EXPECT_NEAR(pitch(), 0, 0.2f) << "K levels";

  // RESTORE DEFAULTS reaches them the same way: Space is the gun again.
  script("@0 send \"UI Root\" RestoreKeys\n");
  frames(1);
  // Defaults are not written out, so restoring them leaves an empty object instead of a list of
  // default keys.
  EXPECT_EQ(stored()["keys"], Json::object());
  const int beforeSpace = GlobalGameState::c_bulletCount;
  key("Space", true);
  frames(20);
  key("Space", false);
  EXPECT_LT(GlobalGameState::c_bulletCount, beforeSpace);
}

// The controls card names what the player holds: keys for the keyboard, buttons for a gamepad,
// zones and tilt for a touch screen; in flight it follows the device last pressed or touched.
TEST_F(Settings, TheControlsCardShowsTheDeviceInUse) {
  // The zones' keys and buttons are learnt from the mission's touch controller.
  launch();
  ASSERT_TRUE(openMission(1));
  closeObjectivePanel();
  frames(1);
  using D = SettingsMenu::Device;
  struct Case {
    D device;
    std::vector<const char*> has, hasNot;
  };
  // Each row has words the text must contain and words it must not, so a card that mixes two
  // devices fails. Climbing has no gamepad button by default, so that card names its key instead.
  for (const Case& c : {Case{D::KeyboardMouse, {"Thrust: W / S", "Climb: E", "Gun: Space", "Pause: Esc"}, {"tilt", "stick", "zone"}},
                        Case{D::Gamepad, {"right stick", "Thrust: RT / LT", "Gun: A", "Rockets: X", "Level: R3", "Pause: Start",
                                          "Climb: key E"}, {"Esc", "Space", "zone", "tilt"}},
                        Case{D::Touch, {"tilt the device", "UP", "DOWN", "zones"}, {"Esc", "Space", "stick", "W / S"}}}) {
    const std::string text = SettingsMenu::controlsText(GameSettings{}, c.device);
    SCOPED_TRACE(text);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "three lines, as the cards have room for";
    for (const char* want : c.has) EXPECT_NE(text.find(want), std::string::npos) << want;
    for (const char* not_ : c.hasNot) EXPECT_EQ(text.find(not_), std::string::npos) << not_;
  }
  GameSettings rebound;
  rebound.buttons["gun"] = PadButton::RightShoulder;
  EXPECT_NE(SettingsMenu::controlsText(rebound, D::Gamepad).find("Gun: RB"), std::string::npos) << "rebound buttons show";

  const std::string card = "UI Root/Pause Panel/Controls Card/Controls", brief = "UI Root/Objective Panel/Controls";
  // The pause panel is not open here. The label is read all the same, so its text has to be kept
  // up to date while it is hidden.
  EXPECT_NE(textAt(card).find("Pause: Esc"), std::string::npos) << "no pad, no touch yet: the keyboard's";
  InputModule* in = service<InputModule>();
  auto send = [&](InputEvent e) {
    in->queue(e);
    frames(1);
  };
  send({.kind = InputEvent::PadAdded, .id = 3});
  EXPECT_NE(textAt(card).find("Pause: Esc"), std::string::npos) << "a pad plugged in is not yet the one in use";
  send({.kind = InputEvent::PadButtonEvent, .down = true, .id = 3, .padButton = PadButton::South});
  send({.kind = InputEvent::PadButtonEvent, .down = false, .id = 3, .padButton = PadButton::South});
  // Read after the release: the card has to stay with the gamepad once no button is held.
  EXPECT_NE(textAt(card).find("Pause: Start"), std::string::npos) << textAt(card);
  EXPECT_EQ(textAt(brief), textAt(card)) << "the briefing's card too";
  send({.kind = InputEvent::Finger, .id = 5, .pos = {400, 200}, .phase = TouchPhase::Began});
  send({.kind = InputEvent::Finger, .id = 5, .pos = {400, 200}, .phase = TouchPhase::Ended});
  EXPECT_NE(textAt(card).find("tilt the device"), std::string::npos) << textAt(card);
  key("W", true);
  key("W", false);
  EXPECT_NE(textAt(card).find("Pause: Esc"), std::string::npos) << textAt(card);
}

// A rebinding made in the menu reaches a mission's controller, helicopter and climb button made
// after it, and one made while the pause panel hides the zones reaches them when they show again.
TEST_F(Settings, ARebindingReachesControllersMadeOrShownAfterIt) {
  launch();
  engine_->loadFirstScene("main menu");
  frames(2);
  click("UI Root/Menu/Settings");
  click("UI Root/Settings Panel/Keys");
  auto pressKey = [&](const std::string& row, const char* name) {
    click("UI Root/Keys Panel/" + row);
    // Checked before the press, because a key counts as the new binding only while the screen is
    // waiting for one.
    EXPECT_TRUE(findObject("UI Root")->getComponent<SettingsMenu>()->waitingForKey()) << row;
    key(name, true);
    key(name, false);
  };
  pressKey("gun/Key", "G");
  pressKey("climb/Key", "Q");
  // A gamepad, and its left-stick click for climbing.
  InputEvent pad;  // events as the window reports them, applied at the next frame's start
  pad.kind = InputEvent::PadAdded;
  pad.id = 7;
  service<InputModule>()->queue(pad);
  auto stick = [&](bool down) {
    InputEvent b;
    b.kind = InputEvent::PadButtonEvent;
    b.id = 7;
    b.padButton = PadButton::LeftStick;
    b.down = down;
    service<InputModule>()->queue(b);
    frames(1);
  };
  click("UI Root/Keys Panel/climb/Button");
  stick(true);
  stick(false);
  EXPECT_EQ(textAt("UI Root/Keys Panel/gun/Key"), "G");
  EXPECT_EQ(textAt("UI Root/Keys Panel/climb/Key"), "Q");
  EXPECT_EQ(textAt("UI Root/Keys Panel/climb/Button"), "LeftStick");
  EXPECT_EQ(textAt("UI Root/Keys Panel/descend/Key"), "E") << "descending traded its Q for E";
  // Climbing's first button slot was empty and nothing else had the stick click, so there is no
  // trade and only the first slot gets an entry.
  EXPECT_EQ(stored()["secondButtons"], Json::object());
  EXPECT_EQ(stored()["buttons"], (Json{{"climb", "LeftStick"}}));

  ASSERT_TRUE(openMission(1));
  closeObjectivePanel();
  frames(1);
  EXPECT_EQ(textAt("Mission/Climb Button/Key"), "Q");
  EXPECT_EQ(textAt("Mission/Climb Button/Descent Button/Key"), "E");
  // The gamepad was the last used: the card shows its buttons (a key where the pad has none).
  const std::string card = "UI Root/Pause Panel/Controls Card/Controls";
  EXPECT_NE(textAt(card).find("Climb: L3"), std::string::npos) << textAt(card);
  EXPECT_NE(textAt(card).find("Descend: key E"), std::string::npos) << textAt(card);
  const int before = GlobalGameState::c_bulletCount;
  // Holding Space does two things: it must not fire the gun any more, and it makes the keyboard
  // the device last used, which the card's next check relies on.
  key("Space", true);
  frames(20);
  key("Space", false);
  EXPECT_EQ(GlobalGameState::c_bulletCount, before);
  EXPECT_NE(textAt(card).find("Climb: Q"), std::string::npos) << "a key pressed: the keyboard's card; " << textAt(card);
  EXPECT_NE(textAt(card).find("Descend: E"), std::string::npos) << textAt(card);
  key("G", true);
  frames(20);
  key("G", false);
  const int afterG = GlobalGameState::c_bulletCount;
  EXPECT_LT(afterG, before) << "G fires the gun in a mission opened after the change";

  // Climbing: E no longer (it descends now), Q and the stick click do.
  Object* heli = findObject("Player");
  // Raised to 60 first, so that the descent measured below has air beneath it.
  heli->setPosition({heli->position().x, 60, heli->position().z});
  frames(1);
  auto rise = [&](const std::function<void(bool)>& hold) {
    heli->getComponent<Rigidbody>()->setVelocity(Vec3(0));  // each from a hover
    const float y0 = heli->position().y;
    hold(true);
    frames(30);
    hold(false);
    return heli->position().y - y0;
  };
  const float byE = rise([&](bool d) { key("E", d); });
  const float byQ = rise([&](bool d) { key("Q", d); });
  const float byStick = rise([&](bool d) { stick(d); });
  // The runs differ only in the input held for 30 frames. E must lose more than 1 in height, and Q
  // and the stick click must each end more than 1 above E's result.
  EXPECT_GT(byQ, byE + 1);
  EXPECT_GT(byStick, byE + 1);
  EXPECT_LT(byE, -1);

  // Rebound while the pause panel hides the zones: they answer to it once they show again.
  key("Escape", true);
  key("Escape", false);
  ASSERT_TRUE(shown("UI Root/Pause Panel"));
  click("UI Root/Pause Panel/Settings");
  click("UI Root/Settings Panel/Keys");
  pressKey("gun/Key", "H");
  // Three presses step back through the screens: from the keys to the settings, from there to the
  // pause panel, and from that to the flight.
  for (int i = 0; i < 3; ++i) {
    key("Escape", true);
    key("Escape", false);
  }
  ASSERT_FALSE(shown("UI Root/Pause Panel"));
  key("H", true);
  frames(20);
  key("H", false);
  // Compared with the count left after G was tried, so the earlier shots cannot satisfy this
  // check.
  EXPECT_LT(GlobalGameState::c_bulletCount, afterG) << "H fires it";
  const TouchZone* gun = findObject("_Touch Controller")->getComponent<TouchController>()->getZone(2);
  ASSERT_NE(gun, nullptr);
  // The whole list is compared: Space and G must be gone and not merely joined by H, while the
  // zone's gamepad buttons, which nobody changed, stay as they were.
  EXPECT_EQ(gun->keys, std::vector<Key>{Key::H});
  EXPECT_EQ(gun->buttons, (std::vector<PadButton>{PadButton::South, PadButton::RightShoulder}));
}

TEST_F(Settings, F11AndAltEnterStoreTheWindowModeAndTheScreenShowsIt) {
  launch();
  engine_->loadFirstScene("main menu");
  frames(2);
  click("UI Root/Menu/Settings");
  ASSERT_EQ(valueOf("fullscreen"), "WINDOW");
  key("F11", true);
  key("F11", false);
  EXPECT_EQ(valueOf("fullscreen"), "FULL SCREEN");
  EXPECT_EQ(stored()["fullscreen"], true);
  EXPECT_TRUE(service<DeviceModule>()->fullscreen());
  // Alt+Enter switches back, and presses no menu button on the way.
  for (auto [name, down] : {std::pair{"LeftAlt", true}, {"Return", true}, {"Return", false}, {"LeftAlt", false}})
    key(name, down);
  EXPECT_EQ(valueOf("fullscreen"), "WINDOW");
  EXPECT_EQ(stored()["fullscreen"], false);
  EXPECT_TRUE(shown("UI Root/Settings Panel"));
  // Alt+Enter left the window mode at its default, which a new launch would show even without a
  // file. Switching once more stores true, so the check after the launch depends on the file.
  key("F11", true);
  key("F11", false);
  // The next launch opens as the player left it.
  launch();
  EXPECT_TRUE(settings::current().fullscreen);
}

TEST_F(Settings, LosingTheFocusInFlightPausesUnlessSwitchedOff) {
  struct Case { bool setting; bool closePanel; bool paused; };
  // The first two rows differ in the setting alone. In the third the setting is on but the
  // objective panel is still open, and losing the focus then brings up no pause panel.
  for (Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", panel closed " << c.closePanel);
    launch();
    // Set after launch(), which reads the settings file and would replace a value set earlier.
    settings::current().pauseOnFocusLoss = c.setting;
    ASSERT_TRUE(openMission(1));
    if (c.closePanel) closeObjectivePanel();
    frames(1);
    script("@0 focus lost\n");
    frames(2);
    EXPECT_EQ(shown("UI Root/Pause Panel"), c.paused);
    if (c.closePanel) {
      // A pause stops time altogether, with a scale of 0. The row with the objective panel open
      // makes no claim about the clock.
      EXPECT_EQ(time::scale(), c.paused ? 0 : 1);
    }
    script("@0 focus gained\n");
    frames(2);
    EXPECT_EQ(shown("UI Root/Pause Panel"), c.paused) << "the pause waits for the player";
  }
}

TEST_F(Settings, TouchZonesStayHiddenOnADesktopUntilTheFirstTouch) {
  struct Case { GameSettings::TouchControls mode; bool before, after; };
  for (Case c : {Case{GameSettings::TouchControls::Auto, false, true}, Case{GameSettings::TouchControls::Always, true, true},
                 Case{GameSettings::TouchControls::Never, false, false}}) {
    SCOPED_TRACE(GameSettings::touchControlsName(c.mode));
    launch();
    settings::current().touchControls = c.mode;
    ASSERT_TRUE(openMission(1));
    closeObjectivePanel();
    frames(1);
    auto* ctrl = findObject("_Touch Controller")->getComponent<TouchController>();
    const Rect zone = ctrl->screenRect(0);  // FWD, clear of every other HUD part
    auto drawnInZone = [&] {
      // Looks at the vertices of the last frame drawn, not at a flag on the zone. One vertex
      // inside the rectangle is enough to count as drawn, so the zone chosen has to be one that
      // nothing else overlaps.
      const DrawList2D& l = service<GuiModule>()->lastFrame();
      return std::count_if(l.vertices.begin(), l.vertices.end(), [&](const Vertex2D& v) {
               return zone.contains({v.x, v.y});
             }) > 0;
    };
    EXPECT_EQ(drawnInZone(), c.before);
    // One finger touches and lifts again. Auto must go from hidden to drawn, Always stays drawn,
    // and with Never the touch brings nothing up.
    script("@0 touch 3 700 100 down\n@1 touch 3 700 100 up\n");
    frames(3);
    EXPECT_EQ(drawnInZone(), c.after);
  }
}

}  // namespace
