// The menu and HUD components with their saved fields and their methods by name.
#include "game/ui/register.h"

#include <nlohmann/json.hpp>

#include "game/ui/AllGUI.h"
#include "game/ui/MenuNavigator.h"
#include "game/ui/ShareAndRate.h"
#include "game/ui/UImanager.h"
#include "game/ui/soundsystem.h"
#include "platform/types.h"

using namespace sf;

void registerUiTypes(TypeRegistry& r) {
  using A = AllGUI;
  r.add<A>("AllGUI")
      .field("objpanel", &A::objpanel)
      .field("exitpanel", &A::exitpanel)
      .field("player", &A::player)
      .field("healthbar", &A::healthbar)
      .field("subcontrolss", &A::subcontrolss)
      .field("touchablecontrol", &A::touchablecontrol)
      .field("pausebutton", &A::pausebutton)
      .field("pausepanel", &A::pausepanel)
      .field("leevelcomplete", &A::leevelcomplete)
      .field("leevelfailed", &A::leevelfailed)
      .field("soundon", &A::soundon)
      .field("soundoff", &A::soundoff)
      .field("img1", &A::img1)
      .field("img2", &A::img2)
      .field("img3", &A::img3)
      .field("img4", &A::img4)
      .field("img5", &A::img5)
      .field("img6", &A::img6)
      .field("img7", &A::img7)
      .field("img8", &A::img8)
      .field("img9", &A::img9)
      .field("img10", &A::img10)
      .field("menupanel", &A::menupanel)
      .field("Level1mission", &A::Level1mission)
      .field("Level2mission", &A::Level2mission)
      .field("Level3mission", &A::Level3mission)
      .field("Level4mission", &A::Level4mission)
      .field("Level5mission", &A::Level5mission)
      .field("Level6mission", &A::Level6mission)
      .field("Level7mission", &A::Level7mission)
      .field("Level8mission", &A::Level8mission)
      .field("Level9mission", &A::Level9mission)
      .field("Level10mission", &A::Level10mission)
      .field("levelselectpanel", &A::levelselectpanel)
      .field("loadingSequence", &A::loadingSequence)
      .field("missionbreifing10easy", &A::missionbreifing10easy)
      .field("missionbreifing10medium", &A::missionbreifing10medium)
      .field("missionbreifing10hard", &A::missionbreifing10hard)
      .field("missionbreifing9easy", &A::missionbreifing9easy)
      .field("missionbreifing9medium", &A::missionbreifing9medium)
      .field("missionbreifing9hard", &A::missionbreifing9hard)
      .field("missionbreifing8easy", &A::missionbreifing8easy)
      .field("missionbreifing8hard", &A::missionbreifing8hard)
      .field("missionbreifing8medium", &A::missionbreifing8medium)
      .field("missionbreifing7easy", &A::missionbreifing7easy)
      .field("missionbreifing7medium", &A::missionbreifing7medium)
      .field("missionbreifing7hard", &A::missionbreifing7hard)
      .field("missionbreifing6Easy", &A::missionbreifing6Easy)
      .field("missionbreifing6Medium", &A::missionbreifing6Medium)
      .field("missionbreifing6hard", &A::missionbreifing6hard)
      .field("currentState", &A::currentState)
      .field("Starter", &A::Starter)
      .field("musicon", &A::musicon)
      .field("musicoff", &A::musicoff)
      .field("missionTitle", &A::missionTitle)
      .field("objectiveText", &A::objectiveText)
      .field("nextMissionText", &A::nextMissionText)
      .field("failReasonText", &A::failReasonText)
      .field("clearStatsText", &A::clearStatsText)
      .method("PressedPlayMainMenu", &A::PressedPlayMainMenu)
      .method("pressedbackMainmenu", &A::pressedbackMainmenu)
      .method("PressedBackSelectLevel", &A::PressedBackSelectLevel)
      .method("level1", &A::level1)
      .method("level2", &A::level2)
      .method("level3", &A::level3)
      .method("level4", &A::level4)
      .method("level5", &A::level5)
      .method("level6", &A::level6)
      .method("level7", &A::level7)
      .method("level8", &A::level8)
      .method("level9", &A::level9)
      .method("level10", &A::level10)
      .method("backlevelpanel", &A::backlevelpanel)
      .method("SelectLevel", &A::SelectLevel)
      .method("selectionlevel6", &A::selectionlevel6)
      .method("selectionlevel", &A::selectionlevel)
      .method("selectionlevel8", &A::selectionlevel8)
      .method("selectionlevel9", &A::selectionlevel9)
      .method("selectionlevel10", &A::selectionlevel10)
      .method("PressedPlayMissionBriefing", &A::PressedPlayMissionBriefing)
      .method("TalvorinPlayLevelBriefing", &A::TalvorinPlayLevelBriefing)
      .method("PressedBackMissionBriefing", &A::PressedBackMissionBriefing)
      .method("PressedBackMissionBriefing1", &A::PressedBackMissionBriefing1)
      .method("PressedExitMainMenu", &A::PressedExitMainMenu)
      .method("PressedYesExitGame", &A::PressedYesExitGame)
      .method("PressedNoExitGame", &A::PressedNoExitGame)
      .routine("CallSelectLevelFunc", &A::CallSelectLevelFunc)
      .method("objfuntion", &A::objfuntion)
      .method("pausesetup", &A::pausesetup)
      .method("PressedPause", &A::PressedPause)
      .method("PressedResumePause", &A::PressedResumePause)
      .method("PressedReplayPause", &A::PressedReplayPause)
      .method("PressedMenuPause", &A::PressedMenuPause)
      .method("PressedExit1", &A::PressedExit1)
      .method("PressedNoExitGame1", &A::PressedNoExitGame1)
      .method("PressedYesExitGame1", &A::PressedYesExitGame1)
      .method("EnableGUIandControl", &A::EnableGUIandControl)
      .method("DisableGUIandControl", &A::DisableGUIandControl)
      .method("MissionFail", static_cast<void (A::*)()>(&A::MissionFail))
      .method("MissionClear", &A::MissionClear)
      .method("PressedReplayLevelFailed", &A::PressedReplayLevelFailed)
      .method("PressedMenuLevelFailed", &A::PressedMenuLevelFailed)
      .method("PressedNextLevelLevelClear", &A::PressedNextLevelLevelClear)
      .method("PressedReplayLevelClear", &A::PressedReplayLevelClear)
      .method("PressedMenuLevelClear", &A::PressedMenuLevelClear)
      .method("mission2setup", &A::mission2setup)
      .method("PressedPlayNextMission", &A::PressedPlayNextMission)
      .method("playeroff", &A::playeroff)
      .routine("Fail", &A::Fail)
      .routine("Clear", &A::Clear)
      .method("SettingSound", &A::SettingSound)
      .method("SettingMusic", &A::SettingMusic);
  r.addStatics("AllGUI", [] {
    AllGUI* g = AllGUI::instance.get();
    return Json{{"instance", g ? Json("@" + g->object().path()) : Json(nullptr)}, {"unlockimg2", AllGUI::unlockimg2}};
  });

  r.add<MenuNavigator>("MenuNavigator")
      .field("backButtons", &MenuNavigator::backButtons)
      .field("focusColor", &MenuNavigator::focusColor);

  r.add<soundsystem>("soundsystem")
      .field("bgsound", &soundsystem::bgsound)
      .field("soundon", &soundsystem::soundon)
      .field("soundoff", &soundsystem::soundoff)
      .field("musicon", &soundsystem::musicon)
      .field("musicoff", &soundsystem::musicoff)
      .method("soundsystemoff", &soundsystem::soundsystemoff)
      .method("soundsystemonn", &soundsystem::soundsystemonn)
      .method("musicsystemoff", &soundsystem::musicsystemoff)
      .method("musicsystemonn", &soundsystem::musicsystemonn)
      .method("moreaps", &soundsystem::moreaps)
      .method("Rateus", &soundsystem::Rateus)
      .method("Privacy", &soundsystem::Privacy);

  r.add<ShareAndRate>("ShareAndRate")
      .field("subject", &ShareAndRate::subject)
      .field("URL", &ShareAndRate::URL)
      .method("OnAndroidTextSharingClick", &ShareAndRate::OnAndroidTextSharingClick)
      .routine("ShareAndroidText", &ShareAndRate::ShareAndroidText);

  r.add<UImanager>("UImanager")
      .field("easyRocketMisile", &UImanager::easyRocketMisile)
      .field("easyAirToAir", &UImanager::easyAirToAir)
      .field("MediumRocketMisile", &UImanager::MediumRocketMisile)
      .field("MediumAirToAir", &UImanager::MediumAirToAir)
      .field("hardRocketMisile", &UImanager::hardRocketMisile)
      .field("hardAirToAir", &UImanager::hardAirToAir);
  r.addStatics("UImanager", [] {
    return Json{{"erocket", UImanager::erocket}, {"Mrocket", UImanager::Mrocket}, {"Hrocket", UImanager::Hrocket}};
  });
}
