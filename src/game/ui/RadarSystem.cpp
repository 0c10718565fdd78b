#include "game/ui/RadarSystem.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "game/state/TvGamePlayManager.h"
#include "game/settings/GameSettings.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/gui.h"

using namespace sf;

namespace {
constexpr const char* kAlignments[] = {"None", "LeftTop", "RightTop", "LeftBot", "RightBot", "MiddleTop", "MiddleBot"};
constexpr int kAlignmentCount = int(std::size(kAlignments));
}  // namespace

void Codec<AlignmentRadar>::read(AlignmentRadar& v, const Json& j, const CodecContext&) {
  if (j.is_number_integer()) {
    int i = j.get<int>();
    if (i < 0 || i >= kAlignmentCount) throw CodecError("radar alignment index out of range: " + j.dump());
    v = AlignmentRadar(i);
    return;
  }
  if (!j.is_string()) detail::codecFail("a radar alignment", j);
  for (int i = 0; i < kAlignmentCount; ++i)
    if (j.get<std::string>() == kAlignments[i]) {
      v = AlignmentRadar(i);
      return;
    }
  throw CodecError("unknown radar alignment '" + j.get<std::string>() +
                   "' (one of None, LeftTop, RightTop, LeftBot, RightBot, MiddleTop, MiddleBot)");
}

void Codec<AlignmentRadar>::write(AlignmentRadar v, Json& j, const CodecContext&) {
  int i = int(v);
  if (i >= 0 && i < kAlignmentCount) j = kAlignments[i];
  else j = i;
}

void RadarSystem::onCreate() {
  designSize_ = Size;
  designOffset_ = PositionOffset;
  if (!Player) Player = &object();
  if (Scale <= 0) Scale = 1;
  layout(device::screenWidth(), device::screenHeight());
}

void RadarSystem::layout(int W, int H) {
  laidOutW_ = W;
  laidOutH_ = H;
  laidOutHud_ = settings::hudFactor();
  // As every widget: the smaller of the two screen factors, so a wide, low window gets a square
  // that leaves room below it (the climb button) rather than one sized by the width. The blips and
  // the centre image grow with it, so a larger radar looks the same.
  zoom = std::min(float(W) / 800.0f, float(H) / 480.0f) * laidOutHud_;
  if (!Navtexture.empty() && Navtexture[0]) {
    ringGUIWidth = float(Navtexture[0]->width) * zoom;
    ringGUIHeight = float(Navtexture[0]->height) * zoom;
  }
  Size = designSize_ * zoom;
  PositionOffset = designOffset_ * zoom;

  const float w = float(W), h = float(H), halfW = float(W / 2);
  Vec2 p;
  switch (PositionAlignment) {
    case AlignmentRadar::None: p = PositionOffset; break;
    case AlignmentRadar::LeftTop: p = Vec2(0, 0) + PositionOffset; break;
    case AlignmentRadar::RightTop: p = Vec2(w - Size, 0) + PositionOffset; break;
    case AlignmentRadar::LeftBot: p = Vec2(0, h - Size) + PositionOffset; break;
    case AlignmentRadar::RightBot: p = Vec2(w - Size, h - Size) + PositionOffset; break;
    case AlignmentRadar::MiddleTop: p = Vec2(halfW - Size / 2, Size) + PositionOffset; break;
    case AlignmentRadar::MiddleBot: p = Vec2(halfW - Size / 2, h - Size) + PositionOffset; break;
    default: p = inposition; break;
  }
  // p is already in screen pixels (the screen size and the scaled offset went into it); scaling it
  // again by the screen's ratio to 800 x 480 would push a right or bottom radar off the screen.
  inposition = p;
}

Vec2 RadarSystem::ConvertToNavPosition(Vec3 pos) const {
  Object* player = Player.get();
  if (!player) return {0, 0};
  Vec3 q = player->position();
  const float half = Size * Scale * 0.5f;
  return {inposition.x + ((pos.x - q.x) + half) / Scale, inposition.y + (half - (pos.z - q.z)) / Scale};
}

