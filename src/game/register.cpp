// One place that lists every game component with its saved fields and its methods by name.
#include "game/register.h"

#include "game/damage/register.h"
#include "game/player/CameraSmoothFollow.h"
#include "game/player/Indicator.h"
#include "game/player/LeaveBullets.h"
#include "game/player/PlayerControl.h"
#include "game/player/RotorSound.h"
#include "game/player/WeaponLauncher.h"
#include "game/player/register_damage.h"
#include "game/player/register_guidance.h"
#include "game/player/register_touch_driver.h"
#include "game/scripted/register.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/LevelButtonClicker.h"
#include "game/state/LoadMainMenu.h"
#include "game/state/LoadScene.h"
#include "game/state/level_lock_unlock.h"
#include "game/state/register_gameplay.h"
#include "game/ui/register.h"
#include "game/ui/register_hud.h"
#include "platform/types.h"

using namespace sf;

static void registerStateTypes(TypeRegistry& r) {
  r.add<GlobalEngine>("GlobalEngine");
  r.addStatics("GlobalEngine", [] {
    return Json{{"soundEnable", GlobalEngine::soundEnable},
                {"musicEnable", GlobalEngine::musicEnable},
                {"maxLevel", GlobalEngine::maxLevel},
                {"currentScene", GlobalEngine::currentScene}};
  });
  r.add<GlobalGameState>("GlobalGameState")
      .field("player", &GlobalGameState::player)
      .field("cam", &GlobalGameState::cam)
      .field("ctrl", &GlobalGameState::ctrl)
      .field("_healthbarBG", &GlobalGameState::_healthbarBG)
      .field("_healthbarHat", &GlobalGameState::_healthbarHat);
  r.addStatics("GlobalGameState", [] {
    using G = GlobalGameState;
    auto name = [](const Texture& t) { return t ? Json(t->name) : Json(nullptr); };
    return Json{{"maxHealth", G::maxHealth},
                {"myhealth", G::myhealth},
                {"c_bulletCount", G::c_bulletCount},
                {"c_missileCount", G::c_missileCount},
                {"c_guideMissileCount", G::c_guideMissileCount},
                {"healthbarBG", name(G::healthbarBG)},
                {"healthbarHat", name(G::healthbarHat)}};
  });
  r.add<LoadMainMenu>("LoadMainMenu").method("menuLoadLater", &LoadMainMenu::menuLoadLater);
  r.add<LoadScene>("LoadScene").field("textManager", &LoadScene::textManager);
  r.add<LevelButtonClicker>("LevelButtonClicker")
      .field("loadcampaign", &LevelButtonClicker::loadcampaign)
      .field("levelname", &LevelButtonClicker::levelname)
      .field("loadlevel", &LevelButtonClicker::loadlevel)
      .field("bgnormalTex", &LevelButtonClicker::bgnormalTex)
      .field("bghoverTex", &LevelButtonClicker::bghoverTex)
      .field("btnClick", &LevelButtonClicker::btnClick)
      .method("LoadLevel", &LevelButtonClicker::LoadLevel);
  r.add<level_lock_unlock>("level_lock_unlock")
      .field("LevelButton", &level_lock_unlock::LevelButton)
      .field("img1", &level_lock_unlock::img1)
      .field("img2", &level_lock_unlock::img2)
      .field("img3", &level_lock_unlock::img3)
      .field("img4", &level_lock_unlock::img4)
      .field("img5", &level_lock_unlock::img5)
      .field("img6", &level_lock_unlock::img6)
      .field("img7", &level_lock_unlock::img7)
      .field("img8", &level_lock_unlock::img8)
      .field("img9", &level_lock_unlock::img9)
      .field("img10", &level_lock_unlock::img10)
      .field("Image", &level_lock_unlock::Image);
  r.add<MissionBriefing>("MissionBriefing");
}

