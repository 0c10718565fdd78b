// The three GUI layers that game code uses, drawn over the 3D scene in this order:
//   widgets       text, image, button and panel components laid out in the 800 x 480 reference layout
//   screen layer  old-style screen-space textures and texts placed in screen pixels
//   immediate     the GUI pass: calls made from Component::onGuiPass, in pixels
//
// Sections:  [Styles]  [Immediate-mode GUI]  [Widgets]  [Screen layer]
//
// Coordinates: the immediate-mode GUI and the widgets' rectangles have their origin at the top left,
// y down; the screen layer and world-to-screen have theirs at the bottom left, y up. Fonts are DejaVu
// (fonts-dejavu-core), rasterised at the size drawn, so text is crisp at any size.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/codec.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/value.h"

namespace sf {

//------------------------------------------------------------------------------------------------
// [Styles]
//------------------------------------------------------------------------------------------------
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// How a label is drawn. The default is light text; shadow() is the dark style drawn one pixel
/// down and right behind it.
struct GuiStyle {
  std::string font = "DejaVuSans";  // DejaVuSans, DejaVuSans-Bold, DejaVuSansMono, ... or <data>/fonts/<name>.ttf
  float fontSize = 14;              // pixels (em height)
  Color textColor{0.93f, 0.93f, 0.93f, 1};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = false;            // break lines at blanks to fit the rectangle's width
  static GuiStyle shadow() {
    GuiStyle s;
    s.textColor = Color(0, 0, 0, 0.85f);
    return s;
  }
};

/// Text anchors are written by name ("MiddleCenter") or index.
template <>
struct Codec<TextAnchor> {
  static void read(TextAnchor& v, const Json& j, const CodecContext&);
  static void write(TextAnchor v, Json& j, const CodecContext&);
};

//------------------------------------------------------------------------------------------------
// [Immediate-mode GUI] Valid inside onGuiPass. Tint and rotation start fresh for each component's
// GUI call; rotations accumulate within it.
//------------------------------------------------------------------------------------------------
/// A 2D affine transform of GUI pixels: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct GuiMatrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  /// This transform applied after `first`.
  GuiMatrix after(const GuiMatrix& first) const;
  bool operator==(const GuiMatrix&) const = default;
};

namespace gui {
/// Draws `texture` stretched into `r` (GUI pixels), tinted by the GUI colour.
void drawTexture(Rect r, const Texture& texture, bool alphaBlend = true);
/// Draws the part `uv` of the texture (0..1, origin top left of the image) into `r`.
void drawTextureRegion(Rect r, const Texture& texture, Rect uv);
/// A plain rectangle of colour `c` (multiplied by the GUI colour).
void drawRect(Rect r, Color c);
/// A rounded rectangle: `fill` inside and a thin `outline` (either may be transparent).
void drawRoundedRect(Rect r, float radius, Color fill, Color outline);
/// Text in `r` by `style`; '\n' breaks lines.
void label(Rect r, std::string_view text, const GuiStyle& style = {});
/// The same with a dark rim `width` pixels wide all round, so it reads over sand, snow and sky.
void outlinedLabel(Rect r, std::string_view text, const GuiStyle& style, Color rim, float width = 1);
/// Width and height the text takes in `style` (one line per '\n', no wrapping).
Vec2 textSize(std::string_view text, const GuiStyle& style = {});

/// The tint multiplied into everything drawn (white by default).
Color color();
void setColor(Color c);
/// Turns what is drawn after this call by `degrees` about `pivot` (GUI pixels); a positive angle
/// turns clockwise on screen.
void rotateAroundPivot(float degrees, Vec2 pivot);
GuiMatrix matrix();
void setMatrix(const GuiMatrix& m);
/// With `on`, what this GUI call draws next goes beneath the widgets: marks on things in the world,
/// which the HUD's own readouts must stay readable over. Each component's GUI call starts over them.
void beneathWidgets(bool on);

/// World position to screen pixels through the main camera: x, y with the origin at the bottom left,
/// z the depth in front of the camera (negative behind it). Empty when there is no camera.
std::optional<Vec3> worldToScreen(Vec3 world);
}  // namespace gui

//------------------------------------------------------------------------------------------------
// [Widgets] Components laid out in the 800 x 480 reference layout (origin top left, y down), scaled
// uniformly by min(width / 800, height / 480) and kept at the same distance from their anchor (a
// corner, an edge's middle or the centre), so they stay in place on other aspect ratios. Drawn in
// creation order (children over parents); pointer events go to the topmost widget under a finger.
// Pointer enter and exit reach every component of the widget's object (Component::onPointerEnter).
//------------------------------------------------------------------------------------------------
enum class UiAnchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

template <>
struct Codec<UiAnchor> {
  static void read(UiAnchor& v, const Json& j, const CodecContext&);
  static void write(UiAnchor v, Json& j, const CodecContext&);
};

namespace gui {
/// The reference layout's scale on this window.
float layoutScale();
/// A reference-layout rectangle in window pixels (top-left origin).
Rect layoutToScreen(Rect reference, UiAnchor anchor);
}  // namespace gui

/// Base of the widgets: a rectangle in the reference layout.
class UiElement : public Component {
 public:
  Rect rect{0, 0, 100, 30};           // reference pixels: left, top, width, height
  UiAnchor anchor = UiAnchor::Center;
  bool raycastTarget = true;          // receives pointer events

