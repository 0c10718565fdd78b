// The frame description: what one frame draws, worked out from the scene with no GL (camera,
// lights, draw lists with their culling and level-of-detail choices, sky cells, sea, particles,
// debug lines). gather() builds it; the GL passes only turn it into calls.
//
// Sections:  [Meshes]  [Items]  [View]  [Frame]  [Gather]
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/mesh.h"
#include "platform/render.h"

namespace sf::gl {

struct FrameStats {
  int drawCalls = 0;
  int batches = 0;
  int instances = 0;
  int culled = 0;
  int particles = 0;
  int lights = 0;
  long triangles = 0;
  long vertices = 0;  // vertex shader runs (at most; drivers may cache)
  int skyCells = 0;   // cells of the sky's screen grid drawn (the rest are certainly hidden)
  int props = 0;      // scattered props among the instances (rocks, shrubs, drifts, dunes)
};

//------------------------------------------------------------------------------------------------
// [Meshes] What the gather knows of an uploaded mesh. Index ranges count into its index buffer.
//------------------------------------------------------------------------------------------------
struct MeshInfo {
  int indexCount = 0;
  int vertexCount = 0;
  Vec3 centre{};
  float radius = 0;
  // Large meshes (terrain) are split into spatial chunks drawn only when in view.
  struct Chunk {
    int first = 0, count = 0;
    Vec3 centre{};
    float radius = 0;
    float top = 0;  // highest y in the chunk (mesh space)
    // Terrain grids: index ranges with every 1st, 2nd, 4th and 8th sample, and per level the
    // skirts of each side (-z, +z, -x, +x), drawn where that side meets a finer neighbour.
    static constexpr int kLevels = 4;
    int lodFirst[kLevels] = {}, lodCount[kLevels] = {};
    int skirtFirst[kLevels][4] = {}, skirtCount[kLevels][4] = {};
    int maxLevel = 0;      // the coarsest level its size divides into (edge chunks may be ragged)
    int col = 0, row = 0;  // place in the chunk grid
  };
  float cellSize = 0;       // > 0: a terrain grid with level-of-detail chunks
  Vec3 gridLo{}, gridHi{};  // terrain grids: the bounds of the surface's samples (mesh space)
  int chunkCols = 0, chunkRows = 0;
  uint64_t seq = 0;         // creation order: sorting by it (not by address) keeps frames repeatable
  Mesh lod;                 // the coarser stand-in ("<name>@lod"), if there is one
  bool lodLooked = false;
  std::vector<Chunk> chunks;
};

/// Where the gather gets meshes, textures and sprites from: the GL resources, or a test's stand-in.
/// Calls come in the scene's order, so uploads (and the names they are given) are repeatable.
class FrameResources {
 public:
  /// The mesh as uploaded; null when it has nothing to draw.
  virtual MeshInfo* mesh(const Mesh& m) = 0;
  /// A terrain's mesh laid out in level-of-detail chunks (a plain mesh when it has no grid).
  virtual MeshInfo* terrainMesh(const Terrain& t) = 0;
  /// The texture's id, ordered by first use; 0: none (plain white).
  virtual uint32_t texture(const Texture& t) = 0;
  /// The texture's layer in the sprite array.
  virtual int spriteLayer(const Texture& t) = 0;

