// The gather: one pass over the scene's render components turns it into the frame description.
// Culls against the view, picks levels of detail and the point lights that matter, sorts the draw
// lists into runs of one instanced call, works out the sky cells the ground hides. No GL here.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "backends/sdl_gl/chunks.h"
#include "backends/sdl_gl/frame.h"
#include "platform/engine.h"

namespace sf::gl {
namespace {

uint8_t toByte(float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

float waterRadius(const Water& w, const View& v) { return std::min(v.farZ, w.size * 1.5f); }

// Sorts a list for drawing and cuts it into runs of one mesh, texture and state.
void sortIntoRuns(DrawList& list, const Frame& f, bool transparent) {
  auto& items = list.items;
  if (items.empty()) return;
  if (transparent) {
    std::sort(items.begin(), items.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth != b.depth ? a.depth > b.depth : a.seq < b.seq; });
  } else {
    // Terrain last, so what stands on it hides its pixels before they are shaded.
    // Ties keep the gathering order (std::sort with it as the last key: no scratch buffer).
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
      bool ta = !a.mesh->chunks.empty(), tb = !b.mesh->chunks.empty();
      if (ta != tb) return tb;
      if (a.doubleSided != b.doubleSided) return b.doubleSided;
      if ((a.texture == 0) != (b.texture == 0)) return b.texture == 0;  // fewer program changes
      if (a.mesh != b.mesh) return a.mesh->seq < b.mesh->seq;
      if (a.texture != b.texture) return a.texture < b.texture;
      return a.seq < b.seq;
    });
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    auto& runs = list.runs;
    if (runs.empty() || runs.back().item->mesh != it.mesh || runs.back().item->texture != it.texture ||
        runs.back().item->doubleSided != it.doubleSided || runs.back().item->additive != it.additive) {
      Run r;
      r.first = list.instances.size();
      r.item = &it;
      runs.push_back(r);
    }
    list.instances.push_back(it.inst);
    ++runs.back().count;
  }
  // One placement of a chunked mesh: only the chunks in view.
  for (Run& r : list.runs) {
    if (r.item->mesh->chunks.empty() || r.count != 1) continue;
    r.chunked = true;
    r.firstRange = list.ranges.size();
    r.firstLevel = list.levels.size();
    chooseChunks(*r.item->mesh, glm::make_mat4(list.instances[r.first].model), f, list.levels, list.ranges);
    r.rangeCount = list.ranges.size() - r.firstRange;
  }
}

// The sky's cells that the ground certainly covers are left out: looking down, the whole screen
// would otherwise be depth-tested once more for nothing. A ray is certainly stopped by a floor's
// surface (continuous, facing up) when it starts above that surface and is below the floor's
// lowest point at P, nearer than the far plane, with its path over the floor in between: the
// camera is over the floor and P inside it, or the ray is above the floor's highest point at
// Q, beyond the near plane, and Q and P are both inside. The floor's shape is convex and the
// rays between a cell's corners meet a plane inside the corners' quadrilateral, where depth is
// at most theirs: a cell whose four corners one floor stops is hidden.
void skyCells(Frame& f) {
  const View& v = f.view;
  const Vec3 cam = v.pos;
  constexpr int cols = kSkyCols, rows = kSkyRows;
  uint32_t covered[(cols + 1) * (rows + 1)];
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i) {
      const float x = float(i) / cols * 2 - 1, y = float(j) / rows * 2 - 1;
      const Vec3 d = v.fwd + v.right * (x * v.tanX) + v.up * (y * v.tanY);  // its depth grows by 1 per unit
      uint32_t bits = 0;
      for (size_t k = 0; k < f.floors.size() && k < 32 && d.y < -1e-4f; ++k) {
        const Floor& fl = f.floors[k];
        const float t = (cam.y - fl.low) / -d.y;
        if (t <= 0 || t >= v.farZ * 0.98f || !fl.holds(cam.x + d.x * t, cam.z + d.z * t)) continue;
        if (!fl.overIt) {
          const float q = (cam.y - fl.high) / -d.y;
          if (q <= 2 * v.nearZ || !fl.holds(cam.x + d.x * q, cam.z + d.z * q)) continue;
        }
        bits |= 1u << k;
      }
      covered[j * (cols + 1) + i] = bits;
    }
  f.skyIndices.clear();
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      uint32_t a = uint32_t(j * (cols + 1) + i), b = a + 1, c = a + cols + 1, e = c + 1;
      if (covered[a] & covered[b] & covered[c] & covered[e]) continue;
      f.skyIndices.insert(f.skyIndices.end(), {a, b, e, a, e, c});
    }
}

