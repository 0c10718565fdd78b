// The menu and HUD components with their saved fields and their methods by name.
#include "game/ui/register.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "game/state/MissionCatalogue.h"
#include "game/ui/AllGUI.h"
#include "game/ui/MenuNavigator.h"
#include "game/ui/ShareAndRate.h"
#include "game/ui/UImanager.h"
#include "game/ui/soundsystem.h"
#include "platform/types.h"

using namespace sf;

namespace {

// A saved Ref<Object> that is entry `i` of one of AllGUI's per-level lists.
template <class V, class E>
void perLevelField(TypeBuilder<AllGUI>& b, std::string name, V AllGUI::*list, size_t i, E (*at)(V&, size_t)) {
  // Builds the field by hand, because the reference lives inside a vector and has no member
  // pointer of its own. The closures keep the list's member pointer and the index, not an address,
  // so they serve every AllGUI and survive the vector's reallocation.
  FieldInfo f;
  f.name = std::move(name);
  f.write = [list, i, at](const Component& c, Json& j, const CodecContext& ctx) {
    // `at` may grow the list it is given and the component is const here, so it works on a copy.
    // An entry beyond the end is therefore written as an empty reference and the component's own
    // list keeps its length.
    V copy = static_cast<const AllGUI&>(c).*list;
    Codec<Ref<Object>>::write(at(copy, i), j, ctx);
  };
  // Reading works on the live list and grows it as needed, so fields may arrive in any order:
  // "img3" read into an empty list makes it three long, with the first two references empty.
  f.read = [list, i, at](Component& c, const Json& j, const CodecContext& ctx) {
    Codec<Ref<Object>>::read(at(static_cast<AllGUI&>(c).*list, i), j, ctx);
  };
  b.info().fields.push_back(std::move(f));
}

// The reference returned holds only until the list grows again, so use it at once, as the read and
// write closures do.
Ref<Object>& entry(std::vector<Ref<Object>>& v, size_t i) {
  if (v.size() <= i) v.resize(i + 1);
  return v[i];
}

// The per-level fields and handlers under the names the scenes use, one set per campaign level:
// "img<n>", "Level<n>mission", "level<n>", and from the sixth level on the briefings and their
// selection handler (the sixth level's and seventh's written as the game always spelt them).
void registerPerLevel(TypeBuilder<AllGUI>& b) {
  // The count is taken once, at registration: levels that join the catalogue afterwards get no
  // fields or handlers.
  const int levels = missions::levelCount();
  // With a one-level campaign the loop still runs for n = 2, but adds only "Level2mission"; "img2"
  // and "level2" are left out by the checks against `levels`.
  for (int n = 1; n <= std::max(levels, 2); ++n) {  // "Level2mission" is the next-mission panel too
    const size_t i = size_t(n - 1);
    if (n <= levels) perLevelField(b, "img" + std::to_string(n), &AllGUI::levelLocks, i, &entry);
    perLevelField(b, "Level" + std::to_string(n) + "mission", &AllGUI::levelPanels, i, &entry);
    if (n > levels) continue;
    MethodInfo open;
    open.name = "level" + std::to_string(n);
    // The level number is captured by value, since one handler is made per pass of the loop. The
    // argument and the routine slot are ignored: the name alone picks the level.
    open.call = [n](Component& c, const Value&, Routine*) {
      static_cast<AllGUI&>(c).showLevelPanel(n);
      return true;
    };
    b.info().methods.push_back(std::move(open));
    if (n < AllGUI::kFirstLevelWithHiddenBriefings) continue;
    const bool sixth = n == AllGUI::kFirstLevelWithHiddenBriefings;
    // The order easy, medium, hard gives the index `d` within a level's three briefings. Scenes
    // match these names exactly, so the capitals of the sixth level have to stay.
    const char* const suffix[3] = {sixth ? "Easy" : "easy", sixth ? "Medium" : "medium", "hard"};
    // Level and difficulty are packed into one index, as perLevelField passes a single number on.
    // For level 7, hard: i = 6 and d = 2 give k = 20, which unpacks to row 20 / 3 = 6 and column
    // 20 % 3 = 2. The plus sign turns the lambda into a plain function pointer, without which the
    // template could not deduce its type.
    for (size_t d = 0; d < 3; ++d)
      perLevelField(b, "missionbreifing" + std::to_string(n) + suffix[d], &AllGUI::levelBriefings, i * 3 + d,
                    +[](std::vector<std::array<Ref<Object>, 3>>& v, size_t k) -> Ref<Object>& {
                      // Grows by whole levels, so rows of levels without briefings exist too and
                      // hold empty references.
                      if (v.size() <= k / 3) v.resize(k / 3 + 1);
                      return v[k / 3][k % 3];
                    });
    MethodInfo select;
    // Level 7 has the bare name without a number; level 8, for instance, gets "selectionlevel8".
    select.name = n == 7 ? "selectionlevel" : "selectionlevel" + std::to_string(n);
    select.call = [n](Component& c, const Value&, Routine*) {
      static_cast<AllGUI&>(c).showBriefings(n);
      return true;
    };
    b.info().methods.push_back(std::move(select));
  }
}

}  // namespace

