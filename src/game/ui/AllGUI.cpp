/*
 * Runs the panels of the main menu and of a mission, with onCreate choosing between the two by
 * scene name. In the menu, a chosen briefing ends in startMission, which leaves the mission number
 * in GlobalEngine::currentScene and loads "Loading"; the mission scene reads that number back for
 * its title, results and progress. A mission waits with its clock stopped until objfuntion closes
 * the objective panel. MissionFail or MissionClear then sets outcome_ once, which shuts off
 * pausing, and starts a routine that shows the panel and later stops the clock.
 */
#include "game/ui/AllGUI.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "game/player/Indicator.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/MissionCatalogue.h"
#include "game/state/TvGamePlayManager.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/replay.h"
#include "platform/touch.h"

using namespace sf;

// The range is checked ahead of the cast because a cast from int to an enum checks nothing itself.
// Screens are stored as plain numbers, so reordering the enumerators would change what saved data
// means.
void Codec<AllGUI::GameState>::read(AllGUI::GameState& v, const Json& j, const CodecContext&) {
  if (!j.is_number_integer() || j.get<int>() < 0 || j.get<int>() > 9) detail::codecFail("a screen number 0..9", j);
  v = AllGUI::GameState(j.get<int>());
}
void Codec<AllGUI::GameState>::write(AllGUI::GameState v, Json& j, const CodecContext&) { j = int(v); }

namespace {

// The sound switch moves the object "Music Audio" between these two local positions and leaves the
// audio sources' own settings alone.
constexpr Vec3 kListenerHeard{0, 0, 0};
constexpr Vec3 kListenerAway{0, -10000, 0};  // every sound of the scene out of hearing
// The level-select overlay is a short flourish in real time: the menu's clock is stopped.
constexpr double kOverlayRealSeconds = 0.5;

// An unset reference is passed over, so a scene may lack any of the panels and buttons the
// handlers below switch.
void show(const Ref<Object>& o, bool on) {
  if (Object* p = o.get()) p->setActive(on);
}

// Looks the object up by name on each call; null when the object or its audio source is missing,
// so callers test the result.
AudioSource* audioOf(std::string_view name) {
  Object* o = findObject(name);
  return o ? o->getComponent<AudioSource>() : nullptr;
}

// Indexed by difficulty less one, as difficulties count from 1.
const char* const kDifficulty[3] = {"Easy", "Medium", "Hard"};

}  // namespace

// The clock stops in both kinds of scene: the menu stays that way, and a mission stands still
// until objfuntion runs. The stored values are raised to their highest before mainMenuStart reads
// them, and auidoListen is looked up before either branch because both use it for sound and music.
void AllGUI::onCreate() {
  time::setScale(0);
  instance = this;
  // Progress is never lowered, even by another copy of the game writing its older view of it.
  prefs::keepHighest("MaxLevel");
  prefs::keepHighest("ClearedLevels");
  results::keepRecordsBest();
  auidoListen = findObject("Music Audio");
  if (sceneName() == "main menu") mainMenuStart();
  else missionStart();
}

void AllGUI::mainMenuStart() {
  currentState = GameState::MainMenu;
  // A browser tab is closed by the player, not the game: no EXIT there.
  if (!device::canQuit())
    if (Object* exit = findObject("UI Root/Menu/Exit")) exit->setActive(false);
  // Has to come before the reads below, which would otherwise work from the older values.
  prefs::refresh();  // what another copy of the game stored meanwhile (a clear, a switch) shows here too
  GlobalEngine::soundEnable = prefs::getInt("Sound", 1) == 1;
  applySound();
  // The music switch is remembered across launches, as the sound switch is.
  GlobalEngine::musicEnable = prefs::getInt("Music", 1) == 1;
  if (AudioSource* music = musicSource())
    music->setEnabled(GlobalEngine::musicEnable);
  applyMusicIcons();
  showRecords();
  GlobalEngine::maxLevel = prefs::getInt("MaxLevel", 1);
  // This is a mission number, not a level number. Below 2 the locks stay as the scene has them.
  const int m = GlobalEngine::maxLevel;
  if (m < 2) return;
  if (Object* first = perLevel(levelLocks, 1)) first->setActive(false);
  // Level n opens once the stored mission number reaches 3n - 4. With 5 stored, level 2 (needs 2)
  // and level 3 (needs 5) are open, while level 4 (needs 8) keeps its lock.
  for (int n = 2; n <= missions::levelCount(); ++n)
    if (Object* lock = perLevel(levelLocks, n)) lock->setActive(m < 3 * n - 4);
}

