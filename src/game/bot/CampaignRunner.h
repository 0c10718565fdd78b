// The campaign soak: plays the missions back to back through the menus (level select, briefing,
// objective panel, flight, cleared panel, next) by the pointer and keys a player has, retries what
// fails, and reports resident memory at the start and end of every mission.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/module.h"

namespace sf {

class UiButton;

/// What the soak plays. Missions first..last in order, `passes` times.
struct CampaignPlan {
  int passes = 1;
  int first = 1;                  // mission numbers 1..30
  int last = 30;
  int maxRetries = 3;             // per mission and pass; one more failure leaves the mission unplayed
  double missionSeconds = 900;    // game seconds of flight before a mission counts as stuck and restarts
  int waitFrames = 1800;          // frames any menu step may take before the soak gives up
};

/// The hands and eyes the soak is given by the application: a player's pointer and keys, and the
/// figures it reports (none of them reach into the game).
struct SoakHands {
  std::function<void(Vec2 pixel, bool down)> pointer;  // moves the mouse there, then presses or lets go
  std::function<void(Key key, bool down)> key;
  std::function<double()> residentMb;                  // resident memory now
  std::function<double()> heapMb;                      // bytes the allocator has handed out and not had back
  std::function<size_t()> liveObjects;                 // scene objects alive now
  std::function<double()> wallSeconds;                 // real time since some fixed moment
  std::function<uint64_t(LogLevel)> logLines;          // lines written at that level so far
  std::function<void(const std::string&)> report;      // one line of the soak's report
  std::function<void(int exitCode)> finish;            // the soak is over
  std::function<void()> resetStatics;                  // the game's run-wide statics as a fresh run has them
};

class CampaignRunner : public EngineModule {
 public:
  CampaignRunner(CampaignPlan plan, SoakHands hands);
  const char* moduleName() const override { return "campaign soak"; }
  void beginFrame(Engine&) override;

  enum class Step {
    Menu,          // waiting for the main menu's PLAY
    LevelCard,     // level select: the card of the mission's level
    Briefing,      // the level's panel: the mission's PLAY
    Opening,       // the mission scene behind its objective panel
    Start,         // its START MISSION
    Flying,
    Failed,        // the failed panel: RETRY
    Stuck,         // too long in the air: pause, then RESTART
    LeftMission,   // a mission given up: on the way to the main menu
    Cleared,       // the cleared panel: NEXT (MENU at the end of a level goes by BackToMenu)
    NextPanel,     // the next-mission panel: PLAY
    LastPanel,     // after the last mission: the next panel shows no PLAY; BACK
    BackToMenu,    // the cleared panel again: MENU
    Ending,        // the main menu after the last pass
    Done,
  };
  Step step() const { return step_; }
  bool done() const { return step_ == Step::Done; }
  bool succeeded() const { return done() && failure_.empty() && skipped_ == 0 && errors() == 0; }
  int mission() const { return mission_; }
  int pass() const { return pass_; }
  int missionsCleared() const { return cleared_; }
  /// Missions left uncleared after the last retry.
  int missionsSkipped() const { return skipped_; }
  /// Retries by pass (failed or stuck missions played again).
  const std::vector<int>& retries() const { return retries_; }
  /// Error lines logged since the soak began.
  uint64_t errors() const;
  const std::string& failure() const { return failure_; }

 private:
  void enter(Step s);
  void wait(const char* what);
  bool clickWhenReady(const std::string& path);
  UiButton* usableButton(const std::string& path) const;
  bool shown(const std::string& path) const;
  void missionStarted();
  void missionEnded(const char* outcome);
  void retry(const char* why);
  void nextMission();
  void leftForMenu();
  void nextPass();
  void passEnded();
  void stop(const std::string& failure);
  void finish();
  std::string label() const;
  std::string sample();

  CampaignPlan plan_;
  SoakHands hands_;
  Step step_ = Step::Menu;
  int stepFrames_ = 0;
  int seenFrames_ = 0;  // frames the button to press has been showing
  int pass_ = 1;
  int mission_ = 1;
  int attempt_ = 0;        // retries of this mission in this pass
  int cleared_ = 0;
  int skipped_ = 0;
  int clearedBefore_ = 0;  // cleared in the passes before this one
  bool giveUp_ = false;  // the mission that just ended is left, not retried
  bool passOver_ = false;  // the last mission of the pass is cleared: MENU ends the pass
  std::vector<int> retries_;
  ObjectId missionUi_{};   // the "UI Root" of the attempt that just ended: a retry waits for a new one
  double flightStart_ = 0;
  double missionWall_ = 0;
  double passWall_ = 0;
  double startWall_ = 0;
  bool pointerHeld_ = false;
  Vec2 pointerAt_{};
  bool escapeHeld_ = false;
  bool started_ = false;
  uint64_t errorsAtStart_ = 0;
  uint64_t warningsAtStart_ = 0;
  double firstMb_ = -1, lastMb_ = 0, maxMb_ = 0, passOneEndMb_ = -1;
  double firstHeapMb_ = -1, lastHeapMb_ = 0, passOneEndHeapMb_ = -1;
  std::string failure_;
};

}  // namespace sf
