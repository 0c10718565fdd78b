// The crosshair: the reticle drawn where the helicopter's guns and rocket pods point, a little below
// the nose. It slides down the screen as the nose pitches down, and the launchers aim at the point
// it marks, so a round lands under it.
#pragma once

#include <optional>
#include <vector>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/render.h"

class Indicator : public sf::Component {
 public:
  sf::Texture Crosshair;
  sf::Vec2 focus{0, 0};      // the reticle's centre, in screen points from the bottom left
  float boresightDown = 12;  // degrees below the nose that the guns and pods point

  void onGuiPass() override;
  /// Places the reticle for this frame's picture, and fades the helicopter while it covers the
  /// reticle; with debug lines on (F3) draws the boresight, green up to what it meets, red when it
  /// meets nothing.
  void onLateFrame() override;
  void onDisable() override;
  /// The helicopter is drawn see-through: it would hide what lies under the reticle.
  bool seeThrough() const { return seeThrough_; }

  struct Aim {
    sf::Vec3 origin{}, point{};
    bool hit = false;
  };
  /// Where the rounds go: the first thing the boresight meets within 2000 units, past the
  /// helicopter's own colliders, or else the point 1000 units along it.
  Aim aimPoint() const;
  /// The same along the ray through a screen point from the main camera; none without a camera.
  static std::optional<Aim> aimThrough(sf::Vec2 screenPoint);

 private:
  bool coversReticle();
  void setSeeThrough(bool on);

  struct Faded {
    sf::Ref<sf::MeshRenderer> renderer;
    bool transparent;
    float alpha;
  };
  bool seeThrough_ = false;
  std::vector<sf::MeshRenderer*> renderers_;
  std::vector<Faded> faded_;
};
