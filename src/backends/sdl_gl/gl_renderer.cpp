// The OpenGL renderer. Per frame: gather the render components in one pass over the scene, cull
// against the view, sort opaque items by state and draw each run of one mesh and texture as one
// instanced call; then sky, water, transparent items back to front, all particles in one call,
// debug lines. Handedness flips only here: view space is mirrored in z for OpenGL.
#include "backends/sdl_gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "backends/sdl_gl/shaders.h"
#include "content/meshes.h"
#include "platform/engine.h"

namespace sf::gl {
namespace {

struct Vertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

constexpr int kSpriteSize = 64;
constexpr int kSpriteLayers = 16;

uint8_t toByte(float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The next mipmap level of an RGBA image, box-filtered here: a software driver's glGenerateMipmap
// draws each level with a shader of its own, which costs more than the whole texture (and, the
// first time, the compiling of that shader).
std::vector<uint8_t> halve(const std::vector<uint8_t>& level, int w, int h) {
  int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
  std::vector<uint8_t> next(size_t(nw) * size_t(nh) * 4, 0);
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x)
      for (int c = 0; c < 4; ++c) {
        int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
        int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
        auto at = [&](int xx, int yy) { return int(level[(size_t(yy) * size_t(w) + size_t(xx)) * 4 + size_t(c)]); };
        next[(size_t(y) * size_t(nw) + size_t(x)) * 4 + size_t(c)] =
            uint8_t((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
      }
  return next;
}

void setInstanceAttribs(size_t offset) {
  const size_t stride = sizeof(float) * 28;
  for (int i = 0; i < 7; ++i) {
    GLuint loc = GLuint(4 + i);
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(offset + size_t(i) * 16));
    glVertexAttribDivisor(loc, 1);
  }
}

void fillInstance(float* m16, const Mat4& m) { std::memcpy(m16, glm::value_ptr(m), sizeof(float) * 16); }

}  // namespace

Renderer::~Renderer() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteVertexArrays(1, &waterMesh_.vao);
  glDeleteBuffers(1, &waterMesh_.vbo);
  glDeleteBuffers(1, &waterMesh_.ibo);
  GLuint bufs[] = {instanceVbo_, particleVbo_, lineVbo_, overlayVbo_, overlayIbo_, skyVbo_, skyIbo_, quadVbo_};
  glDeleteBuffers(8, bufs);
  GLuint vaos[] = {particleVao_, lineVao_, overlayVao_, skyVao_, quadVao_};
  glDeleteVertexArrays(5, vaos);
  GLuint texs[] = {white_, spriteArray_};
  glDeleteTextures(2, texs);
  GLuint samplers[] = {samplerRepeat_, samplerClamp_, samplerNearest_, samplerUpscale_};
  glDeleteSamplers(4, samplers);
  glDeleteTextures(1, &sceneColor_);
  glDeleteRenderbuffers(1, &sceneDepth_);
  glDeleteFramebuffers(1, &sceneFbo_);
  upscale_.destroy();
  for (Program* p : {&lit_, &litPlain_, &sky_, &sun_, &water_, &particle_, &line_}) p->destroy();
  for (Program& p : overlay_) p.destroy();
}

bool Renderer::init() {
  const std::string litVS = std::string("#version 330 core\n") + kLitVSBody;
  const std::string plainVS = std::string("#version 330 core\n#define PLAIN\n") + kLitVSBody;
  bool ok = lit_.build("lit", litVS.c_str(), kLitFS) && litPlain_.build("lit, plain", plainVS.c_str(), kLitPlainFS) &&
            sky_.build("sky", kSkyVS, kSkyFS) && sun_.build("sun", kSunVS, kSunFS) &&
            water_.build("water", kWaterVS, kWaterFS) && particle_.build("particles", kParticleVS, kParticleFS) &&
            line_.build("lines", kLineVS, kLineFS);
  for (int mode = 0; ok && mode < 4; ++mode) {
    const std::string fs = "#version 330 core\n#define MODE " + std::to_string(mode) + "\n" + k2dFSBody;
    ok = overlay_[mode].build("overlay", k2dVS, fs.c_str());
  }
  if (!ok) return false;

  glGenBuffers(1, &instanceVbo_);
  // Changing attribute offsets per draw makes software drivers rebuild their vertex fetch code;
  // with base instances every run reads the one instance layout at a different start.
  baseInstance_ = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");

  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const GLsizei ps = sizeof(ParticleInstance);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleInstance, posSize)));
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, ps, reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleInstance, rotLayerAdd)));
  glVertexAttribDivisor(2, 1);

  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(12));

  glGenVertexArrays(1, &overlayVao_);
  glGenBuffers(1, &overlayVbo_);
  glGenBuffers(1, &overlayIbo_);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
  const GLsizei vs = sizeof(Vertex2D);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, vs, reinterpret_cast<void*>(offsetof(Vertex2D, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, vs, reinterpret_cast<void*>(offsetof(Vertex2D, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, vs, reinterpret_cast<void*>(offsetof(Vertex2D, rgba)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, vs, reinterpret_cast<void*>(offsetof(Vertex2D, rim)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, vs, reinterpret_cast<void*>(offsetof(Vertex2D, rimWidth)));
  glBindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenTextures(1, &spriteArray_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, spriteArray_);
  for (int lv = 0; (kSpriteSize >> lv) > 0; ++lv)
    glTexImage3D(GL_TEXTURE_2D_ARRAY, lv, GL_RGBA8, kSpriteSize >> lv, kSpriteSize >> lv, kSpriteLayers, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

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

  // The sky's screen grid: fine enough for the gradient and the glow about the sun, coarse
  // enough that a software rasteriser meets few triangle edges.
  {
    const int gx = kSkyCols, gy = kSkyRows;
    std::vector<float> v;
    std::vector<uint32_t> idx;
    for (int j = 0; j <= gy; ++j)
      for (int i = 0; i <= gx; ++i) v.insert(v.end(), {float(i) / gx * 2 - 1, float(j) / gy * 2 - 1});
    for (int j = 0; j < gy; ++j)
      for (int i = 0; i < gx; ++i) {
        uint32_t a = uint32_t(j * (gx + 1) + i), b = a + 1, c = a + gx + 1, d = c + 1;
        idx.insert(idx.end(), {a, b, d, a, d, c});
      }
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glGenBuffers(1, &skyIbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * 4), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);
    skyUploaded_ = idx;
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);
  }

  // The sea: rings about the camera, each wider than the last (unit radius; scaled per water).
  {
    MeshData disc;
    const int rings = 32, segments = 44;
    const float k = 1.22f;
    disc.positions.push_back({0, 0, 0});
    for (int r = 1; r <= rings; ++r) {
      float rad = (std::pow(k, float(r)) - 1) / (std::pow(k, float(rings)) - 1);
      for (int i = 0; i < segments; ++i) {
        float a = 6.2831853f * float(i) / float(segments);
        disc.positions.push_back({rad * std::cos(a), 0, rad * std::sin(a)});
      }
    }
    for (int i = 0; i < segments; ++i)
      disc.indices.insert(disc.indices.end(), {0u, uint32_t(1 + i), uint32_t(1 + (i + 1) % segments)});
    for (int r = 1; r < rings; ++r)
      for (int i = 0; i < segments; ++i) {
        uint32_t a = uint32_t(1 + (r - 1) * segments + i), b = uint32_t(1 + (r - 1) * segments + (i + 1) % segments);
        uint32_t c = a + uint32_t(segments), d = b + uint32_t(segments);
        disc.indices.insert(disc.indices.end(), {a, c, d, a, d, b});
      }
    uploadMesh(waterMesh_, disc);
    waterMesh_.chunks.clear();
  }

  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return glGetError() == GL_NO_ERROR;
}

void Renderer::uploadMesh(GpuMesh& g, const MeshData& m) {
  std::vector<Vertex> v(m.positions.size());
  Vec3 lo{1e30f}, hi{-1e30f};
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec3& p = m.positions[i];
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
    Vec3 n = i < m.normals.size() ? m.normals[i] : kUp;
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{0, 0};
    Color c = i < m.colors.size() ? m.colors[i] : Color{1, 1, 1, 1};
    v[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}};
  }
  g.centre = v.empty() ? Vec3{} : (lo + hi) * 0.5f;
  g.radius = 0;
  for (const Vec3& p : m.positions) g.radius = std::max(g.radius, glm::length(p - g.centre));
  if (!g.vao) {
    g.seq = nextSeq_++;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  // Indices past the vertex count would read out of bounds: drop such triangles.
  std::vector<uint32_t> idx;
  idx.reserve(m.indices.size());
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    if (m.indices[t] < v.size() && m.indices[t + 1] < v.size() && m.indices[t + 2] < v.size())
      idx.insert(idx.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});
  g.chunks.clear();
  g.cellSize = 0;
  if (idx.size() > 10000 && !noBinning_) {
    // Bin triangles by where they lie on x/z into 16 x 16 chunks, each contiguous in the index buffer.
    const int n = 16;
    std::vector<std::vector<uint32_t>> bins(n * n);
    Vec3 span = glm::max(hi - lo, Vec3{1e-3f});
    for (size_t t = 0; t < idx.size(); t += 3) {
      Vec3 c = (m.positions[idx[t]] + m.positions[idx[t + 1]] + m.positions[idx[t + 2]]) / 3.0f;
      int bx = std::clamp(int((c.x - lo.x) / span.x * n), 0, n - 1), bz = std::clamp(int((c.z - lo.z) / span.z * n), 0, n - 1);
      bins[size_t(bz * n + bx)].insert(bins[size_t(bz * n + bx)].end(), {idx[t], idx[t + 1], idx[t + 2]});
    }
    idx.clear();
    for (auto& b : bins) {
      if (b.empty()) continue;
      GpuMesh::Chunk ch;
      ch.first = GLsizei(idx.size());
      ch.count = GLsizei(b.size());
      Vec3 clo{1e30f}, chi{-1e30f};
      for (uint32_t i : b) {
        clo = glm::min(clo, m.positions[i]);
        chi = glm::max(chi, m.positions[i]);
      }
      ch.centre = (clo + chi) * 0.5f;
      ch.radius = glm::length(chi - clo) * 0.5f;
      ch.top = chi.y;
      idx.insert(idx.end(), b.begin(), b.end());
      g.chunks.push_back(ch);
    }
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  g.indexCount = GLsizei(idx.size());
  g.vertexCount = GLsizei(v.size());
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

Renderer::GpuMesh* Renderer::meshFor(const Mesh& m) {
  if (!m) return nullptr;
  GpuMesh& g = meshes_[m.get()];
  // A new mesh at a freed mesh's address must not reuse the old upload.
  bool stale = g.owner.lock() != m;
  if (stale || g.version != m->version || !g.vao) {
    g.owner = m;
    g.lod.reset();
    g.lodLooked = false;
    uploadMesh(g, *m);
  }
  return g.indexCount > 0 ? &g : nullptr;
}

Renderer::GpuMesh* Renderer::terrainMeshFor(const Terrain& t) {
  const Mesh& m = t.mesh();
  auto hf = t.heightfield();
  if (!m || !hf || hf->columns < 2 || m->positions.size() != size_t(hf->columns) * size_t(hf->rows)) return meshFor(m);
  GpuMesh& g = meshes_[m.get()];
  if (g.owner.lock() == m && g.version == m->version && g.vao) return &g;
  g.owner = m;
  g.version = m->version;
  // Vertices: the grid, then the same grid lowered, for the skirts that hide the cracks where a
  // coarser chunk meets a finer one.
  const int cols = hf->columns, rows = hf->rows;
  const float drop = hf->cellSize * 3;
  MeshData d;
  d.positions = m->positions;
  d.normals = m->normals;
  d.uvs = m->uvs;
  d.colors = m->colors;
  for (size_t i = 0; i < m->positions.size(); ++i) {
    d.positions.push_back(m->positions[i] - Vec3{0, drop, 0});
    if (!m->normals.empty()) d.normals.push_back(m->normals[i]);
    if (!m->uvs.empty()) d.uvs.push_back(m->uvs[i]);
    if (!m->colors.empty()) d.colors.push_back(m->colors[i]);
  }
  const uint32_t low = uint32_t(m->positions.size());
  auto at = [&](int i, int j) { return uint32_t(j * cols + i); };
  const int C = 16;  // cells per chunk side
  std::vector<GpuMesh::Chunk> chunks;
  int chunkRows = 0, chunkCols = 0;
  for (int j0 = 0; j0 < rows - 1; j0 += C, ++chunkRows)
    for (int i0 = 0, col = 0; i0 < cols - 1; i0 += C, ++col) {
      chunkCols = std::max(chunkCols, col + 1);
      int i1 = std::min(i0 + C, cols - 1), j1 = std::min(j0 + C, rows - 1);
      GpuMesh::Chunk ch;
      ch.col = col;
      ch.row = chunkRows;
      Vec3 lo{1e30f}, hi{-1e30f};
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
          lo = glm::min(lo, m->positions[at(i, j)]);
          hi = glm::max(hi, m->positions[at(i, j)]);
        }
      ch.centre = (lo + hi) * 0.5f;
      ch.radius = glm::length(hi - lo) * 0.5f;
      ch.top = hi.y;
      for (int l = 0; l < GpuMesh::Chunk::kLevels; ++l) {
        int st = 1 << l;
        if ((i1 - i0) % st || (j1 - j0) % st) st = 1;  // a ragged edge chunk stays fine
        else ch.maxLevel = l;
        ch.lodFirst[l] = GLsizei(d.indices.size());
        for (int j = j0; j < j1; j += st)
          for (int i = i0; i < i1; i += st) {
            uint32_t a = at(i, j), b = at(i + st, j), c = at(i, j + st), e = at(i + st, j + st);
            d.indices.insert(d.indices.end(), {a, c, e, a, e, b});
          }
        ch.lodCount[l] = GLsizei(d.indices.size()) - ch.lodFirst[l];
        // A skirt hangs, both faces, from each border sample down to its lowered copy: where this
        // edge meets a finer one, the gaps between them are covered. (Where a finer edge rises
        // above a coarser one the overlap shows nothing.)
        auto skirt = [&](uint32_t p, uint32_t q) {
          d.indices.insert(d.indices.end(), {p, q, q + low, p, q + low, p + low, p, p + low, q + low, p, q + low, q});
        };
        for (int side = 0; side < 4; ++side) {
          ch.skirtFirst[l][side] = GLsizei(d.indices.size());
          if (l > 0 && l <= ch.maxLevel) {
            if (side < 2)
              for (int i = i0; i < i1; i += st) skirt(at(i, side ? j1 : j0), at(i + st, side ? j1 : j0));
            else
              for (int j = j0; j < j1; j += st) skirt(at(side == 3 ? i1 : i0, j), at(side == 3 ? i1 : i0, j + st));
          }
          ch.skirtCount[l][side] = GLsizei(d.indices.size()) - ch.skirtFirst[l][side];
        }
      }
      ch.first = ch.lodFirst[0];
      ch.count = ch.lodCount[0];
      chunks.push_back(ch);
    }
  noBinning_ = true;  // keep the chunk ranges built here
  uploadMesh(g, d);
  noBinning_ = false;
  g.chunks = std::move(chunks);
  g.cellSize = hf->cellSize;
  g.gridLo = Vec3{1e30f};
  g.gridHi = Vec3{-1e30f};
  for (const Vec3& q : m->positions) {
    g.gridLo = glm::min(g.gridLo, q);
    g.gridHi = glm::max(g.gridHi, q);
  }
  g.chunkCols = chunkCols;
  g.chunkRows = chunkRows;
  return &g;
}

GLuint Renderer::textureFor(const Texture& t, bool coverage) {
  if (!t) return white_;
  // Up to date first: an image that lets go of its pixels once uploaded has none left.
  if (auto it = textures_.find(t.get()); it != textures_.end()) {
    const GpuTexture& g = it->second;
    if (g.id && g.version == t->version && g.coverage == coverage && g.owner.lock() == t) return g.id;
  }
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, t->width, t->height, 0, GL_RG, GL_UNSIGNED_BYTE, rg.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    std::vector<uint8_t> level = t->rgba;
    int w = t->width, h = t->height, lv = 0;
    while (w > 1 || h > 1) {
      level = halve(level, w, h);
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
      glTexImage2D(GL_TEXTURE_2D, ++lv, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lv);
  }
  if (!t->keepPixels) std::vector<uint8_t>().swap(t->rgba);
  return g.id;
}

int Renderer::spriteLayerFor(const Texture& t) {
  if (!t) return 0;
  for (size_t i = 0; i < spriteLayers_.size(); ++i)
    if (spriteLayers_[i] == t.get() && spriteOwners_[i].lock() == t) return int(i);
  // A new sprite: resample to the array's size into the next free (or the oldest dead) layer.
  size_t layer = spriteLayers_.size();
  for (size_t i = 0; i < spriteOwners_.size(); ++i)
    if (spriteOwners_[i].expired()) {
      layer = i;
      break;
    }
  if (layer >= size_t(kSpriteLayers)) return 0;
  std::vector<uint8_t> px(size_t(kSpriteSize) * kSpriteSize * 4, 255);
  if (t->width > 0 && t->height > 0 && t->rgba.size() >= size_t(t->width) * size_t(t->height) * 4)
    for (int y = 0; y < kSpriteSize; ++y)
      for (int x = 0; x < kSpriteSize; ++x) {
        int sx = x * t->width / kSpriteSize, sy = y * t->height / kSpriteSize;
        std::memcpy(&px[(size_t(y) * kSpriteSize + size_t(x)) * 4], &t->rgba[(size_t(sy) * size_t(t->width) + size_t(sx)) * 4], 4);
      }
  glBindTexture(GL_TEXTURE_2D_ARRAY, spriteArray_);
  for (int lv = 0, size = kSpriteSize; size > 0; ++lv, size /= 2) {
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

void Renderer::collectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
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

void Renderer::setFrameUniforms(Program& p, const Mat4& viewProj, Vec3 camPos) {
  p.use();
  glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(p.loc("uCamPos"), 1, &camPos.x);
  glUniform3fv(p.loc("uSunDir"), 1, &sunDir_.x);
  glUniform3fv(p.loc("uSunColor"), 1, &sunColor_.x);
  glUniform3f(p.loc("uAmbSky"), env_.ambSky.r, env_.ambSky.g, env_.ambSky.b);
  glUniform3f(p.loc("uAmbGround"), env_.ambGround.r, env_.ambGround.g, env_.ambGround.b);
  glUniform3f(p.loc("uFogColor"), env_.fog.r, env_.fog.g, env_.fog.b);
  float span = std::max(1.0f, env_.fogEnd - env_.fogStart);
  glUniform2f(p.loc("uFog"), env_.fogStart, 1.0f / span);
}

void Renderer::drawItems(std::vector<DrawItem>& items, bool transparent) {
  if (items.empty()) return;
  if (transparent) {
    std::sort(items.begin(), items.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth != b.depth ? a.depth > b.depth : a.seq < b.seq; });
  } else {
    // Terrain last, so what stands on it hides its pixels before they are shaded.
    // Ties keep the gathering order (std::sort with it as the last key: no scratch buffer).
    std::sort(items.begin(), items.end(), [this](const DrawItem& a, const DrawItem& b) {
      bool ta = !a.mesh->chunks.empty(), tb = !b.mesh->chunks.empty();
      if (ta != tb) return tb;
      if (a.doubleSided != b.doubleSided) return b.doubleSided;
      if ((a.texture == white_) != (b.texture == white_)) return b.texture == white_;  // fewer program changes
      if (a.mesh != b.mesh) return a.mesh->seq < b.mesh->seq;
      if (a.texture != b.texture) return a.texture < b.texture;
      return a.seq < b.seq;
    });
  }
  // Runs of one mesh, texture and state become one instanced draw.
  instances_.clear();
  std::vector<Run>& runs = runs_;
  runs.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    if (runs.empty() || runs.back().item->mesh != it.mesh || runs.back().item->texture != it.texture ||
        runs.back().item->doubleSided != it.doubleSided || runs.back().item->additive != it.additive)
      runs.push_back({instances_.size(), 0, &it});
    instances_.push_back(it.inst);
    ++runs.back().count;
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  size_t bytes = instances_.size() * sizeof(Instance);
  if (bytes > instanceCap_) {
    instanceCap_ = std::max(bytes, instanceCap_ * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCap_), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCap_), nullptr, GL_STREAM_DRAW);  // orphan
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances_.data());
  Program* prog = nullptr;
  bool cull = true, additive = false;
  glEnable(GL_CULL_FACE);
  for (const Run& r : runs) {
    const DrawItem& it = *r.item;
    if (it.doubleSided == cull) {
      cull = !it.doubleSided;
      if (cull) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
    }
    Program* want = it.texture != white_ ? &lit_ : &litPlain_;
    bool blendChanged = transparent && it.additive != additive;
    if (blendChanged) {
      additive = it.additive;
      glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    if (want != prog || blendChanged) {
      prog = want;
      prog->use();
      glUniform1f(prog->loc("uAdditive"), additive ? 1.0f : 0.0f);
    }
    glBindVertexArray(it.mesh->vao);
    if (!baseInstance_) {
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      setInstanceAttribs(r.first * sizeof(Instance));
    }
    if (prog == &lit_) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, it.texture);
    }
    if (!it.mesh->chunks.empty() && r.count == 1) {
      // One placement of a chunked mesh: only the chunks in view, in one call.
      Mat4 model = glm::make_mat4(instances_[r.first].model);
      Vec3 s = glm::abs(Vec3{glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
      float k = std::max(s.x, std::max(s.y, s.z));
      std::vector<GLsizei>& counts = chunkCounts_;
      std::vector<const void*>& offsets = chunkOffsets_;
      counts.clear();
      offsets.clear();
      auto range = [&](GLsizei first, GLsizei count) {
        if (count <= 0) return;
        counts.push_back(count);
        offsets.push_back(reinterpret_cast<const void*>(size_t(first) * 4));
        stats_.triangles += count / 3;
        stats_.vertices += count;  // upper bound
      };
      const GpuMesh& gm = *it.mesh;
      // Each chunk's level of detail, or -1 when it is not drawn.
      std::vector<int>& level = chunkLevels_;
      level.assign(gm.chunks.size(), -1);
      for (size_t ci = 0; ci < gm.chunks.size(); ++ci) {
        const GpuMesh::Chunk& ch = gm.chunks[ci];
        float d;
        Vec3 c = Vec3(model * Vec4(ch.centre, 1));
        if (!inView(c, ch.radius * k, d)) continue;
        // Ground more than a metre under the sea, which is opaque, stays hidden even in the waves'
        // troughs: leave it out.
        if (hasSea_ && Vec3(model * Vec4(ch.centre.x, ch.top, ch.centre.z, 1)).y < seaLevel_ - 1 && c.x > seaBounds_.x &&
            c.z > seaBounds_.y && c.x < seaBounds_.z && c.z < seaBounds_.w)
          continue;
        level[ci] = 0;
        if (gm.cellSize > 0) {
          // Coarser samples where a cell would be small on screen: a software rasteriser pays
          // for every triangle, and small ones cost the most per pixel.
          float dist = std::max(1.0f, glm::length(c - camPos_) - ch.radius * k);
          float cellPx = gm.cellSize * k * pixelsPerUnit_ * render::quality().terrainDetail / dist;
          level[ci] = std::min(ch.maxLevel, cellPx >= 24 ? 0 : cellPx >= 12 ? 1 : cellPx >= 6 ? 2 : 3);
        }
      }
      for (size_t ci = 0; ci < gm.chunks.size(); ++ci) {
        const GpuMesh::Chunk& ch = gm.chunks[ci];
        const int l = level[ci];
        if (l < 0) continue;
        if (gm.cellSize <= 0) {
          range(ch.first, ch.count);
          continue;
        }
        range(ch.lodFirst[l], ch.lodCount[l]);
        // Skirts only on the sides that meet a finer neighbour.
        const int dc[4] = {0, 0, -1, 1}, dr[4] = {-1, 1, 0, 0};
        for (int side = 0; l > 0 && side < 4; ++side) {
          int nc = ch.col + dc[side], nr = ch.row + dr[side];
          if (nc < 0 || nr < 0 || nc >= gm.chunkCols || nr >= gm.chunkRows) continue;
          int nl = level[size_t(nr) * size_t(gm.chunkCols) + size_t(nc)];
          if (nl >= 0 && nl < l) range(ch.skirtFirst[l][side], ch.skirtCount[l][side]);
        }
      }
      if (baseInstance_) {  // multi-draw has no base instance: point the attributes at this one
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        setInstanceAttribs(r.first * sizeof(Instance));
      }
      if (!counts.empty())
        glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(), GLsizei(counts.size()));
      if (baseInstance_) setInstanceAttribs(0);
    } else {
      if (baseInstance_)
        glDrawElementsInstancedBaseInstance(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(r.count),
                                            GLuint(r.first));
      else
        glDrawElementsInstanced(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(r.count));
      stats_.triangles += long(it.mesh->indexCount / 3) * long(r.count);
      stats_.vertices += long(it.mesh->vertexCount) * long(r.count);
    }
    stats_.drawCalls++;
    stats_.batches++;
  }
  if (!cull) glEnable(GL_CULL_FACE);
  if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(0);
}

void Renderer::drawSky(Vec3 fwd, Vec3 right, Vec3 up, float tanX, float tanY) {
  // The sky's cells that the ground certainly covers are left out: looking down, the whole screen
  // would otherwise be depth-tested once more for nothing. A ray is certainly stopped by a floor's
  // surface (continuous, facing up) when it starts above that surface and is below the floor's
  // lowest point at P, nearer than the far plane, with its path over the floor in between: the
  // camera is over the floor and P inside it, or the ray is above the floor's highest point at
  // Q, beyond the near plane, and Q and P are both inside. The floor's shape is convex and the
  // rays between a cell's corners meet a plane inside the corners' quadrilateral, where depth is
  // at most theirs: a cell whose four corners one floor stops is hidden.
  const Vec3 cam = camPos_;
  constexpr int cols = kSkyCols, rows = kSkyRows;
  uint32_t covered[(cols + 1) * (rows + 1)];
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i) {
      const float x = float(i) / cols * 2 - 1, y = float(j) / rows * 2 - 1;
      const Vec3 d = fwd + right * (x * tanX) + up * (y * tanY);  // its depth grows by 1 per unit
      uint32_t bits = 0;
      for (size_t f = 0; f < floors_.size() && f < 32 && d.y < -1e-4f; ++f) {
        const Floor& fl = floors_[f];
        const float t = (cam.y - fl.low) / -d.y;
        if (t <= 0 || t >= far_ * 0.98f || !fl.holds(cam.x + d.x * t, cam.z + d.z * t)) continue;
        if (!fl.overIt) {
          const float q = (cam.y - fl.high) / -d.y;
          if (q <= 2 * near_ || !fl.holds(cam.x + d.x * q, cam.z + d.z * q)) continue;
        }
        bits |= 1u << f;
      }
      covered[j * (cols + 1) + i] = bits;
    }
  skyIndices_.clear();
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      uint32_t a = uint32_t(j * (cols + 1) + i), b = a + 1, c = a + cols + 1, e = c + 1;
      if (covered[a] & covered[b] & covered[c] & covered[e]) continue;
      skyIndices_.insert(skyIndices_.end(), {a, b, e, a, e, c});
    }
  stats_.skyCells = int(skyIndices_.size() / 6);
  if (skyIndices_.empty()) return;
  sky_.use();
  glUniform3fv(sky_.loc("uCamRight"), 1, &right.x);
  glUniform3fv(sky_.loc("uCamUp"), 1, &up.x);
  glUniform3fv(sky_.loc("uCamFwd"), 1, &fwd.x);
  glUniform2f(sky_.loc("uTan"), tanX, tanY);
  glUniform3f(sky_.loc("uSkyTop"), env_.top.r, env_.top.g, env_.top.b);
  glUniform3f(sky_.loc("uSkyHorizon"), env_.horizon.r, env_.horizon.g, env_.horizon.b);
  glUniform3f(sky_.loc("uSkyBottom"), env_.bottom.r, env_.bottom.g, env_.bottom.b);
  glUniform3f(sky_.loc("uFogColor"), env_.fog.r, env_.fog.g, env_.fog.b);
  glUniform3fv(sky_.loc("uSunDir"), 1, &sunDir_.x);
  glUniform3fv(sky_.loc("uSunColor"), 1, &sunColor_.x);
  glUniform1f(sky_.loc("uSunSize"), env_.sunSize);
  glBindVertexArray(skyVao_);  // binds its index buffer too
  if (skyIndices_ != skyUploaded_) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(skyIndices_.size() * 4), skyIndices_.data());
    skyUploaded_ = skyIndices_;
  }
  glDisable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, GLsizei(skyIndices_.size()), GL_UNSIGNED_INT, nullptr);
  stats_.drawCalls++;
}

