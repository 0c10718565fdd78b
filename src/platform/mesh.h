// Triangle meshes kept as CPU data and named in a registry: procedural content adds them, renderers
// draw them, mesh colliders read them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec.h"
#include "platform/math.h"

namespace sf {

struct MeshData {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;   // empty or one per position
  std::vector<Vec2> uvs;       // empty or one per position
  std::vector<Color> colors;   // empty or one per position
  std::vector<uint32_t> indices;  // triangles, clockwise seen from outside (left-handed)
  uint32_t version = 0;        // bump after changing the data
};
using Mesh = std::shared_ptr<MeshData>;  // null: none

namespace assets {
void addMesh(Mesh m);
/// A registered mesh by name, null when absent.
Mesh findMesh(std::string_view name);
void clearMeshes();
}  // namespace assets

/// Meshes are written by name; an unknown name is an error.
template <>
struct Codec<Mesh> {
  static void read(Mesh& v, const Json& j, const CodecContext&);
  static void write(const Mesh& v, Json& j, const CodecContext&);
};

}  // namespace sf