SunQuad sunQuad(const Frame& f) {
  // The halo fades out within about 14 degrees of the sun; past that square nothing is added.
  const float kHalo = 14 * kDegToRad;
  const View& v = f.view;
  SunQuad s;
  Vec3 toSun = -f.sunDir;
  float ahead = glm::dot(toSun, v.fwd);
  if (ahead <= 0.05f || f.sunColor == Vec3{0}) return s;
  // Farther from the view's axis than its corners plus the halo: nothing of it shows. (Without
  // this a sun well off to the side would get a square as large as the screen.)
  if (std::acos(std::min(ahead, 1.0f)) > std::atan(std::sqrt(v.tanX * v.tanX + v.tanY * v.tanY)) + kHalo) return s;
  Vec2 at{glm::dot(toSun, v.right) / ahead / v.tanX, glm::dot(toSun, v.up) / ahead / v.tanY};
  // The square's half size on screen, with room for the stretch away from the view's centre.
  float half = std::tan(kHalo) / ahead / ahead;
  Vec2 size{half / v.tanX, half / v.tanY};
  if (std::abs(at.x) - size.x > 1 || std::abs(at.y) - size.y > 1) return s;
  float e = std::cos(kHalo), e4 = e * e * e * e, e16 = e4 * e4 * e4 * e4;
  s.shown = true;
  s.at = at;
  s.size = size;
  s.edge = e16 * e16 * e16 * e16 * e16;
  return s;
}

// What the one pass over the scene found besides the lists it fills.
struct Found {
  Camera* cam = nullptr;
  const Environment* env = nullptr;
  const Light* sun = nullptr;
};

// One pass over the scene for everything the renderer needs.
Found collect(Frame& f) {
  std::vector<Component*>& items = f.sceneItems;
  detail::allComponentsOfType(&detail::isA<detail::RenderItem>, items);
  Found found;
  Camera* namedCam = nullptr;
  Camera* anyCam = nullptr;
  f.renderers.clear();
  f.terrains.clear();
  f.waterItems.clear();
  f.systems.clear();
  f.lights.clear();
  f.renderers.reserve(items.size());
  for (Component* c : items) {
    if (!c->enabled()) continue;
    auto* ri = static_cast<detail::RenderItem*>(c);
    switch (ri->renderKind()) {
      case detail::RenderItem::kCamera: {
        auto* k = static_cast<Camera*>(ri);
        if (k->isMain && !found.cam) found.cam = k;
        if (!namedCam && k->object().name() == "Main Camera") namedCam = k;
        if (!anyCam) anyCam = k;
        break;
      }
      case detail::RenderItem::kMeshRenderer: f.renderers.push_back(static_cast<const MeshRenderer*>(ri)); break;
      case detail::RenderItem::kLight: {
        auto* l = static_cast<const Light*>(ri);
        if (l->lightType == LightType::Directional) {
          if (!found.sun) found.sun = l;
        } else if (l->intensity() > 0 && l->range > 0) {
          f.lights.push_back(l);
        }
        break;
      }
      case detail::RenderItem::kEnvironment:
        if (!found.env) found.env = static_cast<const Environment*>(ri);
        break;
      case detail::RenderItem::kTerrain: f.terrains.push_back(static_cast<const Terrain*>(ri)); break;
      case detail::RenderItem::kWater: f.waterItems.push_back(static_cast<const Water*>(ri)); break;
      case detail::RenderItem::kParticles: f.systems.push_back(static_cast<const ParticleSystem*>(ri)); break;
    }
  }
  if (!found.cam) found.cam = namedCam ? namedCam : anyCam;
  return found;
}

// Our view space is left-handed with +Z forward; OpenGL's looks down -Z, so mirror z.
void setView(View& v, const Camera& cam, int width, int height, const RenderQuality& quality) {
  const Object& co = cam.object();
  Quat camRot = co.rotation();
  v.pos = co.position();
  v.fwd = camRot * kForward;
  v.right = camRot * kRight;
  v.up = camRot * kUp;
  float aspect = float(width) / float(height);
  float nearZ = std::max(0.01f, cam.nearClip), farZ = std::max(nearZ + 0.1f, cam.farClip * quality.drawDistance);
  float fovY = std::clamp(cam.fieldOfView, 1.0f, 179.0f) * kDegToRad;
  Mat4 view = glm::scale(Mat4(1), Vec3{1, 1, -1}) * cam.worldToCamera();
  Mat4 proj = glm::perspective(fovY, aspect, nearZ, farZ);
  v.viewProj = proj * view;
  v.worldToCamera = cam.worldToCamera();
  v.tanY = std::tan(fovY * 0.5f);
  v.tanX = v.tanY * aspect;
  v.cx = 1 / std::sqrt(1 + v.tanX * v.tanX);
  v.sx = v.tanX * v.cx;
  v.cy = 1 / std::sqrt(1 + v.tanY * v.tanY);
  v.sy = v.tanY * v.cy;
  v.nearZ = nearZ;
  v.farZ = farZ;
  v.pixelsPerUnit = float(height) * 0.5f / v.tanY;  // at a depth of one metre
}

