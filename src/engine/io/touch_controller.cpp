// The touch-control package: zones held by fingers, keys and buttons; bindings file; drawing.
#include <cmath>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "platform/codec.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/touch.h"

namespace sf {

// Turns touches, keys, gamepad buttons and scripted presses into held, tapped, down and up flags
// for each zone, and paints the zones. Setup runs once and can fill in missing key and button
// bindings from a JSON file. Each frame, poll gathers raw signs of a hold or tap, and update then
// compares them with the previous state to find the edges, so poll has to come first. A
// self-driven controller makes these calls from its own frame and GUI callbacks; otherwise its
// owner must.
void Codec<TouchZone>::read(TouchZone& v, const Json& j, const CodecContext& ctx) {
  if (!j.is_object()) detail::codecFail("a zone object", j);
  // Starting from a default zone means settings absent from the JSON do not keep values v held
  // before.
  v = TouchZone{};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    try {
      if (k == "name") Codec<std::string>::read(v.name, *it, ctx);
      else if (k == "rect") Codec<Rect>::read(v.rect, *it, ctx);
      else if (k == "label") Codec<std::string>::read(v.label, *it, ctx);
      else if (k == "icon") Codec<Texture>::read(v.icon, *it, ctx);
      else if (k == "keys") Codec<std::vector<Key>>::read(v.keys, *it, ctx);
      else if (k == "buttons") Codec<std::vector<PadButton>>::read(v.buttons, *it, ctx);
      else throw CodecError("unknown zone setting");
    } catch (const CodecError& e) {
      // Adds the setting's name to the inner error, as in "zone 'size': unknown zone setting".
      throw CodecError("zone '" + k + "': " + e.what());
    }
  }
}

void Codec<TouchZone>::write(const TouchZone& v, Json& j, const CodecContext& ctx) {
  j = Json::object();
  j["name"] = v.name;
  Codec<Rect>::write(v.rect, j["rect"], ctx);
  j["label"] = v.label;
  Codec<Texture>::write(v.icon, j["icon"], ctx);
  Codec<std::vector<Key>>::write(v.keys, j["keys"], ctx);
  Codec<std::vector<PadButton>>::write(v.buttons, j["buttons"], ctx);
  // This is live state for whoever inspects the output, not a setting; read has no branch for it.
  j["held"] = v.held();
}

void TouchController::onCreate() { init(); }

// init is called here and in onCreate, and its guard lets either come first. The hook runs on each
// enable.
void TouchController::onEnable() {
  init();
  if (showHook_) showHook_(*this);
}

void TouchController::init() {
  if (initialised_) return;
  // Set before the early returns, so a load that fails is logged once and not tried again.
  initialised_ = true;
  if (bindings.empty() || !Engine::current()) return;
  // Names only, so a scene setting cannot reach outside the data folder.
  if (bindings.find('/') != std::string::npos || bindings.find("..") != std::string::npos) {
    log::error("TouchController on '" + object().path() + "': bindings name '" + bindings + "' is not a plain name");
    return;
  }
  auto path = Engine::current()->config().dataDir / (bindings + ".json");
  std::ifstream in(path);
  if (!in) {
    log::error(path.string() + ": touch bindings file not found");
    return;
  }
  // Declared outside the try so the handler can say which entry failed, for example "zones[2]:
  // needs an integer "index"". An error ends the loading, but bindings already stored for earlier
  // entries stay.
  std::string where = "";
  try {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The depth is measured on the raw text, before the parser builds anything from it.
    if (jsonNestingDepth(text) > kMaxJsonDepth) throw CodecError("arrays and objects nested too deeply");
    Json j = Json::parse(text);
    if (!j.contains("zones") || !j["zones"].is_array()) throw CodecError("needs a \"zones\" array");
    CodecContext ctx;
    for (size_t n = 0; n < j["zones"].size(); ++n) {
      where = "zones[" + std::to_string(n) + "]: ";
      const Json& z = j["zones"][n];
      if (!z.is_object() || !z.contains("index") || !z["index"].is_number_integer())
        throw CodecError("needs an integer \"index\"");
      int index = z["index"].get<int>();
      if (index < 0 || index >= int(zones.size())) continue;  // the scene has fewer zones
      TouchZone& zone = zones[size_t(index)];
      // The file only fills zones with neither keys nor buttons, so bindings set in the scene win.
      // If two entries share an index, the second is ignored once the first has supplied a
      // binding.
      if (zone.keys.empty() && zone.buttons.empty()) {
        try {
          if (z.contains("keys")) Codec<std::vector<Key>>::read(zone.keys, z["keys"], ctx);
        } catch (const CodecError& e) {
          throw CodecError(std::string("keys") + e.what());
        }
        try {
          if (z.contains("buttons")) Codec<std::vector<PadButton>>::read(zone.buttons, z["buttons"], ctx);
        } catch (const CodecError& e) {
          throw CodecError(std::string("buttons") + e.what());
        }
      }
    }
  } catch (const std::exception& e) {
    log::error(path.string() + ": " + where + e.what());
  }
}

