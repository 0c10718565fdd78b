// Widgets and the screen layer: painting, button presses, calls by name, and their data codecs.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/io/gui_module.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/types.h"

namespace sf {

namespace {
// Maps widget enums and named calls to and from JSON, paints widgets through the gui calls, and
// runs the calls a button carries. A call is checked when it is read, but its target is looked up
// only when it is invoked, so a target that has gone is logged then. Image and panel painting
// borrow the shared gui colour and put it back. Button handlers work on one record of the holding
// finger, and update it and the sprite before running any calls. Screen-layer items are placed by
// screen fractions plus pixel offsets.
constexpr const char* kTextAnchors[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                        "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
// In these name tables a name's position is the enum's numeric value, for reading and for writing,
// so the order must follow the enum.
constexpr const char* kFillMethods[] = {"None", "Horizontal", "Vertical"};
constexpr const char* kUiAnchors[] = {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"};

// Accepts either an index or an exact, case-sensitive name: for a text anchor, 4 and
// "MiddleCenter" give the same value.
template <class E, size_t N>
void readEnum(E& v, const Json& j, const char* const (&names)[N], const char* what) {
  if (j.is_number_integer()) {
    int i = j.get<int>();
    // The check comes before the cast because a value past the table would later make the writers
    // index outside it.
    if (i < 0 || i >= int(N)) throw CodecError(std::string(what) + " index out of range: " + j.dump());
    v = E(i);
    return;
  }
  if (!j.is_string()) detail::codecFail(what, j);
  for (size_t i = 0; i < N; ++i)
    if (j.get<std::string>() == names[i]) { v = E(i); return; }
  std::string list;
  for (size_t i = 0; i < N; ++i) list += (i ? ", " : "") + std::string(names[i]);
  throw CodecError("unknown " + std::string(what) + " '" + j.get<std::string>() + "' (one of " + list + ")");
}
}  // namespace

void Codec<TextAnchor>::read(TextAnchor& v, const Json& j, const CodecContext&) { readEnum(v, j, kTextAnchors, "text anchor"); }
void Codec<TextAnchor>::write(TextAnchor v, Json& j, const CodecContext&) { j = kTextAnchors[int(v)]; }
void Codec<FillMethod>::read(FillMethod& v, const Json& j, const CodecContext&) { readEnum(v, j, kFillMethods, "fill method"); }
void Codec<FillMethod>::write(FillMethod v, Json& j, const CodecContext&) { j = kFillMethods[int(v)]; }
void Codec<UiAnchor>::read(UiAnchor& v, const Json& j, const CodecContext&) { readEnum(v, j, kUiAnchors, "anchor"); }
void Codec<UiAnchor>::write(UiAnchor v, Json& j, const CodecContext&) { j = kUiAnchors[int(v)]; }

//------------------------------------------------------------------------------------------------
// Calls by name
//------------------------------------------------------------------------------------------------
void Codec<UiCall>::read(UiCall& v, const Json& j, const CodecContext& ctx) {
  if (!j.is_object()) detail::codecFail("a call {\"target\": \"@path\", \"method\": \"name\"}", j);
  if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
    throw CodecError("call needs a \"method\" name");
  v.method = j["method"].get<std::string>();
  // Target and argument are cleared first, so reading over an earlier call keeps nothing of it
  // when the keys are absent.
  v.target.reset();
  if (j.contains("target")) Codec<Ref<Object>>::read(v.target, j["target"], ctx);
  v.arg = {};
  if (j.contains("arg")) {
    const Json& a = j["arg"];
    // Integers are tested before numbers in general, since JSON integers are numbers too: 3
    // becomes an int, 3.0 a float.
    if (a.is_boolean()) v.arg = a.get<bool>();
    else if (a.is_number_integer()) v.arg = a.get<int>();
    else if (a.is_number()) v.arg = a.get<float>();
    else if (a.is_string() && !a.get<std::string>().empty() && a.get<std::string>()[0] == '@') {
      // A leading '@' makes the string an object reference, so plain text starting with '@' cannot
      // be passed as an argument.
      ObjectId id = detail::readObjectRef(a, ctx);
      if (!id) throw CodecError("call argument " + a.get<std::string>() + " names no object");
      v.arg = id;
    } else if (a.is_string()) v.arg = a.get<std::string>();
    else if (!a.is_null()) detail::codecFail("a bool, number, string or \"@path\" argument", a);
  }
}

void Codec<UiCall>::write(const UiCall& v, Json& j, const CodecContext& ctx) {
  j = Json::object();
  Codec<Ref<Object>>::write(v.target, j["target"], ctx);
  j["method"] = v.method;
  std::visit([&](const auto& x) {
    using T = std::decay_t<decltype(x)>;
    // No argument writes no "arg" key, which read turns back into the empty argument.
    if constexpr (std::is_same_v<T, std::monostate>) {
    } else if constexpr (std::is_same_v<T, ObjectId>) {
      detail::writeObjectRef(x, j["arg"]);
    } else if constexpr (std::is_same_v<T, Vec3>) {
      j["arg"] = {x.x, x.y, x.z};
    } else {
      j["arg"] = x;
    }
  }, v.arg);
}

void UiCall::invoke() const {
  Object* o = target.get();
  if (!o) {
    log::error("button call '" + method + "': its target object is missing");
    return;
  }
  // A component's own setActive method wins; the object itself is switched only when none of its
  // components has a method of that name.
  bool anyReceiver = false;
  for (Component* c : o->components())
    if (c->type().findMethod(method)) { anyReceiver = true; break; }
  if (!anyReceiver && method == "setActive") {
    if (auto* b = std::get_if<bool>(&arg)) o->setActive(*b);
    else log::error("button call 'setActive' on '" + o->path() + "' needs a bool argument");
    return;
  }
  o->sendMessage(method, arg);
}

//------------------------------------------------------------------------------------------------
// Widgets
//------------------------------------------------------------------------------------------------
void UiText::paint() {
  if (text.empty()) return;
  const float s = gui::layoutScale();
  GuiStyle st;
  st.font = font;
  // Follows the layout scale but never drops below 1: size 14 at scale 1.5 gives 21.
  st.fontSize = std::max(1.0f, fontSize * s);
  st.alignment = alignment;
  st.wordWrap = wordWrap;
  Rect r = screenRect();
  st.textColor = color;
  // The outline's alpha follows the text's, so both fade together: text at 0.5 gets an outline at
  // 0.35.
  if (shadow) gui::outlinedLabel(r, text, st, Color(0, 0, 0, 0.7f * color.a), std::max(1.0f, std::round(s)));
  else gui::label(r, text, st);
}

// Fits the sprite's shape first, then cuts the fill from the fitted rect. A 200x100 sprite in a
// 100x100 rect becomes 100x50, moved down 25; a horizontal fill of 0.5 then leaves it 50 wide.
Rect UiImage::filledRect() const {
  Rect r = screenRect();
  if (preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && r.height > 0) {
    float want = float(sprite->width) / float(sprite->height);
    if (r.width / r.height > want) {
      float w = r.height * want;
      r.x += (r.width - w) / 2;
      r.width = w;
    } else {
      float h = r.width / want;
      r.y += (r.height - h) / 2;
      r.height = h;
    }
  }
  const float f = clamp01(fillAmount);
  if (fillMethod == FillMethod::Horizontal) {
    // The shift needs the full width, so it must come before the width is scaled.
    if (fillOrigin == 1) r.x += r.width * (1 - f);
    r.width *= f;
  } else if (fillMethod == FillMethod::Vertical) {
    if (fillOrigin == 0) r.y += r.height * (1 - f);  // from the bottom: GUI y grows downward
    r.height *= f;
  }
  return r;
}

void UiImage::paint() {
  Rect r = filledRect();
  if (r.width <= 0 || r.height <= 0) return;
  const float f = clamp01(fillAmount);
  // The texture region is cut by the same fraction and side as the rect, so a partial fill
  // uncovers the picture instead of squeezing it. At 0.25 with horizontal origin 1, the region
  // starts at 0.75 and is 0.25 wide.
  Rect uv{0, 0, 1, 1};
  if (fillMethod == FillMethod::Horizontal) uv = fillOrigin == 1 ? Rect{1 - f, 0, f, 1} : Rect{0, 0, f, 1};
  else if (fillMethod == FillMethod::Vertical) uv = fillOrigin == 0 ? Rect{0, 1 - f, 1, f} : Rect{0, 0, 1, f};
  Color keep = gui::color();
  gui::setColor(color);
  if (sprite) gui::drawTextureRegion(r, sprite, uv);
  else gui::drawRect(r, Color(1, 1, 1, 1));
  gui::setColor(keep);
}

void UiPanel::paint() {
  if (background.a <= 0) return;
  Rect r = screenRect();
  Color keep = gui::color();
  gui::setColor(background);
  if (backgroundSprite) gui::drawTexture(r, backgroundSprite);
  else gui::drawRect(r, Color(1, 1, 1, 1));
  gui::setColor(keep);
}

// A button without a size of its own borrows the rect of the first other enabled widget on its
// object, skipping buttons; with none, the rect is empty.
Rect UiButton::hitRect() const {
  if (rect.width > 0 && rect.height > 0) return screenRect();
  // The first shown part's: a button whose parts are all switched off is a key's alone.
  for (Component* c : object().components())
    if (auto* w = dynamic_cast<UiElement*>(c); w && w != this && !dynamic_cast<UiButton*>(c) && w->enabled())
      return w->screenRect();
  return {0, 0, 0, 0};
}

void UiButton::showSprite() {
  auto* img = object().getComponent<UiImage>();
  if (!img) return;
  // The normal sprite is taken once, before the first swap; taken later, it could be a hover or
  // pressed sprite.
  if (!haveNormal_) {
    normalSprite_ = img->sprite;
    haveNormal_ = true;
  }
  Texture want = normalSprite_;
  // Pressed comes before hover, and a held button without a pressed sprite shows the hover one.
  if (isPressed() && pressedSprite) want = pressedSprite;
  else if ((hovered_ || isPressed()) && hoverSprite) want = hoverSprite;
  img->sprite = want;
}

void UiButton::onPointerEnter() {
  hovered_ = true;
  if (hoverSprite || pressedSprite) showSprite();
}

void UiButton::onPointerExit() {
  hovered_ = false;
  if (hoverSprite || pressedSprite) showSprite();
}

void UiButton::pointerPressed(int finger) {
  if (isPressed()) return;  // a second finger on a held button changes nothing
  pressedBy_ = finger;
  if (hoverSprite || pressedSprite) showSprite();
  const std::vector<UiCall> calls = onPress;  // a call may change or destroy this button
  for (const UiCall& c : calls) c.invoke();
}

void UiButton::pointerReleased(int finger, bool over) {
  // Only the finger that pressed the button can release it.
  if (pressedBy_ != finger) return;
  // Cleared before the calls run, so if one of them disables this button, onDisable does not run
  // the release calls a second time.
  pressedBy_ = kNone;
  if (hoverSprite || pressedSprite) showSprite();
  const std::vector<UiCall> release = onRelease;
  // Whether this counts as a click is settled before the release calls run, so a release call that
  // changes interactable does not affect it.
  const std::vector<UiCall> clickCalls = over && interactable ? onClick : std::vector<UiCall>{};
  for (const UiCall& c : release) c.invoke();
  for (const UiCall& c : clickCalls) c.invoke();
}

// Runs the click calls alone, without press or release calls and without checking interactable;
// that is left to the caller.
void UiButton::click() {
  const std::vector<UiCall> calls = onClick;
  for (const UiCall& c : calls) c.invoke();
}

void UiButton::onDisable() {
  // A held button that disappears lets go, so a held trigger does not stay down.
  if (isPressed()) {
    pressedBy_ = kNone;
    const std::vector<UiCall> release = onRelease;
    for (const UiCall& c : release) c.invoke();
  }
  hovered_ = false;
  // Puts the normal sprite back, or the image would still show the hover or pressed one when
  // enabled again.
  if (haveNormal_)
    if (auto* img = object().getComponent<UiImage>()) img->sprite = normalSprite_;
}

//------------------------------------------------------------------------------------------------
// Screen layer
//------------------------------------------------------------------------------------------------
Rect ScreenTexture::screenRect() const {
  // The position is a fraction of the screen, while inset and size are pixels and do not scale: x
  // 0.5 on an 800 wide screen with inset -64 starts at 336.
  Vec3 p = object().position();
  return {p.x * float(device::screenWidth()) + pixelInset.x, p.y * float(device::screenHeight()) + pixelInset.y,
          pixelInset.width, pixelInset.height};
}

Vec2 ScreenText::screenPoint() const {
  Vec3 p = object().position();
  return {p.x * float(device::screenWidth()) + pixelOffset.x, p.y * float(device::screenHeight()) + pixelOffset.y};
}

}  // namespace sf
