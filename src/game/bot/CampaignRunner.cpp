#include "game/bot/CampaignRunner.h"

#include <algorithm>
#include <cstdio>

#include "game/state/MissionCatalogue.h"
#include "game/ui/AllGUI.h"
#include "platform/device.h"
#include "platform/gui.h"

using namespace sf;

namespace {

const char* const kDifficulty[3] = {"easy", "medium", "hard"};

// Takes doubles only, so the format may hold nothing but floating conversions; a count is cast and
// printed with %.0f. Arguments the format does not use are ignored, and text past 159 characters
// is cut off.
std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c, d);
  return buf;
}

// Looked up afresh on each call because every scene change or restart can replace the object; null
// when there is no root or it carries no AllGUI.
AllGUI* missionGui() {
  Object* root = findObject("UI Root");
  return root ? root->getComponent<AllGUI>() : nullptr;
}

}  // namespace

CampaignRunner::CampaignRunner(CampaignPlan plan, SoakHands hands) : plan_(plan), hands_(std::move(hands)) {
  plan_.first = std::clamp(plan_.first, 1, missions::missionCount());
  plan_.last = std::clamp(plan_.last, plan_.first, missions::missionCount());
  plan_.passes = std::max(plan_.passes, 1);
  mission_ = plan_.first;
  retries_.assign(size_t(plan_.passes), 0);
}

// The baseline is taken in the first beginFrame; until then it is 0 and lines logged earlier are
// counted too.
uint64_t CampaignRunner::errors() const { return hands_.logLines(LogLevel::Error) - errorsAtStart_; }

std::string CampaignRunner::label() const {
  const auto& row = missions::levelRow(mission_);
  return "soak " + std::to_string(pass_) + "/" + std::to_string(plan_.passes) + " mission " + std::to_string(mission_) +
         " (" + std::string(row.scene) + ", " + kDifficulty[missions::difficultyOf(mission_) - 1] + ")";
}

// Memory and objects now, for a mission's start or end line.
std::string CampaignRunner::sample() {
  const double mb = hands_.residentMb(), heap = hands_.heapMb();
  // A negative value marks that no sample was taken yet, so the first mission's start sets both
  // starting figures once.
  if (firstMb_ < 0) firstMb_ = mb, firstHeapMb_ = heap;
  lastMb_ = mb;
  lastHeapMb_ = heap;
  maxMb_ = std::max(maxMb_, mb);
  return fmt("rss %.1f MB, heap %.1f MB, %.0f objects", mb, heap, double(hands_.liveObjects()));
}

// Resetting both counters gives each step its own full wait budget and makes its button prove
// itself for two frames again.
void CampaignRunner::enter(Step s) {
  step_ = s;
  stepFrames_ = 0;
  seenFrames_ = 0;
}

// Finds the button anew each time and keeps no pointer, as its panel may go away between frames.
// An empty hit rectangle counts as unusable, since it has no middle to press.
UiButton* CampaignRunner::usableButton(const std::string& path) const {
  Object* o = findObject(path);
  UiButton* b = o ? o->getComponent<UiButton>() : nullptr;
  if (!b || !b->interactable || !b->isActiveAndEnabled()) return nullptr;
  const Rect r = b->hitRect();
  return r.width > 0 && r.height > 0 ? b : nullptr;
}

bool CampaignRunner::shown(const std::string& path) const {
  Object* o = findObject(path);
  return o && o->activeInHierarchy();
}

// Presses the mouse on the button's middle as a player would, once it has been on screen for a
// frame; it lets go on the next frame. What covers the button (a lock, a dialog) takes the click
// instead, so the soak only gets where a player could.
bool CampaignRunner::clickWhenReady(const std::string& path) {
  UiButton* b = usableButton(path);
  if (!b) {
    // The frames must follow each other: a button that flickers off starts again from zero.
    seenFrames_ = 0;
    return false;
  }
  if (++seenFrames_ < 2) return false;
  const Rect r = b->hitRect();
  // The hit rectangle measures y from the bottom of the screen, the pointer from the top. On a 720
  // pixel high screen, a button at y 100 with height 40 is pressed at 720 - 120 = 600.
  pointerAt_ = {r.x + r.width / 2, float(device::screenHeight()) - (r.y + r.height / 2)};
  hands_.pointer(pointerAt_, true);
  pointerHeld_ = true;
  return true;
}

