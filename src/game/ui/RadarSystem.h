// The HUD radar: a square in a corner of the mission screen with one blip per tagged enemy in
// range of the player, a background and a heading arrow, drawn in the GUI pass. When only the
// last few enemies are left, those out of range are marked on the rim in their direction.
#pragma once

#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/codec.h"
#include "platform/object.h"

/// Where the radar square sits. Written by name ("RightTop") or index in data.
enum class AlignmentRadar { None = 0, LeftTop = 1, RightTop = 2, LeftBot = 3, RightBot = 4, MiddleTop = 5, MiddleBot = 6 };

namespace sf {
template <>
struct Codec<AlignmentRadar> {
  static void read(AlignmentRadar& v, const Json& j, const CodecContext&);
  static void write(AlignmentRadar v, Json& j, const CodecContext&);
};
}  // namespace sf

class RadarSystem : public sf::Component {
 public:
  // --- scene settings ---
  float Size = 400;          // edge of the square on the 800 x 480 design screen, scaled as the widgets are
  float Distance = 100;      // range, in units of Scale world units
  float Alpha = 0.5f;        // opacity of everything drawn
  std::vector<sf::Texture> Navtexture;  // the first one is every blip's image and gives its size
  std::vector<std::string> EnemyTag;
  sf::Texture NavCompass;    // centre image, drawn at its own size; may be unset
  sf::Texture NavBG;         // background of the square; may be unset
  sf::Vec2 PositionOffset{0, 0};  // pixels of the 800 x 480 design screen
  float Scale = 1;           // world units per radar pixel
  AlignmentRadar PositionAlignment = AlignmentRadar::None;
  bool MapRotation = false;  // heading up instead of north up
  sf::Ref<sf::Object> Player;  // centre of the radar; this object when unset
  bool Show = true;
  sf::Color ColorMult{1, 1, 1, 1};
  /// The name of a widget below the radar (the climb button), looked up when first needed: while it
  /// shows, a larger HUD size grows the square only as far as the room above it.
  std::string KeepAbove;

  /// World position to GUI pixels on the radar; (0, 0) without a player.
  sf::Vec2 ConvertToNavPosition(sf::Vec3 pos) const;
  /// Draws a blip for each object of the list that is in range and inside the radar's circle; with
  /// the last few enemies left, a mark on the rim for each of the others.
  void DrawNav(const std::vector<sf::Object*>& enemyLists);

  struct Mark {
    sf::Vec2 at;  // GUI pixels, before the map's turn
    bool rim;     // out of range, pinned to the rim
  };
  /// What the last GUI pass marked.
  const std::vector<Mark>& marks() const { return marks_; }

  void onCreate() override;
  void onGuiPass() override;
  /// The square it draws, in GUI pixels, as last laid out.
  sf::Rect screenRect() const { return {inposition.x, inposition.y, Size, Size}; }

 private:
  std::vector<sf::Object*> tagged_;  // reused by each pass's tag finds
  std::vector<Mark> marks_;
  bool pinFar_ = false;  // this pass: far enemies go on the rim
  sf::Ref<sf::Object> keepAbove_;
  bool lookedForKeepAbove_ = false;
  sf::Vec2 inposition{0, 0};
  float ringGUIWidth = 0;
  float ringGUIHeight = 0;
  float zoom = 1;  // the screen's layout scale times the HUD size
  // The scene's Size and PositionOffset, and the screen the layout was made for.
  float designSize_ = 0;
  sf::Vec2 designOffset_{0, 0};
  int laidOutW_ = 0, laidOutH_ = 0;
  float laidOutHud_ = 1;
  void layout(int W, int H);
  /// Shrinks a square grown past the top of KeepAbove back to the room there is.
  void keepAbove();
};
