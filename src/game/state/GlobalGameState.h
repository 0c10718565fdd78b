// The combat state of the running mission (health, ammunition, allowances, health-bar textures,
// balance constants), and the per-scene component that drives the touch controller each frame.
#pragma once

#include <array>
#include <optional>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/touch.h"

class TouchPilot;

class GlobalGameState : public sf::Component {
 public:
  // --- shared across scenes for the whole run ---
  static inline float maxHealth = 1000;
  static inline float myhealth = 1000;
  // The allowances per mission are the campaign's (missions::allowance).
  static inline int c_bulletCount = 0;
  static inline int c_missileCount = 0;
  static inline int c_guideMissileCount = 0;
  static inline sf::Texture healthbarBG;
  static inline sf::Texture healthbarHat;

  static constexpr int ZONE_FORWARD = 0;
  static constexpr int ZONE_BACKWARD = 1;
  static constexpr int ZONE_BULLET = 2;
  static constexpr int ZONE_MISSILE = 3;
  static constexpr int ZONE_GUIDEMISSILE = 4;
  static constexpr float S_BOATRANGE = 150;
  static constexpr float S_DESTROYRANGE = 200;
  static constexpr float S_SOLDIERRANGE = 80;
  static constexpr float H_BOATHEALTH = 10;
  static constexpr float H_DESTROYHEALTH = 20;
  static constexpr int BULLETPOWER = 15;
  static constexpr int MISSILEPOWER = 20;

  /// Loads the mission's three counters from the campaign's allowance; a mission number outside
  /// the campaign has no allowance, so the counters stay as they are.
  static void loadAllowance(int mission);

  // --- scene settings ---
  sf::Ref<TouchPilot> player;  // the player's helicopter
  sf::Ref<sf::Camera> cam;
  sf::Ref<sf::TouchController> ctrl;
  sf::Texture _healthbarBG;
  sf::Texture _healthbarHat;

  void onCreate() override;
  void onFrame() override;
  void onGuiPass() override;

 private:
  std::optional<bool> touchButtonsShown_;
};
