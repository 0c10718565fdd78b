// A regular grid of heights: the terrain renderer makes it, the terrain collider reads it.
#pragma once

#include <memory>
#include <vector>

namespace sf {

/// Heights over the object's local x/z plane: sample (i, j) sits at x = i * cellSize, z = j * cellSize.
struct Heightfield {
  int columns = 0;  // samples along x
  int rows = 0;     // samples along z
  float cellSize = 1;
  std::vector<float> heights;  // rows * columns, row j (z) after row j - 1
  float at(int i, int j) const { return heights[size_t(j) * size_t(columns) + size_t(i)]; }
  /// Bilinear height at a local point; clamped to the edges.
  float sample(float x, float z) const;
};

/// A component that provides a heightfield for a sibling terrain collider implements this.
class HeightfieldSource {
 public:
  virtual ~HeightfieldSource() = default;
  virtual std::shared_ptr<const Heightfield> heightfield() const = 0;
};

}  // namespace sf
