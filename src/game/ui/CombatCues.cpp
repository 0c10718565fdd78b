#include "game/ui/CombatCues.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "game/player/Indicator.h"
#include "game/player/MoverGuideMissile.h"
#include "game/player/PlayerControl.h"
#include "game/player/WeaponLauncher.h"
#include "game/state/GlobalEngine.h"
#include "game/state/TvGamePlayManager.h"
#include "game/settings/GameSettings.h"
#include "game/ui/RadarSystem.h"
#include "platform/assets.h"
#include "platform/device.h"
#include "platform/render.h"

using namespace sf;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kEdgeMargin = 34;         // pixels between an arrow and the screen's edge
const Color kEnemyRed{1, 0.28f, 0.22f, 0.92f};
const Color kWarnOrange{1, 0.6f, 0.1f, 1};

// A tone made here: a sine at `hz` with soft ends; `seconds` long (a loop when `loop`). At 44.1 kHz
// and with a running phase, so neither the resampler nor the warble's pitch steps add a hiss.
AudioClip tone(const char* name, float hz, float seconds, bool pulse) {
  if (AudioClip c = audio::findClip(name)) return c;
  auto c = std::make_shared<ClipData>();
  c->name = name;
  c->sampleRate = 44100;
  const int n = int(seconds * float(c->sampleRate));
  c->samples.resize(size_t(n));
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / float(c->sampleRate);
    const float edge = std::min({1.0f, t / 0.004f, (seconds - t) / 0.004f});
    // The warning warbles between two pitches, as a threat tone should.
    const float f = pulse ? hz * (std::fmod(t, 0.25f) < 0.125f ? 1.0f : 1.25f) : hz;
    c->samples[size_t(i)] = int16_t(std::lround(std::sin(phase) * edge * 0.45f * 32767));
    phase = std::fmod(phase + 2 * double(kPi) * f / c->sampleRate, 2 * double(kPi));
  }
  audio::addClip(c);
  return c;
}

// The lock chirp: 40 ms gliding up from 1.7 to 2.3 kHz, a soft overtone, smooth ends.
AudioClip chirp(const char* name) {
  if (AudioClip c = audio::findClip(name)) return c;
  auto c = std::make_shared<ClipData>();
  c->name = name;
  c->sampleRate = 44100;
  constexpr float kLength = 0.04f;
  const int n = int(kLength * float(c->sampleRate));
  c->samples.resize(size_t(n));
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / float(c->sampleRate), u = t / kLength;
    const float env = std::sin(kPi * u) * std::sin(kPi * u);
    c->samples[size_t(i)] = int16_t(std::lround((std::sin(phase) + 0.2 * std::sin(2 * phase)) * env * 0.5f * 32767));
    phase += 2 * double(kPi) * (1700.0 + 600.0 * u) / c->sampleRate;
  }
  audio::addClip(c);
  return c;
}

// The kill chime: two quick rising notes with a bright overtone over a short low thump, so it
// reads as a confirmation through gunfire and explosions.
AudioClip chime(const char* name) {
  if (AudioClip c = audio::findClip(name)) return c;
  auto c = std::make_shared<ClipData>();
  c->name = name;
  c->sampleRate = 22050;
  constexpr float kLength = 0.34f;
  const int n = int(kLength * float(c->sampleRate));
  c->samples.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / float(c->sampleRate);
    float v = 0;
    // Notes at 0 and 0.08 s, a fifth apart, each decaying quickly.
    for (const auto& [at, hz] : {std::pair{0.0f, 784.0f}, std::pair{0.08f, 1175.0f}}) {
      const float u = t - at;
      if (u < 0) continue;
      const float env = std::min(1.0f, u / 0.003f) * std::exp(-u * 11);
      v += env * (std::sin(2 * kPi * hz * u) + 0.3f * std::sin(2 * kPi * 2 * hz * u));
    }
    v += std::exp(-t * 30) * std::sin(2 * kPi * 90 * t) * 0.6f;
    const float fade = std::min(1.0f, (kLength - t) / 0.01f);
    c->samples[size_t(i)] = int16_t(std::clamp(v * 0.32f * fade, -1.0f, 1.0f) * 32767);
  }
  audio::addClip(c);
  return c;
}

float cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

Texture texture(const char* name, int w, int h, const std::function<float(float, float)>& alpha) {
  if (Texture t = assets::findTexture(name)) return t;
  auto im = std::make_shared<Image>();
  im->name = name;
  im->width = w;
  im->height = h;
  im->repeat = false;
  im->rgba.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &im->rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = uint8_t(std::clamp(alpha(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f) * 255);
    }
  assets::addTexture(im);
  return im;
}

// A chevron pointing up, white (tinted when drawn), with a dark rim.
Texture arrowTexture() {
  return texture("cue_arrow", 40, 40, [](float x, float y) {
    // Distance to a filled triangle with its tip at the top centre.
    const float tipY = 4, baseY = 34, halfW = 16;
    const float t = std::clamp((y - tipY) / (baseY - tipY), 0.0f, 1.0f);
    const float dx = std::abs(x - 20) - halfW * t;
    const float d = std::max({dx * 0.85f, tipY - y, y - baseY});
    return cover(d);
  });
}

// An arc hugging the crosshair, its middle at the top: turned toward where a hit came from.
Texture hitTexture() {
  // Only the arc's own box of the 160 x 160 square about the crosshair (from 24, 4): the rest was
  // clear, and blending clear pixels costs a software rasteriser as much as drawn ones.
  return texture("cue_hit", 112, 40, [](float x, float y) {
    const float dx = x + 24 - 80, dy = y + 4 - 80, r = std::hypot(dx, dy);
    const float ang = std::abs(std::atan2(dx, -dy));  // 0 straight up
    const float ring = std::abs(r - 66) - 6;
    const float spread = (ang - 0.42f) * r;
    return cover(std::max(ring, spread)) * std::clamp(1.2f - ang * 1.6f, 0.0f, 1.0f);
  });
}

// Four short diagonal strokes about the crosshair: the kill confirmation.
Texture killMarkTexture() {
  return texture("cue_kill_mark", 48, 48, [](float x, float y) {
    const float dx = std::abs(x - 24), dy = std::abs(y - 24);
    const float along = (dx + dy) * 0.7071f, across = std::abs(dx - dy) * 0.7071f;
    return cover(std::max({across - 1.6f, 12 - along, along - 22}));
  });
}

Object* topEnemy(Object* o) {
  // Colliders and parts inside an enemy may carry its tag too: count the outermost.
  for (Object* p = o->parent(); p; p = p->parent())
    if (p->tag() == "Enemy" || p->tag() == "AirEnemy") o = p;
  return o;
}

}  // namespace

void CombatCues::onCreate() {
  auto make = [this](const AudioClip& clip, bool loop) {
    auto* s = object().addComponent<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    s->spatial = false;
    s->playOnCreate = false;
    s->volume = 0.6f;
    return s;
  };
  lockSource_ = make(chirp("cue_lock_chirp"), false);
  warnSource_ = make(tone("cue_missile_warning", 880, 1.0f, true), true);
  killSource_ = make(chime("cue_kill"), false);
  arrowTexture();
  hitTexture();
  killMarkTexture();
}

void CombatCues::PlayerHitFrom(Vec3 from) {
  hitAt_ = time::now();
  hitFrom_ = from;
}

bool CombatCues::missileWarning() const { return warning_ && settings::current().missileWarning; }

bool CombatCues::hitMarkerShown() const {
  return settings::current().hitMarker && time::now() - hitAt_ < kHitMarkerSeconds;
}

bool CombatCues::killBannerShown() const { return time::now() - killAt_ < kKillBannerSeconds; }

bool CombatCues::lockTonePlaying() const { return chirpInterval_ > 0; }

bool CombatCues::warningTonePlaying() const {
  const AudioSource* s = warnSource_.get();
  return s && s->isPlaying() && !s->isPaused();
}