// The sun and the point lights that matter most to this view; the sea level and bounds.
void gatherLightsAndSea(Frame& f, const Light* sun, FrameStats& stats) {
  const View& v = f.view;
  if (sun) {
    f.sunDir = sf::normalize(sun->object().forward());
    f.sunColor = Vec3{sun->color.r, sun->color.g, sun->color.b} * sun->intensity();
  } else {
    f.sunDir = sf::normalize(Vec3{0.4f, -0.8f, 0.35f});
    f.sunColor = {1, 0.97f, 0.9f};
  }
  for (const Light* l : f.lights) {
    Vec3 p = l->object().position();
    float d;
    if (!v.inView(p, l->range, d)) continue;
    f.points.push_back({p, l->range, Vec3{l->color.r, l->color.g, l->color.b} * l->intensity(),
                        glm::length(p - v.pos) - l->range});
  }
  std::sort(f.points.begin(), f.points.end(), [](const PointLight& a, const PointLight& b) { return a.score < b.score; });
  if (f.points.size() > 8) f.points.resize(8);
  stats.lights = int(f.points.size());

  f.hasSea = false;
  for (const Water* w : f.waterItems) {
    Vec3 p = w->object().position();
    float h = w->size * 0.5f;
    if (!f.hasSea || p.y > f.seaLevel) f.seaBounds = {p.x - h, p.z - h, p.x + h, p.z + h};
    f.seaLevel = f.hasSea ? std::max(f.seaLevel, p.y) : p.y;
    f.hasSea = true;
  }
}

DrawItem& addItem(Frame& f, FrameResources& res, MeshInfo* gm, const Material& mat, const Mat4& model, float depth,
                  FrameStats& stats) {
  DrawItem it;
  it.mesh = gm;
  it.texture = res.texture(mat.texture);
  it.transparent = mat.transparent;
  it.additive = mat.transparent && mat.additive;
  it.doubleSided = mat.doubleSided;
  it.depth = depth;
  std::memcpy(it.inst.model, glm::value_ptr(model), sizeof(float) * 16);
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
  auto& into = it.transparent ? f.transparent.items : f.opaque.items;
  it.seq = uint32_t(into.size());
  into.push_back(it);
  stats.instances++;
  return into.back();
}

float luminance(Vec3 c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; }

// Whether the object belongs to the player's aircraft (its root is tagged "Player").
bool isPlayers(const Object& o) {
  const Object* top = &o;
  while (const Object* p = top->parent()) top = p;
  return top->tag() == "Player";
}

// A streak (tracer): its thin sides narrowed so that it is never wider on screen than the
// material allows, however close it passes, and fading with distance.
void narrowStreak(const View& v, const Material& mat, Mat4& model, float depth, float& alpha) {
  Vec3 col[3] = {Vec3(model[0]), Vec3(model[1]), Vec3(model[2])};
  float len[3] = {glm::length(col[0]), glm::length(col[1]), glm::length(col[2])};
  const int along = len[0] >= len[1] && len[0] >= len[2] ? 0 : len[1] >= len[2] ? 1 : 2;
  const Vec3 centre = Vec3(model[3]);
  const float z1 = glm::dot(centre + col[along] * 0.5f - v.pos, v.fwd);
  const float z2 = glm::dot(centre - col[along] * 0.5f - v.pos, v.fwd);
  const float nearest = std::max(v.nearZ, std::min(z1, z2));
  const float width = std::max(len[(along + 1) % 3], len[(along + 2) % 3]);
  const float cap = mat.maxScreenWidth * v.pixelsPerUnit * 2 * v.tanY;  // pixels
  const float px = width * v.pixelsPerUnit / nearest;
  if (mat.maxScreenWidth > 0 && px > cap && px > 0) {
    const float k = cap / px;
    for (int a = 0; a < 3; ++a)
      if (a != along) model[a] *= k;
  }
  if (mat.fadeFar > 0) alpha *= 1 - 0.75f * std::clamp(depth / mat.fadeFar, 0.0f, 1.0f);
}

const Material kDefaultMaterial{};

// A lamp's halo: an additive sprite of a fixed size on screen, brighter at night, with the
// material's white double flash (timed per aircraft, so one aircraft's lamps flash together).
void addGlow(Frame& f, FrameResources& res, const Material& mat, const Object& o, Vec3 at, float depth,
             float night) {
  const View& v = f.view;
  if (f.glowLayer < 0) {
    const Texture flare = assets::findTexture("particle_flare");
    f.glowLayer = flare ? float(res.spriteLayer(flare)) : 0.0f;
  }
  const Object* top = &o;
  while (const Object* p = top->parent()) top = p;
  // From the object's id, not its address: the same run must draw the same frames.
  const float phase = float((top->id().index * 2654435761u) % 997u) / 997.0f * 1.7f;
  float px = mat.glow * (0.6f + 0.4f * night);
  Color c = mat.emissive;
  float k = 0.5f + 0.5f * night;
  if (mat.strobe > 0) {
    const float t = float(std::fmod(sf::time::now() + phase, double(mat.strobe)));
    if (t < 0.06f || (t > 0.16f && t < 0.22f)) {
      c = {1, 1, 1, 1};
      px *= 1.5f;
      k = 1;
    }
  }
  ParticleInstance pi;
  pi.posSize[0] = at.x;
  pi.posSize[1] = at.y;
  pi.posSize[2] = at.z;
  pi.posSize[3] = px * 2 * v.tanY / 480.0f * std::max(depth, v.nearZ);
  pi.color[0] = toByte(c.r * k);
  pi.color[1] = toByte(c.g * k);
  pi.color[2] = toByte(c.b * k);
  pi.color[3] = 255;
  pi.rotLayerAdd[0] = 0;
  pi.rotLayerAdd[1] = f.glowLayer;
  pi.rotLayerAdd[2] = 1;
  pi.rotLayerAdd[3] = depth;
  f.particles.push_back(pi);
}

