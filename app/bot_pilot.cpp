// --bot: the autopilot's hands and its referee. Each frame it asks the pilot what to hold and
// feeds that in as the player's devices would (an accelerometer reading, the touch zones, the
// climb and Return keys; for `--bot human` the keyboard alone, by the player's bindings), and it
// writes one line per mission flown: result, game time, rounds by weapon, health and ammunition
// left, after a line with the moment the helicopter was first hit. `--bot passive` only closes the
// objective panel: what the enemies do to a player who waits.
#include <algorithm>
#include <array>
#include <iterator>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "engine/engine.h"
#include "engine/io/input_module.h"
#include "engine/io/replay.h"
#include "game/bot/BotPilot.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/MissionCatalogue.h"
#include "game/ui/AllGUI.h"
#include "game/settings/GameSettings.h"
#include "game/settings/KeyBindings.h"
#include "platform/touch.h"

namespace sf {

namespace {

constexpr Vec3 kLevel{0, 0, -1};  // the reading of a device held level
constexpr double kTimeLimit = 15 * 60;  // game seconds a mission may take

class BotPilotModule : public EngineModule {
 public:
  BotPilotModule(double limitSeconds, bool quitAtEnd, bool human, bool passive)
      : pilot_(BotPilot::Limits{.human = human}),
        limit_(limitSeconds),
        quitAtEnd_(quitAtEnd),
        human_(human),
        passive_(passive) {}
  const char* moduleName() const override { return "bot pilot"; }

  void beginFrame(Engine& e) override {
    InputModule* input = InputModule::current();
    if (!input) return;
    const BotInputs in = pilot_.think();
    if (passive_) {
      // Return closes the objective panel (and presses the menus' buttons); nothing else, ever.
      input->setScriptedTilt(kLevel);
      hold(*input, Key::Return, in.start && !mission_, start_);
      referee(e);
      return;
    }
    if (human_) {
      keys(*input, in);
      referee(e);
      return;
    }
    // Level whenever nothing is flown, so a helicopter created by the next load calibrates on level.
    input->setScriptedTilt(in.flying ? Vec3{in.tilt.x, in.tilt.y, -1} : kLevel);
    hold(*input, Key::Return, in.start, start_);
    hold(*input, Key::E, in.climb, climb_);
    using G = GlobalGameState;
    const std::pair<int, bool> zones[] = {{G::ZONE_FORWARD, in.forward}, {G::ZONE_BACKWARD, in.backward},
                                          {G::ZONE_BULLET, in.gun}, {G::ZONE_MISSILE, in.rockets},
                                          {G::ZONE_GUIDEMISSILE, in.guided}};
    findAllOfType<TouchController>(controllers_);
    for (TouchController* c : controllers_)
      for (const auto& [zone, held] : zones)
        if (c->getZone(zone)) c->setZoneHeld(zone, held);
    referee(e);
  }

  void sceneUnloading(Engine&) override {
    // Left through the menus before it ended.
    if (mission_ && !reported_) report("abandoned", time::now());
    mission_ = 0;
  }

 private:
  static void hold(InputModule& input, Key k, bool want, bool& held) {
    if (want != held) input.keyEvent(k, want);
    held = want;
  }

  // The keyboard as a person plays it: the arrows steer (the emulated tilt), the bound keys thrust,
  // climb, descend and fire.
  void keys(InputModule& input, const BotInputs& in) {
    input.setScriptedTilt(std::nullopt);
    hold(input, Key::Return, in.start, start_);
    const GameSettings& s = settings::current();
    const std::pair<Key, bool> keys[] = {
        {Key::Left, in.turnLeft}, {Key::Right, in.turnRight}, {Key::Up, in.noseDown}, {Key::Down, in.noseUp},
        {bindings::keyOf(s, "forward"), in.forward}, {bindings::keyOf(s, "backward"), in.backward},
        {bindings::keyOf(s, "gun"), in.gun}, {bindings::keyOf(s, "rockets"), in.rockets},
        {bindings::keyOf(s, "guided missile"), in.guided}, {bindings::keyOf(s, "climb"), in.climb},
        {bindings::keyOf(s, "descend"), in.descend}};
    for (size_t i = 0; i < std::size(keys); ++i)
      if (keys[i].first != Key::None) hold(input, keys[i].first, keys[i].second, keysHeld_[i]);
  }

  void referee(Engine& e) {
    Object* root = findObject("UI Root");
    AllGUI* gui = root ? root->getComponent<AllGUI>() : nullptr;
    Object* panel = gui ? gui->objpanel.get() : nullptr;
    const bool inMission = gui && findObject("Player") && missions::validMission(GlobalEngine::currentScene);
    if (!mission_) {
      // A mission begins when its objective panel has been closed.
      if (!inMission || (panel && panel->activeInHierarchy()) || gui->missionOver() || time::scale() <= 0) return;
      mission_ = GlobalEngine::currentScene;
      started_ = time::now();
      reported_ = false;
      firstHit_ = -1;
      healthAtStart_ = GlobalGameState::myhealth;
      return;
    }
    if (reported_) return;
    if (firstHit_ < 0 && GlobalGameState::myhealth < healthAtStart_) firstHit_ = time::now() - started_;
    if (gui && gui->currentState == AllGUI::GameState::Complete) finish(e, "cleared");
    else if (gui && gui->currentState == AllGUI::GameState::Fail) finish(e, "failed");
    else if (time::now() - started_ > limit_) finish(e, "failed: not cleared in time");
  }

  void finish(Engine& e, const char* result) {
    report(result, time::now());
    if (quitAtEnd_) e.requestQuit(std::string(result) == "cleared" ? 0 : 1);
  }

  void report(const char* result, double now) {
    using G = GlobalGameState;
    const campaign::Allowance given =
        missions::validMission(mission_) ? missions::allowance(mission_) : campaign::Allowance{};
    if (firstHit_ >= 0) std::printf("bot: mission %d first hit after %.1f s\n", mission_, firstHit_);
    else std::printf("bot: mission %d never hit\n", mission_);
    std::printf("bot: mission %d %s, %.1f s game time, rounds gun %d rockets %d guided %d, health %.0f%%, "
                "ammunition left gun %d rockets %d guided %d\n",
                mission_, result, now - started_, given.gun - G::c_bulletCount, given.rockets - G::c_missileCount,
                given.missiles - G::c_guideMissileCount,
                std::max(0.0f, G::myhealth) * 100 / G::maxHealth, G::c_bulletCount, G::c_missileCount,
                G::c_guideMissileCount);
    std::fflush(stdout);
    reported_ = true;
  }

  BotPilot pilot_;
  double limit_;
  bool quitAtEnd_;
  bool human_;
  bool passive_;
  double firstHit_ = -1;
  float healthAtStart_ = 0;
  bool start_ = false, climb_ = false;
  std::array<bool, 11> keysHeld_{};
  std::vector<TouchController*> controllers_;
  int mission_ = 0;
  double started_ = 0;
  bool reported_ = false;
};

}  // namespace

void wireBot(Engine& e, const AppOptions& o) {
  if (!o.bot) return;
  // The autopilot's keys go straight to the input module, past what a replay records.
  if (auto* replay = service<ReplayModule>()) replay->keepNoAttempts();
  // A run started on one mission ends with it; through the menus the bot flies whatever loads.
  e.addModule(std::make_unique<BotPilotModule>(kTimeLimit, o.mission.has_value() && !o.scene, o.humanBot,
                                                  o.passiveBot));
}

}  // namespace sf
