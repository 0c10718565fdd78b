// A second driver of the touch controller, for scenes that do without GlobalGameState: it
// initialises, polls, updates and draws the controller and keeps health values of its own.
#pragma once

#include "platform/assets.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/touch.h"

class PlayerControl;

class Countdownmissile : public sf::Component {
 public:
  // --- its own copies, shared by every scene; nothing else reads them ---
  static inline float maxHealth = 1000;
  static inline float myhealth = 1000;
  static inline sf::Texture healthbarBG;
  static inline sf::Texture healthbarHat;

  // --- scene settings ---
  sf::Ref<PlayerControl> player;
  sf::Ref<sf::Camera> cam;
  sf::Ref<sf::TouchController> ctrl;
  sf::Texture _healthbarBG;
  sf::Texture _healthbarHat;

  void onCreate() override;
  void onFrame() override;
  void onGuiPass() override;
};