// Mesh renderers in view and big enough to see, each at the level of detail its size on screen asks.
void gatherMeshes(Frame& f, FrameResources& res, const RenderQuality& quality, FrameStats& stats) {
  const View& v = f.view;
  const float night = std::clamp(glm::length(f.rim) / glm::length(Vec3{0.8f, 0.9f, 1.1f}), 0.0f, 1.0f);
  for (const MeshRenderer* r : f.renderers) {
    if (!r->visible || !r->mesh) continue;
    const MaterialPtr& m = r->sharedMaterial();
    if (!quality.blobShadows && m && m->name == "blob_shadow") continue;
    MeshInfo* gm = res.mesh(r->mesh);
    if (!gm) continue;
    const Object& o = r->object();
    Mat4 model = o.localToWorld();
    Vec3 s = glm::abs(o.lossyScale());
    float depth;
    float radius = gm->radius * std::max(s.x, std::max(s.y, s.z));
    const Vec3 centre = Vec3(model * Vec4(gm->centre, 1));
    const bool seen = v.inView(centre, radius, depth);
    // A lamp's halo shows however small the lamp is.
    if (seen && m && m->glow > 0 && depth > v.nearZ) addGlow(f, res, *m, o, centre, depth, night);
    // Out of view, or smaller than about a pixel on screen: nothing to draw.
    if (!seen || radius * v.pixelsPerUnit < 0.6f * depth) {
      stats.culled++;
      continue;
    }
    // Small on screen: the coarser stand-in, when the mesh has one (sooner at a lower detail).
    if (radius * v.pixelsPerUnit * quality.terrainDetail < 24 * depth) {
      if (!gm->lodLooked) {
        gm->lodLooked = true;
        if (!r->mesh->name.empty()) gm->lod = assets::findMesh(r->mesh->name + "@lod");
      }
      if (gm->lod)
        if (MeshInfo* lm = res.mesh(gm->lod)) gm = lm;
    }
    const Material& mat = m ? *m : kDefaultMaterial;
    float alpha = mat.color.a;
    if (mat.maxScreenWidth > 0 || mat.fadeFar > 0) narrowStreak(v, mat, model, depth, alpha);
    DrawItem& it = addItem(f, res, gm, mat, model, depth, stats);
    it.inst.color[3] = alpha;
    // How much of the night's rim light it takes: the player's own aircraft most.
    if (f.rim != Vec3{0}) it.inst.emissive[3] = isPlayers(o) ? 1.6f : 0.3f;
  }
}

// Burn marks on the ground, fading out: alpha blended, after the opaque scene.
void gatherScorches(Frame& f, FrameResources& res, FrameStats& stats) {
  const double now = sf::time::now();
  const auto& marks = render::scorches(now);
  if (marks.empty()) return;
  const Mesh quad = assets::findMesh("quad");
  MeshInfo* gm = quad ? res.mesh(quad) : nullptr;
  if (!gm) return;
  Material mat;
  mat.texture = assets::findTexture("scorch");
  mat.transparent = true;
  mat.specular = 0;
  mat.doubleSided = true;
  for (const render::Scorch& s : marks) {
    float depth;
    if (!f.view.inView(s.point, s.radius, depth)) continue;
    const float age = float(now - s.born);
    // Dark for the first third of its life, then gone by its end; glowing embers for a moment.
    const float t = std::clamp((age - s.life * 0.3f) / (s.life * 0.7f), 0.0f, 1.0f);
    const float ember = std::max(0.0f, 1 - age / 2.5f);
    mat.color = {1, 1, 1, 0.92f * (1 - t * t * (3 - 2 * t))};
    mat.emissive = {0.9f * ember * ember, 0.3f * ember * ember, 0.05f * ember * ember, 1};
    // Lying on the ground's slope, just above it, turned by a hash of where it is.
    const Vec3 up = s.normal;
    const float turn = std::fmod(std::abs(s.point.x * 12.9898f + s.point.z * 78.233f), 6.2831853f);
    Vec3 side = std::abs(up.y) < 0.99f ? sf::normalize(glm::cross(up, Vec3{0, 0, 1})) : Vec3{1, 0, 0};
    side = side * std::cos(turn) + glm::cross(up, side) * std::sin(turn);
    const Vec3 fwd = glm::cross(side, up);
    const float d = s.radius * 2;
    Mat4 model(1);
    model[0] = Vec4(side * d, 0);
    model[1] = Vec4(up, 0);
    model[2] = Vec4(fwd * d, 0);
    model[3] = Vec4(s.point + up * 0.25f, 1);
    addItem(f, res, gm, mat, model, depth, stats);
  }
}

