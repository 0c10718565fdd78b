// Procedural meshes. Winding rule used throughout: cross(b - a, c - a) points out of the surface,
// which is clockwise seen from outside in our left-handed frame.
#include "content/meshes.h"

#include <cmath>
#include <numbers>

#include "content/noise.h"
#include "platform/assets.h"

namespace sf::content {
namespace {

// Builds the built-in shapes as indexed triangle lists and registers them by name. Most builders
// append vertices with explicit normals and pass their triangles through a helper that fixes the
// winding from an outward hint, so corner order matters little to them. Flat-shaded shapes are
// then split into separate triangles, which has to come last because it takes its normals from the
// finished winding. The grid writes its indices directly and must keep the winding right by
// itself. Frond and height grid get smooth normals from their triangles instead.
constexpr float kPi = std::numbers::pi_v<float>;

// Keeps the three arrays the same length and returns the new vertex's index.
uint32_t addVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return uint32_t(m.positions.size() - 1);
}

// Adds a triangle, flipping it when its face normal points against `outward`.
void tri(MeshData& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
  // The cross product is twice the triangle's area long and gives its facing side, so one value
  // serves both the size test and the winding test.
  Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  if (glm::dot(n, n) < 1e-14f) return;  // degenerate (cone apex, hull bow)
  // Swapping two corners reverses the facing. `outward` need not be exact or normalized, only on
  // the correct side of the face.
  if (glm::dot(n, outward) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A quad a-b-c-d (in order round its edge) facing `n`, with its own four vertices.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  uint32_t i0 = addVertex(m, a, n, {0, 1});
  uint32_t i1 = addVertex(m, b, n, {0, 0});
  uint32_t i2 = addVertex(m, c, n, {1, 0});
  uint32_t i3 = addVertex(m, d, n, {1, 1});
  // Split along the a-c diagonal, which is why the corners must run round the edge.
  tri(m, i0, i1, i2, n);
  tri(m, i0, i2, i3, n);
}

// Splits every triangle into its own three vertices with the face normal: the flat low-poly look.
void facet(MeshData& m) {
  MeshData out;
  out.name = m.name;
  // Leftover indices that don't make a whole triangle are ignored.
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    uint32_t i[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
    // The normal follows the index order, so a triangle wound the wrong way would also be lit from
    // the wrong side.
    Vec3 n = sf::normalize(glm::cross(m.positions[i[1]] - m.positions[i[0]], m.positions[i[2]] - m.positions[i[0]]));
    for (uint32_t k : i) {
      out.positions.push_back(m.positions[k]);
      out.normals.push_back(n);
      out.uvs.push_back(m.uvs.empty() ? Vec2{0, 0} : m.uvs[k]);
      out.indices.push_back(uint32_t(out.positions.size() - 1));
    }
  }
  // Replaces the mesh with one that has three vertices per triangle, none of them shared.
  m = std::move(out);
}

// Rings of a sphere between polar angles theta0..theta1 (0 = top), centred at `centre`.
void sphereBand(MeshData& m, float r, int segments, int rings, float theta0, float theta1, Vec3 centre,
                float v0, float v1) {
  // Indices below are relative to this, since the mesh may already hold other parts, as in a
  // capsule.
  uint32_t base = uint32_t(m.positions.size());
  for (int j = 0; j <= rings; ++j) {
    float t = theta0 + (theta1 - theta0) * float(j) / float(rings);
    // One vertex more than there are segments: the first and last share a position but have u 0
    // and 1, so the texture doesn't run backwards across the seam.
    for (int i = 0; i <= segments; ++i) {
      float p = 2 * kPi * float(i) / float(segments);
      Vec3 n{std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p)};
      addVertex(m, centre + n * r, n, {float(i) / float(segments), v0 + (v1 - v0) * float(j) / float(rings)});
    }
  }
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < segments; ++i) {
      // a and b are neighbours on one ring, c and d lie below them on the next.
      uint32_t a = base + uint32_t(j * (segments + 1) + i), b = a + 1;
      uint32_t c = a + uint32_t(segments + 1), d = c + 1;
      Vec3 out = m.normals[a] + m.normals[d];
      // At a pole one ring shrinks to a point, so one triangle of each pair has no area and tri
      // drops it. A sphere of 20 segments and 12 rings keeps 480 - 40 = 440 triangles.
      tri(m, a, b, d, out);
      tri(m, a, d, c, out);
    }
}

