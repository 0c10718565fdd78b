// The player's own base on the night ocean: one pool of health that enemy rounds striking its
// buildings drain, the BASE bar on the HUD that shows it and flashes on a hit, smoke and fire on
// the buildings as it runs low, and at zero the base wrecked, its lights out and the mission failed.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/gui.h"

class BaseStructure;

class FriendlyBase : public sf::Component {
 public:
  // --- scene settings ---
  float bulletDamage = 15;  // what an enemy bullet striking a building takes
  float rocketDamage = 20;  // and an enemy rocket
  float flashTime = 0.6f;   // seconds the bar flashes after a hit
  sf::Ref<sf::UiImage> healthBar;  // the bar's frame
  sf::Ref<sf::UiImage> healthFill;
  sf::Ref<sf::UiText> healthText;  // the percentage beside it
  sf::Ref<sf::UiText> label;       // "BASE"
  // The failed panel's line, and what it says when the base is the reason.
  sf::Ref<sf::UiText> failedText;
  std::string lostText = "Your base was destroyed. Try again?";

  // Checked on the way in from data (a setter that refuses names the file and the place).
  float health() const { return maxHealth_; }
  void setHealth(float hp);  // the pool when full, above 0
  /// Multipliers of what a hit takes at easy, medium and hard, none below 0.
  const std::vector<float>& difficultyDamage() const { return difficultyDamage_; }
  void setDifficultyDamage(std::vector<float> v);
  /// Shares of the pool under which the buildings already struck smoke, then burn, in 0..1.
  float smokeBelow() const { return smokeBelow_; }
  void setSmokeBelow(float share);
  float burnBelow() const { return burnBelow_; }
  void setBurnBelow(float share);

  // --- operations ---
  /// A round that struck `where` (one of the base's buildings); false when it does not count
  /// (not an enemy round, the base already lost, the mission over).
  bool TakeHit(const std::string& roundName, BaseStructure* where);

  void onStart() override;
  void onFrame() override;

  float healthLeft() const { return health_; }
  /// What the bar shows: the share of the pool left, 0..1.
  float share() const { return maxHealth_ > 0 ? health_ / maxHealth_ : 0; }
  bool lost() const { return lost_; }
  const std::vector<sf::Ref<BaseStructure>>& structures() const { return structures_; }

 private:
  void showHealth();
  void lose();
  /// The multiplier for the mission being flown (1 outside the campaign).
  float difficultyScale() const;

  float maxHealth_ = 1000;
  float health_ = 1000;
  std::vector<float> difficultyDamage_{1, 1, 1};
  float smokeBelow_ = 0.6f;
  float burnBelow_ = 0.3f;
  float flashLeft_ = 0;
  bool lost_ = false;
  sf::Color labelColor_{1, 1, 1, 1};
  sf::Color barColor_{1, 1, 1, 1};
  std::vector<sf::Ref<BaseStructure>> structures_;
};
