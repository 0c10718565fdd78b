// What the truck, anti-aircraft gun and ship destroyers share: health with a damaged stage below
// `blameHealth` (smoke, burnt textures) and a death at 0 (explosions, weapons off, removal).
#pragma once

#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/render.h"

class enemyHealthBar;

class Destroyer : public sf::Component {
 public:
  float health = 100;
  float blameHealth = 20;
  std::vector<sf::Ref<sf::Object>> blamePos;
  std::string blameParticle;
  std::string destroyParticle;
  std::vector<sf::Ref<sf::MeshRenderer>> beChangedRenderer;
  std::vector<sf::Texture> destroyedTexture;
  std::vector<sf::Ref<sf::Object>> sBullet;

  void SetDamage(int damage);
  void onStart() override;

  bool damaged() const { return blameFlag; }
  bool dead() const { return deadFlag; }

 protected:
  /// The kind's own part of the damaged stage (after the effects, before the textures).
  virtual void blameStep() = 0;
  /// The kind's death step; runs once, on the first hit that leaves health at or below 0.
  virtual void deathStep() = 0;
  /// A copy of `destroyParticle` at every blame point; returns the copies.
  std::vector<sf::Object*> explodeAtBlamePoints();
  void disableGuns();

  bool blameFlag = false;
  bool deadFlag = false;

 private:
  void SetBlame();
};