void RadarSystem::DrawNav(const std::vector<Object*>& enemyLists) {
  Object* player = Player.get();
  if (!player || Navtexture.empty() || !Navtexture[0]) return;
  const Vec3 q = player->position();
  const Vec2 c = inposition + Vec2(Size / 2, Size / 2);
  const float s = Scale < 1 ? 2 : Scale;
  const float w = ringGUIWidth / s, h = ringGUIHeight / s;
  const TvGamePlayManager* m = TvGamePlayManager::find();
  const Color tint = gui::color();
  for (Object* o : enemyLists) {
    if (!o) continue;
    if (m && m->isDying(o)) continue;  // a wreck is no longer one of the last enemies
    Vec3 pos = o->position();
    Vec2 b = ConvertToNavPosition(pos);
    // Blips that would cross the rim of the round radar are left out, unless this is one of the
    // last enemies: then it sits just inside the rim, toward where it is, brighter and blinking.
    const bool inRange = distance(q, pos) <= Distance * Scale && glm::length(b - c) + ringGUIWidth / 2 < Size / 2;
    if (!inRange && !pinFar_) continue;
    if (!inRange) {
      const Vec2 d = b - c;
      const float len = glm::length(d);
      const float r = std::max(0.0f, Size / 2 - ringGUIWidth / 2 - 1);
      b = len > 1e-4f ? c + d * (r / len) : c + Vec2(0, -r);
      const bool on = std::fmod(time::realNow(), 0.8) < 0.55;
      gui::setColor(Color(tint.r, tint.g, tint.b, std::min(1.0f, tint.a * (on ? 2.0f : 1.2f))));
      gui::drawTexture({b.x - w * 0.65f, b.y - h * 0.65f, w * 1.3f, h * 1.3f}, Navtexture[0]);
      gui::setColor(tint);
    } else {
      gui::drawTexture({b.x - w / 2, b.y - h / 2, w, h}, Navtexture[0]);
    }
    marks_.push_back({b, !inRange});
  }
}

void RadarSystem::keepAbove() {
  // The button shows and hides as touch controls come and go: measured each pass, from the size
  // the window and the HUD size give.
  const float full = designSize_ * zoom;
  float size = full;
  if (!lookedForKeepAbove_ && !KeepAbove.empty()) {
    keepAbove_ = sf::findObject(KeepAbove);
    lookedForKeepAbove_ = bool(keepAbove_);  // a scene still coming together may make it later
  }
  Object* below = keepAbove_.get();
  const UiElement* widget = below && below->activeInHierarchy() ? below->getComponent<UiImage>() : nullptr;
  if (widget && widget->enabled()) {
    const Rect r = widget->screenRect();
    const float s = std::min(float(laidOutW_) / 800.0f, float(laidOutH_) / 480.0f);
    const bool sameColumn = r.x < inposition.x + full && inposition.x < r.x + r.width;
    const float room = r.y - 6 * s - inposition.y;
    // Never under the medium size: there the layout leaves the room already.
    if (sameColumn && r.y > inposition.y && room < full) size = std::max(room, std::min(full, designSize_ * s));
  }
  if (size == Size) return;
  Size = size;
  const float z = zoom * size / full;
  if (!Navtexture.empty() && Navtexture[0]) {
    ringGUIWidth = float(Navtexture[0]->width) * z;
    ringGUIHeight = float(Navtexture[0]->height) * z;
  }
}

void RadarSystem::onGuiPass() {
  if (!Show) return;
  // A window resized or turned full screen gets the layout this size would have had from the start.
  if (device::screenWidth() != laidOutW_ || device::screenHeight() != laidOutH_ || settings::hudFactor() != laidOutHud_)
    layout(device::screenWidth(), device::screenHeight());
  keepAbove();
  const GuiMatrix savedMatrix = gui::matrix();
  const Color savedColor = gui::color();
  const Vec2 c = inposition + Vec2(Size / 2, Size / 2);
  Object* player = Player.get();
  const float yaw = player ? player->eulerAngles().y : 0.0f;

  marks_.clear();
  const TvGamePlayManager* manager = TvGamePlayManager::find();
  pinFar_ = manager && manager->lastEnemies();
  gui::setColor(Color(ColorMult.r, ColorMult.g, ColorMult.b, Alpha));
  if (MapRotation) gui::rotateAroundPivot(-yaw, c);
  for (const std::string& tag : EnemyTag) {
    findAllWithTag(tag, tagged_);
    DrawNav(tagged_);
  }
  if (NavBG) gui::drawTexture({inposition.x, inposition.y, Size, Size}, NavBG);
  gui::rotateAroundPivot(yaw, c);
  if (NavCompass) {
    const float w = float(NavCompass->width) * zoom, h = float(NavCompass->height) * zoom;
    gui::drawTexture({c.x - w / 2, c.y - h / 2, w, h}, NavCompass);
  }
  // Whatever draws after the radar in this pass starts upright and untinted.
  gui::setMatrix(savedMatrix);
  gui::setColor(savedColor);
}