void CombatCues::updateLock(Object* player) {
  lock_ = Lock::None;
  chirpInterval_ = 0;
  auto* pc = player ? player->getComponent<PlayerControl>() : nullptr;
  WeaponLauncher* gm = pc ? pc->gm_WeaponLauncher.get() : nullptr;
  if (!gm) return;
  if (gm->Target) lock_ = Lock::Locked;
  else if (gm->hasLockCandidate()) lock_ = Lock::Locking;
  const double now = time::now();
  if (lock_ == Lock::None) {
    lockingSince_ = -1;
    launched_ = false;
  } else if (lockingSince_ < 0) {
    lockingSince_ = now;
  }
  // A shot on a lock is the launch: silence while the missile is on its way (the launcher's reload
  // may break and remake the lock meanwhile), until the lock is lost or moves to another target.
  if (lockedOn_ && gm->lastShotTime() > lastShot_ && lastShot_ >= 0) {
    launched_ = true;
    launchedAt_ = lockedOn_;
    launchTime_ = now;
  }
  lastShot_ = gm->lastShotTime();
  lockedOn_ = gm->Target;  // the launcher may drop the lock in the frame it fires (its reload)
  if (launched_) {
    Object* t = gm->Target.get();
    if (!launchedAt_ || (t && t != launchedAt_.get()) || now - launchTime_ > kSilentAfterLaunch) {
      launched_ = false;
      lockingSince_ = now;
    }
  }
  // The chirps quicken as the seeker's lock time runs out, and run quickest once it holds.
  if (launched_) return;
  if (lock_ == Lock::Locked) chirpInterval_ = kChirpLocked;
  else if (lock_ == Lock::Locking) {
    const double firm = std::clamp((now - lockingSince_) / std::max(0.1, double(gm->TimeToLock)), 0.0, 1.0);
    chirpInterval_ = kChirpSlowest + (kChirpFastest - kChirpSlowest) * firm;
  }
}

void CombatCues::updateWarning(Object* player) {
  warning_ = false;
  if (!player) return;
  float nearest = 1e30f;
  findAllOfType(missiles_);
  for (MoverGuideMissile* m : missiles_) {
    if (!m->isActiveAndEnabled() || m->Target.get() != player) continue;
    const float d = distance(m->object().position(), player->position());
    if (d < nearest) {
      nearest = d;
      warnFrom_ = m->object().position();
      warning_ = true;
    }
  }
}

bool CombatCues::edgePoint(Vec3 world, Vec2& at, float& degrees) const {
  auto sp = gui::worldToScreen(world);
  if (!sp) return false;
  const float w = float(device::screenWidth()), h = float(device::screenHeight());
  Vec2 p{sp->x, h - sp->y};  // GUI pixels
  const bool behind = sp->z <= 0;
  if (!behind && p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h) return false;  // on screen
  Vec2 c{w / 2, h / 2};
  Vec2 d = p - c;
  if (behind) d = Vec2{-d.x, -d.y};  // a point behind projects mirrored through the centre
  if (std::abs(d.x) < 1e-3f && std::abs(d.y) < 1e-3f) d = {0, 1};  // straight behind: point down
  const float sx = std::abs(d.x) > 1e-6f ? (w / 2 - kEdgeMargin) / std::abs(d.x) : 1e30f;
  const float sy = std::abs(d.y) > 1e-6f ? (h / 2 - kEdgeMargin) / std::abs(d.y) : 1e30f;
  at = c + d * std::min(sx, sy);
  degrees = std::atan2(d.x, -d.y) * 180 / kPi;
  return true;
}

float CombatCues::drawScale() { return std::max(0.6f, gui::layoutScale()) * settings::hudFactor(); }

namespace {
constexpr float kArrowSize = 30;  // design pixels: the chevron's square
constexpr float kLabelFont = 11;  // design pixels
constexpr float kLabelIn = 26;    // design pixels from the arrow's point to its label's middle

GuiStyle labelStyle(float scale) {
  GuiStyle st;
  st.fontSize = kLabelFont * scale;
  st.alignment = TextAnchor::MiddleCenter;
  st.font = "DejaVuSans-Bold";
  return st;
}

std::string labelText(float metres) { return std::to_string(int(metres)) + " m"; }

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rect grown(const Rect& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

Rect bounds(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.width, b.x + b.width) - x0, std::max(a.y + a.height, b.y + b.height) - y0};
}
}  // namespace

