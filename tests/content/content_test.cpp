// Procedural meshes and textures: well-formed, wound outward, tiling, repeatable, all registered.
#include <gtest/gtest.h>

#include <cmath>

#include "content/content.h"
#include "content/meshes.h"
#include "content/textures.h"
#include "engine/content_cache.h"
#include "platform/assets.h"
#include "platform/mesh.h"
#include "support/worlds.h"

using namespace sf;
using namespace sf::content;

namespace {

// Each triangle and the origin span a tetrahedron of signed volume dot(a, cross(b, c)) / 6. Over a
// closed mesh the parts outside the solid cancel, so the sum is the enclosed volume wherever the
// origin lies. It is positive when the triangles run counter-clockwise seen from outside; a mesh
// turned inside out gives the same size with a minus sign and misses its expected volume below.
double signedVolume(const MeshData& m) {
  double v = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    v += double(glm::dot(a, glm::cross(b, c))) / 6.0;
  }
  return v;
}

TEST(Meshes, ClosedShapesAreWoundOutwardWithTheirVolume) {
  constexpr double kPi = 3.14159265358979;
  struct Case {
    const char* name;
    MeshData mesh;
    // The tolerance is a fraction of the volume, since flat facets cut inside the curve they stand
    // for. A 32-sided prism has a base of 16 * sin(2 pi / 32) = 3.121 r² against 3.142 r² for the
    // circle, 0.6 % short and within the cylinder's 0.01. Box and wedge are exact but for float
    // rounding.
    double volume, tolerance;
  } cases[] = {
      {"box", makeBox({2, 1, 3}), 6, 1e-5},
      {"sphere", makeSphere(0.5f, 32, 16), 4.0 / 3 * kPi * 0.125, 0.02},
      {"faceted sphere", makeSphere(0.5f, 8, 6, true), 4.0 / 3 * kPi * 0.125, 0.2},
      {"cylinder", makeCylinder(0.5f, 2, 32), kPi * 0.25 * 2, 0.01},
      {"cone", makeCone(0.5f, 3, 32), kPi * 0.25 * 3 / 3, 0.01},
      {"capsule", makeCapsule(0.5f, 2, 32, 16), kPi * 0.25 * 1 + 4.0 / 3 * kPi * 0.125, 0.02},
      {"hemisphere", makeHemisphere(1, 32, 12), 2.0 / 3 * kPi, 0.02},
      {"wedge", makeWedge({2, 1, 1}), 1, 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshData& m = c.mesh;
    // These are ASSERTs because signedVolume and the winding loop index positions and normals
    // without checking; a stray index has to end the test before they run.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
    EXPECT_NEAR(signedVolume(m), c.volume, c.volume * c.tolerance);
    // Each face's winding agrees with its vertices' normals.
    int disagree = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      uint32_t a = m.indices[t], b = m.indices[t + 1], d = m.indices[t + 2];
      // The cross product points to the side from which the corners run counter-clockwise. It is
      // compared with the sum of the three normals, as on a smooth shape each one leans away from
      // the face. A triangle without area gives a zero vector and counts as disagreeing too.
      Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[d] - m.positions[a]);
      if (glm::dot(n, m.normals[a] + m.normals[b] + m.normals[d]) <= 0) ++disagree;
    }
    EXPECT_EQ(disagree, 0);
    for (const Vec3& n : m.normals) EXPECT_NEAR(glm::length(n), 1, 1e-4);
  }
}

TEST(Meshes, GridFollowsTheHeightfieldAndFacesUp) {
  Heightfield hf;
  hf.columns = 4;
  hf.rows = 3;
  hf.cellSize = 2;
  // Row by row, four samples to a row; each height is column + row.
  hf.heights = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5};
  MeshData m = makeGrid(4, 3, 2, &hf);
  ASSERT_EQ(m.positions.size(), 12u);
  EXPECT_EQ(m.indices.size(), size_t(3 * 2 * 6));
  // Index 6 is row 1 * 4 + column 2. At a cell size of 2 that puts x at 4 and z at 2, with
  // heights[6] = 3 as y, so the grid starts at the origin and is not centred on it.
  EXPECT_EQ(m.positions[6], Vec3(4, 3, 2));  // sample (2, 1)
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    EXPECT_GT(glm::cross(b - a, c - a).y, 0);
  }
}

float luminance(const Image& im) {
  double s = 0;
  for (size_t i = 0; i < im.rgba.size(); i += 4) s += im.rgba[i] + im.rgba[i + 1] + im.rgba[i + 2];
  // 765 is 3 * 255, so white gives 1 and black 0. The channels weigh the same and alpha is left
  // out.
  return float(s / (im.rgba.size() / 4) / 765.0);
}

