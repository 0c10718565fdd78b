// The crosshair: drawn a little right of and below the screen centre; the launchers aim at what it
// covers, so a round lands under it. The helicopter fades while its body would hide it.
#pragma once

#include <optional>
#include <vector>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"

class Indicator : public sf::Component {
 public:
  sf::Texture Crosshair;
  sf::Vec2 focus{0, 0};  // the reticle's centre, in screen points from the bottom left

  void onGuiPass() override;
  /// Places the reticle for this frame's picture, and fades the helicopter while it covers the
  /// reticle; with debug lines on (F3) draws the aim, green up to what it meets, red when it
  /// meets nothing.
  void onLateFrame() override;
  void onDisable() override;
  /// The helicopter is drawn see-through: it would hide what lies under the reticle.
  bool seeThrough() const { return seeThrough_; }

  struct Aim {
    sf::Vec3 origin{}, point{};
    bool hit = false;
  };
  /// Where the reticle is drawn, in screen points from the bottom left.
  sf::Vec2 reticle() const;
  /// Where the rounds go: what the camera sees under the reticle; none without a camera.
  std::optional<Aim> aimPoint() const { return aimThrough(reticle()); }
  /// Where the ray through a screen point from the main camera meets the world within 2000 units,
  /// past the helicopter's own colliders (1000 units along it when it meets nothing); none without
  /// a camera.
  static std::optional<Aim> aimThrough(sf::Vec2 screenPoint);
  /// Every layer a ray may meet but the helicopter's own.
  static sf::LayerMask pastThePlayer();

 private:
  bool coversReticle(const Aim& aim) const;
  int cxx = 20;  // pixels right of the middle
  int cyy = 60;  // pixels below it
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
