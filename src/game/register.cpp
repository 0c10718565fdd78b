// Every game subsystem lists its own types in its folder; this only calls those lists.
#include "game/register.h"

#include "game/base/register.h"
#include "game/enemies/FlightSystem.h"
#include "game/enemies/props.h"
#include "game/player/Countdownmissile.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/ui/AllGUI.h"
#include "game/ui/UImanager.h"
#include "game/content/register.h"
#include "game/damage/register.h"
#include "game/enemies/register_air.h"
#include "game/enemies/register_ground.h"
#include "game/player/register_damage.h"
#include "game/player/register_guidance.h"
#include "game/player/register_touch_driver.h"
#include "game/scripted/register.h"
#include "game/state/register_gameplay.h"
#include "game/ui/register.h"
#include "game/ui/register_hud.h"
#include "game/ui/register_settings.h"

// Gathers the subsystems' type lists into one call and, separately, puts the game's static values
// back to their starting state. The two functions share no data: one fills the registry it is
// given, the other writes only to statics. These two lists are declared by hand, so a changed
// parameter type in a definition shows up as a link error.
void registerStateTypes(sf::TypeRegistry& r);
void registerPlayerTypes(sf::TypeRegistry& r);

void registerGameTypes(sf::TypeRegistry& r) {
  registerStateTypes(r);
  registerPlayerTypes(r);
  registerPlayerDamageTypes(r);
  registerGameplayTypes(r);
  registerUiTypes(r);
  registerTouchDriverTypes(r);
  registerHudTypes(r);
  registerScriptedTypes(r);
  registerDamageTypes(r);
  registerGuidanceTypes(r);
  registerAirEnemyTypes(r);
  registerGroundEnemyTypes(r);
  registerSettingsTypes(r);
  registerContentTypes(r);
  registerBaseTypes(r);
}

// Works from a hand-written list, so a new static that outlives scenes keeps its old value until
// it gets a line here.
void resetGameStatics() {
  GlobalEngine::soundEnable = GlobalEngine::musicEnable = true;
  GlobalEngine::maxLevel = 0;
  GlobalEngine::currentScene = 0;
  // Maximum and current health are set together, so a run starts at 1000 of 1000.
  GlobalGameState::maxHealth = GlobalGameState::myhealth = 1000;
  GlobalGameState::c_bulletCount = GlobalGameState::c_missileCount = GlobalGameState::c_guideMissileCount = 0;
  GlobalGameState::healthbarBG = GlobalGameState::healthbarHat = {};
  // Countdownmissile holds its own health pair and bar references, which the GlobalGameState lines
  // do not touch.
  Countdownmissile::maxHealth = Countdownmissile::myhealth = 1000;
  Countdownmissile::healthbarBG = Countdownmissile::healthbarHat = {};
  AllGUI::instance.reset();
  AllGUI::unlockimg2 = false;
  UImanager::instance.reset();
  UImanager::erocket = UImanager::Mrocket = UImanager::Hrocket = false;
  sf::groundtrigger::triggered = 0;
  FlightSystem::speed = 2000;
}