void CombatCues::layOut(Arrow& a) const {
  const float scale = drawScale(), size = kArrowSize * scale;
  a.box = {a.at.x - size / 2, a.at.y - size / 2, size, size};
  // The distance just inside the arrow, toward the centre of the screen.
  const float rad = a.degrees * kPi / 180;
  const Vec2 in{a.at.x - std::sin(rad) * kLabelIn * scale, a.at.y + std::cos(rad) * kLabelIn * scale};
  Vec2 text = gui::textSize(labelText(a.distance), labelStyle(scale));
  if (text.x <= 0) text = {float(labelText(a.distance).size()) * 0.62f * kLabelFont * scale, 1.2f * kLabelFont * scale};
  // The outline adds a pixel about the glyphs.
  a.label = {in.x - text.x / 2 - 1, in.y - text.y / 2 - 1, text.x + 2, text.y + 2};
}

void CombatCues::gatherBlocked() {
  blocked_.clear();
  const float w = float(device::screenWidth()), h = float(device::screenHeight());
  const float air = 4 * drawScale();
  auto add = [&](Rect r) { blocked_.push_back(grown(r, air)); };
  findAllOfType(widgets_);
  for (UiElement* e : widgets_) {
    if (!e->isActiveAndEnabled()) continue;
    const Rect r = e->screenRect();
    // Screen-wide layers (the damage flash, panels' shades) are not widgets an arrow could hide.
    if (r.width * r.height > 0.2f * w * h) continue;
    if (auto* t = dynamic_cast<UiText*>(e); t && (t->text.empty() || t->color.a <= 0)) continue;
    if (auto* i = dynamic_cast<UiImage*>(e); i && i->color.a <= 0) continue;
    add(r);
  }
  // The old-style icons (pause, exit) are laid out with the origin at the bottom.
  findAllOfType(icons_);
  for (ScreenTexture* t : icons_) {
    if (!t->isActiveAndEnabled() || !t->texture || t->color.a <= 0) continue;
    const Rect r = t->screenRect();
    if (r.width * r.height > 0.2f * w * h) continue;
    add({r.x, h - r.y - r.height, r.width, r.height});
  }
  findAllOfType(radars_);
  for (RadarSystem* r : radars_)
    if (r->isActiveAndEnabled() && r->Show) add(r->screenRect());
}

bool CombatCues::clearOfHud(Arrow& a) const {
  const float w = float(device::screenWidth()), h = float(device::screenHeight());
  // On the left or right edge an arrow slides up or down; on the top or bottom, sideways.
  const bool side = a.at.x <= kEdgeMargin + 0.5f || a.at.x >= w - kEdgeMargin - 0.5f;
  const float lo = kEdgeMargin, hi = (side ? h : w) - kEdgeMargin;
  const Vec2 start = a.at;
  const float v = side ? a.at.y : a.at.x;
  // The arrow and its label as one footprint, measured from the point along the edge.
  layOut(a);
  const Rect foot = bounds(a.box, a.label);
  const float footLo = (side ? foot.y : foot.x) - v, footHi = (side ? foot.y + foot.height : foot.x + foot.width) - v;
  auto at = [&](float t) {
    const Vec2 d = side ? Vec2{0, t - v} : Vec2{t - v, 0};
    return Rect{foot.x + d.x, foot.y + d.y, foot.width, foot.height};
  };
  auto free = [&](float t) {
    if (t < lo || t > hi) return false;
    const Rect f = at(t);
    return std::none_of(blocked_.begin(), blocked_.end(), [&](const Rect& r) { return overlap(f, r); });
  };
  float best = v;
  bool found = free(v);
  if (!found) {
    // The nearest free place along the edge: the footprint just past either end of each blocked
    // rectangle is a candidate.
    float bestGap = 1e30f;
    for (const Rect& r : blocked_) {
      const float rLo = side ? r.y : r.x, rHi = side ? r.y + r.height : r.x + r.width;
      for (float t : {rLo - footHi - 0.5f, rHi - footLo + 0.5f})
        if (std::abs(t - v) < bestGap && free(t)) {
          bestGap = std::abs(t - v);
          best = t;
          found = true;
        }
    }
  }
  a.at = side ? Vec2{start.x, best} : Vec2{best, start.y};
  layOut(a);
  return found;
}

