// The small health bar drawn over an enemy while the player aims at it (near, in front, in clear
// sight and under the crosshair). Its owner (a destroyer or damage manager) feeds it the health.
#pragma once

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"

class enemyHealthBar : public sf::Component {
 public:
  void InitHealth(float maxVal);
  void RecvHealthVal(float hVal);

  void onCreate() override;
  void onFrame() override;
  void onGuiPass() override;

  // Read by tests and the world dump.
  float shownHealth() const { return health; }
  float shownMax() const { return maxHealth; }
  bool showing() const { return flag; }
  /// The fill strip's width in pixels for the stored health (0 when the maximum is not positive).
  float fillWidth() const;

 private:
  float health = 100;
  float maxHealth = 100;
  float adjustment = 5;
  sf::Vec3 worldPosition{0, 0, 0};
  sf::Vec3 screenPosition{0, 0, 0};
  sf::Ref<sf::Camera> myCamera;
  int healthBarLeft = 30;
  int barTop = 1;
  sf::Texture bg;
  sf::Texture hat;
  int width = 0;
  int height = 0;
  sf::Ref<sf::Object> myCam;
  int interval = 0;
  bool flag = false;
  sf::RaycastHit hit;
};
