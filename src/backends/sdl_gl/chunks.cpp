// Chunked meshes: binning a big mesh's triangles, terrain grids with levels of detail and skirts,
// and the per-frame choice of chunks and levels. No GL here.
#include "backends/sdl_gl/chunks.h"

#include <algorithm>

namespace sf::gl {

MeshLayout layoutMesh(const MeshData& m, bool bin) {
  MeshLayout out;
  const size_t nv = m.positions.size();
  Vec3 lo{1e30f}, hi{-1e30f};
  for (const Vec3& p : m.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  out.centre = nv == 0 ? Vec3{} : (lo + hi) * 0.5f;
  for (const Vec3& p : m.positions) out.radius = std::max(out.radius, glm::length(p - out.centre));
  // Indices past the vertex count would read out of bounds: drop such triangles.
  std::vector<uint32_t>& idx = out.indices;
  idx.reserve(m.indices.size());
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    if (m.indices[t] < nv && m.indices[t + 1] < nv && m.indices[t + 2] < nv)
      idx.insert(idx.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});
  if (idx.size() <= 10000 || !bin) return out;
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
    MeshInfo::Chunk ch;
    ch.first = int(idx.size());
    ch.count = int(b.size());
    Vec3 clo{1e30f}, chi{-1e30f};
    for (uint32_t i : b) {
      clo = glm::min(clo, m.positions[i]);
      chi = glm::max(chi, m.positions[i]);
    }
    ch.centre = (clo + chi) * 0.5f;
    ch.radius = glm::length(chi - clo) * 0.5f;
    ch.top = chi.y;
    idx.insert(idx.end(), b.begin(), b.end());
    out.chunks.push_back(ch);
  }
  return out;
}

bool isTerrainGrid(const MeshData* m, const Heightfield* hf) {
  return m && hf && hf->columns >= 2 && m->positions.size() == size_t(hf->columns) * size_t(hf->rows);
}

void takeTerrainLayout(MeshInfo& g, TerrainLayout& layout, const MeshData& m, const Heightfield& hf) {
  g.chunks = std::move(layout.chunks);
  g.cellSize = hf.cellSize;
  g.gridLo = Vec3{1e30f};
  g.gridHi = Vec3{-1e30f};
  for (const Vec3& q : m.positions) {
    g.gridLo = glm::min(g.gridLo, q);
    g.gridHi = glm::max(g.gridHi, q);
  }
  g.chunkCols = layout.cols;
  g.chunkRows = layout.rows;
}

