// The screen controller on "UI Root": the main menu, level select and briefings in "main menu", and
// in a mission the objective, pause, exit, failed and cleared panels, the mission's single outcome
// and the progress it unlocks, and the sound and music switches.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/state/MissionResults.h"
#include "game/state/MissionScreens.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/gui.h"

class AllGUI : public MissionScreens {
 public:
  /// The screen the player is on, stored as its number.
  enum class GameState : int {
    MainMenu = 0,
    Exit = 1,
    LevelSelect = 2,
    InGame = 3,
    Pause = 4,
    Fail = 5,
    Complete = 6,
    SequenceScreen = 7,
    MissionBriefing = 8,
    PreState = 9,
  };
  // --- shared ---
  static inline bool unlockimg2 = false;   // raised by the objective counter; nothing reads it

  // --- scene settings ---
  sf::Ref<sf::Object> objpanel, exitpanel, player, healthbar, subcontrolss, touchablecontrol, pausebutton,
      pausepanel, leevelcomplete, leevelfailed, soundon, soundoff;
  // Per campaign level n (1-based), saved as "img<n>", "Level<n>mission" and, from the sixth level
  // on, "missionbreifing<n>easy" ... (see ui/register.cpp): the level's lock image, its panel, and
  // its briefings, which those levels show only through their selection handler. In a mission,
  // "Level2mission" is the next-mission panel.
  std::vector<sf::Ref<sf::Object>> levelLocks, levelPanels;
  std::vector<std::array<sf::Ref<sf::Object>, 3>> levelBriefings;
  sf::Ref<sf::Object> menupanel;
  sf::Ref<sf::Object> levelselectpanel, loadingSequence;
  GameState currentState = GameState::MainMenu;
  sf::Ref<sf::Object> Starter;
  // Beyond the switches and panels above: the music switch's icons, and the texts that name the
  // mission on the objective panel and the one that follows on the next-mission panel.
  sf::Ref<sf::Object> musicon, musicoff;
  sf::Ref<sf::UiText> missionTitle, objectiveText, nextMissionText;
  // The failed panel's line saying why and how many enemies were left, and the cleared panel's
  // line with the mission's time and kills.
  sf::Ref<sf::UiText> failReasonText, clearStatsText;

  void onCreate() override;
  /// While the last attempt plays back: Escape (or a playback gone astray) leaves for the menu.
  void onFrame() override;

  // --- main menu, level select, briefings ---
  void PressedPlayMainMenu();
  void pressedbackMainmenu();
  void PressedBackSelectLevel() { currentState = GameState::MainMenu; }
  /// Opens level n's panel: the handler "level<n>" of each campaign level.
  void showLevelPanel(int level);
  /// The first campaign level whose briefings wait for their selection handler.
  static constexpr int kFirstLevelWithHiddenBriefings = 6;
  void backlevelpanel();
  void SelectLevel(sf::Object* obj);
  /// Shows level n's briefings and hides the other hidden ones: the selection handlers of the
  /// levels from kFirstLevelWithHiddenBriefings on ("selectionlevel6", "selectionlevel" for the
  /// seventh, "selectionlevel8", ...).
  void showBriefings(int level);
  void PressedPlayMissionBriefing(sf::Object* obj);
  void TalvorinPlayLevelBriefing(int i);
  void PressedBackMissionBriefing(sf::Object*) {}
  void PressedBackMissionBriefing1() {}
  void PressedExitMainMenu();
  void PressedYesExitGame();
  void PressedNoExitGame() { currentState = GameState::MainMenu; }
  sf::Routine CallSelectLevelFunc(float delayTime);

  // --- in a mission ---
  void objfuntion();
  void pausesetup();
  void PressedPause();
  void PressedResumePause();
  void PressedReplayPause();
  void PressedMenuPause();
  void PressedExit1();
  void PressedNoExitGame1();
  void PressedYesExitGame1();
  void EnableGUIandControl();
  void DisableGUIandControl();
  void MissionFail() { MissionFail(FailReason::Other); }
  void MissionFail(FailReason why) override;
  void MissionClear() override;
  void PressedReplayLevelFailed();
  void PressedMenuLevelFailed();
  void PressedNextLevelLevelClear();
  void PressedReplayLevelClear();
  void PressedMenuLevelClear();
  /// The REPLAY buttons of the cleared and failed panels: the attempt just played, watched again.
  void PressedWatchReplay();
  void mission2setup();
  /// Starts the mission after the one just cleared (the next-mission panel's play button).
  void PressedPlayNextMission();
  void playeroff() override {}
  sf::Routine Fail();
  sf::Routine Clear();

  // --- sound and music ---
  void SettingSound();
  void SettingMusic();

  /// True once the mission has failed or been cleared: the first outcome is the only one.
  bool missionOver() const override { return outcome_ != Outcome::None; }
  int selectedLevel() const { return sellevel; }
  FailReason failReason() const { return failReason_; }
  /// "SHOT DOWN - 3 ENEMIES LEFT" and the like; only the reason when `enemiesLeft` is below 0.
  static std::string failLine(FailReason why, int enemiesLeft);
  /// "TIME 2:05   HEALTH 82%   12 KILLS" and the like.
  static std::string clearLine(double seconds, float healthFraction, int kills);
  /// "ACCURACY   GUN 41%   ROCKETS 63%   MISSILES -": hits over rounds fired, per weapon.
  static std::string accuracyLine(const results::Tally& t);
  /// "14 OF 19 DESTROYED IN 2:31": how far a failed mission got.
  static std::string progressLine(double seconds, int kills, int enemiesLeft);
  /// Stars the last clear earned (0 before one).
  int clearStars() const { return clearStars_; }

 private:
  enum class Outcome { None, Failed, Cleared };
  void mainMenuStart();
  void missionStart();
  /// The per-level object `n` (1-based) of `v`; null where the scene gives none.
  static sf::Object* perLevel(const std::vector<sf::Ref<sf::Object>>& v, int n);
  /// Starts mission m as the menu's play buttons do; false (and nothing done) for a number outside the campaign.
  bool startMission(int m, bool advert);
  void applySound();
  void applyMusicIcons();
  sf::AudioSource* musicSource() const;
  void Interpretelevels();
  void storeProgress();
  void setPlayerIndicator(bool on);
  void pauseAudio();
  void resumeAudio(bool fromStart);
  void setTouchController(bool on);
  void reloadScene();
  void endOfPlay();
  void loadMenu();

  sf::Ref<sf::Object> auidoListen;
  int sellevel = 0;
  int ClearedLevels = 0;
  Outcome outcome_ = Outcome::None;
  FailReason failReason_ = FailReason::Other;
  int clearStars_ = 0;
  double clearSeconds_ = 0;  // the mission's time at its clear
  void showResults();
  void showRecords();
};

namespace sf {
/// The screen record is written as its number.
template <>
struct Codec<AllGUI::GameState> {
  static void read(AllGUI::GameState& v, const Json& j, const CodecContext&);
  static void write(AllGUI::GameState v, Json& j, const CodecContext&);
};
}  // namespace sf
