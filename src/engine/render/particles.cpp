// Particle systems: emission (rate and bursts), simulation, colour and size over life, presets.
#include <algorithm>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/render.h"

namespace sf {

// A burst is written in the short array form, so a count of 36 at time 0 becomes [0, 36].
void Codec<ParticleBurst>::write(const ParticleBurst& v, Json& j, const CodecContext&) { j = {v.time, v.count}; }

// Accepts the two-element array that write produces, or an object. In the object form a missing
// key leaves the value v already had, so {"count": 5} changes the count alone.
void Codec<ParticleBurst>::read(ParticleBurst& v, const Json& j, const CodecContext& ctx) {
  if (j.is_array() && j.size() == 2) {
    Codec<float>::read(v.time, j[0], ctx);
    Codec<int>::read(v.count, j[1], ctx);
  } else if (j.is_object()) {
    if (j.contains("time")) Codec<float>::read(v.time, j["time"], ctx);
    if (j.contains("count")) Codec<int>::read(v.count, j["count"], ctx);
  } else {
    detail::codecFail("[time, count] or {\"time\", \"count\"}", j);
  }
  // Checked after both forms, so neither the array nor the object can bring in a count below zero.
  // Zero is accepted and spawns nothing.
  if (v.count < 0) throw CodecError("a burst count cannot be negative");
}

namespace {

// One setting a preset can fill: its bit in setByData_, and how to copy it.
struct Setting {
  const char* name;
  std::function<void(ParticleSystem&, const ParticleSystem&)> copy;
};

// The name text and the copied member come from the same token, so a setting's data name cannot
// drift from the field it copies.
#define SF_SETTING(member) \
  Setting { #member, [](ParticleSystem& d, const ParticleSystem& s) { d.member = s.member; } }

// An entry's position is its bit number in setByData_: looping is bit 0, rate is bit 2, texture is
// bit 21. Bits are shifted in a 64-bit value, so the list must stay at 64 entries or fewer. A
// field left out of this list is not copied by the loop in applyPreset.
const std::vector<Setting>& settings() {
  static const std::vector<Setting> list = {
      SF_SETTING(looping),      SF_SETTING(duration),   SF_SETTING(rate),          SF_SETTING(bursts),
      SF_SETTING(lifetime),     SF_SETTING(lifetimeVariation), SF_SETTING(speed),  SF_SETTING(speedVariation),
      SF_SETTING(direction),    SF_SETTING(spread),     SF_SETTING(emitRadius),    SF_SETTING(startSize),
      SF_SETTING(endSize),      SF_SETTING(sizeVariation), SF_SETTING(colors),     SF_SETTING(spin),
      SF_SETTING(gravity),      SF_SETTING(drag),       SF_SETTING(worldSpace),    SF_SETTING(additive),
      SF_SETTING(maxParticles), SF_SETTING(texture),    SF_SETTING(playOnCreate),  SF_SETTING(destroyOnEnd),
  };
  return list;
}
#undef SF_SETTING

Color rgba(float r, float g, float b, float a) { return {r, g, b, a}; }

// Fills `p` with the named preset's settings; false when the name is unknown.
bool presetSettings(std::string_view name, ParticleSystem& p) {
  p.texture = assets::findTexture("particle_soft");
  if (name == "smoke") {
    p.rate = 14;
    p.lifetime = 4;
    p.speed = 2.2f;
    p.spread = 14;
    p.emitRadius = 0.4f;
    p.startSize = 1.4f;
    p.endSize = 6;
    // colorOf spaces these evenly over the life: with 4 seconds the four colours fall at 0, 1.33,
    // 2.67 and 4 seconds. Alpha starts and ends at 0, so puffs fade in and out instead of popping.
    p.colors = {rgba(0.2f, 0.2f, 0.2f, 0), rgba(0.18f, 0.18f, 0.18f, 0.8f), rgba(0.3f, 0.3f, 0.3f, 0.5f),
                rgba(0.45f, 0.45f, 0.45f, 0)};
    p.gravity = {0.4f, 0.7f, 0.2f};  // buoyant, drifting a little downwind
    p.drag = 0.5f;
    p.spin = 25;
    p.texture = assets::findTexture("particle_smoke");
  } else if (name == "fire") {
    p.rate = 36;
    p.lifetime = 0.9f;
    p.speed = 2.2f;
    p.spread = 12;
    p.emitRadius = 0.45f;
    p.startSize = 1.5f;
    p.endSize = 0.35f;
    p.colors = {rgba(1, 0.85f, 0.45f, 0), rgba(1, 0.65f, 0.2f, 0.95f), rgba(0.95f, 0.3f, 0.06f, 0.7f),
                rgba(0.3f, 0.08f, 0.02f, 0)};
    p.gravity = {0, 2.5f, 0};
    p.spin = 60;
    p.additive = true;
    p.texture = assets::findTexture("particle_smoke");
  } else if (name == "explosion") {
    p.looping = false;
    p.duration = 0.5f;
    p.rate = 0;
    // With a rate of 0 the bursts are the only source: 36 particles on the first simulated step
    // and 14 more once 0.08 seconds have passed, 50 in all at full quality. Bursts must be listed
    // in time order, as simulate stops at the first one not yet due.
    p.bursts = {{0, 36}, {0.08f, 14}};
    p.lifetime = 1.1f;
    p.speed = 10;
    p.speedVariation = 0.5f;
    p.spread = 180;
    p.emitRadius = 0.8f;
    p.startSize = 2.4f;
    p.endSize = 7;
    p.colors = {rgba(1, 0.95f, 0.75f, 1), rgba(1, 0.62f, 0.18f, 0.95f), rgba(0.55f, 0.22f, 0.06f, 0.6f),
                rgba(0.12f, 0.1f, 0.09f, 0)};
    p.gravity = {0, 2, 0};
    p.drag = 3;
    p.spin = 90;
    p.additive = true;
    p.texture = assets::findTexture("particle_fire");
    p.spriteFrames = 4;  // the fireball breaks up as it burns out
    p.minPixels = 3;
  } else if (name == "explosion_smoke") {
    p.looping = false;
    p.duration = 0.5f;
    p.rate = 0;
    p.bursts = {{0.05f, 24}};
    p.lifetime = 3.2f;
    p.speed = 5;
    p.spread = 180;
    p.emitRadius = 1;
    p.startSize = 3;
    p.endSize = 10;
    p.colors = {rgba(0.15f, 0.13f, 0.12f, 0), rgba(0.12f, 0.11f, 0.1f, 0.85f), rgba(0.3f, 0.29f, 0.28f, 0.4f),
                rgba(0.45f, 0.45f, 0.45f, 0)};
    p.gravity = {0, 1.5f, 0};
    p.drag = 1.6f;
    p.spin = 30;
    p.texture = assets::findTexture("particle_smoke");
  } else if (name == "muzzle_flash") {
    p.looping = false;
    p.duration = 0.08f;
    p.rate = 0;
    p.bursts = {{0, 4}};
    p.lifetime = 0.07f;
    p.lifetimeVariation = 0.3f;
    p.speed = 3;
    p.direction = {0, 0, 1};
    p.spread = 8;
    p.startSize = 1.4f;
    p.endSize = 0.6f;
    p.colors = {rgba(1, 0.95f, 0.7f, 1), rgba(1, 0.6f, 0.2f, 0)};
    p.spin = 0;
    // Local space keeps the flash attached to the emitter, so it moves and turns with it during
    // its short life.
    p.worldSpace = false;
    p.additive = true;
    p.texture = assets::findTexture("particle_flare");
    p.minPixels = 10;  // a flash a chase camera (or a distant gunner's target) still sees
  } else if (name == "water_splash") {
    p.looping = false;
    p.duration = 0.3f;
    p.rate = 0;
    p.bursts = {{0, 45}};
    p.lifetime = 1.3f;
    p.speed = 9;
    p.speedVariation = 0.45f;
    p.spread = 22;
    p.emitRadius = 0.6f;
    p.startSize = 0.7f;
    p.endSize = 2.2f;
    p.colors = {rgba(0.95f, 0.98f, 1, 0.95f), rgba(0.85f, 0.92f, 0.96f, 0.7f), rgba(0.8f, 0.9f, 0.95f, 0)};
    p.gravity = {0, -9.81f, 0};
    p.drag = 0.4f;
    p.spin = 40;
    p.texture = assets::findTexture("particle_smoke");
  } else if (name == "sparks") {
    p.looping = false;
    p.duration = 0.2f;
    p.rate = 0;
    p.bursts = {{0, 24}};
    p.lifetime = 0.7f;
    p.speed = 14;
    p.speedVariation = 0.5f;
    p.spread = 180;
    p.startSize = 0.35f;
    p.endSize = 0.08f;
    p.colors = {rgba(1, 0.95f, 0.7f, 1), rgba(1, 0.55f, 0.15f, 0)};
    p.gravity = {0, -9.81f, 0};
    p.spin = 0;
    p.additive = true;
    p.texture = assets::findTexture("particle_flare");
    p.minPixels = 3;
  } else if (name == "dust") {
    p.rate = 8;
    p.lifetime = 2.5f;
    p.speed = 1;
    p.spread = 70;
    p.emitRadius = 0.8f;
    p.startSize = 1;
    p.endSize = 4;
    p.colors = {rgba(0.8f, 0.7f, 0.5f, 0), rgba(0.78f, 0.68f, 0.5f, 0.5f), rgba(0.8f, 0.72f, 0.55f, 0)};
    p.drag = 0.8f;
    p.texture = assets::findTexture("particle_smoke");
  } else {
    return false;
  }
  return true;
}

// A unit vector inside the cone of half-angle `deg` about `axis`, uniform over the cap.
Vec3 inCone(Random& rng, Vec3 axis, float deg) {
  axis = sf::normalize(axis);
  if (axis == Vec3{0, 0, 0}) axis = kUp;
  float cosMax = std::cos(std::clamp(deg, 0.0f, 180.0f) * kDegToRad);
  // Taking the cosine evenly between cosMax and 1 is what spreads directions evenly over the cap;
  // an even angle would crowd them around the axis. For 90 degrees cosMax is 0, so a draw of 0.25
  // gives c = 0.75 and s = 0.66. At 180 degrees c spans 1 to -1, the full sphere.
  float c = 1 - rng.value() * (1 - cosMax);
  float s = std::sqrt(std::max(0.0f, 1 - c * c));
  float phi = rng.value() * 6.2831853f;
  // The cross product with kUp shrinks towards zero as the axis nears vertical, so a fixed
  // sideways vector is used there.
  Vec3 t = std::abs(axis.y) < 0.99f ? sf::normalize(glm::cross(axis, kUp)) : Vec3{1, 0, 0};
  Vec3 b = glm::cross(axis, t);
  return axis * c + (t * std::cos(phi) + b * std::sin(phi)) * s;
}

}  // namespace

// Returns the setting's index in the list, or -1 for a name that presets do not track.
int particleSettingBit(std::string_view name) {
  const auto& list = settings();
  for (size_t i = 0; i < list.size(); ++i)
    if (name == list[i].name) return int(i);
  return -1;
}

// Settings are first filled into a fresh ParticleSystem, so an unknown name fails before this one
// changes, and settings the preset does not mention return to their defaults. Unless overrideAll
// is set, settings whose bit is on in setByData_ keep their present value.
bool ParticleSystem::applyPreset(std::string_view name, bool overrideAll) {
  ParticleSystem src;
  if (!presetSettings(name, src)) return false;
  preset = std::string(name);
  const auto& list = settings();
  for (size_t i = 0; i < list.size(); ++i)
    if (overrideAll || !(setByData_ & (uint64_t(1) << i))) list[i].copy(*this, src);
  // These two are not in the settings list and have no bit, so they follow the preset even when
  // overrideAll is false.
  minPixels = src.minPixels;
  spriteFrames = src.spriteFrames;
  return true;
}

void ParticleSystem::onCreate() {
  // Seeding happens once, so a second onCreate continues the stream instead of repeating it. The
  // seed mixes the object's path with the game's seed: the same path in a run with the same seed
  // gives the same sequence.
  if (!seeded_) {
    // Each system has its own random stream, so effects never disturb the game's random numbers.
    uint64_t h = 1469598103934665603ull;
    for (char ch : object().path()) h = (h ^ uint8_t(ch)) * 1099511628211ull;
    rng_.setSeed(h ^ (sf::random().seed() * 0x9E3779B97F4A7C15ull));
    seeded_ = true;
  }
  if (!texture) texture = assets::findTexture("particle_soft");
  if (playOnCreate) play();
}

// Does nothing while already playing, which includes the time a one-shot effect waits for its last
// particles to die. Particles left from an earlier run are kept.
void ParticleSystem::play() {
  if (playing_) return;
  playing_ = true;
  time_ = 0;
  emitCarry_ = 0;
  nextBurst_ = 0;
  // Forgetting the last position stops the first particles from being strung out from where the
  // emitter was in an earlier run.
  hasLastPos_ = false;
  finishedOnce_ = false;
}

// Without clearNow the living particles go on ageing and moving in simulate until they die.
void ParticleSystem::stop(bool clearNow) {
  playing_ = false;
  if (clearNow) particles_.clear();
}

namespace {
// Per engine: a low-quality run leaves the next one at the full picture.
RenderQuality& currentQuality() { return engineState<RenderQuality>(); }
// A lower quality makes a share of a burst's particles, never none of one that asked for some.
int burstCount(int n) {
  const float share = currentQuality().particles;
  // A share of 0.5 turns 45 into 23. A count of 1 at a share of 0.3 would round to 0 and is raised
  // to 1, so even a share of 0 leaves one particle. Zero and negative counts pass through, and
  // spawn ignores them.
  return n > 0 && share < 1 ? std::max(1, int(std::lround(float(n) * share))) : n;
}
}  // namespace

void ParticleSystem::emit(int n) { spawn(burstCount(n), 1); }

namespace render {
void setQuality(const RenderQuality& q) {
  RenderQuality& to = currentQuality();
  // The whole struct is copied first, then the ranged values are overwritten with their clamped
  // forms. Only particles may reach 0; the others keep a floor above it.
  to = q;
  to.terrainDetail = std::clamp(q.terrainDetail, 0.05f, 1.0f);
  to.particles = std::clamp(q.particles, 0.0f, 1.0f);
  to.drawDistance = std::clamp(q.drawDistance, 0.05f, 1.0f);
  to.resolution = std::clamp(q.resolution, 0.5f, 1.0f);
}
const RenderQuality& quality() { return currentQuality(); }
}  // namespace render

// Adds up to n particles; those beyond maxParticles are dropped. spreadFrom says where along the
// emitter's last move they begin: with 0 and n = 4 they sit at 0.25, 0.5, 0.75 and 1 of the way,
// while with 1 they all start at the present position.
void ParticleSystem::spawn(int n, float spreadFrom) {
  if (n <= 0) return;
  const Object& o = object();
  Vec3 pos = o.position();
  Quat rot = o.rotation();
  Vec3 from = hasLastPos_ ? lastPos_ : pos;
  for (int k = 0; k < n && int(particles_.size()) < maxParticles; ++k) {
    Particle p;
    // Spread this frame's particles along the emitter's path so fast emitters leave an even trail.
    float f = n > 1 ? spreadFrom + (1 - spreadFrom) * float(k + 1) / float(n) : 1;
    Vec3 offset = emitRadius > 0 ? rng_.insideUnitSphere() * emitRadius : Vec3{0, 0, 0};
    Vec3 dir = inCone(rng_, direction, spread);
    // The draw is mapped to -1..1, so a speed of 10 with a variation of 0.5 gives 5 to 15.
    float spd = speed * (1 + speedVariation * (rng_.value() * 2 - 1));
    if (worldSpace) {
      p.position = from + (pos - from) * f + rot * offset;
      p.velocity = rot * dir * spd;
    } else {
      // Local particles are stored relative to the emitter, so neither its rotation nor its path
      // is applied.
      p.position = offset;
      p.velocity = dir * spd;
    }
    // The floor keeps the lifetime above zero, because colorOf and sizeOf divide by it.
    p.lifetime = std::max(0.01f, lifetime * (1 + lifetimeVariation * (rng_.value() * 2 - 1)));
    p.size = std::max(0.0f, 1 + sizeVariation * (rng_.value() * 2 - 1));
    p.rotation = rng_.value() * 360;
    p.spin = spin * (rng_.value() * 2 - 1);
    p.shade = 0.85f + 0.15f * rng_.value();
    particles_.push_back(p);
  }
}

void ParticleSystem::simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move what is alive.
  Vec3 g = worldSpace ? gravity : inverse(object().rotation()) * gravity;
  // Drag removes a share of the velocity each step: drag 3 over 0.1 seconds keeps 0.7. Over 0.5
  // seconds the sum would be -0.5, and the clamp stops the particle instead of throwing it
  // backwards.
  float keep = std::max(0.0f, 1 - drag * dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, so removal costs the same at any position but order is
      // not kept. The index stays put, because the particle moved here has not been aged yet.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = p.velocity * keep + g * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
  if (playing_) {
    float before = time_;
    time_ += dt;
    bool emitting = looping || before < duration;
    if (emitting && dt > 0) {
      // A one-shot system emits only for the part of the step inside its duration: with 0.05
      // seconds left and a step of 0.1, the span is 0.05.
      float span = looping ? dt : std::min(dt, std::max(0.0f, duration - before));
      float want = rate * currentQuality().particles * span + emitCarry_;
      int n = int(want);
      // The fraction is carried over so low rates still emit. At rate 14 and 60 steps a second
      // each step wants 0.233; the fifth reaches 1.167, spawns one and carries 0.167.
      emitCarry_ = want - float(n);
      spawn(n, 0);
    }
    // Fires the bursts that are due, then wraps a looping system and tries again, so a long step
    // covers several cycles. At time 2.3 with a duration of 1 it wraps twice and ends at 0.3.
    for (;;) {
      while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_ && (looping || bursts[nextBurst_].time <= duration)) {
        spawn(burstCount(bursts[nextBurst_].count), 1);
        ++nextBurst_;
      }
      // The duration must be above zero here, or the subtraction would never bring the time down
      // and the loop would not end.
      if (looping && duration > 0 && time_ >= duration) {
        time_ -= duration;  // the next cycle: bursts fire again
        nextBurst_ = 0;
        continue;
      }
      break;
    }
    // A one-shot effect counts as playing until its last particle has died, and only then can
    // destroyOnEnd take effect below.
    if (!looping && time_ >= duration && particles_.empty()) playing_ = false;
  }
  // Stored after spawning, so the next step's trail starts where this one ended.
  lastPos_ = object().position();
  hasLastPos_ = true;
  // The test on time_ spares a system that has not been played yet, and finishedOnce_ keeps
  // destroy from being asked for twice.
  if (!playing_ && particles_.empty() && !looping && destroyOnEnd && !finishedOnce_ && time_ > 0) {
    finishedOnce_ = true;
    destroy(&object());
  }
}

void ParticleSystem::onLateFrame() { simulate(time::delta()); }

Color ParticleSystem::colorOf(const Particle& p) const {
  if (colors.empty()) return {1, 1, 1, 1};
  if (colors.size() == 1) return colors[0];
  // With four colours at half life t is 1.5, giving an even blend of colours 1 and 2. At the end
  // of life t is 3, and the cap on i picks the last pair with a full blend instead of reading past
  // the list.
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f) * float(colors.size() - 1);
  size_t i = std::min(size_t(t), colors.size() - 2);
  return lerp(colors[i], colors[i + 1], t - float(i));
}

float ParticleSystem::sizeOf(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  // Halfway through its life a smoke puff going from 1.4 to 6 measures 3.7, times the factor drawn
  // for it in spawn.
  return (startSize + (endSize - startSize) * t) * p.size;
}

}  // namespace sf
