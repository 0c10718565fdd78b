// Large meshes in spatial chunks, with no GL: the layout of a big mesh's triangles in bins and of
// a terrain grid in chunks with levels of detail and skirts, and per frame which chunks of a
// placement to draw, and how finely.
#pragma once

#include <vector>

#include "backends/sdl_gl/frame.h"
#include "platform/heightfield.h"

namespace sf::gl {

struct MeshLayout {
  std::vector<uint32_t> indices;  // whole triangles only, none past the vertices
  std::vector<MeshInfo::Chunk> chunks;
  Vec3 centre{};
  float radius = 0;
};
/// The mesh's triangles (those with indices past its vertices dropped) and bounds; with `bin`, a
/// mesh of more than 10,000 indices has them ordered in up to 16 x 16 chunks on x and z.
MeshLayout layoutMesh(const MeshData& m, bool bin);

struct TerrainLayout {
  MeshData data;  // the grid, then the same grid lowered (for the skirts), with every level's indices
  std::vector<MeshInfo::Chunk> chunks;
  int cols = 0, rows = 0;  // chunks per side
};
/// Whether `m` is the grid of `hf` (columns x rows samples), which layoutTerrain takes.
bool isTerrainGrid(const MeshData* m, const Heightfield* hf);
/// The grid mesh `m` of `hf` in chunks of 16 x 16 cells.
TerrainLayout layoutTerrain(const MeshData& m, const Heightfield& hf);
/// Gives `g`, uploaded from `layout.data`, the layout's chunks and the grid's cell size and bounds.
void takeTerrainLayout(MeshInfo& g, TerrainLayout& layout, const MeshData& m, const Heightfield& hf);

/// For one placement of a chunked mesh: appends each chunk's level of detail (-1: not drawn) to
/// `levels` and the index ranges to draw to `ranges`.
void chooseChunks(const MeshInfo& gm, const Mat4& model, const Frame& f, std::vector<int>& levels,
                  std::vector<IndexRange>& ranges);

}  // namespace sf::gl