void CampaignRunner::wait(const char* what) {
  // With waitFrames at 1800, the 1801st frame without success ends the run. Frames that only
  // release a press return earlier in beginFrame and are not counted.
  if (++stepFrames_ <= plan_.waitFrames) return;
  stop(std::string(what) + " did not happen within " + std::to_string(plan_.waitFrames) + " frames");
}

void CampaignRunner::stop(const std::string& failure) {
  // Set before finish, which reads it for the summary and, through succeeded, for the exit code.
  failure_ = failure;
  hands_.report(label() + ": error: " + failure);
  finish();  // what was played so far is still reported
}

void CampaignRunner::finish() {
  // Must come before succeeded is asked below, as that requires done(); it also turns later
  // beginFrame calls into no-ops.
  step_ = Step::Done;
  const double wall = hands_.wallSeconds() - startWall_;
  int total = 0;
  std::string byPass;
  for (int r : retries_) {
    total += r;
    byPass += (byPass.empty() ? "" : ", ") + std::to_string(r);
  }
  hands_.report("soak: " + std::to_string(cleared_) + " missions cleared in " + std::to_string(plan_.passes) +
                " passes of missions " + std::to_string(plan_.first) + ".." + std::to_string(plan_.last) +
                (failure_.empty() ? "" : " (stopped early)") + ", " + std::to_string(skipped_) + " left uncleared; retries " + std::to_string(total) + " (by pass: " + byPass +
                "); error lines " + std::to_string(errors()) + ", warnings " +
                std::to_string(hands_.logLines(LogLevel::Warning) - warningsAtStart_) + fmt("; %.1f s", wall));
  // Still negative when the run stopped before any mission began; there are no memory figures to
  // print then.
  if (firstMb_ >= 0) {
    std::string afterPassOne;
    if (passOneEndMb_ >= 0)
      afterPassOne = fmt("; after the first pass %+.1f MB (heap %+.1f MB)", lastMb_ - passOneEndMb_, lastHeapMb_ - passOneEndHeapMb_);
    hands_.report(fmt("soak: resident memory first %.1f MB, last %.1f MB, growth %+.1f MB, max %.1f MB", firstMb_, lastMb_,
                      lastMb_ - firstMb_, maxMb_) +
                  fmt("; heap in use first %.1f MB, last %.1f MB", firstHeapMb_, lastHeapMb_) +
                  afterPassOne);
  }
  // Exit code 0 needs no failure, no mission left uncleared and no error line logged since the
  // start.
  hands_.finish(succeeded() ? 0 : 1);
}

// Called while the objective panel is up, so the wall clock includes the time spent on it; the
// game clock, flightStart_, starts only when the panel closes.
void CampaignRunner::missionStarted() {
  AllGUI* g = missionGui();
  missionUi_ = g ? g->object().id() : ObjectId{};
  missionWall_ = hands_.wallSeconds();
  hands_.report(label() + " start: " + sample());
}

// Takes the end sample, so it has to run before passEnded, which copies lastMb_, and before
// mission_ moves on, which would change the label.
void CampaignRunner::missionEnded(const char* outcome) {
  const double game = time::now() - flightStart_;
  const double wall = hands_.wallSeconds() - missionWall_;
  hands_.report(label() + " " + outcome + fmt(": %.1f s game, %.2f s wall; end: ", game, wall) + sample());
}

// Plays the mission again, or after too many tries leaves it for the main menu: the soak goes on
// with the next one (that one's level may still be shut, which ends the soak).
void CampaignRunner::retry(const char* why) {
  missionEnded(why);
  ++retries_[size_t(pass_ - 1)];
  // With maxRetries at 3, the first three failures lead to another try and the fourth gives up.
  // The Failed and Stuck steps read giveUp_ afterwards to pick the button.
  giveUp_ = ++attempt_ > plan_.maxRetries;
  if (!giveUp_) return;
  ++skipped_;
  hands_.report(label() + ": not cleared in " + std::to_string(attempt_) + " tries; left for the main menu");
  attempt_ = 0;
  // On the last mission mission_ stays where it is; nextPass sets it back to the first once the
  // menu is reached.
  passOver_ = mission_ == plan_.last;
  if (passOver_) passEnded();
  else ++mission_;
}

