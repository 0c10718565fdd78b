// The touch-control package: a controller of indexed on-screen zones that the game initialises,
// polls, updates and draws each frame, and asks whether a zone is held by a finger now or was
// pressed and released within the frame. Keys and gamepad buttons can hold zones too.
//
// Zone rectangles are in the 800 x 480 reference layout (origin top left, y down), scaled to the
// window. Default bindings come from <data>/touch_bindings.json:
//   {"zones": [{"index": 0, "keys": ["W"], "buttons": ["RightTrigger"]}, ...]}
// A zone's own "keys"/"buttons" in the scene replace the file's for that zone.
#pragma once

#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/input.h"
#include "platform/object.h"

namespace sf {

/// How a zone is drawn at the default opacity; on-screen buttons outside the controller that
/// should look like zones use the same colours.
namespace zone_look {
inline constexpr float kCornerShare = 0.22f;            // corner radius / shorter side
inline const Color kIdleFill{0.04f, 0.06f, 0.09f, 0.38f};  // a dark backing reads on sand and snow
inline const Color kIdleLine{1, 1, 1, 0.7f};
inline const Color kLitFill{1, 0.86f, 0.45f, 0.62f};
inline const Color kLitLine{1, 1, 1, 1};
inline const Color kTextRim{0, 0, 0, 0.8f};
}  // namespace zone_look

struct TouchZone {
  // --- settings (scene data) ---
  std::string name;
  Rect rect;           // reference layout pixels, top-left origin
  std::string label;   // drawn centred when there is no icon
  Texture icon;        // optional
  std::vector<Key> keys;
  std::vector<PadButton> buttons;
  /// Drawn faded, set by the game (an empty weapon); the zone still works.
  bool dimmed = false;

  // --- state, valid after the controller's update() ---
  /// Held now by a finger (or a bound key or button).
  bool held() const { return held_; }
  /// Pressed and released again within this frame (a tap shorter than one frame).
  bool tapped() const { return tapped_; }
  /// What the game asks: held now, or tapped within the frame.
  bool pressed() const { return held_ || tapped_; }
  /// The zone became held (or was tapped) in this frame.
  bool pressedThisFrame() const { return down_; }
  /// The zone stopped being held (or was tapped) in this frame.
  bool releasedThisFrame() const { return up_; }

 private:
  friend class TouchController;
  bool held_ = false, tapped_ = false, down_ = false, up_ = false;
  bool wasHeld_ = false;
  // what poll() saw
  bool sawHold_ = false, sawTap_ = false;
  // scripted presses
  bool scriptHeld_ = false, scriptTap_ = false;
};

/// {"name": "fire", "rect": [x, y, w, h], "label": "GUN", "icon": "texture", "keys": ["Space"], "buttons": ["South"]}
template <>
struct Codec<TouchZone> {
  static void read(TouchZone& v, const Json& j, const CodecContext& ctx);
  static void write(const TouchZone& v, Json& j, const CodecContext& ctx);
};

class TouchController : public Component {
 public:
  // --- settings ---
  std::vector<TouchZone> zones;
  std::string bindings = "touch_bindings";  // <data>/<name>.json; empty: none
  float opacity = 0.35f;       // of an idle zone; a held zone is drawn brighter
  bool showKeyHints = true;    // the first bound key in a corner of each zone
  /// Polls, updates and draws itself each frame (for scenes without a driver component).
  bool selfDriven = false;

  // --- the package's operations ---
  /// Loads the bindings; safe to call more than once.
  void init();
  /// Reads this frame's fingers, keys and buttons.
  void poll();
  /// Advances the zones' states from what poll() read.
  void update();
  /// Draws the zones in the immediate-mode GUI (call from a GUI pass), untinted and upright.
  void draw();

  /// Zone by index; null when out of range.
  TouchZone* getZone(int index);
  int zoneCount() const { return int(zones.size()); }
  /// A zone's rectangle in window pixels (GUI coordinates, origin top left).
  Rect screenRect(int index) const;

  /// Scripted presses (scenario `zone` command): hold or release, or a tap within one frame.
  void setZoneHeld(int index, bool held);
  void tapZone(int index);

  /// Called each time a controller shows (after its bindings file is read): the game hands it
  /// the player's rebound keys there, so a controller made or shown later answers to them too.
  static void setShowHook(void (*hook)(TouchController&)) { showHook_ = hook; }

  void onCreate() override;
  void onEnable() override;
  void onFrame() override;
  void onGuiPass() override;
  void onDisable() override;

 private:
  static inline void (*showHook_)(TouchController&) = nullptr;
  std::vector<Rect> rects_;  // each zone's screen rectangle, reused by poll()
  void clearStates();
  void drawZones();
  bool initialised_ = false;
  uint64_t polledFrame_ = ~0ull;
};

}  // namespace sf