void CombatCues::updateKills() {
  const TvGamePlayManager* m = TvGamePlayManager::find();
  const int kills = m ? m->kills() : 0;
  if (seenKills_ < 0 || kills < seenKills_) seenKills_ = kills;  // first look, or a new manager
  if (kills == seenKills_) return;
  streak_ = killBannerShown() ? streak_ + (kills - seenKills_) : kills - seenKills_;
  seenKills_ = kills;
  killAt_ = time::now();
  // The sound switch is honoured here: this source is not placed in the world, so moving the
  // listener away, as the switch does, would not silence it.
  if (AudioSource* s = killSource_.get(); s && GlobalEngine::soundEnable && time::scale() > 0) {
    s->playOneShot(s->clip);
    ++chimes_;
  }
}

void CombatCues::updateArrows(Object* player) {
  arrows_.clear();
  if (!player || !Camera::main()) return;
  const TvGamePlayManager* m = TvGamePlayManager::find();
  enemies_.clear();
  for (const char* tag : {"Enemy", "AirEnemy"}) {
    findAllWithTag(tag, tagged_);
    for (Object* o : tagged_) {
      Object* e = topEnemy(o);
      if (!e->activeInHierarchy() || std::find(enemies_.begin(), enemies_.end(), e) != enemies_.end()) continue;
      // A wreck still burning is no longer an enemy to fly to.
      if (m && m->isDying(e)) continue;
      enemies_.push_back(e);
    }
  }
  // With the last few left each of them keeps its arrow, however far: none may be lost.
  const bool last = m && m->lastEnemies();
  byDistance_.clear();
  for (Object* e : enemies_) byDistance_.emplace_back(distance(e->position(), player->position()), e);
  std::sort(byDistance_.begin(), byDistance_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  gatherBlocked();
  for (const auto& [d, e] : byDistance_) {
    if (!last && (int(arrows_.size()) >= kMaxArrows || d > kArrowRange)) break;
    Arrow a{};
    a.distance = d;
    if (!edgePoint(e->position(), a.at, a.degrees)) continue;
    // With no room left on its edge an arrow would sit on another or on the HUD: one of the last
    // enemies keeps it there all the same (none may be lost), any other goes without.
    if (!clearOfHud(a) && !last) continue;
    arrows_.push_back(a);
    // The next arrows keep clear of this one and its label.
    blocked_.push_back(grown(a.box, 2 * drawScale()));
    blocked_.push_back(grown(a.label, 2 * drawScale()));
  }
}

void CombatCues::onFrame() {
  const GameSettings& s = settings::current();
  Object* player = findObject("Player");
  const bool running = time::scale() > 0;
  updateLock(player);
  updateWarning(player);
  updateKills();
  if (s.enemyArrows) updateArrows(player);
  else arrows_.clear();
  if (hitMarkerShown() && player) {
    // Bearing seen from above, clockwise from the nose.
    Vec3 to = hitFrom_ - player->position();
    Vec3 f = player->forward(), r = player->right();
    hitBearing_ = std::atan2(dot(to, r), dot(to, f)) * 180 / kPi;
  }

  // A chirp per interval, the interval shortening as the lock firms; silence behind a stopped clock.
  if (AudioSource* src = lockSource_.get()) {
    const bool chirping = s.lockTone && running && chirpInterval_ > 0;
    if (!chirping) nextChirp_ = 0;
    else if (time::now() >= nextChirp_) {
      src->playOneShot(src->clip);
      ++chirps_;
      nextChirp_ = time::now() + chirpInterval_;
    } else {
      nextChirp_ = std::min(nextChirp_, time::now() + chirpInterval_);  // a firmer lock does not wait out a slow gap
    }
  }
  const bool warn = missileWarning() && running;
  if (AudioSource* src = warnSource_.get()) {
    if (warn && !src->isPlaying()) src->play();
    if (!warn && src->isPlaying()) src->stop();
  }
}

void CombatCues::onDisable() {
  if (AudioSource* s = lockSource_.get()) s->stop();
  nextChirp_ = 0;
  if (AudioSource* s = warnSource_.get()) s->stop();
}

void CombatCues::onGuiPass() {
  // Behind a panel (the clock stopped) the cues would cover its buttons.
  if (time::scale() <= 0) return;
  const float w = float(device::screenWidth()), h = float(device::screenHeight());
  const float scale = drawScale();
  const Texture arrow = assets::findTexture("cue_arrow");
  auto drawArrow = [&](Vec2 at, float degrees, Color c, float size) {
    if (!arrow) return;
    const GuiMatrix m = gui::matrix();
    gui::rotateAroundPivot(degrees, at);
    gui::setColor(c);
    gui::drawTexture({at.x - size / 2, at.y - size / 2, size, size}, arrow);
    gui::setMatrix(m);
  };
  const GuiStyle small = labelStyle(scale);
  for (const Arrow& a : arrows_) {
    drawArrow(a.at, a.degrees, kEnemyRed, kArrowSize * scale);
    gui::setColor({1, 1, 1, 1});
    gui::outlinedLabel(a.label, labelText(a.distance), small, {0, 0, 0, 0.8f});
  }
  const double now = time::realNow();
  if (missileWarning()) {
    const bool on = std::fmod(now, 0.5) < 0.32;
    GuiStyle big;
    big.fontSize = 18 * scale;
    big.alignment = TextAnchor::MiddleCenter;
    big.font = "DejaVuSans-Bold";
    big.textColor = kWarnOrange;
    if (on) gui::outlinedLabel({w / 2 - 120, h * 0.22f, 240, 26}, "MISSILE", big, {0, 0, 0, 0.85f}, 1.5f);
    Vec2 at;
    float deg;
    if (edgePoint(warnFrom_, at, deg)) drawArrow(at, deg, on ? kWarnOrange : Color{1, 0.85f, 0.3f, 0.8f}, 40 * scale);
  }
  if (killBannerShown()) {
    const float age = float(time::now() - killAt_);
    // In with a quick pop, out with a fade over the last half second.
    const float alpha = std::clamp((kKillBannerSeconds - age) / 0.5f, 0.0f, 1.0f);
    const float pop = 1 + 0.35f * std::clamp(1 - age / 0.15f, 0.0f, 1.0f);
    // About the crosshair, where the player was looking when the enemy fell.
    Vec2 c{w / 2, h / 2};
    if (Object* p = findObject("Player"))
      if (auto* ind = p->getComponent<Indicator>(); ind && (ind->focus.x > 0 || ind->focus.y > 0))
        c = {ind->focus.x, h - ind->focus.y};
    if (const Texture mark = assets::findTexture("cue_kill_mark"); mark && age < 0.6f) {
      const float size = 64 * scale * pop;
      gui::setColor({1, 0.82f, 0.3f, std::clamp(1 - age / 0.6f, 0.0f, 1.0f)});
      gui::drawTexture({c.x - size / 2, c.y - size / 2, size, size}, mark);
    }
    GuiStyle banner;
    banner.fontSize = 20 * scale * pop;
    banner.alignment = TextAnchor::MiddleCenter;
    banner.font = "DejaVuSans-Bold";
    banner.textColor = {1, 0.82f, 0.3f, alpha};
    const std::string text = streak_ > 1 ? "DESTROYED x" + std::to_string(streak_) : "DESTROYED";
    gui::setColor({1, 1, 1, 1});
    gui::outlinedLabel({c.x - 150, c.y + 44 * scale, 300, 30 * scale}, text, banner, {0, 0, 0, 0.85f * alpha}, 1.5f);
  }
  if (hitMarkerShown()) {
    const Texture hit = assets::findTexture("cue_hit");
    const float age = float(time::now() - hitAt_);
    const float alpha = std::clamp(1 - age / kHitMarkerSeconds, 0.0f, 1.0f);
    if (hit) {
      const float size = 160 * scale;
      const Vec2 c{w / 2, h / 2};
      const GuiMatrix m = gui::matrix();
      gui::rotateAroundPivot(hitBearing_, c);
      gui::setColor({1, 0.2f, 0.15f, 0.85f * alpha});
      gui::drawTexture({c.x - size * 56 / 160, c.y - size * 76 / 160, size * 112 / 160, size * 40 / 160}, hit);
      gui::setMatrix(m);
    }
  }
  gui::setColor({1, 1, 1, 1});
}