TerrainLayout layoutTerrain(const MeshData& m, const Heightfield& hf) {
  TerrainLayout out;
  // Vertices: the grid, then the same grid lowered, for the skirts that hide the cracks where a
  // coarser chunk meets a finer one.
  const int cols = hf.columns, rows = hf.rows;
  const float drop = hf.cellSize * 3;
  MeshData& d = out.data;
  d.positions = m.positions;
  d.normals = m.normals;
  d.uvs = m.uvs;
  d.colors = m.colors;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    d.positions.push_back(m.positions[i] - Vec3{0, drop, 0});
    if (!m.normals.empty()) d.normals.push_back(m.normals[i]);
    if (!m.uvs.empty()) d.uvs.push_back(m.uvs[i]);
    if (!m.colors.empty()) d.colors.push_back(m.colors[i]);
  }
  const uint32_t low = uint32_t(m.positions.size());
  auto at = [&](int i, int j) { return uint32_t(j * cols + i); };
  const int C = 16;  // cells per chunk side
  int chunkRows = 0, chunkCols = 0;
  for (int j0 = 0; j0 < rows - 1; j0 += C, ++chunkRows)
    for (int i0 = 0, col = 0; i0 < cols - 1; i0 += C, ++col) {
      chunkCols = std::max(chunkCols, col + 1);
      int i1 = std::min(i0 + C, cols - 1), j1 = std::min(j0 + C, rows - 1);
      MeshInfo::Chunk ch;
      ch.col = col;
      ch.row = chunkRows;
      Vec3 lo{1e30f}, hi{-1e30f};
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
          lo = glm::min(lo, m.positions[at(i, j)]);
          hi = glm::max(hi, m.positions[at(i, j)]);
        }
      ch.centre = (lo + hi) * 0.5f;
      ch.radius = glm::length(hi - lo) * 0.5f;
      ch.top = hi.y;
      for (int l = 0; l < MeshInfo::Chunk::kLevels; ++l) {
        int st = 1 << l;
        if ((i1 - i0) % st || (j1 - j0) % st) st = 1;  // a ragged edge chunk stays fine
        else ch.maxLevel = l;
        ch.lodFirst[l] = int(d.indices.size());
        for (int j = j0; j < j1; j += st)
          for (int i = i0; i < i1; i += st) {
            uint32_t a = at(i, j), b = at(i + st, j), c = at(i, j + st), e = at(i + st, j + st);
            d.indices.insert(d.indices.end(), {a, c, e, a, e, b});
          }
        ch.lodCount[l] = int(d.indices.size()) - ch.lodFirst[l];
        // A skirt hangs, both faces, from each border sample down to its lowered copy: where this
        // edge meets a finer one, the gaps between them are covered. (Where a finer edge rises
        // above a coarser one the overlap shows nothing.)
        auto skirt = [&](uint32_t p, uint32_t q) {
          d.indices.insert(d.indices.end(), {p, q, q + low, p, q + low, p + low, p, p + low, q + low, p, q + low, q});
        };
        for (int side = 0; side < 4; ++side) {
          ch.skirtFirst[l][side] = int(d.indices.size());
          if (l > 0 && l <= ch.maxLevel) {
            if (side < 2)
              for (int i = i0; i < i1; i += st) skirt(at(i, side ? j1 : j0), at(i + st, side ? j1 : j0));
            else
              for (int j = j0; j < j1; j += st) skirt(at(side == 3 ? i1 : i0, j), at(side == 3 ? i1 : i0, j + st));
          }
          ch.skirtCount[l][side] = int(d.indices.size()) - ch.skirtFirst[l][side];
        }
      }
      ch.first = ch.lodFirst[0];
      ch.count = ch.lodCount[0];
      out.chunks.push_back(ch);
    }
  out.cols = chunkCols;
  out.rows = chunkRows;
  return out;
}

void chooseChunks(const MeshInfo& gm, const Mat4& model, const Frame& f, std::vector<int>& levels,
                  std::vector<IndexRange>& ranges) {
  Vec3 s = glm::abs(Vec3{glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  float k = std::max(s.x, std::max(s.y, s.z));
  auto range = [&](int first, int count) {
    if (count > 0) ranges.push_back({first, count});
  };
  const size_t base = levels.size();
  levels.resize(base + gm.chunks.size(), -1);
  int* level = levels.data() + base;
  for (size_t ci = 0; ci < gm.chunks.size(); ++ci) {
    const MeshInfo::Chunk& ch = gm.chunks[ci];
    float d;
    Vec3 c = Vec3(model * Vec4(ch.centre, 1));
    if (!f.view.inView(c, ch.radius * k, d)) continue;
    // Ground more than a metre under the sea, which is opaque, stays hidden even in the waves'
    // troughs: leave it out.
    if (f.hasSea && Vec3(model * Vec4(ch.centre.x, ch.top, ch.centre.z, 1)).y < f.seaLevel - 1 && c.x > f.seaBounds.x &&
        c.z > f.seaBounds.y && c.x < f.seaBounds.z && c.z < f.seaBounds.w)
      continue;
    level[ci] = 0;
    if (gm.cellSize > 0) {
      // Coarser samples where a cell would be small on screen: a software rasteriser pays
      // for every triangle, and small ones cost the most per pixel.
      float dist = std::max(1.0f, glm::length(c - f.view.pos) - ch.radius * k);
      float cellPx = gm.cellSize * k * f.view.pixelsPerUnit * render::quality().terrainDetail / dist;
      level[ci] = std::min(ch.maxLevel, cellPx >= 24 ? 0 : cellPx >= 12 ? 1 : cellPx >= 6 ? 2 : 3);
    }
  }
  for (size_t ci = 0; ci < gm.chunks.size(); ++ci) {
    const MeshInfo::Chunk& ch = gm.chunks[ci];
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
}

}  // namespace sf::gl