// Terrain and water, and each as ground that hides the sky.
void gatherGround(Frame& f, FrameResources& res, FrameStats& stats) {
  const View& v = f.view;
  const Vec3 camPos = v.pos;
  const float clear = 2 * v.nearZ + 2;  // the camera this far above a surface sees it beyond the near plane
  for (const Terrain* t : f.terrains) {
    MeshInfo* gm = res.terrainMesh(*t);
    if (!gm) continue;
    const MaterialPtr& m = t->material();
    const Mat4 model = t->object().localToWorld();
    addItem(f, res, gm, m ? *m : kDefaultMaterial, model, 0, stats);
    // Under a sea, chunks deep below it are left out: there the water is the floor.
    const bool axisAligned = std::abs(model[0].y) + std::abs(model[0].z) + std::abs(model[1].x) + std::abs(model[1].z) +
                                 std::abs(model[2].x) + std::abs(model[2].y) < 1e-5f &&
                             model[0].x > 0 && model[1].y > 0 && model[2].z > 0;
    if (gm->cellSize > 0 && axisAligned && !f.hasSea && !(m && m->transparent)) {
      const float m1 = 1;  // a metre in from the edge
      Vec3 lo = Vec3(model * Vec4(gm->gridLo, 1)), hi = Vec3(model * Vec4(gm->gridHi, 1));
      Floor fl{lo.y, hi.y, {lo.x + m1, lo.z + m1, hi.x - m1, hi.z - m1}};
      fl.overIt = fl.holds(camPos.x, camPos.z) && camPos.y > t->heightAt(camPos) + clear;
      f.floors.push_back(fl);
    }
  }
  const double now = sf::time::now();
  for (const Water* w : f.waterItems) {
    // The disc follows the camera in steps (so its vertices do not swim over the waves) and is
    // trimmed to the water's own square.
    Vec3 p = w->object().position();
    const float half = w->size * 0.5f, swell = std::abs(w->waveHeight);
    const float radius = waterRadius(*w, v);
    Vec3 centre{std::round(camPos.x / kWaterStep) * kWaterStep, p.y, std::round(camPos.z / kWaterStep) * kWaterStep};
    WaterDraw wd;
    wd.model = glm::scale(glm::translate(Mat4(1), centre), Vec3{radius, 1, radius});
    wd.bounds = {p.x - half, p.z - half, p.x + half, p.z + half};
    wd.wave = {w->waveHeight, std::max(0.1f, w->waveLength), w->waveSpeed, float(std::fmod(now, 10000.0))};
    wd.deep = w->deepColor;
    wd.shallow = w->shallowColor;
    wd.opacity = std::clamp(w->opacity, 0.0f, 1.0f);
    f.waters.push_back(wd);
    // As ground that hides the sky: its rings are polygons and its centre moves in steps, so count
    // on a little less than the disc's radius.
    Floor fl{p.y - swell, p.y + swell, {p.x - half, p.z - half, p.x + half, p.z + half}, {camPos.x, camPos.z},
             radius * 0.99f - kWaterStep};
    fl.overIt = fl.holds(camPos.x, camPos.z) && camPos.y > fl.high + clear;
    f.floors.push_back(fl);
  }
}

uint32_t hash2(int x, int z, uint32_t salt) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(z) * 0xd8163841u ^ salt * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}
float unit(uint32_t h) { return float(h & 0xffffff) / float(0x1000000); }

// Scattered props: rocks, shrubs, snow drifts and low dunes on a world-fixed grid of cells about
// the camera, chosen by what the ground is there (the terrain's own height and slope rules). Look
// only: nothing collides with them and the scene never holds them. None on low.
struct PropKinds {
  MeshInfo* rock[3] = {};
  MeshInfo* bush = nullptr;
  MeshInfo* mound = nullptr;
  MaterialPtr rockMat, rockSand, rockSnow, bushMat, bushDry;
};