// Levels count from 1 and the vector from 0. A level outside the vector gives null, just as an
// unset entry does, so callers need only one test.
Object* AllGUI::perLevel(const std::vector<Ref<Object>>& v, int n) {
  return n >= 1 && size_t(n) <= v.size() ? v[size_t(n - 1)].get() : nullptr;
}

namespace {
// Colours the children "Star 1" to "Star 3": with lit at 2 the first two turn gold and the third
// grey. A null row or a missing star is skipped.
void tintStars(Object* row, int lit) {
  for (int k = 1; k <= 3; ++k)
    if (Object* o = row ? row->find("Star " + std::to_string(k)) : nullptr)
      if (auto* im = o->getComponent<UiImage>())
        im->color = k <= lit ? Color{1, 0.78f, 0.25f, 1} : Color{0.3f, 0.33f, 0.38f, 0.9f};
}
}  // namespace

void AllGUI::showRecords() {
  // Each level's card shows the best stars of its three missions; each briefing its own record.
  for (int level = 1; level <= missions::levelCount(); ++level) {
    // Starts afresh for each level, so one level's stars do not carry over to the next card.
    int best = 0;
    for (int d = 1; d <= 3; ++d) {
      const int m = missions::missionOf(level, d);
      const results::Record r = results::recordOf(m);
      best = std::max(best, r.stars);
      // Closed panels: looked up under this object, shown or not.
      const std::string brief = "Level" + std::to_string(level) + "/Mission" + std::to_string(m) + "Briefing/Record";
      if (Object* o = object().find(brief))
        if (auto* t = o->getComponent<UiText>()) t->setText(results::recordLine(r));
    }
    // The briefing reads the objective as the loading screen and the mission's panel do.
    if (Object* o = object().find("Level" + std::to_string(level) + "/Objective"))
      if (auto* t = o->getComponent<UiText>()) t->setText(missions::displayObjective(missions::level(level).objective));
    // Cards are named after the level's scene, unlike the briefings above, which go by level and
    // mission number.
    const std::string card = "Level Select/" + missions::level(level).scene + "/Stars";
    if (Object* stars = object().find(card)) {
      // With no star in any of the three missions the whole row is hidden rather than shown grey.
      stars->setActive(best > 0);
      tintStars(stars, best);
    }
  }
}

void AllGUI::missionStart() {
  currentState = GameState::InGame;
  if (Object* l = auidoListen.get()) l->setLocalPosition(GlobalEngine::soundEnable ? kListenerHeard : kListenerAway);
  // The music is muted here, where the menu disables the source instead; SettingMusic has to undo
  // both.
  if (AudioSource* music = musicSource())
    music->setMute(!GlobalEngine::musicEnable);
  const int m = GlobalEngine::currentScene;
  // A scene opened without a valid mission number keeps the title and objective it was saved with.
  if (missions::validMission(m)) {
    const auto& row = missions::levelRow(m);
    if (UiText* t = missionTitle.get())
      t->setText("MISSION " + std::to_string(m) + "  \u00b7  " + row.name + "  \u00b7  " +
                 kDifficulty[missions::difficultyOf(m) - 1]);
    if (UiText* t = objectiveText.get()) t->setText(missions::displayObjective(row.objective));
  }
}

// The music source sits on the same object that the sound switch moves, so this gives null until
// onCreate has found that object.
AudioSource* AllGUI::musicSource() const {
  Object* o = auidoListen.get();
  return o ? o->getComponent<AudioSource>() : nullptr;
}

void AllGUI::applyMusicIcons() {
  show(musicon, GlobalEngine::musicEnable);
  show(musicoff, !GlobalEngine::musicEnable);
}