// The pointer refers into the zones vector, so it must not be kept across a change to that
// vector's size.
TouchZone* TouchController::getZone(int index) {
  return index >= 0 && index < int(zones.size()) ? &zones[size_t(index)] : nullptr;
}

// Zone rects are laid out on an 800 by 480 screen and each axis is scaled separately. At 1600 by
// 720 the factors are 2 and 1.5, so an 80 by 80 zone becomes 160 by 120. A bad index gives an
// empty rect.
Rect TouchController::screenRect(int index) const {
  if (index < 0 || index >= int(zones.size())) return {};
  const Rect& r = zones[size_t(index)].rect;
  const float sx = float(device::screenWidth()) / 800.0f, sy = float(device::screenHeight()) / 480.0f;
  return {r.x * sx, r.y * sy, r.width * sx, r.height * sy};
}

// The scripted hold lasts until changed by another call; clearStates leaves it alone, so it
// survives a disable.
void TouchController::setZoneHeld(int index, bool held) {
  if (TouchZone* z = getZone(index)) z->scriptHeld_ = held;
}

void TouchController::tapZone(int index) {
  if (TouchZone* z = getZone(index)) z->scriptTap_ = true;
}

// wasHeld_ is cleared too, so disabling produces no up edge, and a hold still present after
// re-enabling counts as a new press.
void TouchController::clearStates() {
  for (TouchZone& z : zones) {
    z.held_ = z.tapped_ = z.down_ = z.up_ = z.wasHeld_ = false;
    z.sawHold_ = z.sawTap_ = false;
    z.scriptTap_ = false;
  }
}

void TouchController::poll() {
  if (!isActiveAndEnabled()) {
    clearStates();
    return;
  }
  const float H = float(device::screenHeight());
  std::vector<Rect>& rects = rects_;
  rects.resize(zones.size());
  for (size_t i = 0; i < zones.size(); ++i) rects[i] = screenRect(int(i));
  for (TouchZone& z : zones) z.sawHold_ = z.sawTap_ = false;

  for (const Touch& t : input::touches()) {
    // Touch y grows upward and zone rects grow downward, so y is flipped: with a height of 480, a
    // touch at 30 is tested at 450.
    Vec2 p{t.position.x, H - t.position.y};
    const bool down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    // A touch that began and ended within one frame is never seen as down, so it is recorded as a
    // tap. A cancelled touch does not count.
    const bool tap = !down && t.beganThisFrame && t.phase == TouchPhase::Ended;
    for (size_t i = 0; i < zones.size(); ++i)
      if (rects[i].contains(p)) {
        // There is no early exit, so a touch over overlapping zones acts on each of them. Fingers
        // are not tied to a zone: sliding off one releases it and sliding onto another holds that
        // one.
        if (down) zones[i].sawHold_ = true;
        else if (tap) zones[i].sawTap_ = true;
      }
  }
  for (TouchZone& z : zones) {
    for (Key k : z.keys) {
      // A key no longer held that went both down and up this frame would be missed by the hold
      // test, so it counts as a tap.
      if (input::key(k)) z.sawHold_ = true;
      else if (input::keyDown(k) && input::keyUp(k)) z.sawTap_ = true;
    }
    for (PadButton b : z.buttons) {
      if (input::padButton(b)) z.sawHold_ = true;
      else if (input::padButtonDown(b) && input::padButtonUp(b)) z.sawTap_ = true;
    }
    if (z.scriptHeld_) z.sawHold_ = true;
    if (z.scriptTap_) z.sawTap_ = true;
    // Consumed here so that one tapZone call gives one tap.
    z.scriptTap_ = false;
  }
  polledFrame_ = time::frameCount();
}

void TouchController::update() {
  if (!isActiveAndEnabled()) {
    clearStates();
    return;
  }
  for (TouchZone& z : zones) {
    z.held_ = z.sawHold_;
    // A hold outranks a tap in the same frame. A lone tap sets down_ and up_ together with held_
    // false. A hold seen in frames 1 and 2 and gone in 3 gives down_ in 1 and up_ in 3.
    z.tapped_ = z.sawTap_ && !z.held_;
    z.down_ = (z.held_ && !z.wasHeld_) || z.tapped_;
    z.up_ = (!z.held_ && z.wasHeld_) || z.tapped_;
    z.wasHeld_ = z.held_;
    // Cleared so a second update without a new poll cannot repeat the tap. sawHold_ stays, so a
    // hold carries on.
    z.sawTap_ = false;
  }
}

