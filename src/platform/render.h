// What game code sees of rendering: cameras, mesh renderers and their materials, lights, the scene's
// sky and fog, terrain, water, particle systems, keyframed animation and debug drawing.
// Everything here runs on the CPU and works headless; the video backend only reads it to draw.
//
// Sections:  [Screen]  [Material]  [Camera]  [MeshRenderer]  [Light]  [Environment]  [Terrain]
//            [Water]  [ParticleSystem]  [Animation]  [Spinner]  [GroundSnap]  [Debug]  [Registration]
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/codec.h"
#include "platform/heightfield.h"
#include "platform/math.h"
#include "platform/mesh.h"
#include "platform/object.h"
#include "platform/random.h"

namespace sf {

class TypeRegistry;

namespace detail {
/// Common base of the components the renderer gathers in one pass over the scene each frame.
class RenderItem : public Component {
 public:
  enum Kind { kCamera, kMeshRenderer, kLight, kEnvironment, kTerrain, kWater, kParticles };
  virtual Kind renderKind() const = 0;
};
}  // namespace detail

//------------------------------------------------------------------------------------------------
// [Material] Surface look. Renderers share a material until one asks for its own copy.
//------------------------------------------------------------------------------------------------
struct Material {
  std::string name;
  Color color{1, 1, 1, 1};      // multiplies the texture (and the mesh's vertex colours)
  Texture texture;              // main texture; null: plain colour
  Vec2 tiling{1, 1};            // texture repeats per UV unit
  Color emissive{0, 0, 0, 1};   // added after lighting (rgb); glows through fog a little
  bool transparent = false;     // alpha blended, drawn after the opaque scene, no depth write
  bool additive = false;        // with transparent: added to what is behind (glows, rotor discs)
  bool unlit = false;           // colour as is, no lighting (still fogged)
  bool doubleSided = false;     // no back-face culling (leaves, flags)
  float specular = 0.15f;       // strength of the sun's highlight, 0..1
  // Look only (not saved with the material): streaks such as tracers.
  float maxScreenWidth = 0;     // > 0: the thin sides are narrowed to at most this share of the screen's height
  float fadeFar = 0;            // > 0: alpha falls to a quarter by this distance (metres)
  // Look only: lamps (navigation lights) that read however far away they are.
  float glow = 0;               // > 0: a soft halo of about this many pixels (at 480 rows), fuller at night
  float strobe = 0;             // > 0: a white double flash of the halo every this many seconds
};
using MaterialPtr = std::shared_ptr<Material>;

namespace materials {
/// Registers (or replaces) a named material that data can refer to by name.
void add(MaterialPtr m);
MaterialPtr find(std::string_view name);
void clear();
}  // namespace materials

/// A material is written as the name of a registered one ("camo_green"), or inline as
/// {"base": "name", "color": [...], "texture": "name", "tiling": [u, v], "emissive": [...],
///  "transparent": bool, "additive": bool, "unlit": bool, "doubleSided": bool, "specular": f}.
template <>
struct Codec<MaterialPtr> {
  static void read(MaterialPtr& v, const Json& j, const CodecContext& ctx);
  static void write(const MaterialPtr& v, Json& j, const CodecContext& ctx);
};

//------------------------------------------------------------------------------------------------
// [Camera]
//------------------------------------------------------------------------------------------------
/// A ray from a point along a unit direction.
struct ScreenRay {
  Vec3 origin{};
  Vec3 direction{0, 0, 1};
  Vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public detail::RenderItem {
 public:
  Kind renderKind() const override { return kCamera; }
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;   // metres
  float farClip = 2000;    // metres
  bool isMain = false;     // marks this camera as the scene's main one

  /// The main camera: the first active camera marked isMain, else the one on the object named
  /// "Main Camera", else the first active camera; null when there is none.
  static Camera* main();

  /// Width over height of the screen.
  float aspect() const;
  /// Pixels from the bottom-left corner (x right, y up); z is the depth in front of the camera
  /// along its forward axis (negative behind it).
  Vec3 worldToScreenPoint(Vec3 world) const;
  /// The inverse: a screen pixel (x, y) and a depth z in front of the camera to a world point.
  Vec3 screenToWorldPoint(Vec3 screen) const;
  /// The ray from the near plane through a screen pixel (bottom-left origin).
  ScreenRay screenPointToRay(Vec2 screen) const;
  /// World to camera space (left-handed, +Z forward, +Y up; no scale).
  Mat4 worldToCamera() const;
};

//------------------------------------------------------------------------------------------------
// [MeshRenderer]
//------------------------------------------------------------------------------------------------
class MeshRenderer : public detail::RenderItem {
 public:
  Kind renderKind() const override { return kMeshRenderer; }
  Mesh mesh;              // by name from the mesh registry ("box", "sphere", ...)
  bool visible = true;    // hidden renderers draw nothing; the object keeps running