static void registerPlayerTypes(TypeRegistry& r) {
  r.add<RotorSound>("RotorSound")
      .field("idlePitch", &RotorSound::idlePitch)
      .field("fullPitch", &RotorSound::fullPitch)
      .field("idleVolume", &RotorSound::idleVolume)
      .field("fullVolume", &RotorSound::fullVolume)
      .field("response", &RotorSound::response);
  r.add<PlayerControl>("PlayerControl")
      .field("turnSpeed", &PlayerControl::turnSpeed)
      .field("maxTurnLean", &PlayerControl::maxTurnLean)
      .field("maxTilt", &PlayerControl::maxTilt)
      .field("sensitivity", &PlayerControl::sensitivity)
      .field("forwardForce", &PlayerControl::forwardForce)
      .field("m_WeaponLauncher", &PlayerControl::m_WeaponLauncher)
      .field("b_WeaponLauncher", &PlayerControl::b_WeaponLauncher)
      .field("gm_WeaponLauncher", &PlayerControl::gm_WeaponLauncher)
      .field("isButtonPressed", &PlayerControl::isButtonPressed)
      .field("guibuttons", &PlayerControl::guibuttons)
      .field("healthbar", &PlayerControl::healthbar)
      .field("subcontrolss", &PlayerControl::subcontrolss)
      .field("pausebutton", &PlayerControl::pausebutton)
      .field("touchcontrrrl", &PlayerControl::touchcontrrrl)
      .field("levlfailed", &PlayerControl::levlfailed)
      .field("HealthText", &PlayerControl::HealthText)
      .field("HealthImage", &PlayerControl::HealthImage)
      .field("pitchTrim", &PlayerControl::pitchTrim)
      .method("GoUpBool", &PlayerControl::GoUpBool)
      .method("FireBullets", &PlayerControl::FireBullets)
      .method("FireMissle", &PlayerControl::FireMissle)
      .method("FireGuideMissile", &PlayerControl::FireGuideMissile)
      .method("ForwardDown", &PlayerControl::ForwardDown)
      .method("BackwardDown", &PlayerControl::BackwardDown)
      .method("ButtonReleased", &PlayerControl::ButtonReleased);
  r.add<WeaponLauncher>("WeaponLauncher")
      .field("Owner", &WeaponLauncher::Owner)
      .field("Target", &WeaponLauncher::Target)
      .field("TargetTag", &WeaponLauncher::TargetTag)
      .field("RigidbodyProjectile", &WeaponLauncher::RigidbodyProjectile)
      .field("TorqueSpeedAxis", &WeaponLauncher::TorqueSpeedAxis)
      .field("TorqueObject", &WeaponLauncher::TorqueObject)
      .field("pl", &WeaponLauncher::pl)
      .field("MissileOuter", &WeaponLauncher::MissileOuter)
      .field("Missile", &WeaponLauncher::Missile)
      .field("FireRate", &WeaponLauncher::FireRate)
      .field("Spread", &WeaponLauncher::Spread)
      .field("NumBullet", &WeaponLauncher::NumBullet)
      .field("Ammo", &WeaponLauncher::Ammo)
      .field("AmmoMax", &WeaponLauncher::AmmoMax)
      .field("InfinityAmmo", &WeaponLauncher::InfinityAmmo)
      .field("ReloadTime", &WeaponLauncher::ReloadTime)
      .field("ShowHUD", &WeaponLauncher::ShowHUD)
      .field("DistanceLock", &WeaponLauncher::DistanceLock)
      .field("TimeToLock", &WeaponLauncher::TimeToLock)
      .field("AimDirection", &WeaponLauncher::AimDirection)
      .field("Seeker", &WeaponLauncher::Seeker)
      .field("Shell", &WeaponLauncher::Shell)
      .field("ShellLifeTime", &WeaponLauncher::ShellLifeTime)
      .field("ShellOuter", &WeaponLauncher::ShellOuter)
      .field("ShellOutForce", &WeaponLauncher::ShellOutForce)
      .field("SoundGun", &WeaponLauncher::SoundGun)
      .field("SoundReloading", &WeaponLauncher::SoundReloading)
      .field("SoundReloaded", &WeaponLauncher::SoundReloaded)
      .field("SoundEmpty", &WeaponLauncher::SoundEmpty)
      .field("TargetLockOnTexture", &WeaponLauncher::TargetLockOnTexture)
      .field("TargetLockedTexture", &WeaponLauncher::TargetLockedTexture)
      .field("leaveBullet", &WeaponLauncher::leaveBullet)
      .method("Shoot", &WeaponLauncher::Shoot);
  r.add<Indicator>("Indicator").field("Crosshair", &Indicator::Crosshair).field("focus", &Indicator::focus);
  r.add<LeaveBullets>("LeaveBullets")
      .field("mBullets", &LeaveBullets::mBullets)
      .field("mMissile", &LeaveBullets::mMissile)
      .field("mGuildMissle", &LeaveBullets::mGuildMissle);
  r.add<CameraSmoothFollow>("CameraSmoothFollow")
      .field("Target", &CameraSmoothFollow::Target)
      .field("Offset", &CameraSmoothFollow::Offset);
}

void registerGameTypes(TypeRegistry& r) {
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
}
