// GL resources: mesh and texture uploads with their caches, the sprite array, samplers.
#include "backends/sdl_gl/gl_resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/sdl_gl/chunks.h"

namespace sf::gl {
namespace {

// Turns CPU meshes and images into GL objects and caches them by the address of the CPU object. A
// lookup compares the stored weak owner and version with what the caller holds, and uploads again
// only when one differs. init() must run first with a GL context current, because uploads tie the
// shared instance buffer to the mesh's vertex array and unusable images fall back to the white
// texture. Sprites take another path, resampled into layers of one array texture. collectGarbage()
// deletes mesh and texture entries whose owner has died.
struct Vertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

constexpr int kSpriteSize = 64;
constexpr int kSpriteLayers = 16;

// Clamping first keeps the cast in range; the added half rounds to nearest, so 0.5 gives 127.5 +
// 0.5 = 128.
uint8_t toByte(float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The next mipmap level of an RGBA image, box-filtered here: a software driver's glGenerateMipmap
// draws each level with a shader of its own, which costs more than the whole texture (and, the
// first time, the compiling of that shader).
std::vector<uint8_t> halve(const std::vector<uint8_t>& level, int w, int h) {
  // Rounds down but stops at 1, the sizes GL expects of a mipmap chain: 5 x 3 becomes 2 x 1.
  int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
  std::vector<uint8_t> next(size_t(nw) * size_t(nh) * 4, 0);
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x)
      for (int c = 0; c < 4; ++c) {
        // The clamp matters once a side is 1: both samples then fall on texel 0 instead of past
        // the row. At width 5 columns 0 to 3 are read and the last is left out.
        int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
        int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
        auto at = [&](int xx, int yy) { return int(level[(size_t(yy) * size_t(w) + size_t(xx)) * 4 + size_t(c)]); };
        // Adding 2 before dividing by 4 rounds to nearest: texels 0, 0, 1, 1 give 1, not 0.
        next[(size_t(y) * size_t(nw) + size_t(x)) * 4 + size_t(c)] =
            uint8_t((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
      }
  return next;
}

// GL ignores the name 0, so a mesh that was never uploaded may be passed.
void deleteMesh(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
}

}  // namespace

// Instance is seven groups of four floats, so attribute i starts at offset + 16 * i. The pointers
// capture the buffer bound to GL_ARRAY_BUFFER, so the caller binds the instance buffer as well as
// the vertex array first.
void setInstanceAttribs(size_t offset) {
  const size_t stride = sizeof(Instance);
  static_assert(sizeof(Instance) == sizeof(float) * 28);
  for (int i = 0; i < 7; ++i) {
    GLuint loc = GLuint(4 + i);
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(offset + size_t(i) * 16));
    // Divisor 1 advances the attribute once per instance rather than once per vertex.
    glVertexAttribDivisor(loc, 1);
  }
}

// Needs the GL context still current, as it deletes GL names directly.
Resources::~Resources() {
  for (auto& [k, m] : meshes_) deleteMesh(m);
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  deleteMesh(waterMesh_);
  glDeleteBuffers(1, &instanceVbo_);
  GLuint texs[] = {white_, spriteArray_};
  glDeleteTextures(2, texs);
  GLuint samplers[] = {samplerRepeat_, samplerClamp_, samplerNearest_, samplerUpscale_};
  glDeleteSamplers(4, samplers);
}

void Resources::init() {
  // Comes before the disc below, whose upload binds this buffer for its instance attributes.
  glGenBuffers(1, &instanceVbo_);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenTextures(1, &spriteArray_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, spriteArray_);
  // Allocates the full chain, 64 down to 1 in seven levels, because a mipmapped filter needs them
  // all present. spriteLayer fills the pixels in later, one layer at a time.
  for (int lv = 0; (kSpriteSize >> lv) > 0; ++lv)
    glTexImage3D(GL_TEXTURE_2D_ARRAY, lv, GL_RGBA8, kSpriteSize >> lv, kSpriteSize >> lv, kSpriteLayers, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // A sampler bound to a texture unit overrides the texture's own filter and wrap, which is why
  // glTexture sets neither.
  auto sampler = [](GLuint& id, GLint minFilter, GLint magFilter, GLint wrap) {
    glGenSamplers(1, &id);
    glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, magFilter);
    glSamplerParameteri(id, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(id, GL_TEXTURE_WRAP_T, wrap);
  };
  sampler(samplerRepeat_, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT);
  sampler(samplerClamp_, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE);
  sampler(samplerNearest_, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
  sampler(samplerUpscale_, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);

  // The sea: rings about the camera, each wider than the last (unit radius; scaled per water).
  {
    MeshData disc;
    const int rings = 32, segments = 44;
    const float k = 1.22f;
    disc.positions.push_back({0, 0, 0});
    for (int r = 1; r <= rings; ++r) {
      // Runs from about 0.0004 at ring 1 to exactly 1 at ring 32, each gap 1.22 times the one
      // before, so the triangles are finest near the centre.
      float rad = (std::pow(k, float(r)) - 1) / (std::pow(k, float(rings)) - 1);
      for (int i = 0; i < segments; ++i) {
        float a = 6.2831853f * float(i) / float(segments);
        disc.positions.push_back({rad * std::cos(a), 0, rad * std::sin(a)});
      }
    }
    // A fan closes the middle: vertex 0 is the centre, ring 1 starts at vertex 1, and the modulo
    // joins the last segment to the first.
    for (int i = 0; i < segments; ++i)
      disc.indices.insert(disc.indices.end(), {0u, uint32_t(1 + i), uint32_t(1 + (i + 1) % segments)});
    for (int r = 1; r < rings; ++r)
      for (int i = 0; i < segments; ++i) {
        // a and b are neighbours on ring r, c and d the vertices just outside them on ring r + 1;
        // two triangles fill each such quad.
        uint32_t a = uint32_t(1 + (r - 1) * segments + i), b = uint32_t(1 + (r - 1) * segments + (i + 1) % segments);
        uint32_t c = a + uint32_t(segments), d = b + uint32_t(segments);
        disc.indices.insert(disc.indices.end(), {a, c, d, a, d, b});
      }
    uploadMesh(waterMesh_, disc, false);
  }
}

// Fills the gaps of short or absent attribute arrays (up normal, zero uv, white), then replaces
// the buffers' contents. The index order and chunks come from layoutMesh, so the indices uploaded
// are the layout's, not the mesh's own.
void Resources::uploadMesh(GpuMesh& g, const MeshData& m, bool bin) {
  std::vector<Vertex> v(m.positions.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec3& p = m.positions[i];
    Vec3 n = i < m.normals.size() ? m.normals[i] : kUp;
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{0, 0};
    Color c = i < m.colors.size() ? m.colors[i] : Color{1, 1, 1, 1};
    v[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}};
  }
  MeshLayout layout = layoutMesh(m, bin);
  g.centre = layout.centre;
  g.radius = layout.radius;
  g.chunks = std::move(layout.chunks);
  g.cellSize = 0;
  // The GL names and seq are made once; a later upload into the same entry keeps both.
  if (!g.vao) {
    g.seq = nextSeq_++;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  // Bound before the index buffer, since a vertex array records its element buffer binding.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  const std::vector<uint32_t>& idx = layout.indices;
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  g.indexCount = int(idx.size());
  g.vertexCount = int(v.size());
  const GLsizei s = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  setInstanceAttribs(0);
  glBindVertexArray(0);
  g.version = m.version;
}

// The returned pointer goes into the map, whose elements stay put when it grows; it is valid until
// collectGarbage() erases the entry. Null means no mesh or no indices.
MeshInfo* Resources::mesh(const Mesh& m) {
  if (!m) return nullptr;
  GpuMesh& g = meshes_[m.get()];
  // A new mesh at a freed mesh's address must not reuse the old upload.
  bool stale = g.owner.lock() != m;
  if (stale || g.version != m->version || !g.vao) {
    g.owner = m;
    g.lod.reset();
    g.lodLooked = false;
    uploadMesh(g, *m, true);
  }
  return g.indexCount > 0 ? &g : nullptr;
}

// Only a mesh that matches its heightfield's grid gets the terrain layout; others take the
// ordinary path.
MeshInfo* Resources::terrainMesh(const Terrain& t) {
  const Mesh& m = t.mesh();
  auto hf = t.heightfield();
  if (!isTerrainGrid(m.get(), hf.get())) return mesh(m);
  GpuMesh& g = meshes_[m.get()];
  if (g.owner.lock() == m && g.version == m->version && g.vao) return &g;
  g.owner = m;
  TerrainLayout layout = layoutTerrain(*m, *hf);
  uploadMesh(g, layout.data, false);  // keeps the chunk ranges laid out here
  // uploadMesh stored the version of the laid-out data; the cache check above compares with the
  // source mesh's.
  g.version = m->version;
  // Comes after uploadMesh, which overwrites the bounds and chunks and sets cellSize to 0.
  takeTerrainLayout(g, layout, *m, *hf);
  return &g;
}

// Maps the white fallback to 0, so callers can tell that there is no usable image.
uint32_t Resources::texture(const Texture& t) {
  GLuint id = glTexture(t);
  return id == white_ ? 0 : id;
}

GLuint Resources::glTexture(const Texture& t, bool coverage) {
  if (!t) return white_;
  // Up to date first: an image that lets go of its pixels once uploaded has none left.
  if (auto it = textures_.find(t.get()); it != textures_.end()) {
    const GpuTexture& g = it->second;
    if (g.id && g.version == t->version && g.coverage == coverage && g.owner.lock() == t) return g.id;
  }
  // Too few pixels for the stated size gives white and leaves the cache untouched.
  if (t->width <= 0 || t->height <= 0 || t->rgba.size() < size_t(t->width) * size_t(t->height) * 4) return white_;
  GpuTexture& g = textures_[t.get()];
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  g.owner = t;
  g.version = t->version;
  g.coverage = coverage;
  if (coverage) {
    std::vector<uint8_t> rg(size_t(t->width) * size_t(t->height) * 2);
    for (size_t i = 0; i < rg.size() / 2; ++i) {
      rg[i * 2] = t->rgba[i * 4];
      rg[i * 2 + 1] = t->rgba[i * 4 + 1];
    }
    // Rows are 2 * width bytes, not always a multiple of 4, so this relies on the unpack alignment
    // of 1 set in Renderer::init.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, t->width, t->height, 0, GL_RG, GL_UNSIGNED_BYTE, rg.data());
    // Without this limit a mipmapped filter would find the texture incomplete, having only level
    // 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    std::vector<uint8_t> level = t->rgba;
    int w = t->width, h = t->height, lv = 0;
    // A 5 x 3 image goes on to 2 x 1 and 1 x 1, ending with lv = 2 as the last level.
    while (w > 1 || h > 1) {
      level = halve(level, w, h);
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
      glTexImage2D(GL_TEXTURE_2D, ++lv, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lv);
  }
  // Swapping with an empty vector frees the memory, which clear() would not promise.
  if (!t->keepPixels) std::vector<uint8_t>().swap(t->rgba);
  return g.id;
}

// Matches on address and live owner together, so a new image at a dead one's address gets its own
// upload. No image, or no layer to spare, gives layer 0.
int Resources::spriteLayer(const Texture& t) {
  if (!t) return 0;
  for (size_t i = 0; i < spriteLayers_.size(); ++i)
    if (spriteLayers_[i] == t.get() && spriteOwners_[i].lock() == t) return int(i);
  // A new sprite: resample to the array's size into the next free (or the oldest dead) layer.
  size_t layer = spriteLayers_.size();
  // The lowest layer with a dead owner is reused before the list grows.
  for (size_t i = 0; i < spriteOwners_.size(); ++i)
    if (spriteOwners_[i].expired()) {
      layer = i;
      break;
    }
  if (layer >= size_t(kSpriteLayers)) return 0;
  // Starts opaque white, which is what the layer keeps if the image's pixels don't fill its size.
  std::vector<uint8_t> px(size_t(kSpriteSize) * kSpriteSize * 4, 255);
  if (t->width > 0 && t->height > 0 && t->rgba.size() >= size_t(t->width) * size_t(t->height) * 4)
    for (int y = 0; y < kSpriteSize; ++y)
      for (int x = 0; x < kSpriteSize; ++x) {
        // Picks the nearest source texel at or below: for width 100, x = 63 reads column 98.
        int sx = x * t->width / kSpriteSize, sy = y * t->height / kSpriteSize;
        std::memcpy(&px[(size_t(y) * kSpriteSize + size_t(x)) * 4], &t->rgba[(size_t(sy) * size_t(t->width) + size_t(sx)) * 4], 4);
      }
  glBindTexture(GL_TEXTURE_2D_ARRAY, spriteArray_);
  for (int lv = 0, size = kSpriteSize; size > 0; ++lv, size /= 2) {
    // px still holds the previous level, twice this size each way.
    if (lv > 0) px = halve(px, size * 2, size * 2);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, lv, 0, 0, GLint(layer), size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  }
  if (layer == spriteLayers_.size()) {
    spriteLayers_.push_back(t.get());
    spriteOwners_.push_back(t);
  } else {
    spriteLayers_[layer] = t.get();
    spriteOwners_[layer] = t;
  }
  return int(layer);
}

// Sprite layers are not freed here; spriteLayer takes over the dead ones.
void Resources::collectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      deleteMesh(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sf::gl
