// The renderer's gather with no GL at all: what a frame description keeps, drops and how finely it
// draws it. Meshes come from a stand-in for the GL resources laid out by the same chunk code.
#include <algorithm>
#include <map>

#include "backends/sdl_gl/chunks.h"
#include "backends/sdl_gl/frame.h"
#include "content/content.h"
#include "platform/device.h"
#include "platform/render.h"
#include "support/fixture.h"

using namespace sf;
using namespace sf::gl;

namespace {

// Meshes laid out as the GL resources lay them out, minus the upload.
class CpuResources final : public FrameResources {
 public:
  MeshInfo* mesh(const Mesh& m) override {
    if (!m) return nullptr;
    MeshInfo& g = meshes_[m.get()];
    if (!g.seq) {
      MeshLayout l = layoutMesh(*m, true);
      g.centre = l.centre;
      g.radius = l.radius;
      g.indexCount = int(l.indices.size());
      g.vertexCount = int(m->positions.size());
      g.chunks = std::move(l.chunks);
      g.seq = ++seq_;
    }
    return g.indexCount > 0 ? &g : nullptr;
  }
  MeshInfo* terrainMesh(const Terrain& t) override {
    const Mesh& m = t.mesh();
    auto hf = t.heightfield();
    if (!isTerrainGrid(m.get(), hf.get())) return mesh(m);
    MeshInfo& g = meshes_[m.get()];
    if (!g.seq) {
      TerrainLayout l = layoutTerrain(*m, *hf);
      g.indexCount = int(l.data.indices.size());
      takeTerrainLayout(g, l, *m, *hf);
      g.seq = ++seq_;
    }
    return &g;
  }
  uint32_t texture(const Texture& t) override { return t ? 1 : 0; }
  int spriteLayer(const Texture&) override { return 0; }

 private:
  std::map<const MeshData*, MeshInfo> meshes_;
  uint64_t seq_ = 0;
};

class Gather : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Engine& e = start();
    content::registerBuiltinContent();
    registerBuiltinMaterials();
    registerRenderTypes(e.types());
    device::setScreenSize(800, 480);
  }
  // A camera at the origin looking along +Z (60 degrees high at 800 x 480) and what is given.
  void loadScene(const std::string& objects, float farClip = 500) {
    data_.write("scenes/A.json", R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera", "fields":
        {"fieldOfView": 60, "farClip": )" + std::to_string(farClip) + "}}]}, " + objects + "]}");
    engine_->loadFirstScene("A");
    frames(1);
  }
  void gatherFrame() {
    stats_ = {};
    gather(frame_, res_, 800, 480, stats_);
  }
  static float zOf(const Instance& i) { return i.model[14]; }

  CpuResources res_;
  Frame frame_;
  FrameStats stats_;
};

TEST_F(Gather, LeavesOutWhatIsOutOfViewAndSortsGlassBackToFront) {
  auto box = [](const char* name, float z, const char* material, float y = 0) {
    return std::string(R"({"name": ")") + name + R"(", "position": [0, )" + std::to_string(y) + ", " + std::to_string(z) +
           R"(], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": )" + material + "}}]}";
  };
  const char* glass = R"({"color": [1, 1, 1, 0.5], "transparent": true})";
  const char* smoke = R"("components": [{"type": "ParticleSystem", "fields": {"rate": 0, "bursts": [[0, 20]],
      "lifetime": 5, "speed": 0, "startSize": 1, "endSize": 1, "looping": false}}]})";
  loadScene(box("Ahead", 10, R"("camo_green")") + "," + box("Behind", -10, R"("camo_green")") + "," +
            box("Above", 10, R"("camo_green")", 12) + "," +
            box("NearGlass", 8, glass) + "," + box("FarGlass", 20, glass) + "," + box("GlassBehind", -8, glass) + "," +
            R"({"name": "LampAhead", "position": [0, 2, 15], "components": [{"type": "Light", "fields":
                 {"type": "point", "range": 5, "intensity": 1}}]},
               {"name": "LampBehind", "position": [0, 2, -15], "components": [{"type": "Light", "fields":
                 {"type": "point", "range": 5, "intensity": 1}}]},
               {"name": "SmokeAhead", "position": [0, 0, 30], )" + smoke + "," +
            R"({"name": "SmokeBehind", "position": [0, 0, -30], )" + smoke);
  frames(2);
  gatherFrame();
  ASSERT_TRUE(frame_.hasCamera);

  ASSERT_EQ(frame_.opaque.items.size(), 1u);
  EXPECT_FLOAT_EQ(zOf(frame_.opaque.items[0].inst), 10);
  ASSERT_EQ(frame_.transparent.items.size(), 2u);
  EXPECT_FLOAT_EQ(zOf(frame_.transparent.items[0].inst), 20);  // the farther first
  EXPECT_FLOAT_EQ(zOf(frame_.transparent.items[1].inst), 8);
  EXPECT_EQ(stats_.culled, 3);
  EXPECT_EQ(stats_.instances, 3);
  ASSERT_EQ(frame_.points.size(), 1u);
  EXPECT_FLOAT_EQ(frame_.points[0].pos.z, 15);
  ASSERT_EQ(frame_.particles.size(), 20u);
  for (const ParticleInstance& p : frame_.particles) EXPECT_NEAR(p.posSize[2], 30, 1e-3);
}