void registerUiTypes(TypeRegistry& r) {
  using A = AllGUI;
  // The builder is kept in a variable because registerPerLevel adds its fields and methods to this
  // same type further down.
  TypeBuilder<A> gui = r.add<A>("AllGUI");
  // The strings are what scenes and messages use, so renaming a C++ member is harmless while
  // changing a string is not. The old-style buttons rely on some of them: pause sends "pausesetup"
  // and "PressedPause", exit sends "PressedExit1" and looks up the field "exitpanel". The cast at
  // "MissionFail" picks the overload without arguments.
  gui.field("objpanel", &A::objpanel)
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
      .field("menupanel", &A::menupanel)
      .field("levelselectpanel", &A::levelselectpanel)
      .field("loadingSequence", &A::loadingSequence)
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
      .method("backlevelpanel", &A::backlevelpanel)
      .method("SelectLevel", &A::SelectLevel)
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
      .method("PressedWatchReplay", &A::PressedWatchReplay)
      .method("mission2setup", &A::mission2setup)
      .method("PressedPlayNextMission", &A::PressedPlayNextMission)
      .method("playeroff", &A::playeroff)
      .routine("Fail", &A::Fail)
      .routine("Clear", &A::Clear)
      .method("SettingSound", &A::SettingSound)
      .method("SettingMusic", &A::SettingMusic);
  registerPerLevel(gui);
  // The lambda reads the statics when it is called, not at registration. The instance becomes "@"
  // plus its object's path, or null while there is none.
  r.addStatics("AllGUI", [] {
    MissionScreens* g = AllGUI::instance.get();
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
      .field("moreButton", &soundsystem::moreButton)
      .field("rateButton", &soundsystem::rateButton)
      .field("privacyButton", &soundsystem::privacyButton)
      .field("shareButton", &soundsystem::shareButton)
      .method("soundsystemoff", &soundsystem::soundsystemoff)
      .method("soundsystemonn", &soundsystem::soundsystemonn)
      .method("musicsystemoff", &soundsystem::musicsystemoff)
      .method("musicsystemonn", &soundsystem::musicsystemonn)
      .method("moreaps", &soundsystem::moreaps)
      .method("Rateus", &soundsystem::Rateus)
      .method("Privacy", &soundsystem::Privacy);

  // startRoutine gets "ShareAndroidText" as a string in the click handler, so the two spellings
  // must stay the same.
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
  // The three flags belong to the class and not to one component, so they are exposed as statics
  // beside the saved layout references.
  r.addStatics("UImanager", [] {
    return Json{{"erocket", UImanager::erocket}, {"Mrocket", UImanager::Mrocket}, {"Hrocket", UImanager::Hrocket}};
  });
}