void Renderer::drawSun(Vec3 fwd, Vec3 right, Vec3 up, float tanX, float tanY) {
  // The halo fades out within about 14 degrees of the sun; past that square nothing is added.
  const float kHalo = 14 * kDegToRad;
  Vec3 toSun = -sunDir_;
  float ahead = glm::dot(toSun, fwd);
  if (ahead <= 0.05f || sunColor_ == Vec3{0}) return;
  // Farther from the view's axis than its corners plus the halo: nothing of it shows. (Without
  // this a sun well off to the side would get a square as large as the screen.)
  if (std::acos(std::min(ahead, 1.0f)) > std::atan(std::sqrt(tanX * tanX + tanY * tanY)) + kHalo) return;
  Vec2 at{glm::dot(toSun, right) / ahead / tanX, glm::dot(toSun, up) / ahead / tanY};
  // The square's half size on screen, with room for the stretch away from the view's centre.
  float half = std::tan(kHalo) / ahead / ahead;
  Vec2 size{half / tanX, half / tanY};
  if (std::abs(at.x) - size.x > 1 || std::abs(at.y) - size.y > 1) return;
  float e = std::cos(kHalo), e4 = e * e * e * e, e16 = e4 * e4 * e4 * e4;
  sun_.use();
  glUniform4f(sun_.loc("uQuad"), at.x, at.y, size.x, size.y);
  glUniform3fv(sun_.loc("uCamRight"), 1, &right.x);
  glUniform3fv(sun_.loc("uCamUp"), 1, &up.x);
  glUniform3fv(sun_.loc("uCamFwd"), 1, &fwd.x);
  glUniform2f(sun_.loc("uTan"), tanX, tanY);
  glUniform3fv(sun_.loc("uSunDir"), 1, &sunDir_.x);
  glUniform3fv(sun_.loc("uSunColor"), 1, &sunColor_.x);
  glUniform1f(sun_.loc("uSunSize"), env_.sunSize);
  glUniform1f(sun_.loc("uEdge"), e16 * e16 * e16 * e16 * e16);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glBindVertexArray(quadVao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  stats_.drawCalls++;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
}

void Renderer::drawWater(const Water& w, const Mat4& viewProj, Vec3 camPos) {
  water_.use();
  setFrameUniforms(water_, viewProj, camPos);
  // The disc follows the camera in steps (so its vertices do not swim over the waves) and is
  // trimmed to the water's own square.
  Vec3 p = w.object().position();
  float half = w.size * 0.5f;
  const float step = kWaterStep;
  Vec3 centre{std::round(camPos.x / step) * step, p.y, std::round(camPos.z / step) * step};
  const float radius = waterRadius(w);
  Mat4 model = glm::scale(glm::translate(Mat4(1), centre), Vec3{radius, 1, radius});
  glUniformMatrix4fv(water_.loc("uModel"), 1, GL_FALSE, glm::value_ptr(model));
  glUniform4f(water_.loc("uBounds"), p.x - half, p.z - half, p.x + half, p.z + half);
  glUniform4f(water_.loc("uWave"), w.waveHeight, std::max(0.1f, w.waveLength), w.waveSpeed, float(std::fmod(time_, 10000.0)));
  glUniform3f(water_.loc("uDeep"), w.deepColor.r, w.deepColor.g, w.deepColor.b);
  glUniform3f(water_.loc("uShallow"), w.shallowColor.r, w.shallowColor.g, w.shallowColor.b);
  glUniform1f(water_.loc("uOpacity"), std::clamp(w.opacity, 0.0f, 1.0f));
  glUniform3f(water_.loc("uSkyTop"), env_.top.r, env_.top.g, env_.top.b);
  glUniform3f(water_.loc("uSkyHorizon"), env_.horizon.r, env_.horizon.g, env_.horizon.b);
  glUniform3f(water_.loc("uSkyBottom"), env_.bottom.r, env_.bottom.g, env_.bottom.b);
  glUniform1f(water_.loc("uSunSize"), env_.sunSize);
  glBindVertexArray(waterMesh_.vao);
  glDisable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, waterMesh_.indexCount, GL_UNSIGNED_INT, nullptr);
  stats_.triangles += waterMesh_.indexCount / 3;
  stats_.vertices += waterMesh_.vertexCount;
  glEnable(GL_CULL_FACE);
  stats_.drawCalls++;
}