TEST_F(Gather, PicksCoarserLevelsOfDetailWithDistanceAndDropsGroundDeepUnderTheSea) {
  // A sphere of radius 0.5 is 416 pixels across at a metre: its own mesh up close, the coarser
  // stand-in once it is under 24 pixels (beyond 8.7 m), nothing under about a pixel (beyond 346 m).
  struct Case {
    float z;
    const char* mesh;  // null: culled
  };
  for (const Case& c : {Case{5, "sphere"}, Case{30, "sphere@lod"}, Case{400, nullptr}}) {
    SCOPED_TRACE(c.z);
    loadScene(R"({"name": "Ball", "position": [0, 0, )" + std::to_string(c.z) +
              R"(], "components": [{"type": "MeshRenderer", "fields": {"mesh": "sphere"}}]})");
    gatherFrame();
    if (!c.mesh) {
      EXPECT_TRUE(frame_.opaque.items.empty());
      EXPECT_EQ(stats_.culled, 1);
      continue;
    }
    ASSERT_EQ(frame_.opaque.items.size(), 1u);
    EXPECT_EQ(frame_.opaque.items[0].mesh, res_.mesh(assets::findMesh(c.mesh)));
  }

  // Flat ground 20 m under the camera, 2 km across and centred on it: chunk levels grow with
  // distance, from the finest beside the camera to the coarsest far off; those behind are not drawn.
  const std::string ground = R"({"name": "Ground", "position": [-1000, -20, -1000], "components": [{"type": "Terrain",
      "fields": {"size": 2000, "resolution": 257, "shape": "flat", "baseHeight": 0, "height": 1}}]})";
  loadScene(ground, 2000);
  gatherFrame();
  // The ground and the props scattered on it near the camera; the ground's run is drawn last.
  EXPECT_GT(stats_.props, 0);
  ASSERT_EQ(frame_.opaque.items.size(), 1u + size_t(stats_.props));
  ASSERT_FALSE(frame_.opaque.runs.empty());
  const gl::Run& run = frame_.opaque.runs.back();
  ASSERT_TRUE(run.chunked);
  const MeshInfo& gm = *run.item->mesh;
  ASSERT_EQ(gm.chunks.size(), 16u * 16u);
  std::vector<std::pair<float, int>> byDistance;
  int behind = 0;
  for (size_t i = 0; i < gm.chunks.size(); ++i) {
    const Vec3 c = gm.chunks[i].centre + Vec3{-1000, -20, -1000};
    const int level = frame_.opaque.levels[run.firstLevel + i];
    if (c.z < -gm.chunks[i].radius) {
      behind += level >= 0;
      continue;
    }
    if (level >= 0) byDistance.push_back({glm::length(c) - gm.chunks[i].radius, level});
  }
  EXPECT_EQ(behind, 0);
  std::sort(byDistance.begin(), byDistance.end());
  ASSERT_GT(byDistance.size(), 20u);
  EXPECT_EQ(byDistance.front().second, 0);
  EXPECT_EQ(byDistance.back().second, 3);
  for (size_t i = 1; i < byDistance.size(); ++i) EXPECT_LE(byDistance[i - 1].second, byDistance[i].second) << i;
  // Where levels meet, the finer side's neighbour hangs skirts: more ranges than chunks drawn.
  EXPECT_GT(run.rangeCount, byDistance.size());
  EXPECT_EQ(frame_.floors.size(), 1u);  // the terrain hides the sky below the horizon

  // The same ground under a sea: none of it is drawn, and the sea is the floor.
  loadScene(ground + R"(, {"name": "Sea", "position": [0, -5, 0], "components": [{"type": "Water", "fields": {"size": 2000}}]})",
            2000);
  gatherFrame();
  EXPECT_EQ(stats_.props, 0) << "nothing scattered under the sea";
  ASSERT_EQ(frame_.opaque.runs.size(), 1u);
  EXPECT_EQ(frame_.opaque.runs[0].rangeCount, 0u);
  ASSERT_EQ(frame_.waters.size(), 1u);
  ASSERT_EQ(frame_.floors.size(), 1u);
  EXPECT_FLOAT_EQ(frame_.floors[0].low, -5 - 0.35f);
}

}  // namespace

