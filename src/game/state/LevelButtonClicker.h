// A level button that loads a campaign scene by name, with hover images and a click sound.
#pragma once

#include <string>

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/engine.h"

class LevelButtonClicker : public sf::Component {
 public:
  int loadcampaign = 1;  // 1: "Level1", 2: "Level2", otherwise levelname as set
  std::string levelname;
  int loadlevel = 0;     // stored under "currentLevel"
  sf::Texture bgnormalTex;
  sf::Texture bghoverTex;
  sf::AudioClip btnClick;

  void onCreate() override;
  void LoadLevel();
  void onPointerEnter() override { showSprite(bghoverTex); }
  void onPointerExit() override { showSprite(bgnormalTex); }

 private:
  void showSprite(const sf::Texture& t);
};