void AllGUI::applySound() {
  const bool on = GlobalEngine::soundEnable;
  show(soundon, on);
  show(soundoff, !on);
  if (Object* l = auidoListen.get()) l->setLocalPosition(on ? kListenerHeard : kListenerAway);
}

//------------------------------------------------------------------------------------------------
// Main menu, level select, briefings
//------------------------------------------------------------------------------------------------
void AllGUI::PressedPlayMainMenu() {
  show(menupanel, false);
  show(levelselectpanel, true);
  // A passing state: CallSelectLevelFunc sets LevelSelect when the overlay goes.
  currentState = GameState::SequenceScreen;
  startRoutine("CallSelectLevelFunc", Value(10));
}

Routine AllGUI::CallSelectLevelFunc(float delayTime) {
  show(loadingSequence, true);
  // The 10 that PressedPlayMainMenu passes is cut to 0.5 seconds, and a negative delay would
  // become 0. A wait in game time would not end here, as the menu's time scale is 0.
  co_await WaitRealSeconds(std::clamp(double(delayTime), 0.0, kOverlayRealSeconds));
  show(loadingSequence, false);
  currentState = GameState::LevelSelect;
}

void AllGUI::pressedbackMainmenu() {
  show(levelselectpanel, false);
  show(menupanel, true);
  // Loading the menu again runs onCreate anew, which brings locks, stars and switches up to date.
  loadScene("main menu");
}

void AllGUI::showLevelPanel(int level) {
  show(levelselectpanel, false);
  if (Object* p = perLevel(levelPanels, level)) p->setActive(true);
}

void AllGUI::backlevelpanel() {
  show(levelselectpanel, true);
  // Closes every level panel, so it need not know which one was open.
  for (const Ref<Object>& p : levelPanels) show(p, false);
}

void AllGUI::SelectLevel(Object* obj) {
  // The button's object carries the scene name of its level. With no object or an unknown name,
  // the level chosen before stays selected.
  if (obj)
    if (int idx = missions::levelIndexOfScene(obj->name()); idx > 0) sellevel = idx;
  if (GlobalEngine::maxLevel >= sellevel) currentState = GameState::MissionBriefing;
}

void AllGUI::showBriefings(int level) {
  // Here l is the level number, hence the l - 1 for the index. Levels below the constant are left
  // untouched, and a level with no entry just hides the rest.
  for (size_t l = kFirstLevelWithHiddenBriefings; l <= levelBriefings.size(); ++l)
    for (const Ref<Object>& b : levelBriefings[l - 1]) show(b, int(l) == level);
}

bool AllGUI::startMission(int m, bool advert) {
  // Checked before anything changes, so a refused number leaves mission, clock and screen as they
  // were.
  if (!missions::validMission(m)) {
    log::warning("mission number " + std::to_string(m) + " is not 1.." + std::to_string(missions::missionCount()) +
                 "; nothing started");
    return false;
  }
  // Must be set before the scene loads: missionStart and the progress code of the next scene read
  // the mission from here.
  GlobalEngine::currentScene = m;
  if (advert) ads::requestFullScreen();
  // Both callers' situations, the menu and a cleared mission, can have the clock stopped, so it is
  // set going before the load.
  time::setScale(1);
  loadScene("Loading");
  currentState = GameState::InGame;
  return true;
}

// Takes the mission number from the object's name: "Mission12Briefing" leaves the digits "12" and
// starts mission 12. A name that does not fit, or a number that is no mission, falls back to the
// current mission.
void AllGUI::PressedPlayMissionBriefing(Object* obj) {
  int m = GlobalEngine::currentScene;
  if (obj) {
    const std::string& n = obj->name();
    constexpr std::string_view pre = "Mission", post = "Briefing";
    // The length must exceed both parts together, so "MissionBriefing", with no digits between, is
    // turned down before the subtraction below.
    if (n.size() > pre.size() + post.size() && n.starts_with(pre) && n.ends_with(post)) {
      // A view into the object's own name, not a copy; it is used only within this block.
      std::string_view digits(n.data() + pre.size(), n.size() - pre.size() - post.size());
      int v = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
      // Parsing must reach the end of the digits, so "Mission1aBriefing" does not pass as mission
      // 1.
      if (ec == std::errc() && end == digits.data() + digits.size() && missions::validMission(v)) m = v;
    }
  }
  startMission(m, true);
}

