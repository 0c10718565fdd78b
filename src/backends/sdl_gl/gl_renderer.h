// The OpenGL 3.3 renderer: uploads meshes and textures on first use, batches renderers by mesh and
// material state into instanced draws, and draws sky, terrain, water, particles, debug lines and
// the 2D overlay. Needs a current GL context; knows nothing of SDL.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "backends/sdl_gl/gl_util.h"
#include "platform/assets.h"
#include "platform/draw2d.h"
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
};

class Renderer {
 public:
  Renderer() = default;
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Builds programs and buffers; false (after logging) when the context cannot do it.
  bool init();
  /// Draws the current scene into the default framebuffer of the given size (through a smaller
  /// target scaled up to it when the quality's resolution is below 1).
  void drawScene(int width, int height);
  /// Draws 2D lists over what is there (origin top left, pixels).
  void drawOverlay(const std::vector<DrawList2D>& lists, int width, int height);
  /// Reads the bound framebuffer back as an image (rows top to bottom).
  Image readPixels(int width, int height) const;
  const FrameStats& stats() const { return stats_; }
  /// Drops GPU copies of meshes and textures whose CPU side is gone.
  void collectGarbage();

 private:
  void drawSceneAt(int width, int height);
  /// The reduced-resolution target, made or resized to w x h; false when the driver refuses it.
  bool sceneTarget(int w, int h);