 protected:
  ~FrameResources() = default;
};

//------------------------------------------------------------------------------------------------
// [Items] Draw lists: items sorted for drawing, their instances and the runs of one instanced call.
//------------------------------------------------------------------------------------------------
struct Instance {
  float model[16];
  float color[4];
  float emissive[4];
  float params[4];
};
struct ParticleInstance {
  float posSize[4];
  uint8_t color[4];
  float rotLayerAdd[4];
};
struct DrawItem {
  MeshInfo* mesh = nullptr;
  uint32_t texture = 0;  // 0: plain
  bool transparent = false, additive = false, doubleSided = false;
  float depth = 0;       // distance to the camera (transparent items sort back to front)
  uint32_t seq = 0;      // gathering order: ties keep it
  Instance inst;
};
// Runs of one mesh, texture and state: one instanced draw each. A single placement of a chunked
// mesh draws only its chunks in view: ranges [firstRange, firstRange + rangeCount) of the list's
// ranges, at the levels [firstLevel, + chunk count) (-1: not drawn).
struct Run {
  size_t first = 0, count = 0;  // instances
  const DrawItem* item = nullptr;
  bool chunked = false;
  size_t firstRange = 0, rangeCount = 0;
  size_t firstLevel = 0;
};
struct IndexRange {
  int first = 0, count = 0;  // indices
};
struct DrawList {
  std::vector<DrawItem> items;
  std::vector<Instance> instances;
  std::vector<Run> runs;
  std::vector<IndexRange> ranges;
  std::vector<int> levels;
  void clear() {
    items.clear();
    instances.clear();
    runs.clear();
    ranges.clear();
    levels.clear();
  }
};

//------------------------------------------------------------------------------------------------
// [View] The camera of the frame. Camera space is left-handed, +Z forward; viewProj is OpenGL's.
//------------------------------------------------------------------------------------------------
struct View {
  Vec3 pos{}, fwd{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
  Mat4 worldToCamera{1};
  Mat4 viewProj{1};
  float nearZ = 0.3f, farZ = 1000;
  float tanX = 1, tanY = 1;
  float pixelsPerUnit = 400;  // screen pixels per metre at a depth of one metre
  float cx = 1, sx = 0, cy = 1, sy = 0;  // the side planes' cosines and sines
  /// Whether a sphere touches the view volume; depth: its centre's distance along the view.
  bool inView(Vec3 centre, float r, float& depth) const;
};

//------------------------------------------------------------------------------------------------
// [Frame]
//------------------------------------------------------------------------------------------------
struct Sky {
  Color top, horizon, bottom, fog, ambSky, ambGround;
  float fogStart, fogEnd, sunSize;
};
struct PointLight {
  Vec3 pos;
  float range;
  Vec3 color;
  float score;
};
// Ground that hides the sky: a rectangle of terrain or sea (for the sea, also a disc about the
// camera) whose surface lies between two heights.
struct Floor {
  float low, high;
  Vec4 rect;  // min x, min z, max x, max z
  Vec2 centre{};
  float radius = 0;     // 0: no disc
  bool overIt = false;  // the camera is inside and clear above the surface under it
  bool holds(float x, float z) const {
    return x > rect.x && z > rect.y && x < rect.z && z < rect.w &&
           (radius <= 0 || std::hypot(x - centre.x, z - centre.y) < radius);
  }
};
// The sea is a disc of rings about the camera, its centre moved in steps of kWaterStep.
constexpr float kWaterStep = 16;
struct WaterDraw {
  Mat4 model{1};
  Vec4 bounds{};  // min x, min z, max x, max z
  Vec4 wave{};    // height, length, speed, time
  Color deep, shallow;
  float opacity = 1;
};
// The sun's glow: a square on screen (centre and half size in normalised device units).
struct SunQuad {
  bool shown = false;
  Vec2 at{}, size{};
  float edge = 0;  // the halo's falloff at its edge
};

// The sky's screen grid: fine enough for the gradient and the glow about the sun, coarse enough
// that a software rasteriser meets few triangle edges.
constexpr int kSkyCols = 10, kSkyRows = 14;

struct Frame {
  bool hasCamera = false;  // false: only the clear (to the fog colour) is drawn
  View view;
  Sky env{};  // the scene's environment settings (defaults when it has none)
  Vec3 sunDir{0.4f, -0.8f, 0.35f};
  Vec3 sunColor{1, 1, 1};
  // At night, a cool light from the eye that outlines what stands out (the player's aircraft most).
  Vec3 rim{0, 0, 0};
  std::vector<PointLight> points;  // at most 8, the nearest first
  // The sea: terrain chunks wholly deep under it are not drawn.
  bool hasSea = false;
  float seaLevel = 0;
  Vec4 seaBounds{};  // min x, min z, max x, max z
  DrawList opaque, transparent;
  std::vector<WaterDraw> waters;
  std::vector<Floor> floors;
  std::vector<uint32_t> skyIndices;  // triangles of the sky grid's cells that may show
  SunQuad sun;
  std::vector<ParticleInstance> particles;  // back to front
  float glowLayer = -1;                     // the lamps' halo sprite's layer, once looked up this frame
  // Cloud puffs, back to front, drawn after the sky and before anything transparent (they are
  // higher than anything that flies): posSize, colour of the lit top, rotLayerAdd.x/y/z the
  // shaded base's colour, w the depth.
  std::vector<ParticleInstance> clouds;
  std::vector<float> lines;                 // debug lines: x y z r g b a per end
  // Each frame's working lists, kept so that a steady frame allocates nothing.
  std::vector<Component*> sceneItems;
  std::vector<const MeshRenderer*> renderers;
  std::vector<const Terrain*> terrains;
  std::vector<const Water*> waterItems;
  std::vector<const ParticleSystem*> systems;
  std::vector<const Light*> lights;
};

//------------------------------------------------------------------------------------------------
// [Gather]
//------------------------------------------------------------------------------------------------
/// Describes the current scene's frame for a width x height picture; uploads go through `res`.
/// Counts what it culled, kept and lit into `stats`.
void gather(Frame& f, FrameResources& res, int width, int height, FrameStats& stats);

}  // namespace sf::gl