void AllGUI::TalvorinPlayLevelBriefing(int i) { startMission(i, true); }

void AllGUI::PressedExitMainMenu() {
  if (!device::canQuit()) return;
  currentState = GameState::Exit;
  show(exitpanel, true);
}

void AllGUI::PressedYesExitGame() { device::quit(); }

//------------------------------------------------------------------------------------------------
// In a mission
//------------------------------------------------------------------------------------------------
void AllGUI::setPlayerIndicator(bool on) {
  if (Object* p = findObject("Player"))
    if (auto* ind = p->getComponent<Indicator>()) ind->setEnabled(on);
}

void AllGUI::pauseAudio() {
  if (AudioSource* a = audioOf("Player")) a->pause();
  if (AudioSource* a = audioOf("Music Audio")) a->pause();
}

// Counterpart of pauseAudio for the same two objects: play when fromStart is set, unPause to go on
// from where they were paused.
void AllGUI::resumeAudio(bool fromStart) {
  for (const char* name : {"Player", "Music Audio"})
    if (AudioSource* a = audioOf(name)) fromStart ? a->play() : a->unPause();
}

void AllGUI::setTouchController(bool on) {
  if (Object* o = findObject("_Touch Controller"))
    if (auto* c = o->getComponent<TouchController>()) c->setEnabled(on);
}

void AllGUI::reloadScene() { loadScene(sceneName()); }

void AllGUI::loadMenu() { loadScene("main menu"); }

void AllGUI::objfuntion() {
  show(objpanel, false);
  // The reference set in the scene comes first, the tagged object second. With neither, no referee
  // is started but the clock still runs.
  Object* starter = Starter.get();
  if (!starter) starter = findWithTag("GameController");
  if (auto* gm = starter ? starter->getComponent<TvGamePlayManager>() : nullptr) gm->StartGame();
  time::setScale(1);
}

// Pausing is for a mission in play: not behind the objective panel, not once it has ended.
void AllGUI::pausesetup() {
  // Behind the objective panel the clock already stands still; a pause there could be resumed,
  // which would start the clock with the panel still open.
  if (missionOver() || (objpanel && objpanel->activeSelf())) return;
  time::setScale(0);
  show(pausebutton, false);
  show(pausepanel, true);
  show(touchablecontrol, false);
  show(subcontrolss, false);
  show(healthbar, false);
}

void AllGUI::PressedPause() {
  if (missionOver() || (objpanel && objpanel->activeSelf())) return;
  PressedExit1();
  // The state is set on the AllGUI of "UI Root", which need not be the component whose button was
  // pressed.
  if (Object* root = findObject("UI Root"))
    if (auto* g = root->getComponent<AllGUI>()) g->currentState = GameState::Pause;
}

void AllGUI::PressedResumePause() {
  if (missionOver()) {
    // The mission ended behind the pause panel: let its sequence run, give no controls back.
    show(pausepanel, false);
    // The clock must run here because the Fail and Clear routines wait in game time.
    time::setScale(1);
    return;
  }
  show(pausebutton, true);
  show(touchablecontrol, true);
  show(subcontrolss, true);
  show(pausepanel, false);
  show(healthbar, true);
  time::setScale(1);
  setPlayerIndicator(true);
  resumeAudio(true);
  log::info("Resume");
  EnableGUIandControl();
  currentState = GameState::InGame;
}

void AllGUI::PressedReplayPause() {
  show(pausepanel, false);
  time::setScale(1);
  reloadScene();
  currentState = GameState::InGame;
}

void AllGUI::PressedMenuPause() {
  show(pausepanel, false);
  time::setScale(1);
  loadMenu();
  currentState = GameState::MainMenu;
}

// Stops the clock, the crosshair, the two sounds and the touch controls, but opens no panel.
// PressedPause builds on it, and PressedNoExitGame1 gives the same things back.
void AllGUI::PressedExit1() {
  if (missionOver() || (objpanel && objpanel->activeSelf())) return;
  setPlayerIndicator(false);
  time::setScale(0);
  pauseAudio();
  setTouchController(false);
}