  struct GpuMesh {
    std::weak_ptr<MeshData> owner;
    uint32_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    GLsizei vertexCount = 0;
    Vec3 centre{};
    float radius = 0;
    // Large meshes (terrain) are split into spatial chunks drawn only when in view.
    struct Chunk {
      GLsizei first = 0, count = 0;
      Vec3 centre{};
      float radius = 0;
      float top = 0;  // highest y in the chunk (mesh space)
      // Terrain grids: index ranges with every 1st, 2nd, 4th and 8th sample, and per level the
      // skirts of each side (-z, +z, -x, +x), drawn where that side meets a finer neighbour.
      static constexpr int kLevels = 4;
      GLsizei lodFirst[kLevels] = {}, lodCount[kLevels] = {};
      GLsizei skirtFirst[kLevels][4] = {}, skirtCount[kLevels][4] = {};
      int maxLevel = 0;      // the coarsest level its size divides into (edge chunks may be ragged)
      int col = 0, row = 0;  // place in the chunk grid
    };
    float cellSize = 0;  // > 0: a terrain grid with level-of-detail chunks
    Vec3 gridLo{}, gridHi{};  // terrain grids: the bounds of the surface's samples (mesh space)
    int chunkCols = 0, chunkRows = 0;
    uint64_t seq = 0;    // creation order: sorting by it (not by address) keeps frames repeatable
    Mesh lod;            // the coarser stand-in ("<name>@lod"), if there is one
    bool lodLooked = false;
    std::vector<Chunk> chunks;
  };
  struct GpuTexture {
    std::weak_ptr<Image> owner;
    uint32_t version = 0;
    GLuint id = 0;
    bool coverage = false;
  };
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
    uint64_t key = 0;     // sort key: state, mesh, texture
    GpuMesh* mesh = nullptr;
    GLuint texture = 0;
    bool transparent = false, additive = false, doubleSided = false;
    float depth = 0;      // distance to the camera (transparent items sort back to front)
    uint32_t seq = 0;     // gathering order: ties keep it
    Instance inst;
  };
  // Runs of one mesh, texture and state: one instanced draw each.
  struct Run {
    size_t first, count;
    const DrawItem* item;
  };

  GpuMesh* meshFor(const Mesh& m);
  GpuMesh* terrainMeshFor(const Terrain& t);
  /// The texture's GL name, uploaded on first use or change. A coverage texture (a font atlas)
  /// keeps only its red (coverage) and green (outline field) channels, without mipmaps: half the
  /// memory and less to sample.
  GLuint textureFor(const Texture& t, bool coverage = false);
  int spriteLayerFor(const Texture& t);
  void uploadMesh(GpuMesh& g, const MeshData& m);
  void drawItems(std::vector<DrawItem>& items, bool transparent);
  void drawSun(Vec3 fwd, Vec3 right, Vec3 up, float tanX, float tanY);
  void drawSky(Vec3 fwd, Vec3 right, Vec3 up, float tanX, float tanY);
  void drawWater(const Water& w, const Mat4& viewProj, Vec3 camPos);
  // The sea is a disc of rings about the camera, its centre moved in steps of kWaterStep.
  static constexpr float kWaterStep = 16;
  float waterRadius(const Water& w) const { return std::min(far_, w.size * 1.5f); }
  void drawParticles(const Mat4& viewProj, Vec3 camPos, Vec3 right, Vec3 up);
  void drawLines(const Mat4& viewProj);
  /// Whether the command's quads map texels one for one onto whole pixels.
  bool texelForPixel(const DrawList2D& list, const DrawCmd2D& cmd) const;
  void setFrameUniforms(Program& p, const Mat4& viewProj, Vec3 camPos);
  bool inView(Vec3 centre, float radius, float& depth) const;
  float pixelsPerUnit_ = 400;  // screen pixels per metre at a depth of one metre
  Vec3 camPos_{};
  bool noBinning_ = false;
  uint64_t nextSeq_ = 1;

  // The view volume of this frame (camera space is left-handed, +Z forward).
  Mat4 w2c_{1};
  // The sea of this frame: terrain chunks wholly deep under it are not drawn.
  bool hasSea_ = false;
  float seaLevel_ = 0;
  Vec4 seaBounds_{};  // min x, min z, max x, max z
  float near_ = 0.3f, far_ = 1000, cx_ = 1, sx_ = 0, cy_ = 1, sy_ = 0;

  Program lit_, litPlain_, sky_, sun_, water_, particle_, line_;
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;  // colour: a texture, depth: a renderbuffer
  Program upscale_;
  int sceneW_ = 0, sceneH_ = 0;
  bool sceneFailed_ = false;  // the driver refused the target once: full size from then on
  Program overlay_[4];  // by 2D mode: plain, texture, coverage, outlined text
  GLuint instanceVbo_ = 0;
  bool baseInstance_ = false;  // GL 4.2 / ARB_base_instance: runs need no attribute rebinding
  size_t instanceCap_ = 0;
  GLuint particleVao_ = 0, particleVbo_ = 0;
  size_t particleCap_ = 0;
  GLuint lineVao_ = 0, lineVbo_ = 0;
  GLuint overlayVao_ = 0, overlayVbo_ = 0, overlayIbo_ = 0;
  GLuint white_ = 0;
  GLuint spriteArray_ = 0;
  std::vector<const Image*> spriteLayers_;
  std::vector<std::weak_ptr<Image>> spriteOwners_;
  GLuint samplerRepeat_ = 0, samplerClamp_ = 0, samplerNearest_ = 0, samplerUpscale_ = 0;
  std::unordered_map<const MeshData*, GpuMesh> meshes_;
  std::unordered_map<const Image*, GpuTexture> textures_;
  GpuMesh waterMesh_;
  GLuint skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0, quadVao_ = 0, quadVbo_ = 0;
  static constexpr int kSkyCols = 10, kSkyRows = 14;
  // Ground that hides the sky: a rectangle of terrain or sea (for the sea, also a disc about the
  // camera) whose surface lies between two heights.
  struct Floor {
    float low, high;
    Vec4 rect;  // min x, min z, max x, max z
    Vec2 centre{};
    float radius = 0;        // 0: no disc
    bool overIt = false;     // the camera is inside and clear above the surface under it
    bool holds(float x, float z) const {
      return x > rect.x && z > rect.y && x < rect.z && z < rect.w &&
             (radius <= 0 || std::hypot(x - centre.x, z - centre.y) < radius);
    }
  };
  std::vector<Floor> floors_;
  std::vector<uint32_t> skyIndices_, skyUploaded_;
  std::vector<DrawItem> opaque_, transparent_;
  // Each frame's working lists, kept so that a steady frame allocates nothing.
  std::vector<Component*> sceneItems_;
  std::vector<const MeshRenderer*> renderers_;
  std::vector<const Terrain*> terrains_;
  std::vector<const Water*> waters_;
  std::vector<const ParticleSystem*> systems_;
  std::vector<const Light*> lights_;
  std::vector<Run> runs_;
  std::vector<GLsizei> chunkCounts_;
  std::vector<const void*> chunkOffsets_;
  std::vector<int> chunkLevels_;
  std::vector<float> lineVertices_;
  std::vector<Instance> instances_;
  std::vector<ParticleInstance> particles_;

  // Per-frame scene state.
  struct PointLight {
    Vec3 pos;
    float range;
    Vec3 color;
    float score;
  };
  Vec3 sunDir_{0.4f, -0.8f, 0.35f};
  Vec3 sunColor_{1, 1, 1};
  struct Sky {
    Color top, horizon, bottom, fog, ambSky, ambGround;
    float fogStart, fogEnd, sunSize;
  };
  Sky env_{};  // the scene's environment settings (defaults when it has none)
  std::vector<PointLight> points_;
  double time_ = 0;
  FrameStats stats_;
  uint64_t frame_ = 0;
};

}  // namespace sf::gl
