/*
 * Settles the scene name at creation; LoadLevel later stores the level number and loads that
 * scene.
 */
#include "game/state/LevelButtonClicker.h"

#include "platform/device.h"
#include "platform/gui.h"

using namespace sf;

void LevelButtonClicker::onCreate() {
  if (loadcampaign == 2) levelname = "Level2";
  else if (loadcampaign == 1) levelname = "Level1";
}

void LevelButtonClicker::LoadLevel() {
  // The click sounds only when "soundfx" is stored as 1; a missing entry reads as 0 and stays
  // silent.
  if (prefs::getInt("soundfx", 0) == 1)
    if (auto* src = getComponent<AudioSource>(); src && btnClick) src->playOneShot(btnClick);
  prefs::setInt("currentLevel", loadlevel);
  device::setBusy(true);
  loadScene(levelname);
}

void LevelButtonClicker::showSprite(const Texture& t) {
  if (auto* img = getComponent<UiImage>()) img->sprite = t;
}