  /// This renderer's own material: copied from the shared one on first use, so changing it
  /// leaves every other renderer that shares the material alone.
  Material& material();
  const MaterialPtr& sharedMaterial() const { return material_; }
  void setSharedMaterial(MaterialPtr m);
  /// Swaps the main texture of this renderer only (burnt vehicles).
  void setTexture(Texture t) { material().texture = std::move(t); }
  bool isVisible() const { return visible; }
  void setVisible(bool on) { visible = on; }
  /// World-space bounding sphere of the mesh under the object's placement.
  void worldBounds(Vec3& centre, float& radius) const;

 private:
  friend void registerRenderTypes(TypeRegistry&);
  MaterialPtr material_;  // the shared material (written "material" in data)
  bool ownMaterial_ = false;
};

//------------------------------------------------------------------------------------------------
// [Light] A directional sun (shines along its object's forward axis) or a point light.
//------------------------------------------------------------------------------------------------
enum class LightType { Directional, Point };

template <>
struct Codec<LightType> {
  static void read(LightType& v, const Json& j, const CodecContext&);
  static void write(LightType v, Json& j, const CodecContext&);
};

class Light : public detail::RenderItem {
 public:
  Kind renderKind() const override { return kLight; }
  LightType lightType = LightType::Point;  // "type" in data: "directional" or "point"
  Color color{1, 1, 1, 1};
  float range = 20;  // metres, point lights: no light beyond it

  float intensity() const { return intensity_; }
  /// Never below 0: a flash that fades past zero stays dark.
  void setIntensity(float v) { intensity_ = v > 0 ? v : 0; }

 private:
  friend void registerRenderTypes(TypeRegistry&);
  float intensity_ = 1;  // written "intensity" in data; clamped when read
};

//------------------------------------------------------------------------------------------------
// [Environment] The scene's sky gradient, distance fog and ambient light (one per scene).
//------------------------------------------------------------------------------------------------
class Environment : public detail::RenderItem {
 public:
  Kind renderKind() const override { return kEnvironment; }
  Color skyTop{0.23f, 0.45f, 0.78f, 1};
  Color skyHorizon{0.70f, 0.82f, 0.92f, 1};
  Color skyBottom{0.55f, 0.62f, 0.68f, 1};  // below the horizon (seen over the sea edge)
  Color fogColor{0.70f, 0.80f, 0.90f, 1};
  float fogStart = 120;   // metres: no fog nearer
  float fogEnd = 1400;    // metres: fully fogged
  Color ambientSky{0.42f, 0.48f, 0.58f, 1};     // ambient from above
  Color ambientGround{0.30f, 0.28f, 0.24f, 1};  // ambient from below
  float sunSize = 1;      // size of the sun's disc and glow in the sky (0: none)

  /// The active environment of the scene, or null (the renderer then uses these defaults).
  static Environment* current();
};

//------------------------------------------------------------------------------------------------
// [Terrain] A procedural heightfield with its mesh, coloured by height and slope. The object's
// position is the terrain's corner; it spans size x size metres over local x and z.
//------------------------------------------------------------------------------------------------
class Terrain : public detail::RenderItem, public HeightfieldSource {
 public:
  Kind renderKind() const override { return kTerrain; }
  float size = 1000;        // metres along x and z
  int resolution = 129;     // samples per side
  float height = 60;        // metres from the lowest to the highest point of the noise
  float baseHeight = -8;    // height of the lowest point
  float frequency = 4;      // hills across the terrain
  int seed = 1;
  std::string shape = "hills";  // "hills", "island", "dunes", "mountains", "flat"
  float flatRadius = 0;     // flattened disc about the centre (bases, towns), metres
  float flatHeight = 2;     // height of that disc
  Color sandColor{0.84f, 0.76f, 0.56f, 1};
  Color grassColor{0.36f, 0.52f, 0.24f, 1};
  Color rockColor{0.50f, 0.46f, 0.42f, 1};
  Color snowColor{0.94f, 0.96f, 0.98f, 1};
  float sandHeight = 3;     // below: sand
  float snowHeight = 45;    // above: snow
  float rockSlope = 0.72f;  // surfaces whose normal's y is below this are rock

