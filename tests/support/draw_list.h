// Reading what the GUI pass drew: the images of one texture in the frame's 2D draw list.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/draw2d.h"

namespace sf::test {

/// A drawn quad by its axis-aligned bounds (GUI pixels, origin top left).
struct DrawnQuad {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  Vec2 centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  Vec2 size() const { return {x1 - x0, y1 - y0}; }
};

/// Every image drawn with `texture`, in the order drawn. The GUI draws a mostly clear image as
/// several pieces; those count as one quad, the bounds of the whole image.
inline std::vector<DrawnQuad> quadsOf(const DrawList2D& l, const Texture& texture) {
  struct Piece {
    DrawnQuad bounds, uv;  // on screen; the texture coordinates it covers
    bool mapped = false;
    Vec2 origin, du, dv;   // where texture coordinates (0, 0), (1, 0) and (0, 1) land, less origin
  };
  auto box = [](std::initializer_list<Vec2> points) {
    DrawnQuad q;
    for (Vec2 p : points) {
      q.x0 = std::min(q.x0, p.x);
      q.y0 = std::min(q.y0, p.y);
      q.x1 = std::max(q.x1, p.x);
      q.y1 = std::max(q.y1, p.y);
    }
    return q;
  };
  std::vector<DrawnQuad> out;
  for (const DrawCmd2D& c : l.cmds) {
    if (c.texture != texture) continue;
    std::vector<Piece> run;  // pieces of the image being read
    auto flush = [&] {
      if (run.size() == 1) out.push_back(run[0].bounds);
      else if (!run.empty()) {
        const Piece& p = run[0];
        out.push_back(box({p.origin, p.origin + p.du, p.origin + p.dv, p.origin + p.du + p.dv}));
      }
      run.clear();
    };
    for (uint32_t k = c.firstIndex; k + 6 <= c.firstIndex + c.indexCount; k += 6) {
      // Quads as the GUI lays them: corners 0, 1, 2 of the first triangle and 3 of the second.
      const Vertex2D& a = l.vertices[l.indices[k]];
      const Vertex2D& b = l.vertices[l.indices[k + 1]];
      const Vertex2D& e = l.vertices[l.indices[k + 2]];
      const Vertex2D& d = l.vertices[l.indices[k + 5]];
      Piece p;
      p.bounds = box({{a.x, a.y}, {b.x, b.y}, {e.x, e.y}, {d.x, d.y}});
      p.uv = {std::min(a.u, b.u), std::min(a.v, d.v), std::max(a.u, b.u), std::max(a.v, d.v)};
      p.mapped = std::abs(b.u - a.u) > 1e-6f && std::abs(d.v - a.v) > 1e-6f;
      if (p.mapped) {
        p.du = (Vec2{b.x, b.y} - Vec2{a.x, a.y}) / (b.u - a.u);
        p.dv = (Vec2{d.x, d.y} - Vec2{a.x, a.y}) / (d.v - a.v);
        p.origin = Vec2{a.x, a.y} - p.du * a.u - p.dv * a.v;
      }
      // The next piece of the same image: laid the same way, over texels no piece of it covered.
      auto close = [](Vec2 x, Vec2 y) { return std::abs(x.x - y.x) < 1e-2f && std::abs(x.y - y.y) < 1e-2f; };
      auto overlaps = [&](const Piece& o) {
        return p.uv.x0 < o.uv.x1 - 1e-6f && o.uv.x0 < p.uv.x1 - 1e-6f && p.uv.y0 < o.uv.y1 - 1e-6f && o.uv.y0 < p.uv.y1 - 1e-6f;
      };
      const bool more = !run.empty() && p.mapped && run[0].mapped && close(run[0].origin, p.origin) &&
                        close(run[0].du, p.du) && close(run[0].dv, p.dv) && std::none_of(run.begin(), run.end(), overlaps);
      if (!more) flush();
      run.push_back(p);
    }
    flush();
  }
  return out;
}

}  // namespace sf::test