void gatherProps(Frame& f, FrameResources& res, const RenderQuality& q, FrameStats& stats) {
  if (q.terrainDetail < 0.5f || f.terrains.empty()) return;
  const View& v = f.view;
  PropKinds k;
  const char* rocks[3] = {"rock", "rock2", "rock3"};
  for (int i = 0; i < 3; ++i)
    if (const Mesh m = assets::findMesh(rocks[i])) k.rock[i] = res.mesh(m);
  if (const Mesh m = assets::findMesh("sphere_low@lod")) k.bush = res.mesh(m);
  if (const Mesh m = assets::findMesh("mound")) k.mound = res.mesh(m);
  if (!k.rock[0] || !k.rock[1] || !k.rock[2] || !k.bush || !k.mound) return;
  k.rockMat = materials::find("rock");
  k.rockSand = materials::find("rock_sand");
  k.rockSnow = materials::find("rock_snow");
  k.bushMat = materials::find("bush");
  k.bushDry = materials::find("bush_dry");
  constexpr float kCell = 20;
  const float reach = std::min(v.farZ, 220.0f * q.terrainDetail);
  const int n = int(std::ceil(reach / kCell));
  const int cx = int(std::floor(v.pos.x / kCell)), cz = int(std::floor(v.pos.z / kCell));
  for (const Terrain* t : f.terrains) {
    const MaterialPtr& tm = t->material();
    if (tm && tm->transparent) continue;
    const Object& to = t->object();
    const Vec3 corner = to.position();
    const float scaleY = to.lossyScale().y;
    const float top = t->baseHeight + t->height;
    const bool desert = t->sandHeight >= top;  // all sand: dunes and dry scrub
    // A snowfield's "grass" is snow too: drifts there, never green shrubs.
    const bool snowy = luminance(Vec3{t->grassColor.r, t->grassColor.g, t->grassColor.b}) > 0.7f && !desert;
    const Vec3 mid = corner + Vec3{t->size * 0.5f, 0, t->size * 0.5f};
    if (std::abs(v.pos.x - mid.x) > t->size * 0.5f + reach || std::abs(v.pos.z - mid.z) > t->size * 0.5f + reach) continue;
    const uint32_t salt = uint32_t(t->seed) * 7919u;
    for (int j = cz - n; j <= cz + n; ++j)
      for (int i = cx - n; i <= cx + n; ++i) {
        const uint32_t h = hash2(i, j, salt);
        if (unit(h) > 0.3f) continue;
        Vec3 p{(float(i) + unit(hash2(i, j, salt + 1))) * kCell, 0, (float(j) + unit(hash2(i, j, salt + 2))) * kCell};
        const float lx = p.x - corner.x, lz = p.z - corner.z;
        if (lx < 2 || lz < 2 || lx > t->size - 2 || lz > t->size - 2) continue;
        // Bases and towns stand on the flattened disc: only low drifts there (dunes in a town's
        // streets looked wrong).
        const bool onFlat = t->flatRadius > 0 && std::hypot(p.x - mid.x, p.z - mid.z) < t->flatRadius + 8;
        const float dx = p.x - v.pos.x, dz = p.z - v.pos.z;
        if (dx * dx + dz * dz > reach * reach) continue;
        p.y = t->heightAt(p);
        if (f.hasSea && p.y < f.seaLevel + 0.5f) continue;
        float depth;
        if (!v.inView(p, 12, depth)) continue;
        const Vec3 n1 = sf::normalize(Vec3{t->heightAt(p - Vec3{1.5f, 0, 0}) - t->heightAt(p + Vec3{1.5f, 0, 0}), 3,
                                           t->heightAt(p - Vec3{0, 0, 1.5f}) - t->heightAt(p + Vec3{0, 0, 1.5f})});
        const float local = (p.y - corner.y) / std::max(scaleY, 1e-4f);
        const float pick = unit(hash2(i, j, salt + 3)), turn = unit(hash2(i, j, salt + 4)) * 6.2831853f;
        const float big = 0.6f + 0.8f * unit(hash2(i, j, salt + 5));
        MeshInfo* mesh = k.rock[int(pick * 97) % 3];
        const Material* mat = k.rockMat.get();
        Vec3 size{1.6f, 1.1f, 1.4f};
        float sink = 0.25f;
        Material ground;  // mounds take the ground's own colour
        ground.specular = 0.02f;
        if (n1.y < t->rockSlope) {
          size *= 1.5f;  // boulders on the cliffs, in the cliffs' own colour
          ground.color = t->rockColor;
          ground.texture = k.rockMat ? k.rockMat->texture : Texture{};
          mat = &ground;
        } else if (local >= t->snowHeight || snowy) {
          if (pick < 0.7f || onFlat) {
            mesh = k.mound;  // a drift, in the colour of the snow it lies on
            const Color& c = local >= t->snowHeight ? t->snowColor : t->grassColor;
            ground.color = {c.r * 0.96f, c.g * 0.96f, c.b * 0.97f, 1};
            mat = &ground;
            size = {12, 1.4f, 5};
            sink = 0.1f;
          } else {
            mat = k.rockSnow.get();
          }
        } else if (local < t->sandHeight) {
          if (onFlat) {
            continue;
          } else if (desert && pick < 0.45f) {
            mesh = k.mound;  // a low dune
            ground.color = {t->sandColor.r * 0.9f, t->sandColor.g * 0.9f, t->sandColor.b * 0.9f, 1};
            mat = &ground;
            size = {18, 1.7f, 10};
            sink = 0.3f;
          } else if (desert && pick < 0.75f) {
            mesh = k.bush;
            mat = k.bushDry.get();
            size = {1.6f, 0.9f, 1.5f};
          } else {
            mat = k.rockSand.get();
          }
        } else if (onFlat) {
          continue;
        } else if (pick < 0.6f) {
          mesh = k.bush;
          mat = k.bushMat.get();
          size = {1.8f, 1.2f, 1.7f};
        }
        if (!mat || (onFlat && mesh != k.mound)) continue;
        size *= big;
        Mat4 model = glm::translate(Mat4(1), p - Vec3{0, size.y * sink, 0});
        model = glm::rotate(model, turn, Vec3{0, 1, 0});
        model = glm::scale(model, size);
        const float radius = mesh->radius * std::max(size.x, std::max(size.y, size.z));
        if (radius * v.pixelsPerUnit < 1.5f * depth) continue;  // under a pixel or two: not worth a draw
        addItem(f, res, mesh, *mat, model, depth, stats);
        stats.props++;
      }
  }
}