void Renderer::drawParticles(const Mat4& viewProj, Vec3 camPos, Vec3 right, Vec3 up) {
  if (particles_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  size_t bytes = particles_.size() * sizeof(ParticleInstance);
  if (bytes > particleCap_) particleCap_ = std::max(bytes, particleCap_ * 2);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleCap_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), particles_.data());
  particle_.use();
  setFrameUniforms(particle_, viewProj, camPos);
  glUniform3fv(particle_.loc("uCamRight"), 1, &right.x);
  glUniform3fv(particle_.loc("uCamUp"), 1, &up.x);
  glUniform1i(particle_.loc("uSprites"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, spriteArray_);
  glActiveTexture(GL_TEXTURE0);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(particles_.size()));
  stats_.drawCalls++;
  glEnable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Renderer::drawLines(const Mat4& viewProj) {
  const auto& lines = debug::lines();
  if (!debug::enabled() || lines.empty()) return;
  std::vector<float>& v = lineVertices_;
  v.clear();
  v.reserve(lines.size() * 14);
  for (const debug::Line& l : lines)
    for (Vec3 p : {l.a, l.b}) v.insert(v.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
  line_.use();
  glUniformMatrix4fv(line_.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(lineVao_);
  glDrawArrays(GL_LINES, 0, GLsizei(lines.size() * 2));
  stats_.drawCalls++;
  glEnable(GL_DEPTH_TEST);
}

bool Renderer::inView(Vec3 centre, float r, float& depth) const {
  Vec3 v = Vec3(w2c_ * Vec4(centre, 1));
  depth = v.z;
  if (v.z + r < near_ || v.z - r > far_) return false;
  if (std::abs(v.x) * cx_ - v.z * sx_ > r) return false;
  if (std::abs(v.y) * cy_ - v.z * sy_ > r) return false;
  return true;
}

bool Renderer::sceneTarget(int w, int h) {
  if (sceneFbo_ && w == sceneW_ && h == sceneH_) return true;
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenTextures(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
  }
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (ok && !upscale_) {
    ok = upscale_.build("upscale", kUpscaleVS, kUpscaleFS);
    if (ok) {
      upscale_.use();
      glUniform1i(upscale_.loc("uScene"), 0);
    }
  }
  if (!ok) {
    log::warning("renderer: no reduced-resolution target; the scene is drawn at full size");
    glDeleteTextures(1, &sceneColor_);
    glDeleteRenderbuffers(1, &sceneDepth_);
    glDeleteFramebuffers(1, &sceneFbo_);
    sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
    sceneFailed_ = true;
    return false;
  }
  sceneW_ = w;
  sceneH_ = h;
  return true;
}

void Renderer::drawScene(int width, int height) {
  // Below full resolution the scene's pixels, which a software rasteriser pays for one by one, fall
  // with the square of the scale; the HUD is drawn afterwards at the window's size.
  const float scale = render::quality().resolution;
  const int w = std::max(1, int(float(width) * scale + 0.5f)), h = std::max(1, int(float(height) * scale + 0.5f));
  if (width <= 0 || height <= 0 || (w == width && h == height) || sceneFailed_ || !sceneTarget(w, h)) {
    drawSceneAt(width, height);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  drawSceneAt(w, h);
  // Our own pass rather than glBlitFramebuffer, which cost more per pixel in the software driver.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  upscale_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  // Exactly half size: each texel becomes two by two pixels, crisper than a blend and cheaper.
  glBindSampler(0, w * 2 == width && h * 2 == height ? samplerNearest_ : samplerUpscale_);
  glBindVertexArray(quadVao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  stats_.drawCalls++;
  glBindSampler(0, 0);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

void Renderer::drawSceneAt(int width, int height) {
  stats_ = {};
  ++frame_;
  if (frame_ % 300 == 0) collectGarbage();
  time_ = sf::time::now();

  // One pass over the scene for everything the renderer needs.
  std::vector<Component*>& items = sceneItems_;
  detail::allComponentsOfType(&detail::isA<detail::RenderItem>, items);
  Camera* cam = nullptr;
  Camera* namedCam = nullptr;
  Camera* anyCam = nullptr;
  const Environment* envc = nullptr;
  const Light* sun = nullptr;
  auto& renderers = renderers_;
  auto& terrains = terrains_;
  auto& waters = waters_;
  auto& systems = systems_;
  auto& lights = lights_;
  renderers.clear();
  terrains.clear();
  waters.clear();
  systems.clear();
  lights.clear();
  renderers.reserve(items.size());
  for (Component* c : items) {
    if (!c->enabled()) continue;
    auto* ri = static_cast<detail::RenderItem*>(c);
    switch (ri->renderKind()) {
      case detail::RenderItem::kCamera: {
        auto* k = static_cast<Camera*>(ri);
        if (k->isMain && !cam) cam = k;
        if (!namedCam && k->object().name() == "Main Camera") namedCam = k;
        if (!anyCam) anyCam = k;
        break;
      }
      case detail::RenderItem::kMeshRenderer: renderers.push_back(static_cast<const MeshRenderer*>(ri)); break;
      case detail::RenderItem::kLight: {
        auto* l = static_cast<const Light*>(ri);
        if (l->lightType == LightType::Directional) {
          if (!sun) sun = l;
        } else if (l->intensity() > 0 && l->range > 0) {
          lights.push_back(l);
        }
        break;
      }
      case detail::RenderItem::kEnvironment:
        if (!envc) envc = static_cast<const Environment*>(ri);
        break;
      case detail::RenderItem::kTerrain: terrains.push_back(static_cast<const Terrain*>(ri)); break;
      case detail::RenderItem::kWater: waters.push_back(static_cast<const Water*>(ri)); break;
      case detail::RenderItem::kParticles: systems.push_back(static_cast<const ParticleSystem*>(ri)); break;
    }
  }
  if (!cam) cam = namedCam ? namedCam : anyCam;

  // Environment (defaults when the scene has none).
  {
    Environment defaults;
    const Environment& e = envc ? *envc : defaults;
    const float reach = render::quality().drawDistance;
    env_ = {e.skyTop,      e.skyHorizon,    e.skyBottom,         e.fogColor, e.ambientSky,
            e.ambientGround, e.fogStart * reach, e.fogEnd * reach, e.sunSize};
  }
  const RenderQuality& quality = render::quality();
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(env_.fog.r, env_.fog.g, env_.fog.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam || width <= 0 || height <= 0) return;

  // Camera. Our view space is left-handed with +Z forward; OpenGL's looks down -Z, so mirror z.
  const Object& co = cam->object();
  Vec3 camPos = co.position();
  Quat camRot = co.rotation();
  Vec3 fwd = camRot * kForward, right = camRot * kRight, up = camRot * kUp;
  float aspect = float(width) / float(height);
  float nearZ = std::max(0.01f, cam->nearClip), farZ = std::max(nearZ + 0.1f, cam->farClip * quality.drawDistance);
  float fovY = std::clamp(cam->fieldOfView, 1.0f, 179.0f) * kDegToRad;
  Mat4 view = glm::scale(Mat4(1), Vec3{1, 1, -1}) * cam->worldToCamera();
  Mat4 proj = glm::perspective(fovY, aspect, nearZ, farZ);
  Mat4 viewProj = proj * view;
  w2c_ = cam->worldToCamera();
  float tanY = std::tan(fovY * 0.5f), tanX = tanY * aspect;
  cx_ = 1 / std::sqrt(1 + tanX * tanX);
  sx_ = tanX * cx_;
  cy_ = 1 / std::sqrt(1 + tanY * tanY);
  sy_ = tanY * cy_;
  near_ = nearZ;
  far_ = farZ;
  auto visible = [this](Vec3 centre, float r, float& depth) { return inView(centre, r, depth); };
  const float pixelsPerUnit = float(height) * 0.5f / tanY;  // at a depth of one metre
  pixelsPerUnit_ = pixelsPerUnit;
  camPos_ = camPos;

  // Lights: the sun and the point lights that matter most to this view.
  if (sun) {
    sunDir_ = sf::normalize(sun->object().forward());
    sunColor_ = Vec3{sun->color.r, sun->color.g, sun->color.b} * sun->intensity();
  } else {
    sunDir_ = sf::normalize(Vec3{0.4f, -0.8f, 0.35f});
    sunColor_ = {1, 0.97f, 0.9f};
  }
  points_.clear();
  for (const Light* l : lights) {
    Vec3 p = l->object().position();
    float d;
    if (!visible(p, l->range, d)) continue;
    points_.push_back({p, l->range, Vec3{l->color.r, l->color.g, l->color.b} * l->intensity(),
                       glm::length(p - camPos) - l->range});
  }
  std::sort(points_.begin(), points_.end(), [](const PointLight& a, const PointLight& b) { return a.score < b.score; });
  if (points_.size() > 8) points_.resize(8);
  stats_.lights = int(points_.size());

  hasSea_ = false;
  for (const Water* w : waters) {
    Vec3 p = w->object().position();
    float h = w->size * 0.5f;
    if (!hasSea_ || p.y > seaLevel_) seaBounds_ = {p.x - h, p.z - h, p.x + h, p.z + h};
    seaLevel_ = hasSea_ ? std::max(seaLevel_, p.y) : p.y;
    hasSea_ = true;
  }

  // Build the draw items.
  opaque_.clear();
  transparent_.clear();
  auto add = [&](GpuMesh* gm, const Material& mat, const Mat4& model, float depth) {
    DrawItem it;
    it.mesh = gm;
    it.texture = textureFor(mat.texture);
    it.transparent = mat.transparent;
    it.additive = mat.transparent && mat.additive;
    it.doubleSided = mat.doubleSided;
    it.depth = depth;
    fillInstance(it.inst.model, model);
    it.inst.color[0] = mat.color.r;
    it.inst.color[1] = mat.color.g;
    it.inst.color[2] = mat.color.b;
    it.inst.color[3] = mat.color.a;
    it.inst.emissive[0] = mat.emissive.r;
    it.inst.emissive[1] = mat.emissive.g;
    it.inst.emissive[2] = mat.emissive.b;
    it.inst.emissive[3] = 0;
    it.inst.params[0] = mat.tiling.x;
    it.inst.params[1] = mat.tiling.y;
    it.inst.params[2] = mat.specular;
    it.inst.params[3] = mat.unlit ? 1.0f : 0.0f;
    auto& into = it.transparent ? transparent_ : opaque_;
    it.seq = uint32_t(into.size());
    into.push_back(it);
    stats_.instances++;
  };
  static const Material kDefault{};
  for (const MeshRenderer* r : renderers) {
    if (!r->visible || !r->mesh) continue;
    const MaterialPtr& m = r->sharedMaterial();
    if (!quality.blobShadows && m && m->name == "blob_shadow") continue;
    GpuMesh* gm = meshFor(r->mesh);
    if (!gm) continue;
    const Object& o = r->object();
    Mat4 model = o.localToWorld();
    Vec3 s = glm::abs(o.lossyScale());
    float depth;
    float radius = gm->radius * std::max(s.x, std::max(s.y, s.z));
    // Out of view, or smaller than about a pixel on screen: nothing to draw.
    if (!visible(Vec3(model * Vec4(gm->centre, 1)), radius, depth) || radius * pixelsPerUnit < 0.6f * depth) {
      stats_.culled++;
      continue;
    }
    // Small on screen: the coarser stand-in, when the mesh has one (sooner at a lower detail).
    if (radius * pixelsPerUnit * quality.terrainDetail < 24 * depth) {
      if (!gm->lodLooked) {
        gm->lodLooked = true;
        if (!r->mesh->name.empty()) gm->lod = assets::findMesh(r->mesh->name + "@lod");
      }
      if (gm->lod)
        if (GpuMesh* lm = meshFor(gm->lod)) gm = lm;
    }
    add(gm, m ? *m : kDefault, model, depth);
  }
  floors_.clear();
  const float clear = 2 * nearZ + 2;  // the camera this far above a surface sees it beyond the near plane
  for (const Terrain* t : terrains) {
    GpuMesh* gm = terrainMeshFor(*t);
    if (!gm) continue;
    const MaterialPtr& m = t->material();
    const Mat4 model = t->object().localToWorld();
    add(gm, m ? *m : kDefault, model, 0);
    // Under a sea, chunks deep below it are left out: there the water is the floor.
    const bool axisAligned = std::abs(model[0].y) + std::abs(model[0].z) + std::abs(model[1].x) + std::abs(model[1].z) +
                                 std::abs(model[2].x) + std::abs(model[2].y) < 1e-5f &&
                             model[0].x > 0 && model[1].y > 0 && model[2].z > 0;
    if (gm->cellSize > 0 && axisAligned && !hasSea_ && !(m && m->transparent)) {
      const float m1 = 1;  // a metre in from the edge
      Vec3 lo = Vec3(model * Vec4(gm->gridLo, 1)), hi = Vec3(model * Vec4(gm->gridHi, 1));
      Floor f{lo.y, hi.y, {lo.x + m1, lo.z + m1, hi.x - m1, hi.z - m1}};
      f.overIt = f.holds(camPos.x, camPos.z) && camPos.y > t->heightAt(camPos) + clear;
      floors_.push_back(f);
    }
  }
  for (const Water* w : waters) {
    // The disc drawWater lays about the camera: its rings are polygons and its centre moves in
    // steps, so count on a little less than its radius.
    Vec3 p = w->object().position();
    const float half = w->size * 0.5f, swell = std::abs(w->waveHeight);
    Floor f{p.y - swell, p.y + swell, {p.x - half, p.z - half, p.x + half, p.z + half}, {camPos.x, camPos.z},
            waterRadius(*w) * 0.99f - kWaterStep};
    f.overIt = f.holds(camPos.x, camPos.z) && camPos.y > f.high + clear;
    floors_.push_back(f);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // clockwise seen from outside, in our frame and after the mirror
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  {
    float pos[32], col[32];
    for (size_t i = 0; i < points_.size(); ++i) {
      pos[i * 4 + 0] = points_[i].pos.x;
      pos[i * 4 + 1] = points_[i].pos.y;
      pos[i * 4 + 2] = points_[i].pos.z;
      pos[i * 4 + 3] = points_[i].range;
      col[i * 4 + 0] = points_[i].color.x;
      col[i * 4 + 1] = points_[i].color.y;
      col[i * 4 + 2] = points_[i].color.z;
      col[i * 4 + 3] = 1;
    }
    for (Program* p : {&lit_, &litPlain_}) {
      setFrameUniforms(*p, viewProj, camPos);
      glUniform1i(p->loc("uPointCount"), GLint(points_.size()));
      if (!points_.empty()) {
        glUniform4fv(p->loc("uPointPos"), GLsizei(points_.size()), pos);
        glUniform4fv(p->loc("uPointColor"), GLsizei(points_.size()), col);
      }
    }
    lit_.use();
    glUniform1i(lit_.loc("uTex"), 0);
  }
  for (GLuint unit : {0u, 1u}) glBindSampler(unit, 0);
  glBindSampler(0, samplerRepeat_);
  drawItems(opaque_, false);

  // Water before the sky, so the sky is not shaded under the sea; opaque, and it writes depth so
  // what is under it stays hidden from the transparent passes.
  glDepthMask(GL_TRUE);
  for (const Water* w : waters) drawWater(*w, viewProj, camPos);

  glDisable(GL_BLEND);
  // Sky where nothing was drawn.
  glDepthMask(GL_FALSE);
  drawSky(fwd, right, up, tanX, tanY);
  glDisable(GL_CULL_FACE);
  drawSun(fwd, right, up, tanX, tanY);
  glEnable(GL_CULL_FACE);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawItems(transparent_, true);

  // Particles: every system's, sorted back to front, one draw.
  particles_.clear();
  for (const ParticleSystem* ps : systems) {
    if (ps->particles().empty()) continue;
    const Object& o = ps->object();
    Mat4 m = ps->worldSpace ? Mat4(1) : o.localToWorld();
    float layer = float(spriteLayerFor(ps->texture));
    float add = ps->additive ? 1.0f : 0.0f;
    for (const Particle& p : ps->particles()) {
      Vec3 wp = ps->worldSpace ? p.position : Vec3(m * Vec4(p.position, 1));
      float size = ps->sizeOf(p);
      float d;
      if (size <= 0 || !visible(wp, size, d) || size * pixelsPerUnit < 0.8f * d) continue;
      Color c = ps->colorOf(p);
      ParticleInstance pi;
      pi.posSize[0] = wp.x;
      pi.posSize[1] = wp.y;
      pi.posSize[2] = wp.z;
      pi.posSize[3] = size;
      pi.color[0] = toByte(c.r * p.shade);
      pi.color[1] = toByte(c.g * p.shade);
      pi.color[2] = toByte(c.b * p.shade);
      pi.color[3] = toByte(c.a);
      pi.rotLayerAdd[0] = p.rotation * kDegToRad;
      pi.rotLayerAdd[1] = layer;
      pi.rotLayerAdd[2] = add;
      pi.rotLayerAdd[3] = d;  // depth, for sorting
      particles_.push_back(pi);
    }
  }
  std::sort(particles_.begin(), particles_.end(),
            [](const ParticleInstance& a, const ParticleInstance& b) { return a.rotLayerAdd[3] > b.rotLayerAdd[3]; });
  stats_.particles = int(particles_.size());
  drawParticles(viewProj, camPos, right, up);

  glDepthMask(GL_TRUE);
  drawLines(viewProj);
  glDisable(GL_BLEND);
  glBindSampler(0, 0);
  glBindVertexArray(0);
}

bool Renderer::texelForPixel(const DrawList2D& list, const DrawCmd2D& cmd) const {
  // Each quad upright, unmirrored, at the texture's own scale and with pixel centres on texel
  // centres: there a bilinear read returns the one texel under it.
  const float tw = float(cmd.texture->width), th = float(cmd.texture->height);
  auto whole = [](float f) { return std::abs(f - std::round(f)) < 1e-3f; };
  for (size_t k = cmd.firstIndex; k + 6 <= size_t(cmd.firstIndex) + cmd.indexCount; k += 6) {
    const Vertex2D& a = list.vertices[list.indices[k]];
    for (size_t q = k + 1; q < k + 6; ++q) {
      const Vertex2D& b = list.vertices[list.indices[q]];
      if (std::abs((b.x - a.x) - (b.u - a.u) * tw) > 1e-3f || std::abs((b.y - a.y) - (b.v - a.v) * th) > 1e-3f) return false;
    }
    if (!whole(a.u * tw - a.x) || !whole(a.v * th - a.y)) return false;
  }
  return cmd.indexCount % 6 == 0;
}

void Renderer::drawOverlay(const std::vector<DrawList2D>& lists, int width, int height) {
  if (lists.empty()) return;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  for (Program& p : overlay_) {
    p.use();
    glUniform2f(p.loc("uScreen"), float(width), float(height));
    glUniform1i(p.loc("uTex"), 0);
  }
  int current = 3;
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, samplerClamp_);
  glBindVertexArray(overlayVao_);
  for (const DrawList2D& list : lists) {
    if (list.vertices.empty() || list.indices.empty()) continue;
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(Vertex2D)), list.vertices.data(), GL_STREAM_DRAW);
    // Indices that point past the vertices would read out of bounds.
    const uint32_t nv = uint32_t(list.vertices.size());
    bool bad = std::any_of(list.indices.begin(), list.indices.end(), [nv](uint32_t i) { return i >= nv; });
    if (bad) continue;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * 4), list.indices.data(), GL_STREAM_DRAW);
    for (const DrawCmd2D& cmd : list.cmds) {
      if (cmd.indexCount == 0 || size_t(cmd.firstIndex) + cmd.indexCount > list.indices.size()) continue;
      glBlendFunc(GL_SRC_ALPHA, cmd.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      int mode = cmd.texture ? (cmd.outlined ? 3 : cmd.alphaTexture ? 2 : 1) : 0;
      if (mode != current) overlay_[current = mode].use();
      if (cmd.texture) {
        glBindTexture(GL_TEXTURE_2D, textureFor(cmd.texture, cmd.alphaTexture || cmd.outlined));
        // Texels that land one for one on pixels read the same through the cheaper nearest filter.
        glBindSampler(0, cmd.texture->filterNearest || texelForPixel(list, cmd) ? samplerNearest_ : samplerClamp_);
      }
      glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(size_t(cmd.firstIndex) * 4));
      stats_.drawCalls++;
    }
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindSampler(0, 0);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

Image Renderer::readPixels(int width, int height) const {
  Image im;
  im.width = width;
  im.height = height;
  im.rgba.resize(size_t(width) * size_t(height) * 4);
  std::vector<uint8_t> rows(im.rgba.size());
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const size_t stride = size_t(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&im.rgba[size_t(y) * stride], &rows[size_t(height - 1 - y) * stride], stride);
  for (size_t i = 3; i < im.rgba.size(); i += 4) im.rgba[i] = 255;  // the frame is opaque
  return im;
}

}  // namespace sf::gl