void AllGUI::PressedNoExitGame1() {
  show(exitpanel, false);
  if (missionOver()) return;  // the exit button stopped nothing: there is nothing to give back
  time::setScale(1);
  EnableGUIandControl();
  // Back to play as it was: the crosshair and the sounds that the exit button paused.
  setPlayerIndicator(true);
  resumeAudio(false);
}

void AllGUI::PressedYesExitGame1() {
  loadMenu();
  time::setScale(1);
}

void AllGUI::EnableGUIandControl() {
  setTouchController(true);
  if (Object* o = findObject("GUI/pause"))
    if (auto* t = o->getComponent<ScreenTexture>()) t->setEnabled(true);
}

// Switches the touch controller only; the pause texture that EnableGUIandControl turns on is left
// as it is.
void AllGUI::DisableGUIandControl() { setTouchController(false); }

// Pausing and leaving are over once the mission has its outcome: the pause and exit buttons go.
void AllGUI::endOfPlay() {
  // The failed and cleared panels show while the clock still runs: no crosshair over them.
  setPlayerIndicator(false);
  show(pausebutton, false);
  if (Object* exit = findObject("GUI/exit")) exit->setActive(false);
}

// Builds for example "SHOT DOWN - 1 ENEMY LEFT". A reason other than the two named gives the count
// alone, such as "2 ENEMIES LEFT".
std::string AllGUI::failLine(FailReason why, int enemiesLeft) {
  const char* reason = why == FailReason::ShotDown ? "SHOT DOWN" : why == FailReason::OutOfAmmunition ? "OUT OF AMMUNITION" : "";
  // A scene without a referee has no count to tell (enemiesLeft below 0).
  if (enemiesLeft < 0) return reason;
  std::string left = std::to_string(enemiesLeft) + (enemiesLeft == 1 ? " ENEMY LEFT" : " ENEMIES LEFT");
  return *reason ? std::string(reason) + " - " + left : left;
}

std::string AllGUI::clearLine(double seconds, float healthFraction, int kills) {
  // Clamped before rounding, so the figure stays within 0 to 100: a fraction of 0.456 shows as
  // 46%.
  const int health = int(std::lround(std::clamp(healthFraction, 0.0f, 1.0f) * 100));
  return "TIME " + results::clock(seconds) + "   HEALTH " + std::to_string(health) + "%   " + std::to_string(kills) +
         (kills == 1 ? " KILL" : " KILLS");
}

std::string AllGUI::accuracyLine(const results::Tally& t) {
  using results::Weapon;
  auto of = [&](const char* name, Weapon w) { return results::accuracy(name, t.hits[size_t(w)], t.shots[size_t(w)]); };
  return "ACCURACY   " + of("GUN", Weapon::Gun) + "   " + of("ROCKETS", Weapon::Rockets) + "   " +
         of("MISSILES", Weapon::Guided);
}

// The total is kills plus those left: 7 kills with 3 left reads "7 OF 10 DESTROYED IN" and the
// time. A count below zero is taken as none left.
std::string AllGUI::progressLine(double seconds, int kills, int enemiesLeft) {
  return std::to_string(kills) + " OF " + std::to_string(kills + std::max(0, enemiesLeft)) + " DESTROYED IN " +
         results::clock(seconds);
}

// Fills the cleared panel and sets clearSeconds_ and clearStars_, which the Clear routine stores
// later, so it must run before that routine starts.
void AllGUI::showResults() {
  const TvGamePlayManager* m = TvGamePlayManager::find();
  Object* panel = leevelcomplete.get();
  if (!m || !panel) return;
  // Without a maximum the fraction counts as 0, which avoids dividing by zero.
  const float health = GlobalGameState::maxHealth > 0 ? GlobalGameState::myhealth / GlobalGameState::maxHealth : 0;
  const int mission = GlobalEngine::currentScene;
  // A scene opened without a mission number has no par: only the first two stars are within reach.
  const double par = missions::validMission(mission) ? missions::levelRow(mission).parSeconds : 0;
  clearSeconds_ = m->missionSeconds();
  clearStars_ = results::stars(clearSeconds_, health, par);
  auto say = [&](const char* child, const std::string& s) {
    if (Object* o = panel->find(child))
      if (auto* t = o->getComponent<UiText>()) t->setText(s);
  };
  if (UiText* t = clearStatsText.get()) t->setText(clearLine(clearSeconds_, health, m->kills()));
  say("Accuracy", accuracyLine(m->tally()));
  say("Rules", par > 0 ? results::starRules(par) : "");
  tintStars(panel, clearStars_);
}