// Runs while pass_ still names the pass that ended. The memory figures are kept only if another
// pass follows, as growth after the first pass means nothing otherwise.
void CampaignRunner::passEnded() {
  if (pass_ == 1 && plan_.passes > 1) passOneEndMb_ = lastMb_, passOneEndHeapMb_ = lastHeapMb_;
  const int played = plan_.last - plan_.first + 1;
  hands_.report("soak pass " + std::to_string(pass_) + ": " + std::to_string(cleared_ - clearedBefore_) + " of " +
                std::to_string(played) + " missions cleared, " + std::to_string(retries_[size_t(pass_ - 1)]) +
                " retries" + fmt(", %.1f s", hands_.wallSeconds() - passWall_));
  clearedBefore_ = cleared_;
}

// The main menu is showing after a mission was left: on to the next one, or the next pass.
void CampaignRunner::leftForMenu() {
  if (passOver_ && pass_ == plan_.passes) return enter(Step::Ending);
  if (passOver_) nextPass();
  enter(Step::Menu);
}

void CampaignRunner::nextPass() {
  // Each pass plays from the state a fresh run would have at this menu, not from the last pass's.
  if (hands_.resetStatics) hands_.resetStatics();
  passOver_ = false;
  ++pass_;
  mission_ = plan_.first;
  passWall_ = hands_.wallSeconds();
}

// After a clear: the next mission of the level by NEXT on the cleared panel; a new level through
// the main menu and the level select, so every card and briefing is pressed once a pass.
void CampaignRunner::nextMission() {
  attempt_ = 0;
  ++cleared_;
  passOver_ = mission_ == plan_.last;
  if (passOver_) {
    passEnded();
    // Mission 30 goes by NEXT so that LastPanel can check that no further mission is offered. A
    // plan ending earlier, say at 12, goes straight to MENU.
    enter(mission_ == 30 ? Step::Cleared : Step::BackToMenu);
    return;
  }
  // mission_ is below plan_.last here, so mission_ + 1 is at most 30 and stays within the
  // missions.
  const bool newLevel = missions::levelOf(mission_ + 1) != missions::levelOf(mission_);
  ++mission_;
  enter(newLevel ? Step::BackToMenu : Step::Cleared);
}