// Clouds: clusters of soft puffs high over a world-fixed grid of cells about the camera, lit by
// the scene's sun and sky, fogged with distance. Their own pass draws each puff as a flattened
// octagon with no texture: on a software rasteriser a square sprite's empty corners and its
// texture reads made the clouds the dearest thing in the frame.
void gatherClouds(Frame& f) {
  const RenderQuality& q = render::quality();
  // Over a landscape or a sea only (a bare sky stays as the scene gave it); none on low.
  if (q.particles < 0.5f || f.env.fogEnd <= 0 || (f.terrains.empty() && f.waterItems.empty())) return;
  const View& v = f.view;
  constexpr float kCell = 420;
  const float reach = std::min(v.farZ, f.env.fogEnd * 1.1f);
  const int n = int(std::ceil(reach / kCell));
  const int cx = int(std::floor(v.pos.x / kCell)), cz = int(std::floor(v.pos.z / kCell));
  const Vec3 amb{f.env.ambSky.r, f.env.ambSky.g, f.env.ambSky.b};
  const Vec3 lit = glm::min(amb * 0.75f + f.sunColor * 0.55f, Vec3{1});
  const Vec3 shade = glm::min(amb * 0.8f + f.sunColor * 0.2f, Vec3{1});
  const float share = q.particles;
  for (int j = cz - n; j <= cz + n; ++j)
    for (int i = cx - n; i <= cx + n; ++i) {
      const uint32_t h = hash2(i, j, 0x51);
      if (unit(h) > 0.45f * share) continue;
      const Vec3 base{(float(i) + 0.2f + 0.6f * unit(hash2(i, j, 1))) * kCell, 300 + 90 * unit(hash2(i, j, 2)),
                      (float(j) + 0.2f + 0.6f * unit(hash2(i, j, 3))) * kCell};
      const int puffs = 4 + int(unit(hash2(i, j, 4)) * 4);
      for (int k = 0; k < puffs; ++k) {
        const float a = unit(hash2(i, j, 10 + uint32_t(k))), b = unit(hash2(i, j, 30 + uint32_t(k)));
        const float size = 110 + 90 * unit(hash2(i, j, 50 + uint32_t(k)));
        const Vec3 wp = base + Vec3{(a - 0.5f) * 260, (b - 0.3f) * 40, (unit(hash2(i, j, 70 + uint32_t(k))) - 0.5f) * 160};
        float d;
        if (!v.inView(wp, size, d) || d > reach) continue;
        // The puff's top and base colours: puffs low in the cluster are its shaded underside, and
        // each is a little lighter or darker than its neighbours.
        const float up = std::clamp((wp.y - base.y) / 40 + 0.6f, 0.0f, 1.0f);
        const float tone = 0.94f + 0.1f * a;
        const Vec3 top = glm::mix(shade, lit, std::min(1.0f, up + 0.35f)) * tone;
        const Vec3 low = glm::mix(shade, lit, std::max(0.0f, up - 0.45f)) * tone;
        ParticleInstance pi;
        pi.posSize[0] = wp.x;
        pi.posSize[1] = wp.y;
        pi.posSize[2] = wp.z;
        pi.posSize[3] = size;
        pi.color[0] = toByte(top.x);
        pi.color[1] = toByte(top.y);
        pi.color[2] = toByte(top.z);
        pi.color[3] = toByte(0.55f);
        pi.rotLayerAdd[0] = std::min(low.x, 1.0f);
        pi.rotLayerAdd[1] = std::min(low.y, 1.0f);
        pi.rotLayerAdd[2] = std::min(low.z, 1.0f);
        pi.rotLayerAdd[3] = d;
        f.clouds.push_back(pi);
      }
    }
  std::sort(f.clouds.begin(), f.clouds.end(),
            [](const ParticleInstance& a, const ParticleInstance& b) { return a.rotLayerAdd[3] > b.rotLayerAdd[3]; });
}