void AllGUI::MissionFail(FailReason why) {
  // The first outcome stands: both endings make this test and set outcome_ after it, so a failure
  // after a clear, or a second failure, does nothing.
  if (missionOver()) return;
  replay::attemptOver();
  if (Object* panel = leevelfailed.get())
    if (Object* b = panel->find("Replay")) b->setActive(replay::available());
  outcome_ = Outcome::Failed;
  failReason_ = why;
  const TvGamePlayManager* m = TvGamePlayManager::find();
  // A count of -1 means there is no referee, so a real count is held at 0 or above to keep the two
  // apart.
  if (UiText* t = failReasonText.get()) t->setText(failLine(why, m ? std::max(0, m->enemiesLeft()) : -1));
  if (Object* panel = leevelfailed.get(); panel && m)
    if (Object* o = panel->find("Progress"))
      if (auto* t = o->getComponent<UiText>()) t->setText(progressLine(m->missionSeconds(), m->kills(), m->enemiesLeft()));
  ads::requestFullScreen();
  currentState = GameState::PreState;
  endOfPlay();
  startRoutine("Fail");
  DisableGUIandControl();
}

Routine AllGUI::Fail() {
  show(leevelfailed, true);
  // The panel is up at once while the scene plays on for five seconds of game time. Stopping the
  // clock any earlier would keep this wait from ending.
  co_await WaitSeconds(5);
  time::setScale(0);
  show(leevelfailed, true);
  setPlayerIndicator(false);
  currentState = GameState::Fail;
}

void AllGUI::MissionClear() {
  if (missionOver()) return;
  replay::attemptOver();
  if (Object* panel = leevelcomplete.get())
    if (Object* b = panel->find("Replay")) b->setActive(replay::available());
  outcome_ = Outcome::Cleared;
  // Taken before the routine starts, so the second that Clear waits is not added to the mission's
  // time.
  showResults();
  currentState = GameState::PreState;
  DisableGUIandControl();
  endOfPlay();
  startRoutine("Clear");
}

Routine AllGUI::Clear() {
  // Progress is stored before the panel can be used, so leaving at once keeps the unlock. A clear
  // watched again was stored when it was flown.
  if (!replay::watching()) {
    Interpretelevels();
    storeProgress();
    results::storeRecord(GlobalEngine::currentScene, clearStars_, clearSeconds_);
  }
  show(leevelcomplete, true);
  show(touchablecontrol, false);
  show(subcontrolss, false);
  show(healthbar, false);
  show(pausebutton, false);
  co_await WaitSeconds(1);
  // Only now, after the wait in game time, may the clock stop; the state goes from PreState to
  // Complete with it.
  time::setScale(0);
  setPlayerIndicator(false);
  pauseAudio();
  currentState = GameState::Complete;
}

void AllGUI::Interpretelevels() {
  // The level comes from the scene's name, not from currentScene; 0 means the scene is not a
  // level.
  const int idx = missions::levelIndexOfScene(sceneName());
  if (idx == 0) return;
  // The highest level cleared: replaying an early level never locks later ones again.
  if (idx > prefs::getInt("ClearedLevels", 0)) prefs::setInt("ClearedLevels", idx);
}

void AllGUI::storeProgress() {
  const int m = GlobalEngine::currentScene;
  if (!missions::validMission(m)) return;
  // Clearing mission 4 with 9 stored keeps 9, as the largest of 5 and 9. The stored value is read
  // again because it may be ahead of the one in memory. After the last mission m + 1 is past the
  // end, so the result is capped at the mission count.
  const int best = std::min(std::max({m + 1, GlobalEngine::maxLevel, prefs::getInt("MaxLevel", 1)}), missions::missionCount());
  GlobalEngine::maxLevel = best;
  prefs::setInt("MaxLevel", best);
}

