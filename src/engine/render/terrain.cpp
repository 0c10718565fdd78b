// Procedural terrain (heights, colours, mesh) and the sea's wave function.
#include <cmath>
#include <cstdio>

#include "content/meshes.h"
#include "content/noise.h"
#include "engine/content_cache.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace sf {
namespace {

float smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Height in 0..1 of the named shape at normalised coordinates u, v in 0..1.
float shapeHeight(const std::string& shape, float u, float v, float freq, uint32_t seed) {
  using content::fbm2;
  float x = u * freq, z = v * freq;
  if (shape == "flat") return 0.02f * fbm2(x * 4, z * 4, seed, 2);
  if (shape == "dunes") {
    // Long ridges across the wind with a warped crest line, plus gentle swell.
    float warp = fbm2(x * 0.7f, z * 0.7f, seed + 3, 3) * 2.5f;
    float ridge = 1 - std::abs(std::sin((x * 1.3f + z * 0.4f + warp) * 3.14159f));
    return 0.55f * ridge * ridge + 0.45f * fbm2(x * 0.5f, z * 0.5f, seed, 4);
  }
  if (shape == "mountains") {
    float sum = 0, amp = 0.6f, norm = 0, fx = x, fz = z;
    for (int o = 0; o < 5; ++o) {
      float r = 1 - std::abs(content::valueNoise2(fx, fz, seed + uint32_t(o) * 17) * 2 - 1);
      sum += r * r * amp;
      norm += amp;
      amp *= 0.5f;
      fx *= 2.03f;
      fz *= 2.03f;
    }
    return sum / norm;
  }
  float n = fbm2(x, z, seed, 5);
  n = smoothstep(0.2f, 0.85f, n);
  if (shape == "island") {
    float du = u - 0.5f, dv = v - 0.5f;
    float d = std::sqrt(du * du + dv * dv) * 2;  // 0 centre, 1 edge midpoint
    float wobble = fbm2(x * 0.8f, z * 0.8f, seed + 9, 3) * 0.35f;
    float mask = 1 - smoothstep(0.35f, 0.95f, d + wobble - 0.15f);
    return n * mask * 0.85f + mask * 0.15f;
  }
  return n;  // hills
}

}  // namespace

// Every setting that shapes or colours the terrain: its cache entry is named by their hash and
// begins with them, so two terrains whose settings share a hash never read each other's.
std::vector<uint8_t> Terrain::cacheKey() const {
  ByteWriter w;
  w.putString(shape);
  for (float f : {size, height, baseHeight, frequency, flatRadius, flatHeight, sandHeight, snowHeight, rockSlope})
    w.put(f);
  w.put(int32_t(resolution));
  w.put(int32_t(seed));
  for (const Color& c : {sandColor, grassColor, rockColor, snowColor}) w.put(c);
  return w.bytes;
}

namespace {
std::string entryName(const std::vector<uint8_t>& key) {
  const uint64_t h = ContentCache::hash(key.data(), key.size());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string("terrain-") + hex;
}
}  // namespace