void TouchController::draw() {
  if (!isActiveAndEnabled()) return;
  // The zones sit upright and untinted whatever the caller's GUI call set before.
  const Color tint = gui::color();
  const GuiMatrix m = gui::matrix();
  gui::setColor(Color(1, 1, 1, 1));
  gui::setMatrix(GuiMatrix{});
  drawZones();
  gui::setColor(tint);
  gui::setMatrix(m);
}

void TouchController::drawZones() {
  // The smaller factor keeps text and outlines within the tighter axis: 1600 by 720 gives 1.5, and
  // a hint size of 19.5 rounded to 20.
  const float s = std::min(float(device::screenWidth()) / 800.0f, float(device::screenHeight()) / 480.0f);
  // An opacity of 0.35 gives 1, which leaves the look's own alphas unchanged. The cap of 2.5 is
  // reached at 0.875.
  const float k = std::clamp(opacity / 0.35f, 0.0f, 2.5f);
  GuiStyle labelStyle;
  labelStyle.font = "DejaVuSans-Bold";
  labelStyle.alignment = TextAnchor::MiddleCenter;
  GuiStyle hint;
  hint.font = "DejaVuSans-Bold";
  hint.fontSize = std::max(10.0f, std::round(13 * s));
  hint.alignment = TextAnchor::UpperLeft;
  const float rim = std::max(1.0f, std::round(s));
  auto faded = [&](Color c, float share) { return Color(c.r, c.g, c.b, std::min(1.0f, c.a * share)); };
  for (int i = 0; i < int(zones.size()); ++i) {
    const TouchZone& z = zones[size_t(i)];
    Rect r = screenRect(i);
    if (r.width <= 0 || r.height <= 0) continue;
    const bool lit = z.held_ || z.tapped_;
    const float kz = z.dimmed ? k * 0.4f : k;
    // Rounded buttons on a dark translucent backing: the fill lights up while held.
    Color fill = faded(lit ? zone_look::kLitFill : zone_look::kIdleFill, kz);
    Color line = faded(lit ? zone_look::kLitLine : zone_look::kIdleLine, kz);
    float radius = std::min(r.width, r.height) * zone_look::kCornerShare;
    gui::drawRoundedRect(r, radius, fill, line);
    // Text keeps at least 0.6 of its alpha so labels stay readable when the zones are set faint;
    // dimmed zones use a fixed 0.35.
    const float textShare = z.dimmed ? 0.35f : std::max(k, 0.6f);
    if (z.icon && z.icon->width > 0 && z.icon->height > 0) {
      float side = std::min(r.width, r.height) * 0.62f;
      float w = side, h = side;
      float aspect = float(z.icon->width) / float(z.icon->height);
      // The icon fits a square of 62% of the zone's shorter side. In a 100 by 50 zone the square
      // is 31, so a 64 by 32 icon is drawn 31 by 15.5.
      if (aspect > 1) h = side / aspect; else w = side * aspect;
      Color keep = gui::color();
      gui::setColor(Color(keep.r, keep.g, keep.b, keep.a * std::min(1.0f, (lit ? 1.0f : 0.8f) * kz)));
      gui::drawTexture({r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h}, z.icon);
      gui::setColor(keep);
    } else if (!z.label.empty()) {
      labelStyle.fontSize = std::max(8.0f, std::round(std::min(r.height * 0.3f, 17 * s)));
      labelStyle.textColor = faded(Color(1, 1, 1, 1), textShare);
      gui::outlinedLabel(r, z.label, labelStyle, faded(zone_look::kTextRim, textShare), rim);
    }
    if (showKeyHints && !z.keys.empty()) {
      hint.textColor = faded(Color(1, 1, 1, 0.9f), textShare);
      float pad = std::max(3.0f, radius * 0.45f);
      gui::outlinedLabel({r.x + pad, r.y + pad * 0.6f, r.width, r.height}, keyName(z.keys.front()), hint,
                         faded(zone_look::kTextRim, textShare), rim);
    }
  }
}

void TouchController::onFrame() {
  if (!selfDriven) return;
  poll();
  update();
}

void TouchController::onGuiPass() {
  if (selfDriven) draw();
}

void TouchController::onDisable() { clearStates(); }

}  // namespace sf