// Streaks (tracers) stay a few pixels wide however close they pass and dim with distance; a
// scorch lies where it was left, dark at first, fading out over its life and gone with its ground.
TEST_F(Gather, StreaksStayThinNearTheEyeAndScorchesFadeOut) {
  auto streak = std::make_shared<Material>();
  streak->name = "test_streak";
  streak->transparent = streak->additive = true;
  streak->maxScreenWidth = 0.01f;
  streak->fadeFar = 100;
  materials::add(streak);
  auto tracer = [](const char* name, float x, float z) {
    return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) +
           R"(], "scale": [0.3, 0.3, 6], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "test_streak"}}]})";
  };
  loadScene(tracer("Close", 0.4f, 3) + "," + tracer("Far", 0, 90) + R"(, {"name": "Ground", "position": [0, -3, 12]})");
  gatherFrame();
  ASSERT_EQ(frame_.transparent.items.size(), 2u);
  const View& v = frame_.view;
  const Instance& far = frame_.transparent.items[0].inst;
  const Instance& close = frame_.transparent.items[1].inst;
  // Close by: its near end is at the near plane; without the cap it would be ~400 pixels wide.
  const float capPx = 0.01f * 480;
  EXPECT_LE(std::hypot(close.model[0], close.model[1], close.model[2]) * v.pixelsPerUnit / v.nearZ, capPx * 1.01f);
  EXPECT_NEAR(std::hypot(close.model[8], close.model[9], close.model[10]), 6, 1e-3);  // its length is kept
  EXPECT_FLOAT_EQ(close.color[3], 1 - 0.75f * (3 / 100.0f));
  // Far off: already thin enough, so left as it is, and dimmer.
  EXPECT_NEAR(std::hypot(far.model[0], far.model[1], far.model[2]), 0.3f, 1e-4);
  EXPECT_LT(far.color[3], 0.35f);

  Object* ground = findObject("Ground");
  render::scorch({0, -3, 12}, {0, 1, 0}, 3, Ref<Object>(ground), 18);
  auto scorchAlpha = [&]() -> float {
    gatherFrame();
    for (const DrawItem& it : frame_.transparent.items)
      if (std::abs(it.inst.model[13] - (-3 + 0.25f)) < 1e-3f) return it.inst.color[3];
    return -1;  // none
  };
  const float fresh = scorchAlpha();
  EXPECT_GT(fresh, 0.8f);
  frames(30, 1.0 / 3);  // 10 s
  const float later = scorchAlpha();
  EXPECT_GT(later, 0.05f);
  EXPECT_LT(later, fresh - 0.2f);
  frames(27, 1.0 / 3);  // past 18 s
  EXPECT_EQ(scorchAlpha(), -1);
  // A new one goes with the ground it lies on.
  render::scorch({0, -3, 12}, {0, 1, 0}, 3, Ref<Object>(ground), 18);
  EXPECT_GT(scorchAlpha(), 0.8f);
  destroy(ground);
  frames(1);
  EXPECT_EQ(scorchAlpha(), -1);
}