// Every system's particles in view and big enough to see, sorted back to front.
void gatherParticles(Frame& f, FrameResources& res, FrameStats& stats) {
  const View& v = f.view;
  // Metres per pixel at a depth of one metre, pixels counted at 480 rows.
  const float minPixel = v.pixelsPerUnit * 2 * v.tanY / 480.0f / v.pixelsPerUnit;
  for (const ParticleSystem* ps : f.systems) {
    if (ps->particles().empty()) continue;
    const Object& o = ps->object();
    Mat4 m = ps->worldSpace ? Mat4(1) : o.localToWorld();
    float layer = float(res.spriteLayer(ps->texture));
    float additive = ps->additive ? 1.0f : 0.0f;
    // Sprite frames: the system's texture and the ones named after it with 1, 2, ... in turn.
    int frames = ps->texture ? std::clamp(ps->spriteFrames, 1, 8) : 1;
    float frameLayer[8] = {layer};
    for (int k = 1; k < frames; ++k) {
      const Texture t = assets::findTexture(ps->texture->name + std::to_string(k));
      if (!t) {
        frames = k;
        break;
      }
      frameLayer[k] = float(res.spriteLayer(t));
    }
    for (const Particle& p : ps->particles()) {
      Vec3 wp = ps->worldSpace ? p.position : Vec3(m * Vec4(p.position, 1));
      float size = ps->sizeOf(p);
      if (ps->minPixels > 0 && size > 0)
        size = std::max(size, ps->minPixels * minPixel * std::max(v.nearZ, glm::dot(wp - v.pos, v.fwd)));
      float d;
      if (size <= 0 || !v.inView(wp, size, d) || size * v.pixelsPerUnit < 0.8f * d) continue;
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
      pi.rotLayerAdd[1] =
          frames > 1 ? frameLayer[std::min(frames - 1, int(p.age / std::max(p.lifetime, 1e-3f) * float(frames)))] : layer;
      pi.rotLayerAdd[2] = additive;
      pi.rotLayerAdd[3] = d;  // depth, for sorting
      f.particles.push_back(pi);
    }
  }
  std::sort(f.particles.begin(), f.particles.end(),
            [](const ParticleInstance& a, const ParticleInstance& b) { return a.rotLayerAdd[3] > b.rotLayerAdd[3]; });
  stats.particles = int(f.particles.size());
}

}  // namespace

bool View::inView(Vec3 centre, float r, float& depth) const {
  Vec3 v = Vec3(worldToCamera * Vec4(centre, 1));
  depth = v.z;
  if (v.z + r < nearZ || v.z - r > farZ) return false;
  if (std::abs(v.x) * cx - v.z * sx > r) return false;
  if (std::abs(v.y) * cy - v.z * sy > r) return false;
  return true;
}

void gather(Frame& f, FrameResources& res, int width, int height, FrameStats& stats) {
  const Found found = collect(f);
  f.points.clear();
  f.opaque.clear();
  f.transparent.clear();
  f.waters.clear();
  f.floors.clear();
  f.skyIndices.clear();
  f.sun = {};
  f.particles.clear();
  f.clouds.clear();
  f.glowLayer = -1;
  f.lines.clear();

  // Environment (defaults when the scene has none).
  const RenderQuality& quality = render::quality();
  {
    Environment defaults;
    const Environment& e = found.env ? *found.env : defaults;
    const float reach = quality.drawDistance;
    f.env = {e.skyTop,      e.skyHorizon,    e.skyBottom,         e.fogColor, e.ambientSky,
             e.ambientGround, e.fogStart * reach, e.fogEnd * reach, e.sunSize};
  }
  f.hasCamera = found.cam && width > 0 && height > 0;
  if (!f.hasCamera) return;

  setView(f.view, *found.cam, width, height, quality);
  gatherLightsAndSea(f, found.sun, stats);
  {
    // Dark scenes (little sun and sky light): a cool light from the eye outlines what stands out.
    const float bright = luminance(f.sunColor) + luminance(Vec3{f.env.ambSky.r, f.env.ambSky.g, f.env.ambSky.b});
    const float night = std::clamp((1.0f - bright) / 0.4f, 0.0f, 1.0f);
    f.rim = Vec3{0.8f, 0.9f, 1.1f} * night;
  }
  gatherMeshes(f, res, quality, stats);
  gatherGround(f, res, stats);
  gatherProps(f, res, quality, stats);
  gatherScorches(f, res, stats);
  sortIntoRuns(f.opaque, f, false);
  sortIntoRuns(f.transparent, f, true);
  skyCells(f);
  stats.skyCells = int(f.skyIndices.size() / 6);
  f.sun = sunQuad(f);
  gatherParticles(f, res, stats);
  gatherClouds(f);

  if (debug::enabled())
    for (const debug::Line& l : debug::lines())
      for (Vec3 p : {l.a, l.b}) f.lines.insert(f.lines.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
}

}  // namespace sf::gl