void AllGUI::PressedReplayLevelFailed() {
  show(leevelfailed, false);
  time::setScale(1);
  reloadScene();
  currentState = GameState::InGame;
}

void AllGUI::PressedMenuLevelFailed() {
  ads::requestFullScreen();
  show(leevelfailed, false);
  time::setScale(1);
  loadMenu();
  currentState = GameState::MainMenu;
}

void AllGUI::PressedNextLevelLevelClear() {
  show(leevelcomplete, false);
  currentState = GameState::InGame;
  // In a mission scene the second entry of levelPanels serves as the next-mission panel, whichever
  // level was flown.
  Object* nextPanel = perLevel(levelPanels, 2);
  if (!nextPanel) {
    show(leevelcomplete, true);  // nothing to show instead: keep the cleared panel
    return;
  }
  const int next = GlobalEngine::currentScene + 1;
  // False after the last mission, whose successor is outside the valid range.
  const bool any = missions::validMission(next);
  if (UiText* t = nextMissionText.get()) {
    if (any) {
      const auto& row = missions::levelRow(next);
      t->setText("Mission " + std::to_string(next) + ": " + row.name + ", " +
                 kDifficulty[missions::difficultyOf(next) - 1]);
    } else {
      t->setText("That was the last mission.");
    }
  }
  // After the last mission there is nothing to play: only the way back stays.
  if (Object* play = nextPanel->find("Play")) play->setActive(any);
  nextPanel->setActive(true);
}

// The way back from the next-mission panel; the cleared panel returns only if this mission was in
// fact cleared.
void AllGUI::mission2setup() {
  if (Object* nextPanel = perLevel(levelPanels, 2)) nextPanel->setActive(false);
  if (outcome_ == Outcome::Cleared) show(leevelcomplete, true);
}

// Past the last mission startMission refuses the number, so nothing is loaded.
void AllGUI::PressedPlayNextMission() { startMission(GlobalEngine::currentScene + 1, true); }

void AllGUI::PressedReplayLevelClear() {
  show(leevelcomplete, false);
  time::setScale(1);
  reloadScene();
  currentState = GameState::InGame;
}

void AllGUI::PressedWatchReplay() {
  if (!replay::watch()) return;  // nothing kept (the button shows only when there is)
  // A replay can be asked for after either ending, so both panels are hidden.
  show(leevelcomplete, false);
  show(leevelfailed, false);
  time::setScale(1);
  reloadScene();
  currentState = GameState::InGame;
}

void AllGUI::onFrame() {
  // Set only while watching (Escape, or a playback that went otherwise than recorded).
  if (!replay::leaveRequested()) return;
  // Leaving can come while the clock is stopped, so it is set going before the menu loads.
  time::setScale(1);
  loadMenu();
  currentState = GameState::MainMenu;
}

void AllGUI::PressedMenuLevelClear() {
  ads::requestFullScreen();
  time::setScale(1);
  show(leevelcomplete, false);
  loadMenu();
  currentState = GameState::MainMenu;
}

//------------------------------------------------------------------------------------------------
// Sound and music
//------------------------------------------------------------------------------------------------
void AllGUI::SettingSound() {
  GlobalEngine::soundEnable = !GlobalEngine::soundEnable;
  // Stored as 1 or 0; mainMenuStart takes 1 as on and a missing value as on too.
  prefs::setInt("Sound", GlobalEngine::soundEnable ? 1 : 0);
  applySound();  // icons and listener at once, both ways
}

void AllGUI::SettingMusic() {
  GlobalEngine::musicEnable = !GlobalEngine::musicEnable;
  prefs::setInt("Music", GlobalEngine::musicEnable ? 1 : 0);
  if (AudioSource* music = musicSource()) {
    music->setEnabled(GlobalEngine::musicEnable);
    // A mission begun with the music off has muted the source, so enabling it alone would leave it
    // silent. With the music off, the disabled source keeps it quiet.
    music->setMute(false);
  }
  applyMusicIcons();
}