  /// The rectangle in window pixels (top-left origin).
  Rect screenRect() const { return gui::layoutToScreen(rect, anchor); }
  /// Draws the widget with the gui:: calls (the GUI module calls it).
  virtual void paint() {}
  /// Whether pointer events stop here (images and buttons; text lets them through).
  virtual bool blocksPointer() const { return raycastTarget; }
};

class UiText : public UiElement {
 public:
  std::string text;
  std::string font = "DejaVuSans-Bold";
  float fontSize = 20;  // reference pixels
  Color color{1, 1, 1, 1};
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool shadow = true;   // a dark rim one reference pixel wide, so the text reads on any ground
  bool wordWrap = false;
  UiText() { raycastTarget = false; }
  void setText(std::string t) { text = std::move(t); }
  void paint() override;
};

enum class FillMethod { None, Horizontal, Vertical };

template <>
struct Codec<FillMethod> {
  static void read(FillMethod& v, const Json& j, const CodecContext&);
  static void write(FillMethod v, Json& j, const CodecContext&);
};

class UiImage : public UiElement {
 public:
  Texture sprite;          // none: a plain rectangle of `color`
  Color color{1, 1, 1, 1};
  float fillAmount = 1;    // 0..1 of the image shown, with fillMethod
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;      // Horizontal: 0 fills from the left, 1 from the right; Vertical: 0 bottom, 1 top
  bool preserveAspect = false;
  void setFillAmount(float f) { fillAmount = clamp01(f); }
  void paint() override;
  /// The part of screenRect() that is drawn after fill and aspect.
  Rect filledRect() const;
};

/// A call that a button makes: a method by name on the components of an object (disabled ones too),
/// with an optional argument. Data: {"target": "@UI Root", "method": "FireBullets", "arg": true};
/// "arg" may be a bool, a number, a string or "@path" for an object. With no component having the
/// method, "setActive" shows or hides the target object itself.
struct UiCall {
  Ref<Object> target;
  std::string method;
  Value arg;
  void invoke() const;
};

template <>
struct Codec<UiCall> {
  static void read(UiCall& v, const Json& j, const CodecContext& ctx);
  static void write(const UiCall& v, Json& j, const CodecContext& ctx);
};

/// A button: calls on press (a finger goes down on it), release (that finger lifts, wherever it is)
/// and click (it lifts over the button). Its rectangle is its own, or, with width 0, that of another
/// widget on the same object. Hover and pressed sprites replace the sprite of the object's UiImage.
class UiButton : public UiElement {
 public:
  std::vector<UiCall> onPress;
  std::vector<UiCall> onRelease;
  std::vector<UiCall> onClick;
  bool interactable = true;
  Texture hoverSprite;
  Texture pressedSprite;
  /// Keys that press the button as a finger would (held: pressed; let go: released and clicked).
  std::vector<Key> keys;
  UiButton() { rect = {0, 0, 0, 0}; }

  bool isPressed() const { return pressedBy_ != kNone; }
  bool isHovered() const { return hovered_; }
  /// Runs the click calls, as a player's click would.
  void click();
  Rect hitRect() const;

  void onPointerEnter() override;
  void onPointerExit() override;
  void onDisable() override;

  // Called by the GUI module.
  void pointerPressed(int finger);
  void pointerReleased(int finger, bool over);

 private:
  void showSprite();
  static constexpr int kNone = -1000000;
  int pressedBy_ = kNone;
  bool hovered_ = false;
  Texture normalSprite_;
  bool haveNormal_ = false;
};

/// A panel: an optional background, and show/hide operations for its object and so its children.
class UiPanel : public UiElement {
 public:
  Color background{0, 0, 0, 0};  // transparent: nothing drawn
  Texture backgroundSprite;
  UiPanel() { rect = {0, 0, 800, 480}; }
  void show() { object().setActive(true); }
  void hide() { object().setActive(false); }
  void toggle() { object().setActive(!object().activeSelf()); }
  void setVisible(bool on) { object().setActive(on); }
  void paint() override;
  bool blocksPointer() const override { return raycastTarget && background.a > 0; }
};

//------------------------------------------------------------------------------------------------
// [Screen layer] Old-style screen-space textures and texts in screen pixels (origin bottom left).
// The object's position x, y is a point in the viewport (0..1 of the window), which the pixel inset
// or offset is added to; the position's z orders them (higher on top).
//------------------------------------------------------------------------------------------------
class ScreenTexture : public Component {
 public:
  Texture texture;
  Color color{1, 1, 1, 1};
  Rect pixelInset{0, 0, 64, 64};  // x, y (bottom left), width, height in pixels
  /// Where it is drawn, in screen pixels with the origin at the bottom left.
  Rect screenRect() const;
  /// Left and bottom edges inside, right and top edges outside.
  bool hitTest(Vec2 screenPoint) const { return screenRect().contains(screenPoint); }
};

class ScreenText : public Component {
 public:
  std::string text;
  Vec2 pixelOffset{0, 0};
  int fontSize = 16;
  std::string font = "DejaVuSans";
  Color color{1, 1, 1, 1};
  TextAnchor anchor = TextAnchor::UpperLeft;  // which point of the text sits at the position
  /// The anchor point in screen pixels (origin bottom left).
  Vec2 screenPoint() const;
};

}  // namespace sf