  std::shared_ptr<const Heightfield> heightfield() const override;
  /// Terrain height at a world x/z (the world y of the surface).
  float heightAt(Vec3 world) const;
  /// The coloured mesh in local space (built with the heightfield).
  const Mesh& mesh() const;
  const MaterialPtr& material() const;
  /// Rebuilds heights and mesh from the current settings.
  void regenerate();

 private:
  friend void registerRenderTypes(TypeRegistry&);
  void build() const;
  std::vector<uint8_t> cacheKey() const;
  MaterialPtr material_;  // "material" in data; none: the detail texture, tiled
  mutable MaterialPtr defaultMaterial_;  // that default, once drawn; never saved
  mutable std::shared_ptr<Heightfield> heights_;
  mutable Mesh mesh_;
};

//------------------------------------------------------------------------------------------------
// [Water] An animated sea surface, size x size metres centred on its object, at the object's height.
//------------------------------------------------------------------------------------------------
class Water : public detail::RenderItem {
 public:
  Kind renderKind() const override { return kWater; }
  float size = 4000;
  Color deepColor{0.05f, 0.22f, 0.34f, 1};
  Color shallowColor{0.12f, 0.45f, 0.52f, 1};
  float waveHeight = 0.35f;  // metres
  float waveLength = 18;     // metres
  float waveSpeed = 1.2f;    // metres per second
  float opacity = 0.92f;     // below 1, the haze shows through where one looks down into it

  /// Surface height at a world x/z at game time `t` (the same waves the renderer draws).
  float heightAt(Vec3 world, double t) const;
};

//------------------------------------------------------------------------------------------------
// [ParticleSystem] Camera-facing sprites simulated on the CPU each frame (after the frame hooks).
//------------------------------------------------------------------------------------------------
struct ParticleBurst {
  float time = 0;  // seconds after play
  int count = 10;
};
/// [time, count] or {"time": t, "count": n}.
template <>
struct Codec<ParticleBurst> {
  static void read(ParticleBurst& v, const Json& j, const CodecContext&);
  static void write(const ParticleBurst& v, Json& j, const CodecContext&);
};

struct Particle {
  Vec3 position{};  // world space, or the emitter's local space when !worldSpace
  Vec3 velocity{};
  float age = 0;
  float lifetime = 1;
  float size = 1;      // start size (times the size over life)
  float rotation = 0;  // degrees, in the screen plane
  float spin = 0;      // degrees per second
  float shade = 1;     // per-particle brightness variation
};

class ParticleSystem : public detail::RenderItem {
 public:
  Kind renderKind() const override { return kParticles; }
  // Settings; a preset fills every setting the data does not give itself.
  std::string preset;           // "smoke", "fire", "explosion", "muzzle_flash", "water_splash", "sparks", "dust"
  bool playOnCreate = true;
  bool looping = true;
  float duration = 5;           // seconds of emission per play when not looping
  float rate = 10;              // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  float lifetime = 2;           // seconds
  float lifetimeVariation = 0.2f;  // fraction
  float speed = 3;              // metres per second at emission
  float speedVariation = 0.3f;  // fraction
  Vec3 direction{0, 1, 0};      // emission axis in the emitter's local space
  float spread = 20;            // cone half-angle in degrees (180: every direction)
  float emitRadius = 0;         // emission from a ball of this radius
  float startSize = 1;          // metres
  float endSize = 2;            // size at the end of life
  float sizeVariation = 0.25f;  // fraction
  std::vector<Color> colors{{1, 1, 1, 1}, {1, 1, 1, 0}};  // colour over life, keys evenly spaced
  float spin = 30;              // degrees per second, random sign and amount up to this
  Vec3 gravity{0, 0, 0};        // acceleration, m/s^2, world space
  float drag = 0;               // fraction of the velocity lost per second
  bool worldSpace = true;       // false: particles move with the emitter
  bool additive = false;        // blending: additive (fire, flashes) or alpha (smoke)
  int maxParticles = 500;
  Texture texture;              // default "particle_soft"
  bool destroyOnEnd = false;    // remove the object once a non-looping system has finished
  // Look only, set by presets (not saved): small bright sprites keep this many pixels (at 480
  // rows) so they read from the chase camera; sprite frames run through layers over a life.
  float minPixels = 0;
  int spriteFrames = 1;         // > 1: `texture` is the first of this many frames ("<name>1", ...)

