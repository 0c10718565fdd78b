// Reading what the GUI pass drew: the quads of one texture in the frame's 2D draw list.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/draw2d.h"

namespace sf::test {

/// A drawn quad by its axis-aligned bounds (GUI pixels, origin top left).
struct DrawnQuad {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  Vec2 centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  Vec2 size() const { return {x1 - x0, y1 - y0}; }
};

/// Every quad drawn with `texture`, in the order drawn.
inline std::vector<DrawnQuad> quadsOf(const DrawList2D& l, const Texture& texture) {
  std::vector<DrawnQuad> out;
  for (const DrawCmd2D& c : l.cmds) {
    if (c.texture != texture) continue;
    for (uint32_t k = c.firstIndex; k + 6 <= c.firstIndex + c.indexCount; k += 6) {
      DrawnQuad q;
      for (uint32_t i = k; i < k + 6; ++i) {
        const Vertex2D& v = l.vertices[l.indices[i]];
        q.x0 = std::min(q.x0, v.x);
        q.y0 = std::min(q.y0, v.y);
        q.x1 = std::max(q.x1, v.x);
        q.y1 = std::max(q.y1, v.y);
      }
      out.push_back(q);
    }
  }
  return out;
}

}  // namespace sf::test