void Terrain::build() const {
  int res = std::clamp(resolution, 2, 1025);
  auto hf = std::make_shared<Heightfield>();
  hf->columns = hf->rows = res;
  hf->cellSize = size / float(res - 1);
  const size_t count = size_t(res) * size_t(res);
  // Heights and colours take most of the time; the same settings give the same terrain, so a
  // launch reads them from the content cache when an earlier one made them.
  const ContentCache* cache = ContentCache::shared();
  const std::vector<uint8_t> key = cache ? cacheKey() : std::vector<uint8_t>();
  const std::string entry = cache ? entryName(key) : std::string();
  if (cache) {
    CacheNote note;
    if (auto payload = cache->read(entry, &note)) {
      ByteReader r(*payload);
      hf->heights.resize(count);
      std::vector<Color> colors(count);
      std::vector<uint8_t> stored(key.size());
      if (r.get<uint32_t>() == uint32_t(key.size()) && r.take(stored.data(), stored.size()) && stored == key &&
          r.get<uint32_t>() == uint32_t(res) && r.take(hf->heights.data(), count * sizeof(float)) &&
          r.take(colors.data(), count * sizeof(Color)) && r.left == 0) {
        auto m = std::make_shared<MeshData>(content::makeGrid(res, res, hf->cellSize, hf.get()));
        m->name = object().name() + "/terrain";
        m->colors = std::move(colors);
        heights_ = std::move(hf);
        mesh_ = std::move(m);
        return;
      }
      note = {true, "content cache " + cache->pathOf(entry).string() + ": not this terrain's " + std::to_string(res) +
                        " x " + std::to_string(res) + " samples; making it again"};
    }
    ContentCache::log(note);
  }
  hf->heights.resize(count);
  uint32_t s = uint32_t(seed) * 7919u + 1;
  float centre = size * 0.5f;
  for (int j = 0; j < res; ++j)
    for (int i = 0; i < res; ++i) {
      float u = float(i) / float(res - 1), v = float(j) / float(res - 1);
      float h = baseHeight + height * shapeHeight(shape, u, v, frequency, s);
      if (flatRadius > 0) {
        float d = std::hypot(float(i) * hf->cellSize - centre, float(j) * hf->cellSize - centre);
        float k = 1 - smoothstep(flatRadius, flatRadius * 1.6f, d);
        h = h + (flatHeight - h) * k;
      }
      hf->heights[size_t(j) * size_t(res) + size_t(i)] = h;
    }
  auto m = std::make_shared<MeshData>(content::makeGrid(res, res, hf->cellSize, hf.get()));
  m->name = object().name() + "/terrain";
  m->colors.resize(m->positions.size());
  for (size_t k = 0; k < m->positions.size(); ++k) {
    const Vec3& p = m->positions[k];
    float ny = m->normals[k].y;
    float jitter = content::valueNoise2(p.x * 0.08f, p.z * 0.08f, s + 5) - 0.5f;
    float h = p.y + jitter * 3;
    // Grass shades vary in patches; sand on beaches and low ground, snow high up, rock on steep faces.
    float patch = content::fbm2(p.x * 0.03f, p.z * 0.03f, s + 11, 3);
    float dry = content::fbm2(p.x * 0.008f, p.z * 0.008f, s + 17, 3);
    Color grass = lerp(Color{grassColor.r * 0.72f, grassColor.g * 0.78f, grassColor.b * 0.7f, 1},
                       Color{grassColor.r * 1.12f, grassColor.g * 1.06f, grassColor.b * 0.9f, 1}, patch);
    Color straw{(grassColor.r + sandColor.r) * 0.55f, (grassColor.g + sandColor.g) * 0.5f, grassColor.b * 0.9f, 1};
    grass = lerp(grass, straw, smoothstep(0.5f, 0.75f, dry) * 0.7f);
    Color c = lerp(sandColor, grass, smoothstep(sandHeight - 1, sandHeight + 1.5f, h));
    c = lerp(c, snowColor, smoothstep(snowHeight - 3, snowHeight + 3, h));
    // Rock in layered bands, so cliffs and mesas show their strata.
    float band = 0.5f + 0.5f * std::sin(p.y * 0.45f + content::fbm2(p.x * 0.01f, p.z * 0.01f, s + 19, 2) * 4);
    Color rock = lerp(Color{rockColor.r * 0.78f, rockColor.g * 0.76f, rockColor.b * 0.78f, 1},
                      Color{rockColor.r * 1.12f, rockColor.g * 1.08f, rockColor.b * 1.02f, 1}, band);
    c = lerp(c, rock, smoothstep(rockSlope + 0.06f, rockSlope - 0.06f, ny + jitter * 0.08f));
    // Relief: hollows darker and cooler (drifted snow lies blue in them), crests lighter; slopes
    // a little darker than the flats. From the heights' curvature over a cell's neighbours.
    const int i = int(k % size_t(res)), j = int(k / size_t(res));
    auto hAt = [&](int a, int b) {
      return hf->heights[size_t(std::clamp(b, 0, res - 1)) * size_t(res) + size_t(std::clamp(a, 0, res - 1))];
    };
    float curve = (hAt(i - 1, j) + hAt(i + 1, j) + hAt(i, j - 1) + hAt(i, j + 1) - 4 * hAt(i, j)) / hf->cellSize;
    float hollow = std::clamp(curve * 2.5f, -0.3f, 0.35f);
    float steep = std::clamp((1 - ny) * 0.6f, 0.0f, 0.25f);
    float shade = (0.92f + 0.16f * content::valueNoise2(p.x * 0.3f, p.z * 0.3f, s + 13)) * (1 - hollow * 0.6f - steep);
    float cool = std::max(0.0f, hollow) * 0.5f;
    m->colors[k] = {c.r * shade * (1 - cool * 0.35f), c.g * shade * (1 - cool * 0.15f), c.b * shade, 1};
  }
  if (cache) {
    ByteWriter w;
    w.bytes.reserve(8 + key.size() + count * (sizeof(float) + sizeof(Color)));
    w.put(uint32_t(key.size()));
    w.putBytes(key.data(), key.size());
    w.put(uint32_t(res));
    w.putBytes(hf->heights.data(), count * sizeof(float));
    w.putBytes(m->colors.data(), count * sizeof(Color));
    CacheNote note;
    cache->write(entry, w.bytes, &note);
    ContentCache::log(note);
  }
  heights_ = std::move(hf);
  mesh_ = std::move(m);
}

std::shared_ptr<const Heightfield> Terrain::heightfield() const {
  if (!heights_) build();
  return heights_;
}

const Mesh& Terrain::mesh() const {
  if (!mesh_) build();
  return mesh_;
}

const MaterialPtr& Terrain::material() const {
  if (material_) return material_;
  // The default is looked up for drawing only and kept beside the saved field, so a run that draws
  // leaves the component's state as a run that does not.
  if (!defaultMaterial_) {
    MaterialPtr m = materials::find("terrain");
    defaultMaterial_ = m ? m : std::make_shared<Material>();
  }
  return defaultMaterial_;
}

void Terrain::regenerate() {
  heights_.reset();
  mesh_.reset();
  build();
}

float Terrain::heightAt(Vec3 world) const {
  Vec3 local = object().inverseTransformPoint(world);
  Vec3 s = object().lossyScale();
  return object().position().y + heightfield()->sample(local.x, local.z) * s.y;
}

float Water::heightAt(Vec3 world, double t) const {
  // Three crossing swells; the renderer's water shader uses the same numbers.
  static const float dirs[3][2] = {{0.96f, 0.29f}, {-0.37f, 0.93f}, {0.71f, -0.71f}};
  static const float lens[3] = {1.0f, 0.61f, 0.37f};
  static const float amps[3] = {0.5f, 0.3f, 0.2f};
  float h = 0;
  for (int i = 0; i < 3; ++i) {
    float k = 6.2831853f / (waveLength * lens[i]);
    float d = dirs[i][0] * world.x + dirs[i][1] * world.z;
    h += waveHeight * amps[i] * std::sin(k * (d + float(t) * waveSpeed));
  }
  return object().position().y + h;
}

}  // namespace sf