// A disc of radius r at height y facing `up` (+1 or -1).
void disc(MeshData& m, float r, float y, int segments, float up) {
  Vec3 n{0, up, 0};
  // The rim gets its own vertices instead of sharing those of the side, so the edge between cap
  // and side stays sharp.
  uint32_t c = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  uint32_t first = uint32_t(m.positions.size());
  for (int i = 0; i <= segments; ++i) {
    float p = 2 * kPi * float(i) / float(segments);
    addVertex(m, {r * std::cos(p), y, r * std::sin(p)}, n, {0.5f + 0.5f * std::cos(p), 0.5f + 0.5f * std::sin(p)});
  }
  for (int i = 0; i < segments; ++i) tri(m, c, first + uint32_t(i), first + uint32_t(i) + 1, n);
}

}  // namespace

// Each face has its own four vertices, giving hard edges and a full 0 to 1 texture per face.
MeshData makeBox(Vec3 size) {
  MeshData m;
  Vec3 h = size * 0.5f;
  // Per face: outward normal, the texture's right and up directions (sides stand upright).
  struct Face {
    Vec3 n, right, up;
  };
  const Face faces[6] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                         {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                         {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  for (const Face& f : faces) {
    // The products are per component, so each axis picks its own half extent. For size (2, 4, 6)
    // the +x face has centre (1, 0, 0), right (0, 0, 3) and up (0, 2, 0).
    Vec3 c = f.n * h, r = f.right * h, u = f.up * h;
    uint32_t i0 = addVertex(m, c - r - u, f.n, {0, 1});
    uint32_t i1 = addVertex(m, c - r + u, f.n, {0, 0});
    uint32_t i2 = addVertex(m, c + r + u, f.n, {1, 0});
    uint32_t i3 = addVertex(m, c + r - u, f.n, {1, 1});
    tri(m, i0, i1, i2, f.n);
    tri(m, i0, i2, i3, f.n);
  }
  return m;
}

MeshData makeSphere(float radius, int segments, int rings, bool faceted) {
  MeshData m;
  sphereBand(m, radius, segments, rings, 0, kPi, {0, 0, 0}, 0, 1);
  if (faceted) facet(m);
  return m;
}

// The flat side lies at y = 0 and the dome rises to `radius`, so the shape is not centred on its
// origin vertically.
MeshData makeHemisphere(float radius, int segments, int rings) {
  MeshData m;
  sphereBand(m, radius, segments, rings, 0, kPi / 2, {0, 0, 0}, 0, 1);
  disc(m, radius, 0, segments, -1);
  return m;
}

// r0 is the bottom radius and r1 the top one, centred on the origin. `height` must not be 0, as
// the slope divides by it.
MeshData makeFrustum(float r0, float r1, float height, int segments, bool faceted) {
  MeshData m;
  float y0 = -height / 2, y1 = height / 2;
  // The upward part of the side normal. For r0 0.5, r1 0 and height 1 it is 0.5, and (1, 0.5) is
  // at right angles to the side's direction (-0.5, 1).
  float slope = (r0 - r1) / height;
  uint32_t base = uint32_t(m.positions.size());
  for (int i = 0; i <= segments; ++i) {
    float p = 2 * kPi * float(i) / float(segments);
    Vec3 n = sf::normalize(Vec3{std::cos(p), slope, std::sin(p)});
    float u = float(i) / float(segments);
    addVertex(m, {r0 * std::cos(p), y0, r0 * std::sin(p)}, n, {u, 1});
    addVertex(m, {r1 * std::cos(p), y1, r1 * std::sin(p)}, n, {u, 0});
  }
  for (int i = 0; i < segments; ++i) {
    // Vertices alternate bottom, top: a and c are the bottom pair, b and d the top one. With r1 =
    // 0, b and d coincide and only the second triangle survives.
    uint32_t a = base + uint32_t(2 * i), b = a + 1, c = a + 2, d = a + 3;
    Vec3 out = m.normals[a] + m.normals[c];
    tri(m, a, b, d, out);
    tri(m, a, d, c, out);
  }
  // A radius of 0 is a point and needs no cap.
  if (r0 > 0) disc(m, r0, y0, segments, -1);
  if (r1 > 0) disc(m, r1, y1, segments, 1);
  // Done after the caps, so they are flat-shaded along with the side.
  if (faceted) facet(m);
  return m;
}

MeshData makeCylinder(float radius, float height, int segments) {
  return makeFrustum(radius, radius, height, segments, false);
}

MeshData makeCone(float radius, float height, int segments) {
  return makeFrustum(radius, 0, height, segments, false);
}

// `height` includes both round ends.
MeshData makeCapsule(float radius, float height, int segments, int rings) {
  MeshData m;
  // Half the straight part: height 2 and radius 0.5 give 0.5, so the top is at 0.5 + 0.5 = 1. When
  // the height is no more than twice the radius this is 0, and the shape becomes a sphere whose
  // side band tri drops.
  float half = std::max(0.0f, height / 2 - radius);
  // Each end gets half the rings, but never fewer than two.
  int hr = std::max(2, rings / 2);
  sphereBand(m, radius, segments, hr, 0, kPi / 2, {0, half, 0}, 0, 0.25f);
  // Side: one band between the two hemispheres.
  uint32_t base = uint32_t(m.positions.size());
  for (int i = 0; i <= segments; ++i) {
    float p = 2 * kPi * float(i) / float(segments);
    Vec3 n{std::cos(p), 0, std::sin(p)};
    addVertex(m, n * radius + Vec3{0, half, 0}, n, {float(i) / float(segments), 0.25f});
    addVertex(m, n * radius - Vec3{0, half, 0}, n, {float(i) / float(segments), 0.75f});
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = base + uint32_t(2 * i), b = a + 1, c = a + 2, d = a + 3;
    Vec3 out = m.normals[a] + m.normals[c];
    tri(m, a, b, d, out);
    tri(m, a, d, c, out);
  }
  // v runs 0 to 0.25 on the top, to 0.75 on the side and to 1 here, so the texture continues
  // across the joins.
  sphereBand(m, radius, segments, hr, kPi / 2, kPi, {0, -half, 0}, 0.75f, 1);
  return m;
}

MeshData makePlane(float size, int divisions) {
  // At least one cell, which also keeps the divisions below from dividing by 0.
  divisions = std::max(1, divisions);
  MeshData m;
  for (int j = 0; j <= divisions; ++j)
    for (int i = 0; i <= divisions; ++i) {
      float u = float(i) / float(divisions), v = float(j) / float(divisions);
      // Centred on the origin and facing up; v falls as z grows, so the texture's v = 0 edge is at
      // +z.
      addVertex(m, {(u - 0.5f) * size, 0, (v - 0.5f) * size}, kUp, {u, 1 - v});
    }
  for (int j = 0; j < divisions; ++j)
    for (int i = 0; i < divisions; ++i) {
      uint32_t a = uint32_t(j * (divisions + 1) + i), b = a + 1;
      uint32_t c = a + uint32_t(divisions + 1), d = c + 1;
      tri(m, a, b, d, kUp);
      tri(m, a, d, c, kUp);
    }
  return m;
}

// A roof shape: a rectangular base and two slopes meeting in a ridge along z at x = 0.
MeshData makeWedge(Vec3 size) {
  MeshData m;
  Vec3 h = size * 0.5f;
  Vec3 bl{-h.x, -h.y, -h.z}, br{h.x, -h.y, -h.z}, fl{-h.x, -h.y, h.z}, fr{h.x, -h.y, h.z};
  Vec3 tb{0, h.y, -h.z}, tf{0, h.y, h.z};
  quad(m, bl, br, fr, fl, {0, -1, 0});
  // A slope covers h.x sideways and size.y upwards, so (size.y, h.x) is perpendicular to it,
  // mirrored in x for the left side.
  Vec3 nl = sf::normalize(Vec3{-size.y, h.x, 0}), nr = sf::normalize(Vec3{size.y, h.x, 0});
  quad(m, bl, fl, tf, tb, nl);
  quad(m, br, tb, tf, fr, nr);
  // The two triangular ends, at -z and +z.
  for (float s : {-1.0f, 1.0f}) {
    Vec3 n{0, 0, s};
    Vec3 a{-h.x, -h.y, s * h.z}, b{h.x, -h.y, s * h.z}, c{0, h.y, s * h.z};
    uint32_t i0 = addVertex(m, a, n, {0, 1}), i1 = addVertex(m, b, n, {1, 1}), i2 = addVertex(m, c, n, {0.5f, 0});
    tri(m, i0, i1, i2, n);
  }
  return m;
}

// The deck lies at y = 0 and the keel at -size.y; the stern is at -z and the bow at +z. The skin
// is strung between cross-sections, then closed with a deck and a transom.
MeshData makeHull(Vec3 size) {
  MeshData m;
  const int stations = 10;
  float L = size.z, W = size.x / 2, D = size.y;
  // Cross-section points per station, from the left deck edge round the keel to the right deck edge.
  auto section = [&](float t, Vec3 out[5]) {
    float z = -L / 2 + L * t;
    // Full width up to t = 0.55, then a quarter ellipse down to the point of the bow; at t = 0.7
    // it is sqrt(1 - 0.111), about 0.94 of the width. The max keeps rounding from giving sqrt a
    // negative number.
    float w = W * (t < 0.55f ? 1.0f : std::sqrt(std::max(0.0f, 1 - std::pow((t - 0.55f) / 0.45f, 2.0f))));
    if (t < 0.08f) w *= 0.92f + t;  // slightly narrower transom
    // The keel rises towards the bow, from full depth at t = 0.7 to 0.4 of it at t = 1.
    float d = D * (t < 0.7f ? 1.0f : 1 - 0.6f * (t - 0.7f) / 0.3f);
    out[0] = {-w, 0, z};
    out[1] = {-w * 0.85f, -d * 0.55f, z};
    out[2] = {0, -d, z};
    out[3] = {w * 0.85f, -d * 0.55f, z};
    out[4] = {w, 0, z};
  };
  Vec3 prev[5], cur[5];
  section(0, prev);
  for (int s = 1; s <= stations; ++s) {
    section(float(s) / float(stations), cur);
    for (int k = 0; k < 4; ++k) {
      Vec3 mid = (prev[k] + prev[k + 1] + cur[k] + cur[k + 1]) * 0.25f;
      Vec3 out = sf::normalize(Vec3{mid.x, mid.y + D * 0.3f, 0});
      uint32_t a = addVertex(m, prev[k], out, {0, 0}), b = addVertex(m, prev[k + 1], out, {0, 1});
      uint32_t c = addVertex(m, cur[k + 1], out, {1, 1}), d = addVertex(m, cur[k], out, {1, 0});
      tri(m, a, b, c, out);
      tri(m, a, c, d, out);
    }
    // Deck.
    uint32_t a = addVertex(m, prev[0], kUp, {0, 0}), b = addVertex(m, prev[4], kUp, {1, 0});
    uint32_t c = addVertex(m, cur[4], kUp, {1, 1}), d = addVertex(m, cur[0], kUp, {0, 1});
    tri(m, a, b, c, kUp);
    tri(m, a, c, d, kUp);
    // This section becomes the start of the next strip.
    std::copy(cur, cur + 5, prev);
  }
  // Transom.
  section(0, cur);
  Vec3 back{0, 0, -1};
  // The centre of a fan that covers the stern; the last triangle below closes it along the deck
  // edge.
  uint32_t c0 = addVertex(m, {0, -D * 0.3f, -L / 2}, back, {0.5f, 0.5f});
  for (int k = 0; k < 4; ++k) {
    uint32_t a = addVertex(m, cur[k], back, {0, 0}), b = addVertex(m, cur[k + 1], back, {1, 0});
    tri(m, c0, a, b, back);
  }
  uint32_t a = addVertex(m, cur[0], back, {0, 0}), b = addVertex(m, cur[4], back, {1, 0});
  tri(m, c0, a, b, back);
  facet(m);
  return m;
}

MeshData makeFrond(float length, float width, int segments) {
  MeshData m;
  segments = std::max(2, segments);
  // The midrib climbs a little, peaks near t = 0.27 and droops to -0.25 of the length at the tip.
  auto spine = [&](float t) { return Vec3{0, length * (0.3f * t - 0.55f * t * t), length * t}; };
  for (float side : {1.0f, -1.0f}) {  // both faces, so the blade shows from below too
    uint32_t base = uint32_t(m.positions.size());
    for (int i = 0; i <= segments; ++i) {
      float t = float(i) / float(segments);
      // Widest near t = 0.43 and narrowing to both ends; the added 0.02 keeps base and tip from
      // having no width. The max matters because sin at the float value of pi can be slightly
      // negative, and a fractional power of that is not a number.
      float w = width * 0.5f * std::pow(std::max(0.0f, std::sin(kPi * std::min(t * 1.15f, 1.0f))), 0.6f) + 0.02f;
      Vec3 c = spine(t);
      // The edges hang below the midrib by 0.35 of the half width, which folds the blade like a
      // roof.
      Vec3 left = c + Vec3{-w, -w * 0.35f, 0}, right = c + Vec3{w, -w * 0.35f, 0};
      Vec3 n{0, side, 0};
      addVertex(m, left, n, {0, t});
      addVertex(m, c, n, {0.5f, t});
      addVertex(m, right, n, {1, t});
    }
    for (int i = 0; i < segments; ++i)
      for (int k = 0; k < 2; ++k) {
        uint32_t a = base + uint32_t(3 * i + k), b = a + 1, c = a + 3, d = a + 4;
        Vec3 out{0, side, 0};
        // The hint's sign makes tri wind the second copy the other way, so it faces down.
        tri(m, a, b, d, out);
        tri(m, a, d, c, out);
      }
  }
  // Smooth within each side: a frond is drawn many times per palm, so it keeps its vertices few.
  // The underside is lit as the top is: a leaf lets the light through, and a drooping frond shows
  // its underside far more than it would seem.
  computeNormals(m);
  // Both sides were added in the same order, so the vertex `half` places earlier is the same point
  // on the top. Adding vertices to one side only would break this pairing.
  const size_t half = m.normals.size() / 2;
  for (size_t i = half; i < m.normals.size(); ++i) m.normals[i] = m.normals[i - half];
  return m;
}

MeshData makeRock(float radius, uint32_t seed) {
  // An octahedron subdivided once, pushed in and out by noise, squashed a little: few faces,
  // each one catching the light (rocks are many, so they stay cheap).
  MeshData m;
  std::vector<Vec3> v = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<uint32_t> f = {2, 4, 0, 2, 0, 5, 2, 5, 1, 2, 1, 4, 3, 0, 4, 3, 5, 0, 3, 1, 5, 3, 4, 1};
  // Each pass turns one triangle into four, so a single pass makes 32 faces out of 8.
  for (int level = 0; level < 1; ++level) {
    std::vector<uint32_t> nf;
    for (size_t t = 0; t < f.size(); t += 3) {
      uint32_t a = f[t], b = f[t + 1], c = f[t + 2];
      auto mid = [&](uint32_t x, uint32_t y) {
        v.push_back(sf::normalize(v[x] + v[y]));
        return uint32_t(v.size() - 1);
      };
      uint32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      // Three corner triangles and the middle one.
      nf.insert(nf.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
    }
    f = std::move(nf);
  }
  // Midpoints were duplicated per triangle; perturb by position so shared points stay shared.
  for (Vec3& p : v) {
    // Two scales of noise: broad lumps, and weaker, finer ones. The seed alone makes one rock
    // differ from another of the same radius.
    float n = valueNoise3(p.x * 1.7f + 3, p.y * 1.7f + 5, p.z * 1.7f + 7, seed) * 0.5f +
              valueNoise3(p.x * 4.1f, p.y * 4.1f, p.z * 4.1f, seed + 7) * 0.2f;
    p = p * radius * (0.8f + n);
    p.y *= 0.72f;
  }
  for (Vec3& p : v) addVertex(m, p, sf::normalize(p), {p.x / radius * 0.5f + 0.5f, p.z / radius * 0.5f + 0.5f});
  // The rock surrounds its origin, so the sum of the three corners points outwards. The rounded
  // normals given above last only until facet runs.
  for (size_t t = 0; t < f.size(); t += 3) tri(m, f[t], f[t + 1], f[t + 2], v[f[t]] + v[f[t + 1]] + v[f[t + 2]]);
  facet(m);
  return m;
}

// Starts at the origin and spans (columns - 1) * cell by (rows - 1) * cell; `columns` and `rows`
// count vertices, not cells. Without a height field the grid is flat.
MeshData makeGrid(int columns, int rows, float cell, const Heightfield* hf) {
  MeshData m;
  // Two is the least that makes a cell, and it keeps the texture coordinates from dividing by 0.
  columns = std::max(2, columns);
  rows = std::max(2, rows);
  // Exact sizes: a terrain's grid is kept for the run, and grown vectors would keep up to twice that.
  const size_t count = size_t(columns) * size_t(rows);
  m.positions.reserve(count);
  m.normals.reserve(count);
  m.uvs.reserve(count);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      // Points beyond the height field get height 0 rather than reading outside it.
      float y = hf && i < hf->columns && j < hf->rows ? hf->at(i, j) : 0;
      addVertex(m, {float(i) * cell, y, float(j) * cell}, kUp,
                {float(i) / float(columns - 1), float(j) / float(rows - 1)});
    }
  // Two triangles per cell: 3 by 3 vertices make 4 cells and 24 indices.
  m.indices.reserve(size_t(columns - 1) * size_t(rows - 1) * 6);
  for (int j = 0; j + 1 < rows; ++j)
    for (int i = 0; i + 1 < columns; ++i) {
      uint32_t a = uint32_t(j * columns + i), b = a + 1, c = a + uint32_t(columns), d = c + 1;
      // Alternate the diagonal so slopes do not all crease the same way.
      if ((i + j) & 1) {
        // Both orders already face up, since these indices don't go through tri: a to c is +z, a
        // to b is +x, and their cross product is +y.
        m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
      } else {
        m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
      }
    }
  // A flat grid keeps the upward normals it was given.
  if (hf) computeNormals(m);
  return m;
}

// Adds each triangle's unnormalized cross product to its corners, so larger triangles weigh more.
// Only vertices shared by index are smoothed; copies at the same position keep a crease between
// them.
void computeNormals(MeshData& m) {
  m.normals.assign(m.positions.size(), Vec3{0, 0, 0});
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    m.normals[a] += n;
    m.normals[b] += n;
    m.normals[c] += n;
  }
  for (Vec3& n : m.normals) n = sf::normalize(n);
}

// Measured from the mesh's origin, not from its middle: a unit cube around the origin gives about
// 0.87. An empty mesh gives 0.
float boundingRadius(const MeshData& m) {
  float r2 = 0;
  for (const Vec3& p : m.positions) r2 = std::max(r2, glm::dot(p, p));
  return std::sqrt(r2);
}

void registerMeshes() {
  auto add = [](const char* name, MeshData d) {
    auto m = std::make_shared<MeshData>(std::move(d));
    m->name = name;
    assets::addMesh(std::move(m));
  };
  add("box", makeBox());
  add("sphere", makeSphere(0.5f, 20, 12));
  add("sphere_low", makeSphere(0.5f, 8, 6, true));
  add("hemisphere", makeHemisphere(0.5f, 16, 6));
  add("cylinder", makeCylinder(0.5f, 1, 16));
  add("cylinder_low", makeFrustum(0.5f, 0.5f, 1, 8, true));
  add("cone", makeCone(0.5f, 1, 16));
  add("cone_low", makeFrustum(0.5f, 0, 1, 6, true));
  add("trunk", makeFrustum(0.5f, 0.32f, 1, 7, true));
  add("capsule", makeCapsule(0.5f, 2, 16, 8));
  add("plane", makePlane(1, 1));
  add("quad", makePlane(1, 1));
  add("wedge", makeWedge());
  add("hull", makeHull({1, 0.5f, 2}));
  add("frond", makeFrond(1, 0.3f, 4));
  // Coarser stand-ins the renderer swaps in when a shape is small on screen ("<name>@lod").
  add("sphere@lod", makeSphere(0.5f, 10, 6));
  add("sphere_low@lod", makeSphere(0.5f, 6, 4, true));
  add("hemisphere@lod", makeHemisphere(0.5f, 8, 3));
  add("cylinder@lod", makeCylinder(0.5f, 1, 8));
  add("cone@lod", makeCone(0.5f, 1, 8));
  add("capsule@lod", makeCapsule(0.5f, 2, 8, 4));
  add("cylinder_low@lod", makeFrustum(0.5f, 0.5f, 1, 5, true));
  add("trunk@lod", makeFrustum(0.5f, 0.32f, 1, 4, true));
  add("frond@lod", makeFrond(1, 0.3f, 2));
  add("rock", makeRock(0.5f, 11));
  add("rock2", makeRock(0.5f, 23));
  add("rock3", makeRock(0.5f, 37));
  // A low dome with no floor (drifts and dunes scattered on the ground): few faces, it is many.
  {
    MeshData mound;
    sphereBand(mound, 0.5f, 8, 2, 0, kPi / 2, {0, 0, 0}, 0, 1);
    add("mound", std::move(mound));
  }
}

}  // namespace sf::content