TEST(Textures, BurntVariantIsDarkAndPatternsTile) {
  const Color camo[4] = {{0.4f, 0.5f, 0.3f, 1}, {0.3f, 0.4f, 0.2f, 1}, {0.5f, 0.5f, 0.4f, 1}, {0.2f, 0.2f, 0.15f, 1}};
  Image base = makeCamouflage(64, camo, 3);
  Image burnt = makeBurnt(base, 3);
  EXPECT_EQ(burnt.width, base.width);
  EXPECT_LT(luminance(burnt), luminance(base) * 0.5f);
  EXPECT_EQ(makeCamouflage(64, camo, 3).rgba, base.rgba);  // repeatable

  // The seam across the wrap (last column to first) is no rougher than neighbouring columns.
  Image noise = makeNoise(64, 9);
  // Mean step in the red channel between two columns, in levels of 0..255.
  auto columnDiff = [&](int x0, int x1) {
    double d = 0;
    for (int y = 0; y < 64; ++y) d += std::abs(int(noise.rgba[(y * 64 + x0) * 4]) - int(noise.rgba[(y * 64 + x1) * 4]));
    return d / 64;
  };
  double typical = 0;
  for (int x = 0; x + 1 < 64; ++x) typical += columnDiff(x, x + 1) / 63;
  // The extra level keeps a nearly flat image, whose typical step is close to 0, from failing on
  // rounding. With a typical step of 4 the wrap must stay below 13.
  EXPECT_LT(columnDiff(63, 0), typical * 3 + 1);
}

TEST(Content, EveryBuiltInIsRegisteredByName) {
  registerBuiltinContent();
  for (const char* m : {"box", "sphere", "sphere_low", "cylinder", "cone", "capsule", "plane", "quad", "wedge", "hull",
                        "frond", "rock", "hemisphere", "trunk", "sphere_low@lod", "capsule@lod"}) {
    Mesh mesh = assets::findMesh(m);
    ASSERT_TRUE(mesh) << m;
    EXPECT_EQ(mesh->name, m);
    EXPECT_FALSE(mesh->indices.empty()) << m;
    // Every point real and every normal of unit length (a NaN tip once left fronds black).
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
      const Vec3& p = mesh->positions[i];
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << m << " vertex " << i;
      ASSERT_NEAR(glm::length(mesh->normals[i]), 1, 1e-3) << m << " vertex " << i;
    }
  }
  for (const char* t : {"white", "noise", "camo_green", "camo_green_burnt", "camo_desert_burnt", "metal_burnt",
                        "particle_soft", "particle_smoke", "particle_flare", "ui_white", "ui_crosshair", "ui_radar",
                        "rotor_blur", "terrain_detail"}) {
    Texture tex = assets::findTexture(t);
    ASSERT_TRUE(tex) << t;
    EXPECT_EQ(tex->rgba.size(), size_t(tex->width) * size_t(tex->height) * 4) << t;
  }
}


TEST(Content, TexturesReadFromTheCacheAreThoseMadeInCode) {
  test::TempDir dir;
  ContentCache cache(dir.path(), "feedbeef");
  const std::vector<Image> made = makeBuiltinTextures();
  // An ASSERT in here leaves only the lambda: the failure is recorded and the test goes on with
  // its next step.
  auto registeredMatchMade = [&] {
    for (const Image& im : made) {
      Texture t = assets::findTexture(im.name);
      ASSERT_TRUE(t) << im.name;
      EXPECT_EQ(t->width, im.width) << im.name;
      EXPECT_EQ(t->repeat, im.repeat) << im.name;
      EXPECT_EQ(t->filterNearest, im.filterNearest) << im.name;
      ASSERT_TRUE(t->rgba == im.rgba) << im.name;
    }
  };
  // The first launch makes and stores them, the next reads them.
  std::vector<CacheNote> notes;
  registerBuiltinContent(&cache, &notes);
  EXPECT_TRUE(notes.empty());
  ASSERT_TRUE(std::filesystem::exists(cache.pathOf("textures")));
  // Without this, findTexture could still return what the registration before had left, and the
  // match would say nothing about the cache.
  assets::clearTextures();
  registerBuiltinContent(&cache, &notes);
  EXPECT_TRUE(notes.empty());
  registeredMatchMade();

  // An entry whose payload is not a set of textures (half an image list, well stamped) is one
  // warning; the textures are made again and the entry mended.
  std::vector<uint8_t> bad = encodeTextures(made);
  bad.resize(bad.size() / 2);
  // Going through write gives the halved payload a valid header and checksum, so the cache hands
  // it over and only the decoding can refuse it.
  ASSERT_TRUE(cache.write("textures", bad));
  assets::clearTextures();
  registerBuiltinContent(&cache, &notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0].warning);
  EXPECT_NE(notes[0].text.find(cache.pathOf("textures").string() + ": not a set of textures"), std::string::npos);
  registeredMatchMade();
  std::vector<Image> back;
  // Decoding what is now on disk shows that the registration above also wrote the entry back.
  ASSERT_TRUE(decodeTextures(*cache.read("textures"), back));
  EXPECT_EQ(back.size(), made.size());
}

}  // namespace