void CampaignRunner::beginFrame(Engine&) {
  if (step_ == Step::Done) return;
  if (!started_) {
    started_ = true;
    startWall_ = passWall_ = hands_.wallSeconds();
    errorsAtStart_ = hands_.logLines(LogLevel::Error);
    warningsAtStart_ = hands_.logLines(LogLevel::Warning);
  }
  // A press lasts one frame; nothing else happens in the frame it is let go.
  if (pointerHeld_) {
    hands_.pointer(pointerAt_, false);
    pointerHeld_ = false;
    return;
  }
  if (escapeHeld_) {
    hands_.key(Key::Escape, false);
    escapeHeld_ = false;
    return;
  }
  const std::string level = std::to_string(missions::levelOf(mission_));
  const std::string scene(missions::levelRow(mission_).scene);
  switch (step_) {
    case Step::Menu:
      if (sceneName() == "main menu" && clickWhenReady("UI Root/Menu/Play")) enter(Step::LevelCard);
      else wait("the main menu's PLAY");
      break;
    case Step::LevelCard:
      // The cards show at once; the loading overlay over them goes after a moment.
      if (!shown("UI Root/Level Select/Loading") && clickWhenReady("UI Root/Level Select/" + scene)) enter(Step::Briefing);
      else wait(("the level select's card of level " + level).c_str());
      break;
    case Step::Briefing:
      if (clickWhenReady("UI Root/Level" + level + "/Mission" + std::to_string(mission_) + "Briefing/Play"))
        enter(Step::Opening);
      else wait(("the level " + level + " panel (a locked level keeps it shut)").c_str());
      break;
    case Step::Opening: {
      AllGUI* g = sceneName() == scene ? missionGui() : nullptr;
      // After a retry the old scene has the same name and may still be there; only a root with a
      // different id shows that the new attempt has loaded.
      if (g && g->object().id() != missionUi_ && g->objpanel && g->objpanel->activeInHierarchy()) {
        missionStarted();
        enter(Step::Start);
      } else {
        wait(("the scene '" + scene + "' behind its objective panel").c_str());
      }
      break;
    }
    case Step::Start: {
      // A pilot may close the panel itself.
      AllGUI* g = missionGui();
      if ((g && g->objpanel && !g->objpanel->activeInHierarchy()) || clickWhenReady("UI Root/Objective Panel/Start")) {
        flightStart_ = time::now();
        enter(Step::Flying);
      } else {
        wait("the objective panel's START MISSION");
      }
      break;
    }
    // The only step without a frame limit: missionSeconds of game time bounds it instead. A
    // mission that is over but not yet marked Complete or Fail is not taken for stuck.
    case Step::Flying: {
      AllGUI* g = missionGui();
      if (!g) {
        stop("the mission's \"UI Root\" went away in flight");
      } else if (g->currentState == AllGUI::GameState::Complete) {
        missionEnded("cleared");
        nextMission();
      } else if (g->currentState == AllGUI::GameState::Fail) {
        retry("failed");
        enter(Step::Failed);
      } else if (!g->missionOver() && time::now() - flightStart_ > plan_.missionSeconds) {
        retry("stuck");
        // Escape goes down now and up at the next beginFrame, and the Stuck step then looks for
        // the pause panel's buttons.
        hands_.key(Key::Escape, true);
        escapeHeld_ = true;
        enter(Step::Stuck);
      }
      break;
    }
    case Step::Failed:
      if (clickWhenReady(giveUp_ ? "UI Root/Failed Panel/Menu" : "UI Root/Failed Panel/Retry"))
        enter(giveUp_ ? Step::LeftMission : Step::Opening);
      else wait(giveUp_ ? "the failed panel's MAIN MENU" : "the failed panel's RETRY");
      break;
    case Step::Stuck:
      if (clickWhenReady(giveUp_ ? "UI Root/Pause Panel/Menu" : "UI Root/Pause Panel/Restart"))
        enter(giveUp_ ? Step::LeftMission : Step::Opening);
      else wait(giveUp_ ? "the pause panel's MAIN MENU" : "the pause panel's RESTART");
      break;
    case Step::LeftMission:
      if (sceneName() == "main menu") {
        giveUp_ = false;
        leftForMenu();
      } else {
        wait("the main menu after leaving the mission");
      }
      break;
    case Step::Cleared:
      if (clickWhenReady("UI Root/Cleared Panel/Next")) enter(passOver_ ? Step::LastPanel : Step::NextPanel);
      else wait("the cleared panel's NEXT");
      break;
    case Step::NextPanel:
      if (clickWhenReady("UI Root/Next Panel/Play")) enter(Step::Opening);
      else wait("the next-mission panel's PLAY");
      break;
    case Step::LastPanel:
      // After the last mission the next panel offers only the way back.
      if (shown("UI Root/Next Panel") && !shown("UI Root/Next Panel/Play") && clickWhenReady("UI Root/Next Panel/Back"))
        enter(Step::BackToMenu);
      else wait("the next panel after the last mission, with BACK and no PLAY");
      break;
    case Step::BackToMenu:
      // The next panel must be gone first, or the press could land on it instead of on MENU.
      if (!shown("UI Root/Next Panel") && clickWhenReady("UI Root/Cleared Panel/Menu")) {
        leftForMenu();
      } else {
        wait("the cleared panel's MENU");
      }
      break;
    case Step::Ending:
      if (sceneName() == "main menu") finish();
      else wait("the main menu after the last pass");
      break;
    case Step::Done:
      break;
  }
}