  /// Starts emitting; a system that is already playing is left as it is.
  void play();
  /// Stops emitting; the particles alive live out their lives (clear: remove them now).
  void stop(bool clear = false);
  void stopEmitting() { stop(false); }  // "Stop" by method name
  void clear() { particles_.clear(); }
  bool isPlaying() const { return playing_; }
  /// Playing, or particles still alive.
  bool isAlive() const { return playing_ || !particles_.empty(); }
  /// Emits n particles now.
  void emit(int n);
  int particleCount() const { return int(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Colour and size of a particle at its present age.
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;
  /// Fills every setting not given by data from the named preset; false for an unknown name.
  bool applyPreset(std::string_view name, bool overrideAll = true);
  /// Advances the simulation by dt seconds (called each frame with the frame time).
  void simulate(float dt);

  void onCreate() override;
  void onLateFrame() override;

 private:
  friend void registerRenderTypes(TypeRegistry&);
  uint64_t setByData_ = 0;  // which settings the data gave (bit per setting)
  void spawn(int n, float spreadFrom);
  std::vector<Particle> particles_;
  Random rng_;
  bool playing_ = false;
  bool seeded_ = false;
  float time_ = 0;        // since play
  float emitCarry_ = 0;   // fractional particles owed
  size_t nextBurst_ = 0;
  Vec3 lastPos_{};
  bool hasLastPos_ = false;
  bool finishedOnce_ = false;
};

//------------------------------------------------------------------------------------------------
// [Animation] Named clips of keyframed position, rotation (Euler degrees) and scale, on the object
// and its descendants, sampled after the frame hooks.
//------------------------------------------------------------------------------------------------
struct AnimationKey {
  float time = 0;
  Vec3 value{};
};
struct AnimationTrack {
  std::string path;  // descendant path ("turret/gun"); empty for the object itself
  std::vector<AnimationKey> position, euler, scale;  // local; empty: not animated
};
struct AnimationClip {
  std::string name;
  bool loop = false;
  float length = 0;  // seconds; 0: the time of the last key
  std::vector<AnimationTrack> tracks;
  float duration() const;
};
/// {"name": "open", "loop": false, "length": 1, "tracks": [{"path": "door",
///   "position": [[t, x, y, z], ...], "euler": [[t, x, y, z], ...], "scale": [...]}]}; the keys
/// "position"/"euler"/"scale" may also sit on the clip itself for a track on the object.
template <>
struct Codec<AnimationClip> {
  static void read(AnimationClip& v, const Json& j, const CodecContext&);
  static void write(const AnimationClip& v, Json& j, const CodecContext&);
};

class Animation : public Component {
 public:
  std::vector<AnimationClip> clips;
  std::string clip;          // default clip; empty: the first
  bool playOnCreate = true;
  float speed = 1;

  /// Plays the default clip from its start; false when there is none.
  bool play();
  bool play(std::string_view name);
  void playClip(const std::string& name) { play(name); }  // "PlayClip" by method name
  void stop();
  bool isPlaying() const { return playing_ >= 0; }
  bool isPlaying(std::string_view name) const;
  /// Poses the object at time t of a clip (without playing it).
  void sample(const AnimationClip& c, float t);
  const AnimationClip* findClip(std::string_view name) const;

  void onCreate() override;
  void onLateFrame() override;

 private:
  int playing_ = -1;
  float time_ = 0;
};

//------------------------------------------------------------------------------------------------
// [Spinner] Turns its object about a local axis at a steady rate (rotors, radar dishes).
//------------------------------------------------------------------------------------------------
class Spinner : public Component {
 public:
  Vec3 axis{0, 1, 0};
  float degreesPerSecond = 720;
  void onFrame() override;
};

//------------------------------------------------------------------------------------------------
// [GroundSnap] Puts its object on the terrain below it when it starts (scene dressing).
//------------------------------------------------------------------------------------------------
class GroundSnap : public Component {
 public:
  float offset = 0;          // metres above the ground
  float minHeight = -1e9f;   // never below this (e.g. the sea level for props on a beach)
  float hideBelow = -1e9f;   // ground lower than this (under the sea): the object is switched off
  void onStart() override;
};

//------------------------------------------------------------------------------------------------
// [Debug] Lines, boxes and spheres for routes, rays and colliders; drawn only while enabled
// (F3 in play, `debugdraw on` in scripts). Duration 0 draws for the current frame only.
//------------------------------------------------------------------------------------------------
//------------------------------------------------------------------------------------------------
// [Quality] What costs frames on a slow machine, set from the player's quality preset. The defaults
// are the full picture.
//------------------------------------------------------------------------------------------------
struct RenderQuality {
  float terrainDetail = 1;  // 0..1: the on-screen size at which terrain and meshes switch to coarser levels (1: as designed)
  float particles = 1;      // 0..1: share of each particle system's emission that is made
  float drawDistance = 1;   // 0..1: factor on the camera's far clip and on the fog distances
  bool blobShadows = true;  // the soft shadows (material "blob_shadow") under vehicles and props
  float resolution = 1;     // 0.5..1: the 3D scene's share of the window's width and height, scaled up
                            // to it (the HUD stays sharp at the window's own size)
  bool screenFlash = true;  // flashes over the screen's edges (the damage overlay's edge images)
  bool operator==(const RenderQuality&) const = default;
};
namespace render {
void setQuality(const RenderQuality& q);
const RenderQuality& quality();

/// A burn mark on the ground, fading out over its life (look only; nothing reads it back).
struct Scorch {
  Vec3 point{}, normal{0, 1, 0};
  float radius = 4;      // metres
  double born = 0;       // game time
  float life = 18;       // seconds until gone
  Ref<Object> ground;    // what it lies on: gone with it (and with its scene)
};
/// Leaves a scorch of `radius` at `point` on `ground` (normal: the ground's, pointing up).
void scorch(Vec3 point, Vec3 normal, float radius, Ref<Object> ground, float life = 18);
/// The scorches of this scene still showing at `now` (older ones are dropped).
const std::vector<Scorch>& scorches(double now);
}  // namespace render

namespace debug {
struct Line {
  Vec3 a{}, b{};
  Color color{};
  double until = 0;     // real run time after which it goes
  uint64_t frame = 0;   // frame it was added in
};
bool enabled();
void setEnabled(bool on);
void line(Vec3 a, Vec3 b, Color c = {1, 1, 0, 1}, float duration = 0);
void ray(Vec3 origin, Vec3 direction, Color c = {1, 1, 0, 1}, float duration = 0);
void box(Vec3 centre, Vec3 size, Quat rotation = Quat(1, 0, 0, 0), Color c = {0, 1, 0, 1}, float duration = 0);
void sphere(Vec3 centre, float radius, Color c = {0, 1, 1, 1}, float duration = 0);
/// The lines to draw this frame.
const std::vector<Line>& lines();
/// Drops what has expired by now (the renderer calls it after drawing).
void prune();
void clear();
}  // namespace debug

//------------------------------------------------------------------------------------------------
// [Registration]
//------------------------------------------------------------------------------------------------
/// Registers Camera, MeshRenderer, Light, Environment, Terrain, Water, ParticleSystem, Animation
/// Spinner and GroundSnap with their fields and methods.
void registerRenderTypes(TypeRegistry& r);
/// Registers the built-in named materials (call after the built-in textures are registered).
void registerBuiltinMaterials();

}  // namespace sf
